#include "Action.h"

namespace ui {

Action::Action(const QString &text, QObject *parent) : QAction(text, parent)
{
    guardRefusal();
}

Action::Action(const QString &text, int area, int bit, QObject *parent) : QAction(text, parent)
{
    setPermission(area, bit);
    guardRefusal();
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
