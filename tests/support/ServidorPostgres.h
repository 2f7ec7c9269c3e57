#pragma once
// A PostgreSQL server of the test's own, on a Unix socket in a temporary folder, that the test
// stops and starts again under a connected program (a restart for maintenance, a network
// cut). Where no server can be made here, activo() is false and motivo() says why (for
// GTEST_SKIP). Made with fsync off: a restart of its tiny cluster takes a fraction of a second.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace test {

class ServidorPostgres
{
public:
    ServidorPostgres();  // made (initdb) and started
    ~ServidorPostgres(); // stopped, its folder removed
    ServidorPostgres(const ServidorPostgres &) = delete;
    ServidorPostgres &operator=(const ServidorPostgres &) = delete;

    bool activo() const { return m_activo; }
    QString motivo() const { return m_motivo; }
    // The libpq connection text of the server ("host=<folder> user=tramonta dbname=postgres").
    QString conexion() const;

    // Stops the server as an administrator does for maintenance (pg_ctl stop -m fast): the
    // server ends every session, and every connection's next statement fails.
    bool detiene();
    bool arranca();

private:
    bool pgCtl(const QStringList &argumentos);
    QTemporaryDir m_dir;
    QString m_bin;               // the folder of initdb and pg_ctl
    bool m_comoPostgres = false; // run as user postgres (the test runs as root)
    bool m_activo = false;
    QString m_motivo;
};

} // namespace test
