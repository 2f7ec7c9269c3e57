#include "DemoDePrueba.h"

#include "app/CarteraDemo.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/inicio/FormInicio.h"
#include "core/inicio/NuevaInstalacion.h"
#include "platform/db/Table.h"
#include "platform/sys/IniFile.h"
#include "platform/ui/Modal.h"
#include "support/Plantillas.h"
#include "ui/FormRegistro.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

namespace test {

DemoDePrueba::DemoDePrueba() : m_mediador(CodigoMediador), m_dirDatos(DirDatos) {}

DemoDePrueba::~DemoDePrueba()
{
    m_db.reset();
    CodigoMediador = m_mediador;
    DirDatos = m_dirDatos;
}

void DemoDePrueba::Conecta(db::Dialect tipo, std::unique_ptr<TDApp> &app)
{
    DApp = nullptr;
    app.reset();
    m_db = std::make_unique<TestDb>(tipo);
    Conecta(*m_db, app);
}

void DemoDePrueba::Conecta(TestDb &base, std::unique_ptr<TDApp> &app)
{
    m_base = &base;
    const QString datos = base.dir() + "/Datos";
    // The demo is made by the program's first case of the day and copied into the others.
    const QString plantilla = "demo-" + QDate::currentDate().toString(Qt::ISODate);
    const bool copiada = CopiaPlantilla(base, plantilla);
    QDir().mkpath(datos);
    if (base.dialect() == db::Dialect::PostgreSQL) {
        // A copy's database is its own: its settings name it, not the template's.
        sys::IniFile f(datos + "/Tramonta.ini");
        f.writeString("BaseDatos", "Tipo", "PostgreSQL");
        f.writeString("BaseDatos", "Conexion", base.location().connection);
        f.writeString("BaseDatos", "Esquema", base.location().schema);
        f.flush();
    }
    if (!copiada) {
        DatosInstalacion d;
        d.clave = "clave";
        d.nombreTitular = "Correduría de demostración";
        d.nif = "B12345674";
        CreaDirectorioDatos(datos, d);
    }
    // A program that has not read its settings yet, as --crear-demo runs.
    CodigoMediador = 0;
    if (!copiada) {
        CreaCarteraDemo(datos, QDate::currentDate());
        GuardaPlantilla(base, plantilla);
    }
    // Then the program on it, with the office its settings name.
    DirDatos = datos;
    app = std::make_unique<TDApp>();
    DApp = app.get();
    ASSERT_TRUE(app->ConectaA(base.location(), base.scratchLocation()));
    LeeConfiguracion();
}

void UsaDemo(std::optional<DemoDePrueba> &demo)
{
    UsaDatos([&demo](TestDb &base, std::unique_ptr<TDApp> &app) {
        demo.emplace();
        demo->Conecta(base, app);
    });
}

void DemoVentanasTest::permisosDemo()
{
    permisos(-1);
}

void DemoVentanasTest::antesDeInicio()
{
    permisosDemo();
}

void DemoVentanasTest::SetUp()
{
    UsaDemo(m_demo);
    InicioTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    // The program's window has the keyboard, as on a desktop: the focus moves with the
    // user's clicks and comes back to a box when its list closes.
    inicio->activateWindow();
    QApplication::setActiveWindow(inicio.get());
    ui::setModalHook([this](QDialog &dlg) {
        vistos << dlg.windowTitle();
        if (modales.empty())
            return;
        auto f = std::move(modales.front());
        modales.pop_front();
        f(dlg);
    });
}

void DemoVentanasTest::TearDown()
{
    ui::setModalHook(nullptr);
    InicioTest::TearDown();
    m_demo.reset();
}

void DemoVentanasTest::cierraTodas()
{
    for (QMdiSubWindow *s : subventanas()) {
        if (auto *r = dynamic_cast<TFormRegistro *>(s->widget()))
            if (r->Mas->Active() && r->Mas->Editing())
                r->Mas->Cancel();
        s->close();
    }
    espera();
}

int DemoVentanasTest::codigo(const QString &sql)
{
    return DApp->Base().scalar(sql).toInt();
}

} // namespace test
