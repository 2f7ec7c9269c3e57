#pragma once
// The logged user's permission words: one 32-bit word per area (1 to 200); bit 0 open,
// 1 new, 2 modify, 3 delete, 4 print, 5 send. Area 0 is always allowed.

#include <QString>
#include <cstdint>
#include <functional>

namespace db {
class Database;
class Dataset;
} // namespace db

inline constexpr int kAreasPermiso = 200;
inline constexpr int32_t kPermisoTotal = 2147483647; // bits 0 to 30: the supervisor's word

// Loads the user's words from Permiso into the process-wide array. Rows whose area lies
// outside 1..200 are ignored; areas without a row keep their value (0 after start).
bool CargaPermisos(int usuario);
bool CargaPermisos(db::Database &base, int usuario);
// Clears every word (a new login, tests).
void LimpiaPermisos();

// Answers without any message.
bool TienePermiso(int area, int bit);
// The same, but a refused bit other than 0 first shows "No autorizado a realizar esta
// operación".
bool Autorizado(int area, int bit);
// Opening an area by a route the user took that the main window does not hide for want of
// the right (a search, a key, a link, a button of another window): a refusal says "No
// autorizado a realizar esta operación", as a refused operation does.
bool AutorizadoAbrir(int area);

bool BitActivo(int32_t palabra, int n);
int32_t DesactivaBit(int32_t palabra, int n);
int32_t InvierteBit(int32_t palabra, int n);

// The word of an area (for the users window and tests); 0 outside 1..200.
int32_t PalabraPermiso(int area);

// Writes every area's row of a user with every right (the Supervisor's map): his rights do
// not depend on which areas the users window lists. The module and class of a listed area
// are copied; the user's rows before are replaced.
void EscribePermisosTotales(db::Database &base, int usuario);

// The rights a dataset's writes need: a new row bit `nuevo` of the area, a change to a
// stored row bit `modificar`, a delete bit `borrar`. propio, when given, tells that the row
// was made in this window: its maker may go on changing it without `modificar`.
struct DerechosDataset
{
    int area = 0;
    int nuevo = 1, modificar = 2, borrar = 3;
    std::function<bool()> propio = {};
};
// Every way a dataset starts a write (a key typed, a picker, a program's own edit) first
// tests the right: a refusal shows "No autorizado a realizar esta operación" and abandons
// it. The dataset's own handlers, set before, run after the test.
void GuardaDerechos(db::Dataset &ds, const DerechosDataset &derechos);

// Tests: told every area and bit asked of TienePermiso and Autorizado; empty: none.
void ObservaPermisos(std::function<void(int area, int bit)> observador);
