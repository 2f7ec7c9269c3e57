/*
 * Runs the bank remittance window: a master record with a grid of receipt charges, its bank file
 * and its accounting entry. The buttons save pending edits first, then hand the work to
 * short-lived rules objects that act on the base by remittance code, so each action reloads the
 * grid and totals afterwards. Saving passes through the hooks set in construye: they check the
 * account, then book or take back the entry, which is confirmed once the row is posted and
 * cancelled if the post fails. The functions at the end open the window from the menu, accounting
 * documents and the receipt window.
 */
#include "FormRecBanco.h"

#include "accounting/core/AsientoRemesa.h"
#include "accounting/core/DCnt.h"
#include "clients/FormCliente.h"
#include "clients/FormClienteMandato.h"
#include "core/Acciones.h"
#include "core/Anfitrion.h"
#include "core/Ayuda.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Fechas.h"
#include "core/FormMedidor.h"
#include "core/Moneda.h"
#include "core/Permisos.h"
#include "core/Registros.h"
#include "core/TrabajoEnCurso.h"
#include "messaging/merge/FormDocEnviar.h"
#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/sys/IniFile.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/FieldRow.h"
#include "platform/ui/HourglassGuard.h"
#include "policies/FormPoliza.h"
#include "receipts/FormRecBanSeleccion.h"
#include "receipts/FormRecibo.h"
#include "receipts/FormRemesaCargoEstado.h"
#include "receipts/QRRecBan.h"
#include "ui/DespachoTablas.h"
#include "ui/FormLisBusca.h"
#include "ui/FormRegistro.h"
#include "ui/ListaCabeceras.h"
#include "ui/Modal.h"
#include "ui/Selecciona.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

// As a QPointer it goes back to null by itself when the window is destroyed, so
// VentanaRemesasBanco can hand it to the host without a stale pointer.
QPointer<TFormRecBanco> FormRecBanco;

namespace {

// The permission area of the window. The second argument that goes with it is 1 for a new
// remittance, 2 for saving, generating and selecting, 3 for deleting and 4 for printing.
constexpr int kArea = 43;

QString campo(const char *n)
{
    return QString::fromLatin1(n);
}

// For literals with accents or signs such as "º", which take two bytes in UTF-8; read through
// campo they would come out as two wrong characters each.
QString texto(const char *s)
{
    return QString::fromUtf8(s);
}

const QString kTitulo = QStringLiteral("Remesa recibos banco");

// The accounting shorthand: "-" becomes the zeros that make the account nivel digits long.
QString ExpandeCuenta(const QString &t, int nivel)
{
    // Text without a hyphen is returned untouched, and so is all text while the account length is
    // unknown, that is when nivel is 0 because no accounting is open.
    if (!t.contains(QLatin1Char('-')) || nivel <= 0)
        return t;
    const int i = t.indexOf(QLatin1Char('-'));
    QString r = t;
    r.remove(i, 1);
    // With nivel 8, "430-12" loses its hyphen and becomes "43012", five digits; the three missing
    // zeros go in where the hyphen stood, giving "43000012". When the digits already reach nivel,
    // only the hyphen goes.
    const int ceros = nivel - r.size();
    if (ceros > 0)
        r.insert(i, QString(ceros, QLatin1Char('0')));
    return r;
}

// The path the user chose last for the bank files, kept in the private settings.
QString CarpetaFicheros()
{
    const QString guardada = sys::IniFile(ArchivoConfiguracionPrivada())
                                 .readString(QStringLiteral("Remesas"), QStringLiteral("Carpeta"));
    // Until a folder has been stored, the file dialogs start in the user's home directory.
    return guardada.isEmpty() ? QDir::homePath() : guardada;
}

// Called only after a file was generated without error, so a failed or cancelled run leaves the
// earlier folder as the next proposal.
void GuardaCarpetaFicheros(const QString &carpeta)
{
    sys::IniFile(ArchivoConfiguracionPrivada())
        .writeString(QStringLiteral("Remesas"), QStringLiteral("Carpeta"), carpeta);
}

} // namespace

TFormRecBanco::TFormRecBanco(QWidget *parent)
    : TFormLote(QStringLiteral("FormRecBanco"), kTitulo, QStringLiteral("RecBan"), parent)
{
    FormRecBanco = this;
    // GeneraSepa asks for its path through this callable. A cancelled dialog gives an empty
    // string, which GeneraSepa takes as the order to stop.
    PideDestino = [this](const QString &propuesto, const QString &titulo) {
        QInputDialog d(this);
        d.setWindowTitle(titulo);
        d.setLabelText(QStringLiteral("Indique la ruta y nombre para el fichero"));
        d.setTextValue(propuesto);
        d.setOkButtonText(QStringLiteral("&Aceptar"));
        d.setCancelButtonText(QStringLiteral("&Cancelar"));
        if (ui::EjecutaModal(d) != QDialog::Accepted)
            return QString();
        return d.textValue();
    };
    // Built before the window is counted: if construye throws, the destructor does not run, and a
    // count already raised would stay raised.
    construye();
    if (DCnt) {
        ++DCnt->VentanasContables;
        // Remembers that this window raised the counter, so the destructor lowers it only in that
        // case. A window created before the accounting was open must not take one off a count it
        // did not add to.
        m_contado = true;
    }
}

TFormRecBanco::~TFormRecBanco()
{
    // DCnt is tested again because the accounting may have been closed while the window was alive.
    if (m_contado && DCnt)
        --DCnt->VentanasContables;
}

// Gives a fresh rules object on each call, bound to the accounting open at that moment and to the
// window's working date; the remittance itself is passed by code in each call.
TRemesa TFormRecBanco::reglas()
{
    TRemesa r(DApp->Base(), DCnt);
    r.hoy = Hoy;
    return r;
}

// The counterpart of reglas for the bank file: same base, accounting and date, used by both
// GeneraNorma19 and GeneraSepa.
TFicheroRemesa TFormRecBanco::fichero()
{
    TFicheroRemesa f(DApp->Base(), DCnt);
    f.hoy = Hoy;
    return f;
}

// Builds the pages and buttons first and sets the dataset rules afterwards. The hooks use widgets
// such as GridCargos and BArchivar, so these must exist before the dataset can fire them; the
// dataset itself is opened later, by Abre or Posiciona.
void TFormRecBanco::construye()
{
    ConstruyeBusqueda(QStringLiteral("Buscar"),
                      {{texto("Nº R.B."), QStringLiteral("Codigo")},
                       {texto("Título"), QStringLiteral("Titulo")},
                       {QStringLiteral("Fecha"), QStringLiteral("Fecha")}});

    // "&Ficha"
    auto *ficha = new QWidget;
    auto *vf = new QVBoxLayout(ficha);
    auto *g = new QGridLayout;
    vf->addLayout(g);
    EditCodigo = new ui::DBEdit(dsMas, campo("Codigo"));
    // The code is given when the row is saved, not typed by the user.
    EditCodigo->setFieldReadOnly(true);
    EditCodigo->setMaximumWidth(90);
    ui::addFieldRow(g, 0, texto("Remesa Nº"), EditCodigo, 0);
    EditFecha = new ui::DBDateEdit(dsMas, campo("Fecha"));
    ui::addFieldRow(g, 0, QStringLiteral("Fecha"), EditFecha, 2);
    ComboTipo = new ui::DBComboBox(dsMas, campo("IDTipoMandato"));
    // Each item joins the shown name with the number kept in IDTipoMandato, which is the number
    // Genera later branches on.
    ComboTipo->setNameValueItems({QStringLiteral("Norma 19=1"), QStringLiteral("SEPA B2B=3"),
                                  QStringLiteral("SEPA Core=4"), QStringLiteral("SEPA Core 1=2")});
    ui::addFieldRow(g, 0, QStringLiteral("Tipo mandato"), ComboTipo, 4);
    EditTitulo = new ui::DBEdit(dsMas, campo("Titulo"));
    ui::addFieldRow(g, 1, texto("Título"), EditTitulo, 0, 5);

    auto *cuenta = new QHBoxLayout;
    // Adds one part of the bank account to the row and caps its width at the digits plus two: a
    // part of 4 digits gets the width of six zeros and 12 pixels more. The cap is visual; it does
    // not limit what can be typed.
    auto parte = [&](ui::DBEdit *&e, const char *f, int ancho) {
        e = new ui::DBEdit(dsMas, campo(f));
        e->setMaximumWidth(
            e->fontMetrics().horizontalAdvance(QString(ancho + 2, QLatin1Char('0'))) + 12);
        cuenta->addWidget(e);
    };
    parte(EditPdc, "Pdc", 4);
    parte(EditEntidad, "Entidad", 4);
    parte(EditSucursal, "Sucursal", 4);
    parte(EditControl, "Control", 2);
    parte(EditCuenta, "Cuenta", 10);
    cuenta->addWidget(new QLabel(QStringLiteral("Sufijo")));
    parte(EditSufijo, "Sufijo", 3);
    cuenta->addStretch();
    auto *lc = new QLabel(QStringLiteral("P/DC - Ent. - Suc. - DC - Cuenta"));
    g->addWidget(lc, 2, 0);
    g->addLayout(cuenta, 2, 1, 1, 5);

    EditImputa = new ui::DBDateEdit(dsMas, campo("Imputa"));
    ui::addFieldRow(g, 3, QStringLiteral("F. Imputac."), EditImputa, 0);
    ComboSit = new ui::DBComboBox(dsMas, campo("Sit"));
    ComboSit->setItems({QStringLiteral("P"), QStringLiteral("E"), QStringLiteral("T")});
    ComboSit->setToolTip(QStringLiteral("(P) Pendiente, (E) Enviado al cobro y (T) Terminado"));
    ui::addFieldRow(g, 3, QStringLiteral("Sit."), ComboSit, 2);
    EditFSit = new ui::DBDateEdit(dsMas, campo("FSit"));
    ui::addFieldRow(g, 3, QStringLiteral("F. Sit."), EditFSit, 4);
    EditCta = new ui::DBEdit(dsMas, campo("Cta"));
    EditCta->setMaximumWidth(
        EditCta->fontMetrics().horizontalAdvance(QString(14, QLatin1Char('0'))) + 12);
    ui::addFieldRow(g, 4, QStringLiteral("Cuenta contable"), EditCta, 0);
    EditGasto = new ui::DBEdit(dsMas, campo("Gasto"));
    EditGasto->setMaximumWidth(120);
    ui::addFieldRow(g, 4, QStringLiteral("Gastos"), EditGasto, 2);
    MemoNota = new ui::DBMemo(dsMas, campo("Nota"));
    MemoNota->setMaximumHeight(50);
    ui::addFieldRow(g, 5, QStringLiteral("Observaciones"), MemoNota, 0, 5);
    g->setColumnStretch(5, 1);

    auto *totales = new QHBoxLayout;
    // Creates a caption and a framed value label, and leaves the label in the member passed by
    // reference so that ActualizaTotales can fill it later.
    auto total = [&](QLabel *&l, const QString &t) {
        totales->addWidget(new QLabel(t));
        l = new QLabel;
        l->setMinimumWidth(90);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setFrameShape(QFrame::StyledPanel);
        totales->addWidget(l);
    };
    total(LabelNumero, texto("Nº recibos"));
    total(LabelTotal, QStringLiteral("Total"));
    total(LabelCobrado, QStringLiteral("Cobrado"));
    total(LabelDevuelto, QStringLiteral("Devuelto"));
    totales->addStretch();
    vf->addLayout(totales);

    GridCargos = new QTableWidget(0, 10);
    GridCargos->setHorizontalHeaderLabels({QStringLiteral("Recibo"), QStringLiteral("Tomador"),
                                           texto("Póliza Nº"), QStringLiteral("Cuenta banco"),
                                           QStringLiteral("Importe"), QStringLiteral("Pago"),
                                           QStringLiteral("S"), QStringLiteral("Gasto Dev."),
                                           QStringLiteral("F. Dev."), QStringLiteral("Titular")});
    GridCargos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridCargos->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridCargos->setSelectionMode(QAbstractItemView::SingleSelection);
    GridCargos->verticalHeader()->hide();
    GridCargos->horizontalHeader()->setStretchLastSection(true);
    GridCargos->setContextMenuPolicy(Qt::CustomContextMenu);
    vf->addWidget(GridCargos, 1);
    Paginas->addTab(ficha, QStringLiteral("&Ficha"));

    MenuCargos = new QMenu(this);
    // Adds a menu entry whose action runs inside ui::guarded, so an exception thrown by the charge
    // rules or the base ends there and does not travel into Qt's event loop.
    auto item = [this](const QString &t, auto f) {
        QAction *a = MenuCargos->addAction(t);
        connect(a, &QAction::triggered, this, [this, f] { ui::guarded(this, [&] { f(); }); });
        return a;
    };
    item(QStringLiteral("&Incluir"), [this] { Incluir(); });
    item(QStringLiteral("&Excluir"), [this] { Excluir(); });
    item(QStringLiteral("Excluir &todos"), [this] { ExcluirTodos(); });
    item(QStringLiteral("M&odificar importe"), [this] { ModificarImporte(); });
    item(QStringLiteral("&Cobrado/Devuelto"), [this] { CargoEstado(); });
    MenuCargos->addSeparator();
    // The chosen charge is looked up when the entry is clicked, not when the menu is built, so the
    // menu follows the grid's current row.
    auto cargo = [this](const QString &ninguno) { return cargoElegido(ninguno); };
    // The grid holds the charge's code, so the receipt is read from the charge row in the base.
    auto reciboDe = [](int c) {
        return LeeEntero(QStringLiteral("RecBanD"), campo("Codigo"), c, campo("Recibo"));
    };
    // A field of a charge's receipt.
    auto delRecibo = [reciboDe](int c, const char *n) {
        // Two reads in a row: from the charge to its receipt, then from the receipt to the field
        // wanted, such as its client or its policy.
        return LeeEntero(QStringLiteral("Recibo"), campo("Codigo"), reciboDe(c), campo(n));
    };
    item(QStringLiteral("&Mandato"), [cargo] {
        if (const int c = cargo(QStringLiteral("No se han encontrado Recibos.")))
            AbreMandato(LeeEntero(QStringLiteral("RecBanD"), campo("Codigo"), c,
                                  campo("IDClienteMandato")));
    });
    item(QStringLiteral("C&liente"), [cargo, delRecibo] {
        const int c = cargo(QStringLiteral("No se han encontrado recibos."));
        // The charge is tested first, so with an empty grid the user sees the "no receipts"
        // message and the permission is not consulted.
        if (c != 0 && TienePermiso(15, 0))
            AbreClienteModal(delRecibo(c, "Tomador"));
    });
    item(texto("&Póliza"), [cargo, delRecibo] {
        const int c = cargo(texto("No se han encontrado Pólizas."));
        if (c != 0 && TienePermiso(22, 0))
            AbrePolizaModal(delRecibo(c, "Poliza"));
    });
    // The receipt window opens through the lookup dispatch once it is registered there.
    QAction *recibo = item(QStringLiteral("&Recibo"), [cargo, reciboDe] {
        if (const int c = cargo(QStringLiteral("No se han encontrado Recibos.")))
            DespachoTablas::Abre(MarcoLookup::Linea, QStringLiteral("Recibo"), reciboDe(c));
    });
    // Decided once, while the window is built: the entry shows only if the user has the permission
    // and the receipt opener is registered by then.
    recibo->setVisible(TienePermiso(35, 0) &&
                       DespachoTablas::TieneAbrir(MarcoLookup::Linea, QStringLiteral("Recibo")));
    connect(GridCargos, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { MenuCargos->popup(GridCargos->viewport()->mapToGlobal(p)); });

    // "&Lista"
    auto *lista = new QWidget;
    auto *vl = new QVBoxLayout(lista);
    auto *filtro = new QGroupBox(QStringLiteral("Filtro"));
    auto *gf = new QGridLayout(filtro);
    EditDesde = new QLineEdit;
    EditHasta = new QLineEdit;
    EditFechaDesde = new QLineEdit;
    EditFechaHasta = new QLineEdit;
    for (QLineEdit *e : {EditDesde, EditHasta, EditFechaDesde, EditFechaHasta})
        e->setMaximumWidth(100);
    // An untouched masked box reads as "//", which does not parse as a date, so AplicarFiltro
    // treats it as no limit.
    EditFechaDesde->setInputMask(QStringLiteral("99/99/0000;_"));
    EditFechaHasta->setInputMask(QStringLiteral("99/99/0000;_"));
    gf->addWidget(new QLabel(texto("Nº remesa")), 0, 0);
    gf->addWidget(EditDesde, 0, 1);
    gf->addWidget(EditHasta, 0, 2);
    gf->addWidget(new QLabel(QStringLiteral("Fecha")), 1, 0);
    gf->addWidget(EditFechaDesde, 1, 1);
    gf->addWidget(EditFechaHasta, 1, 2);
    BAplicar = new QPushButton(QStringLiteral("Aplicar Filtro"));
    BQuitar = new QPushButton(QStringLiteral("Quitar Filtro"));
    BQuitar->setEnabled(false);
    gf->addWidget(BAplicar, 0, 3);
    gf->addWidget(BQuitar, 1, 3);
    gf->setColumnStretch(4, 1);
    vl->addWidget(filtro);
    connect(BAplicar, &QPushButton::clicked, this,
            [this] { ui::guarded(this, [&] { AplicarFiltro(); }); });
    connect(BQuitar, &QPushButton::clicked, this,
            [this] { ui::guarded(this, [&] { QuitarFiltro(); }); });
    vl->addWidget(GridLista = ConstruyeLista(texto("Nº R.B.")), 1);
    Paginas->addTab(lista, QStringLiteral("&Lista"));

    // Button column.
    ConstruyeBotones();
    // PreguntaGuardar comes last in the condition: without permission the user is not asked about
    // pending changes for an action that will not happen.
    BNuevo = Boton(QStringLiteral("&Nuev."), QStringLiteral("Nueva remesa"), [this] {
        if (Autorizado(kArea, 1) && PreguntaGuardar())
            Nuevo();
    });
    BArchivar = Boton(QStringLiteral("&Arch."), QStringLiteral("Archivar remesa"), [this] {
        if (Autorizado(kArea, 2) && Guardar())
            ui::info(QStringLiteral("Documento archivado."), this);
    });
    BEliminar = Boton(QStringLiteral("&Elimin."), QStringLiteral("Eliminar remesa"), [this] {
        if (Autorizado(kArea, 3))
            Eliminar();
    });
    BImprimir = Boton(QStringLiteral("&Impr."), QStringLiteral("Imprimir"), [this] {
        if (Autorizado(kArea, 4) && PreguntaGuardar())
            Imprimir();
    });
    BGenerar =
        Boton(QStringLiteral("&Gen."), QStringLiteral("Generar remesa y cobrar recibos"), [this] {
            if (Autorizado(kArea, 2))
                Genera();
        });
    // No question about pending changes here, because Selecciona saves them itself through
    // guardaSiEdita.
    BSeleccionar = Boton(QStringLiteral("&Sel."), QStringLiteral("Seleccionar Recibos"), [this] {
        if (Autorizado(kArea, 2))
            Selecciona();
    });
    // One merged document per charge of the remittance ("Enviar a todos").
    BEnviar = Boton(QStringLiteral("En&v."), QStringLiteral("Enviar documento/s"), [this] {
        if (PreguntaGuardar() && Codigo() != 0)
            EnviarDocumentoCombinado(21, CargoActual(), QStringLiteral("RecBan=%1").arg(Codigo()),
                                     this);
    });
    BDigitalizar = Boton(QStringLiteral("&Dig"), QStringLiteral("Digitalizar documentos"), [this] {
        if (AutorizadoAbrir(123) && PreguntaGuardar() && Codigo() != 0)
            ServiciosDeEnlace().muestraArchivex(this, 10, Codigo());
    });
    // The button is shown only when the archive service has been linked in before the window is
    // built.
    BDigitalizar->setVisible(bool(ServiciosDeEnlace().muestraArchivex));
    BAyuda = Boton(QStringLiteral("A&yud."), QStringLiteral("Ayuda"),
                   [this] { AbreAyuda(this, QStringLiteral("remesas-banco")); });
    ConstruyeNavegacion(12);
    // The enabled state mirrors the permissions at construction; the handlers above still ask
    // Autorizado on each click.
    BNuevo->setEnabled(TienePermiso(kArea, 1));
    BArchivar->setEnabled(TienePermiso(kArea, 2));
    BGenerar->setEnabled(TienePermiso(kArea, 2));
    BSeleccionar->setEnabled(TienePermiso(kArea, 2));
    BEliminar->setEnabled(TienePermiso(kArea, 3));
    BImprimir->setEnabled(TienePermiso(kArea, 4));

    // The rules of the master.
    Mas->OnNewRecord = [this](db::Dataset &ds) {
        auto f = [&ds](const char *n) -> db::Field & { return ds.FieldByName(campo(n)); };
        // Zero marks a row without a code yet. Guardar has the real one assigned, and the actions
        // that need a stored remittance stop when they find 0.
        f("Codigo").SetAsInteger(0);
        f("Fecha").SetAsDate(Hoy);
        f("Imputa").SetAsDate(Hoy);
        f("FSit").SetAsDate(Hoy);
        f("Sit").SetAsString(QStringLiteral("P"));
        f("Sufijo").SetAsInteger(0);
        f("Gasto").SetAsMoney(Money());
        const db::ResultSet u = DApp->Base().select(
            QStringLiteral("SELECT IDTipoMandato, Pdc, Entidad, Sucursal, Control, Cuenta, Sufijo "
                           "FROM RecBan WHERE Codigo = (SELECT MAX(Codigo) FROM RecBan)"));
        if (!u.rows.isEmpty()) {
            // The order must match the columns of the SELECT above, since values are copied by
            // position: column 1 is Pdc, column 6 is Sufijo.
            const char *const campos[] = {"IDTipoMandato", "Pdc",    "Entidad", "Sucursal",
                                          "Control",       "Cuenta", "Sufijo"};
            for (int i = 0; i < 7; ++i)
                f(campos[i]).SetValue(u.rows[0].value(i));
        }
    };
    // An exception thrown in this hook stops the post, which is how antesDeGuardar refuses a row.
    Mas->BeforePost = [this](db::Dataset &) { antesDeGuardar(); };
    // The entries prepared in BeforePost are confirmed only once the row itself has been written,
    // so the books do not get ahead of the remittance.
    Mas->AfterPost = [](db::Dataset &) {
        if (DCnt)
            DCnt->ConfirmaApuntes();
    };
    // Giving up the edit drops entries that were prepared but not confirmed, then shows the
    // charges of the row the dataset has returned to.
    Mas->AfterCancel = [this](db::Dataset &) {
        if (DCnt)
            DCnt->CancelaApuntes();
        despuesDeMover();
    };
    // The account's parts are shown with their digits.
    for (const auto &[n, formato] :
         {std::pair{"Entidad", "0000"}, std::pair{"Sucursal", "0000"}, std::pair{"Control", "00"},
          std::pair{"Cuenta", "0000000000"}, std::pair{"Sufijo", "000"}})
        Mas->FieldByName(campo(n)).SetDisplayFormat(QString::fromLatin1(formato));
    // Moving to another row reloads its charges, since the grid is filled by hand and is not bound
    // to the dataset.
    Mas->AfterScroll = [this](db::Dataset &) { despuesDeMover(); };
    Mas->OnStateChange = [this](db::Dataset &) { aplicaEstado(); };
    // Writes the expanded account back into the field. The comparison is what ends the chain:
    // setting the field fires this hook again, and the second time the text is already complete.
    Mas->FieldByName(campo("Cta")).OnChange = [](db::Field &f) {
        const int nivel = DCnt ? DCnt->DatosEjercicio.Nivel : 0;
        const QString e = ExpandeCuenta(f.AsString(), nivel);
        if (e != f.AsString())
            f.SetAsString(e);
    };
    // The value may still carry the hyphen at this point, so it is expanded here too before it is
    // looked up. An empty account passes, so that the field can be cleared while editing;
    // antesDeGuardar refuses it on saving.
    Mas->FieldByName(campo("Cta")).OnValidate = [this](db::Field &, const QVariant &v) {
        const QString cta =
            ExpandeCuenta(v.toString().trimmed(), DCnt ? DCnt->DatosEjercicio.Nivel : 0);
        if (!cta.isEmpty())
            compruebaCuenta(cta);
    };
    // Puts the code in capitals. As with the account, writing only when the text differs keeps the
    // hook from calling itself without end.
    Mas->FieldByName(campo("Pdc")).OnChange = [](db::Field &f) {
        if (f.AsString() != f.AsString().toUpper())
            f.SetAsString(f.AsString().toUpper());
    };
    // Refuses "T" as soon as it is chosen if the charges do not allow it yet. antesDeGuardar
    // repeats the test, because the charges may change between the choice and the save.
    Mas->FieldByName(campo("Sit")).OnValidate = [this](db::Field &, const QVariant &v) {
        if (v.toString() == QLatin1String("T")) {
            const QString m = reglas().CompruebaTerminar(Codigo());
            if (!m.isEmpty())
                throw db::Error(m);
        }
    };
    // A null suffix is accepted; otherwise both limits are valid, so 0 and 999 pass and 1000 is
    // refused.
    Mas->FieldByName(campo("Sufijo")).OnValidate = [](db::Field &, const QVariant &v) {
        if (!v.isNull() && (v.toInt() < 0 || v.toInt() > 999))
            throw db::Error(texto("Sufijo debe estar entre 0 y 999."));
    };

    for (ui::DBDateEdit *f : {EditFecha, EditImputa, EditFSit})
        FechaConEnter(f);
    // Enter on the bank sub-account picks it from the accounts; the dates are the base's.
    SubCuentaConEnter(EditCta);
    resize(900, 620);
}

// Opens the master on its first remittance, or straight on a new one when the table is empty, so
// the page has a row to show.
void TFormRecBanco::Abre()
{
    Mas->Open();
    if (Mas->IsEmpty())
        Nuevo();
    else
        Mas->First();
    despuesDeMover();
}

// Goes to a remittance by code and reloads its charges. Zero means no remittance in particular:
// the dataset is opened, the position is kept and the result is true. An unknown code shows an
// error and gives false, which keeps abreModal from showing its dialog.
bool TFormRecBanco::Posiciona(int remesa)
{
    if (!Mas->Active())
        Mas->Open();
    if (remesa == 0)
        return true;
    // A remittance hidden by the list's filter is not missing, so the filter is removed and the
    // search below is made again over all rows.
    if (Mas->Filtered() && !Mas->Locate(campo("Codigo"), remesa))
        QuitarFiltro();
    if (!Mas->Locate(campo("Codigo"), remesa)) {
        ui::error(QStringLiteral("Remesa banco no existe"), this);
        return false;
    }
    despuesDeMover();
    return true;
}

// Searches the charge code stored behind the first column, not the text shown there, which is the
// receipt number. False means the charge is not in the grid, for example after it was excluded.
bool TFormRecBanco::PosicionaCargo(int cargo)
{
    for (int i = 0; i < GridCargos->rowCount(); ++i)
        if (GridCargos->item(i, 0)->data(Qt::UserRole).toInt() == cargo) {
            GridCargos->selectRow(i);
            GridCargos->setCurrentCell(i, 0);
            return true;
        }
    return false;
}

// With no current row the first charge stands in, so the charge actions work on it even if the
// user has not clicked the grid. Zero is returned only for an empty grid.
int TFormRecBanco::CargoActual() const
{
    const int row = GridCargos->currentRow();
    if (row < 0 || row >= GridCargos->rowCount())
        return GridCargos->rowCount() > 0 ? GridCargos->item(0, 0)->data(Qt::UserRole).toInt() : 0;
    return GridCargos->item(row, 0)->data(Qt::UserRole).toInt();
}

int TFormRecBanco::cargoElegido(const QString &ninguno)
{
    const int c = CargoActual();
    if (c == 0)
        ui::error(ninguno, this);
    return c;
}

void TFormRecBanco::Nuevo()
{
    if (!Mas->Active())
        Mas->Open();
    // The filter goes first because a new remittance need not meet it, and its row could then
    // vanish from the list once saved.
    if (Mas->Filtered())
        QuitarFiltro();
    // Insert fires OnNewRecord, which fills in the defaults and the last bank account.
    Mas->Insert();
    Paginas->setCurrentIndex(0);
    EditTitulo->setFocus();
    despuesDeMover();
}

// Last gate before the row is written. It completes the bank account, requires a valid sub-account
// and then matches the books to the state: saving at "T" books the entry, leaving "T" takes it
// back, other changes touch no entry. Each refusal is an exception, so nothing is posted.
void TFormRecBanco::antesDeGuardar()
{
    db::Dataset &ds = *Mas;
    auto f = [&ds](const char *n) -> db::Field & { return ds.FieldByName(campo(n)); };
    TRemesa::CompletaCuenta(ds);
    const QString cta = f("Cta").AsString().trimmed();
    if (cta.isEmpty()) {
        EditCta->setFocus();
        throw db::Error(QStringLiteral("Cuenta contable no especificada."));
    }
    const QDate imputa = f("Imputa").AsDate();
    const bool nueva = Mas->State() == db::DatasetState::Insert;
    const int codigo = f("Codigo").AsInteger();
    const QString sit = f("Sit").AsString();
    // The value before the edit tells whether there is an entry to undo. A row being inserted has
    // no earlier state, so it is ruled out first.
    const bool eraTerminada = !nueva && f("Sit").OldValue().toString() == QLatin1String("T");
    compruebaCuenta(cta);
    if (sit == QLatin1String("T")) {
        const QString m = reglas().CompruebaTerminar(codigo);
        if (!m.isEmpty())
            throw db::Error(m);
        // Without open accounting a remittance cannot be terminated, since its entry could not be
        // booked.
        if (!DCnt)
            throw db::Error(texto("La contabilidad no está abierta."));
        // A true result means the entry was not made, and the post is stopped. This branch runs on
        // each save at "T", not only on the change to it.
        if (ContabilizaRemesa(*DCnt, codigo, imputa, cta, f("Gasto").AsMoney()))
            throw db::Abort{};
    } else if (eraTerminada && DCnt) {
        // Only a terminated remittance has an entry to take back.
        const QDate antes = f("Imputa").OldValue().toDate();
        if (DCnt->EliminaAsientoDocumento(QStringLiteral("SCB"), codigo,
                                          antes.isValid() ? antes : imputa))
            throw db::Abort{};
    }
}

// Throws if the account cannot be used, both while the field is validated and before posting. With
// no accounting open there is nothing to check against, and any account passes.
void TFormRecBanco::compruebaCuenta(const QString &cta)
{
    if (!DCnt)
        return;
    // The year of the posting date is activated before the lookup, so the account is searched in
    // the year the entry belongs to. A true result is the failure.
    if (DCnt->ActivaEjercicioFecha(false, Mas->FieldByName(campo("Imputa")).AsDate()))
        throw db::Error(QStringLiteral("No se puede abrir el ejercicio."));
    // A group account ("572") is no sub-account: its entry would unbalance the books.
    if (!DCnt->EsSubcuenta(cta)) {
        EditCta->setFocus();
        throw db::Error(QStringLiteral("Subcuenta ") + cta + texto(" no existe."));
    }
}

// Writes pending changes and tells whether the caller may go on. With nothing being edited that is
// true at once, so callers need not check first.
bool TFormRecBanco::Guardar()
{
    if (!Mas->Active() || !Mas->Editing())
        return true;
    // Asks the bound editors to hand over their text before the post; otherwise the field that
    // still has the focus could be saved with its old value.
    emit dsMas->updateRecord();
    const bool nueva = Mas->State() == db::DatasetState::Insert;
    const bool ok = ui::guarded(this, [&] {
        try {
            if (nueva) {
                // Set back to 0 on each attempt, since an earlier failed one may have left a code
                // behind. GuardaConCodigo then deals with the code and is given the post to run.
                Mas->FieldByName(campo("Codigo")).SetAsInteger(0);
                GuardaConCodigo(*Mas, QStringLiteral("RecBan"), campo("Codigo"),
                                [&] { Mas->Post(); });
            } else {
                Mas->Post();
            }
        } catch (...) {
            // Entries prepared in BeforePost must not outlive a failed post, or the next
            // confirmation would carry them along. The exception then goes on to ui::guarded.
            if (DCnt)
                DCnt->CancelaApuntes();
            throw;
        }
    });
    ActualizaTotales();
    aplicaEstado();
    // Having no error is not enough: the dataset must also have left the edit state, so a post
    // that was stopped does not count as saved.
    return ok && !Mas->Editing();
}

// Saves without asking, unlike PreguntaGuardar. The charge actions use it because the rules work
// on the stored row and need its real code.
bool TFormRecBanco::guardaSiEdita()
{
    return !Mas->Editing() || Guardar();
}

void TFormRecBanco::Cancelar()
{
    if (Mas->Active() && Mas->Editing())
        Mas->Cancel();
}

// Refuses terminated remittances, those with charges and those with linked documents, in that
// order and before asking the user. True only when a stored remittance was really deleted.
bool TFormRecBanco::Eliminar()
{
    if (!Mas->Active() || Mas->IsEmpty())
        return false;
    // A remittance that was not saved yet has no row to delete, so the edit is simply cancelled;
    // the result is false as nothing was removed from the base.
    if (Mas->State() == db::DatasetState::Insert) {
        Mas->Cancel();
        return false;
    }
    const int codigo = Codigo();
    if (Mas->FieldByName(campo("Sit")).AsString() == QLatin1String("T")) {
        ui::error(texto("Remesa terminada. Imposible eliminar."), this);
        return false;
    }
    if (ExisteRegistro(QStringLiteral("RecBanD"), campo("RecBan"), codigo)) {
        ui::error(texto("Remesa con recibos. Imposible eliminar."), this);
        return false;
    }
    bool documentos = false;
    {
        ui::HourglassGuard reloj;
        // The 10 is the same link type that the digitise button passes when it opens the documents
        // of a remittance.
        documentos = ExisteRegistroY(QStringLiteral("tblDocumento"), campo("IDEnlace"), codigo,
                                     campo("IDDocumentoEnlace"), 10);
    }
    if (documentos) {
        ui::error(texto("Operación cancelada. La remesa seleccionada está relacionada con "
                        "registros en:\n\t· Archivex.\n\nPara eliminar el registro seleccionado, "
                        "tendrá que eliminar primero los registros relacionados."),
                  this);
        return false;
    }
    if (!PreguntaEliminar(texto("¿Eliminar remesa?")))
        return false;
    const bool ok = ui::guarded(this, [&] {
        try {
            Mas->Delete();
            if (DCnt)
                DCnt->ConfirmaApuntes();
        } catch (...) {
            if (DCnt)
                DCnt->CancelaApuntes();
            throw;
        }
    });
    if (!ok)
        return false;
    // Deleting the last remittance leaves nothing to show, so a new one is started, as Abre does
    // with an empty table.
    if (Mas->IsEmpty())
        Nuevo();
    despuesDeMover();
    ui::info(QStringLiteral("Remesa eliminada."), this);
    return true;
}

void TFormRecBanco::Imprimir()
{
    ImprimeRemesasBanco(Codigo());
}

// Common way in for the bank file. It saves, stops if any receipt has a cancelled mandate, and
// chooses the format by mandate type; a type outside the four known ones generates nothing.
void TFormRecBanco::Genera()
{
    if (!guardaSiEdita())
        return;
    const int codigo = Codigo();
    if (codigo == 0)
        return;
    // The result is the number of a receipt whose mandate is cancelled, or 0 if there is none; a
    // single one blocks the whole file.
    const int cancelado = reglas().ReciboMandatoCancelado(codigo);
    if (cancelado != 0) {
        ui::error(texto("Mandato bancario de recibo nº") + QString::number(cancelado) +
                      texto(" está cancelado."),
                  this);
        return;
    }
    switch (Mas->FieldByName(campo("IDTipoMandato")).AsInteger()) {
    case kNorma19:
        GeneraNorma19();
        break;
    case kSepaCore1:
    case kSepaB2B:
    case kSepaCore:
        GeneraSepa();
        break;
    default:
        break;
    }
    ActualizaTotales();
}

namespace {

// The run's outcome: the success message with the charges left out, or the error.
void MuestraResultado(const ResultadoFicheroRemesa &r, QWidget *padre)
{
    // An error excludes the success message. Charges left out do not make the run fail: they are
    // listed one per line in the message's details.
    if (!r.ok()) {
        ui::error(r.error, padre);
        return;
    }
    if (r.excluidos.isEmpty()) {
        ui::info(QStringLiteral("Remesa generada correctamente."), padre);
        return;
    }
    ui::message(ui::Icon::Information,
                texto("Remesa generada correctamente.\nLos recibos siguientes no se han incluido "
                      "en el fichero:"),
                ui::Ok, padre, {}, r.excluidos.join(QLatin1Char('\n')));
}

} // namespace

void TFormRecBanco::GeneraNorma19()
{
    if (!PreguntaGuardar())
        return;
    const int codigo = Codigo();
    TFicheroRemesa f = fichero();
    // The state is checked before the path is asked for, so the user does not choose a file for a
    // remittance that cannot be generated.
    const QString sit = f.CompruebaSituacion(codigo);
    if (!sit.isEmpty()) {
        ui::error(sit, this);
        return;
    }
    if (!ExisteRegistro(QStringLiteral("RecBanD"), campo("RecBan"), codigo))
        return;
    const QString destino = SeleccionaDestinoRemesa(
        QDir(CarpetaFicheros()).filePath(TFicheroRemesa::NombreNorma19(codigo)));
    // An empty path means that the dialog was closed without "&Gen.".
    if (destino.isEmpty())
        return;
    ResultadoFicheroRemesa r;
    try {
        ui::HourglassGuard reloj;
        r = f.GeneraNorma19(codigo, destino);
    } catch (...) {
        // The plain message is shown first and the exception is thrown on, so its details still
        // reach the caller. The refresh and the result below are skipped.
        ui::error(texto("Error generando remesa."), this);
        throw;
    }
    if (r.ok())
        GuardaCarpetaFicheros(QFileInfo(destino).absolutePath());
    // The generation works through the base and not through this dataset, so the row is read
    // again. Posiciona then returns to the remittance and reloads its charges and totals.
    Mas->Refresh();
    Posiciona(codigo);
    MuestraResultado(r, this);
}

// Generates the file for the three SEPA types, which share the steps and differ in the title and
// the proposed name. In contrast to Norma 19, the path may name a folder that does not exist yet,
// and the user is offered to create it.
void TFormRecBanco::GeneraSepa()
{
    const int codigo = Codigo();
    const int tipo = Mas->FieldByName(campo("IDTipoMandato")).AsInteger();
    TFicheroRemesa f = fichero();
    const QString sit = f.CompruebaSituacion(codigo);
    if (!sit.isEmpty()) {
        ui::error(sit, this);
        return;
    }
    const QString titulo = tipo == kSepaCore1 ? QStringLiteral("Remesa banco SEPA Core 1")
                           : tipo == kSepaB2B ? QStringLiteral("Remesa banco SEPA B2B")
                                              : QStringLiteral("Remesa banco SEPA Core");
    const QString destino = PideDestino(
        QDir(CarpetaFicheros()).filePath(TFicheroRemesa::NombreSepa(tipo, codigo)), titulo);
    // A path of nothing but spaces counts as cancelled too.
    if (destino.trimmed().isEmpty())
        return;
    const QString carpeta = QFileInfo(destino).absolutePath();
    if (!QDir(carpeta).exists()) {
        if (!ui::confirm(QStringLiteral("Directorio '") + carpeta +
                             texto("' no existe. ¿Desea crearlo ahora?"),
                         this))
            return;
        // mkpath also creates the missing parent folders, so one confirmation is enough for a deep
        // path.
        if (!QDir().mkpath(carpeta)) {
            ui::error(texto("No se ha podido crear el directorio '") + carpeta +
                          QStringLiteral("'."),
                      this);
            return;
        }
    }
    ResultadoFicheroRemesa r;
    {
        ui::HourglassGuard reloj;
        r = f.GeneraSepa(codigo, destino);
    }
    if (r.ok())
        GuardaCarpetaFicheros(carpeta);
    Mas->Refresh();
    Posiciona(codigo);
    MuestraResultado(r, this);
}

// Fills an empty remittance with the receipts that meet the user's conditions. It goes on only
// with a saved remittance that is neither sent nor terminated and has no charges; the rules test
// for charges again, because another user may get there first.
void TFormRecBanco::Selecciona()
{
    if (!guardaSiEdita())
        return;
    const int codigo = Codigo();
    if (codigo == 0)
        return;
    const QString sit = Mas->FieldByName(campo("Sit")).AsString();
    if (sit == QLatin1String("E") || sit == QLatin1String("T"))
        return;
    if (ExisteRegistro(QStringLiteral("RecBanD"), campo("RecBan"), codigo)) {
        ui::error(texto("Remesa ya tiene recibos seleccionados. Imposible continuar."), this);
        return;
    }
    // Held from the conditions on: a close that comes with their acceptance waits for the job.
    const TrabajoEnCurso enCurso(this);
    const CondicionSeleccion c = SeleccionaRecibosRemesa(this);
    // Empty when the selection was closed without accepting; nothing has been written at this
    // point.
    if (c.vacia())
        return;
    TFormMed *med = IniciaProgreso(this, windowTitle(), 0);
    // The progress window can be closed while events are processed during the run. The guarded
    // pointer turns null then, and the work goes on without showing progress.
    QPointer<TFormMed> vivo = med;
    med->Mensaje(QStringLiteral("Seleccionando Recibos."));
    QCoreApplication::processEvents();
    int anadidos = 0;
    try {
        anadidos = reglas().AnadeSeleccion(codigo, c, [&](int paso, int total) {
            if (!vivo)
                return;
            // The total is known only when the first step arrives, so the bar gets its range and
            // its new text here.
            if (paso == 1) {
                vivo->Med->setMaximum(total);
                vivo->Mensaje(QStringLiteral("Incluyendo Recibos Domiciliados."));
            }
            vivo->Avanza();
            // Events are handled once every 200 steps to keep the window painting without slowing
            // the run: with 450 receipts, at steps 200 and 400.
            if (paso % 200 == 0)
                QCoreApplication::processEvents();
        });
    } catch (...) {
        if (vivo)
            vivo->close();
        // The grid is read again even after a failure, so it shows what the base really holds and
        // not what was there before the run.
        cargaCargos();
        throw;
    }
    if (vivo)
        vivo->close();
    if (anadidos == TRemesa::kYaTieneCargos) {
        // Another workstation's selection came first: its charges are shown.
        cargaCargos();
        ui::error(texto("Remesa ya tiene recibos seleccionados. Imposible continuar."), this);
        return;
    }
    // This test comes after the special code above, which has its own message; what is left below
    // zero means no receipt met the conditions.
    if (anadidos < 0) {
        ui::error(QStringLiteral("No se han encontrado Recibos pendientes de cobro."), this);
        return;
    }
    cargaCargos();
    ui::info(texto("Selección finalizada correctamente."), this);
}

// Adds one receipt to the remittance. A receipt passed by the caller is used directly; with 0 the
// user picks one, and picking none ends the action without a message.
void TFormRecBanco::Incluir(int recibo)
{
    if (!guardaSiEdita())
        return;
    const int codigo = Codigo();
    if (codigo == 0)
        return;
    // Asked before the picker opens, so the user does not search for a receipt in a remittance
    // whose charges can no longer change. The word passed in names the action for the message.
    const QString cambio = reglas().CompruebaCambioCargos(codigo, QStringLiteral("incluir"));
    if (!cambio.isEmpty()) {
        ui::error(cambio, this);
        return;
    }
    if (recibo == 0)
        recibo = SeleccionaRecibo(0);
    if (recibo == 0)
        return;
    const QString m = reglas().Incluye(codigo, recibo);
    if (!m.isEmpty())
        ui::error(m, this);
    cargaCargos();
}

void TFormRecBanco::Excluir()
{
    if (!guardaSiEdita())
        return;
    const int cargo = cargoElegido(QStringLiteral("No se han seleccionado recibos."));
    if (cargo == 0)
        return;
    // The rules answer with the reason for a refusal, and an answer of only spaces is not shown.
    // The grid is reloaded either way.
    const QString m = reglas().Excluye(cargo);
    if (!m.trimmed().isEmpty())
        ui::error(m, this);
    cargaCargos();
}

void TFormRecBanco::ExcluirTodos()
{
    if (!guardaSiEdita())
        return;
    const int codigo = Codigo();
    TRemesa r = reglas();
    QString m = r.CompruebaCambioCargos(codigo, QStringLiteral("excluir"));
    // The search for charges is made only if the change is allowed, so the message shown is the
    // first reason that applies.
    if (m.isEmpty() && !ExisteRegistro(QStringLiteral("RecBanD"), campo("RecBan"), codigo))
        m = QStringLiteral("No se han seleccionado recibos.");
    if (!m.isEmpty()) {
        ui::error(m, this);
        return;
    }
    if (!ui::confirm(texto("¿Excluir todos los recibos?"), this))
        return;
    try {
        m = r.ExcluyeTodos(codigo);
    } catch (...) {
        // Reloaded before the exception goes on, so the grid matches the base however far the
        // exclusion got.
        cargaCargos();
        throw;
    }
    if (!m.trimmed().isEmpty())
        ui::error(m, this);
    cargaCargos();
}

// Changes the amount to be collected by one charge. The state is checked first, then the user
// types an amount that goes to the rules as text, and the same charge is selected again at the
// end.
void TFormRecBanco::ModificarImporte()
{
    if (!guardaSiEdita())
        return;
    TRemesa r = reglas();
    const QString cambio = r.CompruebaCambioCargos(Codigo(), QStringLiteral("incluir"));
    if (!cambio.isEmpty()) {
        ui::error(cambio, this);
        return;
    }
    const int cargo = cargoElegido(QStringLiteral("No se han seleccionado recibos."));
    if (cargo == 0)
        return;
    const int recibo =
        LeeEntero(QStringLiteral("RecBanD"), campo("Codigo"), cargo, campo("Recibo"));
    QInputDialog d(this);
    d.setWindowTitle(QStringLiteral("Modificar importe"));
    d.setLabelText(QStringLiteral("Introduzca el importe a cobrar"));
    // Proposes the receipt's balance, not the amount the charge has now, and strips the euro sign
    // and the thousands dots: "1.234,50 €" is offered as "1234,50".
    d.setTextValue(
        FormateaEuros(r.SaldoRecibo(recibo)).remove(texto(" €")).remove(QLatin1Char('.')));
    d.setOkButtonText(QStringLiteral("&Aceptar"));
    d.setCancelButtonText(QStringLiteral("&Cancelar"));
    if (ui::EjecutaModal(d) != QDialog::Accepted)
        return;
    QString m;
    try {
        m = r.ModificaImporte(cargo, d.textValue());
    } catch (const std::exception &) {
        // An exception is turned into a message here, so that the reload and the return to the
        // charge below still take place.
        m = QStringLiteral("Error: ") + ui::exceptionText(std::current_exception());
    }
    if (!m.isEmpty())
        ui::error(m, this);
    cargaCargos();
    PosicionaCargo(cargo);
}

void TFormRecBanco::CargoEstado()
{
    if (!guardaSiEdita())
        return;
    const int cargo = cargoElegido(QStringLiteral("No se han seleccionado recibos."));
    if (cargo == 0)
        return;
    const int recibo =
        LeeEntero(QStringLiteral("RecBanD"), campo("Codigo"), cargo, campo("Recibo"));
    // The dialog gets both codes, the receipt's and the charge's, and the window's working date,
    // so that the answer is recorded under the same day as the rest of the work.
    TFormRemesaCargoEstado d(this, recibo, cargo);
    d.Hoy = Hoy;
    if (d.Valido())
        ui::EjecutaModal(d);
    // Reloading also brings the totals up to date; PosicionaCargo then keeps the user on the
    // charge just handled.
    cargaCargos();
    PosicionaCargo(cargo);
}

// Builds the filter from the boxes that hold a valid value; empty or unreadable ones set no limit.
// Codes 10 and 20 with a first date of 01/03/2024 give "Codigo>=10 AND Codigo<=20 AND
// Fecha>='01/03/2024'".
void TFormRecBanco::AplicarFiltro()
{
    QStringList partes;
    bool ok = false;
    const int desde = EditDesde->text().trimmed().toInt(&ok);
    if (ok)
        partes << QStringLiteral("Codigo>=%1").arg(desde);
    const int hasta = EditHasta->text().trimmed().toInt(&ok);
    if (ok)
        partes << QStringLiteral("Codigo<=%1").arg(hasta);
    const QDate fd = QDate::fromString(EditFechaDesde->text(), QStringLiteral("dd/MM/yyyy"));
    if (fd.isValid())
        partes << QStringLiteral("Fecha>='%1'").arg(fd.toString(QStringLiteral("dd/MM/yyyy")));
    const QDate fh = QDate::fromString(EditFechaHasta->text(), QStringLiteral("dd/MM/yyyy"));
    if (fh.isValid())
        partes << QStringLiteral("Fecha<='%1'").arg(fh.toString(QStringLiteral("dd/MM/yyyy")));
    // With no valid box an earlier filter stays as it was; taking it off is the task of BQuitar.
    if (partes.isEmpty())
        return;
    // Filtering moves the cursor, so pending changes are settled first, and a refusal leaves the
    // old filter in force.
    if (!PreguntaGuardar())
        return;
    FiltroLista = partes.join(QStringLiteral(" AND "));
    Mas->SetFilter(FiltroLista);
    Mas->SetFiltered(true);
    BQuitar->setEnabled(true);
    Mas->First();
    despuesDeMover();
}

// Shows all remittances again but keeps the typed limits in the boxes, so the same filter can be
// applied once more.
void TFormRecBanco::QuitarFiltro()
{
    FiltroLista.clear();
    Mas->SetFiltered(false);
    Mas->SetFilter(QString());
    BQuitar->setEnabled(false);
}

void TFormRecBanco::ActualizaTotales()
{
    // Added up again from the base each time and not from the grid's formatted texts. The result
    // is kept in Totales as well as shown.
    Totales = reglas().Totales(Codigo());
    LabelNumero->setText(QString::number(Totales.numero));
    LabelTotal->setText(FormateaImporte(Totales.total));
    LabelCobrado->setText(FormateaImporte(Totales.cobrado));
    LabelDevuelto->setText(FormateaImporte(Totales.devuelto));
}

void TFormRecBanco::despuesDeMover()
{
    cargaCargos();
    aplicaEstado();
}

// Rebuilds the grid from the base, tries to keep the same charge selected, and then refreshes the
// totals and the locks that depend on the grid.
void TFormRecBanco::cargaCargos()
{
    // Taken before the rows are replaced. After a move to another remittance the old charge is not
    // found, and the first row is selected instead.
    const int actual = CargoActual();
    // The outer joins keep a charge in the list even if its receipt, client, policy or mandate is
    // missing; only those cells stay blank.
    const db::ResultSet rs = DApp->Base().select(
        QStringLiteral("SELECT d.Codigo, d.Recibo, cl.Cliente, p.Poliza AS NumPoliza, "
                       "m.NumeroCuenta, d.Importe, "
                       "d.PagoMandato, d.Sit, d.ImpDev, d.FecDev, m.Titular FROM RecBanD d "
                       "LEFT OUTER JOIN Recibo r ON r.Codigo = d.Recibo "
                       "LEFT OUTER JOIN Cliente cl ON cl.Codigo = r.Tomador "
                       "LEFT OUTER JOIN Poliza p ON p.Codigo = r.Poliza "
                       "LEFT OUTER JOIN CliMan m ON m.IDClienteMandato = d.IDClienteMandato "
                       "WHERE d.RecBan = :r ORDER BY d.Codigo"),
        {{QStringLiteral(":r"), Codigo()}});
    GridCargos->setRowCount(rs.rows.size());
    for (int i = 0; i < rs.rows.size(); ++i) {
        const QVector<QVariant> &f = rs.rows[i];
        auto *c0 = CeldaTexto(f.value(1).toString(), true);
        // The charge's code rides behind the receipt number, as CargoActual and PosicionaCargo
        // expect. It is column 0 of the query, so each grid column shows the query column one
        // place further on.
        c0->setData(Qt::UserRole, f.value(0).toInt());
        GridCargos->setItem(i, 0, c0);
        GridCargos->setItem(i, 1, CeldaTexto(f.value(2).toString()));
        GridCargos->setItem(i, 2, CeldaTexto(f.value(3).toString()));
        GridCargos->setItem(i, 3, CeldaTexto(f.value(4).toString()));
        GridCargos->setItem(i, 4, CeldaTexto(FormateaImporte(rs.money(i, 5)), true));
        GridCargos->setItem(i, 5, CeldaTexto(TextoPagoMandato(f.value(6).toInt())));
        GridCargos->setItem(i, 6, CeldaTexto(f.value(7).toString()));
        // The return cost is shown only for charges at "D"; for the others the cell stays blank
        // instead of showing a zero.
        GridCargos->setItem(i, 7,
                            CeldaTexto(f.value(7).toString() == QLatin1String("D")
                                           ? FormateaImporte(rs.money(i, 8))
                                           : QString(),
                                       true));
        GridCargos->setItem(i, 8, CeldaTexto(TextoFecha(f.value(9))));
        GridCargos->setItem(i, 9, CeldaTexto(f.value(10).toString()));
    }
    GridCargos->resizeColumnsToContents();
    if (!PosicionaCargo(actual) && GridCargos->rowCount() > 0)
        GridCargos->selectRow(0);
    ActualizaTotales();
    aplicaEstado();
}

// Sets the locks that follow from the row and its charges. It reads the grid's row count, so it
// must run after the grid is loaded, which is why cargaCargos ends with it.
void TFormRecBanco::aplicaEstado()
{
    if (!Mas->Active())
        return;
    const QString sit = Mas->IsEmpty() ? QString() : Mas->FieldByName(campo("Sit")).AsString();
    const bool terminada = sit == QLatin1String("T");
    // The posting date and the account belong to the entry already booked, so they are locked
    // while the remittance is at "T". Sit stays open, since changing it is the way to take the
    // entry back.
    EditImputa->setFieldReadOnly(terminada);
    EditCta->setFieldReadOnly(terminada);
    // The type decides the file format, so it can change only while the remittance has no charges.
    ComboTipo->setFieldReadOnly(GridCargos->rowCount() > 0);
    BArchivar->setEnabled(TienePermiso(kArea, 2));
}

// ---- openers ----------------------------------------------------------------------------

namespace {

// Opens the window inside a modal dialog on one remittance. The optional step runs after the
// remittance is found and before the dialog is shown, for instance to select a charge. The result
// is 0 in every case.
int abreModal(int remesa, const std::function<void(TFormRecBanco &)> &despues)
{
    auto *f = new TFormRecBanco;
    TDialogoLote d(f, f->size());
    bool ok = false;
    // If opening fails or the remittance does not exist, the user has already seen the error and
    // the dialog is not shown.
    if (!ui::guarded(nullptr,
                     [&] {
                         f->Abre();
                         ok = f->Posiciona(remesa);
                         if (ok && despues)
                             despues(*f);
                     }) ||
        !ok)
        return 0;
    ui::EjecutaModal(d);
    return 0;
}

// These objects register themselves while the program loads, before main runs, so their functions
// only do work when called later.
RegistroAccion regAccion("ActionRemBanco", [](TAnfitrion &) { VentanaRemesasBanco(0); });
// The document number of an "SCB" entry is the remittance's code, the same pair that
// antesDeGuardar uses to take the entry back.
RegistroDocumentoOrigen regSCB("SCB", [](int nd) { AbreRemesaBanco(nd); });
// For "SDB" the document number is a charge, so its remittance has to be found first.
RegistroDocumentoOrigen regSDB("SDB", [](int nd) { AbreRemesaBancoDetalle(nd); });

// The receipt window's bank-charges tab: the charge in its remittance, and the bank's answer.
int cargoDe(TFormRecibo &f, const char *campoCargo)
{
    // A receipt window whose query is not created, not open or empty gives 0, which both services
    // below take as nothing to open.
    if (!f.qRem || !f.qRem->Active() || f.qRem->IsEmpty())
        return 0;
    return f.qRem->FieldByName(campo(campoCargo)).AsInteger();
}
RegistroServicioRecibo regReciboAbrir("ActionRemesaAbrir", [](TFormRecibo &f) {
    if (const int cargo = cargoDe(f, "Codigo"))
        AbreRemesaBancoCargo(cargoDe(f, "Remesa"), cargo);
});
RegistroServicioRecibo regReciboEstado("ActionRemesaEstado", [](TFormRecibo &f) {
    const int cargo = cargoDe(f, "Codigo");
    if (cargo == 0)
        return;
    TFormRemesaCargoEstado d(&f, f.Codigo(), cargo);
    // Valido is asked before showing the dialog, as CargoEstado does in the remittance window.
    if (d.Valido())
        ui::EjecutaModal(d);
});

} // namespace

// Shows the window inside the main window, reusing the one already open if there is one. A code
// other than 0 then moves it to that remittance; without a main window nothing happens.
void VentanaRemesasBanco(int remesa)
{
    if (!AnfitrionActual())
        return;
    TFormRecBanco *f = AnfitrionActual()->AbreUnica(FormRecBanco, [] {
        auto *w = new TFormRecBanco;
        // A failure while opening is caught inside the factory, so the host still receives the
        // window that was created.
        ui::guarded(w, [&] { w->Abre(); });
        return w;
    });
    if (f && remesa != 0)
        ui::guarded(f, [&] { f->Posiciona(remesa); });
    if (f)
        f->EditTitulo->setFocus();
}

int AbreRemesaBanco(int remesa)
{
    return abreModal(remesa, {});
}

int AbreRemesaBancoCargo(int remesa, int cargo)
{
    return abreModal(remesa, [cargo](TFormRecBanco &f) { f.PosicionaCargo(cargo); });
}

// Finds the remittance a charge belongs to, opens it on that charge and changes the visible page
// before the dialog appears.
int AbreRemesaBancoDetalle(int cargo)
{
    const int remesa =
        LeeEntero(QStringLiteral("RecBanD"), campo("Codigo"), cargo, campo("RecBan"));
    return abreModal(remesa, [cargo](TFormRecBanco &f) {
        f.PosicionaCargo(cargo);
        f.Paginas->setCurrentIndex(1);
    });
}
