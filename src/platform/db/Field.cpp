/*
 * Moves field values between the form a dataset row stores, the typed readers and the text that is
 * shown or typed. Reading starts at Value(), which finds the cell in the row the dataset is on;
 * the typed readers then convert by the kind of value found there. The typed setters and the
 * built-in part of SetText end in SetValue, which checks the dataset's state, brings the value to
 * the field's type, lets OnValidate refuse it and then tells the dataset. A program-wide set of
 * currency handlers can take over the display and entry of currency fields.
 */
#include "Field.h"

#include "DatasetImpl.h"
#include "Errors.h"
#include "platform/sys/Formats.h"

#include <QTextBoundaryFinder>
#include <QTimeZone>

#include <cmath>

namespace db {

namespace {

// The longest beginning of whole characters that fits a width counted, as the databases
// count it, in code points: a surrogate pair or an accent written as a second code point
// is never split from its letter.
QString cutToWidth(const QString &s, int width)
{
    // Example with width 3: "a", "b" and an "e" followed by a separate accent make four code
    // points. The last character would pass the width, so the result is "ab", not "abe".
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    // cut is an index in UTF-16 units, points a count of code points; the two drift apart after a
    // surrogate pair.
    int cut = 0, points = 0;
    for (int pos = finder.toNextBoundary(); pos != -1; pos = finder.toNextBoundary()) {
        for (int i = cut; i < pos; ++i)
            if (!s.at(i).isLowSurrogate())
                ++points;
        // Tested before cut moves on, so a character that overflows is left out whole.
        if (points > width)
            break;
        cut = pos;
    }
    return s.left(cut);
}

bool isNull(const QVariant &v)
{
    // A variant can have a type and still hold no value; that counts as null just like one without
    // a type.
    return !v.isValid() || v.isNull();
}

bool textToBool(const QString &text, bool *ok)
{
    // Comparison ignores case and outer blanks. Text outside both lists, the empty text included,
    // sets ok to false.
    QString l = text.trimmed().toLower();
    *ok = true;
    if (l == QLatin1String("true") || l == QLatin1String("t") || l == QLatin1String("1") ||
        l == QLatin1String("s") || l == QLatin1String("si") || l == QStringLiteral("sí") ||
        l == QLatin1String("yes") || l == QLatin1String("y") || l == QLatin1String("verdadero"))
        return true;
    if (l == QLatin1String("false") || l == QLatin1String("f") || l == QLatin1String("0") ||
        l == QLatin1String("n") || l == QLatin1String("no") || l == QLatin1String("falso"))
        return false;
    *ok = false;
    // This false means nothing by itself: callers must look at ok first.
    return false;
}

QDateTime textToDateTime(const QString &text, bool *ok)
{
    QString s = text.trimmed();
    *ok = false;
    // Each pattern has to match the whole text. "2024-05-03 10:20" fails the patterns with seconds
    // and is taken by the fifth.
    for (const char *f :
         {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss.zzz",
          "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-ddTHH:mm"}) {
        QDateTime dt = QDateTime::fromString(s, QLatin1String(f));
        if (dt.isValid()) {
            *ok = true;
            return dt;
        }
    }
    // Anything else is split at the first blank into a date for sys::parseDate and an optional
    // time. With "3/5/2024 9:05" the time part "9:05" fails H:mm:ss and matches H:mm; without a
    // time part the result is midnight. A time that matches neither pattern rejects the whole
    // text.
    QString datePart = s.section(' ', 0, 0), timePart = s.section(' ', 1).trimmed();
    QDate d;
    if (!sys::parseDate(datePart, &d))
        return {};
    QTime t(0, 0);
    if (!timePart.isEmpty()) {
        t = QTime::fromString(timePart, QStringLiteral("H:mm:ss"));
        if (!t.isValid())
            t = QTime::fromString(timePart, QStringLiteral("H:mm"));
        if (!t.isValid())
            return {};
    }
    *ok = true;
    return QDateTime(d, t);
}

QDate textToDate(const QString &text, bool *ok)
{
    QString s = text.trimmed();
    QDate d = QDate::fromString(s.left(10), Qt::ISODate);
    // A valid ISO date proves there are ten characters, so at(10) is reached only when an eleventh
    // exists. "2024-05-03T10:00" gives its date, while "2024-05-031" goes on to sys::parseDate.
    if (d.isValid() && (s.length() == 10 || s.at(10) == ' ' || s.at(10) == 'T')) {
        *ok = true;
        return d;
    }
    *ok = sys::parseDate(s, &d);
    return d;
}

QTime textToTime(const QString &text, bool *ok)
{
    QString s = text.trimmed();
    QTime t;
    // The loop stops at the first match; if none matches, t is left invalid and ok reports it.
    for (const char *f : {"HH:mm:ss.zzz", "H:mm:ss", "H:mm"}) {
        t = QTime::fromString(s, QLatin1String(f));
        if (t.isValid())
            break;
    }
    *ok = t.isValid();
    return t;
}

// Days since 1899-12-30 with the time as fraction, as the original date values.
double dateTimeToSerial(const QDateTime &dt)
{
    static const QDate epoch(1899, 12, 30);
    // 86400000 is the number of milliseconds in a day. Noon on 1900-01-01 is two days after the
    // epoch plus half a day: 2.5.
    return double(epoch.daysTo(dt.date())) + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

QString floatText(double v)
{
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 gives 0.3 instead of
    // 0.30000000000000004. QString::number writes a point whatever the locale, so it is swapped
    // for the configured separator.
    return QString::number(v, 'g', 15).replace('.', sys::formats().decimalSeparator);
}

// Returns the error so that the throw stays visible at the caller. One arg call fills both places,
// which keeps a "%2" typed by the user as it is.
Error notValid(const QString &text, const Field &f)
{
    // Dates are told as every date box tells them.
    const bool fecha = f.DataType() == FieldType::Date || f.DataType() == FieldType::DateTime;
    return Error((fecha ? QStringLiteral("'%1' no es una fecha válida para el campo '%2'.")
                        : QStringLiteral("'%1' no es un valor válido para el campo '%2'."))
                     .arg(text, f.DisplayLabel()));
}

} // namespace

// Brings a value to the type in which a field of this kind stores it. Text that cannot be
// converted gives null, not an exception; SetValue turns that null into an error when the input
// was not null, but a calculated field simply stores it.
QVariant canonicalValue(FieldType type, const QVariant &v)
{
    if (isNull(v))
        return {};
    bool ok = true;
    const int id = v.typeId();
    const bool isText = id == QMetaType::QString || id == QMetaType::QByteArray;
    switch (type) {
    case FieldType::Unknown:
        return v;
    case FieldType::String:
    case FieldType::Memo:
        if (id == QMetaType::QByteArray)
            return QString::fromUtf8(v.toByteArray());
        if (id == QMetaType::Double)
            return QString::number(v.toDouble(), 'g', 15);
        if (id == QMetaType::QDate)
            return v.toDate().toString(Qt::ISODate);
        return v.toString();
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc: {
        if (id == QMetaType::Bool)
            return int(v.toBool());
        if (isText) {
            QString s = v.toString().trimmed();
            if (s.isEmpty())
                return {};
            int i = s.toInt(&ok);
            if (ok)
                return i;
            // Text that is not a plain integer gets a second try as a decimal number, rounded with
            // halves away from zero: "2.6" becomes 3 and "-2.5" becomes -3.
            double d = s.toDouble(&ok);
            return ok ? QVariant(int(std::llround(d))) : QVariant();
        }
        if (id == QMetaType::Double)
            return int(std::llround(v.toDouble()));
        return v.toInt();
    }
    case FieldType::LargeInt:
        if (isText) {
            // Only whole numbers are read here, so "12.0" gives null. A detour through double
            // would lose digits beyond 2^53.
            QString s = v.toString().trimmed();
            qlonglong i = s.toLongLong(&ok);
            return ok ? QVariant(i) : QVariant();
        }
        if (id == QMetaType::Double)
            return qlonglong(std::llround(v.toDouble()));
        return v.toLongLong();
    case FieldType::Float:
    case FieldType::Currency:
        if (isText) {
            QString s = v.toString().trimmed();
            double d = s.toDouble(&ok);
            return ok ? QVariant(d) : QVariant();
        }
        return v.toDouble();
    case FieldType::Boolean:
        if (isText) {
            bool b = textToBool(v.toString(), &ok);
            return ok ? QVariant(b) : QVariant();
        }
        if (id == QMetaType::Double)
            return v.toDouble() != 0;
        return v.toBool();
    case FieldType::Date:
        if (id == QMetaType::QDate)
            return v.toDate().isValid() ? v : QVariant();
        if (id == QMetaType::QDateTime)
            return v.toDateTime().date();
        if (isText) {
            QDate d = textToDate(v.toString(), &ok);
            return ok ? QVariant(d) : QVariant();
        }
        // Other kinds, a number for instance, have no meaning as a date and give null.
        return {};
    case FieldType::Time:
        if (id == QMetaType::QTime)
            return v;
        if (id == QMetaType::QDateTime)
            return v.toDateTime().time();
        if (isText) {
            QTime t = textToTime(v.toString(), &ok);
            return ok ? QVariant(t) : QVariant();
        }
        return {};
    case FieldType::DateTime:
        if (id == QMetaType::QDateTime) {
            // Rebuilt from date and clock time alone, which drops any UTC or time zone mark
            // without shifting the hour: 10:00 UTC is kept as a local 10:00.
            QDateTime dt = v.toDateTime();
            return QDateTime(dt.date(), dt.time());
        }
        if (id == QMetaType::QDate)
            return QDateTime(v.toDate(), QTime(0, 0));
        if (isText) {
            QDateTime dt = textToDateTime(v.toString(), &ok);
            return ok ? QVariant(dt) : QVariant();
        }
        return {};
    case FieldType::Blob:
        return v.toByteArray();
    }
    return v;
}

Field::Field(Dataset *owner, const QString &name, FieldType type, int size)
    : m_owner(owner), m_name(name), m_type(type), m_size(size)
{
}

// Returns a reference into the row, not a copy, so use it before the row changes or goes away.
const QVariant &Field::Value() const
{
    // Static because the reference returned for a missing cell must outlive the call.
    static const QVariant none;
    // Browsing, the common case, straight to the current row.
    const Dataset::Impl &d = *m_owner->d;
    // Valid only while no other row is being evaluated and cur points into the visible rows; in
    // other cases currentRow() decides which row is read.
    if (m_owner->m_state == DatasetState::Browse && !d.evalRow && d.cur >= 0 &&
        d.cur < int(d.vis.size())) {
        const QVector<QVariant> &v = d.vis[d.cur]->v;
        return m_col >= 0 && m_col < v.size() ? v.at(m_col) : none;
    }
    // No current row, or a column beyond the row's values, reads as null.
    const QVector<QVariant> *row = m_owner->currentRow();
    if (!row || m_col < 0 || m_col >= row->size())
        return none;
    return row->at(m_col);
}

bool Field::IsNull() const
{
    return isNull(Value());
}

// Gives the value from before the edit, taken from editOld. A row being inserted has no earlier
// value and gives null; outside both states, or while evalRow is set, the current value is
// returned.
QVariant Field::OldValue() const
{
    const auto &d = m_owner->d;
    if (m_owner->State() == DatasetState::Edit && !m_owner->d->evalRow && m_col >= 0 &&
        m_col < d->editOld.size())
        return d->editOld.at(m_col);
    if (m_owner->State() == DatasetState::Insert && !d->evalRow)
        return {};
    return Value();
}

QString Field::AsString() const
{
    return StringOf(Value());
}

// Plain text of a value, chosen by the field's type and without its display format. Null becomes
// an empty text.
QString Field::StringOf(const QVariant &v) const
{
    if (isNull(v))
        return {};
    switch (m_type) {
    case FieldType::Float:
    case FieldType::Currency:
        return floatText(v.toDouble());
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Date:
        return sys::formatDate(v.toDate());
    case FieldType::DateTime: {
        QDateTime dt = v.toDateTime();
        QString s = sys::formatDate(dt.date());
        // Midnight is left out, so a date without a time shows as a date only; textToDateTime
        // reads a missing time back as midnight.
        if (dt.time() != QTime(0, 0))
            s += ' ' + dt.time().toString(QStringLiteral("HH:mm:ss"));
        return s;
    }
    case FieldType::Time:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case FieldType::Blob:
        return QString::fromUtf8(v.toByteArray());
    // Without a declared type, the kind of the value itself decides, so that doubles and dates
    // still follow the configured formats.
    case FieldType::Unknown:
        if (v.typeId() == QMetaType::Double)
            return floatText(v.toDouble());
        if (v.typeId() == QMetaType::QDate)
            return sys::formatDate(v.toDate());
        return v.toString();
    default:
        return v.toString();
    }
}

int Field::AsInteger() const
{
    // The value must fit in an int; larger ones have to be read with AsLargeInt.
    return int(AsLargeInt());
}

qint64 Field::AsLargeInt() const
{
    const QVariant &v = Value();
    if (isNull(v))
        return 0;
    // Goes by the kind of value stored, not by the field's type. A double is rounded, 2.5 to 3,
    // but text must be a whole number: "2.5" throws.
    switch (v.typeId()) {
    case QMetaType::Double:
        return std::llround(v.toDouble());
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::QString: {
        bool ok = false;
        qint64 i = v.toString().trimmed().toLongLong(&ok);
        if (!ok)
            throw Error(QStringLiteral("'%1' no es un valor entero válido.").arg(v.toString()));
        return i;
    }
    default:
        return v.toLongLong();
    }
}

double Field::AsFloat() const
{
    const QVariant &v = Value();
    if (isNull(v))
        return 0;
    switch (v.typeId()) {
    case QMetaType::QString: {
        double d = 0;
        bool ok = false;
        d = v.toString().trimmed().toDouble(&ok);
        // Point notation is tried first; only when that fails is the text read with
        // sys::parseFloat.
        if (!ok && !sys::parseFloat(v.toString(), &d))
            throw Error(QStringLiteral("'%1' no es un número válido.").arg(v.toString()));
        return d;
    }
    case QMetaType::QDate:
        return dateTimeToSerial(QDateTime(v.toDate(), QTime(0, 0)));
    case QMetaType::QDateTime:
        return dateTimeToSerial(v.toDateTime());
    default:
        return v.toDouble();
    }
}

Money Field::AsMoney() const
{
    const QVariant &v = Value();
    if (isNull(v))
        return Money();
    // Text goes straight to Money::parse without passing through a double; other values come by
    // way of AsFloat.
    if (v.typeId() == QMetaType::QString) {
        Money m;
        if (!Money::parse(v.toString(), &m))
            throw Error(QStringLiteral("'%1' no es un importe válido.").arg(v.toString()));
        return m;
    }
    return Money::fromDouble(AsFloat());
}

bool Field::AsBoolean() const
{
    const QVariant &v = Value();
    if (isNull(v))
        return false;
    if (v.typeId() == QMetaType::QString) {
        bool ok;
        bool b = textToBool(v.toString(), &ok);
        if (!ok)
            throw Error(QStringLiteral("'%1' no es un valor lógico válido.").arg(v.toString()));
        return b;
    }
    if (v.typeId() == QMetaType::Double)
        return v.toDouble() != 0;
    return v.toBool();
}

QDate Field::AsDate() const
{
    const QVariant &v = Value();
    if (isNull(v))
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    if (v.typeId() == QMetaType::QString) {
        bool ok;
        QDate d = textToDate(v.toString(), &ok);
        if (!ok)
            throw Error(QStringLiteral("'%1' no es una fecha válida.").arg(v.toString()));
        return d;
    }
    // A value that is neither date nor text gives an invalid QDate, not an exception.
    return {};
}

QDateTime Field::AsDateTime() const
{
    const QVariant &v = Value();
    if (isNull(v))
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    // A time alone is placed on day zero of dateTimeToSerial, so its serial is just the fraction:
    // 06:00 is 0.25.
    if (v.typeId() == QMetaType::QTime)
        return QDateTime(QDate(1899, 12, 30), v.toTime());
    if (v.typeId() == QMetaType::QString) {
        bool ok;
        QDateTime dt = textToDateTime(v.toString(), &ok);
        if (!ok)
            throw Error(QStringLiteral("'%1' no es una fecha válida.").arg(v.toString()));
        return dt;
    }
    return {};
}

QTime Field::AsTime() const
{
    const QVariant &v = Value();
    if (isNull(v))
        return {};
    if (v.typeId() == QMetaType::QTime)
        return v.toTime();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().time();
    if (v.typeId() == QMetaType::QString) {
        bool ok;
        // Text that is no time comes back as an invalid QTime without an exception, unlike AsDate
        // and AsDateTime, so the caller has to check isValid().
        return textToTime(v.toString(), &ok);
    }
    return {};
}

QByteArray Field::AsBytes() const
{
    const QVariant &v = Value();
    if (isNull(v))
        return {};
    if (v.typeId() == QMetaType::QString)
        return v.toString().toUtf8();
    return v.toByteArray();
}

namespace {
// One set shared by the whole program, built on first use, so it is ready whenever the first
// caller arrives.
CurrencyHandlers &monedaDelPrograma()
{
    static CurrencyHandlers h;
    return h;
}
} // namespace

// Replaces the whole set. A handler left empty brings back the built-in behaviour, since
// DisplayText and SetText test theirs before calling it.
void setCurrencyHandlers(CurrencyHandlers handlers)
{
    monedaDelPrograma() = std::move(handlers);
}

const CurrencyHandlers &currencyHandlers()
{
    return monedaDelPrograma();
}

QString Field::DisplayText() const
{
    // The field's own handler goes before the program's currency one, and both are called for null
    // values too. A handler that needs the standard text must ask DisplayTextOf: calling
    // DisplayText again on the same field would come back here without end.
    if (OnGetText)
        return OnGetText(*this);
    if (m_type == FieldType::Currency && monedaDelPrograma().text)
        return monedaDelPrograma().text(*this, true);
    return DisplayTextOf(Value());
}

// Formats the value it is given, which need not be the current one, and calls no handlers.
QString Field::DisplayTextOf(const QVariant &v) const
{
    if (isNull(v))
        return {};
    switch (m_type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::AutoInc:
        if (!m_displayFormat.isEmpty())
            return sys::formatFloat(m_displayFormat, v.toDouble());
        return v.toString();
    case FieldType::Float:
        if (!m_displayFormat.isEmpty())
            return sys::formatFloat(m_displayFormat, v.toDouble());
        return floatText(v.toDouble());
    case FieldType::Currency:
        return sys::formatFloat(
            m_displayFormat.isEmpty() ? QStringLiteral("#,##0.00") : m_displayFormat, v.toDouble());
    case FieldType::Date:
        return sys::formatDateTime(m_displayFormat.isEmpty() ? sys::formats().shortDateFormat
                                                             : m_displayFormat,
                                   v.toDate(), QTime(0, 0));
    case FieldType::DateTime:
        if (!m_displayFormat.isEmpty())
            return sys::formatDateTime(m_displayFormat, v.toDateTime());
        return StringOf(v);
    case FieldType::Time:
        // A time field has no day of its own, so the base day is passed to fill the date argument.
        return sys::formatDateTime(m_displayFormat.isEmpty() ? QStringLiteral("hh:nn:ss")
                                                             : m_displayFormat,
                                   QDate(1899, 12, 30), v.toTime());
    default:
        return StringOf(v);
    }
}

void Field::SetValue(const QVariant &input)
{
    Dataset &ds = *m_owner;
    auto &d = ds.d;
    // While fields are being calculated, only calculated ones can be written, and straight into
    // calcTarget: no OnValidate, no modified mark and no notice to the dataset.
    if (ds.State() == DatasetState::CalcFields) {
        if (!m_calculated || !d->calcTarget)
            throw Error(QStringLiteral("No se puede modificar el campo '%1' al calcular.")
                            .arg(DisplayLabel()));
        (*d->calcTarget)[m_col] = canonicalValue(m_type, input);
        return;
    }
    if (!ds.Editing())
        throw Error(QStringLiteral("El conjunto de datos no está en modo de edición o inserción."));
    // Calculated fields are refused here because their only way in is the branch above.
    if (m_readOnly || m_calculated)
        throw Error(QStringLiteral("No se puede modificar el campo '%1'.").arg(DisplayLabel()));

    QVariant v;
    if (!isNull(input)) {
        if (m_type == FieldType::String || m_type == FieldType::Memo) {
            // Widths are cut as the original tables did; trailing blanks are not kept
            // and an empty text is stored as null (Paradox's blank).
            QString s = input.typeId() == QMetaType::Double
                            ? QString::number(input.toDouble(), 'g', 15)
                            : input.toString();
            // length() counts UTF-16 units, never fewer than the code points, so it serves as a
            // quick test before the exact count. A surrogate pair and a letter have length 3 but
            // fit a width of 2, and cutToWidth returns them whole.
            if (m_type == FieldType::String && m_size > 0 && s.length() > m_size)
                s = cutToWidth(s, m_size);
            // Trimming comes after the cut because the cut can leave a blank at the end: with
            // width 5, "Casa grande" becomes "Casa " and then "Casa". Leading blanks stay.
            int end = s.length();
            while (end > 0 && s.at(end - 1).isSpace())
                --end;
            s.truncate(end);
            if (!s.isEmpty())
                v = s;
        } else if (input.typeId() == QMetaType::QString && input.toString().trimmed().isEmpty()) {
            // In a field that is not text, blank text empties it instead of counting as a bad
            // value.
            v = QVariant();
        } else {
            v = canonicalValue(m_type, input);
            // The input was not null, so a null result means it could not be converted.
            if (isNull(v))
                throw notValid(input.toString(), *this);
        }
    }

    QVector<QVariant> &buf = d->buf;
    QVariant old = buf.value(m_col);
    // The new value goes into the buffer before OnValidate runs, so a handler that reads the
    // buffer finds it there. If the handler throws, the old value is put back and the exception
    // goes on, with modified untouched and the dataset not told.
    buf[m_col] = v;
    if (OnValidate) {
        try {
            OnValidate(*this, v);
        } catch (...) {
            buf[m_col] = old;
            throw;
        }
    }
    d->modified = true;
    ds.fieldChanged(this);
}

void Field::SetAsString(const QString &s)
{
    SetValue(s);
}
void Field::SetAsInteger(int v)
{
    SetValue(v);
}
void Field::SetAsFloat(double v)
{
    SetValue(v);
}
void Field::SetAsMoney(Money v)
{
    SetValue(v.toDouble());
}
void Field::SetAsBoolean(bool v)
{
    SetValue(v);
}
void Field::SetAsDate(const QDate &dt)
{
    // An invalid date means no value and is passed as null, which SetValue accepts; a value that
    // only turns null on conversion would be refused.
    SetValue(dt.isValid() ? QVariant(dt) : QVariant());
}
void Field::SetAsDateTime(const QDateTime &dt)
{
    SetValue(dt.isValid() ? QVariant(dt) : QVariant());
}
void Field::SetAsBytes(const QByteArray &b)
{
    SetValue(b.isEmpty() ? QVariant() : QVariant(b));
}
void Field::Clear()
{
    // Clearing goes through SetValue as well, so the state and read-only checks and OnValidate
    // apply to it.
    SetValue(QVariant());
}

void Field::SetText(const QString &text)
{
    // A handler takes over completely: storing the value is then its job, and nothing below runs.
    // The order matches DisplayText, the field's own handler before the currency one.
    if (OnSetText) {
        OnSetText(*this, text);
        return;
    }
    if (m_type == FieldType::Currency && monedaDelPrograma().setText) {
        monedaDelPrograma().setText(*this, text);
        return;
    }
    QString s = text.trimmed();
    if (s.isEmpty() && m_type != FieldType::String && m_type != FieldType::Memo) {
        Clear();
        return;
    }
    switch (m_type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::AutoInc: {
        double d = 0;
        // Typed decimals are refused rather than rounded: 12.5 is an error here, while
        // canonicalValue would turn the text "12.5" into 13.
        if (!sys::parseFloat(s, &d) || d != std::floor(d))
            throw notValid(text, *this);
        if (m_type == FieldType::LargeInt)
            SetValue(qlonglong(d));
        else if (std::fabs(d) > 2147483647.0)
            throw notValid(text, *this);
        else
            SetValue(int(d));
        return;
    }
    case FieldType::Float:
    case FieldType::Currency: {
        double d = 0;
        // Parsed here and passed on as a double, because the text conversion in canonicalValue
        // would not take a decimal comma.
        if (!sys::parseFloat(s, &d))
            throw notValid(text, *this);
        SetValue(d);
        return;
    }
    case FieldType::Boolean: {
        bool ok;
        bool b = textToBool(s, &ok);
        if (!ok)
            throw notValid(text, *this);
        SetValue(b);
        return;
    }
    case FieldType::Date: {
        QDate d;
        if (!sys::parseDate(s, &d))
            throw notValid(text, *this);
        SetValue(d);
        return;
    }
    case FieldType::DateTime: {
        bool ok;
        QDateTime dt = textToDateTime(s, &ok);
        if (!ok)
            throw notValid(text, *this);
        SetValue(dt);
        return;
    }
    case FieldType::Time: {
        bool ok;
        QTime t = textToTime(s, &ok);
        if (!ok)
            throw notValid(text, *this);
        SetValue(t);
        return;
    }
    default:
        // Passes the text as typed, not the trimmed copy, so leading blanks survive; SetValue cuts
        // text fields to their width and drops trailing blanks.
        SetValue(text);
    }
}

} // namespace db
