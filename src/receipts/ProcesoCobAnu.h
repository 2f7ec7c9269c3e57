#pragma once
// The work of the collections, cancellations and commissions batch on the data, without
// widgets: the global change of situation of a consulted set of receipts, the cancellation
// date of a policy, and the re-invoicing of a receipt that the insurer returned.

#include <QDate>
#include <QString>
#include <QVector>
#include <functional>

namespace db {
class Database;
}

// The situation the global process gives every side of the receipts.
enum class CambioCobAnu { Pendiente, Cobrado, Anulado };

// A receipt the global process left as it was, and why.
struct ReciboOmitidoCobAnu
{
    int recibo = 0;
    QString motivo;
};

// A receipt as the consultation showed it: the process changes it only while its sides still
// hold these situations, so that what another workstation did to it since is not done again.
struct ReciboConsultadoCobAnu
{
    int recibo = 0;
    QString sitA, sitS, sitC;
};

struct ResultadoCobAnu
{
    int procesados = 0;
    bool cancelado = false;
    QVector<ReciboOmitidoCobAnu> omitidos;
};

class ProcesoCobAnu
{
public:
    explicit ProcesoCobAnu(db::Database &base);

    // Called after each receipt with those done and the total; false stops the run there
    // (what was done stays).
    std::function<bool(int hechos, int total)> avance;

    // Changes every side in use of each receipt: "Pendiente" to P dated with the receipt's
    // charge date, "Cobrado" to C and "Anulado" to A dated fecha; MotivoAnula 0, or motivo
    // when cancelling, in which case anularPolizas also cancels the receipt's policy (Sit
    // "A", FecBaja fecha, MotivoAnula). Each receipt, its policy and the policy's annual
    // amounts are one unit of work. A receipt gone meanwhile is skipped; one that another
    // workstation is editing, or that since the consultation changed situation (another
    // workstation's process took it first) or got a settled side, an advance, a payment or a
    // bank collection, is left as it was and listed.
    ResultadoCobAnu ProcesaConsultados(const QVector<ReciboConsultadoCobAnu> &recibos,
                                       CambioCobAnu cambio, const QDate &fecha, int motivo,
                                       bool anularPolizas);
    // The same for receipts consulted now, as they are.
    ResultadoCobAnu Procesa(const QVector<int> &recibos, CambioCobAnu cambio, const QDate &fecha,
                            int motivo, bool anularPolizas);

    // The cancellation date of a policy whose receipt is cancelled: the latest Vto of its
    // other collected or settled receipts, else its FecAlta.
    QDate FechaBajaPoliza(int poliza, int recibo);

    // The two receipts of a re-invoicing: the refund and, when asked, the new one.
    struct Refacturado
    {
        int devolucion = 0, nuevo = 0;
    };
    // Re-invoices a receipt the insurer collected and returned: a refund copy with its
    // amounts negated and its sides collected, and, with nuevoCobro, a copy to collect
    // again with its sides pending; both single payment, charged today, with consecutive
    // codes, in one transaction, without entries. The returned receipt is not changed.
    // Throws db::Error with the user's message when the receipt is missing or was not
    // collected by the insurer.
    Refacturado FacturaDevuelto(int recibo, bool nuevoCobro);

    QDate hoy = QDate::currentDate();

private:
    Refacturado facturaDevuelto(int recibo, bool nuevoCobro);
    db::Database &m_base;
};
