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
    void GuardarConfiguracion(); // Servidor is never written
    bool ConectarIniciar();      // "Configuración incorrecta." when settings are missing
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
    // The line of it about the gateway's address, which no window sets; empty when present.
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
