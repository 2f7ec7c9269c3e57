#pragma once
// The saved-filter windows of the policy, receipt and claim lists: the filters kept by
// name with their conditions, the condition dialog with the value editor of each field, and
// "&Filtrar", which hands the list the predicate of the current filter (values bound).

#include "core/FiltroGuardado.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace db {
class DataSource;
class Query;
class Table;
} // namespace db
namespace ui {
class DBDateEdit;
class DBEdit;
class DBGrid;
} // namespace ui

// What distinguishes one list's filter window: its names, captions and fields.
struct DeclaracionFiltro
{
    QString nombre;       // "FormPolFiltro"
    QString titulo;       // "Filtro Pólizas"
    QString pistaFiltrar; // the hint of "&Filtrar"
    const DefinicionFiltro *definicion = nullptr;
};

// One condition in the dialog "Detalle filtro".
class TFormFilDetalle : public QDialog
{
    Q_OBJECT
public:
    TFormFilDetalle(const DefinicionFiltro &def, const CondicionFiltro &c, bool primera,
                    QWidget *parent = nullptr);

    CondicionFiltro condicion() const;
    // Shows the value editor of the chosen field (free text, date mask, fixed list, drop-down).
    void PreparaCriterio();

    QComboBox *ComboBoxOp, *ComboBoxCmp, *ComboBoxCnd;
    QLineEdit *EditCrt;     // free text, with the date mask for masked fields
    QComboBox *ComboBoxCrt; // fixed list
    QComboBox *LookupCrt;   // reference table: its rows, the code stored
    QPushButton *BitBtnAceptar, *BitBtnCerrar;

private:
    void acepta();
    const DefinicionFiltro &m_def;
};

class TFormFiltroGuardado : public QDialog
{
    Q_OBJECT
public:
    explicit TFormFiltroGuardado(const DeclaracionFiltro &decl, QWidget *parent = nullptr);
    ~TFormFiltroGuardado() override;

    // The conditions "&Filtrar" took; empty when the window was left any other way.
    const QList<CondicionFiltro> &resultado() const { return m_resultado; }
    int filtroActual() const;

    // The window's buttons and menu, as the user presses them.
    void Nuevo();
    bool Archivar();
    void Eliminar();
    void MuestraFiltro(int codigo);
    void InsertarCondicion();
    void ModificarCondicion();
    void EliminarCondicion();
    void EliminarTodas();
    void Filtrar();

    QComboBox *ComboBoxFiltros;
    ui::DBEdit *DBEditCodigo, *DBEditNombre;
    ui::DBDateEdit *DBEditFecha;
    ui::DBGrid *DBGridDetalle;
    QPushButton *BitBtnCerrar, *BitBtnNuevo, *BitBtnArchivar, *BitBtnEliminar, *BitBtnFiltrar;

protected:
    void reject() override;

private:
    bool preguntaGuardar();
    void cargaFiltros();
    void abreCondiciones();
    void editaCondicion(int codigo, const CondicionFiltro &c, bool primera);
    int condicionActual() const;

    DeclaracionFiltro m_decl;
    std::unique_ptr<db::Table> m_fil;
    std::unique_ptr<db::Query> m_det;
    db::DataSource *m_fuenteFil, *m_fuenteDet;
    QList<CondicionFiltro> m_resultado;
};

// Shows the filter window modally; the predicate of the filter chosen with "&Filtrar" over
// the columns of alias (empty when the window was closed otherwise).
PredicadoFiltro SeleccionaFiltro(const DeclaracionFiltro &decl, const QString &alias = {});
