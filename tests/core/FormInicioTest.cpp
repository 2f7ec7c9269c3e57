#include "core/inicio/FormInicio.h"
#include "accounting/core/DCnt.h"
#include "core/Acciones.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Ejercicio.h"
#include "core/FormatoMoneda.h"
#include "core/Permisos.h"
#include "core/Registros.h"
#include "core/TrabajoEnCurso.h"
#include "platform/db/DataSource.h"
#include "platform/db/Table.h"
#include "platform/report/DatasetRows.h"
#include "platform/sys/Formats.h"
#include "platform/ui/Action.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/MdiHelpers.h"
#include "reference/FormCompania.h"
#include "support/AppTest.h"
#include "support/VentanasTest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>
#include <optional>

#include "core/BarraNavegacion.h"

namespace {

// The single window of the tests' list opener.
QPointer<QWidget> FormVenPrueba;

// Owns the window under test and remembers the registrations a test replaces. The TEST_P cases run
// against the database dialect given as parameter, which the screenshot test reads through
// GetParam().
class FormInicioTest : public test::AppTest
{
protected:
    // Puts the program-wide values in a known state, since a previous test may have changed them.
    // User 1 is the one permisos() grants to, and euros are the starting point the currency tests
    // rely on.
    void SetUp() override
    {
        test::AppTest::SetUp();
        // A skip or fatal failure inside the base SetUp() returns only from that function, so it
        // has to be checked here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        TituloAplicacion = QStringLiteral("Tramonta");
        VersionAplicacion = QStringLiteral("5.0");
        NombreUsuario = QStringLiteral("Supervisor");
        NombreTitular = QStringLiteral("Correduría Prueba S.L.");
        UsuarioActual = 1;
        MonedaPesetas = false;
        avisoPrevio = CreadorVentanaInicio(QStringLiteral("FormVenTareaAviso"));
    }
    void TearDown() override
    {
        // The window goes first, while the database and the openers it was built with are still
        // there; the base TearDown() comes last for the same reason.
        ventana.reset();
        for (auto it = previos.begin(); it != previos.end(); ++it)
            RegistraAccion(it.key(), it.value());
        for (auto it = previosRegistro.begin(); it != previosRegistro.end(); ++it)
            RegistraAbridorRegistro(it.key(), it.value());
        RegistraVentanaInicio(QStringLiteral("FormVenTareaAviso"), avisoPrevio);
        test::AppTest::TearDown();
    }

    // Grants the user words of permission (area, word).
    void permisos(std::initializer_list<std::pair<int, int>> areas)
    {
        // Rows are written for user 1 and then read back by CargaPermisos(). Tests call this
        // before crea(), because the state of the actions is checked right after construction.
        for (const auto &[area, palabra] : areas)
            DApp->Base().exec(QStringLiteral("INSERT INTO Permiso (Usuario, Acceso, Permiso) "
                                             "VALUES (1, :a, :p)"),
                              {{QStringLiteral(":a"), area}, {QStringLiteral(":p"), palabra}});
        // A failed ASSERT here leaves this helper only; the calling test goes on and fails at its
        // own checks.
        ASSERT_TRUE(CargaPermisos(DApp->Base(), 1));
    }
    // Gives an action an opener for the test (the real one comes back afterwards).
    void abridor(const char *nombre, AbridorAccion abre)
    {
        const QString n = QString::fromLatin1(nombre);
        if (!previos.contains(n))
            previos.insert(n, AbridorDe(n));
        RegistraAccion(n, std::move(abre));
    }
    void abridorRegistro(const char *entidad, AbridorRegistro abre)
    {
        const QString n = QString::fromLatin1(entidad);
        // Same rule as for actions: the value saved is the one from before the test, however many
        // times the entity is registered again.
        if (!previosRegistro.contains(n))
            previosRegistro.insert(n, AbridorRegistroDe(n));
        RegistraAbridorRegistro(n, std::move(abre));
    }
    // The fixture keeps ownership and the caller gets a reference, valid until ventana is reset or
    // crea() is called again.
    TFormInicio &crea()
    {
        ventana = std::make_unique<TFormInicio>();
        return *ventana;
    }
    // Shown at the program's default size, not the test screen's maximised one.
    TFormInicio &creaMostrada()
    {
        TFormInicio &f = crea();
        f.show();
        procesa();
        // The state is cleared after the show has been processed and before the resize; a size
        // given to a maximised window would not be the size it has on screen.
        f.setWindowState(Qt::WindowNoState);
        f.resize(1400, 900);
        procesa();
        return f;
    }
    // Opens a plain widget as a child window. The object name is what searches by name look at,
    // and the title is what the "Ventana" menu lists, so both get the same text. Tests reach the
    // frame around it through ui::mdiSubWindowOf().
    QWidget *hija(TFormInicio &f, const QString &nombre)
    {
        auto *w = new QWidget;
        w->setObjectName(nombre);
        w->setWindowTitle(nombre);
        w->resize(420, 260);
        f.MuestraHija(w);
        return w;
    }
    // Lets closings and activations finish. Deferred deletes are sent explicitly because
    // processEvents() alone does not carry them out when no event loop is running; three rounds
    // give events posted by the first ones time to run too.
    static void procesa()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    std::unique_ptr<TFormInicio> ventana;
    // Keyed by action name; an empty value means that the action had no opener before the test.
    QMap<QString, AbridorAccion> previos;
    QMap<QString, AbridorRegistro> previosRegistro;
    CreadorVentana avisoPrevio; // the program's task notices, back after each test
};

TEST_P(FormInicioTest, PermissionPassHidesAndEnables)
{
    // ActionProduccion and ActionCliente get an opener as well, so when they turn out hidden the
    // cause is the missing permission and not a missing opener.
    for (const char *n : {"ActionPolizaLista", "ActionProduccion", "ActionReciboLista",
                          "ActionCliente", "ActionPolizaNueva", "ActionReciboNuevo"})
        abridor(n, [](TAnfitrion &) {});
    abridorRegistro("Poliza", [](int) {});
    // Policies may be opened but not created; receipts opened and created; the journal
    // entries opened.
    permisos({{22, 1}, {35, 3}, {78, 1}});
    TFormInicio &f = crea();

    struct Caso
    {
        const char *accion;
        bool visible, activa;
    };
    // The two creation actions show the difference between the words granted: with 1
    // ActionPolizaNueva is visible but disabled, with 3 ActionReciboNuevo is enabled. ActionPais
    // and ActionSalir stay available with just these three grants, while ActionCamMoneda is
    // hidden.
    const Caso casos[] = {
        {"ActionMenPoliza", true, true},      {"ActionPolizaLista", true, true},
        {"ActionProduccion", false, false},   {"ActionReciboLista", true, true},
        {"ActionCliente", false, false},      {"ActionConAsiento", true, true},
        {"ActionCamMoneda", false, false},    {"ActionPais", true, true},
        {"ActionSalir", true, true},          {"ActionAyuAcerca", true, true},
        {"ActionReciboNuevo", true, true},    {"ActionPolizaNueva", true, false},
        {"ActionClienteBuscar", true, true},  {"ActionMenContabilidad", true, true},
        {"ActionMenLiquidacion", true, true},
    };
    for (const Caso &c : casos) {
        ui::Action *a = f.Accion(QString::fromLatin1(c.accion));
        // Stops the test on an unknown name, since the next lines use the pointer.
        ASSERT_NE(a, nullptr) << c.accion;
        EXPECT_EQ(a->isVisible(), c.visible) << c.accion;
        EXPECT_EQ(a->isEnabled(), c.activa) << c.accion;
    }
    // The menu shows, with what survived.
    QMenu *polizas = f.menuBar()->findChild<QMenu *>(QStringLiteral("MenuMenPoliza"));
    ASSERT_NE(polizas, nullptr);
    EXPECT_TRUE(polizas->menuAction()->isVisible());
    EXPECT_TRUE(polizas->actions().contains(f.Accion(QStringLiteral("ActionPolizaLista"))));
    // A refused action does not run even when asked directly.
    EXPECT_FALSE(f.EjecutaAccion(QStringLiteral("ActionProduccion")));
    // Quick searches follow the right to open and the record window being there.
    EXPECT_TRUE(f.AdvEditPolizaBuscar->isEnabled());
    // Claims and clients have no permission here, so their search boxes are off while those of
    // policies and receipts are on.
    EXPECT_TRUE(f.AdvEditReciboBuscar->isEnabled());
    EXPECT_FALSE(f.AdvEditSiniestroBuscar->isEnabled());
    EXPECT_FALSE(f.AdvEditClienteBuscar->isEnabled());
}

TEST_P(FormInicioTest, ListWindowsExistOnce)
{
    int creadas = 0;
    // The opener hands AbreUnica() the global pointer and a function that makes the window. The
    // function should run only while the pointer is null, which creadas counts.
    abridor("ActionCliente", [&creadas](TAnfitrion &f) {
        f.AbreUnica(FormVenPrueba, [&creadas] {
            ++creadas;
            auto *w = new QWidget;
            w->setObjectName(QStringLiteral("FormVenClienteLista"));
            return w;
        });
    });
    permisos({{15, 1}});
    TFormInicio &f = crea();
    f.resize(1400, 900);
    ASSERT_TRUE(f.EjecutaAccion(QStringLiteral("ActionCliente")));
    // The second request finds the pointer set and returns true without making anything, so the
    // count stays at 1 and the area holds one sub-window.
    ASSERT_TRUE(f.EjecutaAccion(QStringLiteral("ActionCliente")));
    EXPECT_EQ(creadas, 1);
    ASSERT_EQ(f.MDIArea->subWindowList().size(), 1);

    // Minimised, a second request restores it and brings it to the front.
    QMdiSubWindow *s = f.MDIArea->subWindowList().first();
    // Another window takes the front first; otherwise the client list could be the active one
    // without having been brought forward.
    hija(f, QStringLiteral("Otra"));
    s->showMinimized();
    ASSERT_TRUE(f.EjecutaAccion(QStringLiteral("ActionCliente")));
    EXPECT_EQ(creadas, 1);
    EXPECT_FALSE(s->isMinimized());
    EXPECT_EQ(f.MDIArea->activeSubWindow(), s);

    // Closed, the global clears and the next request makes a new one.
    s->close();
    // FormVenPrueba is a QPointer, so it clears when the widget is destroyed, not when it is
    // closed. The deferred delete has to run before the check.
    procesa();
    EXPECT_TRUE(FormVenPrueba.isNull());
    ASSERT_TRUE(f.EjecutaAccion(QStringLiteral("ActionCliente")));
    EXPECT_EQ(creadas, 2);
}

TEST_P(FormInicioTest, RecordWindowsFoundByName)
{
    TFormInicio &f = crea();
    EXPECT_EQ(TFormInicio::NombreVentana(QStringLiteral("Poliza"), 12),
              QStringLiteral("FormPolizaId12"));
    QWidget *doce = hija(f, QStringLiteral("FormPolizaId12"));
    // FormPolizaId120 begins with FormPolizaId12, so this window catches a search that compares
    // only the beginning of the name.
    hija(f, QStringLiteral("FormPolizaId120"));
    hija(f, QStringLiteral("FormReciboId7"));
    QMdiSubWindow *s = ui::mdiSubWindowOf(doce);
    s->showMinimized();

    EXPECT_TRUE(f.ActivaVentanaAbierta(QStringLiteral("Poliza"), 12));
    EXPECT_FALSE(s->isMinimized());
    EXPECT_EQ(f.MDIArea->activeSubWindow(), s);
    // Both policy windows have names beginning with FormPolizaId1, yet record 1 is not open and
    // must not be found.
    EXPECT_FALSE(f.ActivaVentanaAbierta(QStringLiteral("Poliza"), 1));
    // The number alone is not enough: 12 is open as a policy and 7 as a receipt, so receipt 12 is
    // a miss.
    EXPECT_FALSE(f.ActivaVentanaAbierta(QStringLiteral("Recibo"), 12));
    EXPECT_TRUE(f.ActivaVentanaAbierta(QStringLiteral("Recibo"), 7));
    // Looking for a window never opens one: the three made above are still the only ones after two
    // misses.
    EXPECT_EQ(f.MDIArea->subWindowList().size(), 3);
}

// Each row of data is chosen to match a search in more than one way, so the code returned tells
// which field was tried first.
TEST_P(FormInicioTest, QuickSearchOrders)
{
    db::Database &b = DApp->Base();
    auto cliente = [&](int codigo, const char *nombre, const char *nif, const char *tel1,
                       const char *tel2, const char *movil) {
        b.exec(QStringLiteral("INSERT INTO Cliente (Codigo, Cliente, Nif, Telefono1, Telefono2, "
                              "Movil) VALUES (:c, :n, :nif, :t1, :t2, :m)"),
               {{QStringLiteral(":c"), codigo},
                {QStringLiteral(":n"), QString::fromUtf8(nombre)},
                {QStringLiteral(":nif"), QString::fromUtf8(nif)},
                {QStringLiteral(":t1"), QString::fromUtf8(tel1)},
                {QStringLiteral(":t2"), QString::fromUtf8(tel2)},
                {QStringLiteral(":m"), QString::fromUtf8(movil)}});
    };
    cliente(1, "GARCÍA LÓPEZ, ANA", "12345678Z", "91-000-0001", "", "600 000 001");
    // Three clients compete for 4711: this one by NIF, the next by name and the last by code.
    // "4711" gives 4711 because a whole number is taken as a code, and "4711 B" gives 2 because
    // the NIF comes before the name. Its second phone 4712 is not found, since that text is a
    // whole number too.
    cliente(2, "PÉREZ RUIZ, JUAN", "4711 B", "", "4712", "");
    cliente(3, "4711 B SL", "", "", "", "");
    cliente(4711, "ZAPATA, LUIS", "", "", "", "");
    // 12345 is the number of policy 1 and the code of another policy, and the code wins. The plate
    // in lower case is found by "1234ABC", so case does not count.
    b.exec(QStringLiteral("INSERT INTO Poliza (Codigo, Poliza, MatRef) VALUES "
                          "(1, '12345', 'X'), (2, 'P-2', '1234abc'), (12345, 'Q', 'Q')"));
    // For policies a whole number does go on to the other fields when no code matches: 777 finds
    // this one by its number and 88 by its plate.
    b.exec(QStringLiteral("INSERT INTO Poliza (Codigo, Poliza, MatRef) VALUES (3, '777', '88')"));
    // "900" is no code here and finds receipt 2 by RecCia. "R-55" finds 'r-55', but "55" finds
    // nothing: the text has to match whole.
    b.exec(QStringLiteral("INSERT INTO Recibo (Codigo, RecCia) VALUES (1, 'r-55'), (2, '900')"));
    b.exec(QStringLiteral("INSERT INTO Siniestr (Codigo, SinCia) VALUES (1, 'S/1'), (2, '300')"));
    TFormInicio &f = crea();

    struct Caso
    {
        // A pointer to member lets one table and one loop cover the four searches, which share the
        // same signature.
        int (TFormInicio::*busca)(const QString &);
        const char *texto;
        int codigo;
    };
    const Caso casos[] = {
        // A whole number looks for the code only.
        {&TFormInicio::BuscaCliente, "4711", 4711},
        {&TFormInicio::BuscaCliente, "4712", 0},
        // Other text: NIF, then phones, then the name's beginning.
        {&TFormInicio::BuscaCliente, "4711 B", 2},
        {&TFormInicio::BuscaCliente, "12345678z", 1},
        {&TFormInicio::BuscaCliente, "91-000-0001", 1},
        {&TFormInicio::BuscaCliente, "600 000 001", 1},
        {&TFormInicio::BuscaCliente, "garcía", 1},
        {&TFormInicio::BuscaCliente, "pérez r", 2},
        {&TFormInicio::BuscaCliente, "nadie", 0},
        // Policies: the code, then the number, then the plate.
        {&TFormInicio::BuscaPoliza, "2", 2},
        {&TFormInicio::BuscaPoliza, "12345", 12345},
        {&TFormInicio::BuscaPoliza, "777", 3},
        {&TFormInicio::BuscaPoliza, "1234ABC", 2},
        {&TFormInicio::BuscaPoliza, "88", 3},
        {&TFormInicio::BuscaPoliza, "55", 0},
        {&TFormInicio::BuscaRecibo, "2", 2},
        {&TFormInicio::BuscaRecibo, "900", 2},
        {&TFormInicio::BuscaRecibo, "R-55", 1},
        {&TFormInicio::BuscaRecibo, "55", 0},
        {&TFormInicio::BuscaSiniestro, "1", 1},
        {&TFormInicio::BuscaSiniestro, "s/1", 1},
        {&TFormInicio::BuscaSiniestro, "300", 2},
        {&TFormInicio::BuscaSiniestro, "S/2", 0},
    };
    for (const Caso &c : casos)
        EXPECT_EQ((f.*c.busca)(QString::fromUtf8(c.texto)), c.codigo) << c.texto;
}

TEST_P(FormInicioTest, QuickSearchOpensOrTellsTheMiss)
{
    DApp->Base().exec(QStringLiteral("INSERT INTO Cliente (Codigo, Cliente) VALUES (5, 'ROJO')"));
    // Records which opener was called and with what code, so the final comparison also proves that
    // the misses opened nothing.
    QList<QPair<QString, int>> abiertos;
    for (const char *e : {"GestionCliente", "Poliza", "Recibo", "Siniestro"}) {
        const QString entidad = QString::fromLatin1(e);
        abridorRegistro(e, [&abiertos, entidad](int c) { abiertos.append({entidad, c}); });
    }
    permisos({{15, 1}, {22, 1}, {35, 1}, {48, 1}});
    TFormInicio &f = crea();
    // The only hit of the test: it reaches the GestionCliente opener with code 5 and leaves no
    // message, so the first text in the list belongs to the policy search.
    f.AdvEditClienteBuscar->setText(QStringLiteral("rojo"));
    f.ClienteBuscar();
    f.AdvEditPolizaBuscar->setText(QStringLiteral("X1"));
    f.PolizaBuscar();
    f.AdvEditReciboBuscar->setText(QStringLiteral("9"));
    f.ReciboBuscar();
    f.AdvEditSiniestroBuscar->setText(QStringLiteral("S"));
    f.SiniestroBuscar();
    // The same box that found a client before now misses, which puts the client text last in the
    // expected list.
    f.AdvEditClienteBuscar->setText(QStringLiteral("azul"));
    f.ClienteBuscar();
    EXPECT_EQ(abiertos, (QList<QPair<QString, int>>{{QStringLiteral("GestionCliente"), 5}}));
    QStringList textos;
    for (const auto &m : mensajes)
        textos << m.text;
    EXPECT_EQ(textos, (QStringList{QStringLiteral("No se ha encontrado ninguna póliza."),
                                   QStringLiteral("No se ha encontrado ningún recibo."),
                                   QStringLiteral("No se ha encontrado ningún siniestro."),
                                   QStringLiteral("No se ha encontrado ningún cliente.")}));
}

TEST_P(FormInicioTest, ClockSelectsDueNotices)
{
    int creados = 0;
    RegistraVentanaInicio(QStringLiteral("FormVenTareaAviso"), [&creados](TAnfitrion &f) {
        ++creados;
        auto *w = new QWidget;
        w->setObjectName(QStringLiteral("FormVenTareaAviso"));
        f.MuestraHija(w);
        return w;
    });
    // Read once, so the dates of the tasks are all measured from the same moment.
    const QDateTime ahora = QDateTime::currentDateTime();
    auto tarea = [&](int id, int usuario, const QDateTime &aviso, const QDateTime &inicio) {
        DApp->Base().exec(
            QStringLiteral("INSERT INTO tblTarea (IDTarea, IDUsuario1, "
                           "FechaHoraAviso, FechaHoraInicio) VALUES (:i, :u, :a, :s)"),
            {{QStringLiteral(":i"), id},
             {QStringLiteral(":u"), usuario},
             {QStringLiteral(":a"), aviso},
             {QStringLiteral(":s"), inicio}});
    };
    // Its notice time passed an hour ago. The start is 5430 seconds ahead, which makes one whole
    // hour, so the row reads "1 hora"; the odd 30 seconds are room for the time the test takes.
    tarea(1, 1, ahora.addSecs(-3600), ahora.addSecs(90 * 60 + 30));
    // Both dates are past. The start lies 30 seconds beyond two days, so the difference counts as
    // two whole days and reads "2 días atrasado".
    tarea(2, 1, ahora.addDays(-2), ahora.addDays(-2).addSecs(-30));
    tarea(3, 2, ahora.addDays(-1), ahora);           // another user's
    tarea(4, 1, ahora.addDays(1), ahora.addDays(1)); // not due yet
    TFormInicio &f = crea();

    // Called directly instead of waiting for the timer. Tasks 1 and 2 are due for user 1, and one
    // window serves both.
    f.TImerRelojTimer();
    EXPECT_EQ(f.AvisosMostrados, 2);
    EXPECT_EQ(creados, 1);
    QWidget *aviso = f.findChild<QWidget *>(QStringLiteral("FormVenTareaAviso"));
    ASSERT_NE(aviso, nullptr);
    // Locate() leaves the dataset on the row found, so it must succeed before Vence is read;
    // otherwise the text of another task would be compared.
    ASSERT_TRUE(f.tAvi->Locate(QStringLiteral("IDTarea"), 1));
    EXPECT_EQ(f.tAvi->FieldByName(QStringLiteral("Vence")).AsString(), QStringLiteral("1 hora"));
    ASSERT_TRUE(f.tAvi->Locate(QStringLiteral("IDTarea"), 2));
    EXPECT_EQ(f.tAvi->FieldByName(QStringLiteral("Vence")).AsString(),
              QStringLiteral("2 días atrasado"));

    // One more: the window comes to the front (restored when minimised).
    ui::mdiSubWindowOf(aviso)->showMinimized();
    tarea(5, 1, ahora.addSecs(-60), ahora);
    // The count goes from 2 to 3, and that rise restores the minimised window; the one already
    // open is used again, so creados stays at 1.
    f.TImerRelojTimer();
    EXPECT_EQ(f.AvisosMostrados, 3);
    EXPECT_FALSE(ui::mdiSubWindowOf(aviso)->isMinimized());
    EXPECT_EQ(creados, 1);

    // Back to two: the count follows; none: the window goes.
    DApp->Base().exec(QStringLiteral("DELETE FROM tblTarea WHERE IDTarea = 5"));
    f.TImerRelojTimer();
    EXPECT_EQ(f.AvisosMostrados, 2);
    // With notices still due the window stays open after the count goes down.
    ASSERT_NE(f.findChild<QWidget *>(QStringLiteral("FormVenTareaAviso")), nullptr);
    DApp->Base().exec(QStringLiteral("DELETE FROM tblTarea WHERE IDUsuario1 = 1"));
    f.TImerRelojTimer();
    // The closed window is destroyed by a deferred delete, and findChild() could still return it
    // before that.
    procesa();
    EXPECT_EQ(f.AvisosMostrados, 0);
    EXPECT_EQ(f.findChild<QWidget *>(QStringLiteral("FormVenTareaAviso")), nullptr);
}

// Vence() is static and takes both moments, so this needs no window, database or real clock.
TEST(FormInicioVence, DueTexts)
{
    const QDateTime t(QDate(2024, 3, 1), QTime(10, 0));
    struct Caso
    {
        QDateTime inicio;
        const char *texto;
    };
    // The largest unit that fits is used and the rest dropped: 15 days are 2 weeks and 90 minutes
    // are 1 hour. One takes the singular and zero the plural, and a start equal to the present
    // moment is not late.
    const Caso casos[] = {
        {t.addSecs(90 * 60), "1 hora"}, {t.addDays(-2), "2 días atrasado"},
        {t.addDays(15), "2 semanas"},   {t.addDays(7), "1 semana"},
        {t.addDays(800), "2 años"},     {t.addDays(-366), "1 año atrasado"},
        {t.addSecs(45), "45 segundos"}, {t.addSecs(-60), "1 minuto atrasado"},
        {t.addSecs(1), "1 segundo"},    {t, "0 segundos"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(TFormInicio::Vence(c.inicio, t), QString::fromUtf8(c.texto)) << c.texto;
}

TEST_P(FormInicioTest, CurrencyRoundTrip)
{
    TFormInicio &f = crea();
    ASSERT_FALSE(MonedaPesetas);
    EXPECT_TRUE(f.TextoPanel(1).endsWith(QLatin1String("Euro")));
    // Switches between the two currencies: the status panel, the symbol and the number of decimals
    // change together, and a second call below puts euros back.
    f.CambiaMoneda();
    ASSERT_TRUE(MonedaPesetas);
    EXPECT_EQ(f.TextoPanel(1), QStringLiteral("<b>Moneda</b><br>Peseta"));
    EXPECT_EQ(sys::formats().currencySymbol, QStringLiteral("Pts"));
    EXPECT_EQ(sys::formats().currencyDecimals, 0);

    double euros = 0;
    ASSERT_TRUE(ValorImporte(QStringLiteral("1000"), &euros));
    // At 166.386 pesetas to the euro, 1000 / 166.386 is 6.0101, kept as 6.010. The third decimal
    // matters: 6.010 euros are 999.98 pesetas and show as 1.000 again, while 6.01 rounded from a
    // less exact figure might not.
    EXPECT_DOUBLE_EQ(euros, 6.010);
    ASSERT_TRUE(ValorImporte(QStringLiteral("1664"), &euros));
    EXPECT_DOUBLE_EQ(euros, 10.000); // 10.0008 cut to three decimals: shows 1.664 Pts again
    EXPECT_EQ(TextoImporte(10.0, true), QStringLiteral("1.664 Pts"));
    EXPECT_EQ(TextoImporte(6.010, true), QStringLiteral("1.000 Pts"));
    EXPECT_EQ(TextoImporte(6.010, false), QStringLiteral("1.000"));
    EXPECT_EQ(TextoImporte(0.0, true), QStringLiteral("0 Pts"));
    // A null amount gives an empty text, unlike zero, which shows as "0 Pts".
    EXPECT_EQ(TextoImporte(QVariant(), true), QString());

    // Through a money field of the working year: typed in pesetas, stored in euros.
    f.BasEmp->exec(QStringLiteral("INSERT INTO ConVto (Codigo, Importe) VALUES (1, 0)"));
    // The table belongs to the database of the working year, which the window keeps in BasEmp. It
    // stays open through the second currency switch on purpose.
    db::Table t(f.BasEmp.get(), QStringLiteral("ConVto"));
    t.Open();
    // Has to come after Open(), when the fields exist. From here on SetText() converts what is
    // typed and DisplayText() what is stored.
    AplicaFormatoMoneda(t);
    t.Edit();
    t.FieldByName(QStringLiteral("Importe")).SetText(QStringLiteral("1000"));
    t.Post();
    EXPECT_DOUBLE_EQ(t.FieldByName(QStringLiteral("Importe")).AsFloat(), 6.010);
    EXPECT_EQ(t.FieldByName(QStringLiteral("Importe")).DisplayText(), QStringLiteral("1.000 Pts"));
    // An empty text leaves the amount.
    t.Edit();
    t.FieldByName(QStringLiteral("Importe")).SetText(QString());
    t.Post();
    EXPECT_DOUBLE_EQ(t.FieldByName(QStringLiteral("Importe")).AsFloat(), 6.010);

    f.CambiaMoneda();
    ASSERT_FALSE(MonedaPesetas);
    EXPECT_EQ(sys::formats().currencySymbol, QStringLiteral("€"));
    // The table was not opened again: the same field follows the currency in use when it is
    // displayed, while the stored 6.010 has not changed.
    EXPECT_EQ(t.FieldByName(QStringLiteral("Importe")).DisplayText(), QStringLiteral("6,01 €"));
    EXPECT_EQ(TextoImporte(6.010, false), QStringLiteral("6,01"));
    ASSERT_TRUE(ValorImporte(QStringLiteral("6,015"), &euros));
    // Typed in euros, the amount is kept with two decimals, and 6,015 goes up to 6.02.
    EXPECT_DOUBLE_EQ(euros, 6.02);
}

TEST_P(FormInicioTest, WorkingYearAtStart)
{
    TFormInicio &f = crea();
    // Building the window is enough to create and open the year of today's date, with its row in
    // Empresa and its own accounting tables.
    const int anio = QDate::currentDate().year();
    EXPECT_EQ(EjercicioActual, anio);
    EXPECT_TRUE(f.BasEmp->isOpen());
    EXPECT_EQ(f.TextoPanel(2), QStringLiteral("<b>Ejercicio contable</b><br>%1").arg(anio));
    EXPECT_EQ(DApp->Base()
                  .scalar(QStringLiteral("SELECT IDTipo FROM Empresa WHERE Codigo = :c"),
                          {{QStringLiteral(":c"), anio}})
                  .toInt(),
              3);
    EXPECT_TRUE(f.BasEmp->tableExists(QStringLiteral("Cuenta")));

    // The first call creates the year and returns true. The second returns false and tells the
    // user, and the existing year is left as it is.
    EXPECT_TRUE(f.CreaEjercicio(2004, 1, false));
    EXPECT_FALSE(f.CreaEjercicio(2004, 1, false));
    ASSERT_FALSE(mensajes.empty());
    EXPECT_EQ(mensajes.back().text, QStringLiteral("Ejercicio contable 2004 existe."));
    f.AbreEjercicio(2004, false);
    EXPECT_EQ(f.TextoPanel(2), QStringLiteral("<b>Ejercicio contable</b><br>2004"));
    // IDTipo 1 is the second argument given to CreaEjercicio() above; the year made at start has
    // 3, so this also proves that the open year has changed.
    EXPECT_EQ(EjercicioAbierto.IDTipo, 1);
}

TEST_P(FormInicioTest, PostingModuleLivesWithTheWindow)
{
    TFormInicio &f = crea();
    const int anio = QDate::currentDate().year();
    // Nothing in the test creates DCnt: it appears with the window, already set to the current
    // year.
    ASSERT_NE(DCnt, nullptr);
    EXPECT_EQ(DCnt->CodigoActivo, anio);
    EXPECT_TRUE(DCnt->BasGesEmp().isOpen());
    // The check inside the job would pass unnoticed if the job never ran, so the flag confirms
    // that it did.
    bool corrio = false;
    f.EjecutaExclusivo([&] {
        corrio = true;
        EXPECT_FALSE(DCnt->BasGesEmp().isOpen());
    });
    EXPECT_TRUE(corrio);
    // The posting module comes back on the same year it had before its database was closed for the
    // job.
    EXPECT_EQ(DCnt->CodigoActivo, anio);
    EXPECT_TRUE(DCnt->BasGesEmp().isOpen());
    // Destroys the window early to see DCnt cleared. From here f refers to an object that is gone;
    // TearDown() then finds an empty pointer, which is harmless.
    ventana.reset();
    EXPECT_EQ(DCnt, nullptr);
}

TEST_P(FormInicioTest, UpdateAsksFirst)
{
    permisos({{96, 1}});
    TFormInicio &f = crea();
    f.show();
    respuestas = {ui::No};
    // EjecutaAccion() returns true even though the user answers No: it tells that the action was
    // allowed and ran, not what came of it.
    ASSERT_TRUE(f.EjecutaAccion(QStringLiteral("ActionActualizar")));
    EXPECT_FALSE(ActualizarAlSalir);
    EXPECT_TRUE(f.isVisible());
    ASSERT_FALSE(mensajes.empty());
    EXPECT_TRUE(
        mensajes.back().text.startsWith(QStringLiteral("Actualizar aplicación\n\nSe va a cerrar")))
        << mensajes.back().text.toStdString();
    EXPECT_TRUE(mensajes.back().text.endsWith(QStringLiteral("APLICACIÓN\n\n¿Desea continuar?")));

    respuestas = {ui::Yes};
    ASSERT_TRUE(f.EjecutaAccion(QStringLiteral("ActionActualizar")));
    // Yes both marks the update and closes the window, within the action itself: no events are
    // processed before looking.
    EXPECT_TRUE(ActualizarAlSalir);
    EXPECT_FALSE(f.isVisible());
}

TEST_P(FormInicioTest, AnyActionClearsTheUpdateChoice)
{
    permisos({{96, 1}});
    TFormInicio &f = crea();
    // Set by hand, as if an update had been chosen earlier and the program had stayed open. Left
    // set, a later plain exit would count as an update.
    ActualizarAlSalir = true;
    ASSERT_TRUE(f.EjecutaAccion(QStringLiteral("ActionClienteBuscar")));
    EXPECT_FALSE(ActualizarAlSalir);
}

TEST_P(FormInicioTest, CloseAllWindows)
{
    TFormInicio &f = crea();
    hija(f, QStringLiteral("Uno"));
    hija(f, QStringLiteral("Dos"));
    // Brings the state of the actions up to date with the two windows just opened.
    f.EnReposo();
    EXPECT_TRUE(f.Accion(QStringLiteral("ActionVentanaCerrarTodas"))->isEnabled());
    f.CerrarTodasLasVentanas();
    procesa();
    EXPECT_TRUE(f.MDIArea->subWindowList().isEmpty());
}

// Over a maximised window a new one opens maximised, filling the area: it is not resized or
// moved afterwards, which left it at the corner without its title bar.
TEST_P(FormInicioTest, NewWindowOverAMaximisedOneOpensMaximised)
{
    TFormInicio &f = crea();
    f.resize(1400, 900);
    f.show();
    procesa();
    QWidget *uno = hija(f, QStringLiteral("Uno"));
    QMdiSubWindow *sUno = ui::mdiSubWindowOf(uno);
    // The sub-window is maximised, not the main window: the state of the window in front decides
    // how the next one opens.
    sUno->showMaximized();
    procesa();
    QWidget *dos = hija(f, QStringLiteral("Dos"));
    QMdiSubWindow *sDos = ui::mdiSubWindowOf(dos);
    procesa();
    EXPECT_TRUE(sDos->isMaximized());
    EXPECT_EQ(sDos->geometry(), f.MDIArea->viewport()->rect());
}

// New windows open cascaded from the window they open over, title bar in the area; over a
// maximised one they open maximised and fill the area exactly, also after the main window
// changes size; closing a window brings back the one it was opened over, not the one the
// area would pick (the first opened, as the agenda is at start).
TEST_P(FormInicioTest, NewWindowsCascadeAndClosingReturnsToTheOpener)
{
    TFormInicio &f = creaMostrada();
    QMdiArea *area = f.MDIArea;
    const auto sub = [](QWidget *w) { return ui::mdiSubWindowOf(w); };
    // Opened first, so it is the window that must not come back when others are closed. The order
    // from here on is Agenda, A, B, C and the one without a name, each opened over the previous.
    QMdiSubWindow *agenda = sub(hija(f, QStringLiteral("Agenda")));
    procesa();
    QMdiSubWindow *a = sub(hija(f, QStringLiteral("A")));
    procesa();
    QMdiSubWindow *b = sub(hija(f, QStringLiteral("B")));
    procesa();
    ASSERT_TRUE(agenda && a && b);
    EXPECT_EQ(area->currentSubWindow(), b);
    const QRect zona = area->viewport()->rect();
    // Lower and further right than A. The drop is compared with the top of A's form inside its
    // frame, that is, the height of the title bar, with 4 pixels of tolerance.
    EXPECT_GT(b->x(), a->x());
    EXPECT_GT(b->y(), a->y());
    // Below A's title bar, so that A's title still shows, and whole inside the area.
    EXPECT_GE(b->y() - a->y(), a->widget()->geometry().top() - 4);
    EXPECT_TRUE(zona.contains(a->geometry())) << a->geometry().y();
    EXPECT_TRUE(zona.contains(b->geometry()));

    b->showMaximized();
    procesa();
    QMdiSubWindow *c = sub(hija(f, QStringLiteral("C")));
    procesa();
    EXPECT_TRUE(c->isMaximized());
    EXPECT_EQ(c->geometry(), area->viewport()->rect());
    // Also one that opens at the corner, asking for its own size.
    auto *d = area->addSubWindow(new QWidget);
    // This one is added straight to the area without MuestraHija(), so it has to ask for its own
    // deletion on closing.
    d->setAttribute(Qt::WA_DeleteOnClose);
    // The 345 by 360 it asks for gives way to the maximised state, because C is maximised at this
    // moment.
    ui::showNewMdiChild(
        area, d, [] { return QSize(345, 360); }, true);
    procesa();
    EXPECT_TRUE(d->isMaximized());
    EXPECT_EQ(d->geometry(), area->viewport()->rect());
    d->close();
    procesa();
    EXPECT_EQ(area->currentSubWindow(), c);
    // Shrinks and then grows the main window: a maximised child has to follow the area in both
    // directions.
    f.resize(1300, 800);
    procesa();
    EXPECT_EQ(c->geometry(), area->viewport()->rect());
    f.resize(1400, 900);
    procesa();
    EXPECT_EQ(c->geometry(), area->viewport()->rect());

    c->close();
    procesa();
    // Back to B, still maximised as it was when C opened over it; closing B then leads to A and
    // not to Agenda, although Agenda was the first one opened.
    EXPECT_EQ(area->currentSubWindow(), b);
    EXPECT_EQ(area->activeSubWindow(), b);
    EXPECT_TRUE(b->isMaximized());
    b->close();
    procesa();
    EXPECT_EQ(area->currentSubWindow(), a);
}

// Closing a window brings back the one it was opened over, however it is closed (its own
// "Cerrar" closes the form inside the sub-window) and however that one came to the front (from
// the "Ventana" menu too).
TEST_P(FormInicioTest, ClosingByTheFormsOwnButtonReturnsToTheOpener)
{
    TFormInicio &f = creaMostrada();
    QMdiArea *area = f.MDIArea;
    QMdiSubWindow *agenda = ui::mdiSubWindowOf(hija(f, QStringLiteral("Agenda")));
    QMdiSubWindow *clientes = ui::mdiSubWindowOf(hija(f, QStringLiteral("Clientes")));
    procesa();
    ASSERT_TRUE(agenda && clientes);
    struct Caso
    {
        const char *como;
        bool menu;        // the opener brought forward from "Ventana"
        bool formulario;  // closed by the form (its own button), not the sub-window
    };
    // The four combinations of how the opener came forward and how the new window is closed. The
    // same two windows are used again in each round.
    for (const Caso &c : {Caso{"ventana", false, false}, Caso{"formulario", false, true},
                          Caso{"menu y formulario", true, true}, Caso{"menu y ventana", true, false}}) {
        SCOPED_TRACE(c.como);
        // Puts Agenda in front first, so that bringing Clientes forward is a real change in every
        // round.
        ui::bringToFront(agenda);
        procesa();
        if (c.menu) {
            // The list of windows is filled when the menu is about to show. The signal is sent by
            // hand because the menu is never opened on screen.
            emit f.Ventanas1->aboutToShow();
            QAction *elegida = nullptr;
            for (QAction *a : f.Ventanas1->actions())
                if (a->text().endsWith(QStringLiteral(" Clientes")))
                    elegida = a;
            ASSERT_TRUE(elegida);
            elegida->trigger();
        } else {
            ui::bringToFront(clientes);
        }
        procesa();
        ASSERT_EQ(area->currentSubWindow(), clientes);
        QWidget *cartera = hija(f, QStringLiteral("Cartera"));
        procesa();
        // Closing may destroy the frame, so it is held by a QPointer and either outcome, gone or
        // hidden, is accepted below.
        QPointer<QMdiSubWindow> sub = ui::mdiSubWindowOf(cartera);
        ASSERT_EQ(area->currentSubWindow(), sub);
        // Closing the form reaches the frame from inside, while the other branch closes the frame
        // itself. Both must end with Clientes in front.
        if (c.formulario)
            cartera->close();
        else
            sub->close();
        procesa();
        EXPECT_TRUE(!sub || !sub->isVisible());
        EXPECT_EQ(area->currentSubWindow(), clientes);
    }
}

TEST_P(FormInicioTest, ExclusiveUseNeedsNoWindows)
{
    TFormInicio &f = crea();
    QWidget *w = hija(f, QStringLiteral("Uno"));
    // With a window open the answer is false, the user is told why and the database stays open;
    // nothing has been closed that would need opening again.
    EXPECT_FALSE(f.PreparaExclusivo());
    // Fatal, because the next line reads the first message.
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].text, QStringLiteral("Para abrir esta opción, deben estar cerradas "
                                               "todas las ventanas.\nCompruebe que todas las "
                                               "ventanas están cerradas."));
    EXPECT_TRUE(DApp->Base().isOpen());
    ui::mdiSubWindowOf(w)->close();
    procesa();

    bool corrio = false;
    f.EjecutaExclusivo([&] {
        corrio = true;
        // During the job both the main database and that of the working year are closed, so it may
        // not use either of them.
        EXPECT_FALSE(DApp->Base().isOpen());
        EXPECT_FALSE(f.BasEmp->isOpen());
    });
    EXPECT_TRUE(corrio);
    EXPECT_TRUE(DApp->Base().isOpen());
    EXPECT_TRUE(DApp->DBTemp().isOpen());
    EXPECT_TRUE(f.BasEmp->isOpen());
    // A real query shows that the connection works again, and the single row that opening the year
    // a second time did not add another one.
    EXPECT_EQ(DApp->Base().scalar(QStringLiteral("SELECT Count(*) FROM Empresa")).toInt(), 1);
}

TEST_P(FormInicioTest, NavigationBarFoldsOnNarrowScreens)
{
    permisos({{15, 1}});
    abridor("ActionCliente", [](TAnfitrion &) {});
    TFormInicio &f = crea();
    // One pixel above the limit: at 1281 the bar stays open after opening a list, at 1280 it
    // folds.
    f.resize(1281, 800);
    hija(f, QStringLiteral("Uno"));
    hija(f, QStringLiteral("Dos"));
    ASSERT_TRUE(f.EjecutaAccion(QStringLiteral("ActionCliente")));
    EXPECT_FALSE(f.AdvNavBarMas->Plegada());
    f.resize(1280, 800);
    // The width is looked at when the action runs, so the action is repeated after the resize.
    ASSERT_TRUE(f.EjecutaAccion(QStringLiteral("ActionCliente")));
    EXPECT_TRUE(f.AdvNavBarMas->Plegada());
    // The search shortcut opens it again.
    ASSERT_TRUE(f.EjecutaAccion(QStringLiteral("ActionClienteBuscar")));
    // The shortcut leads to a search box inside the bar, which could not be used while folded.
    EXPECT_FALSE(f.AdvNavBarMas->Plegada());
}

TEST_P(FormInicioTest, Screenshot)
{
    // The picture is taken with one dialect only, as the others would write to the same file.
    if (GetParam() != db::Dialect::SQLite)
        GTEST_SKIP() << "una captura basta";
    // With openers registered and the permissions below, the bar and the menus appear in use
    // rather than disabled.
    for (const char *n :
         {"ActionCliente", "ActionPolizaLista", "ActionReciboLista", "ActionSiniestroLista",
          "ActionClienteNuevo", "ActionPolizaNueva", "ActionReciboNuevo", "ActionSiniestroNuevo",
          "ActionClienteBuscarExtendido"})
        abridor(n, [](TAnfitrion &) {});
    for (const char *e : {"GestionCliente", "Poliza", "Recibo", "Siniestro"})
        abridorRegistro(e, [](int) {});
    permisos({{15, 3}, {22, 3}, {35, 3}, {48, 3}, {106, 1}, {96, 1}});
    TFormInicio &f = crea();
    f.show();
    procesa();
    // Leaves any maximised state before the size is given, so the picture comes out at 1440 by
    // 900.
    f.showNormal();
    f.resize(1440, 900);
    f.AdvNavBarMas->Expande();
    QWidget *w = hija(f, QStringLiteral("Clientes"));
    w->setWindowTitle(QStringLiteral("Clientes"));
    procesa();
    // Saved under the build directory, so the source tree stays untouched; mkpath() does nothing
    // if the folder is already there.
    const QString carpeta = QStringLiteral(TRAMONTA_BINARY_DIR) + QStringLiteral("/shots");
    QDir().mkpath(carpeta);
    const QImage imagen = f.grab().toImage();
    EXPECT_FALSE(imagen.isNull());
    EXPECT_TRUE(imagen.save(carpeta + QStringLiteral("/FormInicio.png")));
    EXPECT_EQ(test::RotulosCortados(&f), QStringList{});
}

// The tests below this line still belong to the suite: googletest combines TEST_P cases with their
// parameters when the program starts, not in source order.
TRAMONTA_APP_TEST_SUITE(FormInicioTest);

} // namespace

// Leaving the program asks each record window about its unsaved record; Cancel keeps both.
TEST_P(FormInicioTest, SalirPreguntaPorCadaFichaSinGuardar)
{
    permisos({{16, kPermisoTotal}, {96, 1}});
    TFormInicio &f = crea();
    // AbreCompania() is given no window, so the global has to point to the one under test.
    FormInicio = &f;
    struct Quita
    {
        // Clears the global on any way out, including the early return of a failed ASSERT, before
        // TearDown() destroys the window it points to.
        ~Quita() { FormInicio = nullptr; }
    } quita;
    f.show();
    DApp->Base().exec("INSERT INTO Compania (Codigo, Compania, Fecha) VALUES (1, 'Uno', :d)",
                      {{"d", QDate(2020, 1, 1)}});
    AbreCompania(1);
    ASSERT_EQ(VentanasRegistro().size(), 1);
    QPointer<TFormRegistro> ficha = VentanasRegistro().first();
    // Edit mode plus a changed field make the record one with unsaved changes, which is what the
    // question on leaving depends on.
    ficha->Mas->Edit();
    ficha->Mas->FieldByName("Compania").SetAsString("Uno cambiada");

    struct Caso
    {
        const char *como;
        bool actualizar;
    };
    for (const Caso &c : {Caso{"Salir", false}, Caso{"Actualizar aplicación", true}}) {
        // Emptied in each round so that the last message is the one of this attempt.
        mensajes.clear();
        // Updating asks twice, first for its own confirmation and then about the record, so it
        // needs Yes and Cancel. Plain leaving asks only about the record.
        respuestas =
            c.actualizar ? std::deque<int>{ui::Yes, ui::Cancel} : std::deque<int>{ui::Cancel};
        if (c.actualizar)
            ASSERT_TRUE(f.EjecutaAccion(QStringLiteral("ActionActualizar")));
        else
            f.close();
        procesa();
        EXPECT_TRUE(f.isVisible()) << c.como;
        // The update was confirmed but the record question cancelled, so the mark must not stay
        // set for a later exit.
        EXPECT_FALSE(ActualizarAlSalir) << c.como;
        ASSERT_TRUE(ficha) << c.como;
        // Cancel neither saves nor discards: the record is still being edited, which is why the
        // last step can save it.
        EXPECT_EQ(ficha->Mas->State(), db::DatasetState::Edit) << c.como;
        ASSERT_FALSE(mensajes.empty());
        EXPECT_TRUE(mensajes.back().text.startsWith("Registro modificado")) << c.como;
    }

    // Yes saves the record, then the program closes.
    respuestas = {ui::Yes};
    f.close();
    procesa();
    EXPECT_FALSE(f.isVisible());
    // Read from the database, not from the form, so it proves that the change was really stored.
    EXPECT_EQ(LeeTexto("Compania", "Codigo", 1, "Compania"), "Uno cambiada");
}

// "Salir" while a window's job runs asks whether to leave when it ends, without waiting for
// the answer; left open past the end of the job, the question no longer says that a process
// runs. "No" keeps the program.
TEST_P(FormInicioTest, LaPreguntaDeSalirNoHablaDeUnProcesoTerminado)
{
    TFormInicio &f = crea();
    FormInicio = &f;
    struct Quita
    {
        ~Quita() { FormInicio = nullptr; }
    } quita;
    f.show();
    procesa();
    // A local widget that hides the fixture member of the same name. Its title is the one quoted
    // in the question.
    auto *ventana = new QWidget;
    ventana->setWindowTitle(QStringLiteral("Generar recibos"));
    f.MDIArea->addSubWindow(ventana)->show();
    procesa();
    // A real box, as on a desktop: it waits for the user while the program goes on.
    ui::setAnswerHook(nullptr);
    // Held in an optional so that the job can be ended with reset() at a chosen point, while the
    // question is still on screen.
    std::optional<TrabajoEnCurso> trabajo(std::in_place, ventana);
    // Returns with the question on screen. If it waited for the answer, the test would stop here,
    // since nobody has pressed a button yet.
    f.close();
    procesa();
    QPointer<QMessageBox> pregunta;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *m = qobject_cast<QMessageBox *>(w); m && m->isVisible())
            pregunta = m;
    ASSERT_TRUE(pregunta);
    EXPECT_EQ(pregunta->text(), "La ventana «Generar recibos» está realizando un proceso.\n\n"
                                "¿Desea salir de la aplicación cuando termine?");
    trabajo.reset();
    // The program goes back to waiting for the user.
    QEventLoop espera;
    // A real event loop for 50 milliseconds gives the program the chance to notice that the job
    // has ended and to change the text.
    QTimer::singleShot(50, &espera, &QEventLoop::quit);
    espera.exec();
    // The same box is still open: its text was replaced, and no second question took its place.
    ASSERT_TRUE(pregunta);
    EXPECT_EQ(pregunta->text(), "¿Desea salir de la aplicación?");
    EXPECT_FALSE(pregunta->text().contains("proceso"));
    QAbstractButton *no = nullptr;
    // The button is found by its text, which includes the "&" that marks its shortcut key.
    for (QAbstractButton *b : pregunta->buttons())
        if (b->text() == "&No")
            no = b;
    ASSERT_TRUE(no);
    no->click();
    procesa();
    EXPECT_TRUE(f.isVisible());
}

// An amount shows its currency from the first display, in an edit, a grid and a report,
// also in a dataset opened after switching to pesetas.
TEST_P(FormInicioTest, ImportesConSuMonedaDesdeLaPrimeraVista)
{
    crea(); // the main window puts the working currency on every amount
    DApp->Base().exec("INSERT INTO CiaLiq (Codigo, Cia, Importe) VALUES (1, 1, 10)");
    struct Caso
    {
        bool pesetas;
        const char *mostrado, *editado;
    };
    for (const Caso &c : {Caso{false, "10,00 €", "10,00"}, Caso{true, "1.664 Pts", "1.664"}}) {
        // Set before the table opens, with no call to CambiaMoneda(), so the first display has to
        // be right without a later refresh. Ten euros are 1663.86 pesetas, shown as "1.664 Pts".
        MonedaPesetas = c.pesetas;
        db::Table t(&DApp->Base(), "CiaLiq");
        t.Open();
        // Table and data source are declared before the controls that read them, so they are
        // destroyed after them at the end of the round.
        db::DataSource ds(&t);
        EXPECT_EQ(t.FieldByName("Importe").DisplayText(), c.mostrado);
        ui::DBEdit edit(&ds, "Importe");
        EXPECT_EQ(edit.text(), c.mostrado);
        edit.setFocus();
        // While editing, the text has no symbol, so the user types over the figure alone.
        EXPECT_EQ(ui::fieldEditText(t.FieldByName("Importe")), c.editado);
        ui::DBGrid grid(&ds);
        grid.setColumns({{"Importe", "Importe", 80}});
        EXPECT_EQ(grid.model()->index(0, 0).data().toString(), c.mostrado);
        report::DatasetRows filas(t);
        filas.first();
        EXPECT_EQ(filas.displayText("Importe"), c.mostrado);
    }
    // The currency is global and the last round left it in pesetas.
    MonedaPesetas = false;
}

// The quick searches reach a record window through its registered openers.
TEST(AbridorRegistro, VentanaRegistradaSinSegundaLinea)
{
    EXPECT_TRUE(bool(AbridorRegistroDe(QStringLiteral("Compania"))));
    EXPECT_FALSE(bool(AbridorRegistroDe(QStringLiteral("NoEsUnaEntidad"))));
}
