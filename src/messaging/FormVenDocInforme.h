#pragma once
// The document report: stored documents found by user, class, link kind, filing date and
// number, in a grid sorted by filing time; opens them and their files, prints the abbreviated
// list and exports the grid.

#include "platform/report/Report.h"
#include "platform/ui/WrappingToolBar.h"

#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QScrollArea;
class QToolBar;
class TFrameFilHorBD;
class TFrameFilHorFecha;
class TFrameFilHorMulBD;
class TFrameFilHorValEntero;
namespace db {
class DataSource;
class Query;
} // namespace db
namespace ui {
class Action;
class DBGrid;
} // namespace ui

class TFormVenDocInforme : public QWidget
{
    Q_OBJECT
public:
    explicit TFormVenDocInforme(QWidget *parent = nullptr);
    ~TFormVenDocInforme() override;

    // "Aplicar &filtro": false when no condition was set, a range was refused or nothing was
    // found.
    bool AplicarFiltro();
    void QuitarFiltro();
    void Imprimir();
    void Exportar();
    void Abrir();
    void Documento();
    QString Sentencia() const;
    QStringList Leyenda; // the conditions' lines of the last search
    int Area = 0;        // permission area of the current row's link kind

    // Asks where the export goes; empty cancels (replaceable by tests).
    std::function<QString(QWidget *)> PideArchivo;

    TFrameFilHorFecha *FrameFecha = nullptr;
    TFrameFilHorValEntero *FrameNumero = nullptr;
    TFrameFilHorMulBD *FrameClase = nullptr, *FrameEnlace = nullptr;
    TFrameFilHorBD *FrameUsuario = nullptr;
    QScrollArea *PanelCriterios = nullptr;
    std::unique_ptr<db::Query> qDoc;
    db::DataSource *dsDoc = nullptr;
    ui::DBGrid *DBGridDoc = nullptr;
    QLabel *LabelTotal = nullptr;
    ui::WrappingToolBar *BarraHerramientas = nullptr;
    ui::Action *ActionFiltro = nullptr, *ActionQuitar = nullptr, *ActionImprimir = nullptr,
               *ActionExportar = nullptr, *ActionAbrir = nullptr, *ActionDocumento = nullptr,
               *ActionCerrar = nullptr, *ActionAyuda = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void construye();
    void ActivaAcciones();
    void filaActual();
    bool m_mostrada = false;
};

// The abbreviated list of the rows found, with the conditions at the foot of each page.
class TQRArchivexLisAbreviado : public report::Report
{
public:
    TQRArchivexLisAbreviado(report::RowSource *lista, const QString &condiciones);
    report::MemoryRowSource Filas;
};
// The list as a report class of the send and print windows.
report::ReportClass ClaseArchivexLisAbreviado(report::RowSource *filas, const QString &condiciones);
