/*
 * Makes a data directory usable from nothing, or completes one that is partly there.
 * CreaDirectorioDatos writes the settings file and the SMS prefixes first and only then works out
 * the database's location from that folder, so the order of the steps matters. The tables, the
 * reference rows and the first user then go in under one transaction. Settings and users already
 * present are kept: the first user and the starting lists are added only when Usuario has no rows.
 */
#include "NuevaInstalacion.h"

#include "core/Claves.h"
#include "core/DApp.h"
#include "core/Permisos.h"
#include "core/PreparaDatos.h"
#include "core/Version.h"
#include "messaging/Parlex.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Seed.h"
#include "platform/sys/IniFile.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

void EscribeConfiguracionInicial(const QString &archivo, const DatosInstalacion &datos)
{
    sys::IniFile ini(archivo, sys::IniFile::Mode::Buffered);
    // Writes a key only when the file lacks it, so a second run over the same folder fills the
    // gaps and leaves the values already set.
    auto pon = [&ini](const char *s, const char *k, const QString &v) {
        if (!ini.valueExists(QString::fromUtf8(s), QString::fromUtf8(k)))
            ini.writeString(QString::fromUtf8(s), QString::fromUtf8(k), v);
    };
    pon("Aplicacion", "Titulo", datos.titulo);
    pon("Aplicacion", "Version", QString::fromLatin1(kVersionDatos));
    pon("Aplicacion", "Descripcion", QStringLiteral("Gestión de correduría de seguros"));
    pon("Aplicacion", "VersionBD", QString::fromLatin1(kVersionDatos));
    pon("Configuracion", "DebugLog", QStringLiteral("0"));
    pon("Configuracion", "NumeroRegistroMax", QStringLiteral("1000"));
    pon("Configuracion", "CD", QString::number(datos.codigoMediador));
    pon("Configuracion", "Iva", QStringLiteral("21"));
    pon("Configuracion", "Ips", QStringLiteral("8"));
    pon("Configuracion", "Compra", QString());
    pon("Configuracion", "Venta", QString());
    pon("Configuracion", "TesCaj", QString());
    pon("Configuracion", "TesBan", QString());
    pon("Configuracion", "GPolN", QStringLiteral("0"));
    pon("Configuracion", "GRecN", QStringLiteral("0"));
    pon("Configuracion", "GSinN", QStringLiteral("0"));
    pon("Regional", "MonedaSimbolo", QStringLiteral("€"));
    pon("Regional", "MonedaPosicionSimbolo", QStringLiteral("3"));
    pon("Regional", "MonedaSeparadorDecimal", QStringLiteral(","));
    pon("Regional", "MonedaDigitosDecimales", QStringLiteral("2"));
    pon("Regional", "MonedaSeparadorMiles", QStringLiteral("."));
    pon("Regional", "FechaCortaFormato", QStringLiteral("dd/mm/yyyy"));
    pon("Regional", "HoraCortaFormato", QStringLiteral("hh:nn"));
    pon("Personalizacion", "Nombre", datos.nombreTitular);
    pon("Personalizacion", "Empresa", QString());
    pon("Personalizacion", "Nif", datos.nif);
    pon("Correo", "SmtpPuerto", QStringLiteral("25"));
    // The SMS account starts on Spain's prefix with a text sender; the gateway's address,
    // user and password come from the SMS service.
    pon("Parlex", "Pais", QStringLiteral("34"));
    pon("Parlex", "RemitenteTipo", QStringLiteral("0"));
    ini.flush();
}

QString CreaDirectorioDatos(const QString &dirDatos, const DatosInstalacion &datos)
{
    // Tested before anything touches the disk, so a call without a password leaves no folder or
    // settings behind.
    if (datos.clave.isEmpty())
        throw db::Error(QStringLiteral("El primer usuario necesita una contraseña."));
    if (!QDir().mkpath(dirDatos))
        throw db::Error(
            QStringLiteral("No se puede crear la carpeta de datos '%1'.").arg(dirDatos));
    EscribeConfiguracionInicial(dirDatos + QStringLiteral("/Tramonta.ini"), datos);
    if (!EscribePrefijosParlex(dirDatos))
        throw db::Error(
            QStringLiteral("No se puede escribir el fichero de prefijos de SMS en '%1'.")
                .arg(dirDatos));

    db::Database base(QStringLiteral("NUEVA"));
    db::Location ubicacion = TDApp::UbicacionDatos(dirDatos);
    ubicacion.shared = false; // a builder's connection: no session
    base.open(ubicacion);
    // Covers the tables and rows only: when a later step throws, the commit is not reached, but
    // the folder and the files written above stay for the next attempt.
    db::Transaction t(base);
    const QString aviso = PreparaDatos(base);
    // Counted after PreparaDatos, which makes the tables, so Usuario can be read even when the
    // database was empty.
    const bool hayUsuarios =
        base.scalar(QStringLiteral("SELECT Count(*) FROM Usuario")).toInt() > 0;
    if (!hayUsuarios) {
        // Code 1 cannot clash, the table being empty, and EscribePermisosTotales must get the same
        // code. The password is stored as HashClave returns it, not as typed.
        base.exec(
            QStringLiteral("INSERT INTO Usuario (Codigo, Nombre, Contra, Bloqueo) "
                           "VALUES (1, :n, :c, 0)"),
            {{QStringLiteral("n"), datos.usuario}, {QStringLiteral("c"), HashClave(datos.clave)}});
        EscribePermisosTotales(base, 1);
        // A new office: the lists it starts from.
        db::runSeeds(base, db::SeedKind::NewData);
    }
    t.commit();
    return aviso;
}
