#include "FicherosUpd.h"
#include "InstalacionPrueba.h"

#include "core/DApp.h"
#include "platform/db/Database.h"
#include "platform/sys/IniFile.h"
#include "support/AppTest.h"
#include "updater/Instalacion.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace test;

namespace {

class InstalacionTest : public InstalacionPrueba
{
protected:
    // The package of a usual update; manifiesto's lines are added to its own.
    void descarga(const QByteArray &masManifiesto = {}, const Claves *firma = nullptr,
                  std::vector<std::pair<QByteArray, QByteArray>> masZip = {})
    {
        // The case's sections come first; a bare key line goes on [Campos], the last one.
        const bool campos = masManifiesto.startsWith("2=");
        const QByteArray manifiesto = (campos ? QByteArray() : masManifiesto) +
                                      "\n[ActFicApp]\n1=programa\n"
                                      "[CopFicApp]\n1=nuevo.txt\n2=VEK5.exe\n3=actual.dll\n"
                                      "[CopFicDoc]\n1=plantilla.dot\n"
                                      "[Campos]\n1=Garantia.db,Nota,1,0,40,N,\n" +
                                      (campos ? masManifiesto : QByteArray());
        std::vector<std::pair<QByteArray, QByteArray>> zip = {
            {"sub/programa.upd", FicheroUpd(EntradaCruda("Tramonta", viejo, nuevo))},
            {"nuevo.txt", "texto nuevo"},
            {"VEK5.exe", "no"},
            {"actual.dll", "MZ"},
            {"plantilla.dot", "plantilla"}};
        zip.insert(zip.end(), masZip.begin(), masZip.end());
        EscribePaquete(contexto.DirDescarga(), contexto.Paquete(), manifiesto, Zip(zip),
                       firma ? firma : &claves);
    }
    bool tieneNota()
    {
        return DApp->Base().columnNames("Garantia").contains("Nota", Qt::CaseInsensitive);
    }
    // Nothing of the update is in place.
    void sinCambios()
    {
        EXPECT_EQ(Lee(app.filePath("Tramonta")), viejo);
        EXPECT_FALSE(QFileInfo::exists(app.filePath("nuevo.txt")));
        EXPECT_FALSE(QFileInfo::exists(contexto.DirDocumentos() + "/plantilla.dot"));
        EXPECT_FALSE(tieneNota());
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
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_TRUE(mensajes[0].text.contains("actual.dll"));
    EXPECT_TRUE(tieneNota());
    EXPECT_TRUE(QDir(contexto.DirDescarga()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(contexto.DirDesempaquetado()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(QDir(app.path()).entryList(QDir::Files), (QStringList{"nuevo.txt", "Tramonta"}));
}

TEST_P(InstalacionTest, AnyFailureLeavesTheInstallationAsItWas)
{
    Claves otra;
    struct Caso
    {
        const char *nombre;
        QByteArray manifiesto;
        const Claves *firma;
        std::vector<std::pair<QByteArray, QByteArray>> zip;
    } casos[] = {
        {"field change fails after one that worked", "2=NoExiste,X,1,0,4,N,\n", nullptr, {}},
        {"signed with another key", {}, &otra, {}},
        {"copy names a path outside", "[CopFicDat]\n1=../../fuera.txt\n", nullptr, {}},
        {"zip entry named ..", {}, nullptr, {{"a/..", "x"}}},
        {"Windows folder", "[CopFicWin]\n1=nuevo.txt\n", nullptr, {}},
        {"update file of another version",
         "[ActFicDat]\n1=otro\n",
         nullptr,
         {{"otro.upd", FicheroUpd(EntradaCruda("Tramonta.ini", "x", "y"))}}},
        {"copy of a file the package lacks", "[CopFicDat]\n1=falta.txt\n", nullptr, {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        descarga(c.manifiesto, c.firma, c.zip);
        EXPECT_FALSE(InstalaActualizacion(contexto, claves.hex()));
        sinCambios();
        EXPECT_TRUE(QDir(contexto.DirDescarga()).entryList(QDir::Files).isEmpty());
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

TRAMONTA_APP_TEST_SUITE(InstalacionTest);

} // namespace
