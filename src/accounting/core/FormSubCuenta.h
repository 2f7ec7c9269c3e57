#pragma once
// "Subcuentas": the sub-accounts of the working year (the Cuenta rows with Aux), as a record
// page, a table of monthly balances, a chart of them and a list filtered by a code range.

#include "accounting/core/Subcuentas.h"
#include "ui/FormNavegable.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;
class TBarraBusqueda;
class TComboBusqueda;

namespace QtCharts {
}
class QChart;
class QLineSeries;

namespace db {
class Database;
class DataSource;
class Dataset;
class Table;
} // namespace db
namespace ui {
class DBEdit;
class DBGrid;
} // namespace ui

class TFormSubCuenta : public TFormNavegable
{
    Q_OBJECT
public:
    explicit TFormSubCuenta(QWidget *parent = nullptr);
    ~TFormSubCuenta() override;

    db::Table &Mas() const { return *m_mas; }

    // After the pending-edit prompt, shows the sub-account of that code (a code not found
    // leaves the current one) and applies the chosen order again.
    void LocalizaCuenta(const QString &codigo);
    // Reads the order and default town of new sub-accounts from the user's settings.
    void LeeOpciones(const QString &archivo = {});
    TOpcionesSubCuenta Opciones() const { return m_opciones; }

    // The list's filter text ("Aux" and the code range) and its readable form.
    QString Filtro() const { return m_filtro; }
    QString Leyenda() const { return m_leyenda; }
    void AplicarFiltro(const QString &desde, const QString &hasta);
    void QuitarFiltro();

    void Nuevo() override;
    bool Guardar() override;
    void Eliminar() override;
    void Imprimir() override;

    // The monthly balances as the "&Saldo" page shows them.
    Meses Saldos() const;

    QTabWidget *Paginas;
    QCheckBox *CheckAcumulado;
    QTableWidget *TablaSaldos;
    QChart *Grafico;
    QLineSeries *SerieDebe, *SerieHaber, *SerieSaldo;
    ui::DBGrid *GridLista;
    QComboBox *ComboDesde, *ComboHasta;
    QPushButton *BotonAplicar, *BotonQuitar;
    ui::DBEdit *EditCuenta, *EditTitulo, *EditNif, *EditVia, *EditPostal, *EditCuentaApo;
    TComboBusqueda *ComboPoblacion;
    QLabel *LabelProvincia, *LabelApoyo, *LabelDebe, *LabelHaber, *LabelSaldo;
    TBarraBusqueda *Barra;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void construye();
    void enlazaEventos();
    void refresca();
    void ordena(int orden);
    void postalCambiado();
    void poblacionCambiada();
    void llenaRangos();

    db::Database &m_libros;
    std::unique_ptr<db::Table> m_mas;
    db::DataSource *m_ds;
    QString m_filtro = QStringLiteral("Aux");
    QString m_leyenda;
    TOpcionesSubCuenta m_opciones;
    bool m_justoInsertado = false;
    bool m_enGeografia = false;
    bool m_mostrada = false;
};

extern QPointer<TFormSubCuenta> FormSubCuenta;
// The main window's action: the single window, brought forward when open.
TFormSubCuenta *VentanaSubcuentas();
