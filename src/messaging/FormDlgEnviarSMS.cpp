/*
 * Builds a dialog that sends one SMS about one record and, once the gateway has accepted it,
 * stores a register row. Doc holds the opened record and the row being prepared in its Reg map,
 * which the recipient panel shares through a pointer. Typing resolves placeholders into that map,
 * and sending reads the subject and text back from it. Control runs from field checks to the
 * length limit, the question, the gateway and finally the stored row, each stage returning early
 * if it fails. An opener is also registered in the table of link services.
 */
#include "FormDlgEnviarSMS.h"

#include "DDoc.h"
#include "EnvioSMS.h"
#include "FormDlgPlx.h"
#include "Marcadores.h"
#include "PanelDestinatario.h"
#include "core/Permisos.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/HourglassGuard.h"
#include "platform/ui/Modal.h"
#include "ui/FormRegistro.h"

#include <QCheckBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTime>
#include <QVBoxLayout>

namespace {

// Permission area asked for when deciding whether the configuration button is shown.
constexpr int kAreaConfiguracion = 141;

} // namespace

// Creates the document and panels, lays them out, connects the signals and only then opens the
// record. With an unrecognised prefix it stops before opening anything, and EnviaSMSRegistro does
// not show the dialog.
TFormDlgEnviarSMS::TFormDlgEnviarSMS(QWidget *owner, const QString &prefijo,
                                     const QString &campoClave, const QVariant &clave)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("FormDlgEnviarSMS"));
    setWindowTitle(QStringLiteral("Enviar SMS"));
    resize(900, 620);
    m_valido = DatosRegistroMensaje(prefijo, &m_reg);
    // Created ahead of the panels because the recipient panel keeps working on Doc->Reg by
    // address; Doc must not be replaced while the panel is in use.
    Doc = std::make_unique<TDDoc>();
    Doc->Reg.insert(QStringLiteral("ES"), QStringLiteral("S"));
    Doc->Reg.insert(QStringLiteral("Tipo"), 3);
    Doc->Reg.insert(QStringLiteral("Medio"), 4);
    Doc->Reg.insert(QStringLiteral("Estado"), QStringLiteral("P"));

    Destinatario = new TPanelDestinatario(this, m_reg, clave.toInt(), &Doc->Reg, false);
    Predefinido = new TPanelPredefinido(this, m_reg.tipoMensaje, true);
    // Needs the predefined-message panel, so that one is built first. The members assigned below
    // are shortcuts to the widgets of this group, not separate ones.
    Mensaje = CreaMensajeSMS(Predefinido);
    EditAsunto = Mensaje.asunto;
    MemoMensaje = Mensaje.texto;
    // Key presses meant for the text box pass through this dialog's eventFilter first.
    MemoMensaje->installEventFilter(this);
    MemoPrevio = Mensaje.previo;
    LabelContador = Mensaje.contador;
    CheckBoxAcuse = Mensaje.acuse;

    auto *para = new QGroupBox(QStringLiteral("Destinatario"));
    auto *gp = new QGridLayout(para);
    Destinatario->Coloca(gp, 0, QStringLiteral("Móvil"));
    gp->setRowStretch(4, 1);

    BitBtnConfigurar = BotonMensajeria("BitBtnConfigurar", "Confi&gurar");
    BitBtnEnviar = BotonMensajeria("BitBtnEnviar", "En&viar");
    BitBtnCancelar = BotonMensajeria("BitBtnCancelar", "&Cancelar");
    auto *botones = new QHBoxLayout;
    botones->addWidget(BitBtnConfigurar);
    botones->addStretch();
    botones->addWidget(BitBtnEnviar);
    botones->addWidget(BitBtnCancelar);
    auto *cuerpo = new QHBoxLayout;
    cuerpo->addWidget(para, 2);
    cuerpo->addWidget(Mensaje.grupo, 3);
    auto *l = new QVBoxLayout(this);
    l->addLayout(cuerpo, 1);
    l->addLayout(botones);

    // The subject has no preview of its own; its resolved form goes straight into the register
    // values, where Enviar picks it up.
    connect(EditAsunto, &QLineEdit::textChanged, this, [this] {
        Doc->Reg.insert(QStringLiteral("Asunto"),
                        ResuelveMarcadores(*Doc, EditAsunto->text(), false, this));
    });
    connect(MemoMensaje, &QPlainTextEdit::textChanged, this, [this] { CambiaTexto(); });
    connect(BitBtnEnviar, &QPushButton::clicked, this, [this] { Enviar(); });
    connect(BitBtnConfigurar, &QPushButton::clicked, this, [this] {
        // The guard covers both building the configuration dialog and running it, so an exception
        // from either is handled here and does not escape into Qt's event loop.
        ui::guarded(this, [this] {
            TFormDlgPlxConfiguracion d(this);
            ui::EjecutaModal(d);
        });
    });
    connect(BitBtnCancelar, &QPushButton::clicked, this, &QDialog::reject);

    BitBtnConfigurar->setVisible(TienePermiso(kAreaConfiguracion, 0));
    if (!m_valido)
        return;
    // The record is opened first because the recipients and the placeholders draw on it. An
    // exception in one step skips those that follow.
    ui::guarded(this, [&] {
        Doc->Abre(m_reg.tablaDDoc, campoClave, clave);
        Doc->Reg.insert(m_reg.enlace, clave.toInt());
        Destinatario->Inicia();
        Predefinido->Carga();
    });
    Predefinido->ComboPredefinido->setFocus();
}

// Kept in this file because the header only forward-declares TDDoc, and unique_ptr needs the
// complete type to delete it.
TFormDlgEnviarSMS::~TFormDlgEnviarSMS() = default;

bool TFormDlgEnviarSMS::eventFilter(QObject *watched, QEvent *event)
{
    // The text is one paragraph: Enter does not start a new line.
    if (watched == MemoMensaje && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Key_Return is the main key and Key_Enter the one on the numeric keypad, so both are
        // caught. Returning true consumes the event and the text box never receives it.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// One call refreshes the message group and returns the text that is stored, so what Enviar later
// sends is the value obtained at the last edit.
void TFormDlgEnviarSMS::CambiaTexto()
{
    Doc->Reg.insert(QStringLiteral("Comentario"), MuestraMensajeSMS(Mensaje, *Doc, this));
}

// Contact and mobile are read from the combos, while subject and text come from Doc->Reg with
// their placeholders already resolved. Nothing in the register is touched until the gateway has
// accepted the message.
void TFormDlgEnviarSMS::Enviar()
{
    const QString contacto = Destinatario->ComboContacto->currentText().trimmed();
    const QString movil = Destinatario->ComboDestino->currentText().trimmed();
    const QString asunto = Doc->Reg.value(QStringLiteral("Asunto")).toString();
    const QString texto = Doc->Reg.value(QStringLiteral("Comentario")).toString();
    // Each entry pairs a failure condition with its message and the widget to focus. The order
    // sets the priority: if both contact and text are missing, only the contact is reported.
    const std::pair<bool, std::pair<const char *, QWidget *>> checks[] = {
        {contacto.isEmpty(),
         {"Introduzca nombre contacto destinatario.", Destinatario->ComboContacto}},
        {movil.isEmpty(), {"Introduzca móvil del destinatario.", Destinatario->ComboDestino}},
        {asunto.isEmpty(), {"Introduzca asunto para el mensaje SMS.", EditAsunto}},
        {texto.isEmpty(), {"Introduzca texto del mensaje SMS.", MemoMensaje}},
    };
    for (const auto &[falla, aviso] : checks)
        if (falla) {
            ui::error(QString::fromUtf8(aviso.first), this);
            aviso.second->setFocus();
            return;
        }
    // The limit applies to the resolved text, since a short placeholder may expand into a long
    // value. A text of exactly kMaxSMS characters passes; one more is refused.
    if (texto.size() > kMaxSMS) {
        ui::error(QStringLiteral("Lonjitud del mensaje no debe ser superior a ") +
                      QString::number(kMaxSMS) + QStringLiteral(" caracteres."),
                  this);
        MemoMensaje->setFocus();
        return;
    }
    if (!ui::confirm(QStringLiteral("¿Enviar mensaje SMS?"), this))
        return;
    bool enviado = false;
    {
        // The guard is confined to this block so the wait cursor is gone before any result message
        // opens.
        ui::HourglassGuard reloj;
        enviado = EnviaSMS(movil, texto, CheckBoxAcuse->isChecked());
    }
    // Returning here leaves no register row and keeps the dialog open with its contents for
    // another try.
    if (!enviado) {
        ui::error(QStringLiteral("Envío no realizado."), this);
        return;
    }
    // The row is stored only now that the gateway took the message.
    Doc->Reg.insert(QStringLiteral("Contacto"), contacto.left(76));
    // Values are cut to a fixed length for the row only; the gateway already received the full
    // ones. A subject of 300 characters, for instance, is stored as its first 255.
    Doc->Reg.insert(QStringLiteral("Destino"), movil.left(255));
    Doc->Reg.insert(QStringLiteral("Asunto"), asunto.left(255));
    Doc->Reg.insert(QStringLiteral("Fecha"), QDate::currentDate());
    Doc->Reg.insert(QStringLiteral("Hora"), QTime::currentTime());
    // Replaces the "P" set in the constructor, now that the message has been accepted.
    Doc->Reg.insert(QStringLiteral("Estado"), QStringLiteral("T"));
    // Registrado changes only if GuardaReg returns normally; on an exception it keeps its previous
    // value and the success message is not shown. The dialog is not closed here.
    if (ui::guarded(this, [this] { Registrado = Doc->GuardaReg(); }))
        ui::info(QStringLiteral("Envío realizado correctamente."), this);
}

void EnviaSMSRegistro(QWidget *owner, const QString &prefijo, const QString &campoClave,
                      const QVariant &clave)
{
    TFormDlgEnviarSMS d(owner, prefijo, campoClave, clave);
    if (d.Valido())
        ui::EjecutaModal(d);
}

namespace {

// Initialising this constant installs the opener during static initialisation, so code using
// ServiciosDeEnlace can open the dialog without including its header.
const bool servicio = [] {
    ServiciosDeEnlace().enviaSMS = [](QWidget *padre, const QString &prefijo, const QString &campo,
                                      const QVariant &clave) {
        EnviaSMSRegistro(padre, prefijo, campo, clave);
    };
    return true;
}();

} // namespace
