// The policy list window over 1,000,000 policies: "(Todos)" until its first page is on
// screen, a search by policy number (a prefix of the number, which the whole number also
// compares with the internal code), one by the start of a plate and word searches in the
// holder's name and the insured object, each beside the raw query of the statement the list
// sends, reading the same 50 rows in the same run, printed as ratios (and a word search beside
// its statement as sent before the word index, which reads every row of its table); the raw query
// of the statement with every name joined as well. The same actions over one screen of rows first:
// what the table's size adds to each is printed beside twice the raw query. Each action's
// statements are counted (and their PostgreSQL plans printed when TRAMONTA_BENCH_PLANES is
// set). SQLite always; PostgreSQL as well when TRAMONTA_TEST_PG holds a connection text. The
// window runs offscreen.

#include "AppBench.h"
#include "ListaBusquedaBench.h"

#include "core/Busqueda.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Permisos.h"
#include "core/inicio/NuevaInstalacion.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ProgramStyle.h"
#include "policies/FormPolizaLista.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <vector>

namespace {

constexpr int kPagina = 50;
constexpr int kVeces = 3;

void llena(db::Database &b, int n)
{
    const db::Dialect d = b.dialect();
    b.exec(bench::insertaSerie(d,
                               QStringLiteral("INSERT INTO Compania (Codigo, Compania) SELECT i, "
                                              "'Compañía ' || CAST(i AS TEXT) "),
                               50));
    b.exec(bench::insertaSerie(
        d,
        QStringLiteral("INSERT INTO Cliente (Codigo, Cliente) SELECT i, "
                       "'Cliente ' || CAST((CAST(i AS BIGINT) * 7919) % 100003 AS TEXT) "),
        n / 10));
    b.exec(bench::insertaSerie(
        d,
        QStringLiteral("INSERT INTO Patrimo (IDPatrimonio, IDCliente, Patrimonio, MatRef, "
                       "Direccion) SELECT i, i % %1 + 1, 'Riesgo ' || CAST(i AS TEXT), "
                       "CAST(1000 + i AS TEXT) || 'ABC', 'Calle ' || CAST(i % 300 AS TEXT) ")
            .arg(n / 10),
        n));
    // Numbers out of key order, so that the number's order is not the key's.
    b.exec(bench::insertaSerie(
               d,
               QStringLiteral(
                   "INSERT INTO Poliza (Codigo, Poliza, Clase, Compania, Tomador, "
                   "IDPatrimonio, Sit, FecAlta) SELECT i, 'P' || CAST(1000000 + (CAST(i AS BIGINT) "
                   "* 7919) "
                   "% 1000003 AS TEXT), 'I', i % 50 + 1, i % %1 + 1, i, CASE WHEN i % 7 = 0 "
                   "THEN 'A' ELSE 'V' END, DATE '2020-01-01' ")
                   .arg(n / 10),
               n)
               .replace(QStringLiteral("DATE '2020-01-01'"),
                        d == db::Dialect::SQLite ? QStringLiteral("'2020-01-01'")
                                                 : QStringLiteral("DATE '2020-01-01'")));
    if (d != db::Dialect::SQLite)
        for (const char *t : {"Poliza", "Cliente", "Patrimo", "Compania"})
            b.exec(QStringLiteral("ANALYZE %1").arg(QLatin1String(t)));
}

using bench::leeVisibles;
using bench::mediana;

double mide(const std::function<void()> &f)
{
    return bench::mideMediana(kVeces, f);
}

void procesa()
{
    bench::procesaEventos();
}

// The list's own statement read raw for one page (bench::leeCrudo): the one it sends in its own
// order (on PostgreSQL with the names it only shows looked up by row), or (`unida`) the one
// with every name joined, which a sort by a name sends.
using bench::Preparadas;
QString sentencia(db::Database &b, const QString &where, bool unida = false)
{
    const DeclaracionLista &d = DeclaracionPolizaLista();
    const bool porFila = !unida && b.dialect() == db::Dialect::PostgreSQL;
    return (porFila ? d.consultaPagina : d.consulta) + QLatin1Char(' ') + where +
           QStringLiteral(" ORDER BY mas.Poliza, mas.Codigo LIMIT %1").arg(kPagina);
}

int leeCrudo(Preparadas &preparadas, db::Database &b, const QString &where,
             const db::Params &params, bool unida = false)
{
    return bench::leeCrudo(preparadas, b, sentencia(b, where, unida), params, 18);
}

// The condition the list's mode `titulo` makes of `texto`.
QString condicion(const QString &titulo, const QString &texto, db::Params &params)
{
    for (const ModoLista &m : DeclaracionPolizaLista().modos)
        if (m.titulo == titulo)
            return m.condicion(texto, params);
    bench::falla("modo");
}

// Saving a policy with its insured object as the windows do, each save its own transaction
// (the object and the policy inserted, then the object's description and address changed):
// the mean time of one save, from code `desde` on.
constexpr int kGuardados = 100;
double guardaPolizas(db::Database &b, int desde)
{
    QElapsedTimer reloj;
    reloj.start();
    for (int i = 0; i < kGuardados; ++i) {
        const int codigo = desde + i;
        const db::Params p{{QStringLiteral("c"), codigo},
                           {QStringLiteral("t"), QStringLiteral("Vivienda de %1").arg(codigo)},
                           {QStringLiteral("d"), QStringLiteral("Calle Mayor %1").arg(codigo)},
                           {QStringLiteral("m"), QStringLiteral("%1XYZ").arg(codigo)},
                           {QStringLiteral("n"), QStringLiteral("N%1").arg(codigo)}};
        {
            db::Transaction t(b);
            b.exec(QStringLiteral("INSERT INTO Patrimo (IDPatrimonio, IDCliente, Patrimonio, "
                                  "Descripcion, MatRef, Direccion) VALUES (:c, 1, :t, :t, :m, "
                                  ":d)"),
                   p);
            b.exec(QStringLiteral("INSERT INTO Poliza (Codigo, Poliza, Clase, Compania, Tomador, "
                                  "IDPatrimonio, Sit) VALUES (:c, :n, 'I', 1, 1, :c, 'V')"),
                   {p[0], p[4]});
            t.commit();
        }
        db::Transaction t(b);
        b.exec(QStringLiteral("UPDATE Patrimo SET Patrimonio = :t, Direccion = :d WHERE "
                              "IDPatrimonio = :c"),
               {p[0],
                {QStringLiteral("t"), QStringLiteral("Local de %1").arg(codigo)},
                {QStringLiteral("d"), QStringLiteral("Plaza Nueva %1").arg(codigo)}});
        t.commit();
    }
    return double(reloj.nsecsElapsed()) / 1e6 / kGuardados;
}

// Takes the word index of the insured objects away: on SQLite its triggers, on PostgreSQL its
// trigram indexes.
void quitaIndicePalabras(db::Database &b)
{
    if (b.dialect() == db::Dialect::SQLite) {
        for (const char *t : {"Patrimo_Pal_i", "Patrimo_Pal_u", "Patrimo_Pal_d"})
            b.exec(QStringLiteral("DROP TRIGGER %1").arg(QLatin1String(t)));
        return;
    }
    for (const auto &f : b.select(QStringLiteral("SELECT indexname FROM pg_indexes WHERE "
                                                 "schemaname = :s AND indexname LIKE "
                                                 "'patrimo\\_%\\_tri'"),
                                  {{QStringLiteral("s"), b.schemaName().toLower()}})
                             .rows)
        b.exec(QStringLiteral("DROP INDEX %1.%2").arg(b.schemaName(), f[0].toString()));
}

void ejecuta(const char *nombre, const db::Location &datos, const db::Location &privado,
             const QString &dir, int n)
{
    bench::AppBench base(datos, privado, dir);
    TDApp &app = base.app;

    {
        Preparadas preparadas;
        // The window itself: built and shown until it waits for a number (nothing listed yet).
        // The first open of the process apart: it loads Qt's image plugins and lays out the
        // fonts once for the whole program (the other database's side finds them loaded).
        auto abreVentana = [&] {
            TFormVenLista l(DeclaracionPolizaLista());
            l.resize(1400, 900);
            l.show();
            procesa();
        };
        QElapsedTimer primeraVez;
        primeraVez.start();
        abreVentana();
        const double primera = double(primeraVez.nsecsElapsed()) / 1e6;
        // "(Todos)" and a number search until their rows are on screen, on a window of its
        // own over the table as it is.
        const QString texto = QStringLiteral("P10001");
        struct Acciones
        {
            double todos = 0, busca = 0;
            int vistasTodos = 0, vistasBusca = 0;
        };
        const QString porNumero = QStringLiteral("Nº póliza+certificado/Nº contrato");
        auto acciones = [&](const QString &buscado) {
            Acciones a;
            TFormVenLista lista(DeclaracionPolizaLista());
            lista.resize(1400, 900);
            lista.show();
            procesa();
            a.todos = bench::accionLista(nombre, "(Todos)", app.Base(), lista, porNumero, {}, mide,
                                         procesa, leeVisibles, &a.vistasTodos);
            a.busca = bench::accionLista(nombre, "number search", app.Base(), lista, porNumero,
                                         buscado, mide, procesa, leeVisibles, &a.vistasBusca);
            return a;
        };

        // The same actions over one screen of rows, whose numbers all begin with P1: what
        // the window costs whatever the table's size.
        Acciones pantalla;
        {
            TFormVenLista l(DeclaracionPolizaLista());
            l.resize(1400, 900);
            l.show();
            procesa();
            const ui::DBGrid &g = *l.DBAdvGridMas;
            const int filas = g.viewport()->height() / g.verticalHeader()->defaultSectionSize();
            llena(app.Base(), filas);
            pantalla = acciones(QStringLiteral("P1"));
            std::printf("%s: over one screen of rows (%d): (Todos) %.2f ms (%d rows shown), "
                        "number search %.2f ms (%d rows shown)\n",
                        nombre, filas, pantalla.todos, pantalla.vistasTodos, pantalla.busca,
                        pantalla.vistasBusca);
            for (const char *t : {"Poliza", "Patrimo", "Cliente", "Compania"})
                app.Base().exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        }

        QElapsedTimer carga;
        carga.start();
        llena(app.Base(), n);
        std::printf("%s: %d policies written in %.1f s\n", nombre, n, carga.elapsed() / 1000.0);
        std::fflush(stdout);

        bench::Pico pico;
        const double apertura = mide(abreVentana);
        std::printf("%s: window open (until it waits for a search) %.2f ms (first in the "
                    "process %.2f ms), peak %.1f MB\n",
                    nombre, apertura, primera, pico.mb());
        const Acciones todas = acciones(texto);
        const double todosCrudo = mide([&] { leeCrudo(preparadas, app.Base(), QString(), {}); });
        std::printf("%s: (Todos), first page (%d rows shown): list %.2f ms, query %.2f ms, "
                    "ratio %.2fx\n",
                    nombre, todas.vistasTodos, todas.todos, todosCrudo, todas.todos / todosCrudo);

        // A number's beginning: every policy numbered P10001..., on the index of the
        // number's fold.
        db::Params busqueda;
        const QString donde = QStringLiteral("WHERE (") +
                              EmpiezaPorBusqueda(app.Base().dialect(), QStringLiteral("mas.Poliza"),
                                                 texto, busqueda, QStringLiteral("numero")) +
                              QLatin1Char(')');
        const double buscaCruda = mide([&] { leeCrudo(preparadas, app.Base(), donde, busqueda); });
        std::printf("%s: number search (%d rows shown): list %.2f ms, query %.2f ms, ratio "
                    "%.2fx\n",
                    nombre, todas.vistasBusca, todas.busca, buscaCruda, todas.busca / buscaCruda);
        // What the table's size adds to each action, against twice the raw query.
        std::printf("%s: the table's size adds: (Todos) %.2f ms (2x the query %.2f ms), number "
                    "search %.2f ms (2x the query %.2f ms)\n",
                    nombre, todas.todos - pantalla.todos, 2 * todosCrudo,
                    todas.busca - pantalla.busca, 2 * buscaCruda);
        // The same two read raw through the statement with every name joined.
        std::printf("%s: raw with every name joined: (Todos) %.2f ms, number search %.2f ms\n",
                    nombre, mide([&] { leeCrudo(preparadas, app.Base(), QString(), {}, true); }),
                    mide([&] { leeCrudo(preparadas, app.Base(), donde, busqueda, true); }));
        std::fflush(stdout);

        // A plate's beginning (every object whose reference starts with 100050: 11 of them), in
        // upper case on both sides, and word searches, served by the word index (on SQLite the
        // rows its FTS5 table finds, on PostgreSQL the trigram indexes), each against the same
        // statement read raw and against the statement as it was sent before the index, which
        // reads every row of the table it searches (timed once).
        struct Busqueda
        {
            const char *etiqueta, *modo, *texto;
            bool palabras = true;
        };
        const Busqueda busquedas[] = {
            {"plate search", "Matrícula/Referencia", "100050", false},
            {"holder's words", "Tomador", "cliente 4711"},
            {"object's words", "Riesgo asegurado", "riesgo 99999"},
            {"object's word", "Riesgo asegurado", "99999"},
            {"object's address", "Dirección riesgo asegurado", "calle 299"},
            {"object's address", "Dirección riesgo asegurado", "calle 123"},
            {"object's address", "Dirección riesgo asegurado", "calle 29"}};
        const bench::MideMs unaVez = bench::mideUnaVez;
        for (const Busqueda &b : busquedas) {
            const QString modo = QString::fromUtf8(b.modo), buscado = QString::fromUtf8(b.texto);
            TFormVenLista lista(DeclaracionPolizaLista());
            lista.resize(1400, 900);
            lista.show();
            procesa();
            int vistas = 0;
            const double busca = bench::accionLista(nombre, b.etiqueta, app.Base(), lista, modo,
                                                    buscado, mide, procesa, leeVisibles, &vistas);
            db::Params params;
            const QString donde = condicion(modo, buscado, params);
            const double cruda = mide([&] {
                if (!b.palabras) {
                    leeCrudo(preparadas, app.Base(), donde, params);
                    return;
                }
                const DeclaracionLista &decl = DeclaracionPolizaLista();
                bench::leePalabrasCrudo(
                    preparadas, app.Base(),
                    app.Base().dialect() == db::Dialect::PostgreSQL ? decl.consultaPagina
                                                                    : decl.consulta,
                    donde, params, [&](const QString &w) { return sentencia(app.Base(), w); }, 18);
            });
            if (!b.palabras) {
                std::printf("%s: %s '%s' (%d rows shown): list %.2f ms, query %.2f ms, ratio "
                            "%.2fx\n",
                            nombre, b.etiqueta, b.texto, vistas, busca, cruda, busca / cruda);
                std::fflush(stdout);
                continue;
            }
            int filasPlano = 0;
            const double plano = unaVez([&] {
                filasPlano =
                    bench::leeSinIndice(app.Base(), sentencia(app.Base(), donde), params, 18);
            });
            std::printf("%s: %s '%s' (%d rows shown): list %.2f ms, query %.2f ms, ratio "
                        "%.2fx; without the index %.2f ms (%d rows)\n",
                        nombre, b.etiqueta, b.texto, vistas, busca, cruda, busca / cruda, plano,
                        filasPlano);
            std::fflush(stdout);
        }

        // Saves with the word index, three rounds of their own codes, then three more once
        // the objects' index is taken away; the median round of each.
        // As an office's data stands: PostgreSQL's vacuum has taken the load in (the trigram
        // index's pending entries among it), which would otherwise fall on the first saves.
        if (app.Base().dialect() == db::Dialect::PostgreSQL)
            for (const char *t : {"Patrimo", "Poliza"})
                app.Base().exec(QStringLiteral("VACUUM ANALYZE %1").arg(QLatin1String(t)));
        std::vector<double> con, sin;
        for (int r = 0; r < 3; ++r)
            con.push_back(guardaPolizas(app.Base(), n + 1 + r * kGuardados));
        quitaIndicePalabras(app.Base());
        for (int r = 3; r < 6; ++r)
            sin.push_back(guardaPolizas(app.Base(), n + 1 + r * kGuardados));
        const double conIndice = mediana(con), sinIndice = mediana(sin);
        std::printf("%s: saving a policy with its object: %.2f ms with the word index, %.2f ms "
                    "without, ratio %.2fx\n",
                    nombre, conIndice, sinIndice, conIndice / sinIndice);
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char **argv)
{
    return bench::mainLista(argc, argv, 1000000, ejecuta);
}
