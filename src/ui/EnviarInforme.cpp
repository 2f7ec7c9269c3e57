/*
 * Runs a modal window that prints or previews one of several report models, or sends a short text
 * through a sender plugged in from elsewhere. EnviarInforme builds the window, connects the sender
 * and calls MuestraTipo before showing it; MuestraTipo arranges the controls for the chosen kind,
 * loads the models the first time and passes on to MuestraDispositivo. Ejecuta then reads the kind
 * and device combos to decide between the report and the message. While a report runs, the
 * caller's rows have their controls stopped, and the report works on a copy of them unless it
 * reads them directly.
 */
#include "EnviarInforme.h"

#include "FormImprimir.h"
#include "FormPrevisualizar.h"
#include "core/TrabajoEnCurso.h"
#include "platform/report/ReportPrinter.h"
#include "platform/sys/Formats.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/HourglassGuard.h"
#include "platform/ui/Modal.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The counter's initial text in the constructor, "0/160", spells this limit out and has to change
// with it.
constexpr int kMaxMensaje = 160;

// These texts are both what the combos show and what MuestraTipo, MuestraDispositivo and Ejecuta
// compare against, so the combos must be filled from these constants.
const QString kInforme = QStringLiteral("Informe");
const QString kMensaje = QStringLiteral("Mensaje");
const QString kImpresora = QStringLiteral("Impresora");
const QString kSms = QStringLiteral("Parlex SMS");

// Takes the classes up to the first empty one and ten at the most: with an empty entry in third
// place two are kept, whatever follows it.
QList<report::ReportClass> clasesValidas(const QList<report::ReportClass> &informes)
{
    QList<report::ReportClass> out;
    for (const report::ReportClass &c : informes) {
        if (!c || out.size() == 10)
            break;
        out << c;
    }
    return out;
}

// Finds the owner for the send window: the content of the active MDI child, the child frame itself
// when it has no content, or the main window when no child is active. Without a main window the
// answer is nullptr and the dialog has no owner.
QWidget *hijaActiva()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *main = qobject_cast<QMainWindow *>(w);
        if (!main)
            continue;
        if (auto *area = main->findChild<QMdiArea *>())
            if (QMdiSubWindow *sub = area->activeSubWindow())
                return sub->widget() ? sub->widget() : sub;
        return main;
    }
    return nullptr;
}

// The caller's grid stops following the rows while the report runs, whatever happens.
class ControlesParados
{
public:
    // A null source is accepted, since a report can be sent without caller's rows; both ends then
    // do nothing.
    explicit ControlesParados(report::RowSource *datos) : m_datos(datos)
    {
        if (m_datos)
            m_datos->disableControls();
    }
    ~ControlesParados()
    {
        if (!m_datos)
            return;
        // An exception leaving a destructor would end the program, so it stops here. The order is
        // restored before the controls are enabled, so that they wake to rows already back in
        // place.
        try {
            // A report that ordered the rows where they are gives them back in their order.
            m_datos->orderBy({});
        } catch (...) {
            // the report's outcome is what the user sees; the order is read again on sorting
        }
        m_datos->enableControls();
    }
    // A copy would enable the controls a second time when destroyed.
    ControlesParados(const ControlesParados &) = delete;
    ControlesParados &operator=(const ControlesParados &) = delete;

private:
    report::RowSource *m_datos;
};

} // namespace

// Builds the controls and the kind combo, but leaves the device combo, the destinations and the
// models empty and nothing hidden. MuestraTipo must run once before the window is shown, as
// EnviarInforme does.
TFormEnviar::TFormEnviar(QWidget *owner, report::RowSource *datos, const QString &usuario,
                         const QString &condiciones, const QDateTime &fecha, const QDateTime &hora,
                         const QString &destino, const QList<report::ReportClass> &informes,
                         QDialog *opciones)
    : QDialog(owner), m_datos(datos), m_usuario(usuario), m_condiciones(condiciones),
      m_clases(clasesValidas(informes)), m_opciones(opciones)
{
    setObjectName(QStringLiteral("FormEnviar"));
    setWindowTitle(QStringLiteral("Enviar"));
    // Turned into text once here, so the report header carries the date and time handed in by the
    // caller, not those of printing.
    m_fecha = sys::formatDateTime(QStringLiteral("dd/mm/yyyy"), fecha);
    m_hora = sys::formatDateTime(QStringLiteral("hh:nn"), hora);
    // A default only: the member is public and can be replaced before a report is run.
    PideArchivoPdf = PideArchivoPdfDialogo;

    ComboBoxTip = new QComboBox(this);
    ComboBoxDis = new QComboBox(this);
    ComboBoxDes = new QComboBox(this);
    EditDes = new QLineEdit(destino, this);
    EditDes->setReadOnly(true);
    ListBoxMod = new QListWidget(this);
    MemoMen = new QPlainTextEdit(this);
    MemoMen->installEventFilter(this);
    EditNot = new QLineEdit(this);
    auto *labelTip = new QLabel(QStringLiteral("&Tipo de envío"), this);
    labelTip->setBuddy(ComboBoxTip);
    auto *labelDis = new QLabel(QStringLiteral("&Dispositivo"), this);
    labelDis->setBuddy(ComboBoxDis);
    auto *labelDes = new QLabel(QStringLiteral("Destino"), this);
    labelDes->setBuddy(ComboBoxDes);
    LabelMod = new QLabel(QStringLiteral("Modelos disponibles"), this);
    LabelMod->setBuddy(ListBoxMod);
    LabelCar = new QLabel(QStringLiteral("0/160"), this);
    LabelNot = new QLabel(QStringLiteral("Anotación para mostrar en todas las páginas"), this);
    LabelNot->setBuddy(EditNot);
    CheckBoxAcu = new QCheckBox(QStringLiteral("Ac&use de entrega"), this);

    ButtonOpciones = new QPushButton(QStringLiteral("&Opciones de informe"), this);
    ButtonEnviar = new QPushButton(QStringLiteral("En&viar"), this);
    ButtonEnviar->setDefault(true);
    ButtonPresentacion = new QPushButton(QStringLiteral("&Presentación preliminar"), this);
    ButtonCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);

    auto *grid = new QGridLayout;
    grid->addWidget(labelTip, 0, 0);
    grid->addWidget(ComboBoxTip, 1, 0);
    grid->addWidget(labelDis, 0, 1);
    grid->addWidget(ComboBoxDis, 1, 1);
    grid->addWidget(labelDes, 2, 0, 1, 2);
    grid->addWidget(ComboBoxDes, 3, 0, 1, 2);
    grid->addWidget(EditDes, 4, 0, 1, 2);
    grid->addWidget(CheckBoxAcu, 5, 0, 1, 2);
    grid->addWidget(LabelMod, 6, 0);
    grid->addWidget(LabelCar, 6, 1, Qt::AlignRight);
    grid->addWidget(ListBoxMod, 7, 0, 1, 2);
    grid->addWidget(MemoMen, 8, 0, 1, 2);
    grid->addWidget(LabelNot, 9, 0, 1, 2);
    grid->addWidget(EditNot, 10, 0, 1, 2);
    auto *botones = new QVBoxLayout;
    botones->addWidget(ButtonEnviar);
    botones->addWidget(ButtonPresentacion);
    botones->addWidget(ButtonOpciones);
    botones->addStretch(1);
    botones->addWidget(ButtonCancelar);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(botones);

    // activated comes from the user's choice alone; setting the index from code does not fire it,
    // which is why MuestraTipo has to be called by hand after construction.
    connect(ComboBoxTip, &QComboBox::activated, this, [this] { MuestraTipo(); });
    connect(ComboBoxDis, &QComboBox::activated, this, [this] { MuestraDispositivo(); });
    connect(MemoMen, &QPlainTextEdit::textChanged, this, [this] { cambiaMensaje(); });
    connect(EditDes, &QLineEdit::textChanged, this, [this] { cambiaMensaje(); });
    connect(ButtonOpciones, &QPushButton::clicked, this, [this] {
        // The options dialog belongs to the caller; it is run here but never deleted, and its
        // button stays hidden when there is none.
        if (m_opciones)
            ui::EjecutaModal(*m_opciones);
    });
    connect(ButtonEnviar, &QPushButton::clicked, this, [this] { Ejecuta(false); });
    connect(ButtonPresentacion, &QPushButton::clicked, this, [this] { Ejecuta(true); });
    connect(ButtonCancelar, &QPushButton::clicked, this, &QDialog::reject);

    ComboBoxTip->clear();
    ComboBoxTip->addItem(kInforme);
    // An empty destination withholds the message kind; EnviarInforme passes one when no sender is
    // set.
    if (!destino.isEmpty())
        ComboBoxTip->addItem(kMensaje);
    ComboBoxTip->setCurrentIndex(0);
}

TFormEnviar::~TFormEnviar() = default;

report::Report *TFormEnviar::informe(int modelo) const
{
    // The list's row is used directly as the index, so the list and m_informes must stay parallel.
    // With no current row the index is -1 and the answer is nullptr.
    return modelo >= 0 && modelo < int(m_informes.size()) ? m_informes[modelo].get() : nullptr;
}

report::Report *TFormEnviar::informeSeleccionado() const
{
    return informe(ListBoxMod->currentRow());
}

bool TFormEnviar::eventFilter(QObject *watched, QEvent *event)
{
    // A message is one paragraph: Enter does not start a new line.
    if (watched == MemoMen && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Swallowing the key covers typing only; line breaks that arrive by pasting are turned
        // into spaces in cambiaMensaje.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Holds the message to one line of at most kMaxMensaje characters, then refreshes the counter and
// the send button. It also runs when the destination changes, since the button depends on both
// texts.
void TFormEnviar::cambiaMensaje()
{
    QString texto = MemoMen->toPlainText();
    if (texto.size() > kMaxMensaje || texto.contains(QLatin1Char('\n'))) {
        // Breaks become spaces before the cut, so a pasted text of 170 characters keeps its first
        // 160 and the counter reads 160/160.
        texto = texto.replace(QLatin1Char('\n'), QLatin1Char(' ')).left(kMaxMensaje);
        // Without the block, setPlainText would emit textChanged and enter this method again.
        const QSignalBlocker block(MemoMen);
        MemoMen->setPlainText(texto);
        // setPlainText leaves the cursor at the start; it goes to the end so that typing carries
        // on after the text.
        QTextCursor c = MemoMen->textCursor();
        c.movePosition(QTextCursor::End);
        MemoMen->setTextCursor(c);
    }
    LabelCar->setText(QStringLiteral("%1/%2").arg(texto.size()).arg(kMaxMensaje));
    // The report kind shares this button, so its state is left alone while that kind is chosen.
    if (ComboBoxTip->currentText() == kMensaje)
        ButtonEnviar->setEnabled(!texto.isEmpty() && !EditDes->text().isEmpty());
}

void TFormEnviar::MuestraTipo()
{
    if (ComboBoxTip->currentText() == kInforme) {
        // The models load after a repaint that lets pending messages run.
        const TrabajoEnCurso enCurso(this);
        ui::HourglassGuard reloj;
        ListBoxMod->show();
        MemoMen->hide();
        ComboBoxDis->clear();
        ComboBoxDis->addItem(kImpresora);
        LabelCar->hide();
        LabelNot->show();
        EditNot->show();
        ButtonPresentacion->show();
        ButtonOpciones->setVisible(m_opciones != nullptr);
        ButtonEnviar->show();
        // The message kind may have left the button disabled for an empty text.
        ButtonEnviar->setEnabled(true);
        // Draws the new arrangement before the models are built, which would otherwise hold up the
        // repaint.
        QCoreApplication::processEvents();
        // Models are built once per window; switching to the message and back keeps the same
        // reports and the selected row.
        if (ListBoxMod->count() == 0) {
            CargaModelos(ListBoxMod, m_clases, m_informes);
            ListBoxMod->setCurrentRow(0);
        }
    } else {
        MemoMen->show();
        ListBoxMod->hide();
        ComboBoxDis->clear();
        ComboBoxDis->addItem(kSms);
        LabelCar->show();
        LabelNot->hide();
        EditNot->hide();
        ButtonOpciones->hide();
        ButtonPresentacion->hide();
        // Until the gateway is wired the message cannot be sent from here.
        ButtonEnviar->setVisible(bool(EnviaMensaje));
        // Must come after the kind has changed, because the button's state is set only while the
        // combo reads Mensaje.
        cambiaMensaje();
    }
    ComboBoxDis->setCurrentIndex(0);
    // Called directly because setCurrentIndex does not emit activated.
    MuestraDispositivo();
}

void TFormEnviar::MuestraDispositivo()
{
    if (ComboBoxDis->currentText() == kSms) {
        LabelMod->setText(QStringLiteral("Mensaje"));
        ComboBoxDes->hide();
        EditDes->show();
        CheckBoxAcu->show();
        return;
    }
    LabelMod->setText(QStringLiteral("Modelos disponibles"));
    ComboBoxDes->show();
    EditDes->hide();
    CheckBoxAcu->hide();
    RellenaDestinos(ComboBoxDes);
}

void TFormEnviar::Ejecuta(bool previsualizar)
{
    // Kind and device must match as a pair; a preview asked for a message matches neither branch
    // and does nothing.
    if (ComboBoxTip->currentText() == kInforme && ComboBoxDis->currentText() == kImpresora)
        ejecutaInforme(previsualizar);
    else if (ComboBoxTip->currentText() == kMensaje && ComboBoxDis->currentText() == kSms &&
             !previsualizar)
        enviaMensaje();
}

void TFormEnviar::ejecutaInforme(bool previsualizar)
{
    report::Report *r = informeSeleccionado();
    if (!r)
        return;
    ui::guarded(this, [&] {
        // The caller's controls stay still while its rows are copied and the report runs.
        ControlesParados parados(m_datos);
        const bool impreso =
            ImprimeInforme(this, *r, previsualizar, ComboBoxDes, PideArchivoPdf, [&] {
                // Rows are copied only when the report has a row set of its own, the caller gave
                // rows and the report does not already read those same rows. The copy is made
                // inside the callback, with the controls already stopped.
                if (report::MemoryRowSource *copia = r->clientDataSet();
                    copia && m_datos && !r->readsRowsOf(*m_datos))
                    m_datos->copyRowsTo(*copia);
                r->setCaption(QStringLiteral("QRLabelFec"), QStringLiteral("Fecha: ") + m_fecha);
                r->setCaption(QStringLiteral("QRLabelHor"), QStringLiteral("Hora: ") + m_hora);
                r->setCaption(QStringLiteral("QRLabelUsu"),
                              QStringLiteral("Usuario: ") + m_usuario);
                r->setCaption(QStringLiteral("QRLabelNot"), EditNot->text());
                r->setCaption(QStringLiteral("QRLabelCnd"), m_condiciones);
            });
        // A false answer leaves the window open with its choices, so the user can try again.
        if (impreso)
            accept();
    });
}

void TFormEnviar::enviaMensaje()
{
    if (!EnviaMensaje)
        return;
    if (!ui::confirm(QStringLiteral("¿Enviar mensaje?"), this))
        return;
    bool enviado = false;
    // When the sender throws, guarded has dealt with the error and answers false, so neither
    // result message follows. After either result the window stays open.
    if (!ui::guarded(this, [&] {
            enviado =
                EnviaMensaje(EditDes->text(), MemoMen->toPlainText(), CheckBoxAcu->isChecked());
        }))
        return;
    if (enviado)
        ui::info(QStringLiteral("Envío realizado correctamente."), this);
    else
        ui::error(QStringLiteral("Envío no realizado."), this);
}

// Holds the one sender shared by the program. The messaging subsystem assigns through the returned
// reference; while it is empty, the message kind is not offered.
std::function<bool(const QString &, const QString &, bool, int)> &EnvioMensajeInforme()
{
    static std::function<bool(const QString &, const QString &, bool, int)> f;
    return f;
}

void EnviarInforme(report::RowSource *datos, const QString &usuario, const QString &condiciones,
                   const QDateTime &fecha, const QDateTime &hora, const QString &destino,
                   const QList<report::ReportClass> &informes, QDialog *opciones)
{
    // The message kind is offered when the gateway's sending is part of the program.
    const auto &envio = EnvioMensajeInforme();
    // The pointer turns null if the window is destroyed by other means, for instance along with
    // its owner.
    QPointer<TFormEnviar> form =
        new TFormEnviar(hijaActiva(), datos, usuario, condiciones, fecha, hora,
                        envio ? destino : QString(), informes, opciones);
    // Capturing envio by reference is sound because it names the static inside
    // EnvioMensajeInforme, which outlives the window.
    if (envio)
        form->EnviaMensaje = [datos, &envio](const QString &d, const QString &t, bool acuse) {
            // The register row belongs to the caller's current row.
            int cliente = 0;
            // The client is read at the moment of sending; with no rows, at the end of them or
            // without a Codigo field it stays 0.
            if (datos && !datos->eof() && datos->hasField(QStringLiteral("Codigo")))
                cliente = datos->value(QStringLiteral("Codigo")).toInt();
            return envio(d, t, acuse, cliente);
        };
    // Deletes the window on every way out, exceptions included; if it is already gone the pointer
    // is null and the delete has no effect.
    struct Release
    {
        QPointer<TFormEnviar> &form;
        ~Release() { delete form.data(); }
    } release{form};
    // Pending events run inside this call, so the window is tested again before it is shown.
    form->MuestraTipo();
    if (form)
        ui::EjecutaModal(*form);
}
