#include "claims/FiltroSiniestro.h"

const CamposFiltro &CamposFiltroSiniestro()
{
    using T = TipoValorFiltro;
    static const CamposFiltro l = {
        {"Nº Siniestro", "Codigo", T::Entero},
        {"Tipo", "Tipo", T::Texto},
        {"Compañía", "Compania", T::Entero, "Compania"},
        {"Sub/Agente", "SubAgente", T::Entero, "Subagent"},
        {"Proveedor", "Proveedor", T::Entero, "Proveedo"},
        {"Nº Propuesta", "Poliza", T::Entero},
        {"Producto", "Ramo", T::Entero, "Ramo"},
        {"Tomador", "Tomador", T::Entero, "Cliente"},
        {"Mat./Ref.", "MatRef", T::Texto},
        {"Riesgo", "Riesgo", T::Texto},
        {"F. Sin.", "FecSin", T::Fecha},
        {"Via", "Via", T::Texto},
        {"Dirección", "Direccion", T::Texto},
        {"C. Postal", "Postal", T::Texto},
        {"Población", "Poblacion", T::Entero, "Poblacio"},
        {"Provincia", "Provincia", T::Entero, "Provinci"},
        {"F. Alta", "FecAlta", T::Fecha},
        {"F. Baja", "FecBaja", T::Fecha},
        {"Sin. Cía.", "SinCia", T::Texto},
        {"Clave", "Clave", T::Entero, "SinCla"},
        {"Taller", "Taller", T::Entero, "Taller"},
        {"Perito", "Perito", T::Entero, "Perito"},
        {"Conductor", "Conductor", T::Texto},
        {"Nif Cond.", "NifCond", T::Texto},
        {"Estado", "Sit", T::Texto},
        {"Lesiones", "Lesion", T::SiNo},
        {"F. Reparac.", "FecTal", T::Fecha},
        {"F. Peritac.", "FecPer", T::Fecha},
    };
    return l;
}

QStringList ValoresFijosFiltroSiniestro(const QString &etiqueta)
{
    if (etiqueta == QLatin1String("Tipo"))
        return {QStringLiteral("A"), QStringLiteral("D")};
    if (etiqueta == QLatin1String("Estado"))
        return {QStringLiteral("A"), QStringLiteral("C")};
    if (etiqueta == QLatin1String("Lesiones"))
        return {QStringLiteral("Si"), QStringLiteral("No")};
    return {};
}

PredicadoFiltro PredicadoFiltroSiniestro(const QList<CondicionFiltro> &condiciones,
                                         const QString &alias)
{
    return PredicadoFiltroCampos(CamposFiltroSiniestro(), condiciones, alias);
}
