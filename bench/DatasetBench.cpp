// Speed of tables over a large table, each measured against a plain query over the same
// rows in the same run and reported as a ratio. SQLite always; PostgreSQL as well when
// TRAMONTA_TEST_PG holds a connection text.

#include "platform/db/Catalog.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>

namespace {

constexpr int kRows = 100000;
constexpr int kKey = kRows / 2 + 17; // a key in the middle
const char *const kColumns = "Codigo, Cliente, Serie, Fecha, Importe";

const db::CatalogRegistration regRecibo([] {
    db::TableDef t;
    t.name = QStringLiteral("BenchRecibo");
    t.col("Codigo", db::FieldType::Integer)
        .col("Cliente", db::FieldType::Integer)
        .col("Serie", db::FieldType::String, 10)
        .col("Fecha", db::FieldType::Date)
        .col("Importe", db::FieldType::Currency)
        .key({"Codigo"});
    return t;
});

void fill(db::Database &db)
{
    db.createTable(*db::Catalog::instance().find(QStringLiteral("BenchRecibo")));
    QSqlDatabase c = db.connection();
    c.transaction();
    QSqlQuery q(c);
    q.prepare(QStringLiteral("INSERT INTO BenchRecibo (Codigo, Cliente, Serie, Fecha, Importe) "
                             "VALUES (?, ?, ?, ?, ?)"));
    const bool pg = db.dialect() == db::Dialect::PostgreSQL;
    for (int i = 1; i <= kRows; ++i) {
        QDate date = QDate(2020, 1, 1).addDays(i % 1500);
        q.addBindValue(i);
        q.addBindValue(i % 997);
        q.addBindValue(QStringLiteral("S%1").arg(i % 13));
        q.addBindValue(pg ? QVariant(date) : QVariant(date.toString(Qt::ISODate)));
        q.addBindValue((i % 1000) / 10.0);
        q.exec();
    }
    c.commit();
}

// Reads every row of a plain query, value by value, as a grid would.
int readAll(QSqlQuery &q)
{
    int n = 0;
    while (q.next()) {
        for (int c = 0; c < 5; ++c)
            benchmark::DoNotOptimize(q.value(c));
        ++n;
    }
    return n;
}

QSqlQuery raw(db::Database &db, const QString &where = {}, const QVariantList &args = {})
{
    QSqlQuery q(db.connection());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM BenchRecibo%2").arg(QLatin1String(kColumns), where));
    for (const QVariant &a : args)
        q.addBindValue(a);
    q.exec();
    return q;
}

void registerAll(db::Database &db, const std::string &dialect)
{
    auto add = [&](const std::string &name, auto fn) {
        benchmark::RegisterBenchmark((dialect + "/" + name).c_str(), fn)
            ->Unit(benchmark::kMillisecond);
    };
    db::Database *d = &db;

    add("OpenWhole/raw", [d](benchmark::State &s) {
        for (auto _ : s) {
            QSqlQuery q = raw(*d);
            benchmark::DoNotOptimize(readAll(q));
        }
    });
    add("OpenWhole/table", [d](benchmark::State &s) {
        for (auto _ : s) {
            db::Table t(d, QStringLiteral("BenchRecibo"));
            t.Open();
            benchmark::DoNotOptimize(t.RecordCount());
        }
    });
    add("OpenOnKey/raw", [d](benchmark::State &s) {
        for (auto _ : s) {
            QSqlQuery q = raw(*d, QStringLiteral(" WHERE Codigo = ?"), {kKey});
            benchmark::DoNotOptimize(readAll(q));
        }
    });
    add("OpenOnKey/table", [d](benchmark::State &s) {
        for (auto _ : s) {
            db::Table t(d, QStringLiteral("BenchRecibo"));
            t.SetRange({kKey}, {kKey});
            t.Open();
            benchmark::DoNotOptimize(t.RecordCount());
        }
    });
    add("Locate/raw", [d](benchmark::State &s) {
        for (auto _ : s) {
            QSqlQuery q = raw(*d, QStringLiteral(" WHERE Cliente = ? AND Serie = ?"),
                              {996, QStringLiteral("S12")});
            benchmark::DoNotOptimize(q.next());
        }
    });
    add("Locate/table", [d](benchmark::State &s) {
        db::Table t(d, QStringLiteral("BenchRecibo"));
        t.Open();
        for (auto _ : s) {
            t.First();
            benchmark::DoNotOptimize(
                t.Locate(QStringLiteral("Cliente;Serie"), {996, QStringLiteral("S12")}));
        }
    });
    add("Filter/raw", [d](benchmark::State &s) {
        for (auto _ : s) {
            QSqlQuery q = raw(*d, QStringLiteral(" WHERE Cliente < 100 AND Serie = 'S3'"));
            benchmark::DoNotOptimize(readAll(q));
        }
    });
    add("Filter/table", [d](benchmark::State &s) {
        db::Table t(d, QStringLiteral("BenchRecibo"));
        t.SetFilter(QStringLiteral("Cliente < 100 AND Serie = 'S3'"));
        t.Open();
        for (auto _ : s) {
            t.SetFiltered(true);
            benchmark::DoNotOptimize(t.RecordCount());
            s.PauseTiming();
            t.SetFiltered(false);
            s.ResumeTiming();
        }
    });
    add("NextAll/raw", [d](benchmark::State &s) {
        for (auto _ : s) {
            QSqlQuery q = raw(*d);
            benchmark::DoNotOptimize(readAll(q));
        }
    });
    add("NextAll/table", [d](benchmark::State &s) {
        db::Table t(d, QStringLiteral("BenchRecibo"));
        t.Open();
        db::Field &code = t.FieldByName(QStringLiteral("Codigo"));
        db::Field &serie = t.FieldByName(QStringLiteral("Serie"));
        for (auto _ : s) {
            for (t.First(); !t.Eof(); t.Next()) {
                benchmark::DoNotOptimize(code.AsInteger());
                benchmark::DoNotOptimize(serie.AsString());
            }
        }
    });
}

// Console output, and the time of each benchmark kept to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void printRatios() const
    {
        std::printf("\nRatio table / plain query (lower is better):\n");
        for (const auto &[name, t] : times) {
            const std::string suffix = "/table";
            if (name.size() < suffix.size() ||
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;
            const std::string base = name.substr(0, name.size() - suffix.size());
            auto rawIt = times.find(base + "/raw");
            if (rawIt != times.end() && rawIt->second > 0)
                std::printf("  %-24s %8.2f\n", base.c_str(), t / rawIt->second);
        }
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("Datos"));
    QDir().mkpath(folder);
    db::Database lite(QStringLiteral("BENCH_SQLITE"));
    lite.open(db::Location::sqlite(folder));
    fill(lite);
    registerAll(lite, "SQLite");

    const QString pgConn = QString::fromLocal8Bit(qgetenv("TRAMONTA_TEST_PG"));
    const QString schema = QStringLiteral("bench%1").arg(QRandomGenerator::system()->generate(), 8,
                                                         16, QLatin1Char('0'));
    std::unique_ptr<db::Database> pg;
    if (!pgConn.isEmpty()) {
        pg = std::make_unique<db::Database>(QStringLiteral("BENCH_PG"));
        db::Location loc = db::Location::postgres(pgConn, schema);
        loc.shared = false;
        pg->open(loc);
        fill(*pg);
        registerAll(*pg, "PostgreSQL");
    }

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();

    if (pg)
        pg->exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(schema));
    return 0;
}
