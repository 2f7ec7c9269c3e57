/*
 * Checks the text log: a three-line header written when the file is created, then three lines for
 * each entry (stamp and text, memory, rule). EscribeLog takes the path, header and time as
 * arguments, while AnotaLog takes them from the global settings and writes log.txt under DirDatos.
 * The tests read the file back as lines and find entries by position, so a change in the line
 * count of a header or an entry moves the indexes used here.
 */
#include "core/Log.h"
#include "core/Configuracion.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The final newline is cut before splitting, since it would otherwise add an empty last line to
// the count. A file that cannot be opened gives an empty list.
QStringList leeLineas(const QString &fichero)
{
    QFile f(fichero);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString t = QString::fromUtf8(f.readAll());
    if (t.endsWith(QLatin1Char('\n')))
        t.chop(1);
    return t.split(QLatin1Char('\n'));
}

const CabeceraLog kCabecera{QStringLiteral("Correduría Ejemplo SL"), QStringLiteral("B12345678"),
                            QStringLiteral("Tramonta"), QStringLiteral("5.12")};

} // namespace

TEST(Log, NewFileGetsTheHeaderAndOneEntry)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("log.txt"));
    // The station name at the start of an entry comes from this variable; fixing it lets the whole
    // line be compared below.
    qputenv("COMPUTERNAME", "PUESTO1");
    ASSERT_TRUE(EscribeLog(log, kCabecera, QStringLiteral("Código duplicado"),
                           QDateTime(QDate(2024, 3, 5), QTime(9, 7, 45))));
    qunsetenv("COMPUTERNAME");

    const QStringList l = leeLineas(log);
    ASSERT_EQ(l.size(), 6);
    EXPECT_EQ(l[0], QStringLiteral("Correduría Ejemplo SL  B12345678"));
    EXPECT_EQ(l[1], QStringLiteral("Tramonta 5.12"));
    EXPECT_EQ(l[2], QString(60, QLatin1Char('-')));
    // The seconds are dropped, not rounded: 09:07:45 is written as 09:07.
    EXPECT_EQ(l[3], QStringLiteral("PUESTO1 05/03/2024 09:07 Código duplicado"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Memoria: \\d+M   Libre: \\d+M$"))
                    .match(l[4])
                    .hasMatch())
        << l[4].toStdString();
    EXPECT_EQ(l[5], QString(60, QLatin1Char('-')));
}

TEST(Log, EntriesOfOneMinuteShareTheStampAndTheHeaderIsWrittenOnce)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("log.txt"));
    const QDate d(2024, 12, 31);
    EscribeLog(log, kCabecera, QStringLiteral("uno"), QDateTime(d, QTime(23, 59, 1)));
    EscribeLog(log, kCabecera, QStringLiteral("dos"), QDateTime(d, QTime(23, 59, 58)));
    const QStringList l = leeLineas(log);
    // 3 header lines and 2 entries of 3 lines make 9, so the second entry starts at index 6.
    ASSERT_EQ(l.size(), 9);
    // Just the end is compared, because the line starts with the name of the machine running the
    // test.
    EXPECT_TRUE(l[3].endsWith(QStringLiteral(" 31/12/2024 23:59 uno")));
    EXPECT_TRUE(l[6].endsWith(QStringLiteral(" 31/12/2024 23:59 dos")));
}

TEST(Log, PastAThousandLinesTheOldestEntryGoesAndTheHeaderStays)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("log.txt"));
    const QDateTime t(QDate(2024, 1, 1), QTime(8, 0));
    // 3 header lines + 332 entries = 999 lines.
    for (int i = 1; i <= 332; ++i)
        ASSERT_TRUE(EscribeLog(log, kCabecera, QStringLiteral("evento %1").arg(i), t));
    QStringList l = leeLineas(log);
    ASSERT_EQ(l.size(), 999);
    EXPECT_TRUE(l[3].endsWith(QStringLiteral(" evento 1")));

    // One more entry would make 1002 lines, so the three lines of "evento 1" are dropped and the
    // file is back at 999, with "evento 2" right after the header.
    ASSERT_TRUE(EscribeLog(log, kCabecera, QStringLiteral("evento 333"), t));
    l = leeLineas(log);
    EXPECT_EQ(l.size(), 999);
    EXPECT_EQ(l[0], QStringLiteral("Correduría Ejemplo SL  B12345678"));
    EXPECT_EQ(l[1], QStringLiteral("Tramonta 5.12"));
    EXPECT_EQ(l[2], QString(60, QLatin1Char('-')));
    EXPECT_TRUE(l[3].endsWith(QStringLiteral(" evento 2")));
    // The last entry fills the last three lines, so its stamp and text are the third from the end.
    EXPECT_TRUE(l[l.size() - 3].endsWith(QStringLiteral(" evento 333")));
}

TEST(Log, AnUnwritableLogIsSkipped)
{
    QTemporaryDir dir;
    // The directory in this path does not exist, so the file cannot be created; the call reports
    // it by answering false.
    const QString log = dir.filePath(QStringLiteral("no-existe/log.txt"));
    EXPECT_FALSE(EscribeLog(log, kCabecera, QStringLiteral("x")));
}

TEST(Log, AnotaLogWritesOnlyWhenDebugLogIsOne)
{
    QTemporaryDir dir;
    // These settings are global to the test program, so their values are kept and put back at the
    // end.
    const QString antes = DirDatos;
    const int debugAntes = DebugLog;
    DirDatos = dir.path();
    TituloAplicacion = QStringLiteral("Tramonta");
    VersionAplicacion = QStringLiteral("5.12");
    NombreTitular = QStringLiteral("Titular");
    NifMediador = QStringLiteral("B1");

    DebugLog = 0;
    AnotaLog(QStringLiteral("nada"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("log.txt"))));
    DebugLog = 1;
    AnotaLog(QStringLiteral("algo"));
    const QStringList l = leeLineas(dir.filePath(QStringLiteral("log.txt")));
    ASSERT_EQ(l.size(), 6);
    EXPECT_EQ(l[0], QStringLiteral("Titular  B1"));
    EXPECT_TRUE(l[3].endsWith(QStringLiteral(" algo")));

    DirDatos = antes;
    DebugLog = debugAntes;
}
