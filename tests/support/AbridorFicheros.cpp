/*
 * Routes Qt's file URLs to a slot that lists them, from construction until destruction removes the
 * handler.
 */
#include "AbridorFicheros.h"

#include <QDesktopServices>

namespace test {

AbridorFicheros::AbridorFicheros()
{
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "abre");
}

AbridorFicheros::~AbridorFicheros()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void AbridorFicheros::abre(const QUrl &u)
{
    abiertos << u;
}

} // namespace test
