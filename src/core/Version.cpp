/*
 * Turns a version text into a comparable number, whatever the system locale: " 8.41 " gives 8.41.
 */
#include "Version.h"

#include <QLocale>

double NumeroVersion(const QString &texto)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(texto.trimmed(), &ok);
    return ok ? v : 0.0;
}
