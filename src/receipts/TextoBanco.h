#pragma once
// The characters the banks accept in the text fields of their direct-debit files: the SEPA
// records take the basic Latin set (A-Z a-z 0-9 / - ? : ( ) . , ' + and the blank) and the
// Cuaderno 19 records printable ASCII, both with Ñ ñ Ç ç.

#include <QString>

enum class JuegoBanco { Sepa, Norma19 };

// The text in the bank's set: accented letters lose their accent, "€" becomes "EUR" and any
// other character a blank. Field widths are counted on the result.
QString TextoBanco(const QString &texto, JuegoBanco juego);
