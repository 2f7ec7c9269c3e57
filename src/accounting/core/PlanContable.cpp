/*
 * Reads the bundled semicolon-separated chart files into template tables and converts a year's
 * books from the 1990 chart to a 2008 one. A file is parsed and checked in full before its
 * transaction starts, so a bad line stops the load with the table untouched. Two seed
 * registrations run the loaders on tables that are still empty. The conversion takes its template
 * and number map from the general database, then, inside TrasladaLineas, replaces the group
 * accounts, renumbers the sub-accounts, moves the entry lines and records the new chart type, in
 * that order.
 */
#include "PlanContable.h"

#include "platform/db/Catalog.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Seed.h"

#include "accounting/core/DCnt.h"
#include "accounting/core/FormRenAsiento.h"
#include "core/Ejercicio.h"

#include <QFile>
#include <QSet>
#include <QStringList>
#include <algorithm>

const std::vector<PlanContable> &PlanesContables()
{
    // Built on the first call, so it does not depend on the initialisation order of other static
    // objects; the reference returned stays valid until the program ends.
    static const std::vector<PlanContable> planes = {
        {1, QStringLiteral("tblCuenta1990"), QStringLiteral(":/charts/pgc1990.csv")},
        {2, QStringLiteral("tblCuenta2008"), QStringLiteral(":/charts/pgc2008.csv")},
        {3, QStringLiteral("tblCuenta2008P"), QStringLiteral(":/charts/pgc2008p.csv")},
    };
    return planes;
}

namespace {

// One checked row of a chart file. aux is true for a sub-account, which can carry entry lines, and
// false for a group account, which the conversion deletes and replaces.
struct Cuenta
{
    QString cuenta;
    QString titulo;
    bool aux = false;
};

// The lines of a chart file after its header line, split at ";" (each with its line number),
// read whole first so that a bad line writes nothing.
// titulo: what the file is, in messages ("Plan contable"); articulo: "el" or "la".
std::vector<std::pair<int, QStringList>> leeFilas(const QString &recurso,
                                                  const QStringList &cabecera,
                                                  const QString &titulo, const QString &articulo)
{
    // The name in mid-sentence form: "el" and "Plan contable" give "el plan contable". The
    // empty-file message raises its first letter again, so articulo must not be empty.
    const QString que = articulo + QLatin1Char(' ') + titulo.toLower();
    QFile f(recurso);
    if (!f.open(QIODevice::ReadOnly))
        throw db::Error(QStringLiteral("No se ha encontrado %1 %2.").arg(que, recurso));
    const QStringList lineas = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    std::vector<std::pair<int, QStringList>> filas;
    bool enCabecera = true;
    for (int i = 0; i < lineas.size(); ++i) {
        // Trimming also removes the carriage return of files with Windows line ends, which would
        // otherwise stay on the last field and make the header comparison fail.
        const QString linea = lineas[i].trimmed();
        if (linea.isEmpty() || linea.startsWith(QLatin1Char('#')))
            continue;
        const QStringList campos = linea.split(QLatin1Char(';'));
        // The first line that is neither blank nor a comment must equal the header field by field;
        // later lines need only the same number of fields. The line number reported is i + 1,
        // counting blank and comment lines too, so it matches what a text editor shows.
        if (campos.size() != cabecera.size() || (enCabecera && campos != cabecera))
            throw db::Error(QStringLiteral("%1 %2: línea %3 incorrecta.")
                                .arg(titulo, recurso, QString::number(i + 1)));
        if (!enCabecera)
            filas.push_back({i + 1, campos});
        enCabecera = false;
    }
    // A file with only its header, or with nothing but comments, also counts as empty.
    if (filas.empty())
        throw db::Error(
            QStringLiteral("%1 %2 está vacío.").arg(que.at(0).toUpper() + que.mid(1), recurso));
    return filas;
}

std::vector<Cuenta> leePlan(const QString &recurso)
{
    std::vector<Cuenta> cuentas;
    for (const auto &[n, campos] :
         leeFilas(recurso, {"Cuenta", "Titulo", "Aux"}, QStringLiteral("Plan contable"),
                  QStringLiteral("el"))) {
        Cuenta c{campos[0].trimmed(), campos[1].trimmed(), campos[2].trimmed() == "1"};
        // An account number is 1 to 12 digits; 12 is also the highest level NivelSubcuentas gives.
        bool digitos = !c.cuenta.isEmpty() && c.cuenta.size() <= 12;
        for (QChar ch : c.cuenta)
            digitos = digitos && ch.isDigit();
        // The Aux field is compared untrimmed, so "0" and "1" are the only spellings accepted: a
        // row such as "430;Clientes; 1" is refused.
        if (!digitos || c.titulo.isEmpty() || (campos[2] != "0" && campos[2] != "1"))
            throw db::Error(QStringLiteral("Plan contable %1: línea %2 incorrecta.")
                                .arg(recurso, QString::number(n)));
        cuentas.push_back(c);
    }
    return cuentas;
}

} // namespace

int CargaPlanContable(db::Database &db, const QString &tabla, const QString &recurso)
{
    // The table name goes into the statement, so it must be one of the catalog's charts.
    const db::TableDef *def = db::Catalog::instance().find(tabla);
    // Having the three columns is what marks a table as a chart here. The statement below uses
    // def->name, the catalog's own spelling, not the caller's text.
    if (!def || !def->column(QStringLiteral("Cuenta")) || !def->column(QStringLiteral("Titulo")) ||
        !def->column(QStringLiteral("Aux")))
        throw db::Error(QStringLiteral("La tabla %1 no es un plan contable.").arg(tabla));

    const std::vector<Cuenta> cuentas = leePlan(recurso);
    // Many rows per statement: a chart is a thousand rows, written at every new data directory.
    constexpr int kPorSentencia = 100;
    // Opened after the file has been read and checked. If an INSERT fails, the exception skips the
    // commit, so earlier batches are not kept on their own.
    db::Transaction tx(db);
    // With 250 accounts, i takes the values 0, 100 and 200, and the statements write 100, 100 and
    // 50 rows. The inner loop's min stops the last batch at the end of the list.
    for (size_t i = 0; i < cuentas.size(); i += kPorSentencia) {
        QStringList filas;
        db::Params p;
        for (size_t j = i; j < std::min(cuentas.size(), i + kPorSentencia); ++j) {
            filas << QStringLiteral("(?, ?, ?)");
            // The parameters have no name and are matched to the question marks by position, so
            // they must be appended in the column order Cuenta, Titulo, Aux, three for each group
            // in filas.
            p.append({QString(), cuentas[j].cuenta});
            p.append({QString(), cuentas[j].titulo});
            p.append({QString(), cuentas[j].aux});
        }
        db.exec(QStringLiteral("INSERT INTO %1 (Cuenta, Titulo, Aux) VALUES %2")
                    .arg(def->name, filas.join(QStringLiteral(", "))),
                p);
    }
    tx.commit();
    return int(cuentas.size());
}

// The chart templates of every data directory: a template is filled when it is empty.
static const db::SeedRegistration
    semillaPlanes(QStringLiteral("Planes contables"), [](db::Database &base) {
        // Each template is counted separately, so one that is empty gets filled even when the
        // others already have rows.
        for (const PlanContable &p : PlanesContables())
            if (base.scalar(QStringLiteral("SELECT Count(*) FROM %1").arg(p.tabla)).toInt() == 0)
                CargaPlanContable(base, p.tabla, p.recurso);
    });

int CargaConversionPlan(db::Database &db, const QString &recurso)
{
    // Only the header and the number of fields are checked here; the values are stored as they
    // come, apart from surrounding spaces.
    const auto filas = leeFilas(recurso, {"Cuenta1990", "Cuenta2008"}, QStringLiteral("Conversión"),
                                QStringLiteral("la"));
    db::Transaction tx(db);
    for (const auto &[n, campos] : filas)
        db.exec(QStringLiteral("INSERT INTO tblCuenta19902008 (Cuenta1990, Cuenta2008) "
                               "VALUES (:a, :b)"),
                {{QStringLiteral(":a"), campos[0].trimmed()},
                 {QStringLiteral(":b"), campos[1].trimmed()}});
    tx.commit();
    return int(filas.size());
}

static const db::SeedRegistration
    semillaConversion(QStringLiteral("Conversión plan contable"), [](db::Database &base) {
        if (base.scalar(QStringLiteral("SELECT Count(*) FROM tblCuenta19902008")).toInt() == 0)
            CargaConversionPlan(base);
    });

QString RechazoConvertir(int anio)
{
    return RechazoEjercicioCerrado(QStringLiteral("No se puede convertir el ejercicio"), anio);
}

QString NombrePlan(int idTipo)
{
    switch (idTipo) {
    case 1:
        return QStringLiteral("PGC 1990");
    case 2:
        return QStringLiteral("PGC 2008");
    case 3:
        return QStringLiteral("PGC 2008 PYMES");
    // An unknown type gives an empty name, not an error.
    default:
        return {};
    }
}

QString RechazoConvertirPlan(db::Database &dbseg, int anio)
{
    // A missing or null type reads as 0, which is neither 2 nor 3, so the year is taken as
    // convertible.
    const int idTipo = dbseg
                           .scalar(QStringLiteral("SELECT IDTipo FROM Empresa WHERE Codigo = :c"),
                                   {{QStringLiteral(":c"), anio}})
                           .toInt();
    if (idTipo != 2 && idTipo != 3)
        return {};
    return QStringLiteral("No se puede convertir el ejercicio %1: su plan contable ya es %2.")
        .arg(QString::number(anio), NombrePlan(idTipo));
}

void ConvierteEjercicio2008(db::Database &dbseg, int anio, int idTipo)
{
    const QString plantilla = PlantillaPlan(idTipo);
    // Type 1 has a template of its own but is no target for this conversion, hence the separate
    // test for idTipo below 2.
    if (idTipo < 2 || plantilla.isEmpty())
        throw db::Error(QStringLiteral("Tipo de plan contable %1 no válido.").arg(idTipo));
    db::Database libro(QStringLiteral("DBCONVIERTE"));
    libro.open(UbicacionEjercicio(dbseg.location(), anio, false));
    const db::ResultSet modelo = dbseg.select(
        QStringLiteral("SELECT Cuenta, Titulo, Aux FROM %1 ORDER BY Cuenta").arg(plantilla));
    const db::ResultSet mapa = dbseg.select(
        QStringLiteral("SELECT Cuenta1990, Cuenta2008 FROM tblCuenta19902008 ORDER BY Cuenta1990"));

    // Another workstation may have closed or converted the year since the window looked: a
    // closed year's chart and lines are the ones it was closed with, and the 1990 map read on a
    // 2008 chart would move its lines to other accounts.
    TrasladaLineas(libro, anio, RechazoConvertir(anio), [&](TTrasladoLineas &traslado) {
        if (const QString porque = RechazoConvertirPlan(dbseg, anio); !porque.isEmpty())
            throw TRechazoEjercicio(porque);
        // Only group accounts go; the sub-accounts stay with their titles and monthly totals, to
        // be renumbered below.
        libro.exec(QStringLiteral("DELETE FROM Cuenta WHERE Aux = :f"),
                   {{QStringLiteral(":f"), false}});
        // The numbers in use in Cuenta, kept in step with each insert and rename below, so that a
        // taken number is detected without a query and without a key violation.
        QSet<QString> hay;
        for (const auto &r : libro.select(QStringLiteral("SELECT Cuenta FROM Cuenta")).rows)
            hay.insert(r.value(0).toString());
        for (const auto &r : modelo.rows) {
            const QString c = r.value(0).toString();
            if (hay.contains(c))
                continue;
            libro.exec(
                QStringLiteral("INSERT INTO Cuenta (Cuenta, Titulo, Aux) VALUES (:c, :t, :a)"),
                {{QStringLiteral(":c"), c},
                 {QStringLiteral(":t"), r.value(1)},
                 {QStringLiteral(":a"), r.value(2).toBool()}});
            hay.insert(c);
        }
        for (const auto &m : mapa.rows) {
            // The 1990 side is used as a LIKE pattern and the 2008 side as the opening digits of
            // the new number.
            const QString patron = m.value(0).toString(), inicio = m.value(1).toString();
            if (patron.isEmpty() || inicio.isEmpty())
                continue;
            // Queried again for each map row, so it sees the renames made by earlier rows; the
            // order of the map is therefore part of the result.
            const db::ResultSet sub = libro.select(
                QStringLiteral(
                    "SELECT Cuenta FROM Cuenta WHERE Cuenta LIKE :p AND Aux = :t ORDER BY Cuenta"),
                {{QStringLiteral(":p"), patron}, {QStringLiteral(":t"), true}});
            for (const auto &r : sub.rows) {
                const QString vieja = r.value(0).toString();
                // The new opening replaces as many characters as it has and the rest is kept, so
                // the length does not change: with inicio "4300", "4310000007" becomes
                // "4300000007".
                const QString nueva = inicio + vieja.mid(inicio.size());
                // A number taken keeps the old row, totals and all; its lines move all the same.
                if (hay.contains(nueva))
                    continue;
                libro.exec(QStringLiteral("UPDATE Cuenta SET Cuenta = :n WHERE Cuenta = :v"),
                           {{QStringLiteral(":n"), nueva}, {QStringLiteral(":v"), vieja}});
                // Frees the old number, so a later map row may give it to another sub-account.
                hay.remove(vieja);
                hay.insert(nueva);
            }
            // Lines are looked up by the number they carry in Asiento, not through Cuenta, whose
            // rows may already have been renamed above.
            const db::ResultSet conLineas = libro.select(
                QStringLiteral(
                    "SELECT DISTINCT Cuenta FROM Asiento WHERE Cuenta LIKE :p ORDER BY Cuenta"),
                {{QStringLiteral(":p"), patron}});
            for (const auto &r : conLineas.rows) {
                const QString vieja = r.value(0).toString();
                // The same formula as for the sub-accounts, so the lines arrive at the number
                // their account was given, or at the account that already held it.
                traslado.Mueve(vieja, inicio + vieja.mid(inicio.size()));
            }
        }
        // Comes last, so an exception in an earlier step leaves the year recorded with its old
        // chart type.
        dbseg.exec(QStringLiteral("UPDATE Empresa SET IDTipo = :t WHERE Codigo = :c"),
                   {{QStringLiteral(":t"), idTipo}, {QStringLiteral(":c"), anio}});
    });
}
