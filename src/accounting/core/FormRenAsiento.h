#pragma once
// Two tools over the whole working set of books: "Renumerar asientos" numbers the entries
// again in date order (the opening entry keeps number 1), and "Actualizar saldos de cuentas"
// rebuilds every account's monthly debits and credits from the entry lines. Each is one unit
// of work.

#include "core/Ejercicio.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// Why the entries of a closed set (Empresa.Codigo codigo) are not renumbered.
QString RechazoRenumerar(int codigo);
// Why the monthly totals of a closed set are not rebuilt.
QString RechazoActualizarSaldos(int codigo);
// Renumbers the entries of the set open on libro (Empresa.Codigo codigo); answers the
// entries whose number changed. A closed set, read under the numbering lock, throws
// TRechazoEjercicio (RechazoRenumerar) and changes nothing.
int RenumeraAsientos(db::Database &libro, int codigo, const ProgresoEjercicio &progreso = {});
// Rebuilds D1..D12 and H1..H12 of every account of the set open on libro from its lines, each
// line's amounts taken to the working currency (pesetas: whole units, euros: cents) and each
// month's sum back to euros; lines on accounts not in the chart are left out. Answers the
// accounts whose totals changed. A closed set, read under its lock in the unit, throws
// TRechazoEjercicio (RechazoActualizarSaldos) and changes nothing.
int RecalculaSaldos(db::Database &libro, bool pesetas, const ProgresoEjercicio &progreso = {});
// The same rebuild for the accounts cuentas alone, reading only their lines: for a job that moved
// lines between accounts, in its own unit. Leaves the set's state to the caller.
int RecalculaSaldosDe(db::Database &libro, const QStringList &cuentas, bool pesetas);

// The shared shape of both dialogs: a caption, a progress bar and two buttons.
class TFormHerramientaEjercicio : public QDialog
{
    Q_OBJECT
public:
    TFormHerramientaEjercicio(const QString &titulo, const QString &texto, const QString &boton,
                              QWidget *owner);
    QLabel *LabelTitulo;
    QProgressBar *Progreso;
    QPushButton *ButtonEjecutar, *ButtonCerrar;

protected:
    // Runs the tool with the buttons off, the hourglass on and the bar moving; true when it
    // ended well ("Proceso finalizado correctamente." shown, the dialog closed).
    bool ejecuta(const std::function<void(const ProgresoEjercicio &)> &tarea);
};

class TFormRenAsiento : public TFormHerramientaEjercicio
{
    Q_OBJECT
public:
    explicit TFormRenAsiento(QWidget *owner = nullptr);
    bool Renumerar();
};

class TFormCtaActSaldo : public TFormHerramientaEjercicio
{
    Q_OBJECT
public:
    explicit TFormCtaActSaldo(QWidget *owner = nullptr);
    bool Actualizar();
};
