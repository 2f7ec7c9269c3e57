/*
 * Steps a receipt's three sides through their situations, works out the insurer side's collected
 * date, builds the text of the batch's global query and recomputes one side's commission figures.
 * SiguienteSituacion changes the LadosRecibo it is handed and takes its dates from FechasCiclo.
 * LineasConsultaCobAnu turns the dialog's criteria into condition lines, which
 * SqlConsultaGlobalCobAnu places between its fixed conditions and the ORDER BY. No state is kept
 * between calls, and the only database access is the look-up of LiqDia.
 */
#include "CicloCobAnu.h"

#include "core/Moneda.h"
#include "platform/db/Database.h"

#include <cmath>

namespace {

// "P/-" in the cycle's table: the side is in that situation or does not apply.
bool oVacio(const QString &sit, const char *s)
{
    return sit.isEmpty() || sit == QLatin1String(s);
}

bool es(const QString &sit, const char *s)
{
    return sit == QLatin1String(s);
}

// Works on references to the caller's sides, so a move takes effect at once. a and s move without
// a test because the matching rule has already checked those sides.
struct Mueve
{
    LadosRecibo &l;
    const FechasCiclo &f;
    void a(const char *sit, const QDate &fecha) { pon(l.sitA, l.fSitA, sit, fecha); }
    void s(const char *sit, const QDate &fecha) { pon(l.sitS, l.fSitS, sit, fecha); }
    // The collector side moves only when it is in the situation given.
    void c(const char *si, const char *sit, const QDate &fecha)
    {
        if (es(l.sitC, si))
            pon(l.sitC, l.fSitC, sit, fecha);
    }
    // Situation and date are set together, so a date never stays behind from the former situation.
    static void pon(QString &sit, QDate &fSit, const char *nueva, const QDate &fecha)
    {
        sit = QString::fromLatin1(nueva);
        fSit = fecha;
    }
};

} // namespace

int SiguienteSituacion(LadosRecibo &l, const FechasCiclo &f)
{
    Mueve m{l, f};
    const QString &A = l.sitA, &S = l.sitS, &C = l.sitC;
    // Rules 1 to 5 form a ring; written A/S/C it runs P/P/P, C/C/C, A/A/A, P/C/C, C/P/P and back
    // to P/P/P. An empty collector passes oVacio, and m.c then leaves it empty.
    if (es(A, "P") && es(S, "P") && oVacio(C, "P")) {
        m.a("C", f.cobrado);
        m.s("C", f.hoy);
        m.c("P", "C", f.hoy);
        return 1;
    }
    if (es(A, "C") && es(S, "C") && oVacio(C, "C")) {
        m.a("A", f.hoy);
        m.s("A", f.hoy);
        m.c("C", "A", f.hoy);
        return 2;
    }
    if (es(A, "A") && es(S, "A") && oVacio(C, "A")) {
        m.a("P", f.cargo);
        m.s("C", f.hoy);
        m.c("A", "C", f.hoy);
        return 3;
    }
    if (es(A, "P") && es(S, "C") && oVacio(C, "C")) {
        m.a("C", f.hoy);
        m.s("P", f.cargo);
        m.c("C", "P", f.cargo);
        return 4;
    }
    if (es(A, "C") && es(S, "P") && oVacio(C, "P")) {
        m.a("P", f.cargo);
        return 5;
    }
    // With the A side settled, rules 6 and 7 swing the other two between P and C.
    if (es(A, "L") && es(S, "P") && oVacio(C, "P")) {
        m.s("C", f.hoy);
        m.c("P", "C", f.hoy);
        return 6;
    }
    if (es(A, "L") && es(S, "C") && oVacio(C, "C")) {
        m.s("P", f.cargo);
        m.c("C", "P", f.cargo);
        return 7;
    }
    // With S settled only the A side moves, provided the collector is empty or at C.
    if (es(A, "P") && es(S, "L") && oVacio(C, "C")) {
        m.a("C", f.hoy);
        return 8;
    }
    if (es(A, "C") && es(S, "L") && oVacio(C, "C")) {
        m.a("P", f.cargo);
        return 9;
    }
    if (es(A, "P") && es(S, "C") && es(C, "L")) {
        m.a("C", f.cobrado);
        return 10;
    }
    if (es(A, "C") && es(S, "C") && es(C, "L")) {
        m.a("P", f.cargo);
        return 11;
    }
    // A receipt with only the A side goes P, C, A and back to P.
    if (S.isEmpty() && C.isEmpty()) {
        if (es(A, "P")) {
            m.a("C", f.cobrado);
            return 12;
        }
        if (es(A, "C")) {
            m.a("A", f.hoy);
            return 13;
        }
        if (es(A, "A")) {
            m.a("P", f.cargo);
            return 14;
        }
    }
    // Without an A side, S makes the same three steps and a collector in the same situation goes
    // with it.
    if (A.isEmpty()) {
        if (es(S, "P") && oVacio(C, "P")) {
            m.s("C", f.hoy);
            m.c("P", "C", f.hoy);
            return 15;
        }
        if (es(S, "C") && oVacio(C, "C")) {
            m.s("A", f.hoy);
            m.c("C", "A", f.hoy);
            return 16;
        }
        if (es(S, "A") && oVacio(C, "A")) {
            m.s("P", f.cargo);
            m.c("A", "P", f.cargo);
            return 17;
        }
    }
    // Any other combination restarts at P: C/A/empty becomes P/P/empty, which rule 1 takes up at
    // the next step.
    auto pendiente = [&](QString &sit, QDate &fSit) {
        if (!sit.isEmpty() && !es(sit, "L") && !es(sit, "B"))
            Mueve::pon(sit, fSit, "P", f.cargo);
    };
    pendiente(l.sitA, l.fSitA);
    pendiente(l.sitS, l.fSitS);
    pendiente(l.sitC, l.fSitC);
    return 18;
}

QDate FechaCobroCompania(const QDate &hoy, const QDate &efecto, std::optional<int> liqDia)
{
    // Effect 1 March plus 30 days is 31 March: that is the answer on 10 March, while on 15 April
    // it is 15 April.
    if (!liqDia || !efecto.isValid())
        return hoy;
    const QDate liq = efecto.addDays(*liqDia);
    return liq > hoy ? liq : hoy;
}

QDate FechaCobroCompania(db::Database &base, int compania, const QDate &efecto, const QDate &hoy)
{
    const db::ResultSet rs =
        base.select(QStringLiteral("SELECT LiqDia FROM Compania WHERE Codigo = :c"),
                    {{QStringLiteral("c"), compania}});
    // An unknown insurer passes no days at all, not 0: with 0 days a future effect date would
    // still win over today.
    if (rs.rows.isEmpty())
        return FechaCobroCompania(hoy, efecto, std::nullopt);
    return FechaCobroCompania(hoy, efecto, rs.rows.first().value(0).toInt());
}

QStringList MotivosCobAnu()
{
    return {QStringLiteral("Impago (baja)=3"),         QStringLiteral("Venta/Cese riesgo (baja)=4"),
            QStringLiteral("Orden cliente (baja)=6"),  QStringLiteral("Competencia (baja)=7"),
            QStringLiteral("Siniestralidad (baja)=8"), QStringLiteral("Otros (baja)=10")};
}

QStringList LineasConsultaCobAnu(const CriteriosConsultaCobAnu &c)
{
    QStringList l;
    // Each end of a range is optional, so one date alone gives a half-open range.
    auto rango = [&](const char *campo, const QString &de, const QString &a) {
        if (!de.isEmpty())
            l << QStringLiteral("AND r.%1>=%2").arg(QLatin1String(campo), de);
        if (!a.isEmpty())
            l << QStringLiteral("AND r.%1<=%2").arg(QLatin1String(campo), a);
    };
    // Codes and situations come from the dialog's own lists, never from typed text.
    auto codigo = [&](const char *campo, int v) {
        if (v != 0)
            l << QStringLiteral("AND r.%1=%2").arg(QLatin1String(campo)).arg(v);
    };
    // Any value other than P, C or A adds no condition.
    auto situacion = [&](const char *campo, const QString &sit) {
        if (sit == QLatin1String("P") || sit == QLatin1String("C") || sit == QLatin1String("A"))
            l << QStringLiteral("AND r.%1='%2'").arg(QLatin1String(campo), sit);
    };
    rango("Efecto", c.efectoDe, c.efectoA);
    rango("Vto", c.vtoDe, c.vtoA);
    rango("FecCargo", c.cargoDe, c.cargoA);
    if (c.formaCobro == 1)
        l << QStringLiteral("AND r.Cobrador <> 0");
    else if (c.formaCobro == 2)
        l << QStringLiteral("AND r.CobCia = 1");
    codigo("Ramo", c.producto);
    codigo("Compania", c.compania);
    codigo("Proveedor", c.proveedor);
    rango("FSitA", c.fSitADe, c.fSitAA);
    situacion("SitA", c.sitA);
    // The receipt's code is named with its table: the query joins the policies, which
    // have a Codigo of their own.
    l << QStringLiteral("AND ((") << QStringLiteral("r.Codigo<>0");
    codigo("Subagente", c.subagente);
    rango("FSitS", c.fSitSDe, c.fSitSA);
    situacion("SitS", c.sitS);
    // The same sub-agent criteria are repeated on the collector's columns. Each group opens with
    // r.Codigo<>0 so that the lines after it can all start with AND, and a group without criteria
    // is still valid SQL.
    l << QStringLiteral(") Or (") << QStringLiteral("r.Codigo<>0");
    codigo("Cobrador", c.subagente);
    rango("FSitC", c.fSitSDe, c.fSitSA);
    situacion("SitC", c.sitS);
    l << QStringLiteral("))");
    return l;
}

QString SqlConsultaGlobalCobAnu(const QStringList &lineas)
{
    QStringList sql{
        QStringLiteral("SELECT r.Codigo, r.Tomador, r.Poliza, r.Efecto, r.Vto,"),
        QStringLiteral("r.SitA, r.SitS, r.SitC,"),
        QStringLiteral("(SELECT c.Cliente FROM Cliente c WHERE c.Codigo = r.Tomador) AS lTom"),
        QStringLiteral("FROM Recibo r, Poliza p"), QStringLiteral("WHERE (r.Poliza=p.Codigo)"),
        // An empty side is neither settled nor cancelled-and-settled.
        QStringLiteral("AND COALESCE(r.SitA, '') NOT IN ('L', 'B')"),
        QStringLiteral("AND COALESCE(r.SitS, '') NOT IN ('L', 'B')"),
        QStringLiteral("AND COALESCE(r.SitC, '') NOT IN ('L', 'B')"),
        QStringLiteral("AND NOT (COALESCE(r.CobBan, 0) = 1 AND COALESCE(r.CobCia, 0) = 0)"),
        QStringLiteral("AND (COALESCE(r.Anticipo, 0) = 0 AND "
                       "(COALESCE(r.Cobrado, 0) + COALESCE(r.Entrega, 0)) = 0)")};
    sql << lineas << QStringLiteral("ORDER BY r.Poliza, r.Codigo");
    return sql.join(QLatin1Char('\n'));
}

void RecalculaComision(ComisionLado &l, CampoComision cambiado, Money base, bool pesetas)
{
    // Division by zero, or a result that is not finite, gives 0 so the dialog never gets an
    // infinite percentage.
    auto cociente = [](double x, double y) {
        if (y == 0)
            return 0.0;
        const double q = x / y;
        return std::isfinite(q) ? q : 0.0;
    };
    switch (cambiado) {
    case CampoComision::Por:
        l.com = PorcentajeEnMoneda(l.por, base, pesetas);
        break;
    case CampoComision::Com:
        // On a base of 200, a commission of 30 gives 15 %; the withholding is then recomputed
        // after the switch.
        l.por = cociente(EurosAMoneda(l.com, pesetas).toDouble() * 100,
                         EurosAMoneda(base, pesetas).toDouble());
        break;
    case CampoComision::Ret:
        break;
    case CampoComision::IR:
        l.ret = cociente(EurosAMoneda(l.ir, pesetas).toDouble() * 100,
                         EurosAMoneda(l.com, pesetas).toDouble());
        // Leaves before the last line, which would replace the withheld amount just entered with
        // one computed back from the percentage.
        return;
    }
    l.ir = PorcentajeEnMoneda(l.ret, l.com, pesetas);
}
