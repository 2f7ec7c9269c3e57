// The claim record and list reports: sections by option, the motor and other-lines texts,
// the guarantees in two columns, and nothing for a filter that matches no claim.

#include "claims/QRSin.h"
#include "claims/DatosInformeSiniestros.h"
#include "core/DApp.h"
#include "platform/db/Database.h"

#include <QCheckBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class QRSinTest : public test::InformeSiniestrosTest
{
protected:
    void SetUp() override
    {
        InformeSiniestrosTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        autos = siniestro({.sinCia = "SC-1", .matRef = "1234-BCD"});
        hogar = siniestro({.poliza = polD, .sinCia = "HG-2"});
        for (int s : {autos, hogar}) {
            d->inserta("SinCon", {{"Siniestro", s},
                                  {"Tomador", "PARTE CONTRARIA"},
                                  {"Conductor", "CONDUCTOR CONTRARIO"}});
            d->inserta("SinPag", {{"Siniestro", s},
                                  {"Concepto", "Reparación chapa"},
                                  {"Importe", 150.5},
                                  {"FecPago", QDate(2024, 3, 5)}});
        }
        for (auto [c, n] :
             {std::pair{1, "Daños propios"}, std::pair{2, "Lunas"}, std::pair{3, "Robo"}}) {
            d->inserta("Garantia", {{"Codigo", c}, {"Garantia", n}});
            d->inserta("PolGar", {{"Poliza", polA}, {"Garantia", c}, {"Valor", "Sí"}});
        }
    }
    std::shared_ptr<report::PreparedReport> imprime(report::Report &r, const QString &filtro)
    {
        r.dataSet()->setCodeFilter(report::CodeFilter::parse(filtro));
        return r.prepare();
    }
    int autos = 0, hogar = 0;
};

TEST_P(QRSinTest, FichaPorTipoYOpciones)
{
    TFormSiniestroImprimirOpcion opciones;
    opciones.CheckBoxPagos->setChecked(false);
    // The claim window keeps the driver's surnames and name; the card prints them joined.
    DApp->Base().exec("UPDATE Siniestr SET ApeCond = 'Ruiz Gil', NomCond = 'Eva' WHERE "
                      "Codigo = :c",
                      {{"c", autos}});
    TQRSinFic r;
    const auto p = imprime(r, QStringLiteral("Codigo=%1 OR Codigo=%2").arg(autos).arg(hogar));
    ASSERT_EQ(p->pageCount(), 2);
    const QString t = p->trace();
    const QString pag1 = t.section("Página 2", 0, 0), pag2 = t.section("Página 2", 1);
    // Motor: plate, driver, "Contrario" and the guarantees two a line.
    EXPECT_TRUE(pag1.contains("Matrícula"));
    EXPECT_TRUE(pag1.contains("ChildBandConductor"));
    EXPECT_TRUE(pag1.contains("Ruiz Gil, Eva")) << pag1.toStdString();
    EXPECT_TRUE(pag1.contains("GroupHeaderCon: Contrario\n"));
    EXPECT_TRUE(pag1.contains("Daños propios | Sí | Lunas | Sí"));
    EXPECT_TRUE(pag1.contains("Robo | Sí"));
    EXPECT_FALSE(pag1.contains("Robo | Sí | "));
    // Other lines: reference, no driver, "Perjudicado y/o causante".
    EXPECT_TRUE(pag2.contains("Referencia"));
    EXPECT_FALSE(pag2.contains("ChildBandConductor"));
    EXPECT_TRUE(pag2.contains("Perjudicado y/o causante"));
    // Payments not ticked: absent although there are some; tasks ticked but none.
    EXPECT_FALSE(t.contains("Reparación chapa"));
    EXPECT_FALSE(t.contains("GroupHeaderTar"));

    opciones.CheckBoxPagos->setChecked(true);
    opciones.CheckBoxContrarios->setChecked(false);
    const QString t2 = imprime(r, QStringLiteral("Codigo=%1").arg(autos))->trace();
    EXPECT_TRUE(t2.contains("Reparación chapa"));
    EXPECT_TRUE(t2.contains("150,50"));
    EXPECT_FALSE(t2.contains("PARTE CONTRARIA"));

    // To PDF as the user gets it.
    QTemporaryDir dir;
    const QString pdf = dir.filePath("ficha.pdf");
    r.prepared()->writePdf(pdf);
    EXPECT_TRUE(test::textoPdf(pdf).contains("Ficha") || test::textoPdf(pdf).contains("Siniestro"));
}

TEST_P(QRSinTest, ListadoYFiltroSinSiniestros)
{
    TQRSinLis l;
    const QString t =
        imprime(l, QStringLiteral("Codigo=%1 OR Codigo=%2").arg(hogar).arg(autos))->trace();
    // In the list's order, with the names looked up.
    EXPECT_LT(t.indexOf("HG-2"), t.indexOf("SC-1"));
    EXPECT_TRUE(t.contains("Aseguradora Norte"));
    EXPECT_TRUE(t.contains("GARCÍA LÓPEZ, JOSÉ"));
    EXPECT_TRUE(t.contains("AUT-1"));

    TQRSinFic f;
    EXPECT_EQ(imprime(f, QStringLiteral("Codigo=999"))->pageCount(), 0);
}

TRAMONTA_APP_TEST_SUITE(QRSinTest);

} // namespace
