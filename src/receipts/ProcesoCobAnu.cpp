#include "ProcesoCobAnu.h"

#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/sys/Money.h"
#include "receipts/RecibosPoliza.h"

#include <QHash>

namespace {

const char *const kLados[] = {"A", "S", "C"};

// Releases a record lock taken by the process, whatever happens after.
class Bloqueo
{
public:
    Bloqueo(db::Database &base, const QString &tabla, int codigo)
        : m_base(base), m_tabla(tabla), m_clave(QString::number(codigo))
    {
        m_base.lockRecord(m_tabla, m_clave);
    }
    ~Bloqueo()
    {
        try {
            m_base.unlockRecord(m_tabla, m_clave);
        } catch (...) {
            // A lock that cannot be released dies with the session.
        }
    }
    Bloqueo(const Bloqueo &) = delete;
    Bloqueo &operator=(const Bloqueo &) = delete;

private:
    db::Database &m_base;
    QString m_tabla, m_clave;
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
    ResultadoCobAnu res;
    const int total = recibos.size();
    const QString sitNueva = cambio == CambioCobAnu::Pendiente ? QStringLiteral("P")
                             : cambio == CambioCobAnu::Cobrado ? QStringLiteral("C")
                                                               : QStringLiteral("A");
    const bool anula = cambio == CambioCobAnu::Anulado;
    for (int i = 0; i < total; ++i) {
        const int codigo = recibos[i];
        QString omitido;
        try {
            // A receipt open in another window or workstation keeps its edit: it is not
            // overwritten behind its user's back.
            Bloqueo bloqueo(m_base, QStringLiteral("Recibo"), codigo);
            db::Transaction tx(m_base);
            const db::ResultSet rs = m_base.select(
                QStringLiteral("SELECT Poliza, FecCargo, SitA, SitS, SitC, CobBan, CobCia, "
                               "Anticipo, Cobrado, Entrega FROM Recibo WHERE Codigo = :c"),
                {{QStringLiteral("c"), codigo}});
            if (!rs.rows.isEmpty()) {
                const QVector<QVariant> &r = rs.rows.first();
                auto v = [&](const char *c) { return r.value(rs.columnIndex(QLatin1String(c))); };
                const int poliza = v("Poliza").toInt();
                const QString sits[] = {v("SitA").toString(), v("SitS").toString(),
                                        v("SitC").toString()};
                // What the consultation excluded may have happened since.
                const bool cambiado = liquidada(sits[0]) || liquidada(sits[1]) ||
                                      liquidada(sits[2]) ||
                                      (v("CobBan").toBool() && !v("CobCia").toBool()) ||
                                      !Money::fromDouble(v("Anticipo").toDouble()).isZero() ||
                                      !(Money::fromDouble(v("Cobrado").toDouble()) +
                                        Money::fromDouble(v("Entrega").toDouble()))
                                           .isZero();
                if (cambiado) {
                    omitido = QStringLiteral("Recibo modificado desde la consulta.");
                } else {
                    const QVariant fSit =
                        cambio == CambioCobAnu::Pendiente ? v("FecCargo") : QVariant(fecha);
                    QStringList sets;
                    db::Params p;
                    for (int l = 0; l < 3; ++l) {
                        if (sits[l].isEmpty())
                            continue;
                        sets << QStringLiteral("Sit%1 = :s%1, FSit%1 = :f%1").arg(kLados[l]);
                        p.push_back({QStringLiteral("s%1").arg(kLados[l]), sitNueva});
                        p.push_back({QStringLiteral("f%1").arg(kLados[l]), fSit});
                    }
                    sets << QStringLiteral("MotivoAnula = :m");
                    p.push_back({QStringLiteral("m"), anula ? motivo : 0});
                    p.push_back({QStringLiteral("c"), codigo});
                    m_base.exec(QStringLiteral("UPDATE Recibo SET %1 WHERE Codigo = :c")
                                    .arg(sets.join(QStringLiteral(", "))),
                                p);
                    if (anula && anularPolizas) {
                        Bloqueo bPol(m_base, QStringLiteral("Poliza"), poliza);
                        m_base.exec(QStringLiteral("UPDATE Poliza SET Sit = 'A', FecBaja = :f, "
                                                   "MotivoAnula = :m WHERE Codigo = :p"),
                                    {{QStringLiteral("f"), fecha},
                                     {QStringLiteral("m"), motivo},
                                     {QStringLiteral("p"), poliza}});
                    }
                    ActualizaPrimaAnual(m_base, poliza);
                    tx.commit();
                    ++res.procesados;
                }
            }
        } catch (const db::RecordLocked &e) {
            omitido = quien(e);
        } catch (const db::RecordLockedBySelf &) {
            omitido = QStringLiteral("Abierto en otra ventana.");
        } catch (const db::Busy &) {
            omitido = QStringLiteral("En uso en otro puesto.");
        }
        if (!omitido.isEmpty())
            res.omitidos.push_back({codigo, omitido});
        if (avance && !avance(i + 1, total) && i + 1 < total) {
            res.cancelado = true;
            break;
        }
    }
    return res;
}

QDate ProcesoCobAnu::FechaBajaPoliza(int poliza, int recibo)
{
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
    const QVector<QVariant> original = rs.rows.first();
    auto col = [&](const QString &c) { return rs.columnIndex(c); };
    if (!original.value(col(QStringLiteral("CobCia"))).toBool())
        throw db::Error(QStringLiteral("Opción disponible sólo para recibos de cobro compañía."));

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
            for (const char *c : {"Prima", "Bonifica", "Consorcio", "Impuesto", "RecExt", "Total",
                                  "ComA", "IRA", "ComS", "IRS", "ComC", "IRC"}) {
                const QVariant x = valor(QString::fromLatin1(c));
                if (x.isValid() && !x.isNull())
                    pon(QString::fromLatin1(c),
                        QVariant::fromValue(-Money::fromDouble(x.toDouble())));
            }
        }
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
    r.devolucion = escribe(true);
    if (nuevoCobro)
        r.nuevo = escribe(false);
    tx.commit();
    return r;
}
