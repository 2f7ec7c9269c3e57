#include "messaging/merge/Combina.h"
#include "core/DApp.h"
#include "messaging/DDoc.h"
#include "platform/db/Database.h"
#include "platform/docx/Docx.h"
#include "support/AppTest.h"
#include "support/PlantillaDocx.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class Combina : public test::AppTest
{
};

// A policy's template merges the policy and its holder; a claim field is not available in a
// policy's merge and stops the merge; the group copy shows the field names.
TEST_P(Combina, PolicyTemplateMergesAndAClaimFieldIsRefused)
{
    db::Database &b = DApp->Base();
    b.exec("INSERT INTO Cliente (Codigo, Cliente, Nombre, Apellidos) VALUES "
           "(3, 'Ruiz Luis', 'Luis', 'Ruiz')");
    b.exec("INSERT INTO Poliza (Codigo, Poliza, Tomador) VALUES (4, 'P-4', 3)");
    QTemporaryDir dir;
    const QString plantilla = dir.filePath("Renovacion.docx");
    test::escribeDocx(plantilla, test::parrafoDocx(test::campoDocx("CliNombre", "x", 0) +
                                                   test::campoDocx("polpoliza", "y", 1)));
    TDDoc ddoc;
    ddoc.Abre("Pol", "Codigo", 4);
    {
        docx::Documento d(plantilla);
        EXPECT_TRUE(CamposNoDisponibles(ddoc, d).isEmpty());
        CombinaDocumento(ddoc, d);
        EXPECT_EQ(test::textoDocx(d.GuardaComo(dir.filePath("00000001"))), "LuisP-4\n");
        MuestraNombresCampos(d);
        EXPECT_EQ(test::textoDocx(d.GuardaComo(dir.filePath("grupo"))), "CliNombrepolpoliza\n");
    }
    test::escribeDocx(plantilla, test::parrafoDocx(test::campoDocx("SinCodigo", "x", 0) +
                                                   test::campoDocx("CliNombre", "y", 1)));
    docx::Documento d(plantilla);
    EXPECT_EQ(CamposNoDisponibles(ddoc, d), QStringList({"SinCodigo"}));
    EXPECT_EQ(TextoNoCombinable(d.Nombre()),
              "El documento 'Renovacion.docx' no se puede combinar.\nAlgunos de los campos "
              "especificados no están disponibles. Verifique la composición del mismo.");
}

// A client whose name and note hold control characters still gets a letter every reader
// opens: what XML cannot carry is left out, the note's line break and tab stay.
TEST_P(Combina, ControlCharactersInTheDataLeaveTheLetterReadable)
{
    DApp->Base().exec("INSERT INTO Cliente (Codigo, Cliente, Nombre, Apellidos, Observaciones) "
                      "VALUES (3, 'Ruiz Luis', :n, :a, :o)",
                      {{"n", "Lu\x01is"}, {"a", " Ru\x0biz\x1f"}, {"o", "uno\r\ndos\ttres\x02"}});
    QTemporaryDir dir;
    const QString plantilla = dir.filePath("Carta.docx");
    test::escribeDocx(plantilla, test::parrafoDocx(test::campoDocx("CliNombre", "x", 0) +
                                                   test::campoDocx("CliApellidos", "y", 1) +
                                                   test::campoDocx("CliNota", "z", 2)));
    TDDoc ddoc;
    ddoc.Abre("Cli", "Codigo", 3);
    docx::Documento d(plantilla);
    CombinaDocumento(ddoc, d);
    EXPECT_EQ(test::textoDocx(d.GuardaComo(dir.filePath("Combinada"))),
              "Luis Ruizuno\ndos\ttres\n");
}

TRAMONTA_APP_TEST_SUITE(Combina);

} // namespace
