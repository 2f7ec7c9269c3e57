#pragma once
// Fiscal years: the sets of books listed in Empresa, each in a database of its own (an SQLite
// file in the year's folder of the data directory, or a PostgreSQL schema), their creation
// from the catalog and the chart templates, and the working year of the program.

#include "platform/db/Database.h"
#include "platform/db/Errors.h"

#include <QDate>
#include <QString>
#include <functional>

class QWidget;

// The working set of books (the Empresa row it was loaded from).
struct TEjercicioAbierto
{
    int Ejercicio = 0; // the calendar year
    int IDTipo = 0;    // chart of accounts: 1 PGC 1990, 2 PGC 2008, 3 PGC 2008 PYMES
    int Nivel = 0;     // digits of a sub-account
    QString Empresa;
    QString CIf;
    QDate FecLim;
    QDate FecFin;
    int AA = 0, AR = 0, AC = 0;
    QString Sit;
    bool LibrosB = false; // the manual set ("B"): Codigo differs from Ejercicio
    bool Manual = false;  // the same flag, as the accounting windows name it
};

extern TEjercicioAbierto EjercicioAbierto;
// The accounting windows' name for the same record.
extern TEjercicioAbierto &DatosEjercicio;
// The working year (EjercicioAbierto.Ejercicio); 0 before the first activation.
extern int EjercicioActual;

// The name a message gives a set of books by its Empresa.Codigo: "2025", or "2025 B" for the
// manual set.
QString NombreEjercicio(int codigo);

// A year-end tool (closing, its reversal, the renumbering) that will not work on a set in the
// state it found it: the words say what was refused and why, naming the year, and the user
// sees them as an error, never in the box of the tool's success.
class TRechazoEjercicio : public db::Error
{
public:
    using db::Error::Error;
};

// Runs a year-end tool's work for the window parent: a refusal is shown as an error box, any
// other error is reported as every other is (ui::reportException). Answers whether the work
// ran through.
bool EjecutaHerramientaEjercicio(QWidget *parent, const std::function<void()> &trabajo);

// The nine tables of a set of books, in the order they are created.
const QStringList &TablasEjercicio();

// Empresa.Codigo of a set: the year, or the year followed by 1 for the manual set.
int CodigoEjercicio(int anio, bool libroB);
// Folder name of a set: "202400", "202401".
QString CarpetaEjercicio(int anio, bool libroB);
// The chart template of a chart type: "tblCuenta1990", "tblCuenta2008", "tblCuenta2008P";
// empty for an unknown type.
QString PlantillaPlan(int idTipo);
// The chart type a year gets when it is created on its own: PGC 2008 PYMES from 2008.
int TipoPlanPorDefecto(int anio);

// Where a set of books lives, beside the data database: SQLite, the year's folder inside the
// data folder ("202400") with the data file attached as "datos"; PostgreSQL, a schema of its
// own ("ej202400") that searches the data schema after it.
db::Location UbicacionEjercicio(const db::Location &datos, int anio, bool libroB);
// The other way round: the Empresa.Codigo of the set of books at a location (its folder
// "202400", its schema "ej202401"); 0 when the location is no set's.
int CodigoEjercicioDe(const db::Location &libros);

// Whether the database of a set of books is there (the year's file, or its schema).
bool ExistenLibros(db::Database &dbseg, int anio, bool libroB);
// Keeps every automatic set of books within reach of a save on dbseg's connection (SQLite
// cannot attach a year inside a transaction, so a posting dated in any year whose books
// exist must find them attached): the open years before the closed ones, the nearest to the
// working year first. Called when the sets change or the working year does. sinCodigo: a set
// left out (one about to be removed).
void EjerciciosAlAlcance(db::Database &dbseg, int sinCodigo = 0);

// Progress of a long operation: (position, maximum, text); null for none.
using ProgresoEjercicio = std::function<void(int posicion, int maximo, const QString &texto)>;

// Creates a set of books: its Empresa row, its database with the nine tables and their
// indexes, and its chart copied from the template of the chart type. A set that exists
// gives the error box "Ejercicio contable <year> existe." (or "Ejercicio contable B ...")
// and false. Either everything is created or nothing is left behind: an error rolls the
// row back, removes what was built and propagates.
bool CreaEjercicio(db::Database &dbseg, int anio, int idTipo, bool libroB,
                   const ProgresoEjercicio &progreso = {});

// Makes a set the working one: year 0 is the current calendar year; a year without row is
// created first (automatic set, chart by TipoPlanPorDefecto). Re-points dbemp to the set's
// database and loads EjercicioAbierto. A missing manual set throws db::Error.
void AbreEjercicio(db::Database &dbseg, db::Database &dbemp, int anio, bool libroB,
                   const ProgresoEjercicio &progreso = {});

// Removes a set of books: its database (the year's folder, or its schema) first, then its
// Empresa row. Books that cannot be removed throw db::Error and keep their row. The set must
// not be open anywhere in this program (DBEMP, the posting module).
void EliminaEjercicio(db::Database &dbseg, int anio, bool libroB);
