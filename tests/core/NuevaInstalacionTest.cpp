/*
 * Checks what a new installation leaves on disk and in its tables, and the seeding step that fills
 * them. The first tests call CreaDirectorioDatos on a temporary directory and read the result back
 * through the settings file, the database and the program's own LeeConfiguracion. The
 * parameterized tests run PreparaDatos with a seed registered here, then open a first fiscal year
 * on the new data. DirDatos, the message hook and the two seed flags are global state, so a test
 * has to set them before the call that reads them.
 */
#include "core/inicio/NuevaInstalacion.h"
#include "core/Claves.h"
#include "core/Configuracion.h"
#include "core/Ejercicio.h"
#include "core/Permisos.h"
#include "core/PreparaDatos.h"
#include "messaging/FormDlgPlx.h"
#include "messaging/Parlex.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Seed.h"
#include "platform/sys/IniFile.h"
#include "platform/ui/Dialogs.h"

#include "support/TestDb.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(NuevaInstalacion, CreaDatosConfiguracionYSupervisor)
{
    // QTemporaryDir creates just its own directory. The two levels below it, Demo and Datos, are
    // left for CreaDirectorioDatos to make.
    QTemporaryDir tmp;
    const QString datos = tmp.path() + "/Demo/Datos";
    DatosInstalacion d;
    d.clave = "secreta";
    CreaDirectorioDatos(datos, d);
    CreaDirectorioDatos(datos, d); // a second run adds nothing

    sys::IniFile ini(datos + "/Tramonta.ini");
    EXPECT_EQ(ini.readString("Aplicacion", "Titulo"), "Tramonta");
    EXPECT_EQ(ini.readString("Configuracion", "NumeroRegistroMax"), "1000");
    EXPECT_EQ(ini.readString("Configuracion", "Iva"), "21");

    // A connection opened here reads the rows back from the directory itself, independently of
    // whatever connection CreaDirectorioDatos worked with.
    db::Database base("NUEVA_TEST");
    base.open(db::Location::sqlite(datos));
    const db::ResultSet u = base.select("SELECT Nombre, Contra FROM Usuario");
    ASSERT_EQ(u.rows.size(), 1);
    EXPECT_EQ(u.rows[0][0].toString(), "Supervisor");
    // The stored value has to verify against the password without containing it, so a column
    // holding the plain text would pass this line and fail the next.
    EXPECT_TRUE(VerificaClave("secreta", u.rows[0][1].toString()));
    EXPECT_FALSE(u.rows[0][1].toString().contains("secreta"));
    // 2147483647 is 2^31 - 1, a word with bits 0 to 30 set. This count and the unfiltered one
    // below are both kAreasPermiso, so no row holds a lesser word and the second run doubled none.
    EXPECT_EQ(base.scalar("SELECT Count(*) FROM Permiso WHERE Permiso = 2147483647").toInt(),
              kAreasPermiso);
    EXPECT_EQ(base.scalar("SELECT Count(*) FROM Permiso").toInt(), kAreasPermiso);

    // The settings file reads back through the program's own reading.
    DirDatos = datos;
    // LeeConfiguracion takes no path: it finds the settings through DirDatos, which must be set
    // first. The text "21" written under Iva comes back as the number 21.0.
    EXPECT_NO_THROW(LeeConfiguracion());
    EXPECT_FLOAT_EQ(Iva, 21.0f);
}

// A new installation can send SMS once the SMS service gives its gateway: the country list
// is delivered, Spain chosen, and what is still missing is named.
TEST(NuevaInstalacion, TraeLosPrefijosDeSmsYDiceQueFalta)
{
    QTemporaryDir tmp;
    const QString datos = tmp.path() + "/Datos";
    DatosInstalacion d;
    d.clave = "secreta";
    CreaDirectorioDatos(datos, d);
    QFile f(datos + "/parlex.prefijo");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Lines end in CR LF. SkipEmptyParts drops the empty piece that a final line end would leave,
    // which would otherwise make the list one longer than PrefijosParlex().
    const QStringList lineas = QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
    EXPECT_EQ(lineas, PrefijosParlex());
    EXPECT_EQ(lineas.value(0), "34=España");
    EXPECT_EQ(sys::IniFile(datos + "/Tramonta.ini").readString("Parlex", "Pais"), "34");

    DirDatos = datos;
    QStringList detalles;
    // Answers message boxes with Ok so that the test does not wait for a user, and keeps their
    // text and content for the comparison at the end.
    ui::setAnswerHook([&](const ui::MessageRequest &r) {
        detalles << r.text + " " + r.content;
        return int(ui::Ok);
    });
    const QString falta = "Falta el servidor Parlex: escriba su dirección (servidor:puerto) en "
                          "Utilidades > Parlex > Configuración.";
    {
        // The inner block destroys the dialog before TParlex opens the same settings file.
        TFormDlgPlxConfiguracion c;
        EXPECT_EQ(c.ComboPais->count(), PrefijosParlex().size());
        EXPECT_EQ(c.ComboPais->currentText(), "34=España");
        EXPECT_EQ(c.EditServidor->text(), "");
        // The picture is saved when TRAMONTA_GRAB_DIR is set; otherwise the test goes straight on.
        if (const char *dir = getenv("TRAMONTA_GRAB_DIR"))
            c.grab().save(QString::fromLocal8Bit(dir) + "/plx_configuracion_sin_servidor.png");
        c.EditUsuario->setText("ana");
        c.EditClave->setText("clave");
        // The dialog accepts a user and password with the server still empty.
        EXPECT_TRUE(c.Aceptar());
    }
    TParlex p(datos + "/Tramonta.ini");
    EXPECT_FALSE(p.ConectarIniciar());
    // The whole list is compared, so accepting the dialog and trying to connect must together give
    // exactly one box, the one that names the missing server.
    EXPECT_EQ(detalles, QStringList({"Configuración incorrecta. " + falta}));
}

TEST(NuevaInstalacion, SinClaveNoSeCrea)
{
    // The clave is left unset here, and creation must fail with db::Error instead of leaving an
    // installation without one.
    QTemporaryDir tmp;
    EXPECT_THROW(CreaDirectorioDatos(tmp.path() + "/Datos", DatosInstalacion{}), db::Error);
}

namespace {

// A seed of these tests (idle in the other tests of the program): writes one row of
// Usuario where missing, or fails when told to.
bool semillaActiva = false;
// Has effect only together with semillaActiva, because the seed returns before it looks at this
// flag.
bool semillaFalla = false;
// Registered while the program's static objects are built, before any test runs. The test below
// expects its name at the end of seedNames().
const db::SeedRegistration semillaPrueba(
    QStringLiteral("zz prueba"),
    [](db::Database &base) {
        if (!semillaActiva)
            return;
        // Inserting only when code 99 is missing is what keeps a name the user changed on a later
        // run.
        if (base.scalar("SELECT Count(*) FROM Usuario WHERE Codigo = 99").toInt() == 0)
            base.exec("INSERT INTO Usuario (Codigo, Nombre) VALUES (99, 'Semilla')");
        // The failure comes after the insert, so there is a row of this seed to undo as well.
        if (semillaFalla)
            throw db::Error("semilla rota");
    },
    1000);

class SemillasTest : public test::DbTest
{
};

TEST_P(SemillasTest, UnPasoParaTodasLasSemillasUnaVezCadaFila)
{
    const QStringList nombres = db::seedNames();
    EXPECT_TRUE(nombres.contains("Planes contables"));
    EXPECT_EQ(nombres.last(), "zz prueba");

    // A failing seed leaves nothing of any seed.
    db().ensureSchema(db::Scope::Data);
    semillaActiva = true;
    semillaFalla = true;
    // With both flags on, the seed adds user 99 and then throws. The two zero counts below show
    // that neither the chart accounts nor that user survive.
    EXPECT_THROW(PreparaDatos(db()), db::Error);
    semillaFalla = false;
    EXPECT_EQ(db().scalar("SELECT Count(*) FROM tblCuenta2008").toInt(), 0);
    EXPECT_EQ(db().scalar("SELECT Count(*) FROM Usuario").toInt(), 0);

    PreparaDatos(db());
    const int cuentas = db().scalar("SELECT Count(*) FROM tblCuenta2008").toInt();
    EXPECT_GT(cuentas, 500);
    EXPECT_GT(db().scalar("SELECT Count(*) FROM tblCuenta1990").toInt(), 500);
    EXPECT_GT(db().scalar("SELECT Count(*) FROM tblCuenta2008P").toInt(), 500);
    // The upgrade runs it again: rows the users changed stay, nothing doubles.
    db().exec("UPDATE Usuario SET Nombre = 'Cambiado' WHERE Codigo = 99");
    PreparaDatos(db());
    EXPECT_EQ(db().scalar("SELECT Count(*) FROM tblCuenta2008").toInt(), cuentas);
    EXPECT_EQ(db().scalar("SELECT Nombre FROM Usuario WHERE Codigo = 99").toString(), "Cambiado");
    // Puts the seed back to idle, since the flag outlives this test.
    semillaActiva = false;
}

// A new data directory on either database: its first fiscal year gets the whole chart.
TEST_P(SemillasTest, PrimerEjercicioDeUnDirectorioNuevoConPlanCompleto)
{
    // The fixture's connection is closed while CreaDirectorioDatos builds the data, and opened
    // again afterwards to count the result.
    db().close();
    const QString datos = env().dir() + "/Datos";
    QDir().mkpath(datos);
    // CreaDirectorioDatos receives just a directory, so for PostgreSQL the settings file must
    // already name the type, connection and schema. They are the fixture's own, which is why db()
    // finds the new tables there later.
    if (dialect() == db::Dialect::PostgreSQL) {
        sys::IniFile ini(datos + "/Tramonta.ini");
        ini.writeString("BaseDatos", "Tipo", "PostgreSQL");
        ini.writeString("BaseDatos", "Conexion", env().location().connection);
        ini.writeString("BaseDatos", "Esquema", env().location().schema);
    }
    DatosInstalacion d;
    d.clave = "secreta";
    CreaDirectorioDatos(datos, d);

    db().open(env().location());
    const int plantilla = db().scalar("SELECT Count(*) FROM tblCuenta2008P").toInt();
    EXPECT_GT(plantilla, 500);
    ui::setAnswerHook([](const ui::MessageRequest &) { return int(ui::Ok); });
    db::Database dbemp("DBEMP");
    AbreEjercicio(db(), dbemp, 2025, false);
    ui::setAnswerHook(nullptr);
    // Compared with the count read from the template table, so the test still holds if the chart
    // grows.
    EXPECT_EQ(dbemp.scalar("SELECT Count(*) FROM Cuenta").toInt(), plantilla);
}

TRAMONTA_DB_TEST_SUITE(SemillasTest);

} // namespace
