/*
 * Builds the office's HTML e-mails and sends them over SMTP, keeping a register row in RegCom for
 * each real sending. EnviaCorreo drives it: it reserves a register number, has MensajeCorreo
 * compose the message with that number in its body, sends it, and then marks the row as sent or
 * deletes it on failure. Test sendings take the same path without a row. MensajeConFichero reuses
 * the composition for a single file and leaves the sending to its caller. Account, letterhead and
 * user data come from globals, which must be loaded beforehand.
 */
#include "EnvioCorreo.h"

#include "DDoc.h"
#include "FormRegComunicar.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Dominio.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/net/Errors.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTime>

// The certificate file is not required here, although AjustesSmtp passes it on.
bool ConfiguracionCorreoCompleta()
{
    const TConfigCorreo &c = ConfigCorreo;
    return !c.Direccion.isEmpty() && !c.Smtp.isEmpty() && !c.Usuario.isEmpty() &&
           !c.Contrasena.isEmpty() && c.SmtpPuerto != 0;
}

net::SmtpSettings AjustesSmtp()
{
    net::SmtpSettings s;
    s.host = ConfigCorreo.Smtp;
    s.port = ConfigCorreo.SmtpPuerto;
    // The kind of connection is derived from the port, so the port has to be set first; changing
    // it in the configuration can change the security too.
    s.security = net::securityForPort(s.port);
    s.user = ConfigCorreo.Usuario;
    s.password = ConfigCorreo.Contrasena;
    s.caFile = ConfigCorreo.Certificados;
    return s;
}

// Empresa 1 selects the trade name and any other value the holder's name. The sender, the heading
// and the footer all take it from here.
QString NombreOficinaCorreo()
{
    return ConfigCorreo.Empresa == 1 ? NombreComercial : NombreTitular;
}

// Makes plain text fit for HTML while keeping its line breaks: "a<b\r\nc" becomes "a&lt;b<br>c".
// Escaping comes first, or the <br> tags would be escaped as well.
QString TextoHtml(const QString &texto)
{
    QString t = texto.toHtmlEscaped();
    // The pair goes before the single \r; otherwise one Windows line end would turn into two
    // breaks.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return t;
}

// Puts the page together from top to bottom: office name, coloured band with the subject, text
// with signature, and address footer. Styles are written inline in each element, and the nested
// tables opened along the way are closed in reverse order, so a block cannot be removed without
// its closing tags.
QString CuerpoHtmlCorreo(const DatosCorreo &d, int registro)
{
    // The # is added here, so ColorHex has to come without one.
    const QString color = QLatin1Char('#') + ConfigCorreo.ColorHex.toHtmlEscaped();
    const QString oficina = TextoHtml(NombreOficinaCorreo());
    const TDatosMembrete &m = DatosMembrete;
    // Each address part brings its own leading space. An empty part leaves a double space, which
    // HTML shows as one.
    QString lineaOficina = oficina + QStringLiteral(" | ");
    for (const QString &p : {m.Via, m.Direccion, m.Postal, m.Poblacion, m.Provincia})
        lineaOficina += QLatin1Char(' ') + TextoHtml(p);
    // Escaped because it is used both inside the quoted href and as the visible text of the link.
    const QString web = m.Web.toHtmlEscaped();
    const QString fuente =
        QStringLiteral("font-family:'Helvetica Neue',Helvetica,Roboto,Arial,sans-serif;");
    QString h;
    h += QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta http-equiv=\"Content-Type\" "
                        "content=\"text/html; charset=iso-8859-1\">\n<title>") +
         TextoHtml(d.asunto) + QStringLiteral("</title>\n</head>\n<body>\n");
    h += QStringLiteral("<div id=\"wrapper\" dir=\"ltr\" style=\"background-color:#f7f7f7;"
                        "margin:0;padding:70px 0 70px 0;width:100%\">\n"
                        "<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" height=\"100%\" "
                        "width=\"100%\"><tr><td align=\"center\" valign=\"top\">\n");
    h +=
        QStringLiteral("<div id=\"template_header_image\"><p style=\"margin-top:0\"><h1 style=\"") +
        QStringLiteral("color:") + color + QLatin1Char(';') + fuente +
        QStringLiteral("font-size:30px;font-weight:800;line-height:150%;margin:0;text-align:center;"
                       "text-shadow:0 1px 0 #ffffff\">") +
        oficina + QStringLiteral("</h1></p></div>\n");
    h += QStringLiteral("<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" width=\"600\" "
                        "id=\"template_container\" style=\"box-shadow:0 0 6px 1px rgba(0,0,0,0.6);"
                        "background-color:#ffffff;border:1px solid #dedede;border-style:none;"
                        "border-radius:6px;") +
         fuente + QStringLiteral("\">\n");
    h +=
        QStringLiteral("<tr><td align=\"center\" valign=\"top\"><table border=\"0\" "
                       "cellpadding=\"0\" cellspacing=\"0\" width=\"600\" id=\"template_header\" "
                       "style=\"background-color:") +
        color +
        QStringLiteral(";color:#ffffff;border-bottom:0;font-weight:bold;line-height:100%;"
                       "vertical-align:middle;border-radius:6px 6px 0 0;") +
        fuente +
        QStringLiteral("\"><tr><td id=\"header_wrapper\" style=\"padding:36px 48px;display:block\">"
                       "<h1 style=\"color:#ffffff;") +
        fuente +
        QStringLiteral(
            "font-size:24px;font-weight:300;line-height:150%;margin:0;text-align:left\">") +
        TextoHtml(d.asunto) + QStringLiteral("</h1></td></tr></table></td></tr>\n");
    // Left without the closing ">" so that each use can add attributes first, as the right-aligned
    // reference does; every use must write the ">" itself.
    const QString parrafo = QStringLiteral("<p style=\"margin:0 0 16px\"");
    const QString firma =
        QStringLiteral("<b>") + TextoHtml(NomUsuario + QLatin1Char(' ') + ApellidosUsuario) +
        QStringLiteral("</b><br>") +
        TextoHtml(PuestoUsuario + QStringLiteral(", ") + DepartamentoUsuario) +
        QStringLiteral("<br><a href=\"") + web + QStringLiteral("\" style=\"color:") + color +
        QStringLiteral(";font-weight:normal;text-decoration:underline\">") + web +
        QStringLiteral("</a><br>Tel ") + TextoHtml(m.Telefono1) + QStringLiteral("<br>Móvil ") +
        TextoHtml(MovilUsuario) + QStringLiteral("<br>Correo ") + TextoHtml(m.Email);
    h += QStringLiteral("<tr><td align=\"center\" valign=\"top\"><table border=\"0\" "
                        "cellpadding=\"0\" cellspacing=\"0\" width=\"600\" id=\"template_body\">"
                        "<tr><td valign=\"top\" id=\"body_content\" style=\"background-color:"
                        "#ffffff\"><table border=\"0\" cellpadding=\"20\" cellspacing=\"0\" "
                        "width=\"100%\"><tr><td valign=\"top\" style=\"padding:48px 48px 0\">"
                        "<div id=\"body_content_inner\" style=\"color:#505050;") +
         fuente + QStringLiteral("font-size:17px;line-height:150%;text-align:left\">\n");
    // Shows the register number the mail is filed under; a test sending shows 0.
    h += parrafo + QStringLiteral(" align=\"right\">Ref ") + QString::number(registro) +
         QStringLiteral("</p>\n");
    h += parrafo + QStringLiteral(">A/A ") + TextoHtml(d.contacto) + QStringLiteral("</p>\n");
    h += parrafo + QLatin1Char('>') + TextoHtml(d.comentario) + QStringLiteral("</p>\n");
    h += parrafo + QLatin1Char('>') + firma + QStringLiteral("</p>\n");
    h += QStringLiteral("</div></td></tr></table></td></tr></table></td></tr>\n");
    h += QStringLiteral("<tr><td align=\"center\" valign=\"top\"><table border=\"0\" "
                        "cellpadding=\"10\" cellspacing=\"0\" width=\"600\" id=\"template_footer\" "
                        "style=\"background-color:#ffffff;border-radius:0 0 6px 6px\"><tr><td "
                        "valign=\"top\" id=\"credit\" style=\"padding:0 48px 48px 48px;"
                        "text-align:center\"><p style=\"color:#202020;font-size:13px;"
                        "line-height:1.5\">") +
         lineaOficina + QStringLiteral("</p></td></tr></table></td></tr>\n");
    h += QStringLiteral("</table>\n</td></tr></table>\n</div>\n</body>\n</html>\n");
    return h;
}

// Composes the message without sending it or touching the database. It throws net::Error when an
// attachment cannot be read, so no mail goes out with a document missing.
net::MailMessage MensajeCorreo(const DatosCorreo &d, int registro)
{
    net::MailMessage m;
    // Has to agree with the iso-8859-1 charset that CuerpoHtmlCorreo declares in the page.
    m.latin1 = true;
    m.mixed = true;
    m.from = {NomUsuario + QLatin1Char(' ') + ApellidosUsuario + QLatin1Char(' ') +
                  NombreOficinaCorreo().toUpper(),
              ConfigCorreo.Direccion};
    // A test goes to the test address alone: real recipient, copy and hidden copy are all left
    // out, and the subject is marked.
    if (d.prueba) {
        m.to = {{QStringLiteral("Envío prueba"), d.direccionPrueba.trimmed()}};
        m.subject = QStringLiteral("[PRUEBA] ") + d.asunto;
    } else {
        // The display name joins both names, for example "Ana (Taller Sur)" for contact Ana at
        // Taller Sur.
        m.to = {{d.contacto + QStringLiteral(" (") + d.nombreDestinatario + QLatin1Char(')'),
                 d.destino.trimmed()}};
        // Blank copy fields are skipped, so that no empty address enters the message.
        if (!d.copia.trimmed().isEmpty())
            m.cc = {{QString(), d.copia.trimmed()}};
        if (!d.oculto.trimmed().isEmpty())
            m.bcc = {{QString(), d.oculto.trimmed()}};
        m.subject = d.asunto;
    }
    m.htmlBody = CuerpoHtmlCorreo(d, registro);
    for (const AdjuntoCorreo &a : d.adjuntos) {
        // The file is located by document number and date, so fechaHora must be the document's
        // own.
        const QString ruta = RutaDocumento(a.documento, a.fechaHora.date());
        QFile f(ruta);
        if (!f.open(QIODevice::ReadOnly))
            throw net::Error(QStringLiteral("No se puede leer el documento %1 (%2).")
                                 .arg(a.documento)
                                 .arg(ruta));
        m.attachments << net::MailAttachment{NombreAdjuntoDocumento(a.titulo, a.documento, ruta),
                                             f.readAll()};
    }
    return m;
}

// Gives the recipient a readable name with the stored file's extension: title "Recibo", document
// 123 and a file ending in .pdf give "Recibo (123).pdf". Only the part from the last dot counts,
// and a file without a dot adds none.
QString NombreAdjuntoDocumento(const QString &titulo, int documento, const QString &ruta)
{
    const QString nombre = QFileInfo(ruta).fileName();
    const int punto = nombre.lastIndexOf(QLatin1Char('.'));
    const QString ext = punto >= 0 ? nombre.mid(punto) : QString();
    return titulo + QStringLiteral(" (") + QString::number(documento) + QLatin1Char(')') + ext;
}

// Wraps one file in the usual office layout with reference 0, as no register row is involved. The
// subject, text and copy go through MensajeCorreo, so they are escaped and trimmed in the same
// way.
net::MailMessage MensajeConFichero(const QString &destino, const QString &copia,
                                   const QString &asunto, const QString &texto,
                                   const QString &fichero, const QString &nombre)
{
    DatosCorreo d;
    d.destino = destino;
    d.copia = copia;
    d.asunto = asunto;
    d.comentario = texto;
    net::MailMessage m = MensajeCorreo(d, 0);
    // Replaces the recipient set by MensajeCorreo, whose display name is made from contact and
    // recipient names that are not filled here.
    m.to = {{QString(), destino.trimmed()}};
    QFile f(fichero);
    if (!f.open(QIODevice::ReadOnly))
        throw net::Error(QStringLiteral("No se puede leer el fichero %1.")
                             .arg(QDir::toNativeSeparators(fichero)));
    m.attachments << net::MailAttachment{nombre.isEmpty() ? QFileInfo(fichero).fileName() : nombre,
                                         f.readAll()};
    return m;
}

// Sends the message and answers its register number, or 0 for a test. For a real sending the
// caller must have filled ddoc.Reg beforehand, since GuardaReg stores it as it stands; Medio and
// Estado are set here. Errors from composing or sending reach the caller as exceptions.
int EnviaCorreo(TDDoc &ddoc, const DatosCorreo &d)
{
    db::Database &base = DApp->Base();
    int registro = 0;
    if (!d.prueba) {
        // The number is held by a pending row while the server is talked to, so that no
        // other workstation takes it; the row goes again when the sending fails.
        db::Transaction t(base);
        ddoc.Reg.insert(QStringLiteral("Medio"), 3);
        ddoc.Reg.insert(QStringLiteral("Estado"), QStringLiteral("P"));
        registro = ddoc.GuardaReg();
        // Committed before the server is contacted: the pending row becomes visible to others, and
        // no transaction stays open during the network exchange.
        t.commit();
    }
    // Undoes the reservation. The test on Estado limits it to a row still pending, and with
    // registro 0, as in a test, it does nothing.
    auto quita = [&] {
        if (registro != 0)
            base.exec(QStringLiteral("DELETE FROM RegCom WHERE Codigo = :c AND Estado = 'P'"),
                      {{QStringLiteral("c"), registro}});
    };
    QByteArray mime;
    // Composing is inside the try as well, because an unreadable attachment must also release the
    // number. It comes after the reservation because the body prints that number.
    try {
        const net::MailMessage m = MensajeCorreo(d, registro);
        net::sendMail(AjustesSmtp(), m, &mime);
    } catch (...) {
        quita();
        // Passed on unchanged, so the caller sees the original error after the row is gone.
        throw;
    }
    if (d.prueba)
        return 0;
    // Accepted: the copy of what was sent, then the row.
    QSaveFile eml(FicheroRegCom(registro, QStringLiteral(".eml")));
    // QSaveFile replaces the target only on commit, so a short write leaves no partial .eml
    // behind. A failure here raises no error: the mail has already gone out, and the row is still
    // marked as sent.
    if (eml.open(QIODevice::WriteOnly))
        if (eml.write(mime) == mime.size())
            eml.commit();
    // Taken once, after the server accepted the mail, so that the row and Reg carry the same
    // moment of sending and not that of the preparation.
    const QDate hoy = QDate::currentDate();
    const QTime ahora = QTime::currentTime();
    base.exec(
        QStringLiteral("UPDATE RegCom SET Estado = 'T', Fecha = :f, Hora = :h WHERE Codigo = :c"),
        {{QStringLiteral("f"), hoy},
         {QStringLiteral("h"), ahora},
         {QStringLiteral("c"), registro}});
    // Brings the caller's copy in line with the stored row, which GuardaReg had written as
    // pending.
    ddoc.Reg.insert(QStringLiteral("Estado"), QStringLiteral("T"));
    ddoc.Reg.insert(QStringLiteral("Fecha"), hoy);
    ddoc.Reg.insert(QStringLiteral("Hora"), ahora);
    return registro;
}
