#pragma once
// The rules of the bank remittances that need no window: the creditor account's check
// digits, the totals, the charges (include, exclude, amount, selection), the collection pass,
// the SEPA sequence types and the state of a charge that the bank collected or returned.
// Refusals are answered as the text to show (empty: done); database errors are thrown.

#include "platform/db/Database.h"
#include "platform/sys/Money.h"

#include <QDate>
#include <QString>
#include <functional>

class TDCnt;
namespace db {
class Dataset;
}

// Mandate kinds of a remittance.
enum TipoMandatoRemesa { kNorma19 = 1, kSepaCore1 = 2, kSepaB2B = 3, kSepaCore = 4 };

// The four totals the remittance window shows.
struct TotalesRemesa
{
    int numero = 0;
    Money total, cobrado, devuelto;
};

// The criteria of the receipt selection of a remittance. Every receipt selection asks the
// first six: sub-agent and insurer (0: any), effect and charge dates (invalid: open).
struct CriteriosSeleccion
{
    int subagente = 0, compania = 0;
    QDate efectoDesde, efectoHasta, cargoDesde, cargoHasta;
    QString entidad; // the policy's bank entity, four digits; empty: any
    bool produccion = true, cartera = true, suplementos = true;
};

// The selection condition: terms each beginning with " And ", values bound.
struct CondicionSeleccion
{
    QString sql;
    db::Params params;
    bool vacia() const { return sql.isEmpty(); }
    void agrega(const QString &termino, const QString &nombre, const QVariant &valor)
    {
        sql += termino;
        params.push_back({nombre, valor});
    }
    // The terms every receipt selection shares, from criteria that hold those six fields.
    template <class Criterios> void agregaComunes(const Criterios &c)
    {
        agregaComunes(c.subagente, c.compania, c.efectoDesde, c.efectoHasta, c.cargoDesde,
                      c.cargoHasta);
    }
    void agregaComunes(int subagente, int compania, const QDate &efectoDesde,
                       const QDate &efectoHasta, const QDate &cargoDesde, const QDate &cargoHasta);
};
CondicionSeleccion CondicionRecibosRemesa(const CriteriosSeleccion &c);

// The texts of a charge's SEPA sequence type: "", "Único", "Primero", "Recurrente", "Último".
QString TextoPagoMandato(int pagoMandato);

class TRemesa
{
public:
    explicit TRemesa(db::Database &base, TDCnt *cnt);

    QDate hoy = QDate::currentDate();

    // The creditor account's control digits and IBAN prefix recomputed from its parts
    // (Pdc, Entidad, Sucursal, Control, Cuenta of a RecBan row being edited).
    static void CompletaCuenta(db::Dataset &rb);
    // The 20 digits of entity, branch, control digits and account of a RecBan row.
    static QString CuentaCcc(int entidad, int sucursal, int control, double cuenta);

    TotalesRemesa Totales(int remesa);
    // Empty when the remittance may be terminated.
    QString CompruebaTerminar(int remesa);
    QString Situacion(int remesa);

    // One receipt added as a charge.
    QString Incluye(int remesa, int recibo);
    // One charge removed, the receipt's collection undone and a return's entry deleted.
    QString Excluye(int cargo);
    // Every charge, in order, a page of them a unit; stops at the first that cannot be
    // excluded. A charge whose receipt another workstation changed meanwhile is left, named
    // in the answer.
    QString ExcluyeTodos(int remesa);
    // The charge's amount lowered (or kept) to the amount typed.
    QString ModificaImporte(int cargo, const QString &texto);
    // The receipt's pending balance (0 when the receipt is missing).
    Money SaldoRecibo(int recibo);
    // The first check of the E and T situations for a change of charges.
    QString CompruebaCambioCargos(int remesa, const QString &accion);

    // Adds one charge per selected receipt with a pending balance. avance(paso, total) is
    // called per row read. Answers the charges added, kSinRecibos when no receipt was found,
    // kYaTieneCargos when the remittance already has charges (another workstation's selection
    // came first) and nothing was added. While it runs, the remittance's record is locked:
    // a selection on another workstation meanwhile throws db::RecordLocked naming its user.
    static constexpr int kSinRecibos = -1, kYaTieneCargos = -2;
    int AnadeSeleccion(int remesa, const CondicionSeleccion &condicion,
                       const std::function<void(int, int)> &avance = {});

    // The receipt number of the first charge whose mandate is cancelled, 0 when none.
    int ReciboMandatoCancelado(int remesa);

    // The collection pass over the charges P.
    void PasoCobro(int remesa);
    // The insurer side's collected date of a receipt.
    QDate FechaCobroCompania(int compania, const QDate &efecto);

    // SEPA sequence types of the charges still without one, stored charge by charge.
    void AsignaTiposSecuencia(int remesa);
    int SiguienteTipoSecuencia(int mandato, int tipoPago);

    // The bank's answer on a charge: "C" collected or "D" returned with its date and charges.
    // Answers false when nothing was stored (a failed posting has shown why).
    bool CambiaEstadoCargo(int cargo, const QString &sit, const QDate &fecDev, Money impDev);

private:
    db::Database &m_base;
    TDCnt *m_cnt;
};
