/*
 * Runs the collections window, a modal dialog whose two tabs work on separate datasets. The
 * individual tab puts a range on the Recibo table m_rec and edits its current record in place:
 * Space moves the situations on, Enter saves through Guarda and Escape discards. The global tab
 * fills the query m_glo from the consultation's lines and lets ProcesoCobAnu apply one change to
 * the receipts listed. ConfirmaCambios settles a pending edit before the window closes, changes to
 * the global tab or opens a receipt. Two members steer this: m_ocupado silences focus and
 * activation events during a save or its question, and m_pestana tells which dataset the side
 * buttons read.
 */
#include "FormCobAnuComision.h"

#include "core/Acciones.h"
#include "core/Anfitrion.h"
#include "core/Ayuda.h"
#include "core/DApp.h"
#include "core/FormMedidor.h"
#include "core/FormatoMoneda.h"
#include "core/Permisos.h"
#include "core/TrabajoEnCurso.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBText.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/FieldRow.h"
#include "platform/ui/HourglassGuard.h"
#include "platform/ui/Modal.h"
#include "policies/FormPoliza.h"
#include "receipts/CicloCobAnu.h"
#include "receipts/FormCobAnuComConsulta.h"
#include "receipts/FormCobAnuComDialogos.h"
#include "receipts/FormMotivoAnula.h"
#include "receipts/ProcesoCobAnu.h"
#include "receipts/Recibo.h"
#include "receipts/RecibosPoliza.h"
#include "ui/AbridoresRegistro.h"
#include "ui/FormRegistro.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

// Points to the open window or is null. The constructor sets it and the destructor clears it, and
// abre uses it to bring an existing window forward instead of creating a second one.
QPointer<TFormCobAnuComision> FormCobAnuComision;

namespace {

const QString kTitulo = QStringLiteral("Cobros, anulaciones y comisiones");
// Indexed by the search mode, which is also the position in ComboBoxBus: mode 2 is RecCia here and
// "Rbo. Cía Nº" there. The mode constants, this table and the combo items must keep one order.
const char *const kIndices[] = {"Codigo", "Poliza", "RecCia", "Tomador"};
const char *const kLados[] = {"A", "S", "C"};

constexpr int kAreaPolizas = 22;
constexpr int kAreaRecibos = 35;

// An invalid date becomes a null variant, so that the field is emptied instead of receiving a date
// that does not exist.
QVariant fechaOVacia(const QDate &d)
{
    return d.isValid() ? QVariant(d) : QVariant();
}

// The receipt window, modally: the collections dialog waits for it.
void abreReciboRegistrado(int codigo)
{
    // Nothing happens if no opener is registered under this name.
    if (const AbridorRegistro abre = AbridorRegistroModalDe(QStringLiteral("Recibo")))
        abre(codigo);
}

} // namespace

TFormCobAnuComision::TFormCobAnuComision(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormCobAnuComision"));
    setWindowTitle(kTitulo);
    FormCobAnuComision = this;
    db::Database &base = DApp->Base();
    // Only set up here, with its calculated fields and their handler. BuscaRecibos opens it later,
    // after setting a range, so the window starts with an empty grid.
    m_rec = std::make_unique<db::Table>(&base, QStringLiteral("Recibo"));
    for (const char *f :
         {"lPol", "lCli", "lCia", "lPro", "lPrd", "lSub", "lCob", "Patrimonio", "MatRef"})
        m_rec->AddCalcField({QString::fromLatin1(f), db::FieldType::String, 80});
    m_rec->AddCalcField({QStringLiteral("TotImp"), db::FieldType::Currency, 0});
    m_rec->OnCalcFields = [this](db::Dataset &) { calcula(); };
    AnadeCamposCalculadosRecibo(*m_rec);
    DSRec = new db::DataSource(m_rec.get(), this);
    m_glo = std::make_unique<db::Query>(&base);
    DSGlo = new db::DataSource(m_glo.get(), this);

    auto *lay = new QHBoxLayout(this);
    PageControl = new QTabWidget;
    lay->addWidget(PageControl, 1);

    // Individual tab.
    auto *ind = new QWidget;
    auto *li = new QVBoxLayout(ind);
    auto *busca = new QHBoxLayout;
    ComboBoxBus = new QComboBox;
    ComboBoxBus->setObjectName(QStringLiteral("ComboBoxBus"));
    ComboBoxBus->addItems({QStringLiteral("Nº Recibo"), QStringLiteral("Póliza Nº"),
                           QStringLiteral("Rbo. Cía Nº"), QStringLiteral("Tomador")});
    EditBus = new QLineEdit;
    EditBus->setObjectName(QStringLiteral("EditBus"));
    busca->addWidget(new QLabel(QStringLiteral("Buscar por")));
    busca->addWidget(ComboBoxBus);
    busca->addWidget(EditBus, 1);
    li->addLayout(busca);
    DBGridRec = new ui::DBGrid(DSRec);
    DBGridRec->setObjectName(QStringLiteral("DBGridRec"));
    // Cells cannot be typed into; the record changes through the keys handled in eventFilter and
    // through the dialogs of the pop-up menu.
    DBGridRec->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridRec->setColumns({{QStringLiteral("Codigo"), QStringLiteral("Nº Recibo"), 80},
                           {QStringLiteral("lPol"), QStringLiteral("Nº Póliza"), 120},
                           {QStringLiteral("RecCia"), QStringLiteral("Nº Rbo. Cía."), 120},
                           {QStringLiteral("lCli"), QStringLiteral("Tomador"), 220},
                           {QStringLiteral("SitA"), QStringLiteral("A"), 28, Qt::AlignCenter},
                           {QStringLiteral("SitS"), QStringLiteral("S"), 28, Qt::AlignCenter},
                           {QStringLiteral("SitC"), QStringLiteral("C"), 28, Qt::AlignCenter},
                           {QStringLiteral("Efecto"), QStringLiteral("F. efecto"), 80}});
    DBGridRec->installEventFilter(this);
    DBGridRec->setContextMenuPolicy(Qt::CustomContextMenu);
    li->addWidget(DBGridRec, 1);
    li->addWidget(creaDetalle());
    PageControl->addTab(ind, QStringLiteral("&1 Gestión individual"));

    // Global tab.
    auto *glo = new QWidget;
    auto *lg = new QVBoxLayout(glo);
    auto *pasoA = new QHBoxLayout;
    pasoA->addWidget(new QLabel(QStringLiteral(
        "A. Haga clic en el botón consultar para procesar una consulta global de recibos.")));
    pasoA->addStretch();
    BitBtnCon = new QPushButton(QStringLiteral("Cons&ultar"));
    pasoA->addWidget(BitBtnCon);
    lg->addLayout(pasoA);
    lg->addWidget(new QLabel(
        QStringLiteral("B. Elija el proceso a realizar sobre los recibos consultados:")));
    auto *opciones = new QGridLayout;
    ComboBoxPro = new QComboBox;
    ComboBoxPro->addItems(
        {QStringLiteral("Pendiente"), QStringLiteral("Cobrado"), QStringLiteral("Anulado")});
    MaskEditFecSit = new QLineEdit;
    MaskEditFecSit->setInputMask(QStringLiteral("99/99/9999;_"));
    ui::fitToMask(MaskEditFecSit);
    ComboBoxMotivo = new QComboBox;
    // Each entry is a text and a number joined by "=". The cut is made at the last "=", so the
    // text may contain that sign itself; the number becomes the item's data, which Procesa passes
    // on as the motive.
    for (const QString &par : MotivosCobAnu()) {
        const int igual = par.lastIndexOf(QLatin1Char('='));
        ComboBoxMotivo->addItem(par.left(igual), par.mid(igual + 1).toInt());
    }
    CheckBoxAnu = new QCheckBox(QStringLiteral("Anular pólizas"));
    opciones->addWidget(new QLabel(QStringLiteral("Cambiar situación a")), 0, 0);
    opciones->addWidget(ComboBoxPro, 0, 1);
    opciones->addWidget(new QLabel(QStringLiteral("Con fecha de situación")), 1, 0);
    opciones->addWidget(MaskEditFecSit, 1, 1, Qt::AlignLeft);
    opciones->addWidget(new QLabel(QStringLiteral("Motivo anulación")), 2, 0);
    opciones->addWidget(ComboBoxMotivo, 2, 1);
    opciones->addWidget(CheckBoxAnu, 2, 2);
    opciones->setColumnStretch(3, 1);
    lg->addLayout(opciones);
    auto *pasoC = new QHBoxLayout;
    pasoC->addWidget(new QLabel(
        QStringLiteral("C. Haga clic en Procesar, para realizar los cambios especificados.")));
    pasoC->addStretch();
    BitBtnPro = new QPushButton(QStringLiteral("Proces&ar"));
    pasoC->addWidget(BitBtnPro);
    lg->addLayout(pasoC);
    auto *nota = new QLabel(
        QStringLiteral("Los cambios solicitados se realizarán siempre que no provoquen conflictos "
                       "de acuerdo al sistema de funcionamiento TRAMONTA."));
    nota->setWordWrap(true);
    lg->addWidget(nota);
    lg->addWidget(new QLabel(QStringLiteral("Recibos encontrados")));
    DBGridGlo = new ui::DBGrid(DSGlo);
    DBGridGlo->setObjectName(QStringLiteral("DBGridGlo"));
    DBGridGlo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridGlo->setColumns({{QStringLiteral("Codigo"), QStringLiteral("Nº Recibo"), 80},
                           {QStringLiteral("lTom"), QStringLiteral("Tomador"), 240},
                           {QStringLiteral("Efecto"), QStringLiteral("F. efecto"), 80},
                           {QStringLiteral("Vto"), QStringLiteral("Vto."), 80},
                           {QStringLiteral("SitA"), QStringLiteral("A"), 28, Qt::AlignCenter},
                           {QStringLiteral("SitS"), QStringLiteral("S"), 28, Qt::AlignCenter},
                           {QStringLiteral("SitC"), QStringLiteral("C"), 28, Qt::AlignCenter}});
    lg->addWidget(DBGridGlo, 1);
    PageControl->addTab(glo, QStringLiteral("&2 Gestión global"));

    // Buttons at the right.
    auto *derecha = new QVBoxLayout;
    BitBtnPol = new QPushButton(QStringLiteral("&Poliza"));
    BitBtnRec = new QPushButton(QStringLiteral("&Recibo"));
    BitBtnSin = new QPushButton(QStringLiteral("&Siniestros"));
    BitBtnAyu = new QPushButton(QStringLiteral("Ayuda"));
    BitBtnCer = new QPushButton(QStringLiteral("&Cerrar"));
    for (QPushButton *b : {BitBtnPol, BitBtnRec, BitBtnSin}) {
        // Enter belongs to the search edit, where it searches, and to the grid, where it saves. An
        // auto-default button would be pressed by the same key.
        b->setAutoDefault(false);
        derecha->addWidget(b);
    }
    derecha->addStretch();
    for (QPushButton *b : {BitBtnAyu, BitBtnCer}) {
        b->setAutoDefault(false);
        derecha->addWidget(b);
    }
    for (QPushButton *b : {BitBtnCon, BitBtnPro})
        b->setAutoDefault(false);
    lay->addLayout(derecha);
    // Hiding the button is only the visible half: AbreRecibo asks for the same permission again
    // before it opens anything.
    BitBtnRec->setVisible(TienePermiso(kAreaRecibos, 0));

    // Pop-up menu of the grid.
    PopupMenu = new QMenu(this);
    MRecMosRecPoliza = PopupMenu->addAction(QStringLiteral("Mostrar recibos &póliza"));
    MRecMosTomador = PopupMenu->addAction(QStringLiteral("Mostrar recibos &tomador"));
    PopupMenu->addSeparator();
    MRecModFecha = PopupMenu->addAction(QStringLiteral("Modificar &fechas de situación"));
    MRedRevComision = PopupMenu->addAction(QStringLiteral("Revisar co&misiones y retenciones"));
    PopupMenu->addSeparator();
    MRecDupRecibo = PopupMenu->addAction(QStringLiteral("&Facturar recibo devuelto compañía"));
    // Turns a method pointer into a slot that runs the method inside ui::guarded. f is captured by
    // value because the returned lambda lives on in the connection after guarda itself has gone.
    auto guarda = [this](auto f) {
        return [this, f] { ui::guarded(this, [&] { (this->*f)(); }); };
    };
    connect(MRecMosRecPoliza, &QAction::triggered, this,
            guarda(&TFormCobAnuComision::MuestraRecibosPoliza));
    connect(MRecMosTomador, &QAction::triggered, this,
            guarda(&TFormCobAnuComision::MuestraRecibosTomador));
    connect(MRecModFecha, &QAction::triggered, this, guarda(&TFormCobAnuComision::ModificaFechas));
    connect(MRedRevComision, &QAction::triggered, this,
            guarda(&TFormCobAnuComision::RevisaComisiones));
    connect(MRecDupRecibo, &QAction::triggered, this,
            guarda(&TFormCobAnuComision::FacturaReciboDevuelto));
    connect(DBGridRec, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        const bool hay = m_rec->Active() && !m_rec->IsEmpty();
        for (QAction *a : PopupMenu->actions())
            a->setEnabled(hay);
        PopupMenu->popup(DBGridRec->viewport()->mapToGlobal(p));
    });

    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // PonModo can set the combo itself without being called again.
    connect(ComboBoxBus, &QComboBox::activated, this, [this](int i) { PonModo(i); });
    connect(EditBus, &QLineEdit::returnPressed, this, [this] {
        if (!EditBus->text().trimmed().isEmpty())
            ui::guarded(this, [this] { BuscaRecibos(); });
    });
    connect(PageControl, &QTabWidget::currentChanged, this,
            [this](int i) { ui::guarded(this, [&] { cambiaPestana(i); }); });
    connect(BitBtnCon, &QPushButton::clicked, this, guarda(&TFormCobAnuComision::Consultar));
    connect(BitBtnPro, &QPushButton::clicked, this, guarda(&TFormCobAnuComision::Procesa));
    connect(ComboBoxPro, &QComboBox::activated, this, [this](int i) { CambiaProceso(i); });
    connect(BitBtnPol, &QPushButton::clicked, this, guarda(&TFormCobAnuComision::AbrePoliza));
    connect(BitBtnRec, &QPushButton::clicked, this, guarda(&TFormCobAnuComision::AbreRecibo));
    connect(BitBtnSin, &QPushButton::clicked, this, guarda(&TFormCobAnuComision::AbreSiniestros));
    connect(BitBtnAyu, &QPushButton::clicked, this,
            [this] { AbreAyuda(this, QStringLiteral("33100")); });
    connect(BitBtnCer, &QPushButton::clicked, this, &QDialog::close);

    // These calls need the combos, buttons and datasets created above, so they stay at the end.
    // They leave the window in search mode PorRecibo with the global options and the record
    // buttons off.
    PonModo(PorRecibo);
    activaGlobal(false);
    ActivaBotones(false);
    resize(900, 640);
}

TFormCobAnuComision::~TFormCobAnuComision()
{
    // Edits are cancelled and both datasets closed while the controls still exist. After this body
    // the members go first, and the child widgets and data sources follow with the base class.
    if (m_rec->Editing())
        m_rec->Cancel();
    m_rec->Close();
    m_glo->Close();
    if (FormCobAnuComision == this)
        FormCobAnuComision = nullptr;
}

// The controls built here are bound to DSRec, so the panel follows the current row of the grid
// without further code. The returned box has no parent yet; the caller's layout takes it over.
QWidget *TFormCobAnuComision::creaDetalle()
{
    auto *caja = new QGroupBox;
    auto *g = new QGridLayout(caja);
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(2);
    auto texto = [this](const char *campo, int ancho = 0) {
        auto *t = new ui::DBText(DSRec, QString::fromLatin1(campo));
        t->setFrameShape(QFrame::StyledPanel);
        if (ancho > 0)
            t->setMinimumWidth(ancho);
        return t;
    };
    auto rotulo = [](const QString &t) {
        auto *l = new QLabel(t);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    // Parties and the receipt's kind.
    g->addWidget(rotulo(QStringLiteral("Compañía")), 0, 0);
    g->addWidget(texto("lCia", 160), 0, 1, 1, 3);
    g->addWidget(rotulo(QStringLiteral("Sub/agente")), 0, 4);
    g->addWidget(texto("lSub", 160), 0, 5, 1, 3);
    g->addWidget(rotulo(QStringLiteral("Proveedor")), 1, 0);
    g->addWidget(texto("lPro"), 1, 1, 1, 3);
    g->addWidget(rotulo(QStringLiteral("Cobrador")), 1, 4);
    g->addWidget(texto("lCob"), 1, 5, 1, 3);
    g->addWidget(rotulo(QStringLiteral("Producto")), 2, 0);
    g->addWidget(texto("lPrd"), 2, 1, 1, 3);
    g->addWidget(rotulo(QStringLiteral("Objeto")), 2, 4);
    g->addWidget(texto("Patrimonio"), 2, 5, 1, 2);
    g->addWidget(texto("MatRef", 80), 2, 7);
    auto *marcas = new QHBoxLayout;
    auto *cobCia = new ui::DBCheckBox(QStringLiteral("Cob/Cía"), DSRec, QStringLiteral("CobCia"));
    auto *cobBan = new ui::DBCheckBox(QStringLiteral("Cob/Bco"), DSRec, QStringLiteral("CobBan"));
    // Disabled because they only display the two marks; ticking one would otherwise change the
    // receipt.
    for (auto *c : {cobCia, cobBan}) {
        c->setEnabled(false);
        marcas->addWidget(c);
    }
    marcas->addWidget(new QLabel(QStringLiteral("F. pago")));
    marcas->addWidget(texto("ForPago", 24));
    marcas->addWidget(new QLabel(QStringLiteral("T/Rbo")));
    marcas->addWidget(texto("TipRec", 24));
    marcas->addWidget(new QLabel(QStringLiteral("Vto")));
    marcas->addWidget(texto("Vto", 80));
    marcas->addStretch();
    g->addLayout(marcas, 3, 0, 1, 8);
    g->addWidget(rotulo(QStringLiteral("Prima neta")), 4, 0);
    g->addWidget(texto("PrimaNeta", 80), 4, 1);
    g->addWidget(rotulo(QStringLiteral("Impuestos")), 4, 2);
    g->addWidget(texto("TotImp", 80), 4, 3);
    g->addWidget(rotulo(QStringLiteral("Total")), 4, 4);
    g->addWidget(texto("Total", 80), 4, 5);
    g->addWidget(rotulo(QStringLiteral("Saldo")), 4, 6);
    g->addWidget(texto("Saldo", 80), 4, 7);

    // One row per side.
    auto *lados = new QGridLayout;
    lados->setHorizontalSpacing(4);
    const QStringList cabeceras = {QString(),
                                   QStringLiteral("F. liq."),
                                   QStringLiteral("Ant."),
                                   QStringLiteral("Sit."),
                                   QStringLiteral("F. sit."),
                                   QStringLiteral("% Com."),
                                   QStringLiteral("Comisión"),
                                   QStringLiteral("% Ret."),
                                   QStringLiteral("Retención"),
                                   QStringLiteral("Com. neta"),
                                   QStringLiteral("Líquido")};
    for (int c = 0; c < cabeceras.size(); ++c) {
        auto *l = new QLabel(cabeceras[c]);
        l->setAlignment(Qt::AlignCenter);
        lados->addWidget(l, 0, c);
    }
    const char *const nombres[] = {"MEDIADOR", "SUB/AGENTE", "COBRADOR"};
    for (int l = 0; l < 3; ++l) {
        const QString s = QString::fromLatin1(kLados[l]);
        lados->addWidget(new QLabel(QString::fromLatin1(nombres[l])), l + 1, 0);
        // One field for each heading after the empty first one. Position 0 is only a placeholder
        // that the loop replaces, so the row of side S reads FecS, CASitS, SitS, FSitS, PorS and
        // so on up to LiqS.
        const QString campos[] = {"FSit" + s, "CASit" + s, "Sit" + s, "FSit" + s, "Por" + s,
                                  "Com" + s,  "Ret" + s,   "IR" + s,  "CNet" + s, "Liq" + s};
        for (int c = 0; c < 10; ++c) {
            QString campo = campos[c];
            if (c == 0) // the date the side had before it was settled
                campo = "Fec" + s;
            auto *t = new ui::DBText(DSRec, campo);
            t->setFrameShape(QFrame::StyledPanel);
            t->setMinimumWidth(c == 1 || c == 2 ? 24 : 70);
            if (c >= 4)
                t->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            else
                t->setAlignment(Qt::AlignCenter);
            lados->addWidget(t, l + 1, c + 1);
        }
    }
    g->addLayout(lados, 5, 0, 1, 8);
    return caja;
}

// Looks up one text by code and remembers it in m_nombres under a key such as
// "Cliente:Cliente:12". An empty answer is remembered too, so a changed name shows only after the
// cache has been cleared. The table and field names go into the SQL text itself and must therefore
// be constants of this code; the code number is bound as a parameter.
QString TFormCobAnuComision::nombre(const QString &tabla, const QString &campo, int codigo)
{
    // Code 0 means that the receipt has no such party, and no query is needed.
    if (codigo == 0)
        return {};
    const QString clave =
        tabla + QLatin1Char(':') + campo + QLatin1Char(':') + QString::number(codigo);
    const auto it = m_nombres.constFind(clave);
    if (it != m_nombres.cend())
        return *it;
    // Patrimo is the one table used here whose key column is not Codigo.
    const QString clavePk = tabla.compare(QLatin1String("Patrimo"), Qt::CaseInsensitive) == 0
                                ? QStringLiteral("IDPatrimonio")
                                : QStringLiteral("Codigo");
    const QString v =
        DApp->Base()
            .scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :c").arg(campo, tabla, clavePk),
                    {{QStringLiteral("c"), codigo}})
            .toString();
    m_nombres.insert(clave, v);
    return v;
}

// Handler of OnCalcFields: fills the texts and the tax total of the record being calculated. One
// record needs up to ten lookups, which is why they go through the cache in nombre.
void TFormCobAnuComision::calcula()
{
    db::Table &r = *m_rec;
    auto pon = [&](const char *f, const QString &v) {
        r.FieldByName(QString::fromLatin1(f)).SetAsString(v);
    };
    auto cod = [&](const char *f) { return r.FieldByName(QString::fromLatin1(f)).AsInteger(); };
    const int poliza = cod("Poliza");
    pon("lPol", nombre(QStringLiteral("Poliza"), QStringLiteral("Poliza"), poliza));
    pon("lCli", nombre(QStringLiteral("Cliente"), QStringLiteral("Cliente"), cod("Tomador")));
    pon("lCia", nombre(QStringLiteral("Compania"), QStringLiteral("Compania"), cod("Compania")));
    pon("lPro", nombre(QStringLiteral("Proveedo"), QStringLiteral("Proveedor"), cod("Proveedor")));
    pon("lPrd", nombre(QStringLiteral("Ramo"), QStringLiteral("Ramo"), cod("Ramo")));
    pon("lSub", nombre(QStringLiteral("Subagent"), QStringLiteral("Subagente"), cod("SubAgente")));
    pon("lCob", nombre(QStringLiteral("Subagent"), QStringLiteral("Subagente"), cod("Cobrador")));
    // Two steps: the policy gives the number of its IDPatrimonio, and that number gives the two
    // texts. A policy without one yields an empty string, which converts to 0 and leaves both
    // texts empty.
    const int pat =
        nombre(QStringLiteral("Poliza"), QStringLiteral("IDPatrimonio"), poliza).toInt();
    pon("Patrimonio", nombre(QStringLiteral("Patrimo"), QStringLiteral("Patrimonio"), pat));
    pon("MatRef", nombre(QStringLiteral("Patrimo"), QStringLiteral("MatRef"), pat));
    // The tax figure adds three fields: Impuesto 8.00, Consorcio 1.50 and RecExt 0.50 show as
    // 10.00.
    r.FieldByName(QStringLiteral("TotImp"))
        .SetAsMoney(r.FieldByName(QStringLiteral("Impuesto")).AsMoney() +
                    r.FieldByName(QStringLiteral("Consorcio")).AsMoney() +
                    r.FieldByName(QStringLiteral("RecExt")).AsMoney());
}

// Switches the search key and the table's index together. It also clears the search text, so a
// caller that wants to search must set the mode first and the text afterwards. A mode out of range
// is ignored.
void TFormCobAnuComision::PonModo(int modo)
{
    if (modo < PorRecibo || modo > PorTomador)
        return;
    m_modo = modo;
    ComboBoxBus->setCurrentIndex(modo);
    // Dropped without a question, because the record being edited cannot be kept across a change
    // of index.
    if (m_rec->Editing())
        m_rec->Cancel();
    m_rec->SetIndexFieldNames(QString::fromLatin1(kIndices[modo]));
    EditBus->clear();
}

// Translates the typed text into a key for the index chosen by PonModo and narrows m_rec to the
// receipts with exactly that key. Returns false, after telling the user, when there are none.
bool TFormCobAnuComision::BuscaRecibos()
{
    if (m_rec->Editing())
        m_rec->Cancel();
    const QString texto = EditBus->text().trimmed();
    db::Database &base = DApp->Base();
    QVariant valor;
    switch (m_modo) {
    case PorRecibo: {
        bool ok = false;
        const int codigo = texto.toInt(&ok);
        // Text that is not a number becomes -1, which is meant to match no receipt, so it ends in
        // the same "not found" message as an unknown number.
        valor = ok ? codigo : -1;
        break;
    }
    case PorRecCia:
        valor = texto;
        break;
    case PorPoliza:
    case PorTomador: {
        // The nearest number or name; the edit then shows what was found.
        const bool pol = m_modo == PorPoliza;
        // The receipt stores the policy and the holder as codes. The typed number or name is
        // therefore looked up in its own table first, and the Codigo of the row found becomes the
        // key.
        db::Table t(&base, pol ? QStringLiteral("Poliza") : QStringLiteral("Cliente"));
        const QString campo = pol ? QStringLiteral("Poliza") : QStringLiteral("Cliente");
        t.SetIndexFieldNames(campo);
        t.Open();
        valor = -1;
        if (!t.IsEmpty()) {
            t.FindNearest({texto});
            EditBus->setText(t.FieldByName(campo).AsString());
            valor = t.FieldByName(QStringLiteral("Codigo")).AsInteger();
        }
        break;
    }
    }
    // The same value at both ends limits the table to one key. The range is set before the first
    // opening, so the whole table is not fetched just to be narrowed.
    m_rec->SetRange({valor}, {valor});
    if (!m_rec->Active()) {
        m_rec->Open();
        AplicaFormatoMoneda(*m_rec);
    }
    if (m_rec->IsEmpty()) {
        ActivaBotones(false);
        ui::error(QStringLiteral("No se han encontrado recibos para el argumento especificado."),
                  this);
        return false;
    }
    m_rec->Last();
    ActivaBotones(true);
    DBGridRec->setFocus();
    return true;
}

QDate TFormCobAnuComision::FechaCobroCompania()
{
    // The leading :: reaches the free function, which the method of the same name hides. Hoy is
    // handed in as the current day.
    return ::FechaCobroCompania(DApp->Base(),
                                m_rec->FieldByName(QStringLiteral("Compania")).AsInteger(),
                                m_rec->FieldByName(QStringLiteral("Efecto")).AsDate(), Hoy);
}

// Moves the current receipt to its next situation. The three sides are copied into a LadosRecibo,
// the free function of the same name advances them, and the differences are written back. The
// result stays in the record being edited until Guarda or Descarta ends it.
void TFormCobAnuComision::SiguienteSituacion()
{
    if (!m_rec->Active() || m_rec->IsEmpty())
        return;
    m_rec->Edit();
    auto f = [&](const QString &n) -> db::Field & { return m_rec->FieldByName(n); };
    LadosRecibo l{f("SitA").AsString(), f("SitS").AsString(), f("SitC").AsString(),
                  f("FSitA").AsDate(),  f("FSitS").AsDate(),  f("FSitC").AsDate()};
    // Kept for the comparison below: only fields that differ are written, so if SitA alone goes
    // from P to C, the other situations are not touched.
    const LadosRecibo antes = l;
    ::SiguienteSituacion(l, {Hoy, f("FecCargo").AsDate(), FechaCobroCompania()});
    // Parallel lists in the order of kLados, so that one index gives the new value, the old value
    // and the field name of a side.
    const QString *sits[] = {&l.sitA, &l.sitS, &l.sitC};
    const QDate *fechas[] = {&l.fSitA, &l.fSitS, &l.fSitC};
    const QString *sitsAntes[] = {&antes.sitA, &antes.sitS, &antes.sitC};
    const QDate *fechasAntes[] = {&antes.fSitA, &antes.fSitS, &antes.fSitC};
    for (int i = 0; i < 3; ++i) {
        const QString s = QString::fromLatin1(kLados[i]);
        if (*sits[i] != *sitsAntes[i])
            f("Sit" + s).SetValue(sits[i]->isEmpty() ? QVariant() : QVariant(*sits[i]));
        if (*fechas[i] != *fechasAntes[i])
            f("FSit" + s).SetValue(fechaOVacia(*fechas[i]));
    }
}

// Checks and posts the receipt being edited, together with what follows from it for the policy.
// True means that nothing is left pending, also when there was nothing to save; false means that a
// rule refused the save and the record is still being edited.
bool TFormCobAnuComision::Guarda(bool refrescaPrima)
{
    if (!m_rec->Editing())
        return true;
    // The boxes opened below take the focus from the grid and give activation back to the window.
    // The flag stops eventFilter from asking about the changes and changeEvent from refreshing in
    // the meantime.
    QScopedValueRollback<bool> ocupado(m_ocupado, true);
    db::Database &base = DApp->Base();
    auto f = [&](const char *n) -> db::Field & {
        return m_rec->FieldByName(QString::fromLatin1(n));
    };
    const int codigo = f("Codigo").AsInteger();
    const int poliza = f("Poliza").AsInteger();
    const QString sitA = f("SitA").AsString(), sitS = f("SitS").AsString(),
                  sitC = f("SitC").AsString();
    auto alguno = [&](const char *s) {
        return sitA == QLatin1String(s) || sitS == QLatin1String(s) || sitC == QLatin1String(s);
    };

    if (ExisteReciboSolapado(base, poliza, codigo, f("TipRec").AsString(), sitA,
                             f("Total").AsMoney(), f("ExcluirCobertura").AsBoolean(),
                             f("Efecto").AsDate(), f("Vto").AsDate())) {
        ui::warning(
            QStringLiteral("La póliza ya tiene otro recibo dando cobertura en las fechas de "
                           "Efecto y Vto especificadas. Revise los recibos de producción y "
                           "cartera de la póliza para evitar duplicidades."),
            this);
        return false;
    }
    // These refusals look at side A only. An advance other than zero blocks the cancellation, and
    // so does a sum of Entrega and Cobrado other than zero, for example 20.00 and 0.00.
    if (sitA == QLatin1String("A")) {
        if (!f("Anticipo").AsMoney().isZero()) {
            ui::error(QStringLiteral("Recibo con anticipo/s no puede ser anulado."), this);
            return false;
        }
        if (!(f("Entrega").AsMoney() + f("Cobrado").AsMoney()).isZero()) {
            ui::error(QStringLiteral("Recibo con entrega/s o cobros en remesa/s no puede ser "
                                     "anulado."),
                      this);
            return false;
        }
    }
    bool anulaPoliza = false;
    // Entered when some side is cancelled and no motive is recorded yet. A receipt that already
    // carries its motive is saved again without this question and without the one about the
    // policy.
    if (f("MotivoAnula").AsInteger() == 0 && alguno("A")) {
        int motivo = 0;
        QString detalle;
        if (PideMotivoAnulacion(motivo, detalle, this)) {
            f("MotivoAnula").SetAsInteger(motivo);
            f("DetalleAnula").SetValue(detalle.isEmpty() ? QVariant() : QVariant(detalle));
        }
        const QVariant sit = base.scalar(QStringLiteral("SELECT Sit FROM Poliza WHERE Codigo = :p"),
                                         {{QStringLiteral("p"), poliza}});
        // A policy that is not found gives an invalid value, and one already cancelled needs no
        // change; neither case asks.
        if (sit.isValid() && sit.toString() != QLatin1String("A"))
            anulaPoliza =
                ui::message(ui::Icon::Question, QStringLiteral("Recibo anulado. ¿Anular póliza?"),
                            ui::Yes | ui::No, this) == ui::Yes;
    }
    // With no side in A or B any longer, the old motive is removed. A later cancellation then
    // finds none and asks afresh.
    if (!alguno("A") && !alguno("B")) {
        f("MotivoAnula").Clear();
        f("DetalleAnula").Clear();
    }

    // The receipt, its policy's cancellation and the annual amounts are written together;
    // every question has been asked.
    {
        db::Transaction tx(base);
        if (anulaPoliza) {
            ProcesoCobAnu proceso(base);
            const QDate baja = proceso.FechaBajaPoliza(poliza, codigo);
            db::Table pol(&base, QStringLiteral("Poliza"));
            pol.SetRange({poliza}, {poliza});
            pol.Open();
            pol.Edit();
            pol.FieldByName(QStringLiteral("Sit")).SetAsString(QStringLiteral("A"));
            // Read from the receipt's edit buffer, so a motive picked a moment ago reaches the
            // policy although the receipt itself has not been posted yet.
            pol.FieldByName(QStringLiteral("MotivoAnula")).SetValue(f("MotivoAnula").Value());
            pol.FieldByName(QStringLiteral("DetalleAnula")).SetValue(f("DetalleAnula").Value());
            pol.FieldByName(QStringLiteral("FecBaja")).SetValue(fechaOVacia(baja));
            pol.Post();
        }
        m_rec->Post();
        // Comes after the Post so that the calculation can count the receipt as just written,
        // within the same transaction. ConfirmaCambios passes false and leaves this step out.
        if (refrescaPrima)
            ActualizaPrimaAnual(base, poliza);
        tx.commit();
    }

    // A cancelled policy whose receipt is alive again may go back in force.
    if (m_rec->FieldByName(QStringLiteral("SitA")).AsString() != QLatin1String("A")) {
        const QVariant sit = base.scalar(QStringLiteral("SELECT Sit FROM Poliza WHERE Codigo = :p"),
                                         {{QStringLiteral("p"), poliza}});
        // Asked after the commit: the receipt is saved whatever the answer, and the policy is
        // written on its own. A policy that is not found gives an empty text and no question.
        if (sit.toString() == QLatin1String("A") &&
            ui::message(ui::Icon::Warning,
                        QStringLiteral("Póliza anulada, ¿cambiar a Vigor ahora?"), ui::Yes | ui::No,
                        this) == ui::Yes) {
            db::Table pol(&base, QStringLiteral("Poliza"));
            pol.SetRange({poliza}, {poliza});
            pol.Open();
            pol.Edit();
            pol.FieldByName(QStringLiteral("Sit")).SetAsString(QStringLiteral("V"));
            for (const char *c : {"FecBaja", "MotivoAnula", "DetalleAnula"})
                pol.FieldByName(QString::fromLatin1(c)).Clear();
            pol.Post();
        }
    }
    // The names were read before the save, so they are forgotten and looked up again the next time
    // they are needed.
    m_nombres.clear();
    return true;
}

void TFormCobAnuComision::Descarta()
{
    if (m_rec->Editing())
        m_rec->Cancel();
}

// Tells the caller whether it may go on. Yes gives the result of Guarda, so a refused save also
// holds the caller back; No drops the changes; Cancel keeps the record in edit mode.
bool TFormCobAnuComision::ConfirmaCambios()
{
    // During a save or while this question is open the answer is true, so that an event arriving
    // then does not put a second box on top.
    if (!m_rec->Editing() || m_ocupado)
        return true;
    int r;
    {
        QScopedValueRollback<bool> ocupado(m_ocupado, true);
        r = ui::message(ui::Icon::Question,
                        QStringLiteral("Registro modificado. ¿Guardar los cambios realizados?"),
                        ui::Yes | ui::No | ui::Cancel, this);
    }
    if (r == ui::Yes)
        return Guarda(false);
    if (r == ui::No) {
        m_rec->Cancel();
        return true;
    }
    return false;
}

// Narrows the table to the receipts that share the current one's policy or holder, depending on
// campo and modo, which must name the same field.
void TFormCobAnuComision::muestraRecibos(const QString &campo, int modo)
{
    if (!m_rec->Active() || m_rec->IsEmpty())
        return;
    if (m_rec->Editing())
        m_rec->Cancel();
    // Read before PonModo and SetRange, because both can move the table to another record.
    const int valor = m_rec->FieldByName(campo).AsInteger();
    PonModo(modo);
    m_rec->SetRange({valor}, {valor});
    if (m_rec->IsEmpty()) {
        ActivaBotones(false);
        return;
    }
    m_rec->Last();
    ActivaBotones(true);
    // The column of the last side in use.
    int columna = 0;
    // Columns 4, 5 and 6 of the grid are SitA, SitS and SitC. The search runs from the collector
    // backwards: with SitC empty and SitS filled, i is 1 and column 5 is chosen. With all three
    // empty the current cell stays where it is.
    for (int i = 2; i >= 0 && columna == 0; --i)
        if (!m_rec->FieldByName(QStringLiteral("Sit") + kLados[i]).AsString().isEmpty())
            columna = 4 + i;
    if (columna > 0)
        DBGridRec->setCurrentIndex(DBGridRec->model()->index(
            DBGridRec->currentIndex().isValid() ? DBGridRec->currentIndex().row() : 0, columna));
    DBGridRec->setFocus();
}

void TFormCobAnuComision::MuestraRecibosPoliza()
{
    muestraRecibos(QStringLiteral("Poliza"), PorPoliza);
}

void TFormCobAnuComision::MuestraRecibosTomador()
{
    muestraRecibos(QStringLiteral("Tomador"), PorTomador);
}

void TFormCobAnuComision::ActivaBotones(bool on)
{
    for (QPushButton *b : {BitBtnPol, BitBtnRec, BitBtnSin})
        b->setEnabled(on);
}

// Switches the options of the global process, and the side buttons with them. A caller on the
// individual tab has to set those buttons again afterwards.
void TFormCobAnuComision::activaGlobal(bool on)
{
    ComboBoxPro->setEnabled(on);
    BitBtnPro->setEnabled(on);
    if (on) {
        ComboBoxPro->setCurrentIndex(0);
        // Called by hand, since setting the index in code does not emit the activated signal that
        // CambiaProceso is connected to.
        CambiaProceso(0);
    } else {
        MaskEditFecSit->setEnabled(false);
        ComboBoxMotivo->setEnabled(false);
        CheckBoxAnu->setEnabled(false);
    }
    ActivaBotones(on);
}

void TFormCobAnuComision::cambiaPestana(int indice)
{
    // m_pestana holds the last tab that was accepted, whereas PageControl has already moved when
    // this runs.
    if (indice == m_pestana)
        return;
    if (indice == 1) {
        if (!ConfirmaCambios()) {
            // Going back to the first tab would emit currentChanged again; the blocker keeps that
            // from re-entering here. m_pestana is still 0, so both agree afterwards.
            QSignalBlocker b(PageControl);
            PageControl->setCurrentIndex(0);
            return;
        }
        // The tab being left gives up its dataset, so returning to it starts with a new search.
        m_rec->Close();
        ActivaBotones(m_glo->Active());
    } else {
        m_glo->Close();
        activaGlobal(false);
        // Must follow activaGlobal, which has just turned these buttons off.
        ActivaBotones(m_rec->Active() && !m_rec->IsEmpty());
    }
    m_pestana = indice;
}

bool TFormCobAnuComision::Consulta(const QStringList &lineas)
{
    ui::HourglassGuard reloj;
    m_glo->Close();
    m_glo->SetSQL(SqlConsultaGlobalCobAnu(lineas));
    m_glo->Open();
    if (m_glo->IsEmpty()) {
        // An empty result is closed, so an active m_glo means that there are receipts to process.
        // Procesa and cambiaPestana rely on that.
        m_glo->Close();
        activaGlobal(false);
        ui::error(QStringLiteral("No se han encontrado recibos para los argumentos especificados"),
                  this);
        return false;
    }
    activaGlobal(true);
    return true;
}

void TFormCobAnuComision::Consultar()
{
    const QStringList lineas = ConsultaCobAnuComision(this);
    // An empty list is a cancelled consultation; the result already on display then stays as it
    // is.
    if (!lineas.isEmpty())
        Consulta(lineas);
}

// Index 0 is Pendiente, 1 Cobrado and 2 Anulado. The motive and the policy box apply to 2 alone,
// and the date to 1 and 2. Each choice resets the date, so one typed earlier is replaced by today
// or cleared.
void TFormCobAnuComision::CambiaProceso(int indice)
{
    const bool anula = indice == 2;
    ComboBoxMotivo->setEnabled(anula);
    CheckBoxAnu->setEnabled(anula);
    if (indice == 0) {
        MaskEditFecSit->clear();
        MaskEditFecSit->setEnabled(false);
    } else {
        MaskEditFecSit->setText(Hoy.toString(QStringLiteral("dd/MM/yyyy")));
        MaskEditFecSit->setEnabled(true);
    }
}

// Applies the chosen situation to the receipts of the last consultation, after two confirmations.
// The query serves once: it is closed at the end, and a further run needs a new consultation.
void TFormCobAnuComision::Procesa()
{
    if (!m_glo->Active())
        return;
    const int indice = ComboBoxPro->currentIndex();
    const CambioCobAnu cambio = indice == 1   ? CambioCobAnu::Cobrado
                                : indice == 2 ? CambioCobAnu::Anulado
                                              : CambioCobAnu::Pendiente;
    if (cambio == CambioCobAnu::Anulado && ComboBoxMotivo->currentIndex() < 0) {
        ui::error(QStringLiteral("Si elige anular debe especificar motivo de anulación"), this);
        return;
    }
    // Held from the question on: a close that comes with the answer waits for the job.
    const TrabajoEnCurso enCurso(this);
    if (!ui::confirm(QStringLiteral("¿Desea procesar los cambios sobre los recibos seleccionados?"),
                     this) ||
        !ui::confirm(QStringLiteral("Confirme la ejecución del proceso. ¿Continuar?"), this))
        return;
    // For Pendiente the edit is empty and yields only the separators of its mask, which is no
    // valid date, so today is used.
    QDate fecha = QDate::fromString(MaskEditFecSit->text(), QStringLiteral("dd/MM/yyyy"));
    if (!fecha.isValid())
        fecha = Hoy;
    // Each receipt with the situations the consultation showed: one that another
    // workstation's process changed since is left to it.
    QVector<ReciboConsultadoCobAnu> recibos;
    for (m_glo->First(); !m_glo->Eof(); m_glo->Next())
        recibos.push_back({m_glo->FieldByName(QStringLiteral("Codigo")).AsInteger(),
                           m_glo->FieldByName(QStringLiteral("SitA")).AsString(),
                           m_glo->FieldByName(QStringLiteral("SitS")).AsString(),
                           m_glo->FieldByName(QStringLiteral("SitC")).AsString()});

    TFormMed *med = IniciaProgreso(this, windowTitle(), recibos.size());
    med->Mensaje(QStringLiteral("Procesando cambios"));
    // The progress callback lets events run, and these may close and delete the progress window.
    // The QPointer turns null in that case, and both the callback and the cleanup test it.
    QPointer<TFormMed> vivo = med;
    ProcesoCobAnu proceso(DApp->Base());
    proceso.hoy = Hoy;
    proceso.avance = [&](int, int) {
        if (vivo)
            vivo->Avanza();
        // Keeps the windows painting during a long run. It also lets in clicks and close requests,
        // which is why enCurso is held for the whole job.
        QCoreApplication::processEvents();
        return true;
    };
    ResultadoCobAnu res;
    {
        // Whatever happens, the result is closed and the progress window goes.
        struct Fin
        {
            TFormCobAnuComision *f;
            QPointer<TFormMed> &med;
            ~Fin()
            {
                if (med)
                    med->close();
                f->m_glo->Close();
                f->activaGlobal(false);
            }
        } fin{this, vivo};
        // Declared after fin and therefore destroyed before it: the cursor is back to normal when
        // the progress window and the query are closed.
        ui::HourglassGuard reloj;
        m_glo->DisableControls();
        // The policy box keeps its tick while it is disabled, so it counts only together with
        // Anulado.
        res = proceso.ProcesaConsultados(
            recibos, cambio, fecha, ComboBoxMotivo->currentData().toInt(),
            cambio == CambioCobAnu::Anulado && CheckBoxAnu->isChecked());
        m_glo->EnableControls();
    }
    // Skipped receipts are reported once the block above has cleaned up, one line for each with
    // the reason the process gave.
    if (!res.omitidos.isEmpty()) {
        QStringList lineas;
        for (const ReciboOmitidoCobAnu &o : res.omitidos)
            lineas << QStringLiteral("Recibo %1: %2").arg(o.recibo).arg(o.motivo);
        ui::message(ui::Icon::Warning,
                    QStringLiteral("Los siguientes recibos no se han procesado:"), ui::Ok, this, {},
                    lineas.join(QLatin1Char('\n')));
    }
}

// The policy code of the current row on the visible tab, or 0 without an open dataset or rows; the
// callers take 0 as nothing to open.
int TFormCobAnuComision::PolizaActual() const
{
    const db::Dataset &ds = m_pestana == 0 ? static_cast<const db::Dataset &>(*m_rec)
                                           : static_cast<const db::Dataset &>(*m_glo);
    if (!ds.Active() || ds.IsEmpty())
        return 0;
    return ds.FieldByName(QStringLiteral("Poliza")).AsInteger();
}

void TFormCobAnuComision::AbrePoliza()
{
    const int poliza = PolizaActual();
    if (poliza == 0 || !TienePermiso(kAreaPolizas, 0))
        return;
    AbrePolizaModal(poliza);
    // The policy may have been changed in its window, so the remembered texts are dropped.
    m_nombres.clear();
}

void TFormCobAnuComision::AbreRecibo()
{
    const db::Dataset &ds = m_pestana == 0 ? static_cast<const db::Dataset &>(*m_rec)
                                           : static_cast<const db::Dataset &>(*m_glo);
    if (!ds.Active() || ds.IsEmpty() || !TienePermiso(kAreaRecibos, 0))
        return;
    // The receipt window works on the same record, so a pending edit is settled before it opens
    // and Cancel gives up the opening.
    if (!ConfirmaCambios())
        return;
    abreReciboRegistrado(ds.FieldByName(QStringLiteral("Codigo")).AsInteger());
    // Brings in what the receipt window saved. On the global tab m_rec is closed and is left
    // alone.
    if (m_rec->Active() && !m_rec->Editing())
        m_rec->Refresh();
}

void TFormCobAnuComision::AbreSiniestros()
{
    const int poliza = PolizaActual();
    if (poliza == 0)
        return;
    // The claims of a policy, once the claims window registers that list.
    if (const AbridorRegistro muestra = AbridorRegistroDe(QStringLiteral("SiniestrosPoliza")))
        muestra(poliza);
}

// Gives the grid its keys and watches for the focus leaving it. Returning true ends the handling
// of a key, so Escape in the grid does not reach the dialog and close it, even with nothing being
// edited.
bool TFormCobAnuComision::eventFilter(QObject *o, QEvent *e)
{
    if (o == DBGridRec) {
        if (e->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(e);
            switch (k->key()) {
            case Qt::Key_Space:
                ui::guarded(this, [this] { SiguienteSituacion(); });
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                if (m_rec->Editing()) {
                    // The focus goes back to the search only when no error occurred and the record
                    // is no longer being edited; after a refused save it stays in the grid.
                    if (ui::guarded(this, [this] { Guarda(); }) && !m_rec->Editing())
                        EditBus->setFocus();
                }
                return true;
            case Qt::Key_Escape:
                if (m_rec->Editing()) {
                    Descarta();
                    EditBus->setFocus();
                }
                return true;
            default:
                break;
            }
        } else if (e->type() == QEvent::FocusOut) {
            const auto razon = static_cast<QFocusEvent *>(e)->reason();
            // Opening the pop-up menu and switching to another window, which includes this
            // window's own dialogs, are no reason to ask. Without these exceptions an edit could
            // not continue in the dates or commissions dialog.
            if (m_rec->Editing() && !m_ocupado && razon != Qt::PopupFocusReason &&
                razon != Qt::ActiveWindowFocusReason) {
                // Asked once the focus has moved, so that the box does not fight it.
                QTimer::singleShot(0, this, [this] {
                    bool sigue = true;
                    ui::guarded(this, [&] { sigue = ConfirmaCambios(); });
                    // The second test covers a save that ended in an error: sigue then still has
                    // its initial true, but the record remains in edit mode.
                    if (!sigue || m_rec->Editing())
                        DBGridRec->setFocus();
                });
            }
        }
    }
    return QDialog::eventFilter(o, e);
}

void TFormCobAnuComision::changeEvent(QEvent *e)
{
    // Changes made in other windows show when the window is active again.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && m_rec->Active() &&
        !m_rec->Editing() && !m_ocupado) {
        // Cleared before the refresh, because the refresh calculates the fields again and would
        // otherwise take the old names from the cache.
        m_nombres.clear();
        ui::guarded(this, [this] { m_rec->Refresh(); });
    }
    QDialog::changeEvent(e);
}

void TFormCobAnuComision::closeEvent(QCloseEvent *e)
{
    bool sigue = true;
    ui::guarded(this, [&] { sigue = ConfirmaCambios(); });
    if (!sigue) {
        e->ignore();
        return;
    }
    // QDialog::closeEvent calls reject(), which runs ConfirmaCambios once more. With the record
    // cancelled and the table closed there is nothing left to ask about.
    if (m_rec->Editing())
        m_rec->Cancel();
    m_rec->Close();
    QDialog::closeEvent(e);
}

void TFormCobAnuComision::reject()
{
    // Escape arrives here directly and a close request through QDialog::closeEvent, so a running
    // process refuses both at this point.
    if (TrabajoEnCurso::RehusaCierre(this))
        return;
    bool sigue = true;
    ui::guarded(this, [&] { sigue = ConfirmaCambios(); });
    if (sigue)
        QDialog::reject();
}

// ---------------------------------------------------------------------------------------
// Openers

namespace {

// Common path of the three openers. A negative modo opens the window without a search; otherwise
// the search runs before the window is shown.
void abre(int modo, const QString &texto)
{
    if (FormCobAnuComision) {
        FormCobAnuComision->raise();
        FormCobAnuComision->activateWindow();
        return;
    }
    TFormCobAnuComision f(VentanaPrincipal());
    bool hallado = false;
    if (modo >= 0) {
        // Comes before the text, which PonModo would clear.
        f.PonModo(modo);
        f.EditBus->setText(texto);
        hallado = f.BuscaRecibos();
    }
    // Runs once the modal loop has started and the window is up, when setting the focus takes
    // effect. f can be captured by reference because EjecutaModal does not return while the window
    // is open.
    QTimer::singleShot(0, &f, [&f, hallado] {
        if (hallado)
            f.DBGridRec->setFocus();
        else
            f.EditBus->setFocus();
    });
    ui::EjecutaModal(f);
}

// A static object, so the action is registered while the program starts and needs no call from
// elsewhere.
RegistroAccion regAccion("ActionCobro", [](TAnfitrion &) { VentanaCobAnuComision(); });

} // namespace

void VentanaCobAnuComision()
{
    abre(-1, {});
}

void CobAnuComisionPoliza(const QString &poliza)
{
    abre(TFormCobAnuComision::PorPoliza, poliza);
}

void CobAnuComisionRecibo(const QString &recibo)
{
    abre(TFormCobAnuComision::PorRecibo, recibo);
}

// ---------------------------------------------------------------------------------------
// Dialogs on the current receipt and re-invoicing

void TFormCobAnuComision::ModificaFechas()
{
    if (!m_rec->Active() || m_rec->IsEmpty())
        return;
    // The dialog writes into m_rec through DSRec and does not post. The record can therefore still
    // be in edit mode afterwards, and it is saved or dropped from the grid like a change made with
    // Space.
    TFormCobAnuComFecha d(DSRec, this);
    ui::EjecutaModal(d);
}

void TFormCobAnuComision::RevisaComisiones()
{
    if (!m_rec->Active() || m_rec->IsEmpty())
        return;
    TFormCobAnuComComision d(DSRec, this);
    ui::EjecutaModal(d);
}

void TFormCobAnuComision::FacturaReciboDevuelto()
{
    if (!m_rec->Active() || m_rec->IsEmpty())
        return;
    // Two new receipts: the user must be allowed to create receipts.
    if (!Autorizado(kAreaRecibos, 1))
        return;
    if (!m_rec->FieldByName(QStringLiteral("CobCia")).AsBoolean()) {
        ui::error(QStringLiteral("Opción disponible sólo para recibos de cobro compañía."), this);
        return;
    }
    // FacturaDevuelto receives only the receipt's code, so pending changes must be stored or
    // dropped first.
    if (!ConfirmaCambios())
        return;
    TFormCobAnuComDuplicar d(this);
    if (ui::EjecutaModal(d) != QDialog::Accepted)
        return;
    ProcesoCobAnu proceso(DApp->Base());
    proceso.hoy = Hoy;
    const ProcesoCobAnu::Refacturado r = proceso.FacturaDevuelto(
        m_rec->FieldByName(QStringLiteral("Codigo")).AsInteger(), d.CheckBoxNuevo->isChecked());
    // A zero in nuevo means that there is no new receipt to open, whatever the check box says.
    if (r.nuevo != 0 && d.CheckBoxAbrir->isChecked())
        abreReciboRegistrado(r.nuevo);
}
