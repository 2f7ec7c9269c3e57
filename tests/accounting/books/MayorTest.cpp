// The ledger's accounts and extract (no balance brought forward, running or per line, date then
// entry order) and the summary journal's periods, levels and split rows, with their reports.

#include "accounting/books/Mayor.h"
#include "accounting/books/FormDiaResumen.h"
#include "accounting/books/FormMayor.h"
#include "accounting/core/DCnt.h"
#include "core/Ejercicio.h"
#include "core/Moneda.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/report/PreparedReport.h"
#include "support/ContabilidadFixture.h"
#include "support/VentanasTest.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Writes a year of five balanced entries before each test. The expected figures are worked out
// from these exact amounts, so changing an entry means working them out again.
class MayorTest : public test::ContabilidadFixture
{
protected:
    void SetUp() override
    {
        ContabilidadFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char *c :
             {"4300000001", "4300000002", "5720000001", "7000000001", "1000000001"}) {
            // A chart row with the same code is replaced, so the title is the one that the level
            // 12 check expects.
            dbemp().exec("DELETE FROM Cuenta WHERE Cuenta = :c", {{":c", QString::fromLatin1(c)}});
            dbemp().exec("INSERT INTO Cuenta (Cuenta, Titulo, Aux) VALUES (:c, :t, 1)",
                         {{":c", QString::fromLatin1(c)},
                          {":t", QStringLiteral("Cuenta ") + QString::fromLatin1(c)}});
        }
        // Opening (1), February and March sales, two March entries on one date entered out
        // of number order, and a closing entry (9) dated 31 December.
        Entrada(1, 1, Fecha(1, 1), {{"5720000001", 1000, 0}, {"1000000001", 0, 1000}});
        Entrada(2, 2, Fecha(2, 15), {{"4300000001", 100, 0}, {"7000000001", 0, 100}});
        // Codigo 3 carries number 4 and Codigo 4 carries number 3, so taking the key for the
        // number, or the reverse, shows up in the tests.
        Entrada(3, 4, Fecha(3, 10), {{"4300000002", 60, 0}, {"7000000001", 0, 60}});
        Entrada(4, 3, Fecha(3, 10), {{"5720000001", 100, 0}, {"4300000001", 0, 100}});
        Entrada(5, 9, Fecha(12, 31), {{"1000000001", 1000, 0}, {"5720000001", 0, 1000}});
        EjercicioAbierto.AA = 1;
        // 9 is the entry's number; its Codigo is 5. Only the open year in memory is changed here,
        // not its Empresa row.
        EjercicioAbierto.AC = 9;
    }
    struct L
    {
        const char *cuenta;
        double d, h;
    };
    // Lines hang from their entry by Codigo, while the number goes only into Asi and into the text
    // of each line. Nothing here checks that the lines balance, so the caller must see to it.
    void Entrada(int codigo, int numero, const QDate &fecha, std::initializer_list<L> lineas)
    {
        dbemp().exec("INSERT INTO Asi (Codigo, Asiento, Tipo, Fecha, Titulo) VALUES (:c, :n, "
                     "'N', :f, 'Prueba')",
                     {{":c", codigo}, {":n", numero}, {":f", fecha}});
        for (const L &l : lineas)
            dbemp().exec("INSERT INTO Asiento (Asiento, Fecha, Cuenta, Concepto, D, H) VALUES "
                         "(:a, :f, :c, :con, :d, :h)",
                         {{":a", codigo},
                          {":f", fecha},
                          {":c", QString::fromLatin1(l.cuenta)},
                          {":con", QStringLiteral("Asiento %1").arg(numero)},
                          {":d", l.d},
                          {":h", l.h}});
    }
    // Deleted together with its PDFs when the fixture is destroyed.
    QTemporaryDir m_dir;
};

TEST_P(MayorTest, CuentasYExtracto)
{
    const TMayor mayor(dbemp());
    TSeleccionMayor s;
    s.desde = Fecha(3, 1);
    // The range takes in both customers and the bank and leaves out 1000000001 and 7000000001. No
    // end date is set, so the closing entry counts too: 100 - 1000 gives the bank's -900.
    s.cuentaD = "4300000000";
    s.cuentaA = "5799999999";
    const auto cuentas = mayor.Cuentas(s);
    ASSERT_EQ(cuentas.size(), 3u);
    EXPECT_EQ(cuentas[0].Cuenta, "4300000001");
    EXPECT_EQ(cuentas[0].S, Euros(-100)); // February's debit is not brought forward
    EXPECT_EQ(cuentas[2].Cuenta, "5720000001");
    EXPECT_EQ(cuentas[2].S, Euros(-900));

    // Running balance, same date in entry-number order, the last equal to the account's.
    struct Caso
    {
        bool acumulado;
        // From March the bank has a debit of 100 and a credit of 1000: running, that gives 100 and
        // -900; line by line, 100 and -1000.
        std::vector<double> saldos;
    } casos[] = {{true, {100, -900}}, {false, {100, -1000}}};
    for (const Caso &k : casos) {
        s.acumulado = k.acumulado;
        const auto ext = mayor.Extracto("5720000001", s);
        ASSERT_EQ(ext.size(), 2u);
        EXPECT_EQ(ext[0].Asiento, 3);
        for (size_t i = 0; i < ext.size(); ++i)
            EXPECT_EQ(ext[i].S, Euros(k.saldos[i])) << k.acumulado;
    }
    s.desde = {};
    // An empty start date sets no lower limit, so February's entry comes in. 7000000001 is outside
    // the account range of the selection, which therefore does not restrict an extract asked for
    // by account.
    const auto ext = mayor.Extracto("7000000001", s);
    ASSERT_EQ(ext.size(), 2u);
    EXPECT_EQ(ext[0].Asiento, 2);
    EXPECT_EQ(ext[1].Asiento, 4);

    // The window runs it into MayExt and prints every sub-account.
    TFormMayor w;
    s.acumulado = true;
    s.desde = Fecha(3, 1);
    ASSERT_TRUE(w.Consulta(s));
    EXPECT_TRUE(w.BitBtnEnviar->isEnabled());
    // The extract follows the account cursor: on the last account, 5720000001, it stands on its
    // first line, and its last line repeats the account's own balance.
    w.Cuentas().Last();
    EXPECT_EQ(w.Ext().FieldByName("S").AsMoney(), Euros(100));
    w.Ext().Last();
    EXPECT_EQ(w.Ext().FieldByName("S").AsMoney(), w.Cuentas().FieldByName("S").AsMoney());
    TQRMay r(dbemp(), s);
    r.prepare()->writePdf(m_dir.filePath("mayor.pdf"));
    const QString t = test::textoPdf(m_dir.filePath("mayor.pdf"));
    EXPECT_TRUE(t.contains("4300000002")) << t.toStdString();
    EXPECT_TRUE(t.contains("Fecha: 01/03/2025"));
    EXPECT_TRUE(t.contains("saldo acumulado"));
    s.cuentaD = "6";
    s.cuentaA = "6999999999";
    EXPECT_FALSE(w.Consulta(s));
    EXPECT_EQ(mensajes.back().text, "No se han encontrado Asientos");
}

TEST_P(MayorTest, DiarioResumenPorPeriodos)
{
    TFormDiaResumen w;
    TSeleccionDiaRes s;
    // The level is the number of leading digits kept, so 4300000001 is summed under 430.
    s.nivel = 3;
    w.Calcula(s);
    // Opening under "Apertura", not January.
    w.MuestraPeriodo(0);
    EXPECT_EQ(w.Res().RecordCount(), 2);
    EXPECT_EQ(w.Debe(), Euros(1000));
    w.MuestraPeriodo(1);
    EXPECT_EQ(w.Res().RecordCount(), 0);
    // March: 430 has both sums: its debit row, then its credit row.
    w.MuestraPeriodo(3);
    // Rows sort by side first and then by account. 430 has 60 of debit from one customer and 100
    // of credit from the other, and the two are not netted.
    QStringList filas;
    for (w.Res().First(); !w.Res().Eof(); w.Res().Next())
        filas << w.Res().FieldByName("DH").AsString() + w.Res().FieldByName("Cuenta").AsString();
    EXPECT_EQ(filas, (QStringList{"D430", "D572", "H430", "H700"}));
    EXPECT_EQ(w.Debe(), Euros(160));
    EXPECT_EQ(w.Haber(), Euros(160));
    // The closing entry dated 31 December goes under "Cierre".
    w.MuestraPeriodo(12);
    EXPECT_EQ(w.Res().RecordCount(), 0);
    w.MuestraPeriodo(14);
    EXPECT_EQ(w.Res().RecordCount(), 2);

    // Level 12 keeps whole codes and their titles.
    s.nivel = 12;
    w.Calcula(s);
    w.MuestraPeriodo(2);
    w.Res().First();
    EXPECT_EQ(w.Res().FieldByName("Titulo").AsString(), "Cuenta 4300000001");

    s.nivel = 3;
    // The report is handed the temporary database and not the window, so the rows are calculated
    // again at level 3 before it prints.
    w.Calcula(s);
    TQRDiaRes r(*db::Database::byName("DBTMP"), s);
    r.prepare()->writePdf(m_dir.filePath("diares.pdf"));
    const QString t = test::textoPdf(m_dir.filePath("diares.pdf"));
    EXPECT_TRUE(t.contains("Apertura")) << t.toStdString();
    EXPECT_TRUE(t.contains("Debe acumulado"));
    EXPECT_TRUE(t.contains("Cierre"));
    // Periods without rows take no page.
    EXPECT_EQ(r.prepared()->pageCount(), 4); // opening, February, March, closing

    TFormDiaResSeleccion d(dbemp(), s);
    d.EditNivel->setText("x");
    // The level is checked in done(), so calling it directly reaches the message without a click.
    d.done(QDialog::Accepted);
    EXPECT_EQ(mensajes.back().text, "Nivel desglose incorrecto.");
}

TRAMONTA_APP_TEST_SUITE(MayorTest);

} // namespace
