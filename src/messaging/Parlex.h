#pragma once
// TParlex, the client of the SMS gateway: the account settings of [Parlex], and one TCP
// connection per operation speaking the gateway's line protocol (one command line, one
// reply line): login and credit, delivery receipts by e-mail, submit, quit.

#include <QString>
#include <QStringList>
#include <memory>

class QTcpSocket;

class TParlex
{
public:
    explicit TParlex(const QString &ficheroIni); // reads the settings; no network yet
    ~TParlex();                                  // logs out when logged in
    TParlex(const TParlex &) = delete;
    TParlex &operator=(const TParlex &) = delete;

    QString FicheroIni;
    QString Seccion = QStringLiteral("Parlex");
    QString Servidor, Puerto, Usuario, Clave, Pais, RemitenteTipo, Remitente, Correo;
    bool Conectado = false;
    bool SesionIniciada = false;
    int Saldo = 0;
    // How long a connection or a reply is waited for.
    int EsperaMs = 15000;

    void LeerConfiguracion();
    void GuardarConfiguracion(); // Servidor is left as it is: GuardarServidor writes it
    // Writes Servidor and Puerto into [Parlex] Servidor: host in 50 characters and port in
    // 10, each piece scrambled on its own; an empty value when both are empty.
    void GuardarServidor();
    // The gateway's address as the settings window shows it: "host:puerto" ("[host]:puerto"
    // for an IPv6 address), the host alone when the port is missing, empty when none.
    QString Direccion() const;
    // Takes an address typed as "host:puerto" ("sms.example.com:7777", "10.0.0.5:7777",
    // "[::1]:7777") into Servidor and Puerto; an empty text leaves both empty. Answers a
    // message in Spanish, and changes nothing, when the text is no such address.
    QString PonDireccion(const QString &texto);
    // The same check alone: host and port of a non-empty address, or the message.
    static QString LeeDireccion(const QString &texto, QString *servidor, QString *puerto);
    bool ConectarIniciar(); // "Configuración incorrecta." when settings are missing
    bool Conectar();
    bool IniciarSesion();
    bool ActivarAcuse(bool activar);
    bool EnviarMensaje(const QString &numero, const QString &texto, bool acuse);
    void CerrarSesion();

    // A text made safe for one command line: a final line break dropped, every control
    // character a blank.
    static QString UnaLinea(const QString &texto);
    // The credit of a login reply: from the sixth character, up to the first blank.
    static int SaldoDeRespuesta(const QString &respuesta);
    // What ConectarIniciar finds missing in the settings, one line each; empty when nothing.
    QStringList ConfiguracionQueFalta() const;
    // The line of it about the gateway's address; empty when present.
    QString ServidorQueFalta() const;

private:
    // Sends one command line and answers the gateway's reply line. Throws net::Error when
    // the gateway closes or does not answer in time.
    QString Orden(const QString &linea);

    std::unique_ptr<QTcpSocket> ClienteTCP;
};

// The country prefixes a new installation delivers in parlex.prefijo, one "34=España" a line.
QStringList PrefijosParlex();
// Writes parlex.prefijo into the data directory, unless it is there already; false when it
// cannot be written.
bool EscribePrefijosParlex(const QString &dirDatos);
