#pragma once
// The design windows of the balance sheet and of the profit and loss account: the designs of
// the data directory with their lines, kept by the user; master designs are read-only and
// can be duplicated. Also their print dialog and report.

#include "Disenos.h"
#include "platform/report/Report.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace db {
class DataSource;
class Table;
} // namespace db
namespace ui {
class DBEdit;
class DBGrid;
class DBMemo;
} // namespace ui

class TFormConBalance : public QDialog
{
    Q_OBJECT
public:
    TFormConBalance(TipoBalance tipo, QWidget *owner = nullptr);
    ~TFormConBalance() override;

    void Nuevo();
    void Archivar();
    void Eliminar();
    void Duplicar();
    void Imprimir();
    // Gives the lines of the current design the orders 1 to n in their present order; the
    // line primero goes first among lines of the same order.
    void Renumera(int primero = 0);
    // Moves to a design by its code (after the pending-edit prompt).
    void Situa(int codigo);
    void CargaBuscar();

    db::Table &Dis() { return *m_dis; }
    db::Table &Lin() { return *m_lin; }

    QComboBox *ComboBuscar, *ComboTipo;
    ui::DBEdit *EditTitulo;
    ui::DBMemo *MemoNota;
    ui::DBGrid *DBGridLin;
    QPushButton *BitBtnNuevo, *BitBtnArchivar, *BitBtnEliminar, *BitBtnOpciones, *BitBtnImprimir,
        *BitBtnAyuda, *BitBtnDuplicar, *BitBtnCerrar;

protected:
    void reject() override;

private:
    bool maestro() const;
    void muestraTipo();
    TipoBalance m_tipo;
    std::unique_ptr<db::Table> m_dis, m_lin;
    std::unique_ptr<db::DataSource> m_dsDis, m_dsLin;
    bool m_sinRenumerar = false;
};

// The printed designs: each design's lines by side.
class TQRConBalFic : public report::Report
{
public:
    // codigo 0: every design; porTitulo orders the designs by title, else by number.
    TQRConBalFic(TipoBalance tipo, int codigo, bool porTitulo);

private:
    report::MemoryRowSource m_filas;
};

// The print dialog of the designs.
class TFormConBalImprimir : public QDialog
{
    Q_OBJECT
public:
    TFormConBalImprimir(TipoBalance tipo, int codigo, QWidget *owner = nullptr);
    std::unique_ptr<TQRConBalFic> Informe() const;

    QComboBox *ComboBoxInf, *ComboBoxOrd;
    QCheckBox *CheckBoxTodo;
    QPushButton *BitBtnImprimir, *BitBtnPrev, *BitBtnCerrar;

private:
    TipoBalance m_tipo;
    int m_codigo;
};

void AbreConSit(QWidget *owner);
void AbreConPG(QWidget *owner);
