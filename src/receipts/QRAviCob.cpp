/*
 * Prints collection notices, either one per page with its receipts or as a list with one line
 * each. Constructing TDAvi reads the database at once and fills a master set of notices, a linked
 * detail set of receipts and the overall count and sum. Each report holds its own TDAvi and builds
 * its bands over those sets; the page-per-notice one also writes the grand total as fixed text, so
 * the data has to be loaded before the layout. The print form chooses between the two reports and
 * between one notice and all of them.
 */
#include "QRAviCob.h"

#include "core/DApp.h"
#include "core/Moneda.h"
#include "reference/QRCia.h"
#include "ui/Modal.h"

#include <QApplication>
#include <QPushButton>

using report::BandType;

namespace {

QString texto(const char *s)
{
    return QString::fromUtf8(s);
}

// A sort column cannot be a bound parameter, so orden is compared with the known names: Fecha
// gives a.Fecha, a.Codigo, while a name other than Fecha or Titulo, or an empty one, sorts by
// number.
QString ordenAviso(const QString &orden)
{
    // Ties in date or title keep the notice number order.
    if (orden == QLatin1String("Fecha") || orden == QLatin1String("Titulo"))
        return QStringLiteral("a.") + orden + QStringLiteral(", a.Codigo");
    return QStringLiteral("a.Codigo");
}

} // namespace

TDAvi::TDAvi(int aviso, const QString &orden)
    : Avi(QStringList{"Codigo", "Fecha", "Titulo", "Sit", "Nota", "NumRecibos", "TotalAviso",
                      "Orden"}),
      Det(QStringList{"Aviso",     "Recibo", "Tom",       "Propuesta",   "Compania", "RecCia",
                      "Efecto",    "Vto",    "Total",     "Contravalor", "Poliza",   "Riesgo",
                      "MatRef",    "lCia",   "Apellidos", "Nombre",      "Nif",      "Via",
                      "Direccion", "Postal", "Poblacion", "Provincia"})
{
    db::Database &b = DApp->Base();
    db::Params p;
    QString donde;
    // Zero means every notice. The condition and its parameter serve both queries, so each must
    // give AviCob the alias a.
    if (aviso != 0) {
        donde = QStringLiteral(" WHERE a.Codigo = :a");
        p.push_back({QStringLiteral(":a"), aviso});
    }
    const db::ResultSet avisos =
        b.select(QStringLiteral("SELECT a.Codigo, a.Fecha, a.Titulo, a.Sit, a.Nota FROM AviCob a") +
                     donde + QStringLiteral(" ORDER BY ") + ordenAviso(orden),
                 p);
    // The rows in one read; a missing receipt keeps only the holder, a missing policy or
    // insurer leaves its fields empty.
    const db::ResultSet det = b.select(
        QStringLiteral(
            "SELECT d.Aviso, d.Recibo, d.Apellidos, d.Nombre, r.Poliza, r.Compania, r.RecCia, "
            "r.Efecto, r.Vto, r.Total, p.Poliza, p.Riesgo1, p.MatRef, c.Compania, r.Codigo, "
            "d.Nif, d.Via, d.Direccion, d.Postal, d.Poblacion, d.Provincia "
            "FROM AviCobDe d INNER JOIN AviCob a ON a.Codigo = d.Aviso "
            "LEFT OUTER JOIN Recibo r ON r.Codigo = d.Recibo "
            "LEFT OUTER JOIN Poliza p ON p.Codigo = r.Poliza "
            "LEFT OUTER JOIN Compania c ON c.Codigo = r.Compania") +
            donde + QStringLiteral(" ORDER BY d.Aviso, d.Codigo"),
        p);
    // Count and sum per notice, gathered from the detail first because the master rows below carry
    // them.
    QHash<int, QPair<int, Money>> porAviso;
    for (int k = 0; k < det.rows.size(); ++k) {
        const QVariantList &f = det.rows[k];
        const QString ape = f.value(2).toString().trimmed();
        const QString nom = f.value(3).toString().trimmed();
        // Without a first name the surname stands alone, with no comma after it.
        const QString tom = nom.isEmpty() ? ape : ape + QStringLiteral(", ") + nom;
        // Column 14 is r.Codigo, which the outer join leaves null when the receipt is not there.
        // The fixed indexes follow the SELECT list, so a column added in the middle shifts those
        // after it.
        const bool hayRecibo = !f.value(14).isNull();
        const Money suyo = hayRecibo ? det.money(k, 9) : Money();
        const QString importe = hayRecibo ? FormateaImporte(suyo) : QString();
        auto v = [&](int i) { return hayRecibo ? f.value(i) : QVariant(); };
        // Values go in the order of Det's field names: Propuesta gets the receipt's own Poliza,
        // column 4, and Poliza the one read from the policy row, column 10.
        Det.addRow({f.value(0),  f.value(1),
                    tom,         v(4),
                    v(5),        v(6),
                    v(7),        v(8),
                    importe,     hayRecibo ? FormateaContravalor(importe) : QString(),
                    v(10),       v(11),
                    v(12),       v(13),
                    ape,         nom,
                    f.value(15), f.value(16),
                    f.value(17), f.value(18),
                    f.value(19), f.value(20)});
        // The first use of a notice creates its entry. A line whose receipt is missing still
        // counts as one and adds zero, so the number can exceed the receipts that show an amount.
        auto &suma = porAviso[f.value(0).toInt()];
        ++suma.first;
        suma.second += suyo;
        ++numRecibos;
        total += suyo;
    }
    Avi.setDisplayFormat(QStringLiteral("Fecha"), QStringLiteral("dd/mm/yyyy"));
    Det.setDisplayFormat(QStringLiteral("Efecto"), QStringLiteral("dd/mm/yyyy"));
    Det.setDisplayFormat(QStringLiteral("Vto"), QStringLiteral("dd/mm/yyyy"));
    int orden_ = 0;
    for (const QVariantList &f : avisos.rows) {
        // A notice without lines has no entry, and value then gives a count of 0 and a zero sum.
        const auto suma = porAviso.value(f.value(0).toInt());
        Avi.addRow({f.value(0), f.value(1), f.value(2), f.value(3), f.value(4), suma.first,
                    FormateaImporte(suma.second), ++orden_});
    }
    // While a notice is current, Det gives just the rows whose Aviso equals its Codigo.
    Det.linkToMaster(&Avi, QStringLiteral("Codigo"), QStringLiteral("Aviso"));
}

TQRAviCobFic::TQRAviCobFic(int aviso, const QString &orden) : m_datos(aviso, orden)
{
    name = QStringLiteral("TQRAviCobFic");
    title = texto("Avisos de cobro · Ficha");
    description = QStringList{QStringLiteral("Ficha")};
    printIfEmpty = false;
    setDataSet(&m_datos.Avi);
    CabeceraInformeCia(*this, QStringLiteral("Avisos de cobro"));

    report::Band &d = addBand(BandType::Detail, 24, QStringLiteral("DetailBand"));
    d.forceNewPage = true;
    // Title above, value 4 lower in a field 5 high, so a pair takes 9 from y; the notes begin at
    // 11, below the row.
    auto par = [&](double x, double y, double w, const QString &titulo, const QString &campo) {
        d.label(x, y, w, 4, titulo).size(7).bold();
        d.field(x, y + 4, w, 5, campo).framed(false, true, false, false);
    };
    par(0, 0, 20, texto("Avis. Nº"), QStringLiteral("Codigo"));
    par(22, 0, 24, QStringLiteral("Fecha"), QStringLiteral("Fecha"));
    par(48, 0, 110, texto("Título"), QStringLiteral("Titulo"));
    par(160, 0, 30, texto("Situación"), QStringLiteral("Sit"));
    d.label(0, 11, 40, 4, QStringLiteral("Observaciones")).size(7).bold();
    d.memoField(0, 15, 190, 8, QStringLiteral("Nota")).stretch();

    // Each receipt takes two rows of 5 in a band of 10. The header's titles use the same left
    // positions as the fields under them, so moving a column means changing both.
    report::Band &c = addSubDetail(d, &m_datos.Det, 10, QStringLiteral("SubDetailRecibos"));
    c.field(0, 0, 18, 5, QStringLiteral("Recibo")).right();
    c.field(20, 0, 30, 5, QStringLiteral("Poliza"));
    c.field(52, 0, 30, 5, QStringLiteral("RecCia"));
    c.field(84, 0, 70, 5, QStringLiteral("Tom"));
    c.field(140, 0, 24, 5, QStringLiteral("Contravalor")).italic().right();
    c.field(166, 0, 24, 5, QStringLiteral("Total")).right();
    c.field(0, 5, 18, 5, QStringLiteral("Efecto"));
    c.field(20, 5, 18, 5, QStringLiteral("Vto"));
    c.field(40, 5, 50, 5, QStringLiteral("lCia"));
    c.field(92, 5, 26, 5, QStringLiteral("MatRef"));
    c.field(120, 5, 70, 5, QStringLiteral("Riesgo"));
    report::Band &hc = c.addHeader(12, QStringLiteral("GroupHeaderRecibos"));
    hc.label(0, 1, 18, 5, texto("Recibo Nº")).bold().right();
    hc.label(20, 1, 30, 5, texto("Nº Póliza")).bold();
    hc.label(52, 1, 30, 5, texto("Nº Rec. Cía")).bold();
    hc.label(84, 1, 50, 5, QStringLiteral("Tomador")).bold();
    hc.label(166, 1, 24, 5, QStringLiteral("Importe")).bold().right();
    hc.label(0, 6, 38, 5, QStringLiteral("Efecto - Vto.")).bold();
    hc.label(40, 6, 50, 5, texto("Compañía")).bold();
    hc.label(92, 6, 26, 5, QStringLiteral("Mat./Ref.")).bold();
    hc.label(120, 6, 70, 5, QStringLiteral("Riesgo")).bold();
    hc.hline(0, 11.5, 190);

    // The count and the sum run over every notice printed.
    report::Band &s = addBand(BandType::Summary, 12, QStringLiteral("SummaryBand"));
    s.hline(0, 0.5, 190);
    // TDAvi has already added everything up, so the total is written as plain text and does not
    // depend on the bands printed.
    const QString importe = FormateaImporte(m_datos.total);
    s.label(0, 2, 20, 5, texto("Nº Rbos.")).bold();
    s.label(22, 2, 20, 5, QString::number(m_datos.numRecibos)).named(QStringLiteral("QRNumero"));
    s.label(100, 2, 20, 5, QStringLiteral("Total")).bold();
    s.label(124, 2, 40, 5, FormateaContravalor(importe)).italic().right();
    s.label(150, 2, 40, 5, importe).named(QStringLiteral("QRTotal")).bold().right();

    report::Band &pie = addBand(BandType::PageFooter, 8, QStringLiteral("PageFooterBand"));
    pie.hline(0, 0.5, 190);
    pie.sysData(0, 2, 60, 4, report::SysDataKind::Date).prefix(QStringLiteral("Fecha: "));
    pie.sysData(130, 2, 60, 4, report::SysDataKind::PageNumber).prefix(texto("Página: ")).right();
}

TQRAviCobLis::TQRAviCobLis(int aviso, const QString &orden) : m_datos(aviso, orden)
{
    name = QStringLiteral("TQRAviCobLis");
    title = QStringLiteral("Listado avisos de cobro");
    description = QStringList{QStringLiteral("Listado")};
    printIfEmpty = false;
    setDataSet(&m_datos.Avi);
    CabeceraInformeCia(*this, QStringLiteral("Avisos de cobro"));
    // The titles hang from the page header, so they come again on each page.
    report::Band &ch = band(BandType::PageHeader)->addChild(7, QStringLiteral("ChildBandTitulos"));
    report::Band &d = addBand(BandType::Detail, 5, QStringLiteral("DetailBand"));
    struct Col
    {
        double x, w;
        const char *titulo, *campo;
        bool derecha;
    };
    // Each line carries its own notice's receipt count and total.
    const Col cols[] = {{0, 18, "Aviso Nº", "Codigo", true},
                        {22, 22, "Fecha", "Fecha", false},
                        {46, 96, "Título", "Titulo", false},
                        {144, 16, "Nº Rbos.", "NumRecibos", true},
                        {162, 28, "Total", "TotalAviso", true}};
    // One row of the table places both the title and its field, which keeps them aligned. The last
    // column ends at 162 + 28 = 190, the length of the line below the titles.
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

TFormAviCobImprimir::TFormAviCobImprimir(QWidget *parent, int aviso)
    : TFormDocImprimir(parent, texto("Avisos de cobro · Imprimir"),
                       {{texto("Aviso Nº"), QStringLiteral("Codigo")},
                        {QStringLiteral("Fecha"), QStringLiteral("Fecha")},
                        {texto("Título"), QStringLiteral("Titulo")}},
                       aviso, QString(),
                       // "Imprimir todo" hands over the empty filter: every notice.
                       [aviso](bool listado, const QString &filtro,
                               const QString &orden) -> std::unique_ptr<report::Report> {
                           // Zero reaches TDAvi as no condition at all, so either report then
                           // loads every notice. aviso is captured by value because the function
                           // may be called after this constructor's parameter is gone.
                           const int uno = filtro.isEmpty() ? 0 : aviso;
                           if (listado)
                               return std::make_unique<TQRAviCobLis>(uno, orden);
                           return std::make_unique<TQRAviCobFic>(uno, orden);
                       })
{
    setObjectName(QStringLiteral("FormAviCobImprimir"));
    BAyuda->hide();
    BCerrar->setToolTip(QStringLiteral("Cerrar"));
    BImprimir->setToolTip(QStringLiteral("Imprimir"));
    BPrevisualizar->setToolTip(QStringLiteral("Previsualizar"));
}

void ImprimeAvisoCobro(int aviso)
{
    // The dialog is a local object, so it has to be run modally here and is destroyed on return.
    TFormAviCobImprimir d(QApplication::activeWindow(), aviso);
    ui::EjecutaModal(d);
}
