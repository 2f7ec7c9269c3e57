/*
 * Makes the stored form of a password and checks a typed one against it. VerificaClave tells by
 * the prefix whether the stored text is an Argon2 hash or an older scrambled record, and reports
 * through needsRehash when the caller should store a new HashClave.
 */
#include "Claves.h"

#include "Cripta.h"
#include "platform/db/Errors.h"
#include "platform/sys/Cp1252.h"

#include <sodium.h>

namespace {

// The static runs sodium_init once; it returns 1 when the library was already started, hence >= 0.
void iniciaSodium()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw db::Error(QStringLiteral("No se ha podido iniciar la biblioteca criptográfica."));
}

} // namespace

QString HashClave(const QString &plain)
{
    if (plain.isEmpty())
        return QString();
    iniciaSodium();
    const QByteArray bytes = plain.toUtf8();
    // The string carries its own salt and limits, so verifying needs nothing else stored.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw db::Error(QStringLiteral("No hay memoria suficiente para cifrar la contraseña."));
    return QString::fromLatin1(out);
}

bool VerificaClave(const QString &plain, const QString &stored, bool *needsRehash)
{
    // Cleared first, so every failed check leaves it false.
    if (needsRehash)
        *needsRehash = false;
    if (plain.isEmpty() || stored.isEmpty())
        return false;
    iniciaSodium();
    if (stored.startsWith(QLatin1String("$argon2"))) {
        const QByteArray hash = stored.toLatin1();
        const QByteArray bytes = plain.toUtf8();
        if (crypto_pwhash_str_verify(hash.constData(), bytes.constData(),
                                     static_cast<unsigned long long>(bytes.size())) != 0)
            return false;
        if (needsRehash)
            *needsRehash =
                crypto_pwhash_str_needs_rehash(hash.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                               crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0;
        return true;
    }
    // An old record: the password scrambled by CodificaClave (self-inverse).
    if (!sys::fitsCp1252(plain))
        return false;
    const QByteArray expected = sys::toCp1252(stored);
    // The typed password is scrambled and compared in that form; the stored one is not
    // unscrambled.
    const QByteArray typed = CodificaClaveBytes(sys::toCp1252(plain));
    // sodium_memcmp reads the same count from both buffers, so the sizes must be compared first.
    if (typed.size() != expected.size() ||
        sodium_memcmp(typed.constData(), expected.constData(), size_t(typed.size())) != 0)
        return false;
    if (needsRehash)
        *needsRehash = true;
    return true;
}
