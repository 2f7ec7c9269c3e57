#include "ReestructuraTabla.h"

#include "core/Busqueda.h"
#include "core/DApp.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"

#include <QRegularExpression>

db::FieldType TipoDeCodigoMotor(int tipo, int subtipo)
{
    // Field types and subtypes as the engine numbers them; -1: any subtype.
    struct Codigo
    {
        int tipo, subtipo;
        db::FieldType campo;
    };
    static const Codigo codigos[] = {
        {1, -1, db::FieldType::String},    // string
        {2, -1, db::FieldType::Date},      // date
        {3, 22, db::FieldType::Memo},      // memo
        {3, 24, db::FieldType::Memo},      // formatted memo
        {3, -1, db::FieldType::Blob},      // binary, graphic, OLE
        {4, -1, db::FieldType::Boolean},   // logical
        {5, -1, db::FieldType::SmallInt},  // 16-bit integer
        {6, -1, db::FieldType::Integer},   // 32-bit integer, autoincrement included
        {7, 21, db::FieldType::Currency},  // money
        {7, -1, db::FieldType::Float},     // floating point
        {8, -1, db::FieldType::Float},     // BCD
        {9, -1, db::FieldType::Blob},      // bytes
        {10, -1, db::FieldType::Time},     // time
        {11, -1, db::FieldType::DateTime}, // timestamp
        {12, -1, db::FieldType::Integer},  // unsigned 16-bit
        {13, -1, db::FieldType::LargeInt}, // unsigned 32-bit
        {14, -1, db::FieldType::Float},    // IEEE float
        {15, -1, db::FieldType::Blob},     // variable bytes
        {18, -1, db::FieldType::LargeInt}, // 64-bit integer
    };
    for (const Codigo &c : codigos)
        if (c.tipo == tipo && (c.subtipo < 0 || c.subtipo == subtipo))
            return c.campo;
    return db::FieldType::Unknown;
}

void ReestructuraTabla(const QString &dirDatos, const QString &linea)
{
    db::Database base(QStringLiteral("DBREESTRUCTURA"));
    db::Location ubicacion = TDApp::UbicacionDatos(dirDatos);
    ubicacion.shared = false;
    base.open(ubicacion);
    ReestructuraTabla(base, linea);
}

namespace {

// A line's parts: each of the first six up to the next comma; whatever follows is not used.
struct CambioCampo
{
    QString tabla, campo;
    int tipo = 0, subtipo = 0, tamano = 0;
    QChar operacion;
};

CambioCampo leeCambio(const QString &linea)
{
    QStringList partes;
    QString resto = linea;
    for (int i = 0; i < 6; ++i) {
        const qsizetype coma = resto.indexOf(QLatin1Char(','));
        if (coma < 0)
            throw db::Error(QStringLiteral("Cambio de campo no válido: %1").arg(linea));
        partes << resto.left(coma).trimmed();
        resto = resto.mid(coma + 1);
    }
    auto entero = [](const QString &t) { return t.toInt(); }; // not a number: 0
    CambioCampo c;
    c.tabla = partes[0];
    // A file name of the data directory names its table.
    if (c.tabla.endsWith(QLatin1String(".db"), Qt::CaseInsensitive))
        c.tabla.chop(3);
    c.campo = partes[1];
    c.tipo = entero(partes[2]);
    c.subtipo = entero(partes[3]);
    c.tamano = entero(partes[4]);
    c.operacion = partes[5].isEmpty() ? QChar() : partes[5].at(0).toUpper();
    return c;
}

} // namespace

bool CampoYaAnadido(db::Database &base, const QString &linea)
{
    CambioCampo c;
    try {
        c = leeCambio(linea);
    } catch (const db::Error &) {
        return false; // ReestructuraTabla refuses it
    }
    const db::TableDef *def = db::Catalog::instance().find(c.tabla);
    // Names are compared as the engines compare them: without letter case.
    return c.operacion == QLatin1Char('N') && def && def->scope == db::Scope::Data &&
           base.tableExists(def->name) &&
           base.columnNames(def->name).contains(c.campo, Qt::CaseInsensitive);
}

void ReestructuraTabla(db::Database &base, const QString &linea)
{
    const CambioCampo c = leeCambio(linea);
    const QString &campo = c.campo;
    const QChar operacion = c.operacion;

    // Names go into the statement: only the catalog's tables and plain identifiers.
    const db::TableDef *def = db::Catalog::instance().find(c.tabla);
    if (!def || def->scope != db::Scope::Data)
        throw db::Error(
            QStringLiteral("La tabla %1 no es una tabla de datos del programa.").arg(c.tabla));
    static const QRegularExpression identificador(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,30}$"));
    if (!identificador.match(campo).hasMatch())
        throw db::Error(QStringLiteral("Nombre de campo no válido: %1").arg(campo));
    if (operacion != QLatin1Char('M') && operacion != QLatin1Char('N'))
        throw db::Error(QStringLiteral("Operación de campo no válida: %1").arg(linea));
    const db::FieldType t = TipoDeCodigoMotor(c.tipo, c.subtipo);
    if (t == db::FieldType::Unknown)
        throw db::Error(QStringLiteral("Tipo de campo no válido: %1").arg(linea));
    if (!base.tableExists(def->name))
        throw db::Error(QStringLiteral("No existe la tabla %1.").arg(def->name));

    db::ColumnDef columna{campo, t, t == db::FieldType::String ? c.tamano : 0, false, 0};
    if (operacion == QLatin1Char('N')) {
        base.addColumn(def->name, columna);
        return;
    }
    // The field is named exactly as the table spells it (PostgreSQL keeps no letter case of
    // the names the catalog does not declare).
    for (const QString &existente : base.columnNames(def->name))
        if (existente == campo ||
            (base.dialect() == db::Dialect::PostgreSQL && !def->column(existente) &&
             existente.compare(campo, Qt::CaseInsensitive) == 0)) {
            // The table is rebuilt with its rows' values under the new type: the word index
            // of its texts, when the field is in it, is made again in the same unit.
            db::Transaction unidad(base);
            base.alterColumn(def->name, columna);
            RehaceIndicePalabras(base, def->name, existente);
            unidad.commit();
            return;
        }
}
