/*
 * Builds and settles invoices that group receipts for one sub-agent or collector, in a window over
 * the header table RecFac and its rows in RecFacD. Receipts enter one by one or by charge date
 * range; both ways go through nuevaFila, which copies the amounts into a cached row, and
 * CalculaTotales then writes the sums into the header. Rows reach the database only when the
 * header is posted, so code that changes rows must first put the header in edit. Moves, filters,
 * printing and closing ask PreguntaGuardar first. Masivo is the shared flag that holds back
 * prompts and totals while many rows change.
 */
#include "receipts/FormRecFacturacion.h"

#include "core/Acciones.h"
#include "core/Ayuda.h"
#include "core/DApp.h"
#include "core/Moneda.h"
#include "core/Permisos.h"
#include "core/Registros.h"
#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "platform/db/LookupField.h"
#include "platform/db/Table.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/HourglassGuard.h"
#include "platform/ui/MdiHelpers.h"
#include "policies/FormPoliza.h"
#include "receipts/FormMovimientoCaja.h"
#include "receipts/FormRecibo.h"
#include "receipts/QRRecFac.h"
#include "ui/ComboCodigo.h"
#include "ui/FormLisBusca.h"
#include "ui/FormRegistro.h"
#include "ui/FrameDBLookupComboBox.h"
#include "ui/Modal.h"
#include "ui/Selecciona.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

// The QPointer turns null by itself when the window is destroyed, which happens on close because
// of WA_DeleteOnClose. VentanaRecFacturacion relies on that to know whether it must build a new
// window.
QPointer<TFormRecFacturacion> FormRecFacturacion;

namespace {

// Permission area of this window, passed to Autorizado with the operation: 1 to insert, 2 to edit,
// 3 to delete and 4 to print.
constexpr int kArea = 44;

db::Field &campo(const db::Dataset &ds, const char *nombre)
{
    return ds.FieldByName(QString::fromLatin1(nombre));
}

} // namespace

// Reads the receipt and picks the commission pair by the role the party has in it: ComS and IRS
// when it is the sub-agent, ComC and IRC when it is the collector. A party holding both roles gets
// the sub-agent pair, as that test comes first. No value comes back when the receipt does not
// exist or the party has neither role.
std::optional<LineaRecFac> LineaReciboFacturado(db::Database &base, int recibo, int parte)
{
    const db::ResultSet r = base.select(
        QStringLiteral("SELECT Poliza, Tomador, Total, SubAgente, Cobrador, ComS, IRS, ComC, IRC "
                       "FROM Recibo WHERE Codigo = :r"),
        {{QStringLiteral(":r"), recibo}});
    if (r.rows.isEmpty())
        return std::nullopt;
    const int sub = r.rows[0].value(3).toInt(), cob = r.rows[0].value(4).toInt();
    if (sub != parte && cob != parte)
        return std::nullopt;
    LineaRecFac l;
    l.recibo = recibo;
    l.poliza = r.rows[0].value(0).toInt();
    l.tomador = r.rows[0].value(1).toInt();
    l.total = r.money(0, 2);
    l.com = sub == parte ? r.money(0, 5) : r.money(0, 7);
    l.ret = sub == parte ? r.money(0, 6) : r.money(0, 8);
    return l;
}

// The party settles the whole receipt less its net commission when neither collection flag is set
// and the collector is the sub-agent or the party itself. Otherwise only the net commission
// counts, with its sign turned. Leaving currency conversion aside, total 100, commission 10 and
// retention 1.50 give 100 - 10 + 1.50 = 91.50 in the first case and -(10 - 1.50) = -8.50 in the
// second. The arithmetic is done on the converted amounts and the result goes back to euros.
Money LiquidoRecFac(Money total, Money com, Money ret, bool cobCia, bool cobBan, int subAgente,
                    int cobrador, int parte)
{
    const Money t = EurosAMoneda(total), c = EurosAMoneda(com), r = EurosAMoneda(ret);
    if (!cobCia && !cobBan && (subAgente == cobrador || cobrador == parte))
        return MonedaAEuros(t - c + r);
    return MonedaAEuros(-(c - r));
}

// Reads the flags and holders from the receipt itself, at the cost of one query per call, and
// leaves the rule to LiquidoRecFac. A receipt that no longer exists gives zero, the same answer
// the grid's calculated field gives.
Money LiquidoFilaRecFac(db::Database &base, int recibo, Money total, Money com, Money ret,
                        int parte)
{
    const db::ResultSet r = base.select(
        QStringLiteral("SELECT CobCia, CobBan, SubAgente, Cobrador FROM Recibo WHERE Codigo = :r"),
        {{QStringLiteral(":r"), recibo}});
    if (r.rows.isEmpty())
        return Money();
    return LiquidoRecFac(total, com, ret, r.rows[0].value(0).toBool(), r.rows[0].value(1).toBool(),
                         r.rows[0].value(2).toInt(), r.rows[0].value(3).toInt(), parte);
}

QString FiltroFechaCargo(const QString &desde, const QString &hasta)
{
    QStringList c{CondicionFecha(QStringLiteral("FecCargo"), QStringLiteral(">="), desde),
                  CondicionFecha(QStringLiteral("FecCargo"), QStringLiteral("<="), hasta)};
    // Removing the empty conditions before the join keeps a stray AND out of the filter when just
    // one limit is given. With no condition left the result is empty, which IncluirSeleccion takes
    // as nothing to include.
    c.removeAll(QString());
    return c.join(QStringLiteral(" AND "));
}

// Cancelling gives an empty string, and IncluirSeleccion adds nothing for it, so callers can pass
// the result straight on without testing it.
QString SeleccionaRecFac()
{
    QDialog d(QApplication::activeWindow());
    d.setObjectName(QStringLiteral("FormRecFacSeleccion"));
    d.setWindowTitle(QStringLiteral("Facturación Recibos · Selección"));
    auto *g = new QGridLayout(&d);
    auto *desde = new QLineEdit(&d), *hasta = new QLineEdit(&d);
    for (QLineEdit *e : {desde, hasta})
        e->setInputMask(QStringLiteral("99/99/9999;_"));
    g->addWidget(new QLabel(QStringLiteral("F. Cargo"), &d), 0, 0);
    g->addWidget(desde, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("a"), &d), 0, 2);
    g->addWidget(hasta, 0, 3);
    auto *aceptar = new QPushButton(QStringLiteral("&Acept."), &d);
    auto *cerrar = new QPushButton(QStringLiteral("&Cerrar"), &d);
    g->addWidget(aceptar, 1, 2);
    g->addWidget(cerrar, 1, 3);
    QObject::connect(aceptar, &QPushButton::clicked, &d, &QDialog::accept);
    QObject::connect(cerrar, &QPushButton::clicked, &d, &QDialog::reject);
    if (ui::EjecutaModal(d) != QDialog::Accepted)
        return {};
    return FiltroFechaCargo(desde->text(), hasta->text());
}

// ---- window ---------------------------------------------------------------------------------

TFormRecFacturacion::TFormRecFacturacion(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FormRecFacturacion"));
    setWindowTitle(QStringLiteral("Facturación recibos sub/agentes y cobradores"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(980, 620);
    db::Database *b = &DApp->Base();
    MasTabla = std::make_unique<db::Table>(b, QStringLiteral("RecFac"));
    Mas = MasTabla.get();
    dsMas = new db::DataSource(Mas, this);
    DetTabla = std::make_unique<db::Table>(b, QStringLiteral("RecFacD"));
    Det = DetTabla.get();
    dsDet = new db::DataSource(Det, this);
    // The detail follows the header: its RecFac is tied to the header's Codigo, so Det holds just
    // the rows of the current invoice. Cached updates keep added and deleted rows in memory until
    // ApplyUpdates runs after the header is posted, or CancelUpdates drops them.
    Det->SetIndexFieldNames(QStringLiteral("RecFac"));
    Det->SetMasterSource(dsMas, QStringLiteral("Codigo"), QStringLiteral("RecFac"));
    Det->SetCachedUpdates(true);
    // What each row shows of its receipt and holder comes with the rows read: a page of the
    // grid is one statement. A receipt always has its policy: "RecPoliza" empty tells a
    // receipt gone.
    auto delRecibo = [&](const char *nombre, db::FieldType t, int s, const char *columna) {
        db::AddLookupField(*Det, {QString::fromLatin1(nombre), t, s},
                           {QStringLiteral("Recibo"), QStringLiteral("Recibo"),
                            QStringLiteral("Codigo"), QString::fromLatin1(columna)});
    };
    delRecibo("RecCia", db::FieldType::String, 18, "RecCia");
    db::AddLookupField(*Det, {QStringLiteral("lTom"), db::FieldType::String, 77},
                       {QStringLiteral("Tomador"), QStringLiteral("Cliente"),
                        QStringLiteral("Codigo"), QStringLiteral("Cliente")});
    delRecibo("FecCargo", db::FieldType::Date, 0, "FecCargo");
    Det->AddCalcField({QStringLiteral("Liquido"), db::FieldType::Currency, 0});
    delRecibo("RecPoliza", db::FieldType::Integer, 0, "Poliza");
    delRecibo("RecCobCia", db::FieldType::Boolean, 0, "CobCia");
    delRecibo("RecCobBan", db::FieldType::Boolean, 0, "CobBan");
    delRecibo("RecSubAgente", db::FieldType::Integer, 0, "SubAgente");
    delRecibo("RecCobrador", db::FieldType::Integer, 0, "Cobrador");
    // Liquido is worked out per row and not stored in it: it combines the row's copied amounts
    // with the receipt's flags and holders as read by the lookups, and with the header's current
    // Sub. A null RecPoliza means the receipt is gone, and the row then counts as zero.
    Det->OnCalcFields = [this](db::Dataset &ds) {
        campo(ds, "Liquido")
            .SetAsMoney(campo(ds, "RecPoliza").IsNull()
                            ? Money()
                            : LiquidoRecFac(campo(ds, "Total").AsMoney(),
                                            campo(ds, "Com").AsMoney(), campo(ds, "Ret").AsMoney(),
                                            campo(ds, "RecCobCia").AsBoolean(),
                                            campo(ds, "RecCobBan").AsBoolean(),
                                            campo(ds, "RecSubAgente").AsInteger(),
                                            campo(ds, "RecCobrador").AsInteger(),
                                            Mas->Active() ? campo(*Mas, "Sub").AsInteger() : 0));
    };

    auto *raiz = new QHBoxLayout(this);
    auto *izquierda = new QVBoxLayout;
    raiz->addLayout(izquierda, 1);
    auto *busca = new QHBoxLayout;
    auto *lBusca = new QLabel(QStringLiteral("&Buscar"), this);
    ComboBoxBus = new QComboBox(this);
    ComboBoxBus->addItems({QStringLiteral("Nº Fact."), QStringLiteral("Fecha")});
    EditBus = new QLineEdit(this);
    lBusca->setBuddy(EditBus);
    busca->addWidget(lBusca);
    busca->addWidget(ComboBoxBus);
    busca->addWidget(EditBus, 1);
    auto navega = [&](const QString &pista, const QKeySequence &tecla, auto mueve) {
        auto *b = new QPushButton(pista, this);
        b->setToolTip(pista);
        auto *atajo = new QShortcut(tecla, this);
        // Captures the move by value because the button and the shortcut call it long after the
        // constructor has returned. The question comes before the move, so a refused or failed
        // save leaves the user on the same invoice.
        auto f = [this, mueve] {
            if (PreguntaGuardar())
                ui::guarded(this, [&] { mueve(*Mas); });
        };
        connect(b, &QPushButton::clicked, this, f);
        connect(atajo, &QShortcut::activated, this, f);
        busca->addWidget(b);
    };
    navega(QStringLiteral("Primero"), QKeySequence(Qt::ALT | Qt::Key_Home),
           [](db::Dataset &ds) { ds.First(); });
    navega(QStringLiteral("Anterior"), QKeySequence(Qt::ALT | Qt::Key_PageUp),
           [](db::Dataset &ds) { ds.Prior(); });
    navega(QStringLiteral("Siguiente"), QKeySequence(Qt::ALT | Qt::Key_PageDown),
           [](db::Dataset &ds) { ds.Next(); });
    navega(QStringLiteral("Último"), QKeySequence(Qt::ALT | Qt::Key_End),
           [](db::Dataset &ds) { ds.Last(); });
    izquierda->addLayout(busca);
    connect(ComboBoxBus, &QComboBox::currentIndexChanged, this, [this](int i) {
        EditBus->clear();
        ui::guarded(this, [&] {
            // The sort order must match the kind of value typed, since FindNearest looks the value
            // up in the current index: number for the first entry of the combo, date for the
            // second.
            Mas->SetIndexFieldNames(i == 1 ? QStringLiteral("Fecha") : QStringLiteral("Codigo"));
        });
    });
    connect(EditBus, &QLineEdit::textEdited, this, [this](const QString &t) {
        // Does not search while the header is being edited, because moving would take the user off
        // the unsaved record. The signal is textEdited, so clearing the box from the combo handler
        // does not start a search.
        if (t.isEmpty() || Mas->Editing())
            return;
        ui::guarded(this, [&] {
            if (ComboBoxBus->currentIndex() == 1) {
                const QDate f = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
                // A date moves the cursor only once it is complete: "05/03/20" does not parse with
                // a four-digit year and is ignored, while "05/03/2024" positions on the nearest
                // invoice.
                if (f.isValid())
                    Mas->FindNearest({f});
            } else if (bool ok = false; t.toInt(&ok), ok) {
                Mas->FindNearest({t.toInt()});
            }
        });
    });
    Paginas = new QTabWidget(this);
    izquierda->addWidget(Paginas, 1);

    // "&Factura"
    auto *fac = new QWidget;
    auto *g = new QGridLayout(fac);
    // Puts the label in the given row and the field in the row below, so each call takes two grid
    // rows. The totals are placed at row 4 and fill rows 4 and 5, which is why the notes start at
    // row 6.
    auto edit = [&](const char *f, const QString &titulo, int fila, int col, bool soloLectura) {
        auto *e = new ui::DBEdit(dsMas, QString::fromLatin1(f), fac);
        e->setObjectName(QStringLiteral("DBEdit") + QString::fromLatin1(f));
        e->setFieldReadOnly(soloLectura);
        g->addWidget(new QLabel(titulo, fac), fila, col);
        g->addWidget(e, fila + 1, col);
        return e;
    };
    edit("Codigo", QStringLiteral("Nº Fact."), 0, 0, false);
    edit("Fecha", QStringLiteral("Fecha"), 0, 1, false);
    FrameSub = new TFrameDBLookupComboBox(fac);
    FrameSub->Configura(
        dsMas, QStringLiteral("Subagent"), QStringLiteral("Sub"),
        QStringLiteral("Sub/Agente o Cobrador"), QStringLiteral("Codigo"),
        {QStringLiteral("Subagente"), QStringLiteral("Estado"), QStringLiteral("Codigo")},
        {QStringLiteral("Subagente")});
    // New invoices offer only parties in state A, whereas the list filter further down also admits
    // state M, so invoices of those parties can still be searched for.
    FrameSub->EstableceFiltro(QStringLiteral("Estado='A'"));
    g->addWidget(FrameSub, 0, 2, 2, 3);
    g->addWidget(new QLabel(QStringLiteral("Recibos"), fac), 2, 0);
    DBGridDet = new ui::DBGrid(dsDet, fac);
    DBGridDet->setObjectName(QStringLiteral("DBGridDet"));
    // Rows are not edited in place: they change through including and excluding, the operations
    // that also bring the header totals up to date.
    DBGridDet->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridDet->setColumns({{QStringLiteral("Recibo"), QStringLiteral("Nº Rec."), 70},
                           {QStringLiteral("RecCia"), QStringLiteral("Rec. Cía."), 110},
                           {QStringLiteral("lTom"), QStringLiteral("Tomador"), 260},
                           {QStringLiteral("FecCargo"), QStringLiteral("F. Cargo"), 85},
                           {QStringLiteral("Liquido"), QStringLiteral("Líquido"), 100}});
    DBGridDet->setContextMenuPolicy(Qt::CustomContextMenu);
    g->addWidget(DBGridDet, 3, 0, 1, 5);
    edit("NR", QStringLiteral("Nº Recibos"), 4, 0, true);
    edit("Total", QStringLiteral("Total recibos"), 4, 1, true);
    edit("Com", QStringLiteral("Comisiones"), 4, 2, true);
    edit("Ret", QStringLiteral("Retenciones"), 4, 3, true);
    edit("Liquido", QStringLiteral("Total a liquidar"), 4, 4, true);
    g->addWidget(new QLabel(QStringLiteral("Observaciones"), fac), 6, 0);
    auto *nota = new ui::DBMemo(dsMas, QStringLiteral("Nota"), fac);
    nota->setMaximumHeight(70);
    g->addWidget(nota, 7, 0, 1, 5);
    g->setRowStretch(3, 1);
    Paginas->addTab(fac, QStringLiteral("&Factura"));

    auto *menu = new QMenu(this);
    menu->addAction(QStringLiteral("&Incluir"), this,
                    [this] { ui::guarded(this, [&] { Incluir(); }); });
    menu->addAction(QStringLiteral("&Selección"), this,
                    [this] { ui::guarded(this, [&] { IncluirSeleccion(SeleccionaRecFac()); }); });
    menu->addAction(QStringLiteral("&Excluir"), this,
                    [this] { ui::guarded(this, [&] { Excluir(); }); });
    menu->addAction(QStringLiteral("Exluir &todos"), this,
                    [this] { ui::guarded(this, [&] { ExcluirTodos(); }); });
    QAction *aRecibo = menu->addAction(QStringLiteral("&Recibo"), this, [this] {
        if (!Det->Active() || Det->IsEmpty()) {
            ui::info(QStringLiteral("No se han encontrado Recibo."), this);
            return;
        }
        AbreRecibo(campo(*Det, "Recibo").AsInteger());
    });
    // This permission is read once, when the window is built, and hides the entry; the policy
    // entry stays visible and checks its own permission at each click.
    aRecibo->setVisible(TienePermiso(35, 0));
    menu->addAction(QStringLiteral("&Póliza"), this, [this] {
        if (!Det->Active() || Det->IsEmpty()) {
            ui::info(QStringLiteral("No se han encontrado Recibo."), this);
            return;
        }
        if (!TienePermiso(22, 0)) {
            ui::error(QStringLiteral("No autorizado a realizar esta operación"), this);
            return;
        }
        AbrePolizaModal(campo(*Det, "Poliza").AsInteger());
    });
    connect(DBGridDet, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint &p) { menu->popup(DBGridDet->viewport()->mapToGlobal(p)); });

    // "&Lista"
    auto *lis = new QWidget;
    auto *lv = new QVBoxLayout(lis);
    DBGridLista = new ui::DBGrid(dsMas, lis);
    DBGridLista->setObjectName(QStringLiteral("DBGridLista"));
    DBGridLista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    db::AddLookupField(*Mas, {QStringLiteral("lSub"), db::FieldType::String, 77},
                       {QStringLiteral("Sub"), QStringLiteral("Subagent"), QStringLiteral("Codigo"),
                        QStringLiteral("Subagente")});
    DBGridLista->setColumns({{QStringLiteral("Codigo"), QStringLiteral("Nº Fact."), 70},
                             {QStringLiteral("Fecha"), QStringLiteral("Fecha"), 85},
                             {QStringLiteral("lSub"), QStringLiteral("Sub/Agente o Cobrador"), 260},
                             {QStringLiteral("Total"), QStringLiteral("Total"), 100},
                             {QStringLiteral("Liquido"), QStringLiteral("Líquido"), 100}});
    lv->addWidget(DBGridLista, 1);
    auto *fl = new QGridLayout;
    // Takes the member pointers by reference, so the two fields it creates for a range end up in
    // the members that AplicarFiltro and QuitarFiltro read later.
    auto par = [&](int fila, const QString &t, QLineEdit *&d, QLineEdit *&a) {
        fl->addWidget(new QLabel(t, lis), fila, 0);
        d = new QLineEdit(lis);
        a = new QLineEdit(lis);
        d->setMaximumWidth(110);
        a->setMaximumWidth(110);
        fl->addWidget(d, fila, 1);
        fl->addWidget(new QLabel(QStringLiteral("a"), lis), fila, 2);
        fl->addWidget(a, fila, 3);
    };
    par(0, QStringLiteral("Nº Factura"), EditCodD, EditCodA);
    par(1, QStringLiteral("Fecha"), EditFecD, EditFecA);
    EditFecD->setInputMask(QStringLiteral("99/99/9999;_"));
    EditFecA->setInputMask(QStringLiteral("99/99/9999;_"));
    const QString filtroSub = QStringLiteral("Estado='A' Or Estado='M'");
    ComboSub = new TComboCodigo(
        QStringLiteral("Subagent"), QStringLiteral("Subagente"),
        [filtroSub](int c) { return SeleccionaSubAgenteFiltro(c, filtroSub); }, lis);
    fl->addWidget(new QLabel(QStringLiteral("Sub/Agente"), lis), 0, 4);
    fl->addWidget(ComboSub, 0, 5);
    ButtonAplicar = new QPushButton(QStringLiteral("Aplicar Filtro"), lis);
    ButtonQuitar = new QPushButton(QStringLiteral("Quitar Filtro"), lis);
    ButtonQuitar->setEnabled(false);
    fl->addWidget(ButtonAplicar, 0, 6);
    fl->addWidget(ButtonQuitar, 1, 6);
    fl->setColumnStretch(7, 1);
    lv->addLayout(fl);
    connect(ButtonAplicar, &QPushButton::clicked, this, [this] { AplicarFiltro(); });
    connect(ButtonQuitar, &QPushButton::clicked, this, [this] { QuitarFiltro(); });
    Paginas->addTab(lis, QStringLiteral("&Lista"));

    // Buttons.
    auto *botones = new QVBoxLayout;
    // Runs the action under ui::guarded, which lets functions such as Nuevo throw without handling
    // it themselves. The function is captured by value because it must outlive the constructor.
    auto boton = [&](const QString &t, const QString &pista, std::function<void()> f) {
        auto *b = new QPushButton(t, this);
        b->setToolTip(pista);
        connect(b, &QPushButton::clicked, this, [this, f] { ui::guarded(this, f); });
        botones->addWidget(b);
        return b;
    };
    boton(QStringLiteral("&Cerrar"), QString(), [this] {
        if (QMdiSubWindow *s = ui::mdiSubWindowOf(this))
            s->close();
        else
            close();
    });
    boton(QStringLiteral("&Nuev."), QString(), [this] { Nuevo(); });
    boton(QStringLiteral("&Arch."), QStringLiteral("Archivar"), [this] { Archivar(); });
    boton(QStringLiteral("&Elimin."), QString(), [this] { Eliminar(); });
    boton(QStringLiteral("&Impr."), QString(), [this] { Imprimir(); });
    boton(QStringLiteral("A&yud."), QStringLiteral("Ayuda"),
          [this] { AbreAyuda(this, QStringLiteral("36000")); });
    boton(QStringLiteral("Se&l."), QStringLiteral("Seleccionar Pólizas"),
          [this] { IncluirSeleccion(SeleccionaRecFac()); });
    botones->addStretch();
    raiz->addLayout(botones);

    // The check sits in the dataset hook so that an insert is controlled whichever control starts
    // it. Throwing Abort leaves Insert, and the steps after it in Nuevo are not reached.
    Mas->BeforeInsert = [](db::Dataset &) {
        if (!Autorizado(kArea, 1))
            throw db::Abort{};
    };
    Mas->OnNewRecord = [](db::Dataset &ds) {
        campo(ds, "Codigo").SetAsInteger(0);
        campo(ds, "Fecha").SetAsDate(QDate::currentDate());
        for (const char *c : {"NR", "Sub"})
            campo(ds, c).SetAsInteger(0);
        for (const char *c : {"Total", "Com", "Ret", "Liquido"})
            campo(ds, c).SetAsMoney(Money());
    };
    // Whoever has just saved a new invoice here may go on editing it without the edit permission.
    // That lasts while m_insertadoAqui is set: scrolling to another record or cancelling clears
    // it.
    Mas->BeforeEdit = [this](db::Dataset &) {
        if (!m_insertadoAqui && !Autorizado(kArea, 2))
            throw db::Abort{};
    };
    // Rows included in a new invoice wait for it: stored with it when it is saved, and
    // then under its number.
    Mas->AfterPost = [this](db::Dataset &) { Det->ApplyUpdates(); };
    Mas->AfterCancel = [this](db::Dataset &) {
        m_insertadoAqui = false;
        Det->CancelUpdates();
    };
    Mas->AfterScroll = [this](db::Dataset &) { m_insertadoAqui = false; };
    // Number and party are chosen only while the invoice is new.
    connect(dsMas, &db::DataSource::stateChanged, this, [this] {
        const bool nuevo = Mas->State() == db::DatasetState::Insert;
        campo(*Mas, "Codigo").SetReadOnly(!nuevo);
        FrameSub->SoloLectura(!nuevo);
    });
    // The tables are opened last, once fields, links and hooks are in place, and the header before
    // the detail because the detail takes its key from it.
    Mas->SetIndexFieldNames(QStringLiteral("Codigo"));
    Mas->Open();
    Det->Open();
    Mas->First();
}

// Drops whatever is still pending without asking, since the question belongs to closeEvent. The
// detail is closed before the header that drives it.
TFormRecFacturacion::~TFormRecFacturacion()
{
    if (Det->Active()) {
        Det->CancelUpdates();
        Det->Close();
    }
    if (Mas->Active()) {
        if (Mas->Editing())
            Mas->Cancel();
        Mas->Close();
    }
}

// Returns 0 when the table is closed or empty; a new invoice also reads 0 while its number is
// still the initial one.
int TFormRecFacturacion::CodigoActual() const
{
    return Mas->Active() && !Mas->IsEmpty() ? campo(*Mas, "Codigo").AsInteger() : 0;
}

// Tells the caller whether it may go on. With nothing pending it returns true without a question.
// Yes returns whether the save succeeded, so an error keeps the user in place; No discards and
// returns true; Cancel returns false. Cached rows count as pending even if the header is not in
// edit.
bool TFormRecFacturacion::PreguntaGuardar()
{
    if (!Mas->Active() || (!Mas->Editing() && !Det->UpdatesPending()))
        return true;
    const int r = ui::message(ui::Icon::Question,
                              TextoPreguntaGuardar(Mas->State() == db::DatasetState::Insert),
                              ui::Yes | ui::No | ui::Cancel, this);
    if (r == ui::Yes)
        return ui::guarded(this, [&] { guarda(); });
    if (r == ui::No) {
        ui::guarded(this, [&] {
            if (Mas->Editing())
                Mas->Cancel();
            // Needed besides the header's Cancel: rows may be waiting while the header is not in
            // edit, and then the after-cancel hook does not run.
            Det->CancelUpdates();
        });
        return true;
    }
    return false;
}

// The question comes first because removing the filter and inserting both leave the current
// record. The filter is removed so that the new invoice is not hidden by a condition it does not
// meet.
void TFormRecFacturacion::Nuevo()
{
    if (!PreguntaGuardar())
        return;
    if (!Filtro.isEmpty())
        QuitarFiltro();
    Mas->Insert();
    Paginas->setCurrentIndex(0);
    FrameSub->Enfoca();
}

void TFormRecFacturacion::guarda()
{
    if (!Mas->Editing() && !Det->UpdatesPending())
        return;
    // Taken before posting, because the post ends the Insert state and the answer would be lost.
    const bool nuevo = Mas->State() == db::DatasetState::Insert;
    // Rows are written by the header's after-post hook, so the header has to be posted even when
    // only rows have changed, and for that it must be in edit.
    if (!Mas->Editing())
        Mas->Edit();
    // The header and its rows commit together (its after-post writes them).
    GuardaConCodigo(*Mas, QStringLiteral("RecFac"), QStringLiteral("Codigo"),
                    [this] { Mas->Post(); });
    // Set once the save has finished, so that a scroll during the save, which clears the flag,
    // cannot undo it.
    if (nuevo)
        m_insertadoAqui = true;
}

bool TFormRecFacturacion::Archivar()
{
    if (!ui::guarded(this, [&] { guarda(); }))
        return false;
    ui::info(QStringLiteral("Facturación archivada."), this);
    return true;
}

// On an invoice not yet saved this only cancels the insert, with no permission check or
// confirmation, as nothing has been stored. A stored invoice needs permission 3 and a
// confirmation.
bool TFormRecFacturacion::Eliminar()
{
    if (Mas->State() == db::DatasetState::Insert) {
        ui::guarded(this, [&] { Mas->Cancel(); });
        return true;
    }
    if (!Mas->Active() || Mas->IsEmpty() || !Autorizado(kArea, 3))
        return false;
    if (!ui::confirm(QStringLiteral("¿Eliminar Factura?"), this))
        return false;
    // Kept before the deletion starts, since the current record may change once the edit is
    // cancelled or the header removed.
    const int codigo = CodigoActual();
    if (!ui::guarded(this, [&] {
            if (Mas->Editing())
                Mas->Cancel();
            // Cached rows are dropped before deleting; if kept, a later ApplyUpdates would try to
            // write them for an invoice that no longer exists.
            Det->CancelUpdates();
            // The rows and the header go together.
            db::Transaction t(DApp->Base());
            DApp->Base().exec(QStringLiteral("DELETE FROM RecFacD WHERE RecFac = :c"),
                              {{QStringLiteral(":c"), codigo}});
            Mas->Delete();
            t.commit();
        }))
        return false;
    // The rows were deleted by direct SQL, which the open detail does not notice by itself, so it
    // is read again.
    ui::guarded(this, [&] { Det->Refresh(); });
    ui::info(QStringLiteral("Factura eliminada."), this);
    return true;
}

// Adds one receipt as a cached row. It returns false, with no message and before touching the
// header, when the receipt does not exist, does not belong to the party or is already in the
// invoice. Totals are left to the caller.
bool TFormRecFacturacion::nuevaFila(int recibo)
{
    const int parte = campo(*Mas, "Sub").AsInteger();
    const std::optional<LineaRecFac> l = LineaReciboFacturado(DApp->Base(), recibo, parte);
    if (!l)
        return false;
    // One receipt once per invoice: its totals would count it twice.
    if (Det->Locate(QStringLiteral("Recibo"), recibo))
        return false;
    // Goes before Append so that a refused edit permission throws while no row has been added.
    if (!Mas->Editing())
        Mas->Edit();
    Det->Append();
    // Each change looks the row's receipt and holder up again: their keys go last.
    campo(*Det, "RecFac").SetAsInteger(campo(*Mas, "Codigo").AsInteger());
    campo(*Det, "Poliza").SetAsInteger(l->poliza);
    campo(*Det, "Total").SetAsMoney(l->total);
    campo(*Det, "Com").SetAsMoney(l->com);
    campo(*Det, "Ret").SetAsMoney(l->ret);
    campo(*Det, "Tomador").SetAsInteger(l->tomador);
    campo(*Det, "Recibo").SetAsInteger(l->recibo);
    // With cached updates this post only closes the row in memory; the database receives it when
    // the invoice is saved.
    Det->Post();
    return true;
}

bool TFormRecFacturacion::Incluir(int recibo)
{
    const int parte = campo(*Mas, "Sub").AsInteger();
    const int factura = campo(*Mas, "Codigo").AsInteger();
    // In bulk mode the picker is not shown. QString::arg fills both %1 with the party and %2 with
    // the invoice: party 7 and invoice 12 give "mas.Subagente = 7 OR mas.Cobrador = 7" and
    // "RecFac=12". The subquery sees only stored rows; a receipt still waiting in the cache is
    // caught by Locate in nuevaFila.
    if (recibo == 0 && !Masivo)
        recibo = SeleccionaReciboCondicion(
            0, QStringLiteral("((mas.Subagente = %1 OR mas.Cobrador = %1) AND mas.Codigo not in "
                              "(select Recibo from RecFacD where RecFac=%2))")
                   .arg(parte)
                   .arg(factura));
    if (recibo == 0)
        return false;
    // Checked here as well as in nuevaFila so that a receipt of another party gets an error
    // message, while a repeated one is just not added.
    if (!LineaReciboFacturado(DApp->Base(), recibo, parte)) {
        ui::error(QStringLiteral("Seleccione Recibos del Sub/Agente o Cobrador a Facturar."), this);
        return false;
    }
    if (!nuevaFila(recibo))
        return false;
    if (!Masivo)
        CalculaTotales();
    return true;
}

// Includes the party's receipts in the date range that have neither collection flag set, and
// returns how many rows were added; receipts already in the invoice are skipped and not counted.
// An empty filter returns 0 at once, so a cancelled dialog does not sweep in the party's whole
// history.
int TFormRecFacturacion::IncluirSeleccion(const QString &filtroFechas)
{
    if (filtroFechas.isEmpty())
        return 0;
    const int parte = campo(*Mas, "Sub").AsInteger();
    ui::HourglassGuard reloj;
    db::Table rec(&DApp->Base(), QStringLiteral("Recibo"));
    rec.SetLockRecords(false);
    rec.SetIndexFieldNames(QStringLiteral("Codigo"));
    rec.SetFilter(filtroFechas + QStringLiteral(" And not CobCia And not CobBan") +
                  QStringLiteral(" And ((SubAgente = %1) Or (Cobrador = %1))").arg(parte));
    rec.SetFiltered(true);
    rec.Open();
    int n = 0;
    // Totals wait until the end, because recalculating after each receipt would walk all the rows
    // every time. The flag is also cleared on an exception: left set, CalculaTotales would return
    // without doing anything and Incluir would no longer open the picker.
    Masivo = true;
    try {
        for (rec.First(); !rec.Eof(); rec.Next())
            if (nuevaFila(campo(rec, "Codigo").AsInteger()))
                ++n;
    } catch (...) {
        Masivo = false;
        throw;
    }
    // Must be cleared before CalculaTotales, which returns at once while the flag is set.
    Masivo = false;
    CalculaTotales();
    return n;
}

// Removes the current row from the cache only; the database keeps it until the invoice is saved,
// and cancelling brings it back. In bulk mode it neither asks nor recalculates.
void TFormRecFacturacion::Excluir()
{
    if (!Det->Active() || Det->IsEmpty())
        return;
    if (!Masivo && !ui::confirm(QStringLiteral("¿Eliminar?"), this))
        return;
    if (!Mas->Editing())
        Mas->Edit();
    Det->Delete();
    if (!Masivo)
        CalculaTotales();
}

void TFormRecFacturacion::ExcluirTodos()
{
    if (!Det->Active() || Det->IsEmpty())
        return;
    if (!ui::confirm(QStringLiteral("¿Exluir todos?"), this))
        return;
    if (!Mas->Editing())
        Mas->Edit();
    Masivo = true;
    try {
        Det->First();
        // Each Delete shortens the set and leaves the cursor on a remaining row, so the loop runs
        // until none is left without calling Next.
        while (!Det->IsEmpty())
            Det->Delete();
    } catch (...) {
        Masivo = false;
        throw;
    }
    Masivo = false;
    CalculaTotales();
}

// Adds up the rows and leaves the result in the header, which it puts in edit, so the new totals
// still have to be saved. The net is the sum of the rows' Liquido and cannot be derived from the
// other totals: rows of 100/10/1.50 settled at 91.50 and 200/20/3 settled at -17 give 74.50,
// whereas 300 - 30 + 4.50 would be 274.50.
void TFormRecFacturacion::CalculaTotales()
{
    if (Masivo)
        return;
    if (!Mas->Editing())
        Mas->Edit();
    ui::HourglassGuard reloj;
    const db::Bookmark marca = Det->GetBookmark();
    int nr = 0;
    Money total, com, ret, liquido;
    for (Det->First(); !Det->Eof(); Det->Next()) {
        ++nr;
        total = SumaEnMoneda(total, campo(*Det, "Total").AsMoney());
        com = SumaEnMoneda(com, campo(*Det, "Com").AsMoney());
        ret = SumaEnMoneda(ret, campo(*Det, "Ret").AsMoney());
        liquido = SumaEnMoneda(liquido, campo(*Det, "Liquido").AsMoney());
    }
    // The walk moves the grid's current row, so it is put back afterwards. The bookmark is tested
    // first because there may be no row to return to, as after excluding them all.
    if (Det->BookmarkValid(marca))
        Det->GotoBookmark(marca);
    campo(*Mas, "NR").SetAsInteger(nr);
    campo(*Mas, "Total").SetAsMoney(total);
    campo(*Mas, "Com").SetAsMoney(com);
    campo(*Mas, "Ret").SetAsMoney(ret);
    campo(*Mas, "Liquido").SetAsMoney(liquido);
}

void TFormRecFacturacion::AplicarFiltro()
{
    QStringList c{CondicionEntero(QStringLiteral("Codigo"), QStringLiteral(">="), EditCodD->text()),
                  CondicionEntero(QStringLiteral("Codigo"), QStringLiteral("<="), EditCodA->text()),
                  CondicionFecha(QStringLiteral("Fecha"), QStringLiteral(">="), EditFecD->text()),
                  CondicionFecha(QStringLiteral("Fecha"), QStringLiteral("<="), EditFecA->text())};
    // Code 0 means no party chosen and adds no condition.
    if (const int s = ComboSub->Codigo())
        c << QStringLiteral("Sub=") + QString::number(s);
    c.removeAll(QString());
    const QString texto = c.join(QStringLiteral(" AND "));
    // With no criteria the current filter stays as it was. The save question comes only when there
    // is something to apply, since filtering can move off the current invoice.
    if (texto.isEmpty() || !PreguntaGuardar())
        return;
    ui::guarded(this, [&] {
        Mas->SetFilter(texto);
        Mas->SetFiltered(true);
        Filtro = texto;
        ButtonQuitar->setEnabled(true);
        // A filter that finds nothing is undone at once, which also clears the typed criteria, so
        // the window is not left without invoices.
        if (Mas->IsEmpty()) {
            ui::info(QStringLiteral("No se han encontrado Facturas."), this);
            QuitarFiltro();
        }
    });
}

void TFormRecFacturacion::QuitarFiltro()
{
    for (QLineEdit *e : {EditCodD, EditCodA, EditFecD, EditFecA})
        e->clear();
    ComboSub->PonCodigo(0);
    // Nuevo looks at this text to know whether a filter is in force, so it has to be cleared
    // together with the one in the dataset.
    Filtro.clear();
    ui::guarded(this, [&] {
        Mas->SetFiltered(false);
        Mas->SetFilter(QString());
    });
    ButtonQuitar->setEnabled(false);
}

void TFormRecFacturacion::Imprimir()
{
    // The print routine receives only the invoice number, so pending changes must be saved or
    // discarded before it is called.
    if (!Autorizado(kArea, 4) || !PreguntaGuardar())
        return;
    ImprimeRecFacturacion(CodigoActual());
}

// Ignoring the event keeps the window open when the user cancels or the save fails; accepting it
// lets WA_DeleteOnClose destroy the window.
void TFormRecFacturacion::closeEvent(QCloseEvent *e)
{
    if (!PreguntaGuardar()) {
        e->ignore();
        return;
    }
    e->accept();
}

// Keeps a single window: one already open is brought to the front, and a new one is created only
// if there is none.
void VentanaRecFacturacion()
{
    if (TraeAlFrenteMdi(FormRecFacturacion))
        return;
    auto *f = new TFormRecFacturacion;
    FormRecFacturacion = f;
    MuestraEnAreaMdi(f, true);
}

namespace {
// A static object, so the action is registered during program start-up, before any menu can ask
// for it by name.
RegistroAccion regAccion("ActionFacAgente", [](TAnfitrion &) { VentanaRecFacturacion(); });
} // namespace
