// A test program leaves nothing behind in the temporary folder, however it ends: a folder one
// of its cases forgot goes when it ends, and when it is killed, its PostgreSQL server of its
// own is stopped and its folders removed all the same.

#include "support/CarpetaPrograma.h"
#include "support/ServidorPostgres.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <string>

namespace {

const char *const kHijoVar = "TRAMONTA_CARPETA_HIJO";

// The other program: a folder left behind, in "espera" a server of its own too; it tells both
// and then ends ("sale") or waits to be killed.
TEST(CarpetaProgramaHijo, DISABLED_DejaRastro)
{
    if (qEnvironmentVariableIsEmpty(kHijoVar))
        GTEST_SKIP();
    const bool espera = qgetenv(kHijoVar) == "espera";
    QTemporaryDir olvidada;
    olvidada.setAutoRemove(false);
    std::cout << "CARPETA " << olvidada.path().toStdString() << std::endl;
    std::unique_ptr<test::ServidorPostgres> servidor;
    if (espera) {
        servidor = std::make_unique<test::ServidorPostgres>();
        if (servidor->activo()) {
            const QString carpeta = servidor->conexion().section(' ', 0, 0).mid(5);
            QFile pid(carpeta + QStringLiteral("/data/postmaster.pid"));
            ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
            std::cout << "SERVIDOR " << pid.readLine().trimmed().toStdString() << " "
                      << carpeta.toStdString() << std::endl;
        } else {
            std::cout << "SIN SERVIDOR " << servidor->motivo().toStdString() << std::endl;
        }
    }
    std::cout << "LISTO" << std::endl;
    if (!espera)
        return;
    std::string linea;
    while (std::getline(std::cin, linea)) {
    }
}

bool Vive(qint64 pid)
{
    return test::PostgresVivo(pid);
}

TEST(CarpetaPrograma, NothingIsLeftWhetherTheProgramEndsOrIsKilled)
{
    for (const char *como : {"sale", "espera"}) {
        SCOPED_TRACE(como);
        QProcess hijo;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kHijoVar), QString::fromLatin1(como));
        hijo.setProcessEnvironment(env);
        hijo.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--gtest_filter=CarpetaProgramaHijo.DISABLED_DejaRastro"),
                    QStringLiteral("--gtest_also_run_disabled_tests")});
        QByteArray salida;
        while (!salida.contains("LISTO\n") && hijo.state() != QProcess::NotRunning)
            if (hijo.waitForReadyRead(200))
                salida += hijo.readAllStandardOutput();
        salida += hijo.readAllStandardOutput();
        ASSERT_TRUE(salida.contains("LISTO\n")) << salida.toStdString();
        QString carpeta, datosServidor;
        qint64 servidor = 0;
        for (const QByteArray &l : salida.split('\n')) {
            if (l.startsWith("CARPETA "))
                carpeta = QString::fromLocal8Bit(l.mid(8));
            if (l.startsWith("SERVIDOR ")) {
                const QList<QByteArray> p = l.mid(9).split(' ');
                servidor = p.value(0).toLongLong();
                datosServidor = QString::fromLocal8Bit(p.value(1));
            }
        }
        ASSERT_FALSE(carpeta.isEmpty());
        if (qstrcmp(como, "espera") == 0) {
            // Where PostgreSQL is installed, the other program has its server.
            if (QDir(QStringLiteral("/usr/lib/postgresql")).exists())
                EXPECT_TRUE(Vive(servidor)) << salida.toStdString();
            hijo.kill();
        }
        hijo.waitForFinished(60000);
        // What is left goes a moment after the program; waited for within a bound.
        const QDeadlineTimer plazo(60000);
        while ((Vive(servidor) || QDir(carpeta).exists() ||
                (!datosServidor.isEmpty() && QDir(datosServidor).exists())) &&
               !plazo.hasExpired())
            QThread::msleep(20);
        EXPECT_FALSE(Vive(servidor));
        EXPECT_FALSE(QDir(carpeta).exists()) << carpeta.toStdString();
        EXPECT_FALSE(!datosServidor.isEmpty() && QDir(datosServidor).exists())
            << datosServidor.toStdString();
        // A failure leaves nothing either.
        if (Vive(servidor)) {
            ::kill(pid_t(servidor), SIGQUIT);
            const QDeadlineTimer fin(60000);
            while (Vive(servidor) && !fin.hasExpired())
                QThread::msleep(20);
        }
        QDir(carpeta).removeRecursively();
        if (!datosServidor.isEmpty())
            QDir(datosServidor).removeRecursively();
    }
}

} // namespace
