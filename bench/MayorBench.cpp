// The ledger of a sub-account range and the summary journal at level 3 over a year of one
// million entry lines, each beside the raw SQL of the same sums and lines in the same run,
// printed as ratios. SQLite always; PostgreSQL as well when TRAMONTA_TEST_PG holds a
// connection text.

#include "BenchContable.h"
#include "accounting/books/Mayor.h"
#include "core/Ejercicio.h"
#include "platform/db/Database.h"
#include "platform/db/Dialect.h"
#include "platform/db/Errors.h"

#include <cstdio>

namespace {

constexpr int kAnio = 2025;

// Ten lines per entry over about 21,000 sub-accounts of seven groups, dates over the year,
// and the sub-accounts in the chart.
void llena(db::Database &libros, int n)
{
    const db::Dialect d = libros.dialect();
    const bool lite = d == db::Dialect::SQLite;
    const QString fecha = lite ? QStringLiteral("date('2025-01-01', '+' || (i % 365) || ' days')")
                               : QStringLiteral("DATE '2025-01-01' + (i % 365)");
    const QString cuenta = QStringLiteral("CAST((1 + i % 7) * CAST(1000000000 AS BIGINT) + "
                                          "(i * 37) % 3001 AS TEXT)");
    libros.exec(bench::insertaSerie(
        d,
        QStringLiteral("INSERT INTO Asi (Codigo, Asiento, Tipo, Fecha, Titulo) SELECT i, i, 'N', "
                       "%1, 'Prueba' ")
            .arg(fecha),
        n / 10 + 1));
    libros.exec(bench::insertaSerie(
        d,
        QStringLiteral("INSERT INTO Asiento (Codigo, Asiento, Fecha, Cuenta, Concepto, D, H) "
                       "SELECT i, (i - 1) / 10 + 1, %1, %2, 'Linea', CASE WHEN i % 2 = 0 THEN "
                       "(i % 100000) / 100.0 ELSE 0 END, CASE WHEN i % 2 = 1 THEN (i % 100000) "
                       "/ 100.0 ELSE 0 END ")
            .arg(fecha, cuenta),
        n));
    libros.exec(QStringLiteral("DELETE FROM Cuenta WHERE Aux = 1"));
    libros.exec(bench::insertaSerie(
        d,
        QStringLiteral("INSERT INTO Cuenta (Cuenta, Titulo, Aux) SELECT %1, 'Subcuenta', 1 ")
            .arg(cuenta),
        7 * 3001));
    if (!lite) {
        libros.exec(QStringLiteral("ANALYZE %1.Asi").arg(libros.location().schema));
        libros.exec(QStringLiteral("ANALYZE %1.Asiento").arg(libros.location().schema));
        libros.exec(QStringLiteral("ANALYZE %1.Cuenta").arg(libros.location().schema));
    }
}

void mide(const char *nombre, db::Database &dbseg, db::Database &dbtmp, int n)
{
    db::Location loc = UbicacionEjercicio(dbseg.location(), kAnio, false);
    loc.shared = false;
    {
        db::Database libros(QStringLiteral("BENCH_LLENA_%1").arg(QLatin1String(nombre)));
        libros.open(loc);
        QElapsedTimer t;
        t.start();
        llena(libros, n);
        std::printf("%s: %d lines written in %.1f s\n", nombre, n, t.elapsed() / 1000.0);
        std::fflush(stdout);
    }
    db::Database libros(QStringLiteral("BENCH_MAYOR_%1").arg(QLatin1String(nombre)));
    libros.open(loc);

    // The ledger of one group's first 300 sub-accounts, every extract as the print walks them.
    TSeleccionMayor s;
    s.cuentaD = QStringLiteral("4000000000");
    s.cuentaA = QStringLiteral("4000000299");
    size_t lineas = 0, lineasCrudas = 0;
    // The raw side does the ledger's work: the sums of the range, then each sub-account's
    // extract apart, through the database's own statements (the year's tables qualified).
    const double crudoMayor = bench::mejorMs(3, [&] {
        const db::Params p = {{QStringLiteral(":cd"), s.cuentaD},
                              {QStringLiteral(":ca"), s.cuentaA}};
        const db::ResultSet cuentas = libros.select(
            QStringLiteral("SELECT d.Cuenta, c.Titulo, SUM(d.D), SUM(d.H) FROM Asi a, "
                           "Asiento d, Cuenta c WHERE a.Codigo = d.Asiento AND "
                           "c.Cuenta = d.Cuenta AND d.Cuenta >= :cd AND d.Cuenta <= "
                           ":ca GROUP BY d.Cuenta, c.Titulo ORDER BY d.Cuenta"),
            p);
        lineasCrudas = 0;
        for (const auto &c : cuentas.rows) {
            const db::ResultSet extracto = libros.select(
                QStringLiteral("SELECT a.Asiento, a.Fecha, a.Tipo, d.Concepto, d.D, d.H, d.Doc, "
                               "a.TD, a.ND FROM Asi a, Asiento d WHERE a.Codigo = d.Asiento AND "
                               "d.Cuenta = :c ORDER BY a.Fecha, a.Asiento, d.Codigo"),
                {{QStringLiteral(":c"), c.value(0).toString()}});
            lineasCrudas += extracto.rows.size();
        }
    });
    double picoMayor = 0, picoResumen = 0;
    const double motorMayor = bench::mejorMs(3, &picoMayor, [&] {
        const TMayor mayor(libros);
        lineas = 0;
        for (const TCuentaMayor &c : mayor.Cuentas(s))
            lineas += mayor.Extracto(c.Cuenta, s).size();
    });
    std::printf("%s: ledger of %zu lines (raw %zu); raw SQL %.0f ms, ledger %.0f ms, ratio "
                "%.2fx; ledger peak memory %.0f MB\n",
                nombre, lineas, lineasCrudas, crudoMayor, motorMayor, motorMayor / crudoMayor,
                picoMayor);
    std::fflush(stdout);

    // The summary journal at level 3 of the whole year. Each line counts in cents, as the
    // books add it.
    int filas = 0;
    const double crudoResumen = bench::mejorMs(3, [&] {
        filas = libros
                    .select(QStringLiteral("SELECT CASE WHEN a.Asiento = 1 THEN 0 ELSE %1 END, "
                                           "SUBSTR(d.Cuenta, 1, 3), SUM(%2), SUM(%3) FROM "
                                           "Asiento d, Asi a WHERE a.Codigo = d.Asiento GROUP "
                                           "BY 1, 2 ORDER BY 1, 2")
                                .arg(db::sql::month(libros.dialect(), QStringLiteral("d.Fecha")),
                                     bench::enCentimos(libros, QStringLiteral("d.D")),
                                     bench::enCentimos(libros, QStringLiteral("d.H"))))
                    .rows.size();
    });
    int escritas = 0;
    const double motorResumen = bench::mejorMs(3, &picoResumen, [&] {
        TSeleccionDiaRes r;
        r.nivel = 3;
        escritas = CalculaDiarioResumen(libros, dbtmp, r, 1, 0, 0);
    });
    std::printf("%s: summary journal of %d sums, %d rows; raw SQL %.0f ms, summary %.0f ms, ratio "
                "%.2fx; summary peak memory %.0f MB\n",
                nombre, filas, escritas, crudoResumen, motorResumen, motorResumen / crudoResumen,
                picoResumen);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    return bench::EjecutaContable(argc, argv, kAnio, mide);
}
