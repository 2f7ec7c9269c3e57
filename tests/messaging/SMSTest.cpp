/*
 * Tests the messaging windows over a working application database and a scripted gateway. Settings
 * go into the ini file first; a window then resolves the recipient and the text, sends through the
 * gateway, and leaves its trace in RegCom. Each test compares the ends of that path: the dialogs
 * shown, the lines received and the rows stored. Answers to questions are placed in respuestas
 * just before the call that asks them, and textos() gives the dialogs so far, the latest one last.
 */
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "messaging/DDoc.h"
#include "messaging/FormDlgEnviarSMS.h"
#include "messaging/FormDlgPlx.h"
#include "messaging/FormMensajePredefinido.h"
#include "messaging/PanelDestinatario.h"
#include "messaging/Parlex.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/sys/IniFile.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/ErrorReport.h"
#include "support/PasarelaParlex.h"
#include "support/VentanasTest.h"
#include "ui/EnviarInforme.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Extends the application fixture with the ini path, short database helpers and one linked set of
// records. The fixture's database and dialog list are shared by the steps of a test, so later
// checks see what earlier steps left behind.
class SMS : public test::AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // A skip or fatal failure inside the base SetUp only returns from that call, so it is
        // tested here before going on to use the application.
        if (IsSkipped() || HasFatalFailure())
            return;
        test::permisos(-1, {141, 151});
    }
    db::Database &base() { return DApp->Base(); }
    QString ini() const { return dirDatos() + "/Tramonta.ini"; }
    int cuenta(const QString &sql) { return base().scalar(sql).toInt(); }
    // A claim on a policy of a client with a mobile, handled by a workshop.
    void siniestro()
    {
        // The codes link the rows: claim 5 points to policy 8, client 3 and workshop 7, and the
        // policy to the same client. The surname has 26 characters, which the length check of the
        // claim test relies on.
        base().exec("INSERT INTO Cliente (Codigo, Cliente, Nombre, Apellidos, Persona, Movil, "
                    "Observaciones) VALUES (3, 'Ruiz Luis', 'Luis', "
                    "'Ruiz de la Fuente Martínez', 'Luis', '600 11 22 33', 'Nota')");
        base().exec("INSERT INTO Taller (Codigo, Nombre, Persona, Movil) VALUES "
                    "(7, 'Taller Sur', 'Pepe', '611223344')");
        base().exec("INSERT INTO Poliza (Codigo, Poliza, Tomador) VALUES (8, 'P-8', 3)");
        base().exec("INSERT INTO Siniestr (Codigo, Poliza, Tomador, Taller) VALUES (5, 8, 3, 7)");
    }
    QStringList textos() const
    {
        QStringList r;
        for (const auto &m : mensajes)
            r << m.text;
        return r;
    }
};

// A claim's dialog: the policyholder preselected, the workshop when chosen; the resolved text
// is what is counted and sent, as one line; the register row appears only once the gateway
// accepted the message.
TEST_P(SMS, ClaimDialogSendsResolvedTextAndRegistersOnlyAccepted)
{
    siniestro();
    // NOOK refuses the login of the first confirmed send; the replies after it serve the second
    // one.
    test::PasarelaParlex g({"NOOK", "OK   120 5", "OK", "OK"});
    g.escribe(ini());
    TFormDlgEnviarSMS d(nullptr, "Sin", "Codigo", 5);
    ASSERT_TRUE(d.Valido());
    TPanelDestinatario &p = *d.Destinatario;
    EXPECT_EQ(p.ComboTipoDestino->currentText(), "Tomador");
    EXPECT_EQ(p.ComboContacto->currentText(), "Luis");
    EXPECT_EQ(p.ComboDestino->currentText(), "600 11 22 33");
    // Choosing a type loads its record from the claim, here workshop 7 and its contact.
    p.ComboTipoDestino->setCurrentIndex(p.ComboTipoDestino->findText("Empresa servicios/Taller"));
    EXPECT_EQ(p.EditDestinatario->value(), 7);
    EXPECT_EQ(p.ComboContacto->currentText(), "Pepe");
    // The claim has no such record, so the contact is emptied instead of keeping the workshop's,
    // and Enviar stops for lack of a name.
    p.ComboTipoDestino->setCurrentIndex(p.ComboTipoDestino->findText("Perito")); // none
    EXPECT_EQ(p.ComboContacto->currentText(), "");
    d.Enviar();
    EXPECT_EQ(textos().last(), "Introduzca nombre contacto destinatario.");
    p.ComboTipoDestino->setCurrentIndex(p.ComboTipoDestino->findText("Tomador"));

    d.EditAsunto->setText("Siniestro [SinCodigo]");
    // 800 typed characters whose placeholder expands past the limit.
    d.MemoMensaje->setPlainText(QString(786, 'x') + "[CliApellidos]");
    // 786 letters plus the 14 characters of the placeholder make 800 typed, but the 26-character
    // surname replaces the placeholder: 786 + 26 = 812. The limit applies to what would be sent.
    EXPECT_EQ(d.LabelContador->text(), "812/800");
    d.Enviar();
    EXPECT_EQ(textos().last(), "Lonjitud del mensaje no debe ser superior a 800 caracteres.");
    // An unknown field is reported as soon as the text changes, without pressing send, and the
    // preview keeps it as typed.
    d.MemoMensaje->setPlainText("[CliNota]");
    EXPECT_EQ(textos().last(), "<CliNota> no válido.");
    EXPECT_EQ(d.MemoPrevio->toPlainText(), "[CliNota]");

    // Placeholders match in any case, so [clinombre] gives Luis. The preview keeps the line break
    // that is flattened later for the gateway.
    d.MemoMensaje->setPlainText("Hola [clinombre],\n2 submit +34999 otro");
    EXPECT_EQ(d.MemoPrevio->toPlainText(), "Hola Luis,\n2 submit +34999 otro");
    respuestas = {ui::Yes};
    d.Enviar(); // login refused
    EXPECT_EQ(textos().last(), "Envío no realizado.");
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM RegCom"), 0);
    respuestas = {ui::Yes};
    d.Enviar();
    EXPECT_EQ(textos().last(), "Envío realizado correctamente.");
    // The filter leaves out the login and quit lines. The single \n typed shows up as two blanks
    // because it becomes \r\n first, the form the register stores, and then each of the two
    // characters turns into a blank.
    EXPECT_EQ(g.lineas().filter("submit"),
              QStringList({"2 submit +34600 11 22 33 Hola Luis,  2 submit +34999 otro"}));
    const db::ResultSet rs =
        base().select("SELECT Sin, Medio, Tipo, Estado, Destino, Contacto, Asunto, Comentario, "
                      "IDTipoDestino, IDDestino FROM RegCom");
    ASSERT_EQ(rs.rows.size(), 1);
    const auto &r = rs.rows[0];
    EXPECT_EQ(r[0].toInt(), 5);
    EXPECT_EQ(r[1].toInt(), 4);
    EXPECT_EQ(r[2].toInt(), 3);
    EXPECT_EQ(r[3].toString(), "T");
    // The register keeps the number as the dialog shows it; the +34 is added only on the line to
    // the gateway.
    EXPECT_EQ(r[4].toString(), "600 11 22 33");
    EXPECT_EQ(r[5].toString(), "Luis");
    EXPECT_EQ(r[6].toString(), "Siniestro 5");
    EXPECT_EQ(r[7].toString(), "Hola Luis,\r\n2 submit +34999 otro");
    // The recipient is stored as a type and a code: type 1 for the policyholder, and 3 for the
    // client's code.
    EXPECT_EQ(r[8].toInt(), 1);
    EXPECT_EQ(r[9].toInt(), 3);
    // The picture is taken only when the environment variable names a directory; no check depends
    // on it.
    if (const char *dir = getenv("TRAMONTA_GRAB_DIR")) {
        d.resize(1400, 900);
        d.grab().save(QString::fromLocal8Bit(dir) + "/sms.png");
    }
}

// A gateway that hangs up after the login, or a refused connection: nothing is stored.
TEST_P(SMS, GatewayFailuresEndInNotSent)
{
    base().exec("INSERT INTO Subagent (Codigo, Subagente, Nombre, Apellidos, Persona, Movil) "
                "VALUES (4, 'Gil Ana', 'Ana', 'Gil', 'Ana', '622')");
    // The first script accepts the login and then drops the line. The empty one stands for no
    // gateway: the settings then point to port 1 instead of the port of g.
    for (const QStringList &guion : {QStringList{"OK   5 0", "CLOSE"}, QStringList{}}) {
        test::PasarelaParlex g(guion);
        if (guion.isEmpty())
            test::PasarelaParlex::escribe(ini(), "127.0.0.1", 1); // nothing listens
        else
            g.escribe(ini());
        TFormDlgEnviarSMS d(nullptr, "Col", "Codigo", 4);
        // A record opened from table Col is filed under the register's Sub field.
        EXPECT_EQ(d.Doc->Reg.value("Sub").toInt(), 4);
        d.EditAsunto->setText("Aviso");
        d.MemoMensaje->setPlainText("Hola");
        respuestas = {ui::Yes};
        d.Enviar();
        EXPECT_EQ(textos().last(), "Envío no realizado.");
    }
    // Counted after both rounds, so neither kind of failure may leave a row.
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM RegCom"), 0);
}

// The send window's message branch: a row for every attempt, "E" when refused.
TEST_P(SMS, SendWindowBranchRegistersEveryAttempt)
{
    // The login is accepted and the NOOK answers the submit, so it is the message itself that is
    // refused.
    test::PasarelaParlex g({"OK   5 0", "NOOK", "OK"});
    g.escribe(ini());
    // Asserted first, so that an unset callable ends the test before it is called.
    ASSERT_TRUE(EnvioMensajeInforme());
    EXPECT_FALSE(EnvioMensajeInforme()("600", "Hola", false, 3));
    const db::ResultSet rs = base().select("SELECT Estado, Cli, Medio, Asunto FROM RegCom");
    ASSERT_EQ(rs.rows.size(), 1);
    EXPECT_EQ(rs.rows[0][0].toString(), "E");
    // The last argument of the call ends up as the client code.
    EXPECT_EQ(rs.rows[0][1].toInt(), 3);
    EXPECT_EQ(rs.rows[0][2].toInt(), 4);
    // No subject is passed, and the row carries the message text in its place.
    EXPECT_EQ(rs.rows[0][3].toString(), "Hola");
}

// Descriptions are unique per type ignoring case; a copy is inactive and named "Copia de";
// a saved message keeps its type.
TEST_P(SMS, PredefinedMessagesRules)
{
    TFormMensajePredefinido f(nullptr, TFormMensajePredefinido::Modo::Lista);
    db::Table &m = f.Men();
    // Goes through the form as a user would: new record, fields, save. The result is false when
    // the save was refused, with the reason left as the latest dialog.
    auto nuevo = [&](const QString &descripcion, int tipo) {
        f.Nuevo();
        m.FieldByName("MenPredefinido").SetAsString(descripcion);
        m.FieldByName("IDTipo").SetAsInteger(tipo);
        m.FieldByName("SMSMensaje").SetAsString("Hola");
        return ui::guarded(&f, [&] { f.Guardar(); });
    };
    EXPECT_TRUE(nuevo("Renovación", 1));
    EXPECT_FALSE(nuevo("RENOVACIÓN", 1));
    EXPECT_EQ(textos().last(), "Ya existe un Mensaje predefinido <Clientes> con esa descripción.");
    // A refused save leaves the record being edited; it is dropped so that the next Nuevo does not
    // start on top of it.
    m.Cancel();
    // The same word is accepted under type 2, since uniqueness is checked within a type. The
    // refused RENOVACIÓN above also shows that accented letters are compared without case.
    EXPECT_TRUE(nuevo("renovación", 2));
    EXPECT_FALSE(nuevo("", 2));
    EXPECT_EQ(textos().last(), "Falta indicar Descripción.");
    m.Cancel();

    ASSERT_TRUE(m.Locate("MenPredefinido", "Renovación"));
    f.Duplicar();
    EXPECT_TRUE(ui::guarded(&f, [&] { f.Guardar(); }));
    // Read back with SQL, so the checks cover what was stored and not what the form still holds.
    const db::ResultSet rs = base().select("SELECT IDTipo, Activo, SMSMensaje FROM MenPredefinido "
                                           "WHERE MenPredefinido = 'Copia de Renovación'");
    ASSERT_EQ(rs.rows.size(), 1);
    EXPECT_EQ(rs.rows[0][0].toInt(), 1);
    EXPECT_FALSE(rs.rows[0][1].toBool());
    EXPECT_EQ(rs.rows[0][2].toString(), "Hola");
    // The saved message's type cannot be chosen again; a field is added to the SMS text.
    EXPECT_FALSE(f.ComboTipo->choose(f.ComboTipo->findText("Recibos")));
    // The current page is set before adding fields. Each call appends at the end, even a field
    // already there: "Hola" becomes "Hola[CliNombre][CliNombre]".
    f.Paginas->setCurrentIndex(1);
    f.AnadeCampo("CliNombre");
    f.AnadeCampo("CliNombre");
    EXPECT_EQ(m.FieldByName("SMSMensaje").AsString(), "Hola[CliNombre][CliNombre]");
    m.Cancel();
    EXPECT_GT(f.ComboFichero->findText("Cliente - Tomador"), -1);

    // The search lists the descriptions that start with the text, in any case.
    f.EditBuscar->setText("RE");
    f.Buscar();
    EXPECT_EQ(m.DisplayRowCount(), 2);
    if (const char *dir = getenv("TRAMONTA_GRAB_DIR")) {
        f.resize(1400, 900);
        f.grab().save(QString::fromLocal8Bit(dir) + "/predefinidos.png");
    }
}

// The settings round trip keeps the gateway's address; a country not in the list is shown as
// none and saved empty; a sender with blanks is refused.
TEST_P(SMS, SettingsAndStatusDialogs)
{
    test::PasarelaParlex::escribe(ini(), "sms.example.com", 7777);
    // 99 is absent from the prefix file written below, which offers only 34 and 351.
    sys::IniFile(ini()).writeString("Parlex", "Pais", "99");
    QFile prefijos(dirDatos() + "/parlex.prefijo");
    ASSERT_TRUE(prefijos.open(QIODevice::WriteOnly));
    prefijos.write("34=España\n351=Portugal\n");
    prefijos.close();
    // Kept in its stored form, to show that saving the window with an unchanged address writes the
    // same text again.
    const QString servidor = sys::IniFile(ini()).readString("Parlex", "Servidor");
    {
        TFormDlgPlxConfiguracion c;
        EXPECT_EQ(c.EditUsuario->text(), "ana");
        EXPECT_EQ(c.EditClave->echoMode(), QLineEdit::Password);
        EXPECT_EQ(c.ComboPais->count(), 2);
        EXPECT_EQ(c.ComboPais->currentIndex(), -1);
        EXPECT_EQ(c.EditServidor->text(), "sms.example.com:7777");
        c.EditRemitente->setText("Mi correduria");
        // The refusal leaves the window usable: the same object is corrected and accepted a few
        // lines below.
        EXPECT_FALSE(c.Aceptar());
        EXPECT_EQ(textos().last(), "El remitente no puede contener espacios");
        c.EditRemitente->setText("Correduria");
        c.EditClave->setText("nueva");
        EXPECT_TRUE(c.Aceptar());
        if (const char *dir = getenv("TRAMONTA_GRAB_DIR"))
            c.grab().save(QString::fromLocal8Bit(dir) + "/plx_configuracion.png");
    }
    // The file is read only after the window has saved. The country is now empty because no list
    // entry was selected, so the unknown 99 is not carried over.
    sys::IniFile f(ini());
    EXPECT_EQ(f.readString("Parlex", "Servidor"), servidor);
    EXPECT_EQ(f.readString("Parlex", "Pais"), "");
    EXPECT_NE(f.readString("Parlex", "Clave"), "nueva");

    // A wrong password, then no gateway at all.
    test::PasarelaParlex g({"NOOK"});
    g.escribe(ini());
    sys::IniFile(ini()).writeString("Parlex", "Pais", "34");
    {
        TFormDlgPlxConfiguracion c;
        EXPECT_EQ(c.ComboPais->currentText(), "34=España");
    }
    TFormDlgPlxEstado e;
    e.Comprobar();
    // A refused login still proves that the gateway was reached, so only the account shows an
    // error.
    EXPECT_EQ(QStringList({e.LabelConexion->text(), e.LabelServidor->text(), e.LabelCuenta->text(),
                           e.LabelSaldo->text()}),
              QStringList({"Disponible", "Disponible", "Error", "0 puntos"}));
    test::PasarelaParlex::escribe(ini(), "127.0.0.1", 1);
    // The same window checks again, so the labels left by the first run must be overwritten: the
    // first two go from Disponible to Error.
    e.Comprobar();
    EXPECT_EQ(QStringList({e.LabelConexion->text(), e.LabelServidor->text(), e.LabelCuenta->text(),
                           e.LabelSaldo->text()}),
              QStringList({"Error", "Error", "Error", "0 puntos"}));
    if (const char *dir = getenv("TRAMONTA_GRAB_DIR"))
        e.grab().save(QString::fromLocal8Bit(dir) + "/plx_estado.png");
}

// A new office types the gateway's address in the settings window: kept scrambled as the
// installation keeps it, read back as typed, and the account then works. An address that is
// not "servidor:puerto" is refused in Spanish and nothing of the window is stored.
TEST_P(SMS, TheSettingsWindowSetsTheGatewaysAddress)
{
    sys::IniFile(ini()).deleteKey("Parlex", "Servidor");
    const QString error = "Escriba la dirección del servidor SMS como servidor:puerto, por "
                          "ejemplo sms.ejemplo.es:7777.";
    const QString puerto = "El puerto del servidor SMS debe ser un número del 1 al 65535.";
    struct Caso
    {
        const char *direccion;
        QString mensaje;
    };
    // The shape is judged first, then the port, then the host. A missing colon, an empty host, a
    // second colon outside brackets or no colon after the bracket gives the general message. Port
    // 65536 is one past the top, and 77a is not read as 77. The last host has 56 characters
    // against a limit of 50.
    const Caso malas[] = {
        {"sms.example.com", error},
        {"sms.example.com:", puerto},
        {"sms.example.com:0", puerto},
        {"sms.example.com:65536", puerto},
        {"sms.example.com:77a", puerto},
        {":7777", error},
        {"a:b:7777", error},
        {"[::1]7777", error},
        {"sms example.com:7777",
         "El servidor SMS 'sms example.com' no es un nombre de servidor ni una dirección IP "
         "válidos."},
        {"-sms.example.com:7777",
         "El servidor SMS '-sms.example.com' no es un nombre de servidor ni una dirección IP "
         "válidos."},
        {"[1.2.3.4]:7777", "El servidor SMS '1.2.3.4' no es una dirección IPv6 válida."},
        {"servidor-de-mensajes-cortos-de-la-correduria.example.com:7777",
         "El nombre del servidor SMS no puede pasar de 50 caracteres."},
    };
    // The whole file is kept as bytes, so a change to any setting is noticed, not only one to the
    // address.
    const QByteArray antes = [this] {
        QFile f(ini());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    for (const Caso &c : malas) {
        SCOPED_TRACE(c.direccion);
        TFormDlgPlxConfiguracion w;
        EXPECT_EQ(w.EditServidor->text(), "");
        w.EditServidor->setText(c.direccion);
        // A valid change goes along with the bad address, to show that it is not saved on its own.
        w.EditUsuario->setText("luis");
        EXPECT_FALSE(w.Aceptar());
        EXPECT_EQ(textos().last(), c.mensaje);
        QFile f(ini());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), antes);
    }

    test::PasarelaParlex g({"OK   120 0"});
    {
        TFormDlgPlxConfiguracion w;
        w.resize(1400, 900);
        // The blanks around the address must be dropped; the comparisons below expect it without
        // them.
        w.EditServidor->setText(" 127.0.0.1:" + QString::number(g.puerto()) + " ");
        w.EditUsuario->setText("ana");
        w.EditClave->setText("secreta");
        if (const char *dir = getenv("TRAMONTA_GRAB_DIR"))
            w.grab().save(QString::fromLocal8Bit(dir) + "/plx_configuracion_servidor.png");
        EXPECT_TRUE(w.Aceptar());
    }
    const QString guardado = sys::IniFile(ini()).readString("Parlex", "Servidor");
    EXPECT_FALSE(guardado.isEmpty());
    EXPECT_FALSE(guardado.contains("127"));
    // Decoding the hexadecimal must not reveal the address either, so plain hexadecimal would not
    // be enough.
    EXPECT_FALSE(QByteArray::fromHex(guardado.toLatin1()).contains("127"));
    // The same form the installation writes.
    test::PasarelaParlex::escribe(ini(), "127.0.0.1", g.puerto());
    // Comparing the stored texts requires that the same address be encoded the same way each time.
    EXPECT_EQ(sys::IniFile(ini()).readString("Parlex", "Servidor"), guardado);
    {
        // The gateway has a single scripted reply, which this login uses; its first number is the
        // credit of 120.
        TParlex p(ini());
        EXPECT_EQ(p.Servidor, "127.0.0.1");
        EXPECT_EQ(p.Puerto, QString::number(g.puerto()));
        EXPECT_TRUE(p.ConectarIniciar());
        EXPECT_EQ(p.Saldo, 120);
    }
    {
        TFormDlgPlxConfiguracion w;
        EXPECT_EQ(w.EditServidor->text(), "127.0.0.1:" + QString::number(g.puerto()));
        // An address in IPv6 form is shown in brackets, as typed.
        w.EditServidor->setText("[::1]:7777");
        EXPECT_TRUE(w.Aceptar());
    }
    // TParlex holds the bare address, and the window puts the brackets back. Without them, the
    // colons of "::1:7777" would not show where the port begins.
    EXPECT_EQ(TParlex(ini()).Servidor, "::1");
    EXPECT_EQ(TFormDlgPlxConfiguracion().EditServidor->text(), "[::1]:7777");
}

// TEST_P bodies run only for a suite that has been instantiated, which is done here for the tests
// above.
TRAMONTA_APP_TEST_SUITE(SMS);

} // namespace
