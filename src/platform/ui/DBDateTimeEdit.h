#pragma once
// A date and time bound to a field, typed or picked from a calendar ("dd/MM/yyyy HH:mm");
// a step of the arrows or a pick puts the dataset into edit state and writes the field at
// once, a typed text when the box is left, on Enter, or when the record is saved. A whole
// date and time may be typed over the selected text; a half-typed one is completed as the box
// would complete it, and a text that is no date and time is refused with a message.

#include <QComboBox>
#include <QDateTimeEdit>
#include <optional>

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
    // Writes what the box shows, completed; false (after showing why) when it is no date and
    // time or the dataset could not be edited.
    bool commit();

protected:
    QValidator::State validate(QString &input, int &pos) const override;
    QDateTime dateTimeFromText(const QString &text) const override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    void load();
    void onChanged(const QDateTime &value);
    FieldLink *m_link;
    bool m_loading = false;
    // The text typed over the whole selection, while the user types it: the box's sections
    // (which take a separator as a move to the next one) do not apply to it.
    std::optional<QString> m_tecleado;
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
