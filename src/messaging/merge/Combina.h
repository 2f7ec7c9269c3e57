#pragma once
// Merging a Word template with one record of the merge-field module: each text form field
// shows the merge field of its name.

#include <QString>
#include <QStringList>

class TDDoc;
namespace docx {
class Documento;
}

// The form fields of the document that are not merge fields available in ddoc (a field of
// the module whose table is open), in document order; empty when it can be merged.
QStringList CamposNoDisponibles(const TDDoc &ddoc, const docx::Documento &doc);
// The message of a template that cannot be merged.
QString TextoNoCombinable(const QString &plantilla);
// Every form field's result becomes the text of the merge field of its name.
void CombinaDocumento(const TDDoc &ddoc, docx::Documento &doc);
// Every form field shows its own name again (the copy kept for a group of sendings).
void MuestraNombresCampos(docx::Documento &doc);
