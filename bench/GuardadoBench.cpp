// A user's save and delete of one record through a table (locate, edit under the record's lock,
// post in a transaction of its own; locate, delete), each beside the plain statements doing the
// same write (UPDATE or DELETE by key, each committed), on a wide table as the record windows
// have. The data sit on disk at the durability the program opens them with (SQLite
// synchronous=FULL; PostgreSQL as its server runs). SQLite always; PostgreSQL as well when
// TRAMONTA_TEST_PG holds a connection text.

#include "ComunBench.h"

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
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const int kFilas = bench::filas(20000);
constexpr int kVeces = 200; // records saved, and deleted, per round
constexpr int kRondas = 5;

// Some forty columns of every kind, as a client or a policy has.
const db::CatalogRegistration regFicha([] {
    db::TableDef t;
    t.name = QStringLiteral("BenchFicha");
    t.col("Codigo", db::FieldType::Integer);
    for (int i = 1; i <= 20; ++i)
        t.col(QStringLiteral("T%1").arg(i), db::FieldType::String, 40);
    for (int i = 1; i <= 6; ++i)
        t.col(QStringLiteral("I%1").arg(i), db::FieldType::Integer);
    for (int i = 1; i <= 4; ++i)
        t.col(QStringLiteral("F%1").arg(i), db::FieldType::Date);
    for (int i = 1; i <= 4; ++i)
        t.col(QStringLiteral("M%1").arg(i), db::FieldType::Currency);
    for (int i = 1; i <= 3; ++i)
        t.col(QStringLiteral("B%1").arg(i), db::FieldType::Boolean);
    t.col("Notas", db::FieldType::Memo).key({"Codigo"});
    return t;
});

void llena(db::Database &b)
{
    b.createTable(*db::Catalog::instance().find(QStringLiteral("BenchFicha")));
    QStringList cols{QStringLiteral("Codigo")}, vals{QStringLiteral("i")};
    for (int i = 1; i <= 20; ++i) {
        cols << QStringLiteral("T%1").arg(i);
        // Some texts blank, as in real records.
        vals << (i % 4 == 0 ? QStringLiteral("NULL") : QStringLiteral("'Texto %1 ' || i").arg(i));
    }
    for (int i = 1; i <= 6; ++i) {
        cols << QStringLiteral("I%1").arg(i);
        vals << QStringLiteral("i %% %1").arg(7 + i);
    }
    const bool lite = b.dialect() == db::Dialect::SQLite;
    for (int i = 1; i <= 4; ++i) {
        cols << QStringLiteral("F%1").arg(i);
        vals << (lite ? QStringLiteral("date('2020-01-01', '+' || (i %% 900) || ' days')")
                      : QStringLiteral("DATE '2020-01-01' + (i %% 900)"));
    }
    for (int i = 1; i <= 4; ++i) {
        cols << QStringLiteral("M%1").arg(i);
        vals << QStringLiteral("(i %% 1000) / 100.0 + %1").arg(i);
    }
    for (int i = 1; i <= 3; ++i) {
        cols << QStringLiteral("B%1").arg(i);
        vals << QStringLiteral("i %% 2");
    }
    cols << QStringLiteral("Notas");
    vals << QStringLiteral("'Notas del registro ' || i");
    const QString sql =
        lite ? QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                              "WHERE i < %1) INSERT INTO BenchFicha (%2) SELECT %3 FROM n")
             : QStringLiteral("INSERT INTO BenchFicha (%2) SELECT %3 FROM "
                              "generate_series(1, %1) AS g(i)");
    b.exec(QString(sql)
               .arg(kFilas)
               .arg(cols.join(QStringLiteral(", ")), vals.join(QStringLiteral(", ")))
               .replace(QStringLiteral("%%"), QStringLiteral("%")));
    if (!lite)
        b.exec(QStringLiteral("ANALYZE BenchFicha"));
}

// The records of a round: spread over the table, never the same twice in a run.
std::vector<int> codigos(int ronda)
{
    std::vector<int> c;
    for (int i = 0; i < kVeces; ++i)
        c.push_back(1 + (ronda * kVeces + i) * (kFilas / (kRondas * kVeces + 1)));
    return c;
}

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void mide(db::Database &b, const char *nombre)
{
    std::printf("%s: durability %s\n", nombre, qPrintable(bench::durabilidad(b)));
    QSqlDatabase c = b.connection();
    std::vector<double> guarda, guardaCrudo, borra, borraCrudo;
    double picoGuarda = 0, picoBorra = 0;
    // The plain side: the row read by key, then the one statement committed alone.
    const auto plano = [&](const std::vector<int> &cods, int desplaza, const QString &sql,
                           bool conTexto) {
        QElapsedTimer reloj;
        reloj.start();
        for (int i = 0; i < kVeces; ++i) {
            QSqlQuery q(c);
            q.prepare(QStringLiteral("SELECT * FROM BenchFicha WHERE Codigo = ?"));
            q.addBindValue(cods[i] + desplaza);
            q.exec();
            q.next();
            c.transaction();
            QSqlQuery u(c);
            u.prepare(sql);
            if (conTexto)
                u.addBindValue(QStringLiteral("Crudo %1").arg(i));
            u.addBindValue(cods[i] + desplaza);
            u.exec();
            c.commit();
        }
        return double(reloj.nsecsElapsed()) / 1e6 / kVeces;
    };
    for (int ronda = 0; ronda < kRondas; ++ronda) {
        const std::vector<int> cods = codigos(ronda);
        db::Table t(&b, QStringLiteral("BenchFicha"));
        t.Open();
        QElapsedTimer reloj;
        bench::Pico pico;
        reloj.start();
        for (int i = 0; i < kVeces; ++i) {
            if (!t.Locate(QStringLiteral("Codigo"), cods[i]))
                bench::falla("record not found");
            t.Edit();
            t.FieldByName(QStringLiteral("T1")).SetAsString(QStringLiteral("Guardado %1").arg(i));
            t.Post();
        }
        guarda.push_back(double(reloj.nsecsElapsed()) / 1e6 / kVeces);
        picoGuarda = std::max(picoGuarda, pico.mb());

        guardaCrudo.push_back(
            plano(cods, 1, QStringLiteral("UPDATE BenchFicha SET T1 = ? WHERE Codigo = ?"), true));

        pico.reinicia();
        reloj.restart();
        for (int i = 0; i < kVeces; ++i) {
            if (!t.Locate(QStringLiteral("Codigo"), cods[i]))
                bench::falla("record not found");
            db::Transaction tx(b);
            t.Delete();
            tx.commit();
        }
        borra.push_back(double(reloj.nsecsElapsed()) / 1e6 / kVeces);
        picoBorra = std::max(picoBorra, pico.mb());

        borraCrudo.push_back(
            plano(cods, 2, QStringLiteral("DELETE FROM BenchFicha WHERE Codigo = ?"), false));
        t.Close();
    }
    std::printf("%s save:   %.3f ms  (plain UPDATE %.3f ms, ratio %.2fx), peak %.1f MB\n", nombre,
                mediana(guarda), mediana(guardaCrudo), mediana(guarda) / mediana(guardaCrudo),
                picoGuarda);
    std::printf("%s delete: %.3f ms  (plain DELETE %.3f ms, ratio %.2fx), peak %.1f MB\n", nombre,
                mediana(borra), mediana(borraCrudo), mediana(borra) / mediana(borraCrudo),
                picoBorra);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // On disk, where a user's data are: the folder the bench is run from.
    QTemporaryDir dir(QDir::current().filePath(QStringLiteral("guardado-XXXXXX")));
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("Datos"));
    QDir().mkpath(folder);
    {
        db::Database lite(QStringLiteral("BENCH_SQLITE"));
        lite.open(db::Location::sqlite(folder));
        lite.setUserName(QStringLiteral("BENCH"));
        llena(lite);
        mide(lite, "SQLite");
    }
    const QString pgConn = QString::fromLocal8Bit(qgetenv("TRAMONTA_TEST_PG"));
    if (!pgConn.isEmpty()) {
        const QString schema = QStringLiteral("bench%1").arg(QRandomGenerator::system()->generate(),
                                                             8, 16, QLatin1Char('0'));
        db::Database pg(QStringLiteral("BENCH_PG"));
        pg.open(db::Location::postgres(pgConn, schema));
        pg.setUserName(QStringLiteral("BENCH"));
        llena(pg);
        mide(pg, "PostgreSQL");
        pg.close();
        db::Database limpia(QStringLiteral("BENCH_PG_FIN"));
        db::Location loc = db::Location::postgres(pgConn, schema);
        loc.shared = false;
        limpia.open(loc);
        limpia.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(schema));
    }
    return 0;
}
