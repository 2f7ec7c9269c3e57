/*
 * Builds a tool bar with one action per record command and ties the four movement commands to a
 * dataset. The constructor fills two parallel lists, actions and commands, and the other methods
 * match them by index. bindNavigation connects clicks to the dataset's moves and the source's
 * signals to updateNavigation, which works out afresh which movement buttons are enabled. The
 * remaining commands get no handler here; whoever owns the bar reaches them through action().
 */
#include "RecordToolBar.h"

#include "ErrorReport.h"
#include "StandardIcons.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"

#include <QStyle>

namespace ui {

namespace {
QStyle::StandardPixmap iconOf(RecordCommand c)
{
    switch (c) {
    case RecordCommand::First:
        return QStyle::SP_MediaSkipBackward;
    case RecordCommand::Prior:
        return QStyle::SP_MediaSeekBackward;
    case RecordCommand::Next:
        return QStyle::SP_MediaSeekForward;
    case RecordCommand::Last:
        return QStyle::SP_MediaSkipForward;
    case RecordCommand::New:
        return QStyle::SP_FileIcon;
    case RecordCommand::Save:
        return QStyle::SP_DialogSaveButton;
    case RecordCommand::Cancel:
        return QStyle::SP_DialogCancelButton;
    case RecordCommand::Delete:
        return QStyle::SP_TrashIcon;
    case RecordCommand::Print:
        return QStyle::SP_FileDialogDetailedView;
    case RecordCommand::Close:
        return QStyle::SP_DialogCloseButton;
    }
    // Reached only by a value outside the enumerators, since the switch returns for each of them.
    return QStyle::SP_FileIcon;
}

bool isNavigation(RecordCommand c)
{
    return c == RecordCommand::First || c == RecordCommand::Prior || c == RecordCommand::Next ||
           c == RecordCommand::Last;
}
} // namespace

RecordToolBar::RecordToolBar(const QList<RecordButton> &buttons, QWidget *parent)
    : WrappingToolBar(parent)
{
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setIconSize(QSize(20, 20));
    for (const RecordButton &b : buttons) {
        // The first button given for a command wins; a repeat is dropped whole, so a command's
        // index stays unique.
        if (m_commands.contains(b.command))
            continue;
        auto *a = new Action(b.text, this);
        if (!b.name.isEmpty())
            a->setObjectName(b.name);
        if (b.area > 0)
            a->setPermission(b.area, b.bit);
        if (!b.shortcut.isEmpty())
            a->setShortcut(b.shortcut);
        if (!b.hint.isEmpty()) {
            a->setToolTip(b.hint);
            a->setStatusTip(b.hint);
        }
        a->setIcon(standardIcon(this, iconOf(b.command)));
        // A separator asked for before the first button is ignored, so the bar never opens with
        // one.
        if (b.separatorBefore && !m_actions.isEmpty())
            addSeparator();
        addAction(a);
        // Both lists must grow together: index i in one is the same button in the other.
        m_actions.append(a);
        m_commands.append(b.command);
    }
}

Action *RecordToolBar::action(RecordCommand command) const
{
    const int i = m_commands.indexOf(command);
    return i < 0 ? nullptr : m_actions.at(i);
}

void RecordToolBar::bindNavigation(db::DataSource *source)
{
    // Without this, the former source would go on refreshing the bar, and binding the same source
    // twice would double its connections.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    for (int i = 0; i < m_commands.size(); ++i) {
        const RecordCommand c = m_commands.at(i);
        if (!isNavigation(c))
            continue;
        Action *a = m_actions.at(i);
        // Drops the handler of an earlier binding; otherwise one click would move two records.
        disconnect(a, &QAction::triggered, this, nullptr);
        connect(a, &QAction::triggered, this, [this, c] {
            // The dataset is looked up at each click, not kept from binding, and the QPointer
            // reads as null once the source is destroyed.
            db::Dataset *ds = m_source ? m_source->dataset() : nullptr;
            if (!ds || !ds->Active())
                return;
            guarded(parentWidget(), [&] {
                switch (c) {
                case RecordCommand::First:
                    ds->First();
                    break;
                case RecordCommand::Prior:
                    ds->Prior();
                    break;
                case RecordCommand::Next:
                    ds->Next();
                    break;
                case RecordCommand::Last:
                    ds->Last();
                    break;
                default:
                    break;
                }
            });
            updateNavigation();
        });
    }
    if (m_source) {
        connect(m_source, &db::DataSource::dataChanged, this, &RecordToolBar::updateNavigation);
        connect(m_source, &db::DataSource::stateChanged, this, &RecordToolBar::updateNavigation);
        connect(m_source, &db::DataSource::activeChanged, this, &RecordToolBar::updateNavigation);
    }
    // Sets the state at once, before any signal arrives; with a null source it turns all four
    // buttons off.
    updateNavigation();
}

void RecordToolBar::updateNavigation()
{
    db::Dataset *ds = m_source ? m_source->dataset() : nullptr;
    const bool active = ds && ds->Active() && !ds->IsEmpty();
    const bool inserting = ds && ds->State() == db::DatasetState::Insert;
    const int recNo = active ? ds->RecNo() : 0;
    const int count = active ? ds->RecordCount() : 0;
    for (int i = 0; i < m_commands.size(); ++i) {
        const RecordCommand c = m_commands.at(i);
        if (!isNavigation(c))
            continue;
        const bool back = c == RecordCommand::First || c == RecordCommand::Prior;
        // On record 1 of 3, 1 > 1 fails and 1 < 3 holds, so only Next and Last are enabled; with a
        // single record, none is.
        bool on = active && !inserting && (back ? recNo > 1 : recNo < count);
        m_actions.at(i)->setStateEnabled(on);
    }
}

} // namespace ui
