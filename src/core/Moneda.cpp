#include "Moneda.h"

#include "platform/db/Errors.h"
#include "platform/sys/Formats.h"

#include <cmath>

namespace {

using Wide = __int128;

// num / den rounded to the nearest integer, halves away from zero (den > 0).
int64_t divRound(Wide num, Wide den)
{
    Wide q = num / den;
    Wide r = num % den;
    if ((r < 0 ? -r : r) * 2 >= den)
        q += num < 0 ? -1 : 1;
    return static_cast<int64_t>(q);
}

// The integer digits of a non-negative count grouped by thousands.
QString agrupaMiles(uint64_t units)
{
    QString digits = QString::number(units);
    const QChar sep = sys::formats().thousandSeparator;
    QString out;
    for (int i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0 && !sep.isNull())
            out += sep;
        out += digits[i];
    }
    return out;
}

} // namespace

Money RedondeaCentimos(Money amount)
{
    return amount.roundedTo(2);
}

Money RedondeaUnidades(Money amount)
{
    return amount.roundedTo(0);
}

Money TruncaMilesimas(double number)
{
    // A float such as 6.01 is really 6.00999...; values within a hair of a thousandth
    // are taken as that thousandth so that the cut does not lose it.
    long double x = static_cast<long double>(number) * 1000.0L;
    long double nearest = std::nearbyint(x);
    if (std::fabs(x - nearest) < 1e-6L)
        x = nearest;
    return Money::fromRaw(static_cast<int64_t>(std::trunc(x)) * 10);
}

Money CambiaSigno(Money amount)
{
    return -amount;
}

Money EurosAPesetas(Money euros)
{
    // The product keeps four decimals, as every amount does, before the units are taken.
    const Money producto =
        Money::fromRaw(divRound(Wide(euros.raw()) * kPesetasPorEuro.raw(), Money::kScale));
    return RedondeaUnidades(producto);
}

Money EurosAMoneda(Money euros, bool pesetas)
{
    return pesetas ? EurosAPesetas(euros) : RedondeaCentimos(euros);
}

Money MonedaAEuros(Money amount, bool pesetas)
{
    if (!pesetas)
        return RedondeaCentimos(amount);
    // Whole pesetas / 166.386 in thousandths of a euro, cut toward zero, computed exactly.
    const Wide rawPesetas = RedondeaUnidades(amount).raw();
    const Wide milesimas = rawPesetas * 1000 / kPesetasPorEuro.raw();
    return Money::fromRaw(static_cast<int64_t>(milesimas) * 10);
}

Money SumaEnMoneda(Money a, Money b, bool pesetas)
{
    return MonedaAEuros(EurosAMoneda(a, pesetas) + EurosAMoneda(b, pesetas), pesetas);
}

Money RestaEnMoneda(Money a, Money b, bool pesetas)
{
    return MonedaAEuros(EurosAMoneda(a, pesetas) - EurosAMoneda(b, pesetas), pesetas);
}

Money PorcentajeEnMoneda(double porcentaje, Money base, bool pesetas)
{
    // One product and one quotient on the raw count, so that 10 % of 200.25 is 20.025
    // exactly before it is rounded (a factor of 0.1 is not exact in binary).
    const long double v =
        static_cast<long double>(EurosAMoneda(base, pesetas).raw()) * porcentaje / 100.0L;
    return MonedaAEuros(Money::fromRaw(static_cast<int64_t>(std::llroundl(v))), pesetas);
}

QString FormateaEuros(Money euros)
{
    const int64_t raw = RedondeaCentimos(euros).raw();
    const uint64_t abs = raw < 0 ? uint64_t(-raw) : uint64_t(raw);
    const uint64_t centimos = (abs % Money::kScale) / 100;
    QString s = agrupaMiles(abs / Money::kScale) + sys::formats().decimalSeparator +
                QString::number(centimos).rightJustified(2, '0') + QStringLiteral(" €");
    return raw < 0 ? '-' + s : s;
}

QString FormateaPesetas(Money euros)
{
    const int64_t pesetas = EurosAPesetas(euros).raw() / Money::kScale;
    const uint64_t abs = pesetas < 0 ? uint64_t(-pesetas) : uint64_t(pesetas);
    // Every digit of the pattern is optional: no pesetas, no digits.
    QString s = (abs == 0 ? QString() : agrupaMiles(abs)) + QStringLiteral(" Pts");
    return pesetas < 0 ? '-' + s : s;
}

QString FormateaImporte(Money euros, bool pesetas)
{
    return pesetas ? FormateaPesetas(euros) : FormateaEuros(euros);
}

bool LeeImporte(const QString &input, Money *out)
{
    QString s = input.trimmed();
    if (s.isEmpty())
        return false;
    bool neg = false;
    if (s.startsWith('-') || s.startsWith('+')) {
        neg = s.startsWith('-');
        s = s.mid(1);
    }
    const QChar dec = sys::formats().decimalSeparator;
    const int pos = s.indexOf(dec);
    const QString entera = pos >= 0 ? s.left(pos) : s;
    QString fraccion = pos >= 0 ? s.mid(pos + 1) : QString();
    if (entera.isEmpty() && fraccion.isEmpty())
        return false;
    for (const QString &part : {entera, fraccion})
        for (QChar c : part)
            if (c < '0' || c > '9')
                return false;
    if (entera.size() > 14)
        return false;
    // Beyond four decimals the amount rounds half away from zero.
    int64_t frac = 0;
    if (fraccion.size() > 4) {
        frac = fraccion.left(4).toLongLong();
        if (fraccion[4] >= '5')
            frac += 1;
    } else {
        frac = fraccion.leftJustified(4, '0').toLongLong();
    }
    const int64_t raw = (entera.isEmpty() ? 0 : entera.toLongLong()) * Money::kScale + frac;
    *out = Money::fromRaw(neg ? -raw : raw);
    return true;
}

QString FormateaContravalor(const QString &amountText, bool pesetas)
{
    Money importe;
    if (!LeeImporte(amountText, &importe)) {
        // Drop thousands marks, currency words and signs: keep digits and commas.
        QString limpio;
        for (QChar c : amountText)
            if ((c >= '0' && c <= '9') || c == ',')
                limpio += c;
        if (!LeeImporte(limpio, &importe))
            throw db::Error(QStringLiteral("'%1' no es un valor numérico válido.").arg(limpio));
    }
    return pesetas ? FormateaEuros(importe) : FormateaPesetas(importe);
}
