/*
 * Turns the criteria frames into one SQL statement over the stored documents, shows the rows in a
 * grid and hands the same rows to a printed list. The constructor builds the actions, frames and
 * grid; AplicarFiltro then collects the conditions and opens qDoc, and printing, exporting and
 * opening a document work on that open query and do nothing while it is closed. Signals of the
 * data source lead to filaActual and ActivaAcciones, which keep Area, the buttons and the total in
 * step with the query. Leyenda is filled beside the conditions and ends up at the foot of the
 * printed pages.
 */
#include "messaging/FormVenDocInforme.h"

#include "core/Acciones.h"
#include "core/Anfitrion.h"
#include "core/DApp.h"
#include "core/Fechas.h"
#include "core/Permisos.h"
#include "core/Rejilla.h"
#include "messaging/Archivex.h"
#include "messaging/FormClaseArchivex.h"
#include "messaging/agenda/AccionesTarea.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/report/DatasetRows.h"
#include "platform/sys/Formats.h"
#include "platform/ui/Action.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/HourglassGuard.h"
#include "reference/QRCia.h"
#include "ui/CamposRegistro.h"
#include "ui/FormImprimir.h"
#include "ui/FrameFilHorBD.h"
#include "ui/FrameFilHorFecha.h"
#include "ui/FrameFilHorMulBD.h"
#include "ui/FrameFilHorValEntero.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

using namespace campos;

// Permission areas are counted from this base by adding the link kind, so kind 1 gives area 114
// and kind 16 gives 129.
constexpr int kArea = 113;

// The left joins keep a document whose class, link kind or user has no matching record; its name
// column is then null. The text stops before any WHERE because AplicarFiltro appends the
// conditions and the order. The grid columns and the printed list refer to these column names, so
// renaming one here means changing it there too.
const QString kBase = QStringLiteral(
    "SELECT mas.IDDocumento, mas.FechaHora, mas.Documento, dt.DocumentoClase, us.Nombre, "
    "mas.IDDocumentoEnlace, de.DocumentoEnlace, mas.IDEnlace\n"
    "FROM tblDocumento mas\n"
    "LEFT JOIN tblDocumentoClase dt ON dt.IDDocumentoClase=mas.IDDocumentoClase\n"
    "LEFT JOIN tblDocumentoEnlace de ON de.IDDocumentoEnlace=mas.IDDocumentoEnlace\n"
    "LEFT JOIN Usuario us ON us.Codigo=mas.IDUsuario");

// Each run of the action creates another report window, which deletes itself when closed because
// of WA_DeleteOnClose.
RegistroAccion regAccion("ActionInfArchivex",
                         [](TAnfitrion &f) { f.MuestraHija(new TFormVenDocInforme); });
// The report's multi-selections pick classes and link kinds through their own lists.
const bool regSelectores = [] {
    // The lambda runs while the program's static objects are initialised; the bool exists just to
    // trigger it. The table names must match those given to Configura in construye, since they are
    // what ties a frame to its pick list.
    TFrameFilHorMulBD::RegistraSelector(QStringLiteral("tblDocumentoClase"),
                                        SeleccionaArchivexClase);
    TFrameFilHorMulBD::RegistraSelector(QStringLiteral("tblDocumentoEnlace"),
                                        SeleccionaArchivexEnlace);
    return true;
}();

} // namespace

// Pairs the report's name with a function that builds it on demand. The function keeps the raw
// filas pointer, so the row source must outlive any use of the returned class; condiciones is
// captured by value and has no such limit.
report::ReportClass ClaseArchivexLisAbreviado(report::RowSource *filas, const QString &condiciones)
{
    return {QStringLiteral("TQRArchivexLisAbreviado"), [filas, condiciones] {
                return std::unique_ptr<report::Report>(
                    new TQRArchivexLisAbreviado(filas, condiciones));
            }};
}

// The order matters: the data source needs the query, the grid made in construye needs the data
// source, and ActivaAcciones writes to the label and actions that construye creates.
TFormVenDocInforme::TFormVenDocInforme(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FormVenDocInforme"));
    setWindowTitle(QStringLiteral("Informe Archivex"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1300, 720);
    PideArchivo = PideArchivoCsv;
    qDoc = std::make_unique<db::Query>(&DApp->Base());
    qDoc->SetLockRecords(false);
    // Set as a hook on opening because the field must exist before it can take a format, and the
    // query is closed and opened again for each search.
    qDoc->AfterOpen = [](db::Dataset &ds) {
        campo(ds, "FechaHora").SetDisplayFormat(QStringLiteral("dd/mm/yyyy hh:nn"));
    };
    dsDoc = new db::DataSource(qDoc.get(), this);
    construye();
    ActivaAcciones();
}

// Closes the query while the data source, grid and label still exist. The qDoc member is destroyed
// after this body, and the child objects later still, in the base class destructor.
TFormVenDocInforme::~TFormVenDocInforme()
{
    if (qDoc && qDoc->Active())
        qDoc->Close();
}

void TFormVenDocInforme::construye()
{
    // Creates one action and stores it in the member passed by reference. An empty pista leaves
    // the tooltip Qt derives from the text, and a null slot leaves the connection to the caller.
    auto accion = [this](ui::Action *&a, const char *nombre, const char *texto, const char *pista,
                         void (TFormVenDocInforme::*slot)()) {
        a = new ui::Action(QString::fromUtf8(texto), this);
        a->setObjectName(QString::fromLatin1(nombre));
        if (*pista)
            a->setToolTip(QString::fromUtf8(pista));
        if (slot)
            connect(a, &QAction::triggered, this, slot);
    };
    accion(ActionFiltro, "ActionFiltro", "Aplicar &filtro", "", nullptr);
    // Connected through a lambda because AplicarFiltro returns bool, while the helper accepts just
    // pointers to methods returning void.
    connect(ActionFiltro, &QAction::triggered, this, [this] { AplicarFiltro(); });
    accion(ActionQuitar, "ActionQuitar", "&Quitar filtro", "", &TFormVenDocInforme::QuitarFiltro);
    accion(ActionImprimir, "ActionImprimir", "&Imprimir", "", &TFormVenDocInforme::Imprimir);
    accion(ActionExportar, "ActionExportar", "E&xportar", "Exportar a fichero formato CSV",
           &TFormVenDocInforme::Exportar);
    accion(ActionAbrir, "ActionAbrir", "&Abrir", "Abrir documento", &TFormVenDocInforme::Abrir);
    accion(ActionDocumento, "ActionDocumento", "&Documento", "Ver documento",
           &TFormVenDocInforme::Documento);
    // Sets ActionCerrar and ActionAyuda, which are null until then, so the lines that adjust them
    // and the toolbar loop have to come later.
    AccionesCerrarAyuda(this, QStringLiteral("F1 Ayuda"), QStringLiteral("informe-archivex"),
                        ActionCerrar, ActionAyuda);
    ActionCerrar->setToolTip(QStringLiteral("Cerrar ventana informe"));
    ActionAyuda->setVisible(false);

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(2, 2, 2, 2);
    BarraHerramientas = new ui::WrappingToolBar(this);
    BarraHerramientas->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (QAction *a : {ActionFiltro, ActionQuitar, ActionImprimir, ActionExportar, ActionAbrir,
                       ActionDocumento, ActionCerrar, ActionAyuda})
        BarraHerramientas->addAction(a);
    v->addWidget(BarraHerramientas);

    auto *h = new QHBoxLayout;
    v->addLayout(h, 1);
    auto *criterios = new QGroupBox(QStringLiteral("&1 Elija las condiciones"), this);
    auto *vc = new QVBoxLayout(criterios);
    PanelCriterios = new QScrollArea(criterios);
    PanelCriterios->setWidgetResizable(true);
    PanelCriterios->setFrameShape(QFrame::NoFrame);
    auto *interior = new QWidget;
    auto *vi = new QVBoxLayout(interior);
    FrameFecha = new TFrameFilHorFecha(interior);
    FrameFecha->setObjectName(QStringLiteral("FrameFecha"));
    FrameFecha->LabelMas->setText(QStringLiteral("Fecha documento"));
    FrameNumero = new TFrameFilHorValEntero(interior);
    FrameNumero->setObjectName(QStringLiteral("FrameNumero"));
    FrameNumero->LabelMas->setText(QStringLiteral("Nº documento"));
    FrameClase = new TFrameFilHorMulBD(interior);
    FrameClase->setObjectName(QStringLiteral("FrameClase"));
    FrameClase->Configura(QStringLiteral("IDDocumentoClase"), QStringLiteral("DocumentoClase"),
                          QStringLiteral("tblDocumentoClase"), QStringLiteral("Clase/s"));
    FrameEnlace = new TFrameFilHorMulBD(interior);
    FrameEnlace->setObjectName(QStringLiteral("FrameEnlace"));
    FrameEnlace->Configura(QStringLiteral("IDDocumentoEnlace"), QStringLiteral("DocumentoEnlace"),
                           QStringLiteral("tblDocumentoEnlace"), QStringLiteral("Enlace/s"));
    FrameUsuario = new TFrameFilHorBD(interior);
    FrameUsuario->setObjectName(QStringLiteral("FrameUsuario"));
    FrameUsuario->Configura(QStringLiteral("Codigo"), QStringLiteral("Nombre"),
                            QStringLiteral("Usuario"), QStringLiteral("Usuario"));
    for (QWidget *w : std::initializer_list<QWidget *>{FrameFecha, FrameNumero, FrameClase,
                                                       FrameEnlace, FrameUsuario})
        vi->addWidget(w);
    vi->addStretch();
    PanelCriterios->setWidget(interior);
    vc->addWidget(PanelCriterios);
    criterios->setFixedWidth(390);
    h->addWidget(criterios);

    auto *lista = new QGroupBox(QStringLiteral("&2 Documentos encontrados"), this);
    auto *vl = new QVBoxLayout(lista);
    DBGridDoc = new ui::DBGrid(dsDoc, lista);
    DBGridDoc->setObjectName(QStringLiteral("DBGridDoc"));
    DBGridDoc->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridDoc->setColumns({{QStringLiteral("IDDocumento"), QStringLiteral("Nº documento"), 90},
                           {QStringLiteral("FechaHora"), QStringLiteral("Fecha hora"), 125},
                           {QStringLiteral("Documento"), QStringLiteral("Documento"), 300},
                           {QStringLiteral("DocumentoClase"), QStringLiteral("Clase"), 160},
                           {QStringLiteral("Nombre"), QStringLiteral("Usuario"), 90},
                           {QStringLiteral("DocumentoEnlace"), QStringLiteral("Enlace"), 180},
                           {QStringLiteral("IDEnlace"), QStringLiteral("Nº enlace"), 80}});
    DBGridDoc->horizontalHeader()->setStretchLastSection(true);
    vl->addWidget(DBGridDoc, 1);
    LabelTotal = new QLabel(lista);
    LabelTotal->setObjectName(QStringLiteral("LabelTotal"));
    vl->addWidget(LabelTotal);
    h->addWidget(lista, 1);
    connect(DBGridDoc, &ui::DBGrid::activated, this, &TFormVenDocInforme::Abrir);
    auto *menu = new QMenu(this);
    menu->addActions({ActionAbrir, ActionDocumento});
    DBGridDoc->setContextMenuPolicy(Qt::CustomContextMenu);
    // Makes the row under the pointer current before the menu opens, since Abrir and Documento
    // work on the query's current row and not on the click position. A click outside the rows
    // leaves the current row as it was.
    connect(DBGridDoc, &QWidget::customContextMenuRequested, this, [this, menu](const QPoint &p) {
        const QModelIndex i = DBGridDoc->indexAt(p);
        if (i.isValid())
            DBGridDoc->setCurrentIndex(i);
        if (qDoc->Active())
            menu->popup(DBGridDoc->viewport()->mapToGlobal(p));
    });
    // Moving to another row may change the permission area, so it goes through filaActual; opening
    // or closing the query just needs the actions and the total refreshed.
    connect(dsDoc, &db::DataSource::dataChanged, this, &TFormVenDocInforme::filaActual);
    connect(dsDoc, &db::DataSource::activeChanged, this, &TFormVenDocInforme::ActivaAcciones);
}

// Clears the criteria on the first showing alone; m_mostrada lets a window that is hidden and
// shown again keep its conditions and its result.
void TFormVenDocInforme::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!m_mostrada) {
        m_mostrada = true;
        QuitarFiltro();
    }
}

// Derives Area from the link kind of the current row, then refreshes the actions, whose visibility
// depends on it. For example, a row of kind 3 gives 113 + 3 = 116.
void TFormVenDocInforme::filaActual()
{
    if (qDoc->Active() && !qDoc->IsEmpty()) {
        const int enlace = entero(*qDoc, "IDDocumentoEnlace");
        if (enlace >= 1 && enlace <= 16)
            Area = kArea + enlace;
    }
    ActivaAcciones();
}

// Two separate rules apply: an open query enables the actions, and the permission bits of Area
// decide whether they are visible. Area 0 means no row has set an area yet, and then all four are
// shown. Bit 4 governs printing and exporting, bit 1 opening the document and its file. The total
// is blank while the query is closed.
void TFormVenDocInforme::ActivaAcciones()
{
    const bool abierta = qDoc->Active();
    for (ui::Action *a : {ActionImprimir, ActionExportar, ActionAbrir, ActionDocumento})
        a->setEnabled(abierta);
    auto permite = [this](int bit) { return Area == 0 || TienePermiso(Area, bit); };
    ActionImprimir->setVisible(permite(4));
    ActionExportar->setVisible(permite(4));
    ActionAbrir->setVisible(permite(1));
    ActionDocumento->setVisible(permite(1));
    LabelTotal->setText(abierta ? QStringLiteral("Nº documentos: %1").arg(qDoc->RecordCount())
                                : QString());
}

QString TFormVenDocInforme::Sentencia() const
{
    return qDoc->SQLText();
}

// The previous result is closed first, so a search that returns false leaves no old rows under new
// criteria. Each criterion that is set adds a line to Leyenda and a condition starting with "
// AND", which lets them be joined in any combination.
bool TFormVenDocInforme::AplicarFiltro()
{
    qDoc->Close();
    Leyenda.clear();
    QString condiciones;
    if (!FrameUsuario->Codigo.isEmpty()) {
        Leyenda << QStringLiteral("USUARIO: ") + FrameUsuario->Texto;
        // Codigo goes into the statement as it stands, without quotes, so it has to be numeric
        // text.
        condiciones += QStringLiteral(" AND mas.IDUsuario=") + FrameUsuario->Codigo;
    }
    if (!FrameClase->Codigos.isEmpty()) {
        Leyenda << QStringLiteral("CLASE/S: ") + FrameClase->Textos;
        // Codigos is expected as a comma-separated list such as 2,5, which gives IN (2,5). An
        // empty list never gets here, as IN () would not be valid SQL.
        condiciones += QStringLiteral(" AND mas.IDDocumentoClase IN (%1)").arg(FrameClase->Codigos);
    }
    if (!FrameEnlace->Codigos.isEmpty()) {
        Leyenda << QStringLiteral("ENLACE/S: ") + FrameEnlace->Textos;
        condiciones +=
            QStringLiteral(" AND mas.IDDocumentoEnlace IN (%1)").arg(FrameEnlace->Codigos);
    }
    if (!FrameFecha->Valida() || !FrameNumero->Valida())
        return false;
    // Either end may be left empty, which leaves the range open on that side.
    if (!FrameFecha->De.isEmpty() || !FrameFecha->A.isEmpty()) {
        Leyenda << QStringLiteral("F. DOCUMENTO: ") + FrameFecha->Texto;
        if (!FrameFecha->De.isEmpty())
            condiciones += QStringLiteral(" AND mas.FechaHora>=") + FrameFecha->De;
        // The whole last day: documents filed during it are before the next day's start.
        QDate a;
        // With 31/03/2024 as the last day the condition becomes FechaHora before 01/04/2024, so a
        // document filed at 23:59 on the 31st is found.
        if (!FrameFecha->ATexto.isEmpty() && sys::parseDate(FrameFecha->ATexto, &a))
            condiciones += QStringLiteral(" AND mas.FechaHora<") + FechaSQL(a.addDays(1));
    }
    if (!FrameNumero->De.isEmpty() || !FrameNumero->A.isEmpty()) {
        Leyenda << QStringLiteral("Nº DOCUMENTO:") + FrameNumero->Texto;
        if (!FrameNumero->De.isEmpty())
            condiciones += QStringLiteral(" AND mas.IDDocumento>=") + FrameNumero->De;
        if (!FrameNumero->A.isEmpty())
            condiciones += QStringLiteral(" AND mas.IDDocumento<=") + FrameNumero->A;
    }
    // Without this stop the statement would have no WHERE and would read the whole document table.
    if (condiciones.isEmpty()) {
        ui::warning(QStringLiteral("No se han fijado condiciones para realizar la consulta."),
                    this);
        return false;
    }
    // The conditions are the program's own texts: codes and literals it wrote.
    condiciones.replace(0, 4, QStringLiteral(" WHERE"));
    // Becomes true just when the query has opened and has rows; a failure that guarded catches
    // leaves it false and takes the same way out as an empty result.
    bool hay = false;
    {
        // The inner block ends the wait cursor before any message box below is shown.
        ui::HourglassGuard reloj;
        ui::guarded(this, [&] {
            // The document number breaks ties between documents with the same filing time, so
            // their order is the same from one search to the next.
            qDoc->SetSQL(kBase + condiciones +
                         QStringLiteral("\nORDER BY mas.FechaHora, "
                                        "mas.IDDocumento"));
            qDoc->Open();
            hay = !qDoc->IsEmpty();
        });
    }
    if (!hay) {
        // An empty result is closed again, so after a search an open query means there are rows
        // and the actions may be enabled.
        qDoc->Close();
        ActivaAcciones();
        ui::warning(
            QStringLiteral("No se han encontrado documentos para las condiciones especificadas."),
            this);
        return false;
    }
    // Marks the column the statement already sorts by, so the header agrees with the rows.
    DBGridDoc->setSortIndicatorFor(QStringLiteral("FechaHora"), Qt::AscendingOrder);
    DBGridDoc->resizeColumnsToContents();
    DBGridDoc->setFocus();
    ActivaAcciones();
    return true;
}

// Empties the result as well as the frames; AplicarFiltro reads the codes kept in the frames, so
// one left uncleared would still narrow the next search.
void TFormVenDocInforme::QuitarFiltro()
{
    qDoc->Close();
    Leyenda.clear();
    FrameUsuario->Limpia();
    FrameClase->Limpia();
    FrameEnlace->Limpia();
    FrameFecha->Limpia();
    FrameNumero->Limpia();
    PanelCriterios->verticalScrollBar()->setValue(0);
    FrameUsuario->EditMas->setFocus();
    ActivaAcciones();
}

// Printing reads through the same query the grid shows, so the controls are disconnected meanwhile
// and the current document is noted first. An id of 0 stands for no row to return to.
void TFormVenDocInforme::Imprimir()
{
    if (!qDoc->Active())
        return;
    const int actual = qDoc->IsEmpty() ? 0 : entero(*qDoc, "IDDocumento");
    report::DatasetRows filas(*qDoc);
    qDoc->DisableControls();
    struct Vuelve
    {
        TFormVenDocInforme *f;
        int id;
        // Runs on leaving Imprimir, also by an exception. The controls are enabled before Locate
        // so that the grid follows the move back to the noted document.
        ~Vuelve()
        {
            f->qDoc->EnableControls();
            if (id && f->qDoc->Active())
                f->qDoc->Locate(QStringLiteral("IDDocumento"), id);
        }
    } vuelve{this, actual};
    // filas is a local object reached by pointer, so it has to live until this call returns. The
    // lines of Leyenda are joined into one text, such as "USUARIO: X; CLASE/S: Y".
    TFormImprimir::CreateLeyenda(
        this, QString(), {ClaseArchivexLisAbreviado(&filas, Leyenda.join(QStringLiteral("; ")))},
        nullptr);
}

void TFormVenDocInforme::Exportar()
{
    if (!qDoc->Active())
        return;
    const QString archivo = PideArchivo(this);
    if (archivo.isEmpty())
        return;
    // Exports from the grid and not from the query; the file is asked for beforehand, so a
    // cancelled choice writes nothing.
    ui::guarded(this, [&] { ExportaRejilla(*DBGridDoc, archivo); });
}

// Opens the document by its number, which is read into a local first so that the call no longer
// depends on the query's current row.
void TFormVenDocInforme::Abrir()
{
    if (qDoc->Active() && !qDoc->IsEmpty()) {
        const int id = entero(*qDoc, "IDDocumento");
        ui::guarded(this, [id] { AbreDocumentoArchivex(id); });
    }
}

// Opens the stored file, for which the filing time is passed along with the number.
void TFormVenDocInforme::Documento()
{
    if (qDoc->Active() && !qDoc->IsEmpty()) {
        const int id = entero(*qDoc, "IDDocumento");
        const QDateTime fecha = campo(*qDoc, "FechaHora").AsDateTime();
        ui::guarded(this, [&] { AbreFicheroArchivex(id, fecha); });
    }
}

// ---- The abbreviated list ----

TQRArchivexLisAbreviado::TQRArchivexLisAbreviado(report::RowSource *lista,
                                                 const QString &condiciones)
{
    using report::BandType;
    name = QStringLiteral("TQRArchivexLisAbreviado");
    title = QStringLiteral("Informe Archivex");
    description = QStringList{QStringLiteral("Abreviado")};
    page.setMargins(10);
    // Together with the null check below, this gives a page with heading and conditions even when
    // there are no rows.
    printIfEmpty = true;
    if (lista)
        lista->copyRowsTo(Filas);
    setDataSet(&Filas);

    report::Band &ph = addBand(BandType::PageHeader, 28, QStringLiteral("PageHeaderBand"));
    MembreteInforme(*this, ph);
    ph.hline(0, 17, 190);
    ph.label(0, 19, 70, 7, title).named(QStringLiteral("QRLabelTitulo")).bold().size(12);
    ph.label(72, 20, 50, 5, description.first()).named(QStringLiteral("QRLabelModelo"));
    ph.sysData(130, 20, 60, 5, report::SysDataKind::PageNumberOfCount)
        .prefix(QStringLiteral("Página: "))
        .right();

    struct Columna
    {
        double x, w;
        const char *titulo, *campo;
    };
    // Positions and widths share the 190 units of the ruled lines. Enlace ends at 135 + 28 = 163
    // and Usuario starts at 174, which leaves room for the linked number at 164 to 173; that field
    // has no heading of its own.
    const Columna columnas[] = {
        {0, 14, "ID Doc.", "IDDocumento"},      {15, 27, "Fecha/Hora", "FechaHora"},
        {43, 60, "Documento", "Documento"},     {104, 30, "Clase", "DocumentoClase"},
        {135, 28, "Enlace", "DocumentoEnlace"}, {174, 16, "Usuario", "Nombre"}};
    report::Band &ch = addBand(BandType::ColumnHeader, 7, QStringLiteral("ColumnHeaderBand"));
    report::Band &d = addBand(BandType::Detail, 5, QStringLiteral("DetailBand"));
    // Heading and field take the same x and width, so a column moved in the table moves in both
    // bands.
    for (const Columna &c : columnas) {
        ch.label(c.x, 1, c.w, 4, QString::fromUtf8(c.titulo)).bold().size(7);
        auto &f = d.field(c.x, 0.5, c.w, 4, QString::fromLatin1(c.campo)).size(7);
        if (QLatin1String(c.campo) == QLatin1String("FechaHora"))
            f.format(QStringLiteral("dd/mm/yyyy hh:nn"));
    }
    // The link kind's name followed by the linked record's number.
    d.field(164, 0.5, 9, 4, QStringLiteral("IDEnlace")).size(7);
    ch.hline(0, 6, 190);

    report::Band &pie = addBand(BandType::PageFooter, 8, QStringLiteral("PageFooterCondiciones"));
    pie.hline(0, 0.5, 190);
    // Placed in the page footer so that each page tells which search it came from.
    pie.label(0, 1.5, 190, 5, QStringLiteral("Condiciones: ") + condiciones)
        .named(QStringLiteral("QRLabelCnd"))
        .size(7);
    report::Band &s = addBand(BandType::Summary, 9, QStringLiteral("SummaryBand"));
    s.hline(0, 1, 190);
    s.label(0, 2.5, 30, 5, QStringLiteral("TOTAL INFORME")).bold();
    s.label(150, 2.5, 10, 5, QStringLiteral("Nº")).bold();
    s.expression(160, 2.5, 30, 5, QStringLiteral("COUNT"))
        .format(QStringLiteral("0"))
        .right()
        .bold();
}
