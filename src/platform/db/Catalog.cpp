/*
 * Keeps the table declarations in one map keyed by lower-case name and answers questions about
 * them. A CatalogRegistration takes the TableDef its function builds and hands it to
 * Catalog::add(); other code then gets pointers to the stored declaration from find(), tables() or
 * all(). The helpers that mark versions work on what is already declared, so they must follow the
 * col() and index() calls they refer to. Names are compared without regard to case.
 */
#include "Catalog.h"

#include <QtGlobal>

namespace db {

bool isNumericType(FieldType t)
{
    switch (t) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::AutoInc:
    case FieldType::Float:
    case FieldType::Currency:
        return true;
    default:
        return false;
    }
}

QString fieldTypeName(FieldType t)
{
    switch (t) {
    case FieldType::Unknown: return QStringLiteral("Unknown");
    case FieldType::String: return QStringLiteral("String");
    case FieldType::Memo: return QStringLiteral("Memo");
    case FieldType::SmallInt: return QStringLiteral("SmallInt");
    case FieldType::Integer: return QStringLiteral("Integer");
    case FieldType::LargeInt: return QStringLiteral("LargeInt");
    case FieldType::AutoInc: return QStringLiteral("AutoInc");
    case FieldType::Float: return QStringLiteral("Float");
    case FieldType::Currency: return QStringLiteral("Currency");
    case FieldType::Boolean: return QStringLiteral("Boolean");
    case FieldType::Date: return QStringLiteral("Date");
    case FieldType::Time: return QStringLiteral("Time");
    case FieldType::DateTime: return QStringLiteral("DateTime");
    case FieldType::Blob: return QStringLiteral("Blob");
    }
    // Reached only by a value outside the enumeration.
    return QStringLiteral("Unknown");
}

TableDef &TableDef::col(const QString &n, FieldType type, int size, bool required)
{
    columns.push_back(ColumnDef{n, type, size, required, 0});
    return *this;
}

TableDef &TableDef::key(const QStringList &fields)
{
    primaryKey = fields;
    return *this;
}

TableDef &TableDef::index(const QString &n, const QStringList &fields, bool unique,
                          bool caseInsensitive, bool descending)
{
    // IndexDef holds descending before caseInsensitive, the reverse of the parameters: swapping
    // them here would compile unnoticed.
    indexes.push_back(IndexDef{n, fields, unique, descending, caseInsensitive});
    return *this;
}

TableDef &TableDef::since(int version, const QStringList &columnNames)
{
    // Names that match no column are passed over without an error.
    for (auto &c : columns)
        if (columnNames.contains(c.name, Qt::CaseInsensitive))
            c.since = version;
    return *this;
}

TableDef &TableDef::indexSince(int version, const QStringList &indexNames)
{
    for (auto &ix : indexes)
        if (indexNames.contains(ix.name, Qt::CaseInsensitive))
            ix.since = version;
    return *this;
}

TableDef TableDef::asOf(int version) const
{
    TableDef t = *this;
    // A column of the very version stays: asOf(810) keeps since 810 and drops 811. The primary key
    // is left as declared.
    std::erase_if(t.columns, [version](const ColumnDef &c) { return c.since > version; });
    std::erase_if(t.indexes, [version](const IndexDef &ix) { return ix.since > version; });
    return t;
}

const IndexDef *TableDef::indexNamed(const QString &n) const
{
    for (const auto &ix : indexes)
        if (ix.name.compare(n, Qt::CaseInsensitive) == 0)
            return &ix;
    return nullptr;
}

const ColumnDef *TableDef::column(const QString &n) const
{
    // The pointer goes into the vector: a later col() may leave it dangling.
    for (const auto &c : columns)
        if (c.name.compare(n, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

QString TableDef::autoIncColumn() const
{
    for (const auto &c : columns)
        if (c.type == FieldType::AutoInc)
            return c.name;
    return {};
}

QStringList TableDef::rowKey() const
{
    return primaryKey.isEmpty() ? QStringList{QString::fromLatin1(kRowIdColumn)} : primaryKey;
}

QString TableDef::generatedColumn() const
{
    if (primaryKey.isEmpty())
        return QString::fromLatin1(kRowIdColumn);
    if (primaryKey.size() == 1) {
        const ColumnDef *c = column(primaryKey.first());
        // A key naming an undeclared column has no definition here and counts as not generated.
        if (c && c->type == FieldType::AutoInc)
            return c->name;
    }
    return {};
}

Catalog &Catalog::instance()
{
    // Made at the first call, so registrations that run before main() find it whatever the order
    // of their source files.
    static Catalog catalog;
    return catalog;
}

void Catalog::add(TableDef def)
{
    // Taken before the move below can empty def.
    QString k = def.name.toLower();
    m_tables.insert_or_assign(k, std::move(def));
}

const TableDef *Catalog::find(const QString &table) const
{
    QString k = table.toLower();
    // "datos.poliza" and "poliza.db" name the same table.
    int dot = k.lastIndexOf('.');
    // The suffix is tested before the schema: cutting "poliza.db" at its dot would leave "db".
    // Only one of the two is removed.
    if (k.endsWith(QLatin1String(".db")))
        k.chop(3);
    else if (dot >= 0)
        k = k.mid(dot + 1);
    auto it = m_tables.find(k);
    return it == m_tables.end() ? nullptr : &it->second;
}

std::vector<const TableDef *> Catalog::tables(Scope scope) const
{
    std::vector<const TableDef *> out;
    // Map order, by lower-case name. The pointers stay valid when other tables are added, as map
    // nodes do not move.
    for (const auto &[k, t] : m_tables)
        if (t.scope == scope)
            out.push_back(&t);
    return out;
}

std::vector<const TableDef *> Catalog::all() const
{
    std::vector<const TableDef *> out;
    for (const auto &[k, t] : m_tables)
        out.push_back(&t);
    return out;
}

CatalogRegistration::CatalogRegistration(const std::function<TableDef()> &make)
{
    TableDef def = make();
    // Each table is declared once, whole; a second declaration would silently replace it.
    if (Catalog::instance().find(def.name))
        qFatal("Tabla declarada dos veces en el catálogo: %s", qPrintable(def.name));
    Catalog::instance().add(std::move(def));
}

} // namespace db
