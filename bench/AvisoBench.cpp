// The selection of a payment notice over 200,000 pending receipts (TRAMONTA_BENCH_ROWS sets
// another size), each holder's name and address copied into its row, beside the same
// INSERT ... SELECT written by hand and run raw, in the same run; then the selection again,
// which adds nothing (every receipt is in the notice already), beside its raw form.

#include "ComunBench.h"
#include "receipts/AvisoCobro.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Times two ways of filling a payment notice from the same pending receipts and checks that both
// reach the expected count. llena builds one insurer, one sub-agent and n clients, policies and
// receipts that share the number i, then two empty notices. crudo fills notice 1 and
// AnadeRecibosAviso fills notice 2, so neither finds the other's rows. mide has to run the filling
// pair before the repeated pair, because the repeated pair measures a selection whose rows are
// already there.
void llena(db::Database &b, int n)
{
    b.exec(QStringLiteral("INSERT INTO Compania (Codigo, Compania) VALUES (1, 'Aseguradora')"));
    b.exec(QStringLiteral(
        "INSERT INTO Subagent (Codigo, Subagente, Estado) VALUES (1, 'Oficina', 'A')"));
    b.exec(QStringLiteral(
        "INSERT INTO Poblacio (Codigo, Provincia, Poblacion) VALUES (1, 28, 'Villa')"));
    const db::Params f = {{QStringLiteral(":f"), QDate(2025, 3, 1)}};
    b.exec(bench::insertaSerie(b.dialect(),
                               QStringLiteral("INSERT INTO Cliente (Codigo, Cliente, Apellidos, "
                                              "Nombre, Nif, Via, Direccion, Postal, Poblacion, "
                                              "Provincia) SELECT i, 'Cliente ' || i, 'Apellidos "
                                              "' || i, 'Nombre', '12345678Z', 'CL', 'Mayor 1', "
                                              "'28001', 1, 28 "),
                               n));
    b.exec(bench::insertaSerie(b.dialect(),
                               QStringLiteral("INSERT INTO Poliza (Codigo, Poliza, Compania, "
                                              "Tomador, SubAgente) SELECT i, 'POL-' || i, 1, i, "
                                              "1 "),
                               n));
    // Receipts 4, 8, 12 and so on get type 'P' and the others 'C'. The type list in crudo accepts
    // both, so its count must come to n.
    b.exec(bench::insertaSerie(b.dialect(),
                               QStringLiteral("INSERT INTO Recibo (Codigo, Poliza, Compania, "
                                              "Tomador, SubAgente, Efecto, Total, SitA, SitS, "
                                              "TipRec) SELECT i, i, 1, i, 1, :f, 100, 'P', 'P', "
                                              "CASE WHEN i % 4 = 0 THEN 'P' ELSE 'C' END "),
                               n),
           f);
    b.exec(QStringLiteral("INSERT INTO AviCob (Codigo, Titulo, Sit) VALUES (1, 'Marzo', 'P')"));
    b.exec(QStringLiteral("INSERT INTO AviCob (Codigo, Titulo, Sit) VALUES (2, 'Marzo', 'P')"));
}

// The engine's statements as a plain program would write them: the count, then the rows.
int crudo(db::Database &b, int aviso)
{
    const db::Params p = {
        {QStringLiteral(":s"), 1}, {QStringLiteral(":c"), 1}, {QStringLiteral(":aviso"), aviso}};
    // The count and the insert share this text, so they cannot drift apart in what they select.
    // The outer joins keep a receipt even when its client, town or province has no row; llena
    // itself adds no Provinci row.
    const QString desde = QStringLiteral(
        " FROM Recibo r INNER JOIN Poliza p ON p.Codigo = r.Poliza"
        " LEFT OUTER JOIN Cliente c ON c.Codigo = r.Tomador"
        " LEFT OUTER JOIN Poblacio pb ON pb.Codigo = c.Poblacion"
        " LEFT OUTER JOIN Provinci pv ON pv.Codigo = c.Provincia"
        " WHERE r.SubAgente = :s And r.Compania = :c And r.TipRec IN ('P', 'C', 'E', 'S')");
    // The count takes no notice of what is already in AviCobDe, so a repeated call still returns n
    // while inserting nothing.
    const int n = b.scalar(QStringLiteral("SELECT Count(*)") + desde, p).toInt();
    db::Transaction tx(b);
    // The Nif is cut to 9 characters and the town to 40; the '12345678Z' of llena is exactly 9
    // long and passes whole.
    b.exec(QStringLiteral("INSERT INTO AviCobDe (Aviso, Recibo, Apellidos, Nombre, Nif, Via, "
                          "Direccion, Postal, Poblacion, Provincia) SELECT :aviso, r.Codigo, "
                          "c.Apellidos, c.Nombre, substr(c.Nif, 1, 9), c.Via, c.Direccion, "
                          "c.Postal, substr(pb.Poblacion, 1, 40), pv.Provincia") +
               desde +
               QStringLiteral(" And NOT EXISTS (SELECT 1 FROM AviCobDe d WHERE d.Aviso = "
                              ":aviso AND d.Recibo = r.Codigo) ORDER BY r.Codigo"),
           p);
    tx.commit();
    return n;
}

void mide(const char *nombre, const db::Location &datos, const db::Location &, const QString &)
{
    db::Database b(QStringLiteral("DBSEG_%1").arg(QLatin1String(nombre)));
    b.open(datos);
    b.ensureSchema(db::Scope::Data);
    const int n = bench::filas(200000);
    llena(b, n);
    CriteriosAviso c;
    c.subagente = 1;
    c.compania = 1;
    const CondicionSeleccion cond = CondicionRecibosAviso(c);
    int crudos = 0, motor = 0;
    // One run only: a second would find the notice already filled and would time the other case.
    const double msCrudo = bench::mejorMs(1, [&] { crudos = crudo(b, 1); });
    double pico = 0;
    const double msMotor =
        bench::mejorMs(1, &pico, [&] { motor = AnadeRecibosAviso(b, 2, cond); });
    const double msCrudo2 = bench::mejorMs(1, [&] { crudo(b, 1); });
    const double msMotor2 = bench::mejorMs(1, [&] { AnadeRecibosAviso(b, 2, cond); });
    // Counted after the repeated selection, so a receipt added twice would make filas larger than
    // n.
    const int filas =
        b.scalar(QStringLiteral("SELECT Count(*) FROM AviCobDe WHERE Aviso = 2")).toInt();
    if (crudos != n || motor != n || filas != n)
        bench::falla("the notice does not hold every receipt once");
    std::printf("%s: %d receipts into a notice: raw %.0f ms, engine %.0f ms, %.2fx raw; "
                "selected again (nothing added): raw %.0f ms, engine %.0f ms, %.2fx raw; engine peak "
                "memory %.0f MB\n",
                nombre, n, msCrudo, msMotor, msMotor / msCrudo, msCrudo2, msMotor2,
                msMotor2 / msCrudo2, pico);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The directory is removed when dir goes out of scope, so the databases made in it do not
    // outlive the run.
    QTemporaryDir dir;
    bench::enCadaBase(dir.path(), mide);
    return 0;
}
