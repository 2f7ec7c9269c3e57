#pragma once
// "Tesorería": the movements of a cash or bank sub-account between two dates in both sets of
// books of the working year, with the period's and the year's totals, and simple movements
// (one amount against one counterpart) entered, changed and deleted as ordinary two-line
// entries through the posting module.

#include "platform/report/Report.h"
#include "platform/sys/Money.h"

#include <QDate>
#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace db {
class DataSource;
class Database;
class Table;
} // namespace db
namespace ui {
class DBComboBox;
class DBGrid;
} // namespace ui

// The sums of a load, in euros.
struct TTotalesTesoreria
{
    Money periodoD, periodoH, cuentaD, cuentaH;
};

// Fills tesore of tmp with the lines of the sub-account between the dates (an invalid date:
// no limit) from set A and, when given, set B, and answers the totals.
TTotalesTesoreria CargaTesoreria(db::Database &a, db::Database *b, db::Database &tmp,
                                 const QString &cuenta, const QDate &desde, const QDate &hasta);

// "Tesorería": sub-account and dates.
class TFormTesSeleccion : public QDialog
{
    Q_OBJECT
public:
    TFormTesSeleccion(db::Database &libros, QWidget *owner = nullptr);
    QString Cuenta() const;
    QDate Desde() const; // invalid: no limit
    QDate Hasta() const; // an unreadable date is 30/12/1899

    QComboBox *ComboCuenta;
    QLineEdit *EditDesde, *EditHasta;
};

// "Tesorería": one movement in the buffer TesAsi.
class TFormTesAsiento : public QDialog
{
    Q_OBJECT
public:
    TFormTesAsiento(db::Database &a, db::Database *b, const QString &tesoreria,
                    QWidget *owner = nullptr);
    ~TFormTesAsiento() override;
    db::Table &Buffer() const { return *m_buf; }
    // "&Arch.": posts the movement; false (the dialog stays open) when refused.
    bool Archiva();

    ui::DBComboBox *ComboAB;
    QLabel *LabelTitulo;

private:
    db::Database &m_a;
    db::Database *m_b;
    db::Database &m_tmp;
    QString m_tesoreria;
    std::unique_ptr<db::Table> m_buf;
    db::DataSource *m_ds;
};

class TQRTes : public report::Report
{
public:
    TQRTes(db::Database &tmp, const QString &seleccion, const QStringList &totales);
};

class TFormTesoreria : public QWidget
{
    Q_OBJECT
public:
    explicit TFormTesoreria(QWidget *owner = nullptr);
    ~TFormTesoreria() override;

    // Reloads the list for the kept sub-account and dates.
    void Carga();
    void Selecciona(const QString &cuenta, const QDate &desde, const QDate &hasta);
    void Extracto();
    void Nuevo();
    void Modificar();
    void Eliminar();
    void Imprimir();
    void IrAsiento();
    void Ver();
    // The dialog of a new or changed movement, filled; the window reloads after it.
    std::function<void(TFormTesAsiento &)> AlEditar;

    db::Table &Tes() const { return *m_tes; }
    const TTotalesTesoreria &Totales() const { return m_tot; }
    // The six totals as shown: period D, H, S, sub-account D, H, S.
    QStringList TextosTotales() const;

    ui::DBGrid *Grid;
    QLabel *LabelPeriodo, *LabelCuenta, *LabelTotal[6];

protected:
    void keyReleaseEvent(QKeyEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void muestraTotales();
    void editaMovimiento(bool nuevo);
    db::Database &m_a;
    std::unique_ptr<db::Database> m_b;
    db::Database &m_tmp;
    std::unique_ptr<db::Table> m_tes;
    db::DataSource *m_ds;
    QString m_cuenta;
    QDate m_desde, m_hasta;
    TTotalesTesoreria m_tot;
    bool m_mostrada = false;
};

extern QPointer<TFormTesoreria> FormTesoreria;
void VentanaTesoreria();
