/*
 * Checks how whole numbers are spelled in Spanish: feminine up to the thousands (una,
 * trescientas), masculine for the count of millions (doscientos un millones).
 */
#include "core/Letras.h"

#include <gtest/gtest.h>

namespace {

TEST(Letras, EnLetras)
{
    // The comparison is exact, blanks included: 1000 gives "mil " with a trailing blank, while
    // 2001 gives "dos mil una" with none. Zero gives an empty text. 999999999 is still spelled
    // out, and 1000000000 gets the message instead.
    const struct
    {
        qint64 n;
        const char *texto;
    } casos[] = {
        {0, ""},
        {1, "una"},
        {16, "dieciséis"},
        {21, "veintiuna"},
        {22, "veintidós"},
        {23, "veintitres"},
        {31, "treinta y una"},
        {100, "cien"},
        {101, "ciento una"},
        {300, "trescientas"},
        {555, "quinientas cincuenta y cinco"},
        {700, "setecientas"},
        {1000, "mil "},
        {2001, "dos mil una"},
        {21500, "veintiuna mil quinientas"},
        {101001, "ciento una mil una"},
        {1000000, "un millón "},
        {2000000, "dos millones "},
        {21000000, "veintiun millones "},
        {31000001, "treinta y un millones una"},
        {201000000, "doscientos un millones "},
        {501000000, "quinientos un millones "},
        {999999999,
         "novecientos noventa y nueve millones novecientas noventa y nueve mil novecientas "
         "noventa y nueve"},
        {1000000000, "Demasiado grande"},
        {2147483647, "Demasiado grande"},
    };
    // One object serves the whole table, so each SetNumero must leave nothing of the number before
    // it.
    TLetras letras;
    for (const auto &c : casos) {
        letras.SetNumero(c.n);
        EXPECT_EQ(letras.EnLetras(), QString::fromUtf8(c.texto)) << c.n;
    }
}

TEST(Letras, NegativeNumberKeepsItsAbsoluteValue)
{
    QObject owner;
    auto *letras = new TLetras(&owner);
    EXPECT_EQ(letras->Numero(), 0);
    letras->SetNumero(-5);
    EXPECT_EQ(letras->EnLetras(), QStringLiteral("cinco"));
    // The sign is lost in the stored number too, not just in the words.
    EXPECT_EQ(letras->Numero(), 5);
}

} // namespace
