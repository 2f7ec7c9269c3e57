#pragma once
// The word passed between open windows when one of them has saved or deleted rows of a table:
// a tab that counts or lists those rows, or a drop-down that offers them, reads them again
// instead of showing what it read before.

#include <QObject>
#include <QString>

class AvisoTablas : public QObject
{
    Q_OBJECT
public:
    static AvisoTablas &instancia();
    // Rows of tabla were written and committed by origen (nullptr: not a window).
    static void Cambiada(const QString &tabla, QObject *origen = nullptr);

signals:
    void cambiada(const QString &tabla, QObject *origen);
};
