// Speed of datasets over a large table, each measured against the plain query or plain
// prepared insert doing the same work in the same run, and reported as a ratio. SQLite
// always; PostgreSQL as well when TRAMONTA_TEST_PG holds a connection text.

#include "ComunBench.h"

#include "platform/db/BulkWriter.h"
#include "platform/db/Catalog.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Takes the size from the environment, falling back to a million when the variable is missing,
// isn't a number, or is zero or negative.
int rowCount()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("TRAMONTA_BENCH_ROWS", &ok);
    return ok && n > 0 ? n : 1000000;
}
// Set during static initialisation, before main runs, so the variable has to be in the environment
// when the process starts.
const int kRows = rowCount();
constexpr int kAppend = 100000; // rows appended by the writing benchmarks
constexpr int kPage = 50;       // rows read by the opening and jumping benchmarks
// fill gives Cliente the value i % 997, which stays between 0 and 996, so 5000 lies outside them.
constexpr int kRanged = 5000;   // a Cliente value no row has
// The order matters: Fields(0) to Fields(4), the lists built by values and the placeholders of the
// raw insert all follow it. The bulk benchmark splits this text on a comma and one space, so the
// separators must stay exactly so.
const char *const kColumns = "Codigo, Cliente, Serie, Fecha, Importe";

// Both tables share this shape, so reading and writing are measured on the same columns and
// indexes. Each secondary index is named after its column, and the benchmarks pass those names to
// SetIndexName.
db::TableDef benchTable(const char *name)
{
    db::TableDef t;
    t.name = QString::fromLatin1(name);
    t.col("Codigo", db::FieldType::Integer)
        .col("Cliente", db::FieldType::Integer)
        .col("Serie", db::FieldType::String, 10)
        .col("Fecha", db::FieldType::Date)
        .col("Importe", db::FieldType::Currency)
        .key({"Codigo"})
        .index("Cliente", {"Cliente"})
        .index("Serie", {"Serie"});
    return t;
}
// fill looks both definitions up in the catalog by these names and dereferences the result at
// once, so a name changed here must change there too.
const db::CatalogRegistration regRecibo([] { return benchTable("BenchRecibo"); });
const db::CatalogRegistration regAlta([] { return benchTable("BenchAlta"); });

// The memory the process holds now, in MB.
double residentMegabytes()
{
    // The second number of statm is the resident size in pages: 25600 pages of 4096 bytes give 100
    // MB. If the file can't be opened or read, the result is 0.
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Creates both tables and fills only BenchRecibo, with the same rows in either dialect. Row 1003,
// for instance, gets Cliente 6, a null Serie (1003 is 59 times 17), the date 1003 days after
// 2020-01-01 and Importe 0.3. BenchAlta stays empty for the writing benchmarks.
void fill(db::Database &db)
{
    db.createTable(*db::Catalog::instance().find(QStringLiteral("BenchRecibo")));
    db.createTable(*db::Catalog::instance().find(QStringLiteral("BenchAlta")));
    // SQLite counts up with a recursive query, PostgreSQL with generate_series; the expressions
    // for the columns must be kept equal in both texts, or the two bases would hold different
    // data.
    const QString select =
        db.dialect() == db::Dialect::SQLite
            ? QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                             "WHERE i < %1) INSERT INTO BenchRecibo (%2) SELECT i, i %% 997, "
                             "CASE WHEN i %% 17 = 0 THEN NULL ELSE 'S' || (i %% 13) END, "
                             "date('2020-01-01', '+' || (i %% 1500) || "
                             "' days'), (i %% 1000) / 10.0 FROM n")
            : QStringLiteral("INSERT INTO BenchRecibo (%2) SELECT i, i %% 997, CASE WHEN i %% "
                             "17 = 0 THEN NULL ELSE 'S' || (i %% 13) END, DATE '2020-01-01' + "
                             "(i %% 1500), (i %% 1000) / 10.0 FROM "
                             "generate_series(1, %1) AS g(i)");
    // QString::arg doesn't treat a doubled percent sign as an escape, so the pairs are reduced to
    // one first. arg then fills the lowest numbered marker left, so the row count goes to %1 and
    // the columns to %2, wherever they stand in the text.
    db.exec(QString(select)
                .replace(QStringLiteral("%%"), QStringLiteral("%"))
                .arg(kRows)
                .arg(QLatin1String(kColumns)));
    // Gives the planner statistics on the rows just loaded, so that its plans don't depend on when
    // the server would gather them by itself.
    if (db.dialect() == db::Dialect::PostgreSQL)
        db.exec(QStringLiteral("ANALYZE BenchRecibo"));
}

// Reads every row of a plain query, value by value, as a grid would.
int readAll(QSqlQuery &q)
{
    int n = 0;
    while (q.next()) {
        // DoNotOptimize keeps the compiler from dropping reads whose values nobody uses.
        for (int c = 0; c < 5; ++c)
            benchmark::DoNotOptimize(q.value(c));
        ++n;
    }
    return n;
}

// Reads the same five columns as readAll, so that the table's side also pays for fetching the
// values and not just for moving.
void readRow(db::Table &t)
{
    for (int c = 0; c < 5; ++c)
        benchmark::DoNotOptimize(t.Fields(c).Value());
}

// A plain query prepared once, as a program written straight on the driver would: on SQLite
// straight on the library (bench::SentenciaNativa), the fastest plain way there.
struct Raw
{
    QSqlQuery q;
    // Null except on SQLite; run chooses its path by it, and q is prepared only when it is null.
    std::unique_ptr<bench::SentenciaNativa> nativa;
    Raw(db::Database &db, const QString &tail)
    {
        const QString sql =
            QStringLiteral("SELECT %1 FROM BenchRecibo%2").arg(QLatin1String(kColumns), tail);
        if (db.dialect() == db::Dialect::SQLite) {
            nativa = std::make_unique<bench::SentenciaNativa>(db, sql);
            return;
        }
        q = QSqlQuery(db.connection());
        q.prepare(sql);
    }
    // Can be called again and again on the one prepared statement; args go to the question marks
    // in order, counted from 0.
    int run(const QVariantList &args = {})
    {
        if (nativa) {
            for (int i = 0; i < args.size(); ++i)
                nativa->liga(i, args[i]);
            return nativa->ejecuta();
        }
        for (int i = 0; i < args.size(); ++i)
            q.bindValue(i, args[i]);
        q.exec();
        const int n = readAll(q);
        // Frees the result but keeps the statement prepared for the next run.
        q.finish();
        return n;
    }
};

// On SQLite the date goes as ISO text, the same form that date() gives in fill; PostgreSQL takes a
// real date.
QVariant dateValue(db::Database &db, const QDate &d)
{
    return db.dialect() == db::Dialect::PostgreSQL ? QVariant(d)
                                                   : QVariant(d.toString(Qt::ISODate));
}

// Only registers: the bodies run later, from RunSpecifiedBenchmarks, so db must outlive that call.
// Names take the form dialect/work/variant, and the variant called raw is the one RatioReporter
// divides the others by.
void registerAll(db::Database &db, const std::string &dialect)
{
    // Returns the registered benchmark so that a caller can still chain settings such as
    // Iterations(1).
    auto add = [&](const std::string &name, auto fn) {
        return benchmark::RegisterBenchmark((dialect + "/" + name).c_str(), fn)
            ->Unit(benchmark::kMillisecond);
    };
    // The benchmark bodies outlive this function, so they copy this pointer and the helper lambdas
    // instead of referring to its locals.
    db::Database *d = &db;
    // Keys spread over the table, visited in turn.
    auto keyAt = [](int i) { return 1 + int((qint64(i) * 7919) % kRows); };

    add("Open50/raw", [d](benchmark::State &s) {
        Raw raw(*d, QStringLiteral(" ORDER BY Codigo LIMIT %1").arg(kPage));
        for (auto _ : s)
            benchmark::DoNotOptimize(raw.run());
    });
    add("Open50/table", [d](benchmark::State &s) {
        bench::Pico pico;
        for (auto _ : s) {
            // Built anew in each pass, since opening is the work measured; the raw side keeps its
            // statement prepared outside the loop.
            db::Table t(d, QStringLiteral("BenchRecibo"));
            t.Open();
            for (int i = 0; i < kPage && !t.Eof(); ++i, t.Next())
                readRow(t);
        }
        s.counters["peak_MB"] = pico.mb();
    });
    add("FindKey/raw", [d, keyAt](benchmark::State &s) {
        Raw raw(*d, QStringLiteral(" WHERE Codigo = ?"));
        // With a million rows the keys asked for are 7920, 15839 and so on, and the table's
        // benchmark starts from the same count, so both visit the same rows in the same order.
        int i = 0;
        for (auto _ : s)
            benchmark::DoNotOptimize(raw.run({keyAt(++i)}));
    });
    add("FindKey/table", [d, keyAt](benchmark::State &s) {
        // Opened outside the loop, so the time is that of the search and the reading of its row
        // alone.
        db::Table t(d, QStringLiteral("BenchRecibo"));
        t.Open();
        int i = 0;
        for (auto _ : s) {
            benchmark::DoNotOptimize(t.FindKey({keyAt(++i)}));
            readRow(t);
        }
    });
    add("Locate/raw", [d](benchmark::State &s) {
        Raw raw(*d, QStringLiteral(" WHERE Cliente = ? ORDER BY Codigo LIMIT 1"));
        // The values run 1, 2, up to 996 and then 0, just those fill gives to Cliente, so with 997
        // rows or more each search has a row to find.
        int i = 0;
        for (auto _ : s)
            benchmark::DoNotOptimize(raw.run({++i % 997}));
    });
    add("Locate/table", [d](benchmark::State &s) {
        db::Table t(d, QStringLiteral("BenchRecibo"));
        t.Open();
        int i = 0;
        for (auto _ : s) {
            benchmark::DoNotOptimize(t.Locate(QStringLiteral("Cliente"), ++i % 997));
            readRow(t);
        }
    });
    // The first page of a secondary text index with blanks, as a list opened on it reads it.
    add("OpenOnText/raw", [d](benchmark::State &s) {
        // SQLite by default puts nulls first and compares text byte by byte. PostgreSQL puts them
        // last in ascending order and follows the database's collation, so both must be spelled
        // out to get the same page. One row in 17 has no Serie, so in a large table this page
        // holds only blanks.
        Raw raw(*d, d->dialect() == db::Dialect::PostgreSQL
                        ? QStringLiteral(" ORDER BY Serie COLLATE \"C\" NULLS FIRST, Codigo "
                                         "LIMIT %1")
                              .arg(kPage)
                        : QStringLiteral(" ORDER BY Serie, Codigo LIMIT %1").arg(kPage));
        for (auto _ : s)
            benchmark::DoNotOptimize(raw.run());
    });
    add("OpenOnText/table", [d](benchmark::State &s) {
        for (auto _ : s) {
            db::Table t(d, QStringLiteral("BenchRecibo"));
            // Chosen before Open, so that the first page is already read in the order of this
            // index.
            t.SetIndexName(QStringLiteral("Serie"));
            t.Open();
            for (int i = 0; i < kPage && !t.Eof(); ++i, t.Next())
                readRow(t);
        }
    });
    add("Last50/raw", [d](benchmark::State &s) {
        Raw raw(*d, QStringLiteral(" ORDER BY Codigo DESC LIMIT %1").arg(kPage));
        for (auto _ : s)
            benchmark::DoNotOptimize(raw.run());
    });
    add("Last50/table", [d](benchmark::State &s) {
        bench::Pico pico;
        db::Table t(d, QStringLiteral("BenchRecibo"));
        t.Open();
        for (auto _ : s) {
            // Going back to the start is left out of the time; without it, later passes would call
            // Last from near the end of the table.
            s.PauseTiming();
            t.First();
            s.ResumeTiming();
            t.Last();
            for (int i = 0; i < kPage && !t.Bof(); ++i, t.Prior())
                readRow(t);
        }
        s.counters["peak_MB"] = pico.mb();
    });
    add("OpenOnKey/raw", [d](benchmark::State &s) {
        Raw raw(*d, QStringLiteral(" WHERE Codigo = ?"));
        for (auto _ : s)
            benchmark::DoNotOptimize(raw.run({kRows / 2 + 17}));
    });
    add("OpenOnKey/table", [d](benchmark::State &s) {
        for (auto _ : s) {
            db::Table t(d, QStringLiteral("BenchRecibo"));
            // Equal bounds narrow the table to one key, 500017 with a million rows, the same that
            // the raw query asks for. The key exists from 33 rows up.
            t.SetRange({kRows / 2 + 17}, {kRows / 2 + 17});
            t.Open();
            readRow(t);
        }
    });
    add("Filter/raw", [d](benchmark::State &s) {
        // Of a million rows about 7,260 pass: 100 clients in 997, one series in 13, less the one
        // row in 17 without a series.
        Raw raw(*d, QStringLiteral(" WHERE Cliente < 100 AND Serie = 'S3' ORDER BY Codigo"));
        for (auto _ : s)
            benchmark::DoNotOptimize(raw.run());
    });
    add("Filter/table", [d](benchmark::State &s) {
        bench::Pico pico;
        db::Table t(d, QStringLiteral("BenchRecibo"));
        t.SetFilter(QStringLiteral("Cliente < 100 AND Serie = 'S3'"));
        t.Open();
        for (auto _ : s) {
            t.SetFiltered(true);
            for (t.First(); !t.Eof(); t.Next())
                readRow(t);
            // The filter is taken off with the clock stopped, so that each pass pays for turning
            // it on again but not for removing it.
            s.PauseTiming();
            t.SetFiltered(false);
            s.ResumeTiming();
        }
        s.counters["peak_MB"] = pico.mb();
    });
    // One pass reads the whole table, so the count is fixed at one instead of letting the library
    // look for a longer run.
    add("NextAll/raw", [d](benchmark::State &s) {
        Raw raw(*d, QStringLiteral(" ORDER BY Codigo"));
        for (auto _ : s)
            benchmark::DoNotOptimize(raw.run());
    })->Iterations(1);
    add("NextAll/table", [d](benchmark::State &s) {
        bench::Pico pico;
        for (auto _ : s) {
            db::Table t(d, QStringLiteral("BenchRecibo"));
            t.Open();
            for (t.First(); !t.Eof(); t.Next())
                readRow(t);
        }
        s.counters["peak_MB"] = pico.mb();
    })->Iterations(1);

    // Appending kAppend rows to an empty table in one transaction.
    auto values = [d](int i) {
        // For i = 1234 this gives Cliente 237, Serie S12, the date 1234 days after 2020-01-01 and
        // Importe 23.4. Unlike in fill, Serie is never null. The values follow the order of
        // kColumns.
        return QVariantList{i, i % 997, QStringLiteral("S%1").arg(i % 13),
                            QDate(2020, 1, 1).addDays(i % 1500), (i % 1000) / 10.0};
    };
    // Called with the clock stopped before each pass, since the passes write the same codes, 1 to
    // kAppend, and would otherwise meet the keys of the one before.
    auto empty = [d] { d->exec(QStringLiteral("DELETE FROM BenchAlta")); };
    // commit_ms: the commit alone, most of it the disk's wait, which swings with what else
    // the machine writes; the rest of the time is the work of each side.
    auto appendRaw = [d, values, empty](benchmark::State &s, bool ranged) {
        const double before = residentMegabytes();
        qint64 commitMs = 0;
        for (auto _ : s) {
            s.PauseTiming();
            empty();
            s.ResumeTiming();
            QSqlDatabase c = d->connection();
            // On SQLite straight on the library, bound natively.
            bench::Preparada q(*d,
                               QStringLiteral("INSERT INTO BenchAlta (%1) VALUES (?, ?, ?, ?, ?)")
                                   .arg(QLatin1String(kColumns)),
                               true);
            // Holds all the inserts in one transaction; otherwise each row would be committed by
            // itself and the disk's wait would swamp the rest.
            c.transaction();
            for (int i = 1; i <= kAppend; ++i) {
                const QVariantList v = values(i);
                q.fila(*d, {v[0], ranged ? kRanged : v[1], v[2], dateValue(*d, v[3].toDate()),
                            v[4]});
            }
            QElapsedTimer commit;
            commit.start();
            c.commit();
            commitMs += commit.elapsed();
        }
        // The growth over the whole run, while commit_ms below is the average per pass.
        s.counters["grew_MB"] = residentMegabytes() - before;
        s.counters["commit_ms"] = double(commitMs) / double(s.iterations());
    };
    add("Append/raw", [appendRaw](benchmark::State &s) { appendRaw(s, false); })->Iterations(1);
    // ranged: the table opened on a range of the Cliente index without rows, as the detail
    // grid of a new document opens, and every row appended inside it.
    auto appendThrough = [d, values, empty](benchmark::State &s, bool cached, bool ranged) {
        const double before = residentMegabytes();
        bench::Pico pico;
        qint64 commitMs = 0;
        for (auto _ : s) {
            s.PauseTiming();
            empty();
            s.ResumeTiming();
            db::Table t(d, QStringLiteral("BenchAlta"));
            t.SetCachedUpdates(cached);
            t.SetLockRecords(false);
            // Index and range are set before Open, so the table opens empty on that range; the
            // loop then gives each row the range's own Cliente, which keeps it inside.
            if (ranged) {
                t.SetIndexName(QStringLiteral("Cliente"));
                t.SetRange({kRanged}, {kRanged});
            }
            t.Open();
            db::Transaction tx(*d);
            QElapsedTimer half;
            half.start();
            // Milliseconds taken by the first half of the rows. It stays 0 if that half took less
            // than one, and the counter then shows 0 instead of dividing by it.
            qint64 first = 0;
            for (int i = 1; i <= kAppend; ++i) {
                QVariantList v = values(i);
                if (ranged)
                    v[1] = kRanged;
                t.Append();
                for (int c = 0; c < 5; ++c)
                    t.Fields(c).SetValue(v[c]);
                t.Post();
                // restart returns the time so far and begins again from zero, so the same timer
                // then measures rows 50001 to 100000. Halves of 400 and 800 ms would show as 2, a
                // cost that grows with the rows already added.
                if (i == kAppend / 2)
                    first = half.restart();
            }
            // Constant time per row: the second half of the rows as long as the first.
            s.counters["half2/half1"] = first > 0 ? double(half.elapsed()) / double(first) : 0;
            // The pending rows have to be written before the commit to be part of this
            // transaction. Their time counts in the total, but neither in commit_ms nor in the
            // ratio of the halves.
            if (cached)
                t.ApplyUpdates();
            QElapsedTimer commit;
            commit.start();
            tx.commit();
            commitMs += commit.elapsed();
        }
        s.counters["grew_MB"] = residentMegabytes() - before;
        s.counters["commit_ms"] = double(commitMs) / double(s.iterations());
        s.counters["peak_MB"] = pico.mb();
    };
    add("Append/table", [appendThrough](benchmark::State &s) {
        appendThrough(s, false, false);
    })->Iterations(1);
    add("Append/cached", [appendThrough](benchmark::State &s) {
        appendThrough(s, true, false);
    })->Iterations(1);
    add("AppendRange/raw", [appendRaw](benchmark::State &s) { appendRaw(s, true); })->Iterations(1);
    add("AppendRange/table", [appendThrough](benchmark::State &s) {
        appendThrough(s, false, true);
    })->Iterations(1);
    // Compared with Append/raw, whose name differs only in the variant. finish is inside the timed
    // loop, so what it does counts too.
    add("Append/bulk", [d, values, empty](benchmark::State &s) {
        for (auto _ : s) {
            s.PauseTiming();
            empty();
            s.ResumeTiming();
            db::BulkWriter w(*d, QStringLiteral("BenchAlta"),
                             QString::fromLatin1(kColumns).split(QStringLiteral(", ")), kAppend);
            for (int i = 1; i <= kAppend; ++i)
                w.add(values(i));
            w.finish();
        }
    })->Iterations(1);
}

// Console output, and the time of each benchmark kept to print the ratios at the end: the
// median of the repetitions when run with --benchmark_repetitions (steadier on a busy
// machine), else the one run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // Keeps the times by name and then hands the runs on to the base class, which prints them.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            if (r.error_occurred)
                continue;
            // The name as registered. The full name would also carry endings such as iterations:1,
            // and the search for the last slash in printRatios would then cut in the wrong place.
            const std::string &name = r.run_name.function_name;
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                medians[name] = r.GetAdjustedRealTime();
                cpuMedians[name] = r.GetAdjustedCPUTime();
            } else if (r.run_type == Run::RT_Iteration) {
                // With repetitions each run overwrites the one before, so this holds the last
                // until printRatios puts the median over it.
                times[name] = r.GetAdjustedRealTime();
                cpu[name] = r.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Call it once the benchmarks have run, as it works from the times ReportRuns has kept.
    void printRatios()
    {
        for (const auto &[name, t] : medians)
            times[name] = t;
        for (const auto &[name, t] : cpuMedians)
            cpu[name] = t;
        // The time of this process's CPU beside it: the waits for the disk (SQLite writes
        // pages out while a long transaction fills its cache) swing with what else the
        // machine writes, and fall on either side.
        std::printf("\nRatio to the plain query or insert of the same work (lower is better), "
                    "in time and in CPU time:\n");
        for (const auto &[name, t] : times) {
            // SQLite/Open50/table is cut at its last slash and compared with SQLite/Open50/raw: 12
            // ms against 10 prints 1.20. The raw entries themselves are passed over.
            const auto slash = name.rfind('/');
            if (slash == std::string::npos || name.compare(slash, std::string::npos, "/raw") == 0)
                continue;
            auto rawIt = times.find(name.substr(0, slash) + "/raw");
            // The plain side may be missing, for example when a filter on the command line left it
            // out; then there is no ratio to print.
            if (rawIt == times.end() || rawIt->second <= 0)
                continue;
            // A plain side with no CPU time recorded makes the second column 0.00, which means no
            // ratio and not a free operation.
            const double rawCpu = cpu[rawIt->first];
            std::printf("  %-28s %8.2f %8.2f\n", name.c_str(), t / rawIt->second,
                        rawCpu > 0 ? cpu[name] / rawCpu : 0.0);
        }
    }
    std::map<std::string, double> times, medians, cpu, cpuMedians;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Takes the library's own options, such as the filter and the repetitions, out of the
    // arguments.
    benchmark::Initialize(&argc, argv);

    // Declared before the database, so it is destroyed after it and the folder is removed once the
    // database object is gone.
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("Datos"));
    QDir().mkpath(folder);
    db::Database lite(QStringLiteral("BENCH_SQLITE"));
    db::Location liteLoc = db::Location::sqlite(folder);
    liteLoc.shared = false;
    lite.open(liteLoc);
    fill(lite);
    std::printf("SQLite: durability %s\n", qPrintable(bench::durabilidad(lite)));
    registerAll(lite, "SQLite");

    const QString pgConn = QString::fromLocal8Bit(qgetenv("TRAMONTA_TEST_PG"));
    // Eight random hexadecimal digits, padded with zeros (255 gives bench000000ff), so that runs
    // sharing a server don't meet in one schema.
    const QString schema = QStringLiteral("bench%1").arg(QRandomGenerator::system()->generate(), 8,
                                                         16, QLatin1Char('0'));
    // Declared outside the block below because the registered benchmarks keep a pointer to the
    // database until they have run.
    std::unique_ptr<db::Database> pg;
    if (!pgConn.isEmpty()) {
        pg = std::make_unique<db::Database>(QStringLiteral("BENCH_PG"));
        db::Location loc = db::Location::postgres(pgConn, schema);
        loc.shared = false;
        pg->open(loc);
        fill(*pg);
        std::printf("PostgreSQL: durability %s\n", qPrintable(bench::durabilidad(*pg)));
        registerAll(*pg, "PostgreSQL");
    }

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();

    // The SQLite files go with the temporary folder, but the schema lives on the server and has to
    // be dropped with its tables while the connection is still there.
    if (pg)
        pg->exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(schema));
    return 0;
}
