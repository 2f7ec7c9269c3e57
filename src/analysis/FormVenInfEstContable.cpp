/*
 * Lets the user pick a year, a period and a kind of premium, has the engine fill four model tables
 * in the temporary database, and shows them in grids and in a printed report. Window and report
 * share no rows: the grids read the tables through db::Table, while the report selects them again
 * into its own row sources when it runs. Preview and print are enabled only after a finished
 * analysis, and a change in a selector closes the tables and disables both. The display formats
 * are common to both sides and are set again after each load.
 */
#include "FormVenInfEstContable.h"

#include "InfEstContable.h"
#include "core/Acciones.h"
#include "core/Anfitrion.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/TrataExcepcion.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HourglassGuard.h"
#include "reference/QRCia.h"
#include "ui/FormPrevisualizar.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const char *const kMoneda = "#,###";

// The display formats of a model table's columns, as the window and the report show them.
void Formatos(db::Dataset &t, const QStringList &moneda, const QStringList &porcentaje,
              const QString &formatoPorcentaje)
{
    // Columns are looked up by name, so the lists must match the table's columns. abreTablas calls
    // this right after each Open, and the report's BeforePrint sets the same formats on its own
    // rows.
    for (const QString &f : moneda)
        t.FieldByName(f).SetDisplayFormat(QString::fromLatin1(kMoneda));
    for (const QString &f : porcentaje)
        t.FieldByName(f).SetDisplayFormat(formatoPorcentaje);
}

// Amount columns of modelo22 and modelo23, which have the same layout. Grid and report both use
// this list, so a renamed column has to change here and in both column definitions.
const QStringList kMonedaRamo{"TPrima", "TComision", "PPrima", "PComision"};
const QStringList kMoneda211{"Prima", "Propia", "Auxiliar", "Corredor", "CobradoCon", "CobradoSin"};

QLabel *Titulo(const QString &texto, QWidget *padre)
{
    auto *l = new QLabel(texto, padre);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

// Builds the controls, then the tables and grids, and connects the selectors last. That order
// matters: filling an empty combo box already changes its index, and the handler touches tables
// and buttons that must exist by then.
TFormVenInfEstContable::TFormVenInfEstContable(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FormVenInfEstContable"));
    setWindowTitle(QStringLiteral("Información estadístico-contable"));
    db::Database &tmp = DApp->DBTemp();

    ComboBoxEje = new QComboBox(this);
    // The years reach the next one, so that the list never ends before the data does.
    for (int a = 2004; a <= QDate::currentDate().year() + 1; ++a)
        ComboBoxEje->addItem(QString::number(a));
    ComboBoxInf = new QComboBox(this);
    ComboBoxInf->addItems(
        {QStringLiteral("Anual"), QStringLiteral("Semestre 1"), QStringLiteral("Semestre 2")});
    ComboBoxPri = new QComboBox(this);
    ComboBoxPri->addItems({QStringLiteral("Total"), QStringLiteral("Neta")});
    BitBtnAna = new QPushButton(QStringLiteral("Anali&zar"), this);
    BitBtnPre = new QPushButton(QStringLiteral("Pre&visualizar"), this);
    BitBtnImp = new QPushButton(QStringLiteral("Im&primir"), this);
    BitBtnCer = new QPushButton(QStringLiteral("&Cerrar"), this);
    ProgressBar = new QProgressBar(this);
    // The bar takes the engine's step number as it comes, so this maximum has to agree with the
    // steps reported through Avance.
    ProgressBar->setRange(0, 31);
    ProgressBar->setTextVisible(false);
    ProgressBar->hide();

    auto *arriba = new QHBoxLayout;
    auto campo = [&](const QString &t, QComboBox *c) {
        arriba->addWidget(new QLabel(t, this));
        arriba->addWidget(c);
        arriba->addSpacing(12);
    };
    campo(QStringLiteral("Ejercicio"), ComboBoxEje);
    campo(QStringLiteral("Información"), ComboBoxInf);
    campo(QStringLiteral("Prima"), ComboBoxPri);
    arriba->addWidget(BitBtnAna);
    arriba->addWidget(BitBtnPre);
    arriba->addWidget(BitBtnImp);
    arriba->addWidget(ProgressBar, 1);
    arriba->addStretch();
    arriba->addWidget(BitBtnCer);

    // Binds a table object to the temporary database by name; nothing is opened until abreTablas.
    auto tabla = [&](const char *nombre) {
        return std::make_unique<db::Table>(&tmp, QString::fromLatin1(nombre));
    };
    tMo211 = tabla("modelo211");
    tMoAse = tabla("modeloAse");
    tMo22 = tabla("modelo22");
    // Sorts the grid by Orden; the report asks for the same order in its own SELECT, because it
    // does not read through this table.
    tMo22->SetIndexFieldNames(QStringLiteral("Orden"));
    tMo23 = tabla("modelo23");
    // The data source belongs to the window, and the grid passes to its tab page when it is added
    // to the page's layout. Editing is off because the rows are results of the analysis.
    auto rejilla = [this](db::Table &t, const QList<ui::GridColumn> &cols) {
        auto *g = new ui::DBGrid(new db::DataSource(&t, this), this);
        g->setColumns(cols);
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        return g;
    };
    DBGrid211 = rejilla(*tMo211, {{"Tipo", "Tipo", 130},
                                  {"NumEnt", "Nº Entidades", 90},
                                  {"Prima", "Primas", 100},
                                  {"PorVid", "% vida", 70},
                                  {"PorNVid", "% No Vida", 70},
                                  {"Propia", "Red propia", 100},
                                  {"Auxiliar", "Auxiliares", 100},
                                  {"Corredor", "Otros corredores", 110},
                                  {"CobradoCon", "Cobertura inmediata", 130},
                                  {"CobradoSin", "Sin cobertura inmediata", 150}});
    DBGridAse = rejilla(*tMoAse, {{"Clave", "Clave entidad", 100},
                                  {"Aseguradora", "Denominación Aseguradora", 420},
                                  {"Prima", "Primas intermediadas", 140}});
    DBGrid22 = rejilla(*tMo22, {{"Ramo", "Ramo", 330},
                                {"TPrima", "Prima total", 110},
                                {"TPorPri", "% Primas total", 110},
                                {"TComision", "Comision total", 110},
                                {"PPrima", "Prima producción", 120},
                                {"PPorPri", "% Primas producción", 130},
                                {"PComision", "Comisión producción", 130}});
    DBGrid23 = rejilla(*tMo23, {{"Ramo", "Ramo", 330},
                                {"TPrima", "Total primas", 110},
                                {"TPorPri", "Total % primas", 110},
                                {"TComision", "Total comisión", 110},
                                {"PPrima", "Producción primas", 120},
                                {"PPorPri", "Producción % primas", 130},
                                {"PComision", "Producción comisiones", 140}});

    PageControl = new QTabWidget(this);
    auto *p1 = new QWidget;
    auto *l1 = new QVBoxLayout(p1);
    l1->addWidget(Titulo(QStringLiteral("Modelo 2.1.1. Cartera de seguros intermediada"), p1));
    l1->addWidget(DBGrid211, 1);
    l1->addWidget(Titulo(QStringLiteral("Volumen total de negocio por entidad aseguradora"), p1));
    l1->addWidget(DBGridAse, 3);
    PageControl->addTab(p1, QStringLiteral("Modelo 2.1.1"));
    // Builds a page holding a heading and one grid, for the two models that need no more; the
    // first page is built by hand because it stacks two grids.
    auto pagina = [this](const QString &tab, const QString &t, ui::DBGrid *g) {
        auto *p = new QWidget;
        auto *l = new QVBoxLayout(p);
        l->addWidget(Titulo(t, p));
        l->addWidget(g, 1);
        PageControl->addTab(p, tab);
    };
    pagina(QStringLiteral("Modelo 2.2"),
           QStringLiteral(
               "Modelo 2.2. Distribuición de la cartera de seguros intermediada en RAMOS NO VIDA"),
           DBGrid22);
    pagina(QStringLiteral("Modelo 2.3"),
           QStringLiteral(
               "Modelo 2.3. Distribuición de la cartera de seguros intermediada en RAMOS VIDA"),
           DBGrid23);

    auto *todo = new QVBoxLayout(this);
    todo->addLayout(arriba);
    todo->addWidget(PageControl, 1);

    // A new choice makes the results on display stale, so they are closed at once. This is also
    // why Informe can read the combo boxes later: while its buttons are enabled, the selection is
    // still the one analysed.
    for (QComboBox *c : {ComboBoxEje, ComboBoxInf, ComboBoxPri})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { CierraTablas(); });
    connect(BitBtnAna, &QPushButton::clicked, this, [this] { BitBtnAnaClick(); });
    connect(BitBtnPre, &QPushButton::clicked, this, [this] {
        auto r = Informe();
        r->prepare();
        Previsualiza(ImpresoraDe(*r));
    });
    connect(BitBtnImp, &QPushButton::clicked, this, [this] {
        // Preview and print each build a fresh report, which loads its own copy of the rows.
        auto r = Informe();
        r->prepare();
        auto impresora = ImpresoraDe(*r);
        // Leaving the printer setup without accepting prints nothing.
        if (impresora->printSetup(this))
            impresora->print();
    });
    connect(BitBtnCer, &QPushButton::clicked, this, [this] { close(); });
    // Puts the buttons in their disabled state explicitly; FormShow alone would do it only if one
    // of the indexes really changed.
    CierraTablas();
    FormShow();
}

// Closes the tables while grids and data sources still exist: members are destroyed after this
// body, and child widgets later still, in the base class destructor.
TFormVenInfEstContable::~TFormVenInfEstContable()
{
    CierraTablas();
}

// Returns the selectors to their defaults for the given day. If the proposed year is not in the
// list, findText gives -1 and no year is selected, a case BitBtnAnaClick checks for. An index that
// changes here also closes the tables through the connected handler.
void TFormVenInfEstContable::FormShow(const QDate &hoy)
{
    ComboBoxEje->setCurrentIndex(
        ComboBoxEje->findText(QString::number(TInfEstContable::EjercicioPropuesto(hoy))));
    ComboBoxInf->setCurrentIndex(0);
    ComboBoxPri->setCurrentIndex(0);
    PageControl->setCurrentIndex(0);
}

// The common way back to the state without results: tables closed, preview and print disabled. It
// may be called when the tables are already closed, as the constructor does.
void TFormVenInfEstContable::CierraTablas()
{
    for (auto *t : {tMo211.get(), tMoAse.get(), tMo22.get(), tMo23.get()})
        t->Close();
    BitBtnPre->setEnabled(false);
    BitBtnImp->setEnabled(false);
}

// Opens the four tables and sets their formats, which is repeated at every opening. The buttons
// are enabled last, so an exception on the way leaves preview and print disabled.
void TFormVenInfEstContable::abreTablas()
{
    tMo211->Open();
    Formatos(*tMo211, kMoneda211, {QStringLiteral("PorVid"), QStringLiteral("PorNVid")},
             QStringLiteral("0 %"));
    tMoAse->Open();
    Formatos(*tMoAse, {QStringLiteral("Prima")}, {}, {});
    tMo22->Open();
    Formatos(*tMo22, kMonedaRamo, {QStringLiteral("TPorPri"), QStringLiteral("PPorPri")},
             QStringLiteral("0.00 %"));
    tMo23->Open();
    Formatos(*tMo23, kMonedaRamo, {}, {});
    BitBtnPre->setEnabled(true);
    BitBtnImp->setEnabled(true);
}

// Confirms, closes the old results, runs the engine and opens the new ones. After a failure the
// error is shown and the method returns without the closing message, with preview and print still
// disabled.
void TFormVenInfEstContable::BitBtnAnaClick()
{
    if (ComboBoxEje->currentIndex() < 0 ||
        !ui::confirm(QStringLiteral("¿Generar informe estadístico?"), this))
        return;
    // The moment the analysis starts, not the moment of printing; the report prints this date and
    // time however late it is requested.
    m_analisis = QDateTime::currentDateTime();
    try {
        // Declared inside the try block so that it is destroyed before the handler runs, and the
        // error message appears with the normal cursor.
        ui::HourglassGuard reloj;
        // The engine works on the same temporary database these tables read, so they are closed
        // before it starts.
        CierraTablas();
        ProgressBar->setValue(0);
        ProgressBar->show();
        TInfEstContable motor(DApp->Base(), DApp->DBTemp());
        motor.Avance = [this](int paso) { ProgressBar->setValue(paso); };
        // The position in ComboBoxInf is converted straight to the engine's enumeration, so the
        // order of its entries must follow that type. For the premium, index 1 (Neta) passes true
        // and index 0 (Total) passes false.
        motor.GenerarModelos(ComboBoxEje->currentText().toInt(),
                             TInfEstContable::Informacion(ComboBoxInf->currentIndex()),
                             ComboBoxPri->currentIndex() == 1);
        abreTablas();
        ProgressBar->hide();
    } catch (...) {
        ProgressBar->hide();
        TrataExcepcion(std::current_exception(), this);
        return;
    }
    PageControl->setCurrentIndex(0);
    ui::info(QStringLiteral("Proceso finalizado."), this);
}

// Creates the report and fills its captions by element name; the names must equal those given with
// named() in the report's constructor. With 2024 and the first half-year chosen, the title reads
// "Información estadístico contable 2024 Semestre 1".
std::unique_ptr<report::Report> TFormVenInfEstContable::Informe() const
{
    auto r = std::make_unique<TQRInfEstContable>(DApp->DBTemp());
    r->title = QStringLiteral("Información estadístico contable %1 %2")
                   .arg(ComboBoxEje->currentText(), ComboBoxInf->currentText());
    r->setCaption(QStringLiteral("QRLabelTitulo"), r->title);
    r->setCaption(QStringLiteral("QRLabelFec"),
                  QStringLiteral("Fecha: ") +
                      m_analisis.date().toString(QStringLiteral("dd/MM/yyyy")));
    r->setCaption(QStringLiteral("QRLabelHor"),
                  QStringLiteral("Hora: ") +
                      m_analisis.time().toString(QStringLiteral("HH:mm:ss")));
    r->setCaption(QStringLiteral("QRLabelUsu"), QStringLiteral("Usuario: ") + NombreUsuario);
    return r;
}

// ---- report -------------------------------------------------------------------------------

TQRInfEstContable::TQRInfEstContable(db::Database &temp) : m_temp(temp)
{
    using report::BandType;
    name = QStringLiteral("TQRInfEstContable");
    description = QStringList{QStringLiteral("Modelos 2.1.1. / 2.2. / 2.3.")};

    report::Band &ph = addBand(BandType::PageHeader, 37, QStringLiteral("PageHeaderBand"));
    MembreteInforme(*this, ph);
    ph.hline(0, 17, 190);
    // Created empty, like the date, time and user labels below, and filled by Informe through its
    // name.
    ph.label(0, 19, 130, 7, QString()).named(QStringLiteral("QRLabelTitulo")).bold().size(11);
    ph.label(0, 26, 110, 5, description.first());
    ph.label(134, 19, 56, 4, QString()).named(QStringLiteral("QRLabelFec"));
    ph.label(134, 23, 56, 4, QString()).named(QStringLiteral("QRLabelHor"));
    ph.label(134, 27, 56, 4, QString()).named(QStringLiteral("QRLabelUsu"));
    ph.sysData(134, 31, 56, 4, report::SysDataKind::PageNumberOfCount)
        .prefix(QStringLiteral("Página: "));

    // The single detail band carries the introductory note, and the four model blocks hang from it
    // as sub-details.
    report::Band &det = addBand(BandType::Detail, 10, QStringLiteral("DetailBand1"));
    det.label(0, 2, 190, 5,
              QStringLiteral("Utilice los datos que se incluyen en este informe, para la "
                             "presentación de la información estadístico contable."))
        .italic();

    // Adds one model block: a line band fed by its own row source, with a header holding the title
    // and the captions. The caller sets the header height to hold its captions: those at 15 with
    // height 7 end at 22, within 23, and those at 10 end at 17, within 18.
    auto bloque = [&](report::MemoryRowSource &filas, const QString &titulo, double alto,
                      const std::function<void(report::Band & cab, report::Band & lin)> &columnas) {
        report::Band &lin = addSubDetail(det, &filas, 5);
        // Keeps the block in the report when its table has no rows.
        lin.printIfEmpty = true;
        report::Band &cab = lin.addHeader(alto);
        cab.label(0, 3, 190, 5, titulo).bold().size(9);
        columnas(cab, lin);
    };
    // A caption of the column headers, small and bold, on two lines when it needs them.
    auto rotulo = [](report::Band &cab, double x, double y, double w,
                     const QString &titulo) -> report::Element & {
        return cab.label(x, y, w, 7, titulo).bold().size(7).wrap();
    };
    // A numeric column: caption over a right-aligned value.
    auto num = [&](report::Band &cab, report::Band &lin, double x, double w, double y,
                   const QString &titulo, const char *campo) {
        // Caption and value share the same left edge and width, so both end on the same right
        // edge. The y position applies only to the header band; the value sits at a fixed height
        // in the line band.
        rotulo(cab, x, y, w, titulo).right();
        lin.field(x, 0.5, w, 4, QString::fromLatin1(campo)).right();
    };

    bloque(m_211, QStringLiteral("Modelo 2.1.1. - Cartera de seguros intermediada."), 23,
           [&](report::Band &c, report::Band &l) {
               rotulo(c, 0, 15, 28, QStringLiteral("Tipo"));
               l.field(0, 0.5, 28, 4, QStringLiteral("Tipo"));
               num(c, l, 28, 16, 15, QStringLiteral("Nº Entidades"), "NumEnt");
               num(c, l, 46, 22, 15, QStringLiteral("Primas Intermediadas"), "Prima");
               num(c, l, 70, 12, 15, QStringLiteral("% Vida"), "PorVid");
               num(c, l, 84, 13, 15, QStringLiteral("% No vida"), "PorNVid");
               num(c, l, 99, 18, 15, QStringLiteral("Red propia"), "Propia");
               // A group caption over the next two columns: it starts at 119 and is 34 wide, which
               // is exactly two columns of 17. The one at 155 is 35 wide and ends at 190, the full
               // width, because its columns are 1 apart.
               rotulo(c, 119, 10, 34, QStringLiteral("Red de distribución externa")).center();
               num(c, l, 119, 17, 15, QStringLiteral("Auxiliares"), "Auxiliar");
               num(c, l, 136, 17, 15, QStringLiteral("Otros corredores"), "Corredor");
               rotulo(c, 155, 10, 35, QStringLiteral("Primas cobradas")).center();
               num(c, l, 155, 17, 15, QStringLiteral("Cobertura inmediata"), "CobradoCon");
               num(c, l, 173, 17, 15, QStringLiteral("Sin cobertura inmediata"), "CobradoSin");
           });
    bloque(m_ase, QStringLiteral("Volumen total de negocio por Entidad Aseguradora"), 18,
           [&](report::Band &c, report::Band &l) {
               rotulo(c, 0, 10, 24, QStringLiteral("Clave"));
               l.field(0, 0.5, 24, 4, QStringLiteral("Clave"));
               rotulo(c, 26, 10, 120, QStringLiteral("Denominación Enitdad Aseguradora"));
               l.field(26, 0.5, 120, 4, QStringLiteral("Aseguradora"));
               num(c, l, 150, 40, 10, QStringLiteral("Primas intermediadas"), "Prima");
           });
    // Both class-of-insurance models have the same columns, so only the row source and the title
    // vary. The two group captions are 58 wide, the sum of the three columns below each (22 + 16 +
    // 20), with a gap of 2 between 130 and 132.
    auto ramos = [&](report::MemoryRowSource &filas, const QString &titulo) {
        bloque(filas, titulo, 23, [&](report::Band &c, report::Band &l) {
            rotulo(c, 0, 15, 70, QStringLiteral("Ramo"));
            l.field(0, 0.5, 70, 4, QStringLiteral("Ramo"));
            rotulo(c, 72, 10, 58, QStringLiteral("VOLUMEN TOTAL DE NEGOCIO")).center();
            rotulo(c, 132, 10, 58, QStringLiteral("NUEVA PRODUCCION")).center();
            num(c, l, 72, 22, 15, QStringLiteral("Primas interm."), "TPrima");
            num(c, l, 94, 16, 15, QStringLiteral("% Primas"), "TPorPri");
            num(c, l, 110, 20, 15, QStringLiteral("Comisiones"), "TComision");
            num(c, l, 132, 22, 15, QStringLiteral("Primas interm."), "PPrima");
            num(c, l, 154, 16, 15, QStringLiteral("% Primas"), "PPorPri");
            num(c, l, 170, 20, 15, QStringLiteral("Comisiones"), "PComision");
        });
    };
    ramos(m_22, QStringLiteral("Modelo 2.2 - Distribuición de la cartera de seguros "
                               "intermediada en RAMOS NO VIDA"));
    ramos(m_23, QStringLiteral("Modelo 2.3 - Distribuición de la cartera de seguros "
                               "intermediada en RAMOS DE VIDA"));

    // The rows of the scratch tables, read at each run, with the window's display formats.
    BeforePrint = [this](report::Report &) {
        // Copies a query's result into a row source, replacing what an earlier run left. The
        // enclosing function captures only this, because it runs after the constructor has
        // returned and its local names are gone.
        auto carga = [this](report::MemoryRowSource &m, const QString &sql,
                            const QStringList &moneda, const QStringList &porcentaje,
                            const QString &formato) {
            const db::ResultSet rs = m_temp.select(sql);
            // The field names come from the result itself, and in the same order as the values of
            // each row, since rows are added by position.
            QStringList campos;
            for (const auto &c : rs.columns)
                campos << c.name;
            m.clear();
            m.setFields(campos);
            for (const auto &f : rs.rows)
                m.addRow(QVariantList(f.begin(), f.end()));
            // Set after the fields have been declared, and again at every run.
            for (const QString &c : moneda)
                m.setDisplayFormat(c, QString::fromLatin1(kMoneda));
            for (const QString &c : porcentaje)
                m.setDisplayFormat(c, formato);
        };
        // Neither this query nor the one for modeloAse gives an order, so their rows come as the
        // database returns them.
        carga(m_211, QStringLiteral("SELECT * FROM modelo211"), kMoneda211,
              {QStringLiteral("PorVid"), QStringLiteral("PorNVid")}, QStringLiteral("0 %"));
        carga(m_ase, QStringLiteral("SELECT * FROM modeloAse"), {QStringLiteral("Prima")}, {}, {});
        // IDRamoDGS settles the order between rows with the same Orden; the grid sorts by Orden
        // alone.
        carga(m_22, QStringLiteral("SELECT * FROM modelo22 ORDER BY Orden, IDRamoDGS"), kMonedaRamo,
              {QStringLiteral("TPorPri"), QStringLiteral("PPorPri")}, QStringLiteral("0.00 %"));
        // No percentage format is given for this model, the same as abreTablas does for its grid.
        carga(m_23, QStringLiteral("SELECT * FROM modelo23 ORDER BY IDRamoDGS"), kMonedaRamo, {},
              {});
    };
}

namespace {

// The window is created without a parent and deletes itself on closing, so each use of the action
// starts with a new one, set to the proposed year and with no results.
const RegistroAccion regInfEstContable("ActionInfEstContable", [](TAnfitrion &f) {
    auto *w = new TFormVenInfEstContable;
    w->setAttribute(Qt::WA_DeleteOnClose);
    f.MuestraHija(w);
});

} // namespace
