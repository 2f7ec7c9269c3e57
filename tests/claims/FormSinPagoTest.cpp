// The claim-payment report windows by insurer, sub-agent and provider: the statement's
// criteria, the count and total in euros and pesetas, and the summary and detail reports
// separated and grouped with their totals and legends; and the claims report by provider with
// its grouped and follow-up lists.

#include "claims/FormSinPago.h"
#include "claims/DatosInformeSiniestros.h"
#include "claims/FormSinInforme.h"
#include "claims/QRSinInforme.h"
#include "core/Configuracion.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "support/VentanasTest.h"
#include "ui/ComboCodigo.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// A payment row with defaults, so that a test names just the fields it is about. Designated
// initialisers have to follow the order of declaration here. A date left invalid in `fecA` or
// `fecS` is stored as null by `pago`.
struct PagoPrueba
{
    int siniestro = 1;
    QString concepto;
    double importe = 0;
    QDate fecPago = QDate(2024, 3, 10);
    bool pagado = false, recobrar = false, abonar = false;
    QString sitA = QStringLiteral("N"), sitS = QStringLiteral("N");
    QDate fecA, fecS;
};

// Works on two claims and three payments. Claim 1 is open, has provider 7 and an injury, and
// carries P1 (100, paid, to recover) and P2 (50,50, unpaid, to refund); claim 2 is closed, belongs
// to `polD`, has no provider and carries P3 (1.000, paid). Nearly every expected list and total
// below can be worked out from these rows.
class FormSinPagoTest : public test::InformeSiniestrosTest
{
protected:
    void SetUp() override
    {
        InformeSiniestrosTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        auto &b = DApp->Base();
        // A line's code begins with its group's: '1203' lies under '12'. The products are tied to
        // the lines, so a search by '12' has to find them through the shared beginning.
        b.exec("INSERT INTO Grupo (Codigo, Grupo) VALUES ('12', 'Autos')");
        b.exec("INSERT INTO Grupo (Codigo, Grupo) VALUES ('1203', 'Turismos')");
        b.exec("INSERT INTO Grupo (Codigo, Grupo) VALUES ('13', 'Hogar')");
        b.exec("INSERT INTO Grupo (Codigo, Grupo) VALUES ('1301', 'Comunidades')");
        b.exec(QString("UPDATE Ramo SET Grupo = '1203' WHERE Codigo = %1").arg(ramoA));
        b.exec(QString("UPDATE Ramo SET Grupo = '1301' WHERE Codigo = %1").arg(ramoD));
        b.exec("UPDATE Subagent SET Telefono = '910000005', Fax = '910000006' WHERE Codigo = 5");
        pro = d->proveedor({.codigo = 7, .nombre = "Grúas Rápidas"});
        siniestro({.codigo = 1, .proveedor = pro, .lesion = true});
        siniestro({.codigo = 2, .poliza = polD, .sit = "C"});
        // `SitA` and `FecA` go with `Recobrar`, `SitS` and `FecS` with `Abonar`: the criteria
        // tests find P1 by its pending recovery and P2 by its settled refund.
        pago({.siniestro = 1,
              .concepto = "P1",
              .importe = 100,
              .pagado = true,
              .recobrar = true,
              .sitA = "P",
              .fecA = QDate(2024, 4, 1)});
        pago({.siniestro = 1,
              .concepto = "P2",
              .importe = 50.5,
              .fecPago = QDate(2024, 3, 20),
              .abonar = true,
              .sitS = "L",
              .fecS = QDate(2024, 4, 2)});
        pago({.siniestro = 2,
              .concepto = "P3",
              .importe = 1000,
              .fecPago = QDate(2024, 4, 5),
              .pagado = true});
    }
    void TearDown() override
    {
        // Global switch, reset here so that a test which ends while it is on does not hand pesetas
        // to the next one.
        MonedaPesetas = false;
        InformeSiniestrosTest::TearDown();
    }

    // Writes the row straight to the table, past the claim window, so no check of that window
    // applies; the caller sees to it that the claim exists.
    void pago(const PagoPrueba &p)
    {
        d->inserta("SinPag", {{"Siniestro", p.siniestro},
                              {"Concepto", p.concepto},
                              {"Importe", p.importe},
                              {"FecPago", p.fecPago},
                              {"Pagado", p.pagado ? 1 : 0},
                              {"Recobrar", p.recobrar ? 1 : 0},
                              {"Abonar", p.abonar ? 1 : 0},
                              {"SitA", p.sitA},
                              {"SitS", p.sitS},
                              {"FecA", p.fecA.isValid() ? QVariant(p.fecA) : QVariant()},
                              {"FecS", p.fecS.isValid() ? QVariant(p.fecS) : QVariant()}});
    }
    // The payments selected, by their texts, sorted.
    // An opposing insurer in two rows of one claim: the join yields each of its payments twice.
    void seleccionaConContrarioRepetido(TFormSinPago &w)
    {
        // Two equal rows for claim 1, which has two payments, make 2 × 2 = 4 rows in the result.
        // They stay in the database for the rest of the test, but double nothing in selections
        // that leave `ComboCC` empty.
        d->inserta("SinCon", {{"Siniestro", 1}, {"Compania", cia2}});
        d->inserta("SinCon", {{"Siniestro", 1}, {"Compania", cia2}});
        w.Nuevo();
        w.ComboCC->PonCodigo(cia2);
        w.Selecciona();
        EXPECT_EQ(pagos(w), (QStringList{"P1", "P1", "P2", "P2"}));
    }
    // Sorting makes this a check of which payments were found, repeats included, and not of their
    // order; `enOrden` in the paging test is for that. Without a selection the list is empty and
    // the query is not touched.
    QStringList pagos(TFormSinPago &w)
    {
        QStringList l;
        if (!w.Seleccionada())
            return l;
        db::Query &q = w.consulta();
        for (q.First(); !q.Eof(); q.Next())
            l << q.FieldByName("Concepto").AsString();
        std::sort(l.begin(), l.end());
        return l;
    }
    // `opciones` sets the dialog up before printing. `Destino` receives the finished report in
    // place of a printer and keeps its text; the print date is fixed so that the text does not
    // change with the day of the run. If `Destino` is never reached the answer is empty.
    QString imprime(TFormSinPago &w, const std::function<void(TFormSinCIaPagImprimir &)> &opciones)
    {
        TFormSinCIaPagImprimir dlg(w);
        opciones(dlg);
        QString texto;
        dlg.Destino = [&](report::Report &r) {
            r.printDateTime = QDateTime(QDate(2024, 5, 2), QTime(9, 0));
            texto = r.prepare()->trace();
        };
        dlg.Imprime(false);
        return texto;
    }

    // Code of the provider made in `SetUp`, the one that claim 1 carries.
    int pro = 0;
};

TEST_P(FormSinPagoTest, CriteriosDeLaSentencia)
{
    // One window serves the whole table of cases, so each case also checks that `Nuevo` clears
    // what the case before it had set.
    TFormSinCiaPago w;
    using Pon = std::function<void(TFormSinPago &)>;
    struct Caso
    {
        const char *nombre;
        Pon pon;
        QStringList esperados;
    };
    const Caso casos[] = {
        {"ninguno", [](TFormSinPago &) {}, {"P1", "P2", "P3"}},
        // Greyed, then ticked and unticked only.
        {"pagados", [](TFormSinPago &v) { v.CheckBoxPag->click(); }, {"P1", "P3"}},
        {"no pagados",
         [](TFormSinPago &v) {
             // The first click goes from grey to ticked and the second to unticked, which asks for
             // unpaid ones: P2 alone.
             v.CheckBoxPag->click();
             v.CheckBoxPag->click();
         },
         {"P2"}},
        {"pagados vuelve",
         [](TFormSinPago &v) {
             // The third click goes back to ticked and not to grey, so P2 is still left out.
             // `CheckBoxR` differs: its third click is grey again and lifts the criterion.
             for (int i = 0; i < 3; ++i)
                 v.CheckBoxPag->click();
         },
         {"P1", "P3"}},
        {"lesionados", [](TFormSinPago &v) { v.CheckBoxLes->click(); }, {"P1", "P2"}},
        // Recobrar: greyed, ticked, unticked, greyed again.
        {"recobrar", [](TFormSinPago &v) { v.CheckBoxR->click(); }, {"P1"}},
        {"no recobrar",
         [](TFormSinPago &v) {
             // Unticked is a criterion of its own here: it leaves out P1, the one payment to
             // recover.
             v.CheckBoxR->click();
             v.CheckBoxR->click();
         },
         {"P2", "P3"}},
        {"recobrar gris",
         [](TFormSinPago &v) {
             for (int i = 0; i < 3; ++i)
                 v.CheckBoxR->click();
         },
         {"P1", "P2", "P3"}},
        {"abonar", [](TFormSinPago &v) { v.CheckBoxA->click(); }, {"P2"}},
        {"recobros pendientes", [](TFormSinPago &v) { v.ComboSR->setCurrentText("P"); }, {"P1"}},
        {"abonos liquidados", [](TFormSinPago &v) { v.ComboSA->setCurrentText("L"); }, {"P2"}},
        {"fecha abono", [](TFormSinPago &v) { v.EditFecha[10]->setText("02/04/2024"); }, {"P2"}},
        {"pago incluye extremos",
         [](TFormSinPago &v) {
             // The limits are the very days of P1 and P2, so either would be missing if its end
             // were left out; P3, of 5 April, falls outside.
             v.EditFecha[6]->setText("10/03/2024");
             v.EditFecha[7]->setText("20/03/2024");
         },
         {"P1", "P2"}},
        {"pago solo hasta", [](TFormSinPago &v) { v.EditFecha[7]->setText("10/03/2024"); }, {"P1"}},
        {"fecha no valida",
         [](TFormSinPago &v) { v.EditFecha[0]->setText("31/02/2024"); },
         {"P1", "P2", "P3"}},
        {"tipo", [](TFormSinPago &v) { v.ComboTip->setCurrentText("D"); }, {"P3"}},
        {"situacion", [](TFormSinPago &v) { v.ComboSit->setCurrentText("C"); }, {"P3"}},
        // A group takes its lines; a line alone.
        {"ramo grupo",
         [](TFormSinPago &v) { v.ComboRam->setCurrentIndex(v.ComboRam->findData("12")); },
         {"P1", "P2"}},
        {"ramo linea",
         [](TFormSinPago &v) { v.ComboRam->setCurrentIndex(v.ComboRam->findData("1301")); },
         {"P3"}},
        {"subagente inferior", [](TFormSinPago &v) { v.ComboInf[0]->PonCodigo(5); }, {"P1", "P2"}},
        {"proveedor inferior", [](TFormSinPago &v) { v.ComboInf[1]->PonCodigo(7); }, {"P1", "P2"}},
        {"compania", [](TFormSinPago &v) { v.ComboPrincipal->PonCodigo(4); }, {"P3"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        // Cleared before the criteria are set, since a change of criteria after `Selecciona` would
        // discard the result.
        w.Nuevo();
        c.pon(w);
        w.Selecciona();
        EXPECT_EQ(pagos(w), c.esperados);
    }

    // Entering the key field offers the keys of the product's type; a key chosen stays.
    w.Nuevo();
    // Key 1 is 'Colisión', of type A, while the product is of type D: the chosen key does not
    // belong to the list about to be offered, and has to survive it.
    w.ComboCla->PonCodigo(1);
    w.ComboPrd->PonCodigo(ramoD);
    // The event is sent directly and handled before `sendEvent` returns, so the window need be
    // neither shown nor active.
    QFocusEvent entra(QEvent::FocusIn);
    QCoreApplication::sendEvent(w.ComboCla, &entra);
    // Index 0 is the empty entry, so a key that is offered has an index above 0; `findText`
    // answers -1 for one that is not.
    EXPECT_EQ(w.ComboCla->findText("Agua") > 0, true);
    EXPECT_EQ(w.ComboCla->count(), 3); // empty, "Agua" and the chosen "Colisión"
    EXPECT_EQ(w.ComboCla->Codigo(), 1);
    w.ComboTip->setCurrentText("A");
    QCoreApplication::sendEvent(w.ComboCla, &entra);
    EXPECT_EQ(w.ComboCla->findText("Agua"), -1);
    // Leaving the field fills the list afresh, and the three entries are there again.
    QFocusEvent sale(QEvent::FocusOut);
    QCoreApplication::sendEvent(w.ComboCla, &sale);
    EXPECT_EQ(w.ComboCla->count(), 3);

    // Count and total in the working currency.
    w.Nuevo();
    // 100 + 50,50 + 1.000 = 1.150,50.
    w.Selecciona();
    EXPECT_EQ(w.LabelNumero->text(), "3");
    EXPECT_EQ(w.LabelTotal->text(), "1.150,50 €");
    EXPECT_TRUE(w.consulta().SQLText().endsWith("\nORDER BY s.Codigo"));
    // Whole pesetas add as pesetas: 16.639 + 8.402 + 166.386.
    MonedaPesetas = true;
    // The currency is switched before selecting, because the total is worked out there. At 166,386
    // pesetas a euro, 100 gives 16.638,6 and rounds up to 16.639, while 50,50 gives 8.402,49 and
    // rounds down to 8.402.
    w.Nuevo();
    w.Selecciona();
    EXPECT_EQ(w.LabelTotal->text(), "191.427 Pts");
    MonedaPesetas = false;

    // A criterion that changes discards the result and printing with it.
    EXPECT_TRUE(w.ButtonImprimir->isEnabled());
    // Setting the text is enough to discard the result; the user has to select again before
    // printing, so the one button goes off and the other on.
    w.EditFecha[9]->setText("01/01/2025");
    EXPECT_FALSE(w.Seleccionada());
    EXPECT_FALSE(w.ButtonImprimir->isEnabled());
    EXPECT_TRUE(w.ButtonSeleccionar->isEnabled());

    // Placed after the checks on the plain criteria because it adds rows that remain.
    seleccionaConContrarioRepetido(w);

    // Nothing found.
    w.Nuevo();
    w.EditFecha[6]->setText("01/01/2030");
    // Emptied first, so that the text read next can only come from this selection.
    mensajes.clear();
    w.Selecciona();
    EXPECT_EQ(ultimo(), "No se han encontrado pagos.");
    EXPECT_FALSE(w.Seleccionada());
    // With nothing selected there is no row to open, and the action ends in its message.
    w.Siniestro();
    EXPECT_EQ(ultimo(), "No se han encontrado Siniestros.");
    // Without the rights of policies, receipts and claims the row's actions refuse.
    w.Nuevo();
    w.Selecciona();
    // The rights are withdrawn once a selection exists; otherwise the actions would stop at the
    // missing selection and the refusal would not be seen.
    test::permisos(0, {22, 35, 48});
    for (auto accion : {&TFormSinPago::Poliza, &TFormSinPago::Recibos, &TFormSinPago::Siniestro}) {
        mensajes.clear();
        (w.*accion)();
        EXPECT_EQ(ultimo(), "No autorizado a realizar esta operación");
    }

    // The other members: their own main entity, the insurer in the lower row.
    TFormSinSubPago s;
    // `sub2` is the sub-agent of claim 2's policy, so P3 is the one payment left.
    s.ComboPrincipal->PonCodigo(sub2);
    s.Selecciona();
    EXPECT_EQ(pagos(s), (QStringList{"P3"}));
    s.Nuevo();
    // The lower boxes change meaning with the window: `ComboInf[0]` holds insurers here and
    // sub-agents in the insurer window, and `ComboInf[1]` holds providers there and sub-agents in
    // the provider window.
    s.ComboInf[0]->PonCodigo(cia);
    s.Selecciona();
    EXPECT_EQ(pagos(s), (QStringList{"P1", "P2"}));
    TFormSinProPago p;
    p.ComboPrincipal->PonCodigo(pro);
    p.Selecciona();
    EXPECT_EQ(pagos(p), (QStringList{"P1", "P2"}));
    EXPECT_EQ(p.ComboInf[1]->count(), 3); // the empty entry and the two sub-agents
}

// More payments than a page: each order reads them by pages as the database sorts them, the
// number and the total come from the database; a contrary insurer's repeated rows all show.
TEST_P(FormSinPagoTest, PaginasEnElOrdenElegidoConNumeroYTotal)
{
    // The earliest payment on the later claim: it comes last by claim and first by payment date,
    // so the two orders cannot be confused.
    pago({.siniestro = 2, .concepto = "P4", .importe = 0.25, .fecPago = QDate(2024, 3, 1)});
    TFormSinCiaPago w;
    // Set before selecting; with 2 rows a page, the four payments need a second page to be
    // fetched.
    w.consulta().SetPageSize(2);
    // Reads the rows as they come, without sorting, so a page fetched in the wrong place would
    // show.
    auto enOrden = [&] {
        QStringList l;
        db::Query &q = w.consulta();
        for (q.First(); !q.Eof(); q.Next())
            l << q.FieldByName("Concepto").AsString();
        return l;
    };
    // Order 0 goes by claim, P1 and P2 before P3 and P4. Order 1 goes by payment date: 1, 10 and
    // 20 March, then 5 April.
    const struct
    {
        int orden;
        QStringList esperados;
    } casos[] = {{0, {"P1", "P2", "P3", "P4"}}, {1, {"P4", "P1", "P2", "P3"}}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.orden);
        w.Nuevo();
        w.ComboOrden->setCurrentIndex(c.orden);
        w.Selecciona();
        EXPECT_TRUE(w.consulta().Paged());
        EXPECT_EQ(enOrden(), c.esperados);
        EXPECT_EQ(w.LabelNumero->text(), "4");
        EXPECT_EQ(w.LabelTotal->text(), "1.150,75 €");
    }
    // Printed whole, in the window's order.
    const QString t = imprime(w, [](TFormSinCIaPagImprimir &d) { d.RadioDet->setChecked(true); });
    // Checks that the rows of both pages were printed, not their order in the text.
    for (const char *concepto : {"P4", "P1", "P2", "P3"})
        EXPECT_TRUE(t.contains(QLatin1String(concepto))) << concepto;
    // Printing walks the same query, so it is read again from the first row to see that its order
    // has survived; the window is still in the last case's order.
    EXPECT_EQ(enOrden(), casos[1].esperados);

    seleccionaConContrarioRepetido(w);
    // The repeated rows count in both figures: 4 payments, and 2 × (100 + 50,50) = 301.
    EXPECT_EQ(w.LabelNumero->text(), "4");
    EXPECT_EQ(w.LabelTotal->text(), "301,00 €");
}

TEST_P(FormSinPagoTest, InformesSeparadosYAgrupados)
{
    TFormSinCiaPago w;
    // An order other than the default, so that its return after a grouped print can be told from a
    // plain reset.
    w.ComboOrden->setCurrentIndex(6); // Tomador
    w.EditFecha[6]->setText("01/03/2024");
    w.CheckBoxPag->click();
    w.CheckBoxPag->click();
    w.CheckBoxPag->click(); // paid ones
    w.Selecciona();
    // Fatal on purpose: each figure below assumes exactly one paid payment per insurer.
    ASSERT_EQ(pagos(w), (QStringList{"P1", "P3"}));

    // Separated by insurer and grouped by product: a page per insurer, a header and footer
    // per product, the insurer's total, no summary.
    const QString t = imprime(w, [](TFormSinCIaPagImprimir &d) {
        d.CheckBoxSep->setChecked(true);
        d.RadioAgr[1]->setChecked(true);
        d.EditCom->setText("Revisar");
    });
    // P1 and P3 belong to different insurers, so a new page and a total are expected for each.
    EXPECT_EQ(t.count(QRegularExpression("(^|\\n)Página \\d")), 2) << qPrintable(t);
    EXPECT_EQ(t.count("TOTAL COMPAÑÏA"), 2);
    EXPECT_FALSE(t.contains("SummaryBand"));
    // The page heading has to be printed before the insurer's box, and the insurers follow one
    // another by group.
    EXPECT_LT(t.indexOf("PageHeaderBand"), t.indexOf("| 3 | Aseguradora Norte"));
    EXPECT_LT(t.indexOf("Aseguradora Norte"), t.indexOf("Mutua Sur"));
    EXPECT_TRUE(t.contains(QString("GroupHeader QRGroupAgrupa: %1 | Autos").arg(ramoA)));
    // 100 euros: 16.639 pesetas beside it.
    EXPECT_TRUE(t.contains("Pagos | 1 | Total | 16.639 Pts | 100,00 €")) << qPrintable(t);
    EXPECT_TRUE(t.contains("F. Pago: 01/03/2024-__/__/____ Pagados: Si | Revisar"));
    // The window's own order is back.
    EXPECT_TRUE(w.consulta().SQLText().endsWith("\nORDER BY c.Cliente"));
    EXPECT_EQ(w.DBGridPag->dataSource(), w.Fuente);

    // Neither separated nor grouped: the summary; the entity box blank.
    MonedaPesetas = true;
    const QString s =
        imprime(w, [](TFormSinCIaPagImprimir &d) { d.CheckBoxSel->setChecked(false); });
    // 16.639 + 166.386 = 183.025. With `CheckBoxSel` off, neither the insurer nor the criteria are
    // printed.
    EXPECT_TRUE(s.contains("SummaryBand: Pagos | 2 | Total | 183.025 Pts")) << qPrintable(s);
    EXPECT_FALSE(s.contains("Aseguradora Norte"));
    EXPECT_FALSE(s.contains("F. Pago"));
    MonedaPesetas = false;

    // Grouped by town in pesetas shows the euros as counter-value; the detail report.
    const QString det = imprime(w, [](TFormSinCIaPagImprimir &d) {
        d.RadioDet->setChecked(true);
        d.RadioAgr[2]->setChecked(true); // Ramo
    });
    // The heading shows the line's code and name from `Grupo`, not the product's: P1 falls under
    // 1203 and P3 under 1301, which is why each group counts one payment.
    EXPECT_TRUE(det.contains("GroupHeader QRGroupAgrupa: 1203 | Turismos"));
    EXPECT_TRUE(det.contains("AUT-1"));
    EXPECT_TRUE(det.contains("Pagos | 1 | Total | 166.386 Pts | 1.000,00 €"));

    // A failure while printing gives the window its order and grid back.
    TFormSinCIaPagImprimir dlg(w);
    dlg.RadioAgr[3]->setChecked(true);
    // The error is thrown in the middle of printing, when order and grid are already changed.
    // `Imprime` does not let it out, and has to restore both on this path as well.
    dlg.Destino = [](report::Report &) { throw db::Error("Impresora no disponible"); };
    dlg.Imprime(false);
    EXPECT_TRUE(w.consulta().SQLText().endsWith("\nORDER BY c.Cliente"));
    EXPECT_EQ(w.DBGridPag->dataSource(), w.Fuente);

    // With an insurer chosen the reports cannot be separated by insurer.
    w.ComboPrincipal->PonCodigo(cia);
    w.Selecciona();
    TFormSinCIaPagImprimir fijo(w);
    // One insurer leaves nothing to separate; its name goes into the page heading and to the front
    // of the legend instead.
    EXPECT_FALSE(fijo.CheckBoxSep->isEnabled());
    const QString c = imprime(w, [](TFormSinCIaPagImprimir &) {});
    EXPECT_TRUE(c.contains("| 3 | Aseguradora Norte"));
    EXPECT_TRUE(c.contains("Compañía: Aseguradora Norte F. Pago"));
}

TEST_P(FormSinPagoTest, MiembrosSubagenteYProveedor)
{
    // The sub-agent report separated by sub-agent: its total, its telephone and fax.
    TFormSinSubPago s;
    // With no criteria the three payments are split by sub-agent: P1 and P2 for 5, P3 for the
    // other, hence two totals.
    s.Selecciona();
    const QString t = imprime(s, [](TFormSinCIaPagImprimir &d) {
        d.RadioDet->setChecked(true);
        d.CheckBoxSep->setChecked(true);
    });
    EXPECT_EQ(t.count("TOTAL SUB/AGENTE"), 2);
    // Telephone and fax are those that `SetUp` writes on sub-agent 5.
    EXPECT_TRUE(t.contains("Siniestros sub/agentes · Pagos | 5 | Luis Pérez | Tlf. 910000005 | "
                           "Fax 910000006"))
        << qPrintable(t);
    // 16.639 + 8.402 = 25.041 pesetas, against 150,50 euros.
    EXPECT_TRUE(t.contains("Pagos | 2 | Total | 25.041 Pts | 150,50 €"));

    // The provider report grouped by sub-agent; claims without provider form their own group
    // with a blank entity box when separated.
    TFormSinProPago p;
    p.Selecciona();
    // The wording of this option depends on the window handed to the dialog, so a dialog is built
    // just to read it.
    EXPECT_EQ(TFormSinCIaPagImprimir(p).RadioAgr[5]->text(), "Sub/Agente");
    const QString g = imprime(p, [](TFormSinCIaPagImprimir &d) {
        d.CheckBoxSep->setChecked(true);
        d.RadioAgr[5]->setChecked(true);
    });
    // Claim 1 has provider 7 and claim 2 has none, which makes two groups and two totals.
    EXPECT_EQ(g.count("TOTAL PROVEEDOR"), 2);
    EXPECT_TRUE(g.contains("GroupHeader QRGroupAgrupa: 5 | Luis Pérez"));
    EXPECT_TRUE(g.contains("Siniestros proveedores · Pagos | Fecha"));
    EXPECT_TRUE(g.contains("| 7 | Grúas Rápidas"));
    p.ComboInf[1]->PonCodigo(sub);
    p.Selecciona();
    EXPECT_TRUE(imprime(p, [](TFormSinCIaPagImprimir &) {}).contains("Sub/Agente: Luis Pérez"));

    // Each member to PDF, separated and grouped, with its entity's total and the legend.
    QTemporaryDir dir;
    TFormSinCiaPago c;
    int n = 0;
    for (TFormSinPago *v : {static_cast<TFormSinPago *>(&c), static_cast<TFormSinPago *>(&s),
                            static_cast<TFormSinPago *>(&p)}) {
        SCOPED_TRACE(v->declaracion().nombre.toStdString());
        // Drops the criteria left from above: with `p` still limited to sub-agent `sub`, P3 would
        // be missing and its 1.000,00 with it.
        v->Nuevo();
        v->CheckBoxPag->click();
        v->Selecciona();
        const QString ruta = dir.filePath(QString("pagos%1.pdf").arg(++n));
        TFormSinCIaPagImprimir dlg(*v);
        // Runs 1 and 3 print the summary report and run 2 the detail one, so both layouts reach
        // the PDF writer.
        dlg.RadioDet->setChecked(n % 2 == 0);
        dlg.CheckBoxSep->setChecked(true);
        dlg.RadioAgr[1]->setChecked(true);
        dlg.Destino = [&](report::Report &r) { r.prepare()->writePdf(ruta); };
        dlg.Imprime(false);
        const QString texto = test::textoPdf(ruta);
        // The expected footer is taken from the window's own declaration, as each member names its
        // entity differently.
        EXPECT_TRUE(texto.contains(v->declaracion().pieEntidad)) << qPrintable(texto);
        EXPECT_TRUE(texto.contains("Pagados: Si"));
        EXPECT_TRUE(texto.contains("1.000,00"));
    }
}

TEST_P(FormSinPagoTest, InformeSiniestrosProveedor)
{
    // Situation X is none of those the counters know, and the claim shares its provider with claim
    // 1.
    siniestro({.codigo = 3, .sit = "X", .fecAlta = QDate(2024, 4, 22), .proveedor = pro});
    for (int i = 1; i <= 4; ++i)
        d->inserta("SinSeg", {{"Siniestro", 3},
                              {"Fecha", QDate(2024, 4, 20 + i)},
                              {"Hora", QTime(9, i)},
                              {"Des", QString("Nota %1").arg(i)}});
    TFormSinProveedor w;
    EXPECT_EQ(w.ComboOrden->count(), 8);
    w.ComboParte->PonCodigo(pro);
    w.Selecciona();
    // Claims 1 and 3; claim 2 has no provider and is left out.
    EXPECT_EQ(w.NumeroSiniestros(), 2);
    w.Nuevo();
    // The last of the eight orders. It is already by provider, so the check after the grouped list
    // looks for the same line again.
    w.ComboOrden->setCurrentIndex(7);
    w.Selecciona();
    EXPECT_TRUE(w.consulta().SQLText().endsWith("\nORDER BY sin.Proveedor"));

    // Prints one kind of list, by its index in the dialog, and answers its text; the print date is
    // fixed because lists may show days counted up to it.
    auto lista = [&](int tipo) {
        TFormSinProImprimir dlg(w);
        dlg.ComboInforme->setCurrentIndex(tipo);
        QString texto;
        dlg.Destino = [&](report::Report &r) {
            r.printDateTime = QDateTime(QDate(2024, 5, 2), QTime(9, 0));
            texto = r.prepare()->trace();
        };
        dlg.Imprime(false);
        return texto;
    };
    // Grouped by provider: the claims without provider, then the provider's.
    const QString g = lista(4);
    EXPECT_TRUE(g.contains("GroupHeader GroupHeaderBand: 7 | Grúas Rápidas"));
    // One group for the claim without provider and one for provider 7 with its two claims, 3 in
    // all.
    EXPECT_EQ(g.count("GroupFooter"), 2);
    EXPECT_TRUE(g.contains("SummaryBand: Nº Sntros. | 3"));
    EXPECT_FALSE(g.contains("Grúas Rápidas |"
                            " 7 |")); // no provider chosen in the header
    EXPECT_TRUE(w.consulta().SQLText().endsWith("\nORDER BY sin.Proveedor"));

    // Follow-up: the last three notes, none for a claim without notes; an unknown situation
    // adds to no counter.
    const QString s = lista(6);
    // Of the four notes the oldest is dropped. The three detail lines all come from claim 3.
    EXPECT_FALSE(s.contains("Nota 1"));
    EXPECT_TRUE(s.contains("Nota 2"));
    EXPECT_TRUE(s.contains("Nota 4"));
    EXPECT_EQ(s.count("SubDetailSeg"), 3);
    // Three claims are listed but the total says 2: the one in situation X is left out of it too,
    // and what remains is one open and one closed.
    EXPECT_TRUE(s.contains("Sntros. | 2 | Abiertos | 1 | Termindos | 0 | Cerrados | 1 | "
                           "Anulados | 0"))
        << qPrintable(s);
    EXPECT_TRUE(s.contains("Siniestros Proveedores · Seguimiento"));
}

// Pictures of the payment window, its print dialog, the provider window and report pages.
TEST_P(FormSinPagoTest, Capturas)
{
    // The pictures are for looking at, so one database is enough and the others skip.
    if (GetParam() != db::Dialect::SQLite)
        GTEST_SKIP() << "una captura basta";
    const QString carpeta = QStringLiteral(TRAMONTA_BINARY_DIR "/shots");
    // Makes the missing folders on the way and does no harm if they already exist.
    QDir().mkpath(carpeta);
    // Events are processed between showing and grabbing so that the layout is settled in the
    // picture. Each window is also checked with `RotulosCortados`, and the texts it reports are
    // listed in the failure.
    auto graba = [&](QWidget &w, const QString &nombre) {
        w.show();
        QApplication::processEvents();
        EXPECT_TRUE(w.grab().save(carpeta + "/" + nombre));
        EXPECT_TRUE(test::RotulosCortados(&w).isEmpty())
            << nombre.toStdString() << ": " << test::RotulosCortados(&w).join(", ").toStdString();
    };
    TFormSinCiaPago w;
    graba(w, "sinciapago-consulta.png");
    // The same window is pictured twice, before and after it has rows.
    w.Selecciona();
    graba(w, "sinciapago-resultado.png");
    TFormSinCIaPagImprimir dlg(w);
    graba(dlg, "sinciapagimprimir.png");
    // One picture for the summary report and one for the detail, both separated and grouped so
    // that their bands appear.
    for (bool det : {false, true}) {
        TFormSinCIaPagImprimir d(w);
        d.RadioDet->setChecked(det);
        d.CheckBoxSep->setChecked(true);
        d.RadioAgr[1]->setChecked(true);
        d.EditCom->setText("Comentario de prueba");
        // The page can be drawn once `prepare` has laid the report out; page 0 is the first. The
        // picture is saved inside `Destino`, while the report is at hand.
        d.Destino = [&](report::Report &r) {
            r.prepare();
            EXPECT_TRUE(r.prepared()->pageImage(0, 110).save(
                carpeta + (det ? "/QRInfSinCiaPagDet.png" : "/QRInfSinCiaPagAbr.png")));
        };
        d.Imprime(false);
    }
    TFormSinProveedor p;
    p.Selecciona();
    graba(p, "sinproveedor.png");
    TFormSinProImprimir pi(p);
    // The list grouped by provider, the same index whose text is checked in
    // `InformeSiniestrosProveedor`.
    pi.ComboInforme->setCurrentIndex(4);
    pi.Destino = [&](report::Report &r) {
        r.prepare();
        EXPECT_TRUE(r.prepared()->pageImage(0, 110).save(carpeta + "/QRSinProLisProA.png"));
    };
    pi.Imprime(false);
}

TRAMONTA_APP_TEST_SUITE(FormSinPagoTest);

} // namespace
