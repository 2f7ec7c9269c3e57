#include "Flujos.h"

#include "updater/Lh5Unit.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// What the archiver made of each file: its -lh5- stream behind the 4-byte size, and what
// an independent decoder extracted from the same archive.
struct Vector
{
    QByteArray original, flujo, otroDecodificador;
};

std::map<QString, Vector> comprimeConArchivador(const std::map<QString, QByteArray> &ficheros)
{
    QTemporaryDir dir;
    QStringList nombres;
    for (const auto &[nombre, datos] : ficheros) {
        QFile f(dir.filePath(nombre));
        f.open(QIODevice::WriteOnly);
        f.write(datos);
        nombres << nombre;
    }
    QProcess jlha;
    jlha.setWorkingDirectory(dir.path());
    jlha.start(QStringLiteral("jlha"),
               QStringList{QStringLiteral("a"), QStringLiteral("v.lzh")} + nombres);
    EXPECT_TRUE(jlha.waitForFinished(120000) && jlha.exitCode() == 0) << "jlha (jlha-utils)";
    QFile a(dir.filePath(QStringLiteral("v.lzh")));
    EXPECT_TRUE(a.open(QIODevice::ReadOnly));
    const QByteArray archivo = a.readAll();

    std::map<QString, Vector> out;
    qsizetype p = 0;
    for (const QString &nombre : nombres) {
        // Level-2 headers: total header size, method, packed and original sizes, level.
        EXPECT_LT(p + 22, archivo.size());
        const uchar *h = reinterpret_cast<const uchar *>(archivo.constData() + p);
        const int cabecera = qFromLittleEndian<quint16>(h);
        EXPECT_EQ(archivo.mid(p + 2, 5), QByteArray("-lh5-")) << nombre.toStdString();
        EXPECT_EQ(h[20], 2);
        const quint32 comprimido = qFromLittleEndian<quint32>(h + 7);
        const quint32 original = qFromLittleEndian<quint32>(h + 11);
        Vector v;
        v.original = ficheros.at(nombre);
        EXPECT_EQ(original, quint32(v.original.size()));
        uchar tam[4];
        qToLittleEndian<quint32>(original, tam);
        v.flujo = QByteArray(reinterpret_cast<const char *>(tam), 4) +
                  archivo.mid(p + cabecera, comprimido);
        QProcess lhasa;
        lhasa.setWorkingDirectory(dir.path());
        lhasa.start(QStringLiteral("lhasa"),
                    {QStringLiteral("pq"), QStringLiteral("v.lzh"), nombre});
        EXPECT_TRUE(lhasa.waitForFinished(60000)) << "lhasa";
        v.otroDecodificador = lhasa.readAllStandardOutput();
        out[nombre] = v;
        p += cabecera + comprimido;
    }
    return out;
}

using test::Expande;

} // namespace

TEST(Lh5, DecodesWhatTheArchiverMadeAsAnotherDecoderDoes)
{
    // Text with repeats (one block; a match across the 8192-byte piece), a long mixed file
    // (many blocks, far matches), and one byte repeated (a code of one or two symbols).
    QByteArray texto;
    for (int i = 0; texto.size() < 8193; ++i)
        texto += "Recibo " + QByteArray::number(i % 97) + " de la póliza " +
                 QByteArray::number(i % 13) + "\n";
    texto.truncate(8193);
    QByteArray largo;
    QRandomGenerator r(7);
    while (largo.size() < 400000) {
        if (r.bounded(3) == 0)
            largo += largo.mid(r.bounded(qMax<qsizetype>(1, largo.size())), r.bounded(300));
        else
            for (int k = 0; k < 40; ++k)
                largo += char('a' + r.bounded(26));
    }
    const auto v = comprimeConArchivador({{QStringLiteral("texto.txt"), texto},
                                          {QStringLiteral("largo.bin"), largo},
                                          {QStringLiteral("uno.txt"), QByteArray(20000, 'A')}});
    for (const auto &[nombre, vector] : v) {
        EXPECT_EQ(vector.otroDecodificador, vector.original) << nombre.toStdString();
        EXPECT_EQ(Expande(vector.flujo), vector.original) << nombre.toStdString();
    }
    // Cut short, the stream still gives exactly its size, from zero bits after its end.
    const Vector &t = v.at(QStringLiteral("texto.txt"));
    const QByteArray corto = Expande(t.flujo.left(t.flujo.size() / 2));
    EXPECT_EQ(corto.size(), t.original.size());
    EXPECT_EQ(corto.left(1000), t.original.left(1000));
}

TEST(Lh5, SizeZeroWritesNothingAndSingleSymbolCodesTakeNoBits)
{
    EXPECT_TRUE(Expande(QByteArray("\0\0\0\0\x12\x34", 6)).isEmpty());
    // Every literal of a "stored" block costs its 8 bits.
    const QByteArray crudo("abc\0xyz", 7);
    EXPECT_EQ(Expande(test::Lh5Almacenado(crudo)), crudo);
    // A literal/length code of one symbol: every code is 'Z' without a bit.
    test::Bits b;
    b.pon(3, 16);            // three codes
    b.pon(0, 5).pon(0, 5);   // code-length code: one symbol, 0
    b.pon(0, 9).pon('Z', 9); // literal/length code: one symbol
    b.pon(0, 4).pon(0, 4);   // distance code: one symbol
    EXPECT_EQ(Expande(test::ConTamano(3, b.bytes())), QByteArray("ZZZ"));
}

TEST(Lh5, InconsistentOrOversizedCodeSetsAreRefused)
{
    struct Caso
    {
        const char *que;
        std::function<void(test::Bits &)> pon;
    };
    const Caso casos[] = {
        {"three codes of one bit",
         [](test::Bits &b) { b.pon(3, 5).pon(1, 3).pon(1, 3).pon(1, 3).pon(0, 2); }},
        {"a length above 16", [](test::Bits &b) { b.pon(1, 5).pon(0b1111111111111, 13); }},
        {"more lengths than symbols", [](test::Bits &b) { b.pon(20, 5); }},
        {"a single symbol outside the alphabet", [](test::Bits &b) { b.pon(0, 5).pon(25, 5); }},
        {"literal code: a single symbol outside",
         [](test::Bits &b) { b.pon(0, 5).pon(0, 5).pon(0, 9).pon(511, 9); }},
    };
    for (const Caso &c : casos) {
        test::Bits b;
        b.pon(1, 16);
        c.pon(b);
        b.pon(0, 32);
        EXPECT_THROW(Expande(test::ConTamano(10, b.bytes())), ELh5TablaInconsistente) << c.que;
    }
}

TEST(Lh5, ADeclaredSizeBeyondTheLimitDecodesNothing)
{
    // 12 bytes that declare 2 GiB: refused before a byte is written.
    const QByteArray flujo = test::ConTamano(0x80000000u, QByteArray(8, '\0'));
    ASSERT_EQ(flujo.size(), 12);
    QBuffer origen;
    origen.setData(flujo);
    origen.open(QIODevice::ReadOnly);
    QBuffer destino;
    destino.open(QIODevice::WriteOnly);
    EXPECT_THROW(Lh5Expand(origen, destino), ELh5TamanoExcesivo);
    EXPECT_EQ(destino.size(), 0);
    // A caller's own limit; a size within it decodes as before.
    origen.seek(0);
    origen.setData(test::Lh5Almacenado("abc"));
    origen.open(QIODevice::ReadOnly);
    EXPECT_THROW(Lh5Expand(origen, destino, 2), ELh5TamanoExcesivo);
    EXPECT_EQ(test::Expande(test::Lh5Almacenado("abc")), QByteArray("abc"));
}
