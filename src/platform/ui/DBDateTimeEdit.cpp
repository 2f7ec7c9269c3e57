#include "DBDateTimeEdit.h"

#include "ErrorReport.h"
#include "FieldLink.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/sys/Formats.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>

namespace ui {

namespace {

// A whole date and time as a user types it: the date as the date boxes take it (d/m/yy,
// dd/mm/yyyy...), a space and the hours and minutes.
bool leeFechaHora(const QString &text, QDateTime *out)
{
    const QStringList partes = text.simplified().split(QLatin1Char(' '));
    if (partes.size() != 2)
        return false;
    QDate dia;
    if (!sys::parseDate(partes.at(0), &dia))
        return false;
    static const QRegularExpression kHora(QStringLiteral("^(\\d{1,2}):(\\d{1,2})$"));
    const QRegularExpressionMatch m = kHora.match(partes.at(1));
    if (!m.hasMatch())
        return false;
    const QTime hora(m.captured(1).toInt(), m.captured(2).toInt());
    if (!hora.isValid())
        return false;
    *out = QDateTime(dia, hora);
    return true;
}

// The start of such a text, still being typed.
bool empiezaFechaHora(const QString &text)
{
    static const QRegularExpression kPrincipio(
        QStringLiteral("^\\d{0,2}([/.-]\\d{0,2}([/.-]\\d{0,4}( +\\d{0,2}(:\\d{0,2})?)?)?)?$"));
    return kPrincipio.match(text).hasMatch();
}

} // namespace

DBDateTimeEdit::DBDateTimeEdit(db::DataSource *source, const QString &fieldName, QWidget *parent)
    : QDateTimeEdit(parent), m_link(new FieldLink(this))
{
    setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm"));
    setCalendarPopup(true);
    // A typed text is written whole, not digit by digit: its passing values would move what
    // hangs on the field (a task's end).
    setKeyboardTracking(false);
    connect(m_link, &FieldLink::reload, this, &DBDateTimeEdit::load);
    connect(m_link, &FieldLink::updateRecord, this, [this] {
        if (!commit())
            throw db::Abort{};
    });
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

QValidator::State DBDateTimeEdit::validate(QString &input, int &pos) const
{
    // A whole date and time, typed over the selected text or into one of the sections.
    QDateTime v;
    if (leeFechaHora(input, &v))
        return QValidator::Acceptable;
    if (m_tecleado)
        return empiezaFechaHora(input.trimmed()) ? QValidator::Intermediate : QValidator::Invalid;
    return QDateTimeEdit::validate(input, pos);
}

void DBDateTimeEdit::keyPressEvent(QKeyEvent *e)
{
    const QString t = e->text();
    const bool caracter = !t.isEmpty() && t.at(0).isPrint() &&
                          !(e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    QLineEdit *edit = lineEdit();
    const bool todo = edit->hasSelectedText() && edit->selectedText() == edit->text();
    if (!isReadOnly() && (caracter || e->key() == Qt::Key_Backspace) && (m_tecleado || todo)) {
        QString nuevo = todo || !m_tecleado ? QString() : *m_tecleado;
        if (caracter)
            nuevo += t;
        else
            nuevo.chop(1);
        if (!empiezaFechaHora(nuevo.trimmed())) {
            e->accept();
            return; // a key no date and time has is refused, as the box refuses it
        }
        m_tecleado = nuevo;
        {
            // Unheard by the box, whose sections would read the text half typed.
            const QSignalBlocker callado(edit);
            edit->setText(nuevo);
            edit->setCursorPosition(int(nuevo.size()));
        }
        edit->update();
        e->accept();
        return;
    }
    if (m_tecleado && e->key() == Qt::Key_Escape) {
        m_tecleado.reset();
        load();
        e->accept();
        return;
    }
    // Any other key ends the typing: Enter and Tab take the text, the arrows its value.
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (m_tecleado && enter) {
        const bool ok = commit();
        m_tecleado.reset();
        if (!ok) {
            e->accept();
            return;
        }
    } else if (m_tecleado && e->key() != Qt::Key_Tab && e->key() != Qt::Key_Backtab && !caracter &&
               e->key() != Qt::Key_Shift && e->key() != Qt::Key_Control &&
               e->key() != Qt::Key_Alt) {
        m_tecleado.reset();
        interpretText();
    }
    QDateTimeEdit::keyPressEvent(e);
}

void DBDateTimeEdit::focusOutEvent(QFocusEvent *e)
{
    // Leaving the box takes the typed text, as leaving a date box does; a window over it (a
    // message) shows the box's value again.
    if (m_tecleado && e->reason() != Qt::ActiveWindowFocusReason &&
        e->reason() != Qt::PopupFocusReason) {
        if (!commit())
            load();
    }
    m_tecleado.reset();
    QDateTimeEdit::focusOutEvent(e);
}

QDateTime DBDateTimeEdit::dateTimeFromText(const QString &text) const
{
    QDateTime v;
    if (leeFechaHora(text, &v))
        return v;
    return QDateTimeEdit::dateTimeFromText(text);
}

bool DBDateTimeEdit::commit()
{
    QString shown = text();
    if (shown == textFromDateTime(dateTime()))
        return true;
    // Completed as leaving the box completes it ("15:2" is 15:02); a date alone keeps the hour.
    QString t = shown;
    int pos = t.size();
    if (validate(t, pos) != QValidator::Acceptable) {
        fixup(t);
        pos = t.size();
    }
    QDateTime v;
    if (validate(t, pos) == QValidator::Acceptable)
        v = dateTimeFromText(t);
    else if (QDate dia; sys::parseDate(shown.trimmed(), &dia))
        v = QDateTime(dia, dateTime().time());
    if (!v.isValid()) {
        guarded(this, [&] {
            throw db::Error(
                QStringLiteral("'%1' no es una fecha y hora válida.").arg(shown.trimmed()));
        });
        return false;
    }
    setDateTime(v);
    db::Field *f = field();
    return f && f->AsDateTime() == QDateTime(v.date(), QTime(v.time().hour(), v.time().minute()));
}

void DBDateTimeEdit::load()
{
    m_tecleado.reset();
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
