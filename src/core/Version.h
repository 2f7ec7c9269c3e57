#pragma once
// The version this program writes into [Aplicacion] Version and VersionBD of a new data
// directory, and that the data upgrade brings older directories to.

inline constexpr const char *kVersionDatos = "8.41";
