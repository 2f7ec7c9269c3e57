#pragma once
// The counts and sums of one client's affairs that the client management window shows in
// its tab captions, its figures panel and its current summary: policies, receipts, claims,
// payments on account, communications and stored documents, each read by statements on
// the client's own key.

#include "platform/sys/Money.h"

namespace db {
class Database;
}

// The counters, one per list of the client management window.
enum ContadorCliente {
    CntPropuestas,
    CntPolVigor,
    CntPolSuspendidas,
    CntPolAnuladas,
    CntRecPendientes,
    CntRecCobrados,
    CntRecLiquidados,
    CntRecAnulados,
    CntRecBaja,
    CntSinAbiertos,
    CntSinCerrados,
    CntEntPendientes,
    CntEntLiquidadas,
    CntComImpresora,
    CntComFax,
    CntComCorreo,
    CntComSms,
    CntDocumentos,
    NumContadores
};

// The groups the counting pass reads, one statement each.
enum class GrupoCliente { Polizas, Recibos, Siniestros, Entregas, Comunicados, Documentos };

struct TCifrasCliente
{
    int Contador[NumContadores] = {};
    // Receipts: total of the pending ones and what is still owed on them; total of the
    // collected and settled ones; total of the cancelled ones (with those cancelled and
    // settled); the broker's commission less the sub-agent's and the collector's on the
    // collected and settled ones.
    Money TotalPendiente, SaldoPendiente, TotalCobrado, TotalAnulado, Comision;
    // Payments on account not tied to a receipt.
    Money ACuenta;

    int Suma(ContadorCliente desde, ContadorCliente hasta) const; // both included
    int Polizas() const { return Suma(CntPropuestas, CntPolAnuladas); }
    int Recibos() const { return Suma(CntRecPendientes, CntRecBaja); }
    int Siniestros() const { return Suma(CntSinAbiertos, CntSinCerrados); }

    // The costs of the client's records by the weights of the settings, and the result.
    Money CostePolizas(double gPol) const;
    Money CosteRecibos(double gRec) const; // settled receipts cost nothing more
    Money CosteSiniestros(double gSin) const;
    Money Resultado(double gPol, double gRec, double gSin) const;
    Money Tesoreria() const { return SaldoPendiente - ACuenta; }

    // Reads one group of the client's figures again (its counters and sums).
    void Cuenta(db::Database &base, int cliente, GrupoCliente grupo);
    void CuentaTodo(db::Database &base, int cliente);
};
