/*
 * Loads the policy links and their member policies into two in-memory row sources, and prints them
 * either as a sheet per link or as a one-line list. TDPVin runs both queries in its constructor,
 * so a report shows the data as it was when its TDPVin was built. A master link then limits the
 * members to the current link. The sheet relies on that for its rows, count and sum, while the
 * list reads the links alone.
 */
#include "policies/QRPolVin.h"

#include "core/DApp.h"
#include "platform/db/Database.h"
#include "reference/QRCia.h"

using report::BandType;

// addRow fills columns by position, so these names, the values added below and the order of each
// SELECT must change together. In PolVinD, Poliza holds the policy's Codigo, and NumeroPoliza
// holds the column that the policy table itself calls Poliza.
TDPVin::TDPVin()
    : PolVin(QStringList{"Codigo", "Titulo", "Fecha", "Nota"}),
      PolVinD(QStringList{"Vinculo", "Poliza", "NumeroPoliza", "Clase", "FecAlta", "Total",
                          "Cliente", "Patrimonio", "MatRef", "Riesgo"})
{
    db::Database &b = DApp->Base();
    for (const auto &f :
         b.select(QStringLiteral("SELECT Codigo, Titulo, Fecha, Nota FROM PolVin ORDER BY Codigo"))
             .rows)
        PolVin.addRow({f.value(0).toInt(), f.value(1).toString(), f.value(2).toDate(),
                       f.value(3).toString()});
    PolVin.setDisplayFormat(QStringLiteral("Fecha"), QStringLiteral("dd/mm/yyyy"));
    // A member whose policy lost its holder or insured object still prints.
    for (const auto &f :
         b.select(QStringLiteral(
                      "SELECT det.Vinculo, det.Poliza, pol.Poliza AS NumeroPoliza, pol.Clase, "
                      "pol.FecAlta, pol.TotalAnual, cli.Cliente, pat.Patrimonio, "
                      "pat.MatRef\n"
                      "FROM PolVinD det\n"
                      "LEFT JOIN Poliza pol ON pol.Codigo = det.Poliza\n"
                      "LEFT JOIN Cliente cli ON cli.Codigo = pol.Tomador\n"
                      "LEFT JOIN Patrimo pat ON pat.IDPatrimonio = pol.IDPatrimonio\n"
                      "ORDER BY det.Vinculo, pol.Poliza, det.Codigo"))
             .rows) {
        const QString patrimonio = f.value(7).toString();
        const QString matRef = f.value(8).toString();
        // Riesgo is composed here: "1234" and "Turismo" give "1234 Turismo", and an empty
        // reference leaves just "Turismo", without a leading space. Where a join finds nothing,
        // the texts are empty, the date is invalid and the total is 0, so the sum is not affected.
        PolVinD.addRow({f.value(0).toInt(), f.value(1).toInt(), f.value(2).toString(),
                        f.value(3).toString(), f.value(4).toDate(), f.value(5).toDouble(),
                        f.value(6).toString(), patrimonio, matRef,
                        matRef.isEmpty() ? patrimonio : matRef + QLatin1Char(' ') + patrimonio});
    }
    PolVinD.setDisplayFormat(QStringLiteral("FecAlta"), QStringLiteral("dd/mm/yyyy"));
    PolVinD.setDisplayFormat(QStringLiteral("Total"), QStringLiteral("#,##0.00"));
    // Shows only the members whose Vinculo equals the Codigo of the current PolVin row. Without
    // it, every link would list and add up all the policies.
    PolVinD.linkToMaster(&PolVin, QStringLiteral("Codigo"), QStringLiteral("Vinculo"));
}

TQRPolVinFic::TQRPolVinFic()
{
    name = QStringLiteral("TQRPolVinFic");
    title = QStringLiteral("Vínculo pólizas");
    description = QStringList{QStringLiteral("Ficha")};
    printIfEmpty = false;
    setDataSet(&m_datos.PolVin);
    CabeceraInformeCia(*this, QStringLiteral("Vínculo pólizas"));

    report::Band &d = addBand(BandType::Detail, 24, QStringLiteral("DetailBand"));
    // Each link starts on a page of its own, followed by its policies.
    d.forceNewPage = true;
    // Places a small title with its value right below, ruled on one side only. The three calls
    // span the 190 of the sheet with gaps of 2 between them.
    auto par = [&](double x, double y, double w, const QString &titulo, const QString &campo) {
        d.label(x, y, w, 4, titulo).size(7).bold();
        d.field(x, y + 4, w, 5, campo).framed(false, true, false, false);
    };
    par(0, 0, 20, QStringLiteral("Vínc. Nº"), QStringLiteral("Codigo"));
    par(22, 0, 24, QStringLiteral("Fecha"), QStringLiteral("Fecha"));
    par(48, 0, 142, QStringLiteral("Título"), QStringLiteral("Titulo"));
    d.label(0, 11, 40, 4, QStringLiteral("Observaciones")).size(7).bold();
    // The note starts with a height of 8 inside a band of 24 and may grow when its text is longer.
    d.memoField(0, 15, 190, 8, QStringLiteral("Nota")).stretch();

    // Each policy takes two lines of 4 in a band of 9, with the risk below the holder. The titles
    // added next repeat these x positions and widths, so a column has to be moved in both.
    report::Band &det = addSubDetail(d, &m_datos.PolVinD, 9, QStringLiteral("SubDetailPol"));
    det.field(0, 0, 16, 4, QStringLiteral("Poliza"));
    det.field(18, 0, 32, 4, QStringLiteral("NumeroPoliza"));
    det.field(52, 0, 6, 4, QStringLiteral("Clase"));
    det.field(60, 0, 20, 4, QStringLiteral("FecAlta"));
    det.field(82, 0, 80, 4, QStringLiteral("Cliente"));
    det.field(82, 4, 80, 4, QStringLiteral("Riesgo")).size(7);
    det.field(164, 0, 26, 4, QStringLiteral("Total")).right();
    report::Band &hd = det.addHeader(8, QStringLiteral("GroupHeaderPol"));
    hd.label(0, 2, 16, 5, QStringLiteral("Nº Prop.")).bold();
    hd.label(18, 2, 32, 5, QStringLiteral("Póliza Nº")).bold();
    hd.label(52, 2, 6, 5, QStringLiteral("C")).bold();
    hd.label(60, 2, 20, 5, QStringLiteral("F. Alta")).bold();
    hd.label(82, 2, 80, 5, QStringLiteral("Tomador / Riesgo")).bold();
    hd.label(164, 2, 26, 5, QStringLiteral("Total")).bold().right();
    hd.hline(0, 7.5, 190);
    // The footer belongs to the sub-detail, so COUNT and SUM(Total) cover the policies of one
    // link. A member whose policy is not found still counts. The sum has no decimals in its mask,
    // although the rows show cents.
    report::Band &pie = det.addFooter(8, QStringLiteral("GroupFooterPol"));
    pie.hline(0, 0.5, 190);
    pie.label(0, 2, 22, 5, QStringLiteral("Nº Pólizas")).bold();
    pie.expression(24, 2, 20, 5, QStringLiteral("COUNT")).format(QStringLiteral("0"));
    pie.label(130, 2, 20, 5, QStringLiteral("Total")).bold().right();
    pie.expression(150, 2, 40, 5, QStringLiteral("SUM(Total)"))
        .format(QStringLiteral("#,### €"))
        .bold()
        .right();
}

TQRPolVinLis::TQRPolVinLis()
{
    name = QStringLiteral("TQRPolVinLis");
    title = QStringLiteral("Vínculos de pólizas");
    description = QStringList{QStringLiteral("Listado")};
    printIfEmpty = false;
    setDataSet(&m_datos.PolVin);
    CabeceraInformeCia(*this, QStringLiteral("Vínculos de pólizas"));
    // The page header must already exist here, so CabeceraInformeCia has to be called first. As a
    // child of that header, the title band repeats on each page.
    report::Band *ph = band(BandType::PageHeader);
    report::Band &ch = ph->addChild(7, QStringLiteral("ChildBandTitulos"));
    ch.label(0, 1, 20, 5, QStringLiteral("Nº Vinc.")).bold();
    ch.label(22, 1, 24, 5, QStringLiteral("Fecha")).bold();
    ch.label(48, 1, 142, 5, QStringLiteral("Nombre vínculo")).bold();
    ch.hline(0, 6.5, 190);
    // The fields use the x positions and widths of the titles above, and the rows follow the
    // Codigo order of the query.
    report::Band &d = addBand(BandType::Detail, 5, QStringLiteral("DetailBand"));
    d.field(0, 0, 20, 5, QStringLiteral("Codigo"));
    d.field(22, 0, 24, 5, QStringLiteral("Fecha"));
    d.field(48, 0, 142, 5, QStringLiteral("Titulo"));
}
