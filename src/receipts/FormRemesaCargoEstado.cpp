/*
 * Reads one bank charge from RecBanD, lets the user mark it as collected or returned, and hands
 * the choice to TRemesa, which stores it. The constructor builds the fields and loads the charge,
 * and BAceptar runs Aceptar, which checks the input before it calls CambiaEstadoCargo. The three
 * fields hold the state between those two steps, so Aceptar works from what is on screen and not
 * from the row read at the start.
 */
#include "FormRemesaCargoEstado.h"

#include "accounting/core/DCnt.h"
#include "core/DApp.h"
#include "core/Moneda.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/FieldRow.h"
#include "platform/ui/HourglassGuard.h"
#include "receipts/Remesa.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormRemesaCargoEstado::TFormRemesaCargoEstado(QWidget *owner, int recibo, int cargo)
    : QDialog(owner), m_cargo(cargo)
{
    Q_UNUSED(recibo);
    setObjectName(QStringLiteral("FormRemesaCargoEstado"));
    setWindowTitle(QStringLiteral("Estado cargo remesa banco"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto *v = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    v->addLayout(g);
    ComboEstado = new QComboBox;
    ComboEstado->addItems({QString(), QStringLiteral("Cobrado"), QStringLiteral("Devuelto")});
    EditFecha = new QLineEdit;
    EditFecha->setInputMask(QStringLiteral("99/99/0000;_"));
    ui::fitToMask(EditFecha);
    EditGastos = new QLineEdit;
    EditGastos->setMaximumWidth(100);
    EditGastos->setAlignment(Qt::AlignRight);
    g->addWidget(new QLabel(QStringLiteral("Estado")), 0, 0);
    g->addWidget(ComboEstado, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Fecha devuelto")), 1, 0);
    g->addWidget(EditFecha, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Gastos")), 2, 0);
    g->addWidget(EditGastos, 2, 1);
    auto *b = new QHBoxLayout;
    b->addStretch();
    BAceptar = new QPushButton(QStringLiteral("&Aceptar"));
    BCancelar = new QPushButton(QStringLiteral("&Cancelar"));
    BCancelar->setToolTip(
        QStringLiteral("Cierra ventana de diálogo y cancela los cambios realizados"));
    b->addWidget(BAceptar);
    b->addWidget(BCancelar);
    v->addLayout(b);

    const db::ResultSet rs = DApp->Base().select(
        QStringLiteral("SELECT Sit, FecDev, ImpDev FROM RecBanD WHERE Codigo = :c"),
        {{QStringLiteral(":c"), cargo}});
    // With no such row the dialog still opens with blank fields, and Valido() tells the caller so.
    m_existe = !rs.rows.isEmpty();
    if (m_existe) {
        const QString sit = rs.rows[0].value(0).toString();
        // The indexes follow the order of addItems: C is 1, D is 2, and any other stored value
        // shows the blank entry.
        ComboEstado->setCurrentIndex(sit == QLatin1String("C")   ? 1
                                     : sit == QLatin1String("D") ? 2
                                                                 : 0);
        const QDate f = rs.rows[0].value(1).toDate();
        EditFecha->setText(f.isValid() ? f.toString(QStringLiteral("dd/MM/yyyy")) : QString());
        // The euro sign and the thousands dots are stripped so that the box holds a plain editable
        // number: 1.234,50 € becomes 1234,50.
        EditGastos->setText(
            FormateaEuros(rs.money(0, 2)).remove(QStringLiteral(" €")).remove(QLatin1Char('.')));
    }
    // The activated signal comes from the user's choice only, so loading the stored state above
    // does not touch the date. A return without a valid date gets today's, a date already typed is
    // kept, and a collected charge has none.
    connect(ComboEstado, &QComboBox::activated, this, [this](int i) {
        if (i == 2 && !QDate::fromString(EditFecha->text(), QStringLiteral("dd/MM/yyyy")).isValid())
            EditFecha->setText(Hoy.toString(QStringLiteral("dd/MM/yyyy")));
        if (i == 1)
            EditFecha->clear();
    });
    connect(BAceptar, &QPushButton::clicked, this, [this] {
        ui::guarded(this, [&] { Aceptar(); });
        accept();
    });
    connect(BCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFormRemesaCargoEstado::Aceptar()
{
    const int i = ComboEstado->currentIndex();
    // The blank entry is not a state that can be stored, so it ends here before anything is
    // written.
    if (i != 1 && i != 2)
        return false;
    Money gastos;
    // An empty box leaves the charges at zero. Otherwise Money::parse is tried only when
    // LeeImporte has refused the text, and the error shows when both fail.
    if (!EditGastos->text().trimmed().isEmpty() &&
        !LeeImporte(EditGastos->text().trimmed(), &gastos) &&
        !Money::parse(EditGastos->text().trimmed(), &gastos)) {
        ui::error(QStringLiteral("Importe no válido."), this);
        return false;
    }
    ui::HourglassGuard reloj;
    TRemesa r(DApp->Base(), DCnt);
    r.hoy = Hoy;
    // An empty or incomplete date reaches CambiaEstadoCargo as an invalid QDate, which is the
    // normal case for a collected charge.
    return r.CambiaEstadoCargo(m_cargo, i == 1 ? QStringLiteral("C") : QStringLiteral("D"),
                               QDate::fromString(EditFecha->text(), QStringLiteral("dd/MM/yyyy")),
                               gastos.roundedCents());
}
