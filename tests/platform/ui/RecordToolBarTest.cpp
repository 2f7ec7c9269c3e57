/*
 * Checks ui::RecordToolBar, built from a list of button descriptions, and the row that
 * ui::addEditRow makes. Navigation runs both ways: an action moves the dataset, and a move of the
 * dataset enables or disables the actions. Permissions come from a callback asked with an area and
 * a bit.
 */
#include "platform/ui/RecordToolBar.h"
#include "UiTestData.h"
#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/FieldRow.h"

#include <QGridLayout>
#include <QLabel>
#include <gtest/gtest.h>

using namespace uitest;
using ui::RecordCommand;

namespace {
QList<ui::RecordButton> buttons()
{
    return {{RecordCommand::First, QStringLiteral("Primero")},
            {RecordCommand::Prior, QStringLiteral("Anterior")},
            {RecordCommand::Next, QStringLiteral("Siguiente")},
            {RecordCommand::Last, QStringLiteral("Último")},
            {RecordCommand::New, QStringLiteral("&Nuevo"), QStringLiteral("ActionNuevo"),
             QKeySequence(QStringLiteral("Ctrl+N")), QStringLiteral("Nuevo registro"), 10, 1, true},
            {RecordCommand::Save,
             QStringLiteral("&Guardar"),
             QStringLiteral("ActionGuardar"),
             {},
             {},
             10,
             2},
            {RecordCommand::Delete,
             QStringLiteral("&Eliminar"),
             QStringLiteral("ActionEliminar"),
             {},
             {},
             10,
             3},
            {RecordCommand::Close, QStringLiteral("&Cerrar")}};
}
} // namespace

TEST(RecordToolBar, NavigationMovesTheDatasetAndFollowsItsPosition)
{
    // Declared before the bar so that it is destroyed after it, as the bar is bound to its source.
    UiData data;
    ui::RecordToolBar bar(buttons());
    bar.bindNavigation(&data.source());
    auto *first = bar.action(RecordCommand::First);
    auto *next = bar.action(RecordCommand::Next);
    auto *last = bar.action(RecordCommand::Last);
    EXPECT_FALSE(first->isEnabled());
    EXPECT_TRUE(next->isEnabled());
    EXPECT_TRUE(next->execute());
    EXPECT_EQ(data.table().RecNo(), 2);
    EXPECT_TRUE(first->isEnabled());
    last->trigger();
    EXPECT_EQ(data.table().RecNo(), 3);
    EXPECT_FALSE(next->isEnabled());
    // Moves the dataset without the bar, to show that the actions follow the position however it
    // changes.
    data.table().First();
    EXPECT_FALSE(bar.action(RecordCommand::Prior)->isEnabled());
    EXPECT_TRUE(last->isEnabled());
    // Print is not in buttons(), and looking up a command without a button gives null.
    EXPECT_EQ(bar.action(RecordCommand::Print), nullptr);
}

TEST(RecordToolBar, CaptionsNamesAndPermissions)
{
    ui::RecordToolBar bar(buttons());
    // Grants area 10 except bit 3: Save (10, 2) stays visible and Delete (10, 3) is hidden.
    ui::applyPermissions(&bar, [](int area, int bit) { return area == 10 && bit != 3; });
    auto *save = bar.action(RecordCommand::Save);
    EXPECT_EQ(save->text(), QStringLiteral("&Guardar"));
    EXPECT_EQ(save->objectName(), QStringLiteral("ActionGuardar"));
    EXPECT_TRUE(save->isVisible());
    EXPECT_FALSE(bar.action(RecordCommand::Delete)->isVisible());
    EXPECT_EQ(bar.action(RecordCommand::New)->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
    // Close names no area and stays visible, though this callback refuses every area but 10.
    EXPECT_TRUE(bar.action(RecordCommand::Close)->isVisible());
}

TEST(FieldRow, LabelBuddyAndBoundEdit)
{
    UiData data;
    QWidget w;
    auto *grid = new QGridLayout(&w);
    ui::DBEdit *edit = ui::addEditRow(grid, 0, QStringLiteral("&Nombre"), &data.source(),
                                      QStringLiteral("Nombre"), 20);
    // The label goes in column 0 and the edit in column 1 of the given row.
    auto *label = qobject_cast<QLabel *>(grid->itemAtPosition(0, 0)->widget());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->buddy(), edit);
    EXPECT_EQ(grid->itemAtPosition(0, 1)->widget(), edit);
    // The edit already holds the first record's value, though the window was never shown.
    EXPECT_EQ(edit->text(), QStringLiteral("Nombre 1"));
}
