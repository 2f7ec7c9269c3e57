/*
 * Turns whole numbers and money amounts into Spanish words. The helpers form a ladder by size:
 * each passes a number below its own range to the step beneath and builds a larger one from a
 * leading group and the remainder, down to unidades. They produce feminine forms, which millones
 * corrects for the count of millions. TLetras chooses the entry step by size, and ImporteEnLetras
 * splits an amount into euros and cents and words both through one TLetras.
 */
#include "Letras.h"

#include "platform/sys/Money.h"

#include <limits>

namespace {

QString unidades(qint64 n)
{
    // n indexes the table unchecked, so it must be 0 to 9. Zero gives an empty text, which lets
    // callers append a zero remainder without adding a word.
    static const char *const u[] = {"",      "una",  "dos",   "tres", "cuatro",
                                    "cinco", "seis", "siete", "ocho", "nueve"};
    return QString::fromUtf8(u[n]);
}

QString decenas(qint64 n)
{
    static const char *const diez[] = {"diez",      "once",      "doce",      "trece",
                                       "catorce",   "quince",    "dieciséis", "diecisiete",
                                       "dieciocho", "diecinueve"};
    static const char *const d[] = {"",          "",        "veinte",  "treinta", "cuarenta",
                                    "cincuenta", "sesenta", "setenta", "ochenta", "noventa"};
    if (n < 10)
        return unidades(n);
    if (n < 20)
        return QString::fromUtf8(diez[n - 10]);
    if (n == 21)
        return QStringLiteral("veintiuna");
    // Needs its own case for the written accent, which joining "veinti" and "dos" would lose.
    if (n == 22)
        return QString::fromUtf8("veintidós");
    if (n > 22 && n < 30)
        return QStringLiteral("veinti") + unidades(n % 10);
    if (n % 10 == 0)
        return QString::fromUtf8(d[n / 10]);
    // Calls itself with the round ten: 47 gives decenas(40), "cuarenta", then " y " and "siete".
    return decenas(n - n % 10) + QStringLiteral(" y ") + unidades(n % 10);
}

QString centenas(qint64 n)
{
    if (n < 100)
        return decenas(n);
    if (n == 100)
        return QStringLiteral("cien");
    const qint64 r = n % 100;
    if (n < 200)
        return QStringLiteral("ciento ") + decenas(r);
    QString c;
    switch (n / 100) {
    case 5:
        c = QStringLiteral("quinientas");
        break;
    case 7:
        c = QStringLiteral("setecientas");
        break;
    case 9:
        c = QStringLiteral("novecientas");
        break;
    default:
        c = unidades(n / 100) + QStringLiteral("cientas");
    }
    return r == 0 ? c : c + ' ' + decenas(r);
}

QString miles4(qint64 n)
{
    if (n < 1000)
        return centenas(n);
    // One thousand takes no numeral: 1500 is "mil quinientas", not "una mil quinientas".
    if (n < 2000)
        return QStringLiteral("mil ") + centenas(n % 1000);
    return unidades(n / 1000) + QStringLiteral(" mil ") + centenas(n % 1000);
}

QString miles5(qint64 n)
{
    if (n < 10000)
        return miles4(n);
    return decenas(n / 1000) + QStringLiteral(" mil ") + centenas(n % 1000);
}

QString miles6(qint64 n)
{
    if (n < 100000)
        return miles5(n);
    return centenas(n / 1000) + QStringLiteral(" mil ") + centenas(n % 1000);
}

// Millions take the masculine forms: "veintiun", "doscientos un".
QString millones(qint64 n)
{
    const qint64 m = n / 1000000;
    const QString resto = miles6(n % 1000000);
    if (n < 10000000) {
        if (n < 2000000)
            return QString::fromUtf8("un millón ") + resto;
        return unidades(m) + QStringLiteral(" millones ") + resto;
    }
    QString w;
    if (n < 100000000) {
        w = decenas(m);
    } else {
        w = centenas(m);
        // The hundreds word is the first to hold "as", so 201 turns from "doscientas una" into
        // "doscientos una"; the cut below then leaves "doscientos un".
        const int as = w.indexOf(QStringLiteral("as"));
        if (as >= 0)
            w.replace(as, 2, QStringLiteral("os"));
    }
    if (w.endsWith(QStringLiteral("na")))
        w.chop(1);
    return w + QStringLiteral(" millones ") + resto;
}

} // namespace

TLetras::TLetras(QObject *owner) : QObject(owner) {}

QString TLetras::EnLetras()
{
    // The lowest qint64 has no positive counterpart and negating it would overflow, so the highest
    // value stands in and ends as "Demasiado grande".
    if (m_numero < 0)
        m_numero = m_numero == std::numeric_limits<qint64>::min()
                       ? std::numeric_limits<qint64>::max()
                       : -m_numero;
    const qint64 n = m_numero;
    if (n >= 1000000000)
        return QStringLiteral("Demasiado grande");
    if (n >= 1000000)
        return millones(n);
    return miles6(n);
}

QString ImporteEnLetras(const Money &importe)
{
    // Whole cents, so that no binary fraction loses a cent on the way.
    const qint64 centimos = importe.roundedCents().raw() / (Money::kScale / 100);
    // The sign is set aside so that quotient and remainder are both non-negative: -0.05 is -5
    // cents, total 5, and reads "menos cero con cinco".
    const qint64 total = centimos < 0 ? -centimos : centimos;
    TLetras l;
    l.SetNumero(total / 100);
    QString texto = total / 100 == 0 ? QStringLiteral("cero") : l.EnLetras();
    if (total % 100 != 0) {
        l.SetNumero(total % 100);
        texto += QStringLiteral(" con ") + l.EnLetras();
    }
    if (centimos < 0)
        texto = QStringLiteral("menos ") + texto;
    return texto;
}
