// The shared rules of sub-accounts: the typing shorthand and the next free code, the monthly
// balances, amount formulas, the replacement of a sub-account in every line and the
// sub-account window's settings file.

#include "accounting/core/Subcuentas.h"
#include "accounting/core/DCnt.h"
#include "accounting/core/FormDlgSubcuentaSustituir.h"
#include "platform/db/Errors.h"
#include "support/ContabilidadFixture.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Checks the sub-account rules in two parts: functions that work on plain values or on a settings
// file, and functions that need the accounting database. For the second part the helpers Subcuenta
// and Asiento write accounts and entries directly, adding each line to the monthly totals as well,
// so that a replacement can be checked in the lines and in the totals. The dialog is then driven
// through its edit fields, with the answer to its question prepared beforehand.
TEST(Subcuentas, Abreviatura)
{
    // A dash is filled with zeros up to the level: 430-5 at 10 is 430, six zeros and 5, and at 8
    // it is 430, four zeros and 5. Without a dash a short code is filled so that it ends in 1. A
    // complete code and an empty text come back unchanged.
    const struct
    {
        const char *texto;
        int nivel;
        const char *esperado;
    } casos[] = {{"430-5", 10, "4300000005"},      {"43-15", 10, "4300000015"},
                 {"4300", 10, "4300000001"},       {"43", 10, "4300000001"},
                 {"5720000001", 10, "5720000001"}, {"", 10, ""},
                 {"430-5", 8, "43000005"}};
    for (const auto &k : casos)
        EXPECT_EQ(CompletaSubcuenta(k.texto, k.nivel), QString::fromLatin1(k.esperado)) << k.texto;
    // The replacement dialog always fills to ten characters.
    EXPECT_EQ(ExpandeGuion("430-1", 10), "4300000001");
    // The part before the dash may have any of these lengths; here four digits and two leave room
    // for four zeros.
    EXPECT_EQ(ExpandeGuion("5720-12", 10), "5720000012");
    EXPECT_EQ(ExpandeGuion("4300000001", 10), "4300000001");
}

TEST(Subcuentas, SaldosAcumulados)
{
    Meses d{}, h{};
    // Index 0 is the first month. The third month gives 8 - 3 = 5 by itself and 10 + 5 = 15
    // accumulated; the second has no movement, so it shows 0 in both modes although 10 is carried
    // through it.
    d[0] = Money::fromInt(10);
    d[2] = Money::fromInt(8);
    h[2] = Money::fromInt(3);
    const Meses simple = SaldosMensuales(d, h, false);
    const Meses acum = SaldosMensuales(d, h, true);
    EXPECT_EQ(simple[0], Money::fromInt(10));
    EXPECT_EQ(simple[1], Money());
    EXPECT_EQ(simple[2], Money::fromInt(5));
    // A month without movement shows 0 while the running balance goes on.
    EXPECT_EQ(acum[0], Money::fromInt(10));
    EXPECT_EQ(acum[1], Money());
    EXPECT_EQ(acum[2], Money::fromInt(15));
    EXPECT_EQ(acum[3], Money());
}

TEST(Subcuentas, Formulas)
{
    // Gives the value of a reference Ln: L1 is 100 and L2 is 200, so L2/4 is 50 and 1000-L1-50 is
    // 850.
    const auto linea = [](int n) { return Money::fromInt(n * 100); };
    // Operations apply from left to right without precedence: 10+5*2 is (10+5)*2 = 30, not 20. The
    // comma is the decimal sign.
    const struct
    {
        const char *formula;
        double esperado;
    } casos[] = {{"10+5*2", 30},      {"100*0,21", 21}, {"L2/4", 50},
                 {"1000-L1-50", 850}, {"7", 7},         {"2,5*2", 5}};
    for (const auto &k : casos)
        EXPECT_EQ(EvaluaFormula(k.formula, linea), Money::fromDouble(k.esperado)) << k.formula;
    // An unknown word, an operator with nothing after it and one with nothing before it raise an
    // error instead of counting as 0.
    for (const char *mala : {"10+abc", "10+", "*3"})
        EXPECT_THROW(EvaluaFormula(mala, linea), db::Error) << mala;
}

TEST(Subcuentas, OpcionesDelArchivo)
{
    QTemporaryDir dir;
    const QString ruta = dir.filePath("registro.ini");
    // Absent file or values: 0.
    TOpcionesSubCuenta o = LeeOpcionesSubCuenta(ruta);
    EXPECT_EQ(o.Orden, 0);
    EXPECT_EQ(o.Poblacion, 0);
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One good value beside a bad one: the bad one falls back to 0 alone and Orden is still read.
    f.write("[Software\\Vorblane\\tramonta\\SubCuenta]\nOrden=2\nPoblacion=x7\n");
    f.close();
    o = LeeOpcionesSubCuenta(ruta);
    EXPECT_EQ(o.Orden, 2);
    EXPECT_EQ(o.Poblacion, 0); // not a number
}

// Writes accounts and entries straight into the company's tables, without going through the
// program's windows.
class SubcuentasDbTest : public test::ContabilidadFixture
{
protected:
    void Subcuenta(const QString &cuenta, const QString &titulo = QStringLiteral("Sub"))
    {
        // Deleting first lets a code be set whether or not it is already in the chart. Aux = 1
        // makes it an account that takes postings.
        dbemp().exec("DELETE FROM Cuenta WHERE Cuenta = :c", {{":c", cuenta}});
        dbemp().exec("INSERT INTO Cuenta (Cuenta, Titulo, Aux) VALUES (:c, :t, 1)",
                     {{":c", cuenta}, {":t", titulo}});
    }
    // An entry with its lines, the totals as the lines give them.
    void Asiento(int codigo, int numero, const QDate &fecha,
                 const std::vector<std::tuple<QString, double, double>> &lineas)
    {
        dbemp().exec("INSERT INTO Asi (Codigo, Asiento, Tipo, Fecha, Titulo) VALUES (:c, :n, "
                     "'N', :f, 'Prueba')",
                     {{":c", codigo}, {":n", numero}, {":f", fecha}});
        for (const auto &[cuenta, d, h] : lineas) {
            // In this table the column Asiento holds the Codigo of the header, not its visible
            // number.
            dbemp().exec("INSERT INTO Asiento (Asiento, Fecha, Cuenta, Concepto, D, H) VALUES "
                         "(:a, :f, :c, 'x', :d, :h)",
                         {{":a", codigo}, {":f", fecha}, {":c", cuenta}, {":d", d}, {":h", h}});
            // The totals by month are stored apart from the lines, and they are what Debe and
            // Haber are compared with.
            SumaSaldoMes(dbemp(), cuenta, fecha, Euros(d), Euros(h), 1);
        }
    }
};

TEST_P(SubcuentasDbTest, CodigoDeNuevaSubcuenta)
{
    Subcuenta("4300000001");
    Subcuenta("4300000015");
    Subcuenta("4300000021");
    // Belongs to 431, so it must not affect the next code of 4300. There the highest is 21, which
    // gives 22, also for 43-15, since 4300000015 is taken.
    Subcuenta("4310000009");
    const struct
    {
        const char *texto, *esperado;
    } casos[] = {{"430-5", "4300000005"},
                 {"4300", "4300000022"}, // taken: the one after the highest of 4300
                 {"43-15", "4300000022"},
                 {"4400000001", "4400000001"},
                 {"5720000003", "5720000003"}};
    for (const auto &k : casos)
        EXPECT_EQ(CodigoNuevaSubcuenta(dbemp(), k.texto, 10), QString::fromLatin1(k.esperado))
            << k.texto;
}

TEST_P(SubcuentasDbTest, SustituyeLineasYSaldos)
{
    Subcuenta("4300000001");
    Subcuenta("4300000002");
    Subcuenta("5720000001");
    // The opening entry and a normal one, in two months.
    Asiento(1, 1, Fecha(1, 1), {{"4300000001", 100, 0}, {"5720000001", 0, 100}});
    Asiento(2, 2, Fecha(3, 5), {{"5720000001", 40, 0}, {"4300000001", 0, 40}});
    Asiento(3, 3, Fecha(3, 9), {{"4300000002", 7, 0}, {"5720000001", 0, 7}});
    // Two lines change: the debit of 100 in entry 1 and the credit of 40 in entry 2.
    EXPECT_EQ(SustituyeSubcuenta(dbemp(), "4300000001", "4300000002"), 2);
    EXPECT_EQ(dbemp().scalar("SELECT COUNT(*) FROM Asiento WHERE Cuenta = '4300000001'").toInt(),
              0);
    EXPECT_EQ(Debe("4300000001", 1), Money());
    EXPECT_EQ(Haber("4300000001", 3), Money());
    // The 100 and the 40 arrive in their own months, and the 7 that the target already had in
    // March stays.
    EXPECT_EQ(Debe("4300000002", 1), Euros(100));
    EXPECT_EQ(Debe("4300000002", 3), Euros(7));
    EXPECT_EQ(Haber("4300000002", 3), Euros(40));
    ExpectTodosCuadran();
}

TEST_P(SubcuentasDbTest, DialogoDeSustitucion)
{
    Subcuenta("4300000001");
    Subcuenta("4300000002");
    // Exists in the chart but does not take postings, so the dialog must report 430-3 as not
    // existing.
    dbemp().exec("INSERT INTO Cuenta (Cuenta, Titulo, Aux) VALUES ('4300000003', 'Grupo', 0)");
    TFormDlgSubcuentaSustituir d;
    const struct
    {
        const char *origen, *destino, *mensaje;
    } casos[] = {
        {"430-1", "4300000001", "Subcuenta origen y subcuenta destino han de ser diferentes."},
        {"430-3", "430-2", "Subcuenta origen no existe."},
        {"430-1", "430-9", "Subcuenta destino no existe."},
        {"430-1", "430-2", "Proceso finalizado correctamente."}};
    for (const auto &k : casos) {
        mensajes.clear();
        // Set again in each round, because a case refused before the question leaves its answer
        // unused.
        respuestas = {ui::Yes};
        d.EditOrigen->setText(k.origen);
        d.EditDestino->setText(k.destino);
        d.Sustituir();
        ASSERT_FALSE(mensajes.empty()) << k.origen;
        EXPECT_EQ(mensajes.back().text, QString::fromUtf8(k.mensaje)) << k.origen;
    }
    // The field ends up showing the full code in place of the shorthand typed.
    EXPECT_EQ(d.EditOrigen->text(), "4300000001");
}

TRAMONTA_APP_TEST_SUITE(SubcuentasDbTest);

} // namespace
