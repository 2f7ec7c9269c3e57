// Portfolio renewal entry: the next period by payment frequency, the commission preview, the
// selection of the in-force portfolio, renewing one policy with its items and guarantees,
// the automatic renewal of all, a policy renewed meanwhile by another workstation left as it
// renewed it, and the list report.

#include "receipts/FormIntroCartera.h"
#include "core/Acciones.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "support/AppTest.h"
#include "support/DatosRecibos.h"
#include "support/VentanasTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using test::eur;

// A due day the target month lacks moves to an earlier one, and a single payment keeps its date,
// so its period does not move.
TEST(VencimientoRenovado, DiaQueFaltaYCambioDeAnio)
{
    struct Caso
    {
        char forPago;
        QDate vto, esperado;
    };
    // The letters step by these months: M 1, B 2, T 3, C 4, S 6, A 12, U 0. A monthly 31 January
    // gives 28 February even in leap year 2024, where QDate::addMonths alone would give the 29th,
    // yet 29 January 2024 does reach 29 February. A four-monthly 31 October 2025 crosses into 2026
    // and lands on 28 February.
    const Caso casos[] = {
        {'M', {2025, 1, 31}, {2025, 2, 28}}, {'M', {2024, 1, 31}, {2024, 2, 28}},
        {'M', {2024, 1, 29}, {2024, 2, 29}}, {'T', {2025, 3, 31}, {2025, 6, 30}},
        {'S', {2025, 8, 31}, {2026, 2, 28}}, {'M', {2025, 12, 15}, {2026, 1, 15}},
        {'A', {2024, 2, 29}, {2025, 2, 28}}, {'C', {2025, 10, 31}, {2026, 2, 28}},
        {'B', {2025, 7, 31}, {2025, 9, 30}}, {'U', {2025, 3, 31}, {2025, 3, 31}},
    };
    // The letter and date are streamed because a failure inside the loop would otherwise not tell
    // which row broke.
    for (const Caso &c : casos)
        EXPECT_EQ(VencimientoRenovado(QChar(c.forPago), c.vto), c.esperado)
            << c.forPago << " " << c.vto.toString("dd/MM/yyyy").toStdString();
}

// The preview is worked out from plain arguments, with no window or database, so each base and row
// choice can be followed by hand.
TEST(ComisionPreviaCartera, BasesAcordadaYFilasDelProducto)
{
    // A row holds the premium type, then eight percentages, one for each policy year. The first
    // and eighth columns differ from the rest here, so a wrong year column shows in the amount.
    PorcentajesPrima basica{1, {10, 8, 8, 8, 8, 8, 8, 5}};
    PorcentajesPrima extra{2, {20, 20, 20, 20, 20, 20, 20, 20}};
    const QVector<PorcentajesPrima> filas{basica, extra};
    // Agreed commission: its percentage of the base; no base leaves the preview empty.
    auto c = ComisionPreviaCartera("N", eur(300), eur(-100), eur(330), eur(30), {}, 1, {}, filas);
    // The result is optional; this stops the test before an empty one is dereferenced.
    ASSERT_TRUE(c);
    EXPECT_EQ(c->importe, eur(30));
    // With "N" the base is 300 - 100 = 200, and 30 of 200 is 15 %. Taking the 300 alone would give
    // 10 %.
    EXPECT_DOUBLE_EQ(c->porcentaje, 15.0);
    EXPECT_FALSE(ComisionPreviaCartera("X", eur(300), {}, eur(330), eur(30), {}, 1, {}, filas));
    // One item: the first row's year column plus the fixed amount; year 0 counts as 1, years
    // past the eighth as the eighth.
    c = ComisionPreviaCartera("T", eur(300), {}, eur(330), {}, eur(5), 0, {}, filas);
    // With "T" the base is the 330: 10 % is 33, plus the fixed 5 makes 38. The percentage shown
    // stays 10, so the fixed amount does not enter it.
    EXPECT_EQ(c->importe, eur(38));
    EXPECT_DOUBLE_EQ(c->porcentaje, 10.0);
    c = ComisionPreviaCartera("P", eur(300), {}, eur(330), {}, {}, 12, {}, filas);
    // Year 12 reads the eighth column, 5 %, and "P" takes the 300 as base, which gives 15.
    EXPECT_EQ(c->importe, eur(15));
    // Several items: each its own row (the last row when its type has none), no fixed
    // amount, the mean percentage over the items.
    const QVector<ItemPrimaCartera> items{
        {1, eur(200), eur(-20)}, {2, eur(100), {}}, {7, eur(50), {}}, {1, {}, {}}};
    // Item by item: (200 - 20) at 10 % is 18, 100 at 20 % is 20, and 50 of type 7, which has no
    // row, takes the last row's 20 % for 10. The fixed 5 passed here is left out of the 48.
    c = ComisionPreviaCartera("P", eur(350), eur(-20), eur(400), {}, eur(5), 1, items, filas);
    EXPECT_EQ(c->importe, eur(18 + 20 + 10));
    // The mean is not weighted by amount: the fourth item has no premium and adds nothing to the
    // commission, yet its 10 % still counts, so 60 / 4 = 15.
    EXPECT_DOUBLE_EQ(c->porcentaje, (10 + 20 + 20 + 10) / 4.0);
}

// Each test starts with two insurers and one product of the first; the tests add their own
// policies and drive the window's methods directly.
class FormIntroCarteraTest : public test::AppTest
{
protected:
    void SetUp() override
    {
        test::AppTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so without
        // this check the lines below would go on with an environment that is not ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        MonedaPesetas = false;
        d = std::make_unique<test::DatosRecibos>();
        cia = d->compania({.nombre = "Aseguradora Norte"});
        otra = d->compania({.nombre = "Aseguradora Sur"});
        ramo = d->producto({.compania = cia, .nombre = "Hogar", .pnt = "P"});
        // Only type 1 gets a commission row here, at 10 % in the first column. The test of premium
        // items adds the second row itself.
        d->comisionPrima(ramo, 1, {10});
    }

    // Stores a policy with a premium of 300 and tax of 20, the total of 320 that later sums start
    // from. The current period begins one month before the due date whatever the frequency, and
    // RecCia is filled so that a renewal clearing it can be seen. A compania of 0 means the first
    // insurer.
    int poliza(const QString &numero, const QString &forPago, const QDate &vto,
               const QString &sit = "V", int compania = 0)
    {
        return d->poliza({.poliza = numero,
                          .compania = compania ? compania : cia,
                          .ramo = ramo,
                          .tomador = d->cliente("Marta López " + numero),
                          .sit = sit,
                          .forPago = forPago,
                          .fecAlta = QDate(2023, 1, 1),
                          .efeRecibo = vto.addMonths(-1),
                          .vtoRecibo = vto,
                          .recCia = "R-" + numero,
                          .prima = eur(300),
                          .impuesto = eur(20)});
    }

    // The name is looked up in the list the combo holds at that moment, so the choice between
    // insurer and product has to be made before this call. An empty name stands for nothing
    // chosen.
    void criterio(TFormIntroCartera &f, const QString &nombre, const QString &de, const QString &a)
    {
        f.ComboCodigo->setCurrentIndex(f.ComboCodigo->findText(nombre));
        f.MaskEditFecDe->setText(de);
        f.MaskEditFecA->setText(a);
    }

    // Reads the policy through the data helper and not through the window's dataset, so a pending
    // edit is not taken for a saved one.
    QVariant lee(int pol, const QString &campo) { return d->lee("Poliza", pol, campo); }

    // With no message yet it returns an empty string, so a comparison fails normally instead of
    // calling back() on an empty container.
    QString ultimoMensaje() const { return mensajes.empty() ? QString() : mensajes.back().text; }

    std::unique_ptr<test::DatosRecibos> d;
    int cia = 0, otra = 0, ramo = 0;
};

TEST_P(FormIntroCarteraTest, SeleccionaLaCarteraVigenteDelCriterio)
{
    EXPECT_TRUE(AbridorDe("ActionCartera"));
    // Only the first two meet the whole criterion for January and the first insurer; each of the
    // other four breaks one condition.
    poliza("A-1", "M", {2025, 1, 31});
    poliza("A-2", "A", {2025, 1, 15});
    poliza("U-1", "U", {2025, 1, 10});            // single payment
    poliza("B-1", "A", {2025, 1, 12}, "A");       // not in force
    poliza("F-1", "A", {2025, 2, 10});            // due later
    poliza("S-1", "A", {2025, 1, 20}, "V", otra); // another insurer
    TFormIntroCartera f;
    EXPECT_EQ(f.windowTitle(), "Introducir Cartera");
    EXPECT_FALSE(f.ButtonAuto->isEnabled());

    // The insurer is asked for before the dates are compared. Each refusal returns 0, the same as
    // a valid search with no result, so only the message tells them apart.
    criterio(f, "", "01/01/2025", "31/01/2025");
    EXPECT_EQ(f.SeleccionaCartera(), 0);
    EXPECT_EQ(ultimoMensaje(), "Compañía no seleccionada.");
    criterio(f, "Aseguradora Norte", "01/02/2025", "31/01/2025");
    EXPECT_EQ(f.SeleccionaCartera(), 0);
    EXPECT_EQ(ultimoMensaje(), "Rango fechas de vto. incorrecto.");
    criterio(f, "Aseguradora Norte", "01/03/2025", "31/03/2025");
    EXPECT_EQ(f.SeleccionaCartera(), 0);
    EXPECT_EQ(ultimoMensaje(), "No se han encontrado vtos.");
    EXPECT_EQ(f.LabelNum->text(), "No se han encontrado Pólizas");

    criterio(f, "Aseguradora Norte", "01/01/2025", "31/01/2025");
    // A-1 and A-2 remain. U-1 falls out for its single payment, B-1 for its state, F-1 for its
    // February date and S-1 for its insurer.
    EXPECT_EQ(f.SeleccionaCartera(), 2);
    EXPECT_EQ(f.LabelNum->text(), "Encontradas 2 Pólizas");
    EXPECT_TRUE(f.ButtonAuto->isEnabled());
    // Ordered by the next due date, then by number of the policy.
    f.ComboBoxOrd->setCurrentIndex(5);
    // A-2 is due on the 15th and A-1 on the 31st, so this order puts A-2 first although its number
    // is higher.
    EXPECT_EQ(f.Pol().FieldByName("Poliza").AsString(), "A-2");
    // Search field 1 is the policy number, and "a-1" finds "A-1", so case does not matter. APol()
    // follows the row found in Pol().
    f.ComboBoxBus->setCurrentIndex(1);
    EXPECT_TRUE(f.BuscaPoliza("a-1"));
    EXPECT_EQ(f.APol().FieldByName("Poliza").AsString(), "A-1");
    f.ComboBoxBus->setCurrentIndex(2);
    EXPECT_TRUE(f.BuscaPoliza("Marta López A-2"));
    EXPECT_EQ(f.Pol().FieldByName("Poliza").AsString(), "A-2");

    // A criterion changed closes the selection; by product, and only collected by the insurer.
    f.ComboBoxCiaPro->setCurrentIndex(TFormIntroCartera::PorProducto);
    EXPECT_FALSE(f.SeleccionAbierta());
    EXPECT_EQ(f.LabelCodigo->text(), "Producto");
    // The combo now lists products, so the criterion has to be set again with a product's name.
    criterio(f, "Hogar", "01/01/2025", "31/01/2025");
    EXPECT_EQ(f.SeleccionaCartera(), 3); // the other insurer's policy of the product too
    EXPECT_EQ(f.LabelNum->text(), "Encontradas 3 Pólizas");
    f.CheckBoxCobCia->setCheckState(Qt::Checked);
    // None of these policies is set as collected by the insurer, so asking for those leaves
    // nothing; unchecking the box brings the three back.
    EXPECT_EQ(f.SeleccionaCartera(), 0);
    f.CheckBoxCobCia->setCheckState(Qt::Unchecked);
    EXPECT_EQ(f.SeleccionaCartera(), 3);
}

// A due date that does not exist is refused on leaving its field, and the focus stays there.
TEST_P(FormIntroCarteraTest, FechaInexistenteRechazadaAlSalir)
{
    // The window has to be shown and active for setFocus to produce real focus changes, which are
    // what set off the date check.
    TFormIntroCartera f;
    f.show();
    f.activateWindow();
    QApplication::setActiveWindow(&f);
    // Both fields are tried, each one left for the other, so the focus has to come back in both
    // directions.
    for (QLineEdit *e : {f.MaskEditFecDe, f.MaskEditFecA}) {
        mensajes.clear();
        e->setFocus();
        e->setText("31/02/2024");
        (e == f.MaskEditFecDe ? f.MaskEditFecA : f.MaskEditFecDe)->setFocus();
        // The wait lets pending events run first, since the focus can be put back after the change
        // that set off the check.
        test::espera();
        EXPECT_EQ(ultimoMensaje(), "'31/02/2024' no es una fecha válida.");
        EXPECT_TRUE(e->hasFocus());
        // The date is corrected before moving on; with 31/02/2024 still in the field, going to the
        // button would be refused again.
        e->setText("29/02/2024"); // a leap day is a date
        mensajes.clear();
        f.ButtonSel->setFocus();
        test::espera();
        EXPECT_TRUE(mensajes.empty()) << ultimoMensaje().toStdString();
    }
}

TEST_P(FormIntroCarteraTest, EditarRenuevaElPeriodoYArchivaConSusFilas)
{
    // The guarantee has to exist in its own table, because EditaGarantia below refers to it by
    // code 5.
    d->inserta("Garantia", {{"Codigo", 5}, {"Garantia", "Incendio"}});
    const int pol = poliza("A-1", "M", {2024, 1, 31});
    const int otraPol = poliza("A-2", "T", {2024, 1, 20});
    TFormIntroCartera f;
    criterio(f, "Aseguradora Norte", "01/01/2024", "31/01/2024");
    ASSERT_EQ(f.SeleccionaCartera(), 2);
    // EditaGarantia and APol() work on the policy that is current in Pol(), so the row is located
    // first.
    ASSERT_TRUE(f.Pol().Locate("Codigo", pol));

    // Only a guarantee changes: the period still moves and the policy is marked.
    ASSERT_TRUE(f.EditaGarantia(5, "300000", true));
    // Touching the guarantee alone put the policy in edit and moved its period: the old due date,
    // 31 January, becomes the start, and the new one is 28 February.
    EXPECT_TRUE(f.APol().Editing());
    EXPECT_EQ(f.APol().FieldByName("EfeRecibo").AsDate(), QDate(2024, 1, 31));
    EXPECT_EQ(f.APol().FieldByName("VtoRecibo").AsDate(), QDate(2024, 2, 28));
    // The total follows its parts.
    f.APol().FieldByName("Consorcio").SetAsMoney(eur(1.5));
    // 300 premium + 20 tax + 1.50 Consorcio = 321.50, already before saving.
    EXPECT_EQ(f.APol().FieldByName("Total").AsMoney(), eur(321.5));
    // Leaving for the grid with Cancel keeps the edit.
    respuestas = {ui::Cancel};
    // False means stay: the caller must not leave the policy, and the edit is still pending for
    // Archiva.
    EXPECT_FALSE(f.PreguntaGuardar());
    EXPECT_TRUE(f.APol().Editing());
    ASSERT_TRUE(f.Archiva());
    EXPECT_EQ(lee(pol, "VtoRecibo").toDate(), QDate(2024, 2, 28));
    EXPECT_TRUE(lee(pol, "GenRec").toBool());
    // The stored total comes back as a double, so it is turned into Money to compare exact
    // amounts.
    EXPECT_EQ(Money::fromDouble(lee(pol, "Total").toDouble()), eur(321.5));
    EXPECT_EQ(app().Base().scalar("SELECT Valor FROM PolGar WHERE Poliza = :p", {{"p", pol}}),
              "300000");

    // A cancelled edit of the other policy loses the new period and the guarantee.
    ASSERT_TRUE(f.Pol().Locate("Codigo", otraPol));
    ASSERT_TRUE(f.EditaGarantia(5, "Incluida", true));
    // Quarterly, so 20 January moves to 20 April in the edit; the stored date stays as it was
    // until saved.
    EXPECT_EQ(f.APol().FieldByName("VtoRecibo").AsDate(), QDate(2024, 4, 20));
    respuestas = {ui::No};
    // Answering No returns true, as leaving is allowed, but drops the policy's fields and the
    // guarantee row together. The database still holds 20 January and no PolGar row.
    EXPECT_TRUE(f.PreguntaGuardar());
    EXPECT_EQ(lee(otraPol, "VtoRecibo").toDate(), QDate(2024, 1, 20));
    EXPECT_FALSE(lee(otraPol, "GenRec").toBool());
    EXPECT_EQ(app()
                  .Base()
                  .scalar("SELECT COUNT(*) FROM PolGar WHERE Poliza = :p", {{"p", otraPol}})
                  .toInt(),
              0);
}

TEST_P(FormIntroCarteraTest, DesgloseDePrimaSumaLaPrimaYMuestraLaComision)
{
    const int basica = d->tipoPrima("Básica");
    const int extra = d->tipoPrima("Extra");
    // SetUp gave the product its commission for type 1 before any type was stored, so the first
    // type created must receive that code for the sums below to hold.
    ASSERT_EQ(basica, 1); // the product's first row
    d->comisionPrima(ramo, extra, {20});
    const int pol = poliza("A-1", "A", {2025, 1, 31});
    d->primaPoliza(pol, basica, eur(200));
    d->primaPoliza(pol, extra, eur(100));
    TFormIntroCartera f;
    criterio(f, "Aseguradora Norte", "01/01/2025", "31/01/2025");
    ASSERT_EQ(f.SeleccionaCartera(), 1);
    ASSERT_FALSE(f.PPri().IsEmpty());
    // Items are changed, never added or removed.
    EXPECT_THROW(f.PPri().Append(), db::Abort);
    EXPECT_THROW(f.PPri().Delete(), db::Abort);
    ASSERT_TRUE(f.PPri().Locate("Prima", extra));
    // EditaPrima changes the current item, here the extra one: 150 with a reduction of 10.
    ASSERT_TRUE(f.EditaPrima(eur(150), eur(-10)));
    // The policy takes the sums of its items: 200 + 150 = 350 premium and 10 of reduction. With
    // the 20 of tax the total is 350 - 10 + 20 = 360.
    EXPECT_EQ(f.APol().FieldByName("Prima").AsMoney(), eur(350));
    EXPECT_EQ(f.APol().FieldByName("Bonifica").AsMoney(), eur(-10));
    EXPECT_EQ(f.APol().FieldByName("Total").AsMoney(), eur(360));
    // The percentage is the plain mean of 10 and 20. The amount is 200 at 10 % plus (150 - 10) at
    // 20 %, 20 + 28 = 48; only its start is compared, as more text may follow the figure.
    EXPECT_EQ(f.EditPorCia->text(), "15,00%");
    EXPECT_TRUE(f.EditComCia->text().startsWith("48,00")) << f.EditComCia->text().toStdString();
    ASSERT_TRUE(f.Archiva());
    // The items are saved along with the policy, so their stored sum matches the 350 of its
    // premium.
    EXPECT_EQ(
        app().Base().scalarMoney("SELECT SUM(Importe) FROM PolPri WHERE Poliza = :p", {{"p", pol}}),
        eur(350));
}

TEST_P(FormIntroCarteraTest, IntroAutoRenuevaTodasSinCambiarImportes)
{
    const int a = poliza("A-1", "S", {2025, 8, 31});
    const int b = poliza("A-2", "A", {2025, 8, 15});
    TFormIntroCartera f;
    criterio(f, "Aseguradora Norte", "01/08/2025", "31/08/2025");
    ASSERT_EQ(f.SeleccionaCartera(), 2);
    respuestas = {ui::No};
    // Answering No renews nothing and keeps the selection open, so the process can be started
    // again; finishing it closes the selection.
    EXPECT_EQ(f.IntroAuto(), 0);
    EXPECT_TRUE(f.SeleccionAbierta());
    respuestas = {ui::Yes};
    EXPECT_EQ(f.IntroAuto(), 2);
    EXPECT_EQ(ultimoMensaje(),
              "Proceso terminado, ya puede ir a Generar recibos de producción y cartera.");
    EXPECT_FALSE(f.SeleccionAbierta());
    // Half a year after 31 August would be 31 February, so the due date becomes the 28th.
    EXPECT_EQ(lee(a, "VtoRecibo").toDate(), QDate(2026, 2, 28));
    EXPECT_EQ(lee(b, "EfeRecibo").toDate(), QDate(2025, 8, 15));
    EXPECT_EQ(lee(b, "VtoRecibo").toDate(), QDate(2026, 8, 15));
    // The renewal marks each policy with GenRec and empties RecCia, filled when it was stored,
    // while the total stays at 320.
    for (int pol : {a, b}) {
        EXPECT_TRUE(lee(pol, "GenRec").toBool());
        EXPECT_TRUE(lee(pol, "RecCia").toString().isEmpty());
        EXPECT_EQ(Money::fromDouble(lee(pol, "Total").toDouble()), eur(320));
    }
    // Without a selection the buttons answer that there is none.
    f.ButtonPol->setEnabled(true);
    // It was enabled by hand just before because click() does nothing on a disabled button, and
    // the answer comes from its handler.
    f.ButtonPol->click();
    EXPECT_EQ(ultimoMensaje(), "No se han encontrado Pólizas.");
}

// Both workstations select the same portfolio; the other one renews a policy before this one
// saves it or runs "Intro auto": its period is moved once.
TEST_P(FormIntroCarteraTest, LaPolizaQueOtroPuestoRenuevaNoSeRenuevaDosVeces)
{
    const int a = poliza("A-1", "S", {2025, 8, 31});
    const int b = poliza("A-2", "A", {2025, 8, 15});
    const int c = poliza("A-3", "A", {2025, 8, 20});
    TFormIntroCartera f;
    criterio(f, "Aseguradora Norte", "01/08/2025", "31/08/2025");
    ASSERT_EQ(f.SeleccionaCartera(), 3);
    // A second connection to the same database under its own name, so its changes reach this
    // window only through the stored rows.
    db::Database puesto(QStringLiteral("DBOTROPUESTO"));
    puesto.open(m_env->location());
    // Makes the same changes as a renewal. In SQL the right-hand sides read the old row, so
    // EfeRecibo gets the previous due date although VtoRecibo changes in the same statement.
    auto renuevaEnElOtro = [&](int pol, const QDate &vto) {
        puesto.exec("UPDATE Poliza SET EfeRecibo = VtoRecibo, VtoRecibo = :v, GenRec = :g, "
                    "RecCia = NULL WHERE Codigo = :p",
                    {{":v", vto}, {":g", true}, {":p", pol}});
    };

    // Saved by hand after the other renewed it: refused, the edit dropped.
    renuevaEnElOtro(b, {2026, 8, 15});
    ASSERT_TRUE(f.Pol().Locate("Codigo", b));
    // The window still holds the row as selected, due in 2025, so this edit starts from a period
    // that is already out of date.
    f.APol().Edit();
    f.APol().FieldByName("Consorcio").SetAsMoney(eur(2));
    EXPECT_FALSE(f.Archiva());
    EXPECT_EQ(ultimoMensaje(),
              "La póliza " + QString::number(b) + " ya la ha renovado otro usuario.");
    EXPECT_FALSE(f.APol().Editing());
    // The other workstation's date stands, and the Consorcio of 2 was not stored: nothing of the
    // refused edit gets through.
    EXPECT_EQ(lee(b, "VtoRecibo").toDate(), QDate(2026, 8, 15));
    EXPECT_EQ(lee(b, "Consorcio").toDouble(), 0.0);

    // "Intro auto" renews the others alone.
    renuevaEnElOtro(c, {2026, 8, 20});
    respuestas = {ui::Yes};
    // The count covers only what this workstation renewed, so it is 1 of 3: b was renewed before
    // the failed save and c just now.
    EXPECT_EQ(f.IntroAuto(), 1);
    EXPECT_EQ(ultimoMensaje(), "Proceso terminado, ya puede ir a Generar recibos de producción y "
                               "cartera.\nRenovadas en este puesto: 1. Las demás las renovó otro "
                               "usuario.");
    EXPECT_EQ(lee(a, "EfeRecibo").toDate(), QDate(2025, 8, 31));
    EXPECT_EQ(lee(a, "VtoRecibo").toDate(), QDate(2026, 2, 28));
    EXPECT_EQ(lee(b, "VtoRecibo").toDate(), QDate(2026, 8, 15));
    // A second renewal would have made this start 20 August 2026 and the due date a year later.
    EXPECT_EQ(lee(c, "EfeRecibo").toDate(), QDate(2025, 8, 20));
    EXPECT_EQ(lee(c, "VtoRecibo").toDate(), QDate(2026, 8, 20));
}

TEST_P(FormIntroCarteraTest, ListadoDeLaSeleccionYSuOrden)
{
    poliza("A-1", "A", {2025, 1, 31});
    poliza("A-2", "A", {2025, 1, 15});
    TFormIntroCartera f;
    criterio(f, "Aseguradora Norte", "01/01/2025", "31/01/2025");
    f.CheckBoxCobBan->setCheckState(Qt::Unchecked);
    ASSERT_EQ(f.SeleccionaCartera(), 2);
    // The dialog works on the window's own selection, so the window has to outlive it; declared
    // after it, the dialog is destroyed first.
    TFormIntCarImprimir dlg(f);
    EXPECT_EQ(dlg.windowTitle(), "Introducir cartera · Imprimir");
    // The dialog's order is the window's, and selects again.
    dlg.ComboBoxOrd->setCurrentIndex(5);
    EXPECT_EQ(f.ComboBoxOrd->currentIndex(), 5);
    EXPECT_EQ(f.Pol().FieldByName("Poliza").AsString(), "A-2");
    QTemporaryDir dir;
    const QString pdf = dir.filePath("cartera.pdf");
    // The last destination in the list is the PDF file, and the replaced function below gives its
    // path without opening a file dialog.
    dlg.ComboBoxDis->setCurrentIndex(dlg.ComboBoxDis->count() - 1);
    dlg.PideArchivoPdf = [&](QWidget *, const QString &) { return pdf; };
    ASSERT_TRUE(dlg.Ejecuta(false));
    const QString texto = test::textoPdf(pdf);
    // The 640,00 is the sum of both policies, 2 x 320, and the two last texts repeat the
    // criterion, with the unchecked bank box printed as "No".
    for (const char *t :
         {"Vencimientos pólizas", "Aseguradora Norte", "Nº Prop.", "Importe", "Vencimientos: 2",
          "640,00", "Fecha vto: 01/01/2025 - 31/01/2025", "Cobro Banco: No"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();
    // The printed rows keep the order chosen in the dialog, by due date, so the 15th comes before
    // the 31st.
    EXPECT_LT(texto.indexOf("A-2"), texto.indexOf("A-1"));
}

// TEST_P bodies run only once their suite is instantiated, so the fixture's tests depend on this
// line; the two plain TESTs at the top do not.
TRAMONTA_APP_TEST_SUITE(FormIntroCarteraTest);

} // namespace
