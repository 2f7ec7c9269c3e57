#pragma once
// The order in which a client dataset and a report's rows sort values: blanks first, text
// without regard to case, dates and times in time order, anything else as a number.

#include <QDate>
#include <QDateTime>
#include <QVariant>

namespace db {

inline int comparaParaOrden(const QVariant &a, const QVariant &b)
{
    const bool an = !a.isValid() || a.isNull(), bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    const int t = a.typeId();
    // Two values of one type, as a column's mostly are, compared without a conversion.
    if (t == b.typeId()) {
        const void *x = a.constData(), *y = b.constData();
        switch (t) {
        case QMetaType::Int: {
            const int i = *static_cast<const int *>(x), j = *static_cast<const int *>(y);
            return i < j ? -1 : (i > j ? 1 : 0);
        }
        case QMetaType::LongLong: {
            const qint64 i = *static_cast<const qint64 *>(x), j = *static_cast<const qint64 *>(y);
            return i < j ? -1 : (i > j ? 1 : 0);
        }
        case QMetaType::Double: {
            const double i = *static_cast<const double *>(x), j = *static_cast<const double *>(y);
            return i < j ? -1 : (i > j ? 1 : 0);
        }
        case QMetaType::QString:
            return static_cast<const QString *>(x)->compare(*static_cast<const QString *>(y),
                                                            Qt::CaseInsensitive);
        case QMetaType::QDate: {
            const QDate &i = *static_cast<const QDate *>(x), &j = *static_cast<const QDate *>(y);
            return i < j ? -1 : (j < i ? 1 : 0);
        }
        default:
            break;
        }
    }
    switch (t) {
    case QMetaType::QString:
        return a.toString().compare(b.toString(), Qt::CaseInsensitive);
    case QMetaType::QDate:
        return a.toDate() < b.toDate() ? -1 : (b.toDate() < a.toDate() ? 1 : 0);
    case QMetaType::QDateTime:
        return a.toDateTime() < b.toDateTime() ? -1 : (b.toDateTime() < a.toDateTime() ? 1 : 0);
    default: {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    }
}

} // namespace db
