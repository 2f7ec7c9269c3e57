// The remittance reports: the record report with each remittance's charges and its own total,
// the list with the remittance's amount, and the print dialog's filter and order.

#include "receipts/QRRecBan.h"
#include "accounting/core/DCnt.h"
#include "core/DApp.h"
#include "platform/report/PreparedReport.h"
#include "receipts/Remesa.h"
#include "support/DatosRemesas.h"

#include <QCheckBox>
#include <QComboBox>
#include <gtest/gtest.h>

namespace {

class QRRecBanTest : public test::RemesaFixture
{
protected:
    // Lays the report out and returns its text as one string to search in. The page counts checked
    // below are read after this call, because prepare() has to run first. Without a prepared
    // result the string is empty, so a contains check fails instead of dereferencing null.
    QString traza(report::Report &r)
    {
        r.prepare();
        return r.prepared() ? r.prepared()->trace() : QString();
    }
};

TEST_P(QRRecBanTest, RecordReportTotalsItsOwnChargesPerRemittance)
{
    // The three remittances end up with two charges, one charge and none, so a total carried over
    // from one to the next would show.
    const int a = Remesa(kSepaCore);
    const int b = Remesa(kSepaCore);
    Remesa(kSepaCore); // without charges: its header lines only
    TRemesa reglas(app().Base(), &cnt());
    // An empty string means that the charge was accepted. ASSERT stops the test on a refusal,
    // since the totals below depend on these charges.
    ASSERT_EQ(
        reglas.Incluye(a, ReciboBanco({.total = Euros(100), .titular = QStringLiteral("Ana Uno")})),
        QString());
    ASSERT_EQ(reglas.Incluye(
                  a, ReciboBanco({.total = Euros(20.25), .titular = QStringLiteral("Bea Dos")})),
              QString());
    ASSERT_EQ(reglas.Incluye(b, ReciboBanco({.total = Euros(7)})), QString());

    TDRb d(QStringLiteral("Codigo=%1").arg(a));
    d.Rb.first();
    EXPECT_EQ(d.Rb.value(QStringLiteral("NC")).toString(),
              QStringLiteral("ES91.2100.0418.45.0200051332"));
    EXPECT_EQ(d.Rb.value(QStringLiteral("NumCargos")).toInt(), 2);
    // 100 + 20.25 = 120.25, compared as formatted text; the 7 of the other remittance must not be
    // in it.
    EXPECT_EQ(d.Rb.value(QStringLiteral("TotalCargos")).toString(), QString::fromUtf8("120,25 €"));
    d.Rb.next();
    EXPECT_TRUE(d.Rb.eof());

    TQRRecBanFic uno(QStringLiteral("Codigo=%1").arg(a));
    const QString t = traza(uno);
    EXPECT_EQ(uno.pageCount(), 1);
    EXPECT_TRUE(t.contains(QStringLiteral("Ana Uno")));
    EXPECT_TRUE(t.contains(QStringLiteral("Bea Dos")));
    EXPECT_TRUE(t.contains(QString::fromUtf8("120,25 €")));
    EXPECT_TRUE(t.contains(QStringLiteral("ES91.2100.0418.45.0200051332")));

    // Every remittance: each with its own total, the empty one with its header.
    TQRRecBanFic todas;
    const QString tt = traza(todas);
    EXPECT_TRUE(tt.contains(QString::fromUtf8("120,25 €")));
    EXPECT_TRUE(tt.contains(QString::fromUtf8("7,00 €")));
    // The heading is printed once per remittance, so a count of three includes the one without
    // charges.
    EXPECT_EQ(tt.count(QStringLiteral("Abonar en cuenta")), 3);

    TQRRecBanLis lista(QString(), QStringLiteral("Fecha"));
    const QString tl = traza(lista);
    EXPECT_TRUE(tl.contains(QStringLiteral("Remesas banco")));
    EXPECT_TRUE(tl.contains(QString::fromUtf8("120,25 €")));
    EXPECT_EQ(lista.pageCount(), 1);
}

TEST_P(QRRecBanTest, PrintDialogChoosesReportFilterAndOrder)
{
    const int a = Remesa(kSepaCore);
    Remesa(kNorma19);
    TFormRecBanImprimir d(nullptr, a, QStringLiteral("Codigo>=2"));
    EXPECT_EQ(d.windowTitle(), QString::fromUtf8("Recibos banco · Imprimir"));
    auto r = d.CreaInforme();
    EXPECT_EQ(r->title, QStringLiteral("Ficha recibos banco"));
    // Two remittances exist, so a single heading shows that the record report was narrowed.
    EXPECT_EQ(traza(*r).count(QStringLiteral("Abonar en cuenta")), 1);
    d.ComboInforme->setCurrentIndex(1);
    d.CheckTodo->setChecked(true);
    // The report follows the controls as they stand at the call, so the combo and the check box
    // are set before asking again.
    r = d.CreaInforme();
    EXPECT_EQ(r->title, QStringLiteral("Listado recibos banco"));
    r->prepare();
    EXPECT_EQ(r->pageCount(), 1);
}

TRAMONTA_APP_TEST_SUITE(QRRecBanTest);

} // namespace
