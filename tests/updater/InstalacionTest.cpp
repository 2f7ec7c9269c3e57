/*
 * Builds signed update packages, runs the installer on a throwaway installation and compares the
 * files, database columns, settings and messages left behind. A test typically writes a package to
 * the download folder, calls InstalaActualizacion with the public half of the fixture's key, and
 * then reads the program folder and the mensajes collected by the test base. A run that ends in
 * success or refusal is expected to empty the download folder, so a package has to be written
 * again before the next attempt. Tables of cases share one installation, so a case depends on the
 * one before it having left the old state in place.
 */
#include "FicherosUpd.h"
#include "InstalacionPrueba.h"

#include "core/DApp.h"
#include "core/Version.h"
#include "platform/db/Database.h"
#include "platform/sys/IniFile.h"
#include "support/AppTest.h"
#include "updater/Instalacion.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <sys/resource.h>

using namespace test;

namespace {

// While it lives, no file of this process grows beyond the limit: a write past it fails as
// on a full disk (the signal it would raise is ignored).
class LimiteEscritura
{
public:
    explicit LimiteEscritura(rlim_t bytes)
    {
        // The old limit has to be read before it is lowered, since the destructor restores it from
        // m_antes and the new limit takes its hard value from there.
        getrlimit(RLIMIT_FSIZE, &m_antes);
        // The default action of SIGXFSZ ends the process, so it is ignored before the limit drops;
        // a write past the limit then returns an error the installer can handle.
        m_senal = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered. An unprivileged process may raise it again up to the
        // hard limit, but could not raise a lowered hard limit, and the destructor's call would
        // fail.
        const rlimit limite{bytes, m_antes.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limite);
    }
    ~LimiteEscritura()
    {
        // Undone in the reverse order: the limit goes back first, so at no moment is the low limit
        // in force together with the signal's default action.
        setrlimit(RLIMIT_FSIZE, &m_antes);
        std::signal(SIGXFSZ, m_senal);
    }

private:
    rlimit m_antes{};
    void (*m_senal)(int) = nullptr;
};

// Adds to the fixture the usual package and the two checks that the tests repeat. The test
// parameter is the database dialect, which SetUp reads to decide whether the settings file names a
// PostgreSQL connection.
class InstalacionTest : public InstalacionPrueba
{
protected:
    // The package of a usual update; manifiesto's lines are added to its own.
    void descarga(const QByteArray &masManifiesto = {}, const Claves *firma = nullptr,
                  std::vector<std::pair<QByteArray, QByteArray>> masZip = {})
    {
        // The case's sections come first; a bare key line goes on [Campos], the last one.
        const bool campos = masManifiesto.startsWith("2=");
        // An addition such as "2=NoExiste,..." lands behind the "1=" line of [Campos], so the
        // first field change is valid and the second one fails after it. Sections given by a case
        // go in front, where they cannot cut [Campos] off from its lines.
        const QByteArray manifiesto = (campos ? QByteArray() : masManifiesto) +
                                      "\n[ActFicApp]\n1=programa\n"
                                      "[CopFicApp]\n1=nuevo.txt\n2=VEK5.exe\n3=actual.dll\n"
                                      "[CopFicDoc]\n1=plantilla.dot\n"
                                      "[Campos]\n1=Garantia.db,Nota,1,0,40,N,\n" +
                                      (campos ? masManifiesto : QByteArray());
        // The manifest asks for "programa" while the archive holds it as sub/programa.upd: entries
        // are found by file name, without their folder. VEK5.exe and actual.dll are listed for
        // copying too, but the tests expect neither in the program folder.
        std::vector<std::pair<QByteArray, QByteArray>> zip = {
            {"sub/programa.upd", FicheroUpd(EntradaCruda("Tramonta", viejo, nuevo))},
            {"nuevo.txt", "texto nuevo"},
            {"VEK5.exe", "no"},
            {"actual.dll", "MZ"},
            {"plantilla.dot", "plantilla"}};
        // The extra entries join the usual ones and do not replace them, so a failing case also
        // has plenty of valid work that must not remain.
        zip.insert(zip.end(), masZip.begin(), masZip.end());
        EscribePaquete(contexto.DirDescarga(), contexto.Paquete(), manifiesto, Zip(zip),
                       firma ? firma : &claves);
    }
    bool tieneNota()
    {
        // Asks the database for its columns, so it shows whether the field change really took
        // effect or was taken back.
        return DApp->Base().columnNames("Garantia").contains("Nota", Qt::CaseInsensitive);
    }
    // Nothing of the update is in place.
    void sinCambios()
    {
        EXPECT_EQ(Lee(app.filePath("Tramonta")), viejo);
        EXPECT_FALSE(QFileInfo::exists(app.filePath("nuevo.txt")));
        EXPECT_FALSE(QFileInfo::exists(contexto.DirDocumentos() + "/plantilla.dot"));
        EXPECT_FALSE(tieneNota());
        // Comparing the whole file list also catches a temporary or backup copy left beside the
        // program. It requires that the test has put no other file in this folder.
        EXPECT_EQ(QDir(app.path()).entryList(QDir::Files), QStringList{"Tramonta"});
    }
};

TEST_P(InstalacionTest, InstallsEverythingAndEmptiesTheWorkFolders)
{
    descarga();
    EXPECT_TRUE(InstalaActualizacion(contexto, claves.hex()));
    EXPECT_EQ(Lee(app.filePath("Tramonta")), nuevo);
    EXPECT_EQ(Lee(app.filePath("nuevo.txt")), "texto nuevo");
    EXPECT_EQ(Lee(contexto.DirDocumentos() + "/plantilla.dot"), "plantilla");
    EXPECT_FALSE(QFileInfo::exists(app.filePath("VEK5.exe")));
    EXPECT_FALSE(QFileInfo::exists(app.filePath("actual.dll"))); // reported, not run
    // One message for two files that were not copied: actual.dll is reported, VEK5.exe is left out
    // silently.
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_TRUE(mensajes[0].text.contains("actual.dll"));
    EXPECT_TRUE(tieneNota());
    EXPECT_TRUE(QDir(contexto.DirDescarga()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(contexto.DirDesempaquetado()).entryList(QDir::Files).isEmpty());
    // QDir sorts by name ignoring case by default, which puts nuevo.txt before Tramonta.
    EXPECT_EQ(QDir(app.path()).entryList(QDir::Files), (QStringList{"nuevo.txt", "Tramonta"}));
}

TEST_P(InstalacionTest, AnyFailureLeavesTheInstallationAsItWas)
{
    Claves otra;
    struct Caso
    {
        const char *nombre;
        QByteArray manifiesto;
        // Null stands for the fixture's own key, the one whose public half is handed to the
        // installer.
        const Claves *firma;
        std::vector<std::pair<QByteArray, QByteArray>> zip;
    } casos[] = {
        {"field change fails after one that worked", "2=NoExiste,X,1,0,4,N,\n", nullptr, {}},
        {"signed with another key", {}, &otra, {}},
        {"copy names a path outside", "[CopFicDat]\n1=../../fuera.txt\n", nullptr, {}},
        {"zip entry named ..", {}, nullptr, {{"a/..", "x"}}},
        {"Windows folder", "[CopFicWin]\n1=nuevo.txt\n", nullptr, {}},
        {"update file entry naming a file outside its folder",
         "[ActFicDat]\n1=fuera\n",
         nullptr,
         {{"fuera.upd", FicheroUpd(EntradaCruda("../Tramonta", viejo, "MAL"))}}},
        {"copy of a file the package lacks", "[CopFicDat]\n1=falta.txt\n", nullptr, {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        // Written anew for each case, because the attempt before it has emptied the download
        // folder.
        descarga(c.manifiesto, c.firma, c.zip);
        EXPECT_FALSE(InstalaActualizacion(contexto, claves.hex()));
        sinCambios();
        EXPECT_TRUE(QDir(contexto.DirDescarga()).entryList(QDir::Files).isEmpty());
    }
    {
        // A new file that cannot be written whole (as on a full disk): a data file of 512 KiB
        // patched with one more byte, while no file may pass 256 KiB.
        const QByteArray viejos(512 << 10, 'a'), nuevos = viejos + "b";
        // Copies of 32768 bytes fit the 16-bit length of a record. For 524288 old bytes the loop
        // gives 16 of them, starting at 1, 32769 and so on up to 491521, with the same position in
        // the old and the new file.
        std::vector<Registro> copias;
        for (int desde = 1; desde < viejos.size(); desde += 32768)
            copias.push_back({32768, desde, desde});
        // The copies cover bytes 1 to 524288; byte 524289 is the literal "b". This closing record
        // has length 0 and points one past the end of the new file, at 524290.
        copias.push_back({0, 1, int(nuevos.size()) + 1});
        const QString grande = contexto.DirDatos + "/grande.bin";
        Escribe(grande, viejos);
        descarga(
            "[ActFicDat]\n1=grande\n", nullptr,
            {{"grande.upd",
              FicheroUpd(Entrada("grande.bin", Crc32Buffer(viejos), Crc32Buffer(nuevos),
                                 Diferencia().reconstruido(viejos, nuevos, "b", copias).fin()))}});
        bool instalado = true;
        {
            // The limit covers the installer's run and nothing else: the old file and the package,
            // written before it, and the checks after it are not affected. The 524289 bytes of the
            // new file cannot fit in 262144, so the write fails partway.
            const LimiteEscritura limite(256 << 10);
            instalado = InstalaActualizacion(contexto, claves.hex());
        }
        EXPECT_FALSE(instalado);
        sinCambios();
        EXPECT_EQ(Lee(grande), viejos);
        // Takes the large file out of the data folder again, so the attempts below start from the
        // same installation as the first case.
        QFile::remove(grande);
    }
    // No key to check against: nothing is unpacked.
    descarga();
    EXPECT_FALSE(InstalaActualizacion(contexto, {}));
    sinCambios();
    // Unsigned.
    descarga();
    QFile::remove(contexto.DirDescarga() + "/Tramonta001.zip.sig");
    EXPECT_FALSE(InstalaActualizacion(contexto, claves.hex()));
    sinCambios();
}

TEST_P(InstalacionTest, WhatAnUpdateFileCannotApplyIsPassedOver)
{
    // In the program's update file an entry for a missing file (its box, and the next entry is
    // applied) and one whose patch does not hold; an update file for a settings file at another
    // version; one the package lacks. The rest of the package installs.
    Escribe(app.filePath("leeme.txt"), "leeme 8.41");
    // In the leeme.txt entry the checksums of the old and new file are right and the block's is
    // forced to 1, so the entry fits the file on disk and fails only when its block is checked.
    const QByteArray programa =
        FicheroUpd(EntradaCruda("falta.exe", "x", "y") + EntradaCruda("Tramonta", viejo, nuevo) +
                   Entrada("leeme.txt", Crc32Buffer("leeme 8.41"), Crc32Buffer("leeme 8.42"),
                           Diferencia().crudo("leeme 8.42", 0, 1).fin()));
    const QByteArray ajustes = Lee(contexto.Ini());
    EscribePaquete(contexto.DirDescarga(), contexto.Paquete(),
                   "[ActFicApp]\n1=programa\n2=falta\n[ActFicDat]\n1=otro\n"
                   "[CopFicApp]\n1=nuevo.txt\n[Campos]\n1=Garantia.db,Nota,1,0,40,N,\n",
                   Zip({{"programa.upd", programa},
                        {"otro.upd", FicheroUpd(EntradaCruda("Tramonta.ini", "x", "y"))},
                        {"nuevo.txt", "texto nuevo"}}),
                   &claves);
    EXPECT_TRUE(InstalaActualizacion(contexto, claves.hex()));
    EXPECT_EQ(Lee(app.filePath("Tramonta")), nuevo);
    EXPECT_EQ(Lee(app.filePath("nuevo.txt")), "texto nuevo");
    EXPECT_EQ(Lee(app.filePath("leeme.txt")), "leeme 8.41");
    EXPECT_FALSE(QFileInfo::exists(app.filePath("falta.exe")));
    EXPECT_TRUE(tieneNota());
    // The run recorded 8.42 by itself. Putting 8.41 back must give the very bytes read at the
    // start, which proves that the version was the only change to the settings file and that
    // otro.upd did not touch it.
    EXPECT_EQ(sys::IniFile(contexto.Ini()).readString("Aplicacion", "Version"), "8.42");
    RegistraVersion(contexto.Ini(), "8.41");
    EXPECT_EQ(Lee(contexto.Ini()), ajustes);
    // Only the missing falta.exe brings up a message; the bad block, the settings file at another
    // version and the absent falta.upd are passed over without one.
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].text, "Actualización. Fichero no encontrado.");
    EXPECT_EQ(QDir(app.path()).entryList(QDir::Files),
              (QStringList{"leeme.txt", "nuevo.txt", "Tramonta"}));
}

TEST_P(InstalacionTest, TheSamePackagePutBackOverAnOlderRecordedVersionInstalls)
{
    // As an updater that crashed before it recorded the version left it: the package's
    // files and fields are there, the settings file names the version before.
    descarga();
    ASSERT_TRUE(InstalaActualizacion(contexto, claves.hex()));
    // Only the recorded version goes back. The program file is already the new one, so the old
    // checksum in its entry no longer matches, and the Nota field exists; the second run must
    // succeed all the same.
    RegistraVersion(contexto.Ini(), "8.41");
    descarga();
    mensajes.clear();
    EXPECT_TRUE(InstalaActualizacion(contexto, claves.hex()));
    EXPECT_EQ(sys::IniFile(contexto.Ini()).readString("Aplicacion", "Version"), "8.42");
    EXPECT_EQ(Lee(app.filePath("Tramonta")), nuevo);
    EXPECT_TRUE(tieneNota());
    ASSERT_EQ(mensajes.size(), 1u); // the Windows library's, as the first time
    EXPECT_TRUE(mensajes[0].text.contains("actual.dll"));
}

TEST_P(InstalacionTest, OnlyANewerVersionOfThisVeryArchiveInstalls)
{
    // 8.42 goes in, and the run records it.
    descarga();
    QString version;
    ASSERT_TRUE(InstalaActualizacion(contexto, claves.hex(), {}, &version));
    EXPECT_EQ(version, "8.42");
    sys::IniFile(contexto.Ini()).writeString("Aplicacion", "Version", version);
    // The old program returns and the copied files go, so that a package wrongly let through would
    // patch or copy them again and be noticed.
    Escribe(app.filePath("Tramonta"), viejo);
    QFile::remove(app.filePath("nuevo.txt"));
    QFile::remove(contexto.DirDocumentos() + "/plantilla.dot");
    // Expects a refusal with one message containing texto and an untouched installation. version
    // is cleared first to show that a refused run hands none back. A failed ASSERT leaves just
    // this lambda, so the blocks after it still run.
    const auto rechazado = [&](const QString &texto) {
        mensajes.clear();
        version.clear();
        EXPECT_FALSE(InstalaActualizacion(contexto, claves.hex(), {}, &version));
        EXPECT_TRUE(version.isEmpty());
        EXPECT_EQ(Lee(app.filePath("Tramonta")), viejo);
        EXPECT_FALSE(QFileInfo::exists(app.filePath("nuevo.txt")));
        EXPECT_TRUE(QDir(contexto.DirDescarga()).entryList(QDir::Files).isEmpty());
        ASSERT_EQ(mensajes.size(), 1u);
        EXPECT_TRUE(mensajes[0].text.contains(texto)) << mensajes[0].text.toStdString();
    };
    const QByteArray manifiesto = "[ActFicApp]\n1=programa\n";
    // The same archive serves several blocks; what differs between them is the version that its
    // signed manifest states.
    const QByteArray paquete =
        Zip({{"programa.upd", FicheroUpd(EntradaCruda("Tramonta", viejo, nuevo))}});
    {
        SCOPED_TRACE("the signed 8.34 package put back");
        EscribePaquete(contexto.DirDescarga(), contexto.Paquete(), manifiesto, paquete, &claves,
                       "8.34");
        rechazado("no es posterior a la versión instalada (8.42)");
    }
    {
        SCOPED_TRACE("the signed 8.42 package again");
        // The installed version is 8.42 as well: an equal version is refused, as the package must
        // be strictly newer.
        EscribePaquete(contexto.DirDescarga(), contexto.Paquete(), manifiesto, paquete, &claves,
                       "8.42");
        rechazado("no es posterior");
    }
    {
        SCOPED_TRACE("an old signed manifest with a newer signed archive");
        const QByteArray otro =
            Zip({{"programa.upd", FicheroUpd(EntradaCruda("Tramonta", viejo, "programa 8.50"))}});
        EscribePaquete(contexto.DirDescarga(), contexto.Paquete(), manifiesto, paquete, &claves,
                       "8.50");
        // The archive and its signature are swapped after the manifest was written for the other
        // archive. Both signatures are good and 8.50 is newer than 8.42, so the refusal can come
        // only from the manifest not matching this archive.
        Escribe(contexto.DirDescarga() + "/" + contexto.Paquete(), otro);
        Escribe(contexto.DirDescarga() + "/" + contexto.Paquete() + ".sig", claves.firma(otro));
        rechazado("no es el que indica su manifiesto");
    }
    {
        SCOPED_TRACE("a manifest that names no version");
        EscribePaquete(contexto.DirDescarga(), contexto.Paquete(), manifiesto, paquete, &claves,
                       {});
        rechazado("no indica su versión");
    }
    // The settings file cannot be turned back to let an old package in below this updater's own
    // version, and the refusal names that version.
    sys::IniFile(contexto.Ini()).writeString("Aplicacion", "Version", "1.0");
    // 1.1 is newer than the recorded 1.0, so the settings file alone would let it in; the
    // updater's own version, kVersionDatos, is the second lower bound.
    EscribePaquete(contexto.DirDescarga(), contexto.Paquete(), manifiesto, paquete, &claves, "1.1");
    rechazado(QStringLiteral("La actualización 1.1 no es posterior a la versión de este "
                             "actualizador (%1). No se ha instalado nada.")
                  .arg(kVersionDatos));
}

// A package that is not in the download folder is told as missing, never as one whose
// signature fails; a package that is there and signed with another key keeps that message.
TEST_P(InstalacionTest, AMissingPackageIsToldAsMissing)
{
    const QString falta = "No se encuentra el paquete de actualización en la carpeta de descarga "
                          "(" +
                          QDir::toNativeSeparators(contexto.DirDescarga()) +
                          "). No se ha instalado nada.";
    const QString firma =
        "El paquete de actualización no tiene una firma válida. No se ha instalado nada.";
    Claves otra;
    struct Caso
    {
        const char *nombre;
        std::function<void()> prepara;
        QString mensaje;
    } casos[] = {
        {"nothing downloaded", [] {}, falta},
        {"the download folder without its archive",
         [&] {
             descarga();
             // The signature and the rest of the download stay behind, and the message must still
             // speak of a missing package.
             QFile::remove(contexto.DirDescarga() + "/" + contexto.Paquete());
         },
         falta},
        {"the package already installed and removed",
         [&] {
             descarga();
             ASSERT_TRUE(InstalaActualizacion(contexto, claves.hex()));
             // The version is set back so that it cannot be the ground for the refusal, and the
             // old files return because the loop below expects them. The package itself is gone,
             // removed by the successful run.
             sys::IniFile(contexto.Ini()).writeString("Aplicacion", "Version", "8.34");
             Escribe(app.filePath("Tramonta"), viejo);
             QFile::remove(app.filePath("nuevo.txt"));
         },
         falta},
        {"signed with another key", [&] { descarga({}, &otra); }, firma},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        c.prepara();
        // Cleared after prepara, not before, since an installation made there leaves its own
        // message about actual.dll.
        mensajes.clear();
        EXPECT_FALSE(InstalaActualizacion(contexto, claves.hex()));
        ASSERT_EQ(mensajes.size(), 1u);
        EXPECT_EQ(mensajes[0].text, c.mensaje) << mensajes[0].text.toStdString();
        EXPECT_EQ(Lee(app.filePath("Tramonta")), viejo);
        EXPECT_FALSE(QFileInfo::exists(app.filePath("nuevo.txt")));
        EXPECT_TRUE(QDir(contexto.DirDescarga()).entryList(QDir::Files).isEmpty());
    }
}

TEST_P(InstalacionTest, NoPackageReplacesTheSettingsFile)
{
    // The update file case is built on these bytes, so its old checksum matches the real settings
    // file and the patch would apply. What must stop it is the name of its target, and then the
    // whole package is refused, not just that entry.
    const QByteArray antes = Lee(contexto.Ini());
    const QByteArray ini = "[Actualizacion]\nServidorHttp=http://intruso\n";
    struct Caso
    {
        const char *nombre;
        QByteArray manifiesto;
        std::vector<std::pair<QByteArray, QByteArray>> zip;
    } casos[] = {
        {"copied whole", "[CopFicDat]\n1=Tramonta.ini\n", {{"Tramonta.ini", ini}}},
        {"copied in another letter case", "[CopFicDat]\n1=TRAMONTA.INI\n", {{"TRAMONTA.INI", ini}}},
        {"patched by an update file",
         "[ActFicDat]\n1=ajustes\n",
         {{"ajustes.upd", FicheroUpd(EntradaCruda("Tramonta.ini", antes, ini))}}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        mensajes.clear();
        descarga(c.manifiesto, nullptr, c.zip);
        EXPECT_FALSE(InstalaActualizacion(contexto, claves.hex()));
        sinCambios();
        EXPECT_EQ(Lee(contexto.Ini()), antes);
        ASSERT_FALSE(mensajes.empty());
        // Looks at the last message and does not count them, so other messages may come before the
        // refusal.
        EXPECT_TRUE(mensajes.back().text.contains("fichero de configuración \""))
            << mensajes.back().text.toStdString();
    }
}

TEST_P(InstalacionTest, PackageLimitsAndDuplicateNames)
{
    QTemporaryDir destino;
    const QString zip = destino.filePath("p.zip");
    // At most 1000 bytes for one file and 1500 together. The first case is on the edge with 1000 +
    // 1; 1001 breaks the first limit; 800 + 800 = 1600 breaks the second although each file is
    // within the first.
    const LimitesPaquete pequenos{1000, 1500};
    struct Caso
    {
        const char *nombre;
        // Folders inside the archive are dropped on unpacking, so a/x.txt and b/x.txt would become
        // the same file; names that differ only in letter case count as equal too.
        std::vector<std::pair<QByteArray, QByteArray>> entradas;
        bool bien;
        const char *mensaje;
    } casos[] = {
        {"within the limits", {{"a.txt", QByteArray(1000, 'a')}, {"b/b.txt", "b"}}, true, ""},
        {"an entry too large", {{"a.txt", QByteArray(1001, 'a')}}, false, "tamaño permitido"},
        {"too large together",
         {{"a.txt", QByteArray(800, 'a')}, {"b.txt", QByteArray(800, 'b')}},
         false,
         "tamaño permitido"},
        {"two entries of one name",
         {{"a/x.txt", "1"}, {"b/x.txt", "2"}},
         false,
         "dos ficheros llamados \"x.txt\""},
        {"one name in two letter cases", {{"X.TXT", "1"}, {"x.txt", "2"}}, false, "dos ficheros"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        mensajes.clear();
        Escribe(zip, Zip(c.entradas));
        // The folder is made afresh for each case; otherwise the files unpacked by the first,
        // valid one would spoil the check that a refusal writes nothing.
        QDir(destino.filePath("act")).removeRecursively();
        QDir().mkpath(destino.filePath("act"));
        EXPECT_EQ(DesempaquetaPaquete(zip, destino.filePath("act"), pequenos), c.bien);
        if (!c.bien) {
            ASSERT_EQ(mensajes.size(), 1u);
            EXPECT_TRUE(mensajes[0].text.contains(c.mensaje)) << mensajes[0].text.toStdString();
            // Nothing was written before the sizes and names were checked.
            EXPECT_TRUE(QDir(destino.filePath("act")).entryList(QDir::Files).isEmpty());
        }
    }
    // The default limit: an entry of 129 MiB (a small archive) is refused as a whole package.
    descarga({}, nullptr, {{"grande.bin", QByteArray(129 << 20, '\0')}});
    // The zeros compress to less than 1 MiB, so the refusal shows that the limit is applied to the
    // unpacked size, 129 MiB against 128, and not to the size of the archive.
    EXPECT_LT(QFileInfo(contexto.DirDescarga() + "/" + contexto.Paquete()).size(), 1 << 20);
    mensajes.clear();
    EXPECT_FALSE(InstalaActualizacion(contexto, claves.hex()));
    sinCambios();
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_TRUE(mensajes[0].text.contains("128 MB por fichero, 512 MB en total"));
}

// TEST_P only defines the tests; they run once the suite is instantiated with its parameters, the
// database dialects.
TRAMONTA_APP_TEST_SUITE(InstalacionTest);

} // namespace
