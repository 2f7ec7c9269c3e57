/*
 * Changes the situation of many receipts at once and makes the copies that re-invoice a returned
 * one. Procesa reads the present situations and hands them to ProcesaConsultados, which works page
 * by page: lock the receipts, read them again, compare them with what was consulted, queue the
 * writes, lock the policies if they are to be cancelled, then write the page in one transaction.
 * Receipts refused on the way go into a map of reasons, which ends up in the result. The
 * re-invoicing is separate and tries again when its new codes collide.
 */
#include "ProcesoCobAnu.h"

#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/GroupedWrite.h"
#include "platform/db/WholeUnit.h"
#include "platform/sys/Money.h"
#include "receipts/RecibosPoliza.h"

#include <QHash>

namespace {

// Suffixes of the column names, as in SitA and FSitA. Their order must stay that of the sits array
// and of the written columns, because values are matched by position.
const char *const kLados[] = {"A", "S", "C"};

// Receipts a page holds: read, written and their locks taken together.
constexpr int kPagina = 200;

// Given both when the comparison in memory finds a change and when the write itself does.
const QString kModificado = QStringLiteral("Recibo modificado desde la consulta.");

QString quien(const db::RecordLocked &e);

// The record locks of a page, taken together and released whatever happens after.
class Bloqueos
{
public:
    Bloqueos(db::Database &base, const QString &tabla) : m_base(base), m_tabla(tabla) {}
    // Releases only the keys recorded in m_claves. A throw leaving a destructor would end the
    // program, so failures stop here.
    ~Bloqueos()
    {
        try {
            db::unlockRecords(m_base, m_tabla, m_claves);
        } catch (...) {
            // A lock that cannot be released dies with the session.
        }
    }
    Bloqueos(const Bloqueos &) = delete;
    Bloqueos &operator=(const Bloqueos &) = delete;

    // Locks the records; answers those left to others, with why.
    QHash<int, QString> toma(const QVector<int> &codigos)
    {
        QStringList claves;
        for (int c : codigos)
            claves << QString::number(c);
        // The keys returned are the ones not obtained, whatever the variable's name suggests; the
        // others are recorded as held.
        const QStringList libres = db::lockRecords(m_base, m_tabla, claves);
        for (const QString &c : claves)
            if (!libres.contains(c))
                m_claves << c;
        QHash<int, QString> r;
        // Who holds each of the others (one released meanwhile is taken now).
        for (const QString &c : libres) {
            // Trying each remaining key by itself gives the exception that tells who has it, and
            // one refusal does not stop the others. Any other exception leaves toma, and the
            // destructor still frees what was recorded.
            try {
                m_base.lockRecord(m_tabla, c);
                m_claves << c;
            } catch (const db::RecordLocked &e) {
                r.insert(c.toInt(), quien(e));
            } catch (const db::RecordLockedBySelf &) {
                r.insert(c.toInt(), QStringLiteral("Abierto en otra ventana."));
            } catch (const db::Busy &) {
                r.insert(c.toInt(), QStringLiteral("En uso en otro puesto."));
            }
        }
        return r;
    }

private:
    db::Database &m_base;
    QString m_tabla;
    QStringList m_claves;
};

bool liquidada(const QString &sit)
{
    return sit == QLatin1String("L") || sit == QLatin1String("B");
}

QString quien(const db::RecordLocked &e)
{
    const QString que = e.table().compare(QLatin1String("Poliza"), Qt::CaseInsensitive) == 0
                            ? QStringLiteral("Póliza en uso por: ")
                            : QStringLiteral("Registro ya bloqueado por: ");
    return que + e.user();
}

} // namespace

ProcesoCobAnu::ProcesoCobAnu(db::Database &base) : m_base(base) {}

ResultadoCobAnu ProcesoCobAnu::Procesa(const QVector<int> &recibos, CambioCobAnu cambio,
                                       const QDate &fecha, int motivo, bool anularPolizas)
{
    QVector<ReciboConsultadoCobAnu> consultados;
    consultados.reserve(recibos.size());
    // With 450 receipts the pages start at 0, 200 and 400, and the last holds 50.
    for (int inicio = 0; inicio < recibos.size(); inicio += kPagina) {
        const QVector<int> pagina = recibos.mid(inicio, kPagina);
        QVector<qint64> claves(pagina.begin(), pagina.end());
        db::Params p;
        const db::ResultSet rs =
            m_base.select(QStringLiteral("SELECT Codigo, SitA, SitS, SitC FROM Recibo WHERE ") +
                              db::keyIn(m_base.dialect(), QStringLiteral("Codigo"), claves,
                                        QStringLiteral(":claves"), p),
                          p);
        // The query sets no order, so rows are found by code and the caller's order is kept.
        QHash<int, int> fila;
        for (int f = 0; f < rs.rows.size(); ++f)
            fila.insert(rs.rows[f].value(0).toInt(), f);
        for (int codigo : pagina) {
            // A receipt not found goes on with empty situations; ProcesaConsultados skips it if
            // its own read does not find it either.
            ReciboConsultadoCobAnu c{codigo, {}, {}, {}};
            if (const auto it = fila.constFind(codigo); it != fila.constEnd()) {
                c.sitA = rs.rows[*it].value(1).toString();
                c.sitS = rs.rows[*it].value(2).toString();
                c.sitC = rs.rows[*it].value(3).toString();
            }
            consultados << c;
        }
    }
    return ProcesaConsultados(consultados, cambio, fecha, motivo, anularPolizas);
}

ResultadoCobAnu
ProcesoCobAnu::ProcesaConsultados(const QVector<ReciboConsultadoCobAnu> &consultados,
                                  CambioCobAnu cambio, const QDate &fecha, int motivo,
                                  bool anularPolizas)
{
    ResultadoCobAnu res;
    QVector<int> recibos;
    // Points into consultados, which must stay alive and unchanged for the whole run.
    QHash<int, const ReciboConsultadoCobAnu *> consultado;
    recibos.reserve(consultados.size());
    for (const ReciboConsultadoCobAnu &c : consultados) {
        recibos << c.recibo;
        consultado.insert(c.recibo, &c);
    }
    const int total = recibos.size();
    const QString sitNueva = cambio == CambioCobAnu::Pendiente ? QStringLiteral("P")
                             : cambio == CambioCobAnu::Cobrado ? QStringLiteral("C")
                                                               : QStringLiteral("A");
    const bool anula = cambio == CambioCobAnu::Anulado;
    const bool polizas = anula && anularPolizas;
    // A receipt is written only while it still holds what the page read and what the
    // consultation excluded has not happened since.
    db::GroupedUpdate escritura(
        m_base, QStringLiteral("Recibo"), QStringLiteral("Codigo"),
        {QStringLiteral("SitA"), QStringLiteral("FSitA"), QStringLiteral("SitS"),
         QStringLiteral("FSitS"), QStringLiteral("SitC"), QStringLiteral("FSitC"),
         QStringLiteral("MotivoAnula")},
        {QStringLiteral("SitA"), QStringLiteral("SitS"), QStringLiteral("SitC"),
         QStringLiteral("CobBan"), QStringLiteral("CobCia"), QStringLiteral("Anticipo"),
         QStringLiteral("Cobrado"), QStringLiteral("Entrega"), QStringLiteral("FSitA"),
         QStringLiteral("FSitS"), QStringLiteral("FSitC"), QStringLiteral("MotivoAnula")});
    db::GroupedUpdate bajas(
        m_base, QStringLiteral("Poliza"), QStringLiteral("Codigo"),
        {QStringLiteral("Sit"), QStringLiteral("FecBaja"), QStringLiteral("MotivoAnula")});
    for (int inicio = 0; inicio < total; inicio += kPagina) {
        const QVector<int> pagina = recibos.mid(inicio, kPagina);
        // Receipts open in another window or workstation keep their edit: they are not
        // overwritten behind their user's back.
        Bloqueos bloqueos(m_base, QStringLiteral("Recibo"));
        // Maps each receipt left out to its reason. It starts with the locked ones and grows as
        // later checks fail.
        QHash<int, QString> omitidos = bloqueos.toma(pagina);
        QStringList marcas;
        db::Params p;
        for (int codigo : pagina)
            if (!omitidos.contains(codigo)) {
                marcas << QStringLiteral(":r%1").arg(p.size());
                p.push_back({marcas.last(), codigo});
            }
        // With no receipt left to read, the query would end in an empty IN list, so an empty
        // result stands in for it.
        const db::ResultSet rs =
            marcas.isEmpty()
                ? db::ResultSet()
                : db::readPage(
                      m_base,
                      QStringLiteral(
                          "SELECT Codigo, Poliza, FecCargo, SitA, SitS, SitC, CobBan, CobCia, "
                          "Anticipo, Cobrado, Entrega, FSitA, FSitS, FSitC, MotivoAnula FROM "
                          "Recibo WHERE Codigo IN (%1)")
                          .arg(marcas.join(QStringLiteral(", "))),
                      p);
        QHash<int, int> fila; // of each receipt read
        for (int f = 0; f < rs.rows.size(); ++f)
            fila.insert(rs.rows[f].value(0).toInt(), f);
        // Shrinks as receipts drop out, so its size after the commit is the number processed.
        QHash<int, int> poliza;         // of each receipt to write
        int hasta = int(pagina.size()); // the receipts of the page the run reaches
        // In the order given, with the progress after each receipt: a stop leaves the rest
        // of the page as it is.
        for (int i = 0; i < pagina.size() && !res.cancelado; ++i) {
            const int codigo = pagina[i];
            const int hechos = inicio + i + 1;
            // A stop still handles the current receipt. If avance answers false at 203 of 450, i
            // is 2 on the second page, hasta becomes 3 and the page is written up to that receipt.
            // On the very last receipt there is nothing left to stop, so the run does not count as
            // cancelled.
            if (avance && !avance(hechos, total) && hechos < total) {
                res.cancelado = true;
                hasta = i + 1;
            }
            // A missing receipt is not in omitidos, so it is skipped without being listed.
            if (omitidos.contains(codigo) || !fila.contains(codigo))
                continue; // locked elsewhere, or gone meanwhile
            const QVector<QVariant> &r = rs.rows[fila.value(codigo)];
            auto v = [&](const char *c) { return r.value(rs.columnIndex(QLatin1String(c))); };
            const QString sits[] = {v("SitA").toString(), v("SitS").toString(),
                                    v("SitC").toString()};
            const ReciboConsultadoCobAnu &visto = *consultado.value(codigo);
            // What the consultation excluded may have happened since, or another
            // workstation's process may have changed the receipt first: the write below only
            // happens while the receipt still holds what this page read.
            const bool cambiado = sits[0] != visto.sitA || sits[1] != visto.sitS ||
                                  sits[2] != visto.sitC || liquidada(sits[0]) ||
                                  liquidada(sits[1]) || liquidada(sits[2]) ||
                                  (v("CobBan").toBool() && !v("CobCia").toBool()) ||
                                  !Money::fromDouble(v("Anticipo").toDouble()).isZero() ||
                                  !(Money::fromDouble(v("Cobrado").toDouble()) +
                                    Money::fromDouble(v("Entrega").toDouble()))
                                       .isZero();
            // Besides a changed situation, a receipt is left out for a settled side, an advance,
            // money paid in, or CobBan set without CobCia; with both set it goes on. The amounts
            // pass through Money so that the zero tests are not made on raw doubles.
            if (cambiado) {
                omitidos.insert(codigo, kModificado);
                continue;
            }
            const QVariant fSit =
                cambio == CambioCobAnu::Pendiente ? v("FecCargo") : QVariant(fecha);
            QVariantList valores;
            // valores follows the order of the written columns. For sides P, empty and C changed
            // to Cobrado it holds C, fecha, the empty situation and its old date, C, fecha, and
            // last a motive of 0.
            for (int l = 0; l < 3; ++l) {
                // A side not in use keeps what it has.
                const QString lado = QString::fromLatin1(kLados[l]);
                if (sits[l].isEmpty())
                    valores << v(qPrintable(QStringLiteral("Sit") + lado))
                            << v(qPrintable(QStringLiteral("FSit") + lado));
                else
                    valores << sitNueva << fSit;
            }
            valores << (anula ? motivo : 0);
            // The values as read, in the order of the comparison columns, against which the write
            // is checked.
            QVariantList leidos;
            for (const char *c : {"SitA", "SitS", "SitC", "CobBan", "CobCia", "Anticipo", "Cobrado",
                                  "Entrega", "FSitA", "FSitS", "FSitC", "MotivoAnula"})
                leidos << v(c);
            escritura.add(codigo, valores, leidos);
            poliza.insert(codigo, v("Poliza").toInt());
        }
        // The policies to cancel are locked as well; a receipt whose policy is in use is left.
        Bloqueos bloqueosPol(m_base, QStringLiteral("Poliza"));
        // The lock object lives outside this block so that the policies stay locked until after
        // the commit.
        if (polizas && !poliza.isEmpty()) {
            QVector<int> pols;
            for (int pol : std::as_const(poliza))
                if (!pols.contains(pol))
                    pols << pol;
            const QHash<int, QString> enUso = bloqueosPol.toma(pols);
            // Every receipt of a policy in use drops out with the holder as its reason, and forget
            // takes its write back out of the queue. erase returns the next position, which keeps
            // the loop valid.
            for (auto it = poliza.begin(); it != poliza.end();) {
                if (enUso.contains(it.value())) {
                    omitidos.insert(it.key(), enUso.value(it.value()));
                    escritura.forget(it.key());
                    it = poliza.erase(it);
                } else {
                    ++it;
                }
            }
        }
        if (escritura.pending() > 0) {
            try {
                // The page is one unit: its receipts, their policies and the policies' amounts.
                db::WholeUnit unidad(m_base);
                db::Transaction tx(m_base);
                // send returns the receipts that no longer matched. Dropping them from poliza
                // keeps their policies from being cancelled or recalculated on their account.
                for (qint64 codigo : escritura.send()) {
                    omitidos.insert(int(codigo), kModificado);
                    poliza.remove(int(codigo));
                }
                // Collected again, since send may have dropped receipts; each policy goes in once,
                // however many of its receipts are here.
                QVector<int> pols;
                for (int pol : std::as_const(poliza))
                    if (!pols.contains(pol))
                        pols << pol;
                if (polizas) {
                    for (int pol : pols)
                        bajas.add(pol, {QStringLiteral("A"), fecha, motivo});
                    bajas.send();
                }
                // Runs for all three changes, after the receipts and policies are written and
                // inside the same transaction.
                ActualizaPrimasAnuales(m_base, pols);
                tx.commit();
                res.procesados += int(poliza.size());
            } catch (const db::Busy &) {
                // Rows another workstation's save holds: the page is left as it was, listed.
                escritura.clear();
                bajas.clear();
                // Receipts that send had already refused are no longer in poliza and keep their
                // own reason.
                for (auto it = poliza.cbegin(); it != poliza.cend(); ++it)
                    omitidos.insert(it.key(), QStringLiteral("En uso en otro puesto."));
            }
        }
        // Walks the page in its given order and ends at hasta, so receipts beyond a stop are not
        // reported as omitted.
        for (int i = 0; i < hasta; ++i)
            if (const auto it = omitidos.constFind(pagina[i]); it != omitidos.constEnd())
                res.omitidos.push_back({pagina[i], *it});
        if (res.cancelado)
            break;
    }
    return res;
}

QDate ProcesoCobAnu::FechaBajaPoliza(int poliza, int recibo)
{
    // The newest Vto comes first, so the first row answers. The receipt being cancelled is
    // excluded by its code, and only the A and S sides are looked at.
    const db::ResultSet rs = m_base.select(
        QStringLiteral("SELECT Vto FROM Recibo WHERE (SitA IN ('C', 'L') OR SitS IN ('C', 'L')) "
                       "AND Poliza = :p AND Codigo <> :r AND Vto IS NOT NULL ORDER BY Vto DESC"),
        {{QStringLiteral("p"), poliza}, {QStringLiteral("r"), recibo}});
    if (!rs.rows.isEmpty())
        return rs.rows.first().value(0).toDate();
    return m_base
        .scalar(QStringLiteral("SELECT FecAlta FROM Poliza WHERE Codigo = :p"),
                {{QStringLiteral("p"), poliza}})
        .toDate();
}

ProcesoCobAnu::Refacturado ProcesoCobAnu::FacturaDevuelto(int recibo, bool nuevoCobro)
{
    // The codes are the highest plus one; another workstation taking one meanwhile makes
    // the insert collide, and the codes are taken again.
    for (int intento = 1;; ++intento) {
        try {
            // Each try opens its own transaction and reads the highest code afresh. The fifth
            // collision in a row goes to the caller.
            return facturaDevuelto(recibo, nuevoCobro);
        } catch (const db::KeyViolation &) {
            if (intento >= 5)
                throw;
        }
    }
}

ProcesoCobAnu::Refacturado ProcesoCobAnu::facturaDevuelto(int recibo, bool nuevoCobro)
{
    db::Transaction tx(m_base);
    const db::ResultSet rs = m_base.select(QStringLiteral("SELECT * FROM Recibo WHERE Codigo = :c"),
                                           {{QStringLiteral("c"), recibo}});
    if (rs.rows.isEmpty())
        throw db::Error(QStringLiteral("Imposible duplicar. Recibo no encontrado."));
    // Kept untouched so that each copy starts from the receipt as read, not from the negated
    // refund.
    const QVector<QVariant> original = rs.rows.first();
    auto col = [&](const QString &c) { return rs.columnIndex(c); };
    if (!original.value(col(QStringLiteral("CobCia"))).toBool())
        throw db::Error(QStringLiteral("Opción disponible sólo para recibos de cobro compañía."));

    // The columns come from the result of SELECT *, so the whole row is copied without a list kept
    // here; names, markers and values share one order.
    QStringList nombres;
    for (const db::ColumnInfo &c : rs.columns)
        nombres << c.name;
    QStringList marcas;
    for (int i = 0; i < nombres.size(); ++i)
        marcas << QStringLiteral("?");
    const QString insert =
        QStringLiteral("INSERT INTO Recibo (%1) VALUES (%2)")
            .arg(nombres.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", ")));

    auto escribe = [&](bool devolucion) {
        QVector<QVariant> v = original;
        auto pon = [&](const QString &c, const QVariant &valor) {
            const int i = col(c);
            if (i >= 0)
                v[i] = valor;
        };
        auto valor = [&](const QString &c) { return v.value(col(c)); };
        // The first copy is already inserted when the second asks, so with 1200 as the highest
        // code they get 1201 and 1202.
        const int codigo =
            m_base.scalar(QStringLiteral("SELECT MAX(Codigo) FROM Recibo")).toInt() + 1;
        pon(QStringLiteral("Codigo"), codigo);
        pon(QStringLiteral("FecCargo"), hoy);
        for (const char *l : kLados) {
            const QString lado = QString::fromLatin1(l);
            if (valor(QStringLiteral("Sit") + lado).toString().isEmpty())
                continue;
            pon(QStringLiteral("Sit") + lado,
                devolucion ? QStringLiteral("C") : QStringLiteral("P"));
            pon(QStringLiteral("FSit") + lado, hoy);
            pon(QStringLiteral("Fec") + lado, QVariant());
        }
        if (devolucion) {
            pon(QStringLiteral("ExcluirCobertura"), false);
            // A Total of 120.50 becomes -120.50, while a null amount stays null.
            for (const char *c : {"Prima", "Bonifica", "Consorcio", "Impuesto", "RecExt", "Total",
                                  "ComA", "IRA", "ComS", "IRS", "ComC", "IRC"}) {
                const QVariant x = valor(QString::fromLatin1(c));
                if (x.isValid() && !x.isNull())
                    pon(QString::fromLatin1(c),
                        QVariant::fromValue(-Money::fromDouble(x.toDouble())));
            }
        }
        // Neither copy inherits money already paid in on the original.
        for (const char *c : {"Anticipo", "Entrega", "Cobrado"})
            pon(QString::fromLatin1(c), QVariant::fromValue(Money()));
        pon(QStringLiteral("ForPago"), QStringLiteral("U"));
        db::Params p;
        for (const QVariant &x : v)
            p.push_back({QString(), x});
        m_base.exec(insert, p);
        return codigo;
    };
    Refacturado r;
    // The refund goes first and takes the lower code; nuevo stays 0 when no new receipt is asked
    // for.
    r.devolucion = escribe(true);
    if (nuevoCobro)
        r.nuevo = escribe(false);
    tx.commit();
    return r;
}
