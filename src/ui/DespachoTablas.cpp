/*
 * Keeps one process-wide table of what can be picked, opened or created for a referenced table,
 * keyed by its upper-cased name. Pickers and record windows are registered separately and in
 * either order, each call filling its own half of the row. The lookup frames can ask
 * TieneSelector, TieneAbrir or TieneNuevo whether to offer an action; Selecciona, Abre and Nuevo
 * repeat that test themselves, so calling them for an action not offered does nothing, answering 0
 * where a code is due. The host record travels along as an Anfitrion, from which some pickers
 * build their filters.
 */
#include "DespachoTablas.h"

#include "FormLisBusca.h"
#include "Selecciona.h"
#include "core/Permisos.h"
#include "platform/db/Dataset.h"

#include <QHash>
#include <QSet>

bool Anfitrion::tiene(const QString &campo) const
{
    return m_ds && m_ds->FindField(campo);
}

int Anfitrion::entero(const QString &campo) const
{
    const db::Field *f = m_ds ? m_ds->FindField(campo) : nullptr;
    return f ? f->AsInteger() : 0;
}

QString Anfitrion::texto(const QString &campo) const
{
    const db::Field *f = m_ds ? m_ds->FindField(campo) : nullptr;
    return f ? f->AsString() : QString();
}

namespace {

// An empty function means the action is not offered. The picker half and the window half may be
// filled at different times.
struct Fila
{
    SelectorDespacho linea, combo;
    VentanaDespacho ventana;
};

// A function-local static is built on first use, so registrations run by other files' static
// objects find it ready whatever the start-up order.
QHash<QString, Fila> &filas()
{
    static QHash<QString, Fila> f;
    return f;
}

// Openers that only the combo frame offers.
bool soloCombo(const QString &clave, bool nuevo)
{
    // Keys must come here already upper-cased. ENTIDAD is kept from the line frame for both
    // opening and creating, MOTIVO for creating alone.
    if (clave == QLatin1String("ENTIDAD"))
        return true;
    return nuevo && clave == QLatin1String("MOTIVO");
}

const Fila *busca(const QString &tabla)
{
    // The pointer leads into the hash and a later registration may move the row, so it must not be
    // kept across one.
    auto it = filas().constFind(tabla.toUpper());
    return it == filas().constEnd() ? nullptr : &it.value();
}

// The product picker follows the host's insurer when the host has one.
int seleccionaProducto(int codigo, const Anfitrion &a)
{
    // What counts is that the field exists, not its value: a host whose Compania is 0 still
    // filters by Compania=0.
    if (a.tiene(QStringLiteral("Compania")))
        return SeleccionaProductoFiltro(codigo,
                                        QStringLiteral("Compania=") +
                                            QString::number(a.entero(QStringLiteral("Compania"))));
    return SeleccionaProducto(codigo);
}

// Risk uses and classes of the host's kind (ProductoTipo in the line frame, Tipo in combos).
SelectorDespacho porTipo(int (*rutina)(int, const QString &), const char *campo)
{
    // The host is read when the picker runs, not at registration. campo is captured as a bare
    // pointer, so it must be a literal or live as long.
    return [rutina, campo](int codigo, const Anfitrion &a) {
        QString tipo = a.texto(QString::fromLatin1(campo));
        // Doubled quotes keep the value inside its SQL literal: O'X gives Tipo = 'O''X'.
        tipo.replace(QLatin1Char('\''), QStringLiteral("''"));
        return rutina(codigo, QStringLiteral("Tipo = '") + tipo + QStringLiteral("'"));
    };
}

SelectorDespacho simple(int (*rutina)(int))
{
    return [rutina](int codigo, const Anfitrion &) { return rutina(codigo); };
}

// The pickers of this subsystem; the record windows add their openers.
const bool registrados = [] {
    using namespace DespachoTablas;
    const QList<QPair<const char *, int (*)(int)>> simples{
        {"Subagent", SeleccionaSubAgente}, {"Compania", SeleccionaCompania},
        {"Cliente", SeleccionaCliente},    {"Grupo", SeleccionaGrupo},
        {"Proveedo", SeleccionaProveedor}, {"tblInspector", SeleccionaInspector},
        {"Perito", SeleccionaPerito},      {"Taller", SeleccionaTaller}};
    for (const auto &s : simples)
        RegistraSelector(QString::fromLatin1(s.first), simple(s.second), simple(s.second));
    RegistraSelector(QStringLiteral("Ramo"), seleccionaProducto, seleccionaProducto);
    RegistraSelector(QStringLiteral("UsoRie"), porTipo(SeleccionaUsoRiesgoFiltro, "ProductoTipo"),
                     porTipo(SeleccionaUsoRiesgoFiltro, "Tipo"));
    RegistraSelector(QStringLiteral("ClaRie"), porTipo(SeleccionaClaRiesgoFiltro, "ProductoTipo"),
                     porTipo(SeleccionaClaRiesgoFiltro, "Tipo"));
    const SelectorDespacho siniestro = [](int, const Anfitrion &) { return SeleccionaSiniestro(); };
    RegistraSelector(QStringLiteral("Siniestr"), siniestro, siniestro);
    // The empty first picker makes TieneSelector answer false for Entidad in the line frame.
    RegistraSelector(QStringLiteral("Entidad"), {},
                     [](int, const Anfitrion &) { return SeleccionaEntidad(); });
    return true;
}();

} // namespace

namespace DespachoTablas {

void RegistraSelector(const QString &tabla, SelectorDespacho linea, SelectorDespacho combo)
{
    // Creates the row if missing and replaces both pickers; a window already registered stays.
    Fila &f = filas()[tabla.toUpper()];
    f.linea = std::move(linea);
    f.combo = std::move(combo);
}

void RegistraVentana(const QString &tabla, VentanaDespacho ventana)
{
    filas()[tabla.toUpper()].ventana = std::move(ventana);
}

bool TieneSelector(MarcoLookup marco, const QString &tabla)
{
    const Fila *f = busca(tabla);
    return f && (marco == MarcoLookup::Linea ? bool(f->linea) : bool(f->combo));
}

bool TieneAbrir(MarcoLookup marco, const QString &tabla)
{
    const Fila *f = busca(tabla);
    return f && f->ventana.abre &&
           (marco == MarcoLookup::Combo || !soloCombo(tabla.toUpper(), false));
}

bool TieneNuevo(MarcoLookup marco, const QString &tabla)
{
    const Fila *f = busca(tabla);
    return f && f->ventana.nuevo &&
           (marco == MarcoLookup::Combo || !soloCombo(tabla.toUpper(), true));
}

int Selecciona(MarcoLookup marco, const QString &tabla, int codigo, const Anfitrion &anfitrion)
{
    if (!TieneSelector(marco, tabla))
        return 0;
    const Fila *f = busca(tabla);
    return (marco == MarcoLookup::Linea ? f->linea : f->combo)(codigo, anfitrion);
}

void Abre(MarcoLookup marco, const QString &tabla, int codigo)
{
    if (!TieneAbrir(marco, tabla))
        return;
    const Fila *f = busca(tabla);
    if (!AutorizadoAbrir(f->ventana.area))
        return;
    const auto abre = f->ventana.abre; // the window may register rows while it runs
    abre(codigo);
}

int Nuevo(MarcoLookup marco, const QString &tabla, const Anfitrion &anfitrion)
{
    if (!TieneNuevo(marco, tabla))
        return 0;
    const Fila *f = busca(tabla);
    if (!Autorizado(f->ventana.area, 1))
        return 0;
    // Copied for the same reason as in Abre: a registration during the modal window could move the
    // row.
    const auto nuevo = f->ventana.nuevo;
    return nuevo(anfitrion);
}

} // namespace DespachoTablas

RegistroDespacho::RegistroDespacho(const char *tabla, VentanaDespacho ventana)
{
    // Two windows registered for one table would race for its lookups: stop at start.
    static QSet<QString> registradas;
    // Upper case as in the table's keys, so names that differ in case alone count as the same
    // table.
    const QString clave = QString::fromLatin1(tabla).toUpper();
    if (registradas.contains(clave))
        qFatal("Tabla registrada dos veces en el despacho: %s", tabla);
    registradas.insert(clave);
    DespachoTablas::RegistraVentana(QString::fromLatin1(tabla), std::move(ventana));
}
