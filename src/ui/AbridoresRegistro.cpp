// The one registry of record openers: the record windows' four openers by entity word
// (RegistroVentanaRegistro) and the routines that open an entity by code
// (RegistraAbridorRegistro) fill the same entries, and every lookup reads them.

#include "ui/AbridoresRegistro.h"
#include "ui/FormRegistro.h"

#include <QHash>
#include <QSet>

namespace {

QHash<QString, AbridoresRegistro> &abridores()
{
    static QHash<QString, AbridoresRegistro> h;
    return h;
}

QSet<QString> &registradas()
{
    static QSet<QString> s;
    return s;
}

bool vacio(const AbridoresRegistro &a)
{
    return !a.nuevo && !a.abre && !a.nuevoModal && !a.abreModal;
}

} // namespace

const AbridoresRegistro *AbridoresDe(const QString &entidad)
{
    auto it = abridores().constFind(entidad.toUpper());
    return it == abridores().constEnd() || vacio(it.value()) ? nullptr : &it.value();
}

RegistroVentanaRegistro::RegistroVentanaRegistro(const char *entidad, AbridoresRegistro a)
{
    const QString clave = QString::fromUtf8(entidad).toUpper();
    // Two windows for one entity would race for its openers.
    if (registradas().contains(clave))
        qFatal("Ventana de registro registrada dos veces: %s", entidad);
    registradas().insert(clave);
    AbridoresRegistro &e = abridores()[clave];
    // A routine by code registered earlier by the same unit stays.
    if (!a.abre)
        a.abre = std::move(e.abre);
    e = std::move(a);
}

QStringList VentanasRegistradas()
{
    QStringList l(registradas().cbegin(), registradas().cend());
    l.sort();
    return l;
}

AbridorRegistro AbridorRegistroDe(const QString &entidad)
{
    const AbridoresRegistro *a = AbridoresDe(entidad);
    if (!a)
        return {};
    if (a->abre)
        return a->abre;
    if (a->abreModal)
        return [m = a->abreModal](int c) { m(c); };
    return {};
}

AbridorRegistro AbridorRegistroModalDe(const QString &entidad)
{
    const AbridoresRegistro *a = AbridoresDe(entidad);
    if (a && a->abreModal)
        return [m = a->abreModal](int c) { m(c); };
    return AbridorRegistroDe(entidad);
}

void RegistraAbridorRegistro(const QString &entidad, AbridorRegistro abre)
{
    const QString clave = entidad.toUpper();
    AbridoresRegistro &e = abridores()[clave];
    e.abre = std::move(abre);
    if (vacio(e))
        abridores().remove(clave);
}
