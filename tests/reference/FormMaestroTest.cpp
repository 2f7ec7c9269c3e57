/*
 * Tests the small master-list windows (professions, premiums, guarantees, risk uses and classes,
 * cancellation motives) that share TFormMaestro. Some cases build a form on the stack, call
 * Prepara to load its list and drive its Mas table directly; others call the modal openers, which
 * return the chosen code or 0. Since a modal opener does not return until its window closes, the
 * actions to perform there are queued first with alMostrarse. SetUp empties the tables and grants
 * full rights, so the codes expected in each case count from the rows that case inserts. The last
 * test checks that menus and lookup fields can reach these windows.
 */
#include "reference/FormClaRiesgo.h"
#include "reference/FormGarantia.h"
#include "reference/FormMotivo.h"
#include "reference/FormPrima.h"
#include "reference/FormProfesion.h"
#include "reference/FormUsoRiesgo.h"

#include "core/Acciones.h"
#include "core/DApp.h"
#include "core/Permisos.h"
#include "platform/db/DataSource.h"
#include "platform/db/Table.h"
#include "platform/ui/Action.h"
#include "platform/ui/DBEdit.h"
#include "support/AppTest.h"
#include "ui/DespachoTablas.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Runs f on the master-list window once it shows modally.
void alMostrarse(std::function<void(TFormMaestro &)> f)
{
    // Polls every 10 ms, because the caller is about to block inside a modal window's event loop,
    // where a timer still fires. It must be started before the opener is called.
    auto *timer = new QTimer;
    timer->setInterval(10);
    // Captures by value, since this function has returned by the time the timer fires and its
    // locals no longer exist.
    QObject::connect(timer, &QTimer::timeout, [timer, f] {
        // The cast gives null both when nothing is modal yet and when the modal window is of
        // another class; in either case the timer tries again at the next tick.
        auto *m = qobject_cast<TFormMaestro *>(QApplication::activeModalWidget());
        if (!m)
            return;
        // Stopped before f runs, because f may itself enter an event loop, for instance to show a
        // message, and a live timer would then call f a second time. deleteLater is used because
        // the timer is still emitting its own signal here and cannot be destroyed on the spot.
        timer->stop();
        timer->deleteLater();
        f(*m);
    });
    timer->start();
}

class FormMaestroTest : public test::AppTest
{
protected:
    void SetUp() override
    {
        test::AppTest::SetUp();
        // A skip raised in the base SetUp returns from that function alone, so this one has to
        // check for it before it touches the database.
        if (IsSkipped())
            return;
        permisos(kPermisoTotal);
        // The cases build their own rows: none of a new installation's.
        for (const char *t : {"Motivo", "Profesio", "Prima", "Garantia", "UsoRie", "ClaRie",
                              "tblIdioma", "tblPais"})
            exec(QStringLiteral("DELETE FROM %1").arg(t));
    }

    void permisos(qint64 palabra)
    {
        // Replaces every stored right with the given word for these areas and user 1. The reload
        // at the end must follow the inserts, and a form has to be prepared after this call to
        // reflect the new rights.
        DApp->Base().exec("DELETE FROM Permiso");
        for (int area : {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 149, 150})
            DApp->Base().exec("INSERT INTO Permiso (Usuario, Acceso, Modulo, Clase, Permiso) "
                              "VALUES (1, :a, 0, 0, :p)",
                              {{"a", area}, {"p", palabra}});
        LimpiaPermisos();
        CargaPermisos(1);
    }

    int exec(const QString &sql, const db::Params &p = {}) { return DApp->Base().exec(sql, p); }
    QVariant valor(const QString &sql, const db::Params &p = {})
    {
        return DApp->Base().scalar(sql, p);
    }
    QStringList textos() const
    {
        QStringList l;
        for (const auto &m : mensajes)
            l << m.text;
        return l;
    }
};

TEST_P(FormMaestroTest, NuevoAceptarDevuelveElCodigoYCancelarCero)
{
    // The existing code 4 makes the next one 5, so the test can tell a key that follows the last
    // code from one that merely counts rows, which would give 2.
    exec("INSERT INTO Profesio (Codigo, Profesion) VALUES (4, 'Abogado')");
    alMostrarse([](TFormMaestro &f) {
        // A window opened to create a record hides the list and shows the accept and cancel
        // buttons instead.
        EXPECT_FALSE(f.PanelLista->isVisible());
        EXPECT_TRUE(f.PanelBoton->isVisible());
        f.Mas->FieldByName("Profesion").SetAsString("Fontanero");
        f.ActionAce->trigger();
    });
    EXPECT_EQ(NuevaProfesion(), 5);
    EXPECT_EQ(valor("SELECT Profesion FROM Profesio WHERE Codigo = 5").toString(), "Fontanero");

    alMostrarse([](TFormMaestro &f) {
        f.Mas->FieldByName("Profesion").SetAsString("Pintor");
        f.ActionCan->trigger();
    });
    // Cancelling returns 0 and leaves no row behind: the count stays at the two from before.
    EXPECT_EQ(NuevaProfesion(), 0);
    EXPECT_EQ(valor("SELECT Count(*) FROM Profesio").toInt(), 2);

    // Guardar then Cancelar: saved, but the lookup field gets nothing.
    alMostrarse([](TFormMaestro &f) {
        f.Mas->FieldByName("Profesion").SetAsString("Carpintero");
        f.ActionGua->trigger();
        f.ActionCan->trigger();
    });
    EXPECT_EQ(NuevaProfesion(), 0);
    EXPECT_EQ(valor("SELECT Count(*) FROM Profesio").toInt(), 3);
}

TEST_P(FormMaestroTest, AbrirPorCodigoInexistenteQuedaEnElPrimero)
{
    // Code 7 comes first by number although Albañil (9) comes first by name, so the cases that
    // expect 7 also show which record counts as the first.
    exec("INSERT INTO Profesio (Codigo, Profesion) VALUES (7, 'Zapatero'), (9, 'Albañil')");
    struct Caso
    {
        int codigo, esperado;
    };
    for (const Caso c : {Caso{9, 9}, Caso{0, 7}, Caso{33, 7}}) {
        // Accepting at once returns the code of whichever record the window stood on. Codes 0 and
        // 33 match nothing, so the window is on 7, and no message is raised about it.
        alMostrarse([](TFormMaestro &f) { f.ActionAce->trigger(); });
        EXPECT_EQ(AbreProfesion(c.codigo), c.esperado) << c.codigo;
    }
    EXPECT_TRUE(textos().isEmpty());
}

TEST_P(FormMaestroTest, NombreDuplicadoSinMayusculasNiAcentos)
{
    exec("INSERT INTO Profesio (Codigo, Profesion) VALUES (1, 'Médico'), (2, 'O''Neill')");
    TFormProfesion f;
    // Prepara is called before Mas is used; the form itself is never shown, as saving and its
    // messages work without a visible window.
    f.Prepara(TFormMaestro::Modo::Lista);
    struct Caso
    {
        const char *nombre;
        bool refusado;
    };
    // The first three differ from Médico in case or accent alone and are refused. O'neill also
    // carries a quote into the duplicate search. Médica has a different letter and must pass.
    for (const Caso c : {Caso{"MEDICO", true}, Caso{"médico", true}, Caso{"medico", true},
                         Caso{"o'neill", true}, Caso{"Médica", false}}) {
        mensajes.clear();
        f.Mas->Insert();
        f.Mas->FieldByName("Profesion").SetAsString(QString::fromUtf8(c.nombre));
        EXPECT_EQ(f.Guardar(), !c.refusado) << c.nombre;
        if (c.refusado)
            EXPECT_EQ(textos(), QStringList{QStringLiteral("Ya existe la profesión/actividad <%1>.")
                                                .arg(QString::fromUtf8(c.nombre))});
        // Drops the refused row, which is still pending, so the next pass starts with a clean
        // Insert.
        f.Mas->Cancel();
    }
    // Saving a record without changing its name is no duplicate of itself.
    ASSERT_TRUE(f.Mas->Locate("Codigo", 2));
    f.Mas->Edit();
    EXPECT_TRUE(f.Guardar());
    mensajes.clear();
    f.Mas->Insert();
    EXPECT_FALSE(f.Guardar());
    EXPECT_EQ(textos(), QStringList{"Falta indicar Profesión."});
    f.Mas->Cancel();
}

TEST_P(FormMaestroTest, PrimaSoloMayusculasYGarantiaSinAcentos)
{
    exec("INSERT INTO Prima (Codigo, Prima) VALUES (1, 'Prima neta')");
    exec("INSERT INTO Garantia (Codigo, Garantia, Capital) VALUES (1, 'Daños propios', 0)");
    TFormPrima p;
    p.Prepara(TFormMaestro::Modo::Lista);
    p.Mas->Insert();
    // Premium names are compared without regard to case but with their accents, so NÉTA is a new
    // name beside neta, while the lower-case spelling further down is a duplicate.
    p.Mas->FieldByName("Prima").SetAsString("PRIMA NÉTA");
    EXPECT_TRUE(p.Guardar()); // accents matter here
    p.Mas->Insert();
    p.Mas->FieldByName("Prima").SetAsString("prima neta");
    EXPECT_FALSE(p.Guardar());
    p.Mas->Cancel();
    TFormGarantia g;
    g.Prepara(TFormMaestro::Modo::Lista);
    g.Mas->Insert();
    // A new guarantee starts with Capital at its default, displayed as No and not as a number or a
    // blank.
    EXPECT_EQ(g.Mas->FieldByName("Capital").DisplayText(), "No");
    // Ñ has to match ñ here. SQLite's built-in case folding covers ASCII letters alone, so a plain
    // comparison in its SQL would miss this duplicate.
    g.Mas->FieldByName("Garantia").SetAsString("DAÑOS PROPIOS");
    EXPECT_FALSE(g.Guardar());
    EXPECT_EQ(textos().last(), "Ya existe una garantía con ese nombre.");
    g.Mas->Cancel();
}

TEST_P(FormMaestroTest, MismoNombreEnOtroTipo)
{
    TFormUsoRiesgo f;
    f.Prepara(TFormMaestro::Modo::Lista);
    f.Mas->Insert();
    EXPECT_EQ(f.Mas->FieldByName("Tipo").DisplayText(), "Vehículos");
    f.Mas->FieldByName("Uso").SetAsString("Particular");
    ASSERT_TRUE(f.Guardar());
    f.Mas->Insert();
    f.Mas->FieldByName("Uso").SetAsString("Particular");
    f.Mas->FieldByName("Tipo").SetAsString("I");
    EXPECT_TRUE(f.Guardar());
    f.Mas->Insert();
    // The type is left at its default, so this clashes with the first row in spite of the
    // capitals. The message shows the type's display text, Vehículos, not its stored letter.
    f.Mas->FieldByName("Uso").SetAsString("PARTICULAR");
    EXPECT_FALSE(f.Guardar());
    EXPECT_EQ(textos().last(), "Ya existe el uso de riesgo <PARTICULAR> para el tipo <Vehículos>.");
    f.Mas->Cancel();
    // A use created from a host without a kind has none.
    alMostrarse([](TFormMaestro &m) {
        m.Mas->FieldByName("Uso").SetAsString("Sin tipo");
        m.ActionAce->trigger();
    });
    const int c = NuevoUsoRiesgo(QString());
    // Two uses were saved above, so this one gets code 3; the duplicate that was cancelled used up
    // no number.
    EXPECT_EQ(c, 3);
    EXPECT_TRUE(valor("SELECT Tipo FROM UsoRie WHERE Codigo = 3").isNull());
    TFormClaRiesgo k;
    k.Prepara(TFormMaestro::Modo::Lista);
    k.Mas->Insert();
    EXPECT_EQ(k.Mas->FieldByName("Tipo").DisplayText(), "Aeronave");
    // A type letter with no text of its own displays as blank, without an error.
    k.Mas->FieldByName("Tipo").SetAsString("Q");
    EXPECT_EQ(k.Mas->FieldByName("Tipo").DisplayText(), "");
    k.Mas->Cancel();
}

TEST_P(FormMaestroTest, MotivoCopiaCodigoYTextoEnPolizasYRecibos)
{
    exec("INSERT INTO Motivo (Codigo, Tipo, Motivo, MotivoAnula) VALUES (1, 'B', 'Impago', 3)");
    // Policy 10 uses motive 1 and must follow its changes. Policy 11 uses motive 2 and shows that
    // the update stays within the edited motive.
    exec("INSERT INTO Poliza (Codigo, Motivo, DetalleAnula) VALUES (10, 1, 'a mano'), (11, 2, "
         "'otro')");
    exec("INSERT INTO Recibo (Codigo, Motivo) VALUES (20, 1)");
    TFormMotivo f;
    f.Prepara(TFormMaestro::Modo::Lista);
    ASSERT_TRUE(f.Mas->Locate("Codigo", 1));
    f.Mas->Edit();
    // The apostrophe would end the string early if this text were pasted into the SQL that updates
    // policies and receipts.
    f.Mas->FieldByName("Motivo").SetAsString("Impago del cliente's");
    // Clearing the code has to reach the policies as NULL, and not as 0 or as the old value.
    f.Mas->FieldByName("MotivoAnula").SetValue(QVariant());
    ASSERT_TRUE(f.Guardar());
    EXPECT_TRUE(valor("SELECT MotivoAnula FROM Poliza WHERE Codigo = 10").isNull());
    // The text typed by hand, 'a mano', is overwritten: saving a motive replaces the detail in
    // each policy and receipt that uses it.
    EXPECT_EQ(valor("SELECT DetalleAnula FROM Poliza WHERE Codigo = 10").toString(),
              "Impago del cliente's");
    EXPECT_EQ(valor("SELECT DetalleAnula FROM Recibo WHERE Codigo = 20").toString(),
              "Impago del cliente's");
    EXPECT_EQ(valor("SELECT DetalleAnula FROM Poliza WHERE Codigo = 11").toString(), "otro");
    f.Mas->Edit();
    f.Mas->FieldByName("MotivoAnula").SetAsInteger(6);
    ASSERT_TRUE(f.Guardar());
    EXPECT_EQ(valor("SELECT MotivoAnula FROM Recibo WHERE Codigo = 20").toInt(), 6);
    // Same name under the other type is allowed; a motive in use cannot go.
    f.Mas->Insert();
    f.Mas->FieldByName("Motivo").SetAsString("Impago del cliente's");
    f.Mas->FieldByName("Tipo").SetAsString("N");
    EXPECT_TRUE(f.Guardar());
    ASSERT_TRUE(f.Mas->Locate("Codigo", 1));
    mensajes.clear();
    // One refusal must name both relations, since motive 1 is used by a policy and by a receipt.
    EXPECT_FALSE(f.Eliminar());
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].text,
              "Operación cancelada. El motivo de anulación seleccionado está relacionado con "
              "registros en:\r\r\t· Propuestas pólizas.\r\t· Recibos.\r\rPara eliminar el registro "
              "seleccionado, tendrá que eliminar primero los registros relacionados.");
}

TEST_P(FormMaestroTest, CascadaFallidaDeshaceElGuardado)
{
    exec("INSERT INTO Motivo (Codigo, Tipo, Motivo) VALUES (1, 'B', 'Impago')");
    TFormMotivo f;
    f.Prepara(TFormMaestro::Modo::Lista);
    // With the receipts table gone, the update that follows the motive's own save must fail. The
    // save as a whole is undone: the stored name is still Impago, and the form stays in edit mode
    // with the user's text.
    DApp->Base().exec("DROP TABLE Recibo");
    f.Mas->Edit();
    f.Mas->FieldByName("Motivo").SetAsString("Renombrado");
    EXPECT_FALSE(f.Guardar());
    EXPECT_TRUE(f.Mas->Editing());
    EXPECT_EQ(valor("SELECT Motivo FROM Motivo WHERE Codigo = 1").toString(), "Impago");
    f.Mas->Cancel();
}

TEST_P(FormMaestroTest, BusquedaPorPrefijoConComillas)
{
    exec("INSERT INTO Profesio (Codigo, Profesion) VALUES (1, 'O''Brien'), (2, 'Obrero'), "
         "(3, 'Abogado')");
    TFormProfesion f;
    f.Prepara(TFormMaestro::Modo::Lista);
    struct Caso
    {
        const char *texto;
        int filas;
    };
    // The search matches the start of the name and ignores case: o' finds O'Brien, ob finds
    // Obrero, O finds both, an empty text brings back all three and x finds none. The quote must
    // be taken as text and raise no error.
    for (const Caso c : {Caso{"o'", 1}, Caso{"ob", 1}, Caso{"O", 2}, Caso{"", 3}, Caso{"x", 0}}) {
        f.EditBus->setText(QString::fromUtf8(c.texto));
        f.Buscar();
        EXPECT_EQ(f.Mas->RecordCount(), c.filas) << c.texto;
        // Moving through search results must not put the table into edit mode, or a later save
        // would treat an untouched record as changed.
        EXPECT_FALSE(f.Mas->Editing());
    }
    EXPECT_TRUE(textos().isEmpty());
}

TEST_P(FormMaestroTest, TablaVaciaSinPanelHastaNuevoYPermisos)
{
    TFormProfesion f;
    f.Prepara(TFormMaestro::Modo::Lista);
    f.show();
    // isVisible is true just for children of a shown window, hence the show() above. With no
    // record to display the detail panel stays hidden, and starting a new one brings it up.
    EXPECT_FALSE(f.PanelMas->isVisible());
    f.ActionNuevo->trigger();
    EXPECT_TRUE(f.PanelMas->isVisible());
    f.Mas->Cancel();
    f.hide();

    permisos(1 | 2); // open and new only
    exec("INSERT INTO Profesio (Codigo, Profesion) VALUES (1, 'Abogado')");
    TFormProfesion g;
    g.Prepara(TFormMaestro::Modo::Lista);
    EXPECT_FALSE(g.ActionGuardar->isVisible());
    EXPECT_FALSE(g.ActionEliminar->isVisible());
    EXPECT_TRUE(g.ActionNuevo->isVisible());
    EXPECT_FALSE(g.dsMas->Edit()); // typing does not start an edit
    // A record inserted through the new-record opener is still saved with Aceptar.
    alMostrarse([](TFormMaestro &m) {
        m.Mas->FieldByName("Profesion").SetAsString("Perito");
        m.ActionAce->trigger();
    });
    EXPECT_EQ(NuevaProfesion(), 2);
}

TEST_P(FormMaestroTest, DespachoAbreYCreaDesdeLosCamposDeBusqueda)
{
    alMostrarse([](TFormMaestro &m) {
        m.Mas->FieldByName("Motivo").SetAsString("Venta");
        m.ActionAce->trigger();
    });
    // The table name is given in capitals and still finds its window, so the lookup ignores case.
    // The result is the new record's code, 1 because SetUp emptied the table.
    EXPECT_EQ(DespachoTablas::Nuevo(MarcoLookup::Combo, "MOTIVO", Anfitrion()), 1);
    EXPECT_TRUE(DespachoTablas::TieneAbrir(MarcoLookup::Linea, "Profesio"));
    // Guarantees can be opened from a lookup field but not created from one.
    EXPECT_FALSE(DespachoTablas::TieneNuevo(MarcoLookup::Linea, "Garantia"));
    EXPECT_TRUE(DespachoTablas::TieneAbrir(MarcoLookup::Combo, "Garantia"));
}

// A plain TEST without the fixture: it asks which openers are registered and calls none of them,
// so it does not depend on a dialect parameter.
TEST(VentanasDeTablasTest, AlcanzablesDesdeElMenuYLosCamposDeBusqueda)
{
    for (const char *a :
         {"ActionPoblacion", "ActionProvincia", "ActionPais", "ActionIdioma", "ActionProfesion",
          "ActionBanco", "ActionForma", "ActionRamo", "ActionPrima", "ActionGarantia", "ActionUso",
          "ActionClase", "ActionMotivo"})
        EXPECT_TRUE(bool(AbridorDe(QString::fromLatin1(a)))) << a;
    struct Caso
    {
        const char *tabla;
        bool nuevo;
    };
    // nuevo tells whether a lookup field may also create a record in that table. Garantia is the
    // one listed here that can be opened but not created.
    for (const Caso c : {Caso{"Poblacio", true}, Caso{"Provinci", true}, Caso{"tblPais", true},
                         Caso{"tblIdioma", true}, Caso{"Profesio", true}, Caso{"Grupo", true},
                         Caso{"Garantia", false}, Caso{"UsoRie", true}, Caso{"ClaRie", true},
                         Caso{"Motivo", true}, Caso{"Entidad", true}}) {
        EXPECT_TRUE(DespachoTablas::TieneAbrir(MarcoLookup::Combo, c.tabla)) << c.tabla;
        EXPECT_EQ(DespachoTablas::TieneNuevo(MarcoLookup::Combo, c.tabla), c.nuevo) << c.tabla;
    }
}

TRAMONTA_APP_TEST_SUITE(FormMaestroTest);

} // namespace
