// A bank remittance of 50,000 charges (TRAMONTA_BENCH_ROWS sets another size): the receipts
// selected into it, collected, given their sequence types and written as a SEPA file, then
// another remittance written as a Norma 19 file; beside a plain query of the same rows
// formatted into the same records and written raw, in the same run, printed as ratios.
// SQLite always; PostgreSQL as well when TRAMONTA_TEST_PG holds a connection text.

#include "core/Configuracion.h"
#include "platform/db/Database.h"
#include "receipts/FicheroRemesa.h"
#include "receipts/Remesa.h"
#include "receipts/Sepa.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>

namespace {

int filas()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("TRAMONTA_BENCH_ROWS", &ok);
    return ok && n > 0 ? n : 50000;
}

// One client, mandate, insured object, policy and pending bank receipt per row.
void llena(db::Database &b, int n)
{
    const bool lite = b.dialect() == db::Dialect::SQLite;
    const QString serie = lite ? QStringLiteral("WITH RECURSIVE g(i) AS (SELECT 1 UNION ALL "
                                                "SELECT i + 1 FROM g WHERE i < %1) ")
                                     .arg(n)
                               : QString();
    const QString desde = lite ? QStringLiteral(" FROM g")
                               : QStringLiteral(" FROM generate_series(1, %1) AS g(i)").arg(n);
    const QString fecha = lite ? QStringLiteral("'%1'") : QStringLiteral("DATE '%1'");
    b.exec(QStringLiteral(
        "INSERT INTO Compania (Codigo, Compania, LiqDia) VALUES (1, 'Aseguradora', 30)"));
    b.exec(QStringLiteral("INSERT INTO Ramo (Codigo, Ramo, Compania) VALUES (1, 'Autos', 1)"));
    b.exec(QStringLiteral(
        "INSERT INTO Subagent (Codigo, Subagente, Estado) VALUES (1, 'Oficina', 'A')"));
    b.exec(serie +
           QStringLiteral("INSERT INTO Cliente (Codigo, Cliente, Via, Direccion, Postal) SELECT i, "
                          "'Cliente de pruebas ' || i, 'CL', 'Mayor 1', '28001'") +
           desde);
    b.exec(serie +
           QStringLiteral("INSERT INTO CliMan (IDClienteMandato, IDCliente, FechaMandato, "
                          "IDTipoMandato, IDTipoPago, Firmado, Cancelado, Titular, NumeroCuenta) "
                          "SELECT i, i, %1, 4, 2, 1, 0, 'Titular ' || i, "
                          "'ES9121000418450200051332'")
               .arg(fecha.arg(QStringLiteral("2024-01-01"))) +
           desde);
    b.exec(serie +
           QStringLiteral("INSERT INTO Patrimo (IDPatrimonio, IDCliente, Tipo, Patrimonio, MatRef) "
                          "SELECT i, i, 'V', 'Turismo', '1234ABC'") +
           desde);
    b.exec(serie +
           QStringLiteral("INSERT INTO Poliza (Codigo, Poliza, Compania, Ramo, Tomador, SubAgente, "
                          "IDClienteMandato, IDPatrimonio, Entidad, CobBan, CobCia) SELECT i, "
                          "'POL-' || i, 1, 1, i, 1, i, i, 2100, 1, 0") +
           desde);
    b.exec(
        serie +
        QStringLiteral("INSERT INTO Recibo (Codigo, Poliza, Compania, Ramo, Tomador, SubAgente, "
                       "RecCia, Efecto, Vto, Prima, Bonifica, Impuesto, Consorcio, RecExt, Total, "
                       "Cobrado, Entrega, SitA, SitS, TipRec, CobBan, CobCia) SELECT i, i, 1, 1, "
                       "i, 1, 'RC-' || i, %1, %2, 90 + (i % 50), 0, 9, 1, 0, 100 + (i % 50), 0, 0, "
                       "'P', 'P', 'P', 1, 0")
            .arg(fecha.arg(QStringLiteral("2025-03-01")), fecha.arg(QStringLiteral("2026-03-01"))) +
        desde);
    for (int codigo : {1, 2})
        b.exec(QStringLiteral(
                   "INSERT INTO RecBan (Codigo, Titulo, Fecha, IDTipoMandato, Pdc, Entidad, "
                   "Sucursal, Control, Cuenta, Sufijo, Imputa, Sit, Gasto, Cta) VALUES (:c, "
                   "'Prueba', :f, :t, 'ES91', 2100, 418, 45, 200051332, 0, :i, 'P', 0, "
                   "'5720000001')"),
               {{QStringLiteral(":c"), codigo},
                {QStringLiteral(":f"), QDate(2025, 3, 5)},
                {QStringLiteral(":t"), codigo == 1 ? kSepaCore : kNorma19},
                {QStringLiteral(":i"), QDate(2025, 3, 10)}});
    if (!lite)
        for (const char *t : {"Cliente", "CliMan", "Patrimo", "Poliza", "Recibo"})
            b.exec(
                QStringLiteral("ANALYZE %1.%2").arg(b.location().schema, QString::fromLatin1(t)));
}

// The same records from one plain query, formatted by hand and written in one piece.
qint64 crudo(db::Database &b, const QString &ruta)
{
    const db::ResultSet rs = b.select(QStringLiteral(
        "SELECT r.Codigo, r.Total, m.IDClienteMandato, m.FechaMandato, m.NumeroCuenta, m.Titular, "
        "p.Poliza AS NumPoliza, pat.Patrimonio FROM Recibo r INNER JOIN Poliza p ON p.Codigo = "
        "r.Poliza "
        "INNER JOIN Patrimo pat ON pat.IDPatrimonio = p.IDPatrimonio "
        "INNER JOIN CliMan m ON m.IDClienteMandato = p.IDClienteMandato ORDER BY r.Codigo"));
    QByteArray datos;
    datos.reserve((rs.rows.size() + 5) * 602);
    qint64 suma = 0;
    for (int i = 0; i < rs.rows.size(); ++i) {
        const QVector<QVariant> &f = rs.rows[i];
        const qint64 cent = rs.money(i, 1).roundedCents().raw() / 100;
        suma += cent;
        const QString l = QStringLiteral("0319143003") + RellenaDerecha(f.value(0).toString(), 35) +
                          RellenaDerecha(f.value(2).toString(), 35) + QStringLiteral("FRST    ") +
                          QString::number(cent).rightJustified(11, QLatin1Char('0')) +
                          f.value(3).toDate().toString(QStringLiteral("yyyyMMdd")) +
                          QString(11, QLatin1Char(' ')) +
                          RellenaDerecha(f.value(5).toString(), 70) +
                          QString(214, QLatin1Char(' ')) + QStringLiteral("A") +
                          RellenaDerecha(f.value(4).toString(), 34) + QString(4, QLatin1Char(' ')) +
                          RellenaDerecha(QStringLiteral("Póliza: ") + f.value(6).toString() +
                                             QLatin1Char(' ') + f.value(7).toString(),
                                         140);
        datos += RellenaDerecha(l, 600).toLatin1() + "\r\n";
    }
    QFile out(ruta);
    if (!out.open(QIODevice::WriteOnly))
        return -1;
    out.write(datos);
    return suma;
}

void mide(const char *nombre, db::Database &b, int n, const QString &carpeta)
{
    QElapsedTimer t;
    t.start();
    llena(b, n);
    std::printf("%s: %d receipts written in %.1f s\n", nombre, n, t.elapsed() / 1000.0);
    std::fflush(stdout);

    t.restart();
    const qint64 suma = crudo(b, QDir(carpeta).filePath(QStringLiteral("crudo.txt")));
    const double msCrudo = t.nsecsElapsed() / 1e6;

    TRemesa reglas(b, nullptr);
    TFicheroRemesa fichero(b, nullptr);
    t.restart();
    const int anadidos = reglas.AnadeSeleccion(1, CondicionRecibosRemesa({}));
    const double msSeleccion = t.nsecsElapsed() / 1e6;
    t.restart();
    const ResultadoFicheroRemesa r =
        fichero.GeneraSepa(1, QDir(carpeta).filePath(QStringLiteral("sepa.txt")));
    const double msSepa = t.nsecsElapsed() / 1e6;
    if (!r.ok() || r.centimos != suma || anadidos != n)
        std::printf("%s: UNEXPECTED %s (%lld cents against %lld, %d charges)\n", nombre,
                    qPrintable(r.error), static_cast<long long>(r.centimos),
                    static_cast<long long>(suma), anadidos);

    // The Norma 19 remittance: the same receipts, collected already, charged again is refused
    // by the pass; so its receipts are reopened first (not timed).
    b.exec(QStringLiteral("UPDATE Recibo SET Cobrado = 0, SitS = 'P', SitA = 'P'"));
    b.exec(QStringLiteral("UPDATE CliMan SET IDTipoMandato = 1"));
    const int n19 = reglas.AnadeSeleccion(2, CondicionRecibosRemesa({}));
    t.restart();
    const ResultadoFicheroRemesa r19 =
        fichero.GeneraNorma19(2, QDir(carpeta).filePath(QStringLiteral("n19.txt")));
    const double msN19 = t.nsecsElapsed() / 1e6;
    if (!r19.ok() || r19.centimos != suma || n19 != n)
        std::printf("%s: UNEXPECTED Norma 19 %s\n", nombre, qPrintable(r19.error));

    std::printf("%s: raw query and records %.0f ms; selection %.0f ms, SEPA collection and file "
                "%.0f ms, together %.2fx raw; Norma 19 collection and file %.0f ms, %.2fx raw\n",
                nombre, msCrudo, msSeleccion, msSepa, (msSeleccion + msSepa) / msCrudo, msN19,
                msN19 / msCrudo);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int n = filas();
    NifMediador = QStringLiteral("B12345678");
    NombreTitular = QStringLiteral("Correduría Prueba S.L.");
    NombreComercial = QStringLiteral("Seguros Prueba");
    QTemporaryDir dir;
    const QString datos = QDir(dir.path()).filePath(QStringLiteral("Datos"));
    QDir().mkpath(datos);
    {
        db::Database lite(QStringLiteral("DBSEG"));
        lite.open(db::Location::sqlite(datos));
        lite.ensureSchema(db::Scope::Data);
        mide("SQLite", lite, n, dir.path());
    }
    const QString pgConn = QString::fromLocal8Bit(qgetenv("TRAMONTA_TEST_PG"));
    if (!pgConn.isEmpty()) {
        const QString esquema =
            QStringLiteral("bench%1datos")
                .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
        db::Database pg(QStringLiteral("DBSEG_PG"));
        pg.open(db::Location::postgres(pgConn, esquema));
        pg.ensureSchema(db::Scope::Data);
        mide("PostgreSQL", pg, n, dir.path());
        pg.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(esquema));
    }
    return 0;
}
