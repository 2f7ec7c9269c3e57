/*
 * Builds the layouts of three delimited files, one of policies and two of receipts, and passes
 * them to the generic reader. The fields are found by column number, and lambdas then work out
 * what no single column gives, such as a policy number joined to its application. Both receipt
 * layouts start from one shared function, which takes the fields and the amount-failure rule that
 * differ. The 2013 receipts also consult the Poliza table before the policy is looked up. A
 * separate function at the end classifies a policy by branch.
 */
#include "import/readers/CadenixAllianz.h"

#include "import/CadenixRutinas.h"
#include "import/CadenixTablas.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"

using namespace campo;

namespace {

const QString kVida = QStringLiteral("VIDA");

// A whole number's text; none when the text is not one.
std::optional<qlonglong> entero(const QString &t)
{
    // Blanks around the number are dropped and leading zeros vanish, so " 0012 " gives 12. Empty
    // text, letters and a value too big for 64 bits give no number, which callers must tell apart
    // from a real 0.
    bool ok = false;
    const qlonglong v = t.trimmed().toLongLong(&ok);
    return ok ? std::optional<qlonglong>(v) : std::nullopt;
}

// The header is no record, nor a last line of under 10 characters (the record count).
QStringList sinCabeceraNiCola(QStringList lineas)
{
    // An empty file is an error, but one with nothing besides its header gives an empty list.
    if (lineas.isEmpty())
        throw db::Error(QStringLiteral("El fichero está vacío."));
    // The tail goes before the header. When the single line of a file is a short one it is removed
    // here, and the emptiness test that follows keeps removeFirst from running on an empty list.
    if (lineas.last().size() < 10)
        lineas.removeLast();
    if (!lineas.isEmpty())
        lineas.removeFirst();
    return lineas;
}

// ---- The policy file ----

TDisenoCadenix disenoPolizas()
{
    TDisenoCadenix d;
    // Columna says where the value is in the split line, so the position and width of the
    // fixed-width form stay 0 and just the maximum length is given.
    auto texto = [](const char *n, int col, int ancho) {
        return Columna(col, Texto(n, 0, 0, ancho));
    };
    auto recortado = [](const char *n, int col, int ancho) {
        return Columna(col, TextoRecortado(n, 0, 0, ancho));
    };
    d.campos = {Calculado("PolCia", db::FieldType::String, 18),
                Calculado("Aplica", db::FieldType::String, 18),
                texto("CodRam", 4, 4),
                texto("Colabor", 3, 4),
                Calculado("CobCia", db::FieldType::Boolean),
                Calculado("CobBan", db::FieldType::Boolean)};
    // The policyholder from column 7, the owner from 16.
    for (const auto &[prefijo, nombre, col] :
         {std::tuple{"Tom", "Tomador", 7}, std::tuple{"Prop", "Propietario", 16}}) {
        // Each person takes nine consecutive columns, col to col + 8: 7 to 15 for the policyholder
        // and 16 to 24 for the owner, right up to FecEmi at 25. A column added to the block would
        // make the two overlap.
        const QByteArray p(prefijo);
        d.campos.push_back(recortado(nombre, col, 50));
        d.campos.push_back(recortado((p + "Domi").constData(), col + 1, 30));
        d.campos.push_back(recortado((p + "Pos").constData(), col + 2, 5));
        d.campos.push_back(recortado((p + "Pob").constData(), col + 3, 25));
        d.campos.push_back(recortado((p + "Tel").constData(), col + 4, 10));
        d.campos.push_back(recortado((p + "Nif").constData(), col + 5, 12));
        d.campos.push_back(texto((p + "Prof").constData(), col + 6, 2));
        d.campos.push_back(FechaTexto((p + "FecNac").constData(), col + 7));
        d.campos.push_back(FechaTexto((p + "FecCar").constData(), col + 8));
    }
    d.campos.insert(d.campos.end(),
                    {FechaTexto("FecEmi", 25), FechaTexto("FecEfe", 26), FechaTexto("FecVto", 27),
                     FechaTexto("FecBaja", 28), recortado("ForPago", 30, 1),
                     recortado("NomBanc", 31, 50), texto("Entidad", 32, 4),
                     texto("Sucursal", 33, 4), texto("DigitoControl", 34, 2),
                     texto("Cuenta", 35, 15), texto("IBAN", 62, 30), texto("BIC", 63, 16),
                     Calculado("TipRam", db::FieldType::String, 1),
                     Calculado("Matricula", db::FieldType::String, 15),
                     Calculado("Riesgo", db::FieldType::String, 59),
                     Columna(39, Cero(ImporteComa("PrimaNeta1", 0))),
                     Columna(41, Cero(ImporteComa("PrimaNeta2", 0))),
                     Columna(43, Cero(ImporteComa("PrimaNeta3", 0)))});
    // Name and value alternate: guarantee 1 is in columns 44 and 45, guarantee 8 in 58 and 59.
    // Column 60, read in the calculation below, comes straight after.
    for (int n = 1; n <= 8; ++n) {
        d.campos.push_back(
            recortado((QByteArray("Gar") + QByteArray::number(n)).constData(), 42 + 2 * n, 15));
        d.campos.push_back(
            recortado((QByteArray("Valor") + QByteArray::number(n)).constData(), 43 + 2 * n, 15));
    }
    d.campos.push_back(Calculado("ReemplazaA", db::FieldType::String, 18));
    d.lineas = sinCabeceraNiCola;
    d.divide = [](const QString &l) { return ListaDelimitada(l); };
    // Columns 5, 6, 36, 37, 60 and 61 have no field of their own in the table; they are read here
    // directly from the split line.
    d.calcula = [](TRegistroCadenix &r) {
        const bool vida = r.item(36).trimmed() == kVida;
        // Joins number and application with a slash: "123" and "2" give "123/2". The number stays
        // alone for life policies and when the application is zero or not a number. The parsed
        // value serves just for that test; the text is appended as it was written.
        auto conAplicacion = [&](const QString &numero, int colAplicacion) {
            const QString apl = r.item(colAplicacion);
            const auto n = entero(apl);
            return !vida && n && *n != 0 ? numero + QLatin1Char('/') + apl : numero;
        };
        r.pon(QStringLiteral("PolCia"), conAplicacion(r.item(5), 6));
        r.pon(QStringLiteral("CobCia"), true);
        r.pon(QStringLiteral("CobBan"), true);
        // These fields already hold their column's text, so each one is read, recased and put back
        // under the same name.
        for (const char *n :
             {"Tomador", "TomDomi", "TomPob", "Propietario", "PropDomi", "PropPob", "NomBanc",
              "Gar1", "Gar2", "Gar3", "Gar4", "Gar5", "Gar6", "Gar7", "Gar8"})
            r.pon(QString::fromLatin1(n), NombrePropio(r.texto(QString::fromLatin1(n))));
        // For cars the risk text is itself fixed-width: 13 characters of plate, then 25 and 21 of
        // description, 59 in all, the length declared for Riesgo. The plate loses its inner
        // blanks. A shorter text is no error, as mid past the end gives an empty string.
        const QString riesgo = r.item(37).trimmed();
        if (r.item(36).trimmed() == QLatin1String("AUTOS")) {
            r.pon(QStringLiteral("TipRam"), QStringLiteral("A"));
            r.pon(QStringLiteral("Matricula"), riesgo.mid(0, 13).remove(QLatin1Char(' ')));
            r.pon(QStringLiteral("Riesgo"), NombrePropio(riesgo.mid(13, 25).trimmed()) +
                                                QLatin1Char(' ') +
                                                NombrePropio(riesgo.mid(38, 21).trimmed()));
        } else {
            // Whatever isn't AUTOS, life included, becomes "D", and its risk text is kept whole
            // with no plate set.
            r.pon(QStringLiteral("TipRam"), QStringLiteral("D"));
            r.pon(QStringLiteral("Riesgo"), NombrePropio(riesgo));
        }
        // Nine zeros mean that no policy is replaced. The comparison is exact, and the replaced
        // number takes its application from column 61 by the same rule as PolCia.
        const QString reemplaza = r.item(60);
        if (reemplaza != QLatin1String("000000000"))
            r.pon(QStringLiteral("ReemplazaA"), conAplicacion(reemplaza, 61));
    };
    return d;
}

// ---- The receipt files ----

// The layout both receipt files share; the policy number, application and branch kind are
// each file's.
TLectorRecibosDef recibos(const QString &nombre, std::vector<TCampoCadenix> cabeza,
                          TFalloCampo importes)
{
    // The caller's fields go first in the table, and cabeza is moved from, so it must not be used
    // after this.
    TLectorRecibosDef d;
    d.nombre = nombre;
    d.campos = std::move(cabeza);
    auto primera = [](const char *n, int col) {
        return Columna(col, Texto(n, 0, 0, 1)); // cut to its first character by the table
    };
    d.campos.insert(d.campos.end(),
                    {Columna(4, Texto("Ramo", 0, 0, 4)), Columna(7, Texto("RecCia", 0, 0, 10)),
                     FechaTexto("FecEfe", 15), FechaTexto("FecVto", 16), FechaTexto("FecEmi", 14),
                     primera("ForPag", 9), primera("TipRec", 10),
                     Calculado("Estado", db::FieldType::String, 1)});
    static const char *const importesGrupo[] = {"Comision",  "PriNet",   "Bonifica", "Recargo",
                                                "Consorcio", "Impuesto", "Retencion"};
    // Three groups of eight columns, a sub-branch code and then seven amounts, start at 17, 25 and
    // 33; the third group's last amount is in column 40. The order of importesGrupo is the order
    // of the columns, so reordering the names would swap amounts silently.
    for (int n = 1; n <= 3; ++n) {
        const int col = 17 + 8 * (n - 1);
        const QByteArray sufijo = QByteArray::number(n);
        d.campos.push_back(Columna(col, Texto(("CodSubRam" + sufijo).constData(), 0, 0, 4)));
        for (int i = 0; i < 7; ++i) {
            TCampoCadenix c =
                ImporteComa((QByteArray(importesGrupo[i]) + sufijo).constData(), col + 1 + i);
            // The two files differ in what a malformed amount does: Error for the first format,
            // Cero for the 2013 one.
            c.siFalla = importes;
            d.campos.push_back(c);
        }
    }
    d.campos.insert(d.campos.end(),
                    {Columna(1, Entero("CodSucCia", 0, 0)), Columna(2, Entero("CodAgeCia", 0, 0)),
                     Columna(3, Entero("CodColCia", 0, 0)),
                     Calculado("CobCia", db::FieldType::Boolean)});
    // Grupos3 has to match the names built above with suffixes 1 to 3. Total adds Bonifica along
    // with the premium, surcharge, consortium and tax, while commission and withholding stay out
    // of it.
    d.asignaPoliza = {poliza::Copia("RecCia", "RecCia"),
                      poliza::Copia("EfeRecibo", "FecEfe"),
                      poliza::Copia("VtoRecibo", "FecVto"),
                      poliza::Suma("Prima", Grupos3("PriNet")),
                      poliza::Suma("Bonifica", Grupos3("Bonifica")),
                      poliza::Suma("RecExt", Grupos3("Recargo")),
                      poliza::Suma("Consorcio", Grupos3("Consorcio")),
                      poliza::Suma("Comision", Grupos3("Comision")),
                      poliza::Suma("Impuesto", Grupos3("Impuesto")),
                      poliza::Suma("Total", Grupos3("PriNet") + Grupos3("Recargo") +
                                                Grupos3("Consorcio") + Grupos3("Impuesto") +
                                                Grupos3("Bonifica"))};
    d.tipoRecibo = recibo::Tipo("TipRec");
    // The receipt is collected as the policy says, whatever the file's state column.
    d.retencion = [](const TRegistroCadenix &r) { return r.suma(Grupos3("Retencion")); };
    return d;
}

// The state letter and the collection flag it gives.
void estado(TRegistroCadenix &r)
{
    // Just a leading "A" or "C" is kept; an empty column, a leading blank or another letter
    // becomes "P". CobCia is true for "C" alone.
    const QString e = r.item(11).left(1);
    const QString estado =
        e == QLatin1String("A") || e == QLatin1String("C") ? e : QStringLiteral("P");
    r.pon(QStringLiteral("Estado"), estado);
    r.pon(QStringLiteral("CobCia"), estado == QLatin1String("C"));
}

TLectorRecibosDef definicionRecibos()
{
    TLectorRecibosDef d = recibos(QStringLiteral("Allianz"),
                                  {Calculado("TipRam", db::FieldType::String, 1),
                                   Calculado("CodCia", db::FieldType::String, 3),
                                   Columna(12, Texto("Tomador", 0, 0, 30)),
                                   Calculado("PolCia", db::FieldType::String, 20)},
                                  TFalloCampo::Error);
    d.lineas = sinCabeceraNiCola;
    d.divide = [](const QString &l) { return ListaDelimitada(l); };
    d.calcula = [](TRegistroCadenix &r) {
        // The number is rewritten without leading zeros, and so is the application, taken from the
        // first 8 characters of its column: "000123456" and "00000002" give "123456/2". A life
        // receipt keeps the bare number, and a number that can't be read becomes "0".
        const QString tipo = r.item(8);
        r.pon(QStringLiteral("TipRam"), tipo.left(1));
        QString poliza = QString::number(entero(r.item(5)).value_or(0));
        const auto aplicacion = entero(r.item(6).left(8));
        if (tipo.trimmed() != kVida && aplicacion && *aplicacion != 0)
            poliza += QLatin1Char('/') + QString::number(*aplicacion);
        r.pon(QStringLiteral("PolCia"), poliza);
        estado(r);
    };
    return d;
}

TLectorRecibosDef definicionRecibos2013()
{
    TLectorRecibosDef d = recibos(QStringLiteral("Allianz 2013"),
                                  {Columna(8, TextoRecortado("TipRam", 0, 0, 8)),
                                   Calculado("CodCia", db::FieldType::String, 3),
                                   Columna(6, Cero(Entero("Aplicacion", 0, 0))),
                                   Calculado("Tomador", db::FieldType::String, 30),
                                   Columna(5, Texto("PolCia", 0, 0, 20))},
                                  TFalloCampo::Cero);
    // One heading line is declared here in place of sinCabeceraNiCola, so this layout does not ask
    // for a short last line to be dropped.
    d.cabecera = 1;
    d.divide = [](const QString &l) { return ListaPuntoComa(l); };
    d.calcula = estado;
    // The policy number completed with its application; a number without one that the
    // broker only has as number/1 is that policy.
    d.antesDeBuscar = [](TRegistroCadenix &r, db::Database &base) {
        // TipRam was read with TextoRecortado, hence no trimming here. Life policies carry no
        // application and keep their number as read.
        if (r.texto(QStringLiteral("TipRam")) == kVida)
            return;
        QString poliza = r.texto(QStringLiteral("PolCia"));
        const int aplicacion = r.entero(QStringLiteral("Aplicacion"));
        auto existe = [&](const QString &numero) {
            return base.scalar(QStringLiteral("SELECT COUNT(*) FROM Poliza WHERE Poliza = :p"),
                               {{QStringLiteral(":p"), numero}})
                       .toInt() > 0;
        };
        // A non-zero application is appended without asking the database. With 0, "123" becomes
        // "123/1" just when "123" is missing and "123/1" exists; if neither exists it stays "123".
        // The second query runs only after the first finds nothing.
        if (aplicacion != 0)
            poliza += QLatin1Char('/') + QString::number(aplicacion);
        else if (!existe(poliza) && existe(poliza + QStringLiteral("/1")))
            poliza += QStringLiteral("/1");
        // The suffix may lengthen the number, so it is fitted again to 20, the length declared for
        // PolCia.
        r.pon(QStringLiteral("PolCia"), TextoAncho(poliza, 20));
    };
    return d;
}

// Each lambda builds a new reader when called, so the field tables are made with the reader and
// not at registration.
RegistroLectorCadenix reg("3", [] { return std::make_unique<TCadenixAllianz>(); });
RegistroLectorCadenix reg2013("30", [] { return std::make_unique<TCadenixAllianz2013>(); });

} // namespace

// This reader takes both a receipt and a policy layout; the 2013 one is given receipts alone.
TCadenixAllianz::TCadenixAllianz() : TCadenixLectorRecibos(definicionRecibos(), disenoPolizas()) {}

TCadenixAllianz2013::TCadenixAllianz2013() : TCadenixLectorRecibos(definicionRecibos2013()) {}

// The one-letter "A" set for cars decides first, whatever the branch code. Otherwise the first two
// characters of codRam are compared as text, so the leading zero counts: "03" matches and "3" does
// not. An unlisted or empty code ends as "R".
QString TipoPatrimonioAllianz(const QString &tipRam, const QString &codRam, bool personaFisica)
{
    if (tipRam == QLatin1String("A"))
        return QStringLiteral("V");
    const QString r = codRam.left(2);
    if (r == QLatin1String("20"))
        return QStringLiteral("I");
    if (r == QLatin1String("03"))
        return QStringLiteral("E");
    if (r == QLatin1String("01"))
        return QStringLiteral("T");
    // Only these branches depend on the holder: "0214" gives "P" for a natural person and "T"
    // otherwise, whereas "01" above is "T" for both.
    if (r == QLatin1String("02") || r == QLatin1String("14") || r == QLatin1String("19") ||
        r == QLatin1String("21"))
        return personaFisica ? QStringLiteral("P") : QStringLiteral("T");
    return QStringLiteral("R");
}
