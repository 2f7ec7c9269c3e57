// SQL functions that SQLite lacks or has only for ASCII, so that the same statements
// compare text as PostgreSQL does.
#include "Errors.h"
#include "SqlHelpers.h"

#include <sqlite3.h>

namespace db {

namespace {

// Accented letters and their plain forms, both cases; Ñ/ñ are letters of their own.
const QString kAccented = QStringLiteral("áàäâãéèëêíìïîóòöôõúùüûçÁÀÄÂÃÉÈËÊÍÌÏÎÓÒÖÔÕÚÙÜÛÇ");
const QString kPlain = QStringLiteral("aaaaaeeeeiiiiooooouuuucAAAAAEEEEIIIIOOOOOUUUUC");

QString argText(sqlite3_value *v)
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return QString::fromUtf8(p, sqlite3_value_bytes(v));
}

void resultText(sqlite3_context *ctx, const QString &s)
{
    const QByteArray u = s.toUtf8();
    sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

void upperFn(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    resultText(ctx, argText(argv[0]).toUpper());
}

void lowerFn(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    resultText(ctx, argText(argv[0]).toLower());
}

void foldFn(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    resultText(ctx, foldAccents(argText(argv[0])));
}

} // namespace

QString foldAccents(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c.unicode() < 0xC0)
            continue;
        const qsizetype i = kAccented.indexOf(c);
        if (i >= 0)
            c = kPlain[i];
    }
    return out;
}

void registerSqliteFunctions(sqlite3 *h)
{
    // Pure functions: indexes on the search fold call them.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    sqlite3_create_function_v2(h, "upper", 1, flags, nullptr, upperFn, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(h, "lower", 1, flags, nullptr, lowerFn, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(h, "sinacentos", 1, flags, nullptr, foldFn, nullptr, nullptr,
                               nullptr);
}

void configureSqliteLibrary()
{
    static const bool done = [] {
        // Inside a transaction, each savepoint (a document of a batch in pages) and each
        // statement keeps the pages it changes again in a sub-journal. Past 64 KiB, the
        // library's default, that journal goes to a temporary file, one write call per page,
        // and the batches spent most of their time there (more so when other programs use the
        // disk). Kept in memory whole: it costs what a document or a statement inside a
        // transaction changes again (a 12 MiB rewrite, 12 MiB for as long as it runs), and it
        // never spills, where this build refuses a spilled write of 128 KiB or more as a full
        // disk. Fails harmlessly once the library has been initialized.
        sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, -1);
        return true;
    }();
    Q_UNUSED(done);
}

// PostgreSQL: the same fold with translate(), created once per schema.
void ensurePostgresFunctions(Database &db, const QString &schema)
{
    const QString exists = QStringLiteral(
        "SELECT COUNT(*) FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
        "WHERE p.proname = 'sinacentos' AND n.nspname = :s");
    const Params p{{QStringLiteral(":s"), schema.toLower()}};
    if (db.scalar(exists, p).toInt() > 0)
        return;
    try {
        db.exec(QStringLiteral("CREATE FUNCTION %1.sinacentos(text) RETURNS text AS "
                               "$$ SELECT translate($1, '%2', '%3') $$ "
                               "LANGUAGE sql IMMUTABLE STRICT")
                    .arg(schema, kAccented, kPlain));
    } catch (const Error &) {
        // Another program created it at the same moment.
        if (db.scalar(exists, p).toInt() == 0)
            throw;
    }
}

} // namespace db
