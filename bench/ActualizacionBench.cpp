// Step 8.10 of the data upgrade (forty fields added to the insured objects, fourteen of them
// set to 0) on 1,000,000 insured objects, and the index regeneration over a data directory
// whose receipt table holds 1,000,000 rows, each beside a raw program running the same
// statements in one transaction (the step's on a connection it opens, as the step must).
// Same run, printed as ratios. SQLite always;
// PostgreSQL as well when TRAMONTA_TEST_PG holds a connection text.

#include "ComunBench.h"
#include "platform/db/Catalog.h"
#include "platform/db/Database.h"
#include "platform/db/SqlHelpers.h"
#include "platform/sys/IniFile.h"
#include "upgrade/ActualizaDatos.h"
#include "upgrade/RegeneraIndices.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>

namespace {

using bench::falla;

void ejecuta(QSqlDatabase c, const QStringList &sentencias)
{
    c.transaction();
    QSqlQuery q(c);
    for (const QString &s : sentencias)
        if (!q.exec(s))
            falla(qPrintable(s + QStringLiteral(": ") + q.lastError().text()));
    c.commit();
}

void raw(db::Database &b, const QStringList &sentencias)
{
    ejecuta(b.connection(), sentencias);
}

// An upgrade runs before the program has connected to its data, so it opens a connection of
// its own: the raw side of the step does too (a plain one to the same data, with the schema
// on its search path), and *msConexion is what opening it took.
void rawConexionPropia(db::Database &b, const QStringList &sentencias, double *msConexion)
{
    const QString nombre = QStringLiteral("bench-crudo-propia");
    {
        QElapsedTimer t;
        t.start();
        QSqlDatabase c = QSqlDatabase::cloneDatabase(b.connection(), nombre);
        if (!c.open())
            falla(qPrintable(c.lastError().text()));
        if (b.dialect() == db::Dialect::PostgreSQL &&
            !QSqlQuery(c).exec(QStringLiteral("SET search_path TO %1").arg(b.schemaName())))
            falla("No se pudo fijar el esquema.");
        *msConexion = double(t.nsecsElapsed()) / 1e6;
        ejecuta(c, sentencias);
        c.close();
    }
    QSqlDatabase::removeDatabase(nombre);
}

void llenaPatrimo(db::Database &b, int n)
{
    const db::TableDef &def = *db::Catalog::instance().find(QStringLiteral("Patrimo"));
    b.dropTable(QStringLiteral("Patrimo"));
    b.createTable(def.asOf(809));
    b.exec(bench::insertaSerie(b.dialect(),
                               QStringLiteral("INSERT INTO Patrimo (IDPatrimonio, IDCliente, Tipo, "
                                              "Estado, Patrimonio, MatRef) SELECT i, i / 3, 'V', "
                                              "'A', 'Objeto', 'M' "),
                               n));
}

void mide(const char *nombre, db::Database &b, const QString &dirDatos, int n)
{
    b.ensureSchema(db::Scope::Data);
    std::printf("%s: durability %s\n", nombre, qPrintable(bench::durabilidad(b)));

    // Step 8.10 through the upgrade, then its statements by hand.
    llenaPatrimo(b, n);
    sys::IniFile ini(dirDatos + QStringLiteral("/Tramonta.ini"));
    ini.writeString(QStringLiteral("Aplicacion"), QStringLiteral("VersionBD"),
                    QStringLiteral("7.92"));
    double pico = 0, picoRegenera = 0;
    const double paso = bench::mejorMs(1, &pico, [&] {
        TActualizaDatos a(dirDatos);
        a.Ejecuta(QStringLiteral("8.10"));
        if (!a.Errores.isEmpty())
            falla(qPrintable(a.Errores.join('\n')));
    });
    llenaPatrimo(b, n);
    QStringList sentencias;
    const db::TableDef &patrimo = *db::Catalog::instance().find(QStringLiteral("Patrimo"));
    const QSet<QString> aCero{"Uso",
                              "Clase",
                              "EmbarcaBandera",
                              "EmbarcaZonaNavega",
                              "InmuRegimen",
                              "OrganizaAmbito",
                              "OrganizaTipoActividad",
                              "OrganizaVolumen",
                              "PersonaCivil",
                              "PersonaLaboral",
                              "PersonaEstudio",
                              "VehiculoCombustible",
                              "VehiculoAmbito",
                              "VehiculoRemolque"};
    // The same statements as the step: PostgreSQL fills a new column with 0 through a default
    // that is dropped at once (no row is rewritten), SQLite through an UPDATE.
    const bool pg = b.dialect() == db::Dialect::PostgreSQL;
    for (const db::ColumnDef &c : patrimo.columns)
        if (c.since == 810) {
            const QString alta = QStringLiteral("ALTER TABLE Patrimo ADD COLUMN %1 %2")
                                     .arg(c.name, db::sql::columnType(b.dialect(), c));
            if (!aCero.contains(c.name))
                sentencias << alta;
            else if (pg)
                sentencias << alta + QStringLiteral(" DEFAULT 0")
                           << QStringLiteral("ALTER TABLE Patrimo ALTER COLUMN %1 DROP DEFAULT")
                                  .arg(c.name);
            else
                sentencias << alta << QStringLiteral("UPDATE Patrimo SET %1 = 0").arg(c.name);
        }
    if (sentencias.size() != 54)
        falla("El paso 8.10 no tiene sus 54 sentencias.");
    double conexion = 0;
    const double crudoPaso =
        bench::mejorMs(1, [&] { rawConexionPropia(b, sentencias, &conexion); });
    std::printf("%s paso 8.10, %d patrimonios: %.0f ms, crudo %.0f ms (de ellos %.0f ms al abrir "
                "su conexión, como el paso), razón %.2f; pico de memoria %.0f MB\n",
                nombre, n, paso, crudoPaso, conexion, paso / crudoPaso, pico);

    // The regeneration over a million receipts, then the same statements by hand.
    b.exec(bench::insertaSerie(b.dialect(),
                               QStringLiteral("INSERT INTO Recibo (Codigo, Poliza, Tomador, "
                                              "Compania, RecCia, Ramo, SitA) SELECT i, i / 4, i / "
                                              "7, i % 50, 'R' || i, i % 30, 'C' "),
                               n));
    if (b.dialect() == db::Dialect::PostgreSQL)
        b.exec(QStringLiteral("ANALYZE"));
    QStringList traza;
    b.setTrace([&](const QString &sql, const db::Params &) { traza << sql; });
    const double regenera =
        bench::mejorMs(1, &picoRegenera, [&] { TRegeneraIndices(b).Ejecuta(); });
    b.setTrace(nullptr);
    QStringList escrituras;
    for (const QString &s : traza)
        if (!s.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive))
            escrituras << s;
    const double crudo = bench::mejorMs(1, [&] { raw(b, escrituras); });
    std::printf("%s regeneración de índices, %d recibos: %.0f ms, crudo %.0f ms, razón %.2f; "
                "pico de memoria %.0f MB\n",
                nombre, n, regenera, crudo, regenera / crudo, picoRegenera);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int n = bench::filas(1000000);
    QTemporaryDir dir;
    const QString datos = QDir(dir.path()).filePath(QStringLiteral("Datos"));
    QDir().mkpath(datos);
    {
        db::Database lite(QStringLiteral("DBSEG"));
        lite.open(db::Location::sqlite(datos));
        mide("SQLite", lite, datos, n);
    }
    const QString pgConn = QString::fromLocal8Bit(qgetenv("TRAMONTA_TEST_PG"));
    if (!pgConn.isEmpty()) {
        const QString esquema =
            QStringLiteral("bench%1datos")
                .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
        sys::IniFile ini(datos + QStringLiteral("/Tramonta.ini"));
        ini.writeString(QStringLiteral("BaseDatos"), QStringLiteral("Tipo"),
                        QStringLiteral("PostgreSQL"));
        ini.writeString(QStringLiteral("BaseDatos"), QStringLiteral("Conexion"), pgConn);
        ini.writeString(QStringLiteral("BaseDatos"), QStringLiteral("Esquema"), esquema);
        db::Database pg(QStringLiteral("DBSEG"));
        pg.open(db::Location::postgres(pgConn, esquema));
        mide("PostgreSQL", pg, datos, n);
        pg.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(esquema));
    }
    return 0;
}
