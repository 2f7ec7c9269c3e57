#pragma once
// Placeholders of the message texts: "[CliNombre]" becomes the merge field's text.

#include <QString>

class QWidget;
class TDDoc;

// Replaces every placeholder of a merge field of ddoc, ignoring case, by the field's edit
// text; names that are not fields stay as typed. A memo field is refused with
// "<name> no válido." unless memoValido (e-mail), which puts its text.
QString ResuelveMarcadores(const TDDoc &ddoc, const QString &texto, bool memoValido,
                           QWidget *padre = nullptr);
