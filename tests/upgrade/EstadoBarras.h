#pragma once
// What the sections' bars of "Regenerar índices" show, as a user reads them.

#include "upgrade/FormAppIndice.h"

#include <QProgressBar>
#include <QStringList>

// A bar: cut (its text, "Interrumpido"), ended, not started, or part way.
inline QString EstadoBarra(const QProgressBar *b)
{
    if (b->isTextVisible())
        return b->text();
    if (b->value() == b->minimum())
        return QStringLiteral("sin empezar");
    return b->value() == b->maximum() ? QStringLiteral("terminada") : QStringLiteral("a medias");
}

// Generales, Pólizas, Recibos, Siniestros, Mediador and Contabilidad, joined by " | ".
inline std::string EstadoBarras(const TFormAppIndice &f)
{
    QStringList e;
    for (const QProgressBar *b : {f.MedGen, f.MedPol, f.MedRec, f.MedSin, f.MedMed, f.MedCon})
        e << EstadoBarra(b);
    return e.join(QStringLiteral(" | ")).toStdString();
}
