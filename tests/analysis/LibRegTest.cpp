// The register books: what each lists for a period, the conditions' messages, the sort and
// the official report.

#include "analysis/FormVenLibReg.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "platform/db/Database.h"
#include "platform/report/ReportPrinter.h"
#include "support/AppTest.h"
#include "support/DatosRecibos.h"
#include "support/TextosInforme.h"
#include "ui/FrameFilHorCombos.h"
#include "ui/FrameFilHorFecha.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

// Runs the register-book windows, each made from its own DefLibReg definition, over one shared set
// of data. SetUp stores records that belong in a book next to others that differ in one respect
// and must stay out. A test sets the period, calls Analizar and reads the grid through columna;
// sorting and the report work on the rows that Analizar loaded, so they come after it. The report
// gets its rows by copy from the window.
class LibRegTest : public test::AppTest
{
protected:
    void SetUp() override
    {
        test::AppTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        CodigoMediador = 1;
        test::DatosRecibos d;
        base().exec("DELETE FROM Subagent");
        // Only 2 and 3 can appear among the collaborators: 1 is the own office, 4 has the state
        // "P" and 5 has no type.
        const std::tuple<int, QString, QString, QDate, QString> subs[] = {
            {1, "Oficina propia", "E", {2024, 2, 1}, ""},
            {2, "Auxiliar Uno", "E", {2024, 3, 1}, ""},
            {3, "Corredor Dos", "C", {2024, 4, 1}, ""},
            {4, "Propuesto", "E", {2024, 5, 1}, "P"},
            {5, "Sin tipo", "", {2024, 5, 1}, ""}};
        for (const auto &[c, n, t, f, e] : subs)
            d.inserta("Subagent",
                      {{"Codigo", c}, {"Subagente", n}, {"Tipo", t}, {"Fecha", f}, {"Estado", e}});
        d.inserta("Grupo", {{"Codigo", "0801"}, {"Grupo", "Hogar"}});
        d.inserta("Ramo", {{"Codigo", 1}, {"Ramo", "Hogar plus"}, {"Grupo", "0801"}});
        // Has no group, so the group column of policy 2 must come out blank while the policy
        // itself is still listed.
        d.inserta("Ramo", {{"Codigo", 2}, {"Ramo", "Sin grupo"}});
        d.inserta("Cliente", {{"Codigo", 1},
                              {"Cliente", "Ana Gómez"},
                              {"Via", "CL"},
                              {"Direccion", "Mayor 1"},
                              {"Postal", "28001"}});
        // 1 in force; 2 cancelled, no group; 3 a proposal; 4 through a provider; 5 without
        // its sub-agent's record.
        const std::tuple<int, QString, int, int, int> pols[] = {{1, "V", 1, 0, 5},
                                                                {2, "A", 2, 0, 2},
                                                                {3, "P", 1, 0, 2},
                                                                {4, "V", 1, 7, 2},
                                                                {5, "V", 1, 0, 99}};
        for (const auto &[c, sit, ramo, prov, sub] : pols) {
            d.inserta("Poliza", {{"Codigo", c},
                                 {"Poliza", QStringLiteral("PC-%1").arg(c)},
                                 {"Sit", sit},
                                 {"Ramo", ramo},
                                 {"Proveedor", prov},
                                 {"SubAgente", sub},
                                 {"Tomador", 1}});
            // All five policies get an annual row in June, so those missing from the book are left
            // out for what they are and not for want of a row.
            d.inserta("tblPolizaAnual", {{"IDPoliza", c},
                                         {"Ejercicio", 2024},
                                         {"Fecha", QDate(2024, 6, c)},
                                         {"Total", 100.0 * c},
                                         {"CapitalTotal", 1000.0}});
        }
        // Two supplements alike: two lines.
        for (int i = 0; i < 2; ++i)
            d.inserta("PolApe", {{"Poliza", 1}, {"Efecto", QDate(2024, 7, 1)}});
        // Receipts: collected through the broker; collected by the insurer; pending.
        const std::tuple<int, QString, bool, double> recs[] = {
            {1, "C", false, 120}, {2, "L", false, 80}, {3, "C", true, 50}, {4, "P", false, 70}};
        // The settlement dates are in August and the effect dates in January, which tells apart
        // the two dates a period could be matched against.
        for (const auto &[c, sitS, cobCia, total] : recs)
            d.inserta("Recibo", {{"Codigo", c},
                                 {"Poliza", 1},
                                 {"Tomador", 1},
                                 {"Ramo", 1},
                                 {"SitS", sitS},
                                 {"FSitS", QDate(2024, 8, c)},
                                 {"CobCia", cobCia},
                                 {"Efecto", QDate(2024, 1, c)},
                                 {"Total", total}});
        // Registered on 1 September for a loss of 30 August, so a search for that one day finds it
        // only by FecAlta.
        d.inserta("Siniestr", {{"Codigo", 1},
                               {"Poliza", 1},
                               {"Ramo", 1},
                               {"FecAlta", QDate(2024, 9, 1)},
                               {"FecSin", QDate(2024, 8, 30)}});
        // Same registration date, but on the policy that came through a provider, so it must not
        // be listed.
        d.inserta("Siniestr",
                  {{"Codigo", 2}, {"Poliza", 4}, {"Ramo", 1}, {"FecAlta", QDate(2024, 9, 1)}});
    }
    db::Database &base() { return DApp->Base(); }

    // The grid's column of a field, top to bottom.
    QStringList columna(TFormVenLibReg &f, int c)
    {
        QStringList l;
        // The cast needs the grid's model to be a QStandardItemModel, and each cell read must hold
        // an item: item() returns null for a cell never set, even if it would look blank.
        auto *m = static_cast<QStandardItemModel *>(f.DBGridMas->model());
        for (int r = 0; r < m->rowCount(); ++r)
            l << m->item(r, c)->text();
        return l;
    }
    // Dates are typed as the user would, day first. An empty text leaves that box without a date.
    void periodo(TFormVenLibReg &f, const QString &de, const QString &a)
    {
        f.FrameFilHorFecha->MaskEditD->setText(de);
        f.FrameFilHorFecha->MaskEditA->setText(a);
    }
};

TEST_P(LibRegTest, EachBookListsItsRowsForThePeriod)
{
    TFormVenLibReg col(DefLibRegColaborador());
    periodo(col, "01/01/2024", "31/12/2024");
    col.Analizar();
    EXPECT_EQ(columna(col, 1), QStringList({"Auxiliar Uno"})); // the own office never shows
    // Entry 1 of the list switches the book from auxiliaries to brokers; the new choice shows only
    // after Analizar runs again.
    col.FrameFilComboBox->ComboBoxMas->setCurrentIndex(1);
    col.Analizar();
    EXPECT_EQ(columna(col, 1), QStringList({"Corredor Dos"}));

    TFormVenLibReg pol(DefLibRegPoliza());
    periodo(pol, "01/01/2024", "31/12/2024");
    pol.Analizar();
    // Policies 1 and 2, then the two supplements of policy 1. The proposal, the provider's policy
    // and the one whose sub-agent has no record are missing.
    EXPECT_EQ(columna(pol, 0), QStringList({"1", "2", "1", "1"}));
    EXPECT_EQ(columna(pol, 1), QStringList({"Póliza", "Póliza", "Suplemento", "Suplemento"}));
    EXPECT_EQ(columna(pol, 3), QStringList({"Hogar", "", "Hogar", "Hogar"}));
    // Policy 2 was sold by the auxiliary, so it is "Externo". Policy 1 has a sub-agent without a
    // type and counts as "Propia", and so do its supplements.
    EXPECT_EQ(columna(pol, 8), QStringList({"Propia", "Externo", "Propia", "Propia"}));
    EXPECT_EQ(pol.StringGridRes->item(0, 1)->text(), "4");

    TFormVenLibReg pri(DefLibRegPrima());
    // Only receipts 1 and 2 remain: 3 was collected by the insurer and 4 is pending. Their sum is
    // the 200,00 checked in the summary.
    periodo(pri, "01/08/2024", "31/08/2024");
    pri.Analizar();
    EXPECT_EQ(columna(pri, 4), QStringList({"120,00", "80,00"}));
    EXPECT_EQ(pri.StringGridRes->rowCount(), 2);
    EXPECT_TRUE(pri.StringGridRes->item(1, 1)->text().startsWith("200,00"));
    pol.Ordena(8); // by the computed column
    EXPECT_EQ(columna(pol, 8), QStringList({"Externo", "Propia", "Propia", "Propia"}));
    // Sorted as text, "120,00" would come before "80,00"; the expected order shows that the
    // numbers are compared.
    pri.Ordena(4); // by amount
    EXPECT_EQ(columna(pri, 4), QStringList({"80,00", "120,00"}));

    // A single "De" date is that day.
    TFormVenLibReg sin(DefLibRegSiniestro());
    periodo(sin, "01/09/2024", "");
    sin.Analizar();
    EXPECT_EQ(columna(sin, 0), QStringList({"1"}));
}

TEST_P(LibRegTest, MissingDatesAndEmptyPeriodsAreTold)
{
    TFormVenLibReg f(DefLibRegSiniestro());
    periodo(f, "", "");
    // With both dates empty the window reports the lack of conditions, which is a different
    // message from a search that finds nothing.
    f.Analizar();
    ASSERT_FALSE(mensajes.empty());
    EXPECT_EQ(mensajes.back().text, "No se han fijado condiciones para realizar la consulta.");
    periodo(f, "01/01/2020", "31/12/2020");
    f.Analizar();
    EXPECT_EQ(mensajes.back().text,
              "No se han encontrado siniestros para las condiciones especificadas.");
    // A search without results leaves the window closed, with no rows to sort or print.
    EXPECT_FALSE(f.Abierto());
}

TEST_P(LibRegTest, OfficialReportPrintsHolderAndAddress)
{
    TFormVenLibReg f(DefLibRegPoliza());
    f.resize(1400, 900);
    periodo(f, "01/01/2024", "31/12/2024");
    f.Analizar();
    TQRLibRegOficial r("TQRLibRegPolOficial");
    // The report prints from its own data set, so the rows must be copied in before prepare lays
    // out the pages.
    f.Filas().copyRowsTo(*r.clientDataSet());
    auto p = r.prepare();
    const QStringList textos = test::TextosInforme(*p);
    // Name, street type, address and postcode come from separate fields of the client and are
    // printed as one text; the match is on the whole entry.
    EXPECT_TRUE(textos.contains("Ana Gómez. CL Mayor 1 28001"));
    EXPECT_TRUE(textos.contains("Externo"));
    EXPECT_TRUE(textos.contains("Libro registro de pólizas y suplementos"));
    if (qEnvironmentVariableIsSet("TRAMONTA_CAPTURAS")) {
        f.grab().save("/tmp/libreg.png");
        p->pageImage(0, 100).save("/tmp/libreg_informe.png");
    }
}

TRAMONTA_APP_TEST_SUITE(LibRegTest);

} // namespace
