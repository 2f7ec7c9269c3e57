/*
 * Runs the window for banks and their branches, two tabs over two tables: the inherited
 * TFormMaestro handles Entidad through Mas, and this class handles Sucursal through Suc and dsSuc.
 * The constructor moves the inherited content into the first tab and builds the second;
 * ConstruyeRegistro then hooks Suc's handlers, opens it and configures the frames. A changed
 * branch field comes back through campoSucursal, which keeps postal code, province and town in
 * step. PreguntaGuardarSucursal stands before a new branch, a search or a close, so a pending edit
 * is settled first.
 */
#include "reference/FormBanco.h"

#include "core/Acciones.h"
#include "core/Ayuda.h"
#include "core/DApp.h"
#include "core/Permisos.h"
#include "core/Registros.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dialect.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"
#include "platform/ui/Action.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/FieldRow.h"
#include "platform/ui/HourglassGuard.h"
#include "ui/DespachoTablas.h"
#include "ui/FormRegistro.h"
#include "ui/FrameDBComboBoxHor.h"
#include "ui/FrameDBLookupComboBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Given both to the window's parameters and to the dispatch registration at the end, which have to
// agree.
constexpr int kArea = 6;

// Pads for display and leaves the stored number alone: 12 shows as 0012. A null shows as nothing,
// so an empty code does not look like 0000.
QString cuatroCifras(const db::Field &f)
{
    return f.IsNull() ? QString()
                      : QStringLiteral("%1").arg(f.AsInteger(), 4, 10, QLatin1Char('0'));
}

// Called in the constructor's initializer list, before the window exists, so it can use nothing
// that belongs to the window.
ParametrosMaestro parametros()
{
    ParametrosMaestro p;
    p.nombre = QStringLiteral("FormBanco");
    p.titulo = QStringLiteral("Entidades y sucursales bancarias");
    p.tabla = QStringLiteral("Entidad");
    // The table and its key column are both called Entidad; the same word further down can mean
    // either.
    p.campoClave = QStringLiteral("Entidad");
    p.campoNombre = QStringLiteral("Nombre");
    p.area = kArea;
    p.ayuda = QStringLiteral("entidades-bancarias");
    p.claveTecleada = true;
    p.pliegaAcentos = false;
    p.etiquetaClave = QStringLiteral("Código entidad");
    p.etiquetaNombre = QStringLiteral("Nombre entidad");
    p.anchoNombre = 36;
    p.columnas = {{QStringLiteral("Entidad"), QStringLiteral("Cód Entidad"), 80},
                  {QStringLiteral("Nombre"), QStringLiteral("Nombre entidad"), 260}};
    p.faltaNombre = QStringLiteral("Falta indicar Nombre entidad.");
    // The message takes its name from the dataset passed in when it is needed, not from anything
    // known when the parameters are built.
    p.mensajeDuplicado = [](db::Dataset &m) {
        return QStringLiteral("Ya existe la entidad con el nombre <%1>.")
            .arg(m.FieldByName(QStringLiteral("Nombre")).AsString());
    };
    // Branches too: an entity that goes would leave them without a bank.
    p.relaciones = {
        {QStringLiteral("CliMan"), QStringLiteral("Entidad"),
         QStringLiteral("· Clientes - Mandatos bancarios.")},
        {QStringLiteral("RecBanD"), QStringLiteral("Entidad"),
         QStringLiteral("· Cargos en remesa de banco.")},
        {QStringLiteral("Sucursal"), QStringLiteral("Entidad"), QStringLiteral("· Sucursales.")}};
    p.cabeceraBorrado = QStringLiteral(
        "Operación cancelada. La Entidad seleccionada está relacionada con registros en:");
    p.preguntaBorrar = QStringLiteral("¿Eliminar Entidad?");
    return p;
}

// Enter in a search edit runs its search.
class Intro : public QObject
{
public:
    // The edit is the parent and deletes this object along with itself, which is why the caller
    // keeps no pointer to it.
    Intro(QLineEdit *e, std::function<void()> f) : QObject(e), m_f(std::move(f))
    {
        e->installEventFilter(this);
    }
    // Returning true stops the key here, so Enter does not travel on to the dialog, where it could
    // press a default button. Returning false lets other keys reach the edit as usual.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        // Key_Return is the main key and Key_Enter the one on the numeric pad.
        const int k = static_cast<QKeyEvent *>(e)->key();
        if (k != Qt::Key_Return && k != Qt::Key_Enter)
            return false;
        // The cast holds because the filter is installed on one object, the edit given to the
        // constructor. With an empty text the key is still swallowed, but no search runs.
        if (!static_cast<QLineEdit *>(o)->text().isEmpty())
            m_f();
        return true;
    }

private:
    std::function<void()> m_f;
};

} // namespace

TFormBanco::TFormBanco(QWidget *parent) : TFormMaestro(parametros(), parent)
{
    // The shared window's content becomes the entities' tab.
    auto *raiz = static_cast<QVBoxLayout *>(layout());
    PageControl = new QTabWidget(this);
    TabSheetEntidades = new QWidget(PageControl);
    auto *entidades = new QVBoxLayout(TabSheetEntidades);
    // Taking from the front until nothing is left keeps the order of the items. takeAt gives up
    // ownership, so each branch below has to delete the item or find it a new home.
    while (raiz->count() > 0) {
        QLayoutItem *it = raiz->takeAt(0);
        if (QWidget *w = it->widget()) {
            // The button panel and the toolbar get no stretch, so the other widgets share the
            // spare height.
            entidades->addWidget(w, w == PanelBoton || w == ToolBarMas ? 0 : 1);
            // The item is merely the old layout's wrapper. addWidget has made a new one, and
            // deleting this one leaves the widget alive.
            delete it;
        } else if (QLayout *l = it->layout()) {
            // A nested layout is its own item, so it must not be deleted, and addLayout refuses
            // one that still has a parent.
            l->setParent(nullptr);
            entidades->addLayout(l, 1);
        } else {
            // What is left is a spacer, which the new tab does without.
            delete it;
        }
    }
    PageControl->addTab(TabSheetEntidades, QStringLiteral("&1 Entidades"));
    raiz->addWidget(PageControl);

    // Only prepared here; ConstruyeRegistro opens it once its handlers are in place.
    Suc = std::make_unique<db::Table>(&DApp->Base(), QStringLiteral("Sucursal"));
    Suc->SetIndexFieldNames(QStringLiteral("Sucursal"));
    for (const auto &c : {qMakePair(QStringLiteral("EntidadNombre"), 40),
                          qMakePair(QStringLiteral("ProvinciaNombre"), 20),
                          qMakePair(QStringLiteral("PoblacionNombre"), 35)})
        Suc->AddCalcField({c.first, db::FieldType::String, c.second});
    // Names read once per window: a bank's branches may be many.
    Suc->OnCalcFields = [this](db::Dataset &ds) {
        // Turns the code in campo into a name read from tabla, by way of m_nombres, which is keyed
        // by table and then by code. Code 0 gives an empty name without a read.
        auto nombre = [&](const char *campo, const char *tabla, const char *clave,
                          const char *columna) {
            const int v = ds.FieldByName(QString::fromLatin1(campo)).AsInteger();
            if (v == 0)
                return QString();
            QHash<int, QString> &cache = m_nombres[QString::fromLatin1(tabla)];
            auto it = cache.constFind(v);
            // Whatever LeeTexto answers is kept, an empty name included, so a code is looked up
            // once until DespuesDeGuardar or the refresh action drops the entry.
            if (it == cache.constEnd())
                it =
                    cache.insert(v, LeeTexto(QString::fromLatin1(tabla), QString::fromLatin1(clave),
                                             v, QString::fromLatin1(columna)));
            return *it;
        };
        ds.FieldByName(QStringLiteral("EntidadNombre"))
            .SetAsString(nombre("Entidad", "Entidad", "Entidad", "Nombre"));
        ds.FieldByName(QStringLiteral("ProvinciaNombre"))
            .SetAsString(nombre("Provincia", "Provinci", "Codigo", "Provincia"));
        ds.FieldByName(QStringLiteral("PoblacionNombre"))
            .SetAsString(nombre("Poblacion", "Poblacio", "Codigo", "Poblacion"));
    };
    dsSuc = new db::DataSource(Suc.get(), this);
    // Has to come after dsSuc is created, because the grid and the edits are bound to it as they
    // are built.
    construyeSucursales();
}

// Closes the branches while the grid and the frames still exist, since child widgets go later, in
// the QWidget destructor. An open edit is dropped without a question; asking is the job of
// PuedeCerrar.
TFormBanco::~TFormBanco()
{
    if (Suc && Suc->Active()) {
        if (Suc->Editing())
            Suc->Cancel();
        Suc->Close();
    }
}

// Builds the second tab: toolbar, list with its search, record panel and button row. No data is
// read here, as Suc is still closed.
void TFormBanco::construyeSucursales()
{
    TabSheetSucursales = new QWidget(PageControl);
    auto *caja = new QVBoxLayout(TabSheetSucursales);
    ToolBar1 = new ui::WrappingToolBar(TabSheetSucursales);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    caja->addWidget(ToolBar1);
    // Creates an action in alMas and connects f to it. The helper captures by reference, which
    // holds because it is called only while this function runs; f itself is moved into the
    // connection and lives on there.
    auto accion = [&](const char *nombre, const char *texto, std::function<void()> f) {
        ui::Action *a = alMas->add(QString::fromLatin1(nombre), QString::fromUtf8(texto));
        connect(a, &QAction::triggered, this, std::move(f));
        return a;
    };
    ActionSucNuevo = accion("ActionSucNuevo", "&Nuevo", [this] {
        ui::guarded(this, [&] {
            if (!PreguntaGuardarSucursal())
                return;
            // With a search for bank 12 active, a new branch of bank 30 would not match the
            // filter, so the filter goes before the insert.
            Suc->SetFiltered(false);
            Suc->Insert();
            DBEditSucEntidad->setFocus();
        });
    });
    ActionSucGuardar = accion("ActionSucGuardar", "&Guardar", [this] { GuardarSucursal(); });
    ActionSucCancelar = accion("ActionSucCancelar", "C&ancelar", [this] { CancelarSucursal(); });
    ActionSucEliminar = accion("ActionSucEliminar", "&Eliminar", [this] { EliminarSucursal(); });
    ActionSucActualizar = accion("ActionSucActualizar", "Actuali&zar", [this] {
        // Emptied before the refresh, or the calculated columns would be filled again from the old
        // names.
        m_nombres.clear();
        ui::guarded(this, [&] { Suc->Refresh(); });
    });
    ActionSucAyuda = accion("ActionSucAyuda", "F1 Ayuda",
                            [this] { AbreAyuda(this, QStringLiteral("sucursales-bancarias")); });
    // ActionCerrar is not created here: it is the inherited one, placed on this toolbar too.
    for (ui::Action *a : {ActionSucNuevo, ActionSucGuardar, ActionSucCancelar, ActionSucEliminar,
                          ActionSucActualizar, ActionCerrar, ActionSucAyuda})
        ToolBar1->addAction(a);

    auto *paneles = new QHBoxLayout;
    auto *lista = new QVBoxLayout;
    auto *etiqueta = new QLabel(QStringLiteral("&Buscar"), TabSheetSucursales);
    lista->addWidget(etiqueta);
    auto *fila = new QHBoxLayout;
    EditSucBus = new QLineEdit(TabSheetSucursales);
    EditSucBus->setObjectName(QStringLiteral("EditSucBus"));
    etiqueta->setBuddy(EditSucBus);
    BitBtnSucBuscar = new QPushButton(QStringLiteral("Buscar"), TabSheetSucursales);
    // The focus stays in the edit after a click, and with autoDefault off Enter does not press
    // this button as a dialog's default.
    BitBtnSucBuscar->setFocusPolicy(Qt::NoFocus);
    BitBtnSucBuscar->setAutoDefault(false);
    fila->addWidget(EditSucBus, 1);
    fila->addWidget(BitBtnSucBuscar);
    lista->addLayout(fila);
    DBGridSuc = new ui::DBGrid(dsSuc, TabSheetSucursales);
    DBGridSuc->setObjectName(QStringLiteral("DBGridSuc"));
    // The list is for choosing a branch; its fields are edited in PanelSuc.
    DBGridSuc->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridSuc->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridSuc->setColumns({{QStringLiteral("Entidad"), QStringLiteral("Cód Entidad"), 75},
                           {QStringLiteral("EntidadNombre"), QStringLiteral("Entidad"), 140},
                           {QStringLiteral("Sucursal"), QStringLiteral("Cód Sucursal"), 80},
                           {QStringLiteral("Direccion"), QStringLiteral("Dirección"), 150},
                           {QStringLiteral("Postal"), QStringLiteral("Cód. postal"), 70},
                           {QStringLiteral("ProvinciaNombre"), QStringLiteral("Provincia"), 90},
                           {QStringLiteral("PoblacionNombre"), QStringLiteral("Población"), 110}});
    DBGridSuc->setMinimumWidth(360);
    lista->addWidget(DBGridSuc, 1);
    paneles->addLayout(lista, 1);

    PanelSuc = new QWidget(TabSheetSucursales);
    PanelSuc->setObjectName(QStringLiteral("PanelSuc"));
    auto *ficha = new QGridLayout(PanelSuc);
    ficha->setContentsMargins(0, 0, 0, 0);
    // Counts the rows of the grid. Each field takes f++, so one can be added between others
    // without renumbering.
    int f = 0;
    DBEditSucursal = ui::addEditRow(ficha, f++, QStringLiteral("Código sucursal"), dsSuc,
                                    QStringLiteral("Sucursal"), 6);
    DBEditSucEntidad = ui::addEditRow(ficha, f++, QStringLiteral("Cód. entidad"), dsSuc,
                                      QStringLiteral("Entidad"), 6);
    // A second way into the same field: the edit above takes the code, and this frame offers the
    // banks by name.
    FrameEntidad = new TFrameDBLookupComboBox(PanelSuc);
    FrameEntidad->setObjectName(QStringLiteral("FrameEntidad"));
    ficha->addWidget(FrameEntidad, f++, 0, 1, 3);
    FrameVia = new TFrameDBComboBoxHor(PanelSuc);
    FrameVia->setObjectName(QStringLiteral("FrameVia"));
    ficha->addWidget(FrameVia, f++, 0, 1, 3);
    DBEditDireccion = ui::addEditRow(ficha, f++, QStringLiteral("Dirección"), dsSuc,
                                     QStringLiteral("Direccion"), 30, 0, 2);
    DBEditPostal = ui::addEditRow(ficha, f++, QStringLiteral("Código postal"), dsSuc,
                                  QStringLiteral("Postal"), 8);
    FrameProvincia = new TFrameDBLookupComboBox(PanelSuc);
    FrameProvincia->setObjectName(QStringLiteral("FrameProvincia"));
    ficha->addWidget(FrameProvincia, f++, 0, 1, 3);
    FramePoblacion = new TFrameDBLookupComboBox(PanelSuc);
    FramePoblacion->setObjectName(QStringLiteral("FramePoblacion"));
    ficha->addWidget(FramePoblacion, f++, 0, 1, 3);
    // f is 8 by now, the first row after the fields. Its stretch takes up the spare height and
    // keeps them together at the top.
    ficha->setRowStretch(f, 1);
    ficha->setColumnStretch(2, 1);
    paneles->addWidget(PanelSuc);
    caja->addLayout(paneles, 1);

    PanelBotonSuc = new QWidget(TabSheetSucursales);
    PanelBotonSuc->setObjectName(QStringLiteral("PanelBotonSuc"));
    auto *botones = new QHBoxLayout(PanelBotonSuc);
    botones->setContentsMargins(0, 0, 0, 0);
    botones->addStretch(1);
    ActionSucAce = accion("ActionSucAce", "&Aceptar", [this] {
        // A refused save leaves the window open with the edit as it was.
        if (GuardarSucursal()) {
            setResult(QDialog::Accepted);
            close();
        }
    });
    ActionSucGua = accion("ActionSucGua", "&Guardar", [this] { GuardarSucursal(); });
    ActionSucCan = accion("ActionSucCan", "&Cancelar", [this] {
        // Dropping the edit first leaves no pending branch to ask about when the window closes.
        CancelarSucursal();
        close();
    });
    ActionSucAyu = accion("ActionSucAyu", "F1 Ayuda",
                          [this] { AbreAyuda(this, QStringLiteral("sucursales-bancarias")); });
    for (ui::Action *a : {ActionSucAce, ActionSucGua, ActionSucCan, ActionSucAyu}) {
        auto *b = new QPushButton(a->text(), PanelBotonSuc);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, a, [a] { a->execute(); });
        botones->addWidget(b);
    }
    caja->addWidget(PanelBotonSuc);
    PageControl->addTab(TabSheetSucursales, QStringLiteral("&2 Sucursales"));

    connect(BitBtnSucBuscar, &QPushButton::clicked, this, [this] { BuscarSucursal(); });
    new Intro(EditSucBus, [this] { BuscarSucursal(); });
    // textEdited comes from the user's typing and not from setText, so filling the edit from code
    // would not drop the filter.
    connect(EditSucBus, &QLineEdit::textEdited, this, [this] {
        ui::guarded(this, [&] {
            if (Suc->Filtered()) {
                // If the save is refused, Abort leaves the handler before the filter is taken off,
                // and the branch stays under the same search.
                if (Suc->Editing() && !GuardarSucursal())
                    throw db::Abort{};
                Suc->SetFiltered(false);
            }
            if (!PreguntaGuardarSucursal())
                DBEditSucEntidad->setFocus();
        });
    });
}

// Adds no row to the entity's form, so both parameters go unnamed. It reads Mas's fields, the
// rights of the entity actions and dsMas's auto-edit, which must be ready when it is called.
void TFormBanco::ConstruyeRegistro(QGridLayout *, int &)
{
    // Entity codes show with four digits.
    Mas->FieldByName(QStringLiteral("Entidad")).OnGetText = cuatroCifras;
    // The branch side copies the entity side's rights.
    for (auto [suc, ent] :
         {std::pair{ActionSucNuevo, ActionNuevo}, std::pair{ActionSucGuardar, ActionGuardar},
          std::pair{ActionSucCancelar, ActionCancelar},
          std::pair{ActionSucEliminar, ActionEliminar}})
        suc->setVisible(ent->allowed());
    dsSuc->SetAutoEdit(dsMas->AutoEdit());
    // The handlers are set before Open so that they are already in place when the first record
    // arrives.
    Suc->BeforePost = [this](db::Dataset &ds) {
        if (ds.FieldByName(QStringLiteral("Entidad")).IsNull())
            Rechaza(QStringLiteral("Falta indicar Código entidad."), DBEditSucEntidad);
        if (ds.FieldByName(QStringLiteral("Sucursal")).IsNull())
            Rechaza(QStringLiteral("Falta indicar Código sucursal."), DBEditSucursal);
    };
    // A cancel brings back the old province without moving to another record, so AfterScroll alone
    // would leave the towns of the abandoned one.
    Suc->AfterCancel = [this](db::Dataset &) { filtroPoblacion(); };
    Suc->AfterScroll = [this](db::Dataset &) { filtroPoblacion(); };
    Suc->Open();
    Suc->FieldByName(QStringLiteral("Entidad")).OnGetText = cuatroCifras;
    Suc->FieldByName(QStringLiteral("Sucursal")).OnGetText = cuatroCifras;
    FrameEntidad->Configura(dsSuc, QStringLiteral("Entidad"), QStringLiteral("Entidad"),
                            QStringLiteral("Nombre entidad"), QStringLiteral("Entidad"),
                            {QStringLiteral("Nombre"), QStringLiteral("Entidad")},
                            {QStringLiteral("Nombre")});
    FrameProvincia->Configura(
        dsSuc, QStringLiteral("Provinci"), QStringLiteral("Provincia"), QStringLiteral("Provincia"),
        QStringLiteral("Codigo"),
        {QStringLiteral("Provincia"), QStringLiteral("IDPais"), QStringLiteral("Codigo")},
        {QStringLiteral("Provincia")});
    // Provincia is among the fields read because filtroPoblacion filters the towns by it.
    FramePoblacion->Configura(
        dsSuc, QStringLiteral("Poblacio"), QStringLiteral("Poblacion"), QStringLiteral("Población"),
        QStringLiteral("Codigo"),
        {QStringLiteral("Poblacion"), QStringLiteral("Codigo"), QStringLiteral("Provincia")},
        {QStringLiteral("Poblacion")});
    FrameVia->Configura(dsSuc, QStringLiteral("Via"), QStringLiteral("Via"), ListaTiposVia());
    connect(dsSuc, &db::DataSource::fieldChanged, this, [this](db::Field *f) { campoSucursal(f); });
    // Saving and cancelling need an open edit, and a new branch needs none. The panel stays
    // visible during an insert into an empty table, where there is no row yet but there are fields
    // to fill.
    connect(dsSuc, &db::DataSource::stateChanged, this, [this] {
        const bool editando = Suc->Editing();
        ActionSucGuardar->setStateEnabled(editando);
        ActionSucCancelar->setStateEnabled(editando);
        ActionSucNuevo->setStateEnabled(!editando);
        PanelSuc->setVisible(editando || !Suc->IsEmpty());
    });
    // The state signal was connected after Open, so the first state of the panel and of the town
    // list is set by hand.
    PanelSuc->setVisible(!Suc->IsEmpty());
    filtroPoblacion();

    // The list window works from the toolbar; the windows for a new or a given bank use the row of
    // buttons instead.
    const bool lista = ModoApertura() == Modo::Lista;
    ToolBar1->setVisible(lista);
    PanelBotonSuc->setVisible(!lista);
}

// Limits the towns offered to the branch's province. With no branch to show it asks for province
// 0, a code that the seeded provinces do not use.
void TFormBanco::filtroPoblacion()
{
    const int provincia = Suc->Active() && !Suc->IsEmpty()
                              ? Suc->FieldByName(QStringLiteral("Provincia")).AsInteger()
                              : 0;
    FramePoblacion->EstableceFiltro(QStringLiteral("Provincia = ") + QString::number(provincia));
}

void TFormBanco::campoSucursal(db::Field *f)
{
    // Without an open edit nothing may be written: moving between branches must not clear the town
    // of the one arrived at.
    if (!f || !Suc->Editing())
        return;
    const QString n = f->FieldName();
    if (n.compare(QLatin1String("Provincia"), Qt::CaseInsensitive) == 0) {
        // A town belongs to one province, so a change of province empties it. buscaPostal depends
        // on this when it chooses the order of its writes.
        db::Field &pob = Suc->FieldByName(QStringLiteral("Poblacion"));
        if (pob.AsInteger() != 0)
            pob.SetAsInteger(0);
        FramePoblacion->EstableceFiltro(QStringLiteral("Provincia = ") +
                                        QString::number(f->AsInteger()));
    } else if (n.compare(QLatin1String("Postal"), Qt::CaseInsensitive) == 0) {
        ui::guarded(this, [&] { buscaPostal(); });
    }
}

// Finds a town for the postal code typed, cutting a digit from the right after each miss. If
// Poblacio held just Madrid's 28001, then 28013 would miss as a whole code, 2801 would miss as a
// prefix and 280 would find it.
void TFormBanco::buscaPostal()
{
    QString p = Suc->FieldByName(QStringLiteral("Postal")).AsString();
    // Two characters or fewer say too little, and the province and town stay as they are.
    if (p.size() <= 2)
        return;
    ui::HourglassGuard reloj;
    // The inner join leaves out towns whose province does not exist, so a hit gives a province
    // that can be shown.
    const QString sql = QStringLiteral("SELECT pob.Codigo, pob.Postal, pob.Provincia\n"
                                       "FROM Poblacio pob\n"
                                       "INNER JOIN Provinci prv ON prv.Codigo = pob.Provincia\n"
                                       "WHERE pob.Postal LIKE :p ESCAPE '!'");
    db::ResultSet r;
    bool hallado = false;
    while (p.size() > 2) {
        // Five characters are a whole code and must match exactly; any other length is searched as
        // a prefix. The escape sign in the statement has to be the one these two helpers use.
        r = DApp->Base().select(sql,
                                {{QStringLiteral("p"), p.size() == 5 ? db::sql::likeLiteral(p)
                                                                     : db::sql::likePrefix(p)}});
        if (!r.rows.isEmpty() && !r.rows.first().value(1).toString().isEmpty()) {
            hallado = true;
            break;
        }
        p.chop(1);
    }
    // Writes a field only when its value changes. Setting a province that is already right would
    // fire campoSucursal for nothing and empty the town; a null is written even if it reads as the
    // same number.
    auto pon = [&](const char *campo, int valor) {
        db::Field &f = Suc->FieldByName(QString::fromLatin1(campo));
        if (f.AsInteger() != valor || f.IsNull())
            f.SetAsInteger(valor);
    };
    if (hallado) {
        // Province first: its change runs campoSucursal, which sets the town to 0. In the other
        // order the town just found would be lost.
        pon("Provincia", r.rows.first().value(2).toInt()); // clears the town when it differs
        pon("Poblacion", r.rows.first().value(0).toInt());
    } else {
        // With no match both go to 0, so the branch does not keep a place that contradicts its
        // postal code.
        for (const char *c : {"Provincia", "Poblacion"})
            if (Suc->FieldByName(QString::fromLatin1(c)).AsInteger() != 0)
                Suc->FieldByName(QString::fromLatin1(c)).SetAsInteger(0);
    }
}

void TFormBanco::DespuesDeGuardar()
{
    // Only the bank names are dropped; those of provinces and towns cannot have changed with this
    // save.
    m_nombres.remove(QStringLiteral("Entidad")); // the branches show the entity's new name
}

void TFormBanco::ComprobacionesCampos()
{
    // The bank's code is typed by the user, so it can arrive empty and is checked before the name.
    if (Mas->FieldByName(QStringLiteral("Entidad")).IsNull())
        Rechaza(QStringLiteral("Falta indicar Código entidad."), DBEditID);
    if (Vacio(QStringLiteral("Nombre")))
        Rechaza(QStringLiteral("Falta indicar Nombre entidad."), DBEditMas);
}

void TFormBanco::AplicaBusqueda(const QString &texto)
{
    // The code as a plain number, or the text anywhere in the name.
    m_busqueda = texto.toUpper();
    // The filter is off while its parts are replaced, so no record is tested against half of the
    // new search.
    Mas->SetFiltered(false);
    Mas->OnFilterRecord = [this](db::Dataset &ds) {
        // An empty search shows no bank at all, since every name contains the empty text.
        if (m_busqueda.isEmpty())
            return false;
        const db::Field &e = ds.FieldByName(QStringLiteral("Entidad"));
        // The code has to match whole: 12 finds bank 12, shown as 0012, but not bank 120.
        if (!e.IsNull() && QString::number(e.AsInteger()) == m_busqueda)
            return true;
        return ds.FieldByName(QStringLiteral("Nombre")).AsString().toUpper().contains(m_busqueda);
    };
    // Clears any text filter, so that the handler alone decides.
    Mas->SetFilter(QString());
    Mas->SetFiltered(true);
}

// True also when there is nothing to save, so a caller can read it as leave to go on; false means
// the edit is still pending.
bool TFormBanco::GuardarSucursal()
{
    if (!Suc->Editing())
        return true;
    // The checks of the before-post handler run before the write's own transaction.
    return ui::guarded(this, [&] { Suc->Post(); });
}

void TFormBanco::CancelarSucursal()
{
    ui::guarded(this, [&] { Suc->Cancel(); });
}

bool TFormBanco::EliminarSucursal()
{
    // A branch not saved yet has no row to delete. It is cancelled without a question, and that
    // counts as done.
    if (Suc->State() == db::DatasetState::Insert) {
        CancelarSucursal();
        return true;
    }
    if (Suc->IsEmpty() || !ui::confirm(QStringLiteral("¿Eliminar Sucursal?"), this))
        return false;
    return ui::guarded(this, [&] {
        Suc->CheckBrowseMode();
        Suc->Delete();
    });
}

void TFormBanco::BuscarSucursal()
{
    ui::guarded(this, [&] {
        // If the user stays with the pending edit, the search is given up and the current filter
        // remains.
        if (!PreguntaGuardarSucursal()) {
            DBEditSucEntidad->setFocus();
            return;
        }
        // The entity's code: any other text finds no branch.
        bool numero = false;
        // The text is read as a decimal number, so 0012 and 12 both give the filter Entidad = 12.
        // An empty text is no number and gives -1.
        const int entidad = EditSucBus->text().trimmed().toInt(&numero);
        Suc->SetFiltered(false);
        Suc->SetFilter(QStringLiteral("Entidad = ") + QString::number(numero ? entidad : -1));
        Suc->SetFiltered(true);
    });
}

bool TFormBanco::PreguntaGuardarSucursal()
{
    // The leading :: calls the free function; without it, the member PreguntaGuardar would hide
    // it.
    return ::PreguntaGuardar(
        *Suc, this, [this] { return GuardarSucursal(); }, [this] { CancelarSucursal(); });
}

bool TFormBanco::PuedeCerrar()
{
    // The bank is settled first, and if the user stays there the branch is not asked about.
    return PreguntaGuardar() && PreguntaGuardarSucursal();
}

void VentanaBancos()
{
    auto *f = new TFormBanco;
    // Gives the inherited button panel a name of its own in this window, apart from PanelBotonSuc
    // on the branches' tab.
    f->PanelBoton->setObjectName(QStringLiteral("PanelBotonBan"));
    VentanaMaestro(f);
}

int NuevoBanco()
{
    return EjecutaMaestro(new TFormBanco, TFormMaestro::Modo::Nuevo);
}

int AbreBanco(int codigo)
{
    return EjecutaMaestro(new TFormBanco, TFormMaestro::Modo::Abrir, codigo);
}

namespace {
// Both registrations run at program start but only store the lambdas; a window is created when one
// of them is called.
RegistroAccion regAccion("ActionBanco", [](TAnfitrion &) { VentanaBancos(); });
RegistroDespacho regDespacho("Entidad", {[](int c) { AbreBanco(c); },
                                         [](const Anfitrion &) { return NuevoBanco(); }, kArea});
} // namespace
