/*
 * Converts money between the euros kept in a field and the text shown or typed, in euros or
 * pesetas as MonedaPesetas says. AplicaFormatoMoneda hooks a dataset's Currency fields; from then
 * on display goes through TextoImporte and typed text through ValorImporte. The switch is read at
 * each call, so changing it needs no new hooks.
 */
#include "FormatoMoneda.h"

#include "core/Configuracion.h"
#include "core/Moneda.h"
#include "platform/db/Dataset.h"
#include "platform/db/Errors.h"
#include "platform/sys/Formats.h"

QString TextoImporte(const QVariant &euros, bool mostrar)
{
    if (!euros.isValid() || euros.isNull())
        return {};
    bool ok = false;
    const double v = euros.toDouble(&ok);
    if (MonedaPesetas) {
        if (!ok)
            return mostrar ? QStringLiteral("0 Pts") : QStringLiteral("0");
        // 10 € is 1663.86 at the fixed rate of 166.386, and the format without decimals shows it
        // as 1664 with a thousands separator.
        const Money pts = EurosAPesetas(Money::fromDouble(v));
        return sys::formatFloat(mostrar ? QStringLiteral("#,###0 Pts") : QStringLiteral("#,###0"),
                                pts.toDouble());
    }
    if (!ok)
        return sys::formatFloat(mostrar ? QStringLiteral("0.00 €") : QStringLiteral("0.00"), 0);
    return sys::formatFloat(mostrar ? QStringLiteral("#,###0.00 €") : QStringLiteral("0.00"),
                            RedondeaCentimos(Money::fromDouble(v)).toDouble());
}

bool ValorImporte(const QString &texto, double *euros)
{
    Money tecleado;
    // *euros is written only after a successful parse; on false the caller's variable keeps its
    // value.
    if (!Money::parse(texto.trimmed(), &tecleado))
        return false;
    *euros = MonedaAEuros(tecleado, MonedaPesetas).toDouble();
    return true;
}

QString ImporteGetText(const db::Field &campo, bool mostrar)
{
    return TextoImporte(campo.IsNull() ? QVariant() : campo.Value(), mostrar);
}

void ImporteSetText(db::Field &campo, const QString &texto)
{
    // Blank text leaves the stored amount as it was, rather than setting null or zero.
    if (texto.trimmed().isEmpty())
        return;
    double euros = 0;
    if (!ValorImporte(texto, &euros))
        throw db::Error(QStringLiteral("'%1' no es un valor numérico válido.").arg(texto));
    campo.SetAsFloat(euros);
}

void AplicaFormatoMoneda(db::Dataset &ds)
{
    for (int i = 0; i < ds.FieldCount(); ++i) {
        db::Field &f = ds.Fields(i);
        if (f.DataType() != db::FieldType::Currency)
            continue;
        f.OnGetText = [](const db::Field &c) { return ImporteGetText(c, true); };
        f.OnSetText = [](db::Field &c, const QString &t) { ImporteSetText(c, t); };
    }
}
