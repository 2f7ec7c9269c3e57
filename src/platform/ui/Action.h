#pragma once
// Actions that carry the permission they need (an area and a bit of the user's rights),
// and the helper that hides or disables them according to a permission test.

#include <QAction>
#include <QList>
#include <functional>
#include <memory>
#include <vector>

namespace ui {

// The test the program passes in (area, bit) -> may the user do it.
using PermissionTest = std::function<bool(int area, int bit)>;

// A right: bit `bit` of area `area`.
struct Permission
{
    int area = 0;
    int bit = 0;
};

// What a refused permission does to an action.
enum class PermissionEffect {
    Hide,    // not shown, and cannot be run
    Disable, // shown greyed, and cannot be run
};

class Action;

// Asked, before the effects of an action run, whether it may go on; false: none of them runs.
// A window sets one for the actions it owns (at any depth, short of another window): the
// nearest owner of an action with a gate answers for it.
using ActionGate = std::function<bool(Action &action)>;
// What the window holds while the effects of an action its gate let through run (the dialogs
// they open included): released once they have all run, or with the action.
using ActionHold = std::function<std::shared_ptr<void>(Action &action)>;
void setActionGate(QObject *owner, ActionGate gate, ActionHold hold = {});

// A QAction with the permission it needs. Without a permission it is always allowed.
// A refused action stays unrunnable even when its window later enables or shows it:
// it stays disabled (and hidden), and trigger() does nothing.
class Action : public QAction
{
    Q_OBJECT
public:
    explicit Action(const QString &text, QObject *parent = nullptr);
    Action(const QString &text, int area, int bit, QObject *parent = nullptr);

    // The permission needed; several alternatives may be added (any one suffices).
    void setPermission(int area, int bit);
    void addAlternative(int area, int bit);
    // A permission needed as well as one of the above: every requirement must be held.
    void addRequirement(int area, int bit);
    QList<Permission> permissions() const { return m_permissions; }
    QList<Permission> requirements() const { return m_requirements; }
    bool hasPermission() const { return !m_permissions.isEmpty() || !m_requirements.isEmpty(); }

    void setPermissionEffect(PermissionEffect e) { m_effect = e; }
    PermissionEffect permissionEffect() const { return m_effect; }

    // The result of the last applyPermission (true until then).
    bool allowed() const { return m_allowed; }
    // Tests the permission and hides or disables the action when refused.
    void applyPermission(const PermissionTest &test);

    // Enables or disables by the window's state; a refused action stays disabled.
    void setStateEnabled(bool on);

    // Runs the action when it is allowed, visible and enabled; answers whether it ran.
    bool execute();

protected:
    void connectNotify(const QMetaMethod &signal) override;

private:
    void guardRefusal();
    void guardGate();
    // Keeps the release of what the gate holds after every effect connected since.
    void releaseLast();
    std::vector<std::shared_ptr<void>> m_held;
    QMetaObject::Connection m_release;
    bool m_moving = false;
    void refreshEnabled();
    QList<Permission> m_permissions;
    QList<Permission> m_requirements;
    PermissionEffect m_effect = PermissionEffect::Hide;
    bool m_allowed = true;
    bool m_stateEnabled = true;
};

// Applies a permission test to every ui::Action in the list (other actions are left alone).
void applyPermissions(const QList<QAction *> &actions, const PermissionTest &test);
// Applies it to every ui::Action owned (at any depth) by a window or an action list.
void applyPermissions(QObject *owner, const PermissionTest &test);

// A named set of actions of one window, looked up by object name.
class ActionList : public QObject
{
    Q_OBJECT
public:
    explicit ActionList(QObject *parent = nullptr);

    // Creates an action owned by the list; name is its object name ("ActionNuevo").
    Action *add(const QString &name, const QString &text, int area = 0, int bit = 0,
                const QKeySequence &shortcut = {});
    Action *action(const QString &name) const; // nullptr when absent
    QList<Action *> actions() const { return m_actions; }
    void applyPermissions(const PermissionTest &test);

private:
    QList<Action *> m_actions;
};

} // namespace ui
