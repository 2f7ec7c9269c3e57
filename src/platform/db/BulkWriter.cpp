/*
 * Turns lists of values into INSERTs on one table, inside transactions of a set number of rows.
 * The constructor checks the fields and builds the statement texts; add() opens a transaction when
 * none is open and sends the row by one of three routes: a native SQLite statement, a queue joined
 * into one multi-row INSERT, or a single INSERT. Reaching the chunk size or calling finish() sends
 * the queue before committing, and the destructor rolls back what is still open.
 */
#include "BulkWriter.h"

#include "ChangeNotices.h"
#include "DatasetImpl.h"
#include "Dialect.h"
#include "Errors.h"
#include "LiteStatement.h"
#include "SqlHelpers.h"

#include <algorithm>

namespace db {

BulkWriter::BulkWriter(Database &db, const QString &table, const QStringList &fields, int chunk)
    : m_db(db), m_chunk(std::max(1, chunk))
{
    // At least one field from here on: setRowsPerStatement() divides by their number.
    if (fields.isEmpty())
        throw Error(QStringLiteral("No hay campos que escribir en la tabla '%1'.").arg(table));
    const TableDef *def = Catalog::instance().find(table);
    QStringList names;
    for (const QString &f : fields) {
        // A table the catalog does not declare is accepted: its names go in as given, with type
        // Unknown.
        const ColumnDef *cd = def ? def->column(f) : nullptr;
        if (def && !cd)
            throw Error(QStringLiteral("No se encuentra el campo '%1'.").arg(f));
        names << sql::identifier(db.dialect(), cd ? cd->name : f);
        m_types << (cd ? cd->type : FieldType::Unknown);
        m_holders << QStringLiteral(":b%1").arg(m_holders.size());
    }
    m_table = sql::identifier(db.dialect(), def ? def->name : table);
    m_columns = names.join(QStringLiteral(", "));
    m_sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(m_table, m_columns, m_holders.join(QStringLiteral(", ")));
    if (db.dialect() == Dialect::SQLite && db.isOpen()) {
        m_lite = LiteStatement::handleOf(db);
        // The table of this database, also when it is a set of books attached to another.
        QStringList q;
        for (int i = 0; i < m_types.size(); ++i)
            q << QStringLiteral("?");
        m_liteSql = QStringLiteral("INSERT INTO %1.%2 (%3) VALUES (%4)")
                        .arg(sql::identifier(db.dialect(), db.schemaName()), m_table, m_columns,
                             q.join(QStringLiteral(", ")));
    }
}

qint64 BulkWriter::lastInsertId() const
{
    // The native route leaves the database's own number untouched.
    return m_lite ? m_liteId : m_db.lastInsertId();
}

void BulkWriter::releaseLite()
{
    m_liteStmt.reset();
}

void BulkWriter::addLite(const QVariantList &values)
{
    if (!m_liteStmt)
        m_liteStmt = std::make_unique<LiteStatement>(m_lite, m_liteSql, m_table);
    // The values in their stored form (dates as ISO text, Booleans as 0/1, money as a
    // double), bound as the Qt driver binds them.
    for (int i = 0; i < values.size(); ++i)
        m_liteStmt->bind(i + 1, batchValue(Dialect::SQLite, m_types[i], values[i]));
    m_liteStmt->run();
    m_liteId = m_liteStmt->lastInsertId();
    // This route goes round Database::exec(), which would tell the change itself; the notice waits
    // for the commit.
    noteTableChange(m_db, m_table);
}

void BulkWriter::setRowsPerStatement(int rows)
{
    flush();
    // With 7 fields, 900 / 7 = 128 rows (896 values) is the most: asking for 500 gives 128, asking
    // for 0 gives 1.
    m_rowsPerStatement = std::clamp(rows, 1, std::max(1, 900 / int(m_types.size())));
    m_batchSql = statement(m_rowsPerStatement);
}

QString BulkWriter::statement(int rows) const
{
    QString one = QStringLiteral("(?");
    for (int i = 1; i < m_types.size(); ++i)
        one += QStringLiteral(", ?");
    one += QLatin1Char(')');
    QStringList all;
    for (int r = 0; r < rows; ++r)
        all << one;
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(m_table, m_columns, all.join(QStringLiteral(", ")));
}

void BulkWriter::flush()
{
    if (m_pendingRows == 0)
        return;
    const Params params = std::move(m_pending);
    const int rows = m_pendingRows;
    // Emptied before sending, so that the rows of a refused statement are not sent again.
    m_pending.clear();
    m_pendingRows = 0;
    // The full size reuses one text and a remainder gets its own: a chunk of 5000 at 128 rows is
    // 39 full statements and one of 8.
    m_db.execUnguarded(rows == m_rowsPerStatement ? m_batchSql : statement(rows), params);
}

BulkWriter::~BulkWriter()
{
    releaseLite();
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
    if (m_lite) {
        addLite(values);
    } else if (m_rowsPerStatement > 1) {
        for (int i = 0; i < values.size(); ++i)
            m_pending.append({QString(), batchValue(m_db.dialect(), m_types[i], values[i])});
        if (++m_pendingRows >= m_rowsPerStatement)
            flush();
    } else {
        Params params;
        params.reserve(values.size());
        for (int i = 0; i < values.size(); ++i)
            params.append({m_holders[i], batchValue(m_db.dialect(), m_types[i], values[i])});
        // A failure rolls the chunk back, so no savepoint is needed to keep it usable.
        m_db.execUnguarded(m_sql, params);
    }
    ++m_count;
    if (++m_inChunk >= m_chunk) {
        flush();
        // Cleared before commit(), which on failure has already given up its transaction level: a
        // second rollback from the destructor would hit the caller's transaction.
        m_open = false;
        m_inChunk = 0;
        m_db.commit();
    }
}

void BulkWriter::finish()
{
    releaseLite();
    if (!m_open)
        return;
    flush();
    m_open = false;
    m_inChunk = 0;
    m_db.commit();
}

} // namespace db
