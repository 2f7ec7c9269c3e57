// The withholdings report: the commissions and withholdings of the settled settlements per
// insurer, provider and sub-agent between two settlement dates, the window's totals and
// messages, and the list to PDF.

#include "accounting/books/FormRetencion.h"
#include "accounting/core/DCnt.h"
#include "core/Acciones.h"
#include "core/Configuracion.h"
#include "core/Moneda.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "support/ContabilidadFixture.h"
#include "support/DatosRecibos.h"
#include "support/PaginasRejilla.h"
#include "support/VentanasTest.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using test::eur;

// Prepares settlements of the three kinds around March 2025 so that each reason to count one or
// leave it out is present: its situation, its date, and a party with no record. The tests fill the
// window through rango and read it back through filas.
class RetencionTest : public test::ContabilidadFixture
{
protected:
    void SetUp() override
    {
        test::ContabilidadFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        MonedaPesetas = false;
        test::permisos(0xFFFF, {70});
        // liq writes through d, so it has to exist before the first settlement.
        d = std::make_unique<test::DatosRecibos>();
        Compania(12, "Aseguradora Norte", "A12345678");
        Proveedor(5, "Talleres Ruiz");
        Subagente(7, "Luis Pérez");
        // The provider's helper is given no tax number, so it is written here.
        app().Base().exec("UPDATE Proveedo SET Nif = 'B55555555' WHERE Codigo = 5");
        // Two settled of one insurer, one pending, one of an insurer that is gone, one
        // settled after the range; a provider's and a sub-agent's.
        liq("CiaLiq", "Cia", 1, 12, "T", Fecha(3, 1), 10, 100);
        // T and C both count as settled and P does not. Insurer 12 thus adds up 100 + 50.5 = 150.5
        // of commission and 10 + 5.25 = 15.25 withheld.
        liq("CiaLiq", "Cia", 2, 12, "C", Fecha(3, 31), 5.25, 50.5);
        liq("CiaLiq", "Cia", 3, 12, "P", Fecha(3, 15), 99, 999);
        liq("CiaLiq", "Cia", 4, 13, "T", Fecha(3, 10), 1, 10);
        liq("CiaLiq", "Cia", 5, 12, "T", Fecha(4, 1), 7, 70);
        liq("ProLiq", "Pro", 1, 5, "T", Fecha(3, 2), 3, 30);
        liq("SubLiq", "Sub", 1, 7, "C", Fecha(3, 3), 2, 20);
    }
    // parte names the column that holds the party and must match the table: CiaLiq with Cia,
    // ProLiq with Pro, SubLiq with Sub. Mind the order of the amounts: the withholding comes first
    // and then the commission, the reverse of what filas prints.
    void liq(const char *tabla, const char *parte, int codigo, int p, const char *sit,
             const QDate &feLiq, double ir, double com)
    {
        d->inserta(tabla, {{"Codigo", codigo},
                           {parte, p},
                           {"Fecha", feLiq},
                           {"FeLiq", feLiq},
                           {"Sit", sit},
                           {"CIr", ir},
                           {"CCom", com}});
    }
    // Choosing another kind closes an open result, so callers run Selecciona again after this.
    void rango(TFormRetencion &f, int informe)
    {
        f.ComboInforme->setCurrentIndex(informe);
        f.EditDesde->setText("01/03/2025");
        f.EditHasta->setText("31/03/2025");
    }
    // Turns each row into one text. A party with no record leaves name and tax number empty but
    // keeps the spaces around them, hence the three in a row after 13 in the insurers' case. The
    // cursor is left past the last row.
    QStringList filas(TFormRetencion &f)
    {
        QStringList r;
        db::Query &q = f.Resultado();
        for (q.First(); !q.Eof(); q.Next())
            r << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(q.FieldByName("Cod").AsInteger())
                     .arg(q.FieldByName("Nombre").AsString(), q.FieldByName("Nif").AsString())
                     .arg(q.FieldByName("Com").AsMoney().toDouble())
                     .arg(q.FieldByName("Ret").AsMoney().toDouble());
        return r;
    }

    std::unique_ptr<test::DatosRecibos> d;
};

TEST_P(RetencionTest, SumsTheSettledSettlementsOfEachKind)
{
    EXPECT_TRUE(AbridorDe("ActionInfRetencion"));
    TFormRetencion f;
    EXPECT_EQ(f.windowTitle(), "Retenciones");
    struct Caso
    {
        int informe;
        QStringList filas;
        int n;
        double com, ret;
    } casos[] = {
        // Both ends of the range included, the pending one left out, a missing party blank.
        {0, {"12 Aseguradora Norte A12345678 150.5 15.25", "13   10 1"}, 2, 160.5, 16.25},
        {1, {"5 Talleres Ruiz B55555555 30 3"}, 1, 30, 3},
        {2, {"7 Luis Pérez 12345678Z 20 2"}, 1, 20, 2},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.informe);
        rango(f, k.informe);
        ASSERT_TRUE(f.Selecciona());
        EXPECT_EQ(filas(f), k.filas);
        // Parties are counted, not settlements: insurer 12 has two in the range and counts once.
        EXPECT_EQ(f.Entidades(), k.n);
        EXPECT_EQ(f.Comisiones(), eur(k.com));
        EXPECT_EQ(f.Retenciones(), eur(k.ret));
        EXPECT_EQ(f.LabelEntidades->text(), QString::number(k.n));
        EXPECT_EQ(f.LabelComisiones->text(), FormateaImporte(eur(k.com)));
        EXPECT_TRUE(f.BotonImprimir->isEnabled());
    }
    // A settlement reversed to pending drops out.
    app().Base().exec("UPDATE ProLiq SET Sit = 'P'");
    rango(f, 1);
    EXPECT_FALSE(f.Selecciona());
    EXPECT_EQ(Textos().last(), "No se han encontrado retenciones");
    EXPECT_FALSE(f.Abierto());
    // With no rows the count reads 0; it is not left blank.
    EXPECT_EQ(f.LabelEntidades->text(), "0");
}

// Many parties: each row's name and tax number come with the report's own statement, empty
// where the party is gone; the rows cost no statement each.
TEST_P(RetencionTest, ManyPartiesInOneStatement)
{
    QStringList esperadas{"7 Luis Pérez 12345678Z 20 2"};
    for (int i = 0; i < 120; ++i) {
        const int codigo = 100 + i;
        // One party in five has a settlement but no Subagent record: 24 of the 120.
        const bool ida = i % 5 == 0;
        if (!ida)
            d->inserta("Subagent", {{"Codigo", codigo},
                                    {"Subagente", QStringLiteral("Colaborador %1").arg(i)},
                                    {"Nif", QStringLiteral("N%1").arg(i)}});
        // SetUp has already used settlement 1 of this table, so the codes start at 2.
        liq("SubLiq", "Sub", 2 + i, codigo, "T", Fecha(3, 4), 1, 10);
        esperadas << (ida ? QStringLiteral("%1   10 1").arg(codigo)
                          : QStringLiteral("%1 Colaborador %2 N%2 10 1").arg(codigo).arg(i));
    }
    TFormRetencion f;
    rango(f, 2);
    {
        // The counter lives only in this block, so reading the rows later is not counted. One
        // lookup per party would take over 120 statements, far above the limit of 10.
        test::CuentaSentencias c(app().Base());
        ASSERT_TRUE(f.Selecciona());
        EXPECT_LT(c.total, 10) << "una sentencia por entidad";
    }
    EXPECT_EQ(f.Entidades(), 121);
    // Rows come in numeric order of code; sorted as text, 100 would come before 7.
    EXPECT_EQ(filas(f), esperadas);
}

TEST_P(RetencionTest, DatesAndTheResultsLife)
{
    TFormRetencion f;
    f.EditDesde->setText("01/03/2025");
    EXPECT_FALSE(f.Selecciona());
    EXPECT_EQ(Textos().last(), "Debe introducir un valor en el campo fecha.");
    f.EditHasta->setText("31/02/2025");
    // An empty date gives a message and false, but a date that does not exist throws, so a caller
    // has to be ready for both.
    EXPECT_THROW(f.Selecciona(), db::Error);
    EXPECT_FALSE(f.Abierto());

    rango(f, 0);
    ASSERT_TRUE(f.Selecciona());
    // Changing the kind closes the result and blanks the totals.
    f.ComboInforme->setCurrentIndex(2);
    EXPECT_FALSE(f.Abierto());
    EXPECT_TRUE(f.LabelComisiones->text().isEmpty());
    EXPECT_FALSE(f.BotonImprimir->isEnabled());
    // In pesetas the totals show in pesetas.
    f.ComboInforme->setCurrentIndex(0);
    // The dates typed earlier are still in their edits, so rango is not needed again.
    ASSERT_TRUE(f.Selecciona());
    MonedaPesetas = true;
    QKeyEvent tecla(QEvent::KeyRelease, Qt::Key_E, Qt::ControlModifier);
    // sendEvent handles the event before it returns and does not take ownership, so the event can
    // live on the stack and the label can be checked at once.
    QCoreApplication::sendEvent(&f, &tecla);
    EXPECT_EQ(f.LabelComisiones->text(), FormateaImporte(eur(160.5), true));
    MonedaPesetas = false;
    f.resize(541, 340);
    f.show();
    f.grab().save(QDir::temp().filePath("tramonta_FormRetencion.png"));
}

TEST_P(RetencionTest, TheListToPdf)
{
    TFormRetencion f;
    rango(f, 0);
    ASSERT_TRUE(f.Selecciona());
    // The dialog prints the result that is open in f, so Selecciona has to come first.
    TFormRetImprimir dlg(&f);
    EXPECT_EQ(dlg.windowTitle(), "Retenciones · Imprimir");
    EXPECT_FALSE(dlg.ComboOrden->isEnabled());
    QTemporaryDir dir;
    const QString ruta = dir.filePath("ret.pdf");
    // The last destination is the PDF file. PideArchivoPdf is replaced so that the path comes from
    // here and no file dialog waits for an answer.
    dlg.ComboDestino->setCurrentIndex(dlg.ComboDestino->count() - 1);
    dlg.PideArchivoPdf = [&](QWidget *, const QString &) { return ruta; };
    ASSERT_TRUE(dlg.Imprime(false));
    // QFile::copy does not overwrite, so an earlier copy has to go first. The new one outlives
    // dir, which is deleted at the end of the test.
    QFile::remove(QDir::temp().filePath("tramonta_TQRRetLis.pdf"));
    QFile::copy(ruta, QDir::temp().filePath("tramonta_TQRRetLis.pdf"));
    const QString texto = test::textoPdf(ruta);
    // Rows print two decimals and totals three. The literals hold accented letters, hence the
    // fromUtf8.
    for (const char *t :
         {"Informe retenciones Compañías", "Código", "NIF o CIF", "A12345678", "Aseguradora Norte",
          "150,50", "15,25", "Nº entidades", "Total comisiones", "160,500", "Total retenciones",
          "16,250", "Desde: 01/03/2025 A: 31/03/2025"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();
}

TRAMONTA_APP_TEST_SUITE(RetencionTest);

} // namespace
