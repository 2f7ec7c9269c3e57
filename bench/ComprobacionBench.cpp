// The management and accounting check over a year of 200,000 receipts and their two entries
// each (all right, so nothing is posted again) beside a raw pass doing the same reads and
// the same marks: the year's receipts, their headers and lines compared in memory, every
// mark cleared and set again, and the journal's cleaning and balance queries.

#include "BenchContable.h"
#include "accounting/books/ComprobacionContable.h"
#include "accounting/core/DCnt.h"
#include "core/Moneda.h"

#include <QHash>
#include <cstdio>

namespace {

// The fill, both passes and the set of books opened all use this year. The fixture's single date,
// 1 March, has to stay inside it, or the raw pass would select no receipts and find nothing wrong.
constexpr int kAnio = 2025;

// Each receipt i gets two headers and two lines per header, tied together by arithmetic on i
// alone. With n = 200000, receipt 7 has Total 107, an SRC header with Codigo 7 and an SRS header
// with Codigo 200007, both with ND 7. Each entry carries 107 once in D and once in H.
void llena(db::Database &b, db::Database &libros, int n)
{
    const QDate f(kAnio, 3, 1);
    const db::Params p = {{QStringLiteral(":f"), f}, {QStringLiteral(":no"), false}};
    b.exec(bench::insertaSerie(b.dialect(),
                               QStringLiteral("INSERT INTO Recibo (Codigo, Compania, Proveedor, "
                                              "SubAgente, Cobrador, Efecto, FecCargo, Total, "
                                              "CobBan, CobCia) SELECT i, 12, 0, 5, 0, :f, :f, "
                                              "100 + (i % 50), :no, :no "),
                               n),
           p);
    // k shifts the second document type's codes by n, so SRC takes 1 to n and SRS n + 1 to 2n
    // without colliding. The line inserts below rely on the same offsets through e.
    int k = 0;
    for (const char *td : {"SRC", "SRS"}) {
        libros.exec(bench::insertaSerie(
                        libros.dialect(),
                        QStringLiteral("INSERT INTO Asi (Codigo, Asiento, Tipo, Fecha, Titulo, TD, "
                                       "ND, Veri) SELECT %1 + i, %1 + i + 1, 'A', :f, 'Fra. Rbo.', "
                                       "'%2', i, :no ")
                            .arg(k * n)
                            .arg(QLatin1String(td)),
                        n),
                    p);
        ++k;
    }
    // First lines, then second lines, so that each entry's lines come in written order.
    for (const char *lado : {"100 + (i % 50), 0", "0, 100 + (i % 50)"})
        for (int e = 0; e < 2; ++e)
            libros.exec(bench::insertaSerie(
                            libros.dialect(),
                            QStringLiteral("INSERT INTO Asiento (Asiento, Fecha, Cuenta, Concepto, "
                                           "D, H) SELECT %1 + i, :f, '4001000012', 'x', %2 ")
                                .arg(e * n)
                                .arg(QLatin1String(lado)),
                            n),
                        {{QStringLiteral(":f"), f}});
}

// The same reads and writes, written by hand.
int crudo(db::Database &b, db::Database &libros)
{
    const db::Params si = {{QStringLiteral(":si"), true}};
    libros.exec(QStringLiteral("UPDATE Asi SET Veri = :no WHERE Veri = :si"),
                {{QStringLiteral(":no"), false}, {QStringLiteral(":si"), true}});
    // The rows are not used: the query is run for its cost, as are the other selects whose result
    // is dropped.
    libros.select(QStringLiteral("SELECT c.Codigo FROM Asi c WHERE NOT EXISTS (SELECT 1 FROM "
                                 "Asiento a WHERE a.Asiento = c.Codigo)"));
    const db::ResultSet rec = b.select(
        QStringLiteral("SELECT Codigo, Compania, Proveedor, SubAgente, Cobrador, Efecto, FecCargo, "
                       "Total, CobBan, CobCia FROM Recibo WHERE FecCargo >= :i AND FecCargo <= :f "
                       "ORDER BY FecCargo, Codigo"),
        {{QStringLiteral(":i"), QDate(kAnio, 1, 1)}, {QStringLiteral(":f"), QDate(kAnio, 12, 31)}});
    const db::ResultSet cab =
        libros.select(QStringLiteral("SELECT Codigo, TD, ND FROM Asi WHERE TD IN ('SRC', 'SRS')"));
    // Amounts per entry in the order its lines were written. One of D and H is zero in each line,
    // so their sum is the line's amount whichever side it is on.
    QHash<qint64, std::vector<double>> lineas;
    for (const auto &r :
         libros
             .select(QStringLiteral("SELECT a.Asiento, a.D, a.H FROM Asiento a JOIN Asi c ON "
                                    "c.Codigo = a.Asiento WHERE c.TD IN ('SRC', 'SRS') ORDER BY "
                                    "a.Codigo"))
             .rows)
        lineas[r.value(0).toLongLong()].push_back(r.value(1).toDouble() + r.value(2).toDouble());
    // Keyed by type and number joined, such as "SRC7", giving the header's Codigo.
    QHash<QString, qint64> porDoc;
    for (const auto &r : cab.rows)
        porDoc.insert(r.value(1).toString() + r.value(2).toString(), r.value(0).toLongLong());
    int mal = 0;
    for (const auto &r : rec.rows)
        for (const char *td : {"SRC", "SRS"}) {
            // A receipt without a header yields code 0, whose list is empty, so it counts as a
            // difference instead of stopping the pass.
            const auto &l = lineas[porDoc.value(QLatin1String(td) + r.value(0).toString())];
            // The size test must come first: it keeps l[0] and l[1] from being read when there are
            // fewer lines. Exact comparison of doubles works because the amounts are whole numbers
            // from 100 to 149.
            mal += l.size() != 2 || l[0] != r.value(7).toDouble() || l[0] != l[1];
        }
    // Runs after the clearing at the top, so each pass ends with every SRC and SRS header marked
    // and the next one has marks to clear.
    libros.exec(QStringLiteral("UPDATE Asi SET Veri = :si WHERE TD IN ('SRC', 'SRS')"), si);
    libros.select(QStringLiteral("SELECT Codigo FROM Asi WHERE Tipo IN ('A', 'R', 'E') AND (Veri "
                                 "IS NULL OR Veri = :no)"),
                  {{QStringLiteral(":no"), false}});
    libros.select(QStringLiteral("SELECT a.Codigo FROM Asiento a WHERE NOT EXISTS (SELECT 1 FROM "
                                 "Asi c WHERE c.Codigo = a.Asiento)"));
    libros.select(QStringLiteral("SELECT Codigo, Asiento FROM Asi ORDER BY Codigo"));
    QHash<qint64, double> sumas;
    for (const auto &r : libros.select(QStringLiteral("SELECT Asiento, D, H FROM Asiento")).rows)
        sumas[r.value(0).toLongLong()] += r.value(1).toDouble() - r.value(2).toDouble();
    return mal;
}

} // namespace

int main(int argc, char **argv)
{
    return bench::EjecutaContable(
        argc, argv, kAnio, [](const char *nombre, db::Database &b, db::Database &, int) {
            const int n = bench::filas(200000);
            MonedaPesetas = false;
            TDCnt cnt(b);
            // A non-zero result means the year could not be opened. This comes before the fill,
            // which writes into the books that cnt gives.
            if (cnt.ActivaEjercicioFecha(false, QDate(kAnio, 1, 1)))
                bench::falla("No se pudo abrir la contabilidad.");
            llena(b, cnt.BasGesEmp(), n);
            std::array<bool, TComprobacionContable::kGrupos> todos;
            todos.fill(true);
            double motor = 1e18, raw = 1e18, pico = 0, picoVez = 0;
            // Check and raw pass alternate, so a slow spell of the machine is less likely to fall
            // on one side only. The best time of each is kept, but the highest memory peak.
            for (int i = 0; i < 3; ++i) {
                motor =
                    std::min(motor, bench::mejorMs(1, &picoVez, [&] {
                                 // Built anew inside the timed function, so its construction
                                 // counts in the time.
                                 TComprobacionContable c(cnt, kAnio, false, todos, false);
                                 // The report's length is part of the test: a run that succeeds
                                 // with other than 20 lines is printed and ends the program, so a
                                 // change to the report's lines needs this number changed too.
                                 if (!c.Ejecuta() || c.Informe.size() != 20) {
                                     std::fprintf(stderr, "%s\n", qPrintable(c.Informe.join('\n')));
                                     bench::falla("La comprobación no acabó limpia.");
                                 }
                             }));
                pico = std::max(pico, picoVez);
                raw = std::min(raw, bench::mejorMs(1, [&] {
                                   // A difference here means the fixture is not the all-correct
                                   // case being timed, so the bench stops without printing a
                                   // ratio.
                                   if (crudo(b, cnt.BasGesEmp()) != 0)
                                       bench::falla("La pasada cruda encontró diferencias.");
                               }));
            }
            std::printf("%s: check of %d receipts %.0f ms, raw %.0f ms, ratio %.2fx; check peak "
                        "memory %.0f MB\n",
                        nombre, n, motor, raw, motor / raw, pico);
            std::fflush(stdout);
        });
}
