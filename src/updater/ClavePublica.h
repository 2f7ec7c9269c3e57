#pragma once
// The publisher's Ed25519 public key that every update package must be signed with. It is
// part of the program as built (the build setting TRAMONTA_CLAVE_PUBLICA), never read from a
// settings file: whoever can write the office's shared folder cannot choose the key.

#include <QString>

// 64 hexadecimal digits, or empty when the program was built without a key (every package is
// then refused).
QString ClavePublicaActualizaciones();
