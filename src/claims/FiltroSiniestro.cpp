/*
 * Declares the claim columns a saved filter may test and turns a list of conditions into a
 * predicate over them. Both functions work from the same definition, so a field added to the table
 * is known to the filter window and to the predicate alike.
 */
#include "claims/FiltroSiniestro.h"

const DefinicionFiltro &DefinicionFiltroSiniestro()
{
    using T = TipoValorFiltro;
    // Built on the first call and kept until the program ends, so references and pointers to it
    // stay valid. A row gives the label, the column and the value type; code columns add the table
    // they refer to, and Tipo and Estado add their accepted letters, such as "A,C".
    static const DefinicionFiltro d{
        QStringLiteral("SinFil"),
        QStringLiteral("SinFilDe"),
        {
            {"Nº Siniestro", "Codigo", T::Entero},
            {"Tipo", "Tipo", T::Texto, nullptr, "A,D", "(A) Autos y (D) Diversos"},
            {"Compañía", "Compania", T::Entero, "Compania"},
            {"Sub/Agente", "SubAgente", T::Entero, "Subagent"},
            {"Proveedor", "Proveedor", T::Entero, "Proveedo"},
            {"Nº Propuesta", "Poliza", T::Entero},
            {"Producto", "Ramo", T::Entero, "Ramo"},
            {"Tomador", "Tomador", T::Entero, "Cliente"},
            {"Mat./Ref.", "MatRef", T::Texto},
            {"Riesgo", "Riesgo", T::Texto},
            {"F. Sin.", "FecSin", T::Fecha, nullptr, nullptr, nullptr, true},
            {"Via", "Via", T::Texto},
            {"Dirección", "Direccion", T::Texto},
            {"C. Postal", "Postal", T::Texto},
            {"Población", "Poblacion", T::Entero, "Poblacio"},
            {"Provincia", "Provincia", T::Entero, "Provinci"},
            {"F. Alta", "FecAlta", T::Fecha, nullptr, nullptr, nullptr, true},
            {"F. Baja", "FecBaja", T::Fecha, nullptr, nullptr, nullptr, true},
            {"Sin. Cía.", "SinCia", T::Texto},
            {"Clave", "Clave", T::Entero, "SinCla"},
            {"Taller", "Taller", T::Entero, "Taller"},
            {"Perito", "Perito", T::Entero, "Perito"},
            {"Conductor", "Conductor", T::Texto},
            {"Nif Cond.", "NifCond", T::Texto},
            {"Estado", "Sit", T::Texto, nullptr, "A,C", "(A) Abierto y (C) Cerrado"},
            {"Lesiones", "Lesion", T::SiNo, nullptr, nullptr, "Lesionados"},
            {"F. Reparac.", "FecTal", T::Fecha, nullptr, nullptr, nullptr, true},
            {"F. Peritac.", "FecPer", T::Fecha, nullptr, nullptr, nullptr, true},
        }};
    return d;
}

PredicadoFiltro PredicadoFiltroSiniestro(const QList<CondicionFiltro> &condiciones,
                                         const QString &alias)
{
    // The alias is passed on for queries that name the claims table by one.
    return ConstruyePredicado(DefinicionFiltroSiniestro(), condiciones, alias);
}
