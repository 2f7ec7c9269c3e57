#include "BulkWriter.h"

#include "DatasetImpl.h"
#include "Dialect.h"
#include "Errors.h"

namespace db {

BulkWriter::BulkWriter(Database &db, const QString &table, const QStringList &fields, int chunk)
    : m_db(db), m_chunk(std::max(1, chunk))
{
    if (fields.isEmpty())
        throw Error(QStringLiteral("No hay campos que escribir en la tabla '%1'.").arg(table));
    const TableDef *def = Catalog::instance().find(table);
    QStringList names;
    for (const QString &f : fields) {
        const ColumnDef *cd = def ? def->column(f) : nullptr;
        if (def && !cd)
            throw Error(QStringLiteral("No se encuentra el campo '%1'.").arg(f));
        names << sql::identifier(db.dialect(), cd ? cd->name : f);
        m_types << (cd ? cd->type : FieldType::Unknown);
        m_holders << QStringLiteral(":b%1").arg(m_holders.size());
    }
    m_sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(sql::identifier(db.dialect(), def ? def->name : table),
                     names.join(QStringLiteral(", ")), m_holders.join(QStringLiteral(", ")));
}

BulkWriter::~BulkWriter()
{
    if (m_open) {
        try {
            m_db.rollback();
        } catch (...) {
        }
    }
}

void BulkWriter::add(const QVariantList &values)
{
    if (values.size() != m_types.size())
        throw Error(QStringLiteral("Se esperaban %1 valores y se han dado %2.")
                        .arg(m_types.size())
                        .arg(values.size()));
    if (!m_open) {
        m_db.begin();
        m_open = true;
    }
    Params params;
    params.reserve(values.size());
    for (int i = 0; i < values.size(); ++i)
        params.append({m_holders[i], toDbValue(m_db.dialect(), m_types[i], values[i])});
    // A failure rolls the chunk back, so no savepoint is needed to keep it usable.
    m_db.execUnguarded(m_sql, params);
    ++m_count;
    if (++m_inChunk >= m_chunk) {
        m_open = false;
        m_inChunk = 0;
        m_db.commit();
    }
}

void BulkWriter::finish()
{
    if (!m_open)
        return;
    m_open = false;
    m_inChunk = 0;
    m_db.commit();
}

} // namespace db
