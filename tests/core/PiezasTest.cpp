/*
 * Tests the functions that join the parts of an address, a town, phone numbers or a code with its
 * name into one line, leaving out blank parts together with their label and separator.
 */
#include "core/Piezas.h"

#include <gtest/gtest.h>

namespace {

TEST(Piezas, SoloLasPiezasConValorConSusRotulos)
{
    struct Caso
    {
        QString via, direccion, postal, poblacion, provincia, tlf, fax;
        QString lineaDireccion, lineaPoblacion, telefonos;
    };
    // A single space counts as no value. In the third case the line starts at "Mayor 1", and "Fax
    // 911" stands without the two-space separator because the Tlf part is gone.
    const Caso casos[] = {
        {"CL", "Mayor 1", "28001", "Madrid", "Madrid", "910", "911", "CL Mayor 1",
         "28001 Madrid (Madrid)", "Tlf 910  Fax 911"},
        {"", "", "", "", "", "", "", "", "", ""},
        {" ", "Mayor 1", "", "Madrid", "", "", "911", "Mayor 1", "Madrid", "Fax 911"},
        {"CL", "", "28001", "", "Madrid", "910", " ", "CL", "28001 (Madrid)", "Tlf 910"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.lineaPoblacion.toStdString());
        EXPECT_EQ(UneDireccion(c.via, c.direccion), c.lineaDireccion);
        EXPECT_EQ(UnePoblacion(c.postal, c.poblacion, c.provincia), c.lineaPoblacion);
        EXPECT_EQ(UnePiezas({ConRotulo("Tlf ", c.tlf), ConRotulo("Fax ", c.fax)}, "  "),
                  c.telefonos);
    }
    EXPECT_EQ(UnePiezas({"Ana", "", "B1"}, " \u00B7 "), "Ana \u00B7 B1");
    EXPECT_EQ(UnePiezas({"", "  "}, " \u00B7 "), "");
}

TEST(Piezas, UnCodigoCeroNoEsNadie)
{
    // A zero code, as number or text, is dropped like a null or empty one while the name stays.
    // "A7" must be kept, so a plain conversion to a number, which gives 0 for it, cannot decide.
    const std::vector<std::tuple<QVariant, QString, QString>> casos{
        {2, "Ana Ruiz", "2 Ana Ruiz"},
        {0, "", ""},
        {QVariant(), "", ""},
        {"0", "", ""},
        {"", "Ana Ruiz", "Ana Ruiz"},
        {0, "Sin asignar", "Sin asignar"},
        {7, "", "7"},
        {"A7", "Taller", "A7 Taller"},
    };
    for (const auto &[codigo, nombre, texto] : casos)
        EXPECT_EQ(CodigoYNombre(codigo, nombre), texto) << codigo.toString().toStdString();
}

} // namespace
