/*
 * Holds the program's process-wide settings and fills them from the configuration file in the data
 * folder. LeeConfiguracion can run more than once and replaces the globals in an order that
 * matters: first the scramblers' parameters, which the mail values need, then the numbers, whose
 * decimal separator changes along the way, and then the regional formats, which go straight into
 * sys::formats(). ConvierteReal is the strict number reader behind it and throws db::Error instead
 * of guessing a value.
 */
#include "Configuracion.h"

#include "Cripta.h"
#include "platform/db/Errors.h"
#include "platform/sys/Formats.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/Paths.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStorageInfo>
#include <cmath>

#ifndef TRAMONTA_VERSION
#define TRAMONTA_VERSION "0.0.0"
#endif

QString DirPrograma;
QString DirDatos;
QString DirDocumentos;
QString DirRegCom;
QString DirArchivex;
QString DirPrivado;

QString TituloAplicacion;
QString VersionAplicacion;
QString DescripcionAplicacion;
QString VersionBD;
QString TextoVersionPrograma;

int DebugLog = 0;
int NumeroRegistroMax = 1000;
int CodigoMediador = 0;
float Iva = 0;
float Ips = 0;
QString CuentaCompra;
QString CuentaVenta;
QString CuentaTesCaj;
QString CuentaTesBan;
double GPolN = 0;
double GRecN = 0;
double GSinN = 0;

// A comma until LeeConfiguracion stores the configured one; being a copy, it does not follow later
// changes to sys::formats().
QChar SeparadorDecimalConfigurado = QLatin1Char(',');

QString NombreTitular;
QString NombreComercial;
QString NifMediador;
TDatosMembrete DatosMembrete;

TConfigCorreo ConfigCorreo;

int UsuarioActual = 0;
QString NombreUsuario;
QString NomUsuario;
QString ApellidosUsuario;
QString MovilUsuario;
QString PuestoUsuario;
QString DepartamentoUsuario;

bool MonedaPesetas = false;
bool ActualizarAlSalir = false;

// The same file name as ArchivoConfiguracion, but in DirPrivado; LeeConfiguracion does not read
// this one.
QString ArchivoConfiguracionPrivada()
{
    return DirPrivado + QStringLiteral("/Tramonta.ini");
}

// Judges by the file system type of the mount that holds the folder. The prefixes take in variants
// such as "nfs4" and "smb3"; the other names must match whole. An empty or unlisted type counts as
// local.
bool EnRed(const QString &carpeta)
{
    const QByteArray tipo = QStorageInfo(carpeta).fileSystemType().toLower();
    return tipo.startsWith("nfs") || tipo == "cifs" || tipo.startsWith("smb") ||
           tipo == "fuse.sshfs" || tipo == "9p" || tipo == "afs" || tipo == "ncpfs";
}

namespace {

// The program's version as four numbers, missing ones 0.
QString textoVersion(const QString &version)
{
    const QStringList parts = version.split('.');
    int n[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4 && i < parts.size(); ++i)
        n[i] = parts[i].toInt();
    return QStringLiteral("(%1.%2.%3.%4)").arg(n[0]).arg(n[1]).arg(n[2]).arg(n[3]);
}

double leeReal(const sys::IniFile &ini, const char *key, QChar separador)
{
    return ConvierteReal(ini.readString(QStringLiteral("Configuracion"), QLatin1String(key)),
                         separador);
}

// The first character of a separator key; an empty value keeps the separator in force.
QChar leeCaracter(const sys::IniFile &ini, const char *key, QChar actual)
{
    // The separator in force is also the default, so a missing key keeps it just as an empty value
    // does.
    const QString v = ini.readString(QStringLiteral("Regional"), QLatin1String(key), actual);
    return v.isEmpty() ? actual : v.front();
}

} // namespace

// DirDatos must be set before this is called, and so before LeeConfiguracion.
QString ArchivoConfiguracion()
{
    return sys::joinPath(DirDatos, QStringLiteral("Tramonta.ini"));
}

// Reads a number written with the given separator and no thousands separators: with a comma,
// "21,5" gives 21.5. Empty text, or anything else that is not a finite number, throws db::Error
// quoting the text as received.
double ConvierteReal(const QString &text, QChar separadorDecimal)
{
    static const QRegularExpression number(
        QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    QString t = text.trimmed();
    // With another separator in force a point is refused, so "1.234" is never taken for 1,234
    // thousandths or for a thousand: it throws.
    bool ok = !t.isEmpty() && (separadorDecimal == '.' || !t.contains('.'));
    if (ok) {
        t.replace(separadorDecimal, QLatin1Char('.'));
        // Checked after the replacement, so "1,2,3" fails as "1.2.3". The pattern accepts "5.",
        // ".5" and exponents, but not words such as "inf".
        ok = number.match(t).hasMatch();
    }
    double value = 0;
    if (ok)
        value = QLocale::c().toDouble(t, &ok);
    // A number that fits the pattern can still be out of range, as "1e999" is.
    if (!ok || !std::isfinite(value))
        throw db::Error(QStringLiteral("'%1' no es un valor numérico válido.").arg(text));
    return value;
}

void LeeConfiguracion()
{
    sys::IniFile ini(ArchivoConfiguracion());
    const QString aplicacion = QStringLiteral("Aplicacion");
    const QString configuracion = QStringLiteral("Configuracion");
    // A reference to the formats in force: each assignment below takes effect at once, and their
    // present values serve as defaults for missing keys.
    sys::RegionalFormats &formatos = sys::formats();

    // The scramblers' parameters come first: [Correo] below is stored scrambled.
    EstableceParametrosCripta(LeeParametrosCripta(ini));

    TituloAplicacion = ini.readString(aplicacion, QStringLiteral("Titulo"));
    VersionAplicacion = ini.readString(aplicacion, QStringLiteral("Version"));
    DescripcionAplicacion = ini.readString(aplicacion, QStringLiteral("Descripcion"));
    TextoVersionPrograma = textoVersion(QStringLiteral(TRAMONTA_VERSION));
    VersionBD = ini.readString(aplicacion, QStringLiteral("VersionBD"));

    DebugLog = ini.readInteger(configuracion, QStringLiteral("DebugLog"), 0);
    NumeroRegistroMax = ini.readInteger(configuracion, QStringLiteral("NumeroRegistroMax"), -1);
    // -1 marks a key that is missing; the default is then written back, so reading the
    // configuration can also change the file.
    if (NumeroRegistroMax == -1) {
        NumeroRegistroMax = 1000;
        ini.writeInteger(configuracion, QStringLiteral("NumeroRegistroMax"), NumeroRegistroMax);
    }
    CodigoMediador = ini.readInteger(configuracion, QStringLiteral("CD"), 0);

    // The separator in force: the process default on the first reading of a run, the
    // configured one afterwards.
    Iva = static_cast<float>(leeReal(ini, "Iva", formatos.decimalSeparator));
    Ips = static_cast<float>(leeReal(ini, "Ips", formatos.decimalSeparator));

    CuentaCompra = ini.readString(configuracion, QStringLiteral("Compra"));
    CuentaVenta = ini.readString(configuracion, QStringLiteral("Venta"));
    CuentaTesCaj = ini.readString(configuracion, QStringLiteral("TesCaj"));
    CuentaTesBan = ini.readString(configuracion, QStringLiteral("TesBan"));

    // The three amounts below are read with a comma whatever was in force, so "1500,25" is valid
    // and "1500.25" throws. The comma is also what remains if the file names no decimal separator.
    formatos.decimalSeparator = QLatin1Char(',');
    GPolN = leeReal(ini, "GPolN", formatos.decimalSeparator);
    GRecN = leeReal(ini, "GRecN", formatos.decimalSeparator);
    GSinN = leeReal(ini, "GSinN", formatos.decimalSeparator);

    const QString regional = QStringLiteral("Regional");
    formatos.currencySymbol =
        ini.readString(regional, QStringLiteral("MonedaSimbolo"), formatos.currencySymbol);
    const int posicion =
        ini.readInteger(regional, QStringLiteral("MonedaPosicionSimbolo"), formatos.currencyFormat);
    // A position outside 0 to 3 is ignored and the format in force stays.
    if (posicion >= 0 && posicion <= 3)
        formatos.currencyFormat = posicion;
    formatos.decimalSeparator =
        leeCaracter(ini, "MonedaSeparadorDecimal", formatos.decimalSeparator);
    formatos.currencyDecimals = ini.readInteger(regional, QStringLiteral("MonedaDigitosDecimales"),
                                                formatos.currencyDecimals);
    formatos.thousandSeparator =
        leeCaracter(ini, "MonedaSeparadorMiles", formatos.thousandSeparator);
    formatos.shortDateFormat =
        ini.readString(regional, QStringLiteral("FechaCortaFormato"), formatos.shortDateFormat);
    formatos.shortTimeFormat =
        ini.readString(regional, QStringLiteral("HoraCortaFormato"), formatos.shortTimeFormat);
    // Taken only after the regional keys are read; earlier it would be the comma set above.
    SeparadorDecimalConfigurado = formatos.decimalSeparator;

    const QString personalizacion = QStringLiteral("Personalizacion");
    auto persona = [&](const char *key) {
        return ini.readString(personalizacion, QLatin1String(key));
    };
    NombreTitular = persona("Nombre");
    NombreComercial = persona("Empresa");
    NifMediador = persona("Nif");
    // Built afresh and assigned whole, so that a second reading carries over nothing from the
    // previous letterhead.
    TDatosMembrete m;
    m.Via = persona("Via");
    m.Direccion = persona("Direccion");
    m.Postal = persona("Postal");
    m.Poblacion = persona("Poblacion");
    m.Provincia = persona("Provincia");
    m.Telefono1 = persona("Telefono1");
    m.Telefono2 = persona("Telefono2");
    m.Fax = persona("Fax");
    m.Web = persona("Web");
    m.Email = persona("Email");
    m.RM = persona("RM");
    m.Dgs = persona("Dgs");
    DatosMembrete = m;

    const QString correo = QStringLiteral("Correo");
    TConfigCorreo c;
    // The address, server, user and password go through LeeValorCodificado, which depends on the
    // parameters set at the start; the other mail keys are read as plain values.
    c.Direccion = LeeValorCodificado(ini, correo, QStringLiteral("Direccion"));
    c.Smtp = LeeValorCodificado(ini, correo, QStringLiteral("Smtp"));
    c.SmtpPuerto = ini.readInteger(correo, QStringLiteral("SmtpPuerto"), 25);
    c.Usuario = LeeValorCodificado(ini, correo, QStringLiteral("Usuario"));
    c.Contrasena = LeeValorCodificado(ini, correo, QStringLiteral("Contrasena"));
    c.ColorHex = ini.readString(correo, QStringLiteral("ColorHex"), QStringLiteral("1874cd"));
    c.Color = ini.readInteger(correo, QStringLiteral("Color"), 0);
    c.Empresa = ini.readInteger(correo, QStringLiteral("Empresa"), 0);
    // A private server's certificate authority (PEM file), trusted besides the system's.
    c.Certificados = ini.readString(correo, QStringLiteral("Certificados"));
    ConfigCorreo = c;
}
