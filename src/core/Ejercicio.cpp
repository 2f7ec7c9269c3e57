/*
 * Creates, opens, recovers and deletes the yearly sets of accounting books. Each set is a row of
 * Empresa in the data database plus its own store: a folder with a SQLite file or a PostgreSQL
 * schema, whose place follows from the year and the B mark alone. Creation and deletion order
 * their steps so that the row and the store stay together when one fails. AbreEjercicio() creates
 * a missing ordinary year, opens its store and then fills the globals EjercicioAbierto and
 * EjercicioActual. EjerciciosAlAlcance() reads the latter and must run again whenever an ordinary
 * set appears or goes.
 */
#include "Ejercicio.h"
#include "EjercicioCierre.h"

#include "core/Configuracion.h"
#include "platform/db/Catalog.h"
#include "platform/db/Errors.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"

#include <algorithm>
#include <vector>

#include <QDir>
#include <QFile>

// Replaced as a whole by AbreEjercicio(), once the books have opened.
TEjercicioAbierto EjercicioAbierto;
// A second name for the same object, not a copy: a change through either is seen through both.
TEjercicioAbierto &DatosEjercicio = EjercicioAbierto;
// Holds the year, not the set's code, so it does not tell B books from ordinary ones. It is 0
// until a set has been opened.
int EjercicioActual = 0;

namespace {

// The posting-account prefixes of a set of books, in the order of the table.
const QStringList &camposCuentas()
{
    static const QStringList campos = {
        QStringLiteral("CtaRboFactura"),   QStringLiteral("CtaCiaFactura"),
        QStringLiteral("CtaCiaLiquida"),   QStringLiteral("CtaCiaSiniestro"),
        QStringLiteral("CtaCiaAnticipo"),  QStringLiteral("CtaCiaRetencion"),
        QStringLiteral("CtaCiaComision"),  QStringLiteral("CtaProFactura"),
        QStringLiteral("CtaProLiquida"),   QStringLiteral("CtaProSiniestro"),
        QStringLiteral("CtaProAnticipo"),  QStringLiteral("CtaProRetencion"),
        QStringLiteral("CtaProComision"),  QStringLiteral("CtaSubFactura"),
        QStringLiteral("CtaSubLiquida"),   QStringLiteral("CtaSubRemesa"),
        QStringLiteral("CtaSubSiniestro"), QStringLiteral("CtaSubEntrega"),
        QStringLiteral("CtaSubRetencion"), QStringLiteral("CtaSubComision"),
    };
    return campos;
}

// The accounts of the first set of books ever created.
QStringList cuentasPorDefecto(int anio)
{
    // Only the eighteenth entry, CtaSubEntrega, depends on the year: 43730 up to 2007 and 43830
    // from 2008.
    return {QStringLiteral("5615000001"),
            QStringLiteral("40010"),
            QStringLiteral("40011"),
            QStringLiteral("40016"),
            QStringLiteral("40710"),
            QStringLiteral("47310"),
            QStringLiteral("70510"),
            QStringLiteral("40020"),
            QStringLiteral("40021"),
            QStringLiteral("40026"),
            QStringLiteral("40720"),
            QStringLiteral("47320"),
            QStringLiteral("70520"),
            QStringLiteral("43030"),
            QStringLiteral("43031"),
            QStringLiteral("43034"),
            QStringLiteral("43036"),
            anio < 2008 ? QStringLiteral("43730") : QStringLiteral("43830"),
            QStringLiteral("47513"),
            QStringLiteral("62330")};
}

// The callback is optional, and calling an empty std::function would throw;
// CreaEjercicioDeCierre() passes none.
void avisa(const ProgresoEjercicio &progreso, int posicion, int maximo, const QString &texto)
{
    if (progreso)
        progreso(posicion, maximo, texto);
}

// The name is lowered because PostgreSQL folds unquoted identifiers to lower case, and that is how
// pg_namespace lists them.
bool existeEsquema(db::Database &base, const QString &esquema)
{
    return base.scalar(QStringLiteral("SELECT Count(*) FROM pg_namespace WHERE nspname = :s"),
                       {{QStringLiteral(":s"), esquema.toLower()}})
               .toInt() > 0;
}

// Copies every row of a data table into a table of the same columns of another database.
void copiaFilas(db::Database &origen, const QString &tablaOrigen, db::Database &destino,
                const QString &tablaDestino)
{
    // All rows are read into memory before the first insert. The table names go into the SQL as
    // they are, so they must be fixed names.
    const db::ResultSet rs = origen.select(QStringLiteral("SELECT * FROM %1").arg(tablaOrigen));
    const db::TableDef *def = db::Catalog::instance().find(tablaDestino);
    QStringList columnas, marcas;
    QVector<int> indices;
    for (int i = 0; i < rs.columns.size(); ++i) {
        const QString nombre = rs.columns[i].name;
        // Source columns that the destination's declaration lacks are left out. If the table is
        // not declared at all, every column is copied.
        if (def && !def->column(nombre))
            continue;
        columnas << nombre;
        // Markers are numbered by kept column, while indices remembers the source position: from
        // A, X, B without X come :p0 and :p1, reading positions 0 and 2.
        marcas << QStringLiteral(":p%1").arg(indices.size());
        indices << i;
    }
    if (columnas.isEmpty())
        return;
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(tablaDestino, columnas.join(QStringLiteral(", ")),
                                 marcas.join(QStringLiteral(", ")));
    for (const auto &fila : rs.rows) {
        db::Params p;
        p.reserve(indices.size());
        for (int k = 0; k < indices.size(); ++k)
            p.append({QStringLiteral(":p%1").arg(k), fila[indices[k]]});
        // One insert per row, with no transaction here; creaEjercicio() calls this inside the one
        // it holds on the new set.
        destino.exec(sql, p);
    }
}

} // namespace

// Undoes CodigoEjercicio() for display: 20241 is shown as "2024 B" and 2024 as "2024". The limit
// of 9999 relies on years having four digits at most.
QString NombreEjercicio(int codigo)
{
    return codigo > 9999 ? QStringLiteral("%1 B").arg(codigo / 10) : QString::number(codigo);
}

// Turns exceptions into messages, so none thrown by the work reaches the caller. A refusal shows
// its own text and anything else goes to the general report; true means the work ran to its end.
bool EjecutaHerramientaEjercicio(QWidget *parent, const std::function<void()> &trabajo)
{
    try {
        trabajo();
        return true;
    } catch (const TRechazoEjercicio &rechazo) {
        ui::error(rechazo.message(), parent);
    } catch (...) {
        ui::reportException(std::current_exception(), parent);
    }
    return false;
}

// Creation walks this list, and its length is the maximum of the progress shown. Each name must be
// declared in the catalog, or creaEjercicio() throws and undoes the set.
const QStringList &TablasEjercicio()
{
    static const QStringList tablas = {
        QStringLiteral("Cuenta"),  QStringLiteral("Asi"),    QStringLiteral("Asiento"),
        QStringLiteral("Factura"), QStringLiteral("ConVto"), QStringLiteral("ConPry"),
        QStringLiteral("ConDpt"),  QStringLiteral("AsiPre"), QStringLiteral("AsiPreD"),
    };
    return tablas;
}

// The extra digit keeps both sets of a year apart in Empresa: 2024 and 20241. Ordinary sets are
// therefore the rows where Codigo equals Ejercicio.
int CodigoEjercicio(int anio, bool libroB)
{
    return libroB ? anio * 10 + 1 : anio;
}

// Gives 202400 for the ordinary books of 2024 and 202401 for the B books; CodigoEjercicioDe()
// depends on these two endings.
QString CarpetaEjercicio(int anio, bool libroB)
{
    return QString::asprintf(libroB ? "%d01" : "%d00", anio);
}

// An empty answer marks an unknown type, which creaEjercicio() rejects before writing anything.
QString PlantillaPlan(int idTipo)
{
    switch (idTipo) {
    case 1:
        return QStringLiteral("tblCuenta1990");
    case 2:
        return QStringLiteral("tblCuenta2008");
    case 3:
        return QStringLiteral("tblCuenta2008P");
    default:
        return {};
    }
}

// 2007 gives type 1 and 2008 gives type 3; type 2 is used only when a caller asks for it.
int TipoPlanPorDefecto(int anio)
{
    return anio > 2007 ? 3 : 1;
}

// Calculates the place without checking that it exists. SQLite books go in a folder inside the
// data folder, PostgreSQL books in a schema of the same database, and both keep a reference to the
// data beside them.
db::Location UbicacionEjercicio(const db::Location &datos, int anio, bool libroB)
{
    const QString carpeta = CarpetaEjercicio(anio, libroB);
    if (datos.dialect == db::Dialect::SQLite)
        return db::Location::sqlite(QDir(datos.folder).filePath(carpeta), datos.folder);
    // The data schema is "datos" (or ends so); a year's schema takes its place: "ej202400".
    QString esquema = datos.schema;
    // "segdatos" becomes "segej202400", and a schema without that ending, such as "demo", becomes
    // "demo_ej202400".
    if (esquema.endsWith(QLatin1String("datos"), Qt::CaseInsensitive))
        esquema.chop(5);
    else
        esquema += QLatin1Char('_');
    esquema += QStringLiteral("ej") + carpeta;
    return db::Location::postgres(datos.connection, esquema, {datos.schema});
}

// The inverse of UbicacionEjercicio(), returning 0 for a place that is not a set of books. The
// last eight characters of a schema are enough: "segej202401" leaves "ej202401", then "202401",
// and the result is 20241.
int CodigoEjercicioDe(const db::Location &libros)
{
    const QString nombre = libros.dialect == db::Dialect::SQLite
                               ? QDir(libros.folder).dirName()
                               : libros.schema.right(8).toLower();
    const QString carpeta = libros.dialect == db::Dialect::SQLite
                                ? nombre
                                : (nombre.startsWith(QLatin1String("ej")) ? nombre.mid(2)
                                                                          : QString());
    if (carpeta.size() != 6)
        return 0;
    bool ok = false;
    const int anio = carpeta.left(4).toInt(&ok);
    if (!ok || anio <= 0)
        return 0;
    const QString tipo = carpeta.right(2);
    if (tipo == QLatin1String("00"))
        return CodigoEjercicio(anio, false);
    if (tipo == QLatin1String("01"))
        return CodigoEjercicio(anio, true);
    return 0;
}

// Looks without opening anything. For SQLite the file itself must exist, so an empty folder does
// not count as books.
bool ExistenLibros(db::Database &dbseg, int anio, bool libroB)
{
    const db::Location u = UbicacionEjercicio(dbseg.location(), anio, libroB);
    if (u.dialect == db::Dialect::SQLite)
        return QFile::exists(QDir(u.folder).filePath(QString::fromLatin1(db::kSqliteFileName)));
    return existeEsquema(dbseg, u.schema);
}

void EjerciciosAlAlcance(db::Database &dbseg, int sinCodigo)
{
    // The condition leaves out B sets, whose Codigo has the extra digit.
    const db::ResultSet rs =
        dbseg.select(QStringLiteral("SELECT Ejercicio, Sit FROM Empresa WHERE Codigo = Ejercicio"));
    struct Anio
    {
        int anio;
        bool cerrado;
    };
    std::vector<Anio> anios;
    for (const auto &f : rs.rows)
        if (f.value(0).toInt() != sinCodigo)
            anios.push_back({f.value(0).toInt(), f.value(1).toString() == QLatin1String("C")});
    // Before any set is opened, closeness is measured from the current calendar year.
    const int actual = EjercicioActual != 0 ? EjercicioActual : QDate::currentDate().year();
    // A closed year takes no postings: the open ones go first when not all fit.
    std::sort(anios.begin(), anios.end(), [actual](const Anio &a, const Anio &b) {
        // Within the open and the closed years, the nearest come first, and of two equally near
        // the later one. Around 2024, with all open, the order is 2024, 2025, 2023.
        if (a.cerrado != b.cerrado)
            return !a.cerrado;
        const int distA = qAbs(a.anio - actual), distB = qAbs(b.anio - actual);
        return distA != distB ? distA < distB : a.anio > b.anio;
    });
    std::vector<db::Location> sets;
    for (const Anio &a : anios)
        sets.push_back(UbicacionEjercicio(dbseg.location(), a.anio, false));
    dbseg.keepSetsReachable(sets);
}

namespace {

// Shared by both public creators; deCierre only adds the pending mark to the row. Returns false,
// after telling the user, when the set already exists; other failures throw, with the work undone.
bool creaEjercicio(db::Database &dbseg, int anio, int idTipo, bool libroB,
                   const ProgresoEjercicio &progreso, bool deCierre)
{
    const int codigo = CodigoEjercicio(anio, libroB);
    const QString textoAnio = QString::number(anio);
    // This early check gives the user a clear message. It does not reserve the code; the insert
    // further down does that.
    if (dbseg
            .scalar(QStringLiteral("SELECT Count(*) FROM Empresa WHERE Codigo = :c"),
                    {{QStringLiteral(":c"), codigo}})
            .toInt() > 0) {
        ui::error((libroB ? QStringLiteral("Ejercicio contable B ")
                          : QStringLiteral("Ejercicio contable ")) +
                  textoAnio + QStringLiteral(" existe."));
        return false;
    }
    const QString plantilla = PlantillaPlan(idTipo);
    if (plantilla.isEmpty())
        throw db::Error(QStringLiteral("Tipo de plan contable %1 no válido.").arg(idTipo));

    const int pasos = TablasEjercicio().size();
    const QString texto = QStringLiteral("Creando ejercicio ") + textoAnio;
    avisa(progreso, 0, pasos, texto);

    // The row. A manual set keeps its posting accounts empty; an automatic one takes those
    // of the earliest earlier automatic set, or the defaults for the first one.
    db::Params fila = {
        {QStringLiteral(":Codigo"), codigo},
        {QStringLiteral(":Empresa"), NombreTitular},
        {QStringLiteral(":CIf"), NifMediador},
        {QStringLiteral(":Ejercicio"), anio},
        {QStringLiteral(":Nivel"), 10},
        {QStringLiteral(":FecIni"), QDate(anio, 1, 1)},
        {QStringLiteral(":FecLim"), QDate(anio, 1, 1)},
        {QStringLiteral(":FecFin"), QDate(anio, 12, 31)},
        {QStringLiteral(":IDTipo"), idTipo},
        {QStringLiteral(":Sit"), QStringLiteral("A")},
    };
    QStringList columnas = {QStringLiteral("Codigo"), QStringLiteral("Empresa"),
                            QStringLiteral("CIf"),    QStringLiteral("Ejercicio"),
                            QStringLiteral("Nivel"),  QStringLiteral("FecIni"),
                            QStringLiteral("FecLim"), QStringLiteral("FecFin"),
                            QStringLiteral("IDTipo"), QStringLiteral("Sit")};
    // RecuperaCierresInterrumpidos() finds unfinished year closings by this mark. Columns and
    // parameters must be added in pairs, because the markers are built from the column names.
    if (deCierre) {
        columnas << QStringLiteral("AA");
        fila.append({QStringLiteral(":AA"), kAACierrePendiente});
    }
    if (!libroB) {
        QStringList cuentas = cuentasPorDefecto(anio);
        const db::ResultSet previo =
            dbseg.select(QStringLiteral("SELECT * FROM Empresa WHERE Codigo < :c ORDER BY Codigo"),
                         {{QStringLiteral(":c"), codigo}});
        // B sets cannot slip in as models: their five-digit codes are above any four-digit year,
        // so "Codigo < 2024" finds ordinary years only.
        if (!previo.rows.isEmpty()) {
            for (int i = 0; i < camposCuentas().size(); ++i) {
                const int col = previo.columnIndex(camposCuentas()[i]);
                const QVariant v = col >= 0 ? previo.rows.first()[col] : QVariant();
                // A column missing from the earlier row gives an empty account, not the default
                // one.
                cuentas[i] = v.isValid() ? v.toString() : QString();
            }
        }
        for (int i = 0; i < camposCuentas().size(); ++i) {
            columnas << camposCuentas()[i];
            // Empty accounts are stored as NULL.
            fila.append({QLatin1Char(':') + camposCuentas()[i],
                         cuentas[i].isEmpty() ? QVariant() : QVariant(cuentas[i])});
        }
    }
    QStringList marcas;
    for (const QString &c : columnas)
        marcas << QLatin1Char(':') + c;
    const QString insercion =
        QStringLiteral("INSERT INTO Empresa (%1) VALUES (%2)")
            .arg(columnas.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", ")));

    // Where the set goes, and what exists there already (a leftover of an interrupted
    // creation is replaced; only what this call made is removed on failure).
    db::Location ubicacion = UbicacionEjercicio(dbseg.location(), anio, libroB);
    // The new set is opened alone, without the data beside it, so the checks and drops of tables
    // below concern its own tables.
    ubicacion.attachFolder.clear();
    ubicacion.alsoSearch.clear();
    ubicacion.shared = false; // a builder's connection: no session, no record locks
    const bool sqlite = ubicacion.dialect == db::Dialect::SQLite;
    const QString archivo =
        sqlite ? QDir(ubicacion.folder).filePath(QString::fromLatin1(db::kSqliteFileName))
               : QString();
    // These three must be noted before the set is opened, since building it brings the folder,
    // file or schema into being and deshaz could no longer tell what was there before.
    const bool carpetaNueva = sqlite && !QDir(ubicacion.folder).exists();
    const bool archivoNuevo = sqlite && !QFile::exists(archivo);
    const bool esquemaNuevo = !sqlite && !existeEsquema(dbseg, ubicacion.schema);

    auto deshaz = [&] {
        if (sqlite) {
            // A new folder goes with everything in it; in a folder that already existed, only a
            // file made by this call and its journal are removed.
            if (carpetaNueva)
                QDir(ubicacion.folder).removeRecursively();
            else if (archivoNuevo) {
                QFile::remove(archivo);
                QFile::remove(archivo + QStringLiteral("-journal"));
            }
        } else if (esquemaNuevo) {
            try {
                dbseg.exec(
                    QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(ubicacion.schema));
            } catch (const db::Error &) {
                // Nothing else can be done; the empty schema is harmless.
            }
        }
    };

    // The row is inserted first and committed last: while the set is being built, a second
    // workstation creating the same year waits on the key and then finds it.
    dbseg.begin();
    try {
        dbseg.exec(insercion, fila);
        {
            // The inner block ends the connection before dbseg commits. On an exception it is also
            // closed before the handler runs, so deshaz does not try to delete a file this
            // connection still holds open.
            db::Database libro(QStringLiteral("EJNUEVO%1").arg(codigo));
            libro.open(ubicacion);
            db::Transaction t(libro);
            int paso = 0;
            for (const QString &tabla : TablasEjercicio()) {
                const db::TableDef *def = db::Catalog::instance().find(tabla);
                if (!def)
                    throw db::Error(QStringLiteral("Tabla %1 no declarada.").arg(tabla));
                // Tables left by an interrupted creation are dropped, so each one starts with the
                // declared columns and no old rows.
                if (libro.tableExists(tabla))
                    libro.dropTable(tabla);
                libro.createTable(*def);
                // Only the chart of accounts starts with rows, copied from the template in the
                // data database; the other tables start empty.
                if (tabla == QLatin1String("Cuenta"))
                    copiaFilas(dbseg, plantilla, libro, tabla);
                avisa(progreso, ++paso, pasos, texto);
            }
            // The books are committed before the row, so other connections do not see a year whose
            // tables are still unfinished.
            t.commit();
        }
        dbseg.commit();
    } catch (...) {
        // The failure may already have ended the transaction, hence the test. The rollback must
        // precede deshaz, because PostgreSQL refuses further commands, DROP SCHEMA included, in a
        // failed transaction.
        if (dbseg.inTransaction())
            dbseg.rollback();
        deshaz();
        throw;
    }
    // B sets are not among those kept reachable, so creating one changes nothing there.
    if (!libroB)
        EjerciciosAlAlcance(dbseg);
    return true;
}

} // namespace

bool CreaEjercicio(db::Database &dbseg, int anio, int idTipo, bool libroB,
                   const ProgresoEjercicio &progreso)
{
    return creaEjercicio(dbseg, anio, idTipo, libroB, progreso, false);
}

bool CreaEjercicioDeCierre(db::Database &dbseg, int anio, int idTipo, bool libroB)
{
    return creaEjercicio(dbseg, anio, idTipo, libroB, {}, true);
}

// Zero stands for the current year. A missing ordinary year is created on the way, but a missing B
// set is an error.
void AbreEjercicio(db::Database &dbseg, db::Database &dbemp, int anio, bool libroB,
                   const ProgresoEjercicio &progreso)
{
    if (anio == 0)
        anio = QDate::currentDate().year();
    const int codigo = CodigoEjercicio(anio, libroB);
    // Kept as a lambda because the row is read again after a possible creation.
    auto leeFila = [&] {
        return dbseg.select(QStringLiteral("SELECT * FROM Empresa WHERE Codigo = :c"),
                            {{QStringLiteral(":c"), codigo}});
    };
    db::ResultSet rs = leeFila();
    if (rs.rows.isEmpty()) {
        // Asking for the B books of a year with no books at all creates the ordinary set first and
        // then still throws, as the second read finds no B row.
        const int codigoA = CodigoEjercicio(anio, false);
        if (dbseg
                .scalar(QStringLiteral("SELECT Count(*) FROM Empresa WHERE Codigo = :c"),
                        {{QStringLiteral(":c"), codigoA}})
                .toInt() == 0)
            CreaEjercicio(dbseg, anio, TipoPlanPorDefecto(anio), false, progreso);
        rs = leeFila();
        if (rs.rows.isEmpty())
            throw db::Error(QStringLiteral("Ejercicio contable B %1 no existe.").arg(anio));
    }
    const auto &fila = rs.rows.first();
    // A column absent from the table reads as an empty value, so its number becomes 0 and its text
    // "".
    auto valor = [&](const char *campo) {
        const int i = rs.columnIndex(QString::fromLatin1(campo));
        return i >= 0 ? fila[i] : QVariant();
    };
    const int ejercicio = valor("Ejercicio").toInt();
    // Opened before the globals change: if this throws, EjercicioAbierto and EjercicioActual still
    // describe the previous set.
    dbemp.open(UbicacionEjercicio(dbseg.location(), ejercicio, libroB));

    TEjercicioAbierto e;
    e.Ejercicio = ejercicio;
    e.IDTipo = valor("IDTipo").toInt();
    e.Nivel = valor("Nivel").toInt();
    e.Empresa = valor("Empresa").toString();
    e.CIf = valor("CIf").toString();
    e.FecLim = valor("FecLim").toDate();
    e.FecFin = valor("FecFin").toDate();
    e.AA = valor("AA").toInt();
    e.AR = valor("AR").toInt();
    e.AC = valor("AC").toInt();
    e.Sit = valor("Sit").toString();
    // In a B set the code differs from the year, 20241 against 2024; such sets are also the manual
    // ones.
    e.LibrosB = valor("Codigo").toInt() != ejercicio;
    e.Manual = e.LibrosB;
    EjercicioAbierto = e;
    // Set before the next call, which orders the years by their distance from it.
    EjercicioActual = ejercicio;
    EjerciciosAlAlcance(dbseg);
}

// Goes through the sets still marked as pending closings, removes those without entries and
// returns how many it removed. Sets that are kept lose their mark and are not counted.
int RecuperaCierresInterrumpidos(db::Database &dbseg)
{
    const db::ResultSet rs =
        dbseg.select(QStringLiteral("SELECT Codigo, Ejercicio FROM Empresa WHERE AA = :p ORDER BY "
                                    "Codigo"),
                     {{QStringLiteral(":p"), kAACierrePendiente}});
    int quitados = 0;
    for (const auto &f : rs.rows) {
        const int codigo = f.value(0).toInt(), anio = f.value(1).toInt();
        // The row holds no B flag, so it is deduced: 20241 is not the ordinary code of 2024.
        const bool libroB = codigo != CodigoEjercicio(anio, false);
        db::Location ubicacion = UbicacionEjercicio(dbseg.location(), anio, libroB);
        ubicacion.attachFolder.clear();
        ubicacion.alsoSearch.clear();
        ubicacion.shared = false;
        int asientos = 0;
        try {
            // Declared inside the try block so that the connection is closed before
            // EliminaEjercicio() removes the folder or schema.
            db::Database libro(QStringLiteral("RECUPERA%1").arg(codigo));
            libro.open(ubicacion);
            asientos = libro.tableExists(QStringLiteral("Asi"))
                           ? libro.scalar(QStringLiteral("SELECT COUNT(*) FROM Asi")).toInt()
                           : 0;
        } catch (const db::Error &) {
            // Books that cannot be read were never finished: nothing in them to keep.
        }
        if (asientos > 0) {
            // Someone posted in it since: an ordinary set now.
            dbseg.exec(QStringLiteral("UPDATE Empresa SET AA = 0 WHERE Codigo = :c"),
                       {{QStringLiteral(":c"), codigo}});
            continue;
        }
        // An error here is not caught: it ends the pass, and the sets not yet reached keep their
        // mark for the next call.
        EliminaEjercicio(dbseg, anio, libroB);
        ++quitados;
    }
    return quitados;
}

// The store goes first and the row last, so a failure on the way leaves the row, and with it the
// means to try again.
void EliminaEjercicio(db::Database &dbseg, int anio, bool libroB)
{
    const int codigo = CodigoEjercicio(anio, libroB);
    // Its file must leave the connection before it goes.
    EjerciciosAlAlcance(dbseg, codigo);
    const db::Location ubicacion = UbicacionEjercicio(dbseg.location(), anio, libroB);
    if (ubicacion.dialect == db::Dialect::SQLite) {
        QDir carpeta(ubicacion.folder);
        // A folder that is already gone is no error; the row is still deleted.
        if (carpeta.exists() && !carpeta.removeRecursively())
            throw db::Error(QStringLiteral("No se ha podido eliminar la carpeta %1 del ejercicio "
                                           "contable; el ejercicio se conserva.")
                                .arg(QDir::toNativeSeparators(ubicacion.folder)));
    } else {
        dbseg.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(ubicacion.schema));
    }
    dbseg.exec(QStringLiteral("DELETE FROM Empresa WHERE Codigo = :c"),
               {{QStringLiteral(":c"), codigo}});
}
