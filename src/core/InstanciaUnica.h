#pragma once
// The guard that keeps a second copy of one installation from running on the workstation:
// a lock file held for the life of the process.

#include <QString>
#include <memory>

class QLockFile;

// Holds the lock named after the application title and the installation's id. A lock left
// behind by a process that no longer runs does not count.
class InstanciaUnica
{
public:
    // folder: where the lock file lives; empty for the user's runtime folder.
    explicit InstanciaUnica(const QString &nombre, const QString &carpeta = QString());
    ~InstanciaUnica();
    InstanciaUnica(const InstanciaUnica &) = delete;
    InstanciaUnica &operator=(const InstanciaUnica &) = delete;

    // True when this process now holds the lock; false when another instance holds it or
    // the lock could not be made.
    bool Adquirida() const { return m_adquirida; }
    QString Fichero() const { return m_fichero; }

private:
    QString m_fichero;
    std::unique_ptr<QLockFile> m_lock;
    bool m_adquirida = false;
};

// Takes the lock into *guarda. When another instance holds it (or it cannot be made) shows
// TituloAplicacion + ": Esta aplicación sólo puede ser ejecutada una vez." and answers true.
bool CompruebaInstancia(const QString &nombre, const QString &titulo,
                        std::unique_ptr<InstanciaUnica> *guarda, const QString &carpeta = {});
