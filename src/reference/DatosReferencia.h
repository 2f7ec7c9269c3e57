#pragma once
// The reference rows a broker needs to start: Spain's provinces with their official codes and
// the provincial capitals with their postal codes, countries, languages, the regulator's lines
// of business, the standard cancellation motives and the usual payment methods.

#include <QString>

namespace db {
class Database;
}

// Fills each of those tables that is still empty; tables that hold rows stay as they are.
void CargaDatosReferencia(db::Database &base);

// The regulator's life lines of business, the ones the statistical-accounting report counts
// as life; every other line is non-life.
inline constexpr int kRamoDgsVidaRiesgo = 23;
inline constexpr int kRamoDgsVidaAhorro = 24;

// The name the program gives a regulator's line of business; empty for a code it does not
// know.
QString NombreRamoDgs(int codigo);
