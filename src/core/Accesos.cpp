// The permission areas of a data directory: one Acceso row per area that an action of the
// main window carries, named after its first action, grouped by the main menu it is in; then
// one for each area a window registered beyond them. Where two areas would bear one name
// (a "Situación" of the statements and another of their settings), each carries the menus
// it is in, the nearest first, until it can be told from the other.

#include "Acciones.h"
#include "platform/db/Database.h"
#include "platform/db/Seed.h"

#include <QHash>
#include <QSet>

#include <algorithm>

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

// The captions of the menus an action is in, the nearest first.
QStringList menusDe(const char *padre)
{
    QStringList menus;
    for (const TAccionDef *d = padre && *padre ? BuscaAccion(QLatin1String(padre)) : nullptr; d;
         d = d->padre && *d->padre ? BuscaAccion(QLatin1String(d->padre)) : nullptr)
        menus << QString::fromUtf8(d->titulo).remove(QLatin1Char('&')).trimmed();
    return menus;
}

struct AreaSemilla
{
    int codigo;
    QString titulo;   // the caption of its action, or the name a window registered
    QStringList menus; // nearest first
    bool registros;    // offers every operation, not only "Abrir"
    int modulo;
    QString nombre = {}; // the title, with as many menus as tell it apart
};

void nombraSinRepetir(std::vector<AreaSemilla> &areas)
{
    std::vector<int> niveles(areas.size(), 0);
    const auto nombre = [&](size_t i) {
        const AreaSemilla &a = areas[i];
        if (niveles[i] == 0)
            return a.titulo;
        QStringList menus = a.menus.mid(0, niveles[i]);
        std::reverse(menus.begin(), menus.end());
        return a.titulo + QStringLiteral(" (") + menus.join(QStringLiteral(" › ")) +
               QLatin1Char(')');
    };
    for (bool otraVuelta = true; otraVuelta;) {
        otraVuelta = false;
        QHash<QString, QList<size_t>> porNombre;
        for (size_t i = 0; i < areas.size(); ++i)
            porNombre[nombre(i).toUpper()] << i;
        for (const QList<size_t> &iguales : std::as_const(porNombre)) {
            if (iguales.size() < 2)
                continue;
            for (size_t i : iguales)
                if (niveles[i] < areas[i].menus.size()) {
                    ++niveles[i];
                    otraVuelta = true;
                }
        }
    }
    for (size_t i = 0; i < areas.size(); ++i)
        areas[i].nombre = nombre(i);
}

void inserta(db::Database &base, const db::Params &p)
{
    base.exec(QStringLiteral("INSERT INTO Acceso (Codigo, Acceso, P1, P2, P3, P4, P5, P6, Modulo, "
                             "Clase) VALUES (:c, :a, :p1, :p2, :p3, :p4, :p5, :p6, :m, 0)"),
              p);
}

const db::SeedRegistration
    semillaAccesos(QStringLiteral("Áreas de permiso"), [](db::Database &base) {
        std::vector<AreaSemilla> areas;
        QSet<int> vistas;
        for (const TAccionDef &def : TablaAcciones()) {
            if (def.grupo || def.tag <= 0 || def.tag > 200 || vistas.contains(def.tag))
                continue;
            vistas.insert(def.tag);
            // Windows of records offer every operation; dialogs and tools are only opened.
            const bool registros = def.modo == ModoApertura::Unica ||
                                   def.modo == ModoApertura::Nueva ||
                                   def.modo == ModoApertura::Rutina;
            areas.push_back({def.tag,
                             QString::fromUtf8(def.titulo).remove(QLatin1Char('&')).trimmed(),
                             menusDe(def.padre), registros,
                             moduloDeMenu(menuPrincipal(def))});
        }
        // The areas that windows test beyond the actions': each with every operation.
        for (const AreaPermiso &a : AreasRegistradas()) {
            if (a.codigo <= 0 || a.codigo > 200 || vistas.contains(a.codigo))
                continue;
            vistas.insert(a.codigo);
            const TAccionDef *menu = BuscaAccion(a.menu);
            areas.push_back({a.codigo, a.nombre,
                             menu ? QStringList{QString::fromUtf8(menu->titulo)
                                                    .remove(QLatin1Char('&'))
                                                    .trimmed()}
                                  : QStringList{},
                             true, moduloDeMenu(a.menu)});
        }
        nombraSinRepetir(areas);

        QHash<int, QString> hechas;
        for (const db::ResultSet r = base.select(QStringLiteral("SELECT Codigo, Acceso FROM Acceso"));
             const auto &row : r.rows)
            hechas.insert(row[0].toInt(), row[1].toString().trimmed());
        for (const AreaSemilla &a : areas) {
            if (const auto h = hechas.constFind(a.codigo); h != hechas.cend()) {
                // A name this seed gave before areas were told apart takes the new one.
                if (*h == a.titulo && a.nombre != a.titulo)
                    base.exec(QStringLiteral("UPDATE Acceso SET Acceso = :a WHERE Codigo = :c"),
                              {{QStringLiteral("a"), a.nombre}, {QStringLiteral("c"), a.codigo}});
                continue;
            }
            const auto operacion = [&](const char *texto) {
                return a.registros ? QString::fromLatin1(texto) : QString();
            };
            inserta(base, {{QStringLiteral("c"), a.codigo},
                           {QStringLiteral("a"), a.nombre},
                           {QStringLiteral("p1"), QStringLiteral("Abrir")},
                           {QStringLiteral("p2"), operacion("Nuevo")},
                           {QStringLiteral("p3"), operacion("Modificar")},
                           {QStringLiteral("p4"), operacion("Eliminar")},
                           {QStringLiteral("p5"), operacion("Imprimir")},
                           {QStringLiteral("p6"), operacion("Enviar")},
                           {QStringLiteral("m"), a.modulo}});
        }
    });

} // namespace
