#pragma once
// The application-wide exception handler: every exception that no window handles is logged
// (when logging is on) and shown, the engine's common errors as short Spanish messages.

#include <QApplication>
#include <QString>
#include <exception>
#include <functional>

class QWidget;
namespace db {
class Database;
}

// The text the handler shows for an exception: the engine errors in their short form,
// anything else with its own message. Empty for a silent abort.
QString MensajeExcepcion(std::exception_ptr error);
// The text written to the log: the exception's own message.
QString TextoExcepcion(std::exception_ptr error);

// The instructions shown when an index must be regenerated.
QString MensajeIndiceDanado();

// What the start says when the server of the data does not answer.
QString MensajeServidorNoResponde();
// What a window that connects the data again when it closes says when the server does not
// answer yet.
QString MensajeEsperandoServidor();

// Logs the exception and shows its message in a plain box; a silent abort does neither.
// Never ends the program and never fails because of the log. After a record lock refusal
// the supervisor is offered to free the holder's locks (LiberaBloqueosDe). A lost connection
// is shown once for the action that met it: what the same action runs after the box (a
// refresh, a window that closes) fails for the same reason and only goes to the log, until
// the event loop takes its next turn.
void TrataExcepcion(std::exception_ptr error, QWidget *parent = nullptr);

// The same for work that no user started (a timer's periodic job): a connection that is
// lost or not open goes to the log only, and the job tries again at its next turn.
void TrataExcepcionDeFondo(std::exception_ptr error);

// The supervisor frees the record locks of a workstation that stopped answering (those of
// its user), after a confirmation; how many went (0: not the supervisor, or not confirmed).
int LiberaBloqueosDe(db::Database &base, const QString &usuario);

// The application object of Tramonta: an exception that escapes an event handler reaches
// TrataExcepcion instead of ending the program.
class TAplicacion : public QApplication
{
    Q_OBJECT
public:
    TAplicacion(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    // Runs one delivery; an exception that leaves it goes to TrataExcepcion and the event
    // counts as not handled.
    static bool Entrega(const std::function<bool()> &entrega);
};
