#pragma once
// The tool bar of a record window: navigation (first, prior, next, last) and
// the record commands (new, save, cancel, delete, print, close), each a
// ui::Action whose caption, shortcut, hint and permission the window gives.

#include "Action.h"
#include "WrappingToolBar.h"
#include "platform/db/DataSource.h"

#include <QKeySequence>
#include <QPointer>

namespace ui {

enum class RecordCommand { First, Prior, Next, Last, New, Save, Cancel, Delete, Print, Close };

// One button of the bar, in the order given; a command may appear once.
struct RecordButton
{
    RecordCommand command;
    QString text;      // caption ("&Guardar")
    QString name = {}; // object name of the action ("ActionGuardar"); optional
    QKeySequence shortcut = {};
    QString hint = {};
    int area = 0; // permission needed (area 0: none)
    int bit = 0;
    bool separatorBefore = false;
};

class RecordToolBar : public WrappingToolBar
{
    Q_OBJECT
public:
    explicit RecordToolBar(const QList<RecordButton> &buttons, QWidget *parent = nullptr);

    Action *action(RecordCommand command) const; // nullptr when not on the bar
    QList<Action *> recordActions() const { return m_actions; }

    // The navigation buttons move the data source's dataset (saving a pending
    // edit first, as moving does) and are enabled by its position.
    void bindNavigation(db::DataSource *source);
    // Enables the navigation buttons by the dataset's position.
    void updateNavigation();

private:
    QList<Action *> m_actions;
    QList<RecordCommand> m_commands;
    QPointer<db::DataSource> m_source;
};

} // namespace ui
