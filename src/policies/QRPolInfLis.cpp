#include "policies/QRPolInfLis.h"

#include "platform/db/Query.h"
#include "policies/FormPolOpcInfEnviar.h"
#include "reference/QRCia.h"
#include "ui/FormOpcInfAgrupado.h"

using report::BandType;
using report::SysDataKind;

void CabeceraListadoPol(report::Report &r, report::Band &ph, bool sep)
{
    const double w = r.page.bodyWidth();
    MembreteInforme(r, ph);
    ph.hline(0, 17, w);
    ph.label(0, 19, w - 80, 7, r.title).named(QStringLiteral("QRLabelTitulo")).bold().size(12);
    ph.label(0, 26, w - 80, 5, r.description.value(0))
        .named(QStringLiteral("QRLabelMas"))
        .bold()
        .italic();
    ph.box(w - 78, 18, 78, 13);
    ph.label(w - 76, 19, 36, 4, QString()).named(QStringLiteral("QRLabelFec"));
    ph.label(w - 76, 23, 36, 4, QString()).named(QStringLiteral("QRLabelHor"));
    ph.label(w - 76, 27, 74, 4, QString()).named(QStringLiteral("QRLabelUsu"));
    ph.sysData(w - 38, 19, 36, 4, SysDataKind::PageNumberOfCount)
        .prefix(QStringLiteral("Página: "))
        .named(QStringLiteral("QRLabelPag"))
        .right();
    report::Band *padre = &ph;
    if (sep) {
        report::Band &s = ph.addChild(7, QStringLiteral("ChildBandSep"));
        s.box(0, 0.5, w, 6);
        s.label(2, 1.5, w - 4, 4, QString()).named(QStringLiteral("QRExprSep")).bold().italic();
        padre = &s;
    }
    report::Band &nota = padre->addChild(7, QStringLiteral("ChildBand1"));
    nota.box(0, 0.5, w, 6);
    nota.label(1, 1.5, 10, 4, QStringLiteral("Nota")).bold().italic().rotate(-15);
    nota.label(12, 1.5, w - 14, 4, QString()).named(QStringLiteral("QRLabelNot")).italic();
    nota.beforePrint = [&r](report::Band &) {
        const report::Element *e = r.findElement(QStringLiteral("QRLabelNot"));
        return e && !e->caption().isEmpty();
    };
}

void CajasCuentaPol(report::Report &r, report::Band &b, const QString &prefijo,
                    const QStringList &titulos, double y)
{
    const double ancho = 22;
    const double x0 = r.page.bodyWidth() - ancho * titulos.size();
    for (int i = 0; i < titulos.size(); ++i) {
        const double x = x0 + i * ancho;
        b.label(x + 1, y - 4.5, ancho - 2, 4, titulos[i]).size(6).right();
        b.box(x + 1, y, ancho - 2, 5);
        b.label(x + 2, y + 0.5, ancho - 4, 4, QString())
            .named(QStringLiteral("Tot%1%2").arg(prefijo).arg(i))
            .bold()
            .right();
    }
    b.setHeight(y + 6);
}

void PieCondicionesPol(report::Report &r)
{
    const double w = r.page.bodyWidth();
    report::Band &pf = r.addBand(BandType::PageFooter, 10, QStringLiteral("PageFooterBand1"));
    pf.box(0, 0.5, w, 9);
    pf.label(1, 1, 20, 4, QStringLiteral("Condiciones")).bold().italic().rotate(-15);
    pf.label(22, 1, w - 24, 8, QString()).named(QStringLiteral("QRLabelCnd")).wrap();
}

QStringList TQRPolInfLis::Orden(const QString &separacion, const QString &agrupacion,
                                const QStringList &ventana)
{
    return OrdenAgrupado(separacion, agrupacion, ventana);
}

QString TQRPolInfLis::texto(const QString &campo) const
{
    return dataSet()->displayText(campo);
}

QString ParPol(const report::RowSource *r, const QString &codigo, const QString &nombre)
{
    // A party the policy does not name prints nothing rather than "0".
    const QVariant id = r->value(codigo);
    const QString n = r->displayText(nombre);
    if (id.isNull() || (id.toString() == QLatin1String("0") && n.isEmpty()))
        return n;
    return id.toString() + QLatin1Char(' ') + n;
}

QString TQRPolInfLis::par(const QString &codigo, const QString &nombre) const
{
    return ParPol(dataSet(), codigo, nombre);
}

QString TQRPolInfLis::columna(const QString &clave) const
{
    // The column of the grouping entity shows the provider instead.
    if ((clave == QLatin1String("Compania") || clave == QLatin1String("Subagente") ||
         clave == QLatin1String("Cobrado")) &&
        m_agrCampo == clave)
        return par(QStringLiteral("IDProveedor"), QStringLiteral("Proveedor"));
    static const QHash<QString, QString> codigos = {{"Tomador", "IDTomador"},
                                                    {"Producto", "IDProducto"},
                                                    {"Compania", "IDCompania"},
                                                    {"Inspector", "IDInspector"},
                                                    {"Subagente", "IDSubagente"},
                                                    {"Cobrado", "IDCobrador"},
                                                    {"Ramo", "IDRamo"}};
    if (const auto it = codigos.find(clave); it != codigos.end())
        return par(*it, clave);
    if (clave == QLatin1String("Direccion")) {
        QStringList partes;
        for (const char *c : {"Via", "Direccion", "Postal", "Poblacion"})
            partes << texto(QString::fromLatin1(c));
        return partes.join(QLatin1Char(' ')).simplified();
    }
    return texto(clave);
}

TQRPolInfLis::TQRPolInfLis(FamiliaPolInforme familia, bool detallado)
    : Familia(familia), Detallado(detallado)
{
    const MiembroPolInforme &m = MiembroPol(familia);
    title = QString::fromUtf8(m.titulo);
    description = {detallado ? QStringLiteral("Listado detallado")
                             : QStringLiteral("Listado abreviado")};
    printIfEmpty = false;
    if (detallado) {
        page.orientation = QPageLayout::Landscape;
        page.topMargin = 14;
        page.bottomMargin = 12;
        page.leftMargin = 12;
        page.rightMargin = 12;
    } else {
        page.topMargin = 10;
        page.bottomMargin = 16;
        page.leftMargin = 12;
        page.rightMargin = 10;
    }
    defaultFont.setPointSizeF(7);
    setDataSet(&createClientDataSet());
    const double w = page.bodyWidth();

    // Column keys (fields or composed texts) and their relative widths, per line.
    using L = QList<QPair<QString, double>>;
    m_linea1 = {
        {"Codigo", 18}, {"Poliza", 25}, {"Tomador", 52}, {"MatRef", 22}, {"Patrimonio", 68}};
    const L partes = familia == FamiliaPolInforme::Compania ? L{{"Producto", 30},
                                                                {"Compania", 28},
                                                                {"Subagente", 25},
                                                                {"Cobrado", 25},
                                                                {"Inspector", 22}}
                                                            : L{{"Producto", 30},
                                                                {"Compania", 28},
                                                                {"Inspector", 22},
                                                                {"Subagente", 25},
                                                                {"Cobrado", 25}};
    m_linea2 = partes;
    if (detallado) {
        m_linea1 = {{"Codigo", 18},     {"Poliza", 25},    {"Tomador", 50},   {"MatRef", 20},
                    {"Patrimonio", 48}, {"Direccion", 62}, {"EfeRecibo", 16}, {"VtoRecibo", 16}};
        m_linea2 << QPair<QString, double>{"Ramo", 26};
    }
    m_linea2 << L{{"FecAlta", 16}, {"Estado", 16}, {"FecBaja", 16}};
    if (detallado)
        m_linea2 << QPair<QString, double>{"MotivoAnulaNombre", 30};
    static const QHash<QString, QString> titulos = {
        {"Codigo", "Nº Propuesta"},   {"Poliza", "Nº Póliza"},
        {"Tomador", "Tomador"},       {"MatRef", "Mat./Ref."},
        {"Patrimonio", "Riesgo"},     {"Direccion", "Dirección"},
        {"EfeRecibo", "Efecto rbo."}, {"VtoRecibo", "Vto. rbo."},
        {"Producto", "Producto"},     {"Compania", "Compañía"},
        {"Inspector", "Inspector"},   {"Subagente", "Sub/Agente"},
        {"Cobrado", "Cobrador"},      {"Ramo", "Ramo"},
        {"FecAlta", "F. Alta"},       {"Estado", "Estado"},
        {"FecBaja", "F. Baja"},       {"MotivoAnulaNombre", "Motivo anulac."}};

    report::Band &ph = addBand(BandType::PageHeader, 32, QStringLiteral("QRBand1"));
    CabeceraListadoPol(*this, ph, true);
    findBand(QStringLiteral("ChildBandSep"))->beforePrint = [this](report::Band &) {
        if (m_sepCampo.isEmpty())
            return false;
        const MiembroPolInforme &mm = MiembroPol(Familia);
        setCaption(QStringLiteral("QRExprSep"),
                   par(QString::fromLatin1(mm.separacionCodigo), m_sepCampo));
        return true;
    };

    // Column titles and detail, two lines each.
    report::Band &ch = addBand(BandType::ColumnHeader, 10, QStringLiteral("ColumnHeaderBand1"));
    ch.hline(0, 0.5, w);
    ch.hline(0, 9.5, w);
    report::Band &d = addBand(BandType::Detail, 9, QStringLiteral("DetailBand1"));
    auto linea = [&](const L &cols, double y, bool segunda) {
        double total = 0;
        for (const auto &c : cols)
            total += c.second;
        double x = 0;
        for (const auto &c : cols) {
            const double ancho = c.second * w / total;
            const QString t = titulos.value(c.first);
            report::Element &e = ch.label(x, y + 1, ancho - 1, 4, t).bold();
            e.named(QStringLiteral("Tit") + c.first);
            report::Element &v = d.label(x, y, ancho - 1, 4, QString());
            v.named(QStringLiteral("Det") + c.first);
            if (segunda) {
                e.italic();
                v.italic();
            } else if (c.first == QLatin1String("Poliza") || c.first == QLatin1String("Tomador")) {
                v.bold();
            }
            x += ancho;
        }
    };
    linea(m_linea1, 0.5, false);
    linea(m_linea2, 4.5, true);
    d.beforePrint = [this](report::Band &) {
        for (const auto &c : m_linea1)
            setCaption(QStringLiteral("Det") + c.first, columna(c.first));
        for (const auto &c : m_linea2)
            setCaption(QStringLiteral("Det") + c.first, columna(c.first));
        cuenta(m_cAgr);
        cuenta(m_cSep);
        cuenta(m_cTot);
        if (!m_agrCampo.isEmpty()) {
            m_ultimoAgr = m_agrTitulo + QLatin1Char(' ') + texto(m_agrTexto);
            if (!m_agrCodigo.isEmpty())
                m_ultimoAgr += QLatin1Char(' ') + dataSet()->value(m_agrCodigo).toString();
        }
        return true;
    };

    // Separation (outer) and grouping (inner) groups.
    report::Band &gSep = addGroup(QStringLiteral("''"), 0.5, 12, QStringLiteral("QRGroupSep"));
    report::Band &gAgr = addGroup(QStringLiteral("''"), 6, 12, QStringLiteral("QRGroupAgr"));
    gAgr.label(0, 1, w, 4, QString()).named(QStringLiteral("QRExprAgr")).bold().size(8);
    gAgr.hline(0, 5.5, w);
    gAgr.beforePrint = [this](report::Band &) {
        if (m_agrCampo.isEmpty())
            return false;
        QString t = m_agrTitulo + QLatin1Char(' ') + texto(m_agrTexto);
        if (!m_agrCodigo.isEmpty())
            t += QLatin1Char(' ') + dataSet()->value(m_agrCodigo).toString();
        setCaption(QStringLiteral("QRExprAgr"), t);
        return true;
    };
    gSep.beforePrint = [this](report::Band &) { return !m_sepCampo.isEmpty(); };

    const QStringList cajas = {QStringLiteral("Nº"),    QStringLiteral("Propuesta"),
                               QStringLiteral("Vigor"), QStringLiteral("Anulada"),
                               QStringLiteral("Bajas"), QStringLiteral("Nulos")};
    report::Band *pieAgr = gAgr.groupFooter();
    pieAgr->label(0, 1, w, 4, QString()).named(QStringLiteral("QRExprTotAgr")).bold();
    CajasCuentaPol(*this, *pieAgr, QStringLiteral("Agr"), cajas, 5.5);
    pieAgr->beforePrint = [this](report::Band &) {
        if (m_agrCampo.isEmpty())
            return false;
        setCaption(QStringLiteral("QRExprTotAgr"), QStringLiteral("TOTAL ") + m_ultimoAgr);
        ponCuentas(QStringLiteral("Agr"), m_cAgr);
        return true;
    };
    pieAgr->afterPrint = [this](report::Band &) { m_cAgr = {}; };
    report::Band *pieSep = gSep.groupFooter();
    pieSep->label(0, 1, w, 4, QString::fromUtf8(m.totalSeccion))
        .named(QStringLiteral("QRLabelSubAgrPie"))
        .bold();
    CajasCuentaPol(*this, *pieSep, QStringLiteral("Sep"), cajas, 5.5);
    pieSep->beforePrint = [this](report::Band &) {
        if (m_sepCampo.isEmpty())
            return false;
        ponCuentas(QStringLiteral("Sep"), m_cSep);
        return true;
    };
    pieSep->afterPrint = [this](report::Band &) { m_cSep = {}; };
    report::Band &sum = addBand(BandType::Summary, 12, QStringLiteral("SummaryBand1"));
    sum.label(0, 1, w, 4, QStringLiteral("TOTAL INFORME")).bold();
    CajasCuentaPol(*this, sum, QStringLiteral("Tot"), cajas, 5.5);
    sum.beforePrint = [this](report::Band &) {
        if (!m_sepCampo.isEmpty())
            return false;
        ponCuentas(QStringLiteral("Tot"), m_cTot);
        return true;
    };
    PieCondicionesPol(*this);
    BeforePrint = [this](report::Report &) { antesDeImprimir(); };
}

void TQRPolInfLis::cuenta(Cuenta &c) const
{
    const report::RowSource *r = dataSet();
    const QString sit = r->value(QStringLiteral("Sit")).toString();
    const int motivo = r->value(QStringLiteral("MotivoAnula")).toInt();
    ++c.n;
    c.propuesta += sit == QLatin1String("P");
    c.vigor += sit == QLatin1String("V");
    c.anulada += sit == QLatin1String("A");
    c.bajas += motivo > 1;
    c.nulos += motivo == 1;
}

void TQRPolInfLis::ponCuentas(const QString &prefijo, const Cuenta &c)
{
    const int v[] = {c.n, c.propuesta, c.vigor, c.anulada, c.bajas, c.nulos};
    for (int i = 0; i < 6; ++i)
        setCaption(QStringLiteral("Tot%1%2").arg(prefijo).arg(i), QString::number(v[i]));
}

void TQRPolInfLis::antesDeImprimir()
{
    const MiembroPolInforme &m = MiembroPol(Familia);
    TFormPolInforme *ventana = VentanaPolInforme(Familia);
    setCaption(QStringLiteral("QRLabelMas"), description.value(0));
    const TFormPolOpcInfEnviar *o = FormPolOpcInfEnviar.data();
    m_sepCampo = o && o->Separado ? QString::fromLatin1(m.separacion) : QString();
    m_agrTitulo = o ? o->AgrTitulo : QString();
    m_agrCampo = o ? o->AgrCampo : QString();
    m_agrTexto = o ? o->AgrTexto : QString();
    m_agrCodigo = o ? o->AgrCodigo : QString();

    report::Band *gSep = findBand(QStringLiteral("QRGroupSep"));
    report::Band *gAgr = findBand(QStringLiteral("QRGroupAgr"));
    gSep->setGroupExpression(m_sepCampo.isEmpty() ? QStringLiteral("''") : m_sepCampo);
    gSep->forceNewPage = !m_sepCampo.isEmpty();
    gAgr->setGroupExpression(m_agrCampo.isEmpty() ? QStringLiteral("''") : m_agrCampo);
    static const QList<QPair<QString, QString>> relabel = {
        {"Compania", "Compañía"}, {"Subagente", "Sub/Agente"}, {"Cobrado", "Cobrador"}};
    for (const auto &[campo, t] : relabel)
        setCaption(QStringLiteral("Tit") + campo,
                   m_agrCampo == campo ? QStringLiteral("Proveedor") : t);

    // The order: separation, grouping, then the window's.
    if (report::MemoryRowSource *rows = clientDataSet()) {
        const QStringList ventanaOrden =
            ventana ? ventana->Mas().IndexFieldNames().split(QLatin1Char(';'), Qt::SkipEmptyParts)
                    : QStringList();
        if (!m_sepCampo.isEmpty() || !m_agrCampo.isEmpty())
            rows->sortBy(Orden(m_sepCampo, m_agrCampo, ventanaOrden));
    }
    m_cAgr = m_cSep = m_cTot = {};
    m_ultimoAgr.clear();
}

QList<report::ReportClass> ListasPolInforme(FamiliaPolInforme familia)
{
    switch (familia) {
    case FamiliaPolInforme::Compania:
        return {report::reportClass<TQRPolCiaLisAbreviado>("QRPolCiaLisAbreviado"),
                report::reportClass<TQRPolCiaLisDetallado>("QRPolCiaLisDetallado")};
    case FamiliaPolInforme::Proveedor:
        return {report::reportClass<TQRPolProLisAbreviado>("QRPolProLisAbreviado"),
                report::reportClass<TQRPolProLisDetallado>("QRPolProLisDetallado")};
    case FamiliaPolInforme::Inspector:
        return {report::reportClass<TQRPolInsLisAbreviado>("QRPolInsLisAbreviado"),
                report::reportClass<TQRPolInsLisDetallado>("QRPolInsLisDetallado")};
    case FamiliaPolInforme::Subagente:
        break;
    }
    return {report::reportClass<TQRPolSubLisAbreviado>("QRPolSubLisAbreviado"),
            report::reportClass<TQRPolSubLisDetallado>("QRPolSubLisDetallado")};
}
