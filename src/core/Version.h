#pragma once
// The version this program writes into [Aplicacion] Version and VersionBD of a new data
// directory, and that the data upgrade brings older directories to.

#include <QString>

inline constexpr const char *kVersionDatos = "8.41";

// A version text of the settings file as a decimal number ("." separates decimals); 0 when
// it does not parse.
double NumeroVersion(const QString &texto);
