#include "messaging/FormDlgArchivexEnviar.h"

#include "core/DApp.h"
#include "core/Dominio.h"
#include "platform/db/Errors.h"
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
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

bool ImprimeDocumentoArchivex(const QString &fichero, QPrinter &impresora, QWidget *padre)
{
    const QString ext = QFileInfo(fichero).suffix().toUpper();
    if (ext == QLatin1String("PDF") || ext == QLatin1String("DOC")) {
        ui::info(
            QStringLiteral("Para imprimir documentos %1 haga clic en 'Abrir documento'").arg(ext),
            padre);
        return false;
    }
    QImageReader lector(fichero);
    lector.setAutoTransform(true);
    const int paginas = qMax(lector.imageCount(), 1);
    impresora.setFullPage(true);
    QPainter p;
    for (int i = 0; i < paginas; ++i) {
        if (i > 0 && !lector.jumpToImage(i))
            break;
        const QImage imagen = lector.read();
        if (imagen.isNull())
            throw db::Error(QStringLiteral("No se puede leer la imagen %1: %2")
                                .arg(fichero, lector.errorString()));
        if (i == 0) {
            if (!p.begin(&impresora))
                throw db::Error(QStringLiteral("No se puede imprimir en la impresora elegida."));
        } else {
            impresora.newPage();
        }
        // Fitted to the page, at its top left corner.
        const QRect hoja = impresora.pageLayout().fullRectPixels(impresora.resolution());
        const QSize tam = imagen.size().scaled(hoja.size(), Qt::KeepAspectRatio);
        p.drawImage(QRect(QPoint(0, 0), tam), imagen);
    }
    if (p.isActive())
        p.end();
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
    ComboBoxTipo->addItem(QStringLiteral("Impresora"));
    f->addRow(QStringLiteral("Tipo de salida"), ComboBoxTipo);
    ComboBoxDispositivo = new QComboBox(this);
    ComboBoxDispositivo->setObjectName(QStringLiteral("ComboBoxDispositivo"));
    ComboBoxDispositivo->addItems(report::installedPrinters());
    ComboBoxDispositivo->setCurrentIndex(report::currentPrinterIndex());
    f->addRow(QStringLiteral("Dispositivo de salida"), ComboBoxDispositivo);
    v->addLayout(f);
    LabelExplica = new QLabel(QStringLiteral("Haga clic en el botón 'Enviar' para imprimir el "
                                             "documento en el dispositivo seleccionado."),
                              this);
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
    resize(460, 170);
}

void TFormDlgArchivexEnviar::Enviar()
{
    ui::guarded(this, [this] {
        ui::HourglassGuard reloj;
        const int elegida = ComboBoxDispositivo->currentIndex();
        if (elegida >= 0)
            report::setCurrentPrinterIndex(elegida);
        QPrinter impresora(QPrinter::HighResolution);
        if (elegida >= 0)
            impresora.setPrinterName(ComboBoxDispositivo->currentText());
        ImprimeDocumentoArchivex(Fichero, impresora, this);
    });
    accept();
}

void EnviaDocumentoArchivex(QWidget *padre, int documento)
{
    const QDateTime fecha =
        DApp->Base()
            .scalar(QStringLiteral("SELECT FechaHora FROM tblDocumento WHERE IDDocumento = :d"),
                    {{QStringLiteral("d"), documento}})
            .toDateTime();
    if (!fecha.isValid())
        return;
    TFormDlgArchivexEnviar d(padre);
    d.Fichero = RutaDocumento(documento, fecha.date());
    ui::EjecutaModal(d);
}

namespace {
// The documents tabs of the record windows send through this dialog.
const bool regEnvio = [] {
    ServiciosDeEnlace().enviaDocumento = EnviaDocumentoArchivex;
    return true;
}();
} // namespace
