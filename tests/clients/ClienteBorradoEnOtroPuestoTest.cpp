// Two workstations on one PostgreSQL server: the second deletes the client the first has open.
// The first is told once that the record no longer exists, nothing of its own is written back,
// and its window closes, whether it meets the deletion at "Guardar", at "Cancelar" or when it
// starts to type.
#include "clients/FormCliente.h"
#include "core/DApp.h"
#include "core/Registros.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/ui/Action.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "support/DatosClientes.h"
#include "support/ServidorPostgres.h"
#include "support/VentanasTest.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

using test::espera;

const QString kBorrado = QStringLiteral("El registro ya no existe: otro usuario lo ha borrado.");

class ClienteBorradoEnOtroPuestoTest : public test::ConServidorPropio<test::MdiTest>
{
protected:
    std::vector<int> areas() const override { return {15, 67, 114}; }

    // Client 1 open in its window, as the first workstation has it.
    TFormCliente *abreCliente1()
    {
        test::cliente({.codigo = 1,
                       .apellidos = QStringLiteral("Gómez Ruiz"),
                       .nombre = QStringLiteral("Luis")});
        AbreCliente(1);
        auto *f = ultima<TFormCliente>();
        if (f)
            EXPECT_EQ(f->windowTitle(), "Cliente Nº1 - Gómez Ruiz, Luis");
        return f;
    }
    // The second workstation, on a connection of its own, deletes client 1 as its list does
    // (under the record's lock).
    void otroPuestoBorraCliente1()
    {
        db::Database puesto2(QStringLiteral("DBSEG2"));
        puesto2.open(DApp->Base().location());
        puesto2.setUserName(QStringLiteral("PUESTO2"));
        db::Table t(&puesto2);
        t.SetTableName(QStringLiteral("Cliente"));
        t.Open();
        ASSERT_TRUE(t.Locate(QStringLiteral("Codigo"), 1));
        t.Delete();
        t.Close();
    }
    // The user types at the end of the first name.
    static void tecleaEnNombre(TFormCliente *f, const QString &texto)
    {
        f->DBEditNombre->setFocus();
        QTest::keyClick(f->DBEditNombre, Qt::Key_End);
        QTest::keyClicks(f->DBEditNombre, texto);
    }
    static int filasCliente1()
    {
        return DApp->Base()
            .scalar(QStringLiteral("SELECT Count(*) FROM Cliente WHERE Codigo = 1"))
            .toInt();
    }
    // The boxes shown since the last call, each as its text.
    QStringList cajas()
    {
        QStringList l = textos();
        mensajes.clear();
        return l;
    }
    bool abierta(QWidget *f) const
    {
        for (QMdiSubWindow *s : ventanas())
            if (s->widget() == f)
                return true;
        return false;
    }
};

// Editing without saving, the server restarts, the other workstation deletes the client, and
// the first saves it: with "Guardar", with "Guardar y cerrar", or closing the window and
// answering "Sí" to the close prompt; or gives its edit up with "Cancelar".
TEST_P(ClienteBorradoEnOtroPuestoTest, GuardarTrasElBorradoLoDiceUnaVezYCierraLaVentana)
{
    const struct
    {
        const char *accion;
        int respuesta; // to the close prompt, when it comes
        QStringList cajas;
    } casos[] = {
        {"ActionGuardar", ui::Ok, {kBorrado}},
        {"ActionGuardarCerrar", ui::Ok, {kBorrado}},
        {"ActionCerrar", ui::Yes, {TextoPreguntaGuardar(false), kBorrado}},
        {"ActionCancelar", ui::Ok, {kBorrado}},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.accion);
        QPointer<TFormCliente> f = abreCliente1();
        ASSERT_TRUE(f);
        tecleaEnNombre(f, QStringLiteral("a"));
        espera();
        ASSERT_TRUE(f->Mas->Editing());
        EXPECT_EQ(cajas(), QStringList());

        ASSERT_TRUE(servidor().detiene());
        ASSERT_TRUE(servidor().arranca());
        otroPuestoBorraCliente1();
        ASSERT_EQ(filasCliente1(), 0);

        // The action's button on the window's tool bar, clicked.
        QWidget *boton = f->BarraHerramientas->widgetForAction(
            f->alMas->action(QString::fromLatin1(caso.accion)));
        ASSERT_TRUE(boton);
        respuestas.push_back(caso.respuesta);
        QTest::mouseClick(boton, Qt::LeftButton);
        EXPECT_EQ(cajas(), caso.cajas);
        respuestas.clear();
        espera();
        EXPECT_EQ(filasCliente1(), 0) << "the deleted client was written back";
        EXPECT_FALSE(f && abierta(f)) << "the window of the deleted client stays open";
        EXPECT_FALSE(f) << "the window of the deleted client was not closed";
        EXPECT_EQ(cajas(), QStringList());
    }
}

// The other workstation deletes the client while the first only has it open: the first
// types in a field, or reads it again with "Actualizar". The window of another client stays.
TEST_P(ClienteBorradoEnOtroPuestoTest, TeclearEnElRegistroBorradoLoDiceUnaVezYCierraLaVentana)
{
    test::cliente({.codigo = 2,
                   .apellidos = QStringLiteral("Soler Ramos"),
                   .nombre = QStringLiteral("Nuria")});
    AbreCliente(2);
    QPointer<TFormCliente> otro = ultima<TFormCliente>();
    ASSERT_TRUE(otro);
    const struct
    {
        const char *modo;
        std::function<void(TFormCliente *)> usa;
    } casos[] = {
        {"tecleando", [](TFormCliente *f) { tecleaEnNombre(f, QStringLiteral("a")); }},
        {"Actualizar",
         [](TFormCliente *f) {
             QTest::mouseClick(f->BarraHerramientas->widgetForAction(
                                   f->alMas->action(QStringLiteral("ActionActualizar"))),
                               Qt::LeftButton);
         }},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.modo);
        QPointer<TFormCliente> f = abreCliente1();
        ASSERT_TRUE(f);
        ASSERT_NE(f, otro);
        EXPECT_FALSE(f->Mas->Editing());
        otroPuestoBorraCliente1();

        caso.usa(f);
        EXPECT_EQ(cajas(), QStringList{kBorrado});
        espera();
        EXPECT_FALSE(f && abierta(f)) << "the window of the deleted client stays open";
        EXPECT_FALSE(f) << "the window of the deleted client was not closed";
        EXPECT_EQ(cajas(), QStringList());
        EXPECT_EQ(filasCliente1(), 0);
        ASSERT_TRUE(otro && abierta(otro));
        EXPECT_EQ(otro->windowTitle(), "Cliente Nº2 - Soler Ramos, Nuria");
    }
}

INSTANTIATE_TEST_SUITE_P(Db, ClienteBorradoEnOtroPuestoTest,
                         ::testing::Values(db::Dialect::PostgreSQL), ::test::dialectName);

} // namespace
