#pragma once
// Application-wide key filter: the numeric keypad's decimal key always types ",",
// whatever separator the keyboard layout gives it, so amounts are typed the same everywhere.

#include <QObject>

namespace ui {

class KeypadDecimalFilter : public QObject
{
    Q_OBJECT
public:
    explicit KeypadDecimalFilter(QObject *parent = nullptr);

    // Installs one filter on the application (a second call does nothing).
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace ui
