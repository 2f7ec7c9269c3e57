/*
 * Supplies the sending dialogs with the recipient types a record offers, the one preselected and
 * the contact data to send to. DatosRegistroMensaje turns a record prefix into a list of types and
 * a first choice. PreseleccionaDestinatario then finds the recipient's key from the record, and
 * LeeContacto reads name and address through the table that TablaDeDestinatario gives. The type
 * numbers (1 Cliente, 6 Proveedor, 12 Propietario...) tie these steps together, so a new type has
 * to be added to the lists and to both switches.
 */
#include "Destinatarios.h"

#include "core/DApp.h"
#include "platform/db/Database.h"

namespace {

// The literals are read as UTF-8, which captions such as "Compañía=8" need to keep their accents.
QStringList items(std::initializer_list<const char *> l)
{
    QStringList r;
    for (const char *t : l)
        r << QString::fromUtf8(t);
    return r;
}

// Differs from listaE only in the caption of type 9; it serves the client record, listaE the other
// records that are not a policy, receipt or claim.
const QStringList &listaA()
{
    static const QStringList l =
        items({"Cliente=1", "Proveedor=6", "Inspector=7", "Compañía=8",
               "Colaborador(Subagente/Cobrador)=9", "Perito=10", "Empresa servicios/Taller=11"});
    return l;
}
const QStringList &listaE()
{
    static const QStringList l =
        items({"Cliente=1", "Proveedor=6", "Inspector=7", "Compañía=8",
               "Colaborador/Subagente/Cobrador=9", "Perito=10", "Empresa servicios/Taller=11"});
    return l;
}

// The column of the record's own table that names a recipient of a type.
QString columnaDe(int tipo, const QString &prefijo)
{
    // Policies, receipts and claims share most link columns, hence the combined flag prs; the
    // single flags cover columns that only some of them have.
    const bool pol = prefijo == QLatin1String("Pol"), rec = prefijo == QLatin1String("Rec"),
               sin = prefijo == QLatin1String("Sin");
    const bool prs = pol || rec || sin;
    switch (tipo) {
    case 1:
        return prs ? QStringLiteral("Tomador") : QString();
    case 6:
        // The || binds tighter than the ?:, so the condition reads "prs or Cia". An insurer record
        // can thus also preselect its Proveedor.
        return prs || prefijo == QLatin1String("Cia") ? QStringLiteral("Proveedor") : QString();
    case 7:
        return prs ? QStringLiteral("Inspector") : QString();
    case 8:
        return prs ? QStringLiteral("Compania") : QString();
    case 9:
        // The same type sits in a different column by record: Subagente in policies, receipts and
        // claims, Agente in clients.
        return prs                               ? QStringLiteral("Subagente")
               : prefijo == QLatin1String("Cli") ? QStringLiteral("Agente")
                                                 : QString();
    case 10:
        return sin ? QStringLiteral("Perito") : QString();
    case 11:
        return sin ? QStringLiteral("Taller") : QString();
    case 12:
        // Only claims hold the owner directly. For policies and receipts PreseleccionaDestinatario
        // reaches it through Patrimo before it asks here.
        return sin ? QStringLiteral("Propietario") : QString();
    case 13:
        return pol ? QStringLiteral("ConHab") : QString();
    case 14:
        return pol ? QStringLiteral("ConOca") : QString();
    case 15:
        return pol || rec ? QStringLiteral("Cobrador") : QString();
    default:
        return {};
    }
}

// Just the records that hold links to other recipients are listed. Any other prefix gives an empty
// name, which PreseleccionaDestinatario answers with 0.
QString tablaDe(const QString &prefijo)
{
    static const QHash<QString, QString> t{{"Cli", "Cliente"},
                                           {"Pol", "Poliza"},
                                           {"Rec", "Recibo"},
                                           {"Sin", "Siniestr"},
                                           {"Cia", "Compania"}};
    return t.value(prefijo);
}

} // namespace

// Looks the prefix up in a fixed table and fills *out only on a match; for an unknown prefix *out
// stays as the caller left it.
bool DatosRegistroMensaje(const QString &prefijo, RegistroMensaje *out)
{
    RegistroMensaje r;
    r.prefijo = prefijo;
    // The number after "=" is the recipient type used by columnaDe and TablaDeDestinatario.
    // Drivers (13, 14) are offered for policies alone and Cobrador (15) is left out for claims, in
    // line with the columns columnaDe knows.
    const QStringList listaB =
        items({"Tomador=1", "Propietario=12", "Conductor habitual=13", "Conductor ocasional=14",
               "Proveedor=6", "Inspector=7", "Compañía=8", "Subagente=9", "Cobrador=15",
               "Perito=10", "Empresa servicios/Taller=11"});
    const QStringList listaC =
        items({"Tomador=1", "Propietario=12", "Proveedor=6", "Inspector=7", "Compañía=8",
               "Subagente=9", "Cobrador=15", "Perito=10", "Empresa servicios/Taller=11"});
    const QStringList listaD =
        items({"Tomador=1", "Propietario=12", "Proveedor=6", "Inspector=7", "Compañía=8",
               "Subagente=9", "Perito=10", "Empresa servicios/Taller=11"});
    struct Fila
    {
        const char *prefijo, *tabla;
        QStringList tipos;
        int preseleccion, mensaje;
    };
    // Order of each row: prefix, merge table and link, types, preselected type, message type.
    // "Col" and "Sub" both lead to table "Sub", while r.prefijo keeps what the caller gave. The
    // preselected type has to appear in the row's own list.
    const Fila filas[] = {
        {"Cli", "Cli", listaA(), 1, 1},   {"Pol", "Pol", listaB, 1, 2},
        {"Rec", "Rec", listaC, 1, 3},     {"Sin", "Sin", listaD, 1, 4},
        {"Pro", "Pro", listaE(), 6, 6},   {"Ins", "Ins", listaE(), 7, 7},
        {"Cia", "Cia", listaE(), 8, 8},   {"Col", "Sub", listaE(), 9, 9},
        {"Sub", "Sub", listaE(), 9, 9},   {"Per", "Per", listaE(), 10, 10},
        {"Tal", "Tal", listaE(), 11, 11},
    };
    for (const Fila &f : filas)
        if (prefijo == QLatin1String(f.prefijo)) {
            r.tablaDDoc = r.enlace = QString::fromLatin1(f.tabla);
            r.tipos = f.tipos;
            r.preseleccion = f.preseleccion;
            r.tipoMensaje = f.mensaje;
            *out = r;
            return true;
        }
    return false;
}

int PreseleccionaDestinatario(const QString &prefijo, int tipo, int clave)
{
    // The record itself.
    static const QHash<int, QStringList> propio{{1, {"Cli"}}, {6, {"Pro"}},        {7, {"Ins"}},
                                                {8, {"Cia"}}, {9, {"Col", "Sub"}}, {10, {"Per"}},
                                                {11, {"Tal"}}};
    // When the record is itself a recipient of that type, its own key is the answer and no query
    // runs: "Sub", type 9, key 42 gives 42.
    if (propio.value(tipo).contains(prefijo))
        return clave;
    db::Database &base = DApp->Base();
    const db::Params p{{QStringLiteral("k"), clave}};
    // The owner hangs from the insured item, not from the policy. The outer join gives NULL when
    // there is no such item, and toInt makes that 0, meaning none.
    if (tipo == 12 && prefijo == QLatin1String("Pol"))
        return base
            .scalar(QStringLiteral("SELECT pat.IDPropietario\nFROM Poliza mas\n"
                                   "LEFT OUTER JOIN Patrimo pat ON pat.IDPatrimonio = "
                                   "mas.IDPatrimonio\nWHERE mas.Codigo = :k"),
                    p)
            .toInt();
    // A receipt takes one join more: receipt to policy, policy to item, item to owner.
    if (tipo == 12 && prefijo == QLatin1String("Rec"))
        return base
            .scalar(QStringLiteral("SELECT pat.IDPropietario\nFROM Recibo mas\n"
                                   "LEFT OUTER JOIN Poliza pol ON pol.Codigo = mas.Poliza\n"
                                   "LEFT OUTER JOIN Patrimo pat ON pat.IDPatrimonio = "
                                   "pol.IDPatrimonio\nWHERE mas.Codigo = :k"),
                    p)
            .toInt();
    const QString columna = columnaDe(tipo, prefijo);
    const QString tabla = tablaDe(prefijo);
    if (columna.isEmpty() || tabla.isEmpty())
        return 0;
    // Table and column names cannot be bound, so they are put in with arg and come only from the
    // fixed names above; the key is bound. "Pol" with type 1 reads Tomador from Poliza.
    return base
        .scalar(QStringLiteral("SELECT %1\nFROM %2\nWHERE Codigo = :k").arg(columna, tabla), p)
        .toInt();
}

// Values go in the order table, key, shown column, caption. Types 1, 12, 13 and 14 are all rows of
// Cliente and differ just in caption, as 9 and 15 do in Subagent.
TablaDestinatario TablaDeDestinatario(int tipo)
{
    switch (tipo) {
    case 1:
        return {"Cliente", "Codigo", "Cliente", "Cliente"};
    case 12:
        return {"Cliente", "Codigo", "Cliente", "Propietario"};
    case 13:
        return {"Cliente", "Codigo", "Cliente", "Conductor habitual"};
    case 14:
        return {"Cliente", "Codigo", "Cliente", "Conductor ocasional"};
    case 6:
        return {"Proveedo", "Codigo", "Proveedor", "Proveedor"};
    case 7:
        return {"tblInspector", "IDInspector", "Inspector", "Inspector"};
    case 8:
        return {"Compania", "Codigo", "Compania", QStringLiteral("Compañía")};
    case 9:
        return {"Subagent", "Codigo", "Subagente", "Colaborador/Subagente/Cobrador"};
    case 15:
        return {"Subagent", "Codigo", "Subagente", "Cobrador"};
    case 10:
        return {"Perito", "Codigo", "Perito", "Perito"};
    case 11:
        return {"Taller", "Codigo", "Nombre", "Empresa servicios/Taller"};
    default:
        return {};
    }
}

ContactoDestinatario LeeContacto(int tipo, int id, bool correo)
{
    ContactoDestinatario c;
    const TablaDestinatario t = TablaDeDestinatario(tipo);
    // Key 0 is what PreseleccionaDestinatario gives for "none", so it returns here with existe
    // false and without a query.
    if (t.tabla.isEmpty() || id <= 0)
        return c;
    // The e-mail column is named Correo in the inspectors' table and Email in the others.
    const QString dir = !correo     ? QStringLiteral("Movil")
                        : tipo == 7 ? QStringLiteral("Correo")
                                    : QStringLiteral("Email");
    // Each variant yields Nom, Ape and Persona in that order, with '' for a column not read, so
    // the positions 0 to 3 below hold for every type.
    QString campos;
    if (tipo == 8)
        campos = QStringLiteral("Compania AS Nom, '' AS Ape, '' AS Persona");
    else if (tipo == 11)
        campos = QStringLiteral("Nombre AS Nom, '' AS Ape, Persona");
    else
        campos = QStringLiteral("Nombre AS Nom, Apellidos AS Ape, Persona");
    const db::ResultSet rs =
        DApp->Base().select(QStringLiteral("SELECT %1, %2 AS Dir\nFROM %3\nWHERE %4 = :id")
                                .arg(campos, dir, t.tabla, t.clave),
                            {{QStringLiteral("id"), id}});
    if (rs.rows.isEmpty())
        return c;
    const auto &r = rs.rows[0];
    const QString nom = r[0].toString().trimmed(), ape = r[1].toString().trimmed();
    // A space is added only when both parts have text, so a lone name or surname carries no stray
    // blank.
    c.nombre = nom.isEmpty() ? ape : ape.isEmpty() ? nom : nom + QLatin1Char(' ') + ape;
    c.persona = r[2].toString().trimmed();
    c.direccion = r[3].toString().trimmed();
    // Set only once a row was read; it tells a missing recipient from one whose address is empty.
    c.existe = true;
    return c;
}
