// The statement windows over the master designs of the working year's chart.
#include "accounting/books/FormBalance.h"
#include "accounting/books/FiltrosContables.h"
#include "accounting/core/DCnt.h"
#include "core/Ejercicio.h"
#include "platform/db/Query.h"
#include "support/ContabilidadFixture.h"
#include "support/QtPrint.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Keeps two years of small balanced books with known totals, so the expected statement figures can
// be worked out by hand from the entries in SetUp.
class FormBalanceTest : public test::ContabilidadFixture
{
protected:
    void SetUp() override
    {
        ContabilidadFixture::SetUp();
        // A skip or fatal failure in the base SetUp only leaves that function, so without this
        // check the entries would be written to books that may not be ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The previous year's books must exist before Libros(kAnio - 1) is used below.
        CreaEjercicio(kAnio - 1);
        Entrada(dbemp(), 1, Fecha(1, 1), {{"5720000001", 1000, 0}, {"1000000001", 0, 1000}});
        Entrada(dbemp(), 2, Fecha(2, 1),
                {{"4300000001", 121, 0}, {"7000000001", 0, 100}, {"4770000001", 0, 21}});
        // Fecha takes the month first: this is 1 September, which the half-year test relies on to
        // leave the payment out.
        Entrada(dbemp(), 3, Fecha(9, 1), {{"6290000001", 40, 0}, {"5720000001", 0, 40}});
        Entrada(Libros(kAnio - 1), 1, Fecha(3, 1, kAnio - 1),
                {{"5720000001", 500, 0}, {"1000000001", 0, 500}});
        Entrada(Libros(kAnio - 1), 2, Fecha(8, 1, kAnio - 1),
                {{"5720000001", 30, 0}, {"7000000001", 0, 30}});
    }
    struct L
    {
        const char *cuenta;
        double d, h;
    };
    // Writes one header in Asi and its lines in Asiento, tied by codigo, which also serves as the
    // entry number. Nothing here checks that debits equal credits, so callers must pass balanced
    // lines. Codes may repeat between years because each year has its own database.
    void Entrada(db::Database &libros, int codigo, const QDate &fecha,
                 std::initializer_list<L> lineas)
    {
        libros.exec(QStringLiteral("INSERT INTO Asi (Codigo, Asiento, Tipo, Fecha, Titulo) "
                                   "VALUES (:c, :c, 'N', :f, 'Prueba')"),
                    {{":c", codigo}, {":f", fecha}});
        for (const L &l : lineas)
            libros.exec(QStringLiteral("INSERT INTO Asiento (Asiento, Fecha, Cuenta, D, H) "
                                       "VALUES (:a, :f, :c, :d, :h)"),
                        {{":a", codigo},
                         {":f", fecha},
                         {":c", QString::fromLatin1(l.cuenta)},
                         {":d", l.d},
                         {":h", l.h}});
    }
    // Maps each Grupo to its pair of Valor, the chosen period, and ValorN, the comparison period.
    // It rewinds first, so the cursor's position does not matter, and leaves the query at its end.
    // If a Grupo came twice, the later row would win.
    static std::map<QString, std::pair<double, double>> Filas(db::Query &q)
    {
        std::map<QString, std::pair<double, double>> r;
        for (q.First(); !q.Eof(); q.Next())
            r[q.FieldByName(QStringLiteral("Grupo")).AsString()] = {
                q.FieldByName(QStringLiteral("Valor")).AsFloat(),
                q.FieldByName(QStringLiteral("ValorN")).AsFloat()};
        return r;
    }
};

TEST_P(FormBalanceTest, SituacionConEjercicioAnteriorEInforme)
{
    TFormSituacion w;
    // Only the designs of the year's chart (PGC 2008 PYME).
    ASSERT_EQ(w.ComboBal->count(), 1);
    EXPECT_EQ(w.ComboBal->itemText(0), QStringLiteral("Balance de situación PGC 2008 PYME"));
    TFormBalSeleccion sel(TipoBalance::Situacion);
    EXPECT_FALSE(sel.FrameCmpFilBalOpcion->FrameFilFecN1->isEnabled());
    sel.FrameCmpFilBalOpcion->CheckBoxEN->setChecked(true);
    EXPECT_TRUE(sel.FrameCmpFilBalOpcion->FrameFilFecN1->isEnabled());
    ASSERT_TRUE(w.Calcula(sel));
    // The whole year and the whole year before: assets equal equity and liabilities.
    auto r = Filas(w.Bal());
    // Assets this year are bank 1000 - 40 = 960 plus customer 121, giving 1081; the other side is
    // capital 1000, VAT 21 and result 60. The year before has 500 + 30 = 530 in the bank against
    // capital 500 and result 30.
    EXPECT_EQ(r["01"], std::make_pair(1081.0, 530.0));
    EXPECT_EQ(r["02"], std::make_pair(1081.0, 530.0));
    EXPECT_EQ(r["PA017"], std::make_pair(60.0, 30.0)); // the result of each year
    EXPECT_TRUE(w.BitBtnEnviar->isEnabled());
    EXPECT_TRUE(w.Leyenda.isEmpty());

    TQRBalSit informe(w.Bal(), w.Leyenda, true);
    informe.prepare();
    // The test parameter is part of the name, so runs with different parameters do not share a
    // file.
    const QString pdf = QDir::temp().filePath(QStringLiteral("balsit_%1.pdf").arg(int(GetParam())));
    informe.prepared()->writePdf(pdf);
    EXPECT_GT(QFileInfo(pdf).size(), 0);
    QFile::remove(pdf);
    // Assets on the first page, equity and liabilities from a new one.
    ASSERT_EQ(informe.pageCount(), 2);
    // Collects the texts of one page, counted from 0. The page-count assertion above guarantees
    // that pages 0 and 1 exist.
    const auto textos = [&](int p) {
        QStringList t;
        for (const auto &e : informe.prepared()->pages[p].items)
            t << e.text;
        return t;
    };
    EXPECT_TRUE(textos(0).contains(QStringLiteral("Activo")));
    EXPECT_TRUE(textos(0).contains(QStringLiteral("Ejercicio 2024")));
    EXPECT_TRUE(textos(1).contains(QStringLiteral("Pasivo")));
}

TEST_P(FormBalanceTest, PeriodosYLeyenda)
{
    TFormSituacion w;
    TFormBalSeleccion sel(TipoBalance::Situacion);
    TFrameCmpFilBalOpcion &o = *sel.FrameCmpFilBalOpcion;
    o.CheckBoxEN->setChecked(true);
    // Both frames get the same days and months; only the year each one applies sets them apart.
    for (TFrameFilFecConta *f : {o.FrameFilFecN, o.FrameFilFecN1}) {
        f->MaskEditD->setText(QStringLiteral("01/01"));
        f->MaskEditA->setText(QStringLiteral("30/06"));
        ASSERT_TRUE(f->Valida());
    }
    ASSERT_TRUE(w.Calcula(sel));
    // The comparison dates fall in the year before, and the legend shows them.
    EXPECT_EQ(w.Leyenda, QStringLiteral("01/01/2024 - 30/06/2024"));
    auto r = Filas(w.Bal());
    // The limits drop the September payment of 40, leaving 1000 + 121 = 1121, and last year's
    // August entry of 30, leaving 500.
    EXPECT_EQ(r["01"], std::make_pair(1121.0, 500.0));
}

TEST_P(FormBalanceTest, PerdidasYGananciasSoloGrupos6y7)
{
    TFormPerdidaGanancia w;
    ASSERT_EQ(w.ComboBal->count(), 1);
    TFormBalSeleccion sel(TipoBalance::PerdidaGanancia);
    sel.CheckBoxDC->setChecked(true);
    ASSERT_TRUE(w.Calcula(sel));
    auto r = Filas(w.Bal());
    // Sales of 100 less the expense of 40 give the result of 60. The VAT of 21 and the bank lines
    // belong to other account groups and must not count.
    EXPECT_EQ(r["HA01"].first, 100);
    EXPECT_EQ(r["DA07"].first, 40);
    EXPECT_EQ(r["04AF"].first, 60);
    EXPECT_EQ(r["02AF"].first, 0); // the 2008 engines keep empty lines
    // The comparison box was left unchecked in this selection.
    EXPECT_FALSE(w.Anterior);
}

TRAMONTA_APP_TEST_SUITE(FormBalanceTest);

} // namespace
