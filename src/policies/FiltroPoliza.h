#pragma once
// Saved filters of policies, receipts and claims: the fields a condition may name, the typed
// reading of a condition's value, and the predicate a stored filter stands for, built as a
// condition over bound values (the stored texts never become SQL). One evaluator serves every
// kind of record; each kind gives its field table and its conditions table.

#include "platform/db/Database.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

// How a field's value is typed in a condition.
enum class TipoValorFiltro { Texto, Entero, Importe, Fecha, SiNo };

// One field a condition may name: its label (stored in Cmp), the record's column, the value's
// type, and the reference table whose name the criterion shows ("Compania"), if any.
struct CampoFiltro
{
    const char *etiqueta;
    const char *campo;
    TipoValorFiltro tipo;
    const char *referencia = nullptr;
};
using CampoFiltroPoliza = CampoFiltro;
using CamposFiltro = QList<CampoFiltro>;
const CamposFiltro &CamposFiltroPoliza();
const CampoFiltro *CampoFiltroPorEtiqueta(const QString &etiqueta);
const CampoFiltro *CampoFiltroPorEtiqueta(const CamposFiltro &campos, const QString &etiqueta);

// One condition as stored: Op ("Y", "O" or empty), Cmp (a label), Cnd (=, <>, <=, >=, <, >)
// and Crt (the value as typed: a code, "Si"/"No", a date dd/mm/yyyy).
struct CondicionFiltro
{
    QString op, cmp, cnd, crt;
};

// The value of a condition for its field; an invalid QVariant with the reason in error
// when the label, the comparison or the value does not suit.
QVariant ValorCondicion(const CondicionFiltro &c, QString *error = nullptr);
QVariant ValorCondicion(const CamposFiltro &campos, const CondicionFiltro &c,
                        QString *error = nullptr);

// The condition the filter stands for over the policy table (alias "pol" or none), read
// left to right with And before Or as the filter is written, with its values bound.
struct PredicadoFiltro
{
    QString sql; // "(pol.Compania = :f0 AND pol.Sit = :f1 OR pol.FecAlta >= :f2)"
    db::Params params;
    bool vacio() const { return sql.isEmpty(); }
};
// Throws db::Error naming the condition that is not valid.
PredicadoFiltro PredicadoFiltroPoliza(const QList<CondicionFiltro> &condiciones,
                                      const QString &alias = {});
PredicadoFiltro PredicadoFiltroCampos(const CamposFiltro &campos,
                                      const QList<CondicionFiltro> &condiciones,
                                      const QString &alias = {});

// The conditions of a stored filter, in their order.
QList<CondicionFiltro> LeeFiltroPoliza(db::Database &base, int filtro);
// The same from another kind's conditions table ("SinFilDe").
QList<CondicionFiltro> LeeFiltro(db::Database &base, const QString &tablaDetalle, int filtro);
// After a condition is saved or deleted: the first condition of the filter has no operator.
void QuitaOperadorInicial(db::Database &base, int filtro);
void QuitaOperadorInicial(db::Database &base, const QString &tablaDetalle, int filtro);
// The criterion as the conditions grid shows it: the name a code stands for, else the value.
QString TextoCriterio(db::Database &base, const CondicionFiltro &c);
QString TextoCriterio(db::Database &base, const CamposFiltro &campos, const CondicionFiltro &c);
// The codes and names of a field's reference table, in name order (the criterion's list).
QList<QPair<int, QString>> OpcionesReferencia(db::Database &base, const CampoFiltro &campo);
