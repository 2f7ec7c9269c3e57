#pragma once
// Creation of a new data directory by the program itself: the shared settings file, the
// tables of the catalog with their reference rows, and a first user with every permission.

#include <QString>

namespace db {
class Database;
}

struct DatosInstalacion
{
    QString titulo = QStringLiteral("Tramonta");
    QString usuario = QStringLiteral("Supervisor");
    QString clave; // the first user's password; required
    QString nombreTitular;
    QString nif; // the firm's NIF ([Personalizacion] Nif)
    int codigoMediador = 1;
};

// Creates dirDatos (when missing) with Tramonta.ini, and on its database (SQLite in the
// folder, or the PostgreSQL server its [BaseDatos] names) the catalog's data tables, the
// reference rows and the first user. Leaves an existing Tramonta.ini, existing tables and
// rows as they are. Throws db::Error with a Spanish message on failure. Returns PreparaDatos'
// notice for the user, or empty.
QString CreaDirectorioDatos(const QString &dirDatos, const DatosInstalacion &datos);

// Writes the settings of a new installation into an empty or missing Tramonta.ini.
void EscribeConfiguracionInicial(const QString &archivo, const DatosInstalacion &datos);
