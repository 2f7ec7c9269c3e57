// The print dialog of the policyholder report and its three lists.

#include "clients/FormInfTomador.h"
#include "core/Moneda.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/report/DatasetRows.h"
#include "platform/report/ReportPrinter.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/HourglassGuard.h"
#include "reference/QRCia.h"
#include "ui/BotonInforme.h"
#include "ui/FormPrevisualizar.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using report::BandType;
using report::SysDataKind;

namespace {

// Indexed by the window's current list, so the order must follow its values: policies, receipts,
// claims. The report constructor uses the same table for its description.
const char *const kListas[3] = {"Listado pólizas", "Listado recibos", "Listado siniestros"};

// One printed column. The same x and w place the title in the header and the field in the detail,
// which keeps both aligned. Columns that give only the first four values are left-aligned and
// unformatted.
struct Col
{
    double x, w;
    const char *titulo, *campo;
    bool derecha = false;
    const char *formato = "";
};

} // namespace

// The list box offers a single report, the one for the list the window shows when the dialog
// opens. It is selected at once because Imprime does nothing without a current row.
TFormInfTomImprimir::TFormInfTomImprimir(TFormInfTomador &ventana, QWidget *parent)
    : QDialog(parent), m_ventana(ventana)
{
    setObjectName(QStringLiteral("FormInfTomImprimir"));
    setWindowTitle(QStringLiteral("Informe tomador · Imprimir"));
    auto *lay = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    EditCom = new QLineEdit;
    EditCom->setObjectName(QStringLiteral("EditCom"));
    EditCom->setMinimumWidth(320);
    auto *lCom = new QLabel(QStringLiteral("Comentario"));
    lCom->setBuddy(EditCom);
    CheckBoxSel = new QCheckBox(QStringLiteral("Mostrar criterios"));
    CheckBoxSel->setObjectName(QStringLiteral("CheckBoxSel"));
    ListBoxInf = new QListWidget;
    ListBoxInf->setObjectName(QStringLiteral("ListBoxInf"));
    ListBoxInf->addItem(QString::fromUtf8(kListas[ventana.ListaActual()]));
    ListBoxInf->setCurrentRow(0);
    ListBoxInf->setMaximumHeight(60);
    auto *lInf = new QLabel(QStringLiteral("I&nforme"));
    lInf->setBuddy(ListBoxInf);
    g->addWidget(lInf, 0, 0, Qt::AlignTop);
    g->addWidget(ListBoxInf, 0, 1);
    g->addWidget(lCom, 1, 0);
    g->addWidget(EditCom, 1, 1);
    g->addWidget(CheckBoxSel, 2, 1);
    lay->addLayout(g);
    auto *bot = new QHBoxLayout;
    ButtonCerrar = BotonInforme(bot, QStringLiteral("&Cerrar"));
    ButtonImprimir = BotonInforme(bot, QStringLiteral("&Impr."), QStringLiteral("Imprimir"));
    ButtonPrevisualizar =
        BotonInforme(bot, QStringLiteral("Pre&v."), QStringLiteral("Previsualizar"));
    ButtonAyuda = BotonInforme(bot, QStringLiteral("A&yud."), QStringLiteral("Ayuda"));
    lay->addLayout(bot);
    connect(ButtonCerrar, &QPushButton::clicked, this, &QDialog::reject);
    // Printing closes the dialog afterwards, even if the printer setup was cancelled; previewing
    // leaves it open, so that the comment can be changed and tried again.
    connect(ButtonImprimir, &QPushButton::clicked, this, [this] {
        Imprime(false);
        accept();
    });
    connect(ButtonPrevisualizar, &QPushButton::clicked, this, [this] { Imprime(true); });
}

// Picks the report class for the window's current list; whatever is neither policies nor receipts
// is treated as claims. The criteria travel as an empty string when the box is unticked, so the
// footer line prints blank.
std::unique_ptr<report::Report> TFormInfTomImprimir::CreaInforme() const
{
    const QString criterios = CheckBoxSel->isChecked() ? m_ventana.Criterios() : QString();
    const QString com = EditCom->text();
    switch (m_ventana.ListaActual()) {
    case TFormInfTomador::Polizas:
        return std::make_unique<TQRInfInfTomPol>(m_ventana, com, criterios);
    case TFormInfTomador::Recibos:
        return std::make_unique<TQRInfInfTomRec>(m_ventana, com, criterios);
    default:
        return std::make_unique<TQRInfInfTomSin>(m_ventana, com, criterios);
    }
}

// Prepares the report and then sends it to one of three places: the Destino function if set, the
// preview, or the printer.
void TFormInfTomImprimir::Imprime(bool previsualizar)
{
    ui::DBGrid *rejilla = m_ventana.DBGrid[m_ventana.ListaActual()];
    db::DataSource *fuente = rejilla->dataSource();
    // Gives the grid its data source back on leaving the method, whichever way that happens: early
    // return, cancelled printing or exception. It is declared before the grid is detached, so
    // there is no moment at which the source could be lost.
    struct Vuelve
    {
        ui::DBGrid *r;
        db::DataSource *f;
        ~Vuelve() { r->setDataSource(f); }
    } vuelve{rejilla, fuente};
    // With no source, the grid does not follow the rows while the report goes through its data.
    rejilla->setDataSource(nullptr);
    ui::guarded(this, [&] {
        // Declared outside the inner block so that the report outlives the hourglass. The block
        // ends before any dialog appears, and the waiting cursor goes with it.
        std::unique_ptr<report::Report> r;
        {
            ui::HourglassGuard reloj;
            if (ListBoxInf->currentRow() < 0)
                return;
            r = CreaInforme();
            r->prepare();
        }
        // A caller that sets Destino receives the prepared report, and no printer or preview is
        // created. The report is destroyed when this function ends, so Destino must not keep the
        // reference.
        if (Destino) {
            Destino(*r);
            return;
        }
        // The printer works on *r, which stays alive until the end of this block. Cancelling the
        // setup prints nothing.
        auto impresora = ImpresoraDe(*r);
        if (previsualizar)
            Previsualiza(impresora);
        else if (impresora->printSetup(this))
            impresora->print();
    });
}

// Builds the whole layout for one of the three lists; lista must be 0, 1 or 2, as it indexes the
// tables below directly. The bands are common, and the columns, the detail height and the summary
// depend on the list.
TQRInfInfTom::TQRInfInfTom(TFormInfTomador &ventana, int lista, const QString &comentario,
                           const QString &criterios)
{
    static const char *const clases[3] = {"TQRInfInfTomPol", "TQRInfInfTomRec", "TQRInfInfTomSin"};
    static const char *const titulos[3] = {"Informe tomador · Propuestas / Pólizas",
                                           "Informe tomador · Recibos",
                                           "Informe tomador · Siniestros"};
    static const char *const cabeceras[3] = {"Informe tomador - Propuestas y pólizas",
                                             "Informe tomador - Recibos",
                                             "Informe tomador - Siniestros"};
    name = QString::fromLatin1(clases[lista]);
    title = QString::fromUtf8(titulos[lista]);
    description = {QString::fromUtf8(kListas[lista])};
    page.setMargins(10);
    defaultFont.setPointSizeF(7.5);
    // The report gets a plain pointer while m_filas keeps ownership, so the rows must not be
    // replaced without setting the data set again.
    m_filas = std::make_unique<report::DatasetRows>(ventana.Consulta(lista));
    setDataSet(m_filas.get());
    // Read after the margins are set, since they determine it. Right-hand elements are placed from
    // w, while the columns below use fixed positions that end at 190 in all three lists: 185 + 5,
    // 170 + 20 and 183 + 7.
    const double w = page.bodyWidth();

    report::Band &ph = addBand(BandType::PageHeader, 30, QStringLiteral("PageHeaderBand1"));
    MembreteInforme(*this, ph);
    ph.hline(0, 17, w);
    ph.label(0, 19, 120, 7, QString::fromUtf8(cabeceras[lista]))
        .named(QStringLiteral("QRLabelTitulo"))
        .bold()
        .size(12);
    ph.sysData(w - 70, 20, 35, 4, SysDataKind::Date).prefix(QStringLiteral("Fecha "));
    ph.sysData(w - 35, 20, 35, 4, SysDataKind::PageNumber)
        .prefix(QStringLiteral("Página "))
        .right();

    // The holder and the column titles.
    report::Band &hijo = ph.addChild(18, QStringLiteral("ChildBand1"));
    hijo.box(0, 0.5, w, 7);
    hijo.label(2, 2, 14, 4, QStringLiteral("Tomador")).bold();
    hijo.label(17, 2, 95, 4, ventana.TomadorNombre()).named(QStringLiteral("QRLabelTom"));
    hijo.label(114, 2, 16, 4, QStringLiteral("NIF o CIF")).bold();
    hijo.label(131, 2, 28, 4, ventana.TomadorNif()).named(QStringLiteral("QRLabelNif"));
    hijo.label(160, 2, 14, 4, QStringLiteral("Nº Clte.")).bold();
    // Starting at 175 with a width of w - 176, the number ends one unit inside the box's right
    // edge.
    hijo.label(175, 2, w - 176, 4, QString::number(ventana.Tomador()))
        .named(QStringLiteral("QRLabelCod"))
        .right();

    // Each field name must exist in the query of its list, because the detail band reads the
    // values by it.
    QList<Col> cols;
    double alto = 5;
    if (lista == TFormInfTomador::Polizas) {
        cols = {{0, 14, "Nº Prop.", "Codigo", true}, {16, 17, "F. Alta", "FecAlta"},
                {35, 32, "Nº Póliza", "Poliza"},     {69, 48, "Riesgo", "Patrimonio"},
                {119, 28, "Producto", "Producto"},   {149, 18, "Mat./Ref.", "MatRef"},
                {169, 15, "F. Baja", "FecBaja"},     {185, 5, "Sit.", "Sit"}};
        // Policies print two lines per row: the company goes under the policy number at 4, with a
        // height of 4, which needs 8 instead of the usual 5.
        alto = 8;
    } else if (lista == TFormInfTomador::Recibos) {
        cols = {{0, 14, "Nº Rbo.", "Codigo", true},
                {16, 30, "Nº Póliza", "Poliza"},
                {48, 17, "F. Efecto", "Efecto"},
                {67, 17, "F. Vto.", "Vto"},
                {86, 50, "Riesgo", "Patrimonio"},
                {138, 32, "Compañía", "lCia"},
                {170, 20, "Total", "Total", true, "#,##0.00"}};
    } else {
        cols = {{0, 14, "Nº Sntro.", "Codigo", true}, {16, 17, "F. Apert.", "FecAlta"},
                {35, 28, "Nº Póliza", "Poliza"},      {65, 30, "Compañía", "lCia"},
                {97, 45, "Riesgo", "Riesgo"},         {144, 18, "Mat./Ref.", "MatRef"},
                {164, 17, "F. Cierre", "FecBaja"},    {183, 7, "Sit.", "Sit"}};
    }
    for (const Col &c : cols) {
        report::Element &e = hijo.label(c.x, 10, c.w, 4, QString::fromUtf8(c.titulo)).bold();
        if (c.derecha)
            e.right();
    }
    // The title of that second line, at the same position and width as "Nº Póliza". It ends at
    // 17.5, where the rule is drawn, inside a band 18 high.
    if (lista == TFormInfTomador::Polizas)
        hijo.label(35, 13.5, 32, 4, QStringLiteral("Compañía")).bold().italic();
    hijo.hline(0, 17.5, w);

    report::Band &d = addBand(BandType::Detail, alto, QStringLiteral("DetailBand1"));
    for (const Col &c : cols) {
        report::Element &e = d.field(c.x, 0.5, c.w, 4, QString::fromLatin1(c.campo));
        if (c.derecha)
            e.right();
        // Tests the first character, so a column without a format leaves its field untouched. Only
        // the receipts' total has one.
        if (*c.formato)
            e.format(QString::fromLatin1(c.formato));
    }
    if (lista == TFormInfTomador::Polizas)
        d.field(35, 4, 32, 4, QStringLiteral("lCia")).italic();

    if (lista == TFormInfTomador::Recibos) {
        // Runs for each detail row and adds its amount to m_suma. Each value becomes Money before
        // being added, so the sum is kept in Money and not in floating point: 10.50 and 20.25 give
        // 30.75.
        d.beforePrint = [this](report::Band &) {
            m_suma += Money::fromDouble(dataSet()->value(QStringLiteral("Total")).toDouble());
            return true;
        };
        report::Band &s = addBand(BandType::Summary, 10, QStringLiteral("SummaryBand1"));
        s.hline(0, 0.5, w);
        s.label(0, 2, 50, 5, QStringLiteral("TOTAL RECIBOS")).bold().size(9);
        s.label(130, 2, 18, 5, QStringLiteral("Totales")).bold();
        // Created empty because the sum is unknown while the layout is built. The summary's
        // beforePrint finds it by this name, which must be the same in both places.
        s.label(150, 2, w - 150, 5, QString()).named(QStringLiteral("QRLabelTot")).bold().right();
        s.beforePrint = [this](report::Band &) {
            // The euros summed, shown in the display currency.
            setCaption(QStringLiteral("QRLabelTot"), FormateaImporte(m_suma));
            return true;
        };
        // Cleared once printed, so a second pass over the same report does not start from the
        // previous total.
        s.afterPrint = [this](report::Band &) { m_suma = Money(); };
    }

    report::Band &pf = addBand(BandType::PageFooter, 12, QStringLiteral("PageFooterBand1"));
    pf.hline(0, 0.5, w);
    pf.label(0, 1.5, 18, 4, QStringLiteral("Selección")).bold().italic();
    pf.label(19, 1.5, w - 19, 4, criterios).named(QStringLiteral("QRLabelSel"));
    // The same comment text is printed for the three lists, but its caption is "Comentario" for
    // policies and "Leyenda" for receipts and claims.
    pf.label(0, 6, 18, 4,
             lista == TFormInfTomador::Polizas ? QStringLiteral("Comentario")
                                               : QStringLiteral("Leyenda"))
        .bold()
        .italic();
    pf.label(19, 6, w - 19, 4, comentario).named(QStringLiteral("QRLabelCom"));
    // Also resets the sum at the start, which covers a run that stopped before reaching the
    // summary and its own reset.
    BeforePrint = [this](report::Report &) { m_suma = Money(); };
}
