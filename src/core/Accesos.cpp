// The permission areas of a data directory: one Acceso row per area that an action of the
// main window carries, named after its first action, grouped by the main menu it is in; then
// one for each area a window registered beyond them.

#include "Acciones.h"
#include "platform/db/Database.h"
#include "platform/db/Seed.h"

#include <QHash>
#include <QSet>

namespace {

// The main menus in the module groups of the users window (1 to 8).
int moduloDeMenu(const QString &menu)
{
    static const QHash<QString, int> modulos = {
        {QStringLiteral("ActionMenFichero"), 1},   {QStringLiteral("ActionMenCrm"), 1},
        {QStringLiteral("ActionMenPoliza"), 2},    {QStringLiteral("ActionMenRecibo"), 3},
        {QStringLiteral("ActionMenSiniestro"), 4}, {QStringLiteral("ActionMenMediador"), 5},
        {QStringLiteral("ActionMenAnalisis"), 6},  {QStringLiteral("ActionMenContabilidad"), 7},
        {QStringLiteral("ActionMenArchivex"), 8},  {QStringLiteral("ActionMenUtilidad"), 8},
    };
    return modulos.value(menu, 8);
}

QString menuPrincipal(const TAccionDef &def)
{
    const TAccionDef *d = &def;
    while (d->padre && *d->padre) {
        const TAccionDef *p = BuscaAccion(QLatin1String(d->padre));
        if (!p)
            break;
        d = p;
    }
    return QLatin1String(d->nombre);
}

void inserta(db::Database &base, const db::Params &p)
{
    base.exec(QStringLiteral("INSERT INTO Acceso (Codigo, Acceso, P1, P2, P3, P4, P5, P6, Modulo, "
                             "Clase) VALUES (:c, :a, :p1, :p2, :p3, :p4, :p5, :p6, :m, 0)"),
              p);
}

const db::SeedRegistration
    semillaAccesos(QStringLiteral("Áreas de permiso"), [](db::Database &base) {
        QSet<int> hechas;
        for (const db::ResultSet r = base.select(QStringLiteral("SELECT Codigo FROM Acceso"));
             const auto &row : r.rows)
            hechas.insert(row[0].toInt());
        for (const TAccionDef &def : TablaAcciones()) {
            if (def.grupo || def.tag <= 0 || def.tag > 200 || hechas.contains(def.tag))
                continue;
            hechas.insert(def.tag);
            const QString nombre = QString::fromUtf8(def.titulo).remove(QLatin1Char('&')).trimmed();
            // Windows of records offer every operation; dialogs and tools are only opened.
            const bool registros = def.modo == ModoApertura::Unica ||
                                   def.modo == ModoApertura::Nueva ||
                                   def.modo == ModoApertura::Rutina;
            db::Params p{
                {QStringLiteral("c"), def.tag},
                {QStringLiteral("a"), nombre},
                {QStringLiteral("p1"), QStringLiteral("Abrir")},
                {QStringLiteral("p2"), registros ? QStringLiteral("Nuevo") : QString()},
                {QStringLiteral("p3"), registros ? QStringLiteral("Modificar") : QString()},
                {QStringLiteral("p4"), registros ? QStringLiteral("Eliminar") : QString()},
                {QStringLiteral("p5"), registros ? QStringLiteral("Imprimir") : QString()},
                {QStringLiteral("p6"), registros ? QStringLiteral("Enviar") : QString()},
                {QStringLiteral("m"), moduloDeMenu(menuPrincipal(def))}};
            inserta(base, p);
        }
        // The areas that windows test beyond the actions': each with every operation.
        for (const AreaPermiso &a : AreasRegistradas()) {
            if (a.codigo <= 0 || a.codigo > 200 || hechas.contains(a.codigo))
                continue;
            hechas.insert(a.codigo);
            inserta(base, {{QStringLiteral("c"), a.codigo},
                           {QStringLiteral("a"), a.nombre},
                           {QStringLiteral("p1"), QStringLiteral("Abrir")},
                           {QStringLiteral("p2"), QStringLiteral("Nuevo")},
                           {QStringLiteral("p3"), QStringLiteral("Modificar")},
                           {QStringLiteral("p4"), QStringLiteral("Eliminar")},
                           {QStringLiteral("p5"), QStringLiteral("Imprimir")},
                           {QStringLiteral("p6"), QStringLiteral("Enviar")},
                           {QStringLiteral("m"), moduloDeMenu(a.menu)}});
        }
    });

} // namespace
