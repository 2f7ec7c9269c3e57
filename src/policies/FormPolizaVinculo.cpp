/*
 * Shows and edits a named group of policies, with its date, notes and the total premium of the
 * members in force. The header is edited through the base record window, while the members are a
 * read-only joined query. Adding or removing a member writes to PolVinD at once, without waiting
 * for the record to be saved, and then reads the window again so that list, premium and buttons
 * follow. All of this needs a stored group: vinculo() gives 0 until then and the member operations
 * do nothing. The functions at the end open the window, and a static object registers them by
 * entity name.
 */
#include "policies/FormPolizaVinculo.h"

#include "core/DApp.h"
#include "core/Permisos.h"
#include "core/Rejilla.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/sys/Formats.h"
#include "platform/ui/Action.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/FieldRow.h"
#include "platform/ui/HourglassGuard.h"
#include "policies/FormPoliza.h"
#include "policies/QRPolVin.h"
#include "ui/FormLisBusca.h"

#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The group's own rights area. The policies' area below is used only to decide whether a member
// may be opened.
constexpr int kArea = 31;
constexpr int kAreaPoliza = 22;

ParametrosRegistro parametros()
{
    ParametrosRegistro p;
    p.raiz = QStringLiteral("FormPolizaVinculo");
    // The same name is registered by regVentana and passed by AbreVinculoPoliza; the three must
    // stay alike.
    p.entidad = QStringLiteral("PolizaVinculo");
    p.tabla = QStringLiteral("PolVin");
    p.campoNombre = QStringLiteral("Titulo");
    p.titulo = QStringLiteral("Vínculo");
    p.area = kArea;
    p.masculino = true;
    p.noExiste = QStringLiteral("Vínculo de póliza no existe");
    p.noExisteModal = QStringLiteral("Vínculo de póliza no existe");
    p.preguntaBorrar = QStringLiteral("¿Eliminar Vínculo de pólizas?");
    p.avisoBorrado = QStringLiteral("Vínculo de pólizas eliminado.");
    p.ayuda = QStringLiteral("vinculos-de-polizas");
    p.pistas = {
        {QStringLiteral("ActionNuevo"), QStringLiteral("Alta nuevo vínculo de pólizas")},
        {QStringLiteral("ActionGuardar"), QStringLiteral("Guardar vínculo de pólizas")},
        {QStringLiteral("ActionGuardarCerrar"),
         QStringLiteral("Guardar y cerrar ventana vínculo de pólizas")},
        {QStringLiteral("ActionCancelar"),
         QStringLiteral("Cancelar cambios realizados del vínculo de pólizas")},
        {QStringLiteral("ActionEliminar"), QStringLiteral("Eliminar vínculo de pólizas")},
        {QStringLiteral("ActionActualizar"),
         QStringLiteral("Actualizar información vínculo de pólizas")},
        {QStringLiteral("ActionImprimir"), QStringLiteral("Imprimir vínculo de pólizas")},
        {QStringLiteral("ActionCerrar"), QStringLiteral("Cerrar ventana vínculo de pólizas")},
        {QStringLiteral("ActionAyuda"), QStringLiteral("Ayuda vínculos de pólizas")},
    };
    return p;
}

TFormRegistro *creaVinculo()
{
    return new TFormPolizaVinculo;
}

// Two codes travel in each row: Codigo is the membership row, used to exclude it, and
// NumeroContrato is the policy's own code, used to open it. The left joins keep a member listed
// even if its policy, holder, risk or company is not found, so it can still be excluded. Codigo
// settles the order between equal policy numbers.
const QString kMiembros =
    QStringLiteral("SELECT mas.Codigo, mas.Vinculo, mas.Poliza as NumeroContrato,\n"
                   "pol.Poliza AS NumeroPoliza, cli.Cliente, pat.Patrimonio, pat.MatRef,\n"
                   "cia.Compania AS NombreCompania\n"
                   "FROM PolVinD mas\n"
                   "LEFT JOIN Poliza pol ON pol.Codigo = mas.Poliza\n"
                   "LEFT JOIN Cliente cli ON cli.Codigo = pol.Tomador\n"
                   "LEFT JOIN Patrimo pat ON pat.IDPatrimonio = pol.IDPatrimonio\n"
                   "LEFT JOIN Compania cia ON cia.Codigo = pol.Compania\n"
                   "WHERE mas.Vinculo = :ID\n"
                   "ORDER BY pol.Poliza, mas.Codigo");

} // namespace

TFormPolizaVinculo::TFormPolizaVinculo(QWidget *parent) : TFormRegistro(parametros(), parent) {}

// The data sources are silenced first, so that closing the query cannot call habilitaMiembros on a
// window being taken apart. The query goes here, while dsDet, a child object, is deleted later by
// the base destructor.
TFormPolizaVinculo::~TFormPolizaVinculo()
{
    for (db::DataSource *s : findChildren<db::DataSource *>())
        s->blockSignals(true);
    qMas.reset();
}

// Builds the header fields, the members page and the notes. The actions are created before the
// data source's signal is connected to the method that enables them.
void TFormPolizaVinculo::Construye()
{
    setObjectName(QStringLiteral("FormPolizaVinculo"));
    resize(820, 520);

    auto *g = new QGridLayout(Cabecera());
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(4);
    g->setVerticalSpacing(4);
    EditCodigo = new ui::DBEdit(dsMas, QStringLiteral("Codigo"), Cabecera());
    EditCodigo->setObjectName(QStringLiteral("DBEditCodigo"));
    EditCodigo->setMaximumWidth(90);
    ui::addFieldRow(g, 0, QStringLiteral("Nº vínculo"), EditCodigo, 0);
    DBDateEditFecha = new ui::DBDateEdit(dsMas, QStringLiteral("Fecha"), Cabecera());
    ui::addFieldRow(g, 0, QStringLiteral("Fecha de alta"), DBDateEditFecha, 2);
    EditPrimas = new QLineEdit(Cabecera());
    EditPrimas->setObjectName(QStringLiteral("EditPrimas"));
    // This figure is calculated and is not a field of the record, so it cannot be typed in. It
    // takes focus by mouse only, which leaves it out of the tab order while its text can still be
    // selected and copied.
    EditPrimas->setReadOnly(true);
    EditPrimas->setAlignment(Qt::AlignRight);
    EditPrimas->setFocusPolicy(Qt::ClickFocus);
    EditPrimas->setMaximumWidth(140);
    ui::addFieldRow(g, 0, QStringLiteral("Primas en vigor"), EditPrimas, 4);
    DBEditTitulo = new ui::DBEdit(dsMas, QStringLiteral("Titulo"), Cabecera());
    DBEditTitulo->setObjectName(QStringLiteral("DBEditTitulo"));
    ui::addFieldRow(g, 1, QStringLiteral("Nombre vínculo"), DBEditTitulo, 0, 5);
    g->setColumnStretch(3, 1);

    // The members.
    qMas = std::make_unique<db::Query>(Mas->database(), kMiembros);
    // The query only feeds a grid that refuses editing; membership changes go through separate SQL
    // statements, so no record needs locking.
    qMas->SetLockRecords(false);
    dsDet = new db::DataSource(qMas.get(), this);
    DBGridDet = new ui::DBGrid(dsDet);
    DBGridDet->setObjectName(QStringLiteral("DBGridDet"));
    DBGridDet->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridDet->setColumns({{QStringLiteral("NumeroContrato"), QStringLiteral("Nº contrato"), 80},
                           {QStringLiteral("NumeroPoliza"), QStringLiteral("Nº póliza cía"), 110},
                           {QStringLiteral("Cliente"), QStringLiteral("Tomador"), 200},
                           {QStringLiteral("MatRef"), QStringLiteral("Matr/Ref"), 80},
                           {QStringLiteral("Patrimonio"), QStringLiteral("Riesgo asegurado"), 180},
                           {QStringLiteral("NombreCompania"), QStringLiteral("Compañía"), 160}});
    // Makes an action that starts disabled, with its text as tooltip too. Area 0 stands for an
    // action without a right of its own; habilitaMiembros then decides about it.
    auto accion = [&](const char *nombre, const char *texto, int area, int bit) {
        auto *a = area ? new ui::Action(QString::fromUtf8(texto), area, bit, this)
                       : new ui::Action(QString::fromUtf8(texto), this);
        a->setObjectName(QString::fromLatin1(nombre));
        a->setToolTip(QString::fromUtf8(texto));
        a->setStateEnabled(false);
        return a;
    };
    ActionIncluir = accion("ActionIncluir", "Incluir póliza", kArea, 2);
    ActionExcluir = accion("ActionExcluir", "Excluir póliza", kArea, 2);
    ActionExcluirTodas = accion("ActionExcluirTodas", "Excluir todas las pólizas", kArea, 2);
    // Opening a policy needs the policies' right, which enables it (not the link's).
    ActionAbrirPoliza = accion("ActionAbrirPoliza", "Abrir póliza", 0, 0);
    connect(ActionIncluir, &QAction::triggered, this, [this] { IncluirPoliza(0); });
    connect(ActionExcluir, &QAction::triggered, this, &TFormPolizaVinculo::ExcluirPoliza);
    connect(ActionExcluirTodas, &QAction::triggered, this, &TFormPolizaVinculo::ExcluirTodas);
    connect(ActionAbrirPoliza, &QAction::triggered, this, &TFormPolizaVinculo::AbrirPoliza);
    // A change in the member rows can empty or fill the list, and the buttons depend on that.
    connect(dsDet, &db::DataSource::dataChanged, this, &TFormPolizaVinculo::habilitaMiembros);
    TabSheetPolizas = PestanaGrid(
        DBGridDet, {ActionIncluir, ActionExcluir, ActionExcluirTodas, ActionAbrirPoliza},
        ActionAbrirPoliza,
        QStringLiteral("Haga doble clic o pulse 'Intro' para abrir Póliza seleccionada."));
    PageControlDet->addTab(TabSheetPolizas, QStringLiteral("&1 Pólizas vinculadas"));

    auto *notas = new QGroupBox(QStringLiteral("Notas"), this);
    auto *ln = new QVBoxLayout(notas);
    DBMemoNota = new ui::DBMemo(dsMas, QStringLiteral("Nota"), notas);
    DBMemoNota->setMaximumHeight(60);
    ln->addWidget(DBMemoNota);
    Cuerpo()->addWidget(notas);
}

// Code of the stored group, or 0 while the dataset is closed or a new record is being typed. The
// other methods take 0 to mean that there is nothing to attach members to.
int TFormPolizaVinculo::vinculo() const
{
    return Mas->Active() && Mas->State() != db::DatasetState::Insert
               ? Mas->FieldByName(QStringLiteral("Codigo")).AsInteger()
               : 0;
}

// A new group starts with today's date and the members page in front. The pointers are tested
// because a record may be started before the pages exist.
void TFormPolizaVinculo::NuevoRegistro(db::Dataset &ds)
{
    ds.FieldByName(QStringLiteral("Fecha")).SetAsDate(QDate::currentDate());
    if (PageControlDet && TabSheetPolizas)
        PageControlDet->setCurrentWidget(TabSheetPolizas);
}

QList<CampoRequerido> TFormPolizaVinculo::Requeridos()
{
    return {
        {QStringLiteral("Fecha"), QStringLiteral("Falta indicar Fecha de alta."),
         DBDateEditFecha->lineEdit()},
        {QStringLiteral("Titulo"), QStringLiteral("Falta indicar Nombre vínculo."), DBEditTitulo}};
}

QList<PestanaContada> TFormPolizaVinculo::PestanasContadas()
{
    return {{TabSheetPolizas, QStringLiteral("&1 Pólizas vinculadas"), QStringLiteral("PolVinD"),
             QStringLiteral("Vinculo")}};
}

QList<QWidget *> TFormPolizaVinculo::PestanasDetalle()
{
    return {TabSheetPolizas};
}

// A stored group with code 12 and title "Flota" gives "Vínculo Nº12 - Flota"; editing adds the
// modified mark.
QString TFormPolizaVinculo::TextoTitulo()
{
    if (!Mas->Active() || Mas->State() == db::DatasetState::Insert)
        return QStringLiteral("Vínculo de pólizas (Nuevo)");
    QString t = QStringLiteral("Vínculo Nº") +
                Mas->FieldByName(QStringLiteral("Codigo")).AsString() + QStringLiteral(" - ") +
                Mas->FieldByName(QStringLiteral("Titulo")).AsString();
    if (Mas->State() == db::DatasetState::Edit)
        t += QStringLiteral(" - ") + QStringLiteral(" (Modificado)");
    return t;
}

void TFormPolizaVinculo::CargaFiltros()
{
    // Whenever the record is read again (opening, cancelling, refreshing) the members and
    // their premium follow it.
    calculaPrimas();
    // Opens the members only if they are closed. A list already open is read again by
    // RefrescaListas.
    if (!qMas->Active() && vinculo() != 0)
        abreMiembros();
    habilitaMiembros();
}

void TFormPolizaVinculo::abreMiembros()
{
    ui::guarded(this, [&] {
        // The query's :ID gets the group's code, and Codigo identifies the row within the list.
        RefrescaConsulta(*qMas, QStringLiteral("Codigo"), vinculo());
        // Columns are first fitted to their contents, then widened where the title needs more: one
        // fitted to 40 whose title needs 75 ends at 75.
        AjustaColumnas(*DBGridDet, 0);
        // Titles stay whole even over short values.
        for (int c = 0; c < DBGridDet->model()->columnCount(); ++c)
            DBGridDet->setColumnWidth(c,
                                      std::max(DBGridDet->columnWidth(c),
                                               DBGridDet->horizontalHeader()->sectionSizeHint(c)));
    });
    habilitaMiembros();
}

// Without a stored group there is nothing to read, so the list is closed and not left showing the
// members of the previous one.
void TFormPolizaVinculo::RefrescaListas()
{
    if (vinculo() == 0) {
        CierraListas();
        return;
    }
    abreMiembros();
}

void TFormPolizaVinculo::CierraListas()
{
    if (qMas && qMas->Active())
        qMas->Close();
    // The premium is blanked only when no stored group remains; closing the list of a stored one
    // leaves its figure. The pointers are tested so that the method can run before the window is
    // built.
    if (EditPrimas && vinculo() == 0)
        EditPrimas->clear();
    habilitaMiembros();
}

double TFormPolizaVinculo::PrimasEnVigor() const
{
    const int codigo = vinculo();
    if (codigo == 0)
        return 0;
    return DApp->Base()
        .scalar(QStringLiteral("SELECT SUM(mas.TotalAnual) AS Suma FROM Poliza mas\n"
                               "INNER JOIN PolVinD det ON det.Poliza = mas.Codigo\n"
                               "WHERE det.Vinculo = :v\n"
                               "AND mas.Sit = 'V'"),
                {{QStringLiteral("v"), codigo}})
        .toDouble();
}

void TFormPolizaVinculo::calculaPrimas()
{
    if (!EditPrimas)
        return;
    // A group not yet stored shows a blank, to tell it from a stored one whose premium is zero.
    if (vinculo() == 0) {
        EditPrimas->clear();
        return;
    }
    ui::guarded(this, [&] {
        EditPrimas->setText(sys::formatFloat(QStringLiteral("#,##0.00 €"), PrimasEnVigor()));
    });
}

// Including needs only a stored group, since the new row carries its code. The other actions need
// at least one member, and opening also needs the right over policies. The first test covers calls
// made before the actions exist.
void TFormPolizaVinculo::habilitaMiembros()
{
    if (!ActionIncluir)
        return;
    const bool filas = qMas && qMas->Active() && !qMas->IsEmpty();
    ActionIncluir->setStateEnabled(vinculo() != 0);
    ActionExcluir->setStateEnabled(filas);
    ActionExcluirTodas->setStateEnabled(filas);
    ActionAbrirPoliza->setStateEnabled(filas && TienePermiso(kAreaPoliza, 0));
}

// On the first save vinculo() stops being 0, so this is when the empty list is opened and
// including becomes possible. Later saves change no members and need nothing here.
void TFormPolizaVinculo::DespuesDeConfirmar(bool nuevo)
{
    if (nuevo) {
        calculaPrimas();
        abreMiembros();
    }
}

// Only the membership rows are deleted; the policies themselves stay.
void TFormPolizaVinculo::AntesDeBorrar()
{
    // The members go first, in the delete's own transaction.
    DApp->Base().exec(
        QStringLiteral("DELETE FROM PolVinD WHERE Vinculo = :v"),
        {{QStringLiteral("v"), Mas->FieldByName(QStringLiteral("Codigo")).AsInteger()}});
}

QList<report::ReportClass> TFormPolizaVinculo::Informes()
{
    return {report::reportClass<TQRPolVinFic>(QStringLiteral("TQRPolVinFic")),
            report::reportClass<TQRPolVinLis>(QStringLiteral("TQRPolVinLis"))};
}

QWidget *TFormPolizaVinculo::PrimerControl()
{
    return DBEditTitulo;
}

void TFormPolizaVinculo::showEvent(QShowEvent *e)
{
    TFormRegistro::showEvent(e);
    // The flag makes the connection below happen once, however often the window is shown again; a
    // second one would read everything twice. A modal window has no place in the MDI area and
    // needs none.
    if (m_mostrada || EsModal())
        return;
    m_mostrada = true;
    // From now on, coming back to the window reads the link and its members again.
    QMdiSubWindow *propia = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (QMdiArea *area = AreaMdi(); area && propia)
        connect(area, &QMdiArea::subWindowActivated, this, [this, propia](QMdiSubWindow *s) {
            // A record being edited is left alone, since reading it again could lose what was
            // typed. The signal may also bring a null window, which never equals this one.
            if (s == propia && Mas->Active() && !Mas->Editing())
                Actualizar();
        });
}

// ---- members ----------------------------------------------------------------------------

void TFormPolizaVinculo::IncluirPoliza(int poliza)
{
    const int codigo = vinculo();
    if (codigo == 0)
        return;
    // The button passes 0, which asks the user to pick a policy. A result of 0 or less means none
    // was picked, and nothing is written.
    if (poliza == 0)
        poliza = SeleccionaPoliza();
    if (poliza <= 0)
        return;
    ui::guarded(this, [&] {
        DApp->Base().exec(QStringLiteral("INSERT INTO PolVinD (Vinculo, Poliza) VALUES (:v, :p)"),
                          {{QStringLiteral("v"), codigo}, {QStringLiteral("p"), poliza}});
    });
    Actualizar();
}

void TFormPolizaVinculo::ExcluirPoliza()
{
    if (!qMas->Active() || qMas->IsEmpty())
        return;
    // Code of the membership row, not of the policy, so only the link between the two is removed.
    // The question shows the company's policy number, the one the user knows.
    const int id = qMas->FieldByName(QStringLiteral("Codigo")).AsInteger();
    if (!ui::confirm(QStringLiteral("¿Excluir póliza nº <") +
                         qMas->FieldByName(QStringLiteral("NumeroPoliza")).AsString() +
                         QStringLiteral(">?"),
                     this))
        return;
    ui::guarded(this, [&] {
        DApp->BorraRegistros(QStringLiteral("PolVinD"), QStringLiteral("Codigo"), id);
    });
    Actualizar();
}

void TFormPolizaVinculo::ExcluirTodas()
{
    // The group's code is tested again because the statement deletes by it alone. One question
    // covers all the members.
    const int codigo = vinculo();
    if (codigo == 0 || !qMas->Active() || qMas->IsEmpty())
        return;
    if (!ui::confirm(QStringLiteral("¿Excluir todas las pólizas?"), this))
        return;
    ui::guarded(this, [&] {
        DApp->Base().exec(QStringLiteral("DELETE FROM PolVinD WHERE Vinculo = :v"),
                          {{QStringLiteral("v"), codigo}});
    });
    Actualizar();
}

void TFormPolizaVinculo::AbrirPoliza()
{
    if (!qMas->Active() || qMas->IsEmpty())
        return;
    const int poliza = qMas->FieldByName(QStringLiteral("NumeroContrato")).AsInteger();
    // The window is modal, so the lines after it run once the policy is closed. Its number,
    // premium or state may have changed there, and reading again brings the list and the total up
    // to date.
    ui::guarded(this, [&] { AbrePolizaModal(poliza); });
    Actualizar();
}

// ---- openers ----------------------------------------------------------------------------

namespace {
// Built when the program loads, so other windows can reach these functions by name. The order
// matters: new, open, new modal, open modal.
RegistroVentanaRegistro regVentana("PolizaVinculo",
                                   {NuevoVinculoPoliza, AbreVinculoPoliza, NuevoVinculoPolizaModal,
                                    AbreVinculoPolizaModal});
} // namespace

// A code of 0 starts a new group and any other opens that one; the widget passed by the caller is
// not used.
void TFormPolizaVinculo::CreaConCodigo(QWidget *, int codigo)
{
    // The windows live in the main window's MDI area whoever asks.
    if (codigo == 0)
        NuevoVinculoPoliza();
    else
        AbreVinculoPoliza(codigo);
}

void NuevoVinculoPoliza()
{
    NuevoRegistro(kArea, creaVinculo);
}

void AbreVinculoPoliza(int codigo)
{
    // The entity name goes with the code here, unlike in the modal opener, which needs only the
    // code and the function that creates the window.
    AbreRegistro(kArea, QStringLiteral("PolizaVinculo"), codigo, creaVinculo);
}

int NuevoVinculoPolizaModal()
{
    return NuevoRegistroModal(kArea, creaVinculo);
}

int AbreVinculoPolizaModal(int codigo)
{
    return AbreRegistroModal(kArea, codigo, creaVinculo);
}
