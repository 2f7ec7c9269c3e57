#pragma once
// The analysis windows: one year of receipts (or a free period, by collector) summed by one
// side, as a pivot grid ("&2 Cuadrante") and a line chart ("&3 Gráfico"), sent as a monthly
// (or collector) report and a chart report. The seven windows share this implementation and
// differ in their definition: query, party frame, pivot and reports.

#include "CuboAnalisis.h"
#include "platform/report/Report.h"

#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QToolButton;
class TFrameFilHorEstRecibo;
class TFrameFilHorForCobro;
class TFrameFilHorMulBD;
class TFrameFilHorTipRecibo;
class TFrameMultiSelTipRamProducto;

// What sets one analysis window apart.
struct DefAnalisis
{
    QString clase, titulo;
    int ayuda = 0;
    bool cobrador = false; // a free period instead of a year; no state filter
    QString select, campoFecha, fijo, estado, partido, leyendaPartido, groupBy, orderBy;
    // The collectors' part of the two-party windows (empty for the others).
    QString select2, campoFecha2, fijo2, estado2, partido2, groupBy2;
    QStringList columnas; // the result's columns as the reports name them
    // Party frame: name field, caption, table.
    QString campoNombre, rotuloParte, tablaParte;
    std::vector<DimensionCubo> dimensiones;
    std::vector<ResumenCubo> resumenes;
    int maxCeldas = 0;
};

// The conditions as the frames left them.
struct CondicionesAnalisis
{
    QString ejercicio;    // as typed
    QString desde, hasta; // collector window, dd/mm/yyyy as typed
    QString tipRecValores, tipRecTexto;
    QString estValores, estTexto;
    QString forCobroValores, forCobroTexto;
    int prodModo = 0; // 0 types, 1 branches, 2 products
    QString prodCodigos, prodCondicion, prodTexto;
    QString parteCodigos, parteTextos;
};

// The window's statement for the conditions, its bound values and its legend lines. A year
// or date that does not read stops with the conversion message.
QString ConsultaAnalisis(const DefAnalisis &def, const CondicionesAnalisis &c, db::Params *params,
                         QStringList *leyenda);
// The legend lines as one delimited text: a line holding a blank, a comma or a control
// character goes between blanks with its inner blanks doubled; lines joined by ",".
QString LeyendaDelimitada(const QStringList &lineas);

class TFormAnalisis : public QWidget
{
    Q_OBJECT
public:
    TFormAnalisis(const DefAnalisis &def, QWidget *parent = nullptr);
    ~TFormAnalisis() override;

    const DefAnalisis &Definicion() const { return m_def; }
    // Room for the pivot bar too, hidden as it is until the cube holds data.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void Limpiar();
    void BitBtnAnaClick();
    void AbrirCubo();
    void BitBtnEnvClick();
    void TabSheetUnoShow();
    // The report classes sent: the monthly or collector report, then the chart report.
    QList<report::ReportClass> Informes();
    // The chart as the report prints it, drawn on white.
    QImage ImagenGrafico(const QSize &tamano = QSize(1600, 900));
    CondicionesAnalisis Condiciones() const;
    report::MemoryRowSource &Filas() { return *m_filas; }

    QTabWidget *PageControl;
    QLineEdit *MaskEditEje = nullptr, *MaskEditPerD = nullptr, *MaskEditPerH = nullptr;
    TFrameFilHorTipRecibo *FrameFilHorTipRecibo;
    TFrameFilHorEstRecibo *FrameFilHorEstRecibo = nullptr;
    TFrameFilHorForCobro *FrameFilHorForCobro;
    TFrameMultiSelTipRamProducto *FrameMultiSelTipRamProducto;
    TFrameFilHorMulBD *FrameParte;
    QPlainTextEdit *MemoLey;
    QLabel *LabelUsu, *LabelFec;
    QPushButton *BitBtnNue, *BitBtnAna, *BitBtnEnv, *BitBtnAyu, *BitBtnCer;
    QTableView *DGMas;
    QChartView *DGFMas;
    QWidget *DPMas;
    QComboBox *ComboResumen;
    std::vector<QComboBox *> CombosEje;
    TCuboAnalisis *DCMas;
    QString Sql;
    db::Params Parametros;
    QDateTime Analisis;

private:
    // The names of the parties whose codes the pivot shows.
    void PonNombres();
    void dibujaGrafico();
    void muestraPivote();
    DefAnalisis m_def;
    std::unique_ptr<report::MemoryRowSource> m_filas;
    bool m_abierto = false;
};

// The seven windows and the definition of each.
const DefAnalisis &DefAnaCiaFacGloSimple();
const DefAnalisis &DefAnaSubFacGloSimple();
const DefAnalisis &DefAnaProFacGloSimple();
const DefAnalisis &DefAnaCiaSitGloSimple();
const DefAnalisis &DefAnaAgeSitGloSimple();
const DefAnalisis &DefAnaProSitGloSimple();
const DefAnalisis &DefAnaCiaFacCobrador();
