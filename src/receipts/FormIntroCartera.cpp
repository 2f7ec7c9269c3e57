/*
 * Lists the policies whose receipts fall due within a range of dates and moves each one's receipt
 * period forward, singly by hand or all in one batch. The query m_pol holds the list; it drives
 * the policy table m_apol, which in turn drives the premium items in m_ppri and the guarantees in
 * m_pgar. Putting m_apol in edit state renews the period, and amounts then flow from the items to
 * the premium, the total and the commission preview. Archiva writes the three tables in one
 * transaction, after checking that the stored due date is still the one read. The report and its
 * print dialog work on the same open selection.
 */
#include "receipts/FormIntroCartera.h"

#include "core/Acciones.h"
#include "core/Anfitrion.h"
#include "core/Ayuda.h"
#include "core/DApp.h"
#include "core/Fechas.h"
#include "core/Moneda.h"
#include "core/Registros.h"
#include "core/TrabajoEnCurso.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/sys/Formats.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/FieldRow.h"
#include "platform/ui/HourglassGuard.h"
#include "platform/ui/Modal.h"
#include "policies/FormPoliza.h"
#include "receipts/FormDlgPolLisRecibo.h"
#include "reference/QRCia.h"
#include "ui/FormImprimir.h"
#include "ui/IntroCampos.h"
#include "ui/MarcosFiltro.h"
#include "ui/Selecciona.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

// Follows the open window and becomes null by itself when that window is destroyed, which happens
// on closing because of WA_DeleteOnClose.
QPointer<TFormIntroCartera> FormIntroCartera;

namespace {

// Used both to fill the two due date boxes and to read them back, so it has to agree with their
// input mask 00/00/0000.
const QString kFecha = QStringLiteral("dd/MM/yyyy");

// Gives an invalid QDate for a blank, half typed or impossible date; the caller has to test
// isValid before using it.
QDate leeFecha(const QLineEdit *e)
{
    return QDate::fromString(e->text(), kFecha);
}

// Works as a yes/no test: 1 for an amount other than zero, negative ones included, and 0 for zero.
int cifra(const Money &m)
{
    return m.isZero() ? 0 : 1;
}

} // namespace

// Works out the commission from its arguments alone, without touching the database or the window.
// A commission already entered wins and gives its percentage; otherwise the amount comes from the
// percentages of the product. The result is empty in one case: a commission was entered but the
// base is zero, so no percentage can be given.
std::optional<ComisionPrevia> ComisionPreviaCartera(const QString &pnt, Money prima, Money bonifica,
                                                    Money total, Money comision, Money fijPol,
                                                    int anualidad,
                                                    const QVector<ItemPrimaCartera> &items,
                                                    const QVector<PorcentajesPrima> &porcentajes)
{
    // The base depends on pnt: P takes the premium, N the premium plus bonifica, T the total. With
    // any other value, an empty one included, the base stays at zero.
    Money base;
    if (pnt == QLatin1String("P"))
        base = prima;
    else if (pnt == QLatin1String("N"))
        base = prima + bonifica;
    else if (pnt == QLatin1String("T"))
        base = total;
    // Works on the raw integer units and rounds to the nearest one, halves away from zero: 12345
    // units at 10 % are 1234.5 and give 1235.
    auto porcentajeDe = [](Money importe, double por) {
        return Money::fromRaw(
            std::llroundl(static_cast<long double>(importe.raw()) * por / 100.0L));
    };
    // Here the percentage is derived from the amount: a commission of 15 on a base of 120 gives
    // 12.5.
    if (!comision.isZero()) {
        // Avoids dividing by zero; CalculaComisionCompania answers the empty result by blanking
        // both boxes.
        if (base.isZero())
            return std::nullopt;
        return ComisionPrevia{comision, comision.toDouble() * 100.0 / base.toDouble()};
    }
    // Turns the year of the policy into an index from 0 to 7 for the eight yearly percentages.
    // Year 0 counts as the first, so 0 and 1 give 0, 8 gives 7, and 12 is held at 7.
    const int anio = std::clamp(anualidad == 0 ? 1 : anualidad, 1, 8) - 1;
    ComisionPrevia c;
    // With no items or just one, the first percentage row is applied to the whole base, whatever
    // the premium type of the item, and the fixed amount is added. A base of 200 at 10 % with a
    // fixed amount of 5 gives 25.
    if (items.size() < 2) {
        if (!porcentajes.isEmpty())
            c.porcentaje = porcentajes.first().anos[anio];
        c.importe = fijPol + porcentajeDe(base, c.porcentaje);
        return c;
    }
    // With two or more items each one has its own percentage. Items of 90 at 10 % and 50 at 20 %
    // give 9 + 10 = 19, and the percentage returned is the plain average, 15, not one weighted by
    // amount.
    double suma = 0;
    for (const ItemPrimaCartera &item : items) {
        // The rows are read in order up to the item's premium type; the last one when none.
        const PorcentajesPrima *fila = nullptr;
        for (const PorcentajesPrima &p : porcentajes) {
            fila = &p;
            if (p.prima == item.prima)
                break;
        }
        // fila is null here when there are no percentage rows at all; the item then counts at 0 %.
        const double por = fila ? fila->anos[anio] : 0.0;
        // An item with both amounts at zero adds no money, but its percentage still enters the
        // average below.
        if (cifra(item.importe) || cifra(item.bonifica))
            c.importe += porcentajeDe(item.importe + item.bonifica, por);
        suma += por;
    }
    // The division cannot be by zero: fewer than two items have already returned above.
    c.porcentaje = suma / items.size();
    return c;
}

// ---------------------------------------------------------------------------------------

TFormIntroCartera::TFormIntroCartera(QWidget *owner) : QWidget(owner)
{
    setWindowTitle(QStringLiteral("Introducir Cartera"));
    // Closing the window deletes it, so nothing may use it after close() except through a pointer
    // that notices, such as FormIntroCartera.
    setAttribute(Qt::WA_DeleteOnClose);
    db::Database &base = DApp->Base();

    // Four datasets in a chain: the query lists the selection, and the tables hold the rows that
    // are really edited. Moving in the list moves the policy table, and this moves the items and
    // guarantees.
    m_pol = std::make_unique<db::Query>(&base);
    m_apol = std::make_unique<db::Table>(&base, QStringLiteral("Poliza"));
    m_ppri = std::make_unique<db::Table>(&base, QStringLiteral("PolPri"));
    m_pgar = std::make_unique<db::Table>(&base, QStringLiteral("PolGar"));
    m_dsPol = new db::DataSource(m_pol.get(), this);
    m_dsAPol = new db::DataSource(m_apol.get(), this);
    m_dsPPri = new db::DataSource(m_ppri.get(), this);
    m_dsPGar = new db::DataSource(m_pgar.get(), this);
    // The policy table follows the Codigo of the row selected in the query, so the edit happens on
    // the Poliza row itself and the joined query is just read.
    m_apol->SetMasterSource(m_dsPol, QStringLiteral("Codigo"), QStringLiteral("Codigo"));
    m_ppri->SetIndexName(QStringLiteral("Poliza"));
    m_ppri->SetMasterSource(m_dsAPol, QStringLiteral("Codigo"), QStringLiteral("Poliza"));
    // Changes to the items stay in memory until Archiva applies them together with the policy;
    // cancelling the policy throws them away. The guarantees work the same way.
    m_ppri->SetCachedUpdates(true);
    m_pgar->SetIndexName(QStringLiteral("Poliza"));
    m_pgar->SetMasterSource(m_dsAPol, QStringLiteral("Codigo"), QStringLiteral("Poliza"));
    m_pgar->SetCachedUpdates(true);

    // Names of the premium types and guarantees in the detail grids.
    QHash<int, QString> primas, garantias;
    // Both name lists are read once and copied into the handlers below, so the grids need no
    // lookup for each row. A premium type or guarantee added later has no name here until the
    // window is opened again.
    for (const auto &r : base.select(QStringLiteral("SELECT Codigo, Prima FROM Prima")).rows)
        primas.insert(r.value(0).toInt(), r.value(1).toString());
    for (const auto &r : base.select(QStringLiteral("SELECT Codigo, Garantia FROM Garantia")).rows)
        garantias.insert(r.value(0).toInt(), r.value(1).toString());
    m_ppri->AddCalcField({QStringLiteral("NomPrima"), db::FieldType::String, 30});
    m_ppri->OnCalcFields = [primas](db::Dataset &ds) {
        ds.FieldByName(QStringLiteral("NomPrima"))
            .SetValue(primas.value(ds.FieldByName(QStringLiteral("Prima")).AsInteger()));
    };
    m_pgar->AddCalcField({QStringLiteral("NomGarantia"), db::FieldType::String, 80});
    m_pgar->OnCalcFields = [garantias](db::Dataset &ds) {
        ds.FieldByName(QStringLiteral("NomGarantia"))
            .SetValue(garantias.value(ds.FieldByName(QStringLiteral("Garantia")).AsInteger()));
    };

    // Premium items are changed, never added or removed here.
    m_ppri->BeforeInsert = [](db::Dataset &) { throw db::Abort{}; };
    // Abort stops the deletion before it reaches the table. Guarantees cannot be deleted either,
    // but they can be added, as their BeforeInsert shows.
    m_ppri->BeforeDelete = [](db::Dataset &) { throw db::Abort{}; };
    m_pgar->BeforeDelete = [](db::Dataset &) { throw db::Abort{}; };
    // Touching an item or a guarantee first puts the policy in edit state, which renews its
    // period. Without this, details could change with no policy edit to save or cancel them with.
    m_ppri->BeforeEdit = [this](db::Dataset &) { editaPoliza(); };
    m_pgar->BeforeEdit = [this](db::Dataset &) { editaPoliza(); };
    m_pgar->BeforeInsert = [this](db::Dataset &) { editaPoliza(); };
    // Once an item is posted, the premium and bonifica of the policy are summed again from all the
    // items.
    m_ppri->AfterPost = [this](db::Dataset &) { sumaDesglosePrima(); };
    // Entering edit state is what renews a policy: the new period is filled in whichever box, item
    // or guarantee the user touched first.
    m_apol->AfterEdit = [this](db::Dataset &) { renuevaPoliza(); };
    // Cancelling the policy must also drop the changes held in memory for its details; otherwise
    // they would be written with a later save. The preview is then worked out from the restored
    // figures.
    m_apol->AfterCancel = [this](db::Dataset &) {
        m_ppri->CancelUpdates();
        m_pgar->CancelUpdates();
        CalculaComisionCompania();
    };
    // The levels depend on the product and the preview on the policy, so both are loaded again
    // when another policy becomes current.
    m_apol->AfterScroll = [this](db::Dataset &) {
        cargaNiveles();
        CalculaComisionCompania();
    };

    auto *lay = new QVBoxLayout(this);
    auto *etapa1 = new QLabel(QStringLiteral(
        "Etapa 1. Introduzca las condicones para seleccionar la cartera de recibos a "
        "introducir y haga clic en 'Sel.'"));
    etapa1->setWordWrap(true);
    lay->addWidget(etapa1);

    auto *fila1 = new QHBoxLayout;
    auto *lTipo = new QLabel(QStringLiteral("Cía/Prov/Prod"));
    ComboBoxCiaPro = new QComboBox;
    ComboBoxCiaPro->addItems(
        {QStringLiteral("Compañía"), QStringLiteral("Proveedor"), QStringLiteral("Producto")});
    lTipo->setBuddy(ComboBoxCiaPro);
    LabelCodigo = new QLabel(QStringLiteral("C&ompañía"));
    ComboCodigo = new TComboCodigo;
    LabelCodigo->setBuddy(ComboCodigo);
    fila1->addWidget(lTipo);
    fila1->addWidget(ComboBoxCiaPro);
    fila1->addWidget(LabelCodigo);
    fila1->addWidget(ComboCodigo, 1);
    lay->addLayout(fila1);

    auto *fila2 = new QHBoxLayout;
    auto *lVto = new QLabel(QStringLiteral("Vencimiento recibos"));
    MaskEditFecDe = new QLineEdit;
    MaskEditFecA = new QLineEdit;
    // The event filter checks each date when the user leaves its box; the mask alone would let an
    // impossible day through.
    for (QLineEdit *e : {MaskEditFecDe, MaskEditFecA}) {
        e->setInputMask(QStringLiteral("00/00/0000"));
        ui::fitToMask(e);
        e->installEventFilter(this);
    }
    lVto->setBuddy(MaskEditFecDe);
    CheckBoxCobCia = new QCheckBox(QStringLiteral("Cobro cía."));
    CheckBoxCobBan = new QCheckBox(QStringLiteral("Cobo banco"));
    // The middle state means that the field is not used as a condition; it is also the starting
    // state. Checked and unchecked look for true and false.
    for (QCheckBox *c : {CheckBoxCobCia, CheckBoxCobBan}) {
        c->setTristate(true);
        c->setCheckState(Qt::PartiallyChecked);
    }
    ButtonSel = new QPushButton(QStringLiteral("Se&l."));
    ButtonSel->setToolTip(QStringLiteral("Seleccionar"));
    fila2->addWidget(lVto);
    fila2->addWidget(MaskEditFecDe);
    fila2->addWidget(new QLabel(QStringLiteral("a")));
    fila2->addWidget(MaskEditFecA);
    fila2->addSpacing(12);
    fila2->addWidget(CheckBoxCobCia);
    fila2->addWidget(CheckBoxCobBan);
    fila2->addStretch();
    fila2->addWidget(ButtonSel);
    lay->addLayout(fila2);

    auto *etapa2 = new QLabel(QStringLiteral(
        "Etapa 2. Marque una póliza e introduzca los datos del nuevo recibo y haga clic en "
        "'Arch.'. O utilice 'Intro auto'"));
    etapa2->setWordWrap(true);
    lay->addWidget(etapa2);

    auto *fila3 = new QHBoxLayout;
    auto *lBus = new QLabel(QStringLiteral("&Buscar póliza"));
    ComboBoxBus = new QComboBox;
    ComboBoxBus->addItems({QStringLiteral("Nº Propuesta"), QStringLiteral("Póliza Nº"),
                           QStringLiteral("Tomador"), QStringLiteral("Matr./Ref."),
                           QStringLiteral("Riesgo")});
    EditBus = new QLineEdit;
    EditBus->setPlaceholderText(QStringLiteral("Introduzca un valor y pulse Intro"));
    // Taking the focus here while a policy is being edited brings up the question whether to save
    // it; ComboBoxBus and GridPol are watched for the same reason.
    EditBus->installEventFilter(this);
    ComboBoxBus->installEventFilter(this);
    lBus->setBuddy(ComboBoxBus);
    auto *lOrd = new QLabel(QStringLiteral("Ordenar"));
    ComboBoxOrd = new QComboBox;
    ComboBoxOrd->addItems({QStringLiteral("Nº Propuesta"), QStringLiteral("Póliza Nº"),
                           QStringLiteral("Tomador"), QStringLiteral("Ramo Cía"),
                           QStringLiteral("Efecto recibo"), QStringLiteral("Vto recibo")});
    lOrd->setBuddy(ComboBoxOrd);
    LabelNum = new QLabel;
    fila3->addWidget(lBus);
    fila3->addWidget(ComboBoxBus);
    fila3->addWidget(EditBus, 1);
    fila3->addWidget(lOrd);
    fila3->addWidget(ComboBoxOrd);
    fila3->addWidget(LabelNum);
    lay->addLayout(fila3);

    GridPol = new ui::DBGrid(m_dsPol);
    GridPol->setColumns({{QStringLiteral("Codigo"), QStringLiteral("Nº Pr."), 60},
                         {QStringLiteral("Poliza"), QStringLiteral("Póliza Nº"), 110},
                         {QStringLiteral("NomTomador"), QStringLiteral("Tomador"), 170},
                         {QStringLiteral("MatRef"), QStringLiteral("Matr./Ref."), 80},
                         {QStringLiteral("Patrimonio"), QStringLiteral("Riesgo"), 150},
                         {QStringLiteral("CobCia"), QStringLiteral("C.C."), 34},
                         {QStringLiteral("CobBan"), QStringLiteral("C.B."), 34},
                         {QStringLiteral("ForPago"), QStringLiteral("F.P."), 34}});
    GridPol->installEventFilter(this);
    lay->addWidget(GridPol, 1);

    // Creates PanelRecibo and the boxes in it, so it has to run before the panel is added to the
    // layout and before habilita.
    construyePanel();
    lay->addWidget(PanelRecibo);

    auto *botones = new QHBoxLayout;
    ButtonArch = new QPushButton(QStringLiteral("&Arch."));
    ButtonArch->setToolTip(QStringLiteral("Archivar"));
    ButtonAuto = new QPushButton(QStringLiteral("Intro auto"));
    ButtonAuto->setToolTip(QStringLiteral("Introducción automática"));
    ButtonPol = new QPushButton(QStringLiteral("&Pól."));
    ButtonRec = new QPushButton(QStringLiteral("&Rec."));
    ButtonImp = new QPushButton(QStringLiteral("&Impr."));
    ButtonAyuda = new QPushButton(QStringLiteral("A&yud."));
    ButtonCerrar = new QPushButton(QStringLiteral("&Cerrar"));
    for (QPushButton *b : {ButtonArch, ButtonAuto, ButtonPol, ButtonRec, ButtonImp})
        botones->addWidget(b);
    botones->addStretch();
    botones->addWidget(ButtonAyuda);
    botones->addWidget(ButtonCerrar);
    lay->addLayout(botones);

    // cargaCombo blocks the signals of ComboCodigo while it fills it, so the selection has to be
    // closed explicitly here. The order of the labels is that of the entries in ComboBoxCiaPro.
    connect(ComboBoxCiaPro, &QComboBox::currentIndexChanged, this, [this] {
        static const QString rotulos[] = {QStringLiteral("C&ompañía"), QStringLiteral("Proveedor"),
                                          QStringLiteral("Producto")};
        LabelCodigo->setText(rotulos[ComboBoxCiaPro->currentIndex()]);
        cargaCombo();
        alCambiarCriterio();
    });
    connect(ComboCodigo, &QComboBox::currentIndexChanged, this, [this] { alCambiarCriterio(); });
    // textEdited reports typing by the user and not setText, so filling in the dates from code
    // does not close a selection.
    for (QLineEdit *e : {MaskEditFecDe, MaskEditFecA})
        connect(e, &QLineEdit::textEdited, this, [this] { alCambiarCriterio(); });
    for (QCheckBox *c : {CheckBoxCobCia, CheckBoxCobBan})
        connect(c, &QCheckBox::stateChanged, this, [this] { alCambiarCriterio(); });
    // SeleccionaCartera begins by cancelling any edit in progress, so the user is asked before it
    // runs. If the answer is to cancel, or the save fails, the old selection stays.
    connect(ButtonSel, &QPushButton::clicked, this, [this] {
        if (!PreguntaGuardar()) {
            DBEditRecCia->setFocus();
            return;
        }
        SeleccionaCartera();
    });
    // The order is part of the SQL, so changing it runs the query again; with nothing open, the
    // new order waits for the next selection.
    connect(ComboBoxOrd, &QComboBox::currentIndexChanged, this, [this] {
        if (SeleccionAbierta())
            SeleccionaCartera();
    });
    connect(EditBus, &QLineEdit::returnPressed, this, [this] {
        if (!EditBus->text().isEmpty())
            BuscaPoliza(EditBus->text());
    });
    // After a save the cursor goes back to the search box, ready for the next policy.
    connect(ButtonArch, &QPushButton::clicked, this, [this] {
        if (Archiva())
            EditBus->setFocus();
    });
    connect(ButtonAuto, &QPushButton::clicked, this, [this] { IntroAuto(); });
    connect(ButtonPol, &QPushButton::clicked, this, [this] {
        if (!sinSeleccion())
            AbrePolizaModal(m_pol->FieldByName(QStringLiteral("Codigo")).AsInteger());
    });
    connect(ButtonRec, &QPushButton::clicked, this, [this] {
        if (!sinSeleccion())
            MuestraRecibosPoliza(m_pol->FieldByName(QStringLiteral("Codigo")).AsInteger());
    });
    connect(ButtonImp, &QPushButton::clicked, this, [this] { imprime(); });
    connect(ButtonAyuda, &QPushButton::clicked, this,
            [this] { AbreAyuda(this, QStringLiteral("31000")); });
    connect(ButtonCerrar, &QPushButton::clicked, this, [this] { close(); });

    // Opening: insurer kind, due dates of next month, both collection boxes either way.
    const QDate hoy = QDate::currentDate();
    // The range goes from the first to the last day of next month. Going through addMonths keeps
    // the year right: in December it covers the whole of January of the following year.
    const QDate primero = QDate(hoy.year(), hoy.month(), 1).addMonths(1);
    MaskEditFecDe->setText(primero.toString(kFecha));
    MaskEditFecA->setText(primero.addMonths(1).addDays(-1).toString(kFecha));
    cargaCombo();
    // Nothing is selected yet, so this leaves the panel and the action buttons disabled.
    habilita();
    MuestraNumeroPolizas();
    resize(940, 640);
    ComboCodigo->setFocus();
}

TFormIntroCartera::~TFormIntroCartera()
{
    // The details go before their masters.
    m_pgar->Close();
    m_ppri->Close();
    m_apol->Close();
    m_pol->Close();
}

// Builds the receipt panel. Its boxes are bound to m_dsAPol, so typing in them writes to the
// policy row and sets off the OnChange handlers that SeleccionaCartera installs. The two grids
// show the details of the same policy.
void TFormIntroCartera::construyePanel()
{
    PanelRecibo = new QGroupBox(QStringLiteral("Nuevo recibo"));
    auto *g = new QGridLayout(PanelRecibo);
    // par takes it by reference: setting it to 0, 2 or 4 moves the labels and boxes that follow to
    // the next pair of columns.
    int col = 0;
    auto par = [&](int fila, const QString &rotulo, QWidget *w) {
        auto *l = new QLabel(rotulo);
        l->setBuddy(w);
        g->addWidget(l, fila, col);
        g->addWidget(w, fila, col + 1);
    };
    auto importe = [&](const char *campo) {
        auto *e = new ui::DBEdit(m_dsAPol, QString::fromLatin1(campo));
        e->setAlignment(Qt::AlignRight);
        e->setMaximumWidth(110);
        CalculadoraConIntro(e);
        return e;
    };
    DBEditEfe = new ui::DBDateEdit(m_dsAPol, QStringLiteral("EfeRecibo"));
    DBEditVto = new ui::DBDateEdit(m_dsAPol, QStringLiteral("VtoRecibo"));
    DBEditRecCia = new ui::DBEdit(m_dsAPol, QStringLiteral("RecCia"));
    DBEditPrima = importe("Prima");
    DBEditBonifica = importe("Bonifica");
    DBEditImpuesto = importe("Impuesto");
    DBEditRecExt = importe("RecExt");
    DBEditConsorcio = importe("Consorcio");
    DBEditTotal = importe("Total");
    DBEditComision = importe("Comision");
    DBEditBon = new ui::DBEdit(m_dsAPol, QStringLiteral("Bon"));
    DBEditBon->setMaximumWidth(70);
    DBComboNBM = new ui::DBComboBox(m_dsAPol, QStringLiteral("NBM"));
    // The filter lets Escape clear the level, see eventFilter.
    DBComboNBM->installEventFilter(this);
    DBCheckAviCobro =
        new ui::DBCheckBox(QStringLiteral("Aviso de cobro"), m_dsAPol, QStringLiteral("AviCobro"));
    // Plain read-only boxes, not bound to a field: the commission shown here is a preview and is
    // not stored. CalculaComisionCompania fills them.
    EditComCia = new QLineEdit;
    EditPorCia = new QLineEdit;
    for (QLineEdit *e : {EditComCia, EditPorCia}) {
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
        e->setMaximumWidth(110);
    }
    par(0, QStringLiteral("Efecto"), DBEditEfe);
    par(1, QStringLiteral("Vto"), DBEditVto);
    par(2, QStringLiteral("Nº recibo Cía."), DBEditRecCia);
    par(3, QStringLiteral("Niv. B/M"), DBComboNBM);
    par(4, QStringLiteral("% B/M"), DBEditBon);
    g->addWidget(DBCheckAviCobro, 5, 1);
    col = 2;
    par(0, QStringLiteral("Prima &Neta"), DBEditPrima);
    par(1, QStringLiteral("Bonificación"), DBEditBonifica);
    par(2, QStringLiteral("Impuestos"), DBEditImpuesto);
    par(3, QStringLiteral("IPS/R.Ext."), DBEditRecExt);
    par(4, QStringLiteral("Consorcio"), DBEditConsorcio);
    par(5, QStringLiteral("Total"), DBEditTotal);
    col = 4;
    par(0, QStringLiteral("Co&misión"), DBEditComision);
    par(1, QStringLiteral("Comisión Cía"), EditComCia);
    g->addWidget(EditPorCia, 2, 5);

    Notebook = new QTabWidget;
    GridGar = new ui::DBGrid(m_dsPGar);
    GridGar->setColumns({{QStringLiteral("NomGarantia"), QStringLiteral("Garantía"), 220},
                         {QStringLiteral("Valor"), QStringLiteral("Valor"), 110}});
    GridPri = new ui::DBGrid(m_dsPPri);
    GridPri->setColumns({{QStringLiteral("NomPrima"), QStringLiteral("Prima"), 120},
                         {QStringLiteral("Importe"), QStringLiteral("Importe"), 80},
                         {QStringLiteral("Bonifica"), QStringLiteral("Bonifica"), 80}});
    // The guarantees' values and the items' amounts are typed in place.
    GridGar->setEditable(true, {QStringLiteral("NomGarantia")});
    GridPri->setEditable(true, {QStringLiteral("NomPrima")});
    Notebook->addTab(GridGar, QStringLiteral("&Garantías"));
    Notebook->addTab(GridPri, QStringLiteral("&Desglose de Prima"));
    Notebook->setMinimumHeight(120);
    Notebook->setMinimumWidth(300);
    g->addWidget(Notebook, 0, 6, 6, 1);
    g->setColumnStretch(6, 1);

    // Changes both amounts of an item in a dialog, as an alternative to typing in the grid.
    // EditaPrima does the writing, so totals and preview follow as usual.
    connect(GridPri, &ui::DBGrid::activated, this, [this] {
        if (m_ppri->IsEmpty())
            return;
        QDialog d(this);
        d.setWindowTitle(QStringLiteral("Desglose de Prima"));
        auto *f = new QFormLayout(&d);
        // Shows the amount with a decimal comma; LeeImporte reads the text back when the dialog is
        // accepted.
        auto texto = [this](const char *c) {
            return m_ppri->FieldByName(QString::fromLatin1(c))
                .AsMoney()
                .toString()
                .replace(QLatin1Char('.'), QLatin1Char(','));
        };
        auto *imp = new QLineEdit(texto("Importe"));
        auto *bon = new QLineEdit(texto("Bonifica"));
        f->addRow(QStringLiteral("Importe"), imp);
        f->addRow(QStringLiteral("Bonifica"), bon);
        auto *bb = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        f->addRow(bb);
        connect(bb, &QDialogButtonBox::accepted, &d, &QDialog::accept);
        connect(bb, &QDialogButtonBox::rejected, &d, &QDialog::reject);
        if (d.exec() != QDialog::Accepted)
            return;
        // Both amounts are read before anything is written, so one wrong figure leaves the item as
        // it was and does not start an edit of the policy.
        Money importe, bonifica;
        if (!LeeImporte(imp->text(), &importe) || !LeeImporte(bon->text(), &bonifica)) {
            ui::error(QStringLiteral("Importe incorrecto."), this);
            return;
        }
        EditaPrima(importe, bonifica);
    });
    // One dialog for adding a guarantee and for changing one. When changing, the guarantee is
    // fixed and just its value can be typed.
    auto dialogoGarantia = [this](bool nueva) {
        QDialog d(this);
        d.setWindowTitle(QStringLiteral("Garantía"));
        auto *f = new QFormLayout(&d);
        auto *combo = new QComboBox;
        for (const auto &r :
             DApp->Base()
                 .select(QStringLiteral("SELECT Codigo, Garantia FROM Garantia ORDER BY Garantia"))
                 .rows)
            combo->addItem(r.value(1).toString(), r.value(0).toInt());
        auto *valor = new QLineEdit;
        valor->setMaxLength(20);
        if (!nueva && !m_pgar->IsEmpty()) {
            combo->setCurrentIndex(
                combo->findData(m_pgar->FieldByName(QStringLiteral("Garantia")).AsInteger()));
            combo->setEnabled(false);
            valor->setText(m_pgar->FieldByName(QStringLiteral("Valor")).AsString());
        }
        f->addRow(QStringLiteral("Garantía"), combo);
        f->addRow(QStringLiteral("Valor"), valor);
        auto *bb = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        f->addRow(bb);
        connect(bb, &QDialogButtonBox::accepted, &d, &QDialog::accept);
        connect(bb, &QDialogButtonBox::rejected, &d, &QDialog::reject);
        // With an empty list of guarantees the current data reads as 0, which EditaGarantia
        // refuses for a new row.
        if (d.exec() == QDialog::Accepted)
            EditaGarantia(combo->currentData().toInt(), valor->text(), nueva);
    };
    // A policy with no guarantees has no row to change, so the dialog opens to add the first one.
    connect(GridGar, &ui::DBGrid::activated, this, [this, dialogoGarantia] {
        if (m_apol->Active() && !m_apol->IsEmpty())
            dialogoGarantia(m_pgar->IsEmpty());
    });
    GridGar->installEventFilter(this);
    GridGar->setProperty("insertaGarantia", true);
    // Kept in a member so that eventFilter can open the dialog for a new guarantee with the Insert
    // key.
    m_garantiaNueva = [dialogoGarantia] { dialogoGarantia(true); };

    // The parts that make up the total. SeleccionaCartera hooks the change of each one and
    // sumaTotal adds them up from this same list, so a part added here is covered in both places.
    for (const char *campo : {"Prima", "Bonifica", "Impuesto", "Consorcio", "RecExt"})
        m_camposTotal << QString::fromLatin1(campo);
}

// Fills the second box for the kind chosen and leaves it on code 0, which SeleccionaCartera takes
// as nothing chosen. Signals are blocked meanwhile, so the caller decides what happens to an open
// selection.
void TFormIntroCartera::cargaCombo()
{
    // The insurers, providers or products, each with its own pick list.
    const QSignalBlocker bloqueo(ComboCodigo);
    switch (ComboBoxCiaPro->currentIndex()) {
    case PorCompania:
        ComboCodigo->Configura(QStringLiteral("Compania"), QStringLiteral("Compania"),
                               [](int c) { return SeleccionaCompania(c); });
        break;
    case PorProveedor:
        ComboCodigo->Configura(QStringLiteral("Proveedo"), QStringLiteral("Proveedor"),
                               [](int c) { return SeleccionaProveedor(c); });
        break;
    default:
        ComboCodigo->Configura(QStringLiteral("Ramo"), QStringLiteral("Ramo"),
                               [](int c) { return SeleccionaProducto(c); });
    }
    ComboCodigo->PonCodigo(0);
}

// The list must match the conditions on show, so changing any of them closes it and the user has
// to select again.
void TFormIntroCartera::alCambiarCriterio()
{
    if (SeleccionAbierta())
        CierraSeleccion();
}

// The state of m_pol is the mark for the whole window: it is the first dataset opened and the last
// one closed.
bool TFormIntroCartera::SeleccionAbierta() const
{
    return m_pol->Active();
}

// Cancels any edit in progress without asking; a caller that may have changes worth keeping has to
// go through PreguntaGuardar first. It also runs when nothing is open, as at the start of each
// selection.
void TFormIntroCartera::CierraSeleccion()
{
    if (m_apol->Editing())
        m_apol->Cancel();
    // Details are closed before the tables that drive them, so they are not moved or read again on
    // the way.
    m_pgar->Close();
    m_ppri->Close();
    m_apol->Close();
    m_pol->Close();
    // These due dates complete the rows of the query just closed. The next selection reads the
    // stored dates afresh.
    m_vtoGuardado.clear();
    habilita();
    MuestraNumeroPolizas();
}

// Has to be called after each opening or closing, because it reads the state instead of being told
// it. Closing also empties the preview, which belongs to no policy any more.
void TFormIntroCartera::habilita()
{
    const bool abierta = SeleccionAbierta();
    for (QWidget *w : {static_cast<QWidget *>(PanelRecibo), static_cast<QWidget *>(ButtonAuto),
                       static_cast<QWidget *>(ButtonPol), static_cast<QWidget *>(ButtonRec),
                       static_cast<QWidget *>(ButtonImp), static_cast<QWidget *>(ButtonArch)})
        w->setEnabled(abierta);
    if (!abierta) {
        EditComCia->clear();
        EditPorCia->clear();
    }
}

// A column name cannot be passed as a query parameter, so it is taken from a fixed list by
// position. That list has to keep the order of the entries in ComboBoxOrd.
QString TFormIntroCartera::campoOrden() const
{
    static const char *const campos[] = {"Codigo", "Poliza",    "Tomador",
                                         "Ramo",   "EfeRecibo", "VtoRecibo"};
    return QStringLiteral("mas.") + QString::fromLatin1(campos[ComboBoxOrd->currentIndex()]);
}

// Checks the conditions, runs the query and opens the tables that depend on it. Returns the number
// of policies found, or 0 when a condition is wrong, the database fails or nothing matches; in
// those cases the selection is left closed.
int TFormIntroCartera::SeleccionaCartera()
{
    static const char *const faltan[] = {"Compañía no seleccionada.", "Proveedor no seleccionada.",
                                         "Producto no seleccionada."};
    // Both lists go by the position in ComboBoxCiaPro: the same index picks the message and the
    // column to compare.
    static const char *const campos[] = {"Compania", "Proveedor", "Ramo"};
    const int tipo = ComboBoxCiaPro->currentIndex();
    const int codigo = ComboCodigo->currentData().toInt();
    // Closed before the checks, so a wrong condition does not leave the previous list on show.
    CierraSeleccion();
    if (codigo == 0) {
        ui::error(QString::fromUtf8(faltan[tipo]), this);
        ComboCodigo->setFocus();
        return 0;
    }
    // A blank box gives an invalid date and is refused here. The same day in both boxes is
    // accepted, since both ends belong to the range.
    const QDate de = leeFecha(MaskEditFecDe), a = leeFecha(MaskEditFecA);
    if (!de.isValid() || !a.isValid() || de > a) {
        ui::error(QStringLiteral("Rango fechas de vto. incorrecto."), this);
        MaskEditFecDe->setFocus();
        return 0;
    }
    // The outer joins keep policies without an insured object or a client in the list. Rows with
    // ForPago 'U' are left out, and so are those where it is null, because a comparison with null
    // is not true in SQL.
    QStringList sql{
        QStringLiteral("SELECT mas.Codigo, mas.Poliza, mas.Sit, pat.MatRef, pat.Patrimonio, "
                       "mas.Clase, mas.ForPago,"),
        QStringLiteral("mas.Compania, mas.Ramo, mas.Proveedor, mas.Tomador, mas.CobCia, "
                       "mas.CobBan, mas.GenRec,"),
        QStringLiteral("mas.EfeRecibo, mas.VtoRecibo, mas.Total, cli.Cliente AS NomTomador"),
        QStringLiteral("FROM Poliza mas"),
        QStringLiteral("LEFT OUTER JOIN Patrimo pat ON pat.IDPatrimonio = mas.IDPatrimonio"),
        QStringLiteral("LEFT OUTER JOIN Cliente cli ON cli.Codigo = mas.Tomador"),
        QStringLiteral("WHERE mas.%1 = :Codigo").arg(QString::fromLatin1(campos[tipo])),
        QStringLiteral("AND mas.Sit = 'V'"),
        QStringLiteral("AND mas.ForPago <> 'U'"),
        QStringLiteral("AND mas.VtoRecibo >= :De"),
        QStringLiteral("AND mas.VtoRecibo <= :A")};
    // The condition is added only when the box is checked or unchecked. The parameters below are
    // set under the same test, because they exist only if their condition is in the text.
    if (CheckBoxCobCia->checkState() != Qt::PartiallyChecked)
        sql << QStringLiteral("AND mas.CobCia = :CobCia");
    if (CheckBoxCobBan->checkState() != Qt::PartiallyChecked)
        sql << QStringLiteral("AND mas.CobBan = :CobBan");
    // The code as second key gives a fixed order to policies with equal values, for example
    // several with the same due date.
    sql << QStringLiteral("ORDER BY ") + campoOrden() + QStringLiteral(", mas.Codigo");
    m_pol->SetSQL(sql.join(QLatin1Char('\n')));
    m_pol->ParamByName(QStringLiteral("Codigo")).SetAsInteger(codigo);
    m_pol->ParamByName(QStringLiteral("De")).SetAsDate(de);
    m_pol->ParamByName(QStringLiteral("A")).SetAsDate(a);
    if (CheckBoxCobCia->checkState() != Qt::PartiallyChecked)
        m_pol->ParamByName(QStringLiteral("CobCia"))
            .SetValue(CheckBoxCobCia->checkState() == Qt::Checked);
    if (CheckBoxCobBan->checkState() != Qt::PartiallyChecked)
        m_pol->ParamByName(QStringLiteral("CobBan"))
            .SetValue(CheckBoxCobBan->checkState() == Qt::Checked);
    // Opened from the query down to the details, since each table takes its rows from the one
    // before. If one fails, those already open are closed again.
    bool hecho = ui::guarded(this, [&] {
        m_pol->Open();
        m_apol->Open();
        m_ppri->Open();
        m_pgar->Open();
    });
    if (!hecho) {
        CierraSeleccion();
        return 0;
    }
    // Fields exist once open: the total follows its parts, the preview follows the policy.
    for (const QString &campo : m_camposTotal)
        m_apol->FieldByName(campo).OnChange = [this](db::Field &) { sumaTotal(); };
    // Comision and Total are inputs of the preview, and the due date counts too because it decides
    // the year of the policy and with it the percentage.
    for (const char *campo : {"Total", "Comision", "VtoRecibo"})
        m_apol->FieldByName(QString::fromLatin1(campo)).OnChange = [this](db::Field &) {
            CalculaComisionCompania();
        };
    // Changes just the text on show in the list; the field keeps its boolean value, which the
    // report reads for itself.
    for (const char *campo : {"CobCia", "CobBan"})
        m_pol->FieldByName(QString::fromLatin1(campo)).OnGetText = [](const db::Field &c) {
            return c.AsBoolean() ? QStringLiteral("Sí") : QStringLiteral("No");
        };
    const int n = m_pol->IsEmpty() ? 0 : m_pol->RecordCount();
    // An empty selection is not kept open, so the rest of the window can rely on an open one
    // having a policy.
    if (n == 0) {
        CierraSeleccion();
        ComboCodigo->setFocus();
        ui::error(QStringLiteral("No se han encontrado vtos."), this);
        return 0;
    }
    habilita();
    MuestraNumeroPolizas();
    // Prepares the level list and the preview for the first policy; later ones get theirs through
    // AfterScroll.
    cargaNiveles();
    CalculaComisionCompania();
    EditBus->setFocus();
    return n;
}

void TFormIntroCartera::MuestraNumeroPolizas()
{
    const int n = SeleccionAbierta() && !m_pol->IsEmpty() ? m_pol->RecordCount() : 0;
    if (n == 0)
        LabelNum->setText(QStringLiteral("No se han encontrado Pólizas"));
    else if (n == 1)
        LabelNum->setText(QStringLiteral("Encontrada 1 Póliza"));
    else
        LabelNum->setText(QStringLiteral("Encontradas %1 Pólizas").arg(n));
}

// True means that there is nothing to work on and that the user has already been told, so callers
// just return.
bool TFormIntroCartera::sinSeleccion()
{
    if (SeleccionAbierta() && !m_pol->IsEmpty())
        return false;
    ui::error(QStringLiteral("No se han encontrado Pólizas."), this);
    return true;
}

// Moves the list to the first policy that matches, and the policy table with it. Returns false,
// showing no message, when nothing matches, the text is empty or no selection is open.
bool TFormIntroCartera::BuscaPoliza(const QString &texto)
{
    if (!SeleccionAbierta() || texto.isEmpty())
        return false;
    bool hallada = false;
    const QString t = texto.trimmed();
    switch (ComboBoxBus->currentIndex()) {
    // The code must match in full. Text that is not a number turns into 0 in toInt.
    case 0:
        hallada = m_pol->Locate(QStringLiteral("Codigo"), t.toInt());
        break;
    case 1:
        // The start of the number is enough and case does not matter: "ab12" finds AB1234.
        hallada = m_pol->Locate(QStringLiteral("Poliza"), t,
                                db::LocateCaseInsensitive | db::LocatePartialKey);
        break;
    case 2: {
        // The client nearest to the name typed, then the first policy he holds.
        db::Table cli(&DApp->Base(), QStringLiteral("Cliente"));
        cli.SetLockRecords(false);
        cli.SetIndexFieldNames(QStringLiteral("Cliente"));
        cli.Open();
        if (!cli.IsEmpty()) {
            // The nearest client may hold no policy in this selection; the search then counts as
            // failed.
            cli.FindNearest({t});
            hallada = m_pol->Locate(QStringLiteral("Tomador"),
                                    cli.FieldByName(QStringLiteral("Codigo")).AsInteger());
        }
        break;
    }
    case 3:
        hallada = m_pol->Locate(QStringLiteral("MatRef"), t,
                                db::LocateCaseInsensitive | db::LocatePartialKey);
        break;
    case 4:
        // The risk shown in the selection is the insured object's description.
        hallada = m_pol->Locate(QStringLiteral("Patrimonio"), t,
                                db::LocateCaseInsensitive | db::LocatePartialKey);
        break;
    }
    // The box most likely to be filled in next for a renewed receipt takes the focus.
    if (hallada)
        DBEditRecCia->setFocus();
    return hallada;
}

// Makes sure the policy is in edit state before one of its details changes. With no policy it
// throws Abort, which stops the change in the detail that called it. Edit is skipped when already
// editing, so one edit moves the period once.
void TFormIntroCartera::editaPoliza()
{
    if (!m_apol->Active() || m_apol->IsEmpty())
        throw db::Abort{};
    if (!m_apol->Editing())
        m_apol->Edit();
}

// Fills in the next period when an edit starts: the old due date becomes the effective date, and
// the new due date is worked out from it and ForPago. These are field changes like any other, so
// cancelling the edit undoes them.
void TFormIntroCartera::renuevaPoliza()
{
    const QScopedValueRollback guarda(m_renovando, true);
    db::Field &vto = m_apol->FieldByName(QStringLiteral("VtoRecibo"));
    // Read before the due date is overwritten, because both new dates start from it.
    const QDate actual = vto.AsDate();
    const QString forPago = m_apol->FieldByName(QStringLiteral("ForPago")).AsString();
    m_apol->FieldByName(QStringLiteral("EfeRecibo")).SetAsDate(actual);
    // An empty ForPago is passed as a null character, since at(0) on an empty string is not
    // allowed.
    vto.SetAsDate(VencimientoRenovado(forPago.isEmpty() ? QChar() : forPago.at(0), actual));
    // Saved with the new period; the printed list shows an S for the policies that have it.
    m_apol->FieldByName(QStringLiteral("GenRec")).SetAsBoolean(true);
}

// Items of 100 and 50 with bonifica of -10 and 0 give a premium of 150 and a bonifica of -10.
// Writing these fields sets off sumaTotal through OnChange, so the total needs no step here.
void TFormIntroCartera::sumaDesglosePrima()
{
    if (!m_apol->Editing())
        return;
    m_apol->FieldByName(QStringLiteral("Prima"))
        .SetAsMoney(m_ppri->SumMoney(QStringLiteral("Importe")));
    m_apol->FieldByName(QStringLiteral("Bonifica"))
        .SetAsMoney(m_ppri->SumMoney(QStringLiteral("Bonifica")));
}

// Adds the parts again instead of applying a difference: 100 - 10 + 6 + 1 + 0 gives 97. A total
// typed by hand therefore stands until one of its parts changes. Total is not in the list itself,
// so writing it does not lead back here.
void TFormIntroCartera::sumaTotal()
{
    if (!m_apol->Editing())
        return;
    Money total;
    for (const QString &campo : m_camposTotal)
        total += m_apol->FieldByName(campo).AsMoney();
    m_apol->FieldByName(QStringLiteral("Total")).SetAsMoney(total);
    CalculaComisionCompania();
}

// Loads the levels of the product of the current policy. With no policy the previous list is left
// in place.
void TFormIntroCartera::cargaNiveles()
{
    if (!m_apol->Active() || m_apol->IsEmpty())
        return;
    const int ramo = m_apol->FieldByName(QStringLiteral("Ramo")).AsInteger();
    QStringList pares;
    // Each entry is text=code: level 3 with Com 10, Por 5 and code 27 becomes "3;10;5=27". The
    // four values go in one arg call, so a % sign inside one of them is not taken for a place
    // marker.
    for (const auto &r : DApp->Base()
                             .select(QStringLiteral("SELECT Codigo, Nivel, Com, Por FROM NBM "
                                                    "WHERE Ramo = :r ORDER BY Nivel"),
                                     {{QStringLiteral("r"), ramo}})
                             .rows)
        pares << QStringLiteral("%1;%2;%3=%4")
                     .arg(r.value(1).toString(), r.value(2).toString(), r.value(3).toString(),
                          r.value(0).toString());
    DBComboNBM->setNameValueItems(pares);
}

// Collects the figures of the current policy, its items and the percentages of its product, hands
// them to ComisionPreviaCartera and shows the result. It reads the amounts as they stand in the
// edit, so the preview also covers changes not yet saved.
void TFormIntroCartera::CalculaComisionCompania()
{
    // Leaves at once when a call is already running, or while an item is being typed, because the
    // loop below would move off that row. The old figures then stay on show; they are blanked just
    // when there is no policy.
    if (m_calculando || !m_apol->Active() || !m_ppri->Active() || m_apol->IsEmpty() ||
        m_ppri->Editing()) {
        if (!m_apol->Active() || m_apol->IsEmpty()) {
            EditComCia->clear();
            EditPorCia->clear();
        }
        return;
    }
    // Set for the rest of the method and put back on every way out, the early return included.
    const QScopedValueRollback guarda(m_calculando, true);
    auto dinero = [this](const char *c) {
        return m_apol->FieldByName(QString::fromLatin1(c)).AsMoney();
    };
    db::Database &b = DApp->Base();
    const int ramo = m_apol->FieldByName(QStringLiteral("Ramo")).AsInteger();
    const db::ResultSet prd =
        b.select(QStringLiteral("SELECT PNT, FijPol FROM Ramo WHERE Codigo = :r"),
                 {{QStringLiteral("r"), ramo}});
    // A product that is not found gives an empty pnt and no fixed amount, hence a base of zero.
    const QString pnt = prd.rows.isEmpty() ? QString() : prd.rows[0].value(0).toString();
    const Money fijo =
        prd.rows.isEmpty() ? Money() : Money::fromDouble(prd.rows[0].value(1).toDouble());
    QVector<ItemPrimaCartera> items;
    // The loop moves the cursor through the items, so the user's row is remembered and restored,
    // and the grid is kept still meanwhile.
    const auto marca = m_ppri->GetBookmark();
    m_ppri->DisableControls();
    for (m_ppri->First(); !m_ppri->Eof(); m_ppri->Next())
        items.push_back({m_ppri->FieldByName(QStringLiteral("Prima")).AsInteger(),
                         m_ppri->FieldByName(QStringLiteral("Importe")).AsMoney(),
                         m_ppri->FieldByName(QStringLiteral("Bonifica")).AsMoney()});
    if (marca.valid())
        m_ppri->GotoBookmark(marca);
    m_ppri->EnableControls();
    // The order of the rows matters: ComisionPreviaCartera uses the first one for a single item,
    // and the last one for an item whose type is not found.
    QVector<PorcentajesPrima> porcentajes;
    for (const auto &r : b.select(QStringLiteral("SELECT Prima, A1, A2, A3, A4, A5, A6, A7, A8 "
                                                 "FROM RamPri WHERE Ramo = :r ORDER BY Codigo"),
                                  {{QStringLiteral("r"), ramo}})
                             .rows) {
        PorcentajesPrima p;
        p.prima = r.value(0).toInt();
        // Columns 1 to 8 of the row, A1 to A8, go to positions 0 to 7; column 0 is the premium
        // type.
        for (int i = 0; i < 8; ++i)
            p.anos[i] = r.value(i + 1).toDouble();
        porcentajes.push_back(p);
    }
    // Counted up to the due date in the edit, so renewing the period can move the policy on to the
    // percentage of the next year.
    const int anualidad =
        AnualidadPoliza(m_apol->FieldByName(QStringLiteral("FecAlta")).AsDate(),
                        m_apol->FieldByName(QStringLiteral("VtoRecibo")).AsDate());
    const auto c = ComisionPreviaCartera(pnt, dinero("Prima"), dinero("Bonifica"), dinero("Total"),
                                         dinero("Comision"), fijo, anualidad, items, porcentajes);
    // The remembered text is cleared as well; otherwise the next key release would put the old
    // amount back in the box.
    if (!c) {
        EditComCia->clear();
        EditPorCia->clear();
        m_ultimoImporte.clear();
        return;
    }
    // Remembered for keyReleaseEvent, which writes it to the box again.
    m_ultimoImporte = FormateaImporte(c->importe);
    EditComCia->setText(m_ultimoImporte);
    // Two decimals with a comma: 12.5 is shown as 12,50%.
    EditPorCia->setText(
        QString::number(c->porcentaje, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')) +
        QLatin1Char('%'));
}

// Changes the current item. Edit puts the policy in edit state through BeforeEdit, and Post brings
// its sums up to date through AfterPost. The change stays in memory until Archiva. Returns false
// when there is no item or a step fails.
bool TFormIntroCartera::EditaPrima(Money importe, Money bonifica)
{
    if (!m_ppri->Active() || m_ppri->IsEmpty())
        return false;
    return ui::guarded(this, [&] {
        m_ppri->Edit();
        m_ppri->FieldByName(QStringLiteral("Importe")).SetAsMoney(importe);
        m_ppri->FieldByName(QStringLiteral("Bonifica")).SetAsMoney(bonifica);
        m_ppri->Post();
        // The preview depends on each item and not just on the sums: moving an amount from one
        // item to another with a different percentage changes the commission while the premium
        // stays the same.
        CalculaComisionCompania();
    });
}

// Adds a guarantee or changes the value of the current one; when changing, the garantia argument
// is not used. A new row needs a code other than 0. Either way the policy enters edit state first
// and the row waits in memory for Archiva.
bool TFormIntroCartera::EditaGarantia(int garantia, const QString &valor, bool nueva)
{
    if (!m_pgar->Active() || (!nueva && m_pgar->IsEmpty()) || (nueva && garantia == 0))
        return false;
    return ui::guarded(this, [&] {
        if (nueva) {
            m_pgar->Append();
            m_pgar->FieldByName(QStringLiteral("Garantia")).SetAsInteger(garantia);
        } else {
            m_pgar->Edit();
        }
        m_pgar->FieldByName(QStringLiteral("Valor")).SetAsString(valor);
        m_pgar->Post();
    });
}

// Saves the edited policy with its details. Returns true as well when a selection is open and
// there is nothing to save, so callers can go on; false means that there is no selection or that
// nothing was saved.
bool TFormIntroCartera::Archiva()
{
    if (!SeleccionAbierta() || !m_apol->Editing())
        return SeleccionAbierta();
    // The policy and its items and guarantees are written together; on an error the policy
    // stays in edit state with everything the user entered.
    const int codigo = m_apol->FieldByName(QStringLiteral("Codigo")).AsInteger();
    // The due date as this window last saw it stored: read by the selection, or saved here.
    const QDate leido =
        m_vtoGuardado.value(codigo, m_pol->FieldByName(QStringLiteral("VtoRecibo")).AsDate());
    // Tells the two failures apart. If another user has renewed the policy, this edit has lost its
    // basis and is cancelled below; after a database error it is kept so that the user can try
    // again.
    bool ajena = false;
    const bool hecho = ui::guarded(this, [&] {
        db::Transaction t(DApp->Base());
        // Renewed by another workstation since: its period is not moved twice.
        if (!TomaPolizaCartera(DApp->Base(), codigo, leido)) {
            // Leaving here skips the commit, so this transaction writes nothing.
            ajena = true;
            return;
        }
        // Taken while the record is still in edit state, to be remembered once the save is
        // complete.
        const QDate vto = m_apol->FieldByName(QStringLiteral("VtoRecibo")).AsDate();
        m_apol->Post();
        // The rows held in memory for the items and guarantees go out in the same transaction as
        // the policy, so none of them is stored without the others.
        db::Dataset::ApplyUpdates({m_ppri.get(), m_pgar.get()});
        t.commit();
        // The query still shows the date it read when opened. Without this note, a second save of
        // the same policy would compare with that old date and look like a renewal by someone
        // else. It is written after the commit, so a failed save leaves it alone.
        m_vtoGuardado.insert(codigo, vto);
    });
    // The lambda returns normally in the ajena case, so hecho alone would report success there.
    if (!ajena)
        return hecho;
    // Cancelling also drops the item and guarantee changes held in memory, through AfterCancel.
    m_apol->Cancel();
    ui::error(QStringLiteral("La póliza %1 ya la ha renovado otro usuario.").arg(codigo), this);
    return false;
}

// To be called before anything that would lose the edit. True means go on: nothing was pending, it
// was saved, or the user gave it up. False means stay: the user cancelled or the save failed.
bool TFormIntroCartera::PreguntaGuardar()
{
    if (!m_apol->Active() || !m_apol->Editing())
        return true;
    const int r = ui::message(ui::Icon::Question, TextoPreguntaGuardar(false),
                              ui::Yes | ui::No | ui::Cancel, this);
    // A save that fails counts as not answered, so the caller stops and the edit is still there.
    if (r == ui::Yes)
        return Archiva();
    if (r == ui::No) {
        m_apol->Cancel();
        return true;
    }
    return false;
}

// Renews the whole selection in one run after asking the user, then closes it. Returns how many
// policies were renewed, and 0 when the user backs out.
int TFormIntroCartera::IntroAuto()
{
    if (sinSeleccion())
        return 0;
    // Declared outside the block because the result is used after it. The block ends the job mark
    // and the hourglass before the closing message is shown.
    ResultadoCartera res;
    bool completo = false;
    {
        // Held from the question on: a close that comes with the answer waits for the job.
        const TrabajoEnCurso enCurso(this);
        if (!ui::confirm(QStringLiteral("Intro auto, es un proceso que genera automáticamente "
                                        "\r\nla renovación de todos los recibos para las "
                                        "pólizas de cartera."),
                         this))
            return 0;
        // The batch works on the database and not on the edit in this window, so a pending edit
        // has to be saved or given up first.
        if (!PreguntaGuardar())
            return 0;
        ui::HourglassGuard reloj;
        // The selection as read: a policy renewed by another workstation since then keeps
        // the period it was given there.
        QVector<PolizaCartera> seleccion;
        // Copies code, due date and ForPago of each policy before the batch starts, so it does not
        // depend on the cursor of the query. An empty ForPago goes as a null character.
        for (m_pol->First(); !m_pol->Eof(); m_pol->Next()) {
            const QString forPago = m_pol->FieldByName(QStringLiteral("ForPago")).AsString();
            seleccion.push_back({m_pol->FieldByName(QStringLiteral("Codigo")).AsInteger(),
                                 m_pol->FieldByName(QStringLiteral("VtoRecibo")).AsDate(),
                                 forPago.isEmpty() ? QChar() : forPago.at(0)});
        }
        // If the batch fails, completo stays false and no message of completion is shown.
        completo = ui::guarded(this, [&] { res = IntroAutoCartera(DApp->Base(), seleccion); });
    }
    if (m_apol->Active() && m_apol->Editing())
        m_apol->Cancel();
    // The due dates in the list are out of date after the batch, so the user has to select again.
    CierraSeleccion();
    if (completo) {
        QString texto = QStringLiteral(
            "Proceso terminado, ya puede ir a Generar recibos de producción y cartera.");
        // Added just when some policies were left alone, so that the count does not surprise the
        // user.
        if (res.ajenas > 0)
            texto += QStringLiteral("\nRenovadas en este puesto: %1. Las demás las renovó otro "
                                    "usuario.")
                         .arg(res.renovadas);
        ui::info(texto, this);
    }
    return res.renovadas;
}

void TFormIntroCartera::imprime()
{
    if (sinSeleccion())
        return;
    ImprimeIntroCartera(*this);
}

// Ignoring the event keeps the window and its edit open when the user cancels or the save fails.
// Otherwise the datasets are closed before the base class goes on with the closing.
void TFormIntroCartera::closeEvent(QCloseEvent *e)
{
    if (!PreguntaGuardar()) {
        e->ignore();
        return;
    }
    CierraSeleccion();
    QWidget::closeEvent(e);
}

// Puts the last computed commission back in its box after a key. The selection is tested too
// because closing it does not clear the remembered text.
void TFormIntroCartera::keyReleaseEvent(QKeyEvent *e)
{
    if (!m_ultimoImporte.isEmpty() && SeleccionAbierta())
        EditComCia->setText(m_ultimoImporte);
    QWidget::keyReleaseEvent(e);
}

// Watches three things: leaving a date box, moving to the list or search with an edit pending, and
// two keys in the panel. It returns true just for those keys, which go no further; all other
// events carry on to their control.
bool TFormIntroCartera::eventFilter(QObject *o, QEvent *e)
{
    // A due date that does not exist (31/02) is refused on leaving, as in the record windows.
    if ((o == MaskEditFecDe || o == MaskEditFecA) && SaleDelControl(e)) {
        auto *edit = static_cast<QLineEdit *>(o);
        const QString texto = TextoMascara(edit);
        QDate fecha;
        // A blank date may be left behind; SeleccionaCartera refuses it later, when it is needed.
        if (!texto.isEmpty() && !sys::parseDate(texto, &fecha)) {
            // Queued because the focus is still on its way to another control; set right now, it
            // would be overtaken by that change.
            QMetaObject::invokeMethod(
                edit, [edit] { edit->setFocus(); }, Qt::QueuedConnection);
            ui::error(QStringLiteral("'%1' no es una fecha válida.").arg(texto), this);
        }
        return false;
    }
    if (e->type() == QEvent::FocusIn) {
        // Leaving the edited policy for the list or the search asks to save it first.
        if ((o == GridPol || o == EditBus || o == ComboBoxBus) && m_apol->Active() &&
            m_apol->Editing() && !m_preguntando) {
            // The question is a window of its own, so closing it can give the focus back to the
            // same control and bring us here again. The flag stops a second question from opening
            // on top of the first.
            const QScopedValueRollback guarda(m_preguntando, true);
            if (!PreguntaGuardar()) {
                // The edit goes on, so the focus returns to the panel, or to the save button when
                // coming from the search. It is queued for the same reason as with the dates.
                QMetaObject::invokeMethod(
                    this,
                    [this, o] {
                        if (o == GridPol)
                            DBEditRecCia->setFocus();
                        else
                            ButtonArch->setFocus();
                    },
                    Qt::QueuedConnection);
            }
        }
        return false;
    }
    if (e->type() != QEvent::KeyPress)
        return false;
    auto *k = static_cast<QKeyEvent *>(e);
    // The key is used up even with no policy, so the grid does not try to insert a row by itself.
    if (o == GridGar && k->key() == Qt::Key_Insert) {
        if (m_apol->Active() && !m_apol->IsEmpty())
            m_garantiaNueva();
        return true;
    }
    // Empties the level. This counts as a change to the policy, so editaPoliza starts the edit and
    // renews the period if that has not happened yet.
    if (o == DBComboNBM && k->key() == Qt::Key_Escape) {
        if (m_apol->Active() && !m_apol->IsEmpty())
            ui::guarded(this, [&] {
                editaPoliza();
                m_apol->FieldByName(QStringLiteral("NBM")).Clear();
            });
        return true;
    }
    return false;
}

void VentanaIntroCartera()
{
    // Without a current host there is nowhere to place the window, and the call has no effect.
    if (!AnfitrionActual())
        return;
    AnfitrionActual()->AbreUnica(FormIntroCartera, [] { return new TFormIntroCartera; });
}

// ---------------------------------------------------------------------------------------

TQRIntroCarLis::TQRIntroCarLis(TFormIntroCartera &v)
    : m_filas(QStringList{"Codigo", "Poliza", "Producto", "Tomador", "MatRef", "Riesgo", "GenRec",
                          "Total"})
{
    name = QStringLiteral("TQRIntroCarLis");
    title = QStringLiteral("Listado introducir cartera");
    description = QStringList{QStringLiteral("Listado")};
    // The report prints from its own rows in memory, copied below from the selection, so printing
    // does not move the list. The names given to m_filas are those the detail columns ask for.
    setDataSet(&m_filas);

    db::Database &b = DApp->Base();
    // The query gives just the code of the product, so the names are read once for all rows.
    QHash<int, QString> productos;
    for (const auto &r : b.select(QStringLiteral("SELECT Codigo, Ramo FROM Ramo")).rows)
        productos.insert(r.value(0).toInt(), r.value(1).toString());
    Money suma;
    int n = 0;
    db::Query &pol = v.Pol();
    int compania = 0;
    if (pol.Active()) {
        // The window shares this query, so its current row is remembered and restored, and its
        // grid stays still during the loop.
        const auto marca = pol.GetBookmark();
        pol.DisableControls();
        for (pol.First(); !pol.Eof(); pol.Next()) {
            auto campo = [&](const char *c) { return pol.FieldByName(QString::fromLatin1(c)); };
            const Money total = campo("Total").AsMoney();
            // The first row supplies the insurer for the heading; when the window selects by
            // insurer, the code in its box takes its place below.
            if (n == 0)
                compania = campo("Compania").AsInteger();
            // The values have to follow the order of the names given to m_filas. The total goes in
            // as text, already formatted.
            m_filas.addRow({campo("Codigo").AsInteger(), campo("Poliza").AsString(),
                            productos.value(campo("Ramo").AsInteger()),
                            campo("NomTomador").AsString(), campo("MatRef").AsString(),
                            campo("Patrimonio").AsString(),
                            campo("GenRec").AsBoolean() ? QStringLiteral("S") : QString(),
                            FormateaImporte(total)});
            // Added from the amount itself and not from the formatted text.
            suma += total;
            ++n;
        }
        if (marca.valid())
            pol.GotoBookmark(marca);
        pol.EnableControls();
    }
    // The box is the surer source in this case, since it is the very condition of the selection.
    if (v.ComboBoxCiaPro->currentIndex() == TFormIntroCartera::PorCompania)
        compania = v.ComboCodigo->currentData().toInt();

    CabeceraInformeCia(*this, QStringLiteral("Vencimientos pólizas"));
    report::Band &ph = *band(report::BandType::PageHeader);
    const QString cia = b.scalar(QStringLiteral("SELECT Compania FROM Compania WHERE Codigo = :c"),
                                 {{QStringLiteral("c"), compania}})
                            .toString();
    // With code 0 the heading is left blank instead of showing a lone zero.
    ph.label(0, 26, 110, 4,
             compania == 0 ? QString() : QStringLiteral("%1 %2").arg(compania).arg(cia))
        .named(QStringLiteral("QRLabelCia"));
    report::Band &ch =
        addBand(report::BandType::ColumnHeader, 7, QStringLiteral("ColumnHeaderBand"));
    // One entry per column, used for both its title and its field, so the two stay lined up. x and
    // w are position and width in the units of the report; derecha aligns both to the right.
    struct Col
    {
        double x, w;
        const char *titulo, *campo;
        bool derecha;
    };
    // Columns may not overlap or pass the ruled lines: the last one starts at 172 and is 18 wide,
    // which ends at 190, the length of those lines.
    static const Col cols[] = {
        {0, 14, "Nº Prop.", "Codigo", true},     {16, 24, "Nº Póliza", "Poliza", false},
        {42, 28, "Producto", "Producto", false}, {72, 40, "Tomador", "Tomador", false},
        {114, 18, "Mat./Ref.", "MatRef", false}, {134, 30, "Riesgo", "Riesgo", false},
        {165, 6, "G.R.", "GenRec", false},       {172, 18, "Importe", "Total", true}};
    report::Band &d = addBand(report::BandType::Detail, 5, QStringLiteral("DetailBand"));
    for (const Col &c : cols) {
        auto &t = ch.label(c.x, 1, c.w, 5, QString::fromUtf8(c.titulo)).bold();
        auto &f = d.field(c.x, 0, c.w, 5, QString::fromLatin1(c.campo));
        if (c.derecha) {
            t.right();
            f.right();
        }
    }
    ch.hline(0, 6.5, 190);
    report::Band &s = addBand(report::BandType::Summary, 14, QStringLiteral("SummaryBand"));
    s.hline(0, 0.5, 190);
    s.label(0, 2, 40, 5, QStringLiteral("Vencimientos: %1").arg(n)).bold();
    s.label(120, 2, 20, 5, QStringLiteral("Total")).bold();
    // Formatted once, since the line below it is worked out from this same text.
    const QString importe = FormateaImporte(suma);
    s.label(140, 2, 50, 5, importe).bold().right();
    s.label(140, 7, 50, 5, FormateaContravalor(importe)).right();
    report::Band &pf = addBand(report::BandType::PageFooter, 6, QStringLiteral("PageFooterBand"));
    // The middle state gives an empty text, because the field was not a condition of the
    // selection.
    auto estado = [](const QCheckBox *c) {
        return c->checkState() == Qt::Checked     ? QStringLiteral("Si")
               : c->checkState() == Qt::Unchecked ? QStringLiteral("No")
                                                  : QString();
    };
    pf.label(0, 1, 70, 5,
             QStringLiteral("Fecha vto: ") + v.MaskEditFecDe->text() + QStringLiteral(" - ") +
                 v.MaskEditFecA->text());
    pf.label(80, 1, 50, 5, QStringLiteral("Cobro Cía.: ") + estado(v.CheckBoxCobCia));
    pf.label(135, 1, 55, 5, QStringLiteral("Cobro Banco: ") + estado(v.CheckBoxCobBan));
}

// Keeps a reference to the window, so it must not outlive it; ImprimeIntroCartera creates it as a
// local and runs it to the end.
TFormIntCarImprimir::TFormIntCarImprimir(TFormIntroCartera &v) : QDialog(&v), m_ventana(v)
{
    setWindowTitle(QStringLiteral("Introducir cartera · Imprimir"));
    auto *f = new QFormLayout(this);
    ComboBoxTip = new QComboBox;
    ComboBoxTip->addItem(QStringLiteral("Listado"));
    ComboBoxOrd = new QComboBox;
    // The entries are copied in the same order, so an index means the same in both boxes and can
    // be passed straight across.
    for (int i = 0; i < v.ComboBoxOrd->count(); ++i)
        ComboBoxOrd->addItem(v.ComboBoxOrd->itemText(i));
    // Set before the signal is connected below, so opening the dialog does not run the selection
    // again.
    ComboBoxOrd->setCurrentIndex(v.ComboBoxOrd->currentIndex());
    ComboBoxDis = new QComboBox;
    RellenaDestinos(ComboBoxDis);
    PideArchivoPdf = PideArchivoPdfDialogo;
    f->addRow(QStringLiteral("Tipo"), ComboBoxTip);
    f->addRow(QStringLiteral("Ordenar"), ComboBoxOrd);
    f->addRow(QStringLiteral("Impresora"), ComboBoxDis);
    auto *b = new QHBoxLayout;
    ButtonImp = new QPushButton(QStringLiteral("&Impr."));
    ButtonPrev = new QPushButton(QStringLiteral("Pre&v."));
    ButtonCerrar = new QPushButton(QStringLiteral("&Cerrar"));
    b->addWidget(ButtonImp);
    b->addWidget(ButtonPrev);
    b->addStretch();
    b->addWidget(ButtonCerrar);
    f->addRow(b);
    // The order is the window's: changing it here selects again in the new order.
    connect(ComboBoxOrd, &QComboBox::currentIndexChanged, this,
            [this](int i) { m_ventana.ComboBoxOrd->setCurrentIndex(i); });
    // The dialog closes after printing only if it worked; a preview leaves it open, so the user
    // can still print or change the order.
    connect(ButtonImp, &QPushButton::clicked, this, [this] {
        if (Ejecuta(false))
            accept();
    });
    connect(ButtonPrev, &QPushButton::clicked, this, [this] { Ejecuta(true); });
    connect(ButtonCerrar, &QPushButton::clicked, this, &QDialog::reject);
}

// Builds the report afresh each time, so it follows the order chosen last. The selection is tested
// again because changing the order runs the query anew, and that can end with nothing open; the
// result is then false.
bool TFormIntCarImprimir::Ejecuta(bool previsualizar)
{
    if (!m_ventana.SeleccionAbierta())
        return false;
    TQRIntroCarLis informe(m_ventana);
    return ImprimeInforme(this, informe, previsualizar, ComboBoxDis, PideArchivoPdf, [] {});
}

void ImprimeIntroCartera(TFormIntroCartera &ventana)
{
    TFormIntCarImprimir d(ventana);
    ui::EjecutaModal(d);
}

namespace {
// A static object, so the action is registered while the program starts, before anyone asks for it
// by name.
RegistroAccion regAccion("ActionCartera", [](TAnfitrion &) { VentanaIntroCartera(); });
} // namespace
