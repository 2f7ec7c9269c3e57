// Closing a year of one million entry lines and reversing the closing, through the engine,
// beside a raw program that reads the same balances and writes the same entries, totals and
// rows in one transaction; and rebuilding the monthly totals from the lines beside a raw
// GROUP BY writing the same totals. Printed as ratios. SQLite always; PostgreSQL as well when
// TRAMONTA_TEST_PG holds a connection text.

#include "BenchContable.h"
#include "ComunBench.h"
#include "accounting/core/CierreEjercicio.h"
#include "accounting/core/FormRenAsiento.h"
#include "accounting/core/PlanContable.h"
#include "core/Ejercicio.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <map>

namespace {

// Fills one year's books with generated lines, then times the engine's closing, reversal and
// totals rebuild against hand-written SQL on the same data. mide drives it all: llena writes
// headers, lines, accounts and monthly totals, then the engine and Crudo take turns closing and
// reversing the year. Those turns share the same tables, so each closing has to be followed by a
// reversal before the next one starts. The monthly totals D1 to D12 (debit) and H1 to H12 (credit)
// in Cuenta tie the parts together: llena fills them, closings read and post to them, and the
// rebuild recomputes them from the lines.
constexpr int kAnio = 2025;

// Ten lines per entry over about 21,000 sub-accounts of groups 1 to 7, and the monthly
// totals of every sub-account computed from them.
void llena(db::Database &dbseg, int n)
{
    db::Location loc = UbicacionEjercicio(dbseg.location(), kAnio, false);
    loc.shared = false;
    db::Database libros(QStringLiteral("BENCH_LLENA"));
    libros.open(loc);
    const bool lite = libros.dialect() == db::Dialect::SQLite;
    // i % 365 runs from 0 to 364, so the dates go from 1 January to 31 December 2025 and stay
    // inside the year. The year is written out in the SQL, so a change of kAnio needs the same
    // change here.
    const QString fecha = lite ? QStringLiteral("date('2025-01-01', '+' || (i % 365) || ' days')")
                               : QStringLiteral("DATE '2025-01-01' + (i % 365)");
    libros.exec(bench::insertaSerie(libros.dialect(),
                                    QStringLiteral("INSERT INTO Asi (Asiento, Tipo, Fecha, Titulo) "
                                                   "SELECT i + 1, 'N', %1, 'Prueba' ")
                                        .arg(fecha),
                                    n / 10 + 1));
    // Asiento in a line holds the Codigo of its header, not the entry number, so this relies on
    // the headers' keys running from 1. For i = 8 the account is 2 * 1000000000 + 296 = 2000000296
    // with a debit of 0.08; odd values of i give credits. The BIGINT cast is needed because seven
    // thousand million does not fit a 32-bit integer.
    libros.exec(bench::insertaSerie(
        libros.dialect(),
        QStringLiteral("INSERT INTO Asiento (Asiento, Fecha, Cuenta, Concepto, D, H) "
                       "SELECT (i - 1) / 10 + 1, %1, CAST((1 + i % 7) * CAST(1000000000 AS "
                       "BIGINT) + (i * 37) % 3001 AS TEXT), 'x', CASE WHEN i % 2 = 0 THEN (i % "
                       "100000) / 100.0 ELSE 0 END, CASE WHEN i % 2 = 1 THEN (i % 100000) / 100.0 "
                       "ELSE 0 END ")
            .arg(fecha),
        n));
    // Has to follow the lines, from which it takes the accounts, and come before the totals, whose
    // UPDATE only reaches accounts that already have a row.
    libros.exec(QStringLiteral("INSERT INTO Cuenta (Cuenta, Titulo, Aux) SELECT DISTINCT Cuenta, "
                               "'Subcuenta', 1 FROM Asiento"));
    const QString mes = lite ? QStringLiteral("CAST(strftime('%m', Fecha) AS INTEGER)")
                             : QStringLiteral("CAST(EXTRACT(MONTH FROM Fecha) AS INTEGER)");
    const db::ResultSet rs = libros.select(
        QStringLiteral("SELECT Cuenta, %1, SUM(D), SUM(H) FROM Asiento GROUP BY Cuenta, %1")
            .arg(mes));
    // Slots 1 to 12 hold the debits by month and 13 to 24 the credits, so March's credit is in
    // slot 15. Slot 0 is unused. A new map entry starts at zero, which leaves months without lines
    // at 0.
    std::map<QString, std::array<double, 25>> totales;
    for (const auto &r : rs.rows) {
        auto &t = totales[r.value(0).toString()];
        t[r.value(1).toInt()] = r.value(2).toDouble();
        t[12 + r.value(1).toInt()] = r.value(3).toDouble();
    }
    QStringList set;
    // The order D1 to D12, then H1 to H12, must match slots 1 to 24, because the values are bound
    // by position; the account is the 25th value.
    for (const char *l : {"D", "H"})
        for (int m = 1; m <= 12; ++m)
            set << QStringLiteral("%1%2 = ?").arg(QLatin1String(l)).arg(m);
    // One transaction for the whole loop, so that the load does not pay for a commit on each of
    // some 21,000 updates.
    db::Transaction tx(libros);
    for (const auto &[cuenta, t] : totales) {
        db::Params p;
        for (int k = 1; k <= 24; ++k)
            p.append({QString(), t[k]});
        p.append({QString(), cuenta});
        libros.exec(QStringLiteral("UPDATE Cuenta SET %1 WHERE Cuenta = ?").arg(set.join(", ")), p);
    }
    tx.commit();
    if (!lite) {
        libros.exec(QStringLiteral("ANALYZE %1.Asi").arg(libros.location().schema));
        libros.exec(QStringLiteral("ANALYZE %1.Asiento").arg(libros.location().schema));
    }
}

// The raw program: the same reads and writes with plain statements, one row each.
class Crudo
{
public:
    // The two handles serve to give the schema names of the year and the next one. The statements
    // themselves go through m_seg with qualified table names, so that one transaction spans both
    // years and Empresa. The caller's database must outlive this object.
    Crudo(db::Database &dbseg) : m_seg(dbseg)
    {
        m_s = std::make_unique<db::Database>(QStringLiteral("CRUDO_S"));
        m_s->open(UbicacionEjercicio(dbseg.location(), kAnio, false));
        m_n = std::make_unique<db::Database>(QStringLiteral("CRUDO_N"));
        m_n->open(UbicacionEjercicio(dbseg.location(), kAnio + 1, false));
    }

    // Runs two passes, first groups 6 and 7 and then the remaining accounts, and carries the
    // second pass's balances into the next year's opening. Everything sits between one begin and
    // one commit. It expects an open year: on one already closed the balances read would be zero.
    void cierra()
    {
        const QString s = m_s->schemaName(), n = m_n->schemaName();
        m_seg.begin();
        // Returns account and balance pairs, debit positive, for groups 6 and 7 when reg is true
        // and for the other groups when it is false.
        auto saldos = [&](bool reg) {
            std::vector<std::pair<QString, double>> lineas;
            double t = 0;
            QSqlQuery q(m_seg.connection());
            QString cols;
            for (const char *l : {"D", "H"})
                for (int m = 1; m <= 12; ++m)
                    cols += QStringLiteral(", COALESCE(%1%2, 0)").arg(QLatin1String(l)).arg(m);
            q.exec(QStringLiteral("SELECT Cuenta%1 FROM %2.Cuenta WHERE Aux = 1 ORDER BY Cuenta")
                       .arg(cols, s));
            while (q.next()) {
                const QString c = q.value(0).toString();
                // Compared as text: "6000000012" sorts after "6" and "7000000005" before "8", so
                // both fall inside the range.
                if ((c > QLatin1String("6") && c < QLatin1String("8")) != reg)
                    continue;
                double b = 0;
                for (int m = 1; m <= 12; ++m)
                    b += q.value(m).toDouble() - q.value(12 + m).toDouble();
                // Adding 24 doubles leaves tiny residues; rounding to cents turns them into a true
                // zero, so that a settled account gets no line.
                b = std::round(b * 100) / 100;
                if (b != 0) {
                    lineas.push_back({c, b});
                    t += b;
                }
            }
            // The balancing line: balances of 300 and -100 add up to 200, so 1290000000 gets -200
            // and the list sums to zero.
            if (t != 0)
                lineas.push_back({QStringLiteral("1290000000"), -t});
            return lineas;
        };
        bench::Preparada cab(m_seg, QStringLiteral("INSERT INTO %1.Asi (Asiento, Tipo, Fecha, "
                                                   "Titulo) VALUES (?, ?, ?, ?)")
                                        .arg(s));
        bench::Preparada lin(m_seg, QStringLiteral("INSERT INTO %1.Asiento (Asiento, Fecha, "
                                                   "Cuenta, Concepto, D, H) VALUES (?, ?, ?, ?, "
                                                   "?, ?)")
                                        .arg(s));
        // COALESCE is there for accounts whose month is still null, and the cast because
        // PostgreSQL's ROUND with a number of decimals takes NUMERIC, not double. An account
        // without a row is passed over silently.
        bench::Preparada upd(
            m_seg, QStringLiteral("UPDATE %1.Cuenta SET D12 = ROUND(CAST(COALESCE(D12, 0) + ? AS "
                                  "NUMERIC), 4), H12 = ROUND(CAST(COALESCE(H12, 0) + ? AS "
                                  "NUMERIC), 4) WHERE Cuenta = ?")
                       .arg(s));
        const QDate fin(kAnio, 12, 31);
        std::vector<std::pair<QString, double>> apertura;
        int numero = 0;
        // The order matters: the first pass posts the result of groups 6 and 7 to December of
        // 1290000000, and the second reads that balance along with the others.
        for (bool reg : {true, false}) {
            const auto lineas = saldos(reg);
            numero =
                m_seg.scalar(QStringLiteral("SELECT MAX(Asiento) FROM %1.Asi").arg(s)).toInt() + 1;
            cab.fila(m_seg, {numero, QStringLiteral("C"), fin, QStringLiteral("Cierre")});
            // The database assigns Codigo, so the highest one is taken as that of the header just
            // inserted. This relies on keys that grow.
            const qint64 c =
                m_seg.scalar(QStringLiteral("SELECT MAX(Codigo) FROM %1.Asi").arg(s)).toLongLong();
            for (const auto &[cuenta, b] : lineas) {
                // The line goes on the side opposite to the balance: a debit balance of 150.25
                // gives h = 150.25, and once posted to H12 the account stands at zero.
                const double d = b < 0 ? -b : 0, h = b > 0 ? b : 0;
                lin.fila(m_seg, {c, fin, cuenta, QStringLiteral("Cierre"), d, h});
                upd.fila(m_seg, {d, h, cuenta});
            }
            // AR keeps the number of the first entry and AC that of the second; invierte finds the
            // entries to undo through these two fields.
            m_seg.exec(QStringLiteral("UPDATE Empresa SET %1 = ?, Sit = 'C' WHERE Codigo = ?")
                           .arg(reg ? "AR" : "AC"),
                       {{QString(), numero}, {QString(), kAnio}});
            if (!reg)
                apertura = lineas;
        }
        // The next year: missing accounts, the old opening replaced, the new one.
        QSet<QString> hay;
        {
            QSqlQuery q(m_seg.connection());
            q.exec(QStringLiteral("SELECT Cuenta FROM %1.Cuenta").arg(n));
            while (q.next())
                hay.insert(q.value(0).toString());
        }
        bench::Preparada cta(m_seg, QStringLiteral("INSERT INTO %1.Cuenta (Cuenta, Titulo, Aux, "
                                                   "Nif, Via, Direccion, Postal, Poblacion, "
                                                   "Provincia, Telefono1, Telefono2, Fax, Persona) "
                                                   "VALUES (?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                                        .arg(n));
        {
            QSqlQuery q(m_seg.connection());
            q.exec(QStringLiteral("SELECT Cuenta, Titulo, Nif, Via, Direccion, Postal, Poblacion, "
                                  "Provincia, Telefono1, Telefono2, Fax, Persona FROM %1.Cuenta")
                       .arg(s));
            while (q.next()) {
                const QString c = q.value(0).toString();
                // Codes of five characters or fewer are not carried over; only the longer ones
                // missing from the next year are.
                if (hay.contains(c) || c.size() <= 5)
                    continue;
                QVector<QVariant> v;
                for (int i = 0; i < 12; ++i)
                    v << q.value(i);
                cta.fila(m_seg, v);
            }
        }
        bench::Preparada updN(
            m_seg, QStringLiteral("UPDATE %1.Cuenta SET D1 = ROUND(CAST(COALESCE(D1, 0) + ? AS "
                                  "NUMERIC), 4), H1 = ROUND(CAST(COALESCE(H1, 0) + ? AS "
                                  "NUMERIC), 4) WHERE Cuenta = ?")
                       .arg(n));
        // The opening is entry number 1 of the next year. If there is one, its header is kept and
        // only its lines are replaced.
        const QVariant previa =
            m_seg.scalar(QStringLiteral("SELECT Codigo FROM %1.Asi WHERE Asiento = 1").arg(n));
        qint64 c = 0;
        const QDate ini(kAnio + 1, 1, 1);
        if (previa.isValid() && !previa.isNull()) {
            c = previa.toLongLong();
            QSqlQuery q(m_seg.connection());
            q.exec(QStringLiteral("SELECT Cuenta, D, H FROM %1.Asiento WHERE Asiento = %2")
                       .arg(n)
                       .arg(c));
            // Takes the old opening out of January by adding negative amounts with the same
            // statement. It must run before the DELETE, which removes the lines it reads.
            while (q.next())
                updN.fila(m_seg, {-q.value(1).toDouble(), -q.value(2).toDouble(), q.value(0)});
            m_seg.exec(QStringLiteral("DELETE FROM %1.Asiento WHERE Asiento = %2").arg(n).arg(c));
        } else {
            bench::Preparada cabN(m_seg, QStringLiteral("INSERT INTO %1.Asi (Asiento, Tipo, Fecha, "
                                                        "Titulo) VALUES (1, 'N', ?, 'Apertura')")
                                             .arg(n));
            cabN.fila(m_seg, {ini});
            c = m_seg.scalar(QStringLiteral("SELECT MAX(Codigo) FROM %1.Asi").arg(n)).toLongLong();
        }
        bench::Preparada linN(m_seg, QStringLiteral("INSERT INTO %1.Asiento (Asiento, Fecha, "
                                                    "Cuenta, Concepto, D, H) VALUES (?, ?, ?, ?, "
                                                    "?, ?)")
                                         .arg(n));
        for (const auto &[cuenta, b] : apertura) {
            // The sides are the reverse of the closing's: a debit balance of 150.25 closed by a
            // credit reopens as a debit.
            const double d = b > 0 ? b : 0, h = b < 0 ? -b : 0;
            // The result balance moves from 1290000000 to 1200000000 on opening. Should the list
            // hold 1290000000 twice, once from its own row and once as the balancing line, both
            // amounts add up there.
            const QString cc =
                cuenta == QLatin1String("1290000000") ? QStringLiteral("1200000000") : cuenta;
            linN.fila(m_seg, {c, ini, cc, QStringLiteral("Apertura"), d, h});
            updN.fila(m_seg, {d, h, cc});
        }
        m_seg.exec(QStringLiteral("UPDATE Empresa SET AA = 1 WHERE Codigo = ?"),
                   {{QString(), kAnio + 1}});
        m_seg.commit();
    }

    // Undoes both closing entries by subtracting their lines from December, then deletes them and
    // reopens the year. The next year's opening stays as it is until the next closing replaces it.
    // The year must be closed, since the entries are looked up by the numbers in AR and AC.
    void invierte()
    {
        const QString s = m_s->schemaName();
        m_seg.begin();
        const db::ResultSet e = m_seg.select(
            QStringLiteral("SELECT AR, AC FROM Empresa WHERE Codigo = ?"), {{QString(), kAnio}});
        bench::Preparada upd(
            m_seg, QStringLiteral("UPDATE %1.Cuenta SET D12 = ROUND(CAST(COALESCE(D12, 0) - ? AS "
                                  "NUMERIC), 4), H12 = ROUND(CAST(COALESCE(H12, 0) - ? AS "
                                  "NUMERIC), 4) WHERE Cuenta = ?")
                       .arg(s));
        for (int k = 0; k < 2; ++k) {
            const qint64 c = m_seg
                                 .scalar(QStringLiteral("SELECT Codigo FROM %1.Asi WHERE Asiento "
                                                        "= ? AND Tipo = 'C'")
                                             .arg(s),
                                         {{QString(), e.rows.first().value(k)}})
                                 .toLongLong();
            QSqlQuery q(m_seg.connection());
            q.exec(QStringLiteral("SELECT Cuenta, D, H FROM %1.Asiento WHERE Asiento = %2")
                       .arg(s)
                       .arg(c));
            while (q.next())
                upd.fila(m_seg, {q.value(1).toDouble(), q.value(2).toDouble(), q.value(0)});
            m_seg.exec(QStringLiteral("DELETE FROM %1.Asiento WHERE Asiento = %2").arg(s).arg(c));
            m_seg.exec(QStringLiteral("DELETE FROM %1.Asi WHERE Codigo = %2").arg(s).arg(c));
        }
        // Setting zero outright is valid for this data because llena posts nothing to 1290000000:
        // its group 1 accounts run from 1000000000 to 1000003000.
        m_seg.exec(QStringLiteral("UPDATE %1.Cuenta SET D12 = 0, H12 = 0 WHERE Cuenta = "
                                  "'1290000000'")
                       .arg(s));
        m_seg.exec(QStringLiteral("UPDATE Empresa SET Sit = 'A', AR = 0, AC = 0 WHERE Codigo = ?"),
                   {{QString(), kAnio}});
        m_seg.commit();
    }

private:
    db::Database &m_seg;
    std::unique_ptr<db::Database> m_s, m_n;
};

void mide(const char *nombre, db::Database &dbseg, db::Database &, int n)
{
    {
        // This inner block ends before EliminaEjercicio, so the handles Crudo holds on the next
        // year are gone when that year is removed.
        QElapsedTimer t;
        t.start();
        llena(dbseg, n);
        std::printf("%s: %d lines written in %.1f s\n", nombre, n, t.elapsed() / 1000.0);
        std::fflush(stdout);

        // A first closing creates the next year, so that every timed run replaces its opening.
        TCierreEjercicio motor(dbseg);
        motor.Cierra(kAnio);
        motor.Invierte(kAnio);
        // Built only after the engine's first closing, because its constructor opens the next
        // year.
        Crudo crudo(dbseg);
        double cierra = 1e18, invierte = 1e18, cierraCrudo = 1e18, invierteCrudo = 1e18;
        double picoCierre = 0, pico = 0;
        for (int i = 0; i < 3; ++i) {
            // The four steps must keep this order, and each call makes a single run: a closing
            // repeated without a reversal in between would find nothing left to close. The minimum
            // of the three rounds is kept for times, the maximum for memory.
            cierra = std::min(cierra, bench::mejorMs(1, &pico, [&] { motor.Cierra(kAnio); }));
            picoCierre = std::max(picoCierre, pico);
            invierte = std::min(invierte, bench::mejorMs(1, &pico, [&] { motor.Invierte(kAnio); }));
            picoCierre = std::max(picoCierre, pico);
            cierraCrudo = std::min(cierraCrudo, bench::mejorMs(1, [&] { crudo.cierra(); }));
            invierteCrudo = std::min(invierteCrudo, bench::mejorMs(1, [&] { crudo.invierte(); }));
        }
        std::printf("%s: closing %.0f ms, raw %.0f ms, ratio %.2fx; reversal %.0f ms, raw %.0f ms, "
                    "ratio %.2fx; engine peak memory %.0f MB\n",
                    nombre, cierra, cierraCrudo, cierra / cierraCrudo, invierte, invierteCrudo,
                    invierte / invierteCrudo, picoCierre);
        std::fflush(stdout);

        // The rebuild of the totals, each run starting from zeroed totals so that both write
        // every account.
        db::Database libros(QStringLiteral("BENCH_SALDOS"));
        libros.open(UbicacionEjercicio(dbseg.location(), kAnio, false));
        QStringList ceros, asignaciones;
        for (const char *l : {"D", "H"})
            for (int m = 1; m <= 12; ++m) {
                ceros << QStringLiteral("%1%2 = 0").arg(QLatin1String(l)).arg(m);
                asignaciones << QStringLiteral("%1%2 = ?").arg(QLatin1String(l)).arg(m);
            }
        // Called outside the timed functions, so the cost of zeroing counts for neither side.
        auto limpia = [&] {
            libros.exec(QStringLiteral("UPDATE Cuenta SET %1").arg(ceros.join(", ")));
        };
        const bool lite = dbseg.dialect() == db::Dialect::SQLite;
        const QString mes = lite ? QStringLiteral("CAST(strftime('%m', Fecha) AS INTEGER)")
                                 : QStringLiteral("CAST(EXTRACT(MONTH FROM Fecha) AS INTEGER)");
        double recalcula = 1e18, grupo = 1e18, picoTotales = 0;
        for (int i = 0; i < 3; ++i) {
            limpia();
            recalcula = std::min(recalcula, bench::mejorMs(1, &pico, [&] {
                                     RecalculaSaldos(libros, false);
                                 }));
            picoTotales = std::max(picoTotales, pico);
            limpia();
            grupo = std::min(
                grupo, bench::mejorMs(1, [&] {
                    db::Transaction tx(libros);
                    // The join drops lines whose account has no row in Cuenta, for which the
                    // UPDATE would find nothing to change.
                    const db::ResultSet rs = libros.select(
                        QStringLiteral(
                            "SELECT l.Cuenta, %1, SUM(l.D), SUM(l.H) FROM Asiento l INNER JOIN "
                            "Cuenta c ON c.Cuenta = l.Cuenta GROUP BY l.Cuenta, %1")
                            .arg(mes));
                    std::map<QString, std::array<double, 25>> t;
                    for (const auto &r : rs.rows) {
                        auto &a = t[r.value(0).toString()];
                        a[r.value(1).toInt()] = r.value(2).toDouble();
                        a[12 + r.value(1).toInt()] = r.value(3).toDouble();
                    }
                    const QString sql = QStringLiteral("UPDATE Cuenta SET %1 WHERE Cuenta = ?")
                                            .arg(asignaciones.join(", "));
                    for (const auto &[cuenta, a] : t) {
                        db::Params p;
                        for (int k = 1; k <= 24; ++k)
                            p.append({QString(), a[k]});
                        p.append({QString(), cuenta});
                        libros.exec(sql, p);
                    }
                    tx.commit();
                }));
        }
        std::printf("%s: totals rebuilt %.0f ms, raw GROUP BY %.0f ms, ratio %.2fx; rebuild peak "
                    "memory %.0f MB\n",
                    nombre, recalcula, grupo, recalcula / grupo, picoTotales);
        std::fflush(stdout);
    }
    // The next year the closings made goes with the data.
    if (dbseg.dialect() == db::Dialect::PostgreSQL)
        EliminaEjercicio(dbseg, kAnio + 1, false);
}

} // namespace

int main(int argc, char **argv)
{
    // mide is passed as the callback, so its parameter list has to fit what EjecutaContable
    // accepts, including the database it leaves unnamed and unused.
    return bench::EjecutaContable(argc, argv, kAnio, mide);
}
