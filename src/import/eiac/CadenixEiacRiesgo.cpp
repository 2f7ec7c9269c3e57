// The insured object of an EIAC policy: the risk class decides the object's kind and how an
// object of the client is found again; a new one is filled by its class's block.

#include "core/Dominio.h"
#include "import/CadenixAltas.h"
#include "import/eiac/CadenixEiac.h"
#include "import/eiac/CodigosEiac.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"

#include <QRegularExpression>

namespace {

// Finds or adds the Patrimo row for the first risk of a policy and gives back its IDPatrimonio.
// ImportarRiesgo goes through the risk class twice: one switch picks the Tipo letter and the
// search key, and if no stored object answers to it, a second switch fills a FilaPatrimonio that
// is then inserted. Both switches must build shared texts, such as an address or a name, in the
// same way, or the object would not be found again. The local lambdas share the row, the note
// lines and the class name, from which the description is composed last. A malformed number throws
// before the insert, so no half-filled row is written.
QString S(const char *t)
{
    return QString::fromUtf8(t);
}

// The class elements, in the order they are looked for.
const char *const kClases[] = {"RiesgoAccidentes",
                               "RiesgoAutos",
                               "RiesgoComercios",
                               "RiesgoComunidades",
                               "RiesgoHogar",
                               "RiesgoAsistenciaSanitaria",
                               "RiesgoAsistenciaViaje",
                               "RiesgoCaucion",
                               "RiesgoConstruccion",
                               "RiesgoCredito",
                               "RiesgoDecesos",
                               "RiesgoDefensaJuridica",
                               "RiesgoIncendios",
                               "RiesgoIndustriales",
                               "RiesgoPerdidasDiversas",
                               "RiesgoRC",
                               "RiesgoSalud",
                               "RiesgoTransportes",
                               "RiesgoVida",
                               "OtrosDanos",
                               "OtrosMultirriesgos",
                               "OtrosRiesgos"};

// Position in kClases plus one, so both must keep the same order and length: RiesgoAutos is
// kClases[1] and Autos is 2. The value 0 is left free for "no class element found".
enum ClaseRiesgo {
    Accidentes = 1,
    Autos,
    Comercios,
    Comunidades,
    Hogar,
    AsistenciaSanitaria,
    AsistenciaViaje,
    Caucion,
    Construccion,
    Credito,
    Decesos,
    DefensaJuridica,
    Incendios,
    Industriales,
    PerdidasDiversas,
    RC,
    Salud,
    Transportes,
    Vida,
    OtrosDanos,
    OtrosMultirriesgos,
    OtrosRiesgos
};

// The value lists the class name is taken from.
const QString &ListaVehiculo()
{
    // Built on first use and then kept for the life of the program. NombreEnLista uses the address
    // of this string as part of its key, so the function has to return a reference to the static
    // and not a copy.
    static const QString l =
        S("\"No especificado=0\",\"Autobús=1\",\"Bicicleta=2\",\"Camión=3\",\"Ciclomotor=4\","
          "\"Cuatrimotor=5\",\"Furgoneta=6\",\"Motocicleta=7\",\"Remolque=8\",\"Tractor=9\","
          "\"Turismo=10\",\"VMP (patinete, ...)=11\"");
    return l;
}
const QString &ListaInmueble()
{
    static const QString l =
        S("\"No especificado=0\",\"Ático=1\",\"Chalet=2\",\"Edificio viviendas=3\",\"Local=4\","
          "\"Nave=5\",\"Oficina=6\",\"Piso=7\",\"Garaje=8\",\"Terreno=9\",\"Caravana=10\","
          "\"Casa pueblo=11\",\"Trastero=12\",\"Módulo=13\",\"Aparcamiento=14\",\"Planta baja=15\","
          "\"Prefabricado=16\",\"Adosado=17\",\"Edificio oficinas=18\",\"Urbanización=19\"");
    return l;
}
const QString &ListaGrupo()
{
    static const QString l =
        S("\"No especificado=0\",\"Familia=1\",\"Empleados=2\",\"Miembros/Socios=3\","
          "\"Alumnos=4\",\"Voluntarios=5\"");
    return l;
}
const QString &ListaObjeto()
{
    static const QString l =
        S("\"No especificado=0\",\"Dispositivo=1\",\"Instrumento musical=2\",\"Joya=3\","
          "\"Mueble=4\",\"Obra de arte=5\",\"Mercancías=7\"");
    return l;
}

// The client values the blocks copy.
struct ClienteRiesgo
{
    QString nif, nombre, sexo, estado, via, direccion, postal;
    QVariant fechaNac, poblacion, provincia, pais;
};

// The new row, its fields in the order they were first written.
// NombreDeValor of one of the program's fixed lists, worked out once per list and value: an
// import names the class of every object it adds.
QString NombreEnLista(const QString &lista, const QString &valor)
{
    // One cache per thread, so no lock is needed. Entries are not removed; their number stays
    // small because it is bound by the distinct list and value pairs asked for.
    thread_local QHash<std::pair<const void *, QString>, QString> nombres;
    // The list is identified by its address and not by its text, which spares hashing a long
    // string. It must therefore be a string that stays in place, such as the statics above; a
    // temporary could leave an entry that a different list at the same address would hit.
    const std::pair<const void *, QString> clave(&lista, valor);
    auto it = nombres.constFind(clave);
    if (it == nombres.constEnd())
        it = nombres.insert(clave, NombreDeValor(lista, valor));
    return *it;
}

// An ordered set of column values. campos holds the pairs in insertion order and donde maps a
// column name to its index there, so campos must grow through pon alone and must not be sorted or
// shortened, or the indexes would point to the wrong pairs.
class FilaPatrimonio
{
public:
    // Adds a field or overwrites its value in place. Estado, for example, is put first as "A" at
    // index 6; a later pon with "C" changes campos[6].second and the row still has a single
    // Estado.
    void pon(const QString &campo, const QVariant &v)
    {
        const auto it = donde.constFind(campo);
        if (it != donde.constEnd()) {
            campos[*it].second = v;
            return;
        }
        // The size is taken before the append, so it is the index the new pair is about to get.
        donde.insert(campo, campos.size());
        campos.emplace_back(campo, v);
    }
    // A field that was not put gives an invalid QVariant, the same as one put with no value;
    // callers can't tell the two apart.
    QVariant valor(const QString &campo) const
    {
        const auto it = donde.constFind(campo);
        return it == donde.constEnd() ? QVariant() : campos[*it].second;
    }
    // The value as text after TextoColumna has handled it for this Patrimo column, so that the
    // description is composed from column text and not from the raw text of the import.
    QString texto(const QString &campo) const
    {
        return TextoColumna(S("Patrimo"), campo, valor(campo).toString());
    }
    std::vector<std::pair<QString, QVariant>> campos;

private:
    QHash<QString, size_t> donde; // a field set again keeps its place
};

// Turns the client's one-letter civil status into the number kept in PersonaCivil. The comparison
// is exact, so an empty text, a lower-case letter or an unlisted one ends as 0.
int PersonaCivilDeEstado(const QString &estado)
{
    if (estado == QLatin1String("S"))
        return 3;
    if (estado == QLatin1String("C"))
        return 1;
    if (estado == QLatin1String("V"))
        return 4;
    if (estado == QLatin1String("D"))
        return 5;
    if (estado == QLatin1String("E"))
        return 2;
    return 0;
}

// A text for an integer field: empty stores nothing, anything but a whole number is an error.
QVariant EnteroCampo(const QString &campo, const QString &texto)
{
    // An invalid QVariant is still put in the row by the callers, so the column is present without
    // a value and is not stored as 0.
    if (texto.isEmpty())
        return {};
    bool ok = false;
    // Spaces around the number are accepted, so " 12 " gives 12. "1.5", a number too large for int
    // and a text of spaces alone all fail and reach the throw, because the emptiness test above
    // looks at the untrimmed text.
    const int v = texto.trimmed().toInt(&ok);
    if (!ok)
        throw db::Error(
            S("'%1' no es un valor entero válido para el campo '%2'").arg(texto, campo));
    return v;
}

// Joins the street parts with single spaces. The first space is put in even when both texts are
// empty, so a blank address gives " " and not an empty string. The search key and the stored
// Direccion both come from here; a change to the format would keep rows already stored from
// matching.
QString Direccion(const TNodoEiac &x)
{
    QString d = x.Texto(S("ClaseVia")) + QLatin1Char(' ') + x.Texto(S("NombreVia"));
    const QString otros = x.Texto(S("OtrosDatosVia"));
    if (!otros.isEmpty())
        d += QLatin1Char(' ') + otros;
    return d;
}

} // namespace

// Returns the IDPatrimonio of the object found or added, or 0 when there is no client. Just the
// first element of riesgos is used. Without a known class element no search is made and a new row
// of Tipo "R" is added with the presets.
int TCadenixEiac::ImportarRiesgo(const std::vector<TNodoEiac> &riesgos, int cliente,
                                 const QDate &fecha)
{
    // No insured object without a policyholder.
    if (cliente == 0)
        return 0;
    // An empty list gives a default node, so the code below can ask it for children without a
    // special case.
    const TNodoEiac riesgo = riesgos.empty() ? TNodoEiac() : riesgos.front();

    // Stays with empty members if the client has no row; the code below then works with empty
    // texts and null values.
    ClienteRiesgo cli;
    {
        const db::ResultSet &rs = filaCliente(cliente);
        if (!rs.rows.isEmpty()) {
            const auto &f = rs.rows[0];
            // Filled by position, so the order must follow the members of ClienteRiesgo and not
            // the columns: the texts come first, which is why column 6, the birth date, stands
            // after column 9. Reordering the members would shift values silently.
            cli = {f.value(0).toString(),
                   f.value(3).toString(),
                   f.value(4).toString(),
                   f.value(5).toString(),
                   f.value(7).toString(),
                   f.value(8).toString(),
                   f.value(9).toString(),
                   f.value(6),
                   f.value(10),
                   f.value(11),
                   f.value(12)};
        }
        // The values are in cli by now. rs is a reference, so nothing may read it after this line.
        m_filaCliente.reset(); // kept only from the policy's mandate to its object
    }

    // 1. The class element and what it is searched by.
    int clase = 0;
    TNodoEiac k;
    // The first class element found wins and the rest are not looked at. k becomes that element,
    // and the lambdas below read it by reference.
    for (int i = 0; i < int(std::size(kClases)); ++i)
        if (riesgo.Tiene(S(kClases[i]))) {
            clase = i + 1;
            k = riesgo.Hijo(S(kClases[i]));
            break;
        }
    // Decides between "P", the policyholder, and "T", somebody else. An identification of type
    // "CI" gives "T" whatever the number; otherwise the id must equal the client's nif exactly to
    // give "P". With no id to compare, a client that has a nombre counts as the insured person.
    auto personaLetra = [&]() -> QString {
        const QString id = k.Tiene(S("Persona")) ? k.Texto(S("Persona/IdPersona")) : QString();
        if (k.Tiene(S("Persona")) && k.Hijo(S("Persona")).Tiene(S("TipoIdentificacion")) &&
            k.Texto(S("Persona/TipoIdentificacion")) == QLatin1String("CI"))
            return S("T");
        if (!id.isEmpty())
            return id == cli.nif ? S("P") : S("T");
        return cli.nombre.isEmpty() ? S("T") : S("P");
    };
    // The starting letter; it survives in the branches that don't set another, such as a
    // DefensaJuridica with nothing but a Domicilio.
    QString letra = S("R");
    // Worked out once here and reused by the class blocks that store it, so that the key and the
    // row agree on Clase.
    int codigoClase = 0;
    QStringList campos;   // the key beside IDCliente and Tipo
    QVariantList valores; // their values
    // Turned off where the element gives nothing to tell one object from another. A search would
    // then run on IDCliente and Tipo alone and could return an unrelated object of the client.
    bool busca = true;
    // Set for Accidentes, whose MatRef is looked up by the function's own SELECT and not by the
    // member busca.
    bool exacta = false;
    // Adds the two address fields and their two values together. campos and valores are matched by
    // position, so whatever appends to one has to append as many entries to the other.
    auto porDireccion = [&](const TNodoEiac &x, bool hay) {
        campos << S("Direccion") << S("Postal");
        valores << (hay ? Direccion(x) : QString())
                << (hay ? x.Texto(S("CodigoPostal")) : QString());
    };
    // The element's address when the class has it (empty texts otherwise).
    auto porDireccionSiHay = [&](const char *elemento) {
        const bool hay = k.Tiene(S(elemento));
        porDireccion(hay ? k.Hijo(S(elemento)) : TNodoEiac(), hay);
    };
    // A building by its class and address.
    auto porClaseYDireccion = [&](int codigo, const char *elemento) {
        letra = S("I");
        codigoClase = codigo;
        campos << S("Clase");
        valores << codigoClase;
        // A null elemento means the caller adds the address itself, as Comunidades and Hogar do;
        // passing a name there too would put Direccion and Postal in the key twice.
        if (elemento)
            porDireccionSiHay(elemento);
    };
    // Must match what grupoVehiculo stores in MatRef, which is the same Matricula text.
    auto porMatricula = [&] {
        letra = S("V");
        campos << S("MatRef");
        valores << k.Texto(S("Vehiculo/Matricula"));
    };
    switch (clase) {
    case Accidentes:
        letra = personaLetra();
        exacta = true;
        campos << S("MatRef");
        // The id is a child of the risk itself, not of the class element k.
        valores << riesgo.Texto(S("IdRiesgo"));
        break;
    case Autos:
        letra = S("V");
        // Without a vehicle there is no plate to search by, so a new row is added and the client's
        // other vehicles are left alone.
        if (k.Tiene(S("Vehiculo")))
            porMatricula();
        else
            busca = false;
        break;
    case Comercios:
        letra = S("I");
        porDireccion(k.Hijo(S("SituacionRiesgo")), true);
        break;
    case Comunidades:
        porClaseYDireccion(ClaseComunidadEiac(k.Texto(S("ClaseComunidad"))), nullptr);
        porDireccion(k.Hijo(S("SituacionRiesgo")), true);
        break;
    case Hogar:
        porClaseYDireccion(ClaseInmuebleEiac(k.Texto(S("ClaseInmueble"))), nullptr);
        porDireccion(k.Hijo(S("SituacionRiesgo")), true);
        break;
    case AsistenciaSanitaria:
    case Decesos:
        // No further key fields: the search goes by client and letter, so an insured person
        // already stored with that letter is reused.
        letra = personaLetra();
        break;
    case AsistenciaViaje:
        if (k.Tiene(S("Vehiculo")))
            porMatricula();
        else if (k.Tiene(S("Persona")))
            letra = personaLetra();
        else {
            letra = S("T");
            busca = false;
        }
        break;
    case Caucion:
    case Credito:
        letra = S("O");
        break;
    case Construccion:
        porClaseYDireccion(ClaseObraEiac(k.Texto(S("ClaseObra"))), "DomicilioObra");
        break;
    case DefensaJuridica:
        // The order matters when several elements are present: a vehicle comes before a person and
        // a person before an address. The filling switch tests them in the same order, so the row
        // is filled from the element it was searched by.
        if (k.Tiene(S("Vehiculo")))
            porMatricula();
        else if (k.Tiene(S("Persona")))
            letra = personaLetra();
        else if (k.Tiene(S("Domicilio")))
            porDireccion(k.Hijo(S("Domicilio")), true);
        else
            busca = false;
        break;
    case Incendios:
        letra = S("I");
        porDireccion(k.Hijo(S("Domicilio")), true);
        break;
    case Industriales:
        letra = S("I");
        porDireccionSiHay("SituacionRiesgo");
        break;
    case PerdidasDiversas:
        if (k.Tiene(S("Vehiculo")))
            porMatricula();
        else if (k.Tiene(S("Persona")))
            letra = personaLetra();
        else
            letra = S("O");
        break;
    case RC:
        // The first element present, in the order Empresa, Animal, Maquina, Licencia, fixes the
        // letter and the key. Empresa adds no key fields, so a company object is searched by
        // client and letter alone.
        if (k.Tiene(S("Empresa"))) {
            letra = S("O");
        } else if (k.Tiene(S("Animal"))) {
            letra = S("S");
            campos << S("Patrimonio") << S("MatRef");
            // The same join as in the filling block: class "Perro" and breed "Galgo" give "Perro
            // Galgo" in both. The id follows as MatRef, so two animals of one breed stay apart if
            // their ids differ.
            valores << k.Texto(S("Animal/ClaseAnimal")) + QLatin1Char(' ') +
                           k.Texto(S("Animal/RazaAnimal"))
                    << k.Texto(S("Animal/IdAnimal"));
        } else if (k.Tiene(S("Maquina"))) {
            letra = S("M");
            campos << S("Patrimonio") << S("MatRef");
            valores << k.Texto(S("Maquina/Marca")) + QLatin1Char(' ') + k.Texto(S("Maquina/Modelo"))
                    << k.Texto(S("Maquina/Matricula"));
        } else if (k.Tiene(S("Licencia"))) {
            letra = S("D");
            campos << S("Patrimonio") << S("MatRef");
            valores << k.Texto(S("Licencia/DescripcionLicencia"))
                    << k.Texto(S("Licencia/IdLicencia"));
        } else {
            busca = false;
        }
        break;
    case Salud:
        // Without a Persona element the insured is taken to be the client, while Vida takes it to
        // be somebody else. personaLetra is not asked in that case, because it would decide by the
        // client's nombre.
        letra = k.Tiene(S("Persona")) ? personaLetra() : S("P");
        break;
    case Transportes:
        letra = S("B");
        codigoClase = 6;
        campos << S("Clase") << S("Patrimonio");
        valores << codigoClase << k.Texto(S("Mercancia"));
        break;
    case Vida:
        letra = k.Tiene(S("Persona")) ? personaLetra() : S("T");
        break;
    case OtrosDanos:
        letra = S("I");
        porDireccion(k.Hijo(S("Domicilio")), true);
        break;
    case OtrosMultirriesgos:
        porClaseYDireccion(ClaseInmuebleEiac(k.Texto(S("ClaseInmueble"))), "SituacionRiesgo");
        break;
    case OtrosRiesgos:
        letra = S("R");
        // Searched by the name the object is stored with, so that it is found again.
        campos << S("Patrimonio");
        valores << k.Texto(S("NombreRiesgo")) + QLatin1Char(' ') + k.Texto(S("DescripcionRiesgo"));
        break;
    default:
        busca = false;
        break;
    }

    // 4. An object of the client that describes the same thing.
    QStringList clave{S("IDCliente"), S("Tipo")};
    clave += campos;
    QVariantList valoresClave{cliente, letra};
    valoresClave += valores;
    if (busca) {
        int id = 0;
        if (exacta) {
            // The text passes through TextoColumna so that it is compared in the form it has for
            // that column. ORDER BY makes the first row the one with the lowest IDPatrimonio.
            const db::ResultSet rs = base().select(
                S("SELECT IDPatrimonio FROM Patrimo WHERE IDCliente = ? AND Tipo = ? AND "
                  "MatRef = ? ORDER BY IDPatrimonio"),
                {{QString(), cliente},
                 {QString(), letra},
                 {QString(), TextoColumna(S("Patrimo"), S("MatRef"), valores.at(0).toString())}});
            // An empty MatRef is stored as NULL.
            if (valores.at(0).toString().isEmpty())
                id = base()
                         .scalar(S("SELECT MIN(IDPatrimonio) FROM Patrimo WHERE IDCliente = ? "
                                   "AND Tipo = ? AND MatRef IS NULL"),
                                 {{QString(), cliente}, {QString(), letra}})
                         .toInt();
            else if (!rs.rows.isEmpty())
                id = rs.rows[0].value(0).toInt();
        } else {
            // The class name is needed because the local bool busca hides the member function of
            // the same name.
            id = TCadenixEiac::busca(S("Patrimo"), S("IDPatrimonio"), clave, valoresClave);
        }
        // An object found is returned as it stands; the values in the imported element are not
        // written over it.
        if (id != 0)
            return id;
    }

    // 5. A new row with the presets.
    FilaPatrimonio p;
    // Lines for Nota, in the order the blocks add them. They take what is worth keeping but has no
    // column of its own here.
    QStringList nota;
    QString nombreClase;
    // These puts fix the order of the fields in the insert. Values set later by the class block
    // replace the presets in place, so Descripcion can be empty here and be filled at the end.
    p.pon(S("Tipo"), letra);
    p.pon(S("IDCliente"), cliente);
    p.pon(S("Patrimonio"), QString());
    p.pon(S("Clase"), 0);
    p.pon(S("Uso"), 0);
    p.pon(S("Descripcion"), QString());
    p.pon(S("Estado"), S("A"));
    for (const char *c : {"IDPropietario", "IDPais", "IDProvincia", "IDPoblacion"})
        p.pon(S(c), 0);
    const QString alta = riesgo.Texto(S("FechaInicio"));
    // Put just when the element has a date; otherwise the insert does not name the column at all.
    if (!alta.isEmpty())
        p.pon(S("FechaAlta"), FechaEiac(alta));
    const QString fin = riesgo.Texto(S("FechaFin"));
    if (!fin.isEmpty()) {
        p.pon(S("FechaFin"), FechaEiac(fin));
        // Replaces the "A" put above, so an object with an end date is stored as "C".
        p.pon(S("Estado"), S("C"));
    }
    // Zeros for the coded fields of all kinds of object, so that a vehicle row, for instance,
    // still has InmuZona 0. The class block overwrites those it knows.
    for (const char *c :
         {"EmbarcaBandera", "EmbarcaZonaNavega", "InmuRegimen", "InmuZona", "OrganizaAmbito",
          "OrganizaTipoActividad", "OrganizaVolumen", "VehiculoCombustible", "VehiculoAmbito",
          "PersonaCivil", "PersonaLaboral", "PersonaEstudio"})
        p.pon(S(c), 0);

    // 7. The groups the class blocks share.
    auto grupoDireccion = [&](const TNodoEiac &x) {
        p.pon(S("Direccion"), Direccion(x));
        p.pon(S("Postal"), x.Texto(S("CodigoPostal")));
        // A missing Pais element means España. The three searches depend on each other: the
        // province is looked for inside the country found, and the town inside the province found,
        // so their order can't change.
        const int pais = BuscarPais(x.Tiene(S("Pais")) ? x.Texto(S("Pais")) : S("España"));
        p.pon(S("IDPais"), pais);
        const int provincia = BuscarProvincia(pais, x.Texto(S("Provincia")));
        p.pon(S("IDProvincia"), provincia);
        p.pon(S("IDPoblacion"), BuscarPoblacion(provincia, x.Texto(S("Poblacion"))));
    };
    // version: 0 none, 1 only when the element is there, 2 always.
    auto grupoVehiculo = [&](const TNodoEiac &x, int version) {
        p.pon(S("MatRef"), x.Texto(S("Matricula")));
        p.pon(S("Clase"), ClaseVehiculoEiac(x.Texto(S("ClaseVehiculo"))));
        QString nombre = x.Texto(S("Marca")) + QLatin1Char(' ') + x.Texto(S("Modelo"));
        // With make "X", model "Y" and version "Z" the name is "X Y Z". Version 1 drops the last
        // part and its space when the element is missing, while 2 adds the space even before an
        // empty text.
        if (version == 2 || (version == 1 && x.Tiene(S("Version"))))
            nombre += QLatin1Char(' ') + x.Texto(S("Version"));
        p.pon(S("Patrimonio"), nombre);
        p.pon(S("Uso"), UsoVehiculoEiac(x.Texto(S("UsoVehiculo"))));
        const QString creado = x.Texto(S("Antiguedad"));
        if (!creado.isEmpty())
            p.pon(S("FechaCreado"), FechaEiac(creado));
        const QString matricula = x.Texto(S("FechaMatriculacion"));
        if (!matricula.isEmpty())
            p.pon(S("FechaMatricula"), FechaEiac(matricula));
        p.pon(S("VehiculoBastidor"), x.Texto(S("Bastidor")));
        p.pon(S("VehiculoCombustible"), CombustibleEiac(x.Texto(S("Combustible"))));
        // An empty text leaves the field without a value, and one that is not a whole number stops
        // the import of this object before anything is inserted for it.
        p.pon(S("VehiculoCilindrada"),
              EnteroCampo(S("VehiculoCilindrada"), x.Texto(S("Cilindrada"))));
        p.pon(S("VehiculoPotencia"), EnteroCampo(S("VehiculoPotencia"), x.Texto(S("Potencia"))));
        p.pon(S("VehiculoPlaza"), EnteroCampo(S("VehiculoPlaza"), x.Texto(S("Plazas"))));
        // An unknown value is no value; a malformed one is still an error.
        const QString valor = x.Texto(S("Valor"));
        if (!valor.isEmpty())
            p.pon(S("Valor"), ImporteEiac(valor).toDouble());
        p.pon(S("VehiculoColor"), x.Texto(S("Color")));
        p.pon(S("VehiculoPma"), EnteroCampo(S("VehiculoPma"), x.Texto(S("Pma"))));
        p.pon(S("VehiculoRemolque"), x.Texto(S("Remolque")) != QLatin1String("false"));
    };
    auto datosPersona = [&] {
        // Birth date and civil status come from the client's row, not from the imported Persona. A
        // missing or invalid date is replaced by this fixed day, so FechaCreado is not left null.
        p.pon(S("FechaCreado"), cli.fechaNac.isNull() || !cli.fechaNac.toDate().isValid()
                                    ? QVariant(QDate(1899, 12, 30))
                                    : QVariant(cli.fechaNac.toDate()));
        p.pon(S("PersonaCivil"), PersonaCivilDeEstado(cli.estado));
    };
    // Reads the sex from the imported Persona and sets Clase and nombreClase together, so that the
    // stored number and the name in the description agree.
    auto sexoAsegurado = [&] {
        const int sexo = SexoEiac(k.Texto(S("Persona/Sexo")));
        p.pon(S("Clase"), sexo);
        nombreClase = NombreEnLista(ListaSexo(), QString::number(sexo));
    };
    // An empty value adds no line, so the note does not collect labels with nothing behind them.
    auto linea = [&](const char *etiqueta, const QString &texto) {
        if (!texto.isEmpty())
            nota << S(etiqueta) + texto;
    };
    // Labelled lines of x's children, in the order given.
    auto lineas = [&](const TNodoEiac &x,
                      std::initializer_list<std::pair<const char *, const char *>> etiquetas) {
        for (const auto &[etiqueta, elemento] : etiquetas)
            linea(etiqueta, x.Texto(S(elemento)));
    };
    // Puts the activity code into the name itself: id "4711" with "Comercio" gives "CNAE 4711
    // Comercio", and without an id the description stands alone.
    auto actividad1 = [&](const TNodoEiac &a) {
        const QString id = a.Texto(S("IdActividad"));
        p.pon(S("Patrimonio"), id.isEmpty() ? a.Texto(S("DescripcionActividad"))
                                            : S("CNAE ") + id + QLatin1Char(' ') +
                                                  a.Texto(S("DescripcionActividad")));
    };
    // Keeps the name to the description and moves the code to a note line. Like actividad1, it
    // replaces a Patrimonio put earlier.
    auto actividad2 = [&](const TNodoEiac &a) {
        p.pon(S("Patrimonio"), a.Texto(S("DescripcionActividad")));
        linea("CNAE: ", a.Texto(S("IdActividad")));
    };
    auto empresa = [&](const TNodoEiac &x) {
        p.pon(S("OrganizaFactura"), x.Texto(S("Facturacion")));
        p.pon(S("OrganizaCliente"),
              EnteroCampo(S("OrganizaCliente"), x.Texto(S("NumeroClientes"))));
        p.pon(S("OrganizaEmpleado"),
              EnteroCampo(S("OrganizaEmpleado"), x.Texto(S("NumeroEmpleados"))));
        linea("Ámbito: ", x.Texto(S("Ambito")));
        if (x.Tiene(S("Actividad")))
            actividad2(x.Hijo(S("Actividad")));
    };
    // The text is a year, stored as its first day: "1998" becomes 1 January 1998. An empty text
    // leaves FechaCreado out of the row, and a year outside 1 to 9999 is an error, as 0 would not
    // make a valid QDate.
    auto antiguedad = [&](const TNodoEiac &x) {
        const QString t = x.Texto(S("Antiguedad"));
        if (t.isEmpty())
            return;
        const int anio = EnteroEiac(t);
        if (anio < 1 || anio > 9999)
            throw db::Error(S("'%1' no es un valor entero válido").arg(t));
        p.pon(S("FechaCreado"), QDate(anio, 1, 1));
    };
    auto superficies = [&] {
        p.pon(S("InmuSuperficie"),
              EnteroCampo(S("InmuSuperficie"), k.Texto(S("SuperficieConstruida"))));
        p.pon(S("InmuSuperficieTotal"),
              EnteroCampo(S("InmuSuperficieTotal"), k.Texto(S("SuperficieTotal"))));
    };
    // A heading and then four lines per measure, so two measures give nine lines. Unlike linea, it
    // writes a label even when its value is empty, which keeps the groups of four regular.
    auto medidas = [&] {
        const auto hijos = k.Hijo(S("MedidasProteccion")).Hijos();
        if (hijos.empty())
            return;
        nota << S("Medidas de protección");
        for (const TNodoEiac &m : hijos)
            nota << S("Id Medida: ") + m.Texto(S("IdMedida"))
                 << S("Descripción: ") + m.Texto(S("DescripcionMedida"))
                 << S("Id Submedida: ") + m.Texto(S("IdSubmedida"))
                 << S("Valor submedida: ") + m.Texto(S("ValorSubmedida"));
    };
    // Reads Clase back from the row, so Clase has to be put before the call; otherwise the name
    // would be that of the preset 0.
    auto claseInmueble = [&] {
        nombreClase = NombreEnLista(ListaInmueble(), p.valor(S("Clase")).toString());
    };
    auto claseVehiculo = [&] {
        nombreClase = NombreEnLista(ListaVehiculo(), p.valor(S("Clase")).toString());
    };
    auto persona = [&] { // the steps of a person: birth date, insured sex, civil status
        datosPersona();
        sexoAsegurado();
    };

    // Second pass over the class, reached just for a new object. It relies on letra and
    // codigoClase as the first switch left them.
    switch (clase) {
    case Accidentes:
        if (letra == QLatin1String("P")) {
            datosPersona();
            // The sex comes from the client's own letter here, because the insured is the client:
            // "H" gives 1, "M" gives 2 and other texts 0.
            const int sexo = cli.sexo == QLatin1String("H")   ? 1
                             : cli.sexo == QLatin1String("M") ? 2
                                                              : 0;
            p.pon(S("Clase"), sexo);
            nombreClase = NombreEnLista(ListaSexo(), QString::number(sexo));
        } else {
            p.pon(S("MatRef"), riesgo.Texto(S("IdRiesgo")));
            if (k.Tiene(S("Convenio")))
                p.pon(S("Patrimonio"), k.Texto(S("Convenio")));
            nombreClase = NombreEnLista(ListaGrupo(), S("0"));
        }
        break;
    case Autos: {
        // The vehicle element supplies no address, so the client's is copied, with its country,
        // province and town ids as they are in the client's row.
        p.pon(S("Via"), cli.via);
        p.pon(S("Direccion"), cli.direccion);
        p.pon(S("Postal"), cli.postal);
        p.pon(S("IDPais"), cli.pais);
        p.pon(S("IDProvincia"), cli.provincia);
        p.pon(S("IDPoblacion"), cli.poblacion);
        grupoVehiculo(k.Hijo(S("Vehiculo")), 1);
        claseVehiculo();
        const auto accesorios = k.Hijo(S("Accesorios")).Hijos();
        if (!accesorios.empty()) {
            nota << S("Accesorios");
            for (const TNodoEiac &a : accesorios)
                nota << a.Texto(S("DescripcionAccesorio")) + QLatin1Char('=') + a.Texto(S("Valor"));
        }
        // The owner is resolved before the insert so that IDPropietario goes in with the row;
        // without this element it keeps the preset 0. The date handed to ImportarRiesgo is needed
        // for this call.
        if (k.Tiene(S("Propietario")))
            p.pon(S("IDPropietario"), ImportarPersona(k.Hijo(S("Propietario")), fecha));
        break;
    }
    case Comercios:
        // The class name is that of value 0, in line with Clase, which keeps its preset in this
        // block.
        nombreClase = NombreEnLista(ListaInmueble(), S("0"));
        grupoDireccion(k.Hijo(S("SituacionRiesgo")));
        antiguedad(k);
        superficies();
        p.pon(S("InmuZona"), ZonaEiac(k.Texto(S("Zona"))));
        medidas();
        if (k.Tiene(S("Actividad")))
            actividad1(k.Hijo(S("Actividad")));
        break;
    case Comunidades:
    case Hogar:
        grupoDireccion(k.Hijo(S("SituacionRiesgo")));
        antiguedad(k);
        superficies();
        p.pon(S("InmuZona"), ZonaEiac(k.Texto(S("Zona"))));
        // The code the search used. It must be in the row before claseInmueble reads it back.
        p.pon(S("Clase"), codigoClase);
        claseInmueble();
        if (clase == Comunidades) {
            p.pon(S("InmuVivienda"), EnteroCampo(S("InmuVivienda"), k.Texto(S("NumeroViviendas"))));
            p.pon(S("InmuLocal"), EnteroCampo(S("InmuLocal"), k.Texto(S("NumeroLocales"))));
            p.pon(S("InmuGaraje"), EnteroCampo(S("InmuGaraje"), k.Texto(S("NumeroGarajes"))));
        } else {
            p.pon(S("Uso"), UsoInmuebleEiac(k.Texto(S("UsoInmueble"))));
        }
        break;
    case AsistenciaSanitaria:
        persona();
        break;
    case AsistenciaViaje:
    case DefensaJuridica:
        // The same order of tests as in the search. A travel risk with neither element keeps the
        // presets.
        if (k.Tiene(S("Vehiculo"))) {
            grupoVehiculo(k.Hijo(S("Vehiculo")), 2);
            claseVehiculo();
        } else if (k.Tiene(S("Persona"))) {
            persona();
        } else if (clase == DefensaJuridica && k.Tiene(S("Domicilio"))) {
            grupoDireccion(k.Hijo(S("Domicilio")));
        }
        break;
    case Caucion:
    case Credito:
        if (k.Tiene(S("Actividad"))) {
            if (clase == Caucion)
                actividad1(k.Hijo(S("Actividad")));
            else
                actividad2(k.Hijo(S("Actividad")));
        }
        // Comes after the risk's own Actividad on purpose of order: if the company has an
        // Actividad too, its description replaces the first in Patrimonio, while the CNAE lines of
        // both can stay in the note.
        if (k.Tiene(S("Empresa")))
            empresa(k.Hijo(S("Empresa")));
        break;
    case Construccion: {
        if (k.Tiene(S("DomicilioObra")))
            grupoDireccion(k.Hijo(S("DomicilioObra")));
        if (k.Tiene(S("ClaseObra")))
            p.pon(S("Clase"), ClaseObraEiac(k.Texto(S("ClaseObra"))));
        claseInmueble();
        p.pon(S("InmuZona"), ZonaEiac(k.Texto(S("Ubicacion"))));
        // The lineas calls stand between the field puts to keep the note in this order: location
        // and licence, floors, then surfaces. Moving a call changes the stored note.
        lineas(k, {{"Descripción ubicación: ", "DescripcionUbicacion"},
                   {"Licencia obra: ", "Licencia"},
                   {"OCT: ", "Oct"}});
        const QString inicio = k.Texto(S("FechaInicioObra"));
        if (!inicio.isEmpty())
            p.pon(S("FechaCreado"), FechaEiac(inicio));
        const QString final = k.Texto(S("FechaFinObra"));
        if (!final.isEmpty())
            p.pon(S("FechaCaduca"), FechaEiac(final));
        p.pon(S("InmuVivienda"), EnteroCampo(S("InmuVivienda"), k.Texto(S("NumeroViviendas"))));
        p.pon(S("InmuLocal"), EnteroCampo(S("InmuLocal"), k.Texto(S("NumeroLocales"))));
        // Garages come from NumeroPlazas here, while a Comunidades risk gives them as
        // NumeroGarajes.
        p.pon(S("InmuGaraje"), EnteroCampo(S("InmuGaraje"), k.Texto(S("NumeroPlazas"))));
        lineas(k, {{"Plantas sobre rasante: ", "PlantasSobreRasante"},
                   {"Plantas bajo rasante: ", "PlantasBajoRasante"}});
        superficies();
        lineas(k, {{"Superficie sobre rasante: ", "SuperficieSobreRasante"},
                   {"Superficie bajo rasante: ", "SuperficieBajoRasante"}});
        break;
    }
    case Decesos:
    case Salud:
        // The personal data belong to the client, so they are filled when the insured is the
        // client; for "T" the presets remain.
        if (letra == QLatin1String("P"))
            persona();
        break;
    case Incendios:
        grupoDireccion(k.Hijo(S("Domicilio")));
        // A first name for the object, replaced by the activity's description when there is an
        // Actividad.
        p.pon(S("Patrimonio"), k.Texto(S("ClaseRiesgo")));
        if (k.Tiene(S("Actividad")))
            actividad2(k.Hijo(S("Actividad")));
        break;
    case Industriales:
        if (k.Tiene(S("SituacionRiesgo")))
            grupoDireccion(k.Hijo(S("SituacionRiesgo")));
        antiguedad(k);
        superficies();
        p.pon(S("InmuZona"), ZonaEiac(k.Texto(S("Zona"))));
        p.pon(S("Clase"), ClaseObraEiac(k.Texto(S("ClaseInmueble"))));
        claseInmueble();
        medidas();
        if (k.Tiene(S("Actividad")))
            actividad2(k.Hijo(S("Actividad")));
        break;
    case PerdidasDiversas:
        if (k.Tiene(S("Vehiculo")))
            grupoVehiculo(k.Hijo(S("Vehiculo")), 2);
        else if (letra == QLatin1String("O") && k.Tiene(S("Actividad")))
            actividad2(k.Hijo(S("Actividad")));
        break;
    case RC:
        // Separate ifs, unlike the search: each element present writes its fields, and a later one
        // replaces the Patrimonio and MatRef of an earlier one.
        if (k.Tiene(S("Actividad")))
            actividad2(k.Hijo(S("Actividad")));
        if (k.Tiene(S("Empresa")))
            empresa(k.Hijo(S("Empresa")));
        if (k.Tiene(S("Animal"))) {
            // The name and id are built as in the search key, so the same animal is found at the
            // next import. The danger mark goes to the note when it is "true" and to
            // ServivoPeligroso as the raw text.
            const TNodoEiac a = k.Hijo(S("Animal"));
            p.pon(S("Patrimonio"),
                  a.Texto(S("ClaseAnimal")) + QLatin1Char(' ') + a.Texto(S("RazaAnimal")));
            p.pon(S("MatRef"), a.Texto(S("IdAnimal")));
            if (a.Texto(S("Peligroso")) == QLatin1String("true"))
                nota << S("Peligroso: Sí");
            linea("Uso animal: ", a.Texto(S("UsoAnimal")));
            p.pon(S("ServivoPeligroso"), a.Texto(S("Peligroso")));
            const QString nacido = a.Texto(S("FechaNacimiento"));
            if (!nacido.isEmpty())
                p.pon(S("FechaCreado"), FechaEiac(nacido));
        }
        if (k.Tiene(S("Maquina"))) {
            const TNodoEiac m = k.Hijo(S("Maquina"));
            p.pon(S("Patrimonio"), m.Texto(S("Marca")) + QLatin1Char(' ') + m.Texto(S("Modelo")));
            p.pon(S("MatRef"), m.Texto(S("Matricula")));
            p.pon(S("VehiculoBastidor"), m.Texto(S("Bastidor")));
            p.pon(S("VehiculoPma"), EnteroCampo(S("VehiculoPma"), m.Texto(S("PMA"))));
        }
        if (k.Tiene(S("Licencia"))) {
            p.pon(S("Patrimonio"), k.Texto(S("Licencia/DescripcionLicencia")));
            p.pon(S("MatRef"), k.Texto(S("Licencia/IdLicencia")));
        }
        break;
    case Transportes: {
        p.pon(S("Clase"), codigoClase);
        nombreClase = NombreEnLista(ListaObjeto(), QString::number(codigoClase));
        p.pon(S("Patrimonio"), k.Texto(S("Mercancia")));
        lineas(k, {{"Origen: ", "Origen"}, {"Destino: ", "Destino"}});
        const QString medio = k.Texto(S("MedioTransporte"));
        // An empty code is skipped, so the label does not appear alone. The text for the note
        // comes back through t; the function's return value is not used.
        if (!medio.isEmpty()) {
            QString t;
            MedioTransporteEiac(medio, t);
            nota << S("Medio transporte: ") + t;
        }
        linea("Ámbito transporte: ", k.Texto(S("AmbitoTransporte")));
        // Ship and aircraft details go to the note under a heading of their own. The ifs are
        // independent, so a transport with both gets both groups.
        if (k.Tiene(S("Embarcacion"))) {
            const TNodoEiac e = k.Hijo(S("Embarcacion"));
            nota << S("Embarcación");
            lineas(e, {{"Nombre: ", "Nombre"},
                       {"Matrícula: ", "Matricula"},
                       {"Marca: ", "Marca"},
                       {"Modelo: ", "Modelo"},
                       {"Año construcción: ", "AnyoConstruccion"}});
            const QString claseBarco = e.Texto(S("ClaseEmbarcacion"));
            if (!claseBarco.isEmpty()) {
                QString t;
                ClaseEmbarcacionEiac(claseBarco, t);
                nota << S("Clase embarcación: ") + t;
            }
            lineas(e, {{"Lista matrícula: ", "ListaMatricula"},
                       {"Valor embarcación: ", "ValorEmbarcacion"},
                       {"Eslora: ", "Eslora"},
                       {"Potencia motores: ", "PotenciaMotores"},
                       {"Plazas autorizadas: ", "PlazasAutorizadas"},
                       {"Puerto base: ", "PuertoBase"}});
        }
        if (k.Tiene(S("Aeronave"))) {
            const TNodoEiac a = k.Hijo(S("Aeronave"));
            nota << S("Aeronave");
            lineas(a, {{"Matrícula: ", "Matricula"},
                       {"Marca: ", "Marca"},
                       {"Modelo: ", "Modelo"},
                       {"Año fabricación: ", "AnyoFabricacion"},
                       {"Valor casco: ", "ValorCasco"},
                       {"Capacidad: ", "Capacidad"},
                       {"Aeropuesto base: ", "AeropuertoBase"}});
        }
        break;
    }
    case Vida:
        // Takes just the sex, not the whole of persona: FechaCreado is left out of the row and
        // PersonaCivil stays 0.
        if (letra == QLatin1String("P"))
            sexoAsegurado();
        break;
    case OtrosDanos:
        grupoDireccion(k.Hijo(S("Domicilio")));
        // Farm and livestock data go to the note alone, and Patrimonio keeps its empty preset.
        if (k.Tiene(S("Agrario"))) {
            lineas(k.Hijo(S("Agrario")), {{"Término: ", "Termino"},
                                          {"Polígono: ", "Poligono"},
                                          {"Parcela: ", "Parcela"},
                                          {"Código cultivo: ", "CodigoCultivo"},
                                          {"Cultivo: ", "Cultivo"},
                                          {"Código variedad: ", "CodigoVariedad"},
                                          {"Superficie: ", "Superficie"},
                                          {"Producción: ", "Produccion"}});
        }
        if (k.Tiene(S("Pecuario"))) {
            lineas(k.Hijo(S("Pecuario")), {{"Código régimen: ", "CodigoRegimen"},
                                           {"Descripción régimen: ", "DescripcionRegimen"},
                                           {"Código clase animal: ", "CodigoClaseAnimal"},
                                           {"Descripción clase animal: ", "DescripcionClaseAnimal"},
                                           {"Nº animales: ", "NumeroAnimales"}});
        }
        break;
    case OtrosMultirriesgos: {
        if (k.Tiene(S("SituacionRiesgo")))
            grupoDireccion(k.Hijo(S("SituacionRiesgo")));
        antiguedad(k);
        superficies();
        p.pon(S("InmuZona"), ZonaEiac(k.Texto(S("Zona"))));
        p.pon(S("Clase"), codigoClase);
        claseInmueble();
        p.pon(S("Uso"), UsoInmuebleEiac(k.Texto(S("UsoInmueble"))));
        if (k.Tiene(S("Actividad")))
            actividad1(k.Hijo(S("Actividad")));
        medidas();
        // One line per renovation under a heading: year "2005" with "Fachada" gives "Año 2005
        // Fachada". The year is copied as text and not checked as a number.
        const auto rehab = k.Hijo(S("Rehabilitaciones")).Hijos();
        if (!rehab.empty()) {
            nota << S("Rehabilitaciones");
            for (const TNodoEiac &r : rehab)
                nota << S("Año ") + r.Texto(S("Antiguedad")) + QLatin1Char(' ') +
                            r.Texto(S("Descripcion"));
        }
        break;
    }
    case OtrosRiesgos:
        p.pon(S("Clase"), 0);
        p.pon(S("Patrimonio"),
              k.Texto(S("NombreRiesgo")) + QLatin1Char(' ') + k.Texto(S("DescripcionRiesgo")));
        break;
    default:
        break;
    }

    // 6. Note, description, code.
    p.pon(S("Nota"), nota.isEmpty() ? QVariant() : QVariant(nota.join(QLatin1Char('\n'))));
    // Reads the number back from the row, so it reflects what the class block stored; objects that
    // are not persons give the name of status 0.
    const QString civil =
        NombreEnLista(ListaEstadoCivil(), QString::number(p.valor(S("PersonaCivil")).toInt()));
    // Has to follow the class block, since it uses the final MatRef, Patrimonio, Direccion, civil
    // status and nombreClase. letra holds one letter in every branch, so at(0) is valid.
    p.pon(S("Descripcion"),
          ComponeNombrePatrimonio(letra.at(0), nombreClase, p.texto(S("MatRef")), civil,
                                  p.texto(S("Patrimonio")), p.texto(S("Direccion"))));
    // The number is asked for after the steps that can fail on bad input, right before the insert
    // that uses it.
    const int id = siguiente(S("Patrimo"), S("IDPatrimonio"));
    p.pon(S("IDPatrimonio"), id);
    inserta(S("Patrimo"), p.campos);
    // Found again by what the row holds, as a later pass reading the table would.
    if (busca && !exacta) {
        // The values are read from the row by the names in clave, not taken from valoresClave, so
        // they are what was stored even where the block put something else. A key field the block
        // did not put gives a null. Accidentes is left out because its search queries the table
        // directly, and objects added without a search are not noted.
        QVariantList guardados;
        for (const QString &c : clave)
            guardados << p.valor(c);
        anota(S("Patrimo"), clave, guardados, id);
    }
    return id;
}
