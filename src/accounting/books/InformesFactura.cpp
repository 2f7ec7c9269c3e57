/*
 * Builds the printed reports on invoices, due dates and third-party totals, plus the windows that
 * launch them. Invoice rows come through TDFac::Lee, which reads the Factura table and fills in
 * derived amounts and account titles; the due-date and third-party reports query the books
 * themselves. A report constructor does its work at once: it loads the rows into an in-memory data
 * set, adds up any totals, then lays out bands whose fields name the data set's columns. A caller
 * therefore needs the books open before it constructs a report, and has a complete one to hand to
 * the print routine afterwards. The two small windows are opened by registered actions, while
 * ImprimeFactura and ImprimeVencimientos offer a choice between the current record and the
 * filtered set.
 */
#include "accounting/books/InformesFactura.h"

#include "accounting/books/CntEnviar.h"
#include "accounting/books/FormConVencimiento.h"
#include "accounting/books/FormFactura.h"
#include "accounting/core/ImprimirContable.h"
#include "accounting/core/Subcuentas.h"
#include "core/Acciones.h"
#include "core/Anfitrion.h"
#include "core/Ayuda.h"
#include "core/Moneda.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/sys/Formats.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/FieldRow.h"
#include "ui/FormImprimir.h"
#include "ui/Modal.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// For plain ASCII names such as tables, columns and bands. Text with accents or "º" must not pass
// through here: "Nº" stored as UTF-8 and read as Latin-1 comes out as "NÂº". That is why the
// column titles below use QString::fromUtf8 or QStringLiteral.
QString c(const char *s)
{
    return QString::fromLatin1(s);
}

QString importe(Money m)
{
    return FormateaImporte(m);
}

// An invalid date gives an empty text, so a missing date prints as a blank. The same format also
// goes into the filter text of TQRLibFactura, so changing it for the printout would change that
// filter too.
QString fecha(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// Rounds to a whole number for display: 21.0 prints "21 %" and 5.2 prints "5 %". The amounts are
// worked out from the unrounded rate in TDFac::Lee, so this text must not be read back for a
// calculation.
QString porcentaje(double p)
{
    return QString::number(qRound(p)) + QStringLiteral(" %");
}

// Looked up by name on each call instead of being kept. Callers treat a null result as having
// nothing to print and return quietly.
db::Database *librosDeTrabajo()
{
    return db::Database::byName(QStringLiteral("DBEMP"));
}

// The date of a typed text, invalid when it is none.
QDate fechaDe(const QString &texto)
{
    QDate d;
    // The parsed value is returned only on success, so whatever parseDate may leave in d after a
    // failure does not reach the caller. The reports use isValid() on the result to decide whether
    // a date limit applies at all.
    return sys::parseDate(texto.trimmed(), &d) ? d : QDate();
}

} // namespace

// ---- invoice data -----------------------------------------------------------------------

std::vector<TFilaFactura> TDFac::Lee(const QString &filtro, const QString &indice)
{
    // Reads the whole result into a vector, so the table can go out of scope on return and the
    // caller holds plain values. An empty index means document-number order and an empty filter
    // means every invoice. Index and filter are both set before Open.
    db::Table fac(&m_libros, c("Factura"));
    fac.SetIndexFieldNames(indice.isEmpty() ? c("Codigo") : indice);
    if (!filtro.isEmpty()) {
        fac.SetFilter(filtro);
        fac.SetFiltered(true);
    }
    fac.Open();
    std::vector<TFilaFactura> filas;
    for (fac.First(); !fac.Eof(); fac.Next()) {
        // Returns a reference to the field of the current record, so it is to be read inside the
        // same turn of the loop, before Next() moves on.
        auto f = [&](const char *n) -> db::Field & { return fac.FieldByName(c(n)); };
        TFilaFactura r;
        r.Codigo = f("Codigo").AsInteger();
        r.Asiento = f("Asiento").AsInteger();
        r.Tipo = f("Tipo").AsString();
        r.Factura = f("Factura").AsString();
        r.TipR = f("TipR").AsString();
        r.Concepto = f("Concepto").AsString();
        r.CliPro = f("CliPro").AsString();
        r.Cuenta = f("Cuenta").AsString();
        r.CueRet = f("CueRet").AsString();
        r.Fecha = f("Fecha").AsDate();
        r.FecFra = f("FecFra").AsDate();
        // The table numbers its three tax slots from 1 and the arrays from 0, so Bas1, Iva1 and
        // Rec1 land in index 0.
        for (int i = 0; i < 3; ++i) {
            const QString n = QString::number(i + 1);
            r.Bas[i] = fac.FieldByName(QStringLiteral("Bas") + n).AsMoney();
            r.Iva[i] = fac.FieldByName(QStringLiteral("Iva") + n).AsFloat();
            r.Rec[i] = fac.FieldByName(QStringLiteral("Rec") + n).AsFloat();
            // The tax amount is derived here from base and rate: a base of 200 at 21 gives 200 *
            // 0.21 = 42. The reports that print or add up TotIva rely on this value.
            r.TotIva[i] = r.Bas[i] * (r.Iva[i] / 100.0);
        }
        r.Ret = f("Ret").AsFloat();
        // Derived like the tax, from the first base: 1000 at a rate of 15 gives 150.
        r.RetTot = r.Bas[0] * (r.Ret / 100.0);
        r.Total = f("Total").AsMoney();
        // An invoice without a party skips the query. When the account is not found, title and tax
        // number stay empty and the row is still returned, so a missing account never drops an
        // invoice from a report.
        if (!r.CliPro.isEmpty()) {
            const db::ResultSet rs =
                m_libros.select(QStringLiteral("SELECT Titulo, Nif FROM Cuenta WHERE Cuenta = :c"),
                                {{QStringLiteral(":c"), r.CliPro}});
            if (!rs.rows.isEmpty()) {
                r.CPTit = rs.rows.first().value(0).toString();
                r.CPNif = rs.rows.first().value(1).toString();
            }
        }
        r.CtaTit = TituloCuenta(m_libros, r.Cuenta);
        r.CRTit = TituloCuenta(m_libros, r.CueRet);
        filas.push_back(r);
    }
    return filas;
}

// ---- invoice reports --------------------------------------------------------------------

TQRFacFic::TQRFacFic(db::Database &libros, const QString &filtro, const QString &indice)
{
    name = c("TQRFacFic");
    title = QStringLiteral("Ficha factura");
    description = {QStringLiteral("Ficha")};
    printIfEmpty = false;
    QStringList campos = {"Codigo",  "Tipo",  "Factura", "FecFra", "TipR",  "Concepto",
                          "Asiento", "Fecha", "CliPro",  "CPTit",  "CPNif", "Cuenta",
                          "CtaTit",  "Ret",   "RetTot",  "CueRet", "CRTit", "Total"};
    // Adds Bas1 to Bas3, then Iva1 to Iva3, TotIva1 to TotIva3 and Rec1 to Rec3, after the 18
    // fixed columns. The rows below are filled by position, so the four loops that append to v
    // must keep this same order.
    for (const char *k : {"Bas", "Iva", "TotIva", "Rec"})
        for (int i = 1; i <= 3; ++i)
            campos << QLatin1String(k) + QString::number(i);
    m_fac.setFields(campos);
    // The TDFac object is a temporary that is gone before the first turn of the loop. This works
    // because Lee returns its vector by value and the range-for keeps that vector alive.
    for (const TFilaFactura &r : TDFac(libros).Lee(filtro, indice)) {
        // Values follow the order of the first 18 names in campos; moving one without the other
        // would print it under the wrong label. An entry number of 0 becomes a null value, so an
        // invoice with no entry shows a blank and not a zero.
        QVariantList v = {r.Codigo,
                          r.Tipo,
                          r.Factura,
                          fecha(r.FecFra),
                          r.TipR,
                          r.Concepto,
                          r.Asiento ? QVariant(r.Asiento) : QVariant(),
                          fecha(r.Fecha),
                          r.CliPro,
                          r.CPTit,
                          r.CPNif,
                          r.Cuenta,
                          r.CtaTit,
                          porcentaje(r.Ret),
                          importe(r.RetTot),
                          r.CueRet,
                          r.CRTit,
                          importe(r.Total)};
        for (int i = 0; i < 3; ++i)
            v << importe(r.Bas[i]);
        for (int i = 0; i < 3; ++i)
            v << porcentaje(r.Iva[i]);
        for (int i = 0; i < 3; ++i)
            v << importe(r.TotIva[i]);
        for (int i = 0; i < 3; ++i)
            v << porcentaje(r.Rec[i]);
        m_fac.addRow(v);
    }
    // The report is given the address of its own member, so the rows live as long as the report
    // object does.
    setDataSet(&m_fac);
    CabeceraInformeContable(*this, 16, QStringLiteral("Factura"));
    report::Band &d = addBand(report::BandType::Detail, 62, c("DetailBand"));
    d.box(0, 1, 190, 59);
    // One caption with its field below it: the field takes the same x and width and starts 4 units
    // lower, so a table entry moves both together.
    struct Dato
    {
        double x, y, w;
        const char *rotulo, *campo;
    };
    const Dato cabecera[] = {
        {2, 3, 20, "Doc. Nº", "Codigo"},      {24, 3, 10, "Tipo", "Tipo"},
        {36, 3, 30, "Nº Factura", "Factura"}, {68, 3, 22, "F. fra.", "FecFra"},
        {92, 3, 10, "T.R.", "TipR"},          {104, 3, 40, "Concepto", "Concepto"},
        {146, 3, 20, "Nº Asto.", "Asiento"},  {168, 3, 20, "F. contable", "Fecha"}};
    for (const Dato &x : cabecera) {
        d.label(x.x, x.y, x.w, 4, QString::fromUtf8(x.rotulo)).bold().size(7);
        d.field(x.x, x.y + 4, x.w, 5, c(x.campo));
    }
    d.label(2, 14, 20, 5, QStringLiteral("Cli/Pro")).bold();
    d.field(24, 14, 26, 5, c("CliPro"));
    d.field(52, 14, 110, 5, c("CPTit"));
    d.field(164, 14, 24, 5, c("CPNif"));
    d.label(2, 20, 20, 5, QStringLiteral("Cuenta")).bold();
    d.field(24, 20, 26, 5, c("Cuenta"));
    d.field(52, 20, 110, 5, c("CtaTit"));
    d.label(24, 27, 35, 5, QStringLiteral("Bas. Imponible")).bold().right();
    d.label(62, 27, 45, 5, QStringLiteral("I.V.A.")).bold().center();
    d.label(110, 27, 30, 5, QStringLiteral("Rec. equiv.")).bold().right();
    // One line for each tax slot under the captions at 27: the slots land at 32, 37 and 42, which
    // leaves room before the retention line at 49. All three lines are laid out even when a slot
    // is unused.
    for (int i = 1; i <= 3; ++i) {
        const double y = 27 + i * 5;
        d.field(24, y, 35, 5, QStringLiteral("Bas%1").arg(i)).right();
        d.field(62, y, 15, 5, QStringLiteral("Iva%1").arg(i)).right();
        d.field(78, y, 29, 5, QStringLiteral("TotIva%1").arg(i)).right();
        d.field(110, y, 30, 5, QStringLiteral("Rec%1").arg(i)).right();
    }
    d.label(2, 49, 25, 5, QStringLiteral("Retenciones")).bold();
    d.field(28, 49, 15, 5, c("Ret")).right();
    d.field(44, 49, 25, 5, c("RetTot")).right();
    d.label(72, 49, 30, 5, QStringLiteral("Cuenta I.R.P.F.")).bold();
    d.field(102, 49, 24, 5, c("CueRet"));
    d.field(102, 54, 60, 5, c("CRTit"));
    d.label(150, 49, 12, 5, QStringLiteral("Total")).bold();
    d.field(162, 49, 26, 5, c("Total")).right().bold();
    addBand(report::BandType::PageFooter, 5, c("PageFooterBand"));
}

// The rows are selected by filtro alone. The criteria in k only supply the footer text, so the
// caller has to pass criteria that match the filter or the footer will describe a different
// selection.
TQRFacLis::TQRFacLis(db::Database &libros, const QString &filtro, const QString &indice,
                     const TCriteriosFactura &k)
    : m_fac(QStringList{"Codigo", "Tipo", "Fecha", "Factura", "FecFra", "CliPro", "CPTit", "CPNif",
                        "Concepto", "Cuenta", "CtaTit", "Contra", "Total"})
{
    name = c("TQRFacLis");
    title = QStringLiteral("Listado facturas");
    description = {QStringLiteral("Listado")};
    printIfEmpty = false;
    for (const TFilaFactura &r : TDFac(libros).Lee(filtro, indice)) {
        // Formatted once because the countervalue is produced from this text and not from the
        // Money value, so both columns start from the same printed figure.
        const QString total = importe(r.Total);
        m_fac.addRow({r.Codigo, r.Tipo, fecha(r.Fecha), r.Factura, fecha(r.FecFra), r.CliPro,
                      r.CPTit, r.CPNif, r.Concepto, r.Cuenta, r.CtaTit, FormateaContravalor(total),
                      total});
    }
    setDataSet(&m_fac);
    report::Band &t = CabeceraInformeContable(*this, 30, QStringLiteral("Facturas"));
    // Each column has an upper and a lower caption, matching the two lines of the detail band:
    // party above concept, for instance. An empty string leaves that half of the heading blank.
    const struct
    {
        double x, w;
        const char *uno, *dos;
    } cols[] = {{0, 14, "Doc. Nº", ""},      {15, 8, "Tipo", ""},
                {24, 20, "F. contable", ""}, {45, 24, "Fra. Nº", ""},
                {70, 20, "F. factura", ""},  {91, 70, "Cliente / Proveedor", "Concepto"},
                {162, 28, "", "Cuenta"}};
    for (const auto &col : cols) {
        t.label(col.x, 18, col.w, 5, QString::fromUtf8(col.uno)).bold();
        t.label(col.x, 23, col.w, 5, QString::fromUtf8(col.dos)).bold();
    }
    t.label(162, 18, 28, 5, QStringLiteral("Total")).bold().right();
    t.hline(0, 29, 190);
    report::Band &d = addBand(report::BandType::Detail, 11, c("DetailBand"));
    d.field(0, 0.5, 14, 5, c("Codigo")).right();
    d.field(15, 0.5, 8, 5, c("Tipo")).center();
    d.field(24, 0.5, 20, 5, c("Fecha")).center();
    d.field(45, 0.5, 24, 5, c("Factura"));
    d.field(70, 0.5, 20, 5, c("FecFra")).center();
    d.field(91, 0.5, 22, 5, c("CliPro"));
    d.field(114, 0.5, 56, 5, c("CPTit"));
    d.field(171, 0.5, 19, 5, c("CPNif"));
    d.field(91, 5.5, 50, 5, c("Concepto")).italic();
    d.field(142, 5.5, 22, 5, c("Cuenta")).italic();
    d.field(120, 5.5, 20, 5, c("CtaTit")).italic().size(6);
    d.field(140, 5.5, 24, 5, c("Contra")).italic().right().size(7);
    d.field(164, 5.5, 26, 5, c("Total")).right();
    report::Band &pf = PieInformeContable(*this, 8);
    // The footer labels are fixed at construction. The document range appears when either end was
    // given, so a lower limit of 10 with no upper one reads "Nº Doc.: 10-".
    pf.label(52, 1, 45, 5,
             k.desde.isEmpty() && k.hasta.isEmpty()
                 ? QString()
                 : QStringLiteral("Nº Doc.: ") + k.desde + QStringLiteral("-") + k.hasta);
    // One valid date is enough to show the period, and both texts are then printed as typed. The
    // dates are parsed instead of tested for emptiness, because a text that is not empty need not
    // hold a date.
    pf.label(98, 1, 60, 5,
             fechaDe(k.fechaDesde).isValid() || fechaDe(k.fechaHasta).isValid()
                 ? QStringLiteral("Período: ") + k.fechaDesde + QStringLiteral("-") + k.fechaHasta
                 : QString());
    pf.label(160, 1, 30, 5, k.tipo.isEmpty() ? QString() : QStringLiteral("Tipo: ") + k.tipo);
}

// ---- due dates --------------------------------------------------------------------------

TQRConVtoLis::TQRConVtoLis(db::Database &libros, const QString &filtro, const QString &leyenda)
    : m_vto(QStringList{"Codigo", "Fecha", "CP", "Concepto", "Teso", "lTes", "Cuenta", "lCta",
                        "Importe"})
{
    name = c("TQRConVtoLis");
    title = QStringLiteral("Vencimientos · Contabilidad");
    description = {QStringLiteral("Listado")};
    db::Table vto(&libros, c("ConVto"));
    vto.SetIndexFieldNames(c("Codigo"));
    if (!filtro.isEmpty()) {
        vto.SetFilter(filtro);
        vto.SetFiltered(true);
    }
    vto.Open();
    // Both sums are kept in the working currency while the rows are read and go back to euros once
    // at the end. Any rounding in the conversion is thus applied to each row, as it would be when
    // adding up converted amounts by hand.
    Money pagos, cobros;
    for (vto.First(); !vto.Eof(); vto.Next()) {
        auto f = [&](const char *n) -> db::Field & { return vto.FieldByName(c(n)); };
        // Only "C" counts as a collection; any other value of CP, an empty one included, is added
        // to the payments. The row itself prints the unconverted amount m through importe, as the
        // other reports do.
        const Money m = f("Importe").AsMoney();
        (f("CP").AsString() == QLatin1String("C") ? cobros : pagos) += EurosAMoneda(m);
        m_vto.addRow({f("Codigo").AsInteger(), fecha(f("Fecha").AsDate()), f("CP").AsString(),
                      f("Concepto").AsString(), f("Teso").AsString(),
                      TituloCuenta(libros, f("Teso").AsString()), f("Cuenta").AsString(),
                      TituloCuenta(libros, f("Cuenta").AsString()), importe(m)});
    }
    // Must be set before the summary band is built below: its labels take the formatted text at
    // that moment and do not look at these members again.
    Pagos = MonedaAEuros(pagos);
    Cobros = MonedaAEuros(cobros);
    setDataSet(&m_vto);
    report::Band &t = CabeceraInformeContable(*this, 24, QStringLiteral("Vencimientos"));
    const struct
    {
        double x, w;
        const char *t;
    } cols[] = {{0, 13, "Vto. Nº"},   {14, 18, "Fecha"},     {33, 6, "CP"},
                {40, 50, "Concepto"}, {91, 38, "Tesorería"}, {130, 38, "Cuenta"}};
    for (const auto &col : cols)
        t.label(col.x, 17, col.w, 5, QString::fromUtf8(col.t)).bold();
    t.label(169, 17, 21, 5, QStringLiteral("Importe")).bold().right();
    t.hline(0, 23, 190);
    report::Band &d = addBand(report::BandType::Detail, 9, c("DetailBand"));
    d.field(0, 0.5, 13, 4, c("Codigo")).right();
    d.field(14, 0.5, 18, 4, c("Fecha"));
    d.field(33, 0.5, 6, 4, c("CP")).center();
    d.field(40, 0.5, 50, 4, c("Concepto"));
    d.field(91, 0.5, 38, 4, c("Teso"));
    d.field(91, 4.5, 38, 4, c("lTes")).size(6);
    d.field(130, 0.5, 38, 4, c("Cuenta"));
    d.field(130, 4.5, 38, 4, c("lCta")).size(6);
    d.field(169, 0.5, 21, 4, c("Importe")).right();
    report::Band &s = addBand(report::BandType::Summary, 12, c("SummaryBand"));
    s.hline(120, 0.5, 70);
    s.label(120, 1, 40, 5, QStringLiteral("Pagos")).bold();
    s.label(160, 1, 30, 5, importe(Pagos)).right();
    s.label(120, 6, 40, 5, QStringLiteral("Cobros")).bold();
    s.label(160, 6, 30, 5, importe(Cobros)).right();
    report::Band &pf = PieInformeContable(*this, 8);
    pf.label(52, 1, 138, 5, leyenda);
}

// ---- invoice book -----------------------------------------------------------------------

TQRLibFactura::TQRLibFactura(db::Database &libros, bool emitidas, const QString &fechaDesde,
                             const QString &fechaHasta)
    : m_fac(QStringList{"Codigo", "FecFra", "Factura", "CPTit", "CPNif", "Bas1", "Iva1", "TotIva1",
                        "Total", "Linea2", "Ret", "RetTot", "Bas2", "Iva2", "TotIva2", "Bas3",
                        "Iva3", "TotIva3"})
{
    name = c("TQRLibFactura");
    title = QStringLiteral("Libro de facturas emitidas y recibidas");
    description = {QStringLiteral("Listado")};
    printIfEmpty = false;
    // The side of the book is chosen by Tipo, "E" for issued and "R" for received. A date that
    // does not parse adds no condition, so leaving both blank prints the whole book. Both limits
    // are inclusive and test Fecha, while the rows are ordered by FecFra, with Codigo to settle
    // equal dates.
    QString filtro = emitidas ? QStringLiteral("Tipo = 'E'") : QStringLiteral("Tipo = 'R'");
    if (const QDate d = fechaDe(fechaDesde); d.isValid())
        filtro += QStringLiteral(" AND Fecha>='%1'").arg(fecha(d));
    if (const QDate d = fechaDe(fechaHasta); d.isValid())
        filtro += QStringLiteral(" AND Fecha<='%1'").arg(fecha(d));
    for (const TFilaFactura &r : TDFac(libros).Lee(filtro, c("FecFra;Codigo"))) {
        // Decides whether the invoice needs its second printed line: it does when the second or
        // third base is in use or there is a retention rate. An invoice with just its first base
        // stays on one line.
        const bool linea2 = !r.Bas[1].isZero() || !r.Bas[2].isZero() || r.Ret != 0;
        m_fac.addRow({r.Codigo, fecha(r.FecFra), r.Factura, r.CPTit, r.CPNif, importe(r.Bas[0]),
                      porcentaje(r.Iva[0]), importe(r.TotIva[0]), importe(r.Total), linea2,
                      porcentaje(r.Ret), importe(r.RetTot), importe(r.Bas[1]), porcentaje(r.Iva[1]),
                      importe(r.TotIva[1]), importe(r.Bas[2]), porcentaje(r.Iva[2]),
                      importe(r.TotIva[2])});
        // Counts every invoice read, including one whose three bases are all zero and which
        // therefore adds nothing to the rate summary.
        ++Facturas;
        // Every distinct rate gets its row: a book of five rates leaves none out.
        for (int i = 0; i < 3; ++i) {
            // Skips unused slots, which would otherwise open a row for their rate. It is the base
            // that counts and not the rate: a base of 80 at 0 % does get its row. An invoice with
            // 100 at 21, 50 at 10 and an empty third slot feeds two rows.
            if (r.Bas[i].isZero())
                continue;
            // Rates are matched by exact value, using the stored number and not the rounded text.
            // Two rates that print alike, such as 5.2 and 5, keep separate rows.
            auto it = std::find_if(Tramos.begin(), Tramos.end(),
                                   [&](const TTramoIva &t) { return t.Iva == r.Iva[i]; });
            if (it == Tramos.end()) {
                Tramos.push_back({r.Iva[i], {}, {}});
                // push_back may move the vector's storage and invalidate the iterator, so it is
                // taken again from the new end before the sums are added through it.
                it = Tramos.end() - 1;
            }
            it->Base += r.Bas[i];
            it->Cuota += r.TotIva[i];
        }
    }
    // Four rows always, as the summary lays them out.
    while (Tramos.size() < 4)
        Tramos.push_back({});
    setDataSet(&m_fac);

    report::Band &t =
        CabeceraInformeContable(*this, 24, QStringLiteral("Facturas recibidas y emitidas"), 50, 90);
    const struct
    {
        double x, w;
        const char *t;
        bool derecha;
    } cols[] = {{0, 14, "Nº Doc.", true},  {16, 18, "Fecha", false},     {35, 22, "Nº Fra.", false},
                {58, 60, "Nombre", false}, {119, 22, "Bas. imp.", true}, {142, 25, "I.V.A.", true},
                {168, 22, "Total", true}};
    for (const auto &col : cols) {
        report::Element &e = t.label(col.x, 17, col.w, 5, QString::fromUtf8(col.t)).bold();
        if (col.derecha)
            e.right();
    }
    t.hline(0, 23, 190);
    report::Band &d = addBand(report::BandType::Detail, 9, c("DetailBand"));
    d.field(0, 0.5, 14, 4, c("Codigo")).right();
    d.field(16, 0.5, 18, 4, c("FecFra"));
    d.field(35, 0.5, 22, 4, c("Factura"));
    d.field(58, 0.5, 60, 4, c("CPTit"));
    d.field(58, 4.5, 60, 4, c("CPNif")).italic();
    d.field(119, 0.5, 22, 4, c("Bas1")).right();
    d.field(142, 0.5, 9, 4, c("Iva1")).right();
    d.field(151, 0.5, 16, 4, c("TotIva1")).right();
    d.field(168, 0.5, 22, 4, c("Total")).right();
    report::Band &l2 = d.addChild(9, c("ChildBand2"));
    // Evaluated for each record as it is printed, reading Linea2 from the current row of m_fac.
    // The lambda holds this, so the report object has to stay at the same address until printing
    // has finished.
    l2.beforePrint = [this](report::Band &) { return m_fac.value(c("Linea2")).toBool(); };
    l2.label(80, 0.5, 10, 4, QStringLiteral("IRPF")).bold();
    l2.field(90, 0.5, 10, 4, c("Ret")).right();
    l2.field(80, 4.5, 20, 4, c("RetTot")).right();
    // Slots 2 and 3 go on the two lines of the child band, at 0.5 and 4.5, in the same columns as
    // slot 1 above.
    for (int i = 2; i <= 3; ++i) {
        const double y = (i - 2) * 4 + 0.5;
        l2.field(119, y, 22, 4, QStringLiteral("Bas%1").arg(i)).right();
        l2.field(142, y, 9, 4, QStringLiteral("Iva%1").arg(i)).right();
        l2.field(151, y, 16, 4, QStringLiteral("TotIva%1").arg(i)).right();
    }

    // The height follows the number of rates, so the padding to four rows has to come first. Four
    // rows give 16 + 5 * 5 = 41: rates run from 9 to 29, the rule sits at 29.5 and the totals line
    // at 30. A fifth rate makes the band 46 high.
    report::Band &s =
        addBand(report::BandType::Summary, 16 + 5.0 * (Tramos.size() + 1), c("SummaryBand"));
    s.hline(0, 1, 190);
    s.label(0, 3, 20, 5, QStringLiteral("Fras.")).bold().right();
    s.label(60, 3, 40, 5, QStringLiteral("Base Imponible")).bold().right();
    s.label(105, 3, 45, 5, QStringLiteral("I.V.A.")).bold().right();
    s.label(155, 3, 35, 5, QStringLiteral("Total")).bold().right();
    s.label(0, 9, 20, 5, QString::number(Facturas)).right();
    Money bases, cuotas;
    double y = 9;
    // Padding rows take up a line but add nothing to the sums. y ends just below the last row and
    // places the rule and the totals.
    for (const TTramoIva &tr : Tramos) {
        s.label(60, y, 40, 5, importe(tr.Base)).right();
        s.label(105, y, 12, 5, porcentaje(tr.Iva)).right();
        s.label(118, y, 32, 5, importe(tr.Cuota)).right();
        bases += tr.Base;
        cuotas += tr.Cuota;
        y += 5;
    }
    s.hline(60, y + 0.5, 130);
    s.label(60, y + 1, 40, 5, importe(bases)).right().bold();
    s.label(118, y + 1, 32, 5, importe(cuotas)).right().bold();
    // Adds the two column sums just printed, so the line agrees with itself. It is not taken from
    // the invoices' own Total, which may be made up of more than base and tax.
    s.label(155, y + 1, 35, 5, importe(bases + cuotas)).right().bold();
    report::Band &pf = PieInformeContable(*this, 8);
    pf.label(52, 1, 100, 5,
             QStringLiteral("Fecha: ") + fechaDesde + QStringLiteral("-") + fechaHasta);
}

// ---- operations with third parties ------------------------------------------------------

bool LeeUmbral(const QString &texto, Money *euros)
{
    // The text is read as an amount in the working currency and handed back in euros, the unit the
    // invoice totals are compared in. On failure *euros is left untouched, so the caller must
    // check the result before using it.
    Money m;
    if (!LeeImporte(texto.trimmed(), &m))
        return false;
    *euros = MonedaAEuros(m);
    return true;
}

// The threshold must already be in euros, as LeeUmbral returns it. Totals are grouped by the
// CliPro account, so two accounts that share a tax number are measured separately and print as two
// rows.
TQROpeTercero::TQROpeTercero(db::Database &libros, bool ventas, const QString &fechaDesde,
                             const QString &fechaHasta, Money umbral)
    : m_ter(QStringList{"CliPro", "Titulo", "Nif", "STotal", "Direccion", "Postal", "lPob", "lPrv"})
{
    name = c("TQROpeTercero");
    title = QStringLiteral("Operaciones con terceros");
    description = {QStringLiteral("Listado")};
    printIfEmpty = false;
    // The conditions and their parameters are added in pairs, so a date that does not parse leaves
    // out both the text and its value. The limits are bound as dates here, with no dependence on
    // the printed date format.
    QString sql =
        QStringLiteral("SELECT CliPro, SUM(Total) AS STotal FROM Factura WHERE Tipo = :t");
    db::Params p = {{QStringLiteral(":t"), ventas ? QStringLiteral("E") : QStringLiteral("R")}};
    if (const QDate d = fechaDe(fechaDesde); d.isValid()) {
        sql += QStringLiteral(" AND Fecha >= :d");
        p.append({QStringLiteral(":d"), d});
    }
    if (const QDate d = fechaDe(fechaHasta); d.isValid()) {
        sql += QStringLiteral(" AND Fecha <= :h");
        p.append({QStringLiteral(":h"), d});
    }
    sql += QStringLiteral(" GROUP BY CliPro ORDER BY CliPro");
    Money total;
    // The loop runs over the rows member of a temporary result set. Binding to a data member keeps
    // the whole temporary alive; going through a function that returned a reference to the rows
    // would not.
    for (const auto &f : libros.select(sql, p).rows) {
        // The sum arrives as a double, so it is rounded to four decimals before the comparison. A
        // sum of 1000.00000000001 becomes 1000.0000 and does not pass a threshold of 1000 through
        // binary noise alone.
        const Money s = Money::fromDouble(f.value(1).toDouble()).roundedTo(4);
        // Strictly above: a party at the threshold is left out.
        if (!(s > umbral))
            continue;
        const QString cuenta = f.value(0).toString();
        const db::ResultSet rs = libros.select(
            QStringLiteral("SELECT Titulo, Nif, Via, Direccion, Postal, Poblacion, Provincia "
                           "FROM Cuenta WHERE Cuenta = :c"),
            {{QStringLiteral(":c"), cuenta}});
        // Seven null values stand in for an account that is not found, one for each column of the
        // query. The party then still prints with its total, and the indexed reads below stay
        // within range.
        QVector<QVariant> k(7);
        if (!rs.rows.isEmpty())
            k = rs.rows.first();
        // Town and province are stored as codes. A code of 0 or null means none, so it gives an
        // empty text without a query.
        const QString pob = k.value(5).toInt()
                                ? libros
                                      .scalar(QStringLiteral("SELECT Poblacion FROM Poblacio "
                                                             "WHERE Codigo = :p"),
                                              {{QStringLiteral(":p"), k.value(5).toInt()}})
                                      .toString()
                                : QString();
        const QString prv = k.value(6).toInt()
                                ? libros
                                      .scalar(QStringLiteral("SELECT Provincia FROM Provinci "
                                                             "WHERE Codigo = :p"),
                                              {{QStringLiteral(":p"), k.value(6).toInt()}})
                                      .toString()
                                : QString();
        const QString via = k.value(2).toString();
        m_ter.addRow({cuenta, k.value(0), k.value(1), importe(s),
                      (via.isEmpty() ? QString() : via + QLatin1Char(' ')) + k.value(3).toString(),
                      k.value(4), pob, prv});
        // Only parties above the threshold get this far, so the total and the count in the summary
        // describe the printed rows and not all the trade in the period.
        total += EurosAMoneda(s);
        ++Numero;
    }
    Total = MonedaAEuros(total);
    setDataSet(&m_ter);
    report::Band &t = CabeceraInformeContable(
        *this, 32, QStringLiteral("Operaciones con terceros"), 50, 90,
        QStringLiteral("Fecha: ") + fechaDesde + QStringLiteral("-") + fechaHasta,
        QStringLiteral("QRLabelFecha"));
    const struct
    {
        double x, w;
        const char *uno, *dos;
    } cols[] = {{0, 25, "Cuenta", "Dirección"},
                {26, 90, "Nombre", ""},
                {117, 30, "Nif o Cif", "C. Postal"},
                {148, 42, "", "Población"}};
    for (const auto &col : cols) {
        t.label(col.x, 20, col.w, 5, QString::fromUtf8(col.uno)).bold();
        t.label(col.x, 25, col.w, 5, QString::fromUtf8(col.dos)).bold();
    }
    t.label(148, 20, 42, 5, QStringLiteral("Total")).bold().right();
    t.label(170, 25, 20, 5, QStringLiteral("Provincia")).bold();
    t.hline(0, 31, 190);
    report::Band &d = addBand(report::BandType::Detail, 10, c("DetailBand"));
    d.field(0, 0.5, 25, 4.5, c("CliPro"));
    d.field(26, 0.5, 90, 4.5, c("Titulo")).bold();
    d.field(117, 0.5, 30, 4.5, c("Nif"));
    d.field(148, 0.5, 42, 4.5, c("STotal")).right();
    d.field(0, 5, 116, 4.5, c("Direccion"));
    d.field(117, 5, 30, 4.5, c("Postal"));
    d.field(148, 5, 21, 4.5, c("lPob"));
    d.field(170, 5, 20, 4.5, c("lPrv"));
    report::Band &s = addBand(report::BandType::Summary, 8, c("SummaryBand"));
    s.hline(0, 0.5, 190);
    s.label(0, 1.5, 10, 5, QStringLiteral("Nº")).bold();
    s.label(11, 1.5, 20, 5, QString::number(Numero));
    s.label(130, 1.5, 15, 5, QStringLiteral("Total")).bold();
    s.label(148, 1.5, 42, 5, importe(Total)).right().bold();
    addBand(report::BandType::PageFooter, 5, c("PageFooterBand"));
}

// ---- windows ----------------------------------------------------------------------------

namespace {

QLineEdit *editFecha()
{
    auto *e = new QLineEdit;
    // In Qt's mask syntax a 9 is a required digit and a 0 an optional one, so the year may be left
    // short. The separators belong to the text: an untouched field returns "//" and not an empty
    // string, so "no date" has to be recognised by parsing.
    e->setInputMask(QStringLiteral("99/99/0000;_"));
    ui::fitToMask(e);
    return e;
}

// The two small report windows: the dates on the first row, a free second row, the group of
// two choices (the first ticked) on the third, and "&Cerrar", "&Impr.", "Pre&v.", "A&yud.".
QGridLayout *fechasYOpciones(QDialog *d, QLineEdit *&desde, QLineEdit *&hasta, const QString &grupo,
                             QRadioButton *&primera, const QString &t1, QRadioButton *&segunda,
                             const QString &t2, QPushButton *&imprimir, QPushButton *&previsualizar,
                             const QString &tema)
{
    // The widgets are created without a parent and get one when their layout is attached to the
    // dialog, which then owns them. The reference parameters hand the caller its member pointers,
    // so they are unset until this function has run.
    auto *v = new QVBoxLayout(d);
    auto *g = new QGridLayout;
    desde = editFecha();
    hasta = editFecha();
    g->addWidget(new QLabel(QStringLiteral("Fecha")), 0, 0);
    g->addWidget(desde, 0, 1);
    g->addWidget(hasta, 0, 2);
    auto *caja = new QGroupBox(grupo);
    auto *gl = new QHBoxLayout(caja);
    // Both buttons end up inside the same group box, which is what makes them exclude each other.
    // Callers rely on one always being ticked and so test just the first.
    primera = new QRadioButton(t1);
    segunda = new QRadioButton(t2);
    primera->setChecked(true);
    gl->addWidget(primera);
    gl->addWidget(segunda);
    // Row 2 is used even though row 1 is still empty: the returned grid lets the caller put a
    // field of its own in between, as TFormOpeTercero does with the threshold.
    g->addWidget(caja, 2, 0, 1, 3);
    v->addLayout(g);
    auto *b = new QHBoxLayout;
    auto *cerrar = new QPushButton(QStringLiteral("&Cerrar"));
    imprimir = new QPushButton(QStringLiteral("&Impr."));
    imprimir->setToolTip(QStringLiteral("Imprimir"));
    previsualizar = new QPushButton(QStringLiteral("Pre&v."));
    previsualizar->setToolTip(QStringLiteral("Previsualizar"));
    auto *ayuda = new QPushButton(QStringLiteral("A&yud."));
    for (QPushButton *x : {cerrar, imprimir, previsualizar, ayuda})
        b->addWidget(x);
    v->addLayout(b);
    QObject::connect(cerrar, &QPushButton::clicked, d, &QDialog::reject);
    // Captures the dialog pointer and the topic by value, because the parameters are gone by the
    // time the button is pressed.
    QObject::connect(ayuda, &QPushButton::clicked, d, [d, tema] { AbreAyuda(d, tema); });
    return g;
}

bool ejecuta(QDialog *d, report::Report &r, bool previsualizar)
{
    return ImprimeInforme(d, r, previsualizar, nullptr, PideArchivoPdfDialogo, [] {});
}

} // namespace

TFormLibFactura::TFormLibFactura(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Facturas emitidas y recibidas"));
    fechasYOpciones(this, EditDesde, EditHasta, QStringLiteral("Facturas"), RadioEmitidas,
                    QStringLiteral("Emitidas"), RadioRecibidas, QStringLiteral("Recibidas"),
                    BotonImprimir, BotonPrevisualizar, QStringLiteral("90660"));
    // Printing closes the window only when it reports success, so after a failure the dates are
    // still there to try again. Previewing never closes it.
    connect(BotonImprimir, &QPushButton::clicked, this, [this] {
        if (Imprime(false))
            accept();
    });
    connect(BotonPrevisualizar, &QPushButton::clicked, this, [this] { Imprime(true); });
}

// Returns true only if the print routine says so. With no working books, or when the guarded block
// does not reach its last line, the result stays false.
bool TFormLibFactura::Imprime(bool previsualizar)
{
    db::Database *libros = librosDeTrabajo();
    if (!libros)
        return false;
    bool hecho = false;
    ui::guarded(this, [&] {
        // The constructor already runs the queries, so it belongs inside the guarded block
        // together with the printing. The report is a local object and is destroyed when the block
        // ends.
        TQRLibFactura r(*libros, RadioEmitidas->isChecked(), EditDesde->text(), EditHasta->text());
        hecho = ejecuta(this, r, previsualizar);
    });
    return hecho;
}

TFormOpeTercero::TFormOpeTercero(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Operaciones con terceros"));
    auto *g =
        fechasYOpciones(this, EditDesde, EditHasta, QStringLiteral("Operaciones"), RadioVentas,
                        QStringLiteral("Ventas"), RadioCompras, QStringLiteral("Compras"),
                        BotonImprimir, BotonPrevisualizar, QStringLiteral("90670"));
    LabelUmbral = new QLabel;
    EditUmbral = new QLineEdit(QStringLiteral("500000"));
    // Lets this dialog see the field's events in eventFilter, which is where the amount is checked
    // when the focus leaves it.
    EditUmbral->installEventFilter(this);
    g->addWidget(LabelUmbral, 1, 0);
    g->addWidget(EditUmbral, 1, 1);
    connect(BotonImprimir, &QPushButton::clicked, this, [this] {
        Imprime(false);
        accept();
    });
    connect(BotonPrevisualizar, &QPushButton::clicked, this, [this] { Imprime(true); });
    MuestraEtiqueta();
}

void TFormOpeTercero::MuestraEtiqueta()
{
    LabelUmbral->setText(MonedaPesetas ? QStringLiteral("Mayores de (Pts):")
                                       : QStringLiteral("Mayores de (€):"));
}

// Refreshes the caption on any key release that reaches the dialog, so it follows MonedaPesetas if
// the currency was switched while the window was open. The event is then passed on to QDialog as
// usual.
void TFormOpeTercero::keyReleaseEvent(QKeyEvent *e)
{
    MuestraEtiqueta();
    QDialog::keyReleaseEvent(e);
}

bool TFormOpeTercero::eventFilter(QObject *o, QEvent *e)
{
    // Acts on the moment the field loses the focus; the parsed value is thrown away because only
    // its validity matters here. The event still goes on to the base class, so the line edit can
    // finish its own focus handling.
    if (o == EditUmbral && e->type() == QEvent::FocusOut) {
        Money m;
        if (!LeeUmbral(EditUmbral->text(), &m)) {
            ui::error(QStringLiteral("Importe incorrecto."), this);
            EditUmbral->setFocus();
        }
    }
    return QDialog::eventFilter(o, e);
}

bool TFormOpeTercero::Imprime(bool previsualizar)
{
    db::Database *libros = librosDeTrabajo();
    if (!libros)
        return false;
    Money umbral;
    // Read again although eventFilter has checked it: that check warns but does not hold back a
    // button press, and the converted value is needed here. Nothing is queried until the amount is
    // valid.
    if (!LeeUmbral(EditUmbral->text(), &umbral)) {
        ui::error(QStringLiteral("Importe incorrecto."), this);
        EditUmbral->setFocus();
        return false;
    }
    bool hecho = false;
    ui::guarded(this, [&] {
        TQROpeTercero r(*libros, RadioVentas->isChecked(), EditDesde->text(), EditHasta->text(),
                        umbral);
        hecho = ejecuta(this, r, previsualizar);
    });
    return hecho;
}

// ---- print dialogs ----------------------------------------------------------------------

void ImprimeFactura(int codigo, QWidget *owner)
{
    db::Database *libros = librosDeTrabajo();
    if (!libros)
        return;
    TFormContableImprimir d(
        owner, QStringLiteral("Factura · Imprimir"),
        {QStringLiteral("Ficha"), QStringLiteral("Listado")},
        {QStringLiteral("Nº Doc."), QStringLiteral("Fra. Nº"), QStringLiteral("Cliente / Prov."),
         QStringLiteral("Fecha Fra.")},
        [libros, codigo](int informe, int orden, bool todo) -> std::unique_ptr<report::Report> {
            // One entry for each choice in the order list above, in the same sequence. Codigo is
            // added as second key so that invoices with an equal party or date come out in a fixed
            // order.
            static const char *const indices[] = {"Codigo", "Factura;Codigo", "CliPro;Codigo",
                                                  "FecFra;Codigo"};
            // Clamping keeps the lookup inside the table: an order of -1, as a combo box gives
            // when nothing is selected, falls back to the document number.
            const QString indice = c(indices[qBound(0, orden, 3)]);
            // Printing everything means everything the invoice window currently shows, so its
            // filter is reused; with that window closed there is no filter and all invoices are
            // taken. Otherwise the filter picks the single document passed in.
            const QString filtro = todo ? (FormFactura ? FormFactura->Filtro() : QString())
                                        : QStringLiteral("Codigo=%1").arg(codigo);
            // The number is the position in the report list given to the dialog: 1 is "Listado"
            // and anything else falls through to "Ficha". Reordering that list means changing this
            // test.
            if (informe == 1) {
                TCriteriosFactura k;
                if (FormFactura) {
                    const TFormFactura::Criterios w = FormFactura->CriteriosFiltro();
                    k = {w.desde, w.hasta, w.tipo, w.fechaDesde, w.fechaHasta};
                }
                return std::make_unique<TQRFacLis>(*libros, filtro, indice, k);
            }
            return std::make_unique<TQRFacFic>(*libros, filtro, indice);
        });
    ui::EjecutaModal(d);
}

void ImprimeVencimientos(int codigo, QWidget *owner)
{
    db::Database *libros = librosDeTrabajo();
    if (!libros)
        return;
    TFormContableImprimir d(
        owner, QStringLiteral("Vencimientos · Imprimir"), {QStringLiteral("Listado")},
        {QStringLiteral("Nº Vto."), QStringLiteral("Fecha"), QStringLiteral("Concepto")},
        [libros, codigo](int, int, bool todo) -> std::unique_ptr<report::Report> {
            // The same choice as for invoices, taken from the due-date window: its filter when it
            // is open, no filter when it is closed, or the single record.
            const QString filtro =
                todo ? (FormConVencimiento ? FormConVencimiento->Filtro() : QString())
                     : QStringLiteral("Codigo=%1").arg(codigo);
            const QString leyenda = FormConVencimiento ? FormConVencimiento->Leyenda() : QString();
            return std::make_unique<TQRConVtoLis>(*libros, filtro, leyenda);
        });
    // The orders are listed but cannot be chosen, because TQRConVtoLis always reads by Codigo and
    // the lambda above ignores the order it is given.
    d.ComboOrden->setEnabled(false);
    ui::EjecutaModal(d);
}

namespace {
// Constructing this object at program start registers the action under its name. The main window
// is asked for inside the lambda, when the action runs, since it need not exist yet during static
// initialisation. The dialog lives on the stack and is gone once the modal call returns.
RegistroAccion regLibro("ActionConFisLibFactura", [](TAnfitrion &) {
    TFormLibFactura d(VentanaPrincipal());
    ui::EjecutaModal(d);
});
RegistroAccion regTerceros("ActionConFisOpeTercero", [](TAnfitrion &) {
    TFormOpeTercero d(VentanaPrincipal());
    ui::EjecutaModal(d);
});
} // namespace
