#pragma once
// A gateway of the SMS line protocol on loopback: answers each line it receives with the next
// scripted reply ("CLOSE" hangs up instead; "OK" once the script is spent) and records the
// lines, connection after connection, in a thread of its own. It reads and writes
// Windows-1252, as the real gateway does. escribe() puts the host and an
// account into a settings file the way the installation does.

#include <QString>
#include <QStringList>
#include <mutex>
#include <thread>

namespace test {

class PasarelaParlex
{
public:
    explicit PasarelaParlex(const QStringList &respuestas = {});
    ~PasarelaParlex();
    int puerto() const { return m_puerto; }
    QStringList lineas();
    // The [Parlex] settings of ini pointing here (or at host:puerto), user "ana", password
    // "secreta", country 34.
    void escribe(const QString &ini) const;
    static void escribe(const QString &ini, const QString &host, int puerto);

private:
    void sirve();
    QStringList m_respuestas;
    QStringList m_lineas;
    std::mutex m_mutex;
    int m_escucha = -1;
    int m_puerto = 0;
    std::thread m_hilo;
};

} // namespace test
