#include "Permisos.h"

#include "DApp.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"

#include <array>

namespace {
std::array<int32_t, kAreasPermiso> &permisos()
{
    static std::array<int32_t, kAreasPermiso> words{};
    return words;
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
    if (area == 0)
        return true;
    return BitActivo(PalabraPermiso(area), bit);
}

bool Autorizado(int area, int bit)
{
    if (TienePermiso(area, bit))
        return true;
    if (bit != 0)
        ui::error(QStringLiteral("No autorizado a realizar esta operación"));
    return false;
}
