// Application core tables: users and permissions, fiscal years, the communications
// register and the agenda tasks that the main window's clock watches.

#include "platform/db/Catalog.h"

namespace {

using db::FieldType;
using db::TableDef;

db::CatalogRegistration regUsuario([] {
    TableDef t;
    t.name = "Usuario";
    t.col("Codigo", FieldType::Integer)
        .col("Nombre", FieldType::String, 10)
        // Holds an Argon2id hash (salt and parameters included), hence the width.
        .col("Contra", FieldType::String, 255)
        .col("Bloqueo", FieldType::Boolean)
        .col("Nom", FieldType::String, 25)
        .col("Apellidos", FieldType::String, 50)
        .col("Movil", FieldType::String, 15)
        .col("Puesto", FieldType::String, 25)
        .col("Departamento", FieldType::String, 25);
    t.key({"Codigo"});
    // Login names compare without regard to case.
    t.index("Nombre", {"Nombre"}, false, true);
    return t;
});

// Permission areas: one row per area with the labels of its permission bits.
db::CatalogRegistration regAcceso([] {
    TableDef t;
    t.name = "Acceso";
    t.col("Codigo", FieldType::Integer).col("Acceso", FieldType::String, 60);
    for (int i = 1; i <= 12; ++i)
        t.col(QStringLiteral("P%1").arg(i), FieldType::String, 24); // label of bit i - 1
    t.col("Modulo", FieldType::Integer).col("Clase", FieldType::Integer);
    t.key({"Codigo"});
    return t;
});

// One permission word per user and area.
db::CatalogRegistration regPermiso([] {
    TableDef t;
    t.name = "Permiso";
    t.col("Codigo", FieldType::AutoInc)
        .col("Usuario", FieldType::Integer)
        .col("Acceso", FieldType::Integer)
        .col("Modulo", FieldType::Integer)
        .col("Clase", FieldType::Integer)
        .col("Permiso", FieldType::Integer);
    t.key({"Codigo"});
    t.index("Usuario", {"Usuario"});
    return t;
});

// Fiscal years: one row per year and set of books.
db::CatalogRegistration regEmpresa([] {
    TableDef t;
    t.name = "Empresa";
    t.col("Codigo", FieldType::Integer)
        .col("Empresa", FieldType::String, 50)
        .col("CIf", FieldType::String, 9)
        .col("Ejercicio", FieldType::SmallInt)
        .col("Nivel", FieldType::SmallInt)
        .col("FecIni", FieldType::Date)
        .col("FecFin", FieldType::Date)
        .col("FecLim", FieldType::Date)
        .col("AA", FieldType::Integer)
        .col("AR", FieldType::Integer)
        .col("AC", FieldType::Integer)
        .col("Sit", FieldType::String, 1)
        .col("CtaRboFactura", FieldType::String, 12);
    for (const char *f :
         {"CtaCiaFactura", "CtaCiaLiquida", "CtaCiaSiniestro", "CtaCiaAnticipo", "CtaCiaRetencion",
          "CtaCiaComision", "CtaProFactura", "CtaProLiquida", "CtaProSiniestro", "CtaProAnticipo",
          "CtaProRetencion", "CtaProComision", "CtaSubFactura", "CtaSubLiquida", "CtaSubRemesa",
          "CtaSubSiniestro", "CtaSubEntrega", "CtaSubRetencion", "CtaSubComision"})
        t.col(f, FieldType::String, 5);
    t.col("IDTipo", FieldType::Integer);
    t.key({"Codigo"});
    t.index("Ejercicio", {"Ejercicio"});
    return t;
});

// Communications register: one row per communication sent.
db::CatalogRegistration regRegCom([] {
    TableDef t;
    t.name = "RegCom";
    t.col("Codigo", FieldType::Integer);
    // One link column per kind of record the communication belongs to.
    const char *enlaces[] = {"Cli",    "Cia", "Sub",    "Cob",    "Pro",    "Per",    "Prd",
                             "Tal",    "Prp", "Hab",    "Oca",    "Ben",    "CiaCon", "PerCon",
                             "TalCon", "Pol", "PolApe", "PolAse", "PolRie", "PolSeg", "Rec",
                             "RecSeg", "Sin", "SinCon", "SinSeg", "SinPag", "RecBan", "Avi",
                             "Cor",    "Ent", "Ant",    "Ins"};
    for (const char *f : enlaces)
        t.col(f, FieldType::Integer);
    t.col("Fecha", FieldType::Date)
        .col("Hora", FieldType::Time)
        .col("Usuario", FieldType::Integer)
        .col("ES", FieldType::String, 1)
        .col("Tipo", FieldType::SmallInt)
        .col("Medio", FieldType::SmallInt)
        .col("Asunto", FieldType::String, 255)
        .col("Comentario", FieldType::Memo)
        .col("Destino", FieldType::String, 255)
        .col("NDoc", FieldType::Integer)
        .col("Estado", FieldType::String, 1)
        .col("Contacto", FieldType::String, 76)
        .col("IDTipoDestino", FieldType::Integer)
        .col("IDDestino", FieldType::Integer)
        .col("DestinoCopia", FieldType::String, 255)
        .col("DestinoOculto", FieldType::String, 255);
    t.key({"Codigo"});
    for (const char *f : enlaces)
        if (QLatin1String(f) != QLatin1String("PolSeg"))
            t.index(f, {f});
    t.index("Fecha", {"Fecha"});
    t.index("NDoc", {"NDoc"});
    return t;
});

// The merged documents of the register.
db::CatalogRegistration regRegComD([] {
    TableDef t;
    t.name = "RegComD";
    t.col("Codigo", FieldType::AutoInc)
        .col("NDoc", FieldType::Integer)
        .col("Tipo", FieldType::String, 100)
        .col("Documento", FieldType::String, 100);
    t.key({"Codigo"});
    t.index("NDoc", {"NDoc"});
    return t;
});

// Agenda tasks; the main window's clock raises the due alarms through index Alarma.
db::CatalogRegistration regTarea([] {
    TableDef t;
    t.name = "tblTarea";
    t.col("IDTarea", FieldType::Integer)
        .col("Tarea", FieldType::String, 255)
        .col("FechaHoraInicio", FieldType::DateTime)
        .col("FechaHoraFin", FieldType::DateTime)
        .col("Aviso", FieldType::Boolean)
        .col("FechaHoraAviso", FieldType::DateTime)
        .col("IDUsuario", FieldType::Integer)
        .col("IDUsuario1", FieldType::Integer)
        .col("Estado", FieldType::String, 1)
        .col("IDEnlace", FieldType::Integer)
        .col("ID", FieldType::Integer)
        .col("IDCliente", FieldType::Integer)
        .col("Nota", FieldType::Memo)
        .col("FechaHora", FieldType::DateTime)
        .col("FechaHoraEstado", FieldType::DateTime);
    t.key({"IDTarea"});
    for (const char *f : {"FechaHoraInicio", "FechaHoraAviso", "Estado", "IDCliente"})
        t.index(f, {f});
    t.index("ClienteFecha", {"IDCliente", "FechaHoraInicio"});
    t.index("IDEnlaceID", {"IDEnlace", "ID"});
    t.index("Alarma", {"IDUsuario1", "FechaHoraAviso"});
    // Record windows list their tasks newest first.
    t.index("IDEnlaceIDInicio", {"IDEnlace", "ID", "FechaHoraInicio"}, false, false, true);
    t.index("IDClienteIDEnlaceInicio", {"IDCliente", "IDEnlace", "FechaHoraInicio"}, false, false,
            true);
    return t;
});

} // namespace
