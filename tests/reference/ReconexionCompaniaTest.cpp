// An insurer's window open while the PostgreSQL server stops and starts again (a restart for
// maintenance): what the user reads at each step, and that the office goes on working in the
// same window without starting the program again.
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/ui/Action.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/ErrorReport.h"
#include "reference/FormCompania.h"
#include "support/ServidorPostgres.h"
#include "support/VentanasTest.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using test::espera;

const QString kPerdida = QStringLiteral("Se ha perdido la conexión con el servidor de datos.");
const QString kSinRespuesta = QStringLiteral("El servidor de datos todavía no responde.");

class ReconexionCompaniaTest : public test::ConServidorPropio<test::MdiTest>
{
protected:
    void SetUp() override
    {
        ConServidorPropio::SetUp();
        if (IsSkipped())
            return;
        DebugLog = 1;
    }
    void TearDown() override
    {
        DebugLog = 0;
        ConServidorPropio::TearDown();
    }

    static ui::DBEdit *campo(QWidget *ventana, const QString &nombre)
    {
        for (ui::DBEdit *e : ventana->findChildren<ui::DBEdit *>())
            if (e->dataField().compare(nombre, Qt::CaseInsensitive) == 0)
                return e;
        return nullptr;
    }
    static void pulsa(TFormRegistro *f, const char *accion)
    {
        f->alMas->action(QString::fromLatin1(accion))->trigger();
        espera();
    }
    // The boxes shown since the last call, each as its text.
    QStringList cajas()
    {
        QStringList textos;
        for (const ui::MessageRequest &m : mensajes)
            textos << m.text;
        mensajes.clear();
        return textos;
    }
    // What another session reads of the insurer's second telephone.
    QString telefono2Guardado()
    {
        return DApp->Base()
            .scalar(QStringLiteral("SELECT Telefono2 FROM Compania WHERE Codigo = 1"))
            .toString();
    }
    // One box with the program's own words: never empty, never the server's text.
    static void unaCaja(const QStringList &vistas, const QString &empieza)
    {
        ASSERT_EQ(vistas.size(), 1) << vistas.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(vistas[0].startsWith(empieza)) << vistas[0].toStdString();
        for (const char *crudo : {"FATAL", "terminando", "servidor ha cerrado", "QPSQL", "()"})
            EXPECT_FALSE(vistas[0].contains(QString::fromLatin1(crudo))) << vistas[0].toStdString();
    }
};

TEST_P(ReconexionCompaniaTest, ElServidorSeVaYVuelveConLaVentanaAbierta)
{
    test::compania(1, QStringLiteral("Aseguradora Uno"));
    AbreCompania(1);
    auto *f = ultima<TFormCompania>();
    ASSERT_TRUE(f);
    ui::DBEdit *tel2 = campo(f, QStringLiteral("Telefono2"));
    ASSERT_TRUE(tel2);
    tel2->setFocus();
    cajas();

    // 1. The server stops; the user types in "Teléfono 2": one box says the connection was
    // lost and that what was typed was not saved; the record is not left editing.
    ASSERT_TRUE(servidor().detiene());
    QTest::keyClicks(tel2, QStringLiteral("6"));
    espera();
    unaCaja(cajas(), kPerdida);
    EXPECT_FALSE(f->Mas->Editing());
    // The server's own words are in the log.
    QFile log(DirDatos + QStringLiteral("/log.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString anotado = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(anotado.contains(kPerdida));
    EXPECT_TRUE(anotado.contains(QStringLiteral("administrador"))) << anotado.toStdString();

    // 2. "Actualizar" while the server is still stopped, twice: each time one box with words.
    pulsa(f, "ActionActualizar");
    unaCaja(cajas(), kSinRespuesta);
    pulsa(f, "ActionActualizar");
    unaCaja(cajas(), kSinRespuesta);

    // 3. The server is back: "Actualizar" reads the insurer again, and typing edits it.
    ASSERT_TRUE(servidor().arranca());
    pulsa(f, "ActionActualizar");
    EXPECT_EQ(cajas(), QStringList());
    EXPECT_EQ(f->Mas->FieldByName("Compania").AsString(), "Aseguradora Uno");
    QTest::keyClicks(tel2, QStringLiteral("912345678"));
    espera();
    EXPECT_EQ(cajas(), QStringList());
    ASSERT_TRUE(f->Mas->Editing());

    // 4. The server restarts while the record is being edited; "Guardar" saves what was
    // typed on a new connection.
    ASSERT_TRUE(servidor().detiene());
    ASSERT_TRUE(servidor().arranca());
    pulsa(f, "ActionGuardar");
    EXPECT_EQ(cajas(), QStringList());
    EXPECT_FALSE(f->Mas->Editing());
    EXPECT_EQ(telefono2Guardado(), "912345678");

    // 5. The server stops while editing; "Guardar" says it was not saved and keeps what was
    // typed; once the server is back "Guardar" saves it.
    tel2->selectAll();
    QTest::keyClicks(tel2, QStringLiteral("934444444"));
    ASSERT_TRUE(f->Mas->Editing());
    ASSERT_TRUE(servidor().detiene());
    pulsa(f, "ActionGuardar");
    unaCaja(cajas(), kPerdida);
    ASSERT_TRUE(f->Mas->Editing());
    EXPECT_EQ(tel2->text(), "934444444");
    ASSERT_TRUE(servidor().arranca());
    EXPECT_EQ(telefono2Guardado(), "912345678"); // nothing of the cut save
    pulsa(f, "ActionGuardar");
    EXPECT_EQ(cajas(), QStringList());
    EXPECT_FALSE(f->Mas->Editing());
    EXPECT_EQ(telefono2Guardado(), "934444444");

    // 6. While the server restarts, another workstation takes the record being edited: the
    // save is refused with a message that names it, and nothing is saved.
    tel2->selectAll();
    QTest::keyClicks(tel2, QStringLiteral("955555555"));
    ASSERT_TRUE(f->Mas->Editing());
    ASSERT_TRUE(servidor().detiene());
    ASSERT_TRUE(servidor().arranca());
    db::Database puesto2(QStringLiteral("DBSEG"));
    puesto2.open(DApp->Base().location());
    puesto2.setUserName(QStringLiteral("PUESTO2"));
    puesto2.lockRecord(QStringLiteral("Compania"), QStringLiteral("1"));
    pulsa(f, "ActionGuardar");
    const QStringList vistas = cajas();
    ASSERT_EQ(vistas.size(), 1) << vistas.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(vistas[0].contains(QStringLiteral("PUESTO2"))) << vistas[0].toStdString();
    EXPECT_TRUE(vistas[0].contains(QStringLiteral("no se han guardado")));
    EXPECT_EQ(telefono2Guardado(), "934444444");
    pulsa(f, "ActionCancelar");
    EXPECT_FALSE(f->Mas->Editing());
}

// Another workstation opens the same insurer while this one, editing it, has no connection
// (the server restarts), saves and closes it before this one comes back: this one's save is
// refused and never overwrites what the other saved, whether it changed the same field or
// another; cancelling shows the record as stored.
TEST_P(ReconexionCompaniaTest, ElOtroPuestoGuardaYSueltaElRegistroDuranteElCorte)
{
    test::compania(1, QStringLiteral("Aseguradora Uno"));
    AbreCompania(1);
    auto *f = ultima<TFormCompania>();
    ASSERT_TRUE(f);
    ui::DBEdit *correo = campo(f, QStringLiteral("Email"));
    ui::DBEdit *postal = campo(f, QStringLiteral("PosSocial"));
    ASSERT_TRUE(correo && postal);
    cajas();
    auto guardado = [](const char *columna) {
        return DApp->Base()
            .scalar(QStringLiteral("SELECT %1 FROM Compania WHERE Codigo = 1")
                        .arg(QLatin1String(columna)))
            .toString();
    };

    const struct
    {
        const char *campoDelOtro;
        const char *valorDelOtro;
        const char *tecleado;
    } casos[] = {{"Email", "otro@correduria.es", "primero@correduria.es"},
                 {"PosSocial", "28080", "segundo@correduria.es"}};
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.campoDelOtro);
        correo->setFocus();
        correo->selectAll();
        QTest::keyClicks(correo, QString::fromLatin1(caso.tecleado));
        espera();
        ASSERT_TRUE(f->Mas->Editing());
        const QString correoAntes = guardado("Email");

        ASSERT_TRUE(servidor().detiene());
        ASSERT_TRUE(servidor().arranca());
        {
            // The other workstation: its own connection, the record read, edited and saved
            // under its lock, which goes with the save.
            db::Database puesto2(QStringLiteral("DBSEG2"));
            puesto2.open(DApp->Base().location());
            puesto2.setUserName(QStringLiteral("PUESTO2"));
            db::Table t(&puesto2);
            t.SetTableName(QStringLiteral("Compania"));
            t.Open();
            ASSERT_TRUE(t.Locate(QStringLiteral("Codigo"), 1));
            t.Edit();
            t.FieldByName(QString::fromLatin1(caso.campoDelOtro))
                .SetAsString(QString::fromLatin1(caso.valorDelOtro));
            t.Post();
            t.Close();
        }

        pulsa(f, "ActionGuardar");
        const QStringList vistas = cajas();
        ASSERT_EQ(vistas.size(), 1) << vistas.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(vistas[0].startsWith(QStringLiteral("Mientras no había conexión")))
            << vistas[0].toStdString();
        EXPECT_TRUE(vistas[0].contains(QStringLiteral("no se han guardado")));
        EXPECT_TRUE(f->Mas->Editing());
        EXPECT_EQ(guardado(caso.campoDelOtro), caso.valorDelOtro);
        if (QLatin1String(caso.campoDelOtro) != QLatin1String("Email"))
            EXPECT_EQ(guardado("Email"), correoAntes);
        // A second "Guardar" is refused as well.
        pulsa(f, "ActionGuardar");
        EXPECT_EQ(cajas().size(), 1);
        EXPECT_EQ(guardado(caso.campoDelOtro), caso.valorDelOtro);

        // Cancelled, the window shows what is stored; a new edit saves over it.
        pulsa(f, "ActionCancelar");
        EXPECT_FALSE(f->Mas->Editing());
        EXPECT_EQ(correo->text(), guardado("Email"));
        EXPECT_EQ(postal->text(), guardado("PosSocial"));
        EXPECT_EQ(f->Mas->FieldByName(QString::fromLatin1(caso.campoDelOtro)).AsString(),
                  caso.valorDelOtro);
    }
    correo->setFocus();
    correo->selectAll();
    QTest::keyClicks(correo, QStringLiteral("final@correduria.es"));
    pulsa(f, "ActionGuardar");
    EXPECT_EQ(cajas(), QStringList());
    EXPECT_EQ(guardado("Email"), "final@correduria.es");
    EXPECT_EQ(guardado("PosSocial"), "28080");
}

INSTANTIATE_TEST_SUITE_P(Db, ReconexionCompaniaTest, ::testing::Values(db::Dialect::PostgreSQL),
                         ::test::dialectName);

} // namespace
