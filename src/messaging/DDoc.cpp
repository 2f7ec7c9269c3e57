/*
 * Turns the field names of a document merge into display text, working from one current row per
 * table. Opening a table reads its row and then follows a fixed list of links to open the related
 * tables, so one call on a main record prepares a whole chain. A name is then resolved through a
 * vocabulary that says whether its value is stored, looked up in another table or calculated. Rows
 * are shared in m_filas by table prefix, while the register record lives apart in Reg, which is
 * filled with defaults, used as a merge source and finally inserted. A table must be opened before
 * its fields are recognised.
 */
#include "DDoc.h"

#include "clients/FormCliente.h"
#include "clients/FormPatrimonio.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Moneda.h"
#include "platform/db/Catalog.h"
#include "platform/db/Database.h"
#include "platform/sys/Formats.h"
#include "ui/LookupComun.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

TDDoc *DDoc = nullptr;

namespace {

// Decides how TextoCampo gets a value: from a column of the current row, by a further query keyed
// by such a column, or from Calculado, which combines other fields or translates codes.
enum class Clase { Guardado, Buscado, Calculado };

struct DefCampo
{
    QString prefijo;
    QString nombre;
    Clase clase = Clase::Guardado;
    QString columna;            // stored: the column; looked up: the key column of this table
    QString auxiliar, mostrado; // looked up: the auxiliary table's prefix and its column
};

// Empty parts are dropped, so an empty list gives no entries at all and a trailing comma adds no
// nameless field to the vocabulary.
QStringList partes(const char *texto)
{
    return QString::fromUtf8(texto).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// Every field of the module by its name in lower case.
const QHash<QString, DefCampo> &Vocabulario()
{
    // Built once, on first use, and kept for the life of the program; the iterators that EsCampo
    // and Texto take from it stay valid because nothing changes it afterwards.
    static const QHash<QString, DefCampo> v = [] {
        QHash<QString, DefCampo> h;
        for (const TablaDDoc &t : TablasDDoc()) {
            const QString pre = QString::fromLatin1(t.prefijo);
            QHash<QString, QString> columnas;
            for (const QString &c : partes(t.columnas))
                columnas.insert(c.section(QLatin1Char('='), 0, 0), c.section(QLatin1Char('='), 1));
            QHash<QString, QString> busquedas;
            for (const QString &b : partes(t.busquedas))
                busquedas.insert(b.section(QLatin1Char('='), 0, 0), b.section(QLatin1Char('='), 1));
            const QStringList calculados = partes(t.calculados);
            for (const QString &n : partes(t.campos)) {
                DefCampo d;
                d.prefijo = pre;
                d.nombre = n;
                // The calculated list is tested first, so a name that is also in the lookup list
                // is treated as calculated.
                if (calculados.contains(n)) {
                    d.clase = Clase::Calculado;
                } else if (busquedas.contains(n)) {
                    // The example splits into auxiliary table "Pob", shown column "Poblacion" and,
                    // after the "@", this table's own key column "Poblacion".
                    const QString b = busquedas.value(n); // Pob.Poblacion@Poblacion
                    d.clase = Clase::Buscado;
                    d.auxiliar = b.section(QLatin1Char('.'), 0, 0);
                    d.mostrado = b.section(QLatin1Char('.'), 1).section(QLatin1Char('@'), 0, 0);
                    d.columna = b.section(QLatin1Char('@'), 1);
                } else {
                    // Without an explicit "name=column" entry, the column is the field name less
                    // its prefix: "CliNombre" under "Cli" reads "Nombre".
                    d.columna = columnas.value(n, n.mid(pre.size()));
                }
                // Names are unique in the module; the first declaration stands.
                if (!h.contains(n.toLower()))
                    h.insert(n.toLower(), d);
            }
        }
        return h;
    }();
    return v;
}

// The merge record types: master table and key field.
struct TipoDDoc
{
    int tipo;
    const char *prefijo, *clave;
};
// AbreTipo takes both the table and its key column from here, since types 22 and 23 are not keyed
// by "Codigo". Numbers 18 and 19 have no entry, so AbreTipo returns false for them.
const TipoDDoc kTipos[] = {
    {1, "Cli", "Codigo"},     {2, "Cia", "Codigo"},       {3, "Pro", "Codigo"},
    {4, "Sub", "Codigo"},     {5, "Per", "Codigo"},       {6, "Tal", "Codigo"},
    {7, "Pol", "Codigo"},     {8, "Rec", "Codigo"},       {9, "Sin", "Codigo"},
    {10, "Ent", "Codigo"},    {11, "Ant", "Codigo"},      {12, "SinCon", "Codigo"},
    {13, "Cor", "Codigo"},    {14, "Avi", "Codigo"},      {15, "PolApe", "Codigo"},
    {16, "PolAse", "Codigo"}, {17, "PolRie", "Codigo"},   {20, "SinPag", "Codigo"},
    {21, "RecBan", "Codigo"}, {22, "Ins", "IDInspector"}, {23, "Man", "IDClienteMandato"},
};

// The opening chains: each table links its related tables, in this order; a link that is not
// "always" is made only when the related table is not open yet, so the first link wins.
struct Vinculo
{
    const char *desde, *hacia, *columna, *clave;
    bool siempre;
};
// Order matters because Enlaza goes depth first. Opening "Pol" reaches "Cli" before its own "Sub"
// link, and "Cli" opens "Sub" by Agente; the later "Pol" to "Sub" link by Subagente then finds it
// open and is skipped. Moving a line can therefore change which row a document shows.
const Vinculo kVinculos[] = {
    {"Cli", "Sub", "Agente", "Codigo", false},
    {"Pol", "Cli", "Tomador", "Codigo", false},
    {"Pol", "Man", "IDClienteMandato", "IDClienteMandato", false},
    {"Pol", "Pat", "IDPatrimonio", "IDPatrimonio", false},
    {"Pol", "Hab", "ConHab", "Codigo", false},
    {"Pol", "Oca", "ConOca", "Codigo", false},
    {"Pol", "Ben", "Beneficiario", "Codigo", false},
    {"Pol", "Cia", "Compania", "Codigo", false},
    {"Pol", "Sub", "Subagente", "Codigo", false},
    {"Pol", "Cob", "Cobrador", "Codigo", false},
    {"Pol", "Prd", "Ramo", "Codigo", false},
    {"Pol", "Pro", "Proveedor", "Codigo", false},
    {"Pol", "Ins", "Inspector", "IDInspector", false},
    {"Rec", "Cli", "Tomador", "Codigo", false}, // also only while no payment on account is open
    {"Rec", "Sub", "Subagente", "Codigo", false},
    {"Rec", "Cia", "Compania", "Codigo", false},
    {"Rec", "Pro", "Proveedor", "Codigo", false},
    {"Rec", "Ins", "Inspector", "IDInspector", false},
    {"Rec", "Cob", "Cobrador", "Codigo", false},
    {"Rec", "Prd", "Ramo", "Codigo", false},
    {"Rec", "Pol", "Poliza", "Codigo", false},
    {"Sin", "Pol", "Poliza", "Codigo", false},
    {"Sin", "Cli", "Tomador", "Codigo", false},
    {"Sin", "Cia", "Compania", "Codigo", false},
    {"Sin", "Sub", "Subagente", "Codigo", false},
    {"Sin", "Prd", "Ramo", "Codigo", false},
    {"Sin", "Pro", "Proveedor", "Codigo", false},
    {"Sin", "Per", "Perito", "Codigo", false},
    {"Sin", "Tal", "Taller", "Codigo", false},
    {"SinCon", "CiaCon", "Compania", "Codigo", true},
    {"SinCon", "PerCon", "Perito", "Codigo", true},
    {"SinCon", "TalCon", "Taller", "Codigo", true},
    {"SinCon", "Sin", "Siniestro", "Codigo", true},
    {"PolApe", "Pol", "Poliza", "Codigo", true},
    {"PolAse", "Pol", "Poliza", "Codigo", true},
    {"PolRie", "Pol", "Poliza", "Codigo", true},
    {"Ent", "Rec", "Recibo", "Codigo", true},
    {"Ent", "Cli", "Cliente", "Codigo", true},
    {"Ent", "Sub", "Subagente", "Codigo", true},
    {"Ant", "Rec", "Recibo", "Codigo", true},
    {"Ant", "Cia", "Compania", "Codigo", true},
    {"Ant", "Pro", "Proveedor", "Codigo", true},
    {"Cor", "Cli", "Cliente", "Codigo", true},
    {"Cor", "Pol", "Poliza", "Codigo", true},
    {"Cor", "Rec", "Recibo", "Codigo", true},
    {"Cor", "Sin", "Siniestro", "Codigo", true},
    {"Avi", "Rec", "Recibo", "Codigo", true},
    {"SinPag", "Sin", "Siniestro", "Codigo", true},
    {"RecBan", "Rec", "Recibo", "Codigo", true},
    {"RecBan", "Rem", "RecBan", "Codigo", true},
    {"Man", "Cli", "IDCliente", "Codigo", false},
    {"Pat", "Cli", "IDCliente", "Codigo", false},
    {"Pat", "Prp", "IDPropietario", "Codigo", false},
};

const QStringList kSiempreAbiertas = {QStringLiteral("Reg"), QStringLiteral("Mem")};

// Expects text from QString::number, which uses a dot whatever the locale and no thousands
// separators; every dot in the text is replaced.
QString decimal(QString t)
{
    t.replace(QLatin1Char('.'), sys::formats().decimalSeparator);
    return t;
}

// "Nombre Apellidos", or the surname alone.
QString nombreYApellidos(const QString &nombre, const QString &apellidos)
{
    return nombre.isEmpty() ? apellidos : nombre + QLatin1Char(' ') + apellidos;
}

// Takes one year off until the anniversary is reached: from 15 June 2000, 14 June 2024 gives 24 -
// 1 = 23 and 15 June gives 24. For 29 February, the year completes on 1 March in common years. A
// start date in the future gives a negative result.
int anosCumplidos(const QDate &desde, const QDate &hoy)
{
    int a = hoy.year() - desde.year();
    if (hoy.month() < desde.month() || (hoy.month() == desde.month() && hoy.day() < desde.day()))
        --a;
    return a;
}

// The name paired with a value in a "name=value" list; empty when none.
QString nombreDe(const QStringList &pares, const QString &valor)
{
    for (const QString &p : pares)
        if (p.section(QLatin1Char('='), 1) == valor)
            return p.section(QLatin1Char('='), 0, 0);
    return {};
}

} // namespace

// "Mem" has no row to read, so it is marked open here by hand; its values come from global
// variables in Calculado. NuevoReg reads the catalog and UsuarioActual, so both must be ready
// before an instance is created.
TDDoc::TDDoc()
{
    m_filas[QStringLiteral("Mem")].abierta = true;
    m_filas[QStringLiteral("Mem")].conFila = true;
    NuevoReg();
}

TDDoc::~TDDoc()
{
    m_filas.clear();
    // The global is cleared only when it points to this object, so destroying another instance
    // leaves it in place.
    if (DDoc == this)
        DDoc = nullptr;
}

QString TDDoc::PrefijoDeTipo(int tipo)
{
    for (const TipoDDoc &t : kTipos)
        if (t.tipo == tipo)
            return QString::fromLatin1(t.prefijo);
    return {};
}

QString TDDoc::ClaveDeTipo(int tipo)
{
    for (const TipoDDoc &t : kTipos)
        if (t.tipo == tipo)
            return QString::fromLatin1(t.clave);
    return {};
}

const TablaDDoc *TDDoc::Tabla(const QString &prefijo) const
{
    for (const TablaDDoc &t : TablasDDoc())
        if (prefijo.compare(QLatin1String(t.prefijo), Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

QString TDDoc::NombreTipo(const QString &prefijo)
{
    for (const TablaDDoc &t : TablasDDoc())
        if (prefijo.compare(QLatin1String(t.prefijo), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(t.etiqueta);
    return {};
}

QStringList TDDoc::Campos(const QString &prefijo)
{
    for (const TablaDDoc &t : TablasDDoc())
        if (prefijo.compare(QLatin1String(t.prefijo), Qt::CaseInsensitive) == 0)
            return partes(t.campos);
    return {};
}

// False means that the type is unknown. A key that matches no row still returns true, and the
// fields of that table then read as empty.
bool TDDoc::AbreTipo(int tipo, const QVariant &clave)
{
    const QString pre = PrefijoDeTipo(tipo);
    if (pre.isEmpty())
        return false;
    Abre(pre, ClaveDeTipo(tipo), clave);
    return true;
}

// The prefix must be written exactly as in kVinculos: Tabla ignores case, but the keys of m_filas
// and the comparison in Enlaza do not.
void TDDoc::Abre(const QString &prefijo, const QString &campo, const QVariant &valor)
{
    // A table reached again while its own links are still being followed is left alone, so a
    // circular chain of links cannot recurse without end.
    if (m_abriendo.contains(prefijo))
        return;
    // The row has to be read before Enlaza, which takes the link values from it. If no row is
    // found, those values are invalid and the related tables open empty too.
    Lee(prefijo, campo, valor);
    // As the table's before-open handler: the related tables open before it counts as open.
    m_abriendo << prefijo;
    Enlaza(prefijo);
    m_abriendo.removeAll(prefijo);
    m_filas[prefijo].abierta = true;
}

// Loads the first matching row without touching the open flag or following links. The old values
// are dropped first, so a null key, an unknown table or a missing row leaves the table empty
// rather than showing the previous record.
void TDDoc::Lee(const QString &prefijo, const QString &campo, const QVariant &valor)
{
    Fila &f = m_filas[prefijo];
    f.valores.clear();
    f.conFila = false;
    const TablaDDoc *t = Tabla(prefijo);
    const db::TableDef *def =
        t ? db::Catalog::instance().find(QString::fromLatin1(t->tabla)) : nullptr;
    if (!def || valor.isNull() || !valor.isValid())
        return;
    // The value is bound as a parameter, but the table and column names become part of the
    // statement, so campo must be a real column name.
    const db::ResultSet rs =
        DApp->Base().select(QStringLiteral("SELECT * FROM %1 WHERE %2 = :v").arg(def->name, campo),
                            {{QStringLiteral("v"), valor}});
    if (rs.rows.isEmpty())
        return;
    // Keys are stored in lower case because Columna lowers the name it looks for.
    for (int i = 0; i < rs.columns.size(); ++i)
        f.valores.insert(rs.columns[i].name.toLower(), rs.rows[0][i]);
    f.conFila = true;
}

// Follows the links of one table in list order. A closed target goes through Abre and so opens its
// own links as well; an open target is either left as it is or, for an "always" link, reread with
// Lee alone, which does not follow the links of the new row.
void TDDoc::Enlaza(const QString &prefijo)
{
    for (const Vinculo &v : kVinculos) {
        if (prefijo != QLatin1String(v.desde))
            continue;
        const QString hacia = QString::fromLatin1(v.hacia);
        // "Ent" is marked open only after its links have run, so on its first opening "Rec" still
        // reaches "Cli" here. The later "always" link from "Ent" then rereads "Cli" by its own
        // Cliente column.
        if (prefijo == QLatin1String("Rec") && hacia == QLatin1String("Cli") &&
            Abierta(QStringLiteral("Ent")))
            continue;
        const QVariant valor = Columna(prefijo, QString::fromLatin1(v.columna));
        if (Abierta(hacia)) {
            // An open table that a link always reaches moves to the linked row.
            if (v.siempre)
                Lee(hacia, QString::fromLatin1(v.clave), valor);
            continue;
        }
        Abre(hacia, QString::fromLatin1(v.clave), valor);
    }
}

// "Mem" must survive because only the constructor marks it open; once erased, its fields would no
// longer be recognised. The values in Reg are not touched, so NuevoReg is needed to start a fresh
// register record.
void TDDoc::CierraTodo()
{
    for (auto it = m_filas.begin(); it != m_filas.end();)
        if (kSiempreAbiertas.contains(it.key()))
            ++it;
        else
            it = m_filas.erase(it);
}

// Reg is held outside m_filas and counts as open at all times. For the others the presence of an
// entry is not enough: Lee creates it before Abre has finished the links and set the flag.
bool TDDoc::Abierta(const QString &prefijo) const
{
    if (prefijo == QLatin1String("Reg"))
        return true;
    const auto it = m_filas.find(prefijo);
    return it != m_filas.end() && it->abierta;
}

// An unknown column, a closed table and a table without a row all give an invalid QVariant, which
// callers treat like a null.
QVariant TDDoc::Columna(const QString &prefijo, const QString &columna) const
{
    if (prefijo == QLatin1String("Reg")) {
        // Reg keeps the spelling of its keys, since GuardaReg uses them as column names, so the
        // match has to be made key by key without regard to case.
        for (auto it = Reg.begin(); it != Reg.end(); ++it)
            if (it.key().compare(columna, Qt::CaseInsensitive) == 0)
                return it.value();
        return {};
    }
    const auto it = m_filas.find(prefijo);
    return it == m_filas.end() ? QVariant() : it->valores.value(columna.toLower());
}

namespace {

// The register's own fields: its columns after the prefix.
bool esCampoReg(const QString &nombre)
{
    // The bare word "Reg" is refused because no column name would be left after the prefix.
    if (!nombre.startsWith(QLatin1String("Reg"), Qt::CaseInsensitive) || nombre.size() <= 3)
        return false;
    const db::TableDef *def = db::Catalog::instance().find(QStringLiteral("RegCom"));
    return def && def->column(nombre.mid(3));
}

} // namespace

// The answer depends on what is open: the same name is false before its table is opened and true
// afterwards, even if no row was found. This is how a caller can tell an unknown name from an
// empty value, as Texto returns an empty string for both.
bool TDDoc::EsCampo(const QString &nombre) const
{
    if (esCampoReg(nombre))
        return true;
    const auto it = Vocabulario().find(nombre.toLower());
    return it != Vocabulario().end() && Abierta(it->prefijo);
}

// The type comes from the catalog, so only stored fields can qualify; looked-up and calculated
// ones give false even if their text is long.
bool TDDoc::EsMemo(const QString &nombre) const
{
    if (!EsCampo(nombre))
        return false;
    QString tabla, columna;
    if (esCampoReg(nombre)) {
        tabla = QStringLiteral("RegCom");
        columna = nombre.mid(3);
    } else {
        const DefCampo &d = Vocabulario().value(nombre.toLower());
        if (d.clase != Clase::Guardado)
            return false;
        tabla = QString::fromLatin1(Tabla(d.prefijo)->tabla);
        columna = d.columna;
    }
    const db::TableDef *def = db::Catalog::instance().find(tabla);
    const db::ColumnDef *c = def ? def->column(columna) : nullptr;
    return c && c->type == db::FieldType::Memo;
}

// Passes on the spelling from the vocabulary rather than the caller's. The rules in TextoCampo and
// Calculado compare names with case, so "cliedad" has to become "CliEdad" to be matched.
QString TDDoc::Texto(const QString &nombre) const
{
    if (esCampoReg(nombre))
        return TextoCampo(QStringLiteral("Reg"), QStringLiteral("Reg") + nombre.mid(3));
    const auto it = Vocabulario().find(nombre.toLower());
    if (it == Vocabulario().end() || !Abierta(it->prefijo))
        return {};
    return TextoCampo(it->prefijo, it->nombre);
}

// Gives the text of one field of an open table and calls itself indirectly through Calculado,
// which builds its results from other fields. The prefix selects the row, while the name selects
// the definition.
QString TDDoc::TextoCampo(const QString &prefijo, const QString &nombre) const
{
    // A table without a row gives empty text even for calculated fields, so no zero amounts or
    // stray separators appear for a missing record. "Mem" and "Reg" are exempt, as neither is
    // loaded by Lee.
    if (prefijo == QLatin1String("Mem") ||
        (prefijo != QLatin1String("Reg") && !m_filas.value(prefijo).conFila))
        return prefijo == QLatin1String("Mem") ? Calculado(prefijo, nombre) : QString();
    DefCampo d;
    // Register fields are not taken from the vocabulary; a definition is made on the spot, and its
    // default class makes it a stored column.
    if (prefijo == QLatin1String("Reg")) {
        d.prefijo = prefijo;
        d.nombre = nombre;
        d.columna = nombre.mid(3);
    } else {
        d = Vocabulario().value(nombre.toLower());
    }
    if (d.clase == Clase::Calculado)
        return Calculado(prefijo, d.nombre);
    const QVariant v = Columna(prefijo, d.columna);
    if (d.clase == Clase::Buscado) {
        const TablaDDoc *aux = Tabla(d.auxiliar);
        if (!aux || v.isNull() || !v.isValid() ||
            !db::Catalog::instance().find(QString::fromLatin1(aux->tabla)))
            return {};
        // The auxiliary table's key is its first field.
        const QString clave = partes(aux->campos).value(0).mid(d.auxiliar.size());
        return DApp->Base()
            .scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :v")
                        .arg(d.mostrado, QString::fromLatin1(aux->tabla), clave),
                    {{QStringLiteral("v"), v}})
            .toString();
    }
    if (v.isNull() || !v.isValid())
        return {};
    const TablaDDoc *t = prefijo == QLatin1String("Reg") ? nullptr : Tabla(prefijo);
    const db::TableDef *def =
        db::Catalog::instance().find(t ? QString::fromLatin1(t->tabla) : QStringLiteral("RegCom"));
    const db::ColumnDef *c = def ? def->column(d.columna) : nullptr;
    // A column that the catalog does not know is shown as plain text instead of being rejected.
    const db::FieldType tipo = c ? c->type : db::FieldType::String;
    const QString n = d.nombre;
    // Display rules of the insured object.
    if (prefijo == QLatin1String("Pat")) {
        if (n == QLatin1String("PatTipo"))
            return nombreDe(TiposPatrimonio().split(QLatin1Char(',')), v.toString());
        if (n == QLatin1String("PatClase")) {
            const QString kind = Columna(prefijo, QStringLiteral("Tipo")).toString();
            // The length test is needed because contains() also accepts an empty string, for which
            // at(0) would be out of range, and runs of letters such as "PT".
            if (kind.size() != 1 || !QStringLiteral("PTOVIEMACBSDL").contains(kind))
                return {};
            return nombreDe(ClasesPatrimonio(kind.at(0)), v.toString());
        }
        if (n == QLatin1String("PatUso"))
            return nombreDe({QStringLiteral("Privado=1"), QStringLiteral("Profesional=2"),
                             QStringLiteral("Público=3")},
                            v.toString());
        if (n == QLatin1String("PatEstado"))
            return nombreDe({QStringLiteral("Activo=A"), QStringLiteral("Cancelado=C")},
                            v.toString());
        if (n == QLatin1String("PatEmbarcaBandera"))
            return DApp->Base()
                .scalar(QStringLiteral("SELECT Pais FROM tblPais WHERE IDPais = :v"),
                        {{QStringLiteral("v"), v}})
                .toString();
        // Attributes with a list of names show the name for the stored code, or nothing if the
        // code is not listed; the rest go on to the formatting by type.
        const QStringList lista = AtributoPatrimonio(d.columna);
        if (!lista.isEmpty())
            return nombreDe(lista, v.toString());
    }
    switch (tipo) {
    case db::FieldType::SmallInt:
    case db::FieldType::Integer:
    case db::FieldType::LargeInt:
    case db::FieldType::AutoInc: {
        const qlonglong i = v.toLongLong();
        // Leading zeros belong to these codes but are lost in an integer column, so they are put
        // back: 49 becomes "0049", and a control of 7 becomes "07". Longer numbers are not cut.
        if (n.endsWith(QLatin1String("Entidad")) || n.endsWith(QLatin1String("Sucursal")))
            return QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
        if (n.endsWith(QLatin1String("Control")))
            return QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        return QString::number(i);
    }
    case db::FieldType::Float: {
        const double f = v.toDouble();
        if (n == QLatin1String("SubRet"))
            return sys::formatFloat(QStringLiteral("0 %"), f);
        if (n == QLatin1String("SubComisionPro") || n == QLatin1String("SubComisionCar"))
            return sys::formatFloat(QStringLiteral("0.00 %"), f);
        // These account numbers are held as floating point, so they need a ten-digit mask instead
        // of the general number format below, which would drop leading zeros.
        if (n == QLatin1String("RecBanCuenta") || n == QLatin1String("RemCuenta"))
            return sys::formatFloat(QStringLiteral("0000000000"), f);
        // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 shows as 0.3. Trailing
        // zeros are not written.
        return decimal(QString::number(f, 'g', 15));
    }
    case db::FieldType::Currency:
        // The amount passes through Money before it is written with the configured number of
        // currency decimals, so it follows the same representation as the amounts in Calculado.
        return decimal(QString::number(Money::fromDouble(v.toDouble()).toDouble(), 'f',
                                       sys::formats().currencyDecimals));
    case db::FieldType::Boolean: {
        const bool b = v.toBool();
        if (n == QLatin1String("PolCobCia") || n == QLatin1String("PolCobBan"))
            return b ? QStringLiteral("Si") : QStringLiteral("No");
        return b ? QStringLiteral("Verdadero") : QStringLiteral("Falso");
    }
    case db::FieldType::Date:
        return sys::formatDate(v.toDate());
    case db::FieldType::DateTime:
        return sys::formatDate(v.toDateTime().date()) + QLatin1Char(' ') +
               v.toDateTime().time().toString(QStringLiteral("HH:mm:ss"));
    case db::FieldType::Time: {
        // The value may arrive as a time or as ISO text, so both are accepted; text that cannot be
        // parsed gives an invalid time and so an empty string.
        const QTime h = v.typeId() == QMetaType::QTime
                            ? v.toTime()
                            : QTime::fromString(v.toString(), Qt::ISODate);
        return h.toString(QStringLiteral("HH:mm:ss"));
    }
    default:
        return v.toString();
    }
}

// Tests general name endings before individual names, so a new field whose name happens to end
// like one of them is caught there first. The parts are read through TextoCampo with the same
// prefix and arrive already formatted. A name that no rule covers gives empty text.
QString TDDoc::Calculado(const QString &prefijo, const QString &nombre) const
{
    auto texto = [&](const QString &campo) { return TextoCampo(prefijo, campo); };
    auto existe = [&](const QString &campo) { return Vocabulario().contains(campo.toLower()); };
    if (prefijo == QLatin1String("Mem")) {
        const QString clave = nombre.mid(3);
        const TDatosMembrete &m = DatosMembrete;
        const QHash<QString, QString> valores{{QStringLiteral("Nombre"), NombreTitular},
                                              {QStringLiteral("Empresa"), NombreComercial},
                                              {QStringLiteral("Nif"), NifMediador},
                                              {QStringLiteral("Via"), m.Via},
                                              {QStringLiteral("Direccion"), m.Direccion},
                                              {QStringLiteral("Postal"), m.Postal},
                                              {QStringLiteral("Poblacion"), m.Poblacion},
                                              {QStringLiteral("Provincia"), m.Provincia},
                                              {QStringLiteral("Telefono1"), m.Telefono1},
                                              {QStringLiteral("Telefono2"), m.Telefono2},
                                              {QStringLiteral("Fax"), m.Fax},
                                              {QStringLiteral("Web"), m.Web},
                                              {QStringLiteral("Email"), m.Email},
                                              {QStringLiteral("RM"), m.RM},
                                              {QStringLiteral("Dgs"), m.Dgs}};
        return valores.value(clave);
    }
    // "CliNomApe" has the base "Cli" and joins CliNombre and CliApellidos if the vocabulary has
    // both; otherwise the short endings "Nom" and "Ape" are tried.
    if (nombre.endsWith(QLatin1String("NomApe"))) {
        const QString base = nombre.chopped(6);
        if (existe(base + QStringLiteral("Nombre")) && existe(base + QStringLiteral("Apellidos")))
            return nombreYApellidos(texto(base + QStringLiteral("Nombre")),
                                    texto(base + QStringLiteral("Apellidos")));
        if (existe(base + QStringLiteral("Nom")) && existe(base + QStringLiteral("Ape")))
            return nombreYApellidos(texto(base + QStringLiteral("Nom")),
                                    texto(base + QStringLiteral("Ape")));
        return {};
    }
    if (nombre.endsWith(QLatin1String("NC"))) {
        const QString base = nombre.chopped(2);
        QStringList p;
        // Only the parts declared for this base are joined, in this order and already padded: 49,
        // 1500, 7 and 123456 give "0049.1500.07.0000123456" when the account has the ten-digit
        // mask. A declared part with no value still leaves its separator.
        for (const char *c : {"Pdc", "Entidad", "Sucursal", "Control", "Cuenta"})
            if (existe(base + QLatin1String(c)))
                p << texto(base + QLatin1String(c));
        return p.join(base == QLatin1String("Rem") ? QStringLiteral(" ") : QStringLiteral("."));
    }
    // The check that the shorter name exists keeps this rule from catching a field that merely
    // ends in a capital E.
    if (nombre.endsWith(QLatin1Char('E')) && existe(nombre.chopped(1))) {
        // The amount's counter-value in pesetas.
        const QString origen = texto(nombre.chopped(1));
        Money euros;
        QString limpio = origen;
        // The amount is parsed back from its display text. An empty amount counts as zero, while
        // text that cannot be read as an amount gives an empty result.
        if (!LeeImporte(limpio.isEmpty() ? QStringLiteral("0") : limpio, &euros))
            return {};
        return sys::formatFloat(QStringLiteral("#,###0.00 €"), EurosAPesetas(euros).toDouble());
    }
    if (nombre == QLatin1String("RecSaldo")) {
        // Reads the raw column instead of its display text; a null column becomes 0, so a receipt
        // with no payments keeps its full total.
        auto importe = [&](const char *c) {
            return Money::fromDouble(Columna(prefijo, QString::fromLatin1(c)).toDouble());
        };
        // Each amount is converted before the subtraction and only the result is converted back,
        // so any rounding falls on the single amounts. With 100, 30 and 50 the balance is 20, if
        // the conversions lose nothing.
        const Money saldo =
            MonedaAEuros(EurosAMoneda(importe("Total")) - EurosAMoneda(importe("Entrega")) -
                         EurosAMoneda(importe("Cobrado")));
        return decimal(QString::number(saldo.toDouble(), 'f', sys::formats().currencyDecimals));
    }
    if (nombre == QLatin1String("CliTipo")) {
        const QVariant v = Columna(prefijo, QStringLiteral("IDTipo"));
        // Null is tested first because toInt() would turn it into 0, which could match a listed
        // type.
        return v.isNull() ? QString() : nombreDe(TiposCliente(), QString::number(v.toInt()));
    }
    if (nombre == QLatin1String("CliEdad") || nombre == QLatin1String("CliAntiguedad")) {
        // An empty date gives an empty text.
        const QDate d =
            Columna(prefijo, nombre == QLatin1String("CliEdad") ? QStringLiteral("FechaNac")
                                                                : QStringLiteral("Fecha"))
                .toDate();
        return d.isValid() ? QString::number(anosCumplidos(d, QDate::currentDate())) : QString();
    }
    if (nombre == QLatin1String("SubTipoComision"))
        return nombreDe(
            {QStringLiteral("Ninguna=N"), QStringLiteral("Grupo=G"), QStringLiteral("Fija=F")},
            Columna(prefijo, QStringLiteral("Comision")).toString());
    if (nombre == QLatin1String("ManTipoMandato"))
        return nombreDe(
            {QStringLiteral("Norma 19=1"), QStringLiteral("Core=2"), QStringLiteral("B2B=3")},
            Columna(prefijo, QStringLiteral("IDTipoMandato")).toString());
    if (nombre == QLatin1String("ManTipoPago"))
        return nombreDe({QStringLiteral("Único=1"), QStringLiteral("Recurrente=2")},
                        Columna(prefijo, QStringLiteral("IDTipoPago")).toString());
    return {};
}

// Starts a register record in memory; nothing is written until GuardaReg. The date, time and user
// are those of this moment, not of the save.
void TDDoc::NuevoReg()
{
    Reg.clear();
    const db::TableDef *def = db::Catalog::instance().find(QStringLiteral("RegCom"));
    static const QStringList enlaces = {
        "Cli",    "Cia",    "Sub",    "Cob",    "Pro",    "Per",    "Prd",    "Tal",
        "Prp",    "Hab",    "Oca",    "Ben",    "CiaCon", "PerCon", "TalCon", "Pol",
        "PolApe", "PolAse", "PolRie", "PolSeg", "Rec",    "RecSeg", "Sin",    "SinCon",
        "SinSeg", "SinPag", "RecBan", "Avi",    "Cor",    "Ent",    "Ant"};
    if (def)
        for (const QString &e : enlaces)
            if (def->column(e))
                Reg.insert(e, 0);
    Reg.insert(QStringLiteral("Codigo"), 0);
    Reg.insert(QStringLiteral("Fecha"), QDate::currentDate());
    Reg.insert(QStringLiteral("Hora"), QTime::currentTime());
    Reg.insert(QStringLiteral("Usuario"), UsuarioActual);
}

// Inserts the current register record and returns its code. Each call takes a new code, so saving
// twice adds two rows.
int TDDoc::GuardaReg()
{
    const int codigo = SiguienteCodigo(QStringLiteral("RegCom"), QStringLiteral("Codigo"));
    // The code is put into Reg before the columns are gathered, so that it is part of the row and
    // the merge fields show the same number.
    Reg.insert(QStringLiteral("Codigo"), codigo);
    QStringList columnas, marcas;
    db::Params p;
    int i = 0;
    // The column, its marker and its parameter are added in the same pass, which keeps them
    // paired: the first key goes with ":p0", the second with ":p1". Every key must be a column
    // name of RegCom.
    for (auto it = Reg.begin(); it != Reg.end(); ++it, ++i) {
        columnas << it.key();
        marcas << QStringLiteral(":p%1").arg(i);
        QVariant v = it.value();
        if (v.typeId() == QMetaType::QString && v.toString().isEmpty())
            v = QVariant(); // an empty text is stored as null
        p.append({QStringLiteral("p%1").arg(i), v});
    }
    DApp->Base().exec(
        QStringLiteral("INSERT INTO RegCom (%1) VALUES (%2)")
            .arg(columnas.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", "))),
        p);
    return codigo;
}
