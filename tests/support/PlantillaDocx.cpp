/*
 * Builds a minimal Word document from strings and reads one back as text. campoDocx and
 * parrafoDocx return pieces of WordprocessingML that the caller joins into a body, and escribeDocx
 * wraps that body in the content types, relationships and main document parts and zips them with
 * libzip. Text is inserted as it stands, so characters such as & and < must come already escaped.
 * textoDocx goes through python-docx, a reader independent of the code that wrote the file.
 */
#include "PlantillaDocx.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <stdexcept>
#include <vector>
#include <zip.h>

namespace test {

QString campoDocx(const QString &nombre, const QString &resultado, int marcador)
{
    // The bookmark and the form field carry the same name, and marcador must be the same at the
    // bookmark's start and end because the id is what pairs them. Each marcador should be used
    // once per document.
    QString r = QStringLiteral("<w:bookmarkStart w:id=\"%1\" w:name=\"%2\"/>"
                               "<w:r><w:rPr><w:b/></w:rPr><w:fldChar w:fldCharType=\"begin\">"
                               "<w:ffData><w:name w:val=\"%2\"/><w:enabled/>"
                               "<w:calcOnExit w:val=\"0\"/><w:textInput/></w:ffData>"
                               "</w:fldChar></w:r>"
                               "<w:r><w:instrText xml:space=\"preserve\"> FORM</w:instrText></w:r>"
                               "<w:r><w:instrText xml:space=\"preserve\">TEXT </w:instrText></w:r>"
                               "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>")
                    .arg(marcador)
                    .arg(nombre);
    // "Ana|López" gives two runs, "Ana" and "López". An empty result still gives one run, with
    // empty text.
    for (const QString &trozo : resultado.split(QLatin1Char('|')))
        r += QStringLiteral("<w:r><w:t xml:space=\"preserve\">%1</w:t></w:r>").arg(trozo);
    r += QStringLiteral("<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"
                        "<w:bookmarkEnd w:id=\"%1\"/>")
             .arg(marcador);
    return r;
}

QString parrafoDocx(const QString &contenido)
{
    return QStringLiteral("<w:p>") + contenido + QStringLiteral("</w:p>");
}

void escribeDocx(const QString &ruta, const QString &cuerpo)
{
    // These byte arrays must live until zip_close, because libzip keeps pointers to them and reads
    // them only then.
    const std::vector<std::pair<const char *, QByteArray>> partes{
        {"[Content_Types].xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" "
         "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
         "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
         "</Types>"},
        {"_rels/.rels",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
         "2006/relationships/officeDocument\" Target=\"word/document.xml\"/>"
         "</Relationships>"},
        {"word/document.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
         "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
         "<w:body>" +
             cuerpo.toUtf8() +
             "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:body></w:document>"},
    };
    // Any earlier file goes first, so a failed write cannot leave an old package to be taken for
    // the new one.
    QFile::remove(ruta);
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(ruta).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        throw std::runtime_error("zip_open");
    for (const auto &[nombre, datos] : partes) {
        // The final 0 tells libzip not to free the buffer, which still belongs to partes.
        zip_source_t *s = zip_source_buffer(z, datos.constData(), zip_uint64_t(datos.size()), 0);
        zip_file_add(z, nombre, s, ZIP_FL_ENC_UTF_8);
    }
    // The package is written to disk here, so this is where a full disk or an unwritable directory
    // shows up.
    if (zip_close(z) != 0)
        throw std::runtime_error("zip_close");
}

QString textoDocx(const QString &ruta)
{
    QProcess p;
    // The path is passed as an argument of its own and arrives as sys.argv[1], so spaces or quotes
    // in it need no escaping.
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, docx\n"
                            "for p in docx.Document(sys.argv[1]).paragraphs: print(p.text)\n"),
             ruta});
    // Waits up to 60 seconds. If python-docx cannot open the document, nothing is printed and the
    // answer is an empty string.
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace test
