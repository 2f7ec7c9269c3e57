// Two batch passes beside a plain program that does the same reads and writes with
// statements prepared once and commits as often, in the same run, printed as ratios with the
// process's peak memory (TRAMONTA_BENCH_ROWS sets another size):
// - the collections batch: 20,000 receipts marked collected, each with its policy's current
//   and annual amounts, a page of 200 receipts locked, written and committed at a time;
// - an insurer settlement over 20,000 collected and 2,000 cancelled receipts: built (its rows
//   written in one transaction per page kind) and settled (the receipts locked and marked,
//   the header terminated and its entry posted in one transaction, the locks released).
// SQLite always; PostgreSQL as well when TRAMONTA_TEST_PG holds a connection text.

#include "ComunBench.h"
#include "accounting/core/DCnt.h"
#include "accounting/core/PlanContable.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Ejercicio.h"
#include "core/Moneda.h"
#include "platform/db/Database.h"
#include "platform/db/GroupedWrite.h"
#include "receipts/ProcesoCobAnu.h"
#include "settlements/Liquidacion.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace {

constexpr int kAnio = 2025;
constexpr int kCia = 12;

int filas()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("TRAMONTA_BENCH_ROWS", &ok);
    return ok && n > 0 ? n : 20000;
}


[[noreturn]] void falla(const QString &que)
{
    std::fprintf(stderr, "%s\n", qPrintable(que));
    std::exit(1);
}

QSqlQuery prepara(db::Database &b, const QString &sql)
{
    QSqlQuery q(b.connection());
    // PostgreSQL results are read whole: a row-by-row result would be dropped by the next
    // statement on the connection.
    q.setForwardOnly(b.dialect() == db::Dialect::SQLite);
    if (!q.prepare(sql))
        falla(q.lastError().text());
    return q;
}

void ejecuta(QSqlQuery &q)
{
    if (!q.exec())
        falla(q.lastError().text() + QStringLiteral(" in ") + q.lastQuery());
}

QVariant fecha(db::Database &b, const QDate &d)
{
    return b.dialect() == db::Dialect::SQLite ? QVariant(d.toString(Qt::ISODate)) : QVariant(d);
}

// n policies, each with one receipt of the insurer: pending for the collections batch;
// collected (a tenth of them cancelled on top) for the settlement.
void llena(db::Database &b, int n, int cancelados)
{
    const bool lite = b.dialect() == db::Dialect::SQLite;
    const QString serie = lite ? QStringLiteral("WITH RECURSIVE g(i) AS (SELECT 1 UNION ALL "
                                                "SELECT i + 1 FROM g WHERE i < %1) ")
                                     .arg(n + cancelados)
                               : QString();
    const QString desde =
        lite ? QStringLiteral(" FROM g")
             : QStringLiteral(" FROM generate_series(1, %1) AS g(i)").arg(n + cancelados);
    const QString f = lite ? QStringLiteral("'%1'") : QStringLiteral("DATE '%1'");
    b.exec(QStringLiteral("DELETE FROM Recibo"));
    b.exec(QStringLiteral("DELETE FROM Poliza"));
    b.exec(serie +
           QStringLiteral("INSERT INTO Poliza (Codigo, Poliza, Compania, Ramo, Tomador, "
                          "SubAgente, Sit, ForPago, FecAlta) SELECT i, 'POL-' || i, %1, 1, 1, "
                          "1, 'V', 'S', %2")
               .arg(kCia)
               .arg(f.arg(QStringLiteral("2024-01-01"))) +
           desde);
    b.exec(serie +
           QStringLiteral(
               "INSERT INTO Recibo (Codigo, Poliza, Compania, Ramo, Tomador, SubAgente, "
               "Cobrador, RecCia, Efecto, Vto, Prima, Bonifica, Impuesto, Consorcio, RecExt, "
               "Total, PorA, ComA, IRA, Cobrado, Entrega, Anticipo, SitA, FSitA, SitS, TipRec, "
               "ForPago, CobBan, CobCia, FecCargo) SELECT i, i, %1, 1, 1, 1, 3, 'RC-' || i, %2, "
               "%3, 90 + (i % 50), 0, 9, 1, 0, 100 + (i % 50), 10, 10 + (i % 5), 1.5, 0, 0, 0, "
               "CASE WHEN i > %4 THEN 'A' ELSE '%5' END, %6, 'P', 'P', 'S', 0, 0, %2")
               .arg(kCia)
               .arg(f.arg(QStringLiteral("2025-03-01")), f.arg(QStringLiteral("2025-09-01")))
               .arg(n)
               .arg(cancelados > 0 ? QStringLiteral("C") : QStringLiteral("P"))
               .arg(f.arg(QStringLiteral("2025-03-05"))) +
           desde);
    if (!lite)
        for (const char *t : {"Poliza", "Recibo"})
            b.exec(
                QStringLiteral("ANALYZE %1.%2").arg(b.location().schema, QString::fromLatin1(t)));
}

// The collections batch, raw: the receipts read in one query, each receipt's sides and its
// policy's amounts updated, a page of 200 receipts locked, written and committed at a time.
double cobrosCrudos(db::Database &b, const QDate &hoy)
{
    QElapsedTimer t;
    t.start();
    QSqlQuery sel =
        prepara(b, QStringLiteral("SELECT Codigo, Poliza, Efecto, Vto, Prima, Bonifica, Consorcio, "
                                  "Impuesto, RecExt, Total FROM Recibo ORDER BY Codigo"));
    ejecuta(sel);
    QSqlQuery rec = prepara(b, QStringLiteral("UPDATE Recibo SET SitA = ?, FSitA = ?, SitS = ?, "
                                              "FSitS = ?, MotivoAnula = 0 WHERE Codigo = ?"));
    QSqlQuery pol = prepara(
        b, QStringLiteral("UPDATE Poliza SET EfeRecibo = ?, VtoRecibo = ?, Prima = ?, "
                          "PrimaAnual = ?, Bonifica = ?, BonificaAnual = ?, Consorcio = ?, "
                          "ConsorcioAnual = ?, Impuesto = ?, ImpuestoAnual = ?, RecExt = ?, "
                          "RecExtAnual = ?, Total = ?, TotalAnual = ? WHERE Codigo = ?"));
    const QVariant f = fecha(b, hoy);
    std::vector<QVector<QVariant>> filas;
    while (sel.next()) {
        QVector<QVariant> v;
        for (int i = 0; i < 10; ++i)
            v << sel.value(i);
        filas.push_back(v);
    }
    for (std::size_t inicio = 0; inicio < filas.size(); inicio += 200) {
        const std::size_t fin = std::min(filas.size(), inicio + 200);
        // Each page's receipts are locked while it is written, as the batch must so that a
        // receipt open on another workstation is not overwritten; released with the commit.
        QStringList claves;
        for (std::size_t i = inicio; i < fin; ++i)
            claves << filas[i][0].toString();
        b.begin();
        if (!db::lockRecords(b, QStringLiteral("Recibo"), claves).isEmpty())
            falla(QStringLiteral("receipt locked by another session"));
        for (std::size_t i = inicio; i < fin; ++i) {
            const QVector<QVariant> &r = filas[i];
            rec.bindValue(0, QStringLiteral("C"));
            rec.bindValue(1, f);
            rec.bindValue(2, QStringLiteral("C"));
            rec.bindValue(3, f);
            rec.bindValue(4, r[0]);
            ejecuta(rec);
            pol.bindValue(0, r[2]);
            pol.bindValue(1, r[3]);
            for (int c = 0; c < 6; ++c) {
                pol.bindValue(2 + 2 * c, r[4 + c]);
                pol.bindValue(3 + 2 * c, r[4 + c].toDouble() * 2);
            }
            pol.bindValue(14, r[1]);
            ejecuta(pol);
        }
        db::unlockRecords(b, QStringLiteral("Recibo"), claves);
        b.commit();
    }
    return t.nsecsElapsed() / 1e6;
}

// The settlement, raw: the collected and cancelled receipts read and their rows written in
// one transaction; then the receipts marked, the header terminated and an entry of seven
// lines written in another.
double liquidacionCruda(db::Database &b, db::Database &libros, int liq)
{
    QElapsedTimer t;
    t.start();
    b.begin();
    for (const bool cobrados : {true, false}) {
        QSqlQuery sel = prepara(
            b, QStringLiteral("SELECT r.Codigo, r.Poliza, p.Poliza AS Pol, r.Tomador, r.RecCia, "
                              "r.PorA, r.ComA, r.IRA, r.Total, r.Cobrador, r.CobCia, r.CobBan "
                              "FROM Recibo r, Poliza p WHERE r.Poliza = p.Codigo AND "
                              "r.Compania = ? AND COALESCE(r.Proveedor, 0) <= 0 AND r.SitA = ? "
                              "ORDER BY r.Codigo"));
        sel.addBindValue(kCia);
        sel.addBindValue(cobrados ? QStringLiteral("C") : QStringLiteral("A"));
        ejecuta(sel);
        QSqlQuery ins =
            cobrados ? prepara(b, QStringLiteral("INSERT INTO CiaLiqCo (Liq, Recibo, Poliza, "
                                                 "Tomador, Pol, RecCia, Total, Por, Com, Ir) "
                                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"))
                     : prepara(b, QStringLiteral("INSERT INTO CiaLiqAn (Liq, Recibo, Poliza, "
                                                 "Tomador, Pol, RecCia, Total) VALUES (?, ?, ?, "
                                                 "?, ?, ?, ?)"));
        while (sel.next()) {
            ins.bindValue(0, liq);
            for (int i = 1; i <= (cobrados ? 9 : 6); ++i)
                ins.bindValue(i, sel.value(cobrados ? std::array{0, 0, 1, 3, 2, 4, 8, 5, 6, 7}[i]
                                                    : std::array{0, 0, 1, 3, 2, 4, 8, 0, 0, 0}[i]));
            ejecuta(ins);
        }
    }
    b.commit();
    b.begin();
    QSqlQuery rs = prepara(b, QStringLiteral("SELECT Recibo FROM CiaLiqCo WHERE Liq = ? UNION "
                                             "ALL SELECT Recibo FROM CiaLiqAn WHERE Liq = ?"));
    rs.addBindValue(liq);
    rs.addBindValue(liq);
    ejecuta(rs);
    QSqlQuery marca = prepara(b, QStringLiteral("UPDATE Recibo SET SitA = CASE WHEN SitA = 'C' "
                                                "THEN 'L' ELSE 'B' END, FecA = FSitA, FSitA = ? "
                                                "WHERE Codigo = ?"));
    const QVariant f = fecha(b, QDate(kAnio, 3, 31));
    QStringList claves;
    while (rs.next())
        claves << rs.value(0).toString();
    // The receipts are locked before they are marked, as settling must so that another
    // workstation editing one of them stops it; released with the commit.
    if (!db::lockRecords(b, QStringLiteral("Recibo"), claves).isEmpty())
        falla(QStringLiteral("receipt locked by another session"));
    for (const QString &k : claves) {
        marca.bindValue(0, f);
        marca.bindValue(1, k.toInt());
        ejecuta(marca);
    }
    QSqlQuery cab = prepara(b, QStringLiteral("UPDATE CiaLiq SET Sit = 'T', FeLiq = ? WHERE "
                                              "Codigo = ?"));
    cab.addBindValue(f);
    cab.addBindValue(liq);
    ejecuta(cab);
    const int asi =
        libros.scalar(QStringLiteral("SELECT COALESCE(MAX(Asiento), 0) + 1 FROM Asi")).toInt();
    libros.exec(QStringLiteral("INSERT INTO Asi (Asiento, Tipo, Fecha, Titulo, TD, ND) VALUES "
                               "(:a, 'N', :f, 'Liquidación Compañía', 'SCL', :l)"),
                {{QStringLiteral(":a"), asi},
                 {QStringLiteral(":f"), QDate(kAnio, 3, 31)},
                 {QStringLiteral(":l"), liq}});
    for (int l = 1; l <= 7; ++l)
        libros.exec(QStringLiteral("INSERT INTO Asiento (Asiento, Fecha, Cuenta, Concepto, D, H) "
                                   "VALUES (:a, :f, '4000000012', 'Liquidación', :d, 0)"),
                    {{QStringLiteral(":a"), asi},
                     {QStringLiteral(":f"), QDate(kAnio, 3, 31)},
                     {QStringLiteral(":d"), 100.0 * l}});
    db::unlockRecords(b, QStringLiteral("Recibo"), claves);
    b.commit();
    return t.nsecsElapsed() / 1e6;
}

void mide(const char *nombre, db::Database &b, int n)
{
    b.ensureSchema(db::Scope::Data);
    for (const PlanContable &p : PlanesContables())
        if (p.idTipo == TipoPlanPorDefecto(kAnio))
            CargaPlanContable(b, p.tabla, p.recurso);
    if (!CreaEjercicio(b, kAnio, TipoPlanPorDefecto(kAnio), false))
        falla(QStringLiteral("No se pudo crear el ejercicio."));
    b.exec(QStringLiteral("INSERT INTO Compania (Codigo, Compania, Cif, ViaSocial, DirSocial, "
                          "PosSocial, LiqDia) VALUES (:c, 'Aseguradora Norte', 'A11111111', "
                          "'CL', 'Mayor 1', '28001', 30)"),
           {{QStringLiteral(":c"), kCia}});
    db::Database dbemp(QStringLiteral("DBEMP"));
    ::AbreEjercicio(b, dbemp, kAnio, false);
    TDCnt cnt(b);
    DCnt = &cnt;
    if (cnt.AbreContabilidad())
        falla(QStringLiteral("No se pudo abrir la contabilidad."));
    MonedaPesetas = false;

    // The collections batch.
    llena(b, n, 0);
    const QDate hoy(kAnio, 3, 20);
    const double crudoCob = cobrosCrudos(b, hoy);
    llena(b, n, 0);
    QVector<int> recibos;
    for (const auto &f : b.select(QStringLiteral("SELECT Codigo FROM Recibo ORDER BY Codigo")).rows)
        recibos << f.value(0).toInt();
    ProcesoCobAnu proceso(b);
    QElapsedTimer t;
    bench::Pico pico;
    t.start();
    const ResultadoCobAnu res = proceso.Procesa(recibos, CambioCobAnu::Cobrado, hoy, 0, false);
    const double motorCob = t.nsecsElapsed() / 1e6;
    const double picoCob = pico.mb();
    if (res.procesados != n)
        falla(QStringLiteral("%1 of %2 receipts processed").arg(res.procesados).arg(n));
    recibos.clear();
    recibos.squeeze();
    std::printf("%s: collections batch of %d receipts: raw %.0f ms, ProcesoCobAnu %.0f ms, "
                "ratio %.2fx; ProcesoCobAnu peak memory %.0f MB; durability: %s\n",
                nombre, n, crudoCob, motorCob, motorCob / crudoCob, picoCob,
                qPrintable(bench::durabilidad(b, dbemp.schemaName())));
    std::fflush(stdout);

    // The settlement: raw, then the same receipts collected again through the engine.
    const int cancelados = n / 10;
    llena(b, n, cancelados);
    TLiquidacion liq(TipoLiqCompania(), b);
    const int crudaLiq = liq.Crea(kCia, QDate(kAnio, 3, 31));
    const double crudo = liquidacionCruda(b, dbemp, crudaLiq);
    dbemp.exec(QStringLiteral("DELETE FROM Asiento"));
    dbemp.exec(QStringLiteral("DELETE FROM Asi"));
    llena(b, n, cancelados);
    const int l = liq.Crea(kCia, QDate(kAnio, 3, 31));
    pico.reinicia();
    t.restart();
    liq.Prel(l, {});
    liq.CalculaLiquidacion(l);
    const double msPrel = t.nsecsElapsed() / 1e6;
    t.restart();
    if (liq.Liquida(l, cnt))
        falla(QStringLiteral("Liquidación NO contabilizada."));
    const double msLiquida = t.nsecsElapsed() / 1e6;
    const double picoLiq = pico.mb();
    const int marcados =
        b.scalar(QStringLiteral("SELECT COUNT(*) FROM Recibo WHERE SitA IN ('L', 'B')")).toInt();
    if (marcados != n + cancelados)
        falla(QStringLiteral("%1 receipts settled of %2").arg(marcados).arg(n + cancelados));
    std::printf("%s: settlement of %d collected and %d cancelled receipts: raw %.0f ms; built "
                "%.0f ms, settled %.0f ms, together %.2fx raw; settlement peak memory %.0f MB\n",
                nombre, n, cancelados, crudo, msPrel, msLiquida, (msPrel + msLiquida) / crudo,
                picoLiq);
    std::fflush(stdout);
    DCnt = nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int n = filas();
    QTemporaryDir dir;
    const QString datos = QDir(dir.path()).filePath(QStringLiteral("Datos"));
    const QString privado = QDir(dir.path()).filePath(QStringLiteral("Privado"));
    QDir().mkpath(datos);
    QDir().mkpath(privado);
    {
        // The settlement reads through the program's data module, as its window does.
        TDApp dapp;
        DApp = &dapp;
        if (!dapp.ConectaA(db::Location::sqlite(datos), db::Location::scratch(privado)))
            falla(QStringLiteral("No se pudo abrir la base de datos."));
        mide("SQLite", dapp.Base(), n);
        DApp = nullptr;
    }
    const QString pgConn = QString::fromLocal8Bit(qgetenv("TRAMONTA_TEST_PG"));
    if (!pgConn.isEmpty()) {
        const QString esquema =
            QStringLiteral("bench%1datos")
                .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
        TDApp dapp;
        DApp = &dapp;
        if (!dapp.ConectaA(db::Location::postgres(pgConn, esquema), db::Location::scratch(privado)))
            falla(QStringLiteral("No se pudo abrir la base de datos."));
        db::Database &pg = dapp.Base();
        mide("PostgreSQL", pg, n);
        const QString anio = UbicacionEjercicio(pg.location(), kAnio, false).schema;
        pg.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(anio));
        pg.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(esquema));
        DApp = nullptr;
    }
    return 0;
}
