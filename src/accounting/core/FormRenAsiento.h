#pragma once
// Two tools over the whole working set of books: "Renumerar asientos" numbers the entries
// again in date order (the opening entry keeps number 1), and "Actualizar saldos de cuentas"
// rebuilds every account's monthly debits and credits from the entry lines. Each is one unit
// of work.

#include "core/Ejercicio.h"

#include <QDialog>
#include <QStringList>
#include <functional>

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
// The same rebuild for the accounts cuentas alone, reading only their lines, in the unit in
// progress (or one of its own). Leaves the set's state to the caller: TrasladaLineas.
int RecalculaSaldosDe(db::Database &libro, const QStringList &cuentas, bool pesetas);

// Why the accounts of a closed set's lines are not changed (posting accounts, "Sustituir
// subcuenta"): "No se pueden cambiar las cuentas del ejercicio 2026: el ejercicio está cerrado.".
QString RechazoCambiarCuentas(int codigo);

// The moves of entry lines from one account to another made by a job inside TrasladaLineas.
class TTrasladoLineas
{
public:
    explicit TTrasladoLineas(db::Database &libro) : Libro(libro) {}
    // Moves every line on account origen to destino; with sinApertura the lines of the opening
    // entry (number 1) stay where they are. Answers the lines moved.
    int Mueve(const QString &origen, const QString &destino, bool sinApertura = false);

    db::Database &Libro;
    QStringList Cuentas; // both ends of every move made, whose totals are rebuilt
    int Lineas = 0;      // the lines moved
};

// The one unit of work of every job that moves entry lines between the accounts of the set open
// on libro (Empresa.Codigo codigo): it takes the set's lock and, when the set is closed under it,
// throws TRechazoEjercicio with the job's words rechazo before anything is written; then runs
// trabajo (the job's own changes, its lines moved through the TTrasladoLineas it is given),
// rebuilds from their lines the monthly totals of every account a move left or reached, and
// commits. A refusal or an error changes nothing, whatever the job wrote on the connection (the
// set's Empresa row included). Answers the lines moved.
int TrasladaLineas(db::Database &libro, int codigo, const QString &rechazo,
                   const std::function<void(TTrasladoLineas &)> &trabajo);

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
