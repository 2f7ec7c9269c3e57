#pragma once
// Where the file dialogs open.

#include <QString>

namespace ui {

// The user's documents folder (the home folder when the desktop names none), never the
// program's working folder.
QString userDocumentsFolder();

} // namespace ui
