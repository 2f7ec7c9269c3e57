#pragma once
// Shared pieces of the party reports (collaborators, providers, inspectors, loss adjusters,
// workshops): the town and province names of their rows, the file report's lines of
// captioned fields and the list report's heading and detail lines.

#include "platform/report/Report.h"

#include <QHash>

namespace db {
class Database;
}

// Town, province, country and bank names read once per code.
class NombresGeografia
{
public:
    explicit NombresGeografia(db::Database &b) : m_b(b) {}
    QString poblacion(int codigo);
    QString provincia(int codigo);
    QString pais(int codigo);

private:
    QString lee(QHash<int, QString> &cache, const QString &sql, int codigo);
    db::Database &m_b;
    QHash<int, QString> m_pob, m_prv, m_pais;
};

// The bank's name, empty when none.
QString LeeTextoEntidad(db::Database &b, int entidad);

// A captioned column of a report line: position and width in mm, caption, field.
struct ColumnaInforme
{
    double x, w;
    const char *titulo, *campo;
};

// Loads the rows of a party table, ordered by its key, into rows: the named fields as
// they are, then lPob and lPrv from the town and province fields, then Dir (street type
// and street).
void CargaTerceros(report::MemoryRowSource &rows, const QString &tabla, const QString &clave,
                   const QStringList &campos, const QString &campoPob, const QString &campoPrv);

// The address line and the phone line of a party's file; the insurer list shows the same
// lines with its own caption of the postal code.
QList<ColumnaInforme> LineaDireccion(const char *tituloPostal = "Cod. Postal");
QList<ColumnaInforme> LineaTelefonos();
// The last line of a party list: postal code, town and province.
QList<ColumnaInforme> LineaPoblacionListado();
// The list columns of the parties with a name and surnames (providers, loss adjusters):
// number (captioned tituloCodigo), names, NIF and telephones, then the address lines.
QList<QList<ColumnaInforme>> ColumnasListadoPersona(const char *tituloCodigo);

// Lines of small captions over their fields, 11 mm apart from y.
void LineasDeFicha(report::Band &banda, double y, const QList<QList<ColumnaInforme>> &lineas);
// The column headings under the page header and one detail line per list line.
void ColumnasDeListado(report::Report &r, const QList<QList<ColumnaInforme>> &lineas);

// A party's file report: the common page header with its heading, "Fecha" and the record
// code beside it, the captioned lines, then the picture beside the notes.
void FichaTercero(report::Report &r, const QString &encabezado, const QString &campoCodigo,
                  const QList<QList<ColumnaInforme>> &lineas, const QString &campoImagen);
