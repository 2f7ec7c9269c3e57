#pragma once
// Small path helpers: paths are built with '/', stored paths written with '\' are read
// either way, and the per-user private folder of an installation.

#include <QString>

namespace sys {

// "a" + "b" -> "a/b", with exactly one '/' between the two parts.
QString joinPath(const QString &base, const QString &name);
// A path stored with '\' separators (as older settings files hold them) in '/' form.
QString fromStoredPath(const QString &stored);
// Creates the folder and every missing parent; false when it does not exist afterwards.
bool createFolder(const QString &path);

// A text of decimal digits naming an installation on this machine: derived from the
// program's folder, so it is the same at every start of one installation and differs
// between two installations.
QString installationId(const QString &programDir);

// The private folder of an installation for the current user:
// <base>/Tramonta/<installationId>, created with owner-only permissions (0700). <base> is
// the user's cache folder ($XDG_CACHE_HOME or ~/.cache): private to the user, kept across
// sessions (the last user name lives there) and safe to lose. An empty answer means the
// folder could not be created. A non-empty base replaces the cache folder (tests).
QString privateFolder(const QString &installationId, const QString &base = QString());

} // namespace sys
