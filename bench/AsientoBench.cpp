// The journal entry window over a year of one million entry lines: opening it (the first page
// of entries, the lines of the first one and its first line's sub-account) and LocalizaNumero,
// each beside the raw indexed queries that read the same rows, in the same run, printed as a
// ratio. The open is also timed over empty books and over a year of one entry: what the data
// adds to it (over a million lines less over empty books) is read against twice the raw
// query. SQLite always; PostgreSQL as well when TRAMONTA_TEST_PG holds a connection text.

#include "ComunBench.h"
#include "accounting/core/FormAsiento.h"
#include "core/Ejercicio.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ProgramStyle.h"

#include <QApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int kAnio = 2025;

// Ten lines per entry, numbered in order, dates over the year.
void llena(db::Database &libros, int n, int anio)
{
    const bool lite = libros.dialect() == db::Dialect::SQLite;
    const QString enero = QStringLiteral("%1-01-01").arg(anio);
    const QString fecha = lite ? QStringLiteral("date('%1', '+' || (i % 365) || ' days')").arg(enero)
                               : QStringLiteral("DATE '%1' + (i % 365)").arg(enero);
    libros.exec(bench::insertaSerie(libros.dialect(),
                                    QStringLiteral("INSERT INTO Asi (Codigo, Asiento, Tipo, Fecha, "
                                                   "Titulo) SELECT i, i + 1, 'N', %1, "
                                                   "'Asiento de prueba' ")
                                        .arg(fecha),
                                    n / 10));
    const QString fechaLinea =
        lite ? QStringLiteral("date('%1', '+' || (((i - 1) / 10 + 1) % 365) || ' days')").arg(enero)
             : QStringLiteral("DATE '%1' + (((i - 1) / 10 + 1) % 365)").arg(enero);
    libros.exec(bench::insertaSerie(
        libros.dialect(),
        QStringLiteral("INSERT INTO Asiento (Codigo, Asiento, Fecha, Cuenta, Concepto, D, H) "
                       "SELECT i, (i - 1) / 10 + 1, %1, CAST(4300000000 + (i * 37) % 3001 AS "
                       "TEXT), 'Concepto', CASE WHEN i % 2 = 0 THEN 10 ELSE 0 END, CASE WHEN i "
                       "% 2 = 1 THEN 10 ELSE 0 END ")
            .arg(fechaLinea),
        n));
    libros.exec(QStringLiteral("INSERT INTO Cuenta (Cuenta, Titulo, Aux) SELECT DISTINCT Cuenta, "
                               "'Subcuenta', 1 FROM Asiento"));
    if (!lite) {
        libros.exec(QStringLiteral("ANALYZE %1.Asi").arg(libros.location().schema));
        libros.exec(QStringLiteral("ANALYZE %1.Asiento").arg(libros.location().schema));
    }
}

// What the window shows beside an entry's lines: the first line's sub-account, its title and
// its balance.
void leeSubcuenta(db::Database &libros, const db::ResultSet &lineas)
{
    if (lineas.rows.isEmpty())
        return;
    const int cuenta = lineas.columnIndex(QStringLiteral("Cuenta"));
    QStringList sumas;
    for (int m = 1; m <= 12; ++m)
        sumas << QStringLiteral("COALESCE(D%1,0)-COALESCE(H%1,0)").arg(m);
    libros.select(QStringLiteral("SELECT Titulo, %1 FROM Cuenta WHERE Cuenta = :c")
                      .arg(sumas.join(QLatin1Char('+'))),
                  {{QStringLiteral(":c"), lineas.rows.first().value(cuenta)}});
}

// The window's open as the user waits for it, best of a number of runs: built (and
// destroyed); built, shown, laid out and painted offscreen; and with its list page shown for
// the first time on top of that.
struct Apertura
{
    double hecha = 0, vista = 0, lista = 0;
};

Apertura abreVentana(int veces, double *picoMb = nullptr)
{
    auto procesa = [] {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    };
    Apertura a;
    a.hecha = bench::mejorMs(veces, picoMb, [&] { TFormAsiento f; });
    a.vista = bench::mejorMs(veces, [&] {
        TFormAsiento f;
        f.show();
        procesa();
    });
    a.lista = bench::mejorMs(veces, [&] {
        TFormAsiento f;
        f.show();
        procesa();
        f.Paginas->setCurrentIndex(1);
        procesa();
    });
    return a;
}

// The books the window is opened over: the year's full books, empty books and a year of one
// entry, each a year of its own.
constexpr int kAnioVacio = kAnio - 1, kAnioUno = kAnio - 2;

void mide(const char *nombre, db::Database &dbseg, int n)
{
    QElapsedTimer t;
    t.start();
    db::Database dbemp(QStringLiteral("DBEMP"));
    for (int anio : {kAnioVacio, kAnioUno})
        if (!CreaEjercicio(dbseg, anio, TipoPlanPorDefecto(anio), false))
            throw db::Error(QStringLiteral("Ejercicio %1 no creado.").arg(anio));
    AbreEjercicio(dbseg, dbemp, kAnioUno, false);
    llena(dbemp, 10, kAnioUno);
    AbreEjercicio(dbseg, dbemp, kAnio, false);
    llena(dbemp, n, kAnio);
    std::printf("%s: durability %s\n", nombre, qPrintable(bench::durabilidad(dbemp)));
    std::printf("%s: %d lines written in %.1f s\n", nombre, n, t.elapsed() / 1000.0);
    std::fflush(stdout);

    // The open over each of the three books in turns, so that the machine's load (other
    // programs) falls alike on each: the best of every turn. The first opens of the process
    // make what Qt keeps for every window (fonts, glyphs, styles): not the data's.
    abreVentana(10);
    constexpr int kVueltas = 5, kVeces = 5;
    Apertura vacia{1e18, 1e18, 1e18}, pocas = vacia, mucha = vacia;
    double picoAbre = 0;
    for (int v = 0; v < kVueltas; ++v)
        for (const auto &[anio, mejor] : {std::pair{kAnioVacio, &vacia}, std::pair{kAnioUno, &pocas},
                                          std::pair{kAnio, &mucha}}) {
            AbreEjercicio(dbseg, dbemp, anio, false);
            double pico = 0;
            const Apertura a = abreVentana(kVeces, &pico);
            mejor->hecha = std::min(mejor->hecha, a.hecha);
            mejor->vista = std::min(mejor->vista, a.vista);
            mejor->lista = std::min(mejor->lista, a.lista);
            if (anio == kAnio)
                picoAbre = std::max(picoAbre, pico);
        }
    // The window reads a page of 50 entries and one more, to know whether there are more.
    const int pagina = 51;
    // In the order of the index, as the window reads it: on PostgreSQL ascending puts nulls
    // last unless told, and the index (nulls first, as SQLite orders) would not serve.
    const QString orden = dbemp.dialect() == db::Dialect::PostgreSQL
                              ? QStringLiteral("Asiento NULLS FIRST, Codigo")
                              : QStringLiteral("Asiento, Codigo");

    // First page of entries and the lines of the first one.
    const double crudoAbre = bench::mejorMs(kVueltas * kVeces, [&] {
        const db::ResultSet cab =
            dbemp.select(QStringLiteral("SELECT Codigo, Asiento, Tipo, Fecha, Titulo, TD, ND, Veri "
                                        "FROM Asi ORDER BY %1 LIMIT %2")
                             .arg(orden)
                             .arg(pagina));
        leeSubcuenta(dbemp, dbemp.select(QStringLiteral("SELECT * FROM Asiento WHERE Asiento "
                                                        "= :a ORDER BY Codigo"),
                                         {{QStringLiteral(":a"), cab.rows.first().value(0)}}));
    });
    double picoBusca = 0;
    const double ventanaAbre = mucha.hecha;
    // Entries spread over the year, found by number.
    QList<int> numeros;
    for (int i = 0; i < 20; ++i)
        numeros << 2 + int(QRandomGenerator::global()->bounded(n / 10));
    const double crudoBusca = bench::mejorMs(3, [&] {
        for (int num : numeros) {
            const db::ResultSet cab = dbemp.select(
                QStringLiteral("SELECT Codigo, Asiento, Tipo, Fecha, Titulo, TD, ND, Veri FROM Asi "
                               "WHERE Asiento = :n ORDER BY Codigo LIMIT 1"),
                {{QStringLiteral(":n"), num}});
            leeSubcuenta(dbemp, dbemp.select(QStringLiteral("SELECT * FROM Asiento WHERE "
                                                            "Asiento = :a ORDER BY Codigo"),
                                             {{QStringLiteral(":a"), cab.rows.first().value(0)}}));
        }
    });
    bench::Pico pico;
    TFormAsiento f;
    const double ventanaBusca = bench::mejorMs(3, [&] {
        for (int num : numeros) {
            f.LocalizaNumero(num);
            if (f.Asi().FieldByName(QStringLiteral("Asiento")).AsInteger() != num)
                throw db::Error(QStringLiteral("Asiento %1 no encontrado.").arg(num));
        }
    });
    picoBusca = pico.mb();
    std::printf("%s: open (first page) raw %.2f ms, window built %.2f ms, ratio %.2fx; window "
                "peak memory %.0f MB\n",
                nombre, crudoAbre, ventanaAbre, ventanaAbre / crudoAbre, picoAbre);
    const struct
    {
        const char *que;
        double vacia, pocas, mucha;
    } aperturas[] = {{"built", vacia.hecha, pocas.hecha, mucha.hecha},
                     {"shown and painted", vacia.vista, pocas.vista, mucha.vista},
                     {"with its list page", vacia.lista, pocas.lista, mucha.lista}};
    // The goal: what the data's size adds to the open stays under twice the raw query.
    for (const auto &a : aperturas)
        std::printf("%s: open %s: empty books %.2f ms, one entry %.2f ms, %d lines %.2f ms; "
                    "the data adds %.2f ms against 2x raw %.2f ms: goal %s\n",
                    nombre, a.que, a.vacia, a.pocas, n, a.mucha, a.mucha - a.vacia,
                    2 * crudoAbre, a.mucha - a.vacia < 2 * crudoAbre ? "met" : "NOT met");
    std::printf("%s: LocalizaNumero x%d raw %.2f ms, window %.2f ms, ratio %.2fx; window peak "
                "memory %.0f MB\n",
                nombre, int(numeros.size()), crudoBusca, ventanaBusca, ventanaBusca / crudoBusca,
                picoBusca);
    // The two grids painted again once the window is up over the full year, each alone: what
    // painting a screen of their rows costs, steadier than the opens' difference.
    {
        TFormAsiento v;
        v.show();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        const double lineas = bench::mejorMs(41, [&] { v.GridLineas->viewport()->repaint(); });
        v.Paginas->setCurrentIndex(1);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        const double lista = bench::mejorMs(41, [&] { v.GridLista->viewport()->repaint(); });
        std::printf("%s: painted again (best of 41): the lines' grid %.2f ms, the list page's "
                    "grid %.2f ms\n",
                    nombre, lineas, lista);
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::setProgramStyle(); // as the program paints
    const int n = bench::filas(1000000);
    QTemporaryDir dir;
    const QString datos = QDir(dir.path()).filePath(QStringLiteral("Datos"));
    const QString privado = QDir(dir.path()).filePath(QStringLiteral("Privado"));
    QDir().mkpath(datos);
    QDir().mkpath(privado);
    db::Database dbtmp(QStringLiteral("DBTMP"));
    db::Location tmpLoc = db::Location::sqlite(privado);
    tmpLoc.shared = false;
    dbtmp.open(tmpLoc);
    dbtmp.ensureSchema(db::Scope::Private);

    {
        db::Database lite(QStringLiteral("DBSEG"));
        lite.open(db::Location::sqlite(datos));
        lite.ensureSchema(db::Scope::Data);
        if (!CreaEjercicio(lite, kAnio, TipoPlanPorDefecto(kAnio), false))
            return 1;
        mide("SQLite", lite, n);
    }

    const QString pgConn = QString::fromLocal8Bit(qgetenv("TRAMONTA_TEST_PG"));
    if (!pgConn.isEmpty()) {
        const QString esquema =
            QStringLiteral("bench%1datos")
                .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
        db::Database pg(QStringLiteral("DBSEG_PG"));
        pg.open(db::Location::postgres(pgConn, esquema));
        pg.ensureSchema(db::Scope::Data);
        if (!CreaEjercicio(pg, kAnio, TipoPlanPorDefecto(kAnio), false))
            return 1;
        mide("PostgreSQL", pg, n);
        for (int a : {kAnio, kAnioVacio, kAnioUno})
            pg.exec(QStringLiteral("DROP SCHEMA %1 CASCADE")
                        .arg(UbicacionEjercicio(pg.location(), a, false).schema));
        pg.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(esquema));
    }
    return 0;
}
