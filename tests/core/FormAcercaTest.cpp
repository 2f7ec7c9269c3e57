/*
 * Checks that the window takes its labels from the configuration globals when RellenaDatos() is
 * called, not at construction, and that ComoPresentacion() turns it into a splash.
 */
#include "core/FormAcerca.h"
#include "core/Configuracion.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

TEST(FormAcerca, FillsItselfFromTheConfigurationAndHidesCerrarAsSplash)
{
    TituloAplicacion = QStringLiteral("Tramonta");
    VersionAplicacion = QStringLiteral("5.12");
    DescripcionAplicacion = QStringLiteral("Gestión de correduría");
    NombreTitular = QStringLiteral("Correduría Ejemplo SL");

    TFormAcerca f;
    EXPECT_TRUE(f.LabelTit->text().isEmpty());
    f.RellenaDatos();
    EXPECT_EQ(f.LabelApp->text(), QStringLiteral("KESTOVANDA Tramonta v5.12"));
    EXPECT_EQ(f.LabelVerEje->text(), TextoVersionPrograma);
    EXPECT_EQ(f.LabelDes->text(), QStringLiteral("Gestión de correduría"));
    EXPECT_EQ(f.LabelTit->text(), QStringLiteral("Correduría Ejemplo SL"));
    EXPECT_EQ(f.ButtonCerrar->text(), QStringLiteral("&Cerrar"));

    // A child of a window that is not shown is never visible, so show() must come before the check
    // on the button.
    f.ComoPresentacion();
    f.show();
    EXPECT_FALSE(f.ButtonCerrar->isVisible());
}
