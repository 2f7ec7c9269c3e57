// The provider settlement window: what it does unlike the insurer's (the insurer filter of
// its selection dialog, the party required, the pending balance locked while terminated,
// "Asto"), its payment lines, its openers and the journal's and receipt's ways into it.

#include "settlements/FormProLiquidacion.h"
#include "accounting/core/DCnt.h"
#include "core/Acciones.h"
#include "core/Configuracion.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Modal.h"
#include "receipts/FormRecibo.h"
#include "settlements/LiqProveedor.h"
#include "support/ContabilidadFixture.h"
#include "support/DatosRecibos.h"
#include "support/LiquidacionFixture.h"
#include "support/VentanasTest.h"
#include "ui/ComboCodigo.h"

#include "platform/ui/DBGrid.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using test::eur;

// Two insurers and one provider, so the insurer filter has something to separate: receipts 1 and 3
// and the claim belong to 12, receipt 2 and the advance to 13, and all of them to provider 5.
constexpr int kCia = 12;
constexpr int kOtraCia = 13;
constexpr int kPro = 5;

// Gives the tests one provider with two collected receipts, a cancelled one, a claim payment and
// an advance, none of them settled yet. The amounts asserted below are sums of these rows, so
// changing a figure in SetUp changes the expected totals too.
class FormProLiquidacionTest : public test::ContabilidadFixture
{
protected:
    void SetUp() override
    {
        test::ContabilidadFixture::SetUp();
        // A skip or fatal failure in the base SetUp only leaves that function, so it is tested
        // here before rows are inserted. TearDown still runs after this return, with d null, and
        // must not use it.
        if (IsSkipped() || HasFatalFailure())
            return;
        MonedaPesetas = false;
        // The full set of bits in the areas used here. The tests about rights call this again with
        // fewer bits or areas after preparing their data.
        test::permisos(0xFFFF, {22, 35, 42, 78, 126});
        d = std::make_unique<test::DatosRecibos>();
        Compania(kCia, "Aseguradora Norte");
        Compania(kOtraCia, "Aseguradora Sur");
        Proveedor(kPro, "Talleres Ruiz");
        d->inserta("Cliente", {{"Codigo", 1}, {"Cliente", "Ana Gómez Ruiz"}});
        d->inserta("Poliza", {{"Codigo", 1}, {"Poliza", "POL-1"}, {"Compania", kCia}});
        recibo(1, "C", 1000, 100, 15, kCia);
        recibo(2, "C", 300, 30, 4.5, kOtraCia);
        recibo(3, "A", 200, 0, 0, kCia);
        d->inserta("Siniestr", {{"Codigo", 1},
                                {"Compania", kCia},
                                {"Proveedor", kPro},
                                {"Poliza", 1},
                                {"Tomador", 1}});
        d->inserta("SinPag", {{"Codigo", 1},
                              {"Siniestro", 1},
                              {"Concepto", "Reparación"},
                              {"Importe", 120.0},
                              {"Recobrar", true},
                              {"SitA", "P"}});
        d->inserta("Anticipo", {{"Codigo", 1},
                                {"Fecha", QDate(2025, 2, 5)},
                                {"Concepto", "Anticipo febrero"},
                                {"Importe", 100.0},
                                {"Compania", kOtraCia},
                                {"Proveedor", kPro},
                                {"Recibo", 0},
                                {"Liq", 0}});
    }
    void TearDown() override
    {
        // The hook goes before the base closes down: the one in the openers test refers to local
        // variables of the test, which no longer exist at this point.
        ui::setModalHook(nullptr);
        test::ContabilidadFixture::TearDown();
    }

    // Inserts a receipt seen from the provider's side: sit, com and ir go to SitA, ComA and IRA.
    // PorA stays at 10 whatever is passed, so the caller gives the commission that matches it, 100
    // for 1000 and 30 for 300; the cancelled receipt passes 0.
    void recibo(int codigo, const char *sit, double total, double com, double ir, int cia)
    {
        d->inserta("Recibo", {{"Codigo", codigo},
                              {"Poliza", 1},
                              {"Compania", cia},
                              {"Proveedor", kPro},
                              {"Tomador", 1},
                              {"Cobrador", 3},
                              {"Total", total},
                              {"PorA", 10.0},
                              {"ComA", com},
                              {"IRA", ir},
                              {"SitA", sit},
                              {"FSitA", QDate(2025, 2, 1)},
                              {"CobCia", false},
                              {"CobBan", false}});
    }

    // Saves a settlement for kPro and answers its code, read after saving. The window may already
    // be inserting when it opens, so Nuevo is called only from another state. The save is checked
    // with EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
    int nueva(TFormProLiquidacion &f)
    {
        if (f.Liq().State() != db::DatasetState::Insert)
            f.Nuevo();
        f.Liq().FieldByName("Pro").SetAsInteger(kPro);
        f.Liq().FieldByName("Fecha").SetAsDate(Fecha(3, 1));
        EXPECT_TRUE(f.Guarda());
        return f.Codigo();
    }

    // Accepts the selection dialog keeping to an insurer (0: all).
    void aceptaSeleccion(int compania)
    {
        // The hook stays in place after this function returns, until another replaces it or
        // TearDown removes it, hence the capture by value. The cast lets other dialogs pass
        // untouched, and the combo is set before the click because accepting is what stores it.
        ui::setModalHook([compania](QDialog &dlg) {
            if (auto *s = qobject_cast<TFormProLiqSeleccion *>(&dlg)) {
                s->ComboCompania->PonCodigo(compania);
                s->BitBtnAceptar->click();
            }
        });
    }

    // Leaves a picture of the window in the temporary directory for looking at; nothing is
    // asserted on it, and a later run overwrites it. Dialogs pass false to be drawn at their own
    // size.
    void captura(QWidget &w, const char *nombre, bool ancha = true)
    {
        if (ancha)
            w.resize(1400, 900);
        else
            w.adjustSize();
        w.show();
        w.grab().save(QDir::temp().filePath(QStringLiteral("tramonta_%1.png").arg(nombre)));
    }

    std::unique_ptr<test::DatosRecibos> d;
};

TEST_P(FormProLiquidacionTest, BuildsForOneInsurerSettlesAndPostsAgain)
{
    EXPECT_TRUE(AbridorDe("ActionLiqProveedor"));
    TFormProLiquidacion f;
    EXPECT_EQ(f.windowTitle(), "Liquidaciones proveedores");
    EXPECT_EQ(f.PageControl->tabText(3), "&Siniestros");
    ASSERT_TRUE(f.BitBtnAsi);
    EXPECT_TRUE(f.BitBtnAsi->isEnabled());
    // The provider is required.
    f.Liq().FieldByName("Fecha").SetAsDate(Fecha(3, 1));
    // Caught by hand instead of with EXPECT_THROW because the message is checked as well;
    // ADD_FAILURE covers the case where nothing is thrown. The date is already given, so the
    // provider is what is missing.
    try {
        f.Guarda();
        ADD_FAILURE() << "saved without provider";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.message(), "Proveedor incorrecto.");
    }
    // The refused save does not spoil the window: the same one goes on to save a valid settlement.
    const int l = nueva(f);

    // Insurer 13 has receipt 2 and the advance, and the cancelled receipt is of 12: hence one
    // collected, none cancelled and one advance.
    aceptaSeleccion(kOtraCia);
    f.BitBtnPrel->click();
    EXPECT_EQ(f.Detalle(PaginaLiquidacion::Cobrados).RecordCount(), 1);
    EXPECT_EQ(f.Detalle(PaginaLiquidacion::Anulados).RecordCount(), 0);
    EXPECT_EQ(f.Detalle(PaginaLiquidacion::Anticipos).RecordCount(), 1);
    EXPECT_EQ(CriteriosLiqProveedor.compania, kOtraCia);
    // Each acceptance stores the combo, which starts empty.
    aceptaSeleccion(0);
    // Building again replaces the earlier content instead of adding to it: receipt 2 was already
    // in, and the collected ones are 2, not 3.
    f.BitBtnPrel->click();
    EXPECT_EQ(f.Detalle(PaginaLiquidacion::Cobrados).RecordCount(), 2);
    EXPECT_EQ(f.Detalle(PaginaLiquidacion::Anulados).RecordCount(), 1);
    EXPECT_EQ(f.Detalle(PaginaLiquidacion::Siniestros).RecordCount(), 1);
    // Totals of receipts 1 and 2, less commissions, plus withholdings, less the claim payment and
    // the advance: 969.50. The cancelled receipt's 200 does not enter.
    EXPECT_EQ(f.Liq().FieldByName("Liquidar").AsMoney(), eur(1300 - 130 + 19.5 - 120 - 100));
    captura(f, "FormProLiquidacion_Ficha");
    f.PageControl->setCurrentWidget(f.TabSiniestros);
    captura(f, "FormProLiquidacion_Siniestros");
    f.PageControl->setCurrentWidget(f.TabFicha);

    // The answer is set before the click because the question is asked inside it.
    respuestas = {ui::Yes}; // ¿Cerrar liquidación?
    f.BitBtnLiq->click();
    ASSERT_EQ(f.Liq().FieldByName("Sit").AsString(), "T")
        << Textos().join("|").replace("\n", " ").toStdString();
    EXPECT_EQ(CuentaAsientos("SPL", l), 1);
    EXPECT_EQ(d->lee("Recibo", 2, "SitA").toString(), "L");

    // Terminated: the pending balance cannot change.
    f.Liq().Edit();
    // The new balance is accepted in the field and refused on saving, so the record is still being
    // edited afterwards and needs the Cancel below before the next steps.
    f.Liq().FieldByName("SalPdt").SetAsMoney(eur(50));
    try {
        f.Guarda();
        ADD_FAILURE() << "pending balance changed";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.message(), "Imposible modificar importe, liquidación cerrada.");
    }
    f.Liq().Cancel();

    // "Asto" posts the entry again, once.
    ASSERT_FALSE(cnt().EliminaAsientoDocumento("SPL", l, Fecha(3, 1)));
    cnt().ConfirmaApuntes();
    f.BitBtnAsi->click();
    EXPECT_EQ(Textos().last(), "Liquidación contabilizada.");
    EXPECT_EQ(CuentaAsientos("SPL", l), 1);
    f.BitBtnAsi->click();
    EXPECT_EQ(CuentaAsientos("SPL", l), 1);
    // A closed one keeps its pending balance editable and refuses "Asto".
    f.Liq().Edit();
    f.Liq().FieldByName("Sit").SetAsString("C"); // the situation drop-down
    ASSERT_TRUE(f.Guarda());
    f.BitBtnAsi->click();
    EXPECT_EQ(Textos().last(), "Sólo disponible para liquidaciones terminadas.");
    EXPECT_FALSE(f.EditSalPdt->fieldReadOnly());

    // A payment line: the provider's concept and its "SPP" entry.
    if (!ExisteCuenta("5720000001"))
        dbemp().exec(QStringLiteral("INSERT INTO Cuenta (Cuenta, Titulo, Aux) VALUES "
                                    "('5720000001', 'Banco', :si)"),
                     {{QStringLiteral(":si"), true}});
    ASSERT_TRUE(test::InsertaLinea(f, "05/03/2025", "5720000001"));
    // Fatal when it fails, since the field reads below need a current line.
    ASSERT_EQ(f.Lineas().RecordCount(), 1);
    EXPECT_EQ(f.Lineas().FieldByName("Concepto").AsString(), "Pago proveedor");
    f.LineaSituacion("R");
    // "SPP" entries go by the code of the line, whereas "SPL" entries go by the code of the
    // settlement.
    EXPECT_EQ(CuentaAsientos("SPP", f.Lineas().FieldByName("Codigo").AsInteger()), 1);
    f.LineaRehacer();
    EXPECT_EQ(Textos().last(), "Detalle contabilizado.");

    // Reversed: pending again, the entry gone.
    respuestas = {ui::Yes, ui::Yes};
    f.BitBtnInv->click();
    EXPECT_EQ(f.Liq().FieldByName("Sit").AsString(), "P");
    EXPECT_EQ(CuentaAsientos("SPL", l), 0);
    // The receipt's "C" means collected and is not the settlement's "C", which is closed:
    // reversing gives the receipt back as it was before "L".
    EXPECT_EQ(d->lee("Recibo", 2, "SitA").toString(), "C");
    ExpectTodosCuadran();
}

TEST_P(FormProLiquidacionTest, OpenersAndTheWaysIntoIt)
{
    int l = 0;
    {
        // The window is closed before the openers are tried, so they must find the settlement from
        // what was saved.
        TFormProLiquidacion f;
        l = nueva(f);
        aceptaSeleccion(0);
        f.Prel();
    }
    QStringList vistos;
    // Replaces the accepting hook with one that notes the settlement and the page shown. The
    // window is looked for inside the dialog because the openers host it there. The ASSERT leaves
    // just the lambda, not the test.
    ui::setModalHook([&](QDialog &dlg) {
        auto *f = dlg.findChild<TFormProLiquidacion *>();
        ASSERT_TRUE(f);
        vistos << QStringLiteral("%1 %2")
                      .arg(f->Codigo())
                      .arg(f->PageControl->tabText(f->PageControl->currentIndex()));
    });
    // The letter decides which page is searched: "L" the collected receipts, "B" the cancelled
    // ones. The settlement has been built but not settled at this point.
    AbreLiqProveedorRecibo(1, "L");
    AbreLiqProveedorRecibo(3, "B");
    AbreLiqProveedorPagoSiniestro(1);
    AbreLiqProveedorAnticipo(1);
    cnt().AbreDocumentoOrigen("SPL", l);
    // In the order of the calls. A receipt opens on the page that holds it; the claim payment, the
    // advance and the journal entry open on the first page.
    EXPECT_EQ(vistos, (QStringList{
                          QStringLiteral("%1 Cob&rados").arg(l),
                          QStringLiteral("%1 An&ulados").arg(l), QStringLiteral("%1 &Ficha").arg(l),
                          QStringLiteral("%1 &Ficha").arg(l), QStringLiteral("%1 &Ficha").arg(l)}));
    mensajes.clear();
    AbreLiqProveedorRecibo(2, "P"); // sought among the cancelled ones
    AbreLiqProveedorTesoreria(77);
    AbreLiqProveedorModal(99);
    EXPECT_EQ(Textos(), (QStringList{"Recibo NO encontrado.", "Pago NO encontrado.",
                                     "Liquidación proveedor no existe"}));
    // The insurer's settlement does not hold the provider's receipt.
    mensajes.clear();
    AbreLiqCompaniaRecibo(1, "L");
    EXPECT_EQ(Textos(), QStringList{"Recibo NO encontrado."});
    // Still the five windows from before: the failed searches gave a message and opened none.
    EXPECT_EQ(vistos.size(), 5);

    // The receipt window's ways: its provider's settlement, and an advance's.
    EXPECT_TRUE(ServicioDeRecibo("ActionLiqCompania"));
    EXPECT_TRUE(ServicioDeRecibo("ActionAnticipoLiquidacion"));
    // Without the right of the provider settlements, the journal's link opens nothing.
    test::permisos(0xFFFF, {35});
    mensajes.clear();
    cnt().AbreDocumentoOrigen("SPL", l);
    EXPECT_EQ(vistos.size(), 5);
    EXPECT_TRUE(mensajes.empty());
}

TEST_P(FormProLiquidacionTest, CommandsTestTheBitsOfTheirArea)
{
    TLiqProveedor m(app().Base());
    // Made through the engine while the rights are still complete, so that the window has a
    // settlement to open on and the commands something to act on.
    const int l = m.Crea(kPro, Fecha(3, 1));
    m.Prel(l, {});
    test::permisos(0x01, {42, 78}); // open only
    TFormProLiquidacion f;
    EXPECT_EQ(f.Codigo(), l);
    const int antes = int(mensajes.size());
    // Buttons and direct calls are mixed because both routes must test the rights. A disabled
    // button ignores click(), so the five messages also prove that the three buttons stay enabled.
    f.BitBtnNuevo->click();
    f.Liquidar();
    f.LineaInsertar();
    f.BitBtnEliminar->click();
    f.BitBtnImprimir->click();
    EXPECT_EQ(Textos().mid(antes), QStringList(5, "No autorizado a realizar esta operación"));
    EXPECT_EQ(f.Liq().State(), db::DatasetState::Browse);
    EXPECT_EQ(m.Lee(l).Sit, "P");
    EXPECT_TRUE(m.Existe(l));
}

TEST_P(FormProLiquidacionTest, PaymentLinesTypedInTheGridAndEscEmptyingTheCombos)
{
    TFormProLiquidacion f;
    nueva(f);
    const int c = test::LineaEnVentana(f, cnt(), "Pago proveedor");
    ui::DBGrid &g = *f.GridLineas;
    EXPECT_FALSE(g.tabKeyNavigation()); // browsing: Tab leaves the grid
    // "S." takes a typed "r": the line realised with its entry and counted as paid.
    ASSERT_TRUE(test::TecleaLinea(f, "Sit", "r"));
    EXPECT_EQ(f.Lineas().State(), db::DatasetState::Edit);
    EXPECT_TRUE(g.tabKeyNavigation());
    EXPECT_TRUE(f.LineaArchivar());
    EXPECT_EQ(d->lee("ProLiqTe", c, "Sit").toString(), "R");
    EXPECT_EQ(CuentaAsientos("SPP", c), 1);
    // The header adds up realised lines: 50 with this one realised, and 0 again once it is
    // pending.
    EXPECT_EQ(f.Liq().FieldByName("Importe").AsMoney(), eur(50));
    EXPECT_FALSE(g.tabKeyNavigation());
    // A realised line keeps its date; another letter is refused and the edit kept until Esc.
    EXPECT_FALSE(test::TecleaLinea(f, "Fecha", "06/03/2025"));
    ASSERT_TRUE(test::TecleaLinea(f, "Sit", "X"));
    EXPECT_THROW(f.LineaArchivar(), db::Error);
    EXPECT_TRUE(f.Lineas().Editing());
    QTest::keyClick(&g, Qt::Key_Escape);
    EXPECT_EQ(f.Lineas().State(), db::DatasetState::Browse);
    EXPECT_EQ(f.Lineas().FieldByName("Sit").AsString(), "R");
    // "p": pending again, the entry gone.
    ASSERT_TRUE(test::TecleaLinea(f, "Sit", "p"));
    EXPECT_TRUE(f.LineaArchivar());
    EXPECT_EQ(CuentaAsientos("SPP", c), 0);
    EXPECT_EQ(f.Liq().FieldByName("Importe").AsMoney(), eur(0));

    // Esc empties the payment method and the list's provider with their list dropped down.
    test::ConFormaDePago(f, 4);
    // With the list dropped down one Esc both empties the field and closes the list. In the
    // sub-agent window the first Esc just closes it.
    test::EscEnCombo(f.ComboPago, true);
    EXPECT_EQ(f.Liq().FieldByName("Pago").AsInteger(), 0);
    EXPECT_FALSE(f.ComboPago->view()->isVisible());
    f.ComboFiltroCia->setCurrentIndex(1);
    test::EscEnCombo(f.ComboFiltroCia, true);
    EXPECT_EQ(f.ComboFiltroCia->currentIndex(), 0);
    // Emptying the payment method left the header in edit; the change is dropped.
    f.Liq().Cancel();
}

TEST_P(FormProLiquidacionTest, SelectionDialogKeepsAnInsurer)
{
    TFormProLiqSeleccion s;
    EXPECT_EQ(s.CheckAntCia->text(), "Proveedor");
    // 0 stands for all insurers and is the starting value. Criterios reads the combo as it stands,
    // without the dialog being accepted.
    EXPECT_EQ(s.Criterios().compania, 0);
    s.ComboCompania->PonCodigo(kCia);
    EXPECT_EQ(s.Criterios().compania, kCia);
    captura(s, "FormProLiqSeleccion", false);
}

// TEST_P cases do not run until their suite is instantiated.
TRAMONTA_APP_TEST_SUITE(FormProLiquidacionTest);

} // namespace
