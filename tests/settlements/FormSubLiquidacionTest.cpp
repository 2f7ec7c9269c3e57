// The sub-agent and collector settlement window built, settled, reversed and collected from
// its commands; its openers from a receipt's sides, a claim payment, a payment on account,
// a collection line and the journal; its two reports printed to PDF.

#include "settlements/FormSubLiquidacion.h"
#include "accounting/core/DCnt.h"
#include "core/Acciones.h"
#include "core/Configuracion.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBText.h"
#include "platform/ui/Modal.h"
#include "receipts/FormRecibo.h"
#include "settlements/QRCiaLiq.h"
#include "support/ContabilidadFixture.h"
#include "support/DatosRecibos.h"
#include "support/LiquidacionFixture.h"
#include "support/PaginasRejilla.h"
#include "support/VentanasTest.h"

#include "platform/ui/DBGrid.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using test::eur;

// The settlements made by nueva are for 7. Sub-agent 8 exists so that receipt 2 has an owner other
// than its collector, and to show that the other side of that receipt stays untouched.
constexpr int kSub = 7;
constexpr int kOtro = 8;

// Gives sub-agent 7 one item of each kind a settlement gathers: a receipt as sub-agent, one as
// collector, a cancelled one, a claim payment and a payment on account. The expected amounts, on
// screen and in the printed reports, come from these rows.
class FormSubLiquidacionTest : public test::ContabilidadFixture
{
protected:
    void SetUp() override
    {
        test::ContabilidadFixture::SetUp();
        // Leaves before inserting when the base was skipped or failed. TearDown runs all the same
        // and so does not touch d.
        if (IsSkipped() || HasFatalFailure())
            return;
        MonedaPesetas = false;
        test::permisos(0xFFFF, {22, 35, 41, 125});
        // The letterhead is global data: the printed settlement is expected to show this text, and
        // TearDown clears it so that it does not reach other tests.
        DatosMembrete.RM = QStringLiteral("R.M. Madrid T. 1");
        d = std::make_unique<test::DatosRecibos>();
        Subagente(kSub, "Luis Colaborador");
        Subagente(kOtro, "Marta Cobradora");
        // Has no WHERE, so it must come after both sub-agents are inserted to reach them. The tax
        // number set here is looked for in the printed settlement.
        app().Base().exec("UPDATE Subagent SET Estado = 'A', Nif = '12345678Z'");
        d->inserta("Cliente", {{"Codigo", 1}, {"Cliente", "Ana Gómez Ruiz"}});
        d->inserta("Poliza", {{"Codigo", 1}, {"Poliza", "POL-1"}, {"Compania", 12}});
        // Through the bank as sub-agent; as collector of another's receipt; cancelled.
        recibo(1, kSub, 0, "C", "", 500, 50, 7.5, true, 500);
        // The owner's commission is 0 and the collector's is 20 with 3 withheld, so whatever this
        // receipt brings to the settlement of 7 comes from the collector's side.
        recibo(2, kOtro, kSub, "C", "C", 1000, 0, 0, false, 0, 20, 3);
        recibo(3, kSub, 0, "A", "", 200, 0, 0, false, 0);
        d->inserta("Siniestr", {{"Codigo", 1}, {"SubAgente", kSub}, {"Poliza", 1}, {"Tomador", 1}});
        d->inserta("SinPag", {{"Codigo", 1},
                              {"Siniestro", 1},
                              {"Concepto", "Reparación"},
                              {"Importe", 120.0},
                              {"Abonar", true},
                              {"SitS", "P"}});
        d->inserta("Entrega", {{"Codigo", 1},
                               {"Fecha", QDate(2025, 2, 5)},
                               {"Concepto", "Entrega febrero"},
                               {"Importe", 100.0},
                               {"Subagente", kSub},
                               {"Cliente", 1},
                               {"Recibo", 0},
                               {"Liq", 0}});
    }
    void TearDown() override
    {
        ui::setModalHook(nullptr);
        DatosMembrete.RM.clear();
        test::ContabilidadFixture::TearDown();
    }

    // A receipt has two independent sides, each with its commission, withholding, situation and
    // date: the fields ending in S for the sub-agent and in C for the collector. Leave cob at 0
    // and sitC empty when there is no collector. cobrado is what the bank has already collected
    // and goes with cobBan.
    void recibo(int codigo, int sub, int cob, const char *sitS, const char *sitC, double total,
                double comS, double irS, bool cobBan, double cobrado, double comC = 0,
                double irC = 0)
    {
        d->inserta("Recibo", {{"Codigo", codigo},
                              {"Poliza", 1},
                              {"Compania", 12},
                              {"Tomador", 1},
                              {"SubAgente", sub},
                              {"Cobrador", cob},
                              {"RecCia", QStringLiteral("RC-%1").arg(codigo)},
                              {"Total", total},
                              {"ComS", comS},
                              {"IRS", irS},
                              {"SitS", sitS},
                              {"FSitS", QDate(2025, 2, 1)},
                              {"ComC", comC},
                              {"IRC", irC},
                              {"SitC", sitC},
                              {"FSitC", QDate(2025, 2, 1)},
                              {"Efecto", QDate(2025, 1, 1)},
                              {"Vto", QDate(2026, 1, 1)},
                              {"CobBan", cobBan},
                              {"Cobrado", cobrado}});
    }

    // A settlement of the party made in the window and saved.
    int nueva(TFormSubLiquidacion &f)
    {
        // The window opens inserting when there are no settlements, and Nuevo is needed just from
        // another state. The code is read after saving.
        if (f.Liq().State() != db::DatasetState::Insert)
            f.Nuevo();
        f.Liq().FieldByName("Sub").SetAsInteger(kSub);
        f.Liq().FieldByName("Fecha").SetAsDate(Fecha(3, 1));
        EXPECT_TRUE(f.Guarda());
        return f.Codigo();
    }
    // A built one.
    int construida(TFormSubLiquidacion &f)
    {
        const int l = nueva(f);
        // Accepts the selection dialog with its initial criteria. The hook is taken away right
        // after the build, so a dialog opened later is not accepted by accident and the tests can
        // install their own.
        ui::setModalHook([](QDialog &dlg) {
            if (auto *s = qobject_cast<TFormSubLiqSeleccion *>(&dlg))
                s->BitBtnAceptar->click();
        });
        f.BitBtnPrel->click();
        ui::setModalHook(nullptr);
        return l;
    }

    void captura(QWidget &w, const char *nombre, bool ancha = true)
    {
        if (ancha)
            w.resize(1400, 900);
        else
            w.adjustSize();
        w.show();
        w.grab().save(QDir::temp().filePath(QStringLiteral("tramonta_%1.png").arg(nombre)));
    }

    // Prints to a PDF file and answers its text.
    QString pdf(TFormSubLiqImprimir &dlg)
    {
        const QString ruta = m_dir.filePath(QStringLiteral("liq%1.pdf").arg(++m_n));
        // The PDF file is the last destination of the combo, so an entry added after it would
        // break this.
        dlg.ComboDestino->setCurrentIndex(dlg.ComboDestino->count() - 1);
        // Stands in for the dialog that asks for a file name. It refers to the local ruta, so it
        // serves the Ejecuta below and is set again on each call.
        dlg.PideArchivoPdf = [&](QWidget *, const QString &) { return ruta; };
        EXPECT_TRUE(dlg.Ejecuta(false));
        const QString copia =
            QDir::temp().filePath(QStringLiteral("tramonta_QRSubLiq_%1.pdf").arg(m_n));
        // QFile::copy does not overwrite, so the copy of an earlier run has to go first. The copy
        // is kept for looking at, because m_dir is deleted with the fixture.
        QFile::remove(copia);
        QFile::copy(ruta, copia);
        return test::textoPdf(ruta);
    }

    std::unique_ptr<test::DatosRecibos> d;
    QTemporaryDir m_dir;
    // Numbers the PDF files of a test so that a second print does not reuse the name of the first.
    // It starts again at 0 in each test, as gtest makes a new fixture for each.
    int m_n = 0;
};

TEST_P(FormSubLiquidacionTest, BuildsSettlesReversesAndCollects)
{
    EXPECT_TRUE(AbridorDe("ActionLiqAgente"));
    for (const char *s : {"ActionLiqSubagente", "ActionLiqCobrador", "ActionEntregaLiquidacion"})
        EXPECT_TRUE(ServicioDeRecibo(s)) << s;
    TFormSubLiquidacion f;
    EXPECT_EQ(f.windowTitle(), "Liquidaciones sub/agentes o cobrador");
    EXPECT_EQ(f.Liq().State(), db::DatasetState::Insert);
    // The party is required.
    EXPECT_THROW(f.Guarda(), db::Error);
    EXPECT_EQ(f.Liq().State(), db::DatasetState::Insert);
    const int l = construida(f);
    // One receipt enters through its sub-agent side and the other through its collector side.
    EXPECT_EQ(f.Detalle(PaginaLiquidacion::Cobrados).RecordCount(), 2);
    EXPECT_EQ(f.Detalle(PaginaLiquidacion::Anulados).RecordCount(), 1);
    EXPECT_EQ(f.Detalle(PaginaLiquidacion::Siniestros).RecordCount(), 1);
    EXPECT_EQ(f.Detalle(PaginaLiquidacion::Anticipos).RecordCount(), 1);
    // 1500 held - 70 commission + 10.5 withholding - 120 claims - 100 on account - 500 bank.
    EXPECT_EQ(f.Liq().FieldByName("Liquidar").AsMoney(), eur(720.5));
    EXPECT_EQ(f.Liq().FieldByName("Cobrado").AsMoney(), eur(500));
    db::Query &co = f.Detalle(PaginaLiquidacion::Cobrados);
    // Locate moves the current row, which the field reads below depend on; if it failed they would
    // read another receipt.
    ASSERT_TRUE(co.Locate("Recibo", 1));
    // 500 - 50 + 7.50 - 500 that the bank already holds = -42.50: the party is owed its commission
    // less the withholding.
    EXPECT_EQ(co.FieldByName("Liquido").AsMoney(), eur(-42.5)); // the bank's: commission only
    ASSERT_TRUE(co.Locate("Recibo", 2));
    // As collector: 1000 - 20 + 3 = 983. With the -42.50 this makes 940.50, and less 120 and 100
    // the 720.50 above.
    EXPECT_EQ(co.FieldByName("Liquido").AsMoney(), eur(983));
    EXPECT_TRUE(f.BitBtnLiq->isEnabled());
    captura(f, "FormSubLiquidacion_Ficha");
    for (QWidget *t : {f.TabCobrados, f.TabAnticipos, f.TabLista}) {
        f.PageControl->setCurrentWidget(t);
        // The temporary byte array lives until the end of the full expression, so the pointer is
        // valid during the whole call.
        captura(f, QStringLiteral("FormSubLiquidacion_%1")
                       .arg(f.PageControl->currentIndex())
                       .toLatin1()
                       .constData());
    }
    f.PageControl->setCurrentWidget(f.TabFicha);

    respuestas = {ui::Yes}; // ¿Cerrar liquidación?
    f.BitBtnLiq->click();
    EXPECT_EQ(f.Liq().FieldByName("Sit").AsString(), "T") << Textos().join("|").toStdString();
    EXPECT_EQ(CuentaAsientos("SSL", l), 1);
    EXPECT_EQ(d->lee("Recibo", 1, "SitS").toString(), "L");
    // Settling marks the side that belongs to this party: receipt 2 becomes "L" as collected by 7
    // and stays "C" for its sub-agent 8, who can still settle it.
    EXPECT_EQ(d->lee("Recibo", 2, "SitC").toString(), "L");
    EXPECT_EQ(d->lee("Recibo", 2, "SitS").toString(), "C");
    EXPECT_TRUE(f.BitBtnInv->isEnabled());
    EXPECT_FALSE(f.BitBtnPrel->isEnabled());
    EXPECT_TRUE(f.ComboSit->isVisibleTo(&f));
    // A terminated settlement keeps its settlement date.
    f.Liq().Edit();
    // The date is taken by the field and refused on saving, so the edit must be cancelled before
    // going on.
    f.Liq().FieldByName("FeLiq").SetAsDate(Fecha(3, 9));
    EXPECT_THROW(f.Guarda(), db::Error);
    f.Liq().Cancel();

    // A collection line of the balance typed in the grid, realised: its "SSP" entry and the
    // collected total.
    if (!ExisteCuenta("5720000001"))
        dbemp().exec("INSERT INTO Cuenta (Cuenta, Titulo, Aux) VALUES ('5720000001', 'Banco', 1)");
    ASSERT_TRUE(test::InsertaLinea(f, "05/03/2025", "5720000001"));
    ASSERT_EQ(f.Lineas().RecordCount(), 1);
    EXPECT_EQ(f.Lineas().FieldByName("Concepto").AsString(), "Cobro sub/agante o cobrador");
    // Just the date and the account were typed: the amount is proposed from the outstanding
    // balance, which is why realising the line takes Saldo to 0.
    EXPECT_EQ(f.Lineas().FieldByName("Importe").AsMoney(), eur(720.5));
    f.LineaSituacion("R");
    EXPECT_EQ(CuentaAsientos("SSP", f.Lineas().FieldByName("Codigo").AsInteger()), 1);
    EXPECT_EQ(f.Liq().FieldByName("Saldo").AsMoney(), eur(0));

    // The answers are queued before the click, as the questions come up during it.
    respuestas = {ui::Yes, ui::Yes};
    f.BitBtnInv->click();
    EXPECT_EQ(f.Liq().FieldByName("Sit").AsString(), "P");
    EXPECT_EQ(CuentaAsientos("SSL", l), 0);
    EXPECT_EQ(d->lee("Recibo", 2, "SitC").toString(), "C");
    // Reversing leaves the collection line in place, and while there is one the settlement cannot
    // be deleted, even though it is pending again.
    f.BitBtnEliminar->click();
    EXPECT_EQ(Textos().last(), "Imposible eliminar. Liquidación tiene cobros.");
    ExpectTodosCuadran();
}

TEST_P(FormSubLiquidacionTest, OpenersFindTheSettlementOfTheirItem)
{
    int l = 0, linea = 0;
    {
        // The window is gone before the openers are called; just the two codes are kept.
        TFormSubLiquidacion f;
        l = construida(f);
        // The leading 0 marks a new line. GuardaLinea writes the code it was given back into c,
        // which is why linea is read after it, and a false result means success.
        LineaLiquidacion c{0, l, Fecha(3, 5), "Cobro", eur(10), "5720000001", "P"};
        if (!ExisteCuenta("5720000001"))
            dbemp().exec(
                "INSERT INTO Cuenta (Cuenta, Titulo, Aux) VALUES ('5720000001', 'Banco', 1)");
        ASSERT_FALSE(f.Motor().GuardaLinea(c, cnt()));
        linea = c.Codigo;
    }
    QStringList vistos;
    // Notes the settlement and page of each window opened, in order. The list is captured by
    // reference, and TearDown removes the hook.
    ui::setModalHook([&](QDialog &dlg) {
        auto *f = dlg.findChild<TFormSubLiquidacion *>();
        ASSERT_TRUE(f);
        vistos << QStringLiteral("%1 %2")
                      .arg(f->Codigo())
                      .arg(f->PageControl->tabText(f->PageControl->currentIndex()));
    });
    // The caller passes the party, not the side: the same call finds receipt 1 through its
    // sub-agent and receipt 2 through its collector.
    AbreLiqSubagenteRecibo(1, kSub, "C"); // sub-agent side
    AbreLiqSubagenteRecibo(2, kSub, "C"); // collector side
    AbreLiqSubagenteRecibo(3, kSub, "A");
    AbreLiqSubagentePagoSiniestro(1);
    AbreLiqSubagenteEntrega(1);
    AbreLiqSubagenteTesoreria(linea);
    cnt().AbreDocumentoOrigen("SSL", l);
    cnt().AbreDocumentoOrigen("SSP", linea);
    const QString ficha = QStringLiteral("%1 &Ficha").arg(l);
    EXPECT_EQ(
        vistos,
        (QStringList{QStringLiteral("%1 Cob&rados").arg(l), QStringLiteral("%1 Cob&rados").arg(l),
                     QStringLiteral("%1 An&ulados").arg(l), ficha, ficha, ficha, ficha, ficha}));
    // What holds nothing opens nothing; the receipt of another party says nothing either.
    AbreLiqSubagenteRecibo(2, kOtro, "C");
    d->inserta("Entrega", {{"Codigo", 2}, {"Subagente", kSub}, {"Importe", 5.0}, {"Liq", 0}});
    AbreLiqSubagenteEntrega(2);
    EXPECT_TRUE(Textos().isEmpty());
    AbreLiqSubagentePagoSiniestro(9);
    AbreLiqSubagenteTesoreria(99);
    AbreLiqSubagenteEntrega(99);
    AbreLiqSubagenteModal(99);
    EXPECT_EQ(Textos(),
              (QStringList{"Pago NO encontrado.", "Cobro NO encontrado.", "Entrega NO encontrada.",
                           "Liquidación colaborador no existe"}));
    // Eight windows from the successful calls, and none from those that found nothing.
    EXPECT_EQ(vistos.size(), 8);
}

TEST_P(FormSubLiquidacionTest, SelectionDialogAndExclusions)
{
    TFormSubLiqSeleccion s;
    EXPECT_EQ(s.windowTitle(), "Seleccionar cobrados, anulados, sntros. y entregas");
    captura(s, "FormSubLiqSeleccion", false);
    const CriteriosLiquidacion c = s.Criterios();
    // The starting criteria decide what construida gathers, since it accepts the dialog unchanged.
    // A default switched off here would change the counts and totals of the other tests.
    EXPECT_TRUE(c.cobrador && c.cobradoCia && c.remesaBanco && c.anulados && c.siniestros &&
                c.anticipos && c.excluirAnticipos);
    EXPECT_FALSE(c.soloPagados || c.anticiposParte || c.soloAnticiposIncluidos);

    TFormSubLiquidacion f;
    construida(f);
    respuestas = {ui::Yes};
    // Excluding sets the payment's Liq back to 0, which leaves it free for another settlement, and
    // brings the header total up to date.
    f.Excluir(PaginaLiquidacion::Anticipos);
    EXPECT_EQ(d->lee("Entrega", 1, "Liq").toInt(), 0);
    EXPECT_EQ(f.Liq().FieldByName("Entrega").AsMoney(), eur(0));
    respuestas = {ui::Yes};
    f.ExcluirTodos(PaginaLiquidacion::Cobrados);
    EXPECT_EQ(f.Liq().FieldByName("NC").AsInteger(), 0);
    // The 500 came from receipt 1, paid through the bank, so it goes with the collected receipts.
    EXPECT_EQ(f.Liq().FieldByName("Cobrado").AsMoney(), eur(0));
    // Without the area's modify bit nothing is built, settled or collected; without its
    // delete bit nothing is deleted.
    test::permisos(0x1 | 0x2 | 0x10, {41});
    // Counted from here so that the refusals can be told from earlier messages: one for each of
    // the three commands, then one more for the deletion.
    const int antes = Textos().size();
    f.Prel();
    f.Liquidar();
    f.LineaInsertar();
    EXPECT_EQ(Textos().size(), antes + 3);
    f.Eliminar();
    EXPECT_EQ(Textos().size(), antes + 4);
    EXPECT_TRUE(f.Motor().Existe(f.Codigo()));
    // With the rights back the deletion goes through, although the cancelled receipt and the claim
    // payment were not excluded: they do not prevent it as collection lines do.
    test::permisos(0xFFFF, {41});
    respuestas = {ui::Yes};
    f.Eliminar();
    EXPECT_EQ(Textos().last(), "Liquidación eliminada.");
}

TEST_P(FormSubLiquidacionTest, CollectionLinesTypedInTheGridAndEscInThePaymentMethod)
{
    TFormSubLiquidacion f;
    const int l = nueva(f);
    const int c = test::LineaEnVentana(f, cnt(), "Cobro");
    // The situation cannot be typed in this grid, unlike the provider's, where the same helper
    // takes it. The first test changes it with LineaSituacion.
    EXPECT_FALSE(test::TecleaLinea(f, "Sit", "R"));
    EXPECT_FALSE(f.GridLineas->tabKeyNavigation());
    // A header being edited is answered first; the line is typed again after it.
    f.Liq().Edit();
    f.Liq().FieldByName("Nota").SetAsString("Revisar");
    respuestas = {ui::Yes};
    // Typing on a line while the header has unsaved changes brings up the question about the
    // header, and the typed text is lost: hence the false result and the line still browsing.
    EXPECT_FALSE(test::TecleaLinea(f, "Cuenta", "572-1"));
    EXPECT_EQ(f.Lineas().State(), db::DatasetState::Browse);
    // Pending events are run before looking at the header, whose state is checked after them.
    QCoreApplication::processEvents();
    EXPECT_EQ(f.Liq().State(), db::DatasetState::Browse);
    EXPECT_EQ(d->lee("SubLiq", l, "Nota").toString(), "Revisar");
    // An account typed with a dash is filled with zeros at the dash.
    ASSERT_TRUE(test::TecleaLinea(f, "Cuenta", "572-1"));
    EXPECT_TRUE(f.GridLineas->tabKeyNavigation());
    EXPECT_TRUE(f.LineaArchivar());
    EXPECT_EQ(d->lee("SubLiqTe", c, "Cuenta").toString(), "5720000001");
    EXPECT_FALSE(f.GridLineas->tabKeyNavigation());

    // Esc with the payment method's list closed empties it; with the list open it only
    // closes the list.
    test::ConFormaDePago(f, 4);
    // The open list goes first because this Esc must keep the 4; after the other one there would
    // be nothing left to keep.
    test::EscEnCombo(f.ComboPago, true);
    EXPECT_EQ(f.Liq().FieldByName("Pago").AsInteger(), 4);
    test::EscEnCombo(f.ComboPago, false);
    EXPECT_EQ(f.Liq().FieldByName("Pago").AsInteger(), 0);
    f.ComboFiltroCia->setCurrentIndex(1);
    test::EscEnCombo(f.ComboFiltroCia, false);
    EXPECT_EQ(f.ComboFiltroCia->currentIndex(), 0);
    f.Liq().Cancel();
}

// The list shows each settlement's party on every page read, empty where the party is gone;
// a page costs no statement per settlement. A party changed is looked up at once.
TEST_P(FormSubLiquidacionTest, TheListNamesThePartyOnEveryPage)
{
    // One commit for the 130 rows keeps the preparation short. It is committed before the window
    // is made, so that the list is read from saved data.
    db::Transaction datos(DApp->Base()); // the fixture's rows in one commit
    const int partes[] = {kSub, kOtro, 9999}; // 9999: gone
    // Goes in step with partes: i % 3 picks both the party and its expected name. Settlement 1 has
    // sub-agent 8, settlement 2 the missing one and settlement 3 sub-agent 7.
    const QString nombres[] = {"Luis Colaborador", "Marta Cobradora", ""};
    const int n = 130;
    for (int i = 1; i <= n; ++i)
        d->inserta("SubLiq",
                   {{"Codigo", i}, {"Sub", partes[i % 3]}, {"Fecha", Fecha(3, 1)}, {"Sit", "P"}});
    datos.commit();
    TFormSubLiquidacion f;
    f.resize(1400, 900);
    f.show();
    f.PageControl->setCurrentWidget(f.TabLista);
    // Lets the list finish its first load before statements are counted.
    test::espera();
    ASSERT_TRUE(f.GridLista);
    {
        // Counts in this block alone. Looking up the party row by row would cost about 130
        // statements, far over the limit of 10, while reading by pages leaves room for a few.
        test::CuentaSentencias c(app().Base());
        ASSERT_EQ(test::LeeHastaElFinal(*f.GridLista), n);
        EXPECT_LT(c.total, 10) << "una sentencia por liquidación";
    }
    for (int r = 0; r < n; ++r) {
        // The code is read from the row itself, so the check does not depend on how the list is
        // ordered.
        const int i = test::Celda(*f.GridLista, r, 0).toInt();
        EXPECT_EQ(test::Celda(*f.GridLista, r, 2), nombres[i % 3]) << "liquidación " << i;
    }

    // Settlement 3 belongs to sub-agent 7, as 3 % 3 is 0. The name must follow the field while it
    // is being edited, without saving, and go back when the edit is cancelled.
    ASSERT_TRUE(f.Liq().Locate("Codigo", 3));
    f.Liq().Edit();
    f.Liq().FieldByName("Sub").SetAsInteger(kOtro);
    EXPECT_EQ(f.Liq().FieldByName("lParte").AsString(), "Marta Cobradora");
    f.Liq().Cancel();
    EXPECT_EQ(f.Liq().FieldByName("lParte").AsString(), "Luis Colaborador");
}

TEST_P(FormSubLiquidacionTest, ThePrintedSettlementAndTheList)
{
    TFormSubLiquidacion f;
    const int l = construida(f);
    // Saved but not built, so it has no items. The window now stands on this one, while the first
    // dialog prints the other: the report goes by the code it is given.
    const int vacia = nueva(f);
    {
        TFormSubLiqImprimir dlg(l, &f);
        EXPECT_EQ(dlg.windowTitle(), "Liquidación sub/agente · Imprimir");
        const QString texto = pdf(dlg);
        for (const char *t :
             {"Liquidación", "Luis Colaborador", "12345678Z", "Cobrado banco", "500,00", "Entregas",
              "Entrega febrero", "Agente", "Mediador", "Fdo:", "RC-2", "983,00", "-42,50", "720,50",
              "Reparación", "120,000", "R.M. Madrid T. 1"})
            EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();
        // Without the detail the payments on account still print.
        dlg.CheckDetalle->setChecked(false);
        const QString corto = pdf(dlg);
        EXPECT_FALSE(corto.contains("RC-2"));
        EXPECT_TRUE(corto.contains("Entrega febrero"));
    }
    {
        TFormSubLiqImprimir dlg(vacia, &f);
        const QString texto = pdf(dlg);
        EXPECT_TRUE(texto.contains("Saldos Pdt. (+/-)"));
        // The payments on account table is left out altogether when there are none, heading
        // included.
        EXPECT_FALSE(texto.contains("Nº Entr."));
    }
    TFormSubLiqImprimir dlg(l, &f);
    // The second report prints the filtered list, and without a filter it is refused before
    // anything is printed. The dialog can be used again once the filter is applied in the window.
    dlg.ListInformes->setCurrentRow(1);
    EXPECT_FALSE(dlg.Ejecuta(false));
    EXPECT_EQ(Textos().last(),
              "Imposible continuar. Active un filtro desde lista de liquidaciones.");
    f.ComboFiltroSit->setCurrentText("P");
    f.AplicarFiltro();
    dlg.EditComentario->setText("Revisar con el colaborador");
    const QString texto = pdf(dlg);
    for (const char *t :
         {"Liquidaciones Sub/Agentes y cobradores", "Sub/Agente o Cobrador", "Líquido Cobrado",
          "Sit.: Abiertas", "Revisar con el colaborador", "720,50", "Luis Colaborador"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();
    // The criteria line names "C" closed and "T" terminated, as the filter's hint does.
    f.ComboFiltroSit->setCurrentText("C");
    // The criteria are taken from the combo as it stands, without AplicarFiltro. The two trailing
    // spaces are part of the text and have to match.
    EXPECT_EQ(f.CriteriosFiltro(), "Sit.: Cerradas  ");
    f.ComboFiltroSit->setCurrentText("T");
    EXPECT_EQ(f.CriteriosFiltro(), "Sit.: Terminadas  ");
}

TRAMONTA_APP_TEST_SUITE(FormSubLiquidacionTest);

} // namespace
