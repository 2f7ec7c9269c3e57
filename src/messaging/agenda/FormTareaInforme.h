#pragma once
// The task report: tasks of any user found by assigned user, start period, state, client
// and link kind, in a sortable grid; opens them and their records, prints and exports them.

#include "platform/ui/WrappingToolBar.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QScrollArea;
class QToolBar;
class QMenu;
class TFrameComboBoxVer;
class TFrameMultiSelVer;
class TFramePeriodoVer;
namespace db {
class DataSource;
class Query;
} // namespace db
namespace ui {
class Action;
class DBGrid;
} // namespace ui

class TFormTareaInforme : public QWidget
{
    Q_OBJECT
public:
    explicit TFormTareaInforme(QWidget *parent = nullptr);
    ~TFormTareaInforme() override;

    // "Aplicar &filtro": false when nothing was found or the period was refused.
    bool AplicarFiltro();
    void QuitarFiltro();
    void Abrir();
    void Imprimir();
    void Exportar();
    void AbreCliente();
    void AbreGestionCliente();
    void AbreRelacionado();
    // Orders the list by a column's field and marks it.
    void Ordena(const QString &campo);
    // The statement of the last search.
    QString Sentencia() const;

    // Asks where the export goes; empty cancels (replaceable by tests).
    std::function<QString(QWidget *)> PideArchivo;

    TFrameMultiSelVer *FrameUsuario = nullptr, *FrameCliente = nullptr;
    TFramePeriodoVer *FramePeriodo = nullptr;
    TFrameComboBoxVer *FrameEstado = nullptr, *FrameEnlace = nullptr;
    QScrollArea *PanelCriterios = nullptr;
    std::unique_ptr<db::Query> qTarea;
    db::DataSource *dsTarea = nullptr;
    ui::DBGrid *DBGridTarea = nullptr;
    ui::WrappingToolBar *BarraHerramientas = nullptr;
    QMenu *pmTarea = nullptr;
    ui::Action *ActionFiltro = nullptr, *ActionQuitar = nullptr, *ActionAbrir = nullptr,
               *ActionImprimir = nullptr, *ActionExportar = nullptr, *ActionCliente = nullptr,
               *ActionGestionCliente = nullptr, *ActionRelacionado = nullptr,
               *ActionCerrar = nullptr, *ActionAyuda = nullptr;

private:
    void construye();
    void habilita();
    void filaActual();
    void abreLista(); // the base statement, the conditions and the order
    QString m_orden = QStringLiteral("mas.FechaHoraInicio");
    QString m_condiciones;
};
