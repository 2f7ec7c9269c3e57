// The policy link window: members and their premium in force, new links and their codes,
// deleting, one window per link, printing; and the links' list opened from the main window.

#include "policies/FormPolizaVinculo.h"

#include "core/Acciones.h"
#include "core/DApp.h"
#include "core/Permisos.h"
#include "core/inicio/FormInicio.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/Action.h"
#include "platform/ui/DBEdit.h"
#include "support/DatosClientes.h"
#include "support/DatosRecibos.h"
#include "support/VentanasTest.h"
#include "ui/FormImprimir.h"
#include "ui/FormLisBusca.h"
#include "ui/FormVenLista.h"
#include "ui/Modal.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <deque>
#include <gtest/gtest.h>

namespace {

using test::espera;

// Fixture for the link window. Rows are seeded straight into the tables, windows open inside the
// main window's MDI area, and dialogs are driven by functions queued in modales before the action
// that opens them. A test that needs policies calls datos() first; one that needs only links can
// go straight to vinculo().
class FormPolizaVinculoTest : public test::InicioTest
{
protected:
    void SetUp() override
    {
        test::InicioTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be looked at here before anything is built on the base.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Each modal dialog that opens takes the next queued function. With the queue empty the
        // hook returns without touching the dialog.
        ui::setModalHook([this](QDialog &d) {
            if (modales.empty())
                return;
            // The function is moved out and popped before it runs, so a dialog opened from inside
            // it finds the next entry at the front and not this one again.
            auto f = std::move(modales.front());
            modales.pop_front();
            f(d);
        });
    }
    std::vector<int> areas() const override { return {16, 22, 31}; }

    // Picks the link windows out of the MDI area by type, so other subwindows such as the links'
    // list are not counted. The order is that of subWindowList().
    QList<TFormPolizaVinculo *> vinculos() const
    {
        QList<TFormPolizaVinculo *> l;
        for (QMdiSubWindow *s : inicio->MDIArea->subWindowList())
            if (auto *f = qobject_cast<TFormPolizaVinculo *>(s->widget()))
                l << f;
        return l;
    }
    // Opens a link, lets the pending events run and returns the window that ended up active. The
    // result is null when no subwindow is active or the active one is of another type, hence the
    // ASSERT_TRUE after most calls. Code 0 asks for a new link.
    TFormPolizaVinculo *abre(int codigo)
    {
        TFormPolizaVinculo::CreaConCodigo(nullptr, codigo);
        espera();
        auto *s = inicio->MDIArea->activeSubWindow();
        return s ? qobject_cast<TFormPolizaVinculo *>(s->widget()) : nullptr;
    }
    void sql(const QString &s) { DApp->Base().exec(s); }
    // Reads the first value of a query as a number. It goes to the database and not through the
    // window, so it shows what was really stored.
    int cuenta(const QString &s) { return DApp->Base().scalar(s).toInt(); }
    // A policy of a holder with an insured object and an annual total.
    int poliza(const QString &numero, const QString &sit, double totalAnual)
    {
        // The builder call uses d, cia and cliente, so datos() must have run. It returns the
        // policy's code, which is what PolVinD and the searches on NumeroContrato work with, not
        // the printed number.
        const int pol = d->poliza({.poliza = numero,
                                   .compania = cia,
                                   .tomador = cliente,
                                   .sit = sit,
                                   .prima = test::eur(totalAnual)});
        // The annual total and the insured object are set in a second step. The window's premium
        // sum and its MatRef column are checked against these two values.
        DApp->Base().exec("UPDATE Poliza SET TotalAnual = :t, IDPatrimonio = :p WHERE Codigo = :c",
                          {{"t", totalAnual}, {"p", patrimonio}, {"c", pol}});
        return pol;
    }
    // Writes the link's row directly, without the window and its checks. The date must be in ISO
    // form, as any other text would parse to an invalid QDate.
    void vinculo(int codigo, const QString &titulo, const QString &fecha = "2024-03-01")
    {
        DApp->Base().exec(
            "INSERT INTO PolVin (Codigo, Titulo, Fecha) VALUES (:c, :t, :f)",
            {{"c", codigo}, {"t", titulo}, {"f", QDate::fromString(fecha, Qt::ISODate)}});
    }
    void miembro(int vinculo, int poliza)
    {
        DApp->Base().exec("INSERT INTO PolVinD (Vinculo, Poliza) VALUES (:v, :p)",
                          {{"v", vinculo}, {"p", poliza}});
    }
    // Order matters: the insured object is created with the holder's code, and poliza() later
    // needs the insurer, the holder and the object together.
    void datos()
    {
        d = std::make_unique<test::DatosRecibos>();
        cia = d->compania({.nombre = "Aseguradora Norte"});
        cliente = d->cliente("García López, Ana");
        patrimonio = test::patrimonio(
            {.cliente = cliente, .patrimonio = "Turismo gris", .matRef = "1234ABC"});
    }
    // Saves a picture of the window under the build directory, replacing one of the same name. A
    // window placed in a subwindow is grabbed through its parent, so the frame and title appear
    // too.
    void captura(QWidget *w, const QString &nombre)
    {
        const QString carpeta = QStringLiteral(TRAMONTA_BINARY_DIR "/shots");
        QDir().mkpath(carpeta);
        (w->parentWidget() ? w->parentWidget() : w)->grab().save(carpeta + "/" + nombre + ".png");
    }

    // Functions for the coming dialogs, used first in, first out.
    std::deque<std::function<void(QDialog &)>> modales;
    std::unique_ptr<test::DatosRecibos> d;
    int cia = 0, cliente = 0, patrimonio = 0;
};

// Follows link 1 from two members that add no premium, through including a policy in force, to
// excluding one and then the rest. Link 2 is there to show that neither the figures nor the
// deletions reach another link.
TEST_P(FormPolizaVinculoTest, MiembrosYPrimasEnVigor)
{
    datos();
    const int vigor = poliza("POL-V", "V", 1200.5);
    const int propuesta = poliza("POL-P", "P", 300);
    const int anulada = poliza("POL-A", "A", 400);
    // In force but a member of link 2. If the sum ignored the link, link 1 would show 50 and not
    // 0.
    const int otra = poliza("POL-X", "V", 50);
    vinculo(1, "Flota García");
    miembro(1, propuesta);
    miembro(1, anulada);
    vinculo(2, "Otro");
    miembro(2, otra);

    TFormPolizaVinculo *f = abre(1);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), "Vínculo Nº1 - Flota García");
    EXPECT_EQ(f->objectName(), "FormPolizaVinculoId1");
    // Only members in force count: proposals and cancelled policies give zero.
    EXPECT_EQ(f->PrimasEnVigor(), 0.0);
    EXPECT_EQ(f->EditPrimas->text(), "0,00 €");
    // The tab counts every member whatever its situation, so it says 2 while the premium is still
    // zero.
    EXPECT_EQ(f->PageControlDet->tabText(0), "&1 Pólizas vinculadas (2)");
    EXPECT_EQ(f->qMas->RecordCount(), 2);
    EXPECT_TRUE(f->ActionExcluir->isEnabled());
    EXPECT_TRUE(f->ActionAbrirPoliza->isEnabled());

    // Including a policy goes through the policy picker and is written at once.
    modales.push_back([](QDialog &dlg) {
        auto &b = dynamic_cast<TFormLisBusca &>(dlg);
        b.EditBus->setText("POL-V");
        b.buscar();
        b.BitBtnAceptar->click();
    });
    f->ActionIncluir->execute();
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM PolVinD WHERE Vinculo = 1"), 3);
    // The three members are worth 300 (P), 400 (A) and 1200.5 (V), and just the last one counts.
    EXPECT_EQ(f->PrimasEnVigor(), 1200.5);
    EXPECT_EQ(f->EditPrimas->text(), "1.200,50 €");
    EXPECT_EQ(f->PageControlDet->tabText(0), "&1 Pólizas vinculadas (3)");
    // Moves the cursor to the policy just included; the field checks that follow read the current
    // row.
    ASSERT_TRUE(f->qMas->Locate("NumeroContrato", vigor));
    EXPECT_EQ(f->qMas->FieldByName("Cliente").AsString(), "García López, Ana");
    EXPECT_EQ(f->qMas->FieldByName("MatRef").AsString(), "1234ABC");
    EXPECT_EQ(f->qMas->FieldByName("NombreCompania").AsString(), "Aseguradora Norte");
    f->show();
    espera();
    captura(f, "FormPolizaVinculo");

    // Excluding one asks with its number; "No" keeps it.
    ASSERT_TRUE(f->qMas->Locate("NumeroContrato", propuesta));
    respuestas = {ui::No};
    mensajes.clear();
    f->ActionExcluir->execute();
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].text, "¿Excluir póliza nº <POL-P>?");
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM PolVinD WHERE Vinculo = 1"), 3);
    // Located again so that the second attempt does not depend on where the refused one left the
    // cursor.
    ASSERT_TRUE(f->qMas->Locate("NumeroContrato", propuesta));
    respuestas = {ui::Yes};
    f->ActionExcluir->execute();
    // This count and the two rows left in the window together show that the chosen policy went and
    // the others stayed.
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM PolVinD WHERE Vinculo = 1 AND Poliza = " +
                     QString::number(propuesta)),
              0);
    EXPECT_EQ(f->qMas->RecordCount(), 2);
    // Excluding all leaves the other link alone.
    respuestas = {ui::Yes};
    f->ActionExcluirTodas->execute();
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM PolVinD WHERE Vinculo = 1"), 0);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM PolVinD WHERE Vinculo = 2"), 1);
    // With no current row there is nothing to exclude or open, so both actions go off.
    EXPECT_FALSE(f->ActionExcluir->isEnabled());
    EXPECT_FALSE(f->ActionAbrirPoliza->isEnabled());
    EXPECT_EQ(f->PageControlDet->tabText(0), "&1 Pólizas vinculadas (0)");
}

// Takes one window through a new link's whole life: cancelled, refused by the checks, saved with
// an automatic code, reused for a second link with a typed code, and cancelled again while
// editing.
TEST_P(FormPolizaVinculoTest, NuevoVinculoCodigosYCancelar)
{
    // Cancelling a new link closes its window.
    TFormPolizaVinculo *f = abre(0);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Mas->State(), db::DatasetState::Insert);
    EXPECT_EQ(f->windowTitle(), "Vínculo de pólizas (Nuevo)");
    EXPECT_EQ(f->Mas->FieldByName("Fecha").AsDate(), QDate::currentDate());
    // Members refer to the link by its code, and a new link has none stored yet, so their tab
    // stays hidden until the save.
    EXPECT_FALSE(f->PageControlDet->isTabVisible(0));
    f->show();
    espera();
    captura(f, "FormPolizaVinculoNuevo");
    f->Cancelar();
    espera();
    EXPECT_TRUE(vinculos().isEmpty());

    // The checks of a save, in order.
    f = abre(0);
    ASSERT_TRUE(f);
    mensajes.clear();
    // A new link starts with today's date, which would pass the check, so it is emptied to reach
    // the first message.
    f->Mas->FieldByName("Fecha").Clear();
    EXPECT_FALSE(f->Guardar());
    f->Mas->FieldByName("Fecha").SetAsDate(QDate(2024, 5, 1));
    EXPECT_FALSE(f->Guardar());
    // Two refused saves leave two messages: each save stops at the first field missing and does
    // not list the rest.
    ASSERT_EQ(mensajes.size(), 2u);
    EXPECT_EQ(mensajes[0].text, "Falta indicar Fecha de alta.");
    EXPECT_EQ(mensajes[1].text, "Falta indicar Nombre vínculo.");

    // Nothing typed: the highest code plus one; a typed code stays.
    vinculo(7, "Existente");
    f->Mas->FieldByName("Titulo").SetAsString("Familia Pérez");
    ASSERT_TRUE(f->Guardar());
    EXPECT_EQ(f->CodigoRegistro(), 8);
    // The object name carries the code and so has to change with the save; it began without one.
    EXPECT_EQ(f->objectName(), "FormPolizaVinculoId8");
    EXPECT_EQ(f->windowTitle(), "Vínculo Nº8 - Familia Pérez");
    EXPECT_TRUE(f->PageControlDet->isTabVisible(0));
    EXPECT_EQ(f->PageControlDet->tabText(0), "&1 Pólizas vinculadas (0)");
    EXPECT_TRUE(f->ActionIncluir->isEnabled());

    // The new link reuses this same window, which is why one link window is expected at the end.
    f->alMas->action("ActionNuevo")->execute();
    EXPECT_EQ(f->Mas->State(), db::DatasetState::Insert);
    // The automatic code would be 9 here, so 50 can only come from what was typed.
    f->Mas->FieldByName("Codigo").SetAsInteger(50);
    f->Mas->FieldByName("Titulo").SetAsString("Tecleado");
    ASSERT_TRUE(f->Guardar());
    EXPECT_EQ(f->CodigoRegistro(), 50);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM PolVin WHERE Codigo = 50 AND Titulo = 'Tecleado'"), 1);

    // Cancelling changes of a stored link keeps its window.
    f->Mas->Edit();
    f->Mas->FieldByName("Titulo").SetAsString("Cambiado");
    // The title keeps the stored name while editing and just adds the mark; the typed "Cambiado"
    // does not show.
    EXPECT_EQ(f->windowTitle(), "Vínculo Nº50 - Tecleado -  (Modificado)");
    f->Cancelar();
    espera();
    EXPECT_EQ(vinculos().size(), 1);
    EXPECT_EQ(f->Mas->FieldByName("Titulo").AsString(), "Tecleado");
}

// Covers the two ways a window goes or is reused: opening a link that is already open, and
// deleting a link together with its member rows.
TEST_P(FormPolizaVinculoTest, EliminarQuitaLosMiembrosYUnaVentanaPorVinculo)
{
    datos();
    const int a = poliza("POL-1", "V", 100);
    const int b = poliza("POL-2", "V", 200);
    vinculo(3, "Grupo");
    miembro(3, a);
    miembro(3, b);
    vinculo(4, "Otro");
    // Policy a belongs to both links. Deleting link 3 must remove rows by link and not by policy,
    // or link 4 would lose this one.
    miembro(4, a);

    TFormPolizaVinculo *f = abre(3);
    ASSERT_TRUE(f);
    // Opening the same link again brings the first window forward.
    abre(4);
    EXPECT_EQ(vinculos().size(), 2);
    EXPECT_EQ(abre(3), f);
    EXPECT_EQ(vinculos().size(), 2);

    respuestas = {ui::No};
    // Cleared so that the question is the first message recorded.
    mensajes.clear();
    EXPECT_FALSE(f->Eliminar());
    EXPECT_EQ(mensajes.at(0).text, "¿Eliminar Vínculo de pólizas?");
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM PolVinD WHERE Vinculo = 3"), 2);

    respuestas = {ui::Yes};
    mensajes.clear();
    EXPECT_TRUE(f->Eliminar());
    espera();
    // The question and the notice that follows it. The window closes as well, which takes the
    // count of link windows from two to one.
    ASSERT_EQ(mensajes.size(), 2u);
    EXPECT_EQ(mensajes[1].text, "Vínculo de pólizas eliminado.");
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM PolVin WHERE Codigo = 3"), 0);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM PolVinD WHERE Vinculo = 3"), 0);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM PolVinD WHERE Vinculo = 4"), 1);
    EXPECT_EQ(vinculos().size(), 1);

    // A link that is gone says so and opens nothing.
    mensajes.clear();
    // Called directly because abre() returns the active window, and the one of link 4 is still
    // open.
    TFormPolizaVinculo::CreaConCodigo(nullptr, 3);
    espera();
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].text, "Vínculo de póliza no existe");
    EXPECT_EQ(vinculos().size(), 1);
}

TEST_P(FormPolizaVinculoTest, PermisosDeLosMiembros)
{
    datos();
    vinculo(1, "Grupo");
    miembro(1, poliza("POL-1", "V", 100));
    // Only opening links, and no right on policies.
    test::permisos(1, {31});
    TFormPolizaVinculo *f = abre(1);
    ASSERT_TRUE(f);
    // Actions that change the members or the link are hidden, while opening a policy is merely
    // disabled even though the link has a row to open.
    EXPECT_FALSE(f->ActionIncluir->isVisible());
    EXPECT_FALSE(f->ActionExcluir->isVisible());
    EXPECT_FALSE(f->ActionExcluirTodas->isVisible());
    EXPECT_FALSE(f->ActionAbrirPoliza->isEnabled());
    EXPECT_FALSE(f->alMas->action("ActionGuardar")->isVisible());
    EXPECT_FALSE(f->alMas->action("ActionEliminar")->isVisible());
    EXPECT_FALSE(f->alMas->action("ActionNuevo")->isVisible());
}

// Prints from the window of link 1 and reads the text back from the PDF. Link 2 exists so that a
// report not limited to the open link would be noticed.
TEST_P(FormPolizaVinculoTest, ImprimeLaFichaConSusPolizas)
{
    datos();
    vinculo(1, "Flota García");
    miembro(1, poliza("POL-V", "V", 1200));
    miembro(1, poliza("POL-P", "P", 300));
    vinculo(2, "Otro vínculo");
    TFormPolizaVinculo *f = abre(1);
    ASSERT_TRUE(f);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("vinculo.pdf");
    // The dialog is answered while the print action runs, so pdf and dir, captured by reference,
    // are still alive.
    modales.push_back([&](QDialog &d) {
        auto &dlg = dynamic_cast<TFormImprimir &>(d);
        dlg.ListBoxMod->setCurrentRow(0);
        dlg.ComboBoxDes->setCurrentIndex(dlg.ComboBoxDes->count() - 1);
        // Replaces the question for a file name with a fixed answer. It must be in place before
        // the click on ButtonEnviar, which starts the printing.
        dlg.PideArchivoPdf = [&](QWidget *, const QString &) { return pdf; };
        dlg.ButtonEnviar->click();
    });
    f->alMas->action("ActionImprimir")->execute();
    const QString texto = test::textoPdf(pdf);
    EXPECT_TRUE(texto.contains("Flota García")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("POL-V")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("1234ABC Turismo gris"));
    // The printed sum is 1200 + 300: unlike PrimasEnVigor(), it takes in the proposal.
    EXPECT_TRUE(texto.contains("1.500 €"));
    EXPECT_TRUE(texto.contains("Nº Pólizas"));
    EXPECT_FALSE(texto.contains("Otro vínculo"));
}

TEST_P(FormPolizaVinculoTest, ListaDeVinculosDesdeLaVentanaPrincipal)
{
    // Links 1 and 3 share the date and the word "Flota" while link 2 differs in both, so each
    // successful search has at least one link to leave out.
    vinculo(1, "Flota García", "2024-03-01");
    vinculo(2, "Familia Pérez", "2023-12-31");
    vinculo(3, "Flota Sur", "2024-03-01");
    AbridorDe("ActionVinPoliza")(*inicio);
    espera();
    auto *l = qobject_cast<TFormVenLista *>(inicio->MDIArea->activeSubWindow()->widget());
    ASSERT_TRUE(l);
    EXPECT_EQ(l->windowTitle(), "Vínculos de pólizas");
    EXPECT_EQ(l->ComboBoxBus->currentText(), "Nombre vínculo");
    EXPECT_EQ(l->EditBus->text(), "Escriba Nombre vínculo y pulse 'Intro'");
    EXPECT_FALSE(l->ActionEnviar->isVisible());
    EXPECT_TRUE(l->ActionImprimir->isVisible());
    // Running the opener a second time must bring back the same list; the loop counts the list
    // windows to prove it.
    AbridorDe("ActionVinPoliza")(*inicio);
    espera();
    int listas = 0;
    for (QMdiSubWindow *s : inicio->MDIArea->subWindowList())
        listas += qobject_cast<TFormVenLista *>(s->widget()) != nullptr;
    EXPECT_EQ(listas, 1);

    // One search: the mode chosen in the combo, the text typed and the codes expected, in that
    // order.
    struct Caso
    {
        const char *modo, *texto;
        QVariantList codigos;
    };
    // Part of a name is enough, so "Flota" finds links 1 and 3. Dates are typed day first:
    // 01/03/2024 is 1 March, the date those two were stored with.
    const Caso casos[] = {
        {"Nombre vínculo", "Flota", {qint64(1), qint64(3)}},
        {"Nº vínculo", "2", {qint64(2)}},
        {"Fecha", "01/03/2024", {qint64(1), qint64(3)}},
        {"Fecha", "31/12/2023", {qint64(2)}},
    };
    for (const Caso &c : casos) {
        // The box starts with a prompt that names the mode, so the mode is chosen first and the
        // text to search for goes in after it.
        l->CambiaModo(c.modo);
        l->EditBus->setText(c.texto);
        EXPECT_TRUE(l->Busca()) << c.modo << " " << c.texto;
        EXPECT_EQ(l->FiltroCodigos().values, c.codigos) << c.modo << " " << c.texto;
    }
    mensajes.clear();
    l->CambiaModo("Nombre vínculo");
    l->EditBus->setText("Zeta");
    EXPECT_FALSE(l->Busca());
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].text,
              "No se han encontrado vínculos de pólizas para el argumento especificado.");
    l->show();
    espera();
    captura(l, "FormPolizaVinculoLista");

    // Abrir opens the row's link; Nuevo a new one.
    ASSERT_TRUE(l->tabla().Locate("Codigo", 2));
    l->ActionAbrir->execute();
    espera();
    ASSERT_EQ(vinculos().size(), 1);
    EXPECT_EQ(vinculos().first()->CodigoRegistro(), 2);
    l->ActionNuevo->execute();
    espera();
    ASSERT_EQ(vinculos().size(), 2);
    // Relies on subWindowList() giving windows in creation order, so the last is the one just
    // opened by Nuevo.
    EXPECT_EQ(vinculos().last()->Mas->State(), db::DatasetState::Insert);
}

// Tests written with TEST_P need their suite instantiated before they run.
TRAMONTA_APP_TEST_SUITE(FormPolizaVinculoTest);

} // namespace
