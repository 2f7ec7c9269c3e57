/*
 * Shows and drives the mass SMS of one batch: the message editor with a preview, the figures of
 * the run and its progress. On opening, the preview document is set to the first pending
 * recipient, the predefined texts are loaded and a first preparation fills the figures. Editing
 * the text refreshes the preview and the test button but not the figures, which date from the last
 * preparation. Sending therefore prepares again, asks, runs the batch with a progress callback and
 * closes the window.
 */
#include "FormDlgEnvMasivoSMS.h"

#include "DDoc.h"
#include "EnvioSMS.h"
#include "FormDlgPlx.h"
#include "Marcadores.h"
#include "PanelDestinatario.h"
#include "core/DApp.h"
#include "core/Permisos.h"
#include "core/TrabajoEnCurso.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/HourglassGuard.h"
#include "platform/ui/Modal.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

constexpr int kAreaConfiguracion = 141;
constexpr int kAreaPredefinidos = 151;

QString puntos(int n)
{
    return QString::number(n) + QStringLiteral(" puntos");
}

} // namespace

TFormDlgEnvMasivoSMS::TFormDlgEnvMasivoSMS(QWidget *owner, const QString &lote, int tipo)
    : QDialog(owner), m_lote(lote.toInt())
{
    setObjectName(QStringLiteral("FormDlgEnvMasivoSMS"));
    setWindowTitle(QStringLiteral("Envío masivo de mensajes SMS"));
    resize(860, 600);
    // Made before any signal is connected, because CambiaTexto() dereferences it on every change
    // of the text.
    m_doc = std::make_unique<TDDoc>();

    Predefinido = new TPanelPredefinido(this, tipo, true);
    Mensaje = CreaMensajeSMS(Predefinido);
    // These members are second names for the widgets held in Mensaje, not widgets of their own.
    EditAsunto = Mensaje.asunto;
    MemoMensaje = Mensaje.texto;
    MemoPrevio = Mensaje.previo;
    LabelContador = Mensaje.contador;
    CheckBoxAcuse = Mensaje.acuse;
    LabelPrueba = new QLabel(QStringLiteral("Enviar prueba al nº móvil"));
    EditPrueba = new QLineEdit;
    EditPrueba->setObjectName(QStringLiteral("EditPrueba"));

    QGridLayout *gm = Mensaje.grid;
    // The test row goes into the grid that CreaMensajeSMS made, at a fixed row, so a change of
    // rows there has to be matched here. Adding the two widgets to the layout also gives them
    // their parent.
    gm->addWidget(LabelPrueba, 6, 0);
    gm->addWidget(EditPrueba, 6, 1);

    // The situation of the run.
    auto *envio = new QGroupBox(QStringLiteral("Envío"));
    auto *ge = new QGridLayout(envio);
    LabelEnviarA = new QLabel;
    LabelSaldoActual = new QLabel(QStringLiteral("0"));
    LabelDestinatarios = new QLabel(QStringLiteral("0"));
    LabelCoste = new QLabel;
    LabelSaldo = new QLabel;
    LabelEstado = new QLabel;
    LabelEstado->setObjectName(QStringLiteral("LabelEstado"));
    QFont negrita = LabelEstado->font();
    negrita.setBold(true);
    LabelEstado->setFont(negrita);
    LabelProgreso = new QLabel;
    Progreso = new QProgressBar;
    Progreso->setValue(0);
    // Running row of the grid. The heading takes row 0, the four figures rows 1 to 4, the state
    // row 5, the stretch row 6, and the progress label and bar rows 7 and 8. The stretch pushes
    // the progress to the bottom.
    int f = 0;
    ge->addWidget(LabelEnviarA, f++, 0, 1, 2);
    auto fila = [&](const char *rotulo, QLabel *valor) {
        ge->addWidget(new QLabel(QString::fromUtf8(rotulo)), f, 0);
        ge->addWidget(valor, f++, 1, Qt::AlignRight);
    };
    fila("Saldo actual:", LabelSaldoActual);
    fila("Destinatarios:", LabelDestinatarios);
    fila("Coste del envío:", LabelCoste);
    fila("Saldo:", LabelSaldo);
    ge->addWidget(LabelEstado, f++, 0, 1, 2);
    ge->setRowStretch(f++, 1);
    ge->addWidget(LabelProgreso, f++, 0, 1, 2);
    ge->addWidget(Progreso, f++, 0, 1, 2);

    BitBtnConfigurar = BotonMensajeria("BitBtnConfigurar", "Confi&gurar");
    BitBtnPreparar = BotonMensajeria("BitBtnPreparar", "Preparar");
    BitBtnProbar = BotonMensajeria("BitBtnProbar", "Probar");
    BitBtnEnviar = BotonMensajeria("BitBtnEnviar", "En&viar");
    BitBtnCancelar = BotonMensajeria("BitBtnCancelar", "&Cancelar");
    auto *botones = new QHBoxLayout;
    botones->addWidget(BitBtnConfigurar);
    botones->addWidget(BitBtnProbar);
    botones->addStretch();
    botones->addWidget(BitBtnPreparar);
    botones->addWidget(BitBtnEnviar);
    botones->addWidget(BitBtnCancelar);
    auto *cuerpo = new QHBoxLayout;
    cuerpo->addWidget(Mensaje.grupo, 3);
    cuerpo->addWidget(envio, 1);
    auto *l = new QVBoxLayout(this);
    l->addLayout(cuerpo, 1);
    l->addLayout(botones);

    connect(MemoMensaje, &QPlainTextEdit::textChanged, this, [this] { CambiaTexto(); });
    connect(EditPrueba, &QLineEdit::textChanged, this, [this] { ActualizaProbar(); });
    // The buttons that reach the gateway or the database run under ui::guarded, since an exception
    // must not leave a Qt slot.
    connect(BitBtnPreparar, &QPushButton::clicked, this,
            [this] { ui::guarded(this, [this] { Preparar(); }); });
    connect(BitBtnEnviar, &QPushButton::clicked, this,
            [this] { ui::guarded(this, [this] { Enviar(); }); });
    connect(BitBtnProbar, &QPushButton::clicked, this,
            [this] { ui::guarded(this, [this] { Probar(); }); });
    connect(BitBtnConfigurar, &QPushButton::clicked, this, [this] {
        ui::guarded(this, [this] {
            TFormDlgPlxConfiguracion d(this);
            ui::EjecutaModal(d);
        });
    });
    connect(BitBtnCancelar, &QPushButton::clicked, this, &QDialog::reject);

    // Without the configuration permission the whole test row disappears together with the
    // settings button, so no test message can be sent from here.
    const bool configura = TienePermiso(kAreaConfiguracion, 0);
    for (QWidget *w :
         std::initializer_list<QWidget *>{BitBtnConfigurar, LabelPrueba, EditPrueba, BitBtnProbar})
        w->setVisible(configura);
    const bool predefinidos = TienePermiso(kAreaPredefinidos, 0);
    Predefinido->BitBtnNuevo->setVisible(predefinidos);
    Predefinido->BitBtnAbrir->setVisible(predefinidos);
    Predefinido->BitBtnAbrir->setEnabled(false);
    // The signals fire only on a change, so the button's first state is set by hand.
    ActualizaProbar();
    ui::guarded(this, [&] {
        // The preview resolves for the first recipient.
        const int primero =
            DApp->Base()
                .scalar(QStringLiteral("SELECT MIN(Codigo) FROM CorDet WHERE Cor = "
                                       ":c AND Movil <> '' AND Enviado = :e"),
                        {{QStringLiteral("c"), m_lote}, {QStringLiteral("e"), false}})
                .toInt();
        // With no pending recipient MIN gives null, which toInt() turns into 0. The document is
        // opened before the texts are loaded because a text change resolves the preview against
        // it, and Preparar() comes last because it costs the text then in the editor.
        m_doc->Abre(QStringLiteral("Cor"), QStringLiteral("Codigo"), primero);
        Predefinido->Carga();
        Preparar();
    });
    Predefinido->ComboPredefinido->setFocus();
}

// Defined here, where DDoc.h is included, because deleting the TDDoc needs its full type.
TFormDlgEnvMasivoSMS::~TFormDlgEnvMasivoSMS() = default;

void TFormDlgEnvMasivoSMS::CambiaTexto()
{
    // The preview has to be refreshed first: ActualizaProbar() looks at whether it is empty.
    MuestraMensajeSMS(Mensaje, *m_doc, this);
    ActualizaProbar();
}

void TFormDlgEnvMasivoSMS::ActualizaProbar()
{
    BitBtnProbar->setEnabled(!EditPrueba->text().trimmed().isEmpty() &&
                             !MemoPrevio->toPlainText().isEmpty());
}

bool TFormDlgEnvMasivoSMS::Preparar()
{
    ui::HourglassGuard reloj;
    LabelEstado->clear();
    // Logs in to the gateway and resolves the text for each recipient on every call, so it takes
    // time and is not tied to typing.
    const PreparacionSMS p = PreparaEnvioMasivo(m_lote, MemoMensaje->toPlainText(), this);
    // A QProgressBar whose minimum and maximum are both 0 shows a busy animation, so an empty
    // batch gets a maximum of 1.
    Progreso->setMaximum(qMax(1, p.destinatarios));
    Progreso->setValue(0);
    LabelEnviarA->setText(QStringLiteral("Enviar a %1 destinatarios").arg(p.destinatarios));
    LabelSaldoActual->setText(puntos(p.saldo));
    LabelDestinatarios->setText(QString::number(p.destinatarios));
    LabelCoste->setText(puntos(p.coste));
    // Shown even when negative: a credit of 5 against a cost of 8 reads "-3 puntos", next to the
    // state that explains it.
    LabelSaldo->setText(puntos(p.saldo - p.coste));
    LabelEstado->setText(p.estado);
    return p.preparado;
}

void TFormDlgEnvMasivoSMS::Enviar()
{
    // Declared outside the block so that the closing message is shown after the job mark and the
    // hourglass have been released.
    ResultadoMasivo r;
    {
        // Held from the question on: a close that comes with the answer waits for the job.
        const TrabajoEnCurso enCurso(this);
        // Prepares again because the text may have changed since the last time. When that fails
        // nothing is asked, and the window stays open with the reason in its state label.
        if (!Preparar() || !ui::confirm(QStringLiteral("¿Enviar mensajes?"), this))
            return;
        ui::HourglassGuard reloj;
        r = EnviaMasivoSMS(
            m_lote, MemoMensaje->toPlainText(), EditAsunto->text(), CheckBoxAcuse->isChecked(),
            [this](int n, int total) {
                Progreso->setValue(n);
                LabelProgreso->setText(
                    QStringLiteral("Mensajes procesados %1 de %2").arg(n).arg(total));
                // The run blocks this thread, so events are processed here to repaint the bar.
                // User input is held back: a click handled now could start a second run or close
                // the window in the middle of this one.
                QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            },
            this);
    }
    const QString fin = MensajeFinMasivo(r);
    if (r.iniciado && r.fallos == 0)
        ui::info(fin, this);
    else
        ui::warning(fin, this);
    // Closes after failures too. The rows not accepted are still pending, so opening the window on
    // the batch again finds them.
    accept();
}

void TFormDlgEnvMasivoSMS::Probar()
{
    if (!ui::confirm(QStringLiteral("¿Enviar mensaje de prueba?"), this))
        return;
    {
        // Sends the preview, that is the text resolved for the first pending recipient, to the
        // test number. No batch row is marked and no register row is stored.
        ui::HourglassGuard reloj;
        // The result is not shown: the test number's owner sees whether it arrived.
        EnviaSMS(EditPrueba->text().trimmed(), MemoPrevio->toPlainText(),
                 CheckBoxAcuse->isChecked());
    }
    ui::info(QStringLiteral("Envío de prueba finalizado."), this);
}

void EnviaMasivoSMSCorrespondencia(int lote, QWidget *owner)
{
    TFormDlgEnvMasivoSMS d(owner, QString::number(lote), 5);
    ui::EjecutaModal(d);
}
