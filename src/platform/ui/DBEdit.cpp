#include "DBEdit.h"

#include "ErrorReport.h"
#include "FieldLink.h"
#include "FieldRow.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/sys/Formats.h"

#include <QApplication>
#include <QDateTime>
#include <algorithm>
#include <QKeyEvent>
#include <QLabel>

namespace ui {

namespace {

// Keys that change the text of a line edit.
bool isEditingKey(QKeyEvent *e)
{
    if (e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut) ||
        e->matches(QKeySequence::Undo) || e->matches(QKeySequence::Redo) ||
        e->matches(QKeySequence::DeleteStartOfWord) || e->matches(QKeySequence::DeleteEndOfWord) ||
        e->matches(QKeySequence::DeleteEndOfLine))
        return true;
    if (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete)
        return true;
    const QString t = e->text();
    return !t.isEmpty() && t.at(0).isPrint() &&
           !(e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
}

// The caption a user reads for a control: the label whose buddy is the control or one of the
// boxes holding it, nearest first; empty when it has none.
QString rotuloVisible(QWidget *control)
{
    const QWidget *ventana = control->window();
    for (QWidget *w = control; w && w != ventana; w = w->parentWidget()) {
        QWidget *padre = w->parentWidget();
        if (!padre)
            break;
        for (QLabel *l : padre->findChildren<QLabel *>())
            if (l->buddy() == w) {
                QString rotulo = l->text().remove(QLatin1Char('&')).trimmed();
                if (rotulo.endsWith(QLatin1Char(':')))
                    rotulo.chop(1);
                if (!rotulo.isEmpty())
                    return rotulo;
            }
    }
    return {};
}

} // namespace

QString fieldEditText(const db::Field &f)
{
    // A field with a text handler edits the text it shows, which its set-text handler reads.
    if (f.OnGetText)
        return f.DisplayText();
    if (f.DataType() == db::FieldType::Currency && db::currencyHandlers().text)
        return db::currencyHandlers().text(f, false);
    return f.AsString();
}

DBEdit::DBEdit(QWidget *parent) : QLineEdit(parent), m_link(new FieldLink(this))
{
    init();
}

DBEdit::DBEdit(db::DataSource *source, const QString &fieldName, QWidget *parent)
    : QLineEdit(parent), m_link(new FieldLink(this))
{
    init();
    m_link->setFieldName(fieldName);
    m_link->setDataSource(source);
}

void DBEdit::init()
{
    connect(m_link, &FieldLink::reload, this, &DBEdit::load);
    connect(m_link, &FieldLink::updateRecord, this, [this] {
        if (m_pending && !commit())
            throw db::Abort{};
    });
    connect(m_link, &FieldLink::stateChanged, this, &DBEdit::updateReadOnly);
    connect(this, &QLineEdit::textEdited, this, &DBEdit::onTextEdited);
    load();
    updateReadOnly();
}

void DBEdit::setDataSource(db::DataSource *source)
{
    m_link->setDataSource(source);
}

db::DataSource *DBEdit::dataSource() const
{
    return m_link->dataSource();
}

void DBEdit::setDataField(const QString &fieldName)
{
    m_link->setFieldName(fieldName);
}

QString DBEdit::dataField() const
{
    return m_link->fieldName();
}

void DBEdit::setFieldReadOnly(bool on)
{
    m_link->setReadOnly(on);
}

bool DBEdit::fieldReadOnly() const
{
    return m_link->readOnly();
}

db::Field *DBEdit::field() const
{
    return m_link->field();
}

QString DBEdit::editText(const db::Field &f) const
{
    return fieldEditText(f);
}

void DBEdit::storeText(db::Field &f, const QString &text)
{
    f.SetText(text);
}

void DBEdit::load()
{
    if (m_committing)
        return;
    db::Field *f = field();
    QString text;
    if (f) {
        text = hasFocus() ? editText(*f) : f->DisplayText();
        setAlignment(db::isNumericType(f->DataType()) ? Qt::AlignRight | Qt::AlignVCenter
                                                      : Qt::AlignLeft | Qt::AlignVCenter);
        // Setting the length again would drop the selection.
        if (f->DataType() == db::FieldType::String && f->Size() > 0 && maxLength() != f->Size())
            setMaxLength(f->Size());
    }
    // Wide digits throughout (2 and 8), in the field's own display format.
    QString muestra;
    if (f && !f->OnGetText) {
        const QDate dia(2028, 12, 28);
        const QTime hora(22, 28, 28);
        switch (f->DataType()) {
        case db::FieldType::Date:
            muestra = f->DisplayTextOf(dia);
            break;
        case db::FieldType::Time:
            muestra = f->DisplayTextOf(hora);
            break;
        case db::FieldType::DateTime:
            muestra = f->DisplayTextOf(QDateTime(dia, hora));
            break;
        default:
            break;
        }
    }
    if (muestra != m_muestra) {
        m_muestra = muestra;
        updateGeometry();
    }
    m_loading = true;
    if (text != QLineEdit::text())
        setText(text);
    m_loading = false;
    m_pending = false;
    setModified(false);
}

QSize DBEdit::sizeHint() const
{
    QSize s = QLineEdit::sizeHint();
    if (!m_muestra.isEmpty())
        s.setWidth(std::max(s.width(), editWidthFor(this, m_muestra)));
    return s;
}

QSize DBEdit::minimumSizeHint() const
{
    QSize s = QLineEdit::minimumSizeHint();
    if (!m_muestra.isEmpty())
        s.setWidth(std::max(s.width(), editWidthFor(this, m_muestra)));
    return s;
}

void DBEdit::updateReadOnly()
{
    setReadOnly(!m_link->canModify());
}

bool DBEdit::ensureEditing()
{
    if (m_link->editing())
        return true;
    bool ok = false;
    guarded(this, [&] { ok = m_link->edit(); });
    updateReadOnly();
    return ok;
}

void DBEdit::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape && m_pending) {
        reset();
        selectAll();
        e->accept();
        return;
    }
    if (!isReadOnly() && isEditingKey(e) && !ensureEditing()) {
        QApplication::beep();
        e->accept();
        return;
    }
    // Enter writes the text before the line edit tells returnPressed and editingFinished.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && m_pending)
        commit();
    QLineEdit::keyPressEvent(e);
}

void DBEdit::onTextEdited(const QString &text)
{
    if (m_loading)
        return;
    if (!m_link->editing()) {
        // A change that did not come through the keyboard (context menu, drop).
        if (!ensureEditing()) {
            load();
            return;
        }
        m_loading = true;
        setText(text);
        m_loading = false;
    }
    m_pending = true;
}

void DBEdit::focusInEvent(QFocusEvent *e)
{
    if (!m_pending)
        load();
    QLineEdit::focusInEvent(e);
}

void DBEdit::focusOutEvent(QFocusEvent *e)
{
    // The typed text is written before the line edit tells that editing finished: whoever
    // hears it reads the field as the user left it.
    if (m_pending)
        commit();
    else
        load();
    QLineEdit::focusOutEvent(e);
}

bool DBEdit::commit()
{
    if (!m_pending)
        return true;
    // The refusal's message takes the focus from the edit while this write is still going
    // on: the value is told once.
    if (m_committing)
        return false;
    db::Field *f = field();
    if (!f || !ensureEditing()) {
        load();
        return false;
    }
    const QString typed = text();
    // A field without a caption of its own is named in messages by the one the user reads:
    // the label of the edit, or of the box that holds it (a date and its time under one
    // caption).
    if (f->DisplayLabel() == f->FieldName())
        if (const QString rotulo = rotuloVisible(this); !rotulo.isEmpty())
            f->SetDisplayLabel(rotulo);
    bool ok = false;
    m_committing = true;
    ok = guarded(this, [&] { storeText(*f, typed); });
    m_committing = false;
    // Written or refused, the control shows what the field now holds.
    load();
    if (ok)
        emit fieldWritten();
    return ok;
}

void DBEdit::reset()
{
    m_pending = false;
    load();
}

} // namespace ui
