/*
 * Prints the receipt list of one family, abbreviated or detailed, with the previous receipt, the
 * advances or deliveries and the treasury movements below each receipt. The constructor lays out
 * the bands once with named empty labels. Just before printing, antesDeImprimir reads the report
 * window and its options and fixes titles, separation, grouping and the two optional blocks. After
 * that, each detail band fills its labels from the current row of dataSet(), counts the row and
 * then loads its movements into m_tesoreria, which the sub-detail band prints. Totals come from
 * ValoresFila, whose order must match the boxes named in the constructor.
 */
#include "receipts/QRRecInfLis.h"

#include "core/DApp.h"
#include "core/Moneda.h"
#include "core/Piezas.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "receipts/FormRecOpcInfEnviar.h"

#include <QCheckBox>

using report::BandType;

namespace {

QString importe(Money m)
{
    return report::formatValue(m.toDouble(), QStringLiteral("#,##0.00"));
}

// Reads the column of the current row as a double and turns it into Money, so sums and zero tests
// downstream work on Money and not on raw doubles.
Money dinero(const report::RowSource *rows, const QString &campo)
{
    return Money::fromDouble(rows->value(campo).toDouble());
}

} // namespace

// A total of 110 against a previous 100 gives 10, and 90 against 100 gives -10. The zero test on
// the previous total avoids a division by zero; the one on the current total gives 0 where the
// formula would give -100.
double TQRRecInfLis::PorcentajeAnterior(Money actual, Money anterior)
{
    if (actual.isZero() || anterior.isZero())
        return 0;
    return actual.toDouble() * 100.0 / anterior.toDouble() - 100.0;
}

// The two arguments are column names, not values: the code is read raw from the current row and
// the name through Texto, so a row must be current when this is called.
QString TQRRecInfLis::par(const QString &codigo, const QString &nombre) const
{
    return CodigoYNombre(dataSet()->value(codigo), Texto(nombre));
}

// The handlers set here capture this and run later, during printing, so they see the member values
// of that moment. The column names given to m_tesoreria must keep the order of the SELECT columns
// in tesoreria(), because its rows are added by position.
TQRRecInfLis::TQRRecInfLis(FamiliaRecInforme familia, bool detallado)
    : TQRListadoAgrupado(TituloRecInforme(familia), detallado, detallado ? 12 : 15,
                         detallado ? 16 : 10),
      Familia(familia),
      m_tesoreria({QStringLiteral("Nombre"), QStringLiteral("Codigo"), QStringLiteral("Fecha"),
                   QStringLiteral("Importe"), QStringLiteral("Sit")})
{
    const bool sub = familia == FamiliaRecInforme::Subagente;
    const double w = page.bodyWidth();

    // Page header: letterhead, title, kind, date, time, user and page.
    Cabecera().size(9);

    // Column titles, two lines.
    report::Band &ch = addBand(BandType::ColumnHeader, 10, QStringLiteral("ColumnHeaderBand1"));
    ch.hline(0, 0.5, w);
    ch.hline(0, 9.5, w);
    struct Col
    {
        double x, w;
    };
    // First line and second line columns (x, width) of each layout.
    const double k = detallado ? w / 185.0 : 1.0;
    // The columns are designed on a width of 185. The detailed layout stretches them to the real
    // body width, so the last column, 168 + 17 = 185, ends exactly at w; with w = 277 the factor
    // is about 1.5. The abbreviated layout uses the figures as they are.
    auto X = [k](double v) { return v * k; };
    ch.label(X(0), 1.5, X(14), 4, QStringLiteral("Nº Recibo")).bold();
    ch.label(X(15), 1.5, X(24), 4, QStringLiteral("Nº Póliza")).bold();
    ch.label(X(40), 1.5, X(22), 4, QStringLiteral("Nº rbo. cía.")).bold();
    ch.label(X(63), 1.5, X(50), 4, QStringLiteral("Tomador")).bold();
    // In the detailed layout this column stops at 114 + 36 = 150 to leave room for the three extra
    // titles from 151 on; in the abbreviated one it runs to 126 + 59 = 185. The detail field
    // further down must use the same pair of figures.
    ch.label(X(detallado ? 114 : 126), 1.5, X(detallado ? 36 : 59), 4, QStringLiteral("Riesgo"))
        .bold();
    // The named titles on this line are the ones antesDeImprimir rewrites when the list is grouped
    // by that entity; the unnamed ones keep their text.
    ch.label(X(0), 5.5, X(28), 4, QStringLiteral("Producto")).named("TitProducto").bold().italic();
    ch.label(X(29), 5.5, X(28), 4, QStringLiteral("Compañía")).named("TitCompania").bold().italic();
    ch.label(X(58), 5.5, X(20), 4, QStringLiteral("Inspector")).bold().italic();
    ch.label(X(79), 5.5, X(22), 4, QStringLiteral("Sub/Agente"))
        .named("TitSubagente")
        .bold()
        .italic();
    ch.label(X(102), 5.5, X(22), 4, QStringLiteral("Cobrador"))
        .named("TitCobrador")
        .bold()
        .italic();
    ch.label(X(125), 5.5, X(26), 4, QStringLiteral("F. Efecto - Vto.")).bold().italic();
    ch.label(X(152), 5.5, X(16), 4, QStringLiteral("Estado")).bold().italic();
    ch.label(X(168), 5.5, X(17), 4, QStringLiteral("Total")).bold().italic().right();
    if (detallado) {
        ch.label(X(151), 1.5, X(12), 4, QStringLiteral("F. cargo")).bold();
        ch.label(X(164), 1.5, X(10), 4, QStringLiteral("Tipo rbo.")).bold();
        ch.label(X(175), 1.5, X(10), 4, QStringLiteral("For. pago")).bold();
        // The second line's amounts go under a third row of titles.
        ch.setHeight(14);
        ch.hline(0, 13.5, w);
        ch.label(0, 9.5, 40, 4, QStringLiteral("Motivo anulación")).bold();
        // The amounts are placed back from the right edge w without scaling, so the last one, w -
        // 40 plus 40, closes flush with the body. The detail fields repeat these same offsets to
        // stay under their titles.
        ch.label(w - 150, 9.5, 28, 4, QStringLiteral("Prima neta")).bold().right();
        ch.label(w - 120, 9.5, 38, 4, QStringLiteral("Comisión")).bold().right();
        ch.label(w - 80, 9.5, 38, 4, QStringLiteral("Retención")).bold().right();
        ch.label(w - 40, 9.5, 40, 4, QStringLiteral("Líquido")).bold().right();
    }

    // Detail: two lines per receipt.
    report::Band &d = addBand(BandType::Detail, detallado ? 13 : 9, QStringLiteral("DetailBand1"));
    // Creates a label without text whose name is the key that setCaption uses in beforePrint. A
    // name changed here must be changed there too.
    auto campo = [&d](double x, double y, double ancho, const char *nombre) -> report::Element & {
        return d.label(x, y, ancho, 4, QString()).named(QString::fromLatin1(nombre));
    };
    campo(X(0), 0.5, X(14), "DetCodigo");
    campo(X(15), 0.5, X(24), "DetPoliza").bold();
    campo(X(40), 0.5, X(22), "DetRecCia");
    campo(X(63), 0.5, X(detallado ? 50 : 62), "DetTomador").bold();
    campo(X(detallado ? 114 : 126), 0.5, X(detallado ? 36 : 59), "DetRiesgo");
    campo(X(0), 4.5, X(28), "DetProducto").italic();
    campo(X(29), 4.5, X(28), "DetCompania").italic();
    campo(X(58), 4.5, X(20), "DetInspector").italic();
    campo(X(79), 4.5, X(22), "DetSubagente").italic();
    campo(X(102), 4.5, X(22), "DetCobrador").italic();
    campo(X(125), 4.5, X(26), "DetFechas").italic();
    campo(X(152), 4.5, X(16), "DetEstado").italic();
    campo(X(168), 4.5, X(17), "DetTotal").italic().right();
    if (detallado) {
        campo(X(151), 0.5, X(12), "DetFecCargo");
        campo(X(164), 0.5, X(10), "DetTipoRecibo");
        campo(X(175), 0.5, X(10), "DetFormaPago");
        campo(0, 8.5, 60, "DetMotivo").italic();
        campo(w - 150, 8.5, 28, "DetPrimaNeta").right();
        campo(w - 120, 8.5, 38, "DetComision").right();
        campo(w - 80, 8.5, 38, "DetRetencion").right();
        campo(w - 40, 8.5, 40, "DetLiquido").right();
    }
    // Runs once per printed receipt and must fill every label again, since the captions keep the
    // text of the preceding receipt until they are overwritten.
    d.beforePrint = [this](report::Band &) {
        const report::RowSource *r = dataSet();
        setCaption(QStringLiteral("DetCodigo"), r->value(QStringLiteral("Codigo")).toString());
        setCaption(QStringLiteral("DetPoliza"), Texto(QStringLiteral("Poliza")));
        setCaption(QStringLiteral("DetRecCia"), Texto(QStringLiteral("RecCia")));
        setCaption(QStringLiteral("DetTomador"),
                   par(QStringLiteral("IDTomador"), QStringLiteral("Tomador")));
        // With a MatRef both texts are joined by a space; without one Patrimonio goes alone, which
        // avoids a leading space.
        const QString mat = Texto(QStringLiteral("MatRef"));
        setCaption(QStringLiteral("DetRiesgo"),
                   mat.isEmpty() ? Texto(QStringLiteral("Patrimonio"))
                                 : mat + QLatin1Char(' ') + Texto(QStringLiteral("Patrimonio")));
        // The column of the grouping entity shows the provider instead.
        const QString proveedor = par(QStringLiteral("IDProveedor"), QStringLiteral("Proveedor"));
        // Compares AgrCampo with the grouping field that belongs to the column. Grouped by
        // "Compania", for example, DetCompania shows the provider while the product, sub-agent and
        // collector columns keep their own pair.
        auto columna = [&](const char *det, const char *campoAgr, const QString &normal) {
            setCaption(QString::fromLatin1(det),
                       AgrCampo == QLatin1String(campoAgr) ? proveedor : normal);
        };
        columna("DetProducto", "IDProducto",
                par(QStringLiteral("IDProducto"), QStringLiteral("Producto")));
        columna("DetCompania", "Compania",
                par(QStringLiteral("IDCompania"), QStringLiteral("Compania")));
        setCaption(QStringLiteral("DetInspector"),
                   par(QStringLiteral("IDInspector"), QStringLiteral("Inspector")));
        columna("DetSubagente", "Subagente",
                par(QStringLiteral("IDSubagente"), QStringLiteral("Subagente")));
        columna("DetCobrador", "Cobrado",
                par(QStringLiteral("IDCobrador"), QStringLiteral("Cobrado")));
        setCaption(QStringLiteral("DetFechas"), Texto(QStringLiteral("Efecto")) +
                                                    QStringLiteral(" - ") +
                                                    Texto(QStringLiteral("Vto")));
        const QString sit = r->value(QStringLiteral("Sit")).toString();
        QString estado = Texto(QStringLiteral("Estado"));
        // Only some situations extend the state text: P adds the days, so an EstadoDia of 12 ends
        // in "12 días", while A and B add the NuloBaja text. Any other situation prints Estado
        // alone.
        if (sit == QLatin1String("P"))
            estado += QLatin1Char(' ') + r->value(QStringLiteral("EstadoDia")).toString() +
                      QStringLiteral(" días");
        else if (sit == QLatin1String("A") || sit == QLatin1String("B"))
            estado += QLatin1Char(' ') + Texto(QStringLiteral("NuloBaja"));
        setCaption(QStringLiteral("DetEstado"), estado);
        setCaption(QStringLiteral("DetTotal"), importe(dinero(r, QStringLiteral("Total"))));
        // These labels exist only when the constructor was given the detailed layout, so the
        // abbreviated list must not try to fill them.
        if (Detallado) {
            setCaption(QStringLiteral("DetFecCargo"), Texto(QStringLiteral("FecCargo")));
            setCaption(QStringLiteral("DetTipoRecibo"), Texto(QStringLiteral("TipoRecibo")));
            setCaption(QStringLiteral("DetFormaPago"), Texto(QStringLiteral("FormaPago")));
            setCaption(QStringLiteral("DetMotivo"), Texto(QStringLiteral("MotivoAnulaNombre")));
            setCaption(QStringLiteral("DetPrimaNeta"),
                       importe(dinero(r, QStringLiteral("PrimaNeta"))));
            // Percentage and amount share one caption: a PorCom of 10 and a Comision of 25 give
            // the 10 with two decimals, the percent sign, two spaces and then the 25 as an amount.
            setCaption(QStringLiteral("DetComision"),
                       report::formatValue(r->value(QStringLiteral("PorCom")).toDouble(),
                                           QStringLiteral("0.00")) +
                           QStringLiteral(" %  ") + importe(dinero(r, QStringLiteral("Comision"))));
            setCaption(QStringLiteral("DetRetencion"),
                       report::formatValue(r->value(QStringLiteral("PorRet")).toDouble(),
                                           QStringLiteral("0.00")) +
                           QStringLiteral(" %  ") +
                           importe(dinero(r, QStringLiteral("Retencion"))));
            setCaption(QStringLiteral("DetLiquido"), importe(dinero(r, QStringLiteral("Liquido"))));
        }
        // Counts the receipt in the totals while its row is still the current one, because
        // ValoresFila reads the amounts from dataSet().
        CuentaFila();
        return true;
    };
    // The movements are loaded once the receipt's own lines are out, so the sub-detail that hangs
    // from this band finds the rows of this receipt.
    d.afterPrint = [this](report::Band &) { tesoreria(); };

    // Previous receipt, then the advance or deliveries of the receipt.
    report::Band &ant = d.addChild(5, QStringLiteral("ChildBand2"));
    ant.label(X(63), 0.5, 22, 4, QStringLiteral("Rbo. anterior")).italic();
    ant.label(X(63) + 23, 0.5, 20, 4, QString()).named(QStringLiteral("QRLabelRecAnt")).italic();
    ant.label(X(63) + 44, 0.5, 60, 4, QString()).named(QStringLiteral("QRLabelDifAnt")).italic();
    // Starts 13 further left than the total column and is 13 wider, so its right edge still falls
    // on X(168) + X(17) and the previous total lines up under the current one, with room for the
    // euro sign.
    ant.label(X(168) - 13, 0.5, X(17) + 13, 4, QString())
        .named(QStringLiteral("QRLabelTotAnt"))
        .italic()
        .right();
    // The option is tested first, so without it no query is made for any receipt. With it, a false
    // from reciboAnterior leaves the line out.
    ant.beforePrint = [this](report::Band &) { return m_recAnt && reciboAnterior(); };
    // Printed on its own condition, whether or not the previous-receipt line printed.
    report::Band &ter = d.addChild(5, QStringLiteral("ChildBand4"));
    if (sub) {
        ter.label(X(63), 0.5, 20, 4, QStringLiteral("Cobro remesa")).italic();
        ter.label(X(63) + 21, 0.5, 22, 4, QString()).named("QRLabelCobroRemesa").italic().right();
        ter.label(X(63) + 46, 0.5, 14, 4, QStringLiteral("Entrega")).italic();
        ter.label(X(63) + 61, 0.5, 22, 4, QString()).named("QRLabelEntrega").italic().right();
    } else {
        ter.label(X(63), 0.5, 20, 4, QStringLiteral("Anticipo")).italic();
        ter.label(X(63) + 21, 0.5, 22, 4, QString()).named("QRLabelAnticipo").italic().right();
    }
    ter.label(X(63) + 86, 0.5, 12, 4, QStringLiteral("Saldo")).italic();
    ter.label(X(63) + 99, 0.5, 22, 4, QString()).named("QRLabelSaldo").italic().right();
    // The returned value decides whether the line prints. For sub-agents one non-zero amount is
    // enough: a remittance of 0 with a delivery of 50 prints, both at 0 do not. The other families
    // look at the advance only, so a balance alone never brings the line out.
    ter.beforePrint = [this, sub](report::Band &) {
        const report::RowSource *r = dataSet();
        setCaption(QStringLiteral("QRLabelSaldo"), importe(dinero(r, QStringLiteral("Saldo"))));
        if (sub) {
            const Money remesa = dinero(r, QStringLiteral("CobroRemesa"));
            const Money entrega = dinero(r, QStringLiteral("Entrega"));
            setCaption(QStringLiteral("QRLabelCobroRemesa"), importe(remesa));
            setCaption(QStringLiteral("QRLabelEntrega"), importe(entrega));
            return !remesa.isZero() || !entrega.isZero();
        }
        const Money anticipo = dinero(r, QStringLiteral("Anticipo"));
        setCaption(QStringLiteral("QRLabelAnticipo"), importe(anticipo));
        return !anticipo.isZero();
    };

    // Treasury movements of the receipt.
    report::Band &tes = addSubDetail(d, &m_tesoreria, 4, QStringLiteral("QRSubDetail1"));
    tes.field(X(100), 0, X(25), 4, QStringLiteral("Nombre")).italic().right();
    tes.field(X(126), 0, X(14), 4, QStringLiteral("Codigo")).italic();
    tes.field(X(141), 0, X(18), 4, QStringLiteral("Fecha"))
        .italic()
        .format(QStringLiteral("dd/mm/yyyy"));
    tes.field(X(160), 0, X(25), 4, QStringLiteral("Importe"))
        .italic()
        .right()
        .format(QStringLiteral("#,##0.00"));
    tes.beforePrint = [this](report::Band &) { return m_tes; };

    // The position of each box is the index of its value in ValoresFila. The abbreviated list
    // names just the first four, so new boxes for the detailed list have to go after them in both
    // places.
    QStringList cajas = {QStringLiteral("Nº"), QStringLiteral("Total"),
                         sub ? QStringLiteral("Entr./Remesa") : QStringLiteral("Anticipos"),
                         QStringLiteral("Saldo")};
    if (detallado)
        cajas << QStringLiteral("Prima neta") << QStringLiteral("Comisión")
              << QStringLiteral("Retención") << QStringLiteral("Líquido");
    Grupos(cajas, 30, QString());
    // Window and options are consulted when printing starts and not when the report is built, so
    // changes made in between still count.
    BeforePrint = [this](report::Report &) { antesDeImprimir(); };
}

// m_sepTexto holds two column names joined by a bar: "IDProveedor|Proveedor" is cut into the code
// column and the name column, and par turns them into the heading of the current row. It is empty
// when the list is not separated.
QString TQRRecInfLis::TextoSeparacion() const
{
    return m_sepTexto.isEmpty() ? QString()
                                : par(m_sepTexto.section(QLatin1Char('|'), 0, 0),
                                      m_sepTexto.section(QLatin1Char('|'), 1));
}

// Gives eight values whatever the layout, in the order of the boxes. The third is the advance,
// except for sub-agents, where delivery and remittance are added: 30 and 20 count as 50. The first
// is the unit that makes its box a count of receipts, carried as Money like the rest.
QVector<Money> TQRRecInfLis::ValoresFila() const
{
    const report::RowSource *r = dataSet();
    const Money tercero =
        Familia == FamiliaRecInforme::Subagente
            ? dinero(r, QStringLiteral("Entrega")) + dinero(r, QStringLiteral("CobroRemesa"))
            : dinero(r, QStringLiteral("Anticipo"));
    return {Cuenta(true),
            dinero(r, QStringLiteral("Total")),
            tercero,
            dinero(r, QStringLiteral("Saldo")),
            dinero(r, QStringLiteral("PrimaNeta")),
            dinero(r, QStringLiteral("Comision")),
            dinero(r, QStringLiteral("Retencion")),
            dinero(r, QStringLiteral("Liquido"))};
}

// Box 0 accumulates receipts, so its Money is turned back into a plain number; the others are
// printed as amounts with two decimals.
QString TQRRecInfLis::TextoTotal(int caja, Money total) const
{
    return caja == 0 ? QString::number(Numero(total)) : importe(total);
}

// Sets everything that can change between two prints of the same object. The flags, the separation
// and the grouping must be ready before the first detail band asks for them.
void TQRRecInfLis::antesDeImprimir()
{
    const bool sub = Familia == FamiliaRecInforme::Subagente;
    TFormRecInforme *ventana = VentanaRecInforme(Familia);
    // Indexes the two tables of three texts below, so ModoLectura has to stay between 0 and 2.
    // Without a window, or in another family, it is 0.
    m_modo = sub && ventana ? ventana->ModoLectura() : 0;
    if (sub) {
        static const char *titulos[] = {"Informe recibos sub/agentes", "Informe recibos cobradores",
                                        "Informe recibos sub/agentes y cobradores"};
        static const char *pies[] = {"TOTAL SUB/AGENTE", "TOTAL COBRADOR",
                                     "TOTAL SUB/AGENTE Y COBRADOR"};
        title = QString::fromUtf8(titulos[m_modo]);
        setCaption(QStringLiteral("QRLabelTitulo"), title);
        setCaption(QStringLiteral("QRLabelSubAgrPie"), QString::fromUtf8(pies[m_modo]));
    } else {
        setCaption(QStringLiteral("QRLabelSubAgrPie"), Familia == FamiliaRecInforme::Proveedor
                                                           ? QStringLiteral("TOTAL PROVEEDOR")
                                                           : QStringLiteral("TOTAL COMPAÑÍA"));
    }

    // The options window may not exist; the list is then printed without separation, previous
    // receipts or movements, which is why each use of the pointer is guarded.
    const TFormRecOpcInfEnviar *o = FormRecOpcInfEnviar.data();
    QString separacion;
    m_sepTexto.clear();
    if (o && o->Separado) {
        switch (Familia) {
        case FamiliaRecInforme::Proveedor:
            separacion = QStringLiteral("Proveedor");
            m_sepTexto = QStringLiteral("IDProveedor|Proveedor");
            break;
        case FamiliaRecInforme::Subagente:
            separacion = QStringLiteral("SubCob");
            m_sepTexto = QStringLiteral("IDSubCob|SubCob");
            break;
        // Takes in the insurer and the inspector families alike, so the inspector list is also
        // separated by insurer.
        default:
            separacion = QStringLiteral("Compania");
            m_sepTexto = QStringLiteral("IDCompania|Compania");
            break;
        }
    }
    m_recAnt = o && o->CheckBoxRecAnt->isChecked();
    m_tes = o && o->CheckBoxTes->isChecked();
    // The window's order arrives as field names joined by semicolons: "Compania;Codigo" becomes
    // two fields, and empty pieces are dropped. If the window is not there, the rows go by Codigo.
    PreparaGrupos(o, separacion,
                  ventana
                      ? ventana->Mas().IndexFieldNames().split(QLatin1Char(';'), Qt::SkipEmptyParts)
                      : QStringList{QStringLiteral("Codigo")});
    // The grouping entity's column titles the provider.
    static const QList<QPair<QString, QPair<QString, QString>>> titulos = {
        {"IDProducto", {"TitProducto", "Producto"}},
        {"Compania", {"TitCompania", "Compañía"}},
        {"Subagente", {"TitSubagente", "Sub/Agente"}},
        {"Cobrado", {"TitCobrador", "Cobrador"}}};
    // Sets all four titles on each print, also those that are not grouped, so a title changed to
    // the provider by an earlier print gets its own text back.
    for (const auto &[agr, t] : titulos)
        setCaption(t.first, AgrCampo == agr ? QStringLiteral("Proveedor") : t.second);
    // Drops the movements of the last receipt of an earlier print.
    m_tesoreria.clear();
}

// Takes the newest receipt of the same policy with an earlier effect date, leaving out types E and
// S; one with the same date does not count. It fills the three captions and returns true, or
// returns false when there is no such receipt or the current one has no valid date. With totals
// 110 and 100 the difference shows 10 % and an amount of 10.
bool TQRRecInfLis::reciboAnterior()
{
    const report::RowSource *r = dataSet();
    const QDate efecto = r->value(QStringLiteral("Efecto")).toDate();
    const db::ResultSet rs = DApp->Base().select(
        QStringLiteral("SELECT Codigo, Efecto, Total, TipRec FROM Recibo WHERE Poliza=:p AND "
                       "Efecto<:e AND TipRec<>'E' AND TipRec<>'S' ORDER BY Efecto DESC"),
        {{QStringLiteral(":p"), r->value(QStringLiteral("IDPoliza"))},
         {QStringLiteral(":e"), efecto}});
    if (rs.rows.isEmpty() || !efecto.isValid())
        return false;
    const Money actual = dinero(r, QStringLiteral("Total"));
    // Values are taken by their position in the SELECT: 0 is Codigo and 2 is Total.
    const Money anterior = Money::fromDouble(rs.rows.first().value(2).toDouble());
    setCaption(QStringLiteral("QRLabelRecAnt"), rs.rows.first().value(0).toString());
    setCaption(
        QStringLiteral("QRLabelDifAnt"),
        QStringLiteral("Dif. ") +
            report::formatValue(PorcentajeAnterior(actual, anterior), QStringLiteral("0.00")) +
            QStringLiteral(" %  ") + importe(actual - anterior) + QStringLiteral(" €"));
    setCaption(QStringLiteral("QRLabelTotAnt"), importe(anterior) + QStringLiteral(" €"));
    return true;
}

// Empties the rows before looking at the option, so one receipt never shows the movements of
// another. Sub-agents get deliveries and direct debit lines in one result ordered by its third
// column, the date; the other families get advances.
void TQRRecInfLis::tesoreria()
{
    m_tesoreria.clear();
    if (!m_tes)
        return;
    const QVariant codigo = dataSet()->value(QStringLiteral("Codigo"));
    const QString sql =
        Familia == FamiliaRecInforme::Subagente
            ? QStringLiteral(
                  "SELECT 'Entrega' AS Nombre, Codigo, Fecha, Importe, 'C' AS Sit FROM Entrega "
                  "WHERE Recibo=:r UNION SELECT 'Domiciliación' AS Nombre, rbd.Codigo, rb.Fecha, "
                  "rbd.Importe, rbd.Sit FROM RecBanD rbd INNER JOIN RecBan rb ON "
                  "rb.Codigo=rbd.RecBan WHERE rbd.Recibo=:r ORDER BY 3")
            : QStringLiteral("SELECT 'Anticipo' AS Nombre, Codigo, Fecha, Importe, 'C' AS Sit FROM "
                             "Anticipo WHERE Recibo=:r ORDER BY Fecha");
    const db::ResultSet rs = DApp->Base().select(sql, {{QStringLiteral(":r"), codigo}});
    for (const auto &fila : rs.rows) {
        QVariantList v;
        for (const QVariant &x : fila)
            v << x;
        // Only the first ten characters are parsed, so "2024-03-05 00:00:00" gives the date
        // without its time. The Fecha field of the band has a date format and needs a real date
        // here.
        if (v.value(2).typeId() == QMetaType::QString) // SQLite gives dates as text
            v[2] = QDate::fromString(v[2].toString().left(10), Qt::ISODate);
        m_tesoreria.addRow(v);
    }
}
