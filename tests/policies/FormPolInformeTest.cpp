// The proposal and policy report windows: the statement each criterion builds (bound, in the
// table's order, the member's differences), the cycle expiry by day, week and month, the
// counters and calculated fields, the options dialog, the printed lists' order and counts,
// the CSV export and the windows as the main window opens them.

#include "policies/FormPolInforme.h"
#include "core/DApp.h"
#include "platform/db/Database.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/report/DatasetRows.h"
#include "platform/report/PreparedReport.h"
#include "platform/ui/Action.h"
#include "policies/FormPolOpcInfEnviar.h"
#include "policies/QRPolInfLis.h"
#include "support/AppTest.h"
#include "support/VentanasInforme.h"
#include "support/VentanasTest.h"
#include "ui/ConsultaInforme.h"
#include "ui/FrameFilHorBD.h"
#include "ui/FrameFilHorCombos.h"
#include "ui/FrameFilHorFecha.h"
#include "ui/FrameFilHorMulBD.h"
#include "ui/FrameFilHorValEntero.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using F = FamiliaPolInforme;

// Exercises the four policy report windows (sub-agent, insurer, provider and inspector), which
// share one class and differ by family. Each test stores policies with poliza(), opens a member
// with ventana(), sets criteria and calls Analizar, then compares the statement, legend, rows,
// counters and messages. Sorting is checked with small pages, so that the database has to order
// and count the rows, and is compared with the same statement read whole. The printed lists take
// their options from the last accepted dialog and their rows either as a copy or straight from the
// window.
class FormPolInformeTest : public test::VentanasInformeTest
{
protected:
    void SetUp() override
    {
        test::VentanasInformeTest::SetUp();
        // The base SetUp can skip or fail without leaving this function, and the data below needs
        // what it prepared.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The two group codes differ in their first two characters, so the criterion "10" covers
        // 1001 and leaves 2001 out.
        d->inserta("Grupo", {{"Codigo", "1001"}, {"Grupo", "Hogar"}});
        d->inserta("Grupo", {{"Codigo", "2001"}, {"Grupo", "Autos"}});
        ramoHogar = d->producto({.compania = ciaA, .nombre = "Hogar plus"});
        ramoAuto = d->producto({.compania = ciaA, .nombre = "Auto plus", .tipo = "A"});
        DApp->Base().exec(QStringLiteral("UPDATE Ramo SET Grupo='1001' WHERE Codigo=:r"),
                          {{QStringLiteral(":r"), ramoHogar}});
        DApp->Base().exec(QStringLiteral("UPDATE Ramo SET Grupo='2001' WHERE Codigo=:r"),
                          {{QStringLiteral(":r"), ramoAuto}});
        // Sorts by name after Ana, the base fixture's holder, and before the Diego that one test
        // adds.
        otro = d->cliente(QStringLiteral("Bernardo Soto"));
    }

    // A policy with the fields given over plain defaults.
    int poliza(int codigo, const QVariantMap &campos)
    {
        // The fields given replace the defaults of the same name. The defaults set no provider,
        // collector or sub-agent, so a test that filters by one of them must give it. The number
        // "P-n" is what polizasImpresas looks for in a printed list.
        d->inserta("Poliza", conCampos({{"Codigo", codigo},
                                        {"Poliza", QStringLiteral("P-%1").arg(codigo)},
                                        {"Compania", ciaA},
                                        {"Ramo", ramoHogar},
                                        {"Tomador", tomador},
                                        {"Sit", "V"},
                                        {"ForPago", "A"},
                                        {"FecAlta", QDate(2020, 5, 1)},
                                        {"MotivoAnula", 0}},
                                       campos));
        return codigo;
    }

    // Opens the member for the family. The window opened last is the one that condiciones(),
    // codigos() and campo() read afterwards.
    TFormPolInforme *ventana(F f)
    {
        return abreMiembro<TFormPolInforme>(int(f), FormPolSubagente, FormPolCompania,
                                            FormPolProveedor, FormPolInspector);
    }

    // In code order: the provider window starts without an order.
    QList<int> codigos() const
    {
        // Hides the base function of the same name. A test that checks the order of the rows must
        // call test::VentanasInformeTest::codigos() instead, because the sort here would conceal a
        // wrong order.
        QList<int> out = test::VentanasInformeTest::codigos();
        std::sort(out.begin(), out.end());
        return out;
    }

    int ramoHogar = 0, ramoAuto = 0, otro = 0;
};

// One row of the criteria table: the member to open, what is set on it, and the statement, legend
// and codes that must come out.
struct CasoCriterio
{
    const char *nombre;
    F familia;
    std::function<void(TFormPolInforme &)> fija;
    // Starts at WHERE. The values appear as :c0, :c1 and so on, numbered in the order of the
    // conditions.
    const char *condicion; // the conditions after the statement
    const char *leyenda;
    // In ascending order, as codigos() gives them. An empty list also means that the message for
    // no policies found is expected.
    QList<int> esperados;
};

// The three policies differ in insurer, state, holder, line of business, payment period and the
// people attached, so that each criterion picks a different set.
TEST_P(FormPolInformeTest, EachCriterionIsBoundAndReadInTheMembersOrder)
{
    poliza(1, {{"Sit", "P"}, {"Proveedor", prov}, {"Cobrador", 9}, {"AviCobro", true}});
    poliza(2, {{"Compania", ciaB}, {"Ramo", ramoAuto}, {"SubAgente", 7}, {"ForPago", "M"}});
    poliza(3, {{"Sit", "A"}, {"MotivoAnula", 1}, {"Tomador", otro}, {"Proveedor", prov}});
    d->inserta("PolVinD", {{"Poliza", 1}});
    // In SQL, NOT IN over a list that holds a null is never true. This row would empty the
    // "without links" result if the subquery did not leave nulls out; policies 2 and 3 must
    // remain.
    d->inserta("PolVinD", {{"Poliza", QVariant()}}); // a link row without its policy yet
    // Policy 2 has the only claim, dated 1 March 2024, inside the upper bound of 31 March that one
    // case sets.
    d->inserta("Siniestr",
               {{"Codigo", 1}, {"Poliza", 2}, {"Sit", "A"}, {"FecAlta", QDate(2024, 3, 1)}});
    const QList<CasoCriterio> casos = {
        {"insurer and situation",
         F::Compania,
         [](TFormPolInforme &w) {
             // Policies 1 and 3 are both with this insurer; the state P leaves policy 1. The
             // legend repeats Texto, whereas the condition binds Codigo.
             w.FrameFilHorBD->Codigo = QStringLiteral("1");
             w.FrameFilHorBD->Texto = QStringLiteral("1 Aseguradora Alfa");
             w.FrameFilHorEstPoliza->ComboBoxMas->setCurrentIndex(1); // P
         },
         " WHERE p.Codigo>=0 AND p.Compania=:c0 AND p.Sit IN (:c1)",
         "COMPAÑÍA: 1 Aseguradora Alfa\nESTADO: Propuesta (P)",
         {1}},
        {"a two-character line of business covers its lines",
         F::Compania,
         [](TFormPolInforme &w) {
             // Index 1 makes the frame select lines of business; left as it starts, it selects
             // product types, as the last case shows. A two-character code becomes a range with
             // two bound values, here covering 1001.
             w.FrameMultiSelTipRamProducto->ComboBoxCmp->setCurrentIndex(1);
             elige(w.FrameMultiSelTipRamProducto, "10", "Diversos");
         },
         " WHERE p.Codigo>=0 AND (ram.Codigo BETWEEN :c0 AND :c1)",
         "RAMO/S: 10=Diversos",
         {1, 3}},
        {"four-character lines of business as a list",
         F::Inspector,
         [](TFormPolInforme &w) {
             // A four-character code is a complete line of business, so it goes in a list with one
             // value and not in a range.
             w.FrameMultiSelTipRamProducto->ComboBoxCmp->setCurrentIndex(1);
             elige(w.FrameMultiSelTipRamProducto, "2001", "Autos");
         },
         " WHERE p.Codigo>=0 AND ram.Codigo IN (:c0)",
         "RAMO/S: 2001=Autos",
         {2}},
        {"provider base and its lower-case legends",
         F::Proveedor,
         [](TFormPolInforme &w) { w.FrameFilHorPerPago->ComboBoxMas->setCurrentIndex(1); },
         " WHERE p.Proveedor>0 AND p.ForPago IN (:c0)",
         "Período de pago: Anual",
         {1, 3}},
        {"collector by the sub-agent window's mode",
         F::Subagente,
         [](TFormPolInforme &w) {
             // The mode decides which column the code is compared with. Set to the collector, code
             // 9 is looked for in p.Cobrador and labelled so in the legend.
             w.ComboBoxSubCob->setCurrentIndex(PolModoCobrador);
             w.FrameFilHorBD->Codigo = QStringLiteral("9");
             w.FrameFilHorBD->Texto = QStringLiteral("9 Cobrador Nueve");
         },
         " WHERE p.Codigo>=0 AND p.Cobrador=:c0",
         "COBRADOR: 9 Cobrador Nueve",
         {1}},
        {"the several-record frame restricts the role it is labelled with",
         F::Subagente,
         [](TFormPolInforme &w) {
             // With both roles the same code is bound twice, once for each column. Policy 1
             // matches through its collector, though it has no sub-agent.
             w.ComboBoxSubCob->setCurrentIndex(PolModoSubagenteCobrador);
             elige(w.FrameFilHorMulBDCentro, "9", "Cobrador Nueve");
         },
         " WHERE p.Codigo>=0 AND (p.Subagente IN (:c0) OR p.Cobrador IN (:c1))",
         "SUB/AGENTE/S Y COBRADOR/ES: 9=Cobrador Nueve",
         {1}},
        {"policies without links, a link row without policy aside",
         F::Compania,
         [](TFormPolInforme &w) { w.ComboBoxVin->setCurrentIndex(2); },
         " WHERE p.Codigo>=0 AND p.Codigo not IN (SELECT Poliza FROM PolVinD WHERE Poliza IS "
         "NOT NULL)",
         "Pólizas sin vincular",
         {2, 3}},
        {"the notice, the null motive and the provider",
         F::Inspector,
         [](TFormPolInforme &w) {
             // Policy 3 meets the motive and the provider. Its AviCobro was not given when it was
             // stored, and the empty result expected means that such a row does not count as 0.
             w.ComboBoxAviCob->setCurrentIndex(2);
             w.ComboBoxAnula->setCurrentIndex(1);
             w.ComboBoxPolPro->setCurrentIndex(1);
         },
         " WHERE p.Codigo>=0 AND p.AviCobro=0 AND p.MotivoAnula=1 AND p.Proveedor>0",
         "Pólizas sin aviso de cobro\nAnulaciones: Nulos/Reemplazos\nPólizas con proveedor",
         {}},
        {"only the upper bound of the claim's date",
         F::Compania,
         [](TFormPolInforme &w) {
             // An empty lower date leaves out its condition; the remaining bound goes inside the
             // subquery on the claims.
             fechas(w.FrameFilHorFechaAltaSiniestro, QString(), QStringLiteral("31/03/2024"));
         },
         " WHERE p.Codigo>=0 AND p.Codigo IN (SELECT Poliza FROM Siniestr WHERE Codigo>=0 AND "
         "FecAlta<=:c0)",
         "F. ALTA SINIESTRO:-31/03/2024",
         {2}},
        {"proposal numbers and the holders",
         F::Subagente,
         [this](TFormPolInforme &w) {
             // The numbers are entered before the holder, yet the holder is bound first as :c0:
             // the order of the conditions is the window's, not that of entry. Policies 2 and 3
             // are in the range, and the holder leaves 3.
             w.FrameFilHorValEnteroPropuesta->EditD->setText("2");
             w.FrameFilHorValEnteroPropuesta->EditA->setText("3");
             w.FrameFilHorValEnteroPropuesta->Valida();
             elige(w.FramesTrasVtoRbo[3], QString::number(otro), "Bernardo Soto");
         },
         " WHERE p.Codigo>=0 AND p.Tomador IN (:c0) AND p.Codigo>=:c1 AND p.Codigo<=:c2",
         "TOMADOR/ES: 2=Bernardo Soto\nNº PROPUESTA:del 2 al 3",
         {3}},
        {"typed text is a value: a quoted type, a search, a number refused",
         F::Compania,
         [](TFormPolInforme &w) {
             // The quotes stay part of the value bound to :c0, which is no product type. The
             // search text matches no insurer and the number is not a number, so neither adds a
             // condition.
             elige(w.FrameMultiSelTipRamProducto, "D' OR 'x'<>'", "Diversos");
             w.FrameFilHorBD->EditMas->setText("x' OR '1'='1");
             w.FrameFilHorBD->Busca();
             w.FrameFilHorValEnteroPropuesta->EditD->setText("1 OR 1=1");
             w.FrameFilHorValEnteroPropuesta->Valida();
         },
         " WHERE p.Codigo>=0 AND prd.Tipo IN (:c0)",
         "TIPO/S: D' OR 'x'<>'=Diversos",
         {}},
    };
    for (const CasoCriterio &c : casos) {
        SCOPED_TRACE(c.nombre);
        mensajes.clear();
        // Each case opens its window anew, so no criteria carry over from the case before.
        TFormPolInforme *w = ventana(c.familia);
        c.fija(*w);
        // The return value is not checked here because some cases are meant to find nothing; the
        // rows and the message below tell the outcome.
        w->Analizar();
        EXPECT_EQ(condiciones().toStdString(), std::string(c.condicion));
        EXPECT_EQ(w->MemoLey->toPlainText(), QString::fromUtf8(c.leyenda));
        EXPECT_EQ(codigos(), c.esperados);
        if (c.esperados.isEmpty()) {
            // Other messages may come before this one, for instance from the refused number, so
            // the last one is compared.
            ASSERT_GE(mensajes.size(), 1u);
            EXPECT_EQ(
                mensajes.back().text,
                QStringLiteral("No se han encontrado pólizas para las condiciones especificadas."));
        }
    }
}

// Covers the life of a result: refused without criteria, opened, replaced by a second analysis,
// closed by Nuevo, and the caption of the analysis action in two members.
TEST_P(FormPolInformeTest, WithoutCriteriaNothingRunsAndASecondAnalysisReplacesTheFirst)
{
    poliza(1, {});
    poliza(2, {{"Sit", "P"}});
    TFormPolInforme *w = ventana(F::Subagente);
    w->ComboBoxSubCob->setCurrentIndex(PolModoCobrador); // the mode alone is no criterion
    EXPECT_FALSE(w->Analizar());
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].text,
              QStringLiteral("No se han fijado condiciones para realizar la consulta."));
    EXPECT_TRUE(w->MemoLey->toPlainText().isEmpty());

    w->FrameFilHorEstPoliza->ComboBoxMas->setCurrentIndex(2); // V
    ASSERT_TRUE(w->Analizar());
    // The sub-agent window keeps "Anali&zar" with a result.
    EXPECT_EQ(w->ActionAnalizar->text(), QStringLiteral("Anali&zar"));
    EXPECT_TRUE(w->ActionEnviar->isEnabled());
    w->FrameFilHorEstPoliza->ComboBoxMas->setCurrentIndex(1); // P
    ASSERT_TRUE(w->Analizar());
    // The numbering starts again at :c0 and there is one state condition: the second analysis does
    // not add to the first.
    EXPECT_EQ(condiciones(), QStringLiteral(" WHERE p.Codigo>=0 AND p.Sit IN (:c0)"));
    EXPECT_EQ(codigos(), QList<int>{2});

    // A criterion is left set on purpose, to see that Nuevo takes it back to the first choice and
    // that nothing is left to analyse.
    w->ComboBoxSin->setCurrentIndex(1);
    w->Nuevo();
    EXPECT_FALSE(w->Mas().Active());
    EXPECT_FALSE(w->ActionEnviar->isEnabled());
    EXPECT_EQ(w->ComboBoxSin->currentIndex(), 0);
    // The mode is kept by Nuevo, since it says how a code is read and restricts nothing by itself.
    EXPECT_EQ(w->ComboBoxSubCob->currentIndex(), int(PolModoCobrador));
    // With the claims choice back at its first entry, the frame for the claim's state is not
    // available.
    EXPECT_FALSE(w->FrameFilHorSinEstado->isEnabled());
    EXPECT_FALSE(w->Analizar());

    // The insurer window reads "Actuali&zar" while its result is open.
    TFormPolInforme *c = ventana(F::Compania);
    c->FrameFilHorEstPoliza->ComboBoxMas->setCurrentIndex(2);
    ASSERT_TRUE(c->Analizar());
    EXPECT_EQ(c->ActionAnalizar->text(), QStringLiteral("Actuali&zar"));
    // Page 0 holds the criteria. Going back to it restores the caption in the insurer window,
    // while the provider window closes its result as well, as a later test checks.
    c->PageControl->setCurrentIndex(0);
    EXPECT_EQ(c->ActionAnalizar->text(), QStringLiteral("Anali&zar"));
}

// A cycle falls due on the day and month of FechaCiclo in the years after it, so the conditions
// compare day and month and ask for an earlier year.
TEST_P(FormPolInformeTest, CycleExpiryByDayWeekAndMonthOfEarlierYears)
{
    // Cycle dates around Wednesday 31 January 2024.
    poliza(1, {{"FechaCiclo", QDate(2022, 1, 30)}});
    poliza(2, {{"FechaCiclo", QDate(2023, 2, 2)}});
    poliza(3, {{"FechaCiclo", QDate(2022, 1, 25)}});
    poliza(4, {{"FechaCiclo", QDate(2024, 1, 30)}}); // this year's: not yet a cycle
    poliza(5, {{"FechaCiclo", QDate(2020, 2, 29)}});
    poliza(6, {{"FechaCiclo", QDate(2020, 12, 31)}});
    poliza(7, {{"FechaCiclo", QDate(2019, 3, 10)}});
    const db::Dialect dl = DApp->Base().dialect();
    // Each dialect writes these date parts in its own way, so the expected text is built with the
    // same functions as the statement.
    const QString dia = db::sql::day(dl, "p.FechaCiclo"), mes = db::sql::month(dl, "p.FechaCiclo"),
                  anio = db::sql::year(dl, "p.FechaCiclo");
    const struct
    {
        // Index in ComboBoxVtoCiclo.
        int eleccion;
        QString anual;
        QString condicion;
        // The current week gives policies 1 (30 January 2022) and 2 (2 February 2023); policy 4
        // also falls in it, but 2024 is not before 2024. The week before, 22 to 28 January, lies
        // in one month and gives policy 3.
        QList<int> esperados;
    } casos[] = {
        {4, {}, " AND " + dia + " = :c0 AND " + mes + " = :c1 AND " + anio + " < :c2", {}},
        {6, {}, " AND " + dia + " = :c0 AND " + mes + " = :c1 AND " + anio + " < :c2", {}},
        // Monday 29 January to Sunday 4 February: each month's days in its own year.
        {7,
         {},
         " AND ((" + mes + " = :c0 AND " + dia + " >= :c1 AND " + anio + " < :c2) OR (" + mes +
             " = :c3 AND " + dia + " <= :c4 AND " + anio + " < :c5))",
         {1, 2}},
        {9,
         {},
         " AND " + dia + " >= :c0 AND " + dia + " <= :c1 AND " + mes + " = :c2 AND " + anio +
             " < :c3",
         {3}},
        // One month on from the 31st is the 29th of February.
        {2, {}, " AND " + mes + " = :c0 AND " + anio + " < :c1", {2, 5}},
        {3, {}, " AND " + mes + " = :c0 AND " + anio + " < :c1", {6}},
        {12, QStringLiteral("2024"), " AND " + mes + " = :c0 AND " + anio + " < :c1", {7}},
        // No year typed: this year.
        {12, QString(), " AND " + mes + " = :c0 AND " + anio + " < :c1", {7}},
    };
    TFormPolInforme *w = ventana(F::Inspector);
    // Fixes the day from which weeks and months are counted, so that the expected rows do not
    // change with the date of the run.
    w->HoyCiclo = QDate(2024, 1, 31);
    for (const auto &c : casos) {
        SCOPED_TRACE(c.eleccion);
        mensajes.clear();
        // The same window serves all cases without Nuevo, because each choice replaces the one
        // before in the single condition.
        w->ComboBoxVtoCiclo->setCurrentIndex(c.eleccion);
        w->MaskEditCicloAnual->setText(c.anual);
        w->Analizar();
        EXPECT_EQ(condiciones().toStdString(), (" WHERE p.Codigo>=0" + c.condicion).toStdString());
        EXPECT_EQ(w->MemoLey->toPlainText(),
                  QStringLiteral("Vto ciclo: ") + w->ComboBoxVtoCiclo->currentText());
        EXPECT_EQ(codigos(), c.esperados);
    }
    // "Mes anterior" in January is December of the year before; "Marzo" of 2020 and before.
    w->ComboBoxVtoCiclo->setCurrentIndex(3);
    w->Analizar();
    // The values come in binding order, the month and then the year. Counted from January 2024 the
    // month before is December 2023, so the year bound is 2023 and not 2024.
    EXPECT_EQ(w->Condiciones().valores().value(0).second.toInt(), 12);
    EXPECT_EQ(w->Condiciones().valores().value(1).second.toInt(), 2023);
    w->ComboBoxVtoCiclo->setCurrentIndex(12);
    w->MaskEditCicloAnual->setText(QString());
    w->Analizar();
    // The box is filled with the year of the real date, not with that of HoyCiclo.
    EXPECT_EQ(w->MaskEditCicloAnual->text(), QString::number(QDate::currentDate().year()));
    // isHidden tells the widget's own state, whether or not the window is on screen. The year box
    // belongs to the choice of a named month and goes away with choice 0.
    EXPECT_FALSE(w->MaskEditCicloAnual->isHidden());
    // A year of fewer than four digits is refused.
    mensajes.clear();
    w->MaskEditCicloAnual->setText(QStringLiteral("202"));
    EXPECT_FALSE(w->Analizar());
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].text,
              QStringLiteral("El año del vencimiento de ciclo debe tener cuatro cifras."));
    w->ComboBoxVtoCiclo->setCurrentIndex(0);
    EXPECT_TRUE(w->MaskEditCicloAnual->isHidden());
}

// Needs no database, since both functions take the moment to count to as an argument.
TEST(FormPolInformeTiempo, ElapsedDaysAndYearsOf365AndAQuarterDays)
{
    const struct
    {
        QDate desde;
        QDateTime ahora;
        // Full days and full years, fractions dropped. Ten years are 3652.5 days: 3652 days and 10
        // hours fall short and give 9, 3653 days and 1 hour give 10.
        int dias, anios;
    } casos[] = {
        {{2024, 1, 1}, {{2024, 1, 11}, {9, 0}}, 10, 0},
        // A future date counts whole days without sign, the time of day included.
        {{2024, 1, 2}, {{2024, 1, 1}, {10, 0}}, 0, 0},
        {{2024, 1, 5}, {{2024, 1, 1}, {10, 0}}, 3, 0},
        // 365 days and 5 hours are short of 365.25 days; 7 hours are not.
        {{2023, 1, 1}, {{2024, 1, 1}, {5, 0}}, 365, 0},
        {{2023, 1, 1}, {{2024, 1, 1}, {7, 0}}, 365, 1},
        {{2014, 6, 1}, {{2024, 5, 31}, {10, 0}}, 3652, 9},
        {{2014, 6, 1}, {{2024, 6, 1}, {1, 0}}, 3653, 10},
    };
    for (const auto &c : casos) {
        EXPECT_EQ(DiasTranscurridos(c.desde, c.ahora), c.dias) << c.desde.toString().toStdString();
        EXPECT_EQ(AniosVida(c.desde, c.ahora), c.anios) << c.desde.toString().toStdString();
    }
}

// Seven policies that mix states and motives, to tell the counters, which go over the result, from
// the columns calculated for each row.
TEST_P(FormPolInformeTest, CountersAndCalculatedFields)
{
    const QDate hoy = QDate::currentDate();
    // Marked as collected both by the insurer and by the bank; the column must name the insurer.
    poliza(1, {{"Sit", "P"}, {"MotivoAnula", 3}, {"CobCia", true}, {"CobBan", true}});
    poliza(2, {{"Sit", "V"}, {"FecAlta", hoy.addDays(-10)}, {"ForPago", "T"}, {"CobBan", true}});
    poliza(3, {{"Sit", "S"}, {"Cobrador", 9}});
    poliza(4, {{"Sit", "A"}, {"MotivoAnula", 1}, {"FecBaja", hoy.addDays(-3)}});
    // A cancelled policy with motive 0: the column NuloBaja reads "Baja", but the withdrawn
    // counter does not include it.
    poliza(5, {{"Sit", "A"}, {"MotivoAnula", 0}, {"FecBaja", hoy}});
    poliza(6, {{"Sit", "A"}, {"MotivoAnula", 4}, {"FecBaja", hoy}});
    // Has a motive although it is in force, and no entry date, which must leave the years in force
    // null and not 0.
    poliza(7, {{"Sit", "V"}, {"MotivoAnula", 3}, {"FecAlta", QDate()}});
    TFormPolInforme *w = ventana(F::Compania);
    w->FrameFilHorValEnteroPropuesta->EditD->setText("1");
    w->FrameFilHorValEnteroPropuesta->EditA->setText("7");
    w->FrameFilHorValEnteroPropuesta->Valida();
    ASSERT_TRUE(w->Analizar());
    // The last two counters go by the motive whatever the state. Motive 1 is the null one (policy
    // 4), and motives 3 and 4 make policies 1, 6 and 7 the three withdrawn, though only policy 6
    // is cancelled.
    const QStringList cuentas = {w->LabelNum->text(),        w->LabelTotales[0]->text(),
                                 w->LabelTotales[1]->text(), w->LabelTotales[2]->text(),
                                 w->LabelTotales[3]->text(), w->LabelTotales[4]->text()};
    // Nº, proposals, in force or suspended, cancelled, null, withdrawn.
    EXPECT_EQ(cuentas, (QStringList{"7", "1", "3", "3", "1", "3"}));

    EXPECT_EQ(campo(1, "Estado").toString(), QStringLiteral("Propuesta"));
    EXPECT_EQ(campo(1, "Cobrado").toString(), QStringLiteral("Cobro compañía"));
    EXPECT_TRUE(campo(1, "NuloBaja").toString().isEmpty()); // only a cancelled policy
    EXPECT_EQ(campo(2, "Cobrado").toString(), QStringLiteral("Cobro remesa banco"));
    // The days in the state run from the entry date for a policy in force, and from the
    // cancellation date for a cancelled one such as policy 4, which gives 3.
    EXPECT_EQ(campo(2, "EstadoDia").toInt(), 10);
    EXPECT_EQ(campo(2, "Vida").toInt(), 0);
    EXPECT_EQ(campo(2, "FormaPagoNombre").toString(), QStringLiteral("Trimestral"));
    EXPECT_EQ(campo(3, "Estado").toString(), QStringLiteral("Suspendida"));
    EXPECT_EQ(campo(3, "Cobrado").toString(), QStringLiteral("Cobrador Nueve"));
    EXPECT_EQ(campo(4, "NuloBaja").toString(), QStringLiteral("Nulo"));
    EXPECT_EQ(campo(4, "MotivoAnulaNombre").toString(), QStringLiteral("Reemplazo (nulo)"));
    EXPECT_EQ(campo(4, "EstadoDia").toInt(), 3);
    EXPECT_EQ(campo(5, "NuloBaja").toString(), QStringLiteral("Baja"));
    EXPECT_EQ(campo(5, "MotivoAnulaNombre").toString(), QStringLiteral("No especificado"));
    // The name expected stops at its twentieth character.
    EXPECT_EQ(campo(6, "MotivoAnulaNombre").toString(), QStringLiteral("Venta/Cese riesgo (b"));
    EXPECT_TRUE(campo(7, "Vida").isNull());
    // Calendar years since 1 May 2020, the default entry date, less one while this year's 1 May is
    // still to come.
    EXPECT_EQ(campo(5, "Vida").toInt(), hoy.year() - 2020 - (hoy < QDate(hoy.year(), 5, 1)));
    db::Query &q = w->Mas();
    ASSERT_TRUE(q.Locate(QStringLiteral("Codigo"), 5));
    // The unit is added to the displayed text alone; the value itself stays a number, as read
    // above.
    EXPECT_TRUE(q.FieldByName(QStringLiteral("Vida")).DisplayText().endsWith(" Años"));
}

// Each calculated column exists twice, in code for the value shown and in SQL for the sort. The
// policies sit on the edges where the two could part: null dates, leap days, dates to come and
// codes without a name.
TEST_P(FormPolInformeTest, EveryCalculatedColumnSortsByPagesByAnSqlThatGivesTheCodesValue)
{
    const QDate hoy = QDate::currentDate();
    const QDate bisiesto(2024, 2, 29);
    const struct
    {
        const char *sit;
        QDate alta, baja;
        QVariant motivo;
        const char *forPago;
        QVariantMap otros;
    } casos[] = {
        {"P", {}, {}, {}, "A", {{"CobCia", true}}},
        {"V", hoy, {}, 0, "M", {{"CobBan", true}}},
        {"V", hoy.addDays(1), {}, 0, "U", {{"Cobrador", 9}}}, // an entry date to come
        {"S", bisiesto, {}, 0, "S", {}},
        {"V", bisiesto.addDays(-1), {}, 0, "T", {}},
        {"V", bisiesto.addYears(-4), {}, 0, "B", {}},
        {"V", hoy.addDays(-1461), {}, 0, "C", {}}, // four years of 365.25 days
        {"V", hoy.addDays(-365), {}, 0, "X", {}},  // a code with no name
        {"A", hoy.addYears(-3), hoy, 1, "A", {}},
        {"A", hoy.addYears(-2), {}, 4, "A", {}}, // cancelled without a date
        {"A", QDate(2000, 1, 1), bisiesto, {}, "A", {}},
        {"A", hoy.addDays(-10), hoy.addDays(-3), 99, "A", {}}, // a motive not in the list
        {"", hoy.addDays(-20), {}, 0, "A", {}},
    };
    // Codes run from 1 in the order of the table, and the final value is the upper bound of the
    // criterion below.
    int codigo = 0;
    for (const auto &c : casos) {
        QVariantMap campos = c.otros;
        campos.insert("Sit", QString::fromLatin1(c.sit));
        // An invalid date means none and is stored as a null.
        campos.insert("FecAlta", c.alta.isValid() ? QVariant(c.alta) : QVariant());
        campos.insert("FecBaja", c.baja.isValid() ? QVariant(c.baja) : QVariant());
        campos.insert("MotivoAnula", c.motivo);
        campos.insert("ForPago", QString::fromLatin1(c.forPago));
        poliza(++codigo, campos);
    }
    for (const F familia : {F::Compania, F::Subagente}) {
        TFormPolInforme *w = ventana(familia);
        db::Query &q = w->Mas();
        // Two rows a page, fewer than the policies stored, so the sort cannot be done on rows
        // already read.
        q.SetPageSize(2);
        if (familia == F::Subagente)
            w->ComboBoxSubCob->setCurrentIndex(PolModoCobrador);
        w->FrameFilHorValEnteroPropuesta->EditD->setText("1");
        w->FrameFilHorValEnteroPropuesta->EditA->setText(QString::number(codigo));
        w->FrameFilHorValEnteroPropuesta->Valida();
        ASSERT_TRUE(w->Analizar());
        // Gives back the differences found for the calculated columns, so an empty list means that
        // code and SQL agree.
        EXPECT_EQ(test::DiferenciasCadaCalculado(*w, QStringLiteral("Codigo")), QStringList());
    }
}

// The codes of a statement read whole, in the order the database gives them.
QList<int> codigosDeSentencia(const QString &sentencia, const ConsultaCriterios &condiciones)
{
    // A query of its own with no page size set, so its order does not depend on the paging under
    // test.
    db::Query q(&DApp->Base());
    q.SetSQL(sentencia);
    // The statement holds only placeholders. Their names come with the colon, which mid(1) takes
    // off because the parameter is looked up by its bare name.
    for (const auto &[nombre, valor] : condiciones.valores())
        q.ParamByName(nombre.mid(1)).SetValue(valor);
    q.Open();
    QList<int> out;
    for (q.First(); !q.Eof(); q.Next())
        out << q.FieldByName(QStringLiteral("Codigo")).AsInteger();
    return out;
}

// A sort by a calculated column first orders the keys and then reads the rows of each page. The
// test compares that with the whole statement, in both directions and from the end.
TEST_P(FormPolInformeTest, SortedByACalculatedColumnEachPageOrdersThePolicyKeysFirst)
{
    // Entry dates with ties in years in force, none at all, and one to come; holders, lines
    // of business, states and collectors mixed, so that a tie is broken by the code alone.
    const QDate hoy = QDate::currentDate();
    // Policies 1, 7 and 12 share an entry date, and 2, 6 and 11 have none. Ties and nulls thus
    // fall across page limits, where a row could be repeated or skipped if the order were not
    // complete.
    const QDate altas[] = {hoy.addYears(-3), {}, hoy.addYears(-3).addDays(2), hoy.addDays(5),
                           hoy.addYears(-1).addDays(-1), {}, hoy.addYears(-3), hoy,
                           hoy.addYears(-12), hoy.addYears(-1).addDays(1), {}, hoy.addYears(-3)};
    const int n = int(std::size(altas));
    for (int i = 0; i < n; ++i)
        poliza(i + 1, {{"FecAlta", altas[i].isValid() ? QVariant(altas[i]) : QVariant()},
                       {"Tomador", i % 2 ? tomador : otro},
                       {"Ramo", i % 3 ? ramoHogar : ramoAuto},
                       {"Sit", i % 4 == 0 ? "A" : "V"},
                       {"FecBaja", i % 4 == 0 ? QVariant(hoy.addDays(-i)) : QVariant()},
                       {"Cobrador", i % 5 == 0 ? 9 : 0}});
    // Gives a function that sets the range of proposal numbers. It keeps the two pointers by
    // value, which is enough because they are passed string literals.
    auto propuestas = [](const char *desde, const char *hasta) {
        return [=](TFormPolInforme &w) {
            w.FrameFilHorValEnteroPropuesta->EditD->setText(QString::fromLatin1(desde));
            w.FrameFilHorValEnteroPropuesta->EditA->setText(QString::fromLatin1(hasta));
            w.FrameFilHorValEnteroPropuesta->Valida();
        };
    };
    const struct
    {
        const char *nombre;
        std::function<void(TFormPolInforme &)> fija;
        const char *campo;
        // The number of rows the criteria keep, used to check the record numbers as well as the
        // count.
        int filas;
    } casos[] = {
        {"years in force: ties and dates missing", propuestas("1", "12"), "Vida", n},
        {"days in the state: the cancellation date or the entry date", propuestas("2", "11"),
         "EstadoDia", 10},
        {"collected by: a text that reads the collector's join", propuestas("1", "12"), "Cobrado", n},
        {"a criterion on a joined table (line of business)",
         [](TFormPolInforme &w) {
             w.FrameMultiSelTipRamProducto->ComboBoxCmp->setCurrentIndex(1);
             elige(w.FrameMultiSelTipRamProducto, "10", "Diversos");
         },
         "Vida", 8},
        {"one policy kept", propuestas("7", "7"), "Vida", 1},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nombre);
        TFormPolInforme *w = ventana(F::Compania);
        db::Query &q = w->Mas();
        // The page size is set before the analysis, so the result is read by pages from its first
        // row.
        q.SetPageSize(2);
        c.fija(*w);
        ASSERT_TRUE(w->Analizar());
        w->Ordena(QString::fromLatin1(c.campo));
        EXPECT_TRUE(q.Paged());
        // Tells that the rows are really read through their ordered keys; the cast throws if the
        // query is of another kind.
        EXPECT_TRUE(dynamic_cast<ConsultaInforme &>(q).PorClaves());
        // Straight to the end: its number counts the rows before it.
        q.Last();
        EXPECT_EQ(q.RecNo(), c.filas);
        // The statement read whole, the database joining every row before it sorts, is the
        // order the pages must give: forwards, backwards from the end, and counted.
        const QList<int> esperado = codigosDeSentencia(w->Sentencia(), w->Condiciones());
        // An assertion, so that a wrong reference list ends the test before the pages are compared
        // with it.
        ASSERT_EQ(esperado.size(), c.filas);
        // Uses the base function, which keeps the window's order.
        EXPECT_EQ(test::VentanasInformeTest::codigos(), esperado);
        QList<int> atras;
        // Walking back from the end gives the codes reversed; each one is put in front, so the
        // list can be compared directly.
        for (q.Last(); !q.Bof(); q.Prior())
            atras.prepend(q.FieldByName(QStringLiteral("Codigo")).AsInteger());
        EXPECT_EQ(atras, esperado);
        q.Last();
        EXPECT_EQ(q.RecNo(), c.filas);
        EXPECT_EQ(q.RecordCount(), c.filas);
        EXPECT_TRUE(test::DiferenciasCalculado(q, QString::fromLatin1(c.campo), QStringLiteral("Codigo"))
                        .isEmpty());
    }
    // Criteria that keep nothing by the time of the sort: the one policy kept is gone.
    TFormPolInforme *w = ventana(F::Compania);
    propuestas("7", "7")(*w);
    ASSERT_TRUE(w->Analizar());
    // Deleted behind the window's back, between the analysis and the sort. The sort asks again,
    // finds no key, and must leave an open, empty result with count 0.
    DApp->Base().exec(QStringLiteral("DELETE FROM Poliza WHERE Codigo=7"));
    w->Ordena(QStringLiteral("Vida"));
    db::Query &q = w->Mas();
    EXPECT_TRUE(dynamic_cast<ConsultaInforme &>(q).PorClaves());
    EXPECT_TRUE(q.Active());
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_EQ(q.RecordCount(), 0);
}

// The codes of "P-n" policy numbers in the order a printed list shows them.
QList<int> polizasImpresas(const QString &traza)
{
    QList<int> out;
    // Takes the number out of each "P-n". A policy printed twice gives its code twice, so
    // comparing the list also shows that each row was printed once.
    static const QRegularExpression re(QStringLiteral("\\bP-(\\d+)\\b"));
    for (auto it = re.globalMatch(traza); it.hasNext();)
        out << it.next().captured(1).toInt();
    return out;
}

// Twelve policies in pages of five: counters, sorts, the export and the lists must cover all the
// rows and not just the page read.
TEST_P(FormPolInformeTest, MoreRowsThanAPageAreOrderedCountedExportedAndPrintedByTheDatabase)
{
    const int diego = d->cliente(QStringLiteral("Diego Luna"));
    // Indexed by i % 3, so Ana has 1, 4, 7 and 10, Bernardo 2, 5, 8 and 11, and Diego 3, 6, 9 and
    // 12.
    const int tomadores[] = {diego, tomador, otro}; // by name: tomador (Ana), otro, diego
    // States repeat every four: 4, 8 and 12 are cancelled, 1, 5 and 9 are proposals and the other
    // six are in force. Of the cancelled ones, 8 has the null motive and 4 and 12 are withdrawn.
    for (int i = 1; i <= 12; ++i)
        poliza(i, {{"Tomador", tomadores[i % 3]},
                   {"Sit", i % 4 == 0 ? "A" : i % 4 == 1 ? "P" : "V"},
                   {"MotivoAnula", i % 8 == 0 ? 1 : i % 4 == 0 ? 3 : 0}});
    TFormPolInforme *w = ventana(F::Compania);
    db::Query &q = w->Mas();
    q.SetPageSize(5);
    w->FrameFilHorValEnteroPropuesta->EditD->setText("1");
    w->FrameFilHorValEnteroPropuesta->EditA->setText("12");
    w->FrameFilHorValEnteroPropuesta->Valida();
    ASSERT_TRUE(w->Analizar());
    EXPECT_TRUE(q.Paged());
    // Nº, proposals, in force, cancelled, null, withdrawn: over every row, not the page read.
    EXPECT_EQ((QStringList{w->LabelNum->text(), w->LabelTotales[0]->text(),
                           w->LabelTotales[1]->text(), w->LabelTotales[2]->text(),
                           w->LabelTotales[3]->text(), w->LabelTotales[4]->text()}),
              (QStringList{"12", "3", "6", "3", "1", "2"}));
    // By holder's name, with equal names in the order of the code.
    const QList<int> porTomador = {1, 4, 7, 10, 2, 5, 8, 11, 3, 6, 9, 12};
    EXPECT_EQ(test::VentanasInformeTest::codigos(),
              (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    w->Ordena(QStringLiteral("Tomador"));
    EXPECT_TRUE(q.Paged());
    EXPECT_EQ(test::VentanasInformeTest::codigos(), porTomador);
    EXPECT_EQ(w->OrdenFilas(), QStringList{"Tomador"});
    // A calculated column is ordered by its SQL, the rows still read by pages.
    w->Ordena(QStringLiteral("Estado"));
    EXPECT_TRUE(q.Paged());
    EXPECT_EQ(test::VentanasInformeTest::codigos(),
              (QList<int>{4, 8, 12, 1, 5, 9, 2, 3, 6, 7, 10, 11}));
    // Goes back to the order by holder, which the export and the lists below must follow.
    w->Ordena(QStringLiteral("Tomador"));
    EXPECT_TRUE(q.Paged());

    // The export writes every row once, in the window's order.
    QTemporaryDir dir;
    const QString archivo = dir.filePath(QStringLiteral("polizas.csv"));
    w->Exportar(archivo);
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QList<int> exportadas;
    // The file is Latin-1 with CRLF line ends. The heading is skipped, and so is the empty piece
    // after the last line end; the code is the first field, without its quotes.
    for (const QString &l : QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n")).mid(1))
        if (!l.isEmpty())
            exportadas << l.section(QLatin1Char(';'), 0, 0).remove(QLatin1Char('"')).toInt();
    EXPECT_EQ(exportadas, porTomador);

    // A list grouped by a result column reads the window's rows where they are, ordered by
    // the database; the window gets its order back afterwards.
    TFormPolOpcInfEnviar opciones;
    opciones.RadioGroupAgr->button(11)->setChecked(true); // Estado, a calculated field
    opciones.accept();
    {
        TQRPolCiaLisAbreviado lista;
        // This list reads the window's own rows and not a copy, so printing changes the order of
        // those rows until it is given back. The block ends the list before the next one is made.
        ASSERT_TRUE(lista.readsRowsOf(w->Filas()));
        lista.prepare();
        // By state, and inside each state by the window's order: the policies in force come as 7
        // and 10 (Ana), 2 and 11 (Bernardo), 3 and 6 (Diego).
        EXPECT_EQ(polizasImpresas(lista.prepared()->trace()),
                  (QList<int>{4, 8, 12, 1, 5, 9, 7, 10, 2, 11, 3, 6}));
    }
    opciones.RadioGroupAgr->button(2)->setChecked(true); // Tipo (of the product)
    opciones.accept();
    {
        TQRPolCiaLisAbreviado lista;
        ASSERT_TRUE(lista.readsRowsOf(w->Filas()));
        lista.prepare();
        const QString t = lista.prepared()->trace();
        // All the policies have the same product type, so there is one group and the window's
        // order shows unchanged.
        EXPECT_EQ(polizasImpresas(t), porTomador);
        EXPECT_TRUE(t.contains(QStringLiteral("TOTAL INFORME | Nº | 12 | Propuesta | 3 | Vigor | 6 "
                                              "| Anulada | 3 | Bajas | 2 | Nulos | 1")));
        EXPECT_TRUE(q.Paged());
    }
    // Takes away the order the list put on the rows, after which the window's own order by holder
    // applies again.
    w->Filas().orderBy({});
    EXPECT_EQ(test::VentanasInformeTest::codigos(), porTomador);
}

// The public fields are what the lists read, and they change on acceptance alone; the controls may
// hold other choices in the meantime.
TEST(FormPolOpcInfEnviarTest, OkStoresTheGroupingCancelKeepsTheLastAccepted)
{
    TFormPolOpcInfEnviar o;
    EXPECT_EQ(o.RadioGroupAgr->buttons().size(), 18);
    EXPECT_EQ(o.RadioGroupAgr->checkedId(), 0);
    o.CheckBoxSep->setChecked(true);
    o.RadioGroupAgr->button(3)->setChecked(true);
    o.reject();
    EXPECT_FALSE(o.Separado);
    EXPECT_TRUE(o.AgrCampo.isEmpty());
    // Rejecting did not undo the controls, so this accepts the same separation and grouping that
    // were rejected above.
    o.accept();
    EXPECT_TRUE(o.Separado);
    EXPECT_EQ((QStringList{o.AgrTitulo, o.AgrCampo, o.AgrTexto, o.AgrCodigo}),
              (QStringList{"Producto", "IDProducto", "Producto", "IDProducto"}));
    o.RadioGroupAgr->button(1)->setChecked(true);
    o.CheckBoxSep->setChecked(false);
    o.reject();
    // The choice of button 1 was rejected, so the grouping by product accepted earlier stays.
    EXPECT_EQ(o.AgrCampo, QStringLiteral("IDProducto"));
    o.accept();
    EXPECT_EQ((QStringList{o.AgrTitulo, o.AgrCampo, o.AgrTexto, o.AgrCodigo}),
              (QStringList{QString::fromUtf8("Antiguedad (Años)"), "Vida", "Vida", ""}));
    o.RadioGroupAgr->button(12)->setChecked(true);
    o.accept();
    // The group is made and titled by the motive's name, while its code comes from another column.
    EXPECT_EQ((QStringList{o.AgrTitulo, o.AgrCampo, o.AgrTexto, o.AgrCodigo}),
              (QStringList{"Motivo", "MotivoAnulaNombre", "MotivoAnulaNombre", "MotivoAnula"}));
}

// Prints a list with a section for each sub-agent, grouped by insurer, and then one without
// options, to compare sections, totals and order.
TEST_P(FormPolInformeTest, ListsSeparateGroupAndOrderThePrintedRows)
{
    // Code 3 comes first by number and by name, ahead of sub-agent 7, whose name is Sub Siete.
    d->inserta("Subagent", {{"Codigo", 3}, {"Subagente", "Ana Sub"}});
    poliza(1, {{"SubAgente", 7}, {"Sit", "V"}, {"Compania", ciaB}});
    poliza(2, {{"SubAgente", 3}, {"Sit", "A"}, {"MotivoAnula", 1}});
    poliza(3, {{"SubAgente", 7}, {"Sit", "P"}, {"MotivoAnula", 4}});
    poliza(4, {{"SubAgente", 7}, {"Sit", "V"}, {"Proveedor", prov}});
    TFormPolInforme *w = ventana(F::Subagente);
    w->FrameFilHorValEnteroPropuesta->EditD->setText("1");
    w->FrameFilHorValEnteroPropuesta->EditA->setText("4");
    w->FrameFilHorValEnteroPropuesta->Valida();
    ASSERT_TRUE(w->Analizar());
    w->Ordena(QStringLiteral("Estado"));

    TFormPolOpcInfEnviar opciones;
    // Separation starts a page for each sub-agent and gives a total for each section instead of
    // one for the report.
    opciones.CheckBoxSep->setChecked(true);
    opciones.RadioGroupAgr->button(5)->setChecked(true); // Compañía
    opciones.accept();

    report::DatasetRows filas(w->Mas());
    TQRPolSubLisDetallado lista;
    // Copies the rows, so the two lists made in this test do not disturb the window or each other.
    filas.copyRowsTo(*lista.clientDataSet());
    lista.prepare();
    const QString t = lista.prepared()->trace();
    if (qEnvironmentVariableIsSet("TRAZA"))
        qDebug().noquote() << t;
    // Sub-agent 3 before 7 (by name), inside 7 Alfa before Beta; a page per sub-agent.
    const int ana = t.indexOf(QStringLiteral("3 Ana Sub"));
    const int siete = t.indexOf(QStringLiteral("7 Sub Siete"));
    ASSERT_GE(ana, 0);
    ASSERT_GT(siete, ana);
    // Searched from the section of sub-agent 7 onwards, because policy 2 puts the same insurer in
    // the section before it.
    const int alfa = t.indexOf(QStringLiteral("Compañía Aseguradora Alfa 1"), siete);
    const int beta = t.indexOf(QStringLiteral("Compañía Aseguradora Beta 2"), siete);
    ASSERT_GT(alfa, siete);
    EXPECT_GT(beta, alfa);
    EXPECT_TRUE(t.contains(QStringLiteral("TOTAL Compañía Aseguradora Beta 2")));
    EXPECT_EQ(t.count(QStringLiteral("TOTAL SUB/AGENTE")), 2);
    EXPECT_FALSE(t.contains(QStringLiteral("TOTAL INFORME")));
    EXPECT_EQ(lista.pageCount(), 2);
    // Grouped by insurer the insurer column shows the provider.
    EXPECT_TRUE(t.contains(QStringLiteral("Proveedor Uno")));
    // Section of sub-agent 7: three rows, a proposal, two in force, one withdrawn.
    EXPECT_TRUE(t.contains(QStringLiteral("TOTAL SUB/AGENTE | Nº | 3 | Propuesta | 1 | Vigor | 2 | "
                                          "Anulada | 0 | Bajas | 1 | Nulos | 0")));
    // Section of sub-agent 3: one cancelled null.
    EXPECT_TRUE(t.contains(QStringLiteral("TOTAL SUB/AGENTE | Nº | 1 | Propuesta | 0 | Vigor | 0 | "
                                          "Anulada | 1 | Bajas | 0 | Nulos | 1")));

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("lista.pdf"));
    lista.prepared()->writePdf(pdf);
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
    if (GetParam() == db::Dialect::SQLite) {
        const QString carpeta = QStringLiteral(TRAMONTA_BINARY_DIR "/shots");
        QDir().mkpath(carpeta);
        // Page 1 is the second one, with the three policies of sub-agent 7.
        lista.prepared()->pageImage(1, 110).save(carpeta + "/QRPolSubLisDetallado.png");
    }

    // Options cancelled or never opened: the window's order and the grand total.
    FormPolOpcInfEnviar.clear();
    TQRPolCiaLisAbreviado abreviada;
    filas.copyRowsTo(*abreviada.clientDataSet());
    abreviada.prepare();
    const QString a = abreviada.prepared()->trace();
    EXPECT_TRUE(a.contains(QStringLiteral("TOTAL INFORME")));
    EXPECT_TRUE(a.contains(QStringLiteral("Listado abreviado")));
    EXPECT_TRUE(a.contains(QStringLiteral("TOTAL INFORME | Nº | 4 | Propuesta | 1 | Vigor | 2 | "
                                          "Anulada | 1 | Bajas | 1 | Nulos | 1")));
    // The window's order (by state): Anulada, Propuesta, Vigor.
    EXPECT_LT(a.indexOf(QStringLiteral("P-2")), a.indexOf(QStringLiteral("P-3")));
    // Policies 1 and 4 are both in force; together with 2 (Anulada) and 3 (Propuesta) this gives
    // the order 2, 3, 1, 4.
    EXPECT_LT(a.indexOf(QStringLiteral("P-3")), a.indexOf(QStringLiteral("P-1")));
    if (GetParam() == db::Dialect::SQLite)
        abreviada.prepared()->pageImage(0, 110).save(QStringLiteral(TRAMONTA_BINARY_DIR "/shots") +
                                                     "/QRPolCiaLisAbreviado.png");
    // The order of a list is made of the section field, the group field and then the window's
    // fields. A field that repeats is kept once and an empty one is dropped, as the next check
    // shows.
    EXPECT_EQ(TQRPolInfLis::Orden("Compania", "Compania", {"Codigo"}),
              (QStringList{"Compania", "Codigo"}));
    EXPECT_EQ(TQRPolInfLis::Orden({}, "Estado", {"Estado"}), QStringList{"Estado"});
}

TEST_P(FormPolInformeTest, HoldersGoToTheCorrespondenceBatchAndTheExportReadsBack)
{
    poliza(1, {});
    poliza(2, {{"Tomador", otro}});
    QList<QList<int>> anadidos;
    QList<int> abiertos;
    int lote = 12;
    ServiciosCorrespondencia::registra(
        {[&] { return lote; },
         [&](int l, int cliente, int poliza, int recibo, int siniestro) {
             anadidos << QList<int>{l, cliente, poliza, recibo, siniestro};
         },
         [&](int l) { abiertos << l; }});
    TFormPolInforme *w = ventana(F::Proveedor);
    // The provider window starts from p.Proveedor>0, so without a provider neither policy would
    // appear.
    DApp->Base().exec(QStringLiteral("UPDATE Poliza SET Proveedor=:p"),
                      {{QStringLiteral(":p"), prov}});
    w->ComboBoxSin->setCurrentIndex(2);
    ASSERT_TRUE(w->Analizar());
    // The provider window keeps the query's order and reads "Actuali&zar" on its results.
    EXPECT_EQ(w->Mas().IndexFieldNames(), QString());
    EXPECT_EQ(w->ActionAnalizar->text(), QStringLiteral("Actuali&zar"));
    w->ActionCorrespondencia->trigger();
    std::sort(anadidos.begin(), anadidos.end());
    // One entry for each row, with the batch, the holder and the policy; the receipt and the claim
    // are 0 because the window is about policies.
    EXPECT_EQ(anadidos, (QList<QList<int>>{{12, tomador, 1, 0, 0}, {12, otro, 2, 0, 0}}));
    // With batch 0 the action still opens the correspondence, passing on the 0.
    lote = 0;
    w->ActionCorrespondencia->trigger();
    EXPECT_EQ(abiertos, (QList<int>{12, 0}));
    // Replaces the services with empty ones, since the lambdas would otherwise outlive the
    // variables they refer to.
    ServiciosCorrespondencia::registra({});

    QTemporaryDir dir;
    const QString archivo = dir.filePath(QStringLiteral("polizas.csv"));
    w->Exportar(archivo);
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lineas = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
    ASSERT_GE(lineas.size(), 3);
    // The file is Latin-1, where the ordinal sign is the single byte BA.
    EXPECT_TRUE(lineas[0].startsWith(QString::fromLatin1("\"N\xba Propuesta\";")));
    EXPECT_TRUE(lineas[0].endsWith(QStringLiteral("\"Mandato: Titular\"")));
    // Quotes inside a field are doubled, so the holder Ana "La" Ruiz can be read back whole.
    EXPECT_TRUE(lineas.join('\n').contains(QStringLiteral("\"Ana \"\"La\"\" Ruiz\"")));
    // Entering the criteria closes the provider window's result.
    w->PageControl->setCurrentIndex(0);
    EXPECT_FALSE(w->Mas().Active());
}

// Opens the four members from the main window's actions, takes their pictures and looks for
// captions that do not fit.
TEST_P(FormPolInformeTest, OpenedOnceFromTheMainWindowAndCaptionsFit)
{
    if (GetParam() != db::Dialect::SQLite)
        GTEST_SKIP() << "una captura basta";
    test::permisos(0xFFFF, {32, 33, 34, 136});
    // Has a provider, so the provider window finds it too, and is in force, which is the state
    // each window is asked for below.
    poliza(1, {{"Sit", "V"}, {"Proveedor", prov}, {"Inspector", 0}});
    const QString carpeta = QStringLiteral(TRAMONTA_BINARY_DIR "/shots");
    abreDesdeVentanaPrincipal(
        {{"ActionInfPolAgente", "FormPolSubagente"},
         {"ActionInfPolCompania", "FormPolCompania"},
         {"ActionInfPolProveedor", "FormPolProveedor"},
         {"ActionInfPolInspector", "FormPolInspector"}},
        carpeta, [](QWidget *w) { return qobject_cast<TFormPolInforme *>(w) != nullptr; },
        [](TFormInformeCriterios &w) {
            // The cast relies on the check of the window's type passed just before it. One
            // criterion is enough for the analysis to run.
            static_cast<TFormPolInforme &>(w).FrameFilHorEstPoliza->ComboBoxMas->setCurrentIndex(2);
        });
    TFormPolOpcInfEnviar o;
    o.show();
    test::espera();
    EXPECT_TRUE(o.grab().save(carpeta + "/FormPolOpcInfEnviar.png"));
    EXPECT_TRUE(test::RotulosCortados(&o).isEmpty());
    // The windows delete themselves when closed, so the global pointer must be null by now.
    EXPECT_TRUE(FormPolCompania.isNull());
}

// Instantiates the parameterised tests for the dialects; the two plain TEST cases above run once
// and do not depend on it.
TRAMONTA_APP_TEST_SUITE(FormPolInformeTest);

} // namespace
