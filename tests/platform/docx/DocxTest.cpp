#include "platform/docx/Docx.h"
#include "support/LibreOfficeFalso.h"
#include "support/PlantillaDocx.h"
#include "support/ServidorCups.h"
#include "support/VentanasTest.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <zip.h>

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

// A document made from nothing: paragraphs of text whose names between « and » are text
// fields showing their names, written as a package that another reader opens; a new
// document has no file to save into until it is given one.
TEST_F(DocxTest, NewDocumentWithTextAndFieldsIsAWordDocument)
{
    docx::Documento d;
    EXPECT_FALSE(d.Guardado());
    EXPECT_EQ(d.NumeroCampos(), 0);
    EXPECT_THROW(d.Guarda(), docx::Error);
    d.AnadeParrafo("Estimado/a «CliNombre» «CliApellidos»:");
    d.AnadeParrafo("");
    d.AnadeParrafo("Póliza «PolPoliza», sin cierre «abierto");
    d.AnadeCampo("RecTotal");
    ASSERT_EQ(d.NumeroCampos(), 4);
    EXPECT_EQ(d.NombreCampo(1), "CliNombre");
    EXPECT_EQ(d.ResultadoCampo(2), "CliApellidos");
    EXPECT_EQ(d.NombreCampo(3), "PolPoliza");
    EXPECT_EQ(d.NombreCampo(4), "RecTotal");
    const QString ruta = d.GuardaComo(dir.filePath("Nueva"));
    EXPECT_EQ(ruta, dir.filePath("Nueva.docx"));
    EXPECT_TRUE(d.Guardado());
    EXPECT_EQ(test::textoDocx(ruta).section('\n', 0, 2),
              "Estimado/a CliNombre CliApellidos:\n\nPóliza PolPoliza, sin cierre «abierto");
    // Read back, each field keeps its bookmark: renaming one renames its bookmark too.
    docx::Documento r(ruta);
    ASSERT_EQ(r.NumeroCampos(), 4);
    r.RenombraCampo(2, "CliNomApe");
    EXPECT_TRUE(r.XmlDocumento().contains("w:name=\"CliNomApe\""));
    EXPECT_EQ(r.XmlDocumento().count("<w:bookmarkStart"), 4);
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

// Whether an XML 1.0 parser reads the text to its end; the error otherwise.
std::string errorXml(const QByteArray &xml)
{
    QXmlStreamReader r(xml);
    while (!r.atEnd())
        r.readNext();
    return r.hasError() ? r.errorString().toStdString() : std::string();
}

// No value or field name makes the document unreadable: a character XML 1.0 cannot carry is
// dropped, a tab and a line break keep their meaning, and LibreOffice opens the result.
TEST_F(DocxTest, CharactersXmlCannotCarryAreDroppedAndTheDocumentStillOpens)
{
    struct Caso
    {
        QString valor, leido;
    };
    const QChar sur = QChar(0xD800), bajo = QChar(0xDC00);
    const Caso casos[] = {
        {"Ana\x01Ruiz", "AnaRuiz"},
        {"Ana\x0bRuiz", "AnaRuiz"},
        {"Ana\x1fRuiz", "AnaRuiz"},
        {QString("Ana") + QChar(0) + "Ruiz", "AnaRuiz"},
        {"\x02\x03\x04\x05\x06\x07\x08\x0c\x0e\x0f\x10\x1b", ""},
        {"Ana\tRuiz", "Ana\tRuiz"},
        {"\tAna\t", "\tAna\t"},
        {"Ana\r\nRuiz", "Ana\nRuiz"},
        {"Ana\rRuiz", "Ana\nRuiz"},
        {QString("Ana") + QChar(0xFFFE) + "Ruiz" + QChar(0xFFFF), "AnaRuiz"},
        {QString("Ana") + sur + "Ruiz" + bajo, "AnaRuiz"},
        {QString("Peña 25 € ") + QChar(0xD83D) + QChar(0xDE00) + "\x7f",
         QString("Peña 25 € ") + QChar(0xD83D) + QChar(0xDE00) + "\x7f"},
    };
    QString todos;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.leido.toStdString());
        docx::Documento d(plantilla);
        d.PonResultado(1, c.valor);
        d.RenombraCampo(2, "Pol" + c.valor);
        d.AnadeCampo("Cli" + c.valor);
        EXPECT_EQ(errorXml(d.XmlDocumento()), "");
        EXPECT_EQ(d.ResultadoCampo(1), c.leido);
        const QString ruta = d.GuardaComo(dir.filePath("Combinado"));
        docx::Documento r(ruta);
        EXPECT_EQ(r.ResultadoCampo(1), c.leido);
        EXPECT_EQ(r.NumeroCampos(), 3);
        todos += c.valor;
    }
    // A field name typed with such characters keeps the rest.
    for (const QString &raro : {QString("\x01"), QString("\x0b"), QString("\x1f"),
                                QString(QChar(0)), QString(QChar(0xFFFF)), QString(sur)}) {
        docx::Documento d(plantilla);
        d.RenombraCampo(2, "Pol" + raro + "Poliza");
        d.AnadeCampo("Cli" + raro + "Nif");
        EXPECT_EQ(errorXml(d.XmlDocumento()), "");
        EXPECT_EQ(d.NombreCampo(2), "PolPoliza");
        EXPECT_EQ(d.NombreCampo(3), "CliNif");
    }
    // A template that already holds such a reference is written without it.
    {
        const QString sucia = dir.filePath("Sucia.docx");
        test::escribeDocx(sucia, test::parrafoDocx("<w:r><w:t>A&#1;B&#x1f;C&#xFFFE;</w:t></w:r>" +
                                                   test::campoDocx("Cli&#11;Nombre", "x", 0)));
        docx::Documento d(sucia);
        EXPECT_EQ(errorXml(d.XmlDocumento()), "");
        EXPECT_TRUE(d.XmlDocumento().contains(">ABC<"));
        EXPECT_EQ(d.NombreCampo(1), "CliNombre");
    }
    // All of them in one letter, opened by LibreOffice.
    docx::Documento d(plantilla);
    d.PonResultado(1, todos + "FIN");
    d.RenombraCampo(2, "Pol\x01\x0b\x1f");
    const QString ruta = d.GuardaComo(dir.filePath("Todos"));
    const QString texto = test::textoPdf(docx::ConviertePdf(ruta, dir.path()));
    EXPECT_TRUE(texto.contains("AnaRuiz")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("FIN")) << texto.toStdString();
}

// Printing hands a PDF of the document to the print service, one job per copy, and counts
// only what the service accepted: a printer that refuses jobs, one that does not exist and a
// service that does not answer are errors naming the printer, and nothing reaches a queue.
TEST_F(DocxTest, PrintingCountsOnlyJobsThePrintServiceAccepted)
{
    test::ServidorCups cups;
    if (!cups.activo())
        GTEST_SKIP() << cups.motivo().toStdString();
    docx::Documento d(plantilla);
    d.PonResultado(1, "Luis");
    const QString ruta = d.GuardaComo(dir.filePath("Combinado"));

    docx::Imprime(ruta, "Oficina", 2);
    const QList<QByteArray> trabajos = cups.trabajos("Oficina");
    ASSERT_EQ(trabajos.size(), 2);
    for (int i = 0; i < trabajos.size(); ++i) {
        EXPECT_TRUE(trabajos[i].startsWith("%PDF"));
        const QString pdf = dir.filePath(QString("trabajo%1.pdf").arg(i));
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(trabajos[i]);
        f.close();
        EXPECT_TRUE(test::textoPdf(pdf).contains("Estimado Luis"))
            << test::textoPdf(pdf).toStdString();
    }

    struct Caso
    {
        const char *impresora, *mensaje;
    };
    const Caso casos[] = {
        {"Cerrada", "La impresora Cerrada no acepta trabajos (está detenida o los rechaza)."},
        {"Ninguna", "La impresora Ninguna no existe en el servicio de impresión."},
    };
    for (const Caso &c : casos) {
        try {
            docx::Imprime(ruta, c.impresora, 1);
            ADD_FAILURE() << c.impresora << ": sin error";
        } catch (const docx::Error &e) {
            EXPECT_STREQ(e.what(), c.mensaje);
        }
    }
    EXPECT_TRUE(cups.trabajos("Cerrada").isEmpty());
    EXPECT_EQ(cups.trabajos("Oficina").size(), 2);

    cups.detiene();
    try {
        docx::Imprime(ruta, "Oficina", 1);
        ADD_FAILURE() << "sin servicio y sin error";
    } catch (const docx::Error &e) {
        EXPECT_STREQ(e.what(), "No se puede conectar con el servicio de impresión (CUPS) para "
                               "imprimir en la impresora Oficina.");
    }
}

// A zip of one part, word/document.xml, of n zero bytes made on the fly (never held in memory).
QByteArray zipDeCeros(const QString &ruta, zip_uint64_t n)
{
    struct Ceros
    {
        zip_uint64_t total, hechos = 0;
    };
    static Ceros c{0};
    c = {n, 0};
    const auto fuente = [](void *ud, void *data, zip_uint64_t len,
                           zip_source_cmd_t cmd) -> zip_int64_t {
        auto *z = static_cast<Ceros *>(ud);
        switch (cmd) {
        case ZIP_SOURCE_OPEN:
            z->hechos = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            const zip_uint64_t k = std::min(len, z->total - z->hechos);
            std::memset(data, 0, k);
            z->hechos += k;
            return zip_int64_t(k);
        }
        case ZIP_SOURCE_STAT: {
            auto *st = static_cast<zip_stat_t *>(data);
            zip_stat_init(st);
            st->size = z->total;
            st->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            std::memset(data, 0, len);
            return 2 * sizeof(int);
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ,
                                                  ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            return 0;
        }
    };
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(ruta).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    zip_source_t *s = zip_source_function(z, fuente, &c);
    const zip_int64_t i = zip_file_add(z, "word/document.xml", s, 0);
    zip_set_file_compression(z, zip_uint64_t(i), ZIP_CM_DEFLATE, 9);
    zip_close(z);
    return lee(ruta);
}

// The declared uncompressed size of the first entry, in its local header and in the directory.
void declaraTamano(const QString &ruta, quint32 tamano)
{
    QByteArray b = lee(ruta);
    const qsizetype local = b.indexOf(QByteArray("PK\x03\x04", 4));
    const qsizetype central = b.indexOf(QByteArray("PK\x01\x02", 4));
    ASSERT_GE(local, 0);
    ASSERT_GE(central, 0);
    qToLittleEndian<quint32>(tamano, b.data() + local + 22);
    qToLittleEndian<quint32>(tamano, b.data() + central + 24);
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(b);
}

std::string abreYFalla(const QString &ruta)
{
    try {
        docx::Documento d(ruta);
    } catch (const docx::Error &e) {
        return e.what();
    }
    return "abierto";
}

TEST(DocxHostil, ANestingMillionsDeepIsWalkedWithoutExhaustingTheStack)
{
    QTemporaryDir dir;
    const QString ruta = dir.filePath("hondo.docx");
    const int niveles = 400000;
    test::escribeDocx(ruta, QString("<w:x>").repeated(niveles) +
                                test::parrafoDocx(test::campoDocx("Hondo", "valor", 0)) +
                                QString("</w:x>").repeated(niveles));
    EXPECT_LT(QFileInfo(ruta).size(), 64 * 1024);
    docx::Documento d(ruta);
    ASSERT_EQ(d.NumeroCampos(), 1);
    EXPECT_EQ(d.NombreCampo(1), "Hondo");
    EXPECT_EQ(d.ResultadoCampo(1), "valor");
    d.PonResultado(1, "nuevo");
    EXPECT_EQ(d.ResultadoCampo(1), "nuevo");
    EXPECT_EQ(docx::Documento(d.GuardaComo(dir.filePath("copia.docx"))).ResultadoCampo(1), "nuevo");
}

TEST(DocxHostil, SizesBeyondTheFileOrTheLimitAreRefusedUnread)
{
    QTemporaryDir dir;
    // A directory that claims 2.7 GB for a part of a few bytes.
    const QString mentira = dir.filePath("mentira.docx");
    test::escribeDocx(mentira, test::parrafoDocx(test::campoDocx("A", "a", 0)));
    declaraTamano(mentira, 2700000000u);
    EXPECT_NE(abreYFalla(mentira).find("está dañado"), std::string::npos) << abreYFalla(mentira);

    // A 1 MB bomb: a real part of 1 GiB of zeros.
    const QString bomba = dir.filePath("bomba.docx");
    zipDeCeros(bomba, zip_uint64_t(1) << 30);
    EXPECT_LT(QFileInfo(bomba).size(), 2 << 20);
    EXPECT_NE(abreYFalla(bomba).find("demasiado grande para leerlo (más de 128 MB)"),
              std::string::npos)
        << abreYFalla(bomba);
    // The same bomb declaring 1,000 bytes: reading stops where the declaration ends.
    declaraTamano(bomba, 1000);
    EXPECT_NE(abreYFalla(bomba).find("está dañado"), std::string::npos) << abreYFalla(bomba);
}

// A print that hangs is ended at its limit with the printer named, a cancelled one at once;
// a failing one names the printer; no process of LibreOffice's outlives any of them; with no
// printer nothing is started.
TEST_F(DocxTest, ImpresionQueCuelgaOFallaNoDejaProcesos)
{
    // The printer takes jobs: what hangs or fails is the document's conversion.
    test::ServidorCups cups;
    if (!cups.activo())
        GTEST_SKIP() << cups.motivo().toStdString();
    {
        test::LibreOfficeFalso lo(test::LibreOfficeFalso::Cuelga);
        docx::Espera espera;
        espera.limiteMs = 300;
        try {
            docx::Imprime(plantilla, "Oficina", 1, espera);
            ADD_FAILURE() << "sin error";
        } catch (const docx::Error &e) {
            EXPECT_STREQ(e.what(),
                         "No se ha podido imprimir en la impresora Oficina. LibreOffice no ha "
                         "convertido el documento Carta.docx a PDF en 1 segundos y se ha "
                         "detenido.");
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
            EXPECT_STREQ(e.what(), "No se ha podido imprimir en la impresora Oficina. No se ha "
                                   "podido convertir el documento Carta.docx a PDF.");
        }
        EXPECT_EQ(lo.ejecuciones(), 1);
        EXPECT_THROW(docx::Imprime(plantilla, "  ", 1), docx::Error);
        EXPECT_EQ(lo.ejecuciones(), 1);
    }
}

} // namespace
