// The shared routines of the insurer file readers: pieces of fixed and delimited lines, the
// file as lines in the Windows code page, names, codes, periodicities and the roundings.

#include "import/CadenixRutinas.h"
#include "import/CadenixLector.h"
#include "platform/sys/Cp1252.h"
#include "support/QtPrint.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(CadenixRutinas, FixedAndDelimitedPieces)
{
    EXPECT_EQ(CampoFijo("  ab  cd", 1, 5), "ab");
    EXPECT_EQ(CampoFijo("abc", 3, 5), "c");
    EXPECT_EQ(CampoFijo("abc", 4, 5), "");
    EXPECT_EQ(PiezaFija("ab  ", 2, 3), "b  ");

    // Every field is the exact text between two semicolons, blanks kept.
    EXPECT_EQ(CampoPuntoComa("a; b ;;d", 1), " b ");
    EXPECT_EQ(CampoPuntoComa("a; b ;;d", 2), "");
    EXPECT_EQ(CampoPuntoComa("a; b ;;d", 3), "d");
    EXPECT_EQ(CampoPuntoComa("a;b", 5), "");
    // Trailing blanks go, then every full stop.
    EXPECT_EQ(CampoDelimitado("x;1.234,50  ;y", ';', 1), "1234,50");
    EXPECT_EQ(CampoDelimitado("x|2015-03-01|y", '|', 1), "2015-03-01");

    // The delimited list: quotes, doubled quotes, blanks between items, a final delimiter.
    EXPECT_EQ(ListaDelimitada(QStringLiteral("A; \"b;c\" ;\"d\"\"e\";")),
              (QStringList{"A", "b;c", "d\"e", ""}));
    EXPECT_EQ(ListaDelimitada(QStringLiteral("uno dos;tres")), (QStringList{"uno", "dos", "tres"}));
}

TEST(CadenixRutinas, QuotedCsvFields)
{
    const QString linea = QStringLiteral("\"1\",\"2,5\",\"x.y\"");
    EXPECT_EQ(CampoCsvComillas(linea, 1), "1");
    EXPECT_EQ(CampoCsvComillas(linea, 2), "2,5"); // a comma inside quotes does not end it
    EXPECT_EQ(CampoCsvComillas(linea, 3), "x.y");
    EXPECT_EQ(CampoCsvComillas(linea, 7), "x.y"); // fewer fields: the last one
    QString once;
    for (int i = 1; i <= 11; ++i)
        once += (i > 1 ? QStringLiteral(",") : QString()) + QStringLiteral("\"1.5.0\"");
    EXPECT_EQ(CampoCsvComillas(once, 11), "1,5.0"); // the first full stop of field 11
    EXPECT_EQ(CampoCsvComillas(once, 10), "1.5.0");
}

TEST(CadenixRutinas, TextsAndCodes)
{
    EXPECT_EQ(QuitaSeparadores("12-34.56 7"), "1234567");
    EXPECT_EQ(QuitaSignos("A-1/2. 3"), "A123");
    EXPECT_EQ(AnioCuatroCifras(9), 2009);
    EXPECT_EQ(AnioCuatroCifras(10), 1910);
    EXPECT_EQ(AnioCuatroCifras(0), 2000);

    EXPECT_EQ(NombrePropio(QStringLiteral("  ANA  MARÍA   álvarez ")),
              QStringLiteral("Ana María Álvarez"));
    EXPECT_EQ(NombrePropio(QStringLiteral("a  b  c")), QStringLiteral("A B  C")); // later runs stay
    EXPECT_EQ(NombrePropio(QString()), QString());

    EXPECT_EQ(ParteApellidos(QStringLiteral("García López, Ana")), "García López");
    EXPECT_EQ(ParteNombre(QStringLiteral("García López, Ana")), "Ana");
    EXPECT_EQ(ParteApellidos(QStringLiteral("Construcciones Sur, S.L.")),
              "Construcciones Sur, S.L.");
    EXPECT_EQ(ParteNombre(QStringLiteral("Construcciones Sur, S.L.")), "");
    EXPECT_EQ(ParteNombre(QStringLiteral("Sin coma")), "");

    const struct
    {
        const char *nombre;
        int tipo;
    } tipos[] = {{"Construcciones Pérez, S.L.", 37},
                 {"Talleres Sur SA", 29},
                 {"Obras Norte s.l.l.", 36},
                 {"Uno y Dos, C.B.", 6},
                 {"Juan Pérez", 0},
                 {"Laboral Sur SLA", 31}};
    for (const auto &t : tipos)
        EXPECT_EQ(TipoClienteSociedad(QString::fromUtf8(t.nombre)), t.tipo) << t.nombre;
}

TEST(CadenixRutinas, PeriodicityBetweenDates)
{
    const struct
    {
        QDate desde, hasta;
        const char *forPago;
    } casos[] = {{{2024, 1, 1}, {2024, 4, 1}, "T"}, {{2024, 1, 1}, {2025, 1, 1}, "A"},
                 {{2024, 1, 1}, {2024, 2, 1}, "M"}, {{2024, 1, 1}, {2024, 3, 1}, "B"},
                 {{2024, 1, 1}, {2024, 5, 1}, "C"}, {{2024, 1, 1}, {2024, 7, 1}, "S"},
                 {{2024, 1, 1}, {2024, 6, 1}, "A"}, {{}, {2024, 6, 1}, "A"}};
    for (const auto &c : casos)
        EXPECT_EQ(ForPagoEntreFechas(c.desde, c.hasta), c.forPago)
            << c.hasta.toString().toStdString();
}

TEST(CadenixRutinas, RoundingHalvesToEven)
{
    EXPECT_EQ(RedondeaEnteroPar(7.5), 8);
    EXPECT_EQ(RedondeaEnteroPar(6.5), 6);
    EXPECT_EQ(RedondeaEnteroPar(6.51), 7);
    EXPECT_EQ(RedondeaEnteroPar(-2.5), -2);
    EXPECT_EQ(RedondeaCentimosPar(Money::fromRaw(1250)).raw(), 1200); // 0.125 -> 0.12
    EXPECT_EQ(RedondeaCentimosPar(Money::fromRaw(1350)).raw(), 1400); // 0.135 -> 0.14
    EXPECT_EQ(RedondeaCentimosPar(Money::fromRaw(1251)).raw(), 1300);
    EXPECT_EQ(RedondeaCentimosPar(Money::fromRaw(-1250)).raw(), -1200);
}

TEST(CadenixRutinas, FileLinesInTheWindowsCodePage)
{
    QTemporaryDir dir;
    const QString ruta = dir.filePath("f.txt");
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // CR LF, a lone LF, a lone CR, an accented letter as one byte, and text after a NUL.
    f.write(sys::toCp1252(QStringLiteral("uno\r\ndos\ntres\rcuatro Peña\r\n")) +
            QByteArray("\0oculto\r\n", 9));
    f.close();
    EXPECT_EQ(LeeLineasCadenix(ruta),
              (QStringList{"uno", "dos", "tres", QStringLiteral("cuatro Peña")}));
    EXPECT_THROW(LeeLineasCadenix(dir.filePath("no-existe.txt")), std::exception);
}

// The check pass reads a file one line at a time: it must see the very lines the whole read
// sees, also where a line end falls across the reader's 64 KiB blocks.
TEST(CadenixRutinas, LinesReadOneAtATimeAreTheLinesOfTheWholeFile)
{
    const QByteArray largo(65535, 'x'); // a CR as the block's last byte, its LF in the next
    const QList<QByteArray> ficheros{
        QByteArray("uno\r\ndos\ntres\rcuatro\r\n") + QByteArray(1, '\0') + "oculto\r\n",
        "\n\r\n\r\rfinal sin salto",
        largo + "\r\n" + "siguiente\r\n",
        largo + "\r" + "\rtras un CR solo\n\n",
        "",
    };
    QTemporaryDir dir;
    const QString ruta = dir.filePath("f.txt");
    for (const QByteArray &contenido : ficheros) {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(contenido);
        f.close();
        QStringList unaAUna;
        RecorreLineasCadenix(ruta, std::numeric_limits<int>::max(),
                             [&](const QString &linea, qint64 largoLinea) {
                                 EXPECT_EQ(largoLinea, linea.size());
                                 unaAUna << linea;
                                 return true;
                             });
        EXPECT_EQ(unaAUna, LeeLineasCadenix(ruta)) << contenido.left(40).toStdString();
    }
}

TEST(CadenixRutinas, DateTests)
{
    EXPECT_TRUE(EsFechaAAAAMMDD("x20240229", 2));
    EXPECT_FALSE(EsFechaAAAAMMDD("x20230229", 2));
    EXPECT_FALSE(EsFechaAAAAMMDD("x00000000", 2));
    EXPECT_TRUE(EsFechaDDMMAA("150124", 1));
    EXPECT_FALSE(EsFechaDDMMAA("150100", 1)); // the two-digit year 00 is the year 0
    EXPECT_TRUE(EsFechaAAMMDD("240115", 1));
    EXPECT_TRUE(EsFechaDDMMAAAA("15012024", 1));
    EXPECT_TRUE(EsFechaRegional("15/01/2024"));
    EXPECT_FALSE(EsFechaRegional("2024"));
}

} // namespace

namespace {

// A two-digit year lies in the hundred years that begin 50 years back: that year itself is
// the first of them, the year before it belongs to the century after.
TEST(CadenixRutinas, TwoDigitYearWindow)
{
    const int hoy = QDate::currentDate().year();
    const int desde = hoy - 50;
    auto dos = [](int a) { return QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0')); };
    EXPECT_EQ(FechaCadenix("15", "06", dos(desde)), QDate(desde, 6, 15));
    EXPECT_EQ(FechaCadenix("15", "06", dos(desde + 1)), QDate(desde + 1, 6, 15));
    EXPECT_EQ(FechaCadenix("15", "06", dos(desde - 1)), QDate(desde + 99, 6, 15));
    EXPECT_EQ(FechaCadenix("15", "06", dos(hoy)), QDate(hoy, 6, 15));
    EXPECT_EQ(FechaCadenix("15", "06", "2024"), QDate(2024, 6, 15));
}

} // namespace
