/*
 * Checks the web addresses that the help functions build and the path of the remote support
 * program. The fixture points the global data and program directories at a temporary directory,
 * where a test writes Tramonta.ini before calling the functions that read it. The expected
 * addresses are compared whole, so the order of the query parameters counts too.
 */
#include "core/Ayuda.h"
#include "core/Configuracion.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class AyudaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        guardado = DirDatos;
        DirDatos = dir.path();
        // The slash is needed because file names are appended to DirPrograma directly; DirDatos is
        // set without one.
        DirPrograma = dir.path() + QLatin1Char('/');
    }
    void TearDown() override { DirDatos = guardado; }
    // Opening with WriteOnly truncates, so the file holds only the latest text. The destructor
    // closes it on return, which flushes the text before a test reads it.
    void escribeIni(const QByteArray &texto)
    {
        QFile f(dir.filePath(QStringLiteral("Tramonta.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto);
    }
    // GoogleTest builds a new fixture for each test, so no test sees another's ini file.
    QTemporaryDir dir;
    QString guardado;
};

TEST_F(AyudaTest, HelpPageOfATopic)
{
    escribeIni("[Aplicacion]\nWebFabricante=https://ayuda.ejemplo.es\n");
    // The ini value has no final slash; the result gains one, so paths can be appended.
    EXPECT_EQ(WebFabricante(), QStringLiteral("https://ayuda.ejemplo.es/"));
    EXPECT_EQ(DireccionAyuda(QStringLiteral("clientes")),
              QStringLiteral("https://ayuda.ejemplo.es/ayuda/clientes/"
                             "?utm_source=Tramonta&utm_medium=Ayuda&utm_campaign=TramontaWin"));
}

TEST_F(AyudaTest, DefaultSiteAndRemoteSupport)
{
    // No ini file exists yet, so these are the defaults.
    EXPECT_TRUE(WebFabricante().startsWith(QLatin1String("https://")));
    EXPECT_TRUE(WebFabricante().endsWith(QLatin1Char('/')));
    EXPECT_EQ(ProgramaSoporteRemoto(), DirPrograma + QStringLiteral("KestovandaSO"));
    escribeIni("[Aplicacion]\nSoporteRemoto=soporte.sh\n");
    // The earlier call returned the default, so this passes only if the setting is read again.
    EXPECT_EQ(ProgramaSoporteRemoto(), DirPrograma + QStringLiteral("soporte.sh"));
}

TEST_F(AyudaTest, HelpMenuPages)
{
    escribeIni("[Aplicacion]\nWebFabricante=https://w.es/\n");
    EXPECT_EQ(DireccionPaginaAyuda(QStringLiteral("ActionAyuMediador")),
              QStringLiteral("https://w.es/soporte/"
                             "?utm_source=Tramonta&utm_medium=Mediador&utm_campaign=TramontaWin"));
    EXPECT_EQ(DireccionPaginaAyuda(QStringLiteral("ActionAyuCasopractico")),
              QStringLiteral("https://w.es/casos-practicos/?utm_source=Tramonta"
                             "&utm_medium=CasosPracticos&utm_campaign=TramontaWin"));
    EXPECT_EQ(DireccionPaginaAyuda(QStringLiteral("ActionAyuConsulta")),
              QStringLiteral("https://w.es/consultas/"
                             "?utm_source=Tramonta&utm_medium=Consultas&utm_campaign=TramontaWin"));
    EXPECT_EQ(DireccionPaginaAyuda(QStringLiteral("ActionAyuActualizacion")),
              QStringLiteral("https://w.es/actualizaciones/?utm_source=Tramonta"
                             "&utm_medium=Actualizaciones&utm_campaign=TramontaWin"));
    // An action that is not a help page gives an empty address.
    EXPECT_TRUE(DireccionPaginaAyuda(QStringLiteral("ActionCliente")).isEmpty());
}

TEST_F(AyudaTest, SuggestionsValuesAreEncoded)
{
    escribeIni("[Aplicacion]\nWebFabricante=https://w.es/\n");
    VersionAplicacion = QStringLiteral("5.2");
    // With no first name the joining space remains, hence the leading %20 in contacto.
    NomUsuario.clear();
    ApellidosUsuario = QStringLiteral("García & Hijos");
    // A bare plus in a query is commonly decoded as a space, so it must become %2B.
    DatosMembrete.Telefono1 = QStringLiteral("+34 910");
    DatosMembrete.Email = QStringLiteral("a=b@c.es");
    EXPECT_EQ(DireccionPaginaAyuda(QStringLiteral("ActionAyuSugerencia")),
              QStringLiteral("https://w.es/sugerencias/?tramonta=5.2"
                             "&contacto=%20Garc%C3%ADa%20%26%20Hijos"
                             "&telefono=%2B34%20910&correo=a%3Db%40c.es"
                             "&utm_source=Tramonta&utm_medium=sugerencias"
                             "&utm_campaign=TramontaWin"));
}

} // namespace
