/*
 * Builds the bands of a grouped list once and fills them while it prints. Cabecera and Grupos
 * declare the bands and leave callbacks in them; PreparaGrupos must come after Grupos and before
 * printing, since it looks up the two group bands by name and sets their expressions, the row
 * order and zeroed totals. During printing CuentaFila adds the current row to the three levels of
 * m_totales, and the footers' callbacks write those sums into the boxes named by CajasTotales. An
 * empty SepCampo or AgrCampo switches off the bands of that level.
 */
#include "ui/QRListadoAgrupado.h"

#include "ui/CabecerasInforme.h"
#include "ui/FormOpcInfAgrupado.h"

using report::BandType;

void CajasTotales(report::Report &r, report::Band &b, const QString &prefijo,
                  const QStringList &titulos, double y, double ancho)
{
    // With a body 190 wide and three boxes of 25, x0 is 115 and the boxes start at 116, 141 and
    // 166, each 23 wide, which leaves a gap of 2 between neighbours.
    const double x0 = r.page.bodyWidth() - ancho * titulos.size();
    for (int i = 0; i < titulos.size(); ++i) {
        const double x = x0 + i * ancho;
        b.label(x + 1, y - 4.5, ancho - 2, 4, titulos[i]).size(6).right();
        b.box(x + 1, y, ancho - 2, 5);
        // The box starts empty; ponTotales finds it later by this name, for example TotAgr0, so
        // prefix and index must match there.
        b.label(x + 2, y + 0.5, ancho - 4, 4, QString())
            .named(QStringLiteral("Tot%1%2").arg(prefijo).arg(i))
            .bold()
            .right();
    }
    b.setHeight(y + 6);
}

void PieCondiciones(report::Report &r, double giro)
{
    const double w = r.page.bodyWidth();
    report::Band &pf = r.addBand(BandType::PageFooter, 10, QStringLiteral("PageFooterBand1"));
    pf.box(0, 0.5, w, 9);
    report::Element &titulo = pf.label(1, 1, 20, 4, QStringLiteral("Condiciones")).bold().italic();
    if (giro != 0)
        titulo.rotate(giro);
    pf.label(22, 1, w - 24, 8, QString()).named(QStringLiteral("QRLabelCnd")).wrap();
}

QStringList TQRListadoAgrupado::Orden(const QString &separacion, const QString &agrupacion,
                                      const QStringList &ventana)
{
    return OrdenAgrupado(separacion, agrupacion, ventana);
}

// Cabecera and Grupos measure page.bodyWidth() as they lay out their bands, so orientation and
// margins have to be settled here first.
TQRListadoAgrupado::TQRListadoAgrupado(const QString &titulo, bool detallado,
                                       double margenIzquierdo, double margenDerecho)
    : Detallado(detallado)
{
    title = titulo;
    description = {detallado ? QStringLiteral("Listado detallado")
                             : QStringLiteral("Listado abreviado")};
    printIfEmpty = false;
    if (detallado) {
        page.orientation = QPageLayout::Landscape;
        page.topMargin = 14;
        page.bottomMargin = 12;
    } else {
        page.topMargin = 10;
        page.bottomMargin = 16;
    }
    page.leftMargin = margenIzquierdo;
    page.rightMargin = margenDerecho;
    defaultFont.setPointSizeF(7);
    setDataSet(&createClientDataSet());
}

bool TQRListadoAgrupado::readsRowsOf(report::RowSource &rows)
{
    // The address is kept, not the rows, so the source must stay alive until the report has
    // printed.
    m_fuente = &rows;
    setDataSet(&rows);
    return true;
}

QString TQRListadoAgrupado::Texto(const QString &campo) const
{
    return dataSet()->displayText(campo);
}

report::Element &TQRListadoAgrupado::Cabecera(double giro)
{
    const double w = page.bodyWidth();
    report::Band &ph = CabeceraInformeEnviar(*this, QStringLiteral("QRBand1"));
    report::Band &sep = ph.addChild(7, QStringLiteral("ChildBandSep"));
    sep.box(0, 0.5, w, 6);
    report::Element &texto =
        sep.label(2, 1.5, w - 4, 4, QString()).named(QStringLiteral("QRExprSep")).bold();
    // The field is tested when the band is about to print, not at declaration, so one layout
    // serves separated and unseparated runs.
    sep.beforePrint = [this](report::Band &) {
        if (SepCampo.isEmpty())
            return false;
        setCaption(QStringLiteral("QRExprSep"), TextoSeparacion());
        return true;
    };
    NotaInformeEnviar(*this, sep, QStringLiteral("ChildBand1"), giro);
    return texto;
}

// With title "Cliente", name "Sol" and code 12 the result is "Cliente Sol 12"; without a code
// field it ends at the name. The code is taken as its raw value, while the name goes through the
// display text.
QString TQRListadoAgrupado::textoAgrupacion() const
{
    QString t = AgrTitulo + QLatin1Char(' ') + Texto(AgrTexto);
    if (!AgrCodigo.isEmpty())
        t += QLatin1Char(' ') + dataSet()->value(AgrCodigo).toString();
    return t;
}

void TQRListadoAgrupado::Grupos(const QStringList &cajas, double anchoCaja,
                                const QString &totalSeccion, double giro)
{
    const double w = page.bodyWidth();
    m_cajas = int(cajas.size());
    // Separation (outer) and grouping (inner).
    report::Band &gSep = addGroup(QStringLiteral("''"), 0.5, 12, QStringLiteral("QRGroupSep"));
    report::Band &gAgr = addGroup(QStringLiteral("''"), 6, 12, QStringLiteral("QRGroupAgr"));
    gAgr.label(0, 1, w, 4, QString()).named(QStringLiteral("QRExprAgr")).bold().size(8);
    gAgr.hline(0, 5.5, w);
    gAgr.beforePrint = [this](report::Band &) {
        if (AgrCampo.isEmpty())
            return false;
        setCaption(QStringLiteral("QRExprAgr"), textoAgrupacion());
        return true;
    };
    gSep.beforePrint = [this](report::Band &) { return !SepCampo.isEmpty(); };

    report::Band *pieAgr = gAgr.groupFooter();
    pieAgr->label(0, 1, w, 4, QString()).named(QStringLiteral("QRExprTotAgr")).bold();
    CajasTotales(*this, *pieAgr, QStringLiteral("Agr"), cajas, 5.5, anchoCaja);
    pieAgr->beforePrint = [this](report::Band &) {
        if (AgrCampo.isEmpty())
            return false;
        // The text comes from the last row counted, so the footer does not depend on which row is
        // current when it prints.
        setCaption(QStringLiteral("QRExprTotAgr"), QStringLiteral("TOTAL ") + m_ultimoAgr);
        ponTotales(QStringLiteral("Agr"), Agrupacion);
        return true;
    };
    // Clearing after the footer has printed starts the next group at zero and leaves the outer
    // levels running.
    pieAgr->afterPrint = [this](report::Band &) { m_totales[Agrupacion].fill(Money()); };
    report::Band *pieSep = gSep.groupFooter();
    pieSep->label(0, 1, w, 4, totalSeccion).named(QStringLiteral("QRLabelSubAgrPie")).bold();
    CajasTotales(*this, *pieSep, QStringLiteral("Sep"), cajas, 5.5, anchoCaja);
    pieSep->beforePrint = [this](report::Band &) {
        if (SepCampo.isEmpty())
            return false;
        ponTotales(QStringLiteral("Sep"), Separacion);
        return true;
    };
    pieSep->afterPrint = [this](report::Band &) { m_totales[Separacion].fill(Money()); };
    report::Band &sum = addBand(BandType::Summary, 12, QStringLiteral("SummaryBand1"));
    sum.label(0, 1, w, 4, QStringLiteral("TOTAL INFORME")).bold();
    CajasTotales(*this, sum, QStringLiteral("Tot"), cajas, 5.5, anchoCaja);
    sum.beforePrint = [this](report::Band &) {
        // With a separation the sections carry the totals, and the report's own total is left out.
        if (!SepCampo.isEmpty())
            return false;
        ponTotales(QStringLiteral("Tot"), Informe);
        return true;
    };
    PieCondiciones(*this, giro);
    // Gives every level its number of boxes; CuentaFila indexes these vectors directly, and the
    // later fill(Money()) calls keep their size.
    for (QVector<Money> &t : m_totales)
        t = QVector<Money>(m_cajas);
}

// Rows of 10 and 5 bring all three levels to 15; after the grouping footer that level returns to 0
// and the other two keep 15. Values beyond the number of boxes are ignored, and boxes without a
// value stay as they are.
void TQRListadoAgrupado::CuentaFila()
{
    const QVector<Money> v = ValoresFila();
    for (QVector<Money> &t : m_totales)
        for (int i = 0; i < m_cajas && i < v.size(); ++i)
            t[i] += v[i];
    if (!AgrCampo.isEmpty())
        m_ultimoAgr = textoAgrupacion();
}

void TQRListadoAgrupado::ponTotales(const QString &prefijo, Nivel nivel)
{
    for (int i = 0; i < m_cajas; ++i)
        setCaption(QStringLiteral("Tot%1%2").arg(prefijo).arg(i),
                   TextoTotal(i, m_totales[nivel].value(i)));
}

// Can be called again with other options: each setting is written in both cases, so an earlier
// choice does not linger. The option texts are copied, so the form is not needed afterwards.
void TQRListadoAgrupado::PreparaGrupos(const TFormOpcInfAgrupado *o, const QString &separacion,
                                       const QStringList &ordenVentana)
{
    setCaption(QStringLiteral("QRLabelMas"), description.value(0));
    SepCampo = separacion;
    AgrTitulo = o ? o->AgrTitulo : QString();
    AgrCampo = o ? o->AgrCampo : QString();
    AgrTexto = o ? o->AgrTexto : QString();
    AgrCodigo = o ? o->AgrCodigo : QString();

    report::Band *gSep = findBand(QStringLiteral("QRGroupSep"));
    report::Band *gAgr = findBand(QStringLiteral("QRGroupAgr"));
    gSep->setGroupExpression(SepCampo.isEmpty() ? QStringLiteral("''") : SepCampo);
    gSep->forceNewPage = !SepCampo.isEmpty();
    gAgr->setGroupExpression(AgrCampo.isEmpty() ? QStringLiteral("''") : AgrCampo);

    const bool agrupado = !SepCampo.isEmpty() || !AgrCampo.isEmpty();
    const QStringList orden =
        agrupado ? Orden(SepCampo, AgrCampo, ordenVentana) : QStringList();
    report::MemoryRowSource *copia = clientDataSet();
    if (m_fuente) {
        // A source that accepts the order is read in place, and it is set again because an earlier
        // run may have left the copy as data set. Otherwise its rows are copied and sorted here.
        if (m_fuente->orderBy(orden)) {
            setDataSet(m_fuente);
        } else {
            m_fuente->copyRowsTo(*copia);
            copia->sortBy(orden);
            setDataSet(copia);
        }
    } else if (copia && agrupado) {
        copia->sortBy(orden);
    }
    // No footer clears the Informe level, so a second print would add to the first one's total
    // without this.
    for (QVector<Money> &t : m_totales)
        t.fill(Money());
    m_ultimoAgr.clear();
}
