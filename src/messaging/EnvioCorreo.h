#pragma once
// Sending one e-mail about a record: the HTML body with the firm's colour and signature, the
// stored documents attached, SMTP over TLS, and for a real sending the register row and the
// copy of the message kept in the register folder.

#include "platform/net/Mime.h"
#include "platform/net/Smtp.h"

#include <QDateTime>
#include <QList>
#include <QString>

class TDDoc;

struct AdjuntoCorreo
{
    int documento = 0;
    QDateTime fechaHora;
    QString titulo; // the document's title
};

struct DatosCorreo
{
    bool prueba = false;
    QString direccionPrueba;
    QString contacto, nombreDestinatario, destino, copia, oculto;
    QString asunto, comentario; // placeholders already resolved
    QList<AdjuntoCorreo> adjuntos;
};

// [Correo] holds an address, a server, a user, a password and a port.
bool ConfiguracionCorreoCompleta();
net::SmtpSettings AjustesSmtp();
// The office's name as [Correo] Empresa chooses it.
QString NombreOficinaCorreo();
// Text for HTML: the markup characters escaped, line breaks as "<br>".
QString TextoHtml(const QString &texto);
QString CuerpoHtmlCorreo(const DatosCorreo &d, int registro);
net::MailMessage MensajeCorreo(const DatosCorreo &d, int registro);
// A message about no record: the text as written and one file attached, to the addresses
// given. Throws net::Error when the file cannot be read.
// nombre: the attachment's name (empty: the file's own name).
net::MailMessage MensajeConFichero(const QString &destino, const QString &copia,
                                   const QString &asunto, const QString &texto,
                                   const QString &fichero, const QString &nombre = {});
// The name a stored document travels under: its title and number with the file's extension
// ("Póliza firmada (12).pdf"), not the store's numbered file name.
QString NombreAdjuntoDocumento(const QString &titulo, int documento, const QString &ruta);

// Sends the message. A real sending stores ddoc.Reg (Medio 3, Estado "T", now) under the
// next register number and keeps its .eml copy, both only once the server accepted it.
// Throws net::Error or db::Error with the reason; answers the register number (0 for a test).
int EnviaCorreo(TDDoc &ddoc, const DatosCorreo &d);
