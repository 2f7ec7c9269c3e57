/*
 * Checks how an update is applied to an installed folder, from the inside out: a binary difference
 * between byte arrays, then whole update files on a temporary folder, then the temporary names,
 * the groups of prepared changes and the entry names they rest on. Builders put together good or
 * deliberately damaged input, and each test compares the resulting bytes with what was expected.
 * The tests on folders also look at the returned value, the message boxes shown and the files left
 * behind. A box recorder has to exist before a call that may show one, since it also answers the
 * box.
 */
#include "FicherosUpd.h"

#include "platform/ui/Dialogs.h"
#include "updater/Act.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace test;

namespace {

// A missing file gives a marker text, so a comparison tells it apart from an empty file.
QByteArray lee(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<falta>");
}

// Returns nothing because a fatal assertion needs a void function; its failure leaves this helper
// but not the test that called it. The file is closed on return, so its bytes are on disk for the
// code under test.
void escribe(const QString &ruta, const QByteArray &datos)
{
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(datos);
}

// Records the texts of the boxes shown.
struct Avisos
{
    // The hook holds a pointer to this object and the destructor removes it, so a recorder's life
    // marks the stretch being watched. One at a time: the end of one clears the hook whoever set
    // it. Answering Ok keeps a box from waiting for a user.
    QStringList textos;
    Avisos()
    {
        ui::setAnswerHook([this](const ui::MessageRequest &r) {
            textos << r.text;
            return int(ui::Ok);
        });
    }
    ~Avisos() { ui::setAnswerHook(nullptr); }
};

// Runs a difference in memory and returns the new bytes. A bad difference leaves by exception, and
// what had been written until then is lost with the local buffer.
QByteArray aplica(const QByteArray &diferencia, const QByteArray &viejo)
{
    QBuffer d, v, n;
    // The data goes in before opening, as QBuffer ignores setData once open.
    d.setData(diferencia);
    v.setData(viejo);
    d.open(QIODevice::ReadOnly);
    v.open(QIODevice::ReadOnly);
    n.open(QIODevice::WriteOnly);
    AplicaDiferencia(d, v, n);
    return n.data();
}

const QByteArray kViejo = "El recibo 0001 de la poliza 77 vence el 1 de enero.";

} // namespace

TEST(Diferencia, BuildsFromRecordsLiteralsAndRawBlocks)
{
    // "recibo 0001" and "vence" come from the old bytes, "RECIBO"/"X" are literals; a record
    // of length 0 one past the end carries the trailing literals.
    const QByteArray viejos = kViejo.left(20);
    // This gives "RECIBO:recibo 0001X", 19 bytes.
    const QByteArray nuevo = QByteArray("RECIBO:") + viejos.mid(3, 11) + "X";
    // A record holds a length, a position in the old bytes and one in the new, both counted from
    // 1. {11, 4, 8} copies "recibo 0001" from old position 4 to new position 8, and the gap of 7
    // before it is filled with the literals "RECIBO:". The copy ends at 18, so the empty record at
    // 20 leaves a gap of one, filled with "X".
    const QByteArray d =
        Diferencia()
            .reconstruido(viejos, nuevo, "RECIBO:X", {{11, 4, 8}, {0, 1, int(nuevo.size()) + 1}})
            .crudo("tail", 0)
            .fin();
    EXPECT_EQ(aplica(d, kViejo), nuevo + "tail");

    // Records only, no literals; old bytes count 0 with a single raw block.
    const QByteArray soloRegistros =
        Diferencia()
            .reconstruido(viejos, viejos.mid(5, 5) + viejos.left(5), {}, {{5, 6, 1}, {5, 1, 6}})
            .fin();
    // The two halves change places: the copies may read the old bytes in any order while the new
    // ones are written forwards.
    EXPECT_EQ(aplica(soloRegistros, kViejo), viejos.mid(5, 5) + viejos.left(5));
    // With no old bytes at all, a raw block carries the whole content.
    EXPECT_EQ(aplica(Diferencia().crudo(kViejo).fin(), {}), kViejo);
}

TEST(Diferencia, EveryMismatchOrOutOfBoundsBlockFails)
{
    // Ten old bytes set the limits: a copy of 11 from position 1 runs past them, and position 0
    // lies before the first. In the negative gap, the first record fills positions 3 and 4, so the
    // second, at 2, would have to go back. A record at 3 needs two literals where one is given.
    // The file has 51 bytes, fewer than the 4096 announced, and 3 << 20 is 3 MiB, over the limit
    // of 2.
    const QByteArray viejos = kViejo.left(10);
    struct Caso
    {
        const char *nombre;
        QByteArray d;
    } casos[] = {
        {"old CRC", Diferencia().reconstruido(viejos, viejos, {}, {{10, 1, 1}}, -1, 1).fin()},
        {"new CRC", Diferencia().reconstruido(viejos, viejos, {}, {{10, 1, 1}}, 7).fin()},
        {"raw CRC", Diferencia().crudo("abc", 0, 5).fin()},
        {"kind 2", Diferencia().bruto(Le32(0) + char(2)).fin()},
        {"copy past old bytes", Diferencia().reconstruido(viejos, viejos, {}, {{11, 1, 1}}).fin()},
        {"copy before old bytes", Diferencia().reconstruido(viejos, viejos, {}, {{1, 0, 1}}).fin()},
        {"negative gap",
         Diferencia().reconstruido(viejos, "ab", "ab", {{2, 1, 3}, {1, 1, 2}}).fin()},
        {"gap past literals", Diferencia().reconstruido(viejos, "ab", "a", {{0, 1, 3}}).fin()},
        {"old bytes past the file", Diferencia().bruto(Le32(4096) + char(0) + Le32(0)).fin()},
        {"block over 2 MiB", Diferencia().bruto(Le32(0) + char(0) + Le32(3 << 20) + Le32(0)).fin()},
        {"stream cut short", Diferencia().crudo("abcdef").fin().left(12)},
    };
    // The exception must be of this type; another one, or none, fails the case named.
    for (const Caso &c : casos)
        EXPECT_THROW(aplica(c.d, kViejo), EDifferenceError) << c.nombre;
}

// Each test gets its own folder, deleted with the fixture.
class FicheroActualizacion : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString ruta(const QString &n) const { return dir.filePath(n); }
    // The update file is written inside the folder it is applied to, under one fixed name. A
    // second call replaces the first file, and the counts of files in the tests include it.
    QString upd(const QByteArray &contenido)
    {
        const QString f = ruta(QStringLiteral("p.upd"));
        escribe(f, contenido);
        return f;
    }
};

TEST_F(FicheroActualizacion, AppliesEntriesSkipsMissingFilesAndIsIdempotent)
{
    escribe(ruta("a.exe"), kViejo);
    escribe(ruta("b.dat"), "bbb");
    // The first nine bytes, "El recibo", are copied from the installed file and " NUEVO" comes
    // from a raw block. The entry for the missing file stands between two good ones, so the last
    // one shows that the work goes on after it.
    const QByteArray nuevoA = kViejo.left(9) + " NUEVO";
    const QByteArray entradas =
        Entrada("a.exe", Crc32Buffer(kViejo), Crc32Buffer(nuevoA),
                Diferencia()
                    .reconstruido(kViejo.left(9), kViejo.left(9), {}, {{9, 1, 1}})
                    .crudo(" NUEVO", 0)
                    .fin()) +
        EntradaCruda("falta.txt", "x", "y") + EntradaCruda("b.dat", "bbb", "BBBB");
    const QString f = upd(FicheroUpd(entradas));
    {
        Avisos avisos;
        // One entry that could not be applied is enough for a false result, although the other two
        // are in place.
        EXPECT_FALSE(AplicaFicheroActualizacion(dir.path(), f)); // the missing file
        EXPECT_EQ(avisos.textos,
                  QStringList{QStringLiteral("Actualización. Fichero no encontrado.")});
    }
    EXPECT_EQ(lee(ruta("a.exe")), nuevoA);
    EXPECT_EQ(lee(ruta("b.dat")), "BBBB");
    QFile::remove(f);
    // Twice: everything is at the new version already; nothing said, nothing touched.
    const QString f2 = upd(FicheroUpd(EntradaCruda("b.dat", "bbb", "BBBB")));
    Avisos avisos;
    // The installed bytes already match the entry's new checksum, which counts as success.
    EXPECT_TRUE(AplicaFicheroActualizacion(dir.path(), f2));
    EXPECT_TRUE(avisos.textos.isEmpty());
    // The two installed files and the update file itself.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3); // no temporary left
    // A payload shorter than one entry applies nothing.
    EXPECT_TRUE(AplicaFicheroActualizacion(dir.path(), upd(FicheroUpd("corto"))));
}

TEST_F(FicheroActualizacion, WholeFileProblemsShowTheirBoxAndTouchNothing)
{
    escribe(ruta("b.dat"), "bbb");
    const QByteArray bueno = FicheroUpd(EntradaCruda("b.dat", "bbb", "BBBB"));
    QByteArray crcMal = bueno;
    // One flipped bit keeps the length and spoils the agreement between payload and checksum.
    crcMal[bueno.size() - 1] = char(crcMal[bueno.size() - 1] ^ 1);
    QByteArray etiquetaMal = bueno;
    etiquetaMal[0] = 'X';
    struct Caso
    {
        // Both cuts fall within the header of 15 + 32 + 32 + 4 = 83 bytes: at 10 inside the
        // opening label, at 50 inside the second version label. They are therefore reported as a
        // loading error and not as a bad checksum.
        QByteArray contenido;
        QString aviso;
    } casos[] = {
        {crcMal, QStringLiteral("Fichero no puede ser actualizado con nueva versión.")},
        {etiquetaMal, QStringLiteral("Error fichero de actualización incorrecto.")},
        {bueno.left(10), QStringLiteral("Error cargando fichero de actualización.")},
        {bueno.left(50), QStringLiteral("Error cargando fichero de actualización.")},
    };
    for (const Caso &c : casos) {
        Avisos avisos;
        EXPECT_FALSE(AplicaFicheroActualizacion(dir.path(), upd(c.contenido)));
        EXPECT_EQ(avisos.textos, QStringList{c.aviso});
        EXPECT_EQ(lee(ruta("b.dat")), "bbb");
    }
    Avisos avisos;
    // An update file that does not exist also gives false, but without a box.
    EXPECT_FALSE(AplicaFicheroActualizacion(dir.path(), ruta("no-existe.upd")));
    EXPECT_TRUE(avisos.textos.isEmpty());
}

TEST_F(FicheroActualizacion, APayloadDeclaringGigabytesIsRefusedUnread)
{
    escribe(ruta("b.dat"), "bbb");
    // 95 bytes whose compressed payload declares 2 GiB of zeros.
    const QByteArray carga = ConTamano(0x80000000u, QByteArray(8, '\0'));
    // The checksum is computed over this very payload, so it matches and the refusal has to come
    // from the payload itself.
    const QByteArray upd = QByteArray("Update-32  1.01") + Etiqueta("8.34", 32) +
                           Etiqueta("8.42", 32) + Le32(Crc32Buffer(carga)) + carga;
    // 15 + 32 + 32 + 4 of header plus 12 of payload, the declared size and eight bytes. A change
    // in the layout stops the test here.
    ASSERT_EQ(upd.size(), 95);
    Avisos avisos;
    // The local byte array hides the fixture's method of the same name, hence the explicit this.
    EXPECT_FALSE(AplicaFicheroActualizacion(dir.path(), this->upd(upd)));
    EXPECT_EQ(avisos.textos,
              QStringList{QStringLiteral("Fichero no puede ser actualizado con nueva versión.")});
    EXPECT_EQ(lee(ruta("b.dat")), "bbb");
}

TEST_F(FicheroActualizacion, WrongVersionOrBadPatchLeavesTheInstalledFile)
{
    escribe(ruta("b.dat"), "bbb");
    // Three ways to fail on one file: the old checksum is not that of "bbb", the result "BBBX"
    // does not match the new checksum, and the block's own checksum is wrong. As none is applied,
    // each entry finds the same installed bytes.
    const QByteArray entradas = EntradaCruda("b.dat", "otra", "BBBB") + // not expected
                                Entrada("b.dat", Crc32Buffer("bbb"), Crc32Buffer("BBBB"),
                                        Diferencia().crudo("BBBX").fin()) + // fails CRC
                                Entrada("b.dat", Crc32Buffer("bbb"), Crc32Buffer("BBBB"),
                                        Diferencia().crudo("BBBB", 0, 1).fin()); // bad block
    Avisos avisos;
    EXPECT_FALSE(AplicaFicheroActualizacion(dir.path(), upd(FicheroUpd(entradas))));
    // Unlike a missing file, these failures show in the result alone.
    EXPECT_TRUE(avisos.textos.isEmpty());
    EXPECT_EQ(lee(ruta("b.dat")), "bbb");
    // The installed file and the update file; the rejected results leave no temporary.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

TEST_F(FicheroActualizacion, NamesOutsideTheFolderAreRefused)
{
    QTemporaryDir fuera;
    escribe(fuera.filePath("victima"), "bbb");
    QDir(dir.path()).mkdir("sub");
    escribe(ruta("sub/x"), "bbb");
    QFile::link(fuera.filePath("victima"), ruta("enlace"));
    // A relative path that climbs out of the folder and reaches a file that exists. All four
    // targets exist and hold the bytes their entries expect, so the name, or the link behind it,
    // is what gets them refused.
    const QByteArray rel = QDir(dir.path()).relativeFilePath(fuera.filePath("victima")).toUtf8();
    const QByteArray entradas = EntradaCruda(rel, "bbb", "MAL") +
                                EntradaCruda("sub/x", "bbb", "MAL") +
                                EntradaCruda("enlace", "bbb", "MAL") +
                                EntradaCruda(fuera.filePath("victima").toUtf8(), "bbb", "MAL");
    Avisos avisos;
    EXPECT_FALSE(AplicaFicheroActualizacion(dir.path(), upd(FicheroUpd(entradas))));
    // One box for each refused entry.
    EXPECT_EQ(avisos.textos.size(), 4);
    EXPECT_EQ(lee(fuera.filePath("victima")), "bbb");
    EXPECT_EQ(lee(ruta("sub/x")), "bbb");
}

TEST_F(FicheroActualizacion, TheRunningProgramIsNeverPatched)
{
    // The program in question here is the test's own executable, and the update is applied to the
    // folder it lives in.
    const QFileInfo propio(QCoreApplication::applicationFilePath());
    const qint64 tamano = propio.size();
    Avisos avisos;
    // The entry's checksums cannot match the executable, and a mismatch would give false. A true
    // result shows that the entry is skipped before its contents are compared.
    EXPECT_TRUE(AplicaFicheroActualizacion(
        propio.path(), upd(FicheroUpd(EntradaCruda(propio.fileName().toUtf8(), "x", "y")))));
    EXPECT_TRUE(avisos.textos.isEmpty());
    EXPECT_EQ(QFileInfo(propio.filePath()).size(), tamano);
}

// A shared folder may hold a link planted at the next temporary name, or at the journal's: the
// update writes through neither, and the file it puts in place is a file.
TEST_F(FicheroActualizacion, NothingIsWrittenThroughALinkAtATemporaryName)
{
    QTemporaryDir fuera;
    escribe(ruta("b.dat"), "bbb");
    const QString victima = fuera.filePath("victima");
    // A link to nothing is reported as not existing by a plain existence test, and opening it for
    // writing would create its target. That makes the name look free when it is not.
    QFile::link(victima, ruta("$UpdTmp$.~aa")); // leads nowhere yet
    Avisos avisos;
    EXPECT_TRUE(AplicaFicheroActualizacion(dir.path(),
                                           upd(FicheroUpd(EntradaCruda("b.dat", "bbb", "BBBB")))));
    EXPECT_FALSE(QFileInfo::exists(victima));
    EXPECT_EQ(lee(ruta("b.dat")), "BBBB");
    EXPECT_FALSE(QFileInfo(ruta("b.dat")).isSymLink());
    EXPECT_TRUE(QFileInfo(ruta("$UpdTmp$.~aa")).isSymLink()); // not the update's to remove

    // Now the target exists and the link stands at the journal's temporary name, so writing
    // through it would replace these bytes.
    escribe(victima, "no tocar");
    QFile::link(victima, ruta("diario.nuevo"));
    escribe(ruta("a"), "viejo a");
    TCambiosPreparados p;
    const QString t = NombreTemporalActualizacion(dir.path());
    escribe(t, "nuevo a");
    p.Anade(ruta("a"), t);
    // The journal is set up after the change is added and before the confirmation.
    p.Diario(ruta("diario"), dir.path(), {});
    EXPECT_TRUE(p.Confirma());
    EXPECT_EQ(lee(victima), "no tocar");
    EXPECT_EQ(lee(ruta("a")), "nuevo a");
}

// The endings run like a two-letter counter, aa, ab and so on, and a name counts as taken once a
// file bears it.
TEST(NombreTemporal, TakesTheNextFreeEnding)
{
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("$UpdTmp$.~"));
    EXPECT_EQ(NombreTemporalActualizacion(dir.path()), base + "aa");
    escribe(base + "aa", "");
    escribe(base + "ab", "");
    EXPECT_EQ(NombreTemporalActualizacion(dir.path()), base + "ac");
    // With aa and ab made above, this fills the series up to az, and the next name has to carry
    // into the first letter: ba.
    for (char c = 'c'; c <= 'z'; ++c)
        escribe(base + 'a' + c, "");
    EXPECT_EQ(NombreTemporalActualizacion(dir.path()), base + "ba");
}

TEST(CambiosPreparados, AllInPlaceOrNone)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a"), b = dir.filePath("b"), c = dir.filePath("c");
    escribe(a, "viejo a");
    escribe(b, "viejo b");
    // Writes the new content before asking for another name, or two changes could be given the
    // same one. The temporary's path is returned so that a case can spoil it.
    auto prepara = [&](TCambiosPreparados &p, const QString &destino, const QByteArray &nuevo) {
        const QString t = NombreTemporalActualizacion(dir.path());
        escribe(t, nuevo);
        p.Anade(destino, t);
        return t;
    };
    {
        // The blocks end each group's life before the folder is checked, as its destructor takes
        // part in the outcome. Here the change that fails is added last, after a replacement and a
        // new file that must both be taken back.
        TCambiosPreparados p;
        prepara(p, a, "nuevo a");
        prepara(p, c, "nuevo c");
        QFile::remove(prepara(p, b, "nuevo b")); // the last one cannot be put in place
        EXPECT_FALSE(p.Confirma());
    }
    EXPECT_EQ(lee(a), "viejo a");
    EXPECT_EQ(lee(b), "viejo b");
    EXPECT_FALSE(QFileInfo::exists(c));
    // Neither temporaries nor copies of the old files remain.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"a", "b"}));
    {
        TCambiosPreparados p; // in place, then undone (what came after them failed)
        prepara(p, a, "nuevo a");
        prepara(p, c, "nuevo c");
        EXPECT_TRUE(p.Confirma());
        EXPECT_EQ(lee(a), "nuevo a");
        // Undoing is still possible after a successful confirmation, as long as the group exists:
        // the replaced file gets its old bytes back and the new one disappears.
        p.Deshaz();
    }
    EXPECT_EQ(lee(a), "viejo a");
    EXPECT_FALSE(QFileInfo::exists(c));
    {
        // Confirmed and not undone, the changes outlast the group.
        TCambiosPreparados p;
        prepara(p, a, "nuevo a");
        prepara(p, c, "nuevo c");
        EXPECT_TRUE(p.Confirma());
    }
    EXPECT_EQ(lee(a), "nuevo a");
    EXPECT_EQ(lee(c), "nuevo c");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"a", "b", "c"}));
    {
        TCambiosPreparados p; // not confirmed: discarded
        prepara(p, a, "otro a");
    }
    EXPECT_EQ(lee(a), "nuevo a");
    // The same three files: the discarded change took its temporary with it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);
}

// An entry name is one plain name in its folder: a folder part is refused whether or not
// what it names exists yet, and so is a name that leaves the folder.
TEST(RutaDentroDe, OnlyPlainNamesInsideTheFolder)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("sub");
    // Results are built on the folder's canonical path, which differs from the given one when the
    // temporary folder is reached through a link.
    const QString base = QFileInfo(dir.path()).canonicalFilePath();
    EXPECT_EQ(RutaDentroDe(dir.path(), "nuevo.exe"), base + "/nuevo.exe");
    // An empty path means refused. The list has a folder that exists and one that does not, both
    // kinds of slash, an absolute path, the folder itself, its parent and an empty name, whereas
    // the plain name above is accepted before its file exists.
    for (const char *nombre : {"sub/x", "nada/x", "/etc/passwd", "../fuera", "sub\\x", "..", ".",
                               ""})
        EXPECT_TRUE(RutaDentroDe(dir.path(), QString::fromUtf8(nombre)).isEmpty()) << nombre;
}
