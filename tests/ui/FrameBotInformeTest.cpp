// The action bar: actions enabled by HabilitaAcciones, the sort menu from the grid's titles,
// and 'Cambiar orden' sorting through the grid's title click (OK with nothing chosen: the
// first column; Cancel: nothing).

#include "Marcos.h"

#include "ui/FrameBotInforme.h"

#include "core/inicio/FormInicio.h"
#include "support/VentanasTest.h"

#include <QAction>
#include <QHeaderView>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

namespace test {
namespace {

// Connects a bar to a real grid over a small in-memory model and writes down the column of each
// title click in ordenadas. Tests trigger the bar's actions and compare that list, so they judge
// which title was pressed, not the order of the rows. A second fixture opens report windows inside
// the main form and closes them through their bars.
class FrameBotInformeTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be tested here
        // before going on.
        if (IsSkipped())
            return;
        modelo.setHorizontalHeaderLabels({"Código", "Nombre", "Población"});
        modelo.appendRow({new QStandardItem("1"), new QStandardItem("A"), new QStandardItem("X")});
        rejilla.setModel(&modelo);
        QObject::connect(rejilla.horizontalHeader(), &QHeaderView::sectionClicked,
                         [this](int s) { ordenadas << s; });
        // The grid already has its model and titles when the bar receives it. The bar is declared
        // after the grid, so it is destroyed first.
        barra.Configura(&rejilla);
    }
    QStandardItemModel modelo;
    QTableView rejilla;
    TFrameBotInforme barra;
    QList<int> ordenadas;
};

TEST_P(FrameBotInformeTest, AccionesYMenuDeOrden)
{
    for (QAction *a :
         {barra.ActionAbrir, barra.ActionEnviar, barra.ActionCorrespondencia, barra.ActionExportar})
        EXPECT_FALSE(a->isEnabled());
    EXPECT_FALSE(barra.ActionAccesoDirecto->isVisible());
    barra.HabilitaAcciones(true);
    for (QAction *a :
         {barra.ActionAbrir, barra.ActionEnviar, barra.ActionCorrespondencia, barra.ActionExportar})
        EXPECT_TRUE(a->isEnabled());
    // HabilitaAcciones(true) leaves this action disabled, unlike the four above.
    EXPECT_FALSE(barra.ActionAccesoDirecto->isEnabled());
    barra.HabilitaAcciones(false);
    EXPECT_FALSE(barra.ActionAbrir->isEnabled());

    // One entry per column title, in column order, so entry 2 is the third title.
    ASSERT_EQ(barra.pmOrd->actions().size(), 3);
    EXPECT_EQ(barra.pmOrd->actions()[2]->text(), "Población");
    barra.pmOrd->actions()[1]->trigger();
    // Comparing the whole list also proves that the title was clicked once only.
    EXPECT_EQ(ordenadas, QList<int>{1});
    EXPECT_EQ(rejilla.currentIndex().column(), 1);
}

TEST_P(FrameBotInformeTest, CambiarOrden)
{
    struct Caso
    {
        // Plays the user inside the open dialog; ordenadas holds the column clicks expected
        // afterwards.
        std::function<void(TFormDlgOrdLista &)> accion;
        QList<int> ordenadas;
    };
    const Caso casos[] = {
        {[](TFormDlgOrdLista &d) { d.BitBtnAceptar->click(); }, {0}},
        {[](TFormDlgOrdLista &d) {
             d.ListBoxOrd->setCurrentRow(2);
             d.BitBtnAceptar->click();
         },
         {2}},
        {[](TFormDlgOrdLista &d) {
             d.ListBoxOrd->setCurrentRow(1);
             // The double click is emitted by hand and must accept the row without pressing OK,
             // with a single click on column 1.
             emit d.ListBoxOrd->itemDoubleClicked(d.ListBoxOrd->item(1));
         },
         {1}},
        {[](TFormDlgOrdLista &d) {
             d.ListBoxOrd->setCurrentRow(1);
             d.BitBtnCancelar->click();
         },
         {}},
        {[](TFormDlgOrdLista &) {}, {}}, // closed
    };
    for (const Caso &c : casos) {
        ordenadas.clear();
        // Set up before the trigger, since the dialog is already running while trigger() executes.
        // A failed ASSERT in the lambda leaves only the lambda, and the comparison after the
        // trigger still runs.
        conduce([&](QDialog &d) {
            auto &dlg = static_cast<TFormDlgOrdLista &>(d);
            EXPECT_EQ(dlg.windowTitle(), "Cambiar orden");
            ASSERT_EQ(dlg.ListBoxOrd->count(), 3);
            c.accion(dlg);
        });
        barra.ActionOrdenado->trigger();
        EXPECT_EQ(ordenadas, c.ordenadas);
    }
}

TRAMONTA_APP_TEST_SUITE(FrameBotInformeTest);

// Inside the main window every window with the bar closes itself with "Cerrar", not the main
// window (whose window() the bar's is).
class FrameBotInformeVentanas : public AppTest
{
};

TEST_P(FrameBotInformeVentanas, CerrarCierraSuVentanaYNoLaPrincipal)
{
    const char *const acciones[] = {"ActionInfCliente", "ActionLibRegColaborador",
                                    "ActionLibRegPoliza", "ActionLibRegPrima",
                                    "ActionLibRegSiniestro"};
    permisos(0xFFFF, {68, 142, 143, 144, 145});
    TFormInicio inicio;
    inicio.show();
    espera();
    // Looks the windows up afresh on each call. findChild searches at any depth, so the bar may
    // sit inside nested panels.
    auto conBarra = [&] {
        QList<QMdiSubWindow *> l;
        for (QMdiSubWindow *s : inicio.MDIArea->subWindowList())
            if (s->findChild<TFrameBotInforme *>())
                l << s;
        return l;
    };
    for (const char *a : acciones) {
        SCOPED_TRACE(a);
        ASSERT_TRUE(inicio.EjecutaAccion(QString::fromLatin1(a)));
        espera();
        const QList<QMdiSubWindow *> abiertas = conBarra();
        // Exactly one also shows that the window of the previous turn has gone.
        ASSERT_EQ(abiertas.size(), 1);
        abiertas.first()->findChild<TFrameBotInforme *>()->ActionCerrar->trigger();
        // Lets pending events run, so a deferred close is finished before the checks.
        espera();
        EXPECT_TRUE(inicio.isVisible());
        EXPECT_TRUE(conBarra().isEmpty());
    }
}

TRAMONTA_APP_TEST_SUITE(FrameBotInformeVentanas);

} // namespace
} // namespace test
