#pragma once
// Money rounding, the euro/peseta conversions and the amount texts shown by windows
// and reports. Everything is computed on fixed-point amounts, never on binary floats.

#include "core/Configuracion.h"
#include "platform/sys/Money.h"

#include <QString>

// CambioPeseta as a fixed-point amount, for exact conversions.
inline constexpr Money kPesetasPorEuro =
    Money::fromRaw(static_cast<int64_t>(CambioPeseta * Money::kScale + 0.5));

// Rounding, halves away from zero.
Money RedondeaCentimos(Money amount);
Money RedondeaUnidades(Money amount);
// A floating-point number cut to three decimals toward zero (6.0109 gives 6.010).
Money TruncaMilesimas(double number);
Money CambiaSigno(Money amount);

// Euros to whole pesetas: euros times 166.386, rounded to units.
Money EurosAPesetas(Money euros);
// The amount to show: whole pesetas in peseta mode, else euros rounded to cents.
Money EurosAMoneda(Money euros, bool pesetas = MonedaPesetas);
// The euros to store from a typed amount: in peseta mode the whole pesetas divided by the
// rate and cut to three decimals (they convert back to the same pesetas), else cents.
Money MonedaAEuros(Money amount, bool pesetas = MonedaPesetas);

// Arithmetic in the working currency: the stored euro operands are turned into the working
// currency (EurosAMoneda), the operation is carried out there and the result is turned back
// into euros (MonedaAEuros). In euro mode every computed amount is rounded to cents.
Money SumaEnMoneda(Money a, Money b, bool pesetas = MonedaPesetas);
Money RestaEnMoneda(Money a, Money b, bool pesetas = MonedaPesetas);
// A percentage of an amount: MonedaAEuros(porcentaje x EurosAMoneda(base) / 100).
Money PorcentajeEnMoneda(double porcentaje, Money base, bool pesetas = MonedaPesetas);

// "1.234,50 €" with the regional separators.
QString FormateaEuros(Money euros);
// Pesetas of an amount in euros, "1.664 Pts"; an amount of 0 pesetas gives " Pts".
QString FormateaPesetas(Money euros);
QString FormateaImporte(Money euros, bool pesetas = MonedaPesetas);
// The counter-value printed beside an amount text in reports: the amount in the other
// currency. Throws db::Error when the text holds no number.
QString FormateaContravalor(const QString &amountText, bool pesetas = MonedaPesetas);

// Reads a number written with the regional decimal separator ("-1234,5"); no thousands
// marks. False when the text is not such a number.
bool LeeImporte(const QString &text, Money *out);
