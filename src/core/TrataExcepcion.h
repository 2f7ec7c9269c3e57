#pragma once
// The application-wide exception handler: every exception that no window handles is logged
// (when logging is on) and shown, the engine's common errors as short Spanish messages.

#include <QApplication>
#include <QString>
#include <exception>
#include <functional>

class QWidget;

// The text the handler shows for an exception: the engine errors in their short form,
// anything else with its own message. Empty for a silent abort.
QString MensajeExcepcion(std::exception_ptr error);
// The text written to the log: the exception's own message.
QString TextoExcepcion(std::exception_ptr error);

// The instructions shown when an index must be regenerated.
QString MensajeIndiceDanado();

// Logs the exception and shows its message in a plain box; a silent abort does neither.
// Never ends the program and never fails because of the log.
void TrataExcepcion(std::exception_ptr error, QWidget *parent = nullptr);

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
