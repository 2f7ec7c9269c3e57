/*
 * Joins a line edit and a calendar button into one date box. The line edit owns the link to the
 * field and turns text into dates and back; the outer widget forwards its settings there and uses
 * the same link for the button and for dates picked. A typed date and a picked one therefore reach
 * the same field, by separate paths.
 */
#include "DBDateEdit.h"

#include "ErrorReport.h"
#include "FieldLink.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/sys/Formats.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLocale>
#include <QMenu>
#include <QStyle>
#include <QToolButton>
#include <QWidgetAction>

namespace ui {

QString DBDateLineEdit::editText(const db::Field &f) const
{
    return f.IsNull() ? QString() : sys::formatDate(f.AsDate());
}

void DBDateLineEdit::storeText(db::Field &f, const QString &text)
{
    // Spaces alone count as empty and clear the field. A bad date throws before the field is
    // touched.
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        f.Clear();
        return;
    }
    QDate d;
    if (!sys::parseDate(t, &d))
        throw db::Error(QStringLiteral("'%1' no es una fecha válida.").arg(t));
    f.SetAsDate(d);
}

DBDateEdit::DBDateEdit(QWidget *parent)
    : QWidget(parent), m_edit(new DBDateLineEdit(this)), m_button(new QToolButton(this))
{
    init();
}

DBDateEdit::DBDateEdit(db::DataSource *source, const QString &fieldName, QWidget *parent)
    : QWidget(parent), m_edit(new DBDateLineEdit(source, fieldName, this)),
      m_button(new QToolButton(this))
{
    init();
}

void DBDateEdit::init()
{
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(1);
    lay->addWidget(m_edit, 1);
    lay->addWidget(m_button);
    setFocusProxy(m_edit);
    m_edit->setPlaceholderText(QStringLiteral("dd/mm/aaaa"));
    // Room for dd/mm/yyyy and a little more; a date does not stretch with its window.
    m_edit->setFixedWidth(m_edit->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) +
                          16);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_button->setText(QStringLiteral("..."));
    m_button->setToolTip(QStringLiteral("Calendario"));
    // A click on the button leaves the focus in the text.
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setAutoRaise(false);
    connect(m_button, &QToolButton::clicked, this, &DBDateEdit::showCalendar);
    connect(m_edit->link(), &FieldLink::stateChanged, this, &DBDateEdit::updateButton);
    // The line edit may have got its source and field before the connection above, so the first
    // state is read here.
    updateButton();
}

void DBDateEdit::setDataSource(db::DataSource *source)
{
    m_edit->setDataSource(source);
}

void DBDateEdit::setDataField(const QString &fieldName)
{
    m_edit->setDataField(fieldName);
}

void DBDateEdit::setFieldReadOnly(bool on)
{
    m_edit->setFieldReadOnly(on);
}

void DBDateEdit::updateButton()
{
    m_button->setEnabled(m_edit->link()->canModify());
}

bool DBDateEdit::pickDate(const QDate &date)
{
    FieldLink *link = m_edit->link();
    bool ok = guarded(this, [&] {
        if (!link->edit())
            throw db::Abort{};
        db::Field *f = link->field();
        if (!f)
            throw db::Abort{};
        // An invalid date clears the field just as a null one does.
        if (date.isValid())
            f->SetAsDate(date);
        else
            f->Clear();
    });
    m_edit->reset();
    return ok;
}

void DBDateEdit::showCalendar()
{
    if (!m_edit->link()->canModify())
        return;
    // The menu lives on the stack and exec() blocks until it closes, so the lambdas can safely
    // capture it and the chosen date by reference.
    QMenu menu(this);
    auto *cal = new QCalendarWidget(&menu);
    cal->setLocale(QLocale(QLocale::Spanish, QLocale::Spain));
    cal->setFirstDayOfWeek(Qt::Monday);
    cal->setGridVisible(true);
    // With no date in the field, the calendar keeps its default selection, today.
    if (db::Field *f = m_edit->field(); f && !f->IsNull())
        cal->setSelectedDate(f->AsDate());
    auto *wa = new QWidgetAction(&menu);
    wa->setDefaultWidget(cal);
    menu.addAction(wa);
    QDate chosen;
    // Both signals are needed: clicked comes from the mouse, while activated also comes from the
    // Enter key.
    connect(cal, &QCalendarWidget::activated, &menu, [&](QDate d) {
        chosen = d;
        menu.close();
    });
    connect(cal, &QCalendarWidget::clicked, &menu, [&](QDate d) {
        chosen = d;
        menu.close();
    });
    menu.exec(m_edit->mapToGlobal(QPoint(0, m_edit->height())));
    // Closing the menu without picking leaves the date invalid; passing that on would clear the
    // field.
    if (chosen.isValid())
        pickDate(chosen);
}

} // namespace ui
