/*
 * Runs the cash movement windows and dialogs: a DeclaracionMovimiento gives the table, texts and
 * permission area, and the code here searches, filters, edits, saves and deletes. Prepara must
 * follow construction, since it builds the widgets and opens the table. In both forms a save
 * checks the row, makes the year of its date current, then writes the accounting entry and the row
 * inside GuardaConCodigo; the dialog updates the receipt there too. ActivaEjercicioFecha and
 * Contabiliza answer true on failure. While DCnt is null the accounting steps are skipped and the
 * movement is saved without an entry.
 */
#include "receipts/FormMovimientoCaja.h"

#include "accounting/core/DCnt.h"
#include "core/Ayuda.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Permisos.h"
#include "core/Registros.h"
#include "messaging/merge/FormDocEnviar.h"
#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/FieldRow.h"
#include "platform/ui/HourglassGuard.h"
#include "platform/ui/MdiHelpers.h"
#include "receipts/FormRecibo.h"
#include "ui/FormRegistro.h"
#include "ui/Modal.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

db::Field &campo(const db::Dataset &ds, const char *nombre)
{
    return ds.FieldByName(QString::fromLatin1(nombre));
}

// The number of digits in a full account: the level of the current year, or 10 when there are no
// books or their level is not positive. Account completion and the dialog's input mask both take
// their length from here, so they agree.
int nivelEjercicio()
{
    if (DCnt && DCnt->DatosEjercicio.Nivel > 0)
        return DCnt->DatosEjercicio.Nivel;
    return 10;
}

// The account typed in both windows: its shorthand completed, then checked in the year of the
// movement's date.
void configuraCuenta(db::Dataset &ds)
{
    // The order matters: the text is completed, then checked, then stored. A failed check throws
    // before SetAsString, so the field keeps its earlier value. Fecha is read when the account is
    // typed, so the check uses the date the row holds at that moment. An empty account is stored
    // without a check.
    campo(ds, "Cuenta").OnSetText = [&ds](db::Field &f, const QString &texto) {
        const QString cuenta = CuentaAbreviada(texto.trimmed(), nivelEjercicio());
        if (!cuenta.isEmpty())
            CompruebaCuentaEjercicio(cuenta, campo(ds, "Fecha").AsDate());
        f.SetAsString(cuenta);
    };
}

// A window's or dialog's table closed, and the posting windows counted one less.
void cierra(db::Table &t)
{
    // A pending edit is cancelled before the close, so destroying a form drops half-typed data
    // instead of posting it.
    if (t.Active()) {
        if (t.Editing())
            t.Cancel();
        t.Close();
    }
    // Lowered even when the table was not opened, because the constructors raise the count before
    // Prepara runs.
    if (DCnt)
        --DCnt->VentanasContables;
}

} // namespace

// Completes an account to nivel digits. A dash is replaced by the zeros that are lacking: with
// nivel 10, "43-5" has 4 characters, so 10 - 4 + 1 = 7 zeros take the dash's place and give
// 4300000005. A short text without a dash is filled with zeros and a final 1: "57" gets 10 - 2 - 1
// = 7 zeros and becomes 5700000001. Empty text, and text of nivel characters or more without a
// dash, comes back unchanged.
QString CuentaAbreviada(const QString &texto, int nivel)
{
    const int largo = int(texto.size());
    const int guion = int(texto.indexOf(QLatin1Char('-')));
    if (guion >= 0) {
        QString r = texto;
        return r.replace(guion, 1, QString(std::max(0, nivel - largo + 1), QLatin1Char('0')));
    }
    if (!texto.isEmpty() && largo < nivel)
        return texto + QString(nivel - largo - 1, QLatin1Char('0')) + QLatin1Char('1');
    return texto;
}

// One '#' per digit, held between 1 and 12 because the pattern has twelve: level 10 gives ten of
// them. A '#' takes a digit or a sign and may stay blank, which lets the dash shorthand of
// CuentaAbreviada be typed.
QString MascaraCuenta(int nivel)
{
    return QStringLiteral("############").left(std::clamp(nivel, 1, 12)) + QStringLiteral(";0;_");
}

// Throws unless the account exists in the year of the date. The year has to be made current first,
// since EsSubcuenta is then asked without any date. An invalid date counts as today. Without
// accounting there is nothing to check against and every account passes.
void CompruebaCuentaEjercicio(const QString &cuenta, const QDate &fecha)
{
    if (!DCnt)
        return;
    if (DCnt->ActivaEjercicioFecha(false, fecha.isValid() ? fecha : QDate::currentDate()))
        throw db::Error(QStringLiteral("No se puede activar el ejercicio."));
    if (!DCnt->EsSubcuenta(cuenta))
        throw db::Error(QStringLiteral("Subcuenta ") + cuenta + QStringLiteral(" no existe."));
}

// Builds a filter condition from typed text: "Codigo", ">=" and " 12 " give Codigo>=12. Text that
// is not a whole number gives an empty string, meaning no condition. The number is written back
// from its parsed value, so the typed text itself does not enter the filter.
QString CondicionEntero(const QString &campo, const QString &operador, const QString &texto)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    if (!ok)
        return {};
    return campo + operador + QString::number(n);
}

// The date counterpart of CondicionEntero: "Fecha", "<=" and "05/03/2024" give
// Fecha<='05/03/2024'. A blank, partial or impossible date such as 31/02/2024 gives an empty
// string.
QString CondicionFecha(const QString &campo, const QString &operador, const QString &texto)
{
    const QDate f = QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!f.isValid())
        return {};
    return campo + operador + QLatin1Char('\'') + f.toString(QStringLiteral("dd/MM/yyyy")) +
           QLatin1Char('\'');
}

// ---- window ---------------------------------------------------------------------------------

TFormMovimientoCaja::TFormMovimientoCaja(const DeclaracionMovimiento &d, QWidget *parent)
    : QWidget(parent), m_d(d)
{
    setObjectName(d.objeto);
    setWindowTitle(d.titulo);
    // Closing also destroys the window, so a pointer to it must not be used afterwards.
    // DialogoMovimiento switches this off when it takes the window over.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1000, 560);
    MasTabla = std::make_unique<db::Table>(&DApp->Base(), d.tabla);
    Mas = MasTabla.get();
    dsMas = new db::DataSource(Mas, this);
    if (DCnt)
        ++DCnt->VentanasContables;
}

TFormMovimientoCaja::~TFormMovimientoCaja()
{
    // Done in the destructor's body, while the members still exist: cancelling an edit fires
    // AfterCancel, which writes m_insertadoAqui.
    cierra(*Mas);
}

QString TFormMovimientoCaja::Campo(const db::Dataset &ds, const char *nombre) const
{
    return campo(ds, nombre).AsString();
}

void TFormMovimientoCaja::Prepara()
{
    // A second call returns at once, so the widgets are not built twice and the signals are not
    // connected twice.
    if (m_preparada)
        return;
    m_preparada = true;
    auto *raiz = new QHBoxLayout(this);
    auto *izquierda = new QVBoxLayout;
    raiz->addLayout(izquierda, 1);

    // Search panel.
    auto *busca = new QHBoxLayout;
    auto *lBusca = new QLabel(QStringLiteral("&Buscar"), this);
    ComboBoxBus = new QComboBox(this);
    ComboBoxBus->setObjectName(QStringLiteral("ComboBoxBus"));
    for (const auto &b : m_d.busquedas)
        ComboBoxBus->addItem(b.first);
    EditBus = new QLineEdit(this);
    EditBus->setObjectName(QStringLiteral("EditBus"));
    lBusca->setBuddy(EditBus);
    busca->addWidget(lBusca);
    busca->addWidget(ComboBoxBus);
    busca->addWidget(EditBus, 1);
    izquierda->addLayout(busca);

    CamposCalculados(*Mas);
    DBGridMas = new ui::DBGrid(dsMas, this);
    DBGridMas->setObjectName(QStringLiteral("DBGridMas"));
    DBGridMas->setColumns(Columnas());
    QStringList soloLectura{QStringLiteral("Recibo")};
    QStringList nombres; // the looked-up names, chosen through their "..." button
    for (const ui::GridColumn &c : Columnas()) {
        // A column is read-only when the table has no such field or when its name starts with a
        // lower-case l. The latter are also collected for the ellipsis button, so their value
        // changes through Elipsis and not by typing.
        if (!Mas->FindField(c.field) || c.field.startsWith(QLatin1Char('l')))
            soloLectura << c.field;
        if (c.field.startsWith(QLatin1Char('l')))
            nombres << c.field;
    }
    DBGridMas->setEditable(true, soloLectura);
    DBGridMas->setEllipsis(nombres, [this](const QString &f) { Elipsis(f); });
    DBGridMas->installEventFilter(this);
    connect(DBGridMas, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) {
        const QList<ui::GridColumn> cols = Columnas();
        // A double click takes the same path as the ellipsis button. The column number indexes
        // Columnas(), the same list the grid was given, so the two must keep the same order.
        if (i.column() >= 0 && i.column() < cols.size())
            ui::guarded(this, [&] { Elipsis(cols[i.column()].field); });
    });
    izquierda->addWidget(DBGridMas, 1);

    // Filter inputs.
    auto *filtros = new QGridLayout;
    auto fila = [&](int f, const QString &texto, QLineEdit *&d, QLineEdit *&a) {
        filtros->addWidget(new QLabel(texto, this), f, 0);
        d = new QLineEdit(this);
        filtros->addWidget(d, f, 1);
        filtros->addWidget(new QLabel(QStringLiteral("a"), this), f, 2);
        a = new QLineEdit(this);
        filtros->addWidget(a, f, 3);
    };
    fila(0, QStringLiteral("Nº desde"), EditCodD, EditCodA);
    fila(1, QStringLiteral("Fecha desde"), EditFecD, EditFecA);
    for (QLineEdit *e : {EditFecD, EditFecA}) {
        e->setInputMask(QStringLiteral("99/99/9999;_"));
        ui::fitToMask(e);
    }
    EditCodD->setMaximumWidth(110);
    EditCodA->setMaximumWidth(110);
    EditCodD->setObjectName(QStringLiteral("EditCodD"));
    EditCodA->setObjectName(QStringLiteral("EditCodA"));
    EditFecD->setObjectName(QStringLiteral("EditFecD"));
    EditFecA->setObjectName(QStringLiteral("EditFecA"));
    filtros->addWidget(new QLabel(QStringLiteral("Nº Rbo."), this), 0, 4);
    EditRecibo = new QLineEdit(this);
    EditRecibo->setObjectName(QStringLiteral("EditRecibo"));
    EditRecibo->setMaximumWidth(110);
    filtros->addWidget(EditRecibo, 0, 5);
    filtros->setColumnStretch(9, 1);
    ConstruyeFiltros(filtros);
    ButtonAplicar = new QPushButton(QStringLiteral("Aplicar Filtro"), this);
    ButtonQuitar = new QPushButton(QStringLiteral("Quitar Filtro"), this);
    ButtonQuitar->setEnabled(false);
    filtros->addWidget(ButtonAplicar, 0, 8);
    filtros->addWidget(ButtonQuitar, 1, 8);
    izquierda->addLayout(filtros);
    connect(ButtonAplicar, &QPushButton::clicked, this, [this] { AplicarFiltro(); });
    connect(ButtonQuitar, &QPushButton::clicked, this, [this] { QuitarFiltro(); });

    // The button column.
    auto *botones = new QVBoxLayout;
    auto boton = [&](const QString &texto, const QString &nombre, std::function<void()> f) {
        auto *b = new QPushButton(texto, this);
        b->setObjectName(nombre);
        // Every button action runs inside ui::guarded, so the actions may throw db::Error or
        // db::Abort to stop.
        connect(b, &QPushButton::clicked, this, [this, f] { ui::guarded(this, f); });
        botones->addWidget(b);
        return b;
    };
    BitBtnCerrar = boton(QStringLiteral("&Cerrar"), QStringLiteral("BitBtnCerrar"), [this] {
        // Inside the main window's MDI area the frame must be closed, not just its content, or an
        // empty frame would stay behind.
        if (QMdiSubWindow *s = ui::mdiSubWindowOf(this))
            s->close();
        else
            close();
    });
    BitBtnNuevo =
        boton(QStringLiteral("&Nuev."), QStringLiteral("BitBtnNuevo"), [this] { Nuevo(); });
    BitBtnArchivar =
        boton(QStringLiteral("&Arch."), QStringLiteral("BitBtnArchivar"), [this] { Archivar(); });
    BitBtnEliminar =
        boton(QStringLiteral("&Elimin."), QStringLiteral("BitBtnEliminar"), [this] { Eliminar(); });
    BitBtnImprimir =
        boton(QStringLiteral("&Impr."), QStringLiteral("BitBtnImprimir"), [this] { Imprimir(); });
    BitBtnRecibo = boton(QStringLiteral("&Rec."), QStringLiteral("BitBtnRecibo"),
                         [this] { AbreReciboActual(); });
    BitBtnRecibo->setVisible(TienePermiso(35, 0));
    BitBtnEnviar = boton(QStringLiteral("En&v."), QStringLiteral("BitBtnEnviar"), [this] {
        if (!Autorizado(m_d.area, 5))
            return;
        if (!Mas->Active() || Mas->IsEmpty()) {
            ui::info(m_d.noEncontrado, this);
            return;
        }
        EnviarDocumentoCombinado(m_d.tipoEnvio, CodigoActual(), Filtro, this);
    });
    BitBtnDigitalizar = boton(QStringLiteral("&Dig"), QStringLiteral("BitBtnDigitalizar"), [this] {
        // Pending changes are settled before the code is read, so the documents are linked to the
        // number the row has after saving. A code of 0 means there is no row to link to.
        if (!AutorizadoAbrir(m_d.areaDocumentos) || !PreguntaGuardar())
            return;
        if (const int c = CodigoActual(); c != 0 && ServiciosDeEnlace().muestraArchivex)
            ServiciosDeEnlace().muestraArchivex(this, m_d.enlaceDocumento, c);
    });
    BitBtnDigitalizar->setVisible(bool(ServiciosDeEnlace().muestraArchivex));
    BitBtnAyuda = boton(QStringLiteral("A&yud."), QStringLiteral("BitBtnAyuda"),
                        [this] { AbreAyuda(this, m_d.ayuda); });
    botones->addStretch();
    raiz->addLayout(botones);

    // Throwing from the Before handlers is what stops the operation, so the permission holds for
    // every way of inserting, not just the button.
    Mas->BeforeInsert = [this](db::Dataset &) {
        if (!Autorizado(m_d.area, 1))
            throw db::Abort{};
    };
    // A new row starts with number 0 and no receipt or settlement, which leaves it editable under
    // the checks of BeforeEdit. Cuenta is filled after NuevoRegistro, so the cash account prevails
    // over any account set there.
    Mas->OnNewRecord = [this](db::Dataset &ds) {
        campo(ds, "Codigo").SetAsInteger(0);
        campo(ds, "Recibo").SetAsInteger(0);
        campo(ds, "Liq").SetAsInteger(0);
        campo(ds, "Fecha").SetAsDate(QDate::currentDate());
        campo(ds, "Concepto").SetAsString(m_d.conceptoNuevo);
        NuevoRegistro(ds);
        campo(ds, "Cuenta").SetAsString(CuentaTesCaj);
    };
    Mas->BeforeEdit = [this](db::Dataset &ds) {
        // A row just inserted in this window can be corrected without the modify permission. The
        // exemption ends as soon as the cursor moves or an edit is cancelled. The receipt and
        // settlement checks below apply to it as well.
        if (!m_insertadoAqui && !Autorizado(m_d.area, 2))
            throw db::Abort{};
        if (campo(ds, "Recibo").AsInteger() != 0)
            throw db::Error(m_d.reciboModificar);
        if (campo(ds, "Liq").AsInteger() != 0)
            throw db::Error(m_d.liqModificar);
    };
    Mas->AfterCancel = [this](db::Dataset &) { m_insertadoAqui = false; };
    Mas->AfterScroll = [this](db::Dataset &) { m_insertadoAqui = false; };
    connect(dsMas, &db::DataSource::stateChanged, this, [this] { cambioEstado(); });
    connect(ComboBoxBus, &QComboBox::currentIndexChanged, this,
            [this](int i) { CambiaBusqueda(i); });
    connect(EditBus, &QLineEdit::textEdited, this, [this](const QString &t) { Busca(t); });
    EditBus->installEventFilter(this);
    ComboBoxBus->installEventFilter(this);

    Mas->SetIndexFieldNames(QStringLiteral("Codigo"));
    Mas->Open();
    configuraCuenta(*Mas);
    ConfiguraCampos(*Mas);
    cambioEstado();
}

void TFormMovimientoCaja::cambioEstado()
{
    const bool nuevo = Mas->State() == db::DatasetState::Insert;
    // Number and date are typed only in a new row.
    for (const char *c : {"Codigo", "Fecha"})
        campo(*Mas, c).SetReadOnly(!nuevo);
}

// Answers 0 when the table is closed or empty; callers take 0 as no row.
int TFormMovimientoCaja::CodigoActual() const
{
    if (!Mas->Active() || Mas->IsEmpty())
        return 0;
    return campo(*Mas, "Codigo").AsInteger();
}

bool TFormMovimientoCaja::eventFilter(QObject *o, QEvent *e)
{
    // Going to the search controls with an edit pending asks about it first, because a search
    // would move the cursor off the row. If the user cancels or the save fails, the focus goes to
    // the save button; the call is queued because the current focus change is still under way.
    if ((o == EditBus || o == ComboBoxBus) && e->type() == QEvent::FocusIn && Mas->Editing()) {
        if (!PreguntaGuardar())
            QMetaObject::invokeMethod(BitBtnArchivar, "setFocus", Qt::QueuedConnection);
    }
    return QWidget::eventFilter(o, e);
}

void TFormMovimientoCaja::CambiaBusqueda(int indice)
{
    if (indice < 0 || indice >= m_d.busquedas.size())
        return;
    // The text belonged to the previous search mode. Clearing it from code does not emit
    // textEdited, so it starts no search.
    EditBus->clear();
    ui::guarded(this, [&] { Mas->SetIndexFieldNames(m_d.busquedas[indice].second); });
}

// Runs on each keystroke. It does nothing during an edit, as moving the cursor would leave the row
// being edited. BuscaEspecial gets the first chance for the chosen index; otherwise the index
// decides how the text is read.
void TFormMovimientoCaja::Busca(const QString &texto)
{
    if (texto.isEmpty() || Mas->Editing())
        return;
    const int i = ComboBoxBus->currentIndex();
    if (i < 0 || i >= m_d.busquedas.size())
        return;
    const QString indice = m_d.busquedas[i].second;
    ui::guarded(this, [&] {
        if (BuscaEspecial(indice, texto))
            return;
        if (indice == QLatin1String("Fecha")) {
            const QDate f = QDate::fromString(texto, QStringLiteral("dd/MM/yyyy"));
            // Only a complete date moves the cursor: "05/03" does nothing, "05/03/2024" goes to
            // the nearest row.
            if (f.isValid())
                Mas->FindNearest({f});
            return;
        }
        bool ok = false;
        const int n = texto.toInt(&ok);
        if (ok)
            Mas->FindNearest({n});
    });
}

// Code 0 asks for no particular row, so the cursor stays put and the answer is true. False means
// the row was not found and the user has been told.
bool TFormMovimientoCaja::Posiciona(int codigo)
{
    if (codigo == 0)
        return true;
    if (!Mas->Locate(QStringLiteral("Codigo"), codigo)) {
        ui::error(m_d.noExiste, this);
        return false;
    }
    return true;
}

// Answers whether the caller may go on. With nothing pending it is true at once. Yes depends on
// the save succeeding, No drops the edit and goes on, and Cancel answers false, on which callers
// leave things as they are.
bool TFormMovimientoCaja::PreguntaGuardar()
{
    if (!Mas->Active() || !Mas->Editing())
        return true;
    const int r = ui::message(ui::Icon::Question,
                              TextoPreguntaGuardar(Mas->State() == db::DatasetState::Insert),
                              ui::Yes | ui::No | ui::Cancel, this);
    if (r == ui::Yes)
        return ui::guarded(this, [&] { guarda(); });
    if (r == ui::No) {
        ui::guarded(this, [&] { Mas->Cancel(); });
        return true;
    }
    return false;
}

void TFormMovimientoCaja::Nuevo()
{
    if (!PreguntaGuardar())
        return;
    Mas->Insert();
    if (isVisible())
        DBGridMas->setFocus();
}

void TFormMovimientoCaja::guarda()
{
    if (!Mas->Editing())
        return;
    // What a cell's editor holds is checked and saved with the rest.
    emit dsMas->updateRecord();
    CompruebaGuardar(*Mas);
    // Read before the save, because Post takes the table out of the Insert state.
    m_insertando = Mas->State() == db::DatasetState::Insert;
    // The year's books are made current before the unit of work opens.
    if (DCnt && (DCnt->ActivaEjercicioFecha(false, campo(*Mas, "Fecha").AsDate()) ||
                 DCnt->EjercicioCerrado()))
        throw db::Abort{};
    // The row and its entry commit together.
    GuardaConCodigo(*Mas, m_d.tabla, QStringLiteral("Codigo"), [this] {
        campo(*Mas, "Veri").SetAsBoolean(false);
        if (DCnt) {
            // confirma is reached only when Contabiliza succeeded. On failure the Abort leaves
            // this block without it and also skips Post, so neither the entry nor the row is kept
            // alone.
            TApuntesEnCurso apuntes(*DCnt);
            if (Contabiliza(*Mas))
                throw db::Abort{};
            apuntes.confirma();
        }
        Mas->Post();
    });
    // Set after the save has finished, since a scroll during it would clear the flag through
    // AfterScroll.
    if (m_insertando)
        m_insertadoAqui = true;
}

bool TFormMovimientoCaja::Archivar()
{
    // Noted beforehand, as guarda ends the edit. With nothing pending the answer is still true,
    // but no saved message appears.
    const bool pendiente = Mas->Active() && Mas->Editing();
    if (!ui::guarded(this, [&] { guarda(); }))
        return false;
    if (pendiente)
        ui::info(m_d.archivado, this);
    return true;
}

// Rows of Mas go through guarda so that they get the checks and the accounting entry; other
// datasets are simply posted. A failure leaves as an exception, not as false.
bool TFormMovimientoCaja::saveRow(db::Dataset &ds)
{
    if (&ds != Mas)
        ds.Post();
    else
        guarda();
    return true;
}

bool TFormMovimientoCaja::Eliminar()
{
    // A row not yet saved has no entry or documents, so deleting it is just a cancel, with no
    // permission or question needed.
    if (Mas->State() == db::DatasetState::Insert) {
        ui::guarded(this, [&] { Mas->Cancel(); });
        return true;
    }
    if (!Mas->Active() || Mas->IsEmpty() || !Autorizado(m_d.area, 3))
        return false;
    // The checks run from cheap to costly: first the row's own links to a receipt or settlement,
    // then the query for documents, then the user's confirmation. Nothing is changed until all of
    // them have passed.
    if (!ui::guarded(this, [&] {
            if (campo(*Mas, "Recibo").AsInteger() != 0)
                throw db::Error(m_d.reciboEliminar);
            if (campo(*Mas, "Liq").AsInteger() != 0)
                throw db::Error(m_d.liqEliminar);
        }))
        return false;
    const int codigo = CodigoActual();
    const QDate fecha = campo(*Mas, "Fecha").AsDate();
    bool documentos = false;
    {
        // The inner block ends the hourglass before any of the messages below is shown.
        ui::HourglassGuard reloj;
        if (!ui::guarded(this, [&] {
                documentos = ExisteRegistroY(
                    QStringLiteral("tblDocumento"), QStringLiteral("IDEnlace"), codigo,
                    QStringLiteral("IDDocumentoEnlace"), m_d.enlaceDocumento);
            }))
            return false;
    }
    if (documentos) {
        ui::error(m_d.cabeceraRelacion + QStringLiteral("\r\r\t· Archivex.\r\r") +
                      QStringLiteral("Para eliminar el registro seleccionado, ") +
                      QStringLiteral("tendrá que eliminar primero los registros relacionados."),
                  this);
        return false;
    }
    if (!ui::confirm(m_d.preguntaEliminar, this))
        return false;
    if (DCnt && (DCnt->ActivaEjercicioFecha(false, fecha) || DCnt->EjercicioCerrado()))
        return false;
    // The row and its entry go together.
    if (!ui::guarded(this, [&] {
            // The entry is removed first and the row second, with commit as the last step.
            // EliminaAsientoDocumento answers true on failure, and the Abort then leaves the
            // transaction uncommitted.
            db::Transaction t(DApp->Base());
            if (DCnt) {
                TApuntesEnCurso apuntes(*DCnt);
                if (DCnt->EliminaAsientoDocumento(m_d.td, codigo, fecha))
                    throw db::Abort{};
                apuntes.confirma();
            }
            Mas->Delete();
            t.commit();
        })) {
        // After a failed deletion the table is read again, so the grid shows what is really
        // stored.
        ui::guarded(this, [&] { Mas->Refresh(); });
        return false;
    }
    ui::info(m_d.eliminado, this);
    return true;
}

void TFormMovimientoCaja::AplicarFiltro()
{
    if (!PreguntaGuardar()) {
        BitBtnArchivar->setFocus();
        return;
    }
    const QString texto = TextoFiltro();
    // With no usable condition typed, a filter already in force stays as it is.
    if (texto.isEmpty())
        return;
    ui::guarded(this, [&] {
        Mas->SetFilter(texto);
        Mas->SetFiltered(true);
        Filtro = texto;
        ButtonQuitar->setEnabled(true);
        // A filter that finds nothing is withdrawn, so the window is not left empty. An earlier
        // filter is not restored: the whole table shows again. Filtro follows the table's filter
        // because printing and sending receive it as their selection.
        if (Mas->IsEmpty()) {
            ui::info(m_d.noEncontrado, this);
            Mas->SetFiltered(false);
            Mas->SetFilter(QString());
            Filtro.clear();
            ButtonQuitar->setEnabled(false);
        }
    });
}

void TFormMovimientoCaja::QuitarFiltro()
{
    if (!PreguntaGuardar()) {
        BitBtnArchivar->setFocus();
        return;
    }
    // The inputs are emptied along with the filter; otherwise the next Aplicar Filtro would bring
    // the old conditions back.
    for (QLineEdit *e : {EditCodD, EditCodA, EditFecD, EditFecA, EditRecibo})
        e->clear();
    LimpiaFiltros();
    Filtro.clear();
    ui::guarded(this, [&] {
        Mas->SetFiltered(false);
        Mas->SetFilter(QString());
    });
    ButtonQuitar->setEnabled(false);
    EditCodD->setFocus();
}

void TFormMovimientoCaja::AbreReciboActual()
{
    if (!Mas->Active() || Mas->IsEmpty()) {
        ui::info(m_d.noEncontrado, this);
        return;
    }
    const int recibo = campo(*Mas, "Recibo").AsInteger();
    if (recibo == 0) {
        ui::info(m_d.noAsociado, this);
        return;
    }
    AbreRecibo(recibo);
}

void TFormMovimientoCaja::Imprimir()
{
    // The pending edit is settled first, so CodigoActual and the report work on stored data.
    if (!Autorizado(m_d.area, 4) || !PreguntaGuardar())
        return;
    Imprime(CodigoActual(), Filtro);
}

void TFormMovimientoCaja::closeEvent(QCloseEvent *e)
{
    if (!PreguntaGuardar()) {
        e->ignore();
        return;
    }
    e->accept();
    // Sent only once the close is accepted; DialogoMovimiento ends its modal loop on this signal.
    emit cerrado();
}

// ---- dialog ---------------------------------------------------------------------------------

TFormDialogoMovimiento::TFormDialogoMovimiento(const DeclaracionMovimiento &d,
                                               const QString &titulo, QWidget *parent)
    : QDialog(parent), m_d(d), m_titulo(titulo)
{
    setObjectName(QStringLiteral("FormDialogo") + d.tabla);
    setWindowTitle(titulo);
    MasTabla = std::make_unique<db::Table>(&DApp->Base(), d.tabla);
    Mas = MasTabla.get();
    dsMas = new db::DataSource(Mas, this);
    if (DCnt)
        ++DCnt->VentanasContables;
}

TFormDialogoMovimiento::~TFormDialogoMovimiento()
{
    cierra(*Mas);
}

// Applies a change to the receipt named in the current movement through a table of its own,
// limited to that one receipt. A missing receipt throws, and so can cambio, before anything is
// posted. Called inside the save's unit of work, the change commits or fails with the movement.
void TFormDialogoMovimiento::CambiaRecibo(const std::function<void(db::Dataset &rec)> &cambio)
{
    const int recibo = campo(*Mas, "Recibo").AsInteger();
    db::Table rec(&DApp->Base(), QStringLiteral("Recibo"));
    rec.SetIndexFieldNames(QStringLiteral("Codigo"));
    rec.SetRange({recibo}, {recibo});
    rec.Open();
    if (rec.IsEmpty())
        throw db::Error(QStringLiteral("Recibo ") + QString::number(recibo) +
                        QStringLiteral(" no existe."));
    rec.Edit();
    cambio(rec);
    rec.Post();
}

void TFormDialogoMovimiento::Prepara()
{
    auto *v = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    v->addLayout(g);
    // Puts a label in row fila and its edit in the row below, so each group takes two grid rows:
    // 0, 2 and 4.
    auto par = [&](int fila, int col, const QString &texto, const char *nombreCampo,
                   ui::DBEdit *&e) {
        auto *l = new QLabel(texto, this);
        e = new ui::DBEdit(dsMas, QString::fromLatin1(nombreCampo), this);
        e->setObjectName(QStringLiteral("DBEdit") + QString::fromLatin1(nombreCampo));
        l->setBuddy(e);
        g->addWidget(l, fila, col);
        g->addWidget(e, fila + 1, col);
    };
    par(0, 0,
        m_d.tabla == QLatin1String("Entrega") ? QStringLiteral("Nº entrega")
                                              : QStringLiteral("Nº anticipo"),
        "Codigo", DBEditCodigo);
    par(0, 1, QStringLiteral("Fecha"), "Fecha", DBEditFecha);
    par(0, 2, QStringLiteral("Importe"), "Importe", DBEditImporte);
    par(2, 0, QStringLiteral("Concepto"), "Concepto", DBEditConcepto);
    // Placed again to span the three columns of row 3; par had given it a single cell.
    g->addWidget(DBEditConcepto, 3, 0, 1, 3);
    par(4, 0, QStringLiteral("Cuenta"), "Cuenta", DBEditCuenta);
    DBEditCuenta->setInputMask(MascaraCuenta(nivelEjercicio()));
    ConstruyeLookups(g);
    auto *b = new QHBoxLayout;
    b->addStretch();
    ButtonGuardar = new QPushButton(QStringLiteral("&Guardar"), this);
    ButtonCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    ButtonAyuda = new QPushButton(QStringLiteral("Ayuda"), this);
    for (QPushButton *p : {ButtonGuardar, ButtonCancelar, ButtonAyuda})
        b->addWidget(p);
    v->addLayout(b);
    connect(ButtonGuardar, &QPushButton::clicked, this, [this] {
        if (Guardar())
            accept();
    });
    connect(ButtonCancelar, &QPushButton::clicked, this, [this] {
        ui::guarded(this, [&] {
            if (Mas->Editing())
                Mas->Cancel();
        });
        reject();
    });
    connect(ButtonAyuda, &QPushButton::clicked, this,
            [this] { AbreAyuda(this, QStringLiteral("30500")); });

    Mas->OnNewRecord = [this](db::Dataset &ds) {
        campo(ds, "Codigo").SetAsInteger(0);
        campo(ds, "Fecha").SetAsDate(QDate::currentDate());
        campo(ds, "Recibo").SetAsInteger(0);
        campo(ds, "Liq").SetAsInteger(0);
        NuevoRegistro(ds);
        campo(ds, "Cuenta").SetAsString(CuentaTesCaj);
        // ImporteAnterior holds the amount before the edit, which the field itself loses once a
        // new one is typed. A new movement starts from zero.
        ImporteAnterior = Money();
    };
    Mas->BeforeEdit = [this](db::Dataset &ds) {
        if (!Autorizado(m_d.area, 2))
            throw db::Abort{};
        // Unlike the window, the dialog allows editing a movement that belongs to a receipt; only
        // a settled one is refused.
        if (campo(ds, "Liq").AsInteger() != 0)
            throw db::Error(m_d.liqModificar);
        ImporteAnterior = campo(ds, "Importe").AsMoney();
    };
    auto estado = [this] {
        const bool nuevo = Mas->State() == db::DatasetState::Insert;
        for (const char *c : {"Codigo", "Fecha"})
            campo(*Mas, c).SetReadOnly(!nuevo);
    };
    connect(dsMas, &db::DataSource::stateChanged, this, estado);
    Mas->SetIndexFieldNames(QStringLiteral("Codigo"));
    // Opens on the range -1 to -1 so that existing movements are not loaded. Abre later narrows
    // the range to the requested number, and Nuevo inserts directly.
    Mas->SetRange({-1}, {-1});
    Mas->Open();
    configuraCuenta(*Mas);
}

void TFormDialogoMovimiento::Nuevo()
{
    Mas->Insert();
}

// Shows only the requested movement; false when there is none with that number.
bool TFormDialogoMovimiento::Abre(int codigo)
{
    Mas->SetRange({codigo}, {codigo});
    return !Mas->IsEmpty();
}

int TFormDialogoMovimiento::Codigo() const
{
    return Mas->Active() && !Mas->IsEmpty() ? campo(*Mas, "Codigo").AsInteger() : 0;
}

// With nothing pending it answers true and the button closes the dialog. Otherwise the receipt,
// the fields, the concept and the year are checked before the unit of work starts, so a refused
// save has changed nothing stored. Any throw makes the answer false and the dialog stays open for
// correction.
bool TFormDialogoMovimiento::Guardar()
{
    if (!Mas->Editing())
        return true;
    return ui::guarded(this, [&] {
        if (!CompruebaRecibo())
            throw db::Abort{};
        CompruebaCampos();
        if (campo(*Mas, "Concepto").AsString().trimmed().isEmpty())
            throw db::Error(QStringLiteral("Falta Concepto."));
        if (DCnt && (DCnt->ActivaEjercicioFecha(false, campo(*Mas, "Fecha").AsDate()) ||
                     DCnt->EjercicioCerrado()))
            throw db::Abort{};
        // A new movement is numbered here whatever was typed.
        if (Mas->State() == db::DatasetState::Insert)
            campo(*Mas, "Codigo").SetAsInteger(0);
        // The movement, its entry and the receipt's amounts commit together.
        GuardaConCodigo(*Mas, m_d.tabla, QStringLiteral("Codigo"), [this] {
            ActualizaRecibo();
            campo(*Mas, "Veri").SetAsBoolean(false);
            if (DCnt) {
                TApuntesEnCurso apuntes(*DCnt);
                // Failure here throws after ActualizaRecibo has run, so undoing the receipt's
                // change depends on the shared unit of work.
                if (Contabiliza())
                    throw db::Abort{};
                apuntes.confirma();
            }
            Mas->Post();
        });
    });
}

// ---- openers --------------------------------------------------------------------------------

bool PreparaMovimiento(TFormMovimientoCaja *f, int codigo)
{
    bool ok = false;
    if (!ui::guarded(nullptr,
                     [&] {
                         f->Prepara();
                         ok = f->Posiciona(codigo);
                     }) ||
        !ok) {
        // Reached by an exception or by a code not found. The window is destroyed here, so on
        // false the caller must not use f again.
        delete f;
        return false;
    }
    return true;
}

// For a window that is already prepared: goes to the row, or closes the window when the code does
// not exist. The close goes through the button, so it takes the same route as a user's click,
// including the frame and the question about pending changes.
void PosicionaOCierra(TFormMovimientoCaja *f, int codigo)
{
    bool ok = true;
    if (codigo != 0)
        ui::guarded(f, [&] { ok = f->Posiciona(codigo); });
    if (!ok)
        f->BitBtnCerrar->click();
    else
        f->DBGridMas->setFocus();
}

namespace {

// The modal form of a movements window.
class DialogoMovimiento : public QDialog
{
public:
    explicit DialogoMovimiento(TFormMovimientoCaja *f) : m_f(f)
    {
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        // The dialog becomes the owner through setParent, so the window must not delete itself on
        // closing: done still reads m_f, and the dialog destroys its child at the end.
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        f->setParent(this);
        l->addWidget(f);
        setObjectName(f->objectName() + QStringLiteral("Modal"));
        setWindowTitle(f->windowTitle());
        resize(f->size());
        // Calls the base done directly, because closeEvent has already asked about pending changes
        // before sending cerrado.
        QObject::connect(f, &TFormMovimientoCaja::cerrado, this,
                         [this] { QDialog::done(Accepted); });
    }
    // Escape and the dialog's close box arrive here through reject without passing the window's
    // closeEvent, so the question is asked here. A cancelled question keeps the dialog open.
    void done(int r) override
    {
        if (m_f->PreguntaGuardar())
            QDialog::done(r);
    }

private:
    TFormMovimientoCaja *m_f;
};

} // namespace

// Takes ownership of f: the local dialog destroys it on return, so the caller must not use it
// afterwards. Prepara must have run, since the grid receives the focus.
void MuestraMovimientoModal(TFormMovimientoCaja *f)
{
    DialogoMovimiento d(f);
    f->DBGridMas->setFocus();
    ui::EjecutaModal(d);
}
