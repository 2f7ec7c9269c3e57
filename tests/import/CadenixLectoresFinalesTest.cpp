// The layouts of the remaining receipt readers with their own rules: receipts read once and
// lines by length, words for the period, columns up to the thirteenth ";", receipt marks,
// consecutive fields and blank splitting, XML elements by name, the empty date and the error-
// or-zero amounts of the three Mutuas.

#include "DatosCadenix.h"
#include "import/readers/CadenixAviva2012.h"
#include "import/readers/CadenixBilbao.h"
#include "import/readers/CadenixChartis.h"
#include "import/readers/CadenixLagunAro.h"
#include "import/readers/CadenixLiberty.h"
#include "import/readers/CadenixMutuas.h"
#include "import/readers/CadenixNacionalSuiza.h"
#include "support/QtPrint.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using test::eur;
using test::LineaColumnas;
using test::LineaFija;

// Each value is placed at a position counted from 1 and read back by field name, so an offset that
// slips in the reader shows up as a wrong value. The blanks before POL123 and REC-1 must be
// trimmed off by the reader.
TEST(CadenixLectoresFinales, Bilbao)
{
    TCadenixBilbao b;
    // cobro has to be exactly one character: it fills position 203 and so puts tipo at 204. An
    // empty cobro would move the type letter into the place of the collection mark.
    auto linea = [](int largo, const QString &cobro, const QString &tipo) {
        return LineaFija(largo, {{3, "  POL123"},
                                 {24, "  REC-1"},
                                 {44, "00000000010000"},
                                 {89, "00000000000600"},
                                 {105, "-0000000000050"},
                                 {134, "00000000010550"},
                                 {164, "00000000008500"},
                                 {187, "2025030120250601"},
                                 {203, cobro + tipo}});
    };
    const TRegistroCadenix r = b.LeerRecibo(linea(221, " ", "E"));
    EXPECT_EQ(r.texto("PolCia"), "POL123");
    EXPECT_EQ(r.texto("RecCia"), "REC-1");
    // Amounts are whole cents without a decimal mark: 00000000010000 is 10000 cents, that is 100
    // euros. A minus sign may take the first place, so -0000000000050 in the next check is minus
    // 50 cents.
    EXPECT_EQ(r.dinero("PriNet"), eur(100));
    EXPECT_EQ(r.dinero("Consorcio"), eur(-0.5));
    EXPECT_EQ(r.dinero("Comision"), eur(85));
    // Null rather than zero, which keeps an amount that was not given apart from one that is
    // really 0.
    EXPECT_TRUE(r.valor("ComisionNeta").isNull());
    EXPECT_TRUE(r.logico("CobCia")); // blank: the insurer collects
    EXPECT_EQ(r.texto("TipRec"), "E");
    // The line holds no period of its own here. The two dates packed at 187, 2025-03-01 and
    // 2025-06-01, lie three months apart, which is "T".
    EXPECT_EQ(r.texto("ForPago"), "T");
    // Registro keeps the fields of the receipt just read as name=value entries.
    EXPECT_TRUE(b.Registro.contains("TipRec=E"));
    EXPECT_FALSE(b.LeerRecibo(linea(331, "1", "C")).logico("CobCia"));
    // Two record lengths are valid, 221 and 331. Their neighbours 220 and 222 must be refused, so
    // the test is for equality and not for a minimum.
    for (int largo : {220, 221, 222, 331})
        EXPECT_EQ(b.Definicion().esRegistro(LineaFija(largo)), largo == 221 || largo == 331);
    // claveUnica takes the raw line and not a read receipt, yet gives the same trimmed number that
    // LeerRecibo puts in RecCia.
    EXPECT_EQ(b.Definicion().claveUnica(linea(331, "1", "C")), "REC-1");
}

// The amounts are filled with values derived from their own position, so a wrong offset cannot
// pass by chance.
TEST(CadenixLectoresFinales, LagunAro)
{
    TCadenixLagunAro l;
    auto linea = [](const QString &clase, const QString &retencion) {
        std::map<int, QString> p = {
            {84, "000000012345"},          {96, "000001"},       {102, clase},
            {104, "R00000000001"},         {138, "Domiciliado"}, {158, "Semestral"},
            {188, "01/03/202501/09/2025"}, {400, retencion}};
        // Seven amounts, 16 characters wide, from 288 to 384. Each holds ten times its position in
        // cents: 288 gives 2880, or 28.80, and 384 gives 3840, or 38.40. The loop stops before 400
        // because that place belongs to retencion.
        for (int pos = 288; pos < 400; pos += 16)
            p[pos] = QStringLiteral("%1").arg(pos * 10, 16, 10, QLatin1Char('0'));
        return LineaFija(491, p);
    };
    const TRegistroCadenix r = l.LeerRecibo(linea("CA", "            1500"));
    EXPECT_EQ(r.texto("TipoRecibo"), "C");
    EXPECT_EQ(r.texto("ForPag"), "Semestral");
    // The two dates at 188 follow each other with nothing between them. Each takes ten characters,
    // so the expiry starts at 198.
    EXPECT_EQ(r.fecha("FecVto"), QDate(2025, 9, 1));
    EXPECT_EQ(r.dinero("Total"), eur(28.8));
    EXPECT_EQ(r.dinero("Comision"), eur(38.4));
    // Leading blanks before the digits are accepted: 1500 cents are 15 euros.
    EXPECT_EQ(r.dinero("Retencion"), eur(15));
    EXPECT_TRUE(r.valor("CobCia").isNull()); // set by the import
    // Only the exact "CA" gives "C"; another code, blanks and the lower-case "ca" fall back to
    // "P". The retention is "0" here because a blank one would stop the read before the type could
    // be checked.
    for (const QString &clase : {"NP", "  ", "ca"})
        EXPECT_EQ(l.LeerRecibo(linea(clase, "0")).texto("TipoRecibo"), "P") << clase.toStdString();
    // A blank amount is an error for this reader, not a zero or a null. The message quotes the
    // whole field as cut from the line, all sixteen blanks of it.
    EXPECT_EQ(test::ErrorDe([&] { l.LeerRecibo(linea("CA", "")); }),
              "'                ' no es un valor numérico válido.");
    for (int largo : {490, 491, 492})
        EXPECT_EQ(l.Definicion().esRegistro(LineaFija(largo)), largo == 491);
}

TEST(CadenixLectoresFinales, Chartis)
{
    TCadenixChartis c;
    // The line has thirteen ";" before the commission, so the commission is the fourteenth column
    // and the text that closes the line.
    auto linea = [](const QString &clave, const QString &clase, const QString &vto,
                    const QString &comision) {
        return "POL-1;REC-1;01/01/2013;" + vto + ";ANA RUIZ;" + clave + ";" + clase +
               ";100,50;121,00;0,50;0,25;6,00;1,25;" + comision;
    };
    const TRegistroCadenix r =
        c.LeerRecibo(linea("PRODUCCION", "ORDINARIO", "01/07/2013", "15,75"));
    EXPECT_EQ(r.texto("TipRec"), "P");
    // From 01/01/2013 to 01/07/2013 is six months, hence "S". The period comes from the dates,
    // since no column states it.
    EXPECT_EQ(r.texto("Periodo"), "S");
    EXPECT_EQ(r.dinero("PrimaTotal"), eur(121));
    EXPECT_EQ(r.dinero("Comision"), eur(15.75));
    EXPECT_EQ(r.texto("Tomador"), "ANA RUIZ");
    // ORDINARIO and PRORRATA depend on the key before them: PRODUCCION makes them "P", while an
    // empty key or CARTERA makes them "C". SUPLEMENTO and EXTORNO give "S" and "E" with a key that
    // means nothing, and an unknown class leaves the type empty.
    const std::vector<std::tuple<QString, QString, QString>> tipos = {
        {"PRODUCCION", "PRORRATA", "P"}, {"", "ORDINARIO", "C"}, {"CARTERA", "PRORRATA", "C"},
        {"X", "SUPLEMENTO", "S"},        {"X", "EXTORNO", "E"},  {"PRODUCCION", "OTRA", ""}};
    for (const auto &[clave, clase, tipo] : tipos)
        EXPECT_EQ(c.LeerRecibo(linea(clave, clase, "01/07/2013", "1")).texto("TipRec"), tipo)
            << clase.toStdString();
    // Two years apart, and still "A": a span longer than a year does not leave the period empty.
    EXPECT_EQ(c.LeerRecibo(linea("", "", "01/01/2015", "1")).texto("Periodo"), "A");
    // An empty commission is null, unlike text that is not a number, which raises an error.
    EXPECT_TRUE(c.LeerRecibo(linea("", "", "01/07/2013", "")).valor("Comision").isNull());
    // Splitting stops at the thirteenth ";", so whatever follows stays in one piece. A further ";"
    // is not taken as a new column but spoils the number.
    EXPECT_EQ(test::ErrorDe([&] { c.LeerRecibo(linea("", "", "01/07/2013", "1;5")); }),
              "'1;5' no es un valor numérico válido.");
    // A column counts only when a ";" closes it: "b" has none and reads as empty. Columns that are
    // absent also come back as empty text, so asking for them by index stays within the list.
    EXPECT_EQ(ColumnasChartis("a;b").mid(0, 3), (QStringList{"a", "", ""}));
    EXPECT_EQ(c.Definicion().cabecera, 1); // its first line is a header
}

// The three readers share one set of values. The same line builder serves them all, and only the
// positions and the length change.
TEST(CadenixLectoresFinales, Aviva2012Marks)
{
    TCadenixAviva2012C c;
    TCadenixAviva2012B b;
    TCadenixAviva2012A a;
    // The B and A layout; C is the same shifted by 49 after wider numbers.
    auto linea = [](int corrimiento, int largo, const QString &marca) {
        const int s = corrimiento;
        return LineaFija(largo, {{9 + (s ? 17 : 0), "POL00001"},
                                 {18 + (s ? 33 : 0), "REC00001"},
                                 {27 + s, "2025030120260301"},
                                 {47 + s, marca},
                                 {92 + s, "000012345000000500000000000000000300000001200"},
                                 {137 + s, "000000000000013745000001500"}});
    };
    const TRegistroCadenix rb = b.LeerRecibo(linea(0, 306, "V"));
    EXPECT_EQ(rb.texto("PolCia"), "POL00001");
    EXPECT_EQ(rb.texto("RecCia"), "REC00001");
    EXPECT_EQ(rb.fecha("FecVto"), QDate(2026, 3, 1));
    EXPECT_EQ(rb.dinero("PrimaNeta"), eur(123.45));
    EXPECT_EQ(rb.dinero("Bonifica"), eur(5));
    EXPECT_EQ(rb.dinero("Consorcio"), eur(3));
    EXPECT_EQ(rb.dinero("Impuesto"), eur(12));
    EXPECT_EQ(rb.dinero("PrimaTotal"), eur(137.45));
    EXPECT_EQ(rb.dinero("Comision"), eur(15));
    // Comparing the whole set of values ties both readers to the same layout, although this line
    // has 282 characters and the other had 306.
    EXPECT_EQ(a.LeerRecibo(linea(0, 282, "V")).valores, rb.valores);
    const TRegistroCadenix rc = c.LeerRecibo(linea(49, 283, "V"));
    EXPECT_EQ(rc.dinero("PrimaTotal"), eur(137.45));
    EXPECT_EQ(rc.texto("PolCia"), "POL00001");
    // The casts give both pointers one type, which a braced list in a range loop needs. Both
    // readers then get the same 282-character line, so the mark alone decides, and only a capital
    // "V" is accepted.
    for (const TCadenixLectorRecibos *lector :
         {(TCadenixLectorRecibos *)&b, (TCadenixLectorRecibos *)&a})
        for (const auto &[marca, es] :
             std::vector<std::pair<QString, bool>>{{"V", true}, {"v", false}, {"X", false}})
            EXPECT_EQ(lector->Definicion().esRegistro(linea(0, 282, marca)), es);
    EXPECT_TRUE(c.Definicion().esRegistro(linea(49, 283, "V")));
    // The length is the one used for C, but the "V" stands at 47. At 96 this line has a digit of
    // the net premium, so it is no receipt.
    EXPECT_FALSE(c.Definicion().esRegistro(linea(0, 283, "V")));
    // A line that ends before the mark is refused quietly and must not raise an error.
    EXPECT_FALSE(b.Definicion().esRegistro("cabecera"));
}

TEST(CadenixLectoresFinales, LibertyFixedFields)
{
    TCadenixLiberty l;
    // The 66 zeros from 61 run up to 126 and so cover the bonus at 116. The bonus survives because
    // it is written after them; moving it to a position before 61 in the list would change
    // nothing, as the pieces are keyed by position.
    const QString linea = LineaFija(233, {{1, "REC0000001"},
                                          {11, "POL000000001"},
                                          {33, "20250301"},
                                          {41, "P20260301"},
                                          {50, "00000012345"},
                                          {61, QString(66, '0')},
                                          {116, "00000001000"},
                                          {127, QString(22, '0')},
                                          {149, "ANA RUIZ"},
                                          {218, "101"},
                                          {221, "0000012000034"}});
    const TRegistroCadenix r = l.LeerRecibo(linea);
    EXPECT_EQ(r.texto("PolCia"), "POL000000001");
    EXPECT_EQ(r.fecha("FecVto"), QDate(2026, 3, 1));
    EXPECT_EQ(r.dinero("PriNet"), eur(123.45));
    EXPECT_EQ(r.dinero("Bonifica"), eur(10));
    EXPECT_EQ(r.texto("Tomador"), "ANA RUIZ");
    EXPECT_TRUE(r.logico("CobCia"));
    // The three characters at 218 are two fields: "1" is the collection mark and "01" the office.
    // In the same way the thirteen digits at 221 split into 0000012 and 000034.
    EXPECT_EQ(r.entero("OfiAge"), 1);
    EXPECT_EQ(r.entero("NumAge"), 12);
    EXPECT_EQ(r.entero("Colaborador"), 34);
    for (int largo : {232, 233, 234})
        EXPECT_EQ(l.Definicion().esRegistro(LineaFija(largo)), largo == 233);
    // replace counts from 0 while the layout counts from 1, so index 218 is position 219, the
    // office, and the collection mark stays intact.
    EXPECT_EQ(test::ErrorDe([&] { l.LeerRecibo(QString(linea).replace(218, 2, "XX")); }),
              "'XX' no es un valor entero válido");
}

TEST(CadenixLectoresFinales, Liberty2013Columns)
{
    TCadenixLiberty2013 l;
    // Columns count from 1, and those not listed are filled with "x" and their number. The
    // replacements further down rely on finding x11 and x16.
    auto linea = [](const QString &tipo, const QString &frecuencia, const QString &prima) {
        return LineaColumnas(17, {{3, "7"},
                                  {5, " 123 "},
                                  {6, "R1"},
                                  {7, tipo},
                                  {8, "DOMICILIAD"},
                                  {9, "20130115"},
                                  {10, frecuencia},
                                  {12, prima},
                                  {17, "1,50"}});
    };
    const TRegistroCadenix r = l.LeerRecibo(linea("NB", "4", "12,50"));
    EXPECT_EQ(r.entero("CodCia"), 7);
    EXPECT_EQ(r.texto("PolCia"), "123");
    EXPECT_EQ(r.texto("TipRec"), "P");
    EXPECT_TRUE(r.logico("CobCia"));
    // The expiry is worked out, not read: frequency 4 means four payments a year, so three months
    // are added to 2013-01-15.
    EXPECT_EQ(r.fecha("FecVto"), QDate(2013, 4, 15));
    EXPECT_EQ(r.dinero("PriNet"), eur(12.5));
    EXPECT_EQ(r.dinero("Retencion"), eur(1.5));
    EXPECT_EQ(l.LeerRecibo(linea("EN", "3", "abc")).texto("TipRec"), "S");
    // A frequency of 3 has no expiry in this reader, though the receipt itself is still read.
    EXPECT_FALSE(l.LeerRecibo(linea("EN", "3", "abc")).fecha("FecVto").isValid());
    // A premium that is not a number becomes zero here instead of stopping the read.
    EXPECT_EQ(l.LeerRecibo(linea("XX", "0", "abc")).dinero("PriNet"), eur(0));
    // The frequency divides the year: 1 adds twelve months, 2 adds six and 12 adds one. 0 leaves
    // the date as it is, and 5 gives an invalid date.
    const std::vector<std::pair<int, QDate>> vtos = {
        {0, {2013, 1, 15}}, {1, {2014, 1, 15}}, {2, {2013, 7, 15}}, {12, {2013, 2, 15}}, {5, {}}};
    for (const auto &[f, vto] : vtos)
        EXPECT_EQ(VencimientoLiberty2013(QDate(2013, 1, 15), f), vto) << f;
    // An unquoted holder name with a blank shifts the columns after it.
    const TRegistroCadenix c = l.LeerRecibo(QString(linea("NB", "4", "12,50"))
                                                .replace(";x11;", ";ANA RUIZ;")
                                                .replace(";x16;", ";2,00;"));
    // The blank in ANA RUIZ makes two columns of one, so column 12 now holds RUIZ, which is no
    // number and gives 0. Column 17 receives the 2,00 that was written in column 16.
    EXPECT_EQ(c.dinero("PriNet"), eur(0));
    EXPECT_EQ(c.dinero("Retencion"), eur(2));
    // Only twelve columns are given, while the retention is in column 17. A short line is an
    // error, not a receipt with gaps.
    EXPECT_TRUE(test::ErrorDe([&] {
                    l.LeerRecibo("a;b;1;p;q;r;NB;D;20130101;1;x;1");
                }).contains("falta la columna"));
}

TEST(CadenixLectoresFinales, NacionalSuizaElementsByName)
{
    QTemporaryDir dir;
    // The elements are deliberately out of the reader's order, with NUMERO ahead of NUMERO_POLIZA,
    // so that reading by sequence would swap the two.
    const QString ruta = test::FicheroCadenix(
        dir.filePath("ns.xml"),
        {"<RECIBOS>",
         "<RECIBO><NUMERO>R1</NUMERO><IMPORTE_TOTAL>121,50</IMPORTE_TOTAL>"
         "<EFECTO>01/03/2025</EFECTO><VENCIMIENTO>01/03/2026</VENCIMIENTO>"
         "<NUMERO_POLIZA>P1</NUMERO_POLIZA><IMPORTE_PRIMA_NETA_COMIS>100,00"
         "</IMPORTE_PRIMA_NETA_COMIS><IMPORTE_COMISION>15,25</IMPORTE_COMISION></RECIBO>",
         "<OTRO><numero_poliza>P2</numero_poliza><NUMERO>R2</NUMERO></OTRO>", "</RECIBOS>"});
    TCadenixNacionalSuiza n;
    const QStringList recibos = n.Definicion().carga(ruta);
    // Each child of the root is a receipt whatever its name, which is why OTRO counts as well.
    ASSERT_EQ(recibos.size(), 2);
    const TRegistroCadenix r = n.LeerRecibo(recibos[0]);
    EXPECT_EQ(r.texto("PolCia"), "P1");
    EXPECT_EQ(r.texto("RecCia"), "R1");
    EXPECT_EQ(r.fecha("FecEfe"), QDate(2025, 3, 1));
    EXPECT_EQ(r.dinero("PrimaTotal"), eur(121.5));
    EXPECT_EQ(r.dinero("Comision"), eur(15.25));
    // The entries follow the order in which the reader asks for its fields, not the order of the
    // elements in the XML.
    EXPECT_EQ(n.Registro.first(), "PolCia=P1");
    const TRegistroCadenix s = n.LeerRecibo(recibos[1]);
    EXPECT_EQ(s.texto("PolCia"), ""); // names are exact
    EXPECT_EQ(s.texto("RecCia"), "R2");
    // An absent element is empty text for a text field, null for an amount and an invalid value
    // for a date.
    EXPECT_TRUE(s.valor("Comision").isNull());
    EXPECT_FALSE(s.valor("FecEfe").isValid());
    // The unclosed elements must be noticed on loading, before any receipt is handed out, and the
    // message names the file.
    EXPECT_TRUE(test::ErrorDe([&] {
                    n.Definicion().carga(
                        test::FicheroCadenix(dir.filePath("mal.xml"), {"<RECIBOS><RECIBO>"}));
                }).contains("mal.xml no es un XML válido"));
}

TEST(CadenixLectoresFinales, Mutuas)
{
    TCadenixMutuaGeneral g;
    const TRegistroCadenix r =
        g.LeerRecibo("12;POL 1 ;15-01-2024;15-01-2025;REC.1;ANA RUIZ;1.234,50;1.000,00;150,5");
    EXPECT_EQ(r.entero("Ramo"), 12);
    EXPECT_EQ(r.texto("PolCia"), "POL 1");
    // The point is taken out of the receipt number, whereas the blank inside "POL 1" stays and
    // only the outer one goes.
    EXPECT_EQ(r.texto("RecCia"), "REC1");
    EXPECT_EQ(r.fecha("FecVto"), QDate(2025, 1, 15));
    // Points are accepted as thousands marks by this reader: 1.234,50 is 1234.5.
    EXPECT_EQ(r.dinero("Total"), eur(1234.5));
    EXPECT_EQ(r.dinero("Comision"), eur(150.5));
    EXPECT_TRUE(g.Registro.contains("Comision=150,5"));
    // Column 3 holds "xx", which is no date, and columns 1 and 7 are empty. All three must end as
    // null without an error.
    const TRegistroCadenix v = g.LeerRecibo(";P;xx;;R;T;;1;2");
    EXPECT_TRUE(v.valor("FecEfe").isNull()); // the empty date, one way for every reader
    EXPECT_TRUE(v.valor("Ramo").isNull());
    EXPECT_TRUE(v.valor("Total").isNull());
    EXPECT_EQ(test::ErrorDe([&] { g.LeerRecibo("1;P;;;R;T;abc;1;2"); }),
              "'abc' no es un valor numérico válido.");
    // Eight columns, one short of the commission in the ninth.
    EXPECT_TRUE(test::ErrorDe([&] { g.LeerRecibo("1;P;;;R;T;1;1"); }).contains("falta la columna"));

    TCadenixMutuaLevante l;
    auto levante = [](const QString &periodo, const QString &total) {
        return LineaColumnas(24, {{2, " P-1"},
                                  {3, total},
                                  {4, "100,00"},
                                  {7, "01/01/2025"},
                                  {8, "01/01/2024"},
                                  {9, "R-1"},
                                  {11, "S"},
                                  {12, "15,00"},
                                  {13, "2,25"},
                                  {24, periodo}});
    };
    const TRegistroCadenix e = l.LeerRecibo(levante("Cuetrimestral", "106,00"));
    // The leading blank of the policy is kept, unlike in Mutua General.
    EXPECT_EQ(e.texto("PolCia"), " P-1");
    EXPECT_EQ(e.texto("ForPago"), "C");
    // The start is taken from column 8; column 7 holds a date one year later.
    EXPECT_EQ(e.fecha("FecEfe"), QDate(2024, 1, 1));
    EXPECT_EQ(e.dinero("Total"), eur(106));
    EXPECT_EQ(e.dinero("Irpf"), eur(2.25));
    // This reader leaves Registro empty even after a successful read.
    EXPECT_TRUE(l.Registro.isEmpty());
    const std::vector<std::pair<QString, QString>> periodos = {{"SEMESTRAL", "S"},
                                                               {"trimestral", "T"},
                                                               {"Mensual", "M"},
                                                               {"CUATRIMESTRAL", "A"},
                                                               {"", "A"}};
    for (const auto &[p, letra] : periodos)
        EXPECT_EQ(l.LeerRecibo(levante(p, "1")).texto("ForPago"), letra) << p.toStdString();
    // A thousands mark makes the amount unreadable here, and that means zero and not an error.
    EXPECT_EQ(l.LeerRecibo(levante("", "1.106,00")).dinero("Total"), eur(0));
    EXPECT_TRUE(
        test::ErrorDe([&] { l.LeerRecibo(LineaColumnas(23, {})); }).contains("falta la columna"));

    TCadenixMutuaPropietarios p;
    auto prop = [](const QString &periodo) {
        return LineaFija(789, {{41, "POL000001"},
                               {50, "REC00000001"},
                               {63, periodo},
                               {150, "01/03/2025"},
                               {169, "31/02/2026"},
                               {209, "     100,50"},
                               {222, "      6,00"},
                               {235, "1.015,00"},
                               {292, "C"},
                               {789, "S"}});
    };
    const TRegistroCadenix q = p.LeerRecibo(prop("12"));
    EXPECT_EQ(q.texto("RecCia"), "REC00000001");
    EXPECT_EQ(q.texto("ForPago"), "M");
    // 31/02/2026 is well formed but does not exist in the calendar, so the date is null.
    EXPECT_TRUE(q.valor("FecVto").isNull());
    EXPECT_EQ(q.dinero("PriNet"), eur(100.5));
    EXPECT_EQ(q.dinero("ComBruta"), eur(0)); // a thousands separator
    EXPECT_TRUE(q.logico("Domicilia"));
    // The number is the count of payments a year: 12 is monthly, 4 quarterly, 3 every four months,
    // 2 half-yearly. Anything else, text included, falls back to "A".
    for (const auto &[n, letra] : std::vector<std::pair<QString, QString>>{
             {" 1", "A"}, {" 2", "S"}, {" 3", "C"}, {" 4", "T"}, {"xx", "A"}, {" 6", "A"}})
        EXPECT_EQ(p.LeerRecibo(prop(n)).texto("ForPago"), letra) << n.toStdString();
    // A line of 300 blanks ends long before position 789. The reader must cope with the missing
    // end and answer false.
    EXPECT_FALSE(p.LeerRecibo(LineaFija(300)).logico("Domicilia"));
}

} // namespace
