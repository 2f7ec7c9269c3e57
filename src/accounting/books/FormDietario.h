#pragma once
// "Dietario": the broker's day-to-day income and expenses by category, kept in the data
// directory apart from the double-entry books, with their totals, a filter, the categories'
// window and the printed list.

#include "platform/report/Report.h"
#include "platform/sys/Money.h"

#include "ui/FormNavegable.h"

#include <QDialog>
#include <QPointer>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TBarraBusqueda;

namespace db {
class Database;
class DataSource;
class Table;
} // namespace db
namespace ui {
class DBGrid;
}

// "Cuentas": the daybook's categories.
class TFormDieCuenta : public TFormNavegable
{
    Q_OBJECT
public:
    explicit TFormDieCuenta(QWidget *parent = nullptr);
    ~TFormDieCuenta() override;
    db::Table &Cue() const { return *m_cue; }
    void Nuevo() override;
    bool Guardar() override;
    void Eliminar() override;

    QLineEdit *EditBuscar;

private:
    std::unique_ptr<db::Table> m_cue;
};

// The printed daybook: the entries that pass filtro, in the order of an index of dietario.
class TQRDieLis : public report::Report
{
public:
    TQRDieLis(db::Database &datos, const QString &filtro, const QString &indice,
              const QString &leyenda);
    Money Ingresos, Gastos;

private:
    report::MemoryRowSource m_filas;
};

class TFormDietario : public TFormNavegable
{
    Q_OBJECT
public:
    explicit TFormDietario(QWidget *parent = nullptr);
    ~TFormDietario() override;

    db::Table &Die() const { return *m_die; }

    void Nuevo() override;
    bool Guardar() override;
    void Eliminar() override;
    void Imprimir() override;
    void Cuentas(); // "C&ta."
    void CalculaTotales();
    void AplicarFiltro();
    void QuitarFiltro();
    QString Filtro() const { return m_filtro; }
    QString Leyenda() const { return m_leyenda; }
    Money Ingresos() const { return m_ingresos; }
    Money Gastos() const { return m_gastos; }
    int Apuntes() const { return m_apuntes; }

    ui::DBGrid *Grid;
    QLineEdit *EditFechaD, *EditFechaA;
    QComboBox *ComboCuenta;
    QPushButton *BotonAplicar, *BotonQuitar, *BotonCuentas;
    QLabel *LabelApuntes, *LabelIngresos, *LabelGastos, *LabelSaldo;
    TBarraBusqueda *Barra;

private:
    void construye();
    void recargaCuentas();
    db::Database &m_datos;
    std::unique_ptr<db::Table> m_die;
    db::DataSource *m_ds;
    QString m_filtro, m_leyenda;
    Money m_ingresos, m_gastos;
    int m_apuntes = 0;
};

extern QPointer<TFormDietario> FormDietario;
void VentanaDietario();
