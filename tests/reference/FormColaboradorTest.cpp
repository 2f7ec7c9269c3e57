/*
 * Exercises the collaborator window from a new record to its deletion, along with the labels and
 * report data drawn from the same table. A test seeds Subagent by SQL or starts an empty record,
 * gets the window from abre() or nuevo(), writes fields through campo() and saves, then checks the
 * fields, the stored rows and the messages shown. Two pieces of global state steer the results:
 * CodigoMediador, which marks the broker's own office, and the test answer of TCascadaRetencion,
 * which replaces the question about the date. Answers and callbacks must be in place before the
 * call that uses them.
 */
#include "reference/FormColaborador.h"

#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Registros.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/Action.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/MdiHelpers.h"
#include "reference/QRCol.h"
#include "support/VentanasTest.h"
#include "ui/CascadaRetencion.h"
#include "ui/DespachoTablas.h"
#include "ui/FrameDBLookupComboBox.h"

#include <QApplication>
#include <QLabel>
#include <QDir>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

using test::espera;

class FormColaboradorTest : public test::MdiTest
{
protected:
    void SetUp() override
    {
        MdiTest::SetUp();
        m_mediador = CodigoMediador;
        // The other tests use codes from 1 to 17, so 90 keeps them clear of the rules for the
        // broker's own office; only the test that creates row 90 meets those.
        CodigoMediador = 90;
        sql("DELETE FROM Subagent");
    }
    void TearDown() override
    {
        // The answer set by a test captures that test's local variables by reference, so it has to
        // be dropped before a later test could call it.
        TCascadaRetencion::RespuestaPrueba() = {};
        CodigoMediador = m_mediador;
        MdiTest::TearDown();
    }
    static void sql(const QString &s, const db::Params &p = {}) { DApp->Base().exec(s, p); }
    // Writes the row by SQL, past the checks the window makes on a save. The surname also serves
    // as the listed name in Subagente, and the row starts with commission mode N and no
    // withholding, so a test changes only what it is about.
    static void colaborador(int codigo, const QString &apellidos, const QString &estado = "A")
    {
        sql("INSERT INTO Subagent (Codigo, Apellidos, Subagente, Fecha, Estado, Tipo, Comision, "
            "Ret) VALUES (:c, :a, :a2, :f, :e, 'E', 'N', 0)",
            {{"c", codigo},
             {"a", apellidos},
             {"a2", apellidos},
             {"f", QDate(2024, 1, 1)},
             {"e", estado}});
    }
    // The window is looked up after it opens, as the latest one of its type.
    TFormColaborador *nuevo()
    {
        NuevoColaborador();
        return ultima<TFormColaborador>();
    }
    TFormColaborador *abre(int codigo)
    {
        AbreColaborador(codigo);
        return ultima<TFormColaborador>();
    }
    // Returns a reference into the form's own dataset, so a write through it sets off the same
    // field reactions as typing in the window, and it must not be kept after the form closes.
    static db::Field &campo(TFormRegistro *f, const char *c)
    {
        return f->Mas->FieldByName(QString::fromLatin1(c));
    }
    // Value of the global CodigoMediador before the test, put back by TearDown.
    int m_mediador = 0;
};

TEST_P(FormColaboradorTest, NuevoConValoresPorDefectoYTituloMasculino)
{
    TFormColaborador *f = nuevo();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), "Colaborador (Nuevo)");
    EXPECT_EQ(campo(f, "Estado").AsString(), "A");
    EXPECT_EQ(campo(f, "Tipo").AsString(), "E");
    EXPECT_EQ(campo(f, "Comision").AsString(), "N");
    EXPECT_EQ(campo(f, "Fecha").AsDate(), QDate::currentDate());
    EXPECT_TRUE(campo(f, "FechaBaja").IsNull());
    EXPECT_EQ(f->PageControlDet->currentWidget(), f->TabSheetMas);
    // The Archivex tab stays hidden while the record is new.
    EXPECT_FALSE(f->PageControlDet->isTabVisible(f->PageControlDet->indexOf(f->TabSheetArchivex)));
    campo(f, "Nombre").SetAsString("Ana");
    campo(f, "Apellidos").SetAsString("Pérez García");
    ASSERT_TRUE(f->Guardar());
    // The table was empty, so the first save hands out code 1, and the object name and the title
    // are rebuilt from it.
    EXPECT_EQ(f->CodigoRegistro(), 1);
    EXPECT_EQ(f->objectName(), "FormColaboradorId1");
    EXPECT_EQ(f->windowTitle(), "Colaborador Nº1 - Pérez García, Ana");
    // Entering edit mode is enough to mark the title as modified; no field has changed yet.
    f->Mas->Edit();
    EXPECT_EQ(f->windowTitle(), "Colaborador Nº1 - Pérez García, Ana -  (Modificado)");
    // A firm without first name is listed by its name alone.
    campo(f, "Nombre").Clear();
    campo(f, "Apellidos").SetAsString("Seguros Norte, S.L.");
    ASSERT_TRUE(f->Guardar());
    // Subagente is composed on the save as surname, comma and first name. Without a first name the
    // comma goes too.
    EXPECT_EQ(LeeTexto("Subagent", "Codigo", 1, "Subagente"), "Seguros Norte, S.L.");
    EXPECT_TRUE(textos().isEmpty());
}

// The checks of a save, each refusing with its message in the order the rules give.
TEST_P(FormColaboradorTest, ComprobacionesDelGuardadoEnOrden)
{
    // Several rows break more than one rule, and that is what fixes the order. The first lacks
    // both date and surname and must complain of the date; the third lacks surname and group and
    // must complain of the name. A first name alone is not enough, while a single one of the two
    // commissions is, as the row with 0 and 5 shows.
    struct Caso
    {
        const char *nombre, *apellidos;
        bool fecha;
        const char *modo;
        int grupo;
        double pro, car;
        const char *mensaje; // nullptr: saves
    } casos[] = {
        {"Ana", "", false, "N", 0, 0, 0, "Falta indicar Fecha de alta."},
        {"Ana", "", true, "N", 0, 0, 0, "Falta indicar Nombre y/o Apellidos/Empresa."},
        {"", "", true, "G", 0, 0, 0, "Falta indicar Nombre y/o Apellidos/Empresa."},
        {"", "Ruiz", true, "G", 0, 0, 0, "Falta indicar Grupo de comisión."},
        {"", "Ruiz", true, "F", 0, 0, 0, "Falta indicar Comisión producción y/o comisión cartera."},
        {"", "Ruiz", true, "F", 0, 0, 5, nullptr},
        {"", "Ruiz", true, "G", 3, 0, 0, nullptr},
    };
    for (const Caso &c : casos) {
        TFormColaborador *f = nuevo();
        campo(f, "Nombre").SetAsString(c.nombre);
        campo(f, "Apellidos").SetAsString(c.apellidos);
        if (!c.fecha)
            campo(f, "Fecha").Clear();
        campo(f, "Comision").SetAsString(c.modo);
        campo(f, "GruCom").SetAsInteger(c.grupo);
        campo(f, "ComisionPro").SetAsFloat(c.pro);
        campo(f, "ComisionCar").SetAsFloat(c.car);
        // Leaves in textos() only what the save itself says.
        mensajes.clear();
        const bool guardado = f->Guardar();
        EXPECT_EQ(guardado, c.mensaje == nullptr) << c.apellidos << c.modo;
        if (c.mensaje) {
            EXPECT_EQ(textos(), QStringList{QString::fromUtf8(c.mensaje)});
            // A refused save keeps the record pending, so it is cancelled before the windows are
            // closed.
            f->Cancelar();
        }
        m_area->closeAllSubWindows();
        espera();
    }
    // Only the two cases without a message have left a row.
    EXPECT_EQ(CuentaFilas("Subagent"), 2);
}

// Switching the mode clears what the new mode does not use and shows its fields.
TEST_P(FormColaboradorTest, CambioDeModoLimpiaYMuestra)
{
    TFormColaborador *f = nuevo();
    f->show();
    campo(f, "Apellidos").SetAsString("Ruiz");
    campo(f, "Comision").SetAsString("G");
    // isVisibleTo(f) tells whether the field is hidden within the form, whatever the state of the
    // windows around it.
    EXPECT_TRUE(f->DBEditGruCom->isVisibleTo(f));
    EXPECT_FALSE(f->DBEditComisionPro->isVisibleTo(f));
    campo(f, "GruCom").SetAsInteger(4);
    campo(f, "Comision").SetAsString("N");
    EXPECT_EQ(campo(f, "GruCom").AsInteger(), 0);
    EXPECT_FALSE(f->DBEditGruCom->isVisibleTo(f));
    // Going back to G does not bring the old group 4 back: it was set to 0 under N, so the save is
    // refused for lack of a group.
    campo(f, "Comision").SetAsString("G");
    EXPECT_FALSE(f->Guardar());
    EXPECT_EQ(textos(), QStringList{"Falta indicar Grupo de comisión."});
    campo(f, "Comision").SetAsString("F");
    EXPECT_TRUE(f->DBEditComisionPro->isVisibleTo(f));
    EXPECT_TRUE(f->DBEditComisionCar->isVisibleTo(f));
    EXPECT_FALSE(f->DBEditGruCom->isVisibleTo(f));
    campo(f, "ComisionPro").SetAsFloat(10);
    campo(f, "GruCom").SetAsInteger(2); // not shown in this mode, cleared by the next change
    campo(f, "Comision").SetAsString("G");
    EXPECT_EQ(campo(f, "ComisionPro").AsFloat(), 0.0);
    // G uses the group, so the 2 survives this change while the rate of 10 is cleared. The group
    // goes only with the following change, back to F.
    EXPECT_EQ(campo(f, "GruCom").AsInteger(), 2);
    campo(f, "Comision").SetAsString("F");
    EXPECT_EQ(campo(f, "GruCom").AsInteger(), 0);
    f->Cancelar();
}

// The control digits and the IBAN prefix are computed on the save, without a word.
TEST_P(FormColaboradorTest, CuentaBancariaCalculadaEnSilencio)
{
    // The digits 45 follow from the account with the weights 1, 2, 4, 8, 5, 10, 9, 7, 3, 6. For 00
    // 2100 0418 the sum is 95, which leaves 7 modulo 11, and 11 - 7 = 4. For 0200051332 it is 105,
    // which leaves 6, and 11 - 6 = 5. The cases start from missing, right and wrong values and
    // must all reach 45 and ES91.
    struct Caso
    {
        // QVariant lets a case hold NULL, which differs from 0: a control of 0 with a full account
        // is recalculated, while an empty account keeps NULL.
        QVariant entidad, sucursal, control;
        const char *cuenta, *pdc;
        QVariant controlEsperado;
        // With nullptr the prefix is not checked.
        const char *pdcEsperado;
    } casos[] = {
        {2100, 418, 0, "0200051332", "", 45, "ES91"},
        {2100, 418, 45, "0200051332", "ES00", 45, "ES91"},
        {2100, 418, 45, "0200051332", "ES91", 45, "ES91"},
        {QVariant(), QVariant(), QVariant(), "", "", QVariant(), ""},
        {2100, 418, 12, "", "ES91", QVariant(), nullptr}, // incomplete account: emptied
    };
    int n = 0;
    for (const Caso &c : casos) {
        ++n;
        // The windows of earlier cases stay open here, so nuevo() depends on getting the newest
        // one.
        TFormColaborador *f = nuevo();
        campo(f, "Apellidos").SetAsString(QStringLiteral("Banco %1").arg(n));
        campo(f, "Entidad").SetValue(c.entidad);
        campo(f, "Sucursal").SetValue(c.sucursal);
        campo(f, "Control").SetValue(c.control);
        campo(f, "Cuenta").SetAsString(c.cuenta);
        campo(f, "Pdc").SetAsString(c.pdc);
        mensajes.clear();
        ASSERT_TRUE(f->Guardar()) << n;
        EXPECT_TRUE(mensajes.empty()) << n;
        // Compares first whether both are NULL, since AsInteger() alone could not tell an emptied
        // control from a 0.
        EXPECT_EQ(campo(f, "Control").IsNull(), c.controlEsperado.isNull()) << n;
        if (!c.controlEsperado.isNull())
            EXPECT_EQ(campo(f, "Control").AsInteger(), c.controlEsperado.toInt()) << n;
        if (c.pdcEsperado)
            EXPECT_EQ(campo(f, "Pdc").AsString(), c.pdcEsperado) << n;
        if (n == 1)
            EXPECT_EQ(campo(f, "Control").DisplayText(), "45");
    }
}

// The broker's own office stays active, without type and without commission.
TEST_P(FormColaboradorTest, ColaboradorDirectoSoloActivo)
{
    colaborador(90, "Oficina propia");
    // Gives the office a type, a commission mode and a group behind the window's back, so that the
    // save below has something to clear.
    sql("UPDATE Subagent SET Comision = 'G', GruCom = 2, Tipo = 'C' WHERE Codigo = 90");
    TFormColaborador *f = abre(90);
    ASSERT_NE(f, nullptr);
    for (const char *estado : {"M", "C"}) {
        f->Mas->Edit();
        campo(f, "Estado").SetAsString(estado);
        mensajes.clear();
        EXPECT_FALSE(f->Guardar()) << estado;
        EXPECT_EQ(textos(), QStringList{"Código de colaborador directo sólo puede terner Estado = "
                                        "Activo"});
        // Restores the active state, so the next case and the valid save start from an unchanged
        // record.
        f->Cancelar();
    }
    f->Mas->Edit();
    // An edit that has nothing to do with commissions is enough: the save itself resets mode, type
    // and group.
    campo(f, "Persona").SetAsString("Gerencia");
    ASSERT_TRUE(f->Guardar());
    EXPECT_EQ(LeeTexto("Subagent", "Codigo", 90, "Comision"), "N");
    EXPECT_EQ(LeeTexto("Subagent", "Codigo", 90, "Tipo"), "");
    EXPECT_EQ(LeeEntero("Subagent", "Codigo", 90, "GruCom"), 0);

    // Another collaborator may be put in maintenance.
    colaborador(5, "Otro");
    // Code 5 is not CodigoMediador, so the same state M that was refused for 90 is accepted.
    TFormColaborador *g = abre(5);
    g->Mas->Edit();
    campo(g, "Estado").SetAsString("M");
    EXPECT_TRUE(g->Guardar());
}

// A collaborator with a live policy, as sub-agent or only as collector, cannot be cancelled.
TEST_P(FormColaboradorTest, CancelarConPolizasActivasSeRechaza)
{
    colaborador(3, "Ruiz");
    struct Caso
    {
        // The Poliza column that names the collaborator, and the state of that policy. P, V and S
        // block the cancellation; A and R do not.
        const char *campo, *sit;
        bool rechaza;
    } casos[] = {{"Cobrador", "P", true},
                 {"Subagente", "V", true},
                 {"Subagente", "S", true},
                 {"Subagente", "A", false},
                 {"Cobrador", "R", false}};
    int n = 0;
    for (const Caso &c : casos) {
        // One policy at a time, so that each case is decided by its own column and state.
        sql("DELETE FROM Poliza");
        // A column name cannot be bound as a parameter, so it is put into the text; the values are
        // bound.
        sql(QStringLiteral("INSERT INTO Poliza (Codigo, %1, Sit) VALUES (:n, 3, :s)")
                .arg(QString::fromLatin1(c.campo)),
            {{"n", ++n}, {"s", QString::fromLatin1(c.sit)}});
        TFormColaborador *f = abre(3);
        f->Mas->Edit();
        if (c.rechaza) {
            // The refusal comes as an exception from writing the field, before any save, and the
            // field must keep its old "A".
            try {
                campo(f, "Estado").SetAsString("C");
                ADD_FAILURE() << c.campo << c.sit;
            } catch (const db::Error &e) {
                EXPECT_EQ(QString::fromUtf8(e.what()),
                          "No se puede Cancelar colaborador porque tiene pólizas activas "
                          "(Propuesta, vigor o suspendidas).");
            }
            EXPECT_EQ(campo(f, "Estado").AsString(), "A");
        } else {
            campo(f, "Estado").SetAsString("C");
            EXPECT_EQ(campo(f, "Estado").AsString(), "C");
        }
        // The accepted change is dropped as well, so collaborator 3 is still active in the table
        // when the next case opens it.
        f->Cancelar();
    }
}

// A changed withholding rewrites, after the save and in one go, the sub-agent side and the
// collector side of the collaborator's unsettled receipts.
TEST_P(FormColaboradorTest, CascadaDeRetencionEnAmbosLados)
{
    colaborador(3, "Ruiz");
    colaborador(4, "Otro");
    const QDate desde(2024, 6, 1);
    // One receipt per rule. The two sides are judged apart, each by its own collaborator, state
    // and commission, so the first two rows change on one side only. The date is shared and
    // inclusive: a receipt of 1 June changes and one of 31 May does not.
    struct Recibo
    {
        int sub, cob;
        const char *sitS, *sitC;
        double comS, comC;
        QDate efecto;
        // Which side the save is expected to rewrite.
        bool cambiaS, cambiaC;
    } recibos[] = {
        {3, 4, "P", "P", 100, 50, desde, true, false},
        {4, 3, "P", "C", 100, 50, desde, false, true},
        {3, 3, "A", "A", 100, 50, desde.addDays(3), true, true},
        {3, 3, "L", "B", 100, 50, desde, false, false},             // settled
        {3, 3, "P", "P", 0, 0, desde, false, false},                // no commission
        {3, 3, "P", "P", 100, 50, desde.addDays(-1), false, false}, // before the date
    };
    int n = 0;
    // Withholding starts at 1 and its amount at 0 on both sides, values the cascade would not
    // produce, so a side left alone can be told from a rewritten one.
    for (const Recibo &r : recibos)
        sql("INSERT INTO Recibo (Codigo, SubAgente, Cobrador, SitS, SitC, ComS, ComC, RetS, RetC, "
            "IRS, IRC, Efecto) VALUES (:n, :s, :c, :ss, :sc, :cs, :cc, 1, 1, 0, 0, :e)",
            {{"n", ++n},
             {"s", r.sub},
             {"c", r.cob},
             {"ss", QString::fromLatin1(r.sitS)},
             {"sc", QString::fromLatin1(r.sitC)},
             {"cs", r.comS},
             {"cc", r.comC},
             {"e", r.efecto}});
    // Takes the place of the question asked on the save and answers with the starting date, so it
    // has to be set before Guardar().
    TCascadaRetencion::RespuestaPrueba() = [&] { return std::optional<QDate>(desde); };
    TFormColaborador *f = abre(3);
    f->Mas->Edit();
    campo(f, "Ret").SetAsFloat(7.5);
    ASSERT_TRUE(f->Guardar());
    // One message covers the whole cascade, however many receipts it touches.
    EXPECT_EQ(textos(), QStringList{"Retenciones modificadas."});
    n = 0;
    for (const Recibo &r : recibos) {
        ++n;
        const auto fila =
            DApp->Base()
                .select("SELECT RetS, IRS, RetC, IRC FROM Recibo WHERE Codigo = :n", {{"n", n}})
                .rows.first();
        // The amount is the commission by the percentage: 100 at 7.5 % gives 7.5 for the sub-agent
        // and 50 at 7.5 % gives 3.75 for the collector. On the first side rate and amount happen
        // to be equal.
        EXPECT_DOUBLE_EQ(fila.value(0).toDouble(), r.cambiaS ? 7.5 : 1.0) << n;
        EXPECT_DOUBLE_EQ(fila.value(1).toDouble(), r.cambiaS ? 7.5 : 0.0) << n;
        EXPECT_DOUBLE_EQ(fila.value(2).toDouble(), r.cambiaC ? 7.5 : 1.0) << n;
        EXPECT_DOUBLE_EQ(fila.value(3).toDouble(), r.cambiaC ? 3.75 : 0.0) << n;
    }
    // A new collaborator is never asked about receipts.
    bool preguntado = false;
    // Replaces the earlier answer with one that records being called. The new record has a
    // withholding of 15, so it is being new, and not a lack of change, that avoids the question.
    TCascadaRetencion::RespuestaPrueba() = [&] {
        preguntado = true;
        return std::optional<QDate>();
    };
    TFormColaborador *g = nuevo();
    campo(g, "Apellidos").SetAsString("Nuevo");
    campo(g, "Ret").SetAsFloat(15);
    ASSERT_TRUE(g->Guardar());
    EXPECT_FALSE(preguntado);
}

// A communication with the collaborator as sub-agent and as collector counts twice and is
// listed once; only the sub-agent side keeps it from being deleted.
TEST_P(FormColaboradorTest, ComunicadosPorSubYCob)
{
    colaborador(3, "Ruiz");
    // Names collaborator 3 on both sides, so it adds two to the count on the tab; the next one, as
    // collector only, adds the third.
    sql("INSERT INTO RegCom (Codigo, Sub, Cob, Fecha, Asunto, Medio) "
        "VALUES (1, 3, 3, :f, 'Ambos', 3)",
        {{"f", QDate(2024, 3, 1)}});
    test::comunicado(2, "Cob", 3, "Solo cobrador");
    TFormColaborador *f = abre(3);
    const int i = f->PageControlDet->indexOf(f->TabSheetComunicados);
    EXPECT_EQ(f->PageControlDet->tabText(i), "&6 Comunicados (3)");
    f->PageControlDet->setCurrentWidget(f->TabSheetComunicados);
    espera();
    ASSERT_TRUE(f->qCom->Active());
    // Two distinct communications, against the 3 in the caption.
    EXPECT_EQ(f->qCom->RecordCount(), 2);

    respuestas = {ui::Yes};
    EXPECT_FALSE(f->Eliminar());
    // The refusal is the first message, so it came before any confirmation was asked.
    EXPECT_EQ(textos().value(0),
              "Operación cancelada. El colaborador seleccionado está relacionado con registros "
              "en:\r\r\t· Registro de comunicados.\r\rPara eliminar el registro seleccionado, "
              "tendrá que eliminar primero los registros relacionados.");
    // What remains is the communication that names 3 only as collector, and the deletion now goes
    // through.
    sql("DELETE FROM RegCom WHERE Codigo = 1");
    mensajes.clear();
    respuestas = {ui::Yes};
    EXPECT_TRUE(f->Eliminar());
    EXPECT_EQ(textos(), (QStringList{"¿Eliminar Colaborador?", "Colaborador eliminado."}));
    EXPECT_EQ(CuentaFilas("Subagent"), 0);
}

TEST_P(FormColaboradorTest, EliminarListaLasRelacionesEnOrden)
{
    colaborador(3, "Ruiz");
    sql("INSERT INTO Cliente (Codigo, Cliente, Agente) VALUES (1, 'Cliente', 3)");
    // The policy names the collaborator as collector and the receipt as sub-agent, and the message
    // spells out the role in those two lines.
    sql("INSERT INTO Poliza (Codigo, Cobrador) VALUES (1, 3)");
    sql("INSERT INTO Recibo (Codigo, SubAgente) VALUES (1, 3)");
    sql("INSERT INTO Siniestr (Codigo, Subagente) VALUES (1, 3)");
    sql("INSERT INTO Entrega (Codigo, Subagente) VALUES (1, 3)");
    // Both documents carry the code 3 but differ in the second argument; the message has a single
    // Archivex line.
    test::documento(1, 4, 3, "Contrato");
    test::documento(2, 2, 3, "De una compañía");
    TFormColaborador *f = abre(3);
    EXPECT_FALSE(f->Eliminar());
    // The lines keep a fixed order, the same in which the rows were inserted above.
    EXPECT_EQ(textos().value(0),
              "Operación cancelada. El colaborador seleccionado está relacionado con registros "
              "en:\r\r\t· Clientes.\r\t· Cobrador en Propuestas pólizas.\r\t· Subagente en "
              "Recibos.\r\t· Siniestros.\r\t· Anticipos.\r\t· Archivex.\r\rPara eliminar el "
              "registro seleccionado, tendrá que eliminar primero los registros relacionados.");
}

// The lookup frames and the main window reach the window.
TEST_P(FormColaboradorTest, DespachoYAccionDelInicio)
{
    colaborador(3, "Ruiz");
    EXPECT_TRUE(DespachoTablas::TieneAbrir(MarcoLookup::Combo, "Subagent"));
    EXPECT_TRUE(DespachoTablas::TieneNuevo(MarcoLookup::Linea, "Subagent"));
    EXPECT_TRUE(AbridoresDe("Colaborador"));
    int abierto = 0;
    // The callback has to be registered before Abre shows the window. It notes the code that was
    // opened and closes the window again.
    test::alMostrarse<TFormColaborador>([&](TFormColaborador &f) {
        abierto = f.CodigoRegistro();
        f.Cerrar();
    });
    DespachoTablas::Abre(MarcoLookup::Combo, "Subagent", 3);
    EXPECT_EQ(abierto, 3);
}

TEST_P(FormColaboradorTest, FiltroDelInspectorConElElegido)
{
    sql("INSERT INTO tblInspector (IDInspector, Inspector, Estado) VALUES (1, 'Activo', 'A')");
    sql("INSERT INTO tblInspector (IDInspector, Inspector, Estado) VALUES (2, 'Baja', 'C')");
    sql("INSERT INTO tblInspector (IDInspector, Inspector, Estado) VALUES (3, 'Otra baja', 'C')");
    colaborador(3, "Ruiz");
    // Needs no WHERE, as the table holds one collaborator. The chosen inspector is one whose state
    // is C.
    sql("UPDATE Subagent SET Inspector = 2");
    TFormColaborador *f = abre(3);
    f->FrameInspector->AdvDBLookupComboBoxMas->setFocus();
    espera();
    // The active inspector 1 and the chosen 2 are listed, although 2 has state C; inspector 3,
    // with the same state but not chosen, is left out.
    EXPECT_EQ(f->FrameInspector->FilasLista(), 2);
}

TEST_P(FormColaboradorTest, EtiquetasDiecisieteEnDosPaginas)
{
    // An A4 sheet of 210 by 297 mm holds two columns of 105 mm and eight rows of 37 mm, 16 labels
    // in all, so the seventeenth is the first to need a second page.
    for (int i = 1; i <= 17; ++i)
        colaborador(i, QStringLiteral("Colaborador %1").arg(i));
    TQRColEtiA4105x37 r;
    r.prepare();
    EXPECT_EQ(r.pageCount(), 2);
    EXPECT_DOUBLE_EQ(r.page.columnWidth(), 105.0);
}

TEST_P(FormColaboradorTest, DatosDeInformeCuentaYTelefono)
{
    colaborador(1, "Sin banco");
    sql("UPDATE Subagent SET Fax = '910000000', Nombre = 'Ana' WHERE Codigo = 1");
    colaborador(2, "Con banco");
    sql("UPDATE Subagent SET Telefono = '600', Entidad = 2100, Sucursal = 418, Control = 45, "
        "Cuenta = '0200051332', Pdc = 'ES91' WHERE Codigo = 2");
    TDSub d;
    // Code 1 is expected first, so the rows do not come by surname, which would put "Con banco"
    // ahead.
    d.Sub.first();
    EXPECT_EQ(d.Sub.value("NC").toString(), "");
    // Without a telephone the fax takes its place, and the prefix says which of the two it is.
    EXPECT_EQ(d.Sub.value("Tlf").toString(), "Fax 910000000");
    EXPECT_EQ(d.Sub.value("Sub").toString(), "Ana Sin banco");
    d.Sub.next();
    // The branch 418 is padded to its four digits, and the IBAN prefix leads the account.
    EXPECT_EQ(d.Sub.value("NC").toString(), "ES91.2100.0418.45.0200051332");
    EXPECT_EQ(d.Sub.value("Tlf").toString(), "Tlf. 600");
}

TEST_P(FormColaboradorTest, CapturaDeLaVentana)
{
    colaborador(3, "Pérez García");
    sql("UPDATE Subagent SET Nombre = 'Ana', Subagente = 'Pérez García, Ana', Nif = '12345678Z', "
        "Telefono = '912345678', Via = 'CL', Direccion = 'Mayor, 1', Postal = '28001', "
        "Comision = 'F', ComisionPro = 10, ComisionCar = 5, Entidad = 2100, Sucursal = 418, "
        "Control = 45, Cuenta = '0200051332', Pdc = 'ES91', Ret = 15");
    TFormColaborador *f = abre(3);
    QMdiSubWindow *s = ventanas().first();
    s->resize(1100, 700);
    espera();
    // The window shows the collaborator it was opened on.
    EXPECT_TRUE(s->windowTitle().contains("Pérez García, Ana")) << s->windowTitle().toStdString();
    EXPECT_EQ(test::TextoCampo(s, "Nif"), "12345678Z");
    EXPECT_EQ(test::TextoCampo(s, "Direccion"), "Mayor, 1");
    EXPECT_EQ(test::RotulosCortados(s), QStringList{});
    // The picture has one fixed name, so a single dialect writes it and runs on others do not
    // overwrite it.
    if (GetParam() == db::Dialect::SQLite) {
        const QString dir = QApplication::applicationDirPath() + "/../shots";
        QDir().mkpath(dir);
        EXPECT_TRUE(s->grab().save(dir + "/FormColaborador.png"));
    }
    // Made as small as the user can, the window still cuts no field caption: the fields give
    // way.
    s->resize(200, 150);
    espera();
    // Hidden and empty labels have no text to cut, and a wrapping one may be narrower than its
    // size hint without losing any, so only the rest are measured.
    for (QLabel *l : f->findChildren<QLabel *>())
        if (l->isVisible() && !l->text().isEmpty() && !l->wordWrap())
            EXPECT_GE(l->width(), l->sizeHint().width()) << l->text().toStdString();
    f->Cerrar();
}

} // namespace

TRAMONTA_APP_TEST_SUITE(FormColaboradorTest);
