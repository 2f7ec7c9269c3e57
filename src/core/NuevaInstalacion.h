#pragma once
// Creation of a new data directory by the program itself: the shared settings file, the
// tables of the catalog, and a first user with every permission.

#include <QString>

struct DatosInstalacion {
    QString titulo = QStringLiteral("Tramonta");
    QString usuario = QStringLiteral("Supervisor");
    QString clave; // the first user's password; required
    QString nombreTitular;
    int codigoMediador = 1;
};

// Creates dirDatos (when missing) with Tramonta.ini, the document folders' parent and the
// catalog's data tables on SQLite, and the first user. Leaves an existing Tramonta.ini and
// existing tables as they are. Throws db::Error with a Spanish message on failure.
void CreaDirectorioDatos(const QString &dirDatos, const DatosInstalacion &datos);

// Writes the settings of a new installation into an empty or missing Tramonta.ini.
void EscribeConfiguracionInicial(const QString &archivo, const DatosInstalacion &datos);
