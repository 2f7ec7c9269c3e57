/*
 * Builds a complete signed update in memory and writes it to disk for the tests. Zip turns name
 * and content pairs into archive bytes, SeccionPaquete ties those bytes to a version through their
 * SHA-256, and EscribePaquete puts that section ahead of the caller's manifest, writes both files
 * and signs each with a Claves pair. The hash is taken from the bytes passed in, so the archive
 * must be final by then.
 */
#pragma once
// Update packages of the tests: the manifest, the zip archive and their detached signatures,
// written into a folder as the download leaves them.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <sodium.h>
#include <utility>
#include <vector>
#include <zip.h>

namespace test {

// Each construction draws a new random key pair, so two objects stand for two signers and
// neither's signature verifies with the other's public key.
struct Claves
{
    QByteArray publica, secreta;
    Claves()
    {
        (void)sodium_init();
        // libsodium fills raw buffers of fixed length, so both arrays need their full size before
        // data() is taken.
        publica.resize(crypto_sign_PUBLICKEYBYTES);
        secreta.resize(crypto_sign_SECRETKEYBYTES);
        crypto_sign_keypair(reinterpret_cast<unsigned char *>(publica.data()),
                            reinterpret_cast<unsigned char *>(secreta.data()));
    }
    QString hex() const { return QString::fromLatin1(publica.toHex()); }
    QByteArray firma(const QByteArray &datos) const
    {
        QByteArray s(crypto_sign_BYTES, '\0');
        // The length output may be null because a detached signature has a fixed size.
        crypto_sign_detached(reinterpret_cast<unsigned char *>(s.data()), nullptr,
                             reinterpret_cast<const unsigned char *>(datos.constData()),
                             quint64(datos.size()),
                             reinterpret_cast<const unsigned char *>(secreta.constData()));
        return s;
    }
};

inline QByteArray Zip(const std::vector<std::pair<QByteArray, QByteArray>> &entradas)
{
    zip_source_t *memoria = zip_source_buffer_create(nullptr, 0, 0, nullptr);
    zip_t *z = zip_open_from_source(memoria, ZIP_TRUNCATE, nullptr);
    // zip_close gives up the archive's reference to the source; this extra one keeps the finished
    // bytes readable until zip_source_free.
    zip_source_keep(memoria);
    for (const auto &[nombre, datos] : entradas) {
        // The final 1 passed to zip_source_buffer hands the copy to libzip, which releases it with
        // free, hence malloc. The extra byte keeps the request above zero for an empty entry.
        void *copia = malloc(size_t(datos.size()) + 1);
        memcpy(copia, datos.constData(), size_t(datos.size()));
        zip_source_t *s = zip_source_buffer(z, copia, zip_uint64_t(datos.size()), 1);
        zip_file_add(z, nombre.constData(), s, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    }
    zip_close(z);
    zip_source_open(memoria);
    zip_source_seek(memoria, 0, SEEK_END);
    const zip_int64_t n = zip_source_tell(memoria);
    zip_source_seek(memoria, 0, SEEK_SET);
    QByteArray out(n, '\0');
    zip_source_read(memoria, out.data(), zip_uint64_t(n));
    zip_source_close(memoria);
    zip_source_free(memoria);
    return out;
}

// Creates or replaces the file, but not its folder, which must exist.
inline void Escribe(const QString &ruta, const QByteArray &datos)
{
    QFile f(ruta);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(datos);
}

inline QByteArray Lee(const QString &ruta)
{
    QFile f(ruta);
    // The marker keeps a missing file distinct from an empty one in comparisons.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<falta>");
}

inline QByteArray Sha256(const QByteArray &datos)
{
    QByteArray r(crypto_hash_sha256_BYTES, '\0');
    crypto_hash_sha256(reinterpret_cast<unsigned char *>(r.data()),
                       reinterpret_cast<const unsigned char *>(datos.constData()),
                       quint64(datos.size()));
    return r.toHex();
}

// The manifest's own section: the version the package brings and its archive's hash.
inline QByteArray SeccionPaquete(const QByteArray &version, const QByteArray &zip)
{
    return "[Paquete]\nVersion=" + version + "\nSHA256=" + Sha256(zip) + "\n";
}

// The manifest and the package with their signatures, as files of folder (signed by firma,
// when given). The manifest names version and the archive first, unless version is empty.
inline void EscribePaquete(const QString &carpeta, const QString &nombreZip,
                           const QByteArray &manifiesto, const QByteArray &zip, const Claves *firma,
                           const QByteArray &version = "8.42")
{
    QDir().mkpath(carpeta);
    // The signature covers the joined text, so it vouches for the version and the archive's hash
    // too.
    const QByteArray completo =
        version.isEmpty() ? manifiesto : SeccionPaquete(version, zip) + manifiesto;
    Escribe(carpeta + "/Actual.ini", completo);
    Escribe(carpeta + "/" + nombreZip, zip);
    if (firma) {
        Escribe(carpeta + "/Actual.ini.sig", firma->firma(completo));
        Escribe(carpeta + "/" + nombreZip + ".sig", firma->firma(zip));
    }
}

} // namespace test
