/*
 * Pushes an override cursor when built and pops it exactly once, on release() or in the
 * destructor, whichever comes first.
 */
#include "HourglassGuard.h"

#include <QCursor>
#include <QGuiApplication>

namespace ui {

HourglassGuard::HourglassGuard(Qt::CursorShape shape)
{
    QGuiApplication::setOverrideCursor(QCursor(shape));
}

HourglassGuard::~HourglassGuard()
{
    release();
}

void HourglassGuard::release()
{
    if (!m_active)
        return;
    m_active = false;
    QGuiApplication::restoreOverrideCursor();
}

} // namespace ui
