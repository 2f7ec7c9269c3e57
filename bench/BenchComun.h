#pragma once
// What the benchmarks share: the number of rows to build, the best time of several runs,
// and the SQL that numbers n rows (i = 1 .. n) in either dialect.

#include "accounting/core/PlanContable.h"
#include "core/Ejercicio.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"

#include <QElapsedTimer>
#include <QString>
#include <algorithm>
#include <functional>

namespace bench {

// TRAMONTA_BENCH_ROWS when set, otherwise porDefecto.
inline int Filas(int porDefecto = 1000000)
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("TRAMONTA_BENCH_ROWS", &ok);
    return ok && n > 0 ? n : porDefecto;
}

// The best of veces runs of f, in milliseconds.
inline double MejorMs(int veces, const std::function<void()> &f)
{
    double best = 1e18;
    for (int i = 0; i < veces; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    }
    return best;
}

// "INSERT INTO ... SELECT <columns over i> " wrapped so that i runs from 1 to n.
inline QString InsertaSerie(db::Dialect d, const QString &insertSelect, int n)
{
    if (d == db::Dialect::SQLite)
        return QStringLiteral("WITH RECURSIVE g(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM g "
                              "WHERE i < %1) ")
                   .arg(n) +
               insertSelect + QStringLiteral("FROM g");
    return insertSelect + QStringLiteral("FROM generate_series(1, %1) AS g(i)").arg(n);
}

// A fresh data database with the chart of anio's default type and anio's automatic set.
inline void PreparaContabilidad(db::Database &dbseg, int anio)
{
    dbseg.ensureSchema(db::Scope::Data);
    for (const PlanContable &p : PlanesContables())
        if (p.idTipo == TipoPlanPorDefecto(anio))
            CargaPlanContable(dbseg, p.tabla, p.recurso);
    if (!CreaEjercicio(dbseg, anio, TipoPlanPorDefecto(anio), false))
        throw db::Error(QStringLiteral("No se pudo crear el ejercicio."));
}

} // namespace bench
