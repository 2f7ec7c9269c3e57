/*
 * Builds two table definitions under the names the caller passes, so that several lists can reuse
 * one shape for filters and condition lines.
 */
#include "TablasFiltro.h"

namespace tablas {

db::TableDef filtroGuardado(const QString &nombre)
{
    db::TableDef t;
    t.name = nombre;
    t.col("Codigo", db::FieldType::Integer)
        .col("Nombre", db::FieldType::String, 30)
        .col("Fecha", db::FieldType::Date);
    t.key({"Codigo"});
    t.index("Nombre", {"Nombre"});
    return t;
}

db::TableDef filtroGuardadoDetalle(const QString &nombre)
{
    db::TableDef t;
    t.name = nombre;
    // Codigo is numbered automatically here, while the filter table's Codigo is a plain integer.
    t.col("Codigo", db::FieldType::AutoInc)
        .col("Filtro", db::FieldType::Integer)
        .col("Op", db::FieldType::String, 1)
        .col("Cmp", db::FieldType::String, 20)
        .col("Cnd", db::FieldType::String, 2)
        .col("Crt", db::FieldType::String, 50);
    t.key({"Codigo"});
    t.index("Filtro", {"Filtro"});
    return t;
}

} // namespace tablas
