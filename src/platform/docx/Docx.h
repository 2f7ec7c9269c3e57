#pragma once
// Word documents (.docx) as the merge needs them: the text form fields of word/document.xml
// in document order, read and changed in memory and written to a new file. Opening never
// touches the file opened, so a document closed without saving leaves it as it was.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>

namespace docx {

class Error : public std::runtime_error
{
public:
    explicit Error(const QString &text) : std::runtime_error(text.toStdString()) {}
};

class Documento
{
public:
    // A new document of one empty A4 page, with no file yet (GuardaComo gives it one).
    Documento();
    // Reads a .docx file; throws docx::Error when it is not one.
    explicit Documento(const QString &ruta);
    ~Documento();
    Documento(const Documento &) = delete;
    Documento &operator=(const Documento &) = delete;

    QString Nombre() const;                 // the file name, without folder
    QString Ruta() const { return m_ruta; } // the file last opened or saved
    bool Guardado() const { return !m_modificado; }

    // Text form fields, 1-based in document order.
    int NumeroCampos() const;
    QString NombreCampo(int indice) const;
    int IndiceCampo(const QString &nombre) const; // ignoring case; 0 when none
    QString ResultadoCampo(int indice) const;
    // Renames the field and the bookmark that carries its name.
    void RenombraCampo(int indice, const QString &nombre);
    // Replaces the text shown by the field (line breaks become breaks of the line).
    void PonResultado(int indice, const QString &texto);
    void BorraCampo(int indice);
    // A new paragraph at the end of the document holding a text field of that name.
    void AnadeCampo(const QString &nombre);
    // A new paragraph at the end of the document with the text; a name between « and »
    // becomes a text field of that name showing it ("Estimado/a «CliNomApe»:").
    void AnadeParrafo(const QString &texto);

    // Writes the document to ruta (".docx" added when it has no extension); answers the
    // path written. Throws docx::Error when the file cannot be written.
    QString GuardaComo(const QString &ruta);
    void Guarda(); // a new document without a file: docx::Error

    // The XML of the body as it would be written (tests and the benchmark read it).
    QByteArray XmlDocumento() const;

private:
    struct Datos;
    std::unique_ptr<Datos> d;
    QString m_ruta;
    bool m_modificado = false;
};

// The user stopped a LibreOffice run ("Cancelar"); LibreOffice has been ended.
class Cancelado : public Error
{
public:
    Cancelado() : Error(QStringLiteral("Operación cancelada.")) {}
};

// How long a LibreOffice run may take and how to stop it early: past the limit, or once
// cancelado answers true, LibreOffice and every process it started are ended.
struct Espera
{
    int limiteMs = 180000;
    std::function<bool()> cancelado;
};

// Converts a document to PDF through LibreOffice Writer without a window; answers the PDF's
// path in carpeta. Throws docx::Error when the converter is missing, fails or takes too long.
QString ConviertePdf(const QString &documento, const QString &carpeta, const Espera &espera = {});
// Prints a document on a printer of the system, that many copies: LibreOffice Writer makes a
// PDF of it and the print service (CUPS) takes one job per copy. Answers once every job has
// been accepted; throws docx::Error naming the printer when one is not (or the PDF cannot be
// made), docx::Cancelado when stopped. No LibreOffice process outlives the call. A stopped
// printer accepts the jobs and keeps them in its queue: report::stoppedPrinterNotice says so.
void Imprime(const QString &documento, const QString &impresora, int copias,
             const Espera &espera = {});

} // namespace docx
