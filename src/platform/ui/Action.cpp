#include "Action.h"

#include <QMetaMethod>
#include <QWidget>

namespace ui {

namespace {
// The gate a window set, held by a child of it.
class Gate : public QObject
{
public:
    Gate(QObject *owner, ActionGate g, ActionHold h)
        : QObject(owner), gate(std::move(g)), hold(std::move(h))
    {
    }
    ActionGate gate;
    ActionHold hold;
};

Gate *gateHeldBy(const QObject *owner)
{
    for (QObject *c : owner->children())
        if (auto *g = dynamic_cast<Gate *>(c))
            return g;
    return nullptr;
}

Gate *gateOf(const QObject *o)
{
    for (; o; o = o->parent()) {
        if (Gate *g = gateHeldBy(o))
            return g;
        // A dialog over the window is a window of its own.
        if (o->isWidgetType() && static_cast<const QWidget *>(o)->isWindow())
            return nullptr;
    }
    return nullptr;
}
} // namespace

void setActionGate(QObject *owner, ActionGate gate, ActionHold hold)
{
    delete gateHeldBy(owner);
    new Gate(owner, std::move(gate), std::move(hold));
}

Action::Action(const QString &text, QObject *parent) : QAction(text, parent)
{
    guardGate();
    guardRefusal();
}

Action::Action(const QString &text, int area, int bit, QObject *parent) : QAction(text, parent)
{
    setPermission(area, bit);
    guardGate();
    guardRefusal();
}

void Action::guardGate()
{
    // Connected before any effect, it runs first; refused, the effects connected after it are
    // cut off before they run (a gate refuses when its window is going: the action with it).
    // What it holds goes with the last effect (one entry a run, so that a run inside another
    // releases its own).
    connect(this, &QAction::triggered, this, [this] {
        Gate *g = gateOf(parent());
        if (g && g->gate && !g->gate(*this)) {
            disconnect(this, &QAction::triggered, nullptr, nullptr);
            return;
        }
        m_held.push_back(g && g->hold ? g->hold(*this) : nullptr);
    });
    releaseLast();
}

void Action::releaseLast()
{
    m_moving = true;
    if (m_release)
        disconnect(m_release);
    m_release = connect(this, &QAction::triggered, this, [this] {
        if (!m_held.empty())
            m_held.pop_back();
    });
    m_moving = false;
}

void Action::connectNotify(const QMetaMethod &signal)
{
    QAction::connectNotify(signal);
    if (!m_moving && m_release && signal == QMetaMethod::fromSignal(&QAction::triggered))
        releaseLast();
}

void Action::guardRefusal()
{
    // Window code that enables or shows a refused action by hand does not make it runnable.
    connect(this, &QAction::enabledChanged, this, [this](bool on) {
        if (on && !m_allowed)
            setEnabled(false);
    });
    connect(this, &QAction::visibleChanged, this, [this] {
        if (isVisible() && !m_allowed && m_effect == PermissionEffect::Hide)
            setVisible(false);
    });
}

void Action::setPermission(int area, int bit)
{
    m_permissions = {Permission{area, bit}};
}

void Action::addAlternative(int area, int bit)
{
    m_permissions.append(Permission{area, bit});
}

void Action::addRequirement(int area, int bit)
{
    m_requirements.append(Permission{area, bit});
}

void Action::applyPermission(const PermissionTest &test)
{
    if (!hasPermission() || !test)
        return;
    bool ok = m_permissions.isEmpty();
    for (const Permission &p : std::as_const(m_permissions))
        ok = ok || test(p.area, p.bit);
    for (const Permission &p : std::as_const(m_requirements))
        ok = ok && test(p.area, p.bit);
    m_allowed = ok;
    if (m_effect == PermissionEffect::Hide)
        setVisible(ok);
    refreshEnabled();
}

void Action::setStateEnabled(bool on)
{
    m_stateEnabled = on;
    refreshEnabled();
}

void Action::refreshEnabled()
{
    setEnabled(m_allowed && m_stateEnabled);
}

bool Action::execute()
{
    if (!m_allowed || !isVisible() || !isEnabled())
        return false;
    trigger();
    return true;
}

void applyPermissions(const QList<QAction *> &actions, const PermissionTest &test)
{
    for (QAction *a : actions)
        if (auto *act = qobject_cast<Action *>(a))
            act->applyPermission(test);
}

void applyPermissions(QObject *owner, const PermissionTest &test)
{
    if (!owner)
        return;
    const QList<Action *> all = owner->findChildren<Action *>();
    for (Action *a : all)
        a->applyPermission(test);
}

ActionList::ActionList(QObject *parent) : QObject(parent) {}

Action *ActionList::add(const QString &name, const QString &text, int area, int bit,
                        const QKeySequence &shortcut)
{
    auto *a = new Action(text, this);
    a->setObjectName(name);
    if (area > 0)
        a->setPermission(area, bit);
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    m_actions.append(a);
    return a;
}

Action *ActionList::action(const QString &name) const
{
    for (Action *a : m_actions)
        if (a->objectName() == name)
            return a;
    return nullptr;
}

void ActionList::applyPermissions(const PermissionTest &test)
{
    for (Action *a : std::as_const(m_actions))
        a->applyPermission(test);
}

} // namespace ui
