/*
 * Sets up the maintenance window for risk classes (table ClaRie) and the ways into it. Nearly all
 * behaviour comes from the base class, which is driven by the parameter block built here. The
 * openers create a window and hand it to VentanaMaestro or EjecutaMaestro, and the static objects
 * at the end tie them to an action name and to the table name.
 */
#include "reference/FormClaRiesgo.h"

#include "core/Acciones.h"
#include "core/Registros.h"
#include "platform/db/Table.h"
#include "ui/DespachoTablas.h"

namespace {

constexpr int kArea = 12;

ParametrosMaestro parametros()
{
    ParametrosMaestro p;
    p.nombre = QStringLiteral("FormClaRiesgo");
    p.titulo = QStringLiteral("Clases de riesgos");
    p.tabla = QStringLiteral("ClaRie");
    p.campoClave = QStringLiteral("Codigo");
    p.campoNombre = QStringLiteral("Clase");
    p.area = kArea;
    p.ayuda = QStringLiteral("");
    p.pliegaAcentos = true;
    p.campoAmbito = QStringLiteral("Tipo");
    p.etiquetaClave = QStringLiteral("Nº clase de riesgo");
    p.etiquetaNombre = QStringLiteral("Clase de riesgo");
    p.anchoNombre = 40;
    p.columnas = {{QStringLiteral("Clase"), QString(), 220},
                  {QStringLiteral("Tipo"), QString(), 110},
                  {QStringLiteral("Codigo"), QStringLiteral("Nº clase de riesgo"), 90}};
    p.faltaNombre = QStringLiteral("Falta indicar Clase riesgo.");
    // The text quotes the type as well as the name, because Tipo is the scope field: the same name
    // may stand under two types. DisplayText gives the type as the user sees it.
    p.mensajeDuplicado = [](db::Dataset &m) {
        return QStringLiteral("Ya existe la clase de riesgo <%1> para el tipo <%2>.")
            .arg(m.FieldByName(QStringLiteral("Clase")).AsString(),
                 m.FieldByName(QStringLiteral("Tipo")).DisplayText());
    };
    p.relaciones = {{QStringLiteral("Poliza"), QStringLiteral("ClaRie"),
                     QStringLiteral("· Propuestas pólizas.")}};
    p.cabeceraBorrado = QStringLiteral(
        "Operación cancelada. La clase de riesgo seleccionada está relacionada con registros en:");
    p.preguntaBorrar = QStringLiteral("¿Eliminar Clase de riesgo?");
    return p;
}

} // namespace

TFormClaRiesgo::TFormClaRiesgo(QWidget *parent)
    : TFormMaestroRiesgo(parametros(), QStringLiteral("A"), parent)
{
}

void VentanaClasesRiesgo()
{
    VentanaMaestro(new TFormClaRiesgo);
}

int NuevaClaseRiesgo(const QString &tipo)
{
    // No code exists yet, hence the 0. The lambda holds tipo by reference, so it must not outlive
    // this call.
    return EjecutaMaestro(new TFormClaRiesgo, TFormMaestro::Modo::Nuevo, 0, [&](db::Dataset &ds) {
        ds.FieldByName(QStringLiteral("Tipo")).SetAsString(tipo);
    });
}

int AbreClaseRiesgo(int codigo)
{
    return EjecutaMaestro(new TFormClaRiesgo, TFormMaestro::Modo::Abrir, codigo);
}

namespace {
RegistroAccion regAccion("ActionClase", [](TAnfitrion &) { VentanaClasesRiesgo(); });
RegistroDespacho regDespacho(
    "ClaRie",
    {[](int c) { AbreClaseRiesgo(c); },
     [](const Anfitrion &a) { return NuevaClaseRiesgo(a.texto(QStringLiteral("Tipo"))); }, kArea});
} // namespace
