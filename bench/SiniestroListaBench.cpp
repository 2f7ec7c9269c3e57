// The claim list window over 500,000 claims: the first page of "(Todos)" and a search by the
// insurer's claim number, plate or claim number, each until the rows are on screen, beside the
// plain query of the same statement reading the same 50 rows, printed as ratios. The same
// actions over one screen of rows first: what the table's size adds to each is printed beside
// twice the raw query. Each action's statements are counted (and their PostgreSQL plans
// printed when TRAMONTA_BENCH_PLANES is set). SQLite always; PostgreSQL as well when
// TRAMONTA_TEST_PG holds a connection text.

#include "ComunBench.h"
#include "ListaBusquedaBench.h"
#include "claims/FormSiniestroLista.h"
#include "core/Busqueda.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Permisos.h"
#include "core/PreparaDatos.h"
#include "core/inicio/NuevaInstalacion.h"
#include "platform/db/Database.h"
#include "platform/db/Dialect.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ProgramStyle.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <map>

namespace {

constexpr int kPagina = 50;
constexpr int kVeces = 9;

void llena(db::Database &b, int n, int clientes = 50000, int polizas = 100000)
{
    const db::Dialect d = b.dialect();
    b.exec(bench::insertaSerie(
        d,
        QStringLiteral("INSERT INTO Compania (Codigo, Compania) SELECT i, 'Compañía ' || "
                       "CAST(i AS TEXT) "),
        20));
    b.exec(bench::insertaSerie(
        d,
        QStringLiteral("INSERT INTO Cliente (Codigo, Cliente) SELECT i, 'CLIENTE ' || "
                       "CAST((CAST(i AS BIGINT) * 7919) % 100003 AS TEXT) "),
        clientes));
    b.exec(bench::insertaSerie(
        d,
        QStringLiteral("INSERT INTO Poliza (Codigo, Poliza, Compania, Tomador) SELECT i, "
                       "'POL-' || CAST(i AS TEXT), 1 + i % 20, 1 + i % %1 ")
            .arg(clientes),
        polizas));
    b.exec(bench::insertaSerie(
        d,
        QStringLiteral(
            "INSERT INTO Siniestr (Codigo, Tipo, Compania, Poliza, Tomador, "
            "Ramo, MatRef, Riesgo, FecSin, FecAlta, SinCia, Clave, Sit, "
            "Direccion) SELECT i, 'A', 1 + i % 20, 1 + i % %1, 1 + i % %2, "
            "0, CAST(1000 + i % 9000 AS TEXT) || '-BCD', 'Turismo', "
            "'2024-03-01', '2024-03-02', 'SC-' || CAST((CAST(i AS BIGINT) * 7919) % 1000003 AS "
            "TEXT), 0, CASE WHEN i % 3 = 0 THEN 'C' ELSE 'A' END, 'Calle "
            "Mayor' ")
            .arg(polizas)
            .arg(clientes),
        n));
    if (d == db::Dialect::PostgreSQL)
        b.exec(QStringLiteral("ANALYZE"));
}

void procesa()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

int leeVisibles(ui::DBGrid &g)
{
    QAbstractItemModel *m = g.model();
    int n = 0;
    const int ultima = std::min(m->rowCount(), kPagina);
    for (int r = 0; r < ultima; ++r, ++n)
        for (int c = 0; c < m->columnCount(); ++c) {
            const QVariant v = m->data(m->index(r, c));
            Q_UNUSED(v);
        }
    return n;
}

// The list's own statement read raw for one page (bench::leeCrudo).
using bench::Preparadas;
int leeCrudo(Preparadas &preparadas, db::Database &b, const QString &donde,
             const db::Params &params)
{
    return bench::leeCrudo(
        preparadas, b,
        ConsultaSiniestroLista() + QLatin1Char(' ') + donde +
            QStringLiteral(" ORDER BY mas.SinCia, mas.Codigo LIMIT %1").arg(kPagina),
        params, 36);
}

void ejecuta(const char *nombre, const db::Location &datos, const db::Location &privado,
             const QString &dir, int n)
{
    QDir().mkpath(dir + QStringLiteral("/Datos"));
    DatosInstalacion instalacion;
    instalacion.clave = QStringLiteral("clave");
    EscribeConfiguracionInicial(dir + QStringLiteral("/Datos/Tramonta.ini"), instalacion);
    DirDatos = dir + QStringLiteral("/Datos");
    DirPrivado = dir + QStringLiteral("/Privado");
    QDir().mkpath(DirPrivado);
    TDApp app;
    DApp = &app;
    if (!app.ConectaA(datos, privado))
        bench::falla("No se pudo conectar.");
    PreparaDatos(app.Base());
    LimpiaPermisos();
    UsuarioActual = 0;
    const QString porNumero = QStringLiteral("Nº siniestro cía/Nº siniestro/Mat. Ref.");
    // "(Todos)" and a number search until their rows are on screen, on the open window, and
    // the statements each sends, counted (with their plans when asked).
    struct Acciones
    {
        double todos = 0, busca = 0;
        int vistasTodos = 0, vistasBusca = 0;
    };
    const bench::MideMs mide = [](const std::function<void()> &f) {
        return bench::mejorMs(kVeces, f);
    };
    auto acciones = [&](TFormVenLista &lista, const QString &buscado) {
        Acciones a;
        a.todos = bench::accionLista(nombre, "(Todos)", app.Base(), lista, porNumero, {}, mide,
                                     procesa, leeVisibles, &a.vistasTodos);
        a.busca = bench::accionLista(nombre, "number search", app.Base(), lista, porNumero, buscado,
                                     mide, procesa, leeVisibles, &a.vistasBusca);
        return a;
    };

    // The same actions over one screen of rows, whose numbers all begin with SC-: what the
    // window costs whatever the table's size.
    Acciones pantalla;
    {
        auto *ventana = new TFormVenLista(DeclaracionSiniestroLista());
        ventana->resize(1400, 900);
        ventana->show();
        procesa();
        const ui::DBGrid &g = *ventana->DBAdvGridMas;
        const int filas = g.viewport()->height() / g.verticalHeader()->defaultSectionSize();
        llena(app.Base(), filas, 10, 20);
        pantalla = acciones(*ventana, QStringLiteral("sc-"));
        std::printf("%s: over one screen of rows (%d): (Todos) %.2f ms (%d rows shown), number "
                    "search %.2f ms (%d rows shown)\n",
                    nombre, filas, pantalla.todos, pantalla.vistasTodos, pantalla.busca,
                    pantalla.vistasBusca);
        ventana->close();
        procesa();
        for (const char *t : {"Siniestr", "Poliza", "Cliente", "Compania"})
            app.Base().exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    }

    QElapsedTimer carga;
    carga.start();
    llena(app.Base(), n);
    std::printf("%s: %d claims written in %.1f s\n", nombre, n, carga.elapsed() / 1000.0);
    std::fflush(stdout);

    // The window itself: built and shown until it waits for a number (nothing listed yet).
    double picoApertura = 0;
    const double apertura = bench::mejorMs(kVeces, &picoApertura, [&] {
        TFormVenLista l(DeclaracionSiniestroLista());
        l.resize(1400, 900);
        l.show();
        procesa();
    });
    std::printf("%s: window open (until it waits for a search) %.2f ms, peak %.1f MB\n", nombre,
                apertura, picoApertura);
    // The window frees itself on closing.
    auto *ventana = new TFormVenLista(DeclaracionSiniestroLista());
    TFormVenLista &lista = *ventana;
    lista.resize(1400, 900);
    lista.show();
    procesa();
    const QString texto = QStringLiteral("sc-4711");
    Preparadas preparadas;
    const Acciones todas = acciones(lista, texto);
    const double todosCrudo =
        bench::mejorMs(kVeces, [&] { leeCrudo(preparadas, app.Base(), QString(), {}); });
    std::printf("%s: (Todos) first page (%d rows): list %.2f ms, query %.2f ms, ratio %.2fx\n",
                nombre, todas.vistasTodos, todas.todos, todosCrudo, todas.todos / todosCrudo);

    // The list's own condition: the start of each number on the index of its fold.
    db::Params params;
    const db::Dialect d = app.Base().dialect();
    const QString donde = QStringLiteral("WHERE ") +
                          EmpiezaPorBusqueda(d, QStringLiteral("mas.SinCia"), texto, params,
                                             QStringLiteral("inicio")) +
                          QStringLiteral(" OR ") +
                          EmpiezaPorBusqueda(d, QStringLiteral("mas.MatRef"), texto, params,
                                             QStringLiteral("matref"));
    const double buscaCrudo =
        bench::mejorMs(kVeces, [&] { leeCrudo(preparadas, app.Base(), donde, params); });
    std::printf("%s: search '%s' (%d rows): list %.2f ms, query %.2f ms, ratio %.2fx\n", nombre,
                qPrintable(texto), todas.vistasBusca, todas.busca, buscaCrudo,
                todas.busca / buscaCrudo);
    std::printf("%s: the table's size adds: (Todos) %.2f ms (2x the query %.2f ms), number "
                "search %.2f ms (2x the query %.2f ms)\n",
                nombre, todas.todos - pantalla.todos, 2 * todosCrudo, todas.busca - pantalla.busca,
                2 * buscaCrudo);
    std::fflush(stdout);
    lista.close();
    procesa();
    DApp = nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    ui::setProgramStyle(); // as the program paints
    // No box may wait for a user (a search without rows, at a small size, says so).
    ui::setAnswerHook([](const ui::MessageRequest &) { return int(ui::Ok); });
    const int n = bench::filas(500000);
    QTemporaryDir dir;
    bench::enCadaBase(
        dir.path(), [n](const char *nombre, const db::Location &datos, const db::Location &privado,
                        const QString &carpeta) { ejecuta(nombre, datos, privado, carpeta, n); });
    return 0;
}
