// A correspondence batch filled with 10,000 clients (TRAMONTA_BENCH_ROWS sets another size),
// as a list's "Incluir todos en ..." or a report's "Llevar resultados a correspondencia" do,
// each client's data read with its names and copied into a recipient row by one INSERT ...
// SELECT, then every row refreshed from its client ("Actualizar todos los clientes"); beside a
// plain program doing the same reads and writes with statements prepared once, in one
// transaction each, in the same run, printed as ratios. SQLite always; PostgreSQL as well when
// TRAMONTA_TEST_PG holds a connection text.

#include "AppBench.h"
#include "messaging/correspondence/Correspondencia.h"

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

// The client with its names resolved through their codes.
const char *const kDesde =
    "FROM Cliente c LEFT OUTER JOIN Profesio f ON f.Codigo = c.Profesion "
    "LEFT OUTER JOIN tblPais pa ON pa.IDPais = c.IDPais LEFT OUTER JOIN Provinci pr ON "
    "pr.Codigo = c.Provincia LEFT OUTER JOIN Poblacio po ON po.Codigo = c.Poblacion ";

void llena(db::Database &b, int n)
{
    b.exec(QStringLiteral("INSERT INTO Poblacio (Codigo, Provincia, Poblacion) VALUES (990001, "
                          "28, 'Villa de pruebas')"));
    b.exec(bench::insertaSerie(
        b.dialect(),
        QStringLiteral("INSERT INTO Cliente (Codigo, Cliente, Nombre, Apellidos, Nif, Via, "
                       "Direccion, Postal, Poblacion, Provincia, Movil, Email) SELECT i, "
                       "'Cliente ' || i, 'Nombre', 'Apellidos ' || i, '12345678Z', 'CL', "
                       "'Mayor ' || i, '28001', 990001, 28, '600000000', 'c@example.com' "),
        n));
    b.exec(QStringLiteral("INSERT INTO Correspo (Codigo, Titulo, Sit) VALUES (1, 'Lote', 'P')"));
    if (b.dialect() == db::Dialect::PostgreSQL)
        b.exec(QStringLiteral("ANALYZE %1.Cliente").arg(b.location().schema));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int n = bench::filas(10000);
    QTemporaryDir dir;
    bench::enCadaBase(dir.path(), [&](const char *nombre, const db::Location &datos,
                                      const db::Location &privado, const QString &carpeta) {
        bench::AppBench a(datos, privado, carpeta);
        db::Database &b = a.app.Base();
        llena(b, n);
        double pico = 0;
        const double motor = bench::mejorMs(1, &pico, [&] {
            db::Transaction t(b);
            for (int c = 1; c <= n; ++c)
                AnadeClienteCorrespondencia(1, c, c, 0, 0);
            t.commit();
        });
        const double motorAct = bench::mejorMs(1, [&] { ActualizaClientesCorrespondencia(1); });
        b.exec(QStringLiteral("DELETE FROM CorDet"));

        // One INSERT ... SELECT per client, texts cut to the recipient's widths.
        bench::Preparada inserta(
            b, QStringLiteral(
                   "INSERT INTO CorDet (Cor, Medio, Enviado, Cliente, Poliza, Recibo, Siniestro, "
                   "Nombre, Apellidos, Nif, Persona, Via, Direccion, Postal, Telefono1, "
                   "Telefono2, Fax, Movil, Email, Profesion, Pais, Provincia, Poblacion) "
                   "SELECT 1, 'C', ?, c.Codigo, ?, 0, 0, NULLIF(RTRIM(SUBSTR(c.Nombre, 1, 25)), "
                   "''), NULLIF(RTRIM(SUBSTR(c.Apellidos, 1, 50)), ''), "
                   "NULLIF(RTRIM(SUBSTR(c.Nif, 1, 9)), ''), NULLIF(RTRIM(SUBSTR(c.Persona, 1, "
                   "60)), ''), NULLIF(RTRIM(SUBSTR(c.Via, 1, 2)), ''), "
                   "NULLIF(RTRIM(SUBSTR(c.Direccion, 1, 60)), ''), NULLIF(RTRIM(SUBSTR(c.Postal, "
                   "1, 20)), ''), NULLIF(RTRIM(SUBSTR(c.Telefono1, 1, 15)), ''), "
                   "NULLIF(RTRIM(SUBSTR(c.Telefono2, 1, 15)), ''), NULLIF(RTRIM(SUBSTR(c.Fax, 1, "
                   "15)), ''), NULLIF(RTRIM(SUBSTR(c.Movil, 1, 15)), ''), "
                   "NULLIF(RTRIM(SUBSTR(c.Email, 1, 50)), ''), NULLIF(RTRIM(SUBSTR(f.Profesion, "
                   "1, 40)), ''), NULLIF(RTRIM(SUBSTR(pa.Pais, 1, 20)), ''), "
                   "NULLIF(RTRIM(SUBSTR(pr.Provincia, 1, 20)), ''), "
                   "NULLIF(RTRIM(SUBSTR(po.Poblacion, 1, 40)), '') ") +
                   QString::fromLatin1(kDesde) + QStringLiteral("WHERE c.Codigo = ?"));
        auto fila = [](QSqlQuery &q, int desde) {
            QVector<QVariant> v;
            for (int i = desde; i < desde + 16; ++i)
                v << q.value(i);
            return v;
        };
        const double crudo = bench::mejorMs(1, [&] {
            b.begin();
            for (int c = 1; c <= n; ++c)
                inserta.fila(b, {false, c, c});
            b.commit();
        });
        // The client's code is read too, for the row's key.
        bench::Preparada todos(b, QStringLiteral("SELECT c.Codigo, c.Nombre, c.Apellidos, c.Nif, "
                                                 "c.Persona, c.Via, c.Direccion, c.Postal, "
                                                 "c.Telefono1, c.Telefono2, c.Fax, c.Movil, "
                                                 "c.Email, f.Profesion, pa.Pais, pr.Provincia, "
                                                 "po.Poblacion ") +
                                      QString::fromLatin1(kDesde) +
                                      QStringLiteral("WHERE c.Codigo IN (SELECT d.Cliente FROM "
                                                     "CorDet d WHERE d.Cor = ?)"));
        bench::Preparada actualiza(
            b, QStringLiteral("UPDATE CorDet SET Nombre = ?, Apellidos = ?, Nif = ?, Persona = ?, "
                              "Via = ?, Direccion = ?, Postal = ?, Telefono1 = ?, Telefono2 = ?, "
                              "Fax = ?, Movil = ?, Email = ?, Profesion = ?, Pais = ?, "
                              "Provincia = ?, Poblacion = ? WHERE Cor = 1 AND Cliente = ?"));
        const double crudoAct = bench::mejorMs(1, [&] {
            todos.fila(b, {1});
            std::vector<QVector<QVariant>> filas;
            while (todos.q.next())
                filas.push_back(fila(todos.q, 1) << todos.q.value(0));
            todos.q.finish();
            b.begin();
            for (const QVector<QVariant> &v : filas)
                actualiza.fila(b, v);
            b.commit();
        });
        std::printf("%s: %d clients into a batch: raw %.0f ms, engine %.0f ms, ratio %.2f; "
                    "refreshed: raw %.0f ms, engine %.0f ms, ratio %.2f; engine peak memory "
                    "%.0f MB\n",
                    nombre, n, crudo, motor, motor / crudo, crudoAct, motorAct,
                    motorAct / crudoAct, pico);
    });
    return 0;
}
