// The list window of the clients' bank mandates, opened from the main window.

#include "clients/FormClienteMandato.h"
#include "core/Acciones.h"
#include "ui/FormVenLista.h"

namespace {

// Describes the mandate list as data: the table and key it reads, its columns, how displayed names
// derive from stored fields, the ways to search, and the calls that create or open a mandate. The
// description is built once, on the first call, and handed out by constant reference. A
// registration object at namespace scope ties the function to its action during start-up, so
// nothing else here has to call it.
const DeclaracionLista &mandatos()
{
    static const DeclaracionLista d = [] {
        DeclaracionLista d;
        d.nombre = QStringLiteral("FormVenClienteMandatoLista");
        d.titulo = QStringLiteral("Mandatos bancarios de clientes");
        d.tabla = QStringLiteral("CliMan");
        d.clave = QStringLiteral("IDClienteMandato");
        d.area = 15;
        d.columnas = {{QStringLiteral("IDClienteMandato"), QStringLiteral("Nº mandato"), 67},
                      {QStringLiteral("ClienteNombre"), QStringLiteral("Cliente"), 216},
                      {QStringLiteral("FechaMandato"), QStringLiteral("Fecha mandato"), 64},
                      {QStringLiteral("ClienteMandato"), QStringLiteral("Mandato"), 245},
                      {QStringLiteral("CanceladoNombre"), QStringLiteral("Cancelado"), 64}};
        // Two of the columns above show derived values. ClienteNombre looks up IDCliente among the
        // Codigo values of Cliente and shows that row's Cliente; CanceladoNombre turns a stored
        // True into Sí and False into No. Renaming either one means renaming its column too.
        d.nombres = {{QStringLiteral("ClienteNombre"),
                      QStringLiteral("IDCliente"),
                      77,
                      {},
                      QStringLiteral("Cliente"),
                      QStringLiteral("Codigo"),
                      QStringLiteral("Cliente")},
                     {QStringLiteral("CanceladoNombre"),
                      QStringLiteral("Cancelado"),
                      2,
                      {{QStringLiteral("True"), QStringLiteral("Sí")},
                       {QStringLiteral("False"), QStringLiteral("No")}}}};
        d.modos = {
            {QStringLiteral("Nº mandato"), BusquedaLista::Clave},
            {QStringLiteral("Cliente"),
             BusquedaLista::Cercano,
             QStringLiteral("IDCliente"),
             {},
             QStringLiteral("Cliente"),
             QStringLiteral("Cliente"),
             {},
             true},
            {QStringLiteral("Fecha mandato"), BusquedaLista::Fecha, QStringLiteral("FechaMandato")},
            {QStringLiteral("Mandato"), BusquedaLista::Nombre, QStringLiteral("ClienteMandato")}};
        d.nuevo = [] { NuevoMandatoCliente(0); };
        d.abre = [](int id) { AbreMandato(id); };
        d.ayuda = QStringLiteral("mandatos-bancarios");
        d.pista = QStringLiteral("Seleccione un mandato y haga doble clic o pulse 'Intro' para "
                                 "Abrir mandato bancario.");
        d.noEncontrado =
            QStringLiteral("No se han encontrado mandatos para el argumento especificado.");
        // Hints go by position: the two empty strings hold the third and fourth places, so that
        // the closing, help and refresh texts stay in theirs.
        d.pistas = {QStringLiteral("Alta nuevo mandato"),
                    QStringLiteral("Abrir mandato"),
                    QString(),
                    QString(),
                    QStringLiteral("Cerrar ventana mandatos"),
                    QStringLiteral("Ayuda mandato"),
                    QStringLiteral("Actualizar información mandatos bancarios")};
        return d;
    }();
    return d;
}

RegistroLista regAccion("ActionClienteMandato", mandatos);

} // namespace
