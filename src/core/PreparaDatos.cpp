/*
 * Runs the schema step first, since the indexes and seed rows need its tables, and commits once
 * all steps have succeeded.
 */
#include "PreparaDatos.h"

#include "core/Busqueda.h"
#include "platform/db/Database.h"
#include "platform/db/Seed.h"

QString PreparaDatos(db::Database &base)
{
    db::Transaction t(base);
    base.ensureSchema(db::Scope::Data);
    CreaIndicesBusqueda(base);
    const QString aviso = CreaIndicesPalabras(base);
    db::runSeeds(base);
    t.commit();
    return aviso;
}
