/*
 * Offers the grouping choices for the proposal and policy report lists. The table gives the shared
 * base dialog its radio items with the fields to group by, and the constructor publishes the
 * dialog through a global pointer, from which the lists read what was chosen.
 */
#include "policies/FormPolOpcInfEnviar.h"

#include <QCheckBox>
#include <QPushButton>

// A QPointer does not own the dialog and turns null by itself when the dialog is destroyed, so
// readers test it before use.
QPointer<TFormPolOpcInfEnviar> FormPolOpcInfEnviar;

namespace {

// Item, radio text, then AgrTitulo, AgrCampo, AgrTexto, AgrCodigo. The product groups on its
// code, every other grouping with a name on the name.
const QList<AgrupacionInforme> kAgrupaciones = {
    {"Ninguno", "", "", "", ""},
    {"Antiguedad", "Antiguedad (Años)", "Vida", "Vida", ""},
    {"Autos y diversos", "Tipo (Autos/Diversos)", "Tipo", "Tipo", ""},
    {"Producto", "Producto", "IDProducto", "Producto", "IDProducto"},
    {"Ramo", "Ramo", "Ramo", "Ramo", "IDRamo"},
    {"Compañía", "Compañía", "Compania", "Compania", "IDCompania"},
    {"Sub/Agente", "Sub/Agente", "Subagente", "Subagente", "IDSubagente"},
    {"Cobrador", "Cobrador", "Cobrado", "Cobrado", "IDCobrador"},
    {"Inspector", "Inspector", "Inspector", "Inspector", "IDInspector"},
    {"Proveedor", "Proveedor", "Proveedor", "Proveedor", "IDProveedor"},
    {"Tomador", "Tomador", "Tomador", "Tomador", "IDTomador"},
    {"Estado", "Estado", "Estado", "Estado", ""},
    {"Motivo anulación", "Motivo", "MotivoAnulaNombre", "MotivoAnulaNombre", "MotivoAnula"},
    {"Uso riesgo", "Uso riesgo", "UsoRiesgo", "UsoRiesgo", "IDUsoRiesgo"},
    {"Clase riesgo", "Clase riesgo", "ClaseRiesgo", "ClaseRiesgo", "IDClaseRiesgo"},
    {"Población", "Población", "Poblacion", "Poblacion", "IDPoblacion"},
    {"Provincia", "Provincia", "Provincia", "Provincia", "IDProvincia"},
    {"Profesión", "Profesión", "Profesion", "Profesion", "IDProfesion"},
};

} // namespace

// The base receives the whole table of groupings; only the texts particular to policies are set
// here.
TFormPolOpcInfEnviar::TFormPolOpcInfEnviar(QWidget *owner)
    : TFormOpcInfAgrupado(owner, QStringLiteral("FormPolOpcInfEnviar"),
                          QStringLiteral("Opciones informe propuestas y pólizas"), kAgrupaciones,
                          true, 2)
{
    CheckBoxSep->setText(QStringLiteral("Informe &separado por compañía"));
    BitBtnAce->setToolTip(QStringLiteral("Aceptar opciones"));
    BitBtnCan->setToolTip(QStringLiteral("Cerrar ventana"));
    // A second dialog built while one is open would take its place in the pointer.
    FormPolOpcInfEnviar = this;
}
