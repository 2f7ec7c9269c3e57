/*
 * Edits one row of PolGar, new or existing, in a small modal dialog. The constructor fills both
 * lists and, for a code other than 0, loads the row; accepting runs Guarda, which inserts or
 * updates by that same code. The two functions at the end choose the mode by passing 0 for the
 * value that does not apply.
 */
#include "policies/FormPolGarModificar.h"

#include "core/DApp.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/ui/ErrorReport.h"
#include "reference/ValoresGarantia.h"
#include "ui/Modal.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormPolGarModificar::TFormPolGarModificar(int poliza, int codigo, QWidget *parent)
    : QDialog(parent), m_poliza(poliza), m_codigo(codigo)
{
    setObjectName(QStringLiteral("FormPolGarModificar"));
    setWindowTitle(QStringLiteral("Garantía"));
    auto *l = new QVBoxLayout(this);
    auto *f = new QFormLayout;
    ComboGarantia = new QComboBox(this);
    ComboGarantia->setObjectName(QStringLiteral("ComboGarantia"));
    ComboGarantia->setMinimumWidth(320);
    ComboValor = new QComboBox(this);
    ComboValor->setObjectName(QStringLiteral("ComboValor"));
    ComboValor->setEditable(true);
    ComboValor->setInsertPolicy(QComboBox::NoInsert);
    ComboValor->lineEdit()->setMaxLength(20);
    f->addRow(QStringLiteral("Garantía"), ComboGarantia);
    f->addRow(QStringLiteral("Valor"), ComboValor);
    l->addLayout(f);
    auto *b = new QHBoxLayout;
    b->addStretch();
    BitBtnAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    BitBtnAceptar->setDefault(true);
    BitBtnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    b->addWidget(BitBtnAceptar);
    b->addWidget(BitBtnCancelar);
    l->addLayout(b);
    // The dialog closes only when guarded reports that Guarda succeeded; after a failure it stays
    // open with what was typed.
    connect(BitBtnAceptar, &QPushButton::clicked, this, [this] {
        if (ui::guarded(this, [&] { Guarda(); }))
            accept();
    });
    connect(BitBtnCancelar, &QPushButton::clicked, this, &QDialog::reject);

    db::Database &base = DApp->Base();
    // The blank first entry carries a null value, so choosing it stores the row with a NULL
    // guarantee.
    ComboGarantia->addItem(QString(), QVariant());
    for (const auto &fila :
         base.select(QStringLiteral("SELECT Codigo, Garantia FROM Garantia ORDER BY Garantia"))
             .rows)
        ComboGarantia->addItem(fila.value(1).toString(), fila.value(0));
    // A missing list of values is reported; the value is then typed.
    ui::guarded(this, [&] { ComboValor->addItems(LeeValoresGarantia()); });
    // Filling an empty combo selects its first item. Without this a new row would start with that
    // value already written in it.
    ComboValor->setCurrentIndex(-1);
    if (m_codigo != 0) {
        const db::ResultSet r = base.select(
            QStringLiteral("SELECT Poliza, Garantia, Valor FROM PolGar WHERE Codigo = :c"),
            {{QStringLiteral("c"), m_codigo}});
        if (!r.rows.isEmpty()) {
            m_poliza = r.rows.first().value(0).toInt();
            const QVariant g = r.rows.first().value(1);
            // A NULL guarantee selects the blank entry at index 0; otherwise the entry is looked
            // up by its code, not by its name.
            ComboGarantia->setCurrentIndex(g.isNull() ? 0 : ComboGarantia->findData(g.toInt()));
            ComboValor->setEditText(r.rows.first().value(2).toString());
        }
    }
}

void TFormPolGarModificar::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    ComboGarantia->setFocus();
}

void TFormPolGarModificar::Guarda()
{
    const QVariant garantia = ComboGarantia->currentData();
    const QString texto = ComboValor->currentText().trimmed();
    // An empty or blank value is stored as NULL. The cut at 20 repeats the limit of the edit line.
    const QVariant valor = texto.isEmpty() ? QVariant() : QVariant(texto.left(20));
    db::Database &base = DApp->Base();
    // The insert takes the policy given to the constructor; the update leaves the row's policy as
    // it was.
    if (m_codigo == 0)
        base.exec(QStringLiteral("INSERT INTO PolGar (Poliza, Garantia, Valor) VALUES "
                                 "(:p, :g, :v)"),
                  {{QStringLiteral("p"), m_poliza},
                   {QStringLiteral("g"), garantia},
                   {QStringLiteral("v"), valor}});
    else
        base.exec(QStringLiteral("UPDATE PolGar SET Garantia = :g, Valor = :v WHERE Codigo = :c"),
                  {{QStringLiteral("g"), garantia},
                   {QStringLiteral("v"), valor},
                   {QStringLiteral("c"), m_codigo}});
}

void NuevaGarantiaPoliza(int poliza, QWidget *parent)
{
    TFormPolGarModificar d(poliza, 0, parent);
    ui::EjecutaModal(d);
}

void AbreGarantiaPoliza(int codigo, QWidget *parent)
{
    // The policy passed as 0 is replaced by the one read from the row.
    TFormPolGarModificar d(0, codigo, parent);
    ui::EjecutaModal(d);
}
