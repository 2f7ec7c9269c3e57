/*
 * Checks the data-bound check box, date, combo, memo, picture and label against a test table. Each
 * test builds UiData, binds a control to its source and a field, and puts it in a Host window.
 * Results are read from what the control shows, from the dataset's field and state, and, after
 * Post, from the stored row. The date and memo tests call leave() before looking at the field,
 * because typed text is written when the focus goes. UiData is declared before Host, so the
 * control is destroyed while its source still exists.
 */
#include "UiTestData.h"
#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBImage.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/DBText.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace uitest;

namespace {
// Shows a control in an active window with a second widget to move the focus to.
struct Host
{
    // Owns the control and other as child widgets, so tests allocate the control with new and
    // don't delete it.
    QWidget w;
    QLineEdit *other;
    explicit Host(QWidget *control)
    {
        auto *lay = new QVBoxLayout(&w);
        control->setParent(&w);
        lay->addWidget(control);
        other = new QLineEdit(&w);
        lay->addWidget(other);
        w.show();
        // A widget has keyboard focus only in the active window, so the activation is processed
        // before setFocus is called.
        w.activateWindow();
        QApplication::processEvents();
        // Parks the focus away from the control under test, so that focus() later causes a real
        // focus change.
        other->setFocus();
        QApplication::processEvents();
    }
    void focus(QWidget *c)
    {
        c->setFocus();
        QApplication::processEvents();
    }
    void leave()
    {
        other->setFocus();
        QApplication::processEvents();
    }
};
} // namespace

TEST(DBCheckBox, ClicksWriteOneAndZero)
{
    UiData data;
    auto *box =
        new ui::DBCheckBox(QStringLiteral("Activo"), &data.source(), QStringLiteral("Activo"));
    Host host(box);
    EXPECT_FALSE(box->isChecked());
    box->click();
    EXPECT_EQ(data.table().State(), db::DatasetState::Edit);
    EXPECT_TRUE(box->isChecked());
    data.table().Post();
    EXPECT_EQ(data.stored(1, QStringLiteral("Activo")).toInt(), 1);
    box->click();
    data.table().Post();
    EXPECT_EQ(data.stored(1, QStringLiteral("Activo")).toInt(), 0);
    EXPECT_FALSE(box->isChecked());
}

TEST(DBCheckBox, NullShowsUncheckedAndReadOnlyDoesNotChange)
{
    UiData data;
    // The NULL is written behind the dataset's back, hence the Refresh; Next below moves to that
    // record, code 2.
    data.database().exec(QStringLiteral("UPDATE UiPrueba SET Activo = NULL WHERE Codigo = 2"));
    data.table().Refresh();
    auto *box =
        new ui::DBCheckBox(QStringLiteral("Activo"), &data.source(), QStringLiteral("Activo"));
    Host host(box);
    data.table().Next();
    EXPECT_FALSE(box->isChecked());
    data.source().SetAutoEdit(false);
    // With auto-edit off and the dataset in Browse, the click must not show on screen either, or
    // the box would display a value the field lacks.
    box->click();
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(data.table().State(), db::DatasetState::Browse);
}

TEST(DBDateEdit, TypedDatesEmptyAndRefusedText)
{
    struct Case
    {
        const char *typed;
        QDate stored; // null: NULL in the field
        bool refused;
    };
    // Day comes before month and a two-digit year lands in this century: 1/2/24 is 1 February
    // 2024. The two refused texts, an impossible date and a word, expect the 15 June 2020 set
    // below, which the field held before the typing.
    const Case cases[] = {
        {"31/12/2023", QDate(2023, 12, 31), false}, {"1/2/24", QDate(2024, 2, 1), false},
        {"5-3-2022", QDate(2022, 3, 5), false},     {"", QDate(), false},
        {"32/13/2023", QDate(2020, 6, 15), true},   {"mañana", QDate(2020, 6, 15), true}};
    for (const Case &c : cases) {
        UiData data;
        data.database().exec(
            QStringLiteral("UPDATE UiPrueba SET Fecha = '2020-06-15' WHERE Codigo = 1"));
        data.table().Refresh();
        BoxRecorder boxes;
        auto *date = new ui::DBDateEdit(&data.source(), QStringLiteral("Fecha"));
        Host host(date);
        EXPECT_EQ(date->lineEdit()->text(), QStringLiteral("15/06/2020"));
        host.focus(date->lineEdit());
        date->lineEdit()->selectAll();
        // Typing nothing would leave the selected text in place, so the empty case deletes it with
        // a key.
        if (*c.typed)
            typeText(date->lineEdit(), QString::fromUtf8(c.typed));
        else
            pressKey(date->lineEdit(), Qt::Key_Delete);
        host.leave();
        const db::Field &f = data.table().FieldByName(QStringLiteral("Fecha"));
        // A refused text is reported in one message box on leaving; accepted ones, the empty text
        // included, show none.
        EXPECT_EQ(boxes.texts.size(), c.refused ? 1 : 0) << c.typed;
        if (c.stored.isNull())
            EXPECT_TRUE(f.IsNull()) << c.typed;
        else
            EXPECT_EQ(f.AsDate(), c.stored) << c.typed;
        data.table().Post();
        const QVariant v = data.stored(1, QStringLiteral("Fecha"));
        EXPECT_EQ(v.isNull(), c.stored.isNull()) << c.typed;
    }
}

TEST(DBDateEdit, PickedDateAndCalendarFollowRights)
{
    UiData data;
    auto *date = new ui::DBDateEdit(&data.source(), QStringLiteral("Fecha"));
    Host host(date);
    EXPECT_TRUE(date->pickDate(QDate(2024, 2, 29)));
    EXPECT_EQ(date->lineEdit()->text(), QStringLiteral("29/02/2024"));
    // A null QDate clears the field and counts as success, unlike a pick that isn't allowed.
    EXPECT_TRUE(date->pickDate(QDate()));
    EXPECT_TRUE(data.table().FieldByName(QStringLiteral("Fecha")).IsNull());
    // Ends the edit begun by the picks, so the refusal below is tested from Browse.
    data.table().Cancel();
    data.source().SetAutoEdit(false);
    EXPECT_FALSE(date->pickDate(QDate(2024, 1, 1)));
    date->setFieldReadOnly(true);
    EXPECT_FALSE(date->calendarButton()->isEnabled());
    EXPECT_EQ(data.table().State(), db::DatasetState::Browse);
}

TEST(DBComboBox, NameValuePairsStoreTheValue)
{
    UiData data;
    auto *combo = new ui::DBComboBox(&data.source(), QStringLiteral("Motivo"));
    // The last pair has index 2 but value 3, so storing the index instead of the value would show
    // up below.
    combo->setNameValueItems({QStringLiteral("No especificado=0"),
                              QStringLiteral("Reemplazo (nulo)=1"),
                              QStringLiteral("Impago (baja)=3")});
    Host host(combo);
    EXPECT_EQ(combo->currentIndex(), -1); // NULL: nothing chosen
    EXPECT_TRUE(combo->choose(2));
    EXPECT_EQ(data.table().FieldByName(QStringLiteral("Motivo")).AsInteger(), 3);
    data.table().Post();
    EXPECT_EQ(data.stored(1, QStringLiteral("Motivo")).toInt(), 3);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Impago (baja)"));
    data.table().Next();
    // The next record's Motivo is NULL, so the earlier choice must not linger when the dataset
    // moves.
    EXPECT_EQ(combo->currentIndex(), -1);
    data.table().Prior();
    EXPECT_EQ(combo->currentText(), QStringLiteral("Impago (baja)"));
}

TEST(DBComboBox, FixedItemsAndNoEditWhenRefused)
{
    UiData data;
    auto *combo = new ui::DBComboBox(&data.source(), QStringLiteral("Nombre"));
    combo->setItems(
        {QStringLiteral("Nombre 1"), QStringLiteral("Nombre 2"), QStringLiteral("Otro")});
    Host host(combo);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Nombre 1"));
    EXPECT_TRUE(combo->choose(2));
    EXPECT_EQ(data.table().FieldByName(QStringLiteral("Nombre")).AsString(),
              QStringLiteral("Otro"));
    // Dropping the edit brings back Nombre 1 and Browse, so the refused choice below can be seen
    // to change neither.
    data.table().Cancel();
    combo->setFieldReadOnly(true);
    EXPECT_FALSE(combo->choose(1));
    EXPECT_EQ(combo->currentText(), QStringLiteral("Nombre 1"));
    EXPECT_EQ(data.table().State(), db::DatasetState::Browse);
}

TEST(DBMemo, TypedLinesWrittenWhenTheFocusLeaves)
{
    UiData data;
    auto *memo = new ui::DBMemo(&data.source(), QStringLiteral("Notas"));
    Host host(memo);
    host.focus(memo);
    typeText(memo, QStringLiteral("Primera"));
    pressKey(memo, Qt::Key_Return);
    typeText(memo, QStringLiteral("Segunda"));
    EXPECT_EQ(data.table().State(), db::DatasetState::Edit);
    host.leave();
    data.table().Post();
    EXPECT_EQ(data.stored(1, QStringLiteral("Notas")).toString(),
              QStringLiteral("Primera\nSegunda"));
}

TEST(DBMemo, AutoEditOffKeepsTheText)
{
    UiData data;
    data.source().SetAutoEdit(false);
    auto *memo = new ui::DBMemo(&data.source(), QStringLiteral("Notas"));
    Host host(memo);
    host.focus(memo);
    typeText(memo, QStringLiteral("No"));
    host.leave();
    // The typed letters must not stay on screen: the memo goes back to the empty text of the
    // record's notes.
    EXPECT_EQ(memo->toPlainText(), QString());
    EXPECT_EQ(data.table().State(), db::DatasetState::Browse);
}

TEST(DBImage, LoadsPicturesAndClears)
{
    UiData data;
    BoxRecorder boxes;
    QTemporaryDir dir;
    QImage img(8, 6, QImage::Format_RGB32);
    img.fill(Qt::red);
    const QString png = dir.filePath(QStringLiteral("logo.png"));
    const QString jpg = dir.filePath(QStringLiteral("logo.jpg"));
    ASSERT_TRUE(img.save(png, "PNG"));
    ASSERT_TRUE(img.save(jpg, "JPEG"));
    const QString txt = dir.filePath(QStringLiteral("nota.txt"));
    {
        // The enclosing block closes the file, which flushes the text to disk before loadFromFile
        // reads it.
        QFile f(txt);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("no es una imagen");
    }
    auto *pic = new ui::DBImage(&data.source(), QStringLiteral("Foto"));
    Host host(pic);
    EXPECT_FALSE(pic->hasPicture());

    // Both formats must reach the field byte for byte, not decoded and encoded again; the second
    // load replaces the first before anything is posted.
    for (const QString &path : {png, jpg}) {
        ASSERT_TRUE(pic->loadFromFile(path)) << path.toStdString();
        EXPECT_TRUE(pic->hasPicture());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(data.table().FieldByName(QStringLiteral("Foto")).AsBytes(), f.readAll());
    }
    data.table().Post();

    // A text file and a missing one each give false and a message box. Posting beforehand gives
    // the Browse check its meaning: a failed load must neither open an edit nor drop the picture.
    EXPECT_FALSE(pic->loadFromFile(txt));
    EXPECT_FALSE(pic->loadFromFile(dir.filePath(QStringLiteral("no-existe.png"))));
    EXPECT_EQ(boxes.texts.size(), 2);
    EXPECT_TRUE(pic->hasPicture());
    EXPECT_EQ(data.table().State(), db::DatasetState::Browse);

    EXPECT_TRUE(pic->clearPicture());
    EXPECT_FALSE(pic->hasPicture());
    data.table().Post();
    EXPECT_TRUE(data.stored(1, QStringLiteral("Foto")).isNull());
}

TEST(DBText, ShowsTheDisplayTextOfTheCurrentRecord)
{
    UiData data;
    auto *text = new ui::DBText(&data.source(), QStringLiteral("Importe"));
    Host host(text);
    EXPECT_EQ(text->text(), QStringLiteral("1,50"));
    data.table().Last();
    EXPECT_EQ(text->text(), QStringLiteral("4,50"));
    data.table().Edit();
    // The value is set on the field, neither typed nor posted, so the label has to follow the
    // field change itself; 1000 gains a thousands dot and two decimals.
    data.table().FieldByName(QStringLiteral("Importe")).SetAsFloat(1000);
    EXPECT_EQ(text->text(), QStringLiteral("1.000,00"));
}
