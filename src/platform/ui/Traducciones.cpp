#include "Traducciones.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace ui {

bool CargaTraduccionesQt(const QString &idioma)
{
    static QTranslator *instalado = nullptr;
    if (instalado)
        return true;
    auto *t = new QTranslator(QCoreApplication::instance());
    // qtbase covers the widgets and dialogs the program uses.
    if (!t->load(QStringLiteral("qtbase_") + idioma,
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    instalado = t;
    return true;
}

} // namespace ui
