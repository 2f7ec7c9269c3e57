// The rebuild of the annual premiums table over 100,000 policies and 1,000,000 receipts
// beside a raw program running the same statements on the connection in one transaction,
// and the insurers' billing analysis of a year over the same receipts (statement, rows and
// pivot) beside the raw statement read to its end.
// Same run, printed as a ratio. SQLite always; PostgreSQL as well when TRAMONTA_TEST_PG holds
// a connection text. TRAMONTA_BENCH_ROWS sets the number of receipts (policies: a tenth).

#include "ComunBench.h"
#include "analysis/AnuPriCapital.h"
#include "analysis/FormAnalisis.h"
#include "core/Configuracion.h"
#include "platform/db/Database.h"

#include <QApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <utility>

namespace {

using bench::falla;

struct Sentencia
{
    QString sql;
    db::Params params;
};

// Where the engine committed a slice, in its trace.
const QString kFinLote = QStringLiteral("-- commit");

// The statements replayed on the raw connection, values bound as the database keeps them,
// committed where the engine committed.
void raw(db::Database &b, const std::vector<Sentencia> &sentencias)
{
    QSqlDatabase c = b.connection();
    c.transaction();
    for (const Sentencia &s : sentencias) {
        if (s.sql == kFinLote) {
            c.commit();
            c.transaction();
            continue;
        }
        QSqlQuery q(c);
        q.setForwardOnly(true);
        if (!q.prepare(s.sql))
            falla(qPrintable(s.sql + QStringLiteral(": ") + q.lastError().text()));
        for (const auto &[nombre, valor] : s.params)
            q.bindValue(nombre, bench::almacenado(b, valor));
        if (!q.exec())
            falla(qPrintable(s.sql + QStringLiteral(": ") + q.lastError().text()));
        while (q.next()) {
        }
    }
    c.commit();
}

void llena(db::Database &b, int n)
{
    b.ensureSchema(db::Scope::Data);
    const int polizas = qMax(1, n / 10);
    b.exec(bench::insertaSerie(
        b.dialect(),
        QStringLiteral("INSERT INTO Subagent (Codigo, Subagente, Tipo) SELECT i, 'Sub', "
                       "CASE WHEN i % 3 = 0 THEN 'E' WHEN i % 3 = 1 THEN 'C' ELSE NULL END "),
        20));
    b.exec(QStringLiteral("INSERT INTO Garantia (Codigo, Garantia, Capital) VALUES "
                          "(1, 'Continente', 1), (2, 'Asistencia', 0)"));
    const QString alta = b.dialect() == db::Dialect::SQLite
                             ? QStringLiteral("date('2015-01-01', '+' || (i % 3000) || ' days')")
                             : QStringLiteral("DATE '2015-01-01' + (i % 3000)");
    b.exec(bench::insertaSerie(
        b.dialect(),
        QStringLiteral("INSERT INTO Poliza (Codigo, Poliza, FecAlta, Compania, Ramo) SELECT i, "
                       "'P' || i, %1, i % 40, i % 30 ")
            .arg(alta),
        polizas));
    b.exec(bench::insertaSerie(
        b.dialect(),
        QStringLiteral("INSERT INTO PolGar (Codigo, Poliza, Garantia, Valor) SELECT i, "
                       "(i + 1) / 2, 1 + i % 2, '12.500,' || (i % 100) "),
        polizas * 2));
    const QString efecto = b.dialect() == db::Dialect::SQLite
                               ? QStringLiteral("date('2015-01-01', '+' || (i % 3600) || ' days')")
                               : QStringLiteral("DATE '2015-01-01' + (i % 3600)");
    b.exec(bench::insertaSerie(
        b.dialect(),
        QStringLiteral(
            "INSERT INTO Recibo (Codigo, Poliza, Compania, TipRec, ForPago, Emision, Subagente, "
            "CobCia, "
            "SitA, Efecto, Total, Prima, Bonifica, Consorcio, Impuesto, RecExt, ComA) SELECT i, "
            "1 + i % %1, i % 40, CASE WHEN i % 17 = 0 THEN 'S' ELSE 'C' END, "
            "SUBSTR('ASCTBMU', 1 + i % 7, 1), 1 + (i / %1) % 4, i % 21, CASE WHEN i % 5 = 0 THEN 1 "
            "ELSE 0 END, "
            "SUBSTR('PCLAB', 1 + (i / %1 + i) % 5, 1), %2, 100.25 + i % 50, 80.1 + i % 40, 0, 1.5, "
            "6.1, "
            "0.2, 10.01 ")
            .arg(polizas)
            .arg(efecto),
        n));
    if (b.dialect() == db::Dialect::PostgreSQL)
        b.exec(QStringLiteral("ANALYZE"));
}

void mide(const char *nombre, db::Database &b, int n)
{
    llena(b, n);
    CodigoMediador = 1;
    // A first run untimed, so that both sides find the tables in the cache.
    TAnuPriCapital(b).Ejecuta();
    std::printf("%s: durability %s\n", nombre, qPrintable(bench::durabilidad(b)));
    std::vector<Sentencia> traza;
    b.setTrace([&](const QString &sql, const db::Params &p) { traza.push_back({sql, p}); });
    double pico = 0, picoAnalisis = 0;
    const double motor = bench::mejorMs(1, &pico, [&] {
        TAnuPriCapital m(b);
        bool primera = true;
        m.Avance = [&](int, int posicion, int) {
            // The table is emptied on its own before the first slice, outside any
            // transaction: the raw side commits it alone as well.
            if (posicion > 0 || std::exchange(primera, false))
                traza.push_back({kFinLote, {}});
            return true;
        };
        if (!m.Ejecuta())
            falla("La reconstrucción se detuvo.");
    });
    b.setTrace(nullptr);
    const int filas = b.scalar(QStringLiteral("SELECT COUNT(*) FROM tblPolizaAnual")).toInt();
    const double crudo = bench::mejorMs(1, [&] { raw(b, traza); });
    std::printf("%s anualidades de primas, %d recibos, %d filas: %.0f ms, crudo %.0f ms, "
                "razón %.2f; pico de memoria %.0f MB\n",
                nombre, n, filas, motor, crudo, motor / crudo, pico);

    // The billing analysis of the busiest year, through the window's engine parts.
    CondicionesAnalisis c;
    c.ejercicio = QStringLiteral("2020");
    db::Params params;
    QStringList leyenda;
    const QString sql = ConsultaAnalisis(DefAnaCiaFacGloSimple(), c, &params, &leyenda);
    int celdas = 0;
    const double analisis = bench::mejorMs(3, &picoAnalisis, [&] {
        const db::ResultSet rs = b.select(sql, params);
        report::MemoryRowSource filas(DefAnaCiaFacGloSimple().columnas);
        for (const auto &f : rs.rows)
            filas.addRow(QVariantList(f.begin(), f.end()));
        TCuboAnalisis cubo;
        cubo.Define(DefAnaCiaFacGloSimple().dimensiones, DefAnaCiaFacGloSimple().resumenes);
        cubo.Carga(rs);
        celdas = cubo.rowCount() * cubo.columnCount();
    });
    const double crudoAnalisis = bench::mejorMs(3, [&] {
        QSqlQuery q(b.connection());
        q.setForwardOnly(true);
        q.prepare(sql);
        for (const auto &[nombre, valor] : params)
            q.bindValue(nombre, bench::almacenado(b, valor));
        if (!q.exec())
            falla(qPrintable(q.lastError().text()));
        double suma = 0;
        while (q.next())
            for (int i = 2; i < 7; ++i)
                suma += q.value(i).toDouble();
        if (suma == 0.123)
            std::printf(" ");
    });
    std::printf("%s análisis facturación compañías, %d recibos, %d celdas: %.0f ms, crudo %.0f ms, "
                "razón %.2f; pico de memoria %.0f MB\n",
                nombre, n, celdas, analisis, crudoAnalisis, analisis / crudoAnalisis, picoAnalisis);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int n = bench::filas(1000000);
    QTemporaryDir dir;
    const QString datos = QDir(dir.path()).filePath(QStringLiteral("Datos"));
    QDir().mkpath(datos);
    {
        db::Database lite(QStringLiteral("DBSEG"));
        lite.open(db::Location::sqlite(datos));
        mide("SQLite", lite, n);
    }
    const QString pgConn = QString::fromLocal8Bit(qgetenv("TRAMONTA_TEST_PG"));
    if (!pgConn.isEmpty()) {
        const QString esquema =
            QStringLiteral("bench%1datos")
                .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
        db::Database pg(QStringLiteral("DBSEG"));
        pg.open(db::Location::postgres(pgConn, esquema));
        mide("PostgreSQL", pg, n);
        pg.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(esquema));
    }
    return 0;
}
