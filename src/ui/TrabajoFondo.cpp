#include "ui/TrabajoFondo.h"

#include "core/TrabajoEnCurso.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QProgressDialog>
#include <atomic>
#include <exception>
#include <memory>
#include <thread>

QProgressDialog *CreaProgresoCancelable(QWidget *padre, const QString &titulo, const QString &texto,
                                        int maximo)
{
    auto *p = new QProgressDialog(texto, QStringLiteral("Cancelar"), 0, maximo, padre);
    p->setObjectName(QStringLiteral("ProgresoCancelable"));
    p->setWindowTitle(titulo);
    p->setWindowModality(Qt::WindowModal);
    p->setMinimumDuration(0);
    p->setAutoClose(false);
    p->setAutoReset(false);
    p->setAttribute(Qt::WA_DeleteOnClose);
    p->setValue(0);
    p->show();
    return p;
}

void EjecutaFueraDelHilo(QProgressDialog *progreso,
                         const std::function<void(const std::function<bool()> &cancelado)> &trabajo)
{
    // Shared with the thread, which may outlive nothing here: it is joined before returning.
    struct Estado
    {
        std::atomic_bool cancelado{false};
        std::exception_ptr error;
    };
    auto estado = std::make_shared<Estado>();
    // The window waits in the loop below: it cannot be closed under the work.
    const TrabajoEnCurso enCurso(progreso ? progreso->parentWidget() : nullptr);
    QEventLoop bucle;
    QMetaObject::Connection cancelar;
    if (progreso) {
        if (progreso->wasCanceled())
            estado->cancelado = true;
        cancelar = QObject::connect(progreso, &QProgressDialog::canceled, &bucle,
                                    [estado] { estado->cancelado = true; });
    }
    std::thread hilo([estado, &trabajo, &bucle] {
        try {
            trabajo([estado] { return estado->cancelado.load(); });
        } catch (...) {
            estado->error = std::current_exception();
        }
        // Queued: delivered by the loop below even when it has not started yet.
        QMetaObject::invokeMethod(&bucle, &QEventLoop::quit, Qt::QueuedConnection);
    });
    bucle.exec();
    hilo.join();
    QObject::disconnect(cancelar);
    if (estado->error)
        std::rethrow_exception(estado->error);
}
