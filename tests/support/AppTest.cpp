/*
 * Gives each test its own database environment, data folders and application object, and takes
 * them down afterwards. A test can ask beforehand for a named template or for a function that
 * builds its data; SetUp uses up that request, then either runs the function or copies the
 * template and connects. Message boxes are answered from a queue and recorded.
 */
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

std::function<void(TestDb &, std::unique_ptr<TDApp> &)> &datosPedidos()
{
    static std::function<void(TestDb &, std::unique_ptr<TDApp> &)> haz;
    return haz;
}

// Boxes are answered from the case's queue (Ok when empty) and recorded.
void respondeMensajes(std::deque<int> &respuestas, std::vector<ui::MessageRequest> &mensajes)
{
    ui::setAnswerHook([&respuestas, &mensajes](const ui::MessageRequest &r) {
        mensajes.push_back(r);
        if (respuestas.empty())
            return int(ui::Ok);
        int b = respuestas.front();
        respuestas.pop_front();
        return b;
    });
}

} // namespace

void UsaPlantilla(const QString &nombre)
{
    plantillaPedida() = nombre;
}

void UsaDatos(std::function<void(TestDb &, std::unique_ptr<TDApp> &)> haz)
{
    datosPedidos() = std::move(haz);
}

AppTest::~AppTest() = default;

void AppTest::SetUp()
{
    // The data directory comes from its template, made by the first test of the program.
    const QString plantilla = std::exchange(plantillaPedida(), QStringLiteral("app"));
    // Taking the request also resets it, so it serves one test and the next starts from the app
    // template again.
    const auto datos = std::exchange(datosPedidos(), nullptr);
    m_env = std::make_unique<TestDb>(GetParam());
    if (!m_env->available())
        GTEST_SKIP() << "PostgreSQL de pruebas no disponible";
    DirPrivado = m_env->dir() + QStringLiteral("/Privado");
    DirRegCom = dirDatos() + QStringLiteral("/RegCom");
    // Each test's document store lies in its own data directory, never in the folder the
    // test program runs from.
    DirArchivex = dirDatos() + QStringLiteral("/Archivex");
    bool copiada = false;
    if (datos) {
        // Set before the data function runs, since that function may already raise boxes.
        respondeMensajes(respuestas, mensajes);
        datos(*m_env, m_app);
        // A fatal failure inside the function returns only from there, so it is checked here.
        if (HasFatalFailure())
            return;
    } else {
        copiada = CopiaPlantilla(*m_env, plantilla);
        QDir().mkpath(dirDatos());
        DatosInstalacion instalacion;
        instalacion.clave = QStringLiteral("clave");
        EscribeConfiguracionInicial(dirDatos() + QStringLiteral("/Tramonta.ini"), instalacion);
        DirDatos = dirDatos();
    }
    QDir().mkpath(DirPrivado);
    QDir().mkpath(DirRegCom);
    QDir().mkpath(DirArchivex);
    if (!datos) {
        m_app = std::make_unique<TDApp>();
        DApp = m_app.get();
        ASSERT_TRUE(m_app->ConectaA(m_env->location(), m_env->scratchLocation()));
        // Without a template to copy, the database is prepared from scratch; for app the result is
        // then kept for later tests.
        if (!copiada)
            PreparaDatos(m_app->Base());
        if (plantilla == QLatin1String("app"))
            GuardaPlantilla(*m_env, plantilla);
    }
    LimpiaPermisos();
    UsuarioActual = 0;
    respondeMensajes(respuestas, mensajes);
}

void AppTest::TearDown()
{
    // The hook refers to this fixture's queue and record, so it has to go before they do.
    ui::setAnswerHook(nullptr);
    DApp = nullptr;
    // The application is connected to the environment's database and so is destroyed first.
    m_app.reset();
    m_env.reset();
}

QString AppTest::dirDatos() const
{
    return m_env->dir() + QStringLiteral("/Datos");
}

} // namespace test
