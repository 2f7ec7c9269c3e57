#pragma once
// A PostgreSQL server of the test's own, on a Unix socket in a temporary folder, that the test
// stops and starts again under a connected program (a restart for maintenance, a network
// cut). Where no server can be made here, activo() is false and motivo() says why (for
// GTEST_SKIP). Made with fsync off: a restart of its tiny cluster takes a fraction of a second.

#include "core/TrataExcepcion.h"
#include "platform/ui/ErrorReport.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>
#include <gtest/gtest.h>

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

// A fixture whose cases keep their data on a server of the suite's own, which they stop and
// start: Base's databases are made there (TRAMONTA_TEST_PG names it while a case runs), and
// a case that ends with the server stopped starts it again for the next. Errors are reported
// as the program reports them (TrataExcepcion logs and shows). A derived SetUp returns when
// this one skipped (IsSkipped()).
template <class Base> class ConServidorPropio : public Base
{
protected:
    static void SetUpTestSuite()
    {
        s_servidor = new ServidorPostgres;
        s_antes = qgetenv("TRAMONTA_TEST_PG");
    }
    static void TearDownTestSuite()
    {
        delete s_servidor;
        s_servidor = nullptr;
    }
    void SetUp() override
    {
        if (!s_servidor->activo())
            GTEST_SKIP() << s_servidor->motivo().toStdString();
        qputenv("TRAMONTA_TEST_PG", s_servidor->conexion().toLocal8Bit());
        Base::SetUp();
        ui::setExceptionHandler(&TrataExcepcion);
    }
    void TearDown() override
    {
        if (!s_servidor->activo())
            return;
        ui::setExceptionHandler(nullptr);
        s_servidor->arranca();
        Base::TearDown();
        if (s_antes.isEmpty())
            qunsetenv("TRAMONTA_TEST_PG");
        else
            qputenv("TRAMONTA_TEST_PG", s_antes);
    }
    static ServidorPostgres &servidor() { return *s_servidor; }

private:
    static inline ServidorPostgres *s_servidor = nullptr;
    static inline QByteArray s_antes;
};

} // namespace test
