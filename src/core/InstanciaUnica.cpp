#include "InstanciaUnica.h"

#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

namespace {

// The name may hold anything the title holds; keep it a plain file name.
QString nombreFichero(const QString &nombre)
{
    QString limpio;
    for (const QChar c : nombre)
        limpio += (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_'))
                      ? c
                      : QChar(QLatin1Char('_'));
    return limpio + QStringLiteral(".lock");
}

QString carpetaEjecucion()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir;
}

} // namespace

InstanciaUnica::InstanciaUnica(const QString &nombre, const QString &carpeta)
{
    const QString dir = carpeta.isEmpty() ? carpetaEjecucion() : carpeta;
    QDir().mkpath(dir);
    m_fichero = QDir(dir).filePath(nombreFichero(nombre));
    m_lock = std::make_unique<QLockFile>(m_fichero);
    // Only a dead holder makes the lock stale, never its age.
    m_lock->setStaleLockTime(0);
    m_adquirida = m_lock->tryLock(0);
}

InstanciaUnica::~InstanciaUnica() = default; // QLockFile removes the file it holds

bool CompruebaInstancia(const QString &nombre, const QString &titulo,
                        std::unique_ptr<InstanciaUnica> *guarda, const QString &carpeta)
{
    auto lock = std::make_unique<InstanciaUnica>(nombre, carpeta);
    if (!lock->Adquirida()) {
        ui::error(titulo + QStringLiteral(": Esta aplicación sólo puede ser ejecutada una vez."));
        return true;
    }
    *guarda = std::move(lock);
    return false;
}
