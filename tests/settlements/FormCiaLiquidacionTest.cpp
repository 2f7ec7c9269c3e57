// The insurer settlement window: a settlement made, built through the selection dialog,
// settled, reversed and paid from its commands; the openers from a receipt, a claim payment,
// an advance and a payment line.

#include "settlements/FormCiaLiquidacion.h"
#include "accounting/core/DCnt.h"
#include "core/Acciones.h"
#include "core/Configuracion.h"
#include "core/Fechas.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/DBText.h"
#include "platform/ui/Modal.h"
#include "receipts/FormRecibo.h"
#include "reference/FormPago.h"
#include "support/ContabilidadFixture.h"
#include "support/DatosRecibos.h"
#include "support/LiquidacionFixture.h"
#include "support/VentanasTest.h"
#include "ui/FormLis.h"

#include <QCalendarWidget>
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

constexpr int kCia = 12;

class FormCiaLiquidacionTest : public test::ContabilidadFixture
{
protected:
    void SetUp() override
    {
        test::ContabilidadFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        MonedaPesetas = false;
        // Settling checks the pending balance against the books of today's year.
        if (QDate::currentDate().year() != kAnio)
            CreaEjercicio(QDate::currentDate().year());
        test::permisos(0xFFFF, {35, 40, 124});
        d = std::make_unique<test::DatosRecibos>();
        Compania(kCia, "Aseguradora Norte");
        d->inserta("Cliente", {{"Codigo", 1}, {"Cliente", "Ana Gómez Ruiz"}});
        d->inserta("Poliza", {{"Codigo", 1}, {"Poliza", "POL-1"}, {"Compania", kCia}});
        recibo(1, "C", 1000, 100, 15, false, true);
        recibo(2, "C", 300, 30, 4.5, true, false);
        recibo(3, "A", 200, 0, 0, false, false);
        d->inserta("Siniestr", {{"Codigo", 1}, {"Compania", kCia}, {"Poliza", 1}, {"Tomador", 1}});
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
                                {"Compania", kCia},
                                {"Proveedor", 0},
                                {"Recibo", 0},
                                {"Liq", 0}});
    }
    void TearDown() override
    {
        ui::setModalHook(nullptr);
        test::ContabilidadFixture::TearDown();
    }

    void recibo(int codigo, const char *sit, double total, double com, double ir, bool cobCia,
                bool cobBan)
    {
        d->inserta("Recibo", {{"Codigo", codigo},
                              {"Poliza", 1},
                              {"Compania", kCia},
                              {"Proveedor", 0},
                              {"Tomador", 1},
                              {"Total", total},
                              {"PorA", 10.0},
                              {"ComA", com},
                              {"IRA", ir},
                              {"SitA", sit},
                              {"FSitA", QDate(2025, 2, 1)},
                              {"CobCia", cobCia},
                              {"CobBan", cobBan}});
    }

    // A settlement of the insurer made in the window and saved.
    int nueva(TFormCiaLiquidacion &f)
    {
        if (f.Liq().State() != db::DatasetState::Insert)
            f.Nuevo();
        f.Liq().FieldByName("Cia").SetAsInteger(kCia);
        f.Liq().FieldByName("Fecha").SetAsDate(Fecha(3, 1));
        EXPECT_TRUE(f.Guarda());
        return f.Codigo();
    }

    // Accepts the selection dialog as it comes.
    void aceptaSeleccion()
    {
        ui::setModalHook([](QDialog &dlg) {
            if (auto *s = qobject_cast<TFormCiaLiqSeleccion *>(&dlg))
                s->BitBtnAceptar->click();
        });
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

    std::unique_ptr<test::DatosRecibos> d;
};

TEST_P(FormCiaLiquidacionTest, BuildsSettlesReversesAndPays)
{
    EXPECT_TRUE(AbridorDe("ActionLiqCompania"));
    EXPECT_TRUE(ServicioDeRecibo("ActionLiqCompania")); // the receipt window's action
    TFormCiaLiquidacion f;
    EXPECT_EQ(f.windowTitle(), "Liquidaciones compañías");
    // No settlement yet: the window starts a new one.
    EXPECT_EQ(f.Liq().State(), db::DatasetState::Insert);
    const int l = nueva(f);
    EXPECT_EQ(l, 1);
    EXPECT_FALSE(f.BitBtnLiq->isEnabled()); // nothing to settle yet

    aceptaSeleccion();
    f.BitBtnPrel->click();
    EXPECT_EQ(f.Detalle(PaginaLiquidacion::Cobrados).RecordCount(), 2);
    EXPECT_EQ(f.Detalle(PaginaLiquidacion::Anulados).RecordCount(), 1);
    EXPECT_EQ(f.Detalle(PaginaLiquidacion::Siniestros).RecordCount(), 1);
    EXPECT_EQ(f.Detalle(PaginaLiquidacion::Anticipos).RecordCount(), 1);
    EXPECT_EQ(f.Liq().FieldByName("Liquidar").AsMoney(), eur(1000 - 130 + 19.5 - 120 - 100));
    // The collected row of the insurer's own collection is its net commission.
    db::Query &co = f.Detalle(PaginaLiquidacion::Cobrados);
    ASSERT_TRUE(co.Locate("Recibo", 2));
    EXPECT_EQ(co.FieldByName("Liquido").AsMoney(), eur(-25.5));
    EXPECT_EQ(co.FieldByName("Tom").AsString(), "Ana Gómez Ruiz");
    EXPECT_TRUE(f.BitBtnLiq->isEnabled());
    captura(f, "FormCiaLiquidacion_Ficha");
    f.PageControl->setCurrentWidget(f.TabCobrados);
    captura(f, "FormCiaLiquidacion_Cobrados");
    f.PageControl->setCurrentWidget(f.TabFicha);

    respuestas = {ui::Yes}; // ¿Cerrar liquidación?
    f.BitBtnLiq->click();
    EXPECT_EQ(f.Liq().FieldByName("Sit").AsString(), "T")
        << Textos().join("|").replace("\n", " ").replace("\t", " ").toStdString();
    EXPECT_EQ(CuentaAsientos("SCL", l), 1);
    EXPECT_EQ(d->lee("Recibo", 1, "SitA").toString(), "L");
    EXPECT_FALSE(f.BitBtnLiq->isEnabled());
    EXPECT_FALSE(f.BitBtnPrel->isEnabled());
    EXPECT_TRUE(f.BitBtnInv->isEnabled());
    EXPECT_TRUE(f.ComboSit->isVisibleTo(&f));
    EXPECT_FALSE(f.TextSit->isVisibleTo(&f));
    // A settled settlement takes no rows and keeps its settlement date.
    f.Incluir(PaginaLiquidacion::Cobrados);
    EXPECT_EQ(Textos().last(), "Imposible continuar. Liquidación no está abierta.");
    f.Liq().Edit();
    f.Liq().FieldByName("FeLiq").SetAsDate(Fecha(3, 9));
    EXPECT_THROW(f.Guarda(), db::Error);
    f.Liq().Cancel();

    // A payment line of the balance typed in the grid, on the configured bank account,
    // realised: its entry and the payments total.
    const QString tesBan = CuentaTesBan;
    CuentaTesBan = "5720000001";
    const bool insertada = test::InsertaLinea(f, "05/03/2025");
    CuentaTesBan = tesBan;
    ASSERT_TRUE(insertada);
    EXPECT_EQ(f.Lineas().FieldByName("Cuenta").AsString(), "5720000001");
    ASSERT_EQ(f.Lineas().RecordCount(), 1);
    EXPECT_EQ(f.Lineas().FieldByName("Concepto").AsString(), "Pago compañía");
    EXPECT_EQ(f.Lineas().FieldByName("Importe").AsMoney(), eur(669.5));
    EXPECT_EQ(f.Lineas().FieldByName("Sit").AsString(), "P");
    f.LineaSituacion("R");
    EXPECT_EQ(CuentaAsientos("SCP", f.Lineas().FieldByName("Codigo").AsInteger()), 1);
    EXPECT_EQ(f.Liq().FieldByName("Importe").AsMoney(), eur(669.5));
    EXPECT_EQ(f.Liq().FieldByName("Saldo").AsMoney(), eur(0));
    // With a payment line it cannot be deleted even when pending again.
    respuestas = {ui::Yes, ui::Yes};
    f.BitBtnInv->click();
    EXPECT_EQ(f.Liq().FieldByName("Sit").AsString(), "P");
    EXPECT_EQ(CuentaAsientos("SCL", l), 0);
    EXPECT_EQ(d->lee("Recibo", 1, "SitA").toString(), "C");
    f.BitBtnEliminar->click();
    EXPECT_EQ(Textos().last(), "Imposible eliminar. Liquidación tiene pagos.");
    ExpectTodosCuadran();
}

// "Inv." of a settlement that another window reversed meanwhile, the first one still showing
// it settled: after its two questions the user is told why nothing was done, and the window
// shows the settlement as it is stored.
TEST_P(FormCiaLiquidacionTest, ReversingOneReversedElsewhereSaysSo)
{
    TFormCiaLiquidacion f;
    const int l = nueva(f);
    aceptaSeleccion();
    f.BitBtnPrel->click();
    respuestas = {ui::Yes}; // ¿Cerrar liquidación?
    f.BitBtnLiq->click();
    ASSERT_EQ(f.Liq().FieldByName("Sit").AsString(), "T");

    TFormCiaLiquidacion otra;
    ASSERT_TRUE(otra.Liq().Locate("Codigo", l));
    ASSERT_EQ(otra.Codigo(), l);
    respuestas = {ui::Yes, ui::Yes};
    otra.BitBtnInv->click();
    ASSERT_EQ(d->lee("CiaLiq", l, "Sit").toString(), "P");
    ASSERT_TRUE(f.BitBtnInv->isEnabled());

    mensajes.clear();
    respuestas = {ui::Yes, ui::Yes};
    f.BitBtnInv->click();
    EXPECT_EQ(Textos(), (QStringList{"¿Invertir liquidación?",
                                     "¡ATENCIÓN!, ¿Continuar con invertir liquidación?",
                                     "Imposible continuar. La liquidación ya no está liquidada: "
                                     "otro usuario la ha invertido."}));
    EXPECT_EQ(f.Liq().FieldByName("Sit").AsString(), "P");
    EXPECT_TRUE(f.TextSit->isVisibleTo(&f));
    EXPECT_FALSE(f.BitBtnInv->isEnabled());
    EXPECT_EQ(CuentaAsientos("SCL", l), 0);
    ExpectTodosCuadran();
}

TEST_P(FormCiaLiquidacionTest, ExclusionsAndTheListFilter)
{
    TFormCiaLiquidacion f;
    const int l = nueva(f);
    aceptaSeleccion();
    f.Prel();
    respuestas = {ui::Yes};
    f.ExcluirTodos(PaginaLiquidacion::Cobrados);
    EXPECT_EQ(f.Detalle(PaginaLiquidacion::Cobrados).RecordCount(), 0);
    EXPECT_EQ(f.Liq().FieldByName("NC").AsInteger(), 0);
    respuestas = {ui::Yes};
    f.Excluir(PaginaLiquidacion::Anticipos);
    EXPECT_EQ(d->lee("Anticipo", 1, "Liq").toInt(), 0);
    EXPECT_EQ(f.Liq().FieldByName("Anticipo").AsMoney(), eur(0));
    f.Excluir(PaginaLiquidacion::Anulados);
    EXPECT_EQ(f.Liq().FieldByName("NA").AsInteger(), 0);

    const int otra = nueva(f);
    f.EditDesdeNum->setText(QString::number(otra));
    f.AplicarFiltro();
    EXPECT_EQ(f.FiltroLista(), QStringLiteral("Codigo<>0 And Codigo>=%1").arg(otra));
    EXPECT_EQ(f.Liq().RecordCount(), 1);
    EXPECT_EQ(f.CriteriosFiltro(), QStringLiteral("Nº Liq.: %1-  ").arg(otra));
    f.EditDesdeNum->setText("999");
    f.AplicarFiltro();
    EXPECT_EQ(Textos().last(), "No se han encontrado liquidaciones.");
    EXPECT_TRUE(f.FiltroLista().isEmpty());
    EXPECT_FALSE(f.BotonQuitar->isEnabled());
    EXPECT_TRUE(f.Posiciona(l));

    // Deleting a pending settlement without payments frees what it held.
    respuestas = {ui::Yes};
    f.Eliminar();
    EXPECT_EQ(Textos().last(), "Liquidación eliminada.");
    EXPECT_EQ(app().Base().scalar("SELECT COUNT(*) FROM CiaLiq WHERE Codigo = 1").toInt(), 0);
}

TEST_P(FormCiaLiquidacionTest, OpenersFindTheSettlementOfTheirItem)
{
    int l = 0;
    {
        TFormCiaLiquidacion f;
        l = nueva(f);
        aceptaSeleccion();
        f.Prel();
    }
    QStringList vistos;
    ui::setModalHook([&](QDialog &dlg) {
        auto *f = dlg.findChild<TFormCiaLiquidacion *>();
        ASSERT_TRUE(f);
        vistos << QStringLiteral("%1 %2")
                      .arg(f->Codigo())
                      .arg(f->PageControl->tabText(f->PageControl->currentIndex()));
    });
    AbreLiqCompaniaRecibo(1, "C");
    AbreLiqCompaniaRecibo(3, "A");
    AbreLiqCompaniaPagoSiniestro(1);
    AbreLiqCompaniaAnticipo(1);
    AbreLiqCompaniaModal(l);
    EXPECT_EQ(vistos, (QStringList{
                          QStringLiteral("%1 Cob&rados").arg(l),
                          QStringLiteral("%1 An&ulados").arg(l), QStringLiteral("%1 &Ficha").arg(l),
                          QStringLiteral("%1 &Ficha").arg(l), QStringLiteral("%1 &Ficha").arg(l)}));
    // What holds nothing opens nothing.
    mensajes.clear();
    d->inserta("Anticipo", {{"Codigo", 2}, {"Compania", kCia}, {"Importe", 5.0}, {"Liq", 0}});
    AbreLiqCompaniaAnticipo(2);
    EXPECT_TRUE(mensajes.empty());
    AbreLiqCompaniaRecibo(2, "A");
    AbreLiqCompaniaTesoreria(77);
    AbreLiqCompaniaModal(99);
    EXPECT_EQ(Textos(), (QStringList{"Recibo NO encontrado.", "Pago NO encontrado.",
                                     "Liquidación compañía no existe"}));
    EXPECT_EQ(vistos.size(), 5);
    // The journal's link to the document opens it too.
    cnt().AbreDocumentoOrigen("SCL", l);
    EXPECT_EQ(vistos.size(), 6);
}

TEST_P(FormCiaLiquidacionTest, PaymentLinesTypedInTheGrid)
{
    TFormCiaLiquidacion f;
    nueva(f);
    const int c = test::LineaEnVentana(f, cnt(), "Pago compañía");
    ui::DBGrid &g = *f.GridLineas;
    // The insurer's "S." is set only by "&Pendiente" and "&Realizado".
    EXPECT_FALSE(test::TecleaLinea(f, "Sit", "R"));
    EXPECT_FALSE(g.tabKeyNavigation());
    ASSERT_TRUE(test::TecleaLinea(f, "Concepto", "Pago parcial"));
    EXPECT_TRUE(g.tabKeyNavigation());
    // While the line is edited the next cell opens its editor at once.
    g.setCurrentIndex(test::CeldaLinea(f, "Importe"));
    EXPECT_FALSE(g.viewport()->findChildren<QLineEdit *>().isEmpty());
    ASSERT_TRUE(test::TecleaLinea(f, "Importe", "60"));
    EXPECT_TRUE(f.LineaArchivar());
    EXPECT_EQ(d->lee("CiaLiqTe", c, "Concepto").toString(), "Pago parcial");
    EXPECT_EQ(f.Lineas().FieldByName("Importe").AsMoney(), eur(60));
    EXPECT_EQ(f.Lineas().State(), db::DatasetState::Browse);
    EXPECT_FALSE(g.tabKeyNavigation());
    // A line without amount is refused with its message and stays in edit.
    ASSERT_TRUE(test::TecleaLinea(f, "Importe", "0"));
    EXPECT_THROW(f.LineaArchivar(), db::Error);
    EXPECT_TRUE(f.Lineas().Editing());
}

TEST_P(FormCiaLiquidacionTest, HeaderLookupKeysAndTheLineEllipses)
{
    test::permisos(0xFFFF, {7, 16, 35, 40, 124});
    Compania(30, "Zeta Seguros");
    TFormCiaLiquidacion f;
    f.resize(1400, 900);
    f.show();
    ASSERT_EQ(f.Liq().State(), db::DatasetState::Insert);
    auto campo = [&](const char *c) { return f.Liq().FieldByName(c).AsInteger(); };
    auto maximo = [&](const char *t) {
        return app().Base().scalar(QStringLiteral("SELECT MAX(Codigo) FROM %1").arg(t)).toInt();
    };
    QStringList vistos;
    ui::setModalHook([&](QDialog &dlg) {
        if (auto *l = dynamic_cast<TFormLis *>(&dlg)) {
            vistos << "lista";
            // The insurer's list, or the sub-accounts'.
            if (l->tabla().FindField("Cuenta"))
                l->tabla().Locate("Cuenta", "5720000002");
            else
                l->tabla().Locate("Codigo", kCia);
            l->BitBtnAceptar->click();
        } else if (auto *c = dynamic_cast<TFormCalendarioFecha *>(&dlg)) {
            vistos << "calendario";
            c->Calendario->setSelectedDate(QDate(2025, 3, 7));
            c->findChild<QPushButton *>("BitBtnAce")->click();
        } else {
            vistos << dlg.windowTitle();
            dlg.reject();
        }
    });
    // End: the insurer with the highest code; Esc clears it; Enter picks it from the list.
    QTest::keyClick(f.ComboCia, Qt::Key_End);
    EXPECT_EQ(campo("Cia"), maximo("Compania"));
    QTest::keyClick(f.ComboCia, Qt::Key_Escape);
    EXPECT_EQ(campo("Cia"), 0);
    QTest::keyClick(f.ComboCia, Qt::Key_Return);
    EXPECT_EQ(campo("Cia"), kCia);
    EXPECT_EQ(vistos, QStringList{"lista"});
    // Ctrl+Enter opens the chosen insurer's record, the field kept.
    QTest::keyClick(f.ComboCia, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(vistos.size(), 2);
    EXPECT_TRUE(vistos.last().contains("Aseguradora Norte")) << vistos.last().toStdString();
    EXPECT_EQ(campo("Cia"), kCia);
    // The payment method: End takes the highest; Ctrl+Enter shows it in its own window.
    QTest::keyClick(f.ComboPago, Qt::Key_End);
    EXPECT_EQ(campo("Pago"), maximo("Pago"));
    QTest::keyClick(f.ComboPago, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(FormPago);
    EXPECT_EQ(FormPago->Pag->FieldByName("Codigo").AsInteger(), maximo("Pago"));
    delete FormPago.data();
    f.Liq().FieldByName("Fecha").SetAsDate(Fecha(3, 1));
    ASSERT_TRUE(f.Guarda());

    // The line's "...": the date from the calendar, the account from the sub-accounts' list,
    // also with the cell's editor open; Enter on the grid saves the line.
    // In the books of the line's year and of the working year the list shows.
    for (db::Database *b : {&dbemp(), &cnt().BasGesEmp()})
        if (b->scalar("SELECT COUNT(*) FROM Cuenta WHERE Cuenta = '5720000002'").toInt() == 0)
            b->exec(QStringLiteral("INSERT INTO Cuenta (Cuenta, Titulo, Aux) VALUES "
                                   "('5720000002', 'Banco 2', :si)"),
                    {{QStringLiteral(":si"), true}});
    vistos.clear();
    f.LineaInsertar();
    ASSERT_EQ(f.Lineas().State(), db::DatasetState::Insert);
    ui::DBGrid &g = *f.GridLineas;
    g.setCurrentIndex(test::CeldaLinea(f, "Fecha"));
    QTest::keyClick(g.focusWidget() && g.isAncestorOf(g.focusWidget()) ? g.focusWidget() : &g,
                    Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(f.Lineas().FieldByName("Fecha").AsDate(), QDate(2025, 3, 7));
    g.setCurrentIndex(test::CeldaLinea(f, "Cuenta"));
    QTest::keyClick(g.focusWidget() && g.isAncestorOf(g.focusWidget()) ? g.focusWidget() : &g,
                    Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(vistos, (QStringList{"calendario", "lista"}));
    EXPECT_EQ(f.Lineas().FieldByName("Cuenta").AsString(), "5720000002");
    captura(f, "FormCiaLiquidacion_Linea");
    // Nothing to settle yet: the balance proposed is 0, which no line may keep.
    QTest::keyClick(&g, Qt::Key_Return);
    EXPECT_EQ(Textos().last(), "Importe incorrecto");
    ASSERT_TRUE(test::TecleaLinea(f, "Importe", "25"));
    QTest::keyClick(&g, Qt::Key_Return);
    ASSERT_EQ(f.Lineas().State(), db::DatasetState::Browse);
    const int c = f.Lineas().FieldByName("Codigo").AsInteger();
    EXPECT_EQ(d->lee("CiaLiqTe", c, "Cuenta").toString(), "5720000002");
    EXPECT_EQ(d->lee("CiaLiqTe", c, "Fecha").toDate(), QDate(2025, 3, 7));
    // A realised line keeps its date: its "..." opens nothing.
    f.LineaSituacion("R");
    g.setCurrentIndex(test::CeldaLinea(f, "Fecha"));
    QTest::keyClick(&g, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(vistos.size(), 2);
    EXPECT_EQ(f.Lineas().State(), db::DatasetState::Browse);
}

// The pending balance the user types is what "Arch." files, 0 too. Entering "Sald. Ptes."
// with no pending balance proposes the insurer's balance in the books; the focus coming back
// to the box from another window of the program is no entering, and brings no proposal over
// the 0 typed.
TEST_P(FormCiaLiquidacionTest, ElSaldoPendienteTecleadoEsElQueSeArchiva)
{
    // The insurer's balance in the books: 250.
    const QString cuenta = cnt().SubcuentaTercero(cnt().Cuentas.CtaCiaLiquida, kCia);
    if (!ExisteCuenta(cuenta))
        dbemp().exec("INSERT INTO Cuenta (Cuenta, Titulo, Aux) VALUES (:c, 'Aseguradora', 1)",
                     {{":c", cuenta}});
    dbemp().exec("UPDATE Cuenta SET D1 = 250 WHERE Cuenta = :c", {{":c", cuenta}});
    auto *f = new TFormCiaLiquidacion;
    test::EnVentanaMdi mdi(f);
    for (const char *tecleado : {"80", "0"}) {
        SCOPED_TRACE(tecleado);
        const int l = nueva(*f);
        ASSERT_GT(l, 0);
        // From the notes to the pending balance.
        QTest::mouseClick(f->MemoNota, Qt::LeftButton);
        QTest::mouseClick(f->EditSalPdt, Qt::LeftButton);
        test::espera();
        EXPECT_EQ(f->Liq().FieldByName("SalPdt").AsMoney(), eur(250));
        test::Escribe(f->EditSalPdt, tecleado);
        mdi.VaAOtraYVuelve();
        ASSERT_TRUE(f->EditSalPdt->hasFocus());
        QTest::mouseClick(f->BitBtnArch, Qt::LeftButton);
        test::espera();
        ASSERT_EQ(f->Liq().State(), db::DatasetState::Browse) << Textos().join(" | ").toStdString();
        EXPECT_DOUBLE_EQ(DApp->Base()
                             .scalar("SELECT SalPdt FROM CiaLiq WHERE Codigo = :c", {{":c", l}})
                             .toDouble(),
                         QString::fromLatin1(tecleado).toDouble());
    }
}

TEST_P(FormCiaLiquidacionTest, SelectionDialogGivesItsCriteria)
{
    TFormCiaLiqSeleccion s;
    captura(s, "FormCiaLiqSeleccion", false);
    CriteriosLiquidacion c = s.Criterios();
    EXPECT_TRUE(c.cobrador && c.cobradoCia && c.remesaBanco && c.anulados && c.siniestros &&
                c.anticipos && c.excluirCobrados && c.excluirAnticipos);
    EXPECT_FALSE(c.soloPagados || c.anticiposParte || c.soloAnticiposIncluidos || c.porEfecto);
    EXPECT_FALSE(c.desde.isValid());
    s.EditHasta->setText("31/03/2025");
    s.ComboTipoFecha->setCurrentIndex(1);
    s.CheckCobrador->setChecked(false);
    c = s.Criterios();
    EXPECT_FALSE(c.desde.isValid()); // empty: no limit
    EXPECT_EQ(c.hasta, QDate(2025, 3, 31));
    EXPECT_TRUE(c.porEfecto);
    EXPECT_FALSE(c.cobrador);

    ui::setModalHook([](QDialog &dlg) {
        auto *s = qobject_cast<TFormCiaLiqSeleccion *>(&dlg);
        ASSERT_TRUE(s);
        s->CheckAnulados->setChecked(false);
        s->BitBtnCerrar->click();
    });
    CriteriosLiqCompania = {};
    EXPECT_FALSE(SeleccionaCriteriosLiqCompania());
    EXPECT_TRUE(CriteriosLiqCompania.anulados); // kept until an acceptance
}

TRAMONTA_APP_TEST_SUITE(FormCiaLiquidacionTest);

} // namespace
