// The document record window: the row saved first, then the file copied (kept for imports,
// removed for scans); a failed copy reported with the row left pending; the required fields,
// the link's description and the closing box.

#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Dominio.h"
#include "core/Permisos.h"
#include "messaging/Archivex.h"
#include "messaging/FormVenArchivex.h"
#include "messaging/FormVenArchivexDocumento.h"
#include "messaging/FormVenGesArchivex.h"
#include "support/VentanasTest.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Gives every test class 1, insurer 5 and a temporary directory for source files, which goes away
// with the fixture.
class ArchivexDocumentoTest : public test::AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        if (IsSkipped())
            return;
        // Area 115 belongs to documents linked to insurers (kind 2), 114 to kinds 1 and 18, and
        // 138 to kind 17.
        test::permisos(kPermisoTotal, {114, 115, 138});
        DApp->Base().exec("INSERT INTO tblDocumentoClase (IDDocumentoClase, DocumentoClase) "
                          "VALUES (1, 'Pólizas')");
        // Link kind 2 with id 5 resolves to this insurer, whose name and tax number are the first
        // two description lines.
        test::compania(5, "Aseguradora Uno", "A11111111");
    }
    // Creates a source file holding just a PDF header line and answers its path; the tests check
    // where the file ends up, not what it contains.
    QString fichero(const QString &nombre)
    {
        const QString r = m_tmp.filePath(nombre);
        QFile f(r);
        f.open(QIODevice::WriteOnly);
        f.write("%PDF-1.4\n");
        return r;
    }
    int documentos() { return DApp->Base().scalar("SELECT COUNT(*) FROM tblDocumento").toInt(); }
    QString ultimo() const { return mensajes.empty() ? QString() : mensajes.back().text; }
    // Picks the class by the number stored with the combo item, then calls SalirClase directly.
    // After the pair an empty title holds the class's name, while one already typed is kept.
    static void clase(TFormVenArchivexDocumento &f, int c)
    {
        f.ComboClase->setCurrentIndex(f.ComboClase->findData(c));
        f.SalirClase();
    }
    QTemporaryDir m_tmp;
};

TEST_P(ArchivexDocumentoTest, FilesTheRowThenTheFileKeepingAnImportedSource)
{
    // The capitals in the extension matter: they are expected again in the name of the stored
    // file.
    const QString origen = fichero("Condiciones.PDF");
    std::unique_ptr<TFormVenArchivexDocumento> f(
        TFormVenArchivexDocumento::CreateNuevo(nullptr, origen, 2, 5, true));
    EXPECT_EQ(f->windowTitle(), "Documento ARCHIVEX");
    EXPECT_EQ(f->EditIdEnlace->text(), "5");
    ASSERT_EQ(f->ListDescripcion->count(), 3);
    EXPECT_EQ(f->ListDescripcion->item(0)->text(), "Aseguradora Uno");
    EXPECT_EQ(f->ListDescripcion->item(1)->text(), "A11111111");
    // Before filing, only the file button is on; sending becomes available once the document is
    // stored.
    EXPECT_TRUE(f->BitBtnArchivar->isEnabled());
    EXPECT_FALSE(f->BitBtnDocumento->isEnabled());
    EXPECT_FALSE(f->BitBtnEnviar->isEnabled());

    // Required fields, in their order; nothing is saved nor copied.
    EXPECT_FALSE(f->Archivar());
    EXPECT_EQ(ultimo(), "No se ha especificado valor para el campo Clasificación");
    f->EditDocumento->setText("Mis condiciones");
    clase(*f, 1); // a title typed before stays
    EXPECT_EQ(f->EditDocumento->text(), "Mis condiciones");
    f->EditDocumento->clear();
    // Class 1 is already selected, so the combo's index does not change here; it is SalirClase
    // that has to fill the cleared title.
    clase(*f, 1);
    EXPECT_EQ(f->EditDocumento->text(), "Pólizas");
    EXPECT_EQ(documentos(), 0);

    ASSERT_TRUE(f->Archivar());
    EXPECT_EQ(f->IDDocumento, 1);
    EXPECT_FALSE(f->FicheroPendiente);
    EXPECT_TRUE(QFile::exists(origen));
    // The stored path depends on the row's date, so it is read back from the row. Today's date
    // could differ if the test ran across midnight.
    const QDateTime fh = DApp->Base()
                             .scalar("SELECT FechaHora FROM tblDocumento WHERE IDDocumento = 1")
                             .toDateTime();
    EXPECT_EQ(f->Fichero, RutaDocumento(1, fh.date()));
    // The file is named after the document number padded to eight digits, with the source's
    // extension: document 1 from Condiciones.PDF gives 00000001.PDF.
    EXPECT_TRUE(f->Fichero.endsWith("00000001.PDF"));
    EXPECT_EQ(
        DApp->Base().scalar("SELECT Documento FROM tblDocumento WHERE IDDocumento = 1").toString(),
        "Pólizas");
    EXPECT_FALSE(f->BitBtnArchivar->isEnabled());
    EXPECT_TRUE(f->BitBtnEnviar->isEnabled());
    EXPECT_TRUE(f->PuedeCerrar()); // nothing pending: no box
}

TEST_P(ArchivexDocumentoTest, AFailedCopyIsReportedAndTheRowStaysPending)
{
    const QString origen = m_tmp.filePath("escaneo.pdf"); // not there yet
    std::unique_ptr<TFormVenArchivexDocumento> f(
        TFormVenArchivexDocumento::CreateNuevo(nullptr, origen, 2, 5, false));
    clase(*f, 1);
    // False does not mean that nothing was saved: the row is already in the table, and
    // FicheroPendiente records that its file is still owed.
    EXPECT_FALSE(f->Archivar());
    EXPECT_TRUE(ultimo().startsWith("No se ha podido copiar el fichero"));
    EXPECT_EQ(documentos(), 1);
    EXPECT_TRUE(f->FicheroPendiente);
    EXPECT_TRUE(f->BitBtnArchivar->isEnabled());
    // Filed again once the file is there; a scan's source is removed.
    fichero("escaneo.pdf");
    // The second call reuses the saved row and only makes up for the copy, so the count stays at
    // 1. The source goes because the window was created with false as its last argument.
    ASSERT_TRUE(f->Archivar());
    EXPECT_EQ(documentos(), 1);
    EXPECT_FALSE(QFile::exists(origen));
    EXPECT_TRUE(QFile::exists(f->Fichero));
}

TEST_P(ArchivexDocumentoTest, LinkKindClosingBoxAndReadOnlyRow)
{
    const QString origen = fichero("a.pdf");
    {
        std::unique_ptr<TFormVenArchivexDocumento> f(
            TFormVenArchivexDocumento::CreateNuevo(nullptr, origen, 2, 99, true));
        EXPECT_EQ(f->EditIdEnlace->text(), "0"); // no such insurer
        EXPECT_EQ(f->ListDescripcion->count(), 0);
        // Setting a valid id loads the insurer's three description lines again, without reopening
        // the window.
        f->PonIdEnlace(5);
        EXPECT_EQ(f->ListDescripcion->count(), 3);
        f->PonEnlace(18); // another kind clears the id
        EXPECT_EQ(f->EditIdEnlace->text(), "0");
        EXPECT_EQ(f->ListDescripcion->count(), 0);
        clase(*f, 1);
        EXPECT_FALSE(f->Archivar());
        EXPECT_EQ(ultimo(), "No se ha especificado valor para el campo ID enlace");

        // Answers are used in order: Cancel keeps the window open on the first PuedeCerrar, and No
        // lets the second one close it.
        respuestas = {ui::Cancel, ui::No};
        EXPECT_FALSE(f->PuedeCerrar());
        EXPECT_TRUE(ultimo().startsWith("Registro nuevo, pulse\n\n\tSi. \t\t Para guardar."));
        EXPECT_TRUE(f->PuedeCerrar()); // No discards the new row
        EXPECT_EQ(documentos(), 0);
        // Discarding the record does not touch the file it was going to store.
        EXPECT_TRUE(QFile::exists(origen));
    }
    test::documento(7, 2, 5, "Carta");
    // Area 115 is the one for kind 2, the kind of document 7. Without bit 2 of its rights the row
    // opens read-only: the file button is hidden and the title disabled, but the document can
    // still be opened.
    test::permisos(kPermisoTotal & ~(qint64(1) << 2), {115});
    std::unique_ptr<TFormVenArchivexDocumento> f(
        TFormVenArchivexDocumento::CreateDocumento(nullptr, 7));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->EditDocumento->text(), "Carta");
    EXPECT_EQ(f->ListDescripcion->count(), 3);
    EXPECT_TRUE(f->BitBtnArchivar->isHidden());
    EXPECT_FALSE(f->EditDocumento->isEnabled());
    EXPECT_TRUE(f->BitBtnDocumento->isEnabled());
    // No document 8 exists, and the answer is a null pointer, so callers must test it before use.
    EXPECT_EQ(TFormVenArchivexDocumento::CreateDocumento(nullptr, 8), nullptr);
}

TEST_P(ArchivexDocumentoTest, EveryKindDescribesItsRecordAndHasItsArea)
{
    // Each kind's query runs on this database (no row: no lines).
    for (int k = 1; k <= 18; ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(DescripcionEnlaceArchivex(k, 123456).isEmpty());
    }
    // Shows that the empty lists above come from the missing record: the same function finds
    // insurer 5. On an empty list value(0) would give an empty text, so the check fails without
    // reading out of range.
    EXPECT_EQ(DescripcionEnlaceArchivex(2, 5).value(0), "Aseguradora Uno");
    // Kinds 1 and 18 share an area, and 19, past the last kind, gives 0.
    for (auto [k, area] :
         {std::pair{1, 114}, {18, 114}, {2, 115}, {9, 122}, {16, 129}, {17, 138}, {19, 0}})
        EXPECT_EQ(AreaDocumentosArchivex(k), area) << k;
}

TEST_P(ArchivexDocumentoTest, StoreListSearchesByNumberOrTitleBeginning)
{
    // Documents 3 and 4 begin with "carta" in different capitals, while 5 and 6 only contain it
    // later. Document 4 is the one of kind 18, needed for the area check below.
    test::documento(3, 2, 5, "Carta al cliente");
    test::documento(4, 18, 1, "CARTA 1 de pago");
    test::documento(5, 2, 5, "Otra carta");
    test::documento(6, 2, 5, "50% Carta");
    TFormVenGesArchivex f;
    EXPECT_EQ(f.windowTitle(), "Gestión ARCHIVEX");
    f.Buscar();
    EXPECT_EQ(ultimo(), "Introduzca un valor para realizar la búsqueda");
    // A number is a whole number; anything else finds nothing.
    for (const char *texto : {"3 OR 1=1", "4x", "99"}) {
        SCOPED_TRACE(texto);
        // Documents 3 and 4 exist, so reading just the leading digits of "3 OR 1=1" or "4x" would
        // wrongly find a row; 99 is a proper number that no document has.
        f.EditBusca->setText(texto);
        f.Buscar();
        EXPECT_EQ(ultimo(), "No se ha encontrado información para la consulta solicitada");
        EXPECT_EQ(f.Grid->rowCount(), 0);
    }
    f.EditBusca->setText("4");
    f.Buscar();
    ASSERT_EQ(f.Filas.size(), 1);
    EXPECT_EQ(f.Grid->item(0, 1)->text(), "CARTA 1 de pago");

    f.ComboBusca->setCurrentIndex(1); // closes the result
    EXPECT_EQ(f.Grid->rowCount(), 0);
    f.EditBusca->setText("carta");
    f.Buscar();
    // Documents 5 and 6 hold the word after other text and are left out, since the title has to
    // begin with it.
    ASSERT_EQ(f.Filas.size(), 2);
    EXPECT_EQ(f.Grid->item(0, 1)->text(), "CARTA 1 de pago"); // by title, any capitals
    EXPECT_EQ(f.Grid->item(1, 1)->text(), "Carta al cliente");
    // An insured object's row keeps the area of the row shown before it.
    f.Grid->setCurrentCell(1, 0);
    EXPECT_EQ(f.Area, 115);
    f.Grid->setCurrentCell(0, 0);
    // The selected row is document 4, of kind 18, whose own area would be 114; the 115 set by the
    // insurer's document stays.
    EXPECT_EQ(f.Area, 115);
    f.EditBusca->setText("50%");
    f.Buscar();
    ASSERT_EQ(f.Filas.size(), 1); // the percent sign is the text's own
    // As an SQL wildcard the underscore would match the 0 of "50% Carta"; finding nothing shows
    // that it is taken literally.
    f.EditBusca->setText("5_");
    f.Buscar();
    EXPECT_EQ(f.Filas.size(), 0);

    // The previous search left the list empty, so it is filled again before choosing row 1,
    // document 3. Deleting it leaves one row listed and three of the four documents stored.
    f.EditBusca->setText("carta");
    f.Buscar();
    f.Grid->setCurrentCell(1, 0);
    respuestas = {ui::Yes};
    f.Eliminar();
    EXPECT_EQ(ultimo(), "¿Eliminar documento seleccionado?");
    ASSERT_EQ(f.Filas.size(), 1);
    EXPECT_EQ(documentos(), 3);
}

TEST_P(ArchivexDocumentoTest, RecordBrowserListsItsRecordsDocumentsUnderItsArea)
{
    auto &b = DApp->Base();
    b.exec("INSERT INTO Usuario (Codigo, Nombre) VALUES (77, 'ANA')");
    // Only documents 1 and 2 should be listed: 3 belongs to another record, 4 to another kind, and
    // 5 gets a user missing from Usuario.
    test::documento(1, 9, 40, "Recibo firmado");
    test::documento(2, 9, 40, "Justificante");
    test::documento(3, 9, 41, "De otro recibo");
    test::documento(4, 10, 40, "De una remesa");
    test::documento(5, 9, 40, "Usuario dado de baja");
    b.exec("UPDATE tblDocumento SET IDUsuario = 77 WHERE IDDocumento < 5");
    // User 78 is never inserted, which is what keeps document 5 out of the list although it
    // belongs to receipt 40.
    b.exec("UPDATE tblDocumento SET IDUsuario = 78 WHERE IDDocumento = 5");

    QWidget registro;
    registro.setWindowTitle("Recibos");
    // Bits 0 and 4 are the only ones set, so deleting and importing must be disabled for area 122.
    test::permisos(0b10001, {122}); // open and send only
    std::unique_ptr<TFormVenArchivex> f(MuestraArchivex(&registro, 9, 40));
    // The unique_ptr owns the window; with the attribute left on, closing it would delete it a
    // second time.
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(f->windowTitle(), "ARCHIVEX - Recibos");
    EXPECT_EQ(f->Area, 122);
    ASSERT_EQ(f->Filas.size(), 2); // only this receipt's, filed by a user who still exists
    EXPECT_EQ(f->Grid->item(0, 2)->text(), "ANA");
    EXPECT_TRUE(f->BitBtnDocumento->isEnabled());
    EXPECT_TRUE(f->BitBtnEnviar->isEnabled());
    EXPECT_FALSE(f->BitBtnEliminar->isEnabled());
    EXPECT_FALSE(f->BitBtnImportar->isEnabled());

    test::permisos(kPermisoTotal, {122});
    test::documento(6, 9, 40, "Llega después");
    // Given user 77 like the first ones, so that it meets the conditions for being listed.
    b.exec("UPDATE tblDocumento SET IDUsuario = 77 WHERE IDDocumento = 6");
    EXPECT_EQ(f->Filas.size(), 2); // shown after "Actuali&zar"
    f->BitBtnActualizar->click();
    ASSERT_EQ(f->Filas.size(), 3);
    EXPECT_TRUE(f->BitBtnEliminar->isEnabled());
    f->Grid->setCurrentCell(2, 0);
    // The id is taken before deleting, because afterwards the list has two rows and index 2 no
    // longer exists.
    const int borrado = f->Filas[2].id;
    respuestas = {ui::Yes};
    f->BitBtnEliminar->click();
    EXPECT_EQ(ultimo(), "¿Eliminar documento seleccionado?");
    EXPECT_EQ(f->Filas.size(), 2);
    EXPECT_EQ(b.scalar("SELECT COUNT(*) FROM tblDocumento WHERE IDDocumento = :d", {{"d", borrado}})
                  .toInt(),
              0);
}

} // namespace

// Instantiates the suite; tests defined with TEST_P do not run without it.
TRAMONTA_APP_TEST_SUITE(ArchivexDocumentoTest);
