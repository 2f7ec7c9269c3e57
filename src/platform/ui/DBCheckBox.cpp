/*
 * Keeps a check box and a dataset field in step through a FieldLink. The link's reload signal
 * copies the field into the box, and a click goes the other way, writing the field and then
 * loading the box from it.
 */
#include "DBCheckBox.h"

#include "ErrorReport.h"
#include "FieldLink.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"

namespace ui {

DBCheckBox::DBCheckBox(const QString &text, QWidget *parent)
    : QCheckBox(text, parent), m_link(new FieldLink(this))
{
    init();
}

DBCheckBox::DBCheckBox(const QString &text, db::DataSource *source, const QString &fieldName,
                       QWidget *parent)
    : QCheckBox(text, parent), m_link(new FieldLink(this))
{
    init();
    m_link->setFieldName(fieldName);
    m_link->setDataSource(source);
}

void DBCheckBox::init()
{
    connect(m_link, &FieldLink::reload, this, &DBCheckBox::load);
    load();
}

void DBCheckBox::setDataSource(db::DataSource *source)
{
    m_link->setDataSource(source);
}

void DBCheckBox::setDataField(const QString &fieldName)
{
    m_link->setFieldName(fieldName);
}

void DBCheckBox::setFieldReadOnly(bool on)
{
    m_link->setReadOnly(on);
}

db::Field *DBCheckBox::field() const
{
    return m_link->field();
}

void DBCheckBox::load()
{
    db::Field *f = field();
    setChecked(f && !f->IsNull() && f->AsBoolean());
}

// Replaces the toggle Qt would do on a click; the base is not called, so the box does not change
// by itself.
void DBCheckBox::nextCheckState()
{
    // The box only follows the field: a click writes the field, which reloads the
    // box.
    const bool want = !isChecked();
    guarded(this, [&] {
        if (!m_link->edit())
            throw db::Abort{};
        db::Field *f = field();
        if (!f)
            throw db::Abort{};
        if (f->DataType() == db::FieldType::Boolean)
            f->SetAsBoolean(want);
        else
            f->SetAsInteger(want ? 1 : 0);
    });
    // Done after a refused write as well, so the box goes back to what the field holds.
    load();
}

} // namespace ui
