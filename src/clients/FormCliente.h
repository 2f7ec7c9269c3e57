#pragma once
// The client record window: the client's identity, kind, addresses, person data, photo,
// stored documents and communications, and the openers every other window uses.

#include "ui/FormRegistro.h"

namespace db {
class Query;
}
namespace ui {
class DBComboBox;
class DBGrid;
class DBDateEdit;
class DBEdit;
class DBText;
} // namespace ui
class QGroupBox;

class TListaTareas;

class TFormCliente : public TFormRegistro
{
    Q_OBJECT
public:
    explicit TFormCliente(QWidget *parent = nullptr);
    ~TFormCliente() override;

    ui::DBEdit *DBEditNif() const { return EditNif; }
    ui::DBEdit *DBEditCodigo() const { return EditCodigo; }
    ui::DBEdit *DBEditApellidos = nullptr, *DBEditNombre = nullptr;
    ui::DBDateEdit *DBDateEditFecha = nullptr, *DBDateEditFechaNac = nullptr,
                   *DBDateEditFechaCar = nullptr;
    ui::DBComboBox *DBComboBoxTipo = nullptr, *DBComboBoxPerFisJur = nullptr,
                   *DBComboBoxSexo = nullptr, *DBComboBoxEstado = nullptr, *DBComboBoxVia = nullptr,
                   *DBComboBoxViaCorreo = nullptr;
    ui::DBText *DBTextEdad = nullptr, *DBTextAntiguedad = nullptr;
    TComboBusqueda *FramePais = nullptr, *FrameProvincia = nullptr, *FramePoblacion = nullptr,
                   *FramePaisCorreo = nullptr, *FrameProvinciaCorreo = nullptr,
                   *FramePoblacionCorreo = nullptr, *FrameNacionalidad = nullptr,
                   *FrameProfesion = nullptr, *FrameAgente = nullptr, *FrameIdioma = nullptr;
    QWidget *TabSheetOtros = nullptr;
    QGroupBox *GroupBoxCorreo = nullptr;
    QWidget *PanelPersona = nullptr;

    // The client's bank mandates, read when their tab is shown.
    std::unique_ptr<db::Query> qMan;
    ui::DBGrid *DBGridMan = nullptr;
    QWidget *TabSheetMandatos = nullptr;
    // The client's own tasks (not those of its policies, receipts or claims).
    TListaTareas *Tareas = nullptr;
    // The client's insured objects, read when their tab is shown.
    std::unique_ptr<db::Query> qPat;
    ui::DBGrid *DBGridPat = nullptr;
    QWidget *TabSheetPatrimonio = nullptr;
    void MandatoNuevo();
    void MandatoAbrir();
    void MandatoDuplicar();
    // The guard of the mandate's uses, the question, then the deletion.
    void MandatoEliminar();
    // Marks the selected mandate cancelled after its question.
    void MandatoCancelar();
    // The web map of the main or the mailing address: the address opened, or empty (its
    // message shown) when the address is incomplete.
    QString MapaDireccion(bool correo);

    // The mailing address taken from the main one when all of it is empty (the focus
    // entering its group does this).
    void RellenaCorreo();
    // Defaults when the focus enters the main country and the language.
    void EntraPais();
    void EntraIdioma();

protected:
    void Construye() override;
    void NuevoRegistro(db::Dataset &ds) override;
    void ReglasEntidad() override;
    QList<RelacionBorrado> Relaciones() override;
    QList<PestanaContada> PestanasContadas() override;
    QList<QWidget *> PestanasDetalle() override;
    void CargaFiltros() override;
    void RefrescaListas() override;
    void CierraListas() override;
    QWidget *PrimerControl() override;
    void BuscaCodigoPostal(const CamposGeograficos &campos) override;
    QList<report::ReportClass> Informes() override;

private:
    void ConstruyeCabecera();
    void ConstruyeOtros();
    void ConstruyeMandatos();
    void ConstruyePatrimonio();
    void ConstruyeAcciones();
    void ActualizaCancelarMandato();
    int MandatoSeleccionado() const;
    void MuestraPersona();
};

// Openers of the client window.
void NuevoCliente();
void AbreCliente(int codigo);
int NuevoClienteModal();
int AbreClienteModal(int codigo);

// Client kinds (IDTipo) with their texts, and the person kind (PerFisJur) each gives:
// 0 not specified, 1 natural person (17 and 18), 2 legal person.
QStringList TiposCliente();
int PersonaDeTipo(int tipo);
