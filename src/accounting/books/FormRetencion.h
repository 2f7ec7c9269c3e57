#pragma once
// "Retenciones": the commissions and the withholdings on them of the settlements settled
// between two settlement dates, totalled per insurer, provider or sub-agent, with the list
// report and its print dialog.

#include "accounting/core/ImprimirContable.h"
#include "platform/report/Report.h"
#include "platform/sys/Money.h"

#include <QDate>
#include <QPointer>
#include <QWidget>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace db {
class Database;
class DataSource;
class Query;
} // namespace db
namespace ui {
class DBGrid;
}

// Whose settlements: the order of the window's "Informe de" list.
enum class InformeRetencion { Companias, Proveedores, Subagentes };

// The query of a kind over the settlements settled ("T" or "C") between two dates, both
// included: one row per party with its code, withholdings and commissions.
QString ConsultaRetencion(InformeRetencion tipo);

// The list report of the window's result, titled with the kind's text.
class TQRRetLis : public report::Report
{
public:
    TQRRetLis(const report::MemoryRowSource &filas, const QString &tipo, const QString &desde,
              const QString &hasta);

private:
    report::MemoryRowSource m_filas;
};

class TFormRetencion : public QWidget
{
    Q_OBJECT
public:
    explicit TFormRetencion(QWidget *owner = nullptr);
    ~TFormRetencion() override;

    // "Se&l.": the dates checked, the query run and totalled; false when nothing is open.
    bool Selecciona();
    void Imprimir(); // "&Impr.", only while a result is open
    bool Abierto() const;
    db::Query &Resultado() { return *m_q; }
    int Entidades() const { return m_n; }
    Money Comisiones() const { return m_com; } // euros
    Money Retenciones() const { return m_ret; }
    // The result's rows with their names, as the report prints them.
    void CopiaFilas(report::MemoryRowSource &filas);

    QComboBox *ComboInforme;
    QLineEdit *EditDesde, *EditHasta;
    ui::DBGrid *Grid;
    QLabel *LabelEntidades, *LabelComisiones, *LabelRetenciones;
    QPushButton *BotonSeleccionar, *BotonImprimir, *BotonAyuda, *BotonCerrar;

protected:
    void keyReleaseEvent(QKeyEvent *e) override;

private:
    void cierra(); // the result closed and the totals blanked
    void muestraTotales();

    std::unique_ptr<db::Query> m_q;
    db::DataSource *m_ds = nullptr;
    int m_n = 0;
    Money m_com, m_ret;
};

extern QPointer<TFormRetencion> FormRetencion;

// The print dialog: "Listado" only.
class TFormRetImprimir : public TFormContableImprimir
{
    Q_OBJECT
public:
    explicit TFormRetImprimir(TFormRetencion *ventana);
};

void AbreRetencion();
