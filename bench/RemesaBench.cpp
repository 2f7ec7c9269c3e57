// A bank remittance of 50,000 charges (TRAMONTA_BENCH_ROWS sets another size): the receipts
// selected into it, collected, given their sequence types and written as a SEPA file, then
// another remittance collected and written as a Norma 19 file; beside a plain program that does
// the same selection, the same collection writes with statements prepared once (the same
// commits: the selection whole, the collection every 500 charges) and writes the same records,
// in the same run, printed as ratios with the process's peak memory. SQLite always;
// PostgreSQL as well when TRAMONTA_TEST_PG holds a connection text.

#include "ComunBench.h"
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
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Only a value that parses as a positive int is used; an unset variable, "abc", "0" or "-5" all
// give 50000. The result is therefore at least 1, which the series in llena counts on.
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
    // The two dialects put the series at opposite ends of the statement: SQLite as a recursive CTE
    // before the INSERT, PostgreSQL as generate_series in the FROM at the end. Both name it g(i)
    // and count from 1 to n, so the text between serie and desde is shared. The CTE yields its
    // first row before testing the limit.
    const QString serie = lite ? QStringLiteral("WITH RECURSIVE g(i) AS (SELECT 1 UNION ALL "
                                                "SELECT i + 1 FROM g WHERE i < %1) ")
                                     .arg(n)
                               : QString();
    const QString desde = lite ? QStringLiteral(" FROM g")
                               : QStringLiteral(" FROM generate_series(1, %1) AS g(i)").arg(n);
    // A template for a date literal: filled with 2024-01-01 it becomes '2024-01-01' for SQLite and
    // DATE '2024-01-01' for PostgreSQL.
    const QString fecha = lite ? QStringLiteral("'%1'") : QStringLiteral("DATE '%1'");
    // The single insurer, product and subagent all have code 1, the constant that the policies and
    // receipts below refer to.
    b.exec(QStringLiteral(
        "INSERT INTO Compania (Codigo, Compania, LiqDia) VALUES (1, 'Aseguradora', 30)"));
    b.exec(QStringLiteral("INSERT INTO Ramo (Codigo, Ramo, Compania) VALUES (1, 'Autos', 1)"));
    b.exec(QStringLiteral(
        "INSERT INTO Subagent (Codigo, Subagente, Estado) VALUES (1, 'Oficina', 'A')"));
    b.exec(serie +
           QStringLiteral("INSERT INTO Cliente (Codigo, Cliente, Via, Direccion, Postal) SELECT i, "
                          "'Cliente de pruebas ' || i, 'CL', 'Mayor 1', '28001'") +
           desde);
    // The mandate type written here has to equal kSepaCore, since seleccionCruda filters on it and
    // would otherwise select nothing. Client, mandate, insured object, policy and receipt share
    // the same i, so every join in the raw queries matches one to one.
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
    // The amounts add up: receipt 7 has a premium of 97, tax 9 and consortium 1, for a total of
    // 107. SitS 'P', CobCia 0, CobBan 1 and TipRec 'P' meet every condition of seleccionCruda, so
    // all n receipts enter the remittance, which mide checks through the count of charges.
    b.exec(
        serie +
        QStringLiteral("INSERT INTO Recibo (Codigo, Poliza, Compania, Ramo, Tomador, SubAgente, "
                       "RecCia, Efecto, Vto, Prima, Bonifica, Impuesto, Consorcio, RecExt, Total, "
                       "Cobrado, Entrega, SitA, SitS, TipRec, CobBan, CobCia) SELECT i, i, 1, 1, "
                       "i, 1, 'RC-' || i, %1, %2, 90 + (i % 50), 0, 9, 1, 0, 100 + (i % 50), 0, 0, "
                       "'P', 'P', 'P', 1, 0")
            .arg(fecha.arg(QStringLiteral("2025-03-01")), fecha.arg(QStringLiteral("2026-03-01"))) +
        desde);
    // Remittance 1 is for the SEPA file and 2 for the Norma 19 file; the rest of the program
    // refers to them by these codes.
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
    // Tables just loaded have no statistics yet in PostgreSQL, and the first timed query could get
    // a poor plan before autovacuum reaches them.
    if (!lite)
        for (const char *t : {"Cliente", "CliMan", "Patrimo", "Poliza", "Recibo"})
            b.exec(
                QStringLiteral("ANALYZE %1.%2").arg(b.location().schema, QString::fromLatin1(t)));
}


// Prepares a statement once so that the loops only bind and execute. A failure ends the program,
// as timings from a run with a broken statement would mean nothing.
QSqlQuery prepara(db::Database &b, const QString &sql)
{
    QSqlQuery q(b.connection());
    // PostgreSQL results are read whole: a row-by-row result would be dropped by the next
    // statement on the connection.
    q.setForwardOnly(b.dialect() == db::Dialect::SQLite);
    if (!q.prepare(sql)) {
        std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
        std::exit(1);
    }
    return q;
}

// Every execution in the raw code passes through here, so a failed write stops the run and cannot
// pass for a fast one.
void ejecuta(QSqlQuery &q)
{
    if (!q.exec()) {
        std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
        std::exit(1);
    }
}

// SQLite receives dates as ISO text such as 2025-03-10, comparable with the literals llena writes;
// PostgreSQL receives a QDate.
QVariant fecha(db::Database &b, const QDate &d)
{
    return b.dialect() == db::Dialect::SQLite ? QVariant(d.toString(Qt::ISODate)) : QVariant(d);
}

// The plain selection: the pending bank receipts of the mandate kind read in one query and a
// charge inserted for each, in one transaction.
void seleccionCruda(db::Database &b, int remesa, int tipo)
{
    // The transaction opens before the query runs and closes after the last insert, so n charges
    // cost a single commit.
    b.begin();
    QSqlQuery sel = prepara(
        b, QStringLiteral("SELECT r.Codigo, r.Total, r.Cobrado, r.Entrega, p.IDClienteMandato "
                          "FROM Recibo r INNER JOIN Poliza p ON p.Codigo = r.Poliza "
                          "INNER JOIN CliMan m ON m.IDClienteMandato = p.IDClienteMandato "
                          "WHERE r.SitS = 'P' AND r.CobCia = 0 AND r.CobBan = 1 AND "
                          "m.Cancelado = 0 AND m.IDTipoMandato = ? AND r.TipRec IN ('P', 'C', "
                          "'S') ORDER BY r.Codigo"));
    sel.addBindValue(tipo);
    ejecuta(sel);
    // The loop writes to RecBanD, which the open query does not read, so the new charges cannot
    // alter the rows still to come.
    QSqlQuery ins = prepara(b, QStringLiteral("INSERT INTO RecBanD (RecBan, Recibo, "
                                              "IDClienteMandato, Importe, Sit, ImpDev, "
                                              "PagoMandato) VALUES (?, ?, ?, ?, 'P', 0, 0)"));
    while (sel.next()) {
        ins.bindValue(0, remesa);
        ins.bindValue(1, sel.value(0));
        ins.bindValue(2, sel.value(4));
        // What is left to collect: total less Entrega less Cobrado. Receipt 7 of the fresh data
        // gives 107 - 0 - 0 = 107.
        ins.bindValue(3,
                      sel.value(1).toDouble() - sel.value(3).toDouble() - sel.value(2).toDouble());
        ejecuta(ins);
    }
    b.commit();
}

// The plain collection: the pending charges with their receipts read in one query, each
// receipt and its charge updated, committed every 500 charges; then, for SEPA, the sequence
// type of each charge.
void cobroCrudo(db::Database &b, int remesa, bool sepa)
{
    // The outer join keeps a charge whose receipt is missing: its receipt code is then null, the
    // receipt update matches no row, and the charge is still marked as collected. Only charges
    // with Sit 'P' are read, so running this again on a collected remittance does nothing.
    QSqlQuery sel = prepara(
        b, QStringLiteral("SELECT d.Codigo, d.Importe, r.Codigo, r.Cobrado, r.Total, r.Entrega "
                          "FROM RecBanD d LEFT OUTER JOIN Recibo r ON r.Codigo = d.Recibo "
                          "WHERE d.RecBan = ? AND d.Sit = 'P' ORDER BY d.Codigo"));
    sel.addBindValue(remesa);
    ejecuta(sel);
    QSqlQuery rec = prepara(b, QStringLiteral("UPDATE Recibo SET Cobrado = ?, SitS = 'C', FSitS "
                                              "= ?, SitA = 'C', FSitA = ? WHERE Codigo = ?"));
    // This changes the column the open query filters on, but only in the row already read, so the
    // charges still to come keep their 'P'.
    QSqlQuery car = prepara(b, QStringLiteral("UPDATE RecBanD SET Sit = 'C', ImpDev = 0, FecDev "
                                              "= NULL WHERE Codigo = ?"));
    const QVariant hoy = fecha(b, QDate(2025, 3, 10));
    int n = 0;
    std::vector<int> cargos;
    while (sel.next()) {
        // A transaction opens at rows 0, 500, 1000 and so on, and closes once the row that
        // completes the batch is written. With 1200 charges, commits come after 500 and 1000, and
        // the check after the loop commits the other 200.
        if (n % 500 == 0)
            b.begin();
        // The charge is added to what the receipt had already collected, not written over it;
        // excluyeCrudo undoes it by subtracting the same amount.
        rec.bindValue(0, sel.value(3).toDouble() + sel.value(1).toDouble());
        rec.bindValue(1, hoy);
        rec.bindValue(2, hoy);
        rec.bindValue(3, sel.value(2));
        ejecuta(rec);
        car.bindValue(0, sel.value(0));
        ejecuta(car);
        // The codes are kept for the second pass, which can then write the sequence types without
        // querying the charges again.
        cargos.push_back(sel.value(0).toInt());
        if (++n % 500 == 0)
            b.commit();
    }
    // With an exact multiple of 500, or with no charges, no transaction is open here and nothing
    // must be committed.
    if (n % 500 != 0)
        b.commit();
    if (!sepa)
        return;
    QSqlQuery tipo =
        prepara(b, QStringLiteral("UPDATE RecBanD SET PagoMandato = 2 WHERE Codigo = ?"));
    // Here the batch end and the last element are tested together, so no commit is needed after
    // the loop; an empty list never opens a transaction.
    for (std::size_t i = 0; i < cargos.size(); ++i) {
        if (i % 500 == 0)
            b.begin();
        tipo.bindValue(0, cargos[i]);
        ejecuta(tipo);
        if ((i + 1) % 500 == 0 || i + 1 == cargos.size())
            b.commit();
    }
}

// The same records from one plain query, formatted by hand and written as they are made.
qint64 ficheroCrudo(db::Database &b, int remesa, const QString &ruta)
{
    // Returns the sum of the charges in cents, which mide compares with the engine's, or -1 if the
    // file cannot be opened. Only charges with Sit 'C' are read, so cobroCrudo has to run first or
    // the file comes out empty.
    QSqlQuery q = prepara(
        b, QStringLiteral("SELECT r.Codigo, d.Importe, m.IDClienteMandato, m.FechaMandato, "
                          "m.NumeroCuenta, m.Titular, p.Poliza AS NumPoliza, pat.Patrimonio "
                          "FROM RecBanD d INNER JOIN Recibo r ON r.Codigo = d.Recibo "
                          "INNER JOIN Poliza p ON p.Codigo = r.Poliza "
                          "INNER JOIN Patrimo pat ON pat.IDPatrimonio = p.IDPatrimonio "
                          "INNER JOIN CliMan m ON m.IDClienteMandato = d.IDClienteMandato "
                          "WHERE d.RecBan = ? AND d.Sit = 'C' ORDER BY d.Codigo"));
    q.addBindValue(remesa);
    ejecuta(q);
    QFile out(ruta);
    if (!out.open(QIODevice::WriteOnly))
        return -1;
    QByteArray datos;
    qint64 suma = 0;
    while (q.next()) {
        // Rounding is needed because euros held as a double are not exact: 1.15 * 100 is slightly
        // under 115 and would be cut to 114. Summing whole cents keeps the total free of such
        // drift.
        const qint64 cent = qRound64(q.value(1).toDouble() * 100);
        suma += cent;
        // Fields are placed by width alone, so their order and padding are the format. The widths
        // add up to 581 characters, and the padding to 600 below fills the rest. An amount of
        // 107.00 becomes 00000010700.
        const QString l = QStringLiteral("0319143003") + RellenaDerecha(q.value(0).toString(), 35) +
                          RellenaDerecha(q.value(2).toString(), 35) + QStringLiteral("FRST    ") +
                          QString::number(cent).rightJustified(11, QLatin1Char('0')) +
                          q.value(3).toDate().toString(QStringLiteral("yyyyMMdd")) +
                          QString(11, QLatin1Char(' ')) +
                          RellenaDerecha(q.value(5).toString(), 70) +
                          QString(214, QLatin1Char(' ')) + QStringLiteral("A") +
                          RellenaDerecha(q.value(4).toString(), 34) + QString(4, QLatin1Char(' ')) +
                          RellenaDerecha(QStringLiteral("Póliza: ") + q.value(6).toString() +
                                             QLatin1Char(' ') + q.value(7).toString(),
                                         140);
        // Latin-1 takes one byte per character, so 600 characters are 600 bytes; in UTF-8 the ó of
        // Póliza would take two and shift the record's length.
        datos += RellenaDerecha(l, 600).toLatin1() + "\r\n";
        // Output goes to disk in pieces of about 1 MiB, roughly 1,742 records of 602 bytes, so
        // memory does not grow with the size of the remittance.
        if (datos.size() > (1 << 20)) {
            out.write(datos);
            datos.clear();
        }
    }
    // Writes what remains below the 1 MiB mark, which in a small run is the whole file.
    out.write(datos);
    return suma;
}

// The Norma 19 records (five of 162 characters per debit) from one plain query, formatted by
// hand and written as they are made.
qint64 ficheroCrudo19(db::Database &b, int remesa, const QString &ruta)
{
    // As in ficheroCrudo, the result is the sum in cents or -1, and the remittance must be
    // collected already. The outer joins keep a debit whose town, province, policy, insured object
    // or insurer is missing; a null value then comes out as empty text in its field.
    QSqlQuery q = prepara(
        b, QStringLiteral(
               "SELECT r.Codigo, d.Importe, r.Tomador, cl.Cliente, m.NumeroCuenta, c.Compania, "
               "p.Poliza, r.RecCia, r.Efecto, r.Vto, pat.MatRef, pat.Patrimonio, r.Prima, "
               "r.Consorcio, r.Impuesto, r.RecExt, r.Total, m.Titular, cl.Via, cl.Direccion, "
               "po.Poblacion, pv.Provincia, cl.Postal FROM RecBanD d "
               "INNER JOIN Recibo r ON r.Codigo = d.Recibo "
               "INNER JOIN Cliente cl ON cl.Codigo = r.Tomador "
               "LEFT OUTER JOIN Poblacio po ON po.Codigo = cl.Poblacion "
               "LEFT OUTER JOIN Provinci pv ON pv.Codigo = cl.Provincia "
               "LEFT OUTER JOIN Poliza p ON p.Codigo = r.Poliza "
               "LEFT OUTER JOIN Patrimo pat ON pat.IDPatrimonio = p.IDPatrimonio "
               "LEFT OUTER JOIN Compania c ON c.Codigo = r.Compania "
               "INNER JOIN CliMan m ON m.IDClienteMandato = d.IDClienteMandato "
               "WHERE d.RecBan = ? AND d.Sit = 'C' ORDER BY d.Codigo"));
    q.addBindValue(remesa);
    ejecuta(q);
    QFile out(ruta);
    if (!out.open(QIODevice::WriteOnly))
        return -1;
    const auto campo = [](const QString &t, int ancho) { return RellenaDerecha(t, ancho); };
    const auto euros = [](const QVariant &v) { return QString::number(v.toDouble(), 'f', 2); };
    const QString pre = QStringLiteral("B12345674000") + QString(12, QLatin1Char(' '));
    QByteArray datos;
    qint64 suma = 0;
    // Appends one record to the buffer, brought to 162 characters and ended with CR LF. It
    // captures datos by reference, so the flush in the loop and the lambda work on the same
    // buffer.
    const auto linea = [&](const QString &l) { datos += campo(l, 162).toLatin1() + "\r\n"; };
    linea(QStringLiteral("5180") + pre + QStringLiteral("Correduría Prueba S.L."));
    linea(QStringLiteral("5380") + pre + QStringLiteral("Correduría Prueba S.L."));
    int n = 0;
    while (q.next()) {
        const qint64 cent = qRound64(q.value(1).toDouble() * 100);
        suma += cent;
        ++n;
        // The holder's code, repeated in the five records of the debit, ties them together.
        const QString ref = campo(q.value(2).toString(), 12);
        // mid(4) drops the country code and check digits of the IBAN: ES9121000418450200051332
        // leaves the 20 digits 21000418450200051332.
        linea(QStringLiteral("5680") + pre + ref + campo(q.value(3).toString(), 40) +
              campo(q.value(4).toString().mid(4), 20) +
              QString::number(cent).rightJustified(10, QLatin1Char('0')) +
              campo(q.value(0).toString(), 16) +
              campo(QStringLiteral("COMPAÑIA: ") + q.value(5).toString(), 48));
        linea(QStringLiteral("5681") + pre + ref +
              campo(QStringLiteral("POLIZA: ") + q.value(6).toString(), 40) +
              campo(QStringLiteral("RECIBO: ") + q.value(7).toString(), 40) +
              campo(QStringLiteral("PERIODO: ") +
                        q.value(8).toDate().toString(QStringLiteral("dd/MM/yyyy")) +
                        QStringLiteral(" a ") +
                        q.value(9).toDate().toString(QStringLiteral("dd/MM/yyyy")),
                    54));
        linea(QStringLiteral("5682") + pre + ref +
              campo(q.value(10).toString() + QLatin1Char(' ') + q.value(11).toString(), 40) +
              campo(QStringLiteral("PRIMA: ") + euros(q.value(12)), 40) +
              campo(QStringLiteral("CONSORCIO: ") + euros(q.value(13)) +
                        QStringLiteral("  IMPTOS: ") + euros(q.value(14)),
                    54));
        linea(QStringLiteral("5683") + pre + ref +
              campo(QStringLiteral("IPS: ") + euros(q.value(15)) + QStringLiteral("  TOTAL: ") +
                        euros(q.value(16)),
                    40) +
              campo(QStringLiteral("Seguros Prueba"), 40) + campo(QStringLiteral("TLF"), 54));
        linea(QStringLiteral("5686") + pre + ref + campo(q.value(17).toString(), 40) +
              campo(q.value(18).toString() + QLatin1Char(' ') + q.value(19).toString(), 40) +
              campo(q.value(20).toString() + QStringLiteral(" (") + q.value(21).toString() +
                        QLatin1Char(')'),
                    35) +
              campo(q.value(22).toString().left(5), 19));
        // Tested once per debit and not per record, so the buffer passes 1 MiB by less than the
        // five records just added.
        if (datos.size() > (1 << 20)) {
            out.write(datos);
            datos.clear();
        }
    }
    // The totals come last because the sum and the number of debits are known only once the loop
    // has ended.
    linea(QStringLiteral("5880") + pre + QString::number(suma) + QString::number(n));
    linea(QStringLiteral("5980") + pre + QString::number(suma) + QString::number(n));
    out.write(datos);
    return suma;
}

// The plain exclusion of every charge of a collected remittance: the charges with their
// receipts read in one query, each receipt given back its amount and its charge deleted,
// committed every 500 charges.
void excluyeCrudo(db::Database &b, int remesa)
{
    // No condition on Sit: every charge of the remittance is taken, collected or not. Deleting
    // from the table being read is harmless to the loop because only the charge just read is
    // removed.
    QSqlQuery sel = prepara(b, QStringLiteral("SELECT d.Codigo, d.Importe, r.Codigo, r.Cobrado, "
                                              "r.FecCargo FROM RecBanD d LEFT OUTER JOIN Recibo r "
                                              "ON r.Codigo = d.Recibo WHERE d.RecBan = ? "
                                              "ORDER BY d.Codigo"));
    sel.addBindValue(remesa);
    ejecuta(sel);
    QSqlQuery rec = prepara(b, QStringLiteral("UPDATE Recibo SET Cobrado = ?, SitS = 'P', FSitS "
                                              "= ?, SitA = 'P', FSitA = ? WHERE Codigo = ?"));
    QSqlQuery del = prepara(b, QStringLiteral("DELETE FROM RecBanD WHERE Codigo = ?"));
    int n = 0;
    while (sel.next()) {
        if (n % 500 == 0)
            b.begin();
        // The reverse of cobroCrudo: a receipt with 107 collected by a charge of 107 goes back to
        // 0. Both state dates are set from FecCargo.
        rec.bindValue(0, sel.value(3).toDouble() - sel.value(1).toDouble());
        rec.bindValue(1, sel.value(4));
        rec.bindValue(2, sel.value(4));
        rec.bindValue(3, sel.value(2));
        ejecuta(rec);
        del.bindValue(0, sel.value(0));
        ejecuta(del);
        if (++n % 500 == 0)
            b.commit();
    }
    // Commits the last incomplete batch, as in cobroCrudo.
    if (n % 500 != 0)
        b.commit();
}

// Receipts pending again, for the next side to start from the same rows (not timed).
void reabre(db::Database &b)
{
    // There is no WHERE, so every receipt returns to the state llena gave it. The charges are left
    // alone: the caller must delete them or set them back to 'P' itself.
    b.exec(QStringLiteral("UPDATE Recibo SET Cobrado = 0, SitS = 'P', SitA = 'P', FSitS = NULL, "
                          "FSitA = NULL"));
}

// Runs each task raw and through the engine on one loaded database, restoring the rows between the
// two sides. The steps depend on each other: remittance 1 must keep the engine's charges and
// remittance 2 its own until the exclusion at the end, which uses one for each side.
void mide(const char *nombre, db::Database &b, int n, const QString &carpeta)
{
    QElapsedTimer t;
    t.start();
    llena(b, n);
    std::printf("%s: %d receipts written in %.1f s\n", nombre, n, t.elapsed() / 1000.0);
    std::fflush(stdout);
    // A directory per database keeps the SQLite files from being overwritten by the PostgreSQL
    // run.
    const QString dir = QDir(carpeta).filePath(QString::fromLatin1(nombre));
    QDir().mkpath(dir);

    // SEPA: raw selection, collection and file, then the same through the engine.
    t.restart();
    seleccionCruda(b, 1, kSepaCore);
    cobroCrudo(b, 1, true);
    const qint64 suma = ficheroCrudo(b, 1, QDir(dir).filePath(QStringLiteral("crudo.txt")));
    const double msCrudo = t.nsecsElapsed() / 1e6;
    // The raw charges go before the engine's selection, so that remittance 1 is filled again from
    // nothing and its total can be compared with suma.
    b.exec(QStringLiteral("DELETE FROM RecBanD"));
    reabre(b);

    TRemesa reglas(b, nullptr);
    TFicheroRemesa fichero(b, nullptr);
    // Created after the raw side has finished and read before the Norma 19 part, to cover just the
    // engine's selection and SEPA file.
    bench::Pico pico;
    t.restart();
    const int anadidos = reglas.AnadeSeleccion(1, CondicionRecibosRemesa({}));
    const double msSeleccion = t.nsecsElapsed() / 1e6;
    t.restart();
    const ResultadoFicheroRemesa r =
        fichero.GeneraSepa(1, QDir(dir).filePath(QStringLiteral("sepa.txt")));
    const double msSepa = t.nsecsElapsed() / 1e6;
    const double picoSepa = pico.mb();
    // The times are comparable only if both sides did the same work: no error, the same cents and
    // one charge per receipt. A mismatch is printed and the run goes on.
    if (!r.ok() || r.centimos != suma || anadidos != n)
        std::printf("%s: UNEXPECTED %s (%lld cents against %lld, %d charges)\n", nombre,
                    qPrintable(r.error), static_cast<long long>(r.centimos),
                    static_cast<long long>(suma), anadidos);

    // Norma 19: the same receipts pending again in a remittance of their own (not timed),
    // collected and written raw, then pending again and through the engine.
    reabre(b);
    // Remittance 2 was created as kNorma19 while llena gave all mandates the SEPA type, so they
    // change type before its selection. That all of them were taken is checked through n19 below.
    b.exec(QStringLiteral("UPDATE CliMan SET IDTipoMandato = 1"));
    const int n19 = reglas.AnadeSeleccion(2, CondicionRecibosRemesa({}));
    t.restart();
    cobroCrudo(b, 2, false);
    const qint64 suma19 = ficheroCrudo19(b, 2, QDir(dir).filePath(QStringLiteral("crudo19.txt")));
    const double msCrudo19 = t.nsecsElapsed() / 1e6;
    reabre(b);
    // cobroCrudo left these charges at 'C', and the engine needs them pending to collect them
    // again. Remittance 1 is excluded from the update because its charges must stay collected for
    // the exclusion test.
    b.exec(QStringLiteral("UPDATE RecBanD SET Sit = 'P' WHERE RecBan = 2"));
    t.restart();
    const ResultadoFicheroRemesa r19 =
        fichero.GeneraNorma19(2, QDir(dir).filePath(QStringLiteral("n19.txt")));
    const double msN19 = t.nsecsElapsed() / 1e6;
    if (!r19.ok() || r19.centimos != suma19 || n19 != n)
        std::printf("%s: UNEXPECTED Norma 19 %s\n", nombre, qPrintable(r19.error));

    // Excluding every charge: raw on the SEPA remittance, the engine on the Norma 19 one, the
    // receipts collected again in between (not timed).
    t.restart();
    excluyeCrudo(b, 1);
    const double msExcluyeCrudo = t.nsecsElapsed() / 1e6;
    b.exec(QStringLiteral("UPDATE Recibo SET SitS = 'C', SitA = 'C'"));
    b.exec(QStringLiteral("UPDATE RecBan SET Sit = 'P'")); // a remittance sent keeps its charges
    t.restart();
    const QString excluye = reglas.ExcluyeTodos(2);
    const double msExcluye = t.nsecsElapsed() / 1e6;
    // The table must end up empty: the raw side removed the charges of remittance 1 and the engine
    // those of remittance 2.
    if (!excluye.isEmpty() || b.scalar(QStringLiteral("SELECT Count(*) FROM RecBanD")).toInt() != 0)
        std::printf("%s: UNEXPECTED exclusion %s\n", nombre, qPrintable(excluye));

    // The raw SEPA time covers selection, collection and file in one figure, so the engine's two
    // times are added before dividing: 1000 ms and 2000 ms against 1500 ms print 2.00x.
    std::printf("%s: raw selection, collection and records %.0f ms; selection %.0f ms, SEPA "
                "collection and file %.0f ms, together %.2fx raw; raw Norma 19 collection and "
                "records %.0f ms, engine %.0f ms, %.2fx raw; selection and SEPA peak memory "
                "%.0f MB; durability: %s\n",
                nombre, msCrudo, msSeleccion, msSepa, (msSeleccion + msSepa) / msCrudo, msCrudo19,
                msN19, msN19 / msCrudo19, picoSepa, qPrintable(bench::durabilidad(b)));
    std::printf("%s: every charge excluded, raw %.0f ms, engine %.0f ms, %.2fx raw\n", nombre,
                msExcluyeCrudo, msExcluye, msExcluye / msExcluyeCrudo);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int n = filas();
    // The same tax number and names that ficheroCrudo19 writes as literals; change them in both
    // places to keep the two files alike.
    NifMediador = QStringLiteral("B12345674");
    NombreTitular = QStringLiteral("Correduría Prueba S.L.");
    NombreComercial = QStringLiteral("Seguros Prueba");
    QTemporaryDir dir;
    const QString datos = QDir(dir.path()).filePath(QStringLiteral("Datos"));
    QDir().mkpath(datos);
    {
        // The inner block destroys the SQLite database before the PostgreSQL run and before the
        // temporary directory is removed, which on Windows would fail with a file still open.
        db::Database lite(QStringLiteral("DBSEG"));
        lite.open(db::Location::sqlite(datos));
        // The tables must exist before mide, whose first step is to insert into them.
        lite.ensureSchema(db::Scope::Data);
        mide("SQLite", lite, n, dir.path());
    }
    const QString pgConn = QString::fromLocal8Bit(qgetenv("TRAMONTA_TEST_PG"));
    if (!pgConn.isEmpty()) {
        // The random number, padded to eight hex digits (42 gives bench0000002adatos), lets
        // several runs share a server without meeting in one schema. The name starts with a letter
        // and is all lower case, so the SQL can use it unquoted.
        const QString esquema =
            QStringLiteral("bench%1datos")
                .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
        db::Database pg(QStringLiteral("DBSEG_PG"));
        pg.open(db::Location::postgres(pgConn, esquema));
        pg.ensureSchema(db::Scope::Data);
        mide("PostgreSQL", pg, n, dir.path());
        // The server outlives the program, unlike the temporary directory, so the schema is
        // dropped here with all its tables.
        pg.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(esquema));
    }
    return 0;
}
