/*
 * Checks the date, account and entry-number range filters, along with the function that expands
 * short account numbers. The filter tests type into a pair of limit editors, call Valida and read
 * back its verdict together with what it leaves behind: SQL date limits, account titles or a
 * message. One frame serves a whole test, so text typed in an earlier step stays in force until it
 * is overwritten or cleared.
 */
#include "accounting/books/FiltrosContables.h"
#include "accounting/core/DCnt.h"
#include "core/Ejercicio.h"
#include "support/ContabilidadFixture.h"
#include "support/QtPrint.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// Digits before the dash stay on the left, those after it go to the right, and zeros fill the gap
// up to the width: "430-5" becomes 430, six zeros and 5. Without a dash a short number ends in 1,
// and an empty text becomes account 1.
TEST(CompletaCuentaTest, GuionYCuentasCortas)
{
    struct Caso
    {
        const char *texto, *esperado;
    };
    const Caso casos[] = {{"430-5", "4300000005"},       {"57-1", "5700000001"},
                          {"430", "4300000001"},         {"4300000001", "4300000001"},
                          {"4300000001-", "4300000001"}, {"", "0000000001"}};
    for (const Caso &c : casos)
        EXPECT_EQ(CompletaCuenta(QString::fromLatin1(c.texto), 10), QString::fromLatin1(c.esperado))
            << c.texto;
}

class FiltrosContablesTest : public test::ContabilidadFixture
{
};

TEST_P(FiltrosContablesTest, FechasDelEjercicio)
{
    TFrameFilFecConta f;
    f.MaskEditD->setText(QStringLiteral("01/02"));
    f.MaskEditA->setText(QStringLiteral("31/12"));
    // Only day and month are typed; the year comes from the working year. The SQL limits are month
    // first and unpadded, so 01/02, the first of February, gives 2/1/2025.
    ASSERT_TRUE(f.Valida());
    EXPECT_EQ(f.FechaSqlD, QStringLiteral("2/1/2025"));
    EXPECT_EQ(f.FechaSqlA, QStringLiteral("12/31/2025"));
    EXPECT_EQ(f.FechaD, QDate(2025, 2, 1));

    // 2025 is no leap year.
    f.MaskEditD->setText(QStringLiteral("29/02"));
    EXPECT_FALSE(f.Valida());
    EXPECT_EQ(Textos().last(), QStringLiteral("La fecha < 29/02 > es incorrecta."));
    // The rejected side loses its limit while the other side keeps a valid one.
    EXPECT_TRUE(f.FechaSqlD.isEmpty());
    EXPECT_EQ(f.FechaSqlA, QStringLiteral("12/31/2025"));

    // Only "A": "De" receives it and the next check takes that single day.
    f.MaskEditD->clear();
    f.MaskEditA->setText(QStringLiteral("15/03"));
    ASSERT_TRUE(f.Valida());
    EXPECT_TRUE(f.FechaSqlD.isEmpty());
    EXPECT_EQ(f.MaskEditD->text(), QStringLiteral("15/03"));
    ASSERT_TRUE(f.Valida());
    EXPECT_EQ(f.FechaSqlD, QStringLiteral("3/15/2025"));
    EXPECT_EQ(f.FechaSqlA, QStringLiteral("3/15/2025"));

    // Emptied: no limits again.
    f.MaskEditD->clear();
    // Both editors must be emptied, since a lone "A" would be copied into "De" again.
    f.MaskEditA->clear();
    ASSERT_TRUE(f.Valida());
    EXPECT_TRUE(f.FechaSqlD.isEmpty());
    EXPECT_TRUE(f.FechaSqlA.isEmpty());
}

TEST_P(FiltrosContablesTest, FechasDelEjercicioAnterior)
{
    EjercicioActual = 2025;
    TFrameFilFecConta f;
    f.EjercicioAnterior = 1;
    f.MaskEditD->setText(QStringLiteral("01/01"));
    ASSERT_TRUE(f.Valida());
    EXPECT_EQ(f.FechaSqlD, QStringLiteral("1/1/2024"));
    f.EjercicioAnterior = 7; // anything but 1 is the working year
    ASSERT_TRUE(f.Valida());
    // Valida writes the normalized value back, so 7 does not survive the call.
    EXPECT_EQ(f.EjercicioAnterior, 0);
    EXPECT_EQ(f.FechaSqlD, QStringLiteral("1/1/2025"));
}

TEST_P(FiltrosContablesTest, CuentasDelPlan)
{
    for (const char *c : {"4300000001", "5700000001"})
        dbemp().exec(QStringLiteral("DELETE FROM Cuenta WHERE Cuenta = :c"),
                     {{":c", QString::fromLatin1(c)}});
    dbemp().exec(QStringLiteral("INSERT INTO Cuenta (Cuenta, Titulo, Aux) VALUES "
                                "('4300000001', 'Cliente uno', 1), ('5700000001', 'Caja', 1)"));
    TFrameCmpFilCta f;
    f.EditD->setText(QStringLiteral("4300000001"));
    f.EditA->setText(QStringLiteral("5700000001"));
    ASSERT_TRUE(f.Valida());
    EXPECT_EQ(f.EditDT->text(), QStringLiteral("Cliente uno"));
    EXPECT_EQ(f.EditAT->text(), QStringLiteral("Caja"));

    f.EditD->setText(QStringLiteral("5700000001"));
    f.EditA->setText(QStringLiteral("4300000001"));
    EXPECT_FALSE(f.Valida());
    EXPECT_EQ(Textos().last(), QStringLiteral("Rango de cuentas incorrecto.\n    De:    "
                                              "5700000001\n    \tA:    4300000001"));

    // EditA still holds 4300000001, so this range is reversed too, yet the last message concerns
    // the missing account.
    f.EditD->setText(QStringLiteral("4309999999"));
    EXPECT_FALSE(f.Valida());
    EXPECT_EQ(Textos().last(), QStringLiteral("Subcuenta < 4309999999 > no existe."));

    // Any account of the chart passes, level accounts too.
    f.EditD->setText(QStringLiteral("430"));
    f.EditA->clear();
    EXPECT_TRUE(f.Valida());
}

TEST_P(FiltrosContablesTest, NumerosDeAsiento)
{
    TFrameCmpFilAsiento f;
    struct Caso
    {
        const char *d, *a;
        bool ok;
    };
    // The first two pairs tell numeric from text order: as text, "12" sorts before "9". An empty
    // side leaves that end open.
    const Caso casos[] = {{"12", "9", false}, {"9", "12", true}, {"12", "", true},
                          {"", "3", true},    {"5", "5", true},  {"x", "3", false}};
    for (const Caso &c : casos) {
        f.EditD->setText(QString::fromLatin1(c.d));
        f.EditA->setText(QString::fromLatin1(c.a));
        EXPECT_EQ(f.Valida(), c.ok) << c.d << "-" << c.a;
    }
    // Searches all messages because later cases run before this check.
    EXPECT_TRUE(Textos().contains(QStringLiteral("Rango en nº de asiento incorrecto.\n    De:    "
                                                 "12\n    \tA:    9")));
}

TRAMONTA_APP_TEST_SUITE(FiltrosContablesTest);

} // namespace
