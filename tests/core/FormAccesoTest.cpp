/*
 * Drives the login dialog TFormAcceso, and the password check behind it, against the application's
 * database. The fixture empties Usuario, and tests insert their rows through usuario() before they
 * build the dialog, which lists the names at construction. entra() then works the widgets as a
 * user would. The outcome is read in four places: the dialog's result, the globals such as
 * UsuarioActual, the texts gathered in mensajes, and the name remembered in Tramonta.ini under
 * DirPrivado.
 */
#include "core/inicio/FormAcceso.h"
#include "core/Claves.h"
#include "core/Configuracion.h"
#include "core/Cripta.h"
#include "core/DApp.h"
#include "platform/sys/IniFile.h"
#include "support/AppTest.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

class FormAccesoTest : public test::AppTest
{
protected:
    void SetUp() override
    {
        test::AppTest::SetUp();
        // A skip or a fatal failure inside the base SetUp() only leaves that function, so this one
        // has to return by itself before it uses the database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The list test compares the complete list of names, so a user already in the table would
        // break it.
        DApp->Base().exec(QStringLiteral("DELETE FROM Usuario"));
    }

    // The values are bound rather than pasted into the statement, so a name with an apostrophe
    // such as O'Neill is stored as it is. contra goes into the table untouched: the caller decides
    // whether it is a hash, an old scrambled password or null. The personal data are the same for
    // every row, and the successful login expects them in the globals.
    void usuario(int codigo, const QString &nombre, const QString &contra, bool bloqueo = false)
    {
        DApp->Base().exec(
            QStringLiteral("INSERT INTO Usuario (Codigo, Nombre, Contra, Bloqueo, Nom, Apellidos, "
                           "Movil, Puesto, Departamento) VALUES (:c, :n, :p, :b, 'Ana', "
                           "'Pérez Gil', '600111222', 'Técnica', 'Cartera')"),
            {{QStringLiteral("c"), codigo},
             {QStringLiteral("n"), nombre},
             {QStringLiteral("p"), contra},
             {QStringLiteral("b"), bloqueo ? 1 : 0}});
    }

    // Comparing the whole list checks the number and order of the messages as well as their
    // wording.
    QStringList textos() const
    {
        QStringList t;
        for (const auto &m : mensajes)
            t << m.text;
        return t;
    }

    // Types name and password and presses Aceptar; answers whether the dialog accepted.
    bool entra(TFormAcceso &f, const QString &nombre, const QString &clave)
    {
        // The name is typed instead of picked from the list, because the refused cases use names
        // that are not in it. click() runs the connected slot before it returns, so the result can
        // be read at once.
        f.ComboBoxUsu->setEditText(nombre);
        f.EditCon->setText(clave);
        f.ButtonAceptar->click();
        return f.result() == QDialog::Accepted;
    }
};

} // namespace

TEST_P(FormAccesoTest, ListsUnlockedUsersSorted)
{
    usuario(1, QStringLiteral("Pepe"), HashClave(QStringLiteral("x")));
    usuario(2, QStringLiteral("Bloqueado"), HashClave(QStringLiteral("x")), true);
    usuario(3, QStringLiteral("ana"), HashClave(QStringLiteral("x")));
    // Luis is inserted without a value for Bloqueo and is still expected in the list, so only an
    // explicit lock leaves a user out. The expected order ignores case: by character code "ana"
    // would come last, since 'a' is 97 and 'L' is 76.
    DApp->Base().exec(QStringLiteral("INSERT INTO Usuario (Codigo, Nombre) VALUES (4, 'Luis')"));
    TFormAcceso f(DApp->Base());
    QStringList lista;
    for (int i = 0; i < f.ComboBoxUsu->count(); ++i)
        lista << f.ComboBoxUsu->itemText(i);
    EXPECT_EQ(lista,
              (QStringList{QStringLiteral("ana"), QStringLiteral("Luis"), QStringLiteral("Pepe")}));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Inicio de sesión"));
}

TEST_P(FormAccesoTest, RightPasswordSetsTheUserAndRemembersTheName)
{
    usuario(7, QStringLiteral("O'Neill"), HashClave(QStringLiteral("s3creto")));
    {
        // The first dialog is destroyed at the end of this block, so the globals and the file are
        // checked after it has gone.
        TFormAcceso f(DApp->Base());
        f.show();
        EXPECT_TRUE(entra(f, QStringLiteral("O'Neill"), QStringLiteral("s3creto")));
    }
    EXPECT_TRUE(mensajes.empty());
    EXPECT_EQ(UsuarioActual, 7);
    EXPECT_EQ(NombreUsuario, QStringLiteral("O'Neill"));
    EXPECT_EQ(NomUsuario, QStringLiteral("Ana"));
    EXPECT_EQ(ApellidosUsuario, QStringLiteral("Pérez Gil"));
    EXPECT_EQ(MovilUsuario, QStringLiteral("600111222"));
    EXPECT_EQ(PuestoUsuario, QStringLiteral("Técnica"));
    EXPECT_EQ(DepartamentoUsuario, QStringLiteral("Cartera"));
    EXPECT_EQ(sys::IniFile(DirPrivado + QStringLiteral("/Tramonta.ini"))
                  .readString(QStringLiteral("Configuracion"), QStringLiteral("Usuario")),
              QStringLiteral("O'Neill"));

    // The next start proposes the same name with the focus in the password.
    TFormAcceso otra(DApp->Base());
    otra.show();
    // A widget has focus only while its window is active, so the window is activated and the
    // pending events are handled before hasFocus() is asked.
    QApplication::setActiveWindow(&otra);
    QCoreApplication::processEvents();
    EXPECT_EQ(otra.ComboBoxUsu->currentText(), QStringLiteral("O'Neill"));
    EXPECT_TRUE(otra.EditCon->hasFocus());
}

TEST_P(FormAccesoTest, WithoutALastUserTheFirstNameIsSelected)
{
    // Marta has the lower code but Carlos sorts first, which tells selection by name from
    // selection by insertion order.
    usuario(1, QStringLiteral("Marta"), HashClave(QStringLiteral("x")));
    usuario(2, QStringLiteral("Carlos"), HashClave(QStringLiteral("x")));
    TFormAcceso f(DApp->Base());
    f.show();
    EXPECT_EQ(f.ComboBoxUsu->currentText(), QStringLiteral("Carlos"));
}

TEST_P(FormAccesoTest, RefusedLoginsSayWhyAndStayOpen)
{
    // Doble exists twice with the same password, so the login cannot tell which user is meant and
    // must refuse. SinClave has no stored password, and an empty entry must not count as a match
    // for it.
    usuario(1, QStringLiteral("Pepe"), HashClave(QStringLiteral("bueno")));
    usuario(2, QStringLiteral("Bloq"), HashClave(QStringLiteral("bueno")), true);
    usuario(3, QStringLiteral("Doble"), HashClave(QStringLiteral("igual")));
    usuario(4, QStringLiteral("Doble"), HashClave(QStringLiteral("igual")));
    usuario(5, QStringLiteral("SinClave"), QString());

    struct Caso
    {
        QString nombre, clave, mensaje;
        bool borraClave;
    };
    const QString incorrecta = QStringLiteral("Identificación incorrecta.");
    // The first five rows share one message, so the text does not tell a wrong password from an
    // unknown name. In the row with quotes the text must be taken literally, as a name nobody has.
    // The locked account gets its own message although its password is right.
    const Caso casos[] = {
        {QStringLiteral("Pepe"), QStringLiteral("malo"), incorrecta, true},
        {QStringLiteral("Nadie"), QStringLiteral("bueno"), incorrecta, true},
        {QStringLiteral("Doble"), QStringLiteral("igual"), incorrecta, true},
        {QStringLiteral("SinClave"), QString(), incorrecta, true},
        {QStringLiteral("Pepe' OR '1'='1"), QStringLiteral("x' OR '1'='1"), incorrecta, true},
        {QStringLiteral("Bloq"), QStringLiteral("bueno"),
         QStringLiteral("Acceso denegado. Cuenta de uuario bloqueada.."), false},
    };
    for (const Caso &c : casos) {
        mensajes.clear();
        // Reset for each case, so that finding 0 afterwards shows that this login set no user.
        UsuarioActual = 0;
        TFormAcceso f(DApp->Base());
        f.show();
        EXPECT_FALSE(entra(f, c.nombre, c.clave)) << c.nombre.toStdString();
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(textos(), QStringList{c.mensaje}) << c.nombre.toStdString();
        // For Bloq both terms are false, so the box must still hold "bueno"; in the other rows it
        // must be empty.
        EXPECT_EQ(f.EditCon->text().isEmpty(), c.borraClave || c.clave.isEmpty());
        EXPECT_EQ(UsuarioActual, 0);
        // The text comparison above reports a missing message but does not stop the test, so the
        // vector may be empty here.
        if (!mensajes.empty())
            EXPECT_EQ(mensajes[0].icon, ui::Icon::Error);
    }
    // After six refused logins there is still no file: the name is remembered only when a login
    // succeeds.
    EXPECT_FALSE(QFile::exists(DirPrivado + QStringLiteral("/Tramonta.ini")));
}

TEST_P(FormAccesoTest, AnOldScrambledPasswordVerifiesOnceAndIsReplacedByItsHash)
{
    usuario(1, QStringLiteral("Antiguo"), CodificaClave(QStringLiteral("vieja")));
    DatosUsuario u;
    EXPECT_EQ(CompruebaAcceso(DApp->Base(), QStringLiteral("Antiguo"), QStringLiteral("vieja"), &u),
              ResultadoAcceso::Correcto);
    EXPECT_EQ(u.codigo, 1);
    const QString guardada =
        DApp->Base()
            .scalar(QStringLiteral("SELECT Contra FROM Usuario WHERE Codigo = 1"))
            .toString();
    // The check itself rewrote the stored value, as nothing else has touched the row since it was
    // inserted.
    EXPECT_NE(guardada, CodificaClave(QStringLiteral("vieja")));
    // Starts as true so that the false expected below must come from VerificaClave(), which
    // reports that way that the stored form needs no further replacement.
    bool rehacer = true;
    EXPECT_TRUE(VerificaClave(QStringLiteral("vieja"), guardada, &rehacer));
    EXPECT_FALSE(rehacer);
    // The second login runs against the replaced value, so the conversion has not shut the user
    // out.
    EXPECT_EQ(CompruebaAcceso(DApp->Base(), QStringLiteral("Antiguo"), QStringLiteral("vieja"), &u),
              ResultadoAcceso::Correcto);
}

TEST_P(FormAccesoTest, SalirCancels)
{
    TFormAcceso f(DApp->Base());
    f.show();
    // The user table is empty here, so leaving must not depend on having a name to choose.
    f.ButtonSalir->click();
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_FALSE(f.ButtonMantenimiento->isVisible());
}

TRAMONTA_APP_TEST_SUITE(FormAccesoTest);
