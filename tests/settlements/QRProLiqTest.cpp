// The printed provider settlement and the list of provider settlements, to PDF: what they
// print unlike the insurer's (each receipt's insurer, the counter-values, the provider).

#include "core/Configuracion.h"
#include "settlements/FormProLiquidacion.h"
#include "settlements/LiqProveedor.h"
#include "settlements/QRCiaLiq.h"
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

constexpr int kCia = 12;
// Stored in the receipt's Proveedor field and passed to Crea, which is how the receipt and the
// settlement meet.
constexpr int kPro = 5;

// Settles a single receipt of one provider, issued by an insurer, so that the record and the list
// show the same 915,00 and any other figure stands out.
class QRProLiqTest : public test::ContabilidadFixture
{
protected:
    void SetUp() override
    {
        test::ContabilidadFixture::SetUp();
        // A skip or fatal failure in the base SetUp ends only that call, so it has to be checked
        // before touching the database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // A global setting: the main amounts are expected in euros, with pesetas only as the
        // counter-value in the list.
        MonedaPesetas = false;
        test::permisos(0xFFFF, {35, 42, 126});
        d = std::make_unique<test::DatosRecibos>();
        Compania(kCia, "Aseguradora Norte");
        Proveedor(kPro, "Talleres Ruiz");
        d->inserta("Cliente", {{"Codigo", 1}, {"Cliente", "Ana Gómez Ruiz"}});
        d->inserta("Poliza", {{"Codigo", 1}, {"Poliza", "POL-1"}, {"Compania", kCia}});
        // Neither CobCia nor CobBan is set here; the receipt has a Cobrador instead. Its total
        // counts in full: 1000 - 100 commission + 15 withheld = 915.
        d->inserta("Recibo", {{"Codigo", 1},
                              {"Poliza", 1},
                              {"Compania", kCia},
                              {"Proveedor", kPro},
                              {"Tomador", 1},
                              {"Cobrador", 3},
                              {"RecCia", "RC-1"},
                              {"Total", 1000.0},
                              {"ComA", 100.0},
                              {"IRA", 15.0},
                              {"SitA", "C"},
                              {"FSitA", QDate(2025, 2, 1)},
                              {"Efecto", QDate(2025, 1, 1)},
                              {"Vto", QDate(2026, 1, 1)},
                              {"CobCia", false},
                              {"CobBan", false}});
        TLiqProveedor m(app().Base());
        liq = m.Crea(kPro, Fecha(3, 1));
        // The figures are worked out after the receipt has been taken in; the printed 915,00
        // depends on both calls.
        m.Prel(liq, {});
        m.CalculaLiquidacion(liq);
    }

    QString pdf(TFormLiqImprimir &dlg)
    {
        const QString ruta = m_dir.filePath(QStringLiteral("pro%1.pdf").arg(++m_n));
        dlg.ComboDestino->setCurrentIndex(dlg.ComboDestino->count() - 1);
        dlg.PideArchivoPdf = [&](QWidget *, const QString &) { return ruta; };
        EXPECT_TRUE(dlg.Ejecuta(false));
        // The name holds only the print count, which starts again with each fixture, so a run with
        // another test parameter replaces the copies of the one before.
        const QString copia =
            QDir::temp().filePath(QStringLiteral("tramonta_QRProLiq_%1.pdf").arg(m_n));
        QFile::remove(copia);
        QFile::copy(ruta, copia);
        return test::textoPdf(ruta);
    }

    std::unique_ptr<test::DatosRecibos> d;
    int liq = 0;
    QTemporaryDir m_dir;
    int m_n = 0;
};

TEST_P(QRProLiqTest, TheRecordAndTheList)
{
    // The window is declared before the dialog that is given it, so it is destroyed after it.
    TFormProLiquidacion f;
    TFormProLiqImprimir dlg(liq, &f);
    EXPECT_EQ(dlg.windowTitle(), "Liquidación proveedor · Imprimir");
    EXPECT_EQ(dlg.ListOrden->item(2)->text(), "Proveedor");
    // Printed with no filter applied: the record depends only on liq, unlike the list further
    // down.
    const QString ficha = pdf(dlg);
    for (const char *t : {"Liq. Nº", "Talleres Ruiz", "Saldo Pdt. (+/-)", "Nº Rec.", "RC-1",
                          "Ana Gómez Ruiz", "915,00", "Mediador"})
        EXPECT_TRUE(ficha.contains(QString::fromUtf8(t))) << t << "\n" << ficha.toStdString();
    // The receipt's insurer under its row, the provider in the second signature box.
    EXPECT_TRUE(ficha.contains(QStringLiteral("12\n")) || ficha.contains(QStringLiteral(" 12 ")))
        << ficha.toStdString();

    // From here the dialog prints the list, which needs the window's filter applied before
    // Ejecuta.
    dlg.ListInformes->setCurrentRow(1);
    f.ComboFiltroSit->setCurrentText("P");
    f.AplicarFiltro();
    const QString lista = pdf(dlg);
    // The counter-value follows from the fixed rate of 166.386 pesetas to the euro: 915 x 166.386
    // = 152,243.19, printed without decimals as 152.243 Pts.
    for (const char *t : {"Liquidaciones proveedores", "Proveedor", "Tot. Liq.", "Sit.: Abiertas",
                          "915,00", "152.243 Pts", "Líquido cobrado"})
        EXPECT_TRUE(lista.contains(QString::fromUtf8(t))) << t << "\n" << lista.toStdString();
    // The criteria line names a closed situation as such.
    f.ComboFiltroSit->setCurrentText("C");
    // The text follows the combo at once, with no new AplicarFiltro. The two trailing spaces are
    // part of it.
    EXPECT_EQ(f.CriteriosFiltro(), "Sit.: Cerradas  ");
    f.ComboFiltroSit->setCurrentText("T");
    EXPECT_EQ(f.CriteriosFiltro(), "Sit.: Terminadas  ");
}

TRAMONTA_APP_TEST_SUITE(QRProLiqTest);

} // namespace
