#include "AppTest.h"
#include "Plantillas.h"

#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Permisos.h"
#include "core/PreparaDatos.h"
#include "core/inicio/NuevaInstalacion.h"

#include <QDir>
#include <utility>

namespace test {

namespace {

QString &plantillaPedida()
{
    static QString nombre = QStringLiteral("app");
    return nombre;
}

} // namespace

void UsaPlantilla(const QString &nombre)
{
    plantillaPedida() = nombre;
}

void AppTest::SetUp()
{
    // The data directory comes from its template, made by the first test of the program.
    const QString plantilla = std::exchange(plantillaPedida(), QStringLiteral("app"));
    m_env = std::make_unique<TestDb>(GetParam());
    if (!m_env->available())
        GTEST_SKIP() << "PostgreSQL de pruebas no disponible";
    const bool copiada = CopiaPlantilla(*m_env, plantilla);
    QDir().mkpath(dirDatos());
    DatosInstalacion datos;
    datos.clave = QStringLiteral("clave");
    EscribeConfiguracionInicial(dirDatos() + QStringLiteral("/Tramonta.ini"), datos);
    DirDatos = dirDatos();
    DirPrivado = m_env->dir() + QStringLiteral("/Privado");
    DirRegCom = dirDatos() + QStringLiteral("/RegCom");
    // Each test's document store lies in its own data directory, never in the folder the
    // test program runs from.
    DirArchivex = dirDatos() + QStringLiteral("/Archivex");
    QDir().mkpath(DirPrivado);
    QDir().mkpath(DirRegCom);
    QDir().mkpath(DirArchivex);
    m_app = std::make_unique<TDApp>();
    DApp = m_app.get();
    ASSERT_TRUE(m_app->ConectaA(m_env->location(), m_env->scratchLocation()));
    if (!copiada)
        PreparaDatos(m_app->Base());
    if (plantilla == QLatin1String("app"))
        GuardaPlantilla(*m_env, plantilla);
    LimpiaPermisos();
    UsuarioActual = 0;
    ui::setAnswerHook([this](const ui::MessageRequest &r) {
        mensajes.push_back(r);
        if (respuestas.empty())
            return int(ui::Ok);
        int b = respuestas.front();
        respuestas.pop_front();
        return b;
    });
}

void AppTest::TearDown()
{
    ui::setAnswerHook(nullptr);
    DApp = nullptr;
    m_app.reset();
    m_env.reset();
}

QString AppTest::dirDatos() const
{
    return m_env->dir() + QStringLiteral("/Datos");
}

} // namespace test
