// Reference data tables: insurers, products and their commission rows, collaborators,
// providers, inspectors, loss adjusters, workshops and the small master lists.

#include "platform/db/Catalog.h"

namespace {

using db::FieldType;
using db::TableDef;

// The columns of a full address with its town, province and country codes.
void direccion(TableDef &t, const QString &pais = QStringLiteral("IDPais"),
               const QString &provincia = QStringLiteral("Provincia"),
               const QString &poblacion = QStringLiteral("Poblacion"))
{
    // The arguments go country, province, town, but the columns are added town, province, country;
    // a caller with its own names has to keep the argument order. All three hold codes, while the
    // names live in tables of their own.
    t.col("Via", FieldType::String, 2)
        .col("Direccion", FieldType::String, 60)
        .col("Postal", FieldType::String, 20)
        .col(poblacion, FieldType::Integer)
        .col(provincia, FieldType::Integer)
        .col(pais, FieldType::Integer);
}

// Insurers, with two addresses and the membership columns. Each Cide, Cico, Ascide and Fiva flag
// has its own Alta and Baja dates, so a new one would need three columns.
db::CatalogRegistration regCompania([] {
    TableDef t;
    // The SQL of the reports uses this name and the column names as plain text, so renaming either
    // here breaks those queries at run time and not at build time.
    t.name = "Compania";
    t.col("Codigo", FieldType::Integer)
        .col("Compania", FieldType::String, 50)
        .col("Cif", FieldType::String, 9)
        .col("Fecha", FieldType::Date)
        .col("Marca", FieldType::String, 30)
        .col("Logo", FieldType::Blob)
        .col("Telefono1", FieldType::String, 15)
        .col("Telefono2", FieldType::String, 15)
        .col("Fax", FieldType::String, 15)
        .col("Movil", FieldType::String, 15)
        .col("Email", FieldType::String, 50);
    // direccion takes the table itself, so the chain stops here and starts again after it. The
    // call's place sets where the address columns stand.
    direccion(t);
    t.col("Estado", FieldType::String, 1)
        // Whole percentages in the record window; the messaging and import read it as a float.
        .col("Retencion", FieldType::Float)
        .col("FecCon", FieldType::Date)
        .col("Agencia", FieldType::String, 20)
        .col("Pago", FieldType::Integer)
        .col("SubCta", FieldType::String, 12)
        .col("LiqDia", FieldType::Integer)
        .col("IDProveedor", FieldType::Integer)
        // The provider as the sending dialogs read it to preselect a recipient.
        .col("Proveedor", FieldType::Integer)
        .col("PeritoA", FieldType::Integer)
        .col("PeritoD", FieldType::Integer)
        .col("Cide", FieldType::Boolean)
        .col("Cico", FieldType::Boolean)
        .col("Ascide", FieldType::Boolean)
        .col("Fiva", FieldType::Boolean)
        .col("CideAlta", FieldType::Date)
        .col("CideBaja", FieldType::Date)
        .col("CicoAlta", FieldType::Date)
        .col("CicoBaja", FieldType::Date)
        .col("AscideAlta", FieldType::Date)
        .col("AscideBaja", FieldType::Date)
        .col("FivaAlta", FieldType::Date)
        .col("FivaBaja", FieldType::Date)
        .col("ViaSocial", FieldType::String, 2)
        .col("DirSocial", FieldType::String, 60)
        .col("PosSocial", FieldType::String, 20)
        .col("IDPaisSocial", FieldType::Integer)
        .col("PrvSocial", FieldType::Integer)
        .col("PobSocial", FieldType::Integer)
        .col("Tlf1Social", FieldType::String, 15)
        .col("Tlf2Social", FieldType::String, 15)
        .col("FaxSocial", FieldType::String, 15)
        .col("EmaSocial", FieldType::String, 15)
        .col("CodDgs", FieldType::String, 5)
        .col("Nota", FieldType::Memo);
    // The key is a plain Integer, not AutoInc, so the code has to be given when a row is inserted.
    t.key({"Codigo"});
    for (const char *f : {"Compania", "IDProveedor", "Cif", "CodDgs", "Marca", "Direccion",
                          "Telefono1", "Fax", "Movil", "Email", "Estado"})
        t.index(f, {f});
    return t;
});

// Contacts of an insurer: Cia repeats for several people, so the rows have a counter of their own
// as key and an index on Cia to find them.
db::CatalogRegistration regCiaCon([] {
    TableDef t;
    t.name = "CiaCon";
    t.col("Codigo", FieldType::AutoInc)
        .col("Cia", FieldType::Integer)
        .col("Nombre", FieldType::String, 60)
        .col("Cargo", FieldType::String, 25)
        .col("Telefono", FieldType::String, 15)
        .col("Fax", FieldType::String, 15)
        .col("Movil", FieldType::String, 15);
    t.key({"Codigo"});
    t.index("Cia", {"Cia"});
    return t;
});

// Products. Compania holds the insurer's code, which TDRam turns into a name, and Grupo is text of
// 4 like the key of the Grupo table.
db::CatalogRegistration regRamo([] {
    TableDef t;
    t.name = "Ramo";
    // The column called Ramo is the product's name here; in RamGar, RamPri, RamCom and NBM a
    // column of the same name holds this table's Codigo.
    t.col("Codigo", FieldType::Integer)
        .col("Ramo", FieldType::String, 30)
        .col("Compania", FieldType::Integer)
        .col("CodRCia", FieldType::String, 12)
        .col("Grupo", FieldType::String, 4)
        .col("Tipo", FieldType::String, 1)
        .col("PNT", FieldType::String, 1)
        .col("FijPol", FieldType::Currency)
        .col("ComCobro", FieldType::Float)
        .col("Estado", FieldType::String, 1)
        .col("Nota", FieldType::Memo);
    t.key({"Codigo"});
    for (const char *f : {"Ramo", "Grupo", "Tipo", "Estado", "Compania", "CodRCia"})
        t.index(f, {f});
    return t;
});

// Guarantees of a product, as many rows as needed. The report sorts by the counter Codigo, so the
// order of insertion decides between the left and right column; Valor is text of up to 20, not a
// number.
db::CatalogRegistration regRamGar([] {
    TableDef t;
    t.name = "RamGar";
    t.col("Codigo", FieldType::AutoInc)
        .col("Ramo", FieldType::Integer)
        .col("Garantia", FieldType::Integer)
        .col("Valor", FieldType::String, 20);
    t.key({"Codigo"});
    t.index("Ramo", {"Ramo"});
    return t;
});

// Premium rows of a product, one percentage per year in A1 to A8; Prima is a code whose name is in
// the Prima table.
db::CatalogRegistration regRamPri([] {
    TableDef t;
    t.name = "RamPri";
    t.col("Codigo", FieldType::AutoInc)
        .col("Ramo", FieldType::Integer)
        .col("Prima", FieldType::Integer);
    // Yields A1 to A8, the same names that the product report's query builds with its own loop;
    // both bounds and the printed year columns must change together.
    for (int i = 1; i <= 8; ++i)
        t.col(QStringLiteral("A%1").arg(i), FieldType::Float);
    t.key({"Codigo"});
    t.index("Ramo", {"Ramo"});
    // Starts with Ramo as well, so it can find a given premium within one product.
    t.index("RamoPrima", {"Ramo", "Prima"});
    return t;
});

// Commission rows of a product by GruCom, the same Integer code type that a Subagent row carries.
db::CatalogRegistration regRamCom([] {
    TableDef t;
    t.name = "RamCom";
    t.col("Codigo", FieldType::AutoInc)
        .col("Ramo", FieldType::Integer)
        .col("GruCom", FieldType::Integer)
        .col("PNCT", FieldType::String, 1);
    for (int i = 1; i <= 8; ++i)
        t.col(QStringLiteral("A%1").arg(i), FieldType::Float);
    // ComCob is a percentage, hence Float, while MinCob and MaxCob are amounts in Currency.
    t.col("ApliComCob", FieldType::Boolean)
        .col("ComCob", FieldType::Float)
        .col("MinCob", FieldType::Currency)
        .col("MaxCob", FieldType::Currency);
    t.key({"Codigo"});
    // The first argument is the index's name, not a column: here RamCom covers Ramo and then
    // GruCom.
    t.index("RamCom", {"Ramo", "GruCom"});
    t.index("Ramo", {"Ramo"});
    return t;
});

// Bonus-malus levels of a product.
db::CatalogRegistration regNbm([] {
    TableDef t;
    t.name = "NBM";
    // Nivel is apart from the key, so two products can both have a level 1 under different codes.
    t.col("Codigo", FieldType::Integer)
        .col("Ramo", FieldType::Integer)
        .col("Nivel", FieldType::Integer) // the level number shown in the lists
        .col("Com", FieldType::Float)     // commission percentage
        .col("Por", FieldType::Float);    // bonus-malus percentage
    t.key({"Codigo"});
    t.index("Ramo", {"Ramo"});
    return t;
});

db::CatalogRegistration regSubagent([] {
    TableDef t;
    t.name = "Subagent";
    // Subagente has 77 characters, room for Nombre and Apellidos in full plus two more: 25 + 50 +
    // 2.
    t.col("Codigo", FieldType::Integer)
        .col("Nombre", FieldType::String, 25)
        .col("Apellidos", FieldType::String, 50)
        .col("Subagente", FieldType::String, 77)
        .col("Nif", FieldType::String, 9)
        .col("Fecha", FieldType::Date)
        .col("FechaBaja", FieldType::Date)
        .col("Tipo", FieldType::String, 1)
        .col("Estado", FieldType::String, 1)
        .col("Persona", FieldType::String, 60)
        .col("Marca", FieldType::String, 30)
        .col("Foto", FieldType::Blob)
        .col("Telefono", FieldType::String, 15)
        .col("Fax", FieldType::String, 15)
        .col("Movil", FieldType::String, 15)
        .col("Email", FieldType::String, 50);
    direccion(t);
    // The mail address repeats the pattern of direccion under other names, so that both sets can
    // stand in one table. Entidad, Sucursal and Control are SmallInt, which fits four digits, as
    // 9999 is below 32767, but drops leading zeros; Cuenta is text and keeps them.
    t.col("ViaCorreo", FieldType::String, 2)
        .col("DirCorreo", FieldType::String, 60)
        .col("PosCorreo", FieldType::String, 20)
        .col("IDCorreoPais", FieldType::Integer)
        .col("PrvCorreo", FieldType::Integer)
        .col("PobCorreo", FieldType::Integer)
        .col("Pago", FieldType::Integer)
        .col("SubCta", FieldType::String, 12)
        .col("Inspector", FieldType::Integer)
        .col("Ret", FieldType::Float)
        .col("Comision", FieldType::String, 1)
        .col("GruCom", FieldType::Integer)
        .col("ComisionPro", FieldType::Float)
        .col("ComisionCar", FieldType::Float)
        .col("Pdc", FieldType::String, 4)
        .col("Entidad", FieldType::SmallInt)
        .col("Sucursal", FieldType::SmallInt)
        .col("Control", FieldType::SmallInt)
        .col("Cuenta", FieldType::String, 10)
        .col("Titular", FieldType::String, 70)
        .col("NifTitular", FieldType::String, 9)
        .col("Nota", FieldType::Memo);
    t.key({"Codigo"});
    for (const char *f : {"Subagente", "Inspector", "Direccion", "Telefono", "Movil", "Email",
                          "Estado", "Nif", "Fax", "Marca", "Persona"})
        t.index(f, {f});
    return t;
});

db::CatalogRegistration regProveedo([] {
    TableDef t;
    t.name = "Proveedo";
    t.col("Codigo", FieldType::Integer)
        .col("Proveedor", FieldType::String, 77)
        .col("Apellidos", FieldType::String, 50)
        .col("Nombre", FieldType::String, 25)
        .col("Nif", FieldType::String, 9);
    direccion(t);
    // Fecha and FecCon are two separate dates; the printed file shows FecCon as the contract date.
    t.col("Telefono1", FieldType::String, 15)
        .col("Telefono2", FieldType::String, 15)
        .col("Fax", FieldType::String, 15)
        .col("Movil", FieldType::String, 15)
        .col("Email", FieldType::String, 50)
        .col("Persona", FieldType::String, 60)
        .col("Marca", FieldType::String, 30)
        .col("Fecha", FieldType::Date)
        .col("FecCon", FieldType::Date)
        .col("Agencia", FieldType::String, 20)
        .col("Retencion", FieldType::Float) // as the insurer's
        .col("Pago", FieldType::Integer)
        .col("SubCta", FieldType::String, 12)
        .col("Estado", FieldType::String, 1)
        .col("Nota", FieldType::Memo)
        .col("Logo", FieldType::Blob);
    t.key({"Codigo"});
    for (const char *f : {"Proveedor", "Nif", "Telefono1", "Telefono2", "Fax", "Movil", "Direccion",
                          "Persona", "Email", "Marca", "Estado"})
        t.index(f, {f});
    return t;
});

// Inspectors, whose key and geography columns carry an ID prefix, the reason TDIns passes other
// names than its sister classes.
db::CatalogRegistration regInspector([] {
    TableDef t;
    t.name = "tblInspector";
    t.col("IDInspector", FieldType::Integer)
        .col("Inspector", FieldType::String, 77)
        .col("Apellidos", FieldType::String, 50)
        .col("Nombre", FieldType::String, 25)
        .col("Nif", FieldType::String, 9);
    // The defaults would add Provincia and Poblacion, while TDIns has CargaTerceros look for
    // IDProvincia and IDPoblacion in this table.
    direccion(t, "IDPais", "IDProvincia", "IDPoblacion");
    t.col("Telefono1", FieldType::String, 15)
        .col("Telefono2", FieldType::String, 15)
        .col("Fax", FieldType::String, 15)
        .col("Movil", FieldType::String, 15)
        .col("Correo", FieldType::String, 50)
        .col("Persona", FieldType::String, 60)
        .col("Marca", FieldType::String, 30)
        .col("Fecha", FieldType::Date)
        .col("Estado", FieldType::String, 1)
        .col("Nota", FieldType::Memo)
        .col("Logo", FieldType::Blob);
    t.key({"IDInspector"});
    for (const char *f : {"Inspector", "Nif", "Telefono1", "Telefono2", "Fax", "Movil", "Direccion",
                          "Persona", "Correo", "Marca", "Estado"})
        t.index(f, {f});
    return t;
});

db::CatalogRegistration regPerito([] {
    TableDef t;
    t.name = "Perito";
    t.col("Codigo", FieldType::Integer)
        .col("Perito", FieldType::String, 77)
        .col("Apellidos", FieldType::String, 50)
        .col("Nombre", FieldType::String, 25)
        .col("Nif", FieldType::String, 9);
    direccion(t);
    t.col("Telefono1", FieldType::String, 15)
        .col("Telefono2", FieldType::String, 15)
        .col("Fax", FieldType::String, 15)
        .col("Movil", FieldType::String, 15)
        .col("Email", FieldType::String, 50)
        .col("Persona", FieldType::String, 60)
        .col("Marca", FieldType::String, 30)
        .col("Fecha", FieldType::Date)
        .col("Estado", FieldType::String, 1)
        .col("Nota", FieldType::Memo)
        .col("Foto", FieldType::Blob)
        .col("Tipo", FieldType::String, 1)
        .col("SubCta", FieldType::String, 12)
        .col("Pago", FieldType::Integer);
    t.key({"Codigo"});
    for (const char *f : {"Perito", "Telefono1", "Nif"})
        t.index(f, {f});
    // Telefono1 is also indexed by the loop above; renaming the column means changing both places.
    t.indexSince(788, {"Telefono1"});
    return t;
});

// Workshops and service firms. One Nombre of 50 takes the place of the name and surname columns of
// the person tables.
db::CatalogRegistration regTaller([] {
    TableDef t;
    t.name = "Taller";
    t.col("Codigo", FieldType::Integer)
        .col("Nombre", FieldType::String, 50)
        .col("Nif", FieldType::String, 9);
    direccion(t);
    t.col("Telefono1", FieldType::String, 15)
        .col("Telefono2", FieldType::String, 15)
        .col("Fax", FieldType::String, 15)
        .col("Movil", FieldType::String, 15)
        .col("Email", FieldType::String, 50)
        .col("Persona", FieldType::String, 60)
        .col("Marca", FieldType::String, 30)
        .col("Fecha", FieldType::Date)
        .col("Estado", FieldType::String, 1)
        .col("Nota", FieldType::Memo)
        .col("Foto", FieldType::Blob)
        .col("Tipo", FieldType::String, 1);
    t.key({"Codigo"});
    for (const char *f : {"Nombre", "Nif", "Telefono1"})
        t.index(f, {f});
    return t;
});

// Lines of business: two-digit groups and four-digit branches.
db::CatalogRegistration regGrupo([] {
    // The key is text so that both lengths fit in one table and leading zeros stay: 01 sorts just
    // before 0101.
    TableDef t;
    t.name = "Grupo";
    t.col("Codigo", FieldType::String, 4)
        .col("Grupo", FieldType::String, 30)
        .col("IDRamoDGS", FieldType::Integer)
        .col("GrAnt", FieldType::SmallInt);
    t.key({"Codigo"});
    t.index("Grupo", {"Grupo"});
    return t;
});

// Guarantees preconfigured for a branch.
db::CatalogRegistration regGruGar([] {
    // A list of pairs: Grupo has the type of the Grupo table's key and Garantia that of the
    // Garantia table's, so one branch can have several guarantees.
    TableDef t;
    t.name = "GruGar";
    t.col("Codigo", FieldType::AutoInc)
        .col("Grupo", FieldType::String, 4)
        .col("Garantia", FieldType::Integer);
    t.key({"Codigo"});
    t.index("Grupo", {"Grupo"});
    return t;
});

// The regulator's lines of business.
db::CatalogRegistration regRamoDgs([] {
    TableDef t;
    t.name = "tblRamoDGS";
    // With Orden apart from the key, rows can be shown in another order without renumbering them.
    t.col("IDRamoDGS", FieldType::Integer)
        .col("RamoDGS", FieldType::String, 40)
        .col("Orden", FieldType::Integer); // display order
    t.key({"IDRamoDGS"});
    t.index("RamoDGS", {"RamoDGS"});
    return t;
});

// Names of premiums. Table and text column are both called Prima, while RamPri's Prima is the
// integer code that TDRam looks up here.
db::CatalogRegistration regPrima([] {
    TableDef t;
    t.name = "Prima";
    t.col("Codigo", FieldType::Integer).col("Prima", FieldType::String, 30);
    t.key({"Codigo"});
    t.index("Prima", {"Prima"});
    return t;
});

// Names of guarantees, looked up by TDRam from the code in RamGar; a deleted row leaves an empty
// name in the report.
db::CatalogRegistration regGarantia([] {
    TableDef t;
    t.name = "Garantia";
    t.col("Codigo", FieldType::Integer)
        .col("Garantia", FieldType::String, 80)
        .col("Capital", FieldType::Boolean);
    t.key({"Codigo"});
    t.index("Garantia", {"Garantia"});
    return t;
});

// Cancellation motives.
db::CatalogRegistration regMotivo([] {
    TableDef t;
    t.name = "Motivo";
    t.col("Codigo", FieldType::Integer)
        .col("Tipo", FieldType::String, 1)
        .col("Motivo", FieldType::String, 40)
        .col("MotivoAnula", FieldType::Integer);
    t.key({"Codigo"});
    t.index("Motivo", {"Motivo"});
    t.since(832, {"MotivoAnula"});
    return t;
});

db::CatalogRegistration regProfesio([] {
    TableDef t;
    t.name = "Profesio";
    t.col("Codigo", FieldType::Integer).col("Profesion", FieldType::String, 50);
    t.key({"Codigo"});
    t.index("Profesion", {"Profesion"});
    return t;
});

// Same shape as ClaRie below: a code, a one-character Tipo and a text of 50, indexed by the text.
db::CatalogRegistration regUsoRie([] {
    TableDef t;
    t.name = "UsoRie";
    t.col("Codigo", FieldType::Integer)
        .col("Tipo", FieldType::String, 1)
        .col("Uso", FieldType::String, 50);
    t.key({"Codigo"});
    t.index("Uso", {"Uso"});
    return t;
});

db::CatalogRegistration regClaRie([] {
    TableDef t;
    t.name = "ClaRie";
    t.col("Codigo", FieldType::Integer)
        .col("Tipo", FieldType::String, 1)
        .col("Clase", FieldType::String, 50);
    t.key({"Codigo"});
    t.index("Clase", {"Clase"});
    return t;
});

// Towns.
db::CatalogRegistration regPoblacio([] {
    TableDef t;
    t.name = "Poblacio";
    // Provincia is a code here, but the name in Provinci. NombresGeografia::poblacion reads
    // Poblacion by Codigo, so the code must be unique, which the key ensures.
    t.col("Codigo", FieldType::Integer)
        .col("Provincia", FieldType::Integer)
        .col("Postal", FieldType::String, 20)
        .col("Poblacion", FieldType::String, 35)
        .col("Habitat", FieldType::Integer);
    t.key({"Codigo"});
    t.index("Poblacion", {"Poblacion"});
    t.index("Postal", {"Postal"});
    return t;
});

// Provinces.
db::CatalogRegistration regProvinci([] {
    TableDef t;
    t.name = "Provinci";
    // Postal is a number here and text of 20 in Poblacio, so the two cannot be compared directly:
    // 01 in text is 1 here.
    t.col("Codigo", FieldType::Integer)
        .col("Postal", FieldType::Float)
        .col("Provincia", FieldType::String, 20)
        .col("IDPais", FieldType::Integer);
    t.key({"Codigo"});
    t.index("Provincia", {"Provincia"});
    t.index("Postal", {"Postal"});
    return t;
});

// Countries, read by NombresGeografia::pais through IDPais; unlike the town and province tables,
// the key is not called Codigo.
db::CatalogRegistration regPais([] {
    TableDef t;
    t.name = "tblPais";
    t.col("IDPais", FieldType::Integer)
        .col("Pais", FieldType::String, 30)
        .col("Continente", FieldType::Integer)
        .col("IDIdioma", FieldType::Integer);
    t.key({"IDPais"});
    t.index("Pais", {"Pais"});
    return t;
});

// Languages; tblPais carries a column with the name and type of this key.
db::CatalogRegistration regIdioma([] {
    TableDef t;
    t.name = "tblIdioma";
    t.col("IDIdioma", FieldType::Integer).col("Idioma", FieldType::String, 20);
    t.key({"IDIdioma"});
    t.index("Idioma", {"Idioma"});
    return t;
});

// Banks.
db::CatalogRegistration regEntidad([] {
    TableDef t;
    t.name = "Entidad";
    // The bank's own number is the key, so LeeTextoEntidad finds the name straight from the
    // Entidad of an account.
    t.col("Entidad", FieldType::SmallInt).col("Nombre", FieldType::String, 40);
    t.key({"Entidad"});
    // Both flags are given here while the other indexes in these tables leave them at their
    // defaults; keep their order when editing.
    t.index("Nombre", {"Nombre"}, false, true);
    return t;
});

// Bank branches.
db::CatalogRegistration regSucursal([] {
    TableDef t;
    t.name = "Sucursal";
    // The address is written out because direccion would also add a country column.
    t.col("Sucursal", FieldType::SmallInt)
        .col("Entidad", FieldType::SmallInt)
        .col("Via", FieldType::String, 2)
        .col("Direccion", FieldType::String, 60)
        .col("Postal", FieldType::String, 20)
        .col("Poblacion", FieldType::Integer)
        .col("Provincia", FieldType::Integer);
    // A branch number is unique only within its bank, so the key needs both. It starts with
    // Sucursal and does not help a search by bank alone, which the index on Entidad covers.
    t.key({"Sucursal", "Entidad"});
    t.index("Entidad", {"Entidad"});
    return t;
});

// Payment methods.
db::CatalogRegistration regPago([] {
    TableDef t;
    t.name = "Pago";
    // Insurers, collaborators, providers and loss adjusters have an Integer Pago, the type of this
    // Codigo.
    t.col("Codigo", FieldType::Integer)
        .col("Forma", FieldType::String, 30)
        .col("Descripcion", FieldType::Memo);
    t.key({"Codigo"});
    t.index("Forma", {"Forma"});
    return t;
});

} // namespace
