// The list windows of clients and insured objects: searched by words over their names and
// addresses, or by number, date, state or kind; empty until a search.

#include "clients/ListasClientes.h"

#include "clients/FormCliente.h"
#include "clients/FormPatrimonio.h"
#include "clients/FormVenCliGestion.h"
#include "clients/QRCli.h"
#include "core/Acciones.h"
#include "core/Permisos.h"
#include "platform/db/Dataset.h"
#include "ui/FormVenLista.h"

namespace {

// Two descriptions drive these lists, one for clients and one for insured objects. Each is a
// function holding a constant object built on its first call: a base SELECT, an order, columns,
// and search modes whose conditions narrow that SELECT. The conditions name its table aliases, so
// statement and modes must change together. The functions are registered under their action names
// at start-up, and two exported functions hand the same objects to other code.
const DeclaracionLista &clientes()
{
    // The inner d is a local that the lambda fills and returns; the static one is constant from
    // then on. Anything that can vary during a run must therefore sit inside a callback, not be
    // worked out here.
    static const DeclaracionLista d = [] {
        DeclaracionLista d;
        d.nombre = QStringLiteral("FormVenClienteLista");
        d.titulo = QStringLiteral("Clientes");
        d.tabla = QStringLiteral("Cliente");
        d.enviar = true;
        // The row is identified by its Codigo, so the SELECT below has to keep that field even if
        // its column were taken out of the list.
        d.correspondencia = [](const db::Dataset &f) {
            return CorrespondenciaDeFila(f, "Codigo", nullptr, nullptr, nullptr);
        };
        d.pluralCorrespondencia = QStringLiteral("clientes");
        d.accesoDirecto = QStringLiteral("Acceso directo clientes");
        d.informes = InformesCliente();
        // The client's management window, on the tool bar and among the shortcuts.
        d.completa = [](TFormVenLista &l) {
            // The permission is asked when this callback runs for a window. Asked while the
            // description is being built, the first answer would hold for the rest of the run.
            if (TienePermiso(59, 0))
                l.AgregaAccion(
                    QStringLiteral("Gestión c&liente"), QStringLiteral("ActionGestionCliente"),
                    QStringLiteral("Abrir gestión cliente"),
                    [](int cliente) { AbreGestionCliente(cliente); }, {}, l.ActionEnviar);
        };
        // The statement carries no WHERE and no ORDER BY: the search mode supplies the first and
        // the order is given apart. The alias mas is what the order and the conditions below refer
        // to, so it can't be renamed here alone.
        d.consulta = QStringLiteral(
            "SELECT mas.Codigo, mas.Fecha, mas.Cliente, mas.Via, mas.Direccion, mas.Telefono1, "
            "mas.Telefono2, mas.Fax, mas.Movil, mas.Email, mas.Persona, mas.IDTipo, mas.Marca, "
            "mas.Nif FROM Cliente mas");
        d.orden = QStringLiteral("mas.Cliente");
        d.area = 15;
        d.entidad = QStringLiteral("Cliente");
        d.columnas = {{QStringLiteral("Codigo"), QStringLiteral("Nº cliente"), 70},
                      {QStringLiteral("Fecha"), QStringLiteral("Fecha alta"), 80},
                      {QStringLiteral("Cliente"), QStringLiteral("Cliente"), 220},
                      {QStringLiteral("Persona"), QStringLiteral("Persona contacto"), 140},
                      {QStringLiteral("Marca"), QStringLiteral("Marca/Alias"), 110},
                      {QStringLiteral("Nif"), QStringLiteral("Nif"), 80},
                      {QStringLiteral("Telefono1"), QStringLiteral("Teléfono 1"), 90},
                      {QStringLiteral("Telefono2"), QStringLiteral("Teléfono 2"), 90},
                      {QStringLiteral("Movil"), QStringLiteral("Móvil"), 90},
                      {QStringLiteral("Email"), QStringLiteral("Correo electrónico"), 160},
                      {QStringLiteral("Fax"), QStringLiteral("Fax"), 90},
                      {QStringLiteral("Direccion"), QStringLiteral("Dirección"), 200}};
        // One search text is tried against several fields, sorted by how they are matched: names
        // and address as word groups, numbers by their beginning, and the e-mail by any part of
        // it.
        PalabrasLista palabras;
        palabras.tabla = QStringLiteral("Cliente");
        palabras.grupos = {QStringLiteral("mas.Cliente"), QStringLiteral("mas.Marca"),
                           QStringLiteral("mas.Persona"), QStringLiteral("mas.Direccion")};
        palabras.prefijos = {QStringLiteral("mas.Nif"), QStringLiteral("mas.Telefono1"),
                             QStringLiteral("mas.Telefono2"), QStringLiteral("mas.Fax"),
                             QStringLiteral("mas.Movil")};
        palabras.contienen = {QStringLiteral("mas.Email")};
        // The last mode has an empty condition, so nothing narrows the statement and the whole
        // table is listed.
        d.modos = {ModoConsulta(QStringLiteral("Nº cliente"),
                                CondicionNumeroLista(QStringLiteral("mas.Codigo"))),
                   ModoConsulta(QStringLiteral("Fecha alta"),
                                CondicionFechaLista(QStringLiteral("mas.Fecha"))),
                   ModoConsulta(QStringLiteral("Nombre/Nif/Marca/Tel/Mov/Fax/Correo/Dirección"),
                                CondicionPalabrasLista(palabras), true),
                   ModoConsulta(QStringLiteral("(Todos)"), {})};
        d.ayuda = QStringLiteral("clientes");
        d.pista = QStringLiteral(
            "Seleccione un cliente y haga doble clic o pulse 'Intro' para Abrir cliente.");
        d.noEncontrado =
            QStringLiteral("No se han encontrado clientes para el argumento especificado.");
        d.pistas = PistasLista(QStringLiteral("cliente"), QStringLiteral("cliente/s"),
                               QStringLiteral("clientes"));
        // Replaces one of the texts that PistasLista has just built, so it must come after that
        // assignment, which would otherwise overwrite it.
        d.pistas[5] = QStringLiteral("Ayuda clientes");
        return d;
    }();
    return d;
}

// The kind of an insured object by the first two letters of its name.
QString CondicionTipo(const QString &texto, db::Params &params)
{
    // Two letters are needed because initials repeat: Persona and Propiedad intelectual both start
    // with P, yet PE gives P and PR gives D. For example, " vehículo" is trimmed, cut to "ve",
    // raised to "VE" and becomes V. A single letter or an empty text matches no key. A new kind
    // needs an entry here and another in the TipoNombre values of the insured objects' list.
    static const QHash<QString, QString> letras{
        {"PE", "P"}, {"TE", "T"}, {"OR", "O"}, {"VE", "V"}, {"IN", "I"}, {"EM", "E"}, {"MA", "M"},
        {"AE", "A"}, {"OB", "B"}, {"SE", "S"}, {"PR", "D"}, {"EV", "C"}, {"CA", "L"}, {"OT", "R"}};
    // A kind no insured object has: nothing is found.
    params.append({QStringLiteral("tipo"),
                   letras.value(texto.trimmed().left(2).toUpper(), QStringLiteral("Z"))});
    // The name after the colon must match the parameter appended above. The letter travels as a
    // bound value and never becomes part of the SQL text.
    return QStringLiteral("WHERE mas.Tipo = :tipo");
}

const DeclaracionLista &patrimonios()
{
    static const DeclaracionLista d = [] {
        DeclaracionLista d;
        d.nombre = QStringLiteral("FormVenPatrimonioLista");
        d.titulo = QStringLiteral("Patrimonios/Riesgos");
        d.tabla = QStringLiteral("Patrimo");
        d.clave = QStringLiteral("IDPatrimonio");
        // Outer joins keep an object whose client or owner is unset or has no row in Cliente; an
        // inner join would drop it from the list. Cliente is joined twice under different aliases
        // because the two people of one object can differ.
        d.consulta = QStringLiteral(
            "SELECT mas.IDPatrimonio, mas.FechaAlta, mas.Tipo, mas.Estado, mas.Via, "
            "mas.Direccion, mas.Postal, mas.IDCliente, mas.Patrimonio, mas.MatRef, "
            "mas.IDPropietario, cli.Cliente AS ClienteNombre, prt.Cliente AS PropietarioNombre "
            "FROM Patrimo mas LEFT OUTER JOIN Cliente cli ON cli.Codigo = mas.IDCliente "
            "LEFT OUTER JOIN Cliente prt ON prt.Codigo = mas.IDPropietario");
        d.orden = QStringLiteral("mas.Patrimonio");
        d.area = 15;
        d.entidad = QStringLiteral("Patrimonio");
        // ClienteNombre and PropietarioNombre come straight from the joins, whereas TipoNombre,
        // EstadoNombre and DireccionCompleta are not in the SELECT and are worked out by the
        // entries that follow.
        d.columnas = {
            {QStringLiteral("IDPatrimonio"), QStringLiteral("Nº patrimonio"), 80, Qt::AlignRight},
            {QStringLiteral("FechaAlta"), QStringLiteral("Fecha alta"), 80},
            {QStringLiteral("TipoNombre"), QStringLiteral("Tipo"), 100},
            {QStringLiteral("EstadoNombre"), QStringLiteral("Estado"), 80},
            {QStringLiteral("ClienteNombre"), QStringLiteral("Cliente"), 200},
            {QStringLiteral("Patrimonio"), QStringLiteral("Patrimonio"), 220},
            {QStringLiteral("MatRef"), QStringLiteral("Mat. Ref."), 90},
            {QStringLiteral("DireccionCompleta"), QStringLiteral("Dirección"), 200},
            {QStringLiteral("PropietarioNombre"), QStringLiteral("Propietario"), 200}};
        // Tipo and Estado are stored as single letters and shown as words. Several letters are not
        // the initial of their word, such as B for Objeto and L for Capital, so the pairs must
        // agree with the codes that CondicionTipo searches for.
        d.nombres = {{QStringLiteral("TipoNombre"),
                      QStringLiteral("Tipo"),
                      16,
                      {{"P", "Persona"},
                       {"T", "Terceros"},
                       {"O", "Organización"},
                       {"V", "Vehículo"},
                       {"I", "Inmueble"},
                       {"E", "Embarcación"},
                       {"M", "Maquinaria"},
                       {"A", "Aeronave"},
                       {"B", "Objeto"},
                       {"S", "Ser vivo"},
                       {"D", "Propiedad intelectual"},
                       {"C", "Evento"},
                       {"L", "Capital"},
                       {"R", "Otro"}}},
                     {QStringLiteral("EstadoNombre"),
                      QStringLiteral("Estado"),
                      10,
                      {{"A", "Activo"}, {"C", "Cancelado"}}},
                     {QStringLiteral("DireccionCompleta"),
                      QStringLiteral("Direccion"),
                      176,
                      {},
                      {},
                      {},
                      {},
                      [](const db::Dataset &ds) {
                          // Calculated from two fields of the row, so the SELECT must keep Via
                          // although no column shows it: Via "Calle" and Direccion "Mayor 5" give
                          // "Calle Mayor 5".
                          return ds.FieldByName(QStringLiteral("Via")).AsString() +
                                 QLatin1Char(' ') +
                                 ds.FieldByName(QStringLiteral("Direccion")).AsString();
                      }}};
        PalabrasLista objeto;
        objeto.tabla = QStringLiteral("Patrimo");
        objeto.grupos = {QStringLiteral("mas.Direccion"), QStringLiteral("mas.Patrimonio")};
        objeto.prefijos = {QStringLiteral("mas.MatRef")};
        // This search looks at both joined aliases, so a name finds the objects a person holds as
        // client as well as those held as owner. No table is named, as neither field belongs to
        // Patrimo.
        PalabrasLista personas;
        personas.grupos = {QStringLiteral("cli.Cliente"), QStringLiteral("prt.Cliente")};
        // Each condition relies on an alias of the statement above: mas for the object itself, cli
        // and prt for its people. Estado goes through UPPER, so a state stored as a small letter
        // is compared as a capital.
        d.modos = {
            ModoConsulta(QStringLiteral("Nº patrimonio"),
                         CondicionNumeroLista(QStringLiteral("mas.IDPatrimonio"))),
            ModoConsulta(QStringLiteral("Fecha alta"),
                         CondicionFechaLista(QStringLiteral("mas.FechaAlta"))),
            ModoConsulta(
                QStringLiteral("Estado (Activo/Cancelado)"),
                CondicionLetraLista(QStringLiteral("UPPER(mas.Estado)"), QStringLiteral("="))),
            ModoConsulta(QStringLiteral("Tipo (Inmueble/Vehículo/Persona/...)"), CondicionTipo),
            ModoConsulta(QStringLiteral("Cliente/Propietario"), CondicionPalabrasLista(personas)),
            ModoConsulta(QStringLiteral("Patrimonio/Matrícula/Referencia/Dirección"),
                         CondicionPalabrasLista(objeto), true),
            ModoConsulta(QStringLiteral("(Todos)"), {})};
        d.ayuda = QStringLiteral("patrimonio");
        d.pista = QStringLiteral(
            "Seleccione un patrimonio y haga doble clic o pulse 'Intro' para Abrir patrimonio.");
        d.noEncontrado =
            QStringLiteral("No se han encontrado patrimonios para el argumento especificado.");
        d.pistas = {QStringLiteral("Alta nuevo patrimonio"),
                    QStringLiteral("Abrir patrimonio"),
                    QStringLiteral("Imprimir patrimonio/s"),
                    QStringLiteral("Enviar documento combinado con patrimonio/s"),
                    QStringLiteral("Cerrar ventana patrimonios"),
                    QStringLiteral("Ayuda patrimonios"),
                    QStringLiteral("Actualizar información patrimonios")};
        // A person or an organisation cannot be duplicated.
        d.completa = [](TFormVenLista &l) {
            l.AgregaAccion(
                QStringLiteral("Duplic&ar"), QStringLiteral("ActionDuplicar"),
                QStringLiteral("Duplicar patrimonio"), [](int id) { DuplicaPatrimonio(id); },
                [](const db::Dataset &ds) {
                    // Tests the stored letter and not the displayed TipoNombre, so rewording a
                    // kind's name leaves this rule intact.
                    const QString tipo = ds.FieldByName(QStringLiteral("Tipo")).AsString();
                    return tipo != QLatin1String("P") && tipo != QLatin1String("O");
                },
                l.ActionNuevo);
        };
        return d;
    }();
    return d;
}

// The functions themselves are passed, not their results. These objects are constructed during
// start-up, and each string has to match the name of the action that opens the list.
RegistroLista regCliente("ActionCliente", clientes);
RegistroLista regPatrimonio("ActionPatrimonioLista", patrimonios);

} // namespace

// The function that builds the description is private to this source, so this is the way in for
// other code. It returns the same object the registration leads to, valid until the program ends;
// callers need not copy it.
const DeclaracionLista &DeclaracionClienteLista()
{
    return clientes();
}

// Same arrangement for the insured objects: whichever caller comes first, here or through the
// action, triggers the single construction.
const DeclaracionLista &DeclaracionPatrimonioLista()
{
    return patrimonios();
}
