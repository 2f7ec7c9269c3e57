/*
 * Turns the text of a report expression into a tree of nodes and computes it against fields
 * supplied by a resolver. The constructor runs Parser, a recursive descent with one method for
 * each precedence level, so syntax errors show up there, while unknown fields show up on
 * evaluation. Aggregate calls are also listed in m_aggregateNodes, and the entry of m_aggregates
 * with the same index holds their running values. accumulate feeds those values row by row,
 * evaluate reads them and reset clears them for a new group.
 */
#include "Expression.h"

#include "RowSource.h"

#include <QDate>
#include <QSet>
#include <cmath>

namespace report {

// A node owns its operands through args: one for Unary, two for Binary, as many as were written
// for Call. The aggregate list points at nodes without owning them, which works because a node
// keeps its address while its unique_ptr is moved into the tree. An aggregate of -1 marks any
// other node.
struct Expression::Node
{
    enum Kind { Literal, Field, Unary, Binary, Call } kind = Literal;
    QVariant value; // Literal
    QString name;   // Field (lower case) or Call (upper case) or operator
    std::vector<std::unique_ptr<Node>> args;
    int aggregate = -1; // index into m_aggregates for SUM/COUNT/...
};

namespace {

using Node = Expression::Node;

enum class Tok { End, Number, String, Ident, Op, LParen, RParen, Comma };

// text is filled for String, Ident and Op, number for Number; the other kinds need neither.
struct Token
{
    Tok kind = Tok::End;
    QString text;
    double number = 0;
};

// Expects the name in upper case, as parsePrimary passes it.
bool isAggregateName(const QString &n)
{
    return n == QLatin1String("SUM") || n == QLatin1String("COUNT") || n == QLatin1String("MIN") ||
           n == QLatin1String("MAX") || n == QLatin1String("AVERAGE");
}

class Parser
{
public:
    Parser(const QString &text, std::vector<const Node *> &aggregates)
        : m_text(text), m_aggregates(aggregates)
    {
        // Reads the first token. From here on m_tok is the next token not yet consumed, and each
        // parse method leaves it just after what it has taken.
        advance();
    }

    std::unique_ptr<Node> parse()
    {
        auto n = parseOr();
        // Anything left over is an error: in "1 2" the 2 remains after a complete expression.
        if (m_tok.kind != Tok::End)
            fail();
        return n;
    }

private:
    [[noreturn]] void fail() const
    {
        throw Error(QStringLiteral("Expresión no válida: %1").arg(m_text));
    }

    // Reads the next token into m_tok. At the end of the text the fresh Token stays as it is, with
    // kind End.
    void advance()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
        m_tok = Token();
        if (m_pos >= m_text.size())
            return;
        const QChar c = m_text[m_pos];
        // A number has to start with a digit, so ".5" is refused. A sign is not part of it: "2-1"
        // gives three tokens, and parseUnary deals with a leading minus.
        if (c.isDigit()) {
            qsizetype s = m_pos;
            while (m_pos < m_text.size() && (m_text[m_pos].isDigit() || m_text[m_pos] == '.'))
                ++m_pos;
            m_tok.kind = Tok::Number;
            m_tok.number = m_text.mid(s, m_pos - s).toDouble();
            return;
        }
        // The text runs to the same kind of quote that opened it. A doubled quote stands for one,
        // so 'it''s' gives it's; the other kind of quote is an ordinary character. A missing
        // closing quote is an error.
        if (c == '\'' || c == '"') {
            QString s;
            ++m_pos;
            for (;;) {
                if (m_pos >= m_text.size())
                    fail();
                if (m_text[m_pos] == c) {
                    if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == c) {
                        s += c;
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;
                    break;
                }
                s += m_text[m_pos++];
            }
            m_tok.kind = Tok::String;
            m_tok.text = s;
            return;
        }
        // Points belong to the identifier, so a qualified field name arrives as one token.
        if (c.isLetter() || c == '_') {
            qsizetype s = m_pos;
            while (m_pos < m_text.size() && (m_text[m_pos].isLetterOrNumber() ||
                                             m_text[m_pos] == '_' || m_text[m_pos] == '.'))
                ++m_pos;
            m_tok.kind = Tok::Ident;
            m_tok.text = m_text.mid(s, m_pos - s);
            return;
        }
        // m_pos now stands on the character after c, which the cases for '<' and '>' look at to
        // recognise "<=", "<>" and ">=".
        ++m_pos;
        switch (c.unicode()) {
        case '(':
            m_tok.kind = Tok::LParen;
            return;
        case ')':
            m_tok.kind = Tok::RParen;
            return;
        case ',':
            m_tok.kind = Tok::Comma;
            return;
        case '<':
            if (m_pos < m_text.size() && (m_text[m_pos] == '=' || m_text[m_pos] == '>')) {
                m_tok = {Tok::Op, QString(c) + m_text[m_pos++], 0};
                return;
            }
            m_tok = {Tok::Op, QStringLiteral("<"), 0};
            return;
        case '>':
            if (m_pos < m_text.size() && m_text[m_pos] == '=') {
                ++m_pos;
                m_tok = {Tok::Op, QStringLiteral(">="), 0};
                return;
            }
            m_tok = {Tok::Op, QStringLiteral(">"), 0};
            return;
        case '=':
        case '+':
        case '-':
        case '*':
        case '/':
            m_tok = {Tok::Op, QString(c), 0};
            return;
        default:
            fail();
        }
    }

    // Tests the token's kind too, so the quoted text 'or' is not taken for the operator.
    bool isWord(const char *w) const
    {
        return m_tok.kind == Tok::Ident &&
               m_tok.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    bool isOp(const char *o) const
    {
        return m_tok.kind == Tok::Op && m_tok.text == QLatin1String(o);
    }

    static std::unique_ptr<Node> binary(const QString &op, std::unique_ptr<Node> a,
                                        std::unique_ptr<Node> b)
    {
        auto n = std::make_unique<Node>();
        n->kind = Node::Binary;
        n->name = op;
        n->args.push_back(std::move(a));
        n->args.push_back(std::move(b));
        return n;
    }

    // The lowest precedence: "a OR b AND c" becomes OR(a, AND(b, c)), because parseAnd has taken
    // its operators before control returns here.
    std::unique_ptr<Node> parseOr()
    {
        auto n = parseAnd();
        while (isWord("OR")) {
            advance();
            n = binary(QStringLiteral("OR"), std::move(n), parseAnd());
        }
        return n;
    }

    std::unique_ptr<Node> parseAnd()
    {
        auto n = parseNot();
        while (isWord("AND")) {
            advance();
            n = binary(QStringLiteral("AND"), std::move(n), parseNot());
        }
        return n;
    }

    // NOT takes a whole comparison, so "NOT a = 1" means NOT (a = 1). The call to itself allows
    // "NOT NOT a".
    std::unique_ptr<Node> parseNot()
    {
        if (isWord("NOT")) {
            advance();
            auto n = std::make_unique<Node>();
            n->kind = Node::Unary;
            n->name = QStringLiteral("NOT");
            n->args.push_back(parseNot());
            return n;
        }
        return parseCompare();
    }

    // Takes one comparison at most. In "a < b < c" the second '<' stays unread and parse rejects
    // it; with parentheses it is accepted.
    std::unique_ptr<Node> parseCompare()
    {
        auto n = parseAdd();
        if (m_tok.kind == Tok::Op &&
            (isOp("=") || isOp("<>") || isOp("<") || isOp(">") || isOp("<=") || isOp(">="))) {
            const QString op = m_tok.text;
            advance();
            n = binary(op, std::move(n), parseAdd());
        }
        return n;
    }

    // The loop groups from the left: "10 - 4 - 3" is (10 - 4) - 3 = 3. parseMul does the same for
    // '*' and '/'.
    std::unique_ptr<Node> parseAdd()
    {
        auto n = parseMul();
        while (isOp("+") || isOp("-")) {
            const QString op = m_tok.text;
            advance();
            n = binary(op, std::move(n), parseMul());
        }
        return n;
    }

    std::unique_ptr<Node> parseMul()
    {
        auto n = parseUnary();
        while (isOp("*") || isOp("/")) {
            const QString op = m_tok.text;
            advance();
            n = binary(op, std::move(n), parseUnary());
        }
        return n;
    }

    std::unique_ptr<Node> parseUnary()
    {
        if (isOp("-")) {
            advance();
            auto n = std::make_unique<Node>();
            n->kind = Node::Unary;
            n->name = QStringLiteral("-");
            n->args.push_back(parseUnary());
            return n;
        }
        // A plus sign leaves no node, so its operand keeps its type, even if it is text.
        if (isOp("+")) {
            advance();
            return parseUnary();
        }
        return parsePrimary();
    }

    std::unique_ptr<Node> parsePrimary()
    {
        auto n = std::make_unique<Node>();
        switch (m_tok.kind) {
        case Tok::Number:
            n->value = m_tok.number;
            advance();
            return n;
        case Tok::String:
            n->value = m_tok.text;
            advance();
            return n;
        case Tok::LParen: {
            advance();
            auto inner = parseOr();
            if (m_tok.kind != Tok::RParen)
                fail();
            advance();
            return inner;
        }
        case Tok::Ident:
            break;
        default:
            fail();
        }
        const QString ident = m_tok.text;
        advance();
        const QString upper = ident.toUpper();
        // Tested ahead of calls and fields, so a field with one of these names can only be reached
        // with a qualifier in front.
        if (upper == QLatin1String("TRUE") || upper == QLatin1String("FALSE")) {
            n->value = upper == QLatin1String("TRUE");
            return n;
        }
        // COUNT is a call even without parentheses. Other names need the '(' and are fields
        // without it, as is a qualified name that ends in ".COUNT".
        if (m_tok.kind == Tok::LParen || upper == QLatin1String("COUNT")) {
            n->kind = Node::Call;
            n->name = upper;
            if (m_tok.kind == Tok::LParen) {
                advance();
                // An empty list is allowed here, as in DATE(). After a comma another argument has
                // to follow, so "IF(a,)" fails in parsePrimary.
                if (m_tok.kind != Tok::RParen) {
                    for (;;) {
                        n->args.push_back(parseOr());
                        if (m_tok.kind == Tok::Comma) {
                            advance();
                            continue;
                        }
                        break;
                    }
                }
                if (m_tok.kind != Tok::RParen)
                    fail();
                advance();
            }
            checkCall(*n);
            if (isAggregateName(upper)) {
                // The index is taken before the push, so it is the position the node is about to
                // get. An aggregate inside the arguments has already been registered by then.
                n->aggregate = int(m_aggregates.size());
                m_aggregates.push_back(n.get());
            }
            return n;
        }
        n->kind = Node::Field;
        // Only the part after the last point counts, in lower case: "Ventas.Total" asks the
        // resolver for "total".
        const qsizetype dot = ident.lastIndexOf(QLatin1Char('.'));
        n->name = (dot >= 0 ? ident.mid(dot + 1) : ident).toLower();
        return n;
    }

    // Holds the fewest and the most arguments for each function; "IF(a, b)" fails because IF wants
    // exactly three. Evaluator::call relies on these counts when it indexes args. A new function
    // needs an entry here and a branch there, or it would end up being run as COPY.
    void checkCall(const Node &n) const
    {
        static const QHash<QString, QPair<int, int>> arity = {
            {QStringLiteral("IF"), {3, 3}},    {QStringLiteral("SUM"), {1, 1}},
            {QStringLiteral("COUNT"), {0, 1}}, {QStringLiteral("MIN"), {1, 1}},
            {QStringLiteral("MAX"), {1, 1}},   {QStringLiteral("AVERAGE"), {1, 1}},
            {QStringLiteral("STR"), {1, 1}},   {QStringLiteral("UPPER"), {1, 1}},
            {QStringLiteral("LOWER"), {1, 1}}, {QStringLiteral("TRIM"), {1, 1}},
            {QStringLiteral("INT"), {1, 1}},   {QStringLiteral("FORMATNUMERIC"), {2, 2}},
            {QStringLiteral("COPY"), {3, 3}},  {QStringLiteral("DATE"), {0, 0}},
            {QStringLiteral("TIME"), {0, 0}},
        };
        const auto it = arity.constFind(n.name);
        if (it == arity.constEnd())
            throw Error(
                QStringLiteral("Función desconocida %1 en la expresión: %2").arg(n.name, m_text));
        const int count = int(n.args.size());
        if (count < it->first || count > it->second)
            fail();
    }

    QString m_text;
    qsizetype m_pos = 0;
    Token m_tok;
    std::vector<const Node *> &m_aggregates;
};

bool isNumeric(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Text is true when it is not empty, so '0' and 'false' count as true, which toBool would deny.
bool truthy(const QVariant &v)
{
    if (v.typeId() == QMetaType::QString)
        return !v.toString().isEmpty();
    return v.toBool();
}

QString asText(const QVariant &v)
{
    // Numbers of all types go through double, so an integer 5 and a 5.0 give the same text.
    // Booleans are left out, as they would turn into 1 or 0.
    if (isNumeric(v) && v.typeId() != QMetaType::Bool)
        return formatValue(v.toDouble());
    return formatValue(v);
}

// Returns -1, 0 or 1 for numbers and dates. A null beside a number or another null counts as 0.
// Mixed types are compared as text, case-sensitively, so the number 10 comes before the text '9'.
int compare(const QVariant &a, const QVariant &b)
{
    if ((isNumeric(a) || a.isNull()) && (isNumeric(b) || b.isNull())) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.typeId() == QMetaType::QDate && b.typeId() == QMetaType::QDate) {
        const QDate x = a.toDate(), y = b.toDate();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return QString::compare(a.toString(), b.toString());
}

// Visits all branches, including the arguments of aggregates; the set removes repeated names.
void collectFields(const Node &n, QSet<QString> &out)
{
    if (n.kind == Node::Field)
        out.insert(n.name);
    for (const auto &a : n.args)
        collectFields(*a, out);
}

// Computes a tree for one call. It only refers to the resolver, the aggregates and the text, so it
// must not outlive them.
struct Evaluator
{
    const FieldResolver &fields;
    const std::vector<Expression::Aggregate> *aggregates; // null: evaluate aggregates' args
    const QString &text;

    QVariant eval(const Node &n) const
    {
        switch (n.kind) {
        case Node::Literal:
            return n.value;
        case Node::Field: {
            bool found = false;
            QVariant v = fields ? fields(n.name, &found) : QVariant();
            // A resolver has to set found even when the value is null; a missing resolver ends
            // here as well.
            if (!found)
                throw Error(
                    QStringLiteral("Campo desconocido %1 en la expresión: %2").arg(n.name, text));
            return v;
        }
        case Node::Unary: {
            const QVariant v = eval(*n.args[0]);
            if (n.name == QLatin1String("NOT"))
                return !truthy(v);
            return -v.toDouble();
        }
        case Node::Binary:
            return binary(n);
        case Node::Call:
            return call(n);
        }
        return {};
    }

    QVariant binary(const Node &n) const
    {
        const QString &op = n.name;
        // AND and OR stop as soon as the left side decides, so an unknown field on the right goes
        // unreported in that case.
        if (op == QLatin1String("AND"))
            return truthy(eval(*n.args[0])) && truthy(eval(*n.args[1]));
        if (op == QLatin1String("OR"))
            return truthy(eval(*n.args[0])) || truthy(eval(*n.args[1]));
        const QVariant a = eval(*n.args[0]);
        const QVariant b = eval(*n.args[1]);
        if (op == QLatin1String("+")) {
            // One text operand is enough to join both as text; otherwise the two are added as
            // numbers, where a null counts as 0.
            if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
                return asText(a) + asText(b);
            return a.toDouble() + b.toDouble();
        }
        if (op == QLatin1String("-"))
            return a.toDouble() - b.toDouble();
        if (op == QLatin1String("*"))
            return a.toDouble() * b.toDouble();
        if (op == QLatin1String("/")) {
            const double d = b.toDouble();
            // Division by zero gives 0 instead of an infinity or an error.
            return d == 0 ? QVariant(0.0) : QVariant(a.toDouble() / d);
        }
        const int c = compare(a, b);
        if (op == QLatin1String("="))
            return c == 0;
        if (op == QLatin1String("<>"))
            return c != 0;
        if (op == QLatin1String("<"))
            return c < 0;
        if (op == QLatin1String(">"))
            return c > 0;
        if (op == QLatin1String("<="))
            return c <= 0;
        return c >= 0;
    }

    QVariant call(const Node &n) const
    {
        if (n.aggregate >= 0) {
            // While rows are being accumulated, an aggregate nested in another one's argument has
            // no value and yields null.
            if (!aggregates)
                return QVariant();
            const Expression::Aggregate &g = (*aggregates)[size_t(n.aggregate)];
            if (n.name == QLatin1String("SUM"))
                return g.sum.toDouble();
            if (n.name == QLatin1String("COUNT"))
                return g.count;
            if (n.name == QLatin1String("AVERAGE"))
                return g.count ? g.sum.toDouble() / double(g.count) : 0.0;
            // With no values accumulated, MIN and MAX are null, whereas SUM, COUNT and AVERAGE are
            // 0.
            return n.name == QLatin1String("MIN") ? g.min : g.max;
        }
        // Only the chosen branch is computed. Aggregates in the other one still gather their rows,
        // because accumulate goes through the list and not the tree.
        if (n.name == QLatin1String("IF"))
            return truthy(eval(*n.args[0])) ? eval(*n.args[1]) : eval(*n.args[2]);
        if (n.name == QLatin1String("DATE"))
            return QDate::currentDate();
        if (n.name == QLatin1String("TIME"))
            return QTime::currentTime();
        // The functions without arguments have to be answered above this line, since args[0] must
        // exist here.
        const QVariant a = eval(*n.args[0]);
        if (n.name == QLatin1String("STR"))
            return asText(a);
        if (n.name == QLatin1String("UPPER"))
            return asText(a).toUpper();
        if (n.name == QLatin1String("LOWER"))
            return asText(a).toLower();
        if (n.name == QLatin1String("TRIM"))
            return asText(a).trimmed();
        // Cuts towards zero: -2.7 gives -2.
        if (n.name == QLatin1String("INT"))
            return std::trunc(a.toDouble());
        // The format comes first and the number second.
        if (n.name == QLatin1String("FORMATNUMERIC"))
            return formatValue(eval(*n.args[1]).toDouble(), asText(a));
        // COPY(text, start, count), 1-based as the report tool counts
        const QString s = asText(a);
        const int start = int(eval(*n.args[1]).toDouble());
        const int count = int(eval(*n.args[2]).toDouble());
        // COPY('ABCDE', 2, 3) becomes mid(1, 3), "BCD". A start below 1 counts as 1. A negative
        // count is raised to 0, as mid takes the whole rest for -1.
        return s.mid(qMax(0, start - 1), qMax(0, count));
    }
};

} // namespace

Expression::Expression(const QString &text) : m_text(text)
{
    Parser p(text, m_aggregateNodes);
    m_root = p.parse();
    // One entry for each listed node, so the index kept in a node fits both vectors.
    m_aggregates.resize(m_aggregateNodes.size());
}

// Defined here because deleting the tree needs the complete Node type.
Expression::~Expression() = default;

// Gives each name once, in no particular order.
QStringList Expression::fields() const
{
    QSet<QString> s;
    collectFields(*m_root, s);
    return QStringList(s.begin(), s.end());
}

// Aggregates give what has been accumulated so far; fields outside them are asked of the resolver
// at this moment.
QVariant Expression::evaluate(const FieldResolver &fields) const
{
    Evaluator e{fields, &m_aggregates, m_text};
    return e.eval(*m_root);
}

// To be called once for each row of the group. The null pointer tells Evaluator that no totals can
// be read meanwhile. For the values 5, null and 3 it leaves count 2, sum 8, min 3 and max 5, so
// AVERAGE gives 4.
void Expression::accumulate(const FieldResolver &fields)
{
    Evaluator e{fields, nullptr, m_text};
    for (size_t i = 0; i < m_aggregateNodes.size(); ++i) {
        const Node &n = *m_aggregateNodes[i];
        Aggregate &g = m_aggregates[i];
        if (n.name == QLatin1String("COUNT")) {
            // COUNT without an argument counts each row, with one only the rows where it is not
            // null.
            if (n.args.empty() || !e.eval(*n.args[0]).isNull())
                ++g.count;
            continue;
        }
        const QVariant v = e.eval(*n.args[0]);
        if (v.isNull())
            continue;
        ++g.count;
        g.sum = g.sum + Money::fromDouble(v.toDouble());
        // A null min or max means no value yet, so the first value sets both.
        if (g.min.isNull() || compare(v, g.min) < 0)
            g.min = v;
        if (g.max.isNull() || compare(v, g.max) > 0)
            g.max = v;
    }
}

// Clears the values but keeps the number of entries, so the same expression can go on with the
// next group without being parsed again.
void Expression::reset()
{
    for (Aggregate &g : m_aggregates)
        g = Aggregate();
}

} // namespace report
