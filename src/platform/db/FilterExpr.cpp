/*
 * Turns the text of a record filter, such as "Codigo = 12 AND NOT Aux", into a tree that can be
 * tested on a row in memory or written as a SQL condition. tokenize cuts the text, Parser builds
 * the tree of Node objects, and bind gives the field operands their column and type, which matches
 * and toSql need, so it has to run before either. evalNode and SqlWriter walk the same tree with
 * separate code: a change of meaning in one needs its twin in the other. When toSql answers false,
 * matches can still evaluate the expression.
 */
#include "FilterExpr.h"

#include "Dataset.h"
#include "Dialect.h"
#include "Errors.h"
#include "Field.h"
#include "platform/sys/Formats.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace db {

namespace {

enum class Tok {
    End,
    Name,
    String,
    Number,
    LParen,
    RParen,
    Op,
    And,
    Or,
    Not,
    Null,
    True,
    False,
    Is
};

// text holds the content without its quotes or brackets. pos is the index of the first character
// in the source, with which parseAll quotes whatever is left over after a complete expression.
struct Token
{
    Tok kind = Tok::End;
    QString text;
    int pos = 0;
};

// The order counts: SqlWriter::compare uses the value as index into its table of SQL operators, so
// Lt, which is 2, has to find "<" in the third place.
enum class Op { Eq, Ne, Lt, Le, Gt, Ge };

// Being noreturn, it can end a switch branch or an if without a return after it; parseOperand
// relies on this in its End and default cases.
[[noreturn]] void fail(const QString &text, const QString &why)
{
    // A very long text is named by its beginning: the message has to fit on the screen.
    const QString nombre = text.size() > 200 ? text.left(200) + QStringLiteral("...") : text;
    // Both texts go in through a single arg call. Chained calls would look for place marks again
    // in the text just inserted, and a filter such as "Nombre = '%2'" would be garbled in its own
    // error message.
    throw Error(QStringLiteral("La expresión de filtro \"%1\" no es válida: %2.").arg(nombre, why));
}

// How deep parentheses and NOT may nest. Every routine over the expression recurses per level,
// so a text nested deeper is refused rather than allowed to exhaust the stack.
constexpr int kMaxAnidamiento = 200;

// Cuts the whole text before any parsing, so a bad character near the end is reported ahead of a
// syntax error near the beginning. Blanks separate tokens and are dropped, except inside quotes.
QVector<Token> tokenize(const QString &s)
{
    QVector<Token> out;
    int i = 0;
    const int n = s.length();
    while (i < n) {
        QChar c = s[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token t;
        t.pos = i;
        if (c == '\'' || c == '"') {
            // Quoted text; a doubled quote stands for one.
            QString v;
            int j = i + 1;
            bool closed = false;
            // Only the mark that opened the text can close it. 'O''Brien' gives O'Brien through
            // the doubled mark, and "O'Brien" gives the same without doubling, as the single quote
            // is then an ordinary character.
            while (j < n) {
                if (s[j] == c) {
                    if (j + 1 < n && s[j + 1] == c) {
                        v += c;
                        j += 2;
                        continue;
                    }
                    closed = true;
                    break;
                }
                v += s[j++];
            }
            if (!closed)
                fail(s, QStringLiteral("falta cerrar una comilla"));
            t.kind = Tok::String;
            t.text = v;
            i = j + 1;
        } else if (c == '[') {
            // Brackets admit names with blanks and names equal to a reserved word: [Is] is a
            // field, while a bare Is is the operator. The first closing bracket ends the name, so
            // a name can't contain one.
            int j = s.indexOf(']', i + 1);
            if (j < 0)
                fail(s, QStringLiteral("falta cerrar un corchete"));
            t.kind = Tok::Name;
            t.text = s.mid(i + 1, j - i - 1).trimmed();
            i = j + 1;
        } else if (c.isDigit() || (c == '.' && i + 1 < n && s[i + 1].isDigit())) {
            // The decimal sign is the point, whatever the locale. "1,5" stops at the comma, which
            // no branch accepts, and is refused as an unexpected character.
            int j = i;
            while (j < n && (s[j].isDigit() || s[j] == '.'))
                ++j;
            t.kind = Tok::Number;
            t.text = s.mid(i, j - i);
            if (t.text.count('.') > 1)
                fail(s, QStringLiteral("número mal escrito: %1").arg(t.text));
            i = j;
        } else if (c.isLetter() || c == '_') {
            int j = i;
            while (j < n && (s[j].isLetterOrNumber() || s[j] == '_'))
                ++j;
            t.text = s.mid(i, j - i);
            // Reserved words are recognised in any mixture of case, but t.text keeps the spelling
            // of the source for names and messages.
            QString up = t.text.toUpper();
            if (up == QLatin1String("AND"))
                t.kind = Tok::And;
            else if (up == QLatin1String("OR"))
                t.kind = Tok::Or;
            else if (up == QLatin1String("NOT"))
                t.kind = Tok::Not;
            else if (up == QLatin1String("NULL"))
                t.kind = Tok::Null;
            else if (up == QLatin1String("TRUE"))
                t.kind = Tok::True;
            else if (up == QLatin1String("FALSE"))
                t.kind = Tok::False;
            else if (up == QLatin1String("IS"))
                t.kind = Tok::Is;
            else
                t.kind = Tok::Name;
            i = j;
        } else if (c == '(' || c == ')') {
            t.kind = c == '(' ? Tok::LParen : Tok::RParen;
            t.text = c;
            ++i;
        } else if (c == '=' || c == '<' || c == '>' || c == '!') {
            t.kind = Tok::Op;
            // Two characters are tried before one; otherwise "<=" would come out as "<" followed
            // by "=", and the parser would find an operator where it expects an operand.
            QString two = s.mid(i, 2);
            if (two == QLatin1String("<>") || two == QLatin1String("<=") ||
                two == QLatin1String(">=") || two == QLatin1String("!=")) {
                t.text = two;
                i += 2;
            } else if (c == '!') {
                fail(s, QStringLiteral("carácter inesperado '!'"));
            } else {
                t.text = c;
                ++i;
            }
        } else if (c == '-' && i + 1 < n && (s[i + 1].isDigit() || s[i + 1] == '.')) {
            // The sign belongs to the number, as there is no arithmetic in the grammar. The points
            // aren't counted in this branch: "-1.2.3" passes as one token and is refused by the
            // conversion in parseOperand.
            int j = i + 1;
            while (j < n && (s[j].isDigit() || s[j] == '.'))
                ++j;
            t.kind = Tok::Number;
            t.text = s.mid(i, j - i);
            i = j;
        } else {
            fail(s, QStringLiteral("carácter inesperado '%1'").arg(c));
        }
        out.push_back(t);
    }
    // The closing End token lets the parser look at the current token without checking bounds.
    out.push_back(Token{Tok::End, {}, int(n)});
    return out;
}

// One side of a comparison. The default kind is Null, so an Operand{} is the literal NULL, and
// nodes that leave l and r unused are skipped by the loops that look for fields.
struct Operand
{
    enum Kind { FieldRef, Text, Number, Bool, Null } kind = Null;
    QString name; // field name or text
    double number = 0;
    bool boolean = false;
    bool literalStar = false; // text written ending in \*: its star is no wildcard
    // Position of the value in the row, for fields only. It and type stay at these defaults until
    // bind fills them in.
    int col = -1;
    FieldType type = FieldType::Unknown;
};

} // namespace

// kind decides which members count: Not uses a, And and Or use hijos, Compare uses op, l and r,
// and Truth, a bare field as condition, uses l alone.
struct FilterExpr::Node
{
    enum Kind { And, Or, Not, Compare, Truth } kind = Truth;
    // Not: a. And, Or: every operand of one chain in hijos, so that a long chain of
    // "Codigo=1 OR Codigo=2 OR ..." stays one level deep.
    std::unique_ptr<Node> a;
    std::vector<std::unique_ptr<Node>> hijos;
    Op op = Op::Eq;
    Operand l, r;
};

namespace {

// Recursive descent, one method per level of precedence: parseOr calls parseAnd, which calls
// parseNot, which calls parsePrimary. The position is never reset, so a Parser serves for one call
// of parseAll.
class Parser
{
public:
    Parser(const QString &text) : m_text(text), m_toks(tokenize(text)) {}

    std::unique_ptr<FilterExpr::Node> parseAll()
    {
        // A text of nothing but blanks also ends up here, since its only token is End.
        if (peek().kind == Tok::End)
            fail(m_text, QStringLiteral("está vacía"));
        auto n = parseOr();
        // parseOr stops at the first token it can't use. For "A=1 B=2" that is B, and the message
        // quotes "B=2"; without this test the second condition would be dropped in silence.
        if (peek().kind != Tok::End)
            fail(m_text, QStringLiteral("sobra \"%1\"").arg(m_text.mid(peek().pos)));
        return n;
    }

private:
    using NodeP = std::unique_ptr<FilterExpr::Node>;
    // The index stays in range because End is never taken: each take follows a look at a token of
    // another kind.
    const Token &peek() const { return m_toks[m_pos]; }
    Token take() { return m_toks[m_pos++]; }

    // OR binds loosest: "A=1 OR B=2 AND C=3" becomes an Or with two operands, A=1 and the And of
    // the other two. A lone operand is returned as it is, so an Or or And node has at least two
    // children.
    NodeP parseOr()
    {
        NodeP left = parseAnd();
        if (peek().kind != Tok::Or)
            return left;
        auto n = std::make_unique<FilterExpr::Node>();
        n->kind = FilterExpr::Node::Or;
        n->hijos.push_back(std::move(left));
        while (peek().kind == Tok::Or) {
            take();
            n->hijos.push_back(parseAnd());
        }
        return n;
    }

    NodeP parseAnd()
    {
        NodeP left = parseNot();
        if (peek().kind != Tok::And)
            return left;
        auto n = std::make_unique<FilterExpr::Node>();
        n->kind = FilterExpr::Node::And;
        n->hijos.push_back(std::move(left));
        while (peek().kind == Tok::And) {
            take();
            n->hijos.push_back(parseNot());
        }
        return n;
    }

    // One level more of parentheses or NOT; refused beyond the limit.
    struct Nivel
    {
        int &n;
        Nivel(int &nivel, const QString &text) : n(nivel)
        {
            // Counts parentheses and NOT together: "NOT (NOT (A=1))" reaches 4. Level 200 is
            // accepted and level 201 throws.
            if (++n > kMaxAnidamiento)
                fail(text, QStringLiteral("anida más de %1 niveles de paréntesis o NOT")
                               .arg(kMaxAnidamiento));
        }
        // Leaving the level gives it back, so the count measures depth and not quantity: in "(A=1)
        // OR (B=2)" neither pair goes beyond 1.
        ~Nivel() { --n; }
    };

    // NOT takes the whole comparison that follows but stops before AND: "NOT A=1 AND B=2" reads as
    // (NOT A=1) AND B=2. Calling itself allows NOT NOT A.
    NodeP parseNot()
    {
        if (peek().kind == Tok::Not) {
            take();
            Nivel nivel(m_nivel, m_text);
            auto n = std::make_unique<FilterExpr::Node>();
            n->kind = FilterExpr::Node::Not;
            n->a = parseNot();
            return n;
        }
        return parsePrimary();
    }

    // A group in parentheses returns its inner node directly, with no node of its own: the shape
    // of the tree already holds the grouping.
    NodeP parsePrimary()
    {
        if (peek().kind == Tok::LParen) {
            take();
            Nivel nivel(m_nivel, m_text);
            NodeP n = parseOr();
            if (peek().kind != Tok::RParen)
                fail(m_text, QStringLiteral("falta cerrar un paréntesis"));
            take();
            return n;
        }
        Operand left = parseOperand();
        auto n = std::make_unique<FilterExpr::Node>();
        if (peek().kind == Tok::Is) {
            // "Campo IS NULL", "Campo IS NOT NULL"
            take();
            bool negate = false;
            if (peek().kind == Tok::Not) {
                take();
                negate = true;
            }
            if (peek().kind != Tok::Null)
                fail(m_text, QStringLiteral("se esperaba NULL después de IS"));
            take();
            n->kind = FilterExpr::Node::Compare;
            // IS NULL becomes the same node as "= NULL", and IS NOT NULL the same as "<> NULL".
            // Both spellings therefore find nulls, unlike plain SQL, where a comparison with NULL
            // is never true.
            n->op = negate ? Op::Ne : Op::Eq;
            n->l = left;
            n->r = Operand{};
            return n;
        }
        // Without an operator only a field can stand as a condition, as in "NOT Aux"; a lone
        // literal such as 5 or TRUE is refused.
        if (peek().kind != Tok::Op) {
            if (left.kind != Operand::FieldRef)
                fail(m_text, QStringLiteral("se esperaba una comparación"));
            n->kind = FilterExpr::Node::Truth;
            n->l = left;
            return n;
        }
        // The last else below can only be ">=", because the tokenizer produces no operator text
        // beyond the ones tested here.
        QString op = take().text;
        n->kind = FilterExpr::Node::Compare;
        if (op == QLatin1String("="))
            n->op = Op::Eq;
        else if (op == QLatin1String("<>") || op == QLatin1String("!="))
            n->op = Op::Ne;
        else if (op == QLatin1String("<"))
            n->op = Op::Lt;
        else if (op == QLatin1String("<="))
            n->op = Op::Le;
        else if (op == QLatin1String(">"))
            n->op = Op::Gt;
        else
            n->op = Op::Ge;
        n->l = left;
        // A comparison takes exactly two operands. In "1 < A < 5" the second "<" is left over and
        // parseAll refuses the text.
        n->r = parseOperand();
        return n;
    }

    Operand parseOperand()
    {
        Token t = peek();
        Operand o;
        switch (t.kind) {
        case Tok::Name:
            o.kind = Operand::FieldRef;
            o.name = t.text;
            break;
        case Tok::String:
            o.kind = Operand::Text;
            o.name = t.text;
            // 'AB\*' is stored as AB* with literalStar set, so it is compared with the text AB*
            // itself. Once the backslash is gone, the flag is the only thing that tells it from
            // the prefix search 'AB*'.
            if (o.name.endsWith(QLatin1String("\\*"))) {
                o.name.remove(o.name.size() - 2, 1);
                o.literalStar = true;
            }
            break;
        case Tok::Number: {
            bool ok = false;
            o.kind = Operand::Number;
            o.number = t.text.toDouble(&ok);
            if (!ok)
                fail(m_text, QStringLiteral("número mal escrito: %1").arg(t.text));
            break;
        }
        case Tok::True:
        case Tok::False:
            o.kind = Operand::Bool;
            o.boolean = t.kind == Tok::True;
            break;
        case Tok::Null:
            o.kind = Operand::Null;
            break;
        case Tok::End:
            fail(m_text, QStringLiteral("termina antes de tiempo"));
        default:
            fail(m_text, QStringLiteral("no se esperaba \"%1\"").arg(t.text));
        }
        take();
        return o;
    }

    QString m_text;
    QVector<Token> m_toks;
    int m_pos = 0;
    int m_nivel = 0;
};

// A column outside the row also counts as null, since QVector::value answers an invalid QVariant
// for it.
bool isNullValue(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// The value of an operand for a comparison with a field of type `type`: literals are
// read as that type (text 'true' for a boolean, '31/12/2024' for a date).
QVariant literalAs(const Operand &o, FieldType type, bool *ok)
{
    *ok = true;
    // *ok turns false when the text can't be read as the type; both callers that compare with a
    // field then make the comparison false. A NULL literal is no failure: it gives an invalid
    // QVariant with ok true.
    switch (o.kind) {
    case Operand::Null:
        return {};
    case Operand::Bool:
        if (type == FieldType::String || type == FieldType::Memo)
            return o.boolean ? QStringLiteral("True") : QStringLiteral("False");
        return o.boolean;
    case Operand::Number:
        if (type == FieldType::Boolean)
            return o.number != 0;
        // A number compared with a text field is rewritten from its value: 12.50 becomes "12.5"
        // and 007 becomes "7". A code with leading zeros has to be quoted in the filter to keep
        // them.
        if (type == FieldType::String || type == FieldType::Memo)
            return QString::number(o.number, 'g', 15);
        return o.number;
    case Operand::Text: {
        const QString &s = o.name;
        if (type == FieldType::Boolean) {
            QString l = s.trimmed().toLower();
            if (l == QLatin1String("true") || l == QLatin1String("t") || l == QLatin1String("1") ||
                l == QLatin1String("yes") || l == QLatin1String("s") || l == QLatin1String("si") ||
                l == QStringLiteral("sí"))
                return true;
            if (l == QLatin1String("false") || l == QLatin1String("f") || l == QLatin1String("0") ||
                l == QLatin1String("no") || l == QLatin1String("n"))
                return false;
            *ok = false;
            return {};
        }
        if (isNumericType(type)) {
            bool good = false;
            double v = s.trimmed().toDouble(&good);
            if (!good)
                good = sys::parseFloat(s, &v);
            *ok = good;
            return v;
        }
        if (type == FieldType::Date || type == FieldType::DateTime) {
            QString t = s.trimmed();
            // The first blank separates date and time: "31/12/2024 9:30" gives "31/12/2024" and
            // "9:30". A Date field ignores the second part, even if it isn't a time.
            QString datePart = t.section(' ', 0, 0);
            QString timePart = t.section(' ', 1).trimmed();
            QDate d;
            if (!sys::parseDate(datePart, &d)) {
                *ok = false;
                return {};
            }
            if (type == FieldType::Date)
                return d;
            // Without a time the value is midnight, so on a DateTime field "= '31/12/2024'" finds
            // only records at 0:00 of that day; the whole day takes a range with >= and <.
            QTime tm(0, 0);
            if (!timePart.isEmpty()) {
                tm = QTime::fromString(timePart, QStringLiteral("H:mm:ss"));
                if (!tm.isValid())
                    tm = QTime::fromString(timePart, QStringLiteral("H:mm"));
                if (!tm.isValid()) {
                    *ok = false;
                    return {};
                }
            }
            return QDateTime(d, tm);
        }
        if (type == FieldType::Time) {
            QTime tm = QTime::fromString(s.trimmed(), QStringLiteral("H:mm:ss"));
            if (!tm.isValid())
                tm = QTime::fromString(s.trimmed(), QStringLiteral("H:mm"));
            *ok = tm.isValid();
            return tm;
        }
        return s;
    }
    case Operand::FieldRef:
        break;
    }
    *ok = false;
    return {};
}

// -1, 0, 1; both values non-null and of one kind.
int compareValues(const QVariant &a, const QVariant &b, FieldType type, bool ci)
{
    if (type == FieldType::String || type == FieldType::Memo || type == FieldType::Unknown) {
        // String and Memo are always compared as text. A field of Unknown type is so only if one
        // of the two values is a string; otherwise it goes on to the numeric comparison at the
        // end.
        if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString ||
            type != FieldType::Unknown) {
            int c =
                a.toString().compare(b.toString(), ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
    }
    if (type == FieldType::Date) {
        QDate x = a.toDate(), y = b.toDate();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (type == FieldType::DateTime) {
        QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (type == FieldType::Time) {
        QTime x = a.toTime(), y = b.toTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (type == FieldType::Boolean) {
        int x = a.toBool(), y = b.toBool();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    double x = a.toDouble(), y = b.toDouble();
    // Stored doubles carry binary noise: 0.1 + 0.2 equals 0.3 here.
    if (std::fabs(x - y) <= 1e-9 * std::max({1.0, std::fabs(x), std::fabs(y)}))
        return 0;
    return x < y ? -1 : 1;
}

bool applyOp(Op op, int c)
{
    switch (op) {
    case Op::Eq:
        return c == 0;
    case Op::Ne:
        return c != 0;
    case Op::Lt:
        return c < 0;
    case Op::Le:
        return c <= 0;
    case Op::Gt:
        return c > 0;
    case Op::Ge:
        return c >= 0;
    }
    return false;
}

// Compares one row with one condition. When both sides are fields, the left one supplies the type
// for the comparison; with one field and one literal, the literal is read again for each row as
// the type of the field.
bool evalCompare(const FilterExpr::Node &n, const QVector<QVariant> &row, int options)
{
    const bool ci = options & FilterCaseInsensitive;
    const bool partial = !(options & FilterNoPartialCompare);
    const Operand *fieldSide = n.l.kind == Operand::FieldRef ? &n.l : &n.r;
    Op op = n.op;
    if (n.l.kind != Operand::FieldRef && n.r.kind == Operand::FieldRef) {
        // "12 = Codigo": mirror the operator so the field sits on the left.
        switch (op) {
        case Op::Lt:
            op = Op::Gt;
            break;
        case Op::Le:
            op = Op::Ge;
            break;
        case Op::Gt:
            op = Op::Lt;
            break;
        case Op::Ge:
            op = Op::Le;
            break;
        default:
            break;
        }
    }
    const Operand *other = fieldSide == &n.l ? &n.r : &n.l;
    if (fieldSide->kind != Operand::FieldRef) {
        // Two literals: compare them as text.
        bool ok;
        // With no field to supply a type, both sides are written as text: "1 = 1.0" is true
        // because both numbers come out as "1".
        QVariant a = literalAs(n.l, FieldType::String, &ok);
        QVariant b = literalAs(n.r, FieldType::String, &ok);
        if (isNullValue(a) || isNullValue(b))
            return op == Op::Eq ? (isNullValue(a) && isNullValue(b)) : op == Op::Ne;
        return applyOp(op, compareValues(a, b, FieldType::String, ci));
    }
    QVariant a = row.value(fieldSide->col);
    FieldType type = fieldSide->type;
    QVariant b;
    if (other->kind == Operand::FieldRef) {
        b = row.value(other->col);
    } else {
        bool ok = true;
        b = literalAs(*other, type, &ok);
        // An unreadable literal makes the comparison false for any operator: on a numeric field,
        // "Codigo <> 'abc'" keeps no row, just as "Codigo = 'abc'". SqlWriter::compare writes (1 =
        // 0) for the same case.
        if (!ok)
            return false;
        // Trailing '*' on text: prefix comparison.
        if (other->kind == Operand::Text &&
            (type == FieldType::String || type == FieldType::Memo) && partial &&
            !other->literalStar && other->name.endsWith('*') && (op == Op::Eq || op == Op::Ne)) {
            // The null test has to come before the prefix test: the pattern '*' leaves an empty
            // prefix, with which every text starts, and a null would pass as a match.
            if (isNullValue(a))
                return op == Op::Ne;
            QString prefix = other->name.left(other->name.length() - 1);
            bool starts =
                a.toString().startsWith(prefix, ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
            return op == Op::Eq ? starts : !starts;
        }
    }
    bool an = isNullValue(a), bn = isNullValue(b);
    // Null equals null and differs from any value, but has no order: "Importe < 5" is false for a
    // null Importe, and so NOT (Importe < 5) keeps that row.
    if (an || bn) {
        if (op == Op::Eq)
            return an && bn;
        if (op == Op::Ne)
            return an != bn;
        return false;
    }
    return applyOp(op, compareValues(a, b, type, ci));
}

// A field used as a condition ("not Aux", "not Importe"): for a number or a Boolean what the
// SQL form keeps (not null and not 0), so that both paths keep the same rows.
bool truthOf(const QVariant &v, FieldType type)
{
    if (isNullValue(v))
        return false;
    // A value held as text is read according to the field: in a numeric one "0" and "abc" are both
    // false, in others only true, t and 1 count, in any case.
    if (v.typeId() == QMetaType::QString) {
        QString l = v.toString().trimmed().toLower();
        if (isNumericType(type)) {
            bool ok = false;
            const double d = l.toDouble(&ok);
            return ok && d != 0;
        }
        return l == QLatin1String("true") || l == QLatin1String("t") || l == QLatin1String("1");
    }
    if (isNumericType(type) || type == FieldType::Boolean) {
        bool ok = false;
        const double d = v.toDouble(&ok);
        return ok ? d != 0 : v.toBool();
    }
    return v.toBool();
}

// And stops at the first false operand and Or at the first true one, in the order of the text. The
// operands have no side effects, so this changes only the time taken.
bool evalNode(const FilterExpr::Node &n, const QVector<QVariant> &row, int options)
{
    switch (n.kind) {
    case FilterExpr::Node::And:
        for (const auto &h : n.hijos)
            if (!evalNode(*h, row, options))
                return false;
        return true;
    case FilterExpr::Node::Or:
        for (const auto &h : n.hijos)
            if (evalNode(*h, row, options))
                return true;
        return false;
    case FilterExpr::Node::Not:
        return !evalNode(*n.a, row, options);
    case FilterExpr::Node::Truth:
        return truthOf(row.value(n.l.col), n.l.type);
    case FilterExpr::Node::Compare:
        return evalCompare(n, row, options);
    }
    return false;
}

// Names come out in the order of the text, without repeats that differ only in case: the first
// spelling found is the one kept.
void collectNames(const FilterExpr::Node &n, QStringList *out)
{
    if (n.a)
        collectNames(*n.a, out);
    for (const auto &h : n.hijos)
        collectNames(*h, out);
    for (const Operand *o : {&n.l, &n.r})
        if (o->kind == Operand::FieldRef && !out->contains(o->name, Qt::CaseInsensitive))
            out->append(o->name);
}

// Writes column and type into the tree itself, so a later bind replaces the earlier one. If a name
// is missing it throws halfway, with the nodes already visited holding their new columns.
void bindNode(FilterExpr::Node &n, const QString &text,
              const std::function<int(const QString &)> &indexOf,
              const std::function<FieldType(int)> &typeOf)
{
    if (n.a)
        bindNode(*n.a, text, indexOf, typeOf);
    for (const auto &h : n.hijos)
        bindNode(*h, text, indexOf, typeOf);
    for (Operand *o : {&n.l, &n.r}) {
        if (o->kind != Operand::FieldRef)
            continue;
        o->col = indexOf(o->name);
        if (o->col < 0)
            fail(text, QStringLiteral("no existe el campo '%1'").arg(o->name));
        o->type = typeOf(o->col);
    }
}

// SQL of one node; every fragment is true or false, never NULL, so that NOT keeps the
// meaning it has in memory.
struct SqlWriter
{
    Dialect dialect;
    int options;
    const std::function<QString(int)> &columnName;
    Params *params;
    int base; // parameters the caller binds before these

    QString bind(const QVariant &v)
    {
        // Numbering goes on from the caller's parameters: with 2 already there, the first name is
        // :flt2. The literals travel as parameters, so the text of the filter never has to be
        // quoted inside the SQL.
        QString p = QStringLiteral(":flt%1").arg(base + params->size());
        params->append({p, v});
        return p;
    }
    QString column(const Operand &o, bool ordered) const
    {
        QString c = sql::identifier(dialect, columnName(o.col));
        // Text compared by code point, as in memory.
        if (ordered && dialect == Dialect::PostgreSQL &&
            (o.type == FieldType::String || o.type == FieldType::Memo))
            c += QStringLiteral(" COLLATE \"C\"");
        return c;
    }

    bool node(const FilterExpr::Node &n, QString *out)
    {
        QString a;
        switch (n.kind) {
        case FilterExpr::Node::And:
        case FilterExpr::Node::Or: {
            QStringList partes;
            for (const auto &h : n.hijos) {
                // One operand that can't be written gives up the entire condition. Leaving it out
                // would change the rows: an And would keep too many, an Or too few.
                if (!node(*h, &a))
                    return false;
                partes << a;
            }
            *out = QLatin1Char('(') +
                   partes.join(n.kind == FilterExpr::Node::And ? QStringLiteral(" AND ")
                                                               : QStringLiteral(" OR ")) +
                   QLatin1Char(')');
            return true;
        }
        // Take NOT (Importe < 5) with Importe null. The inner fragment is false thanks to its IS
        // NOT NULL, so NOT makes it true and the row stays, as in evalNode; a bare "Importe < 5"
        // would give NULL and lose it.
        case FilterExpr::Node::Not:
            if (!node(*n.a, &a))
                return false;
            *out = QStringLiteral("(NOT %1)").arg(a);
            return true;
        // Only numbers and Booleans have a "<> 0" that agrees with truthOf; a text field used as a
        // condition is left to memory.
        case FilterExpr::Node::Truth:
            if (!isNumericType(n.l.type) && n.l.type != FieldType::Boolean)
                return false;
            *out = QStringLiteral("(%1 IS NOT NULL AND %1 <> 0)").arg(column(n.l, false));
            return true;
        case FilterExpr::Node::Compare:
            return compare(n, out);
        }
        return false;
    }

    bool compare(const FilterExpr::Node &n, QString *out)
    {
        if ((n.l.kind == Operand::FieldRef) == (n.r.kind == Operand::FieldRef))
            return false; // two fields or two literals: in memory
        const bool ci = options & FilterCaseInsensitive;
        const bool partial = !(options & FilterNoPartialCompare);
        const Operand &field = n.l.kind == Operand::FieldRef ? n.l : n.r;
        const Operand &other = n.l.kind == Operand::FieldRef ? n.r : n.l;
        Op op = n.op;
        // Same mirroring as in evalCompare: "5 < Importe" is written as Importe > 5. Equal and not
        // equal read the same from both sides.
        if (&field == &n.r) {
            switch (op) {
            case Op::Lt:
                op = Op::Gt;
                break;
            case Op::Le:
                op = Op::Ge;
                break;
            case Op::Gt:
                op = Op::Lt;
                break;
            case Op::Ge:
                op = Op::Le;
                break;
            default:
                break;
            }
        }
        const FieldType type = field.type;
        const bool text = type == FieldType::String || type == FieldType::Memo;
        if (type == FieldType::Unknown || type == FieldType::Blob)
            return false;
        bool ok = true;
        QVariant b = literalAs(other, type, &ok);
        if (!ok) {
            *out = QStringLiteral("(1 = 0)");
            return true;
        }
        const QString col = column(field, op != Op::Eq && op != Op::Ne);
        if (other.kind == Operand::Text && text && partial && !other.literalStar &&
            other.name.endsWith('*') && (op == Op::Eq || op == Op::Ne)) {
            QString prefix = other.name.left(other.name.length() - 1);
            // The backslash has to be doubled first; done last, it would also double the ones
            // added for % and _. The filter '50%*' gives the prefix 50%, escaped as 50\%, and
            // binds 50\%% so that only the final % is a wildcard.
            prefix.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
                .replace(QLatin1Char('%'), QLatin1String("\\%"))
                .replace(QLatin1Char('_'), QLatin1String("\\_"));
            const QString p = bind(prefix + QLatin1Char('%'));
            const QString like =
                ci ? QStringLiteral("UPPER(%1) LIKE UPPER(%2) ESCAPE '\\'").arg(col, p)
                   : QStringLiteral("%1 LIKE %2 ESCAPE '\\'").arg(col, p);
            *out = op == Op::Eq ? QStringLiteral("(%1 IS NOT NULL AND %2)").arg(col, like)
                                : QStringLiteral("(%1 IS NULL OR NOT (%2))").arg(col, like);
            return true;
        }
        // NULL is never bound as a value, because "= NULL" finds nothing in SQL. An ordering
        // against NULL is false, as in evalCompare.
        if (isNullValue(b)) {
            *out = op == Op::Eq   ? QStringLiteral("(%1 IS NULL)").arg(col)
                   : op == Op::Ne ? QStringLiteral("(%1 IS NOT NULL)").arg(col)
                                  : QStringLiteral("(1 = 0)");
            return true;
        }
        QString lhs = col, rhs;
        if (text && ci) {
            lhs = QStringLiteral("UPPER(%1)").arg(col);
            rhs = QStringLiteral("UPPER(%1)").arg(bind(b.toString()));
        } else if (type == FieldType::Float || type == FieldType::Currency) {
            // Stored doubles carry binary noise: compared with the tolerance memory uses.
            const double v = b.toDouble();
            // For v = 2500 the tolerance is 0.0000025. Values inside the band count as equal, so <
            // starts below lo and > above hi, while <= and >= take the whole band in.
            const double tol = 1e-9 * std::max(1.0, std::fabs(v));
            const QString lo = bind(v - tol), hi = bind(v + tol);
            QString cond;
            switch (op) {
            case Op::Eq:
            // Ne shares the BETWEEN of Eq; it is negated further down, where null rows are added
            // too.
            case Op::Ne:
                cond = QStringLiteral("%1 BETWEEN %2 AND %3").arg(col, lo, hi);
                break;
            case Op::Lt:
                cond = QStringLiteral("%1 < %2").arg(col, lo);
                break;
            case Op::Le:
                cond = QStringLiteral("%1 <= %2").arg(col, hi);
                break;
            case Op::Gt:
                cond = QStringLiteral("%1 > %2").arg(col, hi);
                break;
            case Op::Ge:
                cond = QStringLiteral("%1 >= %2").arg(col, lo);
                break;
            }
            *out = op == Op::Ne ? QStringLiteral("(%1 IS NULL OR NOT (%2))").arg(col, cond)
                                : QStringLiteral("(%1 IS NOT NULL AND %2)").arg(col, cond);
            return true;
        } else {
            // A Boolean goes as 1 or 0, in keeping with the "<> 0" written for a bare Boolean
            // field.
            rhs = bind(type == FieldType::Boolean ? QVariant(b.toBool() ? 1 : 0) : b);
        }
        static const char *const ops[] = {"=", "<>", "<", "<=", ">", ">="};
        // Not equal keeps null rows, as evalCompare does: with Codigo null, "Codigo <> 5" is true.
        // The other operators exclude them.
        const QString cond = QStringLiteral("%1 %2 %3").arg(lhs, QLatin1String(ops[int(op)]), rhs);
        *out = op == Op::Ne ? QStringLiteral("(%1 IS NULL OR %2)").arg(col, cond)
                            : QStringLiteral("(%1 IS NOT NULL AND %2)").arg(col, cond);
        return true;
    }
};

} // namespace

// Defined here because Node is complete at this point, which the deletion of the tree requires.
FilterExpr::~FilterExpr() = default;

// The parameters are gathered in mine and handed over only on success: if it answers false, where
// and params are as the caller left them, even when some literals had already been bound.
bool FilterExpr::toSql(Dialect dialect, int options, const std::function<QString(int)> &columnName,
                       QString *where, Params *params) const
{
    Params mine;
    SqlWriter w{dialect, options, columnName, &mine, int(params->size())};
    QString out;
    if (!m_root || !w.node(*m_root, &out))
        return false;
    *where = out;
    params->append(mine);
    return true;
}

// Throws Error if the text is not valid, and otherwise returns a tree not yet bound. The text is
// kept so that bind can quote it in its own message.
std::unique_ptr<FilterExpr> FilterExpr::parse(const QString &text)
{
    std::unique_ptr<FilterExpr> e(new FilterExpr);
    e->m_text = text;
    Parser p(text);
    e->m_root = p.parseAll();
    return e;
}

// Works before bind, since it reads only names; the caller can use it to learn which fields the
// filter needs.
QStringList FilterExpr::fieldNames() const
{
    QStringList out;
    collectNames(*m_root, &out);
    return out;
}

void FilterExpr::bind(const std::function<int(const QString &)> &indexOf,
                      const std::function<FieldType(int)> &typeOf)
{
    bindNode(*m_root, m_text, indexOf, typeOf);
}

// The row has to be laid out by the positions that indexOf gave to bind. Without a bind, each
// field would read as null, with no error to show it.
bool FilterExpr::matches(const QVector<QVariant> &row, int options) const
{
    return evalNode(*m_root, row, options);
}

} // namespace db
