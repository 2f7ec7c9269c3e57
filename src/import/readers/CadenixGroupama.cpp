/*
 * Describes the same 526-character line twice, as a policy record and as a receipt, from one
 * function that builds both field tables. Each description then adds its own calculations, and the
 * constructor hands the pair to the base reader. The policy side also tests the branch code with
 * the conversion that the policy import uses later, so both accept the same texts. The receipt
 * side looks at the stored policy before it changes any of its dates.
 */
#include "import/readers/CadenixGroupama.h"

#include "import/CadenixRutinas.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"

using namespace campo;

namespace {

// The order is that of the amounts inside each group on the line. The position counter walks this
// list, so reordering it would put amounts under the wrong names.
const QStringList kGrupo{"PriNet", "RecExt", "Consorcio", "Impuesto", "TotRec"};

// The layout of both readings; the policy reading adds the object kind and risk class and
// strips the plate of its signs, the receipt reading adds the receipt number.
std::vector<TCampoCadenix> campos(bool polizas)
{
    std::vector<TCampoCadenix> c = {Texto("CodCia", 1, 4),     Texto("GruAge", 5, 10),
                                    Texto("TipEmi", 15, 1),    Texto("CodAgeGes", 16, 6),
                                    Texto("CodAgeCob", 22, 6), Texto("NomRam", 28, 30),
                                    Texto("CodRam", 58, 2)};
    if (polizas)
        c.push_back(Calculado("Tipo", db::FieldType::String, 1));
    c.push_back(Texto("CodMod", 60, 2));
    c.push_back(Texto("PolCia", 62, 12));
    if (!polizas)
        c.push_back(Texto("RecCia", 74, 12));
    c.insert(c.end(),
             {FechaAAAAMMDD("FecExp", 86), FechaAAAAMMDD("FecEfe", 94),
              FechaAAAAMMDD("FecVto", 102), Texto("ForPag", 110, 1), Real("IndRev", 111, 5, 2),
              Importe("TotCapAse", 116, 12), TextoRecortado("NifTom", 128, 12),
              Texto("Tomador", 140, 40), Texto("DirTom", 180, 40), Texto("PobTom", 220, 20),
              Texto("ProTom", 240, 20), Texto("PosTom", 260, 5),
              polizas ? Calculado("Matricula", db::FieldType::String, 12)
                      : TextoRecortado("Matricula", 265, 12),
              Texto("Riesgo", 277, 40)});
    if (polizas)
        c.push_back(Calculado("ClaRie", db::FieldType::String, 12));
    // Riesgo ends at 316. Three groups of five amounts, ten characters each, fill 317 to 466, so
    // PriNet1 starts at 317, PriNet2 at 367 and PriNet3 at 417.
    int posicion = 317;
    for (int n = 1; n <= 3; ++n)
        for (const QString &g : kGrupo) {
            c.push_back(Importe((g + QString::number(n)).toLatin1().constData(), posicion, 10));
            posicion += 10;
        }
    // Carries on at 467 and ends with Retencion at 517 to 526, the last character of the line.
    // TotRec without a number is a field of its own beside TotRec1 to TotRec3, and it is the one
    // the policy's Total takes.
    for (const char *n : {"Bonifica", "TotRec", "LiqCia", "Ips", "Comision", "Retencion"}) {
        c.push_back(Importe(n, posicion, 10));
        posicion += 10;
    }
    c.push_back(Calculado("CobCia", db::FieldType::Boolean));
    return c;
}

// The insurer collects when the collecting agent is not the managing one.
void cobroCompania(TRegistroCadenix &r)
{
    // The codes are compared as text, so "000120" and "120" count as two different agents.
    r.pon(QStringLiteral("CobCia"),
          r.texto(QStringLiteral("CodAgeGes")) != r.texto(QStringLiteral("CodAgeCob")));
}

TDisenoCadenix disenoPolizas()
{
    TDisenoCadenix d;
    d.campos = campos(true);
    // Each line of the length is a policy with one of its receipts.
    RegistrosPorLongitud(d, {526});
    // The import takes the branch's number from CodRam.
    d.defecto = [](const TRegistroCadenix &r) {
        // Cut from the raw line, with blanks removed at the end but not at the start. Two blanks
        // become an empty text, which counts as branch 0 and passes.
        QString ramo = PiezaFija(r.linea, 58, 2);
        while (ramo.endsWith(QLatin1Char(' ')))
            ramo.chop(1); // as the work table keeps it
        // An empty result accepts the record; any other text is the reason for refusing it. Other
        // kinds of exception are not caught here and travel on.
        try {
            RamoGroupama(ramo);
            return QString();
        } catch (const db::Error &e) {
            return QStringLiteral("campo CodRam: ") + e.message();
        }
    };
    d.calcula = [](TRegistroCadenix &r) {
        cobroCompania(r);
        r.pon(QStringLiteral("Matricula"), QuitaSignos(PiezaFija(r.linea, 265, 12)));
        // The policy import reads this decision back from Tipo to choose the risk class and the
        // usual driver, so the two must keep agreeing on "21".
        const bool autos = r.texto(QStringLiteral("CodRam")) == QLatin1String("21");
        r.pon(QStringLiteral("Tipo"), autos ? QStringLiteral("A") : QStringLiteral("D"));
        auto sinBlancosFinales = [](QString t) {
            while (t.endsWith(QLatin1Char(' ')))
                t.chop(1);
            return t;
        };
        // Blanks at the start are kept because the pieces below are cut by position. Pieces beyond
        // the shortened text come out empty.
        QString riesgo = sinBlancosFinales(r.texto(QStringLiteral("Riesgo")));
        if (autos) {
            // The class word, the make and model, and the plate.
            r.pon(QStringLiteral("ClaRie"), sinBlancosFinales(riesgo.mid(0, 12)));
            // Characters 13 to 32 and 33 to 40 are joined by one blank: "MODELO X" and "1234ABC"
            // give "MODELO X 1234ABC". The class word goes to ClaRie and leaves the description.
            riesgo = sinBlancosFinales(riesgo.mid(12, 20)) + QLatin1Char(' ') +
                     sinBlancosFinales(riesgo.mid(32, 8));
        }
        if (riesgo.isEmpty())
            riesgo = QStringLiteral("No especificado");
        r.pon(QStringLiteral("Riesgo"), riesgo);
    };
    return d;
}

TLectorRecibosDef definicionRecibos()
{
    TLectorRecibosDef d;
    d.nombre = QStringLiteral("Plus Ultra/Groupama");
    d.campos = campos(false);
    // Each line of the length is a policy with one of its receipts.
    RegistrosPorLongitud(d, {526});
    d.calcula = cobroCompania;
    // These sums match those the policy import stores, so change both together. RecExt adds Ips to
    // its three parts: 1.00, 2.00 and 0.50 with an Ips of 3.00 give 6.50. The effect and expiry
    // dates are left to the step below, which depends on the stored policy.
    d.asignaPoliza = {poliza::Copia("RecCia", "RecCia"),
                      poliza::Suma("Prima", Grupos3("PriNet")),
                      poliza::Suma("Impuesto", Grupos3("Impuesto")),
                      poliza::Suma("RecExt", Grupos3("RecExt") + QStringList{"Ips"}),
                      poliza::Menos("Bonifica", "Bonifica"),
                      poliza::Suma("Consorcio", Grupos3("Consorcio")),
                      poliza::Copia("Total", "TotRec"),
                      poliza::Copia("Comision", "Comision")};
    // A receipt older than the policy moves its start back; only a later one becomes the
    // policy's current receipt.
    d.asignaSegunPoliza = [](db::Database &base, int poliza, const TRegistroCadenix &r) {
        std::vector<std::pair<QString, QVariant>> a;
        const db::ResultSet rs =
            base.select(QStringLiteral("SELECT FecAlta, EfeRecibo FROM Poliza WHERE Codigo = :c"),
                        {{QStringLiteral(":c"), poliza}});
        if (rs.rows.isEmpty())
            return a;
        const QDate alta = rs.rows[0].value(0).toDate();
        const QDate efeRecibo = rs.rows[0].value(1).toDate();
        const QDate efecto = r.fecha(QStringLiteral("FecEfe"));
        // With a start of 1 March 2024, a receipt effective on 1 January 2024 moves FecAlta and
        // FecPro back to January. This test and the next are independent, so one receipt can pass
        // both.
        if (alta.isValid() && efecto < alta) {
            a.emplace_back(QStringLiteral("FecAlta"), efecto);
            a.emplace_back(QStringLiteral("FecPro"), efecto);
        }
        // The comparison is strict: a receipt with the same effect date leaves both dates as they
        // are. Effect and expiry are replaced together so that they describe one receipt.
        if (!efeRecibo.isValid() || efecto > efeRecibo) {
            a.emplace_back(QStringLiteral("EfeRecibo"), efecto);
            a.emplace_back(QStringLiteral("VtoRecibo"), r.fecha(QStringLiteral("FecVto")));
        }
        return a;
    };
    d.tipoRecibo = recibo::TipoFijo("C");
    d.cobro = recibo::Cobro("CobCia");
    d.retencion = recibo::Retencion("Retencion");
    return d;
}

RegistroLectorCadenix reg("5", [] { return std::make_unique<TCadenixGroupama>(); });

} // namespace

int RamoGroupama(const QString &codRam)
{
    // The field serves just to choose the whole-number conversion; its position and width are 0
    // because the text has already been cut out.
    return ConviertePiezaCadenix(campo::Entero("CodRam", 0, 0), codRam).toInt();
}

TCadenixGroupama::TCadenixGroupama() : TCadenixLectorRecibos(definicionRecibos(), disenoPolizas())
{
}
