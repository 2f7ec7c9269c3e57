/*
 * Shows a prepared report on screen, one page at a time, with zoom, printer setup and printing.
 * TQRPreview is the scrolling area that holds the printer, page number and zoom, and its inner
 * widget paints from them. TFormPrevisualizar puts buttons and labels around it and refreshes the
 * labels after each command. Signals sent while setPrinter runs drive the title, page label and
 * progress panel, so the form must be connected first. The free functions at the end create the
 * window, give it a printer and show it maximized.
 */
#include "FormPrevisualizar.h"

#include "platform/report/Report.h"
#include "platform/ui/ErrorReport.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

// ---------------------------------------------------------------------------------------------
// TQRPreview

// The page itself: painted at the zoom straight from the prepared pages, so that only
// the visible part is drawn however large the zoom.
class TQRPreview::PageView : public QWidget
{
public:
    explicit PageView(TQRPreview *owner) : QWidget(owner), m_owner(owner)
    {
        // Under this attribute Qt does not clear the background, so paintEvent must fill the
        // exposed area itself, even when there is no page to draw.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        p.fillRect(event->rect(), Qt::white);
        report::ReportPrinter *printer = m_owner->printer();
        if (!printer || !printer->pages() || m_owner->pageNumber() < 1)
            return;
        const double z = m_owner->zoom() / 100.0;
        p.scale(z, z);
        // The preview counts pages from 1 and renderPage from 0. The last argument is pixels per
        // millimetre at 100 %, about 3.78 at 96 dpi; the zoom is applied by the painter's scale
        // alone.
        printer->pages()->renderPage(p, m_owner->pageNumber() - 1, logicalDpiX() / 25.4);
    }

private:
    TQRPreview *m_owner;
};

TQRPreview::TQRPreview(QWidget *parent) : QScrollArea(parent), m_view(new PageView(this))
{
    setBackgroundRole(QPalette::Dark);
    setAlignment(Qt::AlignCenter);
    setWidget(m_view);
    // The view keeps the size relayout gives it; if the area resized it, the zoom would no longer
    // set the page size.
    setWidgetResizable(false);
    relayout();
}

// Replaces the printer and starts at its first page. A null printer lets go of the current one and
// sends no signals. With a printer, progress goes to 100 at once because its pages are already
// prepared, and pageAvailable follows only if there is at least one page.
void TQRPreview::setPrinter(std::shared_ptr<report::ReportPrinter> printer)
{
    m_printer = std::move(printer);
    // Page 0 means no page, which paintEvent leaves blank.
    m_page = 0;
    relayout();
    if (!m_printer)
        return;
    emit progressUpdate(100);
    if (pageCount() > 0) {
        m_page = 1;
        m_view->update();
        emit pageAvailable(1);
    }
}

int TQRPreview::pageCount() const
{
    return m_printer ? m_printer->pageCount() : 0;
}

// The paper size in screen pixels, with A4 standing in while there are no pages. At 96 dpi, 210 x
// 297 mm comes to about 793.7 x 1122.5 pixels.
QSizeF TQRPreview::pageSizeAt100() const
{
    QSizeF mm(210, 297);
    if (m_printer && m_printer->pages())
        mm = m_printer->pages()->paperSize;
    const double s = m_view->logicalDpiX() / 25.4;
    return mm * s;
}

void TQRPreview::relayout()
{
    const QSizeF sz = pageSizeAt100() * (m_zoom / 100.0);
    // Rounds to the nearest pixel and keeps at least one each way, so a tiny zoom never gives an
    // empty widget.
    m_view->resize(std::max(1, int(sz.width() + 0.5)), std::max(1, int(sz.height() + 0.5)));
    m_view->update();
}

// A percentage outside 2 to 2000 is refused and the present zoom stays, which the buttons rely on
// when they step too far.
bool TQRPreview::setZoom(int percent)
{
    if (percent < 2 || percent > 2000)
        return false;
    m_zoom = percent;
    relayout();
    return true;
}

// Takes the tighter of the two ratios, less a 4 pixel margin, and truncates it so the page does
// not outgrow the view. For A4 at 96 dpi in a 1000 x 804 viewport the ratios are 1.25 and 0.71,
// which gives 71 %.
void TQRPreview::zoomToFit()
{
    const QSizeF page = pageSizeAt100();
    const QSize view = viewport()->size();
    const double z =
        std::min((view.width() - 4) / page.width(), (view.height() - 4) / page.height());
    setZoom(std::clamp(int(z * 100), 2, 2000));
}

void TQRPreview::zoomToWidth()
{
    const QSizeF page = pageSizeAt100();
    // Room for the vertical scroll bar is taken off beforehand, since a page at full width is
    // usually taller than the view.
    const int width = viewport()->width() - verticalScrollBar()->sizeHint().width() - 4;
    setZoom(std::clamp(int(width / page.width() * 100), 2, 2000));
}

// Only the picture changes here; the caller updates its own page label.
bool TQRPreview::setPageNumber(int page)
{
    if (page < 1 || page > pageCount())
        return false;
    m_page = page;
    m_view->update();
    return true;
}

// ---------------------------------------------------------------------------------------------
// TFormPrevisualizar

namespace {

QPushButton *boton(QWidget *parent, QBoxLayout *layout, const QString &caption, const QString &hint)
{
    auto *b = new QPushButton(caption, parent);
    b->setToolTip(hint);
    // Tab reaches the button but a click does not move the focus to it.
    b->setFocusPolicy(Qt::TabFocus);
    layout->addWidget(b);
    return b;
}

} // namespace

TFormPrevisualizar::TFormPrevisualizar(QWidget *owner) : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("FormPrevisualizar"));
    // The window frees itself on closing, so a pointer to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Preparando preimpresión ..."));

    auto *barra = new QHBoxLayout;
    ButtonAnterior =
        boton(this, barra, QStringLiteral("&Anterior"), QStringLiteral("Mostrar página anterior"));
    ButtonSiguiente = boton(this, barra, QStringLiteral("&Siguiente"),
                            QStringLiteral("Mostrar siguiente página"));
    LabelPagina = new QLabel(QStringLiteral("0 / 0"), this);
    LabelPagina->setMinimumWidth(70);
    LabelPagina->setAlignment(Qt::AlignCenter);
    barra->addWidget(LabelPagina);
    ButtonCompleta =
        boton(this, barra, QStringLiteral("C&ompleta"), QStringLiteral("Mostrar página completa"));
    ButtonAncho =
        boton(this, barra, QStringLiteral("A&ncho"), QStringLiteral("Mostrar ancho de página"));
    ButtonAmpliada =
        boton(this, barra, QStringLiteral("A&mpliada"), QStringLiteral("Mostrar página ampliada"));
    ButtonMenos =
        boton(this, barra, QStringLiteral("-"), QStringLiteral("Reducir vista de página"));
    LabelZoom = new QLabel(QStringLiteral("100 %"), this);
    LabelZoom->setMinimumWidth(60);
    LabelZoom->setAlignment(Qt::AlignCenter);
    barra->addWidget(LabelZoom);
    ButtonMas = boton(this, barra, QStringLiteral("+"), QStringLiteral("Aumentar vista de página"));
    ButtonConf = boton(this, barra, QStringLiteral("Con&f."),
                       QStringLiteral("Configurar dispositivo de salida (impresora, fax, ...)"));
    ButtonEnviar = boton(this, barra, QStringLiteral("En&viar"),
                         QStringLiteral("Enviar a dispositivo de salida (impresora, fax, ...)."));
    ButtonCerrar =
        boton(this, barra, QStringLiteral("&Cerrar"), QStringLiteral("Cerrar ventana preliminar"));
    barra->addStretch(1);

    QRPreview = new TQRPreview(this);

    PanelProgreso = new QWidget(this);
    auto *pie = new QHBoxLayout(PanelProgreso);
    pie->setContentsMargins(0, 0, 0, 0);
    ProgressBar = new QProgressBar(PanelProgreso);
    ProgressBar->setRange(0, 100);
    pie->addWidget(ProgressBar);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(barra);
    layout->addWidget(QRPreview, 1);
    layout->addWidget(PanelProgreso);

    // On page 1 this asks for page 0, which setPageNumber refuses; the next button is stopped the
    // same way past the last page.
    connect(ButtonAnterior, &QPushButton::clicked, this, [this] {
        QRPreview->setPageNumber(QRPreview->pageNumber() - 1);
        actualizaPagina();
    });
    connect(ButtonSiguiente, &QPushButton::clicked, this, [this] {
        QRPreview->setPageNumber(QRPreview->pageNumber() + 1);
        actualizaPagina();
    });
    connect(ButtonCompleta, &QPushButton::clicked, this, [this] {
        QRPreview->zoomToFit();
        actualizaZoom();
    });
    connect(ButtonAncho, &QPushButton::clicked, this, [this] {
        QRPreview->zoomToWidth();
        actualizaZoom();
    });
    connect(ButtonAmpliada, &QPushButton::clicked, this, [this] {
        QRPreview->setZoom(100);
        actualizaZoom();
    });
    // Steps down by ten; from 10 the result is 0, which setZoom refuses, so the view stays at 10.
    connect(ButtonMenos, &QPushButton::clicked, this, [this] {
        if (QRPreview->zoom() != 0)
            QRPreview->setZoom(QRPreview->zoom() - 10);
        actualizaZoom();
    });
    connect(ButtonMas, &QPushButton::clicked, this, [this] {
        if (QRPreview->zoom() != 200)
            QRPreview->setZoom(QRPreview->zoom() + 10);
        actualizaZoom();
    });
    connect(ButtonConf, &QPushButton::clicked, this, [this] {
        ui::guarded(this, [this] {
            if (QRPreview->printer())
                QRPreview->printer()->printSetup(this);
        });
    });
    connect(ButtonEnviar, &QPushButton::clicked, this, [this] {
        ui::guarded(this, [this] {
            if (QRPreview->printer())
                QRPreview->printer()->print();
        });
    });
    connect(ButtonCerrar, &QPushButton::clicked, this, &QWidget::close);
    // Connected here because setPrinter emits both signals during its own call, and a later
    // connection would miss them.
    connect(QRPreview, &TQRPreview::pageAvailable, this, &TFormPrevisualizar::paginaDisponible);
    connect(QRPreview, &TQRPreview::progressUpdate, this, &TFormPrevisualizar::progreso);
}

TFormPrevisualizar::~TFormPrevisualizar() = default;

void TFormPrevisualizar::setPrinter(std::shared_ptr<report::ReportPrinter> printer)
{
    QRPreview->setPrinter(std::move(printer));
}

void TFormPrevisualizar::actualizaPagina()
{
    LabelPagina->setText(
        QStringLiteral("%1 / %2").arg(QRPreview->pageNumber()).arg(QRPreview->pageCount()));
}

void TFormPrevisualizar::actualizaZoom()
{
    LabelZoom->setText(QStringLiteral("%1 %").arg(QRPreview->zoom()));
}

// Replaces the "Preparando" title once there is a page to show; the labels read the preview's
// state, not the argument.
void TFormPrevisualizar::paginaDisponible(int page)
{
    Q_UNUSED(page);
    actualizaPagina();
    if (QRPreview->printer())
        setWindowTitle(QRPreview->printer()->title());
    actualizaZoom();
}

void TFormPrevisualizar::progreso(int percent)
{
    ProgressBar->setValue(percent);
    if (percent >= 100)
        PanelProgreso->hide();
}

void TFormPrevisualizar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The fit needs the viewport's size, so it is done on showing rather than in the constructor;
    // it replaces the zoom in force.
    QRPreview->zoomToFit();
    actualizaZoom();
}

void TFormPrevisualizar::closeEvent(QCloseEvent *event)
{
    // The window lets go of the printer object before it is freed.
    QRPreview->setPrinter(nullptr);
    QWidget::closeEvent(event);
}

// ---------------------------------------------------------------------------------------------

namespace {

// With no main window it returns null, and the preview then opens without an owner.
QWidget *ventanaPrincipal()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow *>(w))
            return w;
    return nullptr;
}

// The printer is set before showing, so the first fit in showEvent already uses the report's paper
// size.
TFormPrevisualizar *abre(std::shared_ptr<report::ReportPrinter> printer, bool conEnvio)
{
    auto *form = new TFormPrevisualizar(ventanaPrincipal());
    form->setPrinter(std::move(printer));
    form->ButtonConf->setVisible(conEnvio);
    form->ButtonEnviar->setVisible(conEnvio);
    // Opened from a dialog that stays open (the print dialog, for another model), the
    // preview goes above it and is used there; the dialog comes back when it closes.
    if (QApplication::activeModalWidget())
        form->setWindowModality(Qt::ApplicationModal);
    form->showMaximized();
    return form;
}

} // namespace

// The result is valid only until the user closes the window, which deletes itself.
TFormPrevisualizar *Previsualiza(std::shared_ptr<report::ReportPrinter> printer)
{
    return abre(std::move(printer), true);
}

TFormPrevisualizar *PrevisualizaSinEnviar(std::shared_ptr<report::ReportPrinter> printer)
{
    return abre(std::move(printer), false);
}

// Makes a separate printer object at each call, from the report's prepared pages and chosen
// printer, ready for either preview function.
std::shared_ptr<report::ReportPrinter> ImpresoraDe(const report::Report &report)
{
    return std::make_shared<report::ReportPrinter>(report.prepared(), report.printerIndex);
}
