/*
 * Holds report rows as values plus shown texts and walks them with a forward cursor that passes
 * over hidden rows. A code filter and a link to a master row decide together what is hidden; the
 * master's value is taken when first() runs, so a detail must be restarted after its master moves.
 * Sorting, filtering and clearing leave no current row until first() is called. In the in-memory
 * set, names are looked up through a lower-case index, and texts not supplied with a row are made
 * from its value.
 */
#include "RowSource.h"

#include "platform/db/OrdenValores.h"
#include "platform/sys/Formats.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace report {

// ---------------------------------------------------------------------------------------------
// CodeFilter

CodeFilter CodeFilter::parse(const QString &text)
{
    CodeFilter f;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return f;
    // term: Field = 123 | Field = 'text' ; terms joined by OR
    static const QRegularExpression term(
        QStringLiteral(R"(^\s*([A-Za-z_][A-Za-z0-9_]*)\s*=\s*(-?\d+|'(?:[^']|'')*')\s*)"));
    static const QRegularExpression orWord(QStringLiteral(R"(^\s*OR\s+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    // pos marks how much text is consumed, and mid(pos) lets the ^ of both patterns anchor there.
    // In "Codigo=12 OR Codigo=15" the first term takes 10 characters with its trailing space, OR
    // takes 3 and the second term 9, which reaches 22, the full length.
    qsizetype pos = 0;
    for (;;) {
        const auto m = term.match(t.mid(pos));
        if (!m.hasMatch())
            throw Error(QStringLiteral("Filtro no válido: %1").arg(text));
        // The first term fixes the field and later ones must repeat it, in whatever letter case:
        // "a=1 OR b=2" throws.
        const QString field = m.captured(1);
        if (f.field.isEmpty())
            f.field = field;
        else if (f.field.compare(field, Qt::CaseInsensitive) != 0)
            throw Error(QStringLiteral("Filtro no válido: %1").arg(text));
        const QString v = m.captured(2);
        // A quoted value stays a string even when it holds only digits, and matches() picks its
        // comparison by that type. 'O''Brien' loses its outer quotes and then becomes O'Brien.
        if (v.startsWith(QLatin1Char('\'')))
            f.values << v.mid(1, v.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
        else
            f.values << QVariant(v.toLongLong());
        pos += m.capturedLength(0);
        if (pos >= t.size())
            break;
        const auto o = orWord.match(t.mid(pos));
        if (!o.hasMatch())
            throw Error(QStringLiteral("Filtro no válido: %1").arg(text));
        pos += o.capturedLength(0);
    }
    return f;
}

QString CodeFilter::toText() const
{
    QStringList terms;
    for (const QVariant &v : values) {
        if (v.typeId() == QMetaType::QString) {
            QString s = v.toString();
            // Quotes are doubled again so that parse() reads back the same value.
            s.replace(QStringLiteral("'"), QStringLiteral("''"));
            terms << field + QStringLiteral("='") + s + QLatin1Char('\'');
        } else {
            terms << field + QLatin1Char('=') + QString::number(v.toLongLong());
        }
    }
    return terms.join(QStringLiteral(" OR "));
}

bool CodeFilter::matches(const QVariant &value) const
{
    // The type of the listed value decides: text must be equal letter for letter, while a number
    // accepts whatever converts to it, so the string "12" passes a filter on 12. A null value
    // fails the conversion and matches no number.
    for (const QVariant &v : values) {
        if (v.typeId() == QMetaType::QString) {
            if (value.toString() == v.toString())
                return true;
        } else {
            bool ok = false;
            const qlonglong n = value.toLongLong(&ok);
            if (ok && n == v.toLongLong())
                return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// RowSource

RowSource::~RowSource() = default;

bool RowSource::hasField(const QString &name) const
{
    for (const QString &f : fieldNames())
        if (f.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString RowSource::displayText(const QString &field) const
{
    return formatValue(value(field));
}

RowSnapshot RowSource::snapshot() const
{
    RowSnapshot s;
    // At the end there is no row to freeze, so the snapshot stays empty and has() answers false.
    if (eof())
        return s;
    for (const QString &f : fieldNames()) {
        s.values.insert(f.toLower(), value(f));
        s.texts.insert(f.toLower(), displayText(f));
    }
    return s;
}

void RowSource::copyRowsTo(MemoryRowSource &target)
{
    const QStringList names = fieldNames();
    target.setFields(names);
    // This walk moves the source's own cursor and leaves it at the end.
    for (first(); !eof(); next()) {
        QVariantList values;
        QStringList texts;
        for (const QString &n : names) {
            values << value(n);
            texts << displayText(n);
        }
        target.addRow(values, texts);
    }
}

// ---------------------------------------------------------------------------------------------
// MemoryRowSource

MemoryRowSource::MemoryRowSource(const QStringList &fields)
{
    setFields(fields);
}

void MemoryRowSource::setFields(const QStringList &fields)
{
    m_fields = fields;
    // Only the name index is rebuilt. Display formats are keyed by column number and survive, so a
    // format stays with its position even if another name now stands there.
    m_index.clear();
    for (int i = 0; i < fields.size(); ++i)
        m_index.insert(fields[i].toLower(), i);
    clear();
}

void MemoryRowSource::addRow(const QVariantList &values)
{
    addRow(values, {});
}

void MemoryRowSource::addRow(const QVariantList &values, const QStringList &texts)
{
    QVariantList row = values;
    // Short rows are filled with null values because value() and visible() index a row by column
    // without checking its length.
    while (row.size() < m_fields.size())
        row << QVariant();
    m_rows.push_back(row);
    // Both lists grow together, so one row number serves for values and texts. An empty text list
    // is valid and makes displayText() format the values.
    m_texts.push_back(texts);
}

void MemoryRowSource::clear()
{
    m_rows.clear();
    m_texts.clear();
    m_pos = -1;
}

void MemoryRowSource::sortBy(const QStringList &fields)
{
    QList<int> cols;
    for (const QString &f : fields) {
        const int c = column(f);
        if (c < 0)
            throw Error(QStringLiteral("No se encuentra el campo '%1'.").arg(f));
        cols << c;
    }
    // Row numbers are sorted instead of rows, so that values and texts can be moved by the same
    // order afterwards. Keys 3, 1, 2 give the order 1, 2, 0, and both lists are then rebuilt from
    // it.
    QVector<int> orden(m_rows.size());
    std::iota(orden.begin(), orden.end(), 0);
    std::stable_sort(orden.begin(), orden.end(), [&](int x, int y) {
        for (int c : cols)
            if (const int r = db::comparaParaOrden(m_rows[x].value(c), m_rows[y].value(c)); r != 0)
                return r < 0;
        return false;
    });
    QVector<QVariantList> filas;
    QVector<QStringList> textos;
    filas.reserve(m_rows.size());
    textos.reserve(m_rows.size());
    for (int i : orden) {
        filas.push_back(m_rows[i]);
        textos.push_back(m_texts.value(i));
    }
    m_rows = std::move(filas);
    m_texts = std::move(textos);
    m_pos = -1;
}

void MemoryRowSource::setDisplayFormat(const QString &field, const QString &format)
{
    m_formats.insert(column(field), format);
}

void MemoryRowSource::linkToMaster(const RowSource *master, const QString &masterField,
                                   const QString &detailField)
{
    // The master is kept as a plain pointer and not owned, so it must outlive this link.
    m_master = master;
    m_masterField = masterField;
    m_detailField = detailField;
    column(detailField); // fails early on a wrong name
}

int MemoryRowSource::column(const QString &field) const
{
    const auto it = m_index.constFind(field.toLower());
    if (it == m_index.constEnd())
        throw Error(QStringLiteral("Campo no encontrado: %1").arg(field));
    return it.value();
}

bool MemoryRowSource::visible(int row) const
{
    if (m_filterColumn >= 0 && !m_filter.matches(m_rows[row][m_filterColumn]))
        return false;
    if (m_master) {
        // Both sides are compared as text, so an integer 12 matches a string "12". A null master
        // value hides every row, including those whose own detail field is null.
        const QVariant v = m_rows[row][column(m_detailField)];
        if (m_masterValue.isNull() || v.toString() != m_masterValue.toString())
            return false;
    }
    return true;
}

void MemoryRowSource::skipHidden()
{
    while (m_pos >= 0 && m_pos < m_rows.size() && !visible(m_pos))
        ++m_pos;
    // Running past the last row becomes -1, the single end mark that eof(), next() and value()
    // test.
    if (m_pos >= m_rows.size())
        m_pos = -1;
}

void MemoryRowSource::first()
{
    // A master at its end gives a null value, which leaves the detail without rows.
    if (m_master)
        m_masterValue = m_master->eof() ? QVariant() : m_master->value(m_masterField);
    m_pos = m_rows.isEmpty() ? -1 : 0;
    skipHidden();
}

void MemoryRowSource::next()
{
    if (m_pos < 0)
        return;
    ++m_pos;
    skipHidden();
}

bool MemoryRowSource::eof() const
{
    return m_pos < 0;
}

bool MemoryRowSource::hasField(const QString &name) const
{
    return m_index.contains(name.toLower());
}

QVariant MemoryRowSource::value(const QString &field) const
{
    // The name is resolved before the position is tested, so a wrong field throws even when there
    // is no current row.
    const int c = column(field);
    if (m_pos < 0)
        return QVariant();
    return m_rows[m_pos][c];
}

QString MemoryRowSource::displayText(const QString &field) const
{
    const int c = column(field);
    if (m_pos < 0)
        return QString();
    const QStringList &texts = m_texts[m_pos];
    if (c < texts.size())
        return texts[c];
    return formatValue(m_rows[m_pos][c], m_formats.value(c));
}

void MemoryRowSource::copyRowsTo(MemoryRowSource &target)
{
    if (&target == this)
        return;
    target.setFields(m_fields);
    for (int row = 0; row < m_rows.size(); ++row) {
        if (!visible(row))
            continue;
        // The target does not receive this source's display formats, so missing texts are made
        // here. With 3 fields and 1 stored text, columns 1 and 2 are formatted and column 0 keeps
        // its text.
        QStringList texts = m_texts[row];
        for (int c = texts.size(); c < m_fields.size(); ++c)
            texts << formatValue(m_rows[row][c], m_formats.value(c));
        target.addRow(m_rows[row], texts);
    }
}

void MemoryRowSource::setCodeFilter(const CodeFilter &filter)
{
    m_filter = filter;
    // Column -1 switches the test off in visible(); an empty filter has no values and would
    // otherwise hide every row.
    m_filterColumn = filter.isEmpty() ? -1 : column(filter.field);
    m_pos = -1;
}

// ---------------------------------------------------------------------------------------------
// Formatting

namespace {

// The stored type decides, not the content: a string such as "007" is no number here and keeps its
// zeros.
bool isNumber(const QVariant &v)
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
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

QString plainNumber(double v)
{
    // Whole values print without decimals, 12.0 as 12; the bound keeps the conversion to qint64
    // within range. For the rest, 15 significant digits drop binary noise, so 0.1 + 0.2 prints as
    // 0.3, with the configured decimal separator.
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    QString s = QString::number(v, 'g', 15);
    s.replace(QLatin1Char('.'), sys::formats().decimalSeparator);
    return s;
}

} // namespace

QString formatValue(const QVariant &value, const QString &format)
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (value.typeId() == QMetaType::QDate) {
        const QDate d = value.toDate();
        return sys::formatDateTime(format.isEmpty() ? QStringLiteral("dd/mm/yyyy") : format,
                                   QDateTime(d, QTime(0, 0)));
    }
    if (value.typeId() == QMetaType::QDateTime) {
        return sys::formatDateTime(format.isEmpty() ? QStringLiteral("dd/mm/yyyy hh:nn") : format,
                                   value.toDateTime());
    }
    if (value.typeId() == QMetaType::QTime) {
        // The formatter takes a date and time together, so the time is given a fixed day, which
        // the default mask does not show.
        return sys::formatDateTime(format.isEmpty() ? QStringLiteral("hh:nn") : format,
                                   QDateTime(QDate(1899, 12, 30), value.toTime()));
    }
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (isNumber(value)) {
        if (format.isEmpty())
            return plainNumber(value.toDouble());
        return sys::formatFloat(format, value.toDouble());
    }
    return value.toString();
}

} // namespace report
