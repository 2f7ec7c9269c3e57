/*
 * Base window for editing the header records of one table, with a search bar and tab pages on the
 * left, a button column on the right, and a dialog that can host it. The table Mas and its source
 * dsMas are shared by the field editors, the list, the search and the navigation. Navigation
 * buttons, a change of order and closing first go through PreguntaGuardar, and a false answer
 * stops them. The build calls have an order: ConstruyeBusqueda creates the main layout and the
 * pages, ConstruyeBotones then adds the column that Boton and ConstruyeNavegacion fill.
 */
#include "ui/FormLote.h"
#include "ui/IntroCampos.h"

#include "core/DApp.h"
#include "core/Fechas.h"
#include "core/Registros.h"
#include "platform/db/DataSource.h"
#include "platform/db/Table.h"
#include "platform/sys/Formats.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/FieldRow.h"
#include "ui/ListaCabeceras.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

// The table is prepared in Codigo order but not opened here, which is why the methods below test
// Active() before touching it.
TFormLote::TFormLote(const QString &nombre, const QString &titulo, const QString &tabla,
                     QWidget *parent)
    : QWidget(parent)
{
    setObjectName(nombre);
    setWindowTitle(titulo);
    setAttribute(Qt::WA_DeleteOnClose);
    Mas = std::make_unique<db::Table>(&DApp->Base(), tabla);
    Mas->SetIndexFieldNames(QStringLiteral("Codigo"));
    dsMas = new db::DataSource(Mas.get(), this);
}

TFormLote::~TFormLote()
{
    // The list is a child widget, so it outlives this body; it must let go of dsMas before dsMas
    // is deleted below.
    if (m_lista)
        m_lista->setDataSource(nullptr);
    // A pending edit is dropped without asking: the question belongs to closeEvent, and here it is
    // too late to stay open.
    if (Mas->Active()) {
        if (Mas->Editing())
            Mas->Cancel();
        Mas->Close();
    }
    // Deleted by hand while Mas still exists. Left to the QObject parent, it would go after the
    // members, with its table already destroyed.
    delete dsMas;
}

// Builds the header page and returns its outer layout, so that the caller can add the rows'
// widgets under the last line. PaginaFicha has no parent yet and the caller has to place it. The
// title and the note take columnas as their width.
QVBoxLayout *TFormLote::ConstruyeFichaTitulada(CamposFichaTitulada &f, const QString &rotuloNumero,
                                               const QStringList &sits, const QString &pistaSit,
                                               const QString &rotuloFilas, int columnas)
{
    f.PaginaFicha = new QWidget;
    auto *capa = new QVBoxLayout(f.PaginaFicha);
    auto *g = new QGridLayout;
    capa->addLayout(g);
    f.EditCodigo = new ui::DBEdit(dsMas, QStringLiteral("Codigo"));
    f.EditCodigo->setMaximumWidth(90);
    ui::addFieldRow(g, 0, rotuloNumero, f.EditCodigo, 0);
    f.EditFecha = new ui::DBDateEdit(dsMas, QStringLiteral("Fecha"));
    ui::addFieldRow(g, 0, QStringLiteral("Fecha"), f.EditFecha, 2);
    f.ComboSit = new ui::DBComboBox(dsMas, QStringLiteral("Sit"));
    f.ComboSit->setItems(sits);
    f.ComboSit->setToolTip(pistaSit);
    f.ComboSit->setMaximumWidth(60);
    ui::addFieldRow(g, 0, QStringLiteral("Sit."), f.ComboSit, 4);
    f.EditTitulo = new ui::DBEdit(dsMas, QStringLiteral("Titulo"));
    ui::addFieldRow(g, 1, QString::fromUtf8("Título"), f.EditTitulo, 0, columnas);
    f.MemoNota = new ui::DBMemo(dsMas, QStringLiteral("Nota"));
    f.MemoNota->setMaximumHeight(60);
    ui::addFieldRow(g, 2, QStringLiteral("Observaciones"), f.MemoNota, 0, columnas);
    g->setColumnStretch(columnas, 1);
    f.LabelNumero = new QLabel;
    f.LabelNumero->setObjectName(QStringLiteral("LabelNumero"));
    f.LabelFilas = new QLabel(rotuloFilas);
    auto *hr = new QHBoxLayout;
    hr->addWidget(f.LabelFilas);
    hr->addStretch();
    hr->addWidget(f.LabelNumero);
    capa->addLayout(hr);
    return capa;
}

void TFormLote::NuevaCabeceraTitulada(const QString &sit)
{
    // sit is captured by value because the handler runs later, at each insert. Codigo starts at 0,
    // as a new header gets its number when it is saved.
    Mas->OnNewRecord = [sit](db::Dataset &ds) {
        ds.FieldByName(QStringLiteral("Codigo")).SetAsInteger(0);
        ds.FieldByName(QStringLiteral("Fecha")).SetAsDate(QDate::currentDate());
        ds.FieldByName(QStringLiteral("Sit")).SetAsString(sit);
    };
}

// Gives 0 when there is no stored header: table closed, empty, or a new record still being
// inserted. A stored record under edit keeps giving its code.
int TFormLote::Codigo() const
{
    if (!Mas->Active() || Mas->IsEmpty() || Mas->State() == db::DatasetState::Insert)
        return 0;
    return Mas->FieldByName(QStringLiteral("Codigo")).AsInteger();
}

// True means the caller may go on: nothing was being edited, or the question was settled. False
// means stay on the record.
bool TFormLote::PreguntaGuardar()
{
    if (!Mas->Active() || !Mas->Editing())
        return true;
    // Sent before the question so that the linked editors can hand over text not yet in the
    // record.
    emit dsMas->updateRecord();
    // A new header is numbered and checked as by "&Arch.", not posted as typed.
    const bool seguir = ::PreguntaGuardar(
        *Mas, this, [this] { return Guardar(); }, [this] { Mas->Cancel(); });
    // "Cancelar" (or a save refused) goes back to the header's page, as the question says.
    if (!seguir && Paginas)
        Paginas->setCurrentIndex(0);
    return seguir;
}

bool TFormLote::saveRow(db::Dataset &ds)
{
    // Only the header goes through the question; other datasets are posted directly. For the
    // header, success also requires that the edit has really ended.
    if (&ds != Mas.get()) {
        ds.Post();
        return true;
    }
    return PreguntaGuardar() && !Mas->Editing();
}

// Moves without asking, so callers must have had a true PreguntaGuardar. The codes are those
// ConstruyeNavegacion passes: 0 first, 1 prior, 2 next, anything else last.
void TFormLote::Mueve(int como)
{
    if (!Mas->Active())
        return;
    switch (como) {
    case 0:
        Mas->First();
        break;
    case 1:
        Mas->Prior();
        break;
    case 2:
        Mas->Next();
        break;
    default:
        Mas->Last();
    }
    despuesDeNavegar();
}

void TFormLote::ConstruyeBusqueda(const QString &etiqueta, const QList<Orden> &ordenes)
{
    m_ordenes = ordenes;
    m_principal = new QHBoxLayout(this);
    auto *izquierda = new QVBoxLayout;
    m_principal->addLayout(izquierda, 1);

    auto *barra = new QHBoxLayout;
    ComboBusca = new QComboBox;
    // Filled before the signal is connected: the first item added becomes current and would
    // otherwise run the handler during construction.
    for (const Orden &o : ordenes)
        ComboBusca->addItem(o.titulo);
    EditBusca = new QLineEdit;
    auto *lb = new QLabel(etiqueta);
    lb->setBuddy(EditBusca);
    barra->addWidget(lb);
    barra->addWidget(ComboBusca);
    barra->addWidget(EditBusca, 1);
    izquierda->addLayout(barra);
    connect(ComboBusca, &QComboBox::currentIndexChanged, this, [this](int i) {
        ui::guarded(this, [&] {
            if (i < 0 || i >= m_ordenes.size() || !PreguntaGuardar())
                return;
            Mas->SetIndexFieldNames(m_ordenes[i].indice);
            EditBusca->clear();
        });
    });
    // textEdited fires for the user's typing only, so the clear() above does not start a search.
    connect(EditBusca, &QLineEdit::textEdited, this, [this](const QString &t) { busca(t); });
    ComboBusca->installEventFilter(this);
    EditBusca->installEventFilter(this);

    Paginas = new QTabWidget;
    izquierda->addWidget(Paginas, 1);
}

void TFormLote::ConstruyeBotones()
{
    m_botones = new QVBoxLayout;
    m_principal->addLayout(m_botones);
    BCerrar = Boton(QStringLiteral("&Cerrar"), QStringLiteral("Cerrar"), [this] { close(); });
}

QPushButton *TFormLote::Boton(const QString &texto, const QString &pista, std::function<void()> f)
{
    auto *b = new QPushButton(texto);
    b->setToolTip(pista);
    m_botones->addWidget(b);
    // f is copied into the slot, since the click comes long after this call returns.
    connect(b, &QPushButton::clicked, this, [this, f] { ui::guarded(this, [&] { f(); }); });
    return b;
}

void TFormLote::EspacioBotones(int pixels)
{
    m_botones->addSpacing(pixels);
}

void TFormLote::ConstruyeNavegacion(int espacio)
{
    EspacioBotones(espacio);
    auto nav = [&](const QString &t, const QString &pista, int como, Qt::Key tecla) {
        QPushButton *b = Boton(t, pista, [this, como] {
            if (PreguntaGuardar())
                Mueve(como);
        });
        b->setShortcut(QKeySequence(Qt::ALT | tecla));
    };
    nav(QStringLiteral("|<"), QStringLiteral("Primero"), 0, Qt::Key_Home);
    nav(QStringLiteral("<"), QStringLiteral("Anterior"), 1, Qt::Key_PageUp);
    nav(QStringLiteral(">"), QStringLiteral("Siguiente"), 2, Qt::Key_PageDown);
    nav(QStringLiteral(">|"), QString::fromUtf8("Último"), 3, Qt::Key_End);
    // The stretch keeps the buttons so far at the top; any added later land at the bottom of the
    // column.
    m_botones->addStretch();
}

TListaCabeceras *TFormLote::ConstruyeLista(const QString &tituloNumero)
{
    m_tituloNumero = tituloNumero;
    // seguir starts false, so a question that does not finish counts as a refusal.
    auto *lista = new TListaCabeceras(dsMas, tituloNumero, [this] {
        bool seguir = false;
        ui::guarded(this, [&] { seguir = PreguntaGuardar(); });
        return seguir;
    });
    lista->setObjectName(QStringLiteral("GridLista"));
    m_lista = lista;
    connect(lista, &ui::DBGrid::activated, this, [this] { Paginas->setCurrentIndex(0); });
    return lista;
}

bool TFormLote::PreguntaEliminar(const QString &pregunta)
{
    // Builds the detail line, such as "Remesa 12, 05/03/2024: Marzo"; an invalid date or a blank
    // title is left out. The leading word is the one given to ConstruyeLista.
    QString cual = m_tituloNumero + QLatin1Char(' ') + QString::number(Codigo());
    const QDate fecha = Mas->FieldByName(QStringLiteral("Fecha")).AsDate();
    if (fecha.isValid())
        cual += QStringLiteral(", ") + fecha.toString(QStringLiteral("dd/MM/yyyy"));
    const QString titulo = Mas->FieldByName(QStringLiteral("Titulo")).AsString().trimmed();
    if (!titulo.isEmpty())
        cual += QStringLiteral(": ") + titulo;
    return ui::message(ui::Icon::Question, pregunta, ui::Yes | ui::No, this, {}, cual) == ui::Yes;
}

void TFormLote::FechaConEnter(ui::DBDateEdit *fecha)
{
    FechaConIntro(fecha->lineEdit());
}

void TFormLote::busca(const QString &t)
{
    // Searching moves: an edit is saved or dropped first (entering the bar asks).
    if (!Mas->Active() || t.isEmpty() || Mas->Editing())
        return;
    ui::guarded(this, [&] {
        // The first field of the current order decides how the text is read: with "Fecha;Codigo"
        // it is Fecha, so a date is expected.
        const QString primero = Mas->IndexFieldNames().section(QLatin1Char(';'), 0, 0);
        switch (Mas->FieldByName(primero).DataType()) {
        case db::FieldType::SmallInt:
        case db::FieldType::Integer:
        case db::FieldType::LargeInt:
        case db::FieldType::AutoInc: {
            bool ok = false;
            const int n = t.toInt(&ok);
            // Text that is not a whole number, such as "12a", leaves the record where it is.
            if (ok)
                Mas->FindNearest({n});
            break;
        }
        case db::FieldType::Date: {
            QDate d;
            // While a date is half typed it does not parse, and the position stays put until it
            // does.
            if (sys::parseDate(t, &d) && d.isValid())
                Mas->FindNearest({d});
            break;
        }
        default:
            Mas->FindNearest({t});
        }
        despuesDeNavegar();
    });
}

bool TFormLote::eventFilter(QObject *o, QEvent *e)
{
    // Entering the search bar during an edit asks at once, because busca ignores typing while the
    // header is being edited.
    if (e->type() == QEvent::FocusIn && (o == ComboBusca || o == EditBusca) && Mas->Active() &&
        Mas->Editing()) {
        bool seguir = false;
        ui::guarded(this, [&] { seguir = PreguntaGuardar(); });
        // Queued because the focus change is still under way; the focus goes to the save button
        // once this event is finished.
        if (!seguir && BArchivar)
            QMetaObject::invokeMethod(BArchivar, qOverload<>(&QWidget::setFocus),
                                      Qt::QueuedConnection);
    }
    return QWidget::eventFilter(o, e);
}

void TFormLote::closeEvent(QCloseEvent *e)
{
    bool seguir = false;
    ui::guarded(this, [&] { seguir = PreguntaGuardar(); });
    if (!seguir) {
        e->ignore();
        return;
    }
    e->accept();
    // Sent only when the close goes ahead; TDialogoLote relies on it to end with the form.
    emit cerrado();
}

TDialogoLote::TDialogoLote(TFormLote *form, const QSize &tamano) : m_form(form)
{
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    // The dialog owns the form and still uses it in done(), so closing must not delete it.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->setParent(this);
    l->addWidget(form);
    setWindowTitle(form->windowTitle());
    resize(tamano);
    // Calls the base done() directly: the form has already asked in its closeEvent, and the
    // override would ask again.
    QObject::connect(form, &TFormLote::cerrado, this, [this] { QDialog::done(Accepted); });
}

// Escape and the dialog's own close button arrive here without passing through the form's
// closeEvent, so the question is put here; a refusal leaves the dialog open.
void TDialogoLote::done(int r)
{
    bool seguir = false;
    ui::guarded(this, [&] { seguir = m_form->PreguntaGuardar(); });
    if (seguir)
        QDialog::done(r);
}
