#pragma once
// Fixture of the tests that post: AppTest plus the working fiscal year (automatic set of
// kAnio, PGC 2008 PYMES chart, the default posting accounts) and the posting module DCnt
// open on it.
//
//   class MiTest : public test::ContabilidadFixture {};
//   TEST_P(MiTest, Algo) {
//       Compania(12, "Aseguradora Norte");  Subagente(5, "Luis Pérez");
//       ASSERT_FALSE(cnt().ContabilizaRecibo(1, 12, 0, 5, 0, Fecha(3, 15), Euros(100), false,
//       false)); cnt().ConfirmaApuntes(); auto a = Asiento("SRC", 1);        // read back through a
//       connection of its own EXPECT_EQ(a->lineas.size(), 2u); ExpectTodosCuadran();
//   }
//   TRAMONTA_APP_TEST_SUITE(MiTest);
//
// Reads go through connections of their own, so they see what was committed.

#include "AppTest.h"
#include "core/DApp.h"
#include "platform/db/Errors.h"
#include "platform/sys/Money.h"

#include <QDate>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class TDCnt;

namespace test {

class ContabilidadFixture : public AppTest
{
protected:
    static constexpr int kAnio = 2025;

    ContabilidadFixture();
    ~ContabilidadFixture() override; // where TDCnt is whole

    void SetUp() override;
    void TearDown() override;

    TDCnt &cnt() { return *m_cnt; }
    db::Database &dbemp() { return *m_dbemp; }

    // Another automatic set (same chart, prefixes copied from the earliest set).
    void CreaEjercicio(int anio);
    // Closes ("C") or opens ("A") a set.
    void PonSituacion(int anio, const QString &sit);

    // Parties with the fields a sub-account copies.
    void Compania(int codigo, const QString &nombre,
                  const QString &cif = QStringLiteral("A11111111"));
    void Proveedor(int codigo, const QString &nombre, const QString &persona = {});
    void Subagente(int codigo, const QString &nombre, const QString &persona = {});
    // A sub-account of the chart, made anew ("Subcuenta <c>" unless titulo says otherwise).
    void Subcuenta(const QString &cuenta, const QString &titulo = {});
    // The invoices' posting settings: treasury 5720000001, sales 7000000001, purchases
    // 6000000001, VAT 21 %, euros.
    void AjustesFacturas();
    // The users "Supervisor" (1) and "Luis" (2), Luis at work; TearDown puts nobody back.
    void TrabajaLuis();

    static QDate Fecha(int mes, int dia, int anio = kAnio) { return QDate(anio, mes, dia); }
    static Money Euros(double v) { return Money::fromDouble(v); }

    struct Linea
    {
        qint64 codigo = 0;
        QDate fecha;
        QString cuenta, concepto, doc;
        Money d, h;
    };
    struct Asiento_
    {
        qint64 codigo = 0;
        int numero = 0;
        QString tipo, titulo;
        QDate fecha;
        std::vector<Linea> lineas; // in line order
    };
    // The committed entry of a document in a year's books; none when absent.
    std::optional<Asiento_> Asiento(const QString &td, int nd, int anio = kAnio);
    int CuentaAsientos(const QString &td, int nd, int anio = kAnio);
    // Rows of the year's header and line tables.
    int Cabeceras(int anio = kAnio);
    int Lineas(int anio = kAnio);
    // Monthly totals of an account (zero when absent).
    Money Debe(const QString &cuenta, int mes, int anio = kAnio);
    Money Haber(const QString &cuenta, int mes, int anio = kAnio);
    bool ExisteCuenta(const QString &cuenta, int anio = kAnio);
    QVariant CampoCuenta(const QString &cuenta, const QString &campo, int anio = kAnio);
    // Every entry of the year balances, and the monthly totals of every account equal the
    // sums of its lines per month.
    void ExpectTodosCuadran(int anio = kAnio);

    // A connection of its own on a year's automatic set.
    db::Database &Libros(int anio = kAnio);

    // Texts of the boxes shown so far.
    QStringList Textos() const;

private:
    std::unique_ptr<db::Database> m_dbemp;
    std::unique_ptr<TDCnt> m_cnt;
    std::map<int, std::unique_ptr<db::Database>> m_lectores;
};

} // namespace test
