#pragma once
// What the benchmarks of the books share: a data directory with the working year's set of
// books, made on SQLite and, when TRAMONTA_TEST_PG holds a connection text, on PostgreSQL
// (its schemas dropped afterwards), each handed to mide with the private database.

#include "ComunBench.h"
#include "accounting/core/PlanContable.h"
#include "core/Ejercicio.h"
#include "platform/db/Errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace bench {

using MideContable =
    std::function<void(const char *nombre, db::Database &dbseg, db::Database &dbtmp, int n)>;

// A journal line's amount rounded to cents, as the books add each line.
inline QString enCentimos(db::Database &libros, const QString &columna)
{
    return libros.dialect() == db::Dialect::SQLite
               ? QStringLiteral("ROUND(%1, 2)").arg(columna)
               : QStringLiteral("ROUND(CAST(%1 AS NUMERIC), 2)").arg(columna);
}

inline void PreparaEjercicio(db::Database &dbseg, int anio)
{
    dbseg.ensureSchema(db::Scope::Data);
    for (const PlanContable &p : PlanesContables())
        if (p.idTipo == TipoPlanPorDefecto(anio))
            CargaPlanContable(dbseg, p.tabla, p.recurso);
    if (!CreaEjercicio(dbseg, anio, TipoPlanPorDefecto(anio), false))
        throw db::Error(QStringLiteral("No se pudo crear el ejercicio."));
}

inline int EjecutaContable(int argc, char **argv, int anio, const MideContable &mide)
{
    QCoreApplication app(argc, argv);
    const int n = filas(1000000);
    QTemporaryDir dir;
    const QString datos = QDir(dir.path()).filePath(QStringLiteral("Datos"));
    const QString privado = QDir(dir.path()).filePath(QStringLiteral("Privado"));
    QDir().mkpath(datos);
    QDir().mkpath(privado);
    db::Database dbtmp(QStringLiteral("DBTMP"));
    db::Location tmpLoc = db::Location::sqlite(privado);
    tmpLoc.shared = false;
    dbtmp.open(tmpLoc);
    dbtmp.ensureSchema(db::Scope::Private);
    {
        db::Database lite(QStringLiteral("DBSEG"));
        lite.open(db::Location::sqlite(datos));
        PreparaEjercicio(lite, anio);
        std::printf("SQLite: durability %s\n", qPrintable(durabilidad(lite)));
        mide("SQLite", lite, dbtmp, n);
    }
    const QString pgConn = QString::fromLocal8Bit(qgetenv("TRAMONTA_TEST_PG"));
    if (!pgConn.isEmpty()) {
        const QString esquema =
            QStringLiteral("bench%1datos")
                .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
        db::Database pg(QStringLiteral("DBSEG_PG"));
        pg.open(db::Location::postgres(pgConn, esquema));
        PreparaEjercicio(pg, anio);
        std::printf("PostgreSQL: durability %s\n", qPrintable(durabilidad(pg)));
        mide("PostgreSQL", pg, dbtmp, n);
        const QString libros = UbicacionEjercicio(pg.location(), anio, false).schema;
        pg.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(libros));
        pg.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(esquema));
    }
    return 0;
}

} // namespace bench
