/*
 * Turns exceptions that escape event handlers into a log line and a message box, and keeps one
 * lost connection from being told repeatedly. TAplicacion::notify hands what a repeating QTimer
 * throws to TrataExcepcionDeFondo, and the rest to TrataExcepcion through Entrega. TrataExcepcion
 * drops aborts, logs the longer text, then shows the short one, and after a record lock may go on
 * to LiberaBloqueosDe. The flag g_perdidaMostrada is shared between calls until a queued call
 * clears it.
 */
#include "TrataExcepcion.h"

#include "core/DApp.h"
#include "core/FormUsuario.h"
#include "core/Log.h"
#include "platform/db/Errors.h"
#include "platform/db/GroupedWrite.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"

#include <QStringList>
#include <QTimer>

QString MensajeIndiceDanado()
{
    return QStringList{
        QStringLiteral("Alguno de los índices de la base de datos necesita ser reconstruido."),
        QStringLiteral("Siga estos pasos que le indicamos a continuación:"),
        QStringLiteral("    1. Cierre Tramonta en todos los ordenadores."),
        QStringLiteral("    2. Abrir Tramonta y en la ventana de acceso, hacer clic en botón "
                       "'Mantenimiento'."),
        QStringLiteral("    3. Realice el proceso de regenerar índices."),
        QStringLiteral("       Finalizado este proceso ya puede continuar utilizando Tramonta."),
        QString(),
        QStringLiteral("Si el problema persiste contacte con el departamento de SOporte de "
                       "Kestovanda.")}
        .join(QLatin1Char('\n'));
}

QString MensajeServidorNoResponde()
{
    return QStringLiteral("El servidor de datos no responde.\n\nVuelva a abrir Tramonta dentro de "
                          "unos momentos, cuando el servidor vuelva a responder.");
}

QString MensajeEsperandoServidor()
{
    return QStringLiteral("El servidor de datos todavía no responde.\n\nTramonta volverá a "
                          "conectarse por sí solo en cuanto responda: entonces podrá seguir "
                          "trabajando.");
}

namespace {

// A lost connection was shown and the event loop has not taken its next turn since.
bool g_perdidaMostrada = false;

// The text is built inside the try too, so a failure there is swallowed like a failed write and
// the message box still comes.
void anotaEnLog(std::exception_ptr error)
{
    try {
        AnotaLog(TextoExcepcion(error));
    } catch (...) {
        // A log that cannot be written is skipped.
    }
}

} // namespace

QString TextoExcepcion(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const db::Error &e) {
        // The server's own words go to the log, not to the box.
        const QString texto = ui::exceptionText(error);
        // With the text "A" and the detail "B" the log gets "A (B)".
        return e.detail().isEmpty() ? texto : texto + QStringLiteral(" (") + e.detail() + ')';
    } catch (...) {
        return ui::exceptionText(error);
    }
}

QString MensajeExcepcion(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const db::KeyViolation &) {
        return QStringLiteral("Código duplicado");
    } catch (const db::RecordLockedNamed &e) {
        // Tried ahead of RecordLocked: this refusal's own text is shown as it is, without the
        // prefix and user name used below.
        return e.text();
    } catch (const db::RecordLocked &e) {
        return QStringLiteral("Registro ya bloqueado por: ") + e.user();
    } catch (const db::RecordLockedBySelf &) {
        return QStringLiteral("Registro bloqueado.");
    } catch (const db::DamagedIndex &) {
        return MensajeIndiceDanado();
    } catch (...) {
        return ui::exceptionText(error);
    }
}

void TrataExcepcion(std::exception_ptr error, QWidget *parent)
{
    if (!error)
        return;
    // An exception_ptr can be examined only by rethrowing it, so each try block here asks one
    // question and its catch (...) lets the other types pass on to the next step.
    try {
        std::rethrow_exception(error);
    } catch (const db::Abort &) {
        return;
    } catch (...) {
    }
    bool perdida = false;
    try {
        std::rethrow_exception(error);
    } catch (const db::ConnectionLost &) {
        perdida = true;
    } catch (...) {
    }
    anotaEnLog(error);
    if (perdida && g_perdidaMostrada)
        return; // the same loss, already told
    // An error no window handled is a refusal or a failure: never shown as a success is.
    ui::message(ui::Icon::Error, MensajeExcepcion(error), ui::Ok, parent);
    // Without an application object no queued call could clear the flag, so it is left unset.
    if (perdida && QCoreApplication::instance()) {
        // Set after the box returns: a reset queued before it could be run by the box's own event
        // loop, and the flag would be cleared too soon.
        g_perdidaMostrada = true;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { g_perdidaMostrada = false; }, Qt::QueuedConnection);
    }
    // A workstation that stopped answering keeps its locks: the supervisor may free them.
    try {
        std::rethrow_exception(error);
    } catch (const db::RecordLocked &e) {
        // Errors can arrive before DApp exists, and then there is no database whose locks could be
        // freed.
        if (DApp)
            LiberaBloqueosDe(DApp->Base(), e.user());
    } catch (...) {
    }
}

void TrataExcepcionDeFondo(std::exception_ptr error)
{
    if (!error)
        return;
    try {
        std::rethrow_exception(error);
    } catch (const db::ConnectionError &) {
        anotaEnLog(error);
        return;
    } catch (...) {
    }
    TrataExcepcion(error);
}

int LiberaBloqueosDe(db::Database &base, const QString &usuario)
{
    if (usuario.isEmpty() || !UsuarioActualEsSupervisor())
        return 0;
    if (!ui::confirm(QStringLiteral("¿Liberar los registros bloqueados por %1?\n\nHágalo sólo "
                                    "si ese puesto no responde: lo que esté editando dejará de "
                                    "estar protegido.")
                         .arg(usuario)))
        return 0;
    return db::clearLocksOf(base, usuario);
}

TAplicacion::TAplicacion(int &argc, char **argv) : QApplication(argc, argv) {}

bool TAplicacion::notify(QObject *receiver, QEvent *event)
{
    // A periodic timer's job was started by nobody: it never shows a connection box.
    if (event->type() == QEvent::Timer) {
        // Single-shot timers, and timer events whose receiver is not a QTimer, take the ordinary
        // path below with its message box.
        if (auto *t = qobject_cast<QTimer *>(receiver); t && !t->isSingleShot()) {
            try {
                return QApplication::notify(receiver, event);
            } catch (...) {
                TrataExcepcionDeFondo(std::current_exception());
                return false;
            }
        }
    }
    return Entrega([&] { return QApplication::notify(receiver, event); });
}

bool TAplicacion::Entrega(const std::function<bool()> &entrega)
{
    try {
        return entrega();
    } catch (...) {
        // The active window is looked up after the failure, since the delivery itself may have
        // opened or closed windows.
        TrataExcepcion(std::current_exception(), QApplication::activeWindow());
        return false;
    }
}
