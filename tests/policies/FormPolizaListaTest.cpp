// The policy list: its criteria, the insured views, the saved filters on the rows held and
// their window, and the printed card and list of the listed policies.

#include "policies/FormPolizaLista.h"

#include "core/DApp.h"
#include "platform/db/Query.h"
#include "platform/ui/Action.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "policies/FiltroPoliza.h"
#include "policies/FormPolFiltro.h"
#include "policies/QRPol.h"
#include "support/DatosClientes.h"
#include "support/DatosRecibos.h"
#include "support/VentanasTest.h"
#include "ui/FormImprimir.h"
#include "ui/Modal.h"

#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <deque>
#include <gtest/gtest.h>

namespace {

using test::espera;

// Fixture for the policy list tests. Each test calls datos() to fill the database, then abre() if
// it needs the list window, and scripts the modal dialogs it will meet by pushing functions onto
// modales before triggering them. The codes kept in p1 to p4 are what the expectations compare
// against.
class FormPolizaListaTest : public test::MdiTest
{
protected:
    void SetUp() override
    {
        test::MdiTest::SetUp();
        // The base SetUp may skip or fail the test without throwing, so the flags are checked
        // before anything else is installed.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Every modal dialog takes the next function in the queue. With an empty queue the hook
        // returns without touching the dialog.
        ui::setModalHook([this](QDialog &d) {
            if (modales.empty())
                return;
            // The function is moved out and removed from the queue before it runs, so a dialog
            // opened from inside it takes the following entry instead of running the same one
            // again.
            auto f = std::move(modales.front());
            modales.pop_front();
            f(d);
        });
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it is removed before the fixture goes away.
        ui::setModalHook(nullptr);
        // The window goes before the base tears down what it was built on. Tests that never call
        // abre() leave the pointer null, and deleting null does nothing.
        delete lista;
        test::MdiTest::TearDown();
    }
    std::vector<int> areas() const override { return {22, 35, 48, 59}; }

    // Four policies of two holders: numbers, certificates, states, objects and drivers
    // that tell each criterion apart.
    void datos()
    {
        // filtro() and the tests insert through this object, so datos() has to run before them.
        d = std::make_unique<test::DatosRecibos>();
        ciaA = d->compania({.nombre = "Aseguradora Norte"});
        ciaB = d->compania({.nombre = "Aseguradora Sur"});
        ramo = d->producto({.compania = ciaA, .nombre = "Automóviles", .tipo = "A"});
        ana = d->cliente("García López, Ana");
        juan = d->cliente("Pérez Ruiz, Juan");
        const int hab = d->cliente("Conductor Uno");
        const int oca = d->cliente("Conductor Dos");
        const int coche =
            test::patrimonio({.cliente = ana, .patrimonio = "Turismo gris", .matRef = "1234ABC"});
        const int casa = test::patrimonio(
            {.cliente = juan, .tipo = "I", .patrimonio = "Casa de campo", .matRef = "REF-9"});
        DApp->Base().exec("UPDATE Patrimo SET Direccion = 'Avenida del Puerto 3' WHERE "
                          "IDPatrimonio = :p",
                          {{"p", casa}});
        // The sheet gives no state or date here: the searches below rely on the defaults, which
        // find this policy as in force and registered on 01/01/2024. It is also the only one with
        // a plate, drivers and a collection address.
        p1 = d->poliza({.poliza = "1234-A",
                        .compania = ciaA,
                        .ramo = ramo,
                        .tomador = ana,
                        .prima = test::eur(300)});
        // Shares number, insurer, holder and date with p3. Only the state, the certificate, the
        // insured object and the insured person set further down separate the two.
        p2 = d->poliza({.poliza = "AB12",
                        .compania = ciaB,
                        .tomador = juan,
                        .sit = "P",
                        .fecAlta = QDate(2023, 5, 5)});
        p3 = d->poliza({.poliza = "AB12",
                        .compania = ciaB,
                        .tomador = juan,
                        .sit = "A",
                        .fecAlta = QDate(2023, 5, 5)});
        // Its internal code, 1234, equals the start of p1's number, so searching "1234" must find
        // both policies: p1 by number and p4 by code.
        p4 = d->poliza({.codigo = 1234,
                        .poliza = "ZZ-1",
                        .compania = ciaA,
                        .tomador = juan,
                        .fecAlta = QDate(2023, 5, 5)});
        // Updates columns the data helper is not asked to set. The assignments are pasted into the
        // SQL as they come, while their values travel as parameters; the name "c" is taken by the
        // policy code, so callers must not use it.
        auto pon = [](int pol, const QString &sets, const db::Params &p) {
            db::Params params = p;
            params.append({"c", pol});
            DApp->Base().exec("UPDATE Poliza SET " + sets + " WHERE Codigo = :c", params);
        };
        pon(p1, "IDPatrimonio = :p, ConHab = :h, ConOca = :o, DirCobro = 'Calle Cobro 1'",
            {{"p", coche}, {"h", hab}, {"o", oca}});
        // Certificates 37 and 4 make "ab12+3" match this policy alone, since a certificate is
        // matched by its beginning.
        pon(p2, "IDPatrimonio = :p, Certificado = '37'", {{"p", casa}});
        pon(p3, "Certificado = '4'", {});
        d->inserta("PolAse", {{"Poliza", p2},
                              {"Asegurado", "Sánchez Gil, Eva"},
                              {"Nif", "12345678Z"},
                              {"FecAlta", QDate(2023, 5, 5)}});
    }
    // Shows the window and lets pending events run, because later checks on visible actions and
    // fields need a window really on screen. Call it once per test: TearDown deletes just the last
    // window stored.
    TFormVenLista *abre()
    {
        lista = new TFormVenLista(DeclaracionPolizaLista());
        lista->resize(1400, 900);
        lista->show();
        espera();
        return lista;
    }
    // Reads the policy codes from the same list the window offers as its code filter, sorted so
    // that comparisons do not depend on the order shown. Expected lists must therefore be in
    // ascending order too. It needs an open window.
    QList<int> codigos() const
    {
        QList<int> l;
        for (const QVariant &v : lista->FiltroCodigos().values)
            l << v.toInt();
        std::sort(l.begin(), l.end());
        return l;
    }
    // Leaves a picture of the widget in the build directory. The result of saving is not checked,
    // so a failed write does not fail the test.
    void captura(QWidget *w, const QString &nombre)
    {
        const QString carpeta = QStringLiteral(TRAMONTA_BINARY_DIR "/shots");
        QDir().mkpath(carpeta);
        w->grab().save(carpeta + "/" + nombre + ".png");
    }
    // A stored filter of the conditions given.
    void filtro(int codigo, const QString &nombre, const QList<CondicionFiltro> &c)
    {
        // The filter's header row goes in before its conditions, which are inserted in the order
        // given. That order matters, because each condition's operator joins it to the one before.
        d->inserta("PolFil",
                   {{"Codigo", codigo}, {"Nombre", nombre}, {"Fecha", QDate(2024, 1, 1)}});
        for (const CondicionFiltro &x : c)
            d->inserta(
                "PolFilDe",
                {{"Filtro", codigo}, {"Op", x.op}, {"Cmp", x.cmp}, {"Cnd", x.cnd}, {"Crt", x.crt}});
    }

    // Functions for the dialogs to come, used first in, first out.
    std::deque<std::function<void(QDialog &)>> modales;
    std::unique_ptr<test::DatosRecibos> d;
    // Owned by the fixture and deleted in TearDown; null until abre() runs.
    TFormVenLista *lista = nullptr;
    int ciaA = 0, ciaB = 0, ramo = 0, ana = 0, juan = 0, p1 = 0, p2 = 0, p3 = 0, p4 = 0;
};

// Runs all the cases through one window, so each search also has to replace whatever the previous
// one left behind.
TEST_P(FormPolizaListaTest, CadaCriterioEncuentraSusPolizas)
{
    datos();
    abre();
    EXPECT_EQ(lista->windowTitle(), "Pólizas");
    EXPECT_EQ(lista->ComboBoxBus->currentText(), "Nº póliza+certificado/Nº contrato");
    EXPECT_EQ(lista->ComboBoxBus->count(), 11);
    // An empty policy list means that the search must fail and give its message.
    struct Caso
    {
        const char *criterio, *texto;
        QList<int> polizas;
    };
    // The expected codes are fixture members known only after datos(), so the table is built
    // inside the test. The pairs probe limits: "ab12+3" excludes p3 by certificate, and "REF_"
    // must not reach REF-9 as it would if "_" stood for any character.
    const Caso casos[] = {
        // The number's beginning, and the internal code of a whole number.
        {"Nº póliza+certificado/Nº contrato", "1234", {p1, p4}},
        {"Nº póliza+certificado/Nº contrato", "ab12+3", {p2}},
        {"Nº póliza+certificado/Nº contrato", "AB12", {p2, p3}},
        {"Nº póliza+certificado/Nº contrato", "áb12+3", {p2}},
        // Every word, in any order, without regard to accents.
        {"Tomador", "lópez garcia", {p1}},
        {"Tomador", "\"ruiz, juan\"", {p2, p3, p4}},
        {"Estado (Propuesta, Vigente o Anulada)", "v", {p1, p4}},
        {"Fecha alta", "01/01/2024", {p1}},
        {"Fecha baja", "01/01/2024", {}},
        // The start in upper case; "_" and "%" are characters like any other.
        {"Matrícula/Referencia", "1234a", {p1}},
        {"Matrícula/Referencia", "ref-", {p2}},
        {"Matrícula/Referencia", "REF_", {}},
        {"Matrícula/Referencia", "%9", {}},
        {"Riesgo asegurado", "campo casa", {p2}},
        {"Dirección riesgo asegurado", "puerto", {p2}},
    };
    for (const Caso &c : casos) {
        // The criterion is set before the text, since changing it starts a new search state.
        lista->CambiaModo(QString::fromUtf8(c.criterio));
        lista->EditBus->setText(QString::fromUtf8(c.texto));
        // Cleared for each case so that the count below covers this search alone.
        mensajes.clear();
        const bool hallado = lista->Busca();
        EXPECT_EQ(hallado, !c.polizas.isEmpty()) << c.criterio << " " << c.texto;
        QList<int> esperadas = c.polizas;
        std::sort(esperadas.begin(), esperadas.end());
        // A failed search must leave no codes at all, not those of the previous case.
        EXPECT_EQ(codigos(), hallado ? esperadas : QList<int>{}) << c.criterio << " " << c.texto;
        if (!hallado) {
            ASSERT_EQ(mensajes.size(), 1u);
            EXPECT_EQ(mensajes[0].text,
                      "No se han encontrado pólizas para el argumento especificado.");
            EXPECT_FALSE(lista->ActionAbrir->isEnabled());
            EXPECT_FALSE(lista->ActionImprimir->isEnabled());
        }
    }
    // The row's shown texts: number+certificate, state and both drivers.
    lista->CambiaModo(QStringLiteral("Nº póliza+certificado/Nº contrato"));
    // With the hyphen the text is no longer a whole number, so p4's internal code 1234 stops
    // matching and p1 is the row read below.
    lista->EditBus->setText("1234-");
    ASSERT_TRUE(lista->Busca());
    EXPECT_EQ(lista->datos().FieldByName("Conductores").AsString(), "Conductor Uno Conductor Dos");
    EXPECT_EQ(lista->datos().FieldByName("SitNombre").AsString(), "Vigente");
    EXPECT_TRUE(lista->ActionAbrir->isEnabled());
    lista->EditBus->setText("ab12+37");
    ASSERT_TRUE(lista->Busca());
    EXPECT_EQ(lista->datos().FieldByName("PolizaCertificado").AsString(), "AB12+37");
    captura(lista, "FormPolizaLista");

    // "(Todos)" lists every policy at once.
    lista->CambiaModo(QStringLiteral("(Todos)"));
    EXPECT_FALSE(lista->EditBus->isVisible());
    EXPECT_EQ(codigos(), (QList<int>{p1, p2, p3, p4}));
}

// In its own order the list reads the names it only shows row by row (PostgreSQL plans that in
// a fraction of the time of the join of eight tables); both statements give the same rows, in
// the same order, with the same names, for every kind of criterion; a sort by a name joins.
TEST_P(FormPolizaListaTest, LosNombresLeidosPorFilaSonLosDeLaConsultaUnida)
{
    datos();
    // Every name present somewhere, and missing somewhere else.
    DApp->Base().exec("UPDATE Patrimo SET IDPropietario = :j WHERE Patrimonio = 'Turismo gris'",
                      {{"j", juan}});
    // Holds both statements under comparison: consulta joins the tables of the names, and
    // consultaPagina reads the names row by row. The assertion keeps the test from comparing with
    // an empty statement.
    const DeclaracionLista &decl = DeclaracionPolizaLista();
    ASSERT_FALSE(decl.consultaPagina.isEmpty());
    // Turns a result into plain texts that can be compared whole. Null gets its own mark, so a
    // missing name in one statement and an empty one in the other count as a difference.
    auto filas = [](const QString &sql, const db::Params &p) {
        QList<QStringList> l;
        for (const auto &r : DApp->Base().select(sql, p).rows) {
            QStringList f;
            for (const QVariant &v : r)
                f << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            l << f;
        }
        return l;
    };
    struct Caso
    {
        const char *criterio, *texto;
        int cuantas;
    };
    const Caso casos[] = {{"(Todos)", "", 4},
                          {"Nº póliza+certificado/Nº contrato", "1234", 2},
                          {"Nº póliza+certificado/Nº contrato", "ab12+3", 1},
                          {"Tomador", "juan", 3},
                          {"Matrícula/Referencia", "1234a", 1},
                          {"Riesgo asegurado", "casa", 1},
                          {"Estado (Propuesta, Vigente o Anulada)", "v", 2},
                          {"Fecha alta", "05/05/2023", 3}};
    for (const Caso &c : casos) {
        // Criteria are looked up by title; the assertion stops the test before the iterator is
        // dereferenced if a title has changed.
        const auto modo =
            std::find_if(decl.modos.begin(), decl.modos.end(), [&](const ModoLista &m) {
                return m.titulo == QString::fromUtf8(c.criterio);
            });
        ASSERT_NE(modo, decl.modos.end()) << c.criterio;
        // Fresh for each case, because the criterion's condition adds its own values to it. A
        // criterion without a condition leaves both the parameters and the text empty.
        db::Params params;
        const QString donde =
            modo->condicion ? modo->condicion(QString::fromUtf8(c.texto), params) : QString();
        // The code breaks ties between equal numbers, as with p2 and p3, both AB12. Without it the
        // two statements could return those rows in different orders and still be right.
        const QString resto =
            QLatin1Char(' ') + donde + QStringLiteral(" ORDER BY mas.Poliza, mas.Codigo");
        // The row count is checked apart from the equality below, which would also hold if both
        // statements returned nothing.
        const auto porFila = filas(decl.consultaPagina + resto, params);
        EXPECT_EQ(porFila.size(), c.cuantas) << c.criterio << " " << c.texto;
        EXPECT_EQ(porFila, filas(decl.consulta + resto, params)) << c.criterio << " " << c.texto;
    }

    // The window: on PostgreSQL its own order reads the names by row; a sort by the insurer's
    // name joins, and SQLite always does.
    const bool porFila = DApp->Base().dialect() == db::Dialect::PostgreSQL;
    abre();
    QStringList enviadas;
    // Keeps only the statements that carry the page's marker, so other queries of the window do
    // not upset the counts of one expected below.
    DApp->Base().setTrace([&](const QString &s, const db::Params &) {
        if (s.contains(QStringLiteral("tramonta_pag")))
            enviadas << s;
    });
    // Choosing this criterion loads the list by itself, with no call to Busca(), and must do so
    // with a single page statement.
    lista->CambiaModo(QStringLiteral("(Todos)"));
    ASSERT_EQ(enviadas.size(), 1);
    EXPECT_EQ(enviadas[0].contains(QStringLiteral("(select cia.Compania from Compania cia")),
              porFila)
        << enviadas[0].toStdString();
    EXPECT_EQ(codigos(), (QList<int>{p1, p2, p3, p4}));
    // The list's own order is by number, so 1234-A comes before both AB12 and ZZ-1.
    lista->datos().First();
    EXPECT_EQ(lista->datos().FieldByName("Codigo").AsInteger(), p1); // 1234-A
    EXPECT_EQ(lista->datos().FieldByName("CompaniaNombre").AsString(), "Aseguradora Norte");
    EXPECT_EQ(lista->datos().FieldByName("ProductoNombre").AsString(), "Automóviles");
    EXPECT_EQ(lista->datos().FieldByName("PropietarioNombre").AsString(), "Pérez Ruiz, Juan");
    EXPECT_EQ(lista->datos().FieldByName("Conductores").AsString(), "Conductor Uno Conductor Dos");
    // Emptied so that the next count covers just the statement sent by the sort.
    enviadas.clear();
    // Emitting the header's signal stands in for a click on the column.
    emit lista->DBAdvGridMas->horizontalHeader()->sectionClicked(6); // Compañía
    DApp->Base().setTrace({});
    ASSERT_EQ(enviadas.size(), 1);
    EXPECT_TRUE(enviadas[0].contains(QStringLiteral("left outer join Compania cia")))
        << enviadas[0].toStdString();
    // Sorted by insurer, the two policies of Aseguradora Norte come first and the two of
    // Aseguradora Sur last.
    lista->datos().Last();
    EXPECT_EQ(lista->datos().FieldByName("CompaniaNombre").AsString(), "Aseguradora Sur");
}

// The plate's start reads the index on its upper case, though the objects' table is joined
// to the policies as an outer join (SQLite keeps such a join as written, reading every policy,
// unless it is told the object must be there).
TEST_P(FormPolizaListaTest, LaBusquedaPorMatriculaLeeSuIndice)
{
    datos();
    abre();
    lista->CambiaModo(QStringLiteral("Matrícula/Referencia"));
    lista->EditBus->setText("ref");
    QString sql;
    db::Params params;
    // Keeps the page statement with its parameters, so that the very query the window sent can be
    // explained afterwards.
    DApp->Base().setTrace([&](const QString &s, const db::Params &p) {
        if (s.contains(QStringLiteral("tramonta_pag"))) {
            sql = s;
            params = p;
        }
    });
    const bool hallado = lista->Busca();
    // The trace is removed before the EXPLAIN below: that statement contains the same marker and
    // would overwrite the captured text and parameters.
    DApp->Base().setTrace({});
    ASSERT_TRUE(hallado);
    EXPECT_EQ(codigos(), (QList<int>{p2}));
    ASSERT_FALSE(sql.isEmpty());
    if (DApp->Base().dialect() != db::Dialect::SQLite)
        return; // PostgreSQL's plan: ActualizaDatosTest.ThePlateSearchGainsAnIndex
    QString plan;
    // The fourth column of SQLite's EXPLAIN QUERY PLAN holds the readable description, where the
    // index used is named.
    for (const auto &r : DApp->Base().select(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, params).rows)
        plan += r.value(3).toString() + QLatin1Char('\n');
    EXPECT_TRUE(plan.contains(QStringLiteral("Patrimo_MatRefMay"))) << plan.toStdString();
}

// In the insured views a row is an insured person, not a policy, so the actions on policies are
// hidden; the current key must still be that of the policy the person belongs to.
TEST_P(FormPolizaListaTest, LasVistasDeAseguradosAbrenSuPoliza)
{
    datos();
    abre();
    lista->CambiaModo(QStringLiteral("Asegurado / Nif"));
    EXPECT_TRUE(lista->VistaSecundaria());
    EXPECT_FALSE(lista->ActionImprimir->isVisible());
    EXPECT_FALSE(lista->ActionActivarFiltro->isVisible());
    EXPECT_FALSE(lista->findChild<QAction *>("ActionRecibos")->isVisible());
    EXPECT_TRUE(lista->findChild<QAction *>("ActionGestionCliente")->isVisible());
    // The beginning of the tax number 12345678Z is enough, and it leads to p2, the only policy
    // with an insured person.
    lista->EditBus->setText("1234567");
    ASSERT_TRUE(lista->Busca());
    EXPECT_EQ(lista->claveActual(), p2);
    EXPECT_EQ(lista->datos().FieldByName("PolizaCia").AsString(), "AB12");
    captura(lista, "FormPolizaListaAsegurados");
    lista->CambiaModo(QStringLiteral("Asegurado / Apellidos, nombre"));
    lista->EditBus->setText("Gil");
    EXPECT_FALSE(lista->Busca()); // a prefix of the name as typed
    lista->EditBus->setText("Sánchez");
    EXPECT_TRUE(lista->Busca());
    // Back in a policy view the policy rows and actions return.
    lista->CambiaModo(QStringLiteral("Tomador"));
    EXPECT_FALSE(lista->VistaSecundaria());
    EXPECT_TRUE(lista->ActionImprimir->isVisible());
    lista->EditBus->setText("garcia");
    ASSERT_TRUE(lista->Busca());
    EXPECT_EQ(lista->claveActual(), p1);
}

// Follows the filter through its states on one window: without a search, over a search, with no
// match, cancelled and removed. Each step starts from what the one before left.
TEST_P(FormPolizaListaTest, FiltroGuardadoSobreLasFilasListadas)
{
    datos();
    // And before Or: (insurer A and in force) or registered since 2024.
    filtro(1, "Norte vigentes",
           {{"", "Compañía", "=", QString::number(0)},
            {"Y", "Situación", "=", "V"},
            {"O", "F. Alta", ">=", "01/01/2024"}});
    // The update picks its rows by field name alone, so it has to run before filter 3, which also
    // has a condition on Compañía, is stored with the other insurer.
    DApp->Base().exec("UPDATE PolFilDe SET Crt = :c WHERE Cmp = 'Compañía'", {{"c", ciaA}});
    filtro(2, "Nada", {{"", "Póliza Nº", "=", "NO-EXISTE"}});
    filtro(3, "Sur", {{"", "Compañía", "=", QString::number(ciaB)}});
    abre();
    // Queues the handling of the next filter window: show the stored filter and press the button.
    // It must be called before ActivarFiltro(), which opens the window. The cast to a reference
    // throws if another dialog appears.
    auto elige = [this](int codigo) {
        modales.push_back([codigo](QDialog &dlg) {
            auto &f = dynamic_cast<TFormFiltroGuardado &>(dlg);
            f.MuestraFiltro(codigo);
            f.BitBtnFiltrar->click();
        });
    };
    // Before any search the filter picks from every policy.
    elige(1);
    // p1 and p4 pass as policies of insurer A in force. p2 and p3 belong to the other insurer and
    // were registered in 2023, so they fail both sides of the Or.
    lista->ActivarFiltro();
    EXPECT_EQ(codigos(), (QList<int>{p1, p4}));
    EXPECT_TRUE(lista->ActionQuitarFiltro->isEnabled());
    // Over a search, it narrows the rows held.
    lista->CambiaModo(QStringLiteral("Tomador"));
    // Changing the criterion has dropped the filter, so there is nothing left to remove.
    EXPECT_FALSE(lista->ActionQuitarFiltro->isEnabled());
    lista->EditBus->setText("juan");
    ASSERT_TRUE(lista->Busca());
    EXPECT_EQ(codigos(), (QList<int>{p2, p3, p4}));
    elige(3);
    // Of the three policies of the search, p4 drops out because its insurer is Aseguradora Norte.
    lista->ActivarFiltro();
    EXPECT_EQ(codigos(), (QList<int>{p2, p3}));
    // A filter nothing passes says so and leaves the search's rows.
    elige(2);
    mensajes.clear();
    lista->ActivarFiltro();
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].text, "No se han encontrado pólizas.");
    // p4 is back: the failed filter also ends the previous one, and the rows are those of the
    // search, not the two it had been narrowed to.
    EXPECT_EQ(codigos(), (QList<int>{p2, p3, p4}));
    EXPECT_FALSE(lista->FiltroActivo());
    // Leaving the window any other way applies nothing.
    modales.push_back([](QDialog &dlg) { dlg.reject(); });
    lista->ActivarFiltro();
    EXPECT_EQ(codigos(), (QList<int>{p2, p3, p4}));
    // Quitar filtro starts the criterion again.
    elige(3);
    lista->ActivarFiltro();
    // Removing the filter does not bring back the rows of the search: the data is closed and the
    // search text emptied.
    lista->QuitarFiltro();
    EXPECT_FALSE(lista->datos().Active());
    EXPECT_TRUE(lista->EditBus->text().isEmpty());
}

// A stored condition joined by an operator the program cannot read is refused with its
// message: the filter applies nothing, rather than reading it as some other join.
TEST_P(FormPolizaListaTest, UnFiltroConOperadorIlegibleSeRechaza)
{
    datos();
    // The first condition is valid and would match p1 and p4 alone, so applying only the readable
    // part would show up as rows in the list.
    filtro(1, "Roto", {{"", "Compañía", "=", QString::number(ciaA)}, {"X", "Situación", "=", "A"}});
    abre();
    bool rechazado = false;
    // The outcome is recorded while the window is still open, since a refusal must keep it there.
    // Rejecting it at the end lets ActivarFiltro() return.
    modales.push_back([&](QDialog &dlg) {
        auto &f = dynamic_cast<TFormFiltroGuardado &>(dlg);
        f.MuestraFiltro(1);
        mensajes.clear();
        f.BitBtnFiltrar->click();
        rechazado = f.isVisible() && mensajes.size() == 1 &&
                    mensajes[0].text == QStringLiteral("Operador no válido: X");
        dlg.reject();
    });
    lista->ActivarFiltro();
    EXPECT_TRUE(rechazado);
    EXPECT_FALSE(lista->FiltroActivo());
    // Accepts either closed data or open data without rows; IsEmpty() is asked only when the data
    // is open.
    EXPECT_FALSE(lista->datos().Active() && !lista->datos().IsEmpty());
}

// Works on the filter window alone, without the list, and takes one filter from creation to
// deletion, checking the stored rows along the way.
TEST_P(FormPolizaListaTest, VentanaDeFiltros)
{
    datos();
    TFormPolFiltro f;
    f.resize(560, 420);
    f.show();
    espera();
    EXPECT_EQ(f.windowTitle(), "Filtro Pólizas");
    f.Nuevo();
    QTest::keyClicks(f.DBEditNombre, "Vigentes del norte");
    const bool archivado = f.Archivar();
    ASSERT_TRUE(archivado) << (mensajes.empty() ? std::string()
                                                : mensajes.back().text.toStdString());
    // The filter table starts empty, so the first filter stored gets number 1, which the reads
    // below use.
    EXPECT_EQ(f.filtroActual(), 1);
    EXPECT_EQ(mensajes.back().text, "Filtro archivado.");
    // Each condition through the dialog, with the editor of its field.
    auto condicion = [this](std::function<void(TFormFilDetalle &)> rellena) {
        // The function is captured by copy because the dialog opens later, in InsertarCondicion(),
        // after this call has returned.
        modales.push_back([rellena](QDialog &dlg) {
            auto &c = dynamic_cast<TFormFilDetalle &>(dlg);
            rellena(c);
            c.BitBtnAceptar->click();
        });
    };
    // The field chosen decides which editor is shown: a lookup for the insurer, a closed list for
    // the state and a text field for the date. The lookup keeps the insurer's code as text, hence
    // the conversion.
    condicion([this](TFormFilDetalle &c) {
        c.ComboBoxCmp->setCurrentText("Compañía");
        EXPECT_TRUE(c.LookupCrt->isVisibleTo(&c));
        c.LookupCrt->setCurrentIndex(c.LookupCrt->findData(QString::number(ciaA)));
    });
    f.InsertarCondicion();
    condicion([](TFormFilDetalle &c) {
        EXPECT_EQ(c.ComboBoxOp->currentText(), "Y");
        c.ComboBoxCmp->setCurrentText("Situación");
        EXPECT_TRUE(c.ComboBoxCrt->isVisibleTo(&c));
        EXPECT_EQ(c.ComboBoxCrt->toolTip(), "(P) Propuesta, (V) Vigor y (A) Anulada");
        c.ComboBoxCrt->setCurrentText("V");
    });
    f.InsertarCondicion();
    // A date that does not exist is refused and nothing is stored.
    condicion([](TFormFilDetalle &c) {
        c.ComboBoxOp->setCurrentText("O");
        c.ComboBoxCmp->setCurrentText("F. Alta");
        c.ComboBoxCnd->setCurrentText(">=");
        c.EditCrt->setText("31022020");
    });
    mensajes.clear();
    f.InsertarCondicion();
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].text, "F. Alta: se espera una fecha dd/mm/aaaa.");
    condicion([](TFormFilDetalle &c) {
        c.ComboBoxOp->setCurrentText("O");
        c.ComboBoxCmp->setCurrentText("F. Alta");
        c.ComboBoxCnd->setCurrentText(">=");
        c.EditCrt->setText("01012024");
    });
    f.InsertarCondicion();
    // Three conditions after four attempts: the one with the impossible date left no row.
    QList<CondicionFiltro> l = LeeFiltroPoliza(DApp->Base(), 1);
    ASSERT_EQ(l.size(), 3);
    // The digits typed as 01012024 are stored as a date with its separators.
    EXPECT_EQ(l[2].crt, "01/01/2024");
    // The parameters are numbered by position. No inner parentheses are needed, because in SQL AND
    // binds tighter than OR: (insurer and state) or date.
    EXPECT_EQ(PredicadoFiltroPoliza(l).sql, "(Compania = :f0 AND Sit = :f1 OR FecAlta >= :f2)");
    f.DBGridDetalle->viewport()->update();
    captura(&f, "FormPolFiltro");
    // The grid shows the insurer by name.
    f.MuestraFiltro(1);
    espera();
    // Deleting the first condition leaves the next one without operator.
    respuestas = {ui::Yes};
    // Removes the insurer's condition. Situación becomes the first, and its stored "Y" has to be
    // emptied because nothing comes before it.
    f.EliminarCondicion();
    l = LeeFiltroPoliza(DApp->Base(), 1);
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l[0].op, "");
    EXPECT_EQ(l[0].cmp, "Situación");
    // "¿Eliminar Filtro?": No keeps it, Yes removes it with its conditions.
    respuestas = {ui::No};
    f.Eliminar();
    EXPECT_EQ(DApp->Base().scalar("SELECT COUNT(*) FROM PolFil").toInt(), 1);
    respuestas = {ui::Yes};
    mensajes.clear();
    f.Eliminar();
    // The question is recorded among the messages like any other, so it comes first and the notice
    // of the deletion last.
    EXPECT_EQ(mensajes[0].text, "¿Eliminar Filtro?");
    EXPECT_EQ(mensajes.back().text, "Filtro eliminado.");
    EXPECT_EQ(DApp->Base().scalar("SELECT COUNT(*) FROM PolFil").toInt(), 0);
    EXPECT_EQ(DApp->Base().scalar("SELECT COUNT(*) FROM PolFilDe").toInt(), 0);
}

// Prints through the real print window into PDF files and checks the text extracted from them,
// with the optional sections on and off, and then the list model.
TEST_P(FormPolizaListaTest, FichaYListadoEnPdf)
{
    datos();
    for (int i = 1; i <= 5; ++i) {
        d->inserta("Garantia", {{"Codigo", i}, {"Garantia", QString("Garantía %1").arg(i)}});
        d->inserta("PolGar", {{"Poliza", p1}, {"Garantia", i}, {"Valor", QString("V%1").arg(i)}});
    }
    const int basica = d->tipoPrima("Básica");
    d->primaPoliza(p1, basica, test::eur(250));
    d->recibo({.poliza = p1, .efecto = {2024, 1, 1}, .vto = {2025, 1, 1}});
    // Two claims of the first policy, one of a policy that is not printed.
    d->inserta("SinCla", {{"Codigo", 7}, {"Tipo", "A"}, {"Clave", "Colisión trasera"}});
    d->inserta("Poblacio", {{"Codigo", 28079}, {"Poblacion", "Madrid"}});
    // Key 7 and town 28079 refer to the two rows just inserted, which give the texts looked for in
    // the print. The two dates differ, so 01/03/2024 can come only from FecSin.
    auto siniestro = [&](int codigo, int poliza, const char *sinCia, const char *dir) {
        d->inserta("Siniestr", {{"Codigo", codigo},
                                {"Poliza", poliza},
                                {"Tipo", "A"},
                                {"SinCia", sinCia},
                                {"Clave", 7},
                                {"Sit", "A"},
                                {"Via", "C/"},
                                {"Direccion", dir},
                                {"Poblacion", 28079},
                                {"FecAlta", QDate(2024, 3, 2)},
                                {"FecSin", QDate(2024, 3, 1)}});
    };
    siniestro(501, p1, "SC-501", "Mayor 5");
    siniestro(502, p1, "SC-502", "Luna 9");
    siniestro(503, p2, "SC-OTRA", "Sol 1");

    // Five guarantees: three on the left, two on the right.
    {
        // The keys are loaded before the details are opened, as the details are read for the
        // policies held. Five guarantees in two columns take three rows, the last with its right
        // side empty.
        TQRPolFic card;
        card.datos().Pol.loadKeys({p1});
        card.datos().AbreDetalles();
        EXPECT_EQ(card.datos().GarPar.rowCount(), 3);
    }
    abre();
    lista->CambiaModo(QStringLiteral("Nº póliza+certificado/Nº contrato"));
    // Lists p1 and p4, so the print covers one policy full of details and one nearly bare, and
    // leaves out both AB12.
    lista->EditBus->setText("1234");
    ASSERT_TRUE(lista->Busca());
    QTemporaryDir dir;
    // Prints the listed policies once and returns the text of the PDF. The dialog's handling is
    // queued first, because execute() opens the print window and returns when it is done.
    auto imprime = [&](int modelo, const QString &pdf, bool detalles) {
        modales.push_back([&, modelo, detalles](QDialog &dlg) {
            auto &p = dynamic_cast<TFormImprimir &>(dlg);
            // The options panel is reached through Actual() while the print window is open;
            // without it the handler stops before changing anything.
            TFormPolizaImprimirOpcion *o = TFormPolizaImprimirOpcion::Actual();
            ASSERT_TRUE(o);
            for (QCheckBox *c : {o->CheckBoxGar, o->CheckBoxTar, o->CheckBoxRec, o->CheckBoxRie,
                                 o->CheckBoxAse, o->CheckBoxApe, o->CheckBoxSin})
                c->setChecked(detalles);
            p.ListBoxMod->setCurrentRow(modelo);
            p.ComboBoxDes->setCurrentIndex(p.ComboBoxDes->count() - 1);
            // Replaces the question for a file name with a fixed path, so no file dialog has to be
            // handled.
            p.PideArchivoPdf = [pdf](QWidget *, const QString &) { return pdf; };
            p.ButtonEnviar->click();
        });
        lista->ActionImprimir->execute();
        return test::textoPdf(pdf);
    };
    const QString todo = imprime(0, dir.filePath("todo.pdf"), true);
    for (const char *t :
         {"Póliza", "1234-A", "García López, Ana", "Garantías", "Garantía 5", "Recibos",
          "Prima desglosada", "Básica", "Matrícula", "1234ABC", "Dirección de Cobro o Correo",
          "Calle Cobro 1", "Conductor Habitual", "Conductor Uno", "ZZ-1"})
        EXPECT_TRUE(todo.contains(QString::fromUtf8(t))) << t << "\n" << todo.toStdString();
    for (const char *t : {"Siniestros", "SC-501", "SC-502", "Colisión trasera", "C/ Mayor 5",
                          "Madrid", "01/03/2024"})
        EXPECT_TRUE(todo.contains(QString::fromUtf8(t))) << t << "\n" << todo.toStdString();
    EXPECT_FALSE(todo.contains("AB12"));
    // Only the policy with claims has the section; another policy's claim is not listed.
    EXPECT_EQ(todo.count("Lugar sntro."), 1) << todo.toStdString();
    EXPECT_FALSE(todo.contains("SC-OTRA"));
    // The same card with the seven boxes cleared: their sections disappear, while the premium
    // breakdown and the insured object's heading stay.
    const QString nada = imprime(0, dir.filePath("nada.pdf"), false);
    EXPECT_FALSE(nada.contains("Garantías")) << nada.toStdString();
    EXPECT_FALSE(nada.contains("Rec. Nº"));
    EXPECT_FALSE(nada.contains("SC-501"));
    EXPECT_TRUE(nada.contains("Prima desglosada"));
    EXPECT_TRUE(nada.contains("Riesgo asegurado"));
    // The collection section is decided by the first policy of the print (1234-A has one).
    EXPECT_EQ(nada.count("Dirección de Cobro o Correo"), 2) << nada.toStdString();
    const QString listado = imprime(1, dir.filePath("lista.pdf"), true);
    for (const char *t : {"Pólizas", "1234-A", "ZZ-1", "Aseguradora Norte", "Turismo gris"})
        EXPECT_TRUE(listado.contains(QString::fromUtf8(t))) << t << "\n" << listado.toStdString();
}

// Tests written with TEST_P run only once their suite is instantiated with parameters, so this
// line is what makes the cases above run.
TRAMONTA_APP_TEST_SUITE(FormPolizaListaTest);

} // namespace
