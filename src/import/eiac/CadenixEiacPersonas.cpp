// The EIAC reader's parties (policyholders, drivers, bank mandates and the places they
// refer to) and the product and guarantees of a policy.

#include "import/CadenixAltas.h"
#include "import/CadenixRutinas.h"
#include "import/CadenixTablas.h"
#include "import/eiac/CadenixEiac.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"

namespace {

using Campos = std::vector<std::pair<QString, QVariant>>;

// Literals are read as UTF-8, which keys and texts with letters outside ASCII, such as "España"
// and "Español", need to reach the database intact.
QString S(const char *t)
{
    return QString::fromUtf8(t);
}

// The civil-status letter of the client's list for a file code; none for other codes.
QString EstadoCivilEiac(const QString &codigo)
{
    // Each pair holds the file's code first and the client's letter second, so "CA" gives "C". A
    // code not in the list falls through to a null string, which importaPersona takes as a sign to
    // keep its default.
    static const std::pair<const char *, const char *> lista[] = {
        {"CA", "C"}, {"DI", "D"}, {"SE", "E"}, {"SO", "S"}, {"VI", "V"}};
    for (const auto &[c, v] : lista)
        if (codigo == QLatin1String(c))
            return QString::fromLatin1(v);
    return QString();
}

// The empty result for an unlisted code matters to the caller: importaPersona turns it into "N"
// for a policyholder and leaves the column out for a driver.
QString SexoClienteEiac(const QString &codigo)
{
    if (codigo == QLatin1String("HO"))
        return QStringLiteral("H");
    if (codigo == QLatin1String("MU"))
        return QStringLiteral("M");
    return QString();
}

// An empty text becomes a null value, so a missing date is stored as null and FechaEiac is not
// asked to parse it.
QVariant FechaOpcional(const QString &texto)
{
    return texto.isEmpty() ? QVariant() : QVariant(FechaEiac(texto));
}

// The enum is local to this namespace, so importaPersona receives it as a plain int and compares
// it with these names.
enum Clase { Fisica, Juridica, Conductor };

} // namespace

int TCadenixEiac::ImportarPersona(const TNodoEiac &tomador, const QDate &fecha)
{
    if (tomador.Tiene(S("PersonaFisica")))
        return ImportarPersonaFisica(tomador.Hijo(S("PersonaFisica")), fecha);
    return ImportarPersonaJuridica(tomador.Hijo(S("PersonaJuridica")), fecha);
}

int TCadenixEiac::ImportarPersonaFisica(const TNodoEiac &persona, const QDate &fecha)
{
    return importaPersona(persona, fecha, Fisica);
}

int TCadenixEiac::ImportarPersonaJuridica(const TNodoEiac &persona, const QDate &fecha)
{
    return importaPersona(persona, fecha, Juridica);
}

// Finds or creates the client for one person node and returns its code, or 0 when there is no
// usable number. The three classes share this body, and clase decides which columns are written
// and which defaults they get.
int TCadenixEiac::importaPersona(const TNodoEiac &persona, const QDate &fecha, int clase)
{
    const QString nif = persona.Texto(S("IdPersona"));
    // A legal person without a number of its own ("NO") is still a client; a person is not.
    if (nif.isEmpty() || (clase != Juridica && nif == QLatin1String("NO")))
        return 0;
    const QStringList claveNif{S("Nif")};
    // A result of 0 means not found. A client already on record is returned as it is: nothing from
    // the node is written over its data.
    if (const int c = busca(S("Cliente"), S("Codigo"), claveNif, {nif}))
        return c;

    const bool juridica = clase == Juridica;
    // Trimming drops the space left when one surname is missing: "Ruiz" with no second surname
    // stays "Ruiz".
    const QString apellidos =
        juridica
            ? persona.Texto(S("RazonSocial"))
            : (persona.Texto(S("Apellido1")) + QLatin1Char(' ') + persona.Texto(S("Apellido2")))
                  .trimmed();
    const QString nombre = juridica ? QString() : persona.Texto(S("Nombre"));
    // The separator only shows in the full name: "Ruiz Gil" and "Ana" give "Ruiz Gil, Ana" for a
    // policyholder, and the same with two spaces after the comma for a driver.
    const QString separador = clase == Conductor ? S(",  ") : S(", ");
    const TNodoEiac dom = persona.Hijo(S("Domicilio"));
    Campos c;
    c.emplace_back(S("Nif"), nif);
    c.emplace_back(S("Apellidos"), apellidos);
    if (!juridica)
        c.emplace_back(S("Nombre"), nombre);
    // Without a given name, which includes every legal person, the full name is just the surnames
    // or company name, with no dangling comma.
    c.emplace_back(S("Cliente"), nombre.isEmpty() ? apellidos : apellidos + separador + nombre);
    c.emplace_back(S("Direccion"), dom.Texto(S("ClaseVia")) + QLatin1Char(' ') +
                                       dom.Texto(S("NombreVia")) + QLatin1Char(' ') +
                                       dom.Texto(S("OtrosDatosVia")));
    c.emplace_back(S("Postal"), dom.Texto(S("CodigoPostal")));
    // An address without a country counts as Spanish. The country must be resolved before the
    // province, whose lookup is keyed by it, and the same code also serves as the nationality.
    const int pais = BuscarPais(dom.Tiene(S("Pais")) ? dom.Texto(S("Pais")) : S("España"));
    c.emplace_back(S("IDPais"), pais);
    // A driver's address names its province and town only when the file gives them.
    const bool conProvincia = clase != Conductor || dom.Tiene(S("Provincia"));
    const bool conPoblacion = clase != Conductor || dom.Tiene(S("Poblacion"));
    int provincia = 0;
    if (conProvincia) {
        provincia = BuscarProvincia(pais, dom.Texto(S("Provincia")));
        c.emplace_back(S("Provincia"), provincia);
        // The town is nested under the province because it is searched by province code. A
        // driver's address with a town but no province therefore stores neither.
        if (conPoblacion)
            c.emplace_back(S("Poblacion"), BuscarPoblacion(provincia, dom.Texto(S("Poblacion"))));
    }
    if (clase != Conductor)
        for (const char *cero : {"Profesion", "PobCorreo", "PrvCorreo", "IDCorreoPais"})
            c.emplace_back(S(cero), 0);
    c.emplace_back(S("IDIdioma"), BuscarIdioma(S("Español")));
    c.emplace_back(S("IDNacionalidad"), pais);
    c.emplace_back(S("Publicidad"), true);
    c.emplace_back(S("Felicitacion"), true);
    if (clase != Fisica) {
        c.emplace_back(S("Fumador"), false);
        c.emplace_back(S("Zurdo"), false);
    }
    c.emplace_back(S("Agente"), 0);
    // The type of a legal person is worked out from its company name. For the other classes it
    // depends on the given name: with one, IDTipo is 17 and PerFisJur 1; without one, both are 0.
    if (juridica) {
        c.emplace_back(S("IDTipo"), TipoClienteSociedad(apellidos));
        c.emplace_back(S("PerFisJur"), 2);
    } else {
        c.emplace_back(S("IDTipo"), nombre.isEmpty() ? 0 : 17);
        c.emplace_back(S("PerFisJur"), nombre.isEmpty() ? 0 : 1);
    }
    c.emplace_back(S("Fecha"), fecha);
    const QString sexo = juridica ? QString() : SexoClienteEiac(persona.Texto(S("Sexo")));
    // A policyholder always gets a value, "N" when the sex is missing or unknown; a driver's
    // column is written only for a recognised code.
    if (clase != Conductor || !sexo.isEmpty())
        c.emplace_back(S("Sexo"), sexo.isEmpty() ? S("N") : sexo);
    // The default survives unless the file brings a listed code: a natural policyholder with "SO"
    // gets "S" and with an unlisted code keeps "N", while a driver with an unlisted code keeps the
    // null string.
    QString estado = clase == Conductor ? QString() : S("N");
    if (!juridica && persona.Tiene(S("EstadoCivil"))) {
        const QString e = EstadoCivilEiac(persona.Texto(S("EstadoCivil")));
        if (!e.isEmpty())
            estado = e;
    }
    c.emplace_back(S("Estado"), estado);
    if (!juridica)
        c.emplace_back(S("FechaNac"), FechaOpcional(persona.Texto(S("FechaNacimiento"))));
    const int codigo = siguiente(S("Cliente"), S("Codigo"));
    c.emplace_back(S("Codigo"), codigo);
    inserta(S("Cliente"), c);
    // The key fields and values must be the same ones given to busca above, since the new code is
    // noted under them.
    anota(S("Cliente"), claveNif, {nif}, codigo);
    return codigo;
}

// The person's data sits in the DatosConductor child, but the licence data is read from the driver
// node itself.
int TCadenixEiac::ImportarConductor(const TNodoEiac &conductor, const QDate &fecha)
{
    const TNodoEiac datos = conductor.Hijo(S("DatosConductor"));
    const QString nif = datos.Texto(S("IdPersona"));
    // Repeats importaPersona's own test for a driver, so that the update below is not run for
    // client 0.
    if (nif.isEmpty() || nif == QLatin1String("NO"))
        return 0;
    const int codigo = importaPersona(datos, fecha, Conductor);
    // The licence data is written also on a client that already existed.
    Campos c;
    const QString permiso = conductor.Texto(S("FechaPermiso"));
    if (!permiso.isEmpty())
        c.emplace_back(S("FechaCar"), FechaEiac(permiso));
    if (conductor.Tiene(S("TipoPermiso")))
        c.emplace_back(S("TipoCarnet"), conductor.Texto(S("TipoPermiso")));
    // Missing licence data is left out of c, so it does not blank what the client already has.
    // When the file gives neither item, c arrives here empty.
    actualiza(S("Cliente"), S("Codigo"), codigo, c);
    return codigo;
}

// Returns the mandate for this client and account, creating it if needed. The key is the pair, so
// one IBAN used by two clients has a mandate for each.
int TCadenixEiac::ImportarMandato(const TNodoEiac &cuenta, int cliente)
{
    // A policy without a policyholder gets no mandate of its own.
    if (cliente == 0)
        return 0;
    const QString iban = cuenta.Texto(S("IBAN"));
    const QStringList claveMandato{S("IDCliente"), S("NumeroCuenta")};
    if (const int m = busca(S("CliMan"), S("IDClienteMandato"), claveMandato, {cliente, iban}))
        return m;
    QString nif, titular;
    // A holder named in the file takes precedence; the client's own number and name are used only
    // when the account has no Titular node.
    if (cuenta.Tiene(S("Titular"))) {
        const TNodoEiac t = cuenta.Hijo(S("Titular"));
        if (t.Tiene(S("PersonaFisica"))) {
            const TNodoEiac p = t.Hijo(S("PersonaFisica"));
            nif = p.Texto(S("IdPersona"));
            titular = p.Texto(S("Nombre")) + QLatin1Char(' ') + p.Texto(S("Apellido1")) +
                      QLatin1Char(' ') + p.Texto(S("Apellido2"));
        } else {
            const TNodoEiac p = t.Hijo(S("PersonaJuridica"));
            nif = p.Texto(S("IdPersona"));
            titular = p.Texto(S("RazonSocial"));
        }
    }
    // The row is read by position: 0 is the number, 1 the holder's name and 2 the mandate date, so
    // filaCliente's column order matters. The reference is read again in the insert below, after
    // siguiente, and must still be valid there.
    const db::ResultSet &cli = filaCliente(cliente);
    const bool hay = !cli.rows.isEmpty();
    if (!cuenta.Tiene(S("Titular")) && hay) {
        nif = cli.rows[0].value(0).toString();
        titular = cli.rows[0].value(1).toString();
    }
    const QString entidad = cuenta.Texto(S("Entidad"));
    const int codigo = siguiente(S("CliMan"), S("IDClienteMandato"));
    inserta(S("CliMan"),
            {{S("IDCliente"), cliente},
             {S("FechaMandato"), hay ? cli.rows[0].value(2) : QVariant()},
             {S("IDTipoMandato"), 5},
             {S("IDTipoPago"), 0},
             {S("Firmado"), false},
             {S("Cancelado"), false},
             {S("NumeroCuenta"), iban},
             {S("Entidad"),
              entidad.isEmpty() ? QVariant() : QVariant(EnteroDeEiac(cuenta, S("Entidad")))},
             {S("ClienteMandato"), iban + S(" IBAN")},
             {S("Nif"), nif},
             {S("Titular"), titular},
             {S("IDClienteMandato"), codigo}});
    anota(S("CliMan"), claveMandato, {cliente, iban}, codigo);
    return codigo;
}

// Find or create: busca's 0 means no such row, then a new code is taken, inserted and noted under
// the same key. BuscarIdioma follows the same steps.
int TCadenixEiac::BuscarPais(const QString &nombre)
{
    if (const int c = busca(S("tblPais"), S("IDPais"), {S("Pais")}, {nombre}))
        return c;
    const int nuevo = siguiente(S("tblPais"), S("IDPais"));
    inserta(S("tblPais"), {{S("Pais"), nombre}, {S("IDPais"), nuevo}});
    anota(S("tblPais"), {S("Pais")}, {nombre}, nuevo);
    return nuevo;
}

int TCadenixEiac::BuscarIdioma(const QString &nombre)
{
    if (const int c = busca(S("tblIdioma"), S("IDIdioma"), {S("Idioma")}, {nombre}))
        return c;
    const int nuevo = siguiente(S("tblIdioma"), S("IDIdioma"));
    inserta(S("tblIdioma"), {{S("Idioma"), nombre}, {S("IDIdioma"), nuevo}});
    anota(S("tblIdioma"), {S("Idioma")}, {nombre}, nuevo);
    return nuevo;
}

// Unlike the country and town lookups this one never creates a row, so an unknown province gives
// 0.
int TCadenixEiac::BuscarProvincia(int pais, const QString &codigo)
{
    // The province's code is a number: any other text names none.
    bool ok = false;
    // The conversion is decimal and ignores leading zeros: " 08 " is trimmed and becomes 8.
    const int n = codigo.trimmed().toInt(&ok);
    if (!ok)
        return 0;
    return busca(S("Provinci"), S("Codigo"), {S("IDPais"), S("Codigo")}, {pais, n});
}

int TCadenixEiac::BuscarPoblacion(int provincia, const QString &nombre)
{
    const QStringList campos{S("Provincia"), S("Poblacion")};
    // The search and the note both use the first 35 characters of the name, while the inserted row
    // is given the whole name. Changing the cut in only one of them would break the match between
    // the two.
    const QVariantList valores{provincia, nombre.left(35)};
    if (const int c = busca(S("Poblacio"), S("Codigo"), campos, valores))
        return c;
    const int nuevo = siguiente(S("Poblacio"), S("Codigo"));
    inserta(S("Poblacio"),
            {{S("Poblacion"), nombre}, {S("Provincia"), provincia}, {S("Codigo"), nuevo}});
    anota(S("Poblacio"), campos, valores, nuevo);
    return nuevo;
}

int TCadenixEiac::BuscarRamo(const TNodoEiac &datosRamo, const QString &compania)
{
    // The key joins branch and modality with nothing between them: "12" and "3" give "123". With
    // both empty there is no product to look for and nothing is created.
    const QString clave = datosRamo.Texto(S("RamoEntidad")) + datosRamo.Texto(S("ModalidadRamo"));
    if (clave.isEmpty())
        return 0;
    // Over every insurer's products: the branch code alone names the product.
    if (const int c = busca(S("Ramo"), S("Codigo"), {S("CodRCia")}, {clave}))
        return c;
    // The modality's description is preferred as the more specific name, with the branch's as
    // fallback.
    QString nombre = datosRamo.Texto(S("DescripcionModalidad"));
    if (nombre.isEmpty())
        nombre = datosRamo.Texto(S("DescripcionRamo"));
    const int nuevo = siguiente(S("Ramo"), S("Codigo"));
    // The insurer is recorded only when the product is created; a product found by its key keeps
    // the one it has.
    inserta(S("Ramo"),
            {{S("Codigo"), nuevo},
             {S("CodRCia"), clave},
             {S("Ramo"), nombre},
             {S("Compania"), EnteroEiac(compania)},
             {S("Tipo"), datosRamo.Texto(S("RamoDGS")) == QLatin1String("241") ? S("A") : S("D")},
             {S("PNT"), S("N")},
             {S("ComCobro"), 0},
             {S("FijPol"), 0},
             {S("Estado"), S("A")}});
    anota(S("Ramo"), {S("CodRCia")}, {clave}, nuevo);
    return nuevo;
}

// For each cover this makes sure the guarantee exists, then its link to the product, then adds the
// policy's own row. That last insert has no search before it, so a second call for the same policy
// would insert its covers again.
void TCadenixEiac::GrabarCoberturas(const std::vector<TNodoEiac> &riesgos, int poliza, int ramo,
                                    const QDate &alta)
{
    if (riesgos.empty())
        return;
    // Only the first risk's covers are the policy's.
    for (const TNodoEiac &cob : riesgos.front().Hijo(S("DatosCoberturas")).Hijos()) {
        const QString nombre = cob.Texto(S("DescripcionCobertura"));
        // The comparison is on the text itself, so only a missing amount or exactly "0" counts as
        // no capital, and Valor then starts as null.
        const bool hayCapital = cob.Tiene(S("CapitalAsegurado")) &&
                                cob.Texto(S("CapitalAsegurado")) != QLatin1String("0");
        int garantia = busca(S("Garantia"), S("Codigo"), {S("Garantia")}, {nombre});
        if (!garantia) {
            garantia = siguiente(S("Garantia"), S("Codigo"));
            // The Capital flag comes from the cover that first brings in the guarantee; later
            // covers with the same name do not change it.
            inserta(S("Garantia"),
                    {{S("Garantia"), nombre}, {S("Capital"), hayCapital}, {S("Codigo"), garantia}});
            anota(S("Garantia"), {S("Garantia")}, {nombre}, garantia);
        }
        const QStringList par{S("Ramo"), S("Garantia")};
        // The search returns the guarantee's own code, which is enough to tell whether the pair is
        // already linked.
        if (!busca(S("RamGar"), S("Garantia"), par, {ramo, garantia})) {
            inserta(S("RamGar"), {{S("Ramo"), ramo}, {S("Garantia"), garantia}});
            anota(S("RamGar"), par, {ramo, garantia}, garantia);
        }
        QDate inicio;
        const QString textoInicio = cob.Texto(S("FechaInicio"));
        // Only the start date has this fallback. An error from FechaEiac on the end date below is
        // not caught here and ends the whole call.
        try {
            inicio = FechaEiac(textoInicio);
        } catch (const db::Error &) {
            inicio = alta; // an unreadable start is the policy's
        }
        QVariant valor;
        if (hayCapital)
            valor = ValorGarantiaEiac(cob.Texto(S("CapitalAsegurado")));
        QVariant fin;
        if (cob.Tiene(S("FechaFin")))
            fin = FechaEiac(cob.Texto(S("FechaFin")));
        // A deductible with an exact value replaces the capital: with a capital of 30000 and a
        // ValorExacto of 300, Valor is made from 300. An empty ValorExacto leaves the capital in
        // place.
        if (cob.Tiene(S("DatosFranquicias"))) {
            const QString franquicia = cob.Texto(S("DatosFranquicias/ValorExacto"));
            if (!franquicia.isEmpty())
                valor = ValorGarantiaEiac(franquicia);
        }
        inserta(S("PolGar"), {{S("Poliza"), poliza},
                              {S("Garantia"), garantia},
                              {S("FechaInicio"), inicio},
                              {S("FechaFin"), fin},
                              {S("Valor"), valor}});
    }
}
