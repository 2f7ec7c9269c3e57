/*
 * Supplies the receipt side of the saved filters: the table of fields a condition may name, the
 * texts of the filter window, and a function that runs the window and turns its result into a
 * predicate. The declaration points at the definition and the window is constructed from the
 * declaration, so the window and ConstruyePredicado work from the same field table. Both objects
 * are function-local statics, built on first use and shared by later callers.
 */
#include "receipts/FiltroRecibo.h"

#include "platform/ui/Modal.h"

namespace {

using T = TipoValorFiltro;

// The letters repeat the code list in the "F. Pago" row below, so a code added to one has to be
// added to the other.
const char *const kPistaPago = "(A) Anual, (S) Semestral, (C) Cuatrimestral, (T) Trimestral, "
                               "(B) Bimestral, (M) Mensual y (U) Pago único";
// Shared by the three rows "Sit. A", "Sit. S" and "Sit. C", whose code lists are the same
// "P,C,A,L".
const char *const kPistaSit = "(P) Pendiente, (C) Cobrado, (A) Anulado y (L) Liquidado";
const char *const kPistaTipo = "(P) Producción, (C) Cartera, (E) Extorno y (S) Suplemento";

} // namespace

const DefinicionFiltro &DefinicionFiltroRecibo()
{
    // Rows are positional: caption, column, type, then optional members. Date rows pass three null
    // pointers to reach the last flag. The caption and the column may differ, as in "Producto",
    // which filters on Ramo.
    static const DefinicionFiltro d{
        QStringLiteral("RecFil"),
        QStringLiteral("RecFilDe"),
        {
            {"Nº Recibo", "Codigo", T::Entero},
            {"Nº Propuesta", "Poliza", T::Entero},
            {"Compañía", "Compania", T::Entero, "Compania"},
            {"Proveedor", "Proveedor", T::Entero, "Proveedo"},
            {"Rec. Cía.", "RecCia", T::Texto},
            {"Tomador", "Tomador", T::Entero, "Cliente"},
            {"Sub/Agente", "SubAgente", T::Entero, "Subagent"},
            {"Cobrador", "Cobrador", T::Entero, "Subagent"},
            {"Emisión", "Emision", T::Entero},
            {"Producto", "Ramo", T::Entero, "Ramo"},
            {"Efecto", "Efecto", T::Fecha, nullptr, nullptr, nullptr, true},
            {"Vto", "Vto", T::Fecha, nullptr, nullptr, nullptr, true},
            {"Prima", "Prima", T::Importe},
            {"Bonificación", "Bonifica", T::Importe},
            {"Impuestos", "Impuesto", T::Importe},
            {"Consorcio", "Consorcio", T::Importe},
            {"Rec. Ext.", "RecExt", T::Importe},
            {"Total", "Total", T::Importe},
            {"Mot. Anul.", "Motivo", T::Entero, "Motivo"},
            {"F. Pago", "ForPago", T::Texto, nullptr, "A,S,C,T,B,M,U", kPistaPago},
            {"Sit. A", "SitA", T::Texto, nullptr, "P,C,A,L", kPistaSit},
            {"F. Sit. A", "FSitA", T::Fecha, nullptr, nullptr, nullptr, true},
            {"Sit. S", "SitS", T::Texto, nullptr, "P,C,A,L", kPistaSit},
            {"F. Sit. S", "FSitS", T::Fecha, nullptr, nullptr, nullptr, true},
            {"Sit. C", "SitC", T::Texto, nullptr, "P,C,A,L", kPistaSit},
            {"F. Sit. C", "FSitC", T::Fecha, nullptr, nullptr, nullptr, true},
            {"F. Cargo", "FecCargo", T::Fecha, nullptr, nullptr, nullptr, true},
            {"Tip. Rec.", "TipRec", T::Texto, nullptr, "P,C,E,S", kPistaTipo},
            {"C. B.", "CobBan", T::SiNo},
            {"C. C.", "CobCia", T::SiNo},
        }};
    return d;
}

const DeclaracionFiltro &DeclaracionFiltroRecibo()
{
    // Keeps the address of the definition, which stays valid because that object is static too.
    static const DeclaracionFiltro d{QStringLiteral("FormRecFiltro"),
                                     QStringLiteral("Filtro Recibos"),
                                     QStringLiteral("Aplñicar Filtro"), &DefinicionFiltroRecibo()};
    return d;
}

PredicadoFiltro SeleccionaFiltroRecibo(const QString &alias)
{
    TFormRecFiltro form;
    // Leaving the window without accepting gives a default predicate, and nothing is read from the
    // form.
    if (ui::EjecutaModal(form) != QDialog::Accepted)
        return {};
    return ConstruyePredicado(DefinicionFiltroRecibo(), form.resultado(), alias);
}
