/*
 * Sends a stored document either to a printer or out by e-mail, from one dialog whose output type
 * picks the branch. The entry function finds the document's date and title, works out the path and
 * the mail name, and puts them in the dialog's public fields before running it. Printing reads the
 * file as an image and paints it page by page. Mailing opens a second dialog that builds the
 * message and gives it straight to the SMTP call, and the code here stores no register row for it.
 */
#include "messaging/FormDlgArchivexEnviar.h"

#include "core/DApp.h"
#include "core/Dominio.h"
#include "messaging/EnvioCorreo.h"
#include "platform/db/Errors.h"
#include "platform/report/PrintJob.h"
#include "platform/report/ReportPrinter.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/HourglassGuard.h"
#include "ui/FormRegistro.h"
#include "ui/Modal.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

bool ImprimeDocumentoArchivex(const QString &fichero, QPrinter &impresora, QWidget *padre)
{
    const QString ext = QFileInfo(fichero).suffix().toUpper();
    // The type is judged by the extension alone, in capitals, so "poliza.pdf" and "POLIZA.PDF" are
    // treated alike. Any other extension goes to the image reader.
    if (ext == QLatin1String("PDF") || ext == QLatin1String("DOC")) {
        ui::info(
            QStringLiteral("Para imprimir documentos %1 haga clic en 'Abrir documento'").arg(ext),
            padre);
        return false;
    }
    QImageReader lector(fichero);
    // Applies the orientation stored in the image, so that a photo taken sideways prints upright.
    lector.setAutoTransform(true);
    // The reader answers 0 when the format cannot tell its image count. Taking at least one makes
    // the loop try a read, so a bad file ends in an error and not in an empty job.
    const int paginas = qMax(lector.imageCount(), 1);
    // Puts the origin at the corner of the paper and not of the printable area. The drawing at (0,
    // 0) and the size from fullRectPixels both count on it.
    impresora.setFullPage(true);
    // Created before painting begins and asked only after the painter has ended, so that it spans
    // the whole job.
    const report::PrintJobCheck aceptado(impresora);
    QPainter p;
    for (int i = 0; i < paginas; ++i) {
        if (i > 0 && !lector.jumpToImage(i))
            break;
        const QImage imagen = lector.read();
        if (imagen.isNull())
            throw db::Error(QStringLiteral("No se puede leer la imagen %1: %2")
                                .arg(fichero, lector.errorString()));
        // The painter begins only once the first image has been read, so an unreadable file starts
        // no print job. Beginning already supplies the first page; a newPage() there would put out
        // a blank sheet.
        if (i == 0) {
            if (!p.begin(&impresora))
                throw db::Error(QStringLiteral("No se puede imprimir en la impresora elegida."));
        } else {
            impresora.newPage();
        }
        // Fitted to the page, at its top left corner.
        const QRect hoja = impresora.pageLayout().fullRectPixels(impresora.resolution());
        // Takes the largest size that fits with the proportions kept, enlarging small images too.
        // An image of 1000 x 500 on a page of 2000 x 3000 pixels becomes 2000 x 1000.
        const QSize tam = imagen.size().scaled(hoja.size(), Qt::KeepAspectRatio);
        p.drawImage(QRect(QPoint(0, 0), tam), imagen);
    }
    // Ending the painter closes the job, so it has to come before the check.
    if (p.isActive())
        p.end();
    aceptado.check();
    return true;
}

TFormDlgArchivexEnviar::TFormDlgArchivexEnviar(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormDlgArchivexEnviar"));
    setWindowTitle(QStringLiteral("Enviar documento"));
    auto *v = new QVBoxLayout(this);
    auto *f = new QFormLayout;
    ComboBoxTipo = new QComboBox(this);
    ComboBoxTipo->setObjectName(QStringLiteral("ComboBoxTipo"));
    // The order matters: CambiaTipo() and Enviar() take index 1 as e-mail and anything else as the
    // printer.
    ComboBoxTipo->addItems({QStringLiteral("Impresora"), QStringLiteral("Correo electrónico")});
    f->addRow(QStringLiteral("Tipo de salida"), ComboBoxTipo);
    ComboBoxDispositivo = new QComboBox(this);
    ComboBoxDispositivo->setObjectName(QStringLiteral("ComboBoxDispositivo"));
    f->addRow(QStringLiteral("Dispositivo de salida"), ComboBoxDispositivo);
    v->addLayout(f);
    LabelExplica = new QLabel(this);
    LabelExplica->setWordWrap(true);
    v->addWidget(LabelExplica);
    auto *b = new QHBoxLayout;
    b->addStretch(1);
    BitBtnEnviar = new QPushButton(QStringLiteral("En&viar"), this);
    BitBtnEnviar->setToolTip(QStringLiteral("Enviar documento al dispositivo seleccionado"));
    BitBtnCerrar = new QPushButton(QStringLiteral("&Cerrar"), this);
    b->addWidget(BitBtnEnviar);
    b->addWidget(BitBtnCerrar);
    v->addLayout(b);
    connect(BitBtnEnviar, &QPushButton::clicked, this, &TFormDlgArchivexEnviar::Enviar);
    connect(BitBtnCerrar, &QPushButton::clicked, this, &QDialog::reject);
    connect(ComboBoxTipo, &QComboBox::currentIndexChanged, this,
            &TFormDlgArchivexEnviar::CambiaTipo);
    // Called by hand because the items were added before the signal was connected, so nothing has
    // filled the device list yet.
    CambiaTipo();
    resize(460, 170);
}

void TFormDlgArchivexEnviar::CambiaTipo()
{
    // Both branches fill the same list; without this the entries of the earlier type would stay in
    // it.
    ComboBoxDispositivo->clear();
    if (ComboBoxTipo->currentIndex() == 1) {
        LabelExplica->setText(QStringLiteral("Haga clic en el botón 'Enviar' para crear un mensaje "
                                             "de correo nuevo adjuntando el documento."));
        ComboBoxDispositivo->addItem(QStringLiteral("Correo electrónico - Fichero adjunto"));
        ComboBoxDispositivo->setCurrentIndex(0);
        return;
    }
    LabelExplica->setText(QStringLiteral("Haga clic en el botón 'Enviar' para imprimir el "
                                         "documento en el dispositivo seleccionado."));
    ComboBoxDispositivo->addItems(report::installedPrinters());
    ComboBoxDispositivo->setCurrentIndex(report::currentPrinterIndex());
}

void TFormDlgArchivexEnviar::Enviar()
{
    if (ComboBoxTipo->currentIndex() == 1)
        EnviaPorCorreo();
    else
        Imprime();
    accept();
}

void TFormDlgArchivexEnviar::Imprime()
{
    // ImprimeDocumentoArchivex throws when the file or the printer fails, and an exception must
    // not leave a Qt slot.
    ui::guarded(this, [this] {
        ui::HourglassGuard reloj;
        // The index is -1 when no printer is installed. Then no choice is stored and QPrinter
        // keeps its default. Otherwise the choice is stored for the program as well, and
        // CambiaTipo() offers it again the next time.
        const int elegida = ComboBoxDispositivo->currentIndex();
        if (elegida >= 0)
            report::setCurrentPrinterIndex(elegida);
        QPrinter impresora(QPrinter::HighResolution);
        if (elegida >= 0)
            impresora.setPrinterName(ComboBoxDispositivo->currentText());
        ImprimeDocumentoArchivex(Fichero, impresora, this);
    });
}

void TFormDlgArchivexEnviar::EnviaPorCorreo()
{
    TFormDlgArchivexCorreo d(Fichero, this, NombreAdjunto);
    ui::EjecutaModal(d);
}

// An empty name falls back to the file's own name without its folders. The label shows the name
// the recipient will see, which may differ from the file on disk.
TFormDlgArchivexCorreo::TFormDlgArchivexCorreo(const QString &fichero, QWidget *parent,
                                               const QString &nombre)
    : QDialog(parent), m_fichero(fichero),
      m_nombre(nombre.isEmpty() ? QFileInfo(fichero).fileName() : nombre)
{
    setObjectName(QStringLiteral("FormDlgArchivexCorreo"));
    setWindowTitle(QStringLiteral("Correo electrónico"));
    auto *v = new QVBoxLayout(this);
    auto *f = new QFormLayout;
    EditPara = new QLineEdit(this);
    EditCopia = new QLineEdit(this);
    EditAsunto = new QLineEdit(this);
    f->addRow(QStringLiteral("&Para"), EditPara);
    f->addRow(QStringLiteral("&CC"), EditCopia);
    f->addRow(QStringLiteral("&Asunto"), EditAsunto);
    v->addLayout(f);
    MemoMensaje = new QPlainTextEdit(this);
    MemoMensaje->setPlainText(
        QStringLiteral("Este mensaje contiene un fichero adjunto con documentación."));
    v->addWidget(MemoMensaje, 1);
    LabelAdjunto = new QLabel(QStringLiteral("Adjunto: ") + m_nombre, this);
    v->addWidget(LabelAdjunto);
    auto *b = new QHBoxLayout;
    b->addStretch(1);
    BitBtnEnviar = new QPushButton(QStringLiteral("En&viar"), this);
    BitBtnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    b->addWidget(BitBtnEnviar);
    b->addWidget(BitBtnCancelar);
    v->addLayout(b);
    // Closes only after a successful sending, so a failure leaves the addresses and the text in
    // place for another try.
    connect(BitBtnEnviar, &QPushButton::clicked, this, [this] {
        if (Enviar())
            accept();
    });
    connect(BitBtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    resize(520, 360);
}

bool TFormDlgArchivexCorreo::Enviar()
{
    if (!ConfiguracionCorreoCompleta()) {
        ui::error(QStringLiteral("Configuración para enviar mensaje de correo electrónico "
                                 "incompleta. Vaya a Menú principal -> Utilidades -> "
                                 "Configuración."),
                  this);
        return false;
    }
    // Spaces alone count as empty. The copy address may stay blank.
    if (EditPara->text().trimmed().isEmpty()) {
        ui::error(QStringLiteral("Falta indicar Correo electrónico."), this);
        EditPara->setFocus();
        return false;
    }
    bool ok = false;
    {
        // The inner block ends the hourglass before the result message waits for the user.
        ui::HourglassGuard reloj;
        ok = ui::guarded(this, [&] {
            // The message is built inside the guard as well, because reading the attachment can
            // throw; either failure leaves ok false.
            net::sendMail(AjustesSmtp(),
                          MensajeConFichero(EditPara->text(), EditCopia->text(), EditAsunto->text(),
                                            MemoMensaje->toPlainText(), m_fichero, m_nombre));
        });
    }
    if (ok)
        ui::info(QStringLiteral("Envío realizado correctamente."), this);
    else
        ui::error(QStringLiteral("Envío no realizado."), this);
    return ok;
}

void EnviaDocumentoArchivex(QWidget *padre, int documento)
{
    const db::ResultSet r = DApp->Base().select(
        QStringLiteral("SELECT FechaHora, Documento FROM tblDocumento WHERE IDDocumento = :d"),
        {{QStringLiteral("d"), documento}});
    // An unknown document and one without a date both give an invalid date and end here without a
    // dialog, since the path is derived from the date.
    const QDateTime fecha = r.rows.isEmpty() ? QDateTime() : r.rows.first().value(0).toDateTime();
    if (!fecha.isValid())
        return;
    TFormDlgArchivexEnviar d(padre);
    d.Fichero = RutaDocumento(documento, fecha.date());
    // The first row exists at this point: an empty result has already returned.
    d.NombreAdjunto =
        NombreAdjuntoDocumento(r.rows.first().value(1).toString(), documento, d.Fichero);
    ui::EjecutaModal(d);
}

namespace {
// The documents tabs of the record windows send through this dialog.
const bool regEnvio = [] {
    // Set during static initialisation, so the record windows can call the function through the
    // hook without including this dialog. The constant exists only to run this assignment.
    ServiciosDeEnlace().enviaDocumento = EnviaDocumentoArchivex;
    return true;
}();
} // namespace
