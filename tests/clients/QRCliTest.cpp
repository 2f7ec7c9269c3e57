/*
 * Checks the age text built by AniosHasta and the two PDFs that a client window can print. The
 * first test is plain date arithmetic. The second stores two clients, opens the window of one and
 * prints each model through a queued handler that fills in the print dialog and sends the output
 * to a temporary file. The text read back from each PDF is then searched.
 */
#include "clients/QRCli.h"
#include "clients/FormCliente.h"

#include "core/DApp.h"
#include "support/DatosClientes.h"
#include "support/VentanasTest.h"
#include "ui/FormImprimir.h"

#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class QRCliTest : public test::MdiTest
{
protected:
    std::vector<int> areas() const override { return {15, 67, 114}; }
    test::ColaModales modales;
};

TEST(AniosHasta, EdadYAntiguedad)
{
    const QDate hoy(2026, 12, 15);
    // Only completed years count: from 16 December 1980 to 15 December 2026 is one day short of
    // 46, so 45 is expected. A future, equal or null date gives an empty text.
    struct Caso
    {
        QDate desde;
        const char *esperado;
    };
    for (const Caso &c : {Caso{QDate(2025, 12, 15), "1 Años"}, Caso{QDate(1980, 12, 16), "45 Años"},
                          Caso{QDate(2027, 1, 1), ""}, Caso{hoy, ""}, Caso{QDate(), ""}})
        EXPECT_EQ(AniosHasta(c.desde, hoy), QString::fromUtf8(c.esperado)) << c.esperado;
}

TEST_P(QRCliTest, FichaYListadoDelClienteEnPdf)
{
    QImage foto(40, 40, QImage::Format_RGB32);
    foto.fill(Qt::blue);
    QByteArray jpeg;
    QBuffer b(&jpeg);
    b.open(QIODevice::WriteOnly);
    foto.save(&b, "JPG");
    // A birth date thirty years before today makes "30 Años" hold on whatever day the test runs.
    const int cli = test::cliente({.apellidos = "García López",
                                   .nombre = "Ana",
                                   .nif = "12345678Z",
                                   .fechaNac = QDate::currentDate().addYears(-30),
                                   .foto = jpeg});
    // This client must stay out of both PDFs, which shows that even the list covers just the open
    // client.
    test::cliente({.apellidos = "Otro Cliente"});
    DApp->Base().exec("UPDATE Cliente SET Via = 'CL', Direccion = 'Mayor, 1', "
                      "Telefono1 = '911222333', Observaciones = 'Llamar tarde' "
                      "WHERE Codigo = :c",
                      {{"c", cli}});
    AbreCliente(cli);
    auto *f = MdiTest::ultima<TFormCliente>();
    ASSERT_NE(f, nullptr);
    QTemporaryDir dir;
    auto imprime = [&](int modelo, const QString &pdf) {
        // The handler is queued before Imprimir opens the dialog, and PideArchivoPdf is replaced
        // before the click so that the path comes from the test.
        modales.cola.push_back([&, modelo, pdf](QDialog &dlg) {
            auto &p = dynamic_cast<TFormImprimir &>(dlg);
            p.ListBoxMod->setCurrentRow(modelo);
            p.ComboBoxDes->setCurrentIndex(p.ComboBoxDes->count() - 1);
            p.PideArchivoPdf = [pdf](QWidget *, const QString &) { return pdf; };
            p.ButtonEnviar->click();
        });
        f->Imprimir();
        return test::textoPdf(pdf);
    };
    const QString ficha = imprime(0, dir.filePath("ficha.pdf"));
    for (const char *t : {"Ficha cliente", "Ana", "García López", "12345678Z", "CL Mayor, 1",
                          "911222333", "30 Años", "Llamar tarde", "Observaciones"})
        EXPECT_TRUE(ficha.contains(QString::fromUtf8(t))) << t << "\n" << ficha.toStdString();
    EXPECT_FALSE(ficha.contains("Otro Cliente"));
    const QString listado = imprime(1, dir.filePath("lista.pdf"));
    // The list names the client first name first.
    for (const char *t : {"Clientes", "Nº Clte.", "Ana García López", "Teléfono 1"})
        EXPECT_TRUE(listado.contains(QString::fromUtf8(t))) << t << "\n" << listado.toStdString();
    EXPECT_FALSE(listado.contains("Otro Cliente"));
}

TRAMONTA_APP_TEST_SUITE(QRCliTest);

} // namespace
