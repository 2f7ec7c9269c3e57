/*
 * Drives the receipt window against a test database and its accounting: opening, rules on single
 * fields, derived amounts, saving with its entries, deleting, and the list of a policy's receipts.
 * The fixture builds an MDI main window and one policy; recibo() stores a receipt by SQL and
 * abre() opens it. Tests then change fields through the window's Mas dataset, which sets off its
 * rules, and read the result back from the database. Questions and modal dialogs are answered from
 * queues that must be filled before the call that asks. The globals CodigoMediador and
 * MonedaPesetas are changed by the setup and put back at the end.
 */
#include "receipts/FormRecibo.h"

#include "accounting/core/DCnt.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Permisos.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/Action.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBEdit.h"
#include "receipts/FormDlgPolLisRecibo.h"
#include "support/ContabilidadFixture.h"
#include "support/DatosRecibos.h"
#include "support/PaginasRejilla.h"
#include "support/VentanasTest.h"
#include "ui/FormImprimir.h"
#include "ui/Modal.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <deque>
#include <gtest/gtest.h>

namespace {

using test::espera;
using test::eur;

// Code of the office's own sub-agent during these tests. A receipt whose SubAgente is this one has
// no sub-agent commission to pay, which one of the tests relies on.
constexpr int kMediador = 900;

// Fixture with the accounting of its base class plus a main window, a policy with its insurer,
// product, holder and sub-agents, and the queue of dialog handlers.
class FormReciboTest : public test::ContabilidadFixture
{
protected:
    void SetUp() override
    {
        ContabilidadFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Both are globals that outlive the test, so their values are kept before they are
        // replaced.
        m_mediador = CodigoMediador;
        m_pesetas = MonedaPesetas;
        CodigoMediador = kMediador;
        MonedaPesetas = false;
        test::permisos(kPermisoTotal, areas);
        m_main = std::make_unique<QMainWindow>();
        // The main window owns the area; m_area is a plain pointer that must not be used once
        // m_main is reset.
        m_area = new QMdiArea(m_main.get());
        m_main->setCentralWidget(m_area);
        m_main->resize(1300, 900);
        m_main->show();
        // Dialogs are handled in the order in which they open. The entry leaves the queue before
        // it runs, because a handler may itself open the next dialog, as the policy's list does
        // when it opens a receipt.
        ui::setModalHook([this](QDialog &d) {
            if (modales.empty())
                return;
            auto f = std::move(modales.front());
            modales.pop_front();
            f(d);
        });

        d = std::make_unique<test::DatosRecibos>();
        d->subagente({.codigo = kMediador, .nombre = "Oficina"});
        cia = d->compania({.nombre = "Aseguradora Norte"});
        ramo = d->producto({.compania = cia, .nombre = "Hogar"});
        sub = d->subagente({.nombre = "Luis Pérez"});
        otro = d->subagente({.nombre = "Ana Gil"});
        tomador = d->cliente("GARCÍA LÓPEZ, ANA");
        // The start date matters: a receipt that takes effect before 1 January 2025 is refused on
        // saving, and the annual period is counted from it. Sub-agent and collector are the same
        // person, so a test that needs a separate collector uses otro.
        pol = d->poliza({.compania = cia,
                         .ramo = ramo,
                         .tomador = tomador,
                         .subAgente = sub,
                         .cobrador = sub,
                         .fecAlta = QDate(2025, 1, 1)});
    }
    void TearDown() override
    {
        ui::setModalHook(nullptr);
        // When the setup stopped early there is no main window and the globals were not saved;
        // restoring them then would overwrite them with the zeros of the members.
        if (m_main) {
            // Answers left over by a test must not reply to something asked while the windows
            // close.
            respuestas.clear();
            // Edits still open are cancelled first, so that no window is closed in the middle of a
            // change, for example after a failed assertion.
            for (QMdiSubWindow *s : m_area->subWindowList())
                if (auto *f = qobject_cast<TFormRegistro *>(s->widget()))
                    if (f->Mas->Active() && f->Mas->Editing())
                        f->Mas->Cancel();
            m_area->closeAllSubWindows();
            espera();
            // Destroys the area with it, before the base class takes down what the windows were
            // working on.
            m_main.reset();
            CodigoMediador = m_mediador;
            MonedaPesetas = m_pesetas;
        }
        ContabilidadFixture::TearDown();
    }

    // A pending annual receipt of the policy, collected by its sub-agent, charged on its
    // effect date; extra fields as "Campo" -> value.
    int recibo(const QVariantMap &extra = {}, Money prima = eur(100))
    {
        const int r = d->recibo(
            {.poliza = pol, .efecto = QDate(2025, 3, 1), .vto = QDate(2026, 3, 1), .prima = prima});
        // The defaults come first and insert() replaces a key already present, so a test that
        // passes {"Cobrador", 0} overrides the sub-agent given here.
        QVariantMap m{{"SitS", "P"}, {"Cobrador", sub}, {"CobCia", false}, {"CobBan", false}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            m.insert(it.key(), it.value());
        // Written by SQL, past the window's rules, so a test can start from states that the window
        // would refuse to create, such as payments without rows. The column name goes into the
        // text because SQL parameters can stand only for values.
        for (auto it = m.begin(); it != m.end(); ++it)
            DApp->Base().exec(
                QStringLiteral("UPDATE Recibo SET %1 = :v WHERE Codigo = :c").arg(it.key()),
                {{QStringLiteral("v"), it.value()}, {QStringLiteral("c"), r}});
        return r;
    }

    TFormRecibo *abre(int codigo)
    {
        // Opens the window without blocking and returns the last subwindow created. The result is
        // null if nothing opened or if that window is not a receipt, hence the ASSERT after most
        // calls.
        AbreReciboVentana(codigo);
        espera();
        auto l = m_area->subWindowList();
        return l.isEmpty() ? nullptr : dynamic_cast<TFormRecibo *>(l.last()->widget());
    }

    // Reads the stored value, not the one in the window; comparing the two tells a saved change
    // from a pending one.
    QVariant lee(int codigo, const char *c) { return d->lee("Recibo", codigo, c); }
    QString ultimo() const { return mensajes.empty() ? QString() : mensajes.back().text; }

    // Types text into an edit as the user would and leaves it.
    static void escribe(ui::DBEdit *e, const QString &t)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, t);
        e->commit();
    }

    // 35 must stay the first element: the test without permission to open drops the first one and
    // grants that area separately.
    std::vector<int> areas{35, 22, 39, 40, 41, 42, 43, 48, 59, 60, 61, 64, 67, 71, 122, 124, 125};
    std::deque<std::function<void(QDialog &)>> modales;
    std::unique_ptr<test::DatosRecibos> d;
    std::unique_ptr<QMainWindow> m_main;
    QMdiArea *m_area = nullptr;
    int cia = 0, ramo = 0, sub = 0, otro = 0, tomador = 0, pol = 0;
    int m_mediador = 0;
    bool m_pesetas = false;
};

TEST_P(FormReciboTest, AbreUnaVentanaPorReciboConSuTituloYSusPestanas)
{
    const int r = recibo();
    // Three payments with no settlement (Liq 0): they give the "(3)" in the tab's caption and "No"
    // in the Liquida column.
    for (int i = 0; i < 3; ++i)
        d->inserta("Entrega", {{"Codigo", i + 1},
                               {"Fecha", QDate(2025, 3, 2)},
                               {"Importe", 10.0},
                               {"Recibo", r},
                               {"Liq", 0}});
    TFormRecibo *f = abre(r);
    ASSERT_TRUE(f);
    // The object name carries the receipt's code, one name per receipt.
    EXPECT_EQ(f->objectName(), QStringLiteral("FormReciboId%1").arg(r));
    EXPECT_EQ(f->windowTitle(),
              QStringLiteral("Recibo Nº%1 - GARCÍA LÓPEZ, ANA - Póliza POL-1").arg(r));
    QStringList pestanas;
    for (int i = 0; i < f->PageControlDet->count(); ++i)
        pestanas << f->PageControlDet->tabText(i);
    EXPECT_EQ(pestanas, (QStringList{"&1 Comisiones", "&2 Entregas (3)", "&3 Remesa banco (0)",
                                     "&4 Anticipos compañía (0)", "&5 Archivex (0)",
                                     "&6 Comunicados (0)", "&0 Prima desglosada"}));
    // The payments tab lists them with their settlement mark.
    f->PageControlDet->setCurrentWidget(f->TabSheetEntrega);
    // The tab has just been made current, and its query must be open by now.
    ASSERT_TRUE(f->qEnt->Active());
    EXPECT_EQ(f->qEnt->RecordCount(), 3);
    EXPECT_EQ(f->qEnt->FieldByName("Liquida").AsString(), QStringLiteral("No"));

    // A second request brings the open window forward.
    AbreReciboVentana(r);
    espera();
    // Still one window, so the second request did not open another for the same receipt.
    EXPECT_EQ(m_area->subWindowList().size(), 1);

    // A missing receipt: the message and no window, modal or not.
    EXPECT_EQ(AbreRecibo(9999), 9999);
    // The modal call hands back the code it was given even when there is no such receipt; the
    // message is what tells the user.
    EXPECT_EQ(ultimo(), QStringLiteral("Recibo no existe"));
    AbreReciboVentana(9999);
    espera();
    EXPECT_EQ(m_area->subWindowList().size(), 1);
}

TEST_P(FormReciboTest, TodosLosErroresEnUnaLista)
{
    const int r = recibo();
    TFormRecibo *f = abre(r);
    ASSERT_TRUE(f);
    f->Mas->Edit();
    // Two faults at once: the date is before the policy's start of 1 January 2025, and the product
    // is missing. Saving has to collect both instead of stopping at the first.
    f->Mas->FieldByName("Efecto").SetAsDate(QDate(2024, 6, 1));
    f->Mas->FieldByName("Ramo").SetAsInteger(0);
    mensajes.clear();
    EXPECT_FALSE(f->Guardar());
    // One message in all, with the heading in text and the errors in content, one per line.
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].text, QStringLiteral("No se puede guardar Recibo, revise los errores:"));
    EXPECT_EQ(mensajes[0].content,
              QStringLiteral("Fecha de Efecto menor que Fecha de alta de Póliza.\n"
                             "Falta indicar Producto."));
    // The user's values stay, nothing is written, nothing is posted.
    EXPECT_TRUE(f->Mas->Editing());
    EXPECT_EQ(f->Mas->FieldByName("Efecto").AsDate(), QDate(2024, 6, 1));
    EXPECT_EQ(lee(r, "Efecto").toDate(), QDate(2025, 3, 1));
    EXPECT_EQ(CuentaAsientos("SRC", r), 0);
}

TEST_P(FormReciboTest, ReglasDelGuardado)
{
    struct Caso
    {
        // cambios are the fields to change on a valid receipt and error is the whole content
        // expected in the message, so a case also fails if a second error is reported.
        const char *nombre;
        QVariantMap cambios;
        QString error; // empty: saved
    };
    // The cases come in pairs where a rule has an exception: a cancellation passes once it has a
    // reason, and a receipt without collector passes once the bank collects it.
    const QList<Caso> casos{
        {"anulado sin motivo", {{"SitA", "A"}}, "Falta indicar Motivo anulación."},
        {"anulado con motivo", {{"SitA", "A"}, {"MotivoAnula", 3}}, {}},
        {"cobro por banco sin cobrador", {{"CobBan", true}, {"Cobrador", 0}}, {}},
        {"sin cobrador ni forma de cobro",
         {{"Cobrador", 0}},
         "Falta indicar Cobrador/Forma de cobro."},
        {"vencimiento anterior al efecto",
         {{"Vto", QDate(2025, 2, 1)}},
         "Fecha de Vencimiento no puede ser anterior a Fecha de Efecto."},
        {"sin tomador", {{"Tomador", 0}}, "Falta indicar Tomador."},
        {"sin subagente", {{"SubAgente", 0}}, "Falta indicar Colaborador/Subagente."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        // recibo() gives the same dates each time and saving looks for overlapping cover, so the
        // receipt of the previous case is removed first.
        DApp->Base().exec("DELETE FROM Recibo");
        const int r = recibo();
        TFormRecibo *f = abre(r);
        ASSERT_TRUE(f);
        f->Mas->Edit();
        // A QVariantMap runs in key order, not in the order written: CobBan is set before
        // Cobrador, and MotivoAnula before SitA.
        for (auto it = c.cambios.begin(); it != c.cambios.end(); ++it)
            f->Mas->FieldByName(it.key()).SetValue(it.value());
        mensajes.clear();
        const bool guardado = f->Guardar();
        EXPECT_EQ(guardado, c.error.isEmpty());
        if (!c.error.isEmpty()) {
            ASSERT_FALSE(mensajes.empty());
            EXPECT_EQ(mensajes[0].content, c.error);
            // A refused save leaves the record in edit; it is cancelled before the window is
            // closed.
            f->Cancelar();
        }
        m_area->closeAllSubWindows();
        espera();
    }
}

TEST_P(FormReciboTest, ReciboSolapadoSalvoQueSeExcluya)
{
    recibo({{"TipRec", "C"},
            {"ForPago", "T"},
            {"Efecto", QDate(2025, 3, 1)},
            {"Vto", QDate(2025, 6, 1)}});
    // The second receipt starts on 1 June, the day the first one ends. Touching at that date is
    // the starting point; the test then creates a real overlap.
    const int r = recibo({{"TipRec", "C"},
                          {"ForPago", "T"},
                          {"Efecto", QDate(2025, 6, 1)},
                          {"Vto", QDate(2025, 9, 1)}});
    TFormRecibo *f = abre(r);
    ASSERT_TRUE(f);
    f->Mas->Edit();
    // Moved to 1 May - 1 August, the receipt covers May, which the first one (1 March - 1 June)
    // already covers.
    f->Mas->FieldByName("Efecto").SetAsDate(QDate(2025, 5, 1));
    f->Mas->FieldByName("Vto").SetAsDate(QDate(2025, 8, 1));
    mensajes.clear();
    EXPECT_FALSE(f->Guardar());
    ASSERT_FALSE(mensajes.empty());
    EXPECT_TRUE(mensajes[0].content.startsWith("La póliza ya tiene otro recibo dando cobertura"));
    // The same dates are accepted once the receipt is left out of the cover check; nothing else
    // changes between the two attempts.
    f->Mas->FieldByName("ExcluirCobertura").SetAsBoolean(true);
    EXPECT_TRUE(f->Guardar());
    EXPECT_EQ(lee(r, "Efecto").toDate(), QDate(2025, 5, 1));
}

TEST_P(FormReciboTest, ElGuardadoContabilizaConElReciboYCalculaLaAnualidad)
{
    const int r = recibo();
    TFormRecibo *f = abre(r);
    ASSERT_TRUE(f);
    f->Mas->Edit();
    f->Mas->FieldByName("Total").SetAsMoney(eur(250));
    // The effect date goes before the expiry, since changing Efecto can move Vto by itself; set
    // the other way round, the expiry could be replaced.
    f->Mas->FieldByName("Efecto").SetAsDate(QDate(2026, 1, 15));
    f->Mas->FieldByName("Vto").SetAsDate(QDate(2027, 1, 15));
    ASSERT_TRUE(f->Guardar());
    // The policy began on 1 January 2025, so 15 January 2026 falls in its second year.
    EXPECT_EQ(lee(r, "Emision").toInt(), 2);
    // A saved receipt has two entries, SRC and SRS, under its own code. Each starts with the whole
    // total, 250, on the debit side.
    auto src = Asiento("SRC", r);
    auto srs = Asiento("SRS", r);
    ASSERT_TRUE(src && srs);
    EXPECT_EQ(src->fecha, QDate(2025, 3, 1)); // the charge date
    EXPECT_EQ(src->lineas.at(0).d, eur(250));
    EXPECT_EQ(srs->lineas.at(0).d, eur(250));
    ExpectTodosCuadran();

    // A charge before 2001 posts on the effect date.
    f->Mas->Edit();
    f->Mas->FieldByName("FecCargo").SetAsDate(QDate(2000, 12, 15));
    f->Mas->FieldByName("Efecto").SetAsDate(QDate(2025, 4, 1));
    f->Mas->FieldByName("Vto").SetAsDate(QDate(2026, 4, 1));
    ASSERT_TRUE(f->Guardar());
    EXPECT_EQ(Asiento("SRC", r)->fecha, QDate(2025, 4, 1));
    // The second save has replaced the entry of the first; if it had added one, the receipt would
    // be counted twice.
    EXPECT_EQ(CuentaAsientos("SRC", r), 1);
    // The other side of the limit: a charge date of 2 January 2001 is used as it is, even though
    // the effect date is much later.
    EXPECT_EQ(TFormRecibo::FechaAsiento(QDate(2001, 1, 2), QDate(2025, 4, 1)), QDate(2001, 1, 2));
}

TEST_P(FormReciboTest, SinEjercicioNoSeGuardaNada)
{
    const int r = recibo();
    TFormRecibo *f = abre(r);
    ASSERT_TRUE(f);
    f->Mas->Edit();
    // There is no accounting year for 2031, so the entry cannot be posted. The new total shows
    // whether the receipt was written in spite of that.
    f->Mas->FieldByName("FecCargo").SetAsDate(QDate(2031, 1, 10));
    f->Mas->FieldByName("Total").SetAsMoney(eur(321));
    mensajes.clear();
    EXPECT_FALSE(f->Guardar());
    ASSERT_FALSE(mensajes.empty());
    EXPECT_TRUE(mensajes.back().text.contains("no existe")) << mensajes.back().text.toStdString();
    // The record stays in edit with the user's values, while the database keeps the old total of
    // 100.
    EXPECT_TRUE(f->Mas->Editing());
    EXPECT_EQ(lee(r, "Total").toDouble(), 100.0);
    // Neither an open transaction nor unposted entries may remain, because the next save would
    // start on top of them.
    EXPECT_FALSE(DApp->Base().inTransaction());
    EXPECT_FALSE(DCnt->ApuntesPendientes());
}

TEST_P(FormReciboTest, UnReciboLiquidadoNoAdmiteCambios)
{
    const int r = recibo({{"SitS", "L"}});
    TFormRecibo *f = abre(r);
    ASSERT_TRUE(f);
    mensajes.clear();
    // Typed into the control instead of set on the field, because the refusal comes when typing
    // tries to put the record in edit. The user gets a message and the record stays out of edit.
    escribe(f->Edits.value("RecCia"), "NUEVO");
    EXPECT_FALSE(f->Mas->Editing());
    ASSERT_FALSE(mensajes.empty());
    EXPECT_EQ(mensajes.back().text, QStringLiteral("Recibo liquidado."));
    EXPECT_TRUE(lee(r, "RecCia").toString().isEmpty());
}

TEST_P(FormReciboTest, GuardasDeLosCampos)
{
    struct Caso
    {
        // importes are the amounts the receipt already has, campo and valor the change to try, and
        // mensaje the text of the refusal.
        QVariantMap importes;
        const char *campo;
        QVariant valor;
        const char *mensaje;
    };
    // An amount already paid in fixes who is responsible for it: payments (Entrega) block
    // sub-agent, collector and both collection marks, bank collections (Cobrado) block sub-agent
    // and a collector who is not the sub-agent, and advances (Anticipo) block the provider.
    const QList<Caso> casos{
        {{{"Entrega", 50.0}},
         "SubAgente",
         otro,
         "No se puede modificar sub/agente. Recibo tiene entregas."},
        {{{"Cobrado", 50.0}},
         "SubAgente",
         otro,
         "No se puede modificar sub/agente. Recibo incluido en remesa."},
        {{{"Cobrado", 50.0}},
         "Cobrador",
         otro,
         "Cobrador incorrecto. Recibo tiene cobros de banco. Si asigna un cobrador debe ser "
         "igual al Sub/Agente."},
        {{{"Entrega", 50.0}},
         "Cobrador",
         otro,
         "No se puede modificar cobrador. Recibo tiene entregas."},
        {{{"Entrega", 50.0}},
         "CobBan",
         true,
         "No se puede modificar cobro banco. Recibo tiene entregas."},
        {{{"Entrega", 50.0}},
         "CobCia",
         true,
         "No se puede modificar cobro compañía. Recibo tiene entregas."},
        {{{"Anticipo", 50.0}},
         "Proveedor",
         7,
         "No se puede modificar proveedor. Recibo tiene anticipos."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.mensaje);
        const int r = recibo(c.importes);
        TFormRecibo *f = abre(r);
        ASSERT_TRUE(f);
        f->Mas->Edit();
        const QVariant antes = f->Mas->FieldByName(c.campo).Value();
        // The guard answers by throwing from SetValue(), at the moment of the change and not on
        // saving. Reaching the line after it means that the change was accepted, which is recorded
        // as a failure.
        try {
            f->Mas->FieldByName(c.campo).SetValue(c.valor);
            ADD_FAILURE() << "aceptado";
        } catch (const db::Error &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.mensaje));
        }
        // The refused value must not stay behind in the field.
        EXPECT_EQ(f->Mas->FieldByName(c.campo).Value(), antes);
        f->Cancelar();
        m_area->closeAllSubWindows();
        espera();
    }
}

TEST_P(FormReciboTest, LasPreguntasSobreLaPolizaLleganTrasConfirmar)
{
    const int r = recibo();
    TFormRecibo *f = abre(r);
    ASSERT_TRUE(f);
    f->Mas->Edit();
    // Both fields now differ from the policy's, and each one leads to its own question after
    // saving.
    f->Mas->FieldByName("Cobrador").SetAsInteger(otro);
    f->Mas->FieldByName("Inspector").SetAsInteger(4);
    QStringList preguntas;
    bool enTransaccion = false;
    // A hook is used instead of queued answers because the test has to look at the database while
    // each question is on screen. A question inside the transaction would keep it open for as long
    // as the user takes to answer.
    ui::setAnswerHook([&](const ui::MessageRequest &m) {
        preguntas << m.text;
        // Once true it stays true, so a single question asked inside a transaction is enough to
        // fail the check below.
        enTransaccion = enTransaccion || DApp->Base().inTransaction();
        // Yes to the collector, No to the inspector.
        return m.text.contains("cobrador") ? ui::Yes : ui::No;
    });
    EXPECT_TRUE(f->Guardar());
    EXPECT_EQ(preguntas, (QStringList{"Ha cambiado cobrador del recibo. ¿Modificar en póliza?",
                                      "Ha cambiado Inspector del recibo. ¿Modificar en póliza?"}));
    EXPECT_FALSE(enTransaccion);
    // Yes carries the new collector over to the policy, and No leaves its inspector at 0. The
    // receipt keeps its own change whatever the answers are.
    EXPECT_EQ(d->lee("Poliza", pol, "Cobrador").toInt(), otro);
    EXPECT_FALSE(d->lee("Poliza", pol, "CobBan").toBool());
    EXPECT_EQ(d->lee("Poliza", pol, "Inspector").toInt(), 0);
    EXPECT_EQ(lee(r, "Cobrador").toInt(), otro);
}

TEST_P(FormReciboTest, EliminarConRelacionesNoBorraNada)
{
    const int r = recibo();
    d->inserta("Entrega",
               {{"Codigo", 1}, {"Fecha", QDate(2025, 3, 2)}, {"Importe", 10.0}, {"Recibo", r}});
    // A document linked to the receipt through IDEnlace, so that two kinds of related rows exist
    // and the message has to name both.
    d->inserta("tblDocumento", {{"IDDocumento", 1},
                                {"IDDocumentoEnlace", 9},
                                {"IDEnlace", r},
                                {"IDDocumentoClase", 1},
                                {"Documento", "x.pdf"}});
    TFormRecibo *f = abre(r);
    ASSERT_TRUE(f);
    mensajes.clear();
    EXPECT_FALSE(f->Eliminar());
    // A single message: the refusal comes before any question about deleting.
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].text,
              QStringLiteral("Operación cancelada. El recibo seleccionado está relacionado con "
                             "registros en:\r\r\t· Entregas a cuenta.\r\t· Archivex.\r\r"
                             "Para eliminar el registro seleccionado, tendrá que eliminar "
                             "primero los registros relacionados."));
    EXPECT_TRUE(lee(r, "Codigo").isValid());

    // An amount of payments without its rows still keeps the receipt.
    const int r2 = recibo({{"Entrega", 20.0}});
    f = abre(r2);
    mensajes.clear();
    EXPECT_FALSE(f->Eliminar());
    EXPECT_EQ(ultimo(),
              QStringLiteral("Recibo con entregas a cuenta. Elimine las entregas primero."));
    EXPECT_TRUE(lee(r2, "Codigo").isValid());
}

TEST_P(FormReciboTest, EliminarBorraElReciboSusPrimasYSusDosAsientos)
{
    const int prima = d->tipoPrima();
    const int r = recibo();
    // Two lines that add up to the receipt's 100. Being rows that depend on the receipt, they must
    // go with it.
    d->inserta("RecPri", {{"Recibo", r}, {"Prima", prima}, {"Importe", 60.0}, {"Bonifica", 0.0}});
    d->inserta("RecPri", {{"Recibo", r}, {"Prima", prima}, {"Importe", 40.0}, {"Bonifica", 0.0}});
    // recibo() writes only the row, so the entries are posted here by hand. The call must return
    // false, and the entries count only after ConfirmaApuntes().
    ASSERT_FALSE(
        cnt().ContabilizaRecibo(r, cia, 0, sub, sub, QDate(2025, 3, 1), eur(100), false, false));
    cnt().ConfirmaApuntes();
    ASSERT_EQ(CuentaAsientos("SRC", r) + CuentaAsientos("SRS", r), 2);
    TFormRecibo *f = abre(r);
    ASSERT_TRUE(f);

    // No to the second question keeps everything.
    respuestas = {ui::Yes, ui::No};
    // Both questions need a Yes; after the second No the receipt is still stored.
    EXPECT_FALSE(f->Eliminar());
    EXPECT_TRUE(lee(r, "Codigo").isValid());

    mensajes.clear();
    respuestas = {ui::Yes, ui::Yes};
    EXPECT_TRUE(f->Eliminar());
    // The window closes through the event loop, so it is given time before the test counts the
    // windows.
    espera();
    QStringList textos;
    for (const auto &m : mensajes)
        textos << m.text;
    // The questions are recorded along with the notices, so this list fixes the whole conversation
    // and its order.
    EXPECT_EQ(textos, (QStringList{"¿Eliminar Recibo?", "¿Está seguro?", "Recibo eliminado."}));
    EXPECT_FALSE(lee(r, "Codigo").isValid());
    EXPECT_EQ(
        DApp->Base().scalar("SELECT Count(*) FROM RecPri WHERE Recibo = :r", {{"r", r}}).toInt(),
        0);
    EXPECT_EQ(CuentaAsientos("SRC", r) + CuentaAsientos("SRS", r), 0);
    ExpectTodosCuadran();
    EXPECT_TRUE(m_area->subWindowList().isEmpty());
}

TEST_P(FormReciboTest, EliminarUnaEntregaDesdeSuPestana)
{
    // The receipt says 250 but has one payment row of 100. Deleting that row must leave 250 - 100
    // = 150; a total worked out again from the remaining rows would give 0, so the test tells the
    // two ways apart.
    const int r = recibo({{"Entrega", 250.0}});
    d->inserta("Entrega", {{"Codigo", 5},
                           {"Fecha", QDate(2025, 3, 2)},
                           {"Importe", 100.0},
                           {"Recibo", r},
                           {"Liq", 0}});
    // Entries are written between IniciaApuntes() and ConfirmaApuntes(). The SEN entry carries the
    // payment's code, 5, which is how the deletion finds it, and it balances: 100 on each side.
    cnt().IniciaApuntes();
    cnt().EscribeAsientoNuevo("SEN", 5, QDate(2025, 3, 2), "Entrega",
                              {{cnt().Cuentas.CtaRboFactura, "Entrega", eur(100), Money()},
                               {cnt().Cuentas.CtaRboFactura, "Entrega", Money(), eur(100)}});
    cnt().ConfirmaApuntes();
    ASSERT_EQ(CuentaAsientos("SEN", 5), 1);
    TFormRecibo *f = abre(r);
    ASSERT_TRUE(f);
    f->PageControlDet->setCurrentWidget(f->TabSheetEntrega);
    // Deleting works on the row selected in the tab, so the tab is shown first and the selection
    // checked.
    ASSERT_EQ(f->EntregaSeleccionada(), 5);
    respuestas = {ui::Yes};
    f->EliminaEntrega();
    EXPECT_EQ(lee(r, "Entrega").toDouble(), 150.0);
    EXPECT_EQ(DApp->Base().scalar("SELECT Count(*) FROM Entrega").toInt(), 0);
    EXPECT_EQ(CuentaAsientos("SEN", 5), 0);
    // The caption's count follows the deletion without the window being opened again.
    EXPECT_EQ(f->PageControlDet->tabText(1), QStringLiteral("&2 Entregas (0)"));
    // The window shows what was written.
    EXPECT_EQ(f->Mas->FieldByName("Entrega").AsMoney(), eur(150));

    // A settled sub-agent side refuses.
    const int r2 = recibo({{"SitS", "L"}, {"Entrega", 10.0}});
    d->inserta("Entrega", {{"Codigo", 6},
                           {"Fecha", QDate(2025, 3, 2)},
                           {"Importe", 10.0},
                           {"Recibo", r2},
                           {"Liq", 0}});
    f = abre(r2);
    f->PageControlDet->setCurrentWidget(f->TabSheetEntrega);
    mensajes.clear();
    f->EliminaEntrega();
    EXPECT_EQ(ultimo(), QStringLiteral("Recibo liquidado."));
    // The first payment is already gone, so the one left is payment 6, untouched by the refused
    // deletion.
    EXPECT_EQ(DApp->Base().scalar("SELECT Count(*) FROM Entrega").toInt(), 1);
}

TEST_P(FormReciboTest, RecibosDeLaPoliza)
{
    const int vacia =
        d->poliza({.compania = cia, .ramo = ramo, .tomador = tomador, .subAgente = sub});
    mensajes.clear();
    bool modal = false;
    // This handler should not run: without receipts there is a message and no dialog.
    modales.push_back([&](QDialog &) { modal = true; });
    MuestraRecibosPoliza(vacia);
    EXPECT_FALSE(modal);
    EXPECT_EQ(ultimo(), QStringLiteral("Póliza no tiene ningún recibo."));
    // Removes the handler that was not used; otherwise it would take the next dialog in place of
    // the one meant for it.
    modales.clear();

    // The receipts are created out of date order: a takes effect in June, b and c both in March.
    // The list must give b, c, a: by effect date, and here in order of creation when the dates are
    // equal.
    const int a = recibo({{"Efecto", QDate(2025, 6, 1)}, {"SitA", "L"}, {"ForPago", "U"}});
    const int b = recibo({{"Efecto", QDate(2025, 3, 1)}, {"CobBan", true}});
    const int c = recibo({{"Efecto", QDate(2025, 3, 1)}, {"SitS", "B"}});
    const QVector<FilaReciboPoliza> filas = LeeRecibosPoliza(pol);
    ASSERT_EQ(filas.size(), 3);
    EXPECT_EQ(filas[0].idRecibo, b);
    EXPECT_EQ(filas[1].idRecibo, c);
    EXPECT_EQ(filas[2].idRecibo, a);
    // State letters become words, "L" for the insurer and "B" for the sub-agent here. The payment
    // form "U" shows as empty text. The collection column names the bank remittance when CobBan is
    // set, and otherwise the collector's code and name.
    EXPECT_EQ(filas[2].sitCia, QStringLiteral("Cobrado/Liquidado"));
    EXPECT_EQ(filas[2].formaPago, QString());
    EXPECT_EQ(filas[0].cobro, QStringLiteral("Cobro remesa banco"));
    EXPECT_EQ(filas[1].cobro, QString::number(sub) + QStringLiteral(" Luis Pérez"));
    EXPECT_EQ(filas[1].sitSub, QStringLiteral("Anulado/Baja"));
    EXPECT_EQ(filas[1].agente, QString::number(sub) + QStringLiteral(" Luis Pérez"));

    // "Abrir" opens the current row's receipt.
    int abierto = 0;
    // Two handlers, because two dialogs follow one another: the list, and the receipt opened from
    // it by "Abrir". Row 2 is receipt a, the last by date.
    modales.push_back([&](QDialog &dlg) {
        auto &l = dynamic_cast<TFormDlgPolLisRecibo &>(dlg);
        EXPECT_EQ(l.windowTitle(), QStringLiteral("Recibos del contrato Nº %1").arg(pol));
        l.Rejilla->setCurrentCell(2, 0);
        EXPECT_EQ(l.EditRecibo->text(), QString::number(a));
        l.BitBtnAbrir->click();
    });
    modales.push_back([&](QDialog &dlg) {
        // The modal version holds the receipt window inside a dialog, so it is looked for among
        // its children. -1 would mean a dialog without a receipt, and 0 that no second dialog
        // opened.
        auto *f = dlg.findChild<TFormRecibo *>();
        abierto = f ? f->Codigo() : -1;
        dlg.reject();
    });
    MuestraRecibosPoliza(pol);
    EXPECT_EQ(abierto, a);
}

TEST_P(FormReciboTest, SinPermisoDeAbrirNoSeAbreDesdeLaLista)
{
    recibo();
    // Leaves out the first area, 35, so that its permission comes only from the row inserted
    // below.
    std::vector<int> resto(areas.begin() + 1, areas.end());
    test::permisos(kPermisoTotal, resto);
    DApp->Base().exec("INSERT INTO Permiso (Usuario, Acceso, Modulo, Clase, Permiso) "
                      "VALUES (1, 35, 0, 0, 2147483646)"); // every bit of receipts but open
    // The permission was written straight to the table, so the ones already loaded are dropped and
    // those of user 1 are read again.
    LimpiaPermisos();
    CargaPermisos(1);
    bool abierto = false;
    modales.push_back([&](QDialog &dlg) {
        auto &l = dynamic_cast<TFormDlgPolLisRecibo &>(dlg);
        EXPECT_FALSE(l.BitBtnAbrir->isVisible());
        // Enter and a click that reaches the hidden button do nothing.
        QTest::keyClick(l.Rejilla, Qt::Key_Return);
        l.BitBtnAbrir->click();
        // Accepting the dialog is how it would ask for the receipt to be opened, so the result is
        // read before reject() replaces it.
        abierto = dlg.result() == QDialog::Accepted;
        dlg.reject();
    });
    // Runs only if a receipt opens after all, and then makes the final check fail.
    modales.push_back([&](QDialog &) { abierto = true; });
    MuestraRecibosPoliza(pol);
    EXPECT_FALSE(abierto);
}

TEST_P(FormReciboTest, ElTotalSigueASusPartesYLasComisionesAlTotal)
{
    // The two sides use different bases: "N" takes the premium less the discount and "T" the whole
    // total, so each commission shows which base was used.
    const int r = recibo(
        {{"SitA", "P"}, {"PorA", 10.0}, {"CA", "N"}, {"PorS", 5.0}, {"CS", "T"}, {"RetS", 10.0}});
    TFormRecibo *f = abre(r);
    ASSERT_TRUE(f);
    f->Mas->Edit();
    const QList<QPair<const char *, double>> importes{
        {"Prima", 400}, {"Bonifica", -40}, {"Impuesto", 24}, {"Consorcio", 2}, {"RecExt", 0}};
    for (const auto &[c, v] : importes)
        f->Mas->FieldByName(c).SetAsFloat(v);
    // 400 - 40 + 24 + 2 + 0 = 386. The agency's 10 % is on 400 - 40 = 360 and gives 36; the
    // sub-agent's 5 % is on 386 and gives 19.30, of which 10 % is retained, 1.93.
    EXPECT_EQ(f->Mas->FieldByName("Total").AsMoney(), eur(386));
    EXPECT_EQ(f->Mas->FieldByName("ComA").AsMoney(), eur(36));
    // The sub-agent on the total, on the stored values.
    EXPECT_DOUBLE_EQ(f->Mas->FieldByName("ComS").AsFloat(), 19.3);
    EXPECT_DOUBLE_EQ(f->Mas->FieldByName("IRS").AsFloat(), 1.93);
}

TEST_P(FormReciboTest, LoTecleadoEnUnLado)
{
    const int r = recibo({{"SitA", "P"}, {"CA", "P"}, {"Prima", 400.0}, {"Total", 400.0}});
    TFormRecibo *f = abre(r);
    ASSERT_TRUE(f);
    // Typing an amount derives its percentage: 50 out of a premium of 400 is 12.5 %.
    escribe(f->Edits.value("ComA"), "50");
    EXPECT_DOUBLE_EQ(f->Mas->FieldByName("PorA").AsFloat(), 12.5);
    EXPECT_EQ(f->Mas->FieldByName("ComA").AsMoney(), eur(50));
    // Retention works in both directions on the commission of 50: 7.50 is 15 %, and the 20 % typed
    // next turns into 10. The text uses the decimal comma.
    escribe(f->Edits.value("IRA"), "7,5");
    EXPECT_DOUBLE_EQ(f->Mas->FieldByName("RetA").AsFloat(), 15);
    escribe(f->Edits.value("RetA"), "20");
    EXPECT_EQ(f->Mas->FieldByName("IRA").AsMoney(), eur(10));
    // Without a base code the percentage cannot be derived.
    f->Mas->FieldByName("CA").Clear();
    // The amount typed is kept, while the percentage becomes 0 instead of keeping the earlier
    // 12.5.
    escribe(f->Edits.value("ComA"), "30");
    EXPECT_DOUBLE_EQ(f->Mas->FieldByName("PorA").AsFloat(), 0);
    EXPECT_EQ(f->Mas->FieldByName("ComA").AsMoney(), eur(30));
}

TEST_P(FormReciboTest, OtroProductoConTresPartidasPromediaSinFijo)
{
    // Only the first two premium types get a commission in the new product. The third has none,
    // and counts as 0 in the average.
    const int p1 = d->tipoPrima("Continente"), p2 = d->tipoPrima("Contenido"),
              p3 = d->tipoPrima("Joyas");
    const int nuevo = d->producto({.compania = cia, .nombre = "Hogar Plus", .fijPol = eur(5)});
    d->comisionPrima(nuevo, p1, {10});
    d->comisionPrima(nuevo, p2, {20});
    // Starts at 1 % so that the recalculated percentage cannot be mistaken for the old one.
    const int r = recibo({{"SitA", "P"}, {"PorA", 1.0}, {"CA", "P"}});
    d->inserta("RecPri", {{"Recibo", r}, {"Prima", p1}, {"Importe", 100.0}, {"Bonifica", 0.0}});
    d->inserta("RecPri", {{"Recibo", r}, {"Prima", p2}, {"Importe", 50.0}, {"Bonifica", 0.0}});
    d->inserta("RecPri", {{"Recibo", r}, {"Prima", p3}, {"Importe", 30.0}, {"Bonifica", 0.0}});
    TFormRecibo *f = abre(r);
    ASSERT_TRUE(f);
    f->Mas->Edit();
    f->Mas->FieldByName("Ramo").SetAsInteger(nuevo);
    EXPECT_DOUBLE_EQ(f->Mas->FieldByName("PorA").AsFloat(), 10); // (10 + 20) / 3 rows
    EXPECT_EQ(f->Mas->FieldByName("ComA").AsMoney(), eur(20));   // 10 + 10, no fixed amount
    EXPECT_EQ(f->Mas->FieldByName("CA").AsString(), QStringLiteral("P"));

    // With one row or none, the product's first row and its fixed amount.
    const int r2 = recibo({{"SitA", "P"}, {"Prima", 200.0}, {"Total", 200.0}});
    f = abre(r2);
    f->Mas->Edit();
    f->Mas->FieldByName("Ramo").SetAsInteger(nuevo);
    // Without breakdown rows the product's first commission applies: 10 % of 200 is 20, and the
    // fixed 5 is added, which gives 25.
    EXPECT_DOUBLE_EQ(f->Mas->FieldByName("PorA").AsFloat(), 10);
    EXPECT_EQ(f->Mas->FieldByName("ComA").AsMoney(), eur(25));
}

TEST_P(FormReciboTest, ElLadoDelCobrador)
{
    d->comisionGrupo({.ramo = ramo, .gruCom = 0, .comCob = 4});
    // Collected by the bank: the collector goes and his side closes.
    const int r = recibo({{"Cobrador", otro},
                          {"SitC", "P"},
                          {"PorC", 5.0},
                          {"ComC", 5.0},
                          {"RetC", 10.0},
                          {"IRC", 0.5}});
    TFormRecibo *f = abre(r);
    ASSERT_TRUE(f);
    f->Mas->Edit();
    f->Mas->FieldByName("CobBan").SetAsBoolean(true);
    // The bank and a collector exclude each other: marking one clears the other, and with the
    // collector go his state, its date and his four amounts.
    EXPECT_EQ(f->Mas->FieldByName("Cobrador").AsInteger(), 0);
    EXPECT_TRUE(f->Mas->FieldByName("SitC").IsNull());
    EXPECT_TRUE(f->Mas->FieldByName("FSitC").IsNull());
    for (const char *c : {"PorC", "ComC", "RetC", "IRC"})
        EXPECT_EQ(f->Mas->FieldByName(c).AsFloat(), 0) << c;
    // Field values change at once, but the controls are enabled or disabled later, so the test
    // waits before looking at them.
    espera();
    EXPECT_FALSE(f->Edits.value("PorC")->isEnabled());

    // A collector other than the sub-agent opens the side today and clears the bank mark.
    f->Mas->FieldByName("Cobrador").SetAsInteger(otro);
    EXPECT_FALSE(f->Mas->FieldByName("CobBan").AsBoolean());
    EXPECT_EQ(f->Mas->FieldByName("SitC").AsString(), QStringLiteral("P"));
    // The date of the state is the day of the change, not one taken from the receipt.
    EXPECT_EQ(f->Mas->FieldByName("FSitC").AsDate(), QDate::currentDate());
    espera();
    EXPECT_TRUE(f->Edits.value("PorC")->isEnabled());
}

TEST_P(FormReciboTest, FechasYFormaDePago)
{
    // Quarterly payment: three months from effect to expiry.
    const int r =
        recibo({{"ForPago", "T"}, {"Efecto", QDate(2025, 3, 1)}, {"Vto", QDate(2025, 6, 1)}});
    TFormRecibo *f = abre(r);
    ASSERT_TRUE(f);
    f->Mas->Edit();
    f->Mas->FieldByName("Efecto").SetAsDate(QDate(2025, 1, 15));
    // The expiry follows the effect date, keeping the three months: 15 January gives 15 April.
    EXPECT_EQ(f->Mas->FieldByName("Vto").AsDate(), QDate(2025, 4, 15));
    f->Mas->FieldByName("Efecto").SetAsDate(QDate(2025, 3, 1));
    f->Mas->FieldByName("TipRec").SetAsString("S");
    // This receipt type allows a single payment only: the form becomes "U", the expiry falls back
    // to the effect date, and the choice is locked.
    EXPECT_EQ(f->Mas->FieldByName("ForPago").AsString(), QStringLiteral("U"));
    EXPECT_EQ(f->Mas->FieldByName("Vto").AsDate(), QDate(2025, 3, 1));
    espera();
    EXPECT_FALSE(f->ComboForPago->isEnabled());
}

TEST_P(FormReciboTest, ElSubagenteEsLaPropiaOficina)
{
    // All four amounts start above zero, so that finding them at 0 later is a real change.
    const int r = recibo({{"PorS", 5.0}, {"ComS", 5.0}, {"RetS", 15.0}, {"IRS", 0.75}});
    TFormRecibo *f = abre(r);
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->Edits.value("PorS")->isEnabled());
    f->Mas->Edit();
    // The office does not pay itself a commission, so the sub-agent side is emptied and its
    // controls are locked.
    f->Mas->FieldByName("SubAgente").SetAsInteger(kMediador);
    for (const char *c : {"PorS", "ComS", "RetS", "IRS"})
        EXPECT_EQ(f->Mas->FieldByName(c).AsFloat(), 0) << c;
    espera();
    EXPECT_FALSE(f->Edits.value("PorS")->isEnabled());
    EXPECT_FALSE(f->ComboCS->isEnabled());
}

TEST_P(FormReciboTest, EnPesetasLaComisionSeCalculaEnPesetas)
{
    // Set before the window opens. The setup turns it off, and the teardown restores the value
    // from before the test.
    MonedaPesetas = true;
    const int r = recibo({{"SitA", "P"}, {"PorA", 10.0}, {"CA", "P"}});
    TFormRecibo *f = abre(r);
    ASSERT_TRUE(f);
    f->Mas->Edit();
    f->Mas->FieldByName("Prima").SetAsMoney(eur(10.01));
    // 1.666 pesetas, 10 % is 167 pesetas, 1.003 euros (in euros it would be 1.00).
    EXPECT_EQ(f->Mas->FieldByName("ComA").AsMoney(), Money::fromDouble(1.003));
}

// The premium breakdown's grid shows each premium's name on every page read, empty where the
// premium is gone; a page costs no statement per row. A row changed keeps its name.
TEST_P(FormReciboTest, DesgloseConElNombreDeCadaPrimaEnCadaPagina)
{
    db::Transaction datos(DApp->Base()); // the fixture's rows in one commit
    // Code 777 belongs to no premium type, so every third row has a premium that is gone and must
    // show an empty name.
    const int primas[] = {d->tipoPrima("Básica"), d->tipoPrima("Lunas"), 777};
    const QString nombres[] = {"Básica", "Lunas", ""};
    // The rows below have amounts 0 to 119, whose sum is 120 * 119 / 2 = 7140, so the premium of
    // the receipt agrees with its breakdown.
    const int r = recibo({}, eur(120 * 119 / 2));
    const int n = 120;
    for (int i = 0; i < n; ++i)
        d->inserta(
            "RecPri",
            {{"Recibo", r}, {"Prima", primas[i % 3]}, {"Importe", double(i)}, {"Bonifica", 0.0}});
    datos.commit();
    TFormRecibo *f = abre(r);
    ASSERT_TRUE(f);
    {
        // Counts statements only inside this block, so opening the window is left out. A lookup
        // per row would cost at least 120.
        test::CuentaSentencias c(DApp->Base());
        // The grid reads by pages, so it is taken to the end before its cells are checked.
        ASSERT_EQ(test::LeeHastaElFinal(*f->DBGridPri), n);
        EXPECT_LT(c.total, 10) << "una sentencia por prima";
    }
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(test::Celda(*f->DBGridPri, i, 0), nombres[i % 3]) << "prima " << i;

    f->RPri->First();
    f->RPri->Edit();
    f->RPri->FieldByName("Importe").SetAsFloat(1);
    // The name is not a column of RecPri's inserted values but is looked up by premium, and it has
    // to survive when another field of the row is edited.
    EXPECT_EQ(f->RPri->FieldByName("PrimaNombre").AsString(), "Básica");
    f->RPri->Cancel();
}

TEST_P(FormReciboTest, UnaPartidaDePrimaGuardaElReciboConSusAsientos)
{
    const int prima = d->tipoPrima();
    const int r = recibo({}, eur(100));
    d->inserta("RecPri", {{"Recibo", r}, {"Prima", prima}, {"Importe", 60.0}, {"Bonifica", 0.0}});
    d->inserta("RecPri", {{"Recibo", r}, {"Prima", prima}, {"Importe", 40.0}, {"Bonifica", 0.0}});
    TFormRecibo *f = abre(r);
    ASSERT_TRUE(f);
    // With a breakdown the premium is the sum of its rows and cannot be typed directly.
    EXPECT_TRUE(f->DBEditPrima->fieldReadOnly());
    f->RPri->First();
    f->RPri->Edit();
    f->RPri->FieldByName("Importe").SetAsFloat(80);
    // Posting the row saves the receipt as well, without a call to Guardar(). The first row goes
    // from 60 to 80, so premium and total become 80 + 40 = 120, and the entry follows.
    f->RPri->Post();
    EXPECT_FALSE(f->Mas->Editing());
    EXPECT_EQ(lee(r, "Prima").toDouble(), 120.0);
    EXPECT_EQ(lee(r, "Total").toDouble(), 120.0);
    EXPECT_EQ(DApp->Base()
                  .scalar("SELECT Sum(Importe) FROM RecPri WHERE Recibo = :r", {{"r", r}})
                  .toDouble(),
              120.0);
    ASSERT_TRUE(Asiento("SRC", r));
    EXPECT_EQ(Asiento("SRC", r)->lineas.at(0).d, eur(120));
}

TEST_P(FormReciboTest, CapturaDeLaVentana)
{
    // The window looks the same with either database, so the pictures are taken in one run only.
    if (GetParam() != db::Dialect::SQLite)
        GTEST_SKIP() << "una captura basta";
    const int r = recibo({{"RecCia", "R-2025-0001"},
                          {"Consorcio", 2.0},
                          {"Impuesto", 6.0},
                          {"Total", 108.0},
                          {"PorA", 10.0},
                          {"ComA", 10.0},
                          {"SitA", "P"}});
    d->inserta("Entrega", {{"Codigo", 1},
                           {"Fecha", QDate(2025, 3, 2)},
                           {"Importe", 10.0},
                           {"Recibo", r},
                           {"Concepto", "Entrega a cuenta"},
                           {"Liq", 0}});
    TFormRecibo *f = abre(r);
    ASSERT_TRUE(f);
    // In this test sub is the window's frame and hides the fixture's sub-agent code of the same
    // name.
    QMdiSubWindow *sub = m_area->subWindowList().last();
    sub->showMaximized();
    espera();
    const QString carpeta = QStringLiteral(TRAMONTA_BINARY_DIR "/shots");
    QDir().mkpath(carpeta);
    // Each tab gets the event loop before its picture, so that it is drawn with its data.
    for (int i = 0; i < f->PageControlDet->count(); ++i) {
        f->PageControlDet->setCurrentIndex(i);
        espera();
        EXPECT_TRUE(sub->grab().save(carpeta + QStringLiteral("/recibo_%1.png").arg(i)));
    }
    // No label of the window may be cut off at this size.
    EXPECT_EQ(test::RotulosCortados(f), QStringList{});
}

} // namespace

// "&Imprimir" and "En&viar" of the tool bar are there: printing offers the receipt's card and
// list over this receipt.
TEST_P(FormReciboTest, ImprimirOfreceLaFichaYElListadoDelRecibo)
{
    const int r = recibo();
    TFormRecibo *f = abre(r);
    ASSERT_TRUE(f);
    // Looked up by name in the action list, as the tool bar gets them from there.
    for (const char *n : {"ActionImprimir", "ActionEnviar"})
        EXPECT_TRUE(f->alMas->action(QString::fromLatin1(n))->isVisible()) << n;
    QStringList modelos;
    modales.push_back([&](QDialog &dlg) {
        auto *p = dynamic_cast<TFormImprimir *>(&dlg);
        // Inside the handler a failed ASSERT leaves only the handler; modelos then stays empty and
        // the count below fails too.
        ASSERT_NE(p, nullptr);
        for (int i = 0; i < p->ListBoxMod->count(); ++i)
            modelos << p->ListBoxMod->item(i)->text();
    });
    f->alMas->action(QStringLiteral("ActionImprimir"))->execute();
    EXPECT_EQ(modelos.size(), 2);
    // An empty queue proves that the print dialog did open.
    EXPECT_TRUE(modales.empty());
}

TRAMONTA_APP_TEST_SUITE(FormReciboTest);
