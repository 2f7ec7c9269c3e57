/*
 * Joins and normalises paths, and derives from the program's folder a number that names a per-user
 * private folder, which privateFolder creates and narrows to its owner.
 */
#include "Paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtEndian>

namespace sys {

QString joinPath(const QString &base, const QString &name)
{
    if (base.isEmpty())
        return name;
    if (name.isEmpty())
        return base;
    QString b = base;
    // Stops at one character so that the root "/" survives: "/" and "/a" give "/a", "a//" and "/b"
    // give "a/b".
    while (b.size() > 1 && b.endsWith('/'))
        b.chop(1);
    qsizetype from = 0;
    while (from < name.size() && name[from] == '/')
        ++from;
    return b.endsWith('/') ? b + name.mid(from) : b + '/' + name.mid(from);
}

QString fromStoredPath(const QString &stored)
{
    QString p = stored;
    p.replace('\\', '/');
    return p;
}

bool createFolder(const QString &path)
{
    return !path.isEmpty() && QDir().mkpath(path);
}

QString installationId(const QString &programDir)
{
    // The canonical path resolves links, so one folder reached by two routes gets one number; it
    // is empty for a folder that does not exist.
    QString dir = QFileInfo(programDir).canonicalFilePath();
    if (dir.isEmpty())
        dir = QDir::cleanPath(QFileInfo(programDir).absoluteFilePath());
    const QByteArray hash = QCryptographicHash::hash(dir.toUtf8(), QCryptographicHash::Sha1);
    // The first four bytes of the hash, read big-endian so the number does not depend on the
    // machine's byte order.
    return QString::number(qFromBigEndian<quint32>(hash.constData()));
}

QString privateFolder(const QString &installationId, const QString &base)
{
    const QString root =
        base.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                       : base;
    if (root.isEmpty())
        return QString();
    const QString app = joinPath(root, QStringLiteral("Tramonta"));
    const QString folder = joinPath(app, installationId);
    if (!createFolder(folder))
        return QString();
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    QFile::setPermissions(app, ownerOnly);
    // A folder that cannot be narrowed to its owner is not handed out.
    if (!QFile::setPermissions(folder, ownerOnly))
        return QString();
    return folder;
}

} // namespace sys
