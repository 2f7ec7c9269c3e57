// The printed insurer settlement and the list of settlements, to PDF through their dialog.

#include "settlements/QRCiaLiq.h"
#include "core/Configuracion.h"
#include "settlements/FormCiaLiquidacion.h"
#include "support/ContabilidadFixture.h"
#include "support/DatosRecibos.h"
#include "support/VentanasTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using test::eur;

// The SQL text in SetUp repeats this code as the literal 12, so the two have to change together.
constexpr int kCia = 12;

// Settles two receipts and an advance of one insurer in liq, and only creates a second settlement,
// vacia. The tests print through the dialog and look for words and figures in the text of the PDF.
class QRCiaLiqTest : public test::ContabilidadFixture
{
protected:
    void SetUp() override
    {
        test::ContabilidadFixture::SetUp();
        // The base SetUp can skip or fail fatally, but that returns only from itself; without this
        // check the inserts would go on with no application behind them.
        if (IsSkipped() || HasFatalFailure())
            return;
        MonedaPesetas = false;
        test::permisos(0xFFFF, {35, 40, 124});
        DatosMembrete.RM = QStringLiteral("R.M. Madrid T. 1");
        DatosMembrete.Dgs = QStringLiteral("J-1234");
        d = std::make_unique<test::DatosRecibos>();
        Compania(kCia, "Aseguradora Norte");
        app().Base().exec("UPDATE Compania SET Agencia = 'AG-77' WHERE Codigo = 12");
        d->inserta("Cliente", {{"Codigo", 1}, {"Cliente", "Ana Gómez Ruiz"}});
        d->inserta("Poliza", {{"Codigo", 1}, {"Poliza", "POL-1"}, {"Compania", kCia}});
        // The two receipts settle differently. The first counts its total: 1000 - 100 commission +
        // 15 withheld = 915. The second, with CobCia set, brings in only -30 + 4.50 = -25.50.
        // Together they make 889.50.
        recibo(1, "C", 1000, 100, 15, false);
        recibo(2, "C", 300, 30, 4.5, true);
        // Less this advance of 100, the settlement comes to 789.50. With Liq 0 the advance belongs
        // to no settlement until the steps below.
        d->inserta("Anticipo", {{"Codigo", 1},
                                {"Fecha", QDate(2025, 2, 5)},
                                {"Concepto", "Anticipo febrero"},
                                {"Importe", 100.0},
                                {"Compania", kCia},
                                {"Proveedor", 0},
                                {"Recibo", 0},
                                {"Liq", 0}});
        TLiquidacion m(TipoLiqCompania(), app().Base());
        // Crea answers the number by which the later calls and the print dialog know the
        // settlement, so it has to come first.
        liq = m.Crea(kCia, Fecha(3, 1));
        m.Prel(liq, {});
        m.CalculaLiquidacion(liq);
        // This one gets neither Prel nor CalculaLiquidacion. Its date, a day later, lets the list
        // test check the order of the two.
        vacia = m.Crea(kCia, Fecha(3, 2));
    }
    void TearDown() override
    {
        // DatosMembrete is global and outlives the fixture; left filled, its texts could turn up
        // in what later tests print.
        DatosMembrete.RM.clear();
        DatosMembrete.Dgs.clear();
        test::ContabilidadFixture::TearDown();
    }

    // CobBan is stored as the opposite of cobCia, so each receipt carries exactly one of the two
    // marks. The com and ir values of both calls add up to the printed 130,00 and 19,50.
    void recibo(int codigo, const char *sit, double total, double com, double ir, bool cobCia)
    {
        d->inserta("Recibo", {{"Codigo", codigo},
                              {"Poliza", 1},
                              {"Compania", kCia},
                              {"Proveedor", 0},
                              {"Tomador", 1},
                              {"RecCia", QStringLiteral("RC-%1").arg(codigo)},
                              {"Total", total},
                              {"ComA", com},
                              {"IRA", ir},
                              {"SitA", sit},
                              {"FSitA", QDate(2025, 2, 1)},
                              {"Efecto", QDate(2025, 1, 1)},
                              {"Vto", QDate(2026, 1, 1)},
                              {"CobCia", cobCia},
                              {"CobBan", !cobCia}});
    }

    // Prints to a PDF file and answers its text.
    QString pdf(TFormCiaLiqImprimir &dlg)
    {
        // The counter goes up before use, so a test that prints twice gets liq1.pdf and liq2.pdf
        // and doesn't read an earlier print.
        const QString ruta = m_dir.filePath(QStringLiteral("liq%1.pdf").arg(++m_n));
        // PDF is the last destination in the combo. The hook below gives the path without asking
        // the user, and is set on each call because it answers with that call's ruta.
        dlg.ComboDestino->setCurrentIndex(dlg.ComboDestino->count() - 1);
        dlg.PideArchivoPdf = [&](QWidget *, const QString &) { return ruta; };
        EXPECT_TRUE(dlg.Ejecuta(false));
        // A copy to look at, as the window captures are.
        const QString copia = QDir::temp().filePath(
            QStringLiteral("tramonta_%1_%2.pdf")
                .arg(QString::fromUtf8(
                    ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                .arg(m_n)
                .replace(QLatin1Char('/'), QLatin1Char('_')));
        // QFile::copy doesn't overwrite, so a copy left by an earlier run has to go first.
        QFile::remove(copia);
        QFile::copy(ruta, copia);
        return test::textoPdf(ruta);
    }

    std::unique_ptr<test::DatosRecibos> d;
    int liq = 0, vacia = 0;
    // Deleted together with the fixture, which is why pdf() leaves a copy outside it.
    QTemporaryDir m_dir;
    int m_n = 0;
};

TEST_P(QRCiaLiqTest, ThePrintedSettlement)
{
    TFormCiaLiqImprimir dlg(liq, nullptr);
    EXPECT_EQ(dlg.windowTitle(), "Liquidación compañía · Imprimir");
    const QString texto = pdf(dlg);
    for (const char *t : {"Liquidación",
                          "Nº Liq.",
                          "Aseguradora Norte",
                          "AG-77",
                          "Cobrados",
                          "1.000,00",
                          "Comisiones",
                          "130,00",
                          "Retenciones",
                          "19,50",
                          "Anticipos",
                          "100,00",
                          "Saldos Pdt. (+/-)",
                          "Mediador",
                          "Fdo:",
                          "Nº Rbo. Cía.",
                          "RC-1",
                          "Ana Gómez Ruiz",
                          "CC",
                          "CB",
                          "-25,50",
                          "915,00",
                          "Anticipo febrero",
                          "R.M. Madrid T. 1 · Nº DGS J-1234",
                          "789,50"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();
    // No cancelled receipts and no claim payments: those sections are not printed.
    EXPECT_FALSE(texto.contains("Nº Sntro. Cía."));

    // Without detail the receipt rows go, headings included, but the signature boxes stay.
    dlg.CheckDetalle->setChecked(false);
    const QString corto = pdf(dlg);
    EXPECT_FALSE(corto.contains("Nº Rbo. Cía."));
    EXPECT_TRUE(corto.contains("Mediador"));
}

TEST_P(QRCiaLiqTest, TheListNeedsTheWindowsFilter)
{
    TFormCiaLiquidacion f;
    TFormCiaLiqImprimir dlg(liq, &f);
    // Row 1 is the list of settlements; left alone, the dialog prints the single one.
    dlg.ListInformes->setCurrentRow(1);
    EXPECT_FALSE(dlg.Ejecuta(false));
    EXPECT_EQ(Textos().last(),
              "Imposible continuar. Active un filtro desde lista de liquidaciones.");

    // Choosing P isn't enough: AplicarFiltro makes the filter active, and the list then takes in
    // both settlements. The same dialog that refused now prints.
    f.ComboFiltroSit->setCurrentText("P");
    f.AplicarFiltro();
    dlg.EditComentario->setText("Revisar con la compañía");
    const QString texto = pdf(dlg);
    for (const char *t : {"Liquidaciones compañías", "Tot. Liq.", "Saldo Pdte.", "Líquido Cobrado",
                          "Pagos siniestros", "Saldo pendiente", "Sit.: Abiertas",
                          "Revisar con la compañía", "789,50", "889,50"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();
    // Both settlements, in number order.
    EXPECT_LT(texto.indexOf("01/03/2025"), texto.indexOf("02/03/2025"));

    dlg.CheckDetalle->setChecked(false);
    EXPECT_FALSE(pdf(dlg).contains("Líquido Cobrado"));
}

TRAMONTA_APP_TEST_SUITE(QRCiaLiqTest);

} // namespace
