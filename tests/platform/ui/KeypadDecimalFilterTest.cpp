/*
 * Sends key events to a line edit to check that the keypad's period and comma both type a comma,
 * while the main keyboard's period is left alone. Only the keypad modifier tells the two periods
 * apart.
 */
#include "platform/ui/KeypadDecimalFilter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {
void press(QWidget *w, Qt::Key key, const QString &text, Qt::KeyboardModifiers mods)
{
    // sendEvent delivers before it returns, so both events can live on the stack.
    QKeyEvent down(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &up);
}
} // namespace

TEST(KeypadDecimalFilter, KeypadDecimalTypesComma)
{
    ui::KeypadDecimalFilter::install();
    ui::KeypadDecimalFilter::install(); // once only: one comma per key
    QLineEdit edit;
    edit.show();
    edit.setFocus();
    press(&edit, Qt::Key_1, QStringLiteral("1"), Qt::KeypadModifier);
    press(&edit, Qt::Key_Period, QStringLiteral("."), Qt::KeypadModifier);
    press(&edit, Qt::Key_Comma, QStringLiteral(","), Qt::KeypadModifier);
    press(&edit, Qt::Key_5, QStringLiteral("5"), Qt::KeypadModifier);
    // The main keyboard's period still types a period.
    press(&edit, Qt::Key_Period, QStringLiteral("."), Qt::NoModifier);
    EXPECT_EQ(edit.text(), QStringLiteral("1,,5."));
}
