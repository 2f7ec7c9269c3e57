/*
 * Supplies the contacts window on top of TFormMaestro, which receives the table, key, columns and
 * messages through parametros(). The privacy condition from FiltroPrivacidadContactos is the base
 * of the list: FiltroFijo returns it for the current user, and AplicaBusqueda puts it in front of
 * every search. ConstruyeRegistro lays out the record's controls, all bound to dsMas, so edits
 * land in the Mas table. Before a save, ComprobacionesCampos composes the display name from those
 * fields and looks for a repeated NIF. The window itself is reached through VentanaContactos,
 * which the registered action calls.
 */
#include "clients/FormContacto.h"

#include "core/Acciones.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "platform/db/DataSource.h"
#include "platform/db/Table.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/FieldRow.h"
#include "ui/FormRegistro.h"
#include "ui/FrameDBLookupComboBox.h"
#include "ui/IntroCampos.h"

#include <QDateTime>
#include <QGridLayout>

namespace {

constexpr int kArea = 101;

// Called while the base class is being constructed, so it is a free function that touches no
// member of the form. The field names given here must exist in tblContacto, because the list
// columns are read by them.
ParametrosMaestro parametros()
{
    ParametrosMaestro p;
    p.nombre = QStringLiteral("FormContacto");
    p.titulo = QStringLiteral("Contacto");
    p.tabla = QStringLiteral("tblContacto");
    p.campoClave = QStringLiteral("IDContacto");
    p.campoNombre = QStringLiteral("Contacto");
    p.area = kArea;
    p.ayuda = QStringLiteral("contactos");
    p.etiquetaClave = QStringLiteral("Nº contacto");
    p.etiquetaNombre = QStringLiteral("Contacto");
    p.anchoNombre = 50;
    p.columnas = {{QStringLiteral("Contacto"), QStringLiteral("Contacto"), 220},
                  {QStringLiteral("Persona"), QStringLiteral("Persona de contacto"), 160},
                  {QStringLiteral("Telefono1"), QStringLiteral("Teléfono 1"), 90},
                  {QStringLiteral("IDContacto"), QStringLiteral("Nº contacto"), 80}};
    p.faltaNombre = QStringLiteral("Falta indicar Contacto.");
    p.preguntaBorrar = QStringLiteral("¿Eliminar Contacto?");
    return p;
}

} // namespace

// The outer parentheses belong to the result: AplicaBusqueda appends " AND (...)" to it, and
// without them the AND would bind to the second half of the OR alone. For user 7 the condition
// accepts every public contact plus the private ones whose IDUsuario is 7.
QString FiltroPrivacidadContactos(int usuario)
{
    return QStringLiteral("((Privado = 'false') OR (Privado = 'true' And IDUsuario = %1))")
        .arg(usuario);
}

TFormContacto::TFormContacto(QWidget *parent) : TFormMaestro(parametros(), parent) {}

// UsuarioActual is read at each call, not stored when the window is created.
QString TFormContacto::FiltroFijo() const
{
    return FiltroPrivacidadContactos(UsuarioActual);
}

// Searches name, contact person, first telephone and number at once. The trailing asterisk is
// added before quoting, so it becomes part of the value compared.
void TFormContacto::AplicaBusqueda(const QString &texto)
{
    // The typed text is quoted as one value; the privacy condition stays in front of it.
    const QString q = TextoFiltro(texto + QLatin1Char('*'));
    bool ok = false;
    // Text that is not a whole number leaves ok false and compares IDContacto with 0. Typing "12"
    // looks for contact 12 as well as texts starting with 12, while "Ana" can match through the
    // text fields alone.
    const int n = texto.trimmed().toInt(&ok);
    // Filtering is off while the options and the condition change, and goes back on once both are
    // in place.
    Mas->SetFiltered(false);
    try {
        Mas->SetFilterOptions(db::FilterCaseInsensitive);
        // Both values go in through a single two-argument arg() call, which replaces the markers
        // in one pass. A "%2" typed by the user therefore stays text and is not taken for the
        // number's place.
        Mas->SetFilter(FiltroFijo() + QStringLiteral(" AND (Contacto = %1 OR Persona = %1 OR "
                                                     "Telefono1 = %1 OR IDContacto = %2)")
                                          .arg(q, QString::number(ok ? n : 0)));
        Mas->SetFiltered(true);
    } catch (...) {
        // Whatever stops the search, the list never stays open to other users' private
        // contacts: the privacy condition alone goes back on before the error is told.
        Mas->SetFilter(FiltroFijo());
        Mas->SetFiltered(true);
        // Rethrown so that the caller still learns of the failed search; the handler repairs the
        // filter and does not swallow the error.
        throw;
    }
}

// Rows are stacked through fila, which is the caller's counter: each row added must advance it, or
// the next one lands on the same grid row. The lookup frames span three columns from column 0.
void TFormContacto::ConstruyeRegistro(QGridLayout *g, int &fila)
{
    // The display name is derived from surnames and first name on save.
    DBEditMas->setFieldReadOnly(true);
    DBEditMas->setFocusPolicy(Qt::NoFocus);
    // In this format mm is the month, so the minutes are written nn.
    Mas->FieldByName(QStringLiteral("FechaHora"))
        .SetDisplayFormat(QStringLiteral("dd/mm/yyyy hh:nn"));
    auto *alta = ui::addEditRow(g, fila++, QStringLiteral("Fecha/hora alta"), dsMas,
                                QStringLiteral("FechaHora"), 16);
    alta->setFieldReadOnly(true);
    alta->setFocusPolicy(Qt::NoFocus);
    auto *privado = new ui::DBComboBox(dsMas, QStringLiteral("Privado"), this);
    privado->setObjectName(QStringLiteral("DBComboBoxPrivado"));
    privado->setNameValueItems({QStringLiteral("No=False"), QStringLiteral("Sí=True")});
    ui::addFieldRow(g, fila++, QStringLiteral("Privado"), privado);
    auto *usuario = new TFrameDBLookupComboBox(this);
    usuario->setObjectName(QStringLiteral("FrameUsuario"));
    usuario->Configura(dsMas, QStringLiteral("Usuario"), QStringLiteral("IDUsuario"),
                       QStringLiteral("Usuario"), QStringLiteral("Codigo"),
                       {QStringLiteral("Nombre"), QStringLiteral("Codigo")},
                       {QStringLiteral("Nombre")});
    usuario->EstableceFiltro(QStringLiteral("Bloqueo = 'false'"));
    // The user shown is the contact's owner, and the privacy condition compares this same field.
    // It is filled by NuevoRegistro and not offered for change, since another value would move a
    // private contact to a different user's list.
    usuario->SoloLectura(true);
    g->addWidget(usuario, fila++, 0, 1, 3);

    // Adds one text row and names the control after its field, so "Nif" gives DBEditNif. Captions
    // are decoded as UTF-8 because they carry accents; field names are plain ASCII.
    auto edit = [&](const char *rotulo, const char *campo, int ancho) {
        auto *e = ui::addEditRow(g, fila++, QString::fromUtf8(rotulo), dsMas,
                                 QString::fromLatin1(campo), ancho);
        e->setObjectName(QStringLiteral("DBEdit") + QString::fromLatin1(campo));
        return e;
    };
    DBEditApellido = edit("Apellidos", "Apellido", 40);
    DBEditNombre = edit("Nombre", "Nombre", 25);
    DBEditNif = edit("NIF", "Nif", 12);
    edit("Persona de contacto", "Persona", 40);
    edit("Cargo", "Cargo", 30);
    auto *via = new ui::DBComboBox(dsMas, QStringLiteral("Via"), this);
    via->setNameValueItems(ListaTiposVia());
    via->setMaxVisibleItems(16);
    ui::addFieldRow(g, fila++, QStringLiteral("Via"), via);
    edit("Dirección", "Direccion", 45);
    auto *postal = edit("C. Postal", "Postal", 10);
    // A changed postal code proposes its town; contacts keep no province or country.
    connect(dsMas, &db::DataSource::fieldChanged, postal, [this](db::Field *f) {
        if (f && Mas->Editing() &&
            f->FieldName().compare(QLatin1String("Postal"), Qt::CaseInsensitive) == 0)
            ui::guarded(this, [&] {
                BuscaPostal(*Mas,
                            {QStringLiteral("Postal"), {}, {}, QStringLiteral("IDPoblacion")});
            });
    });
    auto *poblacion = new TFrameDBLookupComboBox(this);
    poblacion->setObjectName(QStringLiteral("FramePoblacion"));
    poblacion->Configura(
        dsMas, QStringLiteral("Poblacio"), QStringLiteral("IDPoblacion"),
        QStringLiteral("Población"), QStringLiteral("Codigo"),
        {QStringLiteral("Poblacion"), QStringLiteral("Provincia"), QStringLiteral("Codigo")},
        {QStringLiteral("Poblacion")});
    g->addWidget(poblacion, fila++, 0, 1, 3);
    edit("Teléfono 1", "Telefono1", 15);
    edit("Teléfono 2", "Telefono2", 15);
    edit("Móvil", "Movil", 15);
    edit("Fax", "Fax", 15);
    edit("Correo electrónico", "Correo", 40);
    edit("Página web", "Pagina", 40);
    auto *profesion = new TFrameDBLookupComboBox(this);
    profesion->setObjectName(QStringLiteral("FrameProfesion"));
    profesion->Configura(dsMas, QStringLiteral("Profesio"), QStringLiteral("IDProfesion"),
                         QStringLiteral("Profesión"), QStringLiteral("Codigo"),
                         {QStringLiteral("Profesion"), QStringLiteral("Codigo")},
                         {QStringLiteral("Profesion")});
    g->addWidget(profesion, fila++, 0, 1, 3);
    auto *nota = new ui::DBMemo(dsMas, QStringLiteral("Nota"), this);
    nota->setMaximumHeight(70);
    ui::addFieldRow(g, fila++, QStringLiteral("Nota"), nota);

    // Leaving a changed NIF completes its letter and warns of a repeated one at once.
    NifConLetra(DBEditNif);
    // This is an early notice and does not block anything; ComprobacionesCampos repeats the test
    // on saving.
    connect(DBEditNif, &QLineEdit::editingFinished, this, [this] {
        if (Mas->Editing() && NifRepetido()) {
            ui::error(QStringLiteral("Ya existe un contacto con ese NIF."), this);
            DBEditNif->setFocus();
        }
    });
}

// Starting values of a new contact: public, without town or profession, and owned by the user who
// creates it. That ownership keeps the record in its creator's list if it is later marked private.
void TFormContacto::NuevoRegistro(db::Dataset &ds)
{
    ds.FieldByName(QStringLiteral("IDContacto")).SetAsInteger(0);
    ds.FieldByName(QStringLiteral("FechaHora")).SetAsDateTime(QDateTime::currentDateTime());
    ds.FieldByName(QStringLiteral("Privado")).SetAsBoolean(false);
    ds.FieldByName(QStringLiteral("IDPoblacion")).SetAsInteger(0);
    ds.FieldByName(QStringLiteral("IDProfesion")).SetAsInteger(0);
    ds.FieldByName(QStringLiteral("IDUsuario")).SetAsInteger(UsuarioActual);
}

// The display name is read-only and takes no focus, so entry starts at the first name.
// DBEditNombre is null until ConstruyeRegistro has run.
QWidget *TFormContacto::ControlInicial()
{
    return DBEditNombre;
}

// Asks the database and not the filtered list, so a search in progress cannot hide a duplicate. A
// blank NIF never counts as repeated, which lets several contacts go without one. The record's own
// number is excluded: saving contact 12 unchanged does not find itself.
bool TFormContacto::NifRepetido() const
{
    const QString nif = Mas->FieldByName(QStringLiteral("Nif")).AsString().trimmed();
    if (nif.isEmpty())
        return false;
    return DApp->Base()
               .scalar(QStringLiteral("SELECT Count(*) FROM tblContacto "
                                      "WHERE Nif = :n AND IDContacto <> :k"),
                       {{QStringLiteral("n"), nif},
                        {QStringLiteral("k"),
                         Mas->FieldByName(QStringLiteral("IDContacto")).AsInteger()}})
               .toInt() > 0;
}

// The order matters: the name is composed first because the check after it reads the result.
// "García" and "Ana" give "García, Ana"; without a first name it is just "García", and with both
// blank the field is empty and the record is refused.
void TFormContacto::ComprobacionesCampos()
{
    const QString apellido = Mas->FieldByName(QStringLiteral("Apellido")).AsString().trimmed();
    const QString nombre = Mas->FieldByName(QStringLiteral("Nombre")).AsString().trimmed();
    Mas->FieldByName(QStringLiteral("Contacto"))
        .SetAsString(nombre.isEmpty() ? apellido : apellido + QStringLiteral(", ") + nombre);
    if (Vacio(QStringLiteral("Contacto")))
        Rechaza(QStringLiteral("Falta indicar Contacto."), DBEditNombre);
    if (NifRepetido())
        Rechaza(QStringLiteral("Ya existe un contacto con ese NIF."), DBEditNif);
}

// A QPointer turns null by itself when the window is destroyed, so a closed window never leaves a
// dangling pointer here.
QPointer<TFormContacto> FormContacto;

TFormContacto *VentanaContactos()
{
    return VentanaMaestroUnica(FormContacto);
}

namespace {
// A static object: its constructor registers the action during program start-up, before any window
// asks for it.
RegistroAccion regAccion("ActionContacto", [](TAnfitrion &) { VentanaContactos(); });
} // namespace
