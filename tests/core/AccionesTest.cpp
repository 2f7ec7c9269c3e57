/*
 * Checks the static table of actions and the registry that ties action names to the functions
 * opening their windows. The table tests walk every entry for consistency and compare a sample
 * with fixed titles, tags, shortcuts and categories. The registry tests add and remove an opener,
 * then confirm that a double registration ends the program.
 */
#include "core/Acciones.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

TEST(Acciones, NamesAreUniqueAndMenusExist)
{
    QSet<QString> nombres;
    for (const TAccionDef &a : TablaAcciones()) {
        const QString nombre = QString::fromUtf8(a.nombre);
        EXPECT_FALSE(nombres.contains(nombre)) << a.nombre;
        nombres.insert(nombre);
        // A null or empty padre marks an entry with no parent, so there is nothing to look up.
        if (!a.padre || !*a.padre)
            continue;
        const QString padre = QString::fromUtf8(a.padre);
        // These two parents are accepted by name alone, without needing a grouping entry in the
        // table.
        if (padre == QLatin1String("BarraVertical") || padre == QLatin1String("Ventanas1"))
            continue;
        // The assertion stops the test before a null p is dereferenced. Comparing p with the
        // address of a compares positions, which relies on BuscaAccion returning a pointer into
        // the table itself and not to a copy.
        const TAccionDef *p = BuscaAccion(padre);
        ASSERT_NE(p, nullptr) << a.nombre;
        EXPECT_TRUE(p->grupo) << a.nombre;
        // A menu comes before its entries.
        EXPECT_LT(p, &a) << a.nombre;
    }
}

TEST(Acciones, EntriesAsTheUsersKnowThem)
{
    struct Caso
    {
        const char *nombre, *titulo;
        int tag;
        const char *atajo, *categoria;
    };
    // Titles must match exactly, including the & mnemonics and the trailing space in the title of
    // ActionInfPolApendice. An empty atajo means no shortcut.
    const Caso casos[] = {
        {"ActionCliente", "C&lientes", 15, "F2", "CRM"},
        {"ActionPolizaLista", "&Propuestas y pólizas", 22, "F5", "Pólizas"},
        {"ActionReciboLista", "&Recibos", 35, "F6", "Recibos"},
        {"ActionSiniestroLista", "&Siniestros", 48, "F7", "Siniestros"},
        {"ActionGesCliente", "&Gestión clientes", 59, "F8", "CRM"},
        {"ActionConAsiento", "&Asientos", 78, "F9", "Contabilidad"},
        {"ActionConFactura", "&Factura", 79, "F10", "Contabilidad"},
        {"ActionTarea", "Mis &tareas", 102, "F12", "Mediador"},
        {"ActionCamMoneda", "Cambia &moneda PTS <=> EUROS", 106, "Ctrl+E", "Utilidades"},
        {"ActionPoblacion", "Poblaciones", 3, "", "Ficheros"},
        {"ActionLibRegPrima", "Libro-registro de primas cobradas", 144, "", "Mediador"},
        {"ActionConRenAsiento", "&Renumerar asientos", 94, "", "Contabilidad"},
        {"ActionPlxEstado", "Estado", 140, "", "Utilidades"},
        {"ActionVentanaCerrarTodas", "Cerrar todas las ventanas", 0, "", "Ventana"},
        {"ActionAyuAcerca", "Acerca de TRAMONTA", 0, "", "Ayuda"},
        {"ActionClienteBuscar", "Buscar cliente", 0, "Ctrl+Alt+C", "BarraVertical"},
        {"ActionSiniestroBuscar", "Siniestro buscar", 0, "Ctrl+Alt+S", "BarraVertical"},
        {"ActionInfPolApendice", "Informe apéndices pólizas ", 131, "", "Pólizas"},
    };
    for (const Caso &c : casos) {
        const TAccionDef *a = BuscaAccion(QString::fromLatin1(c.nombre));
        ASSERT_NE(a, nullptr) << c.nombre;
        EXPECT_EQ(QString::fromUtf8(a->titulo), QString::fromUtf8(c.titulo)) << c.nombre;
        EXPECT_EQ(a->tag, c.tag) << c.nombre;
        EXPECT_EQ(QString::fromLatin1(a->atajo), QString::fromLatin1(c.atajo)) << c.nombre;
        // The category is computed from the entry, not read from a field: ActionClienteBuscar, for
        // instance, must yield "BarraVertical".
        EXPECT_EQ(CategoriaAccion(*a), QString::fromUtf8(c.categoria)) << c.nombre;
    }
    EXPECT_EQ(BuscaAccion(QStringLiteral("ActionNoExiste")), nullptr);
}

TEST(Acciones, GroupingActionsHaveNoArea)
{
    for (const TAccionDef &a : TablaAcciones())
        if (a.grupo)
            EXPECT_EQ(a.tag, 0) << a.nombre;
}

TEST(Acciones, RegistryAddsAndRemovesOpeners)
{
    const QString nombre = QStringLiteral("ActionPruebaRegistro");
    EXPECT_FALSE(AbridorDe(nombre));
    RegistraAccion(nombre, [](TAnfitrion &) {});
    ASSERT_TRUE(AbridorDe(nombre));
    // Registering an empty function removes the opener, which also leaves the registry without
    // this test name for whatever runs next.
    RegistraAccion(nombre, {});
    EXPECT_FALSE(AbridorDe(nombre));
}

} // namespace

// A second window registering an action, or an action of the main window's own also
// registered by a window, stops the program: two windows would race for one action.
TEST(AccionesDeathTest, RegistroDobleParaElPrograma)
{
    // The block runs in a child process, so its registrations never reach the other tests. Both
    // objects share one scope, so the first is still alive when the second claims the name.
    EXPECT_DEATH(
        {
            RegistroAccion uno("ActionPruebaDoble", [](TAnfitrion &) {});
            RegistroAccion dos("ActionPruebaDoble", [](TAnfitrion &) {});
        },
        "dos veces");
    // Here the window registers first and the main window second; the expected message differs
    // from the one above, so each case is told apart.
    EXPECT_DEATH(
        {
            RegistroAccion ventana("ActionSalir", [](TAnfitrion &) {});
            RegistraAccionPropia("ActionSalir", [](TAnfitrion &) {});
        },
        "también");
}
