/*
 * Checks the reversible scrambling of stored texts and passwords. The text and password routines
 * each undo themselves when applied twice, keep the length and give different results from each
 * other; the value routines add a hexadecimal form that survives a settings file. The result
 * depends on parameters shared by the whole process, so the fixture puts the built-in ones back
 * around each test.
 */
#include "core/Cripta.h"
#include "platform/db/Errors.h"
#include "platform/sys/IniFile.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct CriptaTest : ::testing::Test
{
    void SetUp() override { EstableceParametrosCripta({}); }
    // ParametersComeFromTheSettingsFile leaves 12345 in force, which would change the scrambling
    // in the suites that run later in the same program.
    void TearDown() override { EstableceParametrosCripta({}); }
};

QByteArray randomBytes(int n, quint32 seed)
{
    // A fixed seed makes a failing length repeat with the same bytes.
    QRandomGenerator g(seed);
    QByteArray b(n, '\0');
    for (char &c : b)
        c = static_cast<char>(g.bounded(256));
    return b;
}

} // namespace

TEST_F(CriptaTest, EachRoutineIsItsOwnInverse)
{
    for (int n = 1; n <= 255; ++n) {
        const QByteArray b = randomBytes(n, n);
        const QByteArray t = CodificaTextoBytes(b), c = CodificaClaveBytes(b);
        EXPECT_EQ(t.size(), n);
        EXPECT_EQ(c.size(), n);
        EXPECT_EQ(CodificaTextoBytes(t), b) << n;
        EXPECT_EQ(CodificaClaveBytes(c), b) << n;
        EXPECT_NE(t, c) << n;
    }
    EXPECT_TRUE(CodificaTexto(QString()).isEmpty());
    EXPECT_TRUE(CodificaClave(QString()).isEmpty());
    const QString text = QStringLiteral("Contraseña € ‘x’");
    EXPECT_EQ(CodificaTexto(CodificaTexto(text)), text);
    EXPECT_EQ(CodificaClave(CodificaClave(text)), text);
    EXPECT_EQ(CodificaClave(text).size(), text.size());
}

TEST_F(CriptaTest, StoredFormsStayTheSame)
{
    // Stored values depend on the built-in parameters: these must never change.
    EXPECT_EQ(CodificaValor(QStringLiteral("secreto")), QStringLiteral("D24C88458A4DC0"));
    // Eleven characters give 22 hexadecimal digits, so ñ and € take one byte each. That
    // single-byte encoding is part of the stored form as well.
    EXPECT_EQ(CodificaValor(QStringLiteral("Contraseña€")),
              QStringLiteral("AC96030DD106D88AD01CBF"));
    EXPECT_EQ(QString::fromLatin1(CodificaClaveBytes("clave").toHex().toUpper()),
              QStringLiteral("7F1876431A"));
}

TEST_F(CriptaTest, SettingsValuesSurviveTheFile)
{
    QTemporaryDir dir;
    sys::IniFile ini(dir.filePath(QStringLiteral("Tramonta.ini")));
    // Texts whose scrambled form holds byte 0, line breaks, blanks and quotes.
    const QByteArray keys = CodificaTextoBytes(QByteArray(12, '\0'));
    QByteArray awkward = keys;
    awkward[3] = static_cast<char>(keys[3] ^ '\n');
    awkward[11] = static_cast<char>(keys[11] ^ ' ');
    awkward[0] = static_cast<char>(keys[0] ^ '"');
    ASSERT_TRUE(CodificaTextoBytes(awkward).contains('\0'));
    const QString cases[] = {
        QString(),
        QStringLiteral("smtp.ejemplo.es"),
        QStringLiteral(" con blancos "),
        QStringLiteral("ñandú€"),
        QString::fromLatin1(awkward),
    };
    for (const QString &plain : cases) {
        EscribeValorCodificado(ini, QStringLiteral("Correo"), QStringLiteral("Contrasena"), plain);
        // A second IniFile is opened so that the value comes from the file and not from what ini
        // holds in memory.
        const QString stored =
            sys::IniFile(ini.path())
                .readString(QStringLiteral("Correo"), QStringLiteral("Contrasena"));
        EXPECT_TRUE(plain.isEmpty() || stored != plain);
        EXPECT_EQ(LeeValorCodificado(sys::IniFile(ini.path()), QStringLiteral("Correo"),
                                     QStringLiteral("Contrasena")),
                  plain);
    }
    // A value stored as the bare scrambled text is read too.
    EXPECT_EQ(DecodificaValor(CodificaTexto(QStringLiteral("usuario@x"))),
              QStringLiteral("usuario@x"));
}

TEST_F(CriptaTest, ParametersComeFromTheSettingsFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tramonta.ini"));
    const QByteArray before = CodificaTextoBytes("abc");
    {
        sys::IniFile ini(path);
        const TParametrosCripta d = LeeParametrosCripta(ini);
        // With no Cripta section yet, the built-in value is returned.
        EXPECT_EQ(d.ClaveTexto, TParametrosCripta{}.ClaveTexto);
        ini.writeInteger(QStringLiteral("Cripta"), QStringLiteral("ClaveTexto"), 12345);
        EstableceParametrosCripta(LeeParametrosCripta(ini));
    }
    EXPECT_EQ(ParametrosCripta().ClaveTexto, 12345u);
    EXPECT_NE(CodificaTextoBytes("abc"), before);
    EXPECT_EQ(CodificaTextoBytes(CodificaTextoBytes("abc")), QByteArray("abc"));

    // Values outside the range and text raise an error instead of falling back silently to the
    // built-in parameter, which would make stored values unreadable.
    for (const char *bad : {"0", "65536", "-3", "x"}) {
        sys::IniFile ini(path);
        ini.writeString(QStringLiteral("Cripta"), QStringLiteral("ClaveClave"), bad);
        EXPECT_THROW(LeeParametrosCripta(ini), db::Error) << bad;
    }
}
