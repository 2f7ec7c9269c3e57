#pragma once
// An engine filter expression ("Codigo=12 OR Codigo=15", "Estado = 'A'", "not Aux",
// "Nif = 'B12*'"), parsed once and evaluated in memory against rows of a dataset.

#include "Database.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

namespace db {

class FilterExpr
{
public:
    struct Node;

    // Throws db::Error with a Spanish message when the text is malformed.
    static std::unique_ptr<FilterExpr> parse(const QString &text);
    ~FilterExpr();

    QString text() const { return m_text; }
    // Field names the expression uses, as written.
    QStringList fieldNames() const;

    // Resolves field names to row columns; indexOf answers -1 for an unknown name,
    // which throws db::Error.
    void bind(const std::function<int(const QString &)> &indexOf,
              const std::function<FieldType(int)> &typeOf);

    // options: FilterCaseInsensitive, FilterNoPartialCompare (Dataset.h).
    bool matches(const QVector<QVariant> &row, int options) const;

    // The bound expression as an SQL condition that keeps exactly the rows matches() keeps,
    // its values bound (appended to params); false when some part has no such form, and
    // the rows are then checked in memory. columnName gives a column's name.
    bool toSql(Dialect dialect, int options, const std::function<QString(int)> &columnName,
               QString *where, Params *params) const;

private:
    FilterExpr() = default;
    QString m_text;
    std::unique_ptr<Node> m_root;
};

} // namespace db
