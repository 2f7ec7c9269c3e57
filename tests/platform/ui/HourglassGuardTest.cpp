/*
 * Checks that ui::HourglassGuard sets an override cursor for its scope and takes it back on normal
 * exit, on an exception and on early release. Qt keeps override cursors in one application-wide
 * stack, so a cursor left behind by one test would upset the next.
 */
#include "platform/ui/HourglassGuard.h"

#include <QCursor>
#include <QGuiApplication>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {
bool waiting()
{
    // overrideCursor() is null when the stack is empty, hence the test before shape().
    return QGuiApplication::overrideCursor() &&
           QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
}
} // namespace

TEST(HourglassGuard, ShowsWaitCursorForTheScope)
{
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        ui::HourglassGuard g;
        EXPECT_TRUE(waiting());
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(HourglassGuard, RestoredWhenAnExceptionLeaves)
{
    try {
        ui::HourglassGuard g;
        throw std::runtime_error("fallo");
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(HourglassGuard, NestedAndReleasedEarly)
{
    {
        ui::HourglassGuard outer;
        {
            ui::HourglassGuard inner(Qt::BusyCursor);
            EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
            inner.release();
            EXPECT_TRUE(waiting());
        }
        // The destructor of the released inner guard must not pop a second cursor, or the outer
        // one would be gone here.
        EXPECT_TRUE(waiting());
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
