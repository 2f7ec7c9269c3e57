#pragma once
// EIAC files the tests build: written to disk (UTF-8 or Windows-1252) and checked well-formed
// by xmllint, an independent parser; and snippets parsed in memory.

#include "import/eiac/NodoEiac.h"
#include "support/AppTest.h"

#include <QString>

namespace test {

// Writes the text (the declaration added) and answers the path; the test fails when xmllint
// does not accept the file.
QString FicheroEiac(const QString &ruta, const QString &texto, bool cp1252 = false);
// A whole EIAC file around the children of Objetos.
QString ProcesosEiac(const QString &objetos);

// An element parsed from text, kept with its document.
struct XmlEiac
{
    explicit XmlEiac(const QString &texto) : doc(texto.toUtf8()) {}
    TDocumentoEiac doc;
    TNodoEiac raiz() const { return doc.Raiz(); }
};

// A data directory with the import's incident table, on both databases.
class EiacTest : public AppTest
{
protected:
    void SetUp() override;
    db::Database &base();
    int cuenta(const QString &tabla); // rows of a table
};

} // namespace test
