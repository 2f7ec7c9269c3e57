#pragma once
// What the lookup frames open for a referenced table: its picker, the window that opens one
// record and the window that creates one, looked up by table name (case ignored). Each
// record window registers its own row:
//
//   static RegistroDespacho reg("Compania", {AbreCompaniaModal, NuevaCompaniaModal, 12});
//
// Opening and creating test the entity's permission (its area, bit 0 or 1) first.

#include <QString>
#include <functional>

namespace db {
class Dataset;
}

// The host record a frame is bound to: presets and picker filters are read from it.
class Anfitrion
{
public:
    explicit Anfitrion(const db::Dataset *ds = nullptr) : m_ds(ds) {}
    bool tiene(const QString &campo) const;
    int entero(const QString &campo) const;    // 0 when the host has no such field
    QString texto(const QString &campo) const; // empty when the host has no such field

private:
    const db::Dataset *m_ds;
};

// Which frame asks: the dispatch differs for a few tables.
enum class MarcoLookup { Linea, Combo };

// Picker: the current code (where to open) and the host; answers the code chosen or 0.
using SelectorDespacho = std::function<int(int codigo, const Anfitrion &anfitrion)>;

// The record windows of a table.
struct VentanaDespacho
{
    std::function<void(int codigo)> abre;                   // modal, on one record
    std::function<int(const Anfitrion &anfitrion)> nuevo;   // modal, the new code or 0
    int area = 0;                                           // permission area of the entity
};

namespace DespachoTablas {

void RegistraSelector(const QString &tabla, SelectorDespacho linea, SelectorDespacho combo);
void RegistraVentana(const QString &tabla, VentanaDespacho ventana);

bool TieneSelector(MarcoLookup marco, const QString &tabla);
bool TieneAbrir(MarcoLookup marco, const QString &tabla);
bool TieneNuevo(MarcoLookup marco, const QString &tabla);

// The picker's code, 0 when the table has none or nothing was chosen.
int Selecciona(MarcoLookup marco, const QString &tabla, int codigo, const Anfitrion &anfitrion);
// Opens the record when the table has an opener and the user may open it.
void Abre(MarcoLookup marco, const QString &tabla, int codigo);
// The new record's code; 0 when the table has no such window, the user may not create it
// or nothing was saved.
int Nuevo(MarcoLookup marco, const QString &tabla, const Anfitrion &anfitrion);

} // namespace DespachoTablas

// A record window's one-line registration.
struct RegistroDespacho
{
    RegistroDespacho(const char *tabla, VentanaDespacho ventana);
};
