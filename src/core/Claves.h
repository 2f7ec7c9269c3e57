#pragma once
// User passwords: stored as Argon2id hashes; records from before hold the password
// scrambled by CodificaClave and are upgraded to a hash at their next successful login.

#include <QString>

// The stored form of a password (libsodium's Argon2id string, interactive limits). An empty
// password gives an empty text: a user without a password cannot log in.
QString HashClave(const QString &plain);
// True when the typed password matches the stored form. *needsRehash (may be null) tells
// the caller to store HashClave(plain) in place of the stored form: an old scrambled
// password, or a hash made with weaker limits than today's. An empty password never matches.
bool VerificaClave(const QString &plain, const QString &stored, bool *needsRehash = nullptr);
