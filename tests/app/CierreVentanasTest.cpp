// Closing a window opened over another, on the demo as a user has it (the main window at
// 1400 x 900): the window goes, the one it was opened over comes back to the front, and the
// program goes on, whichever way it is closed (its own "Cerrar", the frame's close, Ctrl+F4,
// "Ventana" -> "Cerrar todas las ventanas").

#include "DemoDePrueba.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/inicio/FormInicio.h"
#include "platform/ui/Action.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/MdiHelpers.h"
#include "support/VentanasTest.h"
#include "ui/FormVenLista.h"
#include "ui/FrameBusHor.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace {

enum class Cierre { Propio, Marco, CtrlF4, MenuVentana };

const char *nombre(Cierre c)
{
    switch (c) {
    case Cierre::Propio:
        return "su Cerrar";
    case Cierre::Marco:
        return "el cierre del marco";
    case Cierre::CtrlF4:
        return "Ctrl+F4";
    case Cierre::MenuVentana:
        return "Ventana > Cerrar todas las ventanas";
    }
    return "";
}

class CierreVentanasTest : public test::DemoVentanasTest
{
protected:
    // The main window the user works in is the active one, where the keys and the pointer
    // go (the test screen may leave it inactive after another top-level window comes and goes).
    void activaPrincipal()
    {
        inicio->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(inicio.get()));
    }
    QMdiArea *area() const { return inicio->MDIArea; }
    QMdiSubWindow *activa() const { return area()->currentSubWindow(); }

    // A menu entry of the main window, chosen as from its menu.
    QMdiSubWindow *elige(const char *accion)
    {
        activaPrincipal();
        ui::Action *a = inicio->Accion(QString::fromLatin1(accion));
        EXPECT_TRUE(a && a->isVisible() && a->isEnabled()) << accion;
        if (!a)
            return nullptr;
        a->trigger();
        test::espera();
        return activa();
    }

    // The policy of that number opened from its list: F5, "(Todos)", a double click on its row.
    // The list maximised first when asked, as a user does to see more of it.
    QMdiSubWindow *abrePoliza(const QString &numero, bool listaMaximizada)
    {
        QMdiSubWindow *s = elige("ActionPolizaLista");
        auto *lista = s ? qobject_cast<TFormVenLista *>(s->widget()) : nullptr;
        EXPECT_TRUE(lista);
        if (!lista)
            return nullptr;
        if (listaMaximizada)
            maximiza(s);
        lista->CambiaModo("(Todos)");
        test::espera();
        ui::DBGrid *rejilla = lista->DBAdvGridMas;
        QAbstractItemModel *m = rejilla->model();
        for (int fila = 0; fila < m->rowCount(); ++fila)
            for (int col = 0; col < m->columnCount(); ++col)
                if (m->index(fila, col).data().toString() == numero) {
                    const QModelIndex i = m->index(fila, col);
                    rejilla->scrollTo(i);
                    const QPoint punto = rejilla->visualRect(i).center();
                    QTest::mouseClick(rejilla->viewport(), Qt::LeftButton, {}, punto);
                    QTest::mouseDClick(rejilla->viewport(), Qt::LeftButton, {}, punto);
                    test::espera();
                    return activa() != s ? activa() : nullptr;
                }
        ADD_FAILURE() << "sin la póliza " << numero.toStdString();
        return nullptr;
    }

    // "Mis tareas" and "Acciones pendientes" as they open at the start, the latter closed by
    // its "Cerrar"; the agenda maximised when asked.
    QMdiSubWindow *abreAgenda(bool maximizada)
    {
        QMdiSubWindow *agenda = elige("ActionTarea");
        EXPECT_TRUE(agenda);
        if (!agenda)
            return nullptr;
        if (const CreadorVentana crea = CreadorVentanaInicio("FormAsistenteAccion")) {
            QPointer<QWidget> acciones = crea(*inicio);
            test::espera();
            EXPECT_TRUE(acciones);
            if (acciones)
                pulsaCerrar(acciones);
            test::espera();
            EXPECT_FALSE(acciones);
        }
        EXPECT_EQ(activa(), agenda);
        if (maximizada)
            maximiza(agenda);
        return agenda;
    }

    // Maximised as by a double click on its title or its frame's maximise button (what both
    // call; the pointer's own way is left to the frame).
    static void maximiza(QMdiSubWindow *s)
    {
        s->showMaximized();
        test::espera();
        EXPECT_TRUE(s->isMaximized()) << s->windowTitle().toStdString();
    }

    // The "Cerrar" a user sees in the window: its button or its tool bar's.
    static bool pulsaCerrar(QWidget *ventana)
    {
        for (QAbstractButton *b : ventana->findChildren<QAbstractButton *>())
            if (b->isVisible() && b->isEnabled() && b->text().remove('&') == "Cerrar") {
                QTest::mouseClick(b, Qt::LeftButton);
                return true;
            }
        return false;
    }

    void cierra(QMdiSubWindow *s, Cierre como)
    {
        switch (como) {
        case Cierre::Propio:
            ASSERT_TRUE(pulsaCerrar(s->widget())) << s->windowTitle().toStdString();
            break;
        case Cierre::Marco:
            s->close();
            break;
        case Cierre::CtrlF4: {
            activaPrincipal();
            QWidget *foco = QApplication::focusWidget();
            QTest::keyClick(foco && s->isAncestorOf(foco) ? foco : s->widget(), Qt::Key_F4,
                            Qt::ControlModifier);
            break;
        }
        case Cierre::MenuVentana: {
            inicio->EnReposo(); // as the program idles before the user reaches the menu
            emit inicio->Ventanas1->aboutToShow();
            QAction *todas = nullptr;
            for (QAction *a : inicio->Ventanas1->actions())
                if (a->text().remove('&') == "Cerrar todas las ventanas")
                    todas = a;
            ASSERT_TRUE(todas && todas->isEnabled());
            todas->trigger();
            break;
        }
        }
        test::espera();
    }

    // Closes the window every way, opened each time by abre over the opener it answers:
    // the window goes, the opener is the active one again and nothing else was said.
    template <class Caso>
    void cierraDeCadaModo(const Caso &caso,
                          const std::function<std::pair<QMdiSubWindow *, QMdiSubWindow *>()> &abre)
    {
        for (Cierre como : {Cierre::Propio, Cierre::Marco, Cierre::CtrlF4, Cierre::MenuVentana}) {
            SCOPED_TRACE(std::string(caso.accion) + (caso.maximizada ? " (maximizada)" : "") +
                         ", por " + nombre(como));
            mensajes.clear();
            auto [abridor, abierta] = abre();
            ASSERT_TRUE(abridor && abierta);
            ASSERT_NE(abridor, abierta);
            ASSERT_EQ(activa(), abierta);
            QPointer<QMdiSubWindow> vigilada = abierta;
            QPointer<QMdiSubWindow> vuelve = abridor;
            cierra(abierta, como);
            EXPECT_FALSE(vigilada);
            if (como == Cierre::MenuVentana) {
                EXPECT_TRUE(area()->subWindowList().isEmpty());
            } else {
                ASSERT_TRUE(vuelve);
                EXPECT_EQ(activa(), vuelve.data());
                EXPECT_TRUE(vuelve->isVisible());
                // It comes back as it was, and so the next window opens over it.
                EXPECT_EQ(vuelve->isMaximized(), caso.maximizada);
                EXPECT_EQ(inicio->windowTitle().contains(" - ["), caso.maximizada)
                    << inicio->windowTitle().toStdString();
            }
            EXPECT_TRUE(textos().isEmpty()) << textos().join(" | ").toStdString();
            for (QMdiSubWindow *s : area()->subWindowList())
                s->close();
            test::espera();
        }
    }
};

struct Caso
{
    const char *accion;
    bool maximizada; // the window below maximised (those opened over it open so too)
};

// The batch windows of "Recibos" opened over a policy opened from its list.
TEST_P(CierreVentanasTest, LaVentanaAbiertaSobreUnaPoliza)
{
    const Caso casos[] = {
        {"ActionGenerar", true},
        {"ActionCartera", true},
        {"ActionGenerar", false},
        {"ActionCartera", false},
    };
    for (const Caso &c : casos)
        cierraDeCadaModo(c, [&]() -> std::pair<QMdiSubWindow *, QMdiSubWindow *> {
            QMdiSubWindow *poliza = abrePoliza("AT-700101", c.maximizada);
            if (!poliza)
                return {};
            return {poliza, elige(c.accion)};
        });
}

// Over the agenda, as the program starts: a list over the maximised agenda, and the report
// windows of claims and of the regulator over the agenda as it opens.
TEST_P(CierreVentanasTest, LaVentanaAbiertaSobreLaAgenda)
{
    const Caso casos[] = {
        {"ActionCompania", true},           {"ActionCompania", false},
        {"ActionInfPagSinCompania", true},  {"ActionInfPagSinProveedor", true},
        {"ActionInfPagSinAgente", true},    {"ActionInfSinAgente", true},
        {"ActionInfEstContable", true},     {"ActionInfPagSinCompania", false},
        {"ActionInfPagSinProveedor", false}, {"ActionInfPagSinAgente", false},
        {"ActionInfSinAgente", false},      {"ActionInfEstContable", false},
    };
    for (const Caso &c : casos)
        cierraDeCadaModo(c, [&]() -> std::pair<QMdiSubWindow *, QMdiSubWindow *> {
            QMdiSubWindow *agenda = abreAgenda(c.maximizada);
            if (!agenda)
                return {};
            return {agenda, elige(c.accion)};
        });
}

// The lists, analyses and books over the maximised agenda, and two windows that came back
// maximised already: closed any way, the agenda is maximised again.
TEST_P(CierreVentanasTest, LaAgendaMaximizadaSigueMaximizada)
{
    const Caso casos[] = {
        {"ActionProducto", true},     {"ActionSiniestroLista", true},
        {"ActionAnaCiaFacGloSimple", true}, {"ActionGesArchivex", true},
        {"ActionConSumSaldo", true},  {"ActionConDiario", true},
        {"ActionInfRetencion", true}, {"ActionLibRegColaborador", true},
    };
    for (const Caso &c : casos)
        cierraDeCadaModo(c, [&]() -> std::pair<QMdiSubWindow *, QMdiSubWindow *> {
            QMdiSubWindow *agenda = abreAgenda(c.maximizada);
            if (!agenda)
                return {};
            return {agenda, elige(c.accion)};
        });
}

// "Contabilidad > Cuentas" with the cursor in its "Buscar" box: Escape clears what was
// typed there, and on the empty box closes the window, as Escape closes every dialog.
TEST_P(CierreVentanasTest, CuentasSeCierraConEscape)
{
    QString titulo;
    bool limpia = false, abiertaConTexto = false, cerrada = false;
    test::ColaModales modales;
    modales.cola.push_back([&](QDialog &d) {
        titulo = d.windowTitle();
        auto *buscar = d.findChild<TFrameBusHor *>();
        ASSERT_TRUE(buscar);
        QApplication::setActiveWindow(&d);
        QTest::mouseClick(buscar->EditBus, Qt::LeftButton);
        QTest::keyClicks(buscar->EditBus, "43");
        QTest::keyClick(buscar->EditBus, Qt::Key_Escape);
        limpia = buscar->EditBus->text().isEmpty();
        abiertaConTexto = d.isVisible();
        QTest::keyClick(buscar->EditBus, Qt::Key_Escape);
        cerrada = !d.isVisible();
    });
    elige("ActionConCuenta");
    EXPECT_EQ(titulo, "Cuentas");
    EXPECT_TRUE(limpia);
    EXPECT_TRUE(abiertaConTexto);
    EXPECT_TRUE(cerrada) << "Escape en \"Buscar\" no cierra la ventana";
}

TRAMONTA_APP_TEST_SUITE(CierreVentanasTest);

} // namespace
