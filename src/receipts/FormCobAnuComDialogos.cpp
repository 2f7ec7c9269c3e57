/*
 * Implements three small dialogs that work on the current receipt of the collections batch. The
 * dates and commissions dialogs bind their edits straight to fields of the DataSource they
 * receive, so what they write stays in that dataset's record being edited, and nothing here posts
 * it. The commissions dialog also passes a written value through Recalcula, which works out the
 * four values of that side again and may carry on to the sub-agent's side. The third dialog
 * touches no data: its caller reads the two check boxes after it was accepted.
 */
#include "FormCobAnuComDialogos.h"

#include "core/Fechas.h"
#include "core/Moneda.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBEdit.h"
#include "receipts/CicloCobAnu.h"
#include "ui/IntroCampos.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace {

// The position is the side number used throughout, in EditFSit, Grupo and Edit as well, and the
// letter is the ending of the side's field names: side 1 has SitS, FSitS, PorS and so on.
const char *const kLados[] = {"A", "S", "C"};

// A side can be edited while it applies and is not settled.
bool ladoEditable(db::Dataset &ds, int lado)
{
    // An empty value means that the side does not apply. With L or B the side is locked; with
    // another value, such as P, it stays open to changes.
    const QString sit = ds.FieldByName(QStringLiteral("Sit") + kLados[lado]).AsString();
    return !sit.isEmpty() && sit != QLatin1String("L") && sit != QLatin1String("B");
}

} // namespace

// The dataset behind recibo must already be on a record, because the situations are read while the
// edits are being built.
TFormCobAnuComFecha::TFormCobAnuComFecha(db::DataSource *recibo, QWidget *owner)
    : QDialog(owner), m_ds(recibo)
{
    setObjectName(QStringLiteral("FormCobAnuComFecha"));
    setWindowTitle(QStringLiteral("Fechas de situación"));
    auto *lay = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    for (int l = 0; l < 3; ++l) {
        EditFSit[l] = new ui::DBEdit(recibo, QStringLiteral("FSit") + kLados[l]);
        EditFSit[l]->setMaximumWidth(110);
        FechaConIntro(EditFSit[l]);
        // Decided once, from the record current at this moment, so a dialog serves a single
        // receipt and has to be built anew for the next one.
        EditFSit[l]->setEnabled(ladoEditable(*recibo->dataset(), l));
        form->addRow(QStringLiteral("F. Sit. %1").arg(QLatin1String(kLados[l])), EditFSit[l]);
    }
    lay->addLayout(form);
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    BitBtnAce = new QPushButton(QStringLiteral("&Aceptar"));
    BitBtnAce->setAutoDefault(false);
    botones->addWidget(BitBtnAce);
    lay->addLayout(botones);
    connect(BitBtnAce, &QPushButton::clicked, this, [this] {
        // Edits of locked sides are skipped. The first refused commit leaves the dialog open, and
        // the dates committed before it stay in the record.
        for (ui::DBEdit *e : EditFSit)
            if (e->isEnabled() && !e->commit())
                return;
        accept();
    });
}

TFormCobAnuComComision::TFormCobAnuComComision(db::DataSource *recibo, QWidget *owner)
    : QDialog(owner), m_ds(recibo)
{
    setObjectName(QStringLiteral("FormCobAnuComComision"));
    setWindowTitle(QStringLiteral("Comisiones y retenciones"));
    auto *lay = new QVBoxLayout(this);
    const char *const titulos[] = {"Mediador", "Sub/Agente", "Cobrador"};
    // The order gives the campo numbers 0 to 3 that Recalcula casts to CampoComision, and rotulos
    // follows the same order.
    const char *const campos[] = {"Por", "Com", "Ret", "IR"};
    const char *const rotulos[] = {"% Com.", "Comisión", "% Ret.", "Retención"};
    auto *fila = new QHBoxLayout;
    for (int l = 0; l < 3; ++l) {
        Grupo[l] = new QGroupBox(QString::fromLatin1(titulos[l]));
        auto *form = new QFormLayout(Grupo[l]);
        for (int c = 0; c < 4; ++c) {
            Edit[l][c] = new ui::DBEdit(recibo, QString::fromLatin1(campos[c]) + kLados[l]);
            Edit[l][c]->setMaximumWidth(100);
            form->addRow(QString::fromUtf8(rotulos[c]), Edit[l][c]);
            // The position is captured by value, so an edit reports its own place: ComS calls
            // Recalcula(1, 1).
            connect(Edit[l][c], &ui::DBEdit::fieldWritten, this, [this, l, c] { Recalcula(l, c); });
        }
        // Disabling the group disables its four edits too, and so the accept loop below passes
        // over them.
        Grupo[l]->setEnabled(ladoEditable(*recibo->dataset(), l));
        fila->addWidget(Grupo[l]);
    }
    lay->addLayout(fila);
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    BitBtnAce = new QPushButton(QStringLiteral("&Aceptar"));
    BitBtnAce->setAutoDefault(false);
    botones->addWidget(BitBtnAce);
    lay->addLayout(botones);
    connect(BitBtnAce, &QPushButton::clicked, this, [this] {
        for (auto &g : Edit)
            for (ui::DBEdit *e : g)
                if (e->isEnabled() && !e->commit())
                    return;
        accept();
    });
}

void TFormCobAnuComComision::Recalcula(int lado, int campo)
{
    // A call that arrives while a calculation is writing its results is dropped, since it would
    // start from a half-updated side.
    if (m_calculando || lado < 0 || lado > 2 || campo < 0 || campo > 3)
        return;
    QScopedValueRollback<bool> guarda(m_calculando, true);
    db::Dataset &ds = *m_ds->dataset();
    // The record must be in edit mode before its fields are set; if that is not granted, nothing
    // is changed.
    if (!m_ds->Edit())
        return;
    auto f = [&](const QString &n) -> db::Field & { return ds.FieldByName(n); };
    auto dinero = [&](const char *n) { return f(QString::fromLatin1(n)).AsMoney(); };
    const QString s = QString::fromLatin1(kLados[lado]);
    // The commission base of the side.
    auto base = [&](const QString &codigo) {
        // C counts for side 1 alone: with CS = C and ComA = 12.00 the sub-agent's base is 12.00.
        // An unknown or empty code falls through to a zero base.
        if (codigo == QLatin1String("P"))
            return dinero("Prima");
        if (codigo == QLatin1String("N"))
            return MonedaAEuros(SumaEnMoneda(dinero("Prima"), dinero("Bonifica")));
        if (codigo == QLatin1String("T"))
            return dinero("Total");
        if (codigo == QLatin1String("C") && lado == 1)
            return dinero("ComA");
        return Money();
    };
    Money b;
    // The mediator's base code comes from CA and the sub-agent's from CS; the collector has no
    // code and works on Total.
    if (lado == 0)
        b = base(f(QStringLiteral("CA")).AsString());
    else if (lado == 1)
        b = base(f(QStringLiteral("CS")).AsString());
    else
        b = dinero("Total");
    // Filled by position as Por, Ret, Com, IR, which is not the order of the campo numbers.
    ComisionLado c{f("Por" + s).AsFloat(), f("Ret" + s).AsFloat(), f("Com" + s).AsMoney(),
                   f("IR" + s).AsMoney()};
    RecalculaComision(c, static_cast<CampoComision>(campo), b);
    f("Por" + s).SetAsFloat(c.por);
    f("Com" + s).SetAsMoney(c.com);
    f("Ret" + s).SetAsFloat(c.ret);
    f("IR" + s).SetAsMoney(c.ir);
    for (ui::DBEdit *e : Edit[lado])
        e->setModified(false);
    // A sub-agent paid on the broker's commission follows it.
    const QString sitS = f(QStringLiteral("SitS")).AsString();
    // Only campo 0 (Por) and 1 (Com) matter here, because a change of the withholding leaves ComA,
    // the sub-agent's base, as it was.
    if (lado == 0 && campo <= 1 && f(QStringLiteral("CS")).AsString() == QLatin1String("C") &&
        (sitS == QLatin1String("P") || sitS == QLatin1String("C") || sitS == QLatin1String("A"))) {
        // Lowered by hand, or the nested call would return at its own guard. It runs for side 1,
        // so it cannot cascade further.
        m_calculando = false;
        Recalcula(1, 0);
    }
}

TFormCobAnuComDuplicar::TFormCobAnuComDuplicar(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormCobAnuComDuplicar"));
    setWindowTitle(QStringLiteral("Facturar recibo devuelto compañía"));
    auto *lay = new QVBoxLayout(this);
    auto *texto = new QLabel(QStringLiteral(
        "Este proceso sólo es válido para recibos liquidados y cobrados por la compañía. Ejecute "
        "este comando para realizar las siguientes acciones:"));
    texto->setWordWrap(true);
    lay->addWidget(texto);
    lay->addWidget(
        new QLabel(QStringLiteral("1. Generar recibo devolución con importes en negativo.")));
    auto *dos = new QHBoxLayout;
    dos->addWidget(new QLabel(QStringLiteral("2.")));
    CheckBoxNuevo = new QCheckBox(QStringLiteral("Generar recibo para nuevo cobro."));
    CheckBoxNuevo->setChecked(true);
    dos->addWidget(CheckBoxNuevo);
    dos->addStretch();
    lay->addLayout(dos);
    CheckBoxAbrir = new QCheckBox(QStringLiteral("Abrir recibo al terminar"));
    CheckBoxAbrir->setChecked(true);
    lay->addWidget(CheckBoxAbrir);
    // A disabled box keeps its tick, so whoever reads CheckBoxAbrir must also look at whether a
    // new receipt came out.
    connect(CheckBoxNuevo, &QCheckBox::toggled, CheckBoxAbrir, &QWidget::setEnabled);
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    BitBtnGen = new QPushButton(QStringLiteral("&Generar"));
    BitBtnCer = new QPushButton(QStringLiteral("&Cerrar"));
    botones->addWidget(BitBtnGen);
    botones->addWidget(BitBtnCer);
    lay->addLayout(botones);
    connect(BitBtnGen, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtnCer, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(460);
}
