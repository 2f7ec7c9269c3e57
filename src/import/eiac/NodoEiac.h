#pragma once
// The EIAC interchange file as the reader walks it: read one object (a child of Objetos) at a
// time (UTF-8 or Windows-1252), so that a file of any number of policies needs the memory of
// one; elements found by their exact name among their parent's child elements, a missing
// child read as present and empty (it is added to the document, so that a second look finds
// the same element), and the strict conversions of dates, amounts and integers. Each object
// is a small pugixml document.

#include "platform/sys/Money.h"

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QString>
#include <QXmlStreamReader>
#include <memory>
#include <pugixml.hpp>
#include <vector>

class TNodoEiac
{
public:
    TNodoEiac() = default;
    explicit TNodoEiac(pugi::xml_node e) : m_e(e) {}

    bool EsNulo() const { return !m_e; }
    QString Nombre() const { return QString::fromUtf8(m_e.name()); }
    bool EsDeNombre(const char *nombre) const;
    // The first child element of that exact name; created empty when there is none. A path
    // "A/B" goes down one name at a time.
    TNodoEiac Hijo(const QString &ruta) const;
    // The child element of that exact name, without creating it.
    bool Tiene(const QString &nombre) const;
    // The element's text; an element holding elements has none (error).
    QString Texto() const;
    QString Texto(const QString &ruta) const { return Hijo(ruta).Texto(); }
    // The child elements, by position in document order (comments and blanks are no children).
    std::vector<TNodoEiac> Hijos() const;
    // Where the element starts in the text parsed; -1 for one the reading added.
    qint64 Desplazamiento() const { return qint64(m_e.offset_debug()); }

private:
    pugi::xml_node hijoDirecto(const QByteArray &nombre, bool crea) const;
    pugi::xml_node hijoDirecto(const char *nombre, qsizetype largo, bool crea) const;
    pugi::xml_node m_e;
};

// A document parsed whole from text (snippets); throws db::Error when it is not XML.
class TDocumentoEiac
{
public:
    explicit TDocumentoEiac(const QByteArray &bytes);
    TNodoEiac Raiz() const { return TNodoEiac(m_doc->document_element()); }
    // The children of Objetos (empty when there is no such element or it has none).
    std::vector<TNodoEiac> Objetos() const;
    // The line of the file an element of the document starts on (from 1); 0 when unknown.
    int Linea(const TNodoEiac &nodo) const;

private:
    QByteArray m_texto; // the text parsed in place: the document's names and values live in it
    std::unique_ptr<pugi::xml_document> m_doc;
    std::vector<qint64> m_saltos; // where the text's line breaks are
};

// An EIAC file read one child of Objetos at a time. The whole file is checked as it is read:
// a fault met anywhere (in an object, or in the text around the objects, checked at the end)
// throws db::Error naming the file, the fault, its line and its column, as a parse of the
// whole document would. Memory holds a block of the file and one object.
class TFicheroEiac
{
public:
    // Throws when the file cannot be opened.
    explicit TFicheroEiac(const QString &ruta);
    ~TFicheroEiac();
    TFicheroEiac(const TFicheroEiac &) = delete;
    TFicheroEiac &operator=(const TFicheroEiac &) = delete;

    // Moves to the next object; false after the last one, once the rest of the file was
    // checked. Throws the file's fault.
    bool Siguiente();
    // The object moved to, valid until the next move.
    TNodoEiac Objeto() const { return TNodoEiac(m_doc.document_element()); }
    // Its place among the children of Objetos (from 1) and the line it starts on.
    int Numero() const { return m_numero; }
    int Linea() const { return m_linea; }

    // The number of objects of the file, every one of them read and checked: a pass that
    // writes refuses a file that is not XML before writing anything.
    static int Cuenta(const QString &ruta);

private:
    struct Flujo;
    [[noreturn]] void falla(const char *descripcion, qint64 donde, const QByteArray &texto,
                            qint64 inicio, int linea, qint64 salto);
    void compruebaMarco(const QByteArray &marco, qint64 corte, qint64 reanuda, int linea,
                        qint64 salto, bool final);

    QString m_ruta;
    std::unique_ptr<Flujo> m_flujo;
    QByteArray m_objeto; // the object's text, parsed in place
    pugi::xml_document m_doc;
    int m_numero = 0, m_linea = 0;
};

// The bounds of what is read of an insurer's XML file: an element nested deeper, or one piece
// held at a time (a tag, a text, an object or record read whole, the text around them) that is
// longer, makes the file unreadable. Identification then answers no; a pass refuses the file.
inline constexpr int kXmlProfundidadMaxima = 200;
inline constexpr qint64 kXmlTamanoMaximo = 16 * 1024 * 1024;
// The refusal, naming the file, what exceeds the bounds and the line where it is.
[[noreturn]] void XmlFueraDeLimites(const QString &ruta, bool profundidad, qint64 linea);

// An XML file read as a stream of its parts within the bounds above: what is held is a block
// of the file and the part being read, so that a look at its first elements costs what they
// are, whatever the size of the rest. Decoded as XmlEnUtf8 decodes the whole file (Windows-1252
// when declared so; without a declaration, when the file's bytes are not UTF-8: the whole file
// is looked at first when todoElFichero, otherwise each block as it comes, which is enough for
// names and the texts of a few elements).
class TXmlEnFlujo
{
public:
    // Throws db::Error when the file cannot be opened.
    TXmlEnFlujo(const QString &ruta, bool todoElFichero);
    ~TXmlEnFlujo();
    TXmlEnFlujo(const TXmlEnFlujo &) = delete;
    TXmlEnFlujo &operator=(const TXmlEnFlujo &) = delete;

    // The next part; EndDocument at the file's end after the root element and Invalid on a
    // fault (see Error). Throws the refusal of XmlFueraDeLimites past the bounds.
    QXmlStreamReader::TokenType Siguiente();
    const QXmlStreamReader &Lector() const { return m_xml; }
    // The elements open, the one just started included (1: the root).
    int Profundidad() const { return m_profundidad; }
    // From the start of an element: its text, its descendants' included, read up to its end
    // tag. Empty after a fault.
    QString TextoDelElemento();
    // From the start of an element: read up to its end tag. False after a fault.
    bool SaltaElemento();
    // A fault of the file, naming it, its line and column; empty while there is none.
    QString Error() const;

private:
    void alimenta();

    QString m_ruta;
    QFile m_fichero;
    QXmlStreamReader m_xml;
    bool m_cp1252 = false, m_porBloques = false, m_primero = true, m_agotado = false;
    bool m_raizCerrada = false;
    int m_profundidad = 0;
    qint64 m_dados = 0;     // characters given to the reader
    qint64 m_finUltima = 0; // where the last part it gave ends among them
    qint64 m_texto = 0;     // characters of the text being given, in pieces
    QByteArray m_resto;     // a character cut by a block's end, carried to the next
    struct Declaracion;
    std::unique_ptr<Declaracion> m_declaracion;
};

// The bytes of an XML file as UTF-8 with a declaration that says so: Windows-1252 when the
// declaration names it (or Latin-1), or when no encoding is declared and the bytes are not
// UTF-8.
QByteArray XmlEnUtf8(const QByteArray &bytes);

// "yyyy-mm-dd"; anything else, the empty text included, is the conversion error.
QDate FechaEiac(const QString &texto);
// An amount with "." for decimals; malformed text is the conversion error.
Money ImporteEiac(const QString &texto);
// The same, 0 for an empty text (blanks only).
Money ImporteEiacOVacio(const QString &texto);
// An integer; anything else is the conversion error.
int EnteroEiac(const QString &texto);
// An integer, 0 when the text is not one.
int EnteroEiacOCero(const QString &texto);
