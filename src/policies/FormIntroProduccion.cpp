/*
 * Turns proposals into policies in force from a single window: search, correct the fields, save,
 * and go back to the search box. The policy table drives everything; its guarantee and premium
 * rows follow it as master and detail and wait in a cache until the policy is saved. Starting an
 * edit on a detail row first puts the policy into edit, and that stamps it as in force and marks
 * it for the receipt generation. Posted premium rows flow back into the policy's amounts, its
 * total and the commission shown. Searching, closing and opening the policy window first settle an
 * edit in progress.
 */
#include "policies/FormIntroProduccion.h"

#include "core/Acciones.h"
#include "core/Anfitrion.h"
#include "core/Ayuda.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Fechas.h"
#include "core/Moneda.h"
#include "core/Permisos.h"
#include "core/Registros.h"
#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "platform/db/LookupField.h"
#include "platform/db/Table.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/FieldRow.h"
#include "policies/FormPoliza.h"
#include "receipts/MotorRecibo.h"
#include "reference/FormGarantia.h"
#include "reference/ValoresGarantia.h"
#include "ui/FormRegistro.h"
#include "ui/IntroCampos.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

// A QPointer goes back to null when the window deletes itself on closing, so a later opening
// cannot reach a dead object.
QPointer<TFormIntroProduccion> FormIntroProduccion;

namespace {

constexpr int kArea = 29;

int entero(const db::Dataset &ds, const char *c)
{
    return ds.FieldByName(QString::fromLatin1(c)).AsInteger();
}
Money dinero(const db::Dataset &ds, const char *c)
{
    return ds.FieldByName(QString::fromLatin1(c)).AsMoney();
}

} // namespace

TFormIntroProduccion::TFormIntroProduccion(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("FormIntroProduccion"));
    setWindowTitle(QStringLiteral("Introducir Producción"));
    // Closing deletes the window, so the destructor runs after each accepted close and not just at
    // program end.
    setAttribute(Qt::WA_DeleteOnClose);
    db::Database *base = &DApp->Base();
    tPol = std::make_unique<db::Table>(base, QStringLiteral("Poliza"));
    tPol->SetIndexFieldNames(QStringLiteral("Codigo"));
    // The holder's name and the insured object's plate and name come with the grid's rows.
    db::AddLookupField(*tPol, {QStringLiteral("TomadorNombre"), db::FieldType::String, 60},
                       {QStringLiteral("Tomador"), QStringLiteral("Cliente"),
                        QStringLiteral("Codigo"), QStringLiteral("Cliente")});
    db::AddLookupField(*tPol, {QStringLiteral("MatRefPat"), db::FieldType::String, 20},
                       {QStringLiteral("IDPatrimonio"), QStringLiteral("Patrimo"),
                        QStringLiteral("IDPatrimonio"), QStringLiteral("MatRef")});
    db::AddLookupField(*tPol, {QStringLiteral("Riesgo"), db::FieldType::String, 60},
                       {QStringLiteral("IDPatrimonio"), QStringLiteral("Patrimo"),
                        QStringLiteral("IDPatrimonio"), QStringLiteral("Patrimonio")});
    dsPol = new db::DataSource(tPol.get(), this);
    // Builds a table whose rows are those with Poliza equal to the current policy's Codigo. It
    // relies on dsPol, so the policy table and its source must exist first.
    auto detalle = [&](const char *tabla) {
        auto t = std::make_unique<db::Table>(base, QString::fromLatin1(tabla));
        t->SetIndexFieldNames(QStringLiteral("Poliza"));
        t->SetMasterSource(dsPol, QStringLiteral("Codigo"), QStringLiteral("Poliza"));
        // Posted detail rows stay in memory until Guardar applies them, which lets Cancelar drop
        // them together with the policy's own changes.
        t->SetCachedUpdates(true);
        return t;
    };
    tGar = detalle("PolGar");
    db::AddLookupField(*tGar, {QStringLiteral("GarantiaNombre"), db::FieldType::String, 80},
                       {QStringLiteral("Garantia"), QStringLiteral("Garantia"),
                        QStringLiteral("Codigo"), QStringLiteral("Garantia")});
    tPri = detalle("PolPri");
    db::AddLookupField(*tPri, {QStringLiteral("PrimaNombre"), db::FieldType::String, 30},
                       {QStringLiteral("Prima"), QStringLiteral("Prima"), QStringLiteral("Codigo"),
                        QStringLiteral("Prima")});
    // The rules and the widgets use all three tables and dsPol, so both calls come after those are
    // created. They also come before the tables open, so handlers and connections are in place
    // from the first row.
    reglas();
    construye();
    // The master opens before its details, which take their rows from its current Codigo.
    tPol->Open();
    tPol->FieldByName(QStringLiteral("Bon")).SetDisplayFormat(QStringLiteral("0 %"));
    tGar->Open();
    tPri->Open();
    // Until tPri is open CalculaComision just blanks the labels, so this call after the last Open
    // fills them for the first policy.
    CalculaComision();
}

TFormIntroProduccion::~TFormIntroProduccion()
{
    // The data sources are child objects and outlive the tables freed below. Blocking their
    // signals keeps the handlers connected in construye from running against tables that are half
    // gone.
    for (db::DataSource *s : findChildren<db::DataSource *>())
        s->blockSignals(true);
    // The details go before the policy table they are linked to.
    tGar.reset();
    tPri.reset();
    tPol.reset();
}

// Installs the table handlers that keep the three tables in step. The chain for a premium row is:
// its edit starts the policy's edit, the policy checks its dates and stamps itself, and the row's
// post then rewrites Prima and Bonifica, which in turn recalculates Total.
void TFormIntroProduccion::reglas()
{
    // Throwing before the edit begins leaves the row in browse state, so the stamps of AfterEdit
    // are not applied. Since detail edits start the policy's edit, the same check stands in their
    // way too.
    tPol->BeforeEdit = [](db::Dataset &ds) {
        if (ds.FieldByName(QStringLiteral("EfeRecibo")).AsDate() !=
            ds.FieldByName(QStringLiteral("FecAlta")).AsDate())
            throw db::Error(
                QStringLiteral("Error: Fecha de alta NO igual a fecha efecto recibo. Corregir."));
    };
    // The change from proposal to policy in force happens on entering edit, not on saving.
    // Cancelling the edit is therefore what keeps a proposal a proposal.
    tPol->AfterEdit = [](db::Dataset &ds) {
        ds.FieldByName(QStringLiteral("FecCargo")).SetAsDate(QDate::currentDate());
        ds.FieldByName(QStringLiteral("GenRec")).SetAsBoolean(true);
        ds.FieldByName(QStringLiteral("Sit")).SetAsString(QStringLiteral("V"));
    };
    // Bonifica is added with its own sign, so a discount has to be negative: 100 premium, -10, 2
    // Consorcio, 8 Impuesto and 0 RecExt give 100. With a zero premium Total is left as it stands,
    // so a total typed alone survives.
    auto total = [](db::Field &f) {
        db::Dataset &ds = f.dataset();
        if (dinero(ds, "Prima").isZero())
            return;
        ds.FieldByName(QStringLiteral("Total"))
            .SetAsMoney(dinero(ds, "Prima") + dinero(ds, "Bonifica") + dinero(ds, "Consorcio") +
                        dinero(ds, "Impuesto") + dinero(ds, "RecExt"));
    };
    for (const char *c : {"Prima", "Bonifica", "Impuesto", "Consorcio", "RecExt"})
        tPol->FieldByName(QString::fromLatin1(c)).OnChange = total;
    // Needs both the payment form and the effect date; while one is missing the due date stays as
    // it was. A due date typed by hand lasts until either of the two changes again, because this
    // handler then overwrites it.
    auto vencimiento = [](db::Field &f) {
        db::Dataset &ds = f.dataset();
        const QString forPago = ds.FieldByName(QStringLiteral("ForPago")).AsString();
        const QDate efecto = ds.FieldByName(QStringLiteral("EfeRecibo")).AsDate();
        if (!forPago.isEmpty() && efecto.isValid())
            ds.FieldByName(QStringLiteral("VtoRecibo"))
                .SetAsDate(SiguienteVencimiento(forPago.at(0), efecto));
    };
    tPol->FieldByName(QStringLiteral("EfeRecibo")).OnChange = vencimiento;
    tPol->FieldByName(QStringLiteral("ForPago")).OnChange = vencimiento;
    // Detail changes already posted to the cache would otherwise remain after the policy's edit
    // was cancelled.
    tPol->AfterCancel = [this](db::Dataset &) {
        tGar->CancelUpdates();
        tPri->CancelUpdates();
    };

    // The detail rows are saved or dropped with the policy.
    auto editaPoliza = [this](db::Dataset &) {
        if (!tPol->Editing())
            tPol->Edit();
    };
    tGar->BeforeInsert = editaPoliza;
    tGar->BeforeEdit = editaPoliza;
    tGar->BeforeDelete = editaPoliza;
    // The breakdown keeps its rows; one row alone is the premium itself.
    tPri->BeforeInsert = [](db::Dataset &) { throw db::Abort{}; };
    // The set of breakdown rows is fixed here: they can have their amounts changed but cannot be
    // added or removed in this window.
    tPri->BeforeDelete = [](db::Dataset &) { throw db::Abort{}; };
    tPri->BeforeEdit = [this](db::Dataset &ds) {
        if (ds.RecordCount() < 2)
            throw db::Abort{};
        if (!tPol->Editing())
            tPol->Edit();
    };
    // The policy's amounts are the sums of the breakdown: rows of 80 and 20 make Prima 100. This
    // writes to policy fields, so the policy must still be in edit when a premium row is posted.
    tPri->AfterPost = [this](db::Dataset &ds) {
        tPol->FieldByName(QStringLiteral("Prima"))
            .SetAsMoney(ds.SumMoney(QStringLiteral("Importe")));
        tPol->FieldByName(QStringLiteral("Bonifica"))
            .SetAsMoney(ds.SumMoney(QStringLiteral("Bonifica")));
    };
}

// Builds the widgets from top to bottom and connects the signals last, when the widgets their
// handlers touch already exist.
void TFormIntroProduccion::construye()
{
    auto *v = new QVBoxLayout(this);
    auto *bus = new QHBoxLayout;
    ComboBoxBus = new QComboBox(this);
    ComboBoxBus->setObjectName(QStringLiteral("ComboBoxBus"));
    ComboBoxBus->addItems({QStringLiteral("Nº Propuesta"), QStringLiteral("Tomador")});
    ComboBoxBus->setCurrentIndex(1);
    EditBus = new QLineEdit(this);
    EditBus->setObjectName(QStringLiteral("EditBus"));
    bus->addWidget(ComboBoxBus);
    bus->addWidget(EditBus, 1);
    v->addLayout(bus);
    // A blank search is ignored. Errors thrown by Busca, such as a number that does not parse, are
    // caught by ui::guarded.
    connect(EditBus, &QLineEdit::returnPressed, this, [this] {
        if (!EditBus->text().trimmed().isEmpty())
            ui::guarded(this, [&] { Busca(); });
    });

    DBGridPol = new ui::DBGrid(dsPol);
    DBGridPol->setObjectName(QStringLiteral("DBGridPol"));
    // The list is for choosing a policy; its fields are edited in the boxes below.
    DBGridPol->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridPol->setColumns({{QStringLiteral("Codigo"), QStringLiteral("Nº Pr."), 60},
                           {QStringLiteral("Clase"), QStringLiteral("C"), 25},
                           {QStringLiteral("FecAlta"), QStringLiteral("F. Alta"), 80},
                           {QStringLiteral("TomadorNombre"), QStringLiteral("Tomador"), 200},
                           {QStringLiteral("MatRefPat"), QStringLiteral("Matr. / Ref."), 90},
                           {QStringLiteral("Riesgo"), QStringLiteral("Riesgo"), 160},
                           {QStringLiteral("Sit"), QStringLiteral("S"), 25}});
    DBGridPol->setMaximumHeight(130);
    v->addWidget(DBGridPol);

    auto *datos = new QGroupBox(this);
    auto *g = new QGridLayout(datos);
    DBEditPoliza =
        ui::addEditRow(g, 0, QStringLiteral("Póliza Nº"), dsPol, QStringLiteral("Poliza"), 0, 0, 3);
    DBEditPoliza->setObjectName(QStringLiteral("DBEditPoliza"));
    // Enter in a date opens the date picker, in an amount the calculator.
    auto fecha = [&](int fila, const char *rotulo, const char *campo, int col) {
        ui::DBEdit *e = ui::addEditRow(g, fila, QString::fromUtf8(rotulo), dsPol,
                                       QString::fromLatin1(campo), 0, col);
        e->setObjectName(QStringLiteral("DBEdit") + QString::fromLatin1(campo));
        FechaConIntro(e);
    };
    fecha(0, "F. Cargo", "FecCargo", 4);
    ui::addEditRow(g, 1, QStringLiteral("Nº Rbo. Cía."), dsPol, QStringLiteral("RecCia"), 0, 0);
    fecha(1, "Efecto", "EfeRecibo", 2);
    fecha(1, "Vto", "VtoRecibo", 4);
    auto *sit = new ui::DBComboBox(dsPol, QStringLiteral("Sit"), datos);
    sit->setItems({QStringLiteral("P"), QStringLiteral("V"), QStringLiteral("A")});
    ui::addFieldRow(g, 2, QStringLiteral("Sit."), sit, 0);
    auto *forPago = new ui::DBComboBox(dsPol, QStringLiteral("ForPago"), datos);
    forPago->setItems({QStringLiteral("A"), QStringLiteral("S"), QStringLiteral("C"),
                       QStringLiteral("T"), QStringLiteral("B"), QStringLiteral("M"),
                       QStringLiteral("U")});
    ui::addFieldRow(g, 2, QStringLiteral("F. P."), forPago, 2);
    g->addWidget(
        new ui::DBCheckBox(QStringLiteral("Aviso c."), dsPol, QStringLiteral("AviCobro"), datos), 2,
        5);
    // The bonus-malus levels of the policy's product, with their commission and percentage.
    ComboNBM = new TComboBusqueda(dsPol, QStringLiteral("NBM"), QStringLiteral("NBM"),
                                  QStringLiteral("Codigo"), QStringLiteral("Nivel"), datos);
    ComboNBM->setObjectName(QStringLiteral("ComboNBM"));
    ComboNBM->setColumnasLista({{QStringLiteral("Com"), QStringLiteral("0.00 %")},
                                {QStringLiteral("Por"), QStringLiteral("0 %")}});
    // The filter gives Escape its meaning of clearing the level; see eventFilter.
    ComboNBM->installEventFilter(this);
    ui::addFieldRow(g, 3, QStringLiteral("Niv. B/M"), ComboNBM, 0);
    ui::addEditRow(g, 3, QStringLiteral("Bon. %"), dsPol, QStringLiteral("Bon"), 6, 2);
    // Each label and edit take two grid columns, so three pairs fit in a row: Prima, Bonifica and
    // Impuesto on row 4, RecExt, Consorcio and Total on row 5, Comision alone on row 6. An eighth
    // field would still fit on row 6, but a tenth would run into the product label on row 7.
    int fila = 4, col = 0;
    for (const auto &[campo, rotulo] :
         {std::pair{"Prima", "Prima &Neta"}, std::pair{"Bonifica", "Bonificación"},
          std::pair{"Impuesto", "Impuestos"}, std::pair{"RecExt", "Rec. Ext. / IPS"},
          std::pair{"Consorcio", "Consorcio"}, std::pair{"Total", "Total"},
          std::pair{"Comision", "Co&misión"}}) {
        CalculadoraConIntro(ui::addEditRow(g, fila, QString::fromUtf8(rotulo), dsPol,
                                           QString::fromLatin1(campo), 10, col));
        col += 2;
        if (col > 4) {
            col = 0;
            ++fila;
        }
    }
    LabelProducto = new QLabel(datos);
    LabelProducto->setObjectName(QStringLiteral("LabelProducto"));
    ui::addFieldRow(g, 7, QStringLiteral("Producto"), LabelProducto, 0, 3);
    auto *comision = new QHBoxLayout;
    LabelPorcentaje = new QLabel(datos);
    LabelPorcentaje->setObjectName(QStringLiteral("LabelPorcentaje"));
    LabelComision = new QLabel(datos);
    LabelComision->setObjectName(QStringLiteral("LabelComision"));
    for (QLabel *l : {LabelPorcentaje, LabelComision}) {
        l->setFrameShape(QFrame::StyledPanel);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(90);
        comision->addWidget(l);
    }
    auto *rotuloCom = new QLabel(QStringLiteral("Comisión Cía"), datos);
    g->addWidget(rotuloCom, 8, 0);
    g->addLayout(comision, 8, 1, 1, 3);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    g->setColumnStretch(5, 1);
    v->addWidget(datos);

    auto *pestanas = new QTabWidget(this);
    // This source belongs to the window, like dsPol, so the destructor finds it among the children
    // and silences it as well.
    DBGridGar = new ui::DBGrid(new db::DataSource(tGar.get(), this));
    DBGridGar->setObjectName(QStringLiteral("DBGridGar"));
    DBGridGar->setColumns({{QStringLiteral("GarantiaNombre"), QStringLiteral("Garantía"), 260},
                           {QStringLiteral("Valor"), QStringLiteral("Valor"), 120}});
    DBGridGar->installEventFilter(this);
    // The value is typed in place; the guarantee is chosen (End, or its record).
    DBGridGar->setEditable(true, {QStringLiteral("GarantiaNombre")});
    pestanas->addTab(DBGridGar, QStringLiteral("&Garantías"));
    DBGridPri = new ui::DBGrid(new db::DataSource(tPri.get(), this));
    DBGridPri->setObjectName(QStringLiteral("DBGridPri"));
    DBGridPri->setColumns({{QStringLiteral("PrimaNombre"), QStringLiteral("Prima"), 200},
                           {QStringLiteral("Importe"), QStringLiteral("Importe"), 100},
                           {QStringLiteral("Bonifica"), QStringLiteral("Bonifica"), 100}});
    DBGridPri->setEditable(true, {QStringLiteral("PrimaNombre")});
    pestanas->addTab(DBGridPri, QStringLiteral("Desglose de &prima"));
    v->addWidget(pestanas, 1);
    // Ctrl+Enter on a guarantee opens its record; on the value, the proposed values of
    // garval.txt (read on entering the grid).
    DBGridGar->setEllipsis({QStringLiteral("GarantiaNombre"), QStringLiteral("Valor")},
                           [this](const QString &campo) {
                               if (campo == QLatin1String("GarantiaNombre"))
                                   AbreGarantiaFila();
                               else
                                   EligeValorGarantia();
                           });

    auto *botones = new QHBoxLayout;
    // The action is copied into the connection, since the reference passed in ends with the call
    // while the button lives on.
    auto boton = [&](const char *nombre, const char *texto, const std::function<void()> &f) {
        auto *b = new QPushButton(QString::fromUtf8(texto), this);
        b->setObjectName(QString::fromLatin1(nombre));
        connect(b, &QPushButton::clicked, this, [this, f] { ui::guarded(this, f); });
        botones->addWidget(b);
        return b;
    };
    BitBtnArch = boton("BitBtnArch", "&Arch.", [this] { Guardar(); });
    BitBtnCancelar = boton("BitBtnCancelar", "Canc&elar", [this] { Cancelar(); });
    BitBtnPol = boton("BitBtnPol", "&Pól.", [this] {
        if (!tPol->Active() || tPol->IsEmpty()) {
            ui::error(QStringLiteral("No se han encontrado Pólizas."), this);
            return;
        }
        // The rights are checked before asking to save, so a user who may not open the policy is
        // not asked for nothing. Refusing or failing to save keeps the policy window closed.
        if (AutorizadoAbrir(22) && PreguntaGuardar())
            AbrePolizaModal(entero(*tPol, "Codigo"));
    });
    boton("BitBtnAyuda", "A&yud.", [this] { AbreAyuda(this, QStringLiteral("21000")); });
    botones->addStretch();
    boton("BitBtnCerrar", "&Cerrar", [this] { close(); });
    v->addLayout(botones);

    // Brings the window in line with the current row and its state: bonus-malus levels limited to
    // the policy's product, save and cancel enabled just while editing, and the commission
    // recalculated. It runs on state changes and on data changes, since moving to another row can
    // change the product without changing the state.
    auto estado = [this] {
        const bool editando = tPol->Active() && tPol->Editing();
        if (tPol->Active() && !tPol->IsEmpty())
            ComboNBM->setFiltro(QStringLiteral("Ramo = ") + QString::number(entero(*tPol, "Ramo")));
        BitBtnArch->setEnabled(editando);
        BitBtnCancelar->setEnabled(editando);
        CalculaComision();
    };
    connect(dsPol, &db::DataSource::stateChanged, this, estado);
    // Leaving edit makes PolizaRepetida false, so this also turns the number black again after
    // saving or cancelling.
    connect(dsPol, &db::DataSource::stateChanged, this, [this] { MarcaPolizaRepetida(); });
    DBEditPoliza->installEventFilter(this);
    connect(dsPol, &db::DataSource::dataChanged, this, estado);
    // Follows the amounts as they are typed, before the policy is posted.
    connect(dsPol, &db::DataSource::fieldChanged, this, [this] { CalculaComision(); });
    resize(760, 640);
}

// Finds a proposal by number or by holder and leaves the policy table on it. A holder search
// leaves the grid limited to that holder's policies; a number search shows the full table again.
bool TFormIntroProduccion::Busca()
{
    // Moving the cursor with an edit open would disturb that edit, so it is saved or dropped
    // first.
    if (!PreguntaGuardar())
        return false;
    const QString texto = EditBus->text().trimmed();
    // The range left by an earlier holder search would hide other holders' policies from this one.
    tPol->CancelRange();
    if (ComboBoxBus->currentIndex() == 0) {
        bool ok = false;
        const int codigo = texto.toInt(&ok);
        if (!ok)
            throw db::Error(QStringLiteral("'") + texto +
                            QStringLiteral("' no es un valor entero válido."));
        tPol->SetIndexFieldNames(QStringLiteral("Codigo"));
        tPol->Locate(QStringLiteral("Codigo"), codigo);
    } else {
        // The holder nearest at or after the text in name order, and its first proposal.
        const QVariant cli = DApp->Base().scalar(
            QStringLiteral("SELECT Codigo FROM Cliente WHERE Cliente >= :t ORDER BY Cliente"),
            {{QStringLiteral("t"), texto}});
        // The index comes before the range because the range's single value is matched against the
        // first index field, Tomador. Codigo as the second field puts the holder's lowest numbered
        // proposal first.
        tPol->SetIndexFieldNames(QStringLiteral("Tomador;Codigo"));
        tPol->SetRange({cli.toInt()}, {cli.toInt()});
        tPol->Locate(QStringLiteral("Sit"), QStringLiteral("P"));
    }
    // The result of Locate is not kept. Within a holder's range a failed Locate means that no row
    // has Sit P, so looking at the current row's state settles the question.
    if (tPol->IsEmpty() ||
        tPol->FieldByName(QStringLiteral("Sit")).AsString() != QLatin1String("P")) {
        ui::warning(QStringLiteral("No se ha encontrado ninguna propuesta."), this);
        return false;
    }
    DBEditPoliza->setFocus();
    return true;
}

// Returns true when there was nothing to save as well as when the save worked, so callers can read
// it as leave to go on.
bool TFormIntroProduccion::Guardar()
{
    if (!tPol->Active() || !tPol->Editing())
        return true;
    const bool ok = ui::guarded(this, [&] {
        // Open detail rows are posted while the policy is still in edit, because posting a premium
        // row writes Prima and Bonifica into it. Posting the policy first would leave those sums
        // out of the saved row.
        for (db::Table *t : {tGar.get(), tPri.get()})
            if (t->Editing())
                t->Post();
        db::Transaction tr(DApp->Base());
        tPol->Post();
        // Both detail caches are applied in one call, premiums ahead of guarantees, and a table
        // without changes is left out.
        std::vector<db::Dataset *> pendientes;
        for (db::Table *t : {tPri.get(), tGar.get()})
            if (t->UpdatesPending())
                pendientes.push_back(t);
        if (!pendientes.empty())
            db::Dataset::ApplyUpdates(pendientes);
        // An exception from the policy's post or from ApplyUpdates jumps past this line, so the
        // policy is not committed without its details.
        tr.commit();
    });
    // Back to the search box, ready for the next proposal. After a failure the focus is left
    // alone.
    if (ok)
        EditBus->setFocus();
    return ok;
}

// Rows still being typed are cancelled first; cancelling the policy then fires its AfterCancel,
// which empties both detail caches.
void TFormIntroProduccion::Cancelar()
{
    for (db::Table *t : {tGar.get(), tPri.get()})
        if (t->Editing())
            t->Cancel();
    if (tPol->Editing())
        tPol->Cancel();
}

// True means the caller may move on: nothing was being edited, the changes were saved, or they
// were dropped. A failed save counts as a refusal, the same as answering Cancel.
bool TFormIntroProduccion::PreguntaGuardar()
{
    if (!tPol->Active() || !tPol->Editing())
        return true;
    // As the record windows ask, but a Yes writes the policy with its detail rows.
    switch (ui::message(ui::Icon::Question, TextoPreguntaGuardar(false),
                        ui::Yes | ui::No | ui::Cancel, this)) {
    case ui::Yes:
        return Guardar();
    case ui::No:
        Cancelar();
        return true;
    default:
        return false;
    }
}

// Shows the commission for the current policy. A commission entered in the policy takes
// precedence; otherwise it is worked out from the product's tables. It writes to labels and not to
// fields, so it can run on each field change without starting an edit.
void TFormIntroProduccion::CalculaComision()
{
    // The labels are null until construye has made them.
    if (!LabelComision)
        return;
    // While a premium row is being edited the labels keep their last values, as its amounts are
    // not settled yet. In the other cases listed there is nothing to calculate and they are
    // cleared.
    if (!tPol->Active() || !tPri->Active() || tPol->IsEmpty() || tPri->Editing()) {
        if (!tPri->Editing()) {
            LabelPorcentaje->clear();
            LabelComision->clear();
            LabelProducto->clear();
        }
        return;
    }
    const int ramo = entero(*tPol, "Ramo");
    LabelProducto->setText(
        LeeTexto(QStringLiteral("Ramo"), QStringLiteral("Codigo"), ramo, QStringLiteral("Ramo")));
    const QString pnt =
        LeeTexto(QStringLiteral("Ramo"), QStringLiteral("Codigo"), ramo, QStringLiteral("PNT"));
    const Money fijo = Money::fromDouble(
        LeeReal(QStringLiteral("Ramo"), QStringLiteral("Codigo"), ramo, QStringLiteral("FijPol")));
    const Money prima = dinero(*tPol, "Prima"), bonifica = dinero(*tPol, "Bonifica");
    // The product's PNT picks the amount the commission applies to. With Prima 100, Bonifica -10
    // and Total 105, P gives 100, N gives 90 and T gives 105; another value gives zero.
    const Money base = pnt == QLatin1String("P")   ? prima
                       : pnt == QLatin1String("N") ? prima + bonifica
                       : pnt == QLatin1String("T") ? dinero(*tPol, "Total")
                                                   : Money();
    Money importe;
    double porcentaje = 0;
    const Money comision = dinero(*tPol, "Comision");
    if (!comision.isZero()) {
        importe = comision;
        // Works back from the amount to the percentage: 15 on a base of 120 shows 12.50%. A zero
        // base shows 0 instead of dividing by it.
        porcentaje = base.isZero() ? 0 : comision.toDouble() * 100 / base.toDouble();
    } else {
        // The policy year of the receipt's effect date, as the receipt generation counts it.
        const int anualidad =
            std::clamp(AnualidadPoliza(tPol->FieldByName(QStringLiteral("FecAlta")).AsDate(),
                                       tPol->FieldByName(QStringLiteral("EfeRecibo")).AsDate()),
                       1, 8);
        QVector<PrimaRecibo> primas;
        // The loop moves the same cursor the grid shows, so the controls are disabled meanwhile
        // and the row is found again by its Codigo afterwards. Each DisableControls needs its
        // EnableControls, or the grid stays frozen.
        tPri->DisableControls();
        const int actual = tPri->IsEmpty() ? 0 : entero(*tPri, "Codigo");
        for (tPri->First(); !tPri->Eof(); tPri->Next())
            primas.push_back(
                {entero(*tPri, "Prima"), dinero(*tPri, "Importe"), dinero(*tPri, "Bonifica")});
        if (actual != 0)
            tPri->Locate(QStringLiteral("Codigo"), actual);
        tPri->EnableControls();
        // With no breakdown or a single row, the commission comes from the base chosen above and
        // the product's fixed amount. With two or more rows it comes from the rows themselves, and
        // that base and fixed amount play no part.
        const ComisionTabla c =
            primas.size() < 2
                ? ComisionPrimeraPrima(DApp->Base(), ramo, anualidad, base, fijo, MonedaPesetas)
                : ComisionPorPrimas(DApp->Base(), ramo, anualidad, primas, MonedaPesetas);
        importe = c.com;
        porcentaje = c.por;
    }
    LabelPorcentaje->setText(QString::asprintf("%2.2f%%", porcentaje));
    LabelComision->setText(FormateaImporte(importe));
}

void TFormIntroProduccion::AbreGarantiaFila()
{
    // An empty grid or a row without a guarantee yet, code 0, opens nothing.
    if (tGar->Active() && !tGar->IsEmpty())
        if (const int garantia = entero(*tGar, "Garantia"); garantia != 0)
            AbreGarantia(garantia);
}

void TFormIntroProduccion::EligeValorGarantia()
{
    // The list is filled when the grid receives the focus; if it is empty no dialog appears.
    if (m_valoresGarantia.isEmpty() || tGar->IsEmpty())
        return;
    bool ok = false;
    // The list is editable, so a value outside the proposed ones can be typed.
    const QString v = QInputDialog::getItem(this, QStringLiteral("Valor"), QStringLiteral("Valor"),
                                            m_valoresGarantia, 0, true, &ok);
    if (ok) {
        // Editing the row also puts the policy in edit through BeforeEdit. The row is left open
        // here and Guardar posts it.
        tGar->Edit();
        tGar->FieldByName(QStringLiteral("Valor")).SetAsString(v);
    }
}

void TFormIntroProduccion::PonUltimaGarantia()
{
    if (!tPol->Active() || tPol->IsEmpty())
        return;
    // On an empty Garantia table MAX gives null, which toInt turns into 0, and the method then
    // does nothing.
    const int ultima =
        DApp->Base().scalar(QStringLiteral("SELECT MAX(Codigo) FROM Garantia")).toInt();
    if (ultima == 0)
        return;
    // An empty grid shows one row to fill: the guarantee starts it.
    if (tGar->IsEmpty())
        tGar->Append();
    else
        tGar->Edit();
    tGar->FieldByName(QStringLiteral("Garantia")).SetAsInteger(ultima);
}

bool TFormIntroProduccion::PolizaRepetida() const
{
    if (!tPol->Active() || !tPol->Editing())
        return false;
    // Reads the text in the box and not the field, so a number still being typed is already
    // checked.
    const QString numero = DBEditPoliza->text().trimmed();
    if (numero.isEmpty())
        return false;
    // The policy's own row is left out by its Codigo; otherwise a saved number would always match
    // itself.
    return DApp->Base()
               .scalar(
                   QStringLiteral("SELECT Count(*) FROM Poliza WHERE Poliza = :p AND Codigo <> :c"),
                   {{QStringLiteral("p"), numero}, {QStringLiteral("c"), entero(*tPol, "Codigo")}})
               .toInt() > 0;
}

// The colour is a hint: Guardar does not consult it.
void TFormIntroProduccion::MarcaPolizaRepetida()
{
    QPalette p = DBEditPoliza->palette();
    p.setColor(QPalette::Text, PolizaRepetida() ? QColor(Qt::blue) : QColor(Qt::black));
    DBEditPoliza->setPalette(p);
}

bool TFormIntroProduccion::eventFilter(QObject *o, QEvent *e)
{
    // On release the box already holds the typed character; on press it would still show the
    // previous text. Returning false lets the edit handle the key as usual.
    if (o == DBEditPoliza && e->type() == QEvent::KeyRelease) {
        ui::guarded(this, [&] { MarcaPolizaRepetida(); });
        return false;
    }
    if (o == DBGridGar && e->type() == QEvent::FocusIn) {
        // Read again each time the grid gains the focus, so changes to the list show up without
        // reopening the window.
        ui::guarded(this, [&] { m_valoresGarantia = LeeValoresGarantia(); });
        return false;
    }
    if (e->type() != QEvent::KeyPress)
        return false;
    auto *k = static_cast<QKeyEvent *>(e);
    if (o == DBGridGar && k->key() == Qt::Key_End && k->modifiers() == Qt::NoModifier) {
        ui::guarded(this, [&] { PonUltimaGarantia(); });
        // The key is consumed so that the grid does not also move its cursor with End. Combined
        // with a modifier, End keeps its usual effect.
        return true;
    }
    // Escape on the closed level list clears the level.
    if (o == ComboNBM && k->key() == Qt::Key_Escape && !ComboNBM->view()->isVisible()) {
        ui::guarded(this, [&] {
            if (!tPol->Active() || tPol->IsEmpty() || !dsPol->Edit())
                return;
            tPol->FieldByName(QStringLiteral("NBM")).Clear();
        });
        return true;
    }
    return false;
}

// Ignoring the event keeps the window, and the edit in it, when the user cancels the question or
// the save fails.
void TFormIntroProduccion::closeEvent(QCloseEvent *e)
{
    if (!PreguntaGuardar()) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

// Does nothing without a host window or without rights for this area. AbreUnica receives the
// global pointer and a function that creates the window, so a new one is built just when needed.
void VentanaIntroProduccion()
{
    if (!AnfitrionActual() || !AutorizadoAbrir(kArea))
        return;
    AnfitrionActual()->AbreUnica(FormIntroProduccion, [] { return new TFormIntroProduccion; });
}

namespace {
// Registered while static objects are initialised, before main runs, so the action name is already
// linked to this window at start-up.
RegistroAccion regAccion("ActionProduccion", [](TAnfitrion &) { VentanaIntroProduccion(); });
} // namespace
