#pragma once
// The buttons of the report windows' bars and of their print dialogs.

#include <QString>

class QBoxLayout;
class QPushButton;

// A button added to the bar with its text and hint; never a dialog's default button, so that
// Enter in a field does not press it.
QPushButton *BotonInforme(QBoxLayout *barra, const QString &texto, const QString &pista = {});
