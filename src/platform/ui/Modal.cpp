#include "platform/ui/Modal.h"

namespace ui {

namespace {
ModalHook &hook()
{
    static ModalHook h;
    return h;
}
} // namespace

void setModalHook(ModalHook h)
{
    hook() = std::move(h);
}

int EjecutaModal(QDialog &dialog)
{
    if (!hook())
        return dialog.exec();
    // A copy: the hook may replace itself (nested windows) while it runs.
    ModalHook h = hook();
    dialog.setResult(QDialog::Rejected);
    // Modal as for a user: windows it opens stack above it.
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    h(dialog);
    if (dialog.isVisible())
        dialog.reject();
    return dialog.result();
}

} // namespace ui
