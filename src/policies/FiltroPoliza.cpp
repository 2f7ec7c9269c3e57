/*
 * Describes the policy fields a saved filter may test and ties the shared filter functions to that
 * description. One DefinicionFiltro holds the two table names and an entry per field; the
 * functions after it either hand out part of it or pass it on to the shared code that reads stored
 * conditions, checks values, builds the predicate or words a criterion. No filter is kept here
 * between calls: the description is the only state, and it is constant.
 */
#include "policies/FiltroPoliza.h"

namespace {

using T = TipoValorFiltro;

// Each hint spells out the letters its field accepts, and the same letters stand again as a comma
// list in that field's entry below: a letter added to one must be added to the other. A letter has
// meaning only within its field: C is Colectiva here but Cuatrimestral in the payment hint.
const char *const kPistaClase = "(I) Individual, (C) Colectiva y (A) Certificado de Ahdesión";
const char *const kPistaPago = "(A) Anual, (S) Semestral, (C) Cuatrimestral, (T) Trimestral, "
                               "(B) Bimestral, (M) Mensual y (U) Pago único";
const char *const kPistaSit = "(P) Propuesta, (V) Vigor y (A) Anulada";
const char *const kPistaCobro = "Cobro: (D) Dirección del Tomador, (P) Dirección de la Póliza o "
                                "(C) Dirección de cobro";
const char *const kPistaCorreo =
    "Enviar correo a: (T) Direccióni del Tomador, (C) Dirección de correo del Tomador, (P) "
    "Dirección de la Póliza o (B) Domicilio de cobro de la Póliza";

} // namespace

const DefinicionFiltro &DefinicionFiltroPoliza()
{
    // Built on the first call and kept until the program ends, so the references handed out from
    // it stay valid. An entry gives the label, the column and the type, then where needed the
    // table its code refers to, the accepted letters and their hint; nullptr fills a place that is
    // skipped. Several fields may share a table: Tomador and Propietario both hold codes of
    // Cliente.
    static const DefinicionFiltro d{
        QStringLiteral("PolFil"),
        QStringLiteral("PolFilDe"),
        {
            {"Nº Propuesta", "Codigo", T::Entero},
            {"Póliza Nº", "Poliza", T::Texto},
            {"Clase", "Clase", T::Texto, nullptr, "I,C,A", kPistaClase},
            {"Compañía", "Compania", T::Entero, "Compania"},
            {"Producto", "Ramo", T::Entero, "Ramo"},
            {"Sub/Agente", "SubAgente", T::Entero, "Subagent"},
            {"Cobrador", "Cobrador", T::Entero, "Subagent"},
            {"C. Cía", "CobCia", T::SiNo},
            {"C. Ban", "CobBan", T::SiNo},
            {"Proveedor", "Proveedor", T::Entero, "Proveedo"},
            {"F. Pago", "ForPago", T::Texto, nullptr, "A,S,C,T,B,M,U", kPistaPago},
            {"Motivo An.", "Motivo", T::Entero, "Motivo"},
            {"F. Alta", "FecAlta", T::Fecha, nullptr, nullptr, nullptr, true},
            {"F. Baja", "FecBaja", T::Fecha, nullptr, nullptr, nullptr, true},
            {"Efecto Rec.", "EfeRecibo", T::Fecha, nullptr, nullptr, nullptr, true},
            {"Vto. Póliza", "VtoPoliza", T::Fecha, nullptr, nullptr, nullptr, true},
            {"Vto. Recibo", "VtoRecibo", T::Fecha, nullptr, nullptr, nullptr, true},
            {"F. Propta.", "FecPro", T::Fecha, nullptr, nullptr, nullptr, true},
            {"F. Cargo", "FecCargo", T::Fecha},
            {"F. Com. Flot.", "FecFlo", T::Fecha},
            {"Prima", "Prima", T::Importe},
            {"Bonificación", "Bonifica", T::Importe},
            {"Impuestos", "Impuesto", T::Importe},
            {"Consorcio", "Consorcio", T::Importe},
            {"Rec. Ext.", "RecExt", T::Importe},
            {"Total", "Total", T::Importe},
            {"Emisión", "Emision", T::Entero},
            {"Situación", "Sit", T::Texto, nullptr, "P,V,A", kPistaSit},
            {"Tomador", "Tomador", T::Entero, "Cliente"},
            {"Propietario", "Propietario", T::Entero, "Cliente"},
            {"Beneficiario", "Beneficiario", T::Entero, "Cliente"},
            {"Cond. Habitual", "ConHab", T::Entero, "Cliente"},
            {"Cond. Ocasional", "ConOca", T::Entero, "Cliente"},
            {"Matr. / Ref.", "MatRef", T::Texto},
            {"Riesgo 1", "Riesgo1", T::Texto},
            {"Riesgo 2", "Riesgo2", T::Texto},
            {"Via", "Via", T::Texto},
            {"Dirección", "Direccion", T::Texto},
            {"C. Postal", "Postal", T::Texto},
            {"Entidad", "Entidad", T::Entero},
            {"Sucursal", "Sucursal", T::Entero},
            {"Población", "Poblacion", T::Entero, "Poblacio"},
            {"Provincia", "Provincia", T::Entero, "Provinci"},
            {"Cobro", "Cobro", T::Texto, nullptr, "D,P,C", kPistaCobro},
            {"Env. Correo", "Correoa", T::Texto, nullptr, "T,C,P,B", kPistaCorreo},
            {"Aviso Cobro", "AviCobro", T::SiNo},
            {"Gen. Rec.", "GenRec", T::SiNo},
            {"Uso riesgo", "UsoRie", T::Entero, "UsoRie"},
            {"Clase riesgo", "ClaRie", T::Entero, "ClaRie"},
        }};
    return d;
}

const QList<CampoFiltroPoliza> &CamposFiltroPoliza()
{
    return DefinicionFiltroPoliza().campos;
}

// Finds a field by the label in the first column of the table, such as "F. Pago", not by its
// column name ForPago; rewording a label therefore changes what callers must ask for.
const CampoFiltroPoliza *CampoFiltroPorEtiqueta(const QString &etiqueta)
{
    return DefinicionFiltroPoliza().campo(etiqueta);
}

QVariant ValorCondicion(const CondicionFiltro &c, QString *error)
{
    // Not a recursion: the definition as first argument selects the shared overload of the same
    // name. QuitaOperadorInicial and TextoCriterio below work the same way.
    return ValorCondicion(DefinicionFiltroPoliza(), c, error);
}

PredicadoFiltro PredicadoFiltroPoliza(const QList<CondicionFiltro> &condiciones,
                                      const QString &alias)
{
    return ConstruyePredicado(DefinicionFiltroPoliza(), condiciones, alias);
}

QList<CondicionFiltro> LeeFiltroPoliza(db::Database &base, int filtro)
{
    return LeeFiltro(base, DefinicionFiltroPoliza(), filtro);
}

void QuitaOperadorInicial(db::Database &base, int filtro)
{
    QuitaOperadorInicial(base, DefinicionFiltroPoliza(), filtro);
}

QString TextoCriterio(db::Database &base, const CondicionFiltro &c)
{
    return TextoCriterio(base, DefinicionFiltroPoliza(), c);
}
