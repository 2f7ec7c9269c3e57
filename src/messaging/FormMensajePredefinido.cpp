/*
 * Maintains the predefined e-mail and SMS messages of the MenPredefinido table in one dialog that
 * works as a list or as a single-record form. The table m_men feeds the bound editors and the grid
 * through the data source m_ds, while its hooks check permissions, fill defaults and validate.
 * Moving to another row or changing state leads to habilita, which adjusts the buttons and, when
 * the message type differs, has CargaFicheros rebuild the list of data fields on offer. A field
 * picked there is appended as a bracketed marker to the message on the visible page. Actions that
 * leave the current record first go through PreguntaGuardar, since an edit may be pending. The
 * free functions at the end run the dialog in each mode.
 */
#include "FormMensajePredefinido.h"

#include "DDoc.h"
#include "PanelDestinatario.h"
#include "core/Acciones.h"
#include "core/DApp.h"
#include "core/Permisos.h"
#include "core/Registros.h"
#include "core/Rejilla.h"
#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/Modal.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Area number given to TienePermiso; the second argument used with it here is 1 to create, 2 to
// edit and 3 to delete.
constexpr int kArea = 151;

// One message type: codigo is what IDTipo stores, plural the text in the grid, item the text in
// the type combo, and clase the label looked up among the TablasDDoc() tables.
struct TipoMensaje
{
    int codigo;
    const char *plural, *item, *clase;
};
// A clase has to equal a table label exactly, or CargaFicheros finds no table of its own for that
// type. Only type 11 has different plural and item texts.
const TipoMensaje kTipos[] = {
    {1, "Clientes", "Clientes", "Cliente - Tomador"},
    {2, "Pólizas", "Pólizas", "Propuesta y póliza"},
    {3, "Recibos", "Recibos", "Recibo"},
    {4, "Siniestros", "Siniestros", "Siniestro"},
    {5, "Correspondencia", "Correspondencia", "Correspondencia"},
    {6, "Proveedores", "Proveedores", "Proveedor"},
    {7, "Inspectores", "Inspectores", "Inspector"},
    {8, "Compañías", "Compañías", "Compañía"},
    {9, "Colaboradores", "Colaboradores", "SubAgente o Cobrador"},
    {10, "Peritos", "Peritos", "Perito"},
    {11, "Taller o empresa de servicios", "Talleres o empresas de servicios",
     "Taller o empresa de servicios"},
};

// Gives nullptr for a code that is not in the table, 0 included; both callers turn that into an
// empty string.
const TipoMensaje *tipoMensaje(int tipo)
{
    for (const TipoMensaje &t : kTipos)
        if (t.codigo == tipo)
            return &t;
    return nullptr;
}

// Shorthand for the ASCII column and table names. The accented texts of kTipos are UTF-8 and must
// go through fromUtf8 instead.
QString c(const char *s)
{
    return QString::fromLatin1(s);
}

} // namespace

QString NombreTipoMensaje(int tipo)
{
    const TipoMensaje *t = tipoMensaje(tipo);
    return t ? QString::fromUtf8(t->plural) : QString();
}

QString ClaseTipoMensaje(int tipo)
{
    const TipoMensaje *t = tipoMensaje(tipo);
    return t ? QString::fromUtf8(t->clase) : QString();
}

// Looks for another message of the same type with this description, ignoring case and outer
// blanks: " Aviso" and "AVISO" clash, but not across two types. The record's own number is
// excluded so that saving it unchanged is not refused.
bool DescripcionMensajeRepetida(const QString &descripcion, int tipo, int numero)
{
    // Compared here rather than by the engine's UPPER, which leaves accented letters alone.
    const db::ResultSet rs =
        DApp->Base().select(QStringLiteral("SELECT MenPredefinido FROM MenPredefinido\n"
                                           "WHERE IDTipo = :t AND IDMenPredefinido <> :n"),
                            {{QStringLiteral("t"), tipo}, {QStringLiteral("n"), numero}});
    for (const auto &r : rs.rows)
        if (r[0].toString().trimmed().compare(descripcion.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The order matters: the hooks are set on the table, then the data source is made, then the
// widgets bound to it, and only then is the table opened.
TFormMensajePredefinido::TFormMensajePredefinido(QWidget *owner, Modo modo, int tipo, int numero)
    : QDialog(owner), m_doc(std::make_unique<TDDoc>()), m_modo(modo), m_tipoNuevo(tipo)
{
    setObjectName(QStringLiteral("FormMensajePredefinido"));
    setWindowTitle(QStringLiteral("Mensajes predefinidos"));
    PideArchivo = PideArchivoCsv;
    m_men = std::make_unique<db::Table>(&DApp->Base(), c("MenPredefinido"));
    m_men->SetIndexFieldNames(c("MenPredefinido"));
    m_men->AddCalcField({c("Tipo"), db::FieldType::String, 40});
    // Tipo is not a stored column: its text is worked out from IDTipo, and is blank for an unknown
    // code.
    m_men->OnCalcFields = [](db::Dataset &ds) {
        ds.FieldByName(c("Tipo")).SetAsString(
            NombreTipoMensaje(ds.FieldByName(c("IDTipo")).AsInteger()));
    };
    m_men->AfterOpen = [](db::Dataset &ds) {
        ds.FieldByName(c("Activo")).OnGetText = [](const db::Field &f) {
            // A null Activo shows as blank, apart from a stored "No".
            return f.IsNull()      ? QString()
                   : f.AsBoolean() ? QStringLiteral("Sí")
                                   : QStringLiteral("No");
        };
    };
    // The right is asked in the hook, so Nuevo and Duplicar need no test of their own; db::Abort
    // breaks off the insert.
    m_men->BeforeInsert = [](db::Dataset &) {
        if (!TienePermiso(kArea, 1))
            throw db::Abort{};
    };
    m_men->BeforeEdit = [](db::Dataset &) {
        if (!TienePermiso(kArea, 2))
            throw db::Abort{};
    };
    // m_tipoNuevo holds the type asked for at construction until Duplicar replaces it with that of
    // the copied message. New messages start inactive.
    m_men->OnNewRecord = [this](db::Dataset &ds) {
        ds.FieldByName(c("IDTipo")).SetAsInteger(m_tipoNuevo);
        ds.FieldByName(c("Activo")).SetAsBoolean(false);
    };
    // Last gate before a record is written. A failed check moves the focus to the description and
    // throws, which stops the Post and reaches the user through the caller's ui::guarded.
    m_men->BeforePost = [this](db::Dataset &ds) {
        const QString descripcion = ds.FieldByName(c("MenPredefinido")).AsString().trimmed();
        const bool nuevo = ds.State() == db::DatasetState::Insert;
        // A new record has no number yet, so 0 is passed to the duplicate check.
        const int numero = nuevo ? 0 : ds.FieldByName(c("IDMenPredefinido")).AsInteger();
        QString error;
        if (descripcion.isEmpty())
            error = QStringLiteral("Falta indicar Descripción.");
        else if (DescripcionMensajeRepetida(descripcion, ds.FieldByName(c("IDTipo")).AsInteger(),
                                            numero))
            error = QStringLiteral("Ya existe un Mensaje predefinido <") +
                    ComboTipo->currentText() + QStringLiteral("> con esa descripción.");
        if (!error.isEmpty()) {
            EditDescripcion->setFocus();
            throw db::Error(error);
        }
        // The number is asked for only once the checks have passed, and an existing record keeps
        // its own.
        if (nuevo)
            ds.FieldByName(c("IDMenPredefinido"))
                .SetAsInteger(SiguienteCodigo(c("MenPredefinido"), c("IDMenPredefinido")));
    };
    m_men->AfterScroll = [this](db::Dataset &) { habilita(); };
    m_ds = new db::DataSource(m_men.get(), this);
    connect(m_ds, &db::DataSource::stateChanged, this, [this] { habilita(); });
    // The type changes within one record while it is being created, without a scroll, so the
    // fields on offer are reloaded from here.
    connect(m_ds, &db::DataSource::fieldChanged, this, [this](db::Field *f) {
        if (f && f->FieldName() == QLatin1String("IDTipo"))
            CargaFicheros();
    });
    construye();
    // Must follow construye(): the hooks call habilita(), which uses the widgets made there.
    m_men->Open();
    resize(modo == Modo::Lista ? QSize(1100, 720) : QSize(820, 620));

    // The list mode shows the toolbar and the grid; the other two show just the editing panel with
    // the buttons below it.
    const bool lista = modo == Modo::Lista;
    PanelLista->setVisible(lista);
    BarraHerramientas->setVisible(lista);
    PanelBotones->setVisible(!lista);
    // Nuevo can throw db::Abort when the right to create is lacking. In the open mode a number of
    // 0 skips the search and leaves the table on the row where it opened.
    ui::guarded(this, [&] {
        if (modo == Modo::Nuevo)
            Nuevo();
        else if (modo == Modo::Abrir && numero != 0)
            m_men->Locate(c("IDMenPredefinido"), numero);
    });
    Paginas->setCurrentIndex(0);
    habilita();
    // Called outright because habilita() reloads only when the type differs from the one last
    // loaded.
    CargaFicheros();
    if (lista)
        EditBuscar->setFocus();
    else
        EditDescripcion->setFocus();
}

// Members are destroyed before QWidget deletes the child widgets, so m_men would be gone while the
// grid still pointed to its source. The grid is detached first, and the table closes while the
// widgets its hooks use still exist.
TFormMensajePredefinido::~TFormMensajePredefinido()
{
    GridLista->setDataSource(nullptr);
    m_men->Close();
}

// Creates and connects the widgets for all modes; the constructor then hides what the mode does
// not use. m_ds must already exist, as the bound editors and the grid receive it here.
void TFormMensajePredefinido::construye()
{
    auto *v = new QVBoxLayout(this);
    BarraHerramientas = new QWidget;
    auto *barra = new QHBoxLayout(BarraHerramientas);
    barra->setContentsMargins(0, 0, 0, 0);
    BtnNuevo = BotonMensajeria("BtnNuevo", "&Nuevo");
    BtnDuplicar = BotonMensajeria("BtnDuplicar", "&Duplicar");
    BtnGuardar = BotonMensajeria("BtnGuardar", "&Guardar");
    BtnCancelar = BotonMensajeria("BtnCancelar", "C&ancelar");
    BtnEliminar = BotonMensajeria("BtnEliminar", "&Eliminar");
    BtnExportar = BotonMensajeria("BtnExportar", "E&xportar");
    BtnCerrar = BotonMensajeria("BtnCerrar", "&Cerrar");
    for (QPushButton *b :
         {BtnNuevo, BtnDuplicar, BtnGuardar, BtnCancelar, BtnEliminar, BtnExportar})
        barra->addWidget(b);
    barra->addStretch();
    barra->addWidget(BtnCerrar);
    v->addWidget(BarraHerramientas);

    PanelLista = new QWidget;
    auto *pl = new QVBoxLayout(PanelLista);
    pl->setContentsMargins(0, 0, 0, 0);
    auto *busca = new QHBoxLayout;
    EditBuscar = new QLineEdit;
    EditBuscar->setObjectName(QStringLiteral("EditBuscar"));
    BitBtnBuscar = BotonMensajeria("BitBtnBuscar", "Buscar");
    busca->addWidget(new QLabel(QStringLiteral("Descripción")));
    busca->addWidget(EditBuscar, 1);
    busca->addWidget(BitBtnBuscar);
    pl->addLayout(busca);
    GridLista = new ui::DBGrid(m_ds);
    GridLista->setObjectName(QStringLiteral("GridLista"));
    GridLista->setColumns({{c("IDMenPredefinido"), QStringLiteral("Nº"), 50},
                           {c("Activo"), QStringLiteral("Activo"), 50},
                           {c("Tipo"), QStringLiteral("Tipo"), 130},
                           {c("MenPredefinido"), QStringLiteral("Descripción"), 220}});
    pl->addWidget(GridLista, 1);

    PanelEdicion = new QWidget;
    auto *pe = new QVBoxLayout(PanelEdicion);
    pe->setContentsMargins(0, 0, 0, 0);
    auto *g = new QGridLayout;
    EditDescripcion = new ui::DBEdit(m_ds, c("MenPredefinido"));
    EditDescripcion->setObjectName(QStringLiteral("EditDescripcion"));
    ComboTipo = new ui::DBComboBox(m_ds, c("IDTipo"));
    ComboTipo->setObjectName(QStringLiteral("ComboTipo"));
    QStringList tipos;
    // Entries have the form "Clientes=1": the combo shows the name and the field gets the number.
    // They are sorted afterwards, so the order of kTipos does not matter.
    for (const TipoMensaje &t : kTipos)
        tipos << QString::fromUtf8(t.item) + QLatin1Char('=') + QString::number(t.codigo);
    tipos.sort(Qt::CaseInsensitive);
    ComboTipo->setNameValueItems(tipos);
    ComboTipo->setMaxVisibleItems(12);
    ComboActivo = new ui::DBComboBox(m_ds, c("Activo"));
    ComboActivo->setObjectName(QStringLiteral("ComboActivo"));
    // The names are what the user sees; "False" and "True" are the values for the field.
    ComboActivo->setNameValueItems({QStringLiteral("No=False"), QStringLiteral("Sí=True")});
    g->addWidget(new QLabel(QStringLiteral("Descripción")), 0, 0);
    g->addWidget(EditDescripcion, 0, 1, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("Tipo")), 1, 0);
    g->addWidget(ComboTipo, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Activo")), 1, 2);
    g->addWidget(ComboActivo, 1, 3);
    ComboTipo->setMinimumWidth(260);
    ComboActivo->setMinimumWidth(80);
    g->setColumnStretch(4, 1);
    pe->addLayout(g);
    Paginas = new QTabWidget;
    auto *correo = new QWidget;
    auto *gc = new QGridLayout(correo);
    EditCorreoAsunto = new ui::DBEdit(m_ds, c("CorreoAsunto"));
    MemoCorreo = new ui::DBMemo(m_ds, c("CorreoMensaje"));
    MemoCorreo->setObjectName(QStringLiteral("MemoCorreo"));
    gc->addWidget(new QLabel(QStringLiteral("Asunto")), 0, 0);
    gc->addWidget(EditCorreoAsunto, 0, 1);
    gc->addWidget(new QLabel(QStringLiteral("Mensaje predefinido")), 1, 0, Qt::AlignTop);
    gc->addWidget(MemoCorreo, 1, 1);
    auto *sms = new QWidget;
    auto *gs = new QGridLayout(sms);
    EditSMSAsunto = new ui::DBEdit(m_ds, c("SMSAsunto"));
    MemoSMS = new ui::DBMemo(m_ds, c("SMSMensaje"));
    MemoSMS->setObjectName(QStringLiteral("MemoSMS"));
    MemoSMS->installEventFilter(this);
    gs->addWidget(new QLabel(QStringLiteral("Asunto (este texto no se envía)")), 0, 0);
    gs->addWidget(EditSMSAsunto, 0, 1);
    gs->addWidget(new QLabel(QStringLiteral("Mensaje predefinido")), 1, 0, Qt::AlignTop);
    gs->addWidget(MemoSMS, 1, 1);
    // The order of the tabs is relied on: index 0 means e-mail both for the focus handler below
    // and in AnadeCampo.
    Paginas->addTab(correo, QStringLiteral("C&orreo electrónico"));
    Paginas->addTab(sms, QStringLiteral("&SMS"));

    auto *datos = new QGroupBox(QStringLiteral("Datos disponibles"));
    auto *gd = new QVBoxLayout(datos);
    ComboFichero = new QComboBox;
    ComboFichero->setObjectName(QStringLiteral("ComboFichero"));
    ListaCampos = new QTreeWidget;
    ListaCampos->setObjectName(QStringLiteral("ListaCampos"));
    ListaCampos->setRootIsDecorated(false);
    ListaCampos->setHeaderLabels({QStringLiteral("Descripción"), QStringLiteral("Marcador")});
    ListaCampos->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    BitBtnAnadir = BotonMensajeria("BitBtnAnadir", "Añadi&r");
    BitBtnAnadir->setEnabled(false);
    gd->addWidget(new QLabel(QStringLiteral("Fichero")));
    gd->addWidget(ComboFichero);
    gd->addWidget(ListaCampos, 1);
    gd->addWidget(BitBtnAnadir);
    auto *cuerpo = new QHBoxLayout;
    cuerpo->addWidget(Paginas, 3);
    cuerpo->addWidget(datos, 2);
    pe->addLayout(cuerpo, 1);

    auto *division = new QSplitter;
    division->addWidget(PanelLista);
    division->addWidget(PanelEdicion);
    division->setStretchFactor(1, 2);
    division->setSizes({470, 930});
    v->addWidget(division, 1);

    PanelBotones = new QWidget;
    auto *pb = new QHBoxLayout(PanelBotones);
    pb->setContentsMargins(0, 0, 0, 0);
    BitBtnAceptar = BotonMensajeria("BitBtnAceptar", "&Aceptar");
    BitBtnGuardar = BotonMensajeria("BitBtnGuardar", "&Guardar");
    BitBtnCancelar = BotonMensajeria("BitBtnCancelar", "&Cancelar");
    pb->addStretch();
    pb->addWidget(BitBtnAceptar);
    pb->addWidget(BitBtnGuardar);
    pb->addWidget(BitBtnCancelar);
    v->addWidget(PanelBotones);

    // Handlers connected through this run under ui::guarded, because table calls can throw:
    // db::Error from a refused record, db::Abort from a missing permission.
    auto accion = [this](QPushButton *b, std::function<void()> f) {
        connect(b, &QPushButton::clicked, this, [this, f] { ui::guarded(this, f); });
    };
    accion(BtnNuevo, [this] { Nuevo(); });
    accion(BtnDuplicar, [this] { Duplicar(); });
    accion(BtnGuardar, [this] { Guardar(); });
    accion(BitBtnGuardar, [this] { Guardar(); });
    accion(BtnCancelar, [this] {
        if (m_men->Editing())
            m_men->Cancel();
    });
    accion(BtnEliminar, [this] { Eliminar(); });
    accion(BtnExportar, [this] {
        // An empty name, as when there is no function to ask for one, exports nothing.
        const QString archivo = PideArchivo ? PideArchivo(this) : QString();
        if (!archivo.isEmpty())
            Exportar(archivo);
    });
    connect(BtnCerrar, &QPushButton::clicked, this, &QDialog::close);
    // Guardar throws if the record is refused, so accept() is not reached and the dialog stays
    // open. The number is read after the Post because BeforePost assigns it.
    accion(BitBtnAceptar, [this] {
        if (!Guardar())
            return;
        Resultado = m_men->IsEmpty() ? 0 : m_men->FieldByName(c("IDMenPredefinido")).AsInteger();
        accept();
    });
    accion(BitBtnCancelar, [this] {
        if (m_men->Editing())
            m_men->Cancel();
        Resultado = 0;
        // The base method is named to pass over this class's own reject() and its question: the
        // edit has just been thrown away on purpose.
        QDialog::reject();
    });
    accion(BitBtnBuscar, [this] { Buscar(); });
    connect(EditBuscar, &QLineEdit::returnPressed, this, [this] {
        if (!EditBuscar->text().isEmpty())
            ui::guarded(this, [this] { Buscar(); });
    });
    // Typing in the search box ends the search in force and brings back the full list. If the user
    // chooses to stay on a pending edit, the filter remains.
    connect(EditBuscar, &QLineEdit::textEdited, this, [this] {
        if (m_men->Filtered())
            ui::guarded(this, [this] {
                if (!PreguntaGuardar())
                    return;
                QuitaFiltro();
            });
    });
    connect(Paginas, &QTabWidget::currentChanged, this, [this](int i) {
        (i == 0 ? static_cast<QWidget *>(EditCorreoAsunto) : EditSMSAsunto)->setFocus();
    });
    connect(ComboFichero, &QComboBox::currentIndexChanged, this, [this] { CargaCampos(); });
    connect(ListaCampos, &QTreeWidget::currentItemChanged, this,
            [this] { BitBtnAnadir->setEnabled(ListaCampos->currentItem() != nullptr); });
    // Shared by the button and the double click; column 1 holds the full field name that becomes
    // the marker.
    auto anade = [this] {
        if (QTreeWidgetItem *it = ListaCampos->currentItem())
            ui::guarded(this, [&] { AnadeCampo(it->text(1)); });
    };
    connect(BitBtnAnadir, &QPushButton::clicked, this, anade);
    connect(ListaCampos, &QTreeWidget::itemDoubleClicked, this, anade);
    ListaCampos->installEventFilter(this);
}

// Watches the two widgets where Enter has its own meaning, from the main keys or the keypad.
// Returning true consumes the key, so on the field list it adds the field and does not go on to
// press the dialog's default button.
bool TFormMensajePredefinido::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        // The SMS text is one paragraph.
        if (watched == MemoSMS && enter)
            return true;
        if (watched == ListaCampos && enter && ListaCampos->currentItem()) {
            ui::guarded(this, [&] { AnadeCampo(ListaCampos->currentItem()->text(1)); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Works out the state of the controls afresh from the table and the permissions, so it can be
// called at any time once the widgets exist. It runs after a scroll, after a state change and at
// the end of construction.
void TFormMensajePredefinido::habilita()
{
    const bool insertando = m_men->State() == db::DatasetState::Insert;
    // A record being inserted counts even when the table has no rows, otherwise the first message
    // could not be typed.
    const bool hay = !m_men->IsEmpty() || m_men->Editing();
    PanelEdicion->setEnabled(hay);
    // The type is chosen once, when the message is made.
    ComboTipo->setFieldReadOnly(!insertando);
    const bool crea = TienePermiso(kArea, 1), edita = TienePermiso(kArea, 2);
    BtnNuevo->setVisible(crea);
    BtnDuplicar->setVisible(crea);
    BtnDuplicar->setEnabled(crea && !m_men->IsEmpty());
    for (QPushButton *b : {BtnGuardar, BtnCancelar, BtnExportar})
        b->setVisible(edita);
    BtnEliminar->setVisible(TienePermiso(kArea, 3));
    // Going from one message of type 1 to another of type 1 keeps the lists as they are; going to
    // type 3 reloads them. FindField covers the time when the table has no such field available.
    if (m_men->FindField(c("IDTipo")) &&
        m_men->FieldByName(c("IDTipo")).AsInteger() != m_tipoCargado)
        CargaFicheros();
}

// Returns whether the caller may leave the current record; on false it must stop.
bool TFormMensajePredefinido::PreguntaGuardar()
{
    // Makes the bound editors hand over text still being typed, so that the question and a
    // possible save take it into account.
    emit m_ds->updateRecord();
    // The leading :: selects the free function, which the member of the same name would hide.
    const bool sigue = ::PreguntaGuardar(*m_men);
    if (!sigue)
        EditDescripcion->setFocus();
    return sigue;
}

// Writes the pending edit, if there is one. A refusal comes out as the exception from BeforePost
// and not as a false result.
bool TFormMensajePredefinido::Guardar()
{
    emit m_ds->updateRecord();
    if (m_men->Editing())
        m_men->Post();
    return true;
}

// Moves to the first row, so callers settle a pending edit beforehand; Nuevo, Duplicar and the
// search box handler do so with PreguntaGuardar.
void TFormMensajePredefinido::QuitaFiltro()
{
    m_men->SetFiltered(false);
    m_men->SetFilter(QString());
    m_men->First();
}

// Clears the search before inserting, so the new record is added to the whole list and not to a
// filtered one.
void TFormMensajePredefinido::Nuevo()
{
    if (!PreguntaGuardar())
        return;
    QuitaFiltro();
    m_men->Insert();
    EditDescripcion->setFocus();
}

// Starts an unsaved copy of the current message. The source is read again from the database,
// because QuitaFiltro and Insert leave its row; as PreguntaGuardar runs before that, changes just
// saved are included.
void TFormMensajePredefinido::Duplicar()
{
    if (m_men->IsEmpty() || !PreguntaGuardar())
        return;
    const db::ResultSet rs = DApp->Base().select(
        QStringLiteral("SELECT * FROM MenPredefinido WHERE IDMenPredefinido = :n"),
        {{QStringLiteral("n"), m_men->FieldByName(c("IDMenPredefinido")).AsInteger()}});
    // The row may have been deleted meanwhile; nothing is inserted then.
    if (rs.rows.isEmpty())
        return;
    // Finds a column of the source row by name, ignoring case, and gives an empty QVariant when
    // there is none.
    auto valor = [&](const char *columna) {
        for (int i = 0; i < rs.columns.size(); ++i)
            if (rs.columns[i].name.compare(QLatin1String(columna), Qt::CaseInsensitive) == 0)
                return rs.rows[0][i];
        return QVariant();
    };
    // Has to be set before Insert, since OnNewRecord reads it to fill IDTipo.
    m_tipoNuevo = valor("IDTipo").toInt();
    QuitaFiltro();
    m_men->Insert();
    // The prefix takes 9 characters, so up to 61 of the original description are kept within the
    // 70. Copying the same message twice gives the same text, and BeforePost then refuses the
    // second until it is changed.
    m_men->FieldByName(c("MenPredefinido"))
        .SetAsString((QStringLiteral("Copia de ") + valor("MenPredefinido").toString()).left(70));
    // Activo is left out of the copied columns, so the copy keeps the inactive default.
    for (const char *n : {"CorreoAsunto", "CorreoMensaje", "SMSAsunto", "SMSMensaje"})
        m_men->FieldByName(c(n)).SetValue(valor(n));
    EditDescripcion->setFocus();
}

void TFormMensajePredefinido::Eliminar()
{
    // An insert not yet saved has no row to delete: it is cancelled without asking.
    if (m_men->State() == db::DatasetState::Insert) {
        m_men->Cancel();
        return;
    }
    if (m_men->IsEmpty() || !ui::confirm(QStringLiteral("¿Eliminar Mensaje predefinido?"), this))
        return;
    m_men->Delete();
}

// Filters the list by description. A pending edit is settled first because the filter and First()
// move away from its row.
void TFormMensajePredefinido::Buscar()
{
    if (!PreguntaGuardar())
        return;
    QString texto = EditBuscar->text();
    // A quote inside the text would end the filter's literal, so it is doubled: l'any becomes
    // MenPredefinido = 'l''any*'.
    texto.replace(QLatin1Char('\''), QLatin1String("''"));
    m_men->SetFilterOptions(db::FilterCaseInsensitive);
    m_men->SetFilter(QStringLiteral("MenPredefinido = '") + texto + QStringLiteral("*'"));
    m_men->SetFiltered(true);
    m_men->First();
    GridLista->setFocus();
}

// Works from the grid and not from the table, so the columns on offer are those set up in
// construye.
void TFormMensajePredefinido::Exportar(const QString &archivo)
{
    ExportaRejilla(*GridLista, archivo);
}

// Adds the marker at the end of the message, not at the cursor: with "Hola " in the memo and a
// field X the result is "Hola [X]". Without the right to edit, nothing happens.
void TFormMensajePredefinido::AnadeCampo(const QString &campo)
{
    if (!TienePermiso(kArea, 2) || campo.isEmpty())
        return;
    if (!m_men->Editing())
        m_men->Edit();
    ui::DBMemo *memo = Paginas->currentIndex() == 0 ? MemoCorreo : MemoSMS;
    // Puts the text typed so far into the field first; otherwise the value read below would lack
    // it and the assignment would overwrite it.
    memo->commit();
    db::Field &f = *memo->field();
    f.SetAsString(f.AsString() + QLatin1Char('[') + campo + QLatin1Char(']'));
}

// Rebuilds the table combo and the field list for the type of the current record. With the table
// closed or empty the type is 0, which has no class, and both lists stay empty.
void TFormMensajePredefinido::CargaFicheros()
{
    const int tipo = m_men->Active() && (!m_men->IsEmpty() || m_men->Editing())
                         ? m_men->FieldByName(c("IDTipo")).AsInteger()
                         : 0;
    // Noted before the work starts, so a call to habilita() for the same type does not load again.
    m_tipoCargado = tipo;
    // Clearing and filling the combo would run CargaCampos at each change of index; signals are
    // held back and it is called once at the end.
    const QSignalBlocker b(ComboFichero);
    ComboFichero->clear();
    ListaCampos->clear();
    m_doc->CierraTodo();
    const QString clase = ClaseTipoMensaje(tipo);
    if (clase.isEmpty())
        return;
    // The kind's tables open with their chains (on no row): those are the tables offered.
    for (const TablaDDoc &t : TablasDDoc())
        if (QString::fromUtf8(t.etiqueta) == clase)
            m_doc->Abre(QString::fromLatin1(t.prefijo), QStringLiteral("Codigo"), QVariant());
    // These two are offered for every known type, and opened here only if the type's own table has
    // not already brought them in.
    for (const char *p : {"Reg", "Mem"})
        if (!m_doc->Abierta(c(p)))
            m_doc->Abre(c(p), QStringLiteral("Codigo"), QVariant());
    // Entries are built as label=prefix so that one sort orders them by label and keeps each
    // prefix with its label. Tables labelled "No" are left out.
    QStringList entradas;
    for (const TablaDDoc &t : TablasDDoc()) {
        const QString prefijo = QString::fromLatin1(t.prefijo);
        const QString etiqueta = QString::fromUtf8(t.etiqueta);
        if (m_doc->Abierta(prefijo) && etiqueta != QLatin1String("No"))
            entradas << etiqueta + QLatin1Char('=') + prefijo;
    }
    entradas.sort(Qt::CaseInsensitive);
    // The label is what the user sees; the prefix goes in the item data, where CargaCampos reads
    // it.
    for (const QString &e : entradas)
        ComboFichero->addItem(e.section(QLatin1Char('='), 0, 0), e.section(QLatin1Char('='), 1));
    // The kind's own table comes chosen.
    ComboFichero->setCurrentIndex(ComboFichero->findText(clase));
    CargaCampos();
}

// Lists the fields of the chosen table. The first column drops the table prefix for reading, while
// the second keeps the full name, which AnadeCampo needs.
void TFormMensajePredefinido::CargaCampos()
{
    ListaCampos->clear();
    const QString prefijo = ComboFichero->currentData().toString();
    for (const TablaDDoc &t : TablasDDoc()) {
        if (prefijo != QLatin1String(t.prefijo))
            continue;
        // A comma-separated list of full field names to leave out, compared exactly, including
        // case.
        const QStringList ocultos = QString::fromLatin1(t.ocultos).split(QLatin1Char(','));
        for (const QString &campo : TDDoc::Campos(prefijo))
            if (!ocultos.contains(campo))
                new QTreeWidgetItem(ListaCampos, {campo.mid(prefijo.size()), campo});
    }
}

void TFormMensajePredefinido::reject()
{
    // Closing (Esc, the title bar, "&Cerrar") passes through the pending-edit prompt.
    bool sigue = false;
    // sigue stays false if the question or the save ends in an exception, so the dialog remains
    // open and the edit is not lost.
    ui::guarded(this, [&] { sigue = PreguntaGuardar(); });
    if (sigue)
        QDialog::reject();
}

void VentanaMensajePredefinido()
{
    TFormMensajePredefinido f(nullptr, TFormMensajePredefinido::Modo::Lista);
    ui::EjecutaModal(f);
}

// Opens the dialog on a new message of the given type. The result is the number of the accepted
// message, or 0 when the user presses Cancelar.
int NuevoMensajePredefinido(int tipo)
{
    TFormMensajePredefinido f(nullptr, TFormMensajePredefinido::Modo::Nuevo, tipo);
    ui::EjecutaModal(f);
    return f.Resultado;
}

int AbreMensajePredefinido(int numero)
{
    // The 1 only fills the place of the type for new records, which this mode does not create: its
    // toolbar is hidden.
    TFormMensajePredefinido f(nullptr, TFormMensajePredefinido::Modo::Abrir, 1, numero);
    ui::EjecutaModal(f);
    return f.Resultado;
}

namespace {

// Makes the list window available under its action name as soon as this object is constructed.
RegistroAccion regAccion("ActionMensajePredefinido",
                         [](TAnfitrion &) { VentanaMensajePredefinido(); });

} // namespace
