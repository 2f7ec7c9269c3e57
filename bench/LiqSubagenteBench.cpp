// A sub-agent settlement over a party's receipts (collected through the bank as its
// sub-agent, collected as the collector of another sub-agent's receipts, a tenth cancelled)
// beside a plain program that does the same reads and writes with statements prepared once,
// in the same run, printed as ratios with the process's peak memory:
// - "&Prel.": the party's receipts found on either side, their rows written with the party's
//   commission, and the totals computed and stored;
// - "Li&q.": the rows checked against their receipts, the party's side of every receipt
//   marked settled, the header terminated and its entry posted.
// 20,000 receipts unless TRAMONTA_BENCH_ROWS says otherwise (100,000 is the size asked for);
// each figure is the best of three rounds.
// SQLite always; PostgreSQL as well when TRAMONTA_TEST_PG holds a connection text.

#include "ComunBench.h"
#include "accounting/core/DCnt.h"
#include "accounting/core/PlanContable.h"
#include "core/DApp.h"
#include "core/Ejercicio.h"
#include "core/Moneda.h"
#include "platform/db/GroupedWrite.h"
#include "settlements/LiqSubagente.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>

namespace {

constexpr int kAnio = 2025;
constexpr int kSub = 5;
constexpr int kOtro = 2;
constexpr int kRondas = 3;


void ejecuta(QSqlQuery &q)
{
    if (!q.exec())
        bench::falla(qPrintable(q.lastError().text() + QStringLiteral(" in ") + q.lastQuery()));
}

QSqlQuery prepara(db::Database &b, const QString &sql)
{
    QSqlQuery q(b.connection());
    q.setForwardOnly(b.dialect() == db::Dialect::SQLite);
    if (!q.prepare(sql))
        bench::falla(qPrintable(q.lastError().text()));
    return q;
}

// n receipts of the party, each on its own policy: two in three collected through the bank
// with the party as sub-agent, the rest collected by the party as another's collector, and a
// tenth of them cancelled.
void llena(db::Database &b, int n)
{
    const bool lite = b.dialect() == db::Dialect::SQLite;
    const QString f = lite ? QStringLiteral("'%1'") : QStringLiteral("DATE '%1'");
    for (const char *t : {"Recibo", "Poliza", "SubLiqCo", "SubLiqAn", "SubLiq"})
        b.exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t)));
    b.exec(bench::insertaSerie(
        b.dialect(),
        QStringLiteral("INSERT INTO Poliza (Codigo, Poliza, Compania, Ramo, Tomador, SubAgente, "
                       "Sit, ForPago, FecAlta) SELECT i, 'POL-' || i, 12, 1, 1, %1, 'V', 'S', %2 ")
            .arg(kSub)
            .arg(f.arg(QStringLiteral("2024-01-01"))),
        n));
    // i % 3 = 0: the party collects another's receipt; i % 10 = 0: cancelled.
    b.exec(bench::insertaSerie(
        b.dialect(),
        QStringLiteral(
            "INSERT INTO Recibo (Codigo, Poliza, Compania, Ramo, Tomador, SubAgente, Cobrador, "
            "RecCia, Efecto, Vto, Total, PorS, ComS, IRS, PorC, ComC, IRC, Cobrado, Entrega, "
            "SitS, FSitS, SitC, FSitC, SitA, CobBan, CobCia) SELECT i, i, 12, 1, 1, CASE WHEN "
            "i % 3 = 0 THEN %1 ELSE %2 END, CASE WHEN i % 3 = 0 THEN %2 ELSE 0 END, 'RC-' || i, "
            "%3, %4, 100 + (i % 50), 10, 10 + (i % 5), 1.5, 2, 2, 0.3, CASE WHEN i % 3 = 0 THEN "
            "0 ELSE 100 + (i % 50) END, 0, CASE WHEN i % 10 = 0 THEN 'A' ELSE 'C' END, %5, "
            "CASE WHEN i % 3 <> 0 THEN '' WHEN i % 10 = 0 THEN 'A' ELSE 'C' END, %5, 'C', CASE "
            "WHEN i % 3 = 0 THEN 0 ELSE 1 END, 0 ")
            .arg(kOtro)
            .arg(kSub)
            .arg(f.arg(QStringLiteral("2025-03-01")), f.arg(QStringLiteral("2025-09-01")),
                 f.arg(QStringLiteral("2025-03-05"))),
        n));
    if (!lite)
        for (const char *t : {"Poliza", "Recibo"})
            b.exec(
                QStringLiteral("ANALYZE %1.%2").arg(b.location().schema, QString::fromLatin1(t)));
}

// "&Prel.", raw: the party's collected and cancelled receipts read with the same query, the
// rows written with the party's commission, the totals summed and stored.
double prelCruda(db::Database &b, int liq)
{
    QElapsedTimer t;
    t.start();
    b.begin();
    Money ctot, ccom, cir, cobrado, atot;
    int nc = 0, na = 0;
    for (const bool cobrados : {true, false}) {
        const QString sit = cobrados ? QStringLiteral("C") : QStringLiteral("A");
        QSqlQuery sel = prepara(
            b, QStringLiteral("SELECT r.Codigo, r.Poliza, p.Poliza AS Pol, r.Tomador, r.RecCia, "
                              "r.Total, r.SubAgente, r.Cobrador, r.PorS, r.ComS, r.IRS, r.PorC, "
                              "r.ComC, r.IRC, r.CobCia, r.CobBan, r.Cobrado FROM Recibo r, "
                              "Poliza p WHERE r.Poliza = p.Codigo AND ((r.SubAgente = ? AND "
                              "r.SitS = '%1') OR (r.Cobrador = ? AND r.SitC = '%1')) ORDER BY "
                              "r.Codigo")
                   .arg(sit));
        sel.addBindValue(kSub);
        sel.addBindValue(kSub);
        ejecuta(sel);
        QSqlQuery ins = prepara(
            b, cobrados ? QStringLiteral("INSERT INTO SubLiqCo (Liq, Recibo, Poliza, Tomador, "
                                         "Pol, RecCia, Total, Entrega, Por, Com, Ir) VALUES (?, "
                                         "?, ?, ?, ?, ?, ?, 0, ?, ?, ?)")
                        : QStringLiteral("INSERT INTO SubLiqAn (Liq, Recibo, Poliza, Tomador, "
                                         "Pol, RecCia, Total, Entrega) VALUES (?, ?, ?, ?, ?, ?, "
                                         "?, 0)"));
        while (sel.next()) {
            const bool esSub = sel.value(6).toInt() == kSub, esCob = sel.value(7).toInt() == kSub;
            // Recibo, Poliza, Tomador, Pol, RecCia, Total.
            static const int columnas[] = {0, 1, 3, 2, 4, 5};
            for (int i = 0; i < 6; ++i)
                ins.bindValue(i + 1, sel.value(columnas[i]));
            ins.bindValue(0, liq);
            const Money total = Money::fromDouble(sel.value(5).toDouble());
            const bool banco = sel.value(15).toBool() && !sel.value(14).toBool();
            if (cobrados) {
                const double por =
                    (esSub ? sel.value(8).toDouble() : 0) + (esCob ? sel.value(11).toDouble() : 0);
                const Money com = (esSub ? Money::fromDouble(sel.value(9).toDouble()) : Money()) +
                                  (esCob ? Money::fromDouble(sel.value(12).toDouble()) : Money());
                const Money ir = (esSub ? Money::fromDouble(sel.value(10).toDouble()) : Money()) +
                                 (esCob ? Money::fromDouble(sel.value(13).toDouble()) : Money());
                ins.bindValue(7, por);
                ins.bindValue(8, com.toDouble());
                ins.bindValue(9, ir.toDouble());
                ++nc;
                if (esCob || sel.value(6).toInt() == sel.value(7).toInt() || banco)
                    ctot = SumaEnMoneda(ctot, total);
                ccom = SumaEnMoneda(ccom, com);
                cir = SumaEnMoneda(cir, ir);
                cobrado = SumaEnMoneda(cobrado, Money::fromDouble(sel.value(16).toDouble()));
            } else {
                ++na;
                if (banco || esCob)
                    atot = SumaEnMoneda(atot, total);
            }
            ejecuta(ins);
        }
    }
    QSqlQuery cab = prepara(b, QStringLiteral("UPDATE SubLiq SET NC = ?, CTot = ?, CCom = ?, "
                                              "CIr = ?, Cobrado = ?, NA = ?, ATot = ? WHERE "
                                              "Codigo = ?"));
    for (const QVariant &v : {QVariant(nc), QVariant(ctot.toDouble()), QVariant(ccom.toDouble()),
                              QVariant(cir.toDouble()), QVariant(cobrado.toDouble()), QVariant(na),
                              QVariant(atot.toDouble()), QVariant(liq)})
        cab.addBindValue(v);
    ejecuta(cab);
    b.commit();
    return t.nsecsElapsed() / 1e6;
}

// "Li&q.", raw: the settled receipts locked, every row read with its receipt and policy, the
// party's side of each receipt marked, the header terminated and an entry of eight lines written,
// in one transaction.
double liqCruda(db::Database &b, db::Database &libros, int liq)
{
    QElapsedTimer t;
    t.start();
    const QVariant f = bench::almacenado(b, QDate(kAnio, 3, 31));
    b.begin();
    // The settled receipts are locked before they are marked, as settling must so that
    // another workstation editing one of them stops it: the same lock list, taken in one
    // statement and released before the commit.
    QStringList claves;
    {
        QSqlQuery k = prepara(b, QStringLiteral("SELECT Recibo FROM SubLiqCo WHERE Liq = ? UNION "
                                                "SELECT Recibo FROM SubLiqAn WHERE Liq = ?"));
        k.addBindValue(liq);
        k.addBindValue(liq);
        ejecuta(k);
        while (k.next())
            claves << QString::number(k.value(0).toInt());
    }
    if (!db::lockRecords(b, QStringLiteral("Recibo"), claves).isEmpty())
        bench::falla("receipt locked by another session");
    for (const bool cobrados : {true, false}) {
        QSqlQuery sel = prepara(
            b, QStringLiteral("SELECT l.Codigo, r.Codigo, r.SubAgente, r.Cobrador, r.SitS, "
                              "r.SitC, p.Codigo, r.Total, l.Total FROM %1 l LEFT JOIN Recibo r "
                              "ON r.Codigo = l.Recibo LEFT JOIN Poliza p ON p.Codigo = r.Poliza "
                              "WHERE l.Liq = ? ORDER BY l.Codigo")
                   .arg(cobrados ? QStringLiteral("SubLiqCo") : QStringLiteral("SubLiqAn")));
        sel.addBindValue(liq);
        ejecuta(sel);
        const QString hacia = cobrados ? QStringLiteral("L") : QStringLiteral("B");
        QSqlQuery s = prepara(b, QStringLiteral("UPDATE Recibo SET SitS = ?, FecS = FSitS, "
                                                "FSitS = ? WHERE Codigo = ?"));
        QSqlQuery c = prepara(b, QStringLiteral("UPDATE Recibo SET SitC = ?, FecC = FSitC, "
                                                "FSitC = ? WHERE Codigo = ?"));
        while (sel.next()) {
            if (sel.value(1).isNull() || sel.value(6).isNull())
                bench::falla("row without its receipt");
            QSqlQuery &u = sel.value(2).toInt() == kSub ? s : c;
            u.bindValue(0, hacia);
            u.bindValue(1, f);
            u.bindValue(2, sel.value(1));
            ejecuta(u);
        }
    }
    QSqlQuery cab =
        prepara(b, QStringLiteral("UPDATE SubLiq SET Sit = 'T', FeLiq = ? WHERE Codigo = ?"));
    cab.addBindValue(f);
    cab.addBindValue(liq);
    ejecuta(cab);
    db::unlockRecords(b, QStringLiteral("Recibo"), claves);
    const int asi =
        libros.scalar(QStringLiteral("SELECT COALESCE(MAX(Asiento), 0) + 1 FROM Asi")).toInt();
    libros.exec(QStringLiteral("INSERT INTO Asi (Asiento, Tipo, Fecha, Titulo, TD, ND) VALUES "
                               "(:a, 'A', :f, 'Liquidación Sub/agente o cobrador', 'SSL', :l)"),
                {{QStringLiteral(":a"), asi},
                 {QStringLiteral(":f"), QDate(kAnio, 3, 31)},
                 {QStringLiteral(":l"), liq}});
    for (int l = 1; l <= 8; ++l)
        libros.exec(QStringLiteral("INSERT INTO Asiento (Asiento, Fecha, Cuenta, Concepto, D, H) "
                                   "VALUES (:a, :f, '4000000012', 'Liquidación', :d, 0)"),
                    {{QStringLiteral(":a"), asi},
                     {QStringLiteral(":f"), QDate(kAnio, 3, 31)},
                     {QStringLiteral(":d"), 100.0 * l}});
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
        bench::falla("No se pudo crear el ejercicio.");
    for (const int s : {kSub, kOtro})
        b.exec(QStringLiteral("INSERT INTO Subagent (Codigo, Subagente, Nif, Estado) VALUES "
                              "(:c, :n, '12345678Z', 'A')"),
               {{QStringLiteral(":c"), s},
                {QStringLiteral(":n"), QStringLiteral("Colaborador %1").arg(s)}});
    db::Database dbemp(QStringLiteral("DBEMP"));
    ::AbreEjercicio(b, dbemp, kAnio, false);
    TDCnt cnt(b);
    DCnt = &cnt;
    if (cnt.AbreContabilidad())
        bench::falla("No se pudo abrir la contabilidad.");
    MonedaPesetas = false;

    TLiqSubagente liq(b);
    // The best of a few rounds of each, so that a burst of another program's disk work does
    // not decide the ratio.
    double crudoPrel = 1e300, crudoLiq = 1e300, msPrel = 1e300, msLiq = 1e300, picoMotor = 0;
    for (int ronda = 0; ronda < kRondas; ++ronda) {
        llena(b, n);
        int l = liq.Crea(kSub, QDate(kAnio, 3, 31));
        crudoPrel = std::min(crudoPrel, prelCruda(b, l));
        crudoLiq = std::min(crudoLiq, liqCruda(b, dbemp, l));
        dbemp.exec(QStringLiteral("DELETE FROM Asiento"));
        dbemp.exec(QStringLiteral("DELETE FROM Asi"));

        llena(b, n);
        l = liq.Crea(kSub, QDate(kAnio, 3, 31));
        QElapsedTimer t;
        bench::Pico pico;
        t.start();
        liq.Prel(l, {});
        liq.CalculaLiquidacion(l);
        msPrel = std::min(msPrel, t.nsecsElapsed() / 1e6);
        t.restart();
        bool errores = false;
        liq.VerificaLiquidacion(l, &errores);
        if (errores)
            bench::falla("Informe verificación");
        const double msVer = t.nsecsElapsed() / 1e6;
        liq.CalculaLiquidacion(l);
        const double msCalc = t.nsecsElapsed() / 1e6;
        if (liq.Liquida(l, cnt))
            bench::falla("Liquidación NO contabilizada.");
        const double ms = t.nsecsElapsed() / 1e6;
        msLiq = std::min(msLiq, ms);
        picoMotor = std::max(picoMotor, pico.mb());
        if (qEnvironmentVariableIsSet("TRAMONTA_BENCH_DETALLE"))
            std::printf("check %.0f ms, totals %.0f ms, settling %.0f ms\n", msVer, msCalc - msVer,
                        ms - msCalc);
        const int marcados = b.scalar(QStringLiteral("SELECT COUNT(*) FROM Recibo WHERE SitS IN "
                                                     "('L', 'B') OR SitC IN ('L', 'B')"))
                                 .toInt();
        if (marcados != n)
            bench::falla(
                qPrintable(QStringLiteral("%1 receipts settled of %2").arg(marcados).arg(n)));
        dbemp.exec(QStringLiteral("DELETE FROM Asiento"));
        dbemp.exec(QStringLiteral("DELETE FROM Asi"));
    }
    std::printf("%s: sub-agent settlement of %d receipts, best of %d: \"&Prel.\" raw %.0f ms, "
                "engine %.0f ms, %.2fx; \"Li&q.\" raw %.0f ms, engine %.0f ms, %.2fx; engine "
                "peak memory %.0f MB; durability: %s\n",
                nombre, n, kRondas, crudoPrel, msPrel, msPrel / crudoPrel, crudoLiq, msLiq,
                msLiq / crudoLiq, picoMotor, qPrintable(bench::durabilidad(b)));
    std::fflush(stdout);
    DCnt = nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int n = bench::filas(20000);
    QTemporaryDir dir;
    const QString datos = QDir(dir.path()).filePath(QStringLiteral("Datos"));
    const QString privado = QDir(dir.path()).filePath(QStringLiteral("Privado"));
    QDir().mkpath(datos);
    QDir().mkpath(privado);
    {
        TDApp dapp;
        DApp = &dapp;
        if (!dapp.ConectaA(db::Location::sqlite(datos), db::Location::scratch(privado)))
            bench::falla("No se pudo abrir la base de datos.");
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
            bench::falla("No se pudo abrir la base de datos.");
        db::Database &pg = dapp.Base();
        mide("PostgreSQL", pg, n);
        const QString anio = UbicacionEjercicio(pg.location(), kAnio, false).schema;
        pg.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(anio));
        pg.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(esquema));
        DApp = nullptr;
    }
    return 0;
}
