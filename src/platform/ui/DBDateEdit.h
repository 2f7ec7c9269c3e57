#pragma once
// A date bound to a field: typed as dd/mm/yyyy (also d/m/yy, d-m-yyyy) or
// picked from a calendar; an empty text stores NULL; a text that is not a date
// is refused with a message.

#include "DBEdit.h"

#include <QDate>
#include <QWidget>

class QToolButton;

namespace ui {

// The line edit of a DBDateEdit.
class DBDateLineEdit : public DBEdit
{
    Q_OBJECT
public:
    using DBEdit::DBEdit;

protected:
    QString editText(const db::Field &f) const override;
    void storeText(db::Field &f, const QString &text) override;
};

class DBDateEdit : public QWidget
{
    Q_OBJECT
public:
    explicit DBDateEdit(QWidget *parent = nullptr);
    DBDateEdit(db::DataSource *source, const QString &fieldName, QWidget *parent = nullptr);

    void setDataSource(db::DataSource *source);
    void setDataField(const QString &fieldName);
    void setFieldReadOnly(bool on);
    DBDateLineEdit *lineEdit() const { return m_edit; }
    QToolButton *calendarButton() const { return m_button; }

    // Writes a date as if picked from the calendar (a null date clears the
    // field); false when the dataset could not be edited or the value was
    // refused.
    bool pickDate(const QDate &date);

private:
    void init();
    void showCalendar();
    void updateButton();
    DBDateLineEdit *m_edit;
    QToolButton *m_button;
};

} // namespace ui
