#pragma once
// The shape shared by every record window: a form over one master table with a tool bar of
// actions, a header of fields, detail tabs and notes; its openers, permissions, caption, tab
// counts, save pipeline, delete guard, close prompt, postal lookup and geography chain. A
// window declares its fields and rules on top of it.

#include "platform/report/Report.h"

#include <QComboBox>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>

class QMdiArea;
class QTabWidget;
class QToolBar;
class QVBoxLayout;

namespace db {
class DataSource;
class Dataset;
class Field;
class Table;
} // namespace db

namespace ui {
class Action;
class ActionList;
class DBEdit;
class DBImage;
} // namespace ui

// A related table of the delete guard: rows of tabla whose campo equals the record's code
// (and whose campo2 equals valor2 when campo2 is given) keep the record from being deleted.
struct RelacionBorrado
{
    QString tabla, campo, etiqueta;
    QString campo2 = {};
    QVariant valor2 = {};
};

// A field that must hold a value before a save, its message and the control to focus.
struct CampoRequerido
{
    QString campo;
    QString mensaje;
    QWidget *control = nullptr;
};

// A tab whose caption carries the count of rows of tabla whose campo equals the code.
struct PestanaContada
{
    QWidget *pagina = nullptr;
    QString titulo; // "&2 Contactos"
    QString tabla, campo;
    QString extra = {}; // program text: "And IDDocumentoEnlace = 2"
};

// The fields of one address's country, province and town.
struct CamposGeograficos
{
    QString postal, pais, provincia, poblacion;
};

// The texts and numbers that set one record window apart.
struct ParametrosRegistro
{
    QString raiz;         // window name stem: "FormCompania"
    QString entidad;      // entity word of the open-window lookup: "Compania"
    QString tabla;        // master table: "Compania"
    QString campoNombre;  // display field of the caption: "Compania"
    QString titulo;       // caption word: "Compañía"
    QString nombreNif;    // word of the duplicate-NIF question: "compañía"
    QString campoNif;     // NIF field; empty: no duplicate check
    int area = 0;         // permission area
    QString noExiste;      // "Compania no existe" (MDI opener)
    QString noExisteModal; // "Compañía no existe" (modal opener)
    QString cabeceraBorrado; // "Operación cancelada. La compañía seleccionada está ..."
    QString preguntaBorrar;  // "¿Eliminar Compañía?"
    QString avisoBorrado;    // "Compania eliminada."
    // Hints of the file actions, by action name ("ActionNuevo" -> "Alta nueva compañía").
    QList<QPair<QString, QString>> pistas;
};

// A drop-down over a reference table bound to an integer field: shows the display column,
// stores the key; its list honours an engine filter set from the record ("IDPais = 3").
class TComboBusqueda : public QComboBox
{
    Q_OBJECT
public:
    TComboBusqueda(db::DataSource *source, const QString &campo, const QString &tabla,
                   const QString &clave, const QString &mostrado, QWidget *parent = nullptr);
    void setFiltro(const QString &filtro); // applied when the list is next shown
    QString filtro() const { return m_filtro; }
    void recarga();                        // reads the list again and shows the field
    bool elige(int codigo);                // chooses a key as the user would
    void setSoloLectura(bool on) { m_soloLectura = on; }

protected:
    void showPopup() override;

private:
    void muestraCampo();
    db::DataSource *m_source;
    QString m_campo, m_tabla, m_clave, m_mostrado, m_filtro;
    bool m_cargando = false;
    bool m_soloLectura = false;
};

// The MDI record window. Subclasses build their controls in Construye() and declare their
// rules through the virtual hooks; the openers below create, position and show them.
class TFormRegistro : public QWidget
{
    Q_OBJECT
public:
    explicit TFormRegistro(const ParametrosRegistro &p, QWidget *parent = nullptr);
    ~TFormRegistro() override;

    const ParametrosRegistro &Parametros() const { return m_p; }
    std::unique_ptr<db::Table> MasTabla; // owns the master
    db::Table *Mas = nullptr;
    db::DataSource *dsMas = nullptr;
    ui::ActionList *alMas = nullptr;
    QToolBar *BarraHerramientas = nullptr;
    QTabWidget *PageControlDet = nullptr;

    int CodigoRegistro() const { return m_codigo; }
    bool EsModal() const { return m_modal; }

    // Builds the controls and gates the actions (once, before opening).
    void Prepara(bool modal);
    // Opens the master on a new row, or on a code (false when no row has it).
    void AbreNuevo();
    bool AbreCodigo(int codigo);

    // The file actions.
    bool Guardar();        // the save pipeline; false when refused or failed
    void Cancelar();
    bool Eliminar();       // the delete guard, the question and the delete
    void Actualizar();     // refresh
    void Imprimir();
    void Cerrar();         // closes the window (through the close prompt)
    // The close prompt: Yes saves, No discards, Cancel (or closing the box) stays.
    bool PreguntaGuardarRegistro();

    // The caption and tab counts as the rules give them.
    void ActualizaTitulo();
    void ActualizaPestanas();
    // Duplicate NIF check; true when the save must stop.
    bool CompruebaNif();
    // Delete guard text; empty when nothing refers to the record.
    QString TextoRelaciones();

    // Picture field: loads a JPEG file (the master goes into edit) or clears it.
    bool CargaImagen(const QString &archivo);
    bool BorraImagen();

    // Opens the modal record of a code; set by the subclass (the duplicate-NIF question).
    std::function<int(int codigo)> AbreModal;

signals:
    void cerrado();

protected:
    // Hooks of the entity.
    virtual void Construye() = 0;                   // fields, tabs and their actions
    virtual void NuevoRegistro(db::Dataset &) {}    // defaults of a new row
    virtual QList<CampoRequerido> Requeridos() { return {}; }
    virtual void ReglasEntidad() {}                  // throw db::Abort after the message
    virtual QList<RelacionBorrado> Relaciones() { return {}; }
    virtual QList<PestanaContada> PestanasContadas() { return {}; }
    virtual QList<QWidget *> PestanasDetalle() { return {}; } // hidden while inserting
    virtual void CargaFiltros() {}                   // lookup filters from the record
    virtual void RefrescaListas() {}                 // re-reads the tab queries
    virtual void CierraListas() {}                   // closes them (after insert)
    virtual void DespuesDeGuardar() {}               // cascades, inside the save
    virtual QList<report::ReportClass> Informes() { return {}; }
    virtual QWidget *PrimerControl() { return nullptr; }

    // Building helpers.
    QWidget *Cabecera() const { return m_cabecera; }
    QVBoxLayout *Cuerpo() const { return m_cuerpo; }
    void AgregaDetalle(db::Table *detalle, ui::Action *modificar, ui::Action *eliminar);
    // "Modificar" and "Eliminar" of each detail follow its row count.
    void ActualizaDetalles();
    void AgregaGeografia(const CamposGeograficos &campos, TComboBusqueda *pais,
                         TComboBusqueda *provincia, TComboBusqueda *poblacion);
    ui::DBEdit *EditNif = nullptr;   // the NIF edit, when the entity has one
    ui::DBEdit *EditCodigo = nullptr; // read-only except while inserting
    ui::DBImage *Imagen = nullptr;

    void closeEvent(QCloseEvent *e) override;

private:
    struct Detalle
    {
        db::Table *tabla;
        ui::Action *modificar, *eliminar;
    };
    struct Geografia
    {
        CamposGeograficos campos;
        TComboBusqueda *pais, *provincia, *poblacion;
    };
    void CreaAcciones();
    void AplicaPermisos();
    void EnlazaEventos();
    void CambioEstado();
    void CampoCambiado(db::Field *f);
    void FiltrosGeografia();
    void Requerido(bool ok, const QString &mensaje, QWidget *control);
    void ValidaAntesDeGuardar();

    ParametrosRegistro m_p;
    QWidget *m_cabecera = nullptr;
    QVBoxLayout *m_cuerpo = nullptr;
    QList<Detalle> m_detalles;
    QList<Geografia> m_geografias;
    int m_codigo = 0;
    bool m_modal = false;
    bool m_validado = false;   // the checks ran for the save in progress
    bool m_cerrando = false;
};

// Where MDI record windows go: the main window's MDI area; nullptr when there is none.
QMdiArea *AreaMdi();
// Brings forward the MDI child "Form" + entidad + "Id" + codigo; true when it exists.
bool ActivaVentanaAbierta(const QString &entidad, int codigo);

using CreaRegistro = std::function<TFormRegistro *()>;
// The four openers of every record window (permission of the area tested first).
void NuevoRegistro(int area, const CreaRegistro &crea);
void AbreRegistro(int area, const QString &entidad, int codigo, const CreaRegistro &crea);
int NuevoRegistroModal(int area, const CreaRegistro &crea,
                       const std::function<void(TFormRegistro &)> &presets = {});
int AbreRegistroModal(int area, int codigo, const CreaRegistro &crea);

// Street types and record states of the record windows' combos ("=" first, "AL ALAMEDA=AL").
QStringList ListaTiposVia();
QStringList EstadosRegistro();

// Looks a postal code up in the towns and sets country, province and town of the record
// (exact for five characters, then by shorter prefixes down to three; cleared when none).
void BuscaPostal(db::Dataset &ds, const CamposGeograficos &campos);
