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
#include <QString>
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

// The bytes of an XML file as UTF-8 with a declaration that says so: Windows-1252 when the
// declaration names it (or Latin-1), or when no encoding is declared and the bytes are not
// UTF-8.
QByteArray XmlEnUtf8(const QByteArray &bytes);

// "yyyy-mm-dd"; anything else, the empty text included, is the conversion error.
QDate FechaEiac(const QString &texto);
// An amount with "." for decimals; malformed text is the conversion error.
Money ImporteEiac(const QString &texto);
// The same, 0 for empty or malformed text.
Money ImporteEiacTolerante(const QString &texto);
// An integer; anything else is the conversion error.
int EnteroEiac(const QString &texto);
// An integer, 0 when the text is not one.
int EnteroEiacOCero(const QString &texto);
