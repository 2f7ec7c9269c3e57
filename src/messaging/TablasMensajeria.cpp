// Messaging tables: the document store, predefined messages and correspondence batches.
// (The communications register and the agenda tasks are declared with the core tables.)

#include "platform/db/Catalog.h"

namespace {

using db::FieldType;
using db::TableDef;

// One row per stored document; its file lives under Archivex by year and day of year.
db::CatalogRegistration regDocumento([] {
    // regDocumento lives at namespace scope, so it is constructed during static initialisation.
    // The lambda therefore builds the definition from literals alone and must not lean on an open
    // database or on objects of other source files.
    TableDef t;
    t.name = "tblDocumento";
    t.col("IDDocumento", FieldType::Integer)
        .col("FechaHora", FieldType::DateTime)
        .col("IDUsuario", FieldType::Integer)
        .col("Documento", FieldType::String, 50)
        .col("IDDocumentoClase", FieldType::Integer)
        .col("IDDocumentoEnlace", FieldType::Integer)
        .col("IDEnlace", FieldType::Integer)
        .col("Nota", FieldType::Memo);
    t.key({"IDDocumento"});
    // Every name in the list becomes a one-column index called like its field, so "Documento"
    // gives index Documento on {Documento}. An entry added here must be spelled exactly as one of
    // the columns above.
    for (const char *f : {"Documento", "IDDocumentoEnlace", "IDEnlace"})
        t.index(f, {f});
    // A link takes both columns, since the same record number can occur under different kinds.
    // With the kind first, the documents of kind 2 and record 15 lie together in this index.
    t.index("DocumentoEnlace", {"IDDocumentoEnlace", "IDEnlace"});
    return t;
});

// Document classes kept by the user.
db::CatalogRegistration regDocumentoClase([] {
    TableDef t;
    t.name = "tblDocumentoClase";
    t.col("IDDocumentoClase", FieldType::Integer).col("DocumentoClase", FieldType::String, 30);
    t.key({"IDDocumentoClase"});
    t.index("DocumentoClase", {"DocumentoClase"});
    return t;
});

// The kinds of record a document can be linked to.
db::CatalogRegistration regDocumentoEnlace([] {
    TableDef t;
    t.name = "tblDocumentoEnlace";
    t.col("IDDocumentoEnlace", FieldType::Integer)
        .col("DocumentoEnlace", FieldType::String, 36)
        .col("Modulo", FieldType::Integer);
    t.key({"IDDocumentoEnlace"});
    t.index("DocumentoEnlace", {"DocumentoEnlace"});
    return t;
});

db::CatalogRegistration regMenPredefinido([] {
    TableDef t;
    t.name = "MenPredefinido";
    // One row carries both forms of a message: the Correo fields and the SMS fields have their own
    // subject of up to 100 characters and a memo for the body.
    t.col("IDMenPredefinido", FieldType::Integer)
        .col("MenPredefinido", FieldType::String, 70)
        .col("CorreoAsunto", FieldType::String, 100)
        .col("IDTipo", FieldType::Integer)
        .col("Activo", FieldType::Boolean)
        .col("SMSAsunto", FieldType::String, 100)
        .col("SMSMensaje", FieldType::Memo)
        .col("CorreoMensaje", FieldType::Memo);
    t.key({"IDMenPredefinido"});
    t.index("MenPredefinido", {"MenPredefinido"});
    t.index("IDTipo", {"IDTipo"});
    return t;
});

// Correspondence batches and their recipients (contact data copied when added).
db::CatalogRegistration regCorrespo([] {
    TableDef t;
    t.name = "Correspo";
    // Codigo is a plain Integer key here, while CorDet numbers its own rows with AutoInc. The two
    // Codigo columns are unrelated, which is why CorDet needs Cor to tell which batch a row
    // belongs to.
    t.col("Codigo", FieldType::Integer)
        .col("Fecha", FieldType::Date)
        .col("Titulo", FieldType::String, 60)
        .col("Sit", FieldType::String, 1)
        .col("Nota", FieldType::Memo);
    t.key({"Codigo"});
    t.index("Fecha", {"Fecha"});
    t.index("Titulo", {"Titulo"});
    return t;
});

db::CatalogRegistration regCorDet([] {
    TableDef t;
    t.name = "CorDet";
    // The contact fields are copies, so a later change to the client's record does not reach the
    // rows already stored. Their widths limit what a copy can hold, for instance 9 characters for
    // Nif.
    t.col("Codigo", FieldType::AutoInc)
        .col("Cor", FieldType::Integer)
        .col("Medio", FieldType::String, 1)
        .col("Enviado", FieldType::Boolean)
        .col("Cliente", FieldType::Integer)
        .col("Nombre", FieldType::String, 25)
        .col("Apellidos", FieldType::String, 50)
        .col("Nif", FieldType::String, 9)
        .col("Via", FieldType::String, 2)
        .col("Direccion", FieldType::String, 60)
        .col("Postal", FieldType::String, 20)
        .col("Poblacion", FieldType::String, 40)
        .col("Provincia", FieldType::String, 20)
        .col("Pais", FieldType::String, 20)
        .col("Telefono1", FieldType::String, 15)
        .col("Telefono2", FieldType::String, 15)
        .col("Fax", FieldType::String, 15)
        .col("Movil", FieldType::String, 15)
        .col("Email", FieldType::String, 50)
        .col("Profesion", FieldType::String, 40)
        .col("Persona", FieldType::String, 60)
        .col("Poliza", FieldType::Integer)
        .col("Recibo", FieldType::Integer)
        .col("Siniestro", FieldType::Integer);
    t.key({"Codigo"});
    t.index("Cor", {"Cor"});
    // Ordered by Cor and then Cliente, this index finds one client within a batch. It does not
    // help a search by Cliente alone, hence the separate index that follows.
    t.index("CorCli", {"Cor", "Cliente"});
    t.index("Cliente", {"Cliente"});
    return t;
});

} // namespace
