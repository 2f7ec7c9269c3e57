// An installation killed before each of its renames (in a process of its own), then the
// updater started again: the installation is whole, old or new, files and tables together,
// and no temporary file of the update is left.

#include "FicherosUpd.h"
#include "InstalacionPrueba.h"

#include "core/DApp.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "updater/Act.h"
#include "updater/RecuperaInstalacion.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>

using namespace test;

namespace {

const char *kHijaVar = "TRAMONTA_INSTALA_MATA_EN";

// The updater killed before its n-th rename (after the last one: once every file is in place).
TEST(InstalacionHija, DISABLED_InstalaYMuere)
{
    if (qEnvironmentVariableIsEmpty(kHijaVar))
        GTEST_SKIP();
    const int en = qEnvironmentVariableIntValue(kHijaVar);
    ui::setAnswerHook([](const ui::MessageRequest &) { return int(ui::Ok); });
    TCambiosPreparados::AntesDeRenombrar = [en](int n) {
        if (n == en)
            std::raise(SIGKILL);
    };
    const TContextoActualizador c{1001, QStringLiteral("Tramonta"),
                                  qEnvironmentVariable("TRAMONTA_INSTALA_APP"),
                                  qEnvironmentVariable("TRAMONTA_INSTALA_DATOS")};
    const bool instalado = InstalaActualizacion(c, qEnvironmentVariable("TRAMONTA_INSTALA_CLAVE"));
    TCambiosPreparados::AntesDeRenombrar = nullptr;
    ui::setAnswerHook(nullptr);
    EXPECT_TRUE(instalado);
}

class RecuperaInstalacionTest : public InstalacionPrueba
{
protected:
    // An update that patches the program, adds two files beside it and one to the documents,
    // and adds a field to a table.
    void descarga()
    {
        const QByteArray manifiesto = "[ActFicApp]\n1=programa\n"
                                      "[CopFicApp]\n1=nuevo.txt\n2=otro.txt\n"
                                      "[CopFicDoc]\n1=plantilla.dot\n"
                                      "[Campos]\n1=Garantia.db,Nota,1,0,40,N,\n";
        EscribePaquete(contexto.DirDescarga(), contexto.Paquete(), manifiesto,
                       Zip({{"programa.upd", FicheroUpd(EntradaCruda("Tramonta", viejo, nuevo))},
                            {"nuevo.txt", "texto nuevo"},
                            {"otro.txt", "otro texto"},
                            {"plantilla.dot", "plantilla"}}),
                       &claves);
    }
    // Runs the updater in a process of its own, killed before its n-th rename; false when it
    // was not.
    bool matadaEn(int n)
    {
        QProcess hija;
        QProcessEnvironment v = QProcessEnvironment::systemEnvironment();
        v.insert(QString::fromLatin1(kHijaVar), QString::number(n));
        v.insert(QStringLiteral("TRAMONTA_INSTALA_APP"), contexto.DirApp);
        v.insert(QStringLiteral("TRAMONTA_INSTALA_DATOS"), contexto.DirDatos);
        v.insert(QStringLiteral("TRAMONTA_INSTALA_CLAVE"), claves.hex());
        hija.setProcessEnvironment(v);
        hija.setProcessChannelMode(QProcess::MergedChannels);
        hija.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--gtest_filter=InstalacionHija.DISABLED_InstalaYMuere"),
                    QStringLiteral("--gtest_also_run_disabled_tests")});
        EXPECT_TRUE(hija.waitForFinished(60000));
        return hija.exitStatus() == QProcess::CrashExit;
    }
    bool tieneNota()
    {
        return DApp->Base().columnNames("Garantia").contains("Nota", Qt::CaseInsensitive);
    }
    // The files of a folder, sorted; SQLite's own rollback journal of the data file (a
    // killed writer leaves it for the next reader) is not the installation's.
    QStringList ficheros(const QString &carpeta)
    {
        QStringList f = QDir(carpeta).entryList(QDir::Files | QDir::Hidden);
        f.removeIf([](const QString &n) { return n.endsWith(QLatin1String("-journal")); });
        f.sort();
        return f;
    }
};

TEST_P(RecuperaInstalacionTest, AnInstallKilledBeforeEachRenameIsUndoneOrFinished)
{
    const QString programa = app.filePath("Tramonta");
    const QString documento = contexto.DirDocumentos() + "/plantilla.dot";
    const QStringList datosAntes = ficheros(contexto.DirDatos);
    // The program moved aside, the new one put in its place, and each of the three copies.
    constexpr int kRenombres = 5;
    for (int n = 1; n <= kRenombres; ++n) {
        SCOPED_TRACE(n);
        descarga();
        ASSERT_TRUE(matadaEn(n));
        if (n == 2)
            EXPECT_FALSE(QFileInfo::exists(programa)); // moved aside, the new one not in place
        Escribe(app.filePath("$UpdTmp$.~zz"), "resto de otra vez");
        EXPECT_EQ(RecuperaInstalacion(contexto), RecuperacionInstalacion::Deshecha);
        EXPECT_EQ(Lee(programa), viejo);
        EXPECT_EQ(ficheros(app.path()), QStringList{"Tramonta"});
        EXPECT_FALSE(QFileInfo::exists(documento));
        EXPECT_FALSE(tieneNota());
        EXPECT_EQ(ficheros(contexto.DirDatos), datosAntes);
        EXPECT_EQ(RecuperaInstalacion(contexto), RecuperacionInstalacion::Nada);
    }

    // Killed once every file is in place, before the tables committed: finished.
    descarga();
    ASSERT_TRUE(matadaEn(kRenombres + 1));
    EXPECT_EQ(RecuperaInstalacion(contexto), RecuperacionInstalacion::Completada);
    EXPECT_EQ(Lee(programa), nuevo);
    EXPECT_EQ(Lee(app.filePath("nuevo.txt")), "texto nuevo");
    EXPECT_EQ(Lee(app.filePath("otro.txt")), "otro texto");
    EXPECT_EQ(Lee(documento), "plantilla");
    EXPECT_TRUE(tieneNota());
    EXPECT_EQ(ficheros(app.path()), (QStringList{"Tramonta", "nuevo.txt", "otro.txt"}));
    EXPECT_EQ(ficheros(contexto.DirDatos), datosAntes);
}

TRAMONTA_APP_TEST_SUITE(RecuperaInstalacionTest);

} // namespace
