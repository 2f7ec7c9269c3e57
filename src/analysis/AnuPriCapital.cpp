/*
 * Fills tblPolizaAnual in three passes whose order matters: receipts are added up into one row per
 * policy and policy year, rows covering fewer than twelve months are scaled, and each policy's
 * first row receives its capital. The premium arithmetic is written as SQL text and done by the
 * database in whole ten-thousandths, while capitals are added in C++ because their values are free
 * text. porLotes drives the three passes, cutting the keys into slices with a transaction each. A
 * stopped run leaves the committed slices in place, and the next one starts by emptying the table.
 */
#include "AnuPriCapital.h"

#include "core/Configuracion.h"
#include "platform/db/Database.h"
#include "platform/db/Dialect.h"
#include "platform/db/WholeUnit.h"

#include <QStringList>
#include <map>
#include <vector>

namespace {

const char *const kImportes[] = {"Prima",  "Bonifica", "Consorcio", "Impuesto",
                                 "RecExt", "Total",    "Comision"};
// The receipt column each amount sums (the broker's commission is ComA).
QString ColumnaRecibo(const QString &importe)
{
    return importe == QLatin1String("Comision") ? QStringLiteral("ComA") : importe;
}

// An amount as a whole number of ten-thousandths, so that sums and scalings are exact.
QString Unidades(const QString &expr)
{
    // A null counts 0 and 12.34 becomes 123400. ROUND comes before CAST so that a product falling
    // just below a whole number does not lose a unit.
    return QStringLiteral("CAST(ROUND(COALESCE(%1, 0) * 10000) AS BIGINT)").arg(expr);
}

// n * 12 / Mes in ten-thousandths, rounded half to even (n: an integer expression).
QString Anualiza(const QString &n)
{
    // The integer division drops the fraction and r is what it leaves. For n = 1000000 and Mes =
    // 7, q is 1714285 and r is 5; twice 5 exceeds 7, so the result is 1714286. An exact half moves
    // only an odd q: with Mes = 8, n = 1 gives 12 / 8 and rounds to 2, while n = 3 gives 36 / 8
    // and stays at 4. Mes must be above zero.
    const QString m = QStringLiteral("(%1) * 12").arg(n);
    const QString q = QStringLiteral("((%1) / Mes)").arg(m);
    const QString r = QStringLiteral("ABS((%1) - %2 * Mes)").arg(m, q);
    // The correction follows the sign of m because the division truncates towards zero. The space
    // in "% 2" keeps QString::arg from taking the modulo for a placeholder.
    return QStringLiteral("(%1 + CASE WHEN 2 * %2 > Mes OR (2 * %2 = Mes AND %1 % 2 <> 0) "
                          "THEN CASE WHEN (%3) < 0 THEN -1 ELSE 1 END ELSE 0 END)")
        .arg(q, r, m);
}

} // namespace

TAnuPriCapital::TAnuPriCapital(db::Database &base) : m_base(base) {}

bool TAnuPriCapital::Ejecuta()
{
    Borra();
    return AnualizarPrimas() && AjustarAnualidad() && ActualizarCapitales();
}

void TAnuPriCapital::Borra()
{
    // AnualizarPrimas only inserts, so without this a second run would add another set of rows
    // beside the first.
    m_base.exec(QStringLiteral("DELETE FROM tblPolizaAnual"));
}

bool TAnuPriCapital::porLotes(int fase, const QString &sqlClaves,
                              const std::function<void(qint64, qint64)> &lote, int factor)
{
    // The keys must come in ascending order, because a slice is passed as its first and last key
    // and the statements take everything between them.
    const db::ResultSet claves = m_base.select(sqlClaves);
    const int total = claves.rows.size();
    if (Avance && !Avance(fase, 0, total))
        return false;
    // The lower bound of 1 keeps the loop advancing when Lote is 0. With 12000 keys and steps of
    // 5000 the slices end at 5000, 10000 and 12000.
    const int paso = qMax(1, Lote * factor);
    for (int i = 0; i < total; i += paso) {
        const int fin = qMin(total, i + paso);
        {
            // A slice is rolled back whole on any failure: its statements need no
            // savepoint each.
            db::WholeUnit unidad(m_base);
            db::Transaction t(m_base);
            lote(claves.rows[i][0].toLongLong(), claves.rows[fin - 1][0].toLongLong());
            t.commit();
        }
        // Called once the slice is committed and its transaction closed, so a stop keeps the work
        // done so far. A false after the last slice also makes the pass count as stopped.
        if (Avance && !Avance(fase, fin, total))
            return false;
    }
    return true;
}

bool TAnuPriCapital::AnualizarPrimas()
{
    return porLotes(FaseAnualizar, QStringLiteral("SELECT Codigo FROM Poliza ORDER BY Codigo"),
                    [this](qint64 d, qint64 h) { AnualizarPrimas(int(d), int(h)); });
}

void TAnuPriCapital::AnualizarPrimas(int desde, int hasta)
{
    const db::Dialect dia = m_base.dialect();
    // destino and sumas run in parallel: the nth column receives the nth expression, so an
    // addition has to go into both lists at the same place.
    QStringList destino{QStringLiteral("IDPoliza"), QStringLiteral("Ejercicio"),
                        QStringLiteral("Mes"), QStringLiteral("Fecha")};
    QStringList sumas{QStringLiteral("r.Poliza"), QStringLiteral("r.Eje"),
                      QStringLiteral("SUM(r.Meses)"), QStringLiteral("MIN(r.Efecto)")};
    QStringList unidades;
    for (const char *c : kImportes) {
        const QString f = QString::fromLatin1(c);
        unidades << QStringLiteral("%1 AS u%2")
                        .arg(Unidades(QStringLiteral("rec.") + ColumnaRecibo(f)), f);
        destino << f;
        sumas << QStringLiteral("SUM(r.u%1) / 10000.0").arg(f);
    }
    // A network's (and the collected part's) columns stay empty until one of its receipts
    // reaches the row.
    const std::pair<const char *, const char *> redes[] = {
        {"Propia", "P"}, {"Aux", "A"}, {"Otro", "O"}};
    for (const auto &[grupo, red] : redes)
        for (const char *c : kImportes) {
            destino << QString::fromLatin1(grupo) + QString::fromLatin1(c);
            sumas << QStringLiteral("SUM(CASE WHEN r.Red = '%1' THEN r.u%2 END) / 10000.0")
                         .arg(QLatin1String(red), QLatin1String(c));
        }
    for (const char *c : {"Prima", "Bonifica", "Total"}) {
        destino << QStringLiteral("Cobro") + QString::fromLatin1(c);
        sumas << QStringLiteral("SUM(CASE WHEN r.Cob = 1 THEN r.u%1 END) / 10000.0")
                     .arg(QLatin1String(c));
    }

    // Eje counts from the year of FecAlta: 2019 with Emision 3 gives 2021. Meses adds up what the
    // receipts cover, so two with ForPago S make 12 and a single T makes 3; a receipt whose TipRec
    // does not begin with P or C, or without a positive Total, adds its amounts but no months. The
    // outer join keeps receipts without a matching Subagent, which fall to P. Slices are cut by
    // policy, so a group is complete within one insert.
    const QString sql =
        QStringLiteral(
            "INSERT INTO tblPolizaAnual (%1) SELECT %2 FROM ("
            "SELECT rec.Poliza, COALESCE(rec.Emision, 0) + COALESCE(%3, 1899) - 1 AS Eje, "
            "CASE WHEN rec.Subagente = :med THEN 'P' WHEN sub.Tipo = 'E' THEN 'A' "
            "WHEN sub.Tipo = 'C' THEN 'O' ELSE 'P' END AS Red, "
            "CASE WHEN COALESCE(rec.CobCia, 0) = 0 THEN 1 ELSE 0 END AS Cob, "
            "CASE WHEN SUBSTR(rec.TipRec, 1, 1) IN ('P', 'C') AND rec.Total > 0 THEN "
            "CASE rec.ForPago WHEN 'A' THEN 12 WHEN 'S' THEN 6 WHEN 'C' THEN 4 WHEN 'T' THEN 3 "
            "WHEN 'B' THEN 2 WHEN 'M' THEN 1 WHEN 'U' THEN 12 ELSE 0 END ELSE 0 END AS Meses, "
            "rec.Efecto, %4 "
            "FROM Poliza pol INNER JOIN Recibo rec ON rec.Poliza = pol.Codigo "
            "LEFT OUTER JOIN Subagent sub ON sub.Codigo = rec.Subagente "
            "WHERE pol.Codigo >= :d AND pol.Codigo <= :h "
            "AND (rec.SitA IS NULL OR SUBSTR(rec.SitA, 1, 1) NOT IN ('A', 'B'))) r "
            "GROUP BY r.Poliza, r.Eje "
            // Rows are numbered in the order of their first receipt, as if the receipts
            // were added one by one in order of effect (an undated one first).
            "ORDER BY r.Poliza, CASE WHEN COUNT(r.Efecto) < COUNT(*) THEN 0 ELSE 1 END, "
            "MIN(r.Efecto)")
            .arg(destino.join(QStringLiteral(", ")), sumas.join(QStringLiteral(", ")),
                 db::sql::year(dia, QStringLiteral("pol.FecAlta")),
                 unidades.join(QStringLiteral(", ")));
    m_base.exec(sql, {{QStringLiteral(":med"), CodigoMediador},
                      {QStringLiteral(":d"), desde},
                      {QStringLiteral(":h"), hasta}});
}

bool TAnuPriCapital::AjustarAnualidad()
{
    // A row costs a fraction of a policy's receipts: larger slices keep the commits few.
    return porLotes(
        FaseAjustar,
        QStringLiteral("SELECT IDPolizaAnual FROM tblPolizaAnual "
                       "ORDER BY IDPolizaAnual"),
        [this](qint64 d, qint64 h) { AjustarAnualidad(d, h); }, 4);
}

void TAnuPriCapital::AjustarAnualidad(qint64 desde, qint64 hasta)
{
    QStringList sets;
    for (const char *g : {"", "Propia", "Aux", "Otro"}) {
        const QString grupo = QString::fromLatin1(g);
        for (const char *c : {"Prima", "Bonifica", "Impuesto", "RecExt", "Comision"}) {
            const QString col = grupo + QString::fromLatin1(c);
            // A null column fails the test and stays null, where Unidades alone would turn it into
            // 0.
            sets << QStringLiteral("%1 = CASE WHEN %1 <> 0 THEN %2 / 10000.0 ELSE %1 END")
                        .arg(col, Anualiza(Unidades(col)));
        }
        // The consortium surcharge is not a periodic premium: only the rest of the total
        // is scaled.
        const QString tot = grupo + QStringLiteral("Total");
        const QString con = Unidades(grupo + QStringLiteral("Consorcio"));
        // For Total 110, Consorcio 10 and Mes 6 the result is 10 + 100 * 12 / 6 = 210.
        sets << QStringLiteral("%1 = CASE WHEN %1 <> 0 THEN (%2 + %3) / 10000.0 ELSE %1 END")
                    .arg(tot, con, Anualiza(Unidades(tot) + QStringLiteral(" - ") + con));
    }
    // Mes keeps its value after the update, so a second pass over the same rows would scale them
    // again. The condition also keeps a Mes of 0 away from the division.
    m_base.exec(QStringLiteral("UPDATE tblPolizaAnual SET %1 WHERE IDPolizaAnual >= :d AND "
                               "IDPolizaAnual <= :h AND Mes > 0 AND Mes < 12")
                    .arg(sets.join(QStringLiteral(", "))),
                {{QStringLiteral(":d"), desde}, {QStringLiteral(":h"), hasta}});
}

bool TAnuPriCapital::ActualizarCapitales()
{
    return porLotes(FaseCapitales, QStringLiteral("SELECT Codigo FROM Poliza ORDER BY Codigo"),
                    [this](qint64 d, qint64 h) { ActualizarCapitales(int(d), int(h)); });
}

namespace {

const QString kGarantiasCapital = QStringLiteral(
    "SELECT pg.Poliza, pg.Valor FROM PolGar pg INNER JOIN Garantia gar ON gar.Codigo = "
    "pg.Garantia WHERE pg.Poliza >= :d AND pg.Poliza <= :h AND gar.Capital = 1");

} // namespace

void TAnuPriCapital::ActualizarCapitales(int desde, int hasta)
{
    const db::Params rango{{QStringLiteral(":d"), desde}, {QStringLiteral(":h"), hasta}};
    std::map<int, Money> capitales;
    const db::ResultSet g = m_base.select(kGarantiasCapital, rango);
    for (const auto &fila : g.rows)
        if (!fila[1].toString().trimmed().isEmpty())
            capitales[fila[0].toInt()] += ValorCapital(fila[1].toString());
    // Every policy's first row gets its capital, zero when it has no capital guarantee.
    const db::ResultSet primeras = m_base.select(
        QStringLiteral("SELECT IDPoliza, MIN(IDPolizaAnual) FROM tblPolizaAnual WHERE IDPoliza "
                       ">= :d AND IDPoliza <= :h GROUP BY IDPoliza"),
        rango);
    // The lowest identifier belongs to the row inserted first, which the ORDER BY in
    // AnualizarPrimas makes the policy's first in order of effect.
    for (const auto &fila : primeras.rows) {
        const auto c = capitales.find(fila[0].toInt());
        m_base.exec(QStringLiteral("UPDATE tblPolizaAnual SET CapitalTotal = :c WHERE "
                                   "IDPolizaAnual = :id"),
                    {{QStringLiteral(":c"), c == capitales.end() ? 0.0 : c->second.toDouble()},
                     {QStringLiteral(":id"), fila[1]}});
    }
}

Money TAnuPriCapital::ActualizarCapitales(int poliza)
{
    Money suma;
    const db::ResultSet g = m_base.select(
        kGarantiasCapital, {{QStringLiteral(":d"), poliza}, {QStringLiteral(":h"), poliza}});
    for (const auto &fila : g.rows)
        if (!fila[1].toString().trimmed().isEmpty())
            suma += ValorCapital(fila[1].toString());
    return suma;
}

Money TAnuPriCapital::ValorCapital(const QString &valor)
{
    // "1.250,50 €" is reduced to 1250,50 and gives 1250.5; points are dropped like any other
    // character. Two commas, a lone comma or a text without digits give 0.
    QString limpio;
    for (const QChar c : valor)
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(','))
            limpio += c;
    if (limpio.count(QLatin1Char(',')) > 1 || limpio == QLatin1String(","))
        return {};
    limpio.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = limpio.toDouble(&ok);
    return ok ? Money::fromDouble(v) : Money{};
}
