#include "Traducciones.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace ui {

namespace {

// The key names of shortcuts as Spanish keyboards print them ("Ctrl+N", "Intro"), where Qt's
// translation spells them out ("Control+N", "Retorno"); asked before Qt's own.
class NombresTeclas : public QTranslator
{
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char *contexto, const char *texto, const char *, int) const override
    {
        if (qstrcmp(contexto, "QShortcut") != 0)
            return {};
        if (qstrcmp(texto, "Ctrl") == 0)
            return QStringLiteral("Ctrl");
        if (qstrcmp(texto, "Return") == 0 || qstrcmp(texto, "Enter") == 0)
            return QStringLiteral("Intro");
        return {};
    }
};

} // namespace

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
    QCoreApplication::installTranslator(new NombresTeclas(QCoreApplication::instance()));
    instalado = t;
    return true;
}

} // namespace ui
