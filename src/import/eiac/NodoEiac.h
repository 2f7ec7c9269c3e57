#pragma once
// The EIAC interchange file as the reader walks it: a document loaded whole (UTF-8 or
// Windows-1252), elements found by their exact name among their parent's child elements, a
// missing child read as present and empty (it is added to the document, so that a second
// look finds the same element), and the strict conversions of dates, amounts and integers.

#include "platform/sys/Money.h"

#include <QDate>
#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <vector>

class TNodoEiac
{
public:
    TNodoEiac() = default;
    explicit TNodoEiac(const QDomElement &e) : m_e(e) {}

    bool EsNulo() const { return m_e.isNull(); }
    QString Nombre() const { return m_e.tagName(); }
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
    TNodoEiac PrimerHijo() const; // created empty when there is none

    const QDomElement &elemento() const { return m_e; }

private:
    QDomElement hijoDirecto(const QString &nombre, bool crea) const;
    QDomElement m_e;
};

// The document of one pass; throws db::Error when the file cannot be read or is not XML.
class TDocumentoEiac
{
public:
    explicit TDocumentoEiac(const QString &ruta);
    TNodoEiac Raiz() const { return TNodoEiac(m_doc.documentElement()); }
    // The children of Objetos (empty when there is no such element or it has none).
    std::vector<TNodoEiac> Objetos() const;

private:
    QDomDocument m_doc;
};

// The parse of a file's bytes: Windows-1252 when the declaration says so (or names Latin-1),
// or when there is no declaration of encoding and the bytes are not UTF-8.
bool CargaXmlEiac(const QByteArray &bytes, QDomDocument *doc, QString *error = nullptr);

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
