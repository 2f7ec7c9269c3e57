/*
 * Holds typed text apart from the field until it is committed. A key or a paste that would change
 * the text first has the dataset put in edit; the change then sets m_pending, and commit() writes
 * it when the focus leaves or the link emits updateRecord. load() goes the other way, from the
 * field to the editor. m_loading keeps load()'s own change from counting as typing, and
 * m_committing holds off reloads and a second commit during a write.
 */
#include "DBMemo.h"

#include "ErrorReport.h"
#include "FieldLink.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"

#include <QApplication>
#include <QKeyEvent>

namespace ui {

DBMemo::DBMemo(QWidget *parent) : QPlainTextEdit(parent), m_link(new FieldLink(this))
{
    init();
}

DBMemo::DBMemo(db::DataSource *source, const QString &fieldName, QWidget *parent)
    : QPlainTextEdit(parent), m_link(new FieldLink(this))
{
    init();
    m_link->setFieldName(fieldName);
    m_link->setDataSource(source);
}

void DBMemo::init()
{
    setTabChangesFocus(true);
    connect(m_link, &FieldLink::reload, this, &DBMemo::load);
    // A refused commit becomes an Abort thrown back through the signal, so the record's update
    // does not go on without the typed text.
    connect(m_link, &FieldLink::updateRecord, this, [this] {
        if (m_pending && !commit())
            throw db::Abort{};
    });
    connect(m_link, &FieldLink::stateChanged, this, &DBMemo::updateReadOnly);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_loading)
            m_pending = true;
    });
    load();
    updateReadOnly();
}

void DBMemo::setDataSource(db::DataSource *source)
{
    m_link->setDataSource(source);
}

void DBMemo::setDataField(const QString &fieldName)
{
    m_link->setFieldName(fieldName);
}

void DBMemo::setFieldReadOnly(bool on)
{
    m_link->setReadOnly(on);
}

db::Field *DBMemo::field() const
{
    return m_link->field();
}

void DBMemo::load()
{
    // A reload set off by the write itself must not replace the text halfway; commit() calls
    // load() once the write is over.
    if (m_committing)
        return;
    db::Field *f = field();
    const QString text = f ? f->AsString() : QString();
    m_loading = true;
    // Setting equal text again would send the cursor to the start and drop the undo history.
    if (text != toPlainText())
        setPlainText(text);
    m_loading = false;
    m_pending = false;
}

void DBMemo::updateReadOnly()
{
    setReadOnly(!m_link->canModify());
}

bool DBMemo::ensureEditing()
{
    if (m_link->editing())
        return true;
    bool ok = false;
    guarded(this, [&] { ok = m_link->edit(); });
    updateReadOnly();
    return ok;
}

void DBMemo::keyPressEvent(QKeyEvent *e)
{
    // Keys that would alter the text. Arrows and Ctrl+C do not match, so moving about and copying
    // start no edit.
    const bool changes = e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut) ||
                         e->matches(QKeySequence::Undo) || e->matches(QKeySequence::Redo) ||
                         e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete ||
                         e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter ||
                         (!e->text().isEmpty() && e->text().at(0).isPrint() &&
                          !(e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)));
    if (e->key() == Qt::Key_Escape && m_pending) {
        reset();
        e->accept();
        return;
    }
    if (!isReadOnly() && changes && !ensureEditing()) {
        QApplication::beep();
        e->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void DBMemo::insertFromMimeData(const QMimeData *source)
{
    if (!ensureEditing())
        return;
    QPlainTextEdit::insertFromMimeData(source);
}

void DBMemo::focusOutEvent(QFocusEvent *e)
{
    QPlainTextEdit::focusOutEvent(e);
    if (m_pending)
        commit();
}

bool DBMemo::commit()
{
    if (!m_pending)
        return true;
    // A refusal's message takes the focus while this write goes on: told once.
    if (m_committing)
        return false;
    db::Field *f = field();
    // With no field, or when the edit is refused, the typed text is given up and the field's value
    // comes back.
    if (!f || !ensureEditing()) {
        m_pending = false;
        load();
        return false;
    }
    const QString typed = toPlainText();
    m_committing = true;
    const bool ok = guarded(this, [&] { f->SetAsString(typed); });
    // Lowered before load(), which would otherwise return at once. After a refusal the typed text
    // is replaced by the field's.
    m_committing = false;
    m_pending = false;
    load();
    return ok;
}

void DBMemo::reset()
{
    m_pending = false;
    load();
}

} // namespace ui
