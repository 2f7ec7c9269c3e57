/*
 * Drives the send window with small reports and a row source that counts how often its controls
 * are stopped and restarted. Two tests go through EnviarInforme, which blocks while its window is
 * open, so their checks are queued beforehand with onWindow and run inside the window's own event
 * loop. They read the outcome from the prepared report's trace, the error count and the counters.
 * The last test builds the window directly and calls MuestraTipo to refresh it after each change
 * of kind or sender. Handlers set through the ui functions are global and are reset before the
 * test that set them ends.
 */
#include "ui/EnviarInforme.h"
#include "ui/FormImprimir.h"
#include "ui/FormPrevisualizar.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"

#include "ReportTestPrint.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace report;

namespace {

// A list printed from the rows the window loaded (its client data set).
class ListaRecibos : public Report
{
public:
    // The labels start empty and are found by name when the window's texts are put in: date, time,
    // user, note and conditions. Their order here is the order in which the header line of the
    // trace shows them.
    ListaRecibos()
    {
        description = QStringList{"Listado abreviado"};
        title = "Recibos";
        MemoryRowSource &rows = createClientDataSet();
        Q_UNUSED(rows);
        Band &ph = addBand(BandType::PageHeader, 20);
        ph.label(0, 0, 40, 5, "").named("QRLabelFec");
        ph.label(45, 0, 40, 5, "").named("QRLabelHor");
        ph.label(90, 0, 60, 5, "").named("QRLabelUsu");
        ph.label(0, 6, 150, 5, "").named("QRLabelNot");
        ph.label(0, 12, 150, 5, "").named("QRLabelCnd");
        Band &d = addBand(BandType::Detail, 5);
        d.field(0, 0, 20, 5, "Codigo");
        d.field(25, 0, 40, 5, "Total");
    }
};

// Renaming the conditions label after the base constructor has created it leaves no element called
// QRLabelCnd. The conditions text then has nowhere to go, and this model's header ends at the
// note.
class ListaSinCondiciones : public ListaRecibos
{
public:
    ListaSinCondiciones()
    {
        description = QStringList{"Listado detallado"};
        Element *cnd = findElement("QRLabelCnd");
        cnd->named("Otra");
    }
};

class ListaRota : public ListaRecibos
{
public:
    // The caller's rows only have Codigo and Total, so this field makes the preparation fail.
    ListaRota() { band(BandType::Detail)->field(70, 0, 20, 5, "NoExiste"); }
};

// The caller's loaded rows; counts how its controls are stopped and let go.
class Cargadas : public MemoryRowSource
{
public:
    // The codes are out of order so that a sorted printout would be noticed. Total is one and a
    // half times the code: 30 gives 45, shown as 45,00 through the display format.
    Cargadas() : MemoryRowSource({"Codigo", "Total"})
    {
        setDisplayFormat("Total", "#,##0.00");
        for (int code : {30, 10, 20, 40})
            addRow({code, code * 1.5});
    }
    void disableControls() override { ++disabled; }
    void enableControls() override { ++enabled; }
    int disabled = 0, enabled = 0;
};

// Must be called before the window opens, because the call that opens it does not return until it
// closes. The timer then fires inside the modal loop and tries again every 10 ms until a
// TFormEnviar is the active one. The callback is copied, but what it captures by reference has to
// outlive the window.
void onWindow(std::function<void(TFormEnviar &)> f)
{
    QTimer::singleShot(10, [f] {
        auto *w = qobject_cast<TFormEnviar *>(QApplication::activeModalWidget());
        if (!w) {
            onWindow(f);
            return;
        }
        f(*w);
        // Closes a window the callback left open; otherwise the modal loop would go on and the
        // test would hang.
        if (w->isVisible())
            w->reject();
    });
}

// Previews are separate top-level windows, so they are looked up through the application and not
// through the send window.
void closePreviews()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<TFormPrevisualizar *>(w); p && p->isVisible())
            p->close();
}

const QDateTime kFecha(QDate(2024, 2, 29), QTime(17, 45));

} // namespace

TEST(EnviarInformeTest, PrintsTheCallersRowsInTheirOrderWithTheHeaderTexts)
{
    Cargadas rows;
    // The filter names 40 first, yet the printout must read 30, 10, 40: it chooses rows without
    // ordering them, and 20 drops out.
    rows.setCodeFilter(CodeFilter::parse("Codigo=40 OR Codigo=10 OR Codigo=30"));
    // The checks live in a callback, so without this flag a window that never opened would pass
    // unnoticed.
    bool ran = false;
    onWindow([&](TFormEnviar &w) {
        ran = true;
        EXPECT_EQ(w.windowTitle(), "Enviar");
        // A destination offers the message kind beside the reports.
        ASSERT_EQ(w.ComboBoxTip->count(), 2);
        EXPECT_EQ(w.ComboBoxTip->currentText(), "Informe");
        EXPECT_EQ(w.ListBoxMod->item(0)->text(), "Listado abreviado");
        EXPECT_EQ(w.ListBoxMod->item(1)->text(), "Listado detallado");
        EXPECT_FALSE(w.ButtonOpciones->isVisibleTo(&w));
        EXPECT_FALSE(w.MemoMen->isVisibleTo(&w));
        w.EditNot->setText("Revisar");
        for (int model : {0, 1}) {
            w.ListBoxMod->setCurrentRow(model);
            w.ButtonPresentacion->click();
            // Inside the callback an ASSERT returns only from the callback; onWindow then still
            // closes the window.
            ASSERT_NE(w.informeSeleccionado()->prepared(), nullptr);
            const QString cnd = model == 0 ? " | Sub/agente: 12" : "";
            EXPECT_EQ(w.informeSeleccionado()->prepared()->trace(),
                      "Página 1\n"
                      "PageHeader: Fecha: 29/02/2024 | Hora: 17:45 | Usuario: ADMIN | Revisar" +
                          cnd +
                          "\n"
                          "Detail: 30 | 45,00\nDetail: 10 | 15,00\nDetail: 40 | 60,00\n");
            closePreviews();
        }
        EXPECT_TRUE(w.isVisible());
    });
    EnviarInforme(
        &rows, "ADMIN", "Sub/agente: 12", kFecha, kFecha, "600123123",
        {reportClass<ListaRecibos>("TQRRecLisA"), reportClass<ListaSinCondiciones>("TQRRecLisD")},
        nullptr);
    EXPECT_TRUE(ran);
    // One stop and one restart for each of the two models presented.
    EXPECT_EQ(rows.disabled, 2);
    EXPECT_EQ(rows.enabled, 2);
}

TEST(EnviarInformeTest, ControlsComeBackWhenPreparingFails)
{
    Cargadas rows;
    int errors = 0;
    // Counts the failure where it would otherwise be reported to the user. It captures a local
    // variable, so it is removed before the test returns.
    ui::setExceptionHandler([&](std::exception_ptr, QWidget *) { ++errors; });
    QDialog opciones;
    onWindow([&](TFormEnviar &w) {
        EXPECT_TRUE(w.ButtonOpciones->isVisibleTo(&w));
        w.ButtonPresentacion->click();
        EXPECT_TRUE(w.isVisible());
        // A null override cursor means that no busy cursor is left behind after the failure.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    });
    EnviarInforme(&rows, "ADMIN", "", kFecha, kFecha, "", {reportClass<ListaRota>("TQRRota")},
                  &opciones);
    ui::setExceptionHandler(nullptr);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(rows.disabled, 1);
    // The restart must match the stop even though the preparation threw.
    EXPECT_EQ(rows.enabled, 1);
}

TEST(EnviarInformeTest, MessageKindWithADestination)
{
    Cargadas rows;
    // This window is never shown, which is why the checks use isVisibleTo: isVisible would be
    // false for every control of a hidden window.
    TFormEnviar w(nullptr, &rows, "ADMIN", "", kFecha, kFecha, "600123123",
                  {reportClass<ListaRecibos>("TQRRecLisA")}, nullptr);
    w.MuestraTipo();
    ASSERT_EQ(w.ComboBoxTip->count(), 2);
    EXPECT_EQ(w.ComboBoxTip->itemText(1), "Mensaje");
    w.ComboBoxTip->setCurrentIndex(1);
    w.MuestraTipo();
    EXPECT_EQ(w.ComboBoxDis->currentText(), "Parlex SMS");
    EXPECT_EQ(w.LabelMod->text(), "Mensaje");
    EXPECT_EQ(w.EditDes->text(), "600123123");
    EXPECT_TRUE(w.CheckBoxAcu->isVisibleTo(&w));
    EXPECT_FALSE(w.ButtonPresentacion->isVisibleTo(&w));
    // No gateway wired: no send button.
    EXPECT_FALSE(w.ButtonEnviar->isVisibleTo(&w));

    QStringList sent;
    // The suffix is added only when a receipt is asked for, so the plain entry expected below also
    // shows that the box starts unticked.
    w.EnviaMensaje = [&](const QString &to, const QString &text, bool acuse) {
        sent << to + ":" + text + (acuse ? ":acuse" : "");
        return true;
    };
    // Setting the sender does not refresh the window by itself; the send button appears on this
    // call.
    w.MuestraTipo();
    EXPECT_TRUE(w.ButtonEnviar->isVisibleTo(&w));
    EXPECT_EQ(w.LabelCar->text(), "0/160");
    EXPECT_FALSE(w.ButtonEnviar->isEnabled());
    // Ten characters over the limit: the text must be cut to 160, the counter must follow, and the
    // button must wake up now that there is something to send.
    w.MemoMen->setPlainText(QString(170, 'x'));
    EXPECT_EQ(w.MemoMen->toPlainText().size(), 160);
    EXPECT_EQ(w.LabelCar->text(), "160/160");
    EXPECT_TRUE(w.ButtonEnviar->isEnabled());
    w.MemoMen->setPlainText("Su recibo vence mañana");

    QStringList boxes;
    // Answers Yes to every box and keeps its text, so the confirmation and the result of each
    // sending end up in boxes in order.
    ui::setAnswerHook([&](const ui::MessageRequest &r) {
        boxes << r.text;
        return int(ui::Yes);
    });
    w.ButtonEnviar->click();
    // The second sender fails without recording anything, so sent keeps its single entry while
    // boxes gains a second pair, ending in the failure text.
    w.EnviaMensaje = [](const QString &, const QString &, bool) { return false; };
    w.ButtonEnviar->click();
    ui::setAnswerHook(nullptr);
    EXPECT_EQ(sent, QStringList({"600123123:Su recibo vence mañana"}));
    EXPECT_EQ(boxes, QStringList({"¿Enviar mensaje?", "Envío realizado correctamente.",
                                  "¿Enviar mensaje?", "Envío no realizado."}));
}
