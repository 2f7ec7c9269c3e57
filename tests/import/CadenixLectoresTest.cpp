// The receipt and policy readers' layouts, one synthesised record each: the values a record
// gives (amount scales, dates, types, the collection flag) and each format's own rules.

#include "DatosCadenix.h"
#include "import/readers/CadenixAllianz.h"
#include "import/readers/CadenixGeneraliCsv.h"
#include "import/readers/CadenixGroupama.h"
#include "import/readers/CadenixHelvetia.h"
#include "import/readers/CadenixMutuaTiner.h"
#include "import/readers/CadenixZurich.h"
#include "support/QtPrint.h"

#include <gtest/gtest.h>

namespace {

using test::eur;
using test::LineaColumnas;
using test::LineaFija;

// Reads a full 380-character line and then a nearly blank one, so the conversions and the
// fallbacks for bad input are checked with the same reader. Positions count from 1, as in the
// other fixed-width lines here: the text given at 63 starts at index 62 of the string.
TEST(CadenixLectores, Helvetia)
{
    TCadenixHelvetia h;
    // Dates are six digits, year first, and amounts are nine characters with two implied decimals:
    // 000012345 is 123.45 and -00000050 is -0.50. The sign takes one of the nine places, so the
    // field keeps its width.
    const QString l = LineaFija(380, {{1, "C040"},
                                      {18, "  12345     "},
                                      {50, "P"},
                                      {51, "150301"},
                                      {57, "991231"},
                                      {63, "000012345"},
                                      {72, "000010000"},
                                      {81, "000001000"},
                                      {90, "-00000050"},
                                      {108, "000001500"},
                                      {324, "REC0000001"},
                                      {345, "000001200"},
                                      {363, "000000300"}});
    const TRegistroCadenix r = h.LeerRecibo(l);
    EXPECT_EQ(r.texto("RecCia"), "REC0000001");
    EXPECT_EQ(r.texto("PolCia"), "12345");
    EXPECT_EQ(r.texto("TipoRec"), "P");
    // The reader chooses the century of a two-digit year: 15 gives 2015 while 99, in the next
    // check, gives 1999. A change to that limit must keep both results.
    EXPECT_EQ(r.fecha("FecEfe"), QDate(2015, 3, 1));
    EXPECT_EQ(r.fecha("FecVto"), QDate(1999, 12, 31));
    EXPECT_EQ(r.dinero("Total"), eur(123.45));
    EXPECT_EQ(r.dinero("PriNet"), eur(100));
    EXPECT_EQ(r.dinero("PriBrut"), eur(100)); // no bonus in the file
    EXPECT_EQ(r.dinero("Consorcio"), eur(-0.5));
    EXPECT_EQ(r.dinero("RecExt"), eur(0)); // a blank amount
    EXPECT_EQ(r.dinero("ComBruta"), eur(15));
    EXPECT_EQ(r.dinero("Irpf"), eur(3));
    EXPECT_TRUE(h.Registro.isEmpty());
    // A date or amount that does not convert is 0; a blank type stays empty.
    const TRegistroCadenix m =
        h.LeerRecibo(LineaFija(380, {{51, "991399"}, {63, "00001X345"}, {324, "R"}}));
    // Month 13 in 991399 gives an invalid date instead of an error, and 00001X345 gives 0 rather
    // than the digits before the X: a bad field is dropped whole and the record is still returned.
    EXPECT_FALSE(m.fecha("FecEfe").isValid());
    EXPECT_EQ(m.dinero("Total"), eur(0));
    EXPECT_EQ(m.texto("TipoRec"), "");
}

TEST(CadenixLectores, GeneraliCsv)
{
    TCadenixGeneraliCsv g;
    // Starts from a complete set of columns and overwrites the ones passed in, so a case states
    // just what differs. Columns are numbered from 1.
    const auto lee = [&](const std::map<int, QString> &c) {
        std::map<int, QString> todas = {
            {1, " BANCARIO "},    {2, " 0"},          {3, "05"},    {4, "1234"},
            {5, "Ana de la Paz"}, {7, "20160229123"}, {8, "ANUAL"}, {11, "12,50"},
            {12, "100,00"},       {13, "15,00"},      {14, "2,25"}, {15, "12,75"}};
        for (const auto &[k, v] : c)
            todas[k] = v;
        return g.LeerRecibo(LineaColumnas(15, todas));
    };
    const TRegistroCadenix r = lee({});
    // Columns 2, 3 and 4 are joined: 0 after trimming, then 05, then 1234 padded with zeros to
    // nine digits, which makes 0 + 05 + 000001234.
    EXPECT_EQ(r.texto("PolCia"), "005000001234");
    EXPECT_TRUE(r.logico("CobroBanco"));
    EXPECT_EQ(r.texto("RecCia"), "20160229123");
    // The first eight digits of the receipt number 20160229123 are read as year, month and day, so
    // column 7 serves as both identifier and date.
    EXPECT_EQ(r.fecha("FecEfe"), QDate(2016, 2, 29));
    EXPECT_EQ(r.texto("ForPago"), "A");
    // A year after 29 February 2016 there is no 29 February, so the result is the last valid day,
    // the 28th, as QDate::addYears gives.
    EXPECT_EQ(r.fecha("FecVto"), QDate(2017, 2, 28));
    EXPECT_EQ(r.dinero("PriNeta"), eur(12.5));
    EXPECT_EQ(r.dinero("Total"), eur(100));
    EXPECT_EQ(r.dinero("ComBruta"), eur(15));
    EXPECT_EQ(r.dinero("Irpf"), eur(2.25));
    EXPECT_EQ(r.dinero("ComNeta"), eur(12.75));
    EXPECT_TRUE(g.Registro.isEmpty());

    // Small details separate these columns from accepted ones: Bancario is not in capitals, the
    // receipt number has letters in its date, SEMESTRAL is not a known frequency and 12.50 has a
    // point instead of a comma. The reader answers with false, empty or zero values and raises no
    // error.
    const TRegistroCadenix o = lee(
        {{1, "Bancario"}, {4, "12345678901"}, {7, "2016XX01R"}, {8, "SEMESTRAL"}, {11, "12.50"}});
    EXPECT_FALSE(o.logico("CobroBanco"));
    // Nine digits is a minimum width, not a limit: the eleven digits of 12345678901 are kept in
    // full after 005.
    EXPECT_EQ(o.texto("PolCia"), "00512345678901");
    EXPECT_FALSE(o.fecha("FecEfe").isValid());
    EXPECT_EQ(o.texto("ForPago"), "");
    EXPECT_FALSE(o.fecha("FecVto").isValid());
    EXPECT_EQ(o.dinero("PriNeta"), eur(0));
    // The half-yearly frequency is recognised as SEMESTR, compared after trimming, and adds six
    // months: 29 February becomes 29 August.
    EXPECT_EQ(lee({{8, " SEMESTR "}}).fecha("FecVto"), QDate(2016, 8, 29));
    EXPECT_EQ(test::ErrorDe([&] { g.LeerRecibo("a;b;c;d;e;f;g;h;i;j;k;l;m;n"); }),
              QStringLiteral("falta la columna 15 (el registro tiene 14)"));
}

TEST(CadenixLectores, Zurich)
{
    TCadenixZurich z;
    // Builds a line in which just the type digit at 122 and the collection channel at 164 vary.
    // The amounts agree with one another: 123.456 + 1 + 10 + 0 gives the total 134.456, and the 3
    // withheld is 15 per cent of the commission of 20.
    const auto linea = [](const QString &tipo, const QString &canal) {
        return LineaFija(644, {{1, "04"},
                               {42, "REC000000001"},
                               {76, "00000000012345"},
                               {98, "20250301"},
                               {106, "20260301"},
                               {122, tipo},
                               {148, "S"},
                               {164, canal},
                               {189, "00000000000123456"},
                               {206, "000000000001000"},
                               {221, "000000000010000"},
                               {236, "000000000000000"},
                               {251, "000000000134456"},
                               {271, "000000000020000"},
                               {286, "01500"},
                               {291, "000000000003000"}});
    };
    const TRegistroCadenix r = z.LeerRecibo(linea("2", "BC        "));
    EXPECT_EQ(r.texto("RecCia"), "REC000000001");
    EXPECT_EQ(r.texto("PolCia"), "00000000012345");
    EXPECT_EQ(r.texto("TipRec"), "C");
    EXPECT_EQ(r.texto("ForPag"), "S");
    EXPECT_EQ(r.fecha("FecVto"), QDate(2026, 3, 1));
    EXPECT_EQ(r.dinero("Prima"), Money::fromDouble(123.456)); // three implied decimals
    EXPECT_EQ(r.dinero("Total"), Money::fromDouble(134.456));
    EXPECT_EQ(r.dinero("Comision"), eur(20));
    // The percentage has two implied decimals while the amounts have three: 01500 is 15, but
    // 000000000003000 is 3.
    EXPECT_DOUBLE_EQ(r.valor("PorRet").toDouble(), 15);
    EXPECT_EQ(r.dinero("Retencion"), eur(3));
    EXPECT_TRUE(r.logico("CobCia"));
    EXPECT_EQ(z.Registro.size(), 16);
    // Type 2 gives C above; the other known digits are tried here. An unknown digit such as 9, or
    // a blank, gives an empty type and the record is still read.
    for (const auto &[digito, tipo] : std::vector<std::pair<QString, QString>>{
             {"1", "P"}, {"3", "S"}, {"4", "E"}, {"9", ""}, {" ", ""}})
        EXPECT_EQ(z.LeerRecibo(linea(digito, "BD")).texto("TipRec"), tipo) << digito.toStdString();
    EXPECT_FALSE(z.LeerRecibo(linea("1", "BD")).logico("CobCia"));
    // Only lines of type 04 and of 644 characters are records.
    const auto &esRegistro = z.Definicion().esRegistro;
    EXPECT_TRUE(esRegistro(linea("1", "")));
    EXPECT_FALSE(esRegistro(QString(linea("1", "")).replace(0, 2, "03")));
    // The length must match exactly: 643 is too short, and the blank appended in the last check
    // makes 645, which is rejected as well.
    for (int largo : {300, 643})
        EXPECT_FALSE(esRegistro(linea("1", "").left(largo))) << largo;
    EXPECT_FALSE(esRegistro(linea("1", "") + " "));
}

// Checks a 125-character line whose dates are adjusted when the day is out of range but refused
// when the month is, and whose collection flag is the last character.
TEST(CadenixLectores, MutuaTinerfena)
{
    TCadenixMutuaTiner m;
    const auto linea = [](const QString &efecto, const QString &cobro) {
        return LineaFija(125, {{1, "0000012345"},
                               {11, "12345678901234567890"},
                               {32, efecto},
                               {38, "230631"},
                               {44, "000011000"},
                               {53, "000010000"},
                               {62, "000000500"},
                               {71, "000000100"},
                               {89, "000001500"},
                               {98, "000000000"},
                               {116, "000000500"},
                               {125, cobro}});
    };
    const TRegistroCadenix r = m.LeerRecibo(linea("240231", "1"));
    EXPECT_EQ(r.texto("RecCia"), "1234567890");
    EXPECT_EQ(r.texto("PolCia"), "0000012345");
    EXPECT_EQ(r.fecha("FecEfe"), QDate(2024, 2, 29)); // the month's last day
    EXPECT_EQ(r.fecha("FecVto"), QDate(2023, 6, 30));
    // The line holds just digits and blanks, so this letter is supplied by the reader and not
    // copied from a position.
    EXPECT_EQ(r.texto("TipRec"), "C");
    EXPECT_EQ(r.dinero("Total"), eur(110));
    EXPECT_EQ(r.dinero("Bonifica"), eur(5));
    EXPECT_EQ(r.dinero("Recargo"), eur(0));
    EXPECT_TRUE(r.logico("CobCia"));
    EXPECT_EQ(m.LeerRecibo(linea("250115", "2")).fecha("FecEfe"), QDate(2025, 1, 15));
    EXPECT_FALSE(m.LeerRecibo(linea("250100", " ")).logico("CobCia"));
    // Day 00 also stands for the month's last day, so 250100 is 31 January 2025.
    EXPECT_EQ(m.LeerRecibo(linea("250100", " ")).fecha("FecEfe"), QDate(2025, 1, 31));
    // Month 13 cannot be adjusted and raises an error. The message shows the date rearranged as
    // day, month and year, 01/13/25, not as the line has it, 251301.
    EXPECT_EQ(test::ErrorDe([&] { m.LeerRecibo(linea("251301", "1")); }),
              "'01/13/25' no es una fecha válida");
    EXPECT_FALSE(m.Definicion().esRegistro(linea("250101", "1").left(124)));
}

// The 44 columns of an Allianz receipt line, with the amounts 1 to 21.
std::map<int, QString> reciboAllianz(const std::map<int, QString> &dadas)
{
    std::map<int, QString> c = {{1, "10"},          {2, "200"},         {3, "3"},
                                {4, "AU"},          {5, "000123456"},   {6, "00000002"},
                                {7, "REC1"},        {8, "AUTOS"},       {9, "Anual"},
                                {10, "C"},          {11, "Cobrado"},    {12, "\"Ruiz, Ana\""},
                                {14, "01/02/2025"}, {15, "01/03/2025"}, {16, "01/03/2026"},
                                {17, "SR1"},        {25, "SR2"},        {33, "SR3"}};
    int importe = 1;
    // Three groups of seven amounts start at columns 18, 26 and 34, after the SR1, SR2 and SR3
    // columns. They run from 1,50 in column 18 to 21,50 in column 40 with no repeats, so a value
    // read from the wrong column shows up in the checks.
    for (int g : {18, 26, 34})
        for (int i = 0; i < 7; ++i)
            c[g + i] = QStringLiteral("%1,50").arg(importe++);
    // Applied last, so a test can replace the generated amounts as well as the fixed columns.
    for (const auto &[k, v] : dadas)
        c[k] = v;
    return c;
}

TEST(CadenixLectores, AllianzReceipts)
{
    TCadenixAllianz a;
    const TRegistroCadenix r = a.LeerRecibo(LineaColumnas(44, reciboAllianz({})));
    // Leading zeros are removed from both numbers and a slash joins them: 000123456 and 00000002
    // make 123456/2.
    EXPECT_EQ(r.texto("PolCia"), "123456/2");
    EXPECT_EQ(r.texto("TipRam"), "A");
    EXPECT_EQ(r.texto("ForPag"), "A");
    EXPECT_EQ(r.texto("Estado"), "C");
    EXPECT_TRUE(r.logico("CobCia"));
    EXPECT_EQ(r.texto("Tomador"), "Ruiz, Ana");
    EXPECT_EQ(r.fecha("FecEfe"), QDate(2025, 3, 1));
    EXPECT_EQ(r.dinero("Comision1"), eur(1.5));
    EXPECT_EQ(r.dinero("Retencion3"), eur(21.5));
    EXPECT_EQ(r.entero("CodAgeCia"), 200);
    // The second number is left out for VIDA and when it is 0, and cut to its first eight digits
    // when longer: 12345678901 gives 12345678. A first number that is not numeric counts as 0,
    // hence 0/2.
    for (const auto &[cols, poliza] : std::vector<std::pair<std::map<int, QString>, QString>>{
             {{{8, "VIDA"}}, "123456"},
             {{{6, "12345678901"}}, "123456/12345678"},
             {{{6, "0"}}, "123456"},
             {{{5, "ABC"}}, "0/2"}})
        EXPECT_EQ(a.LeerRecibo(LineaColumnas(44, reciboAllianz(cols))).texto("PolCia"), poliza);
    EXPECT_EQ(a.LeerRecibo(LineaColumnas(44, reciboAllianz({{11, "X"}}))).texto("Estado"), "P");
    // An amount that is not a number ends the pass; in the 2013 file it is 0.
    EXPECT_EQ(test::ErrorDe([&] {
                  a.LeerRecibo(LineaColumnas(44, reciboAllianz({{20, "abc"}})));
              }),
              "'abc' no es un valor numérico válido.");
    // The 2013 reader converts less from the same columns: the policy number keeps its leading
    // zeros, the second number stays apart in Aplicacion, and TipRam is the text AUTOS rather than
    // the letter A.
    TCadenixAllianz2013 b;
    const TRegistroCadenix s = b.LeerRecibo(
        LineaColumnas(44, reciboAllianz({{20, "abc"}, {5, "0012345 "}, {12, "Ruiz"}})));
    EXPECT_EQ(s.dinero("Bonifica1"), eur(0));
    EXPECT_EQ(s.texto("PolCia"), "0012345"); // completed by the check
    EXPECT_EQ(s.entero("Aplicacion"), 2);
    EXPECT_EQ(s.texto("TipRam"), "AUTOS");
    EXPECT_EQ(test::ErrorDe([&] {
                  b.LeerRecibo(LineaColumnas(39, reciboAllianz({{12, "Ruiz"}})));
              }),
              QStringLiteral("falta la columna 40 (el registro tiene 39)"));
}

// The 64 columns of an Allianz policy line.
std::map<int, QString> polizaAllianz(const std::map<int, QString> &dadas)
{
    std::map<int, QString> c = {{3, "C1"},
                                {4, "0201"},
                                {5, "000777"},
                                {6, "3"},
                                {7, "\"  GARCIA LOPEZ, PEDRO \""},
                                {8, "\"CALLE MAYOR 1\""},
                                {9, "28001"},
                                {10, "MADRID"},
                                {11, "612345678"},
                                {12, "12345678Z"},
                                {13, "01"},
                                {14, "15/05/1970"},
                                {15, "\"\""},
                                {16, "\"GARCIA LOPEZ, PEDRO\""},
                                {17, "\"CALLE MAYOR 1\""},
                                {18, "28001"},
                                {19, "MADRID"},
                                {20, "912345678"},
                                {21, "12345678Z"},
                                {22, "01"},
                                {23, "\"\""},
                                {24, "\"\""},
                                {25, "01/01/2025"},
                                {26, "01/02/2025"},
                                {27, "01/02/2026"},
                                {28, "\"\""},
                                {30, "A"},
                                {31, "\"BANCO UNO\""},
                                {36, "HOGAR"},
                                {37, "\"PISO EN MADRID\""},
                                {39, "100,50"},
                                {41, "abc"},
                                {43, "20"},
                                {44, "\"INCENDIO\""},
                                {45, "150000"},
                                {60, "000000000"},
                                {61, "0"},
                                {62, "ES0012345678901234567890"},
                                {63, "BICBIC"}};
    // Quoted empty texts hold the places of columns 46 to 59, so that the columns from 60 on are
    // not displaced.
    for (int n = 46; n <= 59; ++n)
        c[n] = "\"\"";
    for (const auto &[k, v] : dadas)
        c[k] = v;
    return c;
}

// The policy pass of the same reader. Unlike its receipt pass, it keeps the leading zeros of the
// policy number and takes an amount that is not a number as 0.
TEST(CadenixLectores, AllianzPolicies)
{
    TCadenixAllianz a;
    EXPECT_TRUE(a.TienePolizas());
    const TRegistroCadenix r = a.LeerPoliza(LineaColumnas(64, polizaAllianz({})));
    EXPECT_EQ(r.texto("PolCia"), "000777/3");
    EXPECT_EQ(r.texto("Tomador"), "Garcia Lopez, Pedro");
    EXPECT_EQ(r.texto("TomDomi"), "Calle Mayor 1");
    EXPECT_EQ(r.texto("TomTel"), "612345678");
    EXPECT_EQ(r.fecha("TomFecNac"), QDate(1970, 5, 15));
    // Column 15 is a quoted empty text. An empty date gives an invalid QDate without an error,
    // while a text that is no date raises one, as the shifted line at the end shows.
    EXPECT_FALSE(r.fecha("TomFecCar").isValid());
    EXPECT_EQ(r.fecha("FecEfe"), QDate(2025, 2, 1));
    EXPECT_TRUE(r.logico("CobCia"));
    EXPECT_EQ(r.texto("TipRam"), "D");
    EXPECT_EQ(r.texto("Riesgo"), "Piso En Madrid");
    EXPECT_EQ(r.dinero("PrimaNeta1"), eur(100.5));
    EXPECT_EQ(r.dinero("PrimaNeta2"), eur(0)); // not a number
    EXPECT_EQ(r.texto("Gar1"), "Incendio");
    EXPECT_EQ(r.texto("Valor1"), "150000");
    // The replaced policy's columns are zeros here, 000000000 and 0, which gives no replacement.
    // With 0 and 2, in the motor policy below, they are copied as 0/2.
    EXPECT_EQ(r.texto("ReemplazaA"), "");
    EXPECT_EQ(r.texto("IBAN"), "ES0012345678901234567890");
    EXPECT_EQ(a.Registro.first(), "PolCia=000777/3");

    // A motor policy: plate, make and model, version; the replaced policy copied.
    const QString riesgo = QStringLiteral("\"1234 BCD     SEAT IBIZA               1.4 TDI\"");
    const TRegistroCadenix v = a.LeerPoliza(
        LineaColumnas(64, polizaAllianz({{36, "AUTOS"}, {37, riesgo}, {60, "0"}, {61, "2"}})));
    EXPECT_EQ(v.texto("TipRam"), "A");
    // The plate loses its inner blank. Riesgo leaves the plate out and reduces the run of blanks
    // between model and version to one.
    EXPECT_EQ(v.texto("Matricula"), "1234BCD");
    EXPECT_EQ(v.texto("Riesgo"), "Seat Ibiza 1.4 Tdi");
    EXPECT_EQ(v.texto("ReemplazaA"), "0/2");
    EXPECT_EQ(a.LeerPoliza(LineaColumnas(64, polizaAllianz({{36, "VIDA"}}))).texto("PolCia"),
              "000777");
    // An unquoted name with a blank shifts the columns after it: the profession lands on the
    // birth date.
    EXPECT_EQ(test::ErrorDe([&] {
                  // Without quotes GARCIA and PEDRO count as two columns, so the 01 of column 13
                  // moves to column 14, where the birth date is expected.
                  a.LeerPoliza(LineaColumnas(64, polizaAllianz({{7, "GARCIA PEDRO"}})));
              }),
              "'01' no es una fecha válida");
    EXPECT_EQ(test::ErrorDe([&] { a.LeerPoliza(LineaColumnas(62, polizaAllianz({}))); }),
              QStringLiteral("falta la columna 63 (el registro tiene 62)"));
}

TEST(CadenixLectores, Groupama)
{
    TCadenixGroupama g;
    QString l = LineaFija(526, {{1, "PU01"},
                                {15, "A"},
                                {16, "000123"},
                                {22, "000999"},
                                {28, "AUTOMOVILES"},
                                {58, "21"},
                                {60, "01"},
                                {62, "000000054321"},
                                {74, "REC000000009"},
                                {86, "20250101"},
                                {94, "20250201"},
                                {102, "20260201"},
                                {110, "A"},
                                {111, "00250"},
                                {116, "000001000000"},
                                {128, " 12345678Z  "},
                                {140, "RUIZ PEREZ, ANA"},
                                {265, " 12-34.BC/D."},
                                {277, "TURISMO     SEAT IBIZA          1234ABC "}});
    // Fills positions 317 to 526 with 21 amounts of ten digits, each worth 1.50. A replacement is
    // as wide as what it replaces, so the line stays at 526 characters.
    for (int p = 317; p <= 526; p += 10)
        l.replace(p - 1, 10, QStringLiteral("0000000150"));
    const TRegistroCadenix p = g.LeerPoliza(l);
    EXPECT_EQ(p.texto("Tipo"), "A");
    EXPECT_EQ(p.texto("ClaRie"), "TURISMO");
    EXPECT_EQ(p.texto("Riesgo"), "SEAT IBIZA 1234ABC");
    // The policy pass strips blanks, hyphen, points and slash from the plate and divides the risk
    // text into class and description; the receipt pass below just trims both fields and keeps the
    // inner blanks.
    EXPECT_EQ(p.texto("Matricula"), "1234BCD");
    EXPECT_EQ(p.texto("NifTom"), "12345678Z");
    EXPECT_DOUBLE_EQ(p.valor("IndRev").toDouble(), 2.5);
    EXPECT_EQ(p.dinero("TotCapAse"), eur(10000));
    EXPECT_EQ(p.dinero("Bonifica"), eur(1.5));
    EXPECT_TRUE(p.logico("CobCia")); // the agents differ
    const TRegistroCadenix r = g.LeerRecibo(l);
    EXPECT_EQ(r.texto("RecCia"), "REC000000009");
    EXPECT_EQ(r.texto("Matricula"), "12-34.BC/D.");
    EXPECT_EQ(r.texto("Riesgo"), "TURISMO     SEAT IBIZA          1234ABC");

    QString d = l;
    // Index 21 is position 22, where the second agent now equals the first, 000123. Index 57 is
    // the code at 58, where 30 replaces 21, and index 276 starts the 40-character risk text, now
    // blank. These give CobCia false, type D and the default text.
    d.replace(21, 6, "000123").replace(57, 2, "30").replace(276, 40, QString(40, ' '));
    const TRegistroCadenix h = g.LeerPoliza(d);
    EXPECT_EQ(h.texto("Tipo"), "D");
    EXPECT_EQ(h.texto("Riesgo"), "No especificado");
    EXPECT_FALSE(h.logico("CobCia"));
    EXPECT_FALSE(g.Definicion().esRegistro(l + " "));
    // The bad amount replaces the first of the 21, at position 317. It stops the receipt pass, and
    // the message quotes the ten characters with their blanks.
    EXPECT_EQ(test::ErrorDe([&] { g.LeerRecibo(QString(l).replace(316, 10, "      ABC ")); }),
              "'      ABC ' no es un valor numérico válido.");
}

} // namespace
