// The Plus Ultra/Groupama policy import: each new policy of the work table with its town,
// client, product, risk class and insured object, as one unit of work.

#include "import/CadenixAltas.h"
#include "import/CadenixComprobarRegistro.h"
#include "import/CadenixLector.h"
#include "import/CadenixRutinas.h"
#include "import/readers/CadenixGroupama.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/WholeUnit.h"
#include "platform/sys/Formats.h"
#include "platform/ui/HourglassGuard.h"

namespace {

// The town of a postal code: the code itself; a code ending a district ("280..") the
// lowest of its three first digits; the province's town of that name; or a new one.
int poblacion(TAltasCadenix &altas, const QString &postal, const QString &pueblo, int provincia)
{
    // The exact postal code wins over the looser searches below. Several towns may share a code,
    // and the ordering settles on the lowest Codigo so that repeated imports choose the same one.
    if (const auto p = altas.Entero(
            QStringLiteral("SELECT Codigo FROM Poblacio WHERE Postal = ? ORDER BY Codigo"),
            {{QString(), postal}}))
        return *p;
    // For "28013" the prefix is "280" and the first stored code from there upwards is fetched. The
    // search has no upper limit, so the prefix is tested again: "28004" is accepted, while "28100"
    // is refused and the search goes on by name. The length test must come first, as it guards the
    // access to the third character.
    if (postal.size() >= 3 && postal.at(2) == QLatin1Char('0')) {
        const QString tres = postal.left(3);
        const db::ResultSet rs = altas.base().select(
            QStringLiteral("SELECT Codigo, Postal FROM Poblacio WHERE Postal >= :p "
                           "ORDER BY Postal, Codigo LIMIT 1"),
            {{QStringLiteral(":p"), tres}});
        if (!rs.rows.isEmpty() && rs.rows[0].value(1).toString().startsWith(tres))
            return rs.rows[0].value(0).toInt();
    }
    // The name is searched within the province because towns of different provinces can share a
    // name. A postal code without a usable province searches under province 0.
    if (const auto p = altas.Entero(
            QStringLiteral("SELECT Codigo FROM Poblacio WHERE Provincia = ? AND Poblacion = ? "
                           "ORDER BY Codigo"),
            {{QString(), provincia}, {QString(), pueblo}}))
        return *p;
    // The number is obtained before the insert because it is both stored in the row and returned
    // to the caller.
    const int codigo = altas.Siguiente(QStringLiteral("Poblacio"), QStringLiteral("Codigo"));
    altas.Inserta(QStringLiteral("Poblacio"), {{QStringLiteral("Postal"), postal},
                                               {QStringLiteral("Poblacion"), pueblo},
                                               {QStringLiteral("Provincia"), provincia},
                                               {QStringLiteral("Codigo"), codigo}});
    return codigo;
}

// A number as the notes show it: regional decimal mark, no thousands mark.
QString numeroNota(double v)
{
    // Up to 15 significant digits without trailing zeros: 2.50 is shown as "2,5" and 1500 as
    // "1500". Values from 1e15 upwards would switch to exponent form.
    return QString::number(v, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

// False when the policy was there already: nothing is written.
bool importaPoliza(TAltasCadenix &altas, const TRegistroCadenix &r, int compania,
                   const QDate &cargo, const QDate &hoy, int mediador)
{
    // Short access to the record's text fields; amounts, dates and flags go through the typed
    // getters instead, so that they are stored with their own type.
    auto t = [&](const char *campo) { return r.texto(QString::fromLatin1(campo)); };
    // Stored by an earlier run (one stopped by a later policy and started again).
    if (PolizaGrabadaCadenix(altas.base(), compania, t("PolCia")))
        return false;
    // From here the order matters, as each step yields a number that later ones store: the town
    // goes into the client, the client into the insured object, and client, product and object
    // into the policy.
    const QString postal = t("PosTom");
    bool ok = false;
    // The first two digits are the province, so "28013" gives 28. The digit tests are needed
    // besides the conversion, which also accepts a sign or a blank, as in "+5". The length is
    // tested before the characters are accessed, so an empty or one-character code ends as
    // province 0.
    int provincia = postal.left(2).toInt(&ok);
    if (!ok || postal.left(2).size() < 2 || !postal.at(0).isDigit() || !postal.at(1).isDigit())
        provincia = 0; // a code without its province digits: no province, the import goes on
    const int pueblo = poblacion(altas, postal, t("PobTom"), provincia);
    // The country comes from the province row; a province that is not found gives 0. The same
    // value serves the client's address, mailing address and nationality, and the insured object.
    const int pais = altas
                         .Entero(QStringLiteral("SELECT IDPais FROM Provinci WHERE Codigo = ?"),
                                 {{QString(), provincia}})
                         .value_or(0);

    const QString nombre = t("Tomador");
    // An empty first name changes several columns below: Cliente holds the surname part alone
    // instead of "LOPEZ, ANA", and IDTipo and PerFisJur become 0.
    const QString apellidos = ParteApellidos(nombre), nombrePila = ParteNombre(nombre);
    QString via, direccion = t("DirTom");
    // A blank in third place marks a two-letter street type: "C/ MAYOR 5" becomes via "CL" and
    // address "MAYOR 5". "AVENIDA SUR" has a letter there, so it stays whole and via remains
    // empty.
    if (direccion.size() >= 3 && direccion.at(2) == QLatin1Char(' ')) {
        via = direccion.left(2);
        if (via == QLatin1String("C/"))
            via = QStringLiteral("CL");
        direccion = direccion.mid(3);
    }
    // The tax number is handed over as the search key beside the full set of columns, in which the
    // mailing address repeats the main one. The result brings back a client number and an address,
    // and the steps below use these, not the address on the line.
    const TAltasCadenix::Cliente cliente = altas.BuscaOCreaCliente(
        t("NifTom"),
        {{QStringLiteral("Nif"), t("NifTom")},
         {QStringLiteral("Apellidos"), apellidos},
         {QStringLiteral("Nombre"), nombrePila},
         {QStringLiteral("Cliente"),
          nombrePila.isEmpty() ? apellidos : apellidos + QStringLiteral(", ") + nombrePila},
         {QStringLiteral("Via"), via},
         {QStringLiteral("Direccion"), direccion},
         {QStringLiteral("Postal"), postal},
         {QStringLiteral("IDPais"), pais},
         {QStringLiteral("Poblacion"), pueblo},
         {QStringLiteral("Provincia"), provincia},
         {QStringLiteral("ViaCorreo"), via},
         {QStringLiteral("DirCorreo"), direccion},
         {QStringLiteral("PosCorreo"), postal},
         {QStringLiteral("IDCorreoPais"), pais},
         {QStringLiteral("PobCorreo"), pueblo},
         {QStringLiteral("PrvCorreo"), provincia},
         {QStringLiteral("IDTipo"), nombrePila.isEmpty() ? 0 : 17},
         {QStringLiteral("PerFisJur"), nombrePila.isEmpty() ? 0 : 1},
         {QStringLiteral("IDNacionalidad"), pais},
         {QStringLiteral("IDIdioma"), altas.IdiomaEspanol()},
         {QStringLiteral("Sexo"), QStringLiteral("N")},
         {QStringLiteral("Estado"), QStringLiteral("N")},
         {QStringLiteral("Agente"), 0},
         {QStringLiteral("Publicidad"), false},
         {QStringLiteral("Felicitacion"), false},
         {QStringLiteral("Fumador"), false},
         {QStringLiteral("Zurdo"), false},
         {QStringLiteral("Fecha"), hoy}});

    // Branch and modality together identify the insurer's product: "21" and "05" give "2105". The
    // search is limited to the company, since two insurers may use the same code.
    const QString codRCia = t("CodRam") + t("CodMod");
    int producto = altas
                       .Entero(QStringLiteral("SELECT Codigo FROM Ramo WHERE Compania = ? AND "
                                              "CodRCia = ? ORDER BY Codigo"),
                               {{QString(), compania}, {QString(), codRCia}})
                       .value_or(0);
    // A product number of 0 means that none was found. The name on the line is used just for this
    // new row; an existing product keeps its own.
    if (producto == 0) {
        producto = altas.Siguiente(QStringLiteral("Ramo"), QStringLiteral("Codigo"));
        altas.Inserta(QStringLiteral("Ramo"), {{QStringLiteral("Ramo"), t("NomRam")},
                                               {QStringLiteral("Compania"), compania},
                                               {QStringLiteral("CodRCia"), codRCia},
                                               {QStringLiteral("Tipo"), t("Tipo")},
                                               {QStringLiteral("PNT"), QStringLiteral("N")},
                                               {QStringLiteral("Codigo"), producto}});
    }

    // The policy check has already tried this conversion on CodRam, so a record that reaches this
    // point is expected to convert. A blank branch gives 0 and falls through to "R".
    const int ramo = RamoGroupama(t("CodRam"));
    const QString tipo = ramo == 21   ? QStringLiteral("V")
                         : ramo == 54 ? QStringLiteral("I")
                         : ramo == 42 ? QStringLiteral("E")
                                      : QStringLiteral("R");
    // Tipo was set from the text "21" when the line was read, so a vehicle here also has the
    // object kind "V". The two letters belong to different tables and are not interchangeable.
    const bool autos = t("Tipo") == QLatin1String("A");
    // Stays 0 for anything but a vehicle, and that 0 is what the insured object then stores.
    int clase = 0;
    if (autos) {
        clase = altas
                    .Entero(QStringLiteral("SELECT Codigo FROM ClaRie WHERE Tipo = ? AND "
                                           "Clase = ? ORDER BY Codigo"),
                            {{QString(), tipo}, {QString(), t("ClaRie")}})
                    .value_or(0);
        // The class is searched by kind and word together, so the same word under another kind
        // does not count as found. The new number must be kept in clase because the object refers
        // to it.
        if (clase == 0) {
            clase = altas.Siguiente(QStringLiteral("ClaRie"), QStringLiteral("Codigo"));
            altas.Inserta(QStringLiteral("ClaRie"), {{QStringLiteral("Tipo"), tipo},
                                                     {QStringLiteral("Clase"), t("ClaRie")},
                                                     {QStringLiteral("Codigo"), clase}});
        }
    }

    const QString matricula = t("Matricula"), riesgo = t("Riesgo");
    // Kinds "V", "I" and "E" record the client as the object's owner; "R" stores 0.
    const bool conPropietario =
        tipo == QLatin1String("V") || tipo == QLatin1String("I") || tipo == QLatin1String("E");
    // The description passed beside the plate joins both texts, "1234ABC" and "MODELO X" giving
    // "1234ABC MODELO X", or is the risk alone when there is no plate. The Patrimonio column keeps
    // the risk without that prefix. The address is the one returned with the client.
    const int patrimonio = altas.BuscaOCreaPatrimonio(
        cliente.codigo, tipo, matricula,
        matricula.isEmpty() ? riesgo : matricula + QLatin1Char(' ') + riesgo, false,
        {{QStringLiteral("IDPropietario"), conPropietario ? cliente.codigo : 0},
         {QStringLiteral("Patrimonio"), riesgo},
         {QStringLiteral("Via"), cliente.via},
         {QStringLiteral("Direccion"), cliente.direccion},
         {QStringLiteral("Postal"), cliente.postal},
         {QStringLiteral("IDPais"), pais},
         {QStringLiteral("IDPoblacion"), pueblo},
         {QStringLiteral("IDProvincia"), provincia},
         {QStringLiteral("FechaAlta"), r.valor(QStringLiteral("FecEfe"))},
         // The vehicle's risk class goes with its object.
         {QStringLiteral("IDClasePatrimonio"), clase},
         {QStringLiteral("Clase"), 0}});

    // A value of zero adds no line, so the note can hold two lines, one or none; with none,
    // NotaGar is stored as an empty text. An index of 2.5 appears as "2,5".
    QStringList notas;
    const double indice = r.valor(QStringLiteral("IndRev")).toDouble();
    if (indice != 0)
        notas << QStringLiteral("Indice Revalorización: ") + numeroNota(indice);
    const Money capital = r.dinero(QStringLiteral("TotCapAse"));
    if (capital != Money())
        notas << QStringLiteral("Total capital asegurado: ") + numeroNota(capital.toDouble());

    // One flag decides three columns: when the insurer collects, CobCia and CobBan are true and
    // Cobrador is 0; otherwise both are false and the mediator is the collector.
    const bool cobCia = r.logico(QStringLiteral("CobCia"));
    // A new policy starts with its receipt's effect date in FecPro, FecAlta and EfeRecibo. The
    // receipt import compares against the last two when it decides whether to move them.
    const QVariant efecto = r.valor(QStringLiteral("FecEfe"));
    // The premium, tax, surcharge and consortium amounts add up the three groups of the line, with
    // Ips counted in the surcharge, while Total is taken from TotRec and not added up here.
    // Bonifica changes sign: 12.00 on the line is stored as -12.00. The receipt reader applies the
    // same rules.
    altas.Inserta(
        QStringLiteral("Poliza"),
        {{QStringLiteral("Poliza"), t("PolCia")},
         {QStringLiteral("Compania"), compania},
         {QStringLiteral("Ramo"), producto},
         {QStringLiteral("Proveedor"), 0},
         {QStringLiteral("Inspector"), 0},
         {QStringLiteral("IDClienteMandato"), 0},
         {QStringLiteral("SubAgente"), mediador},
         {QStringLiteral("Cobrador"), cobCia ? 0 : mediador},
         {QStringLiteral("CobCia"), cobCia},
         {QStringLiteral("CobBan"), cobCia},
         {QStringLiteral("FecPro"), efecto},
         {QStringLiteral("FecAlta"), efecto},
         {QStringLiteral("EfeRecibo"), efecto},
         {QStringLiteral("VtoRecibo"), r.valor(QStringLiteral("FecVto"))},
         {QStringLiteral("FecCargo"), cargo},
         {QStringLiteral("ForPago"), t("ForPag")},
         {QStringLiteral("Tomador"), cliente.codigo},
         {QStringLiteral("Propietario"), cliente.codigo},
         {QStringLiteral("ConHab"), autos ? cliente.codigo : 0},
         {QStringLiteral("ConOca"), 0},
         {QStringLiteral("Beneficiario"), 0},
         {QStringLiteral("IDPatrimonio"), patrimonio},
         {QStringLiteral("Sit"), QStringLiteral("V")},
         {QStringLiteral("Motivo"), 0},
         {QStringLiteral("MotivoAnula"), 0},
         {QStringLiteral("Clase"), QStringLiteral("I")},
         {QStringLiteral("Cobro"), QStringLiteral("D")},
         {QStringLiteral("AviCobro"), false},
         {QStringLiteral("CorreoA"), QStringLiteral("T")},
         {QStringLiteral("Recibo"), QStringLiteral("T")},
         {QStringLiteral("GenRec"), false},
         {QStringLiteral("Prima"), QVariant::fromValue(r.suma(Grupos3("PriNet")))},
         {QStringLiteral("Impuesto"), QVariant::fromValue(r.suma(Grupos3("Impuesto")))},
         {QStringLiteral("RecExt"),
          QVariant::fromValue(r.suma(Grupos3("RecExt") + QStringList{"Ips"}))},
         {QStringLiteral("Bonifica"), QVariant::fromValue(-r.dinero(QStringLiteral("Bonifica")))},
         {QStringLiteral("Consorcio"), QVariant::fromValue(r.suma(Grupos3("Consorcio")))},
         {QStringLiteral("Total"), QVariant::fromValue(r.dinero(QStringLiteral("TotRec")))},
         {QStringLiteral("Comision"), QVariant::fromValue(r.dinero(QStringLiteral("Comision")))},
         {QStringLiteral("NotaGar"), notas.join(QStringLiteral("\r\n"))},
         {QStringLiteral("Codigo"),
          altas.Siguiente(QStringLiteral("Poliza"), QStringLiteral("Codigo"))}});
    return true;
}

} // namespace

// Writes every policy in a transaction of its own, so those committed before a failure stay
// stored. A new run passes over them, because importaPoliza returns false for a policy it finds
// already recorded.
bool TCadenixGroupama::ImportarPolizas(const QString &, const QString &compania, const QDate &cargo)
{
    ui::HourglassGuard reloj;
    db::Database &base = *Entorno.base;
    // One helper on the same database connection serves the whole run, so its searches and inserts
    // take part in the transaction open at that moment.
    TAltasCadenix altas(base);
    // Both results are cleared first so that they describe this run and not an earlier one on the
    // same reader.
    Importados = 0;
    Fallos.clear();
    RecorrePolizas(QString(), [&](const TRegistroCadenix &r) {
        // Any failure rolls the policy back whole: no savepoint per statement.
        db::WholeUnit unidad(base);
        db::Transaction tr(base);
        const bool escrita =
            importaPoliza(altas, r, compania.toInt(), cargo, Entorno.hoy, Entorno.codigoMediador);
        // The commit also closes the transaction of a policy that was already there, which wrote
        // nothing. Counting comes after it, so a policy whose commit throws is not counted as
        // imported.
        tr.commit();
        if (escrita)
            ++Importados;
    });
    return true;
}
