/*
 * Creates a new office installation: command-line options fill a DatosOficina, and
 * CreaInstalacionOficina turns it into a data folder with Tramonta.ini, the database and the first
 * user. Everything that can be refused is checked before the folder is made, and failures travel
 * as db::Error with a text for the user. After that the order matters: the settings reach the disk
 * first, then CreaDirectorioDatos works on the folder, then the SMS server is added. A failure in
 * those steps removes the files made and rethrows.
 */
#include "InstalacionOficina.h"

#include "NuevaInstalacion.h"
#include "core/DApp.h"
#include "core/Nif.h"
#include "messaging/Parlex.h"
#include "platform/db/ConexionPostgres.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/sys/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Turns a failed precondition into a db::Error carrying the given text. The message is an ordinary
// argument, so it is built even when the condition holds.
void exige(bool condicion, const QString &mensaje)
{
    if (!condicion)
        throw db::Error(mensaje);
}

// Whether the PostgreSQL schema already holds tables (of an installation).
bool esquemaConTablas(const QString &conexion, const QString &esquema)
{
    db::Database base(QStringLiteral("COMPRUEBA_INSTALACION"));
    // A connection of its own that registers no session; opening creates the schema when it
    // is missing, which is what the installation does next anyway.
    db::Location l = db::Location::postgres(conexion, esquema);
    l.shared = false;
    base.open(l);
    const int tablas = base.scalar(QStringLiteral("SELECT Count(*) FROM information_schema.tables "
                                                  "WHERE table_schema = :e"),
                                   {{QStringLiteral("e"), esquema.toLower()}})
                           .toInt();
    // Closed before answering, so the check keeps no connection open while the installation goes
    // on.
    base.close();
    return tablas > 0;
}

} // namespace

QString UsoInstalacion()
{
    return QStringLiteral("Uso: Tramonta --crear-instalacion <carpeta> --titular <nombre> "
                          "--nif <nif> [--comercial <nombre>] [--postgresql <conexión>] "
                          "[--esquema <esquema>] [--servidor-sms <servidor:puerto>]\n");
}

// Fills d from option/value pairs and answers false at the first unknown option or missing value;
// d may then be partly filled. The password has no option here, so the caller has to set d->clave
// itself. Whether the values make sense is left to CreaInstalacionOficina.
bool LeeOpcionesInstalacion(const QStringList &args, DatosOficina *d)
{
    // Each option name is paired with a pointer to the member it fills, so a new text option needs
    // only a new row.
    const std::pair<const char *, QString DatosOficina::*> opciones[] = {
        {"--crear-instalacion", &DatosOficina::carpeta},   {"--titular", &DatosOficina::titular},
        {"--comercial", &DatosOficina::comercial},         {"--nif", &DatosOficina::nif},
        {"--postgresql", &DatosOficina::conexionPostgres}, {"--esquema", &DatosOficina::esquema},
        {"--servidor-sms", &DatosOficina::servidorSms},
    };
    // Starts at 1 because the first argument is the program's own name.
    for (int i = 1; i < args.size(); ++i) {
        QString DatosOficina::*campo = nullptr;
        for (const auto &[nombre, c] : opciones)
            if (args[i] == QLatin1String(nombre))
                campo = c;
        if (!campo || i + 1 >= args.size())
            return false;
        // Takes the next argument as the value and steps over it: with "--nif" at 1 and its value
        // at 2, i becomes 2 here and the loop goes on at 3. A repeated option keeps its last
        // value.
        d->*campo = args[++i];
    }
    return true;
}

// Reads the default user name of DatosInstalacion. CreaInstalacionOficina leaves that field
// untouched, so this is the name it passes on for the first user.
QString UsuarioInicial()
{
    return DatosInstalacion().usuario;
}

QString CreaInstalacionOficina(const DatosOficina &d)
{
    const QString titular = d.titular.trimmed();
    const QString nif = d.nif.trimmed().toUpper();
    exige(!d.carpeta.trimmed().isEmpty(), QStringLiteral("Indique la carpeta de datos."));
    exige(!titular.isEmpty(), QStringLiteral("Indique el nombre del titular."));
    exige(!nif.isEmpty(), QStringLiteral("Indique el NIF de la correduría."));
    // The NIF identifies the firm as creditor in the bank files: a wrong one is refused here
    // rather than by the bank.
    exige(NifValido(nif), QStringLiteral("El NIF de la correduría '%1' no es válido.").arg(nif));
    exige(!d.clave.isEmpty(), QStringLiteral("El primer usuario necesita una contraseña."));
    const bool postgres = !d.conexionPostgres.trimmed().isEmpty();
    // The connection text goes into Tramonta.ini, which the whole office reads.
    exige(!postgres || !db::connectionHasPassword(d.conexionPostgres),
          MensajeConexionConClave(QDir(d.carpeta).filePath(QStringLiteral("Tramonta.ini"))));
    // Lower case only, and at most 63 characters (1 + 62), PostgreSQL's usual limit for a name:
    // "oficina_2" passes, "Oficina" and "2oficina" do not.
    static const QRegularExpression identificador(QStringLiteral("^[a-z_][a-z0-9_]{0,62}$"));
    exige(!postgres || identificador.match(d.esquema).hasMatch(),
          QStringLiteral("El nombre del esquema '%1' no es válido.").arg(d.esquema));
    // The SMS gateway's address, checked before anything is made.
    QString servidorSms, puertoSms;
    // LeeDireccion answers an error text, empty when the address is good. Without an address
    // servidorSms stays empty, which later skips the SMS step.
    if (!d.servidorSms.trimmed().isEmpty())
        if (const QString error = TParlex::LeeDireccion(d.servidorSms, &servidorSms, &puertoSms);
            !error.isEmpty())
            throw db::Error(error);

    const QString carpeta = QDir(d.carpeta).absolutePath();
    const QString ini = QDir(carpeta).filePath(QStringLiteral("Tramonta.ini"));
    exige(!QFileInfo::exists(ini),
          QStringLiteral("La carpeta '%1' ya contiene una instalación.").arg(carpeta));
    exige(!QFileInfo::exists(QDir(carpeta).filePath(QString::fromLatin1(db::kSqliteFileName))),
          QStringLiteral("La carpeta '%1' ya contiene una base de datos.").arg(carpeta));
    if (postgres) {
        bool ocupada = false;
        try {
            ocupada = esquemaConTablas(d.conexionPostgres, d.esquema);
        } catch (const db::Error &e) {
            throw db::Error(
                QStringLiteral("No se puede conectar con la base de datos PostgreSQL: %1")
                    .arg(e.message()));
        }
        // Outside the try, so that this refusal is not reworded as a connection failure.
        exige(!ocupada, QStringLiteral("El esquema '%1' de la base de datos PostgreSQL ya "
                                       "contiene tablas.")
                            .arg(d.esquema));
    }

    // Has to be asked before mkpath, after which the folder exists in either case; the clean-up
    // depends on it.
    const bool carpetaNueva = !QFileInfo::exists(carpeta);
    exige(QDir().mkpath(carpeta),
          QStringLiteral("No se puede crear la carpeta de datos '%1'.").arg(carpeta));
    try {
        // The firm's identity and the database go in first; the rest of the settings are
        // the new installation's defaults.
        sys::IniFile f(ini, sys::IniFile::Mode::Buffered);
        f.writeString(QStringLiteral("Personalizacion"), QStringLiteral("Nombre"), titular);
        f.writeString(QStringLiteral("Personalizacion"), QStringLiteral("Empresa"),
                      d.comercial.trimmed());
        f.writeString(QStringLiteral("Personalizacion"), QStringLiteral("Nif"), nif);
        if (postgres) {
            f.writeString(QStringLiteral("BaseDatos"), QStringLiteral("Tipo"),
                          QStringLiteral("PostgreSQL"));
            f.writeString(QStringLiteral("BaseDatos"), QStringLiteral("Conexion"),
                          d.conexionPostgres.trimmed());
            f.writeString(QStringLiteral("BaseDatos"), QStringLiteral("Esquema"), d.esquema);
        }
        // The settings are buffered, and CreaDirectorioDatos gets only the folder and the first
        // user's data, so the database choice must be in the file by now.
        f.flush();

        DatosInstalacion datos;
        datos.clave = d.clave;
        datos.nombreTitular = titular;
        const QString aviso = CreaDirectorioDatos(carpeta, datos);
        if (!servidorSms.isEmpty()) {
            TParlex sms(ini);
            sms.Servidor = servidorSms;
            sms.Puerto = puertoSms;
            sms.GuardarServidor();
        }
        return aviso;
    } catch (...) {
        // Nothing half made stays behind to block the next attempt.
        QFile::remove(ini);
        QFile::remove(QDir(carpeta).filePath(QString::fromLatin1(db::kSqliteFileName)));
        // A folder that was already there may hold other files, so only the two removed above go;
        // both were checked to be absent at the start.
        if (carpetaNueva)
            QDir(carpeta).removeRecursively();
        throw;
    }
}
