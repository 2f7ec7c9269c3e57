/*
 * Drives the program's start, TArranque, against a data folder built afresh for each test in a
 * temporary directory. Some tests call its steps one at a time, with IniciaEntorno first because
 * it sets the folders and settings, and ConectaDatos before checks that need the data. Others call
 * Ejecuta, which runs the whole start and returns an exit code, while hooks in the options take
 * the place of the person at the login or upgrade window. Ejecuta does not return until the main
 * window closes, so a QTimer set beforehand does the work inside it and then closes FormInicio.
 * Results come back through the captured messages, the settings files, the database and globals
 * such as DApp, DirDatos and UsuarioActual.
 */
#include "core/inicio/Arranque.h"
#include "core/Busqueda.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/FormMedidor.h"
#include "core/Permisos.h"
#include "core/Version.h"
#include "core/inicio/FormAcceso.h"
#include "core/inicio/FormInicio.h"
#include "core/inicio/NuevaInstalacion.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/ExclusiveHold.h"
#include "platform/db/Table.h"
#include "platform/sys/IniFile.h"
#include "platform/ui/Dialogs.h"
#include "support/ServidorPostgres.h"
#include "upgrade/FormDlgActualiza.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// SetUp creates the data with this password and entra() types it at the login, so both must go on
// using the same constant.
const QString kClave = QStringLiteral("Clave-de-prueba1");

// googletest builds a new fixture object for each test, so the temporary directory, the options
// and the recorded messages are not shared between tests. The program's globals do outlive the
// fixture, which is why SetUp puts some of them back.
class ArranqueTest : public ::testing::Test
{
protected:
    // A fatal failure here makes googletest skip the test body but still run TearDown. The program
    // folder has to exist before the data folder is created inside it.
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        QDir().mkpath(programa());
        DatosInstalacion datos;
        datos.clave = kClave;
        datos.nombreTitular = QStringLiteral("Correduría Prueba SL");
        // This code comes back in two places: as CodigoMediador once the environment is read, and
        // as the Codigo of the office row that the start adds to Subagent.
        datos.codigoMediador = 3;
        CreaDirectorioDatos(datos_(), datos);
        opciones.dirPrograma = programa();
        // Both folders lie under m_tmp, so that what one test leaves in them cannot affect another
        // test or the account running the tests.
        opciones.basePrivada = m_tmp.filePath(QStringLiteral("cache"));
        opciones.carpetaInstancia = m_tmp.filePath(QStringLiteral("run"));
        // Answers each message with Ok at once, so no dialog waits for a person. Text and icon are
        // appended together, so the same index in both lists means the same message. Tests that
        // clear mensajes leave iconos as it was, and from then on the two no longer line up.
        ui::setAnswerHook([this](const ui::MessageRequest &r) {
            mensajes << r.text;
            iconos << r.icon;
            return int(ui::Ok);
        });
        // These globals keep their values from one test to the next in the same process. Without
        // the reset, a test that expects UsuarioActual to be 0 after a cancelled login could see
        // the 1 left by an earlier full run.
        UsuarioActual = 0;
        NombreUsuario.clear();
        ActualizarAlSalir = false;
        LimpiaPermisos();
    }

    // The answer hook captures this fixture, so it has to be removed before the fixture is
    // destroyed.
    void TearDown() override
    {
        ui::setAnswerHook(nullptr);
        ActualizarAlSalir = false;
    }

    // The data sits in a folder named Datos inside the program folder, and that is where the start
    // finds it when opciones.dirDatos is left unset, as most tests do.
    QString programa() const { return m_tmp.filePath(QStringLiteral("programa")); }
    QString datos_() const { return programa() + QStringLiteral("/Datos"); }
    QString ini() const { return datos_() + QStringLiteral("/Tramonta.ini"); }

    // Each call builds an IniFile and drops it at the end of the statement, so the fixture keeps
    // no settings object of its own while a TArranque works on the same file. lee() does the same.
    void escribe(const QString &fichero, const char *seccion, const char *clave,
                 const QString &valor)
    {
        sys::IniFile(fichero).writeString(QString::fromLatin1(seccion), QString::fromLatin1(clave),
                                          valor);
    }
    QString lee(const QString &fichero, const char *seccion, const char *clave)
    {
        return sys::IniFile(fichero).readString(QString::fromLatin1(seccion),
                                                QString::fromLatin1(clave));
    }

    // Logs in as the first user through the real dialog.
    static int entra(TFormAcceso &f)
    {
        // The dialog is shown but not run with exec(): the click handles the login synchronously,
        // so result() already holds the answer on return. It is static, which lets the login hooks
        // call it without capturing the fixture.
        f.show();
        f.ComboBoxUsu->setEditText(QStringLiteral("Supervisor"));
        f.EditCon->setText(kClave);
        f.ButtonAceptar->click();
        return f.result();
    }

    QTemporaryDir m_tmp;
    OpcionesArranque opciones;
    QStringList mensajes;
    QList<ui::Icon> iconos;
};

} // namespace

TEST_F(ArranqueTest, AMissingSettingsFileStopsTheStart)
{
    QFile::remove(ini());
    TArranque a(opciones);
    EXPECT_FALSE(a.IniciaEntorno());
    EXPECT_EQ(mensajes, QStringList{QStringLiteral("No se ha encontrado la base de datos.")});
    EXPECT_EQ(iconos.value(0), ui::Icon::Error);

    // The whole run ends there too, without asking anybody to log in.
    bool acceso = false;
    // The hook would accept the login, so a start that went on past the missing file would set the
    // flag and be noticed.
    opciones.muestraAcceso = [&](TFormAcceso &) {
        acceso = true;
        return int(QDialog::Accepted);
    };
    TArranque b(opciones);
    // Missing data ends the run with 0, after its message, whereas a connection error ends it with
    // 1.
    EXPECT_EQ(b.Ejecuta(), 0);
    EXPECT_FALSE(acceso);
    EXPECT_EQ(DApp, nullptr);
}

TEST_F(ArranqueTest, TheEnvironmentHasItsFoldersAndSettings)
{
    TArranque a(opciones);
    ASSERT_TRUE(a.IniciaEntorno());
    EXPECT_TRUE(mensajes.isEmpty());
    // The two globals follow different rules: DirPrograma ends in a slash and DirDatos does not.
    // Paths built from DirDatos must therefore add their own separator. Both are compared in
    // canonical form, because the temporary directory may itself be reached through a link.
    EXPECT_EQ(DirPrograma, QDir(programa()).canonicalPath() + QLatin1Char('/'));
    EXPECT_EQ(DirDatos, QDir(datos_()).canonicalPath());
    EXPECT_EQ(NombreTitular, QStringLiteral("Correduría Prueba SL"));
    EXPECT_EQ(CodigoMediador, 3);
    const QStringList carpetas = CarpetasDocumentos();
    // This has to be an ASSERT, since first() and last() on an empty list are invalid.
    ASSERT_EQ(carpetas.size(), 21);
    EXPECT_EQ(carpetas.first(), QStringLiteral("Anticipo"));
    EXPECT_EQ(carpetas.last(), QStringLiteral("Taller o empresa de servicios"));
    for (const QString &c : carpetas)
        EXPECT_TRUE(QFileInfo(datos_() + QStringLiteral("/Documentos/") + c).isDir())
            << c.toStdString();
    EXPECT_TRUE(QFileInfo(datos_() + QStringLiteral("/RegCom")).isDir());
    EXPECT_TRUE(QFileInfo(datos_() + QStringLiteral("/Archivex")).isDir());
    EXPECT_FALSE(a.IdInstalacion().isEmpty());
    // The private folder is named after the installation's identifier and lies under basePrivada,
    // so two installations with different identifiers get different private folders.
    EXPECT_TRUE(DirPrivado.endsWith(QLatin1Char('/') + a.IdInstalacion()));
    EXPECT_TRUE(DirPrivado.startsWith(opciones.basePrivada));
    EXPECT_TRUE(QFileInfo(DirPrivado).isDir());
    // A local data folder records no network path.
    EXPECT_TRUE(lee(ini(), "Configuracion", "DirDat").isEmpty());
    EXPECT_FALSE(MonedaPesetas);
}

TEST_F(ArranqueTest, TheRecordedDataPathIsUsedWhenItLeadsToTheSameData)
{
    // The link is a second path to the same directory. DirDatos keeps the path as recorded, while
    // DirDocumentos comes out in its resolved form, so the two need not share a prefix.
    const QString enlace = m_tmp.filePath(QStringLiteral("compartido"));
    ASSERT_TRUE(QFile::link(datos_(), enlace));
    escribe(ini(), "Configuracion", "DirDat", enlace);
    {
        TArranque a(opciones);
        ASSERT_TRUE(a.IniciaEntorno());
        EXPECT_EQ(DirDatos, enlace);
        // The folders are made where the data was found.
        EXPECT_EQ(DirDocumentos, QDir(datos_()).canonicalPath() + QStringLiteral("/Documentos"));
    }
    // A recorded path that does not lead to this data (another workstation's mount) is not
    // followed.
    escribe(ini(), "Configuracion", "DirDat", m_tmp.filePath(QStringLiteral("no-existe")));
    TArranque b(opciones);
    ASSERT_TRUE(b.IniciaEntorno());
    EXPECT_EQ(DirDatos, QDir(datos_()).canonicalPath());
}

TEST_F(ArranqueTest, PersonalIniIsImportedOnce)
{
    // The import moves the values into Tramonta.ini and deletes personal.ini, which is why it
    // happens only once. The section changes name on the way: Personalizar in the old file becomes
    // Personalizacion in the new one, while Aplicacion stays the same.
    const QString personal = datos_() + QStringLiteral("/personal.ini");
    escribe(personal, "Aplicacion", "Titulo", QString());
    escribe(personal, "Aplicacion", "Version", QStringLiteral("7.50"));
    escribe(personal, "Personalizar", "Nombre", QStringLiteral("Seguros Norte SL"));
    escribe(personal, "Personalizar", "Empresa", QStringLiteral("Norte"));
    escribe(personal, "Personalizar", "Nif", QStringLiteral("B11111111"));
    {
        TArranque a(opciones);
        ASSERT_TRUE(a.IniciaEntorno());
    }
    EXPECT_FALSE(QFile::exists(personal));
    EXPECT_EQ(TituloAplicacion, QStringLiteral("Tramonta")); // an empty value keeps the title
    EXPECT_EQ(VersionAplicacion, QStringLiteral("7.50"));
    EXPECT_EQ(NombreTitular, QStringLiteral("Seguros Norte SL"));
    EXPECT_EQ(NombreComercial, QStringLiteral("Norte"));
    EXPECT_EQ(NifMediador, QStringLiteral("B11111111"));
    EXPECT_EQ(lee(ini(), "Aplicacion", "Titulo"), QStringLiteral("Tramonta"));
    EXPECT_EQ(lee(ini(), "Aplicacion", "Version"), QStringLiteral("7.50"));
    EXPECT_EQ(lee(ini(), "Personalizacion", "Nombre"), QStringLiteral("Seguros Norte SL"));
    EXPECT_EQ(lee(ini(), "Personalizacion", "Empresa"), QStringLiteral("Norte"));
    EXPECT_EQ(lee(ini(), "Personalizacion", "Nif"), QStringLiteral("B11111111"));

    // The next start does not touch the settings file.
    QFile f(ini());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Comparing the raw bytes also catches a rewrite that leaves the values equal but changes
    // their order or spacing. The file is closed before the second start and opened again
    // afterwards, so the second read sees what is then on disk.
    const QByteArray antes = f.readAll();
    f.close();
    TArranque b(opciones);
    ASSERT_TRUE(b.IniciaEntorno());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), antes);
}

TEST_F(ArranqueTest, ASecondInstanceOfTheInstallationIsRefused)
{
    // The first object stays in scope until the end of the test, so its claim on the installation
    // still stands when the second one asks. Both live in one process, so the refusal cannot
    // depend on comparing process numbers alone.
    TArranque primera(opciones);
    ASSERT_TRUE(primera.IniciaEntorno());
    ASSERT_TRUE(primera.CompruebaInstancia());

    TArranque segunda(opciones);
    ASSERT_TRUE(segunda.IniciaEntorno());
    EXPECT_FALSE(segunda.CompruebaInstancia());
    EXPECT_EQ(mensajes, QStringList{QStringLiteral(
                            "Tramonta: Esta aplicación sólo puede ser ejecutada una vez.")});

    // Another installation (another program folder) on the same data starts.
    OpcionesArranque otra = opciones;
    otra.dirPrograma = m_tmp.filePath(QStringLiteral("otro-programa"));
    // The other program folder has no Datos inside it, so the data folder must be named
    // explicitly. The identifiers then differ although the data is the same, which shows that the
    // program folder takes part in the identifier.
    otra.dirDatos = datos_();
    QDir().mkpath(otra.dirPrograma);
    TArranque tercera(otra);
    ASSERT_TRUE(tercera.IniciaEntorno());
    EXPECT_NE(tercera.IdInstalacion(), primera.IdInstalacion());
    EXPECT_TRUE(tercera.CompruebaInstancia());
}

TEST_F(ArranqueTest, OlderDataOpensTheUpgradeWindow)
{
    struct Caso
    {
        // version is written as the program's version and versionBD as the data's. A null
        // versionBD means the key is removed, not written empty.
        const char *version, *versionBD;
        int respuesta; // -1: the window must not open
        bool sigue;
    };
    // The window opens only when the program's number is greater than the data's: 1.20 against
    // 1.10 is 1.2 over 1.1, so it opens, while 1.00 against 2.5 passes without it. With no
    // VersionBD even 0.5 opens it, so missing data counts as older. A version that is not a
    // number, such as abc, lets the start go on without asking.
    const Caso casos[] = {
        {"1.00", "1.00", -1, true},
        {"1.00", "2.5", -1, true},
        {"1.10", "1.9", -1, true}, // decimal numbers: 1.10 is 1.1, lower than 1.9
        {"1.20", "1.10", QDialog::Rejected, false},
        {"1.20", "1.10", QDialog::Accepted, true},
        {"0.5", nullptr, QDialog::Rejected, false},
        {"abc", "1.0", -1, true},
    };
    for (const Caso &c : casos) {
        escribe(ini(), "Aplicacion", "Version", QString::fromLatin1(c.version));
        // All the cases share one settings file. If the key were not deleted for the null case,
        // the 1.10 of the case before would remain, and 0.5 against 1.10 would not open the
        // window.
        if (c.versionBD)
            escribe(ini(), "Aplicacion", "VersionBD", QString::fromLatin1(c.versionBD));
        else
            sys::IniFile(ini()).deleteKey(QStringLiteral("Aplicacion"),
                                          QStringLiteral("VersionBD"));
        int veces = 0;
        // The hook returns the row's answer without upgrading anything, so whether the start goes
        // on is seen to follow the dialog's result alone. It refers to locals of this iteration,
        // and the TArranque that calls it ends within the same iteration.
        opciones.muestraActualiza = [&](TFormDlgActualiza &) {
            ++veces;
            return c.respuesta;
        };
        TArranque a(opciones);
        ASSERT_TRUE(a.IniciaEntorno());
        EXPECT_EQ(a.CompruebaVersionDatos(), c.sigue) << c.version;
        EXPECT_EQ(veces, c.respuesta < 0 ? 0 : 1) << c.version;
    }
}

TEST_F(ArranqueTest, TheUpgradeBringsTheTablesUpAndRecordsTheVersion)
{
    {
        // Dropping a table gives the upgrade something visible to put back. The block ends this
        // connection's object before the start opens the same data.
        db::Database base(QStringLiteral("X"));
        base.open(db::Location::sqlite(datos_()));
        base.dropTable(QStringLiteral("Subagent"));
    }
    // The program of the newest data version: the tables are laid over once the steps reach it.
    escribe(ini(), "Aplicacion", "Version", QString::fromLatin1(kVersionDatos));
    escribe(ini(), "Aplicacion", "VersionBD", QStringLiteral("8.33"));
    // This hook works the real dialog, ticking the confirmation before pressing the button. The
    // upgrade runs inside click(), so result() read on the next line already tells how it ended.
    opciones.muestraActualiza = [](TFormDlgActualiza &d) {
        d.CheckBoxConfirma->setChecked(true);
        d.BitBtnAct->click();
        return d.result();
    };
    TArranque a(opciones);
    ASSERT_TRUE(a.IniciaEntorno());
    EXPECT_TRUE(a.CompruebaVersionDatos());
    EXPECT_EQ(mensajes, QStringList{QStringLiteral("Actualización finalizada.")});
    EXPECT_EQ(lee(ini(), "Aplicacion", "VersionBD"), QString::fromLatin1(kVersionDatos));
    db::Database base(QStringLiteral("X"));
    base.open(db::Location::sqlite(datos_()));
    EXPECT_TRUE(base.tableExists(QStringLiteral("Subagent")));
}

TEST_F(ArranqueTest, AConnectionErrorIsShownAndEndsTheRun)
{
    escribe(ini(), "BaseDatos", "Tipo", QStringLiteral("PostgreSQL"));
    // PostgreSQL's client library takes a host beginning with a slash as the directory of a local
    // socket. That directory does not exist here, so the connection fails without using the
    // network.
    escribe(ini(), "BaseDatos", "Conexion",
            QStringLiteral("host=") + m_tmp.filePath(QStringLiteral("sin-servidor")) +
                QStringLiteral(" dbname=nada connect_timeout=2"));
    bool acceso = false;
    opciones.muestraAcceso = [&](TFormAcceso &) {
        acceso = true;
        return int(QDialog::Accepted);
    };
    // With an update on exit already requested, a failed connection must still end the run with 1.
    ActualizarAlSalir = true;
    TArranque a(opciones);
    EXPECT_EQ(a.Ejecuta(), 1);
    EXPECT_FALSE(acceso);
    ASSERT_EQ(mensajes.size(), 1);
    EXPECT_FALSE(mensajes[0].isEmpty());
    EXPECT_EQ(DApp, nullptr);
}

TEST_F(ArranqueTest, TheBusyFlagOfALoneWorkstationIsCleared)
{
    struct Caso
    {
        const char *fichero;
        const char *valor;
    };
    // The flag may sit in either file, so each is tried in turn. The first pass leaves 0 in
    // Tramonta.ini, so in the second pass only Vek.ini still carries a flag.
    for (const Caso &c : {Caso{"Tramonta.ini", "2"}, Caso{"Vek.ini", "1"}}) {
        const QString f = datos_() + QLatin1Char('/') + QString::fromLatin1(c.fichero);
        escribe(f, "Configuracion", "Actual", QString::fromLatin1(c.valor));
        TArranque a(opciones);
        ASSERT_TRUE(a.IniciaEntorno());
        // The connection comes first because the check has to know whether other sessions are on
        // the data; a flag found with nobody else connected is reset to 0.
        ASSERT_TRUE(a.ConectaDatos());
        EXPECT_TRUE(a.CompruebaOcupado()) << c.fichero;
        EXPECT_EQ(lee(f, "Configuracion", "Actual"), QStringLiteral("0")) << c.fichero;
        EXPECT_TRUE(mensajes.isEmpty());
    }
    // Without the flag, Vek.ini is not made.
    QFile::remove(datos_() + QStringLiteral("/Vek.ini"));
    TArranque a(opciones);
    ASSERT_TRUE(a.IniciaEntorno());
    ASSERT_TRUE(a.ConectaDatos());
    EXPECT_TRUE(a.CompruebaOcupado());
    EXPECT_FALSE(QFile::exists(datos_() + QStringLiteral("/Vek.ini")));
}

TEST_F(ArranqueTest, TheBusyFlagWithAnotherSessionRefusesTheStart)
{
    escribe(ini(), "Configuracion", "Actual", QStringLiteral("2"));
    TArranque a(opciones);
    ASSERT_TRUE(a.IniciaEntorno());
    ASSERT_TRUE(a.ConectaDatos());

    // Another program on the data: its session row (in the session list beside the data)
    // and its proof of life.
    qint64 sesion = 0;
    {
        // A separate connection writes the row, as another program would. It needs its own
        // connection name so that it does not replace one already registered with Qt.
        QSqlDatabase lista =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lista-sesiones"));
        lista.setDatabaseName(DirDatos + QStringLiteral("/.sesiones/sesiones.db"));
        ASSERT_TRUE(lista.open());
        QSqlQuery q(lista);
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO tramonta_sesion (usuario, equipo, pid, "
                                          "inicio) VALUES ('OTRO', 'otro-equipo', 4242, "
                                          "CURRENT_TIMESTAMP)")));
        sesion = q.lastInsertId().toLongLong();
        // The query must let go of the connection before it is closed. For the same reason
        // removeDatabase is called after the block, when no QSqlDatabase copy is left; otherwise
        // Qt warns that the connection is still in use.
        q = QSqlQuery();
        lista.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("lista-sesiones"));
    // The lock file is named after the session row's id, so a row with id 2 goes with 2.lck.
    const QByteArray lck = QFile::encodeName(DirDatos + QStringLiteral("/.sesiones/") +
                                             QString::number(sesion) + QStringLiteral(".lck"));
    const int fd = ::open(lck.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE(fd, 0);
    // flock belongs to the open file description, not to the process. The program's own attempt
    // through another open() therefore meets this lock as if it came from elsewhere, even within
    // one process. Closing fd gives the lock up, so it stays open until the checks are done.
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    // Confirms the preparation before the check itself: the program's own session plus the one
    // added here make two.
    ASSERT_EQ(DApp->CuentaUsuariosBDE(), 2);

    EXPECT_FALSE(a.CompruebaOcupado());
    EXPECT_EQ(mensajes, QStringList{QStringLiteral("Vek no esta disponible temporalmente. Se "
                                                   "están realizando procesos en el sistema.")});
    EXPECT_EQ(iconos.value(0), ui::Icon::Information);
    // A refused start leaves the flag alone, since the process that set it may still be working.
    EXPECT_EQ(lee(ini(), "Configuracion", "Actual"), QStringLiteral("2"));
    ::close(fd);
}

// The server of the data is stopped: the start says so in the program's words (the server's
// own go to the log) and ends before anybody is asked to log in.
TEST_F(ArranqueTest, AStoppedServerEndsTheStartInTheProgramsWords)
{
    test::ServidorPostgres servidor;
    if (!servidor.activo())
        GTEST_SKIP() << servidor.motivo().toStdString();
    // The server was running and is then stopped, so the connection string is well formed and the
    // failure comes only from nobody answering.
    ASSERT_TRUE(servidor.detiene());
    escribe(ini(), "BaseDatos", "Tipo", QStringLiteral("PostgreSQL"));
    escribe(ini(), "BaseDatos", "Conexion", servidor.conexion());
    escribe(ini(), "BaseDatos", "Esquema", QStringLiteral("datos"));
    escribe(ini(), "Configuracion", "DebugLog", QStringLiteral("1"));
    bool acceso = false;
    opciones.muestraAcceso = [&](TFormAcceso &) {
        acceso = true;
        return int(QDialog::Accepted);
    };
    TArranque a(opciones);
    EXPECT_EQ(a.Ejecuta(), 1);
    EXPECT_FALSE(acceso);
    ASSERT_EQ(mensajes.size(), 1) << mensajes.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(mensajes[0].startsWith(QStringLiteral("El servidor de datos no responde.\n\n")))
        << mensajes[0].toStdString();
    // None of these fragments of driver or internal error text may reach the message shown to the
    // user.
    for (const char *crudo : {"QPSQL", "socket", "No se puede abrir"})
        EXPECT_FALSE(mensajes[0].contains(QString::fromLatin1(crudo))) << mensajes[0].toStdString();
    EXPECT_EQ(iconos.value(0), ui::Icon::Error);
    QFile log(datos_() + QStringLiteral("/log.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // Takes the first field of the connection string and drops its first five characters, the
    // length of "host=". A string such as "host=/tmp/x port=5433" would give "/tmp/x", which the
    // log must contain.
    EXPECT_TRUE(
        QString::fromUtf8(log.readAll()).contains(servidor.conexion().section(' ', 0, 0).mid(5)));
}

TEST_F(ArranqueTest, DataHeldByAnotherWorkstationRefusesTheStartNamingIt)
{
    TArranque a(opciones);
    ASSERT_TRUE(a.IniciaEntorno());
    // The holder opens the same location under another user name, and only after IniciaEntorno,
    // because DirDatos has no value for this data before that. It runs on this machine, so the
    // host name expected in the message is the local one.
    db::Database otro(QStringLiteral("OTRO"));
    otro.setUserName(QStringLiteral("LUIS"));
    otro.open(TDApp::UbicacionDatos(DirDatos));
    db::holdExclusive(otro);
    EXPECT_FALSE(a.ConectaDatos());
    ASSERT_EQ(mensajes.size(), 1);
    EXPECT_EQ(mensajes[0], QStringLiteral("Los datos están en uso exclusivo por el usuario LUIS en "
                                          "el equipo %1.\n\nEspere a que termine su proceso e "
                                          "inténtelo de nuevo.")
                               .arg(QSysInfo::machineHostName()));
    EXPECT_EQ(iconos.value(0), ui::Icon::Error);
    db::releaseExclusive(otro);
    mensajes.clear();
    // The same object can try again once the hold is released, so a refused connection leaves
    // nothing behind that blocks the next attempt.
    EXPECT_TRUE(a.ConectaDatos());
    EXPECT_TRUE(mensajes.isEmpty());
}

TEST_F(ArranqueTest, TheOwnOfficeIsCreatedOnce)
{
    TArranque a(opciones);
    ASSERT_TRUE(a.IniciaEntorno());
    ASSERT_TRUE(a.ConectaDatos());
    // Set after IniciaEntorno, which fills the holder's globals from the settings, and before
    // CreaOficinaPropia, which copies this one into the new row.
    NifMediador = QStringLiteral("B22222222");
    CreaOficinaPropia();
    CreaOficinaPropia();
    const db::ResultSet r = DApp->Base().select(QStringLiteral(
        "SELECT Codigo, Apellidos, Subagente, Nif, Estado, Tipo, Fecha FROM Subagent"));
    // The second call must find the office already there and add nothing. The holder's name goes
    // into both Apellidos and Subagente, as the checks below show.
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_EQ(r.rows[0][0].toInt(), 3);
    EXPECT_EQ(r.rows[0][1].toString(), QStringLiteral("Correduría Prueba SL"));
    EXPECT_EQ(r.rows[0][2].toString(), QStringLiteral("Correduría Prueba SL"));
    EXPECT_EQ(r.rows[0][3].toString(), QStringLiteral("B22222222"));
    EXPECT_EQ(r.rows[0][4].toString(), QStringLiteral("A"));
    EXPECT_TRUE(r.rows[0][5].toString().isEmpty()); // "No especificado": the own network
    EXPECT_EQ(r.rows[0][6].toDate(), QDate::currentDate());
}

TEST_F(ArranqueTest, AFullRunLogsInShowsTheMainWindowAndStartsTheUpdaterOnRequest)
{
    // A stand-in updater that leaves a mark.
    const QString marca = m_tmp.filePath(QStringLiteral("actualizador-arrancado"));
    const QString vek = programa() + QStringLiteral("/vek5c");
    {
        QFile f(vek);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\ntouch '" + QFile::encodeName(marca) + "'\n");
    }
    // The script needs the execute permission, or the system would refuse to start it.
    QFile::setPermissions(vek, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    opciones.muestraAcceso = [](TFormAcceso &f) { return entra(f); };
    bool ventana = false;
    QTimer reloj;
    // The slot runs inside Ejecuta's event loop. It polls because the window does not exist until
    // the login and the checks are over, and ticks that come before then do nothing.
    QObject::connect(&reloj, &QTimer::timeout, [&] {
        if (!FormInicio || !FormInicio->isVisible())
            return;
        ventana = true;
        ActualizarAlSalir = true; // as the "Actualizar aplicación" action does
        FormInicio->close();
    });
    reloj.start(10);
    TArranque a(opciones);
    EXPECT_EQ(a.Ejecuta(), 0);
    EXPECT_TRUE(mensajes.isEmpty()) << mensajes.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(ventana);
    // The user's globals keep their values after the run ends, while DApp and FormInicio are back
    // to null.
    EXPECT_EQ(UsuarioActual, 1);
    EXPECT_EQ(NombreUsuario, QStringLiteral("Supervisor"));
    EXPECT_TRUE(TienePermiso(5, 2));
    EXPECT_EQ(DApp, nullptr);
    EXPECT_EQ(FormInicio, nullptr);
    // The updater is a separate process that may still be starting when Ejecuta returns. The wait
    // ends as soon as the mark appears and lasts at most 200 times 25 ms, or 5 seconds.
    for (int i = 0; i < 200 && !QFile::exists(marca); ++i)
        QThread::msleep(25);
    EXPECT_TRUE(QFile::exists(marca));

    // Own office was made.
    db::Database base(QStringLiteral("X"));
    base.open(db::Location::sqlite(datos_()));
    EXPECT_EQ(base.scalar(QStringLiteral("SELECT Count(*) FROM Subagent WHERE Codigo = 3")).toInt(),
              1);
}

TEST_F(ArranqueTest, ACancelledLoginEndsWithoutTheUpdater)
{
    // The stand-in updater writes a line; a witness run of it afterwards writes another, so
    // that an updater wrongly started before has had its chance to write when we look.
    const QString marca = m_tmp.filePath(QStringLiteral("actualizador-arrancado"));
    const QString vek = programa() + QStringLiteral("/vek5c");
    {
        QFile f(vek);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // In the shell, ${1:-actualizador} gives the first argument, or "actualizador" when there
        // is none. The witness passes "testigo", so a file holding just that line means nothing
        // else ran the script.
        f.write("#!/bin/sh\necho \"${1:-actualizador}\" >> '" + QFile::encodeName(marca) + "'\n");
    }
    QFile::setPermissions(vek, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    struct Caso
    {
        const char *como;
        bool falla;
    };
    for (const Caso &c : {Caso{"login cancelado", false}, Caso{"error al entrar", true}}) {
        QFile::remove(marca);
        // Asking for the update first makes the check meaningful: the request is pending, and
        // still neither a cancelled login nor an exception thrown from it may start the updater.
        // The exception does not escape Ejecuta, which turns it into 1.
        opciones.muestraAcceso = [&c](TFormAcceso &f) -> int {
            ActualizarAlSalir = true;
            if (c.falla)
                throw db::ConnectionError(QStringLiteral("Sin conexión de prueba"));
            f.ButtonSalir->click();
            return f.result();
        };
        TArranque a(opciones);
        EXPECT_EQ(a.Ejecuta(), c.falla ? 1 : 0) << c.como;
        EXPECT_EQ(UsuarioActual, 0) << c.como;
        // Asked again after the run, Termina must still report that there is nothing to launch.
        EXPECT_FALSE(a.Termina()) << c.como;
        QProcess testigo;
        testigo.start(vek, {QStringLiteral("testigo")});
        ASSERT_TRUE(testigo.waitForFinished(30000));
        QFile f(marca);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.como;
        EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("testigo\n")) << c.como;
        mensajes.clear();
    }
}

// Other workstations see the logged-in user's name on the records this session locks.
TEST_F(ArranqueTest, ElBloqueoLlevaElNombreDelUsuarioQueEntro)
{
    opciones.muestraAcceso = [](TFormAcceso &f) { return entra(f); };
    QString titular;
    bool visto = false;
    QTimer reloj;
    QObject::connect(&reloj, &QTimer::timeout, [&] {
        // The timer is left running, so visto keeps a later tick from repeating the insert and the
        // locks.
        if (visto || !FormInicio || !FormInicio->isVisible())
            return;
        visto = true;
        DApp->Base().exec(
            QStringLiteral("INSERT INTO Compania (Codigo, Compania) VALUES (9, 'X')"));
        db::Table mia(&DApp->Base(), QStringLiteral("Compania"));
        mia.Open();
        // Edit takes the lock on the record through the program's own connection. The other
        // connection, with a different user name, then tries the same record and learns the
        // holder's name from the exception. If nothing were thrown, titular would stay empty and
        // the last check would fail.
        mia.Edit();
        db::Database otro(QStringLiteral("OTRO_PUESTO"));
        otro.open(db::Location::sqlite(datos_()));
        otro.setUserName(QStringLiteral("otro"));
        db::Table suya(&otro, QStringLiteral("Compania"));
        suya.Open();
        try {
            suya.Edit();
        } catch (const db::RecordLocked &e) {
            titular = e.user();
        }
        // Both tables are finished with before the window closes, because mia uses DApp's
        // database, which is gone once the run ends.
        suya.Close();
        mia.Cancel();
        FormInicio->close();
    });
    reloj.start(10);
    TArranque a(opciones);
    EXPECT_EQ(a.Ejecuta(), 0);
    EXPECT_TRUE(visto);
    EXPECT_EQ(titular, QStringLiteral("Supervisor"));
}

namespace {

// The clients whose name holds the word, as the client list finds them: through the word index
// when it serves (`porIndice` tells), by the plain condition otherwise.
QList<int> clientesConPalabra(db::Database &base, const QString &palabra, bool *porIndice)
{
    // Both conditions add their values to the same Params, under the different prefixes "n" and
    // "indice" so that they do not collide. The index only narrows the rows: the plain condition
    // is applied in either case and decides the result.
    db::Params params;
    const QString condicion = CondicionPalabrasColumna(
        base.dialect(), QStringLiteral("mas.Cliente"), {palabra}, "n", params);
    const QString acota =
        AcotaPalabras(base, QStringLiteral("Cliente"), {{QStringLiteral("mas.Cliente"), {palabra}}},
                      params, QStringLiteral("indice"));
    *porIndice = !acota.isEmpty();
    QList<int> r;
    for (const auto &f :
         base.select(
                 QStringLiteral("SELECT mas.Codigo FROM Cliente mas WHERE ") +
                     (acota.isEmpty() ? condicion : acota + QStringLiteral(" AND ") + condicion) +
                     QStringLiteral(" ORDER BY mas.Codigo"),
                 params)
             .rows)
        r << f[0].toInt();
    return r;
}

// A client saved (or, given `cambia`, renamed) through its dataset, as its window saves it:
// the error's text when the save fails.
QString guardaCliente(db::Database &base, int codigo, const QString &nombre, bool cambia = false)
{
    try {
        db::Table t(&base, QStringLiteral("Cliente"));
        t.Open();
        // A rename has to find the record by Codigo before editing it, while a new client is
        // appended and given its code. An empty return means the save succeeded; only db::Error is
        // turned into text, and other exceptions pass through.
        if (cambia) {
            if (!t.Locate(QStringLiteral("Codigo"), codigo))
                return QStringLiteral("no está el cliente");
            t.Edit();
        } else {
            t.Append();
            t.FieldByName(QStringLiteral("Codigo")).SetValue(codigo);
        }
        t.FieldByName(QStringLiteral("Cliente")).SetValue(nombre);
        t.Post();
    } catch (const db::Error &e) {
        return e.message();
    }
    return {};
}

// The texts the shared progress window showed.
class MiraMedidor : public QObject
{
public:
    QStringList textos;
    // Installed on the application object, this filter sees the events of every object in the main
    // thread, so it picks out the window by name and then by type. The text is read when the
    // window is shown, so later changes to it are not recorded. Returning false lets each event go
    // on to its target.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show && o->objectName() == QLatin1String("FormMedidor"))
            if (auto *m = qobject_cast<TFormMedidor *>(o))
                textos << m->windowTitle() + QStringLiteral(": ") + m->LabelMensaje->text();
        return false;
    }
};

} // namespace

// A word index found missing or out of step is made again at the start, before the main window
// is shown, with its progress and a line in the log; a client saved afterwards is found
// through it.
TEST_F(ArranqueTest, UnIndiceDePalabrasDesfasadoSeRehaceAlArrancar)
{
    escribe(ini(), "Configuracion", "DebugLog", QStringLiteral("1"));
    opciones.muestraAcceso = [](TFormAcceso &f) { return entra(f); };
    struct Caso
    {
        const char *como, *sql;
    };
    // The index may lose its table, one trigger or everything, and each loss has to be noticed.
    // The triggers are dropped by name in the last case because they do not go away with the
    // Cliente_Pal table.
    const Caso casos[] = {{"sin su tabla", "DROP TABLE Cliente_Pal"},
                          {"sin un disparador", "DROP TRIGGER Cliente_Pal_u"},
                          {"sin tabla ni disparadores",
                           "DROP TABLE Cliente_Pal; DROP TRIGGER Cliente_Pal_i; DROP TRIGGER "
                           "Cliente_Pal_u; DROP TRIGGER Cliente_Pal_d"}};
    // The data carries over between cases, so each saves a client under its own code: 101, 102,
    // 103. Earlier clients also match the search, which is why the result is checked with
    // contains() and not for equality.
    int codigo = 100;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.como);
        {
            db::Database base(QStringLiteral("ANTES"));
            base.open(db::Location::sqlite(datos_()));
            // The statements are run one by one. The first two cases give a single piece and the
            // third splits into four.
            for (const QString &sql : QString::fromLatin1(c.sql).split(QStringLiteral("; ")))
                base.exec(sql);
        }
        // Removes the log of the previous case, so that the line looked for below can only come
        // from this run.
        QFile::remove(datos_() + QStringLiteral("/log.txt"));
        MiraMedidor medidor;
        // It must be in place before Ejecuta, because the index is rebuilt before the main window
        // appears.
        qApp->installEventFilter(&medidor);
        ++codigo;
        QString error;
        QList<int> halladas;
        bool porIndice = false;
        QTimer reloj;
        QObject::connect(&reloj, &QTimer::timeout, [&] {
            if (!FormInicio || !FormInicio->isVisible())
                return;
            // Stopping the timer first keeps a tick from entering this slot again if the work
            // below processes events.
            reloj.stop();
            error = guardaCliente(DApp->Base(), codigo, QStringLiteral("Zurbarán Nuevo"));
            // The name is saved as "Zurbarán" and searched as "ZURBARAN", so finding it also shows
            // that case and accents do not count.
            halladas = clientesConPalabra(DApp->Base(), QStringLiteral("ZURBARAN"), &porIndice);
            FormInicio->close();
        });
        reloj.start(10);
        TArranque a(opciones);
        EXPECT_EQ(a.Ejecuta(), 0);
        qApp->removeEventFilter(&medidor);
        EXPECT_TRUE(mensajes.isEmpty()) << mensajes.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_TRUE(porIndice);
        EXPECT_TRUE(halladas.contains(codigo));
        // The window showed the creation of the year's books too at the first start.
        EXPECT_EQ(medidor.textos.filter(QStringLiteral("Índices de búsqueda")),
                  QStringList{QStringLiteral(
                      "Índices de búsqueda: Rehaciendo el índice de búsqueda por palabras de "
                      "Cliente.")});
        QFile log(datos_() + QStringLiteral("/log.txt"));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(log.readAll())
                        .contains(QStringLiteral("Índice de búsqueda por palabras de Cliente "
                                                 "rehecho al arrancar.")));
        mensajes.clear();
    }
}

// With the word index's table dropped while the program runs, its triggers left, a client is
// saved and renamed all the same, the search answers by its plain condition, and the next start
// finds both through the index made again.
TEST_F(ArranqueTest, SinLaTablaDelIndiceUnClienteSeGuardaYSeHallaTrasArrancar)
{
    opciones.muestraAcceso = [](TFormAcceso &f) { return entra(f); };
    struct Sesion
    {
        QStringList errores;
        QList<int> halladas;
        bool porIndice = true;
    };
    // Performs one complete start, runs the given work once the main window is visible, closes the
    // window and returns what the work recorded. It uses EXPECT because googletest's ASSERT macros
    // need a function that returns void, and this one returns a Sesion.
    auto arranca = [&](const std::function<void(Sesion &)> &trabajo) {
        Sesion s;
        QTimer reloj;
        QObject::connect(&reloj, &QTimer::timeout, [&] {
            if (!FormInicio || !FormInicio->isVisible())
                return;
            reloj.stop();
            trabajo(s);
            FormInicio->close();
        });
        reloj.start(10);
        TArranque a(opciones);
        EXPECT_EQ(a.Ejecuta(), 0);
        EXPECT_TRUE(mensajes.isEmpty()) << mensajes.join(QLatin1Char('|')).toStdString();
        return s;
    };
    const Sesion primera = arranca([](Sesion &s) {
        db::Database &base = DApp->Base();
        // Client 7 is saved while the index is whole. After the table is dropped, client 8 is
        // added and client 7 renamed, so the table's absence is met both by an insert and by an
        // update.
        s.errores << guardaCliente(base, 7, QStringLiteral("Antes Zurbarán"));
        base.exec(QStringLiteral("DROP TABLE Cliente_Pal"));
        s.errores << guardaCliente(base, 8, QStringLiteral("Zurbarán Después"))
                  << guardaCliente(base, 7, QStringLiteral("Cambiado Zurbarán"), true);
        s.halladas = clientesConPalabra(base, QStringLiteral("ZURBARAN"), &s.porIndice);
    });
    // Three empty strings joined with a bar give "||", so this single comparison says that all
    // three saves succeeded.
    EXPECT_EQ(primera.errores.join(QLatin1Char('|')).toStdString(), "||");
    EXPECT_FALSE(primera.porIndice);
    EXPECT_EQ(primera.halladas, QList<int>({7, 8}));
    const Sesion segunda = arranca([](Sesion &s) {
        s.halladas = clientesConPalabra(DApp->Base(), QStringLiteral("ZURBARAN"), &s.porIndice);
        bool antes = false;
        // Client 7 was called "Antes Zurbarán" before the rename. Finding nobody under "ANTES"
        // shows that the search after the rebuild goes by the present names, with no trace of the
        // old one.
        EXPECT_EQ(clientesConPalabra(DApp->Base(), QStringLiteral("ANTES"), &antes), QList<int>());
    });
    EXPECT_TRUE(segunda.porIndice);
    EXPECT_EQ(segunda.halladas, QList<int>({7, 8}));
}

// With another workstation connected the index is left for a start alone (its rows are not read
// whole under the others' feet): the start says so in the log, a client is saved all the same
// and the search reads without the index.
TEST_F(ArranqueTest, ConOtroPuestoElIndiceDesfasadoEsperaAUnArranqueSolo)
{
    escribe(ini(), "Configuracion", "DebugLog", QStringLiteral("1"));
    opciones.muestraAcceso = [](TFormAcceso &f) { return entra(f); };
    // This connection stays open through the whole run, and that is what makes the start see
    // another workstation. It also drops the table itself, before the start looks at the index.
    db::Database otro(QStringLiteral("OTRO_PUESTO"));
    otro.open(db::Location::sqlite(datos_()));
    otro.exec(QStringLiteral("DROP TABLE Cliente_Pal"));
    QString error;
    QList<int> halladas;
    // Starts as true, the opposite of what is expected, so the check below also fails if the
    // search never ran.
    bool porIndice = true;
    QTimer reloj;
    QObject::connect(&reloj, &QTimer::timeout, [&] {
        if (!FormInicio || !FormInicio->isVisible())
            return;
        reloj.stop();
        error = guardaCliente(DApp->Base(), 5, QStringLiteral("Zurbarán Solo"));
        halladas = clientesConPalabra(DApp->Base(), QStringLiteral("ZURBARAN"), &porIndice);
        FormInicio->close();
    });
    reloj.start(10);
    TArranque a(opciones);
    EXPECT_EQ(a.Ejecuta(), 0);
    EXPECT_TRUE(mensajes.isEmpty()) << mensajes.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_FALSE(porIndice);
    EXPECT_EQ(halladas, QList<int>{5});
    // The question goes through the other connection because the program's own is gone after
    // Ejecuta. Cliente must still be listed, which proves that the start left the index as it
    // found it.
    EXPECT_EQ(IndicesPalabrasDesfasados(otro), QStringList{QStringLiteral("Cliente")});
    QFile log(datos_() + QStringLiteral("/log.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll())
                    .contains(QStringLiteral("Índice de búsqueda por palabras desfasado (Cliente): "
                                             "se rehará al arrancar sin otros puestos "
                                             "conectados o al regenerar índices.")));
}
