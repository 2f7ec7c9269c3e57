// Every record window at the program's default size (1400 x 900, the navigation bar open):
// it fits the area it opens in and reads whole on each of its tabs. The grabs are left in
// shots/ to be looked at.

#include "accounting/core/FormAsiento.h"
#include "accounting/core/FormSubCuenta.h"
#include "claims/FormSiniestro.h"
#include "clients/FormCliente.h"
#include "clients/FormPatrimonio.h"
#include "clients/FormVenCliGestion.h"
#include "core/Acciones.h"
#include "core/BarraNavegacion.h"
#include "core/DApp.h"
#include "core/inicio/FormInicio.h"
#include "import/FormVenCadenix.h"
#include "platform/db/Table.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Modal.h"
#include "policies/FormPoliza.h"
#include "policies/FormPolizaVinculo.h"
#include "receipts/FormRecibo.h"
#include "reference/FormColaborador.h"
#include "reference/FormCompania.h"
#include "reference/FormInspector.h"
#include "reference/FormPerito.h"
#include "reference/FormProducto.h"
#include "reference/FormProveedor.h"
#include "reference/FormTaller.h"
#include "support/DatosClientes.h"
#include "support/DatosRecibos.h"
#include "support/Maquetacion.h"
#include "support/VentanasTest.h"
#include "ui/FormRegistro.h"

#include <QAbstractItemView>
#include <QTabBar>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <algorithm>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Opens the program's windows one after another in the main window's area and gathers what does
// not fit or cannot be read. Problems are returned as text instead of being asserted on the spot,
// so one run tells about all the windows looked at and not just the first bad one.
class VentanasRegistroTest : public test::InicioTest
{
protected:
    VentanasRegistroTest() : test::InicioTest(true) {}
    // A window that asks first (a selection, a question) is closed: only the record
    // windows are looked at.
    void antesDeInicio() override { ui::setModalHook([](QDialog &) {}); }
    std::vector<int> areas() const override { return todasLasAreas(); }

    // Opens a window, looks at each of its tabs and closes it; the problems found, each
    // prefixed by the window's name (and its tab).
    QStringList mira(const QString &nombre, const std::function<void()> &abre)
    {
        // A failure raised inside the opener or the waits then carries the window's name.
        SCOPED_TRACE(nombre.toStdString());
        // The window is recognised by comparing the area's list before and after the opener runs.
        // A window that was open already and is just brought to the front would therefore count as
        // not opened, which is why each call closes what it opened.
        const QList<QMdiSubWindow *> antes = inicio->MDIArea->subWindowList();
        abre();
        test::espera();
        // The window just opened, not one left from before.
        QMdiSubWindow *s = nullptr;
        // If the opener leaves several new windows, the last one in the list is the one looked at.
        for (QMdiSubWindow *w : inicio->MDIArea->subWindowList())
            if (!antes.contains(w))
                s = w;
        // A window that fails to open becomes one more problem in the list, so the calls that
        // follow still run.
        if (!s)
            return {nombre + QStringLiteral(": no se ha abierto")};
        QStringList problemas;
        const QString carpeta = QStringLiteral(TRAMONTA_BINARY_DIR "/shots/1400x900");
        QDir().mkpath(carpeta);
        // The label serves twice: as the prefix of each problem and, with its spaces turned into
        // underscores, as the grab's file name, so "Cliente 0" is saved as Cliente_0.png. It is
        // copied first because replace works in place and the label is const. One dialect alone
        // saves grabs, since the names do not tell dialects apart and each run would overwrite the
        // one before.
        auto revisa = [&](const QString &donde) {
            test::espera();
            for (const QString &p : test::ProblemasVentana(s))
                problemas << donde + QStringLiteral(": ") + p;
            // Some two hundred grabs: packed at zlib's fastest level (quality 80), a third of
            // the default's time for a file a fifth larger.
            if (GetParam() == db::Dialect::SQLite)
                inicio->grab().save(carpeta + QLatin1Char('/') + QString(donde).replace(' ', '_') +
                                        QStringLiteral(".png"),
                                    "PNG", 80);
        };
        // Each tab of the window's main page control (the first one found).
        QTabWidget *pestanas = nullptr;
        // A record window names its own page control. It is taken first because a search through
        // the children could return another tab widget nested in the window.
        if (auto *f = qobject_cast<TFormRegistro *>(s->widget()))
            pestanas = f->PageControlDet;
        // Other kinds of window, or a record window without that control, fall back to the search;
        // none found leaves the pointer null and the window is looked at once.
        if (!pestanas)
            pestanas = s->widget()->findChild<QTabWidget *>();
        // With a single tab there is nothing to switch, so the window is looked at once and its
        // label carries no index.
        if (pestanas && pestanas->count() > 1) {
            for (int i = 0; i < pestanas->count(); ++i)
                if (pestanas->isTabVisible(i)) {
                    // The page has to be current before it is looked at, as the pages behind it
                    // are hidden. Hidden tabs are skipped but keep their index: with tabs 0 and 2
                    // visible, the labels end in 0 and 2.
                    pestanas->setCurrentIndex(i);
                    revisa(nombre + QLatin1Char(' ') + QString::number(i));
                }
        } else {
            revisa(nombre);
        }
        // Maximised, it fills the area to the last pixel: no strip of what lies behind.
        s->showMaximized();
        // The new geometry is read after the wait, once the change of state has had time to
        // settle.
        test::espera();
        // A subwindow's geometry is relative to the viewport, whose rectangle starts at 0,0.
        // Comparing whole rectangles therefore also catches a window of the right size that is
        // shifted, although the message gives just the sizes.
        if (s->geometry() != inicio->MDIArea->viewport()->rect())
            problemas << nombre + QStringLiteral(": maximizada ocupa ") +
                             QStringLiteral("%1x%2").arg(s->width()).arg(s->height()) +
                             QStringLiteral(" de %1x%2")
                                 .arg(inicio->MDIArea->viewport()->width())
                                 .arg(inicio->MDIArea->viewport()->height());
        // QMdiArea by default maximises the next window activated while the current one is
        // maximised. Without this step the following window would be looked at maximised and not
        // at the size it opens with.
        s->showNormal();
        // A window may have opened on a record being inserted or edited. Cancelling first means
        // the close does not find changes pending.
        if (auto *f = qobject_cast<TFormRegistro *>(s->widget()))
            if (f->Mas->Active() && f->Mas->Editing())
                f->Mas->Cancel();
        // The wait after the close lets the window leave the area before the next call takes its
        // list of windows.
        s->close();
        test::espera();
        return problemas;
    }

};

// Builds one linked set of data, opens every window listed below on it and compares the collected
// problems with an empty list at the end. Windows of the area go through mira; modal ones are
// looked at from the modal hook, which runs while they show.
TEST_P(VentanasRegistroTest, CadaVentanaCabeYSeLeeEntera)
{
    // The open navigation bar takes width from the area. Folded or hidden, it would leave more
    // room and the test would pass at a size that proves less.
    ASSERT_TRUE(inicio->AdvNavBarMas->isVisible());
    ASSERT_FALSE(inicio->AdvNavBarMas->Plegada());
    // The rows are made in order of dependence: the company before its product, the client before
    // the assets and the policy, the policy before its receipt. Each step passes on the keys
    // returned by the earlier ones.
    test::DatosRecibos d;
    const int cia = d.compania({.nombre = "Aseguradora del Norte"});
    const int ramo = d.producto({.compania = cia, .nombre = "Hogar completo"});
    const int sub = d.subagente({.nombre = "Colaborador Uno"});
    const int prov = d.proveedor({.nombre = "Reparaciones Rápidas"});
    const int cli = test::cliente({.apellidos = "Pérez Gil", .nombre = "Eva"});
    // Two assets of different type, opened further down through the same function under the names
    // Inmueble and Vehiculo.
    const int inmueble = test::patrimonio({.cliente = cli, .tipo = "I", .patrimonio = "Piso"});
    const int coche = test::patrimonio(
        {.cliente = cli, .tipo = "V", .patrimonio = "Turismo", .matRef = "1234BCD"});
    const int pol = d.poliza({.poliza = "HG-2024-1",
                              .compania = cia,
                              .ramo = ramo,
                              .tomador = cli,
                              .subAgente = sub,
                              .cobrador = sub});
    const int rec = d.recibo({.poliza = pol});
    // These three rows take the fixed key 1, which the openers of the inspector, the adjuster and
    // the workshop receive below.
    DApp->Base().exec("INSERT INTO tblInspector (IDInspector, Inspector) VALUES (1, 'Ana Ruiz')");
    DApp->Base().exec("INSERT INTO Perito (Codigo, Perito) VALUES (1, 'Peritaciones Sur')");
    DApp->Base().exec("INSERT INTO Taller (Codigo, Nombre) VALUES (1, 'Taller Centro')");

    // The client's street reads at a useful width, not squeezed into a code's column.
    AbreCliente(cli);
    test::espera();
    ASSERT_TRUE(inicio->MDIArea->activeSubWindow());
    // The cast gives null if the active window is of another class, and the assertion after it
    // stops the test before the pointer is used.
    auto *ficha = qobject_cast<TFormCliente *>(inicio->MDIArea->activeSubWindow()->widget());
    ASSERT_TRUE(ficha);
    // The edit is found by the field it is bound to. The product is taken before the division
    // because these are integers: for a surname box of 300 the limit is 300 * 9 / 10 = 270, while
    // 9 / 10 on its own would be 0.
    for (ui::DBEdit *e : ficha->findChildren<ui::DBEdit *>())
        if (e->dataField() == "Direccion")
            EXPECT_GE(e->width(), ficha->DBEditApellidos->width() * 9 / 10);
    // The client's window has to be gone before mira opens the same client again, as it recognises
    // a window by its absence from the earlier list.
    inicio->MDIArea->activeSubWindow()->close();
    test::espera();

    // Shared by the mira calls and by both modal hooks, which hold it by reference.
    QStringList problemas;
    problemas << mira("Cliente", [&] { AbreCliente(cli); });
    problemas << mira("GestionCliente", [&] { AbreGestionCliente(cli); });
    problemas << mira("Inmueble", [&] { AbrePatrimonio(inmueble); });
    problemas << mira("Vehiculo", [&] { AbrePatrimonio(coche); });
    problemas << mira("Poliza", [&] { AbrePoliza(pol); });
    problemas << mira("Vinculo", [&] { NuevoVinculoPoliza(); });
    problemas << mira("Recibo", [&] { AbreReciboVentana(rec); });
    problemas << mira("Compania", [&] { AbreCompania(cia); });
    problemas << mira("Producto", [&] { AbreProducto(ramo); });
    problemas << mira("Colaborador", [&] { AbreColaborador(sub); });
    problemas << mira("Proveedor", [&] { AbreProveedor(prov); });
    problemas << mira("Inspector", [&] { AbreInspector(1); });
    problemas << mira("Perito", [&] { AbrePerito(1); });
    problemas << mira("Taller", [&] { AbreTaller(1); });
    // The opener is looked up by the action's name and called with the main window as its host.
    problemas << mira("Liquidaciones", [&] { AbridorDe("ActionLiqCompania")(*inicio); });
    // The claim opens first in its modal window, looked at as it shows.
    ui::setModalHook([&](QDialog &dlg) {
        // Runs while the modal window shows, so its geometry is the one a user would see.
        test::espera();
        for (const QString &p : test::ProblemasVentana(&dlg))
            problemas << QStringLiteral("SiniestroModal: ") + p;
        // The folder is there already: the mira calls above made it.
        if (GetParam() == db::Dialect::SQLite)
            dlg.grab().save(QStringLiteral(TRAMONTA_BINARY_DIR "/shots/1400x900/SiniestroModal.png"));
    });
    // Returns the new claim's key once the modal window is over; the same claim is then opened in
    // the area by the next mira call.
    const int siniestro = NuevoSiniestroPoliza(pol);
    // Back to the hook that looks at nothing, so a dialog raised by a later window is not recorded
    // under the claim's name. It comes before the assertion, whose early return would otherwise
    // leave a hook holding references to dead locals.
    ui::setModalHook([](QDialog &) {});
    ASSERT_GT(siniestro, 0);
    problemas << mira("Siniestro", [&] { AbreSiniestroVentana(siniestro); });
    problemas << mira("Asientos", [&] { VentanaAsientos(); });
    problemas << mira("Subcuentas", [&] { VentanaSubcuentas(); });
    problemas << mira("Importacion", [&] { VentanaCadenix(); });
    // The windows of the accounting books, payments, messaging and agenda, from their actions.
    for (const char *accion :
         {"ActionConFactura", "ActionConVencimiento", "ActionConMayor", "ActionConDiaResumen",
          "ActionConTesoreria", "ActionDietario", "ActionEntrega", "ActionAnticipo",
          "ActionFacAgente", "ActionTabComAgente", "ActionTabComMediador", "ActionRegComunicado",
          "ActionTarea", "ActionInfTarea",
          // lists, report windows, analyses, books, notices, the accounting check, messaging
          // and the document store
          "ActionPolizaLista", "ActionReciboLista", "ActionSiniestroLista", "ActionInfRecCompania",
          "ActionInfRecProveedor", "ActionInfRecInspector", "ActionInfRecAgente",
          "ActionInfSinCompania", "ActionInfSinAgente", "ActionAviso", "ActionRemBanco",
          "ActionAnaCiaFacGloSimple", "ActionAnaCiaSitGloSimple", "ActionAnaAgeFacGloSimple",
          "ActionAnaAgeSitGloSimple", "ActionAnaProFacGloSimple", "ActionAnaProSitGloSImple",
          "ActionAnaCiaFacCobrador", "ActionLibRegColaborador", "ActionLibRegPoliza",
          "ActionLibRegPrima", "ActionLibRegSiniestro", "ActionInfEstContable", "ActionGesArchivex",
          "ActionInfArchivex", "ActionLiqAgente", "ActionLiqProveedor", "ActionInfRetencion",
          "ActionCorrespondencia", "ActionInfTomador", "ActionInfCliente", "ActionInfPolCompania",
          "ActionInfPolProveedor", "ActionInfPolInspector", "ActionInfPolAgente",
          "ActionInfPolApendice", "ActionInfSinProveedor", "ActionInfPagSinCompania",
          "ActionInfPagSinProveedor", "ActionInfPagSinAgente", "ActionContacto",
          "ActionProduccion"})
        problemas << mira(QString::fromLatin1(accion).mid(6),
                          [&] { AbridorDe(QString::fromLatin1(accion))(*inicio); });
    // The dialogs opened from the main window, grabbed as they show.
    ui::setModalHook([&](QDialog &d) {
        // Dialogs are not subwindows of the area, so mira would report them as not opened. This
        // hook looks at them instead, whichever they are.
        test::espera();
        // The name prefixes the problems and names the grab. A dialog without an object name goes
        // by its class name.
        const QString nombre = d.objectName().isEmpty()
                                   ? QString::fromLatin1(d.metaObject()->className())
                                   : d.objectName();
        for (const QString &p : test::ProblemasVentana(&d))
            problemas << nombre + QStringLiteral(": ") + p;
        if (GetParam() == db::Dialect::SQLite)
            d.grab().save(QStringLiteral(TRAMONTA_BINARY_DIR "/shots/1400x900/") + nombre +
                          QStringLiteral(".png"));
    });
    for (const char *accion : {"ActionAnuPriCapital", "ActionPlxConfiguracion", "ActionPlxEstado",
                               "ActionArchivexCla", "ActionEmiRecibo", "ActionComContabilidad",
                               "ActionMensajePredefinido", "ActionDocumento"})
        AbridorDe(QString::fromLatin1(accion))(*inicio);
    // The hook refers to the local list, so it is replaced before the test ends.
    ui::setModalHook([](QDialog &) {});
    // The joined text adds one problem per line, easier to read than the printed list.
    EXPECT_EQ(problemas, QStringList{}) << problemas.join("\n").toStdString();
}

// The check itself: each way a window hides what it holds is named, with its widget; the same
// window laid out with room reads whole.
TEST(ProblemasVentanaTest, NombraLoCortadoYNadaMas)
{
    // The dialog owns what is put into it, so its destruction at the end of the test takes the
    // widgets along. No database is involved, hence a plain test that does not run once per
    // dialect.
    QDialog d;
    d.setWindowTitle(QStringLiteral("Prueba"));
    auto *v = new QVBoxLayout(&d);
    auto *barra = new QToolBar(&d);
    // Enough actions for the bar to overflow at the width of 200 used below, which sends the last
    // ones behind its extension button.
    for (const char *t : {"Nuevo", "Abrir", "Actualizar", "Imprimir", "Activar filtro"})
        barra->addAction(QString::fromUtf8(t));
    v->addWidget(barra);
    auto *fila = new QHBoxLayout;
    auto *rotulo = new QLabel(QStringLiteral("Nombre de la clase de documento"), &d);
    auto *marca = new QCheckBox(QStringLiteral("Cobro por banco"), &d);
    auto *fecha = new QLineEdit(&d);
    // Widgets with an object name are reported by it; the label and the check box have none and
    // are told by their text. This edit stays empty, yet it is expected as "00/00/0000": what has
    // to fit is its mask filled in, not its present content.
    fecha->setObjectName(QStringLiteral("EditFecha"));
    fecha->setInputMask(QStringLiteral("99/99/9999;_"));
    // A drop-down standing on a short item, its longest one below.
    auto *lista = new QComboBox(&d);
    lista->setObjectName(QStringLiteral("ComboCompania"));
    lista->addItems({QStringLiteral("Sur"), QStringLiteral("Aseguradora Atlántica")});
    // The casts give the braced list a single element type, without which it could not be deduced.
    for (QWidget *w : {static_cast<QWidget *>(rotulo), static_cast<QWidget *>(marca),
                       static_cast<QWidget *>(fecha), static_cast<QWidget *>(lista)})
        fila->addWidget(w);
    v->addLayout(fila);
    auto *pestanas = new QTabWidget(&d);
    // With elision on and the scroll buttons off, tabs short of room cut their text, the case the
    // check must name. With scroll buttons they could keep their whole text and move out of view.
    pestanas->tabBar()->setElideMode(Qt::ElideMiddle);
    pestanas->setUsesScrollButtons(false);
    // The ampersand marks the shortcut letter and is not part of what is read, so the report is
    // expected to say "1 Garantías / Primas".
    for (const char *t : {"&1 Garantías / Primas", "&2 Recibos (12)", "&5 Riesgos adicionales"})
        pestanas->addTab(new QWidget, QString::fromUtf8(t));
    v->addWidget(pestanas);

    // With room: nothing to say.
    d.resize(d.sizeHint().expandedTo(QSize(900, 300)));
    d.show();
    test::espera();
    EXPECT_EQ(test::ProblemasVentana(&d), QStringList{});

    // Squeezed by hand, below what the layout asks.
    d.layout()->setSizeConstraint(QLayout::SetNoConstraint);
    // A layout by default raises its window's minimum to what the contents need, and the resize to
    // 200x60 would be held at that size. The constraint is lifted first and the minimum it had set
    // is cleared here.
    d.setMinimumSize(0, 0);
    // A maximum width prevails over the size hint, so these four become narrower than their own
    // text whatever the layout hands out.
    rotulo->setMaximumWidth(60);
    marca->setMaximumWidth(50);
    fecha->setMaximumWidth(30);
    lista->setMaximumWidth(70);
    d.resize(200, 60);
    test::espera();
    const QString todo = test::ProblemasVentana(&d).join(QLatin1Char('\n'));
    // Fragments, not whole lines, since how much text survives an elision and which actions
    // overflow depend on the font and style. That is why the tool bar's line is tested by its
    // start and by its last action separately.
    for (const char *esperado :
         {"Prueba: rótulo cortado: QLabel \"Nombre de la clase de documento\"",
          "Prueba: rótulo cortado: QCheckBox \"Cobro por banco\"",
          "Prueba: texto cortado: QLineEdit EditFecha \"00/00/0000\"",
          "Prueba: desplegable cortado: QComboBox ComboCompania \"Aseguradora Atlántica\"",
          "\"1 Garantías / Primas\" se lee \"1 …",
          "Prueba: barra con acciones tras »: QToolBar (", "Activar filtro",
          "Prueba: ventana menor que su contenido: 200x60"})
        EXPECT_TRUE(todo.contains(QString::fromUtf8(esperado))) << esperado << "\n"
                                                                << todo.toStdString();
}

// The main window's shortcuts work from inside every window, whatever has the focus there:
// F5 from the client management's grid, F6 from the agenda.
TEST_P(VentanasRegistroTest, AtajosDeLaVentanaPrincipalDesdeCadaVentana)
{
    // Swaps the openers of two actions for counters, presses both keys inside several windows and
    // puts the openers back.
    const int cli = test::cliente({.apellidos = "Pérez Gil", .nombre = "Eva"});
    QMap<QString, int> llamadas;
    QMap<QString, AbridorAccion> previos;
    for (const char *n : {"ActionPolizaLista", "ActionReciboLista"}) {
        const QString nombre = QString::fromLatin1(n);
        // The current opener is kept before the new one is registered; in the other order the
        // counter itself would be saved and restored.
        previos.insert(nombre, AbridorDe(nombre));
        RegistraAccion(nombre, [&llamadas, nombre](TAnfitrion &) { ++llamadas[nombre]; });
    }
    // Qt matches a window's shortcuts only while that window is active, and a test run cannot rely
    // on the desktop to activate it.
    QApplication::setActiveWindow(inicio.get());
    struct Caso
    {
        const char *ventana;
        std::function<void()> abre;
    };
    const Caso casos[] = {
        {"GestionCliente", [&] { AbreGestionCliente(cli); }},
        {"Agenda", [&] { AbridorDe("ActionTarea")(*inicio); }},
        {"Asientos", [&] { VentanaAsientos(); }},
    };
    int esperadas = 0;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.ventana);
        c.abre();
        test::espera();
        QMdiSubWindow *s = inicio->MDIArea->activeSubWindow();
        ASSERT_TRUE(s);
        // The focus inside the window: its grid when it has one.
        QWidget *foco = s->widget()->findChild<QAbstractItemView *>();
        // A grid that is hidden, on another tab for instance, cannot take the focus, so the
        // window's own widget stands in for it.
        if (!foco || !foco->isVisible())
            foco = s->widget();
        foco->setFocus();
        test::espera();
        // The key goes to the widget that really has the focus, which may be a proxy or a child of
        // the one asked. The chosen widget is used when nothing has it.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : foco,
                        Qt::Key_F5);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : foco,
                        Qt::Key_F6);
        // The totals are compared exactly after each window: after the second both must be 2. This
        // catches a key that does nothing and also one that fires its action twice. A key that has
        // not fired yet reads as 0 from the map.
        ++esperadas;
        EXPECT_EQ(llamadas.value("ActionPolizaLista"), esperadas);
        EXPECT_EQ(llamadas.value("ActionReciboLista"), esperadas);
        // Closed before the next case, which takes whichever window is active as its own.
        s->close();
        test::espera();
    }
    // The registered openers outlive the test, and the counters hold a reference to a local map.
    for (auto it = previos.begin(); it != previos.end(); ++it)
        RegistraAccion(it.key(), it.value());
}

// Repeats the parameterised tests of this fixture for the database dialects of the suite.
TRAMONTA_APP_TEST_SUITE(VentanasRegistroTest);

} // namespace
