/*
 * Builds the options dialog of the receipt report lists from a table of groupings and a box with
 * two detail check boxes. The base dialog gets the whole table, and each row ties a radio button
 * to the fields a list is grouped by. The constructor ends by publishing the dialog in a global
 * guarded pointer, through which the lists read the choices while a sending lasts.
 */
#include "receipts/FormRecOpcInfEnviar.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

// A QPointer turns null by itself when the dialog is destroyed, so no code here has to reset it.
QPointer<TFormRecOpcInfEnviar> FormRecOpcInfEnviar;

namespace {

// Item, radio text, then AgrTitulo, AgrCampo, AgrTexto, AgrCodigo.
const QList<AgrupacionInforme> kAgrupaciones = {
    {"Ninguno", "", "", "", ""},
    {"30, 45, 60 ó +90", "Período", "AgrDia", "AgrDia", ""},
    {"Tipo recibo", "Tipo recibo", "TipoRecibo", "TipoRecibo", ""},
    {"Autos y diversos", "Tipo (Autos/Diversos)", "Tipo", "Tipo", ""},
    {"Producto", "Producto", "IDProducto", "Producto", "IDProducto"},
    {"Ramo", "Ramo", "Ramo", "Ramo", "IDRamo"},
    {"Compañía", "Compañía", "Compania", "Compania", "IDCompania"},
    {"Sub/Agente", "Sub/Agente", "Subagente", "Subagente", "IDSubagente"},
    {"Cobrador", "Cobrador", "Cobrado", "Cobrado", "IDCobrador"},
    {"Inspector", "Inspector", "Inspector", "Inspector", "IDInspector"},
    {"Proveedor", "Proveedor", "Proveedor", "Proveedor", "IDProveedor"},
    {"Tomador", "Tomador", "Tomador", "Tomador", "IDTomador"},
    {"Forma de pago", "Forma de pago", "FormaPago", "FormaPago", ""},
    {"Estado", "Estado", "Estado", "Estado", ""},
    {"Motivo anulación", "Motivo", "MotivoAnulaNombre", "MotivoAnulaNombre", "MotivoAnula"},
    {"Uso riesgo", "Uso riesgo", "UsoRiesgo", "UsoRiesgo", "IDUsoRiesgo"},
    {"Clase riesgo", "Clase riesgo", "ClaseRiesgo", "ClaseRiesgo", "IDClaseRiesgo"},
    {"Población", "Población", "Poblacion", "Poblacion", "IDPoblacion"},
    {"Provincia", "Provincia", "Provincia", "Provincia", "IDProvincia"},
    {"Profesión", "Profesión", "Profesion", "Profesion", "IDProfesion"},
};

} // namespace

TFormRecOpcInfEnviar::TFormRecOpcInfEnviar(QWidget *owner)
    : TFormOpcInfAgrupado(owner, QStringLiteral("FormRecOpcInfEnviar"),
                          QStringLiteral("Opciones informe recibos"), kAgrupaciones, true, 2)
{
    auto *det = new QGroupBox(QStringLiteral("Incluir &detalle de:"));
    auto *dv = new QVBoxLayout(det);
    CheckBoxRecAnt = new QCheckBox(QStringLiteral("Recibo anterior"));
    CheckBoxRecAnt->setObjectName(QStringLiteral("CheckBoxRecAnt"));
    CheckBoxTes = new QCheckBox;
    CheckBoxTes->setObjectName(QStringLiteral("CheckBoxTes"));
    dv->addWidget(CheckBoxRecAnt);
    dv->addWidget(CheckBoxTes);
    // Index 1 places the detail box second on the options page, after the first widget that the
    // base put there.
    PaginaOpciones->insertWidget(1, det);
    // Set last, once both boxes exist. A second dialog built meanwhile would take the pointer over
    // from the first.
    FormRecOpcInfEnviar = this;
}

TFormRecOpcInfEnviar::~TFormRecOpcInfEnviar() = default;
