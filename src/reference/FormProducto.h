#pragma once
// The product record window: the product, its guarantees, the insurer's commission rows
// and the sub-agents' commission rows, saved together with the product.

#include "ui/FormRegistro.h"

#include <QMap>

class TFrameDBLookupComboBox;
namespace ui {
class DBComboBox;
class DBGrid;
} // namespace ui

class TFormProducto : public TFormRegistro
{
    Q_OBJECT
public:
    explicit TFormProducto(QWidget *parent = nullptr);
    ~TFormProducto() override;

    std::unique_ptr<db::Table> Gar, Pri, Com; // RamGar, RamPri, RamCom, cached until the save
    db::DataSource *dsGar = nullptr, *dsPri = nullptr, *dsCom = nullptr;
    QWidget *TabSheetGarantias = nullptr, *TabSheetComisionCompania = nullptr,
            *TabSheetComisionColaborador = nullptr;
    ui::DBGrid *DBGridGar = nullptr, *DBGridPri = nullptr, *DBGridCom = nullptr;
    ui::DBEdit *DBEditNombre = nullptr;
    ui::DBComboBox *DBComboBoxEstado = nullptr, *DBComboBoxGrupo = nullptr;
    TFrameDBLookupComboBox *FrameCompania = nullptr;
    ui::Action *ActionGarantiaRamo = nullptr, *ActionGarantiaEliminarToda = nullptr,
               *ActionDuplicar = nullptr;

    // The rows' actions. A new or changed row goes through a small dialog.
    void GarantiaNuevo();
    void GarantiaModificar();
    void GarantiaEliminar();
    void AnadeGarantiasRamo();
    void EliminaTodasGarantias();
    void FilaNueva(db::Table &t);
    void FilaModificar(db::Table &t);
    // New or changed row through its dialog, until it posts or is cancelled.
    void EditaFilaConDialogo(db::Table &t, bool nueva);
    void FilaEliminar(db::Table &t);
    // Copies the product with its rows as a new product and shows the copy.
    void Duplicar();
    // Test hook: edits the detail row in place of the dialog; false cancels.
    std::function<bool(db::Table &)> EditaFila;
    // The pick list of the guarantee values (read when the guarantee grid gets the focus).
    QStringList ValoresGarantia;

protected:
    void Construye() override;
    void NuevoRegistro(db::Dataset &ds) override;
    void ReglasEntidad() override;
    QList<RelacionBorrado> Relaciones() override;
    QList<PestanaContada> PestanasContadas() override;
    QList<QWidget *> PestanasDetalle() override;
    void CargaFiltros() override;
    void RefrescaListas() override;
    QList<report::ReportClass> Informes() override;
    void DespuesDeConfirmar(bool nuevo) override;
    QWidget *PrimerControl() override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void ConstruyeCabecera();
    void ConstruyeDetalles();
    void PreparaDetalle(db::Table &t);
    void ActualizaGarantiaRamo();
    bool DialogoFila(db::Table &t);
    void CargaValoresGarantia();
    void RechazaFila(const QString &mensaje, QWidget *pagina, QWidget *grid);
    QMap<int, QString> m_garantias, m_primas;
    quint64 m_nombresLeidos = 0; // the data's write count when they were read
    void CargaNombres();
};

// Openers of the product window.
void NuevoProducto();
void AbreProducto(int codigo);
int AbreProductoModal(int codigo);
// A new product of an insurer (0: none), modal; its code or 0.
int NuevoProductoModal(int compania);
