/*
 * Edits one product, a row of table Ramo held in Mas, together with three detail tables linked to
 * it by code: guarantees, insurer commissions and sub-agent commissions. Construye builds the
 * header and the tabs first and then hooks the events, since the handlers use both. Each row is
 * edited in a small dialog, and the product is put into edit before a row is touched so that they
 * are saved together. Duplicating saves the copied header first, then adds the rows and saves
 * again. The functions at the end open the window, and static objects register them.
 */
#include "reference/FormProducto.h"

#include "core/Acciones.h"
#include "core/DApp.h"
#include "core/Permisos.h"
#include "core/Registros.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"
#include "platform/db/WriteCount.h"
#include "platform/ui/Action.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/FieldRow.h"
#include "platform/ui/HourglassGuard.h"
#include "platform/ui/Modal.h"
#include "reference/QRPrd.h"
#include "reference/ValoresGarantia.h"
#include "ui/DespachoTablas.h"
#include "ui/FrameDBLookupComboBox.h"
#include "ui/Selecciona.h"

#include <QCompleter>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

constexpr int kArea = 17;
// Marks a product in the document table's IDDocumentoEnlace. The window parameters and the
// deletion check in Relaciones share it, so both look at the same documents.
constexpr int kEnlaceDocumento = 3;

ParametrosRegistro parametros()
{
    ParametrosRegistro p;
    p.raiz = QStringLiteral("FormProducto");
    p.entidad = QStringLiteral("Producto");
    // Mind the word Ramo: it is the product table, the product's name column in it, and the
    // product's code in the detail tables. What the screen labels Ramo is the Grupo field.
    p.tabla = QStringLiteral("Ramo");
    p.campoNombre = QStringLiteral("Ramo");
    p.titulo = QStringLiteral("Producto");
    p.area = kArea;
    p.masculino = true;
    p.noExiste = QStringLiteral("Producto no existe");
    p.noExisteModal = QStringLiteral("Producto no existe");
    p.cabeceraBorrado = QStringLiteral(
        "Operación cancelada. El producto seleccionado está relacionada con registros en:");
    p.preguntaBorrar = QStringLiteral("¿Eliminar producto?");
    p.avisoBorrado = QStringLiteral("Producto eliminado.");
    p.ayuda = QStringLiteral("productos");
    p.enlaceDocumento = kEnlaceDocumento;
    p.pistas = {
        {QStringLiteral("ActionNuevo"), QStringLiteral("Alta nuevo producto")},
        {QStringLiteral("ActionGuardar"), QStringLiteral("Guardar información producto")},
        {QStringLiteral("ActionGuardarCerrar"),
         QStringLiteral("Guardar información y cerrar ventana producto")},
        {QStringLiteral("ActionCancelar"),
         QStringLiteral("Cancelar cambios realizados en producto")},
        {QStringLiteral("ActionEliminar"), QStringLiteral("Eliminar producto")},
        {QStringLiteral("ActionActualizar"), QStringLiteral("Actualizar información producto")},
        {QStringLiteral("ActionImprimir"), QStringLiteral("Imprimir producto")},
        {QStringLiteral("ActionCerrar"), QStringLiteral("Cerrar ventana Producto")},
        {QStringLiteral("ActionAyuda"), QStringLiteral("Ayuda productos")},
    };
    return p;
}

// Factory shared by the four openers at the end. It also gives the form its AbreModal callback,
// which takes the code as a QVariant; one that does not convert to a number becomes 0.
TFormRegistro *creaProducto()
{
    auto *f = new TFormProducto;
    f->AbreModal = [](const QVariant &codigo) { AbreProductoModal(codigo.toInt()); };
    return f;
}

// Caption of a year column. Years 1 to 7 stand for themselves, as in 3 giving "3º año", while 8
// also covers all the years after it.
QString anio(int k)
{
    return k == 8 ? QStringLiteral("8º año y sucesivos") : QStringLiteral("%1º año").arg(k);
}

// Column name of a year in RamPri and RamCom: 3 gives A3. The callers keep k between 1 and 8.
QString campoAnio(int k)
{
    return QStringLiteral("A%1").arg(k);
}

// A percentage typed for a year runs forward through the following years still at 0.
void rellenoAnios(db::Table &t)
{
    // Stops at 7 because A8 has no following year. Each handler sets just the next year, whose own
    // handler carries on. With all years at 0, typing 10 in A3 fills A4 to A8 and leaves A1 and A2
    // alone; if A6 already holds 5, the fill ends at A5.
    for (int k = 1; k <= 7; ++k)
        t.FieldByName(campoAnio(k)).OnChange = [k](db::Field &f) {
            db::Field &siguiente = f.dataset().FieldByName(campoAnio(k + 1));
            // Typing 0 fills nothing, so a year can be set back to 0 without touching the ones
            // after it.
            if (siguiente.AsFloat() == 0.0 && f.AsFloat() != 0.0)
                siguiente.SetAsFloat(f.AsFloat());
        };
}

// Stored letter and shown text of each commission base. The list is searched in both directions,
// by letter in textoBase and by text when PNCT is set, so letters and texts must both stay unique.
const QList<QPair<QString, QString>> &basesComision()
{
    static const QList<QPair<QString, QString>> b = {
        {QStringLiteral("P"), QStringLiteral("Prima")},
        {QStringLiteral("N"), QStringLiteral("Prima neta")},
        {QStringLiteral("T"), QStringLiteral("Prima total")},
        {QStringLiteral("C"), QStringLiteral("Comisión compañía")}};
    return b;
}

// Text for a stored letter. An unknown or empty letter gives an empty string, and so does C when
// conCompania is false: the insurer's commission cannot be a percentage of itself.
QString textoBase(const QString &letra, bool conCompania)
{
    for (const auto &[l, t] : basesComision())
        if (l == letra && (conCompania || l != QLatin1String("C")))
            return t;
    return {};
}

// Builds an action for the rows of a tab. A null atajo means no shortcut, as for the two actions
// that work on all the guarantees at once.
ui::Action *accionFila(const QString &texto, const QString &nombre, const QString &pista,
                       const char *atajo, QObject *padre)
{
    auto *a = new ui::Action(texto, kArea, 2, padre);
    a->setObjectName(nombre);
    a->setToolTip(pista);
    if (atajo) {
        a->setShortcut(QKeySequence(QString::fromLatin1(atajo)));
        // The three tabs reuse Ctrl+N, Ctrl+M and Ctrl+E. Limiting each shortcut to the widget
        // that holds the action and its children keeps them apart; with window scope Qt would find
        // them ambiguous and trigger none.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    return a;
}

} // namespace

TFormProducto::TFormProducto(QWidget *parent) : TFormRegistro(parametros(), parent) {}

TFormProducto::~TFormProducto()
{
    // The data sources are QObject children, deleted in the base destructor and so after the
    // tables. Silencing them first keeps the end of a table from calling handlers such as
    // ActualizaGarantiaRamo, which read Gar, while the window is being taken down.
    for (db::DataSource *s : findChildren<db::DataSource *>())
        s->blockSignals(true);
    // The detail tables go here, while Mas, a member of the base class to which they are linked
    // through dsMas, still exists.
    Gar.reset();
    Pri.reset();
    Com.reset();
}

// Order matters: the header and the tabs come first because the handlers connected further down
// use the grids, the pages and the detail tables.
void TFormProducto::Construye()
{
    setObjectName(QStringLiteral("FormProducto"));
    resize(1100, 640);
    ConstruyeCabecera();
    ConstruyeDetalles();

    auto *notas = new QGroupBox(QStringLiteral("Notas"), this);
    auto *ln = new QVBoxLayout(notas);
    auto *memo = new ui::DBMemo(dsMas, QStringLiteral("Nota"), notas);
    memo->setMaximumHeight(48);
    ln->addWidget(memo);
    Cuerpo()->addWidget(notas);

    ActionDuplicar = new ui::Action(QStringLiteral("&Duplicar"), kArea, 1, this);
    ActionDuplicar->setObjectName(QStringLiteral("ActionDuplicar"));
    ActionDuplicar->setToolTip(QStringLiteral("Duplicar producto"));
    connect(ActionDuplicar, &QAction::triggered, this, &TFormProducto::Duplicar);
    // Places Duplicar right after Nuevo. When Nuevo is the last action the null position makes Qt
    // append it; when there is no Nuevo, the action is not put on the toolbar.
    if (QAction *nuevo = alMas->action(QStringLiteral("ActionNuevo"))) {
        const auto acciones = BarraHerramientas->actions();
        const int i = int(acciones.indexOf(nuevo));
        BarraHerramientas->insertAction(
            i >= 0 && i + 1 < acciones.size() ? acciones.at(i + 1) : nullptr, ActionDuplicar);
    }

    connect(dsMas, &db::DataSource::stateChanged, this, [this] {
        // Copying starts from a stored row, so it is offered only with a current product that is
        // not being edited. Duplicar tests the same conditions again.
        ActionDuplicar->setStateEnabled(Mas->Active() && !Mas->Editing() && !Mas->IsEmpty());
        // A new product starts on the guarantees tab, whichever tab was open before.
        if (Mas->State() == db::DatasetState::Insert)
            PageControlDet->setCurrentWidget(TabSheetGarantias);
        ActualizaGarantiaRamo();
    });
    // Grupo decides whether the predefined guarantees can be added, so a change of field must
    // update the buttons at once and not wait for the save.
    connect(dsMas, &db::DataSource::fieldChanged, this, [this] { ActualizaGarantiaRamo(); });
    connect(dsMas, &db::DataSource::dataChanged, this, [this] { ActualizaGarantiaRamo(); });
    // Moves the focus to the grid of the chosen tab. For the guarantees this also sets off
    // eventFilter, which reads the list of suggested values again.
    connect(PageControlDet, &QTabWidget::currentChanged, this, [this](int i) {
        QWidget *p = PageControlDet->widget(i);
        if (p == TabSheetGarantias)
            DBGridGar->setFocus();
        else if (p == TabSheetComisionCompania)
            DBGridPri->setFocus();
        else if (p == TabSheetComisionColaborador)
            DBGridCom->setFocus();
    });

    db::Field &compania = Mas->FieldByName(QStringLiteral("Compania"));
    // Applies to stored products only: during an insert any insurer is accepted, which Duplicar
    // and NuevoProductoModal rely on. Setting the stored insurer again also passes, so a user can
    // go back to it without being refused.
    compania.OnValidate = [this](db::Field &f, const QVariant &nuevo) {
        // A product already in use keeps its insurer: its policies, receipts and claims
        // were made with it.
        if (Mas->State() != db::DatasetState::Edit || nuevo.toInt() == f.OldValue().toInt())
            return;
        // Policies, receipts and claims are looked up in that order and the first hit throws, so
        // the message names one kind even when the product is used in several.
        const int codigo = Mas->FieldByName(QStringLiteral("Codigo")).AsInteger();
        const QString base = QStringLiteral("No se puede cambiar compañía, producto asignado a ");
        if (ExisteRegistro(QStringLiteral("Poliza"), QStringLiteral("Ramo"), codigo))
            throw db::Error(base + QStringLiteral("póliza/s."));
        if (ExisteRegistro(QStringLiteral("Recibo"), QStringLiteral("Ramo"), codigo))
            throw db::Error(base + QStringLiteral("recibo/s."));
        if (ExisteRegistro(QStringLiteral("Siniestr"), QStringLiteral("Ramo"), codigo))
            throw db::Error(base + QStringLiteral("siniestro/s."));
    };
    // The Porcentaje column of the insurer rows is calculated from this field of the product.
    // Without the refresh the grid would go on showing the former base.
    Mas->FieldByName(QStringLiteral("PNT")).OnChange = [this](db::Field &) {
        if (Pri && Pri->Active())
            Pri->Refresh();
    };
}

void TFormProducto::ConstruyeCabecera()
{
    auto *g = new QGridLayout(Cabecera());
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(4);
    g->setVerticalSpacing(4);
    auto *src = dsMas;
    auto edit = [&](const QString &campo, int ancho = 0) {
        auto *e = new ui::DBEdit(src, campo, Cabecera());
        // The width is given in digits and serves as a minimum. With digits 8 pixels wide, 6 gives
        // 6 * 8 + 12 = 60 pixels; 0 leaves the control's own size.
        if (ancho > 0)
            e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('0')) * ancho + 12);
        return e;
    };
    EditCodigo = edit(QStringLiteral("Codigo"), 6);
    EditCodigo->setObjectName(QStringLiteral("DBEditCod"));
    ui::addFieldRow(g, 0, QStringLiteral("Nº producto"), EditCodigo, 0);
    DBEditNombre = edit(QStringLiteral("Ramo"), 30);
    DBEditNombre->setObjectName(QStringLiteral("DBEditNombre"));
    ui::addFieldRow(g, 0, QStringLiteral("Nombre producto"), DBEditNombre, 2, 3);
    DBComboBoxEstado = new ui::DBComboBox(src, QStringLiteral("Estado"), Cabecera());
    DBComboBoxEstado->setNameValueItems(EstadosRegistro());
    ui::addFieldRow(g, 0, QStringLiteral("Estado"), DBComboBoxEstado, 6);

    ui::addFieldRow(g, 1, QStringLiteral("Ref. producto compañía"),
                    edit(QStringLiteral("CodRCia"), 12), 0);
    FrameCompania = new TFrameDBLookupComboBox(Cabecera());
    FrameCompania->setObjectName(QStringLiteral("FrameCompania"));
    FrameCompania->Configura(
        src, QStringLiteral("Compania"), QStringLiteral("Compania"), QStringLiteral("Compañía"),
        QStringLiteral("Codigo"),
        {QStringLiteral("Compania"), QStringLiteral("Codigo"), QStringLiteral("Cif"),
         QStringLiteral("Estado")},
        {QStringLiteral("Compania"), QStringLiteral("Codigo"), QStringLiteral("Cif")});
    g->addWidget(FrameCompania, 1, 2, 1, 6);

    auto *tipo = new ui::DBComboBox(src, QStringLiteral("Tipo"), Cabecera());
    // List entries are written as text=value: the part before the sign is shown and the letter
    // after it goes into the field.
    tipo->setNameValueItems({QStringLiteral("Automóviles=A"), QStringLiteral("Diversos=D")});
    ui::addFieldRow(g, 2, QStringLiteral("Tipo producto"), tipo, 0);
    DBComboBoxGrupo = new ui::DBComboBox(src, QStringLiteral("Grupo"), Cabecera());
    DBComboBoxGrupo->setObjectName(QStringLiteral("DBComboBoxGrupo"));
    DBComboBoxGrupo->setMaxVisibleItems(16);
    {
        // The first entry, with nothing on either side of the sign, lets the user leave the
        // product without a group. The others show name and code and store the code: code 1202
        // named X becomes "X (1202)=1202". The list is read once, when the window is built.
        QStringList grupos{QStringLiteral("=")};
        const db::ResultSet r =
            DApp->Base().select(QStringLiteral("SELECT Codigo, Grupo FROM Grupo ORDER BY Grupo"));
        for (const auto &fila : r.rows)
            grupos << fila.value(1).toString() + QStringLiteral(" (") + fila.value(0).toString() +
                          QStringLiteral(")=") + fila.value(0).toString();
        DBComboBoxGrupo->setNameValueItems(grupos);
    }
    ui::addFieldRow(g, 2, QStringLiteral("Ramo"), DBComboBoxGrupo, 2, 3);

    ui::addFieldRow(g, 3, QStringLiteral("Fijo pólizas"), edit(QStringLiteral("FijPol"), 10), 0);
    ui::addFieldRow(g, 3, QStringLiteral("Comisión cobro"), edit(QStringLiteral("ComCobro"), 6), 2);
    auto *pnt = new ui::DBComboBox(src, QStringLiteral("PNT"), Cabecera());
    // C is left out here, in step with textoBase being called with false for the insurer rows.
    pnt->setNameValueItems({QStringLiteral("Prima=P"), QStringLiteral("Prima neta=N"),
                            QStringLiteral("Prima total=T")});
    ui::addFieldRow(g, 3, QStringLiteral("Comisión compañía sobre"), pnt, 4, 3);
    g->setColumnStretch(3, 1);
    g->setColumnStretch(7, 1);
}

// Links the detail's Ramo to the product's Codigo, so the table follows the product Mas is on. The
// three detail tables go through here right after they are created and before RefrescaListas opens
// them.
void TFormProducto::PreparaDetalle(db::Table &t)
{
    t.SetIndexFieldNames(QStringLiteral("Ramo"));
    t.SetMasterSource(dsMas, QStringLiteral("Codigo"), QStringLiteral("Ramo"));
}

// The guarantee and premium-type names, read again when they may have changed: a premium
// type made in its own window while this one is open is offered at the next row.
void TFormProducto::CargaNombres()
{
    // The write counter tells whether anything has been written since the last reading; if not,
    // the maps still hold. A count of 0 doubles as "not read yet", so until the first write the
    // names are read on each call.
    if (m_nombresLeidos == db::writeCount() && m_nombresLeidos != 0)
        return;
    // Noted before the queries: a write that arrives while they run leaves the counter ahead of
    // this value, and the next call reads again.
    m_nombresLeidos = db::writeCount();
    m_garantias.clear();
    m_primas.clear();
    const db::ResultSet r = DApp->Base().select(
        QStringLiteral("SELECT Codigo, Garantia FROM Garantia ORDER BY Garantia"));
    for (const auto &fila : r.rows)
        m_garantias.insert(fila.value(0).toInt(), fila.value(1).toString());
    const db::ResultSet p =
        DApp->Base().select(QStringLiteral("SELECT Codigo, Prima FROM Prima ORDER BY Prima"));
    for (const auto &fila : p.rows)
        m_primas.insert(fila.value(0).toInt(), fila.value(1).toString());
}

void TFormProducto::ConstruyeDetalles()
{
    // The calculated name columns look codes up in these maps, so they are filled before any table
    // can ask for them.
    CargaNombres();

    // Guarantees.
    Gar = std::make_unique<db::Table>(Mas->database(), QStringLiteral("RamGar"));
    PreparaDetalle(*Gar);
    // Calculated, not stored: RamGar keeps the guarantee's code and the grid shows the name found
    // in m_garantias. A code missing from the map shows as an empty name.
    Gar->AddCalcField({QStringLiteral("GarantiaNombre"), db::FieldType::String, 80});
    Gar->OnCalcFields = [this](db::Dataset &ds) {
        ds.FieldByName(QStringLiteral("GarantiaNombre"))
            .SetAsString(m_garantias.value(ds.FieldByName(QStringLiteral("Garantia")).AsInteger()));
    };
    // 0 stands for "not chosen yet". BeforePost below refuses it, so a row cannot be stored
    // without a guarantee.
    Gar->OnNewRecord = [](db::Dataset &ds) {
        ds.FieldByName(QStringLiteral("Garantia")).SetAsInteger(0);
    };
    Gar->BeforePost = [this](db::Dataset &ds) {
        if (ds.FieldByName(QStringLiteral("Garantia")).AsInteger() == 0)
            RechazaFila(QStringLiteral("Falta indicar garantía."), TabSheetGarantias, DBGridGar);
    };
    dsGar = new db::DataSource(Gar.get(), this);
    auto *garNuevo = accionFila(QStringLiteral("Nuevo"), QStringLiteral("ActionGarantiaNuevo"),
                                QStringLiteral("Nueva garantía"), "Ctrl+N", this);
    auto *garModificar =
        accionFila(QStringLiteral("Modificar"), QStringLiteral("ActionGarantiaModificar"),
                   QStringLiteral("Modificar garantía"), "Ctrl+M", this);
    auto *garEliminar =
        accionFila(QStringLiteral("Eliminar"), QStringLiteral("ActionGarantiaEliminar"),
                   QStringLiteral("Eliminar garantía"), "Ctrl+E", this);
    ActionGarantiaRamo = accionFila(
        QStringLiteral("Añadir garantías del ramo"), QStringLiteral("ActionGarantiaRamo"),
        QStringLiteral("Añadir garantías predefinidas del ramo"), nullptr, this);
    ActionGarantiaEliminarToda =
        accionFila(QStringLiteral("Eliminar todas"), QStringLiteral("ActionGarantiaEliminarToda"),
                   QStringLiteral("Eliminar todas las garantías"), nullptr, this);
    connect(garNuevo, &QAction::triggered, this, &TFormProducto::GarantiaNuevo);
    connect(garModificar, &QAction::triggered, this, &TFormProducto::GarantiaModificar);
    connect(garEliminar, &QAction::triggered, this, &TFormProducto::GarantiaEliminar);
    connect(ActionGarantiaRamo, &QAction::triggered, this, &TFormProducto::AnadeGarantiasRamo);
    connect(ActionGarantiaEliminarToda, &QAction::triggered, this,
            &TFormProducto::EliminaTodasGarantias);
    AgregaDetalle(Gar.get(), garModificar, garEliminar);
    // Adding or deleting rows changes which of the two mass actions applies, so the detail's own
    // signals update them as well as the product's.
    connect(dsGar, &db::DataSource::dataChanged, this, [this] { ActualizaGarantiaRamo(); });
    connect(dsGar, &db::DataSource::stateChanged, this, [this] { ActualizaGarantiaRamo(); });
    DBGridGar = new ui::DBGrid(dsGar);
    DBGridGar->setObjectName(QStringLiteral("DBGridGar"));
    DBGridGar->setColumns({{QStringLiteral("GarantiaNombre"), QStringLiteral("Garantía"), 320},
                           {QStringLiteral("Valor"), QStringLiteral("Valor"), 160}});
    // The filter watches for the grid gaining focus, which is when the suggested values are
    // loaded.
    DBGridGar->installEventFilter(this);
    TabSheetGarantias = PestanaGrid(
        DBGridGar,
        {garNuevo, ActionGarantiaRamo, garModificar, garEliminar, ActionGarantiaEliminarToda},
        garModificar);
    PageControlDet->addTab(TabSheetGarantias, QStringLiteral("&1 Garantía"));

    // Insurer commission rows.
    Pri = std::make_unique<db::Table>(Mas->database(), QStringLiteral("RamPri"));
    PreparaDetalle(*Pri);
    Pri->AddCalcField({QStringLiteral("PrimaNombre"), db::FieldType::String, 80});
    Pri->AddCalcField({QStringLiteral("Porcentaje"), db::FieldType::String, 16});
    // Prima is looked up by code, as with the guarantees. Porcentaje is the same in all the rows,
    // since it comes from the product: PNT = N shows "Prima neta". It stays empty while the
    // product table is closed.
    Pri->OnCalcFields = [this](db::Dataset &ds) {
        ds.FieldByName(QStringLiteral("PrimaNombre"))
            .SetAsString(m_primas.value(ds.FieldByName(QStringLiteral("Prima")).AsInteger()));
        ds.FieldByName(QStringLiteral("Porcentaje"))
            .SetAsString(Mas->Active()
                             ? textoBase(Mas->FieldByName(QStringLiteral("PNT")).AsString(), false)
                             : QString());
    };
    // The years start at 0 and not null, which is also what the forward fill looks for. Writing
    // these zeros sets off no fill, because a 0 is not passed on.
    Pri->OnNewRecord = [](db::Dataset &ds) {
        ds.FieldByName(QStringLiteral("Prima")).SetAsInteger(0);
        for (int k = 1; k <= 8; ++k)
            ds.FieldByName(campoAnio(k)).SetAsFloat(0);
    };
    Pri->BeforePost = [this](db::Dataset &ds) {
        if (ds.FieldByName(QStringLiteral("Prima")).AsInteger() == 0)
            RechazaFila(QStringLiteral("Falta indicar prima."), TabSheetComisionCompania,
                        DBGridPri);
    };
    // Set on the table's fields and not on the dialog, so it also acts when code writes a year;
    // Duplicar has to allow for that.
    rellenoAnios(*Pri);
    dsPri = new db::DataSource(Pri.get(), this);
    auto *priNuevo =
        accionFila(QStringLiteral("Nuevo"), QStringLiteral("ActionComisionCompaniaNuevo"),
                   QStringLiteral("Nueva comisión compañía"), "Ctrl+N", this);
    auto *priModificar =
        accionFila(QStringLiteral("Modificar"), QStringLiteral("ActionComisionCompaniaModificar"),
                   QStringLiteral("Modificar comisión compañía"), "Ctrl+M", this);
    auto *priEliminar =
        accionFila(QStringLiteral("Eliminar"), QStringLiteral("ActionComisionCompaniaEliminar"),
                   QStringLiteral("Eliminar comisión compañía"), "Ctrl+E", this);
    connect(priNuevo, &QAction::triggered, this, [this] { FilaNueva(*Pri); });
    connect(priModificar, &QAction::triggered, this, [this] { FilaModificar(*Pri); });
    connect(priEliminar, &QAction::triggered, this, [this] { FilaEliminar(*Pri); });
    AgregaDetalle(Pri.get(), priModificar, priEliminar);
    DBGridPri = new ui::DBGrid(dsPri);
    DBGridPri->setObjectName(QStringLiteral("DBGridPri"));
    QList<ui::GridColumn> columnasPri = {
        {QStringLiteral("PrimaNombre"), QStringLiteral("Prima"), 200},
        {QStringLiteral("Porcentaje"), QStringLiteral("Porcentaje"), 90}};
    // The eighth column is wider for its longer caption, "8º año y sucesivos".
    for (int k = 1; k <= 8; ++k)
        columnasPri.append({campoAnio(k), anio(k), k == 8 ? 120 : 60});
    DBGridPri->setColumns(columnasPri);
    TabSheetComisionCompania =
        PestanaGrid(DBGridPri, {priNuevo, priModificar, priEliminar}, priModificar);
    PageControlDet->addTab(TabSheetComisionCompania, QStringLiteral("&2 Comisión compañía"));

    // Sub-agent commission rows.
    Com = std::make_unique<db::Table>(Mas->database(), QStringLiteral("RamCom"));
    PreparaDetalle(*Com);
    // Unlike the insurer rows, each sub-agent row carries its own base in PNCT, which starts at
    // net premium. GruCom starts at 0, which BeforePost takes as missing.
    Com->OnNewRecord = [](db::Dataset &ds) {
        ds.FieldByName(QStringLiteral("GruCom")).SetAsInteger(0);
        ds.FieldByName(QStringLiteral("PNCT")).SetAsString(QStringLiteral("N"));
        for (int k = 1; k <= 8; ++k)
            ds.FieldByName(campoAnio(k)).SetAsFloat(0);
        ds.FieldByName(QStringLiteral("ApliComCob")).SetAsBoolean(false);
        for (const char *c : {"MinCob", "MaxCob", "ComCob"})
            ds.FieldByName(QString::fromLatin1(c)).SetAsFloat(0);
    };
    Com->BeforePost = [this](db::Dataset &ds) {
        if (ds.FieldByName(QStringLiteral("GruCom")).AsInteger() == 0)
            RechazaFila(QStringLiteral("Falta indicar Grupo de comisión."),
                        TabSheetComisionColaborador, DBGridCom);
    };
    // The field stores a letter but is read and written as text through these two handlers: T
    // shows as "Prima total". C is allowed here, since a sub-agent may be paid a share of the
    // insurer's commission.
    db::Field &pnct = Com->FieldByName(QStringLiteral("PNCT"));
    pnct.OnGetText = [](const db::Field &f) { return textoBase(f.AsString(), true); };
    // Turns the text back into its letter, so "Prima total" stores T. A text that is not in the
    // list leaves the field as it was.
    pnct.OnSetText = [](db::Field &f, const QString &texto) {
        for (const auto &[l, t] : basesComision())
            if (t == texto) {
                f.SetAsString(l);
                return;
            }
    };
    rellenoAnios(*Com);
    dsCom = new db::DataSource(Com.get(), this);
    auto *comNuevo =
        accionFila(QStringLiteral("Nuevo"), QStringLiteral("ActionComisionColaboradorNuevo"),
                   QStringLiteral("Nueva comisión colaborador"), "Ctrl+N", this);
    auto *comModificar = accionFila(
        QStringLiteral("Modificar"), QStringLiteral("ActionComisionColaboradorModificar"),
        QStringLiteral("Modificar comisión colaborador"), "Ctrl+M", this);
    auto *comEliminar =
        accionFila(QStringLiteral("Eliminar"), QStringLiteral("ActionComisionColaboradorEliminar"),
                   QStringLiteral("Eliminar comisión colaborador"), "Ctrl+E", this);
    connect(comNuevo, &QAction::triggered, this, [this] { FilaNueva(*Com); });
    connect(comModificar, &QAction::triggered, this, [this] { FilaModificar(*Com); });
    connect(comEliminar, &QAction::triggered, this, [this] { FilaEliminar(*Com); });
    AgregaDetalle(Com.get(), comModificar, comEliminar);
    DBGridCom = new ui::DBGrid(dsCom);
    DBGridCom->setObjectName(QStringLiteral("DBGridCom"));
    QList<ui::GridColumn> columnasCom = {
        {QStringLiteral("GruCom"), QStringLiteral("Grupo comisión"), 100},
        {QStringLiteral("PNCT"), QStringLiteral("Calcular comisión"), 120}};
    for (int k = 1; k <= 8; ++k)
        columnasCom.append({campoAnio(k), anio(k), k == 8 ? 120 : 60});
    columnasCom.append(
        {{QStringLiteral("ApliComCob"), QStringLiteral("Aplicar Comisión cobrador"), 150},
         {QStringLiteral("MinCob"), QStringLiteral("Mínimo comisión cobrador"), 150},
         {QStringLiteral("ComCob"), QStringLiteral("Comisión cobrador"), 120},
         {QStringLiteral("MaxCob"), QStringLiteral("Máximo comisión cobrador"), 150}});
    DBGridCom->setColumns(columnasCom);
    TabSheetComisionColaborador =
        PestanaGrid(DBGridCom, {comNuevo, comModificar, comEliminar}, comModificar);
    PageControlDet->addTab(TabSheetComisionColaborador,
                           QStringLiteral("&3 Comisiones colaboradores"));
}

// Called from the BeforePost handlers and does not return: it shows the message, brings the tab
// and its grid forward and throws. The throw is what stops the row from being posted.
void TFormProducto::RechazaFila(const QString &mensaje, QWidget *pagina, QWidget *grid)
{
    ui::error(mensaje, this);
    PageControlDet->setCurrentWidget(pagina);
    grid->setFocus();
    throw db::Abort{};
}

bool TFormProducto::eventFilter(QObject *o, QEvent *e)
{
    // Loads the suggestions each time the guarantees grid gains the focus, so they are in place
    // before a row dialog opens from it. The event is not consumed; the base class still receives
    // it.
    if (o == DBGridGar && e->type() == QEvent::FocusIn)
        CargaValoresGarantia();
    return TFormRegistro::eventFilter(o, e);
}

void TFormProducto::CargaValoresGarantia()
{
    // A missing list is reported; the guarantees are still entered by hand.
    ValoresGarantia.clear();
    // The list was emptied above, so if the reading fails the dialog offers no suggestions and not
    // those of an earlier reading.
    ui::guarded(this, [&] { ValoresGarantia = LeeValoresGarantia(); });
}

// Runs on signals from both the product and the guarantees, and after the mass operations. The
// first test covers signals that arrive before the tabs are built or while the product table is
// closed.
void TFormProducto::ActualizaGarantiaRamo()
{
    if (!ActionGarantiaRamo || !Mas->Active())
        return;
    // The two mass actions exclude each other. Predefined guarantees can be added only to a
    // product with no rows and with a four-character Grupo, such as 1001; once there is a row,
    // that action goes off and "Eliminar todas" comes on.
    const bool hay = Gar->Active() && !Gar->IsEmpty();
    ActionGarantiaRamo->setStateEnabled(
        Gar->Active() && !hay && Mas->FieldByName(QStringLiteral("Grupo")).AsString().size() == 4);
    ActionGarantiaEliminarToda->setStateEnabled(hay);
}

// Starting values of a new product. Duplicar writes these same fields again after its Insert, so a
// copy does not keep the defaults for type, base, collection commission or fixed amount.
void TFormProducto::NuevoRegistro(db::Dataset &ds)
{
    ds.FieldByName(QStringLiteral("Tipo")).SetAsString(QStringLiteral("A"));
    ds.FieldByName(QStringLiteral("PNT")).SetAsString(QStringLiteral("N"));
    ds.FieldByName(QStringLiteral("ComCobro")).SetAsFloat(0);
    ds.FieldByName(QStringLiteral("FijPol")).SetAsFloat(0);
    ds.FieldByName(QStringLiteral("Estado")).SetAsString(QStringLiteral("A"));
}

// Each check states the condition that must hold, the message for when it does not and the control
// it concerns.
void TFormProducto::ReglasEntidad()
{
    Comprueba(!Mas->FieldByName(QStringLiteral("Ramo")).AsString().trimmed().isEmpty(),
              QStringLiteral("Falta indicar nombre producto."), DBEditNombre);
    Comprueba(Mas->FieldByName(QStringLiteral("Compania")).AsInteger() != 0,
              QStringLiteral("Falta indicar compañía."), FrameCompania->AdvDBLookupComboBoxMas);
    // A Grupo of "0" means none and is cleared to null first; left as it is, its single character
    // would fail the length check below.
    db::Field &grupo = Mas->FieldByName(QStringLiteral("Grupo"));
    if (grupo.AsString() == QLatin1String("0"))
        grupo.Clear();
    // Empty is accepted, otherwise the length must be 4: 1202 passes and 120 does not.
    // AnadeGarantiasRamo depends on the same length.
    Comprueba(grupo.AsString().isEmpty() || grupo.AsString().size() == 4,
              QStringLiteral("Ramo debe ser de 4 dígitos (1001, 1202, ..."), DBComboBoxGrupo);
    // C is the cancelled state. It is checked only when a stored product is edited, since one
    // being inserted has no policies yet.
    if (Mas->State() == db::DatasetState::Edit &&
        Mas->FieldByName(QStringLiteral("Estado")).AsString() == QLatin1String("C")) {
        // The inner block ends the hourglass before Comprueba runs, so the refusal is not shown
        // under a waiting cursor. A policy in state P, V or S is enough to refuse.
        bool vivas = false;
        {
            ui::HourglassGuard reloj;
            vivas = ExisteRegistro(QStringLiteral("Poliza"), QStringLiteral("Ramo"),
                                   Mas->FieldByName(QStringLiteral("Codigo")).AsInteger(),
                                   QStringLiteral("AND Sit IN ('P', 'V', 'S')"));
        }
        Comprueba(!vivas,
                  QStringLiteral("Para cancelar producto, todas las pólizas del producto deben "
                                 "estar canceladas."),
                  DBComboBoxEstado);
    }
}

// Tables whose rows stop a product from being deleted, with the column holding its code and the
// line shown to the user. The three detail tables are not listed, so their rows are no obstacle.
// The document table needs two more values, because IDEnlace alone does not say what kind of
// record it points to.
QList<RelacionBorrado> TFormProducto::Relaciones()
{
    return {
        {QStringLiteral("Poliza"), QStringLiteral("Ramo"), QStringLiteral("· Propuestas pólizas.")},
        {QStringLiteral("Recibo"), QStringLiteral("Ramo"), QStringLiteral("· Recibos.")},
        {QStringLiteral("Siniestr"), QStringLiteral("Ramo"), QStringLiteral("· Siniestros.")},
        {QStringLiteral("tblDocumento"), QStringLiteral("IDEnlace"), QStringLiteral("· Archivex."),
         QStringLiteral("IDDocumentoEnlace"), kEnlaceDocumento},
    };
}

// For each tab, its plain title and the table and column by which its rows are found. The titles
// repeat those given to addTab in ConstruyeDetalles and must be changed in both places.
QList<PestanaContada> TFormProducto::PestanasContadas()
{
    return {
        {TabSheetGarantias, QStringLiteral("&1 Garantía"), QStringLiteral("RamGar"),
         QStringLiteral("Ramo")},
        {TabSheetComisionCompania, QStringLiteral("&2 Comisión compañía"), QStringLiteral("RamPri"),
         QStringLiteral("Ramo")},
        {TabSheetComisionColaborador, QStringLiteral("&3 Comisiones colaboradores"),
         QStringLiteral("RamCom"), QStringLiteral("Ramo")},
    };
}

QList<QWidget *> TFormProducto::PestanasDetalle()
{
    return {TabSheetGarantias, TabSheetComisionCompania, TabSheetComisionColaborador};
}

void TFormProducto::CargaFiltros()
{
    if (!Mas->Active())
        return;
    // Offers the insurers in state A plus the product's own, whatever its state, so that an older
    // product still shows its insurer. With insurer 12 the filter reads "Codigo = 12 Or Estado =
    // 'A'".
    FrameCompania->EstableceFiltro(
        QStringLiteral("Codigo = ") +
        QString::number(Mas->FieldByName(QStringLiteral("Compania")).AsInteger()) +
        QStringLiteral(" Or Estado = 'A'"));
}

// The detail tables are opened here the first time, not when they are built; later calls read them
// again. The actions are updated last because they depend on whether Gar has rows.
void TFormProducto::RefrescaListas()
{
    for (db::Table *t : {Gar.get(), Pri.get(), Com.get()}) {
        if (!t->Active())
            t->Open();
        else
            t->Refresh();
    }
    ActualizaGarantiaRamo();
}

QList<report::ReportClass> TFormProducto::Informes()
{
    return {report::reportClass<TQRPrdFic>(QStringLiteral("TQRPrdFic")),
            report::reportClass<TQRPrdLis>(QStringLiteral("TQRPrdLis"))};
}

void TFormProducto::DespuesDeConfirmar(bool nuevo)
{
    // The counts follow every save, not only the first.
    if (!nuevo)
        ActualizaPestanas();
}

QWidget *TFormProducto::PrimerControl()
{
    return DBEditNombre;
}

// ---- detail rows ------------------------------------------------------------------------

bool TFormProducto::DialogoFila(db::Table &t)
{
    // When EditaFila is set it replaces the dialog and its answer is taken as the user's: true
    // accepts the row, false drops it.
    if (EditaFila)
        return EditaFila(t);
    QDialog d(this);
    auto *g = new QGridLayout(&d);
    int fila = 0;
    // The table is recognised by its address. Anything other than Gar or Pri is taken to be Com,
    // here and in the layout below, so a fourth detail table would need its own branch in both.
    db::DataSource *ds = &t == Gar.get() ? dsGar : &t == Pri.get() ? dsPri : dsCom;
    auto lista = [&](const QString &campo, const QMap<int, QString> &valores) {
        auto *c = new ui::DBComboBox(ds, campo, &d);
        QStringList items;
        // Ordered by name, as the lists are shown.
        QList<QPair<QString, int>> orden;
        // The map runs in code order, so the pairs are built with the name first: sorting then
        // goes by name, and by code between equal names. Each becomes a name=code entry, which
        // stores the code.
        for (auto it = valores.cbegin(); it != valores.cend(); ++it)
            orden.append({it.value(), it.key()});
        std::sort(orden.begin(), orden.end());
        for (const auto &[nombre, codigo] : orden)
            items << nombre + QLatin1Char('=') + QString::number(codigo);
        c->setNameValueItems(items);
        c->setMaxVisibleItems(16);
        return c;
    };
    // Adds the eight year fields, moving fila on by 8 so that whatever follows goes below them.
    auto anios = [&] {
        for (int k = 1; k <= 8; ++k)
            ui::addEditRow(g, fila++, anio(k), ds, campoAnio(k), 8);
    };
    if (&t == Gar.get()) {
        d.setWindowTitle(QStringLiteral("Garantía"));
        ui::addFieldRow(g, fila++, QStringLiteral("Garantía"),
                        lista(QStringLiteral("Garantia"), m_garantias), 0);
        ui::DBEdit *valor =
            ui::addEditRow(g, fila++, QStringLiteral("Valor"), ds, QStringLiteral("Valor"), 20);
        // The values are suggestions only. Unfiltered completion shows the whole list whatever has
        // been typed, and any other text can still be entered.
        auto *completa = new QCompleter(ValoresGarantia, valor);
        completa->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
        valor->setCompleter(completa);
    } else if (&t == Pri.get()) {
        d.setWindowTitle(QStringLiteral("Comisión compañía"));
        ui::addFieldRow(g, fila++, QStringLiteral("Prima"),
                        lista(QStringLiteral("Prima"), m_primas), 0);
        anios();
    } else {
        d.setWindowTitle(QStringLiteral("Comisión colaborador"));
        ui::addEditRow(g, fila++, QStringLiteral("Grupo comisión"), ds, QStringLiteral("GruCom"),
                       6);
        // Here C is offered, unlike in the product's own PNT list, because a sub-agent row may be
        // based on the insurer's commission.
        auto *base = new ui::DBComboBox(ds, QStringLiteral("PNCT"), &d);
        base->setNameValueItems({QStringLiteral("Prima=P"), QStringLiteral("Prima neta=N"),
                                 QStringLiteral("Prima total=T"),
                                 QStringLiteral("Comisión compañía=C")});
        ui::addFieldRow(g, fila++, QStringLiteral("Calcular comisión"), base, 0);
        anios();
        g->addWidget(new ui::DBCheckBox(QStringLiteral("Aplicar Comisión cobrador"), ds,
                                        QStringLiteral("ApliComCob"), &d),
                     fila++, 1);
        ui::addEditRow(g, fila++, QStringLiteral("Mínimo comisión cobrador"), ds,
                       QStringLiteral("MinCob"), 10);
        ui::addEditRow(g, fila++, QStringLiteral("Comisión cobrador"), ds, QStringLiteral("ComCob"),
                       8);
        ui::addEditRow(g, fila++, QStringLiteral("Máximo comisión cobrador"), ds,
                       QStringLiteral("MaxCob"), 10);
    }
    auto *botones = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    botones->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Aceptar"));
    botones->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    connect(botones, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    connect(botones, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    // By now fila is the first free row, whichever of the three layouts was built.
    g->addWidget(botones, fila, 0, 1, 2);
    // Accepting does not store anything: the controls work on the row already in edit, and the
    // caller then posts or cancels it.
    return ui::EjecutaModal(d) == QDialog::Accepted;
}

void TFormProducto::FilaNueva(db::Table &t)
{
    EditaFilaConDialogo(t, true);
}

// Needs a current row, so it does nothing on a closed or empty table. FilaNueva has no such test
// because it makes its own row.
void TFormProducto::FilaModificar(db::Table &t)
{
    if (!t.Active() || t.IsEmpty())
        return;
    EditaFilaConDialogo(t, false);
}

// Shared path for adding and changing a row of any detail table. It puts the product into edit,
// opens the row, and repeats the dialog until the row is posted or given up.
void TFormProducto::EditaFilaConDialogo(db::Table &t, bool nueva)
{
    ui::guarded(this, [&] {
        // Read again before the dialog fills its lists, so that guarantees and premium types added
        // elsewhere can be chosen.
        CargaNombres();
        // A change of a row is a change of the product: both are saved together.
        if (!Mas->Editing())
            Mas->Edit();
        if (nueva)
            t.Append();
        else
            t.Edit();
        // A refused row stays for the user to complete or cancel.
        while (true) {
            // If a guarantee is left at 0, BeforePost refuses the row, guarded returns false and
            // the dialog opens again on what was typed.
            if (!DialogoFila(t)) {
                // Undoes this row only. The product stays in edit, so its other pending changes
                // are kept.
                t.Cancel();
                break;
            }
            if (ui::guarded(this, [&] { t.Post(); }))
                break;
            // EditaFila would be likely to give the same answer again, and with no user to cancel
            // the loop might not end; one refusal is enough to leave it.
            if (EditaFila)
                break;
        }
        ActualizaDetalles();
    });
}

void TFormProducto::FilaEliminar(db::Table &t)
{
    if (!t.Active() || t.IsEmpty())
        return;
    ui::guarded(this, [&] {
        // A deletion is also a change of the product, so it goes into edit first, as when a row is
        // added or changed.
        if (!Mas->Editing())
            Mas->Edit();
        t.Delete();
        ActualizaDetalles();
    });
}

void TFormProducto::GarantiaNuevo()
{
    FilaNueva(*Gar);
}

void TFormProducto::GarantiaModificar()
{
    FilaModificar(*Gar);
}

void TFormProducto::GarantiaEliminar()
{
    FilaEliminar(*Gar);
}

void TFormProducto::AnadeGarantiasRamo()
{
    // The action's state already sums up the conditions set in ActualizaGarantiaRamo: no rows yet
    // and a valid group. Testing it here covers direct calls as well.
    if (!ActionGarantiaRamo->isEnabled())
        return;
    const QString grupo = Mas->FieldByName(QStringLiteral("Grupo")).AsString();
    const QString nombre =
        LeeTexto(QStringLiteral("Grupo"), QStringLiteral("Codigo"), grupo, QStringLiteral("Grupo"));
    if (!ui::confirm(QStringLiteral("¿Desea incluir todas las garantías del ramo '") + nombre +
                         QStringLiteral("'?"),
                     this))
        return;
    ui::guarded(this, [&] {
        // The group's predefined guarantees. Codes alone are copied to the product; Valor is left
        // for the user to fill in.
        const db::ResultSet r =
            DApp->Base().select(QStringLiteral("SELECT Garantia FROM GruGar WHERE Grupo = :g"),
                                {{QStringLiteral("g"), grupo}});
        if (!Mas->Editing())
            Mas->Edit();
        Gar->DisableControls();
        // Turns the grid back on when the block is left, also when a Post throws halfway. Without
        // it a failure would leave the grid frozen.
        struct Enable
        {
            db::Table &t;
            ~Enable() { t.EnableControls(); }
        } enable{*Gar};
        for (const auto &fila : r.rows) {
            Gar->Append();
            Gar->FieldByName(QStringLiteral("Garantia")).SetAsInteger(fila.value(0).toInt());
            Gar->Post();
        }
    });
    // Outside the guarded block, so the tabs and actions also reflect the rows added before a
    // failure.
    ActualizaDetalles();
    ActualizaGarantiaRamo();
}

void TFormProducto::EliminaTodasGarantias()
{
    if (!Gar->Active() || Gar->IsEmpty())
        return;
    if (!ui::confirm(QStringLiteral("¿Quitar todas las garantías?"), this))
        return;
    ui::guarded(this, [&] {
        if (!Mas->Editing())
            Mas->Edit();
        Gar->DisableControls();
        // Each deletion brings another row into place, so the loop runs until the table is empty
        // and needs no count or movement.
        while (!Gar->IsEmpty())
            Gar->Delete();
        Gar->EnableControls();
    });
    ActualizaDetalles();
    ActualizaGarantiaRamo();
}

// Copies the current product in two saves: first the header as a new record, then the guarantee
// and commission rows. Everything is read from the database by the old code n, because after the
// Insert Mas and the detail tables no longer stand on the original.
void TFormProducto::Duplicar()
{
    if (!Mas->Active() || Mas->Editing() || Mas->IsEmpty())
        return;
    const int n = Mas->FieldByName(QStringLiteral("Codigo")).AsInteger();
    db::Database &base = DApp->Base();
    const db::Params p{{QStringLiteral("n"), n}};
    // The position in this list is the index used in o.value below, so both must change together.
    // The code is left out because the copy gets its own; the insurer's product reference and the
    // notes are not copied either.
    const db::ResultSet origen = base.select(
        QStringLiteral("SELECT Ramo, Compania, Grupo, Tipo, ComCobro, PNT, FijPol FROM Ramo "
                       "WHERE Codigo = :n"),
        p);
    if (origen.rows.isEmpty())
        return;
    const auto &o = origen.rows.first();
    const bool copiado = ui::guarded(this, [&] {
        Mas->Insert();
        // The name is cut to 30 characters. "Copia de " takes 9, which leaves 21 for the original
        // name: one of 25 characters loses its last 4.
        Mas->FieldByName(QStringLiteral("Ramo"))
            .SetAsString((QStringLiteral("Copia de ") + o.value(0).toString()).left(30));
        // Accepted without the check on policies, receipts and claims, since that applies in edit
        // state and this is an insert.
        Mas->FieldByName(QStringLiteral("Compania")).SetValue(o.value(1));
        Mas->FieldByName(QStringLiteral("Grupo")).SetValue(o.value(2));
        Mas->FieldByName(QStringLiteral("Tipo")).SetValue(o.value(3));
        Mas->FieldByName(QStringLiteral("ComCobro")).SetValue(o.value(4));
        Mas->FieldByName(QStringLiteral("PNT")).SetValue(o.value(5));
        Mas->FieldByName(QStringLiteral("FijPol")).SetValue(o.value(6));
        // The copy starts in state A even when the original is cancelled.
        Mas->FieldByName(QStringLiteral("Estado")).SetAsString(QStringLiteral("A"));
    });
    // The header must be stored before any row is added, so that the rows hang from a product that
    // exists. If the user's data is refused here, no rows are copied.
    if (!copiado || !Guardar())
        return;
    // The rows wait in the window until the copy is saved again; a failure leaves them
    // there for the user to save or cancel.
    const bool filas = ui::guarded(this, [&] {
        // Back into edit, so that the rows added below form part of a pending change of the copy.
        Mas->Edit();
        // Read with the old code, as Gar itself now follows the copy. Ordering by Codigo keeps the
        // rows in the order they were entered under the original.
        const db::ResultSet gar = base.select(
            QStringLiteral("SELECT Garantia, Valor FROM RamGar WHERE Ramo = :n ORDER BY Codigo"),
            p);
        for (const auto &f : gar.rows) {
            Gar->Append();
            Gar->FieldByName(QStringLiteral("Garantia")).SetValue(f.value(0));
            Gar->FieldByName(QStringLiteral("Valor")).SetValue(f.value(1));
            Gar->Post();
        }
        // Builds ", A1, A2" and so on to A8, used in both commission queries. The leading comma
        // lets it follow the columns written before it.
        QString anios;
        for (int k = 1; k <= 8; ++k)
            anios += QStringLiteral(", ") + campoAnio(k);
        const db::ResultSet pri =
            base.select(QStringLiteral("SELECT Prima") + anios +
                            QStringLiteral(" FROM RamPri WHERE Ramo = :n ORDER BY Codigo"),
                        p);
        // The forward fill is active here. For years 10, 0, 0 and so on, writing A1 fills A2 to A8
        // with 10, and the later steps put each one back to 0. In descending order A1 would come
        // last and its 10 would spread over the zeros.
        for (const auto &f : pri.rows) {
            Pri->Append();
            Pri->FieldByName(QStringLiteral("Prima")).SetValue(f.value(0));
            // Ascending, each year set last by its own value: the copy stands as it was.
            for (int k = 1; k <= 8; ++k)
                Pri->FieldByName(campoAnio(k)).SetValue(f.value(k));
            Pri->Post();
        }
        const db::ResultSet com = base.select(
            QStringLiteral("SELECT GruCom, PNCT") + anios +
                QStringLiteral(", ApliComCob, MaxCob, ComCob, MinCob FROM RamCom WHERE Ramo = :n "
                               "ORDER BY Codigo"),
            p);
        // Two columns come before the years here, so year k is at index k + 1: A1 at 2 and A8 at
        // 9. The four collector columns follow at 10 to 13, in the order of the query.
        for (const auto &f : com.rows) {
            Com->Append();
            Com->FieldByName(QStringLiteral("GruCom")).SetValue(f.value(0));
            Com->FieldByName(QStringLiteral("PNCT")).SetValue(f.value(1));
            for (int k = 1; k <= 8; ++k)
                Com->FieldByName(campoAnio(k)).SetValue(f.value(k + 1));
            Com->FieldByName(QStringLiteral("ApliComCob")).SetValue(f.value(10));
            Com->FieldByName(QStringLiteral("MaxCob")).SetValue(f.value(11));
            Com->FieldByName(QStringLiteral("ComCob")).SetValue(f.value(12));
            Com->FieldByName(QStringLiteral("MinCob")).SetValue(f.value(13));
            Com->Post();
        }
    });
    // The second save runs only when all the rows went in.
    if (filas)
        Guardar();
    ActualizaPestanas();
}

// ---- openers ----------------------------------------------------------------------------

namespace {

// Lets other windows reach products by table name. A new product takes its insurer from the host's
// Compania value, so one started from an insurer's data comes with it filled in.
RegistroDespacho regDespacho("Ramo",
                             {[](int codigo) { AbreProductoModal(codigo); },
                              [](const Anfitrion &a) {
                                  return NuevoProductoModal(a.entero(QStringLiteral("Compania")));
                              },
                              kArea});

// Registers the four openers under the same name as the entity in parametros. The modal opener for
// a new product passes 0, meaning no insurer is preset.
RegistroVentanaRegistro regVentana("Producto",
                                   {NuevoProducto, AbreProducto,
                                    [] { return NuevoProductoModal(0); }, AbreProductoModal});

} // namespace

void NuevoProducto()
{
    NuevoRegistro(kArea, creaProducto);
}

void AbreProducto(int codigo)
{
    AbreRegistro(kArea, QStringLiteral("Producto"), codigo, creaProducto);
}

int AbreProductoModal(int codigo)
{
    return AbreRegistroModal(kArea, codigo, creaProducto);
}

// Opens a new product with the insurer already chosen. With 0 the field is left alone and the user
// must pick one, since ReglasEntidad requires it.
int NuevoProductoModal(int compania)
{
    // The lambda captures the code by value, so it does not depend on this call's variables, and
    // it writes through Mas, where the form's field handlers also see the change.
    return NuevoRegistroModal(kArea, creaProducto, [compania](TFormRegistro &f) {
        if (compania != 0)
            f.Mas->FieldByName(QStringLiteral("Compania")).SetAsInteger(compania);
    });
}
