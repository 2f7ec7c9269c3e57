/*
 * Builds the open and save file dialogs, sets each up for its task and hands it to one shared
 * helper, which runs it modally and turns the outcome into a path or an empty string. The starting
 * folder is worked out afresh at each call.
 */
#include "CarpetaDialogos.h"

#include "platform/ui/Modal.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace ui {

QString userDocumentsFolder()
{
    // The location named by the desktop may not exist on disk, so it is checked before use.
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !docs.isEmpty() && QDir(docs).exists() ? docs : QDir::homePath();
}

namespace {

QString pide(QFileDialog &d, const QStringList &filtros)
{
    // The desktop's own dialog would speak the desktop's language and escape the modal hook.
    d.setOption(QFileDialog::DontUseNativeDialog);
    if (!filtros.isEmpty())
        d.setNameFilters(filtros);
    if (EjecutaModal(d) != QDialog::Accepted || d.selectedFiles().isEmpty())
        return QString();
    return d.selectedFiles().constFirst();
}

} // namespace

QString PideArchivoAbrir(QWidget *padre, const QString &titulo, const QStringList &filtros)
{
    QFileDialog d(padre, titulo, userDocumentsFolder());
    d.setObjectName(QStringLiteral("DialogoAbrirArchivo"));
    d.setAcceptMode(QFileDialog::AcceptOpen);
    d.setFileMode(QFileDialog::ExistingFile);
    return pide(d, filtros);
}

QString PideArchivoGuardar(QWidget *padre, const QString &titulo, const QStringList &filtros,
                           const QString &nombre, const QString &sufijo)
{
    QFileDialog d(padre, titulo, userDocumentsFolder());
    d.setObjectName(QStringLiteral("DialogoGuardarArchivo"));
    d.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile accepts a name that does not exist yet, which ExistingFile would refuse.
    d.setFileMode(QFileDialog::AnyFile);
    if (!sufijo.isEmpty())
        d.setDefaultSuffix(sufijo);
    if (!nombre.isEmpty())
        d.selectFile(nombre);
    return pide(d, filtros);
}

} // namespace ui
