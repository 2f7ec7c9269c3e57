#include "platform/ui/Traducciones.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Qt's own texts a user meets: the file dialog, a field's context menu, standard buttons.
TEST(Traducciones, TextosDeQtEnEspanol)
{
    ASSERT_TRUE(ui::CargaTraduccionesQt());
    struct Caso
    {
        const char *contexto, *texto, *espanol;
    };
    const Caso casos[] = {
        {"QFileDialog", "&Open", "&Abrir"},       {"QFileDialog", "Look in:", "Ver en:"},
        {"QLineEdit", "&Copy", "&Copiar"},        {"QLineEdit", "Select All", "Seleccionar todo"},
        {"QPlatformTheme", "Cancel", "Cancelar"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(QCoreApplication::translate(c.contexto, c.texto).toStdString(),
                  std::string(c.espanol))
            << c.contexto << " " << c.texto;

    QDialogButtonBox botones(QDialogButtonBox::Cancel);
    EXPECT_EQ(botones.button(QDialogButtonBox::Cancel)->text().toStdString(), "Cancelar");
    QLineEdit campo;
    std::unique_ptr<QMenu> menu(campo.createStandardContextMenu());
    QStringList textos;
    for (QAction *a : menu->actions())
        textos << a->text();
    // Items carry their shortcut after a tab: "&Pegar\tControl+V".
    EXPECT_TRUE(textos.join(QLatin1Char('|')).contains(QStringLiteral("&Pegar")))
        << textos.join(QLatin1Char('|')).toStdString();
}

} // namespace
