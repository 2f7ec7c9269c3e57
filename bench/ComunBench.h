#pragma once
// What the benchmarks share: the row count asked for, the best time of several runs, the SQL
// that numbers n rows, the stop on a failure, values bound as the database keeps them, a
// prepared INSERT of a result's columns, and the entries of a document written by hand
// (headers, lines and the accounts' monthly totals), and the run on each database; the
// durability a database runs with and the peak memory of one side of a bench.

#include "platform/db/Database.h"
#include "platform/db/LiteStatement.h"
#include "platform/db/PagedUnits.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <map>
#include <memory>
#include <sqlite3.h>

namespace bench {

// TRAMONTA_BENCH_ROWS, or the default.
inline int filas(int porDefecto)
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("TRAMONTA_BENCH_ROWS", &ok);
    return ok && n > 0 ? n : porDefecto;
}

// The best of veces runs of f, in milliseconds.
inline double mejorMs(int veces, const std::function<void()> &f)
{
    double best = 1e18;
    for (int i = 0; i < veces; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    }
    return best;
}

// The resident memory of this process in MB: now (VmRSS) or its high-water mark (VmHWM).
inline double memoriaMb(const char *campo)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray clave = QByteArray(campo) + ':';
    for (const QByteArray &l : f.readAll().split('\n'))
        if (l.startsWith(clave))
            return l.mid(clave.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// The peak memory of one side of a bench: how far the resident set rose, while the side ran,
// over what the process held when it began (the rows the other side keeps, the fixtures).
// The kernel's high-water mark is reset at the start, so an earlier peak does not count.
class Pico
{
public:
    Pico() { reinicia(); }
    void reinicia()
    {
        // Freed memory the allocator still holds is given back first: a side reusing it
        // would not show in the resident set.
        malloc_trim(0);
        QFile f(QStringLiteral("/proc/self/clear_refs"));
        m_reiniciado = f.open(QIODevice::WriteOnly) && f.write("5") == 1;
        m_base = memoriaMb("VmRSS");
    }
    // MB over the start; when the mark could not be reset, the process's whole peak.
    double mb() const { return std::max(0.0, memoriaMb("VmHWM") - (m_reiniciado ? m_base : 0)); }

private:
    double m_base = 0;
    bool m_reiniciado = false;
};

// The best of veces runs of f, in milliseconds, and f's peak memory (bench::Pico) in MB.
inline double mejorMs(int veces, double *picoMb, const std::function<void()> &f)
{
    Pico pico;
    const double ms = mejorMs(veces, f);
    if (picoMb)
        *picoMb = pico.mb();
    return ms;
}

// The durability a database runs with, as read from its connection: SQLite's synchronous
// setting and journal mode of the data file (and of a set of books attached as `libros`),
// PostgreSQL's fsync and synchronous_commit.
inline QString durabilidad(db::Database &b, const QString &libros = QString())
{
    if (b.dialect() == db::Dialect::SQLite) {
        static const char *const kNiveles[] = {"OFF", "NORMAL", "FULL", "EXTRA"};
        auto uno = [&](const QString &esquema) {
            const int s = b.scalar(QStringLiteral("PRAGMA %1.synchronous").arg(esquema)).toInt();
            return QStringLiteral("%1 synchronous=%2 journal=%3")
                .arg(esquema, QString::fromLatin1(s >= 0 && s < 4 ? kNiveles[s] : "?"),
                     b.scalar(QStringLiteral("PRAGMA %1.journal_mode").arg(esquema)).toString());
        };
        QString t = uno(QStringLiteral("main"));
        if (!libros.isEmpty() && libros != QLatin1String("main"))
            t += QStringLiteral(", ") + uno(libros);
        return t;
    }
    return QStringLiteral("fsync=%1 synchronous_commit=%2")
        .arg(b.scalar(QStringLiteral("SHOW fsync")).toString(),
             b.scalar(QStringLiteral("SHOW synchronous_commit")).toString());
}

// Prints the durability of the data database at a location, as the program's connection to
// it has it.
inline void anunciaDurabilidad(const char *nombre, const db::Location &datos)
{
    db::Database b(QStringLiteral("BENCH_DURABILIDAD"));
    db::Location loc = datos;
    loc.shared = false;
    b.open(loc);
    std::printf("%s: durability %s\n", nombre, qPrintable(durabilidad(b)));
    std::fflush(stdout);
}

// The documents a raw side writes per commit: as many as the batch jobs commit in a page.
constexpr int kDocumentosPorPagina = db::PagedUnits::kPerPage;

// A raw side's transaction committed a page of documents at a time, as the engines do.
class PaginaCruda
{
public:
    explicit PaginaCruda(QSqlDatabase c) : m_c(c) { m_c.transaction(); }
    ~PaginaCruda() { fin(); }
    void siguiente()
    {
        if (++m_n % kDocumentosPorPagina == 0) {
            m_c.commit();
            m_c.transaction();
        }
    }
    void fin()
    {
        if (m_abierta)
            m_c.commit();
        m_abierta = false;
    }

private:
    QSqlDatabase m_c;
    int m_n = 0;
    bool m_abierta = true;
};

// "INSERT INTO ... SELECT <columns over i> " wrapped so that i runs from 1 to n.
inline QString insertaSerie(db::Dialect d, const QString &insertSelect, int n)
{
    if (d == db::Dialect::SQLite)
        return QStringLiteral("WITH RECURSIVE g(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM g "
                              "WHERE i < %1) ")
                   .arg(n) +
               insertSelect + QStringLiteral("FROM g");
    return insertSelect + QStringLiteral("FROM generate_series(1, %1) AS g(i)").arg(n);
}

// Runs ejecuta on SQLite in a folder of dir and, when TRAMONTA_TEST_PG holds a connection
// text, on a PostgreSQL schema of its own, dropped afterwards.
using EjecutaBase = std::function<void(const char *nombre, const db::Location &datos,
                                       const db::Location &privado, const QString &carpeta)>;
inline void enCadaBase(const QString &dir, const EjecutaBase &ejecuta)
{
    {
        const QString d = QDir(dir).filePath(QStringLiteral("sqlite"));
        anunciaDurabilidad("SQLite", db::Location::sqlite(d + QStringLiteral("/Datos")));
        ejecuta("SQLite", db::Location::sqlite(d + QStringLiteral("/Datos")),
                db::Location::scratch(d + QStringLiteral("/Privado")), d);
    }
    const QString pg = QString::fromLocal8Bit(qgetenv("TRAMONTA_TEST_PG"));
    if (pg.isEmpty())
        return;
    const QString d = QDir(dir).filePath(QStringLiteral("pg"));
    const QString esquema =
        QStringLiteral("bench%1datos")
            .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
    anunciaDurabilidad("PostgreSQL", db::Location::postgres(pg, esquema));
    ejecuta("PostgreSQL", db::Location::postgres(pg, esquema),
            db::Location::scratch(d + QStringLiteral("/Privado")), d);
    db::Database limpia(QStringLiteral("BENCH_LIMPIA"));
    db::Location loc = db::Location::postgres(pg, esquema);
    loc.shared = false;
    limpia.open(loc);
    // With TRAMONTA_BENCH_CONSERVA set the data is left for a look by hand (its schema printed).
    if (!qEnvironmentVariableIsEmpty("TRAMONTA_BENCH_CONSERVA")) {
        std::printf("PostgreSQL data kept in schema %s\n", qPrintable(esquema));
        return;
    }
    limpia.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(esquema));
}

[[noreturn]] inline void falla(const char *que)
{
    std::fprintf(stderr, "%s\n", que);
    std::exit(1);
}

// As the database keeps it: dates as ISO text in SQLite, Booleans as 0/1.
inline QVariant almacenado(db::Database &b, const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QVariant();
    if (v.typeId() == QMetaType::QDate && b.dialect() == db::Dialect::SQLite)
        return v.toDate().toString(Qt::ISODate);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    return v;
}

// Every row of an executed statement walked, each of its `columnas` values taken; the rows.
inline int recorreFilas(QSqlQuery &q, int columnas)
{
    int filas = 0;
    while (q.next()) {
        for (int c = 0; c < columnas; ++c) {
            const QVariant v = q.value(c);
            Q_UNUSED(v);
        }
        ++filas;
    }
    return filas;
}

// The raw read of a report's statement: prepared, its values bound, every column of every
// row read; the number of rows.
inline int leeCrudo(db::Database &b, const QString &sql, const db::Params &valores)
{
    QSqlQuery q(b.connection());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        falla(qPrintable(q.lastError().text()));
    for (const auto &p : valores)
        q.bindValue(p.first, p.second);
    if (!q.exec())
        falla(qPrintable(q.lastError().text()));
    return recorreFilas(q, q.record().count());
}

// The raw sides of a report window's first screen: its statement read whole, and what the
// first screen needs written by hand (the first page in its order and the number of rows).
struct PrimeraPantallaCruda
{
    int filas = 0;       // rows of the whole statement
    double entera = 0;   // ms, best of three
    double pagina = 0;   // ms, best of three
};
inline PrimeraPantallaCruda primeraPantallaCruda(db::Database &b, const QString &sentencia,
                                                 const db::Params &valores)
{
    PrimeraPantallaCruda r;
    r.entera = mejorMs(3, [&] { r.filas = leeCrudo(b, sentencia, valores); });
    // The count over the statement in its order on SQLite, which otherwise walks the index of
    // the criterion's column out of place.
    QString cuerpo = sentencia;
    if (b.dialect() == db::Dialect::PostgreSQL)
        cuerpo.truncate(cuerpo.lastIndexOf(QStringLiteral(" ORDER BY")));
    r.pagina = mejorMs(3, [&] {
        leeCrudo(b, sentencia + QStringLiteral(" LIMIT 50"), valores);
        leeCrudo(b, QStringLiteral("SELECT COUNT(*) FROM (") + cuerpo + QStringLiteral(") t"),
                 valores);
    });
    return r;
}

// A statement prepared once straight on SQLite's library, its values bound natively and its
// rows read column by column: the fastest plain way on SQLite, with no driver in between.
class SentenciaNativa
{
public:
    SentenciaNativa(db::Database &b, const QString &sql) : m_h(db::LiteStatement::handleOf(b))
    {
        const QByteArray texto = sql.toUtf8();
        if (!m_h || sqlite3_prepare_v2(m_h, texto.constData(), int(texto.size()), &m_st,
                                       nullptr) != SQLITE_OK)
            falla(qPrintable(sql + QStringLiteral(": ") +
                             QString::fromUtf8(m_h ? sqlite3_errmsg(m_h) : "no SQLite")));
    }
    ~SentenciaNativa() { sqlite3_finalize(m_st); }
    SentenciaNativa(const SentenciaNativa &) = delete;
    SentenciaNativa &operator=(const SentenciaNativa &) = delete;

    // v in stored form (see almacenado) for the parameter i (from 0).
    void liga(int i, const QVariant &v)
    {
        switch (v.isValid() && !v.isNull() ? v.typeId() : QMetaType::UnknownType) {
        case QMetaType::UnknownType:
            sqlite3_bind_null(m_st, i + 1);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Bool:
            sqlite3_bind_int64(m_st, i + 1, v.toLongLong());
            break;
        case QMetaType::Double:
            sqlite3_bind_double(m_st, i + 1, v.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            sqlite3_bind_blob(m_st, i + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray t = v.toString().toUtf8();
            sqlite3_bind_text(m_st, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        }
        }
    }
    // Runs the statement with the values bound, reading every column of every row: the rows.
    int ejecuta()
    {
        int filas = 0;
        int rc;
        const int columnas = sqlite3_column_count(m_st);
        while ((rc = sqlite3_step(m_st)) == SQLITE_ROW) {
            for (int c = 0; c < columnas; ++c) {
                switch (sqlite3_column_type(m_st, c)) {
                case SQLITE_INTEGER:
                    m_suma += sqlite3_column_int64(m_st, c);
                    break;
                case SQLITE_FLOAT:
                    m_suma += qint64(sqlite3_column_double(m_st, c));
                    break;
                case SQLITE_NULL:
                    break;
                default:
                    m_suma += sqlite3_column_bytes(m_st, c) +
                              (sqlite3_column_text(m_st, c) != nullptr);
                }
            }
            ++filas;
        }
        if (rc != SQLITE_DONE)
            falla(sqlite3_errmsg(m_h));
        sqlite3_reset(m_st);
        return filas;
    }
    qint64 suma() const { return m_suma; } // of what was read, so that nothing is skipped

private:
    sqlite3 *m_h;
    sqlite3_stmt *m_st = nullptr;
    qint64 m_suma = 0;
};

// A statement prepared once on the connection, run with values bound in stored form; on
// SQLite straight on the library when nativa (see SentenciaNativa), through Qt's driver
// otherwise.
struct Preparada
{
    QSqlQuery q;
    std::unique_ptr<SentenciaNativa> nativa;
    Preparada(db::Database &b, const QString &sql, bool enLibreria = false)
    {
        if (enLibreria && b.dialect() == db::Dialect::SQLite) {
            nativa = std::make_unique<SentenciaNativa>(b, sql);
            return;
        }
        q = QSqlQuery(b.connection());
        if (!q.prepare(sql))
            falla(qPrintable(sql + QStringLiteral(": ") + q.lastError().text()));
    }
    void fila(db::Database &b, const QVector<QVariant> &v)
    {
        if (nativa) {
            for (int i = 0; i < v.size(); ++i)
                nativa->liga(i, almacenado(b, v[i]));
            nativa->ejecuta();
            return;
        }
        for (int i = 0; i < v.size(); ++i)
            q.bindValue(i, almacenado(b, v[i]));
        if (!q.exec())
            falla(qPrintable(q.lastError().text()));
    }
    // fila, then every column of every row it gives read.
    void lee(db::Database &b, const QVector<QVariant> &v)
    {
        fila(b, v);
        if (nativa)
            return;
        const int columnas = q.record().count();
        while (q.next())
            for (int i = 0; i < columnas; ++i)
                q.value(i);
    }
};

// The rows an engine wrote in a table, in key order, the table then emptied for the raw
// program to write them again on a clean slate.
inline db::ResultSet tomaYVacia(db::Database &b, const QString &tabla)
{
    db::ResultSet rs = b.select(QStringLiteral("SELECT * FROM %1 ORDER BY Codigo").arg(tabla));
    b.exec(QStringLiteral("DELETE FROM %1").arg(tabla));
    return rs;
}

// A plain INSERT of every column of a result.
inline QString insercion(const QString &tabla, const db::ResultSet &rs)
{
    QStringList nombres, huecos;
    for (const db::ColumnInfo &c : rs.columns) {
        nombres << c.name;
        huecos << QStringLiteral("?");
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(tabla, nombres.join(QStringLiteral(", ")), huecos.join(QStringLiteral(", ")));
}

struct Insercion : Preparada
{
    Insercion(db::Database &b, const QString &tabla, const db::ResultSet &rs,
              bool enLibreria = false)
        : Preparada(b, insercion(tabla, rs), enLibreria)
    {
    }
};

// The entries an engine wrote (its Asi and Asiento rows), written again by document number:
// each header, its lines and the monthly totals of their accounts in the set libros.
class AsientosCrudos
{
public:
    // enLibreria: on SQLite, straight on the library (see Preparada).
    AsientosCrudos(db::Database &b, const QString &libros, const db::ResultSet &cabeceras,
                   const db::ResultSet &lineas, bool enLibreria = false)
        : m_b(b), m_cab(cabeceras), m_lin(lineas),
          m_cabecera(b, libros + QStringLiteral(".Asi"), cabeceras, enLibreria),
          m_linea(b, libros + QStringLiteral(".Asiento"), lineas, enLibreria)
    {
        for (int mes = 1; mes <= 12; ++mes)
            m_saldo[mes] = std::make_unique<Preparada>(
                b, QStringLiteral("UPDATE %1.Cuenta SET D%2 = ROUND(CAST(COALESCE(D%2, 0) + ? AS "
                                  "NUMERIC), 4), H%2 = ROUND(CAST(COALESCE(H%2, 0) + ? AS "
                                  "NUMERIC), 4) WHERE Cuenta = ?")
                       .arg(libros)
                       .arg(mes),
                enLibreria);
        const int nd = cabeceras.columnIndex(QStringLiteral("ND"));
        const int asi = lineas.columnIndex(QStringLiteral("Asiento"));
        for (int i = 0; i < cabeceras.rows.size(); ++i)
            m_porDocumento.emplace(cabeceras.rows[i][nd].toInt(), i);
        for (int i = 0; i < lineas.rows.size(); ++i)
            m_porCabecera.emplace(lineas.rows[i][asi].toLongLong(), i);
    }

    // Every entry of document number nd.
    void escribe(int nd)
    {
        static const QString kCodigo = QStringLiteral("Codigo");
        const int codCab = m_cab.columnIndex(kCodigo);
        const int fecha = m_lin.columnIndex(QStringLiteral("Fecha"));
        const int cuenta = m_lin.columnIndex(QStringLiteral("Cuenta"));
        const int d = m_lin.columnIndex(QStringLiteral("D"));
        const int h = m_lin.columnIndex(QStringLiteral("H"));
        for (auto [it, fin] = m_porDocumento.equal_range(nd); it != fin; ++it) {
            const auto &cab = m_cab.rows[it->second];
            m_cabecera.fila(m_b, cab);
            for (auto [l, lfin] = m_porCabecera.equal_range(cab[codCab].toLongLong()); l != lfin;
                 ++l) {
                const auto &lin = m_lin.rows[l->second];
                m_linea.fila(m_b, lin);
                m_saldo[lin[fecha].toDate().month()]->fila(m_b, {lin[d], lin[h], lin[cuenta]});
            }
        }
    }

private:
    db::Database &m_b;
    const db::ResultSet &m_cab, &m_lin;
    Insercion m_cabecera, m_linea;
    std::unique_ptr<Preparada> m_saldo[13];
    std::multimap<int, int> m_porDocumento;
    std::multimap<qint64, int> m_porCabecera;
};

// On PostgreSQL with pg_stat_statements loaded: the plans the server made and the time it spent
// making and running statements from its creation until texto() (of every session: run one
// side at a time). Empty where the extension is not there.
class PlanesServidor
{
public:
    explicit PlanesServidor(db::Database &b) : m_b(b)
    {
        m_hay = b.dialect() == db::Dialect::PostgreSQL &&
                b.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_extension WHERE extname = "
                                        "'pg_stat_statements'"))
                        .toInt() > 0;
        if (m_hay)
            m_antes = lee();
    }
    QString texto()
    {
        if (!m_hay)
            return QString();
        const Cifras d = lee();
        return QStringLiteral("%1 plans (%2 ms planning), %3 statements run (%4 ms), "
                              "%5 DISCARD PLANS")
            .arg(d.planes - m_antes.planes)
            .arg(d.msPlan - m_antes.msPlan, 0, 'f', 0)
            .arg(d.llamadas - m_antes.llamadas)
            .arg(d.msEjecucion - m_antes.msEjecucion, 0, 'f', 0)
            .arg(d.descartes - m_antes.descartes);
    }

private:
    struct Cifras
    {
        qint64 planes = 0, llamadas = 0, descartes = 0;
        double msPlan = 0, msEjecucion = 0;
    };
    Cifras lee()
    {
        const db::ResultSet rs = m_b.select(QStringLiteral(
            "SELECT COALESCE(SUM(plans), 0), COALESCE(SUM(total_plan_time), 0), "
            "COALESCE(SUM(calls), 0), COALESCE(SUM(total_exec_time), 0), "
            "COALESCE(SUM(calls) FILTER (WHERE query ILIKE 'DISCARD PLANS%'), 0) "
            "FROM public.pg_stat_statements WHERE dbid = (SELECT oid FROM pg_database "
            "WHERE datname = current_database())"));
        Cifras c;
        const auto &f = rs.rows.at(0);
        c.planes = f[0].toLongLong();
        c.msPlan = f[1].toDouble();
        c.llamadas = f[2].toLongLong();
        c.msEjecucion = f[3].toDouble();
        c.descartes = f[4].toLongLong();
        return c;
    }
    db::Database &m_b;
    bool m_hay = false;
    Cifras m_antes;
};

} // namespace bench
