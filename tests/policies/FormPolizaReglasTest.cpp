/*
 * Drives the policy window the way a user does, by setting fields of its master row, triggering
 * actions and answering boxes, and then checks field values, stored rows and the texts shown. The
 * fixture stores an insurer, product, holder, insured object and sub-agent whose codes the tests
 * share, and a second fixture adds a guarantee catalogue and an already open policy. Dialogs and
 * questions run inside the call that raises them, so a test must queue its dialog handlers and
 * answers before that call. What the window holds and what the database holds are read separately,
 * which is how pending changes are told from saved ones. The suites take the database dialect as
 * their parameter.
 */
#include "policies/FormPoliza.h"

#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Fechas.h"
#include "core/Permisos.h"
#include "platform/db/Database.h"
#include "platform/db/Dialect.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/Action.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "policies/FormPolGarModificar.h"
#include "policies/FormPolNueva.h"
#include "policies/ImportesPoliza.h"
#include "support/DatosClientes.h"
#include "support/DatosRecibos.h"
#include "support/VentanasTest.h"
#include "ui/FrameDBEditLU.h"
#include "ui/FrameDBLookupComboBox.h"
#include "ui/Modal.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <deque>
#include <gtest/gtest.h>
#include <tuple>

namespace {

using test::espera;

// The save, delete and amount rules of the policy window, driven as a user would.
class ReglasPolizaTest : public test::MdiTest
{
protected:
    void SetUp() override
    {
        MdiTest::SetUp();
        // A skip or a fatal failure in the base SetUp does not stop this function by itself, so it
        // has to leave here before it touches the database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Handlers are consumed first in, first out, one for each dialog. With the queue empty the
        // dialog is left untouched. The hook captures the fixture, so it must not outlive it.
        ui::setModalHook([this](QDialog &d) {
            if (modales.empty())
                return;
            // The handler is taken out of the queue before it runs, so if it opens another dialog,
            // that one gets the next handler and not this one again. It also lets a handler add to
            // the queue while running.
            auto f = std::move(modales.front());
            modales.pop_front();
            f(d);
        });
        dr_ = std::make_unique<test::DatosRecibos>();
        cia = dr().compania({.nombre = "Mutua Norte"});
        ramo = dr().producto({.compania = cia, .nombre = "Hogar"});
        tom = test::cliente({.apellidos = "Pérez Gil", .nombre = "Eva", .nif = "12345678Z"});
        // There is no WHERE, so the address goes to the clients stored at this moment, the holder
        // among them. Clients that a test creates later do not get it.
        DApp->Base().exec("UPDATE Cliente SET Via = 'CL', Direccion = 'Mayor 1', Postal = "
                          "'28001', IDPais = 1, Provincia = 28, Poblacion = 1");
        pat = test::patrimonio({.cliente = tom, .tipo = "I"});
        sub = dr().subagente({.nombre = "Colaborador Uno"});
    }
    void TearDown() override
    {
        // The hook goes first, so a dialog opened while the base closes its windows can no longer
        // reach this fixture's queue.
        ui::setModalHook(nullptr);
        MdiTest::TearDown();
    }
    std::vector<int> areas() const override { return {22, 121, 67, 114, 59, 64, 35, 48, 31}; }
    test::DatosRecibos &dr() { return *dr_; }

    // A new individual policy window for the holder.
    TFormPoliza *nueva(int tomador = 0)
    {
        // The handler has to be queued before NuevaPoliza, which shows the type dialog and returns
        // only after it has been answered. A holder of 0 opens the window with no holder filled
        // in.
        modales.push_back([](QDialog &d) {
            auto &f = dynamic_cast<TFormPolNueva &>(d);
            f.RadioGroupTipo->button(0)->setChecked(true);
            f.BitBtnAce->click();
        });
        NuevaPoliza(tomador);
        return ultima<TFormPoliza>();
    }
    // Every field a proposal needs.
    void llena(TFormPoliza *f)
    {
        // The values go through the master dataset, so the window's field rules run as they would
        // for typed input. No policy number is set, and a save with just these fields stores a
        // proposal (Sit 'P'). Tests that need another product or a number set it after this call.
        db::Table &m = *f->Mas;
        m.FieldByName("Compania").SetAsInteger(cia);
        m.FieldByName("Ramo").SetAsInteger(ramo);
        m.FieldByName("Tomador").SetAsInteger(tom);
        m.FieldByName("IDPatrimonio").SetAsInteger(pat);
        m.FieldByName("SubAgente").SetAsInteger(sub);
        m.FieldByName("Cobrador").SetAsInteger(sub);
    }
    QStringList errores() const
    {
        // Searched from the newest message back, since one test may save several times and
        // mensajes keeps the earlier boxes. After a save that succeeds, the result can therefore
        // still be the list of an older failure unless mensajes was cleared. With no error box at
        // all the list is empty.
        for (auto it = mensajes.rbegin(); it != mensajes.rend(); ++it)
            if (it->text == "No se puede guardar Póliza, revise los errores:")
                return it->content.split('\n');
        return {};
    }
    // A stored policy with the parties a save requires.
    int poliza(test::PolizaPrueba p)
    {
        // These parties overwrite whatever the caller passed in p, so a test that needs a
        // different product or sub-agent has to update the row afterwards. The insured object is
        // written by a separate UPDATE.
        p.compania = cia;
        p.ramo = ramo;
        p.tomador = tom;
        p.subAgente = p.cobrador = sub;
        const int pol = dr().poliza(p);
        DApp->Base().exec("UPDATE Poliza SET IDPatrimonio = :p WHERE Codigo = :c",
                          {{"p", pat}, {"c", pol}});
        return pol;
    }
    static QVariant campo(int codigo, const QString &c)
    {
        // A column name cannot be a bound parameter, so it is joined into the text, while the code
        // is bound. The value comes from the table, not from the open window, so unsaved edits do
        // not show. A NULL column turns into 0 through toInt(), and tests that must tell the two
        // apart use isNull().
        return DApp->Base().scalar("SELECT " + c + " FROM Poliza WHERE Codigo = :c",
                                   {{"c", codigo}});
    }
    static int cuenta(const QString &sql, const db::Params &p = {})
    {
        // The argument is whatever follows FROM: "Poliza" counts the whole table, and "PolGar
        // WHERE Poliza = :p" counts the rows of one policy, with p passed in the parameters.
        return DApp->Base().scalar("SELECT COUNT(*) FROM " + sql, p).toInt();
    }

    // Handlers for the dialogs still to come, in the order in which they will open.
    std::deque<std::function<void(QDialog &)>> modales;
    // Held by pointer because it is created after the base SetUp has run. dr() dereferences it
    // without a check, so it must not be called before that.
    std::unique_ptr<test::DatosRecibos> dr_;
    // Codes of the shared insurer, product, holder, insured object and sub-agent. They stay 0
    // until SetUp has stored the rows.
    int cia = 0, ramo = 0, tom = 0, pat = 0, sub = 0;
};

TEST_P(ReglasPolizaTest, PolizaVaciaListaSeisErroresEnOrdenYNoGuardaNada)
{
    TFormPoliza *f = nueva();
    ASSERT_NE(f, nullptr);
    const int antes = cuenta("Poliza");
    EXPECT_FALSE(f->Guardar());
    EXPECT_EQ(errores(),
              QStringList({"Falta indicar Compañía.", "Falta indicar Producto.",
                           "Falta indicar Tomador.", "Falta indicar Patrimonio/Riesgo asegurado.",
                           "Falta indicar Subagente.", "Falta indicar forma de cobro."}));
    // A refused save must leave the window as it was: still inserting, with no code taken and no
    // row stored. The second half of the test depends on this, as it goes on filling the same new
    // policy.
    EXPECT_EQ(f->Mas->State(), db::DatasetState::Insert);
    EXPECT_EQ(f->Mas->FieldByName("Codigo").AsInteger(), 0);
    EXPECT_EQ(cuenta("Poliza"), antes);

    // A vehicle product: the object's owner and registration and the usual driver, between
    // the insured object and the sub-agent; a bank collection without mandate.
    const int auto_ = dr().producto({.compania = cia, .nombre = "Auto", .tipo = "A"});
    f->Mas->FieldByName("Compania").SetAsInteger(cia);
    f->Mas->FieldByName("Ramo").SetAsInteger(auto_);
    f->Mas->FieldByName("Tomador").SetAsInteger(tom);
    f->Mas->FieldByName("IDPatrimonio").SetAsInteger(pat);
    // Choosing bank collection satisfies the rule on the form of collection, so that error gives
    // way to the one about the missing mandate. The number typed next makes the policy count as in
    // force, and single payment 'U' then demands a policy due date. The sub-agent is left empty on
    // purpose, so its error shows its place in the order.
    f->Mas->FieldByName("CobBan").SetAsBoolean(true);
    f->Mas->FieldByName("Poliza").SetAsString("AU-1");
    f->Mas->FieldByName("ForPago").SetAsString("U");
    EXPECT_FALSE(f->Guardar());
    EXPECT_EQ(errores(),
              QStringList({"Falta indicar Propietario en Patrimonio/Riesgo asegurado.",
                           "Falta indicar Matrícula en Patrimonio/Riesgo asegurado.",
                           "Falta indicar Conductor habitual.", "Falta indicar Subagente.",
                           "No se ha seleccionado Mandato bancario.",
                           "Póliza vigente con forma de pago único. Falta Fecha vto póliza."}));
    f->Cancelar();
    espera();
}

TEST_P(ReglasPolizaTest, AnulacionYFechasConElDiaCeroDeUnaFechaVacia)
{
    // The stored start date, 1 March 2024, is the reference for the cases below, which differ from
    // it by a month or more.
    const int pol = poliza({.poliza = "A-1", .fecAlta = QDate(2024, 3, 1)});
    AbrePoliza(pol);
    TFormPoliza *f = ultima<TFormPoliza>();
    ASSERT_NE(f, nullptr);
    db::Table &m = *f->Mas;
    struct Caso
    {
        QString sit;
        QDate baja, efecto, vtoPoliza;
        int motivo;
        QStringList errores;
    };
    const QDate alta(2024, 3, 1);
    // Each case breaks only the rules it lists. The second has reason 2 and a cancellation date of
    // 1 February, a month before the start of 1 March, so just the date error is left. The last
    // one has an effect of 1 April, which a proposal refuses because it must equal the start date.
    const Caso casos[] = {
        {"A",
         {},
         alta,
         {},
         0,
         {"Póliza anulada. Especifique Fecha de baja.",
          "Póliza anulada. Especifique Motivo de anulación."}},
        {"A",
         QDate(2024, 2, 1),
         alta,
         {},
         2,
         {"Póliza anulada. Fecha de baja no puede ser menor que Fecha de alta."}},
        // An empty effect is day 0, before any start date.
        {"V",
         {},
         {},
         QDate(2024, 1, 1),
         0,
         {"Fecha de alta no puede ser mayor que fecha de efecto.",
          "Fecha vto póliza no puede ser menor que Fecha de alta."}},
        {"P",
         {},
         QDate(2024, 4, 1),
         {},
         0,
         {"En propuestas fecha de alta debe ser igual a fecha de efecto."}},
    };
    for (const Caso &c : casos) {
        mensajes.clear();
        m.Edit();
        m.FieldByName("Sit").SetAsString(c.sit);
        // An empty cancellation date is simply not set, so the row keeps the stored one. The
        // effect and the policy due date are written as NULL when empty, because the case needs
        // them to be missing even where the stored row has a value.
        if (c.baja.isValid())
            m.FieldByName("FecBaja").SetAsDate(c.baja);
        m.FieldByName("MotivoAnula").SetAsInteger(c.motivo);
        m.FieldByName("EfeRecibo").SetValue(c.efecto.isValid() ? QVariant(c.efecto) : QVariant());
        m.FieldByName("VtoPoliza")
            .SetValue(c.vtoPoliza.isValid() ? QVariant(c.vtoPoliza) : QVariant());
        EXPECT_FALSE(f->Guardar()) << c.sit.toStdString();
        EXPECT_EQ(errores(), c.errores) << c.sit.toStdString();
        EXPECT_EQ(m.State(), db::DatasetState::Edit);
        // Goes back to the stored row, so no case inherits the fields of the one before and the
        // next Edit() starts from browsing.
        f->Cancelar();
    }
    // The proposal's dates in force are accepted: a policy number and no question box.
    m.Edit();
    // The same pair of dates, start 1 March and effect 1 April, was refused a moment ago with
    // situation 'P'. Here the stored situation stays, and an effect later than the start is
    // accepted.
    m.FieldByName("EfeRecibo").SetAsDate(QDate(2024, 4, 1));
    EXPECT_TRUE(f->Guardar());
    // Leaving "cancelled" drops the cancellation data.
    DApp->Base().exec("UPDATE Poliza SET FecBaja = :b, MotivoAnula = 3 WHERE Codigo = :c",
                      {{"b", QDate(2024, 5, 1)}, {"c", pol}});
    // The UPDATE went past the window, so its row has to be read again before the edit. Otherwise
    // the save would work from a row without cancellation data and the test would prove nothing.
    f->Actualizar();
    m.Edit();
    EXPECT_TRUE(f->Guardar());
    EXPECT_TRUE(campo(pol, "FecBaja").isNull());
    EXPECT_EQ(campo(pol, "MotivoAnula").toInt(), 0);
    // A policy may be cancelled on its very start date.
    mensajes.clear();
    // The boundary of the date rule: cancellation and start both fall on 1 March. The comparison
    // is strict, so equal dates pass where 1 February failed.
    m.Edit();
    m.FieldByName("Sit").SetAsString("A");
    m.FieldByName("FecBaja").SetAsDate(alta);
    m.FieldByName("MotivoAnula").SetAsInteger(2);
    EXPECT_TRUE(f->Guardar()) << errores().join(" | ").toStdString();
    EXPECT_EQ(campo(pol, "FecBaja").toDate(), alta);
    EXPECT_EQ(campo(pol, "Sit").toString(), "A");
}

TEST_P(ReglasPolizaTest, NuevaPropuestaTomaCodigoGarantiasYPrimasDelProducto)
{
    // Code 40 becomes the highest in the table, so the new policy must get 40 + 1 = 41.
    dr().poliza({.codigo = 40, .poliza = "OTRA"});
    for (int g : {1, 2})
        dr().inserta("RamGar", {{"Ramo", ramo}, {"Garantia", g}, {"Valor", QString("V%1").arg(g)}});
    for (int p : {1, 2})
        dr().inserta("RamPri", {{"Ramo", ramo}, {"Prima", p}});
    TFormPoliza *f = nueva(tom);
    ASSERT_NE(f, nullptr);
    llena(f);
    // The typed 120 does not survive the save. The product has two premium types, so the policy
    // gets a breakdown of two rows, and the sum of those rows replaces the typed figure.
    f->Mas->FieldByName("Prima").SetAsFloat(120);
    ASSERT_TRUE(f->Guardar()) << errores().join(" | ").toStdString();
    const int n = f->CodigoVentana();
    EXPECT_EQ(n, 41);
    EXPECT_EQ(campo(n, "Sit").toString(), "P");
    EXPECT_EQ(cuenta("PolGar WHERE Poliza = :p", {{"p", n}}), 2);
    EXPECT_EQ(cuenta("PolPri WHERE Poliza = :p", {{"p", n}}), 2);
    // The breakdown's sums are the premium: 0 for rows just added.
    EXPECT_EQ(campo(n, "Prima").toDouble(), 0.0);
    EXPECT_EQ(campo(n, "Total").toDouble(), 0.0);
    // A proposal is not asked for its first receipt.
    for (const auto &r : mensajes)
        EXPECT_FALSE(r.text.contains("no tiene recibos")) << r.text.toStdString();

    // One premium type is no breakdown: the premium stays as typed.
    DApp->Base().exec("DELETE FROM RamPri WHERE Prima = 2");
    f->Cancelar();
    TFormPoliza *g = nueva(tom);
    llena(g);
    g->Mas->FieldByName("Prima").SetAsFloat(120);
    ASSERT_TRUE(g->Guardar());
    EXPECT_EQ(cuenta("PolPri WHERE Poliza = :p", {{"p", g->CodigoVentana()}}), 0);
    EXPECT_EQ(campo(g->CodigoVentana(), "Prima").toDouble(), 120.0);
}

TEST_P(ReglasPolizaTest, NumeroDuplicadoPreguntaYEsUnErrorMas)
{
    const int otra = dr().poliza({.poliza = "DUP-1", .compania = cia, .ramo = ramo});
    TFormPoliza *f = nueva(tom);
    llena(f);
    f->Mas->FieldByName("Poliza").SetAsString("DUP-1");
    // Answers the offer to open the existing policy. Declining it does not allow the duplicate:
    // the same text comes back as an error in the list and the save is refused.
    respuestas = {ui::No};
    EXPECT_FALSE(f->Guardar());
    const QString t = "Ya existe póliza nº DUP-1 en compañía Mutua Norte";
    // The question comes just before the error box, so it is the last but one message. The size is
    // asserted first because the index would otherwise run below zero.
    ASSERT_GE(mensajes.size(), 2u);
    EXPECT_EQ(mensajes[mensajes.size() - 2].text, t + ". ¿Ver póliza existente?");
    EXPECT_EQ(errores(), QStringList{t});
    // Another class is another number.
    DApp->Base().exec("UPDATE Poliza SET Clase = 'C' WHERE Codigo = :c", {{"c", otra}});
    // The refused save left the entered data in the window, so the same policy can be saved again
    // with nothing typed anew. The other policy keeps its number, and the change of class alone
    // clears the conflict.
    EXPECT_TRUE(f->Guardar());
}

TEST_P(ReglasPolizaTest, ReemplazoEnlazadoAlGuardarYDesenlazadoAlBorrar)
{
    const int vieja = dr().poliza({.codigo = 12, .poliza = "R-12"});
    TFormPoliza *f = nueva(tom);
    llena(f);
    // The new policy names the one it replaces in ReeA. Saving writes the reverse link, so ReeS of
    // policy 12 must hold the new code, and deleting the new policy has to set it back to 0.
    f->Mas->FieldByName("ReeA").SetAsInteger(vieja);
    ASSERT_TRUE(f->Guardar());
    const int n = f->CodigoVentana();
    EXPECT_EQ(campo(vieja, "ReeS").toInt(), n);
    dr().inserta("PolGar", {{"Poliza", n}, {"Garantia", 7}});
    // A task tied to the policy by IDEnlace 1 and its code. Deleting the policy must keep the task
    // but break the tie, which is why the checks at the end expect no task with this link and
    // still one task in the table.
    dr().inserta("tblTarea", {{"IDTarea", 1}, {"IDEnlace", 1}, {"ID", n}, {"Tarea", "Llamar"}});
    f->tApe->Append();
    f->tApe->FieldByName("Concepto").SetAsString("Alta");
    f->tApe->Post();
    ASSERT_TRUE(f->Guardar());

    // Two confirmations: either No keeps everything.
    for (const std::deque<int> &r : {std::deque<int>{ui::No}, std::deque<int>{ui::Yes, ui::No}}) {
        respuestas = r;
        EXPECT_FALSE(f->Eliminar());
        EXPECT_EQ(cuenta("Poliza WHERE Codigo = :c", {{"c", n}}), 1);
        EXPECT_EQ(campo(vieja, "ReeS").toInt(), n);
    }
    // Cleared so that index 0 is the first question of the deletion that goes through. The size
    // check that follows protects indexes 0 to 2.
    mensajes.clear();
    respuestas = {ui::Yes, ui::Yes};
    EXPECT_TRUE(f->Eliminar());
    ASSERT_GE(mensajes.size(), 3u);
    EXPECT_EQ(mensajes[0].text, "¿Eliminar Póliza?");
    EXPECT_EQ(mensajes[1].text, "¿Está seguro?");
    EXPECT_EQ(mensajes[2].text, "Póliza eliminada.");
    EXPECT_EQ(cuenta("Poliza WHERE Codigo = :c", {{"c", n}}), 0);
    EXPECT_EQ(campo(vieja, "ReeS").toInt(), 0);
    // Nothing left for the next policy that gets this code.
    EXPECT_EQ(cuenta("PolGar WHERE Poliza = :c", {{"c", n}}), 0);
    EXPECT_EQ(cuenta("PolApe WHERE Poliza = :c", {{"c", n}}), 0);
    EXPECT_EQ(cuenta("tblTarea WHERE IDEnlace = 1 AND ID = :c", {{"c", n}}), 0);
    EXPECT_EQ(cuenta("tblTarea"), 1);
    espera();
}

TEST_P(ReglasPolizaTest, BorradoImpedidoPorRelacionesYCertificados)
{
    const int pol = dr().poliza({.poliza = "DOC-1"});
    test::documento(50, 8, pol, "Condiciones");
    test::documento(51, 2, pol, "De un cliente"); // another link: not this policy's
    AbrePoliza(pol);
    TFormPoliza *f = ultima<TFormPoliza>();
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->Eliminar());
    // One message means that the user was not asked to confirm: related records are looked for
    // before the first question, and finding some ends the deletion there.
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].text,
              "Operación cancelada. La propuesta o póliza seleccionada está relacionada con "
              "registros en:\r\r\t· Archivex.\r\rPara eliminar el registro seleccionado, "
              "tendrá que eliminar primero los registros relacionados.");
    EXPECT_EQ(cuenta("Poliza WHERE Codigo = :c", {{"c", pol}}), 1);

    const int col = dr().poliza({.poliza = "COL-1"});
    DApp->Base().exec("UPDATE Poliza SET Clase = 'C' WHERE Codigo = :c", {{"c", col}});
    // The policy of the first half becomes a certificate of the collective one by pointing to it
    // in Colectiva. This one row is enough to block the deletion.
    DApp->Base().exec("UPDATE Poliza SET Clase = 'A', Colectiva = :c WHERE Codigo = :p",
                      {{"c", col}, {"p", pol}});
    AbrePoliza(col);
    TFormPoliza *c = ultima<TFormPoliza>();
    mensajes.clear();
    EXPECT_FALSE(c->Eliminar());
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].text, "Póliza colectiva no se puede eliminar, tiene certificados.");
}

TEST_P(ReglasPolizaTest, AvisosTrasGuardarConLaEdadDe36525Dias)
{
    // The age counts to tomorrow, a year being 365.25 days.
    struct Caso
    {
        QDate nacimiento, hoy;
        int edad;
    };
    // The first case counts from 16 June 2006 to 16 June 2024: 18 x 365 + 5 = 6575 days, and 18
    // years of 365.25 days are 6574.5, so the age is 18. Born a day later, the count is 6574, just
    // short, and the age is 17. An empty birth date gives 0 and not a huge age.
    const Caso casos[] = {
        {QDate(2006, 6, 16), QDate(2024, 6, 15), 18}, // 18 tomorrow, five leap days between
        {QDate(2006, 6, 17), QDate(2024, 6, 15), 17},
        {QDate(2000, 1, 1), QDate(2024, 6, 15), 24},
        {QDate(), QDate(2024, 6, 15), 0},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(EdadConductor(c.nacimiento, c.hoy), c.edad)
            << c.nacimiento.toString().toStdString();

    const int auto_ = dr().producto({.compania = cia, .nombre = "Auto", .tipo = "A"});
    // Taken from today's date because the window compares with the current day; a fixed birth date
    // would come of age at some point. The client has a NIF and a birth date but no licence date,
    // so two warnings are expected.
    const int joven = test::cliente(
        {.apellidos = "Joven", .nif = "00000000T", .fechaNac = QDate::currentDate().addYears(-17)});
    // Serves both as owner and as occasional driver, with different results. As owner just the
    // missing NIF is reported; as driver also the type, the birth date and the licence date. The
    // missing birth date is reported as such and not as being under 18, although an empty date
    // gives age 0.
    const int sinDatos = test::cliente({.apellidos = "Empresa", .tipo = 5});
    const int coche = test::patrimonio(
        {.cliente = tom, .tipo = "V", .matRef = "1234ABC", .propietario = sinDatos});
    TFormPoliza *f = nueva(tom);
    llena(f);
    db::Table &m = *f->Mas;
    m.FieldByName("Ramo").SetAsInteger(auto_);
    m.FieldByName("IDPatrimonio").SetAsInteger(coche);
    m.FieldByName("ConHab").SetAsInteger(joven);
    m.FieldByName("ConOca").SetAsInteger(sinDatos);
    // The warnings do not block: the save returns true and the box comes last, after the policy is
    // stored.
    ASSERT_TRUE(f->Guardar()) << errores().join(" | ").toStdString();
    const auto &aviso = mensajes.back();
    EXPECT_EQ(aviso.text, "Atención, revise los siguientes avisos:");
    EXPECT_EQ(aviso.content.split('\n'),
              QStringList({"Propietario. Falta Nif.", "Conductor habitual. Menor de 18 años.",
                           "Conductor habitual. Falta fecha carnet de conducir.",
                           "Conductor ocasional. Falta Nif.",
                           "Conductor ocasional. No es persona física.",
                           "Conductor ocasional. Falta fecha nacimiento.",
                           "Conductor ocasional. Falta fecha carnet de conducir."}));
}

TEST_P(ReglasPolizaTest, PrimerReciboPreguntadoTrasConfirmarYSegunPermisos)
{
    TFormPoliza *f = nueva(tom);
    llena(f);
    f->Mas->FieldByName("Poliza").SetAsString("V-1");
    // Starts as true so that the check below also fails when the question never appears and the
    // hook never sets it.
    bool enTransaccion = true;
    // This hook takes the place of the one installed before, so it has to record the messages
    // itself for the checks on mensajes to work. It answers No to everything.
    ui::setAnswerHook([&](const ui::MessageRequest &r) {
        mensajes.push_back(r);
        if (r.text.contains("¿Facturar recibo ahora?"))
            enTransaccion = DApp->Base().inTransaction();
        return int(ui::No);
    });
    ASSERT_TRUE(f->Guardar());
    ASSERT_FALSE(mensajes.empty());
    EXPECT_EQ(mensajes.back().text, "Póliza vigente no tiene recibos. ¿Facturar recibo ahora?");
    // The question may wait as long as the user likes, so the save must be committed by then and
    // no transaction left open meanwhile.
    EXPECT_FALSE(enTransaccion);
    const int n = f->CodigoVentana();
    EXPECT_EQ(cuenta("Recibo WHERE Poliza = :p", {{"p", n}}), 0);

    // Without either receipt right: only the information.
    DApp->Base().exec("UPDATE Permiso SET Permiso = 1 WHERE Acceso = 35");
    // The permissions are cleared and loaded again after the UPDATE, so that the window works with
    // the new level. The policy is then saved unchanged, which is enough to bring up the notice
    // again while it has no receipts.
    LimpiaPermisos();
    CargaPermisos(1);
    mensajes.clear();
    f->Mas->Edit();
    ASSERT_TRUE(f->Guardar());
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].text, "Póliza vigente no tiene recibos.");

    // With a receipt: no question.
    dr().recibo({.poliza = n});
    mensajes.clear();
    f->Mas->Edit();
    ASSERT_TRUE(f->Guardar());
    EXPECT_TRUE(mensajes.empty());
}

TEST_P(ReglasPolizaTest, FalloAlAplicarDetallesNoDejaNadaEscrito)
{
    const int vieja = dr().poliza({.codigo = 12, .poliza = "R-12"});
    const int pol = poliza({.poliza = "F-1", .prima = Money::fromInt(10)});
    AbrePoliza(pol);
    TFormPoliza *f = ultima<TFormPoliza>();
    ASSERT_NE(f, nullptr);
    f->Mas->Edit();
    // The edit touches the policy's own row, the reverse link of policy 12 and two detail tables,
    // so that each kind of write can be checked for having been undone.
    f->Mas->FieldByName("Nota").SetAsString("cambiada");
    f->Mas->FieldByName("ReeA").SetAsInteger(vieja);
    f->tRie->Append();
    f->tRie->FieldByName("Riesgo").SetAsString("Joyas");
    f->tRie->Post();
    f->tApe->Append();
    f->tApe->FieldByName("Concepto").SetAsString("Alta");
    f->tApe->Post();
    // Dropped once the window is open and the detail rows are entered, so the failure comes from
    // writing them and not from loading them.
    DApp->Base().exec("DROP TABLE PolApe"); // the last of the four cannot be written
    EXPECT_FALSE(f->Guardar());
    // The window stays in edit with what the user typed, while the database shows none of it: no
    // note, no link in policy 12 and no risk row. All the writes of a save stand or fall together.
    EXPECT_EQ(f->Mas->State(), db::DatasetState::Edit);
    EXPECT_TRUE(campo(pol, "Nota").isNull());
    EXPECT_EQ(campo(vieja, "ReeS").toInt(), 0);
    EXPECT_EQ(cuenta("PolRie"), 0);
    f->Cancelar();
}

TEST_P(ReglasPolizaTest, TotalDelPeriodoEnComaFija)
{
    TFormPoliza *f = nueva(tom);
    db::Table &m = *f->Mas;
    m.FieldByName("Prima").SetAsFloat(100);
    m.FieldByName("Bonifica").SetAsFloat(-10);
    m.FieldByName("Consorcio").SetAsFloat(1.5);
    m.FieldByName("Impuesto").SetAsFloat(5.4);
    m.FieldByName("RecExt").SetAsFloat(0);
    // The discount is stored as a negative figure and simply added: 100 - 10 + 1.5 + 5.4 + 0 =
    // 96.9. A raw value of 969000 means four decimals, and comparing it raw demands the exact
    // amount, which a double cannot hold for 96.9.
    EXPECT_EQ(m.FieldByName("Total").AsMoney(), Money::fromRaw(969000));
    f->Cancelar();
    espera();
}

TEST_P(ReglasPolizaTest, PeriodoActualDelUltimoReciboDeCarteraCobrado)
{
    const int pol = poliza({.poliza = "P-1", .prima = Money::fromInt(7)});
    struct Recibo
    {
        QString tipRec, sitA, forPago;
        QDate efecto;
        int total;
    };
    // Only the first receipt qualifies. The later ones are a refund and a cancelled one, and the
    // last is collected but starts a month before. The rows are not in date order, so taking the
    // last one inserted would give the wrong period.
    const Recibo recibos[] = {
        {"C", "C", "M", QDate(2024, 5, 1), 50},
        {"E", "C", "M", QDate(2024, 6, 1), 20}, // a refund
        {"C", "A", "M", QDate(2024, 7, 1), 60}, // cancelled
        {"P", "C", "M", QDate(2024, 4, 1), 40}, // earlier
    };
    for (const Recibo &r : recibos)
        dr().recibo({.poliza = pol,
                     .tipRec = r.tipRec,
                     .forPago = r.forPago,
                     .sitA = r.sitA,
                     .efecto = r.efecto,
                     .vto = r.efecto.addMonths(1),
                     .prima = Money::fromInt(r.total)});
    AbrePoliza(pol);
    TFormPoliza *f = ultima<TFormPoliza>();
    ASSERT_NE(f, nullptr);
    f->Mas->Edit();
    // Nothing was changed, yet the save brings the policy in line with the chosen receipt: 1 May
    // to 1 June and 50 in place of the policy's own 7. The payment is monthly, so the annual
    // figures are 50 x 12 = 600.
    ASSERT_TRUE(f->Guardar());
    EXPECT_EQ(campo(pol, "EfeRecibo").toDate(), QDate(2024, 5, 1));
    EXPECT_EQ(campo(pol, "VtoRecibo").toDate(), QDate(2024, 6, 1));
    EXPECT_EQ(campo(pol, "Total").toDouble(), 50.0);
    EXPECT_EQ(campo(pol, "TotalAnual").toDouble(), 600.0);
    EXPECT_EQ(campo(pol, "PrimaAnual").toDouble(), 600.0);

    // Only cancelled receipts: the policy keeps its amounts and dates.
    const int otra = poliza({.poliza = "P-2", .prima = Money::fromInt(7)});
    dr().recibo({.poliza = otra, .sitA = "B", .prima = Money::fromInt(30)});
    AbrePoliza(otra);
    TFormPoliza *g = ultima<TFormPoliza>();
    g->Mas->Edit();
    ASSERT_TRUE(g->Guardar());
    EXPECT_EQ(campo(otra, "Total").toDouble(), 7.0);
    EXPECT_EQ(campo(otra, "EfeRecibo").toDate(), QDate(2024, 1, 1));
}

// ---- field rules ------------------------------------------------------------------------

TEST_P(ReglasPolizaTest, CompaniaNoCambiaConRecibosOSiniestros)
{
    const int pol = poliza({.poliza = "C-1"});
    const int otra = dr().compania({.nombre = "Otra"});
    AbrePoliza(pol);
    TFormPoliza *f = ultima<TFormPoliza>();
    ASSERT_NE(f, nullptr);
    db::Field &c = f->Mas->FieldByName("Compania");
    f->Mas->Edit();
    c.SetAsInteger(otra); // nothing refers to the policy yet
    EXPECT_EQ(c.AsInteger(), otra);
    f->Cancelar();
    // The claim is added without refreshing the window, so the rule has to look in the database at
    // the moment the field is set.
    dr().inserta("Siniestr", {{"Codigo", 1}, {"Poliza", pol}});
    f->Mas->Edit();
    try {
        c.SetAsInteger(otra);
        // Reached only if the assignment did not throw. Without it the test would pass when the
        // rule is missing.
        ADD_FAILURE() << "accepted";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.message(), "No se puede cambiar compañía, póliza tiene siniestros.");
    }
    dr().recibo({.poliza = pol});
    EXPECT_THROW(c.SetAsInteger(otra), db::Error);
    // The exception comes before the value is taken, so the field still holds the original insurer
    // after two refused changes.
    EXPECT_EQ(c.AsInteger(), cia);
    f->Cancelar();
}

TEST_P(ReglasPolizaTest, PropuestasAlEntrarSoloEnUnaPolizaNueva)
{
    const int insp = 4;
    // The proposals form a chain: the holder's agent gives the sub-agent, and the inspector stored
    // on that sub-agent gives the inspector. The fields must therefore be entered in this order.
    DApp->Base().exec("UPDATE Subagent SET Inspector = :i WHERE Codigo = :s",
                      {{"i", insp}, {"s", sub}});
    DApp->Base().exec("UPDATE Cliente SET Agente = :s WHERE Codigo = :c", {{"s", sub}, {"c", tom}});
    const int man = test::mandato({.cliente = tom});
    // The account is stored on the mandate alone. Choosing the mandate must copy it to the policy,
    // where the check digits are called Control and not DigitoControl.
    DApp->Base().exec("UPDATE CliMan SET Entidad = 2100, Sucursal = 418, DigitoControl = 45, "
                      "Cuenta = '0200051332', Pdc = 'ES91' WHERE IDClienteMandato = :m",
                      {{"m", man}});
    TFormPoliza *f = nueva(tom);
    ASSERT_NE(f, nullptr);
    db::Table &m = *f->Mas;
    f->EntraEnCampo("SubAgente");
    EXPECT_EQ(m.FieldByName("SubAgente").AsInteger(), sub);
    f->EntraEnCampo("Inspector");
    EXPECT_EQ(m.FieldByName("Inspector").AsInteger(), insp);
    f->EntraEnCampo("Cobrador");
    EXPECT_EQ(m.FieldByName("Cobrador").AsInteger(), sub);
    // A collector set: no mandate is proposed.
    f->EntraEnCampo("IDClienteMandato");
    EXPECT_EQ(m.FieldByName("IDClienteMandato").AsInteger(), 0);
    // The collector proposed above blocks the mandate, so it is emptied before the field is
    // entered a second time.
    m.FieldByName("Cobrador").SetAsInteger(0);
    f->EntraEnCampo("IDClienteMandato");
    EXPECT_EQ(m.FieldByName("IDClienteMandato").AsInteger(), man);
    // Bank collection by the office: the insurer does not collect.
    EXPECT_TRUE(m.FieldByName("CobBan").AsBoolean());
    EXPECT_FALSE(m.FieldByName("CobCia").AsBoolean());
    EXPECT_EQ(m.FieldByName("Cobrador").AsInteger(), 0);
    EXPECT_EQ(m.FieldByName("Entidad").AsInteger(), 2100);
    EXPECT_EQ(m.FieldByName("Sucursal").AsInteger(), 418);
    EXPECT_EQ(m.FieldByName("Control").AsInteger(), 45);
    EXPECT_EQ(m.FieldByName("Cuenta").AsString(), "0200051332");
    EXPECT_EQ(m.FieldByName("Pdc").AsString(), "ES91");
    EXPECT_TRUE(m.FieldByName("NomTitular").IsNull());
    // The mandate belongs to the holder: a new holder drops it and its account.
    m.FieldByName("Tomador").SetAsInteger(test::cliente({.agente = 0}));
    EXPECT_EQ(m.FieldByName("IDClienteMandato").AsInteger(), 0);
    EXPECT_TRUE(m.FieldByName("Cuenta").IsNull());
    // A holder without agent: the broker's own office.
    m.FieldByName("SubAgente").SetAsInteger(0);
    f->EntraEnCampo("SubAgente");
    EXPECT_EQ(m.FieldByName("SubAgente").AsInteger(), CodigoMediador);
    // The usual driver of a vehicle product is the holder.
    f->EntraEnCampo("ConHab");
    EXPECT_EQ(m.FieldByName("ConHab").AsInteger(), 0);
    // Entering the driver field proposed nothing while there was no vehicle product. With a
    // product of type 'A' the same step fills in the holder.
    m.FieldByName("Ramo").SetAsInteger(dr().producto({.compania = cia, .tipo = "A"}));
    f->EntraEnCampo("ConHab");
    EXPECT_EQ(m.FieldByName("ConHab").AsInteger(), m.FieldByName("Tomador").AsInteger());
    f->Cancelar();
    espera();

    // A saved policy is never changed by entering a field, but its lists are limited.
    const int pol = poliza({.poliza = "E-1"});
    // The fields are emptied because a proposal would show only in an empty field. The holder
    // still has an agent and a mandate, so a window that proposed here would change these zeros.
    DApp->Base().exec("UPDATE Poliza SET SubAgente = 0, Cobrador = 0 WHERE Codigo = :c",
                      {{"c", pol}});
    AbrePoliza(pol);
    TFormPoliza *g = ultima<TFormPoliza>();
    for (const char *c : {"SubAgente", "Inspector", "Cobrador", "IDClienteMandato"})
        g->EntraEnCampo(c);
    EXPECT_EQ(g->Mas->FieldByName("SubAgente").AsInteger(), 0);
    EXPECT_EQ(g->Mas->FieldByName("Cobrador").AsInteger(), 0);
    EXPECT_EQ(g->Mas->FieldByName("IDClienteMandato").AsInteger(), 0);
    // The list offers the holder's mandates that are not cancelled. The literal for false is taken
    // from the dialect helper because databases write it differently.
    EXPECT_EQ(g->FrameMandato->Filtro(), "IDCliente = " + QString::number(tom) +
                                             " AND Cancelado = " + db::sql::boolLiteral(false));
}

TEST_P(ReglasPolizaTest, FechasCicloYVencimiento)
{
    TFormPoliza *f = nueva(tom);
    db::Table &m = *f->Mas;
    const QDate hoy = QDate::currentDate();
    // The first day of next month. Starting from day 1 keeps addMonths from shortening the date:
    // on 31 January the result is 1 February. The date is always in the future, so it cannot be
    // confused with a default of today.
    const QDate primero = QDate(hoy.year(), hoy.month(), 1).addMonths(1);
    m.FieldByName("FecAlta").SetAsDate(primero);
    EXPECT_EQ(m.FieldByName("FechaCiclo").AsDate(), primero);
    EXPECT_EQ(m.FieldByName("EfeRecibo").AsDate(), primero);
    EXPECT_EQ(m.FieldByName("VtoRecibo").AsDate(), primero.addYears(1));
    m.FieldByName("ForPago").SetAsString("T");
    EXPECT_EQ(m.FieldByName("VtoRecibo").AsDate(), primero.addMonths(3));
    f->Cancelar();
    espera();

    // An existing policy whose cycle differs from its start keeps its cycle; with receipts,
    // a new periodicity leaves the receipt's due date alone.
    const int pol = poliza({.poliza = "F-2", .fecAlta = QDate(2024, 3, 1)});
    // Stored before the window opens, so that the window reads a cycle of 2020 next to a start of
    // 2024. On the new policy above the two were equal and moved together.
    DApp->Base().exec("UPDATE Poliza SET FechaCiclo = :d WHERE Codigo = :c",
                      {{"d", QDate(2020, 3, 1)}, {"c", pol}});
    dr().recibo({.poliza = pol});
    AbrePoliza(pol);
    TFormPoliza *g = ultima<TFormPoliza>();
    db::Table &n = *g->Mas;
    n.Edit();
    n.FieldByName("FecAlta").SetAsDate(QDate(2024, 4, 1));
    EXPECT_EQ(n.FieldByName("FechaCiclo").AsDate(), QDate(2020, 3, 1));
    // The new start date does move the due date, to one year later, even though there is a
    // receipt. The change to monthly payment does not: it would have given 1 May 2024.
    EXPECT_EQ(n.FieldByName("VtoRecibo").AsDate(), QDate(2025, 4, 1));
    n.FieldByName("ForPago").SetAsString("M");
    EXPECT_EQ(n.FieldByName("VtoRecibo").AsDate(), QDate(2025, 4, 1));
    g->Cancelar();
}

TEST_P(ReglasPolizaTest, CodigoPostalDeCobro)
{
    // Postal codes no town of the catalog's own lists has.
    const int norte = DApp->Base().scalar("SELECT MAX(Codigo) FROM Provinci").toInt() + 1;
    const int sur = norte + 1;
    const int villa = DApp->Base().scalar("SELECT MAX(Codigo) FROM Poblacio").toInt() + 1;
    for (const auto &[prv, nombre] : {std::pair{norte, "Norte"}, {sur, "Sur"}})
        DApp->Base().exec("INSERT INTO Provinci (Codigo, Provincia, IDPais) VALUES (:c, :n, 1)",
                          {{"c", prv}, {"n", nombre}});
    for (const auto &[pob, postal, prv] :
         {std::tuple{villa, "97010", norte}, {villa + 1, "98001", sur}})
        DApp->Base().exec("INSERT INTO Poblacio (Codigo, Poblacion, Postal, Provincia) VALUES "
                          "(:c, 'Villa', :p, :v)",
                          {{"c", pob}, {"p", postal}, {"v", prv}});
    TFormPoliza *f = nueva(tom);
    db::Table &m = *f->Mas;
    struct Caso
    {
        QString postal;
        int pais, provincia, poblacion;
    };
    const Caso casos[] = {
        {"97010", 1, norte, villa},
        {"9801", 1, sur, villa + 1}, // the first town whose code begins with it
        {"97019", 1, norte, villa},  // none of five: four, then three characters
        {"99999", 0, 0, 0},          // nothing even on three characters: cleared
        {"98001", 1, sur, villa + 1},
        {"97", 1, sur, villa + 1}, // two characters are never looked up
    };
    // The window is not reset between cases, so their order matters. "99999" has to clear the town
    // found by "97019", "98001" then sets one again, and "97" must leave that one in place, which
    // could not be seen on cleared fields.
    for (const Caso &c : casos) {
        m.FieldByName("PosCobro").SetAsString(c.postal);
        EXPECT_EQ(m.FieldByName("IDPaisCobro").AsInteger(), c.pais) << c.postal.toStdString();
        EXPECT_EQ(m.FieldByName("PrvCobro").AsInteger(), c.provincia) << c.postal.toStdString();
        EXPECT_EQ(m.FieldByName("PobCobro").AsInteger(), c.poblacion) << c.postal.toStdString();
    }
    f->Cancelar();
    espera();
}

TEST_P(ReglasPolizaTest, ConductoresSegunTipoDeProductoYAseguradosConSuLetra)
{
    const int auto1 = dr().producto({.compania = cia, .nombre = "Auto 1", .tipo = "A"});
    const int auto2 = dr().producto({.compania = cia, .nombre = "Auto 2", .tipo = "A"});
    const int pol = poliza({.poliza = "CD-1"});
    // Both drivers are set to the holder before the window opens, so that each field has a value
    // to keep or to lose.
    DApp->Base().exec("UPDATE Poliza SET Ramo = :r, ConHab = :t, ConOca = :t WHERE Codigo = :c",
                      {{"r", auto1}, {"t", tom}, {"c", pol}});
    AbrePoliza(pol);
    TFormPoliza *f = ultima<TFormPoliza>();
    db::Table &m = *f->Mas;
    m.Edit();
    // From one vehicle product to another the drivers stay, because the type is the same. Changing
    // to the home product clears both of them.
    m.FieldByName("Ramo").SetAsInteger(auto2);
    EXPECT_EQ(m.FieldByName("ConHab").AsInteger(), tom);
    m.FieldByName("Ramo").SetAsInteger(ramo);
    EXPECT_EQ(m.FieldByName("ConHab").AsInteger(), 0);
    EXPECT_EQ(m.FieldByName("ConOca").AsInteger(), 0);
    f->Cancelar();

    // Insured persons: the NIF gets its letter; the search box finds by name, then NIF.
    for (const auto &[ape, nif] : {std::pair{"Ruiz", "12345678"}, {"Alonso", "X1234567"}}) {
        f->tAse->Append();
        f->tAse->FieldByName("Apellidos").SetAsString(ape);
        f->tAse->FieldByName("Nif").SetAsString(nif);
        f->tAse->Post();
    }
    f->tAse->First();
    // Eight characters were typed, so a length of 9 shows that the letter was added when the row
    // was posted.
    EXPECT_EQ(f->tAse->FieldByName("Nif").AsString().size(), 9);
    f->EditBuscaAsegurado->setText("Ruiz");
    EXPECT_EQ(f->tAse->FieldByName("Apellidos").AsString(), "Ruiz");
    // No surname begins with X12, so the search goes on to the NIF and stops at Alonso, moving
    // away from Ruiz.
    f->EditBuscaAsegurado->setText("X12");
    EXPECT_EQ(f->tAse->FieldByName("Apellidos").AsString(), "Alonso");
    // In lower case nothing matches, and a search without a match leaves the cursor where it was.
    // It stands on Alonso, so a search that ignored case would be noticed by its move to Ruiz.
    f->EditBuscaAsegurado->setText("ruiz"); // the case counts
    EXPECT_EQ(f->tAse->FieldByName("Apellidos").AsString(), "Alonso");
    f->Cancelar();
}

TEST_P(ReglasPolizaTest, FechasDeDetalleConSuBotonYNivelesDelProducto)
{
    const int pol = poliza({.poliza = "FD-1"});
    dr().inserta("PolRie", {{"Poliza", pol}, {"Riesgo", "Joyas"}, {"FecAlta", QDate(2024, 1, 1)}});
    // The third level belongs to a different product, so it must stay out of the list.
    for (const auto &[c, r, n] : {std::tuple{1, ramo, 3}, {2, ramo, 5}, {3, ramo + 1000, 9}})
        dr().inserta("NBM", {{"Codigo", c}, {"Ramo", r}, {"Nivel", n}});
    AbrePoliza(pol);
    TFormPoliza *f = ultima<TFormPoliza>();
    ASSERT_NE(f, nullptr);
    // Only the levels of the policy's product are offered.
    f->ComboNBM->recarga();
    EXPECT_EQ(f->ComboNBM->filtro(), "Ramo = " + QString::number(ramo));

    // The calendar's date edits the row and the policy; closing it changes nothing.
    modales.push_back([](QDialog &d) { d.reject(); });
    f->SeleccionaFechaDetalle(f->tRie.get(), "FecBaja");
    EXPECT_EQ(f->Mas->State(), db::DatasetState::Browse);
    // Queued here and used by the mouse click further down, which opens the calendar and returns
    // after it has closed.
    modales.push_back([](QDialog &d) {
        dynamic_cast<TFormCalendarioFecha &>(d).Fecha = QDate(2024, 9, 30);
        d.accept();
    });
    // Through the button of the grid's date cell.
    f->PageControlDet->setCurrentWidget(f->TabSheetRiesgos);
    QMdiSubWindow *s = ventanas().first();
    s->resize(1150, 780);
    espera();
    auto *grid = f->findChild<ui::DBGrid *>("DBGridPolRie");
    ASSERT_NE(grid, nullptr);
    const QRect celda = grid->visualRect(grid->model()->index(0, 1)); // "Fecha baja"
    // Eight pixels in from the right edge, where the date cell has its button. A click in the
    // middle of the cell would land on the text.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      QPoint(celda.right() - 8, celda.center().y()));
    EXPECT_EQ(f->tRie->FieldByName("FecBaja").AsDate(), QDate(2024, 9, 30));
    // Only a detail row was changed, but the policy itself goes into edit, so the change is saved
    // or cancelled together with the policy.
    EXPECT_EQ(f->Mas->State(), db::DatasetState::Edit);
    f->Cancelar();
}

TEST_P(ReglasPolizaTest, EntrarEnElCampoConElFocoHaceLaPropuesta)
{
    DApp->Base().exec("UPDATE Cliente SET Agente = :s WHERE Codigo = :c", {{"s", sub}, {"c", tom}});
    TFormPoliza *f = nueva(tom);
    ASSERT_NE(f, nullptr);
    // Focus is first put on the policy number in an active window, so that moving to the sub-agent
    // is a real change of focus. This covers the link between focus and proposal, which tests that
    // call EntraEnCampo directly skip.
    ventanas().first()->activateWindow();
    f->DBEditPoliza->setFocus();
    espera();
    f->FrameSubAgente->Enfoca();
    espera();
    EXPECT_EQ(f->Mas->FieldByName("SubAgente").AsInteger(), sub);
    f->Cancelar();
    espera();
}

// ---- amounts, breakdown and guarantees --------------------------------------------------

class GarantiasPolizaTest : public ReglasPolizaTest
{
protected:
    void SetUp() override
    {
        ReglasPolizaTest::SetUp();
        // Repeated here because the early return in the base SetUp ends only that function, and
        // this one would carry on without its data.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Three guarantees exist but the product includes just the first two, so "Robo" is free to
        // be added by hand. The policy is stored directly and starts without guarantees of its
        // own.
        for (const auto &[c, n] : {std::pair{1, "Incendio"}, {2, "Agua"}, {3, "Robo"}})
            dr().inserta("Garantia", {{"Codigo", c}, {"Garantia", n}});
        for (const auto &[g, v] : {std::pair{1, "100%"}, {2, "3.000"}})
            dr().inserta("RamGar", {{"Ramo", ramo}, {"Garantia", g}, {"Valor", v}});
        pol = poliza({.poliza = "G-1"});
        AbrePoliza(pol);
        f = ultima<TFormPoliza>();
    }
    QStringList garantias() const
    {
        QStringList l;
        // Read from PolGar and not from the window's list, so rows that are merely shown as
        // pending are not included. Each comes out as code=value, for example "1=100%", in order
        // of code.
        for (const auto &r :
             DApp->Base()
                 .select("SELECT Garantia, Valor FROM PolGar WHERE Poliza = :p ORDER BY Garantia",
                         {{"p", pol}})
                 .rows)
            l << r[0].toString() + "=" + r[1].toString();
        return l;
    }
    // Code of the open policy, and its window. Both are set at the end of SetUp, and the tests
    // assert the window before using it.
    int pol = 0;
    TFormPoliza *f = nullptr;
};

TEST_P(GarantiasPolizaTest, AccionesDeGarantiasYSuDialogo)
{
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->ActionGarantiaModificar->isEnabled()); // no rows yet
    // The product's guarantees, twice: the second time adds nothing.
    respuestas = {ui::Yes};
    f->ActionGarantiaProducto->trigger();
    EXPECT_EQ(mensajes.back().text, "¿Desea incluir todas las garantías del producto 'Hogar'?");
    // The action has already written its rows to the table without a save, so the value can be
    // changed there. The second run must then find guarantee 2 present and leave "mío" alone.
    DApp->Base().exec("UPDATE PolGar SET Valor = 'mío' WHERE Garantia = 2");
    respuestas = {ui::Yes};
    f->ActionGarantiaProducto->trigger();
    EXPECT_EQ(garantias(), QStringList({"1=100%", "2=mío"}));
    EXPECT_TRUE(f->ActionGarantiaModificar->isEnabled());
    // Listed by name; a row of no known guarantee is not listed.
    dr().inserta("PolGar", {{"Poliza", pol}, {"Garantia", 99}});
    f->RefrescaGarantias();
    EXPECT_EQ(f->qGar->RecordCount(), 2);
    f->qGar->First();
    EXPECT_EQ(f->qGar->FieldByName("GarantiaNombre").AsString(), "Agua");

    // The dialog: guarantees by name, values from garval.txt, free text too.
    {
        // The inner block closes the file at its end, so the two lines are on disk before the
        // dialog reads them.
        QFile g(dirDatos() + "/garval.txt");
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.write("Continente\r\nContenido\r\n");
    }
    modales.push_back([](QDialog &d) {
        auto &g = dynamic_cast<TFormPolGarModificar &>(d);
        EXPECT_EQ(g.windowTitle(), "Garantía");
        // A failed ASSERT inside the handler ends just the handler, not the test. The dialog would
        // then not be accepted, and the check for "3=Joyas 600" would fail as well.
        ASSERT_EQ(g.ComboValor->count(), 2);
        EXPECT_EQ(g.ComboValor->itemText(1), "Contenido");
        EXPECT_EQ(g.ComboGarantia->itemText(3), "Robo");
        g.ComboGarantia->setCurrentIndex(3);
        g.ComboValor->setEditText("Joyas 600");
        g.BitBtnAceptar->click();
    });
    f->ActionGarantiaNueva->trigger();
    EXPECT_TRUE(garantias().contains("3=Joyas 600"));
    // Cancelled: nothing written.
    modales.push_back([](QDialog &d) {
        auto &g = dynamic_cast<TFormPolGarModificar &>(d);
        g.ComboValor->setEditText("no");
        g.BitBtnCancelar->click();
    });
    f->ActionGarantiaModificar->trigger();
    EXPECT_FALSE(garantias().join(",").contains("=no"));

    // Without garval.txt (optional: a new office has none) the dialog opens with an empty
    // list and nothing to say.
    QFile::remove(dirDatos() + "/garval.txt");
    mensajes.clear();
    modales.push_back([](QDialog &d) {
        EXPECT_EQ(dynamic_cast<TFormPolGarModificar &>(d).ComboValor->count(), 0);
    });
    f->ActionGarantiaNueva->trigger();
    EXPECT_TRUE(mensajes.empty()) << (mensajes.empty() ? "" : mensajes.front().text.toStdString());

    // Remove one (selected row), then all.
    const int antes = garantias().size();
    respuestas = {ui::No};
    f->ActionGarantiaEliminar->trigger();
    EXPECT_EQ(garantias().size(), antes);
    respuestas = {ui::Yes};
    f->ActionGarantiaEliminar->trigger();
    EXPECT_EQ(garantias().size(), antes - 1);
    respuestas = {ui::Yes};
    f->ActionGarantiaEliminarToda->trigger();
    EXPECT_TRUE(garantias().isEmpty());
    EXPECT_FALSE(f->ActionGarantiaEliminarToda->isEnabled());
}

TEST_P(GarantiasPolizaTest, DesgloseSumaPrimaYBonificacion)
{
    ASSERT_NE(f, nullptr);
    // Added with the policy already open: the action reads the product's premium types when it is
    // triggered.
    for (int p : {1, 2})
        dr().inserta("RamPri", {{"Ramo", ramo}, {"Prima", p}});
    respuestas = {ui::Yes};
    f->findChild<ui::Action *>("ActionPrimaProducto")->trigger();
    EXPECT_EQ(f->tPri->RecordCount(), 2);
    EXPECT_EQ(f->Mas->State(), db::DatasetState::Edit);
    ASSERT_TRUE(f->tPri->Locate("Prima", 1));
    f->tPri->Edit();
    f->tPri->FieldByName("Importe").SetAsFloat(80.25);
    f->tPri->FieldByName("Bonifica").SetAsFloat(-5);
    // Posting a breakdown row is what updates the sums in the policy, before any save. At the end
    // they are 80.25 + 19.75 = 100 for the premium and -5 for the discount, which makes a total of
    // 95.
    f->tPri->Post();
    ASSERT_TRUE(f->tPri->Locate("Prima", 2));
    f->tPri->Edit();
    f->tPri->FieldByName("Importe").SetAsFloat(19.75);
    f->tPri->Post();
    db::Table &m = *f->Mas;
    EXPECT_EQ(m.FieldByName("Prima").AsMoney().toDouble(), 100.0);
    EXPECT_EQ(m.FieldByName("Bonifica").AsMoney().toDouble(), -5.0);
    EXPECT_EQ(m.FieldByName("Total").AsMoney().toDouble(), 95.0);
    ASSERT_TRUE(f->Guardar());
    EXPECT_EQ(campo(pol, "Prima").toDouble(), 100.0);
    EXPECT_EQ(cuenta("PolPri WHERE Poliza = :p", {{"p", pol}}), 2);
}

TEST_P(GarantiasPolizaTest, CambioDeProductoPendienteHastaGuardar)
{
    ASSERT_NE(f, nullptr);
    // Old and new product overlap in guarantee 1 but not in the premiums: the policy has type 1,
    // the new product types 2 and 3. This shows apart what is replaced, what is added and what is
    // removed. The rows go in behind the open window, hence the refresh below.
    dr().inserta("PolGar", {{"Poliza", pol}, {"Garantia", 1}, {"Valor", "a mano"}});
    dr().inserta("PolPri", {{"Poliza", pol}, {"Prima", 1}, {"Importe", 50.0}});
    const int otro = dr().producto({.compania = cia, .nombre = "Hogar plus"});
    dr().inserta("RamGar", {{"Ramo", otro}, {"Garantia", 1}, {"Valor", "defecto"}});
    dr().inserta("RamGar", {{"Ramo", otro}, {"Garantia", 3}, {"Valor", "robo"}});
    for (int p : {2, 3})
        dr().inserta("RamPri", {{"Ramo", otro}, {"Prima", p}});
    f->Actualizar();
    db::Table &m = *f->Mas;

    // Cancelled: guarantees and breakdown as they were.
    m.Edit();
    m.FieldByName("Ramo").SetAsInteger(otro);
    EXPECT_TRUE(mensajes.back().text.startsWith(
        "Ha cambiado el producto de la póliza, compruebe las Garantías.\nSi quiere descartar"));
    EXPECT_EQ(f->PageControlDet->currentWidget(), f->TabSheetGarantias);
    EXPECT_EQ(f->qGar->RecordCount(), 2); // the new product's, shown
    // The guarantee actions write straight to the table, but the rows shown now are only a preview
    // of the new product. They stay disabled until the change is saved or cancelled.
    EXPECT_FALSE(f->ActionGarantiaNueva->isEnabled());
    EXPECT_EQ(f->tPri->RecordCount(), 2);
    f->Cancelar();
    EXPECT_EQ(garantias(), QStringList{"1=a mano"});
    EXPECT_EQ(f->tPri->RecordCount(), 1);
    EXPECT_EQ(f->qGar->RecordCount(), 1);

    // Saved: the new product's defaults replace the typed values.
    m.Edit();
    m.FieldByName("Ramo").SetAsInteger(otro);
    ASSERT_TRUE(f->Guardar()) << errores().join(" | ").toStdString();
    // Unlike the action that adds the product's guarantees, a change of product does not keep a
    // typed value: "a mano" gives way to "defecto". The old premium row of 50 goes too, and the
    // two new rows start at 0, so the policy's premium drops to 0.
    EXPECT_EQ(garantias(), QStringList({"1=defecto", "3=robo"}));
    EXPECT_EQ(cuenta("PolPri WHERE Poliza = :p AND Prima = 1", {{"p", pol}}), 0);
    EXPECT_EQ(cuenta("PolPri WHERE Poliza = :p", {{"p", pol}}), 2);
    EXPECT_EQ(campo(pol, "Prima").toDouble(), 0.0);
    EXPECT_TRUE(f->ActionGarantiaNueva->isEnabled());
}

TEST_P(GarantiasPolizaTest, PestanaDeImportesCapturada)
{
    ASSERT_NE(f, nullptr);
    dr().inserta("PolGar", {{"Poliza", pol}, {"Garantia", 1}, {"Valor", "100%"}});
    f->Actualizar();
    QMdiSubWindow *s = ventanas().first();
    // A fixed size makes the check for cut-off labels and the picture repeatable. The tab has to
    // be the current one, so that its labels are laid out when they are measured.
    s->resize(1150, 780);
    f->PageControlDet->setCurrentWidget(f->TabSheetGarantias);
    espera();
    EXPECT_TRUE(test::RotulosCortados(s).isEmpty())
        << test::RotulosCortados(s).join(", ").toStdString();
    // The suite runs once per dialect and the file name is the same each time, so the picture is
    // saved in one of the runs only.
    if (GetParam() == db::Dialect::SQLite) {
        const QString dir = QApplication::applicationDirPath() + "/../shots";
        QDir().mkpath(dir);
        s->grab().toImage().save(dir + "/FormPolizaImportes.png");
    }
}

TRAMONTA_APP_TEST_SUITE(ReglasPolizaTest);
// The derived suite needs its own registration: parameterized tests run only for the suite that is
// instantiated, and deriving from the other fixture does not bring its tests along.
TRAMONTA_APP_TEST_SUITE(GarantiasPolizaTest);

} // namespace
