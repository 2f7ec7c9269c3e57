/*
 * Creates a button without a parent; the bar's layout gives it one when installed.
 */
#include "ui/BotonInforme.h"

#include <QBoxLayout>
#include <QPushButton>

QPushButton *BotonInforme(QBoxLayout *barra, const QString &texto, const QString &pista)
{
    auto *b = new QPushButton(texto);
    if (!pista.isEmpty())
        b->setToolTip(pista);
    b->setAutoDefault(false);
    barra->addWidget(b);
    return b;
}
