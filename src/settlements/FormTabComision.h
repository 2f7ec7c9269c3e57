#pragma once
// The commission tables, for reading: the broker's rows of every product of an insurer, and
// the rows of a sub-agent's or collector's commission group, for one insurer or all. Each
// opens the product and prints its table; the rows are edited in the product window.

#include "platform/report/Report.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

class TComboCodigo;

namespace db {
class DataSource;
class Query;
} // namespace db
namespace ui {
class DBGrid;
}

class TFormTabComision : public QWidget
{
    Q_OBJECT
public:
    ~TFormTabComision() override;

    std::unique_ptr<db::Query> Consulta;
    db::DataSource *dsConsulta = nullptr;
    ui::DBGrid *DBGridTabla = nullptr;
    TComboCodigo *ComboCompania = nullptr, *ComboSubagente = nullptr;

    // "Se&l.": runs the table's query; false (after the message) when it cannot or finds none.
    bool Seleccionar();
    void AbreProducto();
    void Imprimir();
    bool Abierta() const;

protected:
    // sub: the sub-agent table (with its drop-down and the collector columns).
    TFormTabComision(bool sub, QWidget *parent);

private:
    std::unique_ptr<report::Report> informe() const;
    bool m_sub;
};

class TFormCiaTabComision : public TFormTabComision
{
    Q_OBJECT
public:
    explicit TFormCiaTabComision(QWidget *parent = nullptr) : TFormTabComision(false, parent) {}
};

class TFormSubTabComision : public TFormTabComision
{
    Q_OBJECT
public:
    explicit TFormSubTabComision(QWidget *parent = nullptr) : TFormTabComision(true, parent) {}
};

// The tables' reports over the rows of an open window's query.
class TQRCiaTabComLis : public report::Report
{
public:
    TQRCiaTabComLis(db::Query &filas, int compania);

private:
    report::MemoryRowSource m_filas;
};

class TQRSubTabComLis : public report::Report
{
public:
    TQRSubTabComLis(db::Query &filas, int subagente);

private:
    report::MemoryRowSource m_filas;
};

void VentanaCiaTabComision();
void VentanaSubTabComision();
