/*
 * Serves the program's lookup tables by component name, opening each on first request and keeping
 * it for later ones. Tabla finds the database table through kComponentes, creates it without
 * record locks, adds its calculated display fields and opens it; the static name functions supply
 * the texts of those fields. m_tablas owns the tables and m_abiertas records the order in which
 * they were opened, which the destructor follows to close them. The database passed in has to
 * outlive the module.
 */
#include "DMCur.h"

#include "platform/db/Errors.h"
#include "platform/db/Table.h"

TDMCur *DMCur = nullptr;

namespace {

struct Componente
{
    const char *nombre;
    const char *tabla;
};

// Component names are matched exactly, including case, and need not resemble the table: "Ramo"
// reads grupo, while "Producto" reads RAMO. The order here is also the order in which AbreTodas
// opens the tables.
const Componente kComponentes[] = {
    {"Profesion", "PROFESIO"},
    {"Idioma", "tblIdioma"},
    {"Pais", "tblPais"},
    {"Poblacion", "Poblacio"},
    {"Provincia", "provinci"},
    {"Colaborador", "subagent"},
    {"Compania", "Compania"},
    {"CompaniaContacto", "CIACON"},
    {"Perito", "PERITO"},
    {"Taller", "taller"},
    {"Garantia", "garantia"},
    {"Prima", "PRIMA"},
    {"UsoRiesgo", "UsoRie"},
    {"ClaseRiesgo", "ClaRie"},
    {"Entidad", "ENTIDAD"},
    {"Sucursal", "sucursal"},
    {"Ramo", "grupo"},
    {"RamoDgs", "tblRamoDGS"},
    {"MenPredefinido", "MenPredefinido"},
    {"MedioPago", "PAGO"},
    {"Producto", "RAMO"},
    {"ProductoPrima", "RAMPRI"},
    {"ProductoComision", "RAMCOM"},
    {"ProductoGarantia", "RAMGAR"},
    {"Inspector", "tblInspector"},
    {"ClienteMandato", "CliMan"},
    {"Patrimonio", "Patrimo"},
    {"Proveedor", "PROVEEDO"},
    {"Usuario", "Usuario"},
    {"MotivoAnula", "MOTIVO"},
    {"Tarea", "tblTarea"},
    {"Cliente", "cliente"},
    {"Poliza", "poliza"},
    {"PolizaApendice", "Polape"},
    {"PolizaAsegurado", "Polase"},
    {"PolizaRiesgo", "Polrie"},
    {"VinculoDetalle", "POLVIND"},
    {"Recibo", "recibo"},
    {"Entrega", "Entrega"},
    {"Anticipo", "Anticipo"},
    {"RemesaRecibo", "recband"},
    {"Siniestro", "Siniestr"},
    {"SiniestroContrario", "sincon"},
    {"SiniestroPago", "SINPAG"},
    {"ClaveSiniestro", "sincla"},
    {"Documento", "tblDocumento"},
    {"DocumentoClase", "tblDocumentoClase"},
    {"Comunicado", "RegCom"},
    {"CorrespoDetalle", "cordet"},
};

// Adds the module's calculated display fields to the tables that have them.
void anadeCalculados(const QString &componente, db::Table &t)
{
    // Tabla calls this once per table, between creating and opening it, so a table that is closed
    // and reopened keeps its fields and handler without adding them twice. Components without a
    // branch here get no calculated fields. The handlers capture nothing and work on the dataset
    // they are handed, so they hold no reference to the module.
    if (componente == QLatin1String("Pais")) {
        t.AddCalcField({QStringLiteral("ContinenteNombre"), db::FieldType::String, 20});
        t.OnCalcFields = [](db::Dataset &ds) {
            ds.FieldByName(QStringLiteral("ContinenteNombre"))
                .SetAsString(TDMCur::ContinenteNombre(
                    ds.FieldByName(QStringLiteral("Continente")).AsInteger()));
        };
    } else if (componente == QLatin1String("MotivoAnula")) {
        t.AddCalcField({QStringLiteral("TipoNombre"), db::FieldType::String, 10});
        t.OnCalcFields = [](db::Dataset &ds) {
            ds.FieldByName(QStringLiteral("TipoNombre"))
                .SetAsString(
                    TDMCur::MotivoTipoNombre(ds.FieldByName(QStringLiteral("Tipo")).AsString()));
        };
    } else if (componente == QLatin1String("Patrimonio")) {
        t.AddCalcField({QStringLiteral("TipoNombre"), db::FieldType::String, 16});
        t.AddCalcField({QStringLiteral("PatrimonioNombre"), db::FieldType::String, 240});
        t.OnCalcFields = [](db::Dataset &ds) {
            auto texto = [&](const char *f) {
                return ds.FieldByName(QString::fromLatin1(f)).AsString();
            };
            const QString tipo = texto("Tipo");
            ds.FieldByName(QStringLiteral("TipoNombre"))
                .SetAsString(TDMCur::PatrimonioTipoNombre(tipo));
            ds.FieldByName(QStringLiteral("PatrimonioNombre"))
                .SetAsString(TDMCur::PatrimonioNombre(tipo, texto("Patrimonio"), texto("MatRef"),
                                                      texto("Via"), texto("Direccion"),
                                                      texto("Postal")));
        };
    } else if (componente == QLatin1String("Poliza")) {
        t.AddCalcField({QStringLiteral("PolizaCertificado"), db::FieldType::String, 30});
        t.OnCalcFields = [](db::Dataset &ds) {
            ds.FieldByName(QStringLiteral("PolizaCertificado"))
                .SetAsString(TDMCur::PolizaCertificado(
                    ds.FieldByName(QStringLiteral("Poliza")).AsString(),
                    ds.FieldByName(QStringLiteral("Certificado")).AsString()));
        };
    }
}

} // namespace

TDMCur::TDMCur(db::Database &base, QObject *owner) : QObject(owner), m_base(base)
{
    // Nothing is opened here, and the global DMCur is not set either; whoever creates the module
    // assigns it.
    setObjectName(QStringLiteral("DMCur"));
}

TDMCur::~TDMCur()
{
    // A name enters m_abiertas only after its table is in m_tablas and has opened, so this lookup
    // finds an existing entry and never inserts an empty pointer.
    for (const QString &nombre : std::as_const(m_abiertas))
        m_tablas[nombre]->Close();
    // Destroying a second instance leaves the global pointer to the first one intact.
    if (DMCur == this)
        DMCur = nullptr;
}

const QStringList &TDMCur::Componentes()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const QStringList lista = [] {
        QStringList l;
        for (const Componente &c : kComponentes)
            l << QString::fromLatin1(c.nombre);
        return l;
    }();
    return lista;
}

QString TDMCur::TablaDe(const QString &componente)
{
    for (const Componente &c : kComponentes)
        if (componente == QLatin1String(c.nombre))
            return QString::fromLatin1(c.tabla);
    // The empty result marks an unknown component; Tabla turns it into db::Error.
    return {};
}

db::Table &TDMCur::Tabla(const QString &componente)
{
    // Callers asking for the same component share one db::Table object with whatever state it
    // carries. An entry that exists but is inactive falls through and is reopened below.
    auto it = m_tablas.find(componente);
    if (it != m_tablas.end() && it->second->Active())
        return *it->second;
    const QString tabla = TablaDe(componente);
    if (tabla.isEmpty())
        throw db::Error(QStringLiteral("Tabla de consulta desconocida: %1").arg(componente));
    if (it == m_tablas.end()) {
        auto t = std::make_unique<db::Table>(&m_base, tabla);
        t->SetLockRecords(false); // the module never edits
        anadeCalculados(componente, *t);
        it = m_tablas.emplace(componente, std::move(t)).first;
    }
    // If Open throws, the table stays in m_tablas but is not listed as open, and the next call
    // tries again with the same object.
    it->second->Open();
    // A reopened table moves to the end instead of being listed twice: with A and B open, closing
    // and reopening A leaves B, A.
    m_abiertas.removeAll(componente);
    m_abiertas << componente;
    return *it->second;
}

void TDMCur::AbreTodas()
{
    // An exception from one table ends the loop; those opened before it stay open.
    for (const QString &c : Componentes())
        Tabla(c);
}

QString TDMCur::ContinenteNombre(int continente)
{
    static const char *const nombres[] = {"No especificado", "Europa",  "Asia",     "África",
                                          "América",         "Oceanía", "Antartida"};
    // The bounds match the seven names, 0 to 6: 2 gives "Asia", while -1 or 7 gives an empty text.
    // A name added to the array needs the upper limit raised too.
    if (continente < 0 || continente > 6)
        return {};
    return QString::fromUtf8(nombres[continente]);
}

QString TDMCur::MotivoTipoNombre(const QString &tipo)
{
    // The comparison is case-sensitive, so "n" gives an empty text just as an unknown code does.
    if (tipo == QLatin1String("N"))
        return QStringLiteral("Nulo");
    if (tipo == QLatin1String("B"))
        return QStringLiteral("Baja");
    return {};
}

QString TDMCur::PatrimonioTipoNombre(const QString &tipo)
{
    // PatrimonioNombre also uses this list to decide which types are valid, so a code missing here
    // loses its description as well as its type name.
    static const std::pair<const char *, const char *> tipos[] = {
        {"P", "Persona"},    {"T", "Terceros"}, {"O", "Organización"},
        {"V", "Vehículo"},   {"I", "Inmueble"}, {"E", "Embarcación"},
        {"M", "Maquinaria"}, {"A", "Aeronave"}, {"B", "Objeto"},
        {"C", "Evento"},     {"S", "Ser vivo"}, {"D", "Propiedad intelectual"},
        {"L", "Capital"},    {"R", "Otro"},
    };
    for (const auto &[codigo, nombre] : tipos)
        if (tipo == QLatin1String(codigo))
            return QString::fromUtf8(nombre);
    return {};
}

QString TDMCur::PatrimonioNombre(const QString &tipo, const QString &patrimonio,
                                 const QString &matRef, const QString &via,
                                 const QString &direccion, const QString &postal)
{
    // An unknown type gives an empty name even when the other fields hold text.
    if (PatrimonioTipoNombre(tipo).isEmpty())
        return {};
    // A vehicle is led by its matRef: "1234ABC" and "Furgoneta" give "1234ABC Furgoneta". A
    // property appends its address instead, and the remaining types show patrimonio alone.
    if (tipo == QLatin1String("V"))
        return matRef + QLatin1Char(' ') + patrimonio;
    if (tipo == QLatin1String("I"))
        return patrimonio + QLatin1Char(' ') + via + QLatin1Char(' ') + direccion +
               QLatin1Char(' ') + postal;
    return patrimonio;
}

QString TDMCur::PolizaCertificado(const QString &poliza, const QString &certificado)
{
    // A certificate of blanks counts as none, and the policy number is then returned untouched,
    // outer blanks included. Otherwise both parts are trimmed: "123 " and " 7" give "123+7".
    if (certificado.trimmed().isEmpty())
        return poliza;
    return poliza.trimmed() + QLatin1Char('+') + certificado.trimmed();
}
