#pragma once
// The published charts of accounts bundled with the program, and their loading into the
// template tables from which each new set of books copies its chart.

#include <QString>
#include <vector>

namespace db {
class Database;
}

// One chart: the chart type of EMPRESA.IDTipo, its template table and its bundled file.
struct PlanContable
{
    int idTipo;      // 1 PGC 1990, 2 PGC 2008, 3 PGC 2008 PYMES
    QString tabla;   // tblCuenta1990, tblCuenta2008, tblCuenta2008P
    QString recurso; // the chart file among the program's resources
};

// The three charts, in chart-type order.
const std::vector<PlanContable> &PlanesContables();

// Fills the template table `tabla` from the chart file `recurso` (semicolon-separated
// lines Cuenta;Titulo;Aux after a header line; lines starting with # are comments), all
// rows in one transaction. Returns the number of accounts written. A missing or malformed
// file throws db::Error and leaves the table as it was; an account already present in the
// table is a key violation, so a template is filled once, when it is empty.
int CargaPlanContable(db::Database &db, const QString &tabla, const QString &recurso);

// The bundled map from the 1990 chart to the 2008 charts, loaded into tblCuenta19902008.
int CargaConversionPlan(db::Database &db,
                        const QString &recurso = QStringLiteral(":/charts/pgc19902008.csv"));

// Why a closed year (its automatic set) is not converted.
QString RechazoConvertir(int anio);
// The name of a chart type as the fiscal years list shows it ("PGC 2008 PYMES").
QString NombrePlan(int idTipo);
// Why the automatic set of anio is not converted for its chart, read now: it is a 2008 chart
// already ("No se puede convertir el ejercicio 2027: su plan contable ya es PGC 2008 PYMES.").
// Empty when it may be.
QString RechazoConvertirPlan(db::Database &dbseg, int anio);
// Converts the automatic set of anio to the 2008 chart idTipo (2 PGC 2008, 3 PYMES) in the unit
// of work of the jobs that move lines (TrasladaLineas): its group accounts replaced by the
// template's (a template account the year has already stays as it is), its sub-accounts
// renumbered by tblCuenta19902008 where the new number is free, its entry lines moved to the new
// numbers, the monthly totals of every account whose lines moved rebuilt from its lines (a
// sub-account merged onto one the year had already leaves none behind), and the chart type
// written. A closed year (RechazoConvertir) or a year on a 2008 chart already
// (RechazoConvertirPlan), read under its lock in the unit, throws TRechazoEjercicio and changes
// nothing.
void ConvierteEjercicio2008(db::Database &dbseg, int anio, int idTipo);
