/*
 * Checks that Qt's own texts come out in Spanish once ui::CargaTraduccionesQt has run. Single
 * strings are looked up first, then the same kind of text is read from live widgets. Key names as
 * QKeySequence writes them in native form come last.
 */
#include "platform/ui/Traducciones.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Qt's own texts a user meets: the file dialog, a field's context menu, standard buttons.
TEST(Traducciones, TextosDeQtEnEspanol)
{
    // Fatal on failure, because every check below depends on the loaded texts.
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

    // Built after the load, since the button takes its text when it is created.
    QDialogButtonBox botones(QDialogButtonBox::Cancel);
    EXPECT_EQ(botones.button(QDialogButtonBox::Cancel)->text().toStdString(), "Cancelar");
    QLineEdit campo;
    // The caller owns the menu this returns, so the unique_ptr deletes it, before the field it
    // belongs to.
    std::unique_ptr<QMenu> menu(campo.createStandardContextMenu());
    QStringList textos;
    for (QAction *a : menu->actions())
        textos << a->text();
    // Items carry their shortcut after a tab, with the key names of a Spanish keyboard.
    EXPECT_TRUE(textos.join(QLatin1Char('|')).contains(QStringLiteral("&Pegar\tCtrl+V")))
        << textos.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(QKeySequence(Qt::CTRL | Qt::Key_N).toString(QKeySequence::NativeText), "Ctrl+N");
    // Return and the keypad's Enter are different key codes, yet both must read "Intro".
    EXPECT_EQ(QKeySequence(Qt::Key_Return).toString(QKeySequence::NativeText), "Intro");
    EXPECT_EQ(QKeySequence(Qt::CTRL | Qt::Key_Enter).toString(QKeySequence::NativeText),
              "Ctrl+Intro");
}

} // namespace
