#pragma once
// The balance-sheet and profit-and-loss windows: a design of the working year's chart
// evaluated for a period of the year, optionally beside the year before and with the B book,
// shown and printed.

#include "Disenos.h"
#include "platform/report/Report.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <memory>

class QCheckBox;
class QComboBox;
class QPushButton;
class TFrameFilFecConta;

namespace db {
class DataSource;
class Query;
} // namespace db
namespace ui {
class DBGrid;
}

// The options of a statement's selection: B book, the year before, the two periods.
class TFrameCmpFilBalOpcion : public QWidget
{
    Q_OBJECT
public:
    explicit TFrameCmpFilBalOpcion(QWidget *parent = nullptr);
    void CambiaAnterior();

    QCheckBox *CheckBoxEB, *CheckBoxEN;
    TFrameFilFecConta *FrameFilFecN, *FrameFilFecN1;
};

// The selection dialog of a statement ("Situación" / "Pérdidas y ganancias").
class TFormBalSeleccion : public QDialog
{
    Q_OBJECT
public:
    TFormBalSeleccion(TipoBalance tipo, QWidget *owner = nullptr);

    TFrameCmpFilBalOpcion *FrameCmpFilBalOpcion;
    QCheckBox *CheckBoxDC;
    QPushButton *BitBtnAceptar, *BitBtnCerrar;
};

// The printed statement over the window's result.
class TQRBalance : public report::Report
{
public:
    TQRBalance(TipoBalance tipo, db::Query &bal, const QString &leyenda, bool anterior);

private:
    std::unique_ptr<report::RowSource> m_filas;
};

class TQRBalSit : public TQRBalance
{
public:
    TQRBalSit(db::Query &bal, const QString &leyenda, bool anterior)
        : TQRBalance(TipoBalance::Situacion, bal, leyenda, anterior)
    {
    }
};

class TQRPerGan : public TQRBalance
{
public:
    TQRPerGan(db::Query &bal, const QString &leyenda, bool anterior)
        : TQRBalance(TipoBalance::PerdidaGanancia, bal, leyenda, anterior)
    {
    }
};

// What the two windows share.
class TFormBalance : public QWidget
{
    Q_OBJECT
public:
    TFormBalance(TipoBalance tipo, QWidget *owner = nullptr);
    ~TFormBalance() override;

    // Fills the design list with the designs of the working year's chart.
    void CargaDisenos();
    // Computes the chosen design for a selection; false when no engine serves its chart.
    bool Calcula(const TFormBalSeleccion &sel);
    void Balance();
    void Enviar();

    db::Query &Bal() { return *m_bal; }
    QString Leyenda;
    bool Anterior = false; // the last run had the year before

    QComboBox *ComboBal;
    ui::DBGrid *DBGrid;
    QPushButton *BitBtnBalance, *BitBtnEnviar, *BitBtnCerrar;

protected:
    void changeEvent(QEvent *e) override;

private:
    void titulosColumnas();
    TipoBalance m_tipo;
    std::unique_ptr<db::Query> m_bal;
    std::unique_ptr<db::DataSource> m_fuente;
};

class TFormSituacion : public TFormBalance
{
    Q_OBJECT
public:
    explicit TFormSituacion(QWidget *owner = nullptr) : TFormBalance(TipoBalance::Situacion, owner)
    {
    }
};

class TFormPerdidaGanancia : public TFormBalance
{
    Q_OBJECT
public:
    explicit TFormPerdidaGanancia(QWidget *owner = nullptr)
        : TFormBalance(TipoBalance::PerdidaGanancia, owner)
    {
    }
};

extern QPointer<TFormSituacion> FormSituacion;
extern QPointer<TFormPerdidaGanancia> FormPerdidaGanancia;
void VentanaSituacion();
void VentanaPerdidaGanancia();
