#include "platform/docx/Docx.h"
#include "support/LibreOfficeFalso.h"
#include "support/PlantillaDocx.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray lee(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class DocxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plantilla = dir.filePath("Carta.docx");
        // A field whose result is split in runs, one without a separator, and a page
        // number, which is a field but not a form field.
        test::escribeDocx(
            plantilla,
            test::parrafoDocx("<w:r><w:t xml:space=\"preserve\">Estimado </w:t></w:r>" +
                              test::campoDocx("CliNombre", "Nom|bre", 0) +
                              "<w:r><w:t>:</w:t></w:r>") +
                test::parrafoDocx(
                    "<w:r><w:t xml:space=\"preserve\">Póliza </w:t></w:r>"
                    "<w:r><w:fldChar w:fldCharType=\"begin\"><w:ffData><w:name "
                    "w:val=\"PolPoliza\"/><w:textInput/></w:ffData></w:fldChar></w:r>"
                    "<w:r><w:instrText> FORMTEXT </w:instrText></w:r>"
                    "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"
                    "<w:r><w:t xml:space=\"preserve\"> página </w:t></w:r>"
                    "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
                    "<w:r><w:instrText> PAGE </w:instrText></w:r>"
                    "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"
                    "<w:r><w:t>1</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"));
    }
    QTemporaryDir dir;
    QString plantilla;
};

TEST_F(DocxTest, FieldsInDocumentOrderAndClosingUnsavedLeavesTheFile)
{
    const QByteArray antes = lee(plantilla);
    {
        docx::Documento d(plantilla);
        EXPECT_EQ(d.Nombre(), "Carta.docx");
        ASSERT_EQ(d.NumeroCampos(), 2);
        EXPECT_EQ(d.NombreCampo(1), "CliNombre");
        EXPECT_EQ(d.NombreCampo(2), "PolPoliza");
        EXPECT_EQ(d.IndiceCampo("polpoliza"), 2);
        EXPECT_EQ(d.IndiceCampo("Nada"), 0);
        EXPECT_EQ(d.ResultadoCampo(1), "Nombre");
        EXPECT_TRUE(d.Guardado());
        d.PonResultado(1, "Luis");
        d.BorraCampo(2);
        EXPECT_FALSE(d.Guardado());
    }
    EXPECT_EQ(lee(plantilla), antes);
    EXPECT_THROW(docx::Documento(dir.filePath("nada.docx")), docx::Error);
    QFile texto(dir.filePath("texto.docx"));
    ASSERT_TRUE(texto.open(QIODevice::WriteOnly));
    texto.write("no es un zip");
    texto.close();
    EXPECT_THROW(docx::Documento(texto.fileName()), docx::Error);
}

// Results written, a field renamed with its bookmark, one deleted and one added; the saved
// file read back by an independent reader and converted to PDF by LibreOffice.
TEST_F(DocxTest, MergedDocumentReadsBackAndPrintsToPdf)
{
    docx::Documento d(plantilla);
    d.PonResultado(1, "Luis\nRuiz");
    d.PonResultado(2, "P-4");
    d.RenombraCampo(1, "CliApeNom");
    EXPECT_TRUE(d.XmlDocumento().contains("w:name=\"CliApeNom\""));
    EXPECT_FALSE(d.XmlDocumento().contains("CliNombre"));
    const QString ruta = d.GuardaComo(dir.filePath("Combinado"));
    EXPECT_EQ(ruta, dir.filePath("Combinado.docx"));
    EXPECT_TRUE(d.Guardado());
    EXPECT_EQ(test::textoDocx(ruta), "Estimado Luis\nRuiz:\nPóliza P-4 página 1\n");

    docx::Documento r(ruta);
    ASSERT_EQ(r.NumeroCampos(), 2);
    EXPECT_EQ(r.NombreCampo(1), "CliApeNom");
    EXPECT_EQ(r.ResultadoCampo(1), "Luis\nRuiz");
    r.BorraCampo(1);
    EXPECT_EQ(r.NumeroCampos(), 1);
    EXPECT_FALSE(r.XmlDocumento().contains("w:bookmarkStart"));
    r.AnadeCampo("CliNif");
    ASSERT_EQ(r.NumeroCampos(), 2);
    EXPECT_EQ(r.NombreCampo(2), "CliNif");
    r.PonResultado(2, "12345678Z");
    r.Guarda();
    EXPECT_EQ(test::textoDocx(ruta), "Estimado :\nPóliza P-4 página 1\n12345678Z\n");

    const QString pdf = docx::ConviertePdf(ruta, dir.path());
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    p.waitForFinished(30000);
    const QString texto = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(texto.contains("Póliza P-4")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("12345678Z")) << texto.toStdString();
}

// A print that hangs is ended at its limit with the printer named, a cancelled one at once;
// a failing one names the printer; no process of LibreOffice's outlives any of them; with no
// printer nothing is started.
TEST_F(DocxTest, ImpresionQueCuelgaOFallaNoDejaProcesos)
{
    {
        test::LibreOfficeFalso lo(test::LibreOfficeFalso::Cuelga);
        docx::Espera espera;
        espera.limiteMs = 300;
        try {
            docx::Imprime(plantilla, "Oficina", 1, espera);
            ADD_FAILURE() << "sin error";
        } catch (const docx::Error &e) {
            EXPECT_STREQ(e.what(),
                         "La impresora Oficina no ha respondido en 1 segundos; se ha detenido la "
                         "impresión.");
        }
        EXPECT_EQ(lo.procesos().size(), 2);
        EXPECT_FALSE(lo.algunoVivo());
    }
    {
        test::LibreOfficeFalso lo(test::LibreOfficeFalso::Cuelga);
        docx::Espera espera;
        espera.cancelado = [&] { return lo.procesos().size() >= 2; };
        EXPECT_THROW(docx::Imprime(plantilla, "Oficina", 1, espera), docx::Cancelado);
        EXPECT_FALSE(lo.algunoVivo());
        EXPECT_THROW(docx::ConviertePdf(plantilla, dir.path(), espera), docx::Cancelado);
        EXPECT_FALSE(lo.algunoVivo());
    }
    {
        test::LibreOfficeFalso lo(test::LibreOfficeFalso::Falla);
        try {
            docx::Imprime(plantilla, "Oficina", 3);
            ADD_FAILURE() << "sin error";
        } catch (const docx::Error &e) {
            EXPECT_STREQ(e.what(),
                         "No se ha podido imprimir el documento en la impresora Oficina.");
        }
        EXPECT_EQ(lo.ejecuciones(), 1);
        EXPECT_THROW(docx::Imprime(plantilla, "  ", 1), docx::Error);
        EXPECT_EQ(lo.ejecuciones(), 1);
    }
}

} // namespace
