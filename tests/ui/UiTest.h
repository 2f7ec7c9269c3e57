#pragma once
// Fixture of the picker and frame tests: the application fixture plus a modal hook that
// drives each modal window, and small row builders.

#include "support/AppTest.h"
#include "ui/Modal.h"

#include <QDialog>
#include <functional>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace test {

// Types a text into a box one character at a time, as a user does.
inline void escribe(QLineEdit *edit, const QString &texto)
{
    for (const QChar c : texto) {
        edit->insert(QString(c));
    }
}

// Presses and releases a key on a widget.
inline void tecla(QWidget &w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QCoreApplication::sendEvent(&w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods);
    QCoreApplication::sendEvent(&w, &release);
}

class UiTest : public AppTest
{
protected:
    void TearDown() override
    {
        ui::setModalHook(nullptr);
        AppTest::TearDown();
    }
    // Every modal window shown from now on is given to f instead of a user.
    void conduce(std::function<void(QDialog &)> f) { ui::setModalHook(std::move(f)); }
    void sql(const QString &sentencia, const db::Params &params = {});
};

} // namespace test
