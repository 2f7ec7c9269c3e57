/*
 * Shows the rows of RegCom in a grid and, beside it, the details and stored documents of the
 * current one. Scrolling the main query calls Movido, which fills the labels, decides which
 * actions are offered and reopens the document query for the row's NDoc. Abre does the first
 * reading; Relee reads again after a deletion or when the window is activated, and goes back to
 * the same row. The widget runs either as the single hosted window, kept in FormRegComunicar, or
 * inside a modal dialog that ends when the widget emits cerrado.
 */
#include "FormRegComunicar.h"

#include "clients/FormVenCliGestion.h"
#include "core/Acciones.h"
#include "core/Anfitrion.h"
#include "core/Ayuda.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/DocumentoRegCom.h"
#include "core/Permisos.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/sys/Paths.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/Modal.h"
#include "ui/FormRegistro.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// A QPointer goes back to null when its window is destroyed, so VentanaRegComunicar can tell a
// first opening from a reuse. The modal registers are not kept here.
QPointer<TFormRegComunicar> FormRegComunicar;

namespace {

// The area Eliminar passes to Autorizado, together with action 3.
constexpr int kArea = 67;

} // namespace

// Gives the grid its text through the OnGetText hook set in the constructor. Code 3 is also the
// one Movido tests to show BitBtnAbrir, so both places must agree on it.
QString TextoMedioComunicado(int medio)
{
    switch (medio) {
    case 1:
        return QStringLiteral("Impresora");
    case 2:
        return QStringLiteral("Fax");
    case 3:
        return QStringLiteral("Correo e");
    case 4:
        return QStringLiteral("Parlex SMS");
    default:
        return {};
    }
}

QString TextoTipoComunicado(int tipo)
{
    switch (tipo) {
    case 1:
        return QStringLiteral("Informe");
    case 2:
        return QStringLiteral("Documento");
    case 3:
        return QStringLiteral("Mensaje");
    default:
        return {};
    }
}

QString TextoEstadoComunicado(const QString &estado)
{
    if (estado == QLatin1String("P"))
        return QStringLiteral("Pendiente");
    if (estado == QLatin1String("T"))
        return QStringLiteral("Correcto");
    if (estado == QLatin1String("E"))
        return QStringLiteral("Error");
    return {};
}

// The number is padded to eight digits but never cut: 12 with ".eml" gives "00000012.eml", and
// 123456789 keeps its nine digits. The extension must bring its own dot.
QString FicheroRegCom(int numero, const QString &extension)
{
    return sys::joinPath(DirRegCom,
                         QStringLiteral("%1").arg(numero, 8, 10, QLatin1Char('0')) + extension);
}

TFormRegComunicar::TFormRegComunicar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FormRegComunicar"));
    setWindowTitle(QStringLiteral("Registro comunicaciones"));
    resize(1000, 600);

    db::Database *base = &DApp->Base();
    // The outer join keeps the rows whose user no longer exists, with an empty name. Hora,
    // Comentario and NDoc have no grid column, but Movido reads them by name and fails to fill the
    // panel if they leave the list.
    qRegCom = std::make_unique<db::Query>(
        base, QStringLiteral("SELECT r.Codigo, r.ES, r.Fecha, u.Nombre AS NombreUsuario, r.Medio, "
                             "r.Tipo, r.Destino, r.Estado, r.Asunto, r.Hora, r.Comentario, r.NDoc\n"
                             "FROM RegCom r\n"
                             "LEFT OUTER JOIN Usuario u ON u.Codigo = r.Usuario\n"
                             "ORDER BY r.Codigo"));
    qRegCom->SetLockRecords(false);
    // The documents of one register row. The parameter NDoc has no value yet: Movido sets it
    // before each opening.
    qRegComD = std::make_unique<db::Query>(
        base, QStringLiteral("SELECT NDoc, Tipo, Documento\nFROM RegComD\nWHERE NDoc = :NDoc\n"
                             "ORDER BY Codigo"));
    qRegComD->SetLockRecords(false);
    dsRegCom = new db::DataSource(qRegCom.get(), this);
    dsRegComD = new db::DataSource(qRegComD.get(), this);

    DBGridMas = new ui::DBGrid(dsRegCom);
    DBGridMas->setObjectName(QStringLiteral("DBGridMas"));
    DBGridMas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridMas->setColumns(
        {{QStringLiteral("Codigo"), QStringLiteral("Nº Registro"), 80},
         {QStringLiteral("ES"), QStringLiteral("E/S"), 35},
         {QStringLiteral("Fecha"), QStringLiteral("Fecha"), 80},
         {QStringLiteral("NombreUsuario"), QStringLiteral("Usuario"), 110},
         {QStringLiteral("Medio"), QStringLiteral("Medio"), 80, Qt::AlignLeft | Qt::AlignVCenter},
         {QStringLiteral("Tipo"), QStringLiteral("Tipo"), 80, Qt::AlignLeft | Qt::AlignVCenter},
         {QStringLiteral("Destino"), QStringLiteral("Destino"), 170},
         {QStringLiteral("Estado"), QStringLiteral("Estado"), 75},
         {QStringLiteral("Asunto"), QStringLiteral("Asunto"), 240}});

    auto *detalle = new QGroupBox(QStringLiteral("Comunicado"));
    auto *g = new QGridLayout(detalle);
    auto etiqueta = [](const char *nombre) {
        auto *l = new QLabel;
        l->setObjectName(QString::fromLatin1(nombre));
        // Lets the user select and copy the text, which a plain label would not allow.
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        l->setWordWrap(true);
        return l;
    };
    LabelHora = etiqueta("LabelHora");
    LabelDestino = etiqueta("LabelDestino");
    LabelAsunto = etiqueta("LabelAsunto");
    MemoComentario = new QPlainTextEdit;
    MemoComentario->setObjectName(QStringLiteral("MemoComentario"));
    MemoComentario->setReadOnly(true);
    g->addWidget(new QLabel(QStringLiteral("Hora")), 0, 0);
    g->addWidget(LabelHora, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Destino")), 1, 0);
    g->addWidget(LabelDestino, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Asunto")), 2, 0);
    g->addWidget(LabelAsunto, 2, 1);
    g->addWidget(MemoComentario, 3, 0, 1, 2);
    g->setColumnStretch(1, 1);

    auto *documentos = new QGroupBox(QStringLiteral("Documentos"));
    auto *dl = new QVBoxLayout(documentos);
    DBGridDoc = new ui::DBGrid(dsRegComD);
    DBGridDoc->setObjectName(QStringLiteral("DBGridDoc"));
    DBGridDoc->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridDoc->setColumns({{QStringLiteral("NDoc"), QStringLiteral("Nº documento"), 90},
                           {QStringLiteral("Tipo"), QStringLiteral("Tipo"), 140},
                           {QStringLiteral("Documento"), QStringLiteral("Documento"), 160}});
    // Four rows at a time.
    DBGridDoc->setFixedHeight(DBGridDoc->horizontalHeader()->sizeHint().height() +
                              4 * DBGridDoc->verticalHeader()->defaultSectionSize() + 4);
    // The href is only a trigger: a QLabel that does not open external links emits linkActivated,
    // and VerDocumento works out the real file from the current row.
    EnlaceDocumento = new QLabel(QStringLiteral("<a href=\"doc\">Ver documento</a>"));
    EnlaceDocumento->setObjectName(QStringLiteral("EnlaceDocumento"));
    connect(EnlaceDocumento, &QLabel::linkActivated, this, [this] { VerDocumento(); });
    dl->addWidget(DBGridDoc);
    dl->addWidget(EnlaceDocumento);

    auto *derecha = new QVBoxLayout;
    derecha->addWidget(detalle, 1);
    derecha->addWidget(documentos);

    auto boton = [this](const char *nombre, const char *texto) {
        auto *b = new QPushButton(QString::fromUtf8(texto));
        b->setObjectName(QString::fromLatin1(nombre));
        return b;
    };
    BitBtnAbrir = boton("BitBtnAbrir", "&Abrir");
    BitBtnEliminar = boton("BitBtnEliminar", "&Elimin.");
    BitBtnCerrar = boton("BitBtnCerrar", "&Cerrar");
    auto *ayuda = boton("BitBtnAyuda", "A&yud.");
    connect(BitBtnAbrir, &QPushButton::clicked, this, [this] { AbrirCorreo(); });
    connect(BitBtnEliminar, &QPushButton::clicked, this, [this] { Eliminar(); });
    connect(BitBtnCerrar, &QPushButton::clicked, this, &QWidget::close);
    connect(ayuda, &QPushButton::clicked, this,
            [this] { AbreAyuda(this, QStringLiteral("Registro comunicaciones")); });
    auto *botones = new QHBoxLayout;
    botones->addWidget(BitBtnAbrir);
    botones->addStretch();
    botones->addWidget(BitBtnEliminar);
    botones->addWidget(BitBtnCerrar);
    botones->addWidget(ayuda);

    auto *cuerpo = new QHBoxLayout;
    cuerpo->addWidget(DBGridMas, 3);
    cuerpo->addLayout(derecha, 2);
    auto *l = new QVBoxLayout(this);
    l->addLayout(cuerpo, 1);
    l->addLayout(botones);

    // Both hooks are set here, after the widgets Movido writes to have been created and before
    // Abre opens the query for the first time.
    qRegCom->AfterScroll = [this](db::Dataset &) { Movido(); };
    qRegCom->AfterOpen = [this](db::Dataset &ds) {
        // The display hooks are set at each opening, because Relee closes and reopens the query. A
        // null shows as a blank cell and is not converted to a number first.
        ds.FieldByName(QStringLiteral("Medio")).OnGetText = [](const db::Field &f) {
            return f.IsNull() ? QString() : TextoMedioComunicado(f.AsInteger());
        };
        ds.FieldByName(QStringLiteral("Tipo")).OnGetText = [](const db::Field &f) {
            return f.IsNull() ? QString() : TextoTipoComunicado(f.AsInteger());
        };
        ds.FieldByName(QStringLiteral("Estado")).OnGetText = [](const db::Field &f) {
            return TextoEstadoComunicado(f.AsString());
        };
    };
}

// Defined here because the header only declares db::Query, and the unique_ptr members need the
// complete type to destroy it.
TFormRegComunicar::~TFormRegComunicar() = default;

// Expects the hooks of the constructor to be in place. With 0 the cursor stays where opening
// leaves it. When the code is not found the user is told and the query stays open; closing the
// window is left to the caller.
bool TFormRegComunicar::Abre(int codigo)
{
    qRegCom->Open();
    // Fills the panel for the starting row, and blanks it when the register is empty.
    Movido();
    if (codigo != 0 && !qRegCom->Locate(QStringLiteral("Codigo"), codigo)) {
        ui::error(QStringLiteral("Registro comunicado no existe"), this);
        return false;
    }
    DBGridMas->setFocus();
    return true;
}

// Does nothing until Abre has opened the query. The position is kept by code, not by row number,
// since rows may have come or gone in between: on code 12, the query is reopened and 12 is looked
// for again. If 12 has been deleted the failed search is ignored and the cursor stays where the
// search leaves it.
void TFormRegComunicar::Relee()
{
    if (!qRegCom->Active())
        return;
    // Taken before closing, while the row can still be read; 0 stands for an empty register and
    // skips the search.
    const int actual =
        qRegCom->IsEmpty() ? 0 : qRegCom->FieldByName(QStringLiteral("Codigo")).AsInteger();
    qRegCom->Close();
    qRegCom->Open();
    if (actual != 0)
        qRegCom->Locate(QStringLiteral("Codigo"), actual);
    Movido();
}

// Brings everything that depends on the current row up to date. It can be called at any time, also
// with the query closed or empty, and repeated calls do no harm.
void TFormRegComunicar::Movido()
{
    // No field is read without a row: the texts are then blanked and the buttons hidden or
    // disabled.
    const bool fila = qRegCom->Active() && !qRegCom->IsEmpty();
    auto texto = [&](const char *campo) {
        return fila ? qRegCom->FieldByName(QString::fromLatin1(campo)).AsString() : QString();
    };
    LabelHora->setText(fila ? qRegCom->FieldByName(QStringLiteral("Hora"))
                                  .AsDateTime()
                                  .time()
                                  .toString(QStringLiteral("hh:mm"))
                            : QString());
    LabelDestino->setText(texto("Destino"));
    LabelAsunto->setText(texto("Asunto"));
    MemoComentario->setPlainText(texto("Comentario"));
    // Only medium 3 offers the e-mail copy; AbrirCorreo itself does not look at the medium again.
    BitBtnAbrir->setVisible(fila && qRegCom->FieldByName(QStringLiteral("Medio")).AsInteger() == 3);
    BitBtnEliminar->setEnabled(fila);
    // With no row the number is 0, and the document query is still reopened so that the panel does
    // not keep the documents of the previous row.
    const int ndoc = fila ? qRegCom->FieldByName(QStringLiteral("NDoc")).AsInteger() : 0;
    if (qRegComD->Active())
        qRegComD->Close();
    // The new number takes effect at the next opening, hence the closing before it.
    qRegComD->ParamByName(QStringLiteral("NDoc")).SetValue(ndoc);
    qRegComD->Open();
    bool existe = false;
    // The link needs a document number above 0, a row in RegComD and the file on disk. A row whose
    // file has gone is still listed, but without the link.
    if (ndoc > 0 && !qRegComD->IsEmpty())
        existe = QFileInfo::exists(sys::joinPath(DirRegCom, NombreDocumentoRegCom(ndoc)));
    EnlaceDocumento->setVisible(existe);
}

void TFormRegComunicar::AbrirCorreo()
{
    if (!qRegCom->Active() || qRegCom->IsEmpty())
        return;
    // The name comes from Codigo, not from NDoc: the e-mail copy belongs to the register row,
    // while VerDocumento uses the document number.
    AbreFichero(this, FicheroRegCom(qRegCom->FieldByName(QStringLiteral("Codigo")).AsInteger(),
                                    QStringLiteral(".eml")));
}

void TFormRegComunicar::VerDocumento()
{
    if (!qRegCom->Active() || qRegCom->IsEmpty())
        return;
    const int ndoc = qRegCom->FieldByName(QStringLiteral("NDoc")).AsInteger();
    // The number is tested first, so a row without a document returns without asking anything.
    if (ndoc <= 0 || !ui::confirm(QStringLiteral("¿Abrir documento?"), this))
        return;
    // The desktop's word processor takes the document's place in the office suite.
    AbreFichero(this, sys::joinPath(DirRegCom, NombreDocumentoRegCom(ndoc)));
}

// The permission is checked before any question, and then two confirmations must be accepted. The
// deletion itself is left to DApp; this window only reads the register again.
void TFormRegComunicar::Eliminar()
{
    if (!qRegCom->Active() || qRegCom->IsEmpty() || !Autorizado(kArea, 3))
        return;
    // Copied before the questions: closing a dialog can activate this window, and event then
    // rereads the query and may move the cursor. The deletion stays with the row the user was
    // asked about.
    const int codigo = qRegCom->FieldByName(QStringLiteral("Codigo")).AsInteger();
    if (!ui::confirm(QStringLiteral("¿Eliminar Registro del comunicado <Nº%1>?").arg(codigo), this))
        return;
    if (!ui::confirm(QStringLiteral("¿Está seguro?"), this))
        return;
    ui::guarded(this, [&] { DApp->BorraComunicado(codigo); });
    Relee();
}

bool TFormRegComunicar::event(QEvent *e)
{
    // Other windows write the register: it is read again whenever it comes forward.
    if (e->type() == QEvent::WindowActivate && qRegCom && qRegCom->Active())
        ui::guarded(this, [&] { Relee(); });
    // The event goes on to QWidget in every case; the reading above is an addition, not a
    // replacement.
    return QWidget::event(e);
}

// With the queries closed, a later activation finds qRegCom inactive and reads nothing. The signal
// comes last and lets the modal dialog around the widget end.
void TFormRegComunicar::closeEvent(QCloseEvent *e)
{
    qRegComD->Close();
    qRegCom->Close();
    e->accept();
    emit cerrado();
}

void VentanaRegComunicar(int codigo)
{
    if (!AnfitrionActual())
        return;
    // Read before AbreUnica, which receives the pointer and may fill it.
    const bool nueva = !FormRegComunicar;
    TFormRegComunicar *f =
        AnfitrionActual()->AbreUnica(FormRegComunicar, [] { return new TFormRegComunicar; });
    if (!f)
        return;
    // Starts as true, so that only a code that was not found closes the window below.
    bool ok = true;
    ui::guarded(f, [&] {
        if (nueva)
            ok = f->Abre(codigo);
        else {
            // The window was already open, so its rows may be old: they are read again before the
            // code is looked for, which also finds a row added since.
            f->Relee();
            if (codigo != 0 && !f->qRegCom->Locate(QStringLiteral("Codigo"), codigo)) {
                ui::error(QStringLiteral("Registro comunicado no existe"), f);
                ok = false;
            }
        }
    });
    if (!ok)
        f->close();
    else
        f->DBGridMas->setFocus();
}

// Independent of FormRegComunicar, so it can be open over the single window. The widget is a child
// of the local dialog and goes with it on return.
void AbreRegComunicarModal(int codigo)
{
    QDialog d(QApplication::activeWindow());
    d.setWindowTitle(QStringLiteral("Registro comunicaciones"));
    auto *f = new TFormRegComunicar(&d);
    auto *l = new QVBoxLayout(&d);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(f);
    d.resize(f->size());
    // Closing the embedded widget only hides that widget; without this link its "&Cerrar" button
    // would leave an empty dialog running.
    QObject::connect(f, &TFormRegComunicar::cerrado, &d, &QDialog::accept);
    // Starts as false, unlike in VentanaRegComunicar: the dialog runs only if Abre got to the end
    // and found the row.
    bool ok = false;
    ui::guarded(nullptr, [&] { ok = f->Abre(codigo); });
    if (ok)
        ui::EjecutaModal(d);
}

namespace {

// The menu action asks for no particular row, hence the 0.
RegistroAccion regAccion("ActionRegComunicado", [](TAnfitrion &) { VentanaRegComunicar(0); });

// The record windows' communications tabs open their rows here.
const bool servicio = [] {
    // Set while the program's static objects are initialized, so the service is there before any
    // window asks for it. The owner is not used: the dialog takes the active window as its parent.
    ServiciosDeEnlace().abreComunicado = [](QWidget *, int codigo) {
        AbreRegComunicarModal(codigo);
    };
    return true;
}();

// The client's management window opens a row of the client's communications.
const RegistroServicioGestion regGestion("AbreRegComunicarModal", [](const ArgumentosGestion &a) {
    AbreRegComunicarModal(a.id);
});

} // namespace
