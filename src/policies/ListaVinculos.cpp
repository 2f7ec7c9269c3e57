// The list window of policy links, opened from the main window.

#include "core/Acciones.h"
#include "policies/FormPolizaVinculo.h"
#include "policies/QRPolVin.h"
#include "ui/FormVenLista.h"

namespace {

// The declaration is a function-local static: the inner lambda fills it on the first call, and
// later calls return a reference to that same object, so it stays valid for the rest of the
// program.
const DeclaracionLista &vinculos()
{
    static const DeclaracionLista d = [] {
        DeclaracionLista d;
        d.nombre = QStringLiteral("FormPolizaVinculoLista");
        d.titulo = QStringLiteral("Vínculos de pólizas");
        d.tabla = QStringLiteral("PolVin");
        d.area = 31;
        d.columnas = {{QStringLiteral("Codigo"), QStringLiteral("Nº vínculo"), 80},
                      {QStringLiteral("Fecha"), QStringLiteral("Fecha"), 90},
                      {QStringLiteral("Titulo"), QStringLiteral("Nombre vínculo"), 360}};
        // These entries are filled by position, so the empty braces in the name search hold the
        // place of members left at their defaults; removing one would shift the final true to
        // another member.
        d.modos = {{QStringLiteral("Nº vínculo"), BusquedaLista::Clave},
                   {QStringLiteral("Nombre vínculo"),
                    BusquedaLista::Nombre,
                    QStringLiteral("Titulo"),
                    QStringLiteral("z"),
                    {},
                    {},
                    {},
                    true},
                   {QStringLiteral("Fecha"), BusquedaLista::Fecha, QStringLiteral("Fecha")}};
        // Code 0 asks the window for a new link, while the other callback passes the code of the
        // chosen row.
        d.nuevo = [] { TFormPolizaVinculo::CreaConCodigo(nullptr, 0); };
        d.abre = [](int codigo) { TFormPolizaVinculo::CreaConCodigo(nullptr, codigo); };
        d.informes = {report::reportClass<TQRPolVinFic>(QStringLiteral("TQRPolVinFic")),
                      report::reportClass<TQRPolVinLis>(QStringLiteral("TQRPolVinLis"))};
        d.ayuda = QStringLiteral("vinculos-de-polizas");
        d.pista = QStringLiteral("Seleccione un vínculo y haga doble clic o pulse 'Intro' para "
                                 "Abrir vínculo de póliza.");
        d.noEncontrado = QStringLiteral(
            "No se han encontrado vínculos de pólizas para el argumento especificado.");
        // Hints are matched by position; the empty fourth one keeps the two after it in their
        // places.
        d.pistas = {QStringLiteral("Alta nuevo vínculo de pólizas"),
                    QStringLiteral("Abrir vínculo de pólizas"),
                    QStringLiteral("Imprimir vínculo/s de pólizas"),
                    QString(),
                    QStringLiteral("Cerrar ventana vínculos de pólizas"),
                    QStringLiteral("Ayuda vínculos de pólizas"),
                    QStringLiteral("Actualizar información vínculos de pólizas")};
        return d;
    }();
    return d;
}

// Constructed during static initialisation. It receives the function itself rather than its
// result, so the declaration can be built at the first call.
RegistroLista regAccion("ActionVinPoliza", vinculos);

} // namespace
