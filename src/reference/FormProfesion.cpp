/*
 * Sets up the maintenance window for the table Profesio by filling one parameter record and
 * handing it to TFormMaestro, which supplies the behaviour. Three free functions create the
 * window: one to browse, one to add a record, one to open a record by code. Two static objects at
 * the end register those functions at program start, so the menu action and the table dispatcher
 * reach the window without including its class.
 */
#include "reference/FormProfesion.h"

#include "core/Acciones.h"
#include "core/Registros.h"
#include "platform/db/Table.h"
#include "ui/DespachoTablas.h"

#include <QGridLayout>

namespace {

constexpr int kArea = 5;

ParametrosMaestro parametros()
{
    ParametrosMaestro p;
    p.nombre = QStringLiteral("FormProfesion");
    p.titulo = QStringLiteral("Profesiones y actividades");
    p.tabla = QStringLiteral("Profesio");
    p.campoClave = QStringLiteral("Codigo");
    p.campoNombre = QStringLiteral("Profesion");
    p.area = kArea;
    p.ayuda = QStringLiteral("profesiones-y-actividades");
    p.pliegaAcentos = true;
    p.campoAmbito = QStringLiteral("");
    p.etiquetaClave = QStringLiteral("Nº profesión");
    p.etiquetaNombre = QStringLiteral("Profesión/Actividad");
    p.anchoNombre = 40;
    p.columnas = {{QStringLiteral("Profesion"), QStringLiteral("Profesión/Actividad"), 230},
                  {QStringLiteral("Codigo"), QStringLiteral("Nº profesión"), 80}};
    p.faltaNombre = QStringLiteral("Falta indicar Profesión.");
    // Runs against the dataset it is given, so the message quotes the name held there at that
    // moment.
    p.mensajeDuplicado = [](db::Dataset &m) {
        return QStringLiteral("Ya existe la profesión/actividad <%1>.")
            .arg(m.FieldByName(QStringLiteral("Profesion")).AsString());
    };
    // Cliente also has a column called Profesion, but there it is matched with the profession's
    // code, not its name.
    p.relaciones = {
        {QStringLiteral("Cliente"), QStringLiteral("Profesion"), QStringLiteral("· Clientes.")}};
    p.cabeceraBorrado = QStringLiteral("Operación cancelada. La profesión o actividad seleccionada "
                                       "está relacionada con registros en:");
    p.preguntaBorrar = QStringLiteral("¿Eliminar Profesión o Actividad?");
    return p;
}

} // namespace

TFormProfesion::TFormProfesion(QWidget *parent) : TFormMaestro(parametros(), parent) {}

void VentanaProfesiones()
{
    VentanaMaestro(new TFormProfesion);
}

int NuevaProfesion()
{
    return EjecutaMaestro(new TFormProfesion, TFormMaestro::Modo::Nuevo);
}

int AbreProfesion(int codigo)
{
    return EjecutaMaestro(new TFormProfesion, TFormMaestro::Modo::Abrir, codigo);
}

namespace {
RegistroAccion regAccion("ActionProfesion", [](TAnfitrion &) { VentanaProfesiones(); });
// Opening drops the returned code, while creating passes it back to the caller that asked for a
// new profession.
RegistroDespacho regDespacho("Profesio",
                             {[](int c) { AbreProfesion(c); },
                              [](const Anfitrion &) { return NuevaProfesion(); }, kArea});
} // namespace
