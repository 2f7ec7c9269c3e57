#include "DemoDePrueba.h"

#include "app/CarteraDemo.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/inicio/NuevaInstalacion.h"
#include "platform/sys/IniFile.h"
#include "support/Plantillas.h"

#include <QDate>
#include <QDir>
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
    const QString datos = m_db->dir() + "/Datos";
    // The demo is made by the program's first case of the day and copied into the others.
    const QString plantilla = "demo-" + QDate::currentDate().toString(Qt::ISODate);
    const bool copiada = CopiaPlantilla(*m_db, plantilla);
    QDir().mkpath(datos);
    if (tipo == db::Dialect::PostgreSQL) {
        // A copy's database is its own: its settings name it, not the template's.
        sys::IniFile f(datos + "/Tramonta.ini");
        f.writeString("BaseDatos", "Tipo", "PostgreSQL");
        f.writeString("BaseDatos", "Conexion", m_db->location().connection);
        f.writeString("BaseDatos", "Esquema", m_db->location().schema);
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
        GuardaPlantilla(*m_db, plantilla);
    }
    // Then the program on it, with the office its settings name.
    DirDatos = datos;
    app = std::make_unique<TDApp>();
    DApp = app.get();
    ASSERT_TRUE(app->ConectaA(m_db->location(), m_db->scratchLocation()));
    LeeConfiguracion();
}

} // namespace test
