/*
 * Drives the settings window TFormConfiguracion along the full path of a value: typed in a widget,
 * written to the settings file by ActionAceptarExecute(), read back into the globals and shown by
 * a second window. Other tests check that bad input stops the save before anything is written,
 * that mail settings are not legible in the file, and that the mail trial works against the local
 * server test::ServidorSmtp. A window shows the configuration as it was when built, so files and
 * globals are prepared first.
 */
#include "core/FormConfiguracion.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "platform/sys/Formats.h"
#include "platform/sys/IniFile.h"
#include "support/AppTest.h"
#include "support/ServidorSmtp.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

// Makes failed comparisons print readable text. GoogleTest finds it through the type of the
// argument, so it has to stay outside the unnamed namespace.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << s.toStdString();
}

namespace {

class FormConfiguracionTest : public test::AppTest
{
protected:
    void SetUp() override
    {
        test::AppTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (GetParam() != db::Dialect::SQLite)
            GTEST_SKIP() << "el archivo de configuración no depende de la base de datos";
        // The second code is 7 and not 2, so a mix-up between a row's position in the combo and
        // its code would show.
        DApp->Base().exec("INSERT INTO Subagent (Codigo, Subagente, Nif) VALUES "
                          "(1, 'Correduría Pérez', '12345678Z'), (7, 'Oficina Norte', NULL)");
        sys::IniFile ini(ArchivoConfiguracion());
        ini.writeString("Personalizacion", "Nombre", "Ana Pérez Gil");
        ini.writeString("Personalizacion", "Empresa", "Seguros Pérez");
        LeeConfiguracion();
    }
    void TearDown() override
    {
        // Other tests expect the default formats.
        sys::formats() = sys::RegionalFormats();
        test::AppTest::TearDown();
    }

    QByteArray archivo() const
    {
        QFile f(ArchivoConfiguracion());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    // Opens the file anew on each call, so it answers what is on disk and not what a window or a
    // global holds.
    QString valor(const char *seccion, const char *clave) const
    {
        return sys::IniFile(ArchivoConfiguracion()).readString(seccion, clave);
    }
    QStringList textos() const
    {
        QStringList t;
        for (const auto &m : mensajes)
            t << m.text;
        return t;
    }
    // Only fills in the fields; nothing is saved or sent until the test asks for it. EditPrueba is
    // the address the trial message goes to. The certificates field is left as it was, so a test
    // sets it separately.
    void correo(TFormConfiguracion &f, int puerto, const QString &clave)
    {
        f.EditDireccion->setText("oficina@correduria.es");
        f.EditServidor->setText("localhost");
        f.ComboPuerto->setEditText(QString::number(puerto));
        f.EditUsuario->setText("oficina");
        f.EditContrasena->setText(clave);
        f.EditPrueba->setText("ana@example.com");
    }
};

TEST_P(FormConfiguracionTest, RoundTripThroughTheSettingsFile)
{
    struct Caso
    {
        char separador;
        const char *iva, *gpol;
        const char *ivaArchivo;
    };
    // Iva goes into the file with the separator in force, GPolN does not. With '.' the window is
    // given 21.5 and 1.5 and the file gets 21.5 and 1,5, yet both must read back as the same
    // numbers as in the ',' case.
    const Caso casos[] = {{',', "21,5", "1,5", "21,5"}, {'.', "21.5", "1.5", "21.5"}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.separador);
        // The separator must be in the file and loaded before the window is built, because the
        // window both shows and reads its numbers with it.
        sys::IniFile(ArchivoConfiguracion())
            .writeString("Regional", "MonedaSeparadorDecimal", QString(QChar(c.separador)));
        LeeConfiguracion();
        TFormConfiguracion f;
        // On the second pass this is the 7 that the first pass saved.
        EXPECT_EQ(f.ComboSubagente->currentData().toInt(), CodigoMediador);
        // findData() turns the code 7 into its position in the combo; setting 7 directly would ask
        // for the eighth entry.
        f.ComboSubagente->setCurrentIndex(f.ComboSubagente->findData(7));
        f.EditIva->setText(c.iva);
        f.EditIps->setText("6");
        f.EditGPolN->setText(c.gpol);
        f.EditGRecN->setText("2");
        f.EditGSinN->setText("0");
        f.ComboCompra->setEditText("6000000000");
        f.ComboTesBan->setEditText("5720000001");
        f.EditMonedaSimbolo->setText("EUR");
        f.ComboPosicionSimbolo->setCurrentIndex(2);
        f.EditFechaCorta->setText("dd-mm-yyyy");
        f.ComboEmpresa->setCurrentIndex(1);
        f.ActionAceptarExecute();
        EXPECT_EQ(f.result(), QDialog::Accepted);
        EXPECT_TRUE(mensajes.empty());

        EXPECT_EQ(valor("Configuracion", "CD"), "7");
        EXPECT_EQ(valor("Configuracion", "Iva"), c.ivaArchivo);
        EXPECT_EQ(valor("Configuracion", "GPolN"), "1,5"); // always a comma
        EXPECT_EQ(valor("Configuracion", "Compra"), "6000000000");
        EXPECT_EQ(valor("Regional", "MonedaPosicionSimbolo"), "2");
        EXPECT_EQ(valor("Correo", "Empresa"), "1");
        // Read back into the global configuration.
        EXPECT_EQ(CodigoMediador, 7);
        EXPECT_FLOAT_EQ(Iva, 21.5f);
        EXPECT_FLOAT_EQ(Ips, 6.0f);
        EXPECT_DOUBLE_EQ(GPolN, 1.5);
        EXPECT_EQ(CuentaTesBan, "5720000001");
        EXPECT_EQ(sys::formats().currencySymbol, "EUR");
        EXPECT_EQ(sys::formats().shortDateFormat, "dd-mm-yyyy");
        EXPECT_EQ(ConfigCorreo.Empresa, 1);
        // And shown again.
        TFormConfiguracion g;
        // The second window is built from the values just reloaded. GPolN must appear with the
        // separator in force even though the file holds a comma: in the '.' case 1,5 comes back as
        // 1.5.
        EXPECT_EQ(g.EditIva->text(), c.iva);
        EXPECT_EQ(g.EditGPolN->text(), c.gpol);
        // Position 1 of the combo carries the company name that SetUp() wrote to the file.
        EXPECT_EQ(g.ComboEmpresa->currentText(), "Comercial (Seguros Pérez)");
    }
}

TEST_P(FormConfiguracionTest, MailSettingsAreKeptScrambled)
{
    QByteArray primera;
    // The same settings are saved twice, and the stored password must be identical both times, so
    // its scrambled form depends on nothing but the text.
    for (int vez = 0; vez < 2; ++vez) {
        TFormConfiguracion f;
        correo(f, 587, "s3creta-Ñ");
        f.ActionAceptarExecute();
        const QByteArray contenido = archivo();
        // Looks for the part of the password before "-Ñ", so the encoding of the last letter
        // cannot hide a readable copy.
        EXPECT_FALSE(contenido.contains("s3creta"));
        EXPECT_FALSE(contenido.contains("oficina@correduria.es"));
        EXPECT_FALSE(contenido.contains("localhost"));
        if (vez == 0)
            primera = valor("Correo", "Contrasena").toLatin1();
        else
            EXPECT_EQ(valor("Correo", "Contrasena").toLatin1(), primera); // same on every save
    }
    EXPECT_EQ(ConfigCorreo.Contrasena, "s3creta-Ñ");
    EXPECT_EQ(ConfigCorreo.Smtp, "localhost");
    EXPECT_EQ(ConfigCorreo.Direccion, "oficina@correduria.es");
    EXPECT_EQ(ConfigCorreo.SmtpPuerto, 587);

    // A port that is no number is kept as 0 and shown as 465.
    TFormConfiguracion f;
    f.ComboPuerto->setEditText("smtp");
    f.ActionAceptarExecute();
    EXPECT_EQ(valor("Correo", "SmtpPuerto"), "0");
    TFormConfiguracion g;
    EXPECT_EQ(g.ComboPuerto->currentText(), "465");
}

// The certificates file is chosen with the file chooser, saved to [Correo] Certificados and
// shown again; a file that is not there is refused before anything is written.
TEST_P(FormConfiguracionTest, MailCertificatesFileChosenAndSaved)
{
    const QString pem = QDir(dirDatos()).filePath("ca-correo.pem");
    {
        QFile f(pem);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // There is no certificate between the two marks and the save below still succeeds, so
        // accepting requires the file to exist and does not judge its content.
        f.write("-----BEGIN CERTIFICATE-----\n-----END CERTIFICATE-----\n");
    }
    {
        TFormConfiguracion f;
        EXPECT_EQ(f.EditCertificados->text(), "");
        f.ButtonCertificados->click();
        // The click returns while the chooser is still open, which is what lets the test find it
        // by name and work it from here.
        auto *d = f.findChild<QFileDialog *>("DialogoCertificados");
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->isVisible());
        d->selectFile(pem);
        // accept() is protected in QFileDialog and public in QDialog, hence the cast. The call is
        // virtual, so the file dialog's own version still runs.
        static_cast<QDialog *>(d)->accept(); // as its "Abrir" button does
        EXPECT_EQ(f.EditCertificados->text(), pem);
        EXPECT_EQ(f.AjustesCorreo().caFile, pem);
        f.ActionAceptarExecute();
        EXPECT_EQ(f.result(), QDialog::Accepted);
    }
    EXPECT_EQ(valor("Correo", "Certificados"), pem);
    EXPECT_EQ(ConfigCorreo.Certificados, pem);

    TFormConfiguracion g;
    EXPECT_EQ(g.EditCertificados->text(), pem);
    const QByteArray antes = archivo();
    g.EditCertificados->setText(pem + ".no");
    // A valid change made together with the bad path: if the window wrote some values before
    // checking the file, this 18 would alter the bytes compared below.
    g.EditIva->setText("18");
    g.ActionAceptarExecute();
    EXPECT_EQ(textos(),
              QStringList({"No se encuentra el fichero de certificados '" + pem + ".no'."}));
    EXPECT_NE(g.result(), QDialog::Accepted);
    EXPECT_EQ(archivo(), antes);
    // Emptied: the system's authorities alone.
    g.EditCertificados->clear();
    g.ActionAceptarExecute();
    EXPECT_EQ(valor("Correo", "Certificados"), "");
}

TEST_P(FormConfiguracionTest, ANumberThatIsNotOneWritesNothing)
{
    const QByteArray antes = archivo();
    TFormConfiguracion f;
    // A valid change next to a bad number. It must not reach the file either, so every number has
    // to be checked before the first value is written.
    f.EditMonedaSimbolo->setText("X");
    f.EditGSinN->setText("1,5x");
    f.ActionAceptarExecute();
    EXPECT_EQ(textos(), QStringList({"'1,5x' no es un valor numérico válido."}));
    EXPECT_NE(f.result(), QDialog::Accepted);
    EXPECT_EQ(archivo(), antes);
}

TEST_P(FormConfiguracionTest, MailTestRefusesIncompleteSettings)
{
    TFormConfiguracion f;
    correo(f, 587, "x");
    f.EditServidor->clear();
    f.EditContrasena->clear();
    f.BitBtnProbarClick();
    ASSERT_EQ(mensajes.size(), 1u); // no confirmation asked
    // Both gaps are reported in one message, a line for each, instead of stopping at the first.
    EXPECT_EQ(mensajes[0].text, "No se puede probar configruación de correo, revise los "
                                "errores:\n\nFalta indicar Servidor.\nFalta indicar Contraseña.");
    mensajes.clear();
    correo(f, 587, "x");
    // The settings are complete again, so only the destination is missing, and it too is refused
    // before the question is asked.
    f.EditPrueba->clear();
    f.BitBtnProbarClick();
    EXPECT_EQ(textos(),
              QStringList({"Introduzca dirección de correo electrónico para enviar prueba."}));
}

TEST_P(FormConfiguracionTest, MailTestReachesTheServer)
{
    test::ServidorSmtp smtp({.usuario = "oficina", .clave = "s3creta"});
    ASSERT_TRUE(smtp.disponible());
    TFormConfiguracion f;
    // The test server's certificate is verified against this file; the second row of the failures
    // below shows what happens without it.
    f.EditCertificados->setText(smtp.ca());
    correo(f, smtp.puerto(), "s3creta");
    // Answers the question that the trial asks before it sends. It is set again before each trial,
    // and with No nothing may reach the server.
    respuestas = {ui::No};
    f.BitBtnProbarClick();
    EXPECT_TRUE(smtp.mensajes().isEmpty());
    respuestas = {ui::Yes};
    f.BitBtnProbarClick();
    // mensajes is not cleared between the two trials, so the list holds the declined question, the
    // accepted one and the result.
    EXPECT_EQ(textos(), QStringList({"¿Probar correo electrónico?", "¿Probar correo electrónico?",
                                     "Envío realizado correctamente."}));
    const auto recibidos = smtp.mensajes();
    // A fatal check, because the lines below index the first message.
    ASSERT_EQ(recibidos.size(), 1);
    EXPECT_TRUE(recibidos[0].cifrado);
    EXPECT_EQ(recibidos[0].de, "oficina@correduria.es");
    EXPECT_EQ(recibidos[0].para, QStringList({"ana@example.com"}));
    EXPECT_TRUE(recibidos[0].datos.contains("From: Tramonta <oficina@correduria.es>"));
    EXPECT_TRUE(recibidos[0].datos.contains("To: Correo prueba <ana@example.com>"));
    // Nothing was saved by the test.
    EXPECT_EQ(valor("Correo", "Smtp"), "");

    // A failure says why, never with the password: the login refused, a certificate the
    // workstation does not trust, no server listening.
    struct Caso
    {
        // certificados only says whether to use the server's file: any text stands for smtp.ca(),
        // and an empty one leaves the field empty.
        const char *clave, *certificados;
        int puerto;
        const char *motivo;
    };
    // Each row spoils one thing and keeps the rest right, so the reason shown can only come from
    // that: the password, the certificates file, or the port, where 1 has no server listening.
    const Caso casos[] = {
        {"otra", "ca", smtp.puerto(),
         "El servidor de correo no acepta el usuario o la contraseña."},
        {"s3creta", "", smtp.puerto(),
         "No se puede verificar el certificado del servidor de correo."},
        {"s3creta", "ca", 1, "No se puede conectar con el servidor de correo."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.motivo);
        mensajes.clear();
        f.EditCertificados->setText(QString(c.certificados).isEmpty() ? QString() : smtp.ca());
        correo(f, c.puerto, c.clave);
        respuestas = {ui::Yes};
        f.BitBtnProbarClick();
        // Only the last message is compared, since the confirmation question comes before it.
        EXPECT_EQ(textos().last(), QStringLiteral("Se ha producido un error. Revise la "
                                                  "configuración.\n") +
                                       QString::fromUtf8(c.motivo));
        EXPECT_FALSE(textos().last().contains(c.clave));
    }
    // Still the single message from the successful trial, so none of the three failures delivered
    // anything.
    EXPECT_EQ(smtp.mensajes().size(), 1);
}

TEST_P(FormConfiguracionTest, Pictures)
{
    TFormConfiguracion f;
    correo(f, 587, "x");
    f.show();
    const QString c = QStringLiteral(TRAMONTA_BINARY_DIR "/shots");
    QDir().mkpath(c);
    EXPECT_TRUE(f.grab().save(c + "/configuracion_general.png"));
    // A grab shows only the current tab, so the page is changed between the two pictures.
    f.PageControlMas->setCurrentWidget(f.TabSheetCorreo);
    EXPECT_TRUE(f.grab().save(c + "/configuracion_correo.png"));
}

} // namespace

TRAMONTA_APP_TEST_SUITE(FormConfiguracionTest);
