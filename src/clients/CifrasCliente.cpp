/*
 * Counts what a client has and sums the related amounts, one group of figures at a time. Cuenta()
 * runs one query for the group asked for and overwrites that group's figures, so a group can be
 * refreshed alone. The cost methods and Resultado() do no queries: they work on the stored
 * counters and the commission, so policies, receipts and claims must have been counted first.
 */
#include "clients/CifrasCliente.h"

#include "platform/db/Database.h"

#include <QString>

namespace {

// The statement must use the parameter name :c for the client, as that is the one bound here.
db::ResultSet lee(db::Database &base, const char *sql, int cliente)
{
    return base.select(QString::fromLatin1(sql), {{QStringLiteral("c"), cliente}});
}

// Counters by a state letter of the first column: "P" -> counter, ...
void porEstado(const db::ResultSet &rs, std::initializer_list<std::pair<char, ContadorCliente>> m,
               int *contador)
{
    // The counters are cleared first because GROUP BY gives no row for a state without records,
    // and an old figure would otherwise remain.
    for (const auto &[letra, c] : m)
        contador[c] = 0;
    // With rows ('P', 4) and ('X', 2) and a map for P and V, the counters end as 4 and 0: a letter
    // not in the map is ignored. The value is assigned, not added, so a letter should come in one
    // row.
    for (const auto &f : rs.rows) {
        const QString sit = f.value(0).toString();
        for (const auto &[letra, c] : m)
            if (sit == QLatin1Char(letra))
                contador[c] = f.value(1).toInt();
    }
}

} // namespace

// Adds a range with both ends included, so it relies on the order of the enumeration. A new
// counter placed inside a range becomes part of its sum.
int TCifrasCliente::Suma(ContadorCliente desde, ContadorCliente hasta) const
{
    int s = 0;
    for (int i = desde; i <= hasta; ++i)
        s += Contador[i];
    return s;
}

Money TCifrasCliente::CostePolizas(double gPol) const
{
    return Money::fromDouble(Polizas() * gPol);
}

// Settled receipts (L) and those under B carry no cost here.
Money TCifrasCliente::CosteRecibos(double gRec) const
{
    return Money::fromDouble(
        (Contador[CntRecPendientes] + Contador[CntRecCobrados] + Contador[CntRecAnulados]) * gRec);
}

Money TCifrasCliente::CosteSiniestros(double gSin) const
{
    return Money::fromDouble(Siniestros() * gSin);
}

// Comision is filled by the receipts group and comes from receipts in state C or L. The three
// arguments are costs per unit.
Money TCifrasCliente::Resultado(double gPol, double gRec, double gSin) const
{
    return Comision - CostePolizas(gPol) - CosteRecibos(gRec) - CosteSiniestros(gSin);
}

void TCifrasCliente::Cuenta(db::Database &base, int cliente, GrupoCliente grupo)
{
    switch (grupo) {
    case GrupoCliente::Polizas:
        porEstado(
            lee(base, "SELECT Sit, COUNT(*) FROM Poliza WHERE Tomador = :c GROUP BY Sit", cliente),
            {{'P', CntPropuestas},
             {'V', CntPolVigor},
             {'S', CntPolSuspendidas},
             {'A', CntPolAnuladas}},
            Contador);
        break;
    case GrupoCliente::Recibos: {
        // The COALESCE calls sit inside the sums because one null operand would void the whole
        // difference for that receipt. A total of 100 with a null Cobrado and an Entrega of 30
        // leaves 70 pending.
        const db::ResultSet rs =
            lee(base,
                "SELECT SitS, COUNT(*), SUM(Total), "
                "SUM(COALESCE(Total, 0) - COALESCE(Cobrado, 0) - COALESCE(Entrega, 0)), "
                "SUM(COALESCE(ComA, 0) - COALESCE(ComS, 0) - COALESCE(ComC, 0)) "
                "FROM Recibo WHERE Tomador = :c GROUP BY SitS",
                cliente);
        porEstado(rs,
                  {{'P', CntRecPendientes},
                   {'C', CntRecCobrados},
                   {'L', CntRecLiquidados},
                   {'A', CntRecAnulados},
                   {'B', CntRecBaja}},
                  Contador);
        TotalPendiente = SaldoPendiente = TotalCobrado = TotalAnulado = Comision = Money();
        // Goes by index because money() takes the row number; columns 2, 3 and 4 are the three
        // sums of the SELECT. Several states share one amount, so these are added up, unlike the
        // counters.
        for (int i = 0; i < rs.rows.size(); ++i) {
            const QString sit = rs.rows[i].value(0).toString();
            if (sit == QLatin1String("P")) {
                TotalPendiente += rs.money(i, 2);
                SaldoPendiente += rs.money(i, 3);
            } else if (sit == QLatin1String("C") || sit == QLatin1String("L")) {
                TotalCobrado += rs.money(i, 2);
                Comision += rs.money(i, 4);
            } else if (sit == QLatin1String("A") || sit == QLatin1String("B")) {
                TotalAnulado += rs.money(i, 2);
            }
        }
        break;
    }
    case GrupoCliente::Siniestros:
        porEstado(lee(base, "SELECT Sit, COUNT(*) FROM Siniestr WHERE Tomador = :c GROUP BY Sit",
                      cliente),
                  {{'A', CntSinAbiertos}, {'C', CntSinCerrados}}, Contador);
        break;
    case GrupoCliente::Entregas: {
        // A CASE without ELSE yields null, which COUNT skips, so one pass gives both counts. A
        // delivery with a null Liq falls in neither.
        const db::ResultSet rs =
            lee(base,
                "SELECT COUNT(CASE WHEN Liq = 0 THEN 1 END), COUNT(CASE WHEN Liq <> 0 THEN 1 END), "
                "SUM(CASE WHEN Recibo = 0 THEN Importe END) FROM Entrega WHERE Cliente = :c",
                cliente);
        Contador[CntEntPendientes] = rs.rows.value(0).value(0).toInt();
        Contador[CntEntLiquidadas] = rs.rows.value(0).value(1).toInt();
        ACuenta = rs.rows.isEmpty() ? Money() : rs.money(0, 2);
        break;
    }
    case GrupoCliente::Comunicados: {
        const db::ResultSet rs =
            lee(base, "SELECT Medio, COUNT(*) FROM RegCom WHERE Cli = :c GROUP BY Medio", cliente);
        for (int c = CntComImpresora; c <= CntComSms; ++c)
            Contador[c] = 0;
        for (const auto &f : rs.rows) {
            const int medio = f.value(0).toInt();
            // Media 1 to 4 map to consecutive counters, so medium 3 goes to CntComImpresora + 2.
            // Other values are dropped, which keeps the index inside the range cleared above.
            if (medio >= 1 && medio <= 4)
                Contador[CntComImpresora + medio - 1] = f.value(1).toInt();
        }
        break;
    }
    case GrupoCliente::Documentos:
        Contador[CntDocumentos] =
            lee(base,
                "SELECT COUNT(*) FROM tblDocumento WHERE IDDocumentoEnlace = 1 AND IDEnlace = :c",
                cliente)
                .rows.value(0)
                .value(0)
                .toInt();
        break;
    }
}

// The order of the groups does not matter, as none reads another's figures. They are six separate
// queries, so a record changed in between may show in one group and not in another.
void TCifrasCliente::CuentaTodo(db::Database &base, int cliente)
{
    for (GrupoCliente g :
         {GrupoCliente::Polizas, GrupoCliente::Recibos, GrupoCliente::Siniestros,
          GrupoCliente::Entregas, GrupoCliente::Comunicados, GrupoCliente::Documentos})
        Cuenta(base, cliente, g);
}
