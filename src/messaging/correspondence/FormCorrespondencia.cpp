/*
 * Shows the window of the correspondence batches: a card with one batch and its recipients, and a
 * list of batches with a filter. The batch itself is edited through the dataset Mas, while the
 * recipients are read and changed by direct SQL on CorDet, after which cargaDet redraws the grid.
 * Each grid row carries its CorDet code in the first cell, and the actions on one recipient start
 * from that code through FilaActual. The flag m_recienCreado lets a user go on editing a batch
 * just created without the modify right. The last part hooks the window to the application's
 * actions, the report windows, claims and receipts, and opens it either as the single window or as
 * a modal dialog.
 */
#include "messaging/correspondence/FormCorrespondencia.h"

#include "claims/FormSiniestro.h"
#include "clients/FormCliente.h"
#include "core/Acciones.h"
#include "core/Anfitrion.h"
#include "core/Ayuda.h"
#include "core/DApp.h"
#include "core/Fechas.h"
#include "core/Permisos.h"
#include "core/Registros.h"
#include "messaging/FormDlgEnvMasivoSMS.h"
#include "messaging/correspondence/Correspondencia.h"
#include "messaging/correspondence/FormIncCorrespondencia.h"
#include "messaging/correspondence/QRCor.h"
#include "messaging/merge/FormDocEnviar.h"
#include "platform/db/DataSource.h"
#include "platform/db/Table.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/FieldRow.h"
#include "platform/ui/HourglassGuard.h"
#include "policies/FormPoliza.h"
#include "receipts/FormRecibo.h"
#include "ui/AbridoresRegistro.h"
#include "ui/FormInformeCriterios.h"
#include "ui/ListaCabeceras.h"
#include "ui/Modal.h"
#include "ui/Selecciona.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

// The single non-modal window, as handed to AbreUnica. A QPointer turns null by itself when the
// window is destroyed, so it never dangles.
QPointer<TFormCorrespondencia> FormCorrespondencia;

namespace {

// The area given to Autorizado throughout this window; the second argument is 1 before a new
// batch, 2 before a change, 3 before deleting, 4 before printing and 5 before sending.
constexpr int kArea = 64;

QString campo(const char *n)
{
    return QString::fromLatin1(n);
}

// For literals with accents. Read as Latin-1 like those of campo, the two UTF-8 bytes of "º" would
// show as two characters.
QString texto(const char *s)
{
    return QString::fromUtf8(s);
}

// The cell has no owner until setItem hands it to the table.
QTableWidgetItem *celda(const QString &t, bool derecha = false)
{
    auto *it = new QTableWidgetItem(t);
    if (derecha)
        it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return it;
}

// The recipients grid: CorDet column and title, in the window's order.
struct ColumnaDet
{
    // campo goes as it stands into the SELECT of cargaDet, so it must be a real CorDet column;
    // titulo is only shown.
    const char *campo, *titulo;
};
const ColumnaDet kColumnasDet[] = {{"Cliente", "Nº Cliente"},
                                   {"Nombre", "Nombre"},
                                   {"Apellidos", "Apellidos"},
                                   {"Medio", "Medio"},
                                   {"Enviado", "Enviado"},
                                   {"Persona", "Persona de contacto"},
                                   {"Nif", "Nif o Cif"},
                                   {"Via", "Vía"},
                                   {"Direccion", "Dirección"},
                                   {"Postal", "Cód. Postal"},
                                   {"Poblacion", "Población"},
                                   {"Provincia", "Provincia"},
                                   {"Pais", "País"},
                                   {"Telefono1", "Teléfono 1"},
                                   {"Telefono2", "Teléfono 2"},
                                   {"Fax", "Fax"},
                                   {"Movil", "Móvil"},
                                   {"Email", "E-mail"},
                                   {"Profesion", "Profesión o actividad"}};
constexpr int kNumColumnasDet = int(sizeof(kColumnasDet) / sizeof(kColumnasDet[0]));

// The questions that go on with any answer but No.
bool siNo(const QString &pregunta, QWidget *padre)
{
    return ui::message(ui::Icon::Question, pregunta, ui::Yes | ui::No, padre) != ui::No;
}

} // namespace

// Nothing here opens the dataset: Abre, Posiciona and Nuevo do so.
TFormCorrespondencia::TFormCorrespondencia(QWidget *parent)
    : TFormLote(QStringLiteral("FormCorrespondencia"), QStringLiteral("Correspondencia"),
                QStringLiteral("Correspo"), parent)
{
    construye();
}

void TFormCorrespondencia::construye()
{
    // Date and title can repeat between batches, so Codigo follows them as a second key.
    ConstruyeBusqueda(QStringLiteral("&Buscar"),
                      {{texto("Nº Corresp."), QStringLiteral("Codigo")},
                       {QStringLiteral("Fecha"), QStringLiteral("Fecha;Codigo")},
                       {texto("Título"), QStringLiteral("Titulo;Codigo")}});

    // "&Ficha": the batch and its recipients.
    QVBoxLayout *vf = ConstruyeFichaTitulada(
        *this, texto("Nº Corresp."), {QStringLiteral("P"), QStringLiteral("T")},
        QStringLiteral("(P) Pendiente y (T) Terminado"), QStringLiteral("Clientes"), 6);
    QWidget *ficha = PaginaFicha;
    QLabel *lr = LabelFilas;
    GridDet = new QTableWidget(0, kNumColumnasDet);
    GridDet->setObjectName(QStringLiteral("GridDet"));
    lr->setBuddy(GridDet);
    QStringList titulos;
    for (const ColumnaDet &c : kColumnasDet)
        titulos << texto(c.titulo);
    GridDet->setHorizontalHeaderLabels(titulos);
    // Without this policy the grid would not emit customContextMenuRequested, and MenuDet would
    // not appear.
    GridDet->setContextMenuPolicy(Qt::CustomContextMenu);
    vf->addWidget(GridDet, 1);
    Paginas->addTab(ficha, QStringLiteral("&Ficha"));

    MenuDet = new QMenu(this);
    // f is captured by value because it has to outlive this call. The inner lambda may use
    // references, since guarded runs it on the spot. Running the actions through guarded lets the
    // methods below leave database errors to it.
    auto item = [this](QMenu *m, const QString &t, auto f) {
        QAction *a = m->addAction(t);
        connect(a, &QAction::triggered, this, [this, f] { ui::guarded(this, [&] { f(); }); });
        return a;
    };
    item(MenuDet, QStringLiteral("&Incluir"), [this] { Incluir(); });
    item(MenuDet, QStringLiteral("&Excluir"), [this] { Excluir(); });
    item(MenuDet, QStringLiteral("Excluir todos"), [this] { ExcluirTodos(); });
    item(MenuDet, QStringLiteral("Excluir duplicados"), [this] { ExcluirDuplicados(); });
    item(MenuDet, texto("Excluir sin móvil"), [this] { ExcluirSinMovil(); });
    item(MenuDet, QStringLiteral("Actuali&zar todos los clientes"),
         [this] { ActualizarClientes(); });
    MenuDet->addSeparator();
    item(MenuDet, QStringLiteral("En&viado"), [this] { Enviado(); });
    item(MenuDet, QStringLiteral("Enviados todos"), [this] { EnviadosTodos(); });
    // The letters are stored in CorDet.Medio and turned back into text by
    // TextoMedioCorrespondencia; a new medium needs both places.
    QMenu *medio = MenuDet->addMenu(QStringLiteral("&Medio utilizado"));
    item(medio, QStringLiteral("&Correo"), [this] { Medio(QStringLiteral("C")); });
    item(medio, QStringLiteral("&Fax"), [this] { Medio(QStringLiteral("F")); });
    item(medio, texto("Corr&eo electrónico"), [this] { Medio(QStringLiteral("E")); });
    item(medio, QStringLiteral("Parlex SMS"), [this] { Medio(QStringLiteral("M")); });
    item(MenuDet, texto("Enviar a dirección de correo"), [this] { Direccion(true); });
    item(MenuDet, texto("Enviar a dirección principal"), [this] { Direccion(false); });
    MenuDet->addSeparator();
    item(MenuDet, QStringLiteral("Abrir &Cliente"), [this] { AbrirCliente(); });
    // A scroll area reports this position relative to its viewport, so the viewport has to map it;
    // mapping from the grid would be off by the height of the header.
    connect(GridDet, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { MenuDet->popup(GridDet->viewport()->mapToGlobal(p)); });

    // "&Lista": every batch, and the filter.
    auto *lista = new QWidget;
    auto *vl = new QVBoxLayout(lista);
    auto *fl = new QHBoxLayout;
    // Plain edits that accept any text; what is not a number or a date is dropped when the filter
    // is built.
    EditCodDesde = new QLineEdit;
    EditCodHasta = new QLineEdit;
    EditFecDesde = new QLineEdit;
    EditFecHasta = new QLineEdit;
    for (QLineEdit *e : {EditCodDesde, EditCodHasta, EditFecDesde, EditFecHasta})
        e->setMaximumWidth(90);
    fl->addWidget(new QLabel(texto("Nº Corr. desde")));
    fl->addWidget(EditCodDesde);
    fl->addWidget(new QLabel(QStringLiteral("hasta")));
    fl->addWidget(EditCodHasta);
    fl->addSpacing(12);
    fl->addWidget(new QLabel(QStringLiteral("Fecha desde")));
    fl->addWidget(EditFecDesde);
    fl->addWidget(new QLabel(QStringLiteral("hasta")));
    fl->addWidget(EditFecHasta);
    BAplicarFiltro = new QPushButton(QStringLiteral("Aplicar Filtro"));
    BQuitarFiltro = new QPushButton(QStringLiteral("Quitar Filtro"));
    // Enabled only while a filter is on; AplicarFiltro and QuitarFiltro keep it so.
    BQuitarFiltro->setEnabled(false);
    fl->addWidget(BAplicarFiltro);
    fl->addWidget(BQuitarFiltro);
    fl->addStretch();
    vl->addLayout(fl);
    connect(BAplicarFiltro, &QPushButton::clicked, this,
            [this] { ui::guarded(this, [&] { AplicarFiltro(); }); });
    connect(BQuitarFiltro, &QPushButton::clicked, this,
            [this] { ui::guarded(this, [&] { QuitarFiltro(); }); });
    vl->addWidget(GridLista = ConstruyeLista(texto("Nº Corr.")), 1);
    Paginas->addTab(lista, QStringLiteral("&Lista"));
    GridDet->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridDet->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridDet->setSelectionMode(QAbstractItemView::SingleSelection);
    GridDet->verticalHeader()->hide();

    ConstruyeBotones();
    // Pending changes are settled first, and a refusal there ends it before the right is asked
    // for.
    BNuevo = Boton(QStringLiteral("&Nuev."), QStringLiteral("Nueva correspondencia"), [this] {
        if (PreguntaGuardar() && Autorizado(kArea, 1))
            Nuevo();
    });
    BArchivar = Boton(QStringLiteral("&Arch."), QStringLiteral("Archivar correspondencia"), [this] {
        if (Guardar())
            ui::info(QStringLiteral("Ficha archivada."), this);
    });
    BEliminar = Boton(QStringLiteral("&Elimin."), QStringLiteral("Eliminar correspondencia"),
                      [this] { Eliminar(); });
    BImprimir = Boton(QStringLiteral("&Impr."), QStringLiteral("Imprimir"), [this] { Imprimir(); });
    BAyuda = Boton(QStringLiteral("A&yud."), QStringLiteral("Ayuda"),
                   [this] { AbreAyuda(this, QStringLiteral("53500")); });
    EspacioBotones(8);
    BPoliza = Boton(texto("&Pól."), texto("Abrir póliza"), [this] { AbrirPoliza(); });
    BRecibo =
        Boton(QStringLiteral("&Rec."), QStringLiteral("Abrir recibo"), [this] { AbrirRecibo(); });
    // Decided once, when the window is built.
    BRecibo->setVisible(TienePermiso(35, 0));
    BSiniestro = Boton(QStringLiteral("&Sin."), QStringLiteral("Abrir siniestro"),
                       [this] { AbrirSiniestro(); });
    BEnviar =
        Boton(QStringLiteral("En&v."), QStringLiteral("Enviar documento/s"), [this] { Enviar(); });
    BSMS = Boton(QStringLiteral("SMS"), QStringLiteral("Enviar mensajes SMS"),
                 [this] { EnviarSMS(); });
    ConstruyeNavegacion(8);

    NuevaCabeceraTitulada(QStringLiteral("P"));
    // The just-created grace ends when the user leaves the batch or cancels an edit.
    Mas->AfterScroll = [this](db::Dataset &) {
        // Cleared on every move, so coming back to the same batch later asks for the modify right
        // again. cargaDet here keeps the recipients in step with the batch however the move came
        // about.
        m_recienCreado = false;
        cargaDet();
    };
    Mas->AfterCancel = [this](db::Dataset &) {
        m_recienCreado = false;
        cargaDet();
    };
    // Editing the batch needs the modify right unless it was created in this visit.
    Mas->BeforeEdit = [this](db::Dataset &) {
        // Throwing from BeforeEdit keeps the dataset out of its edit state.
        if (!m_recienCreado && !Autorizado(kArea, 2))
            throw db::Abort{};
    };
    FechaConEnter(EditFecha);
    resize(1100, 680);
}

// An empty table leads straight to a new batch when the user may create one; otherwise the window
// opens with nothing in it.
void TFormCorrespondencia::Abre()
{
    Mas->Open();
    if (Mas->IsEmpty()) {
        if (Autorizado(kArea, 1))
            Nuevo();
    } else {
        Mas->First();
    }
    // Covers the path where neither Nuevo nor a move to the first batch took place.
    cargaDet();
    Paginas->setCurrentIndex(0);
}

// Can be called on a window not yet opened. When the number is not found, the recipients are not
// reloaded and the caller decides what to do.
bool TFormCorrespondencia::Posiciona(int lote)
{
    if (!Mas->Active())
        Mas->Open();
    if (!Mas->Locate(campo("Codigo"), lote))
        return false;
    cargaDet();
    return true;
}

int TFormCorrespondencia::NumeroFilas() const
{
    return GridDet->rowCount();
}

// Answers the CorDet code of the row, not its position, and 0 for an empty grid; the callers rely
// on 0 as "no recipient". With rows but no current one, where currentRow is -1, the first row
// counts as current.
int TFormCorrespondencia::FilaActual() const
{
    if (GridDet->rowCount() == 0)
        return 0;
    const int row = GridDet->currentRow();
    return GridDet->item(row < 0 ? 0 : row, 0)->data(Qt::UserRole).toInt();
}

// Reads the stored value, because the grid holds display texts such as "Si" and has no columns for
// the policy, receipt and claim. nombre becomes part of the SQL text, so it must be a column name
// written in the code. Without a row the answer is an invalid QVariant, which reads as 0 or false.
QVariant TFormCorrespondencia::valorFila(const char *nombre) const
{
    const int fila = FilaActual();
    if (fila == 0)
        return {};
    return DApp->Base().scalar(
        QStringLiteral("SELECT %1 FROM CorDet WHERE Codigo = :c").arg(QString::fromLatin1(nombre)),
        {{QStringLiteral("c"), fila}});
}

// Does not ask for the create right; both callers, Abre and the button, do so first.
void TFormCorrespondencia::Nuevo()
{
    if (!Mas->Active())
        Mas->Open();
    // Must come before Insert, because QuitarFiltro leaves the dataset's filter alone while a
    // record is being edited. It also moves the focus to the filter, so the title takes it
    // afterwards.
    QuitarFiltro();
    Mas->Insert();
    Paginas->setCurrentIndex(0);
    EditCodigo->setReadOnly(false);
    EditTitulo->setFocus();
    cargaDet();
}

// The same rule as BeforeEdit, for changes to recipients that go by SQL and so never reach that
// hook.
bool TFormCorrespondencia::puedeCambiar()
{
    return m_recienCreado || Autorizado(kArea, 2);
}

// True means that the caller may go on: also when nothing was being edited. False means that the
// record is still open in the window.
bool TFormCorrespondencia::Guardar()
{
    if (!Mas->Active() || !Mas->Editing())
        return true;
    // Has the bound controls hand over what they hold, so it must come before Post.
    emit dsMas->updateRecord();
    // Read now, since posting takes the dataset out of the insert state and the answer is needed
    // afterwards.
    const bool nuevo = Mas->State() == db::DatasetState::Insert;
    const bool ok = ui::guarded(this, [&] {
        if (nuevo)
            GuardaConCodigo(*Mas, QStringLiteral("Correspo"), campo("Codigo"),
                            [&] { Mas->Post(); });
        else
            Mas->Post();
    });
    // Set only after the post: a move of the dataset during it would run AfterScroll and clear the
    // flag.
    if (ok && nuevo)
        m_recienCreado = true;
    cargaDet();
    // Both tests count: the post must have raised no error, and the dataset must have left the
    // edit state.
    return ok && !Mas->Editing();
}

bool TFormCorrespondencia::Eliminar()
{
    if (!Autorizado(kArea, 3))
        return false;
    if (!Mas->Active() || Mas->IsEmpty())
        return false;
    // A batch not yet saved has nothing to delete: it is dropped without a question, and the
    // answer is false.
    if (Mas->State() == db::DatasetState::Insert) {
        Mas->Cancel();
        return false;
    }
    if (!PreguntaEliminar(texto("¿Eliminar ficha?")))
        return false;
    // An open edit is given up first, so that no pending change remains on a record about to
    // disappear.
    if (Mas->Editing())
        Mas->Cancel();
    EliminaCorrespondencia(Codigo());
    // The deletion went by SQL behind the dataset's back, so Mas has to read its records again
    // before the recipients are shown.
    Mas->Refresh();
    cargaDet();
    ui::info(QStringLiteral("Ficha eliminada."), this);
    return true;
}

void TFormCorrespondencia::IncluyeCliente(int cliente, int poliza, int recibo, int siniestro)
{
    // A batch still being created is saved first, as its recipients need its number in Cor. If
    // that fails, no recipient is added.
    if (Mas->Active() && Mas->State() == db::DatasetState::Insert && !Guardar())
        return;
    const int lote = Codigo();
    // Zero stands for no batch or no client, and neither may reach the insert.
    if (lote == 0 || cliente == 0)
        return;
    const int fila = AnadeClienteCorrespondencia(lote, cliente, poliza, recibo, siniestro);
    cargaDet();
    // cargaDet keeps the old position selected, so the new row has to be looked for by its code
    // and selected after it.
    for (int i = 0; i < GridDet->rowCount(); ++i)
        if (GridDet->item(i, 0)->data(Qt::UserRole).toInt() == fila)
            GridDet->selectRow(i);
}

void TFormCorrespondencia::Incluir()
{
    // The right is asked for before the pick list, so nobody chooses a client in vain.
    if (!puedeCambiar())
        return;
    const int cliente = SeleccionaCliente(0);
    if (cliente != 0)
        IncluyeCliente(cliente);
}

void TFormCorrespondencia::Excluir()
{
    const int fila = FilaActual();
    // The tests run from left to right, so the question only appears when there is a row and the
    // user may change it.
    if (fila == 0 || !puedeCambiar() || !ui::confirm(texto("¿Eliminar?"), this))
        return;
    DApp->Base().exec(QStringLiteral("DELETE FROM CorDet WHERE Codigo = :c"),
                      {{QStringLiteral("c"), fila}});
    cargaDet();
}

void TFormCorrespondencia::ExcluirTodos()
{
    // Codigo() is 0 when the window stands on no numbered batch, and then there is nothing to ask
    // about.
    if (Codigo() == 0 || !ui::confirm(texto("¿Excluir todos los clientes?"), this))
        return;
    ExcluyeTodosCorrespondencia(Codigo());
    cargaDet();
}

void TFormCorrespondencia::ExcluirDuplicados()
{
    if (Codigo() == 0 || !siNo(texto("¿Excluir clientes duplicados?"), this))
        return;
    ExcluyeDuplicadosCorrespondencia(Codigo());
    cargaDet();
}

void TFormCorrespondencia::ExcluirSinMovil()
{
    if (Codigo() == 0 ||
        !ui::confirm(texto("¿Excluir todos los clientes que no tengan móvil?"), this))
        return;
    ExcluyeSinMovilCorrespondencia(Codigo());
    cargaDet();
}

void TFormCorrespondencia::ActualizarClientes()
{
    if (Codigo() == 0 || !siNo(texto("¿Actualizar datos de todos los clientes?"), this))
        return;
    // Lives until the end of the method, so the wait cursor also covers the reload of the grid.
    ui::HourglassGuard reloj;
    ActualizaClientesCorrespondencia(Codigo());
    cargaDet();
}

// Asked before the medium or the address of a recipient changes, since those describe a letter
// already sent. A NULL mark reads as false and passes without a question.
bool TFormCorrespondencia::confirmaEnviada()
{
    if (!valorFila("Enviado").toBool())
        return true;
    return ui::confirm(texto("Correspondencia enviada. ¿Continuar?"), this);
}

// Works as a switch on the stored value: a sent row becomes unsent, and one with false or NULL
// becomes sent.
void TFormCorrespondencia::Enviado()
{
    const int fila = FilaActual();
    if (fila == 0 || !Autorizado(kArea, 2))
        return;
    DApp->Base().exec(
        QStringLiteral("UPDATE CorDet SET Enviado = :e WHERE Codigo = :c"),
        {{QStringLiteral("e"), !valorFila("Enviado").toBool()}, {QStringLiteral("c"), fila}});
    cargaDet();
}

// Only sets the marks; no document or message leaves from here.
void TFormCorrespondencia::EnviadosTodos()
{
    if (Codigo() == 0 || !siNo(texto("¿Enviar todos?"), this))
        return;
    MarcaEnviadosCorrespondencia(Codigo());
    cargaDet();
}

// medio is one of the letters C, F, E or M passed by the submenu.
void TFormCorrespondencia::Medio(const QString &medio)
{
    const int fila = FilaActual();
    if (fila == 0 || !Autorizado(kArea, 2) || !confirmaEnviada())
        return;
    DApp->Base().exec(QStringLiteral("UPDATE CorDet SET Medio = :m WHERE Codigo = :c"),
                      {{QStringLiteral("m"), medio}, {QStringLiteral("c"), fila}});
    cargaDet();
}

// Changes only this recipient's copy. A later ActualizarClientes writes the main address over it.
void TFormCorrespondencia::Direccion(bool correo)
{
    const int fila = FilaActual();
    if (fila == 0 || !Autorizado(kArea, 2) || !confirmaEnviada())
        return;
    DireccionClienteCorrespondencia(fila, correo);
    cargaDet();
}

// The grid is not reloaded afterwards: the row holds its own copy, so changes made to the client
// only arrive through ActualizarClientes.
void TFormCorrespondencia::AbrirCliente()
{
    const int fila = FilaActual();
    if (fila == 0 || !TienePermiso(15, 0))
        return;
    AbreClienteModal(valorFila("Cliente").toInt());
}

void TFormCorrespondencia::AbrirPoliza()
{
    if (FilaActual() == 0) {
        ui::error(QStringLiteral("No se ha encontrado clientes."), this);
        return;
    }
    // A recipient added without a policy has 0 here, and a NULL also reads as 0, so one test
    // covers both.
    const int poliza = valorFila("Poliza").toInt();
    if (poliza == 0) {
        ui::error(texto("Cliente no tiene seleccionada póliza."), this);
        return;
    }
    // The right is tested last, so the two messages above also reach a user who may not open
    // policies.
    if (TienePermiso(22, 0))
        AbrePolizaModal(poliza);
}

void TFormCorrespondencia::AbrirRecibo()
{
    if (FilaActual() == 0) {
        ui::error(QStringLiteral("No se ha encontrado clientes."), this);
        return;
    }
    // Receipt and claim follow the same convention as the policy: 0 or NULL means none was
    // attached.
    const int recibo = valorFila("Recibo").toInt();
    if (recibo == 0) {
        ui::error(QStringLiteral("Cliente no tiene seleccionado recibo."), this);
        return;
    }
    AbreRecibo(recibo);
}

void TFormCorrespondencia::AbrirSiniestro()
{
    if (FilaActual() == 0) {
        ui::error(QStringLiteral("No se ha encontrado clientes."), this);
        return;
    }
    const int siniestro = valorFila("Siniestro").toInt();
    if (siniestro == 0) {
        ui::error(QStringLiteral("Cliente no tiene seleccionado siniestro."), this);
        return;
    }
    AbreSiniestro(siniestro);
}

void TFormCorrespondencia::Enviar()
{
    if (!Autorizado(kArea, 5))
        return;
    if (FilaActual() == 0) {
        ui::error(QStringLiteral("No se han encontrado clientes."), this);
        return;
    }
    // Passes the current recipient together with a condition for the whole batch, such as "Cor=12"
    // for batch 12.
    EnviarDocumentoCombinado(13, FilaActual(), QStringLiteral("Cor=%1").arg(Codigo()), this);
    // Sending may have changed the rows, so they are read again.
    cargaDet();
}

void TFormCorrespondencia::EnviarSMS()
{
    if (!Autorizado(kArea, 5))
        return;
    // Here the current row only tells whether the batch has recipients; the messages go by the
    // batch number.
    if (FilaActual() == 0) {
        ui::error(QStringLiteral("No se han encontrado clientes."), this);
        return;
    }
    EnviaMasivoSMSCorrespondencia(Codigo(), this);
    cargaDet();
}

void TFormCorrespondencia::Imprimir()
{
    // Saving comes before the number is read, because a batch being created may only get its final
    // number when saved.
    if (!Autorizado(kArea, 4) || !PreguntaGuardar() || Codigo() == 0)
        return;
    ImprimeCorrespondencia(Codigo());
}

void TFormCorrespondencia::AplicarFiltro()
{
    const QString f = FiltroListaCorrespondencia(EditCodDesde->text(), EditCodHasta->text(),
                                                 EditFecDesde->text(), EditFecHasta->text());
    // With nothing usable in the edits the list stays as it is, including a filter already on.
    if (f.isEmpty() || !PreguntaGuardar())
        return;
    Mas->SetFilter(f);
    Mas->SetFiltered(true);
    BQuitarFiltro->setEnabled(true);
    // A filter that matches nothing is taken off again, so the window is not left empty. The edits
    // keep their text for the user to correct.
    if (Mas->IsEmpty()) {
        ui::error(QStringLiteral("No se han encontrado fichas."), this);
        Mas->SetFiltered(false);
        Mas->SetFilter(QString());
        BQuitarFiltro->setEnabled(false);
    }
    // Runs in both cases; the move triggers AfterScroll, which loads the recipients of the batch
    // arrived at.
    Mas->First();
}

void TFormCorrespondencia::QuitarFiltro()
{
    for (QLineEdit *e : {EditCodDesde, EditCodHasta, EditFecDesde, EditFecHasta})
        e->clear();
    // The filter stays on while a record is being edited, so that the set of records does not
    // change under it.
    if (Mas->Active() && Mas->Filtered() && !Mas->Editing()) {
        Mas->SetFiltered(false);
        Mas->SetFilter(QString());
    }
    BQuitarFiltro->setEnabled(false);
    EditCodDesde->setFocus();
}

// Redraws the whole recipients grid from the table. It is called after each change to CorDet and
// each move of the batch, so the grid need not be patched anywhere else.
void TFormCorrespondencia::cargaDet()
{
    // The number can be typed only while the batch is being created; afterwards the recipients
    // refer to it through Cor.
    EditCodigo->setReadOnly(!(Mas->Active() && Mas->State() == db::DatasetState::Insert));
    // Codigo goes first, so grid column k is value k + 1 of the row: "Nombre", column 1, is value
    // 2.
    QStringList columnas{QStringLiteral("Codigo")};
    for (const ColumnaDet &c : kColumnasDet)
        columnas << campo(c.campo);
    const db::ResultSet rs =
        DApp->Base().select(QStringLiteral("SELECT %1 FROM CorDet WHERE Cor = :c ORDER BY Codigo")
                                .arg(columnas.join(QStringLiteral(", "))),
                            {{QStringLiteral("c"), Codigo()}});
    // Taken before the row count changes, since shrinking the grid can move or clear the current
    // row.
    const int actual = GridDet->currentRow();
    GridDet->setRowCount(rs.rows.size());
    for (int i = 0; i < rs.rows.size(); ++i) {
        const auto &f = rs.rows[i];
        for (int k = 0; k < kNumColumnasDet; ++k) {
            const QString nombre = campo(kColumnasDet[k].campo);
            QString t = f.value(k + 1).toString();
            if (nombre == QLatin1String("Medio"))
                t = TextoMedioCorrespondencia(t);
            else if (nombre == QLatin1String("Enviado"))
                t = f.value(k + 1).toBool() ? QStringLiteral("Si") : QStringLiteral("No");
            // Only the first column carries the row's code, which FilaActual and IncluyeCliente
            // read back. setItem takes ownership of the cell and deletes the one it replaces.
            auto *c = celda(t, k == 0);
            if (k == 0)
                c->setData(Qt::UserRole, f.value(0).toInt());
            GridDet->setItem(i, k, c);
        }
    }
    GridDet->resizeColumnsToContents();
    // Keeps the position rather than the record. After deleting the last of five rows, the old
    // index 4 is held to 3, the new last row; with no earlier selection, -1 becomes 0.
    if (GridDet->rowCount() > 0)
        GridDet->selectRow(qBound(0, actual, GridDet->rowCount() - 1));
    // Counts rows, so a client included twice counts as two.
    LabelNumero->setText(TextoNumeroClientes(GridDet->rowCount()));
}

namespace {

// Stands the window on the batch; false (with the message) when none has that number.
bool situa(TFormCorrespondencia &w, int lote)
{
    // Number 0 asks for no batch in particular, so the window stays where it already stands.
    if (lote == 0 || w.Posiciona(lote))
        return true;
    ui::error(QStringLiteral("Correspondencia no existe"), &w);
    return false;
}

void modal(int lote, const std::function<void(TFormCorrespondencia &)> &antes)
{
    auto *w = new TFormCorrespondencia;
    // The dialog d is built around w, so closing the window must not delete it while the dialog is
    // still using it.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    TDialogoLote d(w, QSize(1100, 700));
    // Stays false when opening fails or the batch is not found, and then the dialog is never
    // shown.
    bool ok = false;
    ui::guarded(nullptr, [&] {
        w->Abre();
        ok = situa(*w, lote);
        // Runs before the dialog appears, so a recipient added by it is already in the grid when
        // the user sees the window. An empty function means that there is nothing to do first.
        if (ok && antes)
            antes(*w);
    });
    if (!ok)
        return;
    w->EditTitulo->setFocus();
    ui::EjecutaModal(d);
}

// Registered while the program's statics are being set up; the action opens the window without
// asking for a particular batch.
RegistroAccion regAccion("ActionCorrespondencia", [](TAnfitrion &) { VentanaCorrespondencia(0); });

// The current record of another window into a batch chosen from the pick list.
void incluye(int cliente, int poliza, int recibo, int siniestro)
{
    // 0 means that no batch was chosen, and nothing is added.
    const int lote = SeleccionaCorrespondencia(0);
    if (lote != 0)
        IncluyeCorrespondenciaModal(lote, cliente, poliza, recibo, siniestro);
}

// A constant whose only purpose is to run this lambda at program start. The services are matched
// by position, so their order has to follow the structure's.
const bool regServicios = [] {
    // The report windows take their results to a new or pending batch.
    ServiciosCorrespondencia::registra(
        {SeleccionaIncCorrespondencia,
         [](int lote, int cliente, int poliza, int recibo, int siniestro) {
             // Wrapped in a lambda to drop the new row's code, which this service does not answer.
             AnadeClienteCorrespondencia(lote, cliente, poliza, recibo, siniestro);
         },
         AbreCorrespondenciaModal, SeleccionaCorrespondencia, IncluyeCorrespondenciaModal});
    // A claim goes in with its holder and policy.
    RegistraAbridorRegistro(QStringLiteral("CorrespondenciaSiniestro"), [](int siniestro) {
        // The holder of the claim becomes the recipient. A claim that no longer exists gives no
        // row, and the pick list is not even shown.
        const db::ResultSet rs = DApp->Base().select(
            QStringLiteral("SELECT Tomador, Poliza FROM Siniestr WHERE Codigo = :c"),
            {{QStringLiteral("c"), siniestro}});
        if (!rs.rows.isEmpty())
            incluye(rs.rows[0].value(0).toInt(), rs.rows[0].value(1).toInt(), 0, siniestro);
    });
    return true;
}();

// A receipt goes in with its holder and policy.
RegistroServicioRecibo regRecibo("ActionCorrespondencia", [](TFormRecibo &f) {
    // The receipt window may have no dataset yet, a closed one or no receipt, and then there is
    // nothing to include.
    if (!f.Mas || !f.Mas->Active() || f.Mas->IsEmpty())
        return;
    // The arguments go as client, policy, receipt and claim; the last is 0 as no claim is
    // involved.
    incluye(f.Mas->FieldByName(QStringLiteral("Tomador")).AsInteger(),
            f.Mas->FieldByName(QStringLiteral("Poliza")).AsInteger(),
            f.Mas->FieldByName(QStringLiteral("Codigo")).AsInteger(), 0);
});

} // namespace

void VentanaCorrespondencia(int lote)
{
    // Without a host window there is nowhere to open this one, so the call does nothing.
    if (!AnfitrionActual())
        return;
    TFormCorrespondencia *f = AnfitrionActual()->AbreUnica(FormCorrespondencia, [] {
        auto *w = new TFormCorrespondencia;
        // Guarded here so that an error while opening is reported and the window is still returned
        // to the host.
        ui::guarded(w, [&] { w->Abre(); });
        return w;
    });
    if (!f)
        return;
    // The window is closed again when the batch does not exist, after the message given by situa.
    if (!situa(*f, lote)) {
        f->close();
        return;
    }
    f->EditTitulo->setFocus();
}

void AbreCorrespondenciaModal(int lote)
{
    modal(lote, {});
}

void IncluyeCorrespondenciaModal(int lote, int cliente, int poliza, int recibo, int siniestro)
{
    // Runs once the window stands on the batch, so IncluyeCliente takes lote from Codigo(). With
    // lote 0 the recipient would go to whichever batch Abre left current.
    modal(lote,
          [=](TFormCorrespondencia &w) { w.IncluyeCliente(cliente, poliza, recibo, siniestro); });
}
