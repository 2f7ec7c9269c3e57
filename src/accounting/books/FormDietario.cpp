/*
 * Keeps a simple book of income and expense entries, each assigned to an account from a small
 * editable list, with filter, search, totals and a printed listing. The window works on one table,
 * m_die, whose event handlers check permissions, fill in defaults and validate input whichever way
 * a change starts. Saving, deleting and filtering end in CalculaTotales, so the labels match the
 * rows shown. The report opens its own table with the stored filter and so sees saved data only,
 * which is why pending edits are settled before printing.
 */
#include "accounting/books/FormDietario.h"

#include "accounting/core/ImprimirContable.h"
#include "accounting/core/Subcuentas.h"
#include "core/Acciones.h"
#include "core/Anfitrion.h"
#include "core/FormatoMoneda.h"
#include "core/Membrete.h"
#include "core/Moneda.h"
#include "core/Permisos.h"
#include "platform/db/Catalog.h"
#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "platform/db/LookupField.h"
#include "platform/db/Table.h"
#include "platform/sys/Formats.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/FieldRow.h"
#include "platform/ui/Modal.h"
#include "ui/BarraBusqueda.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QPointer<TFormDietario> FormDietario;

namespace {

// Permission area of this window; the second argument used with it is 1 to insert, 2 to edit, 3 to
// delete and 4 to print.
constexpr int kArea = 100;

// Short form for table, field and index names. Latin-1 decoding is enough for those, while texts
// with accents go through QStringLiteral or fromUtf8.
QString c(const char *s)
{
    return QString::fromLatin1(s);
}

const db::CatalogRegistration regDietario([] {
    db::TableDef t;
    t.name = QStringLiteral("dietario");
    t.col("Codigo", db::FieldType::AutoInc)
        .col("Cuenta", db::FieldType::Integer, 0, true)
        .col("Fecha", db::FieldType::Date, 0, true)
        .col("Concepto", db::FieldType::String, 60, true)
        .col("GI", db::FieldType::String, 1, true)
        .col("Importe", db::FieldType::Currency, 0, true);
    t.key({"Codigo"});
    // Each of these indexes carries the name of its single field.
    for (const char *f : {"Fecha", "Concepto", "Cuenta"})
        t.index(f, {f});
    return t;
});

const db::CatalogRegistration regDiecue([] {
    db::TableDef t;
    t.name = QStringLiteral("diecue");
    t.col("Codigo", db::FieldType::AutoInc).col("Titulo", db::FieldType::String, 40);
    t.key({"Codigo"});
    t.index("Titulo", {"Titulo"});
    return t;
});

// Gives a reference, so callers need no null check; when no data is open it throws before a window
// or table is built.
db::Database &datos()
{
    db::Database *d = db::Database::byName(QStringLiteral("DBSEG"));
    if (!d)
        throw db::Error(QStringLiteral("No hay datos abiertos."));
    return *d;
}

} // namespace

// ---- categories -------------------------------------------------------------------------

TFormDieCuenta::TFormDieCuenta(QWidget *parent) : TFormNavegable(parent)
{
    setWindowTitle(QStringLiteral("Cuentas"));
    m_cue = std::make_unique<db::Table>(&datos(), c("diecue"));
    // FindNearest compares with the first index field, so the search below needs Titulo in front;
    // Codigo settles the order of equal titles.
    m_cue->SetIndexFieldNames(c("Titulo;Codigo"));
    auto *ds = new db::DataSource(m_cue.get(), this);
    setMaestro(m_cue.get());
    auto *v = new QVBoxLayout(this);
    auto *grid = new ui::DBGrid(ds);
    grid->setColumns({{c("Titulo"), QStringLiteral("Título"), 300}});
    grid->setEditable(true);
    // The search moves to the nearest title as it is typed.
    auto *busca = new QHBoxLayout;
    EditBuscar = new QLineEdit;
    auto *etiqueta = new QLabel(QStringLiteral("&Buscar"));
    etiqueta->setBuddy(EditBuscar);
    busca->addWidget(etiqueta);
    busca->addWidget(EditBuscar, 1);
    // Moving to another row would leave an edit in progress, so PreguntaGuardar comes first and a
    // refusal cancels the search. Clearing the box leaves the cursor where it is.
    connect(EditBuscar, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (t.isEmpty() || !m_cue->Active() || !PreguntaGuardar())
            return;
        ui::guarded(this, [&] { m_cue->FindNearest({t}); });
    });
    v->addLayout(busca);
    v->addWidget(grid, 1);
    v->addLayout(BarraBotones(QStringLiteral("10550"), QStringLiteral("Cuenta archivada.")));
    BotonImprimir->setEnabled(false);
    // An empty list opens with a new row ready for typing.
    m_cue->Open();
    if (m_cue->IsEmpty())
        m_cue->Append();
    else
        m_cue->First();
    resize(420, 360);
}

TFormDieCuenta::~TFormDieCuenta()
{
    m_cue->Close();
}

void TFormDieCuenta::Nuevo()
{
    if (PreguntaGuardar())
        m_cue->Append();
}

// Nothing pending also counts as success; a failed Post leaves through its exception, not through
// a false result.
bool TFormDieCuenta::Guardar()
{
    if (m_cue->Editing())
        m_cue->Post();
    return true;
}

void TFormDieCuenta::Eliminar()
{
    if (m_cue->IsEmpty() || !ui::confirm(QStringLiteral("¿Eliminar Cuenta?"), this))
        return;
    m_cue->Delete();
    ui::info(QStringLiteral("Cuenta eliminada."), this);
}

// ---- report -----------------------------------------------------------------------------

TQRDieLis::TQRDieLis(db::Database &base, const QString &filtro, const QString &indice,
                     const QString &leyenda)
    : m_filas(QStringList{"Codigo", "Fecha", "lCue", "Concepto", "GI", "Importe", "Contra"})
{
    // All rows are read, formatted and summed in this constructor. The finished report holds text
    // in m_filas and no longer needs the table, which is local.
    name = c("TQRDieLis");
    title = QStringLiteral("Listado dietario");
    description = {QStringLiteral("Listado")};
    printIfEmpty = false;
    // A separate table leaves the window's cursor, filter and order untouched.
    db::Table die(&base, c("dietario"));
    die.SetIndexFieldNames(indice.isEmpty() ? c("Codigo") : indice);
    if (!filtro.isEmpty()) {
        die.SetFilter(filtro);
        die.SetFiltered(true);
    }
    die.Open();
    // Titles are loaded once, instead of one query per entry. An entry whose account no longer
    // exists gets an empty title.
    QHash<int, QString> titulos;
    for (const auto &f : base.select(QStringLiteral("SELECT Codigo, Titulo FROM diecue")).rows)
        titulos.insert(f.value(0).toInt(), f.value(1).toString());
    // Both sums are kept in the working currency, with each entry converted before it is added,
    // and turned back into euros after the loop.
    Money ingresos, gastos;
    for (die.First(); !die.Eof(); die.Next()) {
        const Money m = die.FieldByName(c("Importe")).AsMoney();
        const QString gi = die.FieldByName(c("GI")).AsString();
        (gi == QLatin1String("I") ? ingresos : gastos) += EurosAMoneda(m);
        // The second amount is derived from the formatted text, so it matches the figure printed
        // above it.
        const QString texto = FormateaImporte(m);
        m_filas.addRow({die.FieldByName(c("Codigo")).AsInteger(),
                        die.FieldByName(c("Fecha")).AsDate().toString(QStringLiteral("dd/MM/yyyy")),
                        titulos.value(die.FieldByName(c("Cuenta")).AsInteger()),
                        die.FieldByName(c("Concepto")).AsString(), gi, texto,
                        FormateaContravalor(texto)});
    }
    Ingresos = MonedaAEuros(ingresos);
    Gastos = MonedaAEuros(gastos);
    setDataSet(&m_filas);
    report::Band &ph = addBand(report::BandType::PageHeader, 34, c("PageHeaderBand"));
    ph.label(0, 0, 120, 6, NombreTitular).named(QStringLiteral("QRLabelEmp")).bold().size(12);
    ph.label(0, 7, 120, 4, QString()).named(QStringLiteral("QRLabelLicTit"));
    ph.label(0, 11, 120, 4, QString()).named(QStringLiteral("QRLabelDir"));
    ph.label(0, 15, 120, 4, QString()).named(QStringLiteral("QRLabelPob"));
    ph.label(70, 19, 50, 7, QStringLiteral("Dietario")).bold().size(12).center();
    ph.sysData(150, 0, 40, 5, report::SysDataKind::Date).prefix(QStringLiteral("Fecha ")).right();
    ph.sysData(150, 6, 40, 5, report::SysDataKind::PageNumber)
        .prefix(QStringLiteral("Página "))
        .right();
    ph.beforePrint = [this](report::Band &) {
        RellenaCabecera(*this);
        return true;
    };
    const struct
    {
        double x, w;
        const char *t, *campo;
        bool derecha;
    } cols[] = {{0, 14, "Nº Ap.", "Codigo", true}, {16, 20, "Fecha", "Fecha", false},
                {37, 45, "Cuenta", "lCue", false}, {83, 70, "Concepto", "Concepto", false},
                {154, 6, "T", "GI", false},        {161, 29, "Importe", "Importe", true}};
    report::Band &d = addBand(report::BandType::Detail, 8, c("DetailBand"));
    for (const auto &col : cols) {
        // Heading in the page header and value in the detail band share x and width, so the
        // columns stay aligned.
        report::Element &e = ph.label(col.x, 28, col.w, 5, QString::fromUtf8(col.t)).bold();
        report::Element &f = d.field(col.x, 0, col.w, 4, c(col.campo));
        if (col.derecha) {
            e.right();
            f.right();
        }
    }
    ph.hline(0, 33, 190);
    // Sits 4 below the top of the 8-high detail band, directly under the amount, with the same
    // left edge and width.
    d.field(161, 4, 29, 3.5, c("Contra")).italic().size(6).right();
    report::Band &s = addBand(report::BandType::Summary, 14, c("SummaryBand"));
    s.hline(0, 0.5, 190);
    s.label(0, 1.5, 14, 5, QStringLiteral("Nº Ap.")).bold();
    s.label(16, 1.5, 20, 5, QString::number(m_filas.rowCount()));
    // The balance is subtracted in the working currency and converted once, instead of subtracting
    // two amounts already converted.
    const Money saldo = MonedaAEuros(ingresos - gastos);
    const struct
    {
        const char *t;
        Money m;
    } sumas[] = {{"Ingresos", Ingresos}, {"Gastos", Gastos}, {"Saldo", saldo}};
    for (int i = 0; i < 3; ++i) {
        // The three blocks start at 70, 110 and 150; each has 16 for the caption and 24 for the
        // amount, which fills the 40 and ends at 190, the width of the rules.
        const double x = 70 + i * 40;
        const QString texto = FormateaImporte(sumas[i].m);
        s.label(x, 1.5, 16, 5, QString::fromLatin1(sumas[i].t)).bold();
        s.label(x + 16, 1.5, 24, 5, texto).right();
        s.label(x + 16, 6.5, 24, 4, FormateaContravalor(texto)).italic().size(6).right();
    }
    report::Band &pf = addBand(report::BandType::PageFooter, 7, c("PageFooterBand"));
    pf.hline(0, 0.5, 190);
    pf.label(0, 1.5, 190, 5, leyenda);
}

// ---- window -----------------------------------------------------------------------------

TFormDietario::TFormDietario(QWidget *parent) : TFormNavegable(parent), m_datos(datos())
{
    setObjectName(QStringLiteral("FormDietario"));
    setWindowTitle(QStringLiteral("Dietario"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_die = std::make_unique<db::Table>(&m_datos, c("dietario"));
    m_die->SetIndexFieldNames(c("Codigo"));
    // Adds the virtual column lCue: the entry's Cuenta is looked up as Codigo in diecue and shown
    // as its Titulo. The grid displays that text while the stored value remains the number.
    db::AddLookupField(*m_die, {c("lCue"), db::FieldType::String, 40},
                       {c("Cuenta"), c("diecue"), c("Codigo"), c("Titulo")});
    // Abort cancels the insert, wherever it was started: button, grid or constructor.
    m_die->BeforeInsert = [](db::Dataset &) {
        if (!Autorizado(kArea, 1))
            throw db::Abort{};
    };
    // A new entry might not meet the active filter and would then disappear from view, so the
    // filter is taken off. The table is in Insert state at this point, which is why QuitarFiltro
    // has a separate path for that case.
    m_die->AfterInsert = [this](db::Dataset &) {
        if (m_die->Filtered())
            QuitarFiltro();
    };
    // New entries start as an expense dated today.
    m_die->OnNewRecord = [](db::Dataset &ds) {
        ds.FieldByName(c("Fecha")).SetAsDate(QDate::currentDate());
        ds.FieldByName(c("GI")).SetAsString(c("G"));
    };
    m_die->BeforeEdit = [](db::Dataset &) {
        if (!Autorizado(kArea, 2))
            throw db::Abort{};
    };
    // Accepts a longer word and keeps its first letter in upper case: " ingreso" becomes I. Other
    // letters and blank input are rejected with the message.
    m_die->FieldByName(c("GI")).OnSetText = [](db::Field &f, const QString &t) {
        const QString v = t.trimmed().left(1).toUpper();
        if (v != QLatin1String("G") && v != QLatin1String("I"))
            throw db::Error(QStringLiteral("Introduzca (G) Gasto o (I) Ingreso"));
        f.SetAsString(v);
    };
    m_ds = new db::DataSource(m_die.get(), this);
    setMaestro(m_die.get());
    // Must run before CalculaTotales, which writes to the labels created there.
    construye();
    m_die->Open();
    AplicaFormatoMoneda(*m_die);
    if (m_die->IsEmpty()) {
        // The permission is looked up beforehand, so a user without it gets an empty window and no
        // insert is attempted.
        if (TienePermiso(kArea, 1))
            ui::guarded(this, [this] { m_die->Append(); });
    } else {
        m_die->First();
    }
    CalculaTotales();
    resize(900, 560);
}

// The grid is deleted later, by the base class, when m_die is already gone; it is detached first
// so that it holds no reference to the closed table.
TFormDietario::~TFormDietario()
{
    Grid->setDataSource(nullptr);
    m_die->Close();
}

// Rows with G go to the first output, m_gastos, and the rest to m_ingresos. The sums and the count
// follow the active filter.
void TFormDietario::CalculaTotales()
{
    SumaPorClase(*m_die, c("Importe"), c("GI"), c("G"), &m_gastos, &m_ingresos);
    m_apuntes = m_die->Active() ? m_die->DisplayRowCount() : 0;
    // The row being inserted is not an entry yet: 12 rows shown with one of them new count as 11.
    if (m_die->State() == db::DatasetState::Insert)
        --m_apuntes;
    LabelApuntes->setText(QString::number(m_apuntes));
    LabelIngresos->setText(FormateaImporte(m_ingresos));
    LabelGastos->setText(FormateaImporte(m_gastos));
    LabelSaldo->setText(FormateaImporte(m_ingresos - m_gastos));
}

void TFormDietario::Nuevo()
{
    if (!PreguntaGuardar())
        return;
    m_die->Append();
    Grid->setFocus();
}

// Totals are computed after Post, so they include the entry just stored. If Post throws, the old
// totals stay on screen.
bool TFormDietario::Guardar()
{
    if (m_die->Editing())
        m_die->Post();
    CalculaTotales();
    return true;
}

void TFormDietario::Eliminar()
{
    if (!Autorizado(kArea, 3) || !m_die->Active())
        return;
    // An entry not yet stored has nothing to delete, so it is cancelled without confirmation.
    if (m_die->State() == db::DatasetState::Insert) {
        Cancelar();
        return;
    }
    if (m_die->IsEmpty() || !ui::confirm(QStringLiteral("¿Eliminar Apunte?"), this))
        return;
    m_die->Delete();
    CalculaTotales();
    ui::info(QStringLiteral("Apunte eliminado."), this);
}

void TFormDietario::Imprimir()
{
    // Pending changes are settled first because the report reads the table separately and would
    // not see them.
    if (!Autorizado(kArea, 4) || !PreguntaGuardar())
        return;
    // Taken before the dialog opens and captured by value. With no entries it is 0.
    const int codigo = m_die->IsEmpty() ? 0 : m_die->FieldByName(c("Codigo")).AsInteger();
    TFormContableImprimir d(
        this, QStringLiteral("Dietario · Imprimir"), {QStringLiteral("Listado")},
        {QStringLiteral("Nº Apunte"), QStringLiteral("Fecha"), QStringLiteral("Concepto"),
         QStringLiteral("Cuenta")},
        [this, codigo](int, int orden, bool todo) -> std::unique_ptr<report::Report> {
            // Positions match the order names given to the dialog above. Codigo as second field
            // gives entries with equal dates, concepts or accounts a fixed order.
            static const char *const indices[] = {"Codigo", "Fecha;Codigo", "Concepto;Codigo",
                                                  "Cuenta;Codigo"};
            // Printing everything uses the last filter applied, even when it has since been taken
            // off; otherwise only the current entry is selected, for example Codigo=25.
            return std::make_unique<TQRDieLis>(
                m_datos, todo ? m_filtro : QStringLiteral("Codigo=%1").arg(codigo),
                c(indices[qBound(0, orden, 3)]), m_leyenda);
        });
    ui::EjecutaModal(d);
}

void TFormDietario::Cuentas()
{
    TFormDieCuenta w;
    QDialog d(this);
    d.setWindowTitle(w.windowTitle());
    auto *l = new QVBoxLayout(&d);
    // The accounts window is a local object, placed inside the dialog only while it is shown.
    w.setParent(&d);
    l->addWidget(&w);
    connect(w.BotonCerrar, &QPushButton::clicked, &d, &QDialog::accept);
    ui::EjecutaModal(d);
    // The dialog is destroyed before w, being declared later, and a QWidget deletes its children.
    // Taking w out first prevents deletion of an object that lives on the stack.
    w.setParent(nullptr);
    recargaCuentas();
    // The entry being typed stays as it is, pending: reading the entries again would post it,
    // or drop it untouched, without "&Arch.". The titles shown follow the accounts.
    if (m_die->Editing())
        Grid->datasetModel()->refreshTexts();
    else
        m_die->Refresh();
}

// Fills the filter combo and the grid's choices from one query, so both offer the same accounts.
// The selected account is kept by number, so renaming it does not lose the selection; if it was
// deleted, the blank item is chosen.
void TFormDietario::recargaCuentas()
{
    const int actual = ComboCuenta->currentData().toInt();
    ComboCuenta->clear();
    // The blank item carries 0, which AplicarFiltro reads as no condition on the account.
    ComboCuenta->addItem(QString(), 0);
    // The grid's account column offers the same titles and writes the account's number.
    QList<ui::GridChoice> cuentas;
    for (const auto &f :
         m_datos.select(QStringLiteral("SELECT Codigo, Titulo FROM diecue ORDER BY Titulo")).rows) {
        ComboCuenta->addItem(f.value(1).toString(), f.value(0).toInt());
        cuentas.append({f.value(1).toString(), f.value(0).toInt()});
    }
    Grid->setChoices(c("lCue"), cuentas, c("Cuenta"));
    const int i = ComboCuenta->findData(actual);
    ComboCuenta->setCurrentIndex(i >= 0 ? i : 0);
}

// Joins the filled-in conditions with AND and builds a readable legend alongside for the foot of
// the listing. A date that parseDate rejects is left out. Account 7 with no dates gives Cuenta=7.
void TFormDietario::AplicarFiltro()
{
    QStringList cond;
    QString ley;
    QDate d;
    const QString fd = EditFechaD->text().trimmed(), fa = EditFechaA->text().trimmed();
    const bool hayD = sys::parseDate(fd, &d);
    if (hayD) {
        cond << QStringLiteral("Fecha>='%1'").arg(d.toString(QStringLiteral("dd/MM/yyyy")));
        ley = QStringLiteral("Fecha: ") + fd;
    }
    if (sys::parseDate(fa, &d)) {
        cond << QStringLiteral("Fecha<='%1'").arg(d.toString(QStringLiteral("dd/MM/yyyy")));
        // Two dates read as a range after one caption; an upper date alone needs its own caption.
        ley += hayD ? QStringLiteral(" - ") + fa : QStringLiteral("Fecha: ") + fa;
    }
    if (const int cuenta = ComboCuenta->currentData().toInt(); cuenta > 0) {
        cond << QStringLiteral("Cuenta=%1").arg(cuenta);
        ley += (ley.isEmpty() ? QString() : QStringLiteral("  ")) + QStringLiteral("Cuenta: ") +
               ComboCuenta->currentText();
    }
    // With no condition at all, the filter already in force stays as it was.
    if (cond.isEmpty())
        return;
    m_filtro = cond.join(QStringLiteral(" AND "));
    m_leyenda = ley;
    m_die->SetFilter(m_filtro);
    m_die->SetFiltered(true);
    BotonQuitar->setEnabled(true);
    // A filter that finds nothing is taken off at once, so the window does not stay empty;
    // QuitarFiltro already refreshes the totals, hence the return.
    if (m_die->IsEmpty()) {
        ui::error(QStringLiteral("No se han encontrado Apuntes."), this);
        QuitarFiltro();
        return;
    }
    // The totals follow what the window shows.
    CalculaTotales();
}

void TFormDietario::QuitarFiltro()
{
    // The stored expression and legend stay, for printing everything of the last filter.
    EditFechaD->clear();
    EditFechaA->clear();
    ComboCuenta->setCurrentIndex(0);
    // The expression is cleared only while browsing or when no filter is active. During an insert
    // or edit the filter is just switched off and its expression left alone; m_filtro is not
    // touched in either case.
    if (m_die->State() == db::DatasetState::Browse || !m_die->Filtered()) {
        m_die->SetFiltered(false);
        m_die->SetFilter(QString());
    } else {
        m_die->SetFiltered(false);
    }
    BotonQuitar->setEnabled(false);
    EditFechaD->setFocus();
    CalculaTotales();
}

// Creates the widgets from top to bottom: search bar, filter row, grid, totals, buttons. The table
// is still closed here, so nothing may read entries.
void TFormDietario::construye()
{
    auto *v = new QVBoxLayout(this);
    Barra = new TBarraBusqueda(
        this, m_die.get(),
        {QStringLiteral("Nº Apunte"), QStringLiteral("Fecha"), QStringLiteral("Concepto")},
        [this] { return PreguntaGuardar(); });
    // The indexes follow the order names given to the bar. The searched field comes first in each,
    // as FindNearest needs.
    Barra->alOrdenar = [this](int i) {
        static const char *const indices[] = {"Codigo", "Fecha;Codigo", "Concepto;Codigo"};
        m_die->SetIndexFieldNames(c(indices[qBound(0, i, 2)]));
    };
    // The key must have the type of the current order's first field: a number, a date or text. A
    // date that cannot be parsed leaves the cursor where it is.
    Barra->alBuscar = [this](const QString &t) {
        const int o = Barra->ComboOrden->currentIndex();
        QDate d;
        if (o == 0)
            m_die->FindNearest({t.toInt()});
        else if (o == 1) {
            if (sys::parseDate(t, &d))
                m_die->FindNearest({d});
        } else
            m_die->FindNearest({t});
    };
    v->addWidget(Barra);
    auto *fil = new QHBoxLayout;
    EditFechaD = new QLineEdit;
    EditFechaA = new QLineEdit;
    for (QLineEdit *e : {EditFechaD, EditFechaA}) {
        e->setInputMask(QStringLiteral("99/99/0000;_"));
        ui::fitToMask(e);
    }
    ComboCuenta = new QComboBox;
    ComboCuenta->setMinimumWidth(200);
    BotonAplicar = new QPushButton(QStringLiteral("Aplicar Filtro"));
    BotonQuitar = new QPushButton(QStringLiteral("Quitar Filtro"));
    BotonQuitar->setEnabled(false);
    fil->addWidget(new QLabel(QStringLiteral("Fecha")));
    fil->addWidget(EditFechaD);
    fil->addWidget(EditFechaA);
    fil->addWidget(new QLabel(QStringLiteral("Cuenta")));
    fil->addWidget(ComboCuenta);
    fil->addWidget(BotonAplicar);
    fil->addWidget(BotonQuitar);
    fil->addStretch();
    v->addLayout(fil);
    Grid = new ui::DBGrid(m_ds);
    Grid->setColumns({{c("Codigo"), QStringLiteral("Nº Apunt."), 70},
                      {c("Fecha"), QStringLiteral("Fecha"), 90},
                      {c("lCue"), QStringLiteral("Cuenta"), 240},
                      {c("Concepto"), QStringLiteral("Concepto"), 360},
                      {c("GI"), QStringLiteral("T"), 30},
                      {c("Importe"), QStringLiteral("Importe"), 110}});
    Grid->setEditable(true);
    // Each choice pairs the text shown with the value written, here the same letter.
    Grid->setChoices(c("GI"), {{c("G"), c("G")}, {c("I"), c("I")}});
    // Needs both the combo and the grid, so it cannot move above their creation.
    recargaCuentas();
    v->addWidget(Grid, 1);
    auto *tot = new QHBoxLayout;
    LabelApuntes = new QLabel;
    LabelIngresos = new QLabel;
    LabelGastos = new QLabel;
    LabelSaldo = new QLabel;
    tot->addStretch();
    const char *rot[] = {"Apuntes", "Ingresos", "Gastos", "Saldo"};
    QLabel *labels[] = {LabelApuntes, LabelIngresos, LabelGastos, LabelSaldo};
    for (int i = 0; i < 4; ++i) {
        labels[i]->setFrameShape(QFrame::StyledPanel);
        labels[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The first label holds only a count and gets half the width of the amounts.
        labels[i]->setMinimumWidth(i ? 120 : 60);
        tot->addWidget(new QLabel(QString::fromLatin1(rot[i])));
        tot->addWidget(labels[i]);
    }
    v->addLayout(tot);
    BotonCuentas = new QPushButton(QStringLiteral("C&ta."));
    BotonCuentas->setToolTip(QStringLiteral("Cuentas"));
    v->addLayout(
        BarraBotones(QStringLiteral("82000"), QStringLiteral("Apunte archivado."), {BotonCuentas}));
    BotonArchivar->setToolTip(QStringLiteral("Archivar"));
    BotonImprimir->setToolTip(QStringLiteral("Imprimir"));
    Barra->focoAlCancelar = BotonArchivar;
    // Filter values and database calls can throw; guarded wraps each handler so that errors are
    // dealt with here and not in Qt's event loop.
    connect(BotonAplicar, &QPushButton::clicked, this,
            [this] { ui::guarded(this, [this] { AplicarFiltro(); }); });
    connect(BotonQuitar, &QPushButton::clicked, this,
            [this] { ui::guarded(this, [this] { QuitarFiltro(); }); });
    connect(BotonCuentas, &QPushButton::clicked, this,
            [this] { ui::guarded(this, [this] { Cuentas(); }); });
}

// Does nothing without a host window; otherwise AbreUnica receives the shared pointer and a
// function that creates the window.
void VentanaDietario()
{
    if (!AnfitrionActual())
        return;
    AnfitrionActual()->AbreUnica(FormDietario, [] { return new TFormDietario; });
}

namespace {
RegistroAccion regAccion("ActionDietario", [](TAnfitrion &) { VentanaDietario(); });
} // namespace
