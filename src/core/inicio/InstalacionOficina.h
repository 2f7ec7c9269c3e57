#pragma once
// A real office's installation: a new, empty data directory with the firm's identity and a
// first user whose password the person installing chooses, on SQLite in the folder or on a
// PostgreSQL database named by a libpq connection text.

#include <QString>
#include <QStringList>

struct DatosOficina
{
    QString carpeta;          // the data directory (settings, documents; SQLite data too)
    QString titular;          // holder's name, required
    QString comercial;        // trade name
    QString nif;              // the firm's tax number, required
    QString clave;            // the first user's password, required; never shown or logged
    QString conexionPostgres; // libpq connection text; empty: SQLite in the folder
    QString esquema = QStringLiteral("datos"); // PostgreSQL schema of the data tables
    QString servidorSms; // the SMS gateway's address, "host:puerto"; empty: set it later
};

// The options of "Tramonta --crear-instalacion <carpeta> ..." (args[0] is the program) into
// datos; false when an option is unknown or lacks its value (the caller shows the usage).
bool LeeOpcionesInstalacion(const QStringList &args, DatosOficina *datos);
// The usage line of those options.
QString UsoInstalacion();

// Creates the installation, or throws db::Error with a Spanish message and leaves nothing
// of its own behind. Refuses a folder that already holds an installation and a PostgreSQL
// schema that already holds tables. Returns what the user must be told besides (the word
// searches' index could not be made), or empty.
QString CreaInstalacionOficina(const DatosOficina &datos);

// The name of the first user of a new installation.
QString UsuarioInicial();
