/*
 * Checks password checking against both stored forms: salted Argon2id hashes made by HashClave and
 * the older reversible text made by CodificaClave. VerificaClave accepts either, and its optional
 * third argument reports whether a password that matched should be stored anew as a hash.
 */
#include "core/Claves.h"
#include "core/Cripta.h"

#include <gtest/gtest.h>

TEST(Claves, HashesVerify)
{
    const QString hash = HashClave(QStringLiteral("Peña€1"));
    EXPECT_TRUE(hash.startsWith(QLatin1String("$argon2id$")));
    EXPECT_NE(HashClave(QStringLiteral("Peña€1")), hash); // salted
    // Starts as true so that the later check proves VerificaClave clears it for a current hash.
    bool rehash = true;
    EXPECT_TRUE(VerificaClave(QStringLiteral("Peña€1"), hash, &rehash));
    EXPECT_FALSE(rehash);
    EXPECT_FALSE(VerificaClave(QStringLiteral("peña€1"), hash, &rehash));
    EXPECT_FALSE(VerificaClave(QStringLiteral("Peña€"), hash));
}

TEST(Claves, OldScrambledPasswordsVerifyAndAskForAHash)
{
    EstableceParametrosCripta({});
    const QString stored = CodificaClave(QStringLiteral("clave1"));
    // The last case types the stored text itself, which must not pass as the password.
    struct Case
    {
        QString typed;
        bool ok;
    } cases[] = {
        {QStringLiteral("clave1"), true},  {QStringLiteral("clave2"), false},
        {QStringLiteral("clave"), false},  {QStringLiteral("clave10"), false},
        {QStringLiteral("CLAVE1"), false}, {stored, false},
    };
    for (const auto &c : cases) {
        bool rehash = false;
        EXPECT_EQ(VerificaClave(c.typed, stored, &rehash), c.ok) << c.typed.toStdString();
        // A wrong password leaves the flag false, so a failed attempt never asks for a new hash.
        EXPECT_EQ(rehash, c.ok);
    }
}

TEST(Claves, EmptyPasswordsNeverVerify)
{
    EXPECT_TRUE(HashClave(QString()).isEmpty());
    EXPECT_FALSE(VerificaClave(QString(), QString()));
    EXPECT_FALSE(VerificaClave(QString(), CodificaClave(QString())));
    EXPECT_FALSE(VerificaClave(QStringLiteral("x"), QString()));
    EXPECT_FALSE(VerificaClave(QString(), HashClave(QStringLiteral("x"))));
}
