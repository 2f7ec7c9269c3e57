/*
 * Loads the billings of sub-agents and collectors, with their receipts, into two linked row sets
 * and prints them as a record or as a list with grand totals. ImprimeRecFacturacion gives the
 * print dialog the possible orders, the window's filter and a function that builds the chosen
 * report. TDRecFac does all the reading and adds up the totals during construction, before the
 * report constructors lay out their bands. The list relies on that order, since it copies the
 * finished totals into fixed captions. Its page footer also shows the search limits taken from the
 * billing window.
 */
#include "receipts/QRRecFac.h"

#include "core/DApp.h"
#include "core/Moneda.h"
#include "core/Registros.h"
#include "platform/db/Table.h"
#include "receipts/FormRecFacturacion.h"
#include "receipts/QREntregas.h"
#include "reference/QRCia.h"
#include "ui/ComboCodigo.h"
#include "ui/Modal.h"

#include <QApplication>
#include <QLineEdit>

using report::BandType;

namespace {

// Expects euros: the grand totals, which are summed in the working currency, are converted back
// before they are passed here.
QString importe(Money m)
{
    return FormateaImporte(m);
}

} // namespace

// Fills both row sets in one pass over the billings, with a further query for the receipts of
// each. Values are matched to the column names by position, so a new column needs its value at the
// same place in the rows below.
TDRecFac::TDRecFac(const QString &filtro, const QString &orden)
    : Fac(QStringList{"Codigo", "Fecha", "Sub", "lSub", "Nota", "NR", "Total", "Com", "Ret",
                      "Liquido", "TotalC", "ComC", "RetC", "LiquidoC"}),
      Det(QStringList{"RecFac", "Recibo", "RecCia", "lTom", "Poliza", "Total", "Com", "Ret",
                      "Liquido", "Compania", "lCia"})
{
    db::Database &b = DApp->Base();
    db::Table t(&b, QStringLiteral("RecFac"));
    t.SetLockRecords(false);
    t.SetIndexFieldNames(orden);
    if (!filtro.isEmpty()) {
        t.SetFilter(filtro);
        t.SetFiltered(true);
    }
    t.Open();
    Fac.setDisplayFormat(QStringLiteral("Fecha"), QStringLiteral("dd/mm/yyyy"));
    // Each amount is converted before it is added, and the sums are converted back to euros just
    // once, after the loop.
    Money total, com, ret, liquido; // in the working currency
    for (t.First(); !t.Eof(); t.Next()) {
        // Reads from whatever row the table stands on, so it is valid for the current billing only
        // and must be used before t.Next().
        auto m = [&](const char *c) { return t.FieldByName(QString::fromLatin1(c)).AsMoney(); };
        const int codigo = t.FieldByName(QStringLiteral("Codigo")).AsInteger();
        const int sub = t.FieldByName(QStringLiteral("Sub")).AsInteger();
        // The receipt count and the four sums come from the figures stored on the billing itself,
        // not from the receipt lines read further down.
        Recibos += t.FieldByName(QStringLiteral("NR")).AsInteger();
        total += EurosAMoneda(m("Total"));
        com += EurosAMoneda(m("Com"));
        ret += EurosAMoneda(m("Ret"));
        liquido += EurosAMoneda(m("Liquido"));
        QVariantList fila{codigo,
                          t.FieldByName(QStringLiteral("Fecha")).Value(),
                          sub,
                          LeeTexto(QStringLiteral("Subagent"), QStringLiteral("Codigo"), sub,
                                   QStringLiteral("Subagente")),
                          t.FieldByName(QStringLiteral("Nota")).AsString(),
                          t.FieldByName(QStringLiteral("NR")).AsInteger()};
        // These two loops complete the row in the order declared for Fac: after the six fields
        // above, the amounts take positions 6 to 9 and their counterparts 10 to 13. Both lists
        // must keep the same sequence as the column names.
        for (const char *c : {"Total", "Com", "Ret", "Liquido"})
            fila << importe(m(c));
        for (const char *c : {"Total", "Com", "Ret", "Liquido"})
            fila << FormateaContravalor(importe(m(c)));
        Fac.addRow(fila);
        // The outer joins keep a billed line when its receipt, client or policy is gone, leaving
        // those columns empty. The code below reads the result by position, for instance 4 to 6
        // for the amounts and 7 for the company, so the select list cannot be reordered alone.
        const db::ResultSet d = b.select(
            QStringLiteral("SELECT d.Recibo, r.RecCia, c.Cliente, p.Poliza, d.Total, d.Com, "
                           "d.Ret, r.Compania, d.Tomador FROM RecFacD d "
                           "LEFT OUTER JOIN Recibo r ON r.Codigo = d.Recibo "
                           "LEFT OUTER JOIN Cliente c ON c.Codigo = d.Tomador "
                           "LEFT OUTER JOIN Poliza p ON p.Codigo = d.Poliza "
                           "WHERE d.RecFac = :f ORDER BY d.Codigo"),
            {{QStringLiteral(":f"), codigo}});
        for (int i = 0; i < d.rows.size(); ++i) {
            const int recibo = d.rows[i].value(0).toInt();
            // If the receipt was not found this column is NULL and toInt gives 0, so the name
            // lookup below runs with code 0.
            const int cia = d.rows[i].value(7).toInt();
            // The net amount of a line is not read from RecFacD: LiquidoFilaRecFac works it out
            // from the receipt, the three amounts and the sub-agent. The net of the whole billing,
            // by contrast, is the stored one.
            Det.addRow({codigo, recibo, d.rows[i].value(1), d.rows[i].value(2), d.rows[i].value(3),
                        importe(d.money(i, 4)), importe(d.money(i, 5)), importe(d.money(i, 6)),
                        importe(LiquidoFilaRecFac(b, recibo, d.money(i, 4), d.money(i, 5),
                                                  d.money(i, 6), sub)),
                        cia,
                        LeeTexto(QStringLiteral("Compania"), QStringLiteral("Codigo"), cia,
                                 QStringLiteral("Compania"))});
        }
    }
    // Det holds the lines of all the billings read; the link ties them to the billing being
    // printed.
    Det.linkToMaster(&Fac, QStringLiteral("Codigo"), QStringLiteral("RecFac"));
    // Kept as formatted text, ready to be used as captions. If the filter matches nothing, they
    // are formatted zeros.
    Total = importe(MonedaAEuros(total));
    Com = importe(MonedaAEuros(com));
    Ret = importe(MonedaAEuros(ret));
    Liquido = importe(MonedaAEuros(liquido));
}

TQRRecFacFic::TQRRecFacFic(const QString &filtro, const QString &orden) : m_datos(filtro, orden)
{
    PreparaInforme(*this, QStringLiteral("TQRRecFacFic"),
                   QStringLiteral("Facturación sub/ag. y cobr."), QStringLiteral("Ficha"),
                   &m_datos.Fac);
    CabeceraInformeCia(*this, QStringLiteral("Facturación sub/ag. y cobr."));
    report::Band &d = addBand(BandType::Detail, 40, QStringLiteral("DetailBand"));
    // Starts each billing on a page of its own, together with the receipts that follow it.
    d.forceNewPage = true;
    d.field(0, 0, 20, 5, QStringLiteral("Sub"));
    d.field(22, 0, 120, 5, QStringLiteral("lSub")).bold();
    // Returns the value field, not its heading, so that the caller can go on to right-align
    // numbers, as is done for the receipt count and the amounts.
    auto par = [&](double x, double y, double w, const QString &t, const QString &c) {
        d.label(x, y, w, 4, t).size(7).bold();
        return &d.field(x, y + 4, w, 5, c).framed(false, true, false, false);
    };
    par(0, 8, 24, QStringLiteral("Nº Factura"), QStringLiteral("Codigo"));
    par(26, 8, 24, QStringLiteral("Fecha"), QStringLiteral("Fecha"));
    par(52, 8, 16, QStringLiteral("Recibos"), QStringLiteral("NR"))->right();
    // Each entry names the column of an amount and that of its counterpart. The amounts stand 30
    // apart and are 28 wide, leaving a gap of 2. With y = 8 the main value occupies 12 to 17, so
    // the smaller counterpart fits below it at 18.
    const struct
    {
        double x;
        const char *t, *c, *cc;
    } importes[] = {{70, "Total", "Total", "TotalC"},
                    {100, "Comisiones", "Com", "ComC"},
                    {130, "Retenciones", "Ret", "RetC"},
                    {160, "Total Liquidar", "Liquido", "LiquidoC"}};
    for (const auto &i : importes) {
        par(i.x, 8, 28, QString::fromUtf8(i.t), QString::fromLatin1(i.c))->right();
        d.field(i.x, 18, 28, 4, QString::fromLatin1(i.cc)).size(7).right();
    }
    report::Band &c = addSubDetail(d, &m_datos.Det, 5, QStringLiteral("SubDetailRecibos"));
    // Title and value share one entry, so they cannot drift apart. Names such as "Total" or "Com"
    // exist in both row sets; in this band, which is bound to Det, they mean the figures of one
    // receipt. The last column ends at 174 + 16 = 190, the width of the rule.
    const struct
    {
        double x, w;
        const char *t, *c;
        bool derecha;
    } cols[] = {{0, 16, "Recibo Nº", "Recibo", true},  {18, 22, "Nº Rec. Cía.", "RecCia", false},
                {42, 46, "Tomador", "lTom", false},    {90, 24, "Póliza Nº", "Poliza", false},
                {116, 18, "Total", "Total", true},     {136, 18, "Comisión", "Com", true},
                {156, 16, "Retenciones", "Ret", true}, {174, 16, "Líquido", "Liquido", true}};
    report::Band &hc = c.addHeader(7, QStringLiteral("GroupHeaderRecibos"));
    for (const auto &k : cols) {
        report::Element &t = hc.label(k.x, 1, k.w, 5, QString::fromUtf8(k.t)).bold().size(7);
        report::Element &f = c.field(k.x, 0, k.w, 5, QString::fromLatin1(k.c)).size(7);
        if (k.derecha) {
            t.right();
            f.right();
        }
    }
    hc.hline(0, 6.5, 190);
    report::Band &pie = c.addFooter(14, QStringLiteral("GroupFooterRecibos"));
    pie.hline(0, 0.5, 190);
    pie.label(0, 2, 40, 4, QStringLiteral("Observaciones")).size(7).bold();
    // Nota is a column of the billing row; Det has none. The field is 8 high and wraps, so a
    // longer note can run over more than one line.
    pie.field(0, 6, 190, 8, QStringLiteral("Nota")).wrap();
}

// Takes the legend as ready-made lines, so the report itself does not depend on the billing window
// being open.
TQRRecFacLis::TQRRecFacLis(const QString &filtro, const QString &orden, const QStringList &leyenda)
    : m_datos(filtro, orden)
{
    PreparaInforme(*this, QStringLiteral("TQRRecFacLis"),
                   QStringLiteral("Facturaciones sub/agentes y cobradores"),
                   QStringLiteral("Listado"), &m_datos.Fac);
    CabeceraInformeCia(*this, QStringLiteral("Facturaciones sub/agentes y cobradores"));
    report::Band &ch = band(BandType::PageHeader)->addChild(7, QStringLiteral("ChildBandTitulos"));
    report::Band &d = addBand(BandType::Detail, 5, QStringLiteral("DetailBand"));
    const struct
    {
        double x, w;
        const char *t, *c;
        bool derecha;
    } cols[] = {{0, 14, "Fra. Nº", "Codigo", true},    {16, 18, "Fecha", "Fecha", false},
                {36, 56, "Sub/agente", "lSub", false}, {94, 10, "Rbos.", "NR", true},
                {106, 22, "Total", "Total", true},     {130, 20, "Comisión", "Com", true},
                {152, 18, "Retenciones", "Ret", true}, {172, 18, "Líquido", "Liquido", true}};
    for (const auto &k : cols) {
        report::Element &t = ch.label(k.x, 1, k.w, 5, QString::fromUtf8(k.t)).bold().size(8);
        report::Element &f = d.field(k.x, 0, k.w, 5, QString::fromLatin1(k.c));
        if (k.derecha) {
            t.right();
            f.right();
        }
    }
    ch.hline(0, 6.5, 190);
    report::Band &s = addBand(BandType::Summary, 14, QStringLiteral("SummaryBand"));
    s.hline(0, 0.5, 190);
    // The totals are copied into plain labels at this point, which works because m_datos has
    // already read all the billings. They are not recalculated while printing.
    const struct
    {
        double x;
        const char *t;
        QString v;
    } sumas[] = {{0, "Recibos", QString::number(m_datos.Recibos)},
                 {36, "Total", m_datos.Total},
                 {74, "Comisiones", m_datos.Com},
                 {112, "Retenciones", m_datos.Ret},
                 {150, "Total Liquidar", m_datos.Liquido}};
    for (const auto &k : sumas) {
        s.label(k.x, 2, 36, 4, QString::fromUtf8(k.t)).size(7).bold();
        s.label(k.x, 6, 36, 5, k.v).right();
    }
    // The band grows with the legend: three lines make it 6 + 4 * 3 = 18 high, with the lines at
    // 1, 5 and 9. Without a legend it is 6 high and has no labels.
    report::Band &pie =
        addBand(BandType::PageFooter, 6 + 4 * leyenda.size(), QStringLiteral("PageFooterBand"));
    for (int i = 0; i < leyenda.size(); ++i)
        pie.label(0, 1 + 4 * i, 150, 4, leyenda[i]).size(7);
}

namespace {

// Describes the search limits from the texts that the window's controls show when the report is
// built. Without a window there is nothing to describe, and the empty list gives a footer with no
// lines.
QStringList leyendaFacturas()
{
    TFormRecFacturacion *f = FormRecFacturacion;
    if (!f)
        return {};
    QStringList l;
    l << QStringLiteral("Nº Factura ") + f->EditCodD->text() + QStringLiteral(" - ") +
             f->EditCodA->text();
    l << QStringLiteral("Fecha ") + f->EditFecD->text() + QStringLiteral(" - ") +
             f->EditFecA->text();
    // Code 0 means that no sub-agent is selected; the line is then left out and the legend has two
    // lines instead of three.
    if (f->ComboSub->Codigo() != 0)
        l << QStringLiteral("Sub/Agente ") + f->ComboSub->currentText();
    return l;
}

} // namespace

// Copies the filter of the billing window, or uses an empty one if that window does not exist.
// Each pair joins the caption of an order to the RecFac index field that the report sorts by.
void ImprimeRecFacturacion(int codigo)
{
    const QString filtro = FormRecFacturacion ? FormRecFacturacion->Filtro : QString();
    TFormDocImprimir d(
        QApplication::activeWindow(), QStringLiteral("Facturación · Imprimir"),
        {{QStringLiteral("Fra. Nº"), QStringLiteral("Codigo")},
         {QStringLiteral("Fecha"), QStringLiteral("Fecha")},
         {QStringLiteral("Sub/agente"), QStringLiteral("Sub")}},
        codigo, filtro,
        [](bool listado, const QString &f, const QString &o) -> std::unique_ptr<report::Report> {
            // The legend is gathered here, when the list is actually built, and not when the
            // dialog opens; the record report has no use for it.
            if (listado)
                return std::make_unique<TQRRecFacLis>(f, o, leyendaFacturas());
            return std::make_unique<TQRRecFacFic>(f, o);
        });
    ui::EjecutaModal(d);
}
