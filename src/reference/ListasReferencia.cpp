// The list windows of the reference records: insurers, products, providers, inspectors,
// loss adjusters and workshops, each a declaration of the list pattern opened from the main
// window.

#include "core/Acciones.h"
#include "reference/QRCia.h"
#include "reference/QRCol.h"
#include "reference/QRIns.h"
#include "reference/QRPer.h"
#include "reference/QRPrd.h"
#include "reference/QRPro.h"
#include "reference/QRTal.h"
#include "ui/FormVenLista.h"

namespace {

using ui::GridColumn;

// Maps the one-letter state code stored in a row to the word shown for it, so a row holding M
// reads Mantenimiento. The hash is a function-local static: it is built on the first call and the
// returned reference stays valid afterwards.
const QHash<QString, QString> &estados()
{
    static const QHash<QString, QString> t{{QStringLiteral("A"), QStringLiteral("Activo")},
                                           {QStringLiteral("M"), QStringLiteral("Mantenimiento")},
                                           {QStringLiteral("C"), QStringLiteral("Cancelado")}};
    return t;
}

// Derives the column EstadoNombre from the stored letter in Estado. The first string must stay
// equal to the EstadoNombre key used in the column lists below, since that shared name is what
// joins a grid column to its derived value.
NombreLista estadoNombre()
{
    return {QStringLiteral("EstadoNombre"), QStringLiteral("Estado"), 16, estados()};
}

// The modes that the lists of firms and persons share: by number, by name and by the fields
// a user remembers the beginning of.
QList<ModoLista> modosDePersona(const QString &numero, const QString &nombre,
                                const QString &indiceNombre, const QString &fin, bool persona,
                                const QString &campoNif, const QString &tituloNif,
                                const QString &campoCorreo)
{
    // The initialisers are positional. In the name mode the three empty braces only hold their
    // places so that the closing true reaches the last member. The value of fin goes to that mode
    // alone: insurers pass "|" and persona() passes "z".
    QList<ModoLista> m{
        {numero, BusquedaLista::Clave},
        {nombre, BusquedaLista::Nombre, indiceNombre, fin, {}, {}, {}, true},
        {tituloNif, BusquedaLista::Prefijo, campoNif},
        {QStringLiteral("Teléfono 1"), BusquedaLista::Prefijo, QStringLiteral("Telefono1")},
        {QStringLiteral("Móvil"), BusquedaLista::Prefijo, QStringLiteral("Movil")},
        {QStringLiteral("Marca/Alias"), BusquedaLista::Prefijo, QStringLiteral("Marca")},
        {QStringLiteral("Correo electrónico"), BusquedaLista::Prefijo, campoCorreo},
        {QStringLiteral("Dirección"), BusquedaLista::Prefijo, QStringLiteral("Direccion")},
        {QStringLiteral("Estado"), BusquedaLista::Estado}};
    // Appended after the common modes so that their positions are the same with or without it. The
    // flag should agree with the one given to columnasDePersona: companias() passes false to both
    // and persona() passes true to both.
    if (persona)
        m.append({QStringLiteral("Persona de contacto"), BusquedaLista::Prefijo,
                  QStringLiteral("Persona")});
    // With persona set the list has ten modes, without it nine.
    return m;
}

// Builds the grid columns for the same lists that modosDePersona serves. Here clave is the field
// read from the row and numero is only the heading above it, and likewise campoNombre is the field
// and tituloNombre its heading.
QList<GridColumn> columnasDePersona(const QString &numero, const QString &clave,
                                    const QString &tituloNombre, const QString &campoNombre,
                                    const QString &campoNif, const QString &campoCorreo,
                                    bool persona, bool nombreAntesDeNif = false)
{
    // Column positions matter to the callers: companias() retitles index 4 and talleres() retitles
    // index 0 after this returns. A column inserted before those positions would make them rename
    // the wrong one.
    QList<GridColumn> c{{clave, numero, 80},
                        {QStringLiteral("EstadoNombre"), QStringLiteral("Estado"), 90}};
    const GridColumn nif{campoNif, QStringLiteral("Nif"), 80};
    const GridColumn nombre{campoNombre, tituloNombre, 220};
    // Swaps only positions 2 and 3, so Marca stays at index 4 whichever order is chosen.
    if (nombreAntesDeNif)
        c << nombre << nif;
    else
        c << nif << nombre;
    c << GridColumn{QStringLiteral("Marca"), QStringLiteral("Marca/Alias"), 110}
      << GridColumn{QStringLiteral("Direccion"), QStringLiteral("Dirección"), 200}
      << GridColumn{QStringLiteral("Telefono1"), QStringLiteral("Teléfono 1"), 90}
      << GridColumn{QStringLiteral("Movil"), QStringLiteral("Móvil"), 90}
      << GridColumn{campoCorreo, QStringLiteral("Correo electrónico"), 160};
    // Goes last for the same reason as in the modes: the columns before it keep their indexes when
    // it is absent.
    if (persona)
        c << GridColumn{QStringLiteral("Persona"), QStringLiteral("Persona de contacto"), 160};
    return c;
}

// The declaration is assembled by a lambda that runs once, on the first call, and every later call
// returns the same constant object. The d inside the lambda is a separate local that is returned
// into the static one.
const DeclaracionLista &companias()
{
    static const DeclaracionLista d = [] {
        DeclaracionLista d;
        d.nombre = QStringLiteral("FormVenCompaniaLista");
        d.titulo = QStringLiteral("Compañías");
        d.tabla = QStringLiteral("Compania");
        // Goes with the fourth hint, the one about sending a combined document. productos() does
        // not set this member and gives an empty string for that hint.
        d.enviar = true;
        d.area = 16;
        d.entidad = QStringLiteral("Compania");
        // The insurers keep their tax number in Cif where the other users of this helper have Nif,
        // so the field is passed in while the heading stays Nif. The final false leaves out the
        // contact person column.
        d.columnas = columnasDePersona(QStringLiteral("Nº compañía"), QStringLiteral("Codigo"),
                                       QStringLiteral("Compañía"), QStringLiteral("Compania"),
                                       QStringLiteral("Cif"), QStringLiteral("Email"), false);
        // Must follow the assignment above, which would otherwise overwrite it. Index 4 is reached
        // by counting Codigo 0, EstadoNombre 1, Cif 2, Compania 3, Marca 4. Only the grid heading
        // changes; the search mode is still called Marca/Alias.
        d.columnas[4].title = QStringLiteral("Marca");
        d.nombres = {estadoNombre()};
        d.modos =
            modosDePersona(QStringLiteral("Nº compañía"), QStringLiteral("Compañía"),
                           QStringLiteral("Compania"), QStringLiteral("|"), false,
                           QStringLiteral("Cif"), QStringLiteral("Nif"), QStringLiteral("Email"));
        // Each string repeats the class name, which is also the name the report's constructor
        // hands to PreparaInforme. Rename them together.
        d.informes = {report::reportClass<TQRCiaFic>(QStringLiteral("TQRCiaFic")),
                      report::reportClass<TQRCiaLis>(QStringLiteral("TQRCiaLis"))};
        d.ayuda = QStringLiteral("companias");
        d.pista = QStringLiteral(
            "Seleccione una compañía y haga doble clic o pulse 'Intro' para Abrir compañía.");
        d.noEncontrado =
            QStringLiteral("No se han encontrado compañías para el argumento especificado.");
        // The noun is feminine and this call passes an explicit false at the end. The other calls
        // of PistasLista, for masculine nouns, leave that argument out.
        d.pistas = PistasLista(QStringLiteral("compañía"), QStringLiteral("compañía/s"),
                               QStringLiteral("compañías"), false);
        return d;
    }();
    return d;
}

// Names cross over in this list. The table Ramo holds the products and its field Ramo is the
// product's name, headed Producto. The column headed Ramo is RamoNombre, which is looked up in the
// table Grupo. Check the field, not the heading, before changing either.
const DeclaracionLista &productos()
{
    static const DeclaracionLista d = [] {
        DeclaracionLista d;
        d.nombre = QStringLiteral("FormVenProductoLista");
        d.titulo = QStringLiteral("Productos");
        d.tabla = QStringLiteral("Ramo");
        d.area = 17;
        d.entidad = QStringLiteral("Producto");
        // Only Codigo and Ramo are read straight from the product row. The other four columns
        // carry names that have to exist in the nombres list below.
        d.columnas = {{QStringLiteral("Codigo"), QStringLiteral("Nº producto"), 80},
                      {QStringLiteral("EstadoNombre"), QStringLiteral("Estado"), 90},
                      {QStringLiteral("Ramo"), QStringLiteral("Producto"), 220},
                      {QStringLiteral("TipoNombre"), QStringLiteral("Tipo"), 90},
                      {QStringLiteral("RamoNombre"), QStringLiteral("Ramo"), 160},
                      {QStringLiteral("CompaniaNombre"), QStringLiteral("Compañía"), 200}};
        // Two kinds of derived name are declared here. EstadoNombre and TipoNombre translate a
        // letter through a fixed map, so A in Tipo reads Automóviles. CompaniaNombre and
        // RamoNombre leave the map empty and give a table, its key and the field to show: a
        // product with Grupo 3 takes the Grupo text of the row whose Codigo is 3 in the table
        // Grupo.
        d.nombres = {estadoNombre(),
                     {QStringLiteral("TipoNombre"),
                      QStringLiteral("Tipo"),
                      16,
                      {{QStringLiteral("A"), QStringLiteral("Automóviles")},
                       {QStringLiteral("D"), QStringLiteral("Diversos")}}},
                     {QStringLiteral("CompaniaNombre"),
                      QStringLiteral("Compania"),
                      50,
                      {},
                      QStringLiteral("Compania"),
                      QStringLiteral("Codigo"),
                      QStringLiteral("Compania")},
                     {QStringLiteral("RamoNombre"),
                      QStringLiteral("Grupo"),
                      50,
                      {},
                      QStringLiteral("Grupo"),
                      QStringLiteral("Codigo"),
                      QStringLiteral("Grupo")}};
        // The insurer and group modes name the product's own field first, then the table and field
        // holding the text, because the product row stores only a code for them. State is searched
        // here with PrimeraLetra, as Tipo is, whereas the shared modes of modosDePersona use
        // BusquedaLista::Estado.
        d.modos = {
            {QStringLiteral("Nº producto"), BusquedaLista::Clave},
            {QStringLiteral("Producto"),
             BusquedaLista::Nombre,
             QStringLiteral("Ramo"),
             QStringLiteral("|"),
             {},
             {},
             {},
             true},
            {QStringLiteral("Compañía"),
             BusquedaLista::Cercano,
             QStringLiteral("Compania"),
             {},
             QStringLiteral("Compania"),
             QStringLiteral("Compania")},
            {QStringLiteral("Ramo"),
             BusquedaLista::Cercano,
             QStringLiteral("Grupo"),
             {},
             QStringLiteral("Grupo"),
             QStringLiteral("Grupo")},
            {QStringLiteral("Tipo"), BusquedaLista::PrimeraLetra, QStringLiteral("Tipo")},
            {QStringLiteral("Estado"), BusquedaLista::PrimeraLetra, QStringLiteral("Estado")}};
        d.informes = {report::reportClass<TQRPrdFic>(QStringLiteral("TQRPrdFic")),
                      report::reportClass<TQRPrdLis>(QStringLiteral("TQRPrdLis"))};
        d.ayuda = QStringLiteral("productos");
        d.pista = QStringLiteral(
            "Seleccione un producto y haga doble clic o pulse 'Intro' para Abrir producto.");
        d.noEncontrado =
            QStringLiteral("No se han encontrado productos para el argumento especificado.");
        // Hints are told apart by position alone: new, open, print, send, close, help, refresh.
        // The empty fourth entry keeps the last three in their places, so it must not be removed.
        d.pistas = {QStringLiteral("Alta nuevo producto"),
                    QStringLiteral("Abrir producto"),
                    QStringLiteral("Imprimir producto/s"),
                    QString(),
                    QStringLiteral("Cerrar ventana productos"),
                    QStringLiteral("Ayuda productos"),
                    QStringLiteral("Actualizar información productos")};
        return d;
    }();
    return d;
}

// Providers, inspectors, loss adjusters and workshops share one shape.
DeclaracionLista persona(const QString &nombre, const QString &titulo, const QString &tabla,
                         const QString &clave, int area, const QString &entidad,
                         const QString &numero, const QString &tituloNombre,
                         const QString &modoNombre, const QString &campoNombre,
                         const QString &campoCorreo, const QString &ayuda)
{
    // Fills what the four lists have in common and returns it by value, so each caller owns a copy
    // it can still alter. The reports, the status hint, the not-found text and the button hints
    // are not set here; every caller adds them before its own declaration becomes constant.
    DeclaracionLista d;
    d.nombre = nombre;
    d.titulo = titulo;
    d.tabla = tabla;
    d.enviar = true;
    // Given explicitly because the key field varies: inspectors use IDInspector and the other
    // three Codigo. The same value names the first grid column, so the two cannot drift apart.
    d.clave = clave;
    d.area = area;
    d.entidad = entidad;
    // The last argument is true only for the table Taller, which puts the name before the Nif. The
    // test compares the text of the table name, so changing that string in talleres() alone would
    // silently bring back the usual column order.
    d.columnas = columnasDePersona(numero, clave, tituloNombre, campoNombre, QStringLiteral("Nif"),
                                   campoCorreo, true, tabla == QLatin1String("Taller"));
    d.nombres = {estadoNombre()};
    // The search mode has its own title, modoNombre, apart from the column heading tituloNombre,
    // but both work on campoNombre. The field is the same Nif as in the grid, though the mode is
    // titled Nif o Cif.
    d.modos = modosDePersona(numero, modoNombre, campoNombre, QStringLiteral("z"), true,
                             QStringLiteral("Nif"), QStringLiteral("Nif o Cif"), campoCorreo);
    d.ayuda = ayuda;
    return d;
}

// Follows the pattern of companias(), with persona() supplying the common part inside the lambda.
const DeclaracionLista &proveedores()
{
    static const DeclaracionLista d = [] {
        // Eleven of the twelve arguments are strings, so the compiler will not notice two of them
        // exchanged; check the order against the signature of persona(). The table is spelled
        // Proveedo, while the field with the name is Proveedor.
        DeclaracionLista d = persona(
            QStringLiteral("FormVenProveedorLista"), QStringLiteral("Proveedores"),
            QStringLiteral("Proveedo"), QStringLiteral("Codigo"), 19, QStringLiteral("Proveedor"),
            QStringLiteral("Nº proveedor"), QStringLiteral("Proveedor"),
            QStringLiteral("Proveedor (Empresa o apellidos, nombre)"), QStringLiteral("Proveedor"),
            QStringLiteral("Email"), QStringLiteral("14000"));
        d.informes = {report::reportClass<TQRProFic>(QStringLiteral("TQRProFic")),
                      report::reportClass<TQRProLis>(QStringLiteral("TQRProLis"))};
        d.pista = QStringLiteral(
            "Seleccione un proveedor y haga doble clic o pulse 'Intro' para Abrir proveedor.");
        d.noEncontrado =
            QStringLiteral("No se han encontrado proveedores para el argumento especificado.");
        d.pistas = PistasLista(QStringLiteral("proveedor"), QStringLiteral("proveedor/s"),
                               QStringLiteral("proveedores"));
        return d;
    }();
    return d;
}

// The list whose field names stray furthest from the shared shape: the table is tblInspector, the
// key IDInspector and the mail field Correo. Because they are passed through persona(), the grid
// and the search modes pick them up together.
const DeclaracionLista &inspectores()
{
    static const DeclaracionLista d = [] {
        DeclaracionLista d = persona(
            QStringLiteral("FormVenInspectorLista"), QStringLiteral("Inspector"),
            QStringLiteral("tblInspector"), QStringLiteral("IDInspector"), 135,
            QStringLiteral("Inspector"), QStringLiteral("Nº inspector"),
            QStringLiteral("Inspector"), QStringLiteral("Inspector (Empresa o apellidos, nombre)"),
            QStringLiteral("Inspector"), QStringLiteral("Correo"), QStringLiteral("15500"));
        d.informes = {report::reportClass<TQRInsFic>(QStringLiteral("TQRInsFic")),
                      report::reportClass<TQRInsLis>(QStringLiteral("TQRInsLis"))};
        d.pista = QStringLiteral(
            "Seleccione un inspector y haga doble clic o pulse 'Intro' para Abrir inspector.");
        d.noEncontrado =
            QStringLiteral("No se han encontrado inspectores para el argumento especificado.");
        // Written out in full instead of through PistasLista, so the order of the seven entries
        // has to be kept by hand, as in productos().
        d.pistas = {QStringLiteral("Alta nuevo inspector"),
                    QStringLiteral("Abrir inspector"),
                    QStringLiteral("Imprimir inspector/es"),
                    QStringLiteral("Enviar documento combinado con inspector/es"),
                    QStringLiteral("Cerrar ventana Inspectores"),
                    QStringLiteral("Ayuda inspectores"),
                    QStringLiteral("Actualizar información inspectores")};
        return d;
    }();
    return d;
}

// Differs from proveedores() in its data and in one hint that is replaced after the common set is
// built.
const DeclaracionLista &peritos()
{
    static const DeclaracionLista d = [] {
        DeclaracionLista d = persona(
            QStringLiteral("FormPeritoLista"), QStringLiteral("Peritos"), QStringLiteral("Perito"),
            QStringLiteral("Codigo"), 20, QStringLiteral("Perito"), QStringLiteral("Nº perito"),
            QStringLiteral("Perito"), QStringLiteral("Perito (Empresa o apellidos, nombre)"),
            QStringLiteral("Perito"), QStringLiteral("Email"), QStringLiteral("peritos"));
        d.informes = {report::reportClass<TQRPerFic>(QStringLiteral("TQRPerFic")),
                      report::reportClass<TQRPerLis>(QStringLiteral("TQRPerLis"))};
        d.pista = QStringLiteral(
            "Seleccione un perito y haga doble clic o pulse 'Intro' para Abrir perito.");
        d.noEncontrado =
            QStringLiteral("No se han encontrado peritos para el argumento especificado.");
        d.pistas = PistasLista(QStringLiteral("perito"), QStringLiteral("perito/s"),
                               QStringLiteral("peritos"));
        // Index 5 is the help hint, the sixth in the order used by the lists written by hand. The
        // line has to come after PistasLista, whose assignment replaces the whole set.
        d.pistas[5] = QStringLiteral("Ayuda peritos");
        return d;
    }();
    return d;
}

// Covers workshops and service firms kept in one table. The name field is Nombre, not a field
// called like the table as in the loss adjusters' list, and the table name also selects the column
// order inside persona().
const DeclaracionLista &talleres()
{
    static const DeclaracionLista d = [] {
        DeclaracionLista d = persona(
            QStringLiteral("FormTallerLista"), QStringLiteral("Talleres y empresas de servicios"),
            QStringLiteral("Taller"), QStringLiteral("Codigo"), 21, QStringLiteral("Taller"),
            QStringLiteral("Nº empresa"), QStringLiteral("Empresa de servicios"),
            QStringLiteral("Empresa de servicios o Taller"), QStringLiteral("Nombre"),
            QStringLiteral("Email"), QStringLiteral("talleres-y-empresas-de-servicios"));
        // persona() uses one text, Nº empresa, for both the first column and the number mode.
        // Changing the title afterwards affects the grid only, so the search mode still reads Nº
        // empresa.
        d.columnas[0].title = QStringLiteral("Nº proveedor");
        d.informes = {report::reportClass<TQRTalFic>(QStringLiteral("TQRTalFic")),
                      report::reportClass<TQRTalLis>(QStringLiteral("TQRTalLis"))};
        d.pista = QStringLiteral("Seleccione una empresa de servicios o taller y haga doble clic "
                                 "o pulse 'Intro' para Abrir empresa de servicios o taller.");
        d.noEncontrado =
            QStringLiteral("No se han encontrado empresas para el argumento especificado.");
        // Shared by five of the seven hints. The first and the fourth are spelled out because
        // their wording around the noun differs.
        const QString uno = QStringLiteral("taller o empresa de servicios");
        d.pistas = {
            QStringLiteral("Alta nueva taller o empresa de servicios"),
            QStringLiteral("Abrir ") + uno,
            QStringLiteral("Imprimir ") + uno,
            QStringLiteral("Enviar documento combinado con taller y/o empresa de servicios"),
            QStringLiteral("Cerrar ventana ") + uno,
            QStringLiteral("Ayuda ") + uno,
            QStringLiteral("Actualizar información ") + uno};
        return d;
    }();
    return d;
}

// Built without the persona helpers, because this list supplies its own query and describes its
// searches as conditions on that query. A change to the shared columns or modes therefore does not
// reach it.
const DeclaracionLista &colaboradores()
{
    static const DeclaracionLista d = [] {
        DeclaracionLista d;
        d.nombre = QStringLiteral("FormVenColaboradorLista");
        d.titulo = QStringLiteral("Colaboradores (Subagentes y cobradores)");
        d.tabla = QStringLiteral("Subagent");
        d.enviar = true;
        // The alias mas is part of the contract: the order and every search condition below are
        // written with it. A field shown in the grid, or used as the source of a derived name, has
        // to be in this SELECT. Fecha and Fax are searched without being selected, which SQL
        // allows in a condition.
        d.consulta = QStringLiteral(
            "SELECT mas.Codigo, mas.Subagente, mas.Nif, mas.Via, mas.Direccion, mas.Estado, "
            "mas.Movil, mas.Telefono, mas.Persona, mas.Marca, mas.Email, mas.Comision, "
            "mas.ComisionPro, mas.ComisionCar, mas.GruCom FROM Subagent mas");
        d.orden = QStringLiteral("mas.Subagente");
        d.area = 18;
        d.entidad = QStringLiteral("Colaborador");
        // The phone field is Telefono here, not the Telefono1 of the other lists. EstadoNombre and
        // ComisionNombre are not in the query; they come from the nombres entries that follow.
        d.columnas = {{QStringLiteral("Codigo"), QStringLiteral("Nº colaborador"), 100},
                      {QStringLiteral("EstadoNombre"), QStringLiteral("Estado"), 90},
                      {QStringLiteral("Nif"), QStringLiteral("Nif"), 80},
                      {QStringLiteral("Subagente"), QStringLiteral("Colaborador"), 220},
                      {QStringLiteral("Marca"), QStringLiteral("Marca/Alias"), 110},
                      {QStringLiteral("Direccion"), QStringLiteral("Dirección"), 200},
                      {QStringLiteral("Telefono"), QStringLiteral("Teléfono"), 90},
                      {QStringLiteral("Movil"), QStringLiteral("Móvil"), 90},
                      {QStringLiteral("Email"), QStringLiteral("Correo electrónico"), 160},
                      {QStringLiteral("Persona"), QStringLiteral("Persona de contacto"), 160},
                      {QStringLiteral("ComisionNombre"), QStringLiteral("Comisión"), 70},
                      {QStringLiteral("ComisionPro"), QStringLiteral("Comis. producción"), 80},
                      {QStringLiteral("ComisionCar"), QStringLiteral("Comis. cartera"), 80},
                      {QStringLiteral("GruCom"), QStringLiteral("Grupo comis."), 70}};
        // Estado and Comision hold single letters. A row with Comision F shows Fija, and the grid
        // never needs the raw letter as a column of its own.
        d.nombres = {estadoNombre(),
                     {QStringLiteral("ComisionNombre"),
                      QStringLiteral("Comision"),
                      16,
                      {{QStringLiteral("N"), QStringLiteral("Ninguna")},
                       {QStringLiteral("F"), QStringLiteral("Fija")},
                       {QStringLiteral("G"), QStringLiteral("Grupo")}}}};
        // Fields for the free-text mode, split into three lists by the way they are matched: names
        // and address, numbers such as Nif and phones, and the mail address. A field added to the
        // search belongs in one of them, with its alias, and the title of the mode should then
        // mention it.
        PalabrasLista palabras;
        palabras.tabla = QStringLiteral("Subagent");
        palabras.grupos = {QStringLiteral("mas.Subagente"), QStringLiteral("mas.Marca"),
                           QStringLiteral("mas.Persona"), QStringLiteral("mas.Direccion")};
        palabras.prefijos = {QStringLiteral("mas.Nif"), QStringLiteral("mas.Telefono"),
                             QStringLiteral("mas.Fax"), QStringLiteral("mas.Movil")};
        palabras.contienen = {QStringLiteral("mas.Email")};
        d.modos = {
            ModoConsulta(QStringLiteral("Nº colaborador"),
                         CondicionNumeroLista(QStringLiteral("mas.Codigo"))),
            ModoConsulta(QStringLiteral("Fecha alta"),
                         CondicionFechaLista(QStringLiteral("mas.Fecha"))),
            ModoConsulta(QStringLiteral("Estado (Activo/Mantenimiento/Cancelado)"),
                         CondicionLetraLista(QStringLiteral("mas.Estado"), QStringLiteral("LIKE"))),
            ModoConsulta(
                QStringLiteral("Comisión (Ninguna/Grupo/Fija)"),
                CondicionLetraLista(QStringLiteral("mas.Comision"), QStringLiteral("LIKE"))),
            ModoConsulta(QStringLiteral("Nombre/Nif/Marca/Tel/Mov/Fax/Correo/Dirección"),
                         CondicionPalabrasLista(palabras), true),
            ModoConsulta(QStringLiteral("(Todos)"), {})};
        // The only list here with a third report, the sheet of address labels.
        d.informes = {report::reportClass<TQRColFic>(QStringLiteral("TQRColFic")),
                      report::reportClass<TQRColLis>(QStringLiteral("TQRColLis")),
                      report::reportClass<TQRColEtiA4105x37>(QStringLiteral("TQRColEtiA4105x37"))};
        d.ayuda = QStringLiteral("colaboradores-subagentes-y-cobradores");
        d.pista = QStringLiteral("Seleccione un colaborador y haga doble clic o pulse 'Intro' "
                                 "para Abrir colaborador.");
        d.noEncontrado =
            QStringLiteral("No se han encontrado colaboradores para el argumento especificado.");
        d.pistas = PistasLista(QStringLiteral("colaborador"), QStringLiteral("colaborador/es"),
                               QStringLiteral("colaboradores"));
        return d;
    }();
    return d;
}

// These objects exist for their constructors, which run during static initialisation and tie each
// action name to a list. They receive the function and not a finished declaration; since the
// declarations are function-local statics, the order of these lines cannot expose one half built.
// The text must match the action's name exactly, as the compiler cannot check it: collaborators,
// for example, answer to ActionAgente.
RegistroLista regColaborador("ActionAgente", colaboradores);
RegistroLista regCompania("ActionCompania", companias);
RegistroLista regProducto("ActionProducto", productos);
RegistroLista regProveedor("ActionProveedor", proveedores);
RegistroLista regInspector("ActionInspector", inspectores);
RegistroLista regPerito("ActionPerito", peritos);
RegistroLista regTaller("ActionTaller", talleres);

} // namespace
