// The collections batch window: the searches and its openers, the space-bar cycle saved
// with its rules (motive, the policy's cancellation and its return to force), the global
// query and process, the dialogs on the current receipt and the re-invoicing.

#include "receipts/FormCobAnuComision.h"
#include "core/Acciones.h"
#include "core/DApp.h"
#include "core/inicio/FormInicio.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Modal.h"
#include "receipts/CicloCobAnu.h"
#include "receipts/FormCobAnuComConsulta.h"
#include "receipts/FormCobAnuComDialogos.h"
#include "receipts/FormMotivoAnula.h"
#include "receipts/ProcesoCobAnu.h"
#include "support/AppTest.h"
#include "support/DatosRecibos.h"
#include "support/VentanasTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using test::eur;

// Drives the batch window against stored receipts and checks both the window's dataset and the
// rows left in the tables. SetUp creates one insurer, one holder and one policy; recibo() adds
// receipts to that policy unless told otherwise, busca() makes one current in the window and
// sits() reads back what was really saved. Modal forms are answered by a hook given to
// ui::setModalHook, message boxes by the answers queued in respuestas, and the texts shown gather
// in mensajes. Answers must therefore be in place before the action that asks, and mensajes
// cleared before its entries are counted.
class FormCobAnuComisionTest : public test::AppTest
{
protected:
    void SetUp() override
    {
        test::AppTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so without
        // this check the inserts below would run on a fixture that is not ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        d = std::make_unique<test::DatosRecibos>();
        cia = d->compania({.nombre = "Aseguradora Norte", .liqDia = 0});
        tomador = d->cliente("Ana Ruiz");
        pol =
            d->poliza({.poliza = "B-200", .compania = cia, .tomador = tomador, .prima = eur(100)});
    }
    void TearDown() override
    {
        // The hook outlives the test body, and some of the lambdas capture locals by reference.
        // Clearing it here keeps a later dialog from calling into variables that no longer exist.
        ui::setModalHook(nullptr);
        test::AppTest::TearDown();
    }

    // Stores a receipt in two steps, an insert and then an UPDATE with the remaining columns, and
    // returns its code. Because the UPDATE comes second, mas can replace a value of the insert:
    // {"SitA", "A"} wins over a. SitS and SitC are taken from s and c even if mas names them, an
    // empty string becomes NULL, and poliza 0 means the fixture's policy.
    int recibo(const QString &a, const QString &s, const QString &c, const QVariantMap &mas = {},
               int poliza = 0)
    {
        const int r = d->recibo({.poliza = poliza ? poliza : pol,
                                 .tipRec = "S", // no cover period: no overlap unless asked
                                 .sitA = a,
                                 .prima = eur(100)});
        QVariantMap m = mas;
        m.insert("SitS", s.isEmpty() ? QVariant() : QVariant(s));
        m.insert("SitC", c.isEmpty() ? QVariant() : QVariant(c));
        QStringList sets;
        db::Params p;
        for (auto it = m.begin(); it != m.end(); ++it) {
            // The key serves as both column and parameter name, so RecCia gives "RecCia =
            // :RecCia". The list can't be empty, since SitS and SitC were just inserted, and the
            // SET clause stays valid.
            sets << it.key() + " = :" + it.key();
            p.push_back({it.key(), it.value()});
        }
        p.push_back({"cod", r});
        app().Base().exec("UPDATE Recibo SET " + sets.join(", ") + " WHERE Codigo = :cod", p);
        return r;
    }
    // Joins the three situations as stored, with "-" for a null or empty one: C, C and NULL give
    // "CC-". It reads the table and not the window's dataset, so a step that has not been saved
    // does not show.
    QString sits(int r)
    {
        QString t;
        for (const char *c : {"SitA", "SitS", "SitC"}) {
            const QString s = d->lee("Recibo", r, c).toString();
            t += s.isEmpty() ? "-" : s;
        }
        return t;
    }
    // Delivers the key press straight to the widget before returning, so the caller can check the
    // result on the next line. sendEvent does not take ownership, which is why the event can live
    // on the stack.
    static void tecla(QWidget *w, int key)
    {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier,
                    key == Qt::Key_Space ? QStringLiteral(" ") : QString());
        QApplication::sendEvent(w, &e);
    }
    QStringList textos() const
    {
        QStringList t;
        for (const auto &m : mensajes)
            t << m.text;
        return t;
    }
    // Runs a search in the order mode, argument, query. The search may rewrite EditBus with the
    // value it matched, so the box need not hold texto afterwards.
    void busca(TFormCobAnuComision &f, int modo, const QString &texto)
    {
        f.PonModo(modo);
        f.EditBus->setText(texto);
        f.BuscaRecibos();
    }

    // Empty until the base SetUp has succeeded; the helpers above dereference it without a check.
    std::unique_ptr<test::DatosRecibos> d;
    int cia = 0, tomador = 0, pol = 0;
};

// r1 and r2 belong to B-200 and r3 to C-300, all with the same holder, so the modes give different
// counts: one by receipt number, two by policy, three by holder.
TEST_P(FormCobAnuComisionTest, BuscaPorCadaModo)
{
    EXPECT_TRUE(AbridorDe("ActionCobro"));
    const int otraPol = d->poliza({.poliza = "C-300", .compania = cia, .tomador = tomador});
    const int r1 = recibo("P", "P", "", {{"RecCia", "X-9"}});
    const int r2 = recibo("C", "C", "");
    const int r3 = recibo("P", "P", "", {}, otraPol);

    TFormCobAnuComision f;
    EXPECT_EQ(f.windowTitle(), "Cobros, anulaciones y comisiones");
    // The global pointer follows the live window; the test of the openers checks that it is null
    // again once the window is gone.
    EXPECT_EQ(FormCobAnuComision, &f);
    busca(f, TFormCobAnuComision::PorRecibo, QString::number(r2));
    EXPECT_EQ(f.Rec().RecordCount(), 1);
    EXPECT_TRUE(f.BitBtnPol->isEnabled());
    EXPECT_EQ(f.Rec().FieldByName("lCli").AsString(), "Ana Ruiz");
    EXPECT_EQ(f.Rec().FieldByName("lPol").AsString(), "B-200");
    EXPECT_EQ(f.Rec().FieldByName("lCia").AsString(), "Aseguradora Norte");

    // The nearest policy number: "B-1" finds B-200, whose two receipts show, the last current.
    busca(f, TFormCobAnuComision::PorPoliza, "B-1");
    EXPECT_EQ(f.EditBus->text(), "B-200");
    EXPECT_EQ(f.Rec().RecordCount(), 2);
    EXPECT_EQ(f.Rec().FieldByName("Codigo").AsInteger(), r2);

    busca(f, TFormCobAnuComision::PorRecCia, "X-9");
    EXPECT_EQ(f.Rec().FieldByName("Codigo").AsInteger(), r1);

    // The lower-case start of the name is enough to match, and the box is completed with the full
    // name. Receipts of both policies show because they share the holder, and the last one, r3, is
    // current.
    busca(f, TFormCobAnuComision::PorTomador, "ana");
    EXPECT_EQ(f.EditBus->text(), "Ana Ruiz");
    EXPECT_EQ(f.Rec().RecordCount(), 3);
    EXPECT_EQ(f.Rec().FieldByName("Codigo").AsInteger(), r3);

    // Goes from the current receipt to its policy, so it depends on r3 being current: C-300 has a
    // single receipt, and the mode changes to policy number.
    f.MuestraRecibosPoliza();
    EXPECT_EQ(f.ComboBoxBus->currentText(), "Póliza Nº");
    EXPECT_EQ(f.Rec().RecordCount(), 1);

    // A search without results disables the policy button, as there is no current receipt to take
    // a policy from, and tells the user.
    busca(f, TFormCobAnuComision::PorRecibo, "999");
    EXPECT_FALSE(f.BitBtnPol->isEnabled());
    ASSERT_FALSE(mensajes.empty());
    EXPECT_EQ(mensajes.back().text, "No se han encontrado recibos para el argumento especificado.");
}

// The window lives only while its opener runs, so the hook copies out what has to be checked after
// the call returns.
TEST_P(FormCobAnuComisionTest, AbridoresPorPolizaYRecibo)
{
    recibo("P", "P", "");
    const int ultimo = recibo("C", "P", "");
    int visto = 0;
    QString modo;
    ui::setModalHook([&](QDialog &w) {
        if (auto *f = dynamic_cast<TFormCobAnuComision *>(&w)) {
            modo = f->ComboBoxBus->currentText();
            // -1 stands for a window opened without a search. Without it, visto would keep the
            // previous opener's receipt and the last check could not tell the two apart.
            visto = f->Rec().Active() ? f->Rec().FieldByName("Codigo").AsInteger() : -1;
        }
    });
    CobAnuComisionPoliza("B");
    EXPECT_EQ(modo, "Póliza Nº");
    EXPECT_EQ(visto, ultimo);
    EXPECT_EQ(FormCobAnuComision, nullptr);
    // ultimo - 1 is the first receipt of this test, as the two were stored one after the other and
    // codes are consecutive.
    CobAnuComisionRecibo(QString::number(ultimo - 1));
    EXPECT_EQ(modo, "Nº Recibo");
    EXPECT_EQ(visto, ultimo - 1);
    VentanaCobAnuComision();
    EXPECT_EQ(visto, -1);
}

// Takes one receipt from pending to cancelled, back to pending on one side and collected on the
// others, and finally through a step that is dropped. Saving is tried both with Return in the grid
// and by calling Guarda().
TEST_P(FormCobAnuComisionTest, CicloConEspacioYGuardarConIntro)
{
    // Another collected receipt of the policy gives its cancellation date.
    recibo("C", "C", "", {{"Vto", QDate(2025, 3, 1)}});
    const int r = recibo("P", "P", "P", {{"FecCargo", QDate(2024, 2, 1)}});
    TFormCobAnuComision f;
    // A fixed day makes the dates written by the save predictable; FSitA is compared with it
    // below.
    f.Hoy = QDate(2024, 6, 10);
    busca(f, TFormCobAnuComision::PorRecibo, QString::number(r));
    // A space advances the situations one step and leaves the row in edit, with nothing stored
    // yet. The second one brings SitC to A.
    tecla(f.DBGridRec, Qt::Key_Space);
    tecla(f.DBGridRec, Qt::Key_Space);
    EXPECT_TRUE(f.Rec().Editing());
    EXPECT_EQ(f.Rec().FieldByName("SitC").AsString(), "A");

    // Saving asks for the motive and whether to cancel the policy.
    ui::setModalHook([](QDialog &w) {
        auto *m = dynamic_cast<TFormMotivoAnula *>(&w);
        // A fatal assertion inside the lambda leaves just the lambda, not the test, but it does
        // prevent the null pointer from being used below.
        ASSERT_TRUE(m);
        EXPECT_FALSE(m->BitBtnAce->isEnabled());
        // The motive is picked by its code, not by its position in the list. The same 6 is
        // expected later in both the receipt and the policy, and until a motive is chosen the
        // dialog cannot be accepted.
        m->ComboBoxMotivo->setCurrentIndex(m->ComboBoxMotivo->findData(6));
        EXPECT_TRUE(m->BitBtnAce->isEnabled());
        m->EditDetalle->setText("Lo pide el tomador");
        m->BitBtnAce->click();
    });
    // Answers the question about the policy, which is asked while the key press is still being
    // handled, so it has to be queued first.
    respuestas = {ui::Yes};
    tecla(f.DBGridRec, Qt::Key_Return);
    EXPECT_FALSE(f.Rec().Editing());
    EXPECT_EQ(sits(r), "AAA");
    EXPECT_EQ(d->lee("Recibo", r, "FSitA").toDate(), f.Hoy);
    EXPECT_EQ(d->lee("Recibo", r, "MotivoAnula").toInt(), 6);
    EXPECT_EQ(d->lee("Recibo", r, "DetalleAnula").toString(), "Lo pide el tomador");
    EXPECT_TRUE(textos().contains("Recibo anulado. ¿Anular póliza?"));
    EXPECT_EQ(d->lee("Poliza", pol, "Sit").toString(), "A");
    // The policy ends on the other receipt's Vto, 1 March 2025, and not on the day of the
    // cancellation, 10 June 2024.
    EXPECT_EQ(d->lee("Poliza", pol, "FecBaja").toDate(), QDate(2025, 3, 1));
    EXPECT_EQ(d->lee("Poliza", pol, "MotivoAnula").toInt(), 6);

    // Back to pending and collected: the motive goes, and the policy may return to force.
    ui::setModalHook(nullptr);
    mensajes.clear();
    tecla(f.DBGridRec, Qt::Key_Space); // A A A -> P C C
    // Returning to pending puts the charge date, FecCargo, back as the situation's date instead of
    // leaving the day of the cancellation.
    EXPECT_EQ(f.Rec().FieldByName("FSitA").AsDate(), QDate(2024, 2, 1));
    respuestas = {ui::Yes};
    EXPECT_TRUE(f.Guarda());
    EXPECT_EQ(sits(r), "PCC");
    EXPECT_TRUE(d->lee("Recibo", r, "MotivoAnula").isNull());
    EXPECT_TRUE(d->lee("Recibo", r, "DetalleAnula").isNull());
    // One message only: leaving the cancelled state clears the motive and detail without asking,
    // and the single question is about the policy.
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].text, "Póliza anulada, ¿cambiar a Vigor ahora?");
    EXPECT_EQ(d->lee("Poliza", pol, "Sit").toString(), "V");
    EXPECT_TRUE(d->lee("Poliza", pol, "FecBaja").isNull());

    // Escape drops the step.
    tecla(f.DBGridRec, Qt::Key_Space);
    tecla(f.DBGridRec, Qt::Key_Escape);
    EXPECT_FALSE(f.Rec().Editing());
    EXPECT_EQ(f.Rec().FieldByName("SitA").AsString(), "P");
}

// A refused save shows one message, keeps the row in edit and leaves the stored situations alone,
// so the user can correct or drop the step.
TEST_P(FormCobAnuComisionTest, ReglasQueImpidenGuardar)
{
    // Both rows already carry a motive, as this test sets no hook to answer a dialog asking for
    // one. They differ in the amount that blocks the cancellation, an advance or a delivery.
    const int conAnticipo = recibo("C", "C", "", {{"Anticipo", 10.0}, {"MotivoAnula", 3}});
    const int conEntrega = recibo("C", "C", "", {{"Entrega", 10.0}, {"MotivoAnula", 3}});
    TFormCobAnuComision f;
    struct
    {
        int recibo;
        const char *mensaje;
    } casos[] = {
        {conAnticipo, "Recibo con anticipo/s no puede ser anulado."},
        {conEntrega, "Recibo con entrega/s o cobros en remesa/s no puede ser anulado."},
    };
    for (const auto &c : casos) {
        busca(f, TFormCobAnuComision::PorRecibo, QString::number(c.recibo));
        f.SiguienteSituacion(); // C C -> A A
        mensajes.clear();
        EXPECT_FALSE(f.Guarda());
        ASSERT_EQ(mensajes.size(), 1u);
        EXPECT_EQ(mensajes[0].text, c.mensaje);
        EXPECT_TRUE(f.Rec().Editing());
        EXPECT_EQ(sits(c.recibo), "CC-");
        // The refused step is still pending in the dataset, so it is dropped before the next
        // search changes the current receipt.
        f.Descarta();
    }

    // Another periodic receipt covers the same period.
    const int cartera = recibo("P", "P", "", {{"TipRec", "C"}, {"SitA", "A"}});
    recibo("P", "P", "", {{"TipRec", "C"}});
    busca(f, TFormCobAnuComision::PorRecibo, QString::number(cartera));
    f.SiguienteSituacion(); // A P -> P (rule 18)
    mensajes.clear();
    EXPECT_FALSE(f.Guarda());
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_TRUE(mensajes[0].text.startsWith("La póliza ya tiene otro recibo dando cobertura"));
    EXPECT_TRUE(f.Rec().Editing());
    f.Descarta();
}

// The lock is met when the edit begins and not when saving: the space key must leave the row out
// of edit, and the message must name who holds the receipt.
TEST_P(FormCobAnuComisionTest, ReciboEnUsoEnOtroPuesto)
{
    const int r = recibo("P", "P", "");
    // A second connection to the same database acts as the other workstation. Its user name is set
    // before locking because that is the name the refusal has to show.
    db::Database otro("DBSEG_OTRO");
    otro.open(m_env->location());
    otro.setUserName("maria");
    otro.lockRecord("Recibo", QString::number(r));
    TFormCobAnuComision f;
    busca(f, TFormCobAnuComision::PorRecibo, QString::number(r));
    mensajes.clear();
    tecla(f.DBGridRec, Qt::Key_Space);
    EXPECT_FALSE(f.Rec().Editing());
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_TRUE(mensajes[0].text.contains("maria")) << mensajes[0].text.toStdString();
    EXPECT_EQ(sits(r), "PP-");
}

// Three answers, three outcomes: Cancel returns false and keeps the edit, No drops it and returns
// true, Yes saves it and returns true. False means that the user has to stay in the grid.
TEST_P(FormCobAnuComisionTest, ConfirmaCambiosAlSalirDeLaRejilla)
{
    const int r = recibo("P", "P", "");
    TFormCobAnuComision f;
    busca(f, TFormCobAnuComision::PorRecibo, QString::number(r));
    f.SiguienteSituacion();
    respuestas = {ui::Cancel};
    EXPECT_FALSE(f.ConfirmaCambios());
    EXPECT_TRUE(f.Rec().Editing());
    respuestas = {ui::No};
    EXPECT_TRUE(f.ConfirmaCambios());
    EXPECT_EQ(sits(r), "PP-");
    // The step has to be made again, since the answer No ended the previous edit.
    f.SiguienteSituacion();
    respuestas = {ui::Yes};
    EXPECT_TRUE(f.ConfirmaCambios());
    EXPECT_EQ(sits(r), "CC-");
    EXPECT_EQ(mensajes.back().text, "Registro modificado. ¿Guardar los cambios realizados?");
}

// Both workstations consulted the same receipts; the other collects one of them first: this
// one's process leaves it as the other collected it, and says so.
TEST_P(FormCobAnuComisionTest, ProcesoGlobalNoRepiteLoQueOtroPuestoHizoTrasLaConsulta)
{
    const int r1 = recibo("P", "P", "");
    const int r2 = recibo("P", "P", "");
    TFormCobAnuComision f;
    f.Hoy = QDate(2024, 6, 10);
    f.PageControl->setCurrentIndex(1);
    // The list is read before the other connection acts, so it still shows r1 as pending when this
    // window's process runs.
    ASSERT_TRUE(f.Consulta({}));
    ASSERT_EQ(f.Glo().RecordCount(), 2);

    db::Database otro("DBSEG_OTRO");
    otro.open(m_env->location());
    // The other workstation collects r1 on 1 July. This window uses 15 July below, so the stored
    // date tells which of the two wrote the receipt.
    EXPECT_EQ(ProcesoCobAnu(otro)
                  .Procesa({r1}, CambioCobAnu::Cobrado, QDate(2024, 7, 1), 0, false)
                  .procesados,
              1);

    f.ComboBoxPro->setCurrentIndex(1);
    // Called with the index just selected, so that the date and motive boxes are set for that
    // process before a date is typed.
    f.CambiaProceso(1);
    f.MaskEditFecSit->setText("15/07/2024");
    mensajes.clear();
    respuestas = {ui::Yes, ui::Yes};
    f.Procesa();
    EXPECT_EQ(sits(r1), "CC-");
    EXPECT_EQ(d->lee("Recibo", r1, "FSitA").toDate(), QDate(2024, 7, 1));
    EXPECT_EQ(d->lee("Recibo", r2, "FSitA").toDate(), QDate(2024, 7, 15));
    // Two questions, answered by the two queued Yes, and then the list of receipts left out. r2 is
    // processed even though r1 is refused.
    ASSERT_EQ(mensajes.size(), 3u);
    EXPECT_EQ(mensajes[2].content,
              QStringLiteral("Recibo %1: Recibo modificado desde la consulta.").arg(r1));
}

// The four receipts meet different ends: two are collected, one with SitA settled never enters the
// list, and one is listed but locked by another user when its turn comes.
TEST_P(FormCobAnuComisionTest, ProcesoGlobal)
{
    const int r1 = recibo("P", "P", "");
    const int r2 = recibo("P", "P", "P");
    const int liquidado = recibo("L", "P", "");
    const int ocupado = recibo("P", "", "");
    TFormCobAnuComision f;
    f.Hoy = QDate(2024, 6, 10);
    f.PageControl->setCurrentIndex(1);
    EXPECT_FALSE(f.BitBtnPro->isEnabled());

    // The consultation dialog, accepted with nothing chosen.
    ui::setModalHook([](QDialog &w) {
        auto *c = dynamic_cast<TFormCobAnuComConsulta *>(&w);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->ComboBoxSitA->currentText(), "Todo");
        c->BitBtnAce->click();
    });
    f.Consultar();
    ui::setModalHook(nullptr);
    ASSERT_TRUE(f.Glo().Active());
    // Three of the four: the receipt with SitA = L is left out even though the dialog was accepted
    // with no filter.
    EXPECT_EQ(f.Glo().RecordCount(), 3);
    EXPECT_EQ(f.Glo().FieldByName("lTom").AsString(), "Ana Ruiz");
    EXPECT_TRUE(f.BitBtnPro->isEnabled());
    EXPECT_EQ(f.ComboBoxPro->currentText(), "Pendiente");
    EXPECT_FALSE(f.MaskEditFecSit->isEnabled());

    f.ComboBoxPro->setCurrentIndex(2);
    f.CambiaProceso(2);
    EXPECT_TRUE(f.ComboBoxMotivo->isEnabled());
    // Choosing cancellation opens the motive list and proposes the window's Hoy, 10 June 2024, as
    // the date.
    EXPECT_EQ(f.MaskEditFecSit->text(), "10/06/2024");
    // With no motive selected the process stops at its first check: the one message is the
    // refusal, and no confirmation is asked.
    f.ComboBoxMotivo->setCurrentIndex(-1);
    mensajes.clear();
    f.Procesa();
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].text, "Si elige anular debe especificar motivo de anulación");

    // Collected on a typed date; one receipt is being edited on another workstation.
    f.ComboBoxPro->setCurrentIndex(1);
    f.CambiaProceso(1);
    f.MaskEditFecSit->setText("15/07/2024");
    db::Database otro("DBSEG_OTRO");
    otro.open(m_env->location());
    otro.setUserName("maria");
    // Locked after the query, so the receipt is in the list and is refused only while processing.
    otro.lockRecord("Recibo", QString::number(ocupado));
    mensajes.clear();
    respuestas = {ui::Yes, ui::Yes};
    f.Procesa();
    EXPECT_EQ(sits(r1), "CC-");
    // An empty SitC stays empty: "PP-" becomes "CC-", while "PPP" becomes "CCC".
    EXPECT_EQ(sits(r2), "CCC");
    EXPECT_EQ(d->lee("Recibo", r2, "FSitA").toDate(), QDate(2024, 7, 15));
    EXPECT_EQ(sits(liquidado), "LP-");
    EXPECT_EQ(sits(ocupado), "P--");
    // A finished process closes the list and disables its button, so the same rows can't be
    // processed again without a new query.
    EXPECT_FALSE(f.Glo().Active());
    EXPECT_FALSE(f.BitBtnPro->isEnabled());
    ASSERT_EQ(mensajes.size(), 3u);
    EXPECT_EQ(mensajes[2].text, "Los siguientes recibos no se han procesado:");
    EXPECT_EQ(mensajes[2].content,
              QStringLiteral("Recibo %1: Registro ya bloqueado por: maria").arg(ocupado));

    // A query that finds nothing.
    mensajes.clear();
    // The lines are added to the query's condition, hence the leading AND and the alias r. No
    // receipt has code -1, so the query returns false and a message explains it.
    EXPECT_FALSE(f.Consulta({"AND r.Codigo = -1"}));
    EXPECT_EQ(mensajes.back().text,
              "No se han encontrado recibos para los argumentos especificados");
}

TEST_P(FormCobAnuComisionTest, DialogosDeFechasYComisiones)
{
    // SitS = L closes the second side of the dialogs and an empty SitC the third, leaving the
    // first one open to changes.
    const int r = recibo("P", "L", "", {{"CA", "P"}, {"CS", "C"}, {"ComA", 10.0}, {"RetS", 15.0}});
    const int abierto = recibo("P", "P", "", {{"CA", "P"}, {"CS", "C"}, {"RetS", 15.0}});
    TFormCobAnuComision f;
    busca(f, TFormCobAnuComision::PorRecibo, QString::number(r));
    {
        // The dialogs work on the window's own data source, that is, on its current receipt. The
        // braces end their life before the next search moves to another one.
        TFormCobAnuComFecha fechas(f.DSRec);
        EXPECT_TRUE(fechas.EditFSit[0]->isEnabled());
        EXPECT_FALSE(fechas.EditFSit[1]->isEnabled()); // settled
        EXPECT_FALSE(fechas.EditFSit[2]->isEnabled()); // does not apply
        TFormCobAnuComComision com(f.DSRec);
        EXPECT_TRUE(com.Grupo[0]->isEnabled());
        EXPECT_FALSE(com.Grupo[1]->isEnabled());
    }
    busca(f, TFormCobAnuComision::PorRecibo, QString::number(abierto));
    TFormCobAnuComComision com(f.DSRec);
    db::Dataset &rec = f.Rec();
    rec.Edit();
    rec.FieldByName("PorA").SetAsFloat(12);
    // The first argument is the side and the second the box that changed. From a percentage comes
    // the amount: 12 % of the premium of 100 is 12.
    com.Recalcula(0, 0);
    EXPECT_EQ(rec.FieldByName("ComA").AsMoney(), eur(12));
    // The sub-agent paid on the broker's commission follows it.
    rec.FieldByName("PorS").SetAsFloat(50);
    rec.FieldByName("ComA").SetAsMoney(eur(20));
    // From an amount comes the percentage, 20 of 100 being 20 %, and the second side is
    // recalculated with it: 50 % of the 20 is 10, and its 15 % retention is 1.5.
    com.Recalcula(0, 1);
    EXPECT_DOUBLE_EQ(rec.FieldByName("PorA").AsFloat(), 20);
    EXPECT_EQ(rec.FieldByName("ComS").AsMoney(), eur(10));
    EXPECT_EQ(rec.FieldByName("IRS").AsMoney(), eur(1.5));
    rec.FieldByName("IRS").SetAsMoney(eur(2));
    // A retention typed as an amount gives back its percentage: 2 out of a commission of 10 is 20
    // %.
    com.Recalcula(1, 3);
    EXPECT_DOUBLE_EQ(rec.FieldByName("RetS").AsFloat(), 20);
    // Saved with the batch's rules.
    EXPECT_TRUE(f.Guarda());
    EXPECT_DOUBLE_EQ(d->lee("Recibo", abierto, "ComS").toDouble(), 10);
}

// The refusals come in order: first the user's permission, then the kind of receipt. r is stored
// last so that the receipts generated from it take the codes r + 1 and r + 2.
TEST_P(FormCobAnuComisionTest, RefacturaConPermiso)
{
    const int noCia = recibo("C", "C", "");
    const int r = recibo("L", "L", "", {{"CobCia", true}, {"Total", 100.0}});
    TFormCobAnuComision f;
    f.Hoy = QDate(2024, 6, 10);
    busca(f, TFormCobAnuComision::PorRecibo, QString::number(r));
    f.FacturaReciboDevuelto();
    ASSERT_FALSE(mensajes.empty());
    EXPECT_EQ(mensajes.back().text, "No autorizado a realizar esta operación");

    test::permisos(0b11, {35});
    // The user now has the permission, so this refusal comes from the receipt itself, which is not
    // marked CobCia.
    busca(f, TFormCobAnuComision::PorRecibo, QString::number(noCia));
    f.FacturaReciboDevuelto();
    EXPECT_EQ(mensajes.back().text, "Opción disponible sólo para recibos de cobro compañía.");

    busca(f, TFormCobAnuComision::PorRecibo, QString::number(r));
    ui::setModalHook([](QDialog &w) {
        auto *dup = dynamic_cast<TFormCobAnuComDuplicar *>(&w);
        ASSERT_TRUE(dup);
        EXPECT_TRUE(dup->CheckBoxNuevo->isChecked());
        dup->CheckBoxNuevo->setChecked(false);
        // Opening the new receipt makes sense only if one is created, so clearing the first box
        // disables the second. The hook then asks for the new receipt without opening it.
        EXPECT_FALSE(dup->CheckBoxAbrir->isEnabled());
        dup->CheckBoxNuevo->setChecked(true);
        dup->CheckBoxAbrir->setChecked(false);
        dup->BitBtnGen->click();
    });
    f.FacturaReciboDevuelto();
    // The first generated receipt offsets the original, already collected and with the total in
    // negative, 100 to -100. The second is the new charge, pending and dated Hoy.
    EXPECT_EQ(sits(r + 1), "CC-");
    EXPECT_EQ(sits(r + 2), "PP-");
    EXPECT_DOUBLE_EQ(d->lee("Recibo", r + 1, "Total").toDouble(), -100);
    EXPECT_EQ(d->lee("Recibo", r + 2, "FecCargo").toDate(), f.Hoy);
}

TEST_P(FormCobAnuComisionTest, Captura)
{
    test::permisos(0b11, {22, 35});
    const int r = recibo("P", "P", "P", {{"RecCia", "R-77"}, {"ComA", 12.0}, {"PorA", 12.0}});
    // Grabs go to the build folder, never to the folder the tests run from.
    const QString carpeta = QStringLiteral(TRAMONTA_BINARY_DIR "/shots");
    QDir().mkpath(carpeta);
    // Reads a cell through the grid's model, so the checks compare the text displayed and not the
    // raw field.
    auto celda = [](ui::DBGrid *g, int fila, int col) {
        return g->datasetModel()->index(fila, col).data().toString();
    };
    TFormCobAnuComision f;
    busca(f, TFormCobAnuComision::PorRecibo, QString::number(r));
    f.show();
    // Lets the pending layout and paint events run, so that the grab shows the finished window.
    QApplication::processEvents();
    f.grab().save(carpeta + "/FormCobAnuComision_individual.png");
    EXPECT_EQ(f.windowTitle(), "Cobros, anulaciones y comisiones");
    // The receipt found, with its policy, the insurer's number and the holder's name.
    ASSERT_EQ(f.DBGridRec->datasetModel()->rowCount(), 1);
    EXPECT_EQ(celda(f.DBGridRec, 0, 0), QString::number(r));
    EXPECT_EQ(celda(f.DBGridRec, 0, 1), "B-200");
    EXPECT_EQ(celda(f.DBGridRec, 0, 2), "R-77");
    EXPECT_EQ(celda(f.DBGridRec, 0, 3), "Ana Ruiz");
    EXPECT_TRUE(test::RotulosCortados(&f).isEmpty())
        << test::RotulosCortados(&f).join(", ").toStdString();
    f.PageControl->setCurrentIndex(1);
    f.Consulta(LineasConsultaCobAnu({}));
    QApplication::processEvents();
    f.grab().save(carpeta + "/FormCobAnuComision_global.png");
    ASSERT_GE(f.DBGridGlo->datasetModel()->rowCount(), 1);
    EXPECT_EQ(celda(f.DBGridGlo, 0, 0), QString::number(r));
    EXPECT_EQ(celda(f.DBGridGlo, 0, 1), "Ana Ruiz");
    EXPECT_TRUE(test::RotulosCortados(&f).isEmpty())
        << test::RotulosCortados(&f).join(", ").toStdString();
    TFormCobAnuComConsulta c;
    c.show();
    c.grab().save(carpeta + "/FormCobAnuComConsulta.png");
    EXPECT_EQ(c.windowTitle(), "Consulta");
    TFormMotivoAnula m;
    m.show();
    m.grab().save(carpeta + "/FormMotivoAnula.png");
    EXPECT_EQ(m.windowTitle(), "Motivo anulación");
    EXPECT_EQ(m.Motivo(), 0);
    EXPECT_TRUE(m.EditDetalle->text().isEmpty());
    // The commission dialog reads the individual search, so the window goes back to that page and
    // finds the receipt again after the global query.
    f.PageControl->setCurrentIndex(0);
    busca(f, TFormCobAnuComision::PorRecibo, QString::number(r));
    TFormCobAnuComComision com(f.DSRec);
    com.show();
    com.grab().save(carpeta + "/FormCobAnuComComision.png");
    EXPECT_EQ(com.windowTitle(), "Comisiones y retenciones");
    // The broker's side shows the receipt's 12 % and 12 euros.
    EXPECT_EQ(com.Edit[0][0]->text(), "12");
    // Amounts are shown with a decimal comma and the euro sign, percentages without decimals when
    // they have none.
    EXPECT_EQ(com.Edit[0][1]->text(), "12,00 €");
    TFormCobAnuComDuplicar dup;
    dup.show();
    dup.grab().save(carpeta + "/FormCobAnuComDuplicar.png");
    EXPECT_EQ(dup.windowTitle(), "Facturar recibo devuelto compañía");
    EXPECT_TRUE(dup.CheckBoxNuevo->isChecked());
}

// TEST_P only defines the tests; they need this instantiation for their fixture in order to run
// with its parameters.
TRAMONTA_APP_TEST_SUITE(FormCobAnuComisionTest);

} // namespace

namespace {

class FormMotivoAnulaTest : public test::AppTest
{
};

// The motive dialog is created and owned by the main window, and PideMotivoAnulacion shows that
// same instance instead of a new one.
TEST_P(FormMotivoAnulaTest, UnaInstanciaDesdeLaVentanaPrincipal)
{
    auto ventana = std::make_unique<TFormInicio>();
    ASSERT_TRUE(FormMotivoAnula);
    EXPECT_EQ(FormMotivoAnula->parent(), ventana.get());
    TFormMotivoAnula *instancia = FormMotivoAnula;
    int motivo = 0;
    // Starts with text so that the cancelled call can be seen to empty it.
    QString detalle = "viejo";
    // Cancelled: false and an empty detail.
    ui::setModalHook([&](QDialog &w) {
        EXPECT_EQ(&w, instancia);
        static_cast<TFormMotivoAnula &>(w).BitBtnCan->click();
    });
    EXPECT_FALSE(PideMotivoAnulacion(motivo, detalle));
    EXPECT_TRUE(detalle.isEmpty());
    ui::setModalHook([&](QDialog &w) {
        auto &m = static_cast<TFormMotivoAnula &>(w);
        EXPECT_EQ(m.ComboBoxMotivo->count(), 6);
        EXPECT_EQ(m.ComboBoxMotivo->itemText(5), "Otros (baja)");
        m.ComboBoxMotivo->setCurrentIndex(5);
        m.EditDetalle->setText("  Cambio de corredor  ");
        m.BitBtnAce->click();
    });
    EXPECT_TRUE(PideMotivoAnulacion(motivo, detalle));
    ui::setModalHook(nullptr);
    // The code returned is the item's own, 10, and not its position, 5. The detail comes back
    // without the spaces around it.
    EXPECT_EQ(motivo, 10);
    EXPECT_EQ(detalle, "Cambio de corredor");
    ventana.reset();
    // Destroying the main window deletes the dialog with it, and the global pointer has to read
    // null afterwards instead of keeping the old address.
    EXPECT_FALSE(FormMotivoAnula);
}

TRAMONTA_APP_TEST_SUITE(FormMotivoAnulaTest);

} // namespace
