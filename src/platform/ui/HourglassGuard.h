#pragma once
// Shows the wait cursor for the life of a scope; the previous cursor comes back when the
// scope ends, also when an exception leaves it.

#include <Qt>

namespace ui {

class HourglassGuard
{
public:
    explicit HourglassGuard(Qt::CursorShape shape = Qt::WaitCursor);
    ~HourglassGuard();
    HourglassGuard(const HourglassGuard &) = delete;
    HourglassGuard &operator=(const HourglassGuard &) = delete;

    // Gives the normal cursor back before the scope ends (idempotent).
    void release();

private:
    bool m_active = true;
};

} // namespace ui
