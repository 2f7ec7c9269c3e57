/*
 * Fits the general settlement to a provider. One descriptor names the tables, texts, document
 * types and posting calls, and the constructor hands it to the base class together with the
 * database. The overrides supply the rest: SQL conditions that pick the party's records through
 * the :parte parameter, and checks that turn down a record of another provider.
 */
#include "settlements/LiqProveedor.h"

const TipoLiquidacion &TipoLiqProveedor()
{
    // The lambda runs once, on the first call; later calls return a reference to the same object,
    // which lives until the program ends.
    static const TipoLiquidacion t = [] {
        TipoLiquidacion t;
        t.Cabecera = QStringLiteral("ProLiq");
        t.Cobrados = QStringLiteral("ProLiqCo");
        t.Anulados = QStringLiteral("ProLiqAn");
        t.Siniestros = QStringLiteral("ProLiqRB");
        t.Lineas = QStringLiteral("ProLiqTe");
        t.Parte = QStringLiteral("Pro");
        t.TablaParte = QStringLiteral("Proveedo");
        t.NombreParte = QStringLiteral("Proveedor");
        t.Tercero = TTercero::Proveedor;
        t.Descuento = QStringLiteral("Anticipo");
        t.TDLiquidacion = QStringLiteral("SPL");
        t.TDLinea = QStringLiteral("SPP");
        t.EnlaceDocumento = 13;
        t.ConceptoLinea = QStringLiteral("Pago proveedor");
        t.NoExiste = QStringLiteral("Liquidación proveedor no existe");
        t.CampoParteRecibo = QStringLiteral("Proveedor");
        // The grave accent in the first one is the program's own text.
        t.AjenoCobrado = QStringLiteral(" no pertenece al`proveedor.");
        t.AjenoAnulado = t.AjenoSiniestro = QStringLiteral(" no pertenece al proveedor.");
        t.PrefijoLiquida = &TCuentasContables::CtaProLiquida;
        // Inside, t is the settlement's totals and hides the descriptor being filled. Nothing is
        // captured, so the posting depends on its arguments alone.
        t.Contabiliza = [](TDCnt &cnt, const CabeceraLiquidacion &c) {
            const TotalesLiquidacion &t = c.Totales;
            return cnt.ContabilizaLiqProveedor(c.Codigo, c.Parte, c.FeLiq, t.CTot, t.ATot, t.CIr,
                                               t.CCom, t.STot, t.Liquidar(), t.Descuento);
        };
        t.ContabilizaLinea = [](TDCnt &cnt, int parte, const LineaLiquidacion &l) {
            return cnt.ContabilizaTesLiqProveedor(l.Codigo, parte, l.Fecha, l.Concepto, l.Cuenta,
                                                  l.Importe);
        };
        return t;
    }();
    return t;
}

TLiqProveedor::TLiqProveedor(db::Database &base) : TLiquidacion(TipoLiqProveedor(), base) {}

QString TLiqProveedor::CondicionRecibos() const
{
    return QStringLiteral("AND r.Proveedor = :parte");
}

QString TLiqProveedor::CondicionSiniestros() const
{
    return QStringLiteral("AND s.Proveedor = :parte");
}

QString TLiqProveedor::CondicionAnticipos() const
{
    // Opens the WHERE itself, while the receipt and claim conditions start with AND and need a
    // WHERE before them.
    return QStringLiteral("WHERE Proveedor = :parte");
}

QString TLiqProveedor::RechazoRecibo(int parte, int, int proveedor) const
{
    // An empty text accepts the record. For party 7, a receipt of provider 7 passes and one of
    // provider 0 is refused.
    if (proveedor != parte)
        return QStringLiteral("Elija Recibos del Proveedor a liquidar.");
    return {};
}

QString TLiqProveedor::RechazoSiniestro(int parte, int, int proveedor) const
{
    if (proveedor != parte)
        return QStringLiteral("Elija Pagos de Siniestros del Proveedor a liquidar.");
    return {};
}

QString TLiqProveedor::RechazoAnticipo(int parte, int, int proveedor) const
{
    if (proveedor != parte)
        return QStringLiteral("Anticipo no pertenece a proveedor.");
    return {};
}
