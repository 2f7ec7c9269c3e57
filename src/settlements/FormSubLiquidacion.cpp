#include "FormSubLiquidacion.h"

#include "accounting/core/DCnt.h"
#include "core/Acciones.h"
#include "core/Ayuda.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Fechas.h"
#include "core/FormInicio.h"
#include "core/FormMedidor.h"
#include "core/Moneda.h"
#include "core/Permisos.h"
#include "core/Registros.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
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
#include "platform/ui/HourglassGuard.h"
#include "platform/ui/MdiHelpers.h"
#include "platform/ui/Modal.h"
#include "policies/FormPoliza.h"
#include "receipts/FormRecibo.h"
#include "settlements/FormCiaLiquidacion.h"
#include "settlements/QRSubLiq.h"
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
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

CriteriosLiquidacion CriteriosLiqSubagente;
QPointer<TFormSubLiquidacion> FormSubLiquidacion;

namespace {

constexpr int kArea = 41;
// The bits of the area: new, modify (build, settle, reverse, lines), delete, print.
constexpr int kBitNuevo = 1;
constexpr int kBitModificar = 2;
constexpr int kAreaPoliza = 22;
constexpr int kAreaSiniestro = 48;
constexpr int kAreaEntrega = 60;
constexpr int kAreaRecibos = 35;
constexpr int kAreaArchivex = 125;
const char *const kTitulo = "Liquidaciones sub/agentes o cobrador";

QDate leeFecha(const QString &texto)
{
    return QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
}

QLineEdit *editFecha(QWidget *padre)
{
    auto *e = new QLineEdit(padre);
    e->setInputMask(QStringLiteral("99/99/9999;_"));
    e->setMaximumWidth(90);
    return e;
}

// The opener of another window's record by entity, when that window exists.
bool abreEntidad(const char *entidad, int codigo)
{
    const AbridoresRegistro *a = AbridoresDe(QString::fromLatin1(entidad));
    if (!a || !a->abreModal)
        return false;
    a->abreModal(codigo);
    return true;
}

// A modal window holding a settlement window.
class DialogoLiquidacion : public QDialog
{
public:
    explicit DialogoLiquidacion(TFormSubLiquidacion *f) : m_f(f)
    {
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        f->setParent(this);
        l->addWidget(f);
        setWindowTitle(f->windowTitle());
        resize(f->sizeHint().expandedTo(QSize(900, 640)));
        QObject::connect(f, &TFormSubLiquidacion::cerrado, this,
                         [this] { QDialog::done(Accepted); });
    }
    void done(int r) override
    {
        if (m_f->PreguntaGuardarLiq())
            QDialog::done(r);
    }

private:
    TFormSubLiquidacion *m_f;
};

// A collection line: date, concept, amount and the cash or bank sub-account.
class TDlgLineaLiq : public QDialog
{
public:
    TDlgLineaLiq(LineaLiquidacion &l, QWidget *padre) : QDialog(padre), m_l(l)
    {
        setWindowTitle(QStringLiteral("Cobro liquidación"));
        auto *f = new QFormLayout(this);
        EditFecha = editFecha(this);
        EditFecha->setText(l.Fecha.toString(QStringLiteral("dd/MM/yyyy")));
        EditFecha->setReadOnly(l.Codigo != 0 && l.Sit == QLatin1String("R"));
        EditConcepto = new QLineEdit(l.Concepto, this);
        EditConcepto->setMaxLength(50);
        EditImporte = new QLineEdit(EurosAMoneda(l.Importe)
                                        .toString(MonedaPesetas ? 0 : 2)
                                        .replace(QLatin1Char('.'), QLatin1Char(',')),
                                    this);
        EditImporte->setAlignment(Qt::AlignRight);
        EditCuenta = new QLineEdit(l.Cuenta, this);
        EditCuenta->setMaxLength(12);
        auto *cuenta = new QHBoxLayout;
        cuenta->addWidget(EditCuenta);
        auto *elige = new QToolButton(this);
        elige->setText(QStringLiteral("..."));
        connect(elige, &QToolButton::clicked, this, [this] {
            QString c;
            SeleccionaSubCuenta(EditCuenta->text(), c);
            if (!c.isEmpty())
                EditCuenta->setText(c);
        });
        cuenta->addWidget(elige);
        f->addRow(QStringLiteral("Fecha"), EditFecha);
        f->addRow(QStringLiteral("Concepto"), EditConcepto);
        f->addRow(QStringLiteral("Importe"), EditImporte);
        f->addRow(QStringLiteral("Cuenta"), cuenta);
        auto *b = new QDialogButtonBox(this);
        b->addButton(QStringLiteral("&Acept."), QDialogButtonBox::AcceptRole);
        b->addButton(QStringLiteral("&Cancelar"), QDialogButtonBox::RejectRole);
        connect(b, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(b, &QDialogButtonBox::rejected, this, &QDialog::reject);
        f->addRow(b);
    }
    void accept() override
    {
        Money m;
        if (!LeeImporte(EditImporte->text().trimmed().remove(QLatin1Char('.')), &m)) {
            ui::error(QStringLiteral("Importe incorrecto"), this);
            return;
        }
        const QDate fecha = leeFecha(EditFecha->text());
        if (!fecha.isValid()) {
            ui::error(QStringLiteral("Fecha incorrecta"), this);
            return;
        }
        m_l.Fecha = fecha;
        m_l.Concepto = EditConcepto->text();
        m_l.Importe = MonedaAEuros(m);
        m_l.Cuenta = EditCuenta->text().trimmed();
        QDialog::accept();
    }
    QLineEdit *EditFecha, *EditConcepto, *EditImporte, *EditCuenta;

private:
    LineaLiquidacion &m_l;
};

} // namespace

// ---------------------------------------------------------------------------------------
// Selection dialog

TFormSubLiqSeleccion::TFormSubLiqSeleccion(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormSubLiqSeleccion"));
    setWindowTitle(QStringLiteral("Seleccionar cobrados, anulados, sntros. y entregas"));
    auto *v = new QVBoxLayout(this);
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
    fechas->addWidget(EditDesde = editFecha(this));
    fechas->addWidget(new QLabel(QStringLiteral("a"), this));
    fechas->addWidget(EditHasta = editFecha(this));
    fechas->addStretch();
    v->addLayout(fechas);
    v->addWidget(CheckEntregas = caja("Entregas a cuenta", true));
    sangra(CheckEntSub = caja("Sub/agente o cobrador", false));
    sangra(CheckEntRecibos = caja("Sólo entregas de recibos incluidos", false));
    auto *antes = new QGroupBox(QStringLiteral("Antes de selección ..."), this);
    auto *a = new QVBoxLayout(antes);
    a->addWidget(CheckExcCobrados = caja("Excluir recibos cobrados", true));
    a->addWidget(CheckExcAnulados = caja("Excluir recibos anulados", true));
    a->addWidget(CheckExcSiniestros = caja("Excluir pagos de siniestros", true));
    a->addWidget(CheckExcEntregas = caja("Excluir entregas a cuenta", true));
    v->addWidget(antes);
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(BitBtnAceptar = new QPushButton(QStringLiteral("&Acept."), this));
    botones->addWidget(BitBtnCerrar = new QPushButton(QStringLiteral("&Cerrar"), this));
    botones->addWidget(BitBtnAyuda = new QPushButton(QStringLiteral("A&yud."), this));
    v->addLayout(botones);
    BitBtnAceptar->setDefault(true);
    connect(BitBtnAceptar, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtnCerrar, &QPushButton::clicked, this, &QDialog::reject);
}

CriteriosLiquidacion TFormSubLiqSeleccion::Criterios() const
{
    CriteriosLiquidacion c;
    c.cobrador = CheckCobrador->isChecked();
    c.cobradoCia = CheckCobCia->isChecked();
    c.remesaBanco = CheckRemBco->isChecked();
    c.anulados = CheckAnulados->isChecked();
    c.siniestros = CheckSiniestros->isChecked();
    c.soloPagados = CheckSoloPagados->isChecked();
    c.anticipos = CheckEntregas->isChecked();
    c.anticiposParte = CheckEntSub->isChecked();
    c.soloAnticiposIncluidos = CheckEntRecibos->isChecked();
    c.porEfecto = ComboTipoFecha->currentIndex() == 1;
    c.desde = leeFecha(EditDesde->text());
    c.hasta = leeFecha(EditHasta->text());
    c.excluirCobrados = CheckExcCobrados->isChecked();
    c.excluirAnulados = CheckExcAnulados->isChecked();
    c.excluirSiniestros = CheckExcSiniestros->isChecked();
    c.excluirAnticipos = CheckExcEntregas->isChecked();
    return c;
}

bool SeleccionaCriteriosLiqSubagente()
{
    TFormSubLiqSeleccion d(FormInicio);
    d.ComboTipoFecha->setCurrentIndex(0);
    if (ui::EjecutaModal(d) != QDialog::Accepted)
        return false;
    CriteriosLiqSubagente = d.Criterios();
    return true;
}

// ---------------------------------------------------------------------------------------
// The window

TFormSubLiquidacion::TFormSubLiquidacion(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("FormSubLiquidacion"));
    setWindowTitle(QString::fromUtf8(kTitulo));
    setAttribute(Qt::WA_DeleteOnClose);
    m_motor = std::make_unique<TLiqSubagente>(DApp->Base());
    abreDatos();
    construye();
    m_construido = true;
    if (DCnt)
        ++DCnt->VentanasContables;
    m_contado = DCnt != nullptr;
    m_liq->First();
    if (m_liq->IsEmpty())
        Nuevo();
    refrescaDetalles();
    actualizaEstado();
    PageControl->setCurrentWidget(TabFicha);
}

TFormSubLiquidacion::~TFormSubLiquidacion()
{
    if (m_contado && DCnt && DCnt->VentanasContables > 0)
        --DCnt->VentanasContables;
}

void TFormSubLiquidacion::abreDatos()
{
    db::Database &b = DApp->Base();
    m_liq = std::make_unique<db::Table>(&b, QStringLiteral("SubLiq"));
    m_liq->SetIndexFieldNames(QStringLiteral("Codigo"));
    for (const char *c : {"Liquidar", "Total", "Saldo"})
        m_liq->AddCalcField({QString::fromLatin1(c), db::FieldType::Currency});
    m_liq->AddCalcField({QStringLiteral("lSub"), db::FieldType::String, 77});
    m_liq->OnCalcFields = [this](db::Dataset &d) { calcula(d); };
    m_liq->BeforePost = [this](db::Dataset &) { antesDeGuardar(); };
    m_liq->AfterScroll = [this](db::Dataset &) {
        if (m_construido && !m_refrescando) {
            refrescaDetalles();
            actualizaEstado();
        }
    };
    m_liq->OnNewRecord = [](db::Dataset &d) {
        d.FieldByName(QStringLiteral("Codigo")).SetAsInteger(0);
        d.FieldByName(QStringLiteral("Fecha")).SetAsDate(QDate::currentDate());
        d.FieldByName(QStringLiteral("Sit")).SetAsString(QStringLiteral("P"));
    };
    m_liq->Open();
    m_liq->FieldByName(QStringLiteral("Sub")).OnChange = [](db::Field &f) {
        // The party's payment method goes with it.
        db::Dataset &d = f.dataset();
        const int pago = LeeEntero(QStringLiteral("Subagent"), QStringLiteral("Codigo"),
                                   f.AsInteger(), QStringLiteral("Pago"));
        if (pago != 0)
            d.FieldByName(QStringLiteral("Pago")).SetAsInteger(pago);
        else
            d.FieldByName(QStringLiteral("Pago")).Clear();
    };
    m_dsLiq = new db::DataSource(m_liq.get(), this);

    m_qCo = std::make_unique<db::Query>(
        &b, QStringLiteral("SELECT l.Codigo, l.Recibo, l.Poliza, c.Cliente AS Tom, l.Total, l.Por, "
                           "l.Com, l.Ir, r.CobCia AS CC, r.CobBan AS CB, r.Cobrado, r.SubAgente "
                           "AS Sub, r.Cobrador AS Cob FROM SubLiqCo l LEFT JOIN Recibo r ON "
                           "r.Codigo = l.Recibo LEFT JOIN Cliente c ON c.Codigo = l.Tomador "
                           "WHERE l.Liq = :l ORDER BY l.Pol, l.Codigo"));
    m_qCo->AddCalcField({QStringLiteral("Liquido"), db::FieldType::Currency});
    m_qCo->OnCalcFields = [this](db::Dataset &d) {
        auto f = [&](const char *c) { return d.FieldByName(QString::fromLatin1(c)); };
        d.FieldByName(QStringLiteral("Liquido"))
            .SetAsMoney(TLiqSubagente::Liquido(
                f("Total").AsMoney(), f("Com").AsMoney(), f("Ir").AsMoney(), f("CC").AsBoolean(),
                f("CB").AsBoolean(), f("Sub").AsInteger(), f("Cob").AsInteger(),
                m_liq->FieldByName(QStringLiteral("Sub")).AsInteger()));
    };
    m_qAn = std::make_unique<db::Query>(
        &b, QStringLiteral("SELECT l.Codigo, l.Recibo, l.Poliza, c.Cliente AS Tom, m.Motivo AS "
                           "Mot, l.Total, r.Cobrador, r.CobCia AS CC, r.CobBan AS CB FROM "
                           "SubLiqAn l LEFT JOIN Recibo r ON r.Codigo = l.Recibo LEFT JOIN Motivo "
                           "m ON m.Codigo = r.Motivo LEFT JOIN Cliente c ON c.Codigo = l.Tomador "
                           "WHERE l.Liq = :l ORDER BY l.Pol, l.Codigo"));
    m_qRb = std::make_unique<db::Query>(
        &b, QStringLiteral("SELECT l.Codigo, l.Pago, l.Siniestro, l.Poliza, l.SinCia, c.Cliente "
                           "AS Tom, sp.Concepto, sp.Importe FROM SubLiqRB l LEFT JOIN SinPag sp "
                           "ON sp.Codigo = l.Pago LEFT JOIN Cliente c ON c.Codigo = l.Tomador "
                           "WHERE l.Liq = :l ORDER BY l.Pol, l.Codigo"));
    m_qAnt = std::make_unique<db::Query>(
        &b, QStringLiteral("SELECT e.Codigo, e.Fecha, e.Recibo, c.Cliente, e.Concepto, e.Importe "
                           "FROM Entrega e LEFT JOIN Cliente c ON c.Codigo = e.Cliente WHERE "
                           "e.Liq = :l ORDER BY e.Codigo"));
    m_qTe = std::make_unique<db::Query>(
        &b, QStringLiteral("SELECT Codigo, Fecha, Sit, Concepto, Importe, Cuenta FROM SubLiqTe "
                           "WHERE Liq = :l ORDER BY Codigo"));
}

db::Query &TFormSubLiquidacion::Detalle(PaginaLiquidacion p)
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

int TFormSubLiquidacion::Codigo() const
{
    if (!m_liq->Active() || m_liq->IsEmpty())
        return 0;
    return m_liq->FieldByName(QStringLiteral("Codigo")).AsInteger();
}

void TFormSubLiquidacion::calcula(db::Dataset &d)
{
    auto m = [&](const char *c) { return d.FieldByName(QString::fromLatin1(c)).AsMoney(); };
    TotalesLiquidacion t;
    t.CTot = m("CTot");
    t.CCom = m("CCom");
    t.CIr = m("CIr");
    t.STot = m("STot");
    t.Descuento = m("Entrega");
    t.Cobrado = m("Cobrado");
    t.SalPdt = m("SalPdt");
    t.Importe = m("Importe");
    d.FieldByName(QStringLiteral("Liquidar")).SetAsMoney(t.Liquidar());
    d.FieldByName(QStringLiteral("Total")).SetAsMoney(t.Total());
    d.FieldByName(QStringLiteral("Saldo")).SetAsMoney(t.Saldo());
    d.FieldByName(QStringLiteral("lSub"))
        .SetAsString(LeeTexto(QStringLiteral("Subagent"), QStringLiteral("Codigo"),
                              d.FieldByName(QStringLiteral("Sub")).AsInteger(),
                              QStringLiteral("Subagente")));
}

void TFormSubLiquidacion::antesDeGuardar()
{
    db::Dataset &d = *m_liq;
    if (d.FieldByName(QStringLiteral("Sub")).AsInteger() <= 0) {
        ComboSub->setFocus();
        throw db::Error(QStringLiteral("Sub/Agente o Cobrador incorrecto."));
    }
    if (d.FieldByName(QStringLiteral("Fecha")).IsNull())
        d.FieldByName(QStringLiteral("Fecha")).SetAsDate(QDate::currentDate());
    if (d.State() == db::DatasetState::Edit) {
        const db::Field &f = d.FieldByName(QStringLiteral("FeLiq"));
        const QString sitAntes = d.FieldByName(QStringLiteral("Sit")).OldValue().toString();
        if (sitAntes == QLatin1String("T") && f.OldValue().toDate() != f.AsDate())
            throw db::Error(QStringLiteral("Imposible modificar fecha, liquidación cerrada."));
    }
}

// ---- layout -----------------------------------------------------------------------------

void TFormSubLiquidacion::construye()
{
    auto *v = new QVBoxLayout(this);
    // Search bar.
    auto *busca = new QHBoxLayout;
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
    ComboIndice->addItems({QStringLiteral("Nº Liquid."), QStringLiteral("Fecha"),
                           QStringLiteral("Sub/agente o cobrador"), QStringLiteral("F. Liq.")});
    v->addLayout(busca);

    PageControl = new QTabWidget(this);
    PageControl->addTab(TabFicha = construyeFicha(), QStringLiteral("&Ficha"));
    PageControl->addTab(TabCobrados = paginaDetalle(PaginaLiquidacion::Cobrados, GridCobrados),
                        QStringLiteral("Cob&rados"));
    PageControl->addTab(TabAnulados = paginaDetalle(PaginaLiquidacion::Anulados, GridAnulados),
                        QStringLiteral("An&ulados"));
    PageControl->addTab(TabSiniestros =
                            paginaDetalle(PaginaLiquidacion::Siniestros, GridSiniestros),
                        QStringLiteral("&Siniestros"));
    PageControl->addTab(TabEntregas = paginaDetalle(PaginaLiquidacion::Anticipos, GridEntregas),
                        QStringLiteral("En&tregas"));
    PageControl->addTab(TabLista = construyeLista(), QStringLiteral("&Lista"));
    v->addWidget(PageControl, 1);

    auto *barra = new QHBoxLayout;
    barra->addWidget(BitBtnCerrar = boton("&Cerrar", nullptr));
    barra->addWidget(BitBtnImprimir = boton("&Impr.", "Imprimir"));
    barra->addWidget(BitBtnAyuda = boton("A&yud.", "Ayuda"));
    barra->addStretch();
    barra->addWidget(BitBtnNuevo = boton("&Nuev.", "Nueva"));
    barra->addWidget(BitBtnEliminar = boton("&Elimin.", "Eliminar"));
    barra->addWidget(BitBtnPrel = boton("&Prel.", "Pre-Liquidar"));
    barra->addWidget(BitBtnLiq = boton("Li&q.", "Liquidar"));
    barra->addWidget(BitBtnInv = boton("Inv.", "Invertir"));
    barra->addWidget(BitBtnArch = boton("&Arch.", "Archivar"));
    barra->addWidget(BitBtnDig = boton("&Dig", "Digitalizar documentos"));
    v->addLayout(barra);

    auto con = [this](QPushButton *b, void (TFormSubLiquidacion::*f)()) {
        connect(b, &QPushButton::clicked, this, [this, f] { ejecuta([&] { (this->*f)(); }); });
    };
    connect(BitBtnCerrar, &QPushButton::clicked, this, [this] {
        if (QWidget *w = window(); w && w != this && qobject_cast<QDialog *>(w))
            w->close();
        else if (QMdiSubWindow *s = ui::mdiSubWindowOf(this))
            s->close();
        else
            close();
    });
    con(BitBtnImprimir, &TFormSubLiquidacion::Imprimir);
    connect(BitBtnAyuda, &QPushButton::clicked, this,
            [this] { AbreAyuda(this, QStringLiteral("35200")); });
    connect(BitBtnNuevo, &QPushButton::clicked, this, [this] {
        if (Autorizado(kArea, kBitNuevo))
            ejecuta([this] { Nuevo(); });
    });
    con(BitBtnEliminar, &TFormSubLiquidacion::Eliminar);
    con(BitBtnPrel, &TFormSubLiquidacion::Prel);
    con(BitBtnLiq, &TFormSubLiquidacion::Liquidar);
    con(BitBtnInv, &TFormSubLiquidacion::Invertir);
    con(BitBtnArch, &TFormSubLiquidacion::Archivar);
    con(BitBtnDig, &TFormSubLiquidacion::Digitalizar);
    BitBtnDig->setVisible(bool(ServiciosDeEnlace().muestraArchivex));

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
    connect(EditBuscar, &QLineEdit::textEdited, this,
            [this](const QString &t) { ejecuta([&] { Busca(t); }); });
    connect(ComboIndice, &QComboBox::currentIndexChanged, this, [this](int i) {
        ejecuta([&] {
            static const char *const indices[] = {"Codigo", "Fecha", "Sub", "FeLiq"};
            m_liq->SetIndexFieldNames(QString::fromLatin1(indices[qBound(0, i, 3)]) +
                                      (i == 0 ? QString() : QStringLiteral(";Codigo")));
            EditBuscar->clear();
        });
    });
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int i) {
        if (PageControl->widget(i) == TabLista && m_liq->State() != db::DatasetState::Browse &&
            !PreguntaGuardarLiq())
            PageControl->setCurrentWidget(TabFicha);
    });
    connect(m_dsLiq, &db::DataSource::stateChanged, this, [this] { actualizaEstado(); });
    connect(m_dsLiq, &db::DataSource::dataChanged, this, [this] { actualizaEstado(); });
}

QWidget *TFormSubLiquidacion::construyeFicha()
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
    ComboSub = new TComboBusqueda(m_dsLiq, QStringLiteral("Sub"), QStringLiteral("Subagent"),
                                  QStringLiteral("Codigo"), QStringLiteral("Subagente"), p);
    ComboSub->setFiltro(QStringLiteral("Estado = 'A'"));
    ComboSub->setMinimumWidth(280);
    TextSit = new ui::DBText(m_dsLiq, QStringLiteral("Sit"), p);
    ComboSit = new ui::DBComboBox(m_dsLiq, QStringLiteral("Sit"), p);
    ComboSit->setItems({QStringLiteral("T"), QStringLiteral("C")});
    ComboSit->setToolTip(QStringLiteral("(T) Terminada y (C) Cerrada"));
    EditFeLiq = new ui::DBDateEdit(m_dsLiq, QStringLiteral("FeLiq"), p);
    ComboPago = new TComboBusqueda(m_dsLiq, QStringLiteral("Pago"), QStringLiteral("Pago"),
                                   QStringLiteral("Codigo"), QStringLiteral("Forma"), p);
    auto *sit = new QHBoxLayout;
    sit->addWidget(TextSit);
    sit->addWidget(ComboSit);
    auto *sitw = new QWidget(p);
    sitw->setLayout(sit);
    sit->setContentsMargins(0, 0, 0, 0);
    etiqueta("Nº Liq.", EditCodigo, 0, 0);
    etiqueta("F. alta", EditFecha, 0, 2);
    etiqueta("Sub/Agente o Cobrador", ComboSub, 1, 0);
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
    filaTot(4, "Siniestros", "NS", "STot");
    filaTot(5, "Entregas", nullptr, "Entrega");
    t->setRowStretch(6, 1);

    // The collection lines and the balance beside them.
    auto *pagos = new QGroupBox(QStringLiteral("Cobros"), p);
    auto *pl = new QHBoxLayout(pagos);
    GridLineas = new ui::DBGrid(pagos);
    auto *dsTe = new db::DataSource(m_qTe.get(), this);
    GridLineas->setDataSource(dsTe);
    GridLineas->setColumns({{"Fecha", "Fecha", 80},
                            {"Sit", "S.", 25},
                            {"Concepto", "Concepto", 180},
                            {"Cuenta", "Cuenta", 90},
                            {"Importe", "Importe", 90}});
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
    filaBal(3, "Pagos", texto("Importe"));
    filaBal(4, "Saldo", texto("Saldo"));
    bal->setRowStretch(5, 1);
    pl->addLayout(bal);

    auto *centro = new QHBoxLayout;
    centro->addWidget(tot);
    centro->addWidget(pagos, 1);
    v->addLayout(centro, 1);

    // Collection-line menu.
    GridLineas->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto item = [this](const char *t, std::function<void()> f) {
        return itemMenu(GridLineas, t, std::move(f));
    };
    item("&Insertar", [this] { LineaInsertar(); });
    item("&Modificar", [this] { LineaModificar(); });
    item("&Eliminar", [this] { LineaEliminar(); });
    item("Eliminar &todos", [this] { LineaEliminarTodos(); });
    item("&Pendiente", [this] { LineaSituacion(QStringLiteral("P")); });
    item("&Realizado", [this] { LineaSituacion(QStringLiteral("R")); });
    item("Re&hacer asiento", [this] { LineaRehacer(); });
    connect(GridLineas, &ui::DBGrid::activated, this,
            [this] { ejecuta([this] { LineaModificar(); }); });

    v->addWidget(new QLabel(QStringLiteral("Observaciones"), p));
    MemoNota = new ui::DBMemo(m_dsLiq, QStringLiteral("Nota"), p);
    // One line, grown while it is being written.
    MemoNota->setFixedHeight(21);
    // One line while it is not being edited: no room for a scroll bar then.
    MemoNota->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MemoNota->installEventFilter(this);
    v->addWidget(MemoNota);

    // Entering the pending balance proposes the accounting balance.
    EditSalPdt->installEventFilter(this);
    return p;
}

QWidget *TFormSubLiquidacion::paginaDetalle(PaginaLiquidacion p, ui::DBGrid *&grid)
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
    case PaginaLiquidacion::Anticipos:
        grid->setColumns({{"Fecha", "Fecha", 80},
                          {"Recibo", "Nº Rbo.", 70},
                          {"Cliente", "Cliente", 220},
                          {"Concepto", "Concepto", 260},
                          {"Importe", "Importe", 90}});
        break;
    }
    v->addWidget(grid);
    if (p == PaginaLiquidacion::Cobrados) {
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
    item("&Incluir", [this, p] { Incluir(p); });
    item("&Excluir", [this, p] { Excluir(p); });
    item("Excluir &todos", [this, p] { ExcluirTodos(p); });
    if (p == PaginaLiquidacion::Anticipos) {
        item("En&trega", [this, p] { abreRelacionado(p, QStringLiteral("Entrega")); });
    } else {
        item("&Póliza", [this, p] { abreRelacionado(p, QStringLiteral("Poliza")); });
        if (p == PaginaLiquidacion::Siniestros) {
            item("&Recibos", [this, p] { abreRelacionado(p, QStringLiteral("Recibos")); });
            item("&Siniestro", [this, p] { abreRelacionado(p, QStringLiteral("Siniestro")); });
        }
    }
    if (p != PaginaLiquidacion::Siniestros) {
        QAction *r = item("&Recibo", [this, p] { abreRelacionado(p, QStringLiteral("Recibo")); });
        r->setVisible(TienePermiso(kAreaRecibos, 0));
    }
    return w;
}

QWidget *TFormSubLiquidacion::construyeLista()
{
    auto *w = new QWidget(this);
    auto *v = new QVBoxLayout(w);
    auto *f = new QGridLayout;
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
    ComboFiltroSub = new QComboBox(w);
    ComboFiltroSub->addItem(QString(), 0);
    for (const auto &r :
         DApp->Base()
             .select(QStringLiteral("SELECT Codigo, Subagente FROM Subagent ORDER BY Subagente"))
             .rows)
        ComboFiltroSub->addItem(r.value(1).toString(), r.value(0).toInt());
    ComboFiltroSub->setMinimumWidth(200);
    par(2, "Sub/Agente o Cobrador", ComboFiltroSub, nullptr);
    EditDesdeFecha = editFecha(w);
    EditHastaFecha = editFecha(w);
    par(3, "Fecha", EditDesdeFecha, EditHastaFecha);
    EditDesdeFeLiq = editFecha(w);
    EditHastaFeLiq = editFecha(w);
    par(5, "Fecha liq.", EditDesdeFeLiq, EditHastaFeLiq);
    ComboFiltroSit = new QComboBox(w);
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
    GridLista->setColumns({{"Codigo", "Nº Liq.", 70},
                           {"Fecha", "Fecha", 80},
                           {"lSub", "Sub/Agente y Cobrador", 240},
                           {"FeLiq", "F. Liq.", 80},
                           {"Sit", "Sit", 30},
                           {"Liquidar", "Liquidar", 100}});
    v->addWidget(GridLista, 1);
    connect(BotonAplicar, &QPushButton::clicked, this,
            [this] { ejecuta([this] { AplicarFiltro(); }); });
    connect(BotonQuitar, &QPushButton::clicked, this,
            [this] { ejecuta([this] { QuitarFiltro(); }); });
    connect(GridLista, &ui::DBGrid::activated, this,
            [this] { PageControl->setCurrentWidget(TabFicha); });
    return w;
}

// ---- state ------------------------------------------------------------------------------

bool TFormSubLiquidacion::ejecuta(const std::function<void()> &f)
{
    return ui::guarded(this, f);
}

QAction *TFormSubLiquidacion::itemMenu(QWidget *grid, const char *texto, std::function<void()> f)
{
    auto *a = new QAction(QString::fromUtf8(texto), grid);
    connect(a, &QAction::triggered, this, [this, f = std::move(f)] { ejecuta(f); });
    grid->addAction(a);
    return a;
}

bool TFormSubLiquidacion::abierta(int l)
{
    if (QString m = m_motor->CompruebaAbierta(l); !m.isEmpty()) {
        ui::error(m, this);
        return false;
    }
    return true;
}

void TFormSubLiquidacion::refrescaDetalles()
{
    const int l = m_liq->State() == db::DatasetState::Insert ? -1 : Codigo();
    for (db::Query *q : {m_qCo.get(), m_qAn.get(), m_qRb.get(), m_qAnt.get(), m_qTe.get()}) {
        q->Close();
        q->ParamByName(QStringLiteral("l")).SetAsInteger(l > 0 ? l : -1);
        q->Open();
    }
}

void TFormSubLiquidacion::refresca()
{
    const int c = Codigo();
    m_refrescando = true;
    try {
        m_liq->Refresh();
        if (c > 0)
            m_liq->Locate(QStringLiteral("Codigo"), c);
    } catch (...) {
        m_refrescando = false;
        throw;
    }
    m_refrescando = false;
    refrescaDetalles();
    actualizaEstado();
}

void TFormSubLiquidacion::actualizaEstado()
{
    if (!m_construido || !m_liq->Active())
        return;
    const db::DatasetState st = m_liq->State();
    const bool nuevo = st == db::DatasetState::Insert;
    const QString sit = m_liq->FieldByName(QStringLiteral("Sit")).AsString();
    const bool pendiente = nuevo || sit == QLatin1String("P") || m_liq->IsEmpty();
    TextSit->setVisible(pendiente);
    ComboSit->setVisible(!pendiente);
    EditCodigo->setFieldReadOnly(!nuevo);
    ComboSub->setSoloLectura(!nuevo && !m_liq->IsEmpty());
    ComboSub->setEnabled(nuevo || m_liq->IsEmpty());
    // A terminated settlement keeps its date and pending balance; a closed one lets them be
    // corrected.
    EditSalPdt->setFieldReadOnly(sit == QLatin1String("T"));
    EditFeLiq->setFieldReadOnly(sit == QLatin1String("T"));
    auto n = [&](const char *c) { return m_liq->FieldByName(QString::fromLatin1(c)); };
    const bool contenido = n("NC").AsInteger() != 0 || n("NA").AsInteger() != 0 ||
                           n("NS").AsInteger() != 0 || !n("Entrega").AsMoney().isZero();
    BitBtnPrel->setEnabled(pendiente);
    BitBtnLiq->setEnabled(pendiente && !nuevo && contenido);
    BitBtnInv->setEnabled(!pendiente);
    const int total = m_liq->IsEmpty() ? 0 : m_liq->RecordCount();
    LabelContador->setText(
        nuevo ? QStringLiteral("Nuevo")
              : QStringLiteral("%1 / %2").arg(total == 0 ? 0 : m_liq->RecNo()).arg(total));
}

// ---- header ----------------------------------------------------------------------------

bool TFormSubLiquidacion::Guarda()
{
    const db::DatasetState st = m_liq->State();
    if (st == db::DatasetState::Browse || st == db::DatasetState::Inactive)
        return true;
    if (st == db::DatasetState::Insert) {
        GuardaConCodigo(*m_liq, QStringLiteral("SubLiq"), QStringLiteral("Codigo"),
                        [this] { m_liq->Post(); });
        refrescaDetalles();
    } else {
        m_liq->Post();
    }
    actualizaEstado();
    return true;
}

bool TFormSubLiquidacion::PreguntaGuardarLiq()
{
    const db::DatasetState st = m_liq->State();
    if (st != db::DatasetState::Insert && st != db::DatasetState::Edit)
        return true;
    const int r =
        ui::message(ui::Icon::Question, TextoPreguntaGuardar(st == db::DatasetState::Insert),
                    ui::Yes | ui::No | ui::Cancel, this);
    if (r == ui::Yes)
        return ui::guarded(this, [this] { Guarda(); }) &&
               m_liq->State() == db::DatasetState::Browse;
    if (r == ui::No) {
        m_liq->Cancel();
        refrescaDetalles();
        actualizaEstado();
        return true;
    }
    return false;
}

bool TFormSubLiquidacion::guardaSiNuevo()
{
    if (m_liq->State() == db::DatasetState::Insert)
        Guarda();
    return m_liq->State() != db::DatasetState::Insert && Codigo() > 0;
}

void TFormSubLiquidacion::Nuevo()
{
    if (!PreguntaGuardarLiq())
        return;
    if (m_liq->Filtered()) {
        m_liq->SetFiltered(false);
        m_filtro.clear();
        BotonQuitar->setEnabled(false);
    }
    PageControl->setCurrentWidget(TabFicha);
    m_liq->Insert();
    refrescaDetalles();
    actualizaEstado();
    ComboSub->setFocus();
}

bool TFormSubLiquidacion::Posiciona(int codigo)
{
    if (m_liq->State() == db::DatasetState::Insert)
        m_liq->Cancel();
    if (m_liq->Filtered())
        m_liq->SetFiltered(false);
    if (!m_liq->Locate(QStringLiteral("Codigo"), codigo)) {
        ui::error(TipoLiqSubagente().NoExiste, this);
        return false;
    }
    refrescaDetalles();
    actualizaEstado();
    PageControl->setCurrentWidget(TabFicha);
    EditFecha->setFocus();
    return true;
}

void TFormSubLiquidacion::MuestraRecibo(int recibo, const QString &sit)
{
    const bool cobrado = sit == QLatin1String("L") || sit == QLatin1String("C");
    db::Query &q = Detalle(cobrado ? PaginaLiquidacion::Cobrados : PaginaLiquidacion::Anulados);
    q.Locate(QStringLiteral("Recibo"), recibo);
    PageControl->setCurrentWidget(cobrado ? TabCobrados : TabAnulados);
    (cobrado ? GridCobrados : GridAnulados)->setFocus();
}

void TFormSubLiquidacion::MuestraPago(int pago)
{
    m_qRb->Locate(QStringLiteral("Pago"), pago);
}

void TFormSubLiquidacion::Busca(const QString &texto)
{
    if (texto.trimmed().isEmpty())
        return;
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
        const QVariant sub = DApp->Base().scalar(
            QStringLiteral("SELECT Codigo FROM Subagent WHERE UPPER(Subagente) >= :n ORDER BY "
                           "Subagente"),
            {{QStringLiteral(":n"), texto.toUpper()}});
        if (sub.isValid())
            m_liq->FindNearest({sub.toInt()});
        break;
    }
    }
}

void TFormSubLiquidacion::Archivar()
{
    if (!Autorizado(kArea, kBitModificar))
        return;
    if (m_liq->State() == db::DatasetState::Browse)
        return;
    Guarda();
    ui::info(QStringLiteral("Liquidación archivada."), this);
}

void TFormSubLiquidacion::Eliminar()
{
    if (!Autorizado(kArea, 3) || Codigo() == 0 || m_liq->State() == db::DatasetState::Insert)
        return;
    const int l = Codigo();
    const QString motivo = m_motor->MotivoNoEliminar(l);
    if (!motivo.isEmpty()) {
        ui::error(motivo, this);
        return;
    }
    if (!ui::confirm(QStringLiteral("¿Eliminar Liquidación?"), this))
        return;
    m_motor->Elimina(l);
    m_refrescando = true;
    m_liq->Refresh();
    m_refrescando = false;
    refrescaDetalles();
    actualizaEstado();
    ui::info(QStringLiteral("Liquidación eliminada."), this);
}

void TFormSubLiquidacion::CalculaLiquidacion()
{
    if (Codigo() == 0)
        return;
    ui::HourglassGuard reloj;
    m_motor->CalculaLiquidacion(Codigo());
    refresca();
}

// ---- building ----------------------------------------------------------------------------

void TFormSubLiquidacion::Prel()
{
    if (!Autorizado(kArea, kBitModificar))
        return;
    if (!guardaSiNuevo())
        return;
    if (!SeleccionaCriteriosLiqSubagente())
        return;
    ui::HourglassGuard reloj;
    try {
        const ProgresoPaso med(this, 8);
        m_motor->Prel(Codigo(), CriteriosLiqSubagente, [&](const QString &m) {
            if (TFormMed *f = med.get()) {
                f->Mensaje(m);
                f->Avanza();
            }
        });
    } catch (...) {
        CalculaLiquidacion();
        throw;
    }
    CalculaLiquidacion();
}

void TFormSubLiquidacion::Incluir(PaginaLiquidacion p)
{
    if (!Autorizado(kArea, kBitModificar))
        return;
    if (!guardaSiNuevo())
        return;
    const int l = Codigo();
    if (!abierta(l))
        return;
    const int sub = m_liq->FieldByName(QStringLiteral("Sub")).AsInteger();
    QString rechazo;
    switch (p) {
    case PaginaLiquidacion::Cobrados:
    case PaginaLiquidacion::Anulados: {
        const bool cob = p == PaginaLiquidacion::Cobrados;
        // Program text only: both numbers are the window's own.
        const int r = SeleccionaReciboCondicion(
            0, QStringLiteral("(((mas.Subagente = %1 AND mas.SitS = '%2') OR (mas.Cobrador = %1 "
                              "AND mas.SitC = '%2')) AND mas.Codigo not in (select Recibo from "
                              "%3 where Liq=%4))")
                   .arg(sub)
                   .arg(cob ? QStringLiteral("C") : QStringLiteral("A"))
                   .arg(cob ? QStringLiteral("subliqco") : QStringLiteral("subliqan"))
                   .arg(l));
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
        if (!PreguntaGuardarLiq())
            return;
        const int a = SeleccionaEntrega(0);
        if (a == 0)
            return;
        rechazo = m_motor->IncluyeAnticipo(l, a);
        break;
    }
    }
    if (!rechazo.isEmpty()) {
        ui::error(rechazo, this);
        return;
    }
    refresca();
}

void TFormSubLiquidacion::Excluir(PaginaLiquidacion p)
{
    if (!Autorizado(kArea, kBitModificar))
        return;
    const int l = Codigo();
    if (!abierta(l))
        return;
    db::Query &q = Detalle(p);
    if (q.IsEmpty())
        return;
    if (p == PaginaLiquidacion::Anticipos &&
        (!PreguntaGuardarLiq() || !ui::confirm(QStringLiteral("¿Excluir entrega?"), this)))
        return;
    m_motor->Excluye(l, p, q.FieldByName(QStringLiteral("Codigo")).AsInteger());
    refresca();
}

void TFormSubLiquidacion::ExcluirTodos(PaginaLiquidacion p)
{
    if (!Autorizado(kArea, kBitModificar))
        return;
    const int l = Codigo();
    if (!abierta(l))
        return;
    const char *pregunta = "¿Excluir todos las entregas?";
    const char *aviso = "Excluyendo entregas.";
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
        const ProgresoPaso med(this, 1, QString::fromUtf8(aviso));
        m_motor->ExcluyeTodos(l, p);
    }
    CalculaLiquidacion();
}

void TFormSubLiquidacion::abreRelacionado(PaginaLiquidacion p, const QString &que)
{
    db::Query &q = Detalle(p);
    if (q.IsEmpty()) {
        const char *m = "No se han encontrado entregas.";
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
    if (que == QLatin1String("Poliza")) {
        if (TienePermiso(kAreaPoliza, 0))
            AbrePolizaModal(campo("Poliza"));
    } else if (que == QLatin1String("Recibo")) {
        const int r = campo("Recibo");
        if (p == PaginaLiquidacion::Anticipos && r == 0) {
            ui::error(QStringLiteral("Entrega no pertene a ningún recibo."), this);
            return;
        }
        abreEntidad("Recibo", r);
    } else if (que == QLatin1String("Recibos")) {
        abreEntidad("RecibosPoliza", campo("Poliza"));
    } else if (que == QLatin1String("Siniestro")) {
        if (Autorizado(kAreaSiniestro, 0))
            abreEntidad("Siniestro", campo("Siniestro"));
    } else if (que == QLatin1String("Entrega")) {
        if (Autorizado(kAreaEntrega, 0))
            abreEntidad("Entrega", campo("Codigo"));
    }
}

// ---- settling ----------------------------------------------------------------------------

void TFormSubLiquidacion::Liquidar()
{
    if (!Autorizado(kArea, kBitModificar))
        return;
    if (!PreguntaGuardarLiq() || Codigo() == 0)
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
        if (errores) {
            refresca();
            MuestraMensajeLista(QStringLiteral("Informe verificación"), lineas, this);
            return;
        }
    }
    // The pending balance against the books of the settlement's year.
    if (DCnt) {
        Money saldo;
        const CabeceraLiquidacion c = m_motor->Lee(l);
        if (m_motor->SaldoContable(*DCnt, c.Parte, c.Fecha, &saldo) && !saldo.isZero() &&
            saldo != c.Totales.SalPdt &&
            !ui::confirm(QStringLiteral("Saldo pendiente no igual a saldo contable. ¿Continuar?"),
                         this))
            return;
    }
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
        refresca();
        throw;
    }
    refresca();
}

void TFormSubLiquidacion::Invertir()
{
    if (!Autorizado(kArea, kBitModificar))
        return;
    if (Codigo() == 0)
        return;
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

// ---- collection lines -----------------------------------------------------------------------

void TFormSubLiquidacion::LineaInsertar()
{
    if (!Autorizado(kArea, kBitModificar))
        return;
    if (!guardaSiNuevo() || !DCnt)
        return;
    LineaLiquidacion l;
    l.Liq = Codigo();
    l.Fecha = QDate::currentDate();
    l.Concepto = TipoLiqSubagente().ConceptoLinea;
    l.Importe = m_liq->FieldByName(QStringLiteral("Saldo")).AsMoney();
    l.Sit = QStringLiteral("P");
    if (!CuentaTesBan.isEmpty() && DCnt->DatosEjercicio.Ejercicio != 0 &&
        DCnt->BasGesEmp()
                .scalar(QStringLiteral("SELECT COUNT(*) FROM Cuenta WHERE Cuenta = :c"),
                        {{QStringLiteral(":c"), CuentaTesBan}})
                .toInt() > 0)
        l.Cuenta = CuentaTesBan;
    TDlgLineaLiq d(l, this);
    for (;;) {
        if (ui::EjecutaModal(d) != QDialog::Accepted)
            return;
        if (ui::guarded(this, [&] { (void)m_motor->GuardaLinea(l, *DCnt); }))
            break;
    }
    refresca();
}

void TFormSubLiquidacion::LineaModificar()
{
    if (!Autorizado(kArea, kBitModificar))
        return;
    if (m_qTe->IsEmpty() || !DCnt || !PreguntaGuardarLiq())
        return;
    LineaLiquidacion l =
        m_motor->LeeLinea(m_qTe->FieldByName(QStringLiteral("Codigo")).AsInteger());
    TDlgLineaLiq d(l, this);
    for (;;) {
        if (ui::EjecutaModal(d) != QDialog::Accepted)
            return;
        if (ui::guarded(this, [&] { (void)m_motor->GuardaLinea(l, *DCnt); }))
            break;
    }
    refresca();
}

void TFormSubLiquidacion::LineaEliminar()
{
    if (!Autorizado(kArea, kBitModificar))
        return;
    if (m_qTe->IsEmpty() || !DCnt)
        return;
    if (!PreguntaGuardarLiq() || !ui::confirm(QStringLiteral("¿Excluir?"), this))
        return;
    (void)m_motor->EliminaLinea(m_qTe->FieldByName(QStringLiteral("Codigo")).AsInteger(), *DCnt);
    refresca();
}

void TFormSubLiquidacion::LineaEliminarTodos()
{
    if (!Autorizado(kArea, kBitModificar))
        return;
    if (!DCnt || Codigo() == 0)
        return;
    if (ui::confirm(QStringLiteral("¿Eliminar todos los cobros?"), this)) {
        QList<int> codigos;
        for (const auto &r : DApp->Base()
                                 .select(QStringLiteral("SELECT Codigo FROM SubLiqTe WHERE Liq = "
                                                        ":l ORDER BY Codigo"),
                                         {{QStringLiteral(":l"), Codigo()}})
                                 .rows)
            codigos << r.value(0).toInt();
        for (int c : codigos)
            if (m_motor->EliminaLinea(c, *DCnt, false))
                break;
    }
    m_motor->CalculaPagos(Codigo());
    refresca();
}

void TFormSubLiquidacion::LineaSituacion(const QString &sit)
{
    if (!Autorizado(kArea, kBitModificar))
        return;
    if (m_qTe->IsEmpty() || !DCnt)
        return;
    LineaLiquidacion l =
        m_motor->LeeLinea(m_qTe->FieldByName(QStringLiteral("Codigo")).AsInteger());
    l.Sit = sit;
    (void)m_motor->GuardaLinea(l, *DCnt);
    refresca();
}

void TFormSubLiquidacion::LineaRehacer()
{
    if (!Autorizado(kArea, kBitModificar))
        return;
    if (m_qTe->IsEmpty()) {
        ui::error(QStringLiteral("No se han encontrado detalles."), this);
        return;
    }
    if (!DCnt || m_qTe->FieldByName(QStringLiteral("Sit")).AsString() != QLatin1String("R"))
        return;
    if (m_motor->RehaceAsiento(m_qTe->FieldByName(QStringLiteral("Codigo")).AsInteger(), *DCnt))
        ui::error(QStringLiteral("Detalle NO contabilizado."), this);
    else
        ui::info(QStringLiteral("Detalle contabilizado."), this);
}

// ---- list filter, printing, documents ------------------------------------------------------

void TFormSubLiquidacion::AplicarFiltro()
{
    if (!PreguntaGuardarLiq())
        return;
    QString f = QStringLiteral("Codigo<>0");
    bool ok = false;
    if (const int n = EditDesdeNum->text().toInt(&ok); ok)
        f += QStringLiteral(" And Codigo>=%1").arg(n);
    if (const int n = EditHastaNum->text().toInt(&ok); ok)
        f += QStringLiteral(" AND Codigo<=%1").arg(n);
    if (const int c = ComboFiltroSub->currentData().toInt(); c > 0)
        f += QStringLiteral(" AND Sub=%1").arg(c);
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
    m_refrescando = true;
    m_liq->SetFilter(f);
    m_liq->SetFiltered(true);
    m_refrescando = false;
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

void TFormSubLiquidacion::QuitarFiltro()
{
    for (QLineEdit *e : {EditDesdeNum, EditHastaNum, EditDesdeFecha, EditHastaFecha, EditDesdeFeLiq,
                         EditHastaFeLiq})
        e->clear();
    ComboFiltroSub->setCurrentIndex(0);
    ComboFiltroSit->setCurrentIndex(0);
    m_filtro.clear();
    m_liq->SetFiltered(false);
    BotonQuitar->setEnabled(false);
    EditDesdeNum->setFocus();
    refrescaDetalles();
    actualizaEstado();
}

QString TFormSubLiquidacion::CriteriosFiltro() const
{
    QString s;
    if (!EditDesdeNum->text().isEmpty() || !EditHastaNum->text().isEmpty())
        s += QStringLiteral("Nº Liq.: ") + EditDesdeNum->text() + QLatin1Char('-') +
             EditHastaNum->text() + QStringLiteral("  ");
    if (ComboFiltroSub->currentData().toInt() > 0)
        s += QStringLiteral("Sub/Agente o Cobrador: ") + ComboFiltroSub->currentText() +
             QStringLiteral("  ");
    const QString sit = ComboFiltroSit->currentText();
    if (sit == QLatin1String("P"))
        s += QStringLiteral("Sit.: Abiertas  ");
    else if (sit == QLatin1String("C"))
        s += QStringLiteral("Sit.: Cerradas  ");
    else if (sit == QLatin1String("T"))
        s += QStringLiteral("Sit.: Terminadas  ");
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

void TFormSubLiquidacion::Imprimir()
{
    if (!Autorizado(kArea, 4) || !PreguntaGuardarLiq())
        return;
    ImprimeLiqSubagente(Codigo(), this);
}

void TFormSubLiquidacion::Digitalizar()
{
    if (!Autorizado(kAreaArchivex, 0) || !PreguntaGuardarLiq() || Codigo() == 0)
        return;
    if (ServiciosDeEnlace().muestraArchivex)
        ServiciosDeEnlace().muestraArchivex(this, TipoLiqSubagente().EnlaceDocumento, Codigo());
}

bool TFormSubLiquidacion::eventFilter(QObject *o, QEvent *e)
{
    if (o == EditSalPdt && e->type() == QEvent::FocusIn)
        ui::guarded(this, [this] { ProponeSaldoPendiente(); });
    if (o == MemoNota && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)) {
        const bool abierta = e->type() == QEvent::FocusIn;
        MemoNota->setFixedHeight(abierta ? 81 : 21);
        MemoNota->setVerticalScrollBarPolicy(abierta ? Qt::ScrollBarAsNeeded
                                                     : Qt::ScrollBarAlwaysOff);
    }
    return QWidget::eventFilter(o, e);
}

void TFormSubLiquidacion::ProponeSaldoPendiente()
{
    // A settlement without a pending balance takes the party's balance in the books of its
    // creation year.
    if (!DCnt || m_liq->IsEmpty() || EditSalPdt->fieldReadOnly())
        return;
    db::Dataset &d = *m_liq;
    if (!d.FieldByName(QStringLiteral("SalPdt")).AsMoney().isZero() ||
        d.FieldByName(QStringLiteral("Sit")).AsString() == QLatin1String("T"))
        return;
    Money saldo;
    if (!m_motor->SaldoContable(*DCnt, d.FieldByName(QStringLiteral("Sub")).AsInteger(),
                                d.FieldByName(QStringLiteral("Fecha")).AsDate(), &saldo) ||
        saldo.isZero())
        return;
    if (d.State() == db::DatasetState::Browse)
        d.Edit();
    d.FieldByName(QStringLiteral("SalPdt")).SetAsMoney(saldo);
}

void TFormSubLiquidacion::closeEvent(QCloseEvent *e)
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

void AbreLiqSubagente(int codigo)
{
    if (!Autorizado(kArea, 0))
        return;
    TFormSubLiquidacion *f = nullptr;
    if (FormInicio)
        f = FormInicio->AbreUnica(FormSubLiquidacion, [] { return new TFormSubLiquidacion; });
    else if (!FormSubLiquidacion) {
        FormSubLiquidacion = new TFormSubLiquidacion;
        FormSubLiquidacion->show();
    }
    f = FormSubLiquidacion;
    if (f && codigo > 0 && !f->Posiciona(codigo))
        f->close();
}

int AbreLiqSubagenteModal(int codigo)
{
    if (!Autorizado(kArea, 0))
        return 0;
    auto *f = new TFormSubLiquidacion;
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    DialogoLiquidacion d(f);
    if (!f->Posiciona(codigo))
        return 0;
    ui::EjecutaModal(d);
    return 0;
}

namespace {

// The settlement of the first row of tabla whose campo holds valor; 0 when none.
int liquidacionDe(const QString &tabla, const QString &campo, int valor, const char *noEncontrado)
{
    const db::ResultSet rs = DApp->Base().select(
        QStringLiteral("SELECT Liq FROM %1 WHERE %2 = :v ORDER BY Codigo").arg(tabla, campo),
        {{QStringLiteral(":v"), valor}});
    if (rs.rows.isEmpty()) {
        if (noEncontrado)
            ui::error(QString::fromUtf8(noEncontrado));
        return 0;
    }
    return rs.rows.first().value(0).toInt();
}

int abreModalEn(int liq, const std::function<void(TFormSubLiquidacion &)> &posiciona)
{
    if (liq <= 0 || !Autorizado(kArea, 0))
        return 0;
    auto *f = new TFormSubLiquidacion;
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    DialogoLiquidacion d(f);
    if (!f->Posiciona(liq))
        return 0;
    if (posiciona)
        posiciona(*f);
    ui::EjecutaModal(d);
    return 0;
}

} // namespace

int AbreLiqSubagenteRecibo(int recibo, int parte, const QString &sit)
{
    const bool cobrado = sit == QLatin1String("C") || sit == QLatin1String("L");
    const db::ResultSet rs = DApp->Base().select(
        QStringLiteral("SELECT det.Liq\nFROM SubLiq mas\nINNER JOIN %1 det ON det.Liq = "
                       "mas.Codigo\nWHERE mas.Sub = :s\nAND det.Recibo = :r")
            .arg(cobrado ? QStringLiteral("SubLiqCo") : QStringLiteral("SubLiqAn")),
        {{QStringLiteral(":s"), parte}, {QStringLiteral(":r"), recibo}});
    if (rs.rows.isEmpty())
        return 0;
    return abreModalEn(rs.rows.first().value(0).toInt(),
                       [&](TFormSubLiquidacion &f) { f.MuestraRecibo(recibo, sit); });
}

int AbreLiqSubagentePagoSiniestro(int pago)
{
    const int liq = liquidacionDe(QStringLiteral("SubLiqRB"), QStringLiteral("Pago"), pago,
                                  "Pago NO encontrado.");
    return abreModalEn(liq, [&](TFormSubLiquidacion &f) { f.MuestraPago(pago); });
}

int AbreLiqSubagenteTesoreria(int linea)
{
    const int liq = liquidacionDe(QStringLiteral("SubLiqTe"), QStringLiteral("Codigo"), linea,
                                  "Cobro NO encontrado.");
    return abreModalEn(liq, {});
}

int AbreLiqSubagenteEntrega(int entrega)
{
    // A free payment on account (Liq 0) opens nothing.
    const int liq = liquidacionDe(QStringLiteral("Entrega"), QStringLiteral("Codigo"), entrega,
                                  "Entrega NO encontrada.");
    return abreModalEn(liq, {});
}

namespace {
RegistroAccion regAccion("ActionLiqAgente", [](TFormInicio &) { AbreLiqSubagente(0); });
RegistroDocumentoOrigen regSSL("SSL", [](int nd) { AbreLiqSubagenteModal(nd); });
RegistroDocumentoOrigen regSSP("SSP", [](int nd) { AbreLiqSubagenteTesoreria(nd); });

const bool regAbridores = [] {
    RegistraAbridorRegistro(QStringLiteral("LiqSubagente"),
                            [](int c) { AbreLiqSubagenteModal(c); });
    RegistraAbridorRegistro(QStringLiteral("LiqSubagentePagoSiniestro"),
                            [](int pago) { AbreLiqSubagentePagoSiniestro(pago); });
    RegistraAbridorRegistro(QStringLiteral("LiqSubagenteEntrega"),
                            [](int e) { AbreLiqSubagenteEntrega(e); });
    return true;
}();

// The receipt window's "Subagente" and "Cobrador": the settlement of that party holding the
// receipt, by the situation of the party's side.
void abreDesdeRecibo(TFormRecibo &f, const char *parte, const char *sit)
{
    if (!f.Mas || !f.Mas->Active() || f.Mas->IsEmpty())
        return;
    AbreLiqSubagenteRecibo(f.Mas->FieldByName(QStringLiteral("Codigo")).AsInteger(),
                           f.Mas->FieldByName(QString::fromLatin1(parte)).AsInteger(),
                           f.Mas->FieldByName(QString::fromLatin1(sit)).AsString());
}
RegistroServicioRecibo regReciboSub("ActionLiqSubagente", [](TFormRecibo &f) {
    abreDesdeRecibo(f, "SubAgente", "SitS");
});
RegistroServicioRecibo regReciboCob("ActionLiqCobrador",
                                    [](TFormRecibo &f) { abreDesdeRecibo(f, "Cobrador", "SitC"); });
// Its payments-on-account tab: the settlement that deducts the chosen one.
RegistroServicioRecibo regReciboEnt("ActionEntregaLiquidacion", [](TFormRecibo &f) {
    if (f.qEnt && f.qEnt->Active() && !f.qEnt->IsEmpty())
        AbreLiqSubagenteEntrega(f.qEnt->FieldByName(QStringLiteral("Codigo")).AsInteger());
});
} // namespace
