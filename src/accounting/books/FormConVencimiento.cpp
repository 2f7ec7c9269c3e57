/*
 * Keeps the grid of due dates over the ConVto table, together with its filter dialog and the code
 * that turns a filter choice into an expression and a legend. The rules of a record sit in the
 * table events set by enlazaEventos, so they hold for typing in the grid and for the buttons
 * alike. A save goes from Guardar through BeforePost, which numbers the record, checks it and
 * hands it to the posting routine inside one transaction. Two flags, m_justoInsertado and
 * m_borrando, tell those events what the form is doing. Totals and the account title are refreshed
 * after each such step.
 */
#include "accounting/books/FormConVencimiento.h"

#include "accounting/books/FiltrosContables.h"
#include "accounting/books/FormFactura.h"
#include "accounting/books/InformesFactura.h"
#include "accounting/core/AsientoFactura.h"
#include "accounting/core/FormAsiento.h"
#include "accounting/core/Subcuentas.h"
#include "core/Acciones.h"
#include "core/Anfitrion.h"
#include "core/Ejercicio.h"
#include "core/Fechas.h"
#include "core/Moneda.h"
#include "core/Permisos.h"
#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"
#include "platform/sys/Formats.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "ui/BarraBusqueda.h"
#include "ui/Modal.h"
#include "ui/Selecciona.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The form deletes itself on close, and a QPointer then turns null by itself, so
// VentanaVencimientos never hands AbreUnica a dangling pointer.
QPointer<TFormConVencimiento> FormConVencimiento;

namespace {

// Permission area of this window. The number passed beside it is the operation: 1 to add, 2 to
// change, 3 to delete and 4 to print.
constexpr int kArea = 81;

// Reads the bytes as Latin-1, so it suits plain ASCII names of fields and tables. Accented
// captions such as "Tesorería" go through QStringLiteral instead, because their UTF-8 bytes would
// come out here as two characters for each accented letter.
QString c(const char *s)
{
    return QString::fromLatin1(s);
}

bool ejercicioCerrado()
{
    return DatosEjercicio.Sit == QLatin1String("C");
}

// A code as a quoted text constant of the engine filter.
QString texto(const QString &s)
{
    // Apostrophes are dropped, not doubled, so that the constant ends only at its closing quote: a
    // code typed as 4'30 becomes '430'.
    QString t = s;
    return QLatin1Char('\'') + t.remove(QLatin1Char('\'')) + QLatin1Char('\'');
}

// Copies the current record into a plain structure. BeforePost calls it once the code, date and
// amount are settled, so the copy holds the values about to be written and not those already
// stored.
TDatosVencimiento datosDe(const db::Dataset &ds)
{
    auto f = [&](const char *n) -> db::Field & { return ds.FieldByName(c(n)); };
    TDatosVencimiento v;
    v.Codigo = f("Codigo").AsInteger();
    v.Fecha = f("Fecha").AsDate();
    v.Concepto = f("Concepto").AsString();
    v.Teso = f("Teso").AsString();
    v.Cuenta = f("Cuenta").AsString();
    v.CP = f("CP").AsString();
    v.Importe = f("Importe").AsMoney();
    v.Conta = f("Conta").AsBoolean();
    return v;
}

} // namespace

void FiltroVencimientos(const TSeleccionVto &s, QString &e, QString &l)
{
    e.clear();
    l.clear();
    if (!s.contabilizados)
        e = QStringLiteral("not Conta");
    // Adds a condition, with the joining AND only when something stands before it. Each block
    // below writes its legend before calling this, because the legend looks at whether the
    // expression is still empty to choose its leading space.
    auto une = [&e](const QString &cond) {
        e += (e.isEmpty() ? QString() : QStringLiteral(" AND ")) + cond;
    };
    QDate d;
    // The dates arrive as masked text, and a mask left blank still yields its slashes, so a test
    // for an empty string would not do. Text that does not parse sets no limit.
    if (sys::parseDate(s.fechaDesde, &d)) {
        l += (e.isEmpty() ? QStringLiteral("Fecha: ") : QStringLiteral(" Fecha: ")) + s.fechaDesde;
        une(QStringLiteral("Fecha>='%1'").arg(d.toString(QStringLiteral("dd/MM/yyyy"))));
    }
    if (sys::parseDate(s.fechaHasta, &d)) {
        l += (e.isEmpty() ? QStringLiteral("Fecha: ")
                          : (l.contains(QLatin1String("Fecha")) ? QStringLiteral(" - ")
                                                                : QStringLiteral(" Fecha: "))) +
             s.fechaHasta;
        une(QStringLiteral("Fecha<='%1'").arg(d.toString(QStringLiteral("dd/MM/yyyy"))));
    }
    if (!s.cuentaDesde.isEmpty()) {
        l += (e.isEmpty() ? QStringLiteral("Subcuenta: ") : QStringLiteral("  Subcuenta: ")) +
             s.cuentaDesde;
        une(QStringLiteral("Cuenta>=") + texto(s.cuentaDesde));
    }
    // The upper limit joins the lower one in the legend when both are given: 400 and 410 read
    // "Subcuenta: 400 - 410". Alone, it gets its own "Cuenta: " caption.
    if (!s.cuentaHasta.isEmpty()) {
        l += (e.isEmpty() ? QStringLiteral("Cuenta: ")
                          : (!s.cuentaDesde.isEmpty() ? QStringLiteral(" - ")
                                                      : QStringLiteral(" Cuenta: "))) +
             s.cuentaHasta;
        une(QStringLiteral("Cuenta<=") + texto(s.cuentaHasta));
    }
    if (!s.tesoDesde.isEmpty()) {
        l += (e.isEmpty() ? QStringLiteral("Tesorería: ") : QStringLiteral("  Tesorería: ")) +
             s.tesoDesde;
        une(QStringLiteral("Teso>=") + texto(s.tesoDesde));
    }
    if (!s.tesoHasta.isEmpty()) {
        l += (e.isEmpty()
                  ? QStringLiteral("Tesorería: ")
                  : (l.contains(QStringLiteral("Tesorería")) ? QStringLiteral(" - ")
                                                             : QStringLiteral(" Tesorería: "))) +
             s.tesoHasta;
        une(QStringLiteral("Teso<=") + texto(s.tesoHasta));
    }
    if (s.cobrosPagos == 0 || s.cobrosPagos == 1) {
        const bool cobros = s.cobrosPagos == 0;
        e += (e.isEmpty() ? QString() : QStringLiteral(" And ")) +
             (cobros ? QStringLiteral("CP= 'C'") : QStringLiteral("CP= 'P'"));
        l += (l.isEmpty() ? QString() : QStringLiteral(" ")) +
             (cobros ? QStringLiteral("C.P.: Cobros") : QStringLiteral("C.P.: Pagos"));
    } else {
        l += l.isEmpty() ? QStringLiteral("C.P.: Todos") : QStringLiteral(" C.P.: Todos");
    }
}

// ---- filter dialog ----------------------------------------------------------------------

TFormConVtoSeleccion::TFormConVtoSeleccion(db::Database &libros, const TSeleccionVto &s,
                                           QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Vencimientos"));
    auto *v = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    // The mask fixes two digits, two digits and four digits, but does not check that they form a
    // real date. That is left to parseDate when the filter is built.
    auto fecha = [](const QString &t) {
        auto *e = new QLineEdit;
        e->setInputMask(QStringLiteral("99/99/0000;_"));
        e->setText(t);
        return e;
    };
    EditFechaDesde = fecha(s.fechaDesde);
    EditFechaHasta = fecha(s.fechaHasta);
    // Treasury: the sub-accounts of group 57.
    ComboCuentaDesde = ComboSubcuentas(libros, s.cuentaDesde);
    ComboCuentaHasta = ComboSubcuentas(libros, s.cuentaHasta);
    ComboTesoDesde = ComboSubcuentas(libros, s.tesoDesde, QStringLiteral("57"));
    ComboTesoHasta = ComboSubcuentas(libros, s.tesoHasta, QStringLiteral("57"));
    ComboCobrosPagos = new QComboBox;
    // The position in this list is the value of cobrosPagos, which FiltroVencimientos tests as 0
    // and 1, so the order of the items must not change.
    ComboCobrosPagos->addItems(
        {QStringLiteral("Cobros"), QStringLiteral("Pagos"), QStringLiteral("Todos")});
    ComboCobrosPagos->setCurrentIndex(s.cobrosPagos);
    CheckContabilizados = new QCheckBox(QStringLiteral("Incluir contabilizados"));
    CheckContabilizados->setChecked(s.contabilizados);
    g->addWidget(new QLabel(QStringLiteral("Fecha")), 0, 0);
    g->addWidget(EditFechaDesde, 0, 1);
    g->addWidget(EditFechaHasta, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Cuenta o subcuenta")), 1, 0);
    g->addWidget(ComboCuentaDesde, 1, 1);
    g->addWidget(ComboCuentaHasta, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Tesorería")), 2, 0);
    g->addWidget(ComboTesoDesde, 2, 1);
    g->addWidget(ComboTesoHasta, 2, 2);
    g->addWidget(new QLabel(QStringLiteral("Cobros y pagos")), 3, 0);
    g->addWidget(ComboCobrosPagos, 3, 1);
    g->addWidget(CheckContabilizados, 4, 1, 1, 2);
    // The controls were created without a parent. Tying g to the dialog's own layout gives them
    // the dialog as parent, and with it their deletion.
    v->addLayout(g);
    auto *b = new QHBoxLayout;
    auto *acepta = new QPushButton(QStringLiteral("&Acept."));
    auto *cierra = new QPushButton(QStringLiteral("&Cerrar"));
    b->addStretch();
    b->addWidget(acepta);
    b->addWidget(cierra);
    v->addLayout(b);
    connect(acepta, &QPushButton::clicked, this, &QDialog::accept);
    connect(cierra, &QPushButton::clicked, this, &QDialog::reject);
}

TSeleccionVto TFormConVtoSeleccion::Seleccion() const
{
    // The dates are returned as typed, unchecked, since the legend repeats them in that form. The
    // accounts come through CuentaElegida rather than from the text of the combo.
    TSeleccionVto s;
    s.fechaDesde = EditFechaDesde->text();
    s.fechaHasta = EditFechaHasta->text();
    s.cuentaDesde = CuentaElegida(ComboCuentaDesde);
    s.cuentaHasta = CuentaElegida(ComboCuentaHasta);
    s.tesoDesde = CuentaElegida(ComboTesoDesde);
    s.tesoHasta = CuentaElegida(ComboTesoHasta);
    s.cobrosPagos = ComboCobrosPagos->currentIndex();
    s.contabilizados = CheckContabilizados->isChecked();
    return s;
}

// ---- window -----------------------------------------------------------------------------

TFormConVencimiento::TFormConVencimiento(QWidget *parent)
    : TFormNavegable(parent), m_libros(*db::Database::byName(QStringLiteral("DBEMP")))
{
    // The order matters here: the table exists before the data source and the grid use it, and
    // events and labels are in place before Open, so that a handler fired by opening finds what it
    // needs. The "DBEMP" database must already be registered, because the initialiser dereferences
    // the pointer it gets.
    setObjectName(QStringLiteral("FormConVencimiento"));
    setWindowTitle(QStringLiteral("Vencimientos · Contabilidad"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_vto = std::make_unique<db::Table>(&m_libros, c("ConVto"));
    m_vto->SetIndexFieldNames(c("Codigo"));
    m_dsVto = new db::DataSource(m_vto.get(), this);
    setMaestro(m_vto.get());
    enlazaEventos();
    construye();
    m_vto->Open();
    if (DCnt)
        ++DCnt->VentanasAbiertas;
    resize(1100, 620);
    // With no due dates the window goes straight to a new record, but only under the two
    // conditions that BeforeInsert also demands: an open year and permission to add.
    if (m_vto->IsEmpty()) {
        if (!ejercicioCerrado() && TienePermiso(kArea, 1))
            ui::guarded(this, [this] { Nuevo(); });
    } else {
        m_vto->First();
    }
    CalculaTotales();
    muestraCuenta();
}

TFormConVencimiento::~TFormConVencimiento()
{
    // The grid is a child widget and is destroyed by the QWidget base after m_vto is gone, so it
    // must let go of the data source while the table still exists.
    Grid->setDataSource(nullptr);
    m_vto->Close();
    if (DCnt)
        --DCnt->VentanasAbiertas;
}

void TFormConVencimiento::enlazaEventos()
{
    db::Table &t = *m_vto;
    auto cerrado = [] {
        // The books of a closed year no longer change.
        if (ejercicioCerrado())
            throw db::Error(QStringLiteral("Ejercicio cerrado."));
    };
    // The events stop an operation by throwing. Abort is thrown without a text, after Autorizado
    // has refused, while Error carries the message to show.
    t.BeforeInsert = [cerrado](db::Dataset &) {
        if (!Autorizado(kArea, 1))
            throw db::Abort{};
        cerrado();
    };
    t.OnNewRecord = [](db::Dataset &ds) {
        // Code 0 marks a record not yet numbered, and BeforePost replaces it. Importe is left
        // unset here, which is why BeforePost also turns a null amount into zero.
        ds.FieldByName(c("Codigo")).SetAsInteger(0);
        ds.FieldByName(c("Fecha")).SetAsDate(QDate::currentDate());
        ds.FieldByName(c("CP")).SetAsString(c("P"));
        ds.FieldByName(c("Conta")).SetAsBoolean(false);
    };
    t.BeforeEdit = [this, cerrado](db::Dataset &) {
        // A record just added can be corrected by someone who may add but not change, for as long
        // as m_justoInsertado stays set. A closed year stops the edit in either case.
        if (!m_justoInsertado && !Autorizado(kArea, 2))
            throw db::Abort{};
        cerrado();
    };
    t.BeforeDelete = [this](db::Dataset &) {
        if (!m_borrando)
            throw db::Abort{}; // only through Eliminar, which asks first
    };
    t.BeforePost = [this](db::Dataset &ds) {
        db::Field &codigo = ds.FieldByName(c("Codigo"));
        // The next number is taken at the moment of saving, not when the record is started. If the
        // highest code is 41 the new one gets 42; on an empty table MAX gives null, which toInt
        // reads as 0, so the first code is 1. A positive code already in the record is kept.
        if (ds.State() == db::DatasetState::Insert && codigo.AsInteger() <= 0)
            codigo.SetAsInteger(
                m_libros.scalar(QStringLiteral("SELECT MAX(Codigo) FROM ConVto")).toInt() + 1);
        if (!ds.FieldByName(c("Fecha")).AsDate().isValid())
            throw db::Error(QStringLiteral("Fecha incorrecta."));
        if (ds.FieldByName(c("Importe")).IsNull())
            ds.FieldByName(c("Importe")).SetAsMoney(Money());
        // Must come last, since the entry is written with the final code, date and amount. It is
        // called on every save, whatever the Conta mark says, so that clearing the mark is seen
        // too. An exception here stops the save, and the transaction opened by Guardar covers both
        // the entry and the record.
        ContabilizaVencimientoLibros(
            m_libros, CodigoEjercicio(DatosEjercicio.Ejercicio, DatosEjercicio.LibrosB),
            datosDe(ds));
    };
    t.AfterScroll = [this](db::Dataset &) {
        // Moving to another record ends the allowance for the one just added.
        m_justoInsertado = false;
        muestraCuenta();
    };
    for (const char *n : {"Teso", "Cuenta"})
        t.FieldByName(c(n)).OnSetText = [this](db::Field &f, const QString &texto) {
            // The typed text is completed to a full sub-account before it is looked up, so the
            // check and the stored value use the same code. A blank is accepted and clears the
            // field; a code that does not exist is refused and the field keeps its value.
            const QString v = CompletaSubcuenta(texto.trimmed(), NivelSubcuentas());
            if (!v.isEmpty() && !ExisteCuenta(m_libros, v))
                throw db::Error(QStringLiteral("Subcuenta ") + v + QStringLiteral(" no existe."));
            f.SetAsString(v);
        };
    t.FieldByName(c("CP")).OnSetText = [](db::Field &f, const QString &texto) {
        // Case and surrounding blanks are forgiven, so " c " is stored as "C". Anything else, a
        // blank included, is refused, because totals and filter compare with these exact letters.
        const QString v = texto.trimmed().toUpper();
        if (v != QLatin1String("C") && v != QLatin1String("P"))
            throw db::Error(QStringLiteral("Escriba C Cobro o P Pago."));
        f.SetAsString(v);
    };
}

void TFormConVencimiento::muestraCuenta()
{
    if (!LabelCuenta)
        return;
    // An empty table still has a record to show while its first row is being inserted, hence the
    // second half of the test.
    const bool hay = m_vto->Active() && (!m_vto->IsEmpty() || m_vto->Editing());
    const QString cuenta = hay ? m_vto->FieldByName(c("Cuenta")).AsString() : QString();
    LabelCuenta->setText(cuenta.isEmpty()
                             ? QString()
                             : cuenta + QStringLiteral("  ") + TituloCuenta(m_libros, cuenta));
}

void TFormConVencimiento::CalculaTotales()
{
    // Sums Importe split by whether CP is "C", collections first and payments second. It has to be
    // called again after anything that changes the rows or the filter, as the labels do not follow
    // the table by themselves.
    SumaPorClase(*m_vto, c("Importe"), c("CP"), c("C"), &m_cobrar, &m_pagar);
    if (LabelPagar) {
        LabelPagar->setText(FormateaImporte(m_pagar));
        LabelCobrar->setText(FormateaImporte(m_cobrar));
    }
}

void TFormConVencimiento::AplicaSeleccion(const TSeleccionVto &s)
{
    // The choice is remembered even when it finds nothing, so the dialog opens next time with the
    // same values to adjust.
    m_seleccion = s;
    QString e, l;
    FiltroVencimientos(s, e, l);
    m_leyenda = l;
    if (!e.isEmpty()) {
        m_filtro = e;
        m_vto->SetFilter(e);
        m_vto->SetFiltered(true);
    }
    // A filter with no matches is not left on: the message is shown and the full list returns,
    // with expression and legend emptied to agree with it.
    if (m_vto->IsEmpty()) {
        ui::error(QStringLiteral("No se han encontrado vencimientos."), this);
        m_vto->SetFiltered(false);
        m_vto->SetFilter(QString());
        m_filtro.clear();
        m_leyenda.clear();
    }
    CalculaTotales();
}

void TFormConVencimiento::Nuevo()
{
    // A pending edit is settled first, because the lines below change the filter and move off the
    // current record.
    if (!Autorizado(kArea, 1) || !PreguntaGuardar())
        return;
    // The filter is lifted so that it cannot hide the new record. One limited to collections, for
    // example, would not match the "P" that OnNewRecord puts in CP.
    m_vto->SetFiltered(false);
    m_vto->SetFilter(QString());
    m_filtro.clear();
    m_leyenda.clear();
    m_vto->Append();
    Grid->setFocus();
}

bool TFormConVencimiento::Guardar()
{
    // With nothing pending there is nothing to save, and that counts as success for the caller.
    if (!m_vto->Editing())
        return true;
    // Read before Post, which takes the table out of the insert state.
    const bool nuevo = m_vto->State() == db::DatasetState::Insert;
    {
        // The inner block ends the transaction before the totals are worked out. The commit is
        // reached only if Post and the posting done in BeforePost did not throw.
        db::Transaction t(m_libros);
        m_vto->Post();
        t.commit();
    }
    // Set after Post and not before, because a scroll event raised during the save would clear it
    // again.
    if (nuevo)
        m_justoInsertado = true;
    CalculaTotales();
    return true;
}

void TFormConVencimiento::Cancelar()
{
    TFormNavegable::Cancelar();
    m_justoInsertado = false;
}

void TFormConVencimiento::Eliminar()
{
    if (!Autorizado(kArea, 3))
        return;
    // A record not yet saved has neither a row nor an entry to remove, so dropping the edit is
    // enough and no question is asked.
    if (m_vto->State() == db::DatasetState::Insert) {
        Cancelar();
        return;
    }
    if (m_vto->IsEmpty())
        return;
    if (ejercicioCerrado()) {
        ui::error(QStringLiteral("Ejercicio cerrado."), this);
        return;
    }
    if (!ui::confirm(QStringLiteral("¿Eliminar Vencimiento?"), this))
        return;
    // Pending changes are dropped first, so that the code read below is the stored one, under
    // which the entry was written.
    Cancelar();
    // BeforeDelete refuses any deletion while this flag is down. It must therefore be lowered on
    // both ways out, or a later delete could skip the question above.
    m_borrando = true;
    try {
        db::Transaction t(m_libros);
        // The entry is found by the code of the due date, so it is removed while the record is
        // still there to read it from. Both go in one transaction, and neither is removed without
        // the other.
        EliminaAsientoLibros(m_libros, QStringLiteral("VT"),
                             m_vto->FieldByName(c("Codigo")).AsInteger());
        m_vto->Delete();
        t.commit();
    } catch (...) {
        m_borrando = false;
        // Reloads the rows, so the grid shows what the table holds after the failed attempt, and
        // then passes the error on.
        m_vto->Refresh();
        throw;
    }
    m_borrando = false;
    CalculaTotales();
    ui::info(QStringLiteral("Vencimiento eliminado."), this);
}

void TFormConVencimiento::Imprimir()
{
    if (!Autorizado(kArea, 4) || !PreguntaGuardar())
        return;
    // Passes the code of the current due date, or 0 when the list is empty.
    ImprimeVencimientos(m_vto->IsEmpty() ? 0 : m_vto->FieldByName(c("Codigo")).AsInteger(), this);
}

void TFormConVencimiento::ordena(int orden)
{
    // The positions match the captions given to the search bar in construye. Codigo closes each
    // compound index, so that due dates sharing a date or a concept keep a fixed order among
    // themselves.
    static const char *const indices[] = {"Codigo",         "Fecha;Codigo",   "Concepto;Codigo",
                                          "Asiento;Codigo", "Factura;Codigo", nullptr};
    if (orden < 0 || orden > 4)
        return; // "Importe" keeps the order
    const QString indice = c(indices[orden]);
    if (m_vto->IndexFieldNames() == indice)
        return;
    // Changing the index can move the cursor, so the current code is noted and located again,
    // leaving the user on the same record. On an empty table -1 skips that step.
    const int actual = m_vto->IsEmpty() ? -1 : m_vto->FieldByName(c("Codigo")).AsInteger();
    m_vto->SetIndexFieldNames(indice);
    if (actual >= 0)
        m_vto->Locate(c("Codigo"), actual);
}

void TFormConVencimiento::Busca(const QString &t)
{
    // FindNearest searches by the active index, so these cases depend on ordena having set the one
    // for the same position. Text that is not a number becomes 0 in the integer cases, while a
    // date that does not parse leaves the cursor where it is.
    switch (Barra->ComboOrden->currentIndex()) {
    case 0:
    case 3:
    case 4:
        m_vto->FindNearest({t.toInt()});
        break;
    case 1: {
        QDate d;
        if (sys::parseDate(t, &d))
            m_vto->FindNearest({d});
        break;
    }
    case 2:
        m_vto->FindNearest({t});
        break;
    // Amounts have no index of their own in ordena, so this looks for an exact match with Locate
    // instead of the nearest value.
    default: {
        Money m;
        if (Money::parse(t, &m))
            m_vto->Locate(c("Importe"), m.toDouble());
    }
    }
}

void TFormConVencimiento::LocalizaFactura(int factura)
{
    if (!PreguntaGuardar())
        return;
    const int orden = Barra->ComboOrden->currentIndex();
    if (m_vto->Locate(c("Factura"), factura))
        ordena(orden);
}

void TFormConVencimiento::keyReleaseEvent(QKeyEvent *e)
{
    // Totals are worked out again on each key release that reaches the form, so keyboard work in
    // the grid shows in them without a button being pressed.
    CalculaTotales();
    QWidget::keyReleaseEvent(e);
}

void TFormConVencimiento::construye()
{
    auto *v = new QVBoxLayout(this);
    // The order of these captions is a contract with ordena and Busca, which work by position. The
    // last argument lets the bar ask about a pending edit.
    Barra = new TBarraBusqueda(this, m_vto.get(),
                               {QStringLiteral("Nº Vto."), QStringLiteral("Fecha"),
                                QStringLiteral("Concepto"), QStringLiteral("Asiento"),
                                QStringLiteral("Factura"), QStringLiteral("Importe")},
                               [this] { return PreguntaGuardar(); });
    Barra->alOrdenar = [this](int i) { ordena(i); };
    Barra->alBuscar = [this](const QString &t) { Busca(t); };
    v->addWidget(Barra);
    Grid = new ui::DBGrid(m_dsVto);
    Grid->setColumns({{c("Codigo"), QStringLiteral("Vto. Nº"), 70},
                      {c("Fecha"), QStringLiteral("Fecha"), 108},
                      {c("Concepto"), QStringLiteral("Concepto"), 330},
                      {c("CP"), QStringLiteral("CP"), 35},
                      {c("Teso"), QStringLiteral("Tesorería"), 110},
                      {c("Cuenta"), QStringLiteral("Cuenta"), 110},
                      {c("Importe"), QStringLiteral("Importe"), 110},
                      {c("Conta"), QStringLiteral("C"), 30}});
    Grid->setEditable(true);
    // The date and the two sub-accounts are also chosen from their lists.
    Grid->setEllipsis({c("Fecha"), c("Teso"), c("Cuenta")}, [this](const QString &campo) {
        db::Field &f = m_vto->FieldByName(campo);
        if (campo == QLatin1String("Fecha")) {
            const QDate d = SeleccionaFecha(f.AsDate(), this);
            if (!d.isValid())
                return;
            // Going through Edit fires BeforeEdit, so a value picked from a list meets the same
            // permission and closed-year checks as a typed one. It happens only after a valid
            // choice, and closing the list without one leaves the record untouched.
            if (!m_vto->Editing())
                m_vto->Edit();
            f.SetAsDate(d);
            return;
        }
        QString elegida;
        SeleccionaSubCuenta(f.AsString(), elegida);
        if (elegida.isEmpty())
            return;
        if (!m_vto->Editing())
            m_vto->Edit();
        // Passed as text, the form in which the handler of these two fields completes and checks
        // an account.
        f.SetText(elegida);
    });
    v->addWidget(Grid, 1);
    auto *pie = new QGridLayout;
    LabelCuenta = new QLabel;
    LabelPagar = new QLabel;
    LabelCobrar = new QLabel;
    for (QLabel *l : {LabelCuenta, LabelPagar, LabelCobrar})
        l->setFrameShape(QFrame::StyledPanel);
    for (QLabel *l : {LabelPagar, LabelCobrar}) {
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(120);
    }
    pie->addWidget(new QLabel(QStringLiteral("Cliente / Proveedor")), 0, 0);
    pie->addWidget(LabelCuenta, 0, 1);
    pie->addWidget(new QLabel(QStringLiteral("Pagar")), 0, 2);
    pie->addWidget(LabelPagar, 0, 3);
    pie->addWidget(new QLabel(QStringLiteral("Cobrar")), 0, 4);
    pie->addWidget(LabelCobrar, 0, 5);
    pie->setColumnStretch(1, 1);
    v->addLayout(pie);
    // Keeps the title in step with an account changed during an edit. AfterScroll covers only
    // moves between records.
    connect(m_dsVto, &db::DataSource::fieldChanged, this, [this] { muestraCuenta(); });

    BotonFiltro = new QPushButton(QStringLiteral("&Filtr."));
    BotonAsiento = new QPushButton(QStringLiteral("A&sto"));
    BotonFactura = new QPushButton(QStringLiteral("F&ra."));
    v->addLayout(BarraBotones(QStringLiteral("90570"), QStringLiteral("Vencimiento archivado."),
                              {BotonFiltro, BotonAsiento, BotonFactura}));
    Barra->focoAlCancelar = BotonArchivar;
    connect(BotonFiltro, &QPushButton::clicked, this, [this] {
        ui::guarded(this, [this] {
            // Filtering can leave the current record out of view, so a pending edit is settled
            // before the dialog opens.
            if (!PreguntaGuardar())
                return;
            TFormConVtoSeleccion d(m_libros, m_seleccion, this);
            if (ui::EjecutaModal(d) == QDialog::Accepted)
                AplicaSeleccion(d.Seleccion());
        });
    });
    connect(BotonAsiento, &QPushButton::clicked, this, [this] {
        ui::guarded(this, [this] {
            if (m_vto->IsEmpty()) {
                ui::error(QStringLiteral("No se han encontrado vencimientos."), this);
                return;
            }
            // The pair "VT" and code identifies the entry of a due date. Eliminar uses the same
            // pair to remove it.
            const int codigo = m_vto->FieldByName(c("Codigo")).AsInteger();
            if (TFormAsiento *a = VentanaAsientos())
                a->LocalizaDocumento(QStringLiteral("VT"), codigo);
        });
    });
    connect(BotonFactura, &QPushButton::clicked, this, [this] {
        ui::guarded(this, [this] {
            if (m_vto->IsEmpty()) {
                ui::error(QStringLiteral("No se han encontrado vencimientos."), this);
                return;
            }
            const int factura = m_vto->FieldByName(c("Factura")).AsInteger();
            // Zero means the due date comes from no invoice, so there is nothing to open.
            if (factura == 0)
                return;
            if (TFormFactura *f = VentanaFacturas())
                f->LocalizaCodigo(factura);
        });
    });
}

TFormConVencimiento *VentanaVencimientos()
{
    // Without a host window there is nowhere to open the form, so callers must be ready for a null
    // result.
    if (!AnfitrionActual())
        return nullptr;
    return AnfitrionActual()->AbreUnica(FormConVencimiento, [] { return new TFormConVencimiento; });
}

namespace {
// Built during static initialisation, purely for the effect of its constructor: it ties the action
// name to the function that opens the window.
RegistroAccion regAccion("ActionConVencimiento", [](TAnfitrion &) { VentanaVencimientos(); });
} // namespace
