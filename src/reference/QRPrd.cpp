/*
 * Builds the product reports: a page per product with premiums, guarantees and commissions, and a
 * one-line list. TDRam runs its queries in its constructor, turns codes into names and many
 * numbers into ready-made text, and links the premium and commission rows to the product rows. The
 * reports then bind bands to these sources, so their fields refer to the names in TDRam's field
 * lists, and rows must be added in the order of those lists.
 */
#include "reference/QRPrd.h"

#include "core/DApp.h"
#include "platform/db/Database.h"
#include "reference/QRCia.h"

#include <QMap>

using report::BandType;

namespace {

// Reads a whole code table at once, so the loops below look names up in memory instead of querying
// per row. Both names are pasted into the SQL text, so pass only fixed identifiers; a code that is
// absent later yields an empty name.
QMap<int, QString> nombres(db::Database &b, const QString &tabla, const QString &columna)
{
    QMap<int, QString> m;
    for (const auto &fila :
         b.select(QStringLiteral("SELECT Codigo, %1 FROM %2").arg(columna, tabla)).rows)
        m.insert(fila.value(0).toInt(), fila.value(1).toString());
    return m;
}

// Gives ", A1, A2" and so on up to A8; the leading comma means it has to follow at least one
// column in the SELECT.
QString anios()
{
    QString s;
    for (int k = 1; k <= 8; ++k)
        s += QStringLiteral(", A%1").arg(k);
    return s;
}

} // namespace

TDRam::TDRam()
    : Ram(QStringList{"Codigo", "Ramo", "Tipo", "Grupo", "lCia", "FijPol", "ComCobro", "PNT",
                      "GarIzq", "ValIzq", "GarDer", "ValDer"}),
      Pri(QStringList{"Ramo", "lPri", "A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8"}),
      Com(QStringList{"Ramo", "GruCom", "PNCT", "A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8",
                      "MinCob", "ComCob", "MaxCob"})
{
    db::Database &b = DApp->Base();
    const QMap<int, QString> cias =
        nombres(b, QStringLiteral("Compania"), QStringLiteral("Compania"));
    const QMap<int, QString> gars =
        nombres(b, QStringLiteral("Garantia"), QStringLiteral("Garantia"));
    const QMap<int, QString> pris = nombres(b, QStringLiteral("Prima"), QStringLiteral("Prima"));
    // Guarantees alternate between the left and the right pair of columns.
    QMap<int, QStringList> izq, vizq, der, vder;
    // Counts the guarantees seen per product; a product not met before starts at 0, so its first
    // one goes left.
    QMap<int, int> cuenta;
    // The order by Codigo within the product fixes which side each guarantee takes.
    for (const auto &f :
         b.select(QStringLiteral("SELECT Ramo, Garantia, Valor FROM RamGar ORDER BY Ramo, Codigo"))
             .rows) {
        const int ramo = f.value(0).toInt();
        // The side is decided once for both name and value, which keeps them paired: of three
        // guarantees, the first and third go left and the second right.
        const bool izquierda = cuenta[ramo]++ % 2 == 0;
        (izquierda ? izq : der)[ramo] << gars.value(f.value(1).toInt());
        (izquierda ? vizq : vder)[ramo] << f.value(2).toString();
    }
    // Each column becomes one text with a line per guarantee. An unknown guarantee still adds an
    // empty line, so names stay level with values.
    const QChar nl(QLatin1Char('\n'));
    for (const auto &f : b.select(QStringLiteral("SELECT Codigo, Ramo, Tipo, Grupo, Compania, "
                                                 "FijPol, ComCobro, PNT FROM Ramo ORDER BY Codigo"))
                             .rows) {
        const int c = f.value(0).toInt();
        // Twelve values in the order of Ram's fields; FijPol and ComCobro become text with four
        // decimals, 1.5 giving 1.5000.
        Ram.addRow({c, f.value(1), f.value(2), f.value(3), cias.value(f.value(4).toInt()),
                    QString::number(f.value(5).toDouble(), 'f', 4),
                    QString::number(f.value(6).toDouble(), 'f', 4), f.value(7),
                    izq.value(c).join(nl), vizq.value(c).join(nl), der.value(c).join(nl),
                    vder.value(c).join(nl)});
    }
    // Two decimals and a sign, so 7.5 prints as 7.50 %; a null value reads as 0 and prints as 0.00
    // %.
    auto pct = [](const QVariant &v) { return QString::number(v.toDouble(), 'f', 2) + " %"; };
    for (const auto &f : b.select(QStringLiteral("SELECT Ramo, Prima") + anios() +
                                  QStringLiteral(" FROM RamPri ORDER BY Ramo, Codigo"))
                             .rows) {
        QVariantList fila{f.value(0), pris.value(f.value(1).toInt())};
        // Two columns precede A1 here, so year k is at index k + 1.
        for (int k = 1; k <= 8; ++k)
            fila << pct(f.value(k + 1));
        Pri.addRow(fila);
    }
    for (const auto &f : b.select(QStringLiteral("SELECT Ramo, GruCom, PNCT") + anios() +
                                  QStringLiteral(", MinCob, ComCob, MaxCob FROM RamCom ORDER BY "
                                                 "Ramo, Codigo"))
                             .rows) {
        QVariantList fila{f.value(0), f.value(1), f.value(2)};
        // Three columns precede A1 in this query, so A1 is at 3 and A8 at 10, with MinCob, ComCob
        // and MaxCob following at 11 to 13.
        for (int k = 1; k <= 8; ++k)
            fila << pct(f.value(k + 2));
        fila << QString::number(f.value(11).toDouble(), 'f', 2) << pct(f.value(12))
             << QString::number(f.value(13).toDouble(), 'f', 2);
        Com.addRow(fila);
    }
    // Matches Ramo in the child rows to Codigo of the product, so each page shows the rows of its
    // own product.
    Pri.linkToMaster(&Ram, QStringLiteral("Codigo"), QStringLiteral("Ramo"));
    Com.linkToMaster(&Ram, QStringLiteral("Codigo"), QStringLiteral("Ramo"));
}

TQRPrdFic::TQRPrdFic()
{
    name = QStringLiteral("TQRPrdFic");
    title = QStringLiteral("Ficha producto");
    description = QStringList{QStringLiteral("Ficha")};
    printIfEmpty = false;
    setDataSet(&m_datos.Ram);
    CabeceraInformeCia(*this, QStringLiteral("Producto"));

    report::Band &d = addBand(BandType::Detail, 24, QStringLiteral("DetailBand"));
    d.forceNewPage = true;
    // A caption of 4 mm over a field of 5 mm takes 9 mm, so the row at 11 ends at 20, inside the
    // 24 mm band.
    auto par = [&](double x, double y, double w, const QString &titulo, const QString &campo) {
        d.label(x, y, w, 4, titulo).size(7).bold();
        d.field(x, y + 4, w, 5, campo).framed(false, true, false, false);
    };
    par(0, 0, 20, QStringLiteral("Nº Prod."), QStringLiteral("Codigo"));
    par(22, 0, 90, QStringLiteral("Producto"), QStringLiteral("Ramo"));
    par(114, 0, 12, QStringLiteral("Tipo"), QStringLiteral("Tipo"));
    par(128, 0, 20, QStringLiteral("Ramo"), QStringLiteral("Grupo"));
    par(0, 11, 90, QStringLiteral("Compañía"), QStringLiteral("lCia"));
    par(92, 11, 30, QStringLiteral("Fijo Póliza"), QStringLiteral("FijPol"));
    par(124, 11, 30, QStringLiteral("C. Cobro"), QStringLiteral("ComCobro"));
    par(156, 11, 20, QStringLiteral("C. Sobre"), QStringLiteral("PNT"));

    const char *aniosPri[] = {"1er Año", "2º Año", "3er Año", "4º Año",
                              "5º Año",  "6º Año", "7º Año",  "8º Año"};
    report::Band &pri = addSubDetail(d, &m_datos.Pri, 5, QStringLiteral("SubDetailPri"));
    report::Band &hp = pri.addHeader(7, QStringLiteral("GroupHeaderPri"));
    hp.label(0, 1, 60, 5, QStringLiteral("Prima")).bold();
    pri.field(0, 0, 60, 5, QStringLiteral("lPri"));
    // Heading and value share their x: the eighth column starts at 62 + 7 * 16 = 174 and ends at
    // 190, the length of the rule.
    for (int k = 0; k < 8; ++k) {
        hp.label(62 + k * 16, 1, 16, 5, QString::fromUtf8(aniosPri[k])).bold().right();
        pri.field(62 + k * 16, 0, 16, 5, QStringLiteral("A%1").arg(k + 1)).right();
    }
    hp.hline(0, 6.5, 190);

    report::Band &gar = d.addChild(30, QStringLiteral("ChildBandGarantias"));
    gar.label(0, 1, 60, 5, QStringLiteral("Garantías")).bold();
    // Both halves use the same offsets, so the memo fields below sit at 0 and 62, then at 96 and
    // 158.
    for (double x : {0.0, 96.0}) {
        gar.label(x, 7, 60, 5, QStringLiteral("Garantía")).bold();
        gar.label(x + 62, 7, 30, 5, QStringLiteral("Valor")).bold();
    }
    gar.hline(0, 12.5, 190);
    gar.memoField(0, 13, 60, 16, QStringLiteral("GarIzq")).stretch();
    gar.memoField(62, 13, 30, 16, QStringLiteral("ValIzq")).stretch();
    gar.memoField(96, 13, 60, 16, QStringLiteral("GarDer")).stretch();
    gar.memoField(158, 13, 30, 16, QStringLiteral("ValDer")).stretch();

    report::Band &com = addSubDetail(d, &m_datos.Com, 5, QStringLiteral("SubDetailCom"));
    report::Band &hc = com.addHeader(7, QStringLiteral("GroupHeaderCom"));
    struct Col
    {
        double x, w;
        const char *titulo, *campo;
    };
    const Col cols[] = {{0, 14, "Gr. Com.", "GruCom"},
                        {14, 8, "C.S.", "PNCT"},
                        {22, 13, "1 A", "A1"},
                        {35, 13, "2 A", "A2"},
                        {48, 13, "3 A", "A3"},
                        {61, 13, "4 A", "A4"},
                        {74, 13, "5 A", "A5"},
                        {87, 13, "6 A", "A6"},
                        {100, 13, "7 A", "A7"},
                        {113, 13, "8 A", "A8"},
                        {128, 20, "Cobro Mín.", "MinCob"},
                        {148, 20, "Cobro", "ComCob"},
                        {168, 22, "Cobro Máx.", "MaxCob"}};
    for (const Col &c : cols) {
        hc.label(c.x, 1, c.w, 5, QString::fromUtf8(c.titulo)).bold().right();
        com.field(c.x, 0, c.w, 5, QString::fromLatin1(c.campo)).right();
    }
    hc.hline(0, 6.5, 190);
}

TQRPrdLis::TQRPrdLis()
{
    name = QStringLiteral("TQRPrdLis");
    title = QStringLiteral("Listado productos");
    description = QStringList{QStringLiteral("Listado")};
    printIfEmpty = false;
    setDataSet(&m_datos.Ram);
    CabeceraInformeCia(*this, QStringLiteral("Productos"));
    // The titles hang below the page header, so CabeceraInformeCia has to run before this lookup.
    report::Band *ph = band(BandType::PageHeader);
    report::Band &ch = ph->addChild(7, QStringLiteral("ChildBandTitulos"));
    report::Band &d = addBand(BandType::Detail, 5, QStringLiteral("DetailBand"));
    struct Col
    {
        double x, w;
        const char *titulo, *campo;
    };
    const Col cols[] = {{0, 18, "Nº Prod.", "Codigo"},
                        {20, 80, "Producto", "Ramo"},
                        {102, 12, "Tipo", "Tipo"},
                        {116, 16, "Ramo", "Grupo"},
                        {134, 56, "Compañía", "lCia"}};
    for (const Col &c : cols) {
        ch.label(c.x, 1, c.w, 5, QString::fromUtf8(c.titulo)).bold();
        d.field(c.x, 0, c.w, 5, QString::fromLatin1(c.campo));
    }
    ch.hline(0, 6.5, 190);
}
