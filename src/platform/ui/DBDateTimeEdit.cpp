#include "DBDateTimeEdit.h"

#include "ErrorReport.h"
#include "FieldLink.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace ui {

DBDateTimeEdit::DBDateTimeEdit(db::DataSource *source, const QString &fieldName, QWidget *parent)
    : QDateTimeEdit(parent), m_link(new FieldLink(this))
{
    setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm"));
    setCalendarPopup(true);
    connect(m_link, &FieldLink::reload, this, &DBDateTimeEdit::load);
    connect(this, &QDateTimeEdit::dateTimeChanged, this, &DBDateTimeEdit::onChanged);
    m_link->setFieldName(fieldName);
    m_link->setDataSource(source);
    load();
}

void DBDateTimeEdit::setFieldReadOnly(bool on)
{
    m_link->setReadOnly(on);
    setReadOnly(on);
}

db::Field *DBDateTimeEdit::field() const
{
    return m_link->field();
}

bool DBDateTimeEdit::setValue(const QDateTime &value)
{
    setDateTime(value);
    db::Field *f = field();
    return f && f->AsDateTime() ==
                    QDateTime(value.date(), QTime(value.time().hour(), value.time().minute()));
}

void DBDateTimeEdit::load()
{
    m_loading = true;
    db::Field *f = field();
    setDateTime(f && !f->IsNull() ? f->AsDateTime() : QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    m_loading = false;
}

void DBDateTimeEdit::onChanged(const QDateTime &value)
{
    if (m_loading)
        return;
    // Minutes are the edit's finest step: seconds never creep in from a typed value.
    const QDateTime v(value.date(), QTime(value.time().hour(), value.time().minute()));
    const bool ok = guarded(this, [&] {
        if (!m_link->edit())
            throw db::Abort{};
        if (db::Field *f = field(); f && f->AsDateTime() != v)
            f->SetAsDateTime(v);
    });
    if (!ok)
        load();
}

DBComboEdit::DBComboEdit(db::DataSource *source, const QString &fieldName, QWidget *parent)
    : QComboBox(parent), m_link(new FieldLink(this))
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    lineEdit()->installEventFilter(this);
    connect(m_link, &FieldLink::reload, this, &DBComboEdit::load);
    connect(lineEdit(), &QLineEdit::textEdited, this, &DBComboEdit::onEdited);
    connect(this, &QComboBox::textActivated, this, &DBComboEdit::onEdited);
    m_link->setFieldName(fieldName);
    m_link->setDataSource(source);
    load();
}

db::Field *DBComboEdit::field() const
{
    return m_link->field();
}

void DBComboEdit::setItems(const QStringList &items)
{
    QStringList l = items;
    l.sort(Qt::CaseInsensitive);
    m_loading = true;
    clear();
    addItems(l);
    m_loading = false;
    load();
}

bool DBComboEdit::setText(const QString &text)
{
    lineEdit()->setText(text);
    onEdited(text);
    db::Field *f = field();
    return f && f->AsString() == lineEdit()->text();
}

bool DBComboEdit::eventFilter(QObject *o, QEvent *e)
{
    if (o == lineEdit() && e->type() == QEvent::KeyPress) {
        // A full field takes no key at all, Backspace included, as the field's own edit did.
        const auto *k = static_cast<QKeyEvent *>(e);
        db::Field *f = field();
        const bool tecla =
            !k->text().isEmpty() || k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete;
        if (f && f->Size() > 0 && tecla && lineEdit()->text().size() >= f->Size())
            return true;
    }
    return QComboBox::eventFilter(o, e);
}

void DBComboEdit::load()
{
    if (m_loading)
        return;
    m_loading = true;
    db::Field *f = field();
    lineEdit()->setText(f ? f->AsString() : QString());
    m_loading = false;
}

void DBComboEdit::onEdited(const QString &text)
{
    if (m_loading)
        return;
    const bool ok = guarded(this, [&] {
        if (!m_link->edit())
            throw db::Abort{};
        if (db::Field *f = field(); f && f->AsString() != text) {
            m_loading = true;
            f->SetAsString(text);
            m_loading = false;
        }
    });
    m_loading = false;
    if (!ok)
        load();
}

} // namespace ui
