/*
 * Turns the saved conditions of a filter into a parametrised SQL predicate, and describes for the
 * screens how each field is edited and shown. LeeFiltro reads the rows in order, and
 * ConstruyePredicado passes each one through ValorCondicion, which checks it against the
 * DefinicionFiltro and converts its text to a typed value. Column and table names come from the
 * definition and comparisons from a fixed list, while the criteria travel as bound parameters.
 * TextoCriterio serves display only and replaces a stored code with the name it refers to.
 */
#include "core/FiltroGuardado.h"

#include "platform/db/Errors.h"

#include <QDate>
#include <algorithm>

namespace {

using T = TipoValorFiltro;

// Only Motivo fills the last place, the prefix column that TextoCriterio puts before the name.
// ReferenciaFiltroDe hands out pointers into this array, which stay valid for the whole run.
const ReferenciaFiltro kReferencias[] = {
    {"Compania", "Codigo", "Compania", "Codigo;Compania"},
    {"Ramo", "Codigo", "Ramo", "Codigo;Ramo"},
    {"Subagent", "Codigo", "Subagente", "Codigo;Subagente"},
    {"Proveedo", "Codigo", "Proveedor", "Codigo;Proveedor"},
    {"Motivo", "Codigo", "Motivo", "Tipo;Motivo", "Tipo"},
    {"Cliente", "Codigo", "Cliente", "Nif;Cliente"},
    {"Poblacio", "Codigo", "Poblacion", "Postal;Poblacion"},
    {"Provinci", "Codigo", "Provincia", "Provincia"},
    {"UsoRie", "Codigo", "Uso", "Tipo;Uso"},
    {"ClaRie", "Codigo", "Clase", "Tipo;Clase"},
    {"Taller", "Codigo", "Nombre", "Codigo;Nombre"},
    {"Perito", "Codigo", "Perito", "Codigo;Perito"},
    {"SinCla", "Codigo", "Clave", "Clave"},
};

} // namespace

// The order decides when a field has several of these set: a reference wins over a list, and a
// list over a mask. The date editor depends on the mask, not on the type.
EditorFiltro CampoFiltro::editor() const
{
    if (referencia)
        return EditorFiltro::Referencia;
    if (opciones || tipo == T::SiNo)
        return EditorFiltro::Lista;
    return mascara ? EditorFiltro::Fecha : EditorFiltro::Texto;
}

QStringList CampoFiltro::valores() const
{
    if (opciones)
        return QString::fromUtf8(opciones).split(QLatin1Char(','));
    // ValorCondicion compares with exactly "Si", so this word must stay the same in both places;
    // other text counts as No.
    if (tipo == T::SiNo)
        return {QStringLiteral("Si"), QStringLiteral("No")};
    return {};
}

const ReferenciaFiltro *ReferenciaFiltroDe(const QString &tabla)
{
    for (const ReferenciaFiltro &r : kReferencias)
        if (tabla.compare(QLatin1String(r.tabla), Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}

// The match is exact, and saved conditions carry this label, so renaming one in a definition makes
// filters saved with the old label fail as an unknown field. The pointer lasts only as long as the
// definition's list.
const CampoFiltro *DefinicionFiltro::campo(const QString &etiqueta) const
{
    for (const CampoFiltro &c : campos)
        if (QString::fromUtf8(c.etiqueta) == etiqueta)
            return &c;
    return nullptr;
}

QStringList DefinicionFiltro::etiquetas() const
{
    QStringList l;
    for (const CampoFiltro &c : campos)
        l << QString::fromUtf8(c.etiqueta);
    // The sorted order differs from that of campos, so a position in this list must not be used as
    // an index there.
    std::sort(l.begin(), l.end(),
              [](const QString &a, const QString &b) { return a.localeAwareCompare(b) < 0; });
    return l;
}

// Also the list of what ValorCondicion accepts: the comparison is written into the SQL text
// itself, so nothing outside this list may reach it.
const QStringList &ComparacionesFiltro()
{
    static const QStringList l = {QStringLiteral("="),  QStringLiteral("<>"), QStringLiteral("<="),
                                  QStringLiteral(">="), QStringLiteral("<"),  QStringLiteral(">")};
    return l;
}

// An invalid QVariant means failure, with the reason in error when one is given. An empty text is
// still a valid value for a text field.
QVariant ValorCondicion(const DefinicionFiltro &def, const CondicionFiltro &c, QString *error)
{
    auto falla = [error](const QString &m) {
        if (error)
            *error = m;
        return QVariant();
    };
    // Only "Y" and "O" join conditions: any other text would change what the filter selects.
    if (!c.op.isEmpty() && c.op != QLatin1String("Y") && c.op != QLatin1String("O"))
        return falla(QStringLiteral("Operador no válido: ") + c.op);
    const CampoFiltro *campo = def.campo(c.cmp);
    if (!campo)
        return falla(QStringLiteral("Campo de filtro desconocido: ") + c.cmp);
    // Returns before the comparison is checked, since ConstruyePredicado uses "=" for these fields
    // whatever was saved.
    if (campo->tipo == T::SiNo)
        return c.crt == QLatin1String("Si");
    if (!ComparacionesFiltro().contains(c.cnd))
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
        // Accepts a decimal comma: "1234,56" becomes 1234.56. With a thousands point, "1.234,56"
        // turns into "1.234.56" and is refused.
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

// Two conditions joined by "O" under alias p give a text like (p.X = :f0 OR p.Y > :f1). There are
// no inner brackets, so AND binds tighter: a O b Y c selects a OR (b AND c). The outer pair lets a
// caller add further conditions. An empty list gives an empty text, which cannot follow a WHERE.
PredicadoFiltro ConstruyePredicado(const DefinicionFiltro &def,
                                   const QList<CondicionFiltro> &condiciones, const QString &alias)
{
    PredicadoFiltro p;
    const QString prefijo = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    QString sql;
    for (int i = 0; i < condiciones.size(); ++i) {
        const CondicionFiltro &c = condiciones[i];
        QString error;
        const QVariant v = ValorCondicion(def, c, &error);
        if (!v.isValid())
            throw db::Error(error);
        // The first condition's operator is checked but not written, and a later one without
        // operator joins with AND.
        if (!sql.isEmpty() && c.op == QLatin1String("O"))
            sql += QStringLiteral(" OR ");
        else if (!sql.isEmpty())
            sql += QStringLiteral(" AND ");
        const CampoFiltro &campo = *def.campo(c.cmp);
        // Numbering by position keeps the parameters apart when one field appears twice, as in a
        // date range.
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

// The order by Codigo is part of the meaning, because each operator joins its condition to the
// ones before it.
QList<CondicionFiltro> LeeFiltro(db::Database &base, const DefinicionFiltro &def, int filtro)
{
    QList<CondicionFiltro> l;
    for (const auto &f :
         base.select(QStringLiteral("SELECT Op, Cmp, Cnd, Crt FROM %1 WHERE Filtro = :f "
                                    "ORDER BY Codigo")
                         .arg(def.tablaDetalle),
                     {{QStringLiteral("f"), filtro}})
             .rows)
        l.append({f.value(0).toString(), f.value(1).toString(), f.value(2).toString(),
                  f.value(3).toString()});
    return l;
}

// Clears the operator left on a condition that has become the first, for instance after the one
// before it was deleted. The outer WHERE names only Codigo, so it must be unique across filters.
// Without conditions MIN gives NULL and no row changes.
void QuitaOperadorInicial(db::Database &base, const DefinicionFiltro &def, int filtro)
{
    base.exec(QStringLiteral("UPDATE %1 SET Op = NULL WHERE Codigo = (SELECT MIN(Codigo) "
                             "FROM %1 WHERE Filtro = :f)")
                  .arg(def.tablaDetalle),
              {{QStringLiteral("f"), filtro}});
}

QString TextoCriterio(db::Database &base, const DefinicionFiltro &def, const CondicionFiltro &c)
{
    const CampoFiltro *campo = def.campo(c.cmp);
    if (!campo || !campo->referencia)
        return c.crt;
    const ReferenciaFiltro *r = ReferenciaFiltroDe(QString::fromLatin1(campo->referencia));
    bool ok = false;
    const int codigo = c.crt.trimmed().toInt(&ok);
    // A criterion that is not a whole number cannot be looked up as a code, so it is shown as
    // saved.
    if (!r || !ok)
        return c.crt;
    const QString columnas = r->prefijo ? QStringLiteral("%1, %2").arg(QLatin1String(r->prefijo),
                                                                       QLatin1String(r->nombre))
                                        : QString::fromLatin1(r->nombre);
    const db::ResultSet rs =
        base.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :c")
                        .arg(columnas, QLatin1String(r->tabla), QLatin1String(r->clave)),
                    {{QStringLiteral("c"), codigo}});
    if (rs.rows.isEmpty())
        return c.crt;
    const auto &fila = rs.rows.first();
    const QString nombre =
        r->prefijo ? fila.value(0).toString() + QLatin1Char(' ') + fila.value(1).toString()
                   : fila.value(0).toString();
    // With a prefix, two empty columns still give a single blank, hence the trim before falling
    // back to the code.
    return nombre.trimmed().isEmpty() ? c.crt : nombre;
}
