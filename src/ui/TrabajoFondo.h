#pragma once
// Work that must not hold the window's thread, such as an outside program that may take
// minutes: it runs on a thread of its own while the windows keep answering, and the progress
// box's "Cancelar" asks it to stop. The work touches neither widgets nor the database.

#include <QString>
#include <functional>

class QProgressDialog;
class QWidget;

// A progress box over padre, window-modal, with "Cancelar" and maximo steps.
QProgressDialog *CreaProgresoCancelable(QWidget *padre, const QString &titulo, const QString &texto,
                                        int maximo);

// Runs trabajo off the window's thread and waits for it while events are processed.
// cancelado() answers true once the user pressed "Cancelar" in progreso (may be null).
// What trabajo throws is thrown again here, in the window's thread.
void EjecutaFueraDelHilo(
    QProgressDialog *progreso,
    const std::function<void(const std::function<bool()> &cancelado)> &trabajo);
