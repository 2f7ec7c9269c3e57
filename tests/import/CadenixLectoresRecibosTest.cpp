// The layouts of the receipt readers with their own rules: amounts with a point, branch and
// policy, 128-character records, check letters, groups of three lines, quoted CSV with
// certificates, cents, the 2016 refund rule, dd.mm.yyyy dates; a dBase table written by an
// independent writer.

#include "DatosCadenix.h"
#include "import/readers/CadenixAegon.h"
#include "import/readers/CadenixArag.h"
#include "import/readers/CadenixAviva.h"
#include "import/readers/CadenixAxa.h"
#include "import/readers/CadenixCaser.h"
#include "import/readers/CadenixCatalana.h"
#include "import/readers/CadenixDKV.h"
#include "import/readers/CadenixDepsa.h"
#include "import/readers/CadenixFiatc.h"
#include "import/readers/CadenixPreMallo.h"
#include "import/readers/CadenixReale.h"
#include "import/readers/CadenixWinterthur.h"
#include "support/QtPrint.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using test::eur;
using test::LineaFija;

// Amounts are eleven characters wide and carry a decimal point, so they are euros and not cents.
TEST(CadenixLectoresRecibos, Aegon)
{
    TCadenixAegon a;
    const TRegistroCadenix r = a.LeerRecibo(LineaFija(199, {{11, "REC000000001"},
                                                            {23, "POL000000001"},
                                                            {107, "20250301"},
                                                            {115, "20260301"},
                                                            {123, "     123.45"},
                                                            {134, "        100"},
                                                            {145, "     -12.50"},
                                                            {156, "       0.50"},
                                                            {167, "       1.00"},
                                                            {178, "       3.00"},
                                                            {189, "      15.00"}}));
    EXPECT_EQ(r.dinero("Total"), eur(123.45));
    // Without a point the number is whole euros: 100 is 100 euros, not one.
    EXPECT_EQ(r.dinero("PriNet"), eur(100));
    EXPECT_EQ(r.dinero("Impuesto"), eur(-12.5));
    EXPECT_EQ(r.dinero("Bonificacion"), eur(3));
    // None of the pieces placed in the line is zero, so this value does not come from them: the
    // retention is given as 0 and not as null.
    EXPECT_EQ(r.dinero("Retencion"), eur(0));
    EXPECT_TRUE(r.valor("CobCia").isNull());
    EXPECT_FALSE(a.Definicion().esRegistro(LineaFija(201)));
    // The dates are filled in so that the read gets beyond them and stops at the first blank
    // amount. The message shows the field untrimmed, eleven blanks wide.
    EXPECT_EQ(test::ErrorDe([&] {
                  a.LeerRecibo(LineaFija(199, {{107, "20250301"}, {115, "20260301"}}));
              }),
              "'           ' no es un valor numérico válido.");
}

// Both readers get lines with the same common fields. Only the way the policy number is put
// together differs.
TEST(CadenixLectoresRecibos, WinterthurPolicyNumbers)
{
    const std::map<int, QString> comun = {{1, "20240115"},  {27, "00010000"},   {43, "00012000"},
                                          {59, "00001500"}, {125, "R00000001"}, {142, "00011000"}};
    // The map is taken by value, so each call works on its own copy. emplace does not replace a
    // key that is already there, so a piece given by the caller wins over the common one at the
    // same position.
    auto linea = [&](std::map<int, QString> mas) {
        for (const auto &[k, v] : comun)
            mas.emplace(k, v);
        return LineaFija(160, mas);
    };
    TCadenixWinterthur w;
    const TRegistroCadenix r = w.LeerRecibo(linea({{9, "X05"}, {12, "1234567"}, {73, "S"}}));
    // The policy is the branch at 10, "05", followed by the seven digits at 12. The "X" at 9
    // belongs to neither.
    EXPECT_EQ(r.texto("PolCia"), "051234567");
    EXPECT_EQ(r.texto("Ramo"), "05");
    EXPECT_TRUE(r.logico("CobCia"));
    EXPECT_EQ(r.dinero("PriNet"), eur(100));
    TCadenixWinterthur2007 w7;
    const TRegistroCadenix s = w7.LeerRecibo(linea({{9, "0512345678"}}));
    // The 2007 layout takes the ten characters at 9 as they stand, with no branch to put in front.
    EXPECT_EQ(s.texto("PolCia"), "0512345678");
    // No "S" was placed at 73 this time, and the blank means false rather than null.
    EXPECT_FALSE(s.logico("CobCia"));
}

// The file has its records joined in one long line, so lineas() does the cutting into pieces of
// 128 before LeerRecibo sees them.
TEST(CadenixLectoresRecibos, CatalanaRecordsOnOneLine)
{
    auto registro = [](const QString &recibo, const QString &periodo, const QString &ges,
                       const QString &adm) {
        return LineaFija(128, {{1, recibo},
                               {10, "00054321"},
                               {18, "001"},
                               {63, "240115"},
                               {69, periodo},
                               {70, ges},
                               {75, adm},
                               {83, "00012345"},
                               {91, "0001234,5"},
                               {100, "00001500"},
                               {108, "00001200"},
                               {116, "00000000"},
                               {124, "AG001"}});
    };
    TCadenixCatalana c;
    // Three whole records and a tail of 20 characters. The office pairs are the three cases for
    // CobCia: equal, different and both blank.
    const QString primera = registro("R0000001", "4", "00123", "00123") +
                            registro("R0000002", "7", "00123", "00456") +
                            registro("R0000003", "0", "     ", "     ") + QString(20, 'x');
    // The second line is a full record of 128 characters, so it is left out for its place in the
    // file and not for its length.
    const QStringList registros = c.Definicion().lineas({primera, registro("OTRA", "1", "", "")});
    ASSERT_EQ(registros.size(), 3); // the second line and the tail are not read
    const TRegistroCadenix r = c.LeerRecibo(registros[0]);
    EXPECT_EQ(r.texto("PolCia"), "00054321");
    EXPECT_EQ(r.dinero("PriNet"), eur(123.45));
    // 0001234,5 without its comma is 00012345, read as cents. The comma therefore has no weight as
    // a decimal mark.
    EXPECT_EQ(r.dinero("Total"), eur(123.45)); // its comma dropped
    // Both offices are 00123. Equal and filled offices are the case that gives false; the
    // different and the blank ones below give true.
    EXPECT_FALSE(r.logico("CobCia"));
    EXPECT_TRUE(c.LeerRecibo(registros[1]).logico("CobCia"));
    EXPECT_TRUE(c.LeerRecibo(registros[2]).logico("CobCia")); // both offices blank
    // Less than one record gives an empty list and no error.
    EXPECT_TRUE(c.Definicion().lineas({QString(100, 'x')}).isEmpty());
    // Each digit gives both a number of months and a letter. 5 and 7 last one month each but keep
    // different letters, so the letter cannot be derived from the months. Digits with no meaning,
    // such as 0 and 3, take twelve months and an empty letter.
    for (const auto &[digito, meses, letra] :
         std::vector<std::tuple<int, int, QString>>{{1, 12, "A"},
                                                    {2, 6, "S"},
                                                    {4, 3, "T"},
                                                    {5, 1, "M"},
                                                    {6, 2, "B"},
                                                    {7, 1, "U"},
                                                    {0, 12, ""},
                                                    {3, 12, ""}}) {
        EXPECT_EQ(PeriodoCatalanaDigito(digito).meses, meses) << digito;
        EXPECT_EQ(PeriodoCatalanaDigito(digito).forPago, letra) << digito;
    }
    // A character that is not a digit raises an error, unlike an unknown digit, which is accepted.
    EXPECT_EQ(test::ErrorDe([&] { c.LeerRecibo(registro("R", "X", "", "")); }),
              "'X' no es un valor entero válido");
}

// The receipt and policy numbers each have their check letter in a field of its own, next to an
// eleven-character number.
TEST(CadenixLectoresRecibos, DepsaCheckLetters)
{
    TCadenixDepsa d;
    const TRegistroCadenix r = d.LeerRecibo(LineaFija(145, {{1, "000123"},
                                                            {7, "M"},
                                                            {8, "12345      "},
                                                            {19, "K"},
                                                            {20, "    7654321"},
                                                            {31, "B"},
                                                            {65, "250101"},
                                                            {71, "250301"},
                                                            {77, "260301"},
                                                            {83, "000010000"},
                                                            {92, "000000600"},
                                                            {101, "000000000"},
                                                            {110, "000010600"},
                                                            {119, "000001500"},
                                                            {128, "000001200"},
                                                            {137, "000009100"}}));
    // The number is trimmed before the letter is joined, otherwise the blanks would stay inside:
    // "12345" and "K" give 12345K. The policy has its blanks in front and needs the same.
    EXPECT_EQ(r.texto("RecCia"), "12345K");
    EXPECT_EQ(r.texto("PolCia"), "7654321B");
    // Of the three dates in the line the start is the one at 71; the one at 65 is two months
    // earlier.
    EXPECT_EQ(r.fecha("FecEfe"), QDate(2025, 3, 1));
    EXPECT_EQ(r.dinero("Total"), eur(106));
    EXPECT_FALSE(r.logico("CobCia"));
}

// A receipt is spread over three lines, so lineas() has to join them before LeerRecibo can read
// anything.
TEST(CadenixLectoresRecibos, AragGroupsOfThreeLines)
{
    TCadenixArag a;
    const QString primera = LineaFija(111, {{11, "REC000001"},
                                            {20, "M"},
                                            {21, "POL000001"},
                                            {38, "0011000"},
                                            {45, "0010000"},
                                            {52, "000100"},
                                            {58, "000500"},
                                            {64, "000400"},
                                            {70, "001500"},
                                            {81, "C"},
                                            {82, "260301"},
                                            {88, "100"},
                                            {110, "P"},
                                            {111, "-"}});
    // The third line is there for the start date alone, while the expiry is in the first. A group
    // joined in the wrong order would lose one of them.
    const QString tercera = LineaFija(60, {{45, "250301"}});
    // Eight lines make two full groups. The last two lines lack their third and are dropped, not
    // returned as a shorter group.
    const QStringList grupos =
        a.Definicion().lineas({primera, "2", tercera, primera, "2", tercera, primera, "2"});
    ASSERT_EQ(grupos.size(), 2);
    const TRegistroCadenix r = a.LeerRecibo(grupos[0]);
    EXPECT_EQ(r.fecha("FecEfe"), QDate(2025, 3, 1));
    EXPECT_EQ(r.fecha("FecVto"), QDate(2026, 3, 1));
    EXPECT_EQ(r.dinero("Total"), eur(110)); // the sign does not change it
    EXPECT_FALSE(r.logico("CobCia"));
    // Index 87 counted from 0 is position 88, where "100" was. The first line opens the group, so
    // its positions hold in the joined text. Blanking those three characters turns CobCia to true.
    EXPECT_TRUE(a.LeerRecibo(QString(grupos[0]).replace(87, 3, "   ")).logico("CobCia"));
}

// Which column becomes the policy depends on the branch in the older reader, and on columns 6 and
// 16 in the 2011 one.
TEST(CadenixLectoresRecibos, CaserCertificates)
{
    auto linea = [](const QString &ramo, const QString &poliza, const QString &seis,
                    const QString &fecha, const QString &dieciseis) {
        QStringList c;
        for (int n = 1; n <= 21; ++n)
            c << QStringLiteral("x");
        // Column n of the layout is index n - 1 here, so c[1] is column 2 and c[15] is column 16.
        c[1] = ramo;
        c[3] = "1234567890";
        c[4] = poliza;
        c[5] = seis;
        c[6] = fecha;
        // Each amount is its column number and a half, so an expected 11.5 shows that the total
        // was read from column 11.
        for (int n : {11, 12, 13, 17, 18, 20, 21})
            c[n - 1] = QStringLiteral("%1.50").arg(n);
        c[15] = dieciseis;
        return "\"" + c.join("\",\"") + "\"";
    };
    TCadenixCaser c;
    // Branch 35 is read as a collective policy: the certificate of column 16 takes the place of
    // the policy and column 5 goes to Colectiva. The date has a blank in front, which the reader
    // has to cope with.
    const TRegistroCadenix r = c.LeerRecibo(linea("35", "COL1", "", " 15/01/2024", "CERT0001X"));
    EXPECT_EQ(r.texto("PolCia"), "CERT0001"); // cut to its width
    EXPECT_EQ(r.texto("Colectiva"), "COL1");
    // Only the first seven of the ten characters are kept.
    EXPECT_EQ(r.texto("RecCia"), "1234567");
    EXPECT_EQ(r.fecha("FecEfe"), QDate(2024, 1, 15));
    EXPECT_EQ(r.dinero("Total"), eur(11.5));
    EXPECT_EQ(r.dinero("PriNet"), eur(13.5));
    // No column holds 39, so this surcharge is a sum of columns and not a single one.
    EXPECT_EQ(r.dinero("RecargoEx"), eur(39));
    EXPECT_EQ(r.texto("TipRec"), "C");
    EXPECT_EQ(c.Definicion().campoCertificado, "Colectiva");
    // With branch 20 the same columns mean something else: column 5 is the policy itself, and the
    // CERT in column 16 is not used for it.
    const TRegistroCadenix o = c.LeerRecibo(linea("20", "POL1", "", " 15/01/2024", "CERT"));
    EXPECT_EQ(o.texto("PolCia"), "POL1");
    EXPECT_EQ(o.texto("Colectiva"), "");

    TCadenixCaser2011 d;
    // POL1-0 in column 6 begins with the policy of column 5, which is enough to keep POL1 as the
    // policy, even with a certificate in column 16.
    EXPECT_EQ(d.LeerRecibo(linea("20", "POL1", "POL1-0", "15/01/2024", "CERT")).texto("PolCia"),
              "POL1");
    // Column 6 does not match and column 16 is not "0", so column 5 is taken as the certificate.
    // The policy stays empty.
    const TRegistroCadenix e = d.LeerRecibo(linea("20", "POL1", "OTRO", "15/01/2024", ""));
    EXPECT_EQ(e.texto("Certificado"), "POL1");
    EXPECT_EQ(e.texto("PolCia"), "");
    // A "0" in column 16 stands for no certificate, and the policy comes from column 5 again
    // although column 6 differs.
    EXPECT_EQ(d.LeerRecibo(linea("20", "POL1", "OTRO", "15/01/2024", "0")).texto("PolCia"), "POL1");
    // A point is a decimal point; a thousands mark is not a number.
    EXPECT_EQ(test::ErrorDe([&] {
                  // The quotes keep 1,234.56 in one column in spite of its comma. The point is
                  // turned into a comma before the conversion, so the text ends up with two commas
                  // and fails; the message quotes it in that form.
                  d.LeerRecibo(
                      linea("20", "P", "P", "15/01/2024", "0").replace("13.50", "1,234.56"));
              }),
              "'1,234,56' no es un valor numérico válido.");
}

// The one-character codes and the cents are checked together on lines of 725 characters.
TEST(CadenixLectoresRecibos, AxaCentsAndCodes)
{
    auto linea = [](const QString &tipo, const QString &cobro) {
        return LineaFija(725, {{17, "R0000001"},
                               {34, "0000010000"},
                               {44, tipo},
                               {63, "0000012000"},
                               {111, cobro},
                               {230, "0000000100"},
                               {240, "0000000200"},
                               {250, "0000000300"},
                               {260, "0000000400"},
                               {613, "0000000225"},
                               {648, "00000015XX"},
                               {658, "20250101"},
                               {666, "000000012345678"},
                               {681, "20250401"},
                               {697, "12.34-5 6Z"}});
    };
    TCadenixAxa a;
    const TRegistroCadenix r = a.LeerRecibo(linea("1", "2"));
    // Only the last nine of the fifteen digits at 666 are kept, so a leading zero can remain.
    EXPECT_EQ(r.texto("PolCia"), "012345678");
    // Points, hyphens and blanks are taken out of the tax number: 12.34-5 6Z becomes 123456Z.
    EXPECT_EQ(r.texto("NifTom"), "123456Z");
    EXPECT_EQ(r.texto("TipRec"), "P");
    EXPECT_TRUE(r.logico("CobCia"));
    // 2025-01-01 to 2025-04-01 is three months, hence "T".
    EXPECT_EQ(r.texto("ForPago"), "T");
    EXPECT_EQ(r.dinero("PriNet"), eur(100));
    EXPECT_EQ(r.dinero("Comision"), eur(0)); // not a number
    EXPECT_EQ(r.dinero("Retencion"), eur(2.25));
    // "X" is no digit but gives the same "C" as 0 and 3, whereas 7 is a digit without a type and
    // leaves it empty.
    for (const auto &[digito, tipo] : std::vector<std::pair<QString, QString>>{
             {"0", "C"}, {"3", "C"}, {"X", "C"}, {"4", "S"}, {"7", ""}})
        EXPECT_EQ(a.LeerRecibo(linea(digito, "0")).texto("TipRec"), tipo) << digito.toStdString();
    EXPECT_FALSE(a.LeerRecibo(linea("0", "3")).logico("CobCia"));
    // CobCia has three outcomes: 2 is true, 3 is false and a code such as 5 leaves it null, so it
    // must not be read as a plain yes or no.
    EXPECT_TRUE(a.LeerRecibo(linea("0", "5")).valor("CobCia").isNull());
    EXPECT_EQ(a.Definicion().claveUnica(linea("0", "5")), "R0000001");
    EXPECT_FALSE(a.Definicion().esRegistro(LineaFija(724)));
}

// Two layouts of the same insurer: the first adds its premium from components and has a period
// code, the 2016 one takes type and period from other fields.
TEST(CadenixLectoresRecibos, Fiatc)
{
    TCadenixFiatc f;
    auto linea = [](const QString &periodo, const QString &efecto) {
        return LineaFija(253, {{1, "R000001"},
                               {10, "P000001"},
                               {47, efecto},
                               {53, "00012000"},
                               {61, "0001500"},
                               {73, "0002000"},
                               {80, "0002000"},
                               {87, "0002000"},
                               {94, "0002000"},
                               {101, "00020XX"},
                               {118, periodo},
                               {120, "010226"},
                               {126, "00000050"},
                               {134, "00000600"},
                               {142, "00000100"},
                               {157, "0000200"}});
    };
    // The dates are ddmmyy, and the two-digit year 99 has to land in 1999 and not in 2099.
    const TRegistroCadenix r = f.LeerRecibo(linea("14", "010199"));
    EXPECT_EQ(r.fecha("FecEfe"), QDate(1999, 1, 1));
    // The net premium is the sum of five components: four of 20 euros and 00020XX, which adds
    // nothing. The result is 80, and the bad one does not stop the read.
    EXPECT_EQ(r.dinero("PriNet"), eur(80)); // a component that is not a number is 0
    // Two fields are added: 1.00 at 142 and 2.00 at 157.
    EXPECT_EQ(r.dinero("RecargoEx"), eur(3));
    EXPECT_EQ(r.texto("ForPago"), "T");
    // The whole two-character code counts and not just its last digit: 14 gives "T" but 04 gives
    // nothing. Unknown codes leave the period empty instead of falling back to "A".
    for (const auto &[codigo, letra] : std::vector<std::pair<QString, QString>>{{"00", "A"},
                                                                                {"01", "A"},
                                                                                {"10", "A"},
                                                                                {"11", "M"},
                                                                                {"12", "S"},
                                                                                {"13", ""},
                                                                                {"04", ""},
                                                                                {"XX", ""}})
        EXPECT_EQ(f.LeerRecibo(linea(codigo, "010125")).texto("ForPago"), letra)
            << codigo.toStdString();
    // The text ends before the date at 47, so day, month and year are all empty and only the two
    // slashes between them are left in the message.
    EXPECT_EQ(test::ErrorDe([&] { f.LeerRecibo("CABECERA"); }), "'//' no es una fecha válida");

    TCadenixFiatc2016 g;
    auto l2016 = [](const QString &prima, const QString &tipo, const QString &cobro) {
        return LineaFija(350, {{3, "      000123456"},
                               {37, "  R0001"},
                               {44, prima},
                               {59, "000000000000500"},
                               {89, "000000000000300"},
                               {119, "000000000000200"},
                               {134, "000000000011000"},
                               {187, "20250101"},
                               {195, "20250701"},
                               {203, cobro},
                               {204, tipo}});
    };
    const TRegistroCadenix s = g.LeerRecibo(l2016("000000000010000", "S", "0"));
    // Blanks are trimmed but leading zeros are part of the policy number.
    EXPECT_EQ(s.texto("PolCia"), "000123456");
    EXPECT_EQ(s.texto("RecCia"), "R0001");
    // The bonus of 5 is added back to the premium of 100, and Bonifica then carries it as a
    // negative amount. The two together are still 100.
    EXPECT_EQ(s.dinero("Prima"), eur(105));
    EXPECT_EQ(s.dinero("Bonifica"), eur(-5));
    // Two fields are added here, 3.00 at 89 and 2.00 at 119.
    EXPECT_EQ(s.dinero("Impuesto"), eur(5));
    EXPECT_EQ(s.texto("TipRec"), "S");
    EXPECT_EQ(s.texto("ForPago"), "S");
    EXPECT_TRUE(s.logico("CobCia"));
    // A negative premium makes the receipt a refund, "E", and this goes before the "S" written in
    // the type field.
    EXPECT_EQ(g.LeerRecibo(l2016("-00000000010000", "S", "1")).texto("TipRec"), "E");
    // A blank mark is false; it is the "0" above that means the insurer collects.
    EXPECT_FALSE(g.LeerRecibo(l2016("000000000010000", "S", " ")).logico("CobCia"));
}

// The amounts have different widths, seven digits for the premium and six for the tax, but all are
// cents.
TEST(CadenixLectoresRecibos, PrevisionMallorquina)
{
    TCadenixPreMallo p;
    auto linea = [](const QString &periodo) {
        return LineaFija(330, {{15, "123456"},
                               {29, "20250301"},
                               {37, "20260301"},
                               {45, periodo},
                               {63, "0012345"},
                               {70, "001234"},
                               {82, "0013579"},
                               {89, "001500"},
                               {108, "REC00001"}});
    };
    const TRegistroCadenix r = p.LeerRecibo(linea("4"));
    EXPECT_EQ(r.dinero("PrimaNeta"), eur(123.45));
    EXPECT_EQ(r.dinero("Impuesto"), eur(12.34));
    EXPECT_EQ(r.dinero("PrimaTotal"), eur(135.79));
    // The digit is a code and not a number of payments a year: 4 is "B" here, while 3 is "T".
    EXPECT_EQ(r.texto("Periodo"), "B");
    // The type is empty text and the collection null, so the reader leaves both undecided.
    EXPECT_EQ(r.texto("TipRec"), "");
    EXPECT_TRUE(r.valor("CobCia").isNull());
    // 0, 6 and the blank have no period of their own and fall back to "A".
    for (const auto &[digito, letra] : std::vector<std::pair<QString, QString>>{
             {"1", "A"}, {"2", "S"}, {"3", "T"}, {"5", "M"}, {"0", "A"}, {"6", "A"}, {" ", "A"}})
        EXPECT_EQ(p.LeerRecibo(linea(digito)).texto("Periodo"), letra) << digito.toStdString();
    EXPECT_EQ(test::ErrorDe([&] { p.LeerRecibo("CABECERA"); }), "'//' no es una fecha válida");
}

// The policy number is built from two fields, and its length limit shows only with a five-digit
// certificate.
TEST(CadenixLectoresRecibos, DKV)
{
    TCadenixDKV d;
    auto linea = [](const QString &certificado, const QString &total, const QString &cobro) {
        return LineaFija(188, {{1, "0000000123456"},
                               {14, certificado},
                               {21, "0103202501062025"},
                               {92, "00000010000"},
                               {103, "00000000600"},
                               {136, total},
                               {147, "0000000XX00"},
                               {172, cobro},
                               {182, "REC0001"}});
    };
    const TRegistroCadenix r = d.LeerRecibo(linea("00012", "00000010600", "0000000001"));
    // The certificate loses its leading zeros and is joined with a slash: 00012 becomes /12. The
    // policy itself keeps its zeros.
    EXPECT_EQ(r.texto("PolCia"), "0000000123456/12");
    EXPECT_EQ(r.fecha("FecEfe"), QDate(2025, 3, 1));
    EXPECT_EQ(r.texto("ForPago"), "T");
    EXPECT_EQ(r.dinero("Total"), eur(106));
    EXPECT_EQ(r.dinero("Comision"), eur(0)); // not a number
    EXPECT_EQ(r.texto("TipRec"), "C");
    EXPECT_TRUE(r.logico("CobCia"));
    // A certificate of zeros means there is none, so no slash is added. The minus sign in the
    // total is what makes the type "E".
    const TRegistroCadenix e = d.LeerRecibo(linea("00000", "-0000010600", "9999999999"));
    EXPECT_EQ(e.texto("PolCia"), "0000000123456");
    EXPECT_EQ(e.texto("TipRec"), "E");
    // 9999999999 is above 2147483647, the largest 32-bit integer. The conversion fails and the
    // flag is false, without an error.
    EXPECT_FALSE(e.logico("CobCia")); // beyond the integer range
    // Thirteen digits, the slash and five more would be 19 characters, so the last 9 is cut off.
    EXPECT_EQ(d.LeerRecibo(linea("99999", "0", "")).texto("PolCia"),
              "0000000123456/9999"); // 18 kept
    EXPECT_EQ(d.Definicion().cabecera, 2); // two header lines
}

// Fields are separated by ";", and dates and amounts use their own strict formats, also tested
// directly through FechaReale and ImporteReale.
TEST(CadenixLectoresRecibos, Reale)
{
    TCadenixReale r;
    const QString l = "x;BA;12;POL-1;REC-1;ANA RUIZ;TRIMESTRAL;01.03.2025;01.06.2025;100,50;"
                      "0;6,03;106,53;15;";
    const TRegistroCadenix v = r.LeerRecibo(l);
    EXPECT_TRUE(v.logico("CobCia"));
    EXPECT_EQ(v.entero("Ramo"), 12);
    EXPECT_EQ(v.fecha("FecEfe"), QDate(2025, 3, 1));
    EXPECT_EQ(v.dinero("Total"), eur(106.53));
    EXPECT_EQ(v.dinero("Comision"), eur(15));
    // The comparison is exact, so a lower-case "ba" does not count as collected by the insurer.
    EXPECT_FALSE(r.LeerRecibo(QString(l).replace(";BA;", ";ba;")).logico("CobCia"));
    // Column 14 needs its ";"; a point is no decimal mark.
    EXPECT_EQ(test::ErrorDe([&] { r.LeerRecibo(l.chopped(1)); }),
              "'' no es un valor numérico válido.");
    EXPECT_EQ(test::ErrorDe([&] { r.LeerRecibo(QString(l).replace("100,50", "100.50")); }),
              "'100.50' no es un valor numérico válido.");
    // Empty lines are dropped here, so LeerRecibo is not called with them.
    EXPECT_EQ(r.Definicion().lineas({"", l, "", l}).size(), 2);
    EXPECT_EQ(FechaReale("31.12.2024"), QDate(2024, 12, 31));
    // The year is missing, and the message quotes the text as it was received.
    EXPECT_EQ(test::ErrorDe([&] { FechaReale("1.1."); }), "'1.1.' no es una fecha válida");
    EXPECT_EQ(ImporteReale("-12,5"), eur(-12.5));
}

// The records come from a table file and not from text lines, so the carga function of the
// definition does the reading and LeerRecibo gets its results.
TEST(CadenixLectoresRecibos, AvivaDbaseTable)
{
    // The directory and the tables written in it are removed when this object goes out of scope,
    // so it has to outlive both loads.
    QTemporaryDir dir;
    TCadenixAviva a;
    const QStringList registros =
        a.Definicion().carga(test::TablaAvivaDbf(dir.filePath("aviva.dbf")));
    ASSERT_EQ(registros.size(), 2); // the deleted row is skipped
    const TRegistroCadenix r = a.LeerRecibo(registros[0]);
    EXPECT_EQ(r.texto("PolCia"), "12345");
    EXPECT_EQ(r.fecha("FecEfe"), QDate(2025, 3, 1));
    EXPECT_EQ(r.texto("ClaGes"), "0010002");
    EXPECT_EQ(r.texto("ClaAdm"), "00023");
    // The accented letters show that the text of the table is decoded with the right character
    // set.
    EXPECT_EQ(r.texto("DomCob"), QStringLiteral("Calle Ñandú"));
    EXPECT_EQ(r.dinero("PriNet"), eur(100.5));
    EXPECT_EQ(r.dinero("Total"), eur(110));
    EXPECT_FALSE(r.logico("CobCia"));
    // A receipt without a usable expiry is still read; its date is just invalid.
    EXPECT_FALSE(a.LeerRecibo(registros[1]).fecha("FecVto").isValid());
    // The second argument makes a table without the field PT. The error comes from loading, before
    // there is a record to read.
    EXPECT_EQ(test::ErrorDe([&] {
                  a.Definicion().carga(test::TablaAvivaDbf(dir.filePath("mal.dbf"), true));
              }),
              "El fichero no tiene el campo PT.");
}

} // namespace
