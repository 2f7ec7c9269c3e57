// The file dialogs a user meets: where they open, in which language, what they answer.

#include "core/Rejilla.h"
#include "messaging/Archivex.h"
#include "platform/ui/CarpetaDialogos.h"
#include "platform/ui/Modal.h"
#include "ui/FormImprimir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTranslator>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Every route opens Qt's own dialog (in the program's language, not the desktop's) in the
// documents folder the desktop names, never the folder the program runs from; saving, it
// proposes the name given and adds the extension to a name typed without one; cancelled,
// it answers nothing.
TEST(DialogosArchivo, EnLaCarpetaDeDocumentosYEnEspanol)
{
    QTranslator qt;
    ASSERT_TRUE(
        qt.load(QStringLiteral("qtbase_es"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    QCoreApplication::installTranslator(&qt);
    QTemporaryDir dir;
    const QString docs = QDir(dir.path()).filePath(QStringLiteral("Mis documentos"));
    ASSERT_TRUE(QDir().mkpath(docs));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("config"))));
    {
        QFile f(dir.filePath(QStringLiteral("config/user-dirs.dirs")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(docs) + "\"\n");
    }
    const QByteArray configAntes = qgetenv("XDG_CONFIG_HOME");
    const bool habiaConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
    const auto restaura = qScopeGuard([&] {
        if (habiaConfig)
            qputenv("XDG_CONFIG_HOME", configAntes);
        else
            qunsetenv("XDG_CONFIG_HOME");
        ui::setModalHook(nullptr);
        QCoreApplication::removeTranslator(&qt);
    });
    ASSERT_NE(QDir(docs).canonicalPath(), QDir::current().canonicalPath());

    struct Visto
    {
        QString titulo, carpeta, aceptar, verEn, nombre;
        bool deQt = false, guardar = false;
    };
    Visto visto;
    QString escribe; // the name the user types and accepts; empty: cancels
    ui::setModalHook([&](QDialog &d) {
        auto *f = qobject_cast<QFileDialog *>(&d);
        ASSERT_NE(f, nullptr);
        visto = {f->windowTitle(),
                 QDir(f->directory()).canonicalPath(),
                 f->labelText(QFileDialog::Accept),
                 f->labelText(QFileDialog::LookIn),
                 f->selectedFiles().value(0),
                 f->testOption(QFileDialog::DontUseNativeDialog),
                 f->acceptMode() == QFileDialog::AcceptSave};
        if (!escribe.isEmpty()) {
            f->selectFile(escribe);
            d.accept(); // QFileDialog's own accept, as the button does
        }
    });

    struct Ruta
    {
        const char *titulo;
        std::function<QString()> pide;
        bool guardar;
        QString propuesto; // the name the dialog proposes, when saving
    };
    const Ruta rutas[] = {
        {"Guardar como PDF",
         [] { return PideArchivoPdfDialogo(nullptr, QStringLiteral("Recibos 01/2026")); }, true,
         QStringLiteral("Recibos 01-2026.pdf")},
        {"Exportar a fichero CSV", [] { return PideArchivoCsv(nullptr); }, true, QString()},
        {"Importar documento",
         [] {
             ImportaDocumentoArchivex(0, 0);
             return QString();
         },
         false, QString()},
        {"Adjuntar imagen",
         [] { return ui::PideArchivoAbrir(nullptr, QStringLiteral("Adjuntar imagen"), {}); }, false,
         QString()},
    };
    for (const Ruta &r : rutas) {
        SCOPED_TRACE(r.titulo);
        visto = {};
        escribe.clear();
        EXPECT_EQ(r.pide(), QString());
        EXPECT_EQ(visto.titulo, QString::fromUtf8(r.titulo));
        EXPECT_EQ(visto.carpeta, QDir(docs).canonicalPath());
        EXPECT_TRUE(visto.deQt);
        EXPECT_EQ(visto.guardar, r.guardar);
        EXPECT_EQ(visto.aceptar, r.guardar ? QStringLiteral("&Guardar") : QStringLiteral("&Abrir"));
        EXPECT_EQ(visto.verEn, QStringLiteral("Ver en:"));
        if (!r.propuesto.isEmpty())
            EXPECT_EQ(QFileInfo(visto.nombre).fileName(), r.propuesto);
    }

    // A name typed without extension gets the route's; a file chosen to open comes back.
    escribe = QStringLiteral("informe");
    EXPECT_EQ(PideArchivoPdfDialogo(nullptr, QString()), QDir(docs).filePath("informe.pdf"));
    EXPECT_EQ(PideArchivoCsv(nullptr), QDir(docs).filePath("informe.csv"));
    QFile foto(QDir(docs).filePath("foto.jpg"));
    ASSERT_TRUE(foto.open(QIODevice::WriteOnly));
    foto.close();
    escribe = QStringLiteral("foto.jpg");
    EXPECT_EQ(ui::PideArchivoAbrir(nullptr, QStringLiteral("Adjuntar imagen"),
                                   {QStringLiteral("Imágenes (*.jpg)")}),
              foto.fileName());
}

} // namespace
