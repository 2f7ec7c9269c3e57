/*
 * Loads bank remittances and their charges from the database into two in-memory row sets and
 * prints them, either as a record with its charges or as a one-line-per-remittance list.
 * ImprimeRemesasBanco opens the dialog, whose buttons call Ejecuta; that has CreaInforme turn the
 * choices into a filter and an index order and build the report. Both reports fill their TDRb in
 * the initialiser list, so the data is complete before any band is laid out. Bands refer to
 * columns by name, so the names listed in TDRb and those used in the layouts must change together.
 */
#include "QRRecBan.h"

#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Moneda.h"
#include "platform/db/Table.h"
#include "platform/ui/ErrorReport.h"
#include "receipts/FormRecBanco.h"
#include "reference/QRCia.h"
#include "ui/FormImprimir.h"
#include "ui/Modal.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using report::BandType;

namespace {

// Decodes the literal as UTF-8 so that characters such as "º" and "í" survive; the column table
// below holds plain char pointers and needs this conversion at run time.
QString texto(const char *s)
{
    return QString::fromUtf8(s);
}

// The width is a minimum: ceros(49, 4) gives "0049", while a number with more digits than ancho is
// kept whole, not cut.
QString ceros(int n, int ancho)
{
    return QStringLiteral("%1").arg(n, ancho, 10, QLatin1Char('0'));
}

} // namespace

// Reads everything at construction, with one query for the charges of each remittance, so the
// report prints a snapshot. The values given to addRow are matched to these column names by
// position.
TDRb::TDRb(const QString &filtro, const QString &orden)
    : Rb(QStringList{"Codigo", "Titulo", "Fecha", "Imputa", "Sit", "FSit", "Nota", "NC",
                     "NumCargos", "TotalCargos"}),
      Det(QStringList{"RecBan", "Recibo", "Importe", "Titular", "Nif", "NumeroCuenta"})
{
    db::Database &b = DApp->Base();
    db::Table t(&b, QStringLiteral("RecBan"));
    t.SetLockRecords(false);
    t.SetIndexFieldNames(orden);
    if (!filtro.isEmpty()) {
        t.SetFilter(filtro);
        t.SetFiltered(true);
    }
    t.Open();
    Rb.setDisplayFormat(QStringLiteral("Fecha"), QStringLiteral("dd/mm/yyyy"));
    Rb.setDisplayFormat(QStringLiteral("Imputa"), QStringLiteral("dd/mm/yyyy"));
    for (t.First(); !t.Eof(); t.Next()) {
        auto i = [&](const char *f) { return t.FieldByName(QString::fromLatin1(f)).AsInteger(); };
        auto v = [&](const char *f) { return t.FieldByName(QString::fromLatin1(f)).Value(); };
        const int codigo = i("Codigo");
        // Builds the printed account from its stored parts. With Pdc "ES12", entity 49, branch
        // 1500, control 6 and account 1234567 the result is "ES12.0049.1500.06.0001234567". Cuenta
        // is read as a double and cast to 64 bits because ten digits can exceed a 32-bit int,
        // whereas a double still holds them exactly.
        const QString nc =
            t.FieldByName(QStringLiteral("Pdc")).AsString() + QLatin1Char('.') +
            ceros(i("Entidad"), 4) + QLatin1Char('.') + ceros(i("Sucursal"), 4) + QLatin1Char('.') +
            ceros(i("Control"), 2) + QLatin1Char('.') +
            QStringLiteral("%1").arg(
                static_cast<qint64>(t.FieldByName(QStringLiteral("Cuenta")).AsFloat()), 10, 10,
                QLatin1Char('0'));
        // The outer join keeps a charge whose mandate no longer exists, with holder, Nif and
        // account empty. An inner join would drop it from the page and also from the count and
        // total, which are taken from these rows.
        const db::ResultSet det = b.select(
            QStringLiteral(
                "SELECT d.Recibo, d.Importe, m.Titular, m.Nif, m.NumeroCuenta FROM RecBanD d "
                "LEFT OUTER JOIN CliMan m ON m.IDClienteMandato = d.IDClienteMandato "
                "WHERE d.RecBan = :r ORDER BY d.Codigo"),
            {{QStringLiteral(":r"), codigo}});
        // The total printed is the sum of the charges printed, in the working currency.
        Money suma;
        for (int k = 0; k < det.rows.size(); ++k) {
            const Money m = det.money(k, 1);
            // Each charge is converted before it is added, so the sum is in the working currency.
            // It goes back through MonedaAEuros below because FormateaImporte is given euros here,
            // as it is for the single charges.
            suma += EurosAMoneda(m);
            Det.addRow({codigo, det.rows[k].value(0), FormateaImporte(m), det.rows[k].value(2),
                        det.rows[k].value(3), det.rows[k].value(4)});
        }
        // The master row can be added only after the loop, as it carries the count and sum of the
        // charges. A remittance without charges still gets its row, with 0 and a zero amount.
        Rb.addRow({codigo, v("Titulo"), v("Fecha"), v("Imputa"), v("Sit"), v("FSit"), v("Nota"), nc,
                   int(det.rows.size()), FormateaImporte(MonedaAEuros(suma))});
    }
    // Det holds the charges of all the remittances read, one after another; this link on the
    // remittance code is what ties them to the current master row.
    Det.linkToMaster(&Rb, QStringLiteral("Codigo"), QStringLiteral("RecBan"));
}

// The report keeps pointers to the row sets inside its own m_datos, so the data lives exactly as
// long as the report that prints it.
TQRRecBanFic::TQRRecBanFic(const QString &filtro, const QString &orden) : m_datos(filtro, orden)
{
    name = QStringLiteral("TQRRecBanFic");
    title = QStringLiteral("Ficha recibos banco");
    description = QStringList{QStringLiteral("Ficha")};
    printIfEmpty = false;
    setDataSet(&m_datos.Rb);
    CabeceraInformeCia(*this, QStringLiteral("Remesa banco"));

    report::Band &d = addBand(BandType::Detail, 24, QStringLiteral("DetailBand"));
    // Places a small heading with its value underneath: 4 units of label, then 5 of field. A pair
    // starting at y = 11 therefore ends at 20, within the 24 of the band.
    auto par = [&](double x, double y, double w, const QString &titulo, const QString &campo) {
        d.label(x, y, w, 4, titulo).size(7).bold();
        d.field(x, y + 4, w, 5, campo).framed(false, true, false, false);
    };
    par(0, 0, 20, texto("Rb Nº"), QStringLiteral("Codigo"));
    par(22, 0, 24, QStringLiteral("Fecha"), QStringLiteral("Fecha"));
    d.label(48, 0, 100, 4, QStringLiteral("Ordenante")).size(7).bold();
    // Falls back to NombreTitular when NombreComercial is empty. This is fixed text set while the
    // report is built, so it is the same for all the remittances printed.
    d.label(48, 4, 100, 5,
            (NombreComercial.isEmpty() ? NombreTitular : NombreComercial) + QStringLiteral("  ") +
                NifMediador)
        .named(QStringLiteral("QRLabelOrdenante"))
        .framed(false, true, false, false);
    par(0, 11, 70, QStringLiteral("Abonar en cuenta"), QStringLiteral("NC"));
    par(72, 11, 24, QStringLiteral("F. Imput."), QStringLiteral("Imputa"));

    // The x positions and widths of these fields are repeated in the header band below; move a
    // column in both places or its title no longer stands over it.
    report::Band &c = addSubDetail(d, &m_datos.Det, 5, QStringLiteral("SubDetailCargos"));
    c.field(0, 0, 20, 5, QStringLiteral("Recibo")).right();
    c.field(24, 0, 60, 5, QStringLiteral("Titular"));
    c.field(86, 0, 24, 5, QStringLiteral("Nif"));
    c.field(112, 0, 52, 5, QStringLiteral("NumeroCuenta"));
    c.field(166, 0, 24, 5, QStringLiteral("Importe")).right();
    report::Band &hc = c.addHeader(7, QStringLiteral("GroupHeaderCargos"));
    hc.label(0, 1, 20, 5, texto("Nº Rec.")).bold().right();
    hc.label(24, 1, 60, 5, QStringLiteral("Titular")).bold();
    hc.label(86, 1, 24, 5, QStringLiteral("Nif")).bold();
    hc.label(112, 1, 52, 5, QStringLiteral("Pdc - Ent. - Suc. - DC - Cuenta")).bold();
    hc.label(166, 1, 24, 5, QStringLiteral("Importe")).bold().right();
    hc.hline(0, 6.5, 190);
    report::Band &pie = c.addFooter(8, QStringLiteral("GroupFooterCargos"));
    pie.hline(0, 0.5, 190);
    pie.label(0, 2, 30, 5, QStringLiteral("TOTAL")).bold();
    pie.label(86, 2, 24, 5, texto("Nº R.")).bold();
    pie.label(112, 2, 20, 5, QString()).named(QStringLiteral("QRLabelNumero")).bold();
    pie.label(150, 2, 40, 5, QString()).named(QStringLiteral("QRLabelTotal")).bold().right();
    // The two captions depend on the current remittance, so they are created empty and filled from
    // its master row just before the footer prints. The names passed to find must match those
    // given above, since its result is dereferenced directly.
    pie.beforePrint = [this](report::Band &b) {
        b.find(QStringLiteral("QRLabelNumero"))
            ->setCaption(m_datos.Rb.value(QStringLiteral("NumCargos")).toString());
        b.find(QStringLiteral("QRLabelTotal"))
            ->setCaption(m_datos.Rb.value(QStringLiteral("TotalCargos")).toString());
        return true;
    };
}

// Uses the same data as the record report but lays out no band for Det. The charges are still
// needed, because the amount column is their sum.
TQRRecBanLis::TQRRecBanLis(const QString &filtro, const QString &orden) : m_datos(filtro, orden)
{
    name = QStringLiteral("TQRRecBanLis");
    title = QStringLiteral("Listado recibos banco");
    description = QStringList{QStringLiteral("Listado")};
    printIfEmpty = false;
    setDataSet(&m_datos.Rb);
    CabeceraInformeCia(*this, QStringLiteral("Remesas banco"));
    // The titles hang from the page header, whose pointer is used at once, so that band must exist
    // by now; keep this after CabeceraInformeCia.
    report::Band &ch = band(BandType::PageHeader)->addChild(7, QStringLiteral("ChildBandTitulos"));
    report::Band &d = addBand(BandType::Detail, 5, QStringLiteral("DetailBand"));
    struct Col
    {
        double x, w;
        const char *titulo, *campo;
        bool derecha;
    };
    // One entry places both the title and the field, which keeps them aligned. The last column
    // starts at 168 and is 22 wide, ending at 190, the length of the rule under the titles.
    const Col cols[] = {
        {0, 16, "Nº R.B.", "Codigo", true},          {18, 20, "Fecha", "Fecha", false},
        {40, 56, "Título", "Titulo", false},         {98, 50, "Nº C.", "NC", false},
        {150, 18, "F. Imputación", "Imputa", false}, {168, 22, "Importe", "TotalCargos", true}};
    for (const Col &c : cols) {
        report::Element &t = ch.label(c.x, 1, c.w, 5, texto(c.titulo)).bold();
        report::Element &f = d.field(c.x, 0, c.w, 5, QString::fromLatin1(c.campo));
        if (c.derecha) {
            t.right();
            f.right();
        }
    }
    ch.hline(0, 6.5, 190);
}

TFormRecBanImprimir::TFormRecBanImprimir(QWidget *parent, int remesa, const QString &filtroLista)
    : QDialog(parent), m_remesa(remesa), m_filtroLista(filtroLista)
{
    setObjectName(QStringLiteral("FormRecBanImprimir"));
    setWindowTitle(texto("Recibos banco · Imprimir"));
    auto *v = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    v->addLayout(g);
    ComboInforme = new QComboBox;
    ComboInforme->addItems({QStringLiteral("Ficha"), QStringLiteral("Listado")});
    ComboOrden = new QComboBox;
    // CreaInforme works from the positions in these combos, not their texts: entry 1 of the report
    // combo is the list, and the order entries must stay parallel to its array of index fields.
    ComboOrden->addItems({texto("Aviso Nº"), QStringLiteral("Fecha"), texto("Título")});
    ComboDestino = new QComboBox;
    RellenaDestinos(ComboDestino);
    auto *li = new QLabel(QStringLiteral("I&nforme"));
    li->setBuddy(ComboInforme);
    g->addWidget(li, 0, 0);
    g->addWidget(ComboInforme, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Ordenado")), 1, 0);
    g->addWidget(ComboOrden, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Impresora")), 2, 0);
    g->addWidget(ComboDestino, 2, 1);
    CheckTodo = new QCheckBox(QStringLiteral("Imprimir &todo"));
    g->addWidget(CheckTodo, 3, 1);
    auto *b = new QHBoxLayout;
    b->addStretch();
    BImprimir = new QPushButton(QStringLiteral("&Impr."));
    BPrevisualizar = new QPushButton(QStringLiteral("Pre&v."));
    BCerrar = new QPushButton(QStringLiteral("&Cerrar"));
    BAyuda = new QPushButton(QStringLiteral("A&yud."));
    for (QPushButton *p : {BImprimir, BPrevisualizar, BCerrar, BAyuda})
        b->addWidget(p);
    v->addLayout(b);
    // The dialog closes only if guarded returns true and Ejecuta reports a print; otherwise it
    // stays open with its choices intact. The preview ignores the result and leaves the dialog
    // open, so printing can follow.
    connect(BImprimir, &QPushButton::clicked, this, [this] {
        bool impreso = false;
        if (ui::guarded(this, [&] { impreso = Ejecuta(false); }) && impreso)
            accept();
    });
    connect(BPrevisualizar, &QPushButton::clicked, this,
            [this] { ui::guarded(this, [&] { Ejecuta(true); }); });
    connect(BCerrar, &QPushButton::clicked, this, &QDialog::reject);
}

// With the box unticked the filter picks the one remittance, for example "Codigo=12"; ticked, it
// is the filter received from the list, which may be empty and then selects all.
std::unique_ptr<report::Report> TFormRecBanImprimir::CreaInforme() const
{
    const QString filtro =
        CheckTodo->isChecked() ? m_filtroLista : QStringLiteral("Codigo=%1").arg(m_remesa);
    static const char *const ordenes[] = {"Codigo", "Fecha", "Titulo"};
    // A combo without a selection reports -1, which qBound turns into 0, so the order falls back
    // to "Codigo" instead of indexing outside the array.
    const QString orden = QString::fromLatin1(ordenes[qBound(0, ComboOrden->currentIndex(), 2)]);
    if (ComboInforme->currentIndex() == 1)
        return std::make_unique<TQRRecBanLis>(filtro, orden);
    return std::make_unique<TQRRecBanFic>(filtro, orden);
}

// Builds a new report on every call, so printing after a preview reads the database again. The
// report is owned here and stays alive until ImprimeInforme returns.
bool TFormRecBanImprimir::Ejecuta(bool previsualizar)
{
    std::unique_ptr<report::Report> r = CreaInforme();
    return ImprimeInforme(this, *r, previsualizar, ComboDestino, PideArchivoPdfDialogo, [] {});
}

// The remittance window may not be open; its global pointer is then null and the list filter is
// empty, so ticking the box covers every remittance.
void ImprimeRemesasBanco(int remesa)
{
    TFormRecBanImprimir d(QApplication::activeWindow(), remesa,
                          FormRecBanco ? FormRecBanco->FiltroLista : QString());
    ui::EjecutaModal(d);
}
