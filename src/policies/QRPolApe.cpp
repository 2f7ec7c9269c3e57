/*
 * Prints policy appendices as a landscape list with two lines per row, the policy above and its
 * appendix below, optionally grouped by one field. The constructor only lays out bands and
 * installs callbacks. When printing starts, antesDeImprimir reads the options, sorts the rows and
 * clears the counters. Each detail row then fills the captions and adds itself to the group and
 * report counts, which the group footer and the summary print. Captions are found by name, so the
 * names built in the layout and in the callbacks must agree.
 */
#include "policies/QRPolApe.h"

#include "platform/db/Query.h"
#include "policies/FormPolApendice.h"
#include "policies/QRPolInfLis.h"
#include "reference/QRCia.h"
#include "ui/FormOpcInfAgrupado.h"
#include "ui/QRListadoAgrupado.h"

using report::BandType;

TQRPolApeLisDetallado::TQRPolApeLisDetallado()
{
    title = QStringLiteral("Informe apéndices pólizas");
    description = {QStringLiteral("Listado detallado")};
    printIfEmpty = false;
    page.orientation = QPageLayout::Landscape;
    page.topMargin = 14;
    page.bottomMargin = 12;
    page.leftMargin = 12;
    page.rightMargin = 12;
    defaultFont.setPointSizeF(7);
    setDataSet(&createClientDataSet());
    const double w = page.bodyWidth();

    report::Band &ph = CabeceraInformeEnviar(*this, QStringLiteral("QRBand1"));
    NotaInformeEnviar(*this, ph, QStringLiteral("ChildBand1"), -15);

    // The policy on the first line, its appendix on the second.
    struct Col
    {
        // campo is both the field read and, after "Det", the name of the caption, so it must not
        // repeat across the two lines. A non-null codigo names the field whose code ParPol prints
        // with the name.
        const char *titulo, *campo, *codigo;
        double ancho;
    };
    const QList<Col> linea1 = {{"Nº Propuesta", "IDPoliza", nullptr, 16},
                               {"Nº Póliza cía.", "Poliza", nullptr, 24},
                               {"F. Alta", "FecAlta", nullptr, 15},
                               {"Tomador", "Tomador", "IDTomador", 40},
                               {"Sub/Agente", "Subagente", "IDSubagente", 30},
                               {"Proveedor", "Proveedor", "IDProveedor", 30},
                               {"Mat./Ref.", "MatRef", nullptr, 18},
                               {"Riesgo", "Patrimonio", nullptr, 36},
                               {"Est. pól.", "EstadoPoliza", nullptr, 15},
                               {"F. Baja", "FecBaja", nullptr, 15},
                               {"Compañía", "Compania", "IDCompania", 30}};
    const QList<Col> linea2 = {
        {"Nº Apéndice", "Codigo", nullptr, 16},   {"F. Alta ap.", "Fecha", nullptr, 15},
        {"Concepto", "Concepto", nullptr, 90},    {"F. Efeto ap.", "Efecto", nullptr, 16},
        {"F. Recibido", "Recibido", nullptr, 16}, {"Est. ap.", "Estado", nullptr, 20}};
    report::Band &ch = addBand(BandType::ColumnHeader, 10, QStringLiteral("ColumnHeaderBand1"));
    ch.hline(0, 0.5, w);
    ch.hline(0, 9.5, w);
    report::Band &d = addBand(BandType::Detail, 9, QStringLiteral("DetailBand1"));
    // Puts each title in the column header and an empty, named value at the same x in the detail,
    // so that titles and values stay aligned. Widths are shares of total: 16 of 269 takes about 6%
    // of w, less 1 as a gap.
    auto linea = [&](const QList<Col> &cols, double y, bool segunda, double total) {
        double x = 0;
        for (const Col &c : cols) {
            const double ancho = c.ancho * w / total;
            report::Element &t = ch.label(x, y + 1, ancho - 1, 4, QString::fromUtf8(c.titulo));
            t.bold();
            report::Element &v = d.label(x, y, ancho - 1, 4, QString())
                                     .named(QStringLiteral("Det") + QString::fromLatin1(c.campo));
            if (segunda) {
                t.italic();
                v.italic();
            }
            x += ancho;
        }
    };
    linea(linea1, 0.5, false, 269);
    // The widths of this line add up to 173, not 269. Passing the first line's total keeps both
    // lines on one scale, so this one ends at about 64% of the page width.
    linea(linea2, 4.5, true, 269);
    // The column lists are captured by value because they are locals of the constructor and the
    // callback runs later, while printing.
    d.beforePrint = [this, linea1, linea2](report::Band &) {
        const report::RowSource *r = dataSet();
        for (const QList<Col> *cols : {&linea1, &linea2})
            for (const Col &c : *cols)
                setCaption(QStringLiteral("Det") + QString::fromLatin1(c.campo),
                           c.codigo ? ParPol(r, QString::fromLatin1(c.codigo),
                                             QString::fromLatin1(c.campo))
                                    : r->displayText(QString::fromLatin1(c.campo)));
        cuenta(m_cAgr);
        cuenta(m_cTot);
        // Keeps the heading of the last row printed, so the group footer can name its group
        // without depending on the row the data set stands on by then.
        if (!m_agrCampo.isEmpty())
            m_ultimoAgr = m_agrTitulo + QLatin1Char(' ') + r->displayText(m_agrCampo) +
                          QLatin1Char(' ') + r->value(m_agrCodigo).toString();
        return true;
    };

    // A constant expression never changes value, so the rows form one group until antesDeImprimir
    // puts a field in its place.
    report::Band &g = addGroup(QStringLiteral("''"), 6, 12, QStringLiteral("QRGroupAgr"));
    g.label(0, 1, w, 4, QString()).named(QStringLiteral("QRExprAgr")).bold().size(8);
    g.hline(0, 5.5, w);
    g.beforePrint = [this](report::Band &) {
        if (m_agrCampo.isEmpty())
            return false;
        const report::RowSource *r = dataSet();
        setCaption(QStringLiteral("QRExprAgr"), m_agrTitulo + QLatin1Char(' ') +
                                                    r->displayText(m_agrCampo) + QLatin1Char(' ') +
                                                    r->value(m_agrCodigo).toString());
        return true;
    };
    const QStringList cajas = {QStringLiteral("Nº"), QStringLiteral("Pendientes"),
                               QStringLiteral("Terminados")};
    report::Band *pie = g.groupFooter();
    pie->label(0, 1, w, 4, QString()).named(QStringLiteral("QRExprTotAgr")).bold();
    CajasTotales(*this, *pie, QStringLiteral("Agr"), cajas, 5.5, 22);
    pie->beforePrint = [this](report::Band &) {
        if (m_agrCampo.isEmpty())
            return false;
        setCaption(QStringLiteral("QRExprTotAgr"), QStringLiteral("TOTAL ") + m_ultimoAgr);
        ponCuentas(QStringLiteral("Agr"), m_cAgr);
        return true;
    };
    // Only the group counts start again after each footer; m_cTot runs on to the summary.
    pie->afterPrint = [this](report::Band &) { m_cAgr = {}; };
    report::Band &sum = addBand(BandType::Summary, 12, QStringLiteral("SummaryBand1"));
    sum.label(0, 1, w, 4, QStringLiteral("TOTAL INFORME")).bold();
    CajasTotales(*this, sum, QStringLiteral("Tot"), cajas, 5.5, 22);
    sum.beforePrint = [this](report::Band &) {
        ponCuentas(QStringLiteral("Tot"), m_cTot);
        return true;
    };
    PieCondiciones(*this, -15);
    BeforePrint = [this](report::Report &) { antesDeImprimir(); };
}

// Each comparison adds 0 or 1. A row whose Sit is neither "P" nor "T" counts in n alone, so the
// other two need not add up to n.
void TQRPolApeLisDetallado::cuenta(Cuenta &c) const
{
    const QString sit = dataSet()->value(QStringLiteral("Sit")).toString();
    ++c.n;
    c.pendientes += sit == QLatin1String("P");
    c.terminados += sit == QLatin1String("T");
}

// The values go in the order of the titles in cajas, and the index is part of the caption name:
// "Agr" with i = 1 sets "TotAgr1", the pending ones. A new box needs changes in both places and in
// the loop limit.
void TQRPolApeLisDetallado::ponCuentas(const QString &prefijo, const Cuenta &c)
{
    const int v[] = {c.n, c.pendientes, c.terminados};
    for (int i = 0; i < 3; ++i)
        setCaption(QStringLiteral("Tot%1%2").arg(prefijo).arg(i), QString::number(v[i]));
}

void TQRPolApeLisDetallado::antesDeImprimir()
{
    setCaption(QStringLiteral("QRLabelMas"), description.value(0));
    const TFormPolApeOpcInfEnviar *o = FormPolApeOpcInfEnviar.data();
    m_agrTitulo = o ? o->AgrTitulo : QString();
    m_agrCampo = o ? o->AgrCampo : QString();
    m_agrCodigo = o ? o->AgrCodigo : QString();
    // Set on every print, also back to the constant, so that the grouping of an earlier print does
    // not linger.
    findBand(QStringLiteral("QRGroupAgr"))
        ->setGroupExpression(m_agrCampo.isEmpty() ? QStringLiteral("''") : m_agrCampo);
    // The grouping's name in front of the window's order.
    if (report::MemoryRowSource *rows = clientDataSet(); rows && !m_agrCampo.isEmpty()) {
        const TFormPolApendice *v = FormPolApendice.data();
        const QStringList orden =
            v ? v->OrdenFilas()
              : QStringList();
        // A group breaks when its field changes value, so equal values must be adjacent or one
        // group would print in several pieces. With no window open, orden is empty and only the
        // grouping decides the order.
        rows->sortBy(OrdenAgrupado(QString(), m_agrCampo, orden));
    }
    // Without this, printing the same report object again would add to the previous totals.
    m_cAgr = m_cTot = {};
    m_ultimoAgr.clear();
}
