/*
 * Runs one prepared SQLite statement directly on the handle of an open Qt connection, and turns
 * SQLite's result codes into the program's exceptions. A statement is prepared in the constructor,
 * then bound, run and reset as often as needed, and finalized by the destructor. Both forms of
 * run() reset it themselves, while a caller of step() must call reset() before binding again.
 * Failures in preparing or stepping pass through fail() to raiseSqlite(), which always throws. The
 * handle belongs to the connection, which must stay open as long as the statement lives.
 */
#include "LiteStatement.h"

#include "Database.h"
#include "DatasetImpl.h"
#include "Errors.h"
#include "SqlHelpers.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <sqlite3.h>

namespace db {

// Money is turned into a double first; everything then takes the same two conversions, so values
// written and values compared have the same form.
QVariant batchValue(Dialect dialect, FieldType type, const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<Money>())
        return storedValue(toDbValue(dialect, type, v.value<Money>().toDouble()));
    return storedValue(toDbValue(dialect, type, v));
}

// Always throws, which is why raiseSqlite() needs no break after calling it.
void raiseStorageFault(StorageFault fault, const QString &sql, const QString &code,
                       const QString &table)
{
    const QString donde = table.isEmpty() ? QStringLiteral("la base de datos")
                                          : QStringLiteral("la tabla %1").arg(table);
    QString texto;
    switch (fault) {
    case StorageFault::DiskFull:
        texto = QStringLiteral("No queda espacio en el disco de la base de datos: no se ha "
                               "podido escribir en %1 y no se ha guardado el cambio.");
        break;
    case StorageFault::ReadOnly:
        texto = QStringLiteral("La base de datos es de sólo lectura: no se ha podido escribir "
                               "en %1 y no se ha guardado el cambio.");
        break;
    case StorageFault::InputOutput:
        texto = QStringLiteral("Error de lectura o escritura en el disco de la base de datos al "
                               "acceder a %1.");
        break;
    }
    throw SqlError(texto.arg(donde), sql, code);
}

void raiseSqlite(int n, const QString &text, const QString &sql, const QString &table)
{
    const QString code = QString::number(n);
    // Looked at before the code is masked, because all constraint failures share the primary code
    // 19: a unique violation is 2067, and 2067 & 0xff is 19. When only the plain code arrives, the
    // message text decides.
    if (n == SQLITE_CONSTRAINT_UNIQUE || n == SQLITE_CONSTRAINT_PRIMARYKEY ||
        (n == SQLITE_CONSTRAINT &&
         (text.contains(QLatin1String("UNIQUE")) || text.contains(QLatin1String("PRIMARY")))))
        throw KeyViolation(text, sql, code);
    // The low byte is the primary code, so the extended variants fall in with their family: a read
    // error, 266, gives 10, SQLITE_IOERR.
    switch (n & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        throw DamagedIndex(text, sql, code, table);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        throw Busy(sql, code, table);
    case SQLITE_FULL:
        raiseStorageFault(StorageFault::DiskFull, sql, code, table);
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
        raiseStorageFault(StorageFault::InputOutput, sql, code, table);
    case SQLITE_READONLY:
        raiseStorageFault(StorageFault::ReadOnly, sql, code, table);
    default:
        throw SqlError(text, sql, code);
    }
}

// Answers null for another dialect, a closed database or a driver whose handle is of another type.
// The caller must not close the handle it gets.
sqlite3 *LiteStatement::handleOf(const Database &db)
{
    if (db.dialect() != Dialect::SQLite || !db.isOpen())
        return nullptr;
    const QSqlDatabase c = db.connection();
    // The type name is compared first because the cast below trusts the variant to hold a sqlite3
    // pointer.
    if (QVariant h = c.driver() ? c.driver()->handle() : QVariant();
        h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3 **>(h.data());
    return nullptr;
}

LiteStatement::LiteStatement(sqlite3 *handle, const QString &sql, const QString &table)
    : m_handle(handle), m_sql(sql), m_table(table)
{
    const QByteArray text = sql.toUtf8();
    const char *tail = nullptr;
    const int rc =
        sqlite3_prepare_v2(m_handle, text.constData(), int(text.size()), &m_stmt, &tail);
    if (rc != SQLITE_OK)
        fail(rc);
    // One statement at a time, as Qt's driver runs them; nothing (a comment) is no statement.
    if (!m_stmt || (tail && !QByteArray(tail).trimmed().isEmpty())) {
        // A constructor that throws gets no destructor call, so the statement is released here.
        // After a failed prepare there is nothing to release, as SQLite leaves the pointer null.
        if (m_stmt)
            sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throw SqlError(QStringLiteral("Unable to execute multiple statements at a time"), sql,
                       QString());
    }
}

LiteStatement::~LiteStatement()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

void LiteStatement::fail(int rc)
{
    // Code and message are taken before the reset, since a later call on the handle may replace
    // them. The reset leaves the statement ready to be bound again after the exception.
    const int ext = sqlite3_extended_errcode(m_handle);
    const QString text = QString::fromUtf8(sqlite3_errmsg(m_handle));
    if (m_stmt)
        sqlite3_reset(m_stmt);
    raiseSqlite(ext, text, m_sql, m_table);
}

// col counts from 1. The statement must not be in the middle of a run, as SQLite refuses to bind
// then.
void LiteStatement::bind(int col, const QVariant &v)
{
    // Tested before the type, because a null variant can still carry one and would otherwise be
    // bound as 0 or an empty text.
    if (!v.isValid() || v.isNull()) {
        sqlite3_bind_null(m_stmt, col);
        return;
    }
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        sqlite3_bind_int64(m_stmt, col, v.toLongLong());
        break;
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        sqlite3_bind_int64(m_stmt, col, qint64(v.toULongLong()));
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(m_stmt, col, v.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes during the call; b is gone at the end of
        // this block.
        sqlite3_bind_blob(m_stmt, col, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QString t = v.typeId() == QMetaType::QString
                              ? *static_cast<const QString *>(v.constData())
                              : v.toString();
        // A short ASCII text (codes, dates) is handed over as the bytes the database keeps,
        // which spares it a conversion of its own.
        char ascii[64];
        const qsizetype n = t.size();
        // Up to 64 characters fit the buffer, and the loop stops at the first one outside ASCII. A
        // longer or accented text goes as UTF-16, its length given in bytes, two per unit.
        bool plain = n <= qsizetype(sizeof ascii);
        for (qsizetype k = 0; plain && k < n; ++k) {
            const char16_t c = t.at(k).unicode();
            plain = c < 0x80;
            ascii[k] = char(c);
        }
        if (plain)
            sqlite3_bind_text(m_stmt, col, ascii, int(n), SQLITE_TRANSIENT);
        else
            sqlite3_bind_text16(m_stmt, col, t.utf16(), int(n) * 2, SQLITE_TRANSIENT);
        break;
    }
    }
}

// Runs with the values bound one by one through bind(). A single step is enough for a write that
// returns no rows. The reset keeps the bindings, so a parameter not bound again repeats its last
// value.
int LiteStatement::run()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        fail(rc);
    sqlite3_reset(m_stmt);
    return sqlite3_changes(m_handle);
}

int LiteStatement::run(const QVector<QPair<QString, QVariant>> &params)
{
    bindAll(params);
    int rc;
    // Rows the statement returns are stepped over and dropped, so that it runs to its end before
    // the changes are counted.
    while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        fail(rc);
    sqlite3_reset(m_stmt);
    return sqlite3_changes(m_handle);
}

// True while there is a row to read, false at the end. The end does not reset the statement.
bool LiteStatement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        fail(rc);
    return false;
}

void LiteStatement::reset()
{
    sqlite3_reset(m_stmt);
}

// Entries without a name fill parameters 1, 2, 3 in turn; the others are looked up by name, with
// or without the leading colon. Throws unless every parameter of the statement gets a value.
void LiteStatement::bindAll(const QVector<QPair<QString, QVariant>> &params)
{
    // Bindings outlive a reset, so those of the last run are dropped first.
    sqlite3_clear_bindings(m_stmt);
    const int count = sqlite3_bind_parameter_count(m_stmt);
    int position = 0, bound = 0;
    quint64 named = 0; // the named parameters bound, so that one given twice counts once
    if (m_names.size() < std::size_t(params.size()))
        m_names.resize(params.size());
    for (int i = 0; i < params.size(); ++i) {
        const auto &[name, value] = params[i];
        int col;
        if (name.isEmpty()) {
            col = ++position;
            if (col > count)
                throw SqlError(QStringLiteral("Parameter count mismatch"), m_sql, QString());
            ++bound;
        } else {
            // The index found for a name is remembered by its place in the list. Repeated runs
            // with the same names in the same order skip the lookup; a different name at that
            // place is looked up again.
            auto &[known, index] = m_names[i];
            if (known != name) {
                const QByteArray text =
                    (name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name).toUtf8();
                known = name;
                index = sqlite3_bind_parameter_index(m_stmt, text.constData());
            }
            col = index;
            // A value for a name the statement does not use is left out, as Qt's driver does
            // (a filter's text may drop a term whose value it had added).
            if (col < 1)
                continue;
            // Parameter 3 has the bit 4, so a second value for it replaces the first without
            // raising bound. Parameters past the 64th have no bit and must be given once.
            const quint64 bit = col <= 64 ? quint64(1) << (col - 1) : 0;
            if (!(named & bit))
                ++bound;
            named |= bit;
        }
        bind(col, storedValue(value));
    }
    if (bound != count)
        throw SqlError(QStringLiteral("Parameter count mismatch"), m_sql, QString());
}

// Belongs to the connection, not to this statement: read it before anything else inserts through
// the same handle.
qint64 LiteStatement::lastInsertId() const
{
    return sqlite3_last_insert_rowid(m_handle);
}

} // namespace db
