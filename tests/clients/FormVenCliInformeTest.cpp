// The client report: the conditions each criterion adds (bound, on the client's columns), the
// policy criteria and the policy-count filter, typed text that cannot change the statement,
// the computed columns, the CSV export read back and the printed list's grouping.

#include "clients/FormVenCliInforme.h"
#include "clients/FormInfTomador.h"
#include "core/DApp.h"
#include "core/inicio/FormInicio.h"
#include "platform/db/Query.h"
#include "support/DatosRecibos.h"
#include "support/VentanasInforme.h"
#include "support/VentanasTest.h"
#include "ui/ConsultaInforme.h"
#include "ui/EnviarInforme.h"
#include "ui/FormInformeCriterios.h"
#include "ui/FrameComboBoxVer.h"
#include "ui/FrameEnteroEditVer.h"
#include "ui/FrameMultiSelVer.h"
#include "ui/FramePeriodoVer.h"
#include "ui/FrameStringGridVer.h"
#include "ui/MarcosFiltro.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringDecoder>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The age is the whole part of the days divided by 365.25, so it can differ by a day from the
// calendar birthday.
TEST(FormVenCliInforme, WholeYearsAreDaysOver365Quarter)
{
    struct Caso
    {
        QDate desde, hasta;
        int anios;
    };
    // From 1 March 2000 to 29 February 2024 there are 8765 days, or 23.997 years, which gives 23.
    // From 1 January 2000 to 1 January 2024 there are 8766, exactly 24. In the last two, 365 days
    // give 0 and 366 give 1.
    for (const Caso &c :
         {Caso{{2000, 3, 1}, {2024, 2, 29}, 23}, Caso{{2000, 1, 1}, {2024, 1, 1}, 24},
          Caso{{2023, 6, 15}, {2024, 6, 14}, 0}, Caso{{2023, 6, 15}, {2024, 6, 15}, 1}})
        EXPECT_EQ(TFormVenCliInforme::AniosEntre(c.desde, c.hasta), c.anios)
            << c.desde.toString().toStdString();
}

// Fixture for the report window over a small fixed set of clients, sub-agents, insurers, lines of
// business and policies. The lists of expected codes in the tests depend on these rows, so a
// change to one of them has to be followed through the cases.
class FormVenCliInformeTest : public test::MdiTest
{
protected:
    std::vector<int> areas() const override { return {15, 16, 68}; }

    void SetUp() override
    {
        test::MdiTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        d = std::make_unique<test::DatosRecibos>();
        // Sorted by name the two sub-agents come in the reverse order of their codes. This lets
        // the tests tell an order by name, as in the Agente column, from the order by code of the
        // printed list.
        d->subagente({.codigo = 7, .nombre = "Sub Siete"});
        d->subagente({.codigo = 9, .nombre = "Sub Nueve"});
        const int cia = d->compania({.nombre = "Aseguradora Alfa"});
        ciaB = d->compania({.nombre = "Aseguradora Beta"});
        // The codes nest by prefix: "0101" lies under "01", while "0201" belongs to a different
        // branch.
        d->inserta("Grupo", {{"Codigo", "01"}, {"Grupo", "Autos"}});
        d->inserta("Grupo", {{"Codigo", "0101"}, {"Grupo", "Turismos"}});
        d->inserta("Grupo", {{"Codigo", "0201"}, {"Grupo", "Hogar"}});
        const int autos = d->producto({.compania = cia, .nombre = "Auto"});
        const int hogar = d->producto({.compania = ciaB, .nombre = "Hogar"});
        // The products are created first, as their codes are needed to place them in a group: Auto
        // in 0101 and Hogar in 0201.
        DApp->Base().exec("UPDATE Ramo SET Grupo='0101' WHERE Codigo=:c", {{":c", autos}});
        DApp->Base().exec("UPDATE Ramo SET Grupo='0201' WHERE Codigo=:c", {{":c", hogar}});
        // The one client with a fax, the greetings flag and a civil state, so criteria on those
        // columns must find exactly this one.
        cli({{"Codigo", 1},
             {"Cliente", "García, Ana"},
             {"Sexo", "H"},
             {"Estado", "C"},
             {"Fax", "911222333"},
             {"Postal", "08001"},
             {"Agente", 9},
             {"FechaNac", QDate(1980, 6, 15)},
             {"Fecha", QDate(2020, 1, 1)},
             {"PerFisJur", 1},
             {"IDTipo", 17},
             {"Felicitacion", 1}});
        // Born on 17 June, two days after client 1's birthday. In the week used by the birthday
        // case the first date falls on Saturday and this one on the following Monday.
        cli({{"Codigo", 2},
             {"Cliente", "López, Eva"},
             {"Sexo", "M"},
             {"Postal", "08002"},
             {"Agente", 7},
             {"FechaNac", QDate(1990, 6, 17)},
             {"PerFisJur", 2}});
        // Quotes of both kinds in the name test the export. The missing birth date and person type
        // test what the columns show for blanks.
        cli({{"Codigo", 3},
             {"Cliente", "Ruiz \"Pepe\" O'Neil"},
             {"Sexo", "H"},
             {"Postal", "28001"},
             {"Agente", 9}});
        // Clients 0 and -1 match the sex and postal code of client 1 and must still stay out of
        // the results, because the statement begins with mas.Codigo>0.
        cli({{"Codigo", 0}, {"Cliente", "Oficina"}, {"Sexo", "H"}, {"Postal", "08001"}});
        cli({{"Codigo", -1}, {"Cliente", "Negativo"}, {"Sexo", "H"}, {"Postal", "08001"}});
        // Client 1 holds two live policies, V and P, and client 2 holds one that is cancelled,
        // with the other insurer. Client 3 holds none.
        d->poliza({.poliza = "A1", .compania = cia, .ramo = autos, .tomador = 1, .sit = "V"});
        d->poliza({.poliza = "A2", .compania = cia, .ramo = autos, .tomador = 1, .sit = "P"});
        d->poliza({.poliza = "H1", .compania = ciaB, .ramo = hogar, .tomador = 2, .sit = "A"});
        // A policy without a holder must not hide the clients without policies.
        d->poliza({.poliza = "X", .compania = cia, .ramo = autos, .sit = "V"});
        // In SQL, NOT IN against a list that contains NULL is not true for any row. Without the
        // condition Tomador IS NOT NULL in the subquery, this row would leave the search for
        // clients without policies empty.
        DApp->Base().exec("UPDATE Poliza SET Tomador=NULL WHERE Poliza='X'");
        v = new TFormVenCliInforme;
        // The window is handed to the MDI area, so the fixture keeps a plain pointer and does not
        // delete it.
        m_area->addSubWindow(v)->show();
    }

    void cli(const QVariantMap &m) { d->inserta("Cliente", m); }

    // Walks the result from first to last and returns the codes sorted, so that a case can list
    // the clients it expects without regard to the order of the report. A dataset that is not open
    // gives an empty list. Tests about order use a walk of their own that does not sort.
    QList<int> codigos() const
    {
        QList<int> out;
        db::Query &q = v->Mas();
        if (!q.Active())
            return out;
        for (q.First(); !q.Eof(); q.Next())
            out << q.FieldByName(QStringLiteral("IDCliente")).AsInteger();
        // The walk ends past the last row, so the cursor is taken back to the first.
        q.First();
        std::sort(out.begin(), out.end());
        return out;
    }
    // Cuts out what the criteria added: the text after "WHERE mas.Codigo>0", which is 18
    // characters long, up to the line with ORDER BY. The blank before the first AND is kept, so
    // the expected texts begin with one.
    QString condiciones() const
    {
        const QString s = v->Sentencia();
        const QString c = s.mid(s.indexOf(QStringLiteral("WHERE mas.Codigo>0")) + 18);
        return c.left(c.indexOf(QStringLiteral("\nORDER BY")));
    }
    // Finds a record by its name as a user types it in the criterion's search box.
    static void elige(TFrameMultiSelVer *f, const QString &, const QString &nombre)
    {
        f->EditMas->setText(nombre);
        f->Busca();
        // The ASSERT leaves only this helper. The calling test goes on, without the criterion, and
        // its own checks then fail too.
        ASSERT_GT(f->ListBoxMas->count(), 0) << nombre.toStdString();
    }

    std::unique_ptr<test::DatosRecibos> d;
    TFormVenCliInforme *v = nullptr;
    // Kept as a member because tests look for policies of this insurer; the code of the first
    // insurer is needed only in SetUp.
    int ciaB = 0;
};

// Walks a table of criteria through one window. Each case sets the frames, runs the analysis and
// compares the conditions added, the legend lines, the clients found and the count on show. The
// conditions are compared as text, so a change in the wording of the SQL has to be made here as
// well.
TEST_P(FormVenCliInformeTest, EachCriterionAddsItsBoundConditionAndLegend)
{
    struct Caso
    {
        const char *nombre;
        std::function<void(TFormVenCliInforme &)> fija;
        // Null where the text of the statement is not compared and the clients found are enough.
        const char *condiciones;
        QStringList leyenda;
        QList<int> esperados;
    };
    // A local copy, since a lambda cannot capture a member by value under its own name.
    const int cia = ciaB;
    const QList<Caso> casos = {
        {"sex and fax",
         [](TFormVenCliInforme &w) {
             // In the yes/no frames item 1 is yes and item 2 is no. The fax condition has no value
             // to bind, so :c0 belongs to the sex alone.
             w.FrameSexo->ComboBoxMas->setCurrentIndex(1);
             w.FrameSiNo[4]->ComboBoxMas->setCurrentIndex(1);
         },
         " AND mas.Sexo=:c0 AND mas.Fax is not null",
         {"Sexo: Hombre", "Tienen Fax: Sí"},
         {1}},
        {"greetings flag as a 0/1 column",
         [](TFormVenCliInforme &w) { w.FrameFelicitacion->ComboBoxMas->setCurrentIndex(1); },
         " AND mas.Felicitacion=:c0",
         {"Felicitación: Sí"},
         {1}},
        {"postal codes split on commas, each bound",
         [](TFormVenCliInforme &w) { w.EditPostal->setText("08001, 08002"); },
         " AND mas.Postal IN(:c0, :c1)",
         {"Código postal: 08001, 08002"},
         {1, 2}},
        {"sub-agents restrict without a legend line",
         [](TFormVenCliInforme &w) { elige(w.FrameSubagente, "9", "Sub Nueve"); },
         " AND mas.Agente IN (:c0)",
         {},
         {1, 3}},
        {"client number range",
         [](TFormVenCliInforme &w) {
             // The two bounds are written into the statement as plain numbers, while the sex and
             // the postal codes are bound. The range adds no line to the legend.
             w.FrameNumCliente->EditD->setText("2");
             w.FrameNumCliente->EditH->setText("3");
         },
         " AND mas.Codigo>=2 AND mas.Codigo<=3",
         {},
         {2, 3}},
        {"address not complete",
         [](TFormVenCliInforme &w) { w.FrameSiNo[0]->ComboBoxMas->setCurrentIndex(2); },
         " AND (mas.Via is null OR mas.Direccion is null OR mas.Postal is null OR mas.Poblacion = "
         "0 OR mas.Provincia = 0 OR mas.IDPais = 0)",
         {"Dirección correcta: No"},
         {1, 2, 3}},
        {"with policies",
         [](TFormVenCliInforme &w) { w.FrameClientes->ComboBoxMas->setCurrentIndex(1); },
         " AND mas.Codigo IN (SELECT DISTINCT Tomador FROM Poliza WHERE Codigo >= 0)",
         {"Clientes: con póliza/s"},
         {1, 2}},
        {"with policies of an insurer",
         [cia](TFormVenCliInforme &w) {
             // The insurer goes inside the same subquery as the policies and does not form a
             // condition of its own. Client 2 is found although its policy is cancelled, since
             // this item takes policies in whatever situation.
             w.FrameClientes->ComboBoxMas->setCurrentIndex(1);
             elige(w.FrameCompania, QString::number(cia), "Aseguradora Beta");
         },
         " AND mas.Codigo IN (SELECT DISTINCT Tomador FROM Poliza WHERE Codigo >= 0 AND "
         "Compania IN (:c0))",
         {"Clientes: con póliza/s", "Compañía: \"" + QString::number(cia) + "=Aseguradora Beta\""},
         {2}},
        {"without policies ignores insurer and lines of business",
         [cia](TFormVenCliInforme &w) {
             // Item 3 asks for clients without policies. The insurer and the line of business stay
             // chosen in their frames, but neither the conditions nor the legend may mention them.
             w.FrameClientes->ComboBoxMas->setCurrentIndex(3);
             elige(w.FrameCompania, QString::number(cia), "Aseguradora Beta");
             elige(w.FrameConRamo, "01", "Autos");
         },
         " AND mas.Codigo NOT IN (SELECT DISTINCT Tomador FROM Poliza WHERE Tomador IS NOT NULL)",
         {"Clientes: sin póliza/s"},
         {3}},
        {"a two-character line of business takes every group under it",
         [](TFormVenCliInforme &w) {
             // The policy of client 1 is in group 0101, which lies under 01, so the search by the
             // short code has to reach it.
             w.FrameClientes->ComboBoxMas->setCurrentIndex(1);
             elige(w.FrameConRamo, "01", "Autos");
         },
         " AND mas.Codigo IN (SELECT DISTINCT Tomador FROM Poliza WHERE Codigo >= 0) AND "
         "mas.Codigo IN (SELECT DISTINCT Tomador FROM Poliza WHERE Codigo >= 0 And Ramo IN "
         "(SELECT Codigo FROM Ramo WHERE Codigo >= 0 AND ( Grupo LIKE :c0)))",
         {"Clientes: con póliza/s", "Con póliza/s del ramo/s: 01=Autos"},
         {1}},
        {"a longer code is that group only, and the without list",
         [](TFormVenCliInforme &w) {
             // Starts from the clients with some policy, 1 and 2, and takes away those with one in
             // group 0101. That leaves client 2, whose policy is in 0201.
             w.FrameClientes->ComboBoxMas->setCurrentIndex(1);
             elige(w.FrameSinRamo, "0101", "Turismos");
         },
         " AND mas.Codigo IN (SELECT DISTINCT Tomador FROM Poliza WHERE Codigo >= 0) AND "
         "mas.Codigo NOT IN (SELECT DISTINCT Tomador FROM Poliza WHERE Tomador IS NOT NULL AND "
         "Codigo >= 0 And Ramo IN (SELECT Codigo FROM Ramo WHERE Codigo >= 0 AND ( Grupo LIKE "
         ":c0)))",
         {"Clientes: con póliza/s", "Sin póliza/s del ramo/s: 0101=Turismos"},
         {2}},
        {"birthdays this week, Monday to Sunday",
         [](TFormVenCliInforme &w) {
             // Today is fixed so that the week runs from 10 to 16 June 2024. The birthday on the
             // 15th is inside and the one on the 17th is outside, whatever the year of birth.
             w.FrameNacimiento->EstableceHoy(QDate(2024, 6, 12)); // a Wednesday
             w.FrameNacimiento->ComboBoxMas->setCurrentIndex(1);
             w.FrameNacimiento->ComboBoxPer->setCurrentText("Esta semana");
         },
         nullptr,
         {"Cumplños/Edad/Fe. Nacimto: Cumpleaños Esta semana"},
         {1}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        // The window is reused, so a criterion left from the case before would add its condition
        // to this one.
        v->Limpiar();
        c.fija(*v);
        ASSERT_TRUE(v->Analizar()) << (mensajes.empty() ? "" : mensajes.back().text.toStdString());
        if (c.condiciones)
            EXPECT_EQ(condiciones(), QString::fromUtf8(c.condiciones));
        EXPECT_EQ(v->Leyenda(), c.leyenda);
        EXPECT_EQ(codigos(), c.esperados);
        // The summary grid beside the report shows the number of clients found, and it has to
        // agree with the rows read.
        EXPECT_EQ(v->FrameStringGridVer->StringGridMas->item(0, 1)->text(),
                  QString::number(c.esperados.size()));
    }
    EXPECT_TRUE(mensajes.empty());
    // The legend as the printed list receives it: a line with blanks between blanks.
    EXPECT_EQ(TextoLeyendaInforme({"Sexo: Hombre", "Tienen Fax: Sí"}),
              " Sexo:  Hombre , Tienen  Fax:  Sí ");
}

TEST_P(FormVenCliInformeTest, PolicyCountFilterOnLivePolicies)
{
    struct Caso
    {
        // Positions in the combos for clients, number of policies and "only / or more". The number
        // used for the second is also its position.
        int clientes, numero, oMas;
        QList<int> esperados;
    };
    // Client 1 has two live policies and the other clients none. Exactly 2 finds it, exactly 1
    // finds nobody, and 1 or more finds it again.
    for (const Caso &c : {Caso{2, 2, 0, {1}}, Caso{2, 1, 0, {}}, Caso{2, 1, 1, {1}},
                          // Disabled by another "Clientes" item, the count still filters.
                          Caso{1, 2, 0, {1}}}) {
        v->Limpiar();
        // Item 2 goes first because it is the one that enables the two count frames. The item of
        // the case is chosen at the end, which may disable them again with their values kept.
        v->FrameClientes->ComboBoxMas->setCurrentIndex(2);
        v->FrameNumPolizas->ComboBoxMas->setCurrentIndex(c.numero);
        v->FrameSoloOMas->ComboBoxMas->setCurrentIndex(c.oMas);
        v->FrameClientes->ComboBoxMas->setCurrentIndex(c.clientes);
        EXPECT_EQ(v->FrameNumPolizas->isEnabled(), c.clientes == 2);
        EXPECT_EQ(v->Analizar(), !c.esperados.isEmpty());
        EXPECT_EQ(codigos(), c.esperados) << c.clientes << " " << c.numero << " " << c.oMas;
    }
    // A single message for the whole table: just the second case finds nobody.
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].text,
              "No se han encontrado clientes para las condiciones especificadas.");
}

// With a live-policy count and no insurer or product, "with live policies" is left to the
// count (one or more live policies already says it): the same clients and the same count as
// with both conditions, which the database works out here beside the window.
TEST_P(FormVenCliInformeTest, LivePolicyCountAloneKeepsTheClientsOfBothConditions)
{
    // Client 1: two live (V, P); 2: one cancelled; 3: none; the fixture's live policy without
    // a holder. Client 4: one suspended and one cancelled; 5: three live, one of Beta.
    cli({{"Codigo", 4}, {"Cliente", "Sanz, Luis"}, {"Sexo", "H"}});
    cli({{"Codigo", 5}, {"Cliente", "Vera, Rosa"}, {"Sexo", "M"}});
    const int cia = d->compania({.nombre = "Aseguradora Gamma"});
    const int ramo = d->producto({.compania = cia, .nombre = "Vida"});
    // Shortens the policies below to number, insurer, holder and situation, all of one product,
    // since the product plays no part here.
    const auto pol = [&](const char *n, int compania, int tomador, const char *sit) {
        d->poliza(
            {.poliza = n, .compania = compania, .ramo = ramo, .tomador = tomador, .sit = sit});
    };
    pol("S4", cia, 4, "S");
    pol("A4", cia, 4, "A");
    pol("V5a", cia, 5, "V");
    pol("V5b", cia, 5, "V");
    pol("V5c", ciaB, 5, "P");
    pol("A5", cia, 5, "A");

    struct Caso
    {
        int numero, oMas;
        bool beta; // the insurer list narrows "with live policies"
        QList<int> esperados;
    };
    // The live policies per client are 2 for client 1, 1 for client 4, 3 for client 5 and 0 for
    // the rest. In the last case client 5 has a live policy of Beta but three live ones in total,
    // so exactly 2 fails: the count takes the policies of every insurer, not just the one chosen.
    for (const Caso &c : {Caso{1, 0, false, {4}}, Caso{1, 1, false, {1, 4, 5}},
                          Caso{2, 0, false, {1}}, Caso{2, 1, false, {1, 5}}, Caso{3, 0, false, {5}},
                          Caso{3, 1, false, {5}}, Caso{4, 1, false, {}}, Caso{10, 0, false, {}},
                          Caso{1, 1, true, {5}}, Caso{2, 0, true, {}}}) {
        SCOPED_TRACE(testing::Message()
                     << c.numero << (c.oMas ? " o más" : " sólo") << (c.beta ? " de Beta" : ""));
        v->Limpiar();
        v->FrameClientes->ComboBoxMas->setCurrentIndex(2);
        v->FrameNumPolizas->ComboBoxMas->setCurrentIndex(c.numero);
        v->FrameSoloOMas->ComboBoxMas->setCurrentIndex(c.oMas);
        if (c.beta)
            elige(v->FrameCompania, QString::number(ciaB), "Aseguradora Beta");
        EXPECT_EQ(v->Analizar(), !c.esperados.isEmpty());
        EXPECT_EQ(codigos(), c.esperados);
        EXPECT_EQ(v->Filas(), c.esperados.size());
        // The subquery with DISTINCT is the "with live policies" condition. It has to appear when
        // an insurer narrows it and to be absent when the count already implies it.
        EXPECT_EQ(v->Sentencia().contains("DISTINCT Tomador"), c.beta);
        // The legend keeps the line although the condition has been left out of the statement.
        // With no clients found the legend is not examined.
        if (!c.esperados.isEmpty())
            EXPECT_EQ(v->Leyenda().value(0),
                      QString::fromUtf8("Clientes: con póliza/s en propta, vigor o suspendida"));

        // Both conditions, as the statement had them before.
        const db::ResultSet r = DApp->Base().select(
            QStringLiteral(
                "SELECT Codigo FROM Cliente mas WHERE mas.Codigo>0 AND mas.Codigo IN (SELECT "
                "DISTINCT Tomador FROM Poliza pol WHERE Sit IN ('P', 'V', 'S')%1) AND mas.Codigo "
                "IN (SELECT Tomador FROM Poliza WHERE Sit IN ('P', 'V', 'S') GROUP BY Tomador "
                "HAVING COUNT(Codigo) %2 :n) ORDER BY Codigo")
                .arg(c.beta ? QStringLiteral(" AND Compania = :b") : QString(),
                     c.oMas ? QStringLiteral(">=") : QStringLiteral("=")),
            c.beta ? db::Params{{":n", c.numero}, {":b", ciaB}} : db::Params{{":n", c.numero}});
        // This query orders by code, so the rows can be compared with the expected list as they
        // come.
        QList<int> ambas;
        for (const auto &fila : r.rows)
            ambas << fila[0].toInt();
        EXPECT_EQ(ambas, c.esperados);
    }
    EXPECT_EQ(mensajes.size(), 3u); // the three cases that find no client
}

TEST_P(FormVenCliInformeTest, NoConditionAndTypedTextThatCannotReachTheStatement)
{
    // With nothing chosen the analysis refuses to run and says so. This is a different message
    // from the one for a search that finds nobody.
    EXPECT_FALSE(v->Analizar());
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].text, "No se han fijado condiciones para realizar la consulta.");
    // The office really has clients in 08001, so text that took effect as SQL would bring rows
    // back. None of the three contains a comma, so each is bound as a single postal code that
    // nobody has.
    for (const char *t : {"1 OR 1=1", "08001' OR '1'='1", "08001) OR (1=1"}) {
        mensajes.clear();
        v->Limpiar();
        v->EditPostal->setText(QString::fromLatin1(t));
        EXPECT_FALSE(v->Analizar()) << t;
        EXPECT_TRUE(codigos().isEmpty()) << t;
        ASSERT_EQ(mensajes.size(), 1u) << t;
        EXPECT_EQ(mensajes[0].text,
                  "No se han encontrado clientes para las condiciones especificadas.");
    }
    // In a search box the text looks for names; nothing matches, nothing is added.
    mensajes.clear();
    v->Limpiar();
    v->FrameSubagente->EditMas->setText("x' OR '1'='1");
    v->FrameSubagente->Busca();
    EXPECT_EQ(v->FrameSubagente->ListBoxMas->count(), 0);
    // The search box found no name, so no sub-agent is chosen and the analysis has no condition.
    // Two messages are expected, the first from the search and the second from the analysis.
    EXPECT_FALSE(v->Analizar());
    ASSERT_EQ(mensajes.size(), 2u);
    EXPECT_EQ(mensajes[1].text, "No se han fijado condiciones para realizar la consulta.");
}

TEST_P(FormVenCliInformeTest, ComputedColumnsAndTheCsvReadBack)
{
    // Item 1 selects the clients of sex H, which leaves 1 and 3: one with its columns filled and
    // one with blanks.
    v->FrameSexo->ComboBoxMas->setCurrentIndex(1);
    ASSERT_TRUE(v->Analizar());
    db::Query &q = v->Mas();
    ASSERT_TRUE(q.Locate(QStringLiteral("IDCliente"), 1));
    // Worked out with the same function that the report's age follows, so the expected age grows
    // with the date of the run.
    const int edad = TFormVenCliInforme::AniosEntre(QDate(1980, 6, 15), QDate::currentDate());
    EXPECT_EQ(q.FieldByName("SexoDetalle").AsString(), "Hombre");
    EXPECT_EQ(q.FieldByName("CivilDetalle").AsString(), "Casado/a");
    EXPECT_EQ(q.FieldByName("Edad").DisplayText(), QString::number(edad) + " años");
    // The column stores a code, 1 here, and the text comes from the field's display conversion,
    // hence DisplayText instead of AsString.
    EXPECT_EQ(q.FieldByName("PerFisJur").DisplayText(), "Física");
    EXPECT_EQ(q.FieldByName("IDTipo").DisplayText(), "Particular");
    EXPECT_EQ(q.FieldByName("Felicitacion").DisplayText(), "Sí");
    EXPECT_EQ(q.FieldByName("Agente").AsString(), "Sub Nueve");
    ASSERT_TRUE(q.Locate(QStringLiteral("IDCliente"), 3));
    // A missing birth date gives a blank age and not a 0, while a missing person type has a text
    // of its own.
    EXPECT_EQ(q.FieldByName("Edad").DisplayText(), "");
    EXPECT_EQ(q.FieldByName("PerFisJur").DisplayText(), "No especificado");

    // Sorted by name; the export writes the grid's columns in that order.
    QTemporaryDir dir;
    const QString csv = dir.filePath("clientes.csv");
    v->Exportar(csv);
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The export is written in Windows-1252, so the accented letters compare correctly only after
    // decoding it as such.
    QStringDecoder cp1252("Windows-1252");
    // Lines end in CR and LF. The empty piece after the last one is dropped, so the count is the
    // header and two clients.
    const QStringList lineas =
        QString(cp1252(f.readAll())).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lineas.size(), 3) << lineas.join("\n").toStdString();
    EXPECT_TRUE(lineas[0].startsWith("\"Nº Cliente\";\"Cliente\";\"NIF o CIF\""))
        << lineas[0].toStdString();
    EXPECT_TRUE(lineas[1].startsWith("\"1\";\"García, Ana\";")) << lineas[1].toStdString();
    // A double quote inside a value is written twice and the apostrophe is left as it is.
    EXPECT_TRUE(lineas[2].startsWith("\"3\";\"Ruiz \"\"Pepe\"\" O'Neil\";"))
        << lineas[2].toStdString();
    EXPECT_TRUE(lineas[1].contains("\"Casado/a\"")) << lineas[1].toStdString();

    // Names come sorted by the database, and so does a column the user chose, also in the
    // next analysis.
    EXPECT_TRUE(v->Sentencia().endsWith("ORDER BY mas.Cliente, mas.Codigo"));
    // The chosen column is given to the database as its position in the select list, 5 for the
    // Nif. The dataset's own index stays empty, as the rows arrive already sorted.
    v->Ordena(QStringLiteral("Nif"));
    ASSERT_TRUE(v->Analizar());
    EXPECT_TRUE(v->Sentencia().contains("ORDER BY 5")) << v->Sentencia().toStdString();
    EXPECT_EQ(q.IndexFieldNames(), "");
}

// Checks that reading by pages does not show: the order, the current row and the count have to be
// those of the whole result, although the dataset holds only part of it.
TEST_P(FormVenCliInformeTest, ReadByPagesInTheOrderChosenAndCountedByTheDatabase)
{
    db::Query &q = v->Mas();
    q.SetPageSize(1); // every row beyond the first is a page of its own
    v->EditPostal->setText("08001,08002,28001");
    ASSERT_TRUE(v->Analizar());
    // The key that tells the pages apart is the client's code, unique in each row.
    EXPECT_EQ(q.PagingKey(), "IDCliente");
    EXPECT_EQ(v->Filas(), 3);
    EXPECT_EQ(v->FrameStringGridVer->StringGridMas->item(0, 1)->text(), "3");
    // Unlike codigos, this walk keeps the order in which the rows come, and it crosses a page
    // border at every step.
    const auto enOrden = [&] {
        QList<int> out;
        for (q.First(); !q.Eof(); q.Next())
            out << q.FieldByName(QStringLiteral("IDCliente")).AsInteger();
        return out;
    };
    // In order of name: García, López, Ruiz.
    EXPECT_EQ(enOrden(), QList<int>({1, 2, 3}));
    struct Caso
    {
        const char *campo;
        QList<int> esperados;
        bool enPaginas;
    };
    // For Agente, clients 1 and 3 share a sub-agent and the tie is settled with 1 first. For Edad,
    // the client without a birth date comes first, then the one born in 1990 and then the one born
    // in 1980.
    for (const Caso &c : {Caso{"Agente", {1, 3, 2}, true}, // "Sub Nueve" before "Sub Siete"
                          Caso{"Fax", {2, 3, 1}, true},    // blanks first
                          Caso{"Edad", {3, 2, 1}, true},   // by its SQL
                          Caso{"IDCliente", {1, 2, 3}, true}}) {
        // The cursor is put on client 3 before sorting. The rows are read again in the new order,
        // and the user's row has to be the current one afterwards.
        ASSERT_TRUE(q.Locate(QStringLiteral("IDCliente"), 3)); // and stays current
        v->Ordena(QString::fromLatin1(c.campo));
        EXPECT_EQ(q.FieldByName(QStringLiteral("IDCliente")).AsInteger(), 3) << c.campo;
        EXPECT_EQ(enOrden(), c.esperados) << c.campo;
        EXPECT_EQ(q.PagingKey().isEmpty(), !c.enPaginas) << c.campo;
        EXPECT_EQ(v->Filas(), 3) << c.campo;
    }
    // The live-policy count is a condition of the statement, not a filter of the rows held.
    v->Ordena(QStringLiteral("Cliente"));
    v->FrameClientes->ComboBoxMas->setCurrentIndex(2);
    v->FrameNumPolizas->ComboBoxMas->setCurrentIndex(1);
    v->FrameSoloOMas->ComboBoxMas->setCurrentIndex(1);
    ASSERT_TRUE(v->Analizar());
    EXPECT_FALSE(q.Filtered());
    EXPECT_TRUE(v->Sentencia().contains("HAVING COUNT(Codigo) >="))
        << v->Sentencia().toStdString();
    // One or more live policies leaves client 1 alone, as the policy of client 2 is cancelled.
    EXPECT_EQ(enOrden(), QList<int>({1}));
    EXPECT_EQ(v->Filas(), 1);
}

TEST_P(FormVenCliInformeTest, ALivePolicyCountIsWalkedClientByClientInTheOrderChosen)
{
    // Names and birth dates with ties and blanks; 0 to 3 live policies each, and a cancelled one.
    const int cia = d->compania({.nombre = "Aseguradora Gamma"});
    const int ramo = d->producto({.compania = cia, .nombre = "Vida"});
    // Repeated names, names that differ only in case, empty ones and nulls, which reach the table
    // as NULL. Rows that tie are the ones a paged walk could skip or repeat at a page border.
    const char *nombres[] = {"Zamora", "",     "alba", "Alba", nullptr, "Mora",
                             "Zamora", "Alba", "",     "Mora", nullptr, "Berta"};
    // Twelve clients with codes 20 to 31. Every third one, starting with the first, has no birth
    // date, and the others share a few years so that the ages tie as well.
    for (int i = 0; i < int(std::size(nombres)); ++i) {
        const int codigo = 20 + i;
        cli({{"Codigo", codigo},
             {"Cliente", nombres[i] ? QVariant(QString::fromLatin1(nombres[i])) : QVariant()},
             {"Sexo", "H"},
             {"FechaNac", i % 3 == 0 ? QVariant() : QVariant(QDate(1970 + i % 4, 1, 1))}});
        // The number of live policies is the remainder of i by 4, so 0, 1, 2 and 3 occur three
        // times each. The situations V, P and S all count as live.
        for (int p = 0; p < i % 4; ++p)
            d->poliza({.poliza = QStringLiteral("L%1-%2").arg(codigo).arg(p),
                       .compania = cia,
                       .ramo = ramo,
                       .tomador = codigo,
                       .sit = p == 0 ? "V" : p == 1 ? "P" : "S"});
        // Every client also gets a cancelled policy, which would raise each count by one if it
        // were included.
        d->poliza({.poliza = QStringLiteral("A%1").arg(codigo),
                   .compania = cia,
                   .ramo = ramo,
                   .tomador = codigo,
                   .sit = "A"});
    }
    db::Query &q = v->Mas();
    q.SetPageSize(2);
    // Client 1 of the fixture has two live policies and joins the twelve. One or more: 9 + 1 = 10.
    // Exactly two: 3 + 1 = 4. Two or more: 6 + 1 = 7. Exactly three, or exactly one: 3.
    const struct
    {
        int numero, oMas;
        const char *campo;
        int filas;
    } casos[] = {{1, 1, "Cliente", 10}, {2, 0, "Cliente", 4}, {2, 1, "Edad", 7},
                 {3, 0, "Edad", 3},     {1, 0, "Agente", 3}};
    for (const auto &c : casos) {
        SCOPED_TRACE(testing::Message() << c.numero << (c.oMas ? " o más, " : " sólo, ") << c.campo);
        v->Limpiar();
        v->FrameClientes->ComboBoxMas->setCurrentIndex(2);
        v->FrameNumPolizas->ComboBoxMas->setCurrentIndex(c.numero);
        v->FrameSoloOMas->ComboBoxMas->setCurrentIndex(c.oMas);
        ASSERT_TRUE(v->Analizar());
        // The order is changed after the analysis, so the walk is built again for the new column.
        v->Ordena(QString::fromLatin1(c.campo));
        // Confirms that the rows are being read in the mode under test; in the ordinary mode the
        // comparisons below could pass without exercising it.
        EXPECT_TRUE(dynamic_cast<ConsultaInforme &>(q).PorClaves());
        // The statement read whole, its count grouped over every live policy.
        db::Query todo(&DApp->Base());
        todo.SetSQL(v->Sentencia());
        // The number of policies is the only value the statement binds, since no other criterion
        // is set.
        todo.ParamByName(QStringLiteral("c0")).SetValue(c.numero);
        todo.Open();
        QList<int> esperado, adelante, atras;
        for (todo.First(); !todo.Eof(); todo.Next())
            esperado << todo.FieldByName(QStringLiteral("IDCliente")).AsInteger();
        // The size is checked against a known number, as two empty lists would also be equal.
        ASSERT_EQ(esperado.size(), c.filas);
        for (q.First(); !q.Eof(); q.Next())
            adelante << q.FieldByName(QStringLiteral("IDCliente")).AsInteger();
        // Walked from the end with each code put in front, so both directions must give the same
        // list, page borders included.
        for (q.Last(); !q.Bof(); q.Prior())
            atras.prepend(q.FieldByName(QStringLiteral("IDCliente")).AsInteger());
        EXPECT_EQ(adelante, esperado);
        EXPECT_EQ(atras, esperado);
        // The record number at the last row has to be its place in the whole result and not in the
        // page held.
        q.Last();
        EXPECT_EQ(q.RecNo(), c.filas);
        EXPECT_EQ(v->Filas(), c.filas);
    }
}

// The texts and ages are worked out in code for display and in SQL for sorting. This compares the
// two over values chosen at the edges, since a difference would sort rows by something other than
// what they show.
TEST_P(FormVenCliInformeTest, ComputedColumnsSortByPagesByAnSqlThatGivesTheCodesValue)
{
    const QDate hoy = QDate::currentDate();
    // A leap day, so that the dates around it and the same day four years later can be used as
    // limits.
    const QDate bisiesto(2000, 2, 29);
    // Includes codes with no known text, missing dates and a date still to come. 1461 days are
    // exactly four years of 365.25, and 1460 fall just short. In the same way 365 days are not yet
    // one year and 366 are.
    const struct
    {
        const char *sexo, *estado;
        QDate nacimiento, alta;
    } casos[] = {
        {"H", "S", {}, {}},
        {"M", "C", hoy, hoy},
        {"", "V", hoy.addDays(1), hoy.addDays(-1)}, // a date to come
        {"X", "E", bisiesto, bisiesto.addDays(1)},
        {"H", "D", bisiesto.addDays(-1), bisiesto.addYears(4)},
        {"M", "X", hoy.addDays(-1461), hoy.addDays(-1460)}, // four years of 365.25 days
        {"H", "", hoy.addDays(-365), hoy.addDays(-366)},
        {"M", "C", hoy.addYears(-18), hoy.addYears(-18).addDays(1)},
        {"H", "S", QDate(1930, 12, 31), QDate(1999, 12, 31)},
    };
    int codigo = 10;
    // Codes run from 11, clear of the fixture's clients. An invalid date is stored as NULL, and
    // the postal code 99999 lets the analysis pick just these rows.
    for (const auto &c : casos)
        cli({{"Codigo", ++codigo},
             {"Cliente", QStringLiteral("Cliente %1").arg(codigo)},
             {"Sexo", QString::fromLatin1(c.sexo)},
             {"Estado", QString::fromLatin1(c.estado)},
             {"FechaNac", c.nacimiento.isValid() ? QVariant(c.nacimiento) : QVariant()},
             {"Fecha", c.alta.isValid() ? QVariant(c.alta) : QVariant()},
             {"Postal", "99999"}});
    db::Query &q = v->Mas();
    q.SetPageSize(2);
    v->EditPostal->setText("99999");
    ASSERT_TRUE(v->Analizar());
    // Each column is sorted in turn on the same result. The order must not change the number of
    // rows nor make the dataset give up its pages, and the list of differences has to be empty.
    for (const char *campo : {"SexoDetalle", "CivilDetalle", "Edad", "Antiguedad"}) {
        v->Ordena(QString::fromLatin1(campo));
        EXPECT_TRUE(q.Paged()) << campo;
        EXPECT_EQ(v->Filas(), int(std::size(casos))) << campo;
        EXPECT_EQ(
            test::DiferenciasCalculado(q, QString::fromLatin1(campo), QStringLiteral("IDCliente")),
            QStringList());
    }
    // The next analysis keeps the order, still by its SQL.
    ASSERT_TRUE(v->Analizar());
    EXPECT_TRUE(q.Paged());
    EXPECT_EQ(
        test::DiferenciasCalculado(q, QStringLiteral("Antiguedad"), QStringLiteral("IDCliente")),
        QStringList());
}

TEST_P(FormVenCliInformeTest, PrintedListGroupedBySubAgentInCodeOrder)
{
    v->EditPostal->setText("08001,08002,28001");
    ASSERT_TRUE(v->Analizar());
    QTemporaryDir dir;
    const QString pdf = dir.filePath("clientes.pdf");
    // The checks inside the handler would be missed without notice if the dialog did not appear,
    // so its visit is recorded and asserted afterwards.
    bool visto = false;
    test::alMostrarse<TFormEnviar>([&](TFormEnviar &w) {
        visto = true;
        // The options window exists while the sending dialog is open and is reached through a
        // global pointer, which is null again at the end of the test.
        ASSERT_NE(FormVenCliInfEnvOpcion.data(), nullptr);
        EXPECT_EQ(FormVenCliInfEnvOpcion->windowTitle(), "Opciones de informe");
        // Button 1 groups the list by sub-agent. The options are accepted before the report is
        // sent, since they decide how it is laid out.
        FormVenCliInfEnvOpcion->RadioGroupAgr->button(1)->setChecked(true);
        FormVenCliInfEnvOpcion->done(QDialog::Accepted);
        EXPECT_EQ(w.ListBoxMod->item(0)->text(), "Abreviado");
        w.ListBoxMod->setCurrentRow(0);
        w.ComboBoxDes->setCurrentIndex(w.ComboBoxDes->count() - 1);
        w.PideArchivoPdf = [pdf](QWidget *, const QString &) { return pdf; };
        w.ButtonEnviar->click();
        // If sending leaves the dialog open it is closed here, so that Enviar can return.
        if (w.isVisible())
            w.reject();
    });
    v->Enviar();
    ASSERT_TRUE(visto);
    const QString t = test::textoPdf(pdf);
    // Group headings and clients are located by their position in the text of the PDF, and the
    // order of the positions is the order on paper.
    const qsizetype g7 = t.indexOf("Sub/Agente Sub Siete 7"),
                    g9 = t.indexOf("Sub/Agente Sub Nueve 9");
    const qsizetype lopez = t.indexOf("López, Eva"), garcia = t.indexOf("García, Ana"),
                    ruiz = t.indexOf("O'Neil");
    // Rules out -1 first: a text that is missing would otherwise count as coming before the others
    // and pass the comparisons.
    ASSERT_TRUE(g7 >= 0 && g9 >= 0 && lopez >= 0 && garcia >= 0 && ruiz >= 0) << t.toStdString();
    // Sub-agent 7 with López comes before sub-agent 9 with García and Ruiz. By name "Sub Nueve"
    // would have gone first, so this shows that the groups follow the code; within a group the
    // clients go by name.
    EXPECT_LT(g7, lopez);
    EXPECT_LT(lopez, g9);
    EXPECT_LT(g9, garcia);
    EXPECT_LT(garcia, ruiz);
    for (const char *s : {"Informe clientes", "Abreviado", "TOTAL CLIENTES", "Condiciones",
                          "Código postal: 08001,08002,28001"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s << "\n" << t.toStdString();
    EXPECT_FALSE(t.contains("Nota")) << t.toStdString();
    EXPECT_EQ(FormVenCliInfEnvOpcion.data(), nullptr);
}

TEST_P(FormVenCliInformeTest, OpenedFromTheMainWindowWithCaptionsThatFit)
{
    // The windows and their captions are the subject here and not the data, so one database
    // dialect is enough.
    if (GetParam() != db::Dialect::SQLite)
        GTEST_SKIP() << "una captura basta";
    // The holder report needs area 69, which the fixture's own list does not include.
    test::permisos(0xFFFF, {68, 69});
    // A complete main window local to the test, apart from the MDI area of the fixture, because
    // the actions are run through it.
    TFormInicio inicio;
    inicio.resize(1400, 900);
    inicio.show();
    // The client report is a new window each time; the holder report exists once.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(inicio.EjecutaAccion(QStringLiteral("ActionInfCliente")));
        ASSERT_TRUE(inicio.EjecutaAccion(QStringLiteral("ActionInfTomador")));
    }
    test::espera();
    int clientes = 0, tomador = 0;
    for (QMdiSubWindow *s : inicio.MDIArea->subWindowList()) {
        QWidget *w = s->widget();
        // Each comparison adds 1 or 0, which counts the windows of each kind: two rounds must
        // leave two client reports and one holder report.
        clientes += qobject_cast<TFormVenCliInforme *>(w) != nullptr;
        tomador += qobject_cast<TFormInfTomador *>(w) != nullptr;
        if (qobject_cast<TFormVenCliInforme *>(w) || qobject_cast<TFormInfTomador *>(w)) {
            // Maximised before measuring, and given time to lay itself out, as the captions are
            // judged by the size they finally have.
            s->showMaximized();
            test::espera();
            EXPECT_TRUE(test::RotulosCortados(w).isEmpty())
                << w->objectName().toStdString() << ": "
                << test::RotulosCortados(w).join(", ").toStdString();
        }
    }
    EXPECT_EQ(clientes, 2);
    EXPECT_EQ(tomador, 1);
    // The child windows are closed and their events handled while the main window still exists; it
    // is destroyed when the test returns.
    inicio.MDIArea->closeAllSubWindows();
    test::espera();
}

TRAMONTA_APP_TEST_SUITE(FormVenCliInformeTest);

} // namespace
