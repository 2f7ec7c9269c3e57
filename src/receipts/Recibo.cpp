/*
 * Holds the code lists of a receipt and the arithmetic of its amounts: total, net commissions,
 * settlements with insurer, sub-agent and collector, and balance. A dataset gets the results as
 * calculated fields: AnadeCamposCalculadosRecibo adds them and hooks OnCalcFields, and on each
 * calculation the row is read into an ImportesRecibo, computed by CalculaImportesRecibo and
 * written back. The computation itself does not touch the dataset, so it can also be called with
 * values from elsewhere.
 */
#include "Recibo.h"

#include "core/Moneda.h"
#include "platform/db/Dataset.h"

// Each item is the visible text, an equals sign and the code; ReciboPeriodico compares against
// these same codes.
QStringList ItemsTipRec()
{
    return {QStringLiteral("Producción=P"), QStringLiteral("Cartera=C"),
            QStringLiteral("Suplemento=S"), QStringLiteral("Extorno=E")};
}

QStringList ItemsForPago()
{
    return {QStringLiteral("Anual=A"),         QStringLiteral("Semestral=S"),
            QStringLiteral("Cuatrimestral=C"), QStringLiteral("Trimestral=T"),
            QStringLiteral("Bimestral=B"),     QStringLiteral("Mensual=M"),
            QStringLiteral("Único=U")};
}

QStringList ItemsBaseComA()
{
    return {QStringLiteral("Prima=P"), QStringLiteral("Prima neta=N"), QStringLiteral("Total=T")};
}

QStringList ItemsBaseComS()
{
    return ItemsBaseComA() << QStringLiteral("Comisión cía.=C");
}

// The numbers have gaps (1, 3, 4, 6), so a reason must be looked up by its code and not by its
// position in the list.
QStringList ItemsMotivoAnula()
{
    return {QStringLiteral("No especificado=0"),       QStringLiteral("Reemplazo (nulo)=1"),
            QStringLiteral("Impago (baja)=3"),         QStringLiteral("Venta/Cese riesgo (baja)=4"),
            QStringLiteral("Orden cliente (baja)=6"),  QStringLiteral("Competencia (baja)=7"),
            QStringLiteral("Siniestralidad (baja)=8"), QStringLiteral("Otro (baja)=10")};
}

bool SituacionLiquidada(const QString &sit)
{
    return sit == QLatin1String("L") || sit == QLatin1String("B");
}

bool ReciboPeriodico(const QString &tipRec)
{
    return tipRec == QLatin1String("P") || tipRec == QLatin1String("C");
}

// Each part is converted before adding and only the sum is converted back, so the total agrees
// with the parts as expressed in the working currency.
Money TotalRecibo(Money prima, Money bonifica, Money consorcio, Money impuesto, Money recExt,
                  bool pesetas)
{
    Money suma;
    for (Money m : {prima, bonifica, consorcio, impuesto, recExt})
        suma += EurosAMoneda(m, pesetas);
    return MonedaAEuros(suma, pesetas);
}

namespace {

// The situation a settled side had before its settlement, when its date was kept.
QString situacionAnterior(const QString &sit, bool hayFecha)
{
    // Without a kept date there is nothing to go back to, and the result is empty, as it is for a
    // situation other than L or B.
    if (!hayFecha)
        return {};
    if (sit == QLatin1String("L"))
        return QStringLiteral("C");
    if (sit == QLatin1String("B"))
        return QStringLiteral("A");
    return {};
}

} // namespace

// Results left unset mean "does not apply" and differ from zero. A side with an empty situation
// has no net commission, and its settlement is zero.
CalculadosRecibo CalculaImportesRecibo(const ImportesRecibo &r, int codigoMediador, bool pesetas)
{
    CalculadosRecibo c;
    c.primaNeta = r.prima + r.bonifica;

    if (!r.sitA.isEmpty()) {
        // With a total of 100, commission 15 and withholding 3, the net is 12: the settlement is
        // -12 if the insurer collected and 88 if not.
        c.cNetA = RestaEnMoneda(r.comA, r.ira, pesetas);
        // Collected by the insurer: it owes the commission; otherwise the office passes the
        // premium on less its net commission.
        c.liqA = r.cobCia ? -*c.cNetA : RestaEnMoneda(r.total, *c.cNetA, pesetas);
    } else {
        c.liqA = Money();
    }

    if (!r.sitS.isEmpty()) {
        c.cNetS = RestaEnMoneda(r.comS, r.irs, pesetas);
        // A sub-agent who collected the premium himself hands it over less his commission.
        const bool cobraSubagente = !r.cobCia && !r.cobBan && r.subAgente == r.cobrador;
        // With a total of 100 and a net commission of 8, the sub-agent hands over 92 if he
        // collected; otherwise the result is -8, owed to him.
        c.liqS = cobraSubagente ? RestaEnMoneda(r.total, *c.cNetS, pesetas) : -*c.cNetS;
    }
    // Comes after the calculation on purpose: the mediator's own code settles nothing, but its net
    // commission is kept.
    if (r.subAgente == codigoMediador || r.sitS.isEmpty())
        c.liqS = Money();

    if (!r.comC.isZero()) {
        c.cNetC = RestaEnMoneda(r.comC, r.irc, pesetas);
        // The signs differ from the sub-agent's case: a collector who is also the sub-agent only
        // gets his commission here, since the premium is already in liqS.
        c.liqC = r.cobrador == r.subAgente ? -*c.cNetC : RestaEnMoneda(r.total, *c.cNetC, pesetas);
    } else if (r.cobBan || r.cobCia || r.cobrador == r.subAgente || r.cobrador == codigoMediador) {
        c.liqC = Money();
    }

    c.caSitA = situacionAnterior(r.sitA, r.hayFecA);
    c.caSitS = situacionAnterior(r.sitS, r.hayFecS);
    c.caSitC = situacionAnterior(r.sitC, r.hayFecC);

    // A total of 100 with 30 delivered and 50 collected leaves a balance of 20 and a collected sum
    // of 80.
    c.saldo = MonedaAEuros(EurosAMoneda(r.total, pesetas) - EurosAMoneda(r.entrega, pesetas) -
                               EurosAMoneda(r.cobrado, pesetas),
                           pesetas);
    c.sumaCobrado = r.cobrado + r.entrega;
    return c;
}

// A column that the dataset lacks reads as zero, empty or false, so queries with fewer fields can
// be used.
ImportesRecibo LeeImportesRecibo(const db::Dataset &ds)
{
    auto campo = [&](const char *nombre) { return ds.FindField(QString::fromLatin1(nombre)); };
    auto dinero = [&](const char *nombre) {
        const db::Field *f = campo(nombre);
        return f ? f->AsMoney() : Money();
    };
    auto texto = [&](const char *nombre) {
        const db::Field *f = campo(nombre);
        return f ? f->AsString() : QString();
    };
    auto entero = [&](const char *nombre) {
        const db::Field *f = campo(nombre);
        return f ? f->AsInteger() : 0;
    };
    auto logico = [&](const char *nombre) {
        const db::Field *f = campo(nombre);
        return f ? f->AsBoolean() : false;
    };
    auto hayFecha = [&](const char *nombre) {
        const db::Field *f = campo(nombre);
        return f && !f->IsNull();
    };
    ImportesRecibo r;
    r.prima = dinero("Prima");
    r.bonifica = dinero("Bonifica");
    r.total = dinero("Total");
    r.comA = dinero("ComA");
    r.ira = dinero("IRA");
    r.comS = dinero("ComS");
    r.irs = dinero("IRS");
    r.comC = dinero("ComC");
    r.irc = dinero("IRC");
    r.entrega = dinero("Entrega");
    r.cobrado = dinero("Cobrado");
    r.sitA = texto("SitA");
    r.sitS = texto("SitS");
    r.sitC = texto("SitC");
    r.hayFecA = hayFecha("FecA");
    r.hayFecS = hayFecha("FecS");
    r.hayFecC = hayFecha("FecC");
    r.cobCia = logico("CobCia");
    r.cobBan = logico("CobBan");
    r.subAgente = entero("SubAgente");
    r.cobrador = entero("Cobrador");
    return r;
}

void AnadeCamposCalculadosRecibo(db::Dataset &ds)
{
    for (const char *f :
         {"PrimaNeta", "CNetA", "CNetS", "CNetC", "LiqA", "LiqS", "LiqC", "Saldo", "SumaCobrado"})
        ds.AddCalcField({QString::fromLatin1(f), db::FieldType::Currency, 0});
    for (const char *f : {"CASitA", "CASitS", "CASitC"})
        ds.AddCalcField({QString::fromLatin1(f), db::FieldType::String, 1});
    // The handler already installed is kept and runs first, so its calculated fields survive and
    // are ready before these.
    auto previo = ds.OnCalcFields;
    ds.OnCalcFields = [previo](db::Dataset &d) {
        if (previo)
            previo(d);
        RellenaCamposCalculadosRecibo(d);
    };
}

// Needs the fields added by AnadeCamposCalculadosRecibo, and takes mediator and currency from the
// default arguments.
void RellenaCamposCalculadosRecibo(db::Dataset &ds)
{
    const CalculadosRecibo c = CalculaImportesRecibo(LeeImportesRecibo(ds));
    // An unset result clears the field, so it stays null and is not shown as 0.
    auto pon = [&](const char *nombre, const std::optional<Money> &v) {
        db::Field &f = ds.FieldByName(QString::fromLatin1(nombre));
        if (v)
            f.SetAsMoney(*v);
        else
            f.Clear();
    };
    pon("PrimaNeta", c.primaNeta);
    pon("CNetA", c.cNetA);
    pon("CNetS", c.cNetS);
    pon("CNetC", c.cNetC);
    pon("LiqA", c.liqA);
    pon("LiqS", c.liqS);
    pon("LiqC", c.liqC);
    pon("Saldo", c.saldo);
    pon("SumaCobrado", c.sumaCobrado);
    ds.FieldByName(QStringLiteral("CASitA")).SetAsString(c.caSitA);
    ds.FieldByName(QStringLiteral("CASitS")).SetAsString(c.caSitS);
    ds.FieldByName(QStringLiteral("CASitC")).SetAsString(c.caSitC);
}
