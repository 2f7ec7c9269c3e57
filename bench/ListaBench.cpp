// The insurers' list window over 1,000,000 insurers: the first page shown when the list
// opens from the main window, and Ctrl+End to the last page, each beside the plain query
// that reads the same 50 rows (ORDER BY ... LIMIT 50, and its reverse) in the same run,
// printed as ratios. SQLite always; PostgreSQL as well when TRAMONTA_TEST_PG holds a
// connection text. The window runs offscreen.

#include "AppBench.h"
#include "ListaBusquedaBench.h"
#include "core/Acciones.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Permisos.h"
#include "core/inicio/FormInicio.h"
#include "core/inicio/NuevaInstalacion.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ProgramStyle.h"
#include "ui/FormVenLista.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

int filas()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("TRAMONTA_BENCH_ROWS", &ok);
    return ok && n > 0 ? n : 1000000;
}
constexpr int kPagina = 50;
constexpr int kVeces = 15;
// The window's opens are compared to a fraction of a millisecond, on a machine others share:
// more runs, so that their medians hold still.
constexpr int kVecesVentana = 41;
const char *const kColumnas =
    "Codigo, Estado, Cif, Compania, Marca, Direccion, Telefono1, Movil, Email";

// Names out of key order, so that the name index is not the key's.
void llena(db::Database &b, int n)
{
    const bool lite = b.dialect() == db::Dialect::SQLite;
    const QString serie = lite ? QStringLiteral("WITH RECURSIVE g(i) AS (SELECT 1 UNION ALL "
                                                "SELECT i + 1 FROM g WHERE i < %1) ")
                               : QString();
    const QString desde =
        lite ? QStringLiteral("FROM g") : QStringLiteral("FROM generate_series(1, %1) AS g(i)");
    b.exec((serie +
            QStringLiteral("INSERT INTO Compania (%2) SELECT i, CASE WHEN i % 10 = 0 THEN 'C' "
                           "ELSE 'A' END, 'A' || CAST(10000000 + i AS TEXT), 'Compañía ' || "
                           "CAST((CAST(i AS BIGINT) * 7919) % 1000003 AS TEXT), 'Marca ' || CAST(i "
                           "% 97 AS TEXT), "
                           "'Calle Mayor ' || CAST(i % 300 AS TEXT), '91' || CAST(1000000 + i AS "
                           "TEXT), '6' || CAST(10000000 + i AS TEXT), 'cia' || CAST(i AS TEXT) || "
                           "'@correo.es' ") +
            desde)
               .arg(n)
               .arg(QLatin1String(kColumnas)));
    if (!lite)
        b.exec(QStringLiteral("ANALYZE Compania"));
}

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Each run timed alone (preparar is not timed); the median of veces in milliseconds.
double mide(const std::function<void()> &preparar, const std::function<void()> &f,
            int veces = kVeces)
{
    std::vector<double> t;
    for (int i = 0; i < veces; ++i) {
        if (preparar)
            preparar();
        QElapsedTimer reloj;
        reloj.start();
        f();
        t.push_back(double(reloj.nsecsElapsed()) / 1e6);
    }
    return mediana(t);
}

using bench::leeVisibles;

int leeCrudo(db::Database &b, const QString &orden)
{
    QSqlQuery q(b.connection());
    q.setForwardOnly(true);
    q.exec(QStringLiteral("SELECT %1 FROM Compania ORDER BY %2 LIMIT %3")
               .arg(QLatin1String(kColumnas), orden)
               .arg(kPagina));
    int n = 0;
    while (q.next()) {
        for (int c = 0; c < 9; ++c) {
            const QVariant v = q.value(c);
            Q_UNUSED(v);
        }
        ++n;
    }
    return n;
}

void procesa()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

TFormVenLista *listaAbierta(TFormInicio &inicio)
{
    for (QMdiSubWindow *s : inicio.MDIArea->subWindowList())
        if (auto *l = qobject_cast<TFormVenLista *>(s->widget()))
            return l;
    return nullptr;
}

void cierraListas(TFormInicio &inicio)
{
    for (QMdiSubWindow *s : inicio.MDIArea->subWindowList())
        s->close();
    procesa();
}

// Counts the paints of the list grid's rows (its viewport), wherever they come from.
struct CuentaPintadas : QObject
{
    int pintadas = 0;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            if (auto *g = qobject_cast<ui::DBGrid *>(o->parent()); g && g->viewport() == o)
                ++pintadas;
        return false;
    }
};

void ejecuta(const char *nombre, const db::Location &datos, const db::Location &privado,
             const QString &dir, int n)
{
    bench::AppBench base(datos, privado, dir);
    TDApp &app = base.app;

    {
        TFormInicio inicio;
        inicio.resize(1280, 800);
        inicio.show();
        procesa();
        cierraListas(inicio);
        const AbridorAccion abre = AbridorDe(QStringLiteral("ActionCompania"));
        int filasVistas = 0;
        // The open in its parts, each run's: the window built and its first page read (the
        // action), laid out and painted (the events it posts), and the shown rows read.
        std::vector<double> partes[3];
        std::vector<double> pintadas;
        CuentaPintadas cuenta;
        qApp->installEventFilter(&cuenta);
        auto abreHastaVer = [&] {
            cuenta.pintadas = 0;
            QElapsedTimer t;
            t.start();
            abre(inicio);
            const qint64 t1 = t.nsecsElapsed();
            procesa();
            const qint64 t2 = t.nsecsElapsed();
            filasVistas = leeVisibles(*listaAbierta(inicio)->DBAdvGridMas);
            const qint64 t3 = t.nsecsElapsed();
            partes[0].push_back(t1 / 1e6);
            partes[1].push_back((t2 - t1) / 1e6);
            partes[2].push_back((t3 - t2) / 1e6);
        };
        // Before the next open: what the last one left to paint later is counted, not timed.
        auto cierra = [&] {
            if (listaAbierta(inicio)) {
                procesa();
                pintadas.push_back(cuenta.pintadas);
            }
            cierraListas(inicio);
        };
        auto muestraPartes = [&](const char *sobre) {
            std::printf("%s: open over %s: built and first page read %.2f ms, laid out and "
                        "painted %.2f ms (the grid's rows painted %.0f times), shown rows read "
                        "%.2f ms\n",
                        nombre, sobre, mediana(partes[0]), mediana(partes[1]), mediana(pintadas),
                        mediana(partes[2]));
            for (auto &p : partes)
                p.clear();
            pintadas.clear();
        };
        // The window alone: the same opening over an empty table (once first, untimed, so
        // that neither side pays the first opening's warm-up).
        abreHastaVer();
        cierraListas(inicio);
        for (auto &p : partes)
            p.clear();
        const double vacia = mide(cierra, abreHastaVer, kVecesVentana);
        procesa();
        pintadas.push_back(cuenta.pintadas);
        muestraPartes("an empty table");
        // Exactly the rows that fit in the grid: more rows painted, but no scroll bar and no
        // more rows in the table than on screen.
        double unaPantalla = 0;
        {
            const ui::DBGrid &g = *listaAbierta(inicio)->DBAdvGridMas;
            const int pantalla = g.viewport()->height() / g.verticalHeader()->defaultSectionSize();
            cierraListas(inicio);
            llena(app.Base(), pantalla);
            unaPantalla = mide(cierra, abreHastaVer, kVecesVentana);
            procesa();
            pintadas.push_back(cuenta.pintadas);
            muestraPartes("one screen of rows");
            std::printf("%s: open over one screen of rows (%d, %d shown): %.2f ms; over an "
                        "empty table %.2f ms\n",
                        nombre, pantalla, filasVistas, unaPantalla, vacia);
            cierraListas(inicio);
            app.Base().exec(QStringLiteral("DELETE FROM Compania"));
        }
        cierraListas(inicio);

        QElapsedTimer carga;
        carga.start();
        llena(app.Base(), n);
        std::printf("%s: %d insurers written in %.1f s\n", nombre, n, carga.elapsed() / 1000.0);
        std::fflush(stdout);

        // Opening the list from the main window until its first page is on screen.
        bench::Pico pico;
        const double primera = mide(cierra, abreHastaVer, kVecesVentana);
        const double picoMb = pico.mb();
        procesa();
        pintadas.push_back(cuenta.pintadas);
        muestraPartes("the full table");
        const double primeraCruda =
            mide({}, [&] { leeCrudo(app.Base(), QStringLiteral("Codigo")); });
        std::printf("%s: first page (%d rows shown): list %.2f ms (%.2f ms of it the window "
                    "over an empty table), query %.2f ms, peak %.1f MB\n",
                    nombre, filasVistas, primera, vacia, primeraCruda, picoMb);

        // Ctrl+End on the open list's grid until the last page is on screen.
        TFormVenLista *l = listaAbierta(inicio);
        if (!l) {
            abre(inicio);
            procesa();
            l = listaAbierta(inicio);
        }
        ui::DBGrid &g = *l->DBAdvGridMas;
        // Painting the shown rows again, alone: what a paint costs once the window is up.
        const double pinta = mide({}, [&] { g.viewport()->repaint(); });
        std::printf("%s: the open grid's rows painted again %.2f ms\n", nombre, pinta);
        // The scroll bar a grid shows only once it holds more rows than fit: painted alone.
        const double barra = mide({}, [&] { g.verticalScrollBar()->repaint(); });
        std::printf("%s: the open grid's vertical scroll bar painted again %.2f ms\n", nombre,
                    barra);
        auto tecla = [&](Qt::Key k) {
            QKeyEvent e(QEvent::KeyPress, k, Qt::ControlModifier);
            QCoreApplication::sendEvent(&g, &e);
            procesa();
        };
        const double ultima = mide([&] { tecla(Qt::Key_Home); },
                                   [&] {
                                       tecla(Qt::Key_End);
                                       filasVistas = leeVisibles(g);
                                   });
        const int codigoFinal = l->claveActual();
        // The list's own rows without the window: its table opened again and read for 50
        // rows from the start, and from the end backwards.
        auto lee = [](db::Dataset &d) {
            for (int c = 0; c < d.FieldCount(); ++c) {
                const QString t = d.Fields(c).DisplayText();
                Q_UNUSED(t);
            }
        };
        // The grid is let go of the rows meanwhile: each row moved to would scroll it.
        db::Dataset &datos = l->datos();
        db::DataSource *fuente = g.dataSource();
        g.setDataSource(nullptr);
        const double datosPrimera = mide({}, [&] {
            datos.Close();
            datos.Open();
            for (int i = 0; i < kPagina && !datos.Eof(); ++i, datos.Next())
                lee(datos);
        });
        const double datosUltima =
            mide([&] { datos.First(); },
                 [&] {
                     datos.Last();
                     for (int i = 0; i < kPagina && !datos.Bof(); ++i, datos.Prior())
                         lee(datos);
                 });
        g.setDataSource(fuente);
        const double ultimaCruda =
            mide({}, [&] { leeCrudo(app.Base(), QStringLiteral("Codigo DESC")); });
        std::printf("%s: last page (%d rows shown, current %d): list %.2f ms, query %.2f ms\n",
                    nombre, filasVistas, codigoFinal, ultima, ultimaCruda);
        std::printf("%s: the list's table alone: first 50 rows %.2f ms, last 50 rows %.2f ms\n",
                    nombre, datosPrimera, datosUltima);
        std::printf("%s: ratio to the plain query: window first page %.2fx (less the empty "
                    "window %.2fx), Ctrl+End %.2fx; table first 50 %.2fx, last 50 %.2fx\n",
                    nombre, primera / primeraCruda, (primera - vacia) / primeraCruda,
                    ultima / ultimaCruda, datosPrimera / primeraCruda, datosUltima / ultimaCruda);
        std::fflush(stdout);
        cierraListas(inicio);

        // The empty window once more, now that the table is emptied again: the machine (and
        // the server's or the disk's work after the load) is then as it was for the full one.
        // PostgreSQL's DELETE would leave a million dead rows for the first page to step over
        // until the table is vacuumed; TRUNCATE empties it as the table was before the load.
        app.Base().exec(app.Base().dialect() == db::Dialect::SQLite
                            ? QStringLiteral("DELETE FROM Compania")
                            : QStringLiteral("TRUNCATE Compania"));
        abreHastaVer();
        cierraListas(inicio);
        for (auto &p : partes)
            p.clear();
        pintadas.clear();
        const double vaciaDespues = mide(cierra, abreHastaVer, kVecesVentana);
        procesa();
        pintadas.push_back(cuenta.pintadas);
        muestraPartes("the table emptied again");
        cierraListas(inicio);
        // The goal: what the table's rows add to the window's open stays under twice the raw
        // page. One screen of rows tells the rows painted from the rows in the table.
        const double vaciaMedia = (vacia + vaciaDespues) / 2;
        const double diferencia = primera - vaciaMedia;
        std::printf("%s: the open over %d rows less the open over an empty table (%.2f ms "
                    "before the load, %.2f ms after): %.2f ms (%.2f ms of it one screen of rows "
                    "painted, %.2f ms the rest of the table); twice the raw page %.2f ms: goal "
                    "%s\n",
                    nombre, n, vacia, vaciaDespues, diferencia, unaPantalla - vacia,
                    primera - unaPantalla, 2 * primeraCruda,
                    diferencia < 2 * primeraCruda ? "met" : "not met");
        std::fflush(stdout);
        FormInicio = nullptr;
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    ui::setProgramStyle(); // as the program paints
    const int n = filas();
    QTemporaryDir dir;
    bench::enCadaBase(
        dir.path(), [n](const char *nombre, const db::Location &datos, const db::Location &privado,
                        const QString &carpeta) { ejecuta(nombre, datos, privado, carpeta, n); });
    return 0;
}
