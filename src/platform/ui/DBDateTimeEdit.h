#pragma once
// A date and time bound to a field, typed or picked from a calendar ("dd/MM/yyyy HH:mm");
// a change of the user puts the dataset into edit state and writes the field at once.

#include <QComboBox>
#include <QDateTimeEdit>

namespace db {
class DataSource;
class Field;
} // namespace db

namespace ui {

class FieldLink;

class DBDateTimeEdit : public QDateTimeEdit
{
    Q_OBJECT
public:
    DBDateTimeEdit(db::DataSource *source, const QString &fieldName, QWidget *parent = nullptr);

    void setFieldReadOnly(bool on);
    db::Field *field() const;
    FieldLink *link() const { return m_link; }

    // Writes a value as the user would; false when the dataset could not be edited.
    bool setValue(const QDateTime &value);

private:
    void load();
    void onChanged(const QDateTime &value);
    FieldLink *m_link;
    bool m_loading = false;
};

// An editable drop-down bound to a text field: the typed or chosen text is stored; the
// text never grows past the field's size (every key is refused once it is full).
class DBComboEdit : public QComboBox
{
    Q_OBJECT
public:
    DBComboEdit(db::DataSource *source, const QString &fieldName, QWidget *parent = nullptr);

    db::Field *field() const;
    FieldLink *link() const { return m_link; }
    // The list offered, sorted; the field's text stays shown.
    void setItems(const QStringList &items);
    // Writes a text as if typed; false when the dataset could not be edited.
    bool setText(const QString &text);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void load();
    void onEdited(const QString &text);
    FieldLink *m_link;
    bool m_loading = false;
};

} // namespace ui
