/*
 * Maintains the towns table on top of the shared code-table form, adding a postcode, a province
 * selector and a country that is only displayed. The province and country names are calculated for
 * each row from the province's code, through a small cache in provincia(). A town must have a
 * province before it is saved, and after saving that province is copied to the addresses that name
 * the town. The remaining functions open the form as a window, for a new town or for an existing
 * one, and register it with the program.
 */
#include "reference/FormPoblacion.h"

#include "core/Acciones.h"
#include "core/DApp.h"
#include "core/Registros.h"
#include "platform/db/Table.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/FieldRow.h"
#include "ui/DespachoTablas.h"
#include "ui/FrameDBLookupComboBox.h"

#include <QGridLayout>

namespace {

constexpr int kArea = 3;

ParametrosMaestro parametros()
{
    ParametrosMaestro p;
    p.nombre = QStringLiteral("FormPoblacion");
    p.titulo = QStringLiteral("Poblaciones");
    p.tabla = QStringLiteral("Poblacio");
    p.campoClave = QStringLiteral("Codigo");
    p.campoNombre = QStringLiteral("Poblacion");
    p.area = kArea;
    p.ayuda = QStringLiteral("poblaciones");
    p.campoAmbito = QStringLiteral("Provincia");
    p.etiquetaClave = QStringLiteral("Nº población");
    p.etiquetaNombre = QStringLiteral("Población");
    p.anchoNombre = 30;
    p.columnas = {{QStringLiteral("Poblacion"), QStringLiteral("Población"), 170},
                  {QStringLiteral("Postal"), QStringLiteral("Código postal"), 90},
                  {QStringLiteral("ProvinciaNombre"), QStringLiteral("Provincia"), 110},
                  {QStringLiteral("PaisNombre"), QStringLiteral("País"), 90},
                  {QStringLiteral("Codigo"), QStringLiteral("Nº población"), 80}};
    p.faltaNombre = QStringLiteral("Falta indicar Población.");
    // The row holds only the province's number, so its name is read from Provinci to make the
    // message readable.
    p.mensajeDuplicado = [](db::Dataset &m) {
        return QStringLiteral("Ya existe la población <%1> para la provincia <%2>.")
            .arg(m.FieldByName(QStringLiteral("Poblacion")).AsString(),
                 LeeTexto(QStringLiteral("Provinci"), QStringLiteral("Codigo"),
                          m.FieldByName(QStringLiteral("Provincia")).AsInteger(),
                          QStringLiteral("Provincia")));
    };
    // otro names a second field of the same table that can also hold a town. Labels go through
    // UTF-8 because they contain accents and a middle dot; table and field names are plain ASCII.
    auto r = [](const char *t, const char *c, const char *e, const char *otro = "") {
        return RelacionMaestro{QString::fromLatin1(t), QString::fromLatin1(c), QString::fromUtf8(e),
                               QString::fromLatin1(otro)};
    };
    // Eleven tables, six of them with a second town field, make 17 fields, the same ones that
    // DespuesDeGuardar() filters on. A new table that stores a town has to be added in both
    // places.
    p.relaciones = {r("Cliente", "Poblacion", "· Clientes.", "PobCorreo"),
                    r("Compania", "Poblacion", "· Compañías.", "PobSocial"),
                    r("Subagent", "Poblacion", "· Sub/agentes y cobradores.", "PobCorreo"),
                    r("Proveedo", "Poblacion", "· Proveedores."),
                    r("tblInspector", "IDPoblacion", "· Inspectores."),
                    r("Perito", "Poblacion", "· Peritos."),
                    r("Taller", "Poblacion", "· Talleres y empresas de servicios."),
                    r("Poliza", "Poblacion", "· Propuestas y pólizas.", "PobCobro"),
                    r("Siniestr", "Poblacion", "· Siniestros.", "PobCond"),
                    r("SinCon", "PobTom", "· Contrarios de siniestros.", "PobCond"),
                    r("Sucursal", "Poblacion", "· Banco - Sucursales.")};
    p.cabeceraBorrado = QStringLiteral(
        "Operación cancelada. La población seleccionada está relacionada con registros en:");
    p.preguntaBorrar = QStringLiteral("¿Eliminar Población?");
    return p;
}

} // namespace

TFormPoblacion::TFormPoblacion(QWidget *parent) : TFormMaestro(parametros(), parent)
{
    // These two fields are calculated, not stored: they feed the grid's province and country
    // columns and the country box of the record area.
    Mas->AddCalcField({QStringLiteral("ProvinciaNombre"), db::FieldType::String, 20});
    Mas->AddCalcField({QStringLiteral("PaisNombre"), db::FieldType::String, 30});
    // Runs for each row the dataset calculates, which is why it goes through the cache in
    // provincia() and not straight to the database.
    Mas->OnCalcFields = [this](db::Dataset &ds) {
        const auto p = provincia(ds.FieldByName(QStringLiteral("Provincia")).AsInteger());
        ds.FieldByName(QStringLiteral("ProvinciaNombre")).SetAsString(p.first);
        ds.FieldByName(QStringLiteral("PaisNombre")).SetAsString(p.second);
    };
}

// Returns the names of a province and its country, querying a given code only the first time. Code
// 0 never reaches the database, and a code without a row is cached as a pair of empty texts, so it
// is not looked up again for the next town that carries it.
QPair<QString, QString> TFormPoblacion::provincia(int codigo)
{
    auto it = m_provincias.constFind(codigo);
    if (it != m_provincias.constEnd())
        return *it;
    QPair<QString, QString> p;
    if (codigo != 0) {
        // The LEFT JOIN keeps a province that has no matching country: its name still comes back,
        // and toString() turns the null country into an empty text.
        const db::ResultSet r = DApp->Base().select(
            QStringLiteral(
                "SELECT prv.Provincia, pai.Pais FROM Provinci prv "
                "LEFT JOIN tblPais pai ON pai.IDPais = prv.IDPais WHERE prv.Codigo = :c"),
            {{QStringLiteral("c"), codigo}});
        if (!r.rows.isEmpty())
            p = {r.rows[0].value(0).toString(), r.rows[0].value(1).toString()};
    }
    m_provincias.insert(codigo, p);
    return p;
}

void TFormPoblacion::ConstruyeRegistro(QGridLayout *rejilla, int &fila)
{
    // fila belongs to the caller and has to advance with each row added, so that whatever is
    // placed next goes below and not on top.
    DBEditPostal = ui::addEditRow(rejilla, fila++, QStringLiteral("Código postal"), dsMas,
                                  QStringLiteral("Postal"), 10);
    DBEditPostal->setObjectName(QStringLiteral("DBEditPostal"));
    FrameProvincia = new TFrameDBLookupComboBox(this);
    FrameProvincia->setObjectName(QStringLiteral("FrameProvincia"));
    FrameProvincia->Configura(
        dsMas, QStringLiteral("Provinci"), QStringLiteral("Provincia"), QStringLiteral("Provincia"),
        QStringLiteral("Codigo"),
        {QStringLiteral("Provincia"), QStringLiteral("IDPais"), QStringLiteral("Codigo")},
        {QStringLiteral("Provincia")});
    rejilla->addWidget(FrameProvincia, fila++, 0, 1, 3);
    DBEditPais = ui::addEditRow(rejilla, fila++, QStringLiteral("País"), dsMas,
                                QStringLiteral("PaisNombre"), 20);
    DBEditPais->setObjectName(QStringLiteral("DBEditPais"));
    // The country follows from the province through a calculated field, so there is nothing to
    // type: choosing another province is the way to change it.
    DBEditPais->setFieldReadOnly(true);
    DBEditPais->setFocusPolicy(Qt::NoFocus);
}

void TFormPoblacion::ComprobacionesCampos()
{
    if (Vacio(QStringLiteral("Poblacion")))
        Rechaza(QStringLiteral("Falta indicar Población."), DBEditMas);
    // Zero means no province, as it does in provincia(). Without this check DespuesDeGuardar()
    // would write 0 over the province of the addresses that name the town.
    if (Mas->FieldByName(QStringLiteral("Provincia")).AsInteger() == 0)
        Rechaza(QStringLiteral("Falta indicar Provincia."), FrameProvincia);
}

void TFormPoblacion::DespuesDeGuardar()
{
    // Every address that names the town takes the town's province, whatever was typed there.
    const db::Params p{
        {QStringLiteral("p"), Mas->FieldByName(QStringLiteral("Provincia")).AsInteger()},
        {QStringLiteral("c"), Mas->FieldByName(QStringLiteral("Codigo")).AsInteger()}};
    // Each statement pairs a province field with its own town field, because one row can hold two
    // addresses. If town 40 now belongs to province 8, a client with PobCorreo = 40 gets PrvCorreo
    // = 8, while its Provincia changes only if Poblacion is 40 as well. All of them use the names
    // :p and :c, so one set of values serves the whole list.
    static const char *const kSentencias[] = {
        "UPDATE Cliente SET Provincia = :p WHERE Poblacion = :c",
        "UPDATE Cliente SET PrvCorreo = :p WHERE PobCorreo = :c",
        "UPDATE Compania SET Provincia = :p WHERE Poblacion = :c",
        "UPDATE Compania SET PrvSocial = :p WHERE PobSocial = :c",
        "UPDATE Subagent SET Provincia = :p WHERE Poblacion = :c",
        "UPDATE Subagent SET PrvCorreo = :p WHERE PobCorreo = :c",
        "UPDATE Proveedo SET Provincia = :p WHERE Poblacion = :c",
        "UPDATE tblInspector SET IDProvincia = :p WHERE IDPoblacion = :c",
        "UPDATE Perito SET Provincia = :p WHERE Poblacion = :c",
        "UPDATE Taller SET Provincia = :p WHERE Poblacion = :c",
        "UPDATE Poliza SET Provincia = :p WHERE Poblacion = :c",
        "UPDATE Poliza SET PrvCobro = :p WHERE PobCobro = :c",
        "UPDATE Siniestr SET Provincia = :p WHERE Poblacion = :c",
        "UPDATE Siniestr SET PrvCond = :p WHERE PobCond = :c",
        "UPDATE SinCon SET PrvTom = :p WHERE PobTom = :c",
        "UPDATE SinCon SET PrvCond = :p WHERE PobCond = :c",
        "UPDATE Sucursal SET Provincia = :p WHERE Poblacion = :c",
    };
    for (const char *s : kSentencias)
        EjecutaSQL(QString::fromLatin1(s), p);
}

void VentanaPoblaciones()
{
    VentanaMaestro(new TFormPoblacion);
}

int NuevaPoblacion(const QString &postal, int pais, int provincia)
{
    // The town has no country of its own: it follows the province.
    Q_UNUSED(pais);
    // The 0 fills the code argument, as a new town has none yet. The lambda captures postal and
    // provincia by reference, so it must run before this function returns.
    return EjecutaMaestro(new TFormPoblacion, TFormMaestro::Modo::Nuevo, 0, [&](db::Dataset &ds) {
        ds.FieldByName(QStringLiteral("Postal")).SetAsString(postal);
        // Zero means the caller has no province to suggest; the field then stays as the new row
        // has it and the user must choose one before saving.
        if (provincia != 0)
            ds.FieldByName(QStringLiteral("Provincia")).SetAsInteger(provincia);
    });
}

int AbrePoblacion(int codigo)
{
    return EjecutaMaestro(new TFormPoblacion, TFormMaestro::Modo::Abrir, codigo);
}

namespace {
RegistroAccion regAccion("ActionPoblacion", [](TAnfitrion &) { VentanaPoblaciones(); });
RegistroDespacho regDespacho("Poblacio",
                             {[](int c) { AbrePoblacion(c); },
                              [](const Anfitrion &a) {
                                  // The starting values are read by field name from the host that
                                  // asked for the new town, so a town created from an address
                                  // begins with that address's postcode and province.
                                  return NuevaPoblacion(a.texto(QStringLiteral("Postal")),
                                                        a.entero(QStringLiteral("IDPais")),
                                                        a.entero(QStringLiteral("Provincia")));
                              },
                              kArea});
} // namespace
