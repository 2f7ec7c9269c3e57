/*
 * Runs a column of record buttons over the dataset behind a data source. Configura stores the
 * source, the dialog factory and the permissions; from then on, the source's signals call
 * habilita, which works out each button's state again. The verb methods check their own button's
 * state before acting, so those states are the single gate for clicks and direct calls alike. New,
 * modify and show share muestraFicha, which sets the dataset's state, runs the dialog and cancels
 * whatever is left pending.
 */
#include "ui/FrameBotVer.h"

#include "core/Permisos.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "ui/FormMasImprimir.h"
#include "ui/Modal.h"

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

TFrameBotVer::TFrameBotVer(QWidget *parent) : QWidget(parent)
{
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    // Click-only focus keeps the buttons out of the Tab order, so the keyboard stays with the
    // host's other controls.
    auto boton = [&](const QString &texto, const QString &pista) {
        auto *b = new QPushButton(texto);
        b->setToolTip(pista);
        b->setFocusPolicy(Qt::ClickFocus);
        lay->addWidget(b);
        return b;
    };
    BitBtnCer = boton(QStringLiteral("&Cerrar"), QStringLiteral("Cerrar ventana"));
    BitBtnNue = boton(QStringLiteral("&Nuevo"), QStringLiteral("Nuevo registro"));
    BitBtnMod = boton(QStringLiteral("&Modificar"), QStringLiteral("Modificar registro"));
    BitBtnMos = boton(QStringLiteral("Mo&strar"), QStringLiteral("Mostrar registro"));
    BitBtnEli = boton(QStringLiteral("&Eliminar"), QStringLiteral("Eliminar registro"));
    BitBtnImp = boton(QStringLiteral("En&viar"), QStringLiteral("Enviar registros"));
    lay->addStretch();
    LabelReg = new QLabel;
    LabelReg->setToolTip(QStringLiteral("Contador de registros"));
    LabelReg->setAlignment(Qt::AlignCenter);
    LabelReg->setFrameShape(QFrame::Panel);
    LabelReg->setFrameShadow(QFrame::Sunken);
    lay->addWidget(LabelReg);
    setFixedWidth(104);

    connect(BitBtnCer, &QPushButton::clicked, this, [this] {
        if (QWidget *w = window())
            w->close();
    });
    connect(BitBtnNue, &QPushButton::clicked, this, [this] { Nuevo(); });
    connect(BitBtnMod, &QPushButton::clicked, this, [this] { Modificar(); });
    connect(BitBtnMos, &QPushButton::clicked, this, [this] { Mostrar(); });
    connect(BitBtnEli, &QPushButton::clicked, this, [this] { Eliminar(); });
    connect(BitBtnImp, &QPushButton::clicked, this, [this] { Enviar(); });
}

// Permissions are read once here and kept; a later change to them has no effect until this runs
// again.
void TFrameBotVer::Configura(db::DataSource *fuente, CreaFicha ficha, const QString &campoNombre,
                             int area, const QList<report::ReportClass> &informes)
{
    m_fuente = fuente;
    m_ficha = std::move(ficha);
    m_campoNombre = campoNombre;
    m_informes = informes;
    m_nuevo = TienePermiso(area, 1);
    m_modificar = TienePermiso(area, 2);
    m_eliminar = TienePermiso(area, 3);
    m_imprimir = TienePermiso(area, 4);
    connect(fuente, &db::DataSource::dataChanged, this, [this] { habilita(); });
    connect(fuente, &db::DataSource::stateChanged, this, [this] { habilita(); });
    // The signals only report later changes, so the buttons and the counter need this first pass.
    habilita();
}

// Works everything out afresh from the dataset, so it can be called at any time and in any order.
// With no source or dataset, or with a closed one, the record buttons are disabled and the counter
// is blank.
void TFrameBotVer::habilita()
{
    db::Dataset *ds = m_fuente ? m_fuente->dataset() : nullptr;
    const bool abierto = ds && ds->Active();
    // While a record is being edited, all the buttons except Cerrar are disabled, so no second
    // operation can start on top of it.
    const bool navegando = abierto && !ds->Editing();
    const bool filas = abierto && !ds->IsEmpty();
    // Without its permission bit a button stays disabled whatever the dataset's state.
    BitBtnNue->setEnabled(m_nuevo && navegando && ds->CanModify());
    BitBtnMod->setEnabled(m_modificar && navegando && filas && ds->CanModify());
    // Showing only reads, so it asks for neither a permission nor a modifiable dataset. Sending,
    // below, needs at least one report but does not require rows.
    BitBtnMos->setEnabled(navegando && filas);
    BitBtnEli->setEnabled(m_eliminar && navegando && filas && ds->CanModify());
    BitBtnImp->setEnabled(m_imprimir && navegando && !m_informes.isEmpty());
    // On the third of 12 records this reads "3 / 12".
    LabelReg->setText(abierto ? QStringLiteral("%1 / %2").arg(ds->RecNo()).arg(ds->RecordCount())
                              : QString());
}

// estado picks the mode: 1 appends a record, 2 edits the current one, and any other value, such as
// the 0 passed by Mostrar, leaves the dataset as it is.
void TFrameBotVer::muestraFicha(int estado)
{
    db::Dataset *ds = m_fuente ? m_fuente->dataset() : nullptr;
    if (!ds || !m_ficha)
        return;
    // The record is put in insert or edit before the dialog is made: the dialog reads from the
    // dataset's state whether it edits (its boxes take typing, "Archivar" and "Cancelar" show)
    // or only shows the record.
    const bool hecho = ui::guarded(window(), [&] {
        if (estado == 1)
            ds->Append();
        else if (estado == 2)
            ds->Edit();
    });
    // If the dataset could not enter insert or edit, no dialog opens.
    if (!hecho)
        return;
    // The factory may return null. The dialog is then skipped, but the code below still runs, so a
    // record just appended is cancelled.
    QPointer<QDialog> ficha = m_ficha(window());
    // Deletes the dialog on every way out of the method, including an exception. Because it goes
    // through the QPointer, a dialog already destroyed together with its owner reads as null, and
    // deleting null does nothing.
    struct Libera
    {
        QPointer<QDialog> &d;
        ~Libera() { delete d.data(); }
    } libera{ficha};
    if (ficha)
        ui::EjecutaModal(*ficha);
    // The dialog may have been left with the record pending: nothing stays half-edited.
    if (ds->Editing())
        ds->Cancel();
    habilita();
}

// The method is public, so the button's state is checked again here: a direct call obeys the same
// permission and dataset rules as a click. Modificar and Mostrar do the same.
void TFrameBotVer::Nuevo()
{
    if (BitBtnNue->isEnabled())
        muestraFicha(1);
}

void TFrameBotVer::Modificar()
{
    if (BitBtnMod->isEnabled())
        muestraFicha(2);
}

void TFrameBotVer::Mostrar()
{
    if (BitBtnMos->isEnabled())
        muestraFicha(0);
}

// Asks first, naming the record, and announces the deletion only when ui::guarded reports success.
// The buttons and the counter are refreshed whether or not the deletion worked.
void TFrameBotVer::Eliminar()
{
    db::Dataset *ds = m_fuente ? m_fuente->dataset() : nullptr;
    if (!BitBtnEli->isEnabled() || !ds)
        return;
    // Read before deleting, while the record is still the current one. A value of "Ana" gives the
    // question "¿Eliminar registro < Ana >?".
    const QString nombre = ds->FieldByName(m_campoNombre).AsString();
    if (!ui::confirm(QStringLiteral("¿Eliminar registro < ") + nombre + QStringLiteral(" >?"),
                     window()))
        return;
    if (ui::guarded(window(), [&] { ds->Delete(); }))
        ui::info(QStringLiteral("Registro eliminado."), window());
    habilita();
}

// An enabled button already implies that the dataset is open, that it is not being edited and that
// there are reports, so only the pointer is left to check.
void TFrameBotVer::Enviar()
{
    db::Dataset *ds = m_fuente ? m_fuente->dataset() : nullptr;
    if (BitBtnImp->isEnabled() && ds)
        ImprimirInformesVentana(window(), *ds, m_campoNombre, m_informes);
}
