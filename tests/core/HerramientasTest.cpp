#include "core/Herramientas.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

TEST(Herramientas, LetraNifCompletesTheEighthCharacter)
{
    TFormLetraNif form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Nif"));
    form.EditNif->setText(QStringLiteral("previo"));
    form.show();
    EXPECT_TRUE(form.EditNif->text().isEmpty()); // cleared on showing
    const QString nif = QStringLiteral("12345678");
    for (int i = 0; i < nif.size(); ++i) {
        form.EditNif->insert(nif.mid(i, 1));
        if (i < 7) {
            EXPECT_EQ(form.EditNif->text(), nif.left(i + 1));
        }
    }
    EXPECT_EQ(form.EditNif->text(), QStringLiteral("12345678Z"));
    form.EditNif->setText(QStringLiteral("x123456"));
    form.EditNif->insert(QStringLiteral("7"));
    EXPECT_EQ(form.EditNif->text(), QStringLiteral("X1234567L"));
}

TEST(Herramientas, DigitoControl)
{
    TFormDigControl form;
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Dígito de Control"));
    form.show();
    EXPECT_TRUE(form.EditDigito->isReadOnly());
    form.EditEntidad->setText(QStringLiteral("2100"));
    form.EditSucursal->setText(QStringLiteral("0418"));
    form.EditCuenta->setText(QStringLiteral("020005133"));
    EXPECT_TRUE(form.EditDigito->text().isEmpty());
    form.EditCuenta->insert(QStringLiteral("2"));
    EXPECT_EQ(form.EditDigito->text(), QStringLiteral("45"));
    form.EditCuenta->backspace();
    EXPECT_TRUE(form.EditDigito->text().isEmpty());
}

} // namespace
