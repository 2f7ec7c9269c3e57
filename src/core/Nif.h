#pragma once
// Spanish tax identifiers and bank accounts: the NIF/NIE control letter, the control
// digits of a 20-digit account (CCC) and the IBAN check digits and check.

#include <QString>

// An eight-digit NIF or a NIE of X, Y or Z (for 0, 1, 2) and seven digits, followed by its
// control letter; any other text is answered unchanged.
QString LetraNif(const QString &texto);
// For a NIF or NIE whose control letter does not hold ("12345678A"), the warning that names
// the right one; empty for a NIF whose letter holds and for any other text.
QString AvisoLetraNif(const QString &nif);
// Whether a text is a Spanish tax identifier whose check holds: a NIF of eight digits, a
// NIE (X, Y, Z) or a K, L, M NIF with its control letter, or a CIF with its control digit
// or letter. Blanks, hyphens and dots written inside are ignored.
bool NifValido(const QString &nif);
// The text of a tax identifier without blanks, hyphens or dots, in upper case.
QString NifLimpio(const QString &nif);
// The two control digits of an account, or "" when a part is empty, the entity is not a
// non-zero integer or the account not a non-zero number.
QString DigitosCuenta(const QString &entidad, const QString &sucursal, const QString &cuenta);
// Country code and check digits ("ES91") of an account; "" when the account is empty,
// longer than 34 characters, or not an account. An empty country means "ES".
QString DigitosIban(const QString &pais, const QString &cuenta);
// Letters A to Z replaced by 10 to 35; other characters kept.
QString IbanLetrasANumeros(const QString &texto);
// The ISO 13616 check (remainder 1 modulo 97). Blanks make it fail.
bool IbanValido(const QString &iban);

// The key of another row of the table (Compania, Cliente, Subagent, Proveedo, Perito,
// Taller, tblInspector) that carries the same NIF, or 0.
int BuscaNifDuplicado(const QString &tabla, int codigoPropio, const QString &nif);
