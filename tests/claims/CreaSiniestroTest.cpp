// A claim opened from its policy: what it takes from the policy, its insured object and its
// habitual driver, by the product's kind.

#include "core/DApp.h"
#include "support/AppTest.h"
#include "support/DatosRecibos.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

class CreaSiniestroTest : public test::AppTest
{
protected:
    // A policy of a product of that kind, with an insured object at an address and a
    // habitual driver (0: none).
    int poliza(const QString &tipo, bool conductor, bool conObjeto = true,
               const QDate &nacimiento = QDate(1980, 5, 6))
    {
        test::DatosRecibos d;
        const int cia = d.compania();
        const int ramo = tipo.isEmpty() ? 0 : d.producto({.compania = cia, .tipo = tipo});
        const int tomador = d.cliente("TOMADOR");
        const int sub = d.subagente();
        const int pol = d.poliza(
            {.compania = cia, .ramo = ramo, .tomador = tomador, .subAgente = sub, .inspector = 4});
        int objeto = 0;
        if (conObjeto) {
            propietario = d.cliente("PROPIETARIO");
            objeto = ++objetos;
            d.inserta("Patrimo", {{"IDPatrimonio", objeto},
                                  {"IDCliente", tomador},
                                  {"IDPropietario", propietario},
                                  {"Patrimonio", "Turismo gris"},
                                  {"MatRef", "1234-BCD"},
                                  {"Via", "CL"},
                                  {"Direccion", "Mayor 1"},
                                  {"Postal", "28001"},
                                  {"IDPais", 1},
                                  {"IDProvincia", 28},
                                  {"IDPoblacion", 280}});
        }
        int hab = 0;
        if (conductor) {
            hab = d.cliente("CONDUCTOR");
            DApp->Base().exec(
                "UPDATE Cliente SET Nombre = 'Ana', Apellidos = 'Gil Pérez', Nif = '12345678Z', "
                "Via = 'AV', Direccion = 'Sol 2', Postal = '08001', Poblacion = 80, Provincia = 8, "
                "IDPais = 1, Telefono1 = '600000000', FechaNac = :n, FechaCar = :c, "
                "TipoCarnet = 'B' WHERE Codigo = :h",
                {{"n", nacimiento.isValid() ? QVariant(nacimiento) : QVariant()},
                 {"c", QDate(2000, 1, 2)},
                 {"h", hab}});
        }
        DApp->Base().exec("UPDATE Poliza SET IDPatrimonio = :o, ConHab = :h, Proveedor = 7 "
                          "WHERE Codigo = :p",
                          {{"o", objeto}, {"h", hab}, {"p", pol}});
        return pol;
    }
    QVariant lee(int c, const char *campo)
    {
        return test::DatosRecibos().lee("Siniestr", c, QString::fromLatin1(campo));
    }
    int propietario = 0;
    int objetos = 0;
};

TEST_P(CreaSiniestroTest, TomaLaPolizaSuObjetoYSuConductorSegunElTipo)
{
    struct Caso
    {
        const char *nombre, *tipo;
        bool conductor, lugar;
    };
    // "D" takes the place from the object and never a driver; motor, and a product with no
    // kind, take the driver when there is one and leave the place to the user.
    for (const Caso &c : {Caso{"diversos con conductor", "D", true, true},
                          Caso{"autos con conductor", "A", true, false},
                          Caso{"autos sin conductor", "A", false, false},
                          Caso{"sin tipo de producto", "", true, false}}) {
        SCOPED_TRACE(c.nombre);
        const int pol = poliza(QString::fromLatin1(c.tipo), c.conductor);
        const int s = DApp->CreaSiniestro(pol);
        ASSERT_GT(s, 0);
        EXPECT_EQ(lee(s, "Poliza").toInt(), pol);
        EXPECT_EQ(lee(s, "Sit").toString(), "A");
        EXPECT_EQ(lee(s, "FecAlta").toDate(), QDate::currentDate());
        EXPECT_EQ(lee(s, "FecSin").toDate(), QDate::currentDate());
        EXPECT_EQ(lee(s, "Tipo").toString(), QString::fromLatin1(c.tipo));
        EXPECT_EQ(lee(s, "Riesgo").toString(), "Turismo gris");
        EXPECT_EQ(lee(s, "MatRef").toString(), "1234-BCD");
        EXPECT_EQ(lee(s, "Propietario").toInt(), propietario);
        EXPECT_EQ(lee(s, "Proveedor").toInt(), 7);
        EXPECT_EQ(lee(s, "Inspector").toInt(), 4);
        EXPECT_EQ(lee(s, "Clave").toInt(), 0);
        EXPECT_FALSE(lee(s, "Lesion").toBool());
        EXPECT_EQ(lee(s, "Direccion").toString(), c.lugar ? "Mayor 1" : "");
        EXPECT_EQ(lee(s, "Postal").toString(), c.lugar ? "28001" : "");
        EXPECT_EQ(lee(s, "Poblacion").toInt(), c.lugar ? 280 : 0);
        EXPECT_EQ(lee(s, "Provincia").toInt(), c.lugar ? 28 : 0);
        const bool driver = c.conductor && !c.lugar;
        EXPECT_EQ(lee(s, "NifCond").toString(), driver ? "12345678Z" : "");
        EXPECT_EQ(lee(s, "ApeCond").toString(), driver ? "Gil Pérez" : "");
        EXPECT_EQ(lee(s, "TlfCOnd").toString(), driver ? "600000000" : "");
        EXPECT_EQ(lee(s, "PobCond").toInt(), driver ? 80 : 0);
        EXPECT_EQ(lee(s, "NacCond").toDate(), driver ? QDate(1980, 5, 6) : QDate());
        EXPECT_EQ(lee(s, "TipCarCond").toString(), driver ? "B" : "");
    }
}

TEST_P(CreaSiniestroTest, CodigosFechasVaciasYPolizaInexistente)
{
    // The first claim is number 1, the next follows it.
    const int pol = poliza("A", true, false, QDate());
    EXPECT_EQ(DApp->CreaSiniestro(pol), 1);
    EXPECT_EQ(DApp->CreaSiniestro(pol), 2);
    // No insured object: no risk, no plate, no owner; an unknown birth date stays empty.
    EXPECT_EQ(lee(1, "Riesgo").toString(), "");
    EXPECT_EQ(lee(1, "Propietario").toInt(), 0);
    EXPECT_TRUE(lee(1, "NacCond").isNull());
    EXPECT_EQ(lee(1, "CarCond").toDate(), QDate(2000, 1, 2));
    // A code that names no policy creates nothing.
    EXPECT_EQ(DApp->CreaSiniestro(9999), 0);
    EXPECT_EQ(DApp->CuentaRegistros("Siniestr", "Poliza", 9999), 0);
}

TRAMONTA_APP_TEST_SUITE(CreaSiniestroTest);

} // namespace
