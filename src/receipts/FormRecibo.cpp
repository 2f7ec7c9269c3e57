/*
 * Implements the receipt window: header, commission sides, related lists, premium breakdown, tasks
 * and the accounting entries that go with saving and deleting. Construye builds the controls first
 * and then hangs validation and calculation handlers on the fields of Mas, so one changed amount
 * runs on to the total and from there to the commissions. Queued refreshes bring the controls into
 * line afterwards. Saving checks the rules and opens the accounting year before the transaction,
 * writes the entries inside it and offers changes to the policy after it. Other modules plug in
 * through services registered by action name.
 */
#include "receipts/FormRecibo.h"
#include "receipts/QRRec.h"

#include "accounting/core/DCnt.h"
#include "core/Acciones.h"
#include "core/Anfitrion.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Fechas.h"
#include "core/Moneda.h"
#include "core/Permisos.h"
#include "core/Registros.h"
#include "core/Rejilla.h"
#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "platform/db/LookupField.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/Action.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/FieldRow.h"
#include "platform/ui/HourglassGuard.h"
#include "receipts/FormDlgPolLisRecibo.h"
#include "receipts/MotorRecibo.h"
#include "receipts/Recibo.h"
#include "receipts/RecibosPoliza.h"
#include "ui/DespachoTablas.h"
#include "ui/FormLisBusca.h"
#include "ui/FrameDBEditLU.h"
#include "ui/FrameDBLookupComboBox.h"
#include "ui/ListaTareas.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// The permission area of receipts: the registry openers, creaDe and the action that changes a bank
// charge's state use it, the last two with their own permission bit.
constexpr int kArea = 35;
// The link type under which documents belong to a receipt. Relaciones filters the shared document
// table by it, and the digitizing action passes the same number, so the two must agree.
constexpr int kEnlaceDocumento = 9;
constexpr int kEnlaceTarea = 2;

// Takes a const dataset yet returns a field that can be written, so both the reading helpers and
// the writing ones go through here. Names are read as Latin-1, so a field name with accents in a
// UTF-8 source would not match.
db::Field &campo(const db::Dataset &ds, const char *c)
{
    return ds.FieldByName(QString::fromLatin1(c));
}

int entero(const db::Dataset &ds, const char *c)
{
    return campo(ds, c).AsInteger();
}

QString texto(const db::Dataset &ds, const char *c)
{
    return campo(ds, c).AsString();
}

Money dinero(const db::Dataset &ds, const char *c)
{
    return campo(ds, c).AsMoney();
}

// Gathers what the generic record window needs to behave as a receipt window: table, naming field,
// messages, permission area, link type and hints. The hints are keyed by the object name of the
// action they describe.
ParametrosRegistro parametros()
{
    ParametrosRegistro p;
    p.raiz = QStringLiteral("FormRecibo");
    p.entidad = QStringLiteral("Recibo");
    p.tabla = QStringLiteral("Recibo");
    p.campoNombre = QStringLiteral("RecCia");
    p.titulo = QStringLiteral("Recibo");
    p.masculino = true;
    p.area = kArea;
    p.noExiste = QStringLiteral("Recibo no existe");
    p.noExisteModal = QStringLiteral("Recibo no existe");
    // Introduces the tables found by Relaciones, whose texts start with a bullet so that they read
    // as a list below this sentence.
    p.cabeceraBorrado = QStringLiteral(
        "Operación cancelada. El recibo seleccionado está relacionado con registros en:");
    p.preguntaBorrar = QStringLiteral("¿Eliminar Recibo?");
    p.avisoBorrado = QStringLiteral("Recibo eliminado.");
    p.ayuda = QStringLiteral("recibos");
    p.entidadErrores = QStringLiteral("Recibo");
    p.enlaceDocumento = kEnlaceDocumento;
    p.areaDocumentos = 122;
    p.camposComunicado = {QStringLiteral("Rec")};
    p.tituloDocumentos = QStringLiteral("&5 Archivex");
    p.tituloComunicados = QStringLiteral("&6 Comunicados");
    p.pistas = {
        {QStringLiteral("ActionNuevo"), QStringLiteral("Alta nuevo recibo")},
        {QStringLiteral("ActionGuardar"), QStringLiteral("Guardar información de recibo")},
        {QStringLiteral("ActionGuardarCerrar"),
         QStringLiteral("Guardar información y cerrar ventana de recibo")},
        {QStringLiteral("ActionCancelar"), QStringLiteral("Cancelar cambios realizados en recibo")},
        {QStringLiteral("ActionEliminar"), QStringLiteral("Eliminar recibo")},
        {QStringLiteral("ActionActualizar"), QStringLiteral("Actualizar información de recibo")},
        {QStringLiteral("ActionImprimir"), QStringLiteral("Imprimir recibo")},
        {QStringLiteral("ActionEnviar"), QStringLiteral("Enviar documento combinado con recibo")},
        {QStringLiteral("ActionEnviarCorreo"), QStringLiteral("Enviar correo electrónico")},
        {QStringLiteral("ActionEnviarSMS"), QStringLiteral("Enviar mensaje SMS a móvil")},
        {QStringLiteral("ActionCerrar"), QStringLiteral("Cerrar ventana recibo")},
        {QStringLiteral("ActionAyuda"), QStringLiteral("Ayuda recibos")},
    };
    return p;
}

// The factory handed to the modal and the non-modal opener alike. AbreModal lets the window open
// another receipt by code without knowing the opener functions.
TFormRegistro *creaRecibo()
{
    auto *f = new TFormRecibo;
    f->AbreModal = [](const QVariant &codigo) { AbreRecibo(codigo.toInt()); };
    return f;
}

// A local static is built on first use. Services are registered by static objects in other
// modules, whose start-up order is undefined, so a plain global table might not exist yet when the
// first one registers.
QHash<QString, ServicioRecibo> &servicios()
{
    static QHash<QString, ServicioRecibo> h;
    return h;
}

// Text of the calculated Liquida column. Any Liq other than 0 counts as settled, and both answers
// fit the two characters that the column is declared with.
QString liquida(const db::Dataset &ds)
{
    return entero(ds, "Liq") != 0 ? QStringLiteral("Sí") : QStringLiteral("No");
}

// One settled side is enough: a receipt pending with the collector but settled with the insurer is
// already closed to changes. AntesDeEditar and the premium rows both rely on it.
bool liquidado(const db::Dataset &ds)
{
    for (const char *c : {"SitA", "SitS", "SitC"})
        if (SituacionLiquidada(texto(ds, c)))
            return true;
    return false;
}

const QString kAyudaGrid = QStringLiteral(
    "Haga clic derecho con ratón o pulse tecla de menú contextual para más opciones.");

} // namespace

// ---- services -----------------------------------------------------------------------------

void RegistraServicioRecibo(const QString &accion, ServicioRecibo servicio)
{
    // Registering a second service under the same action name replaces the first.
    servicios().insert(accion, std::move(servicio));
}

// Gives an empty service when the name is not registered, so callers test the result before using
// it.
ServicioRecibo ServicioDeRecibo(const QString &accion)
{
    return servicios().value(accion);
}

// Lets a module register a service by defining a static object. That has to happen before a
// receipt window is built, because the window decides then which actions have an effect.
RegistroServicioRecibo::RegistroServicioRecibo(const char *accion, ServicioRecibo servicio)
{
    RegistraServicioRecibo(QString::fromLatin1(accion), std::move(servicio));
}

// ---- the window ---------------------------------------------------------------------------

TFormRecibo::TFormRecibo(QWidget *parent) : TFormRegistro(parametros(), parent) {}

// Signals are silenced first because closing the queries and the premium table would otherwise run
// handlers of this window while it is being taken apart.
TFormRecibo::~TFormRecibo()
{
    for (db::DataSource *s : findChildren<db::DataSource *>())
        s->blockSignals(true);
    qEnt.reset();
    qRem.reset();
    qAnt.reset();
    if (RPri && RPri->Active())
        RPri->Close();
    if (Tareas)
        Tareas->Cierra();
    // Matches the increment in Construye, so the count of open accounting windows returns to what
    // it was.
    if (DCnt)
        --DCnt->VentanasContables;
}

db::Database &TFormRecibo::base() const
{
    return *Mas->database();
}

// A charge date before 1 January 2001 is replaced by the effect date: 31/12/2000 with effect
// 15/01/2001 gives 15/01/2001, while 01/01/2001 is kept. An empty charge date is returned empty,
// not replaced.
QDate TFormRecibo::FechaAsiento(const QDate &fecCargo, const QDate &efecto)
{
    return fecCargo.isValid() && fecCargo < QDate(2001, 1, 1) ? efecto : fecCargo;
}

QDate TFormRecibo::FechaAsiento() const
{
    return FechaAsiento(campo(*Mas, "FecCargo").AsDate(), campo(*Mas, "Efecto").AsDate());
}

// Runs in a fixed order: calculated fields, header, tabs, actions, then field rules and signal
// connections. The rules look controls up by field name, so the controls must already be there.
void TFormRecibo::Construye()
{
    setObjectName(QStringLiteral("FormRecibo"));
    resize(1180, 780);
    if (DCnt)
        ++DCnt->VentanasContables;
    Mas->AddCalcField({QStringLiteral("lPol"), db::FieldType::String, 20});
    // The policy number is read once per policy, not on every change of a field.
    Mas->OnCalcFields = [leido = -1, numero = QString()](db::Dataset &ds) mutable {
        const int poliza = entero(ds, "Poliza");
        // The cached code starts at -1, which makes even a receipt with policy 0 count as new the
        // first time. Policy 0 gives an empty number without a lookup.
        if (poliza != leido) {
            leido = poliza;
            numero = poliza == 0 ? QString()
                                 : LeeTexto(QStringLiteral("Poliza"), QStringLiteral("Codigo"),
                                            poliza, QStringLiteral("Poliza"));
        }
        campo(ds, "lPol").SetAsString(numero);
    };
    AnadeCamposCalculadosRecibo(*Mas);

    ConstruyeCabecera();

    // The tabs on the left, notes and tasks on the right.
    // Narrow enough that the window fits the default size with the navigation bar open;
    // the splitter gives it more room.
    PestanasConNotas(QStringLiteral("Nota"), ConstruyeTareas(), 180);

    ConstruyeComisiones();
    ConstruyeListas();
    AgregaPestanasEnlace();
    ConstruyePrimas();
    ConstruyeAcciones();
    ReglasDeCampos();
    // Has to follow ConstruyeComisiones: the handlers for typed values are connected through the
    // Edits map, and an edit missing from it is passed over without a message.
    ReglasDeCalculo();

    connect(dsMas, &db::DataSource::stateChanged, this, &TFormRecibo::CambioDeEstado);
    connect(dsMas, &db::DataSource::dataChanged, this, &TFormRecibo::Habilita);
    // A change of a field shows in the controls once its handlers have run, once for all.
    connect(dsMas, &db::DataSource::fieldChanged, this, [this] {
        // One typed premium can change the total and several commission fields. The first change
        // queues the refresh and the following ones find it pending, so Habilita, which reads the
        // database for the collector, runs once.
        if (m_habilitaPendiente)
            return;
        m_habilitaPendiente = true;
        // Queued with the window as context, so the call is dropped if the window is destroyed
        // before the event loop reaches it.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before the refresh, so that a change made during Habilita can queue
                // another one.
                m_habilitaPendiente = false;
                Habilita();
            },
            Qt::QueuedConnection);
    });
    // Lists are read when their tab is shown, not when the receipt loads. AbreLista ignores the
    // pages that have no query; after it the focus goes to the page's grid or first edit.
    connect(PageControlDet, &QTabWidget::currentChanged, this, [this](int i) {
        QWidget *p = PageControlDet->widget(i);
        AbreLista(p);
        if (p == TabSheetComision) {
            if (auto *e = Edits.value(QStringLiteral("PorA")))
                e->setFocus();
        } else if (p == TabSheetEntrega)
            DBGridEnt->setFocus();
        else if (p == TabSheetRemesa)
            DBGridRem->setFocus();
        else if (p == TabSheetAnticipo)
            DBGridAnt->setFocus();
        else if (p == TabSheetPrima)
            DBGridPri->setFocus();
    });
}

// Lays the header out in bands, each with its own grid. The data controls bind to dsMas, so a
// value written by the calculation handlers reaches the screen without code here.
void TFormRecibo::ConstruyeCabecera()
{
    Cabecera()->setObjectName(QStringLiteral("PanelRec"));
    auto banda = [this] { return BandaCabecera(); };
    auto *src = dsMas;
    // Files each edit under its field name in Edits, the map that the calculation rules and
    // HabilitaLados use to find it.
    auto edit = [&](const char *c, QWidget *padre, int ancho = 0) {
        auto *e = EditCampo(QString::fromLatin1(c), padre, ancho);
        Edits.insert(QString::fromLatin1(c), e);
        return e;
    };
    // Labels come in as UTF-8 because they carry accents; control, table and field names are plain
    // and read as Latin-1.
    auto combo = [&](const char *nombre, const char *c, const char *etiqueta, const char *tabla,
                     const char *clave, QStringList campos, QStringList columnas, QWidget *padre) {
        return ComboCampo(QString::fromLatin1(nombre), QString::fromLatin1(c),
                          QString::fromUtf8(etiqueta), QString::fromLatin1(tabla),
                          QString::fromLatin1(clave), campos, columnas, padre);
    };

    // Receipt, policy, insurer and product.
    QGridLayout *g = banda();
    QWidget *w = g->parentWidget();
    EditCodigo = edit("Codigo", w, 80);
    ui::addFieldAbove(g, 0, 0, QStringLiteral("Nº recibo"), EditCodigo);
    auto *lPol = edit("lPol", w, 150);
    lPol->setFieldReadOnly(true);
    ui::addFieldAbove(g, 0, 1, QStringLiteral("Nº póliza compañía"), lPol);
    auto *poliza = edit("Poliza", w, 80);
    poliza->setFieldReadOnly(true);
    ui::addFieldAbove(g, 0, 2, QStringLiteral("Nº contrato"), poliza);
    DBEditRecCia = edit("RecCia", w, 150);
    ui::addFieldAbove(g, 0, 3, QStringLiteral("Nº recibo compañía"), DBEditRecCia);
    FrameCompania = combo("FrameCompania", "Compania", "Compañía", "Compania", "Codigo",
                          {"Compania", "Codigo", "Cif"}, {"Compania", "Codigo", "Cif"}, w);
    // The insurer is shown but cannot be changed here, as with the policy that the receipt belongs
    // to.
    FrameCompania->SoloLectura(true);
    g->addWidget(FrameCompania, 0, 4, 2, 1);
    // Compania, Tipo and Estado are in the field list although they are not shown as columns,
    // because the filter that CargaFiltros sets on this combo names them.
    FrameRamo =
        combo("FrameRamo", "Ramo", "Producto", "Ramo", "Codigo",
              {"Ramo", "Grupo", "Compania", "Tipo", "Estado", "Codigo"}, {"Ramo", "Grupo"}, w);
    g->addWidget(FrameRamo, 0, 5, 2, 1);
    g->setColumnStretch(4, 1);
    g->setColumnStretch(5, 1);

    // Parties and how it is collected.
    g = banda();
    w = g->parentWidget();
    FrameTomador = new TFrameDBEditLU(w);
    FrameTomador->setObjectName(QStringLiteral("FrameTomador"));
    FrameTomador->Configura(
        QStringLiteral("Tomador"), QStringLiteral("Cliente"), QStringLiteral("Tomador"),
        QStringLiteral("Codigo"), QStringLiteral("Cliente"),
        {QStringLiteral("Cliente"), QStringLiteral("Nif"), QStringLiteral("Codigo")}, src, true, 0);
    g->addWidget(FrameTomador, 0, 0, 2, 1);
    const QStringList camposSub{"Subagente", "Codigo", "Nif", "Estado"};
    const QStringList columnasSub{"Subagente", "Codigo", "Nif"};
    FrameSubAgente = combo("FrameSubAgente", "SubAgente", "Subagente", "Subagent", "Codigo",
                           camposSub, columnasSub, w);
    g->addWidget(FrameSubAgente, 0, 1, 2, 1);
    // Collectors are looked up in the same table as sub-agents, so equal codes in the two fields
    // mean the same person. The collector's commission depends on that comparison.
    FrameCobrador = combo("FrameCobrador", "Cobrador", "Cobrador", "Subagent", "Codigo", camposSub,
                          columnasSub, w);
    g->addWidget(FrameCobrador, 0, 2, 2, 1);
    // This box and the bank box stand in for a collector: ticking either one empties the
    // collector, and choosing a collector clears both through the rules in ReglasDeCalculo.
    CheckCobCia =
        new ui::DBCheckBox(QStringLiteral("Cobro cía."), src, QStringLiteral("CobCia"), w);
    CheckCobCia->setObjectName(QStringLiteral("DBCheckBoxCobCia"));
    g->addWidget(CheckCobCia, 0, 3);
    CheckCobBan =
        new ui::DBCheckBox(QStringLiteral("Cobro remesa banco"), src, QStringLiteral("CobBan"), w);
    CheckCobBan->setObjectName(QStringLiteral("DBCheckBoxCobBan"));
    g->addWidget(CheckCobBan, 1, 3);
    for (int c = 0; c < 3; ++c)
        g->setColumnStretch(c, 1);

    g = banda();
    w = g->parentWidget();
    FrameInspector = combo("FrameInspector", "Inspector", "Inspector", "tblInspector",
                           "IDInspector", {"Inspector", "IDInspector", "Nif", "Estado"},
                           {"Inspector", "IDInspector", "Nif"}, w);
    g->addWidget(FrameInspector, 0, 0);
    FrameProveedor =
        combo("FrameProveedor", "Proveedor", "Proveedor", "Proveedo", "Codigo",
              {"Proveedor", "Codigo", "Nif", "Estado"}, {"Proveedor", "Codigo", "Nif"}, w);
    g->addWidget(FrameProveedor, 0, 1);
    g->setColumnStretch(0, 1);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(2, 1);

    // Billing, dates and cancellation.
    g = banda();
    w = g->parentWidget();
    ComboTipRec = new ui::DBComboBox(src, QStringLiteral("TipRec"), w);
    ComboTipRec->setObjectName(QStringLiteral("DBComboBoxTipRec"));
    ComboTipRec->setNameValueItems(ItemsTipRec());
    ComboTipRec->setToolTip(QStringLiteral("(P) Producción, (C) Cartera, (S) Suplemento y (E) "
                                           "Extorno"));
    ui::addFieldAbove(g, 0, 0, QStringLiteral("Facturación"), ComboTipRec);
    DateFecCargo = new ui::DBDateEdit(src, QStringLiteral("FecCargo"), w);
    DateFecCargo->setObjectName(QStringLiteral("DBDateEditFecCargo"));
    ui::addFieldAbove(g, 0, 1, QStringLiteral("F. Cargo"), DateFecCargo);
    ComboForPago = new ui::DBComboBox(src, QStringLiteral("ForPago"), w);
    ComboForPago->setObjectName(QStringLiteral("DBComboBoxForPago"));
    ComboForPago->setNameValueItems(ItemsForPago());
    ui::addFieldAbove(g, 0, 2, QStringLiteral("Pago"), ComboForPago);
    DateEfecto = new ui::DBDateEdit(src, QStringLiteral("Efecto"), w);
    DateEfecto->setObjectName(QStringLiteral("DBDateEditEfecto"));
    ui::addFieldAbove(g, 0, 3, QStringLiteral("Efecto"), DateEfecto);
    DateVto = new ui::DBDateEdit(src, QStringLiteral("Vto"), w);
    DateVto->setObjectName(QStringLiteral("DBDateEditVto"));
    ui::addFieldAbove(g, 0, 4, QStringLiteral("Vto"), DateVto);
    ComboMotivoAnula = new ui::DBComboBox(src, QStringLiteral("MotivoAnula"), w);
    ComboMotivoAnula->setObjectName(QStringLiteral("FrameMotivoAnula"));
    ComboMotivoAnula->setNameValueItems(ItemsMotivoAnula());
    // The label is kept, like the one of the next field, because Habilita hides it together with
    // its control when the receipt is not cancelled.
    LabelMotivoAnula =
        ui::addFieldAbove(g, 0, 5, QStringLiteral("Motivo anulación"), ComboMotivoAnula);
    EditDetalleAnula = edit("DetalleAnula", w);
    LabelDetalleAnula =
        ui::addFieldAbove(g, 0, 6, QStringLiteral("Detalle anulación"), EditDetalleAnula);
    g->setColumnStretch(6, 1);

    // Amounts.
    g = banda();
    w = g->parentWidget();
    DBEditPrima = edit("Prima", w, 100);
    ui::addFieldAbove(g, 0, 0, QStringLiteral("Prim Net/Bru"), DBEditPrima);
    // The bonus level and its value share one grid cell, so they need a container of their own
    // under a single label.
    auto *nbm = new QWidget(w);
    auto *ln = new QHBoxLayout(nbm);
    ln->setContentsMargins(0, 0, 0, 0);
    ln->setSpacing(2);
    ComboNBM = new ui::DBComboBox(src, QStringLiteral("NBM"), nbm);
    ComboNBM->setObjectName(QStringLiteral("DBComboBoxNBM"));
    ComboNBM->setMinimumContentsLength(4);
    ln->addWidget(ComboNBM);
    ln->addWidget(edit("Bon", nbm, 50));
    ui::addFieldAbove(g, 0, 1, QStringLiteral("Niv. B/M"), nbm);
    DBEditBonifica = edit("Bonifica", w, 100);
    ui::addFieldAbove(g, 0, 2, QStringLiteral("Bonificación"), DBEditBonifica);
    auto *neta = edit("PrimaNeta", w, 100);
    neta->setFieldReadOnly(true);
    ui::addFieldAbove(g, 0, 3, QStringLiteral("Prima neta"), neta);
    ui::addFieldAbove(g, 0, 4, QStringLiteral("Consorcio"), edit("Consorcio", w, 100));
    ui::addFieldAbove(g, 0, 5, QStringLiteral("Impuestos"), edit("Impuesto", w, 100));
    ui::addFieldAbove(g, 0, 6, QStringLiteral("IPS / R.E."), edit("RecExt", w, 100));
    // The total can be typed as well as calculated. Either way its change handler recalculates the
    // commissions, but a typed total leaves the premium, taxes and surcharges as they are.
    DBEditTotal = edit("Total", w, 110);
    ui::addFieldAbove(g, 0, 7, QStringLiteral("T O T A L"), DBEditTotal);
    auto *cobrado = edit("SumaCobrado", w, 100);
    cobrado->setFieldReadOnly(true);
    ui::addFieldAbove(g, 0, 8, QStringLiteral("Cobrado"), cobrado);
    auto *saldo = edit("Saldo", w, 100);
    saldo->setFieldReadOnly(true);
    ui::addFieldAbove(g, 0, 9, QStringLiteral("Saldo"), saldo);
    g->setColumnStretch(10, 1);
}

// Builds the three commission sides in one grid from a single loop, then a column with the
// payments, advances and bank collections.
void TFormRecibo::ConstruyeComisiones()
{
    TabSheetComision = new QWidget;
    TabSheetComision->setObjectName(QStringLiteral("TabSheetComision"));
    auto *h = new QHBoxLayout(TabSheetComision);
    auto *lados = new QWidget(TabSheetComision);
    auto *g = new QGridLayout(lados);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(6);
    auto *src = dsMas;
    // The field name yields both the object name and the key in Edits, so a side's controls can be
    // reached by joining a prefix and the side's letter.
    auto edit = [&](const QString &c, bool soloLectura = false) {
        auto *e = new ui::DBEdit(src, c, lados);
        e->setObjectName(QStringLiteral("DBEdit") + c);
        e->setMaximumWidth(100);
        e->setFieldReadOnly(soloLectura);
        Edits.insert(c, e);
        return e;
    };
    const char *const filas[] = {"Comisión de", "%/Comisión", "%/Retención", "Comis. neta",
                                 "Líquido",     "Situación",  "Liquidación"};
    for (int i = 0; i < 7; ++i)
        g->addWidget(new QLabel(QString::fromUtf8(filas[i]), lados), i + 1, 0);
    const char *const titulos[] = {"Compañía", "Colaborador", "Cobrador"};
    const QString lado[] = {QStringLiteral("A"), QStringLiteral("S"), QStringLiteral("C")};
    for (int s = 0; s < 3; ++s) {
        // Every side takes two columns, rate on the left and amount on the right, after the row
        // labels in column 0: the insurer starts at 1, the sub-agent at 3 and the collector at 5.
        const int c = 1 + 2 * s;
        auto *t = new QLabel(
            QStringLiteral("<b>") + QString::fromUtf8(titulos[s]) + QStringLiteral("</b>"), lados);
        t->setAlignment(Qt::AlignCenter);
        g->addWidget(t, 0, c, 1, 2);
        if (s == 0) {
            ComboCA = new ui::DBComboBox(src, QStringLiteral("CA"), lados);
            ComboCA->setObjectName(QStringLiteral("DBComboBoxCA"));
            ComboCA->setNameValueItems(ItemsBaseComA());
            ComboCA->setToolTip(QStringLiteral("(P) Prima, (N) Prima Neta y (T) Prima Total"));
            g->addWidget(ComboCA, 1, c, 1, 2);
        } else if (s == 1) {
            ComboCS = new ui::DBComboBox(src, QStringLiteral("CS"), lados);
            ComboCS->setObjectName(QStringLiteral("DBComboBoxCS"));
            ComboCS->setNameValueItems(ItemsBaseComS());
            ComboCS->setToolTip(
                QStringLiteral("(P) Prima, (N) Prima Neta, (T) Prima Total y (C) Comisión"));
            g->addWidget(ComboCS, 1, c, 1, 2);
        } else {
            // The collector has no choice of base: his commission is calculated on the receipt's
            // total, so a fixed caption stands where the others have a combo.
            g->addWidget(new QLabel(QStringLiteral("Total"), lados), 1, c, 1, 2);
        }
        g->addWidget(edit(QStringLiteral("Por") + lado[s]), 2, c);
        g->addWidget(edit(QStringLiteral("Com") + lado[s]), 2, c + 1);
        g->addWidget(edit(QStringLiteral("Ret") + lado[s]), 3, c);
        g->addWidget(edit(QStringLiteral("IR") + lado[s]), 3, c + 1);
        // Net commission and settlement amount are results, shown here and not typed.
        g->addWidget(edit(QStringLiteral("CNet") + lado[s], true), 4, c + 1);
        g->addWidget(edit(QStringLiteral("Liq") + lado[s], true), 5, c + 1);
        auto *sit = edit(QStringLiteral("Sit") + lado[s]);
        sit->setMaximumWidth(40);
        g->addWidget(sit, 6, c);
        auto *fsit = new ui::DBDateEdit(src, QStringLiteral("FSit") + lado[s], lados);
        fsit->setObjectName(QStringLiteral("DBDateEditFSit") + lado[s]);
        g->addWidget(fsit, 6, c + 1);
        g->addWidget(edit(QStringLiteral("CASit") + lado[s], true), 7, c);
        auto *fec = new ui::DBDateEdit(src, QStringLiteral("Fec") + lado[s], lados);
        fec->setObjectName(QStringLiteral("DBDateEditFec") + lado[s]);
        g->addWidget(fec, 7, c + 1);
    }
    g->setRowStretch(8, 1);
    h->addWidget(lados);

    auto *otros = new QWidget(TabSheetComision);
    auto *go = new QGridLayout(otros);
    go->setContentsMargins(12, 0, 0, 0);
    auto soloLectura = [&](const char *c, const char *etiqueta, int fila) {
        auto *e = new ui::DBEdit(src, QString::fromLatin1(c), otros);
        e->setObjectName(QStringLiteral("DBEdit") + QString::fromLatin1(c));
        e->setFieldReadOnly(true);
        e->setMaximumWidth(100);
        Edits.insert(QString::fromLatin1(c), e);
        ui::addFieldRow(go, fila, QString::fromUtf8(etiqueta), e);
    };
    soloLectura("Anticipo", "Anticipos", 0);
    soloLectura("Entrega", "Entregas", 1);
    soloLectura("Cobrado", "Cobros remesa", 2);
    // The tick is passed to the overlap check in ReglasEntidad, which is where it has its effect.
    auto *excluir =
        new ui::DBCheckBox(QStringLiteral("No comprobar fechas de cobertura para este recibo"), src,
                           QStringLiteral("ExcluirCobertura"), otros);
    excluir->setObjectName(QStringLiteral("DBCheckBoxExcluirCobertura"));
    go->addWidget(excluir, 3, 0, 1, 2);
    go->setRowStretch(4, 1);
    h->addWidget(otros);
    h->addStretch();
    PageControlDet->addTab(TabSheetComision, QStringLiteral("&1 Comisiones"));
}

void TFormRecibo::Servicio(const QString &accion, bool prompt, bool refresca)
{
    // A copy of the service is taken, and an unregistered name ends here without a message.
    const ServicioRecibo s = ServicioDeRecibo(accion);
    if (!s)
        return;
    // With prompt, pending changes are settled first, so the service works on the stored receipt;
    // if the user cancels, nothing runs.
    if (prompt && !PreguntaGuardarRegistro())
        return;
    ui::guarded(this, [&] { s(*this); });
    // Reloads the receipt whether the service finished or failed, since guarded does not tell the
    // two apart here.
    if (refresca)
        Actualizar();
}

namespace {

// An action of the window: its own effect, or the service registered under its name
// (hidden while there is none).
ui::Action *nuevaAccion(TFormRecibo *f, const char *nombre, const char *texto, int area, int bit,
                        const std::function<void()> &efecto)
{
    // Area 0 with bit 0 means an action tied to no permission, such as the receipt history. Bit 0
    // with a real area still ties the action to that area.
    auto *a = area == 0 && bit == 0 ? new ui::Action(QString::fromUtf8(texto), f)
                                    : new ui::Action(QString::fromUtf8(texto), area, bit, f);
    a->setObjectName(QString::fromLatin1(nombre));
    if (efecto)
        QObject::connect(a, &QAction::triggered, f, efecto);
    else
        a->setProperty("sinServicio", true);
    return a;
}

} // namespace

// Prepares the three related lists without opening them: each query waits with its :ID parameter
// until AbreLista gives it the receipt's code. A data source keeps a plain pointer to its query,
// which the window owns.
void TFormRecibo::ConstruyeListas()
{
    // These lists are for reading, so they take no record locks that would hold up other users.
    auto consulta = [&](const QString &sql) {
        auto q = std::make_unique<db::Query>(Mas->database(), sql);
        q->SetLockRecords(false);
        return q;
    };
    // An action that runs a registered service, or hidden without one.
    auto servicio = [this](const char *nombre, const char *texto, int area, int bit, bool prompt,
                           bool refresca) {
        // Whether the service exists is decided now, when the window is built. One registered
        // later would not give this action an effect until the next window opens.
        const QString n = QString::fromLatin1(nombre);
        std::function<void()> efecto;
        if (ServicioDeRecibo(n))
            efecto = [this, n, prompt, refresca] { Servicio(n, prompt, refresca); };
        return nuevaAccion(this, nombre, texto, area, bit, efecto);
    };
    auto segunda = [](const char *que) {
        return QStringLiteral("Haga doble clic o pulse 'Intro' para abrir\n") +
               QString::fromUtf8(que);
    };
    // A list's read-only grid.
    auto rejilla = [this](db::Query *q, const char *nombre, db::DataSource *&ds) {
        // The data source is handed back through the reference because the code at the end of this
        // method connects to it to follow the rows.
        ds = new db::DataSource(q, this);
        auto *g = new ui::DBGrid(ds);
        g->setObjectName(QString::fromLatin1(nombre));
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        return g;
    };
    // Payments on account and advances are listed alike, each with whether it is settled.
    const QString liquidaCalc = QStringLiteral("Liquida");
    auto liquidables = [&](std::unique_ptr<db::Query> &q, const QString &sql, const char *nombre,
                           const char *numero, const char *liquidado, db::DataSource *&ds) {
        q = consulta(sql);
        q->AddCalcField({liquidaCalc, db::FieldType::String, 2});
        // Reads Liq from the row, so a query listed this way has to select that column.
        q->OnCalcFields = [](db::Dataset &d) { campo(d, "Liquida").SetAsString(liquida(d)); };
        ui::DBGrid *g = rejilla(q.get(), nombre, ds);
        g->setColumns({{QStringLiteral("Codigo"), QString::fromUtf8(numero), 80},
                       {QStringLiteral("Fecha"), QStringLiteral("Fecha"), 80},
                       {QStringLiteral("Concepto"), QStringLiteral("Concepto"), 220},
                       {QStringLiteral("Importe"), QStringLiteral("Importe"), 90},
                       {liquidaCalc, QString::fromUtf8(liquidado), 70},
                       {QStringLiteral("Cuenta"), QStringLiteral("Cuenta"), 100}});
        return g;
    };

    // Payments on account.
    db::DataSource *dsEnt = nullptr;
    DBGridEnt = liquidables(qEnt,
                            QStringLiteral("SELECT *\nFROM Entrega\nWHERE Recibo = :ID\n"
                                           "ORDER BY Fecha desc"),
                            "DBGridEnt", "Nº Entrega", "Liquidada", dsEnt);
    auto *entAbrir = servicio("ActionEntregaAbrir", "Abrir", 60, 0, true, true);
    // Deleting is done by this window and not by a service, because the row, its accounting entry
    // and the receipt's own amount must change together.
    QList<QAction *> entAcciones{
        servicio("ActionEntregaNueva", "Nueva", 60, 1, true, true),
        entAbrir,
        nuevaAccion(this, "ActionEntregaEliminar", "Eliminar", 60, 3, [this] { EliminaEntrega(); }),
        servicio("ActionEntregaImprimir", "Imprimir", 60, 4, true, false),
        servicio("ActionEntregaEnviar", "Enviar", 60, 5, true, false),
        servicio("ActionEntregaLiquidacion", "Abrir liquidación", 41, 0, false, false)};
    TabSheetEntrega =
        PestanaGrid(DBGridEnt, entAcciones, entAbrir, segunda("Entrega seleccionada."));
    TabSheetEntrega->setObjectName(QStringLiteral("TabSheetEntrega"));
    PageControlDet->addTab(TabSheetEntrega, QStringLiteral("&2 Entregas"));

    // Bank charges.
    qRem =
        consulta(QStringLiteral("SELECT mas.Codigo, rem.Codigo as Remesa, rem.Imputa,\n"
                                "mas.Importe, mas.Sit, mas.FecDev,\n"
                                "m.NumeroCuenta, m.Titular\n"
                                "FROM RecBanD mas\n"
                                "INNER JOIN RecBan rem ON rem.Codigo = mas.RecBan\n"
                                "INNER JOIN CliMan m ON m.IDClienteMandato = mas.IDClienteMandato\n"
                                "WHERE mas.Recibo = :ID\n"
                                "ORDER BY rem.Imputa desc"));
    db::DataSource *dsRem = nullptr;
    DBGridRem = rejilla(qRem.get(), "DBGridRem", dsRem);
    // The row also holds Codigo, the charge itself, and Remesa, the batch it belongs to. They are
    // not shown, but CargoSeleccionado and RemesaSeleccionada read them for the services.
    DBGridRem->setColumns({{QStringLiteral("Imputa"), QStringLiteral("Fecha cargo"), 80},
                           {QStringLiteral("Titular"), QStringLiteral("Titular"), 200},
                           {QStringLiteral("NumeroCuenta"), QStringLiteral("Cuenta banco"), 200},
                           {QStringLiteral("Importe"), QStringLiteral("Importe"), 90},
                           {QStringLiteral("Sit"), QStringLiteral("Sit"), 40},
                           {QStringLiteral("FecDev"), QStringLiteral("FecDev"), 80}});
    auto *remAbrir = servicio("ActionRemesaAbrir", "Abrir cargo en remesa", 43, 0, true, false);
    TabSheetRemesa =
        PestanaGrid(DBGridRem,
                    {remAbrir, servicio("ActionRemesaEstado", "Cambiar a Cobrado/Devuelto", kArea,
                                        2, true, true)},
                    remAbrir, segunda("Remesa de banco seleccionada."));
    TabSheetRemesa->setObjectName(QStringLiteral("TabSheetRemesa"));
    PageControlDet->addTab(TabSheetRemesa, QStringLiteral("&3 Remesa banco"));

    // Advances to the insurer.
    db::DataSource *dsAnt = nullptr;
    DBGridAnt = liquidables(
        qAnt,
        QStringLiteral("SELECT Codigo, Fecha, Importe, Concepto, Compania, Proveedor, Recibo, "
                       "Liq, Cuenta\nFROM Anticipo\nWHERE Recibo = :ID\nORDER BY Fecha desc"),
        "DBGridAnt", "Nº anticipo", "Liquidado", dsAnt);
    auto *antAbrir = servicio("ActionAnticipoAbrir", "Abrir", 61, 0, true, true);
    auto *antLiq = servicio("ActionAnticipoLiquidacion", "Abrir liquidación", 40, 0, false, false);
    // Advances through a provider are settled with him.
    antLiq->addAlternative(42, 0);
    QList<QAction *> antAcciones{servicio("ActionAnticipoNuevo", "Nuevo", 61, 1, true, true),
                                 antAbrir,
                                 nuevaAccion(this, "ActionAnticipoEliminar", "Eliminar", 61, 3,
                                             [this] { EliminaAnticipo(); }),
                                 servicio("ActionAnticipoImprimir", "Imprimir", 61, 4, true, false),
                                 servicio("ActionAnticipoEnviar", "Enviar", 61, 5, true, false),
                                 antLiq};
    TabSheetAnticipo =
        PestanaGrid(DBGridAnt, antAcciones, antAbrir, segunda("Anticipo seleccionado."));
    TabSheetAnticipo->setObjectName(QStringLiteral("TabSheetAnticipo"));
    PageControlDet->addTab(TabSheetAnticipo, QStringLiteral("&4 Anticipos compañía"));

    // Row actions follow the rows of their list.
    auto sigue = [this](db::DataSource *ds, db::Query *q, const QStringList &nombres) {
        // Actions that need a row are enabled only while the list is open and has one. This runs
        // again on each data change, for instance after the last row is deleted.
        connect(ds, &db::DataSource::dataChanged, this, [this, q, nombres] {
            const bool filas = q->Active() && !q->IsEmpty();
            for (const QString &n : nombres)
                if (auto *a = findChild<ui::Action *>(n))
                    a->setStateEnabled(filas);
        });
    };
    // The actions that create a payment or an advance are left out of these lists, since they must
    // also work on an empty list.
    sigue(dsEnt, qEnt.get(),
          {"ActionEntregaAbrir", "ActionEntregaEliminar", "ActionEntregaImprimir",
           "ActionEntregaEnviar", "ActionEntregaLiquidacion"});
    sigue(dsRem, qRem.get(), {"ActionRemesaAbrir", "ActionRemesaEstado"});
    sigue(dsAnt, qAnt.get(),
          {"ActionAnticipoAbrir", "ActionAnticipoEliminar", "ActionAnticipoImprimir",
           "ActionAnticipoEnviar", "ActionAnticipoLiquidacion"});
}

// Sets up the premium breakdown as a detail table that follows the receipt. Saving a row starts
// the chain that updates the receipt: AfterPost adds the rows up, the sums go into the receipt and
// the receipt is saved.
void TFormRecibo::ConstruyePrimas()
{
    RPri = std::make_unique<db::Table>(Mas->database(), QStringLiteral("RecPri"));
    RPri->SetIndexFieldNames(QStringLiteral("Recibo"));
    // The link through the receipt's code keeps the table on the rows of the receipt shown; the
    // index chosen above is on the linked column.
    RPri->SetMasterSource(dsMas, QStringLiteral("Codigo"), QStringLiteral("Recibo"));
    // Rows store the code of the premium type. The lookup shows its name, read from the table of
    // types, without storing it.
    db::AddLookupField(*RPri, {QStringLiteral("PrimaNombre"), db::FieldType::String, 30},
                       {QStringLiteral("Prima"), QStringLiteral("Prima"), QStringLiteral("Codigo"),
                        QStringLiteral("Prima")});
    // The rows are the receipt's breakdown: they are changed, never added or removed here.
    RPri->BeforeInsert = [](db::Dataset &) { throw db::Abort{}; };
    auto *dsPri = new db::DataSource(RPri.get(), this);
    DBGridPri = new ui::DBGrid(dsPri);
    DBGridPri->setObjectName(QStringLiteral("DBGridPri"));
    DBGridPri->setColumns({{QStringLiteral("PrimaNombre"), QStringLiteral("Prima"), 220},
                           {QStringLiteral("Importe"), QStringLiteral("Importe"), 100},
                           {QStringLiteral("Bonifica"), QStringLiteral("Bonifica"), 100}});
    DBGridPri->setToolTip(kAyudaGrid);
    // The amounts are typed in the grid; the premium type stays.
    DBGridPri->setEditable(true, {QStringLiteral("PrimaNombre")});
    AgregaDetalle(RPri.get(), nullptr, nullptr);
    TabSheetPrima = new QWidget;
    TabSheetPrima->setObjectName(QStringLiteral("TabSheetPrima"));
    (new QVBoxLayout(TabSheetPrima))->addWidget(DBGridPri);
    PageControlDet->addTab(TabSheetPrima, QStringLiteral("&0 Prima desglosada"));
    RPri->FieldByName(QStringLiteral("PrimaNombre")).SetReadOnly(true);
    // Two conditions must hold before a row can change: the receipt has no unsaved edit left open,
    // and no side of it is settled. While PrimasGuardadas is at work the receipt is being edited
    // on purpose, so m_recalculando skips the question.
    RPri->BeforeEdit = [this](db::Dataset &) {
        // A row changes the receipt's amounts: the receipt's own pending edit goes first.
        if (Mas->Editing() && !m_recalculando && !PreguntaGuardarRegistro())
            throw db::Abort{};
        if (liquidado(*Mas))
            throw db::Error(QStringLiteral("Recibo liquidado."));
    };
    RPri->AfterPost = [this](db::Dataset &) { PrimasGuardadas(); };
}

// Called from within Construye while the side panel is laid out. The callback lends the task list
// this window's own page builder, so its grid and actions look like those of the other tabs.
QWidget *TFormRecibo::ConstruyeTareas()
{
    Tareas = TListaTareas::EnVentana(this, kEnlaceTarea, QStringLiteral("TareaRecibo"),
                                     [this](ui::DBGrid *g, const QList<QAction *> &a,
                                            ui::Action *ab) { return PestanaGrid(g, a, ab); });
    Tareas->Rejilla->setToolTip(kAyudaGrid);
    return Tareas;
}

// Creates the shortcuts to related windows. Most of them run a registered service; policy, history
// and digitizing have their effect written here.
void TFormRecibo::ConstruyeAcciones()
{
    auto servicio = [this](const char *nombre, const char *texto, int area, int bit, bool prompt,
                           bool refresca) {
        const QString n = QString::fromLatin1(nombre);
        std::function<void()> efecto;
        if (ServicioDeRecibo(n))
            efecto = [this, n, prompt, refresca] { Servicio(n, prompt, refresca); };
        return nuevaAccion(this, nombre, texto, area, bit, efecto);
    };
    auto *gestion = servicio("ActionGestionCliente", "Gestión cliente", 59, 0, false, false);
    auto *poliza = nuevaAccion(this, "ActionPoliza", "Póliza", 22, 0, [this] {
        if (!PreguntaGuardarRegistro())
            return;
        if (!Mas->Active() || Mas->IsEmpty()) {
            ui::error(QStringLiteral("No se ha encontrado Póliza."), this);
            return;
        }
        // The opener is looked up at the time of the click and the permission to open policies is
        // tested separately, because the modal opener is called directly.
        if (const AbridoresRegistro *a = AbridoresDe(QStringLiteral("Poliza")))
            if (a->abreModal && AutorizadoAbrir(22))
                ui::guarded(this, [&] { a->abreModal(entero(*Mas, "Poliza")); });
    });
    // Without a registered policy window the action is marked like one that lacks its service.
    if (!AbridoresDe(QStringLiteral("Poliza")))
        poliza->setProperty("sinServicio", true);
    auto *siniestros = servicio("ActionSiniestros", "Siniestros", 48, 0, false, false);
    auto *historico = nuevaAccion(this, "ActionHistorico", "Histórico de recibos", 0, 0, [this] {
        ui::guarded(this, [&] { MuestraRecibosPoliza(entero(*Mas, "Poliza")); });
    });
    auto *cobAnu = servicio("ActionCobAnuComision", "Abrir en Cobros, anulaciones y comisiones", 39,
                            0, false, false);
    auto *emite = servicio("ActionEmiteRecibo", "Abrir para emitir recibo", 71, 0, false, false);
    auto *liqCia = servicio("ActionLiqCompania", "Compañía o Proveedor", 124, 0, false, false);
    auto *liqSub = servicio("ActionLiqSubagente", "Subagente", 125, 0, false, false);
    auto *liqCob = servicio("ActionLiqCobrador", "Cobrador", 125, 0, false, false);
    auto *corresp =
        servicio("ActionCorrespondencia", "Incluir en correspondencia ...", 64, 0, false, false);
    // The SMS action already belongs to the record's action list; the same object is put in the
    // menu, so both places share its state.
    auto *sms = alMas->action(QStringLiteral("ActionEnviarSMS"));
    auto *archivex = nuevaAccion(this, "ActionDigitalizar", "Digitalizar", 122, 0, [this] {
        // Saving first matters because the document is attached to the receipt's code, which must
        // belong to a stored receipt.
        if (PreguntaGuardarRegistro() && Mas->Active() && !Mas->IsEmpty())
            ServiciosDeEnlace().muestraArchivex(this, 9, entero(*Mas, "Codigo"));
    });
    if (!ServiciosDeEnlace().muestraArchivex)
        archivex->setProperty("sinServicio", true);

    // Insertions go in front of the close action, one after another, so the toolbar reads
    // customer, policy, shortcuts and then close.
    QAction *cerrar = alMas->action(QStringLiteral("ActionCerrar"));
    BarraHerramientas->insertAction(cerrar, gestion);
    BarraHerramientas->insertAction(cerrar, poliza);
    MenuAccesoDirecto = new QMenu(QStringLiteral("Acceso directo"), this);
    MenuAccesoDirecto->setObjectName(QStringLiteral("MenuAccesoDirecto"));
    MenuAccesoDirecto->addAction(gestion);
    MenuAccesoDirecto->addAction(poliza);
    MenuAccesoDirecto->addAction(siniestros);
    MenuAccesoDirecto->addSeparator();
    MenuAccesoDirecto->addAction(historico);
    MenuAccesoDirecto->addAction(cobAnu);
    MenuAccesoDirecto->addAction(emite);
    QMenu *buscar = MenuAccesoDirecto->addMenu(QStringLiteral("&Buscar recibo en liquidación ..."));
    buscar->addAction(liqCia);
    buscar->addAction(liqSub);
    buscar->addAction(liqCob);
    MenuAccesoDirecto->addSeparator();
    MenuAccesoDirecto->addAction(corresp);
    MenuAccesoDirecto->addAction(sms);
    MenuAccesoDirecto->addAction(archivex);
    auto *directo = new QAction(QStringLiteral("Acceso &directo"), this);
    directo->setObjectName(QStringLiteral("ActionAccesoDirecto"));
    directo->setMenu(MenuAccesoDirecto);
    BarraHerramientas->insertAction(cerrar, directo);
}

// ---- rules of the fields ------------------------------------------------------------------

void TFormRecibo::ReglasDeCampos()
{
    // The checks run whenever the field is set (the field already holds the new value).
    auto cero = [this](const char *c) { return dinero(*Mas, c).isZero(); };
    // Payments on account and bank collections were made with the present sub-agent, so neither
    // may exist when he is replaced. The check looks at the receipt's running amounts, not at the
    // lists, which may not be open.
    campo(*Mas, "SubAgente").OnValidate = [cero](db::Field &, const QVariant &) {
        if (!cero("Entrega"))
            throw db::Error(
                QStringLiteral("No se puede modificar sub/agente. Recibo tiene entregas."));
        if (!cero("Cobrado"))
            throw db::Error(
                QStringLiteral("No se puede modificar sub/agente. Recibo incluido en remesa."));
    };
    // Two rules: with bank collections, a collector other than 0 must equal the sub-agent, and
    // with payments on account no change is accepted. With sub-agent 12 and 50,00 collected by the
    // bank, collector 7 is refused while 12 or none passes the first rule.
    campo(*Mas, "Cobrador").OnValidate = [this, cero](db::Field &, const QVariant &v) {
        const int nuevo = v.toInt();
        if (nuevo != 0 && !cero("Cobrado") && entero(*Mas, "SubAgente") != nuevo)
            throw db::Error(QStringLiteral(
                "Cobrador incorrecto. Recibo tiene cobros de banco. Si asigna un cobrador debe "
                "ser igual al Sub/Agente."));
        if (!cero("Entrega"))
            throw db::Error(
                QStringLiteral("No se puede modificar cobrador. Recibo tiene entregas."));
    };
    // Payments on account freeze the way of collection, so this box and the next one follow the
    // same rule.
    campo(*Mas, "CobBan").OnValidate = [cero](db::Field &, const QVariant &) {
        if (!cero("Entrega"))
            throw db::Error(
                QStringLiteral("No se puede modificar cobro banco. Recibo tiene entregas."));
    };
    campo(*Mas, "CobCia").OnValidate = [cero](db::Field &, const QVariant &) {
        if (!cero("Entrega"))
            throw db::Error(
                QStringLiteral("No se puede modificar cobro compañía. Recibo tiene entregas."));
    };
    // Advances may have gone through the provider, so he stays while the receipt has any.
    campo(*Mas, "Proveedor").OnValidate = [cero](db::Field &, const QVariant &) {
        if (!cero("Anticipo"))
            throw db::Error(
                QStringLiteral("No se puede modificar proveedor. Recibo tiene anticipos."));
    };
}

// Throwing here stops the edit before it begins, so a settled receipt never reaches the edit state
// through this path.
void TFormRecibo::AntesDeEditar()
{
    if (liquidado(*Mas))
        throw db::Error(QStringLiteral("Recibo liquidado."));
}

// ---- state --------------------------------------------------------------------------------

void TFormRecibo::CambioDeEstado()
{
    if (!Mas->Active())
        return;
    // While a receipt is being inserted it has no stored row that the other windows could open, so
    // their actions are off. Digitizing is not among them: it asks to save first.
    const bool insertando = Mas->State() == db::DatasetState::Insert;
    for (const char *n :
         {"ActionEnviarSMS", "ActionEnviarCorreo", "ActionGestionCliente", "ActionCorrespondencia",
          "ActionPoliza", "ActionLiqCompania", "ActionLiqSubagente", "ActionLiqCobrador",
          "ActionEmiteRecibo", "ActionSiniestros", "ActionHistorico", "ActionCobAnuComision"})
        if (auto *a = findChild<ui::Action *>(QString::fromLatin1(n)))
            a->setStateEnabled(!insertando);
    if (Tareas)
        Tareas->setVisible(!insertando);
    Habilita();
}

// Brings the controls into line with the current values. It writes no field, so it can be called
// at any time after a load, a state change or a queued change.
void TFormRecibo::Habilita()
{
    if (!Mas->Active() || !ComboMotivoAnula)
        return;
    // The cancellation fields appear when the receipt has a Motivo or when any one of the three
    // sides is in situation A or B.
    bool anulado = entero(*Mas, "Motivo") != 0;
    for (const char *c : {"SitA", "SitS", "SitC"}) {
        const QString s = texto(*Mas, c);
        anulado = anulado || s == QLatin1String("A") || s == QLatin1String("B");
    }
    ComboMotivoAnula->setVisible(anulado);
    LabelMotivoAnula->setVisible(anulado);
    EditDetalleAnula->setVisible(anulado);
    LabelDetalleAnula->setVisible(anulado);
    // Types S and E are always paid in one go: the TipRec handler sets payment U, and the combo is
    // locked so that it stays that way.
    const QString tipRec = texto(*Mas, "TipRec");
    ComboForPago->setEnabled(tipRec != QLatin1String("S") && tipRec != QLatin1String("E"));
    // A receipt with a premium breakdown takes its premium and bonus from the rows.
    const bool desglose = RPri && RPri->Active() && !RPri->IsEmpty();
    // Typing over a sum would be lost at the next change of a row, so both edits are read-only
    // while there are rows.
    DBEditPrima->setFieldReadOnly(desglose);
    DBEditBonifica->setFieldReadOnly(desglose);
    HabilitaLados();
}

// Composes the caption from the receipt, its holder and the policy. The holder's name is read from
// the database on each call; a new receipt returns before that, as it has no data to show yet.
QString TFormRecibo::TextoTitulo()
{
    if (!Mas->Active() || Mas->State() == db::DatasetState::Insert)
        return QStringLiteral("Recibo (Nuevo)");
    const QString tomador = LeeTexto(QStringLiteral("Cliente"), QStringLiteral("Codigo"),
                                     entero(*Mas, "Tomador"), QStringLiteral("Cliente"));
    QString t = QStringLiteral("Recibo Nº") + texto(*Mas, "Codigo") + QStringLiteral(" - ") +
                tomador + QStringLiteral(" - ") + QStringLiteral("Póliza ") + texto(*Mas, "lPol");
    if (Mas->State() == db::DatasetState::Edit)
        t += QStringLiteral(" (Modificado)");
    return t;
}

QWidget *TFormRecibo::PrimerControl()
{
    return DBEditRecCia;
}

// Links a tab to its base caption and to the table and column that tie its rows to the receipt.
// The captions repeat those used when the tabs were added. The premium tab names no table, so
// there is nothing to count for it.
QList<PestanaContada> TFormRecibo::PestanasContadas()
{
    return {{TabSheetEntrega, QStringLiteral("&2 Entregas"), QStringLiteral("Entrega"),
             QStringLiteral("Recibo")},
            {TabSheetRemesa, QStringLiteral("&3 Remesa banco"), QStringLiteral("RecBanD"),
             QStringLiteral("Recibo")},
            {TabSheetAnticipo, QStringLiteral("&4 Anticipos compañía"), QStringLiteral("Anticipo"),
             QStringLiteral("Recibo")},
            {TabSheetPrima, QStringLiteral("&0 Prima desglosada"), QString(), QString()}};
}

// The same three pages that AbreLista has a query for.
QList<QWidget *> TFormRecibo::PestanasDetalle()
{
    return {TabSheetEntrega, TabSheetRemesa, TabSheetAnticipo};
}

// Fills the bonus level combo from the levels of the current product, as items of the form
// text=value. Level 3 with 12.5 and 80 gives "3  12,50 %  80 %=3" where the locale uses a decimal
// comma.
void TFormRecibo::CargaNiveles()
{
    if (!ComboNBM)
        return;
    // An item with nothing on either side of the sign lets the level be left empty.
    QStringList items{QStringLiteral("=")};
    const db::ResultSet r = base().select(
        QStringLiteral("SELECT Nivel, Com, Por FROM NBM WHERE Ramo = :r ORDER BY Nivel"),
        {{QStringLiteral("r"), entero(*Mas, "Ramo")}});
    for (const auto &f : r.rows)
        items << QStringLiteral("%1  %2 %  %3 %=%1")
                     .arg(f.value(0).toInt())
                     .arg(QLocale().toString(f.value(1).toDouble(), 'f', 2))
                     .arg(QLocale().toString(f.value(2).toDouble(), 'f', 0));
    // A stored level that the product no longer lists is added as itself, for example 7=7. Without
    // it the combo could not show the value the receipt holds. A null level adds nothing.
    const int actual = entero(*Mas, "NBM");
    if (!campo(*Mas, "NBM").IsNull() &&
        std::none_of(items.begin(), items.end(), [&](const QString &i) {
            return i.section(QLatin1Char('='), -1) == QString::number(actual);
        }))
        items << QString::number(actual) + QLatin1Char('=') + QString::number(actual);
    ComboNBM->setNameValueItems(items);
}

// Restricts the combos to records that can be chosen now, and always lets the receipt's present
// value through, so that an old receipt still shows a sub-agent or product that has since become
// inactive.
void TFormRecibo::CargaFiltros()
{
    if (!Mas->Active())
        return;
    auto actual = [this](const char *c) { return QString::number(entero(*Mas, c)); };
    QString tipo = LeeTexto(QStringLiteral("Ramo"), QStringLiteral("Codigo"), entero(*Mas, "Ramo"),
                            QStringLiteral("Tipo"));
    // Quotes are doubled because the type goes inside a quoted literal of the filter; a single one
    // would end the literal early.
    tipo.replace(QLatin1Char('\''), QStringLiteral("''"));
    // For product 8 of insurer 3 the filter reads: Codigo = 8 Or (Compania = 3 And Tipo = the type
    // of product 8 And Estado = 'A'). The receipt can therefore move only to active products of
    // the same insurer and type.
    FrameRamo->EstableceFiltro(QStringLiteral("Codigo = ") + actual("Ramo") +
                               QStringLiteral(" Or (Compania = ") + actual("Compania") +
                               QStringLiteral(" And Tipo = '") + tipo +
                               QStringLiteral("' And Estado ='A')"));
    FrameSubAgente->EstableceFiltro(QStringLiteral("Codigo = ") + actual("SubAgente") +
                                    QStringLiteral(" Or Estado = 'A'"));
    FrameCobrador->EstableceFiltro(QStringLiteral("Codigo = ") + actual("Cobrador") +
                                   QStringLiteral(" Or Estado = 'A'"));
    // This table has its own key name, IDInspector, unlike the other three, whose key is Codigo.
    FrameInspector->EstableceFiltro(QStringLiteral("IDInspector = ") + actual("Inspector") +
                                    QStringLiteral(" Or Estado = 'A'"));
    FrameProveedor->EstableceFiltro(QStringLiteral("Codigo = ") + actual("Proveedor") +
                                    QStringLiteral(" Or Estado = 'A'"));
    CargaNiveles();
    CargaTareas();
    Habilita();
}

// ---- lists --------------------------------------------------------------------------------

void TFormRecibo::AbreLista(QWidget *pagina)
{
    // Only the three list pages have a query; any other page gives null and returns below, so
    // callers can pass whatever tab is current.
    db::Query *q = pagina == TabSheetEntrega    ? qEnt.get()
                   : pagina == TabSheetRemesa   ? qRem.get()
                   : pagina == TabSheetAnticipo ? qAnt.get()
                                                : nullptr;
    if (!q || !Mas->Active() || Mas->State() == db::DatasetState::Insert || Codigo() == 0)
        return;
    ui::guarded(this, [&] {
        // The first time the query gets the receipt's code and opens. Later it is already open and
        // is read again with the code passed anew, as the window may have moved to another
        // receipt.
        if (q->Active()) {
            RefrescaConsulta(*q, QStringLiteral("Codigo"), Codigo());
        } else {
            q->ParamByName(QStringLiteral("ID")).SetValue(Codigo());
            q->Open();
        }
        ui::DBGrid *grid = q == qEnt.get() ? DBGridEnt : q == qRem.get() ? DBGridRem : DBGridAnt;
        // Columns as wide as their contents and captions.
        grid->resizeColumnsToContents();
    });
}

void TFormRecibo::RefrescaListas()
{
    // Lists not opened so far are left closed; they are read when their tab is shown.
    for (db::Query *q : {qEnt.get(), qRem.get(), qAnt.get()})
        if (q && q->Active()) {
            QWidget *p = q == qEnt.get()   ? TabSheetEntrega
                         : q == qRem.get() ? TabSheetRemesa
                                           : TabSheetAnticipo;
            AbreLista(p);
        }
    // Covers the visible tab when its list had not been opened yet.
    AbreLista(PageControlDet->currentWidget());
    CargaTareas();
}

// Closed lists make the next visit to a tab read afresh. The window also returns to the
// commissions, a tab that needs no query.
void TFormRecibo::CierraListas()
{
    for (db::Query *q : {qEnt.get(), qRem.get(), qAnt.get()})
        if (q && q->Active())
            q->Close();
    if (Tareas)
        Tareas->Cierra();
    if (PageControlDet && TabSheetComision)
        PageControlDet->setCurrentWidget(TabSheetComision);
}

void TFormRecibo::CargaTareas()
{
    if (Tareas && Mas->Active())
        Tareas->Carga(Codigo());
}

// Returns 0 when the list is closed or empty, and so do the functions that follow. Services can
// call them without first checking which tab is open.
int TFormRecibo::EntregaSeleccionada() const
{
    return qEnt && qEnt->Active() && !qEnt->IsEmpty() ? entero(*qEnt, "Codigo") : 0;
}

// The charge of this receipt inside a batch, not the batch itself, which RemesaSeleccionada
// returns.
int TFormRecibo::CargoSeleccionado() const
{
    return qRem && qRem->Active() && !qRem->IsEmpty() ? entero(*qRem, "Codigo") : 0;
}

int TFormRecibo::RemesaSeleccionada() const
{
    return qRem && qRem->Active() && !qRem->IsEmpty() ? entero(*qRem, "Remesa") : 0;
}

int TFormRecibo::AnticipoSeleccionado() const
{
    return qAnt && qAnt->Active() && !qAnt->IsEmpty() ? entero(*qAnt, "Codigo") : 0;
}

int TFormRecibo::TareaSeleccionada() const
{
    return Tareas ? Tareas->Seleccionada() : 0;
}

// ---- new, save and delete ------------------------------------------------------------------

void TFormRecibo::AccionNuevo()
{
    // A new receipt is not started as an empty form: CreaRecibo makes it from a policy and the
    // window then loads it by its code. That is why pending changes and the choice of policy come
    // first.
    if (!PreguntaGuardarRegistro())
        return;
    const int poliza = SeleccionaPoliza();
    // With no policy chosen there is nothing to show, so the window closes instead of returning to
    // the previous receipt.
    if (poliza == 0) {
        Cerrar();
        return;
    }
    ui::guarded(this, [&] {
        const int codigo = DApp->CreaRecibo(poliza);
        if (codigo == 0)
            return;
        Mas->DisableControls();
        // The destructor turns the controls back on even if loading the receipt throws; otherwise
        // the window would stay frozen.
        struct Fin
        {
            db::Dataset &ds;
            ~Fin() { ds.EnableControls(); }
        } fin{*Mas};
        AbreClave(codigo);
    });
    CargaTareas();
}

// Returns false when the books for FechaContable cannot be used, so the callers set that date just
// before. Both accounting calls answer true for a problem, hence the negation. Without the
// accounting module there is nothing to prepare and the answer is true.
bool TFormRecibo::PreparaEjercicio()
{
    // The year's books are made current before any transaction opens: re-pointing them
    // inside one is not possible, and their messages are shown with nothing held.
    return !DCnt || !(DCnt->ActivaEjercicioFecha(false, FechaContable) || DCnt->EjercicioCerrado());
}

// Checks the receipt before it is saved. Failures are reported with the control they concern and
// the checking goes on, so the user sees all of them at once; the accounting year is touched only
// when there are none.
void TFormRecibo::ReglasEntidad()
{
    int fallos = 0;
    // Wraps Comprueba to count failures, because the end of this method needs to know whether
    // there were any.
    auto comprueba = [&](bool ok, const QString &mensaje, QWidget *control) {
        if (!ok)
            ++fallos;
        Comprueba(ok, mensaje, control);
    };
    const QDate efecto = campo(*Mas, "Efecto").AsDate();
    const QDate vto = campo(*Mas, "Vto").AsDate();
    const QDate alta = base()
                           .scalar(QStringLiteral("SELECT FecAlta FROM Poliza WHERE Codigo = :p"),
                                   {{QStringLiteral("p"), entero(*Mas, "Poliza")}})
                           .toDate();
    // An effect date before the policy's start is an error. Otherwise Emision is refreshed here,
    // the policy year that Anualidad uses to look up commissions. If either date is empty, neither
    // happens.
    if (alta.isValid() && efecto.isValid() && alta > efecto)
        comprueba(false, QStringLiteral("Fecha de Efecto menor que Fecha de alta de Póliza."),
                  DateEfecto);
    else if (alta.isValid() && efecto.isValid())
        campo(*Mas, "Emision").SetAsInteger(AnualidadPoliza(alta, efecto));
    // Equal dates pass, and so does a receipt lacking either date; only an expiry earlier than the
    // effect fails.
    comprueba(!(vto.isValid() && efecto.isValid() && vto < efecto),
              QStringLiteral("Fecha de Vencimiento no puede ser anterior a Fecha de Efecto."),
              DateVto);
    comprueba(entero(*Mas, "Ramo") != 0, QStringLiteral("Falta indicar Producto."), FrameRamo);
    comprueba(entero(*Mas, "Tomador") != 0, QStringLiteral("Falta indicar Tomador."), FrameTomador);
    comprueba(entero(*Mas, "SubAgente") != 0,
              QStringLiteral("Falta indicar Colaborador/Subagente."), FrameSubAgente);
    // The reason is demanded by the insurer's side alone. A cancellation on the sub-agent's or
    // collector's side shows the field but does not make it compulsory.
    const QString sitA = texto(*Mas, "SitA");
    comprueba(!((sitA == QLatin1String("A") || sitA == QLatin1String("B")) &&
                entero(*Mas, "MotivoAnula") == 0),
              QStringLiteral("Falta indicar Motivo anulación."), ComboMotivoAnula);
    const bool cobCia = campo(*Mas, "CobCia").AsBoolean();
    const bool cobBan = campo(*Mas, "CobBan").AsBoolean();
    // One way of collecting is enough: a collector, the insurer or the bank.
    comprueba(!(entero(*Mas, "Cobrador") == 0 && !cobCia && !cobBan),
              QStringLiteral("Falta indicar Cobrador/Forma de cobro."), FrameCobrador);
    comprueba(!ExisteReciboSolapado(base(), entero(*Mas, "Poliza"), entero(*Mas, "Codigo"),
                                    texto(*Mas, "TipRec"), sitA, dinero(*Mas, "Total"),
                                    campo(*Mas, "ExcluirCobertura").AsBoolean(), efecto, vto),
              QStringLiteral("La póliza ya tiene otro recibo dando cobertura en las fechas de "
                             "Efecto y Vto especificadas. Revise los recibos de producción y "
                             "cartera de la póliza para evitar duplicidades."),
              DateEfecto);
    // Stops here so that no accounting year is opened for a receipt that will not be saved.
    if (fallos > 0)
        return;
    // Fixed before the transaction and used again by DespuesDeGuardar, so that the entries carry
    // the date whose year was prepared.
    FechaContable = FechaAsiento();
    if (!PreparaEjercicio())
        throw db::Abort{};
}

void TFormRecibo::DespuesDeGuardar()
{
    // Inside the save's transaction: the receipt, its premium rows and its entries commit
    // together, and the policy's amounts follow them.
    if (DCnt) {
        // Stays unconfirmed if anything below throws; confirma is called only after the entries
        // have been written.
        TApuntesEnCurso apuntes(*DCnt);
        // A true answer means that the entries could not be made. Aborting inside the transaction
        // undoes the receipt as well, so no receipt is stored without its accounting.
        if (DCnt->ContabilizaRecibo(entero(*Mas, "Codigo"), entero(*Mas, "Compania"),
                                    entero(*Mas, "Proveedor"), entero(*Mas, "SubAgente"),
                                    entero(*Mas, "Cobrador"), FechaContable, dinero(*Mas, "Total"),
                                    campo(*Mas, "CobCia").AsBoolean(),
                                    campo(*Mas, "CobBan").AsBoolean()))
            throw db::Abort{};
        apuntes.confirma();
    }
    ::ActualizaPrimaAnual(base(), entero(*Mas, "Poliza"));
}

// Runs after the commit, so the questions below keep no transaction open while the user thinks.
void TFormRecibo::DespuesDeConfirmar(bool nuevo)
{
    if (nuevo)
        CargaTareas();
    PreguntasPoliza();
}

// Compares the saved receipt with its policy and offers to copy the differences into it. The
// policy is read once at the start, so an accepted answer does not alter the later comparisons.
void TFormRecibo::PreguntasPoliza()
{
    const int poliza = entero(*Mas, "Poliza");
    const db::ResultSet r = base().select(
        QStringLiteral("SELECT SubAgente, Cobrador, CobCia, CobBan, Inspector, Proveedor, "
                       "IDClienteMandato FROM Poliza WHERE Codigo = :p"),
        {{QStringLiteral("p"), poliza}});
    if (r.rows.isEmpty())
        return;
    const FilaResultado p(r, 0);
    // Each answer is saved at once, through the policy's row and its lock.
    auto guarda = [&](const QList<const char *> &campos) {
        // An error in one answer is shown and the remaining questions still follow. The range on
        // the key limits the table to the one policy.
        ui::guarded(this, [&] {
            db::Table t(&base(), QStringLiteral("Poliza"));
            t.SetIndexFieldNames(QStringLiteral("Codigo"));
            t.SetRange({poliza}, {poliza});
            t.Open();
            if (t.IsEmpty())
                return;
            t.Edit();
            for (const char *c : campos)
                campo(t, c).SetValue(campo(*Mas, c).Value());
            t.Post();
        });
    };
    auto pregunta = [this](const char *texto) {
        return ui::confirm(QString::fromUtf8(texto), this);
    };
    const bool cobBan = campo(*Mas, "CobBan").AsBoolean();
    if (entero(*Mas, "SubAgente") != p.entero("SubAgente") &&
        pregunta("Ha cambiado sub/agente del recibo. ¿Modificar en póliza?"))
        guarda({"SubAgente"});
    // The collector and the two boxes exclude one another, so a difference in any of them brings
    // one question and the three are copied together. Copying one alone could leave the policy
    // with a collector and a bank charge at once.
    if ((entero(*Mas, "Cobrador") != p.entero("Cobrador") || cobBan != p.logico("CobBan") ||
         campo(*Mas, "CobCia").AsBoolean() != p.logico("CobCia")) &&
        pregunta("Ha cambiado cobrador del recibo. ¿Modificar en póliza?"))
        guarda({"Cobrador", "CobCia", "CobBan"});
    // Only a warning: the receipt is already saved, and the mandate has to be chosen in the
    // policy.
    if (cobBan && p.entero("IDClienteMandato") == 0)
        ui::warning(
            QStringLiteral("Recibo cobrado por banco. Seleccione Mandato bancario en póliza."),
            this);
    if (entero(*Mas, "Inspector") != p.entero("Inspector") &&
        pregunta("Ha cambiado Inspector del recibo. ¿Modificar en póliza?"))
        guarda({"Inspector"});
    if (entero(*Mas, "Proveedor") != p.entero("Proveedor") &&
        pregunta("Ha cambiado Proveedor del recibo. ¿Modificar en póliza?"))
        guarda({"Proveedor"});
}

// Names the tables that may refer to a receipt, each with its linking column and the line shown to
// the user. Documents of other entities share their table, so that entry also requires the
// receipt's link type.
QList<RelacionBorrado> TFormRecibo::Relaciones()
{
    const QList<RelacionBorrado> todas{
        {QStringLiteral("RegCom"), QStringLiteral("Rec"),
         QStringLiteral("· Registro de comunicados.")},
        {QStringLiteral("Entrega"), QStringLiteral("Recibo"),
         QStringLiteral("· Entregas a cuenta.")},
        {QStringLiteral("Anticipo"), QStringLiteral("Recibo"), QStringLiteral("· Anticipos.")},
        {QStringLiteral("RecBanD"), QStringLiteral("Recibo"), QStringLiteral("· Remesa banco.")},
        {QStringLiteral("CiaLiqCo"), QStringLiteral("Recibo"),
         QStringLiteral("· Liquidación compañía / Cobrado.")},
        {QStringLiteral("CiaLiqAn"), QStringLiteral("Recibo"),
         QStringLiteral("· Liquidación compañía / Anulado.")},
        {QStringLiteral("SubLiqCo"), QStringLiteral("Recibo"),
         QStringLiteral("· Liquidación sub/agente o cobrador / Cobrado.")},
        {QStringLiteral("SubLiqAn"), QStringLiteral("Recibo"),
         QStringLiteral("· Liquidación sub/agente o cobrador / Anulado.")},
        {QStringLiteral("ProLiqCo"), QStringLiteral("Recibo"),
         QStringLiteral("· Liquidación proveedor / Cobrado.")},
        {QStringLiteral("ProLiqAn"), QStringLiteral("Recibo"),
         QStringLiteral("· Liquidación proveedor / Anulado.")},
        {QStringLiteral("CorDet"), QStringLiteral("Recibo"), QStringLiteral("· Correspondencia.")},
        {QStringLiteral("tblDocumento"), QStringLiteral("IDEnlace"), QStringLiteral("· Archivex."),
         QStringLiteral("IDDocumentoEnlace"), kEnlaceDocumento}};
    // Tables of parts of the program not installed yet hold nothing.
    QList<RelacionBorrado> l;
    for (const RelacionBorrado &r : todas)
        if (base().tableExists(r.tabla))
            l << r;
    return l;
}

// Refuses first what the receipt's own amounts rule out, then asks twice. Only after both answers
// is the accounting year prepared, still outside the transaction of the deletion.
bool TFormRecibo::ConfirmaBorrado()
{
    if (!dinero(*Mas, "Entrega").isZero()) {
        ui::error(QStringLiteral("Recibo con entregas a cuenta. Elimine las entregas primero."),
                  this);
        return false;
    }
    if (!dinero(*Mas, "Anticipo").isZero()) {
        ui::error(QStringLiteral("Recibo con anticipos. Elimine los anticipos primero."), this);
        return false;
    }
    if (!dinero(*Mas, "Cobrado").isZero()) {
        ui::error(QStringLiteral("Recibo incluido en remesas de banco. Imposible eliminar."), this);
        return false;
    }
    if (!ui::confirm(QStringLiteral("¿Eliminar Recibo?"), this) ||
        !ui::confirm(QStringLiteral("¿Está seguro?"), this))
        return false;
    // AntesDeBorrar needs this date to find the entries, and by then the year can no longer be
    // changed.
    FechaContable = FechaAsiento();
    return PreparaEjercicio();
}

void TFormRecibo::AntesDeBorrar()
{
    // Kept because DespuesDeBorrar still has to update the policy once the receipt's row has gone.
    PolizaEliminada = entero(*Mas, "Poliza");
    if (!DCnt)
        return;
    const int codigo = entero(*Mas, "Codigo");
    TApuntesEnCurso apuntes(*DCnt);
    // A receipt may have entries under both document types. Failing to remove either aborts the
    // deletion, so no entry is left pointing to a receipt that no longer exists.
    if (DCnt->EliminaAsientoDocumento(QStringLiteral("SRC"), codigo, FechaContable) ||
        DCnt->EliminaAsientoDocumento(QStringLiteral("SRS"), codigo, FechaContable))
        throw db::Abort{};
    apuntes.confirma();
}

// Works from the policy code saved beforehand, since the dataset no longer stands on the deleted
// receipt. The annual premium then leaves that receipt out.
void TFormRecibo::DespuesDeBorrar()
{
    ::ActualizaPrimaAnual(base(), PolizaEliminada);
}

// ---- payments, advances and tasks removed from their tabs ---------------------------------

void TFormRecibo::EliminaDocumentoContable(db::Query &q, const QString &tabla, const QString &td,
                                           const QString &campoRecibo, const QString &pregunta,
                                           bool ladoSubagente)
{
    // Shared by payments and advances, which differ in table, entry type, the receipt's amount and
    // the sides to check. Steps: settle pending edits, check the situations, confirm, prepare the
    // year, and then delete inside one transaction.
    if (!q.Active() || q.IsEmpty() || !PreguntaGuardarRegistro())
        return;
    // Payments on account concern the sub-agent and the collector, and advances the insurer, so
    // only those sides can block the deletion. Situations B and L do.
    for (const char *c :
         ladoSubagente ? QList<const char *>{"SitS", "SitC"} : QList<const char *>{"SitA"}) {
        const QString s = texto(*Mas, c);
        if (s == QLatin1String("B")) {
            ui::error(QStringLiteral("Recibo es baja."), this);
            return;
        }
        if (s == QLatin1String("L")) {
            ui::error(QStringLiteral("Recibo liquidado."), this);
            return;
        }
    }
    if (!ui::confirm(pregunta, this))
        return;
    // Code, date and amount are copied out now, because they are needed after the row itself has
    // been deleted.
    const int codigo = entero(q, "Codigo");
    const QDate fecha = campo(q, "Fecha").AsDate();
    const Money importe = dinero(q, "Importe");
    // Done before the transaction below opens, for the reason given in PreparaEjercicio.
    if (DCnt && (DCnt->ActivaEjercicioFecha(false, fecha) || DCnt->EjercicioCerrado()))
        return;
    // The entry, the row and the receipt's amount go together.
    ui::guarded(this, [&] {
        ui::HourglassGuard reloj;
        // Undone on leaving the block unless commit is reached, which covers every throw in
        // between.
        db::Transaction t(base());
        if (DCnt) {
            TApuntesEnCurso apuntes(*DCnt);
            if (DCnt->EliminaAsientoDocumento(td, codigo, fecha))
                throw db::Abort{};
            apuntes.confirma();
        }
        // The table name is inserted in the text because it cannot be a parameter; the two callers
        // pass fixed names. The code does go as a parameter.
        base().exec(QStringLiteral("DELETE FROM %1 WHERE Codigo = :c").arg(tabla),
                    {{QStringLiteral("c"), codigo}});
        // The receipt is changed through a table of its own rather than through Mas, whose edit
        // would bring in the window's rules and its save.
        db::Table rec(&base(), QStringLiteral("Recibo"));
        rec.SetIndexFieldNames(QStringLiteral("Codigo"));
        rec.SetRange({Codigo()}, {Codigo()});
        rec.Open();
        if (!rec.IsEmpty()) {
            rec.Edit();
            db::Field &f = rec.FieldByName(campoRecibo);
            // Takes the deleted amount off the running sum: with payments of 150,00, deleting one
            // of 50,00 leaves 100,00. The later checks for a zero amount depend on this sum.
            f.SetAsMoney(f.AsMoney() - importe);
            rec.Post();
        }
        t.commit();
    });
    // Shows the stored state again, whether the deletion went through or failed.
    Actualizar();
}

void TFormRecibo::EliminaEntrega()
{
    // Tested again here, so the method keeps the permission even when it is not called from its
    // action.
    if (!Autorizado(60, 3))
        return;
    EliminaDocumentoContable(*qEnt, QStringLiteral("Entrega"), QStringLiteral("SEN"),
                             QStringLiteral("Entrega"), QStringLiteral("¿Eliminar entrega?"), true);
}

void TFormRecibo::EliminaAnticipo()
{
    if (!Autorizado(61, 3))
        return;
    EliminaDocumentoContable(*qAnt, QStringLiteral("Anticipo"), QStringLiteral("SAN"),
                             QStringLiteral("Anticipo"), QStringLiteral("¿Eliminar anticipo?"),
                             false);
}

// Reloads only if the task list reports that a task was deleted.
void TFormRecibo::EliminaTarea()
{
    if (Tareas->Elimina())
        Actualizar();
}

// ---- premium rows ---------------------------------------------------------------------------

void TFormRecibo::PrimasGuardadas()
{
    // The receipt takes the rows' sums and is saved with them, under all its rules.
    ui::guarded(this, [&] {
        ui::HourglassGuard reloj;
        Money prima, bonifica;
        // Adding up moves the cursor through all the rows, so the current one is remembered by its
        // code to return to it. With no rows, 0 means nothing to restore.
        const int actual = RPri->IsEmpty() ? 0 : entero(*RPri, "Codigo");
        RPri->DisableControls();
        // Rows of 100,00 with bonus -10,00 and 50,00 without bonus give a premium of 150,00 and a
        // bonus of -10,00.
        for (RPri->First(); !RPri->Eof(); RPri->Next()) {
            prima += dinero(*RPri, "Importe");
            bonifica += dinero(*RPri, "Bonifica");
        }
        if (actual != 0)
            RPri->Locate(QStringLiteral("Codigo"), actual);
        RPri->EnableControls();
        // Tells the BeforeEdit handler of the rows that the receipt's open edit is this method's
        // own. The small struct clears the flag even if a rule of the receipt throws.
        m_recalculando = true;
        struct Fin
        {
            bool &b;
            ~Fin() { b = false; }
        } fin{m_recalculando};
        if (!Mas->Editing())
            Mas->Edit();
        // Writing the sums runs the same handlers as typing them, so the total and the commissions
        // are recalculated before the save.
        campo(*Mas, "Prima").SetAsMoney(prima);
        campo(*Mas, "Bonifica").SetAsMoney(bonifica);
    });
    // Outside the guarded block, when m_recalculando is already off again.
    Guardar();
}

// ---- the recalculation ------------------------------------------------------------------------

int TFormRecibo::Anualidad() const
{
    // Keeps the policy year between 1 and 8 for the commission lookups: 0 becomes 1, and 12
    // becomes 8.
    return std::clamp(entero(*Mas, "Emision"), 1, 8);
}

// Turns a base code into an amount. With premium 100, bonus -10, total 115 and insurer's
// commission 15: P gives 100, N gives 90, T gives 115 and C gives 15. Any other code gives zero.
Money TFormRecibo::BaseComision(const QString &codigo) const
{
    if (codigo == QLatin1String("P"))
        return dinero(*Mas, "Prima");
    if (codigo == QLatin1String("N"))
        return SumaEnMoneda(dinero(*Mas, "Prima"), dinero(*Mas, "Bonifica"));
    if (codigo == QLatin1String("T"))
        return dinero(*Mas, "Total");
    // Only the sub-agent's side offers this base. It makes his commission depend on ComA, so the
    // insurer's side has to be calculated before his.
    if (codigo == QLatin1String("C"))
        return dinero(*Mas, "ComA");
    return Money();
}

namespace {

// x / y, or 0 when it cannot be computed (a zero base).
double cociente(double x, double y)
{
    // Dividing by zero would give an infinity or a NaN in a field; a receipt with no premium or
    // total yet gets a rate of 0 instead.
    if (y == 0)
        return 0;
    // Also catches a quotient that overflows or starts from a value that is not a number.
    const double q = x / y;
    return std::isfinite(q) ? q : 0;
}

// The percentage that an amount is of a base, in the working currency.
double PorcentajeDe(Money importe, Money base)
{
    // A commission of 15 on a base of 120 gives 12.5. Both amounts are converted first, so the
    // rate matches the figures in the working currency.
    return cociente(EurosAMoneda(importe).toDouble() * 100, EurosAMoneda(base).toDouble());
}

// Fields are written only when their value changes, so that the change handlers that follow
// run for a real change.
void ponDinero(db::Dataset &ds, const char *c, Money v)
{
    // A null field is written even when the value is zero, so after a calculation it holds 0 and
    // not null. The Recalcula methods tell a side without a rate by that null.
    db::Field &f = campo(ds, c);
    if (f.IsNull() || f.AsMoney() != v)
        f.SetAsMoney(v);
}

void ponReal(db::Dataset &ds, const char *c, double v)
{
    db::Field &f = campo(ds, c);
    if (f.IsNull() || f.AsFloat() != v)
        f.SetAsFloat(v);
}

void ponTexto(db::Dataset &ds, const char *c, const QString &v)
{
    db::Field &f = campo(ds, c);
    if (f.AsString() != v || (f.IsNull() && !v.isEmpty()))
        f.SetAsString(v);
}

// Keeps a side's calculation from starting again from the handlers its own writes run.
class EnCalculo
{
public:
    // m_libre notes whether the flag was free before the flag is raised. A nested call finds it
    // raised, reports itself not free and must return at once.
    explicit EnCalculo(bool &b) : m_b(b), m_libre(!b) { m_b = true; }
    ~EnCalculo()
    {
        // Only the outermost guard lowers the flag; a nested one would otherwise reopen the
        // calculation halfway through.
        if (m_libre)
            m_b = false;
    }
    bool libre() const { return m_libre; }

private:
    bool &m_b;
    bool m_libre;
};

} // namespace

// Works out the insurer's commission from the tariff tables, replacing the rate stored in the
// receipt. A side without a situation is left alone. RecalculaComisionCompania is the counterpart
// that keeps the rate.
void TFormRecibo::CalculaComisionCompania()
{
    EnCalculo guarda(m_calculando[0]);
    if (!guarda.libre() || texto(*Mas, "SitA").isEmpty())
        return;
    const int anualidad = Anualidad();
    const int ramo = entero(*Mas, "Ramo");
    QVector<PrimaRecibo> primas;
    if (RPri && RPri->Active()) {
        for (RPri->First(); !RPri->Eof(); RPri->Next())
            primas.push_back(
                {entero(*RPri, "Prima"), dinero(*RPri, "Importe"), dinero(*RPri, "Bonifica")});
        RPri->First();
    }
    // With no breakdown or a single row, the whole receipt earns one rate on the base set by its
    // product. From two rows on, the rates are worked out by row.
    if (primas.size() < 2) {
        // Set before the base is read from it just below. If the code changes, its handler runs at
        // once with the old rate, and the writes further down replace what it leaves.
        ponTexto(*Mas, "CA",
                 LeeTexto(QStringLiteral("Ramo"), QStringLiteral("Codigo"), ramo,
                          QStringLiteral("PNT")));
        const Money fijo = Money::fromDouble(LeeReal(
            QStringLiteral("Ramo"), QStringLiteral("Codigo"), ramo, QStringLiteral("FijPol")));
        const ComisionTabla c = ComisionPrimeraPrima(
            base(), ramo, anualidad, BaseComision(texto(*Mas, "CA")), fijo, MonedaPesetas);
        ponReal(*Mas, "PorA", c.por);
        // Without a matching tariff the commission is the product's fixed amount, taken to the
        // working currency and back to euros.
        ponDinero(*Mas, "ComA", c.hay ? c.com : MonedaAEuros(EurosAMoneda(fijo)));
    } else {
        // Each premium row earns its own percentage; no fixed amount per policy here.
        const ComisionTabla c = ComisionPorPrimas(base(), ramo, anualidad, primas, MonedaPesetas);
        ponDinero(*Mas, "ComA", c.com);
        ponReal(*Mas, "PorA", c.por);
    }
    ponReal(*Mas, "RetA",
            RetencionCompania(base(), entero(*Mas, "Proveedor"), entero(*Mas, "Compania")));
    // The withholding is a percentage of the commission: 15 % on 80,00 gives 12,00. It is read
    // from the field because the rate was written just above.
    ponDinero(*Mas, "IRA", PorcentajeEnMoneda(campo(*Mas, "RetA").AsFloat(), dinero(*Mas, "ComA")));
}

// Takes the sub-agent's rate, base and withholding from the tables. It reads ComA when his base is
// C, so handlers that change both sides run the insurer's first.
void TFormRecibo::CalculaComisionSubagente()
{
    EnCalculo guarda(m_calculando[1]);
    if (!guarda.libre() || texto(*Mas, "SitS").isEmpty())
        return;
    // A receipt under CodigoMediador shares no commission, so rates and amounts are set to zero
    // instead of being looked up.
    if (entero(*Mas, "SubAgente") == CodigoMediador) {
        for (const char *c : {"PorS", "RetS"})
            ponReal(*Mas, c, 0);
        for (const char *c : {"ComS", "IRS"})
            ponDinero(*Mas, c, Money());
        return;
    }
    const ComisionColaborador c =
        LeeComisionSubagente(base(), entero(*Mas, "Ramo"), Anualidad(), entero(*Mas, "SubAgente"));
    // Without a row of his group the commission is on the net premium.
    ponReal(*Mas, "PorS", c.fila ? c.por : 0);
    ponTexto(*Mas, "CS", c.fila ? c.cs : QStringLiteral("N"));
    // Rate and base are read back from the fields written above: 20 % on a net premium of 90,00
    // gives 18,00.
    ponDinero(*Mas, "ComS",
              PorcentajeEnMoneda(campo(*Mas, "PorS").AsFloat(), BaseComision(texto(*Mas, "CS"))));
    ponReal(*Mas, "RetS", c.ret);
    ponDinero(*Mas, "IRS", PorcentajeEnMoneda(c.ret, dinero(*Mas, "ComS")));
}

// Decides whether the collector forms a side of his own and what he earns. Unlike the other two,
// it does not ask for a situation first, because it is the one that opens or clears it.
void TFormRecibo::CalculaComisionCobrador()
{
    EnCalculo guarda(m_calculando[2]);
    if (!guarda.libre())
        return;
    const bool cobCia = campo(*Mas, "CobCia").AsBoolean();
    const bool cobBan = campo(*Mas, "CobBan").AsBoolean();
    const int subAgente = entero(*Mas, "SubAgente");
    const int cobrador = entero(*Mas, "Cobrador");
    // A collector counts separately when neither insurer nor bank collects and he is not the
    // sub-agent. His side then opens as pending with today's date, but a situation already set is
    // kept.
    if (!cobCia && !cobBan && subAgente != cobrador) {
        if (texto(*Mas, "SitC").isEmpty()) {
            campo(*Mas, "SitC").SetAsString(QStringLiteral("P"));
            campo(*Mas, "FSitC").SetAsDate(QDate::currentDate());
        }
    } else {
        if (!campo(*Mas, "SitC").IsNull())
            campo(*Mas, "SitC").Clear();
        if (!campo(*Mas, "FSitC").IsNull())
            campo(*Mas, "FSitC").Clear();
    }
    // Read even when there is no collector, because the result also says whether a collector who
    // is the sub-agent still earns a commission.
    const ComisionCobro c = LeeComisionCobrador(base(), entero(*Mas, "Ramo"), cobrador);
    AplicaComisionCobrador = c.aplica;
    // A wider condition than the one above: with sub-agent and collector both 12 the situation is
    // cleared, yet the commission is still calculated if the table says that it applies.
    // CodigoMediador never earns one.
    if (!cobCia && !cobBan && (subAgente != cobrador || AplicaComisionCobrador) &&
        cobrador != CodigoMediador) {
        // Zeroed first so that a collector without a commission group ends with zeros and not with
        // the previous collector's figures.
        ponReal(*Mas, "PorC", 0);
        ponDinero(*Mas, "ComC", Money());
        if (c.gruCom != 0) {
            ponReal(*Mas, "PorC", c.por);
            ponDinero(*Mas, "ComC",
                      AcotaComisionCobrador(PorcentajeEnMoneda(c.por, dinero(*Mas, "Total")), c));
        }
        ponReal(*Mas, "RetC", c.ret);
        ponDinero(*Mas, "IRC", PorcentajeEnMoneda(c.ret, dinero(*Mas, "ComC")));
    } else {
        for (const char *n : {"PorC", "RetC"})
            ponReal(*Mas, n, 0);
        for (const char *n : {"ComC", "IRC"})
            ponDinero(*Mas, n, Money());
    }
}

// Keeps the receipt's rate and base and updates only the amounts, so a rate typed by hand survives
// a change of total. With a rate of 15, moving the base from 100,00 to 120,00 takes ComA from
// 15,00 to 18,00.
void TFormRecibo::RecalculaComisionCompania()
{
    // No rate means that the side was never calculated, so it is taken from the tables. When this
    // is reached from within that calculation, its guard returns at once and there is no loop.
    if (campo(*Mas, "PorA").IsNull()) {
        CalculaComisionCompania();
        return;
    }
    ponDinero(*Mas, "ComA",
              PorcentajeEnMoneda(campo(*Mas, "PorA").AsFloat(), BaseComision(texto(*Mas, "CA"))));
    ponDinero(*Mas, "IRA", PorcentajeEnMoneda(campo(*Mas, "RetA").AsFloat(), dinero(*Mas, "ComA")));
}

// The same idea on the sub-agent's side: his stored rate is applied to a base that may be ComA, so
// ComA has to be up to date.
void TFormRecibo::RecalculaComisionSubagente()
{
    if (campo(*Mas, "PorS").IsNull()) {
        CalculaComisionSubagente();
        return;
    }
    // On the stored values, without rounding.
    const double com =
        campo(*Mas, "PorS").AsFloat() * BaseComision(texto(*Mas, "CS")).toDouble() / 100;
    ponReal(*Mas, "ComS", com);
    ponReal(*Mas, "IRS", campo(*Mas, "RetS").AsFloat() * com / 100);
}

void TFormRecibo::RecalculaComisionCobrador()
{
    if (campo(*Mas, "PorC").IsNull()) {
        CalculaComisionCobrador();
        return;
    }
    Money com = PorcentajeEnMoneda(campo(*Mas, "PorC").AsFloat(), dinero(*Mas, "Total"));
    const ComisionCobro c =
        LeeComisionCobrador(base(), entero(*Mas, "Ramo"), entero(*Mas, "Cobrador"));
    // Limits are applied only when the tables have a row for this product and collector; otherwise
    // the plain percentage stands.
    if (c.fila)
        com = AcotaComisionCobrador(com, c);
    ponDinero(*Mas, "ComC", com);
    ponDinero(*Mas, "IRC", PorcentajeEnMoneda(campo(*Mas, "RetC").AsFloat(), com));
}

// Holds the whole network of recalculations, in two layers. Field handlers react to a new value
// whatever its origin; handlers on the edits react only to typing and work the opposite way too,
// from an amount back to its rate.
void TFormRecibo::ReglasDeCalculo()
{
    // Handlers act only while the receipt is being edited, so moving to another receipt or loading
    // it does not recalculate stored figures.
    auto alCambiar = [this](const char *c, std::function<void(db::Field &)> f) {
        campo(*Mas, c).OnChange = [this, f](db::Field &fld) {
            if (Mas->Editing())
                f(fld);
        };
    };
    auto sitio = [this](const char *c) { return !texto(*Mas, c).isEmpty(); };
    // Any component of the price leads to the total, and the commissions follow from the total's
    // own handler. They are not called here, which avoids calculating them twice.
    for (const char *c : {"Prima", "Bonifica", "Impuesto", "Consorcio", "RecExt"})
        alCambiar(c, [this](db::Field &) {
            const Money total = TotalRecibo(dinero(*Mas, "Prima"), dinero(*Mas, "Bonifica"),
                                            dinero(*Mas, "Consorcio"), dinero(*Mas, "Impuesto"),
                                            dinero(*Mas, "RecExt"));
            ponDinero(*Mas, "Total", total);
        });
    // The order matters: the sub-agent may be paid on the insurer's commission, so that one is
    // brought up to date first. Sides without a situation are skipped.
    alCambiar("Total", [this, sitio](db::Field &) {
        if (sitio("SitA"))
            RecalculaComisionCompania();
        if (sitio("SitS"))
            RecalculaComisionSubagente();
        if (sitio("SitC"))
            RecalculaComisionCobrador();
    });
    // Another product means other tariffs, so all three sides are taken from the tables again and
    // typed rates are replaced.
    alCambiar("Ramo", [this](db::Field &) {
        CalculaComisionCompania();
        CalculaComisionSubagente();
        CalculaComisionCobrador();
    });
    // The new sub-agent brings his inspector with him. The collector's side is calculated too,
    // because it depends on whether the two are the same.
    alCambiar("SubAgente", [this](db::Field &f) {
        campo(*Mas, "Inspector")
            .SetAsInteger(LeeEntero(QStringLiteral("Subagent"), QStringLiteral("Codigo"),
                                    f.AsInteger(), QStringLiteral("Inspector")));
        CalculaComisionSubagente();
        CalculaComisionCobrador();
    });
    // Clearing the boxes runs their own handler, which returns at once for an unticked box, so the
    // two rules do not call each other in circles.
    alCambiar("Cobrador", [this](db::Field &f) {
        if (f.AsInteger() > 0)
            for (const char *c : {"CobCia", "CobBan"})
                if (campo(*Mas, c).AsBoolean())
                    campo(*Mas, c).SetAsBoolean(false);
        CalculaComisionCobrador();
    });
    for (const char *c : {"CobBan", "CobCia"})
        alCambiar(c, [this](db::Field &f) {
            if (!f.AsBoolean())
                return;
            // Collected by the bank or the insurer: no collector.
            if (entero(*Mas, "Cobrador") != 0 || !campo(*Mas, "Cobrador").IsNull())
                campo(*Mas, "Cobrador").Clear();
            else
                CalculaComisionCobrador();
        });
    // The sub-agent follows because his commission may be based on the insurer's.
    alCambiar("CA", [this, sitio](db::Field &) {
        if (sitio("SitA")) {
            RecalculaComisionCompania();
            RecalculaComisionSubagente();
        }
    });
    alCambiar("CS", [this, sitio](db::Field &) {
        if (sitio("SitS"))
            RecalculaComisionSubagente();
    });
    // Derives the expiry from the payment form and the effect date. An expiry typed by hand stays
    // until one of those two changes again; with either of them empty nothing is written.
    auto vencimiento = [this](db::Field &) {
        const QString pago = texto(*Mas, "ForPago");
        const QDate efecto = campo(*Mas, "Efecto").AsDate();
        if (pago.isEmpty() || !efecto.isValid())
            return;
        const QDate vto = SiguienteVencimiento(pago.at(0), efecto);
        if (campo(*Mas, "Vto").AsDate() != vto)
            campo(*Mas, "Vto").SetAsDate(vto);
    };
    alCambiar("Efecto", vencimiento);
    alCambiar("ForPago", vencimiento);
    // Writing the payment form runs its handler in turn, so the expiry is worked out again as for
    // a single payment.
    alCambiar("TipRec", [this](db::Field &f) {
        const QString t = f.AsString();
        if ((t == QLatin1String("S") || t == QLatin1String("E")) &&
            texto(*Mas, "ForPago") != QLatin1String("U"))
            campo(*Mas, "ForPago").SetAsString(QStringLiteral("U"));
    });
    // Habilita takes a Motivo other than 0 as a cancellation. Once MotivoAnula is changed the old
    // value is dropped, so that the two do not contradict each other.
    alCambiar("MotivoAnula", [this](db::Field &) {
        if (!campo(*Mas, "Motivo").IsNull())
            campo(*Mas, "Motivo").Clear();
    });

    // What the user types into a side's own edits.
    auto tecleado = [this](const char *c, std::function<void()> f) {
        // Connected to the edit and not to the field, so it does not run for values written by the
        // calculations. Otherwise a rate would set the amount, the amount the rate, and rounding
        // could alter what the user typed.
        if (ui::DBEdit *e = Edits.value(QString::fromLatin1(c)))
            connect(e, &ui::DBEdit::fieldWritten, this, [this, f] {
                if (Mas->Editing())
                    ui::guarded(this, f);
            });
    };
    // On each side the withholding follows its rate over the commission, and a typed
    // withholding gives the rate back.
    struct Lado
    {
        const char *com, *ret, *ir;
    };
    // Static constants, so the handlers below can use them after this method has returned and
    // without capturing them.
    static constexpr Lado kA{"ComA", "RetA", "IRA"}, kS{"ComS", "RetS", "IRS"},
        kC{"ComC", "RetC", "IRC"};
    auto retencion = [this](const Lado &l) {
        ponDinero(*Mas, l.ir,
                  PorcentajeEnMoneda(campo(*Mas, l.ret).AsFloat(), dinero(*Mas, l.com)));
    };
    tecleado("PorA", [this] {
        RecalculaComisionCompania();
        RecalculaComisionSubagente();
    });
    // Works the rate out from a typed commission: 18,00 on a premium of 120,00 gives 15 %. A base
    // code other than P, N or T gives rate 0. The withholding and the sub-agent's side follow.
    tecleado("ComA", [this, retencion] {
        const QString ca = texto(*Mas, "CA");
        const bool base =
            ca == QLatin1String("P") || ca == QLatin1String("N") || ca == QLatin1String("T");
        ponReal(*Mas, "PorA", base ? PorcentajeDe(dinero(*Mas, "ComA"), BaseComision(ca)) : 0);
        retencion(kA);
        RecalculaComisionSubagente();
    });
    tecleado("PorS", [this] { RecalculaComisionSubagente(); });
    // With base C the rate is a share of the insurer's commission: 9,00 out of 18,00 gives 50 %.
    tecleado("ComS", [this, retencion] {
        ponReal(*Mas, "PorS", PorcentajeDe(dinero(*Mas, "ComS"), BaseComision(texto(*Mas, "CS"))));
        retencion(kS);
    });
    tecleado("PorC", [this] { RecalculaComisionCobrador(); });
    // The collector's rate always refers to the total: 3,00 on 150,00 gives 2 %. The limits are
    // not applied to a typed amount.
    tecleado("ComC", [this, retencion] {
        ponReal(*Mas, "PorC",
                cociente(campo(*Mas, "ComC").AsFloat() * 100, campo(*Mas, "Total").AsFloat()));
        retencion(kC);
    });
    // The side is captured by value, since the loop variable refers to a temporary list that ends
    // with the loop.
    for (const Lado &l : {kA, kS, kC}) {
        tecleado(l.ret, [retencion, l] { retencion(l); });
        // A typed withholding gives its rate back: 2,70 on a commission of 18,00 is 15 %. With no
        // commission the rate becomes 0.
        tecleado(l.ir, [this, l] {
            ponReal(*Mas, l.ret,
                    cociente(campo(*Mas, l.ir).AsFloat() * 100, campo(*Mas, l.com).AsFloat()));
        });
    }
}

// Opens to typing only the sides that take part in the receipt. An edit that is missing from Edits
// is passed over.
void TFormRecibo::HabilitaLados()
{
    const bool a = !texto(*Mas, "SitA").isEmpty();
    for (const char *c : {"PorA", "ComA", "RetA", "IRA"})
        if (auto *e = Edits.value(QString::fromLatin1(c)))
            e->setEnabled(a);
    const int sub = entero(*Mas, "SubAgente");
    // The sub-agent's side is closed for CodigoMediador even if it has a situation, in line with
    // the zeros that his calculation writes.
    const bool s = sub != CodigoMediador && !texto(*Mas, "SitS").isEmpty();
    ComboCS->setEnabled(s);
    for (const char *c : {"PorS", "ComS", "RetS", "IRS"})
        if (auto *e = Edits.value(QString::fromLatin1(c)))
            e->setEnabled(s);
    const int cob = entero(*Mas, "Cobrador");
    // Reads the collector's terms from the database on each refresh, because the user may just
    // have loaded another receipt for which no calculation has run.
    AplicaComisionCobrador = LeeComisionCobrador(base(), entero(*Mas, "Ramo"), cob).aplica;
    // The same condition under which CalculaComisionCobrador grants a commission. The two have to
    // change together, or the edits would be open where the calculation writes zeros.
    const bool c = !campo(*Mas, "CobBan").AsBoolean() && !campo(*Mas, "CobCia").AsBoolean() &&
                   (sub != cob || AplicaComisionCobrador) && cob != CodigoMediador;
    for (const char *n : {"PorC", "ComC", "RetC", "IRC"})
        if (auto *e = Edits.value(QString::fromLatin1(n)))
            e->setEnabled(c);
}

// ---- openers ----------------------------------------------------------------------------------

namespace {

// Static objects that register the receipt's openers at start-up, so other modules can open or
// create receipts by entity name without depending on this window.
RegistroDespacho regDespacho("Recibo",
                             {[](int codigo) { AbreRecibo(codigo); },
                              [](const Anfitrion &a) { return NuevoRecibo(a.entero("Poliza")); },
                              kArea});

RegistroVentanaRegistro regVentana("Recibo", {[] { NuevoRecibo(0); }, AbreReciboVentana,
                                              [] { return NuevoRecibo(0); }, AbreRecibo});

RegistroAccion regNuevo("ActionReciboNuevo", [](TAnfitrion &) { NuevoRecibo(0); });

// Accounting entries of both document types carry the receipt's code, so either one leads back to
// the receipt. They are the same types that AntesDeBorrar removes.
RegistroDocumentoOrigen regSrc("SRC", [](int codigo) { AbreRecibo(codigo); });
RegistroDocumentoOrigen regSrs("SRS", [](int codigo) { AbreRecibo(codigo); });

// Common first half of the two ways of creating a receipt: permission, policy and creation. It
// returns 0 when the user may not create receipts, chooses no policy or the creation fails.
int creaDe(int poliza)
{
    if (!Autorizado(kArea, 1))
        return 0;
    if (poliza == 0)
        poliza = SeleccionaPoliza();
    if (poliza == 0)
        return 0;
    // Set beforehand so that an error caught by guarded leaves 0, which the callers take as no
    // receipt.
    int codigo = 0;
    ui::guarded(nullptr, [&] { codigo = DApp->CreaRecibo(poliza); });
    return codigo;
}

} // namespace

// Returns what the modal window answers, or 0 if no receipt was created.
int NuevoRecibo(int poliza)
{
    const int codigo = creaDe(poliza);
    return codigo == 0 ? 0 : AbreRecibo(codigo);
}

// Returns the code of the new receipt whatever the user does in the window, for callers that must
// go on working with it.
int NuevoReciboPoliza(int poliza)
{
    const int codigo = creaDe(poliza);
    if (codigo != 0)
        AbreRecibo(codigo);
    return codigo;
}

// Opens the receipt in a modal window and returns its result; AbreReciboVentana opens it without
// blocking and returns nothing.
int AbreRecibo(int codigo)
{
    return AbreRegistroModal(kArea, codigo, creaRecibo);
}

void AbreReciboVentana(int codigo)
{
    AbreRegistro(kArea, QStringLiteral("Recibo"), codigo, creaRecibo);
}

// Offers the receipt's form and list reports, each under its class name as text.
QList<report::ReportClass> TFormRecibo::Informes()
{
    return {report::reportClass<TQRRecFic>(QStringLiteral("TQRRecFic")),
            report::reportClass<TQRRecLis>(QStringLiteral("TQRRecLis"))};
}
