// The client list window over 1,000,000 clients: its word search ("Nombre/Nif/Marca/Tel/Mov/
// Fax/Correo/Dirección": every word in the name, brand, contact or address, or the whole text
// at the start of the tax number or a phone, or inside the e-mail) until its first page is on
// screen, beside the raw query of the statement the list sends for the same page and beside
// that statement as it was sent before the word index (timed once: it reads every client).
// SQLite always; PostgreSQL as well when TRAMONTA_TEST_PG holds a connection text. The window
// runs offscreen.

#include "AppBench.h"
#include "ListaBusquedaBench.h"

#include "clients/ListasClientes.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ProgramStyle.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kPagina = 50;
constexpr int kVeces = 3;
const char *const kModo = "Nombre/Nif/Marca/Tel/Mov/Fax/Correo/Dirección";

void llena(db::Database &b, int n)
{
    const db::Dialect d = b.dialect();
    b.exec(bench::insertaSerie(
        d,
        QStringLiteral(
            "INSERT INTO Cliente (Codigo, Cliente, Marca, Persona, Direccion, Nif, Telefono1, "
            "Movil, Email) SELECT i, 'Cliente ' || CAST((CAST(i AS BIGINT) * 7919) % 1000003 AS "
            "TEXT), 'Marca ' || CAST(i % 1000 AS TEXT), 'Persona ' || CAST(i % 5000 AS TEXT), "
            "'Avenida Andalucía ' || CAST(i % 300 AS TEXT), CAST(10000000 + i AS TEXT) || 'X', "
            "'9' || CAST(10000000 + i AS TEXT), '6' || CAST(20000000 + i AS TEXT), 'cliente' || "
            "CAST(i AS TEXT) || '@correo.es' "),
        n));
    // As an office's table stands a while after such a load: vacuumed by PostgreSQL, the
    // trigram indexes' pending entries taken in (searched one by one until then).
    if (d != db::Dialect::SQLite)
        b.exec(QStringLiteral("VACUUM ANALYZE Cliente"));
}

double mide(const std::function<void()> &f)
{
    return bench::mideMediana(kVeces, f);
}

// The list's statement for one page in its own order (by name).
QString sentencia(db::Database &b, const QString &where)
{
    const DeclaracionLista &d = DeclaracionClienteLista();
    const bool porFila = !d.consultaPagina.isEmpty() && b.dialect() == db::Dialect::PostgreSQL;
    return (porFila ? d.consultaPagina : d.consulta) + QLatin1Char(' ') + where +
           QStringLiteral(" ORDER BY %1, mas.Codigo LIMIT %2").arg(d.orden).arg(kPagina);
}

void ejecuta(const char *nombre, const db::Location &datos, const db::Location &privado,
             const QString &dir, int n)
{
    bench::AppBench base(datos, privado, dir);
    db::Database &b = base.app.Base();
    QElapsedTimer carga;
    carga.start();
    llena(b, n);
    std::printf("%s: %d clients written in %.1f s\n", nombre, n, carga.elapsed() / 1000.0);
    std::fflush(stdout);

    const QString modo = QString::fromUtf8(kModo);
    ModoLista const *m = nullptr;
    for (const ModoLista &x : DeclaracionClienteLista().modos)
        if (x.titulo == modo)
            m = &x;
    if (!m)
        bench::falla("modo");
    const struct
    {
        const char *etiqueta, *texto;
    } busquedas[] = {{"name's words", "cliente 4711"},     {"a number", "4711"},
                     {"brand's words", "marca 777"},       {"address words", "andalucia 299"},
                     {"a tax number's start", "10004711"}, {"inside an e-mail", "cliente471@"}};
    bench::Preparadas preparadas;
    for (const auto &q : busquedas) {
        const QString buscado = QString::fromUtf8(q.texto);
        TFormVenLista lista(DeclaracionClienteLista());
        lista.resize(1400, 900);
        lista.show();
        bench::procesaEventos();
        int vistas = 0;
        const double busca = bench::accionLista(nombre, q.etiqueta, b, lista, modo, buscado, mide,
                                                bench::procesaEventos, bench::leeVisibles, &vistas);
        db::Params params;
        const QString donde = m->condicion(buscado, params);
        const DeclaracionLista &decl = DeclaracionClienteLista();
        const QString consulta =
            !decl.consultaPagina.isEmpty() && b.dialect() == db::Dialect::PostgreSQL
                ? decl.consultaPagina
                : decl.consulta;
        const double cruda = mide([&] {
            bench::leePalabrasCrudo(
                preparadas, b, consulta, donde, params,
                [&](const QString &w) { return sentencia(b, w); }, 12);
        });
        int filasPlano = 0;
        const double plano = bench::mideUnaVez(
            [&] { filasPlano = bench::leeSinIndice(b, sentencia(b, donde), params, 12); });
        std::printf("%s: %s '%s' (%d rows shown): list %.2f ms, query %.2f ms, ratio %.2fx; "
                    "without the index %.2f ms (%d rows)\n",
                    nombre, q.etiqueta, q.texto, vistas, busca, cruda, busca / cruda, plano,
                    filasPlano);
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char **argv)
{
    return bench::mainLista(argc, argv, 1000000, ejecuta);
}
