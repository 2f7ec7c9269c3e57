#include "CarpetaDialogos.h"

#include <QDir>
#include <QStandardPaths>

namespace ui {

QString userDocumentsFolder()
{
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !docs.isEmpty() && QDir(docs).exists() ? docs : QDir::homePath();
}

} // namespace ui
