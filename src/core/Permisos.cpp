/*
 * Keeps the logged user's permission words in one process-wide array and answers questions about
 * rights from it. CargaPermisos fills the array from the table Permiso; TienePermiso tests a bit,
 * and Autorizado and AutorizadoAbrir add the refusal message. GuardaDerechos hangs the same test
 * on a dataset's write events. Loading merges into what is there, so LimpiaPermisos has to run
 * before another user's words are loaded. EscribePermisosTotales writes to the table alone: the
 * array sees the new rows at the next load.
 */
#include "Permisos.h"

#include "DApp.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Errors.h"
#include "platform/ui/Dialogs.h"

#include <QHash>
#include <QPair>
#include <array>

namespace {
std::array<int32_t, kAreasPermiso> &permisos()
{
    static std::array<int32_t, kAreasPermiso> words{};
    return words;
}

std::function<void(int, int)> &observador()
{
    static std::function<void(int, int)> f;
    return f;
}
} // namespace

bool CargaPermisos(int usuario)
{
    return CargaPermisos(DApp->Base(), usuario);
}

bool CargaPermisos(db::Database &base, int usuario)
{
    const db::ResultSet rs = base.select(QStringLiteral("SELECT Acceso, Permiso FROM Permiso\n"
                                                        "WHERE Usuario=:Usuario\n"
                                                        "ORDER BY Acceso"),
                                         {{QStringLiteral("Usuario"), usuario}});
    for (const auto &row : rs.rows) {
        const int area = row.value(0).toInt();
        if (area < 1 || area > kAreasPermiso)
            continue;
        // Read as 64 bits and then cut to 32, so a word stored unsigned keeps its bits: 4294967295
        // becomes -1, all bits set.
        permisos()[area - 1] = static_cast<int32_t>(row.value(1).toLongLong());
    }
    return true;
}

void LimpiaPermisos()
{
    permisos().fill(0);
}

bool BitActivo(int32_t palabra, int n)
{
    // The shift is unsigned and n is taken modulo 32, so no n shifts out of range: 33 tests bit 1.
    // Word 6 (binary 110) answers true for 1 and 2, false for 0.
    return (static_cast<uint32_t>(palabra) >> (static_cast<unsigned>(n) % 32u)) & 1u;
}

int32_t DesactivaBit(int32_t palabra, int n)
{
    return static_cast<int32_t>(static_cast<uint32_t>(palabra) &
                                ~(1u << (static_cast<unsigned>(n) % 32u)));
}

int32_t InvierteBit(int32_t palabra, int n)
{
    return static_cast<int32_t>(static_cast<uint32_t>(palabra) ^
                                (1u << (static_cast<unsigned>(n) % 32u)));
}

int32_t PalabraPermiso(int area)
{
    if (area < 1 || area > kAreasPermiso)
        return 0;
    return permisos()[area - 1];
}

bool TienePermiso(int area, int bit)
{
    // Told before the area 0 shortcut, so the observer also hears of questions that are allowed
    // outright.
    if (observador())
        observador()(area, bit);
    if (area == 0)
        return true;
    return BitActivo(PalabraPermiso(area), bit);
}

namespace {

// The user's refusal, said once: every refused route says it in the same words.
bool Rehusa()
{
    ui::error(QStringLiteral("No autorizado a realizar esta operación"));
    return false;
}

} // namespace

bool Autorizado(int area, int bit)
{
    if (TienePermiso(area, bit))
        return true;
    return bit != 0 ? Rehusa() : false;
}

bool AutorizadoAbrir(int area)
{
    return TienePermiso(area, 0) || Rehusa();
}

void ObservaPermisos(std::function<void(int area, int bit)> f)
{
    observador() = std::move(f);
}

void EscribePermisosTotales(db::Database &base, int usuario)
{
    QHash<int, QPair<int, int>> grupos;
    for (const db::ResultSet r =
             base.select(QStringLiteral("SELECT Codigo, Modulo, Clase FROM Acceso"));
         const auto &row : r.rows)
        grupos.insert(row[0].toInt(), {row[1].toInt(), row[2].toInt()});
    // Delete and inserts share the transaction, so a failure half way leaves the user his old
    // rows.
    db::Transaction t(base);
    base.exec(QStringLiteral("DELETE FROM Permiso WHERE Usuario = :u"),
              {{QStringLiteral("u"), usuario}});
    for (int area = 1; area <= kAreasPermiso; ++area)
        base.exec(QStringLiteral("INSERT INTO Permiso (Usuario, Acceso, Modulo, Clase, Permiso) "
                                 "VALUES (:u, :a, :m, :c, :p)"),
                  {{QStringLiteral("u"), usuario},
                   {QStringLiteral("a"), area},
                   {QStringLiteral("m"), grupos.value(area).first},
                   {QStringLiteral("c"), grupos.value(area).second},
                   {QStringLiteral("p"), kPermisoTotal}});
    t.commit();
}

void GuardaDerechos(db::Dataset &ds, const DerechosDataset &d)
{
    if (d.area == 0)
        return;
    const auto prueba = [](int area, int bit) {
        if (!Autorizado(area, bit))
            throw db::Abort{};
    };
    // The capture takes the old handler out before the new one replaces it, which chains them; a
    // refusal throws db::Abort before the old one runs.
    ds.BeforeInsert = [d, prueba, antes = std::move(ds.BeforeInsert)](db::Dataset &x) {
        prueba(d.area, d.nuevo);
        if (antes)
            antes(x);
    };
    ds.BeforeEdit = [d, prueba, antes = std::move(ds.BeforeEdit)](db::Dataset &x) {
        // propio is called at each edit, not once here, so its answer may change from row to row.
        if (!(d.propio && d.propio()))
            prueba(d.area, d.modificar);
        if (antes)
            antes(x);
    };
    ds.BeforeDelete = [d, prueba, antes = std::move(ds.BeforeDelete)](db::Dataset &x) {
        prueba(d.area, d.borrar);
        if (antes)
            antes(x);
    };
}
