// The new readers end to end through the import master: recognition, the check pass with its
// incidents, receipts created with balanced entries, and the policy imports that create the
// broker's clients, insured objects, policies and guarantees.

#include "DatosCadenix.h"
#include "accounting/core/DCnt.h"
#include "import/CadenixMaestro.h"
#include "platform/sys/IniFile.h"
#include "receipts/MotorRecibo.h"
#include "support/QtPrint.h"

#include <QProgressBar>
#include <gtest/gtest.h>

namespace {

using test::eur;
using test::LineaColumnas;
using test::LineaFija;
using test::LineaGroupama;

// A query's rows, read by column name.
struct Filas
{
    // Held by value, so a Filas keeps the rows as they were when the query ran; after another
    // import the query has to be repeated, as the Groupama test does. Used inline, as in
    // filas(sql)[0].texto(...), the temporary lives to the end of the full expression, which is
    // long enough to read one value.
    db::ResultSet rs;
    int size() const { return int(rs.rows.size()); }
    FilaResultado operator[](int i) const { return FilaResultado(rs, i); }
};

// Fixture for driving TCadenixMaestro from a written file to the rows it leaves in the database.
// SetUp stores the insurer for the formats used, analiza runs recognition and the check pass with
// one kind of content chosen, and the test then calls ImportarFichero and reads the result through
// filas. Incidents and checked receipts are read from the temporary database (DBTemp), imported
// rows from Base, so a test can look at either pass apart.
class CadenixImportacionTest : public test::CadenixFixture
{
protected:
    // Writes the insurer's code under each listed format in the Cadenix section of the ini.
    // IdentificarFichero takes CodigoCompania from there, and analiza expects it to equal kCia, so
    // a test for another format has to store its own assignment first, as RemainingReadersEndToEnd
    // does.
    void SetUp() override
    {
        CadenixFixture::SetUp();
        // A return inside the base SetUp does not stop this one, so a skip or fatal failure there
        // must be looked for here before the ini is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char *formato : {"2", "3", "5", "30", "9", "12", "13", "14", "15", "19", "26"})
            sys::IniFile(ini()).writeString("Cadenix", formato, QString::number(kCia));
    }

    // Runs a query on the main database with its values bound by name, so a value holding a quote,
    // such as Daños D'agua, needs no escaping.
    Filas filas(const QString &sql, const db::Params &p = {})
    {
        return {app().Base().select(sql, p)};
    }

    // Recognises the file as the format, analyses the pass and answers the master.
    std::unique_ptr<TCadenixMaestro> analiza(const QString &ruta, const char *formato,
                                             bool polizas = false)
    {
        // The master gets both databases and the accounting object, and a fixed today of 1 June in
        // the fixture's year, so that no result depends on the day the tests run.
        auto m = std::make_unique<TCadenixMaestro>(app().Base(), app().DBTemp(), &cnt());
        m->ArchivoIni = ini();
        m->hoy = Fecha(6, 1);
        // EXPECT and not ASSERT: the fatal form returns without a value and so does not compile in
        // a function that returns the master. After a failed recognition the analysis still runs,
        // and the streamed format tells which file it was.
        EXPECT_TRUE(m->IdentificarFichero(ruta)) << formato;
        EXPECT_EQ(m->CodigoFormato, formato);
        EXPECT_EQ(m->CodigoCompania, QString::number(kCia));
        // Exactly one of the two passes is chosen, so a file holding policies and receipts alike,
        // as Groupama's does, is read for one of them at a time.
        m->PolizasElegidas = polizas;
        m->RecibosElegidos = !polizas;
        // The returned flag is left aside, since many of these files hold incidents on purpose;
        // the callers check ContarIncidencias, Importables or the rows instead. An exception
        // thrown by a reader would go straight through to the test.
        m->AnalizarFichero(nullptr);
        return m;
    }
};

// One Zurich record of 644 characters. LineaFija's keys are positions counted from 1. Amounts
// carry three implied decimals: 000000000213000 at 251 comes out as 213 and 000000000004500 at 291
// as 4.50. The type at 122 decides whether the import takes the record.
QString zurich(const QString &tipo, const QString &poliza, const QString &recibo)
{
    return LineaFija(644, {{1, "04"},
                           {42, recibo},
                           {76, poliza},
                           {98, "20250301"},
                           {106, "20260301"},
                           {122, tipo},
                           {148, "S"},
                           {164, "BD"},
                           {189, "00000000000200000"},
                           {206, "000000000001000"},
                           {221, "000000000012000"},
                           {236, "000000000000000"},
                           {251, "000000000213000"},
                           {271, "000000000030000"},
                           {286, "01500"},
                           {291, "000000000004500"}});
}

TEST_P(CadenixImportacionTest, ZurichImportsOnlyProductionAndPortfolio)
{
    // The broker's numbers have a ZU- prefix and eight digits while the file gives fourteen,
    // 00000000012345 for ZU-00012345, so the match has to bridge both the prefix and the extra
    // zeros.
    const int p1 = poliza("ZU-00012345");
    const int p2 = poliza("ZU-00022222");
    auto m = analiza(fichero("zurich.txt", {"01 cabecera", zurich("2", "00000000012345", "R1"),
                                            zurich("3", "00000000022222", "R2"),
                                            zurich("1", "00000000099999", "R3"), "09 fin"}),
                     "2");
    // Every record is checked, the supplement too; the unknown policy is an incident.
    EXPECT_EQ(m->ContarIncidencias(), 1);
    // The first and last lines are no records. Of the three that are, R3's policy is unknown,
    // which leaves two importable; the import then takes R1, of type 2, and leaves out R2, of type
    // 3. That is why Importables and Importados differ with no failure between them.
    EXPECT_EQ(m->Importables, 2);
    m->ImportarFichero(nullptr, Fecha(6, 15));
    EXPECT_EQ(m->Importados, 1);
    const Filas pol = filas("SELECT * FROM Poliza WHERE Codigo = :c", {{":c", p1}});
    EXPECT_EQ(pol[0].texto("ForPago"), "S");
    EXPECT_EQ(pol[0].dinero("Prima"), eur(200));
    EXPECT_EQ(pol[0].dinero("RecExt"), eur(0));
    // The policy of the record left out must stay untouched as well: its receipt number is still
    // empty.
    EXPECT_EQ(d->lee("Poliza", p2, "RecCia").toString(), "");
    const Filas rec = filas("SELECT * FROM Recibo");
    ASSERT_EQ(rec.size(), 1);
    EXPECT_EQ(rec[0].entero("Poliza"), p1);
    EXPECT_EQ(rec[0].texto("TipRec"), "C");
    EXPECT_EQ(rec[0].dinero("Total"), eur(213));
    EXPECT_EQ(rec[0].dinero("IRA"), eur(4.5));
    EXPECT_TRUE(Asiento("SRC", rec[0].entero("Codigo")).has_value());
    ExpectTodosCuadran();
}

TEST_P(CadenixImportacionTest, GroupamaReceiptsFollowThePolicysDates)
{
    // The policy's current receipt runs from 1 March to 1 September. The first file brings one
    // effective 1 December of the year before, the second one that starts on 1 September, where
    // the current one ends, so both sides of the date comparison are tried on the same policy.
    const int p = poliza("000000054321");
    app().Base().exec("UPDATE Poliza SET EfeRecibo = :e, VtoRecibo = :v WHERE Codigo = :c",
                      {{":e", Fecha(3, 1)}, {":v", Fecha(9, 1)}, {":c", p}});
    // An older receipt moves the start back and leaves the current receipt's dates.
    auto m = analiza(fichero("groupama.txt",
                             {LineaGroupama("000000054321", "R-OLD", "20241201"), LineaFija(525)}),
                     "5");
    EXPECT_EQ(m->Importables, 1);
    m->ImportarFichero(nullptr, Fecha(6, 15));
    EXPECT_EQ(m->Importados, 1);
    // Even the older receipt updates the policy's amounts and its FecAlta and FecPro; what it must
    // not replace are EfeRecibo and VtoRecibo, which still describe the later period.
    Filas pol = filas("SELECT * FROM Poliza WHERE Codigo = :c", {{":c", p}});
    EXPECT_EQ(pol[0].fecha("FecAlta"), QDate(2024, 12, 1));
    EXPECT_EQ(pol[0].fecha("FecPro"), QDate(2024, 12, 1));
    EXPECT_EQ(pol[0].fecha("EfeRecibo"), Fecha(3, 1));
    EXPECT_EQ(pol[0].fecha("VtoRecibo"), Fecha(9, 1));
    EXPECT_EQ(pol[0].dinero("Prima"), eur(30));
    EXPECT_EQ(pol[0].dinero("RecExt"), eur(3.3)); // the surcharges and the premium tax
    EXPECT_EQ(pol[0].dinero("Bonifica"), eur(-1.5));
    EXPECT_EQ(pol[0].dinero("Total"), eur(40.5));

    // A later one, collected by the insurer, becomes the current receipt.
    m = analiza(fichero("groupama.txt",
                        {LineaGroupama("000000054321", "R-NEW", "20250901", {{-1, "000999"}})}),
                "5");
    // The key -1 in this second line is no position but a special entry of the line builder; with
    // 000999 there the receipt comes out as collected by the insurer, as rec[1] shows below.
    m->ImportarFichero(nullptr, Fecha(6, 15));
    pol = filas("SELECT * FROM Poliza WHERE Codigo = :c", {{":c", p}});
    EXPECT_EQ(pol[0].fecha("EfeRecibo"), Fecha(9, 1));
    EXPECT_EQ(pol[0].fecha("VtoRecibo"), QDate(2026, 1, 1));
    const Filas rec = filas("SELECT * FROM Recibo ORDER BY Codigo");
    ASSERT_EQ(rec.size(), 2);
    EXPECT_EQ(rec[0].texto("TipRec"), "C");
    EXPECT_FALSE(rec[0].logico("CobCia"));
    EXPECT_EQ(rec[0].dinero("IRA"), eur(0.6));
    EXPECT_TRUE(rec[1].logico("CobCia"));
    ExpectTodosCuadran();
}

// Each key of a table's rows, with how many rows hold it.
QStringList veces(db::Database &base, const QString &tabla, const QString &campo)
{
    // Answers entries such as "R1 x1", sorted by key so that they can be compared with a fixed
    // list; a record stored twice would show as "R1 x2". The condition leaves out empty keys and
    // null ones too, since a comparison with null is not true in SQL. Table and column names
    // cannot be bound as parameters, so they are put into the text and must come from literals.
    QStringList r;
    for (const auto &f : base.select(QStringLiteral("SELECT %1, COUNT(*) FROM %2 WHERE %1 <> '' "
                                                    "GROUP BY %1 ORDER BY %1")
                                         .arg(campo, tabla))
                             .rows)
        r << f.value(0).toString() + " x" + f.value(1).toString();
    return r;
}

// An import run again after its analysis (Importar pressed again once a run stopped, or
// another run of the same file since) stores nothing an earlier run stored: a policy file's
// policies, clients and insured objects, and a receipt file's receipts.
TEST_P(CadenixImportacionTest, AnImportRunAgainStoresEachRecordOnce)
{
    // The second line changes the NIF at 128 and the object at 277, so the two policies share
    // neither client nor insured object, and each of the six expected keys belongs to a single
    // record.
    auto m =
        analiza(fichero("groupama.txt", {LineaGroupama("000000000001", "R1", "20250201"),
                                         LineaGroupama("000000000003", "R3", "20250201",
                                                       {{128, "33333333P"}, {277, "GARAJE"}})}),
                "5", true);
    EXPECT_EQ(m->Importables, 2);
    // Joins three lists in a fixed order, policies, then clients by NIF, then objects, each sorted
    // within itself; the expected list must keep that order.
    auto grabado = [&] {
        return veces(app().Base(), "Poliza", "Poliza") + veces(app().Base(), "Cliente", "Nif") +
               veces(app().Base(), "Patrimo", "Patrimonio");
    };
    const QStringList una{"000000000001 x1", "000000000003 x1", "11111111H x1",
                          "33333333P x1",    "GARAJE x1",       "VIVIENDA x1"};
    // Both runs use the same master without a new analysis, so the second starts from the records
    // the check pass had found importable. It must notice by itself that they are stored:
    // Importados goes back to 0, and the records passed over are not listed as failures.
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        m->ImportarFichero(nullptr, Fecha(6, 15));
        EXPECT_EQ(m->Importados, vez == 1 ? 2 : 0);
        EXPECT_TRUE(m->Fallos.empty());
        EXPECT_EQ(grabado(), una);
    }

    // Receipts: every reader writes them in one place.
    poliza("G01000012345");
    // The Generali reader puts G01 before the nine digits of the file, so r2's 000054321 finds
    // this policy, while r1 keeps the line's default number and finds the other.
    poliza("G01000054321");
    test::Linea1475 r1, r2;
    r1.recibo = "R1";
    r2.poliza = "000054321";
    r2.recibo = "R2";
    auto r = analiza(fichero("generali.txt", {r1.texto(), r2.texto()}), "23");
    EXPECT_EQ(r->Importables, 2);
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        r->ImportarFichero(nullptr, Fecha(6, 15));
        EXPECT_EQ(r->Importados, vez == 1 ? 2 : 0);
        EXPECT_TRUE(r->Fallos.empty());
        EXPECT_EQ(veces(app().Base(), "Recibo", "RecCia"), (QStringList{"R1 x1", "R2 x1"}));
    }
    ExpectTodosCuadran();
}

// A branch code that is no whole number, which the policy import reads as one, is an incident
// of its policy in the analysis, and the rest of the file imports whole.
TEST_P(CadenixImportacionTest, GroupamaBranchCodeThatIsNoWholeNumberIsAnIncident)
{
    // Three policies with different NIFs and objects, and 3A as the branch at position 58 of the
    // middle one. Its place between two good records shows that the analysis goes on after the bad
    // value instead of ending there.
    auto m = analiza(
        fichero("groupama.txt", {LineaGroupama("000000000001", "R1", "20250201"),
                                 LineaGroupama("000000000002", "R2", "20250201",
                                               {{58, "3A"}, {128, "22222222J"}, {277, "LOCAL"}}),
                                 LineaGroupama("000000000003", "R3", "20250201",
                                               {{128, "33333333P"}, {277, "GARAJE"}})}),
        "5", true);
    const db::ResultSet inc = app().DBTemp().select(
        "SELECT Tipo, Referencia, Mensaje, Detalle, Ubicacion FROM tblCadenixInforme");
    ASSERT_EQ(inc.rows.size(), 1);
    EXPECT_EQ(inc.rows[0].value(0).toInt(), 4);
    EXPECT_EQ(inc.rows[0].value(1).toString(), "000000000002");
    EXPECT_EQ(inc.rows[0].value(2).toString(),
              QStringLiteral("Valor no válido: campo CodRam: '3A' no es un valor entero válido."));
    EXPECT_EQ(inc.rows[0].value(3).toString(), QStringLiteral("La póliza no será importada."));
    EXPECT_EQ(inc.rows[0].value(4).toString(), QStringLiteral("Línea 2"));
    // Three records less the one with the incident. Being left out covers everything the record
    // would create: the checks below find neither its policy nor its client 22222222J.
    EXPECT_EQ(m->Importables, 2);
    m->ImportarFichero(nullptr, Fecha(6, 15));
    EXPECT_EQ(m->Importados, 2);
    EXPECT_EQ(veces(app().Base(), "Poliza", "Poliza"),
              (QStringList{"000000000001 x1", "000000000003 x1"}));
    EXPECT_EQ(veces(app().Base(), "Cliente", "Nif"), (QStringList{"11111111H x1", "33333333P x1"}));
}

std::map<int, QString> reciboAllianz(const QString &poliza, const QString &aplicacion,
                                     const QString &recibo)
{
    // Columns by number. 17, 25 and 33 each open a block, and the seven amounts of the block
    // follow it, at 18 to 24, 26 to 32 and 34 to 40. The policy's number and its application are
    // in separate columns, which the reader joins with a slash.
    std::map<int, QString> c = {
        {1, "10"},       {2, "200"},   {3, "3"},           {4, "AU"},          {5, poliza},
        {6, aplicacion}, {7, recibo},  {8, "AUTOS"},       {9, "A"},           {10, "C"},
        {11, "C"},       {12, "Ruiz"}, {14, "01/02/2025"}, {15, "01/03/2025"}, {16, "01/03/2026"},
        {17, "S1"},      {25, "S2"},   {33, "S3"}};
    // The three blocks are filled alike, so any sum the reader makes over them is three times one
    // amount, and a block left out would show at once.
    for (int g : {18, 26, 34}) {
        // Commission, net premium, bonus, surcharge, Consorcio, taxes, withholding.
        const char *importes[] = {"5,00", "100,00", "0", "1,00", "0,50", "6,00", "0,75"};
        for (int i = 0; i < 7; ++i)
            c[g + i] = QString::fromLatin1(importes[i]);
    }
    return c;
}

TEST_P(CadenixImportacionTest, AllianzReceiptFilesAndTheirPolicyNumbers)
{
    // The file's 000123456 with application 2 has to find 123456/2, that is, without its leading
    // zeros. The second receipt's policy does not exist.
    const int p1 = poliza("123456/2");
    app().Base().exec("UPDATE Poliza SET CobCia = :t WHERE Codigo = :c",
                      {{":t", false}, {":c", p1}});
    const QString cabecera = LineaColumnas(44, {{1, "SUCURSAL"}, {4, "RAMO"}});
    auto m = analiza(
        fichero("allianz.csv", {cabecera, LineaColumnas(44, reciboAllianz("000123456", "2", "R1")),
                                LineaColumnas(44, reciboAllianz("000999", "0", "R2")), "0000002"}),
        "3");
    // Two rows from four lines: the header and the closing 0000002 are no records, while the
    // receipt of the unknown policy does get its row here although it cannot be imported.
    EXPECT_EQ(app().DBTemp().scalar("SELECT COUNT(*) FROM tblCadenixRecibo").toInt(), 2);
    EXPECT_EQ(m->Importables, 1);
    m->ImportarFichero(nullptr, Fecha(6, 15));
    const Filas rec = filas("SELECT * FROM Recibo");
    ASSERT_EQ(rec.size(), 1);
    EXPECT_EQ(rec[0].dinero("Prima"), eur(300));
    // Each block gives 100 + 0 + 1 + 0.50 + 6 = 107.50, and three of them 322.50. In the same way
    // the commission is 3 x 5 = 15 and the withholding 3 x 0.75 = 2.25.
    EXPECT_EQ(rec[0].dinero("Total"), eur(322.5));
    EXPECT_EQ(rec[0].dinero("ComA"), eur(15));
    EXPECT_EQ(rec[0].dinero("IRA"), eur(2.25));
    EXPECT_FALSE(rec[0].logico("CobCia")); // the policy's, not the file's state
    ExpectTodosCuadran();

    // The 2013 file: number/1 when the broker only has that one; the application otherwise.
    poliza("777/1");
    // Here the stored number has its leading zeros and must be matched with them, unlike 123456/2
    // above.
    poliza("0012345/3");
    // The records come from the same builder as those of format 3; what sets this file apart is
    // its fixed-width header, with titles at positions 1, 29 and 34, which is there for the file
    // to be recognised as 30.
    const QString cabecera2013 = LineaFija(601, {{1, "SUCURSAL"}, {29, "RAMO"}, {34, "POLIZA"}});
    m = analiza(fichero("allianz2013.csv",
                        {cabecera2013, LineaColumnas(44, reciboAllianz("777", "0", "R7")),
                         LineaColumnas(44, reciboAllianz("0012345", "3", "R8"))}),
                "30");
    EXPECT_EQ(m->ContarIncidencias(), 0);
    const db::ResultSet w =
        app().DBTemp().select("SELECT PolCia FROM tblCadenixRecibo ORDER BY PolCia");
    ASSERT_EQ(w.rows.size(), 2); // the header line is no record
    // Sorted by number, so the order is the reverse of the file's. The file gave 777 with
    // application 0, and the number stored is the broker's 777/1.
    EXPECT_EQ(w.rows[0].value(0).toString(), "0012345/3");
    EXPECT_EQ(w.rows[1].value(0).toString(), "777/1");
}

// One Allianz policy line; the owner's NIF, branch kind, risk and replaced number vary.
QString polizaAllianz(const QString &numero, const QString &tomador, const QString &nifTom,
                      const QString &nifProp, const QString &codRam, const QString &tipo,
                      const QString &riesgo, const QString &reemplaza = "000000000")
{
    // Text columns carry their own quotes, which the reader has to take off. Columns 12 and 21
    // hold the holder's and the owner's NIF: equal, they give one client, different, two. The
    // owner's postcode XX001 has no province digits on purpose. The premium is in two parts, 39
    // and 41, and the guarantees are pairs of name and value from 44 on.
    std::map<int, QString> c = {{3, "C1"},
                                {4, codRam},
                                {5, numero},
                                {6, "0"},
                                {7, "\"" + tomador + "\""},
                                {8, "\"CALLE MAYOR 1\""},
                                {9, "28001"},
                                {10, "MADRID"},
                                {11, "612345678"},
                                {12, nifTom},
                                {13, "01"},
                                {14, "15/05/1970"},
                                {15, "\"\""},
                                {16, "\"PROPIETARIO, OTRO\""},
                                {17, "\"PLAZA 2\""},
                                {18, "XX001"},
                                {19, "\"SIN PROVINCIA\""},
                                {20, "912345678"},
                                {21, nifProp},
                                {22, "01"},
                                {23, "\"\""},
                                {24, "\"\""},
                                {25, "01/01/2025"},
                                {26, "01/02/2025"},
                                {27, "01/02/2026"},
                                {28, "\"\""},
                                {30, "A"},
                                {31, "\"\""},
                                {36, tipo},
                                {37, "\"" + riesgo + "\""},
                                {39, "100,50"},
                                {41, "20,00"},
                                {43, "0"},
                                {44, "\"INCENDIO\""},
                                {45, "150000"},
                                {46, "\"DAÑOS D'AGUA\""},
                                {47, "3000"},
                                {60, reemplaza},
                                {61, "0"}};
    // The remaining guarantee pairs are present but empty, so each policy brings two guarantees
    // and not eight.
    for (int n = 48; n <= 59; ++n)
        c[n] = "\"\"";
    return LineaColumnas(64, c);
}

TEST_P(CadenixImportacionTest, AllianzPolicyImport)
{
    // The policy that P-HOGAR names as replaced must exist beforehand, because the import links
    // the two in both directions.
    const int vieja = poliza("OLD-1");
    // The insurer's branch list, which the import finds without its path being given to the
    // master. Names come with and without quotes, and 9901 belongs to no policy of the file.
    fichero("ramosc.csv", {"0201;\"HOGAR\"", "1201;AUTOS", "9901;OTROS"});
    const QString cabecera = LineaColumnas(
        64, {{11, "\"TLF TOMADOR\""}, {14, "\"FH NACIMIENTO TOMADOR\""}, {63, "BIC"}});
    const QString ruta = fichero(
        "polizas.csv", {cabecera,
                        polizaAllianz("P-HOGAR", "GARCIA LOPEZ, PEDRO", "12345678Z", "12345678Z",
                                      "0201", "HOGAR", "PISO EN MADRID", "OLD-1"),
                        polizaAllianz("P-AUTO", "TALLERES SUR SA", "B1234567", "87654321X", "1201",
                                      "AUTOS", "1234 BCD     SEAT IBIZA               1.4"),
                        polizaAllianz("P-AUTO2", "TALLERES SUR SA", "B1234567", "87654321X", "1201",
                                      "AUTOS", "1234 BCD     SEAT IBIZA               1.4"),
                        "3"});
    auto m = analiza(ruta, "3", true);
    EXPECT_EQ(m->Contenido, QStringLiteral("Pólizas"));
    EXPECT_EQ(m->Importables, 3);
    m->ImportarFichero(nullptr, Fecha(6, 15));
    EXPECT_EQ(m->Importados, 3);

    // The branch list, and the policies' own branches for this insurer.
    EXPECT_EQ(filas("SELECT * FROM Ramo WHERE CodRCia = '9901'")[0].texto("Ramo"), "OTROS");
    const Filas ramo =
        filas("SELECT * FROM Ramo WHERE CodRCia = '0201' AND Compania = :c", {{":c", kCia}});
    ASSERT_EQ(ramo.size(), 1);
    EXPECT_EQ(ramo[0].texto("Tipo"), "D");

    // Ordered by Codigo, that is, by creation, so the indexes below rest on the order in which the
    // import stores clients: the first policy's holder, then the motor policies' owner, then their
    // holder.
    const Filas cli = filas("SELECT * FROM Cliente WHERE Nif IN ('12345678Z', 'B1234567', "
                            "'87654321X') ORDER BY Codigo");
    ASSERT_EQ(cli.size(), 3); // the first policy's owner is its holder
    EXPECT_EQ(cli[0].texto("Cliente"), "Garcia Lopez, Pedro");
    // The two telephones show the choice of field: 612345678, which begins like a Spanish mobile,
    // goes to Movil, and the owner's 912345678 to Telefono1.
    EXPECT_EQ(cli[0].texto("Movil"), "612345678");
    EXPECT_EQ(cli[0].entero("IDTipo"), 17);
    EXPECT_EQ(cli[0].entero("PerFisJur"), 1);
    // The province is the first two digits of the postcode, 28 from 28001. The owner's XX001 gives
    // none, and the client is stored with province and town 0 instead of being refused.
    EXPECT_EQ(cli[0].entero("Provincia"), 28);
    EXPECT_EQ(cli[0].entero("IDIdioma"), 1);
    EXPECT_EQ(cli[1].texto("Nif"), "87654321X"); // the owner comes before the holder
    EXPECT_EQ(cli[1].texto("Telefono1"), "912345678");
    EXPECT_EQ(cli[1].entero("Provincia"), 0);
    EXPECT_EQ(cli[1].entero("Poblacion"), 0);
    EXPECT_EQ(cli[2].texto("Cliente"), "Talleres Sur Sa");
    EXPECT_EQ(cli[2].entero("PerFisJur"), 2);

    const Filas pol = filas("SELECT * FROM Poliza WHERE Poliza LIKE 'P-%' ORDER BY Codigo");
    ASSERT_EQ(pol.size(), 3);
    EXPECT_EQ(pol[0].texto("Poliza"), "P-HOGAR");
    // The file's two premium parts, 100.50 + 20.00.
    EXPECT_EQ(pol[0].dinero("Prima"), eur(120.5));
    EXPECT_EQ(pol[0].entero("ReeA"), vieja);
    EXPECT_TRUE(pol[0].logico("CobCia"));
    EXPECT_EQ(pol[0].entero("Cobrador"), 0);
    EXPECT_EQ(pol[0].entero("SubAgente"), 1);
    EXPECT_EQ(pol[0].fecha("FecCargo"), Fecha(6, 15));
    EXPECT_EQ(pol[0].texto("Sit"), "V");
    // The other half of the link: the replaced policy points to the new one through ReeS and gets
    // a reason for its cancellation, just as the new one points back through ReeA.
    EXPECT_EQ(d->lee("Poliza", vieja, "ReeS").toInt(), pol[0].entero("Codigo"));
    EXPECT_EQ(d->lee("Poliza", vieja, "MotivoAnula").toInt(), 10);
    // The policy's ConHab is the holder, cli[2]; the owner, cli[1], belongs to the vehicle and is
    // checked on the object below.
    EXPECT_EQ(pol[1].entero("ConHab"), cli[2].entero("Codigo"));

    // Objects by the kind table; the second motor policy reuses the first's vehicle.
    const Filas pat = filas("SELECT * FROM Patrimo ORDER BY IDPatrimonio");
    // Two objects for three policies. The home keeps owner 0, its owner being the holder, while
    // the vehicle points to the separate client created for its owner.
    ASSERT_EQ(pat.size(), 2);
    EXPECT_EQ(pat[0].texto("Tipo"), "P");
    EXPECT_EQ(pat[0].entero("IDPropietario"), 0);
    EXPECT_EQ(pat[1].texto("Tipo"), "V");
    // The risk text is a run of padded columns: the plate loses its inner blank, 1234 BCD to
    // 1234BCD, and the description joins plate, model and version with single blanks, putting the
    // words but not the plate in mixed case.
    EXPECT_EQ(pat[1].texto("MatRef"), "1234BCD");
    EXPECT_EQ(pat[1].texto("Descripcion"), "1234BCD Seat Ibiza 1.4");
    EXPECT_EQ(pat[1].entero("IDPropietario"), cli[1].entero("Codigo"));
    EXPECT_EQ(pol[2].entero("IDPatrimonio"), pat[1].entero("IDPatrimonio"));

    // Guarantees, the one with a quote in its name included.
    EXPECT_EQ(filas("SELECT * FROM Garantia").size(), 2);
    EXPECT_EQ(filas("SELECT * FROM PolGar").size(), 6);
    EXPECT_EQ(filas("SELECT * FROM RamGar").size(), 4);
    EXPECT_EQ(filas("SELECT Valor FROM PolGar pg JOIN Garantia g ON g.Codigo = pg.Garantia "
                    "WHERE g.Garantia = :g AND pg.Poliza = :p",
                    {{":g", QStringLiteral("Daños D'agua")}, {":p", pol[0].entero("Codigo")}})[0]
                  .texto("Valor"),
              "3000");

    // A second run finds every policy: nothing more is imported.
    m = analiza(ruta, "3", true);
    // All three numbers now exist, so each is an incident and nothing is left to import.
    // ImportarFichero is still called, to show that it adds neither policies nor clients: four
    // policies are the replaced one and the three of the first run.
    EXPECT_EQ(m->ContarIncidencias(), 3);
    EXPECT_EQ(m->Importables, 0);
    m->ImportarFichero(nullptr, Fecha(6, 15));
    EXPECT_EQ(filas("SELECT * FROM Poliza").size(), 4);
    EXPECT_EQ(filas("SELECT * FROM Cliente").size(), 4); // the fixture's own and these three
}

TEST_P(CadenixImportacionTest, AllianzPolicyImportNeedsTheBranchList)
{
    // The same kind of file without ramosc.csv. The analysis goes through without the list; it is
    // the import that throws, and it has to do so before any policy is stored.
    const QString cabecera = LineaColumnas(
        64, {{11, "\"TLF TOMADOR\""}, {14, "\"FH NACIMIENTO TOMADOR\""}, {63, "BIC"}});
    auto m = analiza(fichero("polizas.csv", {cabecera, polizaAllianz("P1", "A, B", "1X", "1X",
                                                                     "0201", "HOGAR", "PISO")}),
                     "3", true);
    EXPECT_THROW(m->ImportarFichero(nullptr, Fecha(6, 15)), std::exception);
    EXPECT_EQ(filas("SELECT * FROM Poliza").size(), 0);
}

TEST_P(CadenixImportacionTest, GroupamaPolicyImportAndItsTownSearch)
{
    // The data's own towns hold each province's capital (28001, 41001...).
    d->inserta("Poblacio",
               {{"Codigo", 100}, {"Postal", "08200"}, {"Poblacion", "SABADELL"}, {"Provincia", 8}});
    // Fixed columns inside the object's text: 12 characters of class, 20 of make and model and 8
    // of plate. The padding matters, because the import cuts the text by position into the class
    // TURISMO and the object SEAT IBIZA 1234ABC.
    const QString motor = "TURISMO     SEAT IBIZA          1234ABC ";
    auto m = analiza(
        fichero("groupama.txt",
                {LineaGroupama("000000000001", "R1", "20250201", {{260, "28080"}, {111, "00250"}}),
                 LineaGroupama("000000000002", "R2", "20250201",
                               {{260, "08999"},
                                {220, "SABADELL"},
                                {128, "22222222J"},
                                {140, "TALLERES SUR S.L."},
                                {180, "AV DIAGONAL 1"}}),
                 LineaGroupama("000000000003", "R3", "20250201",
                               {{260, "41999"},
                                {220, "SEVILLA"},
                                {128, "33333333P"},
                                {180, "SIN TIPO"},
                                {58, "21"},
                                {277, motor},
                                {-1, "000999"}}),
                 LineaGroupama("000000000004", "R4", "20250201",
                               {{260, "AB123"}, {220, "NINGUNA"}, {128, "44444444A"}})}),
        "5", true);
    EXPECT_EQ(m->Importables, 4);
    m->ImportarFichero(nullptr, Fecha(6, 15));
    EXPECT_EQ(m->Importados, 4);

    // The NIFs rise in the file's order, so cli[0] to cli[3] are the holders of records 1 to 4.
    // The clients without a NIF are left out of the query.
    const Filas cli = filas("SELECT * FROM Cliente WHERE Nif <> '' ORDER BY Nif");
    ASSERT_EQ(cli.size(), 4);
    EXPECT_EQ(cli[0].texto("Apellidos"), "RUIZ PEREZ");
    // A person's name is split into surnames and first name; the company below keeps its name
    // whole in Cliente. The address is split likewise when it opens with a known street type, as
    // CL and AV do; SIN TIPO does not, so Via stays empty and the text is kept whole.
    EXPECT_EQ(cli[0].texto("Nombre"), "ANA");
    EXPECT_EQ(cli[0].texto("Via"), "CL");
    EXPECT_EQ(cli[0].texto("Direccion"), "MAYOR 5");
    EXPECT_EQ(cli[0].entero("Poblacion"), 28); // 28080: the lowest code of 280
    EXPECT_EQ(cli[0].entero("IDPais"), d->lee("Provinci", 28, "IDPais").toInt());
    // Without this check the comparison above would also pass with 0 on both sides, and would not
    // show that the country was taken from the province.
    EXPECT_NE(cli[0].entero("IDPais"), 0);
    EXPECT_EQ(cli[0].entero("PerFisJur"), 1);
    EXPECT_EQ(cli[1].texto("Cliente"), "TALLERES SUR S.L.");
    EXPECT_EQ(cli[1].entero("PerFisJur"), 0);
    EXPECT_EQ(cli[1].texto("Via"), "AV");
    // Neither 08999 nor its first three digits, 089, match the stored 08200, so the town is
    // reached through province 8 and the name SABADELL.
    EXPECT_EQ(cli[1].entero("Poblacion"), 100); // by province and name
    EXPECT_EQ(cli[2].texto("Via"), "");
    EXPECT_EQ(cli[2].texto("Direccion"), "SIN TIPO");
    EXPECT_EQ(cli[2].entero("Provincia"), 41);
    EXPECT_EQ(cli[3].entero("Provincia"), 0); // no province digits: the import goes on
    // Sevilla is there as "Sevilla": the search by name tells case apart.
    const Filas pob = filas("SELECT * FROM Poblacio WHERE Codigo > 100 ORDER BY Codigo");
    // Code 100 is the town added at the start, so anything above it was created by the import. The
    // first two records found theirs; 41999 SEVILLA and AB123 NINGUNA did not, and each got a row,
    // the last with province 0.
    ASSERT_EQ(pob.size(), 2);
    EXPECT_EQ(pob[0].texto("Postal"), "41999");
    EXPECT_EQ(pob[0].entero("Provincia"), 41);
    EXPECT_EQ(pob[1].entero("Provincia"), 0);

    const Filas pol = filas("SELECT * FROM Poliza ORDER BY Poliza");
    ASSERT_EQ(pol.size(), 4);
    // From 00250 at position 111 of the first record: two implied decimals give 2.50, written with
    // a decimal comma and without the closing zero.
    EXPECT_EQ(pol[0].texto("NotaGar"), QStringLiteral("Indice Revalorización: 2,5"));
    EXPECT_EQ(pol[0].dinero("Bonifica"), eur(-1.5));
    EXPECT_EQ(pol[0].dinero("RecExt"), eur(3.3));
    // Collector and collecting side go together: a receipt the broker collects has a collector and
    // CobCia false, and the third record, with its -1 entry, has CobCia true and collector 0.
    EXPECT_EQ(pol[0].entero("Cobrador"), 1);
    EXPECT_FALSE(pol[0].logico("CobCia"));
    EXPECT_TRUE(pol[2].logico("CobCia"));
    EXPECT_EQ(pol[2].entero("Cobrador"), 0);
    EXPECT_EQ(pol[2].entero("ConHab"), cli[2].entero("Codigo"));
    const Filas pat = filas("SELECT * FROM Patrimo WHERE IDPatrimonio = :p",
                            {{":p", pol[2].entero("IDPatrimonio")}});
    EXPECT_EQ(pat[0].texto("Tipo"), "V");
    EXPECT_EQ(pat[0].texto("Patrimonio"), "SEAT IBIZA 1234ABC");
    const Filas clase = filas("SELECT * FROM ClaRie");
    // One risk class for four policies, since the motor record is the one that brings a class.
    ASSERT_EQ(clase.size(), 1);
    EXPECT_EQ(clase[0].texto("Clase"), "TURISMO");
    EXPECT_EQ(pat[0].entero("IDClasePatrimonio"), clase[0].entero("Codigo"));
    const Filas ramo = filas("SELECT * FROM Ramo WHERE CodRCia = '3001'");
    ASSERT_EQ(ramo.size(), 1);
    EXPECT_EQ(ramo[0].texto("Ramo"), "HOGAR");
}

TEST_P(CadenixImportacionTest, ReceiptReadersEndToEnd)
{
    // Each number is what the reader builds from its file, not always one field of it:
    // Winterthur's 051234567 is the 05 at position 10 followed by the 1234567 at 12.
    const int pw = poliza("051234567");
    const int pa = poliza("POL000001");
    const int px = poliza("012345678");
    const int pv = poliza("12345");
    const int pc = poliza("CASER1");
    const int pr = poliza("REALE-1");
    // Starting values the readers must use or overwrite: the quarterly period gives Winterthur its
    // due date, and the tax of 9 makes it visible that the import clears what the file does not
    // bring.
    app().Base().exec("UPDATE Poliza SET ForPago = 'T', Impuesto = 9 WHERE Codigo = :c",
                      {{":c", pw}});
    app().Base().exec("UPDATE Poliza SET CobCia = :t WHERE Codigo = :c",
                      {{":t", true}, {":c", pv}});
    app().Base().exec("UPDATE Poliza SET ForPago = 'U' WHERE Codigo = :c", {{":c", pc}});
    QProgressBar barra;
    // Takes the master over and destroys it after the import, so incidents and counters have to be
    // read before the call, and m must be given a new master before its next use.
    auto importa = [&](std::unique_ptr<TCadenixMaestro> m) {
        m->ImportarFichero(&barra, Fecha(6, 15));
        return m->Importados;
    };

    // Winterthur: the due date by the policy's period; taxes and the rest cleared.
    auto m = analiza(fichero("w.txt", {LineaFija(160, {{1, "20250115"},
                                                       {10, "05"},
                                                       {12, "1234567"},
                                                       {27, "00010000"},
                                                       {43, "00012000"},
                                                       {59, "00001500"},
                                                       {125, "W00000001"},
                                                       {142, "00011000"}})}),
                     "9");
    // The file gives 15 January as the effective date and no due date; the policy's T adds three
    // months. The date is already in the temporary table after the check pass, before the policy
    // is updated.
    EXPECT_EQ(app().DBTemp().scalar("SELECT FecVto FROM tblCadenixRecibo").toDate(),
              QDate(2025, 4, 15));
    EXPECT_EQ(importa(std::move(m)), 1);
    EXPECT_EQ(d->lee("Poliza", pw, "VtoRecibo").toDate(), QDate(2025, 4, 15));
    EXPECT_EQ(Money::fromDouble(d->lee("Poliza", pw, "Impuesto").toDouble()), eur(0));

    // Arag: two groups of one receipt add up; a group of an unknown policy, one incident each.
    const QString primera = LineaFija(111, {{1, "1"},
                                            {11, "ARAG00001"},
                                            {21, "POL000001"},
                                            {38, "0011000"},
                                            {45, "0010000"},
                                            {52, "000000"},
                                            {58, "000500"},
                                            {64, "000500"},
                                            {70, "001500"},
                                            {81, "C"},
                                            {82, "260301"},
                                            {88, "200"},
                                            {110, "P"}});
    const QString tercera = LineaFija(60, {{1, "3"}, {45, "250301"}});
    // QString counts from 0, so index 20 is the position 21 where the policy number was put.
    const QString otra = QString(primera).replace(20, 9, "POL999999");
    m = analiza(fichero("a.txt", {primera, "2", tercera, primera, "2", tercera, otra, "2", tercera,
                                  otra, "2", tercera}),
                "13");
    // Four groups make two rows, one for each policy, although all of them carry the same receipt
    // number. The incidents are counted by group, so the unknown policy gives two.
    EXPECT_EQ(m->ContarIncidencias(), 2);
    EXPECT_EQ(app().DBTemp().scalar("SELECT COUNT(*) FROM tblCadenixRecibo").toInt(), 2);
    EXPECT_EQ(importa(std::move(m)), 1);
    EXPECT_EQ(d->lee("Poliza", pa, "ForPago").toString(), "U");
    // The two groups of 110 added together. The tax of the receipt, checked at the end, is the two
    // levies of 5 in each group, 10 twice.
    EXPECT_EQ(Money::fromDouble(d->lee("Poliza", pa, "Total").toDouble()), eur(220));

    // Axa: a receipt number read once.
    const QString axa = LineaFija(725, {{17, "AXA00001"},
                                        {34, "0000010000"},
                                        {44, "1"},
                                        {63, "0000012100"},
                                        {111, "0"},
                                        {260, "0000002100"},
                                        {658, "20250101"},
                                        {672, "012345678"},
                                        {681, "20260101"}});
    m = analiza(fichero("x.txt", {axa, axa}), "15");
    // Two equal lines leave one row, where Arag's equal groups were added up: repetition means
    // something different for each format.
    EXPECT_EQ(app().DBTemp().scalar("SELECT COUNT(*) FROM tblCadenixRecibo").toInt(), 1);
    EXPECT_EQ(importa(std::move(m)), 1);

    // Aviva: the collection side of the policy; the unknown policy 777 an incident.
    m = analiza(test::TablaAvivaDbf(dirDatos() + "/aviva.dbf"), "12");
    EXPECT_EQ(m->ContarIncidencias(), 1);
    EXPECT_EQ(importa(std::move(m)), 1);

    // Caser: a single-payment policy leaves the due date empty.
    QStringList c(21, QStringLiteral("0"));
    // This list counts its columns from 0. The date in column 6 keeps a leading blank, and the
    // amounts use a decimal point, unlike the comma of the other text files here.
    c[1] = "20";
    c[3] = "CAS1";
    c[4] = "CASER1";
    c[5] = "CASER1";
    c[6] = " 01/03/2025";
    c[10] = "121.00";
    c[11] = "15.00";
    c[12] = "100.00";
    c[20] = "21.00";
    m = analiza(fichero("c.csv", {"\"cabecera12345\",\"x\"", "\"" + c.join("\",\"") + "\""}), "19");
    EXPECT_EQ(importa(std::move(m)), 1);
    // The policy is U, a single payment, so there is no period to count a due date from, and the
    // column must be null.
    EXPECT_TRUE(d->lee("Poliza", pc, "VtoRecibo").isNull());

    // Reale: the policy's first year gives production.
    m = analiza(fichero("r.txt", {"x;XX;12;REALE-1;REA1;ANA;SEMESTRAL;01.03.2025;01.09.2025;"
                                  "100,00;0;6,00;106,00;15,00;"}),
                "14");
    EXPECT_EQ(importa(std::move(m)), 1);
    EXPECT_EQ(d->lee("Poliza", pr, "ForPago").toString(), "S");

    // Previsión Mallorquina: no type in the file, the policy year decides.
    const int pm = poliza("654321");
    // The period of 3 at position 45 agrees with dates three months apart, and the policy ends up
    // as T. Amounts have two implied decimals.
    auto pm1 = [](const QString &poliza, const QString &recibo) {
        return LineaFija(330, {{15, poliza},
                               {29, "20250301"},
                               {37, "20250601"},
                               {45, "3"},
                               {63, "0010000"},
                               {70, "000600"},
                               {82, "0010600"},
                               {89, "001500"},
                               {108, recibo}});
    };
    m = analiza(fichero("pm.txt", {pm1("654321", "PM000001"), pm1("999999", "PM000002")}), "26");
    EXPECT_EQ(m->ContarIncidencias(), 1);
    EXPECT_EQ(importa(std::move(m)), 1);
    EXPECT_EQ(d->lee("Poliza", pm, "ForPago").toString(), "T");

    const Filas rec = filas("SELECT * FROM Recibo ORDER BY Codigo");
    // One receipt for each of the seven formats, ordered by creation, so the indexes follow the
    // order of the blocks above; a block added in between shifts those after it.
    ASSERT_EQ(rec.size(), 7);
    EXPECT_EQ(rec[6].texto("TipRec"), "P");
    EXPECT_EQ(rec[0].entero("Poliza"), pw);
    EXPECT_EQ(rec[1].entero("Poliza"), pa);
    EXPECT_EQ(rec[1].dinero("Total"), eur(220));
    EXPECT_EQ(rec[1].dinero("Impuesto"), eur(20));
    EXPECT_EQ(rec[2].entero("Poliza"), px);
    EXPECT_EQ(rec[2].texto("TipRec"), "C"); // a production kind in the file, still C
    EXPECT_EQ(rec[3].entero("Poliza"), pv);
    EXPECT_TRUE(rec[3].logico("CobCia"));
    // A receipt the insurer collects gets no SRC entry. The mark comes from the policy, which was
    // set to CobCia at the start.
    EXPECT_FALSE(Asiento("SRC", rec[3].entero("Codigo")).has_value());
    EXPECT_EQ(rec[4].entero("Poliza"), pc);
    EXPECT_EQ(rec[5].entero("Poliza"), pr);
    EXPECT_EQ(rec[5].texto("TipRec"), "P");
    EXPECT_TRUE(Asiento("SRC", rec[0].entero("Codigo")).has_value());
    ExpectTodosCuadran();
}

// The remaining readers through the master: each recognised, checked and imported, with the
// rules that reach the policy and the receipt.
TEST_P(CadenixImportacionTest, RemainingReadersEndToEnd)
{
    for (const char *formato : {"18", "22", "25", "28", "1", "31", "32", "33", "36", "37"})
        sys::IniFile(ini()).writeString("Cadenix", formato, QString::number(kCia));
    QProgressBar barra;
    auto importa = [&](std::unique_ptr<TCadenixMaestro> m) {
        m->ImportarFichero(&barra, Fecha(6, 15));
        return m->Importados;
    };
    auto lee = [&](int poliza, const char *campo) { return d->lee("Poliza", poliza, campo); };
    // A null reads as 0 here, so a field that must stay empty has to be checked with
    // lee(...).isNull(), as Nacional Suiza's commission is.
    auto dinero = [&](int poliza, const char *campo) {
        return Money::fromDouble(lee(poliza, campo).toDouble());
    };
    auto recibo = [&](int poliza) {
        return filas("SELECT * FROM Recibo WHERE Poliza = :p ORDER BY Codigo", {{":p", poliza}});
    };

    // Seguros Bilbao: the net commission grossed up with the provider's 15 %; a rate of 100
    // leaves it net with a warning; the insurer's 0 leaves it too.
    const int b1 = poliza("BIL0001"), b2 = poliza("BIL0002"), b3 = poliza("BIL0003");
    app().Base().exec("UPDATE Poliza SET Proveedor = :p WHERE Codigo = :c",
                      {{":p", d->proveedor({.retencion = 15})}, {":c", b1}});
    app().Base().exec("UPDATE Poliza SET Proveedor = :p WHERE Codigo = :c",
                      {{":p", d->proveedor({.retencion = 100})}, {":c", b2}});
    auto bilbao = [](const QString &poliza, const QString &recibo) {
        // Two dates run together at 187, 1 March and 1 June, and these three months are what make
        // the policy quarterly. The commission of 85.00 at 164 is net of withholding.
        return LineaFija(331, {{3, poliza},
                               {24, recibo},
                               {44, "00000000010000"},
                               {134, "00000000010000"},
                               {164, "00000000008500"},
                               {179, "20250301"},
                               {187, "2025030120250601"},
                               {203, "1CP"}});
    };
    auto m = analiza(fichero("b.txt", {bilbao("BIL0001", "B1"), bilbao("BIL0001", "B1"),
                                       bilbao("BIL0002", "B2"), bilbao("BIL0003", "B3")}),
                     "18");
    // Three rows from four lines: the second B1 is dropped without an incident. The one incident
    // is a warning about the rate of 100, and its receipt is imported all the same, so the import
    // counts three.
    EXPECT_EQ(app().DBTemp().scalar("SELECT COUNT(*) FROM tblCadenixRecibo").toInt(), 3);
    ASSERT_EQ(m->ContarIncidencias(), 1);
    EXPECT_TRUE(app()
                    .DBTemp()
                    .scalar("SELECT Mensaje FROM tblCadenixInforme")
                    .toString()
                    .contains("retención del 100%"));
    EXPECT_EQ(importa(std::move(m)), 3);
    // Net over what the withholding leaves: 85 / (1 - 0.15) = 100. At a rate of 100 the divisor
    // would be 0, so the 85 is kept; at 0 it is 85 anyway.
    EXPECT_EQ(dinero(b1, "Comision"), eur(100));
    EXPECT_EQ(dinero(b2, "Comision"), eur(85));
    EXPECT_EQ(dinero(b3, "Comision"), eur(85));
    EXPECT_EQ(lee(b1, "ForPago").toString(), "T");
    EXPECT_EQ(recibo(b1)[0].texto("TipRec"), "C");

    // Lagun Aro: the period in words, the direct debit, the withholding handed on.
    const int la = poliza("000000LAGUN1");
    // Starts as monthly so that the S read from Semestral shows as a change.
    app().Base().exec("UPDATE Poliza SET ForPago = 'M' WHERE Codigo = :c", {{":c", la}});
    std::map<int, QString> pl = {{46, "0012"},          {54, "15/01/2024"},
                                 {84, "000000LAGUN1"},  {102, "NP"},
                                 {104, "LA0000000001"}, {138, "Domiciliado"},
                                 {158, "Semestral"},    {188, "01/03/202501/09/2025"}};
    // Eight amounts of 16 digits lie side by side from 288 to 415. All are set to zero first, and
    // the four that matter are then overwritten.
    for (int pos = 288; pos <= 400; pos += 16)
        pl[pos] = "0000000000000000";
    pl[288] = "0000000000010600";
    pl[368] = "0000000000010000";
    pl[384] = "0000000000001500";
    pl[400] = "0000000000000225";
    m = analiza(fichero("la.txt", {LineaFija(491, pl), LineaFija(490, pl)}), "22");
    EXPECT_EQ(importa(std::move(m)), 1);
    EXPECT_EQ(lee(la, "ForPago").toString(), "S");
    EXPECT_TRUE(recibo(la)[0].logico("CobCia"));
    EXPECT_EQ(recibo(la)[0].texto("TipRec"), "P");
    EXPECT_EQ(recibo(la)[0].dinero("IRA"), eur(2.25));

    // Chartis: the class decides the type, the levies add up to the taxes.
    const int ch = poliza("CHPOL0001");
    m = analiza(fichero("ch.txt", {LineaFija(126, {{1, "NºPóliza"}, {10, "NºRecibo"}}),
                                   "CHPOL0001;CHREC0001;01/03/2025;01/06/2025;ANA;CARTERA;"
                                   "EXTORNO;100,00;107,00;0,50;0,50;6,00;0;15,00"}),
                "25");
    EXPECT_EQ(importa(std::move(m)), 1);
    // The two levies of 0.50. The 6.00 is kept apart from them, and premium, levies and this
    // amount make up the total: 100 + 1 + 6 = 107.
    EXPECT_EQ(dinero(ch, "Impuesto"), eur(1));
    EXPECT_EQ(lee(ch, "ForPago").toString(), "T");
    EXPECT_EQ(recibo(ch)[0].texto("TipRec"), "E");

    // Aviva 2012 B: only lines marked V; the policy's period is kept.
    const int av = poliza("AV000001");
    app().Base().exec("UPDATE Poliza SET ForPago = 'S' WHERE Codigo = :c", {{":c", av}});
    const QString aviva = LineaFija(306, {{9, "AV000001"},
                                          {18, "AVREC001"},
                                          {27, "2025030120250901"},
                                          {47, "V"},
                                          {92, "000010000000000000000000000000000000000600"},
                                          {137, "000000000000010600000001500"}});
    // Three lines, one row: the blank line is passed over, and so is the copy with a small v at
    // position 47, since the mark is compared with its case.
    m = analiza(fichero("av.txt", {LineaFija(306), aviva, QString(aviva).replace(46, 1, "v")}),
                "28");
    EXPECT_EQ(app().DBTemp().scalar("SELECT COUNT(*) FROM tblCadenixRecibo").toInt(), 1);
    EXPECT_EQ(importa(std::move(m)), 1);
    EXPECT_EQ(lee(av, "ForPago").toString(), "S");
    EXPECT_EQ(dinero(av, "Total"), eur(106));

    // Liberty: a supplement is checked but not imported; the bonus taken off the premium.
    const int li = poliza("LIB000000001");
    // Both receipts differ in number and type alone, so the type letter, set between the two
    // dates, is what decides that the second is not imported.
    auto liberty = [](const QString &recibo, const QString &tipo) {
        return LineaFija(233, {{1, recibo},
                               {11, "LIB000000001"},
                               {33, "20250301" + tipo + "20260301"},
                               {50, "000000100000000001060000000001500" + QString(33, '0')},
                               {116, "00000001000" + QString(22, '0')},
                               {218, "000000000000000"}});
    };
    m = analiza(fichero("li.txt", {liberty("LIBREC0001", "C"), liberty("LIBREC0002", "S")}), "1");
    EXPECT_EQ(importa(std::move(m)), 1);
    // The file's 100 is the premium after the bonus of 10. The policy keeps them apart, 110 and
    // -10, which add up to the same 100.
    EXPECT_EQ(dinero(li, "Prima"), eur(110));
    EXPECT_EQ(dinero(li, "Bonifica"), eur(-10));

    // Liberty 2013: the due date from the frequency.
    const int l13 = poliza("LIB13");
    m = analiza(fichero("l13.txt",
                        {LineaFija(268, {{47, "Producto"}, {82, "Tipo Lote"}, {168, "Impuestos"}}),
                         LineaColumnas(17, {{3, "7"},
                                            {5, "LIB13"},
                                            {6, "L13R1"},
                                            {7, "NB"},
                                            {9, "20250301"},
                                            {10, "4"},
                                            {12, "100,00"},
                                            {15, "106,00"},
                                            {16, "15,00"}})}),
                "31");
    EXPECT_EQ(importa(std::move(m)), 1);
    // A frequency of 4 is read as four payments a year, that is, three months from 1 March.
    EXPECT_EQ(lee(l13, "VtoRecibo").toDate(), QDate(2025, 6, 1));

    // Nacional Suiza: a receipt without its commission element keeps it empty on the policy.
    const int ns = poliza("NS0001");
    const QString nsXml =
        "<RECIBOS><RECIBO><NUMERO>NSR1</NUMERO><COD_TIPORECIBO>C</COD_TIPORECIBO>"
        "<DES_TIPORECIBO>Cartera</DES_TIPORECIBO><NUMERO_POLIZA>NS0001</NUMERO_POLIZA>"
        "<EFECTO>01/03/2025</EFECTO><VENCIMIENTO>01/03/2026</VENCIMIENTO>"
        "<IMPORTE_PRIMA_NETA_COMIS>100,00</IMPORTE_PRIMA_NETA_COMIS>"
        "<IMPORTE_TOTAL>106,00</IMPORTE_TOTAL></RECIBO></RECIBOS>";
    m = analiza(fichero("ns.xml", {nsXml}), "32");
    EXPECT_EQ(importa(std::move(m)), 1);
    // The two tables differ here: the policy keeps the missing amount as null, while the receipt
    // made from it has a commission of 0.
    EXPECT_TRUE(lee(ns, "Comision").isNull());
    EXPECT_EQ(recibo(ns)[0].dinero("ComA"), eur(0));
    // The file says C, Cartera, yet the receipt comes out as production, because it falls in the
    // policy's first year.
    EXPECT_EQ(recibo(ns)[0].texto("TipRec"), "P");

    // The three Mutuas.
    const int mg = poliza("MG0001"), ml = poliza("ML0001"), mp = poliza("MP0001");
    m = analiza(fichero("mg.txt", {"RAMO;POLIZA;EFECTO;VTO;RECIBO;TOMADOR;TOTAL;NETA;COM",
                                   "12;MG0001;01-03-2026;01-03-2027;MGR1;ANA;1.060,00;1.000,00;"
                                   "150,00"}),
                "33");
    EXPECT_EQ(importa(std::move(m)), 1);
    EXPECT_EQ(recibo(mg)[0].texto("TipRec"), "C"); // the policy's second year
    // 1.060,00 has a point for the thousands and a comma for the decimals; taking the point as
    // decimal would give 1.06.
    EXPECT_EQ(dinero(mg, "Total"), eur(1060));
    // The later date comes first: column 7 holds 1 September and column 8 holds 1 March, so the
    // due date stands before the effective one.
    m = analiza(fichero("ml.txt", {LineaColumnas(25, {{2, "ML0001"},
                                                      {3, "106,00"},
                                                      {4, "100,00"},
                                                      {7, "01/09/2025"},
                                                      {8, "01/03/2025"},
                                                      {9, "MLR1"},
                                                      {11, "S"},
                                                      {12, "15,00"},
                                                      {13, "2,25"},
                                                      {24, "SEMESTRAL"}})}),
                "36");
    EXPECT_EQ(importa(std::move(m)), 1);
    EXPECT_EQ(lee(ml, "ForPago").toString(), "S");
    EXPECT_TRUE(recibo(ml)[0].logico("CobCia"));
    EXPECT_EQ(recibo(ml)[0].dinero("IRA"), eur(2.25));
    m = analiza(fichero("mp.txt", {LineaFija(60, {{3, "CIA"}, {7, "CODAGERAM"}, {44, "NUMPOL"}}),
                                   LineaFija(300, {{41, "MP0001"},
                                                   {50, "MPR1"},
                                                   {63, " 4"},
                                                   {150, "01/03/2025"},
                                                   {169, "01/06/2025"},
                                                   {209, "100,00"},
                                                   {222, "6,00"},
                                                   {235, "15,00"},
                                                   {292, "P"}})}),
                "37");
    EXPECT_EQ(importa(std::move(m)), 1);
    // The line has no total of its own; premium and taxes give it, 100 + 6.
    EXPECT_EQ(dinero(mp, "Total"), eur(106));
    EXPECT_EQ(lee(mp, "ForPago").toString(), "T");
    EXPECT_FALSE(recibo(mp)[0].logico("CobCia"));

    // Three receipts of Seguros Bilbao and one from each of the nine other formats. The repeated
    // line and Liberty's supplement must not be among them.
    EXPECT_EQ(filas("SELECT Codigo FROM Recibo").size(), 12);
    ExpectTodosCuadran();
}

// Every format the master recognises has its reader.
TEST(CadenixFormatos, EachRecognisedFormatHasItsReader)
{
    // Codes that FormatoCadenix does not know are passed over, so gaps in the numbering do no
    // harm. Code 39, the EIAC files, is let through without a reader in this lookup. A format
    // numbered above 39 is not covered until the limit is raised.
    for (int n = 1; n <= 39; ++n) {
        const QString codigo = QString::number(n);
        if (FormatoCadenix(codigo))
            EXPECT_TRUE(LectorCadenixDisponible(codigo) || codigo == "39") << n;
    }
}

// GoogleTest runs a TEST_P body only for a suite that has been instantiated with parameters, so a
// new fixture of this kind needs a line like this one.
TRAMONTA_APP_TEST_SUITE(CadenixImportacionTest);

} // namespace
