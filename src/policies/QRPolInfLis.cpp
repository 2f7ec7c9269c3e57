/*
 * Lays out and fills the policy lists of four report windows with one class, set up by family and
 * by the detailed flag. The constructor chooses column keys and widths, and places a title and a
 * value for each key. Before printing, antesDeImprimir passes the options and the window's order
 * to the grouping code of the base class. For each row, columna turns every key into text and
 * CuentaFila does the counting. The overrides give the base the section heading, the six values of
 * a row and the text of a total.
 */
#include "policies/QRPolInfLis.h"

#include "core/Piezas.h"
#include "platform/db/Query.h"
#include "policies/FormPolOpcInfEnviar.h"

using report::BandType;

// Takes the code as a raw value and the name as display text. The appendix list uses it too, so
// parties read alike in both; r must not be null.
QString ParPol(const report::RowSource *r, const QString &codigo, const QString &nombre)
{
    // A party the policy does not name prints nothing rather than "0".
    return CodigoYNombre(r->value(codigo), r->displayText(nombre));
}

QString TQRPolInfLis::par(const QString &codigo, const QString &nombre) const
{
    return ParPol(dataSet(), codigo, nombre);
}

// Tries the cases in order: the grouping column, then parties with a code, then the composed
// address, then a plain field. Grouped by "Compania", that column prints IDProveedor and
// Proveedor, as the group already tells the company. The three keys tested first must match those
// relabelled in antesDeImprimir, or a title would not fit its values.
QString TQRPolInfLis::columna(const QString &clave) const
{
    // The column of the grouping entity shows the provider instead.
    if ((clave == QLatin1String("Compania") || clave == QLatin1String("Subagente") ||
         clave == QLatin1String("Cobrado")) &&
        AgrCampo == clave)
        return par(QStringLiteral("IDProveedor"), QStringLiteral("Proveedor"));
    // The key is also the name field, but the code field cannot be derived from it: "Cobrado" goes
    // with "IDCobrador".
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
            partes << Texto(QString::fromLatin1(c));
        // simplified() closes the gaps left by empty parts: "Calle", "Mayor 3", "" and "Madrid"
        // give "Calle Mayor 3 Madrid" with single spaces.
        return partes.join(QLatin1Char(' ')).simplified();
    }
    return Texto(clave);
}

TQRPolInfLis::TQRPolInfLis(FamiliaPolInforme familia, bool detallado)
    : TQRListadoAgrupado(QString::fromUtf8(MiembroPol(familia).titulo), detallado, 12,
                         detallado ? 12 : 10),
      Familia(familia)
{
    const MiembroPolInforme &m = MiembroPol(familia);
    const double w = page.bodyWidth();

    // Column keys (fields or composed texts) and their relative widths, per line.
    using L = QList<QPair<QString, double>>;
    m_linea1 = {
        {"Codigo", 18}, {"Poliza", 25}, {"Tomador", 52}, {"MatRef", 22}, {"Patrimonio", 68}};
    // Both variants hold the same five columns and widths, 130 in all; only the place of the
    // inspector differs.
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
    // The detailed list replaces the first line but extends the second. The order of the appends
    // is the printed order: Ramo comes before the dates and the annulment motive after them.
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

    Cabecera(-15).italic();

    // Column titles and detail, two lines each.
    report::Band &ch = addBand(BandType::ColumnHeader, 10, QStringLiteral("ColumnHeaderBand1"));
    ch.hline(0, 0.5, w);
    ch.hline(0, 9.5, w);
    report::Band &d = addBand(BandType::Detail, 9, QStringLiteral("DetailBand1"));
    // Scales each line by its own sum, so both fill the page width. In the abbreviated list the
    // first line adds up to 185, and Codigo with 18 takes about 10% of w. Names come from the key,
    // so a key may appear only once across the two lines. A key without an entry in titulos gets
    // an empty title.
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
        CuentaFila();
        return true;
    };

    // The six titles must keep the order of the values returned by ValoresFila.
    Grupos({QStringLiteral("Nº"), QStringLiteral("Propuesta"), QStringLiteral("Vigor"),
            QStringLiteral("Anulada"), QStringLiteral("Bajas"), QStringLiteral("Nulos")},
           22, QString::fromUtf8(m.totalSeccion), -15);
    BeforePrint = [this](report::Report &) { antesDeImprimir(); };
}

QString TQRPolInfLis::TextoSeparacion() const
{
    return par(QString::fromLatin1(MiembroPol(Familia).separacionCodigo), SepCampo);
}

// Situation and motive are counted independently, so one row can add to several boxes: Sit "A"
// with motive 3 gives 1, 0, 0, 1, 1, 0. A null motive reads as 0 and adds to neither of the last
// two.
QVector<Money> TQRPolInfLis::ValoresFila() const
{
    const report::RowSource *r = dataSet();
    const QString sit = r->value(QStringLiteral("Sit")).toString();
    const int motivo = r->value(QStringLiteral("MotivoAnula")).toInt();
    return {Cuenta(true),
            Cuenta(sit == QLatin1String("P")),
            Cuenta(sit == QLatin1String("V")),
            Cuenta(sit == QLatin1String("A")),
            Cuenta(motivo > 1),
            Cuenta(motivo == 1)};
}

// The counts travel as Money because the base class totals that type. All six boxes are plain
// counts, so the box index is not needed.
QString TQRPolInfLis::TextoTotal(int, Money total) const
{
    return QString::number(Numero(total));
}

// Runs at the start of each print, so the options and the window's order are taken as they stand
// then. Without an options dialog there is no separation field, and without a window the order
// list is empty.
void TQRPolInfLis::antesDeImprimir()
{
    const TFormPolOpcInfEnviar *o = FormPolOpcInfEnviar.data();
    const TFormPolInforme *ventana = VentanaPolInforme(Familia);
    PreparaGrupos(
        o, o && o->Separado ? QString::fromLatin1(MiembroPol(Familia).separacion) : QString(),
        ventana ? ventana->Mas().IndexFieldNames().split(QLatin1Char(';'), Qt::SkipEmptyParts)
                : QStringList());
    static const QList<QPair<QString, QString>> relabel = {
        {"Compania", "Compañía"}, {"Subagente", "Sub/Agente"}, {"Cobrado", "Cobrador"}};
    // Each title is written on every print, either as the provider or as its own name, so a change
    // of grouping between prints leaves no wrong title.
    for (const auto &[campo, t] : relabel)
        setCaption(QStringLiteral("Tit") + campo,
                   AgrCampo == campo ? QStringLiteral("Proveedor") : t);
}

QList<report::ReportClass> ListasPolInforme(FamiliaPolInforme familia)
{
    // Subagente leaves the switch and takes the final return, which also gives every path a
    // result. A family added to the enum without a case here would get the sub-agent lists.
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
