/*
 * Checks how paths are joined and converted, how a folder gets its installation id, and how the
 * private folder is made. The folder tests work inside QTemporaryDir objects, which remove their
 * contents on leaving scope.
 */
#include "platform/sys/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(Paths, JoinsAndReadsStoredPaths)
{
    // One separator joins the two parts, even when the name starts with one, and an empty part
    // adds none: "/datos" with "" stays "/datos".
    struct Case
    {
        const char *base, *name, *joined;
    } cases[] = {
        {"/datos", "Tramonta.ini", "/datos/Tramonta.ini"},
        {"/datos/", "Tramonta.ini", "/datos/Tramonta.ini"},
        {"/datos", "/Documentos/Recibo", "/datos/Documentos/Recibo"},
        {"/", "tmp", "/tmp"},
        {"", "x", "x"},
        {"/datos", "", "/datos"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sys::joinPath(c.base, c.name), QString(c.joined)) << c.base << " + " << c.name;
    EXPECT_EQ(sys::fromStoredPath(QStringLiteral("\\\\server\\share\\Datos")),
              QStringLiteral("//server/share/Datos"));
    EXPECT_EQ(sys::fromStoredPath(QStringLiteral("/ya/bien")), QStringLiteral("/ya/bien"));
}

TEST(Paths, InstallationIdIsStablePerFolder)
{
    QTemporaryDir a, b;
    const QString id = sys::installationId(a.path());
    EXPECT_FALSE(id.isEmpty());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+$")).match(id).hasMatch())
        << id.toStdString();
    // The same folder spelled another way must give the same id, so the id can't hang on the raw
    // text.
    EXPECT_EQ(sys::installationId(a.path() + QStringLiteral("/.")), id);
    EXPECT_NE(sys::installationId(b.path()), id);
}

TEST(Paths, PrivateFolderIsOwnerOnly)
{
    QTemporaryDir base;
    const QString folder = sys::privateFolder(QStringLiteral("1234"), base.path());
    EXPECT_EQ(folder, base.path() + QStringLiteral("/Tramonta/1234"));
    const QFileInfo info(folder);
    ASSERT_TRUE(info.isDir());
    // Qt also reports ReadUser, WriteUser and ExeUser for the current user; the mask drops them,
    // leaving owner, group and others to compare.
    const auto all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                     QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther |
                     QFile::ExeOther;
    EXPECT_EQ(info.permissions() & all, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(sys::privateFolder(QStringLiteral("1234"), base.path()), folder); // again: same
    // Neither level exists yet, so missing parents must be created too.
    EXPECT_TRUE(sys::createFolder(folder + QStringLiteral("/a/b")));
}
