#include "core/Dominio.h"

#include <QApplication>
#include <QListWidget>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(Dominio, EsTipoVia)
{
    EXPECT_TRUE(EsTipoVia(QStringLiteral("cl")));
    EXPECT_TRUE(EsTipoVia(QStringLiteral("UR")));
    EXPECT_FALSE(EsTipoVia(QStringLiteral("CLL")));
    EXPECT_FALSE(EsTipoVia(QString()));
    EXPECT_EQ(TiposVia().size(), 31);
}

TEST(Dominio, MayusculasSinAcentos)
{
    EXPECT_EQ(MayusculasSinAcentos(QString::fromUtf8("José Ángel Núñez")),
              QString::fromUtf8("JOSE ANGEL NUÑEZ"));
    EXPECT_EQ(MayusculasSinAcentos(QString::fromUtf8("pingüino íó")),
              QString::fromUtf8("PINGÜINO IO"));
}

TEST(Dominio, NombreDeValor)
{
    const QString lista = QStringLiteral("\"No especificado=0\",Hombre=1,Mujer=2");
    EXPECT_EQ(NombreDeValor(lista, QStringLiteral("2")), QStringLiteral("Mujer"));
    EXPECT_EQ(NombreDeValor(lista, QStringLiteral("0")), QStringLiteral("No especificado"));
    EXPECT_EQ(NombreDeValor(lista, QStringLiteral("3")), QString());
    EXPECT_EQ(NombreDeValor(QStringLiteral("\"Otro, varios=10\",X=1"), QStringLiteral("10")),
              QStringLiteral("Otro, varios"));
}

TEST(Dominio, ComponeNombrePatrimonio)
{
    const QString clase = QStringLiteral("Turismo"), mat = QStringLiteral("1234ABC"),
                  civil = QStringLiteral("Casado"), nombre = QStringLiteral("Ana"),
                  dir = QStringLiteral("Calle Mayor 1");
    const struct
    {
        char tipo;
        const char *texto;
    } casos[] = {
        {'P', "Turismo Casado Ana"},
        {'T', "Turismo Ana"},
        {'L', "Turismo Ana"},
        {'V', "Turismo 1234ABC Ana"},
        {'D', "Turismo 1234ABC Ana"},
        {'I', "Turismo Calle Mayor 1"},
        {'N', ""},
        {'R', ""},
        {'Z', ""},
    };
    for (const auto &c : casos)
        EXPECT_EQ(ComponeNombrePatrimonio(QChar(c.tipo), clase, mat, civil, nombre, dir),
                  QString::fromLatin1(c.texto))
            << c.tipo;
    EXPECT_EQ(ComponeNombrePatrimonio('V', QString(), mat, civil, nombre, dir),
              QStringLiteral(" 1234ABC Ana"));
}

TEST(Dominio, TextoVersion)
{
    const QString antes = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QStringLiteral("3.1.4.15"));
    EXPECT_EQ(TextoVersion(), QStringLiteral("(3.1.4.15)"));
    QCoreApplication::setApplicationVersion(antes);
}

// Runs f on the next active modal dialog once it is shown.
template <typename F> void alMostrarse(F f)
{
    QTimer::singleShot(0, [f] {
        auto *form = qobject_cast<TFormVia *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        f(form);
    });
}

TEST(Dominio, SeleccionaTipoVia)
{
    alMostrarse([](TFormVia *form) {
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Tipo de via"));
        ASSERT_EQ(form->ListBoxVia->count(), 31);
        EXPECT_TRUE(form->ListBoxVia->item(0)->text().startsWith(QStringLiteral("Alameda\t")));
        const auto encontrados =
            form->ListBoxVia->findItems(QStringLiteral("Calle\tCL"), Qt::MatchExactly);
        ASSERT_EQ(encontrados.size(), 1);
        form->ListBoxVia->setCurrentItem(encontrados[0]);
        form->accept();
    });
    EXPECT_EQ(SeleccionaTipoVia(), QStringLiteral("CL"));

    alMostrarse([](TFormVia *form) {
        form->ListBoxVia->setCurrentRow(3);
        form->reject();
    });
    EXPECT_EQ(SeleccionaTipoVia(), QString());

    alMostrarse([](TFormVia *form) { form->accept(); });
    EXPECT_EQ(SeleccionaTipoVia(), QString());
}

} // namespace
