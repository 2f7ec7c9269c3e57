#pragma once
// "Facturas emitidas y recibidas": the register of the invoices issued and received in the
// working set of books. Saving an invoice writes its own entry ("CFE" or "CFR", numbered by
// the invoice), keeps the monthly totals of its sub-accounts and its due date in step, all
// in the save's one transaction; deleting takes them away with it.

#include "accounting/core/AsientoFactura.h"

#include "platform/ui/FilterRow.h"
#include "ui/FormNavegable.h"

#include <QPointer>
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
class Table;
} // namespace db
namespace ui {
class DBEdit;
class DBGrid;
class LazyPage;
} // namespace ui

class TFormFactura : public TFormNavegable
{
    Q_OBJECT
public:
    explicit TFormFactura(QWidget *parent = nullptr);
    ~TFormFactura() override;

    db::Table &Fac() const { return *m_fac; }

    // After the pending-edit prompt, to the invoice of an entry's source document (false, and
    // the window closed, when there is none) or to the invoice of that Codigo (nearest).
    bool LocalizaDocumento(const QString &TD, int ND);
    void LocalizaCodigo(int codigo);

    void Nuevo() override;
    bool Guardar() override;
    void Eliminar() override;
    void Imprimir() override;
    // The user left "Total" after changing it: the first base is worked back from it.
    void TotalTecleado();
    // The derived amounts of the current invoice.
    TImportesFactura Importes() const;
    void MuestraImportes();

    // The list page's filter; empty when none.
    QString Filtro() const { return m_filtro; }
    using Criterios = ui::FilterRow::Values;
    Criterios CriteriosFiltro() const;
    void AplicarFiltro();
    void QuitarFiltro();
    // The search strip's text in the order chosen.
    void Busca(const QString &texto);

    QTabWidget *Paginas = nullptr;
    ui::DBEdit *EditTotal = nullptr;
    QPushButton *BotonAsiento = nullptr, *BotonVto = nullptr;
    TBarraBusqueda *Barra = nullptr;
    QLabel *LabelIva[3] = {}, *LabelRet = nullptr, *LabelCliPro = nullptr, *LabelVenta = nullptr;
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
    void compruebaObligatorios();
    void antesDeGuardar(db::Dataset &ds);
    void guardaVencimiento(int codigo, const TDatosFactura &f, const QDate &fecha);
    void ordena(int orden);
    TDatosFactura datos() const;

    db::Database &m_libros;
    std::unique_ptr<db::Table> m_fac;
    db::DataSource *m_dsFac;
    QString m_filtro;
    bool m_justoInsertado = false;
    bool m_anadeVto = false;
};

extern QPointer<TFormFactura> FormFactura;
// The main window's action: the single window, brought forward when open.
TFormFactura *VentanaFacturas();
