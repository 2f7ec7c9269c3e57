#include "platform/ui/LazyPage.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

enum class Hecha { Antes, AlMostrarse, OcultaAntesDeMostrar, OcultaConLaVentanaVisible };

// A window with a field above a tab control of two pages and a button below; its second
// page made with the window (Antes) or as a lazy page.
struct Ventana
{
    QWidget w;
    QTabWidget *pestanas;
    ui::LazyPage *perezosa = nullptr;

    explicit Ventana(bool lazy)
    {
        auto *v = new QVBoxLayout(&w);
        auto campo = [](const char *nombre) {
            auto *e = new QLineEdit;
            e->setObjectName(QString::fromLatin1(nombre));
            return e;
        };
        v->addWidget(campo("arriba"));
        pestanas = new QTabWidget;
        v->addWidget(pestanas);
        auto *uno = new QWidget;
        auto *h = new QHBoxLayout(uno);
        h->addWidget(campo("a1"));
        h->addWidget(campo("a2"));
        pestanas->addTab(uno, QStringLiteral("&Uno"));
        auto llena = [campo](QWidget *p) {
            auto *l = new QVBoxLayout(p);
            auto *tabla = new QTableView;
            tabla->setObjectName(QStringLiteral("b1"));
            l->addWidget(tabla);
            auto *fila = new QHBoxLayout;
            auto *combo = new QComboBox;
            combo->setObjectName(QStringLiteral("b2"));
            fila->addWidget(combo);
            fila->addWidget(campo("b3"));
            auto *boton = new QPushButton(QStringLiteral("Aplicar"));
            boton->setObjectName(QStringLiteral("b4"));
            fila->addWidget(boton);
            l->addLayout(fila);
        };
        if (lazy) {
            perezosa = new ui::LazyPage(llena);
            pestanas->addTab(perezosa, QStringLiteral("&Dos"));
        } else {
            auto *dos = new QWidget;
            llena(dos);
            pestanas->addTab(dos, QStringLiteral("&Dos"));
        }
        auto *abajo = new QPushButton(QStringLiteral("&Cerrar"));
        abajo->setObjectName(QStringLiteral("abajo"));
        v->addWidget(abajo);
    }

    // The window's own widgets that Tab reaches, in order, from the first field.
    QStringList orden() const
    {
        static const QStringList propios{"arriba", "a1", "a2", "b1", "b2", "b3", "b4", "abajo"};
        QStringList r;
        QWidget *inicio = w.findChild<QWidget *>(QStringLiteral("arriba"));
        QWidget *x = inicio;
        do {
            if ((x->focusPolicy() & Qt::TabFocus) && propios.contains(x->objectName()))
                r << x->objectName();
            x = x->nextInFocusChain();
        } while (x != inicio);
        return r;
    }
};

void espera()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

} // namespace

// However the page comes to be made, it ends as if it was made with its window: its widgets
// shown with it and reached by Tab in their place between the pages' neighbours.
TEST(LazyPage, MadeLateItsWidgetsShowAndTakeTheirPlaceInTheTabOrder)
{
    const QStringList esperado{"arriba", "a1", "a2", "b1", "b2", "b3", "b4", "abajo"};
    {
        Ventana antes(false);
        EXPECT_EQ(antes.orden(), esperado);
    }
    for (Hecha como :
         {Hecha::AlMostrarse, Hecha::OcultaAntesDeMostrar, Hecha::OcultaConLaVentanaVisible}) {
        SCOPED_TRACE(int(como));
        Ventana v(true);
        if (como == Hecha::OcultaAntesDeMostrar)
            v.perezosa->build();
        v.w.show();
        espera();
        EXPECT_EQ(v.perezosa->built(), como == Hecha::OcultaAntesDeMostrar);
        if (como == Hecha::OcultaConLaVentanaVisible) {
            v.perezosa->build();
            espera();
            EXPECT_FALSE(v.w.findChild<QWidget *>(QStringLiteral("b1"))->isVisible());
        }
        v.pestanas->setCurrentIndex(1);
        espera();
        ASSERT_TRUE(v.perezosa->built());
        for (const char *n : {"b1", "b2", "b3", "b4"}) {
            const QWidget *x = v.w.findChild<QWidget *>(QString::fromLatin1(n));
            ASSERT_TRUE(x) << n;
            EXPECT_TRUE(x->isVisible()) << n;
        }
        EXPECT_EQ(v.orden(), esperado);
        // Made once: showing it again makes nothing more.
        v.pestanas->setCurrentIndex(0);
        v.pestanas->setCurrentIndex(1);
        EXPECT_EQ(v.w.findChildren<QTableView *>().size(), 1);
    }
}
