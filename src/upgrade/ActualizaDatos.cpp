/*
 * Brings a data folder's database up to a program version by running the numbered steps it has not
 * had yet. Ejecuta opens a connection of its own, ejecutaPasos runs each due step in one
 * transaction and records its number as VersionBD in Tramonta.ini, and escribeFicheros writes the
 * log at the end, also after an exception. Steps take field and index definitions from the
 * catalog, and report through the Texto and Progreso callbacks. An entry in Errores keeps the step
 * from being committed. Once the last step is recorded without errors, PreparaDatos lays the
 * reference data over the result.
 */
#include "ActualizaDatos.h"

#include "core/Busqueda.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Dominio.h"
#include "core/PreparaDatos.h"
#include "core/Version.h"
#include "platform/db/Catalog.h"
#include "platform/db/Database.h"
#include "platform/db/Dialect.h"
#include "platform/db/Errors.h"
#include "platform/db/SqlHelpers.h"
#include "platform/db/WholeUnit.h"
#include "platform/sys/IniFile.h"
#include "reference/DatosReferencia.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <cxxabi.h>
#include <typeinfo>

namespace {

// Reads the literal as UTF-8, which the accented motives compared in ClaseAnulacion need.
QString L(const char *s)
{
    return QString::fromUtf8(s);
}

// "db::Error - mensaje": how a listed failure names its kind.
QString TextoFallo(const std::exception &e)
{
    // The demangled name is allocated with malloc, so it is released with free, which accepts
    // null; when demangling fails the raw type name is used.
    int estado = 0;
    char *nombre = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &estado);
    const QString clase =
        estado == 0 && nombre ? QString::fromLatin1(nombre) : QString::fromLatin1(typeid(e).name());
    std::free(nombre);
    return clase + QStringLiteral(" - ") + QString::fromUtf8(e.what());
}

// Looks the table up in the catalog and throws when it is not there, so that callers can use the
// result without a check.
const db::TableDef &Definicion(const QString &tabla)
{
    const db::TableDef *def = db::Catalog::instance().find(tabla);
    if (!def)
        throw db::Error(QStringLiteral("La tabla %1 no está en el catálogo.").arg(tabla));
    return *def;
}

// Copies a table's rows, with every column, into an SQLite file of its own.
void CopiaTabla(db::Database &base, const QString &tabla, const QString &fichero)
{
    // A random connection name keeps this copy apart from any other open connection.
    const QString nombre = QStringLiteral("copia-") + QUuid::createUuid().toString(QUuid::Id128);
    bool ok = true;
    QString fallo;
    {
        // The inner scope ends the life of the connection object and its queries before
        // removeDatabase, which Qt requires for a connection no longer in use.
        QSqlDatabase destino = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre);
        destino.setDatabaseName(fichero);
        QSqlQuery origen(base.connection());
        // Rows are read once, in order, so the driver need not keep those already passed.
        origen.setForwardOnly(true);
        if (!destino.open()) {
            ok = false;
            fallo = destino.lastError().text();
        } else if (!origen.exec(
                       QStringLiteral("SELECT * FROM %1.%2").arg(base.schemaName(), tabla))) {
            ok = false;
            fallo = origen.lastError().text();
        } else {
            const QSqlRecord r = origen.record();
            QStringList campos, marcas;
            // The fields are created by name alone, without a type, so SQLite stores each value as
            // it is bound instead of converting it to a declared type.
            for (int i = 0; i < r.count(); ++i) {
                campos << QLatin1Char('"') + r.fieldName(i) + QLatin1Char('"');
                marcas << QStringLiteral("?");
            }
            QSqlQuery q(destino);
            ok = q.exec(QStringLiteral("CREATE TABLE \"%1\" (%2)")
                            .arg(tabla, campos.join(QStringLiteral(", "))));
            // One transaction for all the rows: without it SQLite would commit every insert on its
            // own, which is far slower on a large table.
            ok = ok && destino.transaction();
            ok = ok && q.prepare(QStringLiteral("INSERT INTO \"%1\" VALUES (%2)")
                                     .arg(tabla, marcas.join(QStringLiteral(", "))));
            while (ok && origen.next()) {
                for (int i = 0; i < r.count(); ++i)
                    q.bindValue(i, origen.value(i));
                ok = q.exec();
            }
            ok = ok && destino.commit();
            if (!ok)
                fallo = q.lastError().text();
        }
        origen.finish();
        destino.close();
    }
    QSqlDatabase::removeDatabase(nombre);
    // Thrown only here, after the connection has been removed, so that a failure leaves none
    // registered.
    if (!ok)
        throw db::Error(fallo);
}

// Adds a field; aCero gives the rows already there 0. PostgreSQL does it without rewriting
// them: a default added with the field and dropped at once keeps 0 for those rows only.
void anadeColumna(db::Database &base, const QString &tabla, const db::ColumnDef &c, bool aCero)
{
    if (!aCero) {
        base.addColumn(tabla, c);
        return;
    }
    if (base.dialect() == db::Dialect::PostgreSQL) {
        base.exec(db::sql::addColumnStatement(base.dialect(), tabla, c) +
                  QStringLiteral(" DEFAULT 0"));
        base.exec(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 DROP DEFAULT")
                      .arg(db::sql::identifier(base.dialect(), tabla),
                           db::sql::identifier(base.dialect(), c.name)));
        return;
    }
    // Elsewhere the field is added and then filled by a second statement. It needs no condition,
    // since a field just added holds no user value to keep.
    base.addColumn(tabla, c);
    base.exec(QStringLiteral("UPDATE %1 SET %2 = 0").arg(tabla, c.name));
}

// Null or an empty text. A number 0 is not empty here, because its text is "0".
bool Vacio(const QVariant &v)
{
    return v.isNull() || v.toString().isEmpty();
}

} // namespace

TActualizaDatos::TActualizaDatos(const QString &dirDatos) : m_dirDatos(dirDatos) {}

TActualizaDatos::~TActualizaDatos() = default;

// The step numbers in ascending order. ejecutaPasos compares the last one with VersionBD to decide
// whether the reference data may be laid, so a new step goes both here and in its table of jobs.
const QStringList &TActualizaDatos::Pasos()
{
    static const QStringList p{
        QStringLiteral("7.88"), QStringLiteral("7.92"), QStringLiteral("8.10"),
        QStringLiteral("8.25"), QStringLiteral("8.27"), QStringLiteral("8.28"),
        QStringLiteral("8.32"), QStringLiteral("8.33"), QStringLiteral("8.34"),
        QStringLiteral("8.35"), QStringLiteral("8.36"), QStringLiteral("8.37"),
        QStringLiteral("8.38"), QStringLiteral("8.39"), QStringLiteral("8.40"),
        QStringLiteral("8.41")};
    return p;
}

bool TActualizaDatos::PasoCorre(const QString &paso, const QString &version,
                                const QString &versionBD)
{
    const double v = NumeroVersion(paso);
    return NumeroVersion(version) >= v && NumeroVersion(versionBD) < v;
}

// Gives the class of a cancellation motive. Code and text must both match a rule; a motive the
// office has renamed or added falls to the last line, which decides by its type. Code 4 with
// "Venta del riesgo" gives 4; code 4 with another text gives 1 for type N and 10 otherwise.
int TActualizaDatos::ClaseAnulacion(int codigo, const QString &motivo, const QString &tipo)
{
    struct Regla
    {
        int codigo;
        const char *motivo;
        int clase;
    };
    // The texts are compared letter for letter with those stored in the Motivo table, so their
    // spelling is part of the rule and must stay as it is.
    static const Regla reglas[] = {
        {1, "Aministrativo sustituido", 10},
        {2, "Administrativo mal emitido", 10},
        {3, "Otros", 10},
        {4, "Venta del riesgo", 4},
        {5, "Cese de riesgo", 4},
        {6, "Impago recibo", 3},
        {7, "Poliza reemplazada", 1},
        {8, "Rescate", 6},
        {9, "Producción no formalizada", 10},
        {10, "Anulación por competencia", 7},
        {11, "Otros", 10},
        {12, "Póliza Reemplazada", 1},
    };
    for (const Regla &r : reglas)
        if (r.codigo == codigo && motivo == L(r.motivo))
            return r.clase;
    return tipo == QLatin1String("N") ? 1 : 10;
}

void TActualizaDatos::anota(const QString &linea)
{
    Anotaciones << linea;
}

void TActualizaDatos::texto(const QString &t)
{
    if (Texto)
        Texto(t);
}

// Starts a new progress range at position 0. Each step sets it to the number of advances it will
// make, so adding or removing one means changing that number too.
void TActualizaDatos::maximo(int m)
{
    m_maximo = m;
    m_posicion = 0;
    if (Progreso)
        Progreso(m_posicion, m_maximo);
}

// Logs a finished piece of work and moves the progress on by one.
void TActualizaDatos::avanza(const QString &linea)
{
    anota(linea);
    ++m_posicion;
    if (Progreso)
        Progreso(m_posicion, m_maximo);
}

// Runs the due steps and leaves the log files behind in every case. The lists are emptied first,
// so they hold only this run's entries when it ends.
void TActualizaDatos::Ejecuta(const QString &version)
{
    Anotaciones.clear();
    Errores.clear();
    Avisos.clear();
    // Emptied so that a run on the same object makes a new backup folder.
    m_carpetaCopia.clear();
    try {
        ejecutaPasos(version);
    } catch (...) {
        // The files are written before the exception goes on to the caller, so the log shows how
        // far the run got; the connection is closed on this path too.
        escribeFicheros();
        m_base.reset();
        throw;
    }
    escribeFicheros();
    m_base.reset();
}

void TActualizaDatos::ejecutaPasos(const QString &version)
{
    anota(QStringLiteral("Init DB"));
    m_base = std::make_unique<db::Database>(QStringLiteral("DBACTUALIZA"));
    try {
        // The program's databases are not connected yet: a connection of its own, which
        // takes no session.
        db::Location ubicacion = TDApp::UbicacionDatos(m_dirDatos);
        ubicacion.shared = false;
        m_base->open(ubicacion);
    } catch (const std::exception &e) {
        // A failed opening is listed, not thrown. With an entry in Errores, no step below can
        // commit or record its number.
        Errores << TextoFallo(e);
    }

    sys::IniFile ini(m_dirDatos + QStringLiteral("/Tramonta.ini"));
    const QString aplicacion = QStringLiteral("Aplicacion");
    // Job for each step, in the order they run. A null job changes no data: the step only records
    // its number.
    const std::pair<const char *, void (TActualizaDatos::*)()> trabajos[] = {
        {"7.88", &TActualizaDatos::paso788},
        {"7.92", &TActualizaDatos::paso792},
        {"8.10", &TActualizaDatos::paso810},
        {"8.25", &TActualizaDatos::paso825},
        {"8.27", nullptr},
        {"8.28", nullptr},
        {"8.32", &TActualizaDatos::paso832},
        {"8.33", &TActualizaDatos::paso833},
        {"8.34", &TActualizaDatos::paso834},
        {"8.35", &TActualizaDatos::paso835},
        {"8.36", &TActualizaDatos::paso836},
        {"8.37", &TActualizaDatos::paso837},
        {"8.38", &TActualizaDatos::paso838},
        {"8.39", &TActualizaDatos::paso839},
        {"8.40", &TActualizaDatos::paso840},
        {"8.41", &TActualizaDatos::paso841}};
    for (const auto &[numero, trabajo] : trabajos) {
        const QString paso = QString::fromLatin1(numero);
        // VersionBD is read again for each step, so it takes in the number the previous step has
        // just recorded.
        if (!PasoCorre(paso, version, ini.readString(aplicacion, QStringLiteral("VersionBD"))))
            continue;
        anota(QStringLiteral("Actualización: %1 Inicio").arg(paso));
        // A step is all or nothing (a failure rolls it back whole, a listed error leaves it
        // uncommitted): its statements need no savepoint each.
        db::WholeUnit unidad(*m_base);
        db::Transaction t(*m_base);
        if (trabajo)
            (this->*trabajo)();
        // A step that cannot record its number leaves nothing, so that it runs again whole.
        if (!Errores.isEmpty())
            continue;
        // Reached only while Errores is empty. The list is not cleared between steps, so one
        // listed error also keeps every later step of the run from committing. The number is
        // written after the commit, so VersionBD does not name a step whose changes failed to
        // commit.
        t.commit();
        anota(QStringLiteral("Actualización: %1 Fin").arg(paso));
        ini.writeString(aplicacion, QStringLiteral("VersionBD"), paso);
        VersionBD = paso;
    }
    // The catalog is the newest step's: laid over the data once the steps reached it.
    if (Errores.isEmpty() &&
        NumeroVersion(ini.readString(aplicacion, QStringLiteral("VersionBD"))) >=
            NumeroVersion(Pasos().last()))
        avisa(PreparaDatos(*m_base));
}

// Writes the lists as UTF-8 lines ended by CR and LF. A file that cannot be opened is passed over
// without an error, and a run without errors does not touch ActualError.txt.
void TActualizaDatos::escribeFicheros()
{
    auto escribe = [this](const QString &nombre, const QStringList &lineas) {
        QFile f(m_dirDatos + QLatin1Char('/') + nombre);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        QByteArray texto;
        for (const QString &l : lineas)
            texto += l.toUtf8() + "\r\n";
        f.write(texto);
    };
    escribe(QStringLiteral("actual.txt"), Anotaciones);
    if (!Errores.isEmpty())
        escribe(QStringLiteral("ActualError.txt"), Errores);
}

// Creates one index of a table as the catalog defines it. It works on its own copy of the table
// definition, so cutting the list down to a single index leaves the catalog as it was.
void TActualizaDatos::creaIndice(const QString &tabla, const QString &indice)
{
    db::TableDef def = Definicion(tabla);
    const db::IndexDef *ix = def.indexNamed(indice);
    if (!ix)
        throw db::Error(
            QStringLiteral("El índice %1 de %2 no está en el catálogo.").arg(indice, tabla));
    // The braces copy the index before the assignment replaces the list it was found in.
    def.indexes = {*ix};
    m_base->createIndexes(def);
}

// Adds a field with the type and size the catalog gives it; a name the catalog lacks throws, which
// ends the run and leaves the step uncommitted. With aCero the rows already there get 0.
void TActualizaDatos::anadeCampo(const QString &tabla, const QString &campo, bool aCero)
{
    const db::ColumnDef *c = Definicion(tabla).column(campo);
    if (!c)
        throw db::Error(
            QStringLiteral("El campo %1 de %2 no está en el catálogo.").arg(campo, tabla));
    anadeColumna(*m_base, tabla, *c, aCero);
}

// Step 7.88: the loss adjusters' phone index, two indexes that no longer exist, and a copy of
// every table before the program's new version works on it.
void TActualizaDatos::paso788()
{
    anota(QStringLiteral("Tabla Perito, añadir índice Telefono1"));
    creaIndice(QStringLiteral("Perito"), QStringLiteral("Telefono1"));
    // The work of step 7.92 is done here as well, so a run that covers both steps asks for the
    // same index to be dropped twice.
    paso792();
    anota(QStringLiteral("Tabla MenPredefinido, eliminar índice SMSMensaje"));
    texto(QStringLiteral("Eliminar índice en tabla MenPredefinido."));
    m_base->dropIndex(QStringLiteral("MenPredefinido"), QStringLiteral("SMSMensaje"));
    anota(QStringLiteral("Modificar tablas"));
    texto(QStringLiteral("Tablas de datos."));
    const QStringList tablas = m_base->tableNames();
    maximo(int(tablas.size()));
    for (const QString &tabla : tablas) {
        texto(QStringLiteral("Actualizando tabla ") + tabla);
        // Moved by hand instead of through avanza, because convierteTabla writes the log lines of
        // each table itself.
        ++m_posicion;
        if (Progreso)
            Progreso(m_posicion, m_maximo);
        convierteTabla(tabla);
    }
}

// Every run copies the table as it is now into a folder of its own: no run ever goes back
// to what an earlier run copied.
void TActualizaDatos::convierteTabla(const QString &tabla)
{
    // The table is only read here: what this produces is a file named after it in the backup
    // folder, plus the log lines. A failure is listed instead of thrown, so the remaining tables
    // still get their copy, but the step is then not committed.
    const QString prefijo = QStringLiteral("Tabla ") + tabla;
    try {
        anota(prefijo + QStringLiteral(": Inicio"));
        anota(prefijo + QStringLiteral(": Copia inicio"));
        // The folder is made once, for the first table, and shared by the rest of the run. If it
        // cannot be made the name stays empty, this table is listed as not copied, and the next
        // one tries again.
        if (m_carpetaCopia.isEmpty()) {
            const QString carpeta =
                m_dirDatos + QStringLiteral("/bk/") +
                QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
            if (QDir().mkpath(carpeta))
                m_carpetaCopia = carpeta;
        }
        bool copiada = false;
        if (!m_carpetaCopia.isEmpty()) {
            // The reason for a failed copy is dropped here; the check below lists one plain line
            // for the table, whether the folder or the copy failed.
            try {
                CopiaTabla(*m_base, tabla,
                           m_carpetaCopia + QLatin1Char('/') + tabla + QStringLiteral(".db"));
                copiada = true;
            } catch (const db::Error &) {
            }
        }
        if (!copiada) {
            Errores << prefijo + QStringLiteral(": no se ha podido copiar en BK");
            return;
        }
        anota(prefijo + QStringLiteral(": Copia fin"));
        anota(prefijo + QStringLiteral(": Crear nueva tabla"));
        anota(prefijo + QStringLiteral(": Inicio cambiar LANG y BLOCKSIZE"));
        anota(prefijo + QStringLiteral(": Fin cambiar LANG y BLOCKSIZE"));
        anota(prefijo + QStringLiteral(": Inicio añadir registros"));
        anota(prefijo + QStringLiteral(": Fin añadir registros"));
    } catch (const std::exception &e) {
        Errores << TextoFallo(e);
    }
}

void TActualizaDatos::paso792()
{
    anota(QStringLiteral("Tabla Usuario, eliminar índice NOMUNI"));
    texto(QStringLiteral("Eliminar índice en tabla Usuario."));
    m_base->dropIndex(QStringLiteral("Usuario"), QStringLiteral("NOMUNI"));
}

void TActualizaDatos::paso810()
{
    struct Campo
    {
        const char *nombre;
        // True gives the rows already there 0; otherwise their new field stays without a value.
        bool aCero;
    };
    static const Campo campos[] = {
        {"Valor", false},
        {"FechaCreado", false},
        {"FechaCaduca", false},
        {"FechaIT", false},
        {"Uso", true},
        {"Clase", true},
        {"EmbarcaBandera", true},
        {"EmbarcaAtraque", false},
        {"EmbarcaZonaNavega", true},
        {"EmbarcaTripula", false},
        {"EmbarcaPasajero", false},
        {"EmbarcaEslora", false},
        {"EmbarcaManga", false},
        {"EmbarcaCalado", false},
        {"InmuRegimen", true},
        {"InmuSuperficie", false},
        {"InmuGaraje", false},
        {"InmuPlanta", false},
        {"InmuAscensor", false},
        {"OrganizaAmbito", true},
        {"OrganizaTipoActividad", true},
        {"OrganizaVolumen", true},
        {"OrganizaVenta", false},
        {"OrganizaEmpleado", false},
        {"OrganizaCliente", false},
        {"PersonaCivil", true},
        {"PersonaHijo", false},
        {"PersonaAltura", false},
        {"PersonaPeso", false},
        {"PersonaIngreso", false},
        {"PersonaLaboral", true},
        {"PersonaEstudio", true},
        {"VehiculoCombustible", true},
        {"VehiculoPuerta", false},
        {"VehiculoPotencia", false},
        {"VehiculoPlaza", false},
        {"VehiculoPma", false},
        {"VehiculoAmbito", true},
        {"VehiculoRemolque", true},
        {"VehiculoBastidor", false},
    };
    texto(QStringLiteral("Patrimonios añadir campos."));
    // Must equal the number of entries in campos, since each one advances the progress once.
    maximo(40);
    for (const Campo &c : campos) {
        anadeCampo(QStringLiteral("Patrimo"), QString::fromLatin1(c.nombre), c.aCero);
        avanza(QStringLiteral("Patrimonio. Añadir ") + QString::fromLatin1(c.nombre));
    }
}

void TActualizaDatos::paso825()
{
    texto(QStringLiteral("Actualizar pólizas."));
    maximo(2);
    for (const char *campo : {"ReeA", "ReeS"}) {
        const QString c = QString::fromLatin1(campo);
        // Both marks take the same field name, and the condition leaves the values already entered
        // alone.
        m_base->exec(QStringLiteral("UPDATE Poliza SET %1 = 0 WHERE %1 IS NULL").arg(c));
        avanza(QStringLiteral("Pólizas. ") + c);
    }
}

void TActualizaDatos::paso832()
{
    // One for the persons, eight for the fields in the list, four for the cancellations, one for
    // Garantia and two for PolGar.
    maximo(16);
    texto(QStringLiteral("Actualizar patrimonios."));
    // Relies on Clase, PersonaCivil, FechaCreado, PersonaAltura and PersonaPeso, which step 8.10
    // adds to Patrimo.
    completaPersonas();
    avanza(QStringLiteral("Patrimoio. Tipo Persona, Descripcion = Clase + Civil"));

    const std::pair<const char *, const char *> campos[] = {
        {"InmuSuperficieTotal", "Patrimonio. Añadir InmuSuperficieTotal INTEGER"},
        {"InmuZona", "Patrimonio. Añadir InmuZona INTEGER"},
        {"InmuVivienda", "Patrimonio. Añadir InmuVivienda INTEGER"},
        {"InmuLocal", "Patrimonio. Añadir InmuLocal INTEGER"},
        {"FechaFin", "Patrimonio. Añadir FechaFin"},
        {"FechaMatricula", "Patrimonio. Añadir FechaMatricula"},
        {"VehiculoCilindrada", "Patrimonio. Añadir VehiculoCilindrada INTEGER"},
        {"VehiculoColor", "Patrimonio. Añadir VehiculoColor CHAR"},
    };
    for (const auto &[campo, linea] : campos) {
        anadeCampo(QStringLiteral("Patrimo"), QString::fromLatin1(campo));
        avanza(L(linea));
    }

    anadeCampo(QStringLiteral("Motivo"), QStringLiteral("MotivoAnula"), true);
    avanza(QStringLiteral("Motivo. Añadir MotivoAnula INTEGER"));
    anadeCampo(QStringLiteral("Poliza"), QStringLiteral("MotivoAnula"), true);
    avanza(QStringLiteral("Poliza. Añadir MotivoAnula INTEGER"));
    anadeCampo(QStringLiteral("Poliza"), QStringLiteral("DetalleAnula"));
    avanza(QStringLiteral("Poliza. Añadir DetalleAnula CHAR"));
    // Must follow the three fields added above: it writes MotivoAnula and DetalleAnula in Poliza
    // and, with true, MotivoAnula in Motivo.
    clasificaAnulaciones(QStringLiteral("Poliza"), true);
    avanza(QStringLiteral("Poliza. Actualizar MotivoAnula según motivo.db"));

    texto(QStringLiteral("Actualizar garantías."));
    // The field first takes the size the catalog gives it, and only then is the index created.
    m_base->alterColumn(QStringLiteral("Garantia"),
                        *Definicion(QStringLiteral("Garantia")).column(QStringLiteral("Garantia")));
    creaIndice(QStringLiteral("Garantia"), QStringLiteral("Garantia"));
    avanza(QStringLiteral("Garantia. Tamaño Garantia 80 A"));

    texto(QStringLiteral("Actualizar garantías en pólizas."));
    anadeCampo(QStringLiteral("PolGar"), QStringLiteral("FechaInicio"));
    avanza(QStringLiteral("PolGar. Añadir FechaInicio"));
    anadeCampo(QStringLiteral("PolGar"), QStringLiteral("FechaFin"));
    avanza(QStringLiteral("PolGar. Añadir FechaFin"));
}

void TActualizaDatos::paso833()
{
    maximo(4);
    creaIndice(QStringLiteral("Poliza"), QStringLiteral("VtoRecibo"));
    avanza(QStringLiteral("Tabla Poliza, añadir índice VtoRecibo"));
    anadeCampo(QStringLiteral("Recibo"), QStringLiteral("MotivoAnula"), true);
    avanza(QStringLiteral("Recibo. Añadir MotivoAnula INTEGER"));
    anadeCampo(QStringLiteral("Recibo"), QStringLiteral("DetalleAnula"));
    avanza(QStringLiteral("Recibo. Añadir DetalleAnula CHAR"));
    // False because step 8.32 has already stored the classes in the motive table; here they are
    // worked out again only to mark the receipts.
    clasificaAnulaciones(QStringLiteral("Recibo"), false);
    avanza(QStringLiteral("Recibo. Actualizar MotivoAnula según motivo.db"));
}

void TActualizaDatos::paso834()
{
    maximo(1);
    // Step 8.32 adds InmuZona without a starting value, so the properties that existed then have
    // null until this step gives them 0.
    m_base->exec(QStringLiteral("UPDATE Patrimo SET InmuZona = 0 WHERE InmuZona IS NULL"));
    avanza(QStringLiteral("Tabla Patrimo, modificar InmuZona"));
}

// A provider settlement keeps a claim's number whole, as the claim does; the notice
// selection looks a receipt up in its notice by both fields.
void TActualizaDatos::paso835()
{
    maximo(2);
    texto(QStringLiteral("Actualizar liquidaciones proveedores."));
    // The new size comes from the catalog, not from the log text below, which only names it.
    m_base->alterColumn(QStringLiteral("ProLiqRB"),
                        *Definicion(QStringLiteral("ProLiqRB")).column(QStringLiteral("SinCia")));
    avanza(QStringLiteral("ProLiqRB. Tamaño SinCia 18 A"));
    creaIndice(QStringLiteral("AviCobDe"), QStringLiteral("AvisoRecibo"));
    avanza(QStringLiteral("Tabla AviCobDe, añadir índice AvisoRecibo"));
}

// The claim and policy lists search by the start of a number on an index of its fold.
void TActualizaDatos::paso836()
{
    maximo(1);
    texto(QStringLiteral("Actualizar índices de búsqueda."));
    // Steps 8.36 to 8.39 all make this same call, so a run that covers several repeats it and must
    // find the indexes made earlier no obstacle.
    CreaIndicesBusqueda(*m_base);
    avanza(QStringLiteral("Siniestr y Poliza, añadir índices de búsqueda por número"));
}

// Step 8.37: the indexes on the end of the numbers the import's checks search.
void TActualizaDatos::paso837()
{
    maximo(1);
    texto(QStringLiteral("Actualizar índices de búsqueda."));
    CreaIndicesBusqueda(*m_base);
    avanza(QStringLiteral("Poliza y Recibo, añadir índices de búsqueda por el final del número"));
}

// Step 8.38: the index on the upper case of the plate or reference the policy list searches.
void TActualizaDatos::paso838()
{
    maximo(1);
    texto(QStringLiteral("Actualizar índices de búsqueda."));
    CreaIndicesBusqueda(*m_base);
    avanza(QStringLiteral("Patrimo, añadir índice de búsqueda por matrícula o referencia"));
}

// Step 8.39: the index on the upper case of the policy's number the search pickers and the
// receipt list search.
void TActualizaDatos::paso839()
{
    maximo(1);
    texto(QStringLiteral("Actualizar índices de búsqueda."));
    CreaIndicesBusqueda(*m_base);
    avanza(QStringLiteral("Poliza, añadir índice de búsqueda por número de póliza"));
}

// Step 8.40: the indexes that serve the lists' and pickers' searches for words inside a text.
void TActualizaDatos::paso840()
{
    maximo(int(TablasPalabras().size()));
    texto(QStringLiteral("Actualizar índices de búsqueda por palabras."));
    // The callback announces each table and advances the progress; the text returned is a warning,
    // handed to avisa, and does not stop the step.
    avisa(CreaIndicesPalabras(*m_base, [this](const QString &tabla) {
        texto(QStringLiteral("Crear índice de búsqueda por palabras de %1.").arg(tabla));
        avanza(QStringLiteral("%1, añadir índice de búsqueda por palabras").arg(tabla));
    }));
    // Puts the progress one short of its end, so that the last advance lands exactly on the
    // maximum however many tables the callback announced.
    m_posicion = m_maximo - 1;
    avanza(QStringLiteral("Índices de búsqueda por palabras"));
}

// Step 8.41: the regulator's life lines are 23 and 24, which the statistical report counts as
// life. Data made before had one life line, 20 "Vida", counted as non-life: its groups go to
// 23 and it goes. A line the office holds under 20 with another name, and the name it gave
// a line 23 or 24, are its own and stay.
void TActualizaDatos::paso841()
{
    maximo(2);
    texto(QStringLiteral("Actualizar ramos DGS de vida."));
    // Tells whether some line meets the condition, which must use the parameter :i, as that is
    // where the line number goes.
    auto hay = [this](const QString &condicion, int linea) {
        return m_base
                   ->scalar(QStringLiteral("SELECT Count(*) FROM tblRamoDGS WHERE ") + condicion,
                            {{QStringLiteral(":i"), linea}})
                   .toInt() > 0;
    };
    const QString esa = QStringLiteral("IDRamoDGS = :i");
    // An empty list gets every line from the reference rows laid over the data after the
    // steps, which fill only an empty table.
    const bool vacia =
        m_base->scalar(QStringLiteral("SELECT Count(*) FROM tblRamoDGS")).toInt() == 0;
    for (const int linea : {kRamoDgsVidaRiesgo, kRamoDgsVidaAhorro})
        if (!vacia && !hay(esa, linea))
            m_base->exec(
                QStringLiteral("INSERT INTO tblRamoDGS (IDRamoDGS, RamoDGS, Orden) "
                               "VALUES (:i, :n, :i)"),
                {{QStringLiteral(":i"), linea}, {QStringLiteral(":n"), NombreRamoDgs(linea)}});
    avanza(QStringLiteral("tblRamoDGS. Añadir ramos de vida 23 y 24"));
    const int antigua = 20;
    // Spaces around the name and its letter case are ignored, so " Vida" counts as the old line
    // while "Vida colectiva" does not. In an empty table nothing matches and the groups stay as
    // they are.
    if (hay(esa + QStringLiteral(" AND UPPER(TRIM(RamoDGS)) = 'VIDA'"), antigua)) {
        // The groups move before the line is deleted, so that none is left pointing at a line that
        // has gone.
        m_base->exec(QStringLiteral("UPDATE Grupo SET IDRamoDGS = :v WHERE IDRamoDGS = :i"),
                     {{QStringLiteral(":v"), kRamoDgsVidaRiesgo}, {QStringLiteral(":i"), antigua}});
        m_base->exec(QStringLiteral("DELETE FROM tblRamoDGS WHERE ") + esa,
                     {{QStringLiteral(":i"), antigua}});
    }
    avanza(QStringLiteral("Grupo. Ramo DGS 20 Vida pasa a 23"));
}

// Lists a warning once, in the log and in Avisos. An empty text means there was nothing to warn
// of, and a warning that comes back from a later call is not repeated.
void TActualizaDatos::avisa(const QString &aviso)
{
    if (aviso.isEmpty() || Avisos.contains(aviso))
        return;
    anota(aviso);
    Avisos << aviso;
}

// Every policy or receipt cancelled with a motive of the motive table gets the motive's
// class and, as its detail, the motive's text.
void TActualizaDatos::clasificaAnulaciones(const QString &tabla, bool marcaMotivo)
{
    // The motives are read first and one update is made for each, so rows whose motive is not in
    // the table keep what they had. The class is computed by ClaseAnulacion from code, text and
    // type.
    const db::ResultSet motivos =
        m_base->select(QStringLiteral("SELECT Codigo, Motivo, Tipo FROM Motivo ORDER BY Codigo"));
    for (const auto &m : motivos.rows) {
        const int codigo = m[0].toInt();
        const QString motivo = m[1].toString();
        const int clase = ClaseAnulacion(codigo, motivo, m[2].toString());
        const db::Params p{{QStringLiteral(":x"), clase},
                           {QStringLiteral(":d"), motivo},
                           {QStringLiteral(":c"), codigo}};
        m_base->exec(QStringLiteral("UPDATE %1 SET MotivoAnula = :x, DetalleAnula = :d WHERE "
                                    "Motivo = :c")
                         .arg(tabla),
                     p);
        // Takes the class and the code from p by position, so the order of the entries in p
        // matters.
        if (marcaMotivo)
            m_base->exec(QStringLiteral("UPDATE Motivo SET MotivoAnula = :x WHERE Codigo = :c"),
                         {p[0], p[2]});
    }
}

// Insured persons: what is empty is taken from their client, and the description is made
// again from sex, civil status and name.
void TActualizaDatos::completaPersonas()
{
    // The left join keeps persons without a client: nothing can be filled in for them, but their
    // description is still made again.
    const db::ResultSet r = m_base->select(QStringLiteral(
        "SELECT p.IDPatrimonio, p.Clase, p.PersonaCivil, p.FechaCreado, p.PersonaAltura, "
        "p.PersonaPeso, p.Via, p.Direccion, p.Postal, p.IDPais, p.IDProvincia, p.IDPoblacion, "
        "p.MatRef, p.Patrimonio, c.Codigo, c.Sexo, c.Estado, c.FechaNac, c.Talla, c.Peso, c.Via, "
        "c.Direccion, c.Postal, c.IDPais, c.Provincia, c.Poblacion "
        "FROM Patrimo p LEFT JOIN Cliente c ON c.Codigo = p.IDCliente WHERE p.Tipo = 'P'"));
    const int anchoDescripcion =
        Definicion(QStringLiteral("Patrimo")).column(QStringLiteral("Descripcion"))->size;
    // Each row is a copy, so the values filled in below serve both the description and the final
    // update.
    for (auto f : r.rows) {
        // Positions of the selected columns, in the order of the SELECT above; a column added or
        // moved there must be added or moved here.
        enum {
            Id,
            Clase,
            Civil,
            Creado,
            Altura,
            Peso,
            Via,
            Direccion,
            Postal,
            Pais,
            Provincia,
            Poblacion,
            MatRef,
            Nombre,
            Cliente,
            CSexo,
            CEstado,
            CNac,
            CTalla,
            CPeso,
            CVia,
            CDireccion,
            CPostal,
            CPais,
            CProvincia,
            CPoblacion
        };
        // The client's code is null only when the join found no client.
        if (!f[Cliente].isNull()) {
            // Null reads as 0, so both count as not given. H becomes 1 and M becomes 2; any other
            // letter leaves the field as it was.
            if (f[Clase].toInt() == 0) {
                const QString s = f[CSexo].toString();
                if (s == QLatin1String("H"))
                    f[Clase] = 1;
                else if (s == QLatin1String("M"))
                    f[Clase] = 2;
            }
            if (f[Civil].toInt() == 0) {
                // The place of the letter gives the number: C is 1, E 2, S 3, V 4 and D 5. The
                // length check is needed because an empty text is found at position 0 and would
                // pass for C, and a pair such as ES would be found too.
                const int i = QStringLiteral("CESVD").indexOf(f[CEstado].toString());
                if (f[CEstado].toString().size() == 1 && i >= 0)
                    f[Civil] = i + 1;
            }
            // For a person, FechaCreado takes the client's date of birth.
            if (Vacio(f[Creado]))
                f[Creado] = f[CNac];
            // Height, and weight below, are stored as whole numbers; a client without one leaves
            // null, not 0.
            if (Vacio(f[Altura]))
                f[Altura] = f[CTalla].isNull() ? QVariant() : QVariant(f[CTalla].toInt());
            if (Vacio(f[Peso]))
                f[Peso] = f[CPeso].isNull() ? QVariant() : QVariant(f[CPeso].toInt());
            // The address is taken whole or not at all: if any of the three fields is filled the
            // person's own address stays, so that two addresses are never mixed. When it is taken,
            // country, province and town are replaced too.
            if (Vacio(f[Via]) && Vacio(f[Direccion]) && Vacio(f[Postal])) {
                f[Via] = f[CVia];
                f[Direccion] = f[CDireccion];
                f[Postal] = f[CPostal];
                f[Pais] = f[CPais];
                f[Provincia] = f[CProvincia];
                f[Poblacion] = f[CPoblacion];
            }
        }
        // A null value is looked up as an empty text and not as "0", so a field without a value is
        // kept apart from the value 0.
        auto textoEntero = [](const QVariant &v) {
            return v.isNull() ? QString() : QString::number(v.toInt());
        };
        // Built from the values as completed above, then cut to the size the catalog gives
        // Descripcion so that it fits the field.
        const QString descripcion =
            ComponeNombrePatrimonio(
                QLatin1Char('P'), NombreDeValor(ListaSexo(), textoEntero(f[Clase])),
                f[MatRef].toString(), NombreDeValor(ListaEstadoCivil(), textoEntero(f[Civil])),
                f[Nombre].toString(), f[Direccion].toString())
                .left(anchoDescripcion);
        // Empty texts are written as null. Inside the loop this name hides the member function
        // texto.
        auto texto = [](const QVariant &v) { return Vacio(v) ? QVariant() : v; };
        m_base->exec(
            QStringLiteral("UPDATE Patrimo SET Clase = :cl, PersonaCivil = :ci, FechaCreado = :fc, "
                           "PersonaAltura = :al, PersonaPeso = :pe, Via = :vi, Direccion = :di, "
                           "Postal = :po, IDPais = :pa, IDProvincia = :pr, IDPoblacion = :pb, "
                           "Descripcion = :de WHERE IDPatrimonio = :id"),
            {{QStringLiteral(":cl"), f[Clase]},
             {QStringLiteral(":ci"), f[Civil]},
             {QStringLiteral(":fc"), f[Creado]},
             {QStringLiteral(":al"), f[Altura]},
             {QStringLiteral(":pe"), f[Peso]},
             {QStringLiteral(":vi"), texto(f[Via])},
             {QStringLiteral(":di"), texto(f[Direccion])},
             {QStringLiteral(":po"), texto(f[Postal])},
             {QStringLiteral(":pa"), f[Pais]},
             {QStringLiteral(":pr"), f[Provincia]},
             {QStringLiteral(":pb"), f[Poblacion]},
             {QStringLiteral(":de"), texto(descripcion)},
             {QStringLiteral(":id"), f[Id]}});
    }
}
