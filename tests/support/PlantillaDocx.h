#pragma once
// Small Word packages built by the tests: a body of paragraphs in WordprocessingML wrapped in
// the parts every reader needs, and the pieces of a text form field as Word writes them.

#include <QString>

namespace test {

// A text form field with its bookmark; resultado split in runs at each '|', the field's
// instruction split in two runs as Word sometimes leaves it.
QString campoDocx(const QString &nombre, const QString &resultado, int marcador);
// A paragraph of runs and fields ("<w:r><w:t>Hola </w:t></w:r>" + campoDocx(...)).
QString parrafoDocx(const QString &contenido);
// Writes the package with that body to ruta.
void escribeDocx(const QString &ruta, const QString &cuerpo);
// The text of each paragraph of a document as python-docx reads it, one per line.
QString textoDocx(const QString &ruta);

} // namespace test
