/*
 * Builds the shared record window of a party and runs its optional tab of linked records.
 * Construye lays the header controls over the master dataset, then adds the list tab, the link
 * tabs and the notes. The list's query is opened only while its tab is on show, with the master's
 * key as :ID, and has to be closed before it can be read again for another key. ReglasEntidad
 * composes the display name first and then checks the date and the name.
 */
#include "reference/FormTercero.h"

#include "core/Permisos.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/Action.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/FieldRow.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

TFormTercero::TFormTercero(const ParametrosRegistro &p, const ParametrosTercero &t, QWidget *parent)
    : TFormRegistro(p, parent), m_t(t)
{
}

TFormTercero::~TFormTercero()
{
    // The list goes before the master it hangs on, unheard.
    if (dsLista)
        dsLista->blockSignals(true);
    // reset empties the pointer before it deletes the query, so a dataChanged sent while the query
    // closes would reach the lambda in ConstruyeLista with qLista already null. That is why the
    // signals are blocked first.
    qLista.reset();
}

// Calls the virtuals CamposPropios and Lista, which reach a derived window's overrides only once
// that window is constructed, so this cannot run from the constructor above.
void TFormTercero::Construye()
{
    setObjectName(Parametros().raiz);
    resize(1000, 600);
    QGridLayout *g =
        RejillaCabecera(m_t.campoImagen.isEmpty()
                            ? nullptr
                            : PanelImagen(m_t.campoImagen, QSize(110, 120),
                                          QStringLiteral("Foto o Logotipo"), m_t.tituloImagen));
    auto *src = dsMas;
    auto edit = [this](const QString &campo, int ancho = 0) { return EditCabecera(campo, ancho); };
    // A caption of its own width beside its control, over several of the grid's columns.
    auto ancha = [&](int fila, int columna, int columnas, const QString &rotulo, QWidget *w) {
        auto *caja = new QHBoxLayout;
        auto *l = new QLabel(rotulo, Cabecera());
        l->setBuddy(w);
        caja->addWidget(l);
        caja->addWidget(w, 1);
        // With columna 0 and columnas 4 the pair fills columns 0 to 3 of its row, which leaves
        // column 4 onwards for the date.
        g->addLayout(caja, fila, columna, 1, columnas);
    };

    NifYCodigo(g, QStringLiteral("Nif"), m_t.rotuloCodigo);
    DBComboBoxEstado = new ui::DBComboBox(src, QStringLiteral("Estado"), Cabecera());
    DBComboBoxEstado->setNameValueItems(EstadosRegistro());
    ui::addFieldRow(g, 0, QStringLiteral("Estado"), DBComboBoxEstado, 4);

    DBDateEditFecha = new ui::DBDateEdit(src, QStringLiteral("Fecha"), Cabecera());
    // With surnames, both boxes feed the name that ReglasEntidad composes into campoNombre.
    // Without them the single box edits campoNombre itself and DBEditApellidos stays null.
    if (m_t.conApellidos) {
        DBEditApellidos = edit(QStringLiteral("Apellidos"));
        DBEditApellidos->setObjectName(QStringLiteral("DBEditApellidos"));
        ancha(1, 0, 4, QStringLiteral("Apellidos o Nombre empresa/organización"), DBEditApellidos);
        DBEditNombre = edit(QStringLiteral("Nombre"));
        DBEditNombre->setObjectName(QStringLiteral("DBEditNombre"));
        ui::addFieldRow(g, 2, m_t.rotuloNombre, DBEditNombre, 0, 3);
    } else {
        DBEditNombre = edit(Parametros().campoNombre);
        DBEditNombre->setObjectName(QStringLiteral("DBEditNombre"));
        ancha(1, 0, 4, m_t.rotuloNombre, DBEditNombre);
    }
    ui::addFieldRow(g, 1, m_t.rotuloFecha, DBDateEditFecha, 4);
    // With surnames the first name already holds the left of row 2, so the alias goes to column 4;
    // otherwise the row is free and the alias starts at column 0.
    if (m_t.conApellidos)
        ui::addFieldRow(g, 2, QStringLiteral("Marca-Alias"), edit(QStringLiteral("Marca")), 4);
    else
        ui::addFieldRow(g, 2, QStringLiteral("Marca-Alias"), edit(QStringLiteral("Marca")), 0, 3);
    ui::addFieldRow(g, 3, QStringLiteral("Persona de contacto"), edit(QStringLiteral("Persona")), 0,
                    3);
    ui::addFieldRow(g, 3, QStringLiteral("Móvil"), edit(QStringLiteral("Movil"), 11), 4);
    ui::addFieldRow(g, 4, QStringLiteral("Teléfono 1"), edit(QStringLiteral("Telefono1"), 11), 0);
    ui::addFieldRow(g, 4, QStringLiteral("Teléfono 2"), edit(QStringLiteral("Telefono2"), 11), 2);
    ui::addFieldRow(g, 4, QStringLiteral("Fax"), edit(QStringLiteral("Fax"), 11), 4);
    ui::addFieldRow(g, 5, QStringLiteral("Correo electrónico"), edit(m_t.campoCorreo), 0, 5);

    const CamposGeograficos &geo = m_t.geografia;
    FilaDireccion(g, 6, geo.postal, 1);
    // The three combos are null until this call sets them, so it must come before the rows and
    // AgregaGeografia below.
    CombosGeografia(geo, Cabecera(), FramePais, FrameProvincia, FramePoblacion);
    ui::addFieldRow(g, 7, QStringLiteral("País"), FramePais, 0);
    ui::addFieldRow(g, 7, QStringLiteral("Provincia"), FrameProvincia, 2);
    ui::addFieldRow(g, 7, QStringLiteral("Población"), FramePoblacion, 4);
    FramePoblacion->setMinimumWidth(200);
    AgregaGeografia(geo, FramePais, FrameProvincia, FramePoblacion);
    // Rows 0 to 7 are taken by the common fields, so a party's own start at 8.
    CamposPropios(g, 8);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 2);
    g->setColumnStretch(5, 1);

    ConstruyeLista();
    AgregaPestanasEnlace();

    auto *notas = new QGroupBox(QStringLiteral("Notas"), this);
    auto *ln = new QVBoxLayout(notas);
    auto *memo = new ui::DBMemo(dsMas, QStringLiteral("Nota"), notas);
    memo->setMaximumHeight(60);
    ln->addWidget(memo);
    Cuerpo()->addWidget(notas);
}

void TFormTercero::ConstruyeLista()
{
    m_lista = Lista();
    // With no query there is no tab: qLista, dsLista, TabSheetLista and ActionListaAbrir all stay
    // null, and the other methods test for that before using them.
    if (m_lista.sql.isEmpty())
        return;
    qLista = std::make_unique<db::Query>(Mas->database(), m_lista.sql);
    qLista->SetLockRecords(false);
    dsLista = new db::DataSource(qLista.get(), this);
    DBGridLista = new ui::DBGrid(dsLista);
    DBGridLista->setObjectName(QStringLiteral("DBGridLista"));
    DBGridLista->setColumns(m_lista.columnas);
    DBGridLista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Seen and run only with the right to open the listed entity.
    ActionListaAbrir = new ui::Action(QStringLiteral("Abrir"), m_lista.area, 0, this);
    ActionListaAbrir->setObjectName(m_lista.accion);
    ActionListaAbrir->setToolTip(m_lista.pista);
    ActionListaAbrir->setPermissionEffect(ui::PermissionEffect::Hide);
    ActionListaAbrir->setStateEnabled(false);
    connect(ActionListaAbrir, &QAction::triggered, this, [this] {
        // Checked again here because the action is also handed to the grid's tab, and reading the
        // key field needs a current row.
        if (!qLista->Active() || qLista->IsEmpty() || !m_lista.abre)
            return;
        ui::guarded(this,
                    [&] { m_lista.abre(qLista->FieldByName(m_lista.campoCodigo).AsInteger()); });
        Actualizar();
    });
    connect(dsLista, &db::DataSource::dataChanged, ActionListaAbrir,
            [this] { ActionListaAbrir->setStateEnabled(qLista->Active() && !qLista->IsEmpty()); });
    TabSheetLista =
        PestanaGrid(DBGridLista, {ActionListaAbrir}, ActionListaAbrir, m_lista.ayudaGrid);
    PageControlDet->addTab(TabSheetLista, m_lista.titulo);
    // The rows are read on the first visit to the tab; on later visits AbreLista returns at once
    // while the query is still active.
    connect(PageControlDet, &QTabWidget::currentChanged, this, [this](int i) {
        if (PageControlDet->widget(i) == TabSheetLista)
            AbreLista();
    });
}

void TFormTercero::AbreLista()
{
    // A record still being inserted is not looked up, and neither is a list whose tab is hidden,
    // which costs no query until the user turns to it.
    if (!qLista || qLista->Active() || !Mas->Active() || Mas->State() == db::DatasetState::Insert ||
        PageControlDet->currentWidget() != TabSheetLista)
        return;
    ui::guarded(this, [&] {
        qLista->ParamByName(QStringLiteral("ID")).SetAsInteger(CodigoRegistro());
        qLista->Open();
    });
    // Taken from the query's own state, so "Abrir" stays off when the query was left closed or
    // came back empty.
    ActionListaAbrir->setStateEnabled(qLista->Active() && !qLista->IsEmpty());
}

void TFormTercero::RefrescaListas()
{
    if (!qLista)
        return;
    // AbreLista does nothing while the query is active, so it must be closed first. If another tab
    // is on show, the query stays closed until the user comes back to this one.
    if (qLista->Active())
        qLista->Close();
    AbreLista();
}

void TFormTercero::CierraListas()
{
    if (qLista && qLista->Active())
        qLista->Close();
    if (ActionListaAbrir)
        ActionListaAbrir->setStateEnabled(false);
}

void TFormTercero::CargaFiltros()
{
    if (!Mas->Active())
        return;
    // The search goes through the whole window, so combos that a derived window adds in
    // CamposPropios are reloaded as well.
    for (TComboBusqueda *c : findChildren<TComboBusqueda *>())
        c->recarga();
    AbreLista();
    QWidget *p = PageControlDet->currentWidget();
    // The tab index has not changed, so Qt would send nothing by itself; the signal is sent by
    // hand for the handlers that act on a tab change. The one in ConstruyeLista hears it too but
    // ignores it, as the current tab is not the list. Testing p first keeps a null current widget
    // from matching a tab that was not built.
    if ((p && p == TabSheetArchivex && qDoc && !qDoc->Active()) ||
        (p && p == TabSheetComunicados && qCom && !qCom->Active()))
        emit PageControlDet->currentChanged(PageControlDet->currentIndex());
}

QList<QWidget *> TFormTercero::PestanasDetalle()
{
    if (TabSheetLista)
        return {TabSheetLista};
    return {};
}

void TFormTercero::ReglasEntidad()
{
    db::Field &nombre = Mas->FieldByName(Parametros().campoNombre);
    bool hayNombre = true;
    if (m_t.conApellidos) {
        const QString apellidos = Mas->FieldByName(QStringLiteral("Apellidos")).AsString();
        const QString propio = Mas->FieldByName(QStringLiteral("Nombre")).AsString();
        // Apellidos "A" with Nombre "B" gives "A, B", and "A" alone gives "A". An empty Apellidos
        // with "B" gives ", B", which is not blank, so the composed text cannot show that the
        // surnames are missing and hayNombre has to.
        const QString compuesto =
            propio.isEmpty() ? apellidos : apellidos + QStringLiteral(", ") + propio;
        if (nombre.AsString() != compuesto)
            nombre.SetAsString(compuesto);
        // The surnames are the one required part of the name: a first name alone is no name.
        hayNombre = !apellidos.trimmed().isEmpty();
    }
    Comprueba(!Mas->FieldByName(QStringLiteral("Fecha")).IsNull(),
              QStringLiteral("Falta indicar Fecha de alta."), DBDateEditFecha->lineEdit());
    // Must follow the composing above, since it reads the name field just written. DBEditApellidos
    // exists only with surnames, hence the choice of control.
    Comprueba(hayNombre && !nombre.AsString().trimmed().isEmpty(), m_t.mensajeNombre,
              m_t.conApellidos ? DBEditApellidos : DBEditNombre);
}

QWidget *TFormTercero::PrimerControl()
{
    return EditNif;
}
