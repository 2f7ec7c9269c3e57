#pragma once
// "Asientos": the journal entries of the working set of books, a header with its lines. It
// numbers new entries, refuses unbalanced ones and dates outside the year, keeps the
// monthly totals of the sub-accounts with the lines (both written in the save's one unit of
// work, so that a cancelled edit leaves the totals as the saved lines give them), sorts the
// lines of a saved entry, proposes the balancing amount and the counterpart line, applies
// predefined entries, filters and searches, and opens the invoice, the sub-account or the
// source document of an entry.

#include "platform/sys/Money.h"
#include "platform/ui/FilterRow.h"

#include "ui/FormNavegable.h"

#include <QPointer>
#include <QString>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TBarraBusqueda;

namespace db {
class Database;
class DataSource;
class Dataset;
class Field;
class Query;
class Table;
} // namespace db
namespace ui {
class DBComboBox;
class DBDateEdit;
class DBEdit;
class DBGrid;
class LazyPage;
} // namespace ui

class TFormAsiento : public TFormNavegable
{
    Q_OBJECT
public:
    explicit TFormAsiento(QWidget *parent = nullptr);
    ~TFormAsiento() override;

    db::Table &Asi() const { return *m_asi; }
    db::Table &Ast() const { return *m_ast; }
    db::DataSource *FuenteLineas() const { return m_dsAst; }

    // Moves to an entry by Codigo / by number / by its source document, after the
    // pending-edit prompt; LocalizaDocumento closes the window when there is none.
    void LocalizaCodigo(qint64 codigo);
    void LocalizaNumero(int numero);
    bool LocalizaDocumento(const QString &TD, int ND);

    // The commands of the buttons.
    void Nuevo() override;
    bool Guardar() override; // "&Arch." without its message; false when refused
    void Cancelar() override;
    bool HayCambios() const override;
    void Eliminar() override;
    // A new line; with a remembered counterpart that line is kept at once and, when
    // continuar, another one started. A new entry is stored only when saved with its lines.
    void NuevaLinea(bool continuar = true);
    void Imprimir() override;

    // Filter of the list page; empty when none.
    QString Filtro() const { return m_filtro; }
    QString Leyenda() const { return m_leyenda; }
    using Criterios = ui::FilterRow::Values;
    Criterios CriteriosFiltro() const;
    void AplicarFiltro();
    void QuitarFiltro();
    // Applies predefined entry codigo to the new entry (nothing when it was saved before).
    void AplicaPredefinido(int codigo);

    Money Descuadre() const { return m_descuadre; }

    // Widgets the tests drive.
    QTabWidget *Paginas = nullptr;
    ui::DBGrid *GridLineas = nullptr;
    QLineEdit *EditPredefinido = nullptr;
    QComboBox *ComboPredefinido = nullptr;
    QPushButton *BotonFactura = nullptr, *BotonSubcuenta = nullptr, *BotonVer = nullptr;
    TBarraBusqueda *Barra = nullptr;
    QLabel *LabelDescuadre = nullptr, *LabelTitulo = nullptr, *LabelSaldo = nullptr,
           *LabelDptPry = nullptr;
    // The list page's, made when the page first shows or the filter is first used: null
    // until then.
    ui::DBGrid *GridLista = nullptr;
    ui::FilterRow FilaFiltro;
    ui::LazyPage *PaginaLista = nullptr;

protected:
    void keyReleaseEvent(QKeyEvent *e) override;

private:
    void construye();
    void construyeLista(QWidget *pagina);
    void enlazaEventos();
    void antesDeGuardarCabecera(db::Dataset &ds);
    void compruebaFecha(db::Dataset &ds);
    void aplicaLineas();
    void ordenaLineas(qint64 cabecera);
    void calculaDescuadre();
    void olvidaLinea();
    void muestraLinea();
    void ordena(int orden);
    void reposiciona(const std::function<bool()> &busca);
    bool esNormal() const;
    void lineaNueva(db::Dataset &l);
    void validaCuenta(db::Field &f, const QString &texto);

    db::Database &m_libros;
    std::unique_ptr<db::Table> m_asi, m_ast;
    db::DataSource *m_dsAsi, *m_dsAst;
    QString m_filtro, m_leyenda;
    Money m_descuadre;
    bool m_justoInsertado = false;
    bool m_borrandoTodo = false;
    bool m_guardando = false;
    // Remembered values of the last saved line.
    QString m_concepto, m_contra, m_doc;
    int m_dpto = 0, m_pyt = 0;
    bool m_cerrado = false;
    // The scratch table of the lines' order was made ready (and may hold rows).
    bool m_ordenPreparado = false;
};

extern QPointer<TFormAsiento> FormAsiento;
// The main window's action: the single window, brought forward when open.
TFormAsiento *VentanaAsientos();
