// Renumbering the entries by date and rebuilding the monthly totals from the lines.

#include "accounting/core/DCnt.h"
#include "accounting/core/FormRenAsiento.h"
#include "support/ContabilidadFixture.h"

#include <gtest/gtest.h>

namespace {

class FormRenAsientoTest : public test::ContabilidadFixture
{
protected:
    // A header with one line.
    void Entrada(int numero, const QDate &fecha, const QString &cuenta = "5700000001", double d = 0,
                 double h = 0)
    {
        db::Database &b = Libros();
        b.exec("INSERT INTO Asi (Asiento, Tipo, Fecha, Titulo) VALUES (:n, 'N', :f, :t)",
               {{":n", numero}, {":f", fecha}, {":t", QString::number(numero)}});
        b.exec("INSERT INTO Asiento (Asiento, Fecha, Cuenta, Concepto, D, H) VALUES (:a, :f, :c, "
               "'x', :d, :h)",
               {{":a", b.lastInsertId()}, {":f", fecha}, {":c", cuenta}, {":d", d}, {":h", h}});
    }
    // "title:number" in date order.
    QStringList Numeros()
    {
        QStringList out;
        for (const auto &r :
             Libros().select("SELECT Titulo, Asiento FROM Asi ORDER BY Fecha, Codigo").rows)
            out << r.value(0).toString() + ":" + r.value(1).toString();
        return out;
    }
};

TEST_P(FormRenAsientoTest, RenumbersByDateKeepingTheOpeningEntry)
{
    Entrada(7, Fecha(1, 5));
    Entrada(1, Fecha(6, 1)); // an opening entry out of place keeps its number
    Entrada(3, Fecha(3, 2));
    Entrada(9, Fecha(1, 5));

    // A closed year keeps its numbers.
    DatosEjercicio.Sit = QStringLiteral("C");
    EXPECT_FALSE(TFormRenAsiento().Renumerar());
    EXPECT_EQ(Numeros(), (QStringList{"7:7", "9:9", "3:3", "1:1"}));
    DatosEjercicio.Sit = QStringLiteral("A");

    EXPECT_TRUE(TFormRenAsiento().Renumerar());
    EXPECT_EQ(Numeros(), (QStringList{"7:2", "9:3", "3:4", "1:1"}));
    EXPECT_EQ(Textos(),
              (QStringList{"No se pueden renumerar los asientos del ejercicio 2025: el ejercicio "
                           "está cerrado.",
                           "Proceso finalizado correctamente."}));
    EXPECT_EQ(mensajes.front().icon, ui::Icon::Error);
}

TEST_P(FormRenAsientoTest, RebuildsTheMonthlyTotalsFromTheLines)
{
    Entrada(2, Fecha(3, 2), "5700000001", 10.005);
    Entrada(3, Fecha(3, 9), "5700000001", 0.01);
    Entrada(4, Fecha(3, 9), "5700000001", 0.01);
    Entrada(5, Fecha(8, 1), "5720000001", 0, 4.5);
    Entrada(6, Fecha(8, 1), "9999999999", 7); // not in the chart: left out
    Libros().exec("UPDATE Cuenta SET D3 = 999, H12 = 5, D = 3 WHERE Cuenta = '5700000001'");

    // A closed year's totals change by no tool: closed elsewhere after this workstation opened
    // it, the year is read again in the unit and refused, as an error that names it.
    PonSituacion(kAnio, QStringLiteral("C"));
    EXPECT_FALSE(TFormCtaActSaldo().Actualizar());
    EXPECT_EQ(Debe("5700000001", 3), Euros(999));
    EXPECT_EQ(Haber("5700000001", 12), Euros(5));
    EXPECT_EQ(Textos(), QStringList{"No se pueden actualizar los saldos del ejercicio 2025: el "
                                    "ejercicio está cerrado."});
    EXPECT_EQ(mensajes.front().icon, ui::Icon::Error);
    PonSituacion(kAnio, QStringLiteral("A"));
    mensajes.clear();

    EXPECT_TRUE(TFormCtaActSaldo().Actualizar());
    EXPECT_EQ(Textos(), QStringList{"Proceso finalizado correctamente."});
    // Each line in cents first: 10.01 + 0.01 + 0.01.
    EXPECT_EQ(Debe("5700000001", 3), Euros(10.03));
    EXPECT_TRUE(Haber("5700000001", 12).isZero());
    EXPECT_EQ(Haber("5720000001", 8), Euros(4.5));
    EXPECT_EQ(CampoCuenta("5700000001", "D").toDouble(), 3.0);

    // In pesetas each 0.01 is 2 pts and 10.005 is 1665 pts: 1669 pts back in euros.
    RecalculaSaldos(dbemp(), true);
    EXPECT_EQ(Debe("5700000001", 3), Money::fromRaw(100300)); // 10.030
}

TRAMONTA_APP_TEST_SUITE(FormRenAsientoTest);

} // namespace
