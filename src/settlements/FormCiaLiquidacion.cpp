/*
 * Drives the window in which settlements with a party, such as an insurer, are built, closed,
 * reversed and paid. A declaration supplies tables, captions, rights and callbacks, so the window
 * code holds no party's specifics; the insurer's declaration and openers come last. The header
 * table m_liq leads: moving in it reloads the five detail queries by its Codigo. The engine
 * m_motor changes the stored settlement, and the window then reads it again, mostly through
 * refresca. Header edits stay pending until Guarda posts them, so many actions first call
 * PreguntaGuardarLiq or guardaSiNuevo.
 */
#include "FormCiaLiquidacion.h"

#include "accounting/core/DCnt.h"
#include "core/Acciones.h"
#include "core/Anfitrion.h"
#include "core/Ayuda.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Fechas.h"
#include "core/FormMedidor.h"
#include "core/Moneda.h"
#include "core/Permisos.h"
#include "core/Registros.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/LookupField.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/DBText.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/FieldRow.h"
#include "platform/ui/FocusEntry.h"
#include "platform/ui/HourglassGuard.h"
#include "platform/ui/MdiHelpers.h"
#include "platform/ui/Modal.h"
#include "policies/FormPoliza.h"
#include "receipts/FormRecibo.h"
#include "reference/FormPago.h"
#include "settlements/FormProLiquidacion.h"
#include "settlements/QRCiaLiq.h"
#include "ui/AbridoresRegistro.h"
#include "ui/ComboCodigo.h"
#include "ui/FormLisBusca.h"
#include "ui/FormRegistro.h"
#include "ui/Selecciona.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

// Holds the criteria last accepted in the selection dialog. The insurer's declaration points to
// this object, so Prel reads here what SeleccionaCriteriosLiqCompania has just written. Cancelling
// the dialog leaves the earlier values in place.
CriteriosLiquidacion CriteriosLiqCompania;
// The window deletes itself on closing, and the QPointer then turns null by itself.
// AbreLiqCompania relies on that to tell whether a window is still open.
QPointer<TFormCiaLiquidacion> FormCiaLiquidacion;

namespace {

// Rights area of the insurer settlements. The second argument of the rights calls picks the
// operation; in this window 1 goes with a new settlement, 2 with changing one, 3 with deleting and
// 4 with printing.
constexpr int kArea = 40;
constexpr int kAreaRecibos = 35;
constexpr int kAreaAsientos = 78;

// Returns an invalid QDate for anything that is not a full dd/MM/yyyy date, and callers take that
// as "no date given". An untouched masked field reads "//", which ends up the same way.
QDate leeFecha(const QString &texto)
{
    return QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
}

// Because of the mask, text() is not empty when the field is blank: the slashes stay. Test such a
// field through leeFecha(...).isValid(), not through isEmpty().
QLineEdit *editFecha(QWidget *padre)
{
    auto *e = new QLineEdit(padre);
    e->setInputMask(QStringLiteral("99/99/9999;_"));
    ui::fitToMask(e);
    return e;
}

// The opener of another window's record by entity, when that window exists.
bool abreEntidad(const char *entidad, int codigo)
{
    // An entity without a registered opener gives an empty function here. The result is then
    // false, and as abreRelacionado does not look at it, the menu item simply does nothing.
    const AbridorRegistro abre = AbridorRegistroModalDe(QString::fromLatin1(entidad));
    if (!abre)
        return false;
    abre(codigo);
    return true;
}

// The look-up keys of the header's party and payment-method drop-downs.
TeclasLookup teclasParte(const DeclaracionVentanaLiq &d)
{
    TeclasLookup t;
    t.tabla = d.tipo->TablaParte;
    t.selecciona = d.seleccionaParte;
    t.accion = d.accionParte;
    t.nuevo = d.nuevaParte;
    t.ultimo = true;
    return t;
}

TeclasLookup teclasPago()
{
    // The payment methods' window is positioned on the method, or starts a new one.
    TeclasLookup t;
    t.tabla = QStringLiteral("Pago");
    t.accion = QStringLiteral("ActionForma");
    t.abre = [](int c) { VentanaFormasPago()->Abrir(c); };
    t.nuevo = [] {
        VentanaFormasPago()->BitBtnNuevoClick();
        return 0;
    };
    t.ultimo = true;
    t.escape = false; // the window's own, with the list dropped down too where the kind says so
    return t;
}

// A modal window holding a settlement window.
class DialogoLiquidacion : public QDialog
{
public:
    // Reparenting makes the dialog the owner of the settlement window, so f dies with the dialog.
    // The caller must therefore switch off WA_DeleteOnClose on f before the dialog runs, as
    // AbreLiquidacionModal does.
    explicit DialogoLiquidacion(TFormLiquidacion *f) : m_f(f)
    {
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        f->setParent(this);
        l->addWidget(f);
        setWindowTitle(f->windowTitle());
        resize(f->sizeHint().expandedTo(QSize(900, 640)));
        // Goes straight to QDialog::done, past the override below. The signal comes from
        // closeEvent, where the user has already answered the question about saving, and the
        // override would ask it again.
        QObject::connect(f, &TFormLiquidacion::cerrado, this, [this] { QDialog::done(Accepted); });
    }
    // Esc, the title bar's close button and the window's own "Cerrar" all end up here, since
    // QDialog sends them through reject and done. Answering Cancel to the save question skips the
    // base call, so the dialog stays open.
    void done(int r) override
    {
        if (m_f->PreguntaGuardarLiq())
            QDialog::done(r);
    }

private:
    TFormLiquidacion *m_f;
};

} // namespace

// ---------------------------------------------------------------------------------------
// Selection dialog

TFormCiaLiqSeleccion::TFormCiaLiqSeleccion(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormCiaLiqSeleccion"));
    setWindowTitle(QStringLiteral("Seleccionar cobrados, anulados, sntros. y anticipos"));
    auto *v = new QVBoxLayout(this);
    // Captions go through fromUtf8 because several of them carry accents. The second argument is
    // the state the box has each time the dialog opens, as nothing is carried over from an earlier
    // run.
    auto caja = [this](const char *t, bool marcada) {
        auto *c = new QCheckBox(QString::fromUtf8(t), this);
        c->setChecked(marcada);
        return c;
    };
    auto *cob = new QHBoxLayout;
    cob->addWidget(CheckCobrador = caja("Cobrador", true));
    cob->addWidget(CheckCobCia = caja("C. cía.", true));
    cob->addWidget(CheckRemBco = caja("Rem. bco.", true));
    cob->addStretch();
    v->addLayout(cob);
    v->addWidget(CheckAnulados = caja("Recibos anulados", true));
    v->addWidget(CheckSiniestros = caja("Pagos de siniestros", true));
    // Indents a box that narrows the option above it. The link is visual: unticking the main
    // option does not disable or clear the indented one, and Criterios reports both as they stand.
    auto sangra = [&](QWidget *w) {
        auto *h = new QHBoxLayout;
        h->addSpacing(20);
        h->addWidget(w);
        h->addStretch();
        v->addLayout(h);
    };
    sangra(CheckSoloPagados = caja("Solo indemnizaciones pagadas", false));
    auto *fechas = new QHBoxLayout;
    fechas->addWidget(new QLabel(QStringLiteral("Fecha de"), this));
    ComboTipoFecha = new QComboBox(this);
    ComboTipoFecha->addItems({QStringLiteral("situación"), QStringLiteral("efecto")});
    fechas->addWidget(ComboTipoFecha);
    // Both dates start blank, so unless the user fills them in, Criterios passes invalid dates on
    // to the engine.
    fechas->addWidget(EditDesde = editFecha(this));
    fechas->addWidget(new QLabel(QStringLiteral("a"), this));
    fechas->addWidget(EditHasta = editFecha(this));
    fechas->addStretch();
    v->addLayout(fechas);
    v->addWidget(CheckAnticipos = caja("Anticipos", true));
    sangra(CheckAntCia = caja("Compañía", false));
    sangra(CheckAntRecibos = caja("Sólo anticipos de recibos incluidos", false));
    auto *antes = new QGroupBox(QStringLiteral("Antes de selección ..."), this);
    auto *a = new QVBoxLayout(antes);
    a->addWidget(CheckExcCobrados = caja("Excluir recibos cobrados", true));
    a->addWidget(CheckExcAnulados = caja("Excluir recibos anulados", true));
    a->addWidget(CheckExcSiniestros = caja("Excluir pagos de siniestros", true));
    a->addWidget(CheckExcAnticipos = caja("Excluir anticipos", true));
    v->addWidget(antes);
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(BitBtnAceptar = new QPushButton(QStringLiteral("&Acept."), this));
    botones->addWidget(BitBtnCerrar = new QPushButton(QStringLiteral("&Cerrar"), this));
    botones->addWidget(BitBtnAyuda = new QPushButton(QStringLiteral("A&yud."), this));
    v->addLayout(botones);
    // Enter accepts the dialog from any field that does not use the key itself.
    BitBtnAceptar->setDefault(true);
    connect(BitBtnAceptar, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtnCerrar, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtnAyuda, &QPushButton::clicked, this,
            [this] { AbreAyuda(this, QStringLiteral("35150")); });
}

// A plain snapshot of the widgets, without checks: a half-typed date becomes an invalid QDate and
// a reversed range is passed on as it is.
CriteriosLiquidacion TFormCiaLiqSeleccion::Criterios() const
{
    CriteriosLiquidacion c;
    c.cobrador = CheckCobrador->isChecked();
    c.cobradoCia = CheckCobCia->isChecked();
    c.remesaBanco = CheckRemBco->isChecked();
    c.anulados = CheckAnulados->isChecked();
    c.siniestros = CheckSiniestros->isChecked();
    c.soloPagados = CheckSoloPagados->isChecked();
    c.anticipos = CheckAnticipos->isChecked();
    c.anticiposParte = CheckAntCia->isChecked();
    c.soloAnticiposIncluidos = CheckAntRecibos->isChecked();
    // Index 1 is "efecto" and index 0 "situación", by the order in which the constructor adds
    // them. Reordering those items would silently swap the meaning of the dates.
    c.porEfecto = ComboTipoFecha->currentIndex() == 1;
    c.desde = leeFecha(EditDesde->text());
    c.hasta = leeFecha(EditHasta->text());
    c.excluirCobrados = CheckExcCobrados->isChecked();
    c.excluirAnulados = CheckExcAnulados->isChecked();
    c.excluirSiniestros = CheckExcSiniestros->isChecked();
    c.excluirAnticipos = CheckExcAnticipos->isChecked();
    return c;
}

bool SeleccionaCriteriosLiqCompania()
{
    TFormCiaLiqSeleccion d(VentanaPrincipal());
    d.ComboTipoFecha->setCurrentIndex(0);
    if (ui::EjecutaModal(d) != QDialog::Accepted)
        return false;
    // Copied after acceptance, so a cancelled dialog returns false with the shared criteria
    // untouched.
    CriteriosLiqCompania = d.Criterios();
    return true;
}

int SeleccionaPagoSiniestro(int)
{
    // Built at the first call and reused afterwards. The number passed to the function is not
    // read; the parameter just gives it the form of the other pickers. The result is the chosen
    // payment's code, or 0 when the dialog is cancelled.
    static const DeclaracionBusca decl = [] {
        DeclaracionBusca d;
        d.nombre = QStringLiteral("FormLisSinPago");
        d.titulo = QStringLiteral("Siniestros - Pagos");
        // The text stops after WHERE on purpose: the search form has to add a condition, built
        // from one of the modes below. The left joins keep a payment in the list even when its
        // claim, policy or policyholder is not found.
        d.base = QStringLiteral(
            "SELECT sp.Codigo, sp.Siniestro, pol.Poliza, cli.Cliente, sp.Concepto, sp.Importe "
            "FROM SinPag sp LEFT JOIN Siniestr sin ON sin.Codigo = sp.Siniestro LEFT JOIN "
            "Poliza pol ON pol.Codigo = sin.Poliza LEFT JOIN Cliente cli ON cli.Codigo = "
            "sin.Tomador WHERE ");
        d.columnas = {{"Codigo", "Nº Pago"},  {"Siniestro", "Nº Sin."}, {"Poliza", "Póliza"},
                      {"Cliente", "Tomador"}, {"Concepto", ""},         {"Importe", ""}};
        d.modos = {{"Nº Siniestro", "sp.Siniestro", ValorModo::Numero, "sp.Siniestro"},
                   {"Póliza Nº", "pol.Poliza", ValorModo::Prefijo, "pol.Poliza"},
                   {"Tomador", "UPPER(cli.Cliente)", ValorModo::PrefijoMayus, "cli.Cliente"}};
        return d;
    }();
    TFormLisBusca form(decl);
    if (ui::EjecutaModal(form) != QDialog::Accepted)
        return 0;
    return form.resultado();
}

// ---------------------------------------------------------------------------------------
// The window

TFormLiquidacion::TFormLiquidacion(const DeclaracionVentanaLiq &decl, QWidget *owner)
    : QWidget(owner), m_decl(decl)
{
    setObjectName(m_decl.objeto);
    setWindowTitle(m_decl.titulo);
    setAttribute(Qt::WA_DeleteOnClose);
    // Order matters from here on. The engine comes first, then the datasets, then the widgets that
    // are bound to them. m_construido is set last, so that a scroll event raised while building
    // returns before it touches a widget that does not exist yet.
    m_motor = m_decl.motor(DApp->Base());
    abreDatos();
    construye();
    m_construido = true;
    if (DCnt)
        ++DCnt->VentanasContables;
    // Remembers whether this window was counted. DCnt may appear or go away while the window is
    // open, and the destructor must take off only what was added here.
    m_contado = DCnt != nullptr;
    m_liq->First();
    // With no settlements at all, a user who may create them starts directly on a new record. The
    // right is tested quietly here, because Nuevo would otherwise ask for an authorisation the
    // user did not request.
    if (m_liq->IsEmpty() && TienePermiso(m_decl.area, 1))
        Nuevo();
    refrescaDetalles();
    actualizaEstado();
    PageControl->setCurrentWidget(TabFicha);
}

TFormLiquidacion::~TFormLiquidacion()
{
    // Three conditions guard the counter: this window was counted, the accounting module is still
    // there, and the count is above zero, so it cannot turn negative.
    if (m_contado && DCnt && DCnt->VentanasContables > 0)
        --DCnt->VentanasContables;
}

void TFormLiquidacion::abreDatos()
{
    db::Database &b = DApp->Base();
    const TipoLiquidacion &t = *m_decl.tipo;
    m_liq = std::make_unique<db::Table>(&b, t.Cabecera);
    m_liq->SetIndexFieldNames(QStringLiteral("Codigo"));
    // These three fields are not stored. calcula fills them from the stored totals, and they are
    // declared before Open so that they form part of the record from the start.
    for (const char *c : {"Liquidar", "Total", "Saldo"})
        m_liq->AddCalcField({QString::fromLatin1(c), db::FieldType::Currency});
    // The party's name comes with the list's rows.
    if (!m_decl.listaNombreParte.isEmpty())
        db::AddLookupField(*m_liq, {QStringLiteral("lParte"), db::FieldType::String, 77},
                           {t.Parte, t.TablaParte, QStringLiteral("Codigo"), t.NombreParte});
    m_liq->OnCalcFields = [this](db::Dataset &d) { calcula(d); };
    m_liq->BeforePost = [this](db::Dataset &) { antesDeGuardar(); };
    // Reloads the details for the record just reached. While m_refrescando is set the reload is
    // skipped, because a refresh or a filter change may move the cursor several times and its
    // caller reloads once at the end.
    m_liq->AfterScroll = [this](db::Dataset &) {
        if (m_construido && !m_refrescando) {
            refrescaDetalles();
            actualizaEstado();
        }
    };
    m_liq->OnNewRecord = [](db::Dataset &d) {
        // Code 0 is provisional: the real number is given in Guarda, through GuardaConCodigo.
        // Until then Codigo() returns 0 and the details stay empty. "P" marks the settlement as
        // pending, the state in which it can be built up.
        d.FieldByName(QStringLiteral("Codigo")).SetAsInteger(0);
        d.FieldByName(QStringLiteral("Fecha")).SetAsDate(QDate::currentDate());
        d.FieldByName(QStringLiteral("Sit")).SetAsString(QStringLiteral("P"));
    };
    m_liq->Open();
    m_liq->FieldByName(t.Parte).OnChange = [&t](db::Field &f) {
        // The party's payment method goes with it.
        db::Dataset &d = f.dataset();
        // A result of 0 means the party has no payment method. The field is then cleared, not left
        // alone, since otherwise the method of the party chosen before would remain on the
        // settlement.
        const int pago = LeeEntero(t.TablaParte, QStringLiteral("Codigo"), f.AsInteger(),
                                   QStringLiteral("Pago"));
        if (pago != 0)
            d.FieldByName(QStringLiteral("Pago")).SetAsInteger(pago);
        else
            d.FieldByName(QStringLiteral("Pago")).Clear();
    };
    m_dsLiq = new db::DataSource(m_liq.get(), this);

    // The table name is put into the text because SQL does not take it as a parameter; the
    // settlement number is bound as :l by refrescaDetalles before each opening. Left joins keep a
    // settled line visible when its receipt or client can no longer be found.
    m_qCo = std::make_unique<db::Query>(
        &b, QStringLiteral("SELECT l.Codigo, l.Recibo, l.Poliza, c.Cliente AS Tom, l.Total, l.Por, "
                           "l.Com, l.Ir, r.CobCia AS CC, r.CobBan AS CB, r.Cobrado, r.SubAgente "
                           "AS Sub, r.Cobrador AS Cob FROM %1 l LEFT JOIN Recibo r ON "
                           "r.Codigo = l.Recibo LEFT JOIN Cliente c ON c.Codigo = l.Tomador "
                           "WHERE l.Liq = :l ORDER BY l.Pol, l.Codigo")
                .arg(t.Cobrados));
    m_qCo->AddCalcField({QStringLiteral("Liquido"), db::FieldType::Currency});
    m_qCo->OnCalcFields = [this](db::Dataset &d) {
        // The net amount of a receipt depends on who collected it and on the kind of settlement,
        // so the declaration's function works it out. It also needs the header's party, which
        // means m_liq must already be on the right settlement when these rows are read.
        auto f = [&](const char *c) { return d.FieldByName(QString::fromLatin1(c)); };
        d.FieldByName(QStringLiteral("Liquido"))
            .SetAsMoney(m_decl.liquido(f("Total").AsMoney(), f("Com").AsMoney(), f("Ir").AsMoney(),
                                       f("CC").AsBoolean(), f("CB").AsBoolean(),
                                       f("Sub").AsInteger(), f("Cob").AsInteger(),
                                       m_liq->FieldByName(m_decl.tipo->Parte).AsInteger()));
    };
    m_qAn = std::make_unique<db::Query>(
        &b, QStringLiteral("SELECT l.Codigo, l.Recibo, l.Poliza, c.Cliente AS Tom, m.Motivo AS "
                           "Mot, l.Total, r.Cobrador, r.CobCia AS CC, r.CobBan AS CB FROM %1 l "
                           "LEFT JOIN Recibo r ON r.Codigo = l.Recibo LEFT JOIN Motivo m ON "
                           "m.Codigo = r.Motivo LEFT JOIN Cliente c ON c.Codigo = l.Tomador "
                           "WHERE l.Liq = :l ORDER BY l.Pol, l.Codigo")
                .arg(t.Anulados));
    m_qRb = std::make_unique<db::Query>(
        &b, QStringLiteral("SELECT l.Codigo, l.Pago, l.Siniestro, l.Poliza, l.SinCia, c.Cliente "
                           "AS Tom, sp.Concepto, sp.Importe FROM %1 l LEFT JOIN SinPag sp "
                           "ON sp.Codigo = l.Pago LEFT JOIN Cliente c ON c.Codigo = l.Tomador "
                           "WHERE l.Liq = :l ORDER BY l.Pol, l.Codigo")
                .arg(t.Siniestros));
    // The client column exists in just one of the two forms. The same flag, clienteDescuentos,
    // adds that column to the grid in paginaDetalle, and the two must go on agreeing or the grid
    // would name a field the query lacks.
    m_qAnt = std::make_unique<db::Query>(
        &b, (m_decl.clienteDescuentos
                 ? QStringLiteral("SELECT e.Codigo, e.Fecha, e.Recibo, c.Cliente, e.Concepto, "
                                  "e.Importe FROM %1 e LEFT JOIN Cliente c ON c.Codigo = "
                                  "e.Cliente WHERE e.Liq = :l ORDER BY e.Codigo")
                 : QStringLiteral("SELECT Codigo, Fecha, Recibo, Concepto, Importe FROM %1 WHERE "
                                  "Liq = :l ORDER BY Codigo"))
                .arg(t.Descuento));
    m_qTe = std::make_unique<db::Query>(
        &b, QStringLiteral("SELECT Codigo, Fecha, Sit, Concepto, Importe, Cuenta FROM %1 "
                           "WHERE Liq = :l ORDER BY Codigo")
                .arg(t.Lineas));
    // A line typed in the grid is kept in memory until its save, which the engine makes
    // with its entry in one unit of work.
    m_qTe->SetRequestLive(true);
    m_qTe->SetUpdateTable(t.Lineas);
    // With cached updates, Post changes the rows in memory and not the table. The writing is done
    // by guardaLineaEditada, called from BeforePost, and the reload afterwards replaces the
    // in-memory row with the stored one.
    m_qTe->SetCachedUpdates(true);
    m_qTe->SetLockRecords(false);
    m_qTe->BeforeEdit = [this](db::Dataset &) { antesDeEditarLinea(); };
    m_qTe->BeforePost = [this](db::Dataset &d) { guardaLineaEditada(d); };
    m_qTe->AfterPost = [this](db::Dataset &) {
        // Read again once the grid has finished moving.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // The flag tells whether a reload is still due. When the grid posts a line by
                // moving off it, this call does the reload. When LineaArchivar posted it, refresca
                // has already run and cleared the flag, so the queued call finds nothing to do.
                if (m_lineaGuardada)
                    ejecuta([this] { refresca(); });
            },
            Qt::QueuedConnection);
    };
    m_qTe->AfterScroll = [this](db::Dataset &) { columnasLineas(); };
}

// Anticipos leaves the switch and is served by the last return, which also gives the function a
// value on every path. The query is returned whether or not it has rows, so callers test IsEmpty
// themselves.
db::Query &TFormLiquidacion::Detalle(PaginaLiquidacion p)
{
    switch (p) {
    case PaginaLiquidacion::Cobrados:
        return *m_qCo;
    case PaginaLiquidacion::Anulados:
        return *m_qAn;
    case PaginaLiquidacion::Siniestros:
        return *m_qRb;
    case PaginaLiquidacion::Anticipos:
        break;
    }
    return *m_qAnt;
}

// Returns 0 both when there is no settlement and when the current one is new and unsaved. Callers
// use 0 as "nothing stored to work on".
int TFormLiquidacion::Codigo() const
{
    if (!m_liq->Active() || m_liq->IsEmpty())
        return 0;
    return m_liq->FieldByName(QStringLiteral("Codigo")).AsInteger();
}

// Runs for each header record whose calculated fields are needed, not just for the one in view,
// because the list shows "Liquidar" too. It must therefore read from d and not from the widgets.
void TFormLiquidacion::calcula(db::Dataset &d)
{
    auto m = [&](const char *c) { return d.FieldByName(QString::fromLatin1(c)).AsMoney(); };
    TotalesLiquidacion t;
    t.CTot = m("CTot");
    t.CCom = m("CCom");
    t.CIr = m("CIr");
    t.STot = m("STot");
    t.Descuento = d.FieldByName(m_decl.tipo->Descuento).AsMoney();
    // Just some kinds of settlement have a "Cobrado" column, and asking for it by name in the
    // others would fail. There the value keeps the default of TotalesLiquidacion.
    if (m_decl.tipo->CobradoBanco)
        t.Cobrado = m("Cobrado");
    t.SalPdt = m("SalPdt");
    t.Importe = m("Importe");
    // The sums themselves live in TotalesLiquidacion. Change them there, since the engine's header
    // carries the same type and both must arrive at the same figures.
    d.FieldByName(QStringLiteral("Liquidar")).SetAsMoney(t.Liquidar());
    d.FieldByName(QStringLiteral("Total")).SetAsMoney(t.Total());
    d.FieldByName(QStringLiteral("Saldo")).SetAsMoney(t.Saldo());
}

// Last check before the header is written. Throwing stops the post and leaves the record in edit
// or insert, with what the user typed still there.
void TFormLiquidacion::antesDeGuardar()
{
    db::Dataset &d = *m_liq;
    // A settlement cannot exist without a party. The focus moves to the drop-down before the
    // throw, so the user lands on the field to correct once the message is closed.
    if (d.FieldByName(m_decl.tipo->Parte).AsInteger() <= 0) {
        ComboCia->setFocus();
        throw db::Error(m_decl.parteIncorrecta);
    }
    if (d.FieldByName(QStringLiteral("Fecha")).IsNull())
        d.FieldByName(QStringLiteral("Fecha")).SetAsDate(QDate::currentDate());
    if (d.State() == db::DatasetState::Edit) {
        const db::Field &f = d.FieldByName(QStringLiteral("FeLiq"));
        // The stored situation decides, not the one on screen. If a settlement stored as "T" is
        // changed to "C" and given another settlement date in the same edit, the post is still
        // refused; the situation has to be saved first.
        const QString sitAntes = d.FieldByName(QStringLiteral("Sit")).OldValue().toString();
        if (sitAntes == QLatin1String("T") && f.OldValue().toDate() != f.AsDate())
            throw db::Error(QStringLiteral("Imposible modificar fecha, liquidación cerrada."));
        const db::Field &saldo = d.FieldByName(QStringLiteral("SalPdt"));
        // Applies to the kinds that declare bloqueoTerminada. The old value is turned into Money
        // before comparing, so that two amounts equal as money are not taken as different because
        // of the floating-point form.
        if (m_decl.bloqueoTerminada && sitAntes == QLatin1String("T") &&
            Money::fromDouble(saldo.OldValue().toDouble()) != saldo.AsMoney())
            throw db::Error(QStringLiteral("Imposible modificar importe, liquidación cerrada."));
    }
}

// ---- layout -----------------------------------------------------------------------------

void TFormLiquidacion::construye()
{
    auto *v = new QVBoxLayout(this);
    // Search bar.
    auto *busca = new QHBoxLayout;
    // A null hint means a button without a tooltip, which is how the kinds with pistasBarra off
    // leave several of the bar's buttons bare.
    auto boton = [this](const char *t, const char *pista) {
        auto *b = new QPushButton(QString::fromUtf8(t), this);
        if (pista)
            b->setToolTip(QString::fromUtf8(pista));
        return b;
    };
    busca->addWidget(BotonPrimero = boton("|<", "Primero"));
    busca->addWidget(BotonAnterior = boton("<", "Anterior"));
    busca->addWidget(BotonSiguiente = boton(">", "Siguiente"));
    busca->addWidget(BotonUltimo = boton(">|", "Último"));
    for (QPushButton *b : {BotonPrimero, BotonAnterior, BotonSiguiente, BotonUltimo})
        b->setMaximumWidth(32);
    busca->addWidget(LabelContador = new QLabel(this));
    LabelContador->setMinimumWidth(70);
    LabelContador->setAlignment(Qt::AlignCenter);
    auto *lb = new QLabel(QStringLiteral("&Buscar"), this);
    busca->addWidget(lb);
    busca->addWidget(EditBuscar = new QLineEdit(this));
    lb->setBuddy(EditBuscar);
    busca->addWidget(ComboIndice = new QComboBox(this));
    // The order of these entries is used by position in two more places: the list of index fields
    // further down in this method and the switch in Busca. A new entry must be added to all three
    // at the same place.
    ComboIndice->addItems({QStringLiteral("Nº Liquid."), QStringLiteral("Fecha"),
                           m_decl.indiceParte.isEmpty() ? m_decl.parte : m_decl.indiceParte,
                           QStringLiteral("F. Liq.")});
    v->addLayout(busca);

    PageControl = new QTabWidget(this);
    // paginaDetalle also fills the grid member passed to it, so after these calls both the page
    // and its grid are available to the rest of the class.
    PageControl->addTab(TabFicha = construyeFicha(), QStringLiteral("&Ficha"));
    PageControl->addTab(TabCobrados = paginaDetalle(PaginaLiquidacion::Cobrados, GridCobrados),
                        QStringLiteral("Cob&rados"));
    PageControl->addTab(TabAnulados = paginaDetalle(PaginaLiquidacion::Anulados, GridAnulados),
                        QStringLiteral("An&ulados"));
    PageControl->addTab(TabSiniestros =
                            paginaDetalle(PaginaLiquidacion::Siniestros, GridSiniestros),
                        m_decl.paginaSiniestros);
    PageControl->addTab(TabAnticipos = paginaDetalle(PaginaLiquidacion::Anticipos, GridAnticipos),
                        m_decl.paginaDescuentos);
    PageControl->addTab(TabLista = construyeLista(), QStringLiteral("&Lista"));
    v->addWidget(PageControl, 1);

    auto *barra = new QHBoxLayout;
    barra->addWidget(BitBtnCerrar = boton("&Cerrar", nullptr));
    const bool pistas = m_decl.pistasBarra;
    barra->addWidget(BitBtnImprimir = boton("&Impr.", pistas ? "Imprimir" : nullptr));
    barra->addWidget(BitBtnAyuda = boton("A&yud.", pistas ? "Ayuda" : nullptr));
    barra->addStretch();
    barra->addWidget(BitBtnNuevo = boton("&Nuev.", pistas ? "Nueva" : nullptr));
    barra->addWidget(BitBtnEliminar = boton("&Elimin.", pistas ? "Eliminar" : nullptr));
    barra->addWidget(BitBtnPrel = boton("&Prel.", "Pre-Liquidar"));
    barra->addWidget(BitBtnLiq = boton("Li&q.", "Liquidar"));
    barra->addWidget(BitBtnInv = boton("Inv.", "Invertir"));
    barra->addWidget(BitBtnArch = boton("&Arch.", "Archivar"));
    barra->addWidget(BitBtnDig = boton("&Dig", "Digitalizar documentos"));
    // Created just for the kinds that ask for it. In the others the pointer stays null, so code
    // that uses this button must test it first, as the connection below does.
    if (m_decl.asto) {
        barra->addWidget(BitBtnAsi = boton("Asto", "Rehacer asiento contabled"));
        BitBtnAsi->setEnabled(TienePermiso(kAreaAsientos, 0));
    }
    v->addLayout(barra);

    // Runs the method inside ejecuta, so that an exception thrown by the engine or the database is
    // handled by the guard and does not escape through Qt's signal delivery.
    auto con = [this](QPushButton *b, void (TFormLiquidacion::*f)()) {
        connect(b, &QPushButton::clicked, this, [this, f] { ejecuta([&] { (this->*f)(); }); });
    };
    // The same window can live in three places. In a modal dialog the dialog is closed, in an MDI
    // area its subwindow, and standing alone the window itself. Closing just this widget in the
    // first two cases would leave an empty frame behind.
    connect(BitBtnCerrar, &QPushButton::clicked, this, [this] {
        if (QWidget *w = window(); w && w != this && qobject_cast<QDialog *>(w))
            w->close();
        else if (QMdiSubWindow *s = ui::mdiSubWindowOf(this))
            s->close();
        else
            close();
    });
    con(BitBtnImprimir, &TFormLiquidacion::Imprimir);
    connect(BitBtnAyuda, &QPushButton::clicked, this, [this] { AbreAyuda(this, m_decl.ayuda); });
    con(BitBtnNuevo, &TFormLiquidacion::Nuevo);
    con(BitBtnEliminar, &TFormLiquidacion::Eliminar);
    con(BitBtnPrel, &TFormLiquidacion::Prel);
    con(BitBtnLiq, &TFormLiquidacion::Liquidar);
    con(BitBtnInv, &TFormLiquidacion::Invertir);
    con(BitBtnArch, &TFormLiquidacion::Archivar);
    con(BitBtnDig, &TFormLiquidacion::Digitalizar);
    if (BitBtnAsi)
        con(BitBtnAsi, &TFormLiquidacion::Asto);
    // Document scanning is an optional service. Without its callback the button is hidden, and
    // Digitalizar tests the callback again before using it.
    BitBtnDig->setVisible(bool(ServiciosDeEnlace().muestraArchivex));

    // Moving to another record with an edit pending first asks what to do with it. Answering
    // Cancel leaves the cursor where it was.
    auto mueve = [this](QPushButton *b, std::function<void()> f) {
        connect(b, &QPushButton::clicked, this, [this, f] {
            ejecuta([&] {
                if (PreguntaGuardarLiq())
                    f();
            });
        });
    };
    mueve(BotonPrimero, [this] { m_liq->First(); });
    mueve(BotonAnterior, [this] { m_liq->Prior(); });
    mueve(BotonSiguiente, [this] { m_liq->Next(); });
    mueve(BotonUltimo, [this] { m_liq->Last(); });
    // The shortcut clicks the button and does not call the action directly, so a disabled button
    // also disables its key. The context limits the keys to this window and its children, so two
    // open settlement windows do not compete for them.
    auto atajo = [this](const QKeySequence &k, QPushButton *b) {
        auto *a = new QAction(this);
        a->setShortcut(k);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, b, &QPushButton::click);
        addAction(a);
    };
    atajo(QKeySequence(Qt::ALT | Qt::Key_Home), BotonPrimero);
    atajo(QKeySequence(Qt::ALT | Qt::Key_PageUp), BotonAnterior);
    atajo(QKeySequence(Qt::ALT | Qt::Key_PageDown), BotonSiguiente);
    atajo(QKeySequence(Qt::ALT | Qt::Key_End), BotonUltimo);
    // textEdited reports typing but not changes made by the program, so the clear() made when the
    // index changes does not start a search.
    connect(EditBuscar, &QLineEdit::textEdited, this,
            [this](const QString &t) { ejecuta([&] { Busca(t); }); });
    connect(ComboIndice, &QComboBox::currentIndexChanged, this, [this](int i) {
        ejecuta([&] {
            const QString indices[] = {QStringLiteral("Codigo"), QStringLiteral("Fecha"),
                                       m_decl.tipo->Parte, QStringLiteral("FeLiq")};
            // Codigo is added as a second key so that records sharing a date or a party keep a
            // fixed order. Choosing entry 1 gives "Fecha;Codigo", while entry 0 gives plain
            // "Codigo", which needs no second key.
            m_liq->SetIndexFieldNames(indices[qBound(0, i, 3)] +
                                      (i == 0 ? QString() : QStringLiteral(";Codigo")));
            EditBuscar->clear();
        });
    });
    // Going to the list with an unsaved header asks about it first, because picking another row
    // there would leave the record. On Cancel the window returns to the form page; that second
    // page change is ignored here, as it is not the list.
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int i) {
        if (PageControl->widget(i) == TabLista && m_liq->State() != db::DatasetState::Browse &&
            !PreguntaGuardarLiq())
            PageControl->setCurrentWidget(TabFicha);
    });
    connect(m_dsLiq, &db::DataSource::stateChanged, this, [this] { actualizaEstado(); });
    connect(m_dsLiq, &db::DataSource::dataChanged, this, [this] { actualizaEstado(); });
}

QWidget *TFormLiquidacion::construyeFicha()
{
    auto *p = new QWidget(this);
    auto *v = new QVBoxLayout(p);
    auto *g = new QGridLayout;
    auto etiqueta = [&](const char *t, QWidget *w, int fila, int col) {
        auto *l = new QLabel(QString::fromUtf8(t), p);
        l->setBuddy(w);
        g->addWidget(l, fila, col);
        g->addWidget(w, fila, col + 1);
    };
    EditCodigo = new ui::DBEdit(m_dsLiq, QStringLiteral("Codigo"), p);
    EditCodigo->setMaximumWidth(90);
    EditFecha = new ui::DBDateEdit(m_dsLiq, QStringLiteral("Fecha"), p);
    // The drop-down's table and name field come from the kind of settlement, so the same control
    // offers insurers or another party. The optional filter narrows what it lists.
    ComboCia = new TComboBusqueda(m_dsLiq, m_decl.tipo->Parte, m_decl.tipo->TablaParte,
                                  QStringLiteral("Codigo"), m_decl.tipo->NombreParte, p);
    if (!m_decl.filtroParte.isEmpty())
        ComboCia->setFiltro(m_decl.filtroParte);
    ComboCia->setMinimumWidth(280);
    // Two controls share one place for the same field, and actualizaEstado shows one at a time. A
    // pending settlement shows its letter as plain text; a closed one offers T or C. "P" is not in
    // the list, as going back to pending is the work of Invertir.
    TextSit = new ui::DBText(m_dsLiq, QStringLiteral("Sit"), p);
    ComboSit = new ui::DBComboBox(m_dsLiq, QStringLiteral("Sit"), p);
    ComboSit->setItems({QStringLiteral("T"), QStringLiteral("C")});
    ComboSit->setToolTip(QStringLiteral("(T) Terminada y (C) Cerrada"));
    EditFeLiq = new ui::DBDateEdit(m_dsLiq, QStringLiteral("FeLiq"), p);
    ComboPago = new TComboBusqueda(m_dsLiq, QStringLiteral("Pago"), QStringLiteral("Pago"),
                                   QStringLiteral("Codigo"), QStringLiteral("Forma"), p);
    // Without these filters eventFilter does not see the keys of the drop-downs, and both the
    // look-up keys and Esc would stop working. While a list is dropped down its view receives the
    // keys, so it needs a filter of its own.
    ComboPago->installEventFilter(this);
    ComboCia->installEventFilter(this);
    if (m_decl.escapeConLista)
        ComboPago->view()->installEventFilter(this);
    auto *sit = new QHBoxLayout;
    sit->addWidget(TextSit);
    sit->addWidget(ComboSit);
    auto *sitw = new QWidget(p);
    sitw->setLayout(sit);
    sit->setContentsMargins(0, 0, 0, 0);
    etiqueta("Nº Liq.", EditCodigo, 0, 0);
    // The temporary byte array lives until the end of this statement, and etiqueta copies the text
    // into a QString at once. Keeping the pointer for later use would not be valid.
    etiqueta(m_decl.fechaAlta.toUtf8().constData(), EditFecha, 0, 2);
    {
        auto *l = new QLabel(m_decl.parte, p);
        l->setBuddy(ComboCia);
        g->addWidget(l, 1, 0);
        g->addWidget(ComboCia, 1, 1);
    }
    etiqueta("Sit.", sitw, 0, 4);
    etiqueta("F. Liquid.", EditFeLiq, 1, 4);
    etiqueta("Forma de pago", ComboPago, 1, 2);
    g->setColumnStretch(6, 1);
    v->addLayout(g);

    // Totals.
    auto *tot = new QGroupBox(p);
    auto *t = new QGridLayout(tot);
    auto texto = [&](const char *campo) {
        auto *w = new ui::DBText(m_dsLiq, QString::fromLatin1(campo), tot);
        w->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        w->setMinimumWidth(90);
        w->setFrameShape(QFrame::StyledPanel);
        w->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        return w;
    };
    // A null n leaves the count column empty, for rows such as commissions that have an amount but
    // no number of items.
    auto filaTot = [&](int fila, const char *cap, const char *n, const char *importe) {
        t->addWidget(new QLabel(QString::fromUtf8(cap), tot), fila, 0);
        if (n)
            t->addWidget(texto(n), fila, 1);
        t->addWidget(texto(importe), fila, 2);
    };
    filaTot(0, "Cobrados", "NC", "CTot");
    filaTot(1, "Comisiones", nullptr, "CCom");
    filaTot(2, "Retenciones", nullptr, "CIr");
    filaTot(3, "Anulados", "NA", "ATot");
    filaTot(4, m_decl.totalSiniestros.toUtf8().constData(), "NS", "STot");
    filaTot(5, m_decl.totalDescuentos.toUtf8().constData(), nullptr,
            m_decl.tipo->Descuento.toLatin1().constData());
    t->setRowStretch(6, 1);

    // The payment lines and the balance beside them.
    auto *pagos = new QGroupBox(m_decl.grupoLineas, p);
    auto *pl = new QHBoxLayout(pagos);
    GridLineas = new ui::DBGrid(pagos);
    auto *dsTe = new db::DataSource(m_qTe.get(), this);
    GridLineas->setDataSource(dsTe);
    // Room for the date and the account beside their "..." buttons.
    QList<ui::GridColumn> lineas{{"Fecha", "Fecha", 100},
                                 {"Sit", "S.", 25},
                                 {"Concepto", "Concepto", 220},
                                 {"Importe", "Importe", 90},
                                 {"Cuenta", "Cuenta", 115}};
    // Swaps positions 3 and 4, Importe and Cuenta, so a column inserted earlier in the list would
    // change which two are exchanged.
    if (m_decl.cuentaAntesImporte)
        lineas.swapItemsAt(3, 4);
    GridLineas->setColumns(lineas);
    pl->addWidget(GridLineas, 1);
    auto *bal = new QGridLayout;
    auto filaBal = [&](int fila, const char *cap, QWidget *w) {
        bal->addWidget(new QLabel(QString::fromUtf8(cap), pagos), fila, 0);
        bal->addWidget(w, fila, 1);
    };
    filaBal(0, "Liquidar", texto("Liquidar"));
    EditSalPdt = new ui::DBEdit(m_dsLiq, QStringLiteral("SalPdt"), pagos);
    EditSalPdt->setAlignment(Qt::AlignRight);
    EditSalPdt->setMaximumWidth(110);
    filaBal(1, "Sald. Ptes.", EditSalPdt);
    filaBal(2, "Total", texto("Total"));
    filaBal(3, m_decl.totalPagos.toUtf8().constData(), texto("Importe"));
    filaBal(4, "Saldo", texto("Saldo"));
    bal->setRowStretch(5, 1);
    pl->addLayout(bal);

    auto *centro = new QHBoxLayout;
    centro->addWidget(tot);
    centro->addWidget(pagos, 1);
    v->addLayout(centro, 1);

    // Payment-line menu.
    GridLineas->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto item = [this](const char *t, std::function<void()> f) {
        return itemMenu(GridLineas, t, std::move(f));
    };
    item("&Insertar", [this] { LineaInsertar(); });
    // Menu entries act on the line the grid's cursor is on, and the methods check for themselves
    // that there is one. The entries stay enabled whatever the line's state.
    item("&Eliminar", [this] { LineaEliminar(); });
    item("Eliminar &todos", [this] { LineaEliminarTodos(); });
    item("&Pendiente", [this] { LineaSituacion(QStringLiteral("P")); });
    item("&Realizado", [this] { LineaSituacion(QStringLiteral("R")); });
    item("Re&hacer asiento", [this] { LineaRehacer(); });
    GridLineas->setEllipsis({QStringLiteral("Fecha"), QStringLiteral("Cuenta")},
                            [this](const QString &campo) { eligeEnLinea(campo); });
    // Tab moves between the cells only while a line is being edited.
    connect(dsTe, &db::DataSource::stateChanged, this,
            [this] { GridLineas->setTabKeyNavigation(m_qTe->Editing()); });
    // For these kinds, moving to another cell while a line is being edited opens the editor there
    // at once, so the user can go on typing. Outside an edit the move only selects.
    if (m_decl.editorFijo)
        connect(GridLineas->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this](const QModelIndex &i) {
                    if (m_qTe->Editing() && i.isValid())
                        GridLineas->edit(i);
                });
    // Lets eventFilter handle Enter and Esc pressed on the grid itself, where they save or abandon
    // the whole line.
    GridLineas->installEventFilter(this);
    columnasLineas();

    v->addWidget(new QLabel(QStringLiteral("Observaciones"), p));
    MemoNota = new ui::DBMemo(m_dsLiq, QStringLiteral("Nota"), p);
    if (m_decl.notaUnaLinea) {
        // One line, grown while it is being written; no room for a scroll bar then.
        MemoNota->setFixedHeight(21);
        MemoNota->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        MemoNota->installEventFilter(this);
    } else {
        MemoNota->setMaximumHeight(60);
    }
    v->addWidget(MemoNota);

    // Entering the pending balance proposes the accounting balance.
    ui::onEnter(EditSalPdt, [this] { ui::guarded(this, [this] { ProponeSaldoPendiente(); }); });
    return p;
}

// Builds one detail page and leaves its grid in the member passed by reference. Query, columns and
// menu all follow from p, so a new page needs an entry in Detalle, a case here and a decision on
// its menu.
QWidget *TFormLiquidacion::paginaDetalle(PaginaLiquidacion p, ui::DBGrid *&grid)
{
    auto *w = new QWidget(this);
    auto *v = new QVBoxLayout(w);
    grid = new ui::DBGrid(w);
    grid->setDataSource(new db::DataSource(&Detalle(p), this));
    switch (p) {
    case PaginaLiquidacion::Cobrados:
        grid->setColumns({{"Recibo", "Nº Rec.", 70},
                          {"Tom", "Tomador", 220},
                          {"Total", "Total", 90},
                          {"Por", "% C.", 50},
                          {"Com", "Com.", 80},
                          {"Ir", "I.R.", 70},
                          {"Liquido", "Líquido", 90}});
        break;
    case PaginaLiquidacion::Anulados:
        grid->setColumns({{"Recibo", "Nº Rec.", 70},
                          {"Tom", "Tomador", 220},
                          {"Mot", "Motivo", 200},
                          {"Total", "Total", 90}});
        break;
    case PaginaLiquidacion::Siniestros:
        grid->setColumns({{"Siniestro", "Nº Sin.", 70},
                          {"SinCia", "Nº Sntro. Cía.", 100},
                          {"Tom", "Tomador", 200},
                          {"Concepto", "Concepto", 200},
                          {"Importe", "Importe", 90}});
        break;
    case PaginaLiquidacion::Anticipos: {
        QList<ui::GridColumn> c{{"Fecha", "Fecha", 80},
                                {"Recibo", "Nº Rbo.", 70},
                                {"Concepto", "Concepto", 260},
                                {"Importe", "Importe", 90}};
        // Position 2 puts the client between the receipt number and the concept. The column is
        // valid because the query was built with it under the same flag.
        if (m_decl.clienteDescuentos)
            c.insert(2, ui::GridColumn{"Cliente", "Cliente", 220});
        grid->setColumns(c);
        break;
    }
    }
    v->addWidget(grid);
    // The amount collected by the bank belongs to the header, not to a row, so it hangs from
    // m_dsLiq. It is shown for the kinds whose table has the field, the same condition calcula
    // uses.
    if (p == PaginaLiquidacion::Cobrados && m_decl.tipo->CobradoBanco) {
        auto *h = new QHBoxLayout;
        h->addStretch();
        h->addWidget(new QLabel(QStringLiteral("Cobrado banco"), w));
        TextCobradoBanco = new ui::DBText(m_dsLiq, QStringLiteral("Cobrado"), w);
        TextCobradoBanco->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        TextCobradoBanco->setMinimumWidth(100);
        TextCobradoBanco->setFrameShape(QFrame::StyledPanel);
        h->addWidget(TextCobradoBanco);
        v->addLayout(h);
    }
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto item = [this, grid](const char *t, std::function<void()> f) {
        return itemMenu(grid, t, std::move(f));
    };
    // p is captured by value because these functions run long after this method has returned.
    item("&Incluir", [this, p] { Incluir(p); });
    item("&Excluir", [this, p] { Excluir(p); });
    item("Excluir &todos", [this, p] { ExcluirTodos(p); });
    if (p == PaginaLiquidacion::Anticipos) {
        item(m_decl.itemDescuento.toUtf8().constData(),
             [this, p] { abreRelacionado(p, m_decl.entidadDescuento); });
    } else {
        item("&Póliza", [this, p] { abreRelacionado(p, QStringLiteral("Poliza")); });
        if (p == PaginaLiquidacion::Siniestros) {
            // "Recibos" and "Recibo" are different requests in abreRelacionado: the first opens
            // the receipts of the row's policy, the second the single receipt of the row. Claim
            // payments offer just the first.
            item("&Recibos", [this, p] { abreRelacionado(p, QStringLiteral("Recibos")); });
            item("&Siniestro", [this, p] { abreRelacionado(p, QStringLiteral("Siniestro")); });
        }
    }
    if (p != PaginaLiquidacion::Siniestros) {
        QAction *r = item("&Recibo", [this, p] { abreRelacionado(p, QStringLiteral("Recibo")); });
        // The entry is created in any case and hidden when the user has no right to open receipts.
        // The right is read once, while the window is being built.
        r->setVisible(TienePermiso(kAreaRecibos, 0));
    }
    return w;
}

QWidget *TFormLiquidacion::construyeLista()
{
    auto *w = new QWidget(this);
    auto *v = new QVBoxLayout(w);
    auto *f = new QGridLayout;
    // The caption spans two columns because most filters are a from-to pair. A null second widget
    // leaves that column free, for the filters with a single value.
    auto par = [&](int col, const char *t, QWidget *a, QWidget *b) {
        f->addWidget(new QLabel(QString::fromUtf8(t), w), 0, col, 1, 2);
        f->addWidget(a, 1, col);
        if (b)
            f->addWidget(b, 1, col + 1);
    };
    EditDesdeNum = new QLineEdit(w);
    EditHastaNum = new QLineEdit(w);
    for (QLineEdit *e : {EditDesdeNum, EditHastaNum}) {
        e->setValidator(new QIntValidator(0, 999999999, e));
        e->setMaximumWidth(70);
    }
    par(0, "Nº Liq.", EditDesdeNum, EditHastaNum);
    ComboFiltroCia = new QComboBox(w);
    // The first entry is blank and carries 0, which AplicarFiltro and CriteriosFiltro read as "any
    // party".
    ComboFiltroCia->addItem(QString(), 0);
    // The names are read once, when the window is built. A party added later appears in this
    // filter after the window is opened again. Both names placed in the query come from the kind
    // of settlement, not from typed text.
    for (const auto &r : DApp->Base()
                             .select(QStringLiteral("SELECT Codigo, %1 FROM %2 ORDER BY %1")
                                         .arg(m_decl.tipo->NombreParte, m_decl.tipo->TablaParte))
                             .rows)
        ComboFiltroCia->addItem(r.value(1).toString(), r.value(0).toInt());
    ComboFiltroCia->setMinimumWidth(200);
    ComboFiltroCia->installEventFilter(this);
    if (m_decl.escapeConLista)
        ComboFiltroCia->view()->installEventFilter(this);
    par(2, m_decl.parte.toUtf8().constData(), ComboFiltroCia, nullptr);
    EditDesdeFecha = editFecha(w);
    EditHastaFecha = editFecha(w);
    par(3, "Fecha", EditDesdeFecha, EditHastaFecha);
    EditDesdeFeLiq = editFecha(w);
    EditHastaFeLiq = editFecha(w);
    par(5, "Fecha liq.", EditDesdeFeLiq, EditHastaFeLiq);
    ComboFiltroSit = new QComboBox(w);
    // Unlike the form's own drop-down, this one includes "P", as pending settlements are also
    // worth searching for. The blank entry means any situation.
    ComboFiltroSit->addItems(
        {QString(), QStringLiteral("P"), QStringLiteral("C"), QStringLiteral("T")});
    ComboFiltroSit->setToolTip(QStringLiteral("(P) Pendientes, (C) Cerradas y (T) Terminadas."));
    par(7, "Sit.", ComboFiltroSit, nullptr);
    BotonAplicar = new QPushButton(QStringLiteral("Aplicar Filtro"), w);
    BotonQuitar = new QPushButton(QStringLiteral("Quitar Filtro"), w);
    BotonQuitar->setEnabled(false);
    f->addWidget(BotonAplicar, 0, 8);
    f->addWidget(BotonQuitar, 1, 8);
    f->setColumnStretch(9, 1);
    v->addLayout(f);
    GridLista = new ui::DBGrid(m_dsLiq, w);
    // The party column shows the looked-up name when the declaration gives it a title, and
    // otherwise the bare code. "lParte" exists just in the first case, since abreDatos adds it
    // under the same condition.
    GridLista->setColumns({{"Codigo", "Nº Liq.", 70},
                           {"Fecha", "Fecha", 80},
                           m_decl.listaNombreParte.isEmpty()
                               ? ui::GridColumn{m_decl.tipo->Parte, m_decl.parte, 60}
                               : ui::GridColumn{"lParte", m_decl.listaNombreParte, 240},
                           {"FeLiq", "F. Liq.", 80},
                           {"Sit", "Sit", 30},
                           {"Liquidar", "Liquidar", 100}});
    v->addWidget(GridLista, 1);
    connect(BotonAplicar, &QPushButton::clicked, this,
            [this] { ejecuta([this] { AplicarFiltro(); }); });
    connect(BotonQuitar, &QPushButton::clicked, this,
            [this] { ejecuta([this] { QuitarFiltro(); }); });
    // The list and the form share the header dataset, so the activated row is already the current
    // record and only the page has to change.
    connect(GridLista, &ui::DBGrid::activated, this,
            [this] { PageControl->setCurrentWidget(TabFicha); });
    return w;
}

// ---- state ------------------------------------------------------------------------------

bool TFormLiquidacion::ejecuta(const std::function<void()> &f)
{
    // Common entry for what the user starts. Methods called through it may throw freely to stop,
    // which is why many here have no error handling of their own.
    return ui::guarded(this, f);
}

// The action belongs to the grid and goes away with it. Adding it to the grid is enough to show
// it, because the callers set the grid's context menu to list its actions.
QAction *TFormLiquidacion::itemMenu(QWidget *grid, const char *texto, std::function<void()> f)
{
    auto *a = new QAction(QString::fromUtf8(texto), grid);
    connect(a, &QAction::triggered, this, [this, f = std::move(f)] { ejecuta(f); });
    grid->addAction(a);
    return a;
}

// The engine answers with a message when the settlement can no longer be changed, and with an
// empty text when it can. The message is shown here, so callers just return on false.
bool TFormLiquidacion::abierta(int l)
{
    if (QString m = m_motor->CompruebaAbierta(l); !m.isEmpty()) {
        ui::error(m, this);
        return false;
    }
    return true;
}

// Points the five detail queries at the current settlement. It must run after whatever changes the
// current record or its details without a normal scroll, such as a refresh, a cancelled insert or
// a new filter.
void TFormLiquidacion::refrescaDetalles()
{
    // Clears the sign of a pending reload, since this is that reload. A line still being typed is
    // cancelled, so callers that want to keep it must save it beforehand.
    m_lineaGuardada = false;
    if (m_qTe->Editing())
        m_qTe->Cancel();
    // A record without a number is looked up as -1 and not as 0. Advances that belong to no
    // settlement carry Liq 0, so searching for 0 would list all of them as if they were part of
    // the new one.
    const int l = m_liq->State() == db::DatasetState::Insert ? -1 : Codigo();
    for (db::Query *q : {m_qCo.get(), m_qAn.get(), m_qRb.get(), m_qAnt.get(), m_qTe.get()}) {
        q->Close();
        q->ParamByName(QStringLiteral("l")).SetAsInteger(l > 0 ? l : -1);
        q->Open();
    }
}

// Reads header and details again after the engine has changed them. The code is kept first because
// the refresh may move the cursor, and Locate then returns to the same settlement.
void TFormLiquidacion::refresca()
{
    const int c = Codigo();
    m_refrescando = true;
    try {
        m_liq->Refresh();
        if (c > 0)
            m_liq->Locate(QStringLiteral("Codigo"), c);
    } catch (...) {
        // The flag must be lowered on failure too. Left raised, later movements through the header
        // would no longer reload the details, and the window would show one settlement's lines
        // under another.
        m_refrescando = false;
        throw;
    }
    m_refrescando = false;
    refrescaDetalles();
    actualizaEstado();
}

// Derives what is visible, editable and enabled from the header's state and situation. It changes
// no data, so it can be called as often as needed, and it must be called after changes that the
// data source does not announce.
void TFormLiquidacion::actualizaEstado()
{
    if (!m_construido || !m_liq->Active())
        return;
    const db::DatasetState st = m_liq->State();
    const bool nuevo = st == db::DatasetState::Insert;
    const QString sit = m_liq->FieldByName(QStringLiteral("Sit")).AsString();
    // A new record and an empty table count as pending, so the controls have a defined state even
    // without a stored situation.
    const bool pendiente = nuevo || sit == QLatin1String("P") || m_liq->IsEmpty();
    TextSit->setVisible(pendiente);
    ComboSit->setVisible(!pendiente);
    EditCodigo->setFieldReadOnly(!nuevo);
    // The party can be chosen while the settlement is new and is fixed once it is stored, because
    // the receipts included afterwards were selected for that party.
    ComboCia->setSoloLectura(!nuevo && !m_liq->IsEmpty());
    ComboCia->setEnabled(nuevo || m_liq->IsEmpty());
    // Two rules for the pending balance. With bloqueoTerminada it locks at "T", so a settlement in
    // "C" can still be corrected. Without it, the field locks as soon as the settlement stops
    // being pending, and "C" is locked too.
    EditSalPdt->setFieldReadOnly(m_decl.bloqueoTerminada ? sit == QLatin1String("T") : !pendiente);
    EditFeLiq->setFieldReadOnly(sit == QLatin1String("T"));
    auto n = [&](const char *c) { return m_liq->FieldByName(QString::fromLatin1(c)); };
    // There is something to settle when at least one receipt or payment is counted, or when the
    // deductions do not add up to zero. "Liquidar" also needs a stored record, as the engine works
    // by its number.
    const bool contenido = n("NC").AsInteger() != 0 || n("NA").AsInteger() != 0 ||
                           n("NS").AsInteger() != 0 ||
                           !m_liq->FieldByName(m_decl.tipo->Descuento).AsMoney().isZero();
    BitBtnPrel->setEnabled(pendiente);
    BitBtnLiq->setEnabled(pendiente && !nuevo && contenido);
    BitBtnInv->setEnabled(!pendiente);
    const int total = m_liq->IsEmpty() ? 0 : m_liq->RecordCount();
    // An empty table reads "0 / 0", a new record "Nuevo", and the third of twelve settlements "3 /
    // 12".
    LabelContador->setText(
        nuevo ? QStringLiteral("Nuevo")
              : QStringLiteral("%1 / %2").arg(total == 0 ? 0 : m_liq->RecNo()).arg(total));
}

// ---- header ----------------------------------------------------------------------------

bool TFormLiquidacion::Guarda()
{
    // With nothing pending there is nothing to save, and that counts as success. A failed save
    // does not return false: it leaves by exception, and the lines after the post do not run.
    const db::DatasetState st = m_liq->State();
    if (st == db::DatasetState::Browse || st == db::DatasetState::Inactive)
        return true;
    if (st == db::DatasetState::Insert) {
        // The helper provides the number for the new record and calls back to post it. The details
        // are loaded again afterwards because until now they were searched with -1.
        GuardaConCodigo(*m_liq, m_decl.tipo->Cabecera, QStringLiteral("Codigo"),
                        [this] { m_liq->Post(); });
        refrescaDetalles();
    } else {
        m_liq->Post();
    }
    actualizaEstado();
    return true;
}

// Returns true when the caller may go on: nothing was pending, the changes were saved, or the user
// gave them up. It returns false on Cancel or when saving failed, and the caller must then stop
// without touching the record.
bool TFormLiquidacion::PreguntaGuardarLiq()
{
    const db::DatasetState st = m_liq->State();
    if (st != db::DatasetState::Insert && st != db::DatasetState::Edit)
        return true;
    const int r =
        ui::message(ui::Icon::Question, TextoPreguntaGuardar(st == db::DatasetState::Insert),
                    ui::Yes | ui::No | ui::Cancel, this);
    // The state is checked as well as the guard's result, so the answer is true only if the record
    // has really left the edit.
    if (r == ui::Yes)
        return ui::guarded(this, [this] { Guarda(); }) &&
               m_liq->State() == db::DatasetState::Browse;
    if (r == ui::No) {
        m_liq->Cancel();
        // Giving up a new record brings back the previous one, whose details have to be loaded in
        // place of the empty ones.
        refrescaDetalles();
        actualizaEstado();
        return true;
    }
    return false;
}

// Details need the number of a stored settlement to hang from, so a new header is saved here
// without asking. An existing header with an edit pending is not posted. Without a party the post
// throws, and the action that called this stops there.
bool TFormLiquidacion::guardaSiNuevo()
{
    if (m_liq->State() == db::DatasetState::Insert)
        Guarda();
    return m_liq->State() != db::DatasetState::Insert && Codigo() > 0;
}

void TFormLiquidacion::Nuevo()
{
    if (!Autorizado(m_decl.area, 1) || !PreguntaGuardarLiq())
        return;
    // The list filter is lifted before inserting, so the new settlement is not hidden by
    // conditions it may not meet. The filter's text and its button are reset with it, to match.
    if (m_liq->Filtered()) {
        m_liq->SetFiltered(false);
        m_filtro.clear();
        BotonQuitar->setEnabled(false);
    }
    PageControl->setCurrentWidget(TabFicha);
    m_liq->Insert();
    refrescaDetalles();
    actualizaEstado();
    ComboCia->setFocus();
}

// Shows the settlement with that code on the form page, or reports that it does not exist and
// returns false. The openers rely on that result to close the window or not to show it at all.
bool TFormLiquidacion::Posiciona(int codigo)
{
    // An unsaved new record is dropped without a question. The constructor itself may have started
    // one, on finding the table empty.
    if (m_liq->State() == db::DatasetState::Insert)
        m_liq->Cancel();
    // Locate searches within the filtered rows, so a settlement outside the current filter would
    // be reported as missing.
    if (m_liq->Filtered())
        m_liq->SetFiltered(false);
    if (!m_liq->Locate(QStringLiteral("Codigo"), codigo)) {
        ui::error(m_decl.tipo->NoExiste, this);
        return false;
    }
    refrescaDetalles();
    actualizaEstado();
    PageControl->setCurrentWidget(TabFicha);
    EditFecha->setFocus();
    return true;
}

void TFormLiquidacion::MuestraRecibo(int recibo, const QString &sit)
{
    // "L" and "C" are receipts in the collected page; any other situation is looked for among the
    // annulled ones. Posiciona must have run before, since the search covers just the details of
    // the settlement in view.
    const bool cobrado = sit == QLatin1String("L") || sit == QLatin1String("C");
    db::Query &q = Detalle(cobrado ? PaginaLiquidacion::Cobrados : PaginaLiquidacion::Anulados);
    q.Locate(QStringLiteral("Recibo"), recibo);
    PageControl->setCurrentWidget(cobrado ? TabCobrados : TabAnulados);
    (cobrado ? GridCobrados : GridAnulados)->setFocus();
}

void TFormLiquidacion::MuestraPago(int pago)
{
    m_qRb->Locate(QStringLiteral("Pago"), pago);
}

void TFormLiquidacion::Busca(const QString &texto)
{
    if (texto.trimmed().isEmpty())
        return;
    // The search follows the index in use, because FindNearest compares with its first field. Text
    // that is not yet a whole number or a full date is ignored, so the cursor stays still while
    // the user is typing.
    switch (ComboIndice->currentIndex()) {
    case 0: {
        bool ok = false;
        const int n = texto.trimmed().toInt(&ok);
        if (ok)
            m_liq->FindNearest({n});
        break;
    }
    case 1:
    case 3: {
        const QDate d = leeFecha(texto);
        if (d.isValid())
            m_liq->FindNearest({d});
        break;
    }
    case 2: {
        // The index holds the party's code, not its name, so the typed name is first turned into a
        // code: the first party whose name, in capitals, equals or follows the text. Typing "sol"
        // thus searches from "SOL" onwards.
        const QVariant cia = DApp->Base().scalar(
            QStringLiteral("SELECT Codigo FROM %1 WHERE UPPER(%2) >= :n ORDER BY %2")
                .arg(m_decl.tipo->TablaParte, m_decl.tipo->NombreParte),
            {{QStringLiteral(":n"), texto.toUpper()}});
        if (cia.isValid())
            m_liq->FindNearest({cia.toInt()});
        break;
    }
    }
}

void TFormLiquidacion::Archivar()
{
    if (!Autorizado(m_decl.area, 2))
        return;
    // With no change pending the button does nothing and shows no message. When there is one, the
    // message follows the save, so it does not appear if the save throws.
    if (m_liq->State() == db::DatasetState::Browse)
        return;
    Guarda();
    ui::info(QStringLiteral("Liquidación archivada."), this);
}

void TFormLiquidacion::Eliminar()
{
    if (!Autorizado(m_decl.area, 3) || Codigo() == 0 || m_liq->State() == db::DatasetState::Insert)
        return;
    const int l = Codigo();
    // The engine gives the reason why the settlement cannot be deleted, or an empty text when it
    // can. It is asked before the user confirms, so nobody confirms a deletion that will be
    // refused.
    const QString motivo = m_motor->MotivoNoEliminar(l);
    if (!motivo.isEmpty()) {
        ui::error(motivo, this);
        return;
    }
    if (!ui::confirm(QStringLiteral("¿Eliminar Liquidación?"), this))
        return;
    m_motor->Elimina(l);
    // The engine deleted the row directly in the database, so the header table still holds it
    // until this refresh. There is no code to return to, which is why refresca is not used; the
    // details follow whichever settlement is now current.
    m_refrescando = true;
    m_liq->Refresh();
    m_refrescando = false;
    refrescaDetalles();
    actualizaEstado();
    ui::info(QStringLiteral("Liquidación eliminada."), this);
}

void TFormLiquidacion::CalculaLiquidacion()
{
    if (Codigo() == 0)
        return;
    ui::HourglassGuard reloj;
    // The engine works on the stored settlement and writes the new totals there, so the header in
    // memory is out of date until the reload that follows.
    m_motor->CalculaLiquidacion(Codigo());
    refresca();
}

// ---- building ----------------------------------------------------------------------------

void TFormLiquidacion::Prel()
{
    // Collects the receipts, payments and advances that meet the criteria into the settlement. A
    // new one is saved first, because the engine files what it finds under the settlement's
    // number.
    if (!Autorizado(m_decl.area, 2) || !guardaSiNuevo())
        return;
    if (!m_decl.seleccionaCriterios())
        return;
    ui::HourglassGuard reloj;
    try {
        // The bar is prepared for eight steps, and each message from the engine advances it by
        // one. If the engine's number of messages changes, this figure has to change with it.
        const ProgresoPaso med(this, 8);
        m_motor->Prel(Codigo(), *m_decl.criterios, [&](const QString &m) {
            if (TFormMed *f = med.get()) {
                f->Mensaje(m);
                f->Avanza();
            }
        });
    } catch (...) {
        // The engine may have included some items before failing. The totals are worked out again
        // so that they match what is stored, and the error then goes on to the caller's guard.
        CalculaLiquidacion();
        throw;
    }
    CalculaLiquidacion();
}

void TFormLiquidacion::Incluir(PaginaLiquidacion p)
{
    if (!Autorizado(m_decl.area, 2) || !guardaSiNuevo())
        return;
    const int l = Codigo();
    // Checked against the engine and not against the controls, because the menu entries stay
    // enabled on a closed settlement.
    if (!abierta(l))
        return;
    const TipoLiquidacion &t = *m_decl.tipo;
    const int parte = m_liq->FieldByName(t.Parte).AsInteger();
    QString rechazo;
    switch (p) {
    case PaginaLiquidacion::Cobrados:
    case PaginaLiquidacion::Anulados: {
        const bool cob = p == PaginaLiquidacion::Cobrados;
        const QString tabla = (cob ? t.Cobrados : t.Anulados).toLower();
        // Program text only: both numbers are the window's own. An insurer takes only the
        // receipts without provider.
        const bool cia = t.CampoParteRecibo == QLatin1String("Compania");
        // The condition limits the picker to receipts that can be added. For insurer 12 and
        // settlement 30 it reads: Compania = 12, SitA = 'C', Proveedor = 0, and code not among the
        // receipts already in settlement 30. Annulled receipts use 'A' and their own table. The
        // placeholders are filled by number: %1 to %4 first, then %5 and %6.
        const int r = SeleccionaReciboCondicion(
            0, m_decl.condicionRecibos
                   ? m_decl.condicionRecibos(parte, cob, tabla, l)
                   : QStringLiteral("(mas.%5 = %1 AND mas.SitA = '%2'%6 AND "
                                    "mas.Codigo not in (select Recibo from %3 where Liq=%4))")
                         .arg(parte)
                         .arg(cob ? QStringLiteral("C") : QStringLiteral("A"))
                         .arg(tabla)
                         .arg(l)
                         .arg(t.CampoParteRecibo,
                              cia ? QStringLiteral(" AND mas.Proveedor=0") : QString()));
        if (r == 0)
            return;
        rechazo = cob ? m_motor->IncluyeCobrado(l, r) : m_motor->IncluyeAnulado(l, r);
        break;
    }
    case PaginaLiquidacion::Siniestros: {
        const int pago = SeleccionaPagoSiniestro(0);
        if (pago == 0)
            return;
        rechazo = m_motor->IncluyePago(l, pago);
        break;
    }
    case PaginaLiquidacion::Anticipos: {
        // Advances ask about a pending header edit before going on, unlike the other pages. Cancel
        // leaves the settlement as it was.
        if (!PreguntaGuardarLiq())
            return;
        // The declaration may bring its own picker for what it deducts; without one, the picker of
        // advances is used. In both cases 0 means that nothing was chosen.
        const int a =
            m_decl.seleccionaDescuento ? m_decl.seleccionaDescuento(0) : SeleccionaAnticipo(0);
        if (a == 0)
            return;
        rechazo = m_motor->IncluyeAnticipo(l, a);
        break;
    }
    }
    // The engine answers with the reason for a refusal, or an empty text once the item is
    // included. After a refusal nothing is reloaded.
    if (!rechazo.isEmpty()) {
        ui::error(rechazo, this);
        return;
    }
    refresca();
}

void TFormLiquidacion::Excluir(PaginaLiquidacion p)
{
    if (!Autorizado(m_decl.area, 2))
        return;
    const int l = Codigo();
    if (!abierta(l))
        return;
    db::Query &q = Detalle(p);
    if (q.IsEmpty())
        return;
    if (p == PaginaLiquidacion::Anticipos &&
        (!PreguntaGuardarLiq() || !ui::confirm(m_decl.excluirDescuento, this)))
        return;
    // Codigo is the key of the detail row, not the receipt or payment number, and p tells the
    // engine which detail table it belongs to.
    m_motor->Excluye(l, p, q.FieldByName(QStringLiteral("Codigo")).AsInteger());
    refresca();
}

void TFormLiquidacion::ExcluirTodos(PaginaLiquidacion p)
{
    if (!Autorizado(m_decl.area, 2))
        return;
    const int l = Codigo();
    if (!abierta(l))
        return;
    // The two byte arrays have names so that they live to the end of the method. pregunta and
    // aviso point into them when the page is Anticipos; pointers taken from temporaries would
    // already be invalid when the question is shown.
    const QByteArray preguntaDescuentos = m_decl.excluirDescuentos.toUtf8();
    const QByteArray avisoDescuentos = m_decl.excluyendoDescuentos.toUtf8();
    const char *pregunta = preguntaDescuentos.constData();
    const char *aviso = avisoDescuentos.constData();
    switch (p) {
    case PaginaLiquidacion::Cobrados:
        pregunta = "¿Excluir todos los recibos cobrados?";
        aviso = "Excluyendo recibos cobrados.";
        break;
    case PaginaLiquidacion::Anulados:
        pregunta = "¿Excluir todos los recibos anulados?";
        aviso = "Excluyendo recibos anulados.";
        break;
    case PaginaLiquidacion::Siniestros:
        pregunta = "¿Excluir todos los pagos de siniestros?";
        aviso = "Excluyendo pagos de siniestros.";
        break;
    case PaginaLiquidacion::Anticipos:
        if (!PreguntaGuardarLiq())
            return;
        break;
    }
    if (!ui::confirm(QString::fromUtf8(pregunta), this))
        return;
    {
        // The block ends the progress display before the totals are worked out again. Excluding
        // everything calls CalculaLiquidacion, while excluding one item just rereads what the
        // engine left.
        const ProgresoPaso med(this, 1, QString::fromUtf8(aviso));
        m_motor->ExcluyeTodos(l, p);
    }
    CalculaLiquidacion();
}

void TFormLiquidacion::abreRelacionado(PaginaLiquidacion p, const QString &que)
{
    db::Query &q = Detalle(p);
    // Without a row there is no code to open, so the message for the page is shown instead. The
    // advances' text comes from the declaration, and its byte array is kept in a variable because
    // m points into it.
    if (q.IsEmpty()) {
        const QByteArray ninguno = m_decl.sinDescuentos.toUtf8();
        const char *m = ninguno.constData();
        if (p == PaginaLiquidacion::Cobrados)
            m = "No se han encontrado Recibos cobrados.";
        else if (p == PaginaLiquidacion::Anulados)
            m = "No se han encontrado Recibos anulados.";
        else if (p == PaginaLiquidacion::Siniestros)
            m = que == QLatin1String("Siniestro") ? "No se han encontrado Recobros de siniestros."
                                                  : "No se han encontrado Recobros de Siniestros.";
        ui::error(QString::fromUtf8(m), this);
        return;
    }
    auto campo = [&](const char *c) { return q.FieldByName(QString::fromLatin1(c)).AsInteger(); };
    // Policies opened from a claim payment may need a right of their own, checked here before the
    // general one below. An area of 0 means that the declaration asks for no right at all.
    if (que == QLatin1String("Poliza") && p == PaginaLiquidacion::Siniestros &&
        m_decl.areaPolizasSiniestro > 0 && !TienePermiso(m_decl.areaPolizasSiniestro, 0))
        return;
    if (que == QLatin1String("Poliza")) {
        if (m_decl.areaPolizas == 0 || TienePermiso(m_decl.areaPolizas, 0))
            AbrePolizaModal(campo("Poliza"));
    } else if (que == QLatin1String("Recibo")) {
        const int r = campo("Recibo");
        // An advance need not belong to a receipt, and its receipt number is then 0. That is told
        // to the user, where the other pages go straight to the opener.
        if (p == PaginaLiquidacion::Anticipos && r == 0) {
            ui::error(m_decl.descuentoSinRecibo, this);
            return;
        }
        abreEntidad("Recibo", r);
    } else if (que == QLatin1String("Recibos")) {
        abreEntidad("RecibosPoliza", campo("Poliza"));
    } else if (que == QLatin1String("Siniestro")) {
        if (m_decl.areaSiniestros == 0 || AutorizadoAbrir(m_decl.areaSiniestros))
            abreEntidad("Siniestro", campo("Siniestro"));
    } else if (que == m_decl.entidadDescuento) {
        // What the last page deducts depends on the kind of settlement, so the entity's name comes
        // from the declaration. The code passed is the row's own, as the query reads that table
        // directly.
        if (m_decl.areaDescuentos == 0 || AutorizadoAbrir(m_decl.areaDescuentos))
            abreEntidad(m_decl.entidadDescuento.toLatin1().constData(), campo("Codigo"));
    }
}

// ---- settling ----------------------------------------------------------------------------

void TFormLiquidacion::Liquidar()
{
    // Closes the settlement in a fixed order: save, verify, compare the pending balance with the
    // books, work out the totals, confirm and post. Each step can stop the process before the
    // engine closes anything.
    if (!Autorizado(m_decl.area, 2) || !PreguntaGuardarLiq() || Codigo() == 0)
        return;
    const int l = Codigo();
    {
        ui::HourglassGuard reloj;
        bool errores = false;
        QStringList lineas;
        {
            const ProgresoPaso med(this, 1, QStringLiteral("Verificando liquidación."));
            lineas = m_motor->VerificaLiquidacion(l, &errores);
        }
        // On errors the data is read again and the report shown, and the settlement stays pending.
        // The report lines of a verification without errors are not shown.
        if (errores) {
            refresca();
            MuestraMensajeLista(QStringLiteral("Informe verificación"), lineas, this);
            return;
        }
    }
    // The pending balance against the books of today's year (or of the creation year).
    if (DCnt) {
        Money saldo;
        const CabeceraLiquidacion c = m_motor->Lee(l);
        // The question appears when the books give a balance, it is not zero, and it differs from
        // the one in the settlement. With 150 in the books and 100 in the settlement the user is
        // asked; with 0 in the books, or 150 in both, the process goes on silently.
        if (m_motor->SaldoContable(*DCnt, c.Parte,
                                   m_decl.saldoDeAlta ? c.Fecha : QDate::currentDate(), &saldo) &&
            !saldo.isZero() && saldo != c.Totales.SalPdt &&
            !ui::confirm(QStringLiteral("Saldo pendiente no igual a saldo contable. ¿Continuar?"),
                         this))
            return;
    }
    // Brings the totals up to date before the final question, so the user decides on the figures
    // that will be posted.
    CalculaLiquidacion();
    if (!ui::confirm(QStringLiteral("¿Cerrar liquidación?"), this))
        return;
    if (!DCnt) {
        ui::error(QStringLiteral("Liquidación NO contabilizada."), this);
        return;
    }
    ui::HourglassGuard reloj;
    try {
        const ProgresoPaso med(this, 1, QStringLiteral("Liquidando recibos cobrados."));
        (void)m_motor->Liquida(l, *DCnt);
    } catch (...) {
        // Shows what the database really holds after a failure, before the error is passed on to
        // be reported.
        refresca();
        throw;
    }
    refresca();
}

void TFormLiquidacion::Invertir()
{
    if (!Autorizado(m_decl.area, 2) || Codigo() == 0)
        return;
    // Two questions in a row, since this undoes a closed settlement. Both must be accepted, and
    // the second is not shown when the first is refused.
    if (!ui::confirm(QStringLiteral("¿Invertir liquidación?"), this) ||
        !ui::confirm(QStringLiteral("¡ATENCIÓN!, ¿Continuar con invertir liquidación?"), this))
        return;
    if (!DCnt)
        return;
    ui::HourglassGuard reloj;
    try {
        const ProgresoPaso med(this, 1, QStringLiteral("Invertir recibos cobrados."));
        (void)m_motor->Invierte(Codigo(), *DCnt);
    } catch (...) {
        refresca();
        throw;
    }
    refresca();
}

// ---- payment lines -----------------------------------------------------------------------

void TFormLiquidacion::LineaInsertar()
{
    // The order counts, because each test runs only if the ones before it passed. The header gets
    // its number first, and a line still being typed is saved last. If that line cannot be saved,
    // no new one is started.
    if (!Autorizado(m_decl.area, 2) || !guardaSiNuevo() || !DCnt ||
        (m_decl.lineasPreguntan && !PreguntaGuardarLiq()) || !LineaArchivar())
        return;
    // Read before the new row is added. The line proposes the whole outstanding balance: with 500
    // to settle and 200 already paid, it starts at 300. Nothing is stored until the line is
    // posted.
    const Money saldo = m_liq->FieldByName(QStringLiteral("Saldo")).AsMoney();
    m_qTe->Append();
    // Returns a reference, as the values set below must reach the dataset's own fields and not a
    // copy.
    auto f = [&](const char *c) -> db::Field & {
        return m_qTe->FieldByName(QString::fromLatin1(c));
    };
    f("Fecha").SetAsDate(QDate::currentDate());
    f("Concepto").SetAsString(m_decl.tipo->ConceptoLinea);
    f("Importe").SetAsMoney(saldo);
    f("Sit").SetAsString(QStringLiteral("P"));
    // The configured bank account, when the working year has it.
    if (!CuentaTesBan.isEmpty() && DCnt->DatosEjercicio.Ejercicio != 0 &&
        DCnt->EsSubcuenta(CuentaTesBan))
        f("Cuenta").SetAsString(CuentaTesBan);
    GridLineas->setFocus();
    GridLineas->setCurrentIndex(
        GridLineas->model()->index(GridLineas->datasetModel()->currentRow(), 0));
}

void TFormLiquidacion::LineaEliminar()
{
    if (m_qTe->IsEmpty() || !DCnt || !Autorizado(m_decl.area, 2) ||
        (m_decl.lineasPreguntan && !PreguntaGuardarLiq()))
        return;
    if (!ui::confirm(m_decl.eliminarLinea, this))
        return;
    (void)m_motor->EliminaLinea(m_qTe->FieldByName(QStringLiteral("Codigo")).AsInteger(), *DCnt);
    refresca();
}

void TFormLiquidacion::LineaEliminarTodos()
{
    if (!DCnt || Codigo() == 0 || !Autorizado(m_decl.area, 2))
        return;
    if (ui::confirm(m_decl.eliminarLineas, this)) {
        // The codes are collected before any deletion, and from the table itself, so that the loop
        // does not depend on the grid's query while rows disappear.
        QList<int> codigos;
        for (const auto &r : DApp->Base()
                                 .select(QStringLiteral("SELECT Codigo FROM %1 WHERE Liq = "
                                                        ":l ORDER BY Codigo")
                                             .arg(m_decl.tipo->Lineas),
                                         {{QStringLiteral(":l"), Codigo()}})
                                 .rows)
            codigos << r.value(0).toInt();
        // A true result means that the line could not be removed, and the loop ends there.
        // CalculaPagos then adds up the payments once for the lines that remain, in place of once
        // for each deletion.
        for (int c : codigos)
            if (m_motor->EliminaLinea(c, *DCnt, false))
                break;
    }
    m_motor->CalculaPagos(Codigo());
    refresca();
}

void TFormLiquidacion::LineaSituacion(const QString &sit)
{
    if (m_qTe->IsEmpty() || !DCnt || !Autorizado(m_decl.area, 2))
        return;
    // Takes the stored line and changes nothing but its situation. Saving goes through the same
    // engine call as a typed line, so the accounting entry is dealt with in the same way by both
    // routes.
    LineaLiquidacion l =
        m_motor->LeeLinea(m_qTe->FieldByName(QStringLiteral("Codigo")).AsInteger());
    l.Sit = sit;
    (void)m_motor->GuardaLinea(l, *DCnt);
    refresca();
}

void TFormLiquidacion::LineaRehacer()
{
    if (m_qTe->IsEmpty()) {
        ui::error(QStringLiteral("No se han encontrado detalles."), this);
        return;
    }
    // Only a realised line has an entry to make again, so a pending one is passed over without a
    // message.
    if (!DCnt || m_qTe->FieldByName(QStringLiteral("Sit")).AsString() != QLatin1String("R"))
        return;
    // The engine's result is true on failure, hence the error in the first branch. The same sense
    // holds for the other engine calls that post entries.
    if (m_motor->RehaceAsiento(m_qTe->FieldByName(QStringLiteral("Codigo")).AsInteger(), *DCnt))
        ui::error(m_decl.detalleNo, this);
    else
        ui::info(m_decl.detalleSi, this);
}

// ---- list filter, printing, documents ------------------------------------------------------

void TFormLiquidacion::AplicarFiltro()
{
    if (!PreguntaGuardarLiq())
        return;
    // This condition holds for any stored settlement and lets the others be added with AND,
    // whichever of them are present. Numbers 10 to 20 with situation P give: Codigo<>0 And
    // Codigo>=10 AND Codigo<=20 AND Sit='P'.
    QString f = QStringLiteral("Codigo<>0");
    bool ok = false;
    // A blank field does not convert to a number, so ok is false and that limit is left out. This
    // is also how a range open at one end works.
    if (const int n = EditDesdeNum->text().toInt(&ok); ok)
        f += QStringLiteral(" And Codigo>=%1").arg(n);
    if (const int n = EditHastaNum->text().toInt(&ok); ok)
        f += QStringLiteral(" AND Codigo<=%1").arg(n);
    if (const int c = ComboFiltroCia->currentData().toInt(); c > 0)
        f += QStringLiteral(" AND %2=%1").arg(c).arg(m_decl.tipo->Parte);
    // The text passed in ends with the opening quote, and the closing one is added after the date.
    // Incomplete dates add no condition.
    auto fecha = [&](QLineEdit *e, const char *t) {
        const QDate d = leeFecha(e->text());
        if (d.isValid())
            f += QString::fromLatin1(t) + d.toString(QStringLiteral("dd/MM/yyyy")) +
                 QLatin1Char('\'');
    };
    fecha(EditDesdeFecha, " AND Fecha>='");
    fecha(EditHastaFecha, " AND Fecha<='");
    fecha(EditDesdeFeLiq, " AND FeLiq>='");
    fecha(EditHastaFeLiq, " AND FeLiq<='");
    if (!ComboFiltroSit->currentText().isEmpty())
        f += QStringLiteral(" AND Sit='%1'").arg(ComboFiltroSit->currentText());
    ui::HourglassGuard reloj;
    // Setting and enabling the filter can move the cursor. The flag holds back the reloads in
    // between, and the one at the end of the method covers them all.
    m_refrescando = true;
    m_liq->SetFilter(f);
    m_liq->SetFiltered(true);
    m_refrescando = false;
    // An empty result is not kept: the filter is taken off again, so the list shows every
    // settlement and the user returns to the first field to change the conditions.
    if (m_liq->IsEmpty()) {
        ui::error(QStringLiteral("No se han encontrado liquidaciones."), this);
        m_liq->SetFiltered(false);
        m_filtro.clear();
        BotonQuitar->setEnabled(false);
        EditDesdeNum->setFocus();
    } else {
        m_filtro = f;
        BotonQuitar->setEnabled(true);
        GridLista->setFocus();
    }
    refrescaDetalles();
    actualizaEstado();
}

void TFormLiquidacion::QuitarFiltro()
{
    // Clearing the fields matters as much as lifting the filter, because CriteriosFiltro describes
    // the filter from what these fields show.
    for (QLineEdit *e : {EditDesdeNum, EditHastaNum, EditDesdeFecha, EditHastaFecha, EditDesdeFeLiq,
                         EditHastaFeLiq})
        e->clear();
    ComboFiltroCia->setCurrentIndex(0);
    ComboFiltroSit->setCurrentIndex(0);
    m_filtro.clear();
    m_liq->SetFiltered(false);
    BotonQuitar->setEnabled(false);
    EditDesdeNum->setFocus();
    refrescaDetalles();
    actualizaEstado();
}

QString TFormLiquidacion::CriteriosFiltro() const
{
    // Builds a readable line from the filter's fields, each part followed by two blanks. Numbers
    // 10 to 20 with situation P give "Nº Liq.: 10-20  Sit.: Abiertas". With no conditions the text
    // is empty.
    QString s;
    if (!EditDesdeNum->text().isEmpty() || !EditHastaNum->text().isEmpty())
        s += QStringLiteral("Nº Liq.: ") + EditDesdeNum->text() + QLatin1Char('-') +
             EditHastaNum->text() + QStringLiteral("  ");
    if (ComboFiltroCia->currentData().toInt() > 0)
        s += m_decl.parte + QStringLiteral(": ") + ComboFiltroCia->currentText() +
             QStringLiteral("  ");
    const QString sit = ComboFiltroSit->currentText();
    if (sit == QLatin1String("P"))
        s += QStringLiteral("Sit.: Abiertas  ");
    else if (sit == QLatin1String("C"))
        s += QStringLiteral("Sit.: Cerradas  ");
    else if (sit == QLatin1String("T"))
        s += QStringLiteral("Sit.: Terminadas  ");
    // A range appears when at least one end is a valid date, and the other end is left blank: a
    // start alone reads "Fecha: 01/03/2024-". The check avoids printing the bare slashes of an
    // empty mask.
    auto rango = [&](QLineEdit *a, QLineEdit *b) {
        if (leeFecha(a->text()).isValid() || leeFecha(b->text()).isValid())
            s += QStringLiteral("Fecha: ") +
                 (leeFecha(a->text()).isValid() ? a->text() : QString()) + QLatin1Char('-') +
                 (leeFecha(b->text()).isValid() ? b->text() : QString()) + QStringLiteral("  ");
    };
    rango(EditDesdeFecha, EditHastaFecha);
    rango(EditDesdeFeLiq, EditHastaFeLiq);
    return s;
}

void TFormLiquidacion::Imprimir()
{
    // Printing receives just the settlement's number, so pending changes are dealt with first;
    // otherwise the paper could differ from the screen.
    if (!Autorizado(m_decl.area, 4) || !PreguntaGuardarLiq())
        return;
    m_decl.imprime(Codigo(), this);
}

void TFormLiquidacion::Digitalizar()
{
    if (!AutorizadoAbrir(m_decl.areaArchivex) || !PreguntaGuardarLiq() || Codigo() == 0)
        return;
    if (ServiciosDeEnlace().muestraArchivex)
        ServiciosDeEnlace().muestraArchivex(this, m_decl.tipo->EnlaceDocumento, Codigo());
}

void TFormLiquidacion::Asto()
{
    if (!DCnt || !TienePermiso(kAreaAsientos, 0))
        return;
    if (m_liq->IsEmpty() || Codigo() == 0) {
        ui::error(QStringLiteral("No se han encontrado liquidaciones."), this);
        return;
    }
    // Just a finished settlement can be posted again, so any other situation ends in a message
    // before the engine is called.
    if (m_liq->FieldByName(QStringLiteral("Sit")).AsString() != QLatin1String("T")) {
        ui::error(QStringLiteral("Sólo disponible para liquidaciones terminadas."), this);
        return;
    }
    bool falla = false;
    {
        ui::HourglassGuard reloj;
        // True means that posting failed. The block limits the hourglass to the work itself, so it
        // is gone when the message appears.
        falla = m_motor->ContabilizaDeNuevo(Codigo(), *DCnt);
    }
    if (falla)
        ui::error(QStringLiteral("Liquidación NO contabilizada."), this);
    else
        ui::info(QStringLiteral("Liquidación contabilizada."), this);
}

void TFormLiquidacion::vaciaCombo(QComboBox *c)
{
    // Esc empties a drop-down in two ways. The list filter goes back to its blank entry, and
    // nothing is stored. The payment method is a header field, so the record is put into edit and
    // 0 written to it, to be saved or discarded with the rest of the header.
    if (c == ComboFiltroCia) {
        c->setCurrentIndex(0);
        return;
    }
    if (!m_liq->Active() || (m_liq->IsEmpty() && !m_liq->Editing()))
        return;
    if (!m_liq->Editing())
        m_liq->Edit();
    m_liq->FieldByName(QStringLiteral("Pago")).SetAsInteger(0);
}

void TFormLiquidacion::columnasLineas()
{
    if (!m_construido)
        return;
    // Works out which columns can be typed in for the current line, and so has to run again
    // whenever the cursor changes line.
    QStringList soloLectura{QStringLiteral("Codigo")};
    if (!m_decl.situacionTecleable)
        soloLectura << QStringLiteral("Sit");
    // A realised line keeps the date of its entry.
    if (!m_qTe->IsEmpty() &&
        m_qTe->FieldByName(QStringLiteral("Sit")).OldValue().toString() == QLatin1String("R"))
        soloLectura << QStringLiteral("Fecha");
    GridLineas->setEditable(true, soloLectura);
    GridLineas->setTabKeyNavigation(m_qTe->Editing());
}

void TFormLiquidacion::eligeEnLinea(const QString &campo)
{
    // A cell the line may not change (a realised line's date) keeps its value.
    if ((m_qTe->IsEmpty() && !m_qTe->Editing()) ||
        !(GridLineas->model()->flags(GridLineas->currentIndex()) & Qt::ItemIsEditable))
        return;
    // Serves the "..." buttons of both cells: the date opens the calendar and anything else is
    // treated as the account. A column added to the grid's list of such buttons would need its own
    // branch here.
    db::Field &f = m_qTe->FieldByName(campo);
    QVariant valor;
    if (campo == QLatin1String("Fecha")) {
        // The picker gives the same date back when it is closed.
        if (const QDate d = SeleccionaFecha(f.AsDate(), this); d.isValid() && d != f.AsDate())
            valor = d;
    } else {
        QString elegida;
        SeleccionaSubCuenta(f.AsString(), elegida);
        if (!elegida.isEmpty())
            valor = elegida;
    }
    // Nothing chosen, or the same date again, leaves without opening an edit. Otherwise the line
    // would count as changed for no reason.
    if (!valor.isValid())
        return;
    // Starting the edit runs antesDeEditarLinea, which can refuse it by throwing. The value is
    // then not set.
    if (!m_qTe->Editing())
        m_qTe->Edit();
    f.SetValue(valor);
}

void TFormLiquidacion::antesDeEditarLinea()
{
    // Abort stops the edit before it begins and carries no message of its own, so the line stays
    // as it was.
    if (!DCnt || Codigo() == 0 || !Autorizado(m_decl.area, 2))
        throw db::Abort();
    // The header's pending edit is answered first; the line is typed again after it.
    if (m_decl.lineasPreguntan && m_liq->Editing()) {
        // The question is queued so that it opens after the grid has finished with the key or
        // click that started the edit, and not in the middle of it.
        QMetaObject::invokeMethod(
            this, [this] { PreguntaGuardarLiq(); }, Qt::QueuedConnection);
        throw db::Abort();
    }
}

void TFormLiquidacion::guardaLineaEditada(db::Dataset &d)
{
    auto f = [&](const char *c) -> db::Field & { return d.FieldByName(QString::fromLatin1(c)); };
    LineaLiquidacion l;
    // The settlement number is taken from the header and not from the row, because a line just
    // inserted does not carry it yet.
    l.Codigo = f("Codigo").AsInteger();
    l.Liq = Codigo();
    l.Fecha = f("Fecha").AsDate();
    l.Concepto = f("Concepto").AsString();
    l.Importe = f("Importe").AsMoney();
    l.Cuenta = f("Cuenta").AsString().trimmed();
    // Only pending and realised have a meaning, as "&Pendiente" and "&Realizado" set them.
    l.Sit = f("Sit").AsString().trimmed().toUpper();
    if (l.Sit != QLatin1String("P") && l.Sit != QLatin1String("R"))
        throw db::Error(
            QStringLiteral("Situación incorrecta. Escriba P (pendiente) o R (realizado)."));
    if (!DCnt || l.Liq == 0)
        throw db::Abort();
    // A failed entry was told by the posting module; the line stays in edit.
    if (m_motor->GuardaLinea(l, *DCnt))
        throw db::Abort();
    // Set last, when the engine has stored the line. AfterPost looks at it to decide on the
    // reload, so a refused line does not trigger one.
    m_lineaGuardada = true;
}

// Returns true when no line is being typed or when it was saved, and false when the save was given
// up with Abort. Other errors, such as a wrong situation, go on to the caller's guard.
bool TFormLiquidacion::LineaArchivar()
{
    if (!m_qTe->Editing())
        return true;
    try {
        m_qTe->Post();
    } catch (const db::Abort &) {
        return false;
    }
    refresca();
    return true;
}

bool TFormLiquidacion::eventFilter(QObject *o, QEvent *e)
{
    // The tests run from the most particular to the most general: Esc first, then the look-up
    // keys, then Enter. Returning true uses up the key, and whatever is not taken reaches the base
    // class at the end.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape &&
        m_construido) {
        for (QComboBox *c : {static_cast<QComboBox *>(ComboPago), ComboFiltroCia})
            if (o == c || o == c->view()) {
                // When the key came from the dropped-down list, the list is closed first, since
                // using up the key also stops it from closing by itself.
                if (o == c->view())
                    c->hidePopup();
                ejecuta([&] { vaciaCombo(c); });
                return true;
            }
        // Esc on the grid itself (no cell being typed) abandons the line's edit.
        if (o == GridLineas && m_qTe->Editing()) {
            m_qTe->Cancel();
            return true;
        }
    }
    if (e->type() == QEvent::KeyPress && m_construido && (o == ComboCia || o == ComboPago)) {
        auto *c = static_cast<TComboBusqueda *>(o);
        const bool pago = o == ComboPago;
        // Set inside the guarded call. If the look-up fails with an exception, it stays false and
        // the key follows its normal course.
        bool tomada = false;
        ejecuta([&] {
            const db::Field *f =
                m_liq->FindField(pago ? QStringLiteral("Pago") : m_decl.tipo->Parte);
            // The helper receives the current code, to open that record, and two callbacks: one
            // selects the code chosen elsewhere, the other reloads the list after a change to the
            // table.
            tomada = TeclaLookup(
                static_cast<QKeyEvent *>(e), pago ? teclasPago() : teclasParte(m_decl),
                f ? f->AsInteger() : 0, [c](int codigo) { c->elige(codigo); },
                [c] { c->recarga(); });
        });
        if (tomada)
            return true;
    }
    // Enter on the grid itself saves the line being typed.
    if (e->type() == QEvent::KeyPress && o == GridLineas && m_qTe->Editing()) {
        const int k = static_cast<QKeyEvent *>(e)->key();
        // Both Enter keys save the line, and Ctrl+Enter is left for others. While a cell's editor
        // is open the key goes to the editor, so this applies when the grid itself has the focus.
        if ((k == Qt::Key_Return || k == Qt::Key_Enter) &&
            !(static_cast<QKeyEvent *>(e)->modifiers() & Qt::ControlModifier)) {
            ejecuta([this] { LineaArchivar(); });
            return true;
        }
    }
    if (o == MemoNota && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)) {
        const bool abierta = e->type() == QEvent::FocusIn;
        // Grows the note while it has the focus and shrinks it afterwards. Just the kinds with a
        // one-line note install the filter on it. The event is not used up, because the memo still
        // has to handle its own focus.
        MemoNota->setFixedHeight(abierta ? 81 : 21);
        MemoNota->setVerticalScrollBarPolicy(abierta ? Qt::ScrollBarAsNeeded
                                                     : Qt::ScrollBarAlwaysOff);
    }
    return QWidget::eventFilter(o, e);
}

void TFormLiquidacion::ProponeSaldoPendiente()
{
    // A settlement without a pending balance takes the party's balance in the books of its
    // creation year.
    if (!DCnt || m_liq->IsEmpty() || EditSalPdt->fieldReadOnly())
        return;
    db::Dataset &d = *m_liq;
    // An amount already entered is respected, and so is a finished settlement. The proposal
    // therefore fills an empty balance but does not correct an existing one.
    if (!d.FieldByName(QStringLiteral("SalPdt")).AsMoney().isZero() ||
        d.FieldByName(QStringLiteral("Sit")).AsString() == QLatin1String("T"))
        return;
    Money saldo;
    if (!m_motor->SaldoContable(*DCnt, d.FieldByName(m_decl.tipo->Parte).AsInteger(),
                                d.FieldByName(QStringLiteral("Fecha")).AsDate(), &saldo) ||
        saldo.isZero())
        return;
    // A record already in edit or insert is left in that state. The balance is only proposed: it
    // is stored when the header is saved, and can still be changed or discarded.
    if (d.State() == db::DatasetState::Browse)
        d.Edit();
    d.FieldByName(QStringLiteral("SalPdt")).SetAsMoney(saldo);
}

// Refusing the event keeps the window open when the user cancels or the save fails. The signal
// goes out after the question is settled, which lets a surrounding dialog finish without asking
// again.
void TFormLiquidacion::closeEvent(QCloseEvent *e)
{
    if (!PreguntaGuardarLiq()) {
        e->ignore();
        return;
    }
    emit cerrado();
    QWidget::closeEvent(e);
}

// ---------------------------------------------------------------------------------------
// Openers

int LiquidacionDe(const QString &tabla, const QString &campo, int valor, const char *noEncontrado)
{
    // Table and field names become part of the query text, so they must come from the program, as
    // they do in the calls here; the value is bound. If several rows match, the one with the
    // lowest Codigo decides.
    const db::ResultSet rs = DApp->Base().select(
        QStringLiteral("SELECT Liq FROM %1 WHERE %2 = :v ORDER BY Codigo").arg(tabla, campo),
        {{QStringLiteral(":v"), valor}});
    // The result is 0 when no row matches, with a message if the caller gave one.
    // AbreLiquidacionModal does nothing with 0, so callers can pass the result on without testing
    // it.
    if (rs.rows.isEmpty()) {
        if (noEncontrado)
            ui::error(QString::fromUtf8(noEncontrado));
        return 0;
    }
    return rs.rows.first().value(0).toInt();
}

void AbreLiquidacionModal(int liq, int area, const std::function<TFormLiquidacion *()> &crea,
                          const std::function<void(TFormLiquidacion &)> &posiciona)
{
    if (liq <= 0 || !AutorizadoAbrir(area))
        return;
    TFormLiquidacion *f = crea();
    // The dialog becomes the window's owner and destroys it on leaving this function. If the
    // window also deleted itself on closing, the dialog would be left holding a pointer to a
    // destroyed window.
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    DialogoLiquidacion d(f);
    // On failure Posiciona has already told the user. Returning here destroys the dialog and the
    // window inside it before either has been shown.
    if (!f->Posiciona(liq))
        return;
    // Runs after Posiciona because it searches within the details, which are loaded by then.
    if (posiciona)
        posiciona(*f);
    ui::EjecutaModal(d);
}

namespace {

const DeclaracionVentanaLiq &declaracionCompania()
{
    // Built once, at the first use, and shared by all insurer windows. What is not set here keeps
    // the defaults of the declaration's type, and the window reads those defaults as features this
    // kind does without.
    static const DeclaracionVentanaLiq d = [] {
        DeclaracionVentanaLiq d;
        d.tipo = &TipoLiqCompania();
        // A factory and not an engine, so each window gets one of its own for the database it
        // works with.
        d.motor = [](db::Database &b) {
            return std::make_unique<TLiquidacion>(TipoLiqCompania(), b);
        };
        d.objeto = QStringLiteral("FormCiaLiquidacion");
        d.titulo = QStringLiteral("Liquidaciones compañías");
        d.ayuda = QStringLiteral("35100");
        d.area = kArea;
        d.areaArchivex = 124;
        d.parte = QStringLiteral("Compañía");
        d.parteIncorrecta = QStringLiteral("Compañía incorrecta.");
        d.paginaSiniestros = QStringLiteral("Pagos &siniestros");
        d.totalSiniestros = QStringLiteral("Pag. sntros.");
        d.totalPagos = QStringLiteral("Pagos liq.");
        d.detalleNo = QStringLiteral("Detalle NO contabilizado");
        d.detalleSi = QStringLiteral("Detalle contabilizado");
        // These two belong together: the function fills the object that the pointer names, and
        // Prel calls the function before it reads through the pointer.
        d.criterios = &CriteriosLiqCompania;
        d.seleccionaCriterios = SeleccionaCriteriosLiqCompania;
        d.imprime = [](int codigo, TFormLiquidacion *w) { ImprimeLiqCompania(codigo, w); };
        d.editorFijo = true;
        d.seleccionaParte = SeleccionaCompania;
        d.accionParte = QStringLiteral("ActionCompania");
        // A new insurer opens in its own window, not modally.
        d.nuevaParte = [] {
            if (const AbridoresRegistro *a = AbridoresDe(QStringLiteral("Compania")); a && a->nuevo)
                a->nuevo();
            return 0;
        };
        return d;
    }();
    return d;
}

TFormCiaLiquidacion *nuevaVentana()
{
    // Creates the window without an owner. Whoever calls it decides its place: the host, a modal
    // dialog or, without either, the desktop.
    return new TFormCiaLiquidacion;
}

} // namespace

TFormCiaLiquidacion::TFormCiaLiquidacion(QWidget *owner)
    : TFormLiquidacion(declaracionCompania(), owner)
{
}

void AbreLiqCompania(int codigo)
{
    if (!AutorizadoAbrir(kArea))
        return;
    TFormCiaLiquidacion *f = nullptr;
    // At most one window of this kind is kept open. With a host, the host opens or reuses it;
    // without one, the global pointer tells whether a window exists, and a new one is shown if
    // not.
    if (AnfitrionActual())
        f = AnfitrionActual()->AbreUnica(FormCiaLiquidacion, nuevaVentana);
    else if (!FormCiaLiquidacion) {
        FormCiaLiquidacion = nuevaVentana();
        FormCiaLiquidacion->show();
    }
    f = FormCiaLiquidacion;
    // Code 0 just opens the window where it stands. With a code that is not found, the window is
    // closed after the message, even if it was open before.
    if (f && codigo > 0 && !f->Posiciona(codigo))
        f->close();
}

int AbreLiqCompaniaModal(int codigo)
{
    AbreLiquidacionModal(codigo, kArea, nuevaVentana);
    return 0;
}

int AbreLiqCompaniaRecibo(int recibo, const QString &sitA)
{
    // This is the same split that MuestraRecibo makes. Both must agree, or the settlement would be
    // found through one table and the receipt searched for on the other page.
    const bool cobrado = sitA == QLatin1String("C") || sitA == QLatin1String("L");
    const int liq = LiquidacionDe(cobrado ? QStringLiteral("CiaLiqCo") : QStringLiteral("CiaLiqAn"),
                                  QStringLiteral("Recibo"), recibo, "Recibo NO encontrado.");
    // Capturing by reference is valid here because the function is called before
    // AbreLiquidacionModal returns.
    AbreLiquidacionModal(liq, kArea, nuevaVentana,
                         [&](TFormLiquidacion &f) { f.MuestraRecibo(recibo, sitA); });
    return 0;
}

int AbreLiqCompaniaPagoSiniestro(int pago)
{
    const int liq = LiquidacionDe(QStringLiteral("CiaLiqRB"), QStringLiteral("Pago"), pago,
                                  "Pago NO encontrado.");
    AbreLiquidacionModal(liq, kArea, nuevaVentana,
                         [&](TFormLiquidacion &f) { f.MuestraPago(pago); });
    return 0;
}

int AbreLiqCompaniaTesoreria(int linea)
{
    // The number is that of a payment line, so its row is looked up by its own code to learn which
    // settlement it belongs to.
    const int liq = LiquidacionDe(QStringLiteral("CiaLiqTe"), QStringLiteral("Codigo"), linea,
                                  "Pago NO encontrado.");
    AbreLiquidacionModal(liq, kArea, nuevaVentana);
    return 0;
}

int AbreLiqCompaniaAnticipo(int anticipo)
{
    // An advance carries its settlement in its own row, without a table in between. An advance not
    // yet included has 0 there, and nothing is opened.
    const int liq = LiquidacionDe(QStringLiteral("Anticipo"), QStringLiteral("Codigo"), anticipo,
                                  "Anticipo NO encontrado.");
    AbreLiquidacionModal(liq, kArea, nuevaVentana);
    return 0;
}

namespace {
// These objects register their functions when they are constructed, at program start, so nothing
// in the code refers to them by name. Removing one silently takes away the menu action or the
// link.
RegistroAccion regAccion("ActionLiqCompania", [](TAnfitrion &) { AbreLiqCompania(0); });
// The two codes bring different numbers: with SCL the document number is the settlement itself,
// with SCP it is a payment line from which the settlement has to be found.
RegistroDocumentoOrigen regSCL("SCL", [](int nd) { AbreLiqCompaniaModal(nd); });
RegistroDocumentoOrigen regSCP("SCP", [](int nd) { AbreLiqCompaniaTesoreria(nd); });

// The receipt window's "Compañía o Proveedor": the settlement that holds the receipt, its
// provider's when it has one.
RegistroServicioRecibo regRecibo("ActionLiqCompania", [](TFormRecibo &f) {
    // The receipt window may have no data open or no receipt in view, and the action then does
    // nothing.
    if (!f.Mas || !f.Mas->Active() || f.Mas->IsEmpty())
        return;
    const int recibo = f.Mas->FieldByName(QStringLiteral("Codigo")).AsInteger();
    const QString sitA = f.Mas->FieldByName(QStringLiteral("SitA")).AsString();
    if (f.Mas->FieldByName(QStringLiteral("Proveedor")).AsInteger() > 0)
        AbreLiqProveedorRecibo(recibo, sitA);
    else
        AbreLiqCompaniaRecibo(recibo, sitA);
});

// The receipt window's advance "Abrir liquidación": the settlement that took the advance, its
// provider's when it has one.
RegistroServicioRecibo regAnticipo("ActionAnticipoLiquidacion", [](TFormRecibo &f) {
    if (!f.qAnt || !f.qAnt->Active() || f.qAnt->IsEmpty())
        return;
    const int anticipo = f.qAnt->FieldByName(QStringLiteral("Codigo")).AsInteger();
    // Tested before choosing the opener, because a settlement number of 0 would otherwise end in
    // AbreLiquidacionModal returning without a word.
    if (f.qAnt->FieldByName(QStringLiteral("Liq")).AsInteger() == 0) {
        ui::error(QStringLiteral("Anticipo no incluido en liquidación."), &f);
        return;
    }
    if (f.qAnt->FieldByName(QStringLiteral("Proveedor")).AsInteger() != 0)
        AbreLiqProveedorAnticipo(anticipo);
    else
        AbreLiqCompaniaAnticipo(anticipo);
});
} // namespace
