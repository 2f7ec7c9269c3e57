/*
 * Shows, edits, deletes and prints journal entries. The header table Asi is master of the lines
 * table Asiento, whose own field Asiento holds the header's Codigo, while in Asi that field is the
 * entry number. Handlers set in enlazaEventos keep the rules, and line changes wait in a cache.
 * Guardar posts the pending line, recomputes m_descuadre and posts the header in a transaction,
 * and the header's after-post applies the lines, moves the totals and reorders them. The values
 * remembered from the last line, with m_descuadre, fill in the next one.
 */
#include "accounting/core/FormAsiento.h"

#include "accounting/core/DCnt.h"
#include "accounting/core/FormAsiPredefinido.h"
#include "accounting/core/FormSubCuenta.h"
#include "accounting/core/ImprimirContable.h"
#include "accounting/core/Subcuentas.h"
#include "core/Acciones.h"
#include "core/Anfitrion.h"
#include "core/Ayuda.h"
#include "core/Ejercicio.h"
#include "core/FormUsuario.h"
#include "core/Moneda.h"
#include "core/Permisos.h"
#include "core/Registros.h"
#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"
#include "platform/sys/Formats.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/FilterRow.h"
#include "platform/ui/LazyPage.h"
#include "ui/AbridoresRegistro.h"
#include "ui/BarraBusqueda.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

// The window deletes itself on close, and a QPointer then turns null by itself, so no stale
// pointer is left for VentanaAsientos.
QPointer<TFormAsiento> FormAsiento;

namespace {

// Permission area of this window; the second argument that goes with it is 1 to insert, 2 to edit,
// 3 to delete and 4 to print.
constexpr int kArea = 78;

// The scratch table on which a saved entry's lines are put in order: debits first, each
// side by sub-account.
const db::CatalogRegistration regOrden([] {
    db::TableDef t;
    t.name = QStringLiteral("AsientoOrden");
    t.scope = db::Scope::Private;
    t.col("Codigo", db::FieldType::Integer)
        .col("Cuenta", db::FieldType::String, 12)
        .col("DH", db::FieldType::String, 1)
        .col("Concepto", db::FieldType::String, 50)
        .col("D", db::FieldType::Currency)
        .col("H", db::FieldType::Currency)
        .col("Doc", db::FieldType::String, 8)
        .col("Contra", db::FieldType::String, 12)
        .col("Dpto", db::FieldType::Integer)
        .col("Pyt", db::FieldType::Integer);
    t.key({"Codigo"});
    // Matches the start of the ORDER BY in ordenaLineas; "D" sorts before "H", which is what puts
    // the debits first.
    t.index("DHCta", {"DH", "Cuenta"});
    return t;
});

QString c(const char *s)
{
    return QString::fromLatin1(s);
}

bool ejercicioCerrado()
{
    return DatosEjercicio.Sit == QLatin1String("C");
}

} // namespace

// Order matters: the tables are linked, then the handlers set, then the widgets built, and the
// tables opened last, so that the scrolls raised by opening find both the rules and the labels in
// place.
TFormAsiento::TFormAsiento(QWidget *parent)
    : TFormNavegable(parent), m_libros(*db::Database::byName(QStringLiteral("DBEMP")))
{
    setObjectName(QStringLiteral("FormAsiento"));
    setWindowTitle(QStringLiteral("Asientos"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_asi = std::make_unique<db::Table>(&m_libros, c("Asi"));
    m_asi->SetIndexFieldNames(QStringLiteral("Asiento;Codigo"));
    m_dsAsi = new db::DataSource(m_asi.get(), this);
    m_ast = std::make_unique<db::Table>(&m_libros, c("Asiento"));
    m_ast->SetIndexFieldNames(QStringLiteral("Asiento;Codigo"));
    m_ast->SetMasterSource(m_dsAsi, c("Codigo"), c("Asiento"));
    // Posted lines stay in memory until aplicaLineas applies them, or Cancelar throws them away.
    m_ast->SetCachedUpdates(true);
    m_dsAst = new db::DataSource(m_ast.get(), this);
    setMaestro(m_asi.get());
    enlazaEventos();
    construye();
    m_asi->Open();
    m_ast->Open();
    if (DCnt)
        ++DCnt->VentanasAbiertas;
    resize(1000, 620);
    if (m_asi->IsEmpty()) {
        // An empty journal goes straight to a new entry. The conditions are tested first because
        // BeforeInsert throws when it refuses, and here the window should simply open empty.
        if (!ejercicioCerrado() && TienePermiso(kArea, 1))
            ui::guarded(this, [this] { Nuevo(); });
    } else {
        m_asi->First();
    }
    // The lines' open has shown their first line's sub-account already.
    calculaDescuadre();
}

TFormAsiento::~TFormAsiento()
{
    // The grids are children of the widget and are destroyed after the table members, so they are
    // detached before the tables go. GridLista exists only once the list page has been built.
    GridLineas->setDataSource(nullptr);
    if (GridLista)
        GridLista->setDataSource(nullptr);
    m_ast->Close();
    m_asi->Close();
    // The scratch rows are emptied only if this window prepared the table; the table itself stays.
    if (m_ordenPreparado)
        if (db::Database *tmp = db::Database::byName(QStringLiteral("DBTMP")))
            tmp->exec(QStringLiteral("DELETE FROM AsientoOrden"));
    if (DCnt)
        --DCnt->VentanasAbiertas;
}

// No current entry, or an entry with an empty type, counts as normal, so a blank type does not
// lock the entry. The other types are refused by BeforeEdit and need a supervisor in Eliminar.
bool TFormAsiento::esNormal() const
{
    return !m_asi->Active() || m_asi->IsEmpty() ||
           m_asi->FieldByName(c("Tipo")).AsString() == QLatin1String("N") ||
           m_asi->FieldByName(c("Tipo")).AsString().isEmpty();
}

// ---- rules ------------------------------------------------------------------------------

void TFormAsiento::enlazaEventos()
{
    // Handlers refuse an operation by throwing: db::Abort carries no text, db::Error carries the
    // message to show.
    db::Table &a = *m_asi;
    a.BeforeInsert = [](db::Dataset &) {
        if (!Autorizado(kArea, 1))
            throw db::Abort{};
        if (ejercicioCerrado())
            throw db::Error(QStringLiteral("Ejercicio cerrado."));
    };
    // Number 0 means not numbered yet; antesDeGuardarCabecera replaces it on saving. The date
    // proposed is today if it lies within the exercise, else its first allowed day: with limits 1
    // January and 31 December, on 15 March of the following year it proposes 1 January.
    a.OnNewRecord = [this](db::Dataset &ds) {
        const QDate hoy = QDate::currentDate();
        ds.FieldByName(c("Asiento")).SetAsInteger(0);
        ds.FieldByName(c("Tipo")).SetAsString(QStringLiteral("N"));
        ds.FieldByName(c("Fecha"))
            .SetAsDate(hoy >= DatosEjercicio.FecLim && hoy <= DatosEjercicio.FecFin
                           ? hoy
                           : DatosEjercicio.FecLim);
        // Without this the first line of the new entry would take the counterpart, document and
        // department of the entry shown before.
        olvidaLinea();
        m_descuadre = Money();
    };
    // An entry just saved as new can be corrected without the edit permission, until a scroll or
    // Cancelar clears m_justoInsertado. The closed exercise and the type are checked in either
    // case.
    a.BeforeEdit = [this](db::Dataset &) {
        if (!m_justoInsertado && !Autorizado(kArea, 2))
            throw db::Abort{};
        if (ejercicioCerrado())
            throw db::Error(QStringLiteral("Ejercicio cerrado."));
        if (!esNormal())
            throw db::Abort{};
    };
    a.BeforePost = [this](db::Dataset &ds) { antesDeGuardarCabecera(ds); };
    // Runs inside the transaction opened by Guardar, so an exception from the lines undoes the
    // header as well.
    a.AfterPost = [this](db::Dataset &) { aplicaLineas(); };
    // Another entry means other defaults: the remembered line values and the right to correct a
    // just saved entry end here.
    a.AfterScroll = [this](db::Dataset &) {
        m_justoInsertado = false;
        olvidaLinea();
        calculaDescuadre();
        // Open lines follow the header before this runs: their own scroll has shown the
        // line's sub-account (or kept it, when they stayed on the same entry).
        if (!m_ast->Active())
            muestraLinea();
    };
    // A changed title becomes the concept proposed for the next line, replacing the one remembered
    // from the last line posted.
    a.FieldByName(c("Titulo")).OnChange = [this](db::Field &f) { m_concepto = f.AsString(); };

    db::Table &l = *m_ast;
    // A new entry keeps its lines with it until it is saved whole: nothing is stored (and
    // no number taken) for an entry that is given up. Its date is checked before the first
    // line all the same.
    l.BeforeInsert = [this](db::Dataset &) {
        // For a saved entry the header is put in edit first, so its BeforeEdit rules guard its
        // lines too: if they refuse, the exception stops the new line.
        if (m_asi->State() == db::DatasetState::Insert)
            compruebaFecha(*m_asi);
        else if (m_asi->State() == db::DatasetState::Browse)
            m_asi->Edit();
    };
    l.OnNewRecord = [this](db::Dataset &ds) { lineaNueva(ds); };
    l.BeforeEdit = [this](db::Dataset &) {
        if (m_asi->State() == db::DatasetState::Browse)
            m_asi->Edit();
    };
    // The accounts are checked again here because values set from code, such as the one lineaNueva
    // writes in Cuenta, do not pass through OnSetText. The counterpart may be empty.
    l.BeforePost = [this](db::Dataset &ds) {
        const QString cuenta = ds.FieldByName(c("Cuenta")).AsString();
        if (!ExisteCuenta(m_libros, cuenta))
            throw db::Error(QStringLiteral("Subcuenta ") + cuenta + QStringLiteral(" no existe."));
        const QString contra = ds.FieldByName(c("Contra")).AsString();
        if (!contra.isEmpty() && !ExisteCuenta(m_libros, contra))
            throw db::Error(QStringLiteral("Subcuenta ") + contra + QStringLiteral(" no existe."));
        if (ds.FieldByName(c("Concepto")).AsString().isEmpty())
            ds.FieldByName(c("Concepto")).SetAsString(m_asi->FieldByName(c("Titulo")).AsString());
        // Lines carry a copy of the header's date; the ones already stored get it from the UPDATE
        // in aplicaLineas.
        ds.FieldByName(c("Fecha")).SetAsDate(m_asi->FieldByName(c("Fecha")).AsDate());
        for (const char *n : {"D", "H"})
            if (ds.FieldByName(c(n)).IsNull())
                ds.FieldByName(c(n)).SetAsMoney(Money());
    };
    // What is kept here is what lineaNueva proposes next; the counterpart of this line becomes the
    // account of the following one.
    l.AfterPost = [this](db::Dataset &ds) {
        m_concepto = ds.FieldByName(c("Concepto")).AsString();
        m_doc = ds.FieldByName(c("Doc")).AsString();
        m_dpto = ds.FieldByName(c("Dpto")).AsInteger();
        m_pyt = ds.FieldByName(c("Pyt")).AsInteger();
        m_contra = ds.FieldByName(c("Contra")).AsString();
        calculaDescuadre();
    };
    // Eliminar has asked already when m_borrandoTodo is set. Otherwise the header goes into edit
    // after the confirmation, so that answering no leaves it as it was.
    l.BeforeDelete = [this](db::Dataset &) {
        if (m_borrandoTodo)
            return;
        if (!ui::confirm(QStringLiteral("¿Eliminar?"), this))
            throw db::Abort{};
        if (m_asi->State() == db::DatasetState::Browse)
            m_asi->Edit();
    };
    l.AfterDelete = [this](db::Dataset &) { calculaDescuadre(); };
    l.AfterScroll = [this](db::Dataset &) { muestraLinea(); };
    for (const char *n : {"Cuenta", "Contra"})
        l.FieldByName(c(n)).OnSetText = [this](db::Field &f, const QString &t) {
            validaCuenta(f, t);
        };
    // A debit clears the credit, and the reverse.
    auto exclusivo = [](const char *otro) {
        return [otro](db::Field &f) {
            // The two handlers call one another, and the tests for zero end the chain: with H at
            // 40, typing 100 in D sets H to 0, and the handler of H finds zero and does nothing.
            if (f.AsMoney() != Money()) {
                db::Field &o = f.dataset().FieldByName(c(otro));
                if (o.AsMoney() != Money())
                    o.SetAsMoney(Money());
            }
        };
    };
    l.FieldByName(c("D")).OnChange = exclusivo("H");
    l.FieldByName(c("H")).OnChange = exclusivo("D");
}

// Runs on typed text. It is completed to the sub-account level before the lookup, so the field
// holds the completed account. An empty result skips the lookup and clears the field.
void TFormAsiento::validaCuenta(db::Field &f, const QString &texto)
{
    const QString v = CompletaSubcuenta(texto, NivelSubcuentas());
    if (!v.isEmpty() && !ExisteCuenta(m_libros, v))
        throw db::Error(QStringLiteral("Subcuenta ") + v + QStringLiteral(" no existe."));
    f.SetAsString(v);
}

// Both limits are included and an invalid date is refused. It runs before the first line of a new
// entry and again on saving, as the date may change in between.
void TFormAsiento::compruebaFecha(db::Dataset &ds)
{
    const QDate f = ds.FieldByName(c("Fecha")).AsDate();
    if (!f.isValid() || f < DatosEjercicio.FecLim || f > DatosEjercicio.FecFin)
        throw db::Error(QStringLiteral("Fecha fuera del ejercicio."));
}

// Relies on m_descuadre being up to date, which Guardar sees to just before posting. The number is
// taken last, so an entry refused by one of these checks uses none up.
void TFormAsiento::antesDeGuardarCabecera(db::Dataset &ds)
{
    compruebaFecha(ds);
    if (m_descuadre != Money())
        throw db::Error(QStringLiteral("Asiento descuadrado."));
    // Applies to new entries only; a saved one can be left without lines.
    if (ds.State() == db::DatasetState::Insert && m_ast->IsEmpty())
        throw db::Error(QStringLiteral("Asiento sin apuntes."));
    // Number 1 is left for the opening entry; a typed number stays.
    if (ds.FieldByName(c("Asiento")).AsInteger() <= 0)
        ds.FieldByName(c("Asiento"))
            .SetAsInteger(SiguienteNumeroAsiento(
                m_libros, CodigoEjercicio(DatosEjercicio.Ejercicio, DatosEjercicio.LibrosB)));
}

// Fills a new line from the last one posted and from the imbalance. Contra is left empty, which is
// what ends the chain of automatic counterparts in NuevaLinea.
void TFormAsiento::lineaNueva(db::Dataset &l)
{
    l.FieldByName(c("Fecha")).SetAsDate(m_asi->FieldByName(c("Fecha")).AsDate());
    if (!m_contra.isEmpty())
        l.FieldByName(c("Cuenta")).SetAsString(m_contra);
    l.FieldByName(c("Concepto")).SetAsString(m_concepto);
    l.FieldByName(c("Doc")).SetAsString(m_doc);
    // Zero stands for no department or project, and the field is then left untouched.
    if (m_dpto)
        l.FieldByName(c("Dpto")).SetAsInteger(m_dpto);
    if (m_pyt)
        l.FieldByName(c("Pyt")).SetAsInteger(m_pyt);
    // The line is proposed with the amount that balances the entry. With debits of 100 and no
    // credits m_descuadre is 100 and H gets 100; with a lone credit of 60 it is -60 and D gets 60.
    l.FieldByName(c("D")).SetAsMoney(m_descuadre < Money() ? -m_descuadre : Money());
    l.FieldByName(c("H")).SetAsMoney(m_descuadre > Money() ? m_descuadre : Money());
}

// Goes back to the defaults of an entry with no previous line: the concept is its title and the
// rest is blank.
void TFormAsiento::olvidaLinea()
{
    m_concepto = m_asi->Active() && !m_asi->IsEmpty() ? m_asi->FieldByName(c("Titulo")).AsString()
                                                      : QString();
    m_contra.clear();
    m_doc.clear();
    m_dpto = m_pyt = 0;
}

// Positive when the debits exceed the credits: 100 and 50 against 120 give 30 with euros as
// working currency. The rows are read by index, without moving the cursor, so a line being edited
// is not disturbed and no scroll handler runs.
void TFormAsiento::calculaDescuadre()
{
    if (!m_ast->Active()) {
        m_descuadre = Money();
    } else {
        Money d, h;
        const db::Field &fd = m_ast->FieldByName(c("D"));
        const db::Field &fh = m_ast->FieldByName(c("H"));
        // Each amount as the working currency shows it, summed, back in euros.
        for (int i = 0; i < m_ast->DisplayRowCount(); ++i) {
            d +=
                RedondeaCentimos(EurosAMoneda(Money::fromDouble(m_ast->ValueAt(i, fd).toDouble())));
            h +=
                RedondeaCentimos(EurosAMoneda(Money::fromDouble(m_ast->ValueAt(i, fh).toDouble())));
        }
        m_descuadre = MonedaAEuros(d) - MonedaAEuros(h);
    }
    // Handlers are set before construye makes the label, hence the test.
    if (LabelDescuadre)
        LabelDescuadre->setText(FormateaImporte(m_descuadre));
}

// Reads from the database on each call. The balance comes from the stored totals, so changes still
// waiting in the cache do not show in it until the entry is saved.
void TFormAsiento::muestraLinea()
{
    if (!LabelTitulo)
        return;
    if (!m_ast->Active() || m_ast->IsEmpty()) {
        LabelTitulo->clear();
        LabelSaldo->clear();
        LabelDptPry->clear();
        return;
    }
    const QString cuenta = m_ast->FieldByName(c("Cuenta")).AsString();
    // The title and the balance of the line's sub-account in one read.
    QStringList sumas;
    // Builds COALESCE(D1,0)-COALESCE(H1,0)+ and so on up to 12. Without COALESCE one null column
    // would make the whole sum null.
    for (int m = 1; m <= 12; ++m)
        sumas << QStringLiteral("COALESCE(D%1,0)-COALESCE(H%1,0)").arg(m);
    const db::ResultSet rs =
        m_libros.select(QStringLiteral("SELECT Titulo, %1 FROM Cuenta WHERE Cuenta = :c")
                            .arg(sumas.join(QLatin1Char('+'))),
                        {{QStringLiteral(":c"), cuenta}});
    // An account that is not found shows a blank title and a zero balance instead of an error.
    const bool hay = !rs.rows.isEmpty();
    LabelTitulo->setText(hay ? rs.rows.first().value(0).toString() : QString());
    LabelSaldo->setText(
        FormateaImporte(hay ? Money::fromDouble(rs.rows.first().value(1).toDouble()) : Money()));
    const int dpt = m_ast->FieldByName(c("Dpto")).AsInteger();
    const int pry = m_ast->FieldByName(c("Pyt")).AsInteger();
    QString nd, np;
    if (dpt)
        nd = m_libros
                 .scalar(QStringLiteral("SELECT Nombre FROM ConDpt WHERE Codigo = :d"),
                         {{QStringLiteral(":d"), dpt}})
                 .toString();
    // A project code is looked up within its department, so without a department it has no name to
    // show. A department named Ventas with no project reads "Ventas/"; with neither, the label is
    // empty.
    if (dpt && pry)
        np = m_libros
                 .scalar(QStringLiteral("SELECT Nombre FROM ConPry WHERE Dpt = :d AND Codigo = :p"),
                         {{QStringLiteral(":d"), dpt}, {QStringLiteral(":p"), pry}})
                 .toString();
    LabelDptPry->setText(dpt || pry ? nd + QLatin1Char('/') + np : QString());
}

// ---- commands ---------------------------------------------------------------------------

bool TFormAsiento::HayCambios() const
{
    // UpdatesPending is needed because lines already posted wait in the cache while neither table
    // may be in edit.
    return m_asi->Active() && (m_asi->Editing() || m_ast->Editing() || m_ast->UpdatesPending());
}

// Gives up if PreguntaGuardar says no. The filter is taken off first, since a new entry that did
// not match it would drop out of view.
void TFormAsiento::Nuevo()
{
    if (!PreguntaGuardar())
        return;
    if (m_asi->Filtered())
        QuitarFiltro();
    m_asi->Insert();
    Paginas->setCurrentIndex(0);
    calculaDescuadre();
}

// The pending line goes first, because the header's checks use m_descuadre and its after-post
// applies only lines already posted to the cache. Refusals leave as exceptions, so true means that
// nothing is left to save.
bool TFormAsiento::Guardar()
{
    // A new line left untouched is dropped, not refused.
    if (m_ast->State() == db::DatasetState::Insert &&
        m_ast->FieldByName(c("Cuenta")).AsString().isEmpty() &&
        m_ast->FieldByName(c("D")).AsMoney() == Money() &&
        m_ast->FieldByName(c("H")).AsMoney() == Money())
        m_ast->Cancel();
    if (m_ast->Editing())
        m_ast->Post();
    calculaDescuadre();
    if (!m_asi->Editing()) {
        if (!m_ast->UpdatesPending())
            return true;
        // Lines are written from the header's after-post, so the header has to be in edit for its
        // Post to carry them.
        m_asi->Edit();
    }
    // Read before the post, which takes the table out of the insert state.
    const bool nuevo = m_asi->State() == db::DatasetState::Insert;
    {
        // The header's after-post writes the lines: a failure there takes the header back
        // to editing with its lines, nothing stored.
        db::Transaction t(m_libros);
        m_asi->Post();
        t.commit();
    }
    // aplicaLineas changes rows by SQL behind the table's back; without this the grid would show
    // the old dates and order.
    m_ast->Refresh();
    // Set after the post, so that a header scroll raised by it cannot clear the flag.
    if (nuevo)
        m_justoInsertado = true;
    calculaDescuadre();
    muestraLinea();
    return true;
}

// The order of the steps is what keeps the totals right: the first SaldosLineasAsiento must still
// find the old lines, and the second the new ones.
void TFormAsiento::aplicaLineas()
{
    const qint64 cab = m_asi->FieldByName(c("Codigo")).AsLargeInt();
    // The totals go with the lines: the stored lines are taken off, the changes applied
    // and the lines as they now stand added, all in the save's transaction.
    SaldosLineasAsiento(m_libros, cab, -1);
    m_ast->ApplyUpdates();
    // Brings the header's date to all the lines of the entry, those not edited included, before
    // they are added back to the totals.
    m_libros.exec(QStringLiteral("UPDATE Asiento SET Fecha = :f WHERE Asiento = :a"),
                  {{QStringLiteral(":f"), m_asi->FieldByName(c("Fecha")).AsDate()},
                   {QStringLiteral(":a"), cab}});
    SaldosLineasAsiento(m_libros, cab, 1);
    ordenaLineas(cab);
}

// Sorts by moving contents between rows; the codes stay where they are. If row 10 is a credit and
// row 11 a debit, the sorted list is 11, 10: row 10 receives the contents of 11 and row 11 those
// of 10. The contents come from copies already read, so overwriting a row loses nothing.
void TFormAsiento::ordenaLineas(qint64 cabecera)
{
    const QString campos = QStringLiteral("Codigo, Cuenta, Concepto, D, H, Doc, Contra, Dpto, Pyt");
    const db::ResultSet lineas = m_libros.select(
        QStringLiteral("SELECT %1 FROM Asiento WHERE Asiento = :a ORDER BY Codigo").arg(campos),
        {{QStringLiteral(":a"), cabecera}});
    if (lineas.rows.size() < 2)
        return;
    db::Database *tmp = db::Database::byName(QStringLiteral("DBTMP"));
    if (!tmp)
        throw db::Error(QStringLiteral("No hay carpeta privada."));
    // Made when first needed: most openings of the window save nothing.
    if (!m_ordenPreparado && !tmp->tableExists(c("AsientoOrden")))
        tmp->createTable(*db::Catalog::instance().find(c("AsientoOrden")));
    // Also tells the destructor that there are rows to empty.
    m_ordenPreparado = true;
    // Drops what an earlier save left, which would otherwise mix with these lines or clash on the
    // Codigo key.
    tmp->exec(QStringLiteral("DELETE FROM AsientoOrden"));
    // The positions follow the column list in campos: 0 is Codigo, 3 is D, 4 is H. A change to
    // that list must be carried to this loop and to the UPDATE below. A line with zero in D counts
    // as a credit, even if H is zero too.
    for (const auto &f : lineas.rows)
        tmp->exec(QStringLiteral("INSERT INTO AsientoOrden (Codigo, Cuenta, DH, Concepto, D, H, "
                                 "Doc, Contra, Dpto, Pyt) VALUES (:c, :cu, :dh, :co, :d, :h, "
                                 ":doc, :con, :dp, :py)"),
                  {{QStringLiteral(":c"), f.value(0)},
                   {QStringLiteral(":cu"), f.value(1)},
                   {QStringLiteral(":dh"),
                    f.value(3).toDouble() != 0 ? QStringLiteral("D") : QStringLiteral("H")},
                   {QStringLiteral(":co"), f.value(2)},
                   {QStringLiteral(":d"), f.value(3)},
                   {QStringLiteral(":h"), f.value(4)},
                   {QStringLiteral(":doc"), f.value(5)},
                   {QStringLiteral(":con"), f.value(6)},
                   {QStringLiteral(":dp"), f.value(7)},
                   {QStringLiteral(":py"), f.value(8)}});
    // Codigo comes last so that lines of the same side and account keep the order they had.
    const db::ResultSet orden = tmp->select(
        QStringLiteral("SELECT %1 FROM AsientoOrden ORDER BY DH, Cuenta, Codigo").arg(campos));
    for (int i = 0; i < lineas.rows.size() && i < orden.rows.size(); ++i) {
        const auto &o = orden.rows.at(i);
        // Same code in both lists means the row already holds its own contents, and no update is
        // sent.
        if (o.value(0) == lineas.rows.at(i).value(0))
            continue;
        m_libros.exec(QStringLiteral("UPDATE Asiento SET Cuenta = :cu, Concepto = :co, D = :d, "
                                     "H = :h, Doc = :doc, Contra = :con, Dpto = :dp, Pyt = :py "
                                     "WHERE Codigo = :c"),
                      {{QStringLiteral(":cu"), o.value(1)},
                       {QStringLiteral(":co"), o.value(2)},
                       {QStringLiteral(":d"), o.value(3)},
                       {QStringLiteral(":h"), o.value(4)},
                       {QStringLiteral(":doc"), o.value(5)},
                       {QStringLiteral(":con"), o.value(6)},
                       {QStringLiteral(":dp"), o.value(7)},
                       {QStringLiteral(":py"), o.value(8)},
                       {QStringLiteral(":c"), lineas.rows.at(i).value(0)}});
    }
}

// The line being edited is dropped first, then the cached changes, and the header last, while the
// lines still belong to it. The labels are then redrawn from what remains.
void TFormAsiento::Cancelar()
{
    if (m_ast->Editing())
        m_ast->Cancel();
    m_ast->CancelUpdates();
    if (m_asi->Editing())
        m_asi->Cancel();
    m_justoInsertado = false;
    calculaDescuadre();
    muestraLinea();
}

// The checks are made here because enlazaEventos sets no BeforeDelete on the header. A new entry
// has nothing stored, so it is just cancelled.
void TFormAsiento::Eliminar()
{
    if (!Autorizado(kArea, 3))
        return;
    if (m_asi->State() == db::DatasetState::Insert) {
        Cancelar();
        return;
    }
    if (m_asi->IsEmpty())
        return;
    if (ejercicioCerrado()) {
        ui::error(QStringLiteral("Ejercicio cerrado."), this);
        return;
    }
    if (!esNormal() && !UsuarioActualEsSupervisor()) {
        ui::error(QStringLiteral(
                      "Eliminar asiento asociado a documento. Opción disponible para Supervisor."),
                  this);
        return;
    }
    if (!ui::confirm(esNormal() ? QStringLiteral("¿Eliminar Asiento?")
                                : QStringLiteral("¿Eliminar Asiento que puede tener documento "
                                                 "asociado?"),
                     this))
        return;
    // Pending changes are dropped so that what is deleted, and taken off the totals, is the entry
    // as stored.
    Cancelar();
    // Kept before the delete, after which the current record is no longer this one.
    const qint64 cab = m_asi->FieldByName(c("Codigo")).AsLargeInt();
    m_borrandoTodo = true;
    try {
        db::Transaction t(m_libros);
        // Must come before the DELETE, as it works from the stored lines.
        SaldosLineasAsiento(m_libros, cab, -1);
        m_libros.exec(QStringLiteral("DELETE FROM Asiento WHERE Asiento = :a"),
                      {{QStringLiteral(":a"), cab}});
        m_asi->Delete();
        t.commit();
    } catch (...) {
        // The transaction object has been destroyed by now, uncommitted, so the refresh reads the
        // table after the rollback. The flag is cleared here too, or later line deletions would
        // not ask.
        m_borrandoTodo = false;
        m_asi->Refresh();
        throw;
    }
    m_borrandoTodo = false;
    m_ast->Refresh();
    calculaDescuadre();
    ui::info(QStringLiteral("Asiento eliminado."), this);
}

// Posting the current line makes AfterPost remember its counterpart, and Append then uses it. A
// line on account A with counterpart B and 100 in D is followed by one on B with 100 in H, posted
// without typing. That line has no counterpart, so the chain ends there, and continuar opens one
// more line to type.
void TFormAsiento::NuevaLinea(bool continuar)
{
    if (m_ast->Editing())
        m_ast->Post();
    m_ast->Append();
    // The counterpart of the last line is written by itself.
    if (!m_contra.isEmpty()) {
        m_ast->Post();
        if (continuar)
            m_ast->Append();
    }
    GridLineas->setFocus();
}

void TFormAsiento::Imprimir()
{
    // Printing goes by the code of the entry, so changes are settled first. The test for an empty
    // table comes last because dropping a new entry may leave none.
    if (!Autorizado(kArea, 4) || !PreguntaGuardar() || m_asi->IsEmpty())
        return;
    ImprimirAsiento(m_asi->FieldByName(c("Codigo")).AsLargeInt(), this);
}

// ---- locating, order, filter ------------------------------------------------------------

void TFormAsiento::reposiciona(const std::function<bool()> &busca)
{
    // Changes are settled before the search moves to another record. The order chosen in the bar
    // is reapplied only if something was found.
    if (!PreguntaGuardar())
        return;
    if (busca())
        ordena(Barra->ComboOrden->currentIndex());
}

// An index out of range, such as -1 for no selection, is brought to the nearest valid one, so -1
// sorts by number. The current entry is located again by Codigo, so that changing the order does
// not change the entry shown.
void TFormAsiento::ordena(int orden)
{
    static const char *const indices[] = {"Asiento;Codigo", "Fecha;Codigo", "Titulo;Codigo"};
    const QString indice = c(indices[qBound(0, orden, 2)]);
    if (m_asi->IndexFieldNames() == indice)
        return;
    const qint64 actual = m_asi->IsEmpty() ? -1 : m_asi->FieldByName(c("Codigo")).AsLargeInt();
    m_asi->SetIndexFieldNames(indice);
    if (actual >= 0)
        m_asi->Locate(c("Codigo"), actual);
}

void TFormAsiento::LocalizaCodigo(qint64 codigo)
{
    reposiciona([&] { return m_asi->Locate(c("Codigo"), codigo); });
}

// Takes the number the user sees, while LocalizaCodigo takes the internal key.
void TFormAsiento::LocalizaNumero(int numero)
{
    reposiciona([&] { return m_asi->Locate(c("Asiento"), numero); });
}

// False has two outcomes: the window stays open if the user held on to unsaved changes, but it is
// closed if the document has no entry. Callers should not count on the window after false.
bool TFormAsiento::LocalizaDocumento(const QString &TD, int ND)
{
    if (!PreguntaGuardar())
        return false;
    if (!m_asi->Locate(QStringLiteral("TD;ND"), {TD, ND})) {
        Cerrar();
        return false;
    }
    ordena(Barra->ComboOrden->currentIndex());
    return true;
}

TFormAsiento::Criterios TFormAsiento::CriteriosFiltro() const
{
    // The filter row is created with the list page, which may not have been shown yet.
    PaginaLista->build();
    return FilaFiltro.values();
}

// Builds the condition and its legend side by side. From 10 to 20 gives "Asiento>=10 AND
// Asiento<=20" and "Nº Ast.: 10 - 20". A bound that does not read as a number or a date is
// skipped.
void TFormAsiento::AplicarFiltro()
{
    const Criterios k = CriteriosFiltro();
    QStringList cond;
    QString ley;
    bool ok = false;
    if (const int v = k.desde.toInt(&ok); ok) {
        cond << QStringLiteral("Asiento>=%1").arg(v);
        ley = QStringLiteral("Nº Ast.: %1").arg(v);
    }
    if (const int v = k.hasta.toInt(&ok); ok) {
        cond << QStringLiteral("Asiento<=%1").arg(v);
        ley += (ley.isEmpty() ? QStringLiteral("Nº Ast.: ") : QStringLiteral(" - ")) +
               QString::number(v);
    }
    if (FilaFiltro.type->currentIndex() > 0) {
        cond << QStringLiteral("Tipo='%1'").arg(k.tipo);
        ley += (ley.isEmpty() ? QStringLiteral("Tipo: ") : QStringLiteral("  Tipo: ")) + k.tipo;
    }
    QDate d;
    if (sys::parseDate(k.fechaDesde, &d)) {
        cond << QStringLiteral("Fecha>='%1'").arg(d.toString(QStringLiteral("dd/MM/yyyy")));
        ley +=
            (ley.isEmpty() ? QStringLiteral("Fecha: ") : QStringLiteral(" Fecha: ")) + k.fechaDesde;
    }
    if (sys::parseDate(k.fechaHasta, &d)) {
        cond << QStringLiteral("Fecha<='%1'").arg(d.toString(QStringLiteral("dd/MM/yyyy")));
        ley += (ley.contains(QLatin1String("Fecha"))
                    ? QStringLiteral(" - ")
                    : (ley.isEmpty() ? QStringLiteral("Fecha: ") : QStringLiteral(" Fecha: "))) +
               k.fechaHasta;
    }
    // With no usable criterion the filter already in force is left alone.
    if (cond.isEmpty())
        return;
    m_filtro = cond.join(QStringLiteral(" AND "));
    m_leyenda = ley;
    m_asi->SetFilter(m_filtro);
    m_asi->SetFiltered(true);
    FilaFiltro.remove->setEnabled(true);
    // An empty result turns the filter off again, so the window is not left without entries; the
    // typed criteria stay in the row.
    if (m_asi->IsEmpty()) {
        ui::error(QStringLiteral("No se han encontrado Asientos."), this);
        m_asi->SetFiltered(false);
        m_filtro.clear();
        m_leyenda.clear();
    }
}

void TFormAsiento::QuitarFiltro()
{
    PaginaLista->build();
    FilaFiltro.clear();
    m_filtro.clear();
    m_leyenda.clear();
    m_asi->SetFiltered(false);
    m_asi->SetFilter(QString());
}

// Does nothing outside a new entry, so leaving the code box while looking at a saved one has no
// effect.
void TFormAsiento::AplicaPredefinido(int codigo)
{
    // Only a new entry, never one saved before.
    if (codigo == 0 || m_asi->State() != db::DatasetState::Insert)
        return;
    AplicaAsientoPredefinido(*this, m_libros, codigo);
    // Both controls are emptied so that the next editingFinished yields code 0 and does not apply
    // the template twice.
    EditPredefinido->clear();
    ComboPredefinido->setCurrentIndex(-1);
}

// ---- window -----------------------------------------------------------------------------

void TFormAsiento::construye()
{
    auto *v = new QVBoxLayout(this);
    Barra = new TBarraBusqueda(
        this, m_asi.get(),
        {QStringLiteral("Nº Asiento"), QStringLiteral("Fecha"), QStringLiteral("Título")},
        [this] { return PreguntaGuardar(); });
    Barra->alOrdenar = [this](int i) { ordena(i); };
    Barra->alBuscar = [this](const QString &t) {
        // The text is read as the type of the first column of the chosen order: number, date or
        // title. A text that is not a date leaves the cursor where it is.
        const int o = Barra->ComboOrden->currentIndex();
        if (o == 0)
            m_asi->FindNearest({t.toInt()});
        else if (o == 1) {
            QDate d;
            if (sys::parseDate(t, &d))
                m_asi->FindNearest({d});
        } else
            m_asi->FindNearest({t});
    };
    v->addWidget(Barra);

    Paginas = new QTabWidget(this);
    // Added before it is filled: the first page added is shown at once, which lays out
    // whatever it holds then.
    auto *ficha = new QWidget;
    Paginas->addTab(ficha, QStringLiteral("&Ficha"));
    auto *fv = new QVBoxLayout(ficha);
    auto *g = new QGridLayout;
    auto *tipo = new ui::DBComboBox(m_dsAsi, c("Tipo"));
    tipo->setItems({c("N"), c("R"), c("E"), c("A"), c("C")});
    // The type is not typed by hand: OnNewRecord sets it to N.
    tipo->setFieldReadOnly(true);
    tipo->setToolTip(
        QStringLiteral("(N) Normal, (R) Fra. recibida, (E) Fra. emitida y (A) Automático."));
    auto *fecha = new ui::DBDateEdit(m_dsAsi, c("Fecha"));
    auto *numero = new ui::DBEdit(m_dsAsi, c("Asiento"));
    auto *titulo = new ui::DBEdit(m_dsAsi, c("Titulo"));
    auto etiqueta = [&](const QString &t, QWidget *w, int col, int span = 1) {
        auto *l = new QLabel(t);
        l->setBuddy(w);
        g->addWidget(l, 0, col);
        g->addWidget(w, 1, col, 1, span);
    };
    etiqueta(QStringLiteral("Tipo"), tipo, 0);
    etiqueta(QStringLiteral("Fecha"), fecha, 1);
    etiqueta(QStringLiteral("Asiento Nº"), numero, 2);
    etiqueta(QStringLiteral("Título"), titulo, 3);
    g->setColumnStretch(3, 1);
    fv->addLayout(g);
    // Number and date can be typed only while the entry is new.
    connect(m_dsAsi, &db::DataSource::stateChanged, this, [this, numero, fecha] {
        const bool nuevo = m_asi->State() == db::DatasetState::Insert;
        numero->setFieldReadOnly(!nuevo);
        fecha->setEnabled(nuevo || m_asi->State() == db::DatasetState::Browse);
    });

    GridLineas = new ui::DBGrid(m_dsAst);
    GridLineas->setColumns({{c("Cuenta"), QStringLiteral("Subcuenta"), 110},
                            {c("Concepto"), QStringLiteral("Concepto"), 260},
                            {c("D"), QStringLiteral("Debe"), 100},
                            {c("H"), QStringLiteral("Haber"), 100},
                            {c("Doc"), QStringLiteral("Docum."), 80},
                            {c("Dpto"), QStringLiteral("Dpto."), 50},
                            {c("Pyt"), QStringLiteral("Proy."), 50},
                            {c("Contra"), QStringLiteral("C/partida"), 110}});
    GridLineas->setEditable(true);
    fv->addWidget(GridLineas, 1);

    auto *pie = new QGridLayout;
    LabelTitulo = new QLabel;
    LabelSaldo = new QLabel;
    LabelDptPry = new QLabel;
    LabelDescuadre = new QLabel;
    for (QLabel *l : {LabelTitulo, LabelSaldo, LabelDptPry, LabelDescuadre})
        l->setFrameShape(QFrame::StyledPanel);
    LabelSaldo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LabelDescuadre->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pie->addWidget(LabelTitulo, 0, 0, 1, 2);
    pie->addWidget(new QLabel(QStringLiteral("Saldo")), 0, 2);
    pie->addWidget(LabelSaldo, 0, 3);
    pie->addWidget(new QLabel(QStringLiteral("Dpto./Proy.")), 1, 0);
    pie->addWidget(LabelDptPry, 1, 1);
    pie->addWidget(new QLabel(QStringLiteral("Descuadre")), 1, 2);
    pie->addWidget(LabelDescuadre, 1, 3);
    pie->setColumnStretch(1, 1);
    auto *bLinea = new QPushButton(QStringLiteral("Nueva &línea"));
    connect(bLinea, &QPushButton::clicked, this,
            [this] { ui::guarded(this, [this] { NuevaLinea(); }); });
    pie->addWidget(bLinea, 0, 4);
    auto *lp = new QLabel(QStringLiteral("Predefinido"));
    EditPredefinido = new QLineEdit;
    EditPredefinido->setMaximumWidth(60);
    lp->setBuddy(EditPredefinido);
    ComboPredefinido = new QComboBox;
    ComboPredefinido->setMinimumWidth(220);
    auto *pred = new QHBoxLayout;
    pred->addWidget(lp);
    pred->addWidget(EditPredefinido);
    pred->addWidget(ComboPredefinido);
    pie->addLayout(pred, 1, 4);
    fv->addLayout(pie);

    // Predefined entries: the code selects in the list; leaving either applies it.
    auto recargaPredefinidos = [this] {
        // Leaves nothing selected, as a chosen row would be applied by aplica.
        ComboPredefinido->clear();
        const db::ResultSet rs =
            m_libros.select(QStringLiteral("SELECT Codigo, Titulo FROM AsiPre ORDER BY Codigo"));
        for (const auto &f : rs.rows)
            ComboPredefinido->addItem(
                f.value(0).toString() + QStringLiteral("  ") + f.value(1).toString(), f.value(0));
        ComboPredefinido->setCurrentIndex(-1);
    };
    recargaPredefinidos();
    connect(EditPredefinido, &QLineEdit::textEdited, this, [this](const QString &t) {
        // An unknown code finds nothing and gives -1, which clears the selection. textEdited is
        // raised by typing and not by clear(), so emptying the box does not come back here.
        ComboPredefinido->setCurrentIndex(ComboPredefinido->findData(t.toInt()));
    });
    auto aplica = [this] {
        // The list wins over the box. A typed code that is not in the list is still passed on, so
        // that the user is told it does not exist instead of seeing nothing happen.
        const int codigo = ComboPredefinido->currentIndex() >= 0
                               ? ComboPredefinido->currentData().toInt()
                               : EditPredefinido->text().toInt();
        ui::guarded(this, [&] { AplicaPredefinido(codigo); });
    };
    connect(EditPredefinido, &QLineEdit::editingFinished, this, aplica);
    connect(ComboPredefinido, &QComboBox::activated, this, aplica);

    // The list page is filled through construyeLista when it is first needed, so GridLista and
    // FilaFiltro cannot be used before build().
    PaginaLista = new ui::LazyPage([this](QWidget *p) { construyeLista(p); });
    Paginas->addTab(PaginaLista, QStringLiteral("&Lista"));
    connect(Paginas, &QTabWidget::currentChanged, this, [this](int i) {
        // The list moves the current entry, so changes are settled on entering it; if the user
        // declines, the first page comes back.
        if (i == 1 && !PreguntaGuardar())
            Paginas->setCurrentIndex(0);
    });
    v->addWidget(Paginas, 1);

    auto boton = [&](const char *t, const char *pista) {
        auto *b = new QPushButton(QString::fromUtf8(t));
        b->setToolTip(QString::fromUtf8(pista));
        return b;
    };
    BotonFactura = boton("F&ra.", "Factura del asiento");
    BotonSubcuenta = boton("&SCta", "Subcuenta del apunte");
    BotonVer = boton("&Ver", "Documento origen del asiento");
    v->addLayout(BarraBotones(QStringLiteral("90400"), QStringLiteral("Asiento archivado."),
                              {BotonFactura, BotonSubcuenta, BotonVer}));
    Barra->focoAlCancelar = BotonArchivar;
    // Takes the action by value, because it is run long after construye has returned.
    auto con = [this](QPushButton *b, std::function<void()> f) {
        connect(b, &QPushButton::clicked, this, [this, f] { ui::guarded(this, f); });
    };
    con(BotonFactura, [this] {
        if (esNormal()) {
            ui::info(QStringLiteral("Seleccione asientos de Facturas recibidos o emitidas."), this);
            return;
        }
        // The opener is looked up by name, "Factura" followed by the entry's TD. If none is
        // registered the button does nothing.
        const QString td = m_asi->FieldByName(c("TD")).AsString();
        if (const AbridorRegistro abre = AbridorRegistroDe(QStringLiteral("Factura") + td))
            abre(m_asi->FieldByName(c("ND")).AsInteger());
    });
    con(BotonSubcuenta, [this] {
        if (m_ast->IsEmpty()) {
            ui::info(QStringLiteral("Asiento sin apuntes."), this);
            return;
        }
        const QString cuenta = m_ast->FieldByName(c("Cuenta")).AsString();
        if (TFormSubCuenta *s = VentanaSubcuentas())
            s->LocalizaCuenta(cuenta);
    });
    con(BotonVer, [this] {
        if (DCnt && !m_asi->IsEmpty())
            DCnt->AbreDocumentoOrigen(m_asi->FieldByName(c("TD")).AsString(),
                                      m_asi->FieldByName(c("ND")).AsInteger());
    });
}

// The list page: the entries in a grid and the filter under it.
void TFormAsiento::construyeLista(QWidget *pagina)
{
    // Shares the header's data source with the first page, so choosing a row here changes the
    // entry shown there.
    auto *lv = new QVBoxLayout(pagina);
    GridLista = new ui::DBGrid(m_dsAsi);
    GridLista->setColumns({{c("Asiento"), QStringLiteral("Nº Ast."), 80},
                           {c("Tipo"), QStringLiteral("Tipo"), 40},
                           {c("Fecha"), QStringLiteral("Fecha"), 90},
                           {c("Titulo"), QStringLiteral("Título"), 400}});
    lv->addWidget(GridLista, 1);
    FilaFiltro = ui::FilterRow::add(
        lv, this,
        {QStringLiteral("Nº Asiento"),
         {c("A"), c("E"), c("R"), c("N")},
         QStringLiteral("(A) Automáticos, (E) Fras. emitidas, (R) Fras. recibidas y (N) Normales"),
         QStringLiteral("Fecha")},
        [this] { AplicarFiltro(); }, [this] { QuitarFiltro(); });
}

// Recomputes the imbalance on key releases that reach the window, then passes the event on.
void TFormAsiento::keyReleaseEvent(QKeyEvent *e)
{
    calculaDescuadre();
    QWidget::keyReleaseEvent(e);
}

// Null when there is no host window, so callers test the result before using it.
TFormAsiento *VentanaAsientos()
{
    if (!AnfitrionActual())
        return nullptr;
    return AnfitrionActual()->AbreUnica(FormAsiento, [] { return new TFormAsiento; });
}

namespace {
RegistroAccion regAccion("ActionConAsiento", [](TAnfitrion &) { VentanaAsientos(); });
// The constant exists so that its initialiser runs at program start and registers the opener. The
// code it receives is the header's Codigo, not the entry number.
const bool regAbridor = [] {
    RegistraAbridorRegistro(QStringLiteral("Asiento"), [](int codigo) {
        if (TFormAsiento *f = VentanaAsientos())
            f->LocalizaCodigo(codigo);
    });
    return true;
}();
} // namespace
