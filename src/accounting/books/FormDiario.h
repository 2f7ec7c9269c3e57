#pragma once
// The journal book of the working fiscal year: entry lines selected by entry number, date and
// account, sorted, totalled, printed with the sums carried from page to page.

#include "platform/report/Report.h"
#include "platform/sys/Money.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class TFrameCmpFilAsiento;
class TFrameCmpFilCta;
class TFrameFilFecConta;

namespace db {
class DataSource;
class Database;
class Query;
} // namespace db
namespace ui {
class DBGrid;
}

// The journal's selection: entry, date and account ranges and the order.
class TFormDiaSeleccion : public QDialog
{
    Q_OBJECT
public:
    explicit TFormDiaSeleccion(QWidget *owner = nullptr);
    void done(int r) override; // OK checks the frames first

    TFrameCmpFilAsiento *FrameCmpFilAsiento;
    TFrameFilFecConta *FrameFilFecConta;
    TFrameCmpFilCta *FrameCmpFilCta;
    QComboBox *ComboBoxOrd;
    QPushButton *BitBtnAceptar, *BitBtnCerrar;
};

// The printed journal over the window's lines.
class TQRDiaLis : public report::Report
{
public:
    explicit TQRDiaLis(db::Query &lineas);

private:
    std::unique_ptr<report::RowSource> m_filas;
    Money m_d, m_h; // sums of the lines printed so far, in the working currency
};

class TFormDiario : public QWidget
{
    Q_OBJECT
public:
    explicit TFormDiario(QWidget *owner = nullptr);
    ~TFormDiario() override;

    // Builds and opens the journal query from a selection; false (after the message) when
    // it finds no lines.
    bool Consulta(const TFormDiaSeleccion &sel);
    void Diario();     // "&Diario": selection dialog, then the query
    void Actualizar(); // the same query again
    void Enviar();
    void IrAsiento();
    void IrFactura();
    void Totales();
    void MuestraTotales();

    db::Query &Con() { return *m_con; }
    Money TotalD, TotalH; // euros

    ui::DBGrid *DBGrid;
    QPushButton *BitBtnDiario, *BitBtnActualizar, *BitBtnEnviar, *BitBtnAsiento, *BitBtnFactura,
        *BitBtnCerrar;
    QLabel *LabelD, *LabelH, *LabelS;

protected:
    void keyReleaseEvent(QKeyEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    void habilita();
    db::Database *m_emp;
    std::unique_ptr<db::Query> m_con;
    std::unique_ptr<db::DataSource> m_fuente;
};

extern QPointer<TFormDiario> FormDiario;
void VentanaDiario();
