// The receipt report windows: the statement each criterion builds (bound, on the side each
// window reads), the sub-agent window's modes and side choice, the calculated fields and
// totals, the options dialog, the printed lists' order and lines, and the CSV export.

#include "receipts/FormRecInforme.h"
#include "core/DApp.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/report/DatasetRows.h"
#include "platform/report/PreparedReport.h"
#include "platform/ui/Action.h"
#include "receipts/FormRecOpcInfEnviar.h"
#include "receipts/QRRecInfLis.h"
#include "support/AppTest.h"
#include "support/PaginasRejilla.h"
#include "support/QtPrint.h"
#include "support/VentanasInforme.h"
#include "support/VentanasTest.h"
#include "ui/FrameFilHorBD.h"
#include "ui/FrameFilHorCombos.h"
#include "ui/FrameFilHorFecha.h"
#include "ui/FrameFilHorMulBD.h"
#include "ui/FrameFilHorValEntero.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using test::eur;
using F = FamiliaRecInforme;

// Runs the receipt report windows against a small seeded database and checks what they ask, show,
// print and export. A test first adds receipts with recibo(), opens a window with ventana(), sets
// its filter frames and calls Analizar(); after that it reads the rows, labels and messages
// through the helpers inherited from VentanasInformeTest. The seeded data is shared by the
// parameterized tests, so a changed policy, claim or risk class alters expected rows in several of
// them. The plain TEST cases further down need no seeded rows: they check the date functions, the
// options dialog and the list's ordering on their own.
class FormRecInformeTest : public test::VentanasInformeTest
{
protected:
    void SetUp() override
    {
        // The base set-up can skip or fail without leaving this function, so both states are
        // tested before anything is inserted.
        test::VentanasInformeTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Both policies share this product, so they differ for the tests by insurer, insured
        // object, claim and collection notice.
        ramo = d->producto({.compania = ciaA, .nombre = "Hogar"});
        d->inserta("ClaRie", {{"Codigo", 3}, {"Clase", "Turismo"}});
        // The insured object has risk class 3, while the policy that covers it gets class 4 below.
        // The same choice of class 3 therefore finds rows in a window that reads the object and
        // none in one that reads the policy.
        d->inserta("Patrimo", {{"IDPatrimonio", 50},
                               {"MatRef", "1234-BBB"},
                               {"Patrimonio", "Coche"},
                               {"IDClasePatrimonio", 3}});
        polA = d->poliza({.poliza = "PA", .compania = ciaA, .ramo = ramo, .tomador = tomador});
        // Only the first policy has a claim, which splits the receipts cleanly between the "with
        // claims" and "without claims" criteria.
        d->inserta("Siniestr", {{"Codigo", 1}, {"Poliza", polA}, {"Sit", "A"}});
        d->inserta("Siniestr", {{"Codigo", 2}, {"Sit", "A"}}); // without a policy yet
        polB = d->poliza({.poliza = "PB", .compania = ciaB, .ramo = ramo, .tomador = tomador});
        // Sets on the first policy what the criteria tests look for: the insured object 50, class
        // 4 and the collection notice. The second policy is left without them.
        DApp->Base().exec(
            QStringLiteral("UPDATE Poliza SET IDPatrimonio=50, ClaRie=4, AviCobro=1 WHERE "
                           "Codigo=:p"),
            {{QStringLiteral(":p"), polA}});
    }

    // A receipt with the fields given over plain defaults.
    int recibo(int codigo, int poliza, const QVariantMap &campos)
    {
        // conCampos lays the caller's fields over these defaults, so a test names just what
        // matters to it. The insurer follows from the policy: polA gives ciaA and any other policy
        // gives ciaB. By default a receipt is settled on its three sides, with total 100 and
        // premium 90, figures that the expected totals below rely on.
        d->inserta("Recibo", conCampos({{"Codigo", codigo},
                                        {"Poliza", poliza},
                                        {"Compania", poliza == polA ? ciaA : ciaB},
                                        {"Ramo", ramo},
                                        {"Tomador", tomador},
                                        {"Efecto", QDate(2024, 1, 1)},
                                        {"Vto", QDate(2025, 1, 1)},
                                        {"TipRec", "C"},
                                        {"ForPago", "A"},
                                        {"SitA", "C"},
                                        {"SitS", "C"},
                                        {"SitC", "C"},
                                        {"Total", 100.0},
                                        {"Prima", 90.0}},
                                       campos));
        // The code comes back unchanged, so a caller may use it as the receipt's key.
        return codigo;
    }

    // Opens the window of one family through the global pointer that belongs to it. The tests use
    // the result at once, with no null check.
    TFormRecInforme *ventana(F f)
    {
        return abreMiembro<TFormRecInforme>(int(f), FormRecCompania, FormRecProveedor,
                                            FormRecInspector, FormRecSubagente);
    }

    // Filled by SetUp after the base has created the insurers and the holder. recibo() compares
    // against polA, so it must not be called earlier.
    int ramo = 0, polA = 0, polB = 0;
};

// One row of the criteria table: how to set the window, and the three results that one run must
// give.
struct CasoCriterio
{
    // Shown through SCOPED_TRACE, so a failure inside the loop tells which row it came from.
    const char *nombre;
    F familia;
    // Sets the controls of a freshly opened window. The insurer's code arrives as an argument
    // because the functions in the table capture nothing and cannot reach the fixture.
    std::function<void(TFormRecInforme &, int ciaA)> fija;
    const char *condicion; // the conditions after the statement
    const char *leyenda;
    // Receipt codes in the order they must be read. An empty list also means that the "nothing
    // found" message is expected.
    QList<int> esperados;
};

// Three receipts are enough to tell the sides apart: 1 is pending for the insurer, 2 for the
// sub-agent, and 3 is pending for the insurer but belongs to the other company. Reading the wrong
// column or dropping a condition changes the codes found.
TEST_P(FormRecInformeTest, EachCriterionReadsItsSideBoundAndInTableOrder)
{
    // This is the one receipt with both a provider and a collector, so the provider window and the
    // collection form criterion must each return it alone.
    recibo(1, polA, {{"SitA", "P"}, {"SitS", "C"}, {"Proveedor", prov}, {"Cobrador", 9}});
    recibo(2, polA, {{"SitA", "C"}, {"SitS", "P"}, {"Inspector", 4}});
    // Collected by the insurer and without a collector of its own, so "Cobro manual" must leave it
    // out.
    recibo(3, polB, {{"SitA", "P"}, {"CobCia", true}});
    const QList<CasoCriterio> casos = {
        {"insurer and state of its side",
         F::Compania,
         [](TFormRecInforme &w, int cia) {
             // The frame keeps code and text apart: the code goes into the bound condition and the
             // text into the legend. With insurer and state P together only receipt 1 is left,
             // since 2 is settled and 3 is from the other insurer.
             w.FrameFilHorBD->Codigo = QString::number(cia);
             w.FrameFilHorBD->Texto = QString::number(cia) + " Aseguradora Alfa";
             w.FrameFilHorEstRecibo->ComboBoxMas->setCurrentIndex(1); // P
         },
         " WHERE r.Codigo>=0 AND r.Compania=:c0 AND r.SitA IN (:c1)",
         "COMPAÑÍA: 1 Aseguradora Alfa\nESTADO: P Pendiente",
         {1}},
        {"sub-agent side's state in the insurer window",
         F::Compania,
         [](TFormRecInforme &w, int) {
             w.FrameFilHorEstReciboOtro->ComboBoxMas->setCurrentIndex(1);
         },
         " WHERE r.Codigo>=0 AND r.SitS IN (:c0)",
         "ESTADO SUB O CLI: P Pendiente",
         {2}},
        {"collection form alone, on the receipt's columns",
         F::Compania,
         [](TFormRecInforme &w, int) { w.FrameFilHorForCobro->ComboBoxMas->setCurrentIndex(1); },
         " WHERE r.Codigo>=0 AND r.Cobrador <> 0",
         "FORMA COBRO: Cobro manual",
         {1}},
        {"provider base with the notice alone",
         F::Proveedor,
         [](TFormRecInforme &w, int) { w.ComboBoxAvi->setCurrentIndex(1); },
         " WHERE r.Proveedor>0 AND pol.AviCobro=1",
         "Recibos con aviso de cobro",
         {1}},
        {"insurer window: risk class of the insured object",
         F::Compania,
         [](TFormRecInforme &w, int) { elige(w.FrameFilHorMulBDClaRiesgo, "3", "Turismo"); },
         " WHERE r.Codigo>=0 AND pat.IDClasePatrimonio IN (:c0)",
         "CLASE/S DE RIESGO/S:3=Turismo",
         {1, 2}},
        {"inspector window: risk class of the policy",
         F::Inspector,
         [](TFormRecInforme &w, int) { elige(w.FrameFilHorMulBDClaRiesgo, "3", "Turismo"); },
         " WHERE r.Codigo>=0 AND pol.ClaRie IN (:c0)",
         "CLASE/S DE RIESGO/S:3=Turismo",
         {}},
        {"sub-agent window: risk use of the policy",
         F::Subagente,
         [](TFormRecInforme &w, int) { elige(w.FrameFilHorMulBDUsoRiesgo, "4", "Particular"); },
         " WHERE r.Codigo>=0 AND pol.UsoRie IN (:c0)",
         "USO/S DE RIESGO/S:4=Particular",
         {}},
        {"inspector window: insurers in the twelfth place",
         F::Inspector,
         [](TFormRecInforme &w, int cia) {
             elige(w.FrameFilHorMulBD12, QString::number(cia), "Aseguradora Alfa");
         },
         " WHERE r.Codigo>=0 AND r.Compania IN (:c0)",
         "COMPAÑÍA/S: 1=Aseguradora Alfa",
         {1, 2}},
        {"receipt numbers alone",
         F::Compania,
         [](TFormRecInforme &w, int) {
             w.FrameFilHorValEnteroRecibo->EditD->setText("2");
             w.FrameFilHorValEnteroRecibo->EditA->setText("3");
             // Valida is called after both ends are written, so it sees the finished range. The
             // other ranges in these tests follow the same order.
             w.FrameFilHorValEnteroRecibo->Valida();
         },
         " WHERE r.Codigo>=0 AND r.Codigo>=:c0 AND r.Codigo<=:c1",
         "Nº RECIBO:del 2 al 3",
         {2, 3}},
        {"effect dates through the dialect",
         F::Compania,
         [](TFormRecInforme &w, int) {
             // The receipts take effect on 1 January 2024, exactly the lower limit, so finding all
             // three shows that the limit itself is included.
             w.FrameFilHorFechaEfecto->MaskEditD->setText("01/01/2024");
             w.FrameFilHorFechaEfecto->MaskEditA->setText("31/01/2024");
             w.FrameFilHorFechaEfecto->Valida();
         },
         " WHERE r.Codigo>=0 AND r.Efecto>=:c0 AND r.Efecto<=:c1",
         "F. EFECTO: 01/01/2024-31/01/2024",
         {1, 2, 3}},
        {"claims of the policy",
         F::Compania,
         [](TFormRecInforme &w, int) { w.ComboBoxSin->setCurrentIndex(1); },
         " WHERE r.Codigo>=0 AND r.Poliza IN (SELECT Poliza FROM Siniestr)",
         "Recibos con siniestro",
         {1, 2}},
        {"receipts without claims, a claim without policy aside",
         F::Compania,
         [](TFormRecInforme &w, int) { w.ComboBoxSin->setCurrentIndex(2); },
         " WHERE r.Codigo>=0 AND r.Poliza NOT IN (SELECT Poliza FROM Siniestr WHERE Poliza IS "
         "NOT NULL)",
         "Recibos sin siniestro",
         {3}},
        {"a quoted code is a bound value",
         F::Compania,
         [](TFormRecInforme &w, int) {
             // With this choice in the combo the frame filters on the product's type, as the
             // expected prd.Tipo condition shows. The quotes in the code must reach the legend as
             // typed and must not appear in the statement, which carries :c0 instead.
             w.FrameMultiSelTipRamProducto->ComboBoxCmp->setCurrentIndex(0);
             elige(w.FrameMultiSelTipRamProducto, "D' OR 'x'<>'", "Diversos");
         },
         " WHERE r.Codigo>=0 AND prd.Tipo IN (:c0)",
         "TIPO/S: D' OR 'x'<>'=Diversos",
         {}},
    };
    for (const CasoCriterio &c : casos) {
        SCOPED_TRACE(c.nombre);
        // Messages pile up in the fixture, so they are cleared for the count below to be of this
        // row alone.
        mensajes.clear();
        TFormRecInforme *w = ventana(c.familia);
        c.fija(*w, ciaA);
        // The result is not checked here because some rows are meant to find nothing; the codes
        // and the message tell both outcomes apart.
        w->Analizar();
        EXPECT_EQ(condiciones(), QString::fromUtf8(c.condicion));
        EXPECT_EQ(w->MemoLey->toPlainText(), QString::fromUtf8(c.leyenda));
        EXPECT_EQ(codigos(), c.esperados);
        if (c.esperados.isEmpty()) {
            // An ASSERT and not an EXPECT, because the next check reads the first message and
            // would go past the end of an empty list.
            ASSERT_EQ(mensajes.size(), 1u);
            EXPECT_EQ(
                mensajes[0].text,
                QStringLiteral("No se han encontrado recibos para las condiciones especificadas."));
        }
    }
}

// The window must refuse to run without a criterion, and Nuevo must bring it back to that state
// after a successful query.
TEST_P(FormRecInformeTest, WithoutCriteriaNothingRunsAndNuevoClearsEverything)
{
    recibo(1, polA, {});
    TFormRecInforme *w = ventana(F::Compania);
    // There is a receipt in the table, so the refusal comes from the lack of criteria and not from
    // an empty result.
    EXPECT_FALSE(w->Analizar());
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].text,
              QStringLiteral("No se han fijado condiciones para realizar la consulta."));

    w->ComboBoxMot->setCurrentIndex(0);
    // The receipt has type C by default, so this criterion finds it and the query can succeed.
    w->FrameFilHorTipRecibo->ComboBoxMas->setCurrentIndex(2); // Cartera
    EXPECT_TRUE(w->Analizar());
    // A successful query changes the action's caption to the one for refreshing and lets the
    // result be sent. Nuevo has to undo the second of these, as checked below.
    EXPECT_EQ(w->ActionAnalizar->text(), QStringLiteral("Actuali&zar"));
    EXPECT_TRUE(w->ActionEnviar->isEnabled());
    w->Nuevo();
    EXPECT_FALSE(w->Mas().Active());
    EXPECT_FALSE(w->ActionEnviar->isEnabled());
    EXPECT_TRUE(w->FrameFilHorTipRecibo->Valores.isEmpty());
    // Refused again: Nuevo has forgotten the criteria and not just closed the rows. Otherwise the
    // earlier type would still find the receipt.
    EXPECT_FALSE(w->Analizar());
}

// Over many receipts, a criterion that keeps most of them is read walking the key, a page at
// a time; one that keeps few, through its index. SQLite has no measure of what a range keeps:
// without being told, it read every row through the date's index and sorted them all.
TEST_P(FormRecInformeTest, AWideCriterionOverManyReceiptsWalksTheKeyANarrowOneItsIndex)
{
    if (DApp->Base().dialect() != db::Dialect::SQLite)
        GTEST_SKIP() << "PostgreSQL plans on its own statistics";
    // One recursive statement makes 30000 receipts. The effect date is 1 January plus i % 300
    // days, which gives 100 receipts for each of 300 days, the last being 26 October 2024. A range
    // of the whole year therefore keeps them all, and a single day keeps 100.
    DApp->Base().exec(
        QStringLiteral("WITH RECURSIVE g(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM g WHERE i < "
                       "30000) INSERT INTO Recibo (Codigo, Poliza, Compania, Ramo, Tomador, "
                       "Efecto, Vto, TipRec, ForPago, SitA, SitS, SitC, Total, Prima) SELECT i, "
                       ":p, :c, :r, :t, date('2024-01-01', '+' || (i % 300) || ' day'), "
                       "'2025-01-01', 'C', 'A', 'C', 'C', 'C', 100, 90 FROM g"),
        {{QStringLiteral(":p"), polA},
         {QStringLiteral(":c"), ciaA},
         {QStringLiteral(":r"), ramo},
         {QStringLiteral(":t"), tomador}});
    struct Caso
    {
        // The limits as typed into the masked fields, day first.
        const char *desde, *hasta;
        // Expected text of the count label, with no thousands separator.
        const char *filas;
        const char *lee, *nunca; // in the plans of the totals and of the first page, or not
    };
    const Caso casos[] = {
        // Nearly every row: the table in place, the first page from its start.
        {"01/01/2024", "31/12/2024", "30000", "INTEGER PRIMARY KEY", "TEMP B-TREE"},
        // One day: that day's rows through the date's index.
        {"01/03/2024", "01/03/2024", "100", "USING INDEX Recibo_Efecto", "(rowid>?)"},
    };
    for (const Caso &c : casos) {
        TFormRecInforme *w = ventana(F::Compania);
        w->FrameFilHorFechaEfecto->MaskEditD->setText(QString::fromLatin1(c.desde));
        w->FrameFilHorFechaEfecto->MaskEditA->setText(QString::fromLatin1(c.hasta));
        w->FrameFilHorFechaEfecto->Valida();
        // The statements are kept with their parameters, so that the plan is asked for exactly
        // what the window ran.
        QList<QPair<QString, db::Params>> sentencias; // totals, first page
        // Picks two statements out of all those run, by marks in their text: the totals carry
        // tramonta_tot, and the first page has a LIMIT but not tramonta_hay, which marks a
        // different statement that also has one.
        DApp->Base().setTrace([&](const QString &sql, const db::Params &p) {
            if (sql.contains(QLatin1String("tramonta_tot")) ||
                (sql.contains(QLatin1String(" LIMIT ")) &&
                 !sql.contains(QLatin1String("tramonta_hay"))))
                sentencias.append({sql, p});
        });
        // The result is held until the trace has been removed. An ASSERT leaves the function on
        // failure, and the trace would then go on pointing to a list that no longer exists.
        const bool hay = w->Analizar();
        DApp->Base().setTrace({});
        ASSERT_TRUE(hay) << c.desde;
        EXPECT_EQ(w->LabelNum->text(), QString::fromLatin1(c.filas));
        // At least two, since further pages may be read as well; only the first two statements are
        // examined.
        ASSERT_GE(sentencias.size(), 2);
        for (int i = 0; i < 2; ++i) {
            QStringList plan;
            for (const auto &f : DApp->Base()
                                     .select(QStringLiteral("EXPLAIN QUERY PLAN ") +
                                                 sentencias[i].first,
                                             sentencias[i].second)
                                     .rows)
                plan << f.value(3).toString();
            const QString texto = plan.join(QLatin1Char('\n'));
            EXPECT_TRUE(texto.contains(QLatin1String(c.lee)))
                << c.desde << "\n" << sentencias[i].first.toStdString() << "\n"
                << texto.toStdString();
            // "TEMP B-TREE" is how SQLite reports a separate sorting step, which the wide range
            // must avoid. "(rowid>?)" would mean that the narrow range is walking the key.
            EXPECT_FALSE(texto.contains(QLatin1String(c.nunca))) << c.desde << "\n"
                                                                 << texto.toStdString();
        }
        // The key's order either way.
        EXPECT_LT(w->Mas().FieldByName(QStringLiteral("Codigo")).AsInteger(), 300);
        w->close();
    }
}

// Each receipt is built to reach different branches of the calculated fields, and the four
// together have totals that can be added by hand.
TEST_P(FormRecInformeTest, CalculatedFieldsAndTotalsOfTheInsurerSide)
{
    const QDate hoy = QDate::currentDate();
    // Collected by the insurer and through the bank at once, to show that the insurer comes first
    // in the text of "Cobrado". The insurer holds the money, so the net is what it owes: -(10 -
    // 1.5) = -8.5.
    recibo(1, polA,
           {{"SitA", "P"},
            {"Efecto", hoy.addDays(10)},
            {"ComA", 10.0},
            {"IRA", 1.5},
            {"CobCia", true},
            {"CobBan", true}});
    // An annulled receipt counts no days, whatever its date. Its net is 100 - 10 + 1.5 = 91.5, its
    // balance 100 - 40 = 60, and its net premium adds the 5 of Bonifica to the default 90.
    recibo(2, polA,
           {{"SitA", "A"},
            {"MotivoAnula", 1},
            {"ComA", 10.0},
            {"IRA", 1.5},
            {"Anticipo", 40.0},
            {"CobBan", true},
            {"Bonifica", 5.0}});
    // Motive 12 has no name, so the field must be empty instead of failing or showing the number.
    recibo(3, polB, {{"SitA", "B"}, {"MotivoAnula", 12}, {"Cobrador", 9}, {"TipRec", "E"}});
    // Overdue by 95 days, past the last limit of 90, so it falls in the open-ended group.
    recibo(4, polB, {{"SitA", "P"}, {"Efecto", hoy.addDays(-95)}, {"ForPago", "T"}});
    TFormRecInforme *w = ventana(F::Compania);
    // With two rows a page, four receipts need two pages, so a total of the first page alone would
    // give 200,00 € instead of 400,00 €.
    w->Mas().SetPageSize(2); // the totals are of every row, not of the page read
    w->FrameFilHorValEnteroRecibo->EditD->setText("1");
    w->FrameFilHorValEnteroRecibo->EditA->setText("4");
    w->FrameFilHorValEnteroRecibo->Valida();
    ASSERT_TRUE(w->Analizar());
    EXPECT_TRUE(w->Mas().Paged());

    // The date is ten days ahead, yet the number is positive: days are counted as a distance from
    // today in either direction.
    EXPECT_EQ(campo(1, "EstadoDia").toInt(), 10);
    EXPECT_EQ(campo(1, "AgrDia").toString(), QStringLiteral("(30) Hasta 30 días"));
    EXPECT_EQ(campo(1, "Estado").toString(), QStringLiteral("PEND"));
    EXPECT_EQ(campo(1, "Cobrado").toString(), QStringLiteral("Cobro compañía"));
    EXPECT_DOUBLE_EQ(campo(1, "Liquido").toDouble(), -8.5);
    EXPECT_EQ(campo(2, "EstadoDia").toInt(), 0);
    EXPECT_EQ(campo(2, "NuloBaja").toString(), QStringLiteral("Nulo"));
    EXPECT_EQ(campo(2, "MotivoAnulaNombre").toString(), QStringLiteral("Reemplazo (nulo)"));
    EXPECT_EQ(campo(2, "Cobrado").toString(), QStringLiteral("Cobro remesa banco"));
    EXPECT_DOUBLE_EQ(campo(2, "Liquido").toDouble(), 91.5);
    EXPECT_DOUBLE_EQ(campo(2, "Saldo").toDouble(), 60.0);
    EXPECT_DOUBLE_EQ(campo(2, "PrimaNeta").toDouble(), 95.0);
    EXPECT_EQ(campo(3, "NuloBaja").toString(), QStringLiteral("Baja"));
    EXPECT_EQ(campo(3, "MotivoAnulaNombre").toString(), QString());
    EXPECT_EQ(campo(3, "Cobrado").toString(), QStringLiteral("Cobrador Nueve"));
    EXPECT_EQ(campo(3, "TipoRecibo").toString(), QStringLiteral("Extorno"));
    EXPECT_EQ(campo(4, "AgrDia").toString(), QStringLiteral("(90+) Más de 90 días"));
    EXPECT_EQ(campo(4, "FormaPago").toString(), QStringLiteral("Triemestral"));

    EXPECT_EQ(w->LabelNum->text(), QStringLiteral("4"));
    const QStringList totales = {w->LabelTotales[0]->text(), w->LabelTotales[1]->text(),
                                 w->LabelTotales[2]->text(), w->LabelTotales[4]->text()};
    // Net premium 90 + 95 + 90 + 90 = 365; total 4 x 100; commission 10 + 10; net -8.5 + 91.5 +
    // 100 + 100 = 283. The withholding, label 3, is left out of this comparison.
    EXPECT_EQ(totales, (QStringList{QString::fromUtf8("365,00 €"), QString::fromUtf8("400,00 €"),
                                    QString::fromUtf8("20,00 €"), QString::fromUtf8("283,00 €")}));

    // Sorting by a column keeps the rows and their fields; a calculated one is ordered by its
    // SQL, the rows still read by pages.
    w->Ordena(QStringLiteral("AgrDia"));
    EXPECT_TRUE(w->Mas().Paged());
    // Receipts 1, 2 and 3 share the first group, the settled or annulled ones counting as 0 days,
    // so the key decides among them and 4 comes last.
    EXPECT_EQ(codigos(), (QList<int>{1, 2, 3, 4}));
    w->Ordena(QStringLiteral("Estado"));
    EXPECT_TRUE(w->Mas().Paged());
    EXPECT_EQ(codigos(), (QList<int>{2, 3, 1, 4}));
    // A column of the result is ordered by the database, the rows still read by pages.
    w->Ordena(QStringLiteral("Efecto"));
    EXPECT_TRUE(w->Mas().Paged());
    // Receipts 2 and 3 have the same default date and follow the key. Receipt 4 is dated 95 days
    // ago and 1 ten days from now, so they come after.
    EXPECT_EQ(codigos(), (QList<int>{2, 3, 4, 1}));
}

// "Transcurrido" shows the days elapsed as days ("10 Días"), in every window of the family.
TEST_P(FormRecInformeTest, ElapsedDaysShowAsDays)
{
    const QDate hoy = QDate::currentDate();
    // Pending on both the insurer's and the sub-agent's side, so that the days elapsed count in
    // whichever window shows it.
    recibo(1, polA, {{"SitA", "P"}, {"SitS", "P"}, {"Subagente", 7}, {"Efecto", hoy.addDays(-10)}});
    recibo(2, polA, {{"SitA", "C"}, {"SitS", "C"}, {"Subagente", 7}, {"Efecto", hoy}});
    for (const F f : {F::Compania, F::Subagente, F::Proveedor, F::Inspector}) {
        SCOPED_TRACE(int(f));
        TFormRecInforme *w = ventana(f);
        w->FrameFilHorValEnteroRecibo->EditD->setText("1");
        w->FrameFilHorValEnteroRecibo->EditA->setText("2");
        w->FrameFilHorValEnteroRecibo->Valida();
        // The provider window reads only receipts with a provider, and these have none yet. They
        // are given one just before the query; the inspector window, which runs next, does not
        // depend on it.
        if (f == F::Proveedor)
            DApp->Base().exec("UPDATE Recibo SET Proveedor = 3");
        ASSERT_TRUE(w->Analizar());
        ui::DatasetModel *m = w->DBGridMas->datasetModel();
        int columna = -1, numero = -1;
        // The columns are found by their captions, so the check does not depend on where a window
        // places them.
        for (int c = 0; c < m->columnCount(); ++c) {
            const QString t = m->headerData(c, Qt::Horizontal).toString();
            if (t == QStringLiteral("Transcurrido"))
                columna = c;
            if (t == QStringLiteral("Nº Recibo"))
                numero = c;
        }
        ASSERT_GE(columna, 0);
        ASSERT_GE(numero, 0);
        QMap<QString, QString> dias;
        // Reads the grid to its end to get the row count, so both receipts are compared even if
        // the grid loads its rows little by little.
        for (int r = 0; r < test::LeeHastaElFinal(*w->DBGridMas, false); ++r)
            dias[test::Celda(*w->DBGridMas, r, numero)] = test::Celda(*w->DBGridMas, r, columna);
        EXPECT_EQ(dias.value("1"), QString::fromUtf8("10 Días"));
        EXPECT_EQ(dias.value("2"), QString::fromUtf8("0 Días"));
        w->close();
        // Lets pending events run after closing, before the next family's window is opened.
        test::espera();
    }
}

// A calculated column exists twice: in the code that fills the field and in the SQL that orders by
// it. This test compares the two over awkward values, so a change to one has to be matched in the
// other.
TEST_P(FormRecInformeTest, EveryCalculatedColumnSortsByPagesByAnSqlThatGivesTheCodesValue)
{
    const QDate hoy = QDate::currentDate();
    const QDate bisiesto(2024, 2, 29);
    // Each state on each side; the day groups' edges; amounts that add up to cents.
    const struct
    {
        const char *sit;
        // An invalid date in a row stands for a receipt with no effect date.
        QDate efecto;
        // A variant, because no motive at all (NULL) and motive 0 are different inputs and both
        // are in the table.
        QVariant motivo;
        const char *tipo, *forma;
        int cobrador;
        double total, comision, retencion;
        // Fields that only a few rows need, such as the amounts that change the balance or the
        // marks of who collects.
        QVariantMap otros;
    } casos[] = {
        {"P", {}, {}, "P", "A", 0, 100.10, 10.20, 1.53, {{"CobCia", true}}},
        {"P", hoy, {}, "C", "S", 9, 0.30, 0.10, 0.20, {}},
        {"P", hoy.addDays(10), {}, "S", "C", 7, 12.0, 0, 0, {{"CobBan", true}}},
        {"P", hoy.addDays(-30), {}, "E", "T", 9, -50.0, -5.0, 0, {}},
        {"P", hoy.addDays(-31), {}, "X", "B", 0, 1.0, 0, 0, {}},
        {"P", hoy.addDays(-45), {}, "P", "M", 9, 1.0, 0, 0, {{"Anticipo", 0.5}}},
        {"P", hoy.addDays(-46), {}, "P", "U", 9, 1.0, 0, 0, {{"Entrega", 0.25}}},
        {"P", hoy.addDays(-60), {}, "P", "Z", 0, 1.0, 0, 0, {{"Cobrado", 0.75}}},
        {"P", hoy.addDays(-61), {}, "P", "A", 9, 1.0, 0, 0, {{"Bonifica", 2.5}}},
        {"P", hoy.addDays(-90), {}, "P", "A", 9, 1.0, 0, 0, {}},
        {"P", bisiesto, {}, "P", "A", 9, 1.0, 0, 0, {}},
        {"C", bisiesto, {}, "P", "A", 9, 1.0, 0, 0, {}},
        {"A", hoy, 1, "P", "A", 9, 1.0, 0, 0, {}},
        {"A", hoy, {}, "P", "A", 9, 1.0, 0, 0, {}},
        {"B", hoy, 12, "P", "A", 9, 1.0, 0, 0, {}}, // a motive not in the list
        {"B", hoy, 4, "P", "A", 0, 1.0, 0, 0, {}},
        {"L", hoy, 0, "P", "A", 9, 1.0, 0, 0, {}},
        {"", hoy, 0, "P", "A", 9, 1.0, 0, 0, {}},
    };
    // Receipts are numbered from 1 in table order. After the loop this holds the last code, 18,
    // and serves as the upper end of the range criterion.
    int codigo = 0;
    for (const auto &c : casos) {
        QVariantMap campos = c.otros;
        // The same state on the insurer's side and on the side each mode shows.
        for (const char *lado : {"SitA", "SitS", "SitC"})
            campos.insert(QString::fromLatin1(lado), QString::fromLatin1(c.sit));
        // An invalid date is stored as NULL, so the SQL has to agree with the code on a missing
        // date too.
        campos.insert("Efecto", c.efecto.isValid() ? QVariant(c.efecto) : QVariant());
        campos.insert("MotivoAnula", c.motivo);
        campos.insert("TipRec", QString::fromLatin1(c.tipo));
        campos.insert("ForPago", QString::fromLatin1(c.forma));
        campos.insert("Subagente", 7);
        campos.insert("Cobrador", c.cobrador);
        campos.insert("Total", c.total);
        // The same amounts go to the three sides, so both windows work with the same figures
        // whichever side they read.
        for (const char *com : {"ComA", "ComS", "ComC"})
            campos.insert(QString::fromLatin1(com), c.comision);
        for (const char *ret : {"IRA", "IRS", "IRC"})
            campos.insert(QString::fromLatin1(ret), c.retencion);
        ++codigo;
        // Odd codes go to the first policy and even ones to the second, which keeps columns taken
        // from the policy or the insurer from being equal in every row.
        recibo(codigo, codigo % 2 ? polA : polB, campos);
    }
    for (const F familia : {F::Compania, F::Subagente}) {
        TFormRecInforme *w = ventana(familia);
        db::Query &q = w->Mas();
        // Pages of two rows force the sort through many pages, where an order that is not the same
        // from one page to the next would repeat or lose receipts.
        q.SetPageSize(2);
        // This mode keeps just the receipts with a collector, so the four rows with collector 0
        // drop out and 14 of the 18 remain.
        if (familia == F::Subagente)
            w->ComboBoxSubCob->setCurrentIndex(ModoCobrador);
        w->FrameFilHorValEnteroRecibo->EditD->setText("1");
        w->FrameFilHorValEnteroRecibo->EditA->setText(QString::number(codigo));
        w->FrameFilHorValEnteroRecibo->Valida();
        ASSERT_TRUE(w->Analizar());
        // The helper returns the differences it finds, so comparing with an empty list prints them
        // all when the test fails.
        EXPECT_EQ(test::DiferenciasCadaCalculado(*w, QStringLiteral("Codigo")), QStringList());
    }
}

// Checks the two functions with a fixed "today", so the results do not depend on the day the test
// runs.
TEST(FormRecInformeDias, DaysAndPeriodGroups)
{
    const QDate hoy(2024, 6, 1);
    const struct
    {
        const char *sit;
        // The offset is from today to the effect date, negative for the past; the days expected
        // are its size without the sign.
        int desplazamiento, dias;
        const char *grupo;
    } casos[] = {{"P", 10, 10, "(30) Hasta 30 días"},    {"P", -10, 10, "(30) Hasta 30 días"},
                 {"P", -31, 31, "(45) De 31 a 45 días"}, {"P", -60, 60, "(60) De 46 a 60 días"},
                 {"P", -61, 61, "(90) De 61 a 90 días"}, {"P", -91, 91, "(90+) Más de 90 días"},
                 {"C", -91, 0, "(30) Hasta 30 días"}};
    for (const auto &c : casos) {
        // A pending receipt gives the distance in days and a settled one gives 0, even 91 days
        // late. That zero then lands in the first group, so the group alone does not tell a
        // settled receipt from a recent one.
        const int n =
            EstadoDiaRecibo(QString::fromLatin1(c.sit), hoy.addDays(c.desplazamiento), hoy);
        EXPECT_EQ(n, c.dias) << c.desplazamiento;
        EXPECT_EQ(AgrDiaRecibo(n), QString::fromUtf8(c.grupo));
    }
}

// In this window one receipt may show the sub-agent's side (S) or the collector's (C), depending
// on the mode and on who collects. The two sides have different commissions, 10 and 3, so each
// amount read tells which side was used.
TEST_P(FormRecInformeTest, SubagentWindowChoosesTheSideByModeAndReceipt)
{
    // Sub-agent collecting himself, a different collector, no collector.
    recibo(1, polA,
           {{"Subagente", 7},
            {"Cobrador", 7},
            {"ComS", 10.0},
            {"ComC", 3.0},
            {"SitS", "P"},
            {"SitC", "C"}});
    // Sub-agent and collector differ here, so this receipt is the one whose figures change with
    // the mode. Its balance on side S is 100 - 30 - 70 = 0.
    recibo(2, polA,
           {{"Subagente", 7},
            {"Cobrador", 9},
            {"ComS", 10.0},
            {"ComC", 3.0},
            {"SitS", "C"},
            {"SitC", "P"},
            {"Entrega", 30.0},
            {"Cobrado", 70.0}});
    recibo(3, polB,
           {{"Subagente", 7}, {"Cobrador", 0}, {"ComS", 10.0}, {"CobBan", true}, {"IRS", 1.0}});
    TFormRecInforme *w = ventana(F::Subagente);
    // Only the lower end is set, which leaves the range open above. The window just needs one
    // criterion to run, and the receipts all take effect on this date.
    w->FrameFilHorFechaEfecto->MaskEditD->setText("01/01/2024");
    w->FrameFilHorFechaEfecto->Valida();

    // Sub/Agente: always side S.
    ASSERT_TRUE(w->Analizar());
    EXPECT_EQ(codigos(), (QList<int>{1, 2, 3}));
    EXPECT_DOUBLE_EQ(campo(2, "Comision").toDouble(), 10.0);
    EXPECT_EQ(campo(2, "SubCob").toString(), QStringLiteral("Sub Siete"));
    EXPECT_DOUBLE_EQ(campo(2, "Saldo").toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(campo(3, "Liquido").toDouble(), -9.0); // collected through the bank
    // Commission, withholding and net of the side each row shows, added by the database.
    auto totales = [w] {
        return QStringList{w->LabelTotales[1]->text(), w->LabelTotales[2]->text(),
                           w->LabelTotales[3]->text(), w->LabelTotales[4]->text()};
    };
    // Three totals of 100, three commissions of 10 and the withholding of 1. The net is 90 + 90 -
    // 9 = 171; the last is negative because the bank collected that receipt and only commission
    // less withholding is counted.
    EXPECT_EQ(totales(), (QStringList{QString::fromUtf8("300,00 €"), QString::fromUtf8("30,00 €"),
                                      QString::fromUtf8("1,00 €"), QString::fromUtf8("171,00 €")}));

    // Cobrador: the collection form is forced to "Cobro manual" and locked.
    w->ComboBoxSubCob->setCurrentIndex(ModoCobrador);
    EXPECT_FALSE(w->FrameFilHorForCobro->isEnabled());
    EXPECT_EQ(w->FrameFilHorForCobro->Texto, QStringLiteral("Cobro manual"));
    ASSERT_TRUE(w->Analizar());
    // Receipt 3 has no collector, so the forced collection form drops it.
    EXPECT_EQ(codigos(), (QList<int>{1, 2}));
    EXPECT_DOUBLE_EQ(campo(1, "Comision").toDouble(), 10.0); // collector is the sub-agent
    EXPECT_EQ(campo(1, "Sit").toString(), QStringLiteral("P"));
    EXPECT_DOUBLE_EQ(campo(2, "Comision").toDouble(), 3.0);
    EXPECT_EQ(campo(2, "SubCob").toString(), QStringLiteral("Cobrador Nueve"));
    EXPECT_EQ(campo(2, "IDSubCob").toInt(), 9);
    // The commission is now 10 from side S of receipt 1 plus 3 from side C of receipt 2, and the
    // net 90 + 97 = 187.
    EXPECT_EQ(totales(), (QStringList{QString::fromUtf8("200,00 €"), QString::fromUtf8("13,00 €"),
                                      QString::fromUtf8("0,00 €"), QString::fromUtf8("187,00 €")}));
    // The state criterion reads the side the receipt shows.
    w->FrameFilHorEstRecibo->ComboBoxMas->setCurrentIndex(1); // P
    ASSERT_TRUE(w->Analizar());
    EXPECT_EQ(codigos(), (QList<int>{1, 2}));

    // Sub/Agente o cobrador needs a collaborator.
    w->FrameFilHorEstRecibo->Limpia();
    w->ComboBoxSubCob->setCurrentIndex(ModoSubagenteCobrador);
    EXPECT_TRUE(w->FrameFilHorForCobro->isEnabled());
    // Leaves in the list only what the next query says, so its single message can be checked.
    mensajes.clear();
    EXPECT_FALSE(w->Analizar());
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].text, QStringLiteral("Como 'Sub/Agente o Cobrador' necesita que "
                                               "seleccione un sub/agente o cobrador."));
    // Code and text are written straight into the frame, as if the collaborator had been chosen.
    // Since 7 is the sub-agent of all three receipts, they all come back.
    w->FrameFilHorBD->Codigo = QStringLiteral("7");
    w->FrameFilHorBD->Texto = QStringLiteral("7 Sub Siete");
    ASSERT_TRUE(w->Analizar());
    EXPECT_EQ(codigos(), (QList<int>{1, 2, 3}));
    EXPECT_EQ(campo(2, "IDSubCob").toInt(), 7);
    EXPECT_DOUBLE_EQ(campo(2, "Comision").toDouble(), 3.0);
    EXPECT_EQ(w->MemoLey->toPlainText().section('\n', 0, 0),
              QStringLiteral("SUB/AGENTE O COBRADOR: 7 Sub Siete"));
}

// The dialog has two kinds of options: separation and grouping are copied to its fields only by
// accept(), while the detail boxes are consulted directly. Code that sets options by hand must
// therefore call accept() after changing the first kind.
TEST(FormRecOpcInfEnviarTest, OkStoresSeparationAndGroupingTheDetailBoxesActAsTicked)
{
    TFormRecOpcInfEnviar o;
    o.CheckBoxSep->setChecked(true);
    o.CheckBoxRecAnt->setChecked(true);
    o.RadioGroupAgr->button(6)->setChecked(true);
    // After cancelling, the stored fields keep their old values, but the ticks stay on the
    // controls; accepting later stores them without ticking again.
    o.reject();
    EXPECT_FALSE(o.Separado);
    EXPECT_TRUE(o.AgrCampo.isEmpty());
    EXPECT_TRUE(o.CheckBoxRecAnt->isChecked());
    o.accept();
    EXPECT_TRUE(o.Separado);
    EXPECT_EQ(o.AgrTitulo, QStringLiteral("Compañía"));
    EXPECT_EQ(o.AgrCampo, QStringLiteral("Compania"));
    EXPECT_EQ(o.AgrCodigo, QStringLiteral("IDCompania"));
    // Products are grouped by their identifier and titled by their name, so the field that breaks
    // the group and the one that is printed are not the same.
    o.RadioGroupAgr->button(4)->setChecked(true);
    o.accept();
    EXPECT_EQ(o.AgrCampo, QStringLiteral("IDProducto"));
    EXPECT_EQ(o.AgrTexto, QStringLiteral("Producto"));
    // Button 0 stands for no grouping. The four texts must all be emptied, or something of the
    // previous choice would survive.
    o.RadioGroupAgr->button(0)->setChecked(true);
    o.accept();
    EXPECT_TRUE(o.AgrTitulo.isEmpty() && o.AgrCampo.isEmpty() && o.AgrTexto.isEmpty() &&
                o.AgrCodigo.isEmpty());
}

// The printed order is the separation field, then the grouping field, then the window's own order,
// leaving out empty ones.
TEST(QRRecInfLisTest, OrderAndPreviousPercentage)
{
    EXPECT_EQ(TQRRecInfLis::Orden({}, {}, {"Tomador"}), QStringList{"Tomador"});
    EXPECT_EQ(TQRRecInfLis::Orden({}, "Estado", {"Tomador"}), (QStringList{"Estado", "Tomador"}));
    // A field already used by the separation is not repeated when the window happens to be ordered
    // by it.
    EXPECT_EQ(TQRRecInfLis::Orden("Compania", "Estado", {"Compania"}),
              (QStringList{"Compania", "Estado"}));
    EXPECT_EQ(TQRRecInfLis::Orden("SubCob", "Subagente", {"Codigo"}),
              (QStringList{"SubCob", "Subagente", "Codigo"}));
    // The change is measured against the previous amount: (110 - 100) / 100 is 10 %. If either
    // amount is zero the answer is 0, which avoids the division in one case and a -100 % in the
    // other.
    EXPECT_DOUBLE_EQ(TQRRecInfLis::PorcentajeAnterior(eur(110), eur(100)), 10.0);
    EXPECT_DOUBLE_EQ(TQRRecInfLis::PorcentajeAnterior(eur(110), eur(0)), 0.0);
    EXPECT_DOUBLE_EQ(TQRRecInfLis::PorcentajeAnterior(eur(0), eur(100)), 0.0);
}

// Follows one result from the window to paper: separated by insurer, grouped by state, with
// previous receipts and advances, and then once more with no options.
TEST_P(FormRecInformeTest, ListsSeparateGroupAndOrderThePrintedRows)
{
    recibo(1, polB, {{"SitA", "C"}, {"Efecto", QDate(2024, 3, 1)}});
    // Two months later than receipt 3 of the same policy and 10 dearer, so the previous receipt's
    // line has a difference to print.
    recibo(2, polA, {{"SitA", "P"}, {"Efecto", QDate(2024, 3, 1)}, {"Total", 110.0}});
    recibo(3, polA, {{"SitA", "C"}, {"Efecto", QDate(2024, 1, 1)}, {"Anticipo", 20.0}});
    // Outside the range asked for, so it is not printed, though it stays in the table where a
    // search for the previous receipt of 3 could find it.
    recibo(4, polA, {{"SitA", "C"}, {"Efecto", QDate(2023, 1, 1)}, {"TipRec", "S"}});
    // Receipt 3 already has the 20 as its advance amount; this row supplies the detail line with
    // its date.
    d->inserta("Anticipo",
               {{"Codigo", 5}, {"Fecha", QDate(2024, 2, 2)}, {"Importe", 20.0}, {"Recibo", 3}});
    TFormRecInforme *w = ventana(F::Compania);
    w->FrameFilHorFechaEfecto->MaskEditD->setText("01/01/2024");
    w->FrameFilHorFechaEfecto->MaskEditA->setText("31/12/2024");
    w->FrameFilHorFechaEfecto->Valida();
    ASSERT_TRUE(w->Analizar());
    w->Ordena(QStringLiteral("Tomador"));

    // The dialog is not passed to the lists, which have to find its options by themselves, so it
    // must stay alive until both have been prepared.
    TFormRecOpcInfEnviar opciones;
    opciones.CheckBoxSep->setChecked(true);
    opciones.RadioGroupAgr->button(13)->setChecked(true); // Estado
    opciones.accept();
    // Ticked after accept() on purpose or not, these two still count, since the detail boxes are
    // read as they stand.
    opciones.CheckBoxRecAnt->setChecked(true);
    opciones.CheckBoxTes->setChecked(true);

    report::DatasetRows filas(w->Mas());
    TQRRecCiaLisDetallado lista;
    // The rows are copied into the list's own data set before prepare(), which lays out the pages
    // from it. The same source serves the second list below.
    filas.copyRowsTo(*lista.clientDataSet());
    lista.prepare();
    const QString t = lista.prepared()->trace();
    // Set the TRAZA environment variable to see the whole printed trace when one of the checks
    // below fails.
    if (qEnvironmentVariableIsSet("TRAZA"))
        qDebug().noquote() << t;
    // Insurer Alfa first, inside it COBR before PEND; a page per insurer, no grand total.
    const int alfa = t.indexOf(QStringLiteral("1 Aseguradora Alfa"));
    const int beta = t.indexOf(QStringLiteral("2 Aseguradora Beta"));
    // indexOf gives -1 for a missing text, so the position is checked before it is used to compare
    // the order.
    ASSERT_GE(alfa, 0);
    ASSERT_GT(beta, alfa);
    const int cobr = t.indexOf(QStringLiteral("Estado COBR"));
    const int pend = t.indexOf(QStringLiteral("Estado PEND"));
    EXPECT_GT(pend, cobr);
    // Lying before the second insurer's heading shows that the pending group was printed inside
    // the first insurer's part.
    EXPECT_LT(pend, beta);
    EXPECT_TRUE(t.contains(QStringLiteral("TOTAL Estado PEND")));
    EXPECT_EQ(t.count(QStringLiteral("TOTAL COMPAÑÍA")), 2);
    EXPECT_FALSE(t.contains(QStringLiteral("TOTAL INFORME")));
    EXPECT_EQ(lista.pageCount(), 2);
    // Receipt 2's previous one is 3 (4 is a supplement): +10 %; 3 has none. Its advance.
    EXPECT_TRUE(t.contains(QStringLiteral("Dif. 10,00 %  10,00 €")));
    EXPECT_EQ(t.count(QStringLiteral("Rbo. anterior")), 1);
    // Total 100 less the advance of 20 leaves the balance of 80.
    EXPECT_TRUE(t.contains(QStringLiteral("Child ChildBand4: Anticipo | 20,00 | Saldo | 80,00")));
    EXPECT_TRUE(t.contains(QStringLiteral("02/02/2024")));

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("lista.pdf"));
    lista.prepared()->writePdf(pdf);
    // Only shows that a document of some size was written; what it contains is checked through the
    // trace.
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
    // The picture would be the same for either database, so it is saved in just one of the runs.
    if (GetParam() == db::Dialect::SQLite) {
        const QString carpeta = QStringLiteral(TRAMONTA_BINARY_DIR "/shots");
        QDir().mkpath(carpeta);
        lista.prepared()->pageImage(0, 110).save(carpeta + "/QRRecCiaLisDetallado.png");
    }

    // Without options: the window's order and the grand total.
    opciones.CheckBoxSep->setChecked(false);
    opciones.RadioGroupAgr->button(0)->setChecked(true);
    // Accepting again is what makes the list see the change, because separation and grouping are
    // taken from the stored fields and not from the controls.
    opciones.accept();
    TQRRecCiaLisAbreviado abreviada;
    filas.copyRowsTo(*abreviada.clientDataSet());
    abreviada.prepare();
    const QString a = abreviada.prepared()->trace();
    EXPECT_TRUE(a.contains(QStringLiteral("TOTAL INFORME")));
    EXPECT_TRUE(a.contains(QStringLiteral("Listado abreviado")));
}

// The window reaches the correspondence module only through three registered functions: one gives
// the batch number, one adds a line and one opens the batch. Here they write down their calls so
// these can be compared.
TEST_P(FormRecInformeTest, HoldersGoToTheCorrespondenceBatchOncePerReceipt)
{
    recibo(1, polA, {});
    recibo(2, polB, {});
    QList<QList<int>> anadidos;
    QList<int> abiertos;
    // Captured by reference, so assigning it later changes what the registered function answers.
    int lote = 12;
    ServiciosCorrespondencia::registra(
        {[&] { return lote; },
         [&](int l, int cliente, int poliza, int recibo, int siniestro) {
             anadidos << QList<int>{l, cliente, poliza, recibo, siniestro};
         },
         [&](int l) { abiertos << l; }});
    TFormRecInforme *w = ventana(F::Compania);
    w->ComboBoxSin->setCurrentIndex(0);
    // Both receipts have the default type, so both are found and each must give one line.
    w->FrameFilHorTipRecibo->ComboBoxMas->setCurrentIndex(2);
    ASSERT_TRUE(w->Analizar());
    EXPECT_TRUE(w->ActionCorrespondencia->isEnabled());
    w->ActionCorrespondencia->trigger();
    // One line per receipt, although the holder is the same in both: batch, holder, policy,
    // receipt, and 0 because no claim is involved.
    EXPECT_EQ(anadidos, (QList<QList<int>>{{12, tomador, polA, 1, 0}, {12, tomador, polB, 2, 0}}));
    // Cancelling the batch still opens the correspondence window.
    lote = 0;
    w->ActionCorrespondencia->trigger();
    EXPECT_EQ(anadidos.size(), 2);
    EXPECT_EQ(abiertos, (QList<int>{12, 0}));
    // The functions refer to local variables of this test, so they have to be withdrawn before it
    // ends. An empty set leaves nothing registered, which the next line confirms.
    ServiciosCorrespondencia::registra({});
    EXPECT_EQ(ServiciosCorrespondencia::registrados(), nullptr);
}

// The exported file is read back as bytes, so its encoding, line ends, separator and quoting are
// all part of what is checked.
TEST_P(FormRecInformeTest, ExportWritesTheGridWithQuotesDoubled)
{
    recibo(1, polA, {});
    TFormRecInforme *w = ventana(F::Proveedor);
    w->ComboBoxAvi->setCurrentIndex(0);
    w->FrameFilHorValEnteroRecibo->EditD->setText("1");
    w->FrameFilHorValEnteroRecibo->Valida();
    // The provider window reads only receipts with a provider, so without this the query would
    // find nothing to export.
    DApp->Base().exec(QStringLiteral("UPDATE Recibo SET Proveedor=:p"),
                      {{QStringLiteral(":p"), prov}});
    ASSERT_TRUE(w->Analizar());
    QTemporaryDir dir;
    const QString archivo = dir.filePath(QStringLiteral("recibos.csv"));
    w->Exportar(archivo);
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is Latin-1 with CRLF line ends. Read as UTF-8, the single byte 0xBA in the first
    // heading would not come out as the same character.
    const QStringList lineas = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
    ASSERT_GE(lineas.size(), 2);
    EXPECT_TRUE(lineas[0].startsWith(QString::fromLatin1("\"N\xba Recibo\";")));
    // The holder's name has quotes inside; each one is written twice so that it does not close the
    // field.
    EXPECT_TRUE(lineas[1].contains(QStringLiteral("\"Ana \"\"La\"\" Ruiz\"")));
    // The heading line ends with its last column, with no separator after it.
    EXPECT_TRUE(lineas[0].endsWith(QStringLiteral("\"Saldo\"")));
}

// Opens the windows through the main window's actions, one for each family, and saves pictures of
// them.
TEST_P(FormRecInformeTest, OpenedOnceFromTheMainWindowAndCaptionsFit)
{
    if (GetParam() != db::Dialect::SQLite)
        GTEST_SKIP() << "una captura basta";
    // Permissions are set before the main window is used, since its actions are what opens the
    // reports.
    test::permisos(0xFFFF, {35, 45, 46, 47, 137});
    // Has a provider and a policy with a claim, so the claims criterion set below finds it in the
    // provider window as well.
    recibo(1, polA, {{"SitA", "P"}, {"Proveedor", prov}});
    const QString carpeta = QStringLiteral(TRAMONTA_BINARY_DIR "/shots");
    abreDesdeVentanaPrincipal(
        {{"ActionInfRecCompania", "FormRecCompania"},
         {"ActionInfRecProveedor", "FormRecProveedor"},
         {"ActionInfRecInspector", "FormRecInspector"},
         {"ActionInfRecAgente", "FormRecSubagente"}},
        carpeta, [](QWidget *w) { return qobject_cast<TFormRecInforme *>(w) != nullptr; },
        [](TFormInformeCriterios &w) {
            // The cast relies on the check passed just above, which accepts only windows of this
            // type.
            static_cast<TFormRecInforme &>(w).ComboBoxSin->setCurrentIndex(1);
        });
    // Empties the global pointer to the options dialog before this test makes its own.
    FormRecOpcInfEnviar.clear();
    TFormRecOpcInfEnviar o;
    // The captions are written here by hand so that their width is measured with these texts.
    o.CheckBoxSep->setText(QStringLiteral("Informe &separado por compañía"));
    o.CheckBoxTes->setText(QStringLiteral("Tesorería (Detalle anticipos)"));
    o.show();
    // Lets the dialog finish its layout before the picture is taken and the captions are measured.
    test::espera();
    EXPECT_TRUE(o.grab().save(carpeta + "/FormRecOpcInfEnviar.png"));
    EXPECT_TRUE(test::RotulosCortados(&o).isEmpty());
    // The insurer window must be gone by now and its global pointer empty, so a later opening
    // starts from a new window.
    EXPECT_TRUE(FormRecCompania.isNull());
}

// Parameterized tests do not run until their suite is instantiated, so a TEST_P fixture without
// this line would check nothing. The parameter is the database dialect.
TRAMONTA_APP_TEST_SUITE(FormRecInformeTest);

} // namespace
