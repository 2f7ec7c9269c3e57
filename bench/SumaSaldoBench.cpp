// Trial balance of a year of one million entry lines: the engine beside a plain GROUP BY of
// the same lines, in the same run, printed as a ratio. SQLite always; PostgreSQL as well
// when TRAMONTA_TEST_PG holds a connection text.

#include "BenchContable.h"
#include "accounting/books/SumaSaldo.h"
#include "core/Ejercicio.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Fills a year's books with generated lines, then times two ways of adding them up: a plain GROUP
// BY over the line table and a full run of the trial-balance engine. main hands mide to the shared
// driver together with the year. mide writes the lines through a connection of its own, then opens
// a second one on the same location for the reading. The ratio compares like with like because
// both readings cover the same rows in the same run.
constexpr int kAnio = 2025;

// Ten lines per entry, about 21,000 sub-accounts under seven groups, dates over the year.
void llena(db::Database &libros, int n)
{
    const bool lite = libros.dialect() == db::Dialect::SQLite;
    const QString serie = lite ? QStringLiteral("WITH RECURSIVE g(i) AS (SELECT 1 UNION ALL "
                                                "SELECT i + 1 FROM g WHERE i < %1) ")
                               : QString();
    // SQLite counts with the recursive query in serie, PostgreSQL with generate_series. Either way
    // %1 appears once, so the same arg call sets the row limit for both.
    const QString desde =
        lite ? QStringLiteral("FROM g") : QStringLiteral("FROM generate_series(1, %1) AS g(i)");
    const QString fecha = lite ? QStringLiteral("date('2025-01-01', '+' || (i % 365) || ' days')")
                               : QStringLiteral("DATE '2025-01-01' + (i % 365)");
    // Lines go ten to an entry, so n / 10 + 1 headers cover them: 25 lines use entries 1 to 3 and
    // get 3. The modulo signs survive arg because a space follows them.
    libros.exec((serie +
                 QStringLiteral("INSERT INTO Asi (Codigo, Asiento, Tipo, Fecha, Titulo) "
                                "SELECT i, i, 'M', %2, 'Prueba' ") +
                 desde)
                    .arg(n / 10 + 1)
                    .arg(fecha));
    libros.exec(
        (serie +
         QStringLiteral("INSERT INTO Asiento (Codigo, Asiento, Cuenta, D, H) "
                        "SELECT i, (i - 1) / 10 + 1, CAST((1 + i % 7) * "
                        "CAST(1000000000 AS BIGINT) + (i * 37) % 3001 AS TEXT), CASE WHEN i % 2 "
                        "= 0 THEN (i % 100000) / 100.0 ELSE 0 END, CASE WHEN i "
                        "% 2 = 1 THEN (i % 100000) / 100.0 ELSE 0 END ") +
         desde)
            .arg(n));
    // Without fresh statistics the PostgreSQL planner would guess at the size of the newly filled
    // tables, which could distort the times.
    if (!lite) {
        libros.exec(QStringLiteral("ANALYZE %1.Asi").arg(libros.location().schema));
        libros.exec(QStringLiteral("ANALYZE %1.Asiento").arg(libros.location().schema));
    }
}

void mide(const char *nombre, db::Database &dbseg, db::Database &dbtmp, int n)
{
    QElapsedTimer t;
    t.start();
    db::Location loc = UbicacionEjercicio(dbseg.location(), kAnio, false);
    loc.shared = false;
    {
        db::Database libros(QStringLiteral("BENCH_LIBROS_%1").arg(QLatin1String(nombre)));
        libros.open(loc);
        llena(libros, n);
    }
    std::printf("%s: %d lines written in %.1f s\n", nombre, n, t.elapsed() / 1000.0);
    std::fflush(stdout);

    db::Database libros(QStringLiteral("BENCH_GROUP_%1").arg(QLatin1String(nombre)));
    libros.open(loc);
    int cuentas = 0;
    const double crudo = bench::mejorMs(3, [&] {
        cuentas = libros
                      .select(QStringLiteral("SELECT d.Cuenta, SUM(%1), SUM(%2) FROM Asiento d, "
                                             "Asi m WHERE d.Asiento = m.Codigo GROUP BY d.Cuenta")
                                  .arg(bench::enCentimos(libros, QStringLiteral("d.D")),
                                       bench::enCentimos(libros, QStringLiteral("d.H"))))
                      .rows.size();
    });
    // Thirteen slots let a level from 1 to 12 be its own index.
    std::array<bool, 13> niveles{};
    for (int k : {1, 2, 3, 4, 10})
        niveles[k] = true;
    double pico = 0;
    // The engine is built inside the timed block, so its preparation counts too.
    const double motor = bench::mejorMs(3, &pico, [&] {
        TSumaSaldo s(dbseg, dbtmp);
        s.Prepara(nullptr, 10, niveles, false);
        s.Calcula(kAnio, {}, {}, false, false);
        s.CalculaNiveles();
        s.CalculaTotales();
    });
    // A ratio above 1 means the engine is slower: 300 ms against 200 ms prints 1.50x.
    std::printf("%s: %d accounts; GROUP BY %.0f ms, trial balance %.0f ms, ratio %.2fx; engine "
                "peak memory %.0f MB\n",
                nombre, cuentas, crudo, motor, motor / crudo, pico);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    return bench::EjecutaContable(argc, argv, kAnio, mide);
}
