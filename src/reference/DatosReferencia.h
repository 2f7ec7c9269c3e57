#pragma once
// The reference rows a broker needs to start: Spain's provinces with their official codes and
// the provincial capitals with their postal codes, countries, languages, the regulator's lines
// of business, the standard cancellation motives and the usual payment methods.

namespace db {
class Database;
}

// Fills each of those tables that is still empty; tables that hold rows stay as they are.
void CargaDatosReferencia(db::Database &base);
