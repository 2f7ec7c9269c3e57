#pragma once
// "Vencimientos · Contabilidad": the collections and payments expected in the working set of
// books, each with the treasury sub-account that will settle it. Marking one as posted
// writes its "VT" entry in the same save; clearing the mark or deleting it removes the entry.

#include "platform/sys/Money.h"

#include "ui/FormNavegable.h"

#include <QDate>
#include <QDialog>
#include <QPointer>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TBarraBusqueda;

namespace db {
class Database;
class DataSource;
class Dataset;
class Table;
} // namespace db
namespace ui {
class DBGrid;
}

// The filter dialog's choice.
struct TSeleccionVto
{
    QString fechaDesde, fechaHasta; // as typed
    QString cuentaDesde, cuentaHasta, tesoDesde, tesoHasta;
    int cobrosPagos = 1; // 0 "Cobros", 1 "Pagos", 2 "Todos"
    bool contabilizados = false;
};
// The filter expression of ConVto and its legend for a choice.
void FiltroVencimientos(const TSeleccionVto &s, QString &expresion, QString &leyenda);

// "Vencimientos": the filter dialog.
class TFormConVtoSeleccion : public QDialog
{
    Q_OBJECT
public:
    explicit TFormConVtoSeleccion(db::Database &libros, const TSeleccionVto &inicial,
                                  QWidget *parent = nullptr);
    TSeleccionVto Seleccion() const;

    QLineEdit *EditFechaDesde, *EditFechaHasta;
    QComboBox *ComboCuentaDesde, *ComboCuentaHasta, *ComboTesoDesde, *ComboTesoHasta,
        *ComboCobrosPagos;
    QCheckBox *CheckContabilizados;
};

class TFormConVencimiento : public TFormNavegable
{
    Q_OBJECT
public:
    explicit TFormConVencimiento(QWidget *parent = nullptr);
    ~TFormConVencimiento() override;

    db::Table &Vto() const { return *m_vto; }

    // After the pending-edit prompt, to the due date of that invoice.
    void LocalizaFactura(int factura);
    // "Pagar" and "Cobrar" of the due dates that pass the filter.
    void CalculaTotales();
    Money Pagar() const { return m_pagar; }
    Money Cobrar() const { return m_cobrar; }
    // Applies a filter dialog's choice.
    void AplicaSeleccion(const TSeleccionVto &s);
    QString Filtro() const { return m_filtro; }
    QString Leyenda() const { return m_leyenda; }

    void Nuevo() override;
    bool Guardar() override;
    void Cancelar() override;
    void Eliminar() override;
    void Imprimir() override;
    void Busca(const QString &texto);

    ui::DBGrid *Grid;
    QLabel *LabelCuenta, *LabelPagar, *LabelCobrar;
    QPushButton *BotonFiltro, *BotonAsiento, *BotonFactura;
    TBarraBusqueda *Barra;

protected:
    void keyReleaseEvent(QKeyEvent *e) override;

private:
    void construye();
    void enlazaEventos();
    void ordena(int orden);
    void muestraCuenta();

    db::Database &m_libros;
    std::unique_ptr<db::Table> m_vto;
    db::DataSource *m_dsVto;
    TSeleccionVto m_seleccion;
    QString m_filtro, m_leyenda;
    Money m_pagar, m_cobrar;
    bool m_justoInsertado = false;
    bool m_borrando = false;
};

extern QPointer<TFormConVencimiento> FormConVencimiento;
TFormConVencimiento *VentanaVencimientos();
