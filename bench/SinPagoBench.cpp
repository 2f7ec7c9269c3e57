// The claim-payment selection of the payment report by insurer over many payments with every
// join filled (claims, policies, products, holders, lines of business, keys, parties, risk use
// and class, town, province): the window's selection (statement, bound criteria, the total in
// the working currency) beside the raw query of the same statement read column by column and
// summed in the same run, and beside the first screen written by hand (the first page, the
// number and the total), printed as ratios. 100,000 payments unless TRAMONTA_BENCH_ROWS says
// otherwise (500,000 for the full size). SQLite always; PostgreSQL as well when
// TRAMONTA_TEST_PG holds a connection text. The window runs offscreen.

#include "AppBench.h"
#include "claims/FormSinPago.h"
#include "core/Moneda.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Fills the tables the selection joins, parents before children. Codes in the child rows are built
// with a modulus so that they land inside the parent's range, which means the row counts passed to
// serie and the moduli in the SQL must change together.
void llena(db::Database &b, int n)
{
    const db::Dialect d = b.dialect();
    // For 100,000 payments this gives 50,000 claims, 20,000 policies and 10,000 holders. The floor
    // of 1 keeps the moduli built from these counts above zero when n is tiny.
    const int siniestros = std::max(1, n / 2), polizas = std::max(1, n / 5),
              clientes = std::max(1, n / 10);
    auto serie = [&](const QString &sql, int filas) { b.exec(bench::insertaSerie(d, sql, filas)); };
    // A new installation brings some reference rows of its own.
    for (const char *t : {"Compania", "Subagent", "Proveedo", "Grupo", "Ramo", "SinCla", "UsoRie",
                          "ClaRie", "Poblacio", "Provinci"})
        b.exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    serie("INSERT INTO Compania (Codigo, Compania) SELECT i, 'Compañía ' || CAST(i AS TEXT) ", 50);
    serie("INSERT INTO Subagent (Codigo, Subagente, Estado) SELECT i, 'Sub ' || CAST(i AS TEXT), "
          "'A' ",
          40);
    serie("INSERT INTO Proveedo (Codigo, Proveedor) SELECT i, 'Proveedor ' || CAST(i AS TEXT) ",
          30);
    serie("INSERT INTO Grupo (Codigo, Grupo) SELECT '10' || CAST(10 + i AS TEXT), 'Línea ' || "
          "CAST(i AS TEXT) ",
          20);
    // Grupo is a text key matching the codes above: 11 + i % 20 runs from 11 to 30, giving '1011'
    // to '1030', the same codes as '10' || (10 + i) for i from 1 to 20.
    serie("INSERT INTO Ramo (Codigo, Ramo, Compania, Grupo, Tipo) SELECT i, 'Producto ' || "
          "CAST(i AS TEXT), 1 + i % 50, '10' || CAST(11 + i % 20 AS TEXT), CASE WHEN i % 2 = 0 "
          "THEN 'A' ELSE 'D' END ",
          200);
    serie("INSERT INTO SinCla (Codigo, Tipo, Clave) SELECT i, 'A', 'Clave ' || CAST(i AS TEXT) ",
          20);
    serie("INSERT INTO UsoRie (Codigo, Tipo, Uso) SELECT i, 'A', 'Uso ' || CAST(i AS TEXT) ", 10);
    serie("INSERT INTO ClaRie (Codigo, Tipo, Clase) SELECT i, 'A', 'Clase ' || CAST(i AS TEXT) ",
          10);
    serie("INSERT INTO Poblacio (Codigo, Postal, Poblacion) SELECT i, CAST(28000 + i AS TEXT), "
          "'Población ' || CAST(i AS TEXT) ",
          100);
    serie("INSERT INTO Provinci (Codigo, Provincia) SELECT i, 'Provincia ' || CAST(i AS TEXT) ",
          52);
    serie("INSERT INTO Cliente (Codigo, Cliente) SELECT i, 'CLIENTE ' || CAST(i AS TEXT) ",
          clientes);
    serie("INSERT INTO Poliza (Codigo, Poliza, Compania, Ramo, Tomador, UsoRie, ClaRie) SELECT i, "
          "'P-' || CAST(i AS TEXT), 1 + i % 50, 1 + i % 200, 1 + i % " +
              QString::number(clientes) + ", 1 + i % 10, 1 + i % 10 ",
          polizas);
    serie("INSERT INTO Siniestr (Codigo, Tipo, Compania, Subagente, Proveedor, Poliza, Ramo, "
          "Tomador, MatRef, Riesgo, FecSin, FecAlta, SinCia, Clave, Sit, Lesion, Poblacion, "
          "Provincia) SELECT i, 'A', 1 + i % 50, 1 + i % 40, i % 30, 1 + i % " +
              QString::number(polizas) + ", 1 + (i % " + QString::number(polizas) +
              ") % 200, 1 + (i % " + QString::number(polizas) + ") % " + QString::number(clientes) +
              ", '1234-BCD', 'Turismo', '2024-03-01', '2024-03-02', 'SC-' || CAST(i AS TEXT), "
              "1 + i % 20, CASE WHEN i % 3 = 0 THEN 'C' ELSE 'A' END, i % 2, 1 + i % 100, "
              "1 + i % 52 ",
          siniestros);
    // With 50,000 claims, payments 1 and 50,001 both fall on claim 2, so claims get two payments
    // each. i % 365 places the dates between 2024-01-01 and 2024-12-30 (a leap year), inside the
    // range the window is asked for. Date arithmetic is the one part that needs separate SQL per
    // dialect.
    serie("INSERT INTO SinPag (Codigo, Siniestro, Concepto, Importe, FecPago, Pagado, Recobrar, "
          "SitA, Abonar, SitS) SELECT i, 1 + i % " +
              QString::number(siniestros) + ", 'Pago ' || CAST(i AS TEXT), 10 + i % 1000, " +
              (d == db::Dialect::SQLite
                   ? QStringLiteral("date('2024-01-01', '+' || (i % 365) || ' day')")
                   : QStringLiteral("DATE '2024-01-01' + (i % 365)")) +
              ", i % 2, CASE WHEN i % 3 = 0 THEN 1 ELSE 0 END, CASE WHEN i % 3 = 0 THEN 'P' ELSE "
              "'N' END, 0, 'N' ",
          n);
    // PostgreSQL plans from table statistics, which a bulk load leaves stale until they are
    // gathered; without this the timings could reflect a poor plan.
    if (d == db::Dialect::PostgreSQL)
        b.exec(QStringLiteral("ANALYZE"));
}

void ejecuta(const char *nombre, const db::Location &datos, const db::Location &privado,
             const QString &dir, int n)
{
    bench::AppBench base(datos, privado, dir);
    TDApp &app = base.app;

    QElapsedTimer carga;
    carga.start();
    llena(app.Base(), n);
    std::printf("%s: %d claim payments written in %.1f s\n", nombre, n, carga.elapsed() / 1000.0);
    std::fflush(stdout);

    // The year's payments, paid or not, in holder order: every row, every join.
    int filasVentana = 0;
    QString sentencia, total;
    db::Params valores;
    double pico = 0;
    // The window is built anew in each pass, so its construction is part of the time. The captured
    // results are overwritten each time and the last pass's values feed the raw queries below.
    const double ventana = bench::mejorMs(3, &pico, [&] {
        TFormSinCiaPago w;
        // w lives on the stack, so Qt must not delete it when it closes.
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.EditFecha[6]->setText(QStringLiteral("01/01/2024"));
        w.EditFecha[7]->setText(QStringLiteral("31/12/2024"));
        w.ComboOrden->setCurrentIndex(6);
        w.Selecciona();
        if (!w.Seleccionada())
            bench::falla("no rows");
        // toInt gives 0 for text that is not a plain integer, which would then fail the comparison
        // with the raw count.
        filasVentana = w.LabelNumero->text().toInt();
        total = FormateaImporte(w.TotalPagos());
        sentencia = w.consulta().SQLText();
        // Without clearing, a repeated pass would append the same parameters again.
        valores.clear();
        // Relies on the window's query naming its parameters p0, p1 and so on, without gaps.
        for (int i = 0; i < w.consulta().ParamCount(); ++i) {
            const QString p = QStringLiteral("p%1").arg(i);
            valores.append({p, bench::almacenado(app.Base(), w.consulta().ParamByName(p).Value())});
        }
    });
    int filasCrudas = 0;
    Money suma;
    const double crudo = bench::mejorMs(3, [&] {
        QSqlQuery q(app.Base().connection());
        // Set before the query runs, so that Qt need not keep rows already passed and the raw
        // figure stays a plain forward read.
        q.setForwardOnly(true);
        if (!q.prepare(sentencia))
            bench::falla(qPrintable(q.lastError().text()));
        // The names were stored bare, as p0, while the placeholder in the statement is :p0.
        for (const auto &p : valores)
            q.bindValue(QLatin1Char(':') + p.first, p.second);
        if (!q.exec())
            bench::falla(qPrintable(q.lastError().text()));
        const int columnas = q.record().count();
        const int importe = q.record().indexOf(QStringLiteral("importe"));
        // Count and sum restart in each pass; otherwise repeated passes would add up and the check
        // below would fail.
        filasCrudas = 0;
        suma = Money();
        while (q.next()) {
            // Every column is fetched although only the amount is used, so the raw time includes
            // bringing each value out of the driver.
            for (int c = 0; c < columnas; ++c) {
                const QVariant v = q.value(c);
                Q_UNUSED(v);
            }
            suma += EurosAMoneda(Money::fromDouble(q.value(importe).toDouble()));
            ++filasCrudas;
        }
    });
    // The ratios mean something only if both sides read the same rows. Amounts were converted one
    // by one before adding, and the sum is converted back here; totals are compared as formatted
    // text, so they must agree to the digits shown.
    if (filasCrudas != filasVentana || FormateaImporte(MonedaAEuros(suma)) != total)
        bench::falla("the window and the raw query disagree");
    // What the first screen needs, written by hand: the first page in its order, and the
    // number and the total of the rows in one pass.
    db::Params conDosPuntos;
    for (const auto &p : valores)
        conDosPuntos.append({QLatin1Char(':') + p.first, p.second});
    // Cuts at the last ORDER BY that starts a line, since sorting adds nothing to a count and a
    // sum. If none is found, left(-1) returns the whole statement.
    const QString cuerpo = sentencia.left(sentencia.lastIndexOf(QStringLiteral("\nORDER BY")));
    const double pagina = bench::mejorMs(3, [&] {
        // LIMIT can simply be appended because the statement ends with its ORDER BY.
        bench::leeCrudo(app.Base(), sentencia + QStringLiteral(" LIMIT 50"), conDosPuntos);
        // The subquery carries the alias t because PostgreSQL may refuse one in FROM without a
        // name.
        bench::leeCrudo(app.Base(),
                        QStringLiteral("SELECT COUNT(*), SUM(Importe) FROM (") + cuerpo +
                            QStringLiteral(") t"),
                        conDosPuntos);
    });
    // Both ratios divide the window's time by the raw time: 300 ms against 200 ms prints 1.50x, so
    // above 1 the window is slower.
    std::printf("%s: selection of %d payments (total %s) %.0f ms; raw whole query %.0f ms, "
                "ratio %.2fx; raw first page, count and total %.0f ms, ratio %.2fx; window peak "
                "memory %.0f MB\n",
                nombre, filasVentana, qPrintable(total), ventana, crudo, ventana / crudo, pagina,
                ventana / pagina, pico);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    // Must be set before QApplication is built, which picks its platform plugin then. A value
    // already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    // Answers message boxes with Ok, since nobody can press a button on an offscreen run.
    ui::setAnswerHook([](const ui::MessageRequest &) { return int(ui::Ok); });
    const int n = bench::filas(100000);
    // Removed with its contents when main returns, after the runs have finished with it.
    QTemporaryDir dir;
    bench::enCadaBase(
        dir.path(), [n](const char *nombre, const db::Location &datos, const db::Location &privado,
                        const QString &carpeta) { ejecuta(nombre, datos, privado, carpeta, n); });
    return 0;
}
