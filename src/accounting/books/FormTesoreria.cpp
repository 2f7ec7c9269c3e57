/*
 * Shows the movements of one treasury sub-account for a range of dates, and enters, changes,
 * deletes and prints them. CargaTesoreria reads the lines from set A, and from set B when there is
 * one, into the private table tesore, which feeds both the grid and the report. A movement is
 * edited in a one-row private table, TesAsi, and Archiva hands it to DCnt for posting. DCnt's
 * changes stay pending until ConfirmaApuntes or CancelaApuntes is called. After an edit or a
 * deletion the window loads everything again, so the grid and the totals come from the books and
 * not from the form.
 */
#include "accounting/books/FormTesoreria.h"

#include "accounting/books/CntEnviar.h"
#include "accounting/books/FiltrosContables.h"
#include "accounting/books/Mayor.h"
#include "accounting/core/DCnt.h"
#include "accounting/core/FormAsiento.h"
#include "accounting/core/ImprimirContable.h"
#include "accounting/core/Subcuentas.h"
#include "core/Acciones.h"
#include "core/Anfitrion.h"
#include "core/Ayuda.h"
#include "core/Configuracion.h"
#include "core/Ejercicio.h"
#include "core/FormatoMoneda.h"
#include "core/Moneda.h"
#include "core/Permisos.h"
#include "platform/db/Catalog.h"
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
#include "platform/ui/MdiHelpers.h"
#include "platform/ui/Modal.h"
#include "ui/Selecciona.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

// The pointer goes back to null by itself when the window is destroyed, which happens on close
// because of WA_DeleteOnClose.
QPointer<TFormTesoreria> FormTesoreria;

namespace {

// Area passed to Autorizado, together with the operation: 1 in Nuevo, 2 in Modificar, 3 in
// Eliminar and 4 in Imprimir.
constexpr int kArea = 80;

// Reads its argument as Latin-1, so it suits plain ASCII names. Accented literals in a UTF-8
// source go through QStringLiteral or fromUtf8 instead, or they would come out garbled.
QString c(const char *s)
{
    return QString::fromLatin1(s);
}

// The lines of the treasury sub-account of a load.
const db::CatalogRegistration regTesore([] {
    // Asiento is the entry number shown to the user, while CodAst is the internal code of the
    // entry (Asi.Codigo) used to find, change or delete it. D and H are kept in euros.
    db::TableDef t;
    t.name = QStringLiteral("tesore");
    t.scope = db::Scope::Private;
    t.col("Codigo", db::FieldType::AutoInc)
        .col("CodAst", db::FieldType::Integer)
        .col("Asiento", db::FieldType::Integer)
        .col("AB", db::FieldType::String, 1)
        .col("Tipo", db::FieldType::String, 1)
        .col("Fecha", db::FieldType::Date)
        .col("Concepto", db::FieldType::String, 50)
        .col("D", db::FieldType::Currency)
        .col("H", db::FieldType::Currency)
        .col("Doc", db::FieldType::String, 12)
        .col("TD", db::FieldType::String, 3)
        .col("ND", db::FieldType::Integer);
    t.key({"Codigo"});
    // Codigo is numbered as the rows are inserted, so lines of the same date keep their load
    // order, with those of set A before those of set B.
    t.index("Fecha", {"Fecha", "Codigo"});
    return t;
});

// The movement being entered or changed.
const db::CatalogRegistration regTesAsi([] {
    // Codigo is a plain integer here and not a counter: it holds the code of the entry being
    // changed, or 0 for a new movement.
    db::TableDef t;
    t.name = QStringLiteral("TesAsi");
    t.scope = db::Scope::Private;
    t.col("Codigo", db::FieldType::Integer)
        .col("AB", db::FieldType::String, 1, true)
        .col("Fecha", db::FieldType::Date, 0, true)
        .col("Cuenta", db::FieldType::String, 12, true)
        .col("Concepto", db::FieldType::String, 50, true)
        .col("GI", db::FieldType::String, 1, true)
        .col("Importe", db::FieldType::Currency, 0, true)
        .col("Doc", db::FieldType::String, 12);
    t.key({"Codigo"});
    return t;
});

// An invalid date gives an empty text, so a period without a lower limit is shown with nothing
// before the hyphen.
QString fecha(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// The data database, where the sets of books are listed.
db::Database *datos()
{
    // Uses the database DCnt already holds while the accounting module is open, and otherwise
    // looks it up by name. The result is a borrowed pointer that the caller must not delete.
    if (DCnt)
        return &DCnt->BaseDatos();
    return db::Database::byName(QStringLiteral("DBSEG"));
}

const QString kSoloA = QStringLiteral("Los movimientos de tesorería sólo se contabilizan en el "
                                      "libro A.");

} // namespace

// Refills tesore with the lines of a sub-account and returns two pairs of totals in euros: those
// of the lines within the dates, and those of the account's twelve monthly sums, which ignore the
// dates. An invalid date leaves that end of the period open, and a null b loads set A alone.
TTotalesTesoreria CargaTesoreria(db::Database &a, db::Database *b, db::Database &tmp,
                                 const QString &cuenta, const QDate &desde, const QDate &hasta)
{
    // Each amount is converted before it is added, and only the final sums go back to euros, so
    // the totals agree with a column of amounts seen in the working currency.
    Money pd, ph, cd, ch; // in the working currency
    std::vector<QVariantList> filas;
    // Runs once for each set of books and adds to the same totals and the same list, so the period
    // and account figures cover A and B together.
    auto carga = [&](db::Database &libros, bool esA) {
        // In the line table, l.Asiento is the code of the entry header and a.Asiento its visible
        // number. The two have the same column name, so the values are read by position below.
        QString sql = QStringLiteral("SELECT l.Asiento, a.Asiento, a.Tipo, a.TD, a.ND, l.Fecha, "
                                     "l.Concepto, l.D, l.H FROM Asiento l, Asi a WHERE a.Codigo "
                                     "= l.Asiento AND l.Cuenta = :c");
        db::Params p = {{QStringLiteral(":c"), cuenta}};
        if (desde.isValid()) {
            sql += QStringLiteral(" AND l.Fecha >= :d");
            p.append({QStringLiteral(":d"), desde});
        }
        if (hasta.isValid()) {
            sql += QStringLiteral(" AND l.Fecha <= :h");
            p.append({QStringLiteral(":h"), hasta});
        }
        for (const auto &f : libros.select(sql, p).rows) {
            const Money d = Money::fromDouble(f.value(7).toDouble());
            const Money h = Money::fromDouble(f.value(8).toDouble());
            pd += EurosAMoneda(d);
            ph += EurosAMoneda(h);
            const QString td = f.value(3).toString();
            // The order must match the column list of the INSERT further down. Lines of set B
            // carry no document, type or number, and in set A TD and ND stay null when the entry
            // has no document type. With TD "F" and ND 12, Doc becomes "F/12".
            filas.push_back(
                {f.value(0), f.value(1), esA ? c("A") : c("B"), f.value(2), f.value(5), f.value(6),
                 QVariant::fromValue(d), QVariant::fromValue(h),
                 esA ? QVariant(td + QLatin1Char('/') + f.value(4).toString()) : QVariant(),
                 esA && !td.isEmpty() ? QVariant(td) : QVariant(),
                 esA && !td.isEmpty() ? f.value(4) : QVariant()});
        }
        // Builds the list D1,H1,D2,H2 up to D12,H12, so the debit of month index m is at position
        // 2m and its credit at 2m+1: January at 0 and 1, December at 22 and 23.
        QStringList sumas;
        for (int m = 1; m <= 12; ++m)
            sumas << QStringLiteral("D%1").arg(m) << QStringLiteral("H%1").arg(m);
        const db::ResultSet rs = libros.select(
            QStringLiteral("SELECT %1 FROM Cuenta WHERE Cuenta = :c").arg(sumas.join(c(","))),
            {{QStringLiteral(":c"), cuenta}});
        // An account that is not in this set's chart gives no row and simply adds nothing.
        if (!rs.rows.isEmpty())
            for (int m = 0; m < 12; ++m) {
                cd += EurosAMoneda(Money::fromDouble(rs.rows.first().value(2 * m).toDouble()));
                ch += EurosAMoneda(Money::fromDouble(rs.rows.first().value(2 * m + 1).toDouble()));
            }
    };
    carga(a, true);
    if (b)
        carga(*b, false);
    // All the reading is done by now, so a query that fails above leaves the earlier contents of
    // tesore as they were.
    AseguraTablaPrivada(tmp, c("tesore"));
    // The deletion and the inserts form one transaction, so the table is not left committed half
    // filled.
    db::Transaction t(tmp);
    tmp.exec(QStringLiteral("DELETE FROM tesore"));
    for (const QVariantList &f : filas) {
        db::Params p;
        // The parameters have no name and are bound by position to the eleven question marks.
        for (const QVariant &v : f)
            p.append({QString(), v});
        tmp.exec(QStringLiteral("INSERT INTO tesore (CodAst, Asiento, AB, Tipo, Fecha, Concepto, "
                                "D, H, Doc, TD, ND) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 p);
    }
    t.commit();
    return {MonedaAEuros(pd), MonedaAEuros(ph), MonedaAEuros(cd), MonedaAEuros(ch)};
}

// ---- selection --------------------------------------------------------------------------

TFormTesSeleccion::TFormTesSeleccion(db::Database &libros, QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Tesorería"));
    auto *g = new QGridLayout(this);
    ComboCuenta = ComboSubcuentas(libros, {}, QStringLiteral("57"));
    ComboCuenta->setMaxVisibleItems(16);
    if (ComboCuenta->count() > 1)
        ComboCuenta->setCurrentIndex(1);
    // In this mask the day and month digits are required, while those of the year may be left
    // blank, so the text still has to be parsed when it is read.
    auto fechaEdit = [] {
        auto *e = new QLineEdit;
        e->setInputMask(QStringLiteral("99/99/0000;_"));
        e->setText(fecha(QDate::currentDate()));
        return e;
    };
    EditDesde = fechaEdit();
    EditHasta = fechaEdit();
    g->addWidget(new QLabel(QStringLiteral("Subcuenta")), 0, 0);
    g->addWidget(ComboCuenta, 0, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Fecha")), 1, 0);
    g->addWidget(EditDesde, 1, 1);
    g->addWidget(EditHasta, 1, 2);
    auto *b = new QHBoxLayout;
    auto *cierra = new QPushButton(QStringLiteral("&Cerrar"));
    auto *acepta = new QPushButton(QStringLiteral("&Acept."));
    auto *ayuda = new QPushButton(QStringLiteral("A&yud."));
    b->addStretch();
    b->addWidget(cierra);
    b->addWidget(acepta);
    b->addWidget(ayuda);
    g->addLayout(b, 2, 0, 1, 3);
    connect(acepta, &QPushButton::clicked, this, &QDialog::accept);
    connect(cierra, &QPushButton::clicked, this, &QDialog::reject);
    connect(ayuda, &QPushButton::clicked, this,
            [this] { AbreAyuda(this, QStringLiteral("90560")); });
}

QString TFormTesSeleccion::Cuenta() const
{
    return CuentaElegida(ComboCuenta);
}

// Text that is not a date gives an invalid QDate, which CargaTesoreria takes as no lower limit.
QDate TFormTesSeleccion::Desde() const
{
    QDate d;
    return sys::parseDate(EditDesde->text().trimmed(), &d) ? d : QDate();
}

QDate TFormTesSeleccion::Hasta() const
{
    QDate d;
    return sys::parseDate(EditHasta->text().trimmed(), &d) ? d : QDate(1899, 12, 30);
}

// ---- movement ---------------------------------------------------------------------------

TFormTesAsiento::TFormTesAsiento(db::Database &a, db::Database *b, const QString &tesoreria,
                                 QWidget *owner)
    : QDialog(owner), m_a(a), m_b(b), m_tmp(BasePrivada()), m_tesoreria(tesoreria)
{
    setWindowTitle(QStringLiteral("Tesorería"));
    // The table is created if needed and emptied before it is opened, so a row left behind by an
    // earlier form cannot show up in this one.
    AseguraTablaPrivada(m_tmp, c("TesAsi"));
    m_tmp.exec(QStringLiteral("DELETE FROM TesAsi"));
    m_buf = std::make_unique<db::Table>(&m_tmp, c("TesAsi"));
    m_buf->SetLockRecords(false);
    m_ds = new db::DataSource(m_buf.get(), this);
    // Typed accounts are completed to the sub-account level and must exist in the chart of set A.
    // The exception is thrown before the field is set, so the former value stays. An empty text is
    // let through, which allows the field to be cleared.
    m_buf->FieldByName(c("Cuenta")).OnSetText = [this](db::Field &f, const QString &t) {
        const QString v = CompletaSubcuenta(t.trimmed(), NivelSubcuentas());
        if (!v.isEmpty() && !ExisteCuenta(m_a, v))
            throw db::Error(QStringLiteral("Subcuenta ") + v + QStringLiteral(" no existe."));
        f.SetAsString(v);
    };
    m_buf->Open();
    auto *g = new QGridLayout(this);
    LabelTitulo = new QLabel;
    auto *cuenta = new ui::DBEdit(m_ds, c("Cuenta"));
    SubCuentaConEnter(cuenta);
    g->addWidget(new QLabel(QStringLiteral("Subcuenta")), 0, 0);
    g->addWidget(cuenta, 0, 1);
    g->addWidget(LabelTitulo, 0, 2, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Concepto")), 1, 0);
    g->addWidget(new ui::DBEdit(m_ds, c("Concepto")), 1, 1, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("Importe")), 2, 0);
    g->addWidget(new ui::DBEdit(m_ds, c("Importe")), 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Documento")), 2, 2);
    g->addWidget(new ui::DBEdit(m_ds, c("Doc")), 2, 3, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Fecha")), 3, 0);
    g->addWidget(new ui::DBDateEdit(m_ds, c("Fecha")), 3, 1);
    ComboAB = new ui::DBComboBox(m_ds, c("AB"));
    ComboAB->setItems({c("A"), c("B")});
    ComboAB->setToolTip(QStringLiteral("(A) Contabilizar en A y (B) Contabilizar en B"));
    auto *gi = new ui::DBComboBox(m_ds, c("GI"));
    gi->setItems({c("G"), c("I")});
    gi->setToolTip(QStringLiteral("(G) Gasto e (I) Ingreso"));
    g->addWidget(new QLabel(QStringLiteral("A o B")), 3, 2);
    g->addWidget(ComboAB, 3, 3);
    g->addWidget(new QLabel(QStringLiteral("G o I")), 4, 2);
    g->addWidget(gi, 4, 3);
    auto *bar = new QHBoxLayout;
    auto *cierra = new QPushButton(QStringLiteral("&Cerrar"));
    auto *archiva = new QPushButton(QStringLiteral("&Arch."));
    archiva->setToolTip(QStringLiteral("Archivar"));
    auto *ayuda = new QPushButton(QStringLiteral("A&yud."));
    bar->addStretch();
    bar->addWidget(cierra);
    bar->addWidget(archiva);
    bar->addWidget(ayuda);
    g->addLayout(bar, 5, 0, 1, 5);
    // The title follows the account as fields change, and it is looked up in set A, the same chart
    // used to validate the account.
    connect(m_ds, &db::DataSource::fieldChanged, this, [this] {
        LabelTitulo->setText(TituloCuenta(m_a, m_buf->FieldByName(c("Cuenta")).AsString()));
    });
    connect(cierra, &QPushButton::clicked, this, &QDialog::reject);
    // hecho stays false both when Archiva refuses and when it throws, so the dialog remains open
    // with what was typed and closes only after a confirmed posting.
    connect(archiva, &QPushButton::clicked, this, [this] {
        bool hecho = false;
        ui::guarded(this, [&] { hecho = Archiva(); });
        if (hecho)
            accept();
    });
    connect(ayuda, &QPushButton::clicked, this,
            [this] { AbreAyuda(this, QStringLiteral("90560")); });
}

TFormTesAsiento::~TFormTesAsiento()
{
    // The buffer is closed before its rows are deleted. A failure of the deletion is swallowed
    // because an exception must not leave a destructor, and the next form empties the table
    // anyway.
    m_buf->Close();
    try {
        m_tmp.exec(QStringLiteral("DELETE FROM TesAsi"));
    } catch (...) {
    }
}

// Writes the buffered row, checks it and has DCnt post it. Returns true only once the posting is
// confirmed; a refusal returns false and other problems are thrown as db::Error.
bool TFormTesAsiento::Archiva()
{
    db::Table &t = *m_buf;
    // The fields are read from the table below, so an edit still in progress has to be written
    // first.
    if (t.Editing())
        t.Post();
    auto f = [&](const char *n) -> db::Field & { return t.FieldByName(c(n)); };
    const QString ab = f("AB").AsString();
    if (ab != QLatin1String("A")) {
        // The posting module writes set A only: said, not left open in silence.
        ui::error(kSoloA, this);
        return false;
    }
    if (!DCnt)
        throw db::Error(QStringLiteral("La contabilidad no está abierta."));
    const QString cuenta = f("Cuenta").AsString();
    // The account is copied only when set B exists and lacks it while set A has it. That last
    // check also guarantees a row for rs.rows.first().
    if (m_b && !ExisteCuenta(*m_b, cuenta) && ExisteCuenta(m_a, cuenta)) {
        // The counterpart also in set B's chart, with its party data.
        const QString campos =
            QStringLiteral("Cuenta, Titulo, Nif, Via, Direccion, Postal, Poblacion, Provincia, "
                           "Telefono1, Telefono2, Fax, Persona");
        const db::ResultSet rs =
            m_a.select(QStringLiteral("SELECT %1 FROM Cuenta WHERE Cuenta = :c").arg(campos),
                       {{QStringLiteral(":c"), cuenta}});
        db::Params p;
        // The values follow the order of campos: twelve columns for twelve question marks, with
        // Aux fixed at 1. A column added to campos needs another question mark.
        for (const QVariant &v : rs.rows.first())
            p.append({QString(), v});
        m_b->exec(QStringLiteral("INSERT INTO Cuenta (%1, Aux) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                                 "?, ?, ?, ?, 1)")
                      .arg(campos),
                  p);
    }
    // ContabilizaTesoreria returns true when the posting must be dropped, which is the reverse of
    // what Archiva returns. The code is positive when an existing entry is changed, while the 0 of
    // a new movement is passed as -1.
    if (DCnt->ContabilizaTesoreria(
            m_tesoreria, cuenta, f("Fecha").AsDate(), f("Concepto").AsString(), f("GI").AsString(),
            f("Doc").AsString(), f("Importe").AsMoney(),
            f("Codigo").AsInteger() > 0 ? f("Codigo").AsInteger() : -1, ab)) {
        DCnt->CancelaApuntes();
        return false;
    }
    DCnt->ConfirmaApuntes();
    return true;
}

// ---- report -----------------------------------------------------------------------------

TQRTes::TQRTes(db::Database &tmp, const QString &seleccion, const QStringList &totales)
{
    name = c("TQRTes");
    title = QStringLiteral("Tesorería");
    description = {QStringLiteral("Listado")};
    printIfEmpty = false;
    auto &filas = createClientDataSet();
    filas.setFields(
        {c("AB"), c("Asiento"), c("Tipo"), c("Fecha"), c("Concepto"), c("D"), c("H"), c("Doc")});
    // Same order as the grid: by date, then by load order.
    for (const auto &f :
         tmp.select(QStringLiteral("SELECT AB, Asiento, Tipo, Fecha, Concepto, D, H, Doc FROM "
                                   "tesore ORDER BY Fecha, Codigo"))
             .rows)
        filas.addRow({f.value(0), f.value(1), f.value(2), fecha(f.value(3).toDate()), f.value(4),
                      FormateaImporte(Money::fromDouble(f.value(5).toDouble())),
                      FormateaImporte(Money::fromDouble(f.value(6).toDouble())), f.value(7)});
    report::Band &t = CabeceraInformeContable(*this, 26, QStringLiteral("Tesorería"), 70, 50,
                                              seleccion, c("QRLabelSel"));
    // Position, width, heading, field and right alignment of each column. The last one ends at 170
    // + 20 = 190, the length of the horizontal lines.
    const struct
    {
        double x, w;
        const char *t, *campo;
        bool derecha;
    } cols[] = {{0, 10, "A o B", "AB", false},           {11, 18, "Asiento Nº", "Asiento", true},
                {30, 8, "Tipo", "Tipo", false},          {39, 18, "Fecha", "Fecha", false},
                {58, 64, "Concepto", "Concepto", false}, {123, 22, "Debe", "D", true},
                {146, 22, "Haber", "H", true},           {170, 20, "Documento", "Doc", false}};
    report::Band &d = addBand(report::BandType::Detail, 4.5, c("DetailBand"));
    for (const auto &col : cols) {
        // The heading goes into the page header and the value into the detail band with the same x
        // and width, which keeps them aligned. Headings are read as UTF-8 because of the "º". They
        // end at 19 + 5 = 24, just above the line at 25 and within the header's 26.
        report::Element &e = t.label(col.x, 19, col.w, 5, QString::fromUtf8(col.t)).bold();
        report::Element &v = d.field(col.x, 0, col.w, 4.5, c(col.campo));
        if (col.derecha) {
            e.right();
            v.right();
        }
    }
    t.hline(0, 25, 190);
    report::Band &s = addBand(report::BandType::Summary, 24, c("SummaryBand"));
    s.box(60, 2, 130, 20);
    s.label(62, 3, 30, 5, QStringLiteral("Período")).bold();
    s.label(62, 13, 30, 5, QStringLiteral("Subcuenta")).bold();
    const char *rot[] = {"Debe", "Haber", "Saldo"};
    // The columns start at 95, 127 and 159, so the last ends at 189, inside the box that ends at
    // 60 + 130 = 190. Texts 0 to 2 go in the period row and 3 to 5 in the account row.
    for (int i = 0; i < 3; ++i) {
        s.label(95 + i * 32, 3, 30, 4, QString::fromLatin1(rot[i])).bold().right().size(7);
        s.label(95 + i * 32, 7, 30, 5, totales.value(i)).right();
        s.label(95 + i * 32, 13, 30, 4, QString::fromLatin1(rot[i])).bold().right().size(7);
        s.label(95 + i * 32, 17, 30, 5, totales.value(3 + i)).right();
    }
    report::Band &pf = addBand(report::BandType::PageFooter, 3, c("PageFooterBand"));
    pf.hline(0, 0.5, 190);
}

// ---- window -----------------------------------------------------------------------------

TFormTesoreria::TFormTesoreria(QWidget *owner)
    : QWidget(owner), m_a(*db::Database::byName(QStringLiteral("DBEMP"))), m_tmp(BasePrivada())
{
    setObjectName(QStringLiteral("FormTesoreria"));
    setWindowTitle(QStringLiteral("Tesorería"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Set B of the working year, when the year has one.
    if (db::Database *seg = datos();
        seg && seg->scalar(QStringLiteral("SELECT COUNT(*) FROM Empresa WHERE Codigo = :c"),
                           {{QStringLiteral(":c"), CodigoEjercicio(EjercicioActual, true)}})
                       .toInt() > 0) {
        // m_b stays null when the year is not listed with a set B, and then the loads and the edit
        // form work with set A alone.
        m_b = std::make_unique<db::Database>(QStringLiteral("DBTESB"));
        m_b->open(UbicacionEjercicio(seg->location(), EjercicioActual, true));
    }
    AseguraTablaPrivada(m_tmp, c("tesore"));
    // Clears the lines of an earlier window. Nothing is loaded here: the first load waits for
    // showEvent, with the account and dates set below.
    m_tmp.exec(QStringLiteral("DELETE FROM tesore"));
    m_tes = std::make_unique<db::Table>(&m_tmp, c("tesore"));
    m_tes->SetIndexFieldNames(c("Fecha;Codigo"));
    m_tes->SetLockRecords(false);
    m_ds = new db::DataSource(m_tes.get(), this);
    m_cuenta = CuentaTesCaj;
    m_desde = m_hasta = QDate::currentDate();

    auto *v = new QVBoxLayout(this);
    Grid = new ui::DBGrid(m_ds);
    Grid->setColumns({{c("AB"), QStringLiteral("A o B"), 45},
                      {c("Asiento"), QStringLiteral("Asiento"), 70},
                      {c("Tipo"), QStringLiteral("T"), 30},
                      {c("Fecha"), QStringLiteral("Fecha"), 90},
                      {c("Concepto"), QStringLiteral("Concepto"), 380},
                      {c("D"), QStringLiteral("Debe"), 110},
                      {c("H"), QStringLiteral("Haber"), 110}});
    v->addWidget(Grid, 1);
    auto *g = new QGridLayout;
    const char *titulos[] = {"Debe", "Haber", "Saldo"};
    for (int i = 0; i < 3; ++i)
        g->addWidget(new QLabel(QString::fromLatin1(titulos[i])), 0, 1 + i, Qt::AlignRight);
    LabelPeriodo = new QLabel(QStringLiteral("Período"));
    LabelCuenta = new QLabel(QStringLiteral("Subcuenta"));
    g->addWidget(LabelPeriodo, 1, 0);
    g->addWidget(LabelCuenta, 2, 0);
    // Fills two rows of three in the order of TextosTotales. For example, i = 4 falls on row 2,
    // column 2: the account's credit.
    for (int i = 0; i < 6; ++i) {
        LabelTotal[i] = new QLabel;
        LabelTotal[i]->setFrameShape(QFrame::StyledPanel);
        LabelTotal[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        LabelTotal[i]->setMinimumWidth(120);
        g->addWidget(LabelTotal[i], 1 + i / 3, 1 + i % 3);
    }
    g->setColumnStretch(0, 1);
    v->addLayout(g);
    auto *bar = new QHBoxLayout;
    // Every button runs its action through ui::guarded, so an error thrown by it is handled there
    // and does not escape into Qt's event loop. The action is copied into the connection because f
    // is gone once boton returns.
    auto boton = [&](const char *t, const char *pista, std::function<void()> f) {
        auto *b = new QPushButton(QString::fromUtf8(t));
        if (*pista)
            b->setToolTip(QString::fromUtf8(pista));
        bar->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, f] { ui::guarded(this, f); });
        return b;
    };
    boton("&Cerrar", "", [this] { ui::closeForm(this); });
    boton("E&xtr.", "Extracto", [this] { Extracto(); });
    boton("&Nuev.", "", [this] { Nuevo(); });
    boton("&Mod.", "Modificar", [this] { Modificar(); });
    boton("&Elimin.", "", [this] { Eliminar(); });
    boton("&Impr.", "Imprimir", [this] { Imprimir(); });
    boton("A&sto", "Asiento", [this] { IrAsiento(); });
    boton("&Ver", "Ver ficha", [this] { Ver(); });
    boton("A&yud.", "Ayuda", [this] { AbreAyuda(this, QStringLiteral("90560")); });
    bar->addStretch();
    v->addLayout(bar);
    // Counts this window among the open accounting windows; the destructor takes it off again.
    if (DCnt)
        ++DCnt->VentanasContables;
    resize(900, 560);
}

TFormTesoreria::~TFormTesoreria()
{
    // The grid is a child widget, destroyed after the members of this class, so it is detached
    // before the table it reads is closed and freed.
    Grid->setDataSource(nullptr);
    m_tes->Close();
    try {
        m_tmp.exec(QStringLiteral("DELETE FROM tesore"));
    } catch (...) {
    }
    if (DCnt)
        --DCnt->VentanasContables;
}

// Only the first showing does the work, since a window can be shown again after being minimised or
// hidden. With the year opened on set B, it gives a notice and closes without loading.
void TFormTesoreria::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (m_mostrada)
        return;
    m_mostrada = true;
    if (DatosEjercicio.LibrosB) {
        ui::info(QStringLiteral("Opción disponible desde ejercicio en <A>"), this);
        // The closing is put off until control is back in the event loop, because the window
        // deletes itself on close and is still handling its show event here.
        QTimer::singleShot(0, this, [this] { ui::closeForm(this); });
        return;
    }
    ui::guarded(this, [this] { Carga(); });
}

void TFormTesoreria::Selecciona(const QString &cuenta, const QDate &desde, const QDate &hasta)
{
    m_cuenta = cuenta;
    m_desde = desde;
    m_hasta = hasta;
    Carga();
}

// Loads with the current account and dates, then brings the table, the labels and the totals up to
// date. The rows are replaced behind m_tes, so it must be refreshed, or opened the first time,
// before it shows them.
void TFormTesoreria::Carga()
{
    m_tot = CargaTesoreria(m_a, m_b.get(), m_tmp, m_cuenta, m_desde, m_hasta);
    if (m_tes->Active())
        m_tes->Refresh();
    else
        m_tes->Open();
    // Applied after opening, on every load, so the amount fields follow the currency in use at
    // that moment.
    AplicaFormatoMoneda(*m_tes);
    LabelPeriodo->setText(fecha(m_desde) + QLatin1Char('-') + fecha(m_hasta));
    LabelCuenta->setText(m_cuenta);
    muestraTotales();
    m_tes->First();
}

// The order is shared with LabelTotal and with the report's totales. Balances are debit minus
// credit, so 100 against 130 gives -30.
QStringList TFormTesoreria::TextosTotales() const
{
    return {FormateaImporte(m_tot.periodoD),
            FormateaImporte(m_tot.periodoH),
            FormateaImporte(m_tot.periodoD - m_tot.periodoH),
            FormateaImporte(m_tot.cuentaD),
            FormateaImporte(m_tot.cuentaH),
            FormateaImporte(m_tot.cuentaD - m_tot.cuentaH)};
}

void TFormTesoreria::muestraTotales()
{
    const QStringList t = TextosTotales();
    for (int i = 0; i < 6; ++i)
        LabelTotal[i]->setText(t.value(i));
}

// Formats the totals again from m_tot without querying the books, so the labels catch up if a key
// has changed how amounts are shown.
void TFormTesoreria::keyReleaseEvent(QKeyEvent *e)
{
    muestraTotales();
    QWidget::keyReleaseEvent(e);
}

void TFormTesoreria::Extracto()
{
    TFormTesSeleccion d(m_a, this);
    if (ui::EjecutaModal(d) != QDialog::Accepted)
        return;
    Selecciona(d.Cuenta(), d.Desde(), d.Hasta());
}

// Prepares the buffer row for a new movement or from the current grid line, runs the form and
// reloads, even if the form was cancelled. The caller checks the permission and, for a change,
// that there is a current line.
void TFormTesoreria::editaMovimiento(bool nuevo)
{
    TFormTesAsiento d(m_a, m_b.get(), m_cuenta, this);
    db::Table &t = d.Buffer();
    t.Append();
    auto f = [&](const char *n) -> db::Field & { return t.FieldByName(c(n)); };
    if (nuevo) {
        f("Codigo").SetAsInteger(0);
        f("AB").SetAsString(c("A"));
        f("Fecha").SetAsDate(QDate::currentDate());
        f("GI").SetAsString(c("G"));
    } else {
        const int codAst = m_tes->FieldByName(c("CodAst")).AsInteger();
        const QString ab = m_tes->FieldByName(c("AB")).AsString();
        // The code of an entry belongs to its own set of books, so the lines are looked up in the
        // set the row came from.
        db::Database &libros = ab == QLatin1String("B") && m_b ? *m_b : m_a;
        const db::ResultSet lineas =
            libros.select(QStringLiteral("SELECT Cuenta FROM Asiento WHERE Asiento = :a ORDER BY "
                                         "Codigo"),
                          {{QStringLiteral(":a"), codAst}});
        // The form holds one counterpart and one amount, so only an entry with exactly two lines
        // fits: the treasury line and the other one.
        if (lineas.rows.size() != 2) {
            ui::error(QStringLiteral("Imposible modificar asiento."), this);
            return;
        }
        QString otra;
        // The counterpart is the line whose account differs from the one on display.
        for (const auto &l : lineas.rows)
            if (l.value(0).toString() != m_cuenta)
                otra = l.value(0).toString();
        const Money debe = m_tes->FieldByName(c("D")).AsMoney();
        f("Codigo").SetAsInteger(codAst);
        f("Fecha").SetAsDate(m_tes->FieldByName(c("Fecha")).AsDate());
        f("AB").SetAsString(ab);
        f("Cuenta").SetAsString(otra);
        f("Concepto").SetAsString(m_tes->FieldByName(c("Concepto")).AsString());
        f("GI").SetAsString(debe.isZero() ? c("G") : c("I"));
        f("Importe").SetAsMoney(debe.isZero() ? m_tes->FieldByName(c("H")).AsMoney() : debe);
        f("Doc").SetAsString(m_tes->FieldByName(c("Doc")).AsString());
        // The set is fixed when changing an entry, because its code is only valid within that set.
        d.ComboAB->setFieldReadOnly(true);
    }
    // When AlEditar is set, it receives the prepared form in place of the modal dialog.
    if (AlEditar)
        AlEditar(d);
    else
        ui::EjecutaModal(d);
    Carga();
}

void TFormTesoreria::Nuevo()
{
    if (!Autorizado(kArea, 1) || m_cuenta.isEmpty())
        return;
    editaMovimiento(true);
}

void TFormTesoreria::Modificar()
{
    if (!Autorizado(kArea, 2) || m_cuenta.isEmpty() || !m_tes->Active() || m_tes->IsEmpty())
        return;
    if (m_tes->FieldByName(c("Tipo")).AsString() != QLatin1String("N")) {
        ui::error(QStringLiteral("Sólo se pueden modificar asientos normales."), this);
        return;
    }
    editaMovimiento(false);
}

// Checks the permission, that there is a line, its type and the user's confirmation before the
// set. The list is loaded again whether or not the entry was deleted.
void TFormTesoreria::Eliminar()
{
    if (!Autorizado(kArea, 3) || !m_tes->Active() || m_tes->IsEmpty())
        return;
    if (m_tes->FieldByName(c("Tipo")).AsString() != QLatin1String("N")) {
        ui::error(QStringLiteral("Sólo se pueden eliminar asientos normales."), this);
        return;
    }
    if (!ui::confirm(QStringLiteral("¿Eliminar movimiento.?"), this))
        return;
    const QString ab = m_tes->FieldByName(c("AB")).AsString();
    if (ab != QLatin1String("A")) {
        ui::error(kSoloA, this);
        return;
    }
    if (!DCnt)
        return;
    try {
        // As in the posting, true means the deletion must be dropped. An exception also cancels,
        // so no changes are left pending in DCnt.
        if (DCnt->EliminaAsientoTesoreria(m_tes->FieldByName(c("CodAst")).AsInteger(), ab,
                                          m_tes->FieldByName(c("Fecha")).AsDate()))
            DCnt->CancelaApuntes();
        else
            DCnt->ConfirmaApuntes();
    } catch (...) {
        DCnt->CancelaApuntes();
    }
    Carga();
}

// Prints the lines loaded in tesore, not a new selection. The heading and the totals are copied
// into the function that builds the report, so they match those lines.
void TFormTesoreria::Imprimir()
{
    if (!Autorizado(kArea, 4) || !m_tes->Active() || m_tes->IsEmpty())
        return;
    const QString sel = m_cuenta + QStringLiteral("   ") + LabelPeriodo->text();
    const QStringList tot = TextosTotales();
    TFormContableImprimir d(this, QStringLiteral("Tesorería · Imprimir"),
                            {QStringLiteral("Listado")}, {},
                            [this, sel, tot](int, int, bool) -> std::unique_ptr<report::Report> {
                                return std::make_unique<TQRTes>(m_tmp, sel, tot);
                            });
    ui::EjecutaModal(d);
}

// Looks the entry up by its internal code, not by the number shown in the grid.
void TFormTesoreria::IrAsiento()
{
    if (!m_tes->Active() || m_tes->IsEmpty()) {
        ui::error(QStringLiteral("No se han encontrado asientos."), this);
        return;
    }
    if (TFormAsiento *a = VentanaAsientos())
        a->LocalizaCodigo(m_tes->FieldByName(c("CodAst")).AsInteger());
}

// Opens the document behind the line from its type and number, which are filled only for lines of
// set A that have a document type.
void TFormTesoreria::Ver()
{
    if (!DCnt || !m_tes->Active() || m_tes->IsEmpty())
        return;
    DCnt->AbreDocumentoOrigen(m_tes->FieldByName(c("TD")).AsString(),
                              m_tes->FieldByName(c("ND")).AsInteger());
}

// Does nothing without a host window. FormTesoreria lets the host tell whether the window is
// already open, and the function is there to create it when it is not.
void VentanaTesoreria()
{
    if (!AnfitrionActual())
        return;
    AnfitrionActual()->AbreUnica(FormTesoreria, [] { return new TFormTesoreria; });
}

namespace {
// Registered while the program's static objects are built, so the action is tied to the window
// without any explicit call.
RegistroAccion regAccion("ActionConTesoreria", [](TAnfitrion &) { VentanaTesoreria(); });
} // namespace
