#include "KeypadDecimalFilter.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace ui {

KeypadDecimalFilter::KeypadDecimalFilter(QObject *parent) : QObject(parent) {}

void KeypadDecimalFilter::install()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || app->findChild<KeypadDecimalFilter *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    app->installEventFilter(new KeypadDecimalFilter(app));
}

bool KeypadDecimalFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (!(key->modifiers() & Qt::KeypadModifier))
        return false;
    if (key->key() != Qt::Key_Period && key->key() != Qt::Key_Comma)
        return false;
    if (key->text() == QLatin1String(","))
        return false; // already a comma: nothing to change (and no loop on our own event)

    // The replacement keeps the keypad flag and the other modifiers; only key and text change.
    QKeyEvent comma(key->type(), Qt::Key_Comma, key->modifiers(), key->nativeScanCode(),
                    key->nativeVirtualKey(), key->nativeModifiers(), QStringLiteral(","),
                    key->isAutoRepeat(), key->count());
    // The replacement goes through the normal delivery (parents included), so the original
    // must stop here.
    QCoreApplication::sendEvent(watched, &comma);
    event->accept();
    return true;
}

} // namespace ui
