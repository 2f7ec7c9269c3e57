// The code drop-down bound to no record: listed by name, Enter takes the pick list's code,
// Escape clears it.

#include "ui/ComboCodigo.h"
#include "core/DApp.h"
#include "support/VentanasTest.h"

#include <QKeyEvent>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

class ComboCodigoTest : public test::AppTest
{
};

TEST_P(ComboCodigoTest, EnterEligeYEscapeVacia)
{
    test::compania(7, "Mutua Central");
    test::compania(3, "Aseguradora Norte");
    int abiertoEn = -1;
    TComboCodigo c(QStringLiteral("Compania"), QStringLiteral("Compania"), [&](int actual) {
        abiertoEn = actual;
        return 7;
    });
    ASSERT_EQ(c.count(), 3);
    EXPECT_EQ(c.itemText(1), "Aseguradora Norte"); // by name
    EXPECT_EQ(c.Codigo(), 0);
    c.PonCodigo(3);
    QTest::keyClick(&c, Qt::Key_Return);
    EXPECT_EQ(abiertoEn, 3);
    EXPECT_EQ(c.Codigo(), 7);
    QTest::keyClick(&c, Qt::Key_Escape);
    EXPECT_EQ(c.Codigo(), 0);
    // Listed again, it keeps its code.
    c.PonCodigo(7);
    c.Configura(QStringLiteral("Compania"), QStringLiteral("Compania"), {});
    EXPECT_EQ(c.Codigo(), 7);
}

TRAMONTA_APP_TEST_SUITE(ComboCodigoTest);

} // namespace
