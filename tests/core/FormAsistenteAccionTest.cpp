/*
 * Drives the assistant window, which works out what the current user still has to do and shows it
 * as HTML with links. What it looks at must be ready before it is built: the permissions, the
 * letterhead, mail and user globals, the table rows, and the registered destinations and update
 * check. Tests read the page through TextoAcciones() and follow a link by passing its code to
 * HTMLFormAccionesAnchorClick(). Registrations and the modal hook outlive a window, so TearDown()
 * withdraws them.
 */
#include "core/inicio/FormAsistenteAccion.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/FormConfiguracion.h"
#include "core/FormUsuario.h"
#include "core/Permisos.h"
#include "core/RegistroAsistente.h"
#include "core/inicio/FormInicio.h"
#include "platform/db/Table.h"
#include "support/AppTest.h"
#include "ui/Modal.h"

#include <QDateTime>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTextBrowser>

// Lets GoogleTest print a QString as text when a comparison fails. It is looked up through the
// argument's type, so it must stay in the global namespace with QString; inside the unnamed
// namespace below it would not be found.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << s.toStdString();
}

namespace {

// The order matters: titulos() returns its matches in this order and ItemsFollowTheirConditions
// picks titles by position, so a new title in the middle shifts both. The last entry runs on into
// the markup and the text behind the title, which ties it to the update item itself.
const char *const kTitulos[] = {"Personalizar Tramonta",
                                "Enviar correo electrónico",
                                "Configurar usuario",
                                "Configure aseguradoras",
                                "Configure producto/s",
                                "Ya puede introducir sus clientes en Tramonta",
                                "Introduzca clientes",
                                "Mi primera póliza",
                                "Introduzca pólizas",
                                "Mis tareas atrasadas",
                                "Pólizas en vigor, falta renovación recibo",
                                "Actualizaciones</b><br>Se ha"};

class FormAsistenteAccionTest : public test::AppTest
{
protected:
    void SetUp() override
    {
        test::AppTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // User 1 is the one permisos() grants to. The globals are cleared because they keep their
        // values from one test to the next.
        UsuarioActual = 1;
        NomUsuario.clear();
        ApellidosUsuario.clear();
        DatosMembrete = {};
        ConfigCorreo = {};
    }
    void TearDown() override
    {
        // Some tests register lambdas that capture their local variables by reference. Left in
        // place, they would refer to variables that no longer exist when a later test triggers
        // them.
        ui::setModalHook(nullptr);
        RegistraDestinoAsistente("POLMO", nullptr);
        RegistraComprobacionActualizacion(nullptr);
        test::AppTest::TearDown();
    }

    void sql(const QString &s) { DApp->Base().exec(s); }
    // The same word in every area the assistant tests.
    void permisos(int palabra)
    {
        // Replaces the user's permissions instead of adding to them, so it can be called again
        // within a test. The loaded set is cleared before it is read again, otherwise a permission
        // from the previous call could survive in memory. The word is a mask of bits, as the call
        // with 1 | 2 shows.
        sql("DELETE FROM Permiso");
        for (int area : {1, 2, 15, 17, 22, 35, 97})
            DApp->Base().exec("INSERT INTO Permiso (Usuario, Acceso, Modulo, Clase, Permiso) "
                              "VALUES (1, :a, 1, 0, :p)",
                              {{"a", area}, {"p", palabra}});
        LimpiaPermisos();
        CargaPermisos(DApp->Base(), 1);
    }
    void filas(const char *tabla, const char *columnas, int n)
    {
        // The first arg() fills in the table and the column, the second puts the number in both
        // places marked %3. With "Ramo" and n = 2 the rows are (1, 'X1') and (2, 'X2'); with n = 0
        // nothing is inserted.
        for (int i = 1; i <= n; ++i)
            sql(QStringLiteral("INSERT INTO %1 (Codigo, %2) VALUES (%3, 'X%3')")
                    .arg(QLatin1String(tabla), QLatin1String(columnas))
                    .arg(i));
    }
    QStringList titulos(const TFormAsistenteAccion &f)
    {
        // Collects the titles in the order of kTitulos whatever their place on the page, so this
        // checks which items appear and not where.
        QStringList t;
        for (const char *titulo : kTitulos)
            if (f.TextoAcciones().contains(QString::fromUtf8(titulo)))
                t << QString::fromUtf8(titulo);
        return t;
    }
};

TEST_P(FormAsistenteAccionTest, ItemsFollowTheirConditions)
{
    // completo says whether the letterhead, mail and user data are filled in, and the four counts
    // say how many rows each table gets. esperados must follow the order of kTitulos, because that
    // is how titulos() answers.
    struct Caso
    {
        const char *nombre;
        int permiso;
        bool completo;
        int companias, ramos, clientes, polizas;
        QStringList esperados;
    };
    // The positions match those of kTitulos. The last three titles are left out because overdue
    // tasks, renewals and updates have tests of their own.
    const QString t[] = {kTitulos[0], kTitulos[1], kTitulos[2], kTitulos[3], kTitulos[4],
                         kTitulos[5], kTitulos[6], kTitulos[7], kTitulos[8]};
    // The last two rows bracket the limits: 3 clients still bring the advice to add more and 5 do
    // not, while 4 policies bring it and 5 do not. With no rows at all the items for a first
    // client and a first policy appear instead. The word 1 leaves only the three items that set up
    // the application, and 0 leaves none.
    const Caso casos[] = {
        {"todo por hacer",
         kPermisoTotal,
         false,
         0,
         0,
         0,
         0,
         {t[0], t[1], t[2], t[3], t[4], t[5], t[7]}},
        {"sin permisos", 0, false, 0, 0, 0, 0, {}},
        {"solo abrir", 1, false, 0, 0, 0, 0, {t[0], t[1], t[2]}},
        {"pocos clientes, bastantes pólizas", kPermisoTotal, true, 1, 1, 3, 5, {t[6]}},
        {"pocas pólizas, bastantes clientes", kPermisoTotal, true, 1, 1, 5, 4, {t[8]}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        // The cases share one database and filas() numbers from 1 each time, so rows left by the
        // previous case would falsify the counts.
        for (const char *tabla : {"Compania", "Ramo", "Cliente", "Poliza"})
            sql(QStringLiteral("DELETE FROM %1").arg(QLatin1String(tabla)));
        permisos(c.permiso);
        if (c.completo) {
            DatosMembrete.Direccion = "Mayor, 1";
            DatosMembrete.Telefono1 = "978000000";
            DatosMembrete.Email = "oficina@correduria.es";
            DatosMembrete.Postal = "44001";
            DatosMembrete.Poblacion = "Teruel";
            DatosMembrete.Provincia = "Teruel";
            ConfigCorreo.Direccion = "oficina@correduria.es";
            ConfigCorreo.Smtp = "smtp.correduria.es";
            NomUsuario = "Ana";
            ApellidosUsuario = "Pérez";
        } else {
            DatosMembrete = {};
            DatosMembrete.Direccion = "Mayor, 1"; // one field missing is enough
            ConfigCorreo = {};
            // Mail and user are left half done in the same way: an address without a server, and a
            // first name without surnames.
            ConfigCorreo.Direccion = "oficina@correduria.es";
            NomUsuario = "Ana";
            ApellidosUsuario.clear();
        }
        filas("Compania", "Compania", c.companias);
        filas("Ramo", "Ramo", c.ramos);
        filas("Cliente", "Cliente", c.clientes);
        filas("Poliza", "Poliza", c.polizas);
        TFormAsistenteAccion f;
        EXPECT_EQ(titulos(f), c.esperados);
        EXPECT_TRUE(f.TextoAcciones().contains("<b>Acciones pendientes</b>"));
    }
}

TEST_P(FormAsistenteAccionTest, OverdueTasksOfTheUser)
{
    // Overdue tasks are expected even for a user without a single permission.
    permisos(0);
    const QDateTime ayer = QDateTime::currentDateTime().addDays(-1);
    auto tarea = [&](int id, const QDateTime &inicio, int u, int u1, const char *estado,
                     const QString &texto) {
        DApp->Base().exec("INSERT INTO tblTarea (IDTarea, Tarea, FechaHoraInicio, IDUsuario, "
                          "IDUsuario1, Estado) VALUES (:i, :t, :f, :u, :u1, :e)",
                          {{"i", id},
                           {"t", texto},
                           {"f", inicio},
                           {"u", u},
                           {"u1", u1},
                           {"e", QString::fromUtf8(estado)}});
    };
    // Assigned to the user only through IDUsuario1, and the oldest.
    tarea(1, ayer.addDays(-30), 9, 1, "P", "Llamar a <Ana> & Luis");
    // Each task starts one minute earlier than the one before, so "Tarea 12" is the oldest of
    // these and "Tarea 2" the newest. Together with the first task there are 12 overdue and only
    // 10 are listed. The oldest go first: the first task and 12 down to 4 fit, while 3 and 2 drop
    // out.
    for (int i = 2; i <= 12; ++i)
        tarea(i, ayer.addSecs(-i * 60), 1, 9, "P", QStringLiteral("Tarea %1").arg(i));
    // Each of these three rows fails a single condition: the start lies ahead, the state is not
    // "P", or neither user column holds user 1.
    tarea(20, QDateTime::currentDateTime().addDays(2), 1, 1, "P", "Futura");
    tarea(21, ayer, 1, 1, "R", "Hecha");
    tarea(22, ayer, 9, 9, "P", "De otro");
    TFormAsistenteAccion f;
    const QString h = f.TextoAcciones();
    EXPECT_TRUE(h.contains("<b>Mis tareas atrasadas</b>"));
    EXPECT_EQ(h.count("Abrir tarea"), 10);
    // The task's text goes into an HTML page, so its special characters must arrive escaped or
    // they would be read as markup.
    EXPECT_TRUE(h.contains("Llamar a &lt;Ana&gt; &amp; Luis"));
    EXPECT_TRUE(h.contains(ayer.addDays(-30).toString("dd/MM/yyyy hh:mm") + " Llamar"));
    for (const char *fuera : {"Futura", "Hecha", "De otro", "Tarea 2<"})
        EXPECT_FALSE(h.contains(QString::fromUtf8(fuera))) << fuera;
}

TEST_P(FormAsistenteAccionTest, PoliciesToRenewAndTheirLinks)
{
    const QDate hoy = QDate::currentDate();
    // Only HG-1 qualifies, with a receipt that expired three days ago and Sit 'V'. HG-2 has ten
    // days left, and HG-3 has expired but has another Sit.
    DApp->Base().exec("INSERT INTO Poliza (Codigo, Poliza, Sit, VtoRecibo) VALUES "
                      "(123, 'HG-1', 'V', :a), (124, 'HG-2', 'V', :b), (125, 'HG-3', 'A', :a)",
                      {{"a", hoy.addDays(-3)}, {"b", hoy.addDays(10)}});
    permisos(1 | 2); // no bit 3 of the policies' area
    EXPECT_FALSE(TFormAsistenteAccion().TextoAcciones().contains("falta renovación"));

    permisos(kPermisoTotal);
    const QString linea =
        "Nº póliza cía: HG-1 Vto recibo: " + hoy.addDays(-3).toString("dd/MM/yyyy") + " ";
    {
        // The policy window's own opener links the line.
        TFormAsistenteAccion f;
        EXPECT_TRUE(f.TextoAcciones().contains(
            linea + "<a href=\"POLMO123\">Modificar póliza</a><br><br>"));
        EXPECT_FALSE(f.TextoAcciones().contains("HG-2"));
        EXPECT_FALSE(f.TextoAcciones().contains("HG-3"));
    }
    // A destination registered for the line takes its place.
    int abierta = 0;
    RegistraDestinoAsistente("POLMO", [&](int codigo) { abierta = codigo; });
    TFormAsistenteAccion f;
    EXPECT_TRUE(
        f.TextoAcciones().contains(linea + "<a href=\"POLMO123\">Modificar póliza</a><br><br>"));
    // What follows the registered name is the record's code, so "POLMO123" calls the POLMO
    // destination with 123.
    f.HTMLFormAccionesAnchorClick("POLMO123");
    EXPECT_EQ(abierta, 123);
}

TEST_P(FormAsistenteAccionTest, OwnLinksOpenTheirWindows)
{
    permisos(kPermisoTotal);
    sql("INSERT INTO Usuario (Codigo, Nombre, Bloqueo) VALUES (1, 'Supervisor', 0), "
        "(2, 'Ana', 0)");
    // User 2 is made current so that the user window has to look for its own row; opened on the
    // first one it would show Supervisor.
    UsuarioActual = 2;
    TFormAsistenteAccion f;
    for (const char *d : {"PERFD", "CORCD", "USUFD"})
        EXPECT_TRUE(f.TextoAcciones().contains(QStringLiteral("<a href=\"%1\">").arg(d))) << d;
    QStringList vistas;
    // The hook is handed each dialog that would run modally, so the clicks below come back without
    // anyone closing a window. It notes the object name and, where the place matters, the open tab
    // or the user shown.
    ui::setModalHook([&](QDialog &d) {
        QString v = d.objectName();
        if (auto *c = qobject_cast<TFormConfiguracion *>(&d))
            v += "/" + c->PageControlMas->tabText(c->PageControlMas->currentIndex());
        if (auto *u = qobject_cast<TFormUsuario *>(&d))
            v += "/" + u->Usu->FieldByName("Nombre").AsString();
        vistas << v;
    });
    f.HTMLFormAccionesAnchorClick("PERFD");
    f.HTMLFormAccionesAnchorClick("CORCD");
    f.HTMLFormAccionesAnchorClick("USUFD");
    // The mail link must open the configuration already on its mail tab, not merely open it.
    EXPECT_EQ(vistas, QStringList({"FormAppPersonalizar", "FormConfiguracion/Correo electrónico",
                                   "FormUsuario/Ana"}));
}

TEST_P(FormAsistenteAccionTest, UpdateItemAndSupportPanel)
{
    permisos(0);
    TituloAplicacion = "Tramonta";
    // The check answers whether there is an update and hands over version and date through the
    // pointers. The item is expected although permisos(0) took every permission away.
    RegistraComprobacionActualizacion([](QString *v, QString *d) {
        *v = "2.1";
        *d = "01/02/2027 10:00";
        return true;
    });
    {
        TFormAsistenteAccion f;
        EXPECT_TRUE(f.TextoAcciones().contains(
            "Se ha encontrado una nueva actualización Tramonta 2.1 disponible 01/02/2027 10:00. "
            "<a href=\"ACTNU\">Instalar actualización</a>"));
        EXPECT_TRUE(f.TextoSoporte().contains("<b>Centro de soporte Tramonta</b>"));
        EXPECT_TRUE(f.TextoSoporte().contains("casos-practicos/como-anotar-o-programar-tareas-de-"
                                              "una-poliza/\">¿Cómo añadir o programar tareas"));
    }
    // No update: no item. An error of the check is not swallowed: the main handler shows it.
    RegistraComprobacionActualizacion([](QString *, QString *) { return false; });
    {
        // The check runs while the window is being built, so each newly registered check needs a
        // new window.
        TFormAsistenteAccion f;
        EXPECT_FALSE(f.TextoAcciones().contains("Actualizaciones"));
    }
    // The return type is spelled out because a body that only throws would be deduced as void,
    // which does not fit a check that answers bool.
    RegistraComprobacionActualizacion(
        [](QString *, QString *) -> bool { throw std::runtime_error("respuesta incorrecta"); });
    // Only the constructor runs here, so the exception must leave from there.
    EXPECT_THROW(TFormAsistenteAccion f, std::runtime_error);
}

// Every item the assistant lists leads to its window: with nothing done yet each item carries
// its link, and "Añadir producto" opens a new product.
TEST_P(FormAsistenteAccionTest, CadaAccionListadaLlevaASuVentana)
{
    permisos(kPermisoTotal);
    TFormInicio inicio; // the new client and new policy links run its actions
    for (const char *c :
         {"PERFD", "CORCD", "USUFD", "ACTNU", "CIANU", "PRDNU", "CLINU", "POLNU", "POLMO", "TAREA"})
        EXPECT_TRUE(DestinoAsistenteDisponible(c)) << c;
    TFormAsistenteAccion f;
    const QString texto = f.TextoAcciones();
    // Shorter than the list above, because the items for ACTNU, POLMO and TAREA need an update, a
    // policy to renew or an overdue task, and this test prepares none of them. For those only the
    // destination is checked.
    for (const char *c : {"PERFD", "CORCD", "USUFD", "CIANU", "PRDNU", "CLINU", "POLNU"})
        EXPECT_TRUE(texto.contains(QStringLiteral("<a href=\"%1\">").arg(c))) << c;
    f.HTMLFormAccionesAnchorClick("PRDNU");
    QStringList abiertas;
    // The product window opens inside the main window's MDI area, so it is looked for there by
    // object name and not through the modal hook.
    for (QMdiSubWindow *s : inicio.MDIArea->subWindowList())
        abiertas << s->widget()->objectName();
    EXPECT_TRUE(abiertas.contains("FormProducto")) << abiertas.join(',').toStdString();
    // Closes the windows while the main window that holds them is still whole, instead of leaving
    // them to its destruction.
    inicio.MDIArea->closeAllSubWindows();
}

TEST_P(FormAsistenteAccionTest, Picture)
{
    if (GetParam() != db::Dialect::SQLite)
        GTEST_SKIP() << "una captura basta";
    permisos(kPermisoTotal);
    // The task belongs to user 1, whom SetUp() made current, and began two days ago, so it counts
    // as overdue.
    DApp->Base().exec("INSERT INTO tblTarea (IDTarea, Tarea, FechaHoraInicio, IDUsuario, "
                      "Estado) VALUES (1, 'Llamar a la aseguradora', :f, 1, 'P')",
                      {{"f", QDateTime::currentDateTime().addDays(-2)}});
    TFormAsistenteAccion f;
    f.show();
    // The overdue task is what the user is told to do next.
    EXPECT_TRUE(f.HTMLFormAcciones->toPlainText().contains("Llamar a la aseguradora"))
        << f.HTMLFormAcciones->toPlainText().toStdString();
    const QString c = QStringLiteral(TRAMONTA_BINARY_DIR "/shots");
    QDir().mkpath(c);
    EXPECT_TRUE(f.grab().save(c + "/asistente.png"));
}

} // namespace

TRAMONTA_APP_TEST_SUITE(FormAsistenteAccionTest);
