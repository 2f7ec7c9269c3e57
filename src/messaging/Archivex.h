#pragma once
// The document store's entry routines: filing a file, opening a stored file or the record a
// document is linked to, and the link kinds' names.

#include <QDateTime>
#include <QString>
#include <functional>

class QWidget;

// Extensions the store finds its files by; a file with another one is not filed.
bool ExtensionArchivable(const QString &fichero);

// Files a document: its row (the next number, now as FechaHora) and a copy of the file under
// the store, in one unit, so that a copy that fails leaves no row. Throws with the reason;
// answers the new number. When conservar is false the source is removed once filed.
struct DatosDocumento
{
    QString documento; // title
    int clase = 0;
    int enlace = 0; // link kind
    int idEnlace = 0;
    QString nota;
};
int ArchivaDocumento(const DatosDocumento &d, const QString &origen, bool conservar);
// Copies a file to the store as the document of that number and date (the source's extension
// as written, replacing a file there); throws when the copy fails. Answers the stored path.
QString CopiaAlArchivo(int numero, const QDate &fecha, const QString &origen);

// File dialog, then the document window in new mode on the chosen file.
void ImportaDocumentoArchivex(int enlace, int idEnlace);
// The stored file with the desktop's program, or a message saying why it cannot be opened.
void AbreFicheroArchivex(int documento, const QDateTime &fechaHora);
// The document's own window, and the scanning window, when they exist.
void AbreDocumentoArchivex(int documento);
void DigitalizaArchivex(int enlace, int idEnlace);
// The record a document is linked to, behind the permission of its kind.
void AbreRegistroEnlazado(int enlace, int id);

// The document window and the scanning window register here.
struct VentanasArchivex
{
    // New document on a chosen file (file, link kind, id, keep the source).
    std::function<void(const QString &, int, int, bool)> nuevoDocumento;
    std::function<void(int documento)> abreDocumento;
    std::function<void(int enlace, int idEnlace)> digitaliza;
};
VentanasArchivex &VentanasDeArchivex();
