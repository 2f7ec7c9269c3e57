/*
 * Drives the client management window as a user would, through searches, tabs, lists, actions and
 * reports, over rows the tests insert themselves. A test fills the database with the fixture's
 * helpers, opens the window and reads captions, datasets and enabled states back from its widgets.
 * Rows go in before the client is loaded, since the counts in the captions are checked straight
 * afterwards. The helpers share running record codes, and three global weights are put back when a
 * test ends. Dialogs are met by hooks that have to be set before the action that opens them.
 */
#include "clients/FormVenCliGestion.h"

#include "clients/FormDlgCliGesResumen.h"
#include "core/Acciones.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/inicio/FormInicio.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/Action.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Modal.h"
#include "receipts/FormEntrega.h"
#include "support/DatosRecibos.h"
#include "support/TextosInforme.h"
#include "support/VentanasTest.h"
#include "ui/EnviarInforme.h"

#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using test::espera;

constexpr qint64 kTodo = 0xFFFF; // every right on an area

// GoogleTest builds a new fixture object for each test, so the record codes start again at 1 every
// time. Tests count on that: the first policy inserted is code 1, the third is code 3, and some
// rows refer to them by number.
class FormVenCliGestionTest : public test::MdiTest
{
protected:
    void SetUp() override
    {
        MdiTest::SetUp();
        // A skip or fatal failure in the base SetUp leaves only that function, so it has to be
        // tested here before the data helper is built.
        if (IsSkipped() || HasFatalFailure())
            return;
        d = std::make_unique<test::DatosRecibos>();
        // The weights are process-wide globals and CifrasYResumenActual overwrites them. The
        // values found here are kept so that TearDown can put them back for the tests that follow.
        m_pesos[0] = GPolN;
        m_pesos[1] = GRecN;
        m_pesos[2] = GSinN;
    }
    void TearDown() override
    {
        GPolN = m_pesos[0];
        GRecN = m_pesos[1];
        GSinN = m_pesos[2];
        MdiTest::TearDown();
    }
    // The rights the tests start with. SinPermisoDeRecibosNoSeAbrenDesdeLasListas narrows them to
    // a subset and later calls this same method to restore the full list, so an area added here is
    // also covered there.
    std::vector<int> areas() const override { return {15, 22, 35, 39, 48, 59, 60, 67, 102, 114}; }

    // The map is taken by value and the two fixed keys are inserted last, so codigo and nombre win
    // over entries of the same name in mas. Columns that are not named are left out of the insert.
    int cliente(int codigo, const QString &nombre, QVariantMap mas = {})
    {
        mas.insert(QStringLiteral("Codigo"), codigo);
        mas.insert(QStringLiteral("Cliente"), nombre);
        d->inserta(QStringLiteral("Cliente"), mas);
        return codigo;
    }
    // Inserts n policies with consecutive codes. Braced initialisers are evaluated from left to
    // right, so the increment in "Codigo" is done before the policy number and date read m_pol.
    // The first policy is therefore code 1, "P-1", dated 2 January 2024, and the fifth is dated 6
    // January; a higher code means a newer policy.
    void polizas(int tomador, const QString &sit, int n = 1)
    {
        for (int i = 0; i < n; ++i)
            d->inserta(QStringLiteral("Poliza"), {{"Codigo", ++m_pol},
                                                  {"Tomador", tomador},
                                                  {"Sit", sit},
                                                  {"Poliza", QStringLiteral("P-%1").arg(m_pol)},
                                                  {"FecAlta", QDate(2024, 1, 1).addDays(m_pol)}});
    }
    // Works like polizas, with one code and one effect date more per receipt. The entries of mas
    // go in first and the fixed ones replace them, so mas serves for further columns such as
    // Entrega, Cobrado or ComA and cannot change the code, holder, situation, total or effect
    // date.
    void recibos(int tomador, const QString &sitS, int n = 1, double total = 100,
                 QVariantMap mas = {})
    {
        for (int i = 0; i < n; ++i) {
            QVariantMap m = mas;
            m.insert(QStringLiteral("Codigo"), ++m_rec);
            m.insert(QStringLiteral("Tomador"), tomador);
            m.insert(QStringLiteral("SitS"), sitS);
            m.insert(QStringLiteral("Total"), total);
            m.insert(QStringLiteral("Efecto"), QDate(2024, 1, 1).addDays(m_rec));
            d->inserta(QStringLiteral("Recibo"), m);
        }
    }
    void siniestro(int tomador, const QString &sit)
    {
        d->inserta(QStringLiteral("Siniestr"),
                   {{"Codigo", ++m_sin}, {"Tomador", tomador}, {"Sit", sit}});
    }

    // Code 0 opens the window without a client, ready for a search; another code opens it with
    // that client loaded. The rows the test wants counted must already be in the database.
    TFormVenCliGestion *abre(int codigo = 0)
    {
        TFormVenCliGestion *f = AbreGestionCliente(codigo);
        espera();
        return f;
    }
    // A search as typed: key, operator and argument, then Enter.
    static bool busca(TFormVenCliGestion &f, const QString &clave, const QString &ope,
                      const QString &arg)
    {
        f.PonClave(clave, ope);
        f.EditBus->setText(arg);
        return f.Busca();
    }
    // Reads the result of a search in the three forms it can take: the combo on show lists several
    // clients in its own order, a loaded client is a list of one, and neither gives an empty list.
    // isVisibleTo is used because it answers for the widget within the form, whether or not the
    // form itself is on screen.
    static QList<int> encontrados(TFormVenCliGestion &f)
    {
        QList<int> l;
        if (f.DBLookupComboBoxBus->isVisibleTo(&f))
            for (int i = 0; i < f.DBLookupComboBoxBus->count(); ++i)
                l << f.DBLookupComboBoxBus->itemData(i).toInt();
        else if (f.HayCliente())
            l << f.Codigo();
        return l;
    }
    // The texts keep their "&" mnemonics, so the expected captions are written with them.
    static QStringList rotulos(QTabBar *t)
    {
        QStringList l;
        for (int i = 0; i < t->count(); ++i)
            l << t->tabText(i);
        return l;
    }
    // Leaves a picture in the temporary directory for a person to look at. The result of save is
    // not checked, so a failed capture does not fail the test, and a later run with the same name
    // replaces the picture.
    static void captura(QWidget *w, const QString &nombre)
    {
        w->grab().save(
            QDir::temp().filePath(QStringLiteral("tramonta_gestion_%1.png").arg(nombre)));
    }

    // Built in SetUp once the base is ready, and destroyed with the fixture object, which happens
    // after TearDown has run.
    std::unique_ptr<test::DatosRecibos> d;
    // Last code given to a policy, a receipt and a claim. The helpers increment before use, so 0
    // means none yet.
    int m_pol = 0, m_rec = 0, m_sin = 0;
    double m_pesos[3] = {};
};

TEST_P(FormVenCliGestionTest, BusquedaPorClaveYOperador)
{
    // The names and columns are chosen so that near misses exist. "ga" begins GARCIA but is also
    // inside VEGA, which separates the two operators. "50% DTO" and "500 DTO" would both match
    // "50%" if the percent sign acted as a wildcard. Only client 1 has a telephone that begins
    // with 91, as the one of client 2 begins with +34.
    cliente(1, "GARCIA LOPEZ, ANA", {{"Nif", "X1234567L"}, {"Telefono1", "915551234"}});
    cliente(2, "VEGA RUIZ, LUIS", {{"Nif", "12345678Z"}, {"Telefono1", "+34 915"}});
    cliente(7, "O'BRIEN, SEAN", {{"Marca", "50% DTO"}, {"Email", "sean@obrien.ie"}});
    cliente(8, "ÁLVAREZ, EVA", {{"Marca", "500 DTO"}});
    TFormVenCliGestion *f = abre();
    struct Caso
    {
        // An empty list of expected codes also means that the search returns false, shows one
        // message and leaves the tabs disabled.
        const char *clave, *ope, *arg;
        QList<int> esperados;
    };
    const Caso casos[] = {
        {"Cliente (Empresa o apellidos, nombre)", "Comience con", "ga", {1}},
        {"Cliente (Empresa o apellidos, nombre)", "Que contenga", "ga", {1, 2}},
        {"Cliente (Empresa o apellidos, nombre)", "Comience con", "álv", {8}},
        // Accents and case folded as in every list's search.
        {"Cliente (Empresa o apellidos, nombre)", "Comience con", "alvarez", {8}},
        {"Cliente (Empresa o apellidos, nombre)", "Que contenga", "lópez", {1}},
        // A quote is part of the text, not of the statement.
        {"Cliente (Empresa o apellidos, nombre)", "Comience con", "o'b", {7}},
        {"Cliente (Empresa o apellidos, nombre)", "Que contenga", "' OR '1'='1", {}},
        {"Marca/Alias", "Comience con", "50%", {7}},
        {"Nº cliente", "Igual a", "7", {7}},
        {"Nº cliente", "Igual a", "7 OR 1=1", {}},
        {"Nº cliente", "Igual a", "siete", {}},
        {"Nif o Cif", "Comience con", "x12", {1}},
        {"Teléfono 1", "Comience con", "91", {1}},
        {"Teléfono 1", "Que contenga", "+34", {2}},
        {"Correo electrónico", "Que contenga", "OBRIEN", {7}},
    };
    // One window serves the whole table, so each search also has to replace what the one before
    // left on show. The messages are cleared first so that the size checked below belongs to this
    // search.
    for (const Caso &c : casos) {
        mensajes.clear();
        const bool ok = busca(*f, QString::fromUtf8(c.clave), QString::fromUtf8(c.ope),
                              QString::fromUtf8(c.arg));
        SCOPED_TRACE(std::string(c.clave) + " / " + c.arg);
        EXPECT_EQ(encontrados(*f), c.esperados);
        // Busca answers true for one match and for several; {1, 2} in the second row is a success
        // although no client has been picked yet.
        EXPECT_EQ(ok, !c.esperados.isEmpty());
        if (c.esperados.isEmpty()) {
            // Fatal on purpose, because the next line indexes the first message.
            ASSERT_EQ(mensajes.size(), 1u);
            EXPECT_EQ(mensajes[0].text,
                      "No se han encontrado clientes para el argumento especificado.");
            EXPECT_FALSE(f->TabControlMas->isEnabled());
        }
    }
    // The key's operators and prompt.
    f->PonClave(QStringLiteral("Nº cliente"));
    EXPECT_EQ(f->ComboBoxOpe->count(), 1);
    EXPECT_EQ(f->LabelArg->text(), "Escriba Nº cliente y pulse INTRO");
}

TEST_P(FormVenCliGestionTest, EscogeEntreVariosYActualizarMantieneElCliente)
{
    cliente(1, "GARCIA ALBA");
    // Being the middle one of three clients, it shows that the pick goes by position. H and C
    // together give the masculine "Casado" below.
    cliente(2, "GARCIA BLANCO", {{"Sexo", "H"}, {"Estado", "C"}});
    cliente(3, "GARCIA CANO");
    polizas(2, "V", 2);
    TFormVenCliGestion *f = abre();
    ASSERT_TRUE(busca(*f, "Cliente (Empresa o apellidos, nombre)", "Comience con", "garcia"));
    EXPECT_EQ(encontrados(*f), (QList<int>{1, 2, 3}));
    EXPECT_FALSE(f->EditBus->isVisibleTo(f));
    // Only the one client picked is sent.
    EXPECT_FALSE(f->Accion("ActionEnviar")->isEnabled());
    // Escoge takes the position in the list, not the client's code: the list is 1, 2, 3, so
    // position 1 is client 2.
    f->Escoge(1);
    EXPECT_TRUE(f->Accion("ActionEnviar")->isEnabled());
    // The dataset stays open and a filter narrows it to the picked client, which is why three
    // matches now count as one record.
    EXPECT_TRUE(f->cdsMas->Filtered());
    EXPECT_EQ(f->cdsMas->RecordCount(), 1);
    EXPECT_EQ(f->Codigo(), 2);
    EXPECT_EQ(f->EditBus->text(), "GARCIA BLANCO");
    EXPECT_EQ(f->TabControlMas->tabText(1), "&2 Pólizas (2)");
    EXPECT_EQ(f->ValueListEditorMas->Valor("Estado civil"), "Casado");
    // Refreshing has to keep both the filter and the current client; losing the filter would bring
    // the three matches back.
    f->Accion("ActionActualizar")->execute();
    EXPECT_EQ(f->Codigo(), 2);
    EXPECT_EQ(f->cdsMas->RecordCount(), 1);
    // Typing starts a new search: the client and its filter go.
    QTest::keyClick(f->EditBus, Qt::Key_X);
    EXPECT_FALSE(f->cdsMas->Active());
    EXPECT_FALSE(f->cdsMas->Filtered());
    EXPECT_EQ(f->windowTitle(), "Gestión clientes");
    EXPECT_EQ(f->TabControlMas->tabText(1), "&2 Pólizas (0)");
    EXPECT_FALSE(f->Accion("ActionActualizar")->isEnabled());
    // The rows of the list remain with their keys and lose their values, so the loop goes by row
    // number.
    for (int i = 0; i < f->ValueListEditorMas->rowCount(); ++i)
        EXPECT_EQ(f->ValueListEditorMas->Valor(i), "") << i;
}

TEST_P(FormVenCliGestionTest, CabeceraDelCliente)
{
    // Dates are relative to today so that the ages expected below do not change as time passes.
    const QDate hoy = QDate::currentDate();
    // Sexo N is neither H nor M, so the civil state is expected as its stem "Solter", without a
    // gendered ending. One year and two days is at least 367 days, enough for "1 año" in the
    // singular.
    cliente(1, "SOLTERO",
            {{"Sexo", "N"},
             {"Estado", "S"},
             {"Nif", "B1"},
             {"Marca", "ALIAS"},
             {"FechaNac", hoy.addYears(-1).addDays(-2)},
             {"Publicidad", true}});
    // Telefono1 is left out while Telefono2 and Movil are given, so the telephone line has to be
    // made from what exists. The client joined ten days ago, which is less than a year, and today
    // is the fortieth birthday.
    cliente(2, "VIUDA",
            {{"Sexo", "M"},
             {"Estado", "V"},
             {"FechaNac", hoy.addYears(-40)},
             {"Fecha", hoy.addDays(-10)},
             {"Direccion", "Mayor 1"},
             {"Postal", "28001"},
             {"Telefono2", "910000000"},
             {"Movil", "600000000"},
             {"Agente", 0}});
    // Sexo is known here and Estado E has no text, the reverse of client 1. Without a birth date
    // the age stays blank.
    cliente(3, "OTRO", {{"Sexo", "H"}, {"Estado", "E"}});
    TFormVenCliGestion *f = abre(1);
    // The reference stays good throughout the test because later searches refill the same widget
    // of the same window.
    TValueListEditor &v = *f->ValueListEditorMas;
    // Code, name, Nif and Marca are joined by two blanks, and a missing part takes its separator
    // with it: client 2 has neither of the last two and reads "2  VIUDA".
    EXPECT_EQ(f->LabelMas->text(), "1  SOLTERO  B1  ALIAS");
    EXPECT_EQ(f->windowTitle(), "Gestión cliente (1  SOLTERO  B1  ALIAS)");
    // No address and no telephones: lines without labels or separators of their own.
    auto lineas = [f] {
        QStringList l;
        for (int i = 0; i < f->ListBoxMas->count(); ++i)
            l << f->ListBoxMas->item(i)->text();
        return l;
    };
    EXPECT_EQ(lineas(), QStringList({"", ""}));
    EXPECT_EQ(v.Valor("Estado civil"), "Solter");
    EXPECT_EQ(v.Valor("Sexo"), "");
    EXPECT_EQ(v.Valor("Edad"), "1 año");
    EXPECT_EQ(v.Valor("Publicidad"), "Sí");
    EXPECT_EQ(v.Valor("Felicitación"), "No");
    ASSERT_TRUE(busca(*f, "Nº cliente", "Igual a", "2"));
    EXPECT_EQ(v.Valor("Estado civil"), "Viuda");
    EXPECT_EQ(v.Valor("Sexo"), "Mujer");
    EXPECT_EQ(v.Valor("Edad"), "40 años");
    EXPECT_EQ(v.Valor("Antiguedad"), ""); // under a year
    EXPECT_EQ(f->LabelMas->text(), "2  VIUDA");
    EXPECT_EQ(lineas(), QStringList({"Mayor 1 · 28001", "Tel. 910000000  Móvil 600000000"}));
    EXPECT_EQ(v.Valor("Subagente"), ""); // code 0 is no one
    captura(f, QStringLiteral("cabecera"));
    ASSERT_TRUE(busca(*f, "Nº cliente", "Igual a", "3"));
    EXPECT_EQ(v.Valor("Estado civil"), "");
    EXPECT_EQ(v.Valor("Sexo"), "Hombre");
    EXPECT_EQ(v.Valor("Edad"), "");
    // A search that finds nobody leaves nothing of the last client on show.
    ASSERT_TRUE(busca(*f, "Nº cliente", "Igual a", "2"));
    EXPECT_FALSE(busca(*f, "Nº cliente", "Igual a", "99"));
    EXPECT_EQ(f->LabelMas->text(), "");
    EXPECT_EQ(f->windowTitle(), "Gestión clientes");
    for (int i = 0; i < v.rowCount(); ++i)
        EXPECT_EQ(v.Valor(i), "") << i;
}

TEST_P(FormVenCliGestionTest, AbridoresDeLaVentanaPrincipalYModal)
{
    cliente(4, "MODAL");
    // The main window's action opens an empty window; the modal opener shows the client.
    ASSERT_TRUE(bool(AbridorDe("ActionGesCliente")));
    ASSERT_TRUE(bool(AbridorDe("ActionClienteBuscarExtendido")));
    AbreGestionCliente(0);
    auto *vacia = MdiTest::ultima<TFormVenCliGestion>();
    ASSERT_NE(vacia, nullptr);
    EXPECT_FALSE(vacia->HayCliente());
    EXPECT_FALSE(vacia->TabControlMas->isEnabled());
    // The start values cannot be mistaken for a result: -1 is neither Accepted nor Rejected, and 0
    // is not the client's code.
    int codigo = 0, resultado = -1;
    // Set before the opener is called. An ASSERT inside the lambda leaves only the lambda, but
    // codigo and resultado would then keep their start values and the checks at the end would
    // fail.
    ui::setModalHook([&](QDialog &dlg) {
        auto *f = dlg.findChild<TFormVenCliGestion *>();
        ASSERT_NE(f, nullptr);
        codigo = f->Codigo();
        // Closing by the window's own action ends the surrounding dialog, so its result can be
        // read at once, while the dialog still exists.
        f->Accion("ActionCerrar")->execute();
        resultado = dlg.result();
    });
    // Openers of this kind are looked up by name and take the record's code.
    AbridorRegistroModalDe("GestionCliente")(4);
    EXPECT_EQ(codigo, 4);
    EXPECT_EQ(resultado, QDialog::Accepted);
}

TEST_P(FormVenCliGestionTest, SeleccionDePestanasYRotulos)
{
    struct Caso
    {
        // Inserts the rows of the case for the client code it receives. Each case has a client of
        // its own, so the counts of one do not reach another.
        std::function<void(int)> datos;
        int pestana;
        int esperada;
        const char *rotulo; // the selected sub-tab after its list loaded
    };
    // The sub-tab chosen is the first that has rows: proposals alone select 2, cancelled policies
    // alone select 3, and collected receipts go before cancelled ones. Policies in S are in none
    // of the counts, so the first tab stays with 0. Communications do not follow the rule, since a
    // fax alone still leaves the first tab selected.
    const Caso casos[] = {
        {[this](int c) { polizas(c, "P"); }, TFormVenCliGestion::Polizas, 2, "&Propuesta (1)"},
        {[this](int c) { polizas(c, "S"); }, TFormVenCliGestion::Polizas, 0, "Vi&gor (0)"},
        {[this](int c) { polizas(c, "A"); }, TFormVenCliGestion::Polizas, 3, "Anu&ladas (1)"},
        {[this](int c) { recibos(c, "L"); }, TFormVenCliGestion::Recibos, 2, "Li&quidados (1)"},
        {[this](int c) {
             recibos(c, "C");
             recibos(c, "A");
         },
         TFormVenCliGestion::Recibos, 1, "C&obrado (1)"},
        {[this](int c) { siniestro(c, "C"); }, TFormVenCliGestion::Siniestros, 1, "C&errados (1)"},
        {[this](int c) {
             d->inserta("Entrega", {{"Codigo", c}, {"Cliente", c}, {"Liq", 5}, {"Recibo", 0}});
         },
         TFormVenCliGestion::Entregas, 1, "&Liquidadas (1)"},
        {[this](int c) {
             d->inserta("RegCom", {{"Codigo", c}, {"Cli", c}, {"Medio", 2}, {"Asunto", "Fax"}});
         },
         TFormVenCliGestion::Comunicados, 0, "&Impresora (0)"},
    };
    int codigo = 0;
    for (const Caso &c : casos) {
        ++codigo;
        cliente(codigo, QStringLiteral("CLIENTE %1").arg(codigo));
        c.datos(codigo);
        SCOPED_TRACE(codigo);
        // Opened after the case's rows exist, because the choice of sub-tab depends on the counts.
        TFormVenCliGestion *f = abre(codigo);
        f->SeleccionaMas(c.pestana);
        EXPECT_EQ(f->TabControlDet->currentIndex(), c.esperada);
        EXPECT_EQ(f->TabControlDet->tabText(c.esperada), QString::fromUtf8(c.rotulo));
        EXPECT_EQ(f->Paneles->currentWidget(), f->PanelDet);
        f->close();
        espera();
    }
    // Communications by fax only: under Fax, the other media empty.
    TFormVenCliGestion *f = abre(codigo);
    // After the loop codigo still holds the last case's client, the one with a single fax.
    f->SeleccionaMas(TFormVenCliGestion::Comunicados);
    EXPECT_EQ(rotulos(f->TabControlDet),
              (QStringList{"&Impresora (0)", "&Fax (1)", "C&orreo (0)", "P&arlex (0)"}));
    f->SeleccionaDet(1);
    EXPECT_EQ(f->LabelDet->text(), "Comunicados enviados por fax");
    EXPECT_EQ(f->cdsDet->RecordCount(), 1);
}

TEST_P(FormVenCliGestionTest, ListasCapturasYContadores)
{
    cliente(1, "PEREZ", {{"Observaciones", "Cliente preferente"}});
    // Both texts are filled because the lists differ in the one they show as the risk: the
    // receipts show "COCHE ROJO" and the policies "Turismo".
    d->inserta("Patrimo", {{"IDPatrimonio", 1},
                           {"IDCliente", 1},
                           {"Patrimonio", "COCHE ROJO"},
                           {"Descripcion", "Turismo"}});
    // Order matters here: the proposals take codes 1 and 2 and the policies in force 3, 4 and 5.
    // The receipts below name policy 3, and the sorting checks expect 5 and then 3 on top.
    polizas(1, "P", 2);
    polizas(1, "V", 3);
    DApp->Base().exec("UPDATE Poliza SET IDPatrimonio = 1");
    // 100 less 20 paid on account and 30 collected leaves the 50 expected as balance for each of
    // the two receipts, codes 1 and 2.
    recibos(1, "P", 2, 100, {{"Entrega", 20}, {"Cobrado", 30}, {"CobBan", true}, {"Poliza", 3}});
    recibos(1, "A", 1);
    siniestro(1, "A");
    d->inserta("Entrega", {{"Codigo", 1},
                           {"Cliente", 1},
                           {"Liq", 0},
                           {"Recibo", 0},
                           {"Concepto", "A cuenta"},
                           {"Importe", 40}});
    d->inserta(
        "tblDocumento",
        {{"IDDocumento", 1}, {"IDDocumentoEnlace", 1}, {"IDEnlace", 1}, {"Documento", "DNI"}});
    // IDEnlace 2 with ID 1 makes the task point to receipt 1, which gives the text of ActionTarIra
    // below.
    d->inserta("tblTarea", {{"IDTarea", 1},
                            {"IDCliente", 1},
                            {"Estado", "P"},
                            {"IDEnlace", 2},
                            {"ID", 1},
                            {"Tarea", "Llamar"},
                            {"FechaHoraInicio", QDateTime(QDate(2024, 5, 6), QTime(9, 0))}});
    TFormVenCliGestion *f = abre(1);
    f->parentWidget()->showMaximized();
    espera();
    // The 6 of Actualidad is the sum of its lists: 2 proposals, 2 pending receipts, 1 open claim
    // and 1 pending payment. The 5 policies and 3 receipts of the next tabs count every situation
    // inserted here.
    EXPECT_EQ(
        rotulos(f->TabControlMas),
        (QStringList{"&1 Actualidad (6)", "&2 Pólizas (5)", "&3 Recibos (3)", "&4 Siniestros (1)",
                     "&5 Entregas (1)", "&6 Comunicados (0)", "&7 Archivex (1)"}));
    EXPECT_EQ(rotulos(f->TabControlDet),
              (QStringList{"&Información", "&Propuestas (2)", "&Rbo. pendientes (2)",
                           "&Sntros. abiertos (1)", "&Entregas pendientes (1)"}));
    EXPECT_EQ(f->DBMemoNot->toPlainText(), "Cliente preferente");
    EXPECT_EQ(f->cdsTar->FieldByName("Detalle").AsString(), "06/05/2024 Llamar");
    EXPECT_EQ(f->Accion("ActionTarIra")->text(), "Ir a recibo Nº 1");
    captura(f->parentWidget(), "informacion");

    // The pending receipts: the risk with its empty plate, the balance.
    f->SeleccionaDet(2);
    EXPECT_EQ(f->cdsDet->FieldByName("Riesgo").AsString(), "COCHE ROJO");
    EXPECT_EQ(f->cdsDet->FieldByName("Saldo").AsFloat(), 50);
    EXPECT_EQ(f->cdsDet->FieldByName("CobBan").DisplayText(), "Si");
    // The context menu follows the sub-tab, so the receipts' menu is current although the main tab
    // is still Actualidad.
    EXPECT_EQ(f->MenuActual(), f->pmRec);
    const auto *modelo = f->DBGridDet->datasetModel();
    EXPECT_EQ(modelo->headerData(4, Qt::Horizontal).toString(), "Saldo pdte.");
    // The computed balance reads as its neighbours do, with the currency's sign.
    EXPECT_EQ(modelo->data(modelo->index(0, 4)).toString(), "50,00 €");
    EXPECT_EQ(modelo->data(modelo->index(0, 5)).toString(), "50,00 €");
    // The in-force policies newest first; a title click sorts by that column.
    f->SeleccionaMas(TFormVenCliGestion::Polizas);
    EXPECT_EQ(f->LabelDet->text(), "Pólizas en vigor");
    // Policies 3, 4 and 5 are in force and 5 has the latest date, so it comes first. The click on
    // column 0 below sorts by code in ascending order and puts 3 on top.
    EXPECT_EQ(f->PrimeraColumna(), 5);
    EXPECT_EQ(f->cdsDet->FieldByName("Riesgo").AsString(), "Turismo");
    captura(f->parentWidget(), "polizas");
    f->DBGridDet->horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(f->PrimeraColumna(), 3);
    // The cancelled receipts show the motive and no balance.
    f->SeleccionaMas(TFormVenCliGestion::Recibos);
    captura(f->parentWidget(), "recibos");
    // Sub-tab 3 holds the cancelled receipts. The fields of the dataset change with the sub-tab,
    // so a field has to be looked for before it is used.
    f->SeleccionaDet(3);
    EXPECT_TRUE(f->cdsDet->FindField("Motivo"));
    EXPECT_FALSE(f->cdsDet->FindField("Saldo"));
    f->SeleccionaMas(TFormVenCliGestion::Siniestros);
    captura(f->parentWidget(), "siniestros");
    f->SeleccionaMas(TFormVenCliGestion::Entregas);
    captura(f->parentWidget(), "entregas");
    f->SeleccionaMas(TFormVenCliGestion::Comunicados);
    captura(f->parentWidget(), "comunicados");
    f->SeleccionaMas(TFormVenCliGestion::Archivex);
    EXPECT_EQ(f->LabelDet->text(), "Documentos digitalizados del cliente");
    captura(f->parentWidget(), "archivex");
    // Back on Actualidad the caption keeps the payments on account.
    f->SeleccionaMas(TFormVenCliGestion::Actualidad);
    f->SeleccionaDet(4);
    EXPECT_EQ(f->TabControlMas->tabText(0), "&1 Actualidad (6)");
}

TEST_P(FormVenCliGestionTest, CifrasYResumenActual)
{
    // Round weights of 10 per policy, 1 per receipt and 50 per claim, so that each part can be
    // recognised in the result. They have to be set before the client is loaded.
    GPolN = 10;
    GRecN = 1;
    GSinN = 50;
    cliente(1, "GANA");
    polizas(1, "V");
    polizas(1, "A");
    recibos(1, "C", 10, 100, {{"ComA", 30}});
    recibos(1, "P", 2, 100, {{"Entrega", 10}});
    recibos(1, "L", 3, 100); // settled: no cost
    siniestro(1, "A");
    d->inserta("Entrega",
               {{"Codigo", 1}, {"Cliente", 1}, {"Liq", 0}, {"Recibo", 0}, {"Importe", 500}});
    // One policy costs 10 and the two receipts in A cost 1 each, which gives the -12 below; the
    // receipt in B adds no cost. For the summary, though, A and B go together: 3 receipts and 2 x
    // 100 + 50 = 250.
    cliente(2, "PIERDE");
    polizas(2, "V");
    recibos(2, "A", 2, 100);
    recibos(2, "B", 1, 50);
    // 11 of commission less 10 for the policy and 1 for the receipt is exactly 0.
    cliente(3, "EMPATA");
    recibos(3, "C", 1, 100, {{"ComA", 11}});
    polizas(3, "V");
    TFormVenCliGestion *f = abre(1);
    TValueListEditor &r = *f->ValueListEditorRes;
    // 300 of commission less 2 policies x 10, 12 receipts x 1 and 1 claim x 50.
    EXPECT_EQ(r.Clave(3), "Ganancias");
    EXPECT_EQ(r.Valor(3), "218,00 €");
    EXPECT_EQ(r.Valor("Pólizas vigor"), "1");
    EXPECT_EQ(r.Valor("Sntrs. abiertos"), "1");
    EXPECT_EQ(r.Valor("Tesorería"), "-320,00 €"); // 180 owed less 500 on account
    // The dialog is filled directly from the window's figures, without being run, and is filled
    // again for the next client. Settled and collected receipts count together in it: 10 + 3 = 13,
    // for 1,300.
    TFormDlgCliGesResumen dlg;
    dlg.Rellena(f->Cifras);
    EXPECT_EQ(dlg.ValueListEditorPol->Valor("Pólizas"), "2");
    EXPECT_EQ(dlg.ValueListEditorRec->Valor("- Cobr/Liqu"), "13 - 1.300,00 €");
    EXPECT_EQ(dlg.ValueListEditorTes->Valor("- Saldo"), "-320,00 €");
    dlg.resize(dlg.sizeHint());
    captura(&dlg, "resumen");

    ASSERT_TRUE(busca(*f, "Nº cliente", "Igual a", "2"));
    EXPECT_EQ(r.Clave(3), "Pérdidas");
    EXPECT_EQ(r.Valor(3), "-12,00 €");
    dlg.Rellena(f->Cifras);
    EXPECT_EQ(dlg.ValueListEditorRec->Valor("- Anul/Baja"), "3 - 250,00 €");
    // A result of exactly 0 keeps the last key.
    ASSERT_TRUE(busca(*f, "Nº cliente", "Igual a", "3"));
    EXPECT_EQ(r.Clave(3), "Pérdidas");
    EXPECT_EQ(r.Valor(3), "0,00 €");
}

TEST_P(FormVenCliGestionTest, SinPermisoDeRecibosNoSeAbrenDesdeLasListas)
{
    cliente(1, "SIN PERMISO");
    polizas(1, "V");
    recibos(1, "P");
    // Compared with the full list, areas 35, 39, 60, 67 and 102 are missing. The rights are
    // changed before the window is opened, and the second window is opened after they are given
    // back.
    test::permisos(kTodo, {15, 22, 48, 59, 114});
    int modales = 0;
    // Counts the dialogs that would have opened; the test asks for 0 without the right and 1 with
    // it.
    ui::setModalHook([&](QDialog &) { ++modales; });
    TFormVenCliGestion *f = abre(1);
    f->SeleccionaMas(TFormVenCliGestion::Recibos);
    ASSERT_EQ(f->cdsDet->RecordCount(), 1);
    EXPECT_FALSE(f->Accion("ActionRecAbrir")->isEnabled());
    // Two ways to the same default action, the direct call and the Enter key. A disabled action
    // must stop both.
    f->EjecutaDefecto();
    QTest::keyClick(f->DBGridDet, Qt::Key_Return);
    f->SeleccionaMas(TFormVenCliGestion::Polizas);
    EXPECT_TRUE(f->Accion("ActionPolAbrir")->isEnabled());
    // The policy list keeps its own actions and loses those that lead to receipts, while the
    // claims remain reachable.
    EXPECT_FALSE(f->Accion("ActionPolLisRecibo")->isEnabled());
    EXPECT_FALSE(f->Accion("ActionPolRecNuevo")->isEnabled());
    EXPECT_TRUE(f->Accion("ActionPolLisSiniestro")->isEnabled());
    EXPECT_EQ(modales, 0);
    // With the right, Enter on the list opens the receipt.
    test::permisos(kTodo, areas());
    TFormVenCliGestion *g = abre(1);
    g->SeleccionaMas(TFormVenCliGestion::Recibos);
    QTest::keyClick(g->DBGridDet, Qt::Key_Return);
    EXPECT_EQ(modales, 1);
}

TEST_P(FormVenCliGestionTest, EnviarAmbosInformesAPdf)
{
    // Forty years and one day, so the age printed is 40 on whatever day the test runs.
    cliente(1, "INFORMADO",
            {{"Nif", "12345678Z"}, {"FechaNac", QDate::currentDate().addYears(-40).addDays(-1)}});
    d->inserta("Compania", {{"Codigo", 4}, {"Compania", "MUTUA"}});
    // Both collection flags are set on this policy and one on the next, so "C. banco C. cía" can
    // come only from POL-77.
    d->inserta("Poliza", {{"Codigo", 1},
                          {"Tomador", 1},
                          {"Sit", "V"},
                          {"Poliza", "POL-77"},
                          {"Compania", 4},
                          {"CobCia", true},
                          {"CobBan", true}});
    d->inserta(
        "Poliza",
        {{"Codigo", 2}, {"Tomador", 1}, {"Sit", "V"}, {"Poliza", "POL-78"}, {"CobCia", true}});
    // No sub-agent (code 0) and no collector: their columns print nothing.
    recibos(1, "P", 1, 100,
            {{"Entrega", 20},
             {"Cobrado", 30},
             {"Poliza", 1},
             {"CobCia", true},
             {"Compania", 4},
             {"Subagente", 0},
             {"Cobrador", 0}});
    TFormVenCliGestion *f = abre(1);
    ASSERT_TRUE(f->Accion("ActionEnviar")->isEnabled());
    QTemporaryDir dir;
    QStringList textos; // what the last report drew
    // Sends one report to a PDF and returns its text; modelo is the row in the list of reports, 0
    // for policies and 1 for receipts. The handler is registered before the action runs, since it
    // has to act on the dialog while that is on show.
    auto envia = [&](int modelo) {
        const QString pdf = dir.filePath(QStringLiteral("gestion%1.pdf").arg(modelo));
        test::alMostrarse<TFormEnviar>([&](TFormEnviar &e) {
            e.ListBoxMod->setCurrentRow(modelo);
            // The last destination in the list is the PDF file. The file prompt is replaced by a
            // function that returns the path, so no file dialog appears.
            e.ComboBoxDes->setCurrentIndex(e.ComboBoxDes->count() - 1);
            e.PideArchivoPdf = [&](QWidget *, const QString &) { return pdf; };
            e.ButtonEnviar->click();
            // Keeps the separate texts drawn, which the PDF text would run together. A report that
            // was not prepared leaves the list empty instead of keeping the previous one.
            const report::Report *r = e.informe(modelo);
            textos = r && r->prepared() ? test::TextosInforme(*r->prepared()) : QStringList();
        });
        f->Accion("ActionEnviar")->execute();
        const QString copia =
            QDir::temp().filePath(QStringLiteral("tramonta_gestion_%1.pdf").arg(modelo));
        // QFile::copy refuses to overwrite, so the copy of an earlier run is removed first. The
        // copy outlives the temporary directory and is there to be looked at.
        QFile::remove(copia);
        QFile::copy(pdf, copia);
        return test::textoPdf(pdf);
    };
    const QString pol = envia(0);
    EXPECT_TRUE(pol.contains("Informe gestión clientes")) << pol.toStdString();
    EXPECT_TRUE(pol.contains("Pólizas en vigor"));
    EXPECT_TRUE(pol.contains("POL-77"));
    EXPECT_TRUE(pol.contains("4 MUTUA"));
    EXPECT_TRUE(pol.contains("C. banco C. cía"));
    EXPECT_TRUE(pol.contains("40 años"));
    const QString rec = envia(1);
    EXPECT_TRUE(rec.contains("Recibos pendientes")) << rec.toStdString();
    EXPECT_TRUE(rec.contains("Cobro cía"));
    // Paid is 20 + 30 = 50 and the balance is 100 - 50 = 50, so both columns print the same
    // figure.
    EXPECT_EQ(rec.count("50,00"), 4) << rec.toStdString(); // paid and balance, line and footer
    // The office's letterhead is empty here: no label or separator prints on its own.
    EXPECT_TRUE(textos.contains("4 MUTUA")) << textos.join('|').toStdString();
    // textos now belongs to the receipts report, the last one sent. A text that is just "0" would
    // be the code of the missing sub-agent or collector.
    for (const QString &t : textos) {
        EXPECT_FALSE(t.contains("()") || t.startsWith("Tlf") ||
                     t.trimmed() == QStringLiteral("·") || t.trimmed() == "0")
            << t.toStdString();
    }
}

TEST_P(FormVenCliGestionTest, UnClienteEntreCienMilSeLeePorSuClave)
{
    // A recursive query makes the 100,000 clients in one statement, which avoids as many single
    // inserts.
    DApp->Base().exec(QStringLiteral(
        "INSERT INTO Cliente (Codigo, Cliente) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
        "SELECT i + 1 FROM n WHERE i < 100000) SELECT i, 'CLIENTE ' || i FROM n"));
    const int objetivo = 54321;
    polizas(objetivo, "V");
    recibos(objetivo, "P");
    TFormVenCliGestion *f = abre();
    QStringList sentencias;
    // Keeps the statements in which no parameter equals the client's code, compared both as a
    // number and as text. The trace starts after the window has opened, so the statements of
    // opening it are not judged.
    DApp->Base().setTrace([&](const QString &sql, const db::Params &p) {
        bool clave = false;
        for (const auto &v : p)
            clave = clave || v.second.toInt() == objetivo ||
                    v.second.toString() == QString::number(objetivo);
        if (!clave)
            sentencias << sql;
    });
    ASSERT_TRUE(busca(*f, "Nº cliente", "Igual a", QString::number(objetivo)));
    f->SeleccionaMas(TFormVenCliGestion::Polizas);
    f->SeleccionaMas(TFormVenCliGestion::Recibos);
    // The trace holds references to local variables and is taken off before the results are
    // checked.
    DApp->Base().setTrace(nullptr);
    EXPECT_EQ(f->cdsDet->RecordCount(), 1);
    // Every statement that read data named the client's key.
    for (const QString &s : sentencias)
        EXPECT_FALSE(s.contains(QLatin1String("FROM"), Qt::CaseInsensitive)) << s.toStdString();
}

// The task, payment and communication actions reach their routines: none hides for want of
// one, and a double click or Enter on those lists runs the default item of their menu.
TEST_P(FormVenCliGestionTest, TareasEntregasYComunicadosAbrenSuVentana)
{
    cliente(1, "PEREZ");
    d->inserta("Entrega", {{"Codigo", 7},
                           {"Cliente", 1},
                           {"Liq", 0},
                           {"Recibo", 0},
                           {"Fecha", QDate(2024, 3, 1)},
                           {"Concepto", "A cuenta"},
                           {"Importe", 40}});
    d->inserta("RegCom", {{"Codigo", 9}, {"Cli", 1}, {"Medio", 1}, {"Asunto", "Carta"}});
    d->inserta("tblTarea", {{"IDTarea", 5},
                            {"IDCliente", 1},
                            {"Estado", "P"},
                            {"IDEnlace", 0},
                            {"ID", 0},
                            {"Tarea", "Llamar"},
                            {"FechaHoraInicio", QDateTime(QDate(2024, 5, 6), QTime(9, 0))}});
    QStringList vistas;
    // A form may be the dialog itself or sit inside one, so the name is looked for in both places.
    // The hook just notes the name and closes nothing.
    ui::setModalHook([&](QDialog &dlg) {
        for (const char *n : {"FormDlgTarea", "FormEntrega", "FormRegComunicar"})
            if (dlg.objectName() == QLatin1String(n) || dlg.findChild<QWidget *>(n))
                vistas << QString::fromLatin1(n);
    });
    TFormVenCliGestion *f = abre(1);
    for (const char *a : {"ActionTarNueCliente", "ActionTarAbrir", "ActionProTarNueva",
                          "ActionPolTarNueva", "ActionRecTarNueva", "ActionSinTarNueva",
                          "ActionEntNueva", "ActionEntAbrir", "ActionComAbrir"})
        EXPECT_FALSE(f->Accion(a)->property("sinServicio").toBool()) << a;

    // The task list: Enter opens the task; the client's new task.
    QTest::keyClick(f->DBGridTar, Qt::Key_Return);
    EXPECT_EQ(vistas, QStringList({"FormDlgTarea"}));
    f->Accion("ActionTarNueCliente")->execute();
    EXPECT_EQ(vistas.size(), 2);
    EXPECT_EQ(vistas.last(), "FormDlgTarea");

    // The payments: Enter opens the payment in its window; a new one is the client's.
    vistas.clear();
    f->SeleccionaMas(TFormVenCliGestion::Entregas);
    ASSERT_EQ(f->MenuActual(), f->pmEnt);
    EXPECT_TRUE(f->Accion("ActionEntAbrir")->isVisible());
    QTest::keyClick(f->DBGridDet, Qt::Key_Return);
    EXPECT_EQ(vistas, QStringList({"FormEntrega"}));
    f->Accion("ActionEntNueva")->execute();
    espera();
    // The new payment is reached through the global pointer to its window, so the pointer is
    // checked before use. The dataset must be inserting, with the client already filled in.
    ASSERT_TRUE(FormEntrega);
    EXPECT_EQ(FormEntrega->Mas->State(), db::DatasetState::Insert);
    EXPECT_EQ(FormEntrega->Mas->FieldByName("Cliente").AsInteger(), 1);
    // Leaves the insert state without storing the new payment.
    FormEntrega->Mas->Cancel();

    // The communications: a double click opens the register on the row.
    vistas.clear();
    f->SeleccionaMas(TFormVenCliGestion::Comunicados);
    ASSERT_EQ(f->MenuActual(), f->pmCom);
    // Emits the signal of the grid directly in place of a real double click.
    emit f->DBGridDet->activated();
    EXPECT_EQ(vistas, QStringList({"FormRegComunicar"}));
}

// The TEST_P bodies above are patterns and run only once the suite is instantiated, which is done
// here.
TRAMONTA_APP_TEST_SUITE(FormVenCliGestionTest);

} // namespace
