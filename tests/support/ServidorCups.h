#pragma once
// A print service of the test's own: the CUPS scheduler on a socket in a temporary folder,
// with queues that write to nowhere but keep each job's data, so that a test sees which jobs
// arrived and what they held. While it lives, the program prints to it (CUPS_SERVER). Where
// the scheduler cannot run here, activo() is false and motivo() says why (for GTEST_SKIP).

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace test {

class ServidorCups
{
public:
    // Queues that take jobs, queues that refuse them, queues that take one job and refuse
    // every later one (a quota of one kilobyte the first job uses up), and queues that take
    // jobs but are stopped (as cupsdisable leaves them): their jobs wait and never print.
    explicit ServidorCups(const QStringList &aceptan = {QStringLiteral("Oficina")},
                          const QStringList &rechazan = {QStringLiteral("Cerrada")},
                          const QStringList &unTrabajo = {QStringLiteral("Una")},
                          const QStringList &detenidas = {QStringLiteral("Parada")});
    ~ServidorCups(); // stopped, and the program's printing as it was
    ServidorCups(const ServidorCups &) = delete;
    ServidorCups &operator=(const ServidorCups &) = delete;

    bool activo() const { return m_activo; }
    QString motivo() const { return m_motivo; }
    // The data of every job the queue received, in the order they arrived.
    QList<QByteArray> trabajos(const QString &cola) const;
    // How many of the queue's jobs have not been printed (pending, held or printing).
    int pendientes(const QString &cola) const;
    // Stops the scheduler; the socket stays named, so printing finds no service.
    void detiene();

private:
    QTemporaryDir m_dir;
    QProcess m_cupsd;
    QString m_socket;
    QByteArray m_servidorAntes;
    bool m_teniaServidor = false;
    bool m_activo = false;
    QString m_motivo;
};

} // namespace test
