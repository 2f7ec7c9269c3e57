// The receipt report by insurer over 1,000,000 receipts with every join filled (policies,
// insured objects, holders, products, parties): the window's analysis (statement, bound
// criteria, calculated fields, totals) beside the raw query of the same statement read
// column by column in the same run, printed as a ratio. SQLite always; PostgreSQL as well
// when TRAMONTA_TEST_PG holds a connection text. The window runs offscreen.

#include "AppBench.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Permisos.h"
#include "core/inicio/NuevaInstalacion.h"
#include "platform/db/PlannerStats.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"
#include "receipts/FormRecInforme.h"
#include "ui/FrameFilHorFecha.h"

#include <QApplication>
#include <QLabel>
#include <QDir>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Each table is filled by one INSERT ... SELECT over a series numbered i, so the rows are made
// inside the database and not sent one by one. References to other tables are mostly written as 1
// + i % count, which stays within 1..count for any i: with 50 insurers, i = 49 gives 50 and i = 50
// gives 1. The counts in those expressions must match the sizes used to fill the parent tables, or
// the report's joins find no row.
void llena(db::Database &b, int n)
{
    const db::Dialect d = b.dialect();
    // For n = 1,000,000 this gives 100,000 policies and 50,000 clients. The floor of 1 matters for
    // small runs: n = 5 divides down to 0, and i % 0 is an error in PostgreSQL and NULL in SQLite.
    const int polizas = std::max(1, n / 10), clientes = std::max(1, n / 20);
    b.exec(bench::insertaSerie(d,
                               "INSERT INTO Compania (Codigo, Compania) SELECT i, 'Compañía ' "
                               "|| CAST(i AS TEXT) ",
                               50));
    b.exec(bench::insertaSerie(d,
                               "INSERT INTO Subagent (Codigo, Subagente) SELECT i, 'Sub ' || "
                               "CAST(i AS TEXT) ",
                               40));
    // Product 7 gets insurer 8, group '1017' and type 'D'; the groups run from '1010' to '1029'.
    b.exec(bench::insertaSerie(d,
                               "INSERT INTO Ramo (Codigo, Ramo, Compania, Grupo, Tipo) SELECT "
                               "i, 'Producto ' || CAST(i AS TEXT), 1 + i % 50, '10' || "
                               "CAST(10 + i % 20 AS TEXT), CASE WHEN i % 2 = 0 THEN 'A' ELSE "
                               "'D' END ",
                               200));
    b.exec(bench::insertaSerie(d,
                               "INSERT INTO Cliente (Codigo, Cliente, Telefono1) SELECT i, "
                               "'Cliente ' || CAST(i AS TEXT), '91' || CAST(1000000 + i AS "
                               "TEXT) ",
                               clientes));
    // As many insured objects as policies, under the same i, so that IDPatrimonio = i in the next
    // statement finds its row.
    b.exec(bench::insertaSerie(d,
                               "INSERT INTO Patrimo (IDPatrimonio, MatRef, Patrimonio, Via, "
                               "Direccion, Postal) SELECT i, CAST(1000 + i AS TEXT) || '-BBB', "
                               "'Riesgo ' || CAST(i AS TEXT), 'C', 'Mayor ' || CAST(i % 300 AS "
                               "TEXT), '28001' ",
                               polizas));
    b.exec(bench::insertaSerie(d,
                               "INSERT INTO Poliza (Codigo, Poliza, Compania, Ramo, Tomador, "
                               "IDPatrimonio, Sit) SELECT i, 'P-' || CAST(i AS TEXT), 1 + i % "
                               "50, 1 + i % 200, 1 + i % " +
                                   QString::number(clientes) + ", i, 'V' ",
                               polizas));
    // The start dates run from 2024-01-01 to 2024-12-30 (i % 365 reaches 364 and 2024 is a leap
    // year), so the date filter set in ejecuta takes in every receipt. SQLite has no date type and
    // needs date() with a '+N day' text, while PostgreSQL adds an integer to a DATE.
    b.exec(bench::insertaSerie(
        d,
        "INSERT INTO Recibo (Codigo, Poliza, Compania, Ramo, Tomador, Subagente, Cobrador, "
        "Efecto, Vto, SitA, SitS, TipRec, ForPago, Prima, Bonifica, Total, ComA, PorA, IRA, RetA, "
        "Anticipo, CobCia, CobBan) SELECT i, 1 + i % " +
            QString::number(polizas) + ", 1 + i % 50, 1 + i % 200, 1 + i % " +
            QString::number(clientes) +
            ", 1 + i % 40, CASE WHEN i % 3 = 0 THEN 1 + i % 40 ELSE 0 END, " +
            (d == db::Dialect::SQLite
                 ? QStringLiteral("date('2024-01-01', '+' || (i % 365) || ' day')")
                 : QStringLiteral("DATE '2024-01-01' + (i % 365)")) +
            ", " +
            (d == db::Dialect::SQLite
                 ? QStringLiteral("date('2025-01-01', '+' || (i % 365) || ' day')")
                 : QStringLiteral("DATE '2025-01-01' + (i % 365)")) +
            ", CASE WHEN i % 4 = 0 THEN 'P' ELSE 'C' END, 'C', 'C', 'A', 100, 0, 110, 10, 10, 1.5, "
            "15, 0, i % 2, 0 ",
        n));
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

// The order is fixed: load, statistics, window, raw read. The window's run leaves its statement
// and its bound values in sentencia and valores, and the raw read then uses exactly those, so both
// sides answer the same question.
void ejecuta(const char *nombre, const db::Location &datos, const db::Location &privado,
             const QString &dir, int n)
{
    bench::AppBench base(datos, privado, dir);
    TDApp &app = base.app;

    QElapsedTimer carga;
    carga.start();
    llena(app.Base(), n);
    std::printf("%s: %d receipts written in %.1f s\n", nombre, n, carga.elapsed() / 1000.0);
    std::fflush(stdout);
    estadisticas(nombre, app.Base());

    int filasVentana = 0;
    QString sentencia;
    db::Params valores;
    double picoVentana = 0;
    // The lambda builds a new window each time it is called, so no run starts from the rows or
    // totals of the one before.
    const double ventana = bench::mejorMs(3, &picoVentana, [&] {
        TFormRecCompania w;
        // The window lives on the stack; with this attribute on, closing it would make Qt delete
        // an object that was never allocated with new.
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.FrameFilHorFechaEfecto->MaskEditD->setText(QStringLiteral("01/01/2024"));
        w.FrameFilHorFechaEfecto->MaskEditA->setText(QStringLiteral("31/12/2024"));
        w.FrameFilHorFechaEfecto->Valida();
        if (!w.Analizar())
            bench::falla("no rows");
        filasVentana = w.LabelNum->text().toInt();
        sentencia = w.Sentencia();
        // Without the clear, a repeated run would append the same names again and the raw query
        // would get duplicate parameters.
        valores.clear();
        for (const auto &[k, v] : w.Condiciones().valores())
            valores.append({k, bench::almacenado(app.Base(), v)});
    });
    const bench::PrimeraPantallaCruda crudo =
        bench::primeraPantallaCruda(app.Base(), sentencia, valores);
    // Both ratios divide the window's time by a raw time, so 900 ms against 300 ms prints 3.00x
    // and a larger figure means a slower window.
    std::printf("%s: first screen of the analysis of %d receipts %.0f ms; raw statement read whole "
                "(%d rows) %.0f ms, ratio %.2fx; raw first page and count %.0f ms, ratio %.2fx; "
                "analysis peak memory %.0f MB\n",
                nombre, filasVentana, ventana, crudo.filas, crudo.entera, ventana / crudo.entera,
                crudo.pagina, ventana / crudo.pagina, picoVentana);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin when QApplication is constructed, so the variable must be set
    // before that. A value already present in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    // Messages are answered Ok in code, since nobody can press a button on an offscreen window.
    ui::setAnswerHook([](const ui::MessageRequest &) { return int(ui::Ok); });
    const int n = bench::filas(1000000);
    // The directory is deleted when this object is destroyed, so it has to outlive the runs below
    // that keep their files in it.
    QTemporaryDir dir;
    bench::enCadaBase(
        dir.path(), [n](const char *nombre, const db::Location &datos, const db::Location &privado,
                        const QString &carpeta) { ejecuta(nombre, datos, privado, carpeta, n); });
    return 0;
}
