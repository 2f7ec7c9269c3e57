/*
 * Shows and edits the issued (E) and received (R) invoices of the books and keeps their accounting
 * entry and due date in step with them. The window works on one table, Factura, whose events carry
 * the rules: defaults on a new record, permission and closed-year checks, and a BeforePost step
 * that numbers the invoice, recomputes its total and writes the entry and the due date. Guardar
 * opens a transaction around Post, so those writes belong to a single commit. The amounts on
 * screen are not stored but recalculated from the record as it changes. Other windows reach an
 * invoice by document or by code through the openers registered at the end.
 */
#include "accounting/books/FormFactura.h"

#include "accounting/books/FormConVencimiento.h"
#include "accounting/books/InformesFactura.h"
#include "accounting/core/FormAsiento.h"
#include "accounting/core/Subcuentas.h"
#include "core/Acciones.h"
#include "core/Anfitrion.h"
#include "core/Configuracion.h"
#include "core/Ejercicio.h"
#include "core/Fechas.h"
#include "core/FormUsuario.h"
#include "core/Moneda.h"
#include "core/Permisos.h"
#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "platform/db/LookupField.h"
#include "platform/db/Table.h"
#include "platform/sys/Formats.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/FieldRow.h"
#include "platform/ui/FilterRow.h"
#include "platform/ui/FocusEntry.h"
#include "platform/ui/LazyPage.h"
#include "platform/ui/PendingEdit.h"
#include "ui/AbridoresRegistro.h"
#include "ui/BarraBusqueda.h"
#include "ui/Selecciona.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

// The window deletes itself on close, and QPointer then turns null, so a later opening finds no
// stale pointer.
QPointer<TFormFactura> FormFactura;

namespace {

// Permission area passed to the checks below; the second argument is the operation: 1 to insert, 2
// to edit, 3 to delete, 4 to print.
constexpr int kArea = 79;

QString c(const char *s)
{
    return QString::fromLatin1(s);
}

// Reads the year held in DatosEjercicio, without a query, so it is cheap enough to ask before each
// command. Eliminar checks again through the books connection inside its transaction.
bool ejercicioCerrado()
{
    return DatosEjercicio.Sit == QLatin1String("C");
}

int codigoEjercicio()
{
    return CodigoEjercicio(DatosEjercicio.Ejercicio, DatosEjercicio.LibrosB);
}

// An invoice that belongs to a document of the management side.
bool deGestion(const QString &td)
{
    // Entries written from this window carry CFE or CFR, so an invoice saved here does not match;
    // FE and FR can be deleted here by a supervisor but not edited.
    return td == QLatin1String("FE") || td == QLatin1String("FR");
}

} // namespace

// DBEMP must already be registered, because the result of byName is dereferenced without a check.
// The order of the steps matters: the lookup field and the events are set before Open, and the
// controls are built before it too, since the table's events write to their labels.
TFormFactura::TFormFactura(QWidget *parent)
    : TFormNavegable(parent), m_libros(*db::Database::byName(QStringLiteral("DBEMP")))
{
    setObjectName(QStringLiteral("FormFactura"));
    setWindowTitle(QStringLiteral("Facturas emitidas y recibidas"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_fac = std::make_unique<db::Table>(&m_libros, c("Factura"));
    m_fac->SetIndexFieldNames(c("Codigo"));
    // CPTit is not a column of Factura: it takes Titulo from the Cuenta table where Cuenta equals
    // CliPro, and the list page shows it as the customer or supplier.
    db::AddLookupField(*m_fac, {c("CPTit"), db::FieldType::String, 150},
                       {c("CliPro"), c("Cuenta"), c("Cuenta"), c("Titulo")});
    m_dsFac = new db::DataSource(m_fac.get(), this);
    setMaestro(m_fac.get());
    enlazaEventos();
    // Must come before Open and First: AfterScroll calls MuestraImportes, which uses LabelIva,
    // LabelRet and the other labels without testing them.
    construye();
    m_fac->Open();
    // Paired with the decrement in the destructor; both test DCnt, which may be null.
    if (DCnt)
        ++DCnt->VentanasAbiertas;
    resize(1000, 620);
    if (m_fac->IsEmpty()) {
        // With no invoices the window starts directly on a new one, but only if BeforeInsert would
        // accept it; otherwise it stays empty instead of greeting the user with a refusal.
        if (!ejercicioCerrado() && TienePermiso(kArea, 1))
            ui::guarded(this, [this] { Nuevo(); });
    } else {
        m_fac->First();
    }
    MuestraImportes();
}

TFormFactura::~TFormFactura()
{
    // The grid is a child widget, destroyed by the base class after the members, so it would
    // outlive m_fac. It is detached first, and the test is needed because the grid does not exist
    // until the list page has been built.
    if (GridLista)
        GridLista->setDataSource(nullptr);
    m_fac->Close();
    if (DCnt)
        --DCnt->VentanasAbiertas;
}

// ---- rules ------------------------------------------------------------------------------

TDatosFactura TFormFactura::datos() const
{
    // Copies the current record, pending changes included, into the plain structure the
    // calculation takes. Rec1 to Rec3 are not copied, so they have no part in the amounts.
    const db::Table &t = *m_fac;
    auto s = [&](const char *n) { return t.FieldByName(c(n)).AsString(); };
    auto m = [&](const char *n) { return t.FieldByName(c(n)).AsMoney(); };
    auto d = [&](const char *n) { return t.FieldByName(c(n)).AsFloat(); };
    TDatosFactura f;
    f.Tipo = s("Tipo");
    f.CliPro = s("CliPro");
    f.Cuenta = s("Cuenta");
    f.CueRet = s("CueRet");
    f.Concepto = s("Concepto");
    f.Bas = {m("Bas1"), m("Bas2"), m("Bas3")};
    f.Iva = {d("Iva1"), d("Iva2"), d("Iva3")};
    f.Ret = d("Ret");
    f.Total = m("Total");
    return f;
}

TImportesFactura TFormFactura::Importes() const
{
    // A closed table, or an empty one being browsed, gives zero amounts. A first invoice being
    // inserted into an empty table is still calculated, because its state is no longer Browse.
    if (!m_fac->Active() || (m_fac->IsEmpty() && m_fac->State() == db::DatasetState::Browse))
        return {};
    return CalculaFactura(datos());
}

void TFormFactura::MuestraImportes()
{
    const TImportesFactura imp = Importes();
    for (int i = 0; i < 3; ++i)
        LabelIva[i]->setText(FormateaImporte(imp.TotIva[i]));
    LabelRet->setText(FormateaImporte(imp.RetTot));
    const bool emitida = m_fac->Active() && !m_fac->IsEmpty() &&
                         m_fac->FieldByName(c("Tipo")).AsString() == QLatin1String("E");
    // These captions are more than decoration: compruebaObligatorios quotes them in its error
    // message, so the user reads the name on screen at that moment.
    LabelCliPro->setText(emitida ? QStringLiteral("Cliente") : QStringLiteral("Proveedor"));
    LabelVenta->setText(emitida ? QStringLiteral("Venta") : QStringLiteral("Compra"));
    // Found by the object name that construye gives it, as no member keeps it; the two strings
    // must stay the same. The C/I/G class is open only for invoices that are not issued ones.
    if (QWidget *w = findChild<QWidget *>(QStringLiteral("DBComboTipR")))
        w->setEnabled(!emitida);
    const QString titulo =
        emitida ? QStringLiteral("Factura · Emitida") : QStringLiteral("Factura · Recibida");
    setWindowTitle(m_fac->Active() && (!m_fac->IsEmpty() || m_fac->Editing())
                       ? titulo
                       : QStringLiteral("Facturas emitidas y recibidas"));
}

void TFormFactura::enlazaEventos()
{
    db::Table &t = *m_fac;
    // Two ways of refusing: Abort where Autorizado has said no, and an Error with its text where
    // the year is closed. Throwing here keeps the record from being inserted.
    t.BeforeInsert = [](db::Dataset &) {
        if (!Autorizado(kArea, 1))
            throw db::Abort{};
        if (ejercicioCerrado())
            throw db::Error(QStringLiteral("Ejercicio cerrado."));
    };
    t.OnNewRecord = [](db::Dataset &ds) {
        const QDate hoy = QDate::currentDate();
        // Zero means "not numbered yet": antesDeGuardar replaces it with the next free number,
        // while a positive number typed by the user is kept if unused.
        ds.FieldByName(c("Codigo")).SetAsInteger(0);
        // Today if it falls inside the year, otherwise the first day allowed. With a year from
        // 01/01/2023 to 31/12/2023 and today in 2024, the invoice starts on 01/01/2023, a date
        // that antesDeGuardar accepts.
        ds.FieldByName(c("Fecha"))
            .SetAsDate(hoy >= DatosEjercicio.FecLim && hoy <= DatosEjercicio.FecFin
                           ? hoy
                           : DatosEjercicio.FecLim);
        // Cleared after Fecha is set, because the OnChange of Fecha copies its date into an empty
        // FecFra. A date still missing when the invoice is saved is taken from Fecha.
        ds.FieldByName(c("FecFra")).Clear();
        // Setting the type also fills Cuenta with the purchases account, through the OnChange of
        // Tipo.
        ds.FieldByName(c("Tipo")).SetAsString(c("R"));
        ds.FieldByName(c("Total")).SetAsMoney(Money());
        ds.FieldByName(c("Bas1")).SetAsMoney(Money());
        ds.FieldByName(c("Iva1")).SetAsFloat(Iva);
    };
    t.BeforeEdit = [this](db::Dataset &ds) {
        // Someone allowed to insert but not to edit may still correct the invoice just saved.
        // Guardar raises the flag and the next scroll lowers it; the two checks below apply
        // regardless.
        if (!m_justoInsertado && !Autorizado(kArea, 2))
            throw db::Abort{};
        if (ejercicioCerrado())
            throw db::Error(QStringLiteral("Ejercicio cerrado."));
        if (deGestion(ds.FieldByName(c("TD")).AsString()))
            throw db::Error(
                QStringLiteral("Factura tiene documento asociado. Modificar desde gestión."));
    };
    for (const char *n : {"Iva1", "Iva2", "Iva3", "Rec1", "Rec2", "Rec3", "Ret"})
        t.FieldByName(c(n)).SetDisplayFormat(QStringLiteral("0 %"));
    t.BeforePost = [this](db::Dataset &ds) { antesDeGuardar(ds); };
    // Moving to another record ends the grace given to a newly saved invoice and refreshes the
    // amounts, captions and title.
    t.AfterScroll = [this](db::Dataset &) {
        m_justoInsertado = false;
        MuestraImportes();
    };
    // Changing the type replaces the sub-account, even one entered by hand, since purchases and
    // sales use different defaults: R gives CuentaCompra, anything else CuentaVenta.
    t.FieldByName(c("Tipo")).OnChange = [](db::Field &f) {
        f.dataset()
            .FieldByName(c("Cuenta"))
            .SetAsString(f.AsString() == QLatin1String("R") ? CuentaCompra : CuentaVenta);
    };
    t.FieldByName(c("Fecha")).OnChange = [](db::Field &f) {
        db::Field &fra = f.dataset().FieldByName(c("FecFra"));
        // Fills the invoice date only while it is empty, so a date the user has entered survives a
        // later change of Fecha.
        if (!f.IsNull() && fra.IsNull())
            fra.SetAsDate(f.AsDate());
    };
    // If the customer or supplier has a CuentaApo of its own, that becomes the sales or purchases
    // sub-account; when it is empty or the account is not found, Cuenta stays as it was.
    t.FieldByName(c("CliPro")).OnChange = [this](db::Field &f) {
        const QString apo =
            m_libros
                .scalar(QStringLiteral("SELECT CuentaApo FROM Cuenta WHERE Cuenta = :c"),
                        {{QStringLiteral(":c"), f.AsString()}})
                .toString();
        if (!apo.isEmpty())
            f.dataset().FieldByName(c("Cuenta")).SetAsString(apo);
    };
    // Typed text is completed to the sub-account level in use and must name an existing account.
    // The error is thrown before SetAsString, so a wrong code never reaches the field. Empty text
    // is accepted here; compruebaObligatorios later demands CliPro and Cuenta but not CueRet.
    for (const char *n : {"CliPro", "Cuenta", "CueRet"})
        t.FieldByName(c(n)).OnSetText = [this](db::Field &f, const QString &texto) {
            const QString v = CompletaSubcuenta(texto.trimmed(), NivelSubcuentas());
            if (!v.isEmpty() && !ExisteCuenta(m_libros, v))
                throw db::Error(QStringLiteral("Subcuenta ") + v + QStringLiteral(" no existe."));
            f.SetAsString(v);
        };
}

void TFormFactura::compruebaObligatorios()
{
    // The entry needs both sub-accounts and the dates; checked before anything is asked,
    // numbered or posted, with the data layer's message and the captions the window shows.
    const struct
    {
        const char *campo;
        // Either a label, whose caption is read when the message is built because it changes with
        // the type, or a fixed text for fields that have no label kept in a member.
        QLabel *rotulo;
        const char *texto;
    } campos[] = {{"Fecha", nullptr, "Fecha"},
                  {"Tipo", nullptr, "Tipo"},
                  {"CliPro", LabelCliPro, nullptr},
                  {"Cuenta", LabelVenta, nullptr}};
    for (const auto &o : campos) {
        const db::Field &f = m_fac->FieldByName(c(o.campo));
        // A value made only of spaces counts as missing. The first missing field ends the check,
        // so the user gets one message at a time, in the order of the table above.
        if (!f.IsNull() && !f.AsString().trimmed().isEmpty())
            continue;
        // The buddy set by fila in construye is the edit box itself, so the cursor goes to the
        // field to be filled in.
        if (o.rotulo && o.rotulo->buddy())
            o.rotulo->buddy()->setFocus();
        throw db::Error(QStringLiteral("El campo '%1' debe tener un valor.")
                            .arg(o.rotulo ? o.rotulo->text() : QString::fromUtf8(o.texto)));
    }
}

// Runs from BeforePost, inside the transaction that Guardar opens. An exception at any step stops
// the Post before the record is stored. The order is fixed: the checks come first, then the total,
// then the number, because the entry and the due date are written with that total and that number.
void TFormFactura::antesDeGuardar(db::Dataset &ds)
{
    compruebaObligatorios();
    auto f = [&](const char *n) -> db::Field & { return ds.FieldByName(c(n)); };
    const QDate fecha = f("Fecha").AsDate();
    // Both ends of the year are accepted.
    if (!fecha.isValid() || fecha < DatosEjercicio.FecLim || fecha > DatosEjercicio.FecFin)
        throw db::Error(QStringLiteral("Fecha fuera del ejercicio."));
    if (f("FecFra").IsNull())
        f("FecFra").SetAsDate(fecha);
    for (const char *n : {"Bas1", "Bas2", "Bas3"})
        if (f(n).IsNull())
            f(n).SetAsMoney(Money());
    // A total typed by hand gives way to the one the bases make.
    f("Total").SetAsMoney(CalculaFactura(datos()).Total);
    if (ds.State() == db::DatasetState::Insert) {
        // Only a new record is numbered. With 41 as the highest code the next is 42; in an empty
        // table MAX gives null, which toInt reads as 0, so the first invoice is 1. A number given
        // by the user is refused if another invoice has it.
        const int dado = f("Codigo").AsInteger();
        int codigo = dado;
        if (dado <= 0)
            codigo = m_libros.scalar(QStringLiteral("SELECT MAX(Codigo) FROM Factura")).toInt() + 1;
        else if (m_libros
                     .scalar(QStringLiteral("SELECT COUNT(*) FROM Factura WHERE Codigo = :c"),
                             {{QStringLiteral(":c"), dado}})
                     .toInt() > 0)
            throw db::Error(QStringLiteral("Código duplicado"));
        f("Codigo").SetAsInteger(codigo);
    }
    const int codigo = f("Codigo").AsInteger();
    const QString td =
        f("Tipo").AsString() == QLatin1String("R") ? QStringLiteral("CFR") : QStringLiteral("CFE");
    // Read before TD is overwritten, since the old code is needed to find the entry to remove. If
    // invoice 12 goes from R to E, entry CFR 12 is deleted and CFE 12 is written.
    const QString tdAnterior = f("TD").AsString();
    f("TD").SetAsString(td);
    f("ND").SetAsInteger(codigo);
    // Taken again here, after Total has been set, so the entry and the due date use the
    // recalculated amount and not the one typed.
    const TDatosFactura d = datos();
    // A change of type moves the entry to the other code.
    if (!tdAnterior.isEmpty() && tdAnterior != td)
        EliminaAsientoLibros(m_libros, tdAnterior, codigo);
    EscribeAsientoLibros(m_libros, codigoEjercicio(), td, codigo, fecha, d.Concepto, d.Tipo,
                         f("Factura").AsString(), LineasFactura(d));
    guardaVencimiento(codigo, d, fecha);
}

// Updates the due date the invoice already has, or adds one if the user agreed to it in Guardar.
// It runs inside the same transaction as the invoice.
void TFormFactura::guardaVencimiento(int codigo, const TDatosFactura &f, const QDate &fecha)
{
    // If there are several, only the one with the lowest code is brought up to date; the rest are
    // left alone.
    const db::ResultSet rs = m_libros.select(
        QStringLiteral(
            "SELECT Codigo, Fecha, Conta FROM ConVto WHERE Factura = :f ORDER BY Codigo"),
        {{QStringLiteral(":f"), codigo}});
    TDatosVencimiento v;
    v.Concepto = f.Concepto;
    v.CP = f.Tipo == QLatin1String("E") ? QStringLiteral("C") : QStringLiteral("P");
    v.Cuenta = f.CliPro;
    v.Teso = CuentaTesBan;
    v.Importe = f.Total;
    // Values common to the UPDATE and the INSERT; each statement appends its own. The concept is
    // cut to 50 characters, and an empty account is stored as null instead of as an empty string.
    const db::Params p = {{QStringLiteral(":con"), v.Concepto.left(50)},
                          {QStringLiteral(":cp"), v.CP},
                          {QStringLiteral(":cta"), v.Cuenta.isEmpty() ? QVariant() : v.Cuenta},
                          {QStringLiteral(":teso"), v.Teso.isEmpty() ? QVariant() : v.Teso},
                          {QStringLiteral(":imp"), QVariant::fromValue(v.Importe)},
                          {QStringLiteral(":fac"), codigo}};
    if (!rs.rows.isEmpty()) {
        v.Codigo = rs.rows.first().value(0).toInt();
        // The due date keeps its own stored date: the UPDATE does not touch Fecha, and the value
        // is read only to rewrite the entry.
        v.Fecha = rs.rows.first().value(1).toDate();
        v.Conta = rs.rows.first().value(2).toInt() != 0;
        db::Params q = p;
        q.append({QStringLiteral(":c"), v.Codigo});
        m_libros.exec(QStringLiteral("UPDATE ConVto SET Concepto = :con, CP = :cp, Cuenta = :cta, "
                                     "Teso = :teso, Importe = :imp, Factura = :fac "
                                     "WHERE Codigo = :c"),
                      q);
        // A posted due date keeps its entry in step with it.
        if (v.Conta)
            ContabilizaVencimientoLibros(m_libros, codigoEjercicio(), v);
        return;
    }
    // The answer was taken in Guardar before the transaction opened, so no dialog waits while it
    // is open.
    if (!m_anadeVto)
        return;
    db::Params q = p;
    // Numbered like the invoices, one above the highest code and 1 in an empty table. The new due
    // date starts unposted, with Conta at 0, and dated on the invoice's own Fecha.
    q.append({QStringLiteral(":c"),
              m_libros.scalar(QStringLiteral("SELECT MAX(Codigo) FROM ConVto")).toInt() + 1});
    q.append({QStringLiteral(":f"), fecha});
    m_libros.exec(QStringLiteral("INSERT INTO ConVto (Codigo, Fecha, Concepto, Teso, Cuenta, "
                                 "Importe, Conta, CP, Factura) VALUES (:c, :f, :con, :teso, :cta, "
                                 ":imp, 0, :cp, :fac)"),
                  q);
}

// ---- commands ---------------------------------------------------------------------------

void TFormFactura::Nuevo()
{
    // Pending changes are settled first; a false answer leaves the current record as it is.
    if (!PreguntaGuardar())
        return;
    m_fac->Insert();
    if (!m_filtro.isEmpty())
        QuitarFiltro();
    Paginas->setCurrentIndex(0);
    MuestraImportes();
}

bool TFormFactura::Guardar()
{
    // Nothing pending counts as success, so callers can go on.
    if (!m_fac->Editing())
        return true;
    // Text still in the focused control has not reached the field yet; without this step the
    // checks and the Post would work with the previous value.
    ui::commitFocusedControl(*m_fac);
    compruebaObligatorios();
    // Noted before Post, which takes the table out of the Insert state.
    const bool nuevo = m_fac->State() == db::DatasetState::Insert;
    const int codigo = m_fac->FieldByName(c("Codigo")).AsInteger();
    // Asked before the transaction opens: a new due date only when the user wants it.
    const bool tieneVto =
        !nuevo && m_libros.scalar(QStringLiteral("SELECT COUNT(*) FROM ConVto WHERE Factura = :f"),
                                  {{QStringLiteral(":f"), codigo}})
                          .toInt() > 0;
    // The question is put only when no due date exists, so it comes back at each save of an
    // invoice without one. guardaVencimiento acts on the answer during Post.
    m_anadeVto = !tieneVto && ui::confirm(QStringLiteral("¿Añadir vencimiento a factura?"), this);
    {
        db::Transaction t(m_libros);
        // Post triggers antesDeGuardar, which writes the entry and the due date, so commit is
        // reached only if these and the invoice itself have gone through.
        m_fac->Post();
        t.commit();
    }
    if (nuevo)
        m_justoInsertado = true;
    MuestraImportes();
    return true;
}

void TFormFactura::Eliminar()
{
    if (!Autorizado(kArea, 3))
        return;
    // A new invoice has nothing stored yet, so there is nothing to confirm or delete: it is simply
    // dropped.
    if (m_fac->State() == db::DatasetState::Insert) {
        Cancelar();
        return;
    }
    if (m_fac->IsEmpty())
        return;
    if (ejercicioCerrado()) {
        ui::error(QStringLiteral("Ejercicio cerrado."), this);
        return;
    }
    // Taken before Cancelar and Delete, as the related rows have to be found by these values once
    // the record is gone.
    const QString td = m_fac->FieldByName(c("TD")).AsString();
    const int nd = m_fac->FieldByName(c("ND")).AsInteger();
    const int codigo = m_fac->FieldByName(c("Codigo")).AsInteger();
    if (deGestion(td) && !UsuarioActualEsSupervisor()) {
        ui::error(QStringLiteral("Eliminar factura emitida. Opción disponible para Supervisor."),
                  this);
        return;
    }
    // One posted due date is enough to block the deletion; unposted ones are deleted along with
    // the invoice.
    if (m_libros
            .scalar(QStringLiteral("SELECT COUNT(*) FROM ConVto WHERE Factura = :f AND Conta = 1"),
                    {{QStringLiteral(":f"), codigo}})
            .toInt() > 0) {
        ui::error(QStringLiteral("No se puede eliminar factura, vencimiento contabilizado."), this);
        return;
    }
    if (!ui::confirm(QStringLiteral("¿Eliminar Factura?"), this))
        return;
    // Pending changes are discarded before deleting, so that the Delete acts on a record that is
    // not being edited.
    Cancelar();
    {
        db::Transaction t(m_libros);
        CompruebaEjercicioAbierto(m_libros);
        m_libros.exec(QStringLiteral("DELETE FROM ConVto WHERE Factura = :f"),
                      {{QStringLiteral(":f"), codigo}});
        // TD is filled in at save time, so an invoice without one has no entry to look for.
        if (!td.isEmpty())
            EliminaAsientoLibros(m_libros, td, nd);
        m_fac->Delete();
        t.commit();
    }
    MuestraImportes();
    ui::info(QStringLiteral("Factura eliminada."), this);
}

void TFormFactura::Imprimir()
{
    if (!Autorizado(kArea, 4) || !PreguntaGuardar())
        return;
    // Zero stands for "no current invoice" when the table is empty.
    ImprimeFactura(m_fac->IsEmpty() ? 0 : m_fac->FieldByName(c("Codigo")).AsInteger(), this);
}

// Works backwards from a total typed by the user to a single base. The second and third lines are
// cleared, because one total cannot be shared out among several rates, and Bas1 is worked out with
// the rate in Iva1. On saving, antesDeGuardar calculates the total again from that base.
void TFormFactura::TotalTecleado()
{
    db::Table &t = *m_fac;
    if (!t.Editing())
        return;
    // The withholding of the base as it stood before the total changed.
    const Money retTot =
        PorcentajeEnMoneda(t.FieldByName(c("Ret")).AsFloat(), t.FieldByName(c("Bas1")).AsMoney());
    for (const char *n : {"Bas2", "Iva2", "Bas3", "Iva3"})
        t.FieldByName(c(n)).Clear();
    t.FieldByName(c("Bas1")).SetAsMoney(BaseDesdeTotal(t.FieldByName(c("Total")).AsMoney(), retTot,
                                                       t.FieldByName(c("Iva1")).AsFloat()));
    MuestraImportes();
}

// ---- locating, order, filter ------------------------------------------------------------

void TFormFactura::ordena(int orden)
{
    // One index for each entry of the order box, in the same sequence. The Total option has none
    // of its own and repeats the invoice date order; Codigo in second place settles ties.
    static const char *const indices[] = {"Codigo", "Factura;Codigo", "CliPro;Codigo",
                                          "FecFra;Codigo", "FecFra;Codigo"};
    // An index out of range is brought to the nearest end: -1 becomes 0 and 7 becomes 4.
    const QString indice = c(indices[qBound(0, orden, 4)]);
    if (m_fac->IndexFieldNames() == indice)
        return;
    // Remembers the invoice by code, so that after the change of order the user is still on it.
    const int actual = m_fac->IsEmpty() ? -1 : m_fac->FieldByName(c("Codigo")).AsInteger();
    m_fac->SetIndexFieldNames(indice);
    if (actual >= 0)
        m_fac->Locate(c("Codigo"), actual);
}

void TFormFactura::Busca(const QString &t)
{
    // Relies on the order set by ordena: FindNearest takes its value against the active index, so
    // the cases must match the entries of the order box.
    switch (Barra->ComboOrden->currentIndex()) {
    case 0:
        // Text that is not a number becomes 0.
        m_fac->FindNearest({t.toInt()});
        break;
    case 1:
        m_fac->FindNearest({t});
        break;
    case 2: {
        // The user types a name but the index holds account codes, so the text is first turned
        // into an account: typing "Tal" picks the first title from "Tal" onwards, and the search
        // then goes to the invoices of that account.
        const db::ResultSet rs = m_libros.select(
            QStringLiteral("SELECT Cuenta FROM Cuenta WHERE Titulo >= :t ORDER BY Titulo, Cuenta"),
            {{QStringLiteral(":t"), t}});
        if (!rs.rows.isEmpty())
            m_fac->FindNearest({rs.rows.first().value(0).toString()});
        break;
    }
    case 3: {
        QDate d;
        if (sys::parseDate(t, &d))
            m_fac->FindNearest({d});
        break;
    }
    default: {
        Money m;
        // No index is sorted by total, so this looks for an exact amount; text that is not an
        // amount leaves the record where it was.
        if (Money::parse(t, &m))
            m_fac->Locate(c("Total"), m.toDouble());
    }
    }
}

// Returns false if pending changes were not settled or if the document is not found. In the second
// case the window also closes, and it deletes itself on closing, so a caller must not go on using
// its pointer after a false.
bool TFormFactura::LocalizaDocumento(const QString &TD, int ND)
{
    if (!PreguntaGuardar())
        return false;
    const int orden = Barra->ComboOrden->currentIndex();
    if (!m_fac->Locate(QStringLiteral("TD;ND"), {TD, ND})) {
        Cerrar();
        return false;
    }
    ordena(orden);
    return true;
}

void TFormFactura::LocalizaCodigo(int codigo)
{
    if (!PreguntaGuardar())
        return;
    const int orden = Barra->ComboOrden->currentIndex();
    // FindNearest needs the index by code, whatever order the user has chosen; that order is put
    // back afterwards and the invoice found is located again by its code.
    m_fac->SetIndexFieldNames(c("Codigo"));
    m_fac->FindNearest({codigo});
    const int actual = m_fac->IsEmpty() ? -1 : m_fac->FieldByName(c("Codigo")).AsInteger();
    ordena(orden);
    if (actual >= 0)
        m_fac->Locate(c("Codigo"), actual);
}

TFormFactura::Criterios TFormFactura::CriteriosFiltro() const
{
    // The filter controls live on a page built on demand, so they have to be built before their
    // values are read, even if the user has never opened the list.
    PaginaLista->build();
    return FilaFiltro.values();
}

void TFormFactura::AplicarFiltro()
{
    // Each valid criterion adds a condition and they are joined with AND: from 10, to 20 and type
    // R give Codigo>=10 AND Codigo<=20 AND Tipo='R'.
    const Criterios k = CriteriosFiltro();
    QStringList cond;
    bool ok = false;
    // Whole numbers only: anything else adds no condition.
    if (const int v = k.desde.toInt(&ok); ok)
        cond << QStringLiteral("Codigo>=%1").arg(v);
    if (const int v = k.hasta.toInt(&ok); ok)
        cond << QStringLiteral("Codigo<=%1").arg(v);
    if (k.tipo == QLatin1String("E") || k.tipo == QLatin1String("R"))
        cond << QStringLiteral("Tipo='%1'").arg(k.tipo);
    QDate d;
    // The dates apply to the invoice date, FecFra, not to the posting date, and are written into
    // the filter as day/month/year; text that is not a date adds nothing.
    if (sys::parseDate(k.fechaDesde, &d))
        cond << QStringLiteral("FecFra>='%1'").arg(d.toString(QStringLiteral("dd/MM/yyyy")));
    if (sys::parseDate(k.fechaHasta, &d))
        cond << QStringLiteral("FecFra<='%1'").arg(d.toString(QStringLiteral("dd/MM/yyyy")));
    // With no valid criterion the method returns without touching a filter already applied.
    if (cond.isEmpty())
        return;
    m_filtro = cond.join(QStringLiteral(" AND "));
    m_fac->SetFilter(m_filtro);
    m_fac->SetFiltered(true);
    FilaFiltro.remove->setEnabled(true);
    // A filter that finds nothing is undone after the message, so the window is not left without a
    // record; what was typed in the filter row stays there to be corrected.
    if (m_fac->IsEmpty()) {
        ui::error(QStringLiteral("No se han encontrado facturas."), this);
        m_fac->SetFiltered(false);
        m_fac->SetFilter(QString());
        m_filtro.clear();
    }
}

void TFormFactura::QuitarFiltro()
{
    PaginaLista->build();
    FilaFiltro.clear();
    m_filtro.clear();
    if (m_fac->State() == db::DatasetState::Browse) {
        m_fac->SetFiltered(false);
        m_fac->SetFilter(QString());
    }
}

// ---- window -----------------------------------------------------------------------------

void TFormFactura::keyReleaseEvent(QKeyEvent *e)
{
    // Refreshes amounts as the user types, on each key release that reaches the form.
    MuestraImportes();
    QWidget::keyReleaseEvent(e);
}

void TFormFactura::construye()
{
    auto *v = new QVBoxLayout(this);
    // The position of each entry is its meaning: ordena and Busca both work by number, so adding
    // or moving one means changing all three places.
    Barra = new TBarraBusqueda(this, m_fac.get(),
                               {QStringLiteral("Nº Doc."), QStringLiteral("Fra. Nº"),
                                QStringLiteral("Cliente / Prov."), QStringLiteral("Fecha Fra."),
                                QStringLiteral("Total")},
                               [this] { return PreguntaGuardar(); });
    Barra->alOrdenar = [this](int i) { ordena(i); };
    Barra->alBuscar = [this](const QString &t) { Busca(t); };
    v->addWidget(Barra);

    Paginas = new QTabWidget(this);
    // Added before it is filled: the first page added is shown at once, which lays out
    // whatever it holds then.
    auto *ficha = new QWidget;
    Paginas->addTab(ficha, QStringLiteral("&Ficha"));
    auto *g = new QGridLayout(ficha);
    auto edit = [&](const char *campo) { return new ui::DBEdit(m_dsFac, c(campo)); };
    // Places a caption and its control side by side and returns the label, so that those whose
    // text changes can be kept. The buddy link gives keyboard access and also lets
    // compruebaObligatorios find the control to focus.
    auto fila = [&](int f, int col, const QString &rotulo, QWidget *w, int span = 1) {
        auto *l = new QLabel(rotulo);
        l->setBuddy(w);
        g->addWidget(l, f, col);
        g->addWidget(w, f, col + 1, 1, span);
        return l;
    };
    auto *codigo = edit("Codigo");
    codigo->setObjectName(QStringLiteral("DBEditCodigo"));
    auto *fecha = new ui::DBDateEdit(m_dsFac, c("Fecha"));
    auto *tipo = new ui::DBComboBox(m_dsFac, c("Tipo"));
    tipo->setItems({c("E"), c("R")});
    tipo->setToolTip(QStringLiteral("(E) Emitida o (R) Recibida"));
    fila(0, 0, QStringLiteral("Nº Doc."), codigo);
    fila(0, 2, QStringLiteral("Fecha"), fecha);
    fila(0, 4, QStringLiteral("Tipo"), tipo);
    auto *clipro = edit("CliPro");
    LabelCliPro = fila(1, 0, QStringLiteral("Cliente / Proveedor"), clipro);
    auto *tituloCliPro = new QLabel;
    tituloCliPro->setFrameShape(QFrame::StyledPanel);
    g->addWidget(tituloCliPro, 1, 2, 1, 5);
    fila(2, 0, QStringLiteral("F. Fra."), new ui::DBDateEdit(m_dsFac, c("FecFra")));
    fila(2, 2, QStringLiteral("Nº Fra."), edit("Factura"));
    auto *tipr = new ui::DBComboBox(m_dsFac, c("TipR"));
    tipr->setObjectName(QStringLiteral("DBComboTipR"));
    tipr->setItems({c("C"), c("I"), c("G")});
    tipr->setToolTip(QStringLiteral("(C) Compra, (I) Inversión o (G) Gasto."));
    fila(2, 4, QStringLiteral("C.I.G."), tipr);
    g->addWidget(new QLabel(QStringLiteral("Bas. Imp.")), 3, 1);
    g->addWidget(new QLabel(QStringLiteral("I.V.A.")), 3, 2);
    g->addWidget(new QLabel(QStringLiteral("Cuota")), 3, 3);
    g->addWidget(new QLabel(QStringLiteral("Rec. Eq.")), 3, 4);
    // Three lines for up to three rates, bound to Bas1 to Bas3, Iva1 to Iva3 and Rec1 to Rec3. The
    // tax amount is a plain label because it is calculated, not stored.
    for (int i = 0; i < 3; ++i) {
        g->addWidget(new ui::DBEdit(m_dsFac, QStringLiteral("Bas%1").arg(i + 1)), 4 + i, 1);
        g->addWidget(new ui::DBEdit(m_dsFac, QStringLiteral("Iva%1").arg(i + 1)), 4 + i, 2);
        LabelIva[i] = new QLabel;
        LabelIva[i]->setFrameShape(QFrame::StyledPanel);
        LabelIva[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        g->addWidget(LabelIva[i], 4 + i, 3);
        auto *rec = new ui::DBEdit(m_dsFac, QStringLiteral("Rec%1").arg(i + 1));
        rec->setEnabled(false);
        g->addWidget(rec, 4 + i, 4);
    }
    EditTotal = edit("Total");
    fila(7, 0, QStringLiteral("Total"), EditTotal);
    auto *cuenta = edit("Cuenta");
    LabelVenta = fila(8, 0, QStringLiteral("Venta / Compra"), cuenta);
    auto *tituloCuenta = new QLabel;
    tituloCuenta->setFrameShape(QFrame::StyledPanel);
    g->addWidget(tituloCuenta, 8, 2, 1, 5);
    auto *concepto = edit("Concepto");
    fila(9, 0, QStringLiteral("Concepto"), concepto, 6);
    fila(10, 0, QStringLiteral("Proy."), edit("Pry"));
    fila(10, 2, QStringLiteral("Dpto."), edit("Dpt"));
    fila(11, 0, QStringLiteral("Retenciones"), edit("Ret"));
    LabelRet = new QLabel;
    LabelRet->setFrameShape(QFrame::StyledPanel);
    LabelRet->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    g->addWidget(LabelRet, 11, 2);
    auto *cueRet = edit("CueRet");
    fila(11, 3, QStringLiteral("Cuenta IRPF"), cueRet);
    g->setRowStretch(12, 1);
    g->setColumnStretch(6, 1);

    // The titles of the two sub-accounts follow the record.
    auto titulos = [this, tituloCliPro, tituloCuenta] {
        // A record being inserted into an empty table counts as present, so its titles appear
        // while it is filled in.
        const bool hay = m_fac->Active() && (!m_fac->IsEmpty() || m_fac->Editing());
        tituloCliPro->setText(
            hay ? TituloCuenta(m_libros, m_fac->FieldByName(c("CliPro")).AsString()) : QString());
        tituloCuenta->setText(
            hay ? TituloCuenta(m_libros, m_fac->FieldByName(c("Cuenta")).AsString()) : QString());
        MuestraImportes();
    };
    // Both signals are needed: one for changes of the data as a whole, the other for a change in a
    // single field.
    connect(m_dsFac, &db::DataSource::dataChanged, this, titulos);
    connect(m_dsFac, &db::DataSource::fieldChanged, this, titulos);
    // Connected to the edit box and not to the field's OnChange, since antesDeGuardar also writes
    // Total and must not set off the calculation of the base.
    connect(EditTotal, &ui::DBEdit::fieldWritten, this,
            [this] { ui::guarded(this, [this] { TotalTecleado(); }); });
    // Entering an empty concept proposes one from the invoice number and the account.
    ui::onEnter(concepto, [this] {
        if (!m_fac->Active())
            return;
        ui::guarded(this, [this] {
            db::Field &con = m_fac->FieldByName(c("Concepto"));
            // A concept already written is never replaced, and nothing is proposed unless the
            // record is being edited.
            if (!con.AsString().isEmpty() || !m_fac->Editing())
                return;
            // For invoice A-12 with an account titled Compras the text is "Fra. nºA-12. Compras";
            // if the account does not exist it ends at the full stop.
            QString t = QStringLiteral("Fra. nº") + m_fac->FieldByName(c("Factura")).AsString() +
                        QLatin1Char('.');
            const QString cuenta = m_fac->FieldByName(c("Cuenta")).AsString();
            if (ExisteCuenta(m_libros, cuenta))
                t += QLatin1Char(' ') + TituloCuenta(m_libros, cuenta);
            con.SetAsString(t);
        });
    });
    for (ui::DBEdit *e : {clipro, cuenta, cueRet})
        SubCuentaConEnter(e);

    // The grid and the filter row do not exist until this page is built, so code that uses them
    // must call build() or test the pointer first.
    PaginaLista = new ui::LazyPage([this](QWidget *p) { construyeLista(p); });
    Paginas->addTab(PaginaLista, QStringLiteral("&Lista"));
    v->addWidget(Paginas, 1);

    BotonAsiento = new QPushButton(QStringLiteral("A&sto"));
    BotonAsiento->setToolTip(QStringLiteral("Asiento de la factura"));
    BotonVto = new QPushButton(QStringLiteral("&Vto."));
    BotonVto->setToolTip(QStringLiteral("Vencimiento de la factura"));
    v->addLayout(BarraBotones(QStringLiteral("90550"), QStringLiteral("Factura archivada."),
                              {BotonAsiento, BotonVto}));
    Barra->focoAlCancelar = BotonArchivar;
    // Returns true when there is no invoice to act on, after telling the user.
    auto vacio = [this] {
        if (!m_fac->IsEmpty())
            return false;
        ui::error(QStringLiteral("No se han encontrado Facturas."), this);
        return true;
    };
    connect(BotonAsiento, &QPushButton::clicked, this, [this, vacio] {
        ui::guarded(this, [this, vacio] {
            if (vacio() || !PreguntaGuardar())
                return;
            // Read only after PreguntaGuardar, because saving may number the invoice or change its
            // TD.
            const QString td = m_fac->FieldByName(c("TD")).AsString();
            const int nd = m_fac->FieldByName(c("ND")).AsInteger();
            if (TFormAsiento *a = VentanaAsientos())
                a->LocalizaDocumento(td, nd);
        });
    });
    connect(BotonVto, &QPushButton::clicked, this, [this, vacio] {
        ui::guarded(this, [this, vacio] {
            if (vacio() || !PreguntaGuardar())
                return;
            const int codigo = m_fac->FieldByName(c("Codigo")).AsInteger();
            if (TFormConVencimiento *w = VentanaVencimientos())
                w->LocalizaFactura(codigo);
        });
    });
}

// The list page: the invoices in a grid and the filter under it.
void TFormFactura::construyeLista(QWidget *pagina)
{
    auto *lv = new QVBoxLayout(pagina);
    // Shares the data source of the form, so choosing a row in the list also changes the invoice
    // shown there.
    GridLista = new ui::DBGrid(m_dsFac);
    GridLista->setColumns({{c("Codigo"), QStringLiteral("Nº Doc."), 80},
                           {c("Tipo"), QStringLiteral("T"), 30},
                           {c("Factura"), QStringLiteral("Nº Fra."), 110},
                           {c("CPTit"), QStringLiteral("Cliente / Proveedor"), 380},
                           {c("Total"), QStringLiteral("Total"), 110}});
    lv->addWidget(GridLista, 1);
    FilaFiltro = ui::FilterRow::add(
        lv, this,
        {QStringLiteral("Nº Doc."),
         {c("E"), c("R")},
         QStringLiteral("(E) Fras. emitidas y (R) Fras. recibidas"),
         QStringLiteral("F. Fra."),
         true},
        [this] { AplicarFiltro(); }, [this] { QuitarFiltro(); });
}

// Returns null when there is no host, so callers must test the result. AbreUnica receives the
// pointer to the window together with the function that creates it, which keeps a single one open.
TFormFactura *VentanaFacturas()
{
    if (!AnfitrionActual())
        return nullptr;
    return AnfitrionActual()->AbreUnica(FormFactura, [] { return new TFormFactura; });
}

namespace {
// Registered while the program loads; the window itself is not created until the action runs.
RegistroAccion regAccion("ActionConFactura", [](TAnfitrion &) { VentanaFacturas(); });
// The constant exists only so that the lambda runs at load time. It registers FacturaCFE and
// FacturaCFR, the codes that antesDeGuardar writes in TD. Capturing td by value is enough, since
// it points to a string literal that lasts as long as the program.
const bool regAbridor = [] {
    for (const char *td : {"CFE", "CFR"})
        RegistraAbridorRegistro(QStringLiteral("Factura") + QLatin1String(td), [td](int nd) {
            if (TFormFactura *f = VentanaFacturas())
                f->LocalizaDocumento(QLatin1String(td), nd);
        });
    return true;
}();
} // namespace
