#pragma once
// The file dialogs: where they open and how they run.

#include <QString>
#include <QStringList>

class QWidget;

namespace ui {

// The user's documents folder (the home folder when the desktop names none), never the
// program's working folder.
QString userDocumentsFolder();

// A file to read, chosen in a dialog that opens in the user's documents folder. Empty when
// the user cancels. The dialog is Qt's own (its texts in the program's language) and runs
// through EjecutaModal, so tests answer it through the modal hook.
QString PideArchivoAbrir(QWidget *padre, const QString &titulo, const QStringList &filtros);
// A file to write, proposing nombre in the user's documents folder; sufijo is added to a
// name typed without one.
QString PideArchivoGuardar(QWidget *padre, const QString &titulo, const QStringList &filtros,
                           const QString &nombre = QString(), const QString &sufijo = QString());

} // namespace ui
