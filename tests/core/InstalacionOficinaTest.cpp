#include "core/inicio/InstalacionOficina.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Ejercicio.h"
#include "core/inicio/FormAcceso.h"
#include "messaging/Parlex.h"
#include "platform/db/ConexionPostgres.h"
#include "platform/db/Errors.h"
#include "platform/sys/IniFile.h"
#include "support/TestDb.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <libpq-fe.h>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << s.toStdString();
}

namespace {

class InstalacionOficinaTest : public ::testing::TestWithParam<db::Dialect>
{
protected:
    void SetUp() override
    {
        m_env = std::make_unique<test::TestDb>(GetParam());
        if (!m_env->available())
            GTEST_SKIP() << "PostgreSQL de pruebas no disponible";
    }

    DatosOficina datos() const
    {
        DatosOficina d;
        d.carpeta = m_env->dir() + QStringLiteral("/Oficina/Datos");
        d.titular = QStringLiteral("Ana Pérez Gil");
        d.comercial = QStringLiteral("Seguros Pérez");
        d.nif = QStringLiteral("b12345674");
        d.clave = QStringLiteral("Clave-Única-9");
        if (GetParam() == db::Dialect::PostgreSQL) {
            d.conexionPostgres = m_env->location().connection;
            d.esquema = m_env->location().schema;
        }
        return d;
    }

    std::unique_ptr<test::TestDb> m_env;
};

TEST_P(InstalacionOficinaTest, ANewOfficeStartsAndItsFirstYearHasTheWholeChart)
{
    const DatosOficina d = datos();
    // The command prints its own messages only: none of the server's notices ("the schema
    // already exists, skipping") reach the terminal.
    ::testing::internal::CaptureStderr();
    CreaInstalacionOficina(d);
    const QString terminal = QString::fromStdString(::testing::internal::GetCapturedStderr());
    EXPECT_FALSE(terminal.contains(QStringLiteral("NOTICE")) ||
                 terminal.contains(QStringLiteral("omitiendo")) ||
                 terminal.contains(QStringLiteral("skipping")))
        << terminal.toStdString();

    // The settings read as the start-up reads them.
    DirDatos = d.carpeta;
    ASSERT_NO_THROW(LeeConfiguracion());
    EXPECT_EQ(NombreTitular, "Ana Pérez Gil");
    EXPECT_EQ(NombreComercial, "Seguros Pérez");
    EXPECT_EQ(NifMediador, "B12345674");

    db::Database base(QStringLiteral("DBSEG"));
    base.open(TDApp::UbicacionDatos(d.carpeta));
    EXPECT_EQ(CompruebaAcceso(base, UsuarioInicial(), d.clave, nullptr), ResultadoAcceso::Correcto);
    EXPECT_EQ(CompruebaAcceso(base, UsuarioInicial(), "otra", nullptr),
              ResultadoAcceso::Incorrecto);
    // The users window lists the first user's rights by area, named after the menus.
    const int areas = base.scalar("SELECT Count(*) FROM Acceso").toInt();
    EXPECT_GT(areas, 50);
    EXPECT_EQ(base.scalar("SELECT Count(*) FROM Permiso p, Acceso a WHERE a.Codigo = p.Acceso "
                          "AND p.Usuario = 1 AND p.Modulo = a.Modulo AND p.Modulo >= 1 AND "
                          "p.Modulo <= 8")
                  .toInt(),
              areas);
    EXPECT_EQ(base.scalar("SELECT Acceso FROM Acceso WHERE Codigo = 97").toString(),
              "Personalizar aplicación");
    EXPECT_EQ(base.scalar("SELECT P4 FROM Acceso WHERE Codigo = 22").toString(), "Eliminar");
    // Claim keys are the office's own to make: it starts with none.
    EXPECT_EQ(base.scalar("SELECT Count(*) FROM SinCla").toInt(), 0);
    EXPECT_EQ(base.scalar("SELECT Count(*) FROM Permiso WHERE Usuario = 1 AND Permiso = "
                          "2147483647")
                  .toInt(),
              200);

    // The first start opens the current year: it is created with the chart of its type.
    const int anio = QDate::currentDate().year();
    const QString plantilla = PlantillaPlan(TipoPlanPorDefecto(anio));
    const int cuentas =
        base.scalar(QStringLiteral("SELECT Count(*) FROM %1").arg(plantilla)).toInt();
    EXPECT_GT(cuentas, 100);
    db::Database emp(QStringLiteral("DBEMP"));
    AbreEjercicio(base, emp, 0, false);
    EXPECT_EQ(emp.scalar("SELECT Count(*) FROM Cuenta").toInt(), cuentas);
    emp.close();
    base.close();

    // The password is nowhere in the clear.
    QDirIterator it(m_env->dir(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_FALSE(f.readAll().contains(d.clave.toUtf8())) << f.fileName().toStdString();
    }
}

// The password file line the README gives for a server reached through its Unix socket.
TEST_P(InstalacionOficinaTest, ThePasswordFileLineForASocketIsFound)
{
    if (GetParam() != db::Dialect::PostgreSQL)
        GTEST_SKIP() << "PostgreSQL only";
    QHash<QString, QString> campos;
    for (const QString &p :
         m_env->location().connection.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        campos.insert(p.section(QLatin1Char('='), 0, 0), p.section(QLatin1Char('='), 1));
    const QString carpeta = campos.value(QStringLiteral("host"));
    if (!carpeta.startsWith(QLatin1Char('/')))
        GTEST_SKIP() << "the test server is not reached through a socket";
    const QString puerto = campos.value(QStringLiteral("port"), QStringLiteral("5432"));
    const QString baseDatos = campos.value(QStringLiteral("dbname"));
    const QString rol = campos.value(QStringLiteral("user"));

    // libpq reads the file PGPASSFILE names in place of ~/.pgpass.
    const QString archivo = m_env->dir() + QStringLiteral("/pgpass");
    const QByteArray antes = qgetenv("PGPASSFILE");
    qputenv("PGPASSFILE", QFile::encodeName(archivo));
    struct Restaura
    {
        QByteArray v;
        ~Restaura()
        {
            if (v.isNull())
                qunsetenv("PGPASSFILE");
            else
                qputenv("PGPASSFILE", v);
        }
    } restaura{antes};
    auto escribe = [&](const QString &host, const QString &db, const QString &clave) {
        QFile f(archivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("%1:%2:%3:%4:%5\n").arg(host, puerto, db, rol, clave).toUtf8());
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner); // mode 600
    };
    // What libpq found for the program's connection to the office's data.
    const DatosOficina d = datos();
    CreaInstalacionOficina(d);
    auto claveHallada = [&] {
        db::Database base(QStringLiteral("DBSEG"));
        base.open(TDApp::UbicacionDatos(d.carpeta));
        const QVariant h = base.connection().driver()->handle();
        EXPECT_STREQ(h.typeName(), "pg_conn*");
        return QString::fromUtf8(PQpass(*static_cast<PGconn *const *>(h.constData())));
    };

    // The socket folder, as the connection text writes it, in the host field.
    escribe(carpeta, baseDatos, QStringLiteral("Clave-Del-Socket"));
    EXPECT_EQ(claveHallada(), QStringLiteral("Clave-Del-Socket"));
    // "localhost" is not looked up for that folder.
    escribe(QStringLiteral("localhost"), baseDatos, QStringLiteral("Clave-Localhost"));
    const QString kCarpetaDebian = QStringLiteral("/var/run/postgresql"); // libpq's default
    if (carpeta != kCarpetaDebian) {
        EXPECT_EQ(claveHallada(), QString());
    }

    // libpq's one exception, its default socket folder (Debian's server): "localhost".
    // libpq finds the password before it connects, so no server need be there.
    escribe(QStringLiteral("localhost"), QStringLiteral("tramonta"), QStringLiteral("Por-Defecto"));
    const QByteArray texto = "host=" + kCarpetaDebian.toUtf8() +
                             " dbname=tramonta connect_timeout=1 user=" + rol.toUtf8();
    PGconn *c = PQconnectdb(texto.constData());
    EXPECT_EQ(QString::fromUtf8(PQpass(c)), QStringLiteral("Por-Defecto"));
    PQfinish(c);
}

TEST_P(InstalacionOficinaTest, RefusalsLeaveNothingBehind)
{
    struct Caso
    {
        const char *nombre;
        std::function<void(DatosOficina &)> cambia;
        const char *mensaje;
    };
    const Caso casos[] = {
        {"sin titular", [](DatosOficina &d) { d.titular = "  "; },
         "Indique el nombre del titular."},
        {"sin NIF", [](DatosOficina &d) { d.nif.clear(); }, "Indique el NIF de la correduría."},
        // A wrong check letter or digit: the bank would refuse its remittance files.
        {"NIF no válido", [](DatosOficina &d) { d.nif = "B12345678"; },
         "El NIF de la correduría 'B12345678' no es válido."},
        {"DNI con letra errónea", [](DatosOficina &d) { d.nif = "12345678A"; },
         "El NIF de la correduría '12345678A' no es válido."},
        {"sin contraseña", [](DatosOficina &d) { d.clave.clear(); },
         "El primer usuario necesita una contraseña."},
        {"servidor SMS sin puerto", [](DatosOficina &d) { d.servidorSms = "sms.example.com"; },
         "Escriba la dirección del servidor SMS como servidor:puerto, por ejemplo "
         "sms.ejemplo.es:7777."},
        {"puerto SMS fuera de rango",
         [](DatosOficina &d) { d.servidorSms = "sms.example.com:70000"; },
         "El puerto del servidor SMS debe ser un número del 1 al 65535."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        DatosOficina d = datos();
        c.cambia(d);
        try {
            CreaInstalacionOficina(d);
            ADD_FAILURE() << "creada";
        } catch (const db::Error &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.mensaje));
        }
        EXPECT_FALSE(QDir(d.carpeta).exists());
    }

    // A folder that holds an installation is left as it is.
    const DatosOficina d = datos();
    CreaInstalacionOficina(d);
    const QString ini = d.carpeta + "/Tramonta.ini";
    sys::IniFile(ini).writeString("Personalizacion", "Telefono1", "978000000");
    DatosOficina otra = datos();
    otra.titular = "Otro titular";
    EXPECT_THROW(CreaInstalacionOficina(otra), db::Error);
    EXPECT_EQ(sys::IniFile(ini).readString("Personalizacion", "Nombre"), "Ana Pérez Gil");
    EXPECT_EQ(sys::IniFile(ini).readString("Personalizacion", "Telefono1"), "978000000");

    if (GetParam() == db::Dialect::PostgreSQL) {
        // The same database from another folder: its tables are not taken over.
        DatosOficina segunda = datos();
        segunda.carpeta = m_env->dir() + "/Segunda";
        try {
            CreaInstalacionOficina(segunda);
            ADD_FAILURE() << "creada";
        } catch (const db::Error &e) {
            EXPECT_TRUE(e.message().contains("ya contiene tablas"));
        }
        EXPECT_FALSE(QDir(segunda.carpeta).exists());

        // A server that cannot be reached.
        segunda.conexionPostgres = "host=" + m_env->dir() + "/no-hay-servidor dbname=x";
        try {
            CreaInstalacionOficina(segunda);
            ADD_FAILURE() << "creada";
        } catch (const db::Error &e) {
            EXPECT_TRUE(e.message().startsWith("No se puede conectar con la base de datos "
                                               "PostgreSQL"));
        }
        EXPECT_FALSE(QDir(segunda.carpeta).exists());
    }
}

// The installation command takes the SMS gateway's address, checked, and stores it scrambled
// where the SMS windows read it; without it the office sets it later in the settings window.
TEST_P(InstalacionOficinaTest, TheSmsGatewaysAddressIsSetByTheInstallationCommand)
{
    struct Caso
    {
        QStringList args;
        bool valen;
        QString servidorSms;
    };
    const QStringList base = {
        "Tramonta", "--crear-instalacion", "/srv/Datos", "--titular", "Ana", "--nif", "B12345674"};
    const Caso casos[] = {
        {base, true, ""},
        {base + QStringList{"--servidor-sms", "sms.example.com:7777"}, true,
         "sms.example.com:7777"},
        {QStringList{"Tramonta", "--servidor-sms", "[::1]:25"} + base.mid(1), true, "[::1]:25"},
        {base + QStringList{"--servidor-sms"}, false, ""},
        {base + QStringList{"--servidor", "sms.example.com:7777"}, false, ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        DatosOficina d;
        EXPECT_EQ(LeeOpcionesInstalacion(c.args, &d), c.valen);
        if (c.valen) {
            EXPECT_EQ(d.carpeta, "/srv/Datos");
            EXPECT_EQ(d.servidorSms, c.servidorSms);
        }
    }
    EXPECT_TRUE(UsoInstalacion().contains("[--servidor-sms <servidor:puerto>]"));

    DatosOficina d = datos();
    ASSERT_TRUE(
        LeeOpcionesInstalacion({"Tramonta", "--servidor-sms", " sms.example.com:7777 "}, &d));
    CreaInstalacionOficina(d);
    const QString ini = d.carpeta + "/Tramonta.ini";
    const QString guardado = sys::IniFile(ini).readString("Parlex", "Servidor");
    EXPECT_FALSE(guardado.isEmpty());
    EXPECT_FALSE(guardado.contains("sms", Qt::CaseInsensitive)); // scrambled
    EXPECT_FALSE(QString::fromLatin1(QByteArray::fromHex(guardado.toLatin1())).contains("sms"));
    TParlex p(ini);
    EXPECT_EQ(p.Servidor, "sms.example.com");
    EXPECT_EQ(p.Puerto, "7777");
    EXPECT_EQ(p.ServidorQueFalta(), "");
}

// A password in the shared file's connection text is refused where it is written and where it
// is read, with a message that says where it goes; the settings file is no one else's to read.
TEST_P(InstalacionOficinaTest, PasswordsStayOutOfTheSharedFileAndItIsNotWorldReadable)
{
    const QString conexiones[] = {
        "host=/tmp/x dbname=tramonta user=ana password=secreta",
        "host=/tmp/x dbname=tramonta password = 'con blancos'",
        "postgresql://ana:secreta@servidor/tramonta",
        "postgresql://ana@servidor/tramonta?password=secreta",
    };
    for (const QString &c : conexiones) {
        SCOPED_TRACE(c.toStdString());
        EXPECT_TRUE(db::connectionHasPassword(c));
        DatosOficina d = datos();
        d.conexionPostgres = c;
        try {
            CreaInstalacionOficina(d);
            ADD_FAILURE() << "creada";
        } catch (const db::Error &e) {
            EXPECT_TRUE(e.message().contains("~/.pgpass")) << e.message().toStdString();
        }
        EXPECT_FALSE(QDir(d.carpeta).exists());
    }
    EXPECT_FALSE(db::connectionHasPassword("host=/tmp/x dbname=tramonta user=ana"));
    EXPECT_FALSE(db::connectionHasPassword("postgresql://ana@servidor/tramonta"));

    const DatosOficina d = datos();
    CreaInstalacionOficina(d);
    const QString ini = d.carpeta + "/Tramonta.ini";
    // Owner and the office's group only: it holds the scrambled mail, SMS and proxy passwords.
    EXPECT_EQ(QFile::permissions(ini) & (QFileDevice::ReadOther | QFileDevice::WriteOther |
                                         QFileDevice::ExeOther | QFileDevice::WriteGroup),
              QFileDevice::Permissions());
    // A password someone added to the shared file later stops the program with that message.
    sys::IniFile(ini).writeString("BaseDatos", "Tipo", "PostgreSQL");
    sys::IniFile(ini).writeString("BaseDatos", "Conexion", conexiones[0]);
    try {
        TDApp::UbicacionDatos(d.carpeta);
        ADD_FAILURE() << "aceptada";
    } catch (const db::ConnectionError &e) {
        EXPECT_TRUE(e.message().contains("~/.pgpass"));
        EXPECT_FALSE(e.message().contains("secreta"));
    }
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Db, InstalacionOficinaTest, ::testing::ValuesIn(::test::dialects()),
                         ::test::dialectName);
