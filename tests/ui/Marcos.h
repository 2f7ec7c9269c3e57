#pragma once
// Helpers of the filter-frame tests: leaving a control, the last message box, counting the
// rows a condition selects, and pictures of a small window hosting a frame.

#include "UiTest.h"

#include "core/DApp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFocusEvent>
#include <QWidget>

namespace test {

// The focus leaves the control for another one of the window (Tab).
inline void sal(QWidget *w)
{
    QFocusEvent e(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(w, &e);
}

// The rows of a table that a host's statement selects with the condition appended.
inline int filas(const QString &tabla, const QString &condicion)
{
    return DApp->Base()
        .scalar(QStringLiteral("SELECT COUNT(*) FROM ") + tabla + QStringLiteral(" WHERE 1=1") +
                condicion)
        .toInt();
}

// Shows a small window and grabs it to build/shots/<nombre>.png.
inline bool captura(QWidget &ventana, const QString &nombre, int ancho, int alto)
{
    ventana.resize(ancho, alto);
    ventana.show();
    const QString carpeta = QStringLiteral(TRAMONTA_BINARY_DIR "/shots");
    QDir().mkpath(carpeta);
    return ventana.grab().save(carpeta + QLatin1Char('/') + nombre + ".png");
}

} // namespace test
