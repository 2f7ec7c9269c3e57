// The proposal and policy report by insurer (its widest member: every join, the holder's
// address and the amounts) over a large set of policies with every join filled: the
// window's analysis (statement, bound criteria, calculated fields, counters) beside the raw
// query of the same statement read column by column in the same run, printed as a ratio.
// 200,000 policies by default, TRAMONTA_BENCH_ROWS for another size (1,000,000 for the full
// case). SQLite always; PostgreSQL as well when TRAMONTA_TEST_PG holds a connection text.

#include "AppBench.h"
#include "ListaBusquedaBench.h"
#include "platform/db/PlannerStats.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"
#include "policies/FormPolInforme.h"
#include "ui/FrameFilHorFecha.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>

namespace {

QString n(int v)
{
    return QString::number(v);
}

void llena(db::Database &b, int filas)
{
    const db::Dialect d = b.dialect();
    const int clientes = std::max(1, filas / 2), objetos = filas;
    // A new installation brings some master rows of its own.
    for (const char *t : {"Compania", "Subagent", "Proveedo", "tblInspector", "Grupo", "Ramo",
                          "UsoRie", "ClaRie", "Provinci", "Poblacio", "Profesio", "Entidad"})
        b.exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    auto serie = [&](const char *sql, int cuantas) {
        b.exec(bench::insertaSerie(d, QString::fromUtf8(sql), cuantas));
    };
    serie("INSERT INTO Compania (Codigo, Compania) SELECT i, 'Compañía ' || CAST(i AS TEXT) ", 50);
    serie("INSERT INTO Subagent (Codigo, Subagente) SELECT i, 'Sub ' || CAST(i AS TEXT) ", 40);
    serie("INSERT INTO Proveedo (Codigo, Proveedor) SELECT i, 'Prov ' || CAST(i AS TEXT) ", 20);
    serie("INSERT INTO tblInspector (IDInspector, Inspector) SELECT i, 'Ins ' || CAST(i AS "
          "TEXT) ",
          10);
    serie("INSERT INTO Grupo (Codigo, Grupo) SELECT CAST(1000 + i AS TEXT), 'Ramo ' || CAST(i AS "
          "TEXT) ",
          20);
    serie("INSERT INTO Ramo (Codigo, Ramo, Compania, Grupo, Tipo) SELECT i, 'Producto ' || "
          "CAST(i AS TEXT), 1 + i % 50, CAST(1001 + i % 20 AS TEXT), CASE WHEN i % 2 = 0 THEN 'A' "
          "ELSE 'D' END ",
          200);
    serie("INSERT INTO UsoRie (Codigo, Uso) SELECT i, 'Uso ' || CAST(i AS TEXT) ", 10);
    serie("INSERT INTO ClaRie (Codigo, Clase) SELECT i, 'Clase ' || CAST(i AS TEXT) ", 10);
    serie("INSERT INTO Provinci (Codigo, Provincia) SELECT i, 'Provincia ' || CAST(i AS TEXT) ",
          52);
    serie("INSERT INTO Poblacio (Codigo, Poblacion, Provincia) SELECT i, 'Población ' || CAST(i "
          "AS TEXT), 1 + i % 52 ",
          500);
    serie("INSERT INTO Profesio (Codigo, Profesion) SELECT i, 'Profesión ' || CAST(i AS TEXT) ",
          30);
    serie("INSERT INTO Entidad (Entidad, Nombre) SELECT i, 'Banco ' || CAST(i AS TEXT) ", 60);
    b.exec(bench::insertaSerie(
        d,
        "INSERT INTO Cliente (Codigo, Cliente, Nif, Via, Direccion, Postal, Poblacion, Provincia, "
        "Telefono1, Movil, Email, Profesion) SELECT i, 'Cliente ' || CAST(i AS TEXT), "
        "CAST(10000000 "
        "+ i AS TEXT) || 'A', 'CL', 'Mayor ' || CAST(i % 300 AS TEXT), '28001', 1 + i % 500, 1 + i "
        "% 52, '91' || CAST(1000000 + i AS TEXT), '6' || CAST(10000000 + i AS TEXT), 'c' || "
        "CAST(i AS TEXT) || '@correo.es', 1 + i % 30 ",
        clientes));
    b.exec(bench::insertaSerie(
        d,
        "INSERT INTO CliMan (IDClienteMandato, IDCliente, IDTipoMandato, IDTipoPago, Nif, Titular, "
        "Entidad, Pdc, Sucursal, DigitoControl, Cuenta) SELECT i, i, 4, 2, CAST(10000000 + i AS "
        "TEXT) || 'A', 'Cliente ' || CAST(i AS TEXT), 1 + i % 60, 'ES12', 1000 + i % 900, 45, "
        "CAST(1000000000 + i AS TEXT) ",
        clientes));
    b.exec(bench::insertaSerie(
        d,
        "INSERT INTO Patrimo (IDPatrimonio, MatRef, Patrimonio, Via, Direccion, Postal, "
        "IDPoblacion, IDProvincia, IDUsoPatrimonio, IDClasePatrimonio) SELECT i, CAST(1000 + i AS "
        "TEXT) || '-BBB', 'Riesgo ' || CAST(i AS TEXT), 'CL', 'Mayor ' || CAST(i % 300 AS TEXT), "
        "'28001', 1 + i % 500, 1 + i % 52, 1 + i % 10, 1 + i % 10 ",
        objetos));
    const QString fecha = d == db::Dialect::SQLite
                              ? QStringLiteral("date('2015-01-01', '+' || (i % 3000) || ' day')")
                              : QStringLiteral("DATE '2015-01-01' + (i % 3000)");
    b.exec(bench::insertaSerie(
        d,
        "INSERT INTO Poliza (Codigo, Poliza, Clase, Compania, Ramo, Tomador, SubAgente, Cobrador, "
        "Proveedor, Inspector, IDPatrimonio, IDClienteMandato, Sit, ForPago, MotivoAnula, CobCia, "
        "CobBan, FecAlta, FechaCiclo, EfeRecibo, VtoRecibo, Prima, Bonifica, Impuesto, Consorcio, "
        "RecExt, Total, PrimaAnual, TotalAnual) SELECT i, 'P-' || CAST(i AS TEXT), 'I', 1 + i % "
        "50, 1 + i % 200, 1 + i % " +
            n(clientes) +
            ", 1 + i % 40, CASE WHEN i % 3 = 0 THEN 1 + i % 40 ELSE 0 END, i % 20, "
            "1 + i % 10, i, 1 + i % " +
            n(clientes) +
            ", CASE i % 4 WHEN 0 THEN 'P' WHEN 1 THEN 'A' ELSE 'V' END, 'A', CASE WHEN i % 4 = 1 "
            "THEN 1 + i % 5 ELSE 0 END, 0, i % 2, " +
            fecha + ", " + fecha + ", " + fecha + ", " + fecha +
            ", 100, 0, 6, 1, 0, 107, 100, 107 ",
        filas));
}

// The planner's statistics, as the data has them once loaded: SQLite takes them as the program
// does on a large file without them (when it opens the file, or after a batch of many rows);
// PostgreSQL's autoanalyze would soon run ANALYZE on the new rows.
void estadisticas(const char *nombre, db::Database &b)
{
    QElapsedTimer t;
    t.start();
    if (b.dialect() == db::Dialect::PostgreSQL)
        b.exec(QStringLiteral("ANALYZE"));
    else
        db::refreshPlannerStatistics(b);
    std::printf("%s: planner statistics taken in %.1f s\n", nombre, t.elapsed() / 1000.0);
    std::fflush(stdout);
}

void ejecuta(const char *nombre, const db::Location &datos, const db::Location &privado,
             const QString &dir, int filas)
{
    bench::AppBench base(datos, privado, dir);
    TDApp &app = base.app;

    QElapsedTimer carga;
    carga.start();
    llena(app.Base(), filas);
    std::printf("%s: %d policies written in %.1f s\n", nombre, filas, carga.elapsed() / 1000.0);
    std::fflush(stdout);
    estadisticas(nombre, app.Base());

    int filasVentana = 0;
    QString sentencia;
    db::Params valores;
    double picoVentana = 0;
    // The window's analysis of every policy with an entry date in 2015-2030.
    const auto analiza = [](TFormPolCompania &w) {
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.FrameFilHorFechaAlta->MaskEditD->setText(QStringLiteral("01/01/2015"));
        w.FrameFilHorFechaAlta->MaskEditA->setText(QStringLiteral("31/12/2030"));
        w.FrameFilHorFechaAlta->Valida();
        if (!w.Analizar())
            bench::falla("no rows");
    };
    const double ventana = bench::mejorMs(3, &picoVentana, [&] {
        TFormPolCompania w;
        analiza(w);
        filasVentana = w.LabelNum->text().toInt();
        sentencia = w.Sentencia();
        valores.clear();
        for (const auto &[k, v] : w.Condiciones().valores())
            valores.append({k, bench::almacenado(app.Base(), v)});
    });
    const bench::PrimeraPantallaCruda crudo =
        bench::primeraPantallaCruda(app.Base(), sentencia, valores);
    std::printf("%s: first screen of the analysis of %d policies %.0f ms; raw statement read whole "
                "(%d rows) %.0f ms, ratio %.2fx; raw first page and count %.0f ms, ratio %.2fx; "
                "analysis peak memory %.0f MB\n",
                nombre, filasVentana, ventana, crudo.filas, crudo.entera, ventana / crudo.entera,
                crudo.pagina, ventana / crudo.pagina, picoVentana);
    std::fflush(stdout);

    // Sorted by a calculated column, the years in force (the entry date against the moment of
    // the analysis): the window's sort, which reads its first page in that order and finds
    // the current row again, beside that first page written by hand in the same shape, and
    // beside the statement's own first page read raw. Either way the database works the value
    // out for every policy kept and sorts them; the statement read as it stands also joins
    // every policy first.
    TFormPolCompania w;
    analiza(w);
    double picoOrden = 0;
    QString ordenada;
    const double orden = bench::mejorMs(3, &picoOrden, [&] {
        w.Ordena(QStringLiteral("Vida"));
        if (!w.Mas().Paged())
            bench::falla("sorted in memory");
        ordenada = w.Sentencia();
    });
    {
        bench::Sentencias enviadas(app.Base());
        w.Ordena(QStringLiteral("Vida"));
        enviadas.planes(nombre, "the sort by years in force");
    }
    // The raw side written as the window reads such a page: the first fifty keys of the
    // policies kept, ordered by the same value over the policy's own entry date, then those
    // policies' rows with every join.
    static const QRegularExpression calculo(QStringLiteral("\\((.*)\\)\\s+AS\\s+tramonta_Vida\\b"));
    static const QRegularExpression fecAlta(QStringLiteral("\\bFecAlta\\b"));
    const QString vida = calculo.match(ordenada).captured(1).replace(fecAlta, QStringLiteral("p.FecAlta"));
    if (vida.isEmpty())
        bench::falla("no years in force in the statement");
    const QString sinOrden = ordenada.left(ordenada.lastIndexOf(QStringLiteral(" ORDER BY ")));
    const QString claves =
        QStringLiteral("SELECT p.Codigo FROM Poliza p WHERE p.Codigo>=0 AND p.FecAlta>=:c0 AND "
                       "p.FecAlta<=:c1 ORDER BY %1, p.Codigo LIMIT 50")
            .arg(vida);
    // PostgreSQL joins every row before a semi-join keeps the page's: the keys go as an array.
    const QString crudaPorClaves =
        QString::fromLatin1(app.Base().dialect() == db::Dialect::PostgreSQL
                                ? "SELECT * FROM (%1) t WHERE Codigo = ANY (ARRAY(%2)) ORDER BY "
                                  "tramonta_Vida, Codigo"
                                : "SELECT * FROM (%1) t WHERE Codigo IN (%2) ORDER BY "
                                  "tramonta_Vida, Codigo")
            .arg(sinOrden, claves);
    const double crudoOrden =
        bench::mejorMs(3, [&] { bench::leeCrudo(app.Base(), crudaPorClaves, valores); });
    // The same statement read as it stands, the database sorting every row it joins.
    const double crudoEntero = bench::mejorMs(
        3, [&] { bench::leeCrudo(app.Base(), ordenada + QStringLiteral(" LIMIT 50"), valores); });
    std::printf("%s: sorted by years in force (calculated) %.0f ms; raw first page in that order "
                "by its keys first %.0f ms, ratio %.2fx; raw statement's first page with every "
                "row joined before the sort %.0f ms, ratio %.2fx; sort peak memory %.0f MB\n",
                nombre, orden, crudoOrden, orden / crudoOrden, crudoEntero, orden / crudoEntero,
                picoOrden);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    ui::setAnswerHook([](const ui::MessageRequest &) { return int(ui::Ok); });
    const int filas = bench::filas(200000);
    QTemporaryDir dir;
    bench::enCadaBase(dir.path(), [filas](const char *nombre, const db::Location &datos,
                                          const db::Location &privado, const QString &carpeta) {
        ejecuta(nombre, datos, privado, carpeta, filas);
    });
    return 0;
}
