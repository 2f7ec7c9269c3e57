// Client tables: clients, their insured objects, bank mandates, and the contacts book.

#include "platform/db/Catalog.h"

namespace {

using db::FieldType;
using db::TableDef;

// An object at namespace scope: its constructor runs while the program starts and is handed the
// function that builds the definition. The function captures nothing and reads no other global, so
// it gives the same TableDef whenever it is called, whatever order the units start in. Nothing
// else here refers to the object by name, so if this unit went into a static library, a linker
// could leave it out and the table would go unregistered without any error.
db::CatalogRegistration regCliente([] {
    TableDef t;
    t.name = "Cliente";
    // Cliente is 77 wide, which is 50 + 25 + 2: a full Apellidos, a full Nombre and two characters
    // between them. Widening either part means widening this one too. The row holds two addresses
    // with matching types and widths, the second for post, but the names do not pair by a rule:
    // Direccion goes with DirCorreo, IDPais with IDCorreoPais, Provincia with PrvCorreo. Code that
    // copies one to the other has to name both columns.
    t.col("Codigo", FieldType::Integer)
        .col("Apellidos", FieldType::String, 50)
        .col("Nombre", FieldType::String, 25)
        .col("Cliente", FieldType::String, 77)
        .col("Nif", FieldType::String, 15)
        .col("Via", FieldType::String, 2)
        .col("Direccion", FieldType::String, 60)
        .col("Postal", FieldType::String, 20)
        .col("IDPais", FieldType::Integer)
        .col("Provincia", FieldType::Integer)
        .col("Poblacion", FieldType::Integer)
        .col("ViaCorreo", FieldType::String, 2)
        .col("DirCorreo", FieldType::String, 60)
        .col("PosCorreo", FieldType::String, 20)
        .col("IDCorreoPais", FieldType::Integer)
        .col("PrvCorreo", FieldType::Integer)
        .col("PobCorreo", FieldType::Integer)
        .col("Telefono1", FieldType::String, 15)
        .col("Telefono2", FieldType::String, 15)
        .col("Fax", FieldType::String, 15)
        .col("Movil", FieldType::String, 15)
        .col("Email", FieldType::String, 50)
        .col("Persona", FieldType::String, 60)
        .col("Fecha", FieldType::Date)
        .col("Agente", FieldType::Integer)
        .col("IDTipo", FieldType::Integer)
        .col("PerFisJur", FieldType::Integer)
        .col("Sexo", FieldType::String, 1)
        .col("Estado", FieldType::String, 1)
        .col("FechaNac", FieldType::Date)
        .col("FechaCar", FieldType::Date)
        .col("TipoCarnet", FieldType::String, 16)
        .col("Peso", FieldType::SmallInt)
        .col("Talla", FieldType::SmallInt)
        .col("Zurdo", FieldType::Boolean)
        .col("Fumador", FieldType::Boolean)
        .col("Profesion", FieldType::Integer)
        .col("IDNacionalidad", FieldType::Integer)
        .col("IDIdioma", FieldType::Integer)
        .col("Publicidad", FieldType::Boolean)
        .col("Felicitacion", FieldType::Boolean)
        .col("SubCta", FieldType::String, 12)
        .col("Marca", FieldType::String, 30)
        .col("Foto", FieldType::Blob)
        .col("Observaciones", FieldType::Memo)
        .col("Pago", FieldType::Integer)
        // An older single bank account of the client; the mandates hold the current ones.
        .col("NomTitular", FieldType::String, 25)
        .col("ApeTitular", FieldType::String, 50)
        .col("NifTitular", FieldType::String, 9)
        .col("Pdc", FieldType::String, 4)
        .col("Entidad", FieldType::SmallInt)
        .col("Sucursal", FieldType::SmallInt)
        .col("Control", FieldType::SmallInt)
        .col("Cuenta", FieldType::String, 10)
        .col("Nifv", FieldType::String, 15) // kept in the row, shown nowhere; sized as Nif
        .col("Tipo", FieldType::Integer);   // class of an organisation-type insured object
    // Patrimo and CliMan point back to this value through their IDCliente column. These
    // definitions declare no relation between the tables, so code that deletes or renumbers a
    // client has to deal with those rows itself.
    t.key({"Codigo"});
    // Makes one single-column index for each name, with the index called after its column. The
    // names are plain text, so the compiler does not notice when a column is renamed above and
    // left unchanged here.
    for (const char *f : {"Cliente", "Nif", "Telefono1", "Telefono2", "Fax", "Movil", "Direccion",
                          "Persona", "Email", "Marca", "Fecha"})
        t.index(f, {f});
    return t;
});

// Insured objects of fourteen kinds; the kind's own columns carry its prefix.
db::CatalogRegistration regPatrimo([] {
    TableDef t;
    t.name = "Patrimo";
    // The columns that do not depend on the kind come first, and Tipo, a single character, tells
    // the kinds apart. All kinds share this one row layout, so a row also has the columns of kinds
    // it does not belong to. Descripcion at 171 equals 150 + 20 + 1: it can take a full Patrimonio
    // and a full MatRef with one character between them.
    t.col("IDPatrimonio", FieldType::Integer)
        .col("IDCliente", FieldType::Integer)
        .col("IDPropietario", FieldType::Integer)
        .col("Tipo", FieldType::String, 1)
        .col("Estado", FieldType::String, 1)
        .col("FechaAlta", FieldType::Date)
        .col("FechaFin", FieldType::Date)
        .col("Patrimonio", FieldType::String, 150)
        .col("MatRef", FieldType::String, 20)
        .col("Descripcion", FieldType::String, 171)
        .col("Clase", FieldType::Integer)
        .col("Uso", FieldType::Integer)
        .col("Valor", FieldType::Currency)
        .col("FechaCreado", FieldType::Date)
        .col("FechaCaduca", FieldType::Date)
        .col("FechaIT", FieldType::Date)
        .col("FechaMatricula", FieldType::Date)
        .col("Via", FieldType::String, 2)
        .col("Direccion", FieldType::String, 60)
        .col("Postal", FieldType::String, 20)
        .col("IDPais", FieldType::Integer)
        .col("IDProvincia", FieldType::Integer)
        .col("IDPoblacion", FieldType::Integer)
        .col("IDUsoPatrimonio", FieldType::Integer)
        .col("IDClasePatrimonio", FieldType::Integer)
        .col("Nota", FieldType::Memo);
    // From here the columns are added in runs: a loop where neighbours are all Integer, a chained
    // call where the types differ. The loops go by type, not by kind, so a column of another type
    // must not be slipped into one of these lists.
    for (const char *f : {"VehiculoCombustible", "VehiculoAmbito", "VehiculoPuerta",
                          "VehiculoPotencia", "VehiculoPlaza", "VehiculoPma", "VehiculoCilindrada"})
        t.col(f, FieldType::Integer);
    t.col("VehiculoRemolque", FieldType::Boolean)
        .col("VehiculoBastidor", FieldType::String, 30)
        .col("VehiculoColor", FieldType::String, 20);
    // EmbarcaBandera closes this list because it is an Integer like the Inmu columns before it.
    // The next Embarca column is text and needs its own call.
    for (const char *f :
         {"InmuRegimen", "InmuZona", "InmuSuperficie", "InmuSuperficieTotal", "InmuGaraje",
          "InmuPlanta", "InmuAscensor", "InmuVivienda", "InmuLocal", "EmbarcaBandera"})
        t.col(f, FieldType::Integer);
    t.col("EmbarcaAtraque", FieldType::String, 20);
    // This run crosses from the Embarca columns to the first Organiza ones for the same reason;
    // OrganizaVenta is Currency and ends it.
    for (const char *f :
         {"EmbarcaZonaNavega", "EmbarcaTripula", "EmbarcaPasajero", "EmbarcaEslora", "EmbarcaManga",
          "EmbarcaCalado", "OrganizaAmbito", "OrganizaTipoActividad", "OrganizaVolumen"})
        t.col(f, FieldType::Integer);
    t.col("OrganizaVenta", FieldType::Currency)
        .col("OrganizaEmpleado", FieldType::Integer)
        .col("OrganizaCliente", FieldType::Integer)
        .col("PersonaCivil", FieldType::Integer)
        .col("PersonaLaboral", FieldType::Integer)
        .col("PersonaEstudio", FieldType::Integer)
        .col("PersonaHijo", FieldType::Integer)
        .col("PersonaAltura", FieldType::Integer)
        .col("PersonaPeso", FieldType::Integer)
        .col("PersonaIngreso", FieldType::Currency)
        // Written only by the interchange import: turnover and dangerousness as delivered.
        .col("OrganizaFactura", FieldType::String, 20)
        .col("ServivoPeligroso", FieldType::String, 50);
    t.key({"IDPatrimonio"});
    // Both IDCliente and IDPropietario are indexed, so rows can be looked up by either one.
    for (const char *f :
         {"IDCliente", "Patrimonio", "Descripcion", "IDPropietario", "MatRef", "Estado"})
        t.index(f, {f});
    // The fields older data directories lack, by the version that added them.
    t.since(810, {"Valor",
                  "FechaCreado",
                  "FechaCaduca",
                  "FechaIT",
                  "Uso",
                  "Clase",
                  "EmbarcaBandera",
                  "EmbarcaAtraque",
                  "EmbarcaZonaNavega",
                  "EmbarcaTripula",
                  "EmbarcaPasajero",
                  "EmbarcaEslora",
                  "EmbarcaManga",
                  "EmbarcaCalado",
                  "InmuRegimen",
                  "InmuSuperficie",
                  "InmuGaraje",
                  "InmuPlanta",
                  "InmuAscensor",
                  "OrganizaAmbito",
                  "OrganizaTipoActividad",
                  "OrganizaVolumen",
                  "OrganizaVenta",
                  "OrganizaEmpleado",
                  "OrganizaCliente",
                  "PersonaCivil",
                  "PersonaHijo",
                  "PersonaAltura",
                  "PersonaPeso",
                  "PersonaIngreso",
                  "PersonaLaboral",
                  "PersonaEstudio",
                  "VehiculoCombustible",
                  "VehiculoPuerta",
                  "VehiculoPotencia",
                  "VehiculoPlaza",
                  "VehiculoPma",
                  "VehiculoAmbito",
                  "VehiculoRemolque",
                  "VehiculoBastidor"});
    // The two lists do not overlap: a field stands only under the version that brought it in. A
    // directory at version 820 has the forty fields of 810 and lacks these eight, while one at 800
    // lacks both sets. A name listed here must also be declared with col above, spelled the same
    // way, since both are plain text.
    t.since(832, {"InmuSuperficieTotal", "InmuZona", "InmuVivienda", "InmuLocal", "FechaFin",
                  "FechaMatricula", "VehiculoCilindrada", "VehiculoColor"});
    return t;
});

// Clients' bank mandates.
db::CatalogRegistration regCliMan([] {
    TableDef t;
    t.name = "CliMan";
    // NumeroCuenta has room for a Spanish IBAN written in groups: 24 characters plus five spaces
    // make 29 of the 30. Sucursal and DigitoControl are numbers and lose their leading zeros, so
    // branch 0049 is stored as 49 and must be padded to four digits again, and control digits 05
    // to two, when the account is put together. Cuenta is text and keeps its zeros. Nif takes 9
    // characters here against 15 in Cliente, which matters to code that copies one into the other.
    t.col("IDClienteMandato", FieldType::Integer)
        .col("IDCliente", FieldType::Integer)
        .col("FechaMandato", FieldType::Date)
        .col("IDTipoMandato", FieldType::Integer)
        .col("IDTipoPago", FieldType::Integer)
        .col("Firmado", FieldType::Boolean)
        .col("Cancelado", FieldType::Boolean)
        .col("Nif", FieldType::String, 9)
        .col("Titular", FieldType::String, 70)
        .col("NumeroCuenta", FieldType::String, 30)
        .col("Entidad", FieldType::Integer)
        .col("ClienteMandato", FieldType::String, 40)
        // The account split as the policy copies it (country and check digits, branch,
        // control digits, number), beside the IBAN text.
        .col("Pdc", FieldType::String, 4)
        .col("Sucursal", FieldType::SmallInt)
        .col("DigitoControl", FieldType::SmallInt)
        .col("Cuenta", FieldType::String, 10);
    // The key is the mandate's own number and not the client's, so one client can have several
    // mandates. The index on IDCliente serves to find them.
    t.key({"IDClienteMandato"});
    t.index("IDCliente", {"IDCliente"});
    t.index("ClienteMandato", {"ClienteMandato"});
    return t;
});

// The users' address book of people and firms that are not clients.
db::CatalogRegistration regContacto([] {
    TableDef t;
    t.name = "tblContacto";
    // Contacto follows the same sum as Cliente in the client table: 50 + 25 + 2 = 77. Privado is
    // only stored beside IDUsuario; nothing in this definition hides a row from other users, so
    // code that reads the table has to apply it. The address has IDPoblacion but no province or
    // country column, unlike that of a client.
    t.col("IDContacto", FieldType::Integer)
        .col("FechaHora", FieldType::DateTime)
        .col("IDUsuario", FieldType::Integer)
        .col("Privado", FieldType::Boolean)
        .col("Contacto", FieldType::String, 77)
        .col("Apellido", FieldType::String, 50)
        .col("Nombre", FieldType::String, 25)
        .col("Nif", FieldType::String, 9)
        .col("Persona", FieldType::String, 50)
        .col("Cargo", FieldType::String, 30)
        .col("Via", FieldType::String, 2)
        .col("Direccion", FieldType::String, 60)
        .col("Postal", FieldType::String, 20)
        .col("IDPoblacion", FieldType::Integer)
        .col("Telefono1", FieldType::String, 15)
        .col("Telefono2", FieldType::String, 15)
        .col("Movil", FieldType::String, 15)
        .col("Fax", FieldType::String, 15)
        .col("Correo", FieldType::String, 50)
        .col("Pagina", FieldType::String, 50)
        .col("IDProfesion", FieldType::Integer)
        .col("Nota", FieldType::Memo);
    t.key({"IDContacto"});
    t.index("Contacto", {"Contacto"});
    t.index("Nif", {"Nif"});
    return t;
});

} // namespace
