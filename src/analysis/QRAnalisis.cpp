/*
 * Builds the printed analysis reports: a grid of twelve months per party, a page with one chart
 * image, and a grid of insurers per collector. The constructors lay out bands with empty labels
 * that carry systematic names, and the beforePrint handlers find those labels by name and fill
 * them. In the two grids the group header clears the running block, the detail rows add to it
 * without printing, the footer prints it and adds it to the grand total, and the summary prints
 * that total. BeforePrint clears the totals so that a repeated run starts from zero.
 */
#include "QRAnalisis.h"

#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Piezas.h"
#include "platform/db/Database.h"
#include "platform/sys/Formats.h"

#include <map>
#include <set>

using report::Band;
using report::BandType;

namespace {

// Negative amounts keep their sign; zero prints blank.
const QString kImporteMes = QStringLiteral("#,##0.00;-#,##0.00; ");
const QString kPorcentajeMes = QStringLiteral("0.0;-0.0; ");
const QString kImporteAnio = QStringLiteral("#,##0.00 €;-#,##0.00 €; ");
const QString kPorcentajeAnio = QStringLiteral("0.0 %;-0.0 %; ");

// Twelve months of 20 mm from 33 end at 273, just inside the 277 mm that the rules across the page
// take up.
constexpr double kIzquierda = 33; // where the months start, in mm
constexpr double kMes = 20;       // width of a month

QString Texto(double v, const QString &formato)
{
    return sys::formatFloat(formato, v);
}

// The page header of the analysis reports: trade name and holder, title, the dialog's
// stamps and the page.
void Cabecera(report::Report &r, const QString &rotulo)
{
    Band &ph = r.addBand(BandType::PageHeader, 20, QStringLiteral("x"));
    ph.label(0, 0, 80, 5, QString()).named(QStringLiteral("QRLabelEmp")).bold().center();
    ph.label(0, 6, 80, 4, QString()).named(QStringLiteral("QRLabelLicTit")).center().size(7);
    ph.label(80, 0, 117, 6, r.title.toUpper()).bold().size(11).center();
    ph.label(80, 7, 117, 5, rotulo).bold().italic().center();
    ph.label(210, 0, 67, 4, QString()).named(QStringLiteral("QRLabelFec")).size(7);
    ph.label(210, 4, 67, 4, QString()).named(QStringLiteral("QRLabelHor")).size(7);
    ph.label(210, 8, 67, 4, QString()).named(QStringLiteral("QRLabelUsu")).size(7);
    ph.sysData(210, 12, 67, 4, report::SysDataKind::PageNumberOfCount)
        .prefix(QStringLiteral("Página: "))
        .named(QStringLiteral("QRLabelPag"))
        .size(7);
    ph.hline(0, 18, 277);
    // The names are read when the header prints and not when the report is built, so a change made
    // in between still shows.
    ph.beforePrint = [](Band &b) {
        b.find(QStringLiteral("QRLabelEmp"))->setCaption(NombreComercial);
        b.find(QStringLiteral("QRLabelLicTit"))
            ->setCaption(UnePiezas({NombreTitular, NifMediador}, QStringLiteral(" · ")));
        return true;
    };
}

// Condition and note texts start out empty; their labels carry names so that they can be found and
// filled in later.
void Pie(report::Report &r)
{
    Band &pf = r.addBand(BandType::PageFooter, 12, QStringLiteral("PageFooterBand1"));
    pf.hline(0, 0.5, 277);
    pf.label(0, 1.5, 20, 4, QStringLiteral("Condiciones")).bold().size(7);
    pf.label(22, 1.5, 255, 4, QString()).named(QStringLiteral("QRLabelCnd")).size(7);
    pf.label(0, 6.5, 20, 4, QStringLiteral("Nota")).bold().size(7);
    pf.label(22, 6.5, 255, 4, QString()).named(QStringLiteral("QRLabelNot")).size(7);
}

// The name of a party: exactly one row of its table gives its first 30 characters.
QString Nombre(const QString &tabla, const QString &campo, const QVariant &codigo)
{
    // SQL cannot bind identifiers, so table and column are placed in the text and only the code is
    // a parameter. No match gives an empty name rather than an error, and the block still prints
    // with its code.
    const db::ResultSet rs =
        DApp->Base().select(QStringLiteral("SELECT %1 FROM %2 WHERE Codigo = :c").arg(campo, tabla),
                            {{QStringLiteral(":c"), codigo.toInt()}});
    return rs.rows.size() == 1 ? rs.rows[0][0].toString().left(30) : QString();
}

} // namespace

// Shares of the net premium pn: cm as a percentage, cc on the same scale, and the difference. With
// pn 1,000, cm 150 and cc 30 the results are 15, 3 and 12. Each share passes through Money before
// it is used again, so pr is the exact difference of the two stored values. A zero pn or a zero cm
// makes all three 0.
void PorcentajesMes(Money pn, Money cm, Money cc, double *pcm, double *pcc, double *pr)
{
    const Money m = pn.isZero() ? Money() : Money::fromDouble(cm.toDouble() * 100 / pn.toDouble());
    const Money c =
        cm.isZero() ? Money() : Money::fromDouble(cc.toDouble() * m.toDouble() / cm.toDouble());
    *pcm = m.toDouble();
    *pcc = c.toDouble();
    *pr = (m - c).toDouble();
}

// The definitions are built once, on the first call, and the returned reference stays valid until
// the program ends. A class name that is not in the table makes at throw std::out_of_range.
const DefInformeMensual &InformeMensual(const QString &clase)
{
    static const std::map<QString, DefInformeMensual> defs = [] {
        std::map<QString, DefInformeMensual> m;
        // Titles and total captions contain accented letters and are read as UTF-8; the other
        // texts are plain ASCII, for which Latin-1 is enough. The values fill the structure by
        // position, so their order must follow its fields.
        auto pon = [&m](const char *c, const char *t, const char *parte, const char *fecha,
                        const char *tabla, const char *campo, const char *cab, const char *total) {
            m[QString::fromLatin1(c)] = {QString::fromLatin1(c),     QString::fromUtf8(t),
                                         QString::fromLatin1(parte), QString::fromLatin1(fecha),
                                         QString::fromLatin1(tabla), QString::fromLatin1(campo),
                                         QString::fromLatin1(cab),   QString::fromUtf8(total)};
        };
        pon("TQRAnaCiaFacGloSimple", "Informe facturación compañías", "Compania", "Efecto",
            "Compania", "Compania", "CIAS", "Total Cía.");
        pon("TQRAnaSubFacGloSimple", "Análisis facturacion sub/agentes y cobradores", "Sub",
            "Efecto", "Subagent", "Subagente", "SB/CB", "Total Sub.");
        pon("TQRAnaProFacGloSimple", "Análisis facturación proveedores", "Proveedor", "Efecto",
            "Proveedo", "Proveedor", "PRO", "Total Cía.");
        pon("TQRAnaCiaSitGloSimple", "Informe situación compañías", "Compania", "FSitA", "Compania",
            "Compania", "CIAS", "Total Cía.");
        pon("TQRAnaSubSitGloSimple", "Análisis situación sub/agentes y cobradores", "Sub", "Fecha",
            "Subagent", "Subagente", "SB/CB", "Total Sub.");
        pon("TQRAnaProSitGloSimple", "Análisis situación proveedores", "Proveedor", "FSitA",
            "Proveedo", "Proveedor", "PRO", "Total Cía.");
        return m;
    }();
    return defs.at(clase);
}

// The definition decides which column names the party, which date gives the month and where the
// party's name is looked up; the layout is the same for all definitions. The handlers read it
// through m_def while printing, after the constructor has returned.
TQRAnaMensual::TQRAnaMensual(const DefInformeMensual &def) : m_def(def)
{
    name = def.clase;
    title = def.titulo;
    description = QStringList{QStringLiteral("Cuadrante global simple")};
    page.orientation = QPageLayout::Landscape;
    setDataSet(&createClientDataSet());
    defaultFont.setPointSizeF(6);

    Cabecera(*this, QStringLiteral("Cuadrante"));
    Band &cols =
        band(BandType::PageHeader)->addChild(6, QStringLiteral("QRChildBandCabeceraColumna"));
    cols.label(0, 1, kIzquierda, 4, def.cabecera).bold().size(7);
    const char *const meses[] = {"ENERO",      "FEBRERO", "MARZO",     "ABRIL",
                                 "MAYO",       "JUNIO",   "JULIO",     "AGOSTO",
                                 "SEPTIEMBRE", "OCTUBRE", "NOVIEMBRE", "DICIEMBRE"};
    for (int i = 0; i < 12; ++i)
        cols.label(kIzquierda + i * kMes, 1, kMes, 4, QString::fromLatin1(meses[i]))
            .bold()
            .size(7)
            .center();
    cols.hline(0, 5.5, 277);

    // The group header exists only for its handler: it clears the party's months and returns
    // false, so nothing is printed at this point.
    Band &grupo = addGroup(def.campoParte, 1, 28, QStringLiteral("QRGroup1"));
    grupo.beforePrint = [this](Band &) {
        m_parte = Meses();
        return false;
    };
    Band &det = addBand(BandType::Detail, 1, QStringLiteral("DetailBand1"));
    // Adds the row to its month and returns false, so single rows never reach the paper.
    det.beforePrint = [this](Band &) {
        report::RowSource *c = dataSet();
        QVariant f = c->value(m_def.campoFecha);
        // A value that is not a QDate is read from the first ten characters of its text, so
        // "2024-03-15T00:00:00" works as well. A row without a valid date is left out of every
        // sum.
        QDate fecha = f.typeId() == QMetaType::QDate
                          ? f.toDate()
                          : QDate::fromString(f.toString().left(10), Qt::ISODate);
        if (!fecha.isValid())
            return false;
        m_codigo = c->value(m_def.campoParte);
        // March gives index 2. Only the month is looked at, so rows from different years would add
        // up in the same column.
        const int m = fecha.month() - 1;
        auto mon = [c](const char *campo) {
            return Money::fromDouble(c->value(QString::fromLatin1(campo)).toDouble());
        };
        m_parte.to[m] += mon("Total");
        m_parte.pn[m] += mon("PrimaNeta");
        m_parte.cm[m] += mon("CM");
        m_parte.cc[m] += mon("CC");
        m_parte.r[m] += mon("R");
        return false;
    };

    // Creates the labels that rellena fills, so both must form the names alike. With suffix "C",
    // March has QRLabelCMC3 for the amount and QRLabelPCMC3 for its share. The month number also
    // keeps these names apart from the yearly line, whose label is plain QRLabelCMC; without it
    // the two would clash.
    auto bloque = [this](Band &b, const QString &sufijo, bool numerados) {
        const char *const filas[] = {"TO", "PN", "CM", "CC", "R"};
        for (int k = 0; k < 5; ++k) {
            const double y = 1 + k * 4;
            b.label(26, y, 7, 4, QString::fromLatin1(filas[k])).bold();
            for (int i = 0; i < 12; ++i) {
                const double x = kIzquierda + i * kMes;
                const QString n = numerados ? QString::number(i + 1) : QString();
                // Total and net premium have no share and take 19 mm of the month; the other rows
                // split the same width into 6 mm for the share and 13 mm for the amount.
                if (k < 2) {
                    b.label(x, y, kMes - 1, 4, QString())
                        .named(
                            QStringLiteral("QRLabel%1%2%3").arg(QLatin1String(filas[k]), sufijo, n))
                        .right();
                } else {
                    b.label(x, y, 6, 4, QString())
                        .named(QStringLiteral("QRLabelP%1%2%3")
                                   .arg(QLatin1String(filas[k]), sufijo, n))
                        .right()
                        .italic();
                    b.label(x + 6, y, kMes - 7, 4, QString())
                        .named(
                            QStringLiteral("QRLabel%1%2%3").arg(QLatin1String(filas[k]), sufijo, n))
                        .right();
                }
            }
        }
        // The yearly line, wide enough for a share and an amount in each text.
        const char *const anual[] = {"TO", "PN", "CM", "CC", "R"};
        // The five texts join without gaps: each start plus its width is the next start, 33 + 40 =
        // 73, and the last one ends at 228 + 49 = 277.
        const double xs[] = {kIzquierda, 73, 118, 173, 228}, ws[] = {40, 45, 55, 55, 49};
        for (int k = 0; k < 5; ++k)
            b.label(xs[k], 22, ws[k], 4, QString())
                .named(QStringLiteral("QRLabel%1%2").arg(QLatin1String(anual[k]), sufijo))
                .bold()
                .size(7);
        b.hline(0, 27, 277);
    };
    // The suffix "C" used below marks the party's labels, while the summary uses an empty one; the
    // footer must fill its labels with the suffix they were created with.
    Band &pie = *grupo.groupFooter();
    pie.setHeight(28);
    pie.label(0, 1, 5, 26, QString())
        .named(QStringLiteral("QRLabelCodigo"))
        .bold()
        .rotate(90)
        .size(8);
    pie.label(6, 1, 5, 26, QString()).named(QStringLiteral("QRLabelNombre")).rotate(90).size(6);
    pie.label(12, 22, 20, 4, def.rotuloTotal).bold().size(7);
    bloque(pie, QStringLiteral("C"), true);
    pie.beforePrint = [this](Band &b) {
        // The footer prints after the party's last row: its code was kept from the rows.
        const QVariant codigo = m_codigo;
        b.find(QStringLiteral("QRLabelCodigo"))->setCaption(codigo.toString());
        b.find(QStringLiteral("QRLabelNombre"))
            ->setCaption(Nombre(m_def.tablaNombre, m_def.campoNombre, codigo));
        // The block is printed first and then added to the grand total. The next group header
        // clears m_parte, so this is the last point at which the party's sums can be carried over.
        rellena(b, QStringLiteral("C"), m_parte, true);
        for (int i = 0; i < 12; ++i) {
            m_total.to[i] += m_parte.to[i];
            m_total.pn[i] += m_parte.pn[i];
            m_total.cm[i] += m_parte.cm[i];
            m_total.cc[i] += m_parte.cc[i];
            m_total.r[i] += m_parte.r[i];
        }
        return true;
    };

    Band &sum = addBand(BandType::Summary, 28, QStringLiteral("SummaryBandTotal"));
    sum.label(0, 1, 5, 20, QStringLiteral("TOTAL")).bold().rotate(90).size(8);
    sum.label(6, 1, 5, 20, QStringLiteral("MENSUAL")).bold().rotate(90).size(7);
    sum.label(12, 22, 20, 4, QStringLiteral("TOTAL ANUAL")).bold().size(7);
    bloque(sum, QString(), true);
    // The grand total is complete here because the group footers have already added their parties
    // to it.
    sum.beforePrint = [this](Band &b) {
        rellena(b, QString(), m_total, true);
        return true;
    };
    Pie(*this);

    // Without this reset, printing again after a preview would add the same rows to the old
    // totals.
    BeforePrint = [this](report::Report &) {
        m_total = Meses();
        m_parte = Meses();
    };
}

// Writes one block, monthly or total, into labels made by bloque. The suffix and numerados must be
// those passed when the block was built: a name that is not found is skipped silently, and its
// label would simply stay empty.
void TQRAnaMensual::rellena(Band &b, const QString &sufijo, const Meses &m, bool numerados)
{
    auto pon = [&b](const QString &nombre, const QString &texto) {
        if (report::Element *e = b.find(nombre))
            e->setCaption(texto);
    };
    Money to, pn, cm, cc, r;
    for (int i = 0; i < 12; ++i) {
        const QString n = numerados ? QString::number(i + 1) : QString();
        double pcm, pcc, pr;
        // The share of the result comes from the two commission shares, while its amount below is
        // the sum of the data's own R column and is not derived from CM and CC.
        PorcentajesMes(m.pn[i], m.cm[i], m.cc[i], &pcm, &pcc, &pr);
        pon(QStringLiteral("QRLabelTO%1%2").arg(sufijo, n), Texto(m.to[i].toDouble(), kImporteMes));
        pon(QStringLiteral("QRLabelPN%1%2").arg(sufijo, n), Texto(m.pn[i].toDouble(), kImporteMes));
        pon(QStringLiteral("QRLabelPCM%1%2").arg(sufijo, n), Texto(pcm, kPorcentajeMes));
        pon(QStringLiteral("QRLabelCM%1%2").arg(sufijo, n), Texto(m.cm[i].toDouble(), kImporteMes));
        pon(QStringLiteral("QRLabelPCC%1%2").arg(sufijo, n), Texto(pcc, kPorcentajeMes));
        pon(QStringLiteral("QRLabelCC%1%2").arg(sufijo, n), Texto(m.cc[i].toDouble(), kImporteMes));
        pon(QStringLiteral("QRLabelPR%1%2").arg(sufijo, n), Texto(pr, kPorcentajeMes));
        pon(QStringLiteral("QRLabelR%1%2").arg(sufijo, n), Texto(m.r[i].toDouble(), kImporteMes));
        // The yearly figures are sums of the twelve amounts. The yearly shares are worked out
        // again from these sums, because averaging the monthly percentages would give a weak month
        // the same weight as a strong one.
        to += m.to[i];
        pn += m.pn[i];
        cm += m.cm[i];
        cc += m.cc[i];
        r += m.r[i];
    }
    pon(QStringLiteral("QRLabelTO") + sufijo,
        QStringLiteral("Total  ") + Texto(to.toDouble(), kImporteAnio));
    pon(QStringLiteral("QRLabelPN") + sufijo,
        QStringLiteral("Prima Neta  ") + Texto(pn.toDouble(), kImporteAnio));
    // The yearly shares in single precision; a zero divisor leaves the text empty.
    float p = 0, c = 0;
    // With pn 12,000, cm 1,800 and cc 360, p is 15, c is 360 * 15 / 1,800 = 3 and the result line
    // shows 12. If pn is zero, p stays 0 and the later lines go on with that value.
    if (!pn.isZero()) {
        p = float(cm.toDouble() * 100 / pn.toDouble());
        pon(QStringLiteral("QRLabelCM") + sufijo,
            QStringLiteral("Comis. Mediador  ") + Texto(p, kPorcentajeAnio) + QStringLiteral("  ") +
                Texto(cm.toDouble(), kImporteAnio));
    } else
        pon(QStringLiteral("QRLabelCM") + sufijo, QString());
    if (!cm.isZero()) {
        c = float(cc.toDouble() * p / cm.toDouble());
        pon(QStringLiteral("QRLabelCC") + sufijo,
            QStringLiteral("Comis. Cedida  ") + Texto(c, kPorcentajeAnio) + QStringLiteral("  ") +
                Texto(cc.toDouble(), kImporteAnio));
    } else
        pon(QStringLiteral("QRLabelCC") + sufijo, QString());
    // Written in any case, with p and c left at 0 when their divisors were zero, so the amount of
    // the result is never hidden.
    pon(QStringLiteral("QRLabelR") + sufijo,
        QStringLiteral("Resultado  ") + Texto(p - c, kPorcentajeAnio) + QStringLiteral("  ") +
            Texto(r.toDouble(), kImporteAnio));
}

// The chart is a callback and not an image, so it is drawn at the start of each run and shows the
// state of that moment. An empty callback leaves a blank picture.
TQRAnaGrafico::TQRAnaGrafico(const QString &clase, const QString &titulo,
                             const QString &descripcion, std::function<QImage()> grafico)
{
    name = clase;
    title = titulo;
    description = QStringList{descripcion};
    page.orientation = QPageLayout::Landscape;
    Cabecera(*this, QStringLiteral("Gráfico"));
    Band &t = addBand(BandType::Title, 160, QStringLiteral("TitleBand1"));
    t.image(0, 2, 277, 155).named(QStringLiteral("QRImageGra")).keepAspect(true);
    Pie(*this);
    BeforePrint = [this, grafico](report::Report &) {
        if (report::Element *e = findElement(QStringLiteral("QRImageGra")))
            e->setImage(grafico ? grafico() : QImage());
    };
}

// ---- the collector report -----------------------------------------------------------------

namespace {

// Nine columns of 27.4 mm from 30 end at 276.6, within the 277 mm of the page rules; this is why
// the insurers are laid out nine to a row.
constexpr double kSlotX = 30;  // where the insurers' columns start, in mm
constexpr double kSlot = 27.4; // width of an insurer's column
// The first four positions are also the second index of importe and recibos in a block. The fifth,
// CA, has no storage and is worked out as C + A when printed.
const char *const kFilasCob[] = {"PCA", "P", "C", "A", "CA"};

// A zero count prints as an empty cell, which keeps the grid readable where an insurer has no
// receipts.
QString Cuenta(int n, bool pca)
{
    if (n == 0)
        return QString();
    return pca ? QString::asprintf("%1.d", n) : QString::number(n);
}

} // namespace

// Makes one zeroed entry per insurer, at the same position as its code in m_cias. It has to run
// after m_cias is set and before anything is added, as the handlers index these vectors directly.
void TQRAnaCiaFacCobrador::Bloque::ceros(int n)
{
    importe.assign(n, {});
    recibos.assign(n, {});
}

// Gives the number of insurer rows to build the report with, nine insurers to a row and at least
// 3. Adding 8 rounds the division up: 27 insurers give 35 / 9 = 3, and 28 give 36 / 9 = 4. It
// walks the whole row source and leaves it on the first row.
int FilasCiasCobrador(report::RowSource &filas)
{
    std::set<int> cias;
    for (filas.first(); !filas.eof(); filas.next())
        cias.insert(filas.value(QStringLiteral("Compania")).toInt());
    filas.first();
    return std::max(3, int(cias.size() + 8) / 9);
}

// The bands are fixed here, while the insurers are only known when the report runs. filasCias must
// therefore be large enough for the data: an insurer beyond filasCias * 9 would have no column,
// although the total lines would still include its amounts.
TQRAnaCiaFacCobrador::TQRAnaCiaFacCobrador(int filasCias)
{
    name = QStringLiteral("TQRAnaCiaFacCobrador");
    title = QStringLiteral("Informe facturación compañías / Cobradores");
    description = QStringList{QStringLiteral("Cuadrante")};
    page.orientation = QPageLayout::Landscape;
    setDataSet(&createClientDataSet());
    defaultFont.setPointSizeF(6);
    Cabecera(*this, QStringLiteral("Cuadrante"));

    // A row of insurer headings per nine insurers, each with its column captions; the rows
    // after the first print only when there are insurers for them.
    Band *ph = band(BandType::PageHeader);
    for (int f = 0; f < filasCias; ++f) {
        Band &b = ph->addChild(10, f == 0 ? QStringLiteral("QRChildBandCabCiaFila1")
                                          : QStringLiteral("QRChildBandCabCia%1").arg(f + 1));
        if (f == 0)
            b.label(0, 1, 20, 4, QStringLiteral("CIAS")).bold().size(7);
        for (int i = 0; i < 9; ++i) {
            // Label numbers count from 1 across all rows, so the third column of the second row is
            // 1 * 9 + 2 + 1 = 12. The handlers rebuild the same number to find the label.
            const int n = f * 9 + i + 1;
            const double x = kSlotX + i * kSlot;
            b.label(x, 0.5, 8, 4, QString()).named(QStringLiteral("QRLabelCia%1").arg(n)).bold();
            b.label(x + 8, 0.5, kSlot - 9, 4, QString())
                .named(QStringLiteral("QRLabelNomCia%1").arg(n))
                .size(5);
            b.label(x, 5, 13, 4, QStringLiteral("€")).right().bold();
            b.label(x + 13, 5, 6, 4, QStringLiteral("%")).right().bold();
            b.label(x + 19, 5, 7, 4, QStringLiteral("Rbos.")).right().bold();
        }
        b.hline(0, 9.5, 277);
        b.beforePrint = [this, f](Band &b) {
            // With exactly nine insurers the second row is skipped, since 9 <= 9; with ten it
            // prints one filled column and eight blank ones. The first row prints even without
            // data.
            if (f > 0 && int(m_cias.size()) <= f * 9)
                return false;
            for (int i = 0; i < 9; ++i) {
                const int n = f * 9 + i;
                const bool hay = n < int(m_cias.size());
                // Unused columns are cleared explicitly. Each name costs a query, so a full row
                // makes nine of them every time the band prints.
                b.find(QStringLiteral("QRLabelCia%1").arg(n + 1))
                    ->setCaption(hay ? QString::number(m_cias[n]) : QString());
                b.find(QStringLiteral("QRLabelNomCia%1").arg(n + 1))
                    ->setCaption(hay ? Nombre(QStringLiteral("Compania"),
                                              QStringLiteral("Compania"), m_cias[n])
                                     : QString());
            }
            return true;
        };
    }

    Band &grupo = addGroup(QStringLiteral("Cobrador"), 1, 21, QStringLiteral("QRGroup1"));
    // Clears the collector's block before its rows are added and prints nothing itself.
    grupo.beforePrint = [this](Band &) {
        m_cob.ceros(int(m_cias.size()));
        return false;
    };
    Band &det = addBand(BandType::Detail, 1, QStringLiteral("DetailBand1"));
    // Finds the insurer's position and adds the row to the collector's block without printing it.
    // The collector is stored before the insurer is looked up, because the footer needs the code
    // after the rows have gone by.
    det.beforePrint = [this](Band &) {
        report::RowSource *c = dataSet();
        m_cobrador = c->value(QStringLiteral("Cobrador"));
        const int cia = c->value(QStringLiteral("Compania")).toInt();
        const auto it = std::find(m_cias.begin(), m_cias.end(), cia);
        if (it == m_cias.end())
            return false;
        const size_t n = it - m_cias.begin();
        const Money total = Money::fromDouble(c->value(QStringLiteral("Total")).toDouble());
        const int cuenta = c->value(QStringLiteral("Contador")).toInt();
        const QString sit = c->value(QStringLiteral("SitA")).toString();
        // Position 0 collects every situation, and P, C and A also go to their own position. A
        // receipt of 100 in situation C adds 100 to positions 0 and 2. Any other situation stays
        // only in 0, so P, C and A together can be less than PCA.
        const int k = sit == QLatin1String("P")   ? 1
                      : sit == QLatin1String("C") ? 2
                      : sit == QLatin1String("A") ? 3
                                                  : 0;
        m_cob.importe[n][0] += total;
        m_cob.recibos[n][0] += cuenta;
        if (k > 0) {
            m_cob.importe[n][k] += total;
            m_cob.recibos[n][k] += cuenta;
        }
        return false;
    };

    // The collector's block: its rows of insurers, then its line.
    Band &pie = *grupo.groupFooter();
    pie.label(0, 1, 5, 20, QString()).named(QStringLiteral("QRLabelCob")).bold().rotate(90).size(8);
    pie.label(6, 1, 5, 20, QString()).named(QStringLiteral("QRLabelNomCob")).rotate(90);
    // The footer itself serves as the first row of insurers and the child bands as the following
    // ones. They are added before ChildBand1, so that the collector's line comes below them.
    std::vector<Band *> filasCob{&pie};
    for (int f = 1; f < filasCias; ++f)
        filasCob.push_back(
            &pie.addChild(21, f == 1 ? QStringLiteral("QRChildBandCobFil2")
                                     : QStringLiteral("QRChildBandCobFil%1").arg(f + 1)));
    for (int f = 0; f < filasCias; ++f) {
        // An empty prefix here and "t" in the summary tell the two sets of labels apart:
        // QRLabelsPCA1 belongs to the collector, QRLabelstPCA1 to the total.
        columnas(*filasCob[f], f, QString());
        filasCob[f]->beforePrint = [this, f](Band &b) {
            if (f > 0 && int(m_cias.size()) <= f * 9)
                return false;
            if (f == 0) {
                // Code 0 is not looked up in Subagent; it stands for receipts collected by the
                // bank or the insurer and gets a fixed caption.
                const int cob = m_cobrador.toInt();
                b.find(QStringLiteral("QRLabelCob"))->setCaption(QString::number(cob));
                b.find(QStringLiteral("QRLabelNomCob"))
                    ->setCaption(cob == 0 ? QStringLiteral("Cobro banco o cia")
                                          : Nombre(QStringLiteral("Subagent"),
                                                   QStringLiteral("Subagente"), cob));
            }
            rellena(b, f, QString(), m_cob, true);
            return true;
        };
    }
    Band &lineaCob = pie.addChild(6, QStringLiteral("ChildBand1"));
    lineaCob.label(0, 1, 25, 4, QStringLiteral("Total COB")).bold().size(7);
    lineaCob.label(30, 1, 247, 4, QString()).named(QStringLiteral("QRLabeltCob")).bold().size(7);
    lineaCob.hline(0, 5.5, 277);
    lineaCob.beforePrint = [this](Band &b) {
        b.find(QStringLiteral("QRLabeltCob"))->setCaption(linea(m_cob));
        // The collector's block goes into the grand total here, once its line has been written,
        // because the next group header will clear it. CA needs no addition, as it is worked out
        // from positions 2 and 3 when printed.
        for (size_t n = 0; n < m_cias.size(); ++n)
            for (int k = 0; k < 4; ++k) {
                m_total.importe[n][k] += m_cob.importe[n][k];
                m_total.recibos[n][k] += m_cob.recibos[n][k];
            }
        return true;
    };

    // Repeats the collector's layout for the grand total, with the same rows of nine and the same
    // rule for skipping rows without insurers.
    Band &sum = addBand(BandType::Summary, 21, QStringLiteral("SummaryBandTotal"));
    sum.label(0, 1, 5, 20, QStringLiteral("TOTAL")).bold().rotate(90).size(8);
    sum.label(6, 1, 5, 20, QStringLiteral("CIAS")).bold().rotate(90).size(7);
    std::vector<Band *> filasSum{&sum};
    for (int f = 1; f < filasCias; ++f)
        filasSum.push_back(&sum.addChild(21, f == 1
                                                 ? QStringLiteral("ChildBandTotFil2")
                                                 : QStringLiteral("ChildBandTotFil%1").arg(f + 1)));
    for (int f = 0; f < filasCias; ++f) {
        columnas(*filasSum[f], f, QStringLiteral("t"));
        filasSum[f]->beforePrint = [this, f](Band &b) {
            if (f > 0 && int(m_cias.size()) <= f * 9)
                return false;
            rellena(b, f, QStringLiteral("t"), m_total, false);
            return true;
        };
    }
    Band &lineaTot = sum.addChild(6, QStringLiteral("ChildBand3"));
    lineaTot.label(0, 1, 25, 4, QStringLiteral("TOTAL")).bold().size(7);
    lineaTot.label(30, 1, 247, 4, QString()).named(QStringLiteral("QRLabeltgTot")).bold().size(7);
    lineaTot.beforePrint = [this](Band &b) {
        b.find(QStringLiteral("QRLabeltgTot"))->setCaption(linea(m_total));
        return true;
    };
    Pie(*this);

    // The insurers of the data in ascending code, read again at each run.
    BeforePrint = [this](report::Report &) {
        // The set drops repeated codes and sorts them, and their order fixes the column of each
        // insurer for the whole run. Both blocks are sized to match before the first group starts,
        // and the source is rewound so that printing begins at the first row.
        std::set<int> cias;
        report::RowSource *c = dataSet();
        for (c->first(); !c->eof(); c->next())
            cias.insert(c->value(QStringLiteral("Compania")).toInt());
        c->first();
        m_cias.assign(cias.begin(), cias.end());
        m_total.ceros(int(m_cias.size()));
        m_cob.ceros(int(m_cias.size()));
    };
}

// Creates the empty cells of one row of insurers, which rellena fills under the same names: "s"
// for the amount, "p" for the share and "c" for the receipts. The five lines of 4 mm start at 1
// and end at 21, the height of the band.
void TQRAnaCiaFacCobrador::columnas(Band &b, int fila, const QString &prefijo)
{
    for (int k = 0; k < 5; ++k) {
        const double y = 1 + k * 4;
        b.label(22, y, 8, 4, QString::fromLatin1(kFilasCob[k])).bold();
        for (int i = 0; i < 9; ++i) {
            const int n = fila * 9 + i + 1;
            const double x = kSlotX + i * kSlot;
            const QString f = QString::fromLatin1(kFilasCob[k]);
            b.label(x, y, 13, 4, QString())
                .named(QStringLiteral("QRLabels%1%2%3").arg(prefijo, f).arg(n))
                .right();
            // PCA gets no share label, since it is the base of the other shares; rellena still
            // writes to that name, and its lookup finds nothing and moves on.
            if (k > 0)
                b.label(x + 13, y, 6, 4, QString())
                    .named(QStringLiteral("QRLabelp%1%2%3").arg(prefijo, f).arg(n))
                    .right()
                    .italic();
            b.label(x + 19, y, 7, 4, QString())
                .named(QStringLiteral("QRLabelc%1%2%3").arg(prefijo, f).arg(n))
                .right();
        }
    }
}

// Fills one row of nine insurers from a block that has one entry per insurer in m_cias. fila and
// prefijo must be those given to columnas for the same band.
void TQRAnaCiaFacCobrador::rellena(Band &b, int fila, const QString &prefijo, const Bloque &k,
                                   bool pcaDe1)
{
    for (int i = 0; i < 9; ++i) {
        const int n = fila * 9 + i;
        // Guards every read of the block, which has no entry past the last insurer. Columns
        // without an insurer get empty texts.
        const bool hay = n < int(m_cias.size());
        for (int r = 0; r < 5; ++r) {
            const QString f = QString::fromLatin1(kFilasCob[r]);
            Money imp;
            int cnt = 0;
            if (hay) {
                if (r < 4) {
                    imp = k.importe[n][r];
                    cnt = k.recibos[n][r];
                } else {
                    // CA is C plus A: with a PCA of 400, C of 100 and A of 60 it shows 160, a
                    // share of 40.
                    imp = k.importe[n][2] + k.importe[n][3];
                    cnt = k.recibos[n][2] + k.recibos[n][3];
                }
            }
            // The shares refer to the insurer's own PCA within this block and not to the whole
            // report. A zero base leaves the share empty.
            const Money base = hay ? k.importe[n][0] : Money();
            auto pon = [&b](const QString &nombre, const QString &t) {
                if (report::Element *e = b.find(nombre))
                    e->setCaption(t);
            };
            pon(QStringLiteral("QRLabels%1%2%3").arg(prefijo, f).arg(n + 1),
                hay ? sys::formatFloat(QStringLiteral("#,###0;-#,###0; "), imp.toDouble())
                    : QString());
            pon(QStringLiteral("QRLabelp%1%2%3").arg(prefijo, f).arg(n + 1),
                hay && !base.isZero() ? sys::formatFloat(QStringLiteral("0;-0; "),
                                                         imp.toDouble() * 100 / base.toDouble())
                                      : QString());
            pon(QStringLiteral("QRLabelc%1%2%3").arg(prefijo, f).arg(n + 1),
                hay ? Cuenta(cnt, pcaDe1 && r == 0) : QString());
        }
    }
}

// Writes the line that closes a block: sums over all insurers of the run, including those on other
// rows of the grid, with each situation as a share of the overall PCA. If two insurers have a PCA
// of 600 and 400 and their P adds up to 250, P shows 25 %.
QString TQRAnaCiaFacCobrador::linea(const Bloque &k) const
{
    std::array<Money, 4> imp{};
    std::array<int, 4> cnt{};
    for (size_t n = 0; n < m_cias.size(); ++n)
        for (int r = 0; r < 4; ++r) {
            imp[r] += k.importe[n][r];
            cnt[r] += k.recibos[n][r];
        }
    const QString fi = QStringLiteral("#,##0 €;-#,##0 €; "), fp = QStringLiteral("0 %;-0 %; ");
    // A zero PCA gives 0 instead of a division by zero, and the format prints that as a blank.
    auto pct = [&](Money m) {
        return imp[0].isZero() ? 0.0 : double(float(m.toDouble() * 100 / imp[0].toDouble()));
    };
    QStringList partes;
    partes << QStringLiteral("PCA  ") + sys::formatFloat(fi, imp[0].toDouble()) +
                  QStringLiteral("   100%   ") + QString::number(cnt[0]);
    const char *const rot[] = {"P", "C", "A"};
    // The captions start at P while the sums start at PCA, hence r - 1 for the caption and r for
    // the amount.
    for (int r = 1; r < 4; ++r)
        partes << QString::fromLatin1(rot[r - 1]) + QStringLiteral("  ") +
                      sys::formatFloat(fi, imp[r].toDouble()) + QStringLiteral("   ") +
                      sys::formatFloat(fp, pct(imp[r])) + QStringLiteral("   ") +
                      QString::number(cnt[r]);
    // Amounts are added before the share is taken, so CA is not affected by the rounding of the
    // printed C and A shares.
    partes << QStringLiteral("CA  ") + sys::formatFloat(fi, (imp[2] + imp[3]).toDouble()) +
                  QStringLiteral("   ") + sys::formatFloat(fp, pct(imp[2] + imp[3])) +
                  QStringLiteral("   ") + QString::number(cnt[2] + cnt[3]);
    return partes.join(QStringLiteral("      "));
}
