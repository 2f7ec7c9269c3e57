/*
 * Asks for a cancellation motive in a modal dialog and hands the answer back through
 * PideMotivoAnulacion. The list is filled once from MotivosCobAnu. One dialog object can serve
 * call after call, so Limpia runs before it is shown and again once its answer has been copied
 * out. An answer counts only when the dialog was accepted with a motive code other than 0.
 */
#include "FormMotivoAnula.h"

#include "core/Anfitrion.h"
#include "platform/ui/Modal.h"
#include "receipts/CicloCobAnu.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QPointer<TFormMotivoAnula> FormMotivoAnula;

TFormMotivoAnula::TFormMotivoAnula(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormMotivoAnula"));
    setWindowTitle(QStringLiteral("Motivo anulación"));
    auto *lay = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    ComboBoxMotivo = new QComboBox;
    ComboBoxMotivo->setObjectName(QStringLiteral("ComboBoxMotivo"));
    for (const QString &par : MotivosCobAnu()) {
        // Each entry reads text=code and is split at its last '=', so the text may hold one
        // itself: "A=B=3" gives the text "A=B" and the code 3.
        const int igual = par.lastIndexOf(QLatin1Char('='));
        ComboBoxMotivo->addItem(par.left(igual), par.mid(igual + 1).toInt());
    }
    EditDetalle = new QLineEdit;
    EditDetalle->setObjectName(QStringLiteral("EditDetalle"));
    EditDetalle->setMaxLength(80);
    EditDetalle->setMinimumWidth(360);
    form->addRow(QStringLiteral("&Motivo anulación"), ComboBoxMotivo);
    form->addRow(QStringLiteral("&Detalle anulación"), EditDetalle);
    lay->addLayout(form);
    auto *botones = new QDialogButtonBox;
    BitBtnAce = botones->addButton(QStringLiteral("&Aceptar"), QDialogButtonBox::AcceptRole);
    BitBtnCan = botones->addButton(QStringLiteral("&Cancelar"), QDialogButtonBox::RejectRole);
    lay->addWidget(botones);
    connect(botones, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botones, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // "&Aceptar" waits for a motive.
    connect(ComboBoxMotivo, &QComboBox::currentIndexChanged, this,
            [this](int i) { BitBtnAce->setEnabled(i >= 0); });
    Limpia();
}

void TFormMotivoAnula::Limpia()
{
    ComboBoxMotivo->setCurrentIndex(-1);
    EditDetalle->clear();
    BitBtnAce->setEnabled(false);
}

int TFormMotivoAnula::Motivo() const
{
    return ComboBoxMotivo->currentIndex() < 0 ? 0 : ComboBoxMotivo->currentData().toInt();
}

QString TFormMotivoAnula::Detalle() const
{
    return EditDetalle->text().trimmed().left(80);
}

bool PideMotivoAnulacion(int &motivo, QString &detalle, QWidget *parent)
{
    // The program's instance when it exists; one for this call otherwise.
    std::unique_ptr<TFormMotivoAnula> propio;
    TFormMotivoAnula *f = FormMotivoAnula;
    if (!f) {
        propio = std::make_unique<TFormMotivoAnula>(parent);
        f = propio.get();
    }
    f->Limpia();
    // A code of 0 is refused even on acceptance, because Motivo also answers 0 when nothing is
    // chosen.
    const bool ok = ui::EjecutaModal(*f) == QDialog::Accepted && f->Motivo() != 0;
    if (ok) {
        motivo = f->Motivo();
        detalle = f->Detalle();
    } else {
        detalle.clear();
    }
    // Only now, with the values copied out, can the shared dialog be emptied for its next use.
    f->Limpia();
    return ok;
}

namespace {
// Made right after the main window and kept for the program's life.
RegistroVentanaInicio regInicio("FormMotivoAnula", [](TAnfitrion &f) -> QWidget * {
    // An instance already made is kept. The QPointer turns null by itself when the dialog is
    // destroyed.
    if (!FormMotivoAnula)
        FormMotivoAnula = new TFormMotivoAnula(f.Ventana());
    return FormMotivoAnula;
});
} // namespace
