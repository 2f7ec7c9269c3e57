#pragma once
// The report preview: one window class in which every report of the program is looked at,
// paged through, zoomed, set up for its printer and printed.

#include "platform/report/ReportPrinter.h"

#include <QScrollArea>
#include <QWidget>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace report {
class Report;
}

// The preview control: shows one page of a printer object at a zoom of 2 to 2000 %.
class TQRPreview : public QScrollArea
{
    Q_OBJECT
public:
    explicit TQRPreview(QWidget *parent = nullptr);

    void setPrinter(std::shared_ptr<report::ReportPrinter> printer);
    report::ReportPrinter *printer() const { return m_printer.get(); }
    int pageCount() const;

    int zoom() const { return m_zoom; }
    // Values outside 2..2000 are refused; answers whether the zoom changed.
    bool setZoom(int percent);
    void zoomToFit();
    void zoomToWidth();

    int pageNumber() const { return m_page; }
    // Pages outside 1..count are refused.
    bool setPageNumber(int page);

signals:
    void pageAvailable(int page);
    void progressUpdate(int percent);

private:
    class PageView;
    QSizeF pageSizeAt100() const; // pixels
    void relayout();

    std::shared_ptr<report::ReportPrinter> m_printer;
    PageView *m_view;
    int m_zoom = 100;
    int m_page = 0;
};

// The preview window ("Preparando preimpresión ..." until its first page is shown).
class TFormPrevisualizar : public QWidget
{
    Q_OBJECT
public:
    explicit TFormPrevisualizar(QWidget *owner = nullptr);
    ~TFormPrevisualizar() override;

    // Links the printer object; the window shows its pages but does not own the report.
    void setPrinter(std::shared_ptr<report::ReportPrinter> printer);

    QPushButton *ButtonAnterior, *ButtonSiguiente, *ButtonCompleta, *ButtonAncho, *ButtonAmpliada,
        *ButtonMenos, *ButtonMas, *ButtonConf, *ButtonEnviar, *ButtonCerrar;
    QLabel *LabelPagina, *LabelZoom;
    QProgressBar *ProgressBar;
    QWidget *PanelProgreso;
    TQRPreview *QRPreview;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void actualizaPagina();
    void actualizaZoom();
    void paginaDisponible(int page);
    void progreso(int percent);
};

// Opens a new preview window for the printer object (owned by the main window, maximised).
TFormPrevisualizar *Previsualiza(std::shared_ptr<report::ReportPrinter> printer);
// The same without printer set-up and printing: the pages can only be looked at.
TFormPrevisualizar *PrevisualizaSinEnviar(std::shared_ptr<report::ReportPrinter> printer);
// The printer object of a prepared report (the report's pages and printer).
std::shared_ptr<report::ReportPrinter> ImpresoraDe(const report::Report &report);
