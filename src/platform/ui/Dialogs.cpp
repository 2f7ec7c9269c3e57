/*
 * Puts up the message boxes and turns the button pressed into a Button flag. message() blocks
 * until the answer, while messageWithoutWaiting() returns the open box and hands the answer to a
 * callback. Both settle caption and text through the same helpers and try the hook first, so that
 * with a hook set no box is built. The one-line functions are message() with a fixed icon and
 * buttons, and warningAfterAction() puts its warning off until the mouse buttons are up. The hook
 * and the awaited flag are function statics shared by all callers.
 */
#include "Dialogs.h"
#include "AvisoSinEspera.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QPushButton>
#include <array>

namespace ui {

namespace {
// Built on first use, so it is ready whenever setAnswerHook first runs. An empty function means
// real boxes.
AnswerHook &hook()
{
    static AnswerHook h;
    return h;
}
// False just while the hook answers for messageWithoutWaiting(), so that a hook can call
// answerIsAwaited() to tell such a box from a blocking one.
bool &awaited()
{
    static bool a = true;
    return a;
}
} // namespace

void setAnswerHook(AnswerHook h)
{
    hook() = std::move(h);
}

QString textoErrorSinDescripcion()
{
    return QStringLiteral("Se ha producido un error inesperado y no se dispone de su "
                          "descripción. Lo que estaba haciendo no se ha completado.");
}

namespace {

QString captionFor(const QString &title)
{
    return title.isEmpty() ? QApplication::applicationDisplayName() : title;
}

// A box is never shown without words: an error that brought none still says so.
QString shownText(const QString &text, const QString &content)
{
    // A blank text is replaced only when the content is blank too: with content "Row 3" an empty
    // text stays empty, since the box already says something.
    return text.trimmed().isEmpty() && content.trimmed().isEmpty() ? textoErrorSinDescripcion()
                                                                   : text;
}

// The box with its Spanish buttons; byButton[b] is the button of each Button flag given.
using ButtonsOf = std::array<QAbstractButton *, 16>;

// Writes only the slots of the flags present in buttons, so byButton must come in filled with
// nulls.
void buildBox(QMessageBox &box, Icon icon, const QString &caption, const QString &text, int buttons,
              const QString &content, ButtonsOf &byButton)
{
    box.setWindowTitle(caption);
    box.setText(text);
    if (!content.isEmpty())
        box.setInformativeText(content);
    switch (icon) {
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    struct Pair
    {
        Button b;
        const char *text;
        QMessageBox::ButtonRole role;
    };
    const Pair pairs[] = {{Yes, "&Sí", QMessageBox::YesRole},
                          {No, "&No", QMessageBox::NoRole},
                          {Ok, "Aceptar", QMessageBox::AcceptRole},
                          {Cancel, "Cancelar", QMessageBox::RejectRole}};
    // The flag's value is the index: Yes | No is 12 and fills slots 4 and 8. The highest flag
    // looked up here is No (8), which fits the 16 slots; Close (16) would not, and has no button
    // of its own.
    for (const auto &p : pairs)
        if (buttons & p.b)
            byButton[p.b] = box.addButton(QString::fromUtf8(p.text), p.role);
}

// Answers Close when the clicked button is none of those that buildBox added.
int clickedOf(const QMessageBox &box, const ButtonsOf &byButton)
{
    QAbstractButton *clicked = box.clickedButton();
    // The first test matters: a flag not asked for has a null slot, and clickedButton() is null
    // when nothing was clicked, so comparing alone would answer Yes for a box that has no such
    // button.
    for (int b : {Yes, No, Ok, Cancel})
        if (byButton[b] && byButton[b] == clicked)
            return b;
    return Close;
}

} // namespace

int message(Icon icon, const QString &text, int buttons, QWidget *parent, const QString &title,
            const QString &content)
{
    const QString caption = captionFor(title);
    const QString shown = shownText(text, content);
    // The hook gets the caption and text already settled, just as the box would show them. Its
    // answer is returned as it is, without checking it against buttons.
    if (hook())
        return hook()(MessageRequest{icon, caption, shown, buttons, content});

    QMessageBox box(parent);
    ButtonsOf byButton{};
    buildBox(box, icon, caption, shown, buttons, content, byButton);
    box.exec();
    return clickedOf(box, byButton);
}

QWidget *messageWithoutWaiting(Icon icon, const QString &text, int buttons, QWidget *parent,
                               std::function<void(int)> answered)
{
    const QString caption = captionFor({});
    const QString shown = shownText(text, {});
    if (hook()) {
        // The hook answers inside this call, so answered runs before the function returns, and the
        // caller gets nullptr because there is no box to keep.
        awaited() = false;
        const int b = hook()(MessageRequest{icon, caption, shown, buttons, {}});
        awaited() = true;
        if (answered)
            answered(b);
        return nullptr;
    }
    auto *box = new QMessageBox(parent);
    // The box deletes itself once closed, so a caller that keeps the returned pointer needs one
    // that notices the deletion (a QPointer).
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    ButtonsOf byButton{};
    buildBox(*box, icon, caption, shown, buttons, {}, byButton);
    // byButton is captured by copy because the local one is gone when the user answers. The box
    // can still be read here, since delete-on-close puts the deletion off to the event loop.
    QObject::connect(box, &QDialog::finished, box, [box, byButton, answered] {
        if (answered)
            answered(clickedOf(*box, byButton));
    });
    box->show();
    return box;
}

void setMessageText(QWidget *box, const QString &text)
{
    // A null pointer or a widget of another class is left alone. A blank text becomes the stock
    // sentence here too.
    if (auto *b = qobject_cast<QMessageBox *>(box))
        b->setText(shownText(text, {}));
}

bool answerIsAwaited()
{
    return awaited();
}

void info(const QString &text, QWidget *parent)
{
    message(Icon::Information, text, Ok, parent);
}

void warning(const QString &text, QWidget *parent)
{
    message(Icon::Warning, text, Ok, parent);
}

namespace {

// Waits for the mouse buttons to come up, then for the events their release posted.
class EsperaSoltar : public QObject
{
public:
    // Watches the events of the whole application, since the release may go to any widget. The
    // application owns the object, which otherwise deletes itself in sigue().
    EsperaSoltar(const QString &text, QWidget *parent)
        : QObject(QCoreApplication::instance()), m_text(text), m_parent(parent)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *e) override
    {
        // One release can pass an application-wide filter more than once (for the window, then for
        // the widget); m_soltado keeps that down to one pending call of sigue().
        if (e->type() == QEvent::MouseButtonRelease && !m_soltado) {
            m_soltado = true;
            // After the release has been delivered (and the click it makes has run).
            QTimer::singleShot(0, this, [this] { sigue(); });
        }
        // The event is never swallowed: the release must reach its widget for the click to happen.
        return false;
    }
    void sigue()
    {
        // Made ready for another round first: if a second button is still down, the filter stays
        // and the next release calls here again.
        m_soltado = false;
        if (QGuiApplication::mouseButtons() != Qt::NoButton)
            return;
        // Removed before the box opens, because warning() runs an event loop of its own, and a
        // release inside it would start sigue() again and show the warning twice.
        QCoreApplication::instance()->removeEventFilter(this);
        if (m_parent)
            warning(m_text, m_parent);
        deleteLater();
    }

private:
    QString m_text;
    QPointer<QWidget> m_parent;
    bool m_soltado = false;
};

} // namespace

void warningAfterAction(const QString &text, QWidget *parent)
{
    if (QGuiApplication::mouseButtons() != Qt::NoButton) {
        new EsperaSoltar(text, parent);
        return;
    }
    // With no button down (a field left with Tab, say) it is enough to let the current event
    // finish.
    QPointer<QWidget> p(parent);
    QTimer::singleShot(0, parent, [text, p] {
        if (p)
            warning(text, p);
    });
}

void error(const QString &text, QWidget *parent)
{
    message(Icon::Error, text, Ok, parent);
}

bool confirm(const QString &text, QWidget *parent)
{
    // Whatever is not Yes counts as a refusal, a closed box included.
    return message(Icon::Question, text, Yes | No, parent) == Yes;
}

} // namespace ui
