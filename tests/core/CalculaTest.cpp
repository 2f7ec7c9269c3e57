/*
 * Drives the calculator dialog by feeding it key characters and reading back its display text,
 * then checks how it reaches the clipboard and a database field. Most cases go through teclea,
 * which skips Qt's event system, and one test sends real key events to prove they end in the same
 * handling. The last test opens the dialog modally through CalculaEnCampo, so its keys have to be
 * queued before the call. The second unnamed namespace is the same one as the first, which is why
 * it can use teclea.
 */
#include "core/Calcula.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <gtest/gtest.h>

namespace {

// Control characters travel as ordinary keys, so a string can hold \b, \r or \x1b; the terminating
// zero ends the typing and is not sent.
void teclea(TFormCalculadora &f, const char *teclas)
{
    for (const char *p = teclas; *p; ++p)
        f.Tecla(QChar(*p));
}

TEST(Calculadora, Sequences)
{
    const struct
    {
        // Keys typed and display expected. In 200*16% the percentage is taken of the first
        // operand, 32, and a following + or - applies it to the 200, giving 232 or 168.
        const char *teclas, *pantalla;
    } casos[] = {
        {"", "0"},           {"12+30=", "42"},      {"12+30+", "42"},
        {"50-8=", "42"},     {"6*7=", "42"},        {"1/3=", "0,33"},
        {"2/3=", "0,67"},    {"200*16%", "32"},     {"200*16%+", "232"},
        {"200*16%-", "168"}, {"200*16%*", "32"}, // any other operator just ends the percentage
        {"1000P", "166386"}, {"166386E", "1000"},   {"5#", "-5"},
        {"0.5+1=", "1,5"},   {"2.5", "2,5"},        {"2,5*2=", "5"},
        {"1+2=.5", "3,5"}, // the decimal point continues the shown number
        {"1+2=5", "5"},      {"123\b", "12"},       {"1\b", "0"},
        {"7/0=", "Error"},   {"7/0=123+", "Error"}, {"7/0=C", "0"},
        {"7/0=C2+2=", "4"},  {"12C", "0"},          {"0007", "7"},
        {"1.2.3", "1,23"},   {"10/4\r", "2,5"},     {"1000p", "166386"},
    };
    // A new form for each row keeps a pending operator or an Error display from leaking into the
    // next one.
    for (const auto &c : casos) {
        TFormCalculadora f;
        teclea(f, c.teclas);
        EXPECT_EQ(f.Pantalla(), QString::fromLatin1(c.pantalla)) << c.teclas;
    }
}

TEST(Calculadora, DisplayHoldsFourteenCharacters)
{
    TFormCalculadora f;
    teclea(f, "123456789012345");
    // Fifteen digits were typed; the last, 5, is dropped.
    EXPECT_EQ(f.Pantalla(), QStringLiteral("12345678901234"));
    // A result that does not fit is refused and the display stays.
    teclea(f, "*1000=");
    // The product, 12345678901234000, needs 17 characters, so the display keeps the operand just
    // typed.
    EXPECT_EQ(f.Pantalla(), QStringLiteral("1000"));
}

TEST(Calculadora, SpaceClosesWithOkAndEscapeCancels)
{
    TFormCalculadora a;
    a.Tecla(' ');
    EXPECT_EQ(a.result(), QDialog::Accepted);
    TFormCalculadora b;
    b.Tecla(QChar(0x1b));
    EXPECT_EQ(b.result(), QDialog::Rejected);
}

TEST(Calculadora, KeyboardReachesTheHandler)
{
    TFormCalculadora f;
    f.show();
    auto tecla = [&f](int key, const QString &texto, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent ev(QEvent::KeyPress, key, mods, texto);
        QApplication::sendEvent(&f, &ev);
    };
    tecla(Qt::Key_1, "1");
    tecla(Qt::Key_2, "2");
    tecla(Qt::Key_Comma, ",");
    tecla(Qt::Key_5, "5");
    tecla(Qt::Key_Asterisk, "*");
    tecla(Qt::Key_2, "2");
    tecla(Qt::Key_Return, "\r");
    EXPECT_EQ(f.Pantalla(), QStringLiteral("25"));
    // Insert carries no text, so copy and paste must be recognised by key code and modifier.
    tecla(Qt::Key_Insert, QString(), Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("25"));
    QApplication::clipboard()->setText(QStringLiteral("-3,25"));
    tecla(Qt::Key_Insert, QString(), Qt::ShiftModifier);
    EXPECT_EQ(f.Pantalla(), QStringLiteral("-3,25"));
    tecla(Qt::Key_Escape, QString());
    EXPECT_EQ(f.result(), QDialog::Rejected);
}

} // namespace

#include "platform/db/Catalog.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/ui/DBEdit.h"
#include "support/TestDb.h"

#include <QTimer>

namespace {

TEST(Calculadora, CalculaEnCampoWritesTheDisplayIntoTheField)
{
    test::TestDb env(db::Dialect::SQLite);
    db::Database base(QStringLiteral("CALCULA"));
    base.open(env.location());
    base.createTable(*db::Catalog::instance().find(QStringLiteral("Patrimo")));
    base.exec("INSERT INTO Patrimo (IDPatrimonio, Valor) VALUES (1, 3)");
    db::Table tabla(&base, QStringLiteral("Patrimo"));
    tabla.Open();
    db::DataSource fuente(&tabla);
    ui::DBEdit edit(&fuente, QStringLiteral("Valor"));

    auto calcula = [&](const char *teclas) {
        // Queued first because CalculaEnCampo blocks in the modal loop, where the timer fires. The
        // keys must end in one that closes the dialog.
        QTimer::singleShot(0, [teclas] {
            auto *form = qobject_cast<TFormCalculadora *>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            teclea(*form, teclas);
        });
        CalculaEnCampo(edit);
    };

    // Escape leaves the record alone.
    calcula("99\x1b");
    EXPECT_EQ(tabla.State(), db::DatasetState::Browse);
    EXPECT_EQ(tabla.FieldByName("Valor").AsMoney(), Money::fromInt(3));

    calcula("12,5 ");
    EXPECT_EQ(tabla.State(), db::DatasetState::Edit);
    // Raw money counts ten-thousandths: 12.5 * 10000 = 125000.
    EXPECT_EQ(tabla.FieldByName("Valor").AsMoney(), Money::fromRaw(125000));
    EXPECT_EQ(edit.text(), tabla.FieldByName("Valor").DisplayText());
    tabla.Cancel();
}

} // namespace
