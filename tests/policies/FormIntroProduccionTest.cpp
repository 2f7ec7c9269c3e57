#include "policies/FormIntroProduccion.h"

#include "core/DApp.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"
#include "receipts/MotorRecibo.h"
#include "support/DatosClientes.h"
#include "support/DatosRecibos.h"
#include "support/VentanasTest.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <memory>

namespace {

using test::espera;
using test::eur;

class FormIntroProduccionTest : public test::MdiTest
{
protected:
    std::vector<int> areas() const override { return {22, 29}; }
    // A proposal of an annual product paying 10 % in its first year and 20 % in the second.
    int propuesta(const QDate &efecto = QDate(2024, 1, 1))
    {
        const int cli = test::cliente({.apellidos = "Propuesto"});
        const int cia = d().compania();
        ramo = d().producto({.compania = cia, .nombre = "Autos", .pnt = "P"});
        tipo = d().tipoPrima();
        d().comisionPrima(ramo, tipo, {10, 20});
        return d().poliza({.compania = cia,
                           .ramo = ramo,
                           .tomador = cli,
                           .sit = "P",
                           .fecAlta = QDate(2024, 1, 1),
                           .efeRecibo = efecto,
                           .vtoRecibo = efecto.addYears(1),
                           .prima = eur(100)});
    }
    TFormIntroProduccion *ventana(int pol)
    {
        auto *f = new TFormIntroProduccion;
        m_area->addSubWindow(f)->show();
        f->ComboBoxBus->setCurrentIndex(0);
        f->EditBus->setText(QString::number(pol));
        EXPECT_TRUE(f->Busca());
        return f;
    }
    std::unique_ptr<test::DatosRecibos> m_datos;
    test::DatosRecibos &d()
    {
        if (!m_datos)
            m_datos = std::make_unique<test::DatosRecibos>();
        return *m_datos;
    }
    int ramo = 0, tipo = 0;
};

TEST_P(FormIntroProduccionTest, EditarPoneEnVigorYCancelarRestaura)
{
    const int pol = propuesta();
    TFormIntroProduccion *f = ventana(pol);
    db::Table &p = *f->tPol;
    p.Edit();
    EXPECT_EQ(p.FieldByName("Sit").AsString(), "V");
    EXPECT_TRUE(p.FieldByName("GenRec").AsBoolean());
    EXPECT_EQ(p.FieldByName("FecCargo").AsDate(), QDate::currentDate());
    f->Cancelar();
    EXPECT_EQ(p.FieldByName("Sit").AsString(), "P");
    EXPECT_FALSE(p.FieldByName("GenRec").AsBoolean());

    // Saved: the policy in force and marked for the receipt generation.
    p.Edit();
    p.FieldByName("Poliza").SetAsString("AU-77");
    ASSERT_TRUE(f->Guardar());
    EXPECT_EQ(d().lee("Poliza", pol, "Sit").toString(), "V");
    EXPECT_TRUE(d().lee("Poliza", pol, "GenRec").toBool());
    EXPECT_EQ(d().lee("Poliza", pol, "Poliza").toString(), "AU-77");

    // No longer a proposal: the search says so.
    EXPECT_FALSE(f->Busca());
    EXPECT_EQ(textos(), QStringList{"No se ha encontrado ninguna propuesta."});
}

TEST_P(FormIntroProduccionTest, EfectoDistintoDeAltaNoSeEdita)
{
    const int pol = propuesta(QDate(2024, 2, 1));
    TFormIntroProduccion *f = ventana(pol);
    try {
        f->tPol->Edit();
        FAIL() << "edited";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.message(), "Error: Fecha de alta NO igual a fecha efecto recibo. Corregir.");
    }
    EXPECT_FALSE(f->tPol->Editing());
    EXPECT_EQ(f->tPol->FieldByName("Sit").AsString(), "P");
}

TEST_P(FormIntroProduccionTest, DesglosePrimasSoloConDosFilasYSeGuardaConLaPoliza)
{
    // One row: the breakdown is the premium itself.
    const int sola = propuesta();
    d().inserta("PolPri",
                {{"Poliza", sola}, {"Prima", tipo}, {"Importe", 100.0}, {"Bonifica", 0.0}});
    TFormIntroProduccion *f = ventana(sola);
    EXPECT_THROW(f->tPri->Edit(), db::Abort);
    EXPECT_THROW(f->tPri->Append(), db::Abort);
    EXPECT_FALSE(f->tPol->Editing());

    const int pol = propuesta();
    const qint64 fila = d().inserta(
        "PolPri", {{"Poliza", pol}, {"Prima", tipo}, {"Importe", 100.0}, {"Bonifica", 0.0}});
    d().inserta(
        "PolPri",
        {{"Poliza", pol}, {"Prima", d().tipoPrima("Lunas")}, {"Importe", 20.0}, {"Bonifica", 0.0}});
    f->ComboBoxBus->setCurrentIndex(0);
    f->EditBus->setText(QString::number(pol));
    ASSERT_TRUE(f->Busca());
    db::Table &pri = *f->tPri;
    ASSERT_EQ(pri.RecordCount(), 2);
    ASSERT_TRUE(pri.Locate("Codigo", int(fila)));
    pri.Edit();
    EXPECT_TRUE(f->tPol->Editing());
    pri.FieldByName("Importe").SetAsMoney(eur(150));
    pri.FieldByName("Bonifica").SetAsMoney(eur(-10));
    pri.Post();
    EXPECT_EQ(f->tPol->FieldByName("Prima").AsMoney(), eur(170));
    EXPECT_EQ(f->tPol->FieldByName("Bonifica").AsMoney(), eur(-10));
    EXPECT_EQ(f->tPol->FieldByName("Total").AsMoney(), eur(160));
    ASSERT_TRUE(f->Guardar());
    EXPECT_DOUBLE_EQ(d().lee("PolPri", int(fila), "Importe").toDouble(), 150.0);
    EXPECT_DOUBLE_EQ(d().lee("Poliza", pol, "Prima").toDouble(), 170.0);
    EXPECT_TRUE(d().lee("Poliza", pol, "GenRec").toBool());
}

TEST_P(FormIntroProduccionTest, PorcentajeMostradoIgualAlDelReciboGenerado)
{
    const int pol = propuesta();
    TFormIntroProduccion *f = ventana(pol);
    f->tPol->Edit();
    ASSERT_TRUE(f->Guardar());
    f->CalculaComision();
    // An annual receipt due a year after the start is still the policy's first year.
    EXPECT_EQ(f->LabelPorcentaje->text(), "10.00%");
    MotorRecibo motor(DApp->Base());
    motor.contabilidad = nullptr;
    const std::optional<ReciboNuevo> r = motor.Prepara(pol);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(QString::asprintf("%2.2f%%", r->porA), f->LabelPorcentaje->text());

    QMdiSubWindow *s = ventanas().first();
    s->resize(800, 680);
    espera();
    const QString dir = QApplication::applicationDirPath() + "/../shots";
    QDir().mkpath(dir);
    const QImage img = s->grab().toImage();
    EXPECT_TRUE(test::RotulosCortados(s).isEmpty())
        << test::RotulosCortados(s).join(", ").toStdString();
    if (GetParam() == db::Dialect::SQLite)
        img.save(dir + "/FormIntroProduccion.png");
}

TRAMONTA_APP_TEST_SUITE(FormIntroProduccionTest);

} // namespace
