#pragma once
// The trial balance window of the working fiscal year: the selection (opening, period,
// regularisation or closing entry, levels, accumulated figures), the result with its totals,
// and its report.

#include "platform/report/Report.h"
#include "platform/sys/Money.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class TFrameCmpFilCta;
class TFrameFilFecConta;

namespace db {
class DataSource;
class Query;
} // namespace db
namespace ui {
class DBGrid;
}

// The trial balance's selection.
class TFormSumSalSeleccion : public QDialog
{
    Q_OBJECT
public:
    explicit TFormSumSalSeleccion(QWidget *owner = nullptr);
    void done(int r) override;
    void CambiaAsientos();

    QComboBox *ComboBoxPer;
    QCheckBox *CheckBoxAcu;
    TFrameCmpFilCta *FrameCmpFilCta;
    TFrameFilFecConta *FrameFilFecConta;
    std::array<QCheckBox *, 13> CheckBoxNivel{}; // 1 to 12
    QPushButton *BitBtnAceptar, *BitBtnCerrar;
};

// The printed trial balance over the window's result.
class TQRSumSal : public report::Report
{
public:
    TQRSumSal(db::Query &bal, const QString &leyenda, const QStringList &totales);

private:
    std::unique_ptr<report::RowSource> m_filas;
};

class TFormSumaSaldo : public QWidget
{
    Q_OBJECT
public:
    explicit TFormSumaSaldo(QWidget *owner = nullptr);
    ~TFormSumaSaldo() override;

    // Computes the trial balance of a selection into the window's result.
    void Calcula(const TFormSumSalSeleccion &sel);
    void Balance(); // "&Balance": selection, then Calcula
    void Enviar();
    void MuestraTotales();

    db::Query &Bal() { return *m_bal; }
    Money TotalD, TotalH, TotalDA, TotalHA; // euros
    QString Leyenda;

    ui::DBGrid *DBGrid;
    QPushButton *BitBtnBalance, *BitBtnActualizar, *BitBtnEnviar, *BitBtnCerrar;
    QLabel *LabelD, *LabelH, *LabelS, *LabelDA, *LabelHA, *LabelSA;

protected:
    void keyReleaseEvent(QKeyEvent *e) override;

private:
    std::unique_ptr<db::Query> m_bal;
    std::unique_ptr<db::DataSource> m_fuente;
};

extern QPointer<TFormSumaSaldo> FormSumaSaldo;
void VentanaSumaSaldo();
