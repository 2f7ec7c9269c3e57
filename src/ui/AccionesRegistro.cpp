/*
 * Builds window actions whose effects run under an error guard, optionally after the pending-edit
 * prompt, and ties the enabled state of named actions to a query's rows. Actions are children of
 * the window and are found again by object name, so the names given here are what later lookups
 * depend on. A static table keyed by window address holds the document declarations until each
 * window is destroyed.
 */
#include "ui/AccionesRegistro.h"

#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/Action.h"
#include "platform/ui/ErrorReport.h"
#include "ui/FormRegistro.h"

#include <QHash>
#include <QMenu>

ui::Action *AccionPestana(TFormRegistro &f, const char *nombre, const char *texto,
                          const char *pista, int area, int bit, const char *atajo,
                          const std::function<void()> &efecto)
{
    auto *a = area == 0 ? new ui::Action(QString::fromUtf8(texto), &f)
                        : new ui::Action(QString::fromUtf8(texto), area, bit, &f);
    a->setObjectName(QString::fromLatin1(nombre));
    if (pista && *pista)
        a->setToolTip(QString::fromUtf8(pista));
    if (atajo && *atajo)
        a->setShortcut(QKeySequence(QString::fromLatin1(atajo)));
    // Without an effect nothing is connected; the action only carries the sinServicio mark.
    if (efecto) {
        TFormRegistro *v = &f;
        QObject::connect(a, &QAction::triggered, v, [v, efecto] { ui::guarded(v, efecto); });
    } else {
        a->setProperty("sinServicio", true);
    }
    return a;
}

std::function<void()> ConPregunta(TFormRegistro &f, const std::function<void()> &efecto,
                                  bool refresca)
{
    TFormRegistro *v = &f;
    return [v, efecto, refresca] {
        // The prompt runs outside this guard, so its errors reach the caller. A refusal skips both
        // the effect and the refresh.
        if (!v->PreguntaGuardarRegistro())
            return;
        ui::guarded(v, efecto);
        if (refresca)
            v->Actualizar();
    };
}

void SigueFilas(TFormRegistro &f, db::Query *consulta, const QStringList &acciones)
{
    TFormRegistro *v = &f;
    auto sigue = [v, consulta, acciones] {
        const bool filas = consulta->Active() && !consulta->IsEmpty();
        for (const QString &n : acciones)
            if (auto *a = v->findChild<ui::Action *>(n))
                a->setStateEnabled(filas);
    };
    // Only data sources that already exist under the window are connected; one created after this
    // call would not update the actions.
    for (db::DataSource *s : f.findChildren<db::DataSource *>())
        if (s->dataset() == consulta)
            QObject::connect(s, &db::DataSource::dataChanged, v, sigue);
    // Sets the starting state, as no signal may come before the first change.
    sigue();
}

void BotonDesplegable(TFormRegistro &f, const char *nombre, const QString &texto,
                      const QString &pista, const QList<QAction *> &acciones)
{
    auto *menu = new QMenu(texto, &f);
    for (QAction *a : acciones)
        menu->addAction(a);
    auto *desplegable = new QAction(texto, &f);
    desplegable->setObjectName(QString::fromLatin1(nombre));
    desplegable->setToolTip(pista);
    desplegable->setMenu(menu);
    f.BarraHerramientas->insertAction(f.alMas->action(QStringLiteral("ActionCerrar")), desplegable);
}

namespace {
QHash<const TFormRegistro *, DocumentosVarios> &declarados()
{
    static QHash<const TFormRegistro *, DocumentosVarios> h;
    return h;
}
} // namespace

void DeclaraDocumentosVarios(TFormRegistro &f, const DocumentosVarios &d)
{
    const TFormRegistro *clave = &f;
    declarados().insert(clave, d);
    // By the time destroyed is emitted the window part is gone, so the pointer serves only as a
    // key. Without the removal, a new window at the same address would inherit the declaration.
    QObject::connect(&f, &QObject::destroyed, [clave] { declarados().remove(clave); });
}

const DocumentosVarios *DocumentosVariosDe(const TFormRegistro *f)
{
    // The result points into the hash; use it at once, since a later declaration or removal can
    // invalidate it.
    const auto it = declarados().constFind(f);
    return it == declarados().constEnd() ? nullptr : &it.value();
}
