/*
 * Shows the criteria for choosing the receipts of a payment notice and turns them into a
 * CondicionSeleccion. The accept button calls Aceptar, which checks the receipt types, gathers the
 * controls into a CriteriosAviso and stores the resulting condition; the dialog closes as accepted
 * only when that succeeds. SeleccionaRecibosAviso runs the dialog and returns the stored
 * condition.
 */
#include "FormAviCobSeleccion.h"

#include "platform/ui/Dialogs.h"
#include "receipts/CamposSeleccionRecibos.h"
#include "ui/Modal.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString texto(const char *s)
{
    return QString::fromUtf8(s);
}

} // namespace

TFormAviCobSeleccion::TFormAviCobSeleccion(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormAviCobSeleccion"));
    setWindowTitle(texto("Aviso de cobro · Selección"));
    auto *v = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    v->addLayout(g);
    m_campos = new TCamposSeleccionRecibos(g, {QStringLiteral("A"), QStringLiteral("M")}, this);
    // These members are aliases of controls created by m_campos, which also reads them in Lee.
    // They are not second copies.
    ComboSubagente = m_campos->ComboSubagente;
    ComboCompania = m_campos->ComboCompania;
    EditEfectoDesde = m_campos->EditEfectoDesde;
    EditEfectoHasta = m_campos->EditEfectoHasta;
    EditCargoDesde = m_campos->EditCargoDesde;
    EditCargoHasta = m_campos->EditCargoHasta;
    // Makes a box with three states that starts in the middle one, so a box the user never touched
    // can be told from a yes or a no.
    auto tres = [](const QString &t, const QString &ayuda) {
        auto *c = new QCheckBox(t);
        c->setTristate(true);
        c->setCheckState(Qt::PartiallyChecked);
        c->setToolTip(ayuda);
        return c;
    };
    CheckAviCobro = tres(QStringLiteral("Aviso de cobro"), QString());
    CheckCobCia = tres(texto("Cobr. Cía."), texto("Cobro Compañía"));
    CheckCobBan = tres(QStringLiteral("Cobr. Banco"), QStringLiteral("Cobro Banco"));
    auto *hm = new QHBoxLayout;
    hm->addWidget(CheckAviCobro);
    hm->addWidget(CheckCobCia);
    hm->addWidget(CheckCobBan);
    hm->addStretch();
    g->addLayout(hm, 4, 0, 1, 4);
    auto *tipos = new QGroupBox(QStringLiteral("Tipo recibo"));
    auto *ht = new QHBoxLayout(tipos);
    CheckProduccion = new QCheckBox(texto("(P) Producción"));
    CheckCartera = new QCheckBox(QStringLiteral("(C) Cartera"));
    CheckExtornos = new QCheckBox(QStringLiteral("(E) Extornos"));
    CheckSuplementos = new QCheckBox(QStringLiteral("(S) Suplementos"));
    for (QCheckBox *c : {CheckProduccion, CheckCartera, CheckExtornos, CheckSuplementos}) {
        c->setChecked(true);
        ht->addWidget(c);
    }
    g->addWidget(tipos, 5, 0, 1, 4);
    g->setColumnStretch(3, 1);
    auto *b = new QHBoxLayout;
    b->addStretch();
    BAceptar = new QPushButton(QStringLiteral("&Acept."));
    BCerrar = new QPushButton(QStringLiteral("&Cerrar"));
    b->addWidget(BAceptar);
    b->addWidget(BCerrar);
    v->addLayout(b);
    // Not connected straight to accept, because the dialog has to stay open when Aceptar refuses
    // the selection.
    connect(BAceptar, &QPushButton::clicked, this, [this] {
        if (Aceptar())
            accept();
    });
    connect(BCerrar, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFormAviCobSeleccion::Aceptar()
{
    // With no type ticked no receipt could match, so it stops before any criteria are read and
    // m_condicion keeps its earlier value.
    if (!CheckProduccion->isChecked() && !CheckCartera->isChecked() &&
        !CheckExtornos->isChecked() && !CheckSuplementos->isChecked()) {
        ui::error(texto("Marque algún tipo de recibo."), this);
        return false;
    }
    CriteriosAviso c;
    m_campos->Lee(c);
    // Uses checkState for these three because isChecked is also true in the middle state and would
    // lose the difference.
    c.aviCobro = CheckAviCobro->checkState();
    c.cobCia = CheckCobCia->checkState();
    c.cobBan = CheckCobBan->checkState();
    c.produccion = CheckProduccion->isChecked();
    c.cartera = CheckCartera->isChecked();
    c.extornos = CheckExtornos->isChecked();
    c.suplementos = CheckSuplementos->isChecked();
    m_condicion = CondicionRecibosAviso(c);
    return true;
}

CondicionSeleccion SeleccionaRecibosAviso(QWidget *parent)
{
    TFormAviCobSeleccion d(parent);
    if (ui::EjecutaModal(d) != QDialog::Accepted)
        return {};
    // Read while the dialog still exists; Condicion returns a copy, so the result outlives it.
    return d.Condicion();
}
