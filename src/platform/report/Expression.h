#pragma once
// Report expressions: fields, literals, arithmetic, comparisons, AND/OR/NOT, string
// concatenation with +, IF(c, a, b), and the aggregates SUM, COUNT, MIN, MAX, AVERAGE
// that add up the rows printed since their last reset ("SUM(IF(Sit = 'P', 1, 0))").

#include "platform/sys/Money.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace report {

// Resolves a field name to its value; sets *found to false when no source knows it.
using FieldResolver = std::function<QVariant(const QString &field, bool *found)>;

class Expression
{
public:
    // Throws report::Error on a syntax error.
    explicit Expression(const QString &text);
    ~Expression();
    Expression(const Expression &) = delete;
    Expression &operator=(const Expression &) = delete;

    QString text() const { return m_text; }
    bool hasAggregates() const { return !m_aggregates.empty(); }
    // Fields named by the expression (lower case, without table prefixes).
    QStringList fields() const;

    // The value for the current row; aggregates give what they have gathered.
    QVariant evaluate(const FieldResolver &fields) const;
    // Adds the current row to every aggregate of the expression.
    void accumulate(const FieldResolver &fields);
    void reset();

    struct Node;
    struct Aggregate
    {
        Money sum; // money columns add up exactly to the ten-thousandth
        qint64 count = 0;
        QVariant min, max;
    };

private:
    QString m_text;
    std::unique_ptr<Node> m_root;
    std::vector<Aggregate> m_aggregates;
    std::vector<const Node *> m_aggregateNodes;
};

} // namespace report
