/*
 * Tests the splitting of a comma text into fields and the check for a newer version, against a
 * local HTTP service whose reply each case sets. The request is made while a TVerificaActualiza is
 * being built, so its fields can be read at once and a bad reply comes out of the constructor as
 * an exception. The data directory and the application title are globals, pointed at test values
 * first and put back at the end.
 */
#include "ServicioPrueba.h"

#include "core/Configuracion.h"
#include "platform/sys/Cp1252.h"
#include "platform/sys/Formats.h"
#include "platform/sys/IniFile.h"
#include "upgrade/VerificaActualiza.h"

#include <QDate>
#include <QTemporaryDir>

using namespace test;

TEST(TextoComas, QuotesBlanksAndCommas)
{
    EXPECT_EQ(TextoComas("5,0,0,12,\"8.42, final\",1"),
              (QStringList{"5", "0", "0", "12", "8.42, final", "1"}));
    // A blank separates as a comma does, but a blank next to a comma makes no extra field; a
    // doubled quote inside quotes is one quote, and a final comma leaves an empty field.
    EXPECT_EQ(TextoComas("a b,,\"c\"\"d\" ,e,"), (QStringList{"a", "b", "", "c\"d", "e", ""}));
    EXPECT_EQ(TextoComas(""), QStringList{});
}

TEST(VerificaActualiza, ReplyCases)
{
    ServicioPrueba s;
    ASSERT_NE(s.http, 0);
    QTemporaryDir datos;
    const QString dirAnterior = DirDatos, tituloAnterior = TituloAplicacion;
    DirDatos = datos.path();
    TituloAplicacion = QStringLiteral("Correduría");
    TServicioActualizacion servicio;
    servicio.BaseHttp = s.base();
    const QString manana = sys::formatDate(QDate::currentDate().addDays(1));
    auto recordar = [] {
        return sys::IniFile(ArchivoConfiguracion())
            .readString("Configuracion", "RecordarActualizacion");
    };
    struct Caso
    {
        QByteArray respuesta;
        bool disponible;
        QString version, cuando;
    } casos[] = {
        {"5,0,0,12,8.42,1,15/06/2012,10:00", true, "8.42", "15/06/2012 10:00"},
        {"5,0,0,12,0,1,15/06/2012,10:00", false, "", ""},    // field 4 "0": none
        {"5,0,0,12,8.42,0,15/06/2012,10:00", false, "", ""}, // announced only
        {"5 0 0 0 \"8.42\" 1 16/06/2012 11:00 extra", true, "8.42", "16/06/2012 11:00"},
        // The service's single-byte text.
        {sys::toCp1252("5,0,0,12,\"8.42 Año\",1,16/06/2012,11:00"), true, "8.42 Año",
         "16/06/2012 11:00"},
    };
    for (const Caso &c : casos) {
        // Without the file of the case before, the date read below can only come from this check.
        QFile::remove(ArchivoConfiguracion());
        s.respuesta(c.respuesta);
        TVerificaActualiza v(servicio);
        EXPECT_EQ(v.Disponible, c.disponible) << c.respuesta.constData();
        EXPECT_EQ(v.Version, c.version);
        EXPECT_EQ(v.Cuando, c.cuando);
        EXPECT_EQ(recordar(), manana); // also when there is nothing to install
    }
    // The installation named in the service's single-byte text too.
    EXPECT_TRUE(s.registro("peticiones.log").contains("&Nombre=Corredur%EDa&"));
    // A reply that is not the update information reaches the caller; nothing is written.
    for (const QByteArray r :
         {QByteArray("5,x,0,12,8.42,1,a,b"), QByteArray("5,0,0,12,8.42,1,a")}) {
        QFile::remove(ArchivoConfiguracion());
        s.respuesta(r);
        EXPECT_THROW(TVerificaActualiza{servicio}, ERespuestaActualizacion);
        EXPECT_TRUE(recordar().isEmpty());
    }
    // An empty reply, or no service listening: silent, nothing written.
    s.respuesta("");
    EXPECT_FALSE(TVerificaActualiza(servicio).Disponible);
    servicio.BaseHttp = QStringLiteral("http://127.0.0.1:1");
    // The test service would offer 8.42 now, so false has to come from the address that does not
    // answer.
    s.respuesta("5,0,0,12,8.42,1,15/06/2012,10:00");
    EXPECT_FALSE(TVerificaActualiza(servicio).Disponible);
    EXPECT_TRUE(recordar().isEmpty());
    DirDatos = dirAnterior;
    TituloAplicacion = tituloAnterior;
}
