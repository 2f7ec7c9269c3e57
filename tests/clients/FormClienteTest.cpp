/*
 * Takes the client window through its life: a new client with its defaults, the checks that can
 * refuse a save, fields that follow from others, deletion, modal use and opening from the main
 * window. NuevoCliente or AbreCliente opens a window and ultima() gives the latest one; its
 * one-row dataset Mas is changed through fields or by simulated typing and clicks, and then saved,
 * given up or deleted. Boxes take their answers from respuestas and leave their texts in mensajes,
 * which is cleared where a later step is checked alone. Callbacks given to alMostrarse drive the
 * windows that block their caller until they close.
 */
#include "clients/FormCliente.h"

#include "clients/FormVenCliGestion.h"
#include "core/Acciones.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Permisos.h"
#include "core/Registros.h"
#include "core/inicio/FormInicio.h"
#include "platform/db/Table.h"
#include "platform/ui/Action.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBText.h"
#include "support/DatosClientes.h"
#include "support/VentanasTest.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using test::Abre;
using test::alMostrarse;
using test::Escribe;
using test::espera;
using test::Modo;
using test::nombreModo;
using test::Toma;

class FormClienteTest : public test::MdiTest
{
protected:
    void SetUp() override
    {
        MdiTest::SetUp();
        // The global supplies the Agente of a new client. Its value is kept before it is
        // overwritten and put back in TearDown, so that suites do not depend on each other.
        m_mediador = CodigoMediador;
        CodigoMediador = 1; // the broker's own office, the sub-agent of a new client
    }
    void TearDown() override
    {
        MdiTest::TearDown();
        CodigoMediador = m_mediador;
    }
    std::vector<int> areas() const override { return {15, 67, 114}; }
    int m_mediador = 0;
    TFormCliente *ultima() const { return MdiTest::ultima<TFormCliente>(); }
    static ui::Action *accion(TFormRegistro *f, const char *nombre)
    {
        return f->alMas->action(QString::fromLatin1(nombre));
    }
    // A new client window with its name typed.
    TFormCliente *nuevo(const QString &apellidos, const QString &nombre = {})
    {
        NuevoCliente();
        TFormCliente *f = ultima();
        // Empty arguments leave the field untouched, so nuevo({}) gives a window without a name,
        // ready for the test of the gathered errors.
        if (!apellidos.isEmpty())
            f->Mas->FieldByName("Apellidos").SetAsString(apellidos);
        if (!nombre.isEmpty())
            f->Mas->FieldByName("Nombre").SetAsString(nombre);
        return f;
    }
};

TEST_P(FormClienteTest, NuevoConSusValoresYGuardadoLoEncuentraAbreCliente)
{
    TFormCliente *f = nuevo("García López", "Ana");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), "Cliente (Nuevo)");
    db::Table &m = *f->Mas;
    EXPECT_EQ(m.FieldByName("Fecha").AsDate(), QDate::currentDate());
    EXPECT_EQ(m.FieldByName("Agente").AsInteger(), CodigoMediador);
    EXPECT_EQ(m.FieldByName("Sexo").AsString(), "N");
    EXPECT_EQ(m.FieldByName("Estado").AsString(), "N");
    EXPECT_EQ(m.FieldByName("PerFisJur").AsInteger(), 0);
    EXPECT_EQ(f->PageControlDet->currentWidget(), f->TabSheetOtros);
    // There is no stored row to delete yet, while the number field is open for a number typed by
    // hand.
    EXPECT_FALSE(accion(f, "ActionEliminar")->isEnabled());
    EXPECT_FALSE(f->DBEditCodigo()->isReadOnly());
    ASSERT_TRUE(f->Guardar());
    EXPECT_EQ(m.FieldByName("Cliente").AsString(), "García López, Ana");
    // After the save the number is part of the object name and of the caption, and AbreCliente(1)
    // below meets the window already open, so the count stays at 1.
    EXPECT_EQ(f->objectName(), "FormClienteId1");
    EXPECT_EQ(f->windowTitle(), "Cliente Nº1 - García López, Ana");
    m.Edit();
    EXPECT_EQ(f->windowTitle(), "Cliente Nº1 - García López, Ana -  (Modificado)");
    m.Cancel();
    EXPECT_EQ(ventanas().size(), 1); // cancelling an edit keeps the window
    AbreCliente(1);
    EXPECT_EQ(ventanas().size(), 1);

    // A new one given up closes its window.
    NuevoCliente();
    ultima()->Cancelar();
    // The window may finish closing in the event loop, so the windows are counted after it has
    // run.
    espera();
    EXPECT_EQ(ventanas().size(), 1);
}

TEST_P(FormClienteTest, NombreMostradoDeApellidosYNombre)
{
    struct Caso
    {
        const char *apellidos, *nombre, *cliente;
    };
    // The comma and the first name are added just when there is a first name. A comma inside the
    // company name is kept as it is and not taken for that separator.
    const Caso casos[] = {
        {"Pérez Gil", "", "Pérez Gil"},
        {"Pérez Gil", "Luis", "Pérez Gil, Luis"},
        {"Talleres Norte, S.L.", "", "Talleres Norte, S.L."},
    };
    for (const Caso &c : casos) {
        TFormCliente *f = nuevo(c.apellidos, c.nombre);
        ASSERT_TRUE(f->Guardar()) << c.cliente;
        EXPECT_EQ(f->Mas->FieldByName("Cliente").AsString(), c.cliente);
        EXPECT_EQ(f->windowTitle(),
                  QString("Cliente Nº%1 - %2").arg(f->CodigoRegistro()).arg(c.cliente));
    }
}

TEST_P(FormClienteTest, ErroresReunidosEnUnaCajaEnSuOrden)
{
    TFormCliente *f = nuevo({});
    // Three things are wrong at once: no date, no name and sub-agent 0. Guardar gathers them in
    // one box, date first, where the mandate dialog would stop at the first.
    f->Mas->FieldByName("Fecha").Clear();
    f->Mas->FieldByName("Agente").SetAsInteger(0);
    EXPECT_FALSE(f->Guardar());
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].icon, ui::Icon::Error);
    EXPECT_EQ(mensajes[0].text, "No se puede guardar Cliente, revise los errores:");
    EXPECT_EQ(mensajes[0].content, "Falta indicar Fecha de alta.\n"
                                   "Falta indicar Nombre y/o Apellidos/Empresa.\n"
                                   "Falta indicar Subagente.");
    EXPECT_EQ(f->Mas->State(), db::DatasetState::Insert);
    // A refused save uses up no number: the row is still being inserted and its code is 0.
    EXPECT_EQ(f->Mas->FieldByName("Codigo").AsInteger(), 0);

    // A first name alone is no name.
    mensajes.clear();
    f->Mas->FieldByName("Fecha").SetAsDate(QDate(2024, 1, 1));
    f->Mas->FieldByName("Agente").SetAsInteger(1);
    f->Mas->FieldByName("Nombre").SetAsString("Ana");
    EXPECT_FALSE(f->Guardar());
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].content, "Falta indicar Nombre y/o Apellidos/Empresa.");
    EXPECT_EQ(CuentaFilas("Cliente"), 0);
}

TEST_P(FormClienteTest, LetraDelNifAlSalirDelCampo)
{
    struct Caso
    {
        const char *tecleado, *guardado;
    };
    // The letter is the number modulo 23, taken as an index from 0 into TRWAGMYFPDXBNJZSQVHLCKE:
    // 12345678 leaves 14, which is Z. An NIE first turns X into 0 and Y into 1, so X1234567 counts
    // as 1234567 with remainder 19, L, and Y1234567 as 11234567 with remainder 10, X. A lower-case
    // x is stored in capitals.
    const Caso casos[] = {
        {"12345678", "12345678Z"}, // eight digits get their letter
        {"x1234567", "X1234567L"}, // an NIE: X counts as 0
        {"Y1234567", "Y1234567X"}, // Y counts as 1
        {"1234567", "1234567"},    // any other length stays
    };
    TFormCliente *f = nuevo("Nif");
    ui::DBEdit *nif = f->DBEditNif();
    for (const Caso &c : casos) {
        nif->setText(c.tecleado);
        // Qt sends textEdited for input by the user but not for setText, so the signal is sent by
        // hand. editingFinished then stands for leaving the field, which is when the letter is
        // added.
        emit nif->textEdited(c.tecleado);
        emit nif->editingFinished();
        EXPECT_EQ(f->Mas->FieldByName("Nif").AsString(), c.guardado) << c.tecleado;
    }
    EXPECT_TRUE(mensajes.empty());
}

TEST_P(FormClienteTest, NifDuplicadoImpideGuardarSeaCualSeaLaRespuesta)
{
    test::cliente({.codigo = 4, .apellidos = "Primero", .nif = "12345678Z"});
    TFormCliente *f = nuevo("Segundo");
    f->Mas->FieldByName("Nif").SetAsString("12345678Z");
    // No: nothing opens, nothing saved.
    respuestas = {ui::No};
    EXPECT_FALSE(f->Guardar());
    // Yes: the other client opens modally over this one, and still nothing is saved.
    int abierto = 0;
    // The modal client would hold Guardar until it is closed, so the callback is registered first;
    // it notes which client opened and closes it.
    alMostrarse<TFormCliente>([&](TFormCliente &otro) {
        abierto = otro.CodigoRegistro();
        otro.Cerrar();
    });
    respuestas = {ui::Yes};
    EXPECT_FALSE(f->Guardar());
    EXPECT_EQ(abierto, 4);
    EXPECT_EQ(textos(), (QStringList{"Ya existe cliente con NIF 12345678Z. ¿Abrir cliente?",
                                     "Ya existe cliente con NIF 12345678Z. ¿Abrir cliente?"}));
    EXPECT_EQ(CuentaFilas("Cliente"), 1);
    EXPECT_EQ(f->Mas->State(), db::DatasetState::Insert);

    // An empty NIF never counts; the client's own row does not either.
    f->Mas->FieldByName("Nif").Clear();
    ASSERT_TRUE(f->Guardar());
    f->Mas->Edit();
    f->Mas->FieldByName("Nif").SetAsString("87654321X");
    ASSERT_TRUE(f->Guardar());
    f->Mas->Edit();
    f->Mas->FieldByName("Telefono1").SetAsString("600000000");
    mensajes.clear();
    // The NIF 87654321X is in the table by now, in this client's own row. If the search did not
    // leave that row out, later saves of the client would ask about the client itself.
    EXPECT_TRUE(f->Guardar());
    EXPECT_TRUE(mensajes.empty());
}

TEST_P(FormClienteTest, TipoDaLaPersonaYElPanel)
{
    struct Caso
    {
        int tipo, persona;
        bool panel;
    };
    // Type 0 gives person 0, types 17 and 18 give person 1, types 29 and 2 give person 2. The
    // panel shows for persons 0 and 1 and hides for person 2.
    const Caso casos[] = {
        {0, 0, true}, {17, 1, true}, {18, 1, true}, {29, 2, false}, {2, 2, false}};
    TFormCliente *f = nuevo("Tipos");
    for (const Caso &c : casos) {
        // A type's number says nothing of its place in the list, so the position comes from the
        // values; -1 would mean that the type is not offered.
        const int i = f->DBComboBoxTipo->values().indexOf(QString::number(c.tipo));
        ASSERT_GE(i, 0) << c.tipo;
        ASSERT_TRUE(f->DBComboBoxTipo->choose(i)) << c.tipo;
        EXPECT_EQ(f->Mas->FieldByName("PerFisJur").AsInteger(), c.persona) << c.tipo;
        EXPECT_EQ(f->PanelPersona->isVisible(), c.panel) << c.tipo;
    }
    // The list is sorted by its texts; the person kind is shown, never chosen.
    EXPECT_EQ(f->DBComboBoxTipo->itemText(0), "Agrupación de Interés Económico");
    EXPECT_FALSE(f->DBComboBoxPerFisJur->isEnabled());
}

TEST_P(FormClienteTest, ClienteConPatrimonioPersonaSoloParticularOAutonomo)
{
    const int cli = test::cliente({.apellidos = "Con persona", .tipo = 17});
    test::patrimonio({.cliente = cli, .tipo = "P", .clase = 1});
    AbreCliente(cli);
    TFormCliente *f = ultima();
    ASSERT_NE(f, nullptr);
    ui::DBComboBox *tipo = f->DBComboBoxTipo;
    // Type 29 would make the client person 2 and is refused, with the field still at 17; type 18
    // keeps person 1, like 17, and passes.
    EXPECT_FALSE(tipo->choose(tipo->values().indexOf("29")));
    EXPECT_EQ(textos(), QStringList{"Cliente con Parimonio persona sólo puede ser Particular o "
                                    "Autónomo."});
    EXPECT_EQ(f->Mas->FieldByName("IDTipo").AsInteger(), 17);
    EXPECT_TRUE(tipo->choose(tipo->values().indexOf("18")));
    EXPECT_EQ(f->Mas->FieldByName("IDTipo").AsInteger(), 18);
}

TEST_P(FormClienteTest, EdadEnAnios)
{
    TFormCliente *f = nuevo("Edad");
    const QDate hoy = QDate::currentDate();
    struct Caso
    {
        QDate nacimiento;
        const char *texto;
    };
    // Dates are counted from today so that the ages hold on any day. Exactly one year ago is
    // already 1, with the singular; three months is 0 and takes the plural; an invalid date clears
    // the field and leaves the text empty.
    const Caso casos[] = {{hoy.addYears(-1), "1 año"},
                          {hoy.addMonths(-3), "0 años"},
                          {hoy.addYears(-40), "40 años"},
                          {QDate(), ""}};
    for (const Caso &c : casos) {
        if (c.nacimiento.isValid())
            f->Mas->FieldByName("FechaNac").SetAsDate(c.nacimiento);
        else
            f->Mas->FieldByName("FechaNac").Clear();
        EXPECT_EQ(f->DBTextEdad->text(), c.texto) << c.texto;
    }
}

TEST_P(FormClienteTest, DomicilioDeCorreoDesdeElPrincipal)
{
    auto &b = DApp->Base();
    // Emptied first, so that postcode 28001 has just one town to be found.
    for (const char *t : {"tblPais", "Provinci", "Poblacio"})
        b.exec(QStringLiteral("DELETE FROM %1").arg(t));
    b.exec("INSERT INTO tblPais (IDPais, Pais) VALUES (34, 'España')");
    b.exec("INSERT INTO Provinci (Codigo, Provincia, IDPais) VALUES (28, 'Madrid', 34)");
    b.exec("INSERT INTO Poblacio (Codigo, Provincia, Postal, Poblacion) "
           "VALUES (10, 28, '28001', 'Madrid')");
    TFormCliente *f = nuevo("Correo");
    db::Table &m = *f->Mas;
    m.FieldByName("Via").SetAsString("CL");
    m.FieldByName("Direccion").SetAsString("Mayor, 1");
    m.FieldByName("Postal").SetAsString("28001"); // the lookup fills country, province, town
    EXPECT_EQ(m.FieldByName("Poblacion").AsInteger(), 10);
    f->RellenaCorreo();
    EXPECT_EQ(m.FieldByName("ViaCorreo").AsString(), "CL");
    EXPECT_EQ(m.FieldByName("DirCorreo").AsString(), "Mayor, 1");
    EXPECT_EQ(m.FieldByName("IDCorreoPais").AsInteger(), 34);
    EXPECT_EQ(m.FieldByName("PrvCorreo").AsInteger(), 28);
    EXPECT_EQ(m.FieldByName("PobCorreo").AsInteger(), 10);
    EXPECT_EQ(m.FieldByName("PosCorreo").AsString(), "28001");
    // Anything of the mailing address already given: nothing is copied.
    m.FieldByName("PobCorreo").SetAsInteger(0);
    m.FieldByName("DirCorreo").SetAsString("Otra, 2");
    // Street type, country, province and postcode still stand from the first copy, so the mailing
    // address is not empty and the town stays at 0.
    f->RellenaCorreo();
    EXPECT_EQ(m.FieldByName("PobCorreo").AsInteger(), 0);
    // Focus entering the group does it.
    for (const char *c : {"ViaCorreo", "DirCorreo", "PosCorreo"})
        m.FieldByName(c).Clear();
    // Zero counts as empty for the numbers, as null does for the texts; all six have to be empty
    // for the proposal to be made.
    for (const char *c : {"IDCorreoPais", "PrvCorreo", "PobCorreo"})
        m.FieldByName(c).SetAsInteger(0);
    // Qt gives keyboard focus within the active window and to a widget whose page is showing, so
    // both are arranged before setFocus.
    QApplication::setActiveWindow(f->window());
    f->PageControlDet->setCurrentWidget(f->TabSheetOtros);
    f->DBComboBoxViaCorreo->setFocus();
    espera();
    ASSERT_TRUE(f->DBComboBoxViaCorreo->hasFocus());
    EXPECT_EQ(m.FieldByName("DirCorreo").AsString(), "Mayor, 1");
}

// What the user types in the mailing address, or deletes from it, is what "Guardar" stores,
// clicked with the cursor still in the street. Entering the group proposes the main address
// while the whole mailing address is empty; the click on the tool bar, which hands the focus
// to the window's frame and straight back, is no entering.
TEST_P(FormClienteTest, LoTecleadoEnElDomicilioDeCorreoEsLoQueSeGuarda)
{
    struct Caso
    {
        // In turn the name of the case, the mailing street stored beforehand, the street expected
        // on entering the group and the one typed over it.
        const char *nombre, *correo, *propuesta, *tecleado;
    };
    const Caso casos[] = {
        // No mailing address: the main one proposed, another street typed over it.
        {"otra calle", "", "Mayor, 1", "Apartado 12"},
        // A mailing street alone, deleted: the client has no mailing address.
        {"calle borrada", "Apartado 12", "Apartado 12", ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        const int cli = test::cliente({.apellidos = QString::fromUtf8(c.nombre)});
        // An empty street is written as null, so that the client starts with no mailing address at
        // all; *c.correo is false for the empty text.
        DApp->Base().exec("UPDATE Cliente SET Via = 'CL', Direccion = 'Mayor, 1', DirCorreo = :d "
                          "WHERE Codigo = :c",
                          {{":d", *c.correo ? QVariant(c.correo) : QVariant()}, {":c", cli}});
        AbreCliente(cli);
        TFormCliente *f = ultima();
        ASSERT_NE(f, nullptr);
        // A new phone number, then the tab "Otros" and the mailing street.
        Escribe(test::EditDeCampo(f, "Telefono1"), "600111222");
        QTabBar *pestanas = f->PageControlDet->tabBar();
        // The tab is changed with a mouse click and not with setCurrentWidget, so that the focus
        // moves as it does for a user; the behaviour under test hangs on the focus.
        QTest::mouseClick(pestanas, Qt::LeftButton, {},
                          pestanas->tabRect(f->PageControlDet->indexOf(f->TabSheetOtros)).center());
        espera();
        ui::DBEdit *calle = test::EditDeCampo(f->GroupBoxCorreo, "DirCorreo");
        ASSERT_NE(calle, nullptr);
        QTest::mouseClick(calle, Qt::LeftButton);
        espera();
        // In the second case the stored street blocks the proposal, so the text is still Apartado
        // 12 and not Mayor, 1.
        EXPECT_EQ(calle->text(), QString::fromUtf8(c.propuesta));
        Escribe(calle, QString::fromUtf8(c.tecleado));
        test::PulsaGuardar(f);
        EXPECT_EQ(f->Mas->State(), db::DatasetState::Browse) << textos().join(" | ").toStdString();
        // Read from the table and not from the window. A null street reads as an empty text, so
        // the second case holds for either way of storing it.
        EXPECT_EQ(DApp->Base()
                      .scalar("SELECT DirCorreo FROM Cliente WHERE Codigo = :c", {{":c", cli}})
                      .toString(),
                  QString::fromUtf8(c.tecleado));
        EXPECT_EQ(calle->text(), QString::fromUtf8(c.tecleado));
        // The phone, typed in another part of the window, has to arrive with the same save.
        EXPECT_EQ(DApp->Base()
                      .scalar("SELECT Telefono1 FROM Cliente WHERE Codigo = :c", {{":c", cli}})
                      .toString(),
                  "600111222");
    }
}

// A country or a language chosen in its list, its empty row too, is what "Guardar" stores,
// clicked with the focus still in the box: the proposal made on entering the box (the
// nationality's country, the nationality's language) does not come back over the choice.
TEST_P(FormClienteTest, PaisEIdiomaElegidosSonLosQueSeGuardan)
{
    auto &b = DApp->Base();
    for (const char *t : {"tblPais", "tblIdioma", "Provinci", "Poblacio"})
        b.exec(QStringLiteral("DELETE FROM %1").arg(t));
    b.exec("INSERT INTO tblIdioma (IDIdioma, Idioma) VALUES (1, 'Español')");
    b.exec("INSERT INTO tblIdioma (IDIdioma, Idioma) VALUES (2, 'Francés')");
    // The two countries have different languages, so that one choice of nationality, Francia,
    // leads to two distinct proposals: country 33 and language 2.
    b.exec("INSERT INTO tblPais (IDPais, Pais, IDIdioma) VALUES (34, 'España', 1)");
    b.exec("INSERT INTO tblPais (IDPais, Pais, IDIdioma) VALUES (33, 'Francia', 2)");
    struct Caso
    {
        const char *campo, *elegido;
        Modo modo;
        int guardado;
    };
    const Caso casos[] = {
        {"IDPais", "", Modo::Raton, 0},        {"IDPais", "", Modo::Teclado, 0},
        {"IDPais", "España", Modo::Raton, 34}, {"IDIdioma", "", Modo::Raton, 0},
        {"IDIdioma", "", Modo::Teclado, 0},    {"IDIdioma", "Español", Modo::Teclado, 1},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " \"" + c.elegido + "\" " + nombreModo(c.modo));
        TFormCliente *f = nuevo("Extranjero");
        ASSERT_NE(f, nullptr);
        QComboBox *nacionalidad = f->FrameNacionalidad;
        Abre(nacionalidad, Modo::Raton);
        Toma(nacionalidad, nacionalidad->findText("Francia"), Modo::Raton);
        const bool pais = c.campo == std::string("IDPais");
        QComboBox *caja = pais ? f->FramePais : f->FrameIdioma;
        Abre(caja, c.modo);
        // The proposal has been made by the time the list is open, and what is chosen next has to
        // win over it.
        EXPECT_EQ(caja->currentText(), QString::fromUtf8(pais ? "Francia" : "Francés"));
        Toma(caja, caja->findText(QString::fromUtf8(c.elegido)), c.modo);
        ASSERT_EQ(f->Mas->FieldByName(c.campo).AsInteger(), c.guardado);
        // The window has the keyboard, as on a desktop after the list closes.
        QApplication::setActiveWindow(f->window());
        EXPECT_TRUE(caja->hasFocus());
        test::PulsaGuardar(f);
        EXPECT_EQ(f->Mas->State(), db::DatasetState::Browse) << textos().join(" | ").toStdString();
        // A column name cannot be a bound parameter, so it is put into the text; it comes from the
        // table of cases above.
        EXPECT_EQ(b.scalar(QStringLiteral("SELECT %1 FROM Cliente WHERE Codigo = :c").arg(c.campo),
                           {{":c", f->CodigoRegistro()}})
                      .toInt(),
                  c.guardado);
        EXPECT_EQ(caja->currentText(), QString::fromUtf8(c.elegido));
        // Closed after each round, so that the next case does not begin with the window and the
        // focus of the last one.
        m_area->closeAllSubWindows();
        espera();
    }
}

TEST_P(FormClienteTest, EliminarListaLasRelaciones)
{
    const int cli = test::cliente({.apellidos = "Relacionado"});
    test::mandato({.cliente = cli});
    test::patrimonio({.cliente = cli});
    DApp->Base().exec("INSERT INTO Poliza (Codigo, Tomador) VALUES (1, :c)", {{"c", cli}});
    // Only the owner of another client's object.
    const int otro = test::cliente({.apellidos = "Propietario"});
    // The asset belongs to cli and names otro as its owner. The two clients are therefore related
    // to the same row in different ways, and the refusals list it under different names.
    test::patrimonio({.cliente = cli, .propietario = otro});
    const int libre = test::cliente({.apellidos = "Libre"});

    AbreCliente(cli);
    EXPECT_FALSE(ultima()->Eliminar());
    AbreCliente(otro);
    EXPECT_FALSE(ultima()->Eliminar());
    const QString pie = "\r\rPara eliminar el registro seleccionado, tendrá que eliminar "
                        "primero los registros relacionados.";
    const QString cabecera =
        "Operación cancelada. El cliente seleccionado está relacionado con registros en:\r";
    // A kind of relation takes one line, whatever its number of rows: cli has two assets and a
    // single line for them.
    EXPECT_EQ(textos(), (QStringList{cabecera +
                                         "\r\t· Mandatos bancarios.\r\t· Patrimonios."
                                         "\r\t· Propuestas pólizas." +
                                         pie,
                                     cabecera + "\r\t· Propietario en patrimonios." + pie}));
    EXPECT_EQ(CuentaFilas("Cliente"), 3);

    mensajes.clear();
    AbreCliente(libre);
    respuestas = {ui::Yes};
    EXPECT_TRUE(ultima()->Eliminar());
    espera();
    EXPECT_EQ(textos(), (QStringList{"¿Eliminar Cliente?", "Cliente eliminado."}));
    EXPECT_EQ(CuentaFilas("Cliente"), 2);
}

TEST_P(FormClienteTest, NuevoModalDevuelveElUltimoGuardado)
{
    // NuevoClienteModal does not return until the window closes, so the whole session is written
    // in the callback before the call.
    alMostrarse<TFormCliente>([](TFormCliente &f) {
        f.Mas->FieldByName("Apellidos").SetAsString("Primero");
        EXPECT_TRUE(f.Guardar());
        EXPECT_EQ(f.objectName(), "FormCliente"); // modal windows keep their name
        // The same window goes on to a second client, and the modal call answers with the last one
        // saved, 2, and not with the first.
        f.alMas->action("ActionNuevo")->trigger();
        f.Mas->FieldByName("Apellidos").SetAsString("Segundo");
        EXPECT_TRUE(f.Guardar());
        f.Cerrar();
    });
    EXPECT_EQ(NuevoClienteModal(), 2);

    // A second new one given up: the window closes and answers 0.
    alMostrarse<TFormCliente>([](TFormCliente &f) {
        f.Mas->FieldByName("Apellidos").SetAsString("Tercero");
        EXPECT_TRUE(f.Guardar());
        f.alMas->action("ActionNuevo")->trigger();
        f.Cancelar();
    });
    // Tercero was stored with number 3, yet giving up the client begun after it makes the answer
    // 0; a caller cannot conclude from 0 that nothing was saved.
    EXPECT_EQ(NuevoClienteModal(), 0);
    EXPECT_EQ(CuentaFilas("Cliente"), 3);

    // A number that does not exist gives a message and comes back unchanged.
    EXPECT_EQ(AbreClienteModal(99), 99);
    EXPECT_EQ(textos(), QStringList{"Cliente no existe"});
}

TEST_P(FormClienteTest, AbreSoloSuFilaEntreCienMilClientesConFoto)
{
    // The picture is made once in memory, and the same bytes are compared later with the field, so
    // a truncated or altered photo would show.
    QByteArray foto;
    {
        QImage img(64, 64, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        QBuffer b(&foto);
        b.open(QIODevice::WriteOnly);
        img.save(&b, "JPG");
    }
    // One statement writes the rows, each with the photo.
    DApp->Base().exec(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
        "INSERT INTO Cliente (Codigo, Apellidos, Cliente, Agente, Foto) "
        "SELECT i, 'Cliente', 'Cliente', 1, :foto FROM n",
        {{"foto", foto}});
    ASSERT_EQ(CuentaFilas("Cliente"), 100000);
    AbreCliente(73512);
    TFormCliente *f = ultima();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->CodigoRegistro(), 73512);
    // What the window holds: its own row, photo included, and no other.
    EXPECT_EQ(f->Mas->DisplayRowCount(), 1);
    EXPECT_EQ(f->Mas->RecordCount(), 1);
    EXPECT_EQ(f->Mas->FieldByName("Foto").AsBytes(), foto);
    // A new client reads no row at all.
    NuevoCliente();
    EXPECT_EQ(ultima()->Mas->DisplayRowCount(), 1); // the row being inserted
    // The row being inserted is displayed but is not a record read, which is why the two counts
    // differ.
    EXPECT_EQ(ultima()->Mas->RecordCount(), 0);
}

TEST_P(FormClienteTest, VentanaPrincipalAbreYCreaClientes)
{
    test::cliente({.codigo = 7, .apellidos = "Buscado"});
    // The client management window is an area of its own.
    test::permisos(kPermisoTotal, {15, 59, 67, 114});
    // The opener is looked up by name and tested with bool before it is called.
    const AbridorRegistro abre = AbridorRegistroDe("GestionCliente");
    ASSERT_TRUE(bool(abre));
    // The quick search shows the client in the client management window.
    abre(7);
    ASSERT_EQ(ventanas().size(), 1);
    auto *gestion = MdiTest::ultima<TFormVenCliGestion>();
    ASSERT_NE(gestion, nullptr);
    EXPECT_EQ(gestion->Codigo(), 7);
    // The client's own window opens beside the management one, which makes two, and the new client
    // below is the third.
    AbreCliente(7);
    EXPECT_EQ(ultima()->objectName(), "FormClienteId7");
    EXPECT_TRUE(bool(AbridorDe("ActionClienteNuevo")));
    EXPECT_EQ(QString::fromUtf8(BuscaAccion("ActionClienteNuevo")->titulo), "Añadir cliente nuevo");
    NuevoCliente();
    ASSERT_EQ(ventanas().size(), 3);
    EXPECT_EQ(ultima()->windowTitle(), "Cliente (Nuevo)");
    const AbridoresRegistro *a = AbridoresDe("Cliente");
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(bool(a->abreModal));
}

TEST_P(FormClienteTest, CapturaDeLaVentana)
{
    // The client row stores codes of places and of the sub-agent, so the picture needs these lists
    // with known contents.
    for (const char *t : {"tblPais", "Provinci", "Poblacio"})
        DApp->Base().exec(QStringLiteral("DELETE FROM %1").arg(t));
    DApp->Base().exec("INSERT INTO tblPais (IDPais, Pais) VALUES (34, 'España')");
    DApp->Base().exec("DELETE FROM Subagent");
    DApp->Base().exec("INSERT INTO Subagent (Codigo, Subagente, Estado) "
                      "VALUES (1, 'Correduría de la casa', 'A')");
    DApp->Base().exec("INSERT INTO Provinci (Codigo, Provincia, IDPais) VALUES (28, 'Madrid', 34)");
    DApp->Base().exec("INSERT INTO Poblacio (Codigo, Provincia, Postal, Poblacion) "
                      "VALUES (10, 28, '28001', 'Madrid')");
    const int cli = test::cliente({.apellidos = "García López",
                                   .nombre = "Ana",
                                   .nif = "12345678Z",
                                   .sexo = "M",
                                   .estado = "C",
                                   .fechaNac = QDate(1980, 5, 17)});
    DApp->Base().exec("UPDATE Cliente SET Telefono1 = '912345678', Direccion = 'Mayor, 1', "
                      "Via = 'CL', Postal = '28001', IDPais = 34, Provincia = 28, "
                      "Poblacion = 10, Email = 'ana@ejemplo.es', Peso = 60, Talla = 170");
    AbreCliente(cli);
    QMdiSubWindow *s = ventanas().first();
    s->resize(1100, 760);
    espera();
    EXPECT_TRUE(s->windowTitle().contains("García López")) << s->windowTitle().toStdString();
    EXPECT_EQ(test::TextoCampo(s, "Nif"), "12345678Z");
    EXPECT_EQ(test::TextoCampo(s, "Direccion"), "Mayor, 1");
    EXPECT_EQ(test::TextoCampo(s, "Email"), "ana@ejemplo.es");
    const QString dirShots = QApplication::applicationDirPath() + "/../shots";
    QDir().mkpath(dirShots);
    const QImage img = s->grab().toImage();
    EXPECT_FALSE(img.isNull());
    if (GetParam() == db::Dialect::SQLite)
        EXPECT_TRUE(img.save(dirShots + "/FormCliente.png"));
}

TRAMONTA_APP_TEST_SUITE(FormClienteTest);

} // namespace
