/*
 * Shows a client's figures in four small key/value lists inside a modal dialog.
 * MuestraResumenCliente builds the dialog, has Rellena copy the figures into it and then runs it.
 * The lists get their captions once, in the dialog's constructor, and Rellena writes the values by
 * row number, so the two must keep the same order. Nothing is calculated from the database here:
 * the counts and amounts come ready in TCifrasCliente.
 */
#include "clients/FormDlgCliGesResumen.h"

#include "clients/CifrasCliente.h"
#include "core/Moneda.h"
#include "platform/ui/Modal.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>

// The row count is fixed by the keys received. Headers, editing, selection and focus are all
// turned off, so the table behaves as a label panel.
TValueListEditor::TValueListEditor(const QStringList &claves, QWidget *parent)
    : QTableWidget(int(claves.size()), 2, parent)
{
    setHorizontalHeaderLabels({QStringLiteral("Clave"), QStringLiteral("Valor")});
    horizontalHeader()->setVisible(false);
    verticalHeader()->setVisible(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setStretchLastSection(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setColumnWidth(0, 120);
    for (int i = 0; i < claves.size(); ++i) {
        auto *k = new QTableWidgetItem(claves[i]);
        k->setBackground(palette().window());
        setItem(i, 0, k);
        // Every cell gets its item here, empty or not, which is why the other methods can call
        // item() on a valid row without testing for null.
        setItem(i, 1, new QTableWidgetItem);
    }
}

// Gives the first row with that exact text, or -1. The methods that take a key pass this result
// straight to their row versions, where -1 reads as an empty string and writes nothing.
int TValueListEditor::fila(const QString &clave) const
{
    for (int i = 0; i < rowCount(); ++i)
        if (item(i, 0)->text() == clave)
            return i;
    return -1;
}

QString TValueListEditor::Clave(int f) const
{
    return f >= 0 && f < rowCount() ? item(f, 0)->text() : QString();
}

// Unlike PonValor, it expects an existing row: f must lie between 0 and rowCount() - 1.
void TValueListEditor::PonClave(int f, const QString &clave)
{
    item(f, 0)->setText(clave);
}

QString TValueListEditor::Valor(const QString &clave) const
{
    return Valor(fila(clave));
}

QString TValueListEditor::Valor(int f) const
{
    return f >= 0 && f < rowCount() ? item(f, 1)->text() : QString();
}

void TValueListEditor::PonValor(const QString &clave, const QString &valor)
{
    PonValor(fila(clave), valor);
}

void TValueListEditor::PonValor(int f, const QString &valor)
{
    if (f >= 0 && f < rowCount())
        item(f, 1)->setText(valor);
}

// Blanks the second column only; the captions stay, so the list can be filled again.
void TValueListEditor::VaciaValores()
{
    for (int i = 0; i < rowCount(); ++i)
        item(i, 1)->setText(QString());
}

// Tall enough for all rows without scrolling: five rows of 20 pixels with a 1-pixel frame need
// 102. The headers are hidden and add nothing.
QSize TValueListEditor::sizeHint() const
{
    return {300, rowCount() * verticalHeader()->defaultSectionSize() + 2 * frameWidth()};
}

TFormDlgCliGesResumen::TFormDlgCliGesResumen(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormDlgCliGesResumen"));
    setWindowTitle(QStringLiteral("Resumen actual"));
    // The size is fixed from sizeHint(), so it is taken after the keys have set the number of
    // rows.
    auto lista = [this](const char *nombre, std::initializer_list<const char *> claves) {
        QStringList l;
        for (const char *c : claves)
            l << QString::fromUtf8(c);
        auto *v = new TValueListEditor(l, this);
        v->setObjectName(QString::fromLatin1(nombre));
        v->setFixedSize(v->sizeHint());
        return v;
    };
    ValueListEditorPol = lista(
        "ValueListEditorPol", {"Pólizas", "- Propuesta", "- Vigor", "- Suspendidas", "- Anuladas"});
    ValueListEditorRec =
        lista("ValueListEditorRec", {"Recibos", "- Pendientes", "- Cobr/Liqu", "- Anul/Baja"});
    ValueListEditorSin = lista("ValueListEditorSin", {"Siniestros", "- Abiertos", "- Cerrados"});
    ValueListEditorTes =
        lista("ValueListEditorTes", {"Tesorería", "- Pendiente", "- A cuenta", "- Saldo"});
    BitBtnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    BitBtnCancelar->setObjectName(QStringLiteral("BitBtnCancelar"));
    BitBtnCancelar->setToolTip(QStringLiteral("Cierra ventana de diálogo"));
    connect(BitBtnCancelar, &QPushButton::clicked, this, &QDialog::reject);

    auto *g = new QGridLayout(this);
    g->addWidget(ValueListEditorPol, 0, 0, Qt::AlignTop);
    g->addWidget(ValueListEditorRec, 0, 1, Qt::AlignTop);
    g->addWidget(ValueListEditorSin, 1, 0, Qt::AlignTop);
    g->addWidget(ValueListEditorTes, 1, 1, Qt::AlignTop);
    auto *b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(BitBtnCancelar);
    g->addLayout(b, 2, 0, 1, 2);
    g->setSizeConstraint(QLayout::SetFixedSize);
}

// Row 0 of each list is its heading and carries the total, except in the cash list, where it stays
// blank.
void TFormDlgCliGesResumen::Rellena(const TCifrasCliente &c)
{
    const int *n = c.Contador;
    auto num = [](int v) { return QString::number(v); };
    // A count and its amount share one cell, joined by " - ".
    auto par = [](int v, Money m) {
        return QString::number(v) + QStringLiteral(" - ") + FormateaEuros(m);
    };
    ValueListEditorPol->PonValor(0, num(c.Polizas()));
    // Relies on the four policy counters being consecutive from CntPropuestas, in the order of the
    // captions: proposal, in force, suspended, cancelled. Reordering either side would put figures
    // under the wrong caption.
    for (int i = 0; i < 4; ++i)
        ValueListEditorPol->PonValor(i + 1, num(n[CntPropuestas + i]));
    ValueListEditorRec->PonValor(0, num(c.Recibos()));
    ValueListEditorRec->PonValor(1, par(n[CntRecPendientes], c.TotalPendiente));
    // Two states share a row: 4 collected and 2 settled receipts show as 6, beside the single
    // collected total. Cancelled and written-off receipts are joined the same way below.
    ValueListEditorRec->PonValor(2, par(n[CntRecCobrados] + n[CntRecLiquidados], c.TotalCobrado));
    ValueListEditorRec->PonValor(3, par(n[CntRecAnulados] + n[CntRecBaja], c.TotalAnulado));
    ValueListEditorSin->PonValor(0, num(c.Siniestros()));
    ValueListEditorSin->PonValor(1, num(n[CntSinAbiertos]));
    ValueListEditorSin->PonValor(2, num(n[CntSinCerrados]));
    ValueListEditorTes->PonValor(0, QString());
    ValueListEditorTes->PonValor(1, FormateaEuros(c.SaldoPendiente));
    ValueListEditorTes->PonValor(2, FormateaEuros(c.ACuenta));
    ValueListEditorTes->PonValor(3, FormateaEuros(c.Tesoreria()));
}

// The dialog lives on the stack, so it is filled before being shown and disappears when the modal
// run ends.
void MuestraResumenCliente(QWidget *owner, const TCifrasCliente &c)
{
    TFormDlgCliGesResumen d(owner);
    d.Rellena(c);
    ui::EjecutaModal(d);
}
