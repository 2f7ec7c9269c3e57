#pragma once
// "Diario resumen": the journal lines condensed by period (opening, months, regularisation,
// closing) and by account cut to a breakdown level, one period at a time, and printed with
// the totals of the periods before each.

#include "accounting/books/Mayor.h"
#include "platform/report/Report.h"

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
class DBGrid;
}

// "Diario resumen": accounts, dates, level, departments and projects.
class TFormDiaResSeleccion : public QDialog
{
    Q_OBJECT
public:
    TFormDiaResSeleccion(db::Database &libros, const TSeleccionDiaRes &inicial,
                         QWidget *owner = nullptr);
    void done(int r) override; // a level that is not a whole number keeps it open
    TSeleccionDiaRes Seleccion() const;

    QComboBox *ComboCuentaD, *ComboCuentaA, *ComboDptD, *ComboPryD, *ComboDptA, *ComboPryA;
    QLineEdit *EditFechaD, *EditFechaA, *EditNivel;
};

// The printed summary journal, each period on its page.
class TQRDiaRes : public report::Report
{
public:
    TQRDiaRes(db::Database &tmp, const TSeleccionDiaRes &s);

private:
    report::MemoryRowSource m_filas;
};

class TFormDiaResumen : public QWidget
{
    Q_OBJECT
public:
    explicit TFormDiaResumen(QWidget *owner = nullptr);
    ~TFormDiaResumen() override;

    // Builds the summary of a selection and shows the period chosen.
    void Calcula(const TSeleccionDiaRes &s);
    void Diario(); // "&Dro.": selection dialog, then the summary
    void Imprimir();
    // Shows a period (0 opening .. 14 closing) with its totals.
    void MuestraPeriodo(int grupo);

    db::Table &Res() const { return *m_res; }
    Money Debe() const { return m_d; }
    Money Haber() const { return m_h; }

    QComboBox *ComboPeriodo;
    ui::DBGrid *Grid;
    QLabel *LabelD, *LabelH;
    QPushButton *BotonDiario, *BotonImprimir, *BotonCerrar, *BotonAyuda;

protected:
    void keyReleaseEvent(QKeyEvent *e) override;

private:
    void muestraTotales();
    db::Database &m_libros;
    db::Database &m_tmp;
    std::unique_ptr<db::Table> m_res;
    db::DataSource *m_ds;
    TSeleccionDiaRes m_sel;
    bool m_hecho = false;
    Money m_d, m_h;
};

extern QPointer<TFormDiaResumen> FormDiaResumen;
void VentanaDiaResumen();
