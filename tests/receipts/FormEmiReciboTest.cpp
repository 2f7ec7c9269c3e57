// Receipt emission: the selection's condition, the partial policy number, and a register row
// for each receipt printed.

#include "receipts/FormEmiRecibo.h"

#include "core/DApp.h"
#include "platform/db/Errors.h"
#include "support/DatosRecibos.h"
#include "support/VentanasTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Checks emission at two levels: first the functions that turn the criteria into an SQL condition
// and shorten a policy number, with no window or database, and then the window, which prints the
// selected receipts to a PDF and leaves a row in RegCom. The window reports the errors thrown by
// the first level as messages, so the same text about the receipt types is expected in both.
TEST(CondicionEmision, TiposNumerosYMarcas)
{
    struct Caso
    {
        const char *nombre;
        CriteriosEmision c;
        const char *sql;
    };
    CriteriosEmision uno;
    uno.desde = uno.hasta = "57";
    CriteriosEmision extornos;
    // Returned premiums stay ticked by default, so clearing the other three types leaves a
    // condition on 'E' alone.
    extornos.produccion = extornos.cartera = extornos.suplementos = false;
    CriteriosEmision marcas;
    // The marks have three states. Checked and Unchecked both add a comparison with a parameter;
    // the partial state, which is the default, adds none, as the first case shows.
    marcas.cobroCompania = Qt::Unchecked;
    marcas.cobroBanco = Qt::Checked;
    const Caso casos[] = {
        {"un recibo", uno,
         "(rec.TipRec = 'P' OR rec.TipRec = 'C' OR rec.TipRec = 'S' OR rec.TipRec = 'E') AND "
         "rec.Codigo >= :desde AND rec.Codigo <= :hasta"},
        {"extornos", extornos, "(rec.TipRec = 'E')"},
        {"marcas", marcas,
         "(rec.TipRec = 'P' OR rec.TipRec = 'C' OR rec.TipRec = 'S' OR rec.TipRec = 'E') AND "
         "rec.CobCia = :CobCia AND rec.CobBan = :CobBan"},
    };
    for (const Caso &c : casos) {
        db::Params p;
        EXPECT_EQ(CondicionEmision(c.c, p), QString::fromUtf8(c.sql)) << c.nombre;
    }
    CriteriosEmision ninguno = extornos;
    ninguno.extornos = false;
    db::Params p;
    try {
        CondicionEmision(ninguno, p);
        // Reached only if nothing was thrown. The try block is used in place of EXPECT_THROW
        // because the message is checked too.
        ADD_FAILURE();
    } catch (const db::Error &e) {
        EXPECT_EQ(e.message(), "Marque algún tipo de recibo.");
    }
    CriteriosEmision letras;
    // A bound that is not a whole number is refused with an error and does not become part of a
    // condition.
    letras.desde = "5 OR 1=1";
    EXPECT_THROW(CondicionEmision(letras, p), db::Error);
    // The partial form keeps the first four characters, and a number that has just four is left as
    // it is.
    EXPECT_EQ(NumeroPolizaEmision("12345678", true), "1234");
    EXPECT_EQ(NumeroPolizaEmision("1234", true), "1234");
    EXPECT_EQ(NumeroPolizaEmision("12345678", false), "12345678");
}

class FormEmiReciboTest : public test::MdiTest
{
};

TEST_P(FormEmiReciboTest, CadaReciboImpresoQuedaEnElRegistro)
{
    test::DatosRecibos d;
    const int cia = d.compania({.nombre = "Aseguradora Norte"});
    const int pol = d.poliza({.poliza = "12345678", .compania = cia, .tomador = d.cliente("Ana")});
    for (int i = 1; i <= 5; ++i)
        d.inserta("Garantia", {{"Codigo", i}, {"Garantia", QString("Garantía %1").arg(i)}});
    // Five guarantees exist but the policy has three, with the values V1 to V3 that are printed
    // before their names.
    for (int i = 1; i <= 3; ++i)
        d.inserta("PolGar", {{"Poliza", pol}, {"Garantia", i}, {"Valor", QString("V%1").arg(i)}});
    const int r1 = d.recibo({.poliza = pol, .efecto = {2024, 1, 1}});
    const int r2 = d.recibo({.poliza = pol, .efecto = {2025, 1, 1}});
    DApp->Base().exec("UPDATE Recibo SET CobBan = 1 WHERE Codigo = :c", {{"c", r2}});
    // Declared before the window, so the folder is still there for as long as the window and its
    // lambda may use it.
    QTemporaryDir dir;
    TFormEmiRecibo f;
    // The last destination is the PDF file. The replaced PideArchivoPdf supplies the path, so no
    // file dialog waits for an answer.
    f.ComboDestino->setCurrentIndex(f.ComboDestino->count() - 1);
    f.PideArchivoPdf = [&](QWidget *, const QString &) { return dir.filePath("emision.pdf"); };
    // Bank-collected only: the second receipt.
    f.CheckCobBan->setCheckState(Qt::Checked);
    f.CheckParcial->setChecked(true);
    f.CheckFirma->setChecked(true);
    // Returns how many receipts were printed; on a mismatch the last message shown helps to
    // explain why.
    EXPECT_EQ(f.Imprime(false), 1) << (mensajes.empty() ? std::string() : mensajes.back().text.toStdString());
    const QString texto = test::textoPdf(dir.filePath("emision.pdf"));
    for (const char *t : {"Aseguradora Norte", "1234", "V1 - Garantía 1", "V2 - Garantía 2",
                          "FIRMA Y SELLO", "Ana"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();
    EXPECT_FALSE(texto.contains("12345678"));
    EXPECT_EQ(DApp->Base()
                  .scalar("SELECT COUNT(*) FROM RegCom WHERE Rec = :r AND Asunto = 'Emisión "
                          "recibo' AND Medio = 1 AND Tipo = 2",
                          {{"r", r2}})
                  .toInt(),
              1);
    // No type ticked, or nothing found: a message and no row.
    f.CheckCobBan->setCheckState(Qt::PartiallyChecked);
    for (QCheckBox *c : {f.CheckP, f.CheckC, f.CheckE, f.CheckS})
        c->setChecked(false);
    mensajes.clear();
    EXPECT_EQ(f.Imprime(false), 0);
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].text, "Marque algún tipo de recibo.");
    f.CheckP->setChecked(true);
    // The sum is above both codes, so no receipt can fall in the range.
    f.EditDesde->setText(QString::number(r1 + r2 + 10));
    mensajes.clear();
    EXPECT_EQ(f.Imprime(false), 0);
    EXPECT_EQ(mensajes.at(0).text,
              "No se han encontrado recibos con las condiciones especificadas.");
    f.EditDesde->setText("diez");
    mensajes.clear();
    EXPECT_EQ(f.Imprime(false), 0);
    EXPECT_EQ(mensajes.at(0).text, "Nº Rbo.: 'diez' no es un número entero.");
    // Still the one row of the first run: none of the three refused runs added to the register.
    EXPECT_EQ(DApp->Base().scalar("SELECT COUNT(*) FROM RegCom").toInt(), 1);
    // "En pie de página" only with "Uno por hoja".
    EXPECT_FALSE(f.CheckPie->isEnabled());
    f.CheckUnoPorHoja->setChecked(true);
    f.CheckPie->setChecked(true);
    // Clearing the first box must also clear the dependent one, or it would stay ticked while
    // disabled.
    f.CheckUnoPorHoja->setChecked(false);
    EXPECT_FALSE(f.CheckPie->isChecked());
    f.resize(640, 520);
    f.show();
    test::espera();
    const QString carpeta = QStringLiteral(TRAMONTA_BINARY_DIR "/shots");
    f.grab().save(carpeta + "/FormEmiRecibo.png");
}

TRAMONTA_APP_TEST_SUITE(FormEmiReciboTest);

} // namespace
