/*
 * Ties a drop-down to a dataset field through a FieldLink. Each item has a stored value at the
 * same index in m_values; loading looks for the item that matches the field, and a user's choice
 * writes that item's value and loads again. While the link does not allow changes, the popup, the
 * keys and the wheel are held back.
 */
#include "DBComboBox.h"

#include "ErrorReport.h"
#include "FieldLink.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"

#include <QKeyEvent>
#include <QWheelEvent>

namespace ui {

DBComboBox::DBComboBox(QWidget *parent) : QComboBox(parent), m_link(new FieldLink(this))
{
    init();
}

DBComboBox::DBComboBox(db::DataSource *source, const QString &fieldName, QWidget *parent)
    : QComboBox(parent), m_link(new FieldLink(this))
{
    init();
    m_link->setFieldName(fieldName);
    m_link->setDataSource(source);
}

void DBComboBox::init()
{
    connect(m_link, &FieldLink::reload, this, &DBComboBox::load);
    // Qt emits activated for the user's choices, not for the setCurrentIndex() call in load().
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (!m_loading)
            choose(index);
    });
    load();
}

void DBComboBox::setDataSource(db::DataSource *source)
{
    m_link->setDataSource(source);
}

void DBComboBox::setDataField(const QString &fieldName)
{
    m_link->setFieldName(fieldName);
}

void DBComboBox::setFieldReadOnly(bool on)
{
    m_link->setReadOnly(on);
}

db::Field *DBComboBox::field() const
{
    return m_link->field();
}

void DBComboBox::setItems(const QStringList &items)
{
    m_loading = true;
    clear();
    addItems(items);
    m_values = items;
    m_loading = false;
    // Adding items to an empty combo selects the first one, so the field's own item, or none, must
    // be set again.
    load();
}

void DBComboBox::setNameValueItems(const QStringList &pairs)
{
    m_loading = true;
    clear();
    m_values.clear();
    for (const QString &p : pairs) {
        // Only the first '=' splits: "A=b=c" shows "A" and stores "b=c". A text without one is
        // both name and value.
        const int eq = p.indexOf(QLatin1Char('='));
        addItem(eq < 0 ? p : p.left(eq));
        m_values.append(eq < 0 ? p : p.mid(eq + 1));
    }
    m_loading = false;
    load();
}

namespace {
// An item's value stands for what the field holds when the field would show it alike: a yes/no
// field holds true, not the text "true", and shows it as "True".
bool mismoValor(const db::Field &f, const QString &value)
{
    return f.StringOf(QVariant(value)) == f.AsString();
}
} // namespace

int DBComboBox::storedIndex() const
{
    db::Field *f = field();
    if (!f)
        return -1;
    // An empty field is the item that stores nothing ("No especificado= "), where there is one.
    const bool vacio = f->IsNull() || f->AsString().trimmed().isEmpty();
    // The first match wins. With values " ", "1" and "3", a field holding "3" gives 2 and a NULL
    // field gives 0.
    for (int i = 0; i < m_values.size(); ++i)
        if (m_values.at(i).trimmed().isEmpty() == vacio &&
            (vacio || mismoValor(*f, m_values.at(i))))
            return i;
    return -1;
}

void DBComboBox::load()
{
    m_loading = true;
    setCurrentIndex(storedIndex());
    m_loading = false;
}

bool DBComboBox::choose(int index)
{
    if (index < 0 || index >= m_values.size())
        return false;
    const QString value = m_values.at(index);
    bool ok = guarded(this, [&] {
        if (!m_link->edit())
            throw db::Abort{};
        db::Field *f = field();
        if (!f)
            throw db::Abort{};
        // Choosing the item the field already matches writes nothing, which keeps an equivalent
        // value as it is.
        if (storedIndex() != index)
            f->SetText(value);
    });
    load();
    return ok;
}

void DBComboBox::showPopup()
{
    if (m_link->canModify())
        QComboBox::showPopup();
}

void DBComboBox::keyPressEvent(QKeyEvent *e)
{
    // Tab and Backtab still pass, so the focus can leave a combo that cannot be changed.
    if (!m_link->canModify() && e->key() != Qt::Key_Tab && e->key() != Qt::Key_Backtab) {
        e->ignore();
        return;
    }
    QComboBox::keyPressEvent(e);
}

void DBComboBox::wheelEvent(QWheelEvent *e)
{
    if (!m_link->canModify()) {
        e->ignore();
        return;
    }
    QComboBox::wheelEvent(e);
}

} // namespace ui
