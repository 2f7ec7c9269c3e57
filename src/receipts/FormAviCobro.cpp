/*
 * Runs the window of payment notices: a header edited through the dataset Mas, and its receipt
 * rows in AviCobDe, which are changed directly in the database and shown in GridRecibos. After a
 * move, a save or a change of rows, cargaRecibos reads the grid again, so the grid holds no
 * unsaved data. Rows refer to their notice by number, so Selecciona and Incluir settle pending
 * header edits before they add any. The flag m_recienCreado lets a user go on changing a notice
 * just created without the change permission, until they leave it.
 */
#include "FormAviCobro.h"

#include "core/Acciones.h"
#include "core/Anfitrion.h"
#include "core/Ayuda.h"
#include "core/DApp.h"
#include "core/Fechas.h"
#include "core/Permisos.h"
#include "core/Registros.h"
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
#include "policies/FormPoliza.h"
#include "receipts/AvisoCobro.h"
#include "receipts/FormAviCobSeleccion.h"
#include "receipts/QRAviCob.h"
#include "ui/DespachoTablas.h"
#include "ui/FormLisBusca.h"
#include "ui/ListaCabeceras.h"

#include <QCloseEvent>
#include <QComboBox>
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

QPointer<TFormAviCobro> FormAviCobro;

namespace {

// Permission area of the notices. The number passed with it to Autorizado is 1 to create, 2 to
// change, 3 to delete, 4 to print and 5 to send.
constexpr int kArea = 65;

QString campo(const char *n)
{
    return QString::fromLatin1(n);
}

QString texto(const char *s)
{
    return QString::fromUtf8(s);
}

} // namespace

TFormAviCobro::TFormAviCobro(QWidget *parent)
    : TFormLote(QStringLiteral("FormAviCobro"), QStringLiteral("Avisos de cobro"),
                QStringLiteral("AviCob"), parent)
{
    // The window sets the global pointer itself, so it is in place before construye runs.
    FormAviCobro = this;
    construye();
}

void TFormAviCobro::construye()
{
    // Dates and titles can repeat, so those two searches add Codigo as a second column.
    ConstruyeBusqueda(QStringLiteral("&Buscar"),
                      {{texto("Nº Aviso"), QStringLiteral("Codigo")},
                       {QStringLiteral("Fecha"), QStringLiteral("Fecha;Codigo")},
                       {texto("Título"), QStringLiteral("Titulo;Codigo")}});

    QVBoxLayout *vf = ConstruyeFichaTitulada(
        *this, texto("Nº Avis."), {QStringLiteral("P"), QStringLiteral("E")},
        QStringLiteral("(P) Pendiente o (E) Enviado"), QStringLiteral("&Lista Recibos"), 5);
    QWidget *ficha = PaginaFicha;
    QLabel *lr = LabelFilas;
    // The 12 columns have to match the labels below and the column numbers that cargaRecibos
    // fills.
    GridRecibos = new QTableWidget(0, 12);
    // As the label's buddy, the grid gets the focus when the label's shortcut is pressed.
    lr->setBuddy(GridRecibos);
    GridRecibos->setHorizontalHeaderLabels(
        {texto("Nº Rec."), texto("Póliza Nº"), QStringLiteral("Apellidos"),
         QStringLiteral("Nombre"), QStringLiteral("Nif"), QStringLiteral("Matr./Ref."),
         QStringLiteral("Riesgo"), QStringLiteral("Via"), texto("Direccion"),
         QStringLiteral("Postal"), QStringLiteral("Poblacion"), QStringLiteral("Provincia")});
    for (QTableWidget *t : {GridRecibos}) {
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        t->setSelectionBehavior(QAbstractItemView::SelectRows);
        t->setSelectionMode(QAbstractItemView::SingleSelection);
        t->verticalHeader()->hide();
    }
    GridRecibos->setContextMenuPolicy(Qt::CustomContextMenu);
    vf->addWidget(GridRecibos, 1);
    Paginas->addTab(ficha, QStringLiteral("&Ficha"));

    MenuRecibos = new QMenu(this);
    auto item = [this](const QString &t, auto f) {
        QAction *a = MenuRecibos->addAction(t);
        // Each menu action runs inside guarded, so an exception is dealt with there and does not
        // travel through Qt's signal handling. The callable is copied into the connection because
        // item returns before it is used.
        connect(a, &QAction::triggered, this, [this, f] { ui::guarded(this, [&] { f(); }); });
        return a;
    };
    item(texto("&Selección"), [this] { Selecciona(); });
    item(QStringLiteral("&Incluir"), [this] { Incluir(); });
    item(QStringLiteral("&Excluir"), [this] { Excluir(); });
    item(QStringLiteral("Excluir &Todos"), [this] { ExcluirTodos(); });
    MenuRecibos->addSeparator();
    // Goes from the code of a notice row, which is what FilaActual gives, to the number of its
    // receipt.
    auto reciboDe = [](int fila) {
        return LeeEntero(QStringLiteral("AviCobDe"), campo("Codigo"), fila, campo("Recibo"));
    };
    QAction *recibo = item(QStringLiteral("&Recibo"), [this, reciboDe] {
        const int fila = FilaActual();
        if (fila == 0)
            ui::error(QStringLiteral("No se han encontrado Recibos."), this);
        else
            DespachoTablas::Abre(MarcoLookup::Linea, QStringLiteral("Recibo"), reciboDe(fila));
    });
    // Decided once, when the window is built. The policy entry works differently: it stays visible
    // and tests its permission on each use.
    recibo->setVisible(TienePermiso(35, 0) &&
                       DespachoTablas::TieneAbrir(MarcoLookup::Linea, QStringLiteral("Recibo")));
    item(texto("&Póliza"), [this, reciboDe] {
        const int fila = FilaActual();
        if (fila == 0) {
            ui::error(texto("No se han encontrado Pólizas."), this);
            return;
        }
        if (!TienePermiso(22, 0)) {
            ui::error(texto("No autorizado a realizar esta operación"), this);
            return;
        }
        // Follows two links: from the notice row to its receipt, and from the receipt to its
        // policy.
        AbrePolizaModal(
            LeeEntero(QStringLiteral("Recibo"), campo("Codigo"), reciboDe(fila), campo("Poliza")));
    });
    // The position arrives in the coordinates of the grid's viewport, so the viewport has to do
    // the conversion; the grid's own would be off by its headers.
    connect(GridRecibos, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        MenuRecibos->popup(GridRecibos->viewport()->mapToGlobal(p));
    });

    auto *lista = new QWidget;
    auto *vl = new QVBoxLayout(lista);
    vl->addWidget(GridLista = ConstruyeLista(texto("Nº Avis.")), 1);
    Paginas->addTab(lista, QStringLiteral("&Lista"));

    ConstruyeBotones();
    BAyuda = Boton(QStringLiteral("A&yud."), QStringLiteral("Ayuda"),
                   [this] { AbreAyuda(this, QStringLiteral("51000")); });
    BNuevo = Boton(QStringLiteral("&Nuev."), QStringLiteral("Nuevo aviso"), [this] {
        if (PreguntaGuardar() && Autorizado(kArea, 1))
            Nuevo();
    });
    BArchivar = Boton(QStringLiteral("&Arch."), QStringLiteral("Archivar aviso"), [this] {
        if (Guardar())
            ui::info(QStringLiteral("Aviso de cobro archivado."), this);
    });
    BEliminar = Boton(QStringLiteral("&Elimin."), QStringLiteral("Eliminar aviso"), [this] {
        if (Autorizado(kArea, 3))
            Eliminar();
    });
    // Codigo is tested after PreguntaGuardar because a new notice may get its number from that
    // save.
    BImprimir = Boton(QStringLiteral("&Impr."), QStringLiteral("Imprimir"), [this] {
        if (Autorizado(kArea, 4) && PreguntaGuardar() && Codigo() != 0)
            ImprimeAvisoCobro(Codigo());
    });
    // One merged document per row of the notice ("Enviar a todos" takes the notice's rows).
    BEnviar = Boton(QStringLiteral("En&v."), QStringLiteral("Enviar documento/s"), [this] {
        if (Autorizado(kArea, 5) && PreguntaGuardar() && Codigo() != 0)
            EnviarDocumentoCombinado(14, FilaActual(), QStringLiteral("Aviso=%1").arg(Codigo()),
                                     this);
    });
    ConstruyeNavegacion(12);

    NuevaCabeceraTitulada(QStringLiteral("P"));
    // The just-created grace ends when the user leaves the notice.
    Mas->AfterScroll = [this](db::Dataset &) {
        m_recienCreado = false;
        despuesDeMover();
    };
    // Cancelling also ends the grace. The rows are read again because leaving an insert can put
    // another notice in view.
    Mas->AfterCancel = [this](db::Dataset &) {
        m_recienCreado = false;
        despuesDeMover();
    };
    FechaConEnter(EditFecha);
    resize(900, 620);
}

// Opens on the first notice, or starts a new one when the table is empty and the user may create
// it. The last call fills the grid even if no scroll event came.
void TFormAviCobro::Abre()
{
    Mas->Open();
    if (Mas->IsEmpty()) {
        if (Autorizado(kArea, 1))
            Nuevo();
    } else {
        Mas->First();
    }
    despuesDeMover();
}

// Opens the table if needed and goes to the given notice. When it does not exist, it returns false
// without reloading the rows.
bool TFormAviCobro::Posiciona(int aviso)
{
    if (!Mas->Active())
        Mas->Open();
    if (!Mas->Locate(campo("Codigo"), aviso))
        return false;
    despuesDeMover();
    return true;
}

int TFormAviCobro::FilaActual() const
{
    const int row = GridRecibos->currentRow();
    if (GridRecibos->rowCount() == 0)
        return 0;
    // Returns the code of the AviCobDe row, kept as hidden data in the first cell by cargaRecibos,
    // and not the receipt number shown there. With no current row the first one is used, so 0
    // means an empty grid.
    return GridRecibos->item(row < 0 ? 0 : row, 0)->data(Qt::UserRole).toInt();
}

void TFormAviCobro::Nuevo()
{
    if (!Mas->Active())
        Mas->Open();
    Mas->Insert();
    // The title is on the first page, so that page has to be in front before the title takes the
    // focus.
    Paginas->setCurrentIndex(0);
    EditTitulo->setFocus();
    despuesDeMover();
}

bool TFormAviCobro::puedeCambiar()
{
    // The flag is tested first, so a notice just created does not reach the permission test.
    return m_recienCreado || Autorizado(kArea, 2);
}

// Returns true when nothing is left to save, which includes having had no edit in progress.
bool TFormAviCobro::Guardar()
{
    if (!Mas->Active() || !Mas->Editing())
        return true;
    // Has the bound controls hand over their contents first, so that text still being typed is
    // part of what is posted.
    emit dsMas->updateRecord();
    // Read before the Post, which ends the insert state.
    const bool nuevo = Mas->State() == db::DatasetState::Insert;
    // An insert is not tested here, because the callers of Nuevo in this window have already asked
    // for permission 1.
    if (!nuevo && !puedeCambiar())
        return false;
    const bool ok = ui::guarded(this, [&] {
        if (nuevo)
            GuardaConCodigo(*Mas, QStringLiteral("AviCob"), campo("Codigo"), [&] { Mas->Post(); });
        else
            Mas->Post();
    });
    // Set after the Post and not before, because the AfterScroll handler would clear it if posting
    // moved the record.
    if (ok && nuevo)
        m_recienCreado = true;
    despuesDeMover();
    return ok && !Mas->Editing();
}

bool TFormAviCobro::Eliminar()
{
    if (!Mas->Active() || Mas->IsEmpty())
        return false;
    // A notice never saved has nothing to delete: the insert is cancelled, and the result is false
    // because no record was removed.
    if (Mas->State() == db::DatasetState::Insert) {
        Mas->Cancel();
        return false;
    }
    if (!PreguntaEliminar(texto("¿Eliminar Aviso?")))
        return false;
    // Pending edits are dropped first, so the dataset is not in the middle of an edit when the
    // record disappears and Refresh runs.
    if (Mas->Editing())
        Mas->Cancel();
    EliminaAviso(DApp->Base(), Codigo());
    // EliminaAviso works on the database and not through Mas, so the dataset has to be read again
    // to lose the deleted notice.
    Mas->Refresh();
    despuesDeMover();
    ui::info(QStringLiteral("Aviso eliminado."), this);
    return true;
}

void TFormAviCobro::Selecciona()
{
    // Saving comes before the number is read, since the rows to be added need a stored notice. The
    // last test stops the action if the header is still being edited after the question.
    if (!puedeCambiar() || !PreguntaGuardar() || Mas->Editing())
        return;
    const int aviso = Codigo();
    if (aviso == 0)
        return;
    const CondicionSeleccion c = SeleccionaRecibosAviso(this);
    // An empty condition means the dialog was closed without accepting, so no rows are added and
    // no message is shown.
    if (c.vacia())
        return;
    const int n = AnadeRecibosAviso(DApp->Base(), aviso, c);
    cargaRecibos();
    if (n == 0)
        ui::error(QStringLiteral("No se han encontrado Recibos."), this);
    else
        ui::info(QStringLiteral("Avisos seleccionados."), this);
}

void TFormAviCobro::Incluir(int recibo)
{
    if (!puedeCambiar() || !PreguntaGuardar() || Mas->Editing())
        return;
    const int aviso = Codigo();
    if (aviso == 0)
        return;
    // Callers may name the receipt; with 0 the user picks one, and a second 0 means that none was
    // picked.
    if (recibo == 0)
        recibo = SeleccionaRecibo(0);
    if (recibo == 0)
        return;
    IncluyeReciboAviso(DApp->Base(), aviso, recibo);
    cargaRecibos();
}

void TFormAviCobro::Excluir()
{
    if (!puedeCambiar())
        return;
    const int fila = FilaActual();
    // Without rows the question is not asked. The delete uses the row's own code, so other rows
    // for the same receipt would stay.
    if (fila == 0 || !ui::confirm(texto("¿Eliminar?"), this))
        return;
    DApp->Base().exec(QStringLiteral("DELETE FROM AviCobDe WHERE Codigo = :c"),
                      {{QStringLiteral(":c"), fila}});
    cargaRecibos();
}

void TFormAviCobro::ExcluirTodos()
{
    if (!puedeCambiar())
        return;
    if (Codigo() == 0 || !ui::confirm(texto("¿Eliminar todos?"), this))
        return;
    // Deletes by notice number, so the rows go but the notice itself stays.
    DApp->Base().exec(QStringLiteral("DELETE FROM AviCobDe WHERE Aviso = :a"),
                      {{QStringLiteral(":a"), Codigo()}});
    cargaRecibos();
}

void TFormAviCobro::despuesDeMover()
{
    cargaRecibos();
}

void TFormAviCobro::cargaRecibos()
{
    // Names and addresses come from the notice row itself, not from the client. The outer joins
    // keep a row visible when its receipt or policy no longer exists; its policy columns are then
    // blank.
    const db::ResultSet rs = DApp->Base().select(
        QStringLiteral("SELECT d.Codigo, d.Recibo, p.Poliza, d.Apellidos, d.Nombre, d.Nif, "
                       "p.MatRef, p.Riesgo1, d.Via, d.Direccion, d.Postal, d.Poblacion, "
                       "d.Provincia FROM AviCobDe d "
                       "LEFT OUTER JOIN Recibo r ON r.Codigo = d.Recibo "
                       "LEFT OUTER JOIN Poliza p ON p.Codigo = r.Poliza "
                       "WHERE d.Aviso = :a ORDER BY d.Codigo"),
        {{QStringLiteral(":a"), Codigo()}});
    GridRecibos->setRowCount(rs.rows.size());
    for (int i = 0; i < rs.rows.size(); ++i) {
        const auto &f = rs.rows[i];
        auto *c0 = CeldaTexto(f.value(1).toString(), true);
        // FilaActual reads this hidden code, which Excluir and the menu actions depend on.
        c0->setData(Qt::UserRole, f.value(0).toInt());
        GridRecibos->setItem(i, 0, c0);
        // Field 0 is the hidden code and field 1 is already in column 0, so field k goes to column
        // k - 1: Poliza, field 2, to column 1, and Provincia, field 12, to column 11.
        for (int k = 2; k < 13; ++k)
            GridRecibos->setItem(i, k - 1, CeldaTexto(f.value(k).toString()));
    }
    GridRecibos->resizeColumnsToContents();
    // A current row that survived the reload is kept; otherwise the first is selected.
    if (GridRecibos->rowCount() > 0 && GridRecibos->currentRow() < 0)
        GridRecibos->selectRow(0);
    LabelNumero->setText(TextoNumeroRecibos(GridRecibos->rowCount()));
}

namespace {
RegistroAccion regAccion("ActionAviso", [](TAnfitrion &) { VentanaAvisosCobro(); });
} // namespace

void VentanaAvisosCobro()
{
    if (!AnfitrionActual())
        return;
    TFormAviCobro *f = AnfitrionActual()->AbreUnica(FormAviCobro, [] {
        auto *w = new TFormAviCobro;
        // A failure while opening the table is handled by guarded, and the window is still
        // returned.
        ui::guarded(w, [&] { w->Abre(); });
        return w;
    });
    if (f)
        f->EditTitulo->setFocus();
}
