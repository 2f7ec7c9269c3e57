/*
 * Sends SMS messages through a gateway that takes one text line per order and answers with a line.
 * The address and account come from an ini file, and the calls go in order: Conectar,
 * IniciarSesion, EnviarMensaje as often as needed, CerrarSesion; ConectarIniciar checks the
 * settings and does the first two. Every order passes through Orden, which needs Conectado and
 * throws net::Error when the exchange fails, while refusals by the gateway come back as false.
 * SesionIniciada records whether there is a session to close.
 */
#include "Parlex.h"

#include "core/Cripta.h"
#include "platform/net/Errors.h"
#include "platform/sys/Cp1252.h"
#include "platform/sys/Formats.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/Paths.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HourglassGuard.h"

#include <QFile>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTcpSocket>

namespace {

// The longest reply line taken from the gateway; a longer one is no reply of its protocol.
constexpr qint64 kMaxLinea = 4096;

// The gateway's acceptance: a reply whose first word is OK ("OK", "OK   120 50").
bool esOk(const QString &respuesta)
{
    // Empty sections are skipped, so leading blanks do not matter. The whole word is compared:
    // "NOOK" is not accepted.
    return respuesta.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty) ==
           QLatin1String("OK");
}

} // namespace

TParlex::TParlex(const QString &ficheroIni)
    : FicheroIni(ficheroIni), ClienteTCP(std::make_unique<QTcpSocket>())
{
    // Caps what the socket holds at one longest line, which lets Orden recognise an overlong reply
    // by a full buffer.
    ClienteTCP->setReadBufferSize(kMaxLinea);
    LeerConfiguracion();
}

TParlex::~TParlex()
{
    try {
        // Orden can throw, and an exception leaving a destructor would end the program.
        CerrarSesion();
    } catch (...) {
        // A gateway already gone has nothing more to hear.
    }
}

void TParlex::LeerConfiguracion()
{
    sys::IniFile ini(FicheroIni);
    Usuario = LeeValorCodificado(ini, Seccion, QStringLiteral("Usuario"));
    Clave = LeeValorCodificado(ini, Seccion, QStringLiteral("Clave"));
    Pais = ini.readString(Seccion, QStringLiteral("Pais"));
    RemitenteTipo = ini.readString(Seccion, QStringLiteral("RemitenteTipo"));
    Remitente = ini.readString(Seccion, QStringLiteral("Remitente"));
    Correo = ini.readString(Seccion, QStringLiteral("Correo"));
    // Host (50 characters) and port (10), each scrambled on its own.
    const QString guardado = ini.readString(Seccion, QStringLiteral("Servidor"));
    // Brings the stored value back to its scrambled form, because the two fields were scrambled
    // separately and must be split at character 50 before either can be read.
    const QString revuelto =
        guardado.isEmpty() ? QString() : CodificaTexto(DecodificaValor(guardado));
    // Applying CodificaTexto again undoes the scrambling done in GuardarServidor; trimmed removes
    // the padding added there.
    Servidor = CodificaTexto(revuelto.left(50)).trimmed();
    Puerto = CodificaTexto(revuelto.mid(50, 10)).trimmed();
}

// Leaves out the server address, which has its own GuardarServidor; a changed address is lost
// unless that is called too.
void TParlex::GuardarConfiguracion()
{
    sys::IniFile ini(FicheroIni);
    EscribeValorCodificado(ini, Seccion, QStringLiteral("Usuario"), Usuario);
    EscribeValorCodificado(ini, Seccion, QStringLiteral("Clave"), Clave);
    ini.writeString(Seccion, QStringLiteral("Pais"), Pais);
    ini.writeString(Seccion, QStringLiteral("RemitenteTipo"), RemitenteTipo);
    ini.writeString(Seccion, QStringLiteral("Remitente"), Remitente);
    ini.writeString(Seccion, QStringLiteral("Correo"), Correo);
}

void TParlex::GuardarServidor()
{
    sys::IniFile ini(FicheroIni);
    // With nothing to keep, an empty value is written, which LeerConfiguracion reads back as no
    // server and no port.
    if (Servidor.isEmpty() && Puerto.isEmpty()) {
        ini.writeString(Seccion, QStringLiteral("Servidor"), QString());
        return;
    }
    // The stored form is the hexadecimal of the scrambled bytes, as every scrambled setting.
    const QString revuelto = CodificaTexto(Servidor.leftJustified(50, QLatin1Char(' '), true)) +
                             CodificaTexto(Puerto.leftJustified(10, QLatin1Char(' '), true));
    ini.writeString(Seccion, QStringLiteral("Servidor"),
                    QString::fromLatin1(sys::toCp1252(revuelto).toHex().toUpper()));
}

// Gives the form that LeeDireccion accepts when both parts are set. A host with colons is IPv6 and
// gets brackets, so "::1" and 7777 give "[::1]:7777" and the port stays distinguishable.
QString TParlex::Direccion() const
{
    if (Servidor.isEmpty())
        return Puerto.isEmpty() ? QString() : QLatin1Char(':') + Puerto;
    const QString host = Servidor.contains(QLatin1Char(':'))
                             ? QLatin1Char('[') + Servidor + QLatin1Char(']')
                             : Servidor;
    return Puerto.isEmpty() ? host : host + QLatin1Char(':') + Puerto;
}

// Blank text is valid and clears the address. Otherwise the answer is empty on success or the
// error to show, and on error the current server and port are kept.
QString TParlex::PonDireccion(const QString &texto)
{
    if (texto.trimmed().isEmpty()) {
        Servidor.clear();
        Puerto.clear();
        return {};
    }
    return LeeDireccion(texto, &Servidor, &Puerto);
}

// Answers an empty string when the address is valid, else the message for the user. The outputs
// are written only at the very end, so a rejected address changes neither.
QString TParlex::LeeDireccion(const QString &texto, QString *servidor, QString *puerto)
{
    const QString t = texto.trimmed();
    const QString forma = QStringLiteral("Escriba la dirección del servidor SMS como "
                                         "servidor:puerto, por ejemplo sms.ejemplo.es:7777.");
    QString host, numero;
    if (t.startsWith(QLatin1Char('['))) {
        // For "[::1]:7777" the bracket closes at 4, the colon must be at 5, the host is "::1" and
        // the port text "7777".
        const qsizetype cierre = t.indexOf(QLatin1Char(']'));
        if (cierre < 0 || t.mid(cierre + 1, 1) != QLatin1String(":"))
            return forma;
        host = t.mid(1, cierre - 1);
        numero = t.mid(cierre + 2);
        const QHostAddress ip(host);
        if (ip.protocol() != QAbstractSocket::IPv6Protocol)
            return QStringLiteral("El servidor SMS '%1' no es una dirección IPv6 válida.")
                .arg(host);
    } else {
        // Exactly one colon is allowed here, which refuses both a missing port and an IPv6 address
        // without brackets.
        if (t.count(QLatin1Char(':')) != 1)
            return forma;
        host = t.section(QLatin1Char(':'), 0, 0);
        numero = t.section(QLatin1Char(':'), 1);
        // A host name of letters, digits and hyphens between dots, or an IPv4 address.
        static const QRegularExpression nombre(
            QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-"
                           "Za-z0-9])?)*$"));
        if (host.isEmpty())
            return forma;
        if (!nombre.match(host).hasMatch())
            return QStringLiteral("El servidor SMS '%1' no es un nombre de servidor ni una "
                                  "dirección IP válidos.")
                .arg(host);
    }
    // The settings keep 50 characters for the host.
    if (host.size() > 50)
        return QStringLiteral("El nombre del servidor SMS no puede pasar de 50 caracteres.");
    // At most five digits, so toInt cannot overflow. Only 0 to 9 count, which keeps out signs and
    // blanks; anything else becomes 0 and fails the range test below. Leading zeros are dropped on
    // storing: "00080" is kept as "80".
    bool cifras = !numero.isEmpty() && numero.size() <= 5;
    for (const QChar c : numero)
        cifras = cifras && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    const int n = cifras ? numero.toInt() : 0;
    if (n < 1 || n > 65535)
        return QStringLiteral("El puerto del servidor SMS debe ser un número del 1 al 65535.");
    *servidor = host;
    *puerto = QString::number(n);
    return {};
}

QString TParlex::ServidorQueFalta() const
{
    if (Servidor.isEmpty())
        return QStringLiteral("Falta el servidor Parlex: escriba su dirección (servidor:puerto) "
                              "en Utilidades > Parlex > Configuración.");
    // toInt gives 0 for an empty port and for one that is not a number, so both are reported.
    if (Puerto.toInt() == 0)
        return QStringLiteral("Falta el puerto del servidor Parlex: escriba la dirección como "
                              "servidor:puerto en Utilidades > Parlex > Configuración.");
    return {};
}

// Gathers every missing setting rather than stopping at the first, so that the user sees them all
// in one message.
QStringList TParlex::ConfiguracionQueFalta() const
{
    QStringList faltan;
    if (const QString servidor = ServidorQueFalta(); !servidor.isEmpty())
        faltan << servidor;
    if (Usuario.isEmpty())
        faltan << QStringLiteral("Falta indicar Usuario en Utilidades > Parlex > Configuración.");
    if (Clave.isEmpty())
        faltan << QStringLiteral(
            "Falta indicar Contraseña en Utilidades > Parlex > Configuración.");
    return faltan;
}

// False covers missing settings, a failed connection and a refused login. Only the first shows a
// message here, and a net::Error from the login passes through to the caller.
bool TParlex::ConectarIniciar()
{
    const QStringList faltan = ConfiguracionQueFalta();
    if (!faltan.isEmpty()) {
        ui::message(ui::Icon::Error, QStringLiteral("Configuración incorrecta."), ui::Ok, nullptr,
                    {}, faltan.join(QLatin1Char('\n')));
        return false;
    }
    if (!Conectar())
        return false;
    return IniciarSesion();
}

bool TParlex::Conectar()
{
    ui::HourglassGuard reloj;
    // Drops whatever connection the socket still had, since connectToHost needs an unconnected
    // socket.
    ClienteTCP->abort();
    ClienteTCP->connectToHost(Servidor, quint16(Puerto.toInt()));
    // A refused or unreachable gateway is only a failed connection.
    Conectado = ClienteTCP->waitForConnected(EsperaMs);
    if (!Conectado)
        ClienteTCP->abort();
    return Conectado;
}

QString TParlex::Orden(const QString &linea)
{
    if (!Conectado || ClienteTCP->state() != QAbstractSocket::ConnectedState)
        throw net::Error(QStringLiteral("Sin conexión con el servidor Parlex."));
    // The gateway speaks single-byte Windows-1252 text, as the program's other outside peers.
    ClienteTCP->write(sys::toCp1252(linea) + "\r\n");
    // The wait also returns false when nothing is left to write, so it counts as a failure only if
    // bytes are still pending.
    if (!ClienteTCP->waitForBytesWritten(EsperaMs) && ClienteTCP->bytesToWrite() > 0)
        throw net::Error(QStringLiteral("No se ha podido enviar la orden al servidor Parlex."));
    for (;;) {
        while (!ClienteTCP->canReadLine()) {
            // The buffer is full and holds no line end. No more data would be read into it, so
            // waiting could not complete the line.
            if (ClienteTCP->bytesAvailable() >= kMaxLinea) {
                Conectado = false;
                ClienteTCP->abort();
                throw net::Error(
                    QStringLiteral("El servidor Parlex ha enviado una respuesta demasiado larga."));
            }
            if (!ClienteTCP->waitForReadyRead(EsperaMs)) {
                // Blocks later orders on this connection, where a late reply could be taken for
                // the answer to another order.
                Conectado = false;
                throw net::Error(QStringLiteral("El servidor Parlex no responde."));
            }
        }
        const QString respuesta = sys::fromCp1252(ClienteTCP->readLine(kMaxLinea)).trimmed();
        // Blank lines are skipped; the first line with text is the reply.
        if (!respuesta.isEmpty())
            return respuesta;
    }
}

// The credit starts at position 5, with a blank between its whole and decimal parts. "OK   120 50"
// leaves "120 50", which becomes "120,50", then takes the local decimal separator and gives 120:
// the decimals are cut, not rounded. Text that is not a number gives 0.
int TParlex::SaldoDeRespuesta(const QString &respuesta)
{
    QString resto = respuesta.mid(5);
    const int blanco = resto.indexOf(QLatin1Char(' '));
    // Without a blank the comma goes first and the credit reads 0.
    resto = blanco < 0 ? QLatin1Char(',') + resto
                       : resto.left(blanco) + QLatin1Char(',') + resto.mid(blanco + 1);
    resto.replace(QLatin1Char(','), sys::formats().decimalSeparator);
    double valor = 0;
    if (!sys::parseFloat(resto, &valor))
        return 0;
    return int(valor);
}

bool TParlex::IniciarSesion()
{
    ui::HourglassGuard reloj;
    const QString r = Orden(QStringLiteral("1 login ") + UnaLinea(Usuario) +
                            QStringLiteral("@kestovanda ") + UnaLinea(Clave));
    // Tested before "OK" because "NOOK" contains it, and a refusal would otherwise pass for a
    // login.
    if (r.contains(QLatin1String("NOOK"))) {
        SesionIniciada = false;
        return false;
    }
    if (!r.contains(QLatin1String("OK")))
        return false;
    SesionIniciada = true;
    Saldo = SaldoDeRespuesta(r);
    return true;
}

// True means that sending may go on. Without a receipt no order is sent; with one, a missing
// e-mail address or a refusal shows its error here.
bool TParlex::ActivarAcuse(bool activar)
{
    if (activar && Correo.isEmpty()) {
        ui::error(QStringLiteral("No se ha especificado una cuenta de correo electrónico, para "
                                 "enviarle acuse de entrega."));
        return false;
    }
    if (!activar)
        return true;
    const QString r = Orden(QStringLiteral("1 acuseon ") + UnaLinea(Correo));
    if (esOk(r))
        return true;
    ui::error(QStringLiteral("Error activando acuse de entrega."));
    return false;
}

// Drops one final line break and turns each remaining control character into a blank, so
// "a\r\nb\r\n" becomes "a", two blanks and "b". Orden ends an order with CR LF, so a break inside
// a value would split it into two.
QString TParlex::UnaLinea(const QString &texto)
{
    QString t = texto;
    if (t.endsWith(QLatin1String("\r\n")))
        t.chop(2);
    else if (t.endsWith(QLatin1Char('\n')) || t.endsWith(QLatin1Char('\r')))
        t.chop(1);
    for (QChar &c : t)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    return t;
}

bool TParlex::EnviarMensaje(const QString &numero, const QString &texto, bool acuse)
{
    ui::HourglassGuard reloj;
    // The receipt is requested before the message; if that fails, the message is not sent.
    if (!ActivarAcuse(acuse))
        return false;
    // No text can add a command: every line break of it becomes a blank.
    const QString destino =
        QLatin1Char('+') + UnaLinea(Pais) + UnaLinea(numero) + QLatin1Char(' ') + UnaLinea(texto);
    // With Pais "34", number "123" and text "Hola" the order is "2 submit +34123 Hola"; a
    // Remitente "Taller" makes it "2 fsubmit Taller +34123 Hola".
    const QString linea = Remitente.isEmpty() ? QStringLiteral("2 submit ") + destino
                                              : QStringLiteral("2 fsubmit ") + UnaLinea(Remitente) +
                                                    QLatin1Char(' ') + destino;
    // Sent only when the gateway says so: a reply it does not know is no acceptance.
    return esOk(Orden(linea));
}

void TParlex::CerrarSesion()
{
    if (!SesionIniciada)
        return;
    // Cleared before the order, so that if Orden throws, a second call, such as the destructor's,
    // does not try again.
    SesionIniciada = false;
    ui::HourglassGuard reloj;
    Orden(QStringLiteral("1 quit"));
}

// Each entry is the dialling prefix, an equals sign and the country, and the order here is the
// order of the lines in the file written below.
QStringList PrefijosParlex()
{
    return {QStringLiteral("34=España"),
            QStringLiteral("49=Alemania"),
            QStringLiteral("376=Andorra"),
            QStringLiteral("213=Argelia"),
            QStringLiteral("54=Argentina"),
            QStringLiteral("43=Austria"),
            QStringLiteral("32=Bélgica"),
            QStringLiteral("591=Bolivia"),
            QStringLiteral("55=Brasil"),
            QStringLiteral("359=Bulgaria"),
            QStringLiteral("56=Chile"),
            QStringLiteral("86=China"),
            QStringLiteral("57=Colombia"),
            QStringLiteral("53=Cuba"),
            QStringLiteral("45=Dinamarca"),
            QStringLiteral("593=Ecuador"),
            QStringLiteral("1=Estados Unidos y Canadá"),
            QStringLiteral("358=Finlandia"),
            QStringLiteral("33=Francia"),
            QStringLiteral("350=Gibraltar"),
            QStringLiteral("30=Grecia"),
            QStringLiteral("353=Irlanda"),
            QStringLiteral("39=Italia"),
            QStringLiteral("352=Luxemburgo"),
            QStringLiteral("212=Marruecos"),
            QStringLiteral("52=México"),
            QStringLiteral("47=Noruega"),
            QStringLiteral("31=Países Bajos"),
            QStringLiteral("595=Paraguay"),
            QStringLiteral("51=Perú"),
            QStringLiteral("48=Polonia"),
            QStringLiteral("351=Portugal"),
            QStringLiteral("44=Reino Unido"),
            QStringLiteral("420=República Checa"),
            QStringLiteral("40=Rumanía"),
            QStringLiteral("7=Rusia"),
            QStringLiteral("46=Suecia"),
            QStringLiteral("41=Suiza"),
            QStringLiteral("380=Ucrania"),
            QStringLiteral("598=Uruguay"),
            QStringLiteral("58=Venezuela")};
}

bool EscribePrefijosParlex(const QString &dirDatos)
{
    const QString ruta = sys::joinPath(dirDatos, QStringLiteral("parlex.prefijo"));
    // An existing file is kept as it is, so changes made to it survive.
    if (QFile::exists(ruta))
        return true;
    // QSaveFile puts the file in place only on commit, so a failed write leaves no partial list
    // that the test above would later take as complete.
    QSaveFile f(ruta);
    const QByteArray texto =
        (PrefijosParlex().join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
    return f.open(QIODevice::WriteOnly) && f.write(texto) == texto.size() && f.commit();
}
