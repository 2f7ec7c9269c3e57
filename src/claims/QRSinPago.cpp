/*
 * Builds the printed list of claim payments from the rows of the window's query. The constructor
 * lays out the bands once and leaves the changing captions empty; the hooks it attaches fill them
 * while the report prints. For a payment row, the detail hook converts the amount to the working
 * currency and adds it to three running totals: grouping level, main entity and whole report. The
 * two group footers print their own total and then clear it, so adding must come before the
 * footer. The page header looks up the main entity in the database as it prints.
 */
#include "claims/QRSinPago.h"

#include "claims/FormSinPago.h"
#include "core/DApp.h"
#include "core/Moneda.h"
#include "core/Piezas.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/report/DatasetRows.h"
#include "reference/QRCia.h"

using report::BandType;
using report::SysDataKind;

namespace {

// A column of the detail band: caption, field (upper line), field in italics below it.
struct Columna
{
    // Positions and widths are in the page's units, measured from the left edge of the body. The
    // fields come in the order the tables below fill them, so a new one belongs at the end, with a
    // default.
    const char *titulo;
    double x, ancho;
    const char *campo;
    Qt::Alignment alineacion = Qt::AlignLeft;
    bool negrita = false;
    const char *campo2 = nullptr;
};

// The last column ends at 178.5 + 6.5 = 185, which is what a 210 mm wide sheet leaves after the
// side margins of 15 and 10. Widening a column means moving those to its right and keeping that
// sum.
const Columna kAbreviado[] = {
    {"Nº Sntro.", 0, 14, "Siniestro"},
    {"Tomador", 15, 48, "lTom", Qt::AlignLeft, true},
    {"Riesgo", 63.5, 37, "Riesgo"},
    {"Fecha", 101.5, 15.5, "FecPago", Qt::AlignHCenter},
    {"Concepto", 118, 36, "Concepto"},
    {"Importe", 155, 22.5, "Importe", Qt::AlignRight},
    {"Pag.", 178.5, 6.5, "Pagado", Qt::AlignHCenter},
};

// Ends at 264.5 + 6.5 = 271, the width of a 297 mm landscape sheet less margins of 10 and 16. Only
// the policy column has a second field, which fills the lower line of the band.
const Columna kDetallado[] = {
    {"Nº Sntro.", 0, 14, "Siniestro"},
    {"Nº Pól. / Nº Stro. Cía.", 15, 30, "Pol", Qt::AlignLeft, false, "SinCia"},
    {"F. Alta Sto.", 45.5, 15, "FecAlta", Qt::AlignHCenter},
    {"Sit.", 61.5, 5.5, "Sit", Qt::AlignHCenter},
    {"Tomador", 67.5, 47, "lTom", Qt::AlignLeft, true},
    {"Mat./Ref.", 115.5, 18.5, "MatRef"},
    {"Riesgo", 134.5, 37, "Riesgo"},
    {"Fecha", 172.5, 15.5, "FecPago", Qt::AlignHCenter},
    {"Concepto", 189, 36, "Concepto"},
    {"Importe", 226, 23, "Importe", Qt::AlignRight},
    {"Pag.", 249.5, 6.5, "Pagado", Qt::AlignHCenter},
    {"S.A.", 257, 6.5, "SitA", Qt::AlignHCenter},
    {"S.S.", 264.5, 6.5, "SitS", Qt::AlignHCenter},
};

// The grouping options: the field the group breaks on and the code and name it prints. The
// fifth and sixth are the lower row's entities.
struct Agrupa
{
    // The break field and the printed code are kept apart because they can differ: the town option
    // breaks on Poblacion but prints lPos as its code.
    QString rompe, codigo, nombre;
};
Agrupa agrupa(const DeclaracionSinPago &d, int opcion)
{
    switch (opcion) {
    case 1:
        return {QStringLiteral("Ramo"), QStringLiteral("Ramo"), QStringLiteral("lRam")};
    case 2:
        return {QStringLiteral("Grupo"), QStringLiteral("Grupo"), QStringLiteral("lGru")};
    case 3:
        return {QStringLiteral("Clave"), QStringLiteral("Clave"), QStringLiteral("lCla")};
    // Options 4 and 5 depend on the window: option 4 takes inferiores[0] and option 5 takes
    // inferiores[1]. The entity's own code field serves both as break and as printed code.
    case 4:
    case 5: {
        const DatosEntidadSinPago &e = DatosEntidad(d.inferiores[opcion - 4]);
        return {e.campo, e.campo, e.campoFila};
    }
    case 6:
        return {QStringLiteral("UsoRie"), QStringLiteral("UsoRie"), QStringLiteral("lUsoRie")};
    case 7:
        return {QStringLiteral("ClaRie"), QStringLiteral("ClaRie"), QStringLiteral("lClaRie")};
    case 8:
        return {QStringLiteral("Poblacion"), QStringLiteral("lPos"), QStringLiteral("lPob")};
    case 9:
        return {QStringLiteral("Provincia"), QStringLiteral("Provincia"), QStringLiteral("lPrv")};
    // Option 0 does not reach this function, as the constructor calls it only for values above 0.
    // A new option needs its own case here, otherwise the group gets empty field names.
    default:
        return {};
    }
}

// Payments counted and summed in the working currency.
struct Acumulado
{
    int pagos = 0;
    Money suma;
    // The sum is held in the working currency, so it is converted back here for the footers, which
    // format from euros.
    Money euros() const { return MonedaAEuros(suma); }
};

// Hooks capture this object and the base class holds a pointer to its row source, so the report
// has to stay at one address from construction to the end of printing.
class TQRInfSinPago : public report::Report
{
public:
    TQRInfSinPago(TFormSinPago &ventana, const OpcionesInformeSinPago &o);

private:
    void cabecera();
    // "Pagos" and "Total" boxes of a group or entity footer; the counter-value when asked.
    void cajas(report::Band &b, double y, const QString &prefijo, bool contravalor);
    void pon(report::Band &b, const QString &prefijo, const Acumulado &a);

    // References, not copies: the window and its declaration must outlive the report, as the hooks
    // still read them while it prints. The options are copied, so the dialog's own may go.
    TFormSinPago &m_ventana;
    const DeclaracionSinPago &m_decl;
    OpcionesInformeSinPago m_op;
    report::DatasetRows m_filas;
    Acumulado m_grupo, m_entidad, m_total;
    // Set by the constructor from the layout before it calls cajas(), which reads both. The 25.5
    // between them is a box of 25 and a gap of 0.5.
    double m_pagos = 0, m_totalX = 0; // left edges of the footer boxes
};

TQRInfSinPago::TQRInfSinPago(TFormSinPago &ventana, const OpcionesInformeSinPago &o)
    : m_ventana(ventana), m_decl(ventana.declaracion()), m_op(o), m_filas(ventana.consulta())
{
    name = o.detallado ? m_decl.claseDet : m_decl.claseAbr;
    title = m_decl.tituloTrabajo;
    description = QStringList{QStringLiteral("Listado")};
    printIfEmpty = false;
    setDataSet(&m_filas);
    if (o.detallado) {
        page.orientation = QPageLayout::Landscape;
        page.topMargin = 10;
        page.bottomMargin = 10;
        page.leftMargin = 10;
        page.rightMargin = 16;
        m_pagos = 177;
        m_totalX = 202.5;
    } else {
        page.topMargin = 10;
        page.bottomMargin = 16;
        page.leftMargin = 15;
        page.rightMargin = 10;
        m_pagos = 92.5;
        m_totalX = 118;
    }
    // Clears the totals at the start of a run. Without it, a second run of the same object would
    // add to the whole-report total of the first.
    BeforePrint = [this](report::Report &) { m_grupo = m_entidad = m_total = {}; };
    // Has to follow the margins, since it measures the body width, and precede the column titles,
    // which hang from the page header band it creates.
    cabecera();

    const double w = page.bodyWidth();
    const DatosEntidadSinPago &ent = DatosEntidad(m_decl.principal);
    // The main entity: a new page for each, closed by its total.
    if (o.separado) {
        // The entity level is added before the grouping level, so the grouping level lies inside
        // it. Its header has no elements; it serves to force the new page.
        report::Band &h = addGroup(ent.campo, 0.5, 12, QStringLiteral("QRGroupEntidad"));
        h.forceNewPage = true;
        report::Band &f = *h.groupFooter();
        f.hline(0, 1, w);
        f.label(0, 2, 50, 4, m_decl.pieEntidad).bold();
        cajas(f, 2, QStringLiteral("Entidad"), true);
        // Fills the captions first and clears the total afterwards; the other way round the footer
        // would print zeros.
        f.beforePrint = [this](report::Band &b) {
            pon(b, QStringLiteral("Entidad"), m_entidad);
            m_entidad = {};
            return true;
        };
    }
    // With option 0 there is no such level. The detail hook still adds to m_grupo, but nothing
    // prints it.
    if (o.agrupacion > 0) {
        const Agrupa a = agrupa(m_decl, o.agrupacion);
        report::Band &h = addGroup(a.rompe, 10, 12, QStringLiteral("QRGroupAgrupa"));
        h.field(0, 3, 20, 4.5, a.codigo).bold().size(9).right();
        h.field(22, 3, 120, 4.5, a.nombre).bold().size(9);
        h.hline(0, 8.5, w);
        report::Band &f = *h.groupFooter();
        cajas(f, 1, QStringLiteral("Grupo"), true);
        f.beforePrint = [this](report::Band &b) {
            pon(b, QStringLiteral("Grupo"), m_grupo);
            m_grupo = {};
            return true;
        };
    }

    // The payments.
    report::Band &d =
        addBand(BandType::Detail, o.detallado ? 8 : 4.5, QStringLiteral("DetailBand"));
    // The detail layout's narrow columns take their captions on two lines.
    const double alto = o.detallado ? 8 : 5;
    // The captions sit in a child of the page header, so they come out again on each page, under
    // the letterhead and title boxes.
    report::Band &t =
        band(BandType::PageHeader)->addChild(alto, QStringLiteral("ChildBandTitulos"));
    // Generic because the two tables are arrays of different length; taking them by reference
    // keeps the length that the loop needs.
    auto columnas = [&](const auto &lista) {
        for (const Columna &c : lista) {
            // Captions hold accented letters and are read as UTF-8; field names are plain ASCII,
            // so Latin-1 does for them.
            t.label(c.x, 0.5, c.ancho, alto - 1, QString::fromUtf8(c.titulo))
                .bold()
                .wrap(o.detallado)
                .align(Qt::AlignHCenter | Qt::AlignTop);
            // The upper line ends at 0.3 + 3.8 = 4.1, inside the 4.5 of the short band. A second
            // field starts at 4 and ends at 7.8, which needs the band of 8, so it can be used in
            // the detail layout only.
            report::Element &e = d.field(c.x, 0.3, c.ancho, 3.8, QString::fromLatin1(c.campo))
                                     .align(c.alineacion | Qt::AlignTop);
            e.bold(c.negrita);
            if (c.campo2)
                d.field(c.x, 4, c.ancho, 3.8, QString::fromLatin1(c.campo2)).italic();
        }
    };
    if (o.detallado)
        columnas(kDetallado);
    else
        columnas(kAbreviado);
    t.hline(0, alto - 0.2, w);
    // Amounts are converted one by one before adding, so a total is the sum of converted payments
    // and not the conversion of a sum. A payment whose amount cannot be read as a number adds 0
    // but still counts.
    d.beforePrint = [this](report::Band &) {
        const Money m =
            EurosAMoneda(Money::fromDouble(m_filas.value(QStringLiteral("Importe")).toDouble()));
        // The three totals are kept whatever levels the layout has, which spares the hook from
        // knowing the options. Two payments of 100 and 50 leave 2 and 150 in a total that started
        // empty.
        for (Acumulado *a : {&m_grupo, &m_entidad, &m_total}) {
            ++a->pagos;
            a->suma += m;
        }
        return true;
    };

    // The whole report's count and total, unless the entities close it.
    if (!o.separado) {
        report::Band &s = addBand(BandType::Summary, 12, QStringLiteral("SummaryBand"));
        // One box further right than the group footers: the count box starts where their total box
        // does, and 25.5 later comes the total. It can be narrower because no counter-value is
        // printed here.
        const double x1 = o.detallado ? 202.5 : 118, x2 = o.detallado ? 228 : 143.5;
        s.box(x1, 1, 25, 10);
        s.label(x1, 1.5, 25, 4, QStringLiteral("Pagos")).center().bold();
        s.label(x1, 6, 24, 4, QString()).named(QStringLiteral("QRLabelTotalPagos")).right();
        s.box(x2, 1, w - x2, 10);
        s.label(x2, 1.5, w - x2, 4, QStringLiteral("Total")).center().bold();
        s.label(x2, 6, w - x2 - 1, 4, QString())
            .named(QStringLiteral("QRLabelTotalImporte"))
            .right();
        // The labels are found by name and used without a null check, so these strings must match
        // the names given above.
        s.beforePrint = [this](report::Band &b) {
            b.find(QStringLiteral("QRLabelTotalPagos"))->setCaption(QString::number(m_total.pagos));
            b.find(QStringLiteral("QRLabelTotalImporte"))
                ->setCaption(FormateaImporte(m_total.euros()));
            return true;
        };
    }

    // The criteria legend at the left and the comment at the right.
    report::Band &pie = addBand(BandType::PageFooter, 9, QStringLiteral("PageFooterBand"));
    // Both layouts leave a gap of 8 between the two texts. In landscape the legend ends at 163 and
    // the comment starts at 271 - 100 = 171; in portrait it is 119 and 185 - 58 = 127.
    const double ley = o.detallado ? 163 : 119, com = o.detallado ? 100 : 58;
    pie.hline(0, 0.5, w);
    pie.label(0, 1, ley, 8, QString()).named(QStringLiteral("QRLabelLeyenda")).wrap();
    pie.label(w - com, 1, com, 8, o.comentario).named(QStringLiteral("QRLabelComentario")).wrap();
    // The legend is asked from the window at print time, with the text of the layout in use. With
    // the criteria switched off the label is left blank.
    pie.beforePrint = [this](report::Band &b) {
        b.find(QStringLiteral("QRLabelLeyenda"))
            ->setCaption(m_op.criterios ? m_ventana.Leyenda(m_op.detallado ? m_decl.leyendaDet
                                                                           : m_decl.leyendaAbr)
                                        : QString());
        return true;
    };
}

// Lays out the page header: letterhead above the line at 17, a row of four boxes below it. The
// entity labels stay empty until the hook at the end fills them.
void TQRInfSinPago::cabecera()
{
    const double w = page.bodyWidth();
    report::Band &ph = addBand(BandType::PageHeader, m_op.detallado ? m_decl.cabeceraDet : 30,
                               QStringLiteral("PageHeaderBand"));
    MembreteInforme(*this, ph);
    ph.hline(0, 17, w);
    // Title, entity, date and page in framed boxes.
    const double fecha = m_op.detallado ? 24 : 21, pagina = m_op.detallado ? 22 : 17;
    const double entidad = m_op.detallado ? 90 : 42;
    // The title takes what the other boxes leave, less three gaps of 1. Landscape gives 271 - 90 -
    // 24 - 22 - 3 = 132, portrait 185 - 42 - 21 - 17 - 3 = 102, so the last box ends at the body's
    // right edge.
    const double titulo = w - entidad - fecha - pagina - 3;
    double x = 0;
    ph.box(x, 18.5, titulo, 11);
    ph.label(x, 20.5, titulo, 7, m_decl.tituloCabecera)
        .named(QStringLiteral("QRLabelTitulo"))
        .font(QFont(QStringLiteral("Times New Roman"), 16, QFont::Bold))
        .center();
    x += titulo + 1;
    ph.box(x, 18.5, entidad, 11);
    // The summary's narrow box takes the name under the code.
    ph.label(x + 1, 19.5, 14, 4, QString()).named(QStringLiteral("QRLabelEntCodigo")).bold();
    if (m_op.detallado)
        ph.label(x + 15, 19.5, entidad - 16, 4, QString())
            .named(QStringLiteral("QRLabelEntNombre"))
            .bold();
    else
        ph.label(x + 1, 24, entidad - 2, 4, QString())
            .named(QStringLiteral("QRLabelEntNombre"))
            .bold();
    // Telephone and fax labels exist in the detail layout only, which is why the hook tests the
    // result of find() before setting a caption.
    if (m_op.detallado) {
        ph.label(x + 1, 24, entidad / 2 - 1, 4, QString()).named(QStringLiteral("QRLabelEntTlf"));
        ph.label(x + entidad / 2, 24, entidad / 2 - 1, 4, QString())
            .named(QStringLiteral("QRLabelEntFax"));
    }
    x += entidad + 1;
    ph.box(x, 18.5, fecha, 11);
    ph.label(x, 19, fecha, 4, QStringLiteral("Fecha")).center();
    ph.sysData(x, 24, fecha, 4, SysDataKind::Date).center();
    x += fecha + 1;
    ph.box(x, 18.5, pagina, 11);
    ph.label(x, 19, pagina, 4, QStringLiteral("Página")).center();
    ph.sysData(x, 24, pagina, 4, SysDataKind::PageNumber).center();

    // Assigning beforePrint replaces the hook already there, so any that the letterhead installed
    // is kept in a copy and called at the end of the new one.
    const auto membrete = ph.beforePrint;
    ph.beforePrint = [this, membrete](report::Band &b) {
        // The entity of the current row, when one is chosen or the report is separated.
        const DatosEntidadSinPago &e = DatosEntidad(m_decl.principal);
        QString textos[4];
        // In other cases the rows may belong to several entities, so the four texts stay empty and
        // the captions are blanked.
        if (m_ventana.PrincipalCodigo() != 0 || m_op.separado) {
            const QVariant codigo = m_filas.value(e.campo);
            // Table and column names cannot be bound as parameters, so they come from the entity's
            // declaration; the code itself is bound. The values are read by position below, so the
            // order of the SELECT list matters. This query runs each time the header prints.
            const db::ResultSet rs = DApp->Base().select(
                QStringLiteral("SELECT Codigo, %1, %2, Fax FROM %3 WHERE Codigo = :c")
                    .arg(e.campoNombre, e.telefono, e.tabla),
                {{QStringLiteral("c"), codigo}});
            // An entity code with no row in its table prints a blank box.
            if (!rs.rows.isEmpty()) {
                const auto &r = rs.rows.first();
                textos[0] = r.value(0).toString();
                textos[1] = r.value(1).toString();
                textos[2] = ConRotulo(QStringLiteral("Tlf. "), r.value(2).toString());
                textos[3] = ConRotulo(QStringLiteral("Fax "), r.value(3).toString());
            }
        }
        // In the same order as textos: the index pairs a label with its text.
        const char *const nombres[] = {"QRLabelEntCodigo", "QRLabelEntNombre", "QRLabelEntTlf",
                                       "QRLabelEntFax"};
        for (int i = 0; i < 4; ++i)
            if (report::Element *el = b.find(QString::fromLatin1(nombres[i])))
                el->setCaption(textos[i]);
        return membrete ? membrete(b) : true;
    };
}

// Draws the two boxes of a footer and names their labels from the prefix, for instance
// QRLabelGrupoPagos. pon() rebuilds the same names, so both must change together.
void TQRInfSinPago::cajas(report::Band &b, double y, const QString &prefijo, bool contravalor)
{
    const double w = page.bodyWidth();
    b.box(m_pagos, y, 25, 9.5);
    b.label(m_pagos, y + 0.5, 25, 4, QStringLiteral("Pagos")).center().bold();
    b.label(m_pagos, y + 5, 24, 4, QString())
        .named(QStringLiteral("QRLabel") + prefijo + "Pagos")
        .right();
    b.box(m_totalX, y, w - m_totalX, 9.5);
    b.label(m_totalX, y + 0.5, w - m_totalX, 4, QStringLiteral("Total")).center().bold();
    if (contravalor)
        b.label(m_totalX + 11.5, y + 5, 24.5, 4, QString())
            .named(QStringLiteral("QRLabel") + prefijo + "Contravalor")
            .italic()
            .right();
    b.label(w - 25, y + 5, 24.5, 4, QString())
        .named(QStringLiteral("QRLabel") + prefijo + "Total")
        .right();
}

// Writes a total into the labels made by cajas() with the same prefix. It sets the counter-value
// without testing that its label exists, so the band must have been built with contravalor true.
// The counter-value text goes in with a decimal comma: -12.50 becomes -12,50.
void TQRInfSinPago::pon(report::Band &b, const QString &prefijo, const Acumulado &a)
{
    const QString total = FormateaImporte(a.euros());
    b.find(QStringLiteral("QRLabel") + prefijo + "Pagos")->setCaption(QString::number(a.pagos));
    b.find(QStringLiteral("QRLabel") + prefijo + "Total")->setCaption(total);
    // The counter-value from the euros with their decimals (and their sign).
    b.find(QStringLiteral("QRLabel") + prefijo + "Contravalor")
        ->setCaption(
            FormateaContravalor(a.euros().toString(2).replace(QLatin1Char('.'), QLatin1Char(','))));
}

} // namespace

// The caller owns the report, but the report borrows the window, which must stay alive until
// printing ends.
std::unique_ptr<report::Report> CreaInformeSinPago(TFormSinPago &ventana,
                                                   const OpcionesInformeSinPago &opciones)
{
    return std::make_unique<TQRInfSinPago>(ventana, opciones);
}
