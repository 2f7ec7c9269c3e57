/*
 * Checks the letterhead printed on reports: TextosMembrete builds the text of seven labels from
 * the global settings, and RellenaCabecera hands them to a report, either through a callback that
 * takes a label name and its text or directly into a report::Report. The texts are built anew on
 * each call, so a changed setting shows in the next filling. The fixture gives each test the same
 * full set of values to start from.
 */
#include "core/Membrete.h"
#include "core/Configuracion.h"
#include "platform/report/Report.h"

#include <QMap>
#include <gtest/gtest.h>

namespace {

class MembreteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        guardado = DatosMembrete;
        NombreComercial = QStringLiteral("Seguros Ruiz");
        NombreTitular = QStringLiteral("Ana Ruiz Gil");
        NifMediador = QStringLiteral("12345678Z");
        // Start from default values, so that a field not set below does not keep what was there
        // before the test.
        DatosMembrete = {};
        DatosMembrete.Via = QStringLiteral("CL");
        DatosMembrete.Direccion = QStringLiteral("Mayor 1");
        DatosMembrete.Postal = QStringLiteral("28001");
        DatosMembrete.Poblacion = QStringLiteral("Madrid");
        DatosMembrete.Provincia = QStringLiteral("Madrid");
        DatosMembrete.Telefono1 = QStringLiteral("910000000");
        DatosMembrete.Fax = QStringLiteral("910000001");
        DatosMembrete.Web = QStringLiteral("www.ruiz.es");
        DatosMembrete.Email = QStringLiteral("info@ruiz.es");
    }
    void TearDown() override { DatosMembrete = guardado; }

    // Keyed by label name: a repeated label would overwrite the earlier one, so a size of 7 also
    // proves that the seven names differ.
    QMap<QString, QString> textos()
    {
        QMap<QString, QString> m;
        for (const TLineaMembrete &l : TextosMembrete())
            m.insert(l.etiqueta, l.texto);
        return m;
    }
    TDatosMembrete guardado;
};

TEST_F(MembreteTest, SevenLabels)
{
    const auto m = textos();
    ASSERT_EQ(m.size(), 7);
    EXPECT_EQ(m["QRLabelEmp"], QStringLiteral("Seguros Ruiz"));
    // Two labels carry the same trade name.
    EXPECT_EQ(m["QRLabelEmpSom"], QStringLiteral("Seguros Ruiz"));
    EXPECT_EQ(m["QRLabelLicTit"], QStringLiteral("Ana Ruiz Gil \u00B7 12345678Z"));
    EXPECT_EQ(m["QRLabelDir"], QStringLiteral("CL Mayor 1"));
    EXPECT_EQ(m["QRLabelPob"], QStringLiteral("28001 Madrid (Madrid)"));
    EXPECT_EQ(m["QRLabelTlf"], QStringLiteral("Tlf 910000000  Fax 910000001"));
    EXPECT_EQ(m["QRLabelInt"], QStringLiteral("www.ruiz.es \u00B7 info@ruiz.es"));
}

// An empty value leaves neither its label nor its separator behind.
TEST_F(MembreteTest, EmptyPiecesPrintNothing)
{
    DatosMembrete.Provincia.clear();
    DatosMembrete.Telefono1.clear();
    DatosMembrete.Web.clear();
    NifMediador.clear();
    auto m = textos();
    // The parentheses belong to the province and go with it.
    EXPECT_EQ(m["QRLabelPob"], QStringLiteral("28001 Madrid"));
    // Without the phone, both its "Tlf" and the two blanks before "Fax" must go.
    EXPECT_EQ(m["QRLabelTlf"], QStringLiteral("Fax 910000001"));
    EXPECT_EQ(m["QRLabelInt"], QStringLiteral("info@ruiz.es"));
    EXPECT_EQ(m["QRLabelLicTit"], QStringLiteral("Ana Ruiz Gil"));

    DatosMembrete = {};
    NombreComercial.clear();
    NombreTitular.clear();
    m = textos();
    // With no data at all the seven labels are still delivered, with empty texts, so that a report
    // can blank whatever its labels held.
    ASSERT_EQ(m.size(), 7);
    for (auto i = m.cbegin(); i != m.cend(); ++i)
        EXPECT_EQ(i.value(), QString()) << i.key().toStdString();
}

TEST_F(MembreteTest, ReportWithoutSomeLabels)
{
    // A report that has only two of the labels gets those and nothing fails.
    QMap<QString, QString> informe{{QStringLiteral("QRLabelEmp"), {}},
                                   {QStringLiteral("QRLabelTlf"), {}}};
    // The callback answers false for a label the report lacks, and the filling must go on to the
    // next: QRLabelTlf is reached although labels before or after it are refused.
    RellenaCabecera([&](const QString &etiqueta, const QString &texto) {
        if (!informe.contains(etiqueta))
            return false;
        informe[etiqueta] = texto;
        return true;
    });
    // Still two entries: a refused label was not added to the map.
    EXPECT_EQ(informe.size(), 2);
    EXPECT_EQ(informe["QRLabelEmp"], QStringLiteral("Seguros Ruiz"));
    // Settings changed later show in the next report.
    DatosMembrete.Fax = QStringLiteral("999");
    RellenaCabecera([&](const QString &etiqueta, const QString &texto) {
        // This callback answers true even for the labels it ignores, so just the phone line
        // changes in the map.
        if (etiqueta == QLatin1String("QRLabelTlf"))
            informe[etiqueta] = texto;
        return true;
    });
    EXPECT_EQ(informe["QRLabelTlf"], QStringLiteral("Tlf 910000000  Fax 999"));
}

TEST_F(MembreteTest, ReportLabelsByName)
{
    report::Report informe;
    report::Band &titulo = informe.addBand(report::BandType::Title, 20);
    // The "x" is a placeholder that the filling must replace, which shows that labels are found by
    // name.
    titulo.label(0, 0, 100, 5, QStringLiteral("x")).named(QStringLiteral("QRLabelEmp"));
    titulo.label(0, 5, 100, 5, QStringLiteral("x")).named(QStringLiteral("QRLabelPob"));
    RellenaCabecera(informe);
    EXPECT_EQ(informe.findElement(QStringLiteral("QRLabelEmp"))->caption(),
              QStringLiteral("Seguros Ruiz"));
    EXPECT_EQ(informe.findElement(QStringLiteral("QRLabelPob"))->caption(),
              QStringLiteral("28001 Madrid (Madrid)"));
    // Filling writes to the labels that exist and does not create the missing ones.
    EXPECT_EQ(informe.findElement(QStringLiteral("QRLabelInt")), nullptr);
}

} // namespace
