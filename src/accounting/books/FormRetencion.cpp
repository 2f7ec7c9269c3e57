/*
 * Totals the commissions and withholdings of settled settlements per insurer, provider or
 * sub-agent between two dates, and shows and prints the result. Selecciona checks the dates, runs
 * the query from ConsultaRetencion and adds up its rows; the grid reads that same query through
 * the window's data source. An open query is the one sign that a result exists, and changing the
 * kind or a date closes it, so the figures shown match the selection above them. To print, the
 * dialog asks CopiaFilas for a copy of the rows and builds a TQRRetLis from it, which keeps its
 * own copy.
 */
#include "accounting/books/FormRetencion.h"

#include "core/Acciones.h"
#include "core/Anfitrion.h"
#include "core/Ayuda.h"
#include "core/DApp.h"
#include "core/FormMedidor.h"
#include "core/Moneda.h"
#include "core/Permisos.h"
#include "core/Registros.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/FieldRow.h"
#include "platform/ui/HourglassGuard.h"
#include "platform/ui/Modal.h"
#include "reference/QRCia.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

// Turns null by itself when the window is destroyed, which AbreRetencion relies on to know whether
// one is open.
QPointer<TFormRetencion> FormRetencion;

namespace {

// The permission area checked both to open the window and to print.
constexpr int kArea = 70;

// Names spliced into the SQL text of ConsultaRetencion. They must stay constants of the program,
// since only the dates travel as bound parameters.
struct Parte
{
    const char *cabecera, *campo, *tabla, *nombre, *nif;
};
// The settlements, the party field and the party's table, name and tax number of each kind.
const Parte kPartes[] = {{"CiaLiq", "Cia", "Compania", "Compania", "Cif"},
                         {"ProLiq", "Pro", "Proveedo", "Proveedor", "Nif"},
                         {"SubLiq", "Sub", "Subagent", "Subagente", "Nif"}};

// The enum value is the row index, so kPartes must keep the order of InformeRetencion. Values
// outside it are clamped: -1, the index of a combo without selection, gives row 0, the insurers.
const Parte &parte(InformeRetencion t)
{
    return kPartes[qBound(0, int(t), 2)];
}

// Gives an invalid date when the text does not fit the pattern or the day does not exist, as with
// 31/02/2024; the caller has to test isValid().
QDate leeFecha(const QString &texto)
{
    return QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
}

// An edit that holds no digit is empty.
bool vacia(const QLineEdit *e)
{
    // The mask's slashes remain in the text of an untouched edit, so isEmpty() would not recognise
    // it as blank.
    for (QChar c : e->text())
        if (c.isDigit())
            return false;
    return true;
}

// QString::number writes a point whatever the locale, and the point is then changed to a comma:
// 1234.5 euros print as "1234,500", without thousands separators.
QString suma(Money euros)
{
    return QString::number(euros.toDouble(), 'f', 3).replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

// For the insurers the query reads CiaLiq joined to Compania on p.Codigo = l.Cia, selecting l.Cia,
// p.Compania and p.Cif. Name and tax number are in the GROUP BY because they are selected without
// an aggregate. The caller must bind "desde" and "hasta" before opening it.
QString ConsultaRetencion(InformeRetencion tipo)
{
    const Parte &p = parte(tipo);
    const QString campo = QStringLiteral("l.") + QString::fromLatin1(p.campo);
    const QString nombre = QStringLiteral("p.") + QString::fromLatin1(p.nombre);
    const QString nif = QStringLiteral("p.") + QString::fromLatin1(p.nif);
    // The dates are bound: the settlement date compares as a date in both dialects. The
    // party's name and tax number come with its row, empty when it no longer exists.
    return QStringList{
        QStringLiteral("SELECT %1 As Cod, SUM(l.CIr) As Ret, SUM(l.CCom) As Com, %2 As Nombre, "
                       "%3 As Nif")
            .arg(campo, nombre, nif),
        QStringLiteral("FROM %1 l").arg(QString::fromLatin1(p.cabecera)),
        QStringLiteral("LEFT OUTER JOIN %1 p ON p.Codigo = %2")
            .arg(QString::fromLatin1(p.tabla), campo),
        QStringLiteral("WHERE (l.Sit='T' Or l.Sit='C')"),
        QStringLiteral("AND l.FeLiq>=:desde"),
        QStringLiteral("AND l.FeLiq<=:hasta"),
        QStringLiteral("GROUP BY %1, %2, %3").arg(campo, nombre, nif),
        QStringLiteral("ORDER BY %1").arg(campo)}
        .join(QLatin1Char('\n'));
}

// ---- report -----------------------------------------------------------------------------

TQRRetLis::TQRRetLis(const report::MemoryRowSource &filas, const QString &tipo,
                     const QString &desde, const QString &hasta)
{
    // The rows are copied because the caller's source may be gone before printing: the print
    // dialog passes a local one that ends as soon as the report is built.
    const_cast<report::MemoryRowSource &>(filas).copyRowsTo(m_filas);
    name = QStringLiteral("TQRRetLis");
    title = QStringLiteral("Informe retenciones");
    description = {QStringLiteral("Listado")};
    setDataSet(&m_filas);
    CabeceraInformeCia(*this, QStringLiteral("Informe retenciones ") + tipo);

    report::Band &ch = addBand(report::BandType::ColumnHeader, 7, QStringLiteral("ColumnHeader"));
    report::Band &d = addBand(report::BandType::Detail, 5, QStringLiteral("DetailBand"));
    struct Col
    {
        double x, w;
        const char *titulo, *campo;
        bool derecha;
    };
    // Each column gives its place once for both the heading and the detail field, so they line up.
    // The last one ends at 166 + 24 = 190, the length of the rules.
    static const Col cols[] = {{0, 18, "Código", "Cod", true},
                               {21, 25, "NIF o CIF", "Nif", false},
                               {48, 90, "Nombre", "Nombre", false},
                               {140, 24, "Comisiones", "Com", true},
                               {166, 24, "Retenciones", "Ret", true}};
    for (const Col &c : cols) {
        auto &t = ch.label(c.x, 1, c.w, 5, QString::fromUtf8(c.titulo)).bold();
        auto &f = d.field(c.x, 0, c.w, 5, QString::fromLatin1(c.campo));
        if (c.derecha) {
            t.right();
            f.right();
        }
    }
    ch.hline(0, 6.5, 190);

    // The summary sums the listed euros, printed with three decimals.
    Money com, ret;
    int n = 0;
    // The sums read ComE and RetE, the plain numbers, because Com and Ret already hold text
    // formatted for display.
    for (m_filas.first(); !m_filas.eof(); m_filas.next()) {
        ++n;
        com = com + Money::fromDouble(m_filas.value(QStringLiteral("ComE")).toDouble());
        ret = ret + Money::fromDouble(m_filas.value(QStringLiteral("RetE")).toDouble());
    }
    report::Band &s = addBand(report::BandType::Summary, 20, QStringLiteral("SummaryBand"));
    s.hline(0, 1, 190);
    s.label(100, 3, 40, 5, QStringLiteral("Nº entidades")).bold();
    // The values at 140 fall under the commissions column and the one at 166 under the
    // withholdings column; moving a column in cols means moving these too.
    s.label(140, 3, 24, 5, QString::number(n)).right();
    s.label(100, 8.5, 40, 5, QStringLiteral("Total comisiones")).bold();
    s.label(140, 8.5, 24, 5, suma(com)).right();
    s.label(100, 14, 40, 5, QStringLiteral("Total retenciones")).bold();
    s.label(166, 14, 24, 5, suma(ret)).right();

    report::Band &pf = addBand(report::BandType::PageFooter, 6, QStringLiteral("PageFooterBand"));
    pf.hline(0, 0.5, 190);
    pf.label(0, 1.5, 190, 4, QStringLiteral(" Desde: ") + desde + QStringLiteral(" A: ") + hasta)
        .size(7);
}

// ---- window -----------------------------------------------------------------------------

TFormRetencion::TFormRetencion(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("FormRetencion"));
    setWindowTitle(QStringLiteral("Retenciones"));
    // Closing destroys the window, which in turn clears FormRetencion so that the next opening
    // builds a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(541, 340);
    auto *v = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("Informe de"), this), 0, 0);
    ComboInforme = new QComboBox(this);
    // Selecciona casts the index of this list to InformeRetencion, so the order of the items must
    // be that of the enum.
    ComboInforme->addItems({QStringLiteral("Compañías"), QStringLiteral("Proveedores"),
                            QStringLiteral("Sub/Agentes y cobradores")});
    g->addWidget(ComboInforme, 0, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Fecha"), this), 1, 0);
    for (QLineEdit **e : {&EditDesde, &EditHasta}) {
        *e = new QLineEdit(this);
        (*e)->setInputMask(QStringLiteral("99/99/9999;_"));
        ui::fitToMask(*e);
    }
    g->addWidget(EditDesde, 1, 1);
    g->addWidget(EditHasta, 1, 2);
    g->setColumnStretch(3, 1);
    v->addLayout(g);
    v->addWidget(new QLabel(QStringLiteral("Retenciones"), this));

    // This query is not opened yet. It is created here so that m_q is never null: cierra and
    // Abierto use it without checking.
    m_q =
        std::make_unique<db::Query>(&DApp->Base(), ConsultaRetencion(InformeRetencion::Companias));
    m_ds = new db::DataSource(m_q.get(), this);
    Grid = new ui::DBGrid(m_ds, this);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The tax number is in the query but not in the grid; only the report prints it.
    Grid->setColumns({{"Cod", "Cód.", 60},
                      {"Nombre", "Nombre", 220},
                      {"Com", "Comisiones", 90},
                      {"Ret", "Retenciones", 90}});
    v->addWidget(Grid, 1);

    auto *tot = new QGridLayout;
    // Places the caption in a column and its value in the next one, hence the calls with 0, 2 and
    // 4.
    auto total = [&](int col, const char *t, QLabel *&l) {
        tot->addWidget(new QLabel(QString::fromUtf8(t), this), 0, col);
        l = new QLabel(this);
        l->setFrameShape(QFrame::StyledPanel);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(90);
        tot->addWidget(l, 0, col + 1);
    };
    total(0, "Entidades", LabelEntidades);
    total(2, "Comisiones", LabelComisiones);
    total(4, "Retenciones", LabelRetenciones);
    v->addLayout(tot);

    auto *b = new QHBoxLayout;
    auto boton = [this](const char *t, const char *pista) {
        auto *p = new QPushButton(QString::fromUtf8(t), this);
        if (pista)
            p->setToolTip(QString::fromUtf8(pista));
        return p;
    };
    b->addWidget(BotonSeleccionar = boton("Se&l.", "Seleccionar"));
    b->addWidget(BotonImprimir = boton("&Impr.", "Imprimir"));
    b->addWidget(BotonAyuda = boton("A&yud.", "Ayuda"));
    b->addStretch();
    b->addWidget(BotonCerrar = boton("&Cerrar", nullptr));
    v->addLayout(b);

    // Selecciona throws db::Error on an impossible date, so the click goes through ui::guarded
    // instead of letting the exception out into Qt's event loop.
    connect(BotonSeleccionar, &QPushButton::clicked, this,
            [this] { ui::guarded(this, [this] { Selecciona(); }); });
    connect(BotonImprimir, &QPushButton::clicked, this,
            [this] { ui::guarded(this, [this] { Imprimir(); }); });
    connect(BotonAyuda, &QPushButton::clicked, this,
            [this] { AbreAyuda(this, QStringLiteral("52400")); });
    connect(BotonCerrar, &QPushButton::clicked, this, [this] {
        // Inside an MDI area the frame around the window is what has to close; on its own, the
        // window closes itself.
        if (QWidget *w = parentWidget(); w && w->inherits("QMdiSubWindow"))
            w->close();
        else
            close();
    });
    // Connected only now because filling the combo already emits this signal, and cierra needs the
    // query, the total labels and the print button to exist.
    connect(ComboInforme, &QComboBox::currentIndexChanged, this, [this] { cierra(); });
    connect(EditDesde, &QLineEdit::textChanged, this, [this] { cierra(); });
    connect(EditHasta, &QLineEdit::textChanged, this, [this] { cierra(); });
    cierra();
}

TFormRetencion::~TFormRetencion() = default;

bool TFormRetencion::Abierto() const
{
    return m_q->Active();
}

// Besides blanking the labels it resets m_n, which Selecciona increments directly: without this, a
// second run over 12 parties would show 24.
void TFormRetencion::cierra()
{
    m_q->Close();
    m_n = 0;
    m_com = m_ret = Money();
    LabelEntidades->clear();
    LabelComisiones->clear();
    LabelRetenciones->clear();
    BotonImprimir->setEnabled(false);
}

// Formats the stored amounts at each call, so calling it again is enough to show them in another
// currency.
void TFormRetencion::muestraTotales()
{
    LabelEntidades->setText(QString::number(m_n));
    LabelComisiones->setText(FormateaImporte(m_com));
    LabelRetenciones->setText(FormateaImporte(m_ret));
}

// Returns false after a message when a date is blank or no row is found, and throws db::Error when
// a date does not exist. Dates in reverse order are not a separate case: they match no settlement
// and end in the "not found" message.
bool TFormRetencion::Selecciona()
{
    for (QLineEdit *e : {EditDesde, EditHasta})
        if (vacia(e)) {
            ui::error(QStringLiteral("Debe introducir un valor en el campo fecha."), this);
            e->setFocus();
            return false;
        }
    const QDate desde = leeFecha(EditDesde->text()), hasta = leeFecha(EditHasta->text());
    for (const auto &[e, d] : {std::pair{EditDesde, desde}, std::pair{EditHasta, hasta}})
        if (!d.isValid()) {
            // The focus moves before the throw, since nothing after it runs.
            e->setFocus();
            throw db::Error(QStringLiteral("'%1' no es una fecha válida.").arg(e->text()));
        }
    // Closes the old result and zeroes the count before the new query takes its place.
    cierra();
    const InformeRetencion tipo = InformeRetencion(ComboInforme->currentIndex());
    ui::HourglassGuard reloj;
    const ProgresoPaso med(this, 1, QStringLiteral("Preparando informe."));
    auto q = std::make_unique<db::Query>(&DApp->Base(), ConsultaRetencion(tipo));
    q->ParamByName(QStringLiteral("desde")).SetAsDate(desde);
    q->ParamByName(QStringLiteral("hasta")).SetAsDate(hasta);
    // The data source must move to the new query first: the assignment to m_q destroys the old
    // one, and the grid would otherwise be left reading a deleted query.
    m_ds->setDataset(q.get());
    m_q = std::move(q);
    m_q->Open();
    // Sums are amounts in euros, shown in the working currency.
    for (const char *c : {"Com", "Ret"})
        m_q->FieldByName(QString::fromLatin1(c)).OnGetText = [](const db::Field &f) {
            return FormateaImporte(f.AsMoney());
        };
    if (m_q->IsEmpty()) {
        // Closing keeps Abierto false and printing disabled. The totals then show zeros, unlike
        // the blanks of a window that has not been queried.
        m_q->Close();
        muestraTotales();
        ui::error(QStringLiteral("No se han encontrado retenciones"), this);
        return false;
    }
    // The progress window may be null, so each use tests it.
    if (TFormMed *f = med.get()) {
        f->Mensaje(QStringLiteral("Calculando ..."));
        f->Med->setMaximum(m_q->RecordCount());
    }
    // The amounts gather in locals and reach m_com and m_ret only after the whole walk. The report
    // does not use these totals; it adds up the euros of its own rows.
    Money com, ret;
    for (m_q->First(); !m_q->Eof(); m_q->Next()) {
        ++m_n;
        com = SumaEnMoneda(com, m_q->FieldByName(QStringLiteral("Com")).AsMoney());
        ret = SumaEnMoneda(ret, m_q->FieldByName(QStringLiteral("Ret")).AsMoney());
        if (TFormMed *f = med.get())
            f->Avanza();
    }
    // The walk leaves the query past its last row; the grid should start at the top.
    m_q->First();
    m_com = com;
    m_ret = ret;
    muestraTotales();
    BotonImprimir->setEnabled(true);
    return true;
}

// Com and Ret go out as display text and ComE and RetE as numbers for the report to sum. With
// nothing open the source gets its fields but no rows.
void TFormRetencion::CopiaFilas(report::MemoryRowSource &filas)
{
    filas.setFields({QStringLiteral("Cod"), QStringLiteral("Nif"), QStringLiteral("Nombre"),
                     QStringLiteral("Com"), QStringLiteral("Ret"), QStringLiteral("ComE"),
                     QStringLiteral("RetE")});
    filas.clear();
    if (!Abierto())
        return;
    // The walk moves the query that the grid is showing, so the current party's code is kept here
    // and looked up again at the end.
    const int c = m_q->FieldByName(QStringLiteral("Cod")).AsInteger();
    for (m_q->First(); !m_q->Eof(); m_q->Next()) {
        auto f = [&](const char *n) { return m_q->FieldByName(QString::fromLatin1(n)); };
        const Money com = f("Com").AsMoney(), ret = f("Ret").AsMoney();
        // The values follow the order of setFields above, position by position.
        filas.addRow({f("Cod").AsInteger(), f("Nif").AsString(), f("Nombre").AsString(),
                      FormateaImporte(com), FormateaImporte(ret), com.toDouble(), ret.toDouble()});
    }
    m_q->Locate(QStringLiteral("Cod"), c);
}

// The button is disabled while nothing is open, but the method is public and checks again before
// asking for the permission.
void TFormRetencion::Imprimir()
{
    if (!Abierto() || !Autorizado(kArea, 4))
        return;
    TFormRetImprimir d(this);
    ui::EjecutaModal(d);
}

// Skipped while closed, because the blank totals would turn into zeros.
void TFormRetencion::keyReleaseEvent(QKeyEvent *e)
{
    // The main window's currency switch shows at once.
    if (Abierto())
        muestraTotales();
    QWidget::keyReleaseEvent(e);
}

// The function passed to the base builds the report on request from the window's current rows and
// texts. It keeps a plain pointer to the window, which must outlive the dialog; Imprimir ensures
// it by running the dialog modally from the window itself.
TFormRetImprimir::TFormRetImprimir(TFormRetencion *ventana)
    : TFormContableImprimir(ventana, QStringLiteral("Retenciones · Imprimir"),
                            {QStringLiteral("Listado")}, {},
                            [ventana](int, int, bool) -> std::unique_ptr<report::Report> {
                                report::MemoryRowSource filas;
                                ventana->CopiaFilas(filas);
                                return std::make_unique<TQRRetLis>(
                                    filas, ventana->ComboInforme->currentText(),
                                    ventana->EditDesde->text(), ventana->EditHasta->text());
                            })
{
    setObjectName(QStringLiteral("FormRetImprimir"));
    // The rows come in one fixed order, by code, and the function above ignores its three
    // arguments, so neither control would have an effect.
    ComboOrden->setEnabled(false);
    CheckTodo->setEnabled(false);
    BotonAyuda->disconnect();
}

void AbreRetencion()
{
    if (!AutorizadoAbrir(kArea))
        return;
    // A host receives FormRetencion and a function that creates the window. Without one, a
    // top-level window is created only if none exists yet.
    if (AnfitrionActual())
        AnfitrionActual()->AbreUnica(FormRetencion, [] { return new TFormRetencion; });
    else if (!FormRetencion) {
        FormRetencion = new TFormRetencion;
        FormRetencion->show();
    }
}

namespace {
// A static object: its constructor registers the action at program start, so no other code has to
// call anything here.
RegistroAccion regAccion("ActionInfRetencion", [](TAnfitrion &) { AbreRetencion(); });
} // namespace
