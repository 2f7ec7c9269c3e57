/*
 * Builds the fixed-width records of a direct-debit file in memory. Each debit becomes five records
 * appended to m_lineas, while its cents and the debit count go into running totals. Lineas puts
 * the headers before them and the totals after; a caller writing in parts takes the headers,
 * drains the debits as it goes and asks for the totals last, since draining empties the records
 * but leaves the counters. Padding helpers hold the fields to their widths, because a field is
 * known by its column.
 */
#include "Norma19.h"

#include "core/Moneda.h"
#include "platform/db/Errors.h"

namespace {

constexpr int kAncho = 162;

// Longer text loses its tail and shorter text gets trailing spaces, so the fields after it keep
// their columns.
QString alfa(const QString &t, int ancho)
{
    return t.left(ancho).leftJustified(ancho, QLatin1Char(' '));
}

QString num(qint64 n, int ancho)
{
    // rightJustified does not shorten, so a number that is too long shows up as excess size. The
    // sign needs its own test: -5 in ten places would become 00000000-5, which has the right
    // length.
    const QString t = QString::number(n).rightJustified(ancho, QLatin1Char('0'));
    if (t.size() > ancho || n < 0)
        throw db::Error(QStringLiteral("Importe o contador fuera del formato del fichero: ") +
                        QString::number(n));
    return t;
}

QString blancos(int n)
{
    return QString(n, QLatin1Char(' '));
}

QString ddmmyy(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("ddMMyy")) : blancos(6);
}

QString registro(const QString &r)
{
    return alfa(r, kAncho);
}

} // namespace

qint64 CentimosDe(Money importe)
{
    // Rounding comes first so that the integer division has no fraction of a cent left to drop.
    return RedondeaCentimos(importe).raw() / (Money::kScale / 100);
}

TNorma19::TNorma19(const PresentadorNorma19 &p) : m_p(p) {}

QString TNorma19::prefijo() const
{
    return alfa(m_p.nif, 9) + num(m_p.sufijo, 3);
}

void TNorma19::AnadeAdeudo(const AdeudoNorma19 &a)
{
    const QString ref = alfa(QString::number(a.tomador), 12);
    const QString pre = prefijo() + ref;
    const qint64 cent = CentimosDe(a.importe);
    const QString rec = QString::number(a.recibo);
    // The widths after the 28 characters of code, prefix and reference are 40 + 20 + 10 + 6 + 10 +
    // 48 = 134, which makes 162. An amount that num refuses throws here, before a record is
    // appended or a total moves.
    m_lineas << registro(QStringLiteral("5680") + pre + alfa(a.cliente, 40) + alfa(a.cuenta, 20) +
                         num(cent, 10) + alfa(rec.left(6), 6) + alfa(rec.left(10), 10) +
                         alfa(QStringLiteral("COMPAÑIA: ") + a.compania.left(38), 48));
    const QString periodo = QStringLiteral("PERIODO: ") +
                            a.efecto.toString(QStringLiteral("dd/MM/yyyy")) +
                            QStringLiteral(" a ") + a.vto.toString(QStringLiteral("dd/MM/yyyy"));
    m_lineas << registro(QStringLiteral("5681") + pre +
                         alfa(QStringLiteral("POLIZA: ") + a.poliza, 40) +
                         alfa(QStringLiteral("RECIBO: ") + a.recCia, 40) + alfa(periodo, 54));
    const QString objeto =
        a.matRef.isEmpty() ? a.patrimonio : a.matRef + QLatin1Char(' ') + a.patrimonio;
    QString prima = QStringLiteral("PRIMA: ") + FormateaEuros(a.prima);
    if (!a.bonifica.isZero())
        prima += QStringLiteral("  BONIF: ") + FormateaEuros(a.bonifica);
    m_lineas << registro(QStringLiteral("5682") + pre + alfa(objeto, 40) + alfa(prima, 40) +
                         alfa(QStringLiteral("CONSORCIO: ") + FormateaEuros(a.consorcio) +
                                  QStringLiteral("  IMPTOS: ") + FormateaEuros(a.impuesto),
                              54));
    m_lineas << registro(
        QStringLiteral("5683") + pre +
        alfa(QStringLiteral("IPS: ") + FormateaEuros(a.ips) + QStringLiteral("  TOTAL: ") +
                 FormateaEuros(a.total),
             40) +
        alfa(m_p.empresa, 40) +
        alfa(QStringLiteral("TLF ") + m_p.telefono + QStringLiteral(" EMAIL ") + m_p.email, 54));
    m_lineas << registro(
        QStringLiteral("5686") + pre + alfa(a.titular, 40) +
        alfa(a.via + QLatin1Char(' ') + a.direccion, 40) +
        alfa(a.poblacion + QStringLiteral(" (") + a.provincia + QLatin1Char(')'), 35) +
        alfa(a.postal.left(5), 19));
    m_centimos += cent;
    ++m_adeudos;
}

QStringList TNorma19::Lineas() const
{
    return Cabecera() + m_lineas + Totales();
}

QStringList TNorma19::Cabecera() const
{
    const QString pre = prefijo();
    // Four, four, two and ten digits with leading zeros make the 20-digit account; the cast lets
    // the double print as a whole number.
    const QString ccc = QStringLiteral("%1%2%3%4")
                            .arg(m_p.entidad, 4, 10, QLatin1Char('0'))
                            .arg(m_p.sucursal, 4, 10, QLatin1Char('0'))
                            .arg(m_p.control, 2, 10, QLatin1Char('0'))
                            .arg(static_cast<qint64>(m_p.cuenta), 10, 10, QLatin1Char('0'));
    QStringList l;
    l << registro(QStringLiteral("5180") + pre + ddmmyy(m_p.fecha) + blancos(6) +
                  alfa(m_p.nombre, 40) + blancos(20) + num(m_p.entidad, 4) + num(m_p.sucursal, 4));
    l << registro(QStringLiteral("5380") + pre + ddmmyy(m_p.fecha) + ddmmyy(m_p.imputa) +
                  alfa(m_p.nombre, 40) + alfa(ccc, 20) + blancos(8) + QStringLiteral("01"));
    return l;
}

QStringList TNorma19::Totales() const
{
    const QString pre = prefijo();
    QStringList l;
    // With 3 debits this counts 17 records: 15 of debits, the 5380 header and this total.
    l << registro(QStringLiteral("5880") + pre + blancos(72) + num(m_centimos, 10) + blancos(6) +
                  num(m_adeudos, 10) + num(2 + 5 * qint64(m_adeudos), 10));
    // The file's count takes in both headers and both totals, so 3 debits give 19.
    l << registro(QStringLiteral("5980") + pre + blancos(52) + QStringLiteral("0001") +
                  blancos(16) + num(m_centimos, 10) + blancos(6) + num(m_adeudos, 10) +
                  num(4 + 5 * qint64(m_adeudos), 10));
    return l;
}
