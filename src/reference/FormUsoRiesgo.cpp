/*
 * Describes the table UsoRie to the shared master window for risk data, through parameters that
 * name its key, its columns, its messages and the table that blocks a delete. A use belongs to a
 * kind of risk, held in Tipo, and a new one receives its kind from the caller. The openers each
 * build a fresh window and hand it to the common functions, and the static objects at the end tie
 * them to an action and to the table's name.
 */
#include "reference/FormUsoRiesgo.h"

#include "core/Acciones.h"
#include "core/Registros.h"
#include "platform/db/Table.h"
#include "ui/DespachoTablas.h"

namespace {

constexpr int kArea = 11;

ParametrosMaestro parametros()
{
    ParametrosMaestro p;
    p.nombre = QStringLiteral("FormUsoRiesgo");
    p.titulo = QStringLiteral("Usos de riesgos");
    p.tabla = QStringLiteral("UsoRie");
    p.campoClave = QStringLiteral("Codigo");
    p.campoNombre = QStringLiteral("Uso");
    p.area = kArea;
    p.ayuda = QStringLiteral("");
    p.pliegaAcentos = true;
    // The name is judged within its Tipo, as the duplicate message says: the same use may stand
    // under two kinds.
    p.campoAmbito = QStringLiteral("Tipo");
    p.etiquetaClave = QStringLiteral("Nº uso de riesgo");
    p.etiquetaNombre = QStringLiteral("Uso de riesgo");
    p.anchoNombre = 40;
    p.columnas = {{QStringLiteral("Uso"), QString(), 220},
                  {QStringLiteral("Tipo"), QString(), 110},
                  {QStringLiteral("Codigo"), QStringLiteral("Nº uso de riesgo"), 90}};
    p.faltaNombre = QStringLiteral("Falta indicar Uso riesgo.");
    p.mensajeDuplicado = [](db::Dataset &m) {
        // Both texts go into one arg call, which replaces %1 and %2 in a single pass, so a use
        // whose name contains "%2" is shown as typed.
        return QStringLiteral("Ya existe el uso de riesgo <%1> para el tipo <%2>.")
            .arg(m.FieldByName(QStringLiteral("Uso")).AsString(),
                 m.FieldByName(QStringLiteral("Tipo")).DisplayText());
    };
    p.relaciones = {{QStringLiteral("Poliza"), QStringLiteral("UsoRie"),
                     QStringLiteral("· Propuestas pólizas.")}};
    p.cabeceraBorrado = QStringLiteral(
        "Operación cancelada. El uso de riesgo seleccionado está relacionado con registros en:");
    p.preguntaBorrar = QStringLiteral("¿Eliminar Uso riesgo?");
    return p;
}

} // namespace

TFormUsoRiesgo::TFormUsoRiesgo(QWidget *parent)
    : TFormMaestroRiesgo(parametros(), QStringLiteral("V"), parent)
{
}

void VentanaUsosRiesgo()
{
    VentanaMaestro(new TFormUsoRiesgo);
}

int NuevoUsoRiesgo(const QString &tipo)
{
    // The key is 0 because no record exists yet. The lambda holds tipo by reference, so it is
    // valid only until this function returns.
    return EjecutaMaestro(new TFormUsoRiesgo, TFormMaestro::Modo::Nuevo, 0, [&](db::Dataset &ds) {
        ds.FieldByName(QStringLiteral("Tipo")).SetAsString(tipo);
    });
}

int AbreUsoRiesgo(int codigo)
{
    return EjecutaMaestro(new TFormUsoRiesgo, TFormMaestro::Modo::Abrir, codigo);
}

namespace {
RegistroAccion regAccion("ActionUso", [](TAnfitrion &) { VentanaUsosRiesgo(); });
RegistroDespacho regDespacho("UsoRie", {[](int c) { AbreUsoRiesgo(c); },
                                        [](const Anfitrion &a) {
                                            // The new use starts under the kind that the host has
                                            // in its own Tipo.
                                            return NuevoUsoRiesgo(a.texto(QStringLiteral("Tipo")));
                                        },
                                        kArea});
} // namespace
