/*
 * Prints receipts, either one to a page with all their details or as a list of two lines each.
 * Both reports own a data module whose query joins a receipt to the names of everything it refers
 * to, and whose calculated fields add what the tables do not hold: the balance, the net
 * commissions, what each side has to settle, the bank account and the joined address. The
 * settlement is worked out by one function on plain amounts, which takes the mediator's code as an
 * argument and so needs no database.
 */
#include "receipts/QRRec.h"

#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Moneda.h"
#include "core/Piezas.h"
#include "reference/QRCia.h"

using report::BandType;

namespace {

// Left joins keep a receipt whose policy, client or other reference is missing, with those columns
// null. Subagent is joined twice, as sub-agent and as collector. The aliases keep apart equal
// names: lPosT is the client's postcode, lPos the policy's and plain Postal that of the insured
// risk.
const QString kRecibo = QStringLiteral(
    "SELECT rec.*, tom.Cliente AS lTom, tom.Nif AS lNifT, tom.Telefono1 AS lTl1T, "
    "tom.Telefono2 AS lTl2T, tom.Fax AS lFaxT, tom.Via AS lViaT, tom.Direccion AS lDireccionT, "
    "tom.Postal AS lPosT, pobt.Poblacion AS lPobT, prvt.Provincia AS lPrvT, cia.Compania AS "
    "lCia, pro.Proveedor AS lPro, ram.Ramo AS lRam, sub.Subagente AS lSub, cob.Subagente AS "
    "lCob, mot.Motivo AS lMot, pol.Poliza AS lPol, pol.Postal AS lPos, pol.IDPatrimonio, "
    "pol.Entidad AS PolEntidad, pol.Sucursal AS PolSucursal, pol.Control AS PolControl, "
    "pol.Cuenta AS PolCuenta, pat.Patrimonio, pat.MatRef, pat.Via, pat.Direccion, pat.Postal, "
    "pat.IDPoblacion, pat.IDProvincia, pat.IDUsoPatrimonio, patpob.Poblacion, "
    "patprv.Provincia, uso.Uso AS UsoPatrimonio\n"
    "FROM Recibo rec\n"
    "LEFT JOIN Cliente tom ON tom.Codigo = rec.Tomador\n"
    "LEFT JOIN Poblacio pobt ON pobt.Codigo = tom.Poblacion\n"
    "LEFT JOIN Provinci prvt ON prvt.Codigo = tom.Provincia\n"
    "LEFT JOIN Compania cia ON cia.Codigo = rec.Compania\n"
    "LEFT JOIN Proveedo pro ON pro.Codigo = rec.Proveedor\n"
    "LEFT JOIN Ramo ram ON ram.Codigo = rec.Ramo\n"
    "LEFT JOIN Subagent sub ON sub.Codigo = rec.SubAgente\n"
    "LEFT JOIN Subagent cob ON cob.Codigo = rec.Cobrador\n"
    "LEFT JOIN Motivo mot ON mot.Codigo = rec.Motivo\n"
    "LEFT JOIN Poliza pol ON pol.Codigo = rec.Poliza\n"
    "LEFT JOIN Patrimo pat ON pat.IDPatrimonio = pol.IDPatrimonio\n"
    "LEFT JOIN Poblacio patpob ON patpob.Codigo = pat.IDPoblacion\n"
    "LEFT JOIN Provinci patprv ON patprv.Codigo = pat.IDProvincia\n"
    "LEFT JOIN UsoRie uso ON uso.Codigo = pat.IDUsoPatrimonio");

// A null column converts to 0.0, so a missing amount counts as zero.
Money dinero(const report::SqlRows &r, const QVariantList &f, const char *campo)
{
    return Money::fromDouble(r.valueIn(f, QString::fromLatin1(campo)).toDouble());
}

// Copies one row into plain amounts for LiquidaReciboInforme. It runs again for each calculated
// amount of a row, and reads CodigoMediador at that moment.
LiquidacionRecibo liquidacion(const report::SqlRows &r, const QVariantList &f)
{
    ImportesRecibo i;
    i.total = dinero(r, f, "Total");
    i.cobrado = dinero(r, f, "Cobrado");
    i.entrega = dinero(r, f, "Entrega");
    i.comA = dinero(r, f, "ComA");
    i.comS = dinero(r, f, "ComS");
    i.comC = dinero(r, f, "ComC");
    i.ira = dinero(r, f, "IRA");
    i.irs = dinero(r, f, "IRS");
    i.irc = dinero(r, f, "IRC");
    i.cobCia = r.valueIn(f, QStringLiteral("CobCia")).toBool();
    i.cobBan = r.valueIn(f, QStringLiteral("CobBan")).toBool();
    i.subAgente = r.valueIn(f, QStringLiteral("SubAgente")).toInt();
    i.cobrador = r.valueIn(f, QStringLiteral("Cobrador")).toInt();
    return LiquidaReciboInforme(i, CodigoMediador);
}

// A caption with its field, left-aligned unless derecha is set, as it is for amounts.
void par(report::Band &b, double x, double y, double w, const QString &titulo, const QString &campo,
         bool derecha = false)
{
    auto &f = b.captionedField(x, y, w, titulo, campo);
    if (derecha)
        f.right();
}

} // namespace

// Nets each side's commission of its withholding, then settles it against the total. Taking
// RestaEnMoneda as plain subtraction, a total of 100 with ComA 15 and IRA 3 gives a net of 12 and
// a LiqA of 88.
LiquidacionRecibo LiquidaReciboInforme(const ImportesRecibo &r, int mediador)
{
    LiquidacionRecibo l;
    // What is left to collect: a total of 300 with 100 collected and 50 paid on account leaves
    // 150.
    l.saldo = RestaEnMoneda(RestaEnMoneda(r.total, r.cobrado), r.entrega);
    l.cNetA = RestaEnMoneda(r.comA, r.ira);
    l.cNetS = RestaEnMoneda(r.comS, r.irs);
    l.cNetC = RestaEnMoneda(r.comC, r.irc);
    // When the company collects, the total does not enter the agency's settlement, and only the
    // net commission remains, with a minus sign: -12 instead of 88. Bank collection does not
    // change this side.
    l.liqA = r.cobCia ? -l.cNetA : RestaEnMoneda(r.total, l.cNetA);
    // For the sub-agent, bank collection counts like collection by the company. With a total of
    // 100 and a net of 8, LiqS is 92, or -8 in either of those cases.
    l.liqS = r.cobCia || r.cobBan ? -l.cNetS : RestaEnMoneda(r.total, l.cNetS);
    // The mediator acting as its own sub-agent has nothing to settle with itself. This must come
    // after the assignment above, which it overrides.
    if (r.subAgente == mediador)
        l.liqS = Money();
    // No collector's settlement arises when bank or company collects, or when the collector is the
    // sub-agent or the mediator. With both codes 0 they are equal, so a receipt without either
    // gives zero too.
    const bool sinCobrador =
        r.cobBan || r.cobCia || r.cobrador == r.subAgente || r.cobrador == mediador;
    l.liqC = sinCobrador ? Money() : RestaEnMoneda(r.total, l.cNetC);
    return l;
}

TDRec::TDRec()
    : Rec(DApp->Base(), kRecibo, QStringLiteral("rec.Codigo"), QStringLiteral("rec.Codigo"))
{
    // Registers one amount of the settlement as a field. The inner function captures the member
    // pointer by value, since it is called for rows long after this helper is gone.
    auto importe = [this](const char *nombre, Money LiquidacionRecibo::*m) {
        Rec.addCalculated(QString::fromLatin1(nombre),
                          [m](const report::SqlRows &r, const QVariantList &f) {
                              return QVariant((liquidacion(r, f).*m).toDouble());
                          });
    };
    importe("Saldo", &LiquidacionRecibo::saldo);
    importe("CNetA", &LiquidacionRecibo::cNetA);
    importe("CNetS", &LiquidacionRecibo::cNetS);
    importe("CNetC", &LiquidacionRecibo::cNetC);
    importe("LiqA", &LiquidacionRecibo::liqA);
    importe("LiqS", &LiquidacionRecibo::liqS);
    importe("LiqC", &LiquidacionRecibo::liqC);
    // Only a bank-collected receipt shows the policy's account.
    Rec.addCalculated(QStringLiteral("NC"), [](const report::SqlRows &r, const QVariantList &f) {
        if (!r.valueIn(f, QStringLiteral("CobBan")).toBool())
            return QVariant(QString());
        // Pads with zeros to a least width, so that entity 49, branch 1500, control 7 and account
        // "123" give "0049.1500.07.123". Longer numbers are not cut, and a null counts as 0.
        auto n = [&](const char *c, int ancho) {
            return QStringLiteral("%1").arg(r.valueIn(f, QString::fromLatin1(c)).toInt(), ancho, 10,
                                            QLatin1Char('0'));
        };
        return QVariant(n("PolEntidad", 4) + QLatin1Char('.') + n("PolSucursal", 4) +
                        QLatin1Char('.') + n("PolControl", 2) + QLatin1Char('.') +
                        r.valueIn(f, QStringLiteral("PolCuenta")).toString());
    });
    Rec.addCalculated(QStringLiteral("lDirT"), [](const report::SqlRows &r, const QVariantList &f) {
        return UneDireccion(r.valueIn(f, QStringLiteral("lViaT")).toString(),
                            r.valueIn(f, QStringLiteral("lDireccionT")).toString());
    });
    // Adds CobBanTexto and CobCiaTexto, the two flags as words; the flags themselves stay as they
    // are for the settlement. Capturing b is enough, as it points to a string literal.
    for (const char *b : {"CobBan", "CobCia"})
        Rec.addCalculated(QString::fromLatin1(b) + QStringLiteral("Texto"),
                          [b](const report::SqlRows &r, const QVariantList &f) {
                              return r.valueIn(f, QString::fromLatin1(b)).toBool()
                                         ? QStringLiteral("Si")
                                         : QStringLiteral("No");
                          });
    // The calculated fields are registered before the keys are loaded, and the formats below name
    // both query columns and calculated ones. A new calculated amount needs an entry in each place
    // to print like the others.
    Rec.loadKeys({});
    for (const char *f :
         {"Prima", "Bonifica", "Impuesto", "Consorcio", "RecExt", "Total", "ComA", "ComS", "ComC",
          "IRA", "IRS", "IRC", "CNetA", "CNetS", "CNetC", "LiqA", "LiqS", "LiqC", "Saldo"})
        Rec.setDisplayFormat(QString::fromLatin1(f), QStringLiteral("#,##0.00"));
    for (const char *f : {"PorA", "PorS", "PorC"})
        Rec.setDisplayFormat(QString::fromLatin1(f), QStringLiteral("0.00 %"));
    for (const char *f : {"RetA", "RetS", "RetC"})
        Rec.setDisplayFormat(QString::fromLatin1(f), QStringLiteral("0 %"));
}

// m_datos is built before this body, so the query fields and the calculated ones exist by the time
// the layout names them.
TQRRecFic::TQRRecFic()
{
    name = QStringLiteral("TQRRecFic");
    title = QStringLiteral("Ficha recibo");
    description = QStringList{QStringLiteral("Ficha")};
    printIfEmpty = false;
    setDataSet(&m_datos.Rec);
    CabeceraInformeCia(*this, QStringLiteral("Recibo"));
    report::Band &d = addBand(BandType::Detail, 150, QStringLiteral("DetailBand"));
    // Each receipt fills a page of its own, in a band 150 high.
    d.forceNewPage = true;
    par(d, 0, 0, 16, QStringLiteral("Nº Rec."), QStringLiteral("Codigo"));
    par(d, 18, 0, 30, QStringLiteral("Rec. Cía."), QStringLiteral("RecCia"));
    par(d, 50, 0, 16, QStringLiteral("Nº Prop."), QStringLiteral("Poliza"));
    par(d, 68, 0, 30, QStringLiteral("Póliza Nº"), QStringLiteral("lPol"));
    par(d, 100, 0, 12, QStringLiteral("F. Pago"), QStringLiteral("ForPago"));
    par(d, 114, 0, 12, QStringLiteral("T. Rec."), QStringLiteral("TipRec"));
    par(d, 128, 0, 20, QStringLiteral("F. Efecto"), QStringLiteral("Efecto"));
    par(d, 150, 0, 20, QStringLiteral("F. Vto"), QStringLiteral("Vto"));
    par(d, 172, 0, 18, QStringLiteral("Emisión"), QStringLiteral("Emision"));
    // A name with its code at the right, within a width w. For x = 0 and w = 94 the name takes 0
    // to 80 and the code 81 to 93, set 3.5 lower to stand level with the value under the caption.
    auto nombreCodigo = [&](double x, double y, double w, const QString &t, const char *nombre,
                            const char *codigo) {
        par(d, x, y, w - 14, t, QString::fromLatin1(nombre));
        d.field(x + w - 13, y + 3.5, 12, 4.5, QString::fromLatin1(codigo)).right();
    };
    nombreCodigo(0, 9, 94, QStringLiteral("Compañía"), "lCia", "Compania");
    nombreCodigo(96, 9, 94, QStringLiteral("Ramo"), "lRam", "Ramo");
    par(d, 0, 18, 94, QStringLiteral("Motivo"), QStringLiteral("lMot"));
    nombreCodigo(0, 27, 62, QStringLiteral("Sub/Agente"), "lSub", "SubAgente");
    nombreCodigo(64, 27, 62, QStringLiteral("Cobrador"), "lCob", "Cobrador");
    nombreCodigo(128, 27, 62, QStringLiteral("Proveedor"), "lPro", "Proveedor");
    d.label(0, 37, 190, 5, QStringLiteral("Cliente")).bold().size(9);
    d.hline(0, 42, 190);
    par(d, 0, 43, 90, QStringLiteral("Tomador"), QStringLiteral("lTom"));
    par(d, 92, 43, 24, QStringLiteral("Nif o Cif"), QStringLiteral("lNifT"));
    par(d, 118, 43, 24, QStringLiteral("Tlf. 1"), QStringLiteral("lTl1T"));
    par(d, 144, 43, 24, QStringLiteral("Tlf. 2"), QStringLiteral("lTl2T"));
    par(d, 170, 43, 20, QStringLiteral("Fax"), QStringLiteral("lFaxT"));
    par(d, 0, 52, 80, QStringLiteral("Dirección"), QStringLiteral("lDirT"));
    par(d, 82, 52, 16, QStringLiteral("C. Postal"), QStringLiteral("lPosT"));
    par(d, 100, 52, 50, QStringLiteral("Población"), QStringLiteral("lPobT"));
    par(d, 152, 52, 38, QStringLiteral("Provincia"), QStringLiteral("lPrvT"));
    d.label(0, 62, 190, 5, QStringLiteral("Riesgo asegurado")).bold().size(9);
    d.hline(0, 67, 190);
    // These fields come from the policy's insured property, whose columns have no prefix; the
    // client's, above, begin with l and end in T.
    par(d, 0, 68, 100, QStringLiteral("Riesgo"), QStringLiteral("Patrimonio"));
    par(d, 102, 68, 30, QStringLiteral("Matrícula"), QStringLiteral("MatRef"));
    par(d, 134, 68, 56, QStringLiteral("Uso"), QStringLiteral("UsoPatrimonio"));
    par(d, 0, 77, 80, QStringLiteral("Dirección"), QStringLiteral("Direccion"));
    par(d, 82, 77, 16, QStringLiteral("C. Postal"), QStringLiteral("Postal"));
    par(d, 100, 77, 50, QStringLiteral("Población"), QStringLiteral("Poblacion"));
    par(d, 152, 77, 38, QStringLiteral("Provincia"), QStringLiteral("Provincia"));
    d.hline(0, 87, 190);
    par(d, 0, 88, 24, QStringLiteral("Prima"), QStringLiteral("Prima"), true);
    // Three fields share this caption, so it is placed by hand instead of through par.
    d.label(27, 88, 40, 3.5, QStringLiteral("Bonus / Malus")).size(6.5).bold();
    d.field(27, 91.5, 8, 4.5, QStringLiteral("NBM"));
    d.field(36, 91.5, 8, 4.5, QStringLiteral("Bon"));
    d.field(45, 91.5, 22, 4.5, QStringLiteral("Bonifica")).right();
    par(d, 70, 88, 24, QStringLiteral("Consorcio"), QStringLiteral("Consorcio"), true);
    par(d, 96, 88, 28, QStringLiteral("Rec. Externo"), QStringLiteral("RecExt"), true);
    par(d, 126, 88, 28, QStringLiteral("Impuestos"), QStringLiteral("Impuesto"), true);
    par(d, 160, 88, 30, QStringLiteral("TOTAL"), QStringLiteral("Total"), true);
    // The three sides' commissions, withholdings, net, settlement and situation.
    const double y0 = 100, alto = 6;
    const char *columnas[] = {"Agencia o Correduría", "Sub/Agente", "Cobrador"};
    for (int c = 0; c < 3; ++c)
        d.label(40 + c * 50, y0, 48, 5, QString::fromUtf8(columnas[c])).bold().center();
    d.hline(0, y0 + 5, 190);
    // One row of the table: its title, the start of the name of the narrow field, if the row has
    // one, and that of the wide field.
    struct Fila
    {
        const char *titulo, *pre, *campo;
    };
    const Fila filas[] = {{"Comisión", "Por", "Com"},
                          {"Retenciones", "Ret", "IR"},
                          {"Comisión Neta", nullptr, "CNet"},
                          {"Liquidar", nullptr, "Liq"},
                          {"Situación", "Sit", "FSit"}};
    // The side's letter completes each field name: in the first row the second side gets PorS at x
    // = 90 and ComS at x = 110. The letters must stay in the order of the headings in columnas.
    const char *lados[] = {"A", "S", "C"};
    for (int i = 0; i < 5; ++i) {
        const double y = y0 + 6 + i * alto;
        d.label(0, y, 38, 5, QString::fromUtf8(filas[i].titulo)).bold();
        for (int c = 0; c < 3; ++c) {
            const double x = 40 + c * 50;
            // The net and settlement rows have no narrow field; their amount keeps its place, so
            // the figures of a side stay aligned.
            if (filas[i].pre)
                d.field(x, y, 18, 5, QString::fromLatin1(filas[i].pre) + QLatin1String(lados[c]))
                    .right();
            d.field(x + 20, y, 28, 5, QString::fromLatin1(filas[i].campo) + QLatin1String(lados[c]))
                .right();
        }
    }
}

// Uses the same data module as the single-receipt report, with two lines of 4.5 for each receipt
// in a band of 9.5.
TQRRecLis::TQRRecLis()
{
    name = QStringLiteral("TQRRecLis");
    title = QStringLiteral("Listado recibos");
    description = QStringList{QStringLiteral("Listado")};
    printIfEmpty = false;
    setDataSet(&m_datos.Rec);
    CabeceraInformeCia(*this, QStringLiteral("Recibos"));
    report::Band *ph = band(BandType::PageHeader);
    report::Band &ch = ph->addChild(11, QStringLiteral("ChildBandTitulos"));
    report::Band &d = addBand(BandType::Detail, 9.5, QStringLiteral("DetailBand"));
    struct Col
    {
        const char *titulo, *campo;
        double x, ancho;
        bool derecha = false;
    };
    // First line of a receipt. Entries without the last value are left-aligned, by the default in
    // Col.
    const Col l1[] = {{"Nº Recibo", "Codigo", 0, 14, true},
                      {"Nº Rbo. Cía.", "RecCia", 16, 24},
                      {"Nº Prop.", "Poliza", 42, 12, true},
                      {"Póliza Nº", "lPol", 56, 24},
                      {"Tomador", "lTom", 82, 50},
                      {"Efecto", "Efecto", 134, 16},
                      {"Vto.", "Vto", 151, 16},
                      {"T.R.", "TipRec", 168, 6},
                      {"F. Cargo", "FecCargo", 175, 15}};
    // Second line, the names of the parties. It starts at 16, which leaves the space under the
    // receipt number empty and makes each new receipt easy to find.
    const Col l2[] = {{"Compañía", "lCia", 16, 38},
                      {"Ramo", "lRam", 56, 34},
                      {"Proveedor", "lPro", 92, 32},
                      {"Sub/agente", "lSub", 126, 32},
                      {"Cobrador", "lCob", 160, 30}};
    for (const Col &c : l1) {
        auto &t = ch.label(c.x, 0.5, c.ancho, 4.5, QString::fromUtf8(c.titulo)).bold().size(7);
        auto &f = d.field(c.x, 0, c.ancho, 4.5, QString::fromLatin1(c.campo)).size(7);
        if (c.derecha) {
            t.right();
            f.right();
        }
    }
    // Titles and values of the second line sit 4.5 below those of the first; the italics tell the
    // two lines apart.
    for (const Col &c : l2) {
        ch.label(c.x, 5, c.ancho, 4.5, QString::fromUtf8(c.titulo)).bold().size(7);
        d.field(c.x, 4.5, c.ancho, 4.5, QString::fromLatin1(c.campo)).size(7).italic();
    }
    ch.hline(0, 10, 190);
}
