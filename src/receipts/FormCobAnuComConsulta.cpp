/*
 * Gathers the filter for a global receipt query in a modal dialog and turns it into a list of
 * condition lines. ConsultaCobAnuComision runs the dialog, and its accept buttons go through
 * Acepta, which first has the five date frames validated. Criterios then copies the controls into
 * one plain structure and LineasConsultaCobAnu makes the lines from it. They wait in Lineas until
 * the function returns them, or an empty list if the dialog was not accepted.
 */
#include "FormCobAnuComConsulta.h"

#include "core/DApp.h"
#include "platform/db/Database.h"
#include "platform/ui/Modal.h"
#include "ui/ComboCodigo.h"
#include "ui/FrameCmpFilFecha.h"
#include "ui/Selecciona.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Both situation combos show these texts. The positions are tied to the table in codigoSituacion,
// which translates by index and not by text, so the two must be changed together.
const QStringList kSituaciones = {QStringLiteral("Todo"), QStringLiteral("Pendiente"),
                                  QStringLiteral("Cobrado"), QStringLiteral("Anulado")};

QString codigoSituacion(const QComboBox *c)
{
    static const char *const codigos[] = {"", "P", "C", "A"};
    const int i = c->currentIndex();
    return i > 0 && i < 4 ? QString::fromLatin1(codigos[i]) : QString();
}

TFrameCmpFilFecha *marcoFecha(const QString &rotulo)
{
    // Created without a parent: the addRow call that receives the frame hands it to the group box
    // of that form layout, which then owns it.
    auto *f = new TFrameCmpFilFecha;
    // The form's label column names it, so that the ranges line up.
    f->LabelFecha->setText(rotulo);
    f->LabelFecha->hide();
    return f;
}

} // namespace

TFormCobAnuComConsulta::TFormCobAnuComConsulta(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormCobAnuComConsulta"));
    setWindowTitle(QStringLiteral("Consulta"));
    auto *lay = new QVBoxLayout(this);

    auto *general = new QGroupBox(QStringLiteral("General"));
    auto *fg = new QFormLayout(general);
    FrameCmpFilEfecto = marcoFecha(QStringLiteral("Fecha efecto"));
    FrameCmpFilVencimiento = marcoFecha(QStringLiteral("Fecha vencimiento"));
    FrameCmpFilCargo = marcoFecha(QStringLiteral("Fecha de cargo"));
    fg->addRow(QStringLiteral("Fecha efecto"), FrameCmpFilEfecto);
    fg->addRow(QStringLiteral("Fecha vencimiento"), FrameCmpFilVencimiento);
    fg->addRow(QStringLiteral("Fecha de cargo"), FrameCmpFilCargo);
    ComboBoxCob = new QComboBox;
    // Criterios passes the index of this combo on as a number (0, 1 or 2), so the order of the
    // items matters to the code that builds the lines.
    ComboBoxCob->addItems(
        {QStringLiteral("Todo"), QStringLiteral("Cobro manual"), QStringLiteral("Cobro compañía")});
    fg->addRow(QStringLiteral("Forma de cobro"), ComboBoxCob);
    DBLookupComboBoxPrd = new TComboCodigo(QStringLiteral("Ramo"), QStringLiteral("Ramo"),
                                           [](int c) { return SeleccionaProducto(c); });
    fg->addRow(QStringLiteral("Producto"), DBLookupComboBoxPrd);
    lay->addWidget(general);

    auto *cia = new QGroupBox(QStringLiteral("Compañía o proveedor / Mediador"));
    auto *fc = new QFormLayout(cia);
    DBLookupComboBoxCia = new TComboCodigo(QStringLiteral("Compania"), QStringLiteral("Compania"),
                                           [](int c) { return SeleccionaCompania(c); });
    DBLookupComboBoxPro = new TComboCodigo(QStringLiteral("Proveedo"), QStringLiteral("Proveedor"),
                                           [](int c) { return SeleccionaProveedor(c); });
    fc->addRow(QStringLiteral("Compañía"), DBLookupComboBoxCia);
    fc->addRow(QStringLiteral("Proveedor"), DBLookupComboBoxPro);
    FrameCmpFilFecSitA = marcoFecha(QStringLiteral("Fecha situación"));
    fc->addRow(QStringLiteral("Fecha situación"), FrameCmpFilFecSitA);
    ComboBoxSitA = new QComboBox;
    ComboBoxSitA->addItems(kSituaciones);
    fc->addRow(QStringLiteral("Situación"), ComboBoxSitA);
    lay->addWidget(cia);

    auto *sub = new QGroupBox(QStringLiteral("Sub/agente y cobrador"));
    auto *fs = new QFormLayout(sub);
    // The picker is given a condition of its own, so it is restricted to rows whose Estado is A or
    // M.
    DBLookupComboBoxAge =
        new TComboCodigo(QStringLiteral("Subagent"), QStringLiteral("Subagente"), [](int c) {
            return SeleccionaSubAgenteFiltro(c, QStringLiteral("Estado='A' Or Estado='M'"));
        });
    fs->addRow(QStringLiteral("Sub/agente o cobrador"), DBLookupComboBoxAge);
    FrameCmpFilFecSitS = marcoFecha(QStringLiteral("Fecha situación"));
    fs->addRow(QStringLiteral("Fecha situación"), FrameCmpFilFecSitS);
    ComboBoxSitS = new QComboBox;
    ComboBoxSitS->addItems(kSituaciones);
    fs->addRow(QStringLiteral("Situación"), ComboBoxSitS);
    lay->addWidget(sub);

    auto *botones = new QHBoxLayout;
    BitBtnRes = new QPushButton(QStringLiteral("&Restaurar"));
    BitBtnRes->setToolTip(QStringLiteral("Restaurar valores"));
    BitBtnAce = new QPushButton(QStringLiteral("&Aceptar"));
    BitBtnCer = new QPushButton(QStringLiteral("&Cerrar"));
    BitBtnAce->setDefault(true);
    botones->addWidget(BitBtnRes);
    botones->addStretch();
    botones->addWidget(BitBtnAce);
    botones->addWidget(BitBtnCer);
    lay->addLayout(botones);
    // The dialog closes as accepted only after Acepta has rebuilt Lineas from the controls; when
    // it returns false the user stays in the dialog with the entries as they were.
    auto acepta = [this] {
        if (Acepta())
            accept();
    };
    connect(BitBtnAce, &QPushButton::clicked, this, acepta);
    connect(BitBtnRes, &QPushButton::clicked, this, acepta);
    connect(BitBtnCer, &QPushButton::clicked, this, &QDialog::reject);
    Limpia();
}

void TFormCobAnuComConsulta::Limpia()
{
    // The caller takes an empty list for a cancelled consultation, so lines of an earlier run must
    // not survive here.
    Lineas.clear();
    ComboBoxCob->setCurrentIndex(0);
    ComboBoxSitA->setCurrentIndex(0);
    ComboBoxSitS->setCurrentIndex(0);
}

// Copies without checking anything: the De and A of the frames are taken as they stand, which is
// why Acepta calls Valida on the frames before it calls this.
CriteriosConsultaCobAnu TFormCobAnuComConsulta::Criterios() const
{
    CriteriosConsultaCobAnu c;
    c.efectoDe = FrameCmpFilEfecto->De;
    c.efectoA = FrameCmpFilEfecto->A;
    c.vtoDe = FrameCmpFilVencimiento->De;
    c.vtoA = FrameCmpFilVencimiento->A;
    c.cargoDe = FrameCmpFilCargo->De;
    c.cargoA = FrameCmpFilCargo->A;
    c.formaCobro = ComboBoxCob->currentIndex();
    c.producto = DBLookupComboBoxPrd->Codigo();
    c.compania = DBLookupComboBoxCia->Codigo();
    c.proveedor = DBLookupComboBoxPro->Codigo();
    c.fSitADe = FrameCmpFilFecSitA->De;
    c.fSitAA = FrameCmpFilFecSitA->A;
    c.sitA = codigoSituacion(ComboBoxSitA);
    c.subagente = DBLookupComboBoxAge->Codigo();
    c.fSitSDe = FrameCmpFilFecSitS->De;
    c.fSitSA = FrameCmpFilFecSitS->A;
    c.sitS = codigoSituacion(ComboBoxSitS);
    return c;
}

bool TFormCobAnuComConsulta::Acepta()
{
    // Stops at the first frame that fails, before Lineas is assigned, so a failed attempt leaves
    // the earlier lines untouched.
    for (TFrameCmpFilFecha *f : {FrameCmpFilEfecto, FrameCmpFilVencimiento, FrameCmpFilCargo,
                                 FrameCmpFilFecSitA, FrameCmpFilFecSitS})
        if (!f->Valida())
            return false;
    Lineas = LineasConsultaCobAnu(Criterios());
    return true;
}

QStringList ConsultaCobAnuComision(QWidget *parent)
{
    TFormCobAnuComConsulta f(parent);
    f.Limpia();
    if (ui::EjecutaModal(f) != QDialog::Accepted)
        return {};
    return f.Lineas;
}
