/*
 * Builds a demonstration portfolio in a data folder: reference rows go in by plain inserts, while
 * receipts, collections, the remittance, the claim and the settlement go through the program's own
 * routines so that their accounting entries are made too. CreaCarteraDemo points the program's
 * globals at the folder, opens the database and the accounts, has LlenaCarteraDemo fill them, then
 * has CreaPlantillasDemo write the letter templates; the globals are put back on every way out.
 * The filling order matters, since later steps refer to earlier rows by fixed codes. Failures
 * detected here are thrown as db::Error.
 */
#include "app/CarteraDemo.h"

#include "accounting/core/AsientoRemesa.h"
#include "accounting/core/DCnt.h"
#include "clients/FormPatrimonio.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Ejercicio.h"
#include "core/Nif.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/docx/Docx.h"
#include "platform/sys/IniFile.h"
#include "receipts/FicheroRemesa.h"
#include "receipts/GeneraRecibos.h"
#include "receipts/ProcesoCobAnu.h"
#include "receipts/Remesa.h"
#include "settlements/Liquidacion.h"

#include <QDir>
#include <QTemporaryDir>
#include <QVariantMap>
#include <cmath>
#include <functional>
#include <utility>

namespace {

// The demo's bank: the firm's account and the sub-account its remittances and payments use.
const QString kCuentaBanco = QStringLiteral("5720000001");
// Kept as text because the leading zeros count: entity (4), branch (4) and account (10) are joined
// with two check digits into a 20-digit account number. The remittance row below also stores them
// as numbers, where "0418" becomes 418.
const QString kEntidadDemo = QStringLiteral("2100");
const QString kSucursalDemo = QStringLiteral("0418");
const QString kCuentaDemo = QStringLiteral("0200051332");
const int kEspana = 1; // Spain in the reference list of countries

// Inserts one row with bound values. QVariantMap walks its keys in sorted order, so the columns
// come out alphabetically and not as the caller wrote them; names, markers and parameters are
// built in the same pass and so stay aligned. For {Ramo: 3, Prima: 1} the statement is INSERT INTO
// RamPri (Prima, Ramo) VALUES (:v0, :v1), with 1 bound to :v0.
void inserta(db::Database &base, const QString &tabla, const QVariantMap &campos)
{
    QStringList nombres, marcas;
    db::Params params;
    int i = 0;
    for (auto it = campos.begin(); it != campos.end(); ++it, ++i) {
        nombres << it.key();
        marcas << QStringLiteral(":v%1").arg(i);
        params.append({QStringLiteral(":v%1").arg(i), it.value()});
    }
    // Table and column names are this file's own.
    base.exec(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(tabla, nombres.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", "))),
        params);
}

// A made-up DNI whose check letter holds.
QString dni(int numero)
{
    // Zero-padded to the eight digits a DNI has: 1234 would become 00001234.
    const QString n = QStringLiteral("%1").arg(numero, 8, 10, QLatin1Char('0'));
    return LetraNif(n); // the number followed by its letter
}

// A made-up Spanish IBAN of a client's account at an entity, with valid check digits.
QString iban(const QString &entidad, const QString &sucursal, int numero)
{
    const QString cuenta = QStringLiteral("%1").arg(numero, 10, 10, QLatin1Char('0'));
    // The two check digits of the national account number sit between branch and account, giving 4
    // + 4 + 2 + 10 = 20 digits. They must be in place before DigitosIban runs, because the IBAN's
    // own check digits are worked out over all twenty.
    const QString ccc = entidad + sucursal + DigitosCuenta(entidad, sucursal, cuenta) + cuenta;
    return DigitosIban(QStringLiteral("ES"), ccc) + ccc; // "ES91" and the 20 digits
}

// A failed posting has shown why; the demo stops there with it.
void exige(bool fallo, const char *que)
{
    // The accounting calls passed here return true when they fail, so their result goes in without
    // negation. The text in que completes the sentence: "contabilizar la remesa" gives
    // "Demostración: no se ha podido contabilizar la remesa."
    if (fallo)
        throw db::Error(QStringLiteral("Demostración: no se ha podido ") + QString::fromUtf8(que) +
                        QLatin1Char('.'));
}

// One client together with the single object insured for them. A null matRef is what makes the
// object a building (Tipo "I") instead of a vehicle ("V"), and clase must then be a class name of
// that kind, or clasePatrimonio throws.
struct ClienteDemo
{
    const char *nombre, *apellidos;
    int dni;
    const char *movil;
    const char *bien, *matRef; // insured object
    const char *clase;         // its class among those of its kind, as the window lists them
};

// Position decides the codes: row 0 becomes client 1, mandate 1 and object 1, and the policies
// refer to clients by those numbers. Add new clients at the end; inserting one in the middle would
// hand the existing policies to other people. The rows also alternate women and men, which the
// Sexo column relies on.
const ClienteDemo kClientesDemo[] = {
    {"Lucía", "Marín Torres", 10000001, "600100101", "Turismo Seat León", "1234KLM", "Turismo"},
    {"Javier", "Ortega Ruiz", 10000002, "600100102", "Vivienda en Calle Olmo 4", nullptr, "Piso"},
    {"Carmen", "Iglesias Peña", 10000003, "600100103", "Turismo Renault Clio", "5678BCD",
     "Turismo"},
    {"Andrés", "Navarro Gil", 10000004, "600100104", "Local comercial Plaza Mayor 2", nullptr,
     "Local"},
    {"Elena", "Castro Vidal", 10000005, "600100105", "Vivienda en Avenida del Mar 12", nullptr,
     "Piso"},
    {"Pablo", "Romero Sanz", 10000006, "600100106", "Furgoneta Ford Transit", "9012FGH",
     "Furgoneta"},
    {"Marta", "Herrera Lozano", 10000007, "600100107", "Vivienda en Calle Real 7", nullptr, "Piso"},
    {"Diego", "Molina Campos", 10000008, "600100108", "Turismo Toyota Corolla", "3456JKL",
     "Turismo"},
    {"Rosa", "Delgado Prieto", 10000009, "600100109", "Vivienda en Ronda Sur 30", nullptr, "Piso"},
    {"Sergio", "Vega Fuentes", 10000010, "600100110", "Motocicleta Honda CB500", "7890MNP",
     "Motocicleta"},
    {"Isabel", "Cano Medina", 10000011, "600100111", "Vivienda en Paseo Norte 3", nullptr, "Piso"},
    {"Tomás", "Rubio Santos", 10000012, "600100112", "Turismo Kia Ceed", "2468RST", "Turismo"},
};

// The value of a class of insured object, by its name among the classes of its kind: the
// window refuses to save an object of a kind with classes that has none.
int clasePatrimonio(QChar tipo, const char *nombre)
{
    // The classes come as "name=value" texts. Including the equals sign in the search makes the
    // whole name match, so "Piso" does not pick up a longer name that merely begins with it; from
    // a text such as "Piso=3" the result would be 3.
    const QString buscado = QString::fromUtf8(nombre) + QLatin1Char('=');
    for (const QString &c : ClasesPatrimonio(tipo))
        if (c.startsWith(buscado))
            return c.mid(buscado.size()).toInt();
    // An unknown name stops the demo here, before the object's row is inserted, instead of storing
    // a class of 0.
    throw db::Error(QStringLiteral("Clase de patrimonio desconocida: ") + buscado);
}

// The claim keys its claims are saved with: a claim is refused without one of its kind.
const std::pair<const char *, const char *> kClavesDemo[] = {
    {"A", "Colisión"},
    {"A", "Lunas"},
    {"A", "Robo de vehículo"},
    {"A", "Asistencia en viaje"},
    {"D", "Daños por agua"},
    {"D", "Incendio"},
    {"D", "Robo"},
    {"D", "Responsabilidad civil"},
    {"D", "Fenómenos atmosféricos"},
};

// The classes of the document store an office starts with.
const char *const kClasesDocumento[] = {
    "Documentación del cliente",
    "Póliza y suplementos",
    "Recibos y cobros",
    "Siniestros",
    "Correspondencia",
    "Compañías",
    "Otros",
};

// Default letterhead values, keyed as in the settings file. CreaCarteraDemo writes one only where
// the file has an empty value, so a letterhead already filled in is kept.
const std::pair<const char *, const char *> kMembreteDemo[] = {{"Via", "CL"},
                                                               {"Direccion", "Gran Vía 28, 3º"},
                                                               {"Postal", "28013"},
                                                               {"Poblacion", "Madrid"},
                                                               {"Provincia", "Madrid"},
                                                               {"Telefono1", "910000000"},
                                                               {"Email", "oficina@example.com"}};

// A template: its paragraphs, each a text with merge fields between « and ».
void escribePlantilla(const QString &ruta, const QStringList &parrafos)
{
    // Each list entry becomes one paragraph, and an empty entry a blank one, which is how the
    // letters space their blocks. A docx::Error is left to travel up to CreaPlantillasDemo, which
    // translates it.
    docx::Documento doc;
    for (const QString &p : parrafos)
        doc.AnadeParrafo(p);
    doc.GuardaComo(ruta);
}

} // namespace

// Writes one template for clients and one for receipts under the given documents folder. It needs
// neither the database nor the accounts.
void CreaPlantillasDemo(const QString &dirDocumentos)
{
    // In the folders named after the record kinds, where the sending window looks first.
    const QString cliente = QDir(dirDocumentos).filePath(QStringLiteral("Cliente - Tomador"));
    const QString recibo = QDir(dirDocumentos).filePath(QStringLiteral("Recibo"));
    // mkpath also creates missing parent folders and succeeds when the folder is already there, so
    // running this again over existing folders is no error.
    for (const QString &c : {cliente, recibo})
        if (!QDir().mkpath(c))
            throw db::Error(QStringLiteral("No se puede crear la carpeta ") + c + QLatin1Char('.'));
    // The letterhead and the addressee block open both letters and end with a blank paragraph. The
    // names between « and » are written literally; nothing is replaced at this point.
    const QStringList membrete = {QStringLiteral("«MemNombre»"),
                                  QStringLiteral("«MemVia» «MemDireccion»"),
                                  QStringLiteral("«MemPostal» «MemPoblacion» («MemProvincia»)"),
                                  QStringLiteral("Tel. «MemTelefono1» · «MemEmail»"), QString()};
    const QStringList destinatario = {
        QStringLiteral("«CliNomApe»"), QStringLiteral("«CliVia» «CliDireccion»"),
        QStringLiteral("«CliPostal» «CliPoblacion» («CliProvincia»)"), QString()};
    // The document library has its own exception type. It is turned into db::Error so that callers
    // of the demo have one type to catch.
    try {
        escribePlantilla(
            QDir(cliente).filePath(QStringLiteral("Carta al cliente.docx")),
            membrete + destinatario +
                QStringList{
                    QStringLiteral("Estimado/a «CliNombre»:"), QString(),
                    QStringLiteral("Le escribimos para ponernos a su disposición ante cualquier "
                                   "consulta sobre sus seguros. Puede revisar con nosotros sus "
                                   "pólizas y sus coberturas cuando lo desee."),
                    QString(), QStringLiteral("Su colaborador habitual es «ClilSub»."), QString(),
                    QStringLiteral("Reciba un cordial saludo."), QString(),
                    QStringLiteral("«MemNombre»")});
        escribePlantilla(
            QDir(recibo).filePath(QStringLiteral("Aviso de recibo.docx")),
            membrete + destinatario +
                QStringList{QStringLiteral("Aviso de recibo"), QString(),
                            QStringLiteral("Estimado/a «CliNombre»:"), QString(),
                            QStringLiteral("Le informamos del recibo de su póliza «PolPoliza» de "
                                           "«CiaNombre» («PrdNombre»):"),
                            QStringLiteral("Recibo nº «RecCodigo», del «RecEfecto» al «RecVto»."),
                            QStringLiteral("Prima neta: «RecPrima»  Impuestos: «RecImpuesto»  "
                                           "Consorcio: «RecConsorcio»"),
                            QStringLiteral("Importe total: «RecTotal» €"), QString(),
                            QStringLiteral("Reciba un cordial saludo."), QString(),
                            QStringLiteral("«MemNombre»")});
    } catch (const docx::Error &e) {
        throw db::Error(QString::fromUtf8(e.what()));
    }
}

// Expects the state CreaCarteraDemo sets up: DApp pointing at a connected application on this same
// database, cnt with its accounts open, and the office's code, name and tax number in the globals.
// Insurers, products, clients, policies and the remittance get fixed codes starting at 1, so those
// tables must not already hold rows with them. It returns the counts of what was made and the
// codes of the remittance, claim and settlement.
ResumenDemo LlenaCarteraDemo(db::Database &base, TDCnt &cnt, const QDate &hoy)
{
    ResumenDemo res;
    // Registration dates are set to the first of January of the demo's year, so policies can take
    // effect from that day on without predating their insurer, client or sub-agent.
    const int anio = hoy.year();
    const QDate alta(anio, 1, 1);

    // The bank sub-account of the firm's account.
    if (!cnt.EsSubcuenta(kCuentaBanco)) {
        // Created only when absent, because the remittance, the claim payment and the settings all
        // use this one sub-account.
        if (!cnt.AnadeSubcuenta(kCuentaBanco, QStringLiteral("Banco de demostración"), {}, {}, {},
                                {}, {}, {}, {}, {}, 0, 0))
            throw db::Error(QStringLiteral("Demostración: no se ha podido crear la subcuenta ") +
                            kCuentaBanco + QLatin1Char('.'));
        cnt.ConfirmaApuntes();
    }

    // Insurers, and their products with the broker's commission by year and the sub-agents'
    // group 1 rows.
    struct Compania
    {
        int codigo;
        const char *nombre, *cif;
        int liqDia;
    };
    // The codes are what the products' compania column and the policy number prefixes below refer
    // to, so they must change together.
    const Compania companias[] = {{1, "Aseguradora Atlántica", "A28000008", 0},
                                  {2, "Mutua del Levante", "A46000006", 0},
                                  {3, "Previsión Cantábrica", "A39000005", 0}};
    for (const Compania &c : companias) {
        // Catches a mistyped made-up number before its row is written.
        if (!NifValido(QString::fromLatin1(c.cif)))
            throw db::Error(QStringLiteral("Demostración: CIF no válido ") +
                            QString::fromLatin1(c.cif));
        // The code supplies the last digit of both telephone numbers, 910000002 for insurer 2, so
        // they keep nine digits only for codes 1 to 9.
        inserta(base, QStringLiteral("Compania"),
                {{"Codigo", c.codigo},
                 {"Compania", QString::fromUtf8(c.nombre)},
                 {"Cif", QString::fromLatin1(c.cif)},
                 {"Estado", QStringLiteral("A")},
                 {"Retencion", 0.0},
                 {"LiqDia", c.liqDia},
                 {"ViaSocial", QStringLiteral("CL")},
                 {"DirSocial", QStringLiteral("Mayor %1").arg(c.codigo * 10)},
                 {"PosSocial", QStringLiteral("28013")},
                 {"IDPaisSocial", kEspana},
                 {"PrvSocial", 28},
                 {"PobSocial", 28},
                 {"Tlf1Social", QStringLiteral("91000000%1").arg(c.codigo)},
                 {"Telefono1", QStringLiteral("90010000%1").arg(c.codigo)},
                 {"Fecha", alta}});
        ++res.companias;
    }
    // The code must equal the position in the array plus one: the policy loop looks up a product's
    // insurer and type as productos[producto - 1]. A gap or a different order would give policies
    // the wrong insurer.
    struct Producto
    {
        int codigo, compania;
        const char *nombre, *grupo, *tipo;
        double broker, sub; // % in the first year; later years a little less
    };
    // Motor products are of type "A", every other line of type "D".
    const Producto productos[] = {{1, 1, "Autos Atlántica", "1001", "A", 15, 8},
                                  {2, 1, "Hogar Atlántica", "2001", "D", 25, 12},
                                  {3, 2, "Hogar Levante", "2001", "D", 22, 10},
                                  {4, 2, "Comercio Levante", "2002", "D", 20, 9},
                                  {5, 3, "Vida Riesgo Cantábrica", "4001", "D", 30, 15}};
    for (const Producto &p : productos) {
        inserta(base, QStringLiteral("Ramo"),
                {{"Codigo", p.codigo},
                 {"Ramo", QString::fromUtf8(p.nombre)},
                 {"Compania", p.compania},
                 {"Grupo", QString::fromLatin1(p.grupo)},
                 {"Tipo", QString::fromLatin1(p.tipo)},
                 {"Estado", QStringLiteral("A")},
                 {"PNT", QStringLiteral("P")},
                 {"FijPol", 0.0}});
        // The single premium line of each product is number 1, the same number the policies'
        // PolPri rows carry further down.
        QVariantMap pri{{"Ramo", p.codigo}, {"Prima", 1}};
        QVariantMap com{{"Ramo", p.codigo},   {"GruCom", 1},   {"PNCT", QStringLiteral("P")},
                        {"ApliComCob", true}, {"ComCob", 2.0}, {"MinCob", 1.0},
                        {"MaxCob", 20.0}};
        // Columns A1 to A8 hold the percentage by year. Only the first differs: product 1 gets 15
        // for the broker in A1 and 10 in A2 to A8, and 8 then 5 for the sub-agents. A new product
        // therefore needs at least 5 for the broker and 3 for the sub-agents to avoid negative
        // percentages.
        for (int a = 1; a <= 8; ++a) {
            pri.insert(QStringLiteral("A%1").arg(a), a == 1 ? p.broker : p.broker - 5);
            com.insert(QStringLiteral("A%1").arg(a), a == 1 ? p.sub : p.sub - 3);
        }
        inserta(base, QStringLiteral("RamPri"), pri);
        inserta(base, QStringLiteral("RamCom"), com);
        ++res.productos;
    }

    // The firm's own office under the code its settings name ("Código directo"), a
    // sub-agent on group 1 and a collector with fixed percentages. The office is of no
    // type: its policies are the own network's in the statutory books, not an assistant's.
    inserta(base, QStringLiteral("Subagent"),
            {{"Codigo", CodigoMediador},
             {"Apellidos", NombreTitular},
             {"Subagente", NombreTitular},
             {"Nif", NifMediador},
             {"Tipo", QString()},
             {"Estado", QStringLiteral("A")},
             // The office keeps the whole commission: it has none of its own as a sub-agent.
             {"Comision", QStringLiteral("N")},
             {"GruCom", 0},
             {"Ret", 0.0},
             {"Fecha", alta}});
    // The sub-agent and the collector take the office's code plus one and plus two, so the three
    // differ whatever code the settings give. The policies work out the same sums, so a change
    // here must be made there as well.
    inserta(base, QStringLiteral("Subagent"),
            {{"Codigo", CodigoMediador + 1},
             {"Nombre", QStringLiteral("Luis")},
             {"Apellidos", QStringLiteral("Pardo Núñez")},
             {"Subagente", QStringLiteral("Pardo Núñez, Luis")},
             {"Nif", dni(20000001)},
             {"Tipo", QStringLiteral("E")},
             {"Estado", QStringLiteral("A")},
             {"Comision", QStringLiteral("G")},
             {"GruCom", 1},
             {"Ret", 15.0},
             {"Via", QStringLiteral("CL")},
             {"Direccion", QStringLiteral("Alcalá 120")},
             {"Postal", QStringLiteral("28009")},
             {"IDPais", kEspana},
             {"Provincia", 28},
             {"Poblacion", 28},
             {"Telefono", QStringLiteral("910200300")},
             {"Fecha", alta}});
    // Here the percentages are in the row itself, in ComisionPro and ComisionCar, with Comision
    // "F"; the sub-agent above has "G" and takes his from the products' group 1 rows.
    inserta(base, QStringLiteral("Subagent"),
            {{"Codigo", CodigoMediador + 2},
             {"Nombre", QStringLiteral("Nuria")},
             {"Apellidos", QStringLiteral("Soler Ramos")},
             {"Subagente", QStringLiteral("Soler Ramos, Nuria")},
             {"Nif", dni(20000002)},
             {"Tipo", QStringLiteral("E")},
             {"Estado", QStringLiteral("A")},
             {"Comision", QStringLiteral("F")},
             {"GruCom", 1},
             {"Ret", 15.0},
             {"ComisionPro", 3.0},
             {"ComisionCar", 2.0},
             {"Via", QStringLiteral("AV")},
             {"Direccion", QStringLiteral("Castellana 45")},
             {"Postal", QStringLiteral("28046")},
             {"IDPais", kEspana},
             {"Provincia", 28},
             {"Poblacion", 28},
             {"Telefono", QStringLiteral("910200400")},
             {"Fecha", alta}});

    // The bank of the clients' accounts and of the firm's own, named in the banks' table so
    // that the mandates show it.
    inserta(
        base, QStringLiteral("Entidad"),
        {{"Entidad", kEntidadDemo.toInt()}, {"Nombre", QStringLiteral("Banco de Demostración")}});

    // Clients, private individuals who drive (a motor policy's usual driver is its holder),
    // each with a signed SEPA Core mandate and an insured object.
    const int n = int(std::size(kClientesDemo));
    const int kParticular = 17, kPersonaFisica = 1;
    // One number serves as the code of the client, of the mandate and of the insured object. That
    // is why a policy can use its client's code directly as IDClienteMandato and IDPatrimonio.
    for (int i = 0; i < n; ++i) {
        const ClienteDemo &c = kClientesDemo[i];
        const int codigo = i + 1;
        // Spreads the birth dates by position: row 0 gives 1 January 1960, row 11 gives 12
        // December 1982. The day is the position plus one, so a 32nd client would get an invalid
        // date.
        const QDate nacimiento(1960 + 2 * i, 1 + i % 12, 1 + i);
        const QString nombre = QString::fromUtf8(c.nombre),
                      apellidos = QString::fromUtf8(c.apellidos);
        // Sexo follows the parity of the position, "M" for the women at even positions and "H" for
        // the men at odd ones, so it is right only while the list of clients alternates. Estado
        // cycles every three rows just to give some variety.
        inserta(base, QStringLiteral("Cliente"),
                {{"Codigo", codigo},
                 {"Nombre", nombre},
                 {"Apellidos", apellidos},
                 {"Cliente", apellidos + QStringLiteral(", ") + nombre},
                 {"Nif", dni(c.dni)},
                 {"Via", QStringLiteral("CL")},
                 {"Direccion", QStringLiteral("Olmo %1").arg(codigo)},
                 {"Postal", QStringLiteral("28001")},
                 {"IDPais", kEspana},
                 {"Provincia", 28},
                 {"Poblacion", 28},
                 {"IDCorreoPais", 0},
                 {"PrvCorreo", 0},
                 {"PobCorreo", 0},
                 {"Movil", QString::fromLatin1(c.movil)},
                 {"Email", QStringLiteral("cliente%1@example.com").arg(codigo)},
                 {"Fecha", alta},
                 {"Agente", CodigoMediador},
                 {"IDTipo", kParticular},
                 {"PerFisJur", kPersonaFisica},
                 {"Sexo", i % 2 == 0 ? QStringLiteral("M") : QStringLiteral("H")},
                 // A client's Estado is the civil status.
                 {"Estado", i % 3 == 0 ? QStringLiteral("S") : QStringLiteral("C")},
                 {"FechaNac", nacimiento},
                 {"FechaCar", nacimiento.addYears(19)},
                 {"Profesion", 0},
                 {"IDNacionalidad", kEspana},
                 {"IDIdioma", 0}});
        // Account numbers start at 1000 and rise with the position, so no two clients share one:
        // the first is 0000001000. The entity is the one given a name in the Entidad table above.
        const QString cuenta = iban(QStringLiteral("2100"), QStringLiteral("0001"), 1000 + i);
        // Signed and not cancelled, dated at the start of the year and of type SEPA Core, the same
        // type the remittance below is created with. Each client gets a mandate, including those
        // whose policies are not collected through the bank.
        inserta(base, QStringLiteral("CliMan"),
                {{"IDClienteMandato", codigo},
                 {"IDCliente", codigo},
                 {"FechaMandato", alta},
                 {"IDTipoMandato", int(kSepaCore)},
                 {"IDTipoPago", 2},
                 {"Firmado", 1},
                 {"Cancelado", 0},
                 {"Titular", nombre + QLatin1Char(' ') + apellidos},
                 {"NumeroCuenta", cuenta},
                 {"Entidad", 2100},
                 {"ClienteMandato", cuenta + QStringLiteral(" CORE")}});
        // A vehicle or a building at its client's address, as the object window fills it.
        const QChar tipo = c.matRef ? QLatin1Char('V') : QLatin1Char('I');
        // A building has no plate, so MatRef is stored as null rather than as an empty text.
        // clasePatrimonio is evaluated while the row is being put together, so a wrong class
        // throws before anything is inserted.
        inserta(base, QStringLiteral("Patrimo"),
                {{"IDPatrimonio", codigo},
                 {"IDCliente", codigo},
                 {"IDPropietario", codigo},
                 {"Tipo", QString(tipo)},
                 {"Estado", QStringLiteral("A")},
                 {"FechaAlta", alta},
                 {"Patrimonio", QString::fromUtf8(c.bien)},
                 {"MatRef", c.matRef ? QVariant(QString::fromLatin1(c.matRef)) : QVariant()},
                 {"Descripcion", QString::fromUtf8(c.bien)},
                 {"Clase", clasePatrimonio(tipo, c.clase)},
                 {"Via", QStringLiteral("CL")},
                 {"Direccion", QStringLiteral("Olmo %1").arg(codigo)},
                 {"Postal", QStringLiteral("28001")},
                 {"IDPais", kEspana},
                 {"IDProvincia", 28},
                 {"IDPoblacion", 28}});
        ++res.clientes;
    }

    // Policies: who pays whom (the insurer, the bank or the collector), marked for the
    // generation of their first receipt.
    enum Cobro { Mediador, Banco, Compania_, Cobrador };
    // cobro is the one choice from which the policy row derives its collector, its insurer and
    // bank flags and its mandate, which keeps those columns from contradicting each other. Without
    // the underscore, Compania_ would hide the struct Compania declared above.
    struct Poliza
    {
        int cliente, producto;
        double prima;
        Cobro cobro;
        const char *forPago;
    };
    // Policies are numbered from 1 in this order, and later steps name them by that number: 4, 6,
    // 7, 8 and 11 are collected, 12 is cancelled, and 1 carries the claim. The bank collects 1, 2,
    // 3, 5, 10 and 13, whose receipts are meant for the remittance; 9 and 14 are left uncollected.
    // Moving a row changes which receipts those steps act on, and fewer than two charges in the
    // remittance would stop the demo.
    const Poliza polizas[] = {
        {1, 1, 420, Banco, "A"},     {2, 2, 260, Banco, "A"},      {3, 1, 385, Banco, "A"},
        {4, 4, 910, Compania_, "S"}, {5, 3, 240, Banco, "A"},      {6, 1, 640, Mediador, "A"},
        {7, 2, 275, Cobrador, "A"},  {8, 1, 455, Compania_, "A"},  {9, 3, 230, Mediador, "A"},
        {10, 1, 310, Banco, "A"},    {11, 5, 180, Compania_, "A"}, {12, 1, 395, Mediador, "A"},
        {2, 5, 150, Banco, "A"},     {7, 3, 255, Mediador, "A"}};
    const int np = int(std::size(polizas));
    for (int i = 0; i < np; ++i) {
        const Poliza &p = polizas[i];
        const int codigo = i + 1;
        // Taken from the product, not typed in the list, so a policy cannot name an insurer that
        // does not sell its product.
        const int compania = productos[p.producto - 1].compania;
        // Multiplying by the percentage gives cents, which are rounded before dividing by 100. For
        // policy 3, 385 × 6.15 = 2367.75 rounds to 2368, so 23.68 of tax; the 0.5 % of the next
        // line gives 192.5, rounded away from zero to 193, so 1.93. Its total is 385 + 23.68 +
        // 1.93 = 410.61, already in whole cents.
        const double impuesto = std::round(p.prima * 6.15) / 100.0; // taxes, 6.15 %
        const double consorcio = std::round(p.prima * 0.5) / 100.0;
        // Starts are spread over the first of January to the first of June; policy 7 begins again
        // in January.
        const QDate efecto = alta.addMonths(i % 6);
        // Numbers look like AT-700101, with the prefix chosen by insurer. Policies 1, 4, 7, 10 and
        // 13 belong to the sub-agent and the rest to the office. Collector 0 means that the bank
        // or the insurer collects, and only bank policies carry a mandate and an entity. The first
        // receipt runs six months for ForPago "S" and twelve otherwise: policy 4 starts on 1
        // April, so its receipt ends on 1 October while the policy itself lasts a year. GenRec
        // true is what marks it for the generation below.
        inserta(base, QStringLiteral("Poliza"),
                {{"Codigo", codigo},
                 {"Poliza", QStringLiteral("%1-%2")
                                .arg(compania == 1   ? QStringLiteral("AT")
                                     : compania == 2 ? QStringLiteral("ML")
                                                     : QStringLiteral("PC"))
                                .arg(700100 + codigo)},
                 {"Clase", QStringLiteral("I")},
                 {"Compania", compania},
                 {"Ramo", p.producto},
                 {"Tomador", p.cliente},
                 {"SubAgente", i % 3 == 0 ? CodigoMediador + 1 : CodigoMediador},
                 // The office collects what neither the bank, the insurer nor the collector
                 // does.
                 {"Cobrador", p.cobro == Cobrador   ? CodigoMediador + 2
                              : p.cobro == Mediador ? CodigoMediador
                                                    : 0},
                 // A car is driven by its holder.
                 {"ConHab", productos[p.producto - 1].tipo[0] == 'A' ? p.cliente : 0},
                 {"Proveedor", 0},
                 {"Inspector", 0},
                 {"Sit", QStringLiteral("V")},
                 {"Recibo", QStringLiteral("T")},
                 {"ForPago", QString::fromLatin1(p.forPago)},
                 {"FecPro", efecto.addDays(-10)},
                 {"FecAlta", efecto},
                 {"VtoPoliza", efecto.addYears(1)},
                 {"EfeRecibo", efecto},
                 {"VtoRecibo",
                  efecto.addMonths(QString::fromLatin1(p.forPago) == QLatin1String("S") ? 6 : 12)},
                 {"RecCia", QStringLiteral("R%1").arg(500000 + codigo)},
                 {"Prima", p.prima},
                 {"Bonifica", 0.0},
                 {"Impuesto", impuesto},
                 {"Consorcio", consorcio},
                 {"RecExt", 0.0},
                 {"Total", p.prima + impuesto + consorcio},
                 {"Comision", 0.0},
                 {"CobCia", p.cobro == Compania_},
                 {"CobBan", p.cobro == Banco},
                 {"IDClienteMandato", p.cobro == Banco ? QVariant(p.cliente) : QVariant()},
                 {"Entidad", p.cobro == Banco ? QVariant(2100) : QVariant()},
                 {"IDPatrimonio", p.cliente},
                 {"GenRec", true}});
        // The premium broken down by line. There is just one, so its amount must equal the
        // policy's Prima.
        inserta(base, QStringLiteral("PolPri"),
                {{"Poliza", codigo}, {"Prima", 1}, {"Importe", p.prima}, {"Bonifica", 0.0}});
        ++res.polizas;
    }
    // A proposal still waiting for the insurer: no receipt yet.
    inserta(base, QStringLiteral("Poliza"),
            {{"Codigo", np + 1},
             {"Poliza", QStringLiteral("PROP-1")},
             {"Clase", QStringLiteral("I")},
             {"Compania", 2},
             {"Ramo", 3},
             {"Tomador", 11},
             {"SubAgente", CodigoMediador},
             {"Cobrador", CodigoMediador},
             {"Proveedor", 0},
             {"Inspector", 0},
             {"Sit", QStringLiteral("P")},
             {"Recibo", QStringLiteral("T")},
             {"ForPago", QStringLiteral("A")},
             {"FecPro", hoy},
             {"Prima", 210.0},
             {"Total", 210.0},
             {"IDPatrimonio", 11},
             {"GenRec", false}});
    // The proposal counts too, so the summary shows 15 policies although only 14 are marked for a
    // receipt.
    ++res.polizas;

    // The first receipts, generated and posted as the generation window does.
    GeneraRecibos gen(base);
    // The accounts and the date are handed over before Ejecuta runs. Using hoy instead of the
    // clock lets the whole demo be built as of one chosen day.
    gen.contabilidad = &cnt;
    gen.hoy = hoy;
    const GeneraRecibos::Resultado g = gen.Ejecuta();
    // One policy without its receipt is enough to stop, since the following steps look receipts up
    // by policy. Only the first failure is reported.
    if (!g.fallos.isEmpty())
        throw db::Error(QStringLiteral("Demostración: recibo de la póliza %1 no generado: %2")
                            .arg(g.fallos.first().poliza)
                            .arg(g.fallos.first().motivo));
    res.recibos = g.generados;
    // Finds a policy's first receipt by its lowest code, because receipt codes are given out by
    // the generation and are not known beforehand. With no receipt, MIN yields null and the result
    // is 0.
    auto reciboDe = [&](int poliza) {
        return base
            .scalar(QStringLiteral("SELECT MIN(Codigo) FROM Recibo WHERE Poliza = :p"),
                    {{QStringLiteral(":p"), poliza}})
            .toInt();
    };

    // Collected by the broker's office, by the collector and by the insurer; one cancelled
    // with its policy (the client sold the car).
    ProcesoCobAnu proceso(base);
    proceso.hoy = hoy;
    // Policy 6 is collected by the office, 7 by the collector, and 8, 4 and 11 by their insurers.
    // The bank's receipts are left out because the remittance collects them.
    const QVector<int> cobrados = {reciboDe(6), reciboDe(7), reciboDe(8), reciboDe(4),
                                   reciboDe(11)};
    // The number processed is compared with the number asked for, so a receipt that is skipped
    // stops the demo as surely as a complete failure.
    if (proceso.Procesa(cobrados, CambioCobAnu::Cobrado, hoy, 0, false).procesados !=
        cobrados.size())
        throw db::Error(QStringLiteral("Demostración: recibos no cobrados."));
    const int motivoVenta = 4; // "Venta/Cese riesgo (baja)"
    // The final true cancels the policy along with its receipt; the collections above pass false.
    if (proceso.Procesa({reciboDe(12)}, CambioCobAnu::Anulado, hoy, motivoVenta, true).procesados !=
        1)
        throw db::Error(QStringLiteral("Demostración: recibo no anulado."));

    // A SEPA remittance of the bank-collected receipts, sent, one of them returned, then
    // terminated with its entry.
    TRemesa remesa(base, &cnt);
    // Like the other processes, it works as of the demo's date, so the remittance, its charges and
    // its entry all fall on the same day.
    remesa.hoy = hoy;
    res.remesa = 1;
    inserta(base, QStringLiteral("RecBan"),
            {{"Codigo", res.remesa},
             {"Titulo", QStringLiteral("Remesa de recibos domiciliados")},
             {"Fecha", hoy},
             {"IDTipoMandato", int(kSepaCore)},
             {"Pdc", DigitosIban(QStringLiteral("ES"),
                                 kEntidadDemo + kSucursalDemo +
                                     DigitosCuenta(kEntidadDemo, kSucursalDemo, kCuentaDemo) +
                                     kCuentaDemo)},
             {"Entidad", kEntidadDemo.toInt()},
             {"Sucursal", kSucursalDemo.toInt()},
             {"Control", DigitosCuenta(kEntidadDemo, kSucursalDemo, kCuentaDemo).toInt()},
             {"Cuenta", kCuentaDemo.toDouble()},
             {"Sufijo", 0},
             {"Imputa", hoy},
             {"Sit", QStringLiteral("P")},
             {"FSit", hoy},
             {"Gasto", 0.0},
             {"Cta", kCuentaBanco}});
    CriteriosSeleccion criterios;
    // The criteria are left at their defaults, so no further narrowing is asked for here. A result
    // of zero or less means that nothing was added, and there would be no remittance to send.
    if (remesa.AnadeSeleccion(res.remesa, CondicionRecibosRemesa(criterios)) <= 0)
        throw db::Error(QStringLiteral("Demostración: remesa sin recibos."));
    {
        // The file itself is not kept: the folder and its contents are deleted at the end of this
        // block. It is generated for what that does in the database, where it marks the charges as
        // collected, and the return and the termination below depend on that.
        QTemporaryDir carpeta;
        TFicheroRemesa fichero(base, &cnt);
        fichero.hoy = hoy;
        fichero.nif = NifMediador;
        fichero.nombre = NombreTitular;
        fichero.empresa = NombreComercial;
        const ResultadoFicheroRemesa r = fichero.GeneraSepa(
            res.remesa, carpeta.filePath(TFicheroRemesa::NombreSepa(kSepaCore, res.remesa)));
        // A failed generation carries its own message, which is passed on to the user.
        if (!r.ok())
            throw db::Error(QStringLiteral("Demostración: ") + r.error);
    }
    // Ordered by code so that rows[1] is the second charge added and the same one is returned each
    // time the demo is built. The size test comes first in the condition below, so rows[1] is not
    // read when there are fewer than two charges.
    const db::ResultSet cargos =
        base.select(QStringLiteral("SELECT Codigo FROM RecBanD WHERE RecBan = :r ORDER BY Codigo"),
                    {{QStringLiteral(":r"), res.remesa}});
    // The file's pass collected every charge; the bank sends one back.
    if (cargos.rows.size() < 2 ||
        !remesa.CambiaEstadoCargo(cargos.rows[1].value(0).toInt(), QStringLiteral("D"), hoy,
                                  Money::fromDouble(2.5)))
        throw db::Error(QStringLiteral("Demostración: cargo de remesa no devuelto."));
    // The answer is the reason why the remittance cannot be terminated; an empty text means that
    // it can.
    if (const QString m = remesa.CompruebaTerminar(res.remesa); !m.isEmpty())
        throw db::Error(m);
    {
        // The entry is posted before the state changes to "T". If posting fails, exige throws and
        // the remittance is not left marked as terminated without its entry.
        exige(ContabilizaRemesa(cnt, res.remesa, hoy, kCuentaBanco, Money()),
              "contabilizar la remesa");
        TApuntesEnCurso apuntes(cnt);
        base.exec(QStringLiteral("UPDATE RecBan SET Sit = 'T', FSit = :f WHERE Codigo = :c"),
                  {{QStringLiteral(":f"), hoy}, {QStringLiteral(":c"), res.remesa}});
        // Reached only when the update has not thrown, so the confirmation covers the entry and
        // the new state together.
        apuntes.confirma();
    }

    // The highest code is read again for each key, so these are added after any keys already
    // there, and COALESCE makes the first one 1 in an empty table. This has to come before the
    // claim, which picks its key from this table.
    for (const auto &[tipo, clave] : kClavesDemo)
        inserta(base, QStringLiteral("SinCla"),
                {{"Codigo", base.scalar(QStringLiteral("SELECT COALESCE(MAX(Codigo), 0) + 1 "
                                                       "FROM SinCla"))
                                .toInt()},
                 {"Tipo", QString::fromLatin1(tipo)},
                 {"Clave", QString::fromUtf8(clave)}});

    // The classes a scanned or imported document is filed under: without one the document
    // store refuses to file it.
    int clase = 0;
    // The codes follow the order of the list, from 1 for the client's documents to 7 for "Otros".
    // Unlike the claim keys, they do not look at existing rows, so the table must not already use
    // those numbers.
    for (const char *nombre : kClasesDocumento)
        inserta(base, QStringLiteral("tblDocumentoClase"),
                {{"IDDocumentoClase", ++clase}, {"DocumentoClase", QString::fromUtf8(nombre)}});

    // A repair shop and a service firm that claims can name, numbered as their window does.
    struct Taller
    {
        const char *nombre, *nif, *direccion, *telefono;
    };
    // Their numbers go through the same check as the insurers' before being stored.
    const Taller talleres[] = {
        {"Talleres Lunacar S.L.", "B28000008", "Ribera 14", "910300100"},
        {"Asistencia Hogar Centro S.L.", "B28000016", "Pradillo 7", "910300200"}};
    for (const Taller &t : talleres) {
        if (!NifValido(QString::fromLatin1(t.nif)))
            throw db::Error(QStringLiteral("Demostración: CIF no válido ") +
                            QString::fromLatin1(t.nif));
        // The next code is asked for inside the loop, once the previous shop is already in, so the
        // two do not receive the same one.
        inserta(base, QStringLiteral("Taller"),
                {{"Codigo", SiguienteCodigo(QStringLiteral("Taller"), QStringLiteral("Codigo"))},
                 {"Nombre", QString::fromUtf8(t.nombre)},
                 {"Nif", QString::fromLatin1(t.nif)},
                 {"Via", QStringLiteral("CL")},
                 {"Direccion", QString::fromUtf8(t.direccion)},
                 {"Postal", QStringLiteral("28002")},
                 {"IDPais", kEspana},
                 {"Provincia", 28},
                 {"Poblacion", 28},
                 {"Telefono1", QString::fromLatin1(t.telefono)},
                 {"Estado", QStringLiteral("A")},
                 {"Fecha", alta}});
    }

    // A claim on the first car, with a payment the insurer is asked to pay back.
    res.siniestro = DApp->CreaSiniestro(1);
    // Zero is how CreaSiniestro reports failure. It is called through the global DApp and not
    // through base, which is why that global must point at the application holding this database.
    if (res.siniestro == 0)
        throw db::Error(QStringLiteral("Demostración: siniestro no creado."));
    // What the claim window asks of every claim: where it happened, its key (of the claim's
    // kind) and what happened.
    const int clave = base.scalar(QStringLiteral("SELECT MIN(k.Codigo) FROM SinCla k, Siniestr s "
                                                 "WHERE s.Codigo = :c AND k.Tipo = s.Tipo"),
                                  {{QStringLiteral(":c"), res.siniestro}})
                          .toInt();
    // The lookup takes the lowest key whose Tipo matches the claim's; with none, MIN gives null
    // and this reads as 0. For a claim of type "A" in a table holding only the demo's keys, that
    // is "Colisión".
    if (clave == 0)
        throw db::Error(QStringLiteral("Demostración: no hay claves de siniestro."));
    // The place is the address of client 1, holder of policy 1, as written in the client and
    // object rows; change them together.
    base.exec(
        QStringLiteral("UPDATE Siniestr SET Des = :d, Clave = :k, Via = 'CL', "
                       "Direccion = 'Olmo 1', Postal = '28001', IDPais = :pais, "
                       "Provincia = 28, Poblacion = 28 WHERE Codigo = :c"),
        {{QStringLiteral(":d"), QStringLiteral("Golpe en el aparcamiento; parachoques trasero.")},
         {QStringLiteral(":k"), clave},
         {QStringLiteral(":pais"), kEspana},
         {QStringLiteral(":c"), res.siniestro}});
    {
        // Held once as Money and used for both the payment row and its entry, so the two cannot
        // differ.
        const Money importe = Money::fromDouble(180);
        const QString concepto = QStringLiteral("Reparación parachoques");
        // The year that hoy falls in has to be the active one before any entry is begun, since the
        // payment is posted on that date.
        exige(cnt.ActivaEjercicioFecha(false, hoy), "abrir el ejercicio");
        cnt.IniciaApuntes();
        TApuntesEnCurso apuntes(cnt);
        // Paid and marked for recovery from the insurer (Recobrar true, SitA "P"), which is what
        // lets the settlement below deduct it.
        inserta(base, QStringLiteral("SinPag"),
                {{"Siniestro", res.siniestro},
                 {"Concepto", concepto},
                 {"Importe", importe.toDouble()},
                 {"FecPago", hoy},
                 {"Pagado", true},
                 {"Recobrar", true},
                 {"FecA", hoy},
                 {"SitA", QStringLiteral("P")},
                 {"Abonar", false},
                 {"SitS", QStringLiteral("N")},
                 {"Cuenta", kCuentaBanco}});
        // Read straight after the insert: any other insert on this connection would replace the
        // value, and the entry needs the code of this payment.
        const int pago = int(base.lastInsertId());
        exige(cnt.ContabilizaPagoSiniestro(pago, 1, 0, hoy, kCuentaBanco, concepto, importe),
              "contabilizar el pago del siniestro");
        // The payment row and its entry are confirmed together; when posting fails, exige throws
        // before this line.
        apuntes.confirma();
    }

    // The settlement of the first insurer: what was collected of its receipts, less the
    // broker's commission and the claim payment, settled with its entry.
    TLiquidacion liq(TipoLiqCompania(), base);
    // Comes last because it draws on the earlier steps: the collected receipts of insurer 1 and
    // the claim payment must exist for the calculation to find them. The steps share the code that
    // Crea returns, and Liquida must follow CalculaLiquidacion, as it posts the amounts worked out
    // there.
    res.liquidacion = liq.Crea(1, hoy);
    liq.Prel(res.liquidacion, {});
    liq.CalculaLiquidacion(res.liquidacion);
    exige(liq.Liquida(res.liquidacion, cnt), "liquidar con la compañía");
    return res;
}

// Needs a data folder that already has its database and a settings file naming the office's code.
// It reads that file into the globals, switches the program over to the folder, opens application,
// year and accounts in that order, and fills them. It replaces globals while it runs, so nothing
// else should be using them meanwhile.
ResumenDemo CreaCarteraDemo(const QString &dirDatos, const QDate &hoy)
{
    // What the routines read from the program's globals, kept to be put back.
    const QString dirDatosAntes = DirDatos, dirPrivadoAntes = DirPrivado;
    const QString nifAntes = NifMediador, titularAntes = NombreTitular,
                  comercialAntes = NombreComercial, tesBanAntes = CuentaTesBan;
    const int mediadorAntes = CodigoMediador;
    TDApp *const appAntes = DApp;
    TDCnt *const cntAntes = DCnt;
    const TEjercicioAbierto ejercicioAntes = EjercicioAbierto;
    const int actualAntes = EjercicioActual;
    // The destructor does the restoring, so it happens on a normal return and when any step below
    // throws. The lambda captures by reference, so the saved copies must be declared before this
    // object to outlive it. As it is declared ahead of the application and the accounts, it runs
    // after both are destroyed, and the globals are not switched back while those are still
    // closing.
    struct Restaura
    {
        std::function<void()> f;
        ~Restaura() { f(); }
    } restaura{[&] {
        DCnt = cntAntes;
        DApp = appAntes;
        DirDatos = dirDatosAntes;
        DirPrivado = dirPrivadoAntes;
        NifMediador = nifAntes;
        CodigoMediador = mediadorAntes;
        NombreTitular = titularAntes;
        NombreComercial = comercialAntes;
        CuentaTesBan = tesBanAntes;
        EjercicioAbierto = ejercicioAntes;
        EjercicioActual = actualAntes;
    }};

    // Private folder for the demo's session, removed on leaving. It is declared before the
    // application so that it is still there while the application closes.
    QTemporaryDir privado;
    if (!privado.isValid())
        throw db::Error(QStringLiteral("No se puede crear una carpeta temporal."));
    const QString ini = QDir(dirDatos).filePath(QStringLiteral("Tramonta.ini"));
    {
        // Payments and remittances of the demo go through its bank sub-account.
        sys::IniFile f(ini);
        // The bank sub-account is overwritten every time, because the postings below depend on it,
        // whereas a letterhead value is written only where none is present.
        f.writeString(QStringLiteral("Configuracion"), QStringLiteral("TesBan"), kCuentaBanco);
        const QString p = QStringLiteral("Personalizacion");
        // The letterhead of its letters and reports.
        for (const auto &[clave, valor] : kMembreteDemo)
            if (f.readString(p, QString::fromLatin1(clave)).isEmpty())
                f.writeString(p, QString::fromLatin1(clave), QString::fromUtf8(valor));
        // Writes the changes to disk at once, so that any later reader of the same file finds
        // them.
        f.flush();
        // These values end up in the office's own record and as the presenter in the bank file, so
        // they must be loaded before the portfolio is filled.
        NifMediador = f.readString(p, QStringLiteral("Nif"));
        NombreTitular = f.readString(p, QStringLiteral("Nombre"));
        NombreComercial = f.readString(p, QStringLiteral("Empresa"));
        // The office is the sub-agent the settings name, the one the program takes for it
        // when it runs on the demo.
        CodigoMediador = f.readInteger(QStringLiteral("Configuracion"), QStringLiteral("CD"), 0);
    }
    // Code 0 is "no sub-agent" to every record window.
    if (CodigoMediador <= 0)
        throw db::Error(QStringLiteral("El fichero ") + ini +
                        QStringLiteral(" no indica el código de la oficina propia "
                                       "([Configuracion] CD)."));
    // Set before Conecta, which takes no path: the folder reaches it through these globals.
    DirDatos = dirDatos;
    DirPrivado = privado.path();
    CuentaTesBan = kCuentaBanco;

    // A local application, destroyed on return. DApp has to point at it because the claim is
    // created through that global.
    TDApp app;
    DApp = &app;
    if (!app.Conecta())
        throw db::Error(QStringLiteral("No se puede abrir la base de datos de ") + dirDatos);
    db::Database dbemp(QStringLiteral("DBEMP"));
    // The year opened is that of hoy, the date used for the postings, and it is opened before the
    // accounts. dbemp is declared ahead of cnt, so it is closed after it.
    AbreEjercicio(app.Base(), dbemp, hoy.year(), false);
    TDCnt cnt(app.Base());
    // Code that reaches the accounts through the global must see the same object that
    // LlenaCarteraDemo receives as a parameter.
    DCnt = &cnt;
    exige(cnt.AbreContabilidad(), "abrir la contabilidad");
    ResumenDemo r = LlenaCarteraDemo(app.Base(), cnt, hoy);
    // The accounting work is over, so the previous accounts go back now, while cnt still exists;
    // restaura assigns the same value again at the end.
    DCnt = cntAntes;
    // Written last, so a portfolio that fails halfway leaves no templates behind.
    CreaPlantillasDemo(QDir(dirDatos).filePath(QStringLiteral("Documentos")));
    return r;
}
