#pragma once
// The global configuration: the settings of the data directory's Tramonta.ini, the
// directories found at start-up and the current user, read everywhere and set in few places.

#include <QChar>
#include <QString>

// The firm's letterhead ([Personalizacion]).
struct TDatosMembrete
{
    QString Via, Direccion, Postal, Poblacion, Provincia;
    QString Telefono1, Telefono2, Fax, Web, Email;
    QString RM, Dgs;
};

// Outgoing e-mail ([Correo]); the address, server, user and password are held unscrambled.
struct TConfigCorreo
{
    QString Direccion;
    QString Smtp;
    int SmtpPuerto = 25;
    QString Usuario;
    QString Contrasena;
    QString ColorHex = QStringLiteral("1874cd");
    int Color = 0;
    int Empresa = 0;      // 0: sender named after the holder, 1: after the trade name
    QString Certificados; // extra certificate authorities (PEM file); empty: the system's
};

// Directories, set by the start-up. DirPrograma ends with '/', the others do not.
extern QString DirPrograma;
extern QString DirDatos;
extern QString DirDocumentos;
extern QString DirRegCom;
extern QString DirArchivex;
extern QString DirPrivado;
// The workstation's settings file in the private folder (remembers the last user).
QString ArchivoConfiguracionPrivada();
// True when the folder lies on a network file system.
bool EnRed(const QString &carpeta);

// [Aplicacion]
extern QString TituloAplicacion;
extern QString VersionAplicacion;
extern QString DescripcionAplicacion;
extern QString VersionBD;
extern QString TextoVersionPrograma; // "(1.2.3.4)", the program's own version

// [Configuracion]
extern int DebugLog;
extern int NumeroRegistroMax;
extern int CodigoMediador;
extern float Iva;
extern float Ips;
extern QString CuentaCompra;
extern QString CuentaVenta;
extern QString CuentaTesCaj;
extern QString CuentaTesBan;
extern double GPolN;
extern double GRecN;
extern double GSinN;

// The decimal separator in force after [Regional] was applied.
extern QChar SeparadorDecimalConfigurado;

// [Personalizacion]
extern QString NombreTitular;
extern QString NombreComercial;
extern QString NifMediador;
extern TDatosMembrete DatosMembrete;

// [Correo]
extern TConfigCorreo ConfigCorreo;

// The user logged in.
extern int UsuarioActual;
extern QString NombreUsuario;
extern QString NomUsuario;
extern QString ApellidosUsuario;
extern QString MovilUsuario;
extern QString PuestoUsuario;
extern QString DepartamentoUsuario;

// Currency display: amounts in pesetas at the fixed rate.
extern bool MonedaPesetas;
constexpr double CambioPeseta = 166.386;

// The user chose to update the program: the updater starts when the program ends.
extern bool ActualizarAlSalir;

// Reads DirDatos + "/Tramonta.ini" into the values above and installs the regional
// formats. Writes only NumeroRegistroMax, when it is missing. A missing or malformed Iva,
// Ips, GPolN, GRecN or GSinN throws db::Error with the conversion's message.
void LeeConfiguracion();

// The settings file of the data directory.
QString ArchivoConfiguracion();

// A decimal number of the settings file with the given decimal separator; throws db::Error
// ("'x' no es un valor numérico válido.") when the text is not such a number.
double ConvierteReal(const QString &text, QChar separadorDecimal);
