/*
 * Drives the updater's window and its start-up code against a local update service and an
 * installation in temporary folders. A typical test sets the service's reply with responde, queues
 * the answers to the message boxes in respuestas and clicks the window's buttons. It then compares
 * the boxes collected in mensajes, the program file, the settings file and the service's logs with
 * what the run should leave. SetUp must come first, since it points the settings at the service's
 * ports and publishes the package that the replies offer.
 */
#include "FicherosUpd.h"
#include "InstalacionPrueba.h"
#include "ServicioPrueba.h"

#include "core/Configuracion.h"
#include "core/Cripta.h"
#include "core/DApp.h"
#include "core/InstanciaUnica.h"
#include "core/inicio/Arranque.h"
#include "platform/db/Database.h"
#include "platform/sys/Cp1252.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/Paths.h"
#include "platform/ui/Modal.h"
#include "support/AppTest.h"
#include "updater/ArranqueActualizador.h"
#include "updater/ClavePublica.h"
#include "updater/FormVekdesk.h"
#include "upgrade/FormDlgActualiza.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>

using namespace test;

namespace {

// A field of comma text: quoted, quotes doubled.
QString citado(const QString &t)
{
    // For example, a"b becomes "a""b", so a comma or quote inside the text does not end the field.
    QString c = t;
    c.replace('"', "\"\"");
    return '"' + c + '"';
}

// The service starts while the fixture is constructed, so its ports are known when SetUp writes
// them into the settings file. gtest builds a new fixture for each test, and with it a new service
// with empty logs.
class VekdeskTest : public InstalacionPrueba
{
protected:
    // Private folders for the proxy file and for the mark of a running instance, so that a test
    // does not touch those of the user who runs it.
    QTemporaryDir config, instancia;
    ServicioPrueba servicio;

    void SetUp() override
    {
        InstalacionPrueba::SetUp();
        // Port 0 means the service did not start; a fatal failure here keeps gtest from running
        // the test's body.
        ASSERT_NE(servicio.http, 0);
        sys::IniFile ini(contexto.Ini());
        ini.writeString("Actualizacion", "ServidorHttp", servicio.base());
        ini.writeString("Actualizacion", "ServidorFtp", "127.0.0.1");
        ini.writeInteger("Actualizacion", "PuertoFtp", servicio.ftp);
        // A key in the shared settings file is no key: whoever wrote it signs nothing.
        ini.writeString("Actualizacion", "ClavePublica", intrusa().hex());
        // The number is the folder on the server, and also the fourth field of a reply that offers
        // it, as in 5,0,0,12,8.42.
        publica("12", claves);
    }
    void TearDown() override
    {
        // A hook set by a test captures its fixture, so it is dropped here, even when an ASSERT
        // ended the test early.
        ui::setModalHook(nullptr);
        AppTest::TearDown();
    }
    // The update's files in its FTP folder.
    void publica(const QString &numero, const Claves &firma)
    {
        const QString carpeta = servicio.ruta("ftp/1001/" + numero);
        // The manifest's entry programa names programa.upd in the archive, whose single entry
        // turns the old Tramonta into the new one. The version is EscribePaquete's default, 8.42.
        EscribePaquete(carpeta, contexto.Paquete(), "[ActFicApp]\n1=programa\n",
                       Zip({{"programa.upd", FicheroUpd(EntradaCruda("Tramonta", viejo, nuevo))}}),
                       &firma);
    }
    // As the service sends it: single-byte text, the FTP user and password scrambled into
    // bytes above 127.
    void responde(const QByteArray &campos0a7)
    {
        // The caller gives the first eight fields, 0 to 7. As the cases below show, field 0 at 6
        // asks for a newer updater, field 3 is the update's folder (0 for none), field 4 its
        // version, field 5 is 0 while it is only announced, and fields 6 and 7 are its date and
        // time. The user and password follow as fields 8 and 9.
        const QByteArray credenciales = sys::toCp1252(citado(CodificaTexto("vekftp")) + "," +
                                                      citado(CodificaTexto("s3creta,ñu")));
        // Guards the sample itself: with plain ASCII credentials the tests would pass even if the
        // reply were decoded wrongly. The cast matters because char may be signed, where byte 0xF1
        // reads as -15 and would not count as above 127.
        ASSERT_TRUE(std::any_of(credenciales.begin(), credenciales.end(),
                                [](char b) { return quint8(b) > 127; }));
        servicio.respuesta(campos0a7 + "," + credenciales);
    }
    // One pair for the whole process, as the same signer is needed twice: SetUp puts its public
    // key in the settings file and RefusalsAndReplies signs update 13 with it. That package is
    // therefore refused although the settings name its signer.
    static const Claves &intrusa()
    {
        static const Claves c;
        return c;
    }
    OpcionesVekdesk opciones()
    {
        // The third option is the key the updater verifies with; it matches what publica signs
        // when given claves.
        return {config.filePath("vek3.ini"), instancia.path(), claves.hex()};
    }
    // Reads the file anew at each call. The value is 1 once the window is built and 0 when its
    // work has ended.
    QString actual() { return sys::IniFile(contexto.Ini()).readString("Configuracion", "Actual"); }
    QStringList textos() const
    {
        QStringList t;
        for (const auto &m : mensajes)
            t << m.text;
        return t;
    }
};

// The whole path in one run: proxy dialog, query, download, installation, and then a start of the
// program on data that is now older than it.
TEST_P(VekdeskTest, UpdatesThroughTheProxyAndTheNextStartUpgradesTheData)
{
    // One answer per box, in order: the refused port, the backup question and the download offer.
    // The closing notice is the fourth box and has no answer queued.
    respuestas = {ui::Ok, ui::Yes, ui::Yes};
    responde("5,0,0,12,8.42,1,15/06/2012,10:00");
    {
        // The window lives only in this block, so the checks after it see the files as a closed
        // updater leaves them.
        TFormVekdesk f(contexto, opciones());
        EXPECT_EQ(actual(), "1");
        EXPECT_EQ(f.LabelApp->text(), "Tramonta");
        // The proxies through the dialog, as a user sets them; a port that is no number
        // keeps it open.
        ui::setModalHook([this](QDialog &d) {
            // The cast is unchecked: while this hook is set, the proxy dialog opened by
            // BitBtnConClick must be the only one to reach it.
            auto *c = static_cast<vek::TFormConfiguracion *>(&d);
            c->CheckBoxActivo->setChecked(true);
            for (QLineEdit *e : {c->EditHttpDir, c->EditFtpDir})
                e->setText("127.0.0.1");
            // One proxy port serves both protocols; the two passwords tell the clients apart in
            // its log.
            for (QLineEdit *e : {c->EditHttpPue, c->EditFtpPue})
                e->setText(QString::number(servicio.proxy));
            c->EditHttpUsu->setText("pepe");
            c->EditHttpCla->setText("clave-http");
            c->EditFtpUsu->setText("pepe");
            c->EditFtpCla->setText("clave-ftp");
            // The first accept fails on this port and leaves result() at 0, so the dialog is still
            // open. The second, with a real number, goes through.
            c->EditFtpPue->setText("x");
            c->BitBtnAceClick();
            EXPECT_EQ(c->result(), 0);
            c->EditFtpPue->setText(QString::number(servicio.proxy));
            c->BitBtnAceClick();
        });
        f.BitBtnConClick();
        f.BitBtnActClick();
        EXPECT_TRUE(f.BitBtnAct->isEnabled());
        // A bold label marks a step the run has reached; this one is the installation.
        EXPECT_TRUE(f.LabelIns->font().bold());
    }
    const QStringList esperados = {
        "'x' no es un valor entero válido.",
        "Haga copia de seguridad antes de realizar este proceso. ¿Continuar?",
        "Actualización v8.42 disponible. ¿Descargar e instalar ahora?", "Instalación realizada."};
    // Joined into one string, so that a missing, extra or misplaced box fails the comparison and
    // the failure prints the whole sequence.
    EXPECT_EQ(textos().join(" | ").toStdString(), esperados.join(" | ").toStdString());
    EXPECT_EQ(Lee(app.filePath("Tramonta")), nuevo);
    EXPECT_EQ(actual(), "0");
    EXPECT_EQ(sys::IniFile(contexto.Ini()).readString("Aplicacion", "Version"), "8.42");
    // Both clients went through the proxy with their own credentials, none in an address.
    const QByteArray proxy = servicio.registro("proxy.log");
    // Basic credentials are the base64 of user:password. The HTTP query reaches the proxy as a
    // GET, while FTP asks for a tunnel with CONNECT.
    EXPECT_TRUE(proxy.contains("GET Basic " + QByteArray("pepe:clave-http").toBase64()));
    EXPECT_TRUE(proxy.contains("CONNECT Basic " + QByteArray("pepe:clave-ftp").toBase64()));
    // The query and the download notice both name the version the settings file records.
    const QByteArray peticiones = servicio.registro("peticiones.log");
    EXPECT_TRUE(peticiones.contains("Cmd=ACTUALIZA&App=1001&Nombre=Tramonta&Instalada=8.41\n"))
        << peticiones.toStdString();
    EXPECT_TRUE(peticiones.contains(
        "Cmd=REG-DESCARGA&App=1001&Nombre=Tramonta&Instalada=8.41&Version=12\n"));
    // The first text is part of the FTP password the reply carried; the second is common to both
    // proxy passwords.
    EXPECT_FALSE(peticiones.contains("s3creta"));
    EXPECT_FALSE(peticiones.contains("clave"));
    // The proxy file is the user's alone, its passwords not in the clear.
    EXPECT_EQ(QFile::permissions(config.filePath("vek3.ini")) & 0x00FF, 0); // group, others
    EXPECT_FALSE(Lee(config.filePath("vek3.ini")).contains("clave-"));
    // Not being in the clear is not enough: the file must also give back the values typed in the
    // dialog.
    const TConfigProxy leido = LeeProxy(config.filePath("vek3.ini"));
    EXPECT_EQ(leido.FtpClave, "clave-ftp");
    EXPECT_EQ(leido.HttpPue, servicio.proxy);

    // The next start finds the data older than the program and runs the data upgrade.
    int actualizaciones = 0;
    OpcionesArranque o;
    o.dirPrograma = app.path();
    o.dirDatos = dirDatos();
    o.basePrivada = instancia.path();
    o.carpetaInstancia = instancia.path();
    // Takes the place of the upgrade dialog and answers as a user who cancels. The version check
    // then returns false, and the counter shows that the dialog was asked for exactly once.
    o.muestraActualiza = [&](TFormDlgActualiza &) {
        ++actualizaciones;
        return int(QDialog::Rejected);
    };
    TArranque arranque(o);
    ASSERT_TRUE(arranque.IniciaEntorno());
    EXPECT_FALSE(arranque.CompruebaVersionDatos());
    EXPECT_EQ(actualizaciones, 1);
}

// The cases run in order on one window and share state, so they cannot be reordered freely. The
// first takes the program's instance, the second releases it, and the last changes the service's
// identity for what follows the loop.
TEST_P(VekdeskTest, RefusalsAndReplies)
{
    struct Caso
    {
        const char *nombre;
        QByteArray respuesta;
        QString ultimo; // the last box shown
        // Empty for a case that needs no preparation; the loop tests it before calling.
        std::function<void()> prepara = {};
    };
    // Lives outside the cases because the instance must stay held after the first preparation
    // returns, while the button is clicked.
    std::unique_ptr<InstanciaUnica> programa;
    const QString reinicie = "Vuelva a intentarlo de nuevo. Si el problema persiste reinicie el "
                             "ordenador \nque tiene la instalación principal (Servidor).";
    const Caso casos[] = {
        {"the program runs", "5,0,0,12,8.42,1,a,b",
         "Algunos ficheros de Tramonta están en uso.\nCompruebe que tiene cerrado Tramonta.\n" +
             reinicie,
         [&] {
             // The instance's name is the title plus an id derived from the folder. cleanPath
             // drops a trailing slash and one is added back, so the id comes from a single
             // spelling of the path.
             QString dir = QDir::cleanPath(app.path()) + "/";
             programa = std::make_unique<InstanciaUnica>(
                 sys::IniFile(contexto.Ini()).readString("Aplicacion", "Titulo") +
                     sys::installationId(dir),
                 instancia.path());
         }},
        {"updater too old", "6,0,0,12,8.42,1,a,b",
         "Esta versión de Vek no puede actualizar la versión de su aplicación.\nContacte con "
         "Kestovanda para más información.",
         [&] { programa.reset(); }},
        {"no update", "5,0,0,0,8.42,1,a,b",
         "No se ha encontrado ninguna actualización nueva de su aplicación."},
        {"announced", "5,0,0,12,8.42,0,15/06/2012,10:00",
         "Se ha encontrado una nueva actualización (8.42).\n\nEsta actualización estará "
         "disponible el 15/06/2012 a las 10:00."},
        {"no version label", "5,0,0,12,\"\",1,a,b",
         "La actualización ofrecida no indica su versión. No se ha descargado nada."},
        {"folder outside the product's", "5,0,0,..,8.42,1,a,b",
         "El servidor de actualizaciones ha indicado una actualización no válida."},
        {"signed with another key", "5,0,0,13,8.42,1,a,b",
         "Error: Proceso no completado.\nInténtelo de nuevo, si el problema persiste contacte "
         "con Kestovanda.",
         [&] { publica("13", intrusa()); }},
        {"no such update on the server", "5,0,0,14,8.42,1,a,b",
         "Descarga de Actual.ini: el fichero no existe en el servidor o no se puede acceder a él."},
        {"identity differs in letter case", "5,0,0,12,8.42,1,a,b",
         "Kestovanda le informa que el Servidor de Vekaria está fuera de servicio "
         "temporalmente. Disculpen las molestías.",
         [&] { servicio.escribe("identidad.txt", "vk5s"); }},
    };
    // A single window for the whole loop shows that a refused run leaves it fit for the next one.
    TFormVekdesk f(contexto, opciones());
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        if (c.prepara)
            c.prepara();
        responde(c.respuesta);
        mensajes.clear();
        // Enough for the backup question and the download offer. A case that stops before the
        // offer leaves an answer over, so the queue is set again on each pass.
        respuestas = {ui::Yes, ui::Yes};
        f.BitBtnActClick();
        ASSERT_FALSE(mensajes.empty());
        // Only the last box is compared, because the cases differ in how many come before it.
        EXPECT_EQ(mensajes.back().text, c.ultimo) << mensajes.back().text.toStdString();
        EXPECT_EQ(Lee(app.filePath("Tramonta")), viejo);
        EXPECT_NE(sys::IniFile(contexto.Ini()).readString("Aplicacion", "Version"), "8.42");
        EXPECT_TRUE(f.BitBtnSal->isEnabled());
    }
    // A malformed reply ends the run with its own message.
    servicio.escribe("identidad.txt", "VK5S");
    responde("5,x,0,12,8.42,1,a,b");
    mensajes.clear();
    respuestas = {ui::Yes};
    f.BitBtnActClick();
    ASSERT_FALSE(mensajes.empty());
    EXPECT_EQ(mensajes.back().text, "'x' no es un valor entero válido.");
}

TEST_P(VekdeskTest, TheKeyIsTheProgramsOwnNeverTheSettingsFiles)
{
    // The settings file names the very key that signed the package; the program was built with
    // another one (or none): nothing is installed.
    sys::IniFile(contexto.Ini()).writeString("Actualizacion", "ClavePublica", claves.hex());
    // The premise of the test: if the built-in key were the signer's, the refusal below would
    // prove nothing.
    ASSERT_NE(ClavePublicaActualizaciones(), claves.hex());
    OpcionesVekdesk o = opciones();
    // opciones() passes the signer's key. With it cleared, only the settings file still names that
    // key.
    o.clavePublica.clear();
    responde("5,0,0,12,8.42,1,a,b");
    respuestas = {ui::Yes, ui::Yes};
    TFormVekdesk f(contexto, o);
    f.BitBtnActClick();
    // Looks for the box anywhere in the list, not just at the end, so other boxes may come before
    // or after it.
    EXPECT_TRUE(textos().contains(
        "El paquete de actualización no tiene una firma válida. No se ha instalado nada."))
        << textos().join(" | ").toStdString();
    EXPECT_EQ(Lee(app.filePath("Tramonta")), viejo);
    EXPECT_NE(sys::IniFile(contexto.Ini()).readString("Aplicacion", "Version"), "8.42");
}

TEST_P(VekdeskTest, UnreadableUpdateFileEndsWithCodeOne)
{
    // A code-length set that does not fill its code space.
    Bits b;
    // Each call gives a value and its width in bits: one code in the block, then three lengths of
    // one bit each. A one-bit code takes half of the code space, so three claim 3/2 of it where
    // only two fit, and no table can be built. The zeros at the end give the decoder bits to read.
    b.pon(1, 16).pon(3, 5).pon(1, 3).pon(1, 3).pon(1, 3).pon(0, 2).pon(0, 32);
    const QByteArray carga = ConTamano(10, b.bytes());
    // A file header of signature text, two version labels and the payload's checksum. The checksum
    // is correct, so the failure comes from decoding and not from an earlier check.
    const QByteArray upd = QByteArray("Update-32  1.01") + Etiqueta("8.34", 32) +
                           Etiqueta("8.42", 32) + Le32(Crc32Buffer(carga)) + carga;
    // Signed with the accepted key for the same reason: signature and archive hash must pass
    // before the unpacking is reached.
    EscribePaquete(servicio.ruta("ftp/1001/15"), contexto.Paquete(), "[ActFicApp]\n1=programa\n",
                   Zip({{"programa.upd", upd}}), &claves);
    responde("5,0,0,15,8.42,1,a,b");
    respuestas = {ui::Yes, ui::Yes};
    TFormVekdesk f(contexto, opciones());
    f.BitBtnActClick();
    EXPECT_EQ(f.CodigoSalida(), 1) << textos().join(" | ").toStdString();
    // The window still exists at this point, so the failed run has cleared the mark without
    // waiting for its destruction.
    EXPECT_EQ(actual(), "0");
    EXPECT_EQ(Lee(app.filePath("Tramonta")), viejo);
}

TEST_P(VekdeskTest, StartFindsTheInstallation)
{
    // Without arguments: the installation beside the updater, its folder found ignoring case.
    QTemporaryDir programa;
    // Both names are in lower case, unlike the Tramonta.ini used elsewhere, which is what makes
    // this a test of the search on file systems that tell case apart.
    QDir(programa.path()).mkdir("datos");
    QFile::copy(contexto.Ini(), programa.filePath("datos/tramonta.ini"));
    OpcionesArranqueActualizador o;
    o.dirPrograma = programa.path();
    QString nombre, ini;
    // Stands in for showing the window. The mark is read inside it because it is back at 0 once
    // ArranqueActualizador returns.
    o.ejecuta = [&](TFormVekdesk &f) {
        nombre = f.LabelApp->text();
        ini = sys::IniFile(programa.filePath("datos/tramonta.ini"))
                  .readString("Configuracion", "Actual");
    };
    EXPECT_EQ(ArranqueActualizador({}, o, opciones()), 0);
    EXPECT_EQ(nombre, "Tramonta");
    EXPECT_EQ(ini, "1");
    EXPECT_EQ(
        sys::IniFile(programa.filePath("datos/tramonta.ini")).readString("Configuracion", "Actual"),
        "0");
    // A number whose settings file is missing: the message, exit code 0.
    bool abierta = false;
    o.ejecuta = [&](TFormVekdesk &) { abierta = true; };
    // Number, name and data folder, as three arguments. The folder has no settings file for Otra,
    // so the start ends before a window is handed to ejecuta.
    EXPECT_EQ(ArranqueActualizador({"1001", "Otra", app.path()}, o, opciones()), 0);
    EXPECT_FALSE(abierta);
    // The list was not cleared after the first start, so a single box also shows that the first
    // one raised none.
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_TRUE(
        mensajes[0].text.startsWith("Vek no ha encontrado ninguna aplicación de Kestovanda"));
}

// "Actualizar aplicación" on a program started with --datos: the updater, started with what
// the program gives it, beside the program and with no Datos there, works on that data folder.
TEST_P(VekdeskTest, StartFromTheProgramOnItsDataFolder)
{
    QTemporaryDir programa, oficina;
    // A folder whose name is not Datos, so it can be found only through the arguments.
    ASSERT_TRUE(QDir(oficina.path()).mkdir("Oficina"));
    const QString datos = oficina.filePath("Oficina");
    ASSERT_TRUE(QFile::copy(contexto.Ini(), datos + "/Tramonta.ini"));
    // DirDatos is a global that ArgumentosActualizador reads. It is changed just for that call and
    // put back at once, because the rest of the process works with the fixture's own folder.
    const QString dirDatos = DirDatos;
    DirDatos = datos;
    const QStringList argumentos = ArgumentosActualizador();
    DirDatos = dirDatos;
    OpcionesArranqueActualizador o;
    o.dirPrograma = programa.path();
    QString nombre, actual;
    o.ejecuta = [&](TFormVekdesk &f) {
        nombre = f.LabelApp->text();
        actual = sys::IniFile(datos + "/Tramonta.ini").readString("Configuracion", "Actual");
    };
    EXPECT_EQ(ArranqueActualizador(argumentos, o, opciones()), 0);
    // front() is evaluated only when the expectation fails, that is, when the list has an element.
    EXPECT_TRUE(mensajes.empty()) << mensajes.front().text.toStdString();
    EXPECT_EQ(nombre, "Tramonta");
    EXPECT_EQ(actual, "1");
    EXPECT_EQ(sys::IniFile(datos + "/Tramonta.ini").readString("Configuracion", "Actual"), "0");
}

// The update run from the menu of that program: the new program replaces the one beside the
// updater, the one that runs, and not a file of the data folder.
TEST_P(VekdeskTest, UpdateStartedOnTheDataFolderReplacesTheProgramBesideTheUpdater)
{
    responde("5,0,0,12,8.42,1,15/06/2012,10:00");
    respuestas = {ui::Yes, ui::Yes};
    OpcionesArranqueActualizador o;
    // The program's folder and the data folder are separate here: the first comes from this
    // option, the second from the arguments.
    o.dirPrograma = app.path();
    o.ejecuta = [](TFormVekdesk &f) { f.BitBtnActClick(); };
    EXPECT_EQ(ArranqueActualizador(ArgumentosActualizador(), o, opciones()), 0);
    EXPECT_EQ(textos().join(" | ").toStdString(),
              "Haga copia de seguridad antes de realizar este proceso. ¿Continuar? | "
              "Actualización v8.42 disponible. ¿Descargar e instalar ahora? | "
              "Instalación realizada.");
    EXPECT_EQ(Lee(app.filePath("Tramonta")), nuevo);
    // A copy here would mean that the data folder had been taken for the program's.
    EXPECT_FALSE(QFile::exists(dirDatos() + "/Tramonta"));
    EXPECT_EQ(sys::IniFile(contexto.Ini()).readString("Aplicacion", "Version"), "8.42");
}

// "Actualizar aplicación" on an installation whose settings name no update service: the
// updater, started as the program starts it, says which setting the administrator fills in,
// and asks nobody (every request would go through the proxy, which notes it).
TEST_P(VekdeskTest, WithoutAServiceItSaysWhatToSetAndConnectsToNobody)
{
    TConfigProxy proxy;
    proxy.Activo = true;
    proxy.HttpDir = proxy.FtpDir = "127.0.0.1";
    proxy.HttpPue = proxy.FtpPue = servicio.proxy;
    proxy.FtpUsuario = "pepe";
    // Saved in the same file that opciones() gives the updater, so the proxy is already active
    // when the window is built.
    GuardaProxy(opciones().ficheroProxy, proxy);
    const QString dirDatosPrograma = DirDatos;
    // Changed only while the arguments are made, then restored.
    DirDatos = dirDatos();
    const QStringList argumentos = ArgumentosActualizador();
    DirDatos = dirDatosPrograma;
    // The message shows the full path with the platform's separators, so the expected text is
    // built the same way.
    const QString ini = QFileInfo(dirDatos() + "/Tramonta.ini").absoluteFilePath();
    ASSERT_TRUE(QFileInfo(ini).isFile());
    const QString esperado =
        "No hay ningún servicio de actualización configurado. El administrador debe indicar la "
        "dirección del servicio en ServidorHttp, sección [Actualizacion] de " +
        QDir::toNativeSeparators(ini) + ".";

    struct Caso
    {
        const char *nombre;
        std::function<void(sys::IniFile &)> prepara;
    };
    // The settings are not restored between cases: the third starts from what the second left, an
    // FTP server and no HTTP address, and adds the empty one.
    const Caso casos[] = {
        {"no section", [](sys::IniFile &f) { f.eraseSection("Actualizacion"); }},
        {"the FTP server only",
         [this](sys::IniFile &f) {
             f.eraseSection("Actualizacion");
             f.writeString("Actualizacion", "ServidorFtp", "127.0.0.1");
             f.writeInteger("Actualizacion", "PuertoFtp", servicio.ftp);
         }},
        {"an empty address",
         [](sys::IniFile &f) { f.writeString("Actualizacion", "ServidorHttp", ""); }},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        {
            // The block ends this IniFile before the updater opens the same file.
            sys::IniFile f(contexto.Ini());
            c.prepara(f);
        }
        mensajes.clear();
        // The backup question comes before the service is looked up, so one answer is used even
        // though nothing is configured.
        respuestas = {ui::Yes};
        OpcionesArranqueActualizador o;
        o.dirPrograma = app.path();
        // Both start at the opposite of what is expected, so the test fails if ejecuta is not
        // called.
        bool conexion = true, botones = false;
        o.ejecuta = [&](TFormVekdesk &f) {
            // click() does nothing on a disabled button, so this also needs the button to be
            // enabled when the window opens.
            f.BitBtnAct->click();
            conexion = f.LabelCon->font().bold();
            botones = f.BitBtnAct->isEnabled() && f.BitBtnSal->isEnabled();
        };
        EXPECT_EQ(ArranqueActualizador(argumentos, o, opciones()), 0);
        ASSERT_EQ(mensajes.size(), 2u) << textos().join(" | ").toStdString();
        EXPECT_EQ(mensajes[0].text,
                  "Haga copia de seguridad antes de realizar este proceso. ¿Continuar?");
        EXPECT_EQ(mensajes[1].text.toStdString(), esperado.toStdString());
        EXPECT_EQ(mensajes[1].icon, ui::Icon::Error);
        // No connection step was started, and the window is ready for another try.
        EXPECT_FALSE(conexion);
        EXPECT_TRUE(botones);
        EXPECT_TRUE(servicio.registro("proxy.log").isEmpty());
        EXPECT_TRUE(servicio.registro("peticiones.log").isEmpty());
        EXPECT_EQ(Lee(app.filePath("Tramonta")), viejo);
    }
}

TEST_P(VekdeskTest, Pictures)
{
    // The suite is repeated per database dialect, and the pictures do not depend on it.
    if (GetParam() != db::Dialect::SQLite)
        GTEST_SKIP() << "una captura basta";
    const QString c = QStringLiteral(TRAMONTA_BINARY_DIR "/shots");
    QDir().mkpath(c);
    TFormVekdesk f(contexto, opciones());
    f.show();
    EXPECT_TRUE(f.grab().save(c + "/vekdesk.png"));
    // Half way through a download.
    const QSize tamano = f.size();
    // Bold marks the steps reached, so the picture shows connection and download under way without
    // a service run.
    for (QLabel *l : {f.LabelCon, f.LabelDes}) {
        QFont b = l->font();
        b.setBold(true);
        l->setFont(b);
    }
    f.LabelDesRec->setText("Recibidos 12345 Kb de 67890 Kb");
    // 12345 of 67890 is 18.2 per cent, shown as 18.
    f.Med->setValue(18);
    EXPECT_TRUE(f.grab().save(c + "/vekdesk-descarga.png"));
    // Bold text and the progress line must fit the space already there, without making the window
    // grow.
    EXPECT_EQ(f.size(), tamano);
    f.ConfigProxy.Activo = true;
    f.ConfigProxy.HttpDir = "proxy.correduria.local";
    f.ConfigProxy.HttpPue = 3128;
    f.ConfigProxy.HttpUsuario = "pepe";
    f.ConfigProxy.HttpClave = "secreta";
    // Built from the values just set, so the picture shows the dialog filled in.
    vek::TFormConfiguracion d(f.ConfigProxy);
    d.show();
    EXPECT_TRUE(d.grab().save(c + "/vek-configuracion.png"));
}

TEST(RegistraVersion, FirstVersionLineAnywhereOrAppended)
{
    QTemporaryDir d;
    const QString f = d.filePath("Tramonta.ini");
    // The line is matched despite its capitals and spaces and is rewritten in place in the plain
    // form. The CRLF endings stay, and so does the Version of the later section, as only the first
    // match changes.
    Escribe(f, "[Aplicacion]\r\nTitulo=Tramonta\r\n VERSION = 8.34\r\n[Otro]\r\nVersion=1\r\n");
    RegistraVersion(f, "8.42");
    EXPECT_EQ(Lee(f), "[Aplicacion]\r\nTitulo=Tramonta\r\nVersion=8.42\r\n[Otro]\r\nVersion=1\r\n");
    // With no version line and no newline at the end, the last line must be closed first;
    // otherwise the result would be Titulo=TramontaVersion=8.42.
    Escribe(f, "[Aplicacion]\nTitulo=Tramonta");
    RegistraVersion(f, "8.42");
    EXPECT_EQ(Lee(f), "[Aplicacion]\nTitulo=Tramonta\nVersion=8.42\n");
}

TRAMONTA_APP_TEST_SUITE(VekdeskTest);

} // namespace
