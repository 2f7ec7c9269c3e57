#pragma once
// The result of an analysis window, read a page at a time as every paged query is. Sorted by
// a term the database must work out for each row (a calculated field given as SQL), a page
// would otherwise cost every row of the statement with all its joins before the sort keeps
// fifty: here each page first orders and cuts the base table's keys, with only the joins its
// conditions need, and joins the rest for that page's rows alone.

#include "platform/db/Query.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <optional>

class ConsultaInforme : public db::Query
{
public:
    using db::Query::Query;

    // How a page's keys are read apart. `interior` gives the key as tramonta_k and each order
    // term as its own column; `orden` names, for each term, the statement's result column
    // that holds the same value and the inner column, ordered as the statement orders it
    // (texto: without regard to case in SQLite; nulosPrimero: blanks first); `clave` is the
    // key's result column; `valores` the criteria's placeholders in `interior` with their
    // values. cuentaEnSentencia: the number of rows is counted over the statement itself
    // (its conditions are cheaper counted there than as the keys' statement gives them).
    struct Claves
    {
        struct Termino
        {
            QString columna, interior;
            bool texto = false, nulosPrimero = true;
        };
        QString interior;
        QList<Termino> orden;
        QString clave;
        QList<QPair<QString, QVariant>> valores;
        bool cuentaEnSentencia = false;
    };
    // None: every page is read as the statement stands. Set after the statement.
    void PonClaves(std::optional<Claves> claves) { m_claves = std::move(claves); }
    bool PorClaves() const { return m_claves.has_value(); }

protected:
    db::ResultSet fetchPage(const PageRequest &r) override;
    qint64 countRows(const QVector<QVariant> *before) override;

private:
    // The keys' statement, its placeholders renamed for binding, with the rows after (or
    // before) `from` when given, and its order in the direction asked; false when a term is
    // not among the result's columns.
    bool claves(const QVector<QVariant> *from, bool forward, bool inclusive, QString *texto,
                QString *orden, db::Params *params) const;

    std::optional<Claves> m_claves;
};

// The inner statement of ConsultaInforme::Claves for a report's statement (its select list,
// its tables, its conditions), its key's expression ("p.Codigo") and the order's terms,
// each SQL over the result's column names (a calculated field's SQL, or a column's name):
// the key as tramonta_k, each term as tramonta_o<i> over the tables' own columns, and only
// the joins that the conditions and the terms read (with those they hang from). Nothing
// when the statement or a term is not of a shape it can be written for: a DISTINCT or a
// grouping, a term naming a column the select list does not give plainly.
std::optional<QString> InteriorPorClaves(const QString &cuerpo, const QString &claveSql,
                                         const QStringList &terminos);
