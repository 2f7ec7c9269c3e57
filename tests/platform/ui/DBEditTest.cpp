/*
 * Checks how DBEdit and its dataset hand text to each other. Typing opens an edit on the dataset
 * and leaves the text pending in the control; Return, leaving the control or a Post writes it to
 * the field, and Escape drops it. In the other direction, a move, a cancel or a change of the
 * field refreshes what the control shows. Window supplies a second control to take the focus,
 * since entering and leaving the edit drive much of this.
 */
#include "platform/ui/DBEdit.h"
#include "UiTestData.h"
#include "platform/db/Dataset.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QApplication>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace uitest;

namespace {
// A window with the edit under test and a second control to move the focus to.
struct Window
{
    // Owns edit and other as child widgets. Tests declare the source before the window, so the
    // edit is destroyed first.
    QWidget w;
    ui::DBEdit *edit;
    QLineEdit *other;
    Window(db::DataSource *source, const QString &field)
    {
        auto *lay = new QVBoxLayout(&w);
        edit = new ui::DBEdit(source, field, &w);
        other = new QLineEdit(&w);
        lay->addWidget(edit);
        lay->addWidget(other);
        w.show();
        w.activateWindow();
        QApplication::processEvents();
        other->setFocus();
        QApplication::processEvents();
    }
    void focusEdit()
    {
        edit->setFocus();
        QApplication::processEvents();
        // Without the focus, leave() would cause no focus change in the edit, and later failures
        // would point at the wrong cause.
        EXPECT_TRUE(edit->hasFocus());
    }
    void leave()
    {
        other->setFocus();
        QApplication::processEvents();
    }
};
} // namespace

TEST(DBEdit, TypingStartsEditingAndWritesTheField)
{
    UiData data;
    Window win(&data.source(), QStringLiteral("Nombre"));
    EXPECT_EQ(win.edit->text(), QStringLiteral("Nombre 1"));
    win.focusEdit();
    win.edit->selectAll();
    typeText(win.edit, QStringLiteral("García"));
    EXPECT_EQ(data.table().State(), db::DatasetState::Edit);
    EXPECT_TRUE(win.edit->pending());
    // Return writes the field while the focus stays in the edit.
    pressKey(win.edit, Qt::Key_Return);
    EXPECT_EQ(data.table().FieldByName(QStringLiteral("Nombre")).AsString(),
              QStringLiteral("García"));
    data.table().Post();
    EXPECT_EQ(data.stored(1, QStringLiteral("Nombre")).toString(), QStringLiteral("García"));
}

TEST(DBEdit, NoEditWithoutAutoEditOrOnReadOnlyControls)
{
    struct Case
    {
        const char *name;
        bool autoEdit, sourceEnabled, controlReadOnly;
    };
    // Each row blocks editing by one switch alone; the third leaves auto-edit and the source on,
    // so only the control's own flag can refuse. The record's text is expected even with the
    // source disabled.
    const Case cases[] = {{"auto-edit off", false, true, false},
                          {"source disabled", true, false, false},
                          {"read-only control", true, true, true}};
    for (const Case &c : cases) {
        UiData data;
        data.source().SetAutoEdit(c.autoEdit);
        data.source().SetEnabled(c.sourceEnabled);
        Window win(&data.source(), QStringLiteral("Nombre"));
        win.edit->setFieldReadOnly(c.controlReadOnly);
        win.focusEdit();
        typeText(win.edit, QStringLiteral("x"));
        win.leave();
        EXPECT_EQ(data.table().State(), db::DatasetState::Browse) << c.name;
        EXPECT_EQ(win.edit->text(), QStringLiteral("Nombre 1")) << c.name;
        EXPECT_EQ(data.stored(1, QStringLiteral("Nombre")).toString(), QStringLiteral("Nombre 1"));
    }
}

TEST(DBEdit, AutoEditOffStillTypesWhileTheDatasetIsEditing)
{
    UiData data;
    data.source().SetAutoEdit(false);
    Window win(&data.source(), QStringLiteral("Nombre"));
    // Auto-edit governs only whether typing may open an edit; this one is opened by the program,
    // so the typed text is accepted.
    data.table().Edit();
    win.focusEdit();
    win.edit->selectAll();
    typeText(win.edit, QStringLiteral("Pérez"));
    win.leave();
    EXPECT_EQ(data.table().FieldByName(QStringLiteral("Nombre")).AsString(),
              QStringLiteral("Pérez"));
}

TEST(DBEdit, RefusedValueShowsTheErrorAndKeepsTheOldOne)
{
    UiData data;
    BoxRecorder boxes;
    Window win(&data.source(), QStringLiteral("Importe"));
    win.focusEdit();
    win.edit->selectAll();
    typeText(win.edit, QStringLiteral("12x"));
    win.leave();
    ASSERT_EQ(boxes.texts.size(), 1);
    // The message quotes the refused text, and the edit goes back to the field's 1,50 instead of
    // keeping 12x pending.
    EXPECT_TRUE(boxes.texts.first().contains(QStringLiteral("12x")));
    EXPECT_DOUBLE_EQ(data.table().FieldByName(QStringLiteral("Importe")).AsFloat(), 1.5);
    EXPECT_EQ(win.edit->text(), QStringLiteral("1,50"));
    EXPECT_FALSE(win.edit->pending());
}

TEST(DBEdit, DisplayTextUnfocusedAndEditTextFocused)
{
    UiData data;
    Window win(&data.source(), QStringLiteral("Importe"));
    data.table().Edit();
    // The display text groups thousands and pads to two decimals, 1.234,50; the edit text does
    // neither, 1234,5. Entering and leaving the control switches between them.
    data.table().FieldByName(QStringLiteral("Importe")).SetAsFloat(1234.5);
    EXPECT_EQ(win.edit->text(), QStringLiteral("1.234,50"));
    win.focusEdit();
    EXPECT_EQ(win.edit->text(), QStringLiteral("1234,5"));
    win.edit->selectAll();
    typeText(win.edit, QStringLiteral("2500,25"));
    win.leave();
    EXPECT_EQ(win.edit->text(), QStringLiteral("2.500,25"));
    EXPECT_DOUBLE_EQ(data.table().FieldByName(QStringLiteral("Importe")).AsFloat(), 2500.25);
}

TEST(DBEdit, PostWritesTextStillBeingTyped)
{
    // A save from the tool bar leaves the focus in the edit: the post takes the typed text.
    UiData data;
    Window win(&data.source(), QStringLiteral("Nombre"));
    win.focusEdit();
    win.edit->selectAll();
    typeText(win.edit, QStringLiteral("Sin salir"));
    data.table().Post();
    EXPECT_EQ(data.stored(1, QStringLiteral("Nombre")).toString(), QStringLiteral("Sin salir"));
}

TEST(DBEdit, PostStopsWhenTheTypedTextIsRefused)
{
    UiData data;
    BoxRecorder boxes;
    Window win(&data.source(), QStringLiteral("Importe"));
    win.focusEdit();
    win.edit->selectAll();
    typeText(win.edit, QStringLiteral("abc"));
    // Post takes the control's text first. The refusal is shown once in a box and db::Abort then
    // stops the post, so the record stays in edit and can be corrected.
    EXPECT_THROW(data.table().Post(), db::Abort);
    EXPECT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(data.table().State(), db::DatasetState::Edit);
}

TEST(DBEdit, FollowsScrollAndCancel)
{
    UiData data;
    Window win(&data.source(), QStringLiteral("Nombre"));
    data.table().Next();
    EXPECT_EQ(win.edit->text(), QStringLiteral("Nombre 2"));
    win.focusEdit();
    win.edit->selectAll();
    typeText(win.edit, QStringLiteral("Otro"));
    // Leaving writes Otro to the field, so Cancel has to restore the field and the edit has to
    // show it again.
    win.leave();
    data.table().Cancel();
    EXPECT_EQ(win.edit->text(), QStringLiteral("Nombre 2"));
    // A closed dataset has no record to show: the edit empties and accepts no typing.
    data.table().Close();
    EXPECT_EQ(win.edit->text(), QString());
    EXPECT_TRUE(win.edit->isReadOnly());
}

TEST(DBEdit, EscapeDropsTheTypedText)
{
    UiData data;
    Window win(&data.source(), QStringLiteral("Nombre"));
    win.focusEdit();
    win.edit->selectAll();
    typeText(win.edit, QStringLiteral("Nada"));
    pressKey(win.edit, Qt::Key_Escape);
    EXPECT_EQ(win.edit->text(), QStringLiteral("Nombre 1"));
    // Leaving after Escape must not write the dropped text after all.
    win.leave();
    EXPECT_EQ(data.table().FieldByName(QStringLiteral("Nombre")).AsString(),
              QStringLiteral("Nombre 1"));
}

TEST(DBEdit, ReadOnlyQueryIsNeverEdited)
{
    UiData data;
    BoxRecorder boxes;
    db::Query q(&data.database(), QStringLiteral("SELECT Codigo, Nombre FROM UiPrueba"));
    db::DataSource source(&q);
    q.Open();
    Window win(&source, QStringLiteral("Nombre"));
    EXPECT_TRUE(win.edit->isReadOnly());
    win.focusEdit();
    // The key must be ignored silently: the empty box list shows that typing over a query that
    // can't be edited is not reported as an error.
    typeText(win.edit, QStringLiteral("x"));
    win.leave();
    EXPECT_EQ(q.State(), db::DatasetState::Browse);
    EXPECT_TRUE(boxes.texts.isEmpty());
}
