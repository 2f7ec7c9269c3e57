#pragma once
// A field of a dataset: typed access to the current record's value, its display
// properties and the change and validation events.

#include "Catalog.h"
#include "platform/sys/Money.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>

namespace db {

class Dataset;
class Field;

// How amounts of Currency fields without handlers of their own are shown and read: the
// program's working currency ("10,00 €", "1.664 Pts"), set once at start. text answers the
// shown text (display true, with its unit) or the text to edit (display false).
struct CurrencyHandlers
{
    std::function<QString(const Field &, bool display)> text;
    std::function<void(Field &, const QString &)> setText;
};
void setCurrencyHandlers(CurrencyHandlers handlers);
const CurrencyHandlers &currencyHandlers();

class Field
{
public:
    Field(Dataset *owner, const QString &name, FieldType type, int size);

    Dataset &dataset() const { return *m_owner; }
    QString FieldName() const { return m_name; }
    FieldType DataType() const { return m_type; }
    int Size() const { return m_size; }
    int Index() const { return m_index; }

    // Display and editing properties.
    QString DisplayLabel() const { return m_label.isEmpty() ? m_name : m_label; }
    void SetDisplayLabel(const QString &s) { m_label = s; }
    QString DisplayFormat() const { return m_displayFormat; } // "#,##0.00", "dd/mm/yyyy"
    void SetDisplayFormat(const QString &s) { m_displayFormat = s; }
    int DisplayWidth() const { return m_displayWidth; }
    void SetDisplayWidth(int w) { m_displayWidth = w; }
    bool Required() const { return m_required; }
    void SetRequired(bool b) { m_required = b; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool b) { m_readOnly = b; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool b) { m_visible = b; }
    bool Calculated() const { return m_calculated; }

    // Reading the current record. A null value reads as "", 0, 0.0, false, null date.
    bool IsNull() const;
    // The value where the dataset holds it: copy it to keep it past a move or a change.
    const QVariant &Value() const;
    QVariant OldValue() const; // the value when the edit began
    QString AsString() const;
    int AsInteger() const;
    qint64 AsLargeInt() const;
    double AsFloat() const;
    Money AsMoney() const;
    bool AsBoolean() const;
    QDate AsDate() const;
    QDateTime AsDateTime() const;
    QTime AsTime() const;
    QByteArray AsBytes() const;
    // The text shown in controls and reports: display format, OnGetText.
    QString DisplayText() const;
    // A value of this field's type as its display format shows it (OnGetText aside): the room
    // a control needs for any date or time the field may hold.
    QString DisplayTextOf(const QVariant &v) const;
    // AsString of a value of this field's type.
    QString StringOf(const QVariant &v) const;

    // Writing: the dataset must be in edit or insert state (or calculating).
    // Text is cut to the declared width and trailing blanks dropped; an empty text
    // is stored as NULL. OnValidate may throw: the old value is kept. Then OnChange.
    void SetValue(const QVariant &v);
    void SetAsString(const QString &s);
    void SetAsInteger(int v);
    void SetAsFloat(double v);
    void SetAsMoney(Money v);
    void SetAsBoolean(bool v);
    void SetAsDate(const QDate &d);
    void SetAsDateTime(const QDateTime &dt);
    void SetAsBytes(const QByteArray &b);
    void Clear();
    // Text as typed into a control (Spanish numbers and dd/mm/yyyy dates) or OnSetText.
    void SetText(const QString &s);

    std::function<void(Field &)> OnChange;
    std::function<void(Field &, const QVariant &newValue)> OnValidate; // throw to refuse
    std::function<QString(const Field &)> OnGetText;
    std::function<void(Field &, const QString &)> OnSetText;

private:
    friend class Dataset;
    Dataset *m_owner;
    QString m_name;
    FieldType m_type;
    int m_size;
    int m_index = -1;
    int m_col = -1; // position of the value in the dataset's rows
    QString m_label, m_displayFormat;
    int m_displayWidth = 0;
    bool m_required = false, m_readOnly = false, m_visible = true, m_calculated = false;
};

// Converts a stored value to the canonical type of a field type.
QVariant canonicalValue(FieldType type, const QVariant &v);

} // namespace db
