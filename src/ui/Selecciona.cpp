/*
 * Declares, table by table, the picker that lets a user choose a row, and offers functions that
 * open it. Each function in lis builds its DeclaracionLis on the first call and returns the same
 * constant object from then on. The public functions hand that declaration to EjecutaLis, with the
 * code to start from and in some cases a filter, and turn the QVariant it returns into a number, a
 * code and name pair, or a text. For the numeric pickers 0 stands for nothing chosen.
 * SubCuentaConEnter ties the account picker to the Enter key of an edit.
 */
#include "Selecciona.h"
#include "platform/db/Field.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/FieldLink.h"
#include <QKeyEvent>

namespace {

using M = ModoLis;

// The usual mode list: "Auto", the key, then ordered fields.
QList<ModoLis> modosAuto(const QString &clave, const QList<QPair<QString, QString>> &resto)
{
    // Auto stands at position 0 and the key at 1, both with a caption but no field; the rest keep
    // the order given. SubAgente, for instance, gets five modes: Auto, Nº Agente, Sub/Ag. o Cobr.,
    // Nif and Teléfono.
    QList<ModoLis> modos{M{QStringLiteral("Auto")}, M{clave}};
    for (const auto &par : resto)
        modos.append(M{par.first, par.second});
    return modos;
}

// Sets what the pickers have in common. The other members keep the defaults of DeclaracionLis, so
// a table that differs, such as one with another key field, changes them after this call.
DeclaracionLis declara(const QString &nombre, const QString &titulo, const QString &tabla,
                       const QString &campoNombre, const QList<ColumnaLis> &columnas)
{
    DeclaracionLis d;
    d.nombre = nombre;
    d.titulo = titulo;
    d.tabla = tabla;
    d.campoNombre = campoNombre;
    d.columnas = columnas;
    return d;
}

// A picker with "Auto": a number searches the key, any other text the name.
DeclaracionLis declaraAuto(const QString &nombre, const QString &titulo, const QString &tabla,
                           const QString &campoNombre, const QList<ColumnaLis> &columnas,
                           const QList<ModoLis> &modos, const QString &ordenInicial = {})
{
    DeclaracionLis d = declara(nombre, titulo, tabla, campoNombre, columnas);
    d.modos = modos;
    d.regla = ReglaAuto::NumeroNombre;
    // The order that goes with a name search is the name field itself. ordenInicial stays empty
    // unless the caller passes one.
    d.ordenNombre = campoNombre;
    d.ordenInicial = ordenInicial;
    return d;
}

// An invalid QVariant, as well as one that does not convert to a number, gives 0. A row whose key
// is 0 therefore cannot be told from no choice.
int entero(const QVariant &v)
{
    return v.isValid() ? v.toInt() : 0;
}

int selecciona(const DeclaracionLis &d, int codigo, const QString &filtro = {})
{
    return entero(EjecutaLis(d, codigo, filtro));
}

// The Nombre shape: the code text as a number (0 when it is not one); on a choice both
// texts are replaced.
bool seleccionaNombre(const DeclaracionLis &d, QString &codigo, QString &nombre)
{
    // toInt takes the whole text or fails: " 12 " starts the picker at 12 after trimming, while
    // "12a" and an empty text start it at 0.
    bool ok = false;
    int entrada = codigo.trimmed().toInt(&ok);
    if (!ok)
        entrada = 0;
    // The name is received in a separate string, so when nothing is chosen the caller's code and
    // name both stay untouched.
    QString elegido;
    const QVariant r = EjecutaLis(d, entrada, {}, &elegido);
    if (entero(r) == 0)
        return false;
    codigo = QString::number(entero(r));
    nombre = elegido;
    return true;
}

} // namespace

namespace lis {

// The static local is built once, when first asked for, and lives until the program ends, so
// callers may keep the reference. As a constant shared by all calls it cannot carry the state of
// one picker run; anything that varies goes to EjecutaLis as an argument.
const DeclaracionLis &SubAgente()
{
    static const DeclaracionLis d = declaraAuto(
        "FormLisSubAgente", "Sub/Agentes y Cobradores", "Subagent", "Subagente",
        {{"Codigo", "Nº Agent."},
         {"Subagente", "Sub/Agente o Cobrador"},
         {"Nif", "Nif o Cif"},
         {"Telefono", "Teléfono"}},
        modosAuto("Nº Agente",
                  {{"Sub/Ag. o Cobr.", "Subagente"}, {"Nif", "Nif"}, {"Teléfono", "Telefono"}}));
    return d;
}

const DeclaracionLis &Cliente()
{
    // The lambda runs once, at initialisation, so members that declara does not take can be set
    // before the object becomes constant. The other pickers with extra settings follow the same
    // pattern.
    static const DeclaracionLis d = [] {
        DeclaracionLis d = declara("FormLisCliente", "Clientes", "Cliente", "Cliente",
                                   {{"Codigo", "Nº Cliente"},
                                    {"Cliente", ""},
                                    {"Nif", "Nif o Cif"},
                                    {"Telefono1", "Teléfono 1"}});
        d.modos = {M{"Nº Cliente"}, M{"Cliente", "Cliente"}, M{"Nif o Cif", "Nif"}};
        // Counting from 0, mode 1 is Cliente, the same field as the initial order below. Inserting
        // a mode before it means changing this index too.
        d.modoInicial = 1;
        d.ordenInicial = "Cliente";
        return d;
    }();
    return d;
}

// The modes are independent of the columns: CodDgs is the second column but the last mode.
const DeclaracionLis &Compania()
{
    static const DeclaracionLis d = declaraAuto(
        "FormLisCompania", "Compañías", "Compania", "Compania",
        {{"Codigo", "Nº Cía."}, {"CodDgs", "C. DGS"}, {"Compania", "Compañía"}, {"Cif", ""}},
        modosAuto("Nº Cía.", {{"Compañía", "Compania"}, {"Cif", "Cif"}, {"Cód. DGS", "CodDgs"}}));
    return d;
}

const DeclaracionLis &Proveedor()
{
    static const DeclaracionLis d = declaraAuto(
        "FormLisProveedor", "Proveedores", "Proveedo", "Proveedor",
        {{"Codigo", "Nº Prov."},
         {"Proveedor", ""},
         {"Nif", "Nif o Cif"},
         {"Telefono1", "Teléfono 1"}},
        modosAuto("Nº Proveedor",
                  {{"Proveedor", "Proveedor"}, {"Nif", "Nif"}, {"Teléfono 1", "Telefono1"}}));
    return d;
}

// Unlike SubAgente, Compania and Proveedor, this picker passes an initial order, the name.
const DeclaracionLis &Perito()
{
    static const DeclaracionLis d = declaraAuto(
        "FormLisPerito", "Peritos", "Perito", "Perito",
        {{"Codigo", "Nº Perito"},
         {"Perito", ""},
         {"Nif", "Nif o Cif"},
         {"Telefono1", "Teléfono 1"},
         {"Tipo", "T"}},
        modosAuto("Nº Per.", {{"Perito", "Perito"}, {"Nif", "Nif"}, {"Teléfono", "Telefono1"}}),
        "Perito");
    return d;
}

// The name field here is Nombre, not a field called like the table, and the mode, the name search
// and the initial order all have to agree on it.
const DeclaracionLis &Taller()
{
    static const DeclaracionLis d = declaraAuto(
        "FormLisTaller", "Talleres", "Taller", "Nombre",
        {{"Codigo", "Nº Taller"},
         {"Nombre", ""},
         {"Nif", "Nif o Cif"},
         {"Telefono1", "Teléfono 1"},
         {"Tipo", "T"}},
        modosAuto("Nº Taller", {{"Nombre", "Nombre"}, {"Nif", "Nif"}, {"Teléfono 1", "Telefono1"}}),
        "Nombre");
    return d;
}

// Table, field and caption names cross here: the rows come from Ramo and are shown as Producto,
// while the column captioned Ramo is the field Grupo.
const DeclaracionLis &Producto()
{
    static const DeclaracionLis d = [] {
        DeclaracionLis d = declaraAuto("FormLisProducto", "Productos", "Ramo", "Ramo",
                                       {{"Codigo", "Nº Prd."},
                                        {"Tipo", ""},
                                        {"Ramo", "Producto"},
                                        {"lCia", "Compañía"},
                                        {"Grupo", "Ramo"}},
                                       modosAuto("Nº Producto", {{"Producto", "Ramo"}}));
        // The column lCia gets its text from the table Compania through this entry, so both must
        // use the same name.
        d.nombres = {{"lCia", "Compania", "Codigo", "Compania", "Compania", 50}};
        return d;
    }();
    return d;
}

const DeclaracionLis &Inspector()
{
    static const DeclaracionLis d = [] {
        // The telephone mode orders by the first telephone: the table has no other.
        DeclaracionLis d =
            declaraAuto("FormLisInspector", "Inspectores", "tblInspector", "Inspector",
                        {{"IDInspector", "Nº Insp."},
                         {"Inspector", ""},
                         {"Nif", "NIF o CIF"},
                         {"Telefono1", "Teléfono 1"}},
                        modosAuto("Nº Inspector", {{"Inspector", "Inspector"},
                                                   {"NIF o CIF", "Nif"},
                                                   {"Teléfono", "Telefono1"}}));
        // This table's key is IDInspector, so the default key field is replaced; the first column
        // shows the same field.
        d.clave = "IDInspector";
        return d;
    }();
    return d;
}

const DeclaracionLis &Poblacion()
{
    // The modes are written out instead of using modosAuto because the postal code mode names its
    // field, which modosAuto leaves empty for the key.
    static const DeclaracionLis d = [] {
        DeclaracionLis d = declaraAuto(
            "FormLisPoblacion", "Poblaciones", "Poblacio", "Poblacion",
            {{"Postal", "C. Postal"},
             {"Poblacion", "Población"},
             {"lPrv", "Provincia"},
             {"Habitat", ""}},
            {M{"Auto"}, M{"Cód. Postal", "Postal"}, M{"Población", "Poblacion"}}, "Postal");
        // Completes the Auto rule: a number goes with the order by Postal, while other text keeps
        // the order by Poblacion set in declaraAuto.
        d.ordenNumero = "Postal";
        d.nombres = {{"lPrv", "Provinci", "Codigo", "Provincia", "Provincia", 20}};
        return d;
    }();
    return d;
}

// This picker declares no modes and no Auto rule, just its columns, an initial order and the name
// of its search control.
const DeclaracionLis &Motivo()
{
    static const DeclaracionLis d = [] {
        DeclaracionLis d = declara("FormLisMotivo", "Motivos anulación", "Motivo", "Motivo",
                                   {{"Tipo", ""}, {"Motivo", ""}});
        d.ordenInicial = "Motivo";
        d.nombreBusqueda = "EditBusca";
        return d;
    }();
    return d;
}

const DeclaracionLis &ClaRiesgo()
{
    static const DeclaracionLis d =
        declaraAuto("FormLisClaRiesgo", "Clases riesgo", "ClaRie", "Clase",
                    {{"Codigo", "Nº Clase"}, {"Tipo", ""}, {"Clase", ""}},
                    modosAuto("Nº Clase", {{"Clase", "Clase"}}));
    return d;
}

const DeclaracionLis &UsoRiesgo()
{
    static const DeclaracionLis d = declaraAuto("FormLisUsoRiesgo", "Usos riesgo", "UsoRie", "Uso",
                                                {{"Codigo", "Nº Uso"}, {"Tipo", ""}, {"Uso", ""}},
                                                modosAuto("Nº Uso.", {{"Uso", "Uso"}}));
    return d;
}

// No modes are declared here either; the list opens ordered by name.
const DeclaracionLis &Provincia()
{
    static const DeclaracionLis d = [] {
        DeclaracionLis d = declara("FormLisProvincia", "Provincias", "Provinci", "Provincia",
                                   {{"Codigo", "Nº Prov."},
                                    {"Postal", "C. P."},
                                    {"Provincia", ""},
                                    {"Matricula", "Matr."},
                                    {"Prefijo", ""}});
        d.ordenInicial = "Provincia";
        return d;
    }();
    return d;
}

const DeclaracionLis &Grupo()
{
    static const DeclaracionLis d = [] {
        DeclaracionLis d = declara("FormLisGrupo", "Ramos", "Grupo", "Grupo",
                                   {{"Codigo", "Nº Ramo"}, {"Grupo", "Ramo"}});
        d.ordenInicial = "Grupo";
        // Goes with SeleccionaGrupo and SeleccionaGrupoNombre, which pass the code as a text, 0
        // included.
        d.posicionaSiempre = true;
        return d;
    }();
    return d;
}

const DeclaracionLis &Profesion()
{
    static const DeclaracionLis d = [] {
        DeclaracionLis d = declara("FormLisProfesion", "Profesiones", "Profesio", "Profesion",
                                   {{"Codigo", "Nº Prof."}, {"Profesion", "Profesión"}});
        d.ordenInicial = "Profesion";
        return d;
    }();
    return d;
}

// Payments on account and advances search their parties by name in the parties' tables.
const DeclaracionLis &Entrega()
{
    static const DeclaracionLis d = [] {
        // The name field is left empty because a payment has no name of its own; it is found
        // through its number, date, receipt or party.
        DeclaracionLis d = declara("FormLisEntrega", "Entregas a cuenta", "Entrega", {},
                                   {{"Codigo", "Nº Entr."},
                                    {"Fecha", ""},
                                    {"Recibo", "Nº Rbo."},
                                    {"lCli", "Cliente"},
                                    {"lSub", "Sub/agente o cobrad."},
                                    {"Concepto", ""},
                                    {"Importe", ""}});
        // One entry for each party column: lCli reads from Cliente and lSub from Subagent. The two
        // relation modes below search the same tables and fields that these entries show.
        d.nombres = {{"lCli", "Cliente", "Codigo", "Cliente", "Cliente", 50},
                     {"lSub", "Subagent", "Codigo", "Subagente", "Subagente", 50}};
        // The second value, the mode's own field, is empty: a relation mode names instead the
        // other table, its key and its name field.
        ModoLis cliente{"Cliente", {},       TipoModoLis::Relacion, "Cliente", "Codigo",
                        "Cliente", "Cliente"};
        ModoLis sub{"Sub/agente o cobrador",
                    {},
                    TipoModoLis::Relacion,
                    "Subagent",
                    "Codigo",
                    "Subagente",
                    "Subagente"};
        d.modos = {M{"Auto"},
                   M{"Nº Entrega"},
                   M{"Fecha", "Fecha", TipoModoLis::Fecha},
                   M{"Rbo. Nº", "Recibo"},
                   cliente,
                   sub,
                   M{"Liquidación Nº", "Liq"}};
        d.regla = ReglaAuto::ReciboRelacion;
        // Counting from 0, position 4 is the mode cliente, after Auto, Nº Entrega, Fecha and Rbo.
        // Nº. The index has to follow if the list above is reordered.
        d.relacionAuto = 4;
        d.ordenInicial = "Cliente";
        return d;
    }();
    return d;
}

// Has the shape of Entrega with company and supplier as the parties, so a change in how relation
// modes are declared concerns both.
const DeclaracionLis &Anticipo()
{
    static const DeclaracionLis d = [] {
        DeclaracionLis d = declara("FormLisAnticipo", "Anticipos", "Anticipo", {},
                                   {{"Codigo", "Nº Antic."},
                                    {"Fecha", ""},
                                    {"Recibo", "Nº Rbo."},
                                    {"lCia", "Compañía"},
                                    {"lPro", "Proveedor"},
                                    {"Concepto", ""},
                                    {"Importe", ""}});
        d.nombres = {{"lCia", "Compania", "Codigo", "Compania", "Compania", 50},
                     {"lPro", "Proveedo", "Codigo", "Proveedor", "Proveedor", 50}};
        ModoLis cia{"Compañía", {},        TipoModoLis::Relacion, "Compania", "Codigo",
                    "Compania", "Compania"};
        ModoLis pro{"Proveedor", {},         TipoModoLis::Relacion, "Proveedo", "Codigo",
                    "Proveedor", "Proveedor"};
        d.modos = {M{"Auto"},
                   M{"Nº Anticipo"},
                   M{"Fecha", "Fecha", TipoModoLis::Fecha},
                   M{"Rbo. Nº", "Recibo"},
                   cia,
                   pro,
                   M{"Liquidación Nº", "Liq"}};
        d.regla = ReglaAuto::ReciboRelacion;
        // Position 4, counted from 0, is the mode cia here.
        d.relacionAuto = 4;
        d.ordenInicial = "Compania";
        return d;
    }();
    return d;
}

// The key is the account itself, so Cuenta serves as key, as order for numbers and as initial
// order. The Auto rule is set by hand because there is no mode list to go with it.
const DeclaracionLis &SubCuenta()
{
    static const DeclaracionLis d = [] {
        DeclaracionLis d = declara("FormLisSubCuenta", "SubCuentas", "Cuenta", "Titulo",
                                   {{"Cuenta", "SubCta"}, {"Titulo", "Título"}});
        d.clave = "Cuenta";
        d.regla = ReglaAuto::NumeroNombre;
        d.ordenNumero = "Cuenta";
        d.ordenNombre = "Titulo";
        d.ordenInicial = "Cuenta";
        d.filtroFijo = "Aux";
        d.deEjercicio = true;
        return d;
    }();
    return d;
}

} // namespace lis

// The numeric form shared by most tables: the code is where the picker starts, and the result is
// the chosen key or 0.
int SeleccionaSubAgente(int codigo)
{
    return selecciona(lis::SubAgente(), codigo);
}
// The form with a name reads the code text as its starting point and overwrites both strings, but
// only when it returns true.
bool SeleccionaSubAgenteNombre(QString &codigo, QString &nombre)
{
    return seleccionaNombre(lis::SubAgente(), codigo, nombre);
}
// The filter is passed to this run alone and leaves the shared declaration as it was, so the next
// unfiltered call is not affected.
int SeleccionaSubAgenteFiltro(int codigo, const QString &filtro)
{
    return selecciona(lis::SubAgente(), codigo, filtro);
}

int SeleccionaCliente(int codigo)
{
    return selecciona(lis::Cliente(), codigo);
}
bool SeleccionaClienteNombre(QString &codigo, QString &nombre)
{
    return seleccionaNombre(lis::Cliente(), codigo, nombre);
}

int SeleccionaCompania(int codigo)
{
    return selecciona(lis::Compania(), codigo);
}
bool SeleccionaCompaniaNombre(QString &codigo, QString &nombre)
{
    return seleccionaNombre(lis::Compania(), codigo, nombre);
}

int SeleccionaProveedor(int codigo)
{
    return selecciona(lis::Proveedor(), codigo);
}
bool SeleccionaProveedorNombre(QString &codigo, QString &nombre)
{
    return seleccionaNombre(lis::Proveedor(), codigo, nombre);
}

int SeleccionaPerito(int codigo)
{
    return selecciona(lis::Perito(), codigo);
}
int SeleccionaTaller(int codigo)
{
    return selecciona(lis::Taller(), codigo);
}

int SeleccionaProducto(int codigo)
{
    return selecciona(lis::Producto(), codigo);
}
int SeleccionaProductoFiltro(int codigo, const QString &filtro)
{
    return selecciona(lis::Producto(), codigo, filtro);
}
bool SeleccionaProductoNombre(QString &codigo, QString &nombre)
{
    return seleccionaNombre(lis::Producto(), codigo, nombre);
}

int SeleccionaInspector(int codigo)
{
    return selecciona(lis::Inspector(), codigo);
}
bool SeleccionaInspectorNombre(QString &codigo, QString &nombre)
{
    return seleccionaNombre(lis::Inspector(), codigo, nombre);
}

int SeleccionaPoblacion(int codigo)
{
    return selecciona(lis::Poblacion(), codigo);
}
bool SeleccionaPoblacionNombre(QString &codigo, QString &nombre)
{
    return seleccionaNombre(lis::Poblacion(), codigo, nombre);
}

int SeleccionaMotivo(int codigo)
{
    return selecciona(lis::Motivo(), codigo);
}

int SeleccionaClaRiesgo(int codigo)
{
    return selecciona(lis::ClaRiesgo(), codigo);
}
int SeleccionaClaRiesgoFiltro(int codigo, const QString &filtro)
{
    return selecciona(lis::ClaRiesgo(), codigo, filtro);
}
int SeleccionaUsoRiesgo(int codigo)
{
    return selecciona(lis::UsoRiesgo(), codigo);
}
int SeleccionaUsoRiesgoFiltro(int codigo, const QString &filtro)
{
    return selecciona(lis::UsoRiesgo(), codigo, filtro);
}

int SeleccionaProvincia(int codigo)
{
    return selecciona(lis::Provincia(), codigo);
}
bool SeleccionaProvinciaNombre(QString &codigo, QString &nombre)
{
    return seleccionaNombre(lis::Provincia(), codigo, nombre);
}

// The code goes to EjecutaLis as a text, so 0 arrives as "0" and not as the number 0 that
// selecciona would pass.
int SeleccionaGrupo(int codigo)
{
    return entero(EjecutaLis(lis::Grupo(), QString::number(codigo)));
}
// Repeats the steps of seleccionaNombre because that helper passes a number, while this picker
// takes its code as a text. A text that is not a number starts it at "0", and without a choice
// both strings stay as they were.
bool SeleccionaGrupoNombre(QString &codigo, QString &nombre)
{
    bool ok = false;
    const int entrada = codigo.trimmed().toInt(&ok);
    QString elegido;
    const QVariant r = EjecutaLis(lis::Grupo(), QString::number(ok ? entrada : 0), {}, &elegido);
    if (entero(r) == 0)
        return false;
    codigo = QString::number(entero(r));
    nombre = elegido;
    return true;
}

bool SeleccionaProfesionNombre(QString &codigo, QString &nombre)
{
    return seleccionaNombre(lis::Profesion(), codigo, nombre);
}

int SeleccionaEntrega(int codigo)
{
    return selecciona(lis::Entrega(), codigo);
}
int SeleccionaAnticipo(int codigo)
{
    return selecciona(lis::Anticipo(), codigo);
}

// The account is handled as a text from end to end, so leading zeros and long accounts survive,
// which an int would not allow. An empty elegida means nothing was chosen. The two arguments must
// be different strings, since elegida is emptied before cuenta is read.
void SeleccionaSubCuenta(const QString &cuenta, QString &elegida)
{
    elegida.clear();
    const QVariant r = EjecutaLis(lis::SubCuenta(), cuenta);
    if (r.isValid())
        elegida = r.toString();
}

void SubCuentaConEnter(ui::DBEdit *edit)
{
    // An event filter rather than returnPressed: the key must not also reach the
    // window's default button.
    class Filtro : public QObject
    {
    public:
        using QObject::QObject;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            // Answering false lets the event go on to the edit, so typing and everything else
            // behave as usual.
            if (e->type() != QEvent::KeyPress)
                return false;
            const int k = static_cast<QKeyEvent *>(e)->key();
            // Qt reports the main key as Key_Return and the keypad's as Key_Enter; both open the
            // picker.
            if (k != Qt::Key_Return && k != Qt::Key_Enter)
                return false;
            // The cast holds because the filter is installed on a DBEdit and on nothing else.
            auto *ed = static_cast<ui::DBEdit *>(o);
            // A field that cannot change opens no picker.
            if (ed->isReadOnly() || !ed->link()->canModify())
                return true;
            // Opening the picker and writing the field can fail with an exception, and Qt does not
            // support one leaving an event handler, so the work runs inside ui::guarded.
            ui::guarded(ed, [ed] {
                QString elegida;
                // What is typed in the edit is where the search starts; it need not be a complete
                // account.
                SeleccionaSubCuenta(ed->text(), elegida);
                if (elegida.isEmpty() || !ed->field() || !ed->link()->edit())
                    return;
                // link()->edit() is tested last above, so a cancelled picker does not start an
                // edit of the record. The edit is reset before the field is written, because its
                // text was a search and not the value to store.
                ed->reset();
                ed->field()->SetAsString(elegida);
            });
            // The key is consumed even when nothing was chosen, so Enter in this edit does not
            // accept the window.
            return true;
        }
    };
    // The edit is the filter's parent and deletes it with itself, so nobody else has to keep or
    // free it.
    edit->installEventFilter(new Filtro(edit));
}
