/*
 * Runs the dialog that replaces one policy with a new one. The constructor builds the form around
 * a scratch policy row, through which the insurer and product pickers exchange their codes, and
 * lists the old policy's documents to be ticked. Accepting gathers the entries into a
 * DatosReemplazo, has them checked and then carries out the replacement; only when that succeeds
 * is the new policy opened and the dialog closed. A failure at either step leaves the dialog open
 * with what was typed.
 */
#include "policies/FormDlgPolReemplazo.h"

#include "core/DApp.h"
#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "policies/FormPoliza.h"
#include "policies/ReemplazoPoliza.h"
#include "ui/FrameDBLookupComboBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// Returned by reference so that a caller can put another function in place of the default, which
// opens the new policy in a modal window. The one function serves every instance of the dialog.
std::function<void(int)> &TFormDlgPolReemplazo::AbreNueva()
{
    static std::function<void(int)> f = [](int codigo) { AbrePolizaModal(codigo); };
    return f;
}

TFormDlgPolReemplazo::TFormDlgPolReemplazo(int anterior, QWidget *parent)
    : QDialog(parent), m_anterior(anterior)
{
    setObjectName(QStringLiteral("FormDlgPolReemplazo"));
    setWindowTitle(QStringLiteral("Reemplazo de póliza"));
    // The insurer and product pickers edit a row of their own that is never saved.
    m_pol = std::make_unique<db::Table>(&DApp->Base(), QStringLiteral("Poliza"));
    m_pol->SetIndexFieldNames(QStringLiteral("Codigo"));
    // The lower bound is above the upper one, so no Codigo falls in the range and the table opens
    // without loading existing policies; the inserted row is the only one the pickers see.
    m_pol->SetRange({1}, {0});
    m_pol->SetLockRecords(false);
    m_ds = new db::DataSource(m_pol.get(), this);
    m_pol->Open();
    m_pol->Insert();
    // Both codes are set to 0, meaning not chosen yet, before OnChange is assigned: the handler
    // uses FrameRamo, which is created further down.
    m_pol->FieldByName(QStringLiteral("Compania")).SetAsInteger(0);
    m_pol->FieldByName(QStringLiteral("Ramo")).SetAsInteger(0);
    m_pol->FieldByName(QStringLiteral("Compania")).OnChange = [this](db::Field &) {
        // A product belongs to an insurer, so the one chosen earlier is dropped before the list is
        // narrowed. Choosing insurer 12 leaves Ramo at 0 and the filter "Compania = 12 And Estado
        // ='A'".
        m_pol->FieldByName(QStringLiteral("Ramo")).SetAsInteger(0);
        FrameRamo->EstableceFiltro(
            QStringLiteral("Compania = ") +
            QString::number(m_pol->FieldByName(QStringLiteral("Compania")).AsInteger()) +
            QStringLiteral(" And Estado ='A'"));
    };

    auto *l = new QVBoxLayout(this);
    auto *h = new QHBoxLayout;
    l->addLayout(h);
    auto *izq = new QGroupBox(QStringLiteral("Póliza reemplazada"), this);
    auto *li = new QVBoxLayout(izq);
    LabelAnterior = new QLabel(izq);
    LabelAnterior->setObjectName(QStringLiteral("LabelAnterior"));
    LabelAnterior->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    li->addWidget(LabelAnterior);
    h->addWidget(izq, 1);

    auto *der = new QGroupBox(QStringLiteral("Póliza nueva"), this);
    auto *fd = new QFormLayout(der);
    EditPoliza = new QLineEdit(der);
    EditPoliza->setMaxLength(18);
    fd->addRow(QStringLiteral("Nº póliza nuevo"), EditPoliza);
    FrameCompania = new TFrameDBLookupComboBox(der);
    FrameCompania->Configura(
        m_ds, QStringLiteral("Compania"), QStringLiteral("Compania"), QStringLiteral("Compañía"),
        QStringLiteral("Codigo"),
        {QStringLiteral("Compania"), QStringLiteral("Codigo"), QStringLiteral("Cif"),
         QStringLiteral("Estado")},
        {QStringLiteral("Compania"), QStringLiteral("Codigo"), QStringLiteral("Cif")});
    FrameCompania->EstableceFiltro(QStringLiteral("Estado = 'A'"));
    fd->addRow(FrameCompania);
    FrameRamo = new TFrameDBLookupComboBox(der);
    FrameRamo->Configura(m_ds, QStringLiteral("Ramo"), QStringLiteral("Ramo"),
                         QStringLiteral("Producto"), QStringLiteral("Codigo"),
                         {QStringLiteral("Ramo"), QStringLiteral("Grupo"), QStringLiteral("Tipo"),
                          QStringLiteral("Compania"), QStringLiteral("Estado"),
                          QStringLiteral("Codigo")},
                         {QStringLiteral("Ramo"), QStringLiteral("Grupo"), QStringLiteral("Tipo")});
    // Same filter the handler above would build for insurer 0; it has to be set by hand because
    // the handler runs only on a later change.
    FrameRamo->EstableceFiltro(QStringLiteral("Compania = 0 And Estado ='A'"));
    fd->addRow(FrameRamo);
    DateEditAlta = new QDateEdit(QDate::currentDate(), der);
    DateEditAlta->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DateEditAlta->setCalendarPopup(true);
    fd->addRow(QStringLiteral("Fecha de alta nueva"), DateEditAlta);
    ComboBoxForPago = new QComboBox(der);
    // The first pair states the type, which the bare braces after it take on. The name is what the
    // user sees; the letter travels as the item's data and is what Acepta reads.
    for (const auto &[n, c] : {std::pair{"Anual", "A"},
                               {"Semestral", "S"},
                               {"Cuatrimestral", "C"},
                               {"Trimestral", "T"},
                               {"Bimestral", "B"},
                               {"Mensual", "M"},
                               {"Único", "U"}})
        ComboBoxForPago->addItem(QString::fromUtf8(n), QString::fromLatin1(c));
    fd->addRow(QStringLiteral("Pago nueva"), ComboBoxForPago);
    CheckBoxAnuPol = new QCheckBox(QStringLiteral("Anular póliza reemplazada"), der);
    fd->addRow(CheckBoxAnuPol);
    EditDetalle = new QLineEdit(der);
    EditDetalle->setMaxLength(80);
    // Matches the unticked check box at the start; the connection below keeps the two in step from
    // then on.
    EditDetalle->setEnabled(false);
    fd->addRow(QStringLiteral("Detalle anulación"), EditDetalle);
    connect(CheckBoxAnuPol, &QCheckBox::toggled, EditDetalle, &QWidget::setEnabled);
    h->addWidget(der, 1);

    l->addWidget(new QLabel(
        QStringLiteral("Documentación. Marque los documentos a copiar en la nueva póliza."), this));
    ListaDocumentos = new QListWidget(this);
    ListaDocumentos->setMaximumHeight(110);
    const db::ResultSet docs = DApp->Base().select(
        QStringLiteral("SELECT IDDocumento, Documento FROM tblDocumento WHERE "
                       "IDDocumentoEnlace = 8 AND IDEnlace = :c ORDER BY IDDocumento"),
        {{QStringLiteral("c"), anterior}});
    for (const auto &f : docs.rows) {
        // Passing the list to the constructor adds the item to it and gives the list its
        // ownership.
        auto *it = new QListWidgetItem(f[0].toString() + QStringLiteral("  ") + f[1].toString(),
                                       ListaDocumentos);
        // The document's id is kept apart from the visible text, so Acepta need not parse it back.
        // Items start ticked: a document is copied unless the user unticks it.
        it->setData(Qt::UserRole, f[0].toInt());
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Checked);
    }
    l->addWidget(ListaDocumentos);

    auto *botones = new QHBoxLayout;
    botones->addStretch();
    BitBtnAce = new QPushButton(QStringLiteral("&Aceptar"), this);
    BitBtnAce->setToolTip(QStringLiteral("Cierra ventana de diálogo y realiza reemplazo"));
    BitBtnCan = new QPushButton(QStringLiteral("&Cancelar"), this);
    BitBtnCan->setToolTip(QStringLiteral("Cierra ventana de diálogo"));
    botones->addWidget(BitBtnAce);
    botones->addWidget(BitBtnCan);
    l->addLayout(botones);
    connect(BitBtnAce, &QPushButton::clicked, this, [this] {
        // m_nueva is valid only once Acepta has returned true. The new policy is opened before
        // accept(), so the dialog is still there while that call lasts.
        if (Acepta()) {
            AbreNueva()(m_nueva);
            accept();
        }
    });
    connect(BitBtnCan, &QPushButton::clicked, this, &QDialog::reject);
    MuestraAnterior();
    resize(820, 440);
}

TFormDlgPolReemplazo::~TFormDlgPolReemplazo()
{
    // The pickers are child widgets and still exist here, since the base class deletes them after
    // this body. Silencing the data source keeps the cancel and close below from reaching them
    // through its signals.
    if (m_ds)
        m_ds->blockSignals(true);
    if (m_pol && m_pol->Active()) {
        // The row inserted by the constructor is normally still being edited; cancelling discards
        // it instead of leaving it pending when the table closes.
        if (m_pol->Editing())
            m_pol->Cancel();
        m_pol->Close();
    }
}

void TFormDlgPolReemplazo::MuestraAnterior()
{
    // The joins are inner ones, so a policy lacking its insurer, holder, product or insured asset
    // gives no row and the label stays blank. The values are read below by position: a change in
    // the order of the columns must be made in both places.
    const db::ResultSet r = DApp->Base().select(
        QStringLiteral("SELECT p.Poliza, c.Compania, r.Ramo, t.Nif, t.Cliente, pa.MatRef, "
                       "pa.Patrimonio FROM Poliza p "
                       "INNER JOIN Patrimo pa ON pa.IDPatrimonio = p.IDPatrimonio "
                       "INNER JOIN Compania c ON c.Codigo = p.Compania "
                       "INNER JOIN Cliente t ON t.Codigo = p.Tomador "
                       "INNER JOIN Ramo r ON r.Codigo = p.Ramo WHERE p.Codigo = :c"),
        {{QStringLiteral("c"), m_anterior}});
    if (r.rows.isEmpty()) {
        LabelAnterior->clear();
        return;
    }
    const auto &f = r.rows.first();
    LabelAnterior->setText(QStringLiteral("Nº póliza anterior: ") + f[0].toString() +
                           QStringLiteral("\nCompañía: ") + f[1].toString() +
                           QStringLiteral("\nProducto: ") + f[2].toString() +
                           QStringLiteral("\nTomador: ") + f[3].toString() + QLatin1Char(' ') +
                           f[4].toString() + QStringLiteral("\nPatrimonio/Riesgo asegurado: ") +
                           f[5].toString() + QLatin1Char(' ') + f[6].toString());
}

bool TFormDlgPolReemplazo::Acepta()
{
    DatosReemplazo d;
    d.anterior = m_anterior;
    d.poliza = EditPoliza->text();
    // Insurer and product come from the scratch row, not from the widgets, because the pickers
    // write their choice there.
    d.compania = m_pol->FieldByName(QStringLiteral("Compania")).AsInteger();
    d.ramo = m_pol->FieldByName(QStringLiteral("Ramo")).AsInteger();
    d.fecAlta = DateEditAlta->date();
    d.forPago = ComboBoxForPago->currentData().toString();
    d.anular = CheckBoxAnuPol->isChecked();
    // Read even when the check box is off, as a disabled field keeps its text; d.anular is what
    // says whether the old policy is to be cancelled.
    d.detalleAnula = EditDetalle->text();
    for (int i = 0; i < ListaDocumentos->count(); ++i)
        if (ListaDocumentos->item(i)->checkState() == Qt::Checked)
            d.documentos << ListaDocumentos->item(i)->data(Qt::UserRole).toInt();
    const QString falta = CompruebaDatosReemplazo(d);
    if (!falta.isEmpty()) {
        ui::error(falta, this);
        // The focus goes to the first entry missing, in form order: with a number typed and
        // insurer 0 it lands on the insurer. Whatever else the check objects to ends at the
        // product.
        if (d.poliza.trimmed().isEmpty())
            EditPoliza->setFocus();
        else if (d.compania == 0)
            FrameCompania->Enfoca();
        else
            FrameRamo->Enfoca();
        return false;
    }
    ResultadoReemplazo r;
    // The result comes out through the captured r. When the guarded call fails, m_nueva is left as
    // it was and the click handler neither opens a policy nor closes the dialog.
    if (!ui::guarded(this, [&] { r = ReemplazaPoliza(d); }))
        return false;
    m_nueva = r.nueva;
    // By now the replacement is done, so files that could not be copied bring only a warning, with
    // one per line, and the method still returns true.
    if (!r.archivosFallidos.isEmpty())
        ui::message(ui::Icon::Warning,
                    QStringLiteral("No se han podido copiar algunos documentos a la nueva póliza."),
                    ui::Ok, this, {}, r.archivosFallidos.join(QLatin1Char('\n')));
    return true;
}
