#pragma once
// A one-line edit bound to a field: shows the field's display text, and while
// it has the focus the editable text; what the user types is written through
// the field on Enter or when the focus leaves. A refused value shows the error
// and the old value comes back. The write comes first: returnPressed and
// editingFinished are heard with the field already holding what was typed, so a
// handler of either reads the field, never the text.

#include <QLineEdit>

namespace db {
class DataSource;
class Field;
} // namespace db

namespace ui {

class FieldLink;

class DBEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit DBEdit(QWidget *parent = nullptr);
    DBEdit(db::DataSource *source, const QString &fieldName, QWidget *parent = nullptr);

    void setDataSource(db::DataSource *source);
    db::DataSource *dataSource() const;
    void setDataField(const QString &fieldName);
    QString dataField() const;
    void setFieldReadOnly(bool on); // the control never edits (it may still take the focus)
    bool fieldReadOnly() const;
    db::Field *field() const;
    FieldLink *link() const { return m_link; }

    // The user changed the text and it is not yet written to the field.
    bool pending() const { return m_pending; }
    // Writes pending text to the field; false (after showing why) when it was
    // refused.
    bool commit();
    // Shows the field's value again, dropping pending text.
    void reset();

    // A date or time field's edit asks room for any value it may show, so that a layout never
    // cuts one ("10:23:51" read as ":51").
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void fieldWritten(); // the user's text was written to the field

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    // The text shown while editing, and the write of a typed text (date edits
    // override).
    virtual QString editText(const db::Field &f) const;
    virtual void storeText(db::Field &f, const QString &text);

private:
    void init();
    void load();
    void updateReadOnly();
    void onTextEdited(const QString &text);
    bool ensureEditing();
    FieldLink *m_link;
    bool m_pending = false;
    bool m_loading = false;
    bool m_committing = false;
    QString m_muestra; // the widest date or time of the field; empty for other fields
};

// The editable text of a field: numbers with the regional decimal separator and
// no thousands, dates in the short date format, other values as stored.
QString fieldEditText(const db::Field &f);

} // namespace ui
