/*
 * Lays out the incident report entirely in its constructor: a page header with a note band under
 * it, a two-column detail block filled from the dataset's fields, and a page footer. Labels
 * created without text carry names, so that they can be found and filled later, as the note band
 * finds its own when printing.
 */
#include "import/QRCadenixLisError.h"

#include "reference/QRCia.h"

using report::BandType;
using report::SysDataKind;

TQRCadenixLisError::TQRCadenixLisError()
{
    name = QStringLiteral("TQRCadenixLisError");
    title = QStringLiteral("Informe incidencias Cadenix");
    description = QStringList{QStringLiteral("Listado")};
    printIfEmpty = false;
    page.columns = 2;
    page.columnSpacing = 6;
    setDataSet(&createClientDataSet());

    report::Band &ph = addBand(BandType::PageHeader, 32, QStringLiteral("PageHeaderBand"));
    MembreteInforme(*this, ph);
    ph.hline(0, 17, 190);
    ph.label(0, 19, 110, 7, title).named(QStringLiteral("QRLabelTitulo")).bold().size(12);
    // Title and description are set before the bands because the header copies them here; first()
    // needs a non-empty list.
    ph.label(0, 26, 110, 5, description.first()).named(QStringLiteral("QRLabelDes"));
    ph.label(112, 19, 40, 4, QString()).named(QStringLiteral("QRLabelFec"));
    ph.label(112, 23, 40, 4, QString()).named(QStringLiteral("QRLabelHor"));
    ph.label(112, 27, 78, 4, QString()).named(QStringLiteral("QRLabelUsu"));
    ph.sysData(152, 19, 38, 4, SysDataKind::PageNumberOfCount)
        .prefix(QStringLiteral("Página: "))
        .right();
    report::Band &nota = ph.addChild(6, QStringLiteral("ChildBandNota"));
    nota.label(0, 0.5, 190, 5, QString()).named(QStringLiteral("QRLabelNot")).italic();
    // Looked up at print time, so a note set after construction counts; an empty or missing label
    // gives false.
    nota.beforePrint = [this](report::Band &) {
        const report::Element *e = findElement(QStringLiteral("QRLabelNot"));
        return e && !e->caption().isEmpty();
    };

    // One incident: its captions and values. A message holds up to five lines; the detail,
    // last, grows the block.
    const double ancho = page.columnWidth();
    // The width is one column's, so page.columns and columnSpacing must be set before it is taken.
    report::Band &d = addBand(BandType::Detail, 35, QStringLiteral("DetailBand"));
    d.hline(0, 0.5, ancho);
    d.label(0, 2, 22, 4, QStringLiteral("Referencia")).bold().size(7);
    d.field(24, 2, ancho - 24, 4, QStringLiteral("Referencia"));
    d.label(0, 7, 22, 4, QStringLiteral("Ubicación")).bold().size(7);
    d.field(24, 7, ancho - 24, 4, QStringLiteral("Ubicacion"));
    d.label(0, 12, 22, 4, QStringLiteral("Mensaje")).bold().size(7);
    // The message ends at 12 + 17 = 29, just above the detail at 30; making it taller means moving
    // that row and enlarging the band.
    d.field(24, 12, ancho - 24, 17, QStringLiteral("Mensaje")).wrap();
    d.label(0, 30, 22, 4, QStringLiteral("Detalle")).bold().size(7);
    d.field(24, 30, ancho - 24, 4, QStringLiteral("Detalle")).stretch();

    report::Band &pie = addBand(BandType::PageFooter, 8, QStringLiteral("PageFooterCondiciones"));
    pie.hline(0, 0.5, 190);
    pie.label(0, 1.5, 190, 5, QString()).named(QStringLiteral("QRLabelCnd")).size(7);
}
