/*
 * Follows the detail tabs of the client window, such as mandates, assets and documents, together
 * with its task list and the map of the address. Rows are put straight into the tables,
 * AbreCliente opens the window, and a test then switches tabs of PageControlDet or calls a command
 * of the window. The captions carry their counts from the start, whereas the queries of the tabs
 * open when a tab is shown, so contents and row actions are checked after the switch. Questions
 * are answered from respuestas, and their texts end up in mensajes.
 */
#include "clients/FormCliente.h"

#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Registros.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/sys/IniFile.h"
#include "platform/ui/Action.h"
#include "platform/ui/DBGrid.h"
#include "support/DatosClientes.h"
#include "support/PaginasRejilla.h"
#include "support/VentanasTest.h"
#include "ui/ListaTareas.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QImage>
#include <QTabWidget>
#include <QTextBrowser>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

using test::espera;

using test::Navegador;

class FormClientePestanasTest : public test::MdiTest
{
protected:
    std::vector<int> areas() const override { return {15, 59, 64, 67, 114}; }
    TFormCliente *abre(int codigo)
    {
        AbreCliente(codigo);
        return MdiTest::ultima<TFormCliente>();
    }
    // An action that is not found counts as not enabled, so a false result alone does not tell the
    // two apart.
    static bool habilitada(QWidget *f, const char *nombre)
    {
        auto *a = f->findChild<ui::Action *>(QString::fromLatin1(nombre));
        return a && a->isEnabled();
    }
    static QString pestana(TFormCliente *f, QWidget *p)
    {
        return f->PageControlDet->tabText(f->PageControlDet->indexOf(p));
    }
    // The id is also the day of January 2025, so it must lie between 1 and 31, and a higher id is
    // a newer task. The user is both owner and assignee, and a link other than 0 keeps the task
    // out of the client's own list.
    void tarea(int id, int cliente, int usuario, int enlace, const QString &texto)
    {
        DApp->Base().exec("INSERT INTO tblTarea (IDTarea, Tarea, FechaHoraInicio, IDUsuario, "
                          "IDUsuario1, Estado, IDEnlace, ID, IDCliente) "
                          "VALUES (:i, :t, :f, :u, :u, 'P', :e, 0, :c)",
                          {{"i", id},
                           {"t", texto},
                           {"f", QDateTime(QDate(2025, 1, id), QTime(9, 30))},
                           {"u", usuario},
                           {"e", enlace},
                           {"c", cliente}});
    }
};

TEST_P(FormClientePestanasTest, CuentasEnPestanasYListasAlMostrarse)
{
    const int cli = test::cliente({.apellidos = "Contado"});
    test::mandato({.cliente = cli});
    test::mandato({.cliente = cli, .cancelado = true});
    test::patrimonio({.cliente = cli, .tipo = "E", .matRef = "7BA-1-23"});
    test::documento(1, 1, cli, "DNI");
    test::documento(2, 1, cli, "Carné", QDateTime(QDate(2024, 6, 1), QTime(9, 0)));
    // The same owner number under another kind, 8 and not 1, is not this client's document; the
    // archive caption therefore counts 2 of the 3.
    test::documento(3, 8, cli, "De una póliza con el mismo número");
    test::comunicado(1, "Cli", cli);
    const int vacio = test::cliente({.apellidos = "Sin nada"});

    TFormCliente *f = abre(cli);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(pestana(f, f->TabSheetOtros), "&1 Otros");
    EXPECT_EQ(pestana(f, f->TabSheetMandatos), "&2 Mandatos bancarios (2)");
    EXPECT_EQ(pestana(f, f->TabSheetPatrimonio), "&3 Patrimonio (1)");
    EXPECT_EQ(pestana(f, f->TabSheetArchivex), "&5 Archivex (2)");
    EXPECT_EQ(pestana(f, f->TabSheetComunicados), "&6 Comunicados (1)");
    // Nothing is read before its tab shows.
    EXPECT_FALSE(f->qMan->Active());
    EXPECT_FALSE(f->qPat->Active());
    // With the list unread there is no current mandate, so its row actions are off until the tab
    // is shown.
    EXPECT_FALSE(habilitada(f, "ActionMandatoAbrir"));

    f->PageControlDet->setCurrentWidget(f->TabSheetPatrimonio);
    ASSERT_TRUE(f->qPat->Active());
    EXPECT_EQ(f->qPat->FieldByName("TipoNombre").AsString(), "Embarcación");
    EXPECT_EQ(f->qPat->FieldByName("EstadoNombre").AsString(), "Activo");
    EXPECT_TRUE(habilitada(f, "ActionPatrimonioAbrir"));
    EXPECT_TRUE(habilitada(f, "ActionPatrimonioDuplicar"));
    f->PageControlDet->setCurrentWidget(f->TabSheetArchivex);
    ASSERT_TRUE(f->qDoc->Active());
    EXPECT_EQ(f->qDoc->FieldByName("Documento").AsString(), "Carné"); // newest first

    f->PageControlDet->setCurrentWidget(f->TabSheetMandatos);
    ASSERT_TRUE(f->qMan->Active());
    for (const char *a : {"ActionMandatoAbrir", "ActionMandatoEliminar", "ActionMandatoEnviar"})
        EXPECT_TRUE(habilitada(f, a)) << a;

    // No mandates: a count of 0, the row actions off, "Nuevo" still there.
    TFormCliente *g = abre(vacio);
    EXPECT_EQ(pestana(g, g->TabSheetMandatos), "&2 Mandatos bancarios (0)");
    g->PageControlDet->setCurrentWidget(g->TabSheetMandatos);
    for (const char *a : {"ActionMandatoAbrir", "ActionMandatoEliminar", "ActionMandatoEnviar",
                          "ActionMandatoCancelar"})
        EXPECT_FALSE(habilitada(g, a)) << a;
    EXPECT_TRUE(habilitada(g, "ActionMandatoNuevo"));

    // A client being entered: the tabs hidden and their captions without counts.
    NuevoCliente();
    TFormCliente *n = MdiTest::ultima<TFormCliente>();
    EXPECT_EQ(pestana(n, n->TabSheetMandatos), "&2 Mandatos bancarios");
    EXPECT_EQ(pestana(n, n->TabSheetPatrimonio), "&3 Patrimonio");
    // The page is hidden and not removed, so it can still be found by its widget; there is no
    // saved client yet for its rows to belong to.
    EXPECT_FALSE(
        n->PageControlDet->isTabVisible(n->PageControlDet->indexOf(n->TabSheetPatrimonio)));
}

TEST_P(FormClientePestanasTest, MandatoEnUsoNoSeEliminaYCancelarLoMarca)
{
    const int cli = test::cliente({.apellidos = "Con mandato"});
    const int usado = test::mandato({.cliente = cli});
    auto &b = DApp->Base();
    // Two tables name the mandate, and the refusal lists both without asking a question first.
    b.exec("INSERT INTO Poliza (Codigo, Tomador, IDClienteMandato) VALUES (1, :c, :m)",
           {{"c", cli}, {"m", usado}});
    b.exec("INSERT INTO RecBanD (RecBan, Recibo, IDClienteMandato) VALUES (1, 1, :m)",
           {{"m", usado}});
    TFormCliente *f = abre(cli);
    f->PageControlDet->setCurrentWidget(f->TabSheetMandatos);
    f->MandatoEliminar();
    EXPECT_EQ(textos(),
              QStringList{"Operación cancelada. El mandato seleccionado está relacionado con "
                          "registros en:\r\r\t· Propuestas pólizas.\r\t· Remesas de banco.\r\r"
                          "Para eliminar el registro seleccionado, tendrá que eliminar primero "
                          "los registros relacionados."});
    EXPECT_EQ(CuentaFilas("CliMan"), 1);

    // Cancelling: asked by its number, written, and not offered again.
    mensajes.clear();
    // The answer for the next question box is left in respuestas, so it is set before the call
    // that asks.
    respuestas = {ui::Yes};
    ASSERT_TRUE(habilitada(f, "ActionMandatoCancelar"));
    f->MandatoCancelar();
    EXPECT_EQ(textos(),
              QStringList{QStringLiteral("¿Cancelar Mandato bancario <Nº%1>?").arg(usado)});
    EXPECT_NE(LeeEntero("CliMan", "IDClienteMandato", usado, "Cancelado"), 0);
    ASSERT_TRUE(f->qMan->Active());
    EXPECT_EQ(f->qMan->FieldByName("Cancelado").DisplayText(), "Sí");
    EXPECT_FALSE(habilitada(f, "ActionMandatoCancelar"));

    // A free mandate goes after its question.
    b.exec("DELETE FROM RecBanD");
    // The mandate, cancelled by now, can be removed once both rows that name it are gone; being
    // cancelled does not prevent it.
    b.exec("DELETE FROM Poliza");
    mensajes.clear();
    respuestas = {ui::Yes};
    f->MandatoEliminar();
    EXPECT_EQ(textos(), QStringList{"Se va a eliminar el mandato seleecionado. ¿Continuar?"});
    EXPECT_EQ(CuentaFilas("CliMan"), 0);
    EXPECT_EQ(pestana(f, f->TabSheetMandatos), "&2 Mandatos bancarios (0)");
}

TEST_P(FormClientePestanasTest, TareasPropiasDelClienteYSoloSuDuenoLasElimina)
{
    auto &b = DApp->Base();
    b.exec("INSERT INTO Usuario (Codigo, Nombre) VALUES (2, 'Marta')");
    const int cli = test::cliente({.apellidos = "Con tareas"});
    tarea(1, cli, UsuarioActual, 0, "Llamar");
    tarea(2, cli, 2, 0, "Visitar");
    tarea(3, cli, UsuarioActual, 1, "De una póliza"); // listed in the policy's window
    TFormCliente *f = abre(cli);
    ASSERT_TRUE(f->Tareas->Tabla->Active());
    // Task 3 has link 1 and stays out, which leaves tasks 1 and 2.
    EXPECT_EQ(f->Tareas->Tabla->RecordCount(), 2);
    // Newest first; start, assignee and state one under the other in one cell, between
    // number and text.
    ui::DBGrid *g = f->Tareas->Rejilla;
    QAbstractItemModel *m = g->model();
    ASSERT_EQ(m->columnCount(), 3);
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), "Fecha hora inicio");
    EXPECT_EQ(m->index(0, 1).data().toString(), "02/01/2025 09:30\nMarta\nPendiente");
    EXPECT_EQ(m->index(0, 2).data().toString(), "Visitar");
    EXPECT_EQ(m->index(1, 2).data().toString(), "Llamar");
    EXPECT_GE(g->rowHeight(0), 3 * g->fontMetrics().lineSpacing());

    // Elimina works on the current row of the table, so Locate chooses the task first. Task 2
    // belongs to user 2 and is refused without a question; task 1 belongs to the current user and
    // goes after a Yes.
    ASSERT_TRUE(f->Tareas->Tabla->Locate("IDTarea", 2));
    EXPECT_FALSE(f->Tareas->Elimina());
    EXPECT_EQ(textos(), QStringList{"La tarea 'Visitar' es propiedad del usuario 'Marta' y no "
                                    "puede ser eliminada."});
    ASSERT_TRUE(f->Tareas->Tabla->Locate("IDTarea", 1));
    mensajes.clear();
    respuestas = {ui::Yes};
    EXPECT_TRUE(f->Tareas->Elimina());
    EXPECT_EQ(textos(), QStringList{"Se va a eliminar la tarea 'Llamar'. ¿Continuar?"});
    EXPECT_EQ(CuentaFilas("tblTarea"), 2);
}

// The assignee's name on every page of a long task list, empty where the user is gone; a
// page costs no statement per task. A user changed in a task is looked up at once.
TEST_P(FormClientePestanasTest, TareasConElNombreDelAsignadoEnCadaPagina)
{
    db::Transaction datos(DApp->Base()); // the fixture's rows in one commit
    auto &b = DApp->Base();
    b.exec("INSERT INTO Usuario (Codigo, Nombre) VALUES (2, 'Marta')");
    b.exec("INSERT INTO Usuario (Codigo, Nombre) VALUES (3, 'Jorge')");
    const int cli = test::cliente({.apellidos = "Muy ocupado"});
    const int n = 140;
    // Indexed by i % 3, in step with the user number i % 3 + 2 written below: 0 is user 2, Marta;
    // 1 is user 3, Jorge; 2 is user 4, who does not exist.
    const QString usuarios[] = {"Marta", "Jorge", ""};
    for (int i = 1; i <= n; ++i)
        b.exec("INSERT INTO tblTarea (IDTarea, Tarea, FechaHoraInicio, IDUsuario, IDUsuario1, "
               "Estado, IDEnlace, ID, IDCliente) VALUES (:i, :t, :f, 2, :u, 'G', 0, 0, :c)",
               {{"i", i},
                {"t", QStringLiteral("Tarea %1").arg(i)},
                {"f", QDateTime(QDate(2025, 1, 1).addDays(i), QTime(8, 15))},
                {"u", i % 3 + 2}, // 4: a user gone
                {"c", cli}});
    datos.commit();
    TFormCliente *f = abre(cli);
    ASSERT_TRUE(f->Tareas->Tabla->Active());
    ui::DBGrid &g = *f->Tareas->Rejilla;
    {
        // The counter watches the statements while it lives, and the block ends it before the rows
        // are compared. Reading all 140 tasks has to take fewer than 10, which leaves room for the
        // pages but not for a lookup per task.
        test::CuentaSentencias c(b);
        ASSERT_EQ(test::LeeHastaElFinal(g), n);
        EXPECT_LT(c.total, 10) << "una sentencia por tarea";
    }
    for (int r = 0; r < n; ++r) {
        // Row 0 is task 140: 140 days after 1 January is 21/05/2025, and 140 % 3 is 2, so the line
        // of the name is empty between date and state.
        const int i = n - r; // newest first
        EXPECT_EQ(test::Celda(g, r, 1), QDate(2025, 1, 1).addDays(i).toString("dd/MM/yyyy") +
                                            " 08:15\n" + usuarios[i % 3] + "\nGestionándose")
            << "tarea " << i;
    }

    db::Table &t = *f->Tareas->Tabla;
    ASSERT_TRUE(t.Locate("IDTarea", 3)); // assigned to Marta
    t.Edit();
    // User 4 does not exist and gives an empty name, 3 gives Jorge. The owner's name hangs on
    // another column and stays Marta, and Cancel undoes the number together with the looked-up
    // name.
    t.FieldByName("IDUsuario1").SetAsInteger(4);
    EXPECT_EQ(t.FieldByName("UsuarioAsignado").AsString(), "");
    t.FieldByName("IDUsuario1").SetAsInteger(3);
    EXPECT_EQ(t.FieldByName("UsuarioAsignado").AsString(), "Jorge");
    EXPECT_EQ(t.FieldByName("UsuarioPropietario").AsString(), "Marta");
    t.Cancel();
    EXPECT_EQ(t.FieldByName("UsuarioAsignado").AsString(), "Marta");
}

TEST_P(FormClientePestanasTest, MapaConLaDireccionCodificadaYSoloWeb)
{
    auto &b = DApp->Base();
    // The lists of places are emptied so that the codes inserted next are free and the names in
    // the address come from this test.
    for (const char *t : {"tblPais", "Provinci", "Poblacio"})
        b.exec(QStringLiteral("DELETE FROM %1").arg(t));
    b.exec("INSERT INTO tblPais (IDPais, Pais) VALUES (34, 'España')");
    b.exec("INSERT INTO Provinci (Codigo, Provincia, IDPais) VALUES (28, 'Madrid', 34)");
    b.exec("INSERT INTO Poblacio (Codigo, Provincia, Postal, Poblacion) "
           "VALUES (10, 28, '28001', 'Madrid')");
    const int cli = test::cliente({.apellidos = "Con mapa"});
    b.exec("UPDATE Cliente SET Via = 'CL', Direccion = 'Peñas & Co, 3', Postal = '28001', "
           "IDPais = 34, Provincia = 28, Poblacion = 10 WHERE Codigo = :c",
           {{"c", cli}});
    // Declared before the map is asked for, it records the opened addresses in abiertas, where the
    // test can count and read them.
    Navegador navegador;
    TFormCliente *f = abre(cli);
    // The parts go in the order street type, street, postcode, town, province, country. Each is
    // percent-encoded on its own and then joined with a bare plus: the & of the street becomes %26
    // and so does not start a new parameter. Madrid comes twice, as town and as province.
    const QString esperada = "https://www.google.com/maps/search/?api=1&query="
                             "CL+Pe%C3%B1as%20%26%20Co%2C%203+28001+Madrid+Madrid+Espa%C3%B1a";
    EXPECT_EQ(f->MapaDireccion(false), esperada);
    ASSERT_EQ(navegador.abiertas.size(), 1);
    EXPECT_EQ(navegador.abiertas.first().toString(QUrl::FullyEncoded), esperada);
    // Split at the equals signs, the query has api as section 0, 1&query as section 1 and the
    // whole address as section 2.
    EXPECT_EQ(navegador.abiertas.first().query(QUrl::FullyDecoded).section('=', 2),
              "CL+Peñas & Co, 3+28001+Madrid+Madrid+España");

    // The mailing address is empty: its own message, nothing opened.
    EXPECT_TRUE(f->MapaDireccion(true).isEmpty());
    EXPECT_EQ(textos(), QStringList{"No se puede mostrar mapa, dirección de correo incompleta."});

    // A service address that is not a web page opens nothing.
    sys::IniFile ini(ArchivoConfiguracion());
    ini.writeString("Aplicacion", "ServicioMapas", "file:///usr/bin");
    // The setting has to be in the file before the window asks for the map service again.
    ini.flush();
    EXPECT_TRUE(f->MapaDireccion(false).isEmpty());
    EXPECT_EQ(navegador.abiertas.size(), 1);
}

TEST_P(FormClientePestanasTest, CapturaDeCadaPestana)
{
    auto &b = DApp->Base();
    b.exec("INSERT INTO Usuario (Codigo, Nombre) VALUES (2, 'Marta')");
    const int cli = test::cliente({.apellidos = "García López", .nombre = "Ana"});
    test::mandato({.cliente = cli});
    test::mandato({.cliente = cli, .tipo = 4, .cancelado = true});
    test::patrimonio({.cliente = cli, .tipo = "V", .matRef = "1234BCD"});
    test::patrimonio({.cliente = cli, .tipo = "I", .patrimonio = "Vivienda habitual"});
    test::documento(1, 1, cli, "DNI");
    test::comunicado(1, "Cli", cli, "Renovación de su póliza de hogar");
    tarea(1, cli, 2, 0, "Llamar para revisar el seguro de hogar");
    TFormCliente *f = abre(cli);
    QMdiSubWindow *s = ventanas().first();
    // A fixed size keeps the pictures comparable and gives the check for cut labels the same room
    // on each run.
    s->resize(1400, 900);
    const QString dir = QApplication::applicationDirPath() + "/../shots";
    QDir().mkpath(dir);
    for (QWidget *p : {f->TabSheetOtros, f->TabSheetMandatos, f->TabSheetPatrimonio,
                       f->TabSheetArchivex, f->TabSheetComunicados}) {
        f->PageControlDet->setCurrentWidget(p);
        // Layout and painting take place in the event loop, so it runs before the window is
        // grabbed.
        espera();
        const QImage img = s->grab().toImage();
        EXPECT_FALSE(img.isNull());
        EXPECT_TRUE(test::RotulosCortados(s).isEmpty())
            << test::RotulosCortados(s).join(", ").toStdString();
        // The tab's index goes into the file name, giving one picture per tab; one dialect writes
        // them, so runs do not replace each other's files.
        if (GetParam() == db::Dialect::SQLite)
            img.save(dir + "/FormCliente_" + QString::number(f->PageControlDet->indexOf(p)) +
                     ".png");
    }
}

TRAMONTA_APP_TEST_SUITE(FormClientePestanasTest);

} // namespace
