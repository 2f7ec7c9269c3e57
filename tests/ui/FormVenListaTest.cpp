// The list windows: one per kind opened from the main window, the kinds of narrowing, the
// not-found message, permissions, printing the listed rows, and creating from the list.

#include "ui/FormVenLista.h"
#include "core/Acciones.h"
#include "core/DApp.h"
#include "core/Permisos.h"
#include "core/inicio/FormInicio.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/Action.h"
#include "platform/ui/MdiHelpers.h"
#include "reference/FormCompania.h"
#include "support/DatosClientes.h"
#include "support/VentanasTest.h"
#include "ui/FormImprimir.h"
#include "ui/FormRegistro.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Opens the lists through the main window's own actions and reads them back through their dataset.
// abre gives the list, busca sets a mode and a text and runs the search, and columna returns one
// column of the rows then listed, in their order.
class FormVenListaTest : public test::InicioTest
{
protected:
    std::vector<int> areas() const override { return {15, 16, 17, 18, 19, 20, 21, 67, 114, 135}; }

    TFormVenLista *abre(const char *accion)
    {
        AbridorDe(QString::fromLatin1(accion))(*inicio);
        test::espera();
        // The subwindows come in order of creation and a later match replaces an earlier one. With
        // several lists open, the one opened last is returned.
        for (QMdiSubWindow *s : inicio->MDIArea->subWindowList())
            if (auto *l = qobject_cast<TFormVenLista *>(s->widget()))
                if (s == inicio->MDIArea->activeSubWindow() || l->isVisible())
                    last = l;
        return last;
    }
    int listas() const
    {
        int n = 0;
        for (QMdiSubWindow *s : inicio->MDIArea->subWindowList())
            n += qobject_cast<TFormVenLista *>(s->widget()) != nullptr;
        return n;
    }
    // Sets the mode, then the text, and returns what Busca returns: true when rows were found,
    // false for no match, a blank text or a value the mode cannot use.
    bool busca(TFormVenLista &l, const QString &modo, const QString &texto)
    {
        l.CambiaModo(modo);
        l.EditBus->setText(texto);
        return l.Busca();
    }
    // Returns the text as displayed, so numbers come back as "1". Walking the rows leaves the
    // dataset at its end; a test that needs a particular row has to locate it afterwards.
    QStringList columna(TFormVenLista &l, const QString &campo)
    {
        QStringList r;
        db::Dataset &t = l.datos();
        for (t.First(); !t.Eof(); t.Next())
            r << t.FieldByName(campo).DisplayText();
        return r;
    }
    void sql(const QString &s) { DApp->Base().exec(s); }

    TFormVenLista *last = nullptr;
};

TEST_P(FormVenListaTest, CompaniasSeBuscanPorCadaModo)
{
    test::compania(1, "Aseguradora Norte", "A28000001");
    test::compania(2, "Aseguradora Sur", "B12000002");
    test::compania(3, "Mutua Central", "B12999999");
    // The doubled quote is SQL's way of writing one, so the value stored is O'Brien.
    sql("UPDATE Compania SET Estado = 'A', Marca = 'O''Brien' WHERE Codigo = 3");
    sql("UPDATE Compania SET Estado = 'C' WHERE Codigo <> 3");

    TFormVenLista *l = abre("ActionCompania");
    ASSERT_TRUE(l);
    EXPECT_EQ(l->windowTitle(), "Compañías");
    // Opened once: the second request brings the same window forward.
    EXPECT_EQ(abre("ActionCompania"), l);
    EXPECT_EQ(listas(), 1);
    EXPECT_EQ(l->ComboBoxBus->currentText(), "Compañía");
    EXPECT_EQ(l->EditBus->text(), "Escriba Compañía y pulse 'Intro'");
    EXPECT_EQ(columna(*l, "Codigo").size(), 3);
    // EstadoNombre is the word for the stored letter: companies 1 and 2 hold C and the third holds
    // A.
    EXPECT_EQ(columna(*l, "EstadoNombre"), QStringList({"Cancelado", "Cancelado", "Activo"}));
    // The list reads what it shows and searches, never the logo or the notes.
    EXPECT_TRUE(l->datos().FindField("Compania"));
    EXPECT_TRUE(l->datos().FindField("Estado"));
    EXPECT_FALSE(l->datos().FindField("Logo"));
    EXPECT_FALSE(l->datos().FindField("Nota"));
    // A bound rather than an exact count, so a new column can be added to the list, while reading
    // the whole wide table would still be noticed.
    EXPECT_LT(l->datos().FieldNames().size(), 20);

    struct Caso
    {
        const char *modo, *texto;
        QStringList codigos;
    };
    // Names, NIFs and brands are matched from their start: "B12" finds companies 2 and 3 but not
    // the A28 of the first. The number mode compares the whole code.
    const Caso casos[] = {
        {"Compañía", "Aseg", {"1", "2"}},
        {"Nº compañía", "2", {"2"}},
        {"Nif", "B12", {"2", "3"}},
        {"Marca/Alias", "O'B", {"3"}}, // the quote inside the value
        {"Estado", "activo", {"3"}},   // only the first letter counts
        {"Estado", "Cancelado", {"1", "2"}},
    };
    for (const Caso &c : casos) {
        EXPECT_TRUE(busca(*l, c.modo, c.texto)) << c.modo;
        EXPECT_EQ(columna(*l, "Codigo"), c.codigos) << c.modo << " " << c.texto;
    }
    // Typing shows the whole table again; nothing found says so and shows it all.
    l->EditBus->setText("x");
    // setText alone does not emit textEdited, so the signal that stands for typing is sent by
    // hand.
    emit l->EditBus->textEdited("x");
    EXPECT_EQ(columna(*l, "Codigo").size(), 3);
    // Emptied so that the count of one that follows covers this search alone.
    mensajes.clear();
    EXPECT_FALSE(busca(*l, "Compañía", "Zeta"));
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].text, "No se han encontrado compañías para el argumento especificado.");
    EXPECT_EQ(columna(*l, "Codigo").size(), 3);
    // A number mode with text that is no number finds nothing and keeps the whole table.
    mensajes.clear();
    EXPECT_FALSE(busca(*l, "Nº compañía", "1 OR 1=1"));
    EXPECT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(columna(*l, "Codigo").size(), 3);
    // An empty text does nothing.
    l->EditBus->clear();
    EXPECT_FALSE(l->Busca());
}

// Opening a table list reads its first page once; typing reads nothing until a search has
// narrowed the rows, and then reads every row again.
TEST_P(FormVenListaTest, LaListaSeLeeUnaVezAlAbrirYAlEscribirSoloTrasBuscar)
{
    test::compania(1, "Aseguradora Norte", "A28000001");
    test::compania(2, "Mutua Central", "B12999999");
    int lecturas = 0;
    // Counts just the reads of this table: the statement has to begin with SELECT and contain
    // "FROM Compania". Queries on other tables while the window opens do not add to it.
    DApp->Base().setTrace([&](const QString &sql, const db::Params &) {
        if (sql.trimmed().startsWith("SELECT", Qt::CaseInsensitive) &&
            sql.contains("FROM Compania", Qt::CaseInsensitive))
            ++lecturas;
    });
    // Removes the trace even when an ASSERT leaves the test early; the trace function refers to
    // the local counter.
    struct Fin
    {
        ~Fin() { DApp->Base().setTrace({}); }
    } fin;
    TFormVenLista *l = abre("ActionCompania");
    ASSERT_TRUE(l);
    EXPECT_EQ(lecturas, 1);
    EXPECT_EQ(columna(*l, "Codigo").size(), 2);

    struct Paso
    {
        const char *texto;
        bool busca;
        // The reads expected from the step, with -1 for "not checked", and the rows listed after
        // it.
        int lecturas, filas;
    };
    // Each step starts from what the one before left. "Mutua" narrows to one row, so typing "Mutu"
    // must read once to get both back; by "Mut" they are already there and nothing is read.
    const Paso pasos[] = {
        {"M", false, 0, 2},     // nothing narrowed: nothing to read again
        {"Mutua", true, -1, 1}, // the search reads its rows
        {"Mutu", false, 1, 2},  // typing after it shows every row again
        {"Mut", false, 0, 2},   // and once shown, typing reads nothing
        {"Aseg", true, -1, 1},  // a search from every row
        {"zzz", true, -1, 2},   // nothing found: every row again
    };
    // Chosen before the loop, and the counter is cleared at each step, so whatever the change of
    // mode reads is not charged to the first one.
    l->CambiaModo("Compañía");
    for (const Paso &p : pasos) {
        lecturas = 0;
        l->EditBus->setText(p.texto);
        if (p.busca)
            l->Busca();
        else
            emit l->EditBus->textEdited(p.texto);
        // Checked before columna walks the rows, so that reads caused by the walk cannot be
        // counted.
        if (p.lecturas >= 0)
            EXPECT_EQ(lecturas, p.lecturas) << p.texto;
        EXPECT_EQ(columna(*l, "Codigo").size(), p.filas) << p.texto;
    }
}

TEST_P(FormVenListaTest, ImprimeSoloLasFilasListadas)
{
    test::compania(1, "Aseguradora Norte");
    test::compania(2, "Aseguradora Sur");
    test::compania(3, "Mutua Central");
    TFormVenLista *l = abre("ActionCompania");
    ASSERT_TRUE(l);
    ASSERT_TRUE(busca(*l, "Compañía", "Aseguradora"));
    // The filter carries the codes of the rows listed, and the printed report is limited by it.
    // Company 3 is in the table but not in the search, so it must be missing from both.
    EXPECT_EQ(l->FiltroCodigos().values, QVariantList({qint64(1), qint64(2)}));
    QTemporaryDir dir;
    const QString pdf = dir.filePath("lista.pdf");
    // Set up before the action runs, because execute opens the dialog and this is what operates
    // it. It takes the second model and the last destination, and answers the request for a file
    // name with a path in the temporary folder.
    test::alMostrarse<TFormImprimir>([&](TFormImprimir &d) {
        d.ListBoxMod->setCurrentRow(1);
        d.ComboBoxDes->setCurrentIndex(d.ComboBoxDes->count() - 1);
        d.PideArchivoPdf = [&](QWidget *, const QString &) { return pdf; };
        d.ButtonEnviar->click();
    });
    l->ActionImprimir->execute();
    // The text is read back from the PDF, so the check covers what was really printed and not just
    // the filter.
    const QString texto = test::textoPdf(pdf);
    EXPECT_TRUE(texto.contains("Aseguradora Norte")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("Aseguradora Sur"));
    EXPECT_FALSE(texto.contains("Mutua Central"));
}

TEST_P(FormVenListaTest, PermisosYAltaDesdeUnaInstalacionNueva)
{
    // Only the right to open: no Nuevo, no Imprimir.
    test::permisos(1, {16});
    TFormVenLista *l = abre("ActionCompania");
    ASSERT_TRUE(l);
    EXPECT_FALSE(l->ActionNuevo->isVisible());
    EXPECT_TRUE(l->ActionAbrir->isVisible());
    EXPECT_FALSE(l->ActionImprimir->isVisible());
    EXPECT_FALSE(l->ActionEnviar->isVisible());
    EXPECT_TRUE(l->ActionActualizar->isVisible());
    // Closed so that the next request builds a new list under the new rights; a list still open
    // would simply come forward.
    l->close();
    test::espera();

    // Every right, no insurer yet: Nuevo opens the insurer window for the first one.
    permisos(kPermisoTotal);
    l = abre("ActionCompania");
    ASSERT_TRUE(l);
    EXPECT_TRUE(l->ActionNuevo->isVisible());
    EXPECT_TRUE(l->tabla().IsEmpty());
    l->ActionNuevo->execute();
    test::espera();
    // Must hold before first() is called on the list, which is not valid when it is empty.
    ASSERT_EQ(VentanasRegistro().size(), 1);
    auto *cia = dynamic_cast<TFormCompania *>(VentanasRegistro().first());
    ASSERT_TRUE(cia);
    EXPECT_EQ(cia->Mas->State(), db::DatasetState::Insert);
    const QString carpeta = QStringLiteral(TRAMONTA_BINARY_DIR "/shots");
    QDir().mkpath(carpeta);
    l->grab().save(carpeta + "/FormVenCompaniaLista.png");
}

// A list opened before a record was made elsewhere shows it after Actualizar, and when it
// comes forward again after a save; an empty list too.
TEST_P(FormVenListaTest, RegistroCreadoDespuesApareceAlActualizarYAlVolver)
{
    // One list of each sort: the companies come from a table and show their rows at once, the
    // clients from a query that stays empty until something is searched.
    for (const char *accion : {"ActionCompania", "ActionCliente"}) {
        SCOPED_TRACE(accion);
        TFormVenLista *l = abre(accion);
        ASSERT_TRUE(l);
        // Without this the client list would have no search to repeat, and the new record could
        // not appear.
        if (l->EsConsulta())
            l->CambiaModo("(Todos)");
        EXPECT_TRUE(l->datos().IsEmpty());
        if (QString(accion) == "ActionCompania")
            test::compania(1, "Aseguradora Norte");
        else
            test::cliente({.apellidos = "Pérez Gil", .nombre = "Eva"});
        // The record was written behind the list's back, so it is the explicit refresh that brings
        // it in.
        l->Actualizar();
        EXPECT_EQ(columna(*l, "Codigo"), QStringList{"1"});

        // Another record saved while another window is in front.
        QMdiSubWindow *s = ui::mdiSubWindowOf(l);
        ASSERT_TRUE(s);
        // Gives the MDI area something else to put in front. Coming back to the list is then a
        // real activation, and that is what must refresh it.
        auto *otra = inicio->MDIArea->addSubWindow(new QWidget);
        otra->show();
        inicio->MDIArea->setActiveSubWindow(otra);
        test::espera();
        if (QString(accion) == "ActionCompania")
            test::compania(2, "Aseguradora Sur");
        else
            test::cliente({.apellidos = "Zamora", .nombre = "Luis"});
        inicio->MDIArea->setActiveSubWindow(s);
        test::espera();
        // Two rows without a call to Actualizar: the return to the front was enough.
        EXPECT_EQ(columna(*l, "Codigo").size(), 2);

        // Another saved from a dialog over the program while the list stays in front.
        QWidget dialogo;
        dialogo.show();
        QApplication::setActiveWindow(&dialogo);
        test::espera();
        if (QString(accion) == "ActionCompania")
            test::compania(3, "Aseguradora Este");
        else
            test::cliente({.apellidos = "Abad", .nombre = "Rosa"});
        dialogo.close();
        QApplication::setActiveWindow(inicio.get());
        test::espera();
        EXPECT_EQ(columna(*l, "Codigo").size(), 3);
        // Both windows go, so the second round starts with none left over from the first.
        otra->close();
        l->close();
        test::espera();
    }
}

TEST_P(FormVenListaTest, ProductosYMandatosPorElNombreMasCercano)
{
    test::compania(1, "Aseguradora Norte");
    test::compania(2, "Mutua Central");
    test::producto(10, "Hogar", 1);
    test::producto(11, "Auto", 2);
    test::producto(12, "Comercio", 2);
    TFormVenLista *p = abre("ActionProducto");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->ComboBoxBus->currentText(), "Producto");
    // Products are searched here by the name of their company, which is held in another table.
    // "Mutua" is company 2, and its products are 11 and 12.
    EXPECT_TRUE(busca(*p, "Compañía", "Mutua"));
    EXPECT_EQ(columna(*p, "Codigo"), QStringList({"11", "12"}));
    EXPECT_EQ(columna(*p, "CompaniaNombre"), QStringList({"Mutua Central", "Mutua Central"}));

    sql("INSERT INTO Cliente (Codigo, Cliente) VALUES (5, 'García Pérez, Ana')");
    sql("INSERT INTO Cliente (Codigo, Cliente) VALUES (6, 'López Ruiz, Juan')");
    sql("INSERT INTO CliMan (IDClienteMandato, IDCliente, ClienteMandato, Cancelado) "
        "VALUES (1, 5, 'ES12 N19', 0)");
    sql("INSERT INTO CliMan (IDClienteMandato, IDCliente, ClienteMandato, Cancelado) "
        "VALUES (2, 6, 'ES34 SEPA', 1)");
    TFormVenLista *m = abre("ActionClienteMandato");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->ComboBoxBus->currentText(), "Cliente");
    EXPECT_FALSE(m->ActionImprimir->isVisible());
    // "Lop" finds "López": the accent does not count in the comparison. The mandate is reached
    // through its client, and the stored 1 in Cancelado is shown as "Sí".
    EXPECT_TRUE(busca(*m, "Cliente", "Lop"));
    EXPECT_EQ(columna(*m, "IDClienteMandato"), QStringList({"2"}));
    EXPECT_EQ(columna(*m, "ClienteNombre"), QStringList({"López Ruiz, Juan"}));
    EXPECT_EQ(columna(*m, "CanceladoNombre"), QStringList({"Sí"}));
}

TEST_P(FormVenListaTest, ClientesVaciaHastaBuscarPorPalabrasONumero)
{
    sql("INSERT INTO Cliente (Codigo, Cliente, Nif, Direccion, Email) VALUES "
        "(1, 'Garcia Lopez, Juan', '12345678Z', 'Mayor 1', 'juan@correo.es')");
    sql("INSERT INTO Cliente (Codigo, Cliente, Nif, Direccion) VALUES "
        "(2, 'Perez Ruiz, Ana', 'B12000000', 'Plaza Juan XXIII')");
    sql("INSERT INTO Cliente (Codigo, Cliente, Nif) VALUES (3, 'O''Brien, Mary', 'X1234567L')");
    TFormVenLista *l = abre("ActionCliente");
    ASSERT_TRUE(l);
    EXPECT_EQ(l->windowTitle(), "Clientes");
    EXPECT_EQ(l->ComboBoxBus->currentText(), "Nombre/Nif/Marca/Tel/Mov/Fax/Correo/Dirección");
    EXPECT_EQ(l->LabelCriterio->text(),
              "Escriba Nombre/Nif/Marca/Tel/Mov/Fax/Correo/Dirección y pulse 'Intro'");
    // Unlike the table lists, this one reads nothing on opening, so there is no row to open and
    // the action is disabled.
    EXPECT_FALSE(l->consulta().Active());
    EXPECT_FALSE(l->ActionAbrir->isEnabled());

    struct Caso
    {
        const char *modo, *texto;
        QStringList codigos;
    };
    // Each word has to be found somewhere in the client, in any order: "juan garcia" drops client
    // 2, who has "Juan" in the address but no "garcia". Quotes keep a phrase together, so "ruiz,
    // ana" is looked for as one piece.
    const Caso casos[] = {
        {"Nombre/Nif/Marca/Tel/Mov/Fax/Correo/Dirección", "juan", {"1", "2"}}, // name, address
        {"Nombre/Nif/Marca/Tel/Mov/Fax/Correo/Dirección", "juan garcia", {"1"}},
        {"Nombre/Nif/Marca/Tel/Mov/Fax/Correo/Dirección", "\"ruiz, ana\"", {"2"}},
        {"Nombre/Nif/Marca/Tel/Mov/Fax/Correo/Dirección", "b12", {"2"}},    // NIF prefix
        {"Nombre/Nif/Marca/Tel/Mov/Fax/Correo/Dirección", "correo", {"1"}}, // inside e-mail
        {"Nombre/Nif/Marca/Tel/Mov/Fax/Correo/Dirección", "o'brien", {"3"}},
        {"Nº cliente", "2", {"2"}},
    };
    for (const Caso &c : casos) {
        EXPECT_TRUE(busca(*l, c.modo, c.texto)) << c.texto;
        EXPECT_EQ(columna(*l, "Codigo"), c.codigos) << c.texto;
        EXPECT_TRUE(l->ActionAbrir->isEnabled());
    }
    // A number mode turns text into 0, which no client has; a blank text does nothing.
    mensajes.clear();
    EXPECT_FALSE(busca(*l, "Nº cliente", "1 OR 1=1"));
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].text, "No se han encontrado clientes para el argumento especificado.");
    // A failed search closes the query and leaves the list empty, where a table list would go back
    // to showing all its rows.
    EXPECT_FALSE(l->consulta().Active());
    mensajes.clear();
    EXPECT_FALSE(busca(*l, "Nombre/Nif/Marca/Tel/Mov/Fax/Correo/Dirección", "   "));
    EXPECT_TRUE(mensajes.empty());
    // A date that is not one says so and lists nothing.
    EXPECT_FALSE(busca(*l, "Fecha alta", "31/02/2024"));
    EXPECT_FALSE(l->consulta().Active());
    // "(Todos)" lists every client by name at once and hides the search text.
    l->CambiaModo("(Todos)");
    EXPECT_FALSE(l->EditBus->isVisibleTo(l));
    // The order is by name and not by code: Garcia, O'Brien, Perez gives 1, 3, 2. The filter
    // checked next keeps that same order.
    EXPECT_EQ(columna(*l, "Codigo"), QStringList({"1", "3", "2"}));
    EXPECT_EQ(l->FiltroCodigos().values, QVariantList({qint64(1), qint64(3), qint64(2)}));
}

TEST_P(FormVenListaTest, PatrimoniosPorTipoYDuplicar)
{
    sql("INSERT INTO Cliente (Codigo, Cliente) VALUES (1, 'Garcia Lopez, Juan')");
    sql("INSERT INTO Patrimo (IDPatrimonio, IDCliente, Tipo, Estado, Patrimonio, MatRef) VALUES "
        "(1, 1, 'V', 'A', 'Turismo gris', '1234ABC')");
    sql("INSERT INTO Patrimo (IDPatrimonio, IDCliente, Tipo, Estado, Patrimonio) VALUES "
        "(2, 1, 'P', 'A', 'Juan')");
    TFormVenLista *l = abre("ActionPatrimonioLista");
    ASSERT_TRUE(l);
    EXPECT_EQ(l->ComboBoxBus->currentText(), "Patrimonio/Matrícula/Referencia/Dirección");
    EXPECT_FALSE(l->ActionImprimir->isVisible());
    auto *duplicar = l->findChild<ui::Action *>("ActionDuplicar");
    ASSERT_TRUE(duplicar);
    // Nothing is listed yet, so there is no current row to duplicate.
    EXPECT_FALSE(duplicar->isEnabled());
    // The word typed stands for the stored letter: "vehículo" becomes V, which only the first row
    // has.
    EXPECT_TRUE(busca(*l, "Tipo (Inmueble/Vehículo/Persona/...)", "vehículo"));
    EXPECT_EQ(columna(*l, "IDPatrimonio"), QStringList({"1"}));
    EXPECT_EQ(columna(*l, "TipoNombre"), QStringList({"Vehículo"}));
    EXPECT_TRUE(duplicar->isEnabled());
    EXPECT_TRUE(busca(*l, "Cliente/Propietario", "garcia"));
    EXPECT_EQ(columna(*l, "ClienteNombre").size(), 2);
    // Reading the column left the dataset at its end, so the row is located explicitly. Landing on
    // it is enough to make the action look at its type, P, and switch itself off.
    ASSERT_TRUE(l->consulta().Locate("IDPatrimonio", 2));
    EXPECT_FALSE(duplicar->isEnabled()); // a person is not duplicated
    mensajes.clear();
    // No type goes by this text, so the search fails with one message instead of listing
    // everything.
    EXPECT_FALSE(busca(*l, "Tipo (Inmueble/Vehículo/Persona/...)", "xyz"));
    EXPECT_EQ(mensajes.size(), 1u);
    // The text is in none of the names; it matches the start of the reference 1234ABC.
    EXPECT_TRUE(busca(*l, "Patrimonio/Matrícula/Referencia/Dirección", "1234"));
    EXPECT_EQ(columna(*l, "IDPatrimonio"), QStringList({"1"}));
}

TEST_P(FormVenListaTest, ColaboradoresPorEstadoYTodos)
{
    sql("INSERT INTO Subagent (Codigo, Subagente, Estado, Comision) VALUES "
        "(1, 'Oficina', 'A', 'N')");
    sql("INSERT INTO Subagent (Codigo, Subagente, Estado, Comision) VALUES "
        "(5, 'Luis Perez', 'C', 'G')");
    TFormVenLista *l = abre("ActionAgente");
    ASSERT_TRUE(l);
    EXPECT_EQ(l->windowTitle(), "Colaboradores (Subagentes y cobradores)");
    EXPECT_TRUE(busca(*l, "Estado (Activo/Mantenimiento/Cancelado)", "cancelado"));
    EXPECT_EQ(columna(*l, "Codigo"), QStringList({"5"}));
    // The G stored in Comision is shown as its word, as the other coded columns are.
    EXPECT_EQ(columna(*l, "ComisionNombre"), QStringList({"Grupo"}));
    EXPECT_TRUE(busca(*l, "Nombre/Nif/Marca/Tel/Mov/Fax/Correo/Dirección", "perez"));
    EXPECT_EQ(columna(*l, "Codigo"), QStringList({"5"}));
    l->CambiaModo("(Todos)");
    // By name again: Luis Perez, code 5, comes before Oficina, code 1.
    EXPECT_EQ(columna(*l, "Codigo"), QStringList({"5", "1"}));
    l->show();
    test::espera();
    const QString carpeta = QStringLiteral(TRAMONTA_BINARY_DIR "/shots");
    QDir().mkpath(carpeta);
    l->grab().save(carpeta + "/FormVenColaboradorLista.png");
}

TEST_P(FormVenListaTest, ListasDePersonasYEmpresasConSusInformes)
{
    const struct
    {
        const char *accion, *titulo;
    } listas[] = {{"ActionProveedor", "Proveedores"},
                  {"ActionInspector", "Inspector"},
                  {"ActionPerito", "Peritos"},
                  {"ActionTaller", "Talleres y empresas de servicios"}};
    for (const auto &l : listas) {
        // The lists stay open from one round to the next, so this relies on abre returning the one
        // opened last.
        TFormVenLista *v = abre(l.accion);
        ASSERT_TRUE(v) << l.accion;
        // The title is a plain char array in the table above, so its UTF-8 is converted explicitly
        // before the comparison.
        EXPECT_EQ(v->windowTitle(), QString::fromUtf8(l.titulo));
        EXPECT_TRUE(v->ActionImprimir->isVisible()) << l.accion;
        EXPECT_TRUE(v->ActionNuevo->isVisible()) << l.accion;
    }
}

TRAMONTA_APP_TEST_SUITE(FormVenListaTest);

} // namespace
