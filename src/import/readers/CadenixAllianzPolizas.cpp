// The Allianz policy import: the branch list beside the file, then each new policy of the
// work table with its clients, branch, guarantees and insured object, as one unit of work.

#include "import/CadenixAltas.h"
#include "import/CadenixRutinas.h"
#include "import/readers/CadenixAllianz.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/WholeUnit.h"
#include "platform/ui/HourglassGuard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The branches of ramosc.csv that no insurer has yet.
void completaRamos(TAltasCadenix &altas, const QString &fichero, int compania)
{
    // The directory comes from the import file's own absolute path, so the branch list is looked
    // for there whatever the working directory of the program is.
    const QString ruta = QFileInfo(fichero).absoluteDir().filePath(QStringLiteral("ramosc.csv"));
    // A missing list throws before the first policy is read, because ImportarPolizas calls this
    // function ahead of its loop.
    if (!QFile::exists(ruta))
        throw db::Error(QStringLiteral("No se encuentra el fichero de ramos ") +
                        QDir::toNativeSeparators(ruta) + QLatin1Char('.'));
    // Counts from 1 over the lines LeeLineasCadenix returns and serves the error message alone. It
    // is raised before the line is examined, so the message names the line being read.
    int numero = 0;
    for (const QString &linea : LeeLineasCadenix(ruta)) {
        ++numero;
        const QStringList items = ListaDelimitada(linea);
        // Columns are asked for from 1, and one beyond the end of the line throws with the file,
        // line and column. The check happens on use: a line with just a code passes if its branch
        // exists already, and fails at item(2) if the branch has to be added.
        auto item = [&](int n) {
            if (n > items.size())
                throw db::Error(QStringLiteral("Fichero %1, línea %2: falta la columna %3 (la "
                                               "línea tiene %4).")
                                    .arg(QDir::toNativeSeparators(ruta), QString::number(numero),
                                         QString::number(n), QString::number(items.size())));
            return items.at(n - 1);
        };
        const QString codigo = item(1);
        // The search ignores the insurer, so a code that another insurer has counts as present and
        // is skipped. importaPoliza searches within the one insurer instead and adds a row of its
        // own when it finds none there.
        if (altas.Entero(QStringLiteral("SELECT Codigo FROM Ramo WHERE UPPER(CodRCia) = UPPER(?)"),
                         {{QString(), codigo}}))
            continue;
        // The kind follows from the first two characters of the code: "1204" gives A and "2100"
        // gives D.
        const bool autos =
            codigo.startsWith(QLatin1String("12")) || codigo.startsWith(QLatin1String("13"));
        // These rows are written before the first policy's transaction opens, so rolling back a
        // policy does not take them away.
        altas.Inserta(QStringLiteral("Ramo"),
                      {{QStringLiteral("Ramo"), item(2)},
                       {QStringLiteral("Tipo"), autos ? QStringLiteral("A") : QStringLiteral("D")},
                       {QStringLiteral("Compania"), compania},
                       {QStringLiteral("Estado"), QStringLiteral("A")},
                       {QStringLiteral("CodRCia"), codigo},
                       {QStringLiteral("ComCobro"), 0},
                       {QStringLiteral("FijPol"), 0},
                       {QStringLiteral("PNT"), QStringLiteral("N")},
                       {QStringLiteral("Codigo"),
                        altas.Siguiente(QStringLiteral("Ramo"), QStringLiteral("Codigo"))}});
    }
}

// A client as found or added, along with the town and province codes worked out from the file's
// record. importaPoliza needs those two again for the address of the insured object. Zero means
// that the postal code gave no province, and then no town was looked up either.
struct ClienteAllianz
{
    TAltasCadenix::Cliente cliente;
    int poblacion = 0, provincia = 0;
};

// The policyholder (prefijo "Tom", name in Tomador) or the owner ("Prop", Propietario).
ClienteAllianz cliente(TAltasCadenix &altas, const TRegistroCadenix &r, bool tomador)
{
    // Both roles have the same set of columns under different prefixes, so t("Nif") reads TomNif
    // for the policyholder and PropNif for the owner.
    const QString p = tomador ? QStringLiteral("Tom") : QStringLiteral("Prop");
    auto t = [&](const char *campo) { return r.texto(p + QString::fromLatin1(campo)); };
    const QString nombre =
        r.texto(tomador ? QStringLiteral("Tomador") : QStringLiteral("Propietario"));
    // The postal code yields the province below, and the town's name is then searched within that
    // province.
    const QString postal = t("Pos"), pueblo = t("Pob");
    ClienteAllianz c;
    bool ok = false;
    // The province is the number in the first two characters of the postal code: "08010" gives 8.
    // An empty or non-numeric start gives 0, which skips the town search and leaves both codes at
    // 0.
    c.provincia = postal.left(2).toInt(&ok);
    if (!ok)
        c.provincia = 0;
    // The town first: a client already known may still bring a new town.
    if (c.provincia != 0) {
        // Towns of the same name in different provinces stay apart because the province is part of
        // the search. The ordering puts the lowest code first when a name is repeated within one
        // province.
        const auto pob =
            altas.Entero(QStringLiteral("SELECT Codigo FROM Poblacio WHERE Provincia = ? AND "
                                        "UPPER(Poblacion) = UPPER(?) ORDER BY Codigo"),
                         {{QString(), c.provincia}, {QString(), pueblo}});
        if (pob) {
            c.poblacion = *pob;
        } else {
            // The code is taken before the insert because the client's two address blocks and the
            // insured object refer to it as well.
            c.poblacion = altas.Siguiente(QStringLiteral("Poblacio"), QStringLiteral("Codigo"));
            altas.Inserta(QStringLiteral("Poblacio"), {{QStringLiteral("Postal"), postal},
                                                       {QStringLiteral("Poblacion"), pueblo},
                                                       {QStringLiteral("Provincia"), c.provincia},
                                                       {QStringLiteral("Codigo"), c.poblacion}});
        }
    }
    // Whether the split leaves a given name decides what follows: the client's type, the kind of
    // person and the form of the full name.
    const QString apellidos = ParteApellidos(nombre), nombrePila = ParteNombre(nombre);
    int idTipo = 0, perFisJur = 0;
    // A given name marks a natural person, PerFisJur 1. Without one, a policyholder becomes 2 with
    // a type derived from the name, while an owner keeps 0 in both fields.
    if (!nombrePila.isEmpty()) {
        idTipo = 17;
        perFisJur = 1;
    } else if (tomador) {
        idTipo = TipoClienteSociedad(apellidos);
        perFisJur = 2;
    }
    const QString telefono = t("Tel");
    // The file has a single telephone column, so the first digit picks the destination: a number
    // starting with 6 goes to Movil, and anything else, an empty one included, to Telefono1.
    const bool movil = telefono.startsWith(QLatin1Char('6'));
    const QString direccion = t("Domi");
    // The record's one address fills both the postal address and the correspondence columns, with
    // the same town and province codes. The full name is surnames, comma, given name, or the
    // surnames alone when there is no given name.
    c.cliente = altas.BuscaOCreaCliente(
        t("Nif"),
        {{QStringLiteral("Nif"), t("Nif")},
         {QStringLiteral("Apellidos"), apellidos},
         {QStringLiteral("Nombre"), nombrePila},
         {QStringLiteral("Cliente"),
          nombrePila.isEmpty() ? apellidos : apellidos + QStringLiteral(", ") + nombrePila},
         {QStringLiteral("Via"), QString()},
         {QStringLiteral("Direccion"), direccion},
         {QStringLiteral("Postal"), postal},
         {QStringLiteral("IDPais"), 1},
         {QStringLiteral("Poblacion"), c.poblacion},
         {QStringLiteral("Provincia"), c.provincia},
         {QStringLiteral("ViaCorreo"), QString()},
         {QStringLiteral("DirCorreo"), direccion},
         {QStringLiteral("PosCorreo"), postal},
         {QStringLiteral("IDCorreoPais"), 1},
         {QStringLiteral("PobCorreo"), c.poblacion},
         {QStringLiteral("PrvCorreo"), c.provincia},
         {QStringLiteral("Profesion"), 0},
         {movil ? QStringLiteral("Movil") : QStringLiteral("Telefono1"), telefono},
         {QStringLiteral("IDTipo"), idTipo},
         {QStringLiteral("PerFisJur"), perFisJur},
         {QStringLiteral("FechaNac"), r.valor(p + QStringLiteral("FecNac"))},
         {QStringLiteral("FechaCar"), r.valor(p + QStringLiteral("FecCar"))},
         {QStringLiteral("IDNacionalidad"), 1},
         {QStringLiteral("IDIdioma"), altas.IdiomaEspanol()},
         {QStringLiteral("Sexo"), QStringLiteral("N")},
         {QStringLiteral("Estado"), QStringLiteral("N")},
         {QStringLiteral("Agente"), 0},
         {QStringLiteral("Publicidad"), true},
         {QStringLiteral("Felicitacion"), true},
         {QStringLiteral("Fumador"), false},
         {QStringLiteral("Zurdo"), false},
         {QStringLiteral("Fecha"), r.valor(QStringLiteral("FecEfe"))}});
    return c;
}

// The code of a guarantee by its name, ignoring case; added when missing.
int garantia(TAltasCadenix &altas, const QString &nombre)
{
    // The lookup comes first so that a name differing just in case reuses the existing guarantee
    // instead of adding a second one.
    if (const auto g = altas.Entero(
            QStringLiteral("SELECT Codigo FROM Garantia WHERE UPPER(Garantia) = UPPER(?) "
                           "ORDER BY Codigo"),
            {{QString(), nombre}}))
        return *g;
    // The new code is kept in a variable because the caller needs it for the RamGar and PolGar
    // rows.
    const int codigo = altas.Siguiente(QStringLiteral("Garantia"), QStringLiteral("Codigo"));
    altas.Inserta(QStringLiteral("Garantia"),
                  {{QStringLiteral("Garantia"), nombre}, {QStringLiteral("Codigo"), codigo}});
    return codigo;
}

// Writes one record of the work table. The order matters, since each step uses codes from earlier
// ones: clients, branch, guarantees, insured object, policy, and last the policy's guarantees. The
// caller must hold the transaction, as nothing is committed here. For a policy number already in
// the database the earlier steps still run, but the policy row is not rewritten and just its
// missing guarantees are added.
void importaPoliza(TAltasCadenix &altas, const TRegistroCadenix &r, int compania,
                   const QDate &cargo, int mediador)
{
    auto t = [&](const char *campo) { return r.texto(QString::fromLatin1(campo)); };
    // The owner is a client of its own only with a NIF of its own.
    std::optional<ClienteAllianz> propietario;
    // The two texts are compared as they stand. Equal ones, two empty ones included, leave
    // propietario unset, and the policyholder then stands as owner.
    if (t("TomNif") != t("PropNif"))
        propietario = cliente(altas, r, false);
    const ClienteAllianz tomador = cliente(altas, r, true);
    // The code of the separate owner if there is one, otherwise the policyholder's.
    const int dueno = (propietario ? *propietario : tomador).cliente.codigo;

    const QString codRam = t("CodRam");
    // The key is in upper case to agree with the UPPER comparison in the query, so "ab1" and "AB1"
    // share one entry. It can leave out the insurer because altas lives for a single import, which
    // has a single insurer.
    const int ramo = altas.Recuerda(QStringLiteral("Ramo/") + codRam.toUpper(), [&] {
        if (const auto r =
                altas.Entero(QStringLiteral("SELECT Codigo FROM Ramo WHERE Compania = ? AND "
                                            "UPPER(CodRCia) = UPPER(?) ORDER BY Codigo"),
                             {{QString(), compania}, {QString(), codRam}}))
            return *r;
        // A branch unknown to this insurer is added with its code as a provisional name: code 1234
        // is named " (1234)" with a leading space. Its kind comes from the policy record, not from
        // the prefix rule of completaRamos.
        const int nuevo = altas.Siguiente(QStringLiteral("Ramo"), QStringLiteral("Codigo"));
        altas.Inserta(QStringLiteral("Ramo"),
                      {{QStringLiteral("Ramo"), QStringLiteral(" (") + codRam + QLatin1Char(')')},
                       {QStringLiteral("Compania"), compania},
                       {QStringLiteral("CodRCia"), codRam},
                       {QStringLiteral("Tipo"), t("TipRam")},
                       {QStringLiteral("PNT"), QStringLiteral("N")},
                       {QStringLiteral("ComCobro"), 0},
                       {QStringLiteral("FijPol"), 0},
                       {QStringLiteral("Estado"), QStringLiteral("A")},
                       {QStringLiteral("Codigo"), nuevo}});
        return nuevo;
    });

    // The guarantees named, each with its value; the branch offers them all.
    std::vector<std::pair<int, QString>> garantias;
    // GarN and ValorN belong together by number. An empty name skips its value too but does not
    // end the loop: with Gar1 and Gar3 filled, the list holds two pairs, with Valor1 and Valor3.
    for (int n = 1; n <= 8; ++n) {
        const QString nombre = r.texto(QStringLiteral("Gar%1").arg(n));
        if (!nombre.isEmpty())
            garantias.emplace_back(altas.Recuerda(QStringLiteral("Garantia/") + nombre.toUpper(),
                                                  [&] { return garantia(altas, nombre); }),
                                   r.texto(QStringLiteral("Valor%1").arg(n)));
    }
    for (const auto &[g, valor] : garantias) {
        // A plain copy, because C++17 does not let a lambda capture a structured binding.
        const int codigo = g;
        // Links the guarantee to the branch unless the link exists. The key holds both codes, for
        // instance "RamGar/5/12" for branch 5 and guarantee 12. The value returned by the lambda
        // is not used here.
        altas.Recuerda(QStringLiteral("RamGar/%1/%2").arg(ramo).arg(codigo), [&] {
            if (!altas.Entero(QStringLiteral("SELECT Codigo FROM RamGar WHERE Ramo = ? AND "
                                             "Garantia = ?"),
                              {{QString(), ramo}, {QString(), codigo}}))
                altas.Inserta(QStringLiteral("RamGar"), {{QStringLiteral("Ramo"), ramo},
                                                         {QStringLiteral("Garantia"), codigo}});
            return codigo;
        });
    }

    // Depends on the policyholder being a natural person, so the policyholder must have been
    // resolved before this point.
    const QString tipo = TipoPatrimonioAllianz(t("TipRam"), codRam, tomador.cliente.perFisJur == 1);
    const QString matricula = t("Matricula"), riesgo = t("Riesgo");
    // A plate identifies the object just in branches of kind A. There the description is the
    // plate, a space and the risk text; elsewhere the plate is passed empty and the risk text
    // stands alone.
    const bool porMatricula = t("TipRam") == QLatin1String("A") && !matricula.isEmpty();
    // The owner's code is stored for these three kinds, and 0 for the others.
    const bool conPropietario =
        tipo == QLatin1String("V") || tipo == QLatin1String("I") || tipo == QLatin1String("E");
    // The object takes the policyholder's address, even when the owner is a different client, and
    // the policy's effect date as its entry date.
    const int patrimonio = altas.BuscaOCreaPatrimonio(
        tomador.cliente.codigo, tipo, porMatricula ? matricula : QString(),
        porMatricula ? matricula + QLatin1Char(' ') + riesgo : riesgo, true,
        {{QStringLiteral("IDPropietario"), conPropietario ? dueno : 0},
         {QStringLiteral("Patrimonio"), riesgo},
         {QStringLiteral("Via"), QString()},
         {QStringLiteral("Direccion"), tomador.cliente.direccion},
         {QStringLiteral("Postal"), tomador.cliente.postal},
         {QStringLiteral("IDPais"), 1},
         {QStringLiteral("IDPoblacion"), tomador.poblacion},
         {QStringLiteral("IDProvincia"), tomador.provincia},
         {QStringLiteral("FechaAlta"), r.valor(QStringLiteral("FecEfe"))},
         {QStringLiteral("IDClasePatrimonio"), 0},
         {QStringLiteral("Clase"), 0}});

    const QString numero = t("PolCia");
    // A missing policy turns into 0, which the next line reads as a new one.
    int poliza = altas
                     .Entero(QStringLiteral("SELECT Codigo FROM Poliza WHERE Poliza = ? "
                                            "ORDER BY Codigo"),
                             {{QString(), numero}})
                     .value_or(0);
    // Has to be noted now: poliza receives the new code inside the block below and could no longer
    // tell the two cases apart at the guarantees.
    const bool existia = poliza != 0;
    if (!existia) {
        // One flag settles three columns. When the insurer collects, CobCia and CobBan are true
        // and Cobrador is 0; otherwise both are false and the mediator is the collector.
        const bool cobCia = r.logico(QStringLiteral("CobCia"));
        const QVariant baja = r.valor(QStringLiteral("FecBaja"));
        // A valid cancellation date brings the policy in as cancelled, with Sit "A" and
        // MotivoAnula 10. An empty or invalid one gives "V" and 0.
        const bool anulada = baja.toDate().isValid();
        const QString reemplaza = t("ReemplazaA");
        // Searched before the new policy is inserted, so the row about to be written cannot be
        // found as its own predecessor. A blank or unknown number gives 0, and no older policy is
        // updated.
        const int reeA =
            reemplaza.isEmpty()
                ? 0
                : altas
                      .Entero(QStringLiteral("SELECT Codigo FROM Poliza WHERE Poliza LIKE ? "
                                             "ORDER BY Codigo"),
                              {{QString(), reemplaza}})
                      .value_or(0);
        const QVariant efecto = r.valor(QStringLiteral("FecEfe"));
        // Taken ahead of the insert because the replaced policy and the PolGar rows below need the
        // same code.
        poliza = altas.Siguiente(QStringLiteral("Poliza"), QStringLiteral("Codigo"));
        // The single effect date fills FecPro, FecAlta, FechaCiclo and EfeRecibo. Prima is taken
        // from the three net premium columns, while the other amounts start as zero Money values.
        // ConHab is the policyholder for kind V and 0 for the rest.
        altas.Inserta(
            QStringLiteral("Poliza"),
            {{QStringLiteral("Poliza"), numero},
             {QStringLiteral("Compania"), compania},
             {QStringLiteral("Ramo"), ramo},
             {QStringLiteral("Proveedor"), 0},
             {QStringLiteral("Inspector"), 0},
             {QStringLiteral("SubAgente"), mediador},
             {QStringLiteral("Cobrador"), cobCia ? 0 : mediador},
             {QStringLiteral("CobCia"), cobCia},
             {QStringLiteral("CobBan"), cobCia},
             {QStringLiteral("IDClienteMandato"), 0},
             {QStringLiteral("FecPro"), efecto},
             {QStringLiteral("FecAlta"), efecto},
             {QStringLiteral("FechaCiclo"), efecto},
             {QStringLiteral("EfeRecibo"), efecto},
             {QStringLiteral("FecBaja"), baja},
             {QStringLiteral("Sit"), anulada ? QStringLiteral("A") : QStringLiteral("V")},
             {QStringLiteral("Motivo"), 0},
             {QStringLiteral("MotivoAnula"), anulada ? 10 : 0},
             {QStringLiteral("FecCargo"), cargo},
             {QStringLiteral("VtoRecibo"), r.valor(QStringLiteral("FecVto"))},
             {QStringLiteral("ForPago"), t("ForPago")},
             {QStringLiteral("Tomador"), tomador.cliente.codigo},
             {QStringLiteral("ConHab"), tipo == QLatin1String("V") ? tomador.cliente.codigo : 0},
             {QStringLiteral("ConOca"), 0},
             {QStringLiteral("Beneficiario"), 0},
             {QStringLiteral("IDPatrimonio"), patrimonio},
             {QStringLiteral("Clase"), QStringLiteral("I")},
             {QStringLiteral("Recibo"), QStringLiteral("T")},
             {QStringLiteral("Cobro"), QStringLiteral("D")},
             {QStringLiteral("AviCobro"), false},
             {QStringLiteral("GenRec"), false},
             {QStringLiteral("CorreoA"), QStringLiteral("T")},
             {QStringLiteral("Prima"),
              QVariant::fromValue(r.suma({"PrimaNeta1", "PrimaNeta2", "PrimaNeta3"}))},
             {QStringLiteral("Impuesto"), QVariant::fromValue(Money())},
             {QStringLiteral("RecExt"), QVariant::fromValue(Money())},
             {QStringLiteral("Bonifica"), QVariant::fromValue(Money())},
             {QStringLiteral("Consorcio"), QVariant::fromValue(Money())},
             {QStringLiteral("Total"), QVariant::fromValue(Money())},
             {QStringLiteral("Comision"), QVariant::fromValue(Money())},
             {QStringLiteral("ReeA"), reeA},
             {QStringLiteral("ReeS"), 0},
             {QStringLiteral("Codigo"), poliza}});
        // The replaced policy records its replacement.
        if (reeA > 0)
            altas.base().exec(
                QStringLiteral("UPDATE Poliza SET MotivoAnula = 10, ReeS = ? WHERE Codigo = ?"),
                {{QString(), poliza}, {QString(), reeA}});
    }
    // Guarantees the policy lacks, also when it was there already (a new one has none).
    for (const auto &[g, valor] : garantias)
        if (!existia ||
            !altas.Entero(QStringLiteral("SELECT Codigo FROM PolGar WHERE Poliza = ? AND "
                                         "Garantia = ?"),
                          {{QString(), poliza}, {QString(), g}}))
            altas.Inserta(QStringLiteral("PolGar"), {{QStringLiteral("Poliza"), poliza},
                                                     {QStringLiteral("Garantia"), g},
                                                     {QStringLiteral("Valor"), valor}});
}

} // namespace

// Runs the whole policy import. The branch list goes first, so that importaPoliza can find
// branches with their proper names rather than adding provisional ones. Each policy then gets a
// transaction of its own, so those committed earlier remain when a later one fails. The result is
// true whenever the end is reached; a missing branch list is reported by exception, not by false.
bool TCadenixAllianz::ImportarPolizas(const QString &fichero, const QString &compania,
                                      const QDate &cargo)
{
    // Entorno.base is dereferenced without a check, so it must be set before the call.
    db::Database &base = *Entorno.base;
    TAltasCadenix altas(base);
    // A text that is not a number becomes insurer 0.
    const int cia = compania.toInt();
    // The counter and the failure list are cleared before any work, so a second import on the same
    // object starts from nothing.
    Importados = 0;
    Fallos.clear();
    completaRamos(altas, fichero, cia);
    ui::HourglassGuard reloj;
    // In ascending effect date, the policies without one first.
    RecorrePolizas(QStringLiteral("CASE WHEN FecEfe IS NULL THEN 0 ELSE 1 END, FecEfe"),
                   [&](const TRegistroCadenix &r) {
                       // Any failure rolls the policy back whole: no savepoint per statement.
                       db::WholeUnit unidad(base);
                       // Declared after unidad and therefore destroyed before it, so the
                       // transaction ends while the whole-unit mode is still in force.
                       db::Transaction tr(base);
                       importaPoliza(altas, r, cia, cargo, Entorno.codigoMediador);
                       tr.commit();
                       // Counted after the commit, so a policy that throws on the way is not
                       // included.
                       ++Importados;
                   });
    return true;
}
