#pragma once
// Saved filters of the policy, receipt and claim lists: the fields a condition may name, the
// typed reading of a condition's value, and the predicate a stored filter stands for, built
// as a condition over bound values (the stored texts never become SQL). Each list gives its
// own fields and condition table (DefinicionFiltro); the rules are the same for all.

#include "platform/db/Database.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// How a field's value is typed in a condition.
enum class TipoValorFiltro { Texto, Entero, Importe, Fecha, SiNo };

// How the condition dialog offers a field's value.
enum class EditorFiltro {
    Texto,      // free text
    Fecha,      // free text with the date mask dd/mm/yyyy
    Lista,      // a fixed list of letters, with its hint
    Referencia, // a drop-down of a reference table storing its Codigo
};

// One field a condition may name: its label (stored in Cmp), the column, the value's type,
// the reference table whose name the criterion shows ("Compania"), if any, and the editor's
// fixed list ("I,C,A") and hint, or its date mask.
struct CampoFiltro
{
    const char *etiqueta;
    const char *campo;
    TipoValorFiltro tipo;
    const char *referencia = nullptr;
    const char *opciones = nullptr;
    const char *pista = nullptr;
    bool mascara = false;

    EditorFiltro editor() const;
    // The values of a fixed list ("Si", "No" for yes/no fields).
    QStringList valores() const;
};

// A reference table a condition's code points into: its key, its name column (the order of
// the drop-down) and the columns the drop-down shows.
struct ReferenciaFiltro
{
    const char *tabla, *clave, *nombre;
    const char *columnas;          // "Codigo;Compania"
    const char *prefijo = nullptr; // a column shown before the name ("Tipo" of a motive)
};
const ReferenciaFiltro *ReferenciaFiltroDe(const QString &tabla);

// One condition as stored: Op ("Y", "O" or empty), Cmp (a label), Cnd (=, <>, <=, >=, <, >)
// and Crt (the value as typed: a code, "Si"/"No", a date dd/mm/yyyy).
struct CondicionFiltro
{
    QString op, cmp, cnd, crt;
};

// A kind of saved filter: the fields its conditions may name and its pair of tables.
struct DefinicionFiltro
{
    QString tabla;        // the filters ("PolFil")
    QString tablaDetalle; // their conditions ("PolFilDe")
    QList<CampoFiltro> campos;

    const CampoFiltro *campo(const QString &etiqueta) const;
    // The labels sorted, as the condition dialog lists them.
    QStringList etiquetas() const;
};

// The comparisons a condition may use.
const QStringList &ComparacionesFiltro();

// The value of a condition for its field; an invalid QVariant with the reason in error
// when the operator, the label, the comparison or the value does not suit.
QVariant ValorCondicion(const DefinicionFiltro &def, const CondicionFiltro &c,
                        QString *error = nullptr);

// The condition the filter stands for over the table's columns (under alias, or none), read
// left to right with And before Or as the filter is written, with its values bound.
struct PredicadoFiltro
{
    QString sql; // "(pol.Compania = :f0 AND pol.Sit = :f1 OR pol.FecAlta >= :f2)"
    db::Params params;
    bool vacio() const { return sql.isEmpty(); }
};
// Throws db::Error naming the condition that is not valid.
PredicadoFiltro ConstruyePredicado(const DefinicionFiltro &def,
                                   const QList<CondicionFiltro> &condiciones,
                                   const QString &alias = {});

// The conditions of a stored filter, in their order.
QList<CondicionFiltro> LeeFiltro(db::Database &base, const DefinicionFiltro &def, int filtro);
// After a condition is saved or deleted: the first condition of the filter has no operator.
void QuitaOperadorInicial(db::Database &base, const DefinicionFiltro &def, int filtro);
// The criterion as the conditions grid shows it: the name a code stands for, else the value.
QString TextoCriterio(db::Database &base, const DefinicionFiltro &def, const CondicionFiltro &c);
