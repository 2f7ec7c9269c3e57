/*
 * Checks that one installation of the program runs once at a time, by way of a lock file kept in a
 * temporary directory. CompruebaInstancia answers false when the start may go on and hands the
 * caller the guard that holds the lock; it answers true, after a message box, when the start is
 * refused. The lock lasts as long as its guard, or as long as the process that took it.
 */
#include "core/InstanciaUnica.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(InstanciaUnica, ASecondInstanceOfTheSameInstallationIsRefused)
{
    QTemporaryDir dir;
    QStringList cajas;
    // The hook answers the message box in place of a user and keeps its text for the check below.
    ui::setAnswerHook([&](const ui::MessageRequest &r) {
        cajas << r.text;
        return int(ui::Ok);
    });

    std::unique_ptr<InstanciaUnica> primera, segunda, otra;
    EXPECT_FALSE(CompruebaInstancia(QStringLiteral("Tramonta123"), QStringLiteral("Tramonta"),
                                    &primera, dir.path()));
    ASSERT_TRUE(primera && primera->Adquirida());
    EXPECT_TRUE(CompruebaInstancia(QStringLiteral("Tramonta123"), QStringLiteral("Tramonta"),
                                   &segunda, dir.path()));
    // A refused start hands over no guard, so the same pointer can be used again further down.
    EXPECT_FALSE(segunda);
    EXPECT_EQ(cajas, QStringList{QStringLiteral(
                         "Tramonta: Esta aplicación sólo puede ser ejecutada una vez.")});

    // Another installation has another id and starts.
    EXPECT_FALSE(CompruebaInstancia(QStringLiteral("Tramonta456"), QStringLiteral("Tramonta"),
                                    &otra, dir.path()));

    // Once the first one ends, a new start gets the lock.
    primera.reset();
    EXPECT_FALSE(CompruebaInstancia(QStringLiteral("Tramonta123"), QStringLiteral("Tramonta"),
                                    &segunda, dir.path()));
    ui::setAnswerHook(nullptr);
}

TEST(InstanciaUnica, ALockLeftByADeadProcessDoesNotBlock)
{
    QTemporaryDir dir;
    const QString nombre = QStringLiteral("Correduría/Ñ 7");

    const pid_t hijo = fork();
    ASSERT_GE(hijo, 0);
    if (hijo == 0) {
        // Take the lock and die without letting it go.
        InstanciaUnica *guarda = new InstanciaUnica(nombre, dir.path());
        // _exit runs no destructors, so the lock file stays on disk; the exit code tells the
        // parent whether the lock had been taken.
        _exit(guarda->Adquirida() ? 0 : 1);
    }
    int estado = 0;
    // Waiting also reaps the child, so its process id no longer exists when the lock is tried
    // again.
    waitpid(hijo, &estado, 0);
    ASSERT_TRUE(WIFEXITED(estado));
    ASSERT_EQ(WEXITSTATUS(estado), 0);
    // The slash in the name must not act as a path separator: the one lock file lies directly in
    // the directory.
    ASSERT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.lock")}, QDir::Files).size(), 1);

    InstanciaUnica guarda(nombre, dir.path());
    EXPECT_TRUE(guarda.Adquirida());
}
