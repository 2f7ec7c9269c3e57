#pragma once
// The group and intermediate accounts of the working year's chart (the sub-accounts have
// their own window): a browse window with its search strip and verb buttons, the record
// dialog that adds, changes or shows one account, and the accounts' list report.

#include "platform/report/Report.h"

#include <QDialog>
#include <memory>

class QPushButton;
class TFrameBotVer;
class TFrameBusHor;

namespace db {
class DataSource;
class Table;
} // namespace db
namespace ui {
class DBEdit;
class DBGrid;
} // namespace ui

class TFormCuenta : public QDialog
{
    Q_OBJECT
public:
    explicit TFormCuenta(QWidget *owner = nullptr);
    ~TFormCuenta() override;

    db::Table &Mas() const { return *m_mas; }
    ui::DBGrid *DBGridMas;
    TFrameBusHor *FrameBusHor;
    TFrameBotVer *FrameBotVer;

private:
    std::unique_ptr<db::Table> m_mas;
    db::DataSource *m_fuente;
};

// The record dialog of one account, over the window's data source.
class TFormCueFicha : public QDialog
{
    Q_OBJECT
public:
    TFormCueFicha(QWidget *owner, db::DataSource *fuente);

    ui::DBEdit *DBEditCuenta, *DBEditTitulo;
    QPushButton *ButtonCancelar, *ButtonArchivar, *ButtonCerrar;

    void done(int r) override;

private:
    db::DataSource *m_fuente;
};

// "Listado cuentas": the accounts in the window's order and filter.
class TQRCueLis : public report::Report
{
public:
    explicit TQRCueLis(db::Table &cuentas);

private:
    report::MemoryRowSource m_filas;
};

// The main window's action: the window, modally.
void VentanaCuentas();
