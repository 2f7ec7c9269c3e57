// The dBase reader against headers whose counts and lengths the file cannot hold.

#include "import/CadenixDbf.h"
#include "platform/db/Errors.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// A table of one C(5) field: its header declares registros records of largo bytes each; the
// data that follows is what the file really holds.
QByteArray tabla(quint32 registros, quint16 largo, const QByteArray &datos)
{
    QByteArray b(32, '\0');
    b[0] = 0x03;
    qToLittleEndian<quint32>(registros, b.data() + 4);
    qToLittleEndian<quint16>(65, b.data() + 8);
    qToLittleEndian<quint16>(largo, b.data() + 10);
    QByteArray campo(32, '\0');
    campo.replace(0, 6, "NOMBRE");
    campo[11] = 'C';
    campo[16] = 5;
    return b + campo + '\r' + datos;
}

QString escribe(const QTemporaryDir &dir, const QByteArray &b)
{
    const QString ruta = dir.filePath("t.dbf");
    QFile f(ruta);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(b);
    return ruta;
}

TEST(CadenixDbfTamanos, DeclaredCountsBeyondTheFileAreRefusedAtOnce)
{
    QTemporaryDir dir;
    // 75 bytes: record length 0 and 4,294,967,295 records.
    const QByteArray cero = tabla(0xFFFFFFFFu, 0, " Ana  Luis");
    ASSERT_EQ(cero.size(), 75);
    EXPECT_THROW(LeeTablaDbf(escribe(dir, cero)), db::Error);
    // Its field names alone are still read (the file-kind detection needs no records).
    EXPECT_EQ(CamposDbf(escribe(dir, cero)), QStringList{"NOMBRE"});
    // A length shorter than its fields is no table either.
    EXPECT_THROW(LeeTablaDbf(escribe(dir, tabla(1, 5, " Ana  "))), db::Error);
    // The right length and 4,294,967,295 records declared over three: refused at once as cut
    // short, without reading rows beyond the file.
    EXPECT_THROW(LeeTablaDbf(escribe(dir, tabla(0xFFFFFFFFu, 6, " Ana  *Pepe  Luis "))),
                 db::Error);
}

} // namespace
