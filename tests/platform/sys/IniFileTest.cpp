/*
 * Checks an INI file class largely by comparing exact bytes on disk, because an edit must leave
 * the comments, spacing, line ends and file mode around it as they were. The fixture gives a test
 * its own temporary folder; put() lays down the starting bytes, the IniFile under test reads or
 * writes, and get() fetches the result. Several checks open a second IniFile on the same path, so
 * that the answer does not come from the first object's memory.
 */
#include "platform/sys/IniFile.h"
#include "platform/db/Errors.h"
#include "platform/sys/Cp1252.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct IniFileTest : ::testing::Test
{
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("Tramonta.ini")); }
    // The file is closed when f goes out of scope, so the bytes are written out before an IniFile
    // is opened on them.
    void put(const QByteArray &bytes)
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Gives an empty array for a missing file too, so it cannot tell that from an empty one.
    QByteArray get() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// Has what an edit could spoil: spaces round an equals sign, an empty and a quoted value, a
// comment after the last key of a section, and no line break at the end.
const QByteArray kSample = "; ajustes compartidos\n"
                           "[Aplicacion]\n"
                           "Titulo=Tramonta\n"
                           "Version = 5.2\n"
                           "\n"
                           "[Configuracion]\n"
                           "Iva=21,5\n"
                           "Vacio=\n"
                           "Citado=\"  con espacios  \"\n"
                           "; fin\n"
                           "\n"
                           "[Correo]\n"
                           "SmtpPuerto=587";

} // namespace

TEST_F(IniFileTest, ReadsWithoutRegardToCase)
{
    put(kSample);
    sys::IniFile ini(path());
    struct Case
    {
        // An empty value is still a value, so Vacio does not give the default; quotes are taken
        // off while the spaces inside them stay; and the section name asked for is trimmed.
        const char *section, *key, *expected;
    } cases[] = {
        {"aplicacion", "TITULO", "Tramonta"},
        {"Aplicacion", "version", "5.2"},
        {"CONFIGURACION", "iva", "21,5"},
        {"Configuracion", "Vacio", ""},
        {"Configuracion", "Citado", "  con espacios  "},
        {"Configuracion", "Falta", "def"},
        {"NoExiste", "Titulo", "def"},
        {" correo ", "smtppuerto", "587"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ini.readString(c.section, c.key, "def"), QString::fromUtf8(c.expected))
            << c.section << "/" << c.key;
    EXPECT_EQ(ini.readInteger("Correo", "SmtpPuerto", 25), 587);
    // Unlike readString, an empty value gives the default here, as does 21,5, which is not a whole
    // number.
    EXPECT_EQ(ini.readInteger("Configuracion", "Iva", -1), -1);
    EXPECT_EQ(ini.readInteger("Configuracion", "Vacio", 7), 7);
    EXPECT_TRUE(ini.readBool("Correo", "SmtpPuerto", false));
    EXPECT_TRUE(ini.readBool("Correo", "Falta", true));
    EXPECT_EQ(ini.sections(), QStringList({"Aplicacion", "Configuracion", "Correo"}));
    EXPECT_EQ(ini.keys("configuracion"), QStringList({"Iva", "Vacio", "Citado"}));
    EXPECT_TRUE(ini.sectionExists("CORREO"));
    EXPECT_TRUE(ini.valueExists("correo", "SMTPPUERTO"));
    // Smtp is the start of SmtpPuerto; a key has to match whole.
    EXPECT_FALSE(ini.valueExists("correo", "Smtp"));
}

TEST_F(IniFileTest, WritesOneWholeKeyAndLeavesTheRest)
{
    struct Case
    {
        const char *section, *key, *value;
        // Where text is added after the sample, the first line break just ends its last line,
        // which had none; it does not make a blank line.
        QByteArray expected;
    } cases[] = {
        // existing key: only its value changes, spelling and spacing kept
        {"APLICACION", "version", "6.0",
         QByteArray(kSample).replace("Version = 5.2", "Version = 6.0")},
        // new key: after the last key of its section, before its comment
        {"Configuracion", "NumeroRegistroMax", "1000",
         QByteArray(kSample).replace("Citado=\"  con espacios  \"\n",
                                     "Citado=\"  con espacios  \"\nNumeroRegistroMax=1000\n")},
        // new key in the last section of a file without a final line break
        {"Correo", "Smtp", "x", kSample + "\nSmtp=x\n"},
        // new section at the end of the file
        {"Regional", "MonedaSimbolo", "€", kSample + "\n[Regional]\nMonedaSimbolo=\x80\n"},
    };
    for (const auto &c : cases) {
        // Restores the sample, so that no case sees the edit of the one before.
        put(kSample);
        sys::IniFile ini(path());
        ini.writeString(c.section, c.key, QString::fromUtf8(c.value));
        EXPECT_EQ(get(), c.expected) << c.key;
        EXPECT_EQ(sys::IniFile(path()).readString(c.section, c.key), QString::fromUtf8(c.value));
    }
}

TEST_F(IniFileTest, DeletesKeysAndSections)
{
    put(kSample);
    sys::IniFile ini(path());
    ini.deleteKey("configuracion", "VACIO");
    ini.deleteKey("configuracion", "NoExiste");
    EXPECT_EQ(get(), QByteArray(kSample).replace("Vacio=\n", ""));
    // The comment "; fin" and the blank line after it go with the section they stand in.
    ini.eraseSection("Configuracion");
    EXPECT_EQ(get(), "; ajustes compartidos\n[Aplicacion]\nTitulo=Tramonta\nVersion = 5.2\n\n"
                     "[Correo]\nSmtpPuerto=587");
}

TEST_F(IniFileTest, KeepsCrLfLineEndings)
{
    const QByteArray crlf = QByteArray(kSample).replace("\n", "\r\n");
    put(crlf);
    sys::IniFile ini(path());
    EXPECT_EQ(ini.readString("Configuracion", "Iva"), "21,5");
    // Added lines take the file's own ending, both in an existing section and in a new one.
    ini.writeInteger("Configuracion", "CD", 3);
    ini.writeString("Nueva", "A", "b");
    EXPECT_EQ(get(),
              QByteArray(crlf).replace("con espacios  \"\r\n", "con espacios  \"\r\nCD=3\r\n") +
                  "\r\n[Nueva]\r\nA=b\r\n");
}

TEST_F(IniFileTest, KeepsWindows1252Text)
{
    const QByteArray bytes = "[Personalizacion]\r\nNombre=Correduría Peña\r\nSimbolo=€\r\n";
    put(sys::toCp1252(QString::fromUtf8(bytes)));
    sys::IniFile ini(path());
    // The byte 0xED of í followed by a plain letter is not valid UTF-8, so the content itself
    // rules that encoding out.
    EXPECT_EQ(ini.encoding(), sys::IniFile::Encoding::Cp1252);
    EXPECT_EQ(ini.readString("Personalizacion", "Nombre"), QStringLiteral("Correduría Peña"));
    EXPECT_EQ(ini.readString("Personalizacion", "Simbolo"), QStringLiteral("€"));
    ini.writeString("Personalizacion", "Empresa", QStringLiteral("Año Ñ €"));
    EXPECT_EQ(get(),
              sys::toCp1252(QString::fromUtf8(bytes) + QStringLiteral("Empresa=Año Ñ €\r\n")));
}

TEST_F(IniFileTest, KeepsUtf8Text)
{
    const QByteArray bytes = "[Personalizacion]\nNombre=Correduría Peña\n";
    // The text is recognised as UTF-8 with or without a byte order mark, and a write neither adds
    // nor drops the mark.
    for (const QByteArray &bom : {QByteArray(), QByteArray("\xEF\xBB\xBF")}) {
        put(bom + bytes);
        sys::IniFile ini(path());
        EXPECT_EQ(ini.encoding(), sys::IniFile::Encoding::Utf8);
        EXPECT_EQ(ini.readString("personalizacion", "nombre"), QStringLiteral("Correduría Peña"));
        ini.writeString("Personalizacion", "Nif", QStringLiteral("ñ€"));
        EXPECT_EQ(get(), bom + bytes + "Nif=ñ€\n");
    }
}

TEST_F(IniFileTest, TextOutsideTheCodePageTurnsTheFileToUtf8)
{
    put("[A]\nB=plain\n");
    // Ω has no Windows-1252 byte, so the file goes to UTF-8 and ñ is written as two bytes, not as
    // 0xF1.
    sys::IniFile(path()).writeString("A", "C", QStringLiteral("Ω ñ"));
    EXPECT_EQ(get(), "[A]\nB=plain\nC=Ω ñ\n");
    EXPECT_EQ(sys::IniFile(path()).readString("A", "C"), QStringLiteral("Ω ñ"));
}

TEST_F(IniFileTest, MissingFileReadsEmptyAndIsCreatedOnWrite)
{
    sys::IniFile ini(path());
    EXPECT_EQ(ini.readString("A", "B", "x"), "x");
    EXPECT_TRUE(ini.sections().isEmpty());
    EXPECT_FALSE(QFile::exists(path()));
    ini.writeString("Configuracion", "Usuario", "ana");
    EXPECT_EQ(get(), "[Configuracion]\nUsuario=ana\n");
}

TEST_F(IniFileTest, ValueLineBreaksCannotAddKeys)
{
    sys::IniFile ini(path());
    // The line break becomes one space; written as it is, C=dos would be read back as a key of its
    // own.
    ini.writeString("A", "B", "uno\r\nC=dos");
    EXPECT_FALSE(sys::IniFile(path()).valueExists("A", "C"));
    EXPECT_EQ(sys::IniFile(path()).readString("A", "B"), "uno C=dos");
}

TEST_F(IniFileTest, WriteThroughSeesOtherWritersBufferedWaitsForFlush)
{
    put("[A]\nX=1\n");
    sys::IniFile mine(path());
    sys::IniFile(path()).writeString("A", "Y", "2"); // somebody else
    // mine was opened before Y was added. Its write has to start from the file as it is now, or Y
    // would be lost.
    mine.writeString("A", "X", "3");
    EXPECT_EQ(get(), "[A]\nX=3\nY=2\n");

    sys::IniFile buffered(path(), sys::IniFile::Mode::Buffered);
    buffered.writeString("A", "Z", "4");
    EXPECT_EQ(get(), "[A]\nX=3\nY=2\n");
    // Its own reads already see the pending value, though the file does not have it yet.
    EXPECT_EQ(buffered.readString("A", "Z"), "4");
    buffered.flush();
    EXPECT_EQ(get(), "[A]\nX=3\nY=2\nZ=4\n");
}

TEST_F(IniFileTest, FailedWriteIsAnError)
{
    sys::IniFile ini(dir.filePath("no/such/folder/Tramonta.ini"));
    EXPECT_THROW(ini.writeString("A", "B", "c"), db::Error);
}

// Settings files hold scrambled passwords: a new one is for its owner and group, and a rewrite
// keeps whatever mode the office gave the file.
TEST_F(IniFileTest, ANewFileIsNotReadableByOthersARewriteKeepsTheMode)
{
    const auto otros = QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    {
        sys::IniFile ini(path());
        ini.writeString("Correo", "Clave", "x");
    }
    EXPECT_EQ(QFile::permissions(path()) & otros, QFileDevice::Permissions());
    EXPECT_FALSE(QFile::permissions(path()) & QFileDevice::WriteGroup);
    EXPECT_TRUE(QFile::permissions(path()) & QFileDevice::ReadOwner);
    // Group write is included because a new file lacks it: a rewrite that fell back to the mode of
    // a new file would fail the comparison.
    const auto propio = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::WriteGroup;
    ASSERT_TRUE(
        QFile::setPermissions(path(), propio | QFileDevice::ReadUser | QFileDevice::WriteUser));
    sys::IniFile(path()).writeString("Correo", "Clave", "y");
    // The User bits set above are outside the mask; the bits of owner, group and others are what
    // is compared.
    EXPECT_EQ(QFile::permissions(path()) & (propio | otros), propio);
    EXPECT_EQ(get(), "[Correo]\nClave=y\n");
}
