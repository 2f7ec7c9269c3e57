#pragma once
// Qt's own texts (file dialogs, context menus of fields, standard buttons) in the
// program's language.

#include <QString>

namespace ui {

// Installs Qt's translations of that language in the running application (once); false
// when they are not installed on this machine.
bool CargaTraduccionesQt(const QString &idioma = QStringLiteral("es"));

} // namespace ui
