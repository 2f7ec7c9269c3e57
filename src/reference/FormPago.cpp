/*
 * Maintains the Pago table in one window where the record fields, the search box and the grid
 * share a single dataset, so moving in the grid changes the record shown. Changes are posted
 * through guarda(), and PreguntaGuardar() runs before the window opens another record, starts a
 * new one, enters the search box or closes. Hooks on the dataset check the user's rights, assign
 * the code and remember whether the current row was inserted here. VentanaFormasPago() creates the
 * window or brings back the one that exists.
 */
#include "reference/FormPago.h"

#include "core/Acciones.h"
#include "core/Ayuda.h"
#include "core/DApp.h"
#include "core/Permisos.h"
#include "core/Registros.h"
#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/HourglassGuard.h"
#include "platform/ui/MdiHelpers.h"
#include "ui/FormRegistro.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

// A QPointer resets itself when the window is deleted, so VentanaFormasPago() can test it after a
// close without keeping a dangling address.
QPointer<TFormPago> FormPago;

namespace {

constexpr int kArea = 7;

struct Relacion
{
    const char *tabla, *etiqueta;
};
// Every table whose Pago names a method.
const Relacion kRelaciones[] = {
    {"Cliente", "· Clientes."},
    {"Subagent", "· Sub/agentes y cobradores."},
    {"Compania", "· Compañías."},
    {"Perito", "· Peritos."},
    {"CiaLiq", "· Liquidaciones compañías."},
    {"SubLiq", "· Liquidaciones sub/agentes y cobradores."},
    {"ProLiq", "· Liquidaciones proveedores."},
};

} // namespace

TFormPago::TFormPago(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FormPago"));
    setWindowTitle(QStringLiteral("Formas de pago"));
    setAttribute(Qt::WA_DeleteOnClose);
    // PagTabla owns the table; Pag is a plain shortcut to it and must not be deleted.
    PagTabla = std::make_unique<db::Table>(&DApp->Base(), QStringLiteral("Pago"));
    Pag = PagTabla.get();
    dsPag = new db::DataSource(Pag, this);

    auto *raiz = new QVBoxLayout(this);
    auto *ficha = new QGridLayout;
    DBEditCodigo = new ui::DBEdit(dsPag, QStringLiteral("Codigo"), this);
    // The code is assigned in BeforePost, so the box only displays it and is skipped by the Tab
    // key.
    DBEditCodigo->setFieldReadOnly(true);
    DBEditCodigo->setFocusPolicy(Qt::NoFocus);
    DBEditCodigo->setMaximumWidth(70);
    DBEditForma = new ui::DBEdit(dsPag, QStringLiteral("Forma"), this);
    DBEditForma->setObjectName(QStringLiteral("DBEditForma"));
    auto *lCodigo = new QLabel(QStringLiteral("Nº Pag."), this);
    auto *lForma = new QLabel(QStringLiteral("Forma de pago"), this);
    lForma->setBuddy(DBEditForma);
    ficha->addWidget(lCodigo, 0, 0);
    ficha->addWidget(DBEditCodigo, 1, 0);
    ficha->addWidget(lForma, 0, 1);
    ficha->addWidget(DBEditForma, 1, 1);
    ficha->setColumnStretch(1, 1);
    raiz->addLayout(ficha);
    DBMemoDescripcion = new ui::DBMemo(dsPag, QStringLiteral("Descripcion"), this);
    DBMemoDescripcion->setMaximumHeight(60);
    raiz->addWidget(DBMemoDescripcion);

    auto *busca = new QHBoxLayout;
    auto *lBusca = new QLabel(QStringLiteral("&Buscar"), this);
    EditBusca = new QLineEdit(this);
    EditBusca->setObjectName(QStringLiteral("EditBusca"));
    lBusca->setBuddy(EditBusca);
    busca->addWidget(lBusca);
    busca->addWidget(EditBusca, 1);
    raiz->addLayout(busca);

    DBGridPag = new ui::DBGrid(dsPag, this);
    DBGridPag->setObjectName(QStringLiteral("DBGridPag"));
    DBGridPag->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridPag->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridPag->setColumns({{QStringLiteral("Codigo"), QStringLiteral("Nº Pag."), 50},
                           {QStringLiteral("Forma"), QStringLiteral("Forma de pago"), 166}});
    raiz->addWidget(DBGridPag, 1);

    auto *botones = new QHBoxLayout;
    // Creates a button, connects its click and appends it to the row, so the order of the calls
    // below is the order on screen.
    auto boton = [&](const QString &texto, const QString &pista, std::function<void()> f) {
        auto *b = new QPushButton(texto, this);
        b->setToolTip(pista);
        connect(b, &QPushButton::clicked, this, std::move(f));
        botones->addWidget(b);
        return b;
    };
    BitBtnCerrar = boton(QStringLiteral("&Cerrar"), QString(), [this] {
        // Inside an MDI area the frame is what has to close, or it would stay behind empty.
        // QMdiSubWindow passes the close on to this widget, so closeEvent() can still refuse it.
        if (QMdiSubWindow *s = ui::mdiSubWindowOf(this))
            s->close();
        else
            close();
    });
    BitBtnNuevo = boton(QStringLiteral("&Nuev."), QString(), [this] { BitBtnNuevoClick(); });
    BitBtnArchivar =
        boton(QStringLiteral("&Arch."), QStringLiteral("Archivar"), [this] { Archivar(); });
    BitBtnEliminar = boton(QStringLiteral("&Elimin."), QString(), [this] { Eliminar(); });
    BitBtnAyuda = boton(QStringLiteral("A&yud."), QStringLiteral("Ayuda"),
                        [this] { AbreAyuda(this, QStringLiteral("10400")); });
    raiz->addLayout(botones);

    // Throwing db::Abort from a Before hook stops the operation. Within this area the window tests
    // right 1 to insert, 2 to edit and 3 to delete.
    Pag->BeforeInsert = [](db::Dataset &) {
        if (!Autorizado(kArea, 1))
            throw db::Abort{};
    };
    // A user who may insert but not edit can still correct the row just added: m_insertadoAqui
    // waives the edit right until the cursor moves or an edit is cancelled.
    Pag->BeforeEdit = [this](db::Dataset &) {
        if (!m_insertadoAqui && !Autorizado(kArea, 2))
            throw db::Abort{};
    };
    // Zero marks a code not assigned yet; BeforePost replaces a value below 1 on an inserted row.
    Pag->OnNewRecord = [](db::Dataset &ds) {
        ds.FieldByName(QStringLiteral("Codigo")).SetAsInteger(0);
    };
    // The state has to be noted before the post, because afterwards the dataset has left Insert
    // and AfterPost could not tell a new row from an edited one. The number is also requested only
    // now, so a new row that is abandoned never asks for one.
    Pag->BeforePost = [this](db::Dataset &ds) {
        m_insertando = ds.State() == db::DatasetState::Insert;
        db::Field &c = ds.FieldByName(QStringLiteral("Codigo"));
        if (m_insertando && c.AsInteger() < 1)
            c.SetAsInteger(SiguienteCodigo(QStringLiteral("Pago"), QStringLiteral("Codigo")));
    };
    Pag->AfterPost = [this](db::Dataset &) {
        if (m_insertando)
            m_insertadoAqui = true;
    };
    Pag->AfterCancel = [this](db::Dataset &) { m_insertadoAqui = false; };
    Pag->AfterScroll = [this](db::Dataset &) { m_insertadoAqui = false; };
    connect(dsPag, &db::DataSource::stateChanged, this, [this] { cambioEstado(); });
    // textEdited reacts to typing and not to setText(). The search is skipped during an edit
    // because moving the cursor would leave the unsaved row, and it relies on the Forma index
    // chosen below.
    connect(EditBusca, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (t.isEmpty() || Pag->Editing())
            return;
        ui::guarded(this, [&] { Pag->FindNearest({t}); });
    });
    EditBusca->installEventFilter(this);

    Pag->SetIndexFieldNames(QStringLiteral("Forma"));
    Pag->Open();
}

// Discards an edit that is still pending without asking, then closes the table; the question to
// the user belongs to closeEvent(), which comes earlier and can still keep the window open.
TFormPago::~TFormPago()
{
    if (Pag->Active()) {
        if (Pag->Editing())
            Pag->Cancel();
        Pag->Close();
    }
}

void TFormPago::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Only the first show positions the cursor. Later ones, such as restoring a minimised window,
    // must keep the user's row.
    if (m_mostrado)
        return;
    m_mostrado = true;
    ui::guarded(this, [&] {
        // An empty table goes straight to a new row, since there is nothing to browse.
        if (Pag->IsEmpty())
            BitBtnNuevoClick();
        else
            Pag->First();
    });
    DBEditForma->setFocus();
}

// Locks the grid while a row is being edited, so that a click on another row cannot move the
// cursor away from unsaved changes.
void TFormPago::cambioEstado()
{
    DBGridPag->setEnabled(!Pag->Editing());
}

bool TFormPago::eventFilter(QObject *o, QEvent *e)
{
    // Entering the search box during an edit first settles that edit. If it stays unsettled, the
    // focus goes to the save button through a queued call, because a change made inside the
    // FocusIn event would clash with the focus change still in progress.
    if (o == EditBusca && e->type() == QEvent::FocusIn && Pag->Editing()) {
        if (!PreguntaGuardar())
            QMetaObject::invokeMethod(BitBtnArchivar, "setFocus", Qt::QueuedConnection);
    }
    return QWidget::eventFilter(o, e);
}

// Having nothing to save counts as success. updateRecord comes before the post so that the bound
// controls can hand over text not yet in the row. Only an insert goes through GuardaConCodigo,
// which receives the post as a callback, as an existing row keeps its code.
bool TFormPago::guarda()
{
    if (!Pag->Editing())
        return true;
    return ui::guarded(this, [&] {
        emit dsPag->updateRecord();
        if (Pag->State() == db::DatasetState::Insert)
            GuardaConCodigo(*Pag, QStringLiteral("Pago"), QStringLiteral("Codigo"),
                            [&] { Pag->Post(); });
        else
            Pag->Post();
    });
}

bool TFormPago::PreguntaGuardar()
{
    // The leading :: selects the free function; without it the name would resolve to this method,
    // which takes no arguments.
    return ::PreguntaGuardar(
        *Pag, this, [this] { return guarda(); },
        [this] { ui::guarded(this, [&] { Pag->Cancel(); }); });
}

bool TFormPago::Abrir(int codigo)
{
    if (!PreguntaGuardar())
        return false;
    // FindKey searches by the current index, hence the switch to Codigo and back to Forma, the
    // order the list and the search need. The code reached is read in between and located again
    // after the switch. An empty table gives 0 and skips that step; a code without a row leaves
    // the cursor on whatever row FindKey left it, and the method still returns true.
    return ui::guarded(this, [&] {
        Pag->SetIndexFieldNames(QStringLiteral("Codigo"));
        Pag->FindKey({codigo});
        const int actual =
            Pag->IsEmpty() ? 0 : Pag->FieldByName(QStringLiteral("Codigo")).AsInteger();
        Pag->SetIndexFieldNames(QStringLiteral("Forma"));
        if (actual != 0)
            Pag->Locate(QStringLiteral("Codigo"), actual);
    });
}

void TFormPago::BitBtnNuevoClick()
{
    if (!PreguntaGuardar())
        return;
    ui::guarded(this, [&] { Pag->Insert(); });
    DBEditForma->setFocus();
}

bool TFormPago::Archivar()
{
    if (!guarda())
        return false;
    ui::info(QStringLiteral("Forma de pago archivada."), this);
    return true;
}

bool TFormPago::Eliminar()
{
    // A row that was never posted is simply cancelled: it needs no delete right, no check of
    // related tables and no confirmation.
    if (Pag->State() == db::DatasetState::Insert) {
        ui::guarded(this, [&] { Pag->Cancel(); });
        return true;
    }
    if (Pag->IsEmpty() || !Autorizado(kArea, 3))
        return false;
    QString lineas;
    {
        // The guard lives only in this inner block, so it is released before the dialogs below
        // open.
        ui::HourglassGuard reloj;
        const int codigo = Pag->FieldByName(QStringLiteral("Codigo")).AsInteger();
        // Goes through the whole list instead of stopping at the first match, so the user sees
        // each kind of related record at once. If a query fails the deletion stops, since the
        // relations are then unknown.
        if (!ui::guarded(this, [&] {
                for (const Relacion &r : kRelaciones)
                    if (ExisteRegistro(QString::fromLatin1(r.tabla), QStringLiteral("Pago"),
                                       codigo))
                        lineas += QStringLiteral("\r\t") + QString::fromUtf8(r.etiqueta);
            }))
            return false;
    }
    if (!lineas.isEmpty()) {
        ui::error(QStringLiteral("Operación cancelada. La forma de pago seleccionada está "
                                 "relacionada con registros en:\r") +
                      lineas + QStringLiteral("\r\rPara eliminar el registro seleccionado, ") +
                      QStringLiteral("tendrá que eliminar primero los registros relacionados."),
                  this);
        return false;
    }
    if (!ui::confirm(QStringLiteral("¿Eliminar Ficha?"), this))
        return false;
    if (!ui::guarded(this, [&] {
            Pag->CheckBrowseMode();
            Pag->Delete();
        }))
        return false;
    ui::info(QStringLiteral("Ficha eliminada."), this);
    return true;
}

void TFormPago::closeEvent(QCloseEvent *e)
{
    // Ignoring the event keeps the window open with its edit intact.
    if (!PreguntaGuardar()) {
        e->ignore();
        return;
    }
    e->accept();
}

TFormPago *VentanaFormasPago()
{
    if (FormPago) {
        // Within the MDI area the state to restore is that of the frame, not of the form inside
        // it.
        if (QMdiSubWindow *s = ui::mdiSubWindowOf(FormPago)) {
            s->showNormal();
            ui::bringToFront(s);
        } else {
            FormPago->showNormal();
            FormPago->raise();
        }
        return FormPago;
    }
    auto *f = new TFormPago;
    FormPago = f;
    if (QMdiArea *area = AreaMdi()) {
        QMdiSubWindow *s = area->addSubWindow(f);
        // Closing deletes the frame and with it the form it holds, which empties FormPago and lets
        // the next call create a new window.
        s->setAttribute(Qt::WA_DeleteOnClose);
        s->setObjectName(f->objectName());
        s->setWindowTitle(f->windowTitle());
        // Room for a few rows of the list, at the corner.
        ui::showNewMdiChild(
            area, s, [] { return QSize(345, 360); }, true);
    } else {
        f->resize(345, 360);
        f->show();
    }
    return f;
}

namespace {
RegistroAccion regAccion("ActionForma", [](TAnfitrion &) { VentanaFormasPago(); });
} // namespace
