/*
 * Drives the window that edits the letterhead data against a real settings file. SetUp() writes
 * the [Personalizacion] section and loads it with LeeConfiguracion() before a window is built. The
 * tests then type, accept or cancel, and compare the widgets, the global DatosMembrete and the
 * file. A separate test at the end checks that the utilities menu has its openers registered.
 */
#include "core/FormAppPersonalizar.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "platform/sys/IniFile.h"
#include "support/AppTest.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

class FormAppPersonalizarTest : public test::AppTest
{
protected:
    void SetUp() override
    {
        test::AppTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The tests look only at the settings file, so a run for one dialect is enough.
        if (GetParam() != db::Dialect::SQLite)
            GTEST_SKIP() << "solo el archivo de configuración";
        sys::IniFile ini(ArchivoConfiguracion());
        ini.writeString("Personalizacion", "Nombre", "Ana Pérez Gil");
        ini.writeString("Personalizacion", "Empresa", "Seguros Pérez");
        ini.writeString("Personalizacion", "Nif", "12345678Z");
        ini.writeString("Personalizacion", "Direccion", "Mayor, 1");
        ini.writeString("Personalizacion", "Poblacion", "Teruel");
        // Has to follow the writes, since this is what carries the values from the file into the
        // globals.
        LeeConfiguracion();
    }

    // Returns the raw bytes, so a comparison notices any rewriting of the file, even one that
    // keeps the same values.
    QByteArray archivo() const
    {
        QFile f(ArchivoConfiguracion());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    // insert() adds each character at the cursor and has the field validate it, as typing does.
    // Text already in the field stays, so a test that wants to replace it must clear the field
    // first.
    static void escribe(QLineEdit *e, const QString &texto)
    {
        for (const QChar c : texto)
            e->insert(QString(c));
    }
};

TEST_P(FormAppPersonalizarTest, ShowsIdentityAndCancelLeavesFileUntouched)
{
    const QByteArray antes = archivo();
    TFormAppPersonalizar f;
    EXPECT_EQ(f.LabelTit->text(), "Ana Pérez Gil");
    EXPECT_EQ(f.LabelCom->text(), "Seguros Pérez");
    EXPECT_EQ(f.LabelNif->text(), "12345678Z");
    EXPECT_EQ(f.EditDir->text(), "Mayor, 1");
    // Accepting is possible only once something has been edited.
    EXPECT_FALSE(f.BitBtnAce->isEnabled());
    escribe(f.EditTlf1, "978000000");
    EXPECT_TRUE(f.BitBtnAce->isEnabled());
    f.BitBtnCan->click();
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_EQ(archivo(), antes);
    EXPECT_EQ(DatosMembrete.Telefono1, "");
}

TEST_P(FormAppPersonalizarTest, AcceptWritesEveryKeyAndTakesEffect)
{
    TFormAppPersonalizar f;
    // Typed in lower case and held in upper case, so "CL" is also what reaches the globals and the
    // file.
    escribe(f.EditVia, "cl");
    EXPECT_EQ(f.EditVia->text(), "CL");
    f.EditPob->clear(); // emptied: written empty
    escribe(f.EditPob, "x");
    f.EditPob->clear();
    escribe(f.EditDgs, "J-1234");
    escribe(f.EditEmail, "ana@example.com");
    f.BitBtnAce->click();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(DatosMembrete.Via, "CL");
    EXPECT_EQ(DatosMembrete.Dgs, "J-1234");
    EXPECT_EQ(DatosMembrete.Poblacion, "");

    sys::IniFile ini(ArchivoConfiguracion());
    EXPECT_TRUE(ini.valueExists("Personalizacion", "Poblacion"));
    // The default "?" tells an empty value from a missing key, which would give "?" back.
    EXPECT_EQ(ini.readString("Personalizacion", "Poblacion", "?"), "");
    EXPECT_EQ(ini.readString("Personalizacion", "Email"), "ana@example.com");
    // Fax was never typed, so accepting also writes the fields that were left alone.
    EXPECT_TRUE(ini.valueExists("Personalizacion", "Fax"));
    // The holder's identity is not written by this window.
    EXPECT_EQ(ini.readString("Personalizacion", "Nombre"), "Ana Pérez Gil");
    // Emptied so that the values checked next can only come from the file and not from what
    // accepting left in memory.
    DatosMembrete = {};
    LeeConfiguracion();
    EXPECT_EQ(DatosMembrete.Dgs, "J-1234");
    EXPECT_EQ(DatosMembrete.Via, "CL");
}

TEST_P(FormAppPersonalizarTest, Picture)
{
    TFormAppPersonalizar f;
    f.show();
    EXPECT_EQ(f.windowTitle(), "Personalizar aplicación");
    // The grab shows the identity read from the settings.
    EXPECT_EQ(f.LabelNif->text(), "12345678Z");
    const QString c = QStringLiteral(TRAMONTA_BINARY_DIR "/shots");
    // Saving the picture does not create folders, so the path is made first; mkpath() also
    // succeeds when it already exists.
    QDir().mkpath(c);
    EXPECT_TRUE(f.grab().save(c + "/personalizar.png"));
}

} // namespace

TRAMONTA_APP_TEST_SUITE(FormAppPersonalizarTest);

#include "core/Acciones.h"

// The main window reaches the windows of the utilities menu through their openers.
TEST(AccionesUtilidades, OpenersRegistered)
{
    for (const char *accion : {"ActionPerAplicacion", "ActionConfiguracion", "ActionUsuario"})
        EXPECT_TRUE(bool(AbridorDe(QLatin1String(accion)))) << accion;
}
