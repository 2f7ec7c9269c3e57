/*
 * Builds the addresses asked of the update service and reads its reply; it sends nothing itself.
 * The settings and the installation's data go into the query address, and the reply's bytes pass
 * through TextoComas into fields that LeeRespuestaActualizacion checks and stores.
 */
#include "ServicioActualizacion.h"

#include "core/Cripta.h"
#include "platform/sys/Cp1252.h"
#include "platform/sys/IniFile.h"

#include <QNetworkInformation>

TServicioActualizacion LeeServicioActualizacion(const sys::IniFile &ini)
{
    const QString s = QStringLiteral("Actualizacion");
    TServicioActualizacion r;
    // Kept without trailing slashes, however many the setting has.
    r.BaseHttp = ini.readString(s, QStringLiteral("ServidorHttp"));
    while (r.BaseHttp.endsWith(QLatin1Char('/')))
        r.BaseHttp.chop(1);
    r.HostFtp = ini.readString(s, QStringLiteral("ServidorFtp"));
    r.PuertoFtp = ini.readInteger(s, QStringLiteral("PuertoFtp"), 21);
    return r;
}

// Fields end at a comma or at blanks, and quotes protect both. The text a, "b ""c""" d, gives four
// fields: a, b "c", d and an empty one. Blank text gives none, and an unclosed quote runs to the
// end.
QStringList TextoComas(const QString &texto)
{
    QStringList campos;
    const qsizetype n = texto.size();
    qsizetype i = 0;
    auto separador = [](QChar c) { return c.unicode() <= ' '; };
    while (i < n && separador(texto[i]))
        ++i;
    while (i < n) {
        QString campo;
        if (texto[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (texto[i] == QLatin1Char('"')) {
                    if (i + 1 < n && texto[i + 1] == QLatin1Char('"')) {
                        campo += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                campo += texto[i++];
            }
        } else {
            // An empty field is possible only at a comma, which is consumed below, so each turn of
            // the loop advances.
            while (i < n && texto[i] != QLatin1Char(',') && !separador(texto[i]))
                campo += texto[i++];
        }
        campos << campo;
        while (i < n && separador(texto[i]))
            ++i;
        if (i < n && texto[i] == QLatin1Char(',')) {
            ++i;
            while (i < n && separador(texto[i]))
                ++i;
            if (i == n)
                campos << QString(); // a trailing comma leaves an empty last field
        }
    }
    return campos;
}

// The caller must ask for at least 8 fields, since indexes 0 to 7 are read unconditionally; extra
// fields are ignored.
RespuestaActualizacion LeeRespuestaActualizacion(const QByteArray &respuesta, int campos)
{
    // Every byte is a character: the scrambled user and password use all 256 of them.
    const QStringList f = TextoComas(sys::fromCp1252(respuesta));
    if (f.size() < campos)
        throw ERespuestaActualizacion(
            QStringLiteral(
                "Respuesta del servidor de actualizaciones incompleta (%1 de %2 campos).")
                .arg(f.size())
                .arg(campos));
    auto entero = [&f](int i) {
        bool ok = false;
        const int v = f[i].trimmed().toInt(&ok);
        if (!ok)
            throw ERespuestaActualizacion(
                QStringLiteral("'%1' no es un valor entero válido.").arg(f[i]));
        return v;
    };
    RespuestaActualizacion r;
    r.VersionMinima = entero(0);
    r.Campo1 = entero(1);
    r.Campo2 = entero(2);
    r.Numero = f[3];
    r.Version = f[4];
    r.Disponible = f[5];
    r.Fecha = f[6];
    r.Hora = f[7];
    // The credentials are read only when 10 or more fields were required, so the size check above
    // covers both indexes.
    if (campos > 9) {
        r.UsuarioFtp = CodificaTexto(f[8]);
        r.ClaveFtp = CodificaTexto(f[9]);
    }
    return r;
}

namespace {
// Encodes the Windows-1252 bytes, not UTF-8: "ñ" becomes %F1, and "&" becomes %26 so it cannot
// split the query.
QString valor(const QString &texto)
{
    return QString::fromLatin1(sys::toCp1252(texto).toPercentEncoding());
}

QString identificacion(const TInstalacionActualizable &i)
{
    // Both values go in with one arg() call. Chained calls could take the %2 of an encoded comma,
    // %2C, for a marker.
    return QStringLiteral("&App=%1&Nombre=%2&Instalada=%3")
        .arg(i.Aplicacion)
        .arg(valor(i.Nombre), valor(i.VersionInstalada));
}
} // namespace

QString DireccionConsulta(const TServicioActualizacion &s, const TInstalacionActualizable &i)
{
    return s.DireccionComandos() + QStringLiteral("?Cmd=ACTUALIZA") + identificacion(i);
}

QString DireccionAvisoDescarga(const TServicioActualizacion &s, const TInstalacionActualizable &i,
                               const QString &numero)
{
    return s.DireccionComandos() + QStringLiteral("?Cmd=REG-DESCARGA") + identificacion(i) +
           QStringLiteral("&Version=") + valor(numero);
}

bool HayConexionInternet()
{
    // With no backend to ask, a connection is assumed. Below, only a definite Disconnected counts
    // as none; an unknown state passes.
    if (!QNetworkInformation::instance() && !QNetworkInformation::loadDefaultBackend())
        return true;
    const auto *n = QNetworkInformation::instance();
    return !n || n->reachability() != QNetworkInformation::Reachability::Disconnected;
}
