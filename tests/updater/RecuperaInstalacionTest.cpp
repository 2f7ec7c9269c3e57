// An installation killed before each of its renames and at each later step (in a process of
// its own), then the updater started again: the installation is whole, old or new, files,
// tables and recorded version together, and no temporary file of the update is left.

#include "FicherosUpd.h"
#include "InstalacionPrueba.h"

#include "core/DApp.h"
#include "platform/db/Database.h"
#include "platform/sys/IniFile.h"
#include "platform/ui/Dialogs.h"
#include "updater/Act.h"
#include "updater/RecuperaInstalacion.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

using namespace test;

namespace {

const char *kHijaVar = "TRAMONTA_INSTALA_MATA_EN";

// The updater killed before its n-th rename (after the last one: once every file is in place,
// then once the tables committed, then once the version is recorded).
TEST(InstalacionHija, DISABLED_InstalaYMuere)
{
    if (qEnvironmentVariableIsEmpty(kHijaVar))
        GTEST_SKIP();
    const int en = qEnvironmentVariableIntValue(kHijaVar);
    ui::setAnswerHook([](const ui::MessageRequest &) { return int(ui::Ok); });
    TCambiosPreparados::AntesDePaso = [en](int n) {
        if (n == en)
            std::raise(SIGKILL);
    };
    const TContextoActualizador c{1001, QStringLiteral("Tramonta"),
                                  qEnvironmentVariable("TRAMONTA_INSTALA_APP"),
                                  qEnvironmentVariable("TRAMONTA_INSTALA_DATOS")};
    const bool instalado = InstalaActualizacion(c, qEnvironmentVariable("TRAMONTA_INSTALA_CLAVE"));
    TCambiosPreparados::AntesDePaso = nullptr;
    ui::setAnswerHook(nullptr);
    EXPECT_TRUE(instalado);
}

class RecuperaInstalacionTest : public InstalacionPrueba
{
protected:
    // An update that patches the program, adds two files beside it and one to the documents,
    // and adds a field to a table.
    void descarga(const QByteArray &campo = "Nota")
    {
        const QByteArray manifiesto = "[ActFicApp]\n1=programa\n"
                                      "[CopFicApp]\n1=nuevo.txt\n2=otro.txt\n"
                                      "[CopFicDoc]\n1=plantilla.dot\n"
                                      "[Campos]\n1=Garantia.db," +
                                      campo + ",1,0,40,N,\n";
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
    bool tieneNota(const QString &campo = "Nota")
    {
        return DApp->Base().columnNames("Garantia").contains(campo, Qt::CaseInsensitive);
    }
    QString version() { return sys::IniFile(contexto.Ini()).readString("Aplicacion", "Version"); }
    // Everything of the update in place and its version recorded.
    void instalada(const QString &campo)
    {
        EXPECT_EQ(Lee(app.filePath("Tramonta")), nuevo);
        EXPECT_EQ(Lee(app.filePath("nuevo.txt")), "texto nuevo");
        EXPECT_EQ(Lee(app.filePath("otro.txt")), "otro texto");
        EXPECT_EQ(Lee(contexto.DirDocumentos() + "/plantilla.dot"), "plantilla");
        EXPECT_TRUE(tieneNota(campo));
        EXPECT_EQ(version(), "8.42");
        EXPECT_EQ(ficheros(app.path()), (QStringList{"Tramonta", "nuevo.txt", "otro.txt"}));
    }
    // The same package put back: refused as no newer than what is installed, nothing touched.
    void otraVez(const QByteArray &campo)
    {
        descarga(campo);
        mensajes.clear();
        EXPECT_FALSE(InstalaActualizacion(contexto, claves.hex()));
        ASSERT_EQ(mensajes.size(), 1u);
        EXPECT_EQ(mensajes[0].text, "La actualización 8.42 no es posterior a la versión "
                                    "instalada (8.42). No se ha instalado nada.");
        instalada(campo);
    }
    // The installation back at 8.41, but for the fields it was given.
    void vuelveA839()
    {
        Escribe(app.filePath("Tramonta"), viejo);
        for (const QString &f : {app.filePath("nuevo.txt"), app.filePath("otro.txt"),
                                 contexto.DirDocumentos() + "/plantilla.dot"})
            QFile::remove(f);
        RegistraVersion(contexto.Ini(), "8.41");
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
        EXPECT_EQ(version(), "8.41");
        EXPECT_EQ(ficheros(contexto.DirDatos), datosAntes);
        EXPECT_EQ(RecuperaInstalacion(contexto), RecuperacionInstalacion::Nada);
    }

    // Killed once every file is in place, before the tables committed: finished, and the
    // version recorded, so that the same package is not taken for a newer one.
    descarga();
    ASSERT_TRUE(matadaEn(kRenombres + 1));
    EXPECT_EQ(RecuperaInstalacion(contexto), RecuperacionInstalacion::Completada);
    instalada("Nota");
    EXPECT_EQ(ficheros(contexto.DirDatos), datosAntes);
    otraVez("Nota");
}

// Killed once its tables committed, before the version is recorded and after, with the
// journal still there: the next start finishes the installation without adding the fields
// the tables hold already.
TEST_P(RecuperaInstalacionTest, AnInstallKilledAfterItsTablesCommittedIsFinishedAsItIs)
{
    const QStringList datosAntes = ficheros(contexto.DirDatos);
    constexpr int kTablas = 7, kVersion = 8; // the steps after the five renames and the check
    for (const auto &[paso, campo] : {std::pair{kTablas, "Nota"}, std::pair{kVersion, "Nota2"}}) {
        SCOPED_TRACE(paso);
        vuelveA839();
        descarga(campo);
        ASSERT_TRUE(matadaEn(paso));
        EXPECT_TRUE(tieneNota(campo));
        EXPECT_EQ(version(), paso == kTablas ? "8.41" : "8.42");
        EXPECT_EQ(RecuperaInstalacion(contexto), RecuperacionInstalacion::Completada);
        instalada(campo);
        EXPECT_EQ(ficheros(contexto.DirDatos), datosAntes);
        EXPECT_EQ(RecuperaInstalacion(contexto), RecuperacionInstalacion::Nada);
        otraVez(campo);
    }
}

TEST_P(RecuperaInstalacionTest, AVersionThatCannotBeRecordedIsRecordedAtTheNextStart)
{
    // The settings file cannot be written once the tables committed: what is installed stays,
    // and so does the journal until a start can record the version.
    QTemporaryDir otra;
    contexto.FicheroIni = otra.filePath("falta/Tramonta.ini");
    descarga();
    EXPECT_FALSE(InstalaActualizacion(contexto, claves.hex()));
    ASSERT_FALSE(mensajes.empty());
    EXPECT_TRUE(mensajes.back().text.startsWith("No se puede escribir la versión en "))
        << mensajes.back().text.toStdString();
    EXPECT_EQ(Lee(app.filePath("Tramonta")), nuevo);
    EXPECT_TRUE(tieneNota());
    EXPECT_EQ(RecuperaInstalacion(contexto), RecuperacionInstalacion::Completada);
    EXPECT_TRUE(QFileInfo::exists(RutaDiarioInstalacion(contexto)));
    QDir().mkpath(otra.filePath("falta"));
    QFile::copy(dirDatos() + "/Tramonta.ini", contexto.FicheroIni);
    EXPECT_EQ(RecuperaInstalacion(contexto), RecuperacionInstalacion::Completada);
    instalada("Nota");
    EXPECT_EQ(RecuperaInstalacion(contexto), RecuperacionInstalacion::Nada);
}

TRAMONTA_APP_TEST_SUITE(RecuperaInstalacionTest);

} // namespace
