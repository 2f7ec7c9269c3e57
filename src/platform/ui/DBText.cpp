/*
 * Shows a field's display text in a label, set again by load() at each reload of the link and
 * emptied when there is no field.
 */
#include "DBText.h"

#include "FieldLink.h"
#include "platform/db/Field.h"

namespace ui {

DBText::DBText(QWidget *parent) : QLabel(parent), m_link(new FieldLink(this))
{
    m_link->setReadOnly(true);
    // Without this QLabel guesses the format, and a value that looks like HTML would be rendered
    // as markup.
    setTextFormat(Qt::PlainText);
    connect(m_link, &FieldLink::reload, this, &DBText::load);
}

DBText::DBText(db::DataSource *source, const QString &fieldName, QWidget *parent) : DBText(parent)
{
    m_link->setFieldName(fieldName);
    m_link->setDataSource(source);
}

void DBText::setDataSource(db::DataSource *source)
{
    m_link->setDataSource(source);
}

void DBText::setDataField(const QString &fieldName)
{
    m_link->setFieldName(fieldName);
}

db::Field *DBText::field() const
{
    return m_link->field();
}

void DBText::load()
{
    db::Field *f = field();
    setText(f ? f->DisplayText() : QString());
}

} // namespace ui
