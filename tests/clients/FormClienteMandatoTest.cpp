/*
 * Exercises the dialog that edits one bank mandate of a client, first on its own and then from the
 * client window. A test puts the dialog in insertion with Nuevo or Inserta, or loads a row with
 * Abrir, changes fields of its dataset Mas and calls Aceptar, which checks and stores them;
 * Resultado then gives the number of the saved row. Results are read back from CliMan in the
 * database, and message texts through textos(), which gathers them until mensajes is cleared.
 */
#include "clients/FormClienteMandato.h"

#include "clients/FormCliente.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Registros.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/Action.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "support/DatosClientes.h"
#include "support/VentanasTest.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

using test::alMostrarse;
using test::espera;

// The two bank rows match the codes that the accounts written out below carry after the country
// letters and check digits: 2100 in ES91 2100 0418 and 49 in ES00 0049 0001.
class FormClienteMandatoTest : public test::MdiTest
{
protected:
    void SetUp() override
    {
        MdiTest::SetUp();
        // A skip or a fatal failure in the base set-up ends just that function, so it is checked
        // here before the global is changed and the tables are touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_mediador = CodigoMediador;
        CodigoMediador = 1;
        DApp->Base().exec("DELETE FROM Entidad");
        DApp->Base().exec("INSERT INTO Entidad (Entidad, Nombre) VALUES (2100, 'Caja de Ahorros')");
        DApp->Base().exec("INSERT INTO Entidad (Entidad, Nombre) VALUES (49, 'Banco Central')");
    }
    void TearDown() override
    {
        MdiTest::TearDown();
        CodigoMediador = m_mediador;
    }
    std::vector<int> areas() const override { return {15, 67, 114}; }
    static db::Field &campo(TFormClienteMandato &d, const char *n) { return d.Mas->FieldByName(n); }
    // The box is addressed by position while the tests speak of stored values, so the value is
    // looked up as text first. False means that the choice was refused, which the test of the used
    // mandate relies on.
    static bool elige(ui::DBComboBox *c, int valor)
    {
        return c->choose(c->values().indexOf(QString::number(valor)));
    }
    int m_mediador = 0;
};

TEST_P(FormClienteMandatoTest, NuevoDeUnClienteConSusValores)
{
    const int cli = test::cliente({.apellidos = "García", .nombre = "Ana", .nif = "12345678Z"});
    TFormClienteMandato d;
    d.Inserta(cli);
    EXPECT_EQ(d.windowTitle(), "Datos bancarios");
    EXPECT_EQ(d.DBComboBoxTipo->currentText(), "SEPA Core 1");
    EXPECT_EQ(d.DBComboBoxTipoPago->currentText(), "Recurrente");
    EXPECT_EQ(campo(d, "FechaMandato").AsDate(), QDate::currentDate());
    EXPECT_EQ(campo(d, "Titular").AsString(), "García, Ana");
    EXPECT_EQ(campo(d, "Nif").AsString(), "12345678Z");
    EXPECT_FALSE(campo(d, "Firmado").AsBoolean());
    EXPECT_FALSE(campo(d, "Cancelado").AsBoolean());
    EXPECT_EQ(d.Mas->RecordCount(), 0); // nothing of the table read
}

TEST_P(FormClienteMandatoTest, CuentaPorTipo)
{
    const int cli = test::cliente({.apellidos = "Titular"});
    struct Caso
    {
        int tipo;
        const char *cuenta;
        const char *error; // nullptr: saved
        const char *nombre;
    };
    // The account ES9121... passes the modulo 97 check of an IBAN; turning 91 into 92, or the last
    // digit 2 into 3, breaks it. Lower case is accepted and stored in capitals, whereas spaces are
    // refused. In the last two rows the four characters of the bank, AB00 and ABCD, are no number,
    // and that is reported in place of the IBAN error.
    const Caso casos[] = {
        {1, "ES9121000418450200051332", nullptr, "ES9121000418450200051332 N19"},
        {2, "es9121000418450200051332", nullptr, "ES9121000418450200051332 COR1"},
        {3, "ES9121000418450200051332", nullptr, "ES9121000418450200051332 B2B"},
        {4, "ES9121000418450200051332", nullptr, "ES9121000418450200051332 CORE"},
        {5, "ES9121000418450200051332", nullptr, "ES9121000418450200051332 IBAN"},
        {1, "ES9221000418450200051332", "IBAN no válido.", nullptr},
        {2, "ES9121000418450200051333", "IBAN no válido.", nullptr},
        {5, "ES91 2100 0418 4502 0005 1332", "IBAN no válido.", nullptr},
        {6, "ES0000490001", nullptr, "ES0000490001 GEN"}, // no check for a generic account
        {2, "ESXXAB00041845", "Especifique Entidad.", nullptr},
        {6, "ES00ABCD", "Especifique Entidad.", nullptr},
    };
    for (const Caso &c : casos) {
        mensajes.clear();
        TFormClienteMandato d;
        d.Inserta(cli);
        ASSERT_TRUE(elige(d.DBComboBoxTipo, c.tipo));
        campo(d, "NumeroCuenta").SetAsString(c.cuenta);
        const bool ok = d.Aceptar();
        EXPECT_EQ(ok, c.error == nullptr) << c.cuenta;
        if (!ok) {
            EXPECT_EQ(textos(), QStringList{c.error}) << c.cuenta;
            // A refused save leaves the row in insertion with number 0, so the data can be
            // corrected and accepted again.
            EXPECT_EQ(d.Mas->State(), db::DatasetState::Insert);
            EXPECT_EQ(campo(d, "IDClienteMandato").AsInteger(), 0);
            continue;
        }
        const int id = d.Resultado();
        ASSERT_GT(id, 0);
        EXPECT_EQ(LeeTexto("CliMan", "IDClienteMandato", id, "ClienteMandato"), c.nombre);
        EXPECT_EQ(LeeEntero("CliMan", "IDClienteMandato", id, "Entidad"),
                  EntidadDeCuenta(QString(c.cuenta)));
        if (c.tipo == 6) {
            // A generic account: no date, unsigned, no payment type.
            EXPECT_TRUE(LeeTexto("CliMan", "IDClienteMandato", id, "FechaMandato").isEmpty());
            EXPECT_EQ(LeeEntero("CliMan", "IDClienteMandato", id, "IDTipoPago"), 0);
            EXPECT_EQ(LeeEntero("CliMan", "IDClienteMandato", id, "Firmado"), 0);
        }
    }
    // Six of the eleven cases expect no error; the refused ones left no row behind.
    EXPECT_EQ(CuentaFilas("CliMan"), 6);
}

// Aceptar stops at the first thing missing, so three attempts, with one gap filled between them,
// give three single messages in the order client, account, holder.
TEST_P(FormClienteMandatoTest, ComprobacionesEnSuOrden)
{
    const int cli = test::cliente({.apellidos = "Titular"});
    TFormClienteMandato d;
    d.Nuevo();
    EXPECT_FALSE(d.Aceptar());
    campo(d, "IDCliente").SetAsInteger(cli);
    EXPECT_FALSE(d.Aceptar());
    campo(d, "NumeroCuenta").SetAsString(test::kIbanPrueba);
    campo(d, "Titular").Clear();
    EXPECT_FALSE(d.Aceptar());
    EXPECT_EQ(textos(), (QStringList{"Falta cliente para Datos bancarios.",
                                     "Especifique Número cuenta bancaria.",
                                     "Especifique Titular de la cuenta."}));
    EXPECT_EQ(CuentaFilas("CliMan"), 0);
    campo(d, "Titular").SetAsString("Otro titular");
    // The number shown is not the one taken.
    campo(d, "IDClienteMandato").SetAsInteger(77);
    test::mandato({.id = 4, .cliente = cli});
    ASSERT_TRUE(d.Aceptar());
    // The number is taken on saving from what the table holds: 4 is the highest there, so the row
    // gets 5 and the 77 put in the field is dropped.
    EXPECT_EQ(d.Resultado(), 5);
}

TEST_P(FormClienteMandatoTest, TipoMuestraOOcultaLosCamposDelAdeudo)
{
    TFormClienteMandato d;
    d.Nuevo();
    // The dialog is not shown in this test, so isVisible() would be false for its widgets;
    // isVisibleTo tells whether they would appear along with the dialog.
    auto visibles = [&] {
        return d.DBDateEditFecha->isVisibleTo(&d) && d.DBComboBoxTipoPago->isVisibleTo(&d);
    };
    EXPECT_TRUE(visibles());
    ASSERT_TRUE(elige(d.DBComboBoxTipo, 5));
    EXPECT_FALSE(visibles());
    // Type 5 hides the debit fields and also sets the payment type to 0, leaving no hidden value
    // behind; type 3 brings the fields back with the default 2.
    EXPECT_EQ(campo(d, "IDTipoPago").AsInteger(), 0);
    ASSERT_TRUE(elige(d.DBComboBoxTipo, 3));
    EXPECT_TRUE(visibles());
    EXPECT_EQ(campo(d, "IDTipoPago").AsInteger(), 2);
    EXPECT_EQ(d.DBComboBoxTipoPago->currentText(), "Recurrente");
}

// A row of RecBanD that names the mandate locks its account, number, date and type, while the
// holder can still be changed. The second mandate of the same client shows that the lock belongs
// to the mandate and not to the client.
TEST_P(FormClienteMandatoTest, UsadoEnRemesaBloqueaSusDatos)
{
    const int cli = test::cliente({.apellidos = "Remesado"});
    const int usado = test::mandato({.cliente = cli});
    const int libre = test::mandato({.cliente = cli});
    DApp->Base().exec("INSERT INTO RecBanD (RecBan, Recibo, IDClienteMandato) VALUES (1, 1, :m)",
                      {{"m", usado}});
    TFormClienteMandato d;
    ASSERT_TRUE(d.Abrir(usado));
    EXPECT_TRUE(d.UsadoEnRemesa());
    EXPECT_TRUE(d.DBEditCuenta->isReadOnly());
    EXPECT_TRUE(d.DBEditNumero->isReadOnly());
    EXPECT_FALSE(d.DBDateEditFecha->isEnabled());
    // Value 5 is in the list, as the test of the types shows, so false here is a refusal and the
    // field keeps type 2.
    EXPECT_FALSE(elige(d.DBComboBoxTipo, 5));
    EXPECT_EQ(campo(d, "IDTipoMandato").AsInteger(), 2);
    EXPECT_FALSE(d.DBEditTitular->isReadOnly());
    d.Mas->Edit();
    campo(d, "Titular").SetAsString("Nuevo titular");
    ASSERT_TRUE(d.Aceptar());
    EXPECT_EQ(LeeTexto("CliMan", "IDClienteMandato", usado, "Titular"), "Nuevo titular");

    TFormClienteMandato e;
    ASSERT_TRUE(e.Abrir(libre));
    EXPECT_FALSE(e.UsadoEnRemesa());
    EXPECT_FALSE(e.DBEditCuenta->isReadOnly());
    EXPECT_TRUE(e.DBDateEditFecha->isEnabled());

    // A missing number shows no dialog.
    EXPECT_EQ(AbreMandato(0), 0);
    EXPECT_EQ(AbreMandato(99), 0);
}

TEST_P(FormClienteMandatoTest, DesdeLaVentanaDelCliente)
{
    const int cli = test::cliente({.apellidos = "Con mandatos", .nif = "12345678Z"});
    AbreCliente(cli);
    auto *f = ultima<TFormCliente>();
    ASSERT_NE(f, nullptr) << textos().join("|").toStdString();
    EXPECT_EQ(f->PageControlDet->tabText(1), "&2 Mandatos bancarios (0)");
    f->PageControlDet->setCurrentWidget(f->TabSheetMandatos);
    auto *abrir = f->findChild<ui::Action *>("ActionMandatoAbrir");
    auto *nuevo = f->findChild<ui::Action *>("ActionMandatoNuevo");
    EXPECT_FALSE(abrir->isEnabled());
    EXPECT_TRUE(nuevo->isEnabled());
    // The callback has to be in place before the action is triggered, since it is what fills and
    // accepts the dialog once it shows.
    alMostrarse<TFormClienteMandato>([](TFormClienteMandato &d) {
        EXPECT_EQ(d.Mas->FieldByName("Titular").AsString(), "Con mandatos");
        EXPECT_EQ(d.Mas->FieldByName("Nif").AsString(), "12345678Z");
        d.Mas->FieldByName("NumeroCuenta").SetAsString(test::kIbanPrueba);
        d.ButtonAceptar->click();
    });
    nuevo->trigger();
    espera();
    EXPECT_EQ(f->PageControlDet->tabText(1), "&2 Mandatos bancarios (1)");
    ASSERT_TRUE(f->qMan->Active());
    EXPECT_EQ(f->qMan->RecordCount(), 1);
    EXPECT_EQ(f->qMan->FieldByName("TipoMandato").AsString(), "SEPA Core 1");
    EXPECT_EQ(f->qMan->FieldByName("Cancelado").DisplayText(), "No");
    EXPECT_TRUE(abrir->isEnabled());

    // A duplicate keeps the account and holder, and is a new mandate of today.
    DApp->Base().exec("UPDATE CliMan SET IDTipoMandato = 1, FechaMandato = :f",
                      {{"f", QDate(2020, 1, 1)}});
    // The UPDATE went past the window, so its list is reread before the duplicate is taken. Type 1
    // and the year 2020 differ from what a new mandate gets: the 1 in the copy must come from the
    // original, and today's date cannot.
    f->Actualizar();
    alMostrarse<TFormClienteMandato>([](TFormClienteMandato &d) {
        EXPECT_EQ(d.Mas->FieldByName("IDTipoMandato").AsInteger(), 1);
        EXPECT_EQ(d.Mas->FieldByName("NumeroCuenta").AsString(), test::kIbanPrueba);
        EXPECT_EQ(d.Mas->FieldByName("FechaMandato").AsDate(), QDate::currentDate());
        d.ButtonAceptar->click();
    });
    f->findChild<ui::Action *>("ActionMandatoDuplicar")->trigger();
    espera();
    EXPECT_EQ(f->PageControlDet->tabText(1), "&2 Mandatos bancarios (2)");
    EXPECT_EQ(CuentaFilas("CliMan", "IDTipoMandato = 1"), 2);
}

TEST_P(FormClienteMandatoTest, CapturaDelDialogo)
{
    const int cli = test::cliente({.apellidos = "García López", .nombre = "Ana"});
    const int id = test::mandato({.cliente = cli, .titular = "Ana García López"});
    TFormClienteMandato d;
    ASSERT_TRUE(d.Abrir(id));
    d.show();
    espera();
    const QString dirShots = QApplication::applicationDirPath() + "/../shots";
    QDir().mkpath(dirShots);
    const QImage img = d.grab().toImage();
    EXPECT_FALSE(img.isNull());
    // The dialog is drawn under each dialect, but one of them writes the picture, so runs do not
    // overwrite each other's file.
    if (GetParam() == db::Dialect::SQLite)
        EXPECT_TRUE(img.save(dirShots + "/FormClienteMandato.png"));
}

TRAMONTA_APP_TEST_SUITE(FormClienteMandatoTest);

} // namespace
