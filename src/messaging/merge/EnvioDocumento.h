#pragma once
// Sending a merged document: one merged copy of a template per record of a merge record
// type, to a printer or by e-mail, each sending noted in the communications register with a
// copy of the document when asked.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class TDDoc;
namespace docx {
class Documento;
}

struct OpcionesEnvioDocumento
{
    enum Destino { Impresora = 1, Fax = 2, Correo = 3 };
    int tipo = 0;
    QList<QVariant> claves; // the master's records, in order
    QString plantilla;      // the template's path
    QString carpeta;        // the folder as listed ("Documentos\Clientes")
    Destino destino = Impresora;
    bool todos = false; // every record of the caller's list: "Para" is not used
    bool anotar = false, enGrupo = false, guardar = false;
    QString para, asunto;
    QString destinatario; // prefix of the recipient table (Cli, Cia...)
    QString dirRegCom;    // where register copies are kept
};

struct ResultadoEnvioDocumento
{
    QStringList noDisponibles; // form fields that are not merge fields: nothing was sent
    QStringList problemas;     // records skipped, one line each
    int enviados = 0;
};

// Sends the document of one record to its destination (a printer name or an address).
using EnviaDestinoDocumento = std::function<void(const QString &destino, docx::Documento &doc)>;

// Merges and sends. Register rows are written as each record is sent; an exception of the
// sender ends the sending there.
ResultadoEnvioDocumento EnviaDocumentoCombinado(TDDoc &ddoc, const OpcionesEnvioDocumento &o,
                                                const EnviaDestinoDocumento &envia,
                                                const std::function<void()> &avanza = {});

// The e-mail column of a recipient table ("Correo" for inspectors).
QString CampoCorreoDestinatario(const QString &prefijo);

// The master records of a merge record type that a caller's list filter selects, in key
// order. A filter is "Column=value" over a column of the master (record windows pass
// "Poliza=12"), or such terms on one column joined by OR (list windows pass the keys they
// list: "Codigo=12 OR Codigo=15"); a filter of any other form, or over a column the master
// lacks, selects the record of clave only.
QList<QVariant> ClavesEnvioDocumento(int tipo, const QVariant &clave, const QString &filtro);
