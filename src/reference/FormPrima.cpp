/*
 * Fills one parameter block for the generic master form and adds no behaviour of its own: table,
 * captions, grid columns, texts and deletion relations are all data handed to the base
 * constructor. A registered action opens the window.
 */
#include "reference/FormPrima.h"

#include "core/Acciones.h"
#include "core/Registros.h"
#include "platform/db/Table.h"
#include "ui/DespachoTablas.h"

#include <QGridLayout>

namespace {

constexpr int kArea = 9;

ParametrosMaestro parametros()
{
    ParametrosMaestro p;
    p.nombre = QStringLiteral("FormPrima");
    p.titulo = QStringLiteral("Primas");
    p.tabla = QStringLiteral("Prima");
    p.campoClave = QStringLiteral("Codigo");
    p.campoNombre = QStringLiteral("Prima");
    p.area = kArea;
    p.ayuda = QStringLiteral("");
    p.pliegaAcentos = false;
    p.campoAmbito = QStringLiteral("");
    p.etiquetaClave = QStringLiteral("Nº prima");
    p.etiquetaNombre = QStringLiteral("Prima");
    p.anchoNombre = 30;
    p.columnas = {{QStringLiteral("Prima"), QString(), 200},
                  {QStringLiteral("Codigo"), QStringLiteral("Nº prima"), 70}};
    p.faltaNombre = QStringLiteral("Falta indicar Prima.");
    // The text is built when the clash is reported, from the dataset passed in, so it quotes the
    // name that dataset holds at that moment.
    p.mensajeDuplicado = [](db::Dataset &m) {
        return QStringLiteral("Ya existe la prima <%1>.")
            .arg(m.FieldByName(QStringLiteral("Prima")).AsString());
    };
    // Tables that store a premium type's code in their Prima column, each with the line that names
    // it under the refusal heading below.
    p.relaciones = {
        {QStringLiteral("RamPri"), QStringLiteral("Prima"), QStringLiteral("· Productos.")},
        {QStringLiteral("PolPri"), QStringLiteral("Prima"),
         QStringLiteral("· Propuestas pólizas.")},
        {QStringLiteral("RecPri"), QStringLiteral("Prima"), QStringLiteral("· Recibos.")}};
    p.cabeceraBorrado = QStringLiteral(
        "Operación cancelada. La prima seleccionada está relacionada con registros en:");
    p.preguntaBorrar = QStringLiteral("¿Eliminar Prima?");
    return p;
}

} // namespace

TFormPrima::TFormPrima(QWidget *parent) : TFormMaestro(parametros(), parent) {}

void VentanaPrimas()
{
    VentanaMaestro(new TFormPrima);
}

namespace {
// A static object, so the action name is tied to the window during program start, with no call
// from elsewhere.
RegistroAccion regAccion("ActionPrima", [](TAnfitrion &) { VentanaPrimas(); });

} // namespace
