#pragma once
// "Información estadístico-contable": the models 2.1.1, 2.2 and 2.3 and the volume by insurer
// of a year or half-year, computed into the workstation's scratch tables, shown on three tabs
// and printed as TQRInfEstContable.

#include "platform/report/Report.h"

#include <QDateTime>
#include <QWidget>
#include <memory>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
namespace db {
class Table;
class Database;
} // namespace db
namespace ui {
class DBGrid;
}

class TFormVenInfEstContable : public QWidget
{
    Q_OBJECT
public:
    explicit TFormVenInfEstContable(QWidget *parent = nullptr);
    ~TFormVenInfEstContable() override;

    // Proposes the year for a day (ISO week 40 rule), "Anual" and "Total", first tab.
    void FormShow(const QDate &hoy = QDate::currentDate());
    void BitBtnAnaClick();
    // The report set up with the window's titles and stamps.
    std::unique_ptr<report::Report> Informe() const;
    void CierraTablas();

    QComboBox *ComboBoxEje, *ComboBoxInf, *ComboBoxPri;
    QPushButton *BitBtnAna, *BitBtnPre, *BitBtnImp, *BitBtnCer;
    QProgressBar *ProgressBar;
    QTabWidget *PageControl;
    ui::DBGrid *DBGrid211, *DBGridAse, *DBGrid22, *DBGrid23;
    std::unique_ptr<db::Table> tMo211, tMoAse, tMo22, tMo23;

private:
    void abreTablas();
    QDateTime m_analisis;
};

// The printed models: a page header with the window's title and stamps, then the four blocks
// over the scratch tables of the workstation.
class TQRInfEstContable : public report::Report
{
public:
    explicit TQRInfEstContable(db::Database &temp);

private:
    report::MemoryRowSource m_211, m_ase, m_22, m_23;
    db::Database &m_temp;
};
