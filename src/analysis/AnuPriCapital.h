#pragma once
// The rebuild of tblPolizaAnual: one row per policy and policy year with the year's premium
// brought to twelve months, its split by the network that brought the business, the part
// collected through the broker and, on the policy's first row, its insured capital.
// Each phase runs as set statements over slices of policies (or rows), so that a slice is
// one unit of work and the caller can show progress and stop between slices.

#include "platform/sys/Money.h"

#include <QString>
#include <functional>

namespace db {
class Database;
}

class TAnuPriCapital
{
public:
    enum Fase { FaseAnualizar = 0, FaseAjustar = 1, FaseCapitales = 2 };

    explicit TAnuPriCapital(db::Database &base);

    // Called after each slice with the phase, the items done and the phase's total; false
    // stops the run there (the later phases do not start).
    std::function<bool(int fase, int posicion, int maximo)> Avance;
    // Policies (or rows in the adjustment) per slice.
    int Lote = 5000;

    // The three phases after emptying the table; false when a stop ended the run.
    bool Ejecuta();

    void Borra();
    bool AnualizarPrimas();
    bool AjustarAnualidad();
    bool ActualizarCapitales();

    // The counted receipts of the policies with codes from desde to hasta added to their rows.
    void AnualizarPrimas(int desde, int hasta);
    // Rows with an identifier from desde to hasta covering fewer than twelve months scaled to
    // a whole year.
    void AjustarAnualidad(qint64 desde, qint64 hasta);
    // Capitals of the policies with codes from desde to hasta on their first rows.
    void ActualizarCapitales(int desde, int hasta);
    // The insured capital of one policy: the sum of its capital guarantees' values.
    Money ActualizarCapitales(int poliza);

    // A guarantee's value text as an amount: only its digits and commas kept, the comma as
    // the decimal separator; what does not convert counts 0.
    static Money ValorCapital(const QString &valor);

private:
    bool porLotes(int fase, const QString &sqlClaves,
                  const std::function<void(qint64, qint64)> &lote, int factor = 1);
    db::Database &m_base;
};
