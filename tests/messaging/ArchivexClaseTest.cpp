// Document classes: names unique without regard to case or accents, the delete guard of a
// class in use; the pick lists of classes and link kinds.

#include "core/DApp.h"
#include "core/Permisos.h"
#include "messaging/FormClaseArchivex.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "support/VentanasTest.h"
#include "ui/FormLisBusca.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Starts each test with classes 1 (Pólizas) and 2 (Recibos), so the first class a test adds is
// expected to be number 3.
class ArchivexClaseTest : public test::AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        if (IsSkipped())
            return;
        test::permisos(kPermisoTotal, {130});
        for (auto [c, n] : {std::pair{1, "Pólizas"}, std::pair{2, "Recibos"}})
            DApp->Base().exec("INSERT INTO tblDocumentoClase (IDDocumentoClase, DocumentoClase) "
                              "VALUES (:c, :n)",
                              {{"c", c}, {"n", QString::fromUtf8(n)}});
    }
    // Saves a class through the form's own dataset: code 0 inserts a new row, another code locates
    // that row and edits it. A refused save is cancelled, which takes the dataset out of insert or
    // edit mode before the next case.
    bool guarda(TFormClaseArchivex &f, const QString &nombre, int codigo = 0)
    {
        if (codigo == 0) {
            f.Mas->Insert();
        } else {
            EXPECT_TRUE(f.Mas->Locate("IDDocumentoClase", codigo));
            f.Mas->Edit();
        }
        f.Mas->FieldByName("DocumentoClase").SetAsString(nombre);
        const bool ok = f.Guardar();
        if (!ok)
            f.Mas->Cancel();
        return ok;
    }
    // With no message yet it answers an empty text, so a comparison fails cleanly where back() on
    // an empty container would be undefined.
    QString ultimo() const { return mensajes.empty() ? QString() : mensajes.back().text; }
};

TEST_P(ArchivexClaseTest, NamesAreUniqueAndAClassInUseStays)
{
    TFormClaseArchivex f;
    f.Prepara(TFormMaestro::Modo::Lista);
    EXPECT_EQ(f.windowTitle(), "Archivex Clases de documentos");
    // The first two names differ from stored ones in capitals and the third also in its accent;
    // only Siniestros is new.
    for (auto [nombre, ok] : {std::pair{"RECIBOS", false}, std::pair{"pólizas", false},
                              std::pair{"Polizas", false}, std::pair{"Siniestros", true}}) {
        SCOPED_TRACE(nombre);
        EXPECT_EQ(guarda(f, QString::fromUtf8(nombre)), ok);
        if (!ok)
            EXPECT_EQ(ultimo(), "Ya existe una clase con ese nombre.");
    }
    // The highest number goes from 2 to 3: the three refused names left no row behind.
    EXPECT_EQ(DApp->Base().scalar("SELECT MAX(IDDocumentoClase) FROM tblDocumentoClase").toInt(),
              3);
    EXPECT_TRUE(guarda(f, "recibos", 2)); // itself in other letters
    EXPECT_FALSE(guarda(f, ""));
    EXPECT_EQ(ultimo(), "Falta indicar Nombre clase.");

    // One document of class 1 is enough to put that class in use.
    DApp->Base().exec("INSERT INTO tblDocumento (IDDocumento, IDDocumentoClase) VALUES (1, 1)");
    ASSERT_TRUE(f.Mas->Locate("IDDocumentoClase", 1));
    EXPECT_FALSE(f.Eliminar());
    EXPECT_EQ(ultimo(), "Operación cancelada. La clase seleccionada está relacionada con "
                        "registros en:\r\r\t· Documentos (Archivex).\r\rPara eliminar el registro "
                        "seleccionado, tendrá que eliminar primero los registros relacionados.");
    // Class 3 is the Siniestros added above, which no document uses. The answer to the
    // confirmation is queued before Eliminar asks for it.
    ASSERT_TRUE(f.Mas->Locate("IDDocumentoClase", 3));
    respuestas = {ui::Yes};
    EXPECT_TRUE(f.Eliminar());
    EXPECT_EQ(mensajes.back().text, "¿Eliminar Clase de documento?");
    EXPECT_EQ(DApp->CuentaRegistros("tblDocumentoClase", "IDDocumentoClase", 3), 0);
}

TEST_P(ArchivexClaseTest, PickListsOfClassesAndLinkKinds)
{
    // Kind 40 also begins with "Pól", so the search further down would find two rows if module 4
    // were not left out.
    DApp->Base().exec("INSERT INTO tblDocumentoEnlace (IDDocumentoEnlace, DocumentoEnlace, Modulo) "
                      "VALUES (40, 'Póliza externa', 4)");
    // By name (the mode shown first), then by number; an empty box and a number that is not
    // one are answered with messages.
    test::alMostrarse<TFormLisBusca>([this](TFormLisBusca &l) {
        EXPECT_EQ(l.windowTitle(), "Clases ARCHIVEX");
        EXPECT_EQ(l.ComboBoxMas->currentIndex(), 1);
        l.buscar();
        EXPECT_EQ(ultimo(), "Introduzca un valor para realizar la búsqueda");
        // Of the two class names only Recibos begins this way, hence the single record.
        l.EditBus->setText("Rec");
        l.buscar();
        ASSERT_TRUE(l.consulta().Active());
        EXPECT_EQ(l.consulta().RecordCount(), 1);
        // Index 0 searches by number: "x" is not one and finds nothing, while "1" finds Pólizas,
        // the row then accepted.
        l.ComboBoxMas->setCurrentIndex(0);
        l.EditBus->setText("x");
        l.buscar();
        EXPECT_EQ(ultimo(), "No se ha encontrado información para la consulta solicitada");
        l.EditBus->setText("1");
        l.buscar();
        l.BitBtnAceptar->click();
    });
    // The window opens inside this call, so the handler above must be set first; the result is the
    // number of the accepted row.
    EXPECT_EQ(SeleccionaArchivexClase(), 1);
    // Kinds of module 4 are not offered.
    test::alMostrarse<TFormLisBusca>([](TFormLisBusca &l) {
        EXPECT_EQ(l.windowTitle(), "Enlaces ARCHIVEX");
        l.EditBus->setText("Pól");
        l.buscar();
        ASSERT_TRUE(l.consulta().Active());
        EXPECT_EQ(l.consulta().RecordCount(), 1);
        EXPECT_EQ(l.consulta().FieldByName("IDDocumentoEnlace").AsInteger(), 8);
        l.BitBtnAceptar->click();
    });
    EXPECT_EQ(SeleccionaArchivexEnlace(), 8);
    // Cancelling gives 0, which callers must take as nothing chosen.
    test::alMostrarse<TFormLisBusca>([](TFormLisBusca &l) { l.BitBtnCancelar->click(); });
    EXPECT_EQ(SeleccionaArchivexEnlace(), 0);
}

// TEST_P only defines the tests; they run once the suite is instantiated with its parameters.
TRAMONTA_APP_TEST_SUITE(ArchivexClaseTest);

} // namespace
