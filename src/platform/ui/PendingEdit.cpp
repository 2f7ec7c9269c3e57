#include "PendingEdit.h"

#include "FieldLink.h"
#include "platform/db/Dataset.h"

#include <QApplication>
#include <QWidget>

namespace ui {

void commitFocusedControl(db::Dataset &ds)
{
    if (!ds.Editing())
        return;
    // The focus may rest on a part of the control (the edit inside a combo or a date box).
    for (QWidget *w = QApplication::focusWidget(); w && !w->isWindow(); w = w->parentWidget())
        for (FieldLink *l : w->findChildren<FieldLink *>(Qt::FindDirectChildrenOnly))
            if (l->dataset() == &ds) {
                emit l->updateRecord();
                return;
            }
}

bool untouchedNewRecord(db::Dataset &ds)
{
    if (!ds.Active() || ds.State() != db::DatasetState::Insert)
        return false;
    commitFocusedControl(ds);
    return !ds.Modified() && !ds.DetailsAdded();
}

} // namespace ui
