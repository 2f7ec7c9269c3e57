#pragma once
// "Analítica · Departamentos y proyectos": the departments of the working year and, below
// the selected one, its projects, both edited in their grids.

#include <QPointer>
#include <QWidget>
#include <memory>

class QComboBox;
class QLineEdit;

namespace db {
class DataSource;
class Table;
} // namespace db
namespace ui {
class DBGrid;
}

class TFormDptPry : public QWidget
{
    Q_OBJECT
public:
    explicit TFormDptPry(QWidget *parent = nullptr);
    ~TFormDptPry() override;

    db::Table &Dpt() const { return *m_dpt; }
    db::Table &Pry() const { return *m_pry; }

    // "&Insertar" and "&Eliminar" of either grid.
    void InsertaDepartamento();
    void InsertaProyecto();
    void EliminaDepartamento();
    void EliminaProyecto();
    void Ordena(int orden);
    void Busca(const QString &texto);

    ui::DBGrid *GridDpt, *GridPry;
    QLineEdit *EditBuscar;
    QComboBox *ComboOrden;

private:
    std::unique_ptr<db::Table> m_dpt, m_pry;
    db::DataSource *m_dsDpt, *m_dsPry;
    bool m_justoInsertado = false;
};

extern QPointer<TFormDptPry> FormDptPry;
TFormDptPry *VentanaDptPry();
