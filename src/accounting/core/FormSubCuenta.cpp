/*
 * Edits the sub-accounts of the chart in one window, with a data sheet, monthly balances, a chart
 * and a filtered list over a single table cursor. enlazaEventos puts permissions, validation and
 * field links on the table events, so they apply whichever control makes the change. refresca
 * redraws what is derived from the current row, and scrolling, posting and state changes call it.
 * Events and widgets are set up before the table opens, and the first showing applies the saved
 * options. Saving and deleting each run in their own transaction.
 */
#include "accounting/core/FormSubCuenta.h"

#include "accounting/core/DCnt.h"
#include "accounting/core/ImprimirContable.h"
#include "core/Acciones.h"
#include "core/Anfitrion.h"
#include "core/Ayuda.h"
#include "core/Dominio.h"
#include "core/Ejercicio.h"
#include "core/Moneda.h"
#include "core/Permisos.h"
#include "core/Registros.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "ui/BarraBusqueda.h"
#include "ui/FormRegistro.h"
#include "ui/IntroCampos.h"
#include "ui/Selecciona.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QLocale>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>

QPointer<TFormSubCuenta> FormSubCuenta;

namespace {

// Rights asked in this area: 1 adds, 2 modifies, 3 deletes and 4 prints.
constexpr int kArea = 76;

QString c(const char *s)
{
    return QString::fromLatin1(s);
}

// A code as a quoted literal of the filter text; only digits reach it.
QString literal(const QString &codigo)
{
    // Quotes and other signs are dropped, so typed text cannot break out of the filter expression:
    // 43-00 becomes '4300'.
    QString limpio;
    for (QChar ch : codigo)
        if (ch.isDigit())
            limpio += ch;
    return QLatin1Char('\'') + limpio + QLatin1Char('\'');
}

} // namespace

// The books are held by reference for the whole life of the window, so DBEMP has to exist before
// it is created.
TFormSubCuenta::TFormSubCuenta(QWidget *parent)
    : TFormNavegable(parent), m_libros(*db::Database::byName(QStringLiteral("DBEMP")))
{
    setObjectName(QStringLiteral("FormSubCuenta"));
    setWindowTitle(QStringLiteral("Subcuentas"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_mas = std::make_unique<db::Table>(&m_libros, c("Cuenta"));
    // Calculated fields for total debit, total credit and balance; they are not columns of Cuenta
    // and are filled by OnCalcFields.
    for (const char *n : {"DT", "HT", "ST"})
        m_mas->AddCalcField({c(n), db::FieldType::Currency});
    m_mas->SetFilter(m_filtro);
    m_mas->SetFiltered(true);
    m_ds = new db::DataSource(m_mas.get(), this);
    setMaestro(m_mas.get());
    enlazaEventos();
    GuardaCuentasEjercicio(*m_mas, m_libros);
    construye();
    m_mas->Open();
    // This count is what makes the renumbering of entries refuse to run while the window is open;
    // the destructor takes it back.
    if (DCnt)
        ++DCnt->VentanasAbiertas;
    // Wide enough for the list's range: two sub-accounts with their whole titles.
    resize(1120, 600);
}

TFormSubCuenta::~TFormSubCuenta()
{
    // The grid is a child widget and is destroyed after the members, so it must release the table
    // before the table goes.
    GridLista->setDataSource(nullptr);
    m_mas->Close();
    if (DCnt)
        --DCnt->VentanasAbiertas;
}

void TFormSubCuenta::enlazaEventos()
{
    db::Table &m = *m_mas;
    // With D1 = 100, D2 = 50 and H1 = 30 this gives DT 150, HT 30 and ST 120. The list shows ST as
    // its balance column.
    m.OnCalcFields = [](db::Dataset &ds) {
        Money d, h;
        for (int i = 1; i <= 12; ++i) {
            d += ds.FieldByName(QStringLiteral("D%1").arg(i)).AsMoney();
            h += ds.FieldByName(QStringLiteral("H%1").arg(i)).AsMoney();
        }
        ds.FieldByName(c("DT")).SetAsMoney(d);
        ds.FieldByName(c("HT")).SetAsMoney(h);
        ds.FieldByName(c("ST")).SetAsMoney(d - h);
    };
    m.BeforeInsert = [](db::Dataset &) {
        if (!Autorizado(kArea, 1))
            throw db::Abort{};
    };
    m.OnNewRecord = [this](db::Dataset &ds) {
        // Without Aux the new row would fall outside the filter, which shows sub-accounts alone.
        ds.FieldByName(c("Aux")).SetAsBoolean(true);
        ds.FieldByName(c("Poblacion")).SetAsInteger(m_opciones.Poblacion);
    };
    m.BeforeEdit = [this](db::Dataset &) {
        // A row just created can be corrected without right 2 until the cursor moves or an edit is
        // cancelled.
        if (!m_justoInsertado && !Autorizado(kArea, 2))
            throw db::Abort{};
    };
    m.BeforePost = [this](db::Dataset &ds) {
        if (ds.FieldByName(c("Cuenta")).AsString().isEmpty())
            throw db::Error(QStringLiteral("Falta indicar la subcuenta."));
        if (ds.FieldByName(c("Titulo")).AsString().isEmpty())
            throw db::Error(QStringLiteral("Falta indicar el título."));
        const int pob = ds.FieldByName(c("Poblacion")).AsInteger();
        // The province is derived from the town on saving. If the town is not found, the province
        // already in the row stays.
        const QVariant prv =
            m_libros.scalar(QStringLiteral("SELECT Provincia FROM Poblacio WHERE Codigo = :p"),
                            {{QStringLiteral(":p"), pob}});
        if (prv.isValid() && !prv.isNull())
            ds.FieldByName(c("Provincia")).SetAsInteger(prv.toInt());
        // Set after the checks, so a row that was refused does not count as created.
        if (ds.State() == db::DatasetState::Insert)
            m_justoInsertado = true;
    };
    m.AfterCancel = [this](db::Dataset &) { m_justoInsertado = false; };
    m.AfterScroll = [this](db::Dataset &) {
        m_justoInsertado = false;
        refresca();
    };
    m.AfterPost = [this](db::Dataset &) { refresca(); };
    // A sub-account that lines or totals refer to stays: deleting it would leave them
    // without their account.
    m.BeforeDelete = [this](db::Dataset &ds) {
        // A row not yet stored cannot have anything referring to it.
        if (ds.State() == db::DatasetState::Insert)
            return;
        const QString cuenta = ds.FieldByName(c("Cuenta")).AsString();
        QStringList rel;
        if (m_libros
                .scalar(QStringLiteral("SELECT COUNT(*) FROM Asiento WHERE Cuenta = :c"),
                        {{QStringLiteral(":c"), cuenta}})
                .toInt() > 0)
            rel << QStringLiteral("    Apuntes de asientos.");
        // Debit and credit are checked separately: a month with 50 on each side has a zero balance
        // and still blocks the deletion.
        for (int i = 1; i <= 12 && rel.size() < 2; ++i)
            if (ds.FieldByName(QStringLiteral("D%1").arg(i)).AsMoney() != Money() ||
                ds.FieldByName(QStringLiteral("H%1").arg(i)).AsMoney() != Money()) {
                rel << QStringLiteral("    Saldos mensuales.");
                break;
            }
        // Reasons are gathered first, so the user sees lines and totals in a single message.
        if (!rel.isEmpty())
            throw db::Error(QStringLiteral("Operación cancelada. La subcuenta seleccionada está "
                                           "relacionada con:\n") +
                            rel.join(QLatin1Char('\n')) +
                            QStringLiteral("\nPara eliminar el registro seleccionado, tendrá que "
                                           "eliminar primero los registros relacionados."));
    };
    // The typed code is completed by CodigoNuevaSubcuenta on new rows only; an existing row takes
    // the text unchanged.
    m.FieldByName(c("Cuenta")).OnSetText = [this](db::Field &f, const QString &t) {
        f.SetAsString(m_mas->State() == db::DatasetState::Insert
                          ? CodigoNuevaSubcuenta(m_libros, t, NivelSubcuentas())
                          : t);
    };
    m.FieldByName(c("CuentaApo")).OnSetText = [this](db::Field &f, const QString &t) {
        // The code is expanded before the lookup, so the error names the full code that was
        // searched for. On a throw the field keeps its old value.
        const QString v = ExpandeGuion(t.trimmed(), NivelSubcuentas());
        if (!ExisteCuenta(m_libros, v))
            throw db::Error(QStringLiteral("Subcuenta ") + v + QStringLiteral(" no existe."));
        f.SetAsString(v);
    };
    // Postcode and town fill each other in; m_enGeografia keeps one change from setting off the
    // other endlessly.
    m.FieldByName(c("Postal")).OnChange = [this](db::Field &) { postalCambiado(); };
    m.FieldByName(c("Poblacion")).OnChange = [this](db::Field &) { poblacionCambiada(); };
    m.FieldByName(c("CuentaApo")).OnChange = [this](db::Field &) { refresca(); };
}

void TFormSubCuenta::postalCambiado()
{
    // The change comes from poblacionCambiada, which has just copied the town's own postcode.
    if (m_enGeografia)
        return;
    const QString postal = m_mas->FieldByName(c("Postal")).AsString();
    if (postal.isEmpty())
        return;
    m_enGeografia = true;
    // Resets the flag on each way out, including the early return below and an exception from a
    // query.
    struct Fin
    {
        bool &b;
        ~Fin() { b = false; }
    } fin{m_enGeografia};
    const int pob = m_mas->FieldByName(c("Poblacion")).AsInteger();
    if (pob != 0) {
        const QString suyo =
            m_libros
                .scalar(QStringLiteral("SELECT Postal FROM Poblacio WHERE Codigo = :p"),
                        {{QStringLiteral(":p"), pob}})
                .toString();
        // A town that shares the first three digits is kept: with a town at 28001, typing 28013
        // changes nothing because both begin with 280.
        if (!suyo.isEmpty() && suyo.left(3) == postal.left(3))
            return;
    }
    // Several towns can share a postcode; the one with the lowest code is taken.
    QVariant cod =
        m_libros.scalar(QStringLiteral("SELECT MIN(Codigo) FROM Poblacio WHERE Postal = :p"),
                        {{QStringLiteral(":p"), postal}});
    // Without an exact match, the first town from the three-digit prefix onwards is used: 28999
    // looks from 289 up. That town may have another prefix, and poblacionCambiada then warns.
    if (cod.isNull() || !cod.isValid())
        cod = m_libros.scalar(
            QStringLiteral("SELECT Codigo FROM Poblacio WHERE Postal >= :p ORDER BY Postal, "
                           "Codigo"),
            {{QStringLiteral(":p"), postal.left(3)}});
    if (cod.isValid() && !cod.isNull())
        m_mas->FieldByName(c("Poblacion")).SetAsInteger(cod.toInt());
}

void TFormSubCuenta::poblacionCambiada()
{
    const int pob = m_mas->FieldByName(c("Poblacion")).AsInteger();
    const db::ResultSet rs =
        m_libros.select(QStringLiteral("SELECT Postal FROM Poblacio WHERE Codigo = :p"),
                        {{QStringLiteral(":p"), pob}});
    // An unknown town, such as a cleared one, leaves the postcode alone.
    if (rs.rows.isEmpty()) {
        refresca();
        return;
    }
    const QString suyo = rs.rows.first().value(0).toString();
    db::Field &postal = m_mas->FieldByName(c("Postal"));
    // A postcode already typed is not replaced, and nothing is filled in while postalCambiado is
    // choosing the town.
    if (postal.AsString().isEmpty() && !m_enGeografia) {
        // Raised around the assignment so that postalCambiado does not look for a town in its
        // turn.
        m_enGeografia = true;
        postal.SetAsString(suyo);
        m_enGeografia = false;
    }
    // This is a warning, not a refusal: both values stay in the row and can be saved. A postcode
    // copied just above always matches.
    if (suyo.left(3) != postal.AsString().left(3))
        ui::error(QStringLiteral("Código Postal no corresponde con la Población."), this);
    refresca();
}

Meses TFormSubCuenta::Saldos() const
{
    Meses d, h;
    if (m_mas->Active() && !m_mas->IsEmpty())
        for (int i = 0; i < 12; ++i) {
            // The arrays count from 0 and the fields from 1, so January is d[0] and D1.
            d[i] = m_mas->FieldByName(QStringLiteral("D%1").arg(i + 1)).AsMoney();
            h[i] = m_mas->FieldByName(QStringLiteral("H%1").arg(i + 1)).AsMoney();
        }
    // The check box chooses between each month's own balance and the running one.
    return SaldosMensuales(d, h, CheckAcumulado->isChecked());
}

void TFormSubCuenta::refresca()
{
    // The events can call this before the table is open, when there is no row to read.
    if (!TablaSaldos || !m_mas->Active())
        return;
    const bool hay = !m_mas->IsEmpty();
    const Meses s = Saldos();
    Money td, th;
    for (int i = 0; i < 12; ++i) {
        const Money d =
            hay ? m_mas->FieldByName(QStringLiteral("D%1").arg(i + 1)).AsMoney() : Money();
        const Money h =
            hay ? m_mas->FieldByName(QStringLiteral("H%1").arg(i + 1)).AsMoney() : Money();
        td += d;
        th += h;
        const Money fila[] = {d, h, s[i]};
        for (int k = 0; k < 3; ++k) {
            // A new item each time: setItem takes ownership of it and deletes the one it replaces.
            auto *it = new QTableWidgetItem(FormateaImporte(fila[k]));
            it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            TablaSaldos->setItem(i, k, it);
        }
        // The first argument is the point's index and the second its x, equal here because month i
        // was placed at x = i. replace needs the twelve points that construye creates.
        SerieDebe->replace(i, i, d.toDouble());
        SerieHaber->replace(i, i, h.toDouble());
        SerieSaldo->replace(i, i, s[i].toDouble());
    }
    // The last row is the year's debit minus credit, whether or not the months above are shown
    // accumulated.
    const Money tot[] = {td, th, td - th};
    for (int k = 0; k < 3; ++k) {
        auto *it = new QTableWidgetItem(FormateaImporte(tot[k]));
        it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        TablaSaldos->setItem(12, k, it);
    }
    LabelDebe->setText(FormateaImporte(td));
    LabelHaber->setText(FormateaImporte(th));
    LabelSaldo->setText(FormateaImporte(td - th));
    // The axis follows the values.
    double lo = 0, hi = 0;
    for (QLineSeries *se : {SerieDebe, SerieHaber, SerieSaldo})
        for (const QPointF &p : se->points()) {
            lo = qMin(lo, p.y());
            hi = qMax(hi, p.y());
        }
    // With nothing but zeros the limits coincide, so 0 to 1 is used instead of a range without
    // height.
    if (auto ejes = Grafico->axes(Qt::Vertical); !ejes.isEmpty())
        ejes.first()->setRange(lo, hi > lo ? hi : lo + 1);
    Grafico->setTitle(hay ? m_mas->FieldByName(c("Cuenta")).AsString() + QStringLiteral(" - ") +
                                m_mas->FieldByName(c("Titulo")).AsString()
                          : QString());
    if (hay) {
        LabelProvincia->setText(
            m_libros
                .scalar(QStringLiteral("SELECT Provincia FROM Provinci WHERE Codigo = :p"),
                        {{QStringLiteral(":p"), m_mas->FieldByName(c("Provincia")).AsInteger()}})
                .toString());
        LabelApoyo->setText(TituloCuenta(m_libros, m_mas->FieldByName(c("CuentaApo")).AsString()));
    } else {
        LabelProvincia->clear();
        LabelApoyo->clear();
    }
    // The code can be typed only while the row is new, because entry lines refer to the
    // sub-account by it.
    EditCuenta->setFieldReadOnly(m_mas->State() != db::DatasetState::Insert);
}

// ---- commands ---------------------------------------------------------------------------

void TFormSubCuenta::Nuevo()
{
    // Pending changes are settled first; if the user backs out, the current row stays as it is.
    if (!PreguntaGuardar())
        return;
    // Throws when right 1 is refused, so the page and the focus are left where they were.
    m_mas->Insert();
    Paginas->setCurrentIndex(0);
    EditCuenta->setFocus();
    refresca();
}

bool TFormSubCuenta::Guardar()
{
    // A control that still holds typed text gets to write it to the row before Post; otherwise the
    // last edit could be missed.
    emit m_ds->updateRecord();
    if (!m_mas->Editing())
        throw db::Error(QStringLiteral("El registro no está en edición."));
    // The year's state is read again under its lock in the unit of the save.
    db::Transaction t(m_libros);
    // If a check or the database refuses the row, Post throws, commit is not reached and the
    // transaction is dropped.
    m_mas->Post();
    t.commit();
    return true;
}

void TFormSubCuenta::Eliminar()
{
    // A new row is only dropped.
    if (m_mas->State() == db::DatasetState::Insert) {
        m_mas->Cancel();
        refresca();
        return;
    }
    if (m_mas->IsEmpty() || !Autorizado(kArea, 3))
        return;
    // Told before the question; the delete reads it again.
    CompruebaEjercicioAbierto(m_libros);
    // The question is asked outside the transaction, so no lock is held while the user decides.
    if (!ui::confirm(QStringLiteral("¿Eliminar SubCuenta?"), this))
        return;
    {
        db::Transaction t(m_libros);
        m_mas->Delete();
        t.commit();
    }
    ui::info(QStringLiteral("SubCuenta eliminada."), this);
    refresca();
}

void TFormSubCuenta::Imprimir()
{
    // Pending edits are settled first, so the printout does not start from a half-typed row.
    if (!Autorizado(kArea, 4) || !PreguntaGuardar())
        return;
    // With an empty list the dialog gets no starting code.
    ImprimirSubcuenta(m_mas->IsEmpty() ? QString() : m_mas->FieldByName(c("Cuenta")).AsString(),
                      this);
}

void TFormSubCuenta::LocalizaCuenta(const QString &codigo)
{
    if (!PreguntaGuardar())
        return;
    m_mas->Locate(c("Cuenta"), codigo);
    // The old search text no longer describes the row being shown.
    Barra->EditBuscar->clear();
    refresca();
}

void TFormSubCuenta::LeeOpciones(const QString &archivo)
{
    m_opciones = LeeOpcionesSubCuenta(archivo);
}

void TFormSubCuenta::ordena(int orden)
{
    // The positions match the captions given to TBarraBusqueda in construye, so both lists must
    // change together. Cuenta as second key orders equal titles, tax numbers or phones.
    static const char *const indices[] = {"Cuenta", "Titulo;Cuenta", "Nif;Cuenta",
                                          "Telefono1;Cuenta"};
    // Covers a combo box with nothing selected, which reports -1.
    if (orden < 0 || orden > 3)
        return;
    // The code is remembered before the index changes, so the same sub-account is current
    // afterwards.
    const QString actual =
        m_mas->IsEmpty() ? QString() : m_mas->FieldByName(c("Cuenta")).AsString();
    m_mas->SetIndexFieldNames(c(indices[orden]));
    if (!actual.isEmpty())
        m_mas->Locate(c("Cuenta"), actual);
}

void TFormSubCuenta::AplicarFiltro(const QString &desde, const QString &hasta)
{
    // Aux stays in each filter, so the range never brings in accounts that are not sub-accounts.
    // From 43000001 to 43000099 it reads: Aux AND Cuenta>='43000001' AND Cuenta<='43000099'.
    QString filtro = QStringLiteral("Aux");
    QString ley;
    if (!desde.isEmpty()) {
        filtro += QStringLiteral(" AND Cuenta>=") + literal(desde);
        ley = QStringLiteral("  Subcuenta: ") + desde;
    }
    if (!hasta.isEmpty()) {
        filtro += QStringLiteral(" AND Cuenta<=") + literal(hasta);
        // With both ends the caption reads as a range, "430 - 439"; with the upper end alone it
        // needs its own "Subcuenta:" label.
        ley += (ley.contains(QLatin1String("Subcuenta")) ? QStringLiteral(" - ")
                                                         : QStringLiteral(" Subcuenta: ")) +
               hasta;
    }
    m_filtro = filtro;
    m_leyenda = ley;
    m_mas->SetFilter(m_filtro);
    m_mas->SetFiltered(true);
    BotonQuitar->setEnabled(true);
    // A range without matches is not left in force: the user is told and the full list comes back.
    if (m_mas->IsEmpty()) {
        ui::error(QStringLiteral("No se han encontrado subcuentas."), this);
        QuitarFiltro();
    }
    refresca();
}

void TFormSubCuenta::QuitarFiltro()
{
    ComboDesde->setCurrentIndex(-1);
    ComboHasta->setCurrentIndex(-1);
    // Choosing index -1 does not clear text typed by hand when no item was selected, so the text
    // is emptied separately.
    ComboDesde->setEditText(QString());
    ComboHasta->setEditText(QString());
    // Removing the range goes back to the basic filter, not to no filter at all.
    m_filtro = QStringLiteral("Aux");
    m_leyenda.clear();
    m_mas->SetFilter(m_filtro);
    m_mas->SetFiltered(true);
    BotonQuitar->setEnabled(false);
    ComboDesde->setFocus();
    refresca();
}

void TFormSubCuenta::llenaRangos()
{
    const db::ResultSet rs = m_libros.select(
        QStringLiteral("SELECT Cuenta, Titulo FROM Cuenta WHERE Aux = 1 ORDER BY Cuenta"));
    for (QComboBox *cb : {ComboDesde, ComboHasta}) {
        // clear would lose what the user had chosen or typed, so the text is kept and put back.
        const QString antes = cb->currentText();
        cb->clear();
        // The visible text carries code and title, while the item data holds the bare code that
        // the filter needs.
        for (const auto &f : rs.rows)
            cb->addItem(f.value(0).toString() + QStringLiteral("  ") + f.value(1).toString(),
                        f.value(0));
        // Adding to an empty combo box selects its first item, which would look like a chosen
        // range.
        cb->setCurrentIndex(-1);
        cb->setEditText(antes);
    }
}

// ---- window -----------------------------------------------------------------------------

void TFormSubCuenta::construye()
{
    auto *v = new QVBoxLayout(this);
    // The last argument lets the bar ask about unsaved changes before it leaves the current row.
    Barra = new TBarraBusqueda(this, m_mas.get(),
                               {QStringLiteral("Cuenta"), QStringLiteral("Titulo"),
                                QStringLiteral("Nif o Cif"), QStringLiteral("Teléfono 1")},
                               [this] { return PreguntaGuardar(); });
    Barra->alOrdenar = [this](int i) { ordena(i); };
    // Finds the nearest value in the active index, so the search follows the chosen order.
    Barra->alBuscar = [this](const QString &t) {
        m_mas->FindNearest({t});
        refresca();
    };
    v->addWidget(Barra);
    Paginas = new QTabWidget;

    // "&Ficha"
    auto *ficha = new QWidget;
    auto *g = new QGridLayout(ficha);
    int fila = 0;
    // Places the label in col and the control beside it on the current row; fila moves on by hand,
    // so two calls in a row share a line.
    auto campo = [&](const QString &rotulo, QWidget *w, int col = 0, int span = 1) {
        auto *l = new QLabel(rotulo);
        l->setBuddy(w);
        g->addWidget(l, fila, col);
        g->addWidget(w, fila, col + 1, 1, span);
    };
    auto edit = [&](const char *n) { return new ui::DBEdit(m_ds, c(n)); };
    EditCuenta = edit("Cuenta");
    EditCuenta->setMaxLength(NivelSubcuentas());
    campo(QStringLiteral("Cuenta"), EditCuenta);
    ++fila;
    EditTitulo = edit("Titulo");
    campo(QStringLiteral("Título"), EditTitulo, 0, 3);
    ++fila;
    EditNif = edit("Nif");
    campo(QStringLiteral("Nif o Cif"), EditNif);
    ++fila;
    EditVia = edit("Via");
    EditVia->setMaximumWidth(50);
    campo(QStringLiteral("Via"), EditVia);
    auto *dir = edit("Direccion");
    campo(QStringLiteral("Dirección"), dir, 2, 1);
    ++fila;
    EditPostal = edit("Postal");
    campo(QStringLiteral("C. P."), EditPostal);
    ComboPoblacion =
        new TComboBusqueda(m_ds, c("Poblacion"), c("Poblacio"), c("Codigo"), c("Poblacion"));
    ComboPoblacion->setMaxVisibleItems(16);
    campo(QStringLiteral("Población"), ComboPoblacion, 2);
    ++fila;
    LabelProvincia = new QLabel;
    LabelProvincia->setFrameShape(QFrame::StyledPanel);
    campo(QStringLiteral("Provincia"), LabelProvincia);
    ++fila;
    campo(QStringLiteral("Teléfono 1"), edit("Telefono1"));
    campo(QStringLiteral("Teléfono 2"), edit("Telefono2"), 2);
    ++fila;
    campo(QStringLiteral("Fax"), edit("Fax"));
    campo(QStringLiteral("Persona de contacto"), edit("Persona"), 2);
    ++fila;
    EditCuentaApo = edit("CuentaApo");
    EditCuentaApo->setMaxLength(NivelSubcuentas());
    campo(QStringLiteral("Cuenta de apoyo"), EditCuentaApo);
    LabelApoyo = new QLabel;
    LabelApoyo->setFrameShape(QFrame::StyledPanel);
    g->addWidget(LabelApoyo, fila, 2, 1, 2);
    ++fila;
    LabelDebe = new QLabel;
    LabelHaber = new QLabel;
    LabelSaldo = new QLabel;
    for (QLabel *l : {LabelDebe, LabelHaber, LabelSaldo}) {
        l->setFrameShape(QFrame::StyledPanel);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    campo(QStringLiteral("Debe"), LabelDebe);
    campo(QStringLiteral("Haber"), LabelHaber, 2);
    ++fila;
    campo(QStringLiteral("Saldo"), LabelSaldo);
    g->setRowStretch(fila + 1, 1);
    g->setColumnStretch(3, 1);
    Paginas->addTab(ficha, QStringLiteral("&Ficha"));
    // eventFilter gives these controls their Enter and Escape keys.
    for (QWidget *w : {static_cast<QWidget *>(EditNif), static_cast<QWidget *>(EditVia),
                       static_cast<QWidget *>(ComboPoblacion)})
        w->installEventFilter(this);
    SubCuentaConEnter(EditCuentaApo);
    NifConLetra(EditNif);
    // The edit has written the street type before it tells that it finished.
    connect(EditVia, &QLineEdit::editingFinished, this, [this] {
        const QString via = m_mas->Active() ? m_mas->FieldByName(c("Via")).AsString() : QString();
        // An empty street type is accepted; anything else has to be a known one, or the focus
        // returns to the field. The value is not erased.
        if (!via.isEmpty() && !EsTipoVia(via)) {
            ui::info(QStringLiteral("Via incorrecta."), this);
            EditVia->setFocus();
        }
    });

    // "&Saldo"
    auto *saldo = new QWidget;
    auto *sv = new QVBoxLayout(saldo);
    // Twelve months and a closing row with the year's totals.
    TablaSaldos = new QTableWidget(13, 3);
    TablaSaldos->setHorizontalHeaderLabels(
        {QStringLiteral("Debe"), QStringLiteral("Haber"), QStringLiteral("Saldo")});
    QStringList meses;
    const QLocale es(QLocale::Spanish, QLocale::Spain);
    for (int m = 1; m <= 12; ++m) {
        QString n = es.standaloneMonthName(m);
        // Spanish month names are written in lower case, so the first letter is raised for the
        // heading.
        n[0] = n[0].toUpper();
        meses << n;
    }
    TablaSaldos->setVerticalHeaderLabels(meses + QStringList{QStringLiteral("Saldo")});
    TablaSaldos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TablaSaldos->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    sv->addWidget(TablaSaldos, 1);
    CheckAcumulado = new QCheckBox(QStringLiteral("Acumulado"));
    sv->addWidget(CheckAcumulado);
    connect(CheckAcumulado, &QCheckBox::toggled, this, [this] { refresca(); });
    Paginas->addTab(saldo, QStringLiteral("&Saldo"));

    // "&Gráfico"
    Grafico = new QChart;
    // Each series is born with twelve points at zero, since refresca replaces points and does not
    // add them. The chart owns the series from addSeries on.
    auto serie = [&](const QString &n, const QColor &col) {
        auto *s = new QLineSeries;
        s->setName(n);
        s->setColor(col);
        s->setPointsVisible(true);
        s->setMarkerSize(6);
        s->setPointLabelsVisible(false);
        for (int i = 0; i < 12; ++i)
            s->append(i, 0);
        Grafico->addSeries(s);
        return s;
    };
    SerieDebe = serie(QStringLiteral("Debe"), QColor(128, 0, 0));
    SerieHaber = serie(QStringLiteral("Haber"), QColor(0, 128, 0));
    SerieSaldo = serie(QStringLiteral("Saldo"), QColor(0, 0, 139));
    // A category's value marks where its label goes, so month m sits at m - 1, over its point:
    // January at 0 and December at 11. The range adds half a month on each side.
    auto *ejeX = new QCategoryAxis;
    for (int m = 1; m <= 12; ++m)
        ejeX->append(es.monthName(m, QLocale::ShortFormat), m - 1);
    ejeX->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    ejeX->setRange(-0.5, 11.5);
    auto *ejeY = new QValueAxis;
    ejeY->setLabelFormat(QStringLiteral("%.0f"));
    // The axes have to belong to the chart before a series can be attached to them.
    Grafico->addAxis(ejeX, Qt::AlignBottom);
    Grafico->addAxis(ejeY, Qt::AlignLeft);
    for (QLineSeries *s : {SerieDebe, SerieHaber, SerieSaldo}) {
        s->attachAxis(ejeX);
        s->attachAxis(ejeY);
    }
    Grafico->legend()->setAlignment(Qt::AlignBottom);
    auto *vista = new QChartView(Grafico);
    vista->setRenderHint(QPainter::Antialiasing);
    Paginas->addTab(vista, QStringLiteral("&Gráfico"));

    // "&Lista"
    auto *lista = new QWidget;
    auto *lv = new QVBoxLayout(lista);
    GridLista = new ui::DBGrid(m_ds);
    GridLista->setColumns({{c("Cuenta"), QStringLiteral("Subcuenta"), 110},
                           {c("Titulo"), QStringLiteral("Título"), 360},
                           {c("Nif"), QStringLiteral("Nif o Cif"), 100},
                           {c("ST"), QStringLiteral("Saldo"), 120}});
    lv->addWidget(GridLista, 1);
    auto *rango = new QHBoxLayout;
    rango->addWidget(new QLabel(QStringLiteral("Subcuenta")));
    ComboDesde = new QComboBox;
    ComboHasta = new QComboBox;
    for (QComboBox *cb : {ComboDesde, ComboHasta}) {
        cb->setEditable(true);
        cb->setMaxVisibleItems(16);
        // Room for the longest "code  title" of the chart.
        cb->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        cb->installEventFilter(this);
        rango->addWidget(cb, 1);
    }
    BotonAplicar = new QPushButton(QStringLiteral("Aplicar Filtro"));
    BotonQuitar = new QPushButton(QStringLiteral("Quitar Filtro"));
    BotonQuitar->setEnabled(false);
    rango->addWidget(BotonAplicar);
    rango->addWidget(BotonQuitar);
    lv->addLayout(rango);
    Paginas->addTab(lista, QStringLiteral("&Lista"));
    // If the text is still that of the selected item, its code comes from the data. Once the user
    // has typed over it, the first word counts: "4301 x" gives 4301.
    auto codigo = [](QComboBox *cb) {
        return cb->currentIndex() >= 0 && cb->itemText(cb->currentIndex()) == cb->currentText()
                   ? cb->currentData().toString()
                   : cb->currentText().section(QLatin1Char(' '), 0, 0).trimmed();
    };
    connect(BotonAplicar, &QPushButton::clicked, this, [this, codigo] {
        ui::guarded(this, [&] { AplicarFiltro(codigo(ComboDesde), codigo(ComboHasta)); });
    });
    connect(BotonQuitar, &QPushButton::clicked, this,
            [this] { ui::guarded(this, [this] { QuitarFiltro(); }); });
    connect(Paginas, &QTabWidget::currentChanged, this, [this](int i) {
        // Leaving the data sheet settles pending changes. Going back to page 0 fires this signal
        // again, but with i = 0 it does not ask twice.
        if (i > 0 && !PreguntaGuardar())
            Paginas->setCurrentIndex(0);
        // Page 3 is the list, by the order of the addTab calls. Filling the ranges on entry picks
        // up sub-accounts added since the last visit.
        if (i == 3)
            llenaRangos();
    });
    v->addWidget(Paginas, 1);

    v->addLayout(BarraBotones(QStringLiteral("90200"), QStringLiteral("SubCuenta archivada.")));
    BotonOpciones->setVisible(false);
    Barra->focoAlCancelar = BotonArchivar;
    // Entering or leaving insert mode changes whether the code can be typed, which refresca
    // decides.
    connect(m_ds, &db::DataSource::stateChanged, this, [this] { refresca(); });
}

bool TFormSubCuenta::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (enter && o == EditVia) {
            const QString via = SeleccionaTipoVia(this);
            // An empty answer means nothing was chosen, and the row is not put into edit mode for
            // it.
            if (!via.isEmpty())
                ui::guarded(this, [&] {
                    // A field can be written only in edit or insert state. Edit may throw when
                    // right 2 is missing, hence ui::guarded.
                    if (!m_mas->Editing())
                        m_mas->Edit();
                    m_mas->FieldByName(c("Via")).SetAsString(via);
                });
            // Reporting the key as handled keeps Enter from doing its normal work in the control
            // as well.
            return true;
        }
        if (o == ComboPoblacion && enter && k->modifiers() == Qt::NoModifier) {
            const int p = SeleccionaPoblacion(m_mas->FieldByName(c("Poblacion")).AsInteger());
            if (p != 0)
                ui::guarded(this, [&] {
                    if (!m_mas->Editing())
                        m_mas->Edit();
                    m_mas->FieldByName(c("Poblacion")).SetAsInteger(p);
                    // The value was set on the field and not through the combo box, so the box is
                    // told to load it.
                    ComboPoblacion->recarga();
                });
            return true;
        }
        // Escape clears the town by storing 0 and does not reach the window as a cancel key.
        if (o == ComboPoblacion && k->key() == Qt::Key_Escape) {
            ui::guarded(this, [&] {
                if (!m_mas->Editing())
                    m_mas->Edit();
                m_mas->FieldByName(c("Poblacion")).SetAsInteger(0);
                ComboPoblacion->recarga();
            });
            return true;
        }
        if ((o == ComboDesde || o == ComboHasta) && enter) {
            auto *cb = static_cast<QComboBox *>(o);
            QString elegida;
            // The search starts from the code alone, the part before the first space of "code
            // title".
            SeleccionaSubCuenta(cb->currentText().section(QLatin1Char(' '), 0, 0), elegida);
            if (!elegida.isEmpty()) {
                cb->setCurrentIndex(cb->findData(elegida));
                // The chosen sub-account may be missing from the loaded list, for example if it is
                // newer; its code is then written as text, which the filter understands too.
                if (cb->currentIndex() < 0)
                    cb->setEditText(elegida);
            }
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void TFormSubCuenta::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Qt sends this event again after hiding and showing the window; the user's place and filter
    // must survive that.
    if (m_mostrada)
        return;
    m_mostrada = true;
    ui::guarded(this, [this] {
        // Read before a possible Nuevo, since a new row takes its default town from these options.
        LeeOpciones();
        m_mas->SetFilter(QStringLiteral("Aux"));
        m_mas->SetFiltered(true);
        // A saved order outside the four known ones leaves the box as it is.
        if (m_opciones.Orden >= 0 && m_opciones.Orden <= 3)
            Barra->ComboOrden->setCurrentIndex(m_opciones.Orden);
        // With no sub-accounts yet, the window goes straight to a new one if the user may add
        // them.
        if (m_mas->IsEmpty()) {
            if (TienePermiso(kArea, 1))
                Nuevo();
        } else {
            m_mas->First();
        }
        Paginas->setCurrentIndex(0);
        refresca();
        EditTitulo->setFocus();
    });
}

TFormSubCuenta *VentanaSubcuentas()
{
    // Without a main window there is nowhere to open it, so callers must be ready for null.
    if (!AnfitrionActual())
        return nullptr;
    return AnfitrionActual()->AbreUnica(FormSubCuenta, [] { return new TFormSubCuenta; });
}

namespace {
// Ties the menu action to the window while static objects are built, so the main window need not
// know this class.
RegistroAccion regAccion("ActionConSubcuenta", [](TAnfitrion &) { VentanaSubcuentas(); });
} // namespace
