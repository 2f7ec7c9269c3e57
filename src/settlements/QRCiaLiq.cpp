/*
 * Prints the settlements of insurers, providers and sub-agents, either as a one-settlement form or
 * as a landscape list with a summary. The dialog turns its boxes into an options record, and
 * Ejecuta picks the report class from the chosen row. Each report first builds a TDCL, which reads
 * the headers and their detail rows into memory, and then lays out bands that find their values by
 * column name. The kinds share this code; what differs in captions, extra columns and section
 * order comes from a DeclaracionInformeLiq. Column lists and the rows added to them match by
 * position, so they must change together.
 */
#include "settlements/QRCiaLiq.h"

#include "core/Ayuda.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/FormMedidor.h"
#include "core/Moneda.h"
#include "core/Piezas.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/HourglassGuard.h"
#include "platform/ui/Modal.h"
#include "reference/QRCia.h"
#include "settlements/FormCiaLiquidacion.h"
#include "settlements/LiqProveedor.h"
#include "settlements/LiqSubagente.h"
#include "ui/FormImprimir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using report::BandType;
using report::SysDataKind;

namespace {

// An invalid or null date gives an empty text, so a settlement without a settling date prints a
// blank there instead of a wrong day. 5 March 2024 prints as 05/03/2024.
QString fecha(const QVariant &v)
{
    const QDate d = v.toDate();
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// The detail queries use LEFT JOINs, so an amount can come back NULL when the joined record is
// gone. That becomes a default Money here instead of going through the conversion from double.
Money dinero(const QVariant &v)
{
    return v.isValid() && !v.isNull() ? Money::fromDouble(v.toDouble()) : Money();
}

QString importe(Money m)
{
    return FormateaImporte(m);
}

// The broker's legal line at the foot of the printed settlement.
QString lineaLegal()
{
    return UnePiezas(
        {DatosMembrete.RM, ConRotulo(QStringLiteral("Nº DGS "), DatosMembrete.Dgs), NifMediador},
        QStringLiteral(" · "));
}

// The amounts of a settlement, printed in the working currency and, prefixed "c", in the
// other one.
const QStringList kImportesLiq{"CTot",     "CCom",     "CIr",    "ATot",  "STot",
                               "Anticipo", "Liquidar", "SalPdt", "Total", "Importe",
                               "Saldo",    "LiqCob",   "Cobrado"};

// The column names of the master rows: twelve fixed ones, then two for each entry of kImportesLiq,
// 38 in all. The TDCL constructor fills a row by position in this same order, so a name added here
// or in kImportesLiq needs its value at the same place there.
QStringList camposLiq()
{
    QStringList c{"Codigo", "Parte", "Fecha", "lCia", "CodAge", "Nif",
                  "Sit",    "FeLiq", "NC",    "NA",   "NS",     "lPag"};
    // Each amount is followed at once by its twin in the other currency, so CTot is followed by
    // cCTot. The list builds these names again by putting "c" before a column's field.
    for (const QString &i : kImportesLiq)
        c << i << QLatin1Char('c') + i;
    return c;
}

// An amount in the other currency than the working one.
QString contravalor(Money euros)
{
    // The currency opposite to the working one: euros when working in pesetas, pesetas otherwise.
    return MonedaPesetas ? FormateaEuros(euros) : FormateaPesetas(euros);
}

} // namespace

// The net of one receipt as seen by the insurer. With a total of 100, commission 15 and
// withholding 3, a receipt not collected by the insurer gives 100 - 15 + 3 = 88 to pay. If the
// insurer collected it, the premium is already there and 3 - 15 = -12 remains, in the broker's
// favour. The unnamed parameters keep the same argument list as the call in TDCL, where another
// kind may need them.
Money LiquidoCompania(Money total, Money com, Money ir, bool cobCia, bool, int, int, int)
{
    return cobCia ? RestaEnMoneda(ir, com) : SumaEnMoneda(RestaEnMoneda(total, com), ir);
}

// Built on the first call and kept for the life of the program, so reports and dialogs can hold on
// to the reference. The captions here are for the insurer; fields that are not set keep the
// defaults of the structure, and an empty firmaParte or ordenParte makes the readers fall back on
// parte.
const DeclaracionInformeLiq &InformeLiqCompania()
{
    static const DeclaracionInformeLiq d = [] {
        DeclaracionInformeLiq d;
        d.tipo = &TipoLiqCompania();
        d.parte = QStringLiteral("Compañía");
        d.fic = QStringLiteral("TQRCiaLiqFic");
        d.tituloFic = QStringLiteral("Ficha liquidación compañía");
        d.lis = QStringLiteral("TQRCiaLiqLis");
        d.tituloLis = QStringLiteral("Listado liquidaciones compañías");
        d.cabeceraLis = QStringLiteral("Liquidaciones compañías");
        d.numero = QStringLiteral("Nº Liq.");
        // The caption of the pending balances differs between the kinds, so the form takes it from
        // here for the one totals line that has no title of its own.
        d.saldoPdt = QStringLiteral("Saldos Pdt. (+/-)");
        d.dialogo = QStringLiteral("FormCiaLiqImprimir");
        d.tituloDialogo = QStringLiteral("Liquidación compañía · Imprimir");
        // A help topic also makes the dialog connect its help button; a declaration with an empty
        // one leaves that button unconnected.
        d.ayuda = QStringLiteral("35100");
        return d;
    }();
    return d;
}

const DeclaracionInformeLiq &InformeLiqProveedor()
{
    static const DeclaracionInformeLiq d = [] {
        DeclaracionInformeLiq d;
        d.tipo = &TipoLiqProveedor();
        d.parte = QStringLiteral("Proveedor");
        d.fic = QStringLiteral("TQRProLiqFic");
        d.tituloFic = QStringLiteral("Ficha liquidación proveedor");
        d.lis = QStringLiteral("TQRProLiqLis");
        d.tituloLis = QStringLiteral("Listado liquidación proveedores");
        d.cabeceraLis = QStringLiteral("Liquidaciones proveedores");
        d.numero = QStringLiteral("Liq. Nº");
        d.saldoPdt = QStringLiteral("Saldo Pdt. (+/-)");
        d.dialogo = QStringLiteral("FormProLiqImprimir");
        d.tituloDialogo = QStringLiteral("Liquidación proveedor · Imprimir");
        // The first flag prints the insurer under each collected and cancelled receipt, since a
        // provider's settlement mixes several. The second adds the amounts in the other currency
        // to the list, which makes its rows and its summary wider.
        d.companiaRecibo = d.contravalores = true;
        return d;
    }();
    return d;
}

// The kind that departs most from the others: it has its own net calculation, identifies the party
// by tax number, puts the payments before the receipts and captions its totals differently.
const DeclaracionInformeLiq &InformeLiqSubagente()
{
    static const DeclaracionInformeLiq d = [] {
        DeclaracionInformeLiq d;
        d.tipo = &TipoLiqSubagente();
        d.parte = QStringLiteral("Sub/Agente o Cobrador");
        d.fic = QStringLiteral("TQRSubLiqFic");
        d.tituloFic = QStringLiteral("Ficha liquidación sub/agente o cobrador");
        d.lis = QStringLiteral("TQRSubLiqLis");
        d.tituloLis = QStringLiteral("Listado liquidaciones sub/agentes y cobradores");
        d.cabeceraLis = QStringLiteral("Liquidaciones Sub/Agentes y cobradores");
        d.numero = QStringLiteral("Nº Liq.");
        d.saldoPdt = QStringLiteral("Saldos Pdt. (+/-)");
        d.dialogo = QStringLiteral("FormSubLiqImprimir");
        d.tituloDialogo = QStringLiteral("Liquidación sub/agente · Imprimir");
        // The net of a receipt here may depend on who the party is, so TDCL passes the receipt's
        // sub-agent and collector together with the settlement's party.
        d.liquido = TLiqSubagente::Liquido;
        d.ordenParte = QStringLiteral("Sub/Agente");
        d.tituloParteFic = QStringLiteral("Sub/agente o cobrador");
        // Chooses the Nif column of the party table instead of Agencia, and with it the form
        // heading that has three party boxes instead of two.
        d.nifParte = true;
        // The totals column starts at 13 and steps 5.3 a line. Twelve lines, the case with the
        // bank line, end at 13 + 11 × 5.3 + 5 = 76.3, which this height has to hold.
        d.altoFicha = 86;
        d.totalesComoVentana = true;
        // The two captions of the signature boxes, left and right. Both are given here, so the
        // right-hand box does not fall back on the party's long name.
        d.firmaMediador = QStringLiteral("Agente");
        d.firmaParte = QStringLiteral("Mediador");
        d.pagosPrimero = true;
        d.importeDecimal = true;
        d.descuentos = QStringLiteral("Entregas");
        // The first flag adds the client to the query of the payments on account and to their
        // printed columns. The second keeps that section enabled even when the detail box is
        // unticked.
        d.clienteDescuentos = d.descuentosSiempre = true;
        d.segundaLineaSiempre = true;
        d.pistas = true;
        return d;
    }();
    return d;
}

// Loads the chosen settlements completely before a band is laid out: for each header its party,
// its payment method and then five detail queries, while the grand totals add up in the members.
// The detail rows are read for the list too, so a wide filter costs seven queries per settlement.
// The column lists below fix the order in which every addRow must give its values.
TDCL::TDCL(const DeclaracionInformeLiq &dec, const OpcionesInformeLiq &o)
    : Liq(camposLiq()), Co(QStringList{"Liq", "Recibo", "RecCia", "Tom", "Pol", "Efecto", "Vto",
                                       "Marcas", "Total", "Com", "Ir", "Liquido", "Compania"}),
      An(QStringList{"Liq", "Recibo", "RecCia", "Pol", "Efecto", "Vto", "Tom", "Total",
                     "Compania"}),
      Rb(QStringList{"Liq", "Siniestro", "SinCia", "Pol", "FecSin", "Tom", "Concepto", "Importe",
                     "ImporteDec"}),
      Ant(QStringList{"Liq", "Codigo", "Fecha", "Recibo", "Concepto", "Importe", "lCli"}),
      Te(QStringList{"Liq", "Fecha", "Concepto", "Importe"})
{
    db::Database &b = DApp->Base();
    const TipoLiquidacion &tipo = *dec.tipo;
    db::Table t(&b, tipo.Cabecera);
    // The rows are just read for printing, so the table is told not to lock them and other
    // workstations can go on working with them.
    t.SetLockRecords(false);
    // The positions match the rows of the dialog's order list: number, date, party, settling date.
    // The party order goes by its code, not by its name, and the settlement's own code breaks
    // ties.
    const QString indices[] = {QStringLiteral("Codigo"), QStringLiteral("Fecha;Codigo"),
                               tipo.Parte + QStringLiteral(";Codigo"),
                               QStringLiteral("FeLiq;Codigo")};
    t.SetIndexFieldNames(indices[qBound(0, o.orden, 3)]);
    t.Open();
    // An empty filter reads every settlement. Ejecuta does not let that happen for the list, and
    // for the form it passes a filter on a single code.
    if (!o.filtro.isEmpty()) {
        t.SetFilter(o.filtro);
        t.SetFiltered(true);
    }
    const db::Params ninguno;
    for (t.First(); !t.Eof(); t.Next()) {
        auto f = [&](const char *c) { return t.FieldByName(QString::fromLatin1(c)); };
        const int liq = f("Codigo").AsInteger();
        // The amounts are taken as stored in the header, not recomputed from the rows, so the
        // paper shows what the last calculation left there. Liquidar, Total and Saldo are derived
        // from them through this structure, so it must be complete before they are called.
        TotalesLiquidacion tl;
        tl.CTot = f("CTot").AsMoney();
        tl.CCom = f("CCom").AsMoney();
        tl.CIr = f("CIr").AsMoney();
        tl.ATot = f("ATot").AsMoney();
        tl.STot = f("STot").AsMoney();
        // The column holding the discount has the same name as the kind's table, "Anticipo" or
        // "Entrega"; from here on both travel as Anticipo in the report.
        tl.Descuento = t.FieldByName(tipo.Descuento).AsMoney();
        // The Cobrado column is read just for the kinds that declare it; for the others the amount
        // keeps its default, and the form leaves out its line.
        if (tipo.CobradoBanco)
            tl.Cobrado = f("Cobrado").AsMoney();
        tl.SalPdt = f("SalPdt").AsMoney();
        tl.Importe = f("Importe").AsMoney();
        // What is left of the collected premiums before cancellations, claims and discounts: 1000
        // collected, 150 commission and 30 withheld give 880.
        const Money liqCob = SumaEnMoneda(RestaEnMoneda(tl.CTot, tl.CCom), tl.CIr);
        const int parte = f(tipo.Parte.toLatin1().constData()).AsInteger();
        // The party's name and its agency key or tax number.
        const db::ResultSet cia =
            b.select(QStringLiteral("SELECT %1, %3 FROM %2 WHERE Codigo = :c")
                         .arg(tipo.NombreParte, tipo.TablaParte,
                              dec.nifParte ? QStringLiteral("Nif") : QStringLiteral("Agencia")),
                     {{QStringLiteral(":c"), parte}});
        // One query column serves as agency key or as tax number; it goes into CodAge or Nif below
        // and the other stays empty. A party that no longer exists leaves both it and the name
        // blank, and the settlement is still printed.
        const QString clave = cia.rows.isEmpty() ? QString() : cia.rows.first().value(1).toString();
        const QString pago = b.scalar(QStringLiteral("SELECT Forma FROM Pago WHERE Codigo = :c"),
                                      {{QStringLiteral(":c"), f("Pago").AsInteger()}})
                                 .toString();
        QVariantList fila{liq,
                          parte,
                          fecha(f("Fecha").AsDate()),
                          cia.rows.isEmpty() ? QString() : cia.rows.first().value(0).toString(),
                          dec.nifParte ? QString() : clave,
                          dec.nifParte ? clave : QString(),
                          f("Sit").AsString(),
                          fecha(f("FeLiq").AsDate()),
                          f("NC").AsInteger(),
                          f("NA").AsInteger(),
                          f("NS").AsInteger(),
                          pago};
        // The order of kImportesLiq, each amount followed by its countervalue. Swapping two here
        // would print them under each other's captions without an error.
        for (const Money m :
             {tl.CTot, tl.CCom, tl.CIr, tl.ATot, tl.STot, tl.Descuento, tl.Liquidar(), tl.SalPdt,
              tl.Total(), tl.Importe, tl.Saldo(), liqCob, tl.Cobrado})
            fila << importe(m) << contravalor(m);
        Liq.addRow(fila);
        // These totals run over the filtered settlements and feed the summary of the list. Total
        // has no sum of its own: the summary gives the amounts to settle and the pending balances
        // on separate lines.
        NC += f("NC").AsInteger();
        NA += f("NA").AsInteger();
        NS += f("NS").AsInteger();
        CTot = SumaEnMoneda(CTot, tl.CTot);
        CCom = SumaEnMoneda(CCom, tl.CCom);
        CIr = SumaEnMoneda(CIr, tl.CIr);
        LiqCob = SumaEnMoneda(LiqCob, liqCob);
        ATot = SumaEnMoneda(ATot, tl.ATot);
        STot = SumaEnMoneda(STot, tl.STot);
        Anticipo = SumaEnMoneda(Anticipo, tl.Descuento);
        Liquidar = SumaEnMoneda(Liquidar, tl.Liquidar());
        SalPdt = SumaEnMoneda(SalPdt, tl.SalPdt);
        Importe = SumaEnMoneda(Importe, tl.Importe);
        Saldo = SumaEnMoneda(Saldo, tl.Saldo());

        const db::Params p{{QStringLiteral(":l"), liq}};
        // The amounts come from the settlement's own row, while dates, marks, insurer, sub-agent
        // and collector come from the receipt as it is now. The outer joins keep a row whose
        // receipt or client was deleted: its dates print blank and both collection flags read as
        // false.
        for (const auto &r :
             b.select(QStringLiteral("SELECT l.Recibo, l.RecCia, c.Cliente, l.Pol, r.Efecto, "
                                     "r.Vto, r.CobCia, r.CobBan, l.Total, l.Com, l.Ir, r.Compania, "
                                     "r.SubAgente, r.Cobrador FROM %1 l LEFT JOIN Recibo r ON "
                                     "r.Codigo = l.Recibo LEFT "
                                     "JOIN Cliente c ON c.Codigo = l.Tomador WHERE l.Liq = :l "
                                     "ORDER BY l.Pol, l.Codigo")
                          .arg(tipo.Cobrados),
                      p)
                 .rows) {
            const bool cc = r.value(6).toBool(), cb = r.value(7).toBool();
            const Money total = dinero(r.value(8)), com = dinero(r.value(9)),
                        ir = dinero(r.value(10));
            // The kind's own function decides the net; the settlement's party goes last so that it
            // can be compared with the receipt's sub-agent and collector.
            const Money liquido = dec.liquido(total, com, ir, cc, cb, r.value(12).toInt(),
                                              r.value(13).toInt(), parte);
            // CC stands for a set CobCia and CB for a set CobBan; a receipt with both prints "CC
            // CB", and one with neither prints nothing.
            QStringList marcas;
            if (cc)
                marcas << QStringLiteral("CC");
            if (cb)
                marcas << QStringLiteral("CB");
            Co.addRow({liq, r.value(0).toInt(), r.value(1).toString(), r.value(2).toString(),
                       r.value(3).toString(), fecha(r.value(4)), fecha(r.value(5)),
                       marcas.join(QLatin1Char(' ')), importe(total), importe(com), importe(ir),
                       importe(liquido), r.value(11).toInt()});
        }
        // Cancelled receipts carry just their total, with no commission or net. The client comes
        // after the dates here, unlike in the collected rows, as the column list of An has it.
        for (const auto &r :
             b.select(QStringLiteral("SELECT l.Recibo, l.RecCia, l.Pol, r.Efecto, r.Vto, "
                                     "c.Cliente, l.Total, r.Compania FROM %1 l LEFT JOIN Recibo r "
                                     "ON r.Codigo = l.Recibo LEFT JOIN Cliente c ON c.Codigo = "
                                     "l.Tomador WHERE l.Liq = :l ORDER BY l.Pol, l.Codigo")
                          .arg(tipo.Anulados),
                      p)
                 .rows)
            An.addRow({liq, r.value(0).toInt(), r.value(1).toString(), r.value(2).toString(),
                       fecha(r.value(3)), fecha(r.value(4)), r.value(5).toString(),
                       importe(dinero(r.value(6))), r.value(7).toInt()});
        // The concept and the amount are read from the claim payment, not from the settlement's
        // row, so a payment edited after the totals were stored shows its new amount beside the
        // old STot. The last column gives the stored number with three decimals and a comma, 12.5
        // as "12,500"; it is filled for each kind but laid out just where importeDecimal asks for
        // it.
        for (const auto &r :
             b.select(QStringLiteral("SELECT l.Siniestro, l.SinCia, l.Pol, s.FecSin, c.Cliente, "
                                     "sp.Concepto, sp.Importe FROM %1 l LEFT JOIN SinPag sp "
                                     "ON sp.Codigo = l.Pago LEFT JOIN Siniestr s ON s.Codigo = "
                                     "l.Siniestro LEFT JOIN Cliente c ON c.Codigo = l.Tomador "
                                     "WHERE l.Liq = :l ORDER BY l.Pol, l.Codigo")
                          .arg(tipo.Siniestros),
                      p)
                 .rows)
            Rb.addRow({liq, r.value(0).toInt(), r.value(1).toString(), r.value(2).toString(),
                       fecha(r.value(3)), r.value(4).toString(), r.value(5).toString(),
                       importe(dinero(r.value(6))),
                       QString::number(r.value(6).toDouble(), 'f', 3)
                           .replace(QLatin1Char('.'), QLatin1Char(','))});
        // A discount has no separate row table: the advance itself carries the number of the
        // settlement that holds it. The client column and its join are inserted together or not at
        // all, since the column would be unknown without the join.
        for (const auto &r :
             b.select(QStringLiteral("SELECT e.Codigo, e.Fecha, e.Recibo, "
                                     "e.Concepto, e.Importe%2 FROM %1 e%3 WHERE "
                                     "e.Liq = :l ORDER BY e.Codigo")
                          .arg(tipo.Descuento,
                               dec.clienteDescuentos ? QStringLiteral(", c.Cliente") : QString(),
                               dec.clienteDescuentos ? QStringLiteral(" LEFT JOIN Cliente c ON "
                                                                      "c.Codigo = e.Cliente")
                                                     : QString()),
                      p)
                 .rows)
            Ant.addRow({liq, r.value(0).toInt(), fecha(r.value(1)), r.value(2).toInt(),
                        r.value(3).toString(), importe(dinero(r.value(4))), r.value(5).toString()});
        // The lines are read whatever their situation, while the header's Importe holds the
        // realised ones. With one realised line of 300 and a pending one of 200, the section lists
        // both and the total of payments says 300.
        for (const auto &r : b.select(QStringLiteral("SELECT Fecha, Concepto, Importe FROM "
                                                     "%1 WHERE Liq = :l ORDER BY Codigo")
                                          .arg(tipo.Lineas),
                                      p)
                                 .rows)
            Te.addRow({liq, fecha(r.value(0)), r.value(1).toString(), importe(dinero(r.value(2)))});
    }
    // Ties the five detail sources to the master by the settlement number, so each settlement
    // prints its own rows. This is why every detail row starts with liq.
    for (report::MemoryRowSource *d : {&Co, &An, &Rb, &Ant, &Te})
        d->linkToMaster(&Liq, QStringLiteral("Codigo"), QStringLiteral("Liq"));
}

// ---------------------------------------------------------------------------------------

namespace {

// One printed column, used for both its heading and its value so that they stay aligned. The texts
// are bare pointers: a caption taken from a QByteArray needs that array alive until the bands are
// built.
struct Col
{
    double x, w;
    const char *titulo, *campo;
    bool derecha;
};

// A section of the printed settlement: title and headings, one line per row, a closing
// rule; nothing when the settlement has no rows of it.
report::Band &seccion(report::Report &r, report::Band &master, report::RowSource *filas,
                      const char *titulo, const QList<Col> &cols, const QString &nombre,
                      double alto = 5)
{
    // The three bands take their names from the suffix, as in SubDetailCo, HeaderCo and FooterCo.
    // The detail band is returned so that the caller can add fields on a second line, when the
    // height leaves room for one, and switch the section on or off.
    report::Band &d = r.addSubDetail(master, filas, alto, QStringLiteral("SubDetail") + nombre);
    report::Band &h = d.addHeader(13, QStringLiteral("Header") + nombre);
    h.label(0, 1, 100, 6, QString::fromUtf8(titulo)).bold().size(10);
    for (const Col &c : cols) {
        auto &t = h.label(c.x, 7.5, c.w, 5, QString::fromUtf8(c.titulo)).bold();
        auto &f = d.field(c.x, 0, c.w, 5, QString::fromLatin1(c.campo));
        if (c.derecha) {
            t.right();
            f.right();
        }
    }
    h.hline(0, 12.5, 190);
    report::Band &pie = d.addFooter(3, QStringLiteral("Footer") + nombre);
    pie.hline(0, 1, 190);
    return d;
}

} // namespace

// The printed form of a settlement: its heading, the totals on the left, the payment method and
// signature boxes on the right, then the sections. The data is loaded in the initializer list, so
// the master source is already filled when it is set as the data set.
TQRLiqFic::TQRLiqFic(const DeclaracionInformeLiq &dec, const OpcionesInformeLiq &o)
    : m_datos(dec, o)
{
    name = dec.fic;
    title = dec.tituloFic;
    description = QStringList{QStringLiteral("Formulario")};
    printIfEmpty = false;
    setDataSet(&m_datos.Liq);
    CabeceraInformeCia(*this, QStringLiteral("Liquidación"));

    report::Band &d = addBand(BandType::Detail, dec.altoFicha, QStringLiteral("DetailBand"));
    // Each settlement starts on a page of its own, should the filter bring more than one.
    d.forceNewPage = true;
    // A small caption with its value right under it. The texts are converted at once, so the
    // temporary arrays passed as captions need to live no longer than the call.
    auto par = [&](double x, double w, const char *titulo, const char *campo) {
        d.label(x, 0, w, 4, QString::fromUtf8(titulo)).size(7).bold();
        d.field(x, 4, w, 5, QString::fromLatin1(campo)).framed(false, true, false, false);
    };
    par(0, 20, dec.numero.toUtf8().constData(), "Codigo");
    par(22, 24, "Fecha", "Fecha");
    const QByteArray parte =
        (dec.tituloParteFic.isEmpty() ? dec.parte : dec.tituloParteFic).toUtf8();
    // Both layouts take the width from 48 to 160, which leaves the settling date at 162 in the
    // same place for each kind.
    if (dec.nifParte) {
        par(48, 60, parte.constData(), "lCia");
        par(110, 24, "NIF", "Nif");
        par(136, 24, "Clave", "Parte");
    } else {
        par(48, 80, parte.constData(), "lCia");
        par(130, 30, "Clave agencia", "CodAge");
    }
    par(162, 28, "F. liquidación", "FeLiq");
    // One line of the totals column. A null cuenta prints no number of items, and a null titulo
    // takes the declaration's caption for the pending balances.
    struct Linea
    {
        const char *titulo, *cuenta, *importe;
    };
    // An insurer's paper captions the amount before the pending balances "Total" and the
    // one after them "Liquidar".
    const QByteArray descuentos = dec.descuentos.toUtf8();
    const bool ventana = dec.totalesComoVentana;
    QList<Linea> lineas{
        {"Cobrados", "NC", "CTot"},      {"Comisiones", nullptr, "CCom"},
        {"Retenciones", nullptr, "CIr"}, {"Anulados", "NA", "ATot"},
        {"Siniestros", "NS", "STot"},    {descuentos.constData(), nullptr, "Anticipo"}};
    if (dec.tipo->CobradoBanco)
        lineas << Linea{"Cobrado banco", nullptr, "Cobrado"};
    // The amounts and their order stay the same and just two captions trade places. With 880 to
    // settle and 20 pending, the window's wording prints "Liquidar" 880 and "Total" 900, while the
    // other wording prints "Total" 880 and "Liquidar" 900.
    lineas << Linea{ventana ? "Liquidar" : "Total", nullptr, "Liquidar"}
           << Linea{nullptr, nullptr, "SalPdt"}
           << Linea{ventana ? "Total" : "Liquidar", nullptr, "Total"}
           << Linea{"Pagos", nullptr, "Importe"} << Linea{"Saldo", nullptr, "Saldo"};
    double y = 13;
    for (const Linea &l : lineas) {
        const QByteArray tit = l.titulo ? QByteArray(l.titulo) : dec.saldoPdt.toUtf8();
        // Bold follows the printed caption, not the field, so the emphasis moves with "Liquidar"
        // when the captions are exchanged. Rewording a caption above would also lose its bold
        // here.
        const bool fuerte = tit == "Liquidar" || (!ventana && tit == "Saldo");
        auto &t = d.label(0, y, 40, 5, QString::fromUtf8(tit));
        if (l.cuenta)
            d.field(40, y, 15, 5, QString::fromLatin1(l.cuenta)).right();
        auto &v = d.field(57, y, 33, 5, QString::fromLatin1(l.importe)).right();
        if (fuerte) {
            t.bold();
            v.bold();
        }
        y += 5.3;
    }
    d.label(100, 13, 30, 5, QStringLiteral("Forma de pago")).bold();
    d.field(130, 13, 60, 5, QStringLiteral("lPag"));
    auto firma = [&](double x, const QString &quien) {
        d.box(x, 22, 43, 38);
        d.label(x + 2, 23, 39, 5, quien).bold();
        d.label(x + 2, 53, 39, 5, QStringLiteral("Fdo:"));
    };
    firma(100, dec.firmaMediador);
    firma(147, dec.firmaParte.isEmpty() ? dec.parte : dec.firmaParte);

    // Kept as a function because the place of the section depends on when it is created: before
    // the collected receipts for the kinds that want payments first, after the discounts for the
    // rest. It must run exactly once.
    auto pagos = [&] {
        return &seccion(*this, d, &m_datos.Te, "Pagos",
                        {{0, 20, "Fecha", "Fecha", false},
                         {22, 120, "Concepto", "Concepto", false},
                         {170, 20, "Importe", "Importe", true}},
                        QStringLiteral("Te"));
    };
    report::Band *te = dec.pagosPrimero ? pagos() : nullptr;

    // The height of 9.5 leaves a second line under the columns, which the fields added below use
    // for the client, the insurer and the collection marks.
    report::Band &co =
        seccion(*this, d, &m_datos.Co, "Cobrados",
                {{0, 18, dec.companiaRecibo ? "Nº Rec." : "Nº Recibo", "Recibo", true},
                 {20, 28, "Nº Rbo. Cía.", "RecCia", false},
                 {50, 26, "Nº Póliza", "Pol", false},
                 {78, 18, "Efecto", "Efecto", false},
                 {97, 18, "Vto.", "Vto", false},
                 {116, 20, "Total Recibo", "Total", true},
                 {137, 17, "Comisión", "Com", true},
                 {155, 15, "Retenc.", "Ir", true},
                 {171, 19, "Liquidar", "Liquido", true}},
                QStringLiteral("Co"), 9.5);
    co.field(20, 4.5, 56, 4.5, QStringLiteral("Tom")).size(7);
    // A provider's receipts are of several insurers: each one's under its row.
    if (dec.companiaRecibo)
        co.field(0, 4.5, 18, 4.5, QStringLiteral("Compania")).size(7).italic().right();
    co.field(78, 4.5, 37, 4.5, QStringLiteral("Marcas")).size(7).bold();
    report::Band &an = seccion(*this, d, &m_datos.An, "Anulados",
                               {{0, 18, "Nº Recibo", "Recibo", true},
                                {20, 28, "Nº Rbo. Cía.", "RecCia", false},
                                {50, 26, "Nº Póliza", "Pol", false},
                                {78, 18, "Efecto", "Efecto", false},
                                {97, 18, "Vto.", "Vto", false},
                                {116, 52, "Tomador", "Tom", false},
                                {170, 20, "Total Recibo", "Total", true}},
                               QStringLiteral("An"), dec.companiaRecibo ? 9.5 : 5);
    // The second line exists just when the height above was set to 9.5 by this same flag; the two
    // conditions must stay equal. The claims section below pairs importeDecimal with its height in
    // the same way.
    if (dec.companiaRecibo)
        an.field(50, 4.5, 26, 4.5, QStringLiteral("Compania")).size(7).italic();
    report::Band &rb = seccion(*this, d, &m_datos.Rb, "Siniestros",
                               {{0, 16, "Nº Sntro.", "Siniestro", true},
                                {18, 26, "Nº Sntro. Cía.", "SinCia", false},
                                {46, 24, "Nº Póliza", "Pol", false},
                                {72, 18, "F. Sntro.", "FecSin", false},
                                {92, 38, "Tomador", "Tom", false},
                                {132, 38, "Concepto", "Concepto", false},
                                {170, 20, "Importe", "Importe", true}},
                               QStringLiteral("Rb"), dec.importeDecimal ? 9.5 : 5);
    if (dec.importeDecimal)
        rb.field(170, 4.5, 20, 4.5, QStringLiteral("ImporteDec")).size(7).right();
    // With a client column the concept narrows from 100 to 56 to make room for it. The field lCli
    // is filled by TDCL under this same flag.
    report::Band &ant = dec.clienteDescuentos
                            ? seccion(*this, d, &m_datos.Ant, descuentos.constData(),
                                      {{0, 16, "Nº Entr.", "Codigo", true},
                                       {18, 20, "Fecha", "Fecha", false},
                                       {40, 18, "Nº Recibo", "Recibo", true},
                                       {60, 50, "Cliente", "lCli", false},
                                       {112, 56, "Concepto", "Concepto", false},
                                       {170, 20, "Importe", "Importe", true}},
                                      QStringLiteral("Ant"))
                            : seccion(*this, d, &m_datos.Ant, descuentos.constData(),
                                      {{0, 16, "Nº Antic.", "Codigo", true},
                                       {18, 20, "Fecha", "Fecha", false},
                                       {40, 18, "Recibo Nº", "Recibo", true},
                                       {62, 100, "Concepto", "Concepto", false},
                                       {170, 20, "Importe", "Importe", true}},
                                      QStringLiteral("Ant"));
    // A null pointer means that the payments were not placed first, so they are created now, as
    // the last section.
    if (!te)
        te = pagos();
    // The detail box governs receipts and claims, and the discounts too unless the kind keeps them
    // always; payments have their own box. The totals in the heading do not depend on any of this.
    for (report::Band *b : {&co, &an, &rb})
        b->enabled = o.detalle;
    ant.enabled = o.detalle || dec.descuentosSiempre;
    te->enabled = o.pagos;

    report::Band &pf = addBand(BandType::PageFooter, 6, QStringLiteral("PageFooterBand"));
    pf.hline(0, 0.5, 190);
    pf.label(0, 1.5, 190, 4, lineaLegal()).size(7).center();
}

// The list of the filtered settlements: a line for each, with optional lines under it, and the
// grand totals at the end. The summary is written as fixed labels, which works because TDCL has
// finished adding when this body starts.
TQRLiqLis::TQRLiqLis(const DeclaracionInformeLiq &dec, const OpcionesInformeLiq &o)
    : m_datos(dec, o)
{
    name = dec.lis;
    title = dec.tituloLis;
    description = QStringList{QStringLiteral("Listado")};
    // Set before bodyWidth() is asked, since the rules and the date and page number are placed
    // from that width and the columns reach 277.
    page.orientation = QPageLayout::Landscape;
    printIfEmpty = false;
    setDataSet(&m_datos.Liq);
    const double ancho = page.bodyWidth();

    report::Band &ph = addBand(BandType::PageHeader, 38, QStringLiteral("PageHeaderBand"));
    MembreteInforme(*this, ph);
    ph.hline(0, 17, ancho);
    ph.label(0, 19, 140, 7, dec.cabeceraLis).named(QStringLiteral("QRLabelTitulo")).bold().size(12);
    ph.sysData(ancho - 90, 20, 40, 4, SysDataKind::Date).prefix(QStringLiteral("Fecha: "));
    ph.sysData(ancho - 50, 20, 50, 4, SysDataKind::PageNumberOfCount)
        .prefix(QStringLiteral("Página: "))
        .right();
    // Held in a local because the column table keeps just a pointer to its bytes.
    const QByteArray parte = dec.parte.toUtf8();
    // From left to right the amounts read as a sum: 880 to settle plus 20 pending gives a total of
    // 900, and 500 paid leaves a balance of 400.
    const Col cols[] = {
        {0, 16, "Nº Liq.", "Codigo", true},         {18, 20, "Fecha", "Fecha", false},
        {40, 70, parte.constData(), "lCia", false}, {112, 8, "Sit.", "Sit", false},
        {122, 20, "F. Liq.", "FeLiq", false},       {144, 26, "Tot. Liq.", "Liquidar", true},
        {172, 24, "Saldo Pdte.", "SalPdt", true},   {198, 26, "Total", "Total", true},
        {226, 24, "Pagos", "Importe", true},        {252, 25, "Saldo", "Saldo", true}};
    report::Band &d = addBand(BandType::Detail, 5, QStringLiteral("DetailBand"));
    for (const Col &c : cols) {
        auto &t = ph.label(c.x, 31, c.w, 5, QString::fromUtf8(c.titulo)).bold();
        auto &f = d.field(c.x, 0, c.w, 5, QString::fromLatin1(c.campo));
        if (c.derecha) {
            t.right();
            f.right();
        }
    }
    ph.hline(0, 36.5, ancho);
    // The party's code and the amounts in the other currency, in italics.
    if (dec.contravalores) {
        report::Band &cv = d.addChild(4.5, QStringLiteral("ChildBandContravalor"));
        cv.field(0, 0, 16, 4.5, QStringLiteral("Parte")).size(7).italic().right();
        // Right-aligned columns are the amounts, which have a "c" twin, except the settlement
        // number: it is right-aligned too but has no cCodigo column.
        for (const Col &c : cols)
            if (c.derecha && QByteArray(c.campo) != "Codigo")
                cv.field(c.x, 0, c.w, 4.5, QLatin1Char('c') + QString::fromLatin1(c.campo))
                    .size(7)
                    .italic()
                    .right();
    }
    // The second line breaks down the amount to settle. The sub-agent list prints it even with the
    // detail box unticked. With countervalues it is 4 higher, for a third row of figures at 8.5.
    if (o.detalle || dec.segundaLineaSiempre) {
        report::Band &seg =
            d.addChild(dec.contravalores ? 14 : 10, QStringLiteral("ChildBandDetalle"));
        const QByteArray descuentos = dec.descuentos.toUtf8();
        const Col det[] = {{40, 26, "Cobrado", "CTot", true},
                           {68, 24, "Comisión", "CCom", true},
                           {94, 24, "Retenciones", "CIr", true},
                           {120, 28, "Líquido Cobrado", "LiqCob", true},
                           {150, 24, "Anulados", "ATot", true},
                           {176, 26, "Pagos Sntros.", "STot", true},
                           {204, 24, descuentos.constData(), "Anticipo", true}};
        for (const Col &c : det) {
            auto &t = seg.label(c.x, 0, c.w, 4, QString::fromUtf8(c.titulo)).size(7).right();
            seg.field(c.x, 4, c.w, 5, QString::fromLatin1(c.campo)).size(7).right();
            if (dec.contravalores || dec.segundaLineaSiempre)
                t.bold().italic();
            if (dec.contravalores) {
                seg.field(c.x, 8.5, c.w, 4.5, QLatin1Char('c') + QString::fromLatin1(c.campo))
                    .size(7)
                    .italic()
                    .right();
            }
        }
        seg.hline(0, dec.contravalores ? 13.5 : 9.5, ancho);
    }

    // Eleven lines from 3 in steps of 5.5 end at 3 + 10 × 5.5 + 5 = 63, within the height of 70;
    // each further total takes 5.5 more.
    report::Band &s = addBand(BandType::Summary, 70, QStringLiteral("SummaryBand"));
    s.hline(0, 1, ancho);
    // The flag, not the number, decides whether a count is printed, so no cancelled receipts still
    // shows 0 while commissions show no count.
    struct Suma
    {
        const char *titulo;
        int n;
        Money importe;
        bool cuenta;
    };
    const TDCL &t = m_datos;
    const QByteArray descuentos = dec.descuentos.toUtf8();
    // "Total" here is the sum of the amounts to settle, before pending balances, unlike the column
    // of the same caption above, which includes them.
    const Suma sumas[] = {{"Cobrados", t.NC, t.CTot, true},
                          {"Comisiones", 0, t.CCom, false},
                          {"Retenciones", 0, t.CIr, false},
                          {"Líquido cobrado", 0, t.LiqCob, false},
                          {"Anulados", t.NA, t.ATot, true},
                          {"Pagos siniestros", t.NS, t.STot, true},
                          {descuentos.constData(), 0, t.Anticipo, false},
                          {"Total", 0, t.Liquidar, false},
                          {"Saldo pendiente", 0, t.SalPdt, false},
                          {"Pagado", 0, t.Importe, false},
                          {"Saldo", 0, t.Saldo, false}};
    double y = 3;
    for (const Suma &x : sumas) {
        s.label(144, y, 40, 5, QString::fromUtf8(x.titulo)).bold();
        if (x.cuenta)
            s.label(184, y, 16, 5, QString::number(x.n)).right();
        s.label(202, y, 36, 5, FormateaImporte(x.importe)).right();
        if (dec.contravalores)
            s.label(240, y, 37, 5, contravalor(x.importe)).italic().right();
        y += 5.5;
    }

    report::Band &pf = addBand(BandType::PageFooter, 6, QStringLiteral("PageFooterBand"));
    pf.hline(0, 0.5, ancho);
    // The criteria arrive empty when their box is unticked, so the label is placed in either case
    // and just shows nothing.
    pf.label(0, 1.5, 170, 4, o.criterios).named(QStringLiteral("QRLabelCriterios")).size(7);
    pf.label(172, 1.5, ancho - 172, 4, o.comentario)
        .named(QStringLiteral("QRLabelComentario"))
        .size(7)
        .right();
}

// ---------------------------------------------------------------------------------------

TFormLiqImprimir::TFormLiqImprimir(const DeclaracionInformeLiq &dec, int codigo,
                                   TFormLiquidacion *ventana, QWidget *owner)
    : QDialog(owner), m_decl(dec), m_codigo(codigo), m_ventana(ventana)
{
    // Builds the dialog over one settlement and, for the list, the window whose filter it will
    // use. Both options for detail and the criteria start ticked, and the form is preselected, so
    // accepting at once prints the current settlement in full.
    setObjectName(dec.dialogo);
    setWindowTitle(dec.tituloDialogo);
    auto *v = new QVBoxLayout(this);
    auto *arriba = new QHBoxLayout;
    auto *gi = new QGroupBox(QStringLiteral("I&nformes"), this);
    (new QVBoxLayout(gi))->addWidget(ListInformes = new QListWidget(gi));
    // Ejecuta tells the list by row 1, so the order of these two matters.
    ListInformes->addItems({QStringLiteral("Formulario"), QStringLiteral("Listado")});
    ListInformes->setCurrentRow(0);
    auto *go = new QGroupBox(QStringLiteral("&Ordenar por"), this);
    (new QVBoxLayout(go))->addWidget(ListOrden = new QListWidget(go));
    // The row number goes straight to TDCL as the order, so these entries must keep the sequence
    // of its index list.
    ListOrden->addItems({QStringLiteral("Nº Liquidación"), QStringLiteral("Fecha"),
                         dec.ordenParte.isEmpty() ? dec.parte : dec.ordenParte,
                         QStringLiteral("Fecha liquidación")});
    ListOrden->setCurrentRow(0);
    for (QListWidget *l : {ListInformes, ListOrden})
        l->setMaximumHeight(90);
    arriba->addWidget(gi);
    arriba->addWidget(go);
    v->addLayout(arriba);
    auto *op = new QGroupBox(QStringLiteral("Opciones"), this);
    auto *fo = new QFormLayout(op);
    fo->addRow(CheckDetalle = new QCheckBox(QStringLiteral("Detalle liquidación"), op));
    fo->addRow(CheckPagos = new QCheckBox(QStringLiteral("Detalle pagos"), op));
    CheckDetalle->setChecked(true);
    CheckPagos->setChecked(true);
    fo->addRow(QStringLiteral("Comentario"), EditComentario = new QLineEdit(op));
    fo->addRow(CheckCriterios = new QCheckBox(QStringLiteral("Mostrar criterios"), op));
    CheckCriterios->setChecked(true);
    fo->addRow(QStringLiteral("Impresora"), ComboDestino = new QComboBox(op));
    RellenaDestinos(ComboDestino);
    v->addWidget(op);
    auto *b = new QHBoxLayout;
    b->addWidget(BitBtnCerrar = new QPushButton(QStringLiteral("&Cerrar"), this));
    b->addStretch();
    b->addWidget(BitBtnImprimir = new QPushButton(QStringLiteral("&Impr."), this));
    b->addWidget(BitBtnAyuda = new QPushButton(QStringLiteral("A&yud."), this));
    b->addWidget(BitBtnPrev = new QPushButton(QStringLiteral("Pre&v."), this));
    v->addLayout(b);
    PideArchivoPdf = PideArchivoPdfDialogo;
    connect(BitBtnCerrar, &QPushButton::clicked, this, &QDialog::reject);
    // The dialog closes when Ejecuta answers true. A refusal, such as a list without a filter,
    // leaves it open with its options; the preview leaves it open in either case.
    connect(BitBtnImprimir, &QPushButton::clicked, this, [this] {
        if (ui::guarded(this, [this] {
                if (Ejecuta(false))
                    accept();
            }))
            return;
    });
    connect(BitBtnPrev, &QPushButton::clicked, this,
            [this] { ui::guarded(this, [this] { Ejecuta(true); }); });
    if (dec.pistas) {
        BitBtnCerrar->setToolTip(QStringLiteral("Cerrar"));
        BitBtnImprimir->setToolTip(QStringLiteral("Imprimir"));
        BitBtnAyuda->setToolTip(QStringLiteral("Ayuda"));
        BitBtnPrev->setToolTip(QStringLiteral("Previsualizar"));
    }
    if (!dec.ayuda.isEmpty())
        connect(BitBtnAyuda, &QPushButton::clicked, this,
                [this] { AbreAyuda(this, m_decl.ayuda); });
}

// Collects the options, builds the chosen report and sends it to the preview or the printer.
// Answers false without building anything when the list has no filter to work on, and otherwise
// what ImprimeInforme answers.
bool TFormLiqImprimir::Ejecuta(bool previsualizar)
{
    const bool listado = ListInformes->currentRow() == 1;
    OpcionesInformeLiq o;
    if (listado) {
        // The list covers what the window has filtered, so it needs both a window and an active
        // filter; without this check an empty filter would load every settlement with its details.
        if (!m_ventana || m_ventana->FiltroLista().isEmpty()) {
            ui::error(QStringLiteral(
                          "Imposible continuar. Active un filtro desde lista de liquidaciones."),
                      this);
            return false;
        }
        o.filtro = m_ventana->FiltroLista();
        // The criteria line is always printed when asked for; unticked, it is left out.
        if (CheckCriterios->isChecked())
            o.criterios = m_ventana->CriteriosFiltro();
    } else {
        // The form ignores the window's filter and takes the settlement the dialog was opened
        // with.
        o.filtro = QStringLiteral("Codigo=%1").arg(m_codigo);
    }
    // A list widget without a current row answers -1, which becomes the order by number.
    o.orden = qMax(0, ListOrden->currentRow());
    o.detalle = CheckDetalle->isChecked();
    o.pagos = CheckPagos->isChecked();
    o.comentario = EditComentario->text();

    // Declared outside the block so that the report outlives the hourglass and the progress, which
    // end before the printing or the preview starts. The slow part is the construction, because
    // that is where the data is read.
    std::unique_ptr<report::Report> r;
    {
        ui::HourglassGuard reloj;
        const ProgresoPaso med(this, 1, QStringLiteral("Preparando informe"));
        if (listado)
            r = std::make_unique<TQRLiqLis>(m_decl, o);
        else
            r = std::make_unique<TQRLiqFic>(m_decl, o);
    }
    return ImprimeInforme(this, *r, previsualizar, ComboDestino, PideArchivoPdf, [] {});
}

// The window serves both as the source of the filter and as the parent of the dialog. The dialog
// lives on the stack, so the call lasts as long as the modal run; the two functions below do the
// same for their kinds.
void ImprimeLiqCompania(int codigo, TFormLiquidacion *ventana)
{
    TFormCiaLiqImprimir d(codigo, ventana, ventana);
    ui::EjecutaModal(d);
}

void ImprimeLiqProveedor(int codigo, TFormLiquidacion *ventana)
{
    TFormProLiqImprimir d(codigo, ventana, ventana);
    ui::EjecutaModal(d);
}

void ImprimeLiqSubagente(int codigo, TFormLiquidacion *ventana)
{
    TFormSubLiqImprimir d(codigo, ventana, ventana);
    ui::EjecutaModal(d);
}
