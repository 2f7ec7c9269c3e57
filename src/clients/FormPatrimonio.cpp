/*
 * Builds and runs the window that edits one Patrimo record, whose layout follows the one-letter
 * code in Tipo. Static tables hold the captions, panels and classes for a code, and
 * MuestraPanelesTipo applies them when the data, state, client or kind changes. A change of client
 * or kind also runs RellenaDesdeCliente, which loads defaults from Cliente, while edits to some
 * fields recompose the description. ReglasEntidad holds the checks for a save, and
 * DespuesDeGuardar writes person or organisation data back to Cliente. The flag m_rellenando keeps
 * bulk writes from starting the client fill. Free functions at the end open and register the
 * window.
 */
#include "clients/FormPatrimonio.h"

#include "clients/FormCliente.h"
#include "core/DApp.h"
#include "core/Dominio.h"
#include "core/Fechas.h"
#include "core/Registros.h"
#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/Action.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/DBText.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/FieldRow.h"
#include "platform/ui/HourglassGuard.h"
#include "ui/DespachoTablas.h"
#include "ui/FrameDBEditLU.h"

#include <QAbstractItemView>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kArea = 15;
// Used both by the record parameters and by the document entry in Relaciones. If the two differed,
// the deletion check would look for linked documents under another number than the one the form
// declares.
constexpr int kEnlaceDocumento = 18;

// Literals in this code carry accents, as in "Organización", so they must be decoded as UTF-8; a
// Latin-1 conversion would turn an accented letter into two wrong characters.
QString L(const char *s)
{
    return QString::fromUtf8(s);
}

// Sorts "text=value" pairs by the text before the first '=', in the order of the user's locale.
// The value takes no part in the comparison, and the stable sort keeps pairs with equal texts in
// their given order.
QStringList ordenados(QStringList pares)
{
    std::stable_sort(pares.begin(), pares.end(), [](const QString &a, const QString &b) {
        return QString::localeAwareCompare(a.section(QLatin1Char('='), 0, 0),
                                           b.section(QLatin1Char('='), 0, 0)) < 0;
    });
    return pares;
}

// "No especificado" and the texts numbered from 1.
QStringList lista(std::initializer_list<const char *> textos)
{
    // Zero stands for the unset choice: NuevoRegistro stores it in Clase, and ReglasEntidad
    // refuses to save a class that is still 0.
    QStringList l{QStringLiteral("No especificado=0")};
    // Numbers follow the position in the call, before sorting: {"Hombre", "Mujer"} gives Hombre=1
    // and Mujer=2. Records store these numbers, so a new text has to go at the end; one inserted
    // in the middle would change the meaning of values already saved.
    int i = 1;
    for (const char *t : textos)
        l << L(t) + QLatin1Char('=') + QString::number(i++);
    return ordenados(l);
}

// The codes stored in Tipo, with their texts; the combo and the missing-class message both read
// them. A new kind also needs a row in kVistas, a case in ClasesPatrimonio and, if the client is
// to become its owner, its letter in the string tested by RellenaDesdeCliente.
const QStringList &tiposPatrimonio()
{
    static const QStringList l =
        ordenados({L("No especificado=N"), L("Persona=P"), L("Terceros=T"), L("Organización=O"),
                   L("Vehículo=V"), L("Inmueble=I"), L("Embarcación=E"), L("Maquinaria=M"),
                   L("Aeronave=A"), L("Evento=C"), L("Objeto=B"), L("Ser vivo=S"), L("Documento=D"),
                   L("Capital=L"), L("Otro=R")});
    return l;
}

// The numbering here (Casado/a=1, Separado/a=2, Solteo/a=3, Viudo/a=4, Divorciado/a=5) is mirrored
// by the map in RellenaDesdeCliente and by the array in DespuesDeGuardar. Reordering this list
// means changing both.
QStringList listaCivil()
{
    return lista({"Casado/a", "Separado/a", "Solteo/a", "Viudo/a", "Divorciado/a"});
}

// The text of a value in a "text=value" list; the first one when several share it.
QString textoDe(const QStringList &pares, const QString &valor)
{
    // Compares whatever follows the first '=' as a string, so numeric values must be passed in the
    // form QString::number gives. A value that matches no pair yields an empty text.
    for (const QString &p : pares)
        if (p.section(QLatin1Char('='), 1) == valor)
            return p.section(QLatin1Char('='), 0, 0);
    return QString();
}

// How the window shows each kind: captions ("" hidden, "=" unchanged) and panels.
struct VistaTipo
{
    char tipo;
    const char *patrimonio, *matRef;
    int uso; // 0 hidden, 1 shown, 2 unchanged
    const char *creado, *fin, *inspeccion;
    int propietarioValor; // 0 hidden, 1 value only, 2 both, 3 unchanged
    const char *paneles;
};

// Rows are found by their letter; only the first has a fixed place, because vista falls back on
// it. Reading 'V': the description is captioned Marca/Modelo, the reference Matrícula, Uso is
// shown, the creation date reads F. fabricado, the end date is hidden, the inspection date reads
// F. ITV, value and owner both appear, and so do the vehiculo and direccion panels. Panel names
// must match the keys that ConstruyePaneles puts in Paneles.
const VistaTipo kVistas[] = {
    {'N', "=", "", 0, "", "", "", 0, ""},
    {'P', "Ocupación", "", 0, "F. nacimiento", "", "", 0, "persona,direccion"},
    {'T', "Descripción", "", 0, "", "", "", 0, "direccion"},
    {'O', "Actividad", "Nº identificación", 0, "F. inicio", "", "", 1, "organizacion,direccion"},
    {'V', "Marca/Modelo", "Matrícula", 1, "F. fabricado", "", "F. ITV", 2, "vehiculo,direccion"},
    {'I', "Descripción", "Nº catastro", 1, "F. construcción", "", "", 2, "inmueble,direccion"},
    {'E', "Marca/Modelo", "Matrícula", 1, "F. construcción", "", "F. inspección", 2,
     "embarcacion,direccion"},
    {'M', "Marca/Modelo/Descripción", "Nº identificación", 1, "F. fabricación", "", "", 2,
     "direccion"},
    {'A', "Marca/Modelo", "Matrícula", 1, "F. fabricación", "", "F. inspección", 2, "direccion"},
    {'B', "Descripción", "Nº identificación", 1, "F. creado", "", "", 2, "direccion"},
    {'C', "Descripción", "", 1, "F. inicio", "Fin", "", 1, "direccion"},
    {'S', "Raza/Descripción", "Nº registro", 1, "F. nacimiento", "", "", 2, "direccion"},
    {'D', "Descripción", "Nº identificación", 1, "F. creado", "", "F. renovación", 0, "direccion"},
    {'L', "Descripción", "Nº identificación", 0, "F. inicio", "", "", 1, ""},
    {'R', "=", "=", 2, "=", "=", "=", 3, ""},
};

// A code without a row gets the 'N' view, the barest one: no panels, no dates, no owner or value.
// Callers can therefore use the reference without testing it.
const VistaTipo &vista(QChar t)
{
    for (const VistaTipo &v : kVistas)
        if (QLatin1Char(v.tipo) == t)
            return v;
    return kVistas[0];
}

// The fields a kind's data lives in, cleared when the object is filled from its client.
QStringList camposDeTipo()
{
    // RellenaDesdeCliente looks these up by name in the main dataset, so each must be a real field
    // there. A field added to a panel is cleared on a change of client or kind only if it is
    // listed here.
    QStringList l{QStringLiteral("IDPropietario"),  QStringLiteral("MatRef"),
                  QStringLiteral("Valor"),          QStringLiteral("FechaCreado"),
                  QStringLiteral("FechaCaduca"),    QStringLiteral("FechaIT"),
                  QStringLiteral("FechaMatricula"), QStringLiteral("Uso")};
    for (const char *f : {"VehiculoCombustible", "VehiculoAmbito",      "VehiculoPuerta",
                          "VehiculoPotencia",    "VehiculoPlaza",       "VehiculoPma",
                          "VehiculoCilindrada",  "VehiculoRemolque",    "VehiculoBastidor",
                          "VehiculoColor",       "InmuRegimen",         "InmuZona",
                          "InmuSuperficie",      "InmuSuperficieTotal", "InmuGaraje",
                          "InmuPlanta",          "InmuAscensor",        "EmbarcaBandera",
                          "EmbarcaAtraque",      "EmbarcaZonaNavega",   "EmbarcaTripula",
                          "EmbarcaPasajero",     "EmbarcaEslora",       "EmbarcaManga",
                          "EmbarcaCalado",       "OrganizaAmbito",      "OrganizaTipoActividad",
                          "OrganizaVolumen",     "OrganizaVenta",       "OrganizaEmpleado",
                          "OrganizaCliente",     "PersonaCivil",        "PersonaLaboral",
                          "PersonaEstudio",      "PersonaHijo",         "PersonaAltura",
                          "PersonaPeso",         "PersonaIngreso"})
        l << QString::fromLatin1(f);
    return l;
}

// The table is Patrimo while the entity is Patrimonio, and both names are in use: the SQL here and
// the dispatcher entry go by the table, the window registration and AbreRegistro by the entity.
ParametrosRegistro parametros()
{
    ParametrosRegistro p;
    p.raiz = QStringLiteral("FormPatrimonio");
    p.entidad = QStringLiteral("Patrimonio");
    p.tabla = QStringLiteral("Patrimo");
    p.campoClave = QStringLiteral("IDPatrimonio");
    p.campoNombre = QStringLiteral("Patrimonio");
    p.titulo = QStringLiteral("Patrimonio");
    p.area = kArea;
    p.masculino = true;
    p.noExiste = QStringLiteral("Patrimonio no existe");
    p.noExisteModal = QStringLiteral("Patrimonio no existe");
    p.cabeceraBorrado = QStringLiteral(
        "Operación cancelada. Parimonio seleccionado está relacionado con registros en:");
    p.preguntaBorrar = QStringLiteral("¿Eliminar patrimonio?");
    p.avisoBorrado = QStringLiteral("Patrimonio eliminado.");
    p.ayuda = QStringLiteral("Patrimonio");
    p.entidadErrores = QStringLiteral("Patrimonio");
    p.enlaceDocumento = kEnlaceDocumento;
    return p;
}

TFormRegistro *creaPatrimonio()
{
    return new TFormPatrimonio;
}

} // namespace

// Returns the "text=number" classes for a kind, which fill the Clase combo and let
// ComponeDescripcion turn the stored number into text. The same number means different things in
// different kinds: 2 is Mujer for 'P' and Bicicleta for 'V'.
QStringList ClasesPatrimonio(QChar tipo)
{
    switch (tipo.unicode()) {
    case 'P':
        return lista({"Hombre", "Mujer"});
    case 'T':
        return lista({"Familia", "Empleados", "Miembros/Socios", "Alumnos", "Voluntarios"});
    case 'O': {
        // An organisation's class uses the client type codes rather than positions, which is what
        // lets DespuesDeGuardar copy Clase straight into Cliente.Tipo. Type 17 is not offered, and
        // 12 and 18 get their own texts but keep their numbers.
        QStringList l;
        for (const QString &p : TiposCliente()) {
            const int v = p.section(QLatin1Char('='), 1).toInt();
            if (v == 17)
                continue;
            l << (v == 12   ? QStringLiteral("Embajada=12")
                  : v == 18 ? QStringLiteral("Autónomo=18")
                            : p);
        }
        return ordenados(l);
    }
    case 'V':
        return lista({"Autobús", "Bicicleta", "Camión", "Ciclomotor", "Cuatrimotor", "Furgoneta",
                      "Motocicleta", "Remolque", "Tractor", "Turismo", "VMP (patinete, ...)"});
    case 'I':
        return lista({"Ático", "Chalet", "Edificio viviendas", "Local", "Nave", "Oficina", "Piso",
                      "Garaje", "Terreno", "Caravana", "Casa pueblo", "Trastero", "Módulo",
                      "Aparcamiento", "Planta baja", "Prefabricado", "Adosado", "Edificio oficinas",
                      "Urbanización"});
    case 'E': {
        // A yacht is stored as a cruiser.
        QStringList l = lista({"Balsa", "Bote", "Crucero", "Ferry", "Moto de agua",
                               "Transatlántico", "Vela crucero", "Vela ligera"});
        // Added after lista has numbered the others, so two texts share the 3. After sorting,
        // Crucero comes before Yate, and since textoDe takes the first match, a stored 3 is
        // described as Crucero.
        l << QStringLiteral("Yate=3");
        return ordenados(l);
    }
    case 'M':
        return lista({"Agrícola", "Construcción", "Sanitaria", "Industrial", "Textil"});
    case 'A':
        return lista({"Ala delta", "Avión", "Avioneta", "Dirigible", "Dron", "Globo arostático",
                      "Helicoptero", "Hidroavión", "Parapente", "Planeador", "Ultraligero"});
    case 'B':
        // The numbers are written out because they are not consecutive: 6 is not used. Passing
        // these texts to lista would number Mercancías 6 instead of 7.
        return ordenados({QStringLiteral("No especificado=0"), L("Dispositivo=1"),
                          L("Instrumento musical=2"), L("Joya=3"), L("Mueble=4"),
                          L("Obra de arte=5"), L("Mercancías=7")});
    case 'C':
        return lista({"Cultural", "Deportivo", "Empresarial", "Popular", "Social"});
    case 'S':
        return lista({"Anfibio", "Ave", "Crustáceo", "Equinodermo", "Insecto", "Mamífero",
                      "Molusco", "Pez", "Reptil"});
    case 'D':
        return lista({"Certificado", "Marca registrada", "Patente", "Propiedad intelectual",
                      "Licencia de armas", "Licencia de caza", "Licencia de pesca",
                      "Tarjeta transporte", "Carnet de conducir"});
    case 'L':
        return lista({"Cuenta ahorro", "Deposito", "Fondo", "Acciones", "Cuenta corriente",
                      "Plan ahorro", "Forex"});
    default:
        // Covers 'N', 'R' and unknown codes: the unset choice is the sole entry.
        return {QStringLiteral("No especificado=0")};
    }
}

// Gives the choices for a panel field, by its field name. An unknown name returns an empty list,
// and the panel builder takes an empty list to mean a plain edit, so a misspelt name here would
// quietly turn a combo into a text box.
QStringList AtributoPatrimonio(const QString &campo)
{
    if (campo == QLatin1String("PersonaLaboral"))
        return lista({"Estudiante", "Desempleado/a", "En paro", "Nini", "Empleado/a"});
    if (campo == QLatin1String("PersonaEstudio"))
        return lista(
            {"Analfabeto", "Sin estudios", "Primaria", "Bachillerato/FP", "Universitario/a"});
    if (campo == QLatin1String("OrganizaTipoActividad"))
        return lista({"Comercial", "Industrial", "Servicio"});
    if (campo == QLatin1String("OrganizaAmbito"))
        return lista({"Local", "Provincial", "Regional/Estado", "Nacional", "Multinacional",
                      "Trasnacional"});
    if (campo == QLatin1String("OrganizaVolumen"))
        return lista({"Micro", "Pequeña", "Mediana", "Grande"});
    if (campo == QLatin1String("VehiculoCombustible"))
        return lista({"Gasolina", "Diesel", "Gasolina/Eléctrico", "Eléctrico", "Gas", "Hidrógeno"});
    if (campo == QLatin1String("VehiculoAmbito"))
        return lista({"Nacional SP", "Nacional MP", "Fronterizo SP", "Fronterizo MP", "TIR"});
    if (campo == QLatin1String("InmuRegimen"))
        return lista({"Propiedad", "Alquiler", "Cesión"});
    if (campo == QLatin1String("InmuZona"))
        return lista({"Poblada", "Despoblada", "Urbanizada"});
    if (campo == QLatin1String("EmbarcaZonaNavega"))
        return lista({"Zona 1: Ilimitada", "Zona 2: Hasta 60 millas", "Zona 3: Hasta 25 millas",
                      "Zona 4: Hasta 12 millas", "Zona 5: Hasta 5 millas", "Zona 6: Hasta 2 millas",
                      "Zona 7: Aguas costeras protegidas"});
    if (campo == QLatin1String("PersonaCivil"))
        return listaCivil();
    return {};
}

TFormPatrimonio::TFormPatrimonio(QWidget *parent) : TFormRegistro(parametros(), parent) {}

// Data sources are children of the window, so Qt deletes them after this body has run and the
// members are gone. Their signals are blocked first, because a notification sent while qPol is
// released would reach slots that still use the query and the widgets.
TFormPatrimonio::~TFormPatrimonio()
{
    for (db::DataSource *s : findChildren<db::DataSource *>())
        s->blockSignals(true);
    qPol.reset();
}

// Sets up the computed age and the change handlers, then builds header, panels and policy tab, and
// connects the data source last. The slots use widgets such as FrameCliente and DBComboBoxTipo, so
// connecting before these exist would risk null pointers.
void TFormPatrimonio::Construye()
{
    setObjectName(QStringLiteral("FormPatrimonio"));
    resize(1100, 760);
    Mas->AddCalcField({QStringLiteral("Edad"), db::FieldType::Integer, 0});
    // Edad is worked out from FechaCreado against today's date and not typed by the user. Without
    // a valid date it is left unset, and the display handler below then shows an empty text
    // instead of "0 años".
    Mas->OnCalcFields = [](db::Dataset &ds) {
        const QDate d = ds.FieldByName(QStringLiteral("FechaCreado")).AsDate();
        if (d.isValid())
            ds.FieldByName(QStringLiteral("Edad"))
                .SetAsInteger(CalculaEdad(d, QDate::currentDate()));
    };
    Mas->FieldByName(QStringLiteral("Edad")).OnGetText = [](const db::Field &f) {
        return f.IsNull() ? QString() : QString::number(f.AsInteger()) + QStringLiteral(" años");
    };
    // Shared by IDCliente and Tipo. The state test limits it to records being inserted or edited,
    // so that a field change in any other state cannot overwrite stored data with the client's.
    auto alCambiar = [this](db::Field &) {
        if (Mas->State() == db::DatasetState::Insert || Mas->State() == db::DatasetState::Edit) {
            MuestraPanelesTipo();
            RellenaDesdeCliente();
        }
    };
    Mas->FieldByName(QStringLiteral("IDCliente")).OnChange = alCambiar;
    Mas->FieldByName(QStringLiteral("Tipo")).OnChange = alCambiar;

    ConstruyeCabecera();
    ConstruyePaneles();
    ConstruyePolizas();
    AgregaPestanasEnlace();
    // An object is neither printed nor sent on its own: the actions stay, out of sight.
    for (const char *n : {"ActionImprimir", "ActionEnviar"})
        alMas->action(QString::fromLatin1(n))->setProperty("sinServicio", true);

    auto *notas = new QGroupBox(QStringLiteral("Notas"), this);
    auto *ln = new QVBoxLayout(notas);
    auto *memo = new ui::DBMemo(dsMas, QStringLiteral("Nota"), notas);
    memo->setMaximumHeight(48);
    ln->addWidget(memo);
    Cuerpo()->addWidget(notas);

    connect(dsMas, &db::DataSource::fieldChanged, this, [this](db::Field *f) {
        if (!f || !Mas->Editing())
            return;
        // These are the inputs ComponeDescripcion reads. Descripcion itself is left out, so the
        // value that method writes does not call it again.
        static const QStringList afectan{"Tipo",       "Clase",  "PersonaCivil",
                                         "Patrimonio", "MatRef", "Direccion"};
        if (afectan.contains(f->FieldName(), Qt::CaseInsensitive))
            ComponeDescripcion();
    });
    // Moving to another record may change the kind, so the layout is checked again on each data
    // notification. This can come often, which is why MuestraPanelesTipo avoids touching panels
    // and class lists that are already right.
    connect(dsMas, &db::DataSource::dataChanged, this, &TFormPatrimonio::MuestraPanelesTipo);
    connect(dsMas, &db::DataSource::stateChanged, this, &TFormPatrimonio::Estado);
}

// Lays the header out on a grid of eight columns, with captions in the even ones and controls in
// the odd ones. Pointers are kept for the controls that later change caption, visibility or
// read-only state, or that receive the focus when a check fails.
void TFormPatrimonio::ConstruyeCabecera()
{
    auto *g = new QGridLayout(Cabecera());
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(4);
    auto *src = dsMas;
    QWidget *cab = Cabecera();
    auto edit = [&](const char *campo) { return new ui::DBEdit(src, L(campo), cab); };

    EditCodigo = edit("IDPatrimonio");
    EditCodigo->setObjectName(QStringLiteral("DBEditCodigo"));
    ui::addFieldRow(g, 0, QStringLiteral("Nº patrimonio"), EditCodigo, 0);
    DBDateEditAlta = new ui::DBDateEdit(src, QStringLiteral("FechaAlta"), cab);
    ui::addFieldRow(g, 0, QStringLiteral("Fecha de alta"), DBDateEditAlta, 2);
    DBComboBoxEstado = new ui::DBComboBox(src, QStringLiteral("Estado"), cab);
    DBComboBoxEstado->setNameValueItems(
        {QStringLiteral("Activo=A"), QStringLiteral("Cancelado=C")});
    ui::addFieldRow(g, 0, QStringLiteral("Estado"), DBComboBoxEstado, 4);
    ui::addFieldRow(g, 0, QStringLiteral("Fecha de baja"),
                    new ui::DBDateEdit(src, QStringLiteral("FechaFin"), cab), 6);

    // Both lookups search Cliente, but they write different fields: this one the client the object
    // belongs to, the next one IDPropietario. Estado allows changing the client only during an
    // insert.
    FrameCliente = new TFrameDBEditLU(cab);
    FrameCliente->setObjectName(QStringLiteral("FrameCliente"));
    FrameCliente->Configura(
        QStringLiteral("Cliente"), QStringLiteral("Cliente"), QStringLiteral("IDCliente"),
        QStringLiteral("Codigo"), QStringLiteral("Cliente"),
        {QStringLiteral("Cliente"), QStringLiteral("Nif"), QStringLiteral("Codigo")}, src, true, 0);
    g->addWidget(FrameCliente, 1, 0, 1, 4);
    FramePropietario = new TFrameDBEditLU(cab);
    FramePropietario->setObjectName(QStringLiteral("FramePropietario"));
    FramePropietario->Configura(
        QStringLiteral("Propietario"), QStringLiteral("Cliente"), QStringLiteral("IDPropietario"),
        QStringLiteral("Codigo"), QStringLiteral("Cliente"),
        {QStringLiteral("Cliente"), QStringLiteral("Nif"), QStringLiteral("Codigo")}, src, true, 0);
    g->addWidget(FramePropietario, 1, 4, 1, 4);

    DBComboBoxTipo = new ui::DBComboBox(src, QStringLiteral("Tipo"), cab);
    DBComboBoxTipo->setObjectName(QStringLiteral("DBComboBoxTipo"));
    DBComboBoxTipo->setNameValueItems(tiposPatrimonio());
    ui::addFieldRow(g, 2, QStringLiteral("Tipo"), DBComboBoxTipo, 0);
    DBComboBoxClase = new ui::DBComboBox(src, QStringLiteral("Clase"), cab);
    DBComboBoxClase->setObjectName(QStringLiteral("DBComboBoxClase"));
    // A starting list with just the unset choice. The combo's "tipo" property is still empty at
    // this point, so the first kind other than 'N' or 'R' is sure to load its own classes.
    DBComboBoxClase->setNameValueItems(ClasesPatrimonio(QLatin1Char('N')));
    DBComboBoxClase->setMaxVisibleItems(20);
    LabelClase = ui::addFieldRow(g, 2, QStringLiteral("Clase"), DBComboBoxClase, 2);
    DBComboBoxUso = new ui::DBComboBox(src, QStringLiteral("Uso"), cab);
    DBComboBoxUso->setNameValueItems(lista({"Privado", "Profesional", "Público"}));
    ui::addFieldRow(g, 2, QStringLiteral("Uso"), DBComboBoxUso, 4);
    DBEditValor = edit("Valor");
    ui::addFieldRow(g, 2, QStringLiteral("Valoración"), DBEditValor, 6);

    DBEditPatrimonio = edit("Patrimonio");
    DBEditPatrimonio->setObjectName(QStringLiteral("DBEditPatrimonio"));
    LabelPatrimonio = ui::addFieldRow(g, 3, QStringLiteral("Descripción"), DBEditPatrimonio, 0, 5);
    DBEditMatRef = edit("MatRef");
    LabelMatRef = ui::addFieldRow(g, 3, QStringLiteral("Matrícula"), DBEditMatRef, 6);

    DBDateEditCreado = new ui::DBDateEdit(src, QStringLiteral("FechaCreado"), cab);
    LabelCreado = ui::addFieldRow(g, 4, QStringLiteral("F. creado"), DBDateEditCreado, 0);
    auto *edad = new ui::DBText(src, QStringLiteral("Edad"), cab);
    // MuestraPanelesTipo finds the age by this name, since no member points to it; renaming it
    // would leave the age on screen for kinds without a creation date.
    edad->setObjectName(QStringLiteral("DBTextEdad"));
    g->addWidget(edad, 4, 2);
    DBDateEditCaduca = new ui::DBDateEdit(src, QStringLiteral("FechaCaduca"), cab);
    ui::addFieldRow(g, 4, QStringLiteral("F. fin"), DBDateEditCaduca, 4);
    DBDateEditIT = new ui::DBDateEdit(src, QStringLiteral("FechaIT"), cab);
    ui::addFieldRow(g, 4, QStringLiteral("F. ITV"), DBDateEditIT, 6);

    DBEditDescripcion = edit("Descripcion");
    DBEditDescripcion->setObjectName(QStringLiteral("DBEditDescripcion"));
    // The text is composed by ComponeDescripcion from other fields, and anything typed here would
    // be lost at the next recomposition.
    DBEditDescripcion->setFieldReadOnly(true);
    ui::addFieldRow(g, 5, QStringLiteral("Descripción compuesta"), DBEditDescripcion, 0, 7);
    for (int c : {1, 3, 5, 7})
        g->setColumnStretch(c, 1);
}

// Builds a group box for each name used in kVistas, side by side in one row at the top of the
// body. They are created together once, and MuestraPanelesTipo then shows those that suit the
// kind, so the fields stay bound whichever panel is visible.
void TFormPatrimonio::ConstruyePaneles()
{
    auto *fila = new QHBoxLayout;
    Cuerpo()->insertLayout(0, fila);
    auto *src = dsMas;
    auto panel = [&](const char *nombre, const char *titulo) {
        auto *g = new QGroupBox(L(titulo), this);
        g->setObjectName(QStringLiteral("Panel") + L(nombre));
        // The key is the bare name, as kVistas spells it, while the object name carries the prefix
        // "Panel".
        Paneles.insert(L(nombre), g);
        fila->addWidget(g, 1);
        auto *l = new QGridLayout(g);
        l->setVerticalSpacing(3);
        return std::pair{g, l};
    };
    auto numero = [&](QWidget *p, const char *campo) {
        auto *e = new ui::DBEdit(src, L(campo), p);
        e->setMaximumWidth(90);
        return e;
    };
    auto combo = [&](QWidget *p, const char *campo, const QStringList &items) {
        auto *c = new ui::DBComboBox(src, L(campo), p);
        c->setNameValueItems(items);
        return c;
    };
    struct Campo
    {
        const char *campo, *titulo;
        QStringList lista; // empty: an edit
    };
    // Places two fields to a row: index 3 goes to row 3 / 2 = 1 and column (3 % 2) * 2 = 2. The
    // kind of control depends on the list, an empty one giving a narrow edit and any other a
    // combo.
    auto rellena = [&](QWidget *p, QGridLayout *l, const QList<Campo> &campos) {
        int i = 0;
        for (const Campo &c : campos) {
            QWidget *w = c.lista.isEmpty() ? static_cast<QWidget *>(numero(p, c.campo))
                                           : combo(p, c.campo, c.lista);
            ui::addFieldRow(l, i / 2, L(c.titulo), w, (i % 2) * 2);
            ++i;
        }
        // The row below the last used one takes the spare height, which keeps the fields packed at
        // the top. With 9 fields they occupy rows 0 to 4, and (9 + 1) / 2 = 5 stretches.
        l->setRowStretch((i + 1) / 2, 1);
    };

    {
        auto [p, l] = panel("persona", "Persona");
        DBComboBoxCivil =
            combo(p, "PersonaCivil", AtributoPatrimonio(QStringLiteral("PersonaCivil")));
        ui::addFieldRow(l, 0, QStringLiteral("Estado civil"), DBComboBoxCivil, 0);
        // Starts at 1 because the civil status combo, created apart to keep its pointer, already
        // holds position 0. Situación laboral therefore lands beside it, in row 0 and column 2,
        // and the last of the seven fields ends in row 3.
        int i = 1;
        for (const Campo &c : QList<Campo>{{"PersonaLaboral", "Situación laboral",
                                            AtributoPatrimonio(QStringLiteral("PersonaLaboral"))},
                                           {"PersonaEstudio", "Estudios",
                                            AtributoPatrimonio(QStringLiteral("PersonaEstudio"))},
                                           {"PersonaHijo", "Hijos", {}},
                                           {"PersonaIngreso", "Ingresos", {}},
                                           {"PersonaAltura", "Altura", {}},
                                           {"PersonaPeso", "Peso", {}}}) {
            QWidget *w = c.lista.isEmpty() ? static_cast<QWidget *>(numero(p, c.campo))
                                           : combo(p, c.campo, c.lista);
            ui::addFieldRow(l, i / 2, L(c.titulo), w, (i % 2) * 2);
            ++i;
        }
        l->setRowStretch(4, 1);
    }
    {
        auto [p, l] = panel("organizacion", "Organización");
        rellena(
            p, l,
            {{"OrganizaTipoActividad", "Tipo actividad",
              AtributoPatrimonio(QStringLiteral("OrganizaTipoActividad"))},
             {"OrganizaAmbito", "Ámbito", AtributoPatrimonio(QStringLiteral("OrganizaAmbito"))},
             {"OrganizaVolumen", "Volumen", AtributoPatrimonio(QStringLiteral("OrganizaVolumen"))},
             {"OrganizaEmpleado", "Empleados", {}},
             {"OrganizaCliente", "Clientes", {}},
             {"OrganizaVenta", "Ventas", {}}});
    }
    {
        auto [p, l] = panel("vehiculo", "Vehículo");
        rellena(p, l,
                {{"VehiculoCombustible", "Combustible",
                  AtributoPatrimonio(QStringLiteral("VehiculoCombustible"))},
                 {"VehiculoAmbito", "Ámbito", AtributoPatrimonio(QStringLiteral("VehiculoAmbito"))},
                 {"VehiculoBastidor", "Bastidor", {}},
                 {"VehiculoPotencia", "Potencia", {}},
                 {"VehiculoPlaza", "Plazas", {}},
                 {"VehiculoPuerta", "Puertas", {}},
                 {"VehiculoPma", "PMA", {}},
                 {"VehiculoRemolque",
                  "Remolque",
                  {QStringLiteral("No especificado="), QStringLiteral("Sí=true"),
                   QStringLiteral("No=false")}},
                 {"VehiculoCilindrada", "Cilindrada", {}},
                 {"VehiculoColor", "Color", {}}});
        // The ten fields above fill rows 0 to 4, so this date goes in row 5. Adding more fields to
        // the list would make them collide with it.
        auto *fm = new ui::DBDateEdit(src, QStringLiteral("FechaMatricula"), p);
        ui::addFieldRow(l, 5, QStringLiteral("F. matriculación"), fm, 0);
    }
    {
        auto [p, l] = panel("inmueble", "Inmueble");
        rellena(p, l,
                {{"InmuRegimen", "Régimen", AtributoPatrimonio(QStringLiteral("InmuRegimen"))},
                 {"InmuSuperficie", "Superficie", {}},
                 {"InmuGaraje", "Garajes", {}},
                 {"InmuPlanta", "Plantas", {}},
                 {"InmuAscensor", "Ascensores", {}},
                 {"InmuZona", "Zona", AtributoPatrimonio(QStringLiteral("InmuZona"))},
                 {"InmuSuperficieTotal", "Superficie total", {}},
                 {"InmuVivienda", "Viviendas", {}},
                 {"InmuLocal", "Locales", {}}});
    }
    {
        auto [p, l] = panel("embarcacion", "Embarcación");
        auto *bandera =
            new TComboBusqueda(src, QStringLiteral("EmbarcaBandera"), QStringLiteral("tblPais"),
                               QStringLiteral("IDPais"), QStringLiteral("Pais"), p);
        ui::addFieldRow(l, 0, QStringLiteral("Bandera"), bandera, 0, 3);
        auto *zona =
            combo(p, "EmbarcaZonaNavega", AtributoPatrimonio(QStringLiteral("EmbarcaZonaNavega")));
        ui::addFieldRow(l, 1, QStringLiteral("Zona navegación"), zona, 0, 3);
        // The flag and the navigation zone take rows 0 and 1 at full width, so the paired fields
        // begin at position 4, which is row 4 / 2 = 2, and end in row 4.
        int i = 4;
        for (const auto &[campo, titulo] :
             {std::pair{"EmbarcaAtraque", "Atraque"}, std::pair{"EmbarcaTripula", "Tripulación"},
              std::pair{"EmbarcaPasajero", "Pasajeros"}, std::pair{"EmbarcaEslora", "Eslora"},
              std::pair{"EmbarcaManga", "Manga"}, std::pair{"EmbarcaCalado", "Calado"}}) {
            ui::addFieldRow(l, i / 2, L(titulo), numero(p, campo), (i % 2) * 2);
            ++i;
        }
        l->setRowStretch(6, 1);
    }
    {
        auto [p, l] = panel("direccion", "Dirección");
        auto *via = new ui::DBComboBox(src, QStringLiteral("Via"), p);
        via->setNameValueItems(ListaTiposVia());
        via->setMaxVisibleItems(16);
        ui::addFieldRow(l, 0, QStringLiteral("Via"), via, 0);
        ui::addFieldRow(l, 1, QStringLiteral("Dirección"),
                        new ui::DBEdit(src, QStringLiteral("Direccion"), p), 0);
        ui::addFieldRow(l, 2, QStringLiteral("C. postal"),
                        new ui::DBEdit(src, QStringLiteral("Postal"), p), 0);
        auto *pais = new TComboBusqueda(src, QStringLiteral("IDPais"), QStringLiteral("tblPais"),
                                        QStringLiteral("IDPais"), QStringLiteral("Pais"), p);
        auto *prv =
            new TComboBusqueda(src, QStringLiteral("IDProvincia"), QStringLiteral("Provinci"),
                               QStringLiteral("Codigo"), QStringLiteral("Provincia"), p);
        auto *pob =
            new TComboBusqueda(src, QStringLiteral("IDPoblacion"), QStringLiteral("Poblacio"),
                               QStringLiteral("Codigo"), QStringLiteral("Poblacion"), p);
        ui::addFieldRow(l, 3, QStringLiteral("País"), pais, 0);
        ui::addFieldRow(l, 4, QStringLiteral("Provincia"), prv, 0);
        ui::addFieldRow(l, 5, QStringLiteral("Población"), pob, 0);
        l->setRowStretch(6, 1);
        // Links the postcode, country, province and town fields with their three combos. Names and
        // combos go in the same order, from country down to town, so a swap in one list must be
        // made in the other.
        AgregaGeografia({QStringLiteral("Postal"), QStringLiteral("IDPais"),
                         QStringLiteral("IDProvincia"), QStringLiteral("IDPoblacion")},
                        pais, prv, pob);
    }
}

// Builds the tab that lists the policies tied to this object. The query leaves :ID unset and is
// handed to ConsultaPestana together with its tab. Outer joins keep a policy in the list even when
// its company or product is not found.
void TFormPatrimonio::ConstruyePolizas()
{
    qPol = std::make_unique<db::Query>(
        Mas->database(),
        QStringLiteral("SELECT mas.Codigo, mas.Poliza, mas.Sit, mas.IDPatrimonio, mas.Compania, "
                       "mas.Ramo, mas.FecAlta, mas.FecBaja,\n"
                       "cia.Compania AS CompaniaNombre, prd.Ramo AS RamoNombre\n"
                       "FROM Poliza mas\n"
                       "LEFT OUTER JOIN Compania cia ON cia.Codigo = mas.Compania\n"
                       "LEFT OUTER JOIN Ramo prd ON prd.Codigo = mas.Ramo\n"
                       "WHERE IDPatrimonio = :ID"));
    qPol->SetLockRecords(false);
    qPol->AddCalcField({QStringLiteral("EstadoNombre"), db::FieldType::String, 16});
    // Turns the one-letter Sit into a readable state, for instance "V" into En vigor. With any
    // other letter EstadoNombre stays unset, so an unknown state does not pass for a known one.
    qPol->OnCalcFields = [](db::Dataset &ds) {
        const QString s = ds.FieldByName(QStringLiteral("Sit")).AsString();
        const QString n = s == QLatin1String("P")   ? QStringLiteral("Propuesta")
                          : s == QLatin1String("V") ? QStringLiteral("En vigor")
                          : s == QLatin1String("A") ? QStringLiteral("Anulada")
                                                    : QString();
        if (!n.isEmpty())
            ds.FieldByName(QStringLiteral("EstadoNombre")).SetAsString(n);
    };
    auto *dsPol = new db::DataSource(qPol.get(), this);
    DBGridPol = new ui::DBGrid(dsPol);
    DBGridPol->setObjectName(QStringLiteral("DBGridPol"));
    DBGridPol->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridPol->setColumns({{QStringLiteral("Codigo"), QStringLiteral("Nº contrato"), 80},
                           {QStringLiteral("Poliza"), QStringLiteral("Nº póliza"), 120},
                           {QStringLiteral("FecAlta"), QStringLiteral("Fecha de alta"), 90},
                           {QStringLiteral("EstadoNombre"), QStringLiteral("Estado"), 80},
                           {QStringLiteral("FecBaja"), QStringLiteral("Fecha de baja"), 90},
                           {QStringLiteral("CompaniaNombre"), QStringLiteral("Compañía"), 200},
                           {QStringLiteral("RamoNombre"), QStringLiteral("Producto"), 200}});
    auto *abrir = new ui::Action(QStringLiteral("Abrir"), 22, 0, this);
    abrir->setObjectName(QStringLiteral("ActionPolizaAbrir"));
    abrir->setToolTip(QStringLiteral("Abrir póliza seleccionada"));
    abrir->setStateEnabled(false);
    // The policy window comes with its openers; until then the action stays out of sight.
    if (!AbridoresDe(QStringLiteral("Poliza")))
        abrir->setProperty("sinServicio", true);
    // The openers are looked up again at the moment of use, and the query is tested too. Reading
    // Codigo from a closed or empty query would give no valid policy to open.
    connect(abrir, &QAction::triggered, this, [this] {
        const AbridoresRegistro *a = AbridoresDe(QStringLiteral("Poliza"));
        if (a && a->abreModal && qPol->Active() && !qPol->IsEmpty())
            a->abreModal(qPol->FieldByName(QStringLiteral("Codigo")).AsInteger());
    });
    // Keeps the action in step with the grid: it is enabled while the query is open and holds at
    // least one policy, and disabled as soon as the list empties.
    connect(dsPol, &db::DataSource::dataChanged, abrir,
            [this, abrir] { abrir->setStateEnabled(qPol->Active() && !qPol->IsEmpty()); });
    TabSheetPolizas = PestanaGrid(
        DBGridPol, {abrir}, abrir,
        QStringLiteral("Haga doble clic o pulse 'Intro' para abrir póliza seleccionada."));
    PageControlDet->addTab(TabSheetPolizas, QStringLiteral("&1 Pólizas"));
    ConsultaPestana(TabSheetPolizas, qPol.get());
}

// Table and field repeat the condition of the policy query, so that the count and the rows listed
// in the tab refer to the same records. The caption matches the one given to addTab.
QList<PestanaContada> TFormPatrimonio::PestanasContadas()
{
    return {{TabSheetPolizas, QStringLiteral("&1 Pólizas"), QStringLiteral("Poliza"),
             QStringLiteral("IDPatrimonio")}};
}

QList<QWidget *> TFormPatrimonio::PestanasDetalle()
{
    return {TabSheetPolizas};
}

// Reloads the lookup combos of the whole window, countries, provinces and towns among them, and
// then reapplies the layout of the current kind.
void TFormPatrimonio::CargaFiltros()
{
    for (TComboBusqueda *c : findChildren<TComboBusqueda *>())
        c->recarga();
    MuestraPanelesTipo();
}

// A new object starts at the client, which is mandatory and can be chosen only during an insert.
// For an existing one that box is read-only, so the focus goes to the description.
QWidget *TFormPatrimonio::PrimerControl()
{
    return Mas->Active() && Mas->State() == db::DatasetState::Insert
               ? static_cast<QWidget *>(FrameCliente)
               : DBEditPatrimonio;
}

// Sets the defaults of a new row. The flag is raised because Tipo and IDCliente have change
// handlers, and without it each assignment would start the client fill while the row is still half
// set.
void TFormPatrimonio::NuevoRegistro(db::Dataset &ds)
{
    m_rellenando = true;
    ds.FieldByName(QStringLiteral("FechaAlta")).SetAsDate(QDate::currentDate());
    ds.FieldByName(QStringLiteral("Tipo")).SetAsString(QStringLiteral("N"));
    ds.FieldByName(QStringLiteral("Estado")).SetAsString(QStringLiteral("A"));
    // Zero means "none chosen" in these fields. ReglasEntidad tests the client and the class
    // against 0, so both are reported as missing until the user picks one.
    for (const char *c :
         {"IDCliente", "IDPropietario", "IDPais", "IDProvincia", "IDPoblacion", "Clase"})
        ds.FieldByName(L(c)).SetAsInteger(0);
    m_rellenando = false;
}

// Runs on each state change and decides what may still be altered. The client is open during an
// insert only, because the uniqueness checks in ReglasEntidad also run just for new records.
void TFormPatrimonio::Estado()
{
    if (!Mas->Active())
        return;
    const bool insertando = Mas->State() == db::DatasetState::Insert;
    FrameCliente->SoloLectura(!insertando);
    // Only an object of kind "Otro" may still change its kind.
    db::Field &tipo = Mas->FieldByName(QStringLiteral("Tipo"));
    // During an edit the stored kind counts, not the one on screen. If an object saved as 'R' is
    // changed to 'V', OldValue still gives "R" and the combo stays open for another choice; the
    // current value would lock it after the first one.
    const QString guardado =
        Mas->State() == db::DatasetState::Edit ? tipo.OldValue().toString() : tipo.AsString();
    DBComboBoxTipo->setFieldReadOnly(!insertando && guardado != QLatin1String("R"));
    MuestraPanelesTipo();
}

// Applies the kVistas row of the current kind to header and panels. It does nothing while the
// dataset is closed or the panels are not yet built, since change notifications may arrive before
// either is ready.
void TFormPatrimonio::MuestraPanelesTipo()
{
    if (!Mas->Active() || Paneles.isEmpty())
        return;
    const QString t = Mas->FieldByName(QStringLiteral("Tipo")).AsString();
    // An empty kind is treated as 'N', which also avoids reading the first character of an empty
    // string.
    const QChar tipo = t.isEmpty() ? QLatin1Char('N') : t.at(0);
    const VistaTipo &v = vista(tipo);
    // Only the panels whose showing changes are touched: a panel hidden for a moment would
    // take the focus (and the selection) from the box being typed into as its edit starts.
    const QStringList vistos =
        QString::fromLatin1(v.paneles).split(QLatin1Char(','), Qt::SkipEmptyParts);
    // A panel is touched when it is hidden but wanted, or shown but not wanted; the single
    // equality covers both cases. isHidden is used because isVisible would also be false for a
    // panel whose window has not appeared yet.
    for (auto it = Paneles.cbegin(); it != Paneles.cend(); ++it)
        if (it.value()->isHidden() == vistos.contains(it.key()))
            it.value()->setVisible(vistos.contains(it.key()));
    // Shows or hides a control together with its caption. The caption is the sibling label that
    // has the control as its buddy, so a label without that link would stay behind on its own.
    auto muestra = [](QWidget *w, bool on) {
        w->setVisible(on);
        for (QLabel *l : w->parentWidget()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
            if (l->buddy() == w)
                l->setVisible(on);
    };
    // Follows the table's convention: "=" leaves everything as it is, an empty text hides the
    // control and its label, and any other text becomes the caption. When hiding, the old caption
    // is kept, as it cannot be seen.
    auto etiqueta = [&](QLabel *l, QWidget *w, const char *texto) {
        const QString s = L(texto);
        if (s == QLatin1String("="))
            return;
        if (l && !s.isEmpty())
            l->setText(s);
        muestra(w, !s.isEmpty());
    };
    // No row hides the description, so only its caption changes. 'N' and 'R' keep the caption of
    // the kind shown before.
    if (QString::fromUtf8(v.patrimonio) != QLatin1String("="))
        LabelPatrimonio->setText(L(v.patrimonio));
    etiqueta(LabelMatRef, DBEditMatRef, v.matRef);
    etiqueta(LabelCreado, DBDateEditCreado, v.creado);
    // The age depends on the creation date and is shown along with it. isVisibleTo gives the right
    // answer even before the window itself is on screen.
    if (auto *edad = findChild<ui::DBText *>(QStringLiteral("DBTextEdad")))
        edad->setVisible(DBDateEditCreado->isVisibleTo(this));
    // The "=" in the end date column stands for both dates, as just 'R' uses it and has it in
    // both. For 'V' the end date is empty and hides, while the inspection date shows as F. ITV;
    // for 'C' it is the other way round, with Fin shown.
    if (v.fin[0] != '=') {
        muestra(DBDateEditCaduca, *v.fin != 0);
        muestra(DBDateEditIT, *v.inspeccion != 0);
        for (QLabel *l : Cabecera()->findChildren<QLabel *>())
            if (l->buddy() == DBDateEditIT && *v.inspeccion)
                l->setText(L(v.inspeccion));
            else if (l->buddy() == DBDateEditCaduca && *v.fin)
                l->setText(L(v.fin));
    }
    if (v.uso != 2)
        muestra(DBComboBoxUso, v.uso == 1);
    // The levels add up: 1 shows the value alone, as for an organisation or an event, and 2 shows
    // the owner as well, as for a vehicle. With 0 both are hidden, and with 3 they stay as they
    // were.
    if (v.propietarioValor != 3) {
        muestra(DBEditValor, v.propietarioValor >= 1);
        FramePropietario->setVisible(v.propietarioValor == 2);
    }
    // Each kind its own classes; N and R keep the list they have.
    if (tipo != QLatin1Char('N') && tipo != QLatin1Char('R') &&
        DBComboBoxClase->property("tipo").toString() != QString(tipo)) {
        // The property remembers which kind the list belongs to. Without it, each data
        // notification would refill the combo, even while the user is choosing from it.
        DBComboBoxClase->setProperty("tipo", QString(tipo));
        DBComboBoxClase->setNameValueItems(ClasesPatrimonio(tipo));
        LabelClase->setText(tipo == QLatin1Char('P') ? QStringLiteral("Genero")
                                                     : QStringLiteral("Clase"));
    }
}

// Tells whether a control would be seen once this window is shown, so it also works before the
// window appears. A null pointer gives false.
bool TFormPatrimonio::Visible(QWidget *w) const
{
    return w && w->isVisibleTo(const_cast<TFormPatrimonio *>(this));
}

// Resets the data that belongs to a kind and copies the client's details into the object: address
// for any kind, personal data for 'P', class for 'O' and owner for most others. It runs when
// client or kind changes and from NuevoPatrimonioModal. It returns at once if m_rellenando is set
// or the row is not being edited.
void TFormPatrimonio::RellenaDesdeCliente()
{
    if (m_rellenando || !Mas->Editing())
        return;
    m_rellenando = true;
    // Lowers the flag on every way out, including the early returns below and an exception from
    // the query. If the flag stayed raised, later changes of client or kind would be ignored by
    // this method.
    struct Fin
    {
        bool &b;
        ~Fin() { b = false; }
    } fin{m_rellenando};
    // Runs before the client is examined, so the data of the former kind goes even when no client
    // is chosen yet or its row is not found.
    for (const QString &c : camposDeTipo())
        if (!Mas->FieldByName(c).IsNull())
            Mas->FieldByName(c).Clear();
    const int cliente = Mas->FieldByName(QStringLiteral("IDCliente")).AsInteger();
    if (cliente == 0)
        return;
    const db::ResultSet r = DApp->Base().select(
        QStringLiteral("SELECT Via, Direccion, Postal, IDPais, Provincia, Poblacion,\n"
                       "FechaNac, Sexo, Peso, Talla, Estado, IDTipo\n"
                       "FROM Cliente\n"
                       "WHERE Codigo = :c"),
        {{QStringLiteral("c"), cliente}});
    if (r.rows.isEmpty())
        return;
    const QVariantList &f = r.rows.first();
    // Columns are read by position in the SELECT: 0 to 5 are the address, 6 the birth date, 7 the
    // sex, 8 the weight, 9 the height, 10 the civil status and 11 the type. Changing the column
    // order means changing these indexes.
    auto pon = [&](const char *campo, const QVariant &v) {
        Mas->FieldByName(L(campo)).SetValue(v);
    };
    pon("Via", f.value(0));
    pon("Direccion", f.value(1));
    pon("Postal", f.value(2));
    // toInt turns a null code into 0, the same "none chosen" value that NuevoRegistro puts in
    // these fields.
    pon("IDPais", f.value(3).toInt());
    pon("IDProvincia", f.value(4).toInt());
    pon("IDPoblacion", f.value(5).toInt());
    const QString tipo = Mas->FieldByName(QStringLiteral("Tipo")).AsString();
    if (tipo == QLatin1String("P")) {
        // "H" becomes class 1 (Hombre) and "M" class 2 (Mujer), the reverse of what
        // DespuesDeGuardar writes. With any other value Clase is left as it was.
        const QString sexo = f.value(7).toString();
        if (sexo == QLatin1String("H"))
            pon("Clase", 1);
        else if (sexo == QLatin1String("M"))
            pon("Clase", 2);
        if (!f.value(6).isNull() && f.value(6).toDate().isValid())
            pon("FechaCreado", f.value(6).toDate());
        // Translates the client's letter into the numbers of listaCivil: a client with "V" gets
        // PersonaCivil 4, Viudo/a. It must stay the inverse of the array in DespuesDeGuardar, or
        // opening and saving would change the client's civil status.
        static const QMap<QString, int> civil{{QStringLiteral("S"), 3},
                                              {QStringLiteral("C"), 1},
                                              {QStringLiteral("V"), 4},
                                              {QStringLiteral("D"), 5},
                                              {QStringLiteral("E"), 2}};
        const QString estado = f.value(10).toString();
        if (civil.contains(estado))
            pon("PersonaCivil", civil.value(estado));
        pon("PersonaAltura", f.value(9));
        pon("PersonaPeso", f.value(8));
    } else if (tipo == QLatin1String("O")) {
        pon("Clase", f.value(11).toInt());
    } else if (!tipo.isEmpty() && QStringLiteral("TVIEMABCSDL").contains(tipo)) {
        // For the listed kinds the client is taken as the owner until the user says otherwise; 'N'
        // and 'R' get none. The test for an empty kind is needed because contains accepts an empty
        // string as found.
        pon("IDPropietario", cliente);
    }
}

// Rebuilds the composed description from kind, class, reference, civil status, name and address,
// the field set watched in Construye. It works only while the row is being edited, so looking at a
// record does not modify it.
void TFormPatrimonio::ComponeDescripcion()
{
    if (!Mas->Editing())
        return;
    const QString t = Mas->FieldByName(QStringLiteral("Tipo")).AsString();
    const QChar tipo = t.isEmpty() ? QLatin1Char('N') : t.at(0);
    // The list must be the one for the current kind, since class numbers repeat between kinds. For
    // 'S' and 2 the text is Ave; a number that is not in the list gives an empty text.
    const QString clase =
        textoDe(ClasesPatrimonio(tipo),
                QString::number(Mas->FieldByName(QStringLiteral("Clase")).AsInteger()));
    const QString civil =
        textoDe(listaCivil(),
                QString::number(Mas->FieldByName(QStringLiteral("PersonaCivil")).AsInteger()));
    const QString d =
        ComponeNombrePatrimonio(tipo, clase, Mas->FieldByName(QStringLiteral("MatRef")).AsString(),
                                civil, Mas->FieldByName(QStringLiteral("Patrimonio")).AsString(),
                                Mas->FieldByName(QStringLiteral("Direccion")).AsString());
    db::Field &f = Mas->FieldByName(QStringLiteral("Descripcion"));
    if (f.AsString() != d.trimmed())
        f.SetAsString(d);
}

// Keeps the last name read together with its client code, because the title asks for it often. The
// table is read again only when the code changes, and code 0 gives an empty name without a query.
QString TFormPatrimonio::NombreCliente()
{
    const int c = Mas->Active() ? Mas->FieldByName(QStringLiteral("IDCliente")).AsInteger() : 0;
    if (c != m_clienteNombre) {
        m_clienteNombre = c;
        m_nombreCliente = c == 0 ? QString()
                                 : LeeTexto(QStringLiteral("Cliente"), QStringLiteral("Codigo"), c,
                                            QStringLiteral("Cliente"));
    }
    return m_nombreCliente;
}

// A closed dataset and a row being inserted share the same title, as neither has a number to show.
// During an edit a mark is added at the end.
QString TFormPatrimonio::TextoTitulo()
{
    if (!Mas->Active() || Mas->State() == db::DatasetState::Insert)
        return QStringLiteral("Patrimonio (Nuevo)");
    QString t = QStringLiteral("Patrimonio Nº") +
                Mas->FieldByName(QStringLiteral("IDPatrimonio")).AsString() +
                QStringLiteral(" - ") + NombreCliente() + QStringLiteral(" - ") +
                Mas->FieldByName(QStringLiteral("Patrimonio")).AsString();
    if (Mas->State() == db::DatasetState::Edit)
        t += QStringLiteral(" - ") + QStringLiteral(" (Modificado)");
    return t;
}

// Checks the record by kind and client. The general ones come first: date, client, and a kind that
// is neither 'N' nor 'R'. Checks that need the client's data are skipped when the code is 0, as
// there would be nothing to look up.
void TFormPatrimonio::ReglasEntidad()
{
    auto f = [this](const char *n) -> db::Field & { return Mas->FieldByName(L(n)); };
    const QString tipo = f("Tipo").AsString();
    const int cliente = f("IDCliente").AsInteger();
    const bool nuevo = Mas->State() == db::DatasetState::Insert;
    Comprueba(!f("FechaAlta").IsNull(), QStringLiteral("Falta indicar Fecha alta."),
              DBDateEditAlta->lineEdit());
    Comprueba(cliente != 0, QStringLiteral("Falta indicar Cliente."), FrameCliente);
    Comprueba(tipo != QLatin1String("N"), QStringLiteral("Falta indicar Tipo patrimonio."),
              DBComboBoxTipo);
    // 'R' can be read from existing records but not saved again. That is why Estado leaves the
    // kind open for such an object, which needs a proper kind before it can be stored.
    Comprueba(tipo != QLatin1String("R"),
              QStringLiteral("Error: Tipo de patrimonio no puede ser 'Otro'. Seleccione el tipo "
                             "correcto."),
              DBComboBoxTipo);
    if (cliente != 0)
        Comprueba(ClienteTieneTipo(cliente),
                  QStringLiteral("Falta especificar Tipo en Cliente. Vaya a los datos del Cliente "
                                 "y seleccione Tipo (Particular, Sociedad limitada, ...)"));
    const QString nombre = NombreCliente();
    const int propio = f("IDPatrimonio").AsInteger();
    // Looks for another object of the same client and kind. The record's own number is excluded,
    // so that it cannot be counted as its own duplicate.
    auto tieneOtro = [&](const char *t) {
        return ExisteRegistro(QStringLiteral("Patrimo"), QStringLiteral("IDCliente"), cliente,
                              QStringLiteral("AND Tipo = :t AND IDPatrimonio <> :p"),
                              {{QStringLiteral("t"), L(t)}, {QStringLiteral("p"), propio}});
    };
    if (tipo == QLatin1String("P") && cliente != 0) {
        if (!ClienteEsParticularOAutonomo(cliente)) {
            // Puts the normal arrow back while the message is open, in case a wait cursor is
            // active; the guard lasts until the end of this block.
            ui::HourglassGuard normal(Qt::ArrowCursor);
            ui::error(QStringLiteral("Cliente <") + nombre +
                          QStringLiteral("> tiene que ser del tipo Particular o autónomo para "
                                         "tener patrimonio persona."),
                      this);
            // The user has already seen the message, so the operation is stopped with an abort
            // instead of a second error text.
            throw db::Abort{};
        }
        // A client may have one person object. Thanks to the short circuit the query runs only for
        // a new record; editing an existing one does not repeat it.
        Comprueba(!nuevo || !tieneOtro("P"), QStringLiteral("Cliente <") + nombre +
                                                 QStringLiteral("> ya tiene patrimonio persona."));
    }
    if (tipo == QLatin1String("O") && cliente != 0) {
        // Stricter than the rule for persons seems to suggest: an autónomo passes both, so such a
        // client can hold a person object and an organisation object, while a plain particular
        // cannot hold the latter.
        Comprueba(!ClienteEsParticular(cliente),
                  QStringLiteral("Cliente particular <") + nombre +
                      QStringLiteral("> no puede tener patrimonio del tipo Organización."));
        Comprueba(!nuevo || !tieneOtro("O"),
                  QStringLiteral("Cliente <") + nombre +
                      QStringLiteral("> ya tiene patrimonio organización."));
    }
    if (tipo != QLatin1String("R"))
        Comprueba(f("Clase").AsInteger() != 0,
                  QStringLiteral("Error: Falta indicar Clase para patrimonio ") +
                      textoDe(tiposPatrimonio(), tipo) + QLatin1Char('.'),
                  DBComboBoxClase);
}

// Closes the circle with RellenaDesdeCliente: what was taken from the client and perhaps corrected
// in the object is written back. Kinds other than 'P' and 'O' leave the client untouched.
void TFormPatrimonio::DespuesDeGuardar()
{
    // The client's own person or organisation data follows its object, in the same save.
    auto f = [this](const char *n) -> db::Field & { return Mas->FieldByName(L(n)); };
    const QString tipo = f("Tipo").AsString();
    const int cliente = f("IDCliente").AsInteger();
    if (tipo == QLatin1String("P")) {
        const int clase = f("Clase").AsInteger();
        // Indexed by the listaCivil number, with an empty entry for 0. For example, Clase 2 and
        // PersonaCivil 4 are saved as Sexo "M" and Estado "V".
        static const char *const civil[] = {"", "C", "E", "S", "V", "D"};
        const int c = f("PersonaCivil").AsInteger();
        const QString sexo = clase == 1   ? QStringLiteral("H")
                             : clase == 2 ? QStringLiteral("M")
                                          : QString();
        // The range test protects the array from a number outside 1 to 5. Such a number, or an
        // unset status, gives an empty string, which is stored as null below.
        const QString estado = c >= 1 && c <= 5 ? L(civil[c]) : QString();
        const QDate nac = f("FechaCreado").AsDate();
        // Empty values are sent as null and therefore erase what the client had: clearing the
        // birth date in the object clears it in the client too. The null date keeps its QDate type
        // so that the parameter still has a date type.
        EjecutaSQL(QStringLiteral("UPDATE Cliente SET Sexo = :s, Estado = :e, FechaNac = :f "
                                  "WHERE Codigo = :c"),
                   {{QStringLiteral("s"), sexo.isEmpty() ? QVariant() : QVariant(sexo)},
                    {QStringLiteral("e"), estado.isEmpty() ? QVariant() : QVariant(estado)},
                    {QStringLiteral("f"),
                     nac.isValid() ? QVariant(nac) : QVariant(QMetaType(QMetaType::QDate))},
                    {QStringLiteral("c"), cliente}});
    } else if (tipo == QLatin1String("O")) {
        // Possible because the classes of an organisation carry the numbers of TiposCliente;
        // renumbering them in ClasesPatrimonio would store wrong types in the client.
        EjecutaSQL(QStringLiteral("UPDATE Cliente SET Tipo = :t WHERE Codigo = :c"),
                   {{QStringLiteral("t"), f("Clase").AsInteger()}, {QStringLiteral("c"), cliente}});
    }
}

// Lists where this object may be referenced, which is what stands in the way of deleting it.
// IDEnlace alone would not be enough for documents, so the entry also gives IDDocumentoEnlace and
// its number, which must match for a document to count.
QList<RelacionBorrado> TFormPatrimonio::Relaciones()
{
    return {{QStringLiteral("Poliza"), QStringLiteral("IDPatrimonio"),
             QStringLiteral("· Propuestas pólizas.")},
            {QStringLiteral("tblDocumento"), QStringLiteral("IDEnlace"),
             QStringLiteral("· Archivex."), QStringLiteral("IDDocumentoEnlace"), kEnlaceDocumento}};
}

// Fills the new, still unsaved row from an existing object. If the source no longer exists, the
// row keeps its defaults and the user goes on with an empty object.
void TFormPatrimonio::CopiaDe(int patrimonio)
{
    const db::ResultSet r = DApp->Base().select(
        QStringLiteral("SELECT IDCliente, Tipo FROM Patrimo WHERE IDPatrimonio = :p"),
        {{QStringLiteral("p"), patrimonio}});
    if (r.rows.isEmpty())
        return; // a plain new object
    // Client and kind go first because their change handlers clear the kind's fields and load the
    // client's data. Set after the copy, they would wipe out what had just been copied.
    Mas->FieldByName(QStringLiteral("IDCliente")).SetAsInteger(r.rows.first().value(0).toInt());
    Mas->FieldByName(QStringLiteral("Tipo")).SetValue(r.rows.first().value(1));
    QStringList campos{"Patrimonio",  "IDPropietario", "MatRef",          "Nota",
                       "Via",         "Direccion",     "Postal",          "IDPais",
                       "IDProvincia", "IDPoblacion",   "IDUsoPatrimonio", "IDClasePatrimonio",
                       "Descripcion", "Valor",         "FechaCreado",     "FechaMatricula",
                       "FechaCaduca", "FechaIT",       "Clase",           "Uso"};
    for (const char *c : {"EmbarcaBandera",      "EmbarcaAtraque",        "EmbarcaZonaNavega",
                          "EmbarcaTripula",      "EmbarcaPasajero",       "EmbarcaEslora",
                          "EmbarcaManga",        "EmbarcaCalado",         "InmuRegimen",
                          "InmuSuperficie",      "InmuSuperficieTotal",   "InmuGaraje",
                          "InmuPlanta",          "InmuAscensor",          "InmuZona",
                          "OrganizaAmbito",      "OrganizaTipoActividad", "OrganizaVolumen",
                          "OrganizaVenta",       "OrganizaEmpleado",      "OrganizaCliente",
                          "VehiculoCombustible", "VehiculoAmbito",        "VehiculoPuerta",
                          "VehiculoPotencia",    "VehiculoPlaza",         "VehiculoPma",
                          "VehiculoCilindrada",  "VehiculoRemolque",      "VehiculoBastidor",
                          "VehiculoColor",       "PersonaCivil",          "PersonaLaboral",
                          "PersonaEstudio",      "PersonaHijo",           "PersonaAltura",
                          "PersonaPeso",         "PersonaIngreso"})
        campos << L(c);
    // Raised only now, so that the two assignments above still had their normal effect. From here
    // on nothing may refill from the client over the copied values.
    m_rellenando = true;
    struct Fin
    {
        bool &b;
        ~Fin() { b = false; }
    } fin{m_rellenando};
    CopiaCampos(*Mas, QStringLiteral("Patrimo"), QStringLiteral("IDPatrimonio"), patrimonio,
                campos);
    MuestraPanelesTipo();
    // Cleared after the copy because both the client fill and the copied fields may have set them.
    // These dates belong to the particular object, so the user enters them anew; FechaMatricula
    // keeps its copied value.
    for (const char *c : {"FechaCreado", "FechaCaduca", "FechaIT"})
        Mas->FieldByName(L(c)).Clear();
}

// ---- openers ----------------------------------------------------------------------------

namespace {

// Constructed at program start, this entry lets code that knows just the table name open an object
// or create one, without depending on this class.
RegistroDespacho regDespacho("Patrimo", {[](int id) { AbrePatrimonioModal(id); },
                                         [](const Anfitrion &a) {
                                             // The host form decides the client: its Tomador if it
                                             // has that field, otherwise its IDCliente. The kind
                                             // starts as 'N', so the user has to choose one before
                                             // saving.
                                             return NuevoPatrimonioModal(
                                                 a.tiene(QStringLiteral("Tomador"))
                                                     ? a.entero(QStringLiteral("Tomador"))
                                                     : a.entero(QStringLiteral("IDCliente")),
                                                 QStringLiteral("N"));
                                         },
                                         kArea});

// Registers the four ways to open the window under the entity name. The modal creation passes
// client 0, in which case RellenaDesdeCliente clears the kind's fields and stops before querying.
RegistroVentanaRegistro regVentana("Patrimonio", {NuevoPatrimonio, AbrePatrimonio,
                                                  [] { return NuevoPatrimonioModal(0, "N"); },
                                                  AbrePatrimonioModal});

} // namespace

void NuevoPatrimonio()
{
    NuevoRegistro(kArea, creaPatrimonio);
}

void AbrePatrimonio(int id)
{
    AbreRegistro(kArea, QStringLiteral("Patrimonio"), id, creaPatrimonio);
}

// Opens a new window and then copies the given object into it. The copy waits until NuevoRegistro
// has returned, because CopiaDe needs a row that is already being inserted.
void DuplicaPatrimonio(int id)
{
    // Receives the window from inside the factory, which holds a reference to this local variable.
    // A QPointer turns null if the window is destroyed in the meantime, so the test below covers
    // both a window that was not created and one already gone.
    QPointer<TFormPatrimonio> f;
    NuevoRegistro(kArea, [&f] {
        auto *p = new TFormPatrimonio;
        f = p;
        return p;
    });
    if (f)
        ui::guarded(f, [&] { f->CopiaDe(id); });
}

// Opens a new object for a client and kind already known. The values are captured by copy, so the
// preparation step does not depend on the caller's variables.
int NuevoPatrimonioModal(int cliente, const QString &tipo)
{
    return NuevoRegistroModal(kArea, creaPatrimonio, [cliente, tipo](TFormRegistro &r) {
        r.Mas->FieldByName(QStringLiteral("IDCliente")).SetAsInteger(cliente);
        r.Mas->FieldByName(QStringLiteral("Tipo")).SetAsString(tipo);
        // Run explicitly once client and kind are both in place, whatever the two assignments have
        // set off. With client 40 and kind "V", the address is copied and IDPropietario becomes
        // 40.
        static_cast<TFormPatrimonio &>(r).RellenaDesdeCliente();
    });
}

int AbrePatrimonioModal(int id)
{
    return AbreRegistroModal(kArea, id, creaPatrimonio);
}
