/*
 * Configures the general master window for the Garantia table and adds one control of its own, a
 * yes/no choice for Capital. The parameter block goes to the base constructor, while the two
 * overrides build the extra control and give a new record its starting value. Both openers create
 * the window and hand it to the shared master functions, and two static objects register those
 * openers as the program loads.
 */
#include "reference/FormGarantia.h"

#include "core/Acciones.h"
#include "core/Registros.h"
#include "platform/db/Table.h"
#include "ui/DespachoTablas.h"
#include "ui/FrameDBComboBoxHor.h"

#include <QGridLayout>

namespace {

constexpr int kArea = 10;

ParametrosMaestro parametros()
{
    ParametrosMaestro p;
    p.nombre = QStringLiteral("FormGarantia");
    p.titulo = QStringLiteral("Garantías");
    p.tabla = QStringLiteral("Garantia");
    p.campoClave = QStringLiteral("Codigo");
    p.campoNombre = QStringLiteral("Garantia");
    p.area = kArea;
    p.ayuda = QStringLiteral("garantias");
    p.pliegaAcentos = true;
    p.campoAmbito = QStringLiteral("");
    p.etiquetaClave = QStringLiteral("Nº garantía");
    p.etiquetaNombre = QStringLiteral("Garantía");
    p.anchoNombre = 50;
    p.columnas = {{QStringLiteral("Garantia"), QStringLiteral("Garantía"), 260},
                  {QStringLiteral("Capital"), QString(), 60},
                  {QStringLiteral("Codigo"), QStringLiteral("Nº garantía"), 80}};
    p.faltaNombre = QStringLiteral("Falta indicar Garantía.");
    p.mensajeDuplicado = [](db::Dataset &m) {
        (void)m;
        return QStringLiteral("Ya existe una garantía con ese nombre.");
    };
    // Each entry names a table, its field that holds the guarantee's code, and the line of text
    // that goes under cabeceraBorrado.
    p.relaciones = {
        {QStringLiteral("RamGar"), QStringLiteral("Garantia"), QStringLiteral("· Productos.")},
        {QStringLiteral("PolGar"), QStringLiteral("Garantia"),
         QStringLiteral("· Propuestas pólizas.")}};
    p.cabeceraBorrado = QStringLiteral(
        "Operación cancelada. La garantías seleccionada está relacionada con registros en:");
    p.preguntaBorrar = QStringLiteral("¿Eliminar Garantía?");
    return p;
}

} // namespace

TFormGarantia::TFormGarantia(QWidget *parent) : TFormMaestro(parametros(), parent) {}

void TFormGarantia::ConstruyeRegistro(QGridLayout *rejilla, int &fila)
{
    FrameCapital = new TFrameDBComboBoxHor(this);
    FrameCapital->setObjectName(QStringLiteral("FrameCapital"));
    FrameCapital->Configura(dsMas, QStringLiteral("Capital"), QStringLiteral("Capital"),
                            {QStringLiteral("No=False"), QStringLiteral("Sí=True")});
    // fila is the caller's counter, taken by reference, so moving it on keeps the next control off
    // this row.
    rejilla->addWidget(FrameCapital, fila++, 0, 1, 3);
}

void TFormGarantia::NuevoRegistro(db::Dataset &ds)
{
    // Gives Capital a definite False, so a new guarantee doesn't start with the field unset.
    ds.FieldByName(QStringLiteral("Capital")).SetAsBoolean(false);
}

void VentanaGarantias()
{
    VentanaMaestro(new TFormGarantia);
}

int AbreGarantia(int codigo)
{
    return EjecutaMaestro(new TFormGarantia, TFormMaestro::Modo::Abrir, codigo);
}

namespace {
RegistroAccion regAccion("ActionGarantia", [](TAnfitrion &) { VentanaGarantias(); });
// The empty second slot means no handler for creating a guarantee is registered here, only one for
// opening it.
RegistroDespacho regDespacho("Garantia", {[](int c) { AbreGarantia(c); }, {}, kArea});
} // namespace
