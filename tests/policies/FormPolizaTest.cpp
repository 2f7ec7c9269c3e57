/*
 * Runs the policy window, the new-policy dialogs and the replacement of one policy by another
 * against a real database, once for each database dialect the suites are given. A test seeds rows,
 * queues handlers for the modal dialogs it expects, calls the code that opens them, and then
 * compares the window's datasets and captions with what SQL reads back from the tables. The
 * handler queue is shared state, so handlers must be queued before the call that opens their
 * dialogs and in the order those appear. The replacement tests build on the same fixture and add
 * an old policy with guarantees and detail rows. Some tests also save screenshots of the window.
 */
#include "policies/FormPoliza.h"

#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Dominio.h"
#include "core/Permisos.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/Action.h"
#include "platform/ui/DBEdit.h"
#include "policies/FormDlgPolReemplazo.h"
#include "policies/FormPolNueva.h"
#include "policies/ReemplazoPoliza.h"
#include "support/DatosClientes.h"
#include "support/DatosRecibos.h"
#include "support/PaginasRejilla.h"
#include "support/TecleoRejilla.h"
#include "support/VentanasTest.h"
#include "ui/FormLisBusca.h"
#include "ui/FrameDBEditLU.h"
#include "ui/FrameDBLookupComboBox.h"
#include "ui/Modal.h"
#include <QFile>
#include <QMdiSubWindow>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QDir>
#include <QMainWindow>
#include <QStackedWidget>
#include <QTabWidget>
#include <deque>
#include "clients/FormCliente.h"
#include "clients/FormClienteMandato.h"
#include <QTabWidget>
#include <gtest/gtest.h>


namespace {

using test::espera;

// Shared fixture: it answers modal dialogs from a queue, so code that would block waiting for a
// user runs straight through, and it offers helpers that fill in or read back policies. Each test
// works on the window returned by ultima().
class FormPolizaTest : public test::MdiTest
{
protected:
    void SetUp() override
    {
        // The base set-up may skip or fail the test, and returning from it does not stop this
        // method. The check after it keeps the hook from being installed for a test that will not
        // run.
        MdiTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ui::setModalHook([this](QDialog &d) {
            if (modales.empty())
                return;
            // The handler is moved out and removed before it runs. If it opens a further dialog,
            // that dialog then gets the next handler in the queue and not the same one again.
            auto f = std::move(modales.front());
            modales.pop_front();
            f(d);
        });
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it is removed before the fixture goes away; otherwise
        // a later dialog would call into a destroyed object.
        ui::setModalHook(nullptr);
        MdiTest::TearDown();
    }
    // Area codes this fixture asks for. The permissions test grants the same list without 35 to
    // take away the right to receipts, so a change here has to be carried over to that list.
    std::vector<int> areas() const override { return {22, 121, 67, 114, 59, 64, 35, 48, 31}; }
    TFormPoliza *ultima() const { return MdiTest::ultima<TFormPoliza>(); }

    // The next modal windows, handled in order (a window with no handler is closed).
    std::deque<std::function<void(QDialog &)>> modales;
    // Queues the answer to the type question. The tests below show the ids: 0 is an individual
    // policy, 1 a replacement, 2 a collective and 3 a certificate of a collective. The cast is to
    // a reference, so if another dialog comes up first it throws std::bad_cast instead of clicking
    // on the wrong window.
    void tipo(int t)
    {
        modales.push_back([t](QDialog &d) {
            auto &f = dynamic_cast<TFormPolNueva &>(d);
            f.RadioGroupTipo->button(t)->setChecked(true);
            f.BitBtnAce->click();
        });
    }
    // Queues a search that types the text, runs it and accepts the result. The text is captured by
    // value because the handler runs later, when the caller's argument may be gone. Types 1 and 3
    // need this queued after tipo(), since their search dialog follows the type question.
    void elige(const QString &texto)
    {
        modales.push_back([texto](QDialog &d) {
            auto &f = dynamic_cast<TFormLisBusca &>(d);
            f.EditBus->setText(texto);
            f.buscar();
            f.BitBtnAceptar->click();
        });
    }
    // Reads one column of one row straight from the database, past anything cached in a window.
    // Table and column names cannot be bound as parameters, so they are joined into the text and
    // must be literals from the tests; only the code is bound. The QVariant is returned as it is
    // so that callers can test for NULL.
    static QVariant campo(const QString &tabla, int codigo, const QString &c)
    {
        return DApp->Base().scalar("SELECT " + c + " FROM " + tabla + " WHERE Codigo = :c",
                                   {{"c", codigo}});
    }
    // The insurer, product, insured object, sub-agent and collector a save requires, for
    // the holder tomador (the window's row, or a stored policy when pol is given).
    void completa(db::Dataset &m, int tomador)
    {
        // The product is created under this same insurer and the insured object under this same
        // holder, so the codes agree with each other. One sub-agent serves as both sub-agent and
        // collector.
        const int cia = dr().compania({.nombre = "Mutua Norte"});
        m.FieldByName("Compania").SetAsInteger(cia);
        m.FieldByName("Ramo").SetAsInteger(dr().producto({.compania = cia}));
        m.FieldByName("Tomador").SetAsInteger(tomador);
        m.FieldByName("IDPatrimonio").SetAsInteger(test::patrimonio({.cliente = tomador}));
        const int sub = dr().subagente();
        m.FieldByName("SubAgente").SetAsInteger(sub);
        m.FieldByName("Cobrador").SetAsInteger(sub);
    }
    // Same completion for a policy already stored, written by SQL and not through a window. Call
    // it before AbrePoliza, so that the window reads the finished row. It creates a new holder and
    // overwrites the insurer, product and holder the policy was made with.
    void completa(int pol)
    {
        const int cia = dr().compania();
        const int tom = test::cliente();
        const int sub = dr().subagente();
        DApp->Base().exec("UPDATE Poliza SET Compania = :c, Ramo = :r, Tomador = :t, "
                          "IDPatrimonio = :p, SubAgente = :s, Cobrador = :s WHERE Codigo = :pol",
                          {{"c", cia},
                           {"r", dr().producto({.compania = cia})},
                           {"t", tom},
                           {"p", test::patrimonio({.cliente = tom})},
                           {"s", sub},
                           {"pol", pol}});
    }
    std::unique_ptr<test::DatosRecibos> datos_;
    // Builds the data helper on first use. Google Test constructs the fixture before it calls
    // SetUp, so a plain member would be created before the base set-up had run. Later calls return
    // the same object.
    test::DatosRecibos &dr()
    {
        if (!datos_)
            datos_ = std::make_unique<test::DatosRecibos>();
        return *datos_;
    }
};

// Closing the question by its title bar or by its close button gives 255, while an accepted choice
// gives the button's id. Zero could not mean "nothing chosen", because it is the id of the
// individual policy. The last step checks that NuevaPoliza stops on that answer and leaves no
// window open.
TEST_P(FormPolizaTest, PreguntaTipoCerradaDevuelve255YNoAbreNada)
{
    modales.push_back([](QDialog &) {}); // closed by its title bar
    EXPECT_EQ(PreguntaTipoPoliza(), 255);
    modales.push_back([](QDialog &d) { dynamic_cast<TFormPolNueva &>(d).BitBtnCer->click(); });
    EXPECT_EQ(PreguntaTipoPoliza(), 255);
    tipo(2);
    EXPECT_EQ(PreguntaTipoPoliza(), 2);
    modales.push_back([](QDialog &) {});
    NuevaPoliza(0);
    EXPECT_TRUE(ventanas().isEmpty());
}

// Opens a new policy of type 0 and then of type 2, and checks the values it starts with. Both
// share the defaults; they differ in Clase, "I" against "C", and in whether the certificate box
// shows.
TEST_P(FormPolizaTest, IndividualYColectivaConSusValoresIniciales)
{
    const int cli = test::cliente({.apellidos = "Pérez Gil", .nombre = "Eva"});
    struct Caso
    {
        int tipo;
        QString clase;
        bool certificadoVisible;
    };
    for (const Caso &c : {Caso{0, "I", false}, Caso{2, "C", true}}) {
        tipo(c.tipo);
        NuevaPoliza(cli);
        TFormPoliza *f = ultima();
        ASSERT_NE(f, nullptr);
        db::Table &m = *f->Mas;
        const QDate hoy = QDate::currentDate();
        EXPECT_EQ(f->windowTitle(), "Póliza (Nueva)");
        EXPECT_EQ(m.FieldByName("Clase").AsString(), c.clase);
        EXPECT_EQ(m.FieldByName("Tomador").AsInteger(), cli);
        for (const auto &[n, v] : {std::pair{"Sit", "P"},
                                   {"ForPago", "A"},
                                   {"Recibo", "T"},
                                   {"Correoa", "T"},
                                   {"Cobro", "D"}})
            EXPECT_EQ(m.FieldByName(n).AsString(), v) << n;
        EXPECT_EQ(m.FieldByName("Emision").AsInteger(), 1);
        for (const char *n : {"FecPro", "FecCargo", "FecAlta", "FechaCiclo", "EfeRecibo"})
            EXPECT_EQ(m.FieldByName(n).AsDate(), hoy) << n;
        // Payment form "A" goes with a due date one year after the start. The replacement tests
        // use "U", where the due date equals the start date.
        EXPECT_EQ(m.FieldByName("VtoRecibo").AsDate(), hoy.addYears(1));
        EXPECT_EQ(m.FieldByName("PrimaAnual").AsFloat(), 0.0);
        EXPECT_FALSE(m.FieldByName("CobBan").AsBoolean());
        EXPECT_EQ(f->PageControlDet->currentWidget(), f->TabSheetMas);
        EXPECT_FALSE(
            f->PageControlDet->isTabVisible(f->PageControlDet->indexOf(f->TabSheetRiesgos)));
        // isVisibleTo asks whether the box would show if the window did, so the answer does not
        // depend on the window being on screen at that moment.
        EXPECT_EQ(f->DBEditCertificado->isVisibleTo(f), c.certificadoVisible);
        // A number typed into a proposal puts it in force; cleared, it is a proposal again.
        m.FieldByName("Poliza").SetAsString("N-1");
        EXPECT_EQ(m.FieldByName("Sit").AsString(), "V");
        m.FieldByName("Poliza").Clear();
        EXPECT_EQ(m.FieldByName("Sit").AsString(), "P");
        // Cancelling a policy that was never saved closes its window. This must happen on each
        // turn, so that ultima() finds the window of the next case and the list is empty after the
        // loop.
        f->Cancelar();
        espera();
    }
    EXPECT_TRUE(ventanas().isEmpty());
}

// A certificate starts as a copy of the collective chosen in the search. The sub-agent and the
// collector are different records here, so a copy that mixed up the two fields would be caught.
TEST_P(FormPolizaTest, CertificadoCopiaLaColectivaCompaniaAntesQueProducto)
{
    const int cia = dr().compania({.nombre = "Mutua Norte"});
    const int ramo = dr().producto({.compania = cia, .nombre = "Hogar colectivo"});
    const int sub = dr().subagente({.nombre = "Colaborador Uno"});
    const int cob = dr().subagente({.nombre = "Cobrador Dos"});
    const int prov = dr().proveedor();
    const int tom = test::cliente({.apellidos = "Zamora Colectivos"});
    const int col = dr().poliza({.poliza = "123",
                                 .compania = cia,
                                 .ramo = ramo,
                                 .tomador = tom,
                                 .subAgente = sub,
                                 .cobrador = cob,
                                 .proveedor = prov,
                                 .inspector = 4});
    // Clase is set to "C" by SQL before anything is opened, which makes the seeded policy a
    // collective. The certificate then gets Clase "A" and points back to this row through
    // Colectiva.
    DApp->Base().exec("UPDATE Poliza SET Clase = 'C' WHERE Codigo = :c", {{"c", col}});
    // Two dialogs will open, so two handlers are queued in that order: the type question, then the
    // search for the collective by its holder's name.
    tipo(3);
    elige("zamora");
    NuevaPoliza(tom);
    TFormPoliza *f = ultima();
    ASSERT_NE(f, nullptr);
    db::Table &m = *f->Mas;
    EXPECT_EQ(m.FieldByName("Clase").AsString(), "A");
    EXPECT_EQ(m.FieldByName("Colectiva").AsInteger(), col);
    EXPECT_EQ(m.FieldByName("Poliza").AsString(), "123");
    EXPECT_EQ(m.FieldByName("Compania").AsInteger(), cia);
    EXPECT_EQ(m.FieldByName("Ramo").AsInteger(), ramo);
    EXPECT_EQ(m.FieldByName("SubAgente").AsInteger(), sub);
    EXPECT_EQ(m.FieldByName("Cobrador").AsInteger(), cob);
    EXPECT_EQ(m.FieldByName("Proveedor").AsInteger(), prov);
    EXPECT_EQ(m.FieldByName("Inspector").AsInteger(), 4);
    // The holder stays 0 although NuevaPoliza was called with tom and the collective has that same
    // holder, so neither source may fill it in.
    EXPECT_EQ(m.FieldByName("Tomador").AsInteger(), 0); // the holder is typed afterwards
    EXPECT_EQ(m.FieldByName("Sit").AsString(), "V");    // in force at once
    EXPECT_TRUE(f->DBEditCertificado->isVisibleTo(f));

    // No collective picked: nothing opens.
    f->Cancelar();
    espera();
    tipo(3);
    // The empty handler lets the search dialog close without a choice. It must still be queued
    // after tipo(3), as it stands for the second dialog.
    modales.push_back([](QDialog &) {});
    NuevaPoliza(tom);
    EXPECT_TRUE(ventanas().isEmpty());
}

// Follows the caption and the identity of one window through saving, editing, cancelling and
// refreshing. A new policy has no code until Guardar succeeds, so the caption with its number can
// be built only after that.
TEST_P(FormPolizaTest, TituloConDosBlancosYVentanaUnicaTrasGuardar)
{
    const int cli = test::cliente({.apellidos = "Pérez Gil", .nombre = "Eva"});
    tipo(0);
    NuevaPoliza(cli);
    TFormPoliza *f = ultima();
    ASSERT_NE(f, nullptr);
    completa(*f->Mas, cli);
    f->Mas->FieldByName("Poliza").SetAsString("AB-1");
    ASSERT_TRUE(f->Guardar());
    const int codigo = f->CodigoVentana();
    ASSERT_GT(codigo, 0);
    // The caption ends in a blank even when nothing follows "Individual". The mark for pending
    // changes brings its own blank, so an edited policy reads "Individual", two blanks and
    // "(Modificada)". Trimming either part would break the comparison.
    const QString base =
        "Póliza Nº" + QString::number(codigo) + " - Pérez Gil, Eva - Póliza AB-1 " + "Individual ";
    EXPECT_EQ(f->windowTitle(), base);
    f->Mas->Edit();
    EXPECT_EQ(f->windowTitle(), base + " (Modificada)");
    f->Cancelar();
    EXPECT_EQ(f->windowTitle(), base);
    // The window of a saved new policy is the one its code opens.
    AbrePoliza(codigo);
    // The count stays at 1 because the saved window took the object name "FormPolizaId" plus its
    // code. A window still named as new would not be recognised, and a second one would open for
    // the same policy.
    EXPECT_EQ(ventanas().size(), 1);
    EXPECT_EQ(f->objectName(), "FormPolizaId" + QString::number(codigo));
    // Replacement links name themselves in the caption.
    DApp->Base().exec("UPDATE Poliza SET ReeA = 7, ReeS = 9 WHERE Codigo = :c", {{"c", codigo}});
    f->Actualizar();
    EXPECT_EQ(f->windowTitle(),
              "Póliza Nº" + QString::number(codigo) +
                  " - Pérez Gil, Eva - Póliza AB-1 Individual Reemplazo y Reemplazada");
    AbrePoliza(9999);
    ASSERT_FALSE(mensajes.empty());
    EXPECT_EQ(mensajes.back().text, "Póliza no existe");
}

// Detail rows are posted to a cache and reach their tables only when the policy is saved. The
// count is therefore 0 after Post and 1 after Guardar.
TEST_P(FormPolizaTest, DetallesEnCacheSeGuardanConLaPoliza)
{
    const int pol = dr().poliza({.poliza = "D-1"});
    // Fills in the fields a save requires; without it the Guardar below would not be accepted.
    completa(pol);
    AbrePoliza(pol);
    TFormPoliza *f = ultima();
    ASSERT_NE(f, nullptr);
    f->tApe->Append();
    EXPECT_EQ(f->Mas->State(), db::DatasetState::Edit); // the detail edits the policy
    EXPECT_EQ(f->tApe->FieldByName("Sit").AsString(), "P");
    f->tApe->FieldByName("Concepto").SetAsString("Cambio de domicilio");
    f->tApe->Post();
    EXPECT_EQ(DApp->Base().scalar("SELECT COUNT(*) FROM PolApe").toInt(), 0);
    f->tAse->Append();
    f->tAse->FieldByName("Apellidos").SetAsString("Ruiz");
    f->tAse->FieldByName("Nombre").SetAsString("Ana");
    f->tAse->Post();
    EXPECT_THROW(f->tApe->FieldByName("Sit").SetAsString("X"), db::Error);
    ASSERT_TRUE(f->Guardar());
    EXPECT_EQ(
        DApp->Base().scalar("SELECT COUNT(*) FROM PolApe WHERE Poliza = :p", {{"p", pol}}).toInt(),
        1);
    // The test never writes Asegurado. It is put together from the surname and first name, so
    // "Ruiz" and "Ana" are stored as "Ruiz, Ana".
    EXPECT_EQ(DApp->Base().scalar("SELECT Asegurado FROM PolAse").toString(), "Ruiz, Ana");
}

// "Nuevo" inside an open window asks the same type question but reuses that window. If the search
// that follows is closed without a choice, a message says what was not selected and the dataset
// stays in Browse, so the policy on view is untouched.
TEST_P(FormPolizaTest, NuevoDeLaVentanaPreguntaElTipo)
{
    const int pol = dr().poliza({.poliza = "W-1"});
    AbrePoliza(pol);
    TFormPoliza *f = ultima();
    ASSERT_NE(f, nullptr);
    ui::Action *nuevo = f->alMas->action("ActionNuevo");
    // No collective picked: the information and no new row.
    tipo(3);
    modales.push_back([](QDialog &) {});
    nuevo->trigger();
    ASSERT_FALSE(mensajes.empty());
    EXPECT_EQ(mensajes.back().text, "No se ha seleccionado Póliza colectiva.");
    EXPECT_EQ(f->Mas->State(), db::DatasetState::Browse);
    tipo(1);
    modales.push_back([](QDialog &) {});
    nuevo->trigger();
    EXPECT_EQ(mensajes.back().text, "No se ha seleccionado Póliza a reemplazar.");
    // A collective in this window, with no holder preset.
    tipo(2);
    nuevo->trigger();
    EXPECT_EQ(f->Mas->State(), db::DatasetState::Insert);
    EXPECT_EQ(f->Mas->FieldByName("Clase").AsString(), "C");
    EXPECT_EQ(f->Mas->FieldByName("Tomador").AsInteger(), 0);
    EXPECT_EQ(f->windowTitle(), "Póliza (Nueva)");
    f->Cancelar();
    espera();
}

// ---- replacement -----------------------------------------------------------------------

class ReemplazoTest : public FormPolizaTest
{
protected:
    // Seeds the policy that the replacement tests act on. The state is checked again here because
    // the return inside the parent's SetUp ends only that method. Old and new product share an
    // insurer, and the old policy starts on 1 March 2023, a date that serves as the fallback when
    // no receipt counts.
    void SetUp() override
    {
        FormPolizaTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        cia = dr().compania();
        ramoViejo = dr().producto({.compania = cia});
        ramoNuevo = dr().producto({.compania = cia, .nombre = "Producto nuevo"});
        tom = test::cliente({.apellidos = "Sanz"});
        pat = test::patrimonio({.cliente = tom, .matRef = "1234ABC"});
        vieja = dr().poliza({.poliza = "V-1",
                             .compania = cia,
                             .ramo = ramoViejo,
                             .tomador = tom,
                             .subAgente = 3,
                             .fecAlta = QDate(2023, 3, 1)});
        // DirCobro and Nota are set so that the copy can be checked both ways: the collection
        // address must reach the new policy, the note must not.
        DApp->Base().exec("UPDATE Poliza SET IDPatrimonio = :p, DirCobro = 'Mayor, 1', "
                          "Nota = 'nota vieja' WHERE Codigo = :c",
                          {{"p", pat}, {"c", vieja}});
        // Guarantees: 1 only in the old policy, 2 in both, 3 only in the new product.
        dr().inserta("RamGar", {{"Ramo", ramoNuevo}, {"Garantia", 2}, {"Valor", "2 prod"}});
        dr().inserta("RamGar", {{"Ramo", ramoNuevo}, {"Garantia", 3}, {"Valor", "3 prod"}});
        dr().inserta("PolGar", {{"Poliza", vieja}, {"Garantia", 1}, {"Valor", "1 viejo"}});
        dr().inserta("PolGar", {{"Poliza", vieja}, {"Garantia", 2}, {"Valor", "2 viejo"}});
        // One row in each detail table. The insured person's capital must be carried over, while
        // the premium's amount must come out empty in the new policy.
        dr().inserta(
            "PolAse",
            {{"Poliza", vieja}, {"Apellidos", "Ruiz"}, {"Asegurado", "Ruiz"}, {"Capital", 1000.0}});
        dr().inserta("PolPri", {{"Poliza", vieja}, {"Prima", 1}, {"Importe", 50.0}});
        dr().inserta("PolRie", {{"Poliza", vieja}, {"Riesgo", "Joyas"}, {"Valor", 300.0}});
    }
    // A request that ReemplazaPoliza accepts as it is. The start date, 1 June 2024, differs from
    // the old policy's, so a date copied by mistake would show. The cancellation text is filled in
    // even when anular is false; the flag alone decides whether the old policy is cancelled.
    DatosReemplazo datos(bool anular = false)
    {
        DatosReemplazo r;
        r.anterior = vieja;
        r.poliza = "N-1";
        r.compania = cia;
        r.ramo = ramoNuevo;
        r.fecAlta = QDate(2024, 6, 1);
        r.forPago = "U";
        r.anular = anular;
        r.detalleAnula = "Cambio de producto";
        return r;
    }
    int cia = 0, ramoViejo = 0, ramoNuevo = 0, tom = 0, pat = 0, vieja = 0;
};

// Replacing without cancelling creates a new policy in force, links the two through ReeA and ReeS,
// and leaves the old one with Sit "V". The old policy still gets a FecBaja: it has no receipts, so
// the date is its own start, 1 March 2023.
TEST_P(ReemplazoTest, SinAnularCopiaCamposGarantiasYDetalles)
{
    const ResultadoReemplazo r = ReemplazaPoliza(datos());
    const int n = r.nueva;
    ASSERT_GT(n, vieja);
    EXPECT_EQ(campo("Poliza", n, "Poliza").toString(), "N-1");
    EXPECT_EQ(campo("Poliza", n, "Clase").toString(), "I");
    EXPECT_EQ(campo("Poliza", n, "Sit").toString(), "V");
    EXPECT_EQ(campo("Poliza", n, "ForPago").toString(), "U");
    EXPECT_EQ(campo("Poliza", n, "ReeA").toInt(), vieja);
    EXPECT_EQ(campo("Poliza", n, "Tomador").toInt(), tom);
    EXPECT_EQ(campo("Poliza", n, "IDPatrimonio").toInt(), pat);
    EXPECT_EQ(campo("Poliza", n, "SubAgente").toInt(), 3);
    EXPECT_EQ(campo("Poliza", n, "DirCobro").toString(), "Mayor, 1");
    EXPECT_TRUE(campo("Poliza", n, "Nota").isNull());
    EXPECT_EQ(campo("Poliza", n, "EfeRecibo").toDate(), QDate(2024, 6, 1));
    EXPECT_EQ(campo("Poliza", n, "VtoRecibo").toDate(), QDate(2024, 6, 1)); // "Único"
    EXPECT_EQ(campo("Poliza", vieja, "ReeS").toInt(), n);
    EXPECT_EQ(campo("Poliza", vieja, "Sit").toString(), "V");
    EXPECT_EQ(campo("Poliza", vieja, "FecBaja").toDate(), QDate(2023, 3, 1));

    const db::ResultSet gar = DApp->Base().select(
        "SELECT Garantia, Valor FROM PolGar WHERE Poliza = :p ORDER BY Garantia", {{"p", n}});
    // The new product decides which guarantees exist and the old policy supplies values where it
    // has them. From old {1, 2} and product {2, 3} the result is {2, 3}: 1 is dropped, 2 keeps "2
    // viejo" and 3 takes "3 prod".
    ASSERT_EQ(gar.rows.size(), 2);
    EXPECT_EQ(gar.rows[0][0].toInt(), 2);
    EXPECT_EQ(gar.rows[0][1].toString(), "2 viejo");
    EXPECT_EQ(gar.rows[1][0].toInt(), 3);
    EXPECT_EQ(gar.rows[1][1].toString(), "3 prod");
    for (const char *t : {"PolAse", "PolPri", "PolRie"})
        EXPECT_EQ(
            DApp->Base()
                .scalar(QString("SELECT COUNT(*) FROM ") + t + " WHERE Poliza = :p", {{"p", n}})
                .toInt(),
            1)
            << t;
    // The premium row is copied by kind only. The old amount of 50 must not pass to the new
    // policy, whereas the insured capital of 1000 does.
    EXPECT_TRUE(
        DApp->Base().scalar("SELECT Importe FROM PolPri WHERE Poliza = :p", {{"p", n}}).isNull());
    EXPECT_EQ(
        DApp->Base().scalar("SELECT Capital FROM PolAse WHERE Poliza = :p", {{"p", n}}).toDouble(),
        1000.0);
}

// When the old policy is cancelled, its end date is the latest due date among its receipts with
// SitA "C" or "L", or its own start date if there are none. The cancellation reason and text
// belong to the old policy alone.
TEST_P(ReemplazoTest, AnulandoTomaElUltimoVencimientoCobradoOLiquidado)
{
    struct Caso
    {
        std::vector<std::pair<QString, QDate>> recibos; // SitA, Vto
        QDate baja;
    };
    // The second case has only a pending receipt due in 2026, which must be ignored, so the date
    // falls back to 1 March 2023. In the third the latest date, 1 September 2025, is in the middle
    // of the list, so taking the first or the last receipt written would give a wrong answer.
    const Caso casos[] = {
        {{}, QDate(2023, 3, 1)},
        {{{"P", QDate(2026, 1, 1)}}, QDate(2023, 3, 1)},
        {{{"C", QDate(2025, 3, 1)}, {"L", QDate(2025, 9, 1)}, {"C", QDate(2024, 3, 1)}},
         QDate(2025, 9, 1)},
    };
    for (const Caso &c : casos) {
        DApp->Base().exec("DELETE FROM Recibo");
        // Resets the old policy between turns. The first two cases expect the same date, so a
        // FecBaja left over from the first would make the second pass without proving anything.
        // There is no WHERE, so the replacements made in earlier turns are reset as well.
        DApp->Base().exec("UPDATE Poliza SET ReeS = 0, Sit = 'V', FecBaja = NULL");
        for (const auto &[sit, vto] : c.recibos)
            dr().recibo({.poliza = vieja, .sitA = sit, .vto = vto});
        const int n = ReemplazaPoliza(datos(true)).nueva;
        EXPECT_EQ(campo("Poliza", vieja, "Sit").toString(), "A");
        EXPECT_EQ(campo("Poliza", vieja, "MotivoAnula").toInt(), 1);
        EXPECT_EQ(campo("Poliza", vieja, "DetalleAnula").toString(), "Cambio de producto");
        EXPECT_EQ(campo("Poliza", vieja, "FecBaja").toDate(), c.baja);
        EXPECT_EQ(campo("Poliza", vieja, "ReeS").toInt(), n);
        EXPECT_TRUE(campo("Poliza", n, "DetalleAnula").isNull());
    }
}

// Checks a policy before it may be replaced, first through the function itself, then through the
// new-policy route, then through the dialog. An empty text means the policy can be replaced.
TEST_P(ReemplazoTest, ComprobacionesPreviasYDelDialogo)
{
    const int pat2 = test::patrimonio({.cliente = tom});
    struct Caso
    {
        QString sit;
        int rees, patrimonio;
        QString mensaje;
    };
    // Each refused row breaks one condition and meets the other two, so its message can come only
    // from that condition. The order in which the conditions are tested is not covered here.
    const Caso casos[] = {
        {"P", 0, pat2, "Póliza seleccionada no está vigente."},
        {"V", 5, pat2, "Póliza seleccionada ya ha sido reemplazada."},
        {"V", 0, 0, "Póliza seleccionada, falta patrimonio/riesgo."},
        {"V", 0, pat2, ""},
    };
    for (const Caso &c : casos) {
        const int p = dr().poliza({.poliza = "P-" + c.sit, .sit = c.sit});
        DApp->Base().exec("UPDATE Poliza SET ReeS = :r, IDPatrimonio = :i WHERE Codigo = :c",
                          {{"r", c.rees}, {"i", c.patrimonio}, {"c", p}});
        EXPECT_EQ(CompruebaPolizaAReemplazar(p), c.mensaje);
    }
    // From the new-policy kinds: the refusal is shown and nothing opens.
    DApp->Base().exec("UPDATE Poliza SET Sit = 'P' WHERE Codigo = :c", {{"c", vieja}});
    tipo(1);
    elige("V-1");
    NuevaPoliza(0);
    ASSERT_FALSE(mensajes.empty());
    EXPECT_EQ(mensajes.back().text, "Póliza seleccionada no está vigente.");
    EXPECT_TRUE(ventanas().isEmpty());
    // Puts the old policy back in force, since the dialog below is opened on it.
    DApp->Base().exec("UPDATE Poliza SET Sit = 'V' WHERE Codigo = :c", {{"c", vieja}});

    // The dialog's missing fields, in order, write nothing.
    TFormDlgPolReemplazo dlg(vieja);
    EXPECT_TRUE(dlg.LabelAnterior->text().contains("1234ABC"));
    // Cleared so that positions 0 and 1 are the dialog's own messages. Each refused Acepta adds
    // one: with both fields missing only the number is reported, and the insurer comes up once the
    // number is filled in.
    mensajes.clear();
    EXPECT_FALSE(dlg.Acepta());
    dlg.EditPoliza->setText("N-9");
    EXPECT_FALSE(dlg.Acepta());
    ASSERT_EQ(mensajes.size(), 2u);
    EXPECT_EQ(mensajes[0].text, "No se ha especificado un Número para la nueva póliza.");
    EXPECT_EQ(mensajes[1].text, "No se ha especificado la Aseguradora para la nueva póliza.");
    EXPECT_EQ(campo("Poliza", vieja, "ReeS").toInt(), 0);
    EXPECT_EQ(DApp->Base().scalar("SELECT COUNT(*) FROM Poliza WHERE Poliza = 'N-9'").toInt(), 0);
}

// The whole replacement is one unit: if a late step fails, nothing written earlier may stay. The
// number of policies, the old policy's state and link, and the seeded detail rows (two guarantees,
// one insured person) must be as they were.
TEST_P(ReemplazoTest, FalloAMitadDejaAmbasPolizasComoEstaban)
{
    const int antes = DApp->Base().scalar("SELECT COUNT(*) FROM Poliza").toInt();
    // The risk rows cannot be written: the copy fails after the two policies were written.
    DApp->Base().exec("DROP TABLE PolRie");
    EXPECT_ANY_THROW(ReemplazaPoliza(datos(true)));
    EXPECT_EQ(DApp->Base().scalar("SELECT COUNT(*) FROM Poliza").toInt(), antes);
    EXPECT_EQ(campo("Poliza", vieja, "ReeS").toInt(), 0);
    EXPECT_EQ(campo("Poliza", vieja, "Sit").toString(), "V");
    EXPECT_TRUE(campo("Poliza", vieja, "FecBaja").isNull());
    EXPECT_EQ(DApp->Base().scalar("SELECT COUNT(*) FROM PolGar").toInt(), 2);
    EXPECT_EQ(DApp->Base().scalar("SELECT COUNT(*) FROM PolAse").toInt(), 1);
}

// Documents ticked in the request are copied to the new policy with new codes. A document whose
// file cannot be copied still gets its row, and is reported in archivosFallidos.
TEST_P(ReemplazoTest, DocumentosMarcadosConNumerosSeguidosYArchivosFallidosListados)
{
    // The store of this test's own data directory.
    const QString archivex = DirArchivex;
    // DirArchivex is global, so the test points it at its own directory and the small guard object
    // puts the old value back. A destructor is used because a failed ASSERT returns from the test
    // at once and would skip a plain assignment at the end.
    DirArchivex = dirDatos() + "/Archivex";
    struct Restaura
    {
        QString v;
        ~Restaura() { DirArchivex = v; }
    } restaura{archivex};
    test::documento(40, 8, vieja, "Condiciones");
    test::documento(41, 8, vieja, "Recibo firmado");
    test::documento(42, 8, vieja, "No marcado");
    // Only the first one has a file on disk.
    const QString origen = RutaDocumento(40, QDate(2024, 1, 2)) + ".pdf";
    {
        // The inner block closes the file, and so writes its content to disk, before the
        // replacement tries to copy it.
        QFile f(origen);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF");
    }
    DatosReemplazo r = datos();
    r.documentos = {40, 41};
    const ResultadoReemplazo res = ReemplazaPoliza(r);
    const db::ResultSet docs = DApp->Base().select(
        "SELECT IDDocumento, Documento FROM tblDocumento WHERE IDEnlace = :p AND "
        "IDDocumentoEnlace = 8 ORDER BY IDDocumento",
        {{"p", res.nueva}});
    ASSERT_EQ(docs.rows.size(), 2);
    // Codes go on from the highest one in use. With 40, 41 and 42 stored, the copies of 40 and 41
    // become 43 and 44; 42 was not ticked and has no copy. Only 41 lacks a file, hence the single
    // failure.
    EXPECT_EQ(docs.rows[0][0].toInt(), 43);
    EXPECT_EQ(docs.rows[1][0].toInt(), 44);
    EXPECT_EQ(docs.rows[0][1].toString(), "Condiciones");
    EXPECT_TRUE(QFile::exists(RutaDocumento(43, QDate::currentDate())));
    ASSERT_EQ(res.archivosFallidos.size(), 1);

    // None checked: no row.
    DApp->Base().exec("UPDATE Poliza SET ReeS = 0");
    const int antes = DApp->Base().scalar("SELECT COUNT(*) FROM tblDocumento").toInt();
    ReemplazaPoliza(datos());
    EXPECT_EQ(DApp->Base().scalar("SELECT COUNT(*) FROM tblDocumento").toInt(), antes);
}

// The pick-lists of the policy window: a record chosen through the extended search, "last"
// or the drop-down shows in its box at once, even when it was made after the list was
// read; the product drop-down lists the insurer's products as soon as it is entered.
TEST_P(FormPolizaTest, ListasMuestranLoElegidoYLoCreadoDespues)
{
    const int cli = test::cliente({.apellidos = "Pérez Gil", .nombre = "Eva"});
    const int cia = dr().compania({.nombre = "Mutua Norte"});
    tipo(0);
    NuevaPoliza(cli);
    TFormPoliza *f = ultima();
    ASSERT_NE(f, nullptr);
    m_main->activateWindow();
    // A widget gets keyboard focus only in an active window. Without these two calls the setFocus
    // below might not count as entering the box, and entering it is what reads the product list.
    QApplication::setActiveWindow(m_main.get());
    db::Table &m = *f->Mas;

    // Made while the window is open.
    const int ramo = dr().producto({.compania = cia, .nombre = "Hogar completo"});
    const int sub = dr().subagente({.nombre = "Colaborador Nuevo"});
    const int pat = test::patrimonio({.cliente = cli, .tipo = "I", .patrimonio = "Piso"});
    const int man = test::mandato({.cliente = cli});

    // The product list of the insurer, once the field is entered.
    m.FieldByName("Compania").SetAsInteger(cia);
    f->FrameRamo->AdvDBLookupComboBoxMas->setFocus();
    test::espera();
    EXPECT_EQ(f->FrameRamo->FilasLista(), 1);
    EXPECT_EQ(f->FrameRamo->AdvDBLookupComboBoxMas->itemText(0), "Hogar completo");
    // Qt emits activated only for a choice made by the user, never for one made in code, so the
    // test emits it itself to stand for a click on the row.
    emit f->FrameRamo->AdvDBLookupComboBoxMas->activated(0);
    EXPECT_EQ(m.FieldByName("Ramo").AsInteger(), ramo);
    EXPECT_EQ(f->FrameRamo->AdvDBLookupComboBoxMas->currentText(), "Hogar completo");

    // "Buscar último" on the sub-agent and on the insured object: the box shows the record.
    f->FrameSubAgente->ActionBuscarUltimo->trigger();
    EXPECT_EQ(m.FieldByName("SubAgente").AsInteger(), sub);
    EXPECT_EQ(f->FrameSubAgente->AdvDBLookupComboBoxMas->currentText(), "Colaborador Nuevo");
    f->FramePatrimonio->ActionBuscarUltimo->trigger();
    EXPECT_EQ(m.FieldByName("IDPatrimonio").AsInteger(), pat);
    EXPECT_FALSE(f->FramePatrimonio->AdvDBLookupComboBoxMas->currentText().isEmpty());
    EXPECT_EQ(f->FramePatrimonio->LabelMas->text(),
              "Patrimonio/Riesgo asegurado nº" + QString::number(pat));

    // Written another way (as the extended search does): shown at once as well.
    m.FieldByName("IDClienteMandato").SetAsInteger(man);
    EXPECT_FALSE(f->FrameMandato->AdvDBLookupComboBoxMas->currentText().isEmpty());

    // Chosen from the drop-down after entering it: a second object made meanwhile is there.
    const int otro = test::patrimonio({.cliente = cli, .tipo = "V", .patrimonio = "Turismo"});
    f->FramePatrimonio->AdvDBLookupComboBoxMas->setFocus();
    test::espera();
    QComboBox *c = f->FramePatrimonio->AdvDBLookupComboBoxMas;
    // The row is found by the code stored in the item, not by its text or position. It stays at -1
    // if the new object is missing, and the assertion then stops the test before that value is
    // used as an index.
    int fila = -1;
    for (int i = 0; i < c->count(); ++i)
        if (c->itemData(i, Qt::UserRole).toInt() == otro)
            fila = i;
    ASSERT_GE(fila, 0);
    c->setCurrentIndex(fila);
    emit c->activated(fila);
    EXPECT_EQ(m.FieldByName("IDPatrimonio").AsInteger(), otro);
    EXPECT_EQ(c->currentIndex(), fila);
    f->Cancelar();
    espera();
}

// Seeds rows for most tabs, then checks the counts in the tab captions and the texts worked out
// for the lists. Each tab is made current before its query is read.
TEST_P(FormPolizaTest, PestanasConSusCuentasYListas)
{
    const int cli = test::cliente({.apellidos = "Pérez Gil", .nombre = "Eva"});
    const int conductor = test::cliente({.apellidos = "Conductor"});
    const int cia = dr().compania({.nombre = "Mutua Norte"});
    const int ramo = dr().producto({.compania = cia, .nombre = "Hogar"});
    const int pol = dr().poliza({.poliza = "HG-1", .compania = cia, .ramo = ramo, .tomador = cli});
    const int pat = test::patrimonio({.cliente = cli});
    auto &b = DApp->Base();
    b.exec("UPDATE Poliza SET IDPatrimonio = :p, ConHab = :c WHERE Codigo = :pol",
           {{"p", pat}, {"c", conductor}, {"pol", pol}});
    dr().recibo({.poliza = pol, .efecto = QDate(2024, 3, 1), .vto = QDate(2024, 6, 1)});
    // The June receipt is kept by code because it must come first in the list, although it was
    // created second: the latest effect date leads. Its two flags, CobCia false and CobBan true,
    // are what give "Cobro remesa banco".
    const int junio =
        dr().recibo({.poliza = pol, .efecto = QDate(2024, 6, 1), .vto = QDate(2024, 9, 1)});
    b.exec("UPDATE Recibo SET CobCia = :f, CobBan = :t WHERE Codigo = :r",
           {{"f", false}, {"t", true}, {"r", junio}});
    // A claim opened on the 1st and closed on the 11th.
    dr().inserta("Siniestr", {{"Codigo", 1},
                              {"Poliza", pol},
                              {"Sit", "C"},
                              {"FecSin", QDate(2024, 4, 1)},
                              {"FecAlta", QDate(2024, 4, 1)},
                              {"FecBaja", QDate(2024, 4, 11)}});
    // An invalid QDate stands for "no end date" and is stored as NULL below. Two of the three
    // risks have none, which gives two active and one cancelled.
    for (const auto &[fecha, baja] :
         {std::pair{QDate(2024, 1, 1), QDate()}, std::pair{QDate(2024, 1, 2), QDate()},
          std::pair{QDate(2024, 1, 3), QDate(2024, 5, 1)}})
        dr().inserta("PolRie", {{"Poliza", pol},
                                {"FecAlta", fecha},
                                {"FecBaja", baja.isValid() ? QVariant(baja) : QVariant()},
                                {"Riesgo", "Cristales"}});
    dr().inserta("PolVin",
                 {{"Codigo", 5}, {"Titulo", "Familia Pérez"}, {"Fecha", QDate::currentDate()}});
    dr().inserta("PolVinD", {{"Vinculo", 5}, {"Poliza", pol}});
    // The second argument says what a document hangs from and the third is that record's code: 8
    // for a policy, 1 for a client, 18 for an insured object. The tab gathers those of the policy,
    // its holder, its usual driver and its object, so it counts 4; the fifth belongs to another
    // client.
    test::documento(1, 8, pol, "Condiciones");
    test::documento(2, 1, cli, "DNI del tomador");
    test::documento(3, 18, pat, "Fotos de la vivienda");
    test::documento(4, 1, conductor, "Carné del conductor");
    test::documento(5, 1, 999, "De otro cliente");
    test::comunicado(1, "Pol", pol);

    AbrePoliza(pol);
    TFormPoliza *f = ultima();
    ASSERT_NE(f, nullptr);
    QStringList titulos;
    for (int i = 0; i < f->PageControlDet->count(); ++i)
        titulos << f->PageControlDet->tabText(i);
    EXPECT_EQ(titulos,
              (QStringList{"&1 Garantías / Primas", "&2 Recibos (2)", "&3 Siniestros (1)", "&4 Más",
                           "&5 Riesgos adicionales (3)", "&6 Asegurados (0)", "&7 Apéndices (0)",
                           "&8 Vínculos (1)", "&9 Archivex (4)", "&0 Comunicados (1)"}));
    EXPECT_EQ(f->LabelRiesgos->text(), "2 Activo/s   1 Cancelado/s");
    EXPECT_EQ(f->LabelAsegurados->text(), "0 Activo/s   0 Cancelado/s");

    f->PageControlDet->setCurrentWidget(f->TabSheetRecibos);
    ASSERT_TRUE(f->qRec->Active());
    EXPECT_EQ(f->qRec->FieldByName("Codigo").AsInteger(), junio); // June first
    EXPECT_EQ(f->qRec->FieldByName("Cobro").AsString(), "Cobro remesa banco");
    EXPECT_EQ(f->qRec->FieldByName("SitCia").AsString(), "Pendiente");
    EXPECT_EQ(f->qRec->FieldByName("Facturacion").AsString(), "Producción");
    EXPECT_TRUE(f->findChild<ui::Action *>("ActionReciboAbrir")->isEnabled());

    f->PageControlDet->setCurrentWidget(f->TabSheetSiniestros);
    ASSERT_TRUE(f->qSin->Active());
    EXPECT_EQ(f->qSin->FieldByName("Estado").AsString(), "Cerrado");
    // The days open are the difference between the two dates, 1 to 11 April, so 10 and not 11.
    EXPECT_EQ(f->qSin->FieldByName("Abierto").DisplayText(), "10 Días");

    f->PageControlDet->setCurrentWidget(f->TabSheetArchivex);
    ASSERT_TRUE(f->qDoc->Active());
    QStringList enlaces;
    for (f->qDoc->First(); !f->qDoc->Eof(); f->qDoc->Next())
        enlaces << f->qDoc->FieldByName("Documento").AsString() + ": " +
                       f->qDoc->FieldByName("Enlace").AsString();
    // Sorted before comparing, so the test does not depend on the order in which the query returns
    // the documents.
    enlaces.sort();
    EXPECT_EQ(enlaces,
              (QStringList{"Carné del conductor: Conductor habitual", "Condiciones: Póliza",
                           "DNI del tomador: Tomador", "Fotos de la vivienda: Patrimonio"}));

    f->PageControlDet->setCurrentWidget(f->TabSheetVinculos);
    ASSERT_TRUE(f->qVin->Active());
    EXPECT_EQ(f->qVin->FieldByName("Titulo").AsString(), "Familia Pérez");
}

// The premium breakdown's and the receipts' grids show each premium's name and each
// cancelled receipt's reason on every page read, empty where that row is gone; a page costs
// no statement per row. A premium changed in a row is looked up at once.
TEST_P(FormPolizaTest, DesgloseYRecibosConSusNombresEnCadaPagina)
{
    db::Transaction datos(DApp->Base()); // the fixture's rows in one commit
    const int cia = dr().compania();
    const int pol = dr().poliza({.compania = cia, .ramo = dr().producto({.compania = cia})});
    // 777 has no row among the premium kinds, so its name must come out empty and not repeat the
    // name of a neighbouring row.
    const int primas[] = {dr().tipoPrima("Básica"), dr().tipoPrima("Lunas"), 777};
    const QString nombres[] = {"Básica", "Lunas", ""};
    for (const auto &[codigo, motivo] : {std::pair{901, "Impago"}, std::pair{902, "Venta"}})
        dr().inserta("Motivo", {{"Codigo", codigo}, {"Tipo", "R"}, {"Motivo", motivo}});
    const int codigosMotivo[] = {0, 901, 902, 903}; // 903: a reason gone
    const QString motivos[] = {"", "Impago", "Venta", ""};
    const int n = 120;
    // Row i takes premium i % 3 and reason i % 4, so the expected text follows from the position:
    // row 5 has premium 777 with no name and reason 901, "Impago". The effect date goes back one
    // day per receipt, and since the list shows the latest first, receipt i ends up in grid row i.
    for (int i = 0; i < n; ++i) {
        dr().primaPoliza(pol, primas[i % 3], test::eur(i));
        const int r = dr().recibo({.poliza = pol, .efecto = QDate(2030, 1, 1).addDays(-i)});
        DApp->Base().exec("UPDATE Recibo SET Motivo = :m, SitA = :s WHERE Codigo = :r",
                          {{"m", codigosMotivo[i % 4]}, {"s", i % 4 == 0 ? "P" : "A"}, {"r", r}});
    }
    datos.commit();
    AbrePoliza(pol);
    TFormPoliza *f = ultima();
    ASSERT_NE(f, nullptr);
    auto *desglose = f->findChild<ui::DBGrid *>("DBGridDesglose");
    ASSERT_TRUE(desglose);
    {
        test::CuentaSentencias c(DApp->Base());
        ASSERT_EQ(test::LeeHastaElFinal(*desglose), n);
        // Reading all 120 rows must take fewer than 10 statements. Looking up each row's name
        // separately would need far more, so the names have to be fetched a page at a time.
        EXPECT_LT(c.total, 10) << "una sentencia por prima";
    }
    {
        test::CuentaSentencias c(DApp->Base());
        f->PageControlDet->setCurrentWidget(f->TabSheetRecibos);
        ASSERT_TRUE(f->qRec->Active());
        ASSERT_EQ(test::LeeHastaElFinal(*f->DBGridRec), n);
        EXPECT_LT(c.total, 10) << "una sentencia por recibo";
    }
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(test::Celda(*desglose, i, 0), nombres[i % 3]) << "prima " << i;
        EXPECT_EQ(test::Celda(*f->DBGridRec, i, 10), motivos[i % 4]) << "recibo " << i;
    }

    db::Table &pri = *f->tPri;
    pri.First();
    pri.Edit();
    // The name must follow the code while the row is still being edited: "Lunas", then empty for
    // 777, then "Básica" again once the edit is cancelled.
    pri.FieldByName("Prima").SetAsInteger(primas[1]);
    EXPECT_EQ(pri.FieldByName("PrimaNombre").AsString(), "Lunas");
    pri.FieldByName("Prima").SetAsInteger(777);
    EXPECT_EQ(pri.FieldByName("PrimaNombre").AsString(), "");
    pri.Cancel();
    EXPECT_EQ(pri.FieldByName("PrimaNombre").AsString(), "Básica");
    // Editing a detail row also puts the policy into edit, and cancelling the row does not
    // necessarily undo that, so the policy is cancelled here if it is still open.
    if (f->Mas->Editing())
        f->Mas->Cancel();
}

// Rights are set before the window is opened. An action without its right must be hidden and must
// also refuse when it is executed directly, since code can call it without the button.
TEST_P(FormPolizaTest, PermisosDeLasAccionesDePestanas)
{
    const int cli = test::cliente();
    const int pol = dr().poliza({.poliza = "HG-2", .tomador = cli});
    dr().recibo({.poliza = pol});
    // Without the receipts' right the receipt stays closed; the rest of the window works.
    test::permisos(kPermisoTotal, {22, 121, 67, 114, 59, 64, 48, 31});
    AbrePoliza(pol);
    TFormPoliza *f = ultima();
    ASSERT_NE(f, nullptr);
    f->PageControlDet->setCurrentWidget(f->TabSheetRecibos);
    auto *abrir = f->findChild<ui::Action *>("ActionReciboAbrir");
    EXPECT_FALSE(abrir->isVisible());
    EXPECT_FALSE(abrir->execute());
    // Mailings follow the correspondence area's right.
    auto *corresp = f->findChild<ui::Action *>("ActionCorrespondenciaIncluir");
    // Compared with the right itself and not with a fixed value, so the check holds whatever was
    // granted for area 64.
    EXPECT_EQ(corresp->isEnabled(), TienePermiso(64, 0));
    // A product without registration or reference: its search is off.
    auto *mat = f->findChild<ui::Action *>("ActionBuscarPolizaMatricula");
    EXPECT_EQ(mat->text(), "Buscar todas las pólizas de la matrícula/referencia");
    EXPECT_FALSE(mat->isEnabled());
}

// Goes through each visible tab at a fixed size, checks that no label is cut off and takes a
// picture. The size matters, because whether a text fits depends on it.
TEST_P(FormPolizaTest, VentanaCapturadaConCadaPestana)
{
    const int cli = test::cliente({.apellidos = "Pérez Gil", .nombre = "Eva"});
    const int cia = dr().compania({.nombre = "Mutua Norte"});
    const int ramo = dr().producto({.compania = cia, .nombre = "Hogar"});
    const int pol =
        dr().poliza({.poliza = "HG-2024-1", .compania = cia, .ramo = ramo, .tomador = cli});
    dr().inserta(
        "PolApe",
        {{"Poliza", pol}, {"Fecha", QDate(2024, 2, 1)}, {"Concepto", "Alta"}, {"Sit", "P"}});
    AbrePoliza(pol);
    QMdiSubWindow *s = ventanas().first();
    s->resize(1400, 900);
    espera();
    auto *f = ultima();
    ASSERT_NE(f, nullptr);
    const QString dir = QApplication::applicationDirPath() + "/../shots";
    QDir().mkpath(dir);
    for (int i = 0; i < f->PageControlDet->count(); ++i) {
        if (!f->PageControlDet->isTabVisible(i))
            continue;
        f->PageControlDet->setCurrentIndex(i);
        espera();
        const QImage img = s->grab().toImage();
        EXPECT_FALSE(img.isNull());
        EXPECT_TRUE(test::RotulosCortados(s).isEmpty())
            << test::RotulosCortados(s).join(", ").toStdString();
        // File names carry only the tab's index, so runs with other dialects would overwrite the
        // same pictures. One dialect saves them; the checks run for each.
        if (GetParam() == db::Dialect::SQLite)
            img.save(dir + QString("/FormPoliza%1.png").arg(i));
    }
}

// Risks, insured persons and appendices are typed in their grids as a user types them: new
// rows ("Nuevo") are saved with the policy and shown when it opens again; a row changed
// through "Modificar" is saved so; "Cancelar" stores nothing; an appendix without "Concepto"
// is refused, left in its grid or saved with the policy; without the right to save a policy
// nothing can be typed.
TEST_P(FormPolizaTest, DetallesTecleadosEnSusRejillas)
{
    const int pol = dr().poliza({.poliza = "HG-3", .tomador = test::cliente()});
    completa(pol);
    struct Celda
    {
        const char *campo, *texto;
    };
    // One detail table with the cells to type, the way the cell editor is opened, and a column to
    // read back. The order of the cells matters: the first is looked for when the policy is opened
    // again, and the last is the one tried without rights. The column read back need not have been
    // typed, as with Asegurado.
    struct Caso
    {
        const char *tabla;
        std::vector<Celda> celdas;
        test::Apertura apertura;
        const char *campo, *guardado; // what the table holds after the save
    };
    const std::vector<Caso> casos = {
        {"PolRie", {{"Riesgo", "Joyas"}, {"Valor", "1200"}}, test::Apertura::F2, "Riesgo", "Joyas"},
        {"PolAse",
         {{"Nif", "12345678"}, {"Apellidos", "Pérez Gil"}, {"Nombre", "Eva"}},
         test::Apertura::Tecla,
         "Asegurado",
         "Pérez Gil, Eva"},
        {"PolApe",
         {{"Efecto", "01/03/2024"}, {"Concepto", "Cambio de domicilio"}, {"Sit", "T"}},
         test::Apertura::DobleClic,
         "Concepto",
         "Cambio de domicilio"},
    };
    const auto abre = [&]() -> TFormPoliza * {
        AbrePoliza(pol);
        espera();
        TFormPoliza *f = ultima();
        if (f)
            ventanas().last()->resize(1400, 900);
        espera();
        return f;
    };
    // Tabs, grids and actions are found by object names built from the table name, such as
    // "TabSheetPolRie", "DBGridPolRie" and "ActionPolRieNuevo". Renaming a widget breaks these
    // lookups at run time, not when compiling.
    const auto rejilla = [](TFormPoliza *f, const char *tabla) {
        const QString t = QString::fromLatin1(tabla);
        f->PageControlDet->setCurrentWidget(f->findChild<QWidget *>("TabSheet" + t));
        espera();
        return f->findChild<ui::DBGrid *>("DBGrid" + t);
    };
    const auto accion = [](TFormPoliza *f, const char *tabla, const char *que) {
        return f->findChild<ui::Action *>(QStringLiteral("Action%1%2").arg(tabla, que));
    };
    // Reads the table and not the grid, so it shows what was really stored, in the order of the
    // rows' codes.
    const auto guardados = [&](const char *tabla, const char *campo) {
        QStringList l;
        for (const auto &r : DApp->Base()
                                 .select(QStringLiteral("SELECT %1 FROM %2 WHERE Poliza = :p "
                                                        "ORDER BY Codigo")
                                             .arg(campo, tabla),
                                         {{"p", pol}})
                                 .rows)
            l << r.value(0).toString();
        return l;
    };

    TFormPoliza *f = abre();
    ASSERT_NE(f, nullptr);
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.tabla);
        ui::DBGrid *g = rejilla(f, c.tabla);
        ASSERT_TRUE(g);
        ASSERT_TRUE(accion(f, c.tabla, "Nuevo")->execute());
        EXPECT_TRUE(test::EditorAbierto(*g)) << "Nuevo abre la fila para teclear";
        for (const Celda &celda : c.celdas)
            ASSERT_TRUE(
                test::TecleaCelda(*g, celda.campo, QString::fromUtf8(celda.texto), c.apertura))
                << celda.campo;
    }
    if (GetParam() == db::Dialect::SQLite) {
        QDir().mkpath(QStringLiteral(TRAMONTA_BINARY_DIR "/shots/1400x900"));
        ventanas().last()->grab().save(
            QStringLiteral(TRAMONTA_BINARY_DIR "/shots/1400x900/poliza-apendice-tecleado.png"));
    }
    const auto pestanas = [&] {
        QStringList t;
        for (QWidget *w : {f->TabSheetRiesgos, f->TabSheetAsegurados, f->TabSheetApendices})
            t << f->PageControlDet->tabText(f->PageControlDet->indexOf(w));
        return t;
    };
    // The rows are typed but not saved, so the captions still say 0. They change only after the
    // save below.
    EXPECT_EQ(pestanas(), (QStringList{"&5 Riesgos adicionales (0)", "&6 Asegurados (0)",
                                       "&7 Apéndices (0)"}));
    test::PulsaGuardar(f);
    ASSERT_FALSE(f->Mas->Editing()) << (mensajes.empty() ? "" : mensajes.back().text.toStdString());
    // The counts follow the save of a stored policy as they follow a new one's.
    EXPECT_EQ(pestanas(), (QStringList{"&5 Riesgos adicionales (1)", "&6 Asegurados (1)",
                                       "&7 Apéndices (1)"}));
    for (const Caso &c : casos)
        EXPECT_EQ(guardados(c.tabla, c.campo), QStringList{QString::fromUtf8(c.guardado)})
            << c.tabla;
    // The letter is added by the program. For a Spanish NIF it follows from the number modulo 23:
    // 12345678 leaves 14, which is the letter Z.
    EXPECT_EQ(guardados("PolAse", "Nif"), QStringList{"12345678Z"});
    EXPECT_EQ(guardados("PolRie", "Valor"), QStringList{"1200"});
    EXPECT_EQ(guardados("PolApe", "Sit"), QStringList{"T"});
    ventanas().last()->close();
    espera();

    // Opened again, the rows show; one changed through "Modificar".
    f = abre();
    ASSERT_NE(f, nullptr);
    for (const Caso &c : casos) {
        ui::DBGrid *g = rejilla(f, c.tabla);
        ASSERT_EQ(g->model()->rowCount(), 1) << c.tabla;
        const char *visto = c.celdas.front().campo;
        EXPECT_EQ(test::Celda(*g, 0, test::ColumnaDe(*g, visto)),
                  QString::fromUtf8(c.celdas.front().texto) + (QString(visto) == "Nif" ? "Z" : ""))
            << c.tabla;
    }
    ui::DBGrid *ape = rejilla(f, "PolApe");
    ASSERT_TRUE(accion(f, "PolApe", "Modificar")->execute());
    EXPECT_TRUE(test::EditorAbierto(*ape));
    ASSERT_TRUE(test::TecleaCelda(*ape, "Concepto", "Cambio de titular"));
    test::PulsaGuardar(f);
    EXPECT_EQ(guardados("PolApe", "Concepto"), QStringList{"Cambio de titular"});

    // "Cancelar": the rows typed are not stored.
    ui::DBGrid *rie = rejilla(f, "PolRie");
    ASSERT_TRUE(accion(f, "PolRie", "Nuevo")->execute());
    ASSERT_TRUE(test::TecleaCelda(*rie, "Riesgo", "Barco"));
    ASSERT_TRUE(f->Mas->Editing());
    f->Cancelar();
    EXPECT_EQ(guardados("PolRie", "Riesgo"), QStringList{"Joyas"});
    EXPECT_EQ(rie->model()->rowCount(), 1);

    // An appendix without "Concepto": refused when its row is left and when the policy is
    // saved, with what it lacks; nothing stored.
    ape = rejilla(f, "PolApe");
    ASSERT_TRUE(accion(f, "PolApe", "Nuevo")->execute());
    ASSERT_TRUE(test::TecleaCelda(*ape, "Efecto", "02/03/2024"));
    // Clicking on another row makes the grid try to post the new one. The refusal must leave it in
    // Insert, so that what was typed is not lost.
    test::ClicEnFila(*ape, 0);
    ASSERT_FALSE(mensajes.empty());
    EXPECT_EQ(mensajes.back().text, "No se puede guardar Apéndice, revise los errores:");
    EXPECT_EQ(mensajes.back().content, "Falta indicar Concepto.");
    EXPECT_EQ(f->tApe->State(), db::DatasetState::Insert);
    test::PulsaGuardar(f);
    EXPECT_EQ(mensajes.back().text, "No se puede guardar Póliza, revise los errores:");
    // Saving the policy reports the same fault under its own heading, with "Apéndice: " in front
    // to tell which part it comes from. The policy stays in edit and the table still holds only
    // the earlier row.
    EXPECT_TRUE(mensajes.back().content.contains("Apéndice: Falta indicar Concepto."))
        << mensajes.back().content.toStdString();
    EXPECT_TRUE(f->Mas->Editing());
    EXPECT_EQ(guardados("PolApe", "Concepto"), QStringList{"Cambio de titular"});
    f->Cancelar();
    ventanas().last()->close();
    espera();

    // The premium breakdown: an amount typed through "Modificar" is saved, and the policy's
    // premium is their sum.
    dr().primaPoliza(pol, dr().tipoPrima("Básica"), test::eur(100));
    dr().primaPoliza(pol, dr().tipoPrima("Lunas"), test::eur(20));
    f = abre();
    ASSERT_NE(f, nullptr);
    f->PageControlDet->setCurrentWidget(f->TabSheetGarantias);
    espera();
    auto *desglose = f->findChild<ui::DBGrid *>("DBGridDesglose");
    ASSERT_TRUE(desglose);
    ASSERT_TRUE(f->findChild<ui::Action *>("ActionPrimaModificar")->execute());
    // The first row goes from 100 to 150 and the second stays at 20, so both the sum of the rows
    // and the policy's Prima must be 170. Had the edit hit the second row, the sum would be 250.
    ASSERT_TRUE(
        test::TecleaCelda(*desglose, "Importe", "150", test::Apertura::F2, test::Salida::Intro));
    // The name is looked up from the premium's code and is not a value of the row, so typing into
    // it must be refused.
    EXPECT_FALSE(test::TecleaCelda(*desglose, "PrimaNombre", "Otra"));
    test::PulsaGuardar(f);
    EXPECT_EQ(DApp->Base()
                  .scalar("SELECT SUM(Importe) FROM PolPri WHERE Poliza = :p", {{"p", pol}})
                  .toDouble(),
              170);
    EXPECT_EQ(campo("Poliza", pol, "Prima").toDouble(), 170);
    ventanas().last()->close();
    espera();

    // Without the right to save a policy the rows are read, not typed.
    permisos(kPermisoTotal & ~(1 << 1) & ~(1 << 2));
    f = abre();
    ASSERT_NE(f, nullptr);
    for (const Caso &c : casos) {
        ui::DBGrid *g = rejilla(f, c.tabla);
        EXPECT_FALSE(accion(f, c.tabla, "Nuevo")->isVisible()) << c.tabla;
        EXPECT_FALSE(test::TecleaCelda(*g, c.celdas.back().campo, "X")) << c.tabla;
        EXPECT_FALSE(f->Mas->Editing()) << c.tabla;
    }
}

// A TEST_P body runs only when its suite is given parameters, so each fixture class needs its own
// line. ReemplazoTest inherits the helpers of its parent, not its tests. Google Test joins tests
// and parameters at run time, so a FormPolizaTest test defined further down is included too.
TRAMONTA_APP_TEST_SUITE(FormPolizaTest);
TRAMONTA_APP_TEST_SUITE(ReemplazoTest);

} // namespace
namespace {

// A mandate made for the holder while the policy and the client are open (from the mandate
// box's "Nuevo" or elsewhere) is in the policy's mandate list at once and shows by name when
// chosen, and the client's "Mandatos bancarios" tab counts it, with nothing saved or read again.
TEST_P(FormPolizaTest, MandatoNuevoSeVeEnLaPolizaYEnElCliente)
{
    // The same areas as the fixture's own list plus 15, in the one test here that also opens the
    // client's window.
    test::permisos(kPermisoTotal, {15, 22, 121, 67, 114, 59, 64, 35, 48, 31});
    const int cli = test::cliente({.apellidos = "Pérez Gil", .nombre = "Eva"});
    AbreCliente(cli);
    espera();
    auto *ficha = MdiTest::ultima<TFormCliente>();
    ASSERT_TRUE(ficha);
    // Reads the caption anew on each call, so the same helper shows the count before and after the
    // mandate is made.
    const auto mandatos = [&] {
        return ficha->PageControlDet->tabText(
            ficha->PageControlDet->indexOf(ficha->TabSheetMandatos));
    };
    EXPECT_EQ(mandatos(), "&2 Mandatos bancarios (0)");
    tipo(0);
    NuevaPoliza(cli);
    TFormPoliza *f = ultima();
    ASSERT_NE(f, nullptr);
    db::Table &m = *f->Mas;
    m.FieldByName("CobBan").SetAsBoolean(true);
    espera();
    // The list is known to be empty at this point, so the single row found later can only be the
    // mandate made below.
    EXPECT_EQ(f->FrameMandato->FilasLista(), 0);

    TFormClienteMandato d;
    // The dialog is driven through its methods and never shown as modal, so no handler is queued
    // for it. Inserta must come first, as it opens the row for this holder; Resultado is read only
    // once Aceptar has succeeded.
    d.Inserta(cli);
    d.Mas->FieldByName("NumeroCuenta").SetAsString("ES9121000418450200051332");
    ASSERT_TRUE(d.Aceptar());
    const int man = d.Resultado();
    espera();
    // Both windows were open before the mandate existed and neither is refreshed by the test, so
    // the new counts show that they were told of the change.
    EXPECT_EQ(f->FrameMandato->FilasLista(), 1);
    EXPECT_EQ(mandatos(), "&2 Mandatos bancarios (1)");
    m.FieldByName("IDClienteMandato").SetAsInteger(man);
    EXPECT_EQ(f->FrameMandato->AdvDBLookupComboBoxMas->currentText(),
              "ES9121000418450200051332 COR1");
    // QTabWidget keeps its pages in an inner QStackedWidget, so a page is a widget whose parent is
    // such a stack and whose grandparent is the tab widget. The loop climbs from the mandate box
    // to the top and brings each such page to the front, which also covers tabs inside tabs.
    if (GetParam() == db::Dialect::SQLite) {
        // The tab that holds the mandate's box, in view.
        for (QWidget *w = f->FrameMandato; w && w->parentWidget(); w = w->parentWidget())
            if (qobject_cast<QStackedWidget *>(w->parentWidget()))
                if (auto *t = qobject_cast<QTabWidget *>(w->parentWidget()->parentWidget()))
                    t->setCurrentWidget(w);
        m_main->resize(1400, 900);
        espera();
        QDir().mkpath(QStringLiteral(TRAMONTA_BINARY_DIR "/shots/1400x900"));
        m_main->grab().save(QStringLiteral(TRAMONTA_BINARY_DIR "/shots/1400x900/poliza-mandato.png"));
    }
    f->Cancelar();
}

}
