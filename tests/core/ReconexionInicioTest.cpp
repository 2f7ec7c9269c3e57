// The main window while the PostgreSQL server stops and starts again: the maintenance window
// closed during the outage, and the clock's task notices of an idle program. What the user
// reads, and that the next action works once the server is back without starting again.
#include "core/Acciones.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Permisos.h"
#include "core/inicio/FormInicio.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Action.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/Modal.h"
#include "support/AppTest.h"
#include "support/ServidorPostgres.h"
#include "support/VentanasTest.h"
#include "ui/FormVenLista.h"
#include "upgrade/FormAppIndice.h"

#include <QDateTime>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

class ReconexionInicioTest : public test::ConServidorPropio<test::AppTest>
{
protected:
    void SetUp() override
    {
        ConServidorPropio::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        DebugLog = 1;
        TituloAplicacion = QStringLiteral("Tramonta");
        NombreUsuario = QStringLiteral("Supervisor");
        UsuarioActual = 1;
        DApp->Base().setUserName(QStringLiteral("PUESTO1"));
    }
    void TearDown() override
    {
        ui::setModalHook(nullptr);
        ventana.reset();
        DebugLog = 0;
        ConServidorPropio::TearDown();
    }

    void permiso(int area, int palabra)
    {
        DApp->Base().exec(QStringLiteral("INSERT INTO Permiso (Usuario, Acceso, Permiso) VALUES "
                                         "(1, :a, :p)"),
                          {{QStringLiteral(":a"), area}, {QStringLiteral(":p"), palabra}});
        ASSERT_TRUE(CargaPermisos(DApp->Base(), 1));
    }
    QStringList cajas()
    {
        QStringList textos;
        for (const ui::MessageRequest &m : mensajes)
            textos << m.text;
        mensajes.clear();
        return textos;
    }
    // The sessions of this workstation's user that another connection sees on the list.
    int sesionesDelPuesto()
    {
        db::Database otro(QStringLiteral("OTRO"));
        otro.open(DApp->Base().location());
        return otro
            .scalar(QStringLiteral("SELECT COUNT(*) FROM tramonta_sesion WHERE usuario = "
                                   "'PUESTO1' AND pid = :p"),
                    {{QStringLiteral(":p"), qint64(::getpid())}})
            .toInt();
    }
    // A menu entry chosen as the program delivers it: what leaves it reaches the handler.
    static void accion(TFormInicio &f, const char *nombre)
    {
        EXPECT_TRUE(
            TAplicacion::Entrega([&] { return f.EjecutaAccion(QString::fromLatin1(nombre)); }));
        test::espera();
    }
    static void sinTextoDelServidor(const QStringList &vistas)
    {
        for (const QString &v : vistas)
            for (const char *crudo : {"QPSQL", "socket", "No se puede abrir", "no está abierta"})
                EXPECT_FALSE(v.contains(QString::fromLatin1(crudo))) << v.toStdString();
    }

    std::unique_ptr<TFormInicio> ventana;
};

// "Utilidades > Mantenimiento ficheros" open, the server stops, "Cerrar": one box in the
// program's words; once the server is back the next action reads the data and the
// workstation is on the list of sessions again, without opening the window again.
TEST_P(ReconexionInicioTest, MantenimientoCerradoSinServidor)
{
    permiso(99, 1); // Mantenimiento ficheros
    permiso(16, 1); // Compañías
    test::compania(1, QStringLiteral("Aseguradora Uno"));
    ventana = std::make_unique<TFormInicio>();
    TFormInicio &f = *ventana;
    ASSERT_EQ(sesionesDelPuesto(), 1);
    cajas();

    ui::setModalHook([this](QDialog &d) {
        auto *indices = dynamic_cast<TFormAppIndice *>(&d);
        ASSERT_NE(indices, nullptr);
        ASSERT_TRUE(servidor().detiene());
        indices->BitBtnCer->click();
    });
    accion(f, "ActionManFichero");
    ui::setModalHook(nullptr);
    const QStringList vistas = cajas();
    ASSERT_EQ(vistas.size(), 1) << vistas.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(vistas[0].startsWith(QStringLiteral("El servidor de datos todavía no responde.")))
        << vistas[0].toStdString();
    EXPECT_TRUE(vistas[0].contains(QStringLiteral("por sí solo"))) << vistas[0].toStdString();
    sinTextoDelServidor(vistas);

    ASSERT_TRUE(servidor().arranca());
    accion(f, "ActionCompania");
    EXPECT_EQ(cajas(), QStringList());
    auto *lista = f.findChild<TFormVenLista *>();
    ASSERT_NE(lista, nullptr);
    ASSERT_TRUE(lista->datos().Active());
    EXPECT_EQ(lista->datos().RecordCount(), 1);
    EXPECT_TRUE(DApp->Base().isOpen());
    EXPECT_TRUE(f.BasEmp->isOpen());
    EXPECT_EQ(sesionesDelPuesto(), 1);
}

// A table list opened while the server is stopped: one box, and the window stays. Once the
// server is back, choosing the menu entry again, or "Actualizar", shows its rows.
TEST_P(ReconexionInicioTest, UnaListaAbiertaSinServidorSeLeeCuandoVuelve)
{
    permiso(16, 1); // Compañías
    test::compania(1, QStringLiteral("Aseguradora Uno"));
    ventana = std::make_unique<TFormInicio>();
    TFormInicio &f = *ventana;
    cajas();

    for (const bool porElMenu : {true, false}) {
        SCOPED_TRACE(porElMenu ? "menu" : "Actualizar");
        ASSERT_TRUE(servidor().detiene());
        accion(f, "ActionCompania");
        const QStringList vistas = cajas();
        ASSERT_EQ(vistas.size(), 1) << vistas.join(QStringLiteral(" | ")).toStdString();
        sinTextoDelServidor(vistas);
        auto *lista = f.findChild<TFormVenLista *>();
        ASSERT_NE(lista, nullptr);
        EXPECT_FALSE(lista->datos().Active());

        ASSERT_TRUE(servidor().arranca());
        if (porElMenu)
            accion(f, "ActionCompania");
        else
            lista->ActionActualizar->trigger();
        test::espera();
        EXPECT_EQ(cajas(), QStringList());
        ASSERT_TRUE(lista->datos().Active());
        EXPECT_EQ(lista->datos().RecordCount(), 1);
        QPointer<TFormVenLista> cerrada(lista);
        lista->ActionCerrar->trigger();
        test::espera();
        ASSERT_TRUE(cerrada.isNull());
    }
}

// An idle program: the clock's task notice runs while the server is stopped and shows no box;
// at its next tick with the server back it shows the notice of the task that fell due.
TEST_P(ReconexionInicioTest, ElRelojNoMuestraCajasSinServidor)
{
    const CreadorVentana previo = CreadorVentanaInicio(QStringLiteral("FormVenTareaAviso"));
    RegistraVentanaInicio(QStringLiteral("FormVenTareaAviso"), [](TAnfitrion &f) {
        auto *w = new QWidget;
        w->setObjectName(QStringLiteral("FormVenTareaAviso"));
        f.MuestraHija(w);
        return w;
    });
    struct Devuelve
    {
        CreadorVentana previo;
        ~Devuelve() { RegistraVentanaInicio(QStringLiteral("FormVenTareaAviso"), previo); }
    } devuelve{previo};
    ventana = std::make_unique<TFormInicio>();
    TFormInicio &f = *ventana;
    // Each tick as the program delivers it: what leaves it reaches the program's handler.
    auto tic = [&f] {
        TAplicacion::Entrega([&f] {
            f.TImerRelojTimer();
            return true;
        });
        test::espera();
    };
    tic();
    EXPECT_EQ(f.AvisosMostrados, 0);
    cajas();

    ASSERT_TRUE(servidor().detiene());
    tic();
    tic();
    EXPECT_EQ(cajas(), QStringList());

    ASSERT_TRUE(servidor().arranca());
    const QDateTime ahora = QDateTime::currentDateTime();
    DApp->Base().exec(QStringLiteral("INSERT INTO tblTarea (IDTarea, IDUsuario1, FechaHoraAviso, "
                                     "FechaHoraInicio) VALUES (1, 1, :a, :s)"),
                      {{QStringLiteral(":a"), ahora.addSecs(-60)}, {QStringLiteral(":s"), ahora}});
    tic();
    EXPECT_EQ(cajas(), QStringList());
    EXPECT_EQ(f.AvisosMostrados, 1);
    EXPECT_NE(f.findChild<QWidget *>(QStringLiteral("FormVenTareaAviso")), nullptr);
    ventana.reset();
}

INSTANTIATE_TEST_SUITE_P(Db, ReconexionInicioTest, ::testing::Values(db::Dialect::PostgreSQL),
                         ::test::dialectName);

} // namespace
