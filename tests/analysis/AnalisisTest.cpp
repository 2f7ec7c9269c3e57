// The analysis windows: their statements, the pivot's months and totals, the capacity
// refusal, the two-party rows, and the monthly and chart reports.

#include "analysis/FormAnalisis.h"
#include "analysis/QRAnalisis.h"
#include "core/DApp.h"
#include "platform/db/Database.h"
#include "platform/report/ReportPrinter.h"
#include "platform/ui/Modal.h"
#include "support/AppTest.h"
#include "support/DatosRecibos.h"
#include "support/TextosInforme.h"
#include "ui/EnviarInforme.h"
#include "ui/FrameFilHorCombos.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QXYSeries>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Follows an analysis from its conditions to paper. ConsultaAnalisis turns a definition and the
// conditions into a statement, its bound values and a legend; TFormAnalisis runs it and fills the
// grid DCMas and the chart, from which the reports take their data. The database tests insert
// receipts, set the year, call BitBtnAnaClick and read the grid. Page 0 of the window holds the
// conditions, page 1 the grid and page 2 the chart; returning to page 0 closes the data, so a test
// does that before analysing again. The collector report is fed from rows in memory.
TEST(ConsultaAnalisis, BoundsLegendAndConversionErrors)
{
    db::Params p;
    QStringList ley;
    CondicionesAnalisis c;
    c.ejercicio = "2024";
    // The situation values go into the statement as written, quotes included, while estTexto only
    // feeds the legend. The codes of parteCodigos are bound one by one.
    c.estValores = "'C'";
    c.estTexto = "C Cobrado";
    c.parteCodigos = "3,7";
    c.parteTextos = "3=Norte, 7=Sur";
    const QString sql = ConsultaAnalisis(DefAnaSubFacGloSimple(), c, &p, &ley);
    // A year becomes its first and last day, both bound as dates.
    EXPECT_EQ(p[0].second.toDate(), QDate(2024, 1, 1));
    EXPECT_EQ(p[1].second.toDate(), QDate(2024, 12, 31));
    EXPECT_EQ(ley, QStringList({"EJERCICIO: 2024", "ESTADO: C Cobrado",
                                "SUB/AGENTES Y COBRADORES: 3=Norte, 7=Sur"}));
    // Both parts filter by the same codes, bound: the sub-agent's side and the collector's.
    EXPECT_TRUE(sql.contains("AND rec.Subagente IN (:p0, :p1)"));
    EXPECT_TRUE(sql.contains("AND rec.Cobrador IN (:q0, :q1)"));
    EXPECT_TRUE(sql.contains("AND rec.SitC IN ('C')"));
    EXPECT_TRUE(sql.contains(" UNION ALL "));
    // Each word gets a space on both sides, hence two between neighbours, and the lines are joined
    // by a comma.
    EXPECT_EQ(LeyendaDelimitada(ley.mid(0, 2)), " EJERCICIO:  2024 , ESTADO:  C  Cobrado ");

    CondicionesAnalisis cob;
    cob.desde = "01/02/2023";
    cob.hasta = "15/03/2023";
    // The same p and ley are passed again. What the first call left must be gone: p[0] is the new
    // date and the legend has a single line.
    ConsultaAnalisis(DefAnaCiaFacCobrador(), cob, &p, &ley);
    EXPECT_EQ(p[0].second.toDate(), QDate(2023, 2, 1));
    EXPECT_EQ(p[1].second.toDate(), QDate(2023, 3, 15));
    EXPECT_EQ(ley, QStringList({"PERÍODO: 01/02/2023-15/03/2023"}));

    for (const auto &[def, cond, mensaje] :
         std::vector<std::tuple<const DefAnalisis *, CondicionesAnalisis, QString>>{
             {&DefAnaCiaFacGloSimple(),
              {.ejercicio = "    "},
              "'    ' no es un valor entero válido"},
             {&DefAnaCiaFacCobrador(),
              {.desde = "31/02/2023", .hasta = "01/03/2023"},
              "'31/02/2023' no es una fecha válida"}}) {
        // Caught by hand because the text of the error matters, not just its type. A call that
        // does not throw is reported with the message that was expected.
        try {
            ConsultaAnalisis(*def, cond, &p, &ley);
            ADD_FAILURE() << mensaje.toStdString();
        } catch (const db::Error &e) {
            EXPECT_EQ(e.message(), mensaje);
        }
    }
}

// Runs the windows over receipts inserted by each test.
class AnalisisTest : public test::AppTest
{
protected:
    void SetUp() override
    {
        test::AppTest::SetUp();
        // A skip or a fatal failure in the base only returns from the base's SetUp, so it has to
        // be looked at here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        d = std::make_unique<test::DatosRecibos>();
    }
    // Inserts a receipt whose dates are all the effective date except FSitC, a month later, so a
    // query that dated it by that field would put it in another month. The parties default to code
    // 0, meaning none given.
    void recibo(int compania, QDate efecto, double total, double prima, double comA, double comS,
                int sub = 0, int cobrador = 0, double comC = 0, QString sitA = "C")
    {
        d->inserta("Recibo", {{"Codigo", ++m_codigo},
                              {"Poliza", 1},
                              {"Compania", compania},
                              {"Subagente", sub},
                              {"Cobrador", cobrador},
                              {"Proveedor", 0},
                              {"Efecto", efecto},
                              {"FSitA", efecto},
                              {"FSitS", efecto},
                              {"FSitC", efecto.addMonths(1)},
                              {"SitA", sitA},
                              {"SitS", "C"},
                              {"SitC", "C"},
                              {"TipRec", "C"},
                              {"Total", total},
                              {"Prima", prima},
                              {"ComA", comA},
                              {"ComS", comS},
                              {"ComC", comC}});
    }
    // Created in SetUp and not with the fixture, since the base has to be ready first.
    std::unique_ptr<test::DatosRecibos> d;
    // Incremented before use, so the receipts of each test are numbered from 1.
    int m_codigo = 0;
};

TEST_P(AnalisisTest, InsurerBillingPivotsByMonthWithTotals)
{
    d->inserta("Compania", {{"Codigo", 3}, {"Compania", "Norte Seguros"}});
    recibo(3, {2024, 3, 5}, 1100, 1000, 150, 50);
    recibo(3, {2024, 3, 20}, 100, 0, 0, 0);
    // Insurer 3 then has 1100 + 100 = 1200 in March and -300 in November, 900 in the year.
    recibo(3, {2024, 11, 1}, -300, -300, -30, 0); // a refund outweighing its month
    recibo(7, {2024, 1, 1}, 50, 50, 5, 0);
    recibo(7, {2024, 12, 31}, 10, 10, 1, 0);
    recibo(7, {2025, 1, 1}, 999, 999, 9, 0); // another year

    TFormAnalisis f(DefAnaCiaFacGloSimple());
    f.resize(1400, 900);
    f.MaskEditEje->setText("2024");
    f.BitBtnAnaClick();
    // Everything below reads the grid, so the test stops here if it is not active.
    ASSERT_TRUE(f.DCMas->Activo());
    EXPECT_EQ(f.PageControl->currentIndex(), 1);
    EXPECT_EQ(f.BitBtnAna->text(), "Actuali&zar");
    EXPECT_TRUE(f.BitBtnEnv->isEnabled());
    EXPECT_EQ(f.DCMas->TitulosColumnas(),
              QStringList({"enero", "marzo", "noviembre", "diciembre", "Total"}));
    // The insurer by its name; a code with no row of its own stays a code.
    EXPECT_EQ(f.DCMas->TitulosFilas(), QStringList({"Norte Seguros", "7", "Total"}));
    // Valor takes row and column, counted from 0 in the order of the titles above: row 0 is Norte
    // Seguros, column 1 is March and column 4 the total.
    EXPECT_DOUBLE_EQ(f.DCMas->Valor(0, 1), 1200);
    EXPECT_DOUBLE_EQ(f.DCMas->Valor(0, 4), 900);
    f.DCMas->SetResumenActual(1);
    EXPECT_DOUBLE_EQ(f.DCMas->Valor(0, 1), 1000);
    f.DCMas->SetResumenActual(0);
    // Row 2 is the total of the insurers: 900 + 50 + 10 = 960. The receipt of 2025 would add 999.
    EXPECT_DOUBLE_EQ(f.DCMas->Valor(2, 4), 960);
    f.DCMas->SetResumenActual(2); // broker commission
    // 150 - 30 for insurer 3 and 5 + 1 for insurer 7.
    EXPECT_DOUBLE_EQ(f.DCMas->Valor(2, 4), 126);
    // Swaps rows and columns, so the months become the row titles.
    f.DCMas->Intercambia();
    EXPECT_EQ(f.DCMas->TitulosFilas().first(), "enero");

    // Images are saved only on request. The grid is first turned back and set to the first figure,
    // which the rest of the test also accepts.
    if (qEnvironmentVariableIsSet("TRAMONTA_CAPTURAS")) {
        f.DCMas->Intercambia();
        f.DCMas->SetResumenActual(0);
        f.PageControl->setCurrentIndex(2);
        f.grab().save("/tmp/analisis_grafico.png");
        // With signals blocked, going back to page 1 changes only what is shown and does not run
        // the handler of the page change.
        f.PageControl->blockSignals(true);
        f.PageControl->setCurrentIndex(1);
        f.grab().save("/tmp/analisis_cuadrante.png");
        f.PageControl->blockSignals(false);
    }

    // The monthly report over the window's rows: March as worked out by hand, November with
    // its minus sign, and the party's name.
    TQRAnaMensual r(InformeMensual("TQRAnaCiaFacGloSimple"));
    // The report works on its own copy of the window's rows.
    f.Filas().copyRowsTo(*r.clientDataSet());
    auto paginas = r.prepare();
    const QStringList textos = test::TextosInforme(*paginas);
    // For March the commission of 150 on a premium of 1000 is 15,0 %, the ceded 50 is 5,0 % and
    // the 100 left is 10,0 %.
    for (const char *t : {"15,0", "150,00", "5,0", "50,00", "10,0", "-300,00", "Norte Seguros",
                          "TOTAL ANUAL", "Total  900,00 €"})
        EXPECT_TRUE(textos.contains(QString::fromUtf8(t))) << t;
    if (qEnvironmentVariableIsSet("TRAMONTA_CAPTURAS")) {
        paginas->pageImage(0, 110).save("/tmp/analisis_informe.png");
        TQRAnaGrafico g("TQRAnaCiaFacGloSimGrafico", "Gráfico facturación compañías",
                        "Gráfico global simple", [&f] { return f.ImagenGrafico(); });
        g.prepare()->pageImage(0, 80).save("/tmp/analisis_informe_grafico.png");
    }

    // "En&viar" offers the monthly report and the chart.
    QStringList modelos;
    // The hook receives each modal dialog in place of a user; the cast picks out the sending
    // window and lets others pass.
    ui::setModalHook([&modelos](QDialog &dlg) {
        if (auto *e = dynamic_cast<TFormEnviar *>(&dlg))
            for (int i = 0; i < e->ListBoxMod->count(); ++i)
                modelos << e->ListBoxMod->item(i)->text();
    });
    f.BitBtnEnvClick();
    // Removed at once, because the hook holds a reference to the local list.
    ui::setModalHook(nullptr);
    EXPECT_EQ(modelos, QStringList({"Cuadrante global simple", "Gráfico global simple"}));

    // Showing the conditions closes the data; "&Nuevo" leaves only the year line.
    f.PageControl->setCurrentIndex(0);
    EXPECT_FALSE(f.BitBtnEnv->isEnabled());
    EXPECT_EQ(f.BitBtnAna->text(), "Anali&zar");
}

TEST_P(AnalisisTest, SubAgentWindowKeepsCollectorRowsAndRefusesBeyondCapacity)
{
    // The same receipt twice as a collector line: the union keeps both.
    recibo(3, {2024, 2, 1}, 100, 100, 20, 8, 4, 9, 2);
    // Differs from the first only in the sub-agent, 5 in place of 4, so the two lines of collector
    // 9 are identical. A plain UNION would merge them into one.
    recibo(3, {2024, 2, 1}, 100, 100, 20, 8, 5, 9, 2);
    TFormAnalisis f(DefAnaSubFacGloSimple());
    f.MaskEditEje->setText("2024");
    f.BitBtnAnaClick();
    ASSERT_TRUE(f.DCMas->Activo());
    EXPECT_EQ(f.DCMas->TitulosFilas(), QStringList({"4", "5", "9", "Total"}));
    f.DCMas->SetResumenActual(3); // ceded commission
    // Row 2 is collector 9: 2 + 2 = 4, where merged lines would give 2.
    EXPECT_DOUBLE_EQ(f.DCMas->Valor(2, 0), 4);
    f.DCMas->SetResumenActual(4); // result
    // Sub-agent 4 leaves 20 - 8 = 12. The collector's lines carry no broker commission, so their
    // result is 0 - 4 = -4.
    EXPECT_DOUBLE_EQ(f.DCMas->Valor(0, 0), 12);
    EXPECT_DOUBLE_EQ(f.DCMas->Valor(2, 0), -4);

    // The capacity is shared by the whole program. It is put back right after the click and before
    // any check, so a failing assertion cannot leave 100 for the tests that follow.
    const qint64 antes = CapacidadCubo();
    EstableceCapacidadCubo(100);
    f.PageControl->setCurrentIndex(0);
    f.BitBtnAnaClick();
    EstableceCapacidadCubo(antes);
    ASSERT_FALSE(mensajes.empty());
    // The refusal must be the last message shown, and the window stays without data and with
    // nothing to send.
    EXPECT_EQ(mensajes.back().text, QString::fromUtf8(kCapacidadCuboBaja));
    EXPECT_FALSE(f.DCMas->Activo());
    EXPECT_FALSE(f.BitBtnEnv->isEnabled());
}

// The pixels of the chart, as it goes to paper, near a colour; on the left of the image
// only (the legend is on the right) or in all of it.
int PixelesDeColor(const QImage &img, const QColor &color, bool izquierda)
{
    int n = 0;
    // Three fifths of the width: 480 of the 800 columns used below.
    const int hasta = izquierda ? img.width() * 3 / 5 : img.width();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < hasta; ++x) {
            // The differences of the three channels are added up and must stay under 40, which
            // lets softened edges count: 255,0,0 against 250,10,10 gives 25.
            const QColor c = img.pixelColor(x, y);
            if (std::abs(c.red() - color.red()) + std::abs(c.green() - color.green()) +
                    std::abs(c.blue() - color.blue()) <
                40)
                ++n;
        }
    return n;
}

// A chart shows every figure of its grid: with one month, each line is one point and shows as
// such. An analysis that finds no rows leaves nothing of the one before in it.
TEST_P(AnalisisTest, OneMonthChartShowsItsPointsAndAnEmptyAnalysisNone)
{
    d->inserta("Compania", {{"Codigo", 3}, {"Compania", "Norte Seguros"}});
    d->inserta("Compania", {{"Codigo", 7}, {"Compania", "Sur Seguros"}});
    recibo(3, {2024, 5, 10}, 970.52, 900, 90, 0);
    recibo(7, {2024, 5, 20}, 191.97, 180, 18, 0);
    TFormAnalisis f(DefAnaCiaSitGloSimple());
    f.resize(1400, 900);
    f.MaskEditEje->setText("2024");
    f.BitBtnAnaClick();
    ASSERT_TRUE(f.DCMas->Activo());
    ASSERT_EQ(f.DCMas->TitulosColumnas(), QStringList({"mayo", "Total"}));
    // Kept apart from the chart, since the second half looks for these same colours once the
    // series may be gone.
    QList<QColor> colores;
    // The cast is not checked at run time, so it holds only while the chart contains nothing but
    // XY series.
    for (QAbstractSeries *s : f.DGFMas->chart()->series())
        colores << static_cast<QXYSeries *>(s)->color();
    ASSERT_EQ(colores.size(), 2);
    QImage img = f.ImagenGrafico(QSize(800, 500));
    if (qEnvironmentVariableIsSet("TRAMONTA_CAPTURAS"))
        img.save("/tmp/analisis_grafico_un_mes.png");
    // Only the left part counts: the legend shows each colour even when no point is drawn.
    for (const QColor &c : colores)
        EXPECT_GT(PixelesDeColor(img, c, true), 20) << c.name().toStdString();

    // Another year, with no receipts: the grid is empty and so is the chart.
    f.PageControl->setCurrentIndex(0);
    f.MaskEditEje->setText("2025");
    f.BitBtnAnaClick();
    EXPECT_FALSE(f.DCMas->Activo());
    img = f.ImagenGrafico(QSize(800, 500));
    // Here the legend counts as well, so the whole image is searched.
    for (const QColor &c : colores)
        EXPECT_EQ(PixelesDeColor(img, c, false), 0) << c.name().toStdString();
}

TRAMONTA_APP_TEST_SUITE(AnalisisTest);

} // namespace

namespace {

// Prints the collector report from rows given by the test, without inserting receipts.
class CobradorTest : public test::AppTest
{
protected:
    // The report over rows (collector, insurer, situation, receipts, total); its texts.
    QStringList textos(const std::vector<std::tuple<int, int, QString, int, double>> &filas,
                       int *paginas = nullptr)
    {
        // The values of addRow go by position, so the order of the columns here must match that of
        // the tuples.
        report::MemoryRowSource datos({"Cobrador", "Compania", "SitA", "Contador", "Total"});
        for (const auto &[cob, cia, sit, n, t] : filas)
            datos.addRow({cob, cia, sit, n, t});
        // The report needs the rows twice: grouped by FilasCiasCobrador when it is built, and as
        // they are in its own data set.
        TQRAnaCiaFacCobrador r(FilasCiasCobrador(datos));
        datos.copyRowsTo(*r.clientDataSet());
        auto p = r.prepare();
        if (paginas)
            *paginas = p->pageCount();
        if (qEnvironmentVariableIsSet("TRAMONTA_CAPTURAS"))
            p->pageImage(0, 110).save("/tmp/analisis_cobrador.png");
        const QStringList out = test::TextosInforme(*p);
        return out;
    }
};

TEST_P(CobradorTest, SharesOfAColumnAndInsurersInCodeOrder)
{
    // Insurer 12 adds up to 1000, so its shares are 30, 60 and 10 %, and C with A makes 700, or 70
    // %. It comes first in the data but last on paper. The row of collector 0 prints under a text
    // of its own.
    const QStringList t = textos({{4, 12, "P", 3, 300},
                                  {4, 12, "C", 6, 600},
                                  {4, 12, "A", 1, 100},
                                  {4, 3, "C", 1, 50},
                                  {0, 7, "P", 2, -20}});
    const int c3 = t.indexOf("3"), c7 = t.indexOf("7"), c12 = t.indexOf("12");
    // indexOf gives -1 for a missing text, so the chain also fails if 7 or 12 is not printed.
    EXPECT_TRUE(c3 >= 0 && c3 < c7 && c7 < c12);
    for (const char *s :
         {"1.000", "300", "30", "600", "60", "100", "10", "700", "70", "-20", "Cobro banco o cia"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s;
    const auto linea = std::find_if(t.begin(), t.end(),
                                    [](const QString &s) { return s.startsWith("PCA  1.050 €"); });
    ASSERT_NE(linea, t.end());
    // The total of collector 4: 1000 + 50 = 1.050 and 3 + 6 + 1 + 1 = 11 receipts. P is 300 of
    // 1050, 28.57 % rounded to 29.
    EXPECT_TRUE(linea->startsWith("PCA  1.050 €   100%   11      P  300 €   29 %   3"))
        << linea->toStdString();
}

TEST_P(CobradorTest, InsurersBeyondTwentySevenGetRowsOfTheirOwn)
{
    std::vector<std::tuple<int, int, QString, int, double>> filas;
    // Each total is ten times the code, so 290 belongs to insurer 29 alone and shows that its
    // figures are printed along with its code.
    for (int cia = 1; cia <= 29; ++cia)
        filas.push_back({1, cia, "C", 1, cia * 10.0});
    const QStringList t = textos(filas);
    EXPECT_TRUE(t.contains("29"));
    EXPECT_TRUE(t.contains("290"));
}

TRAMONTA_APP_TEST_SUITE(CobradorTest);

} // namespace
