#include "policies/FiltroPoliza.h"

#include "platform/db/Errors.h"
#include "platform/sys/Money.h"

#include <QDate>

namespace {

using T = TipoValorFiltro;

const QStringList kComparaciones = {QStringLiteral("="),  QStringLiteral("<>"),
                                    QStringLiteral("<="), QStringLiteral(">="),
                                    QStringLiteral("<"),  QStringLiteral(">")};

// A reference table's name column and key ("Compania" -> Compania.Compania by Codigo).
struct Referencia
{
    const char *tabla, *clave, *nombre;
};
const Referencia kReferencias[] = {
    {"Compania", "Codigo", "Compania"},  {"Ramo", "Codigo", "Ramo"},
    {"Subagent", "Codigo", "Subagente"}, {"Proveedo", "Codigo", "Proveedor"},
    {"Motivo", "Codigo", "Motivo"},      {"Cliente", "Codigo", "Cliente"},
    {"Poblacio", "Codigo", "Poblacion"}, {"Provinci", "Codigo", "Provincia"},
    {"UsoRie", "Codigo", "Uso"},         {"ClaRie", "Codigo", "Clase"},
    {"Taller", "Codigo", "Nombre"},      {"Perito", "Codigo", "Perito"},
    {"SinCla", "Codigo", "Clave"},
};

} // namespace

const CamposFiltro &CamposFiltroPoliza()
{
    static const CamposFiltro l = {
        {"Nº Propuesta", "Codigo", T::Entero},
        {"Póliza Nº", "Poliza", T::Texto},
        {"Clase", "Clase", T::Texto},
        {"Compañía", "Compania", T::Entero, "Compania"},
        {"Producto", "Ramo", T::Entero, "Ramo"},
        {"Sub/Agente", "SubAgente", T::Entero, "Subagent"},
        {"Cobrador", "Cobrador", T::Entero, "Subagent"},
        {"C. Cía", "CobCia", T::SiNo},
        {"C. Ban", "CobBan", T::SiNo},
        {"Proveedor", "Proveedor", T::Entero, "Proveedo"},
        {"F. Pago", "ForPago", T::Texto},
        {"Motivo An.", "Motivo", T::Entero, "Motivo"},
        {"F. Alta", "FecAlta", T::Fecha},
        {"F. Baja", "FecBaja", T::Fecha},
        {"Efecto Rec.", "EfeRecibo", T::Fecha},
        {"Vto. Póliza", "VtoPoliza", T::Fecha},
        {"Vto. Recibo", "VtoRecibo", T::Fecha},
        {"F. Propta.", "FecPro", T::Fecha},
        {"F. Cargo", "FecCargo", T::Fecha},
        {"F. Com. Flot.", "FecFlo", T::Fecha},
        {"Prima", "Prima", T::Importe},
        {"Bonificación", "Bonifica", T::Importe},
        {"Impuestos", "Impuesto", T::Importe},
        {"Consorcio", "Consorcio", T::Importe},
        {"Rec. Ext.", "RecExt", T::Importe},
        {"Total", "Total", T::Importe},
        {"Emisión", "Emision", T::Entero},
        {"Situación", "Sit", T::Texto},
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
        {"Cobro", "Cobro", T::Texto},
        {"Env. Correo", "Correoa", T::Texto},
        {"Aviso Cobro", "AviCobro", T::SiNo},
        {"Gen. Rec.", "GenRec", T::SiNo},
        {"Uso riesgo", "UsoRie", T::Entero, "UsoRie"},
        {"Clase riesgo", "ClaRie", T::Entero, "ClaRie"},
    };
    return l;
}

const CampoFiltro *CampoFiltroPorEtiqueta(const QString &etiqueta)
{
    return CampoFiltroPorEtiqueta(CamposFiltroPoliza(), etiqueta);
}

const CampoFiltro *CampoFiltroPorEtiqueta(const CamposFiltro &campos, const QString &etiqueta)
{
    for (const CampoFiltro &c : campos)
        if (QString::fromUtf8(c.etiqueta) == etiqueta)
            return &c;
    return nullptr;
}

QVariant ValorCondicion(const CondicionFiltro &c, QString *error)
{
    return ValorCondicion(CamposFiltroPoliza(), c, error);
}

QVariant ValorCondicion(const CamposFiltro &campos, const CondicionFiltro &c, QString *error)
{
    auto falla = [error](const QString &m) {
        if (error)
            *error = m;
        return QVariant();
    };
    const CampoFiltro *campo = CampoFiltroPorEtiqueta(campos, c.cmp);
    if (!campo)
        return falla(QStringLiteral("Campo de filtro desconocido: ") + c.cmp);
    if (campo->tipo == T::SiNo)
        return c.crt == QLatin1String("Si");
    if (!kComparaciones.contains(c.cnd))
        return falla(QStringLiteral("Condición no válida: ") + c.cnd);
    const QString t = c.crt.trimmed();
    switch (campo->tipo) {
    case T::Texto:
        return c.crt;
    case T::Entero: {
        bool ok = false;
        const int n = t.toInt(&ok);
        return ok ? QVariant(n) : falla(c.cmp + QStringLiteral(": se espera un número entero."));
    }
    case T::Importe: {
        bool ok = false;
        const double v = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        return ok ? QVariant(v) : falla(c.cmp + QStringLiteral(": se espera un importe."));
    }
    case T::Fecha: {
        const QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
        return d.isValid() ? QVariant(d)
                           : falla(c.cmp + QStringLiteral(": se espera una fecha dd/mm/aaaa."));
    }
    case T::SiNo:
        break;
    }
    return {};
}

PredicadoFiltro PredicadoFiltroPoliza(const QList<CondicionFiltro> &condiciones,
                                      const QString &alias)
{
    return PredicadoFiltroCampos(CamposFiltroPoliza(), condiciones, alias);
}

PredicadoFiltro PredicadoFiltroCampos(const CamposFiltro &campos,
                                      const QList<CondicionFiltro> &condiciones,
                                      const QString &alias)
{
    PredicadoFiltro p;
    const QString prefijo = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    QString sql;
    for (int i = 0; i < condiciones.size(); ++i) {
        const CondicionFiltro &c = condiciones[i];
        QString error;
        const QVariant v = ValorCondicion(campos, c, &error);
        if (!v.isValid())
            throw db::Error(error);
        if (!sql.isEmpty() && !c.op.isEmpty())
            sql += c.op == QLatin1String("Y") ? QStringLiteral(" AND ") : QStringLiteral(" OR ");
        else if (!sql.isEmpty())
            sql += QStringLiteral(" AND ");
        const CampoFiltro &campo = *CampoFiltroPorEtiqueta(campos, c.cmp);
        const QString nombre = QStringLiteral("f%1").arg(i);
        // A yes/no field compares for equality whatever was chosen.
        const QString cnd = campo.tipo == T::SiNo ? QStringLiteral("=") : c.cnd;
        sql += prefijo + QString::fromLatin1(campo.campo) + QLatin1Char(' ') + cnd +
               QStringLiteral(" :") + nombre;
        p.params.append({nombre, campo.tipo == T::SiNo ? QVariant(v.toBool() ? 1 : 0) : v});
    }
    if (!sql.isEmpty())
        p.sql = QLatin1Char('(') + sql + QLatin1Char(')');
    return p;
}

QList<CondicionFiltro> LeeFiltroPoliza(db::Database &base, int filtro)
{
    return LeeFiltro(base, QStringLiteral("PolFilDe"), filtro);
}

QList<CondicionFiltro> LeeFiltro(db::Database &base, const QString &tablaDetalle, int filtro)
{
    QList<CondicionFiltro> l;
    for (const auto &f : base.select(QStringLiteral("SELECT Op, Cmp, Cnd, Crt FROM %1 "
                                                    "WHERE Filtro = :f ORDER BY Codigo")
                                         .arg(tablaDetalle),
                                     {{QStringLiteral("f"), filtro}})
                             .rows)
        l.append({f.value(0).toString(), f.value(1).toString(), f.value(2).toString(),
                  f.value(3).toString()});
    return l;
}

void QuitaOperadorInicial(db::Database &base, int filtro)
{
    QuitaOperadorInicial(base, QStringLiteral("PolFilDe"), filtro);
}

void QuitaOperadorInicial(db::Database &base, const QString &tablaDetalle, int filtro)
{
    base.exec(QStringLiteral("UPDATE %1 SET Op = NULL WHERE Codigo = (SELECT MIN(Codigo) "
                             "FROM %1 WHERE Filtro = :f)")
                  .arg(tablaDetalle),
              {{QStringLiteral("f"), filtro}});
}

QString TextoCriterio(db::Database &base, const CondicionFiltro &c)
{
    return TextoCriterio(base, CamposFiltroPoliza(), c);
}

QString TextoCriterio(db::Database &base, const CamposFiltro &campos, const CondicionFiltro &c)
{
    const CampoFiltro *campo = CampoFiltroPorEtiqueta(campos, c.cmp);
    if (!campo || !campo->referencia)
        return c.crt;
    bool ok = false;
    const int codigo = c.crt.trimmed().toInt(&ok);
    if (!ok)
        return c.crt;
    for (const Referencia &r : kReferencias)
        if (QLatin1String(r.tabla) == QLatin1String(campo->referencia)) {
            const db::ResultSet rs = base.select(
                QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :c")
                    .arg(QLatin1String(r.nombre), QLatin1String(r.tabla), QLatin1String(r.clave)),
                {{QStringLiteral("c"), codigo}});
            const QString nombre = rs.rows.value(0).value(0).toString();
            return nombre.isEmpty() ? c.crt : nombre;
        }
    return c.crt;
}

QList<QPair<int, QString>> OpcionesReferencia(db::Database &base, const CampoFiltro &campo)
{
    QList<QPair<int, QString>> l;
    if (!campo.referencia)
        return l;
    for (const Referencia &r : kReferencias)
        if (QLatin1String(r.tabla) == QLatin1String(campo.referencia)) {
            for (const auto &f :
                 base.select(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %2")
                                 .arg(QLatin1String(r.clave), QLatin1String(r.nombre),
                                      QLatin1String(r.tabla)))
                     .rows)
                l.append({f.value(0).toInt(), f.value(1).toString()});
            break;
        }
    return l;
}
