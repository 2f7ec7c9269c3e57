/*
 * Describes the table tblPais to the shared master window and adds two controls to its record
 * area, the continent and the default language. Both edit the master dataset directly through
 * dsMas, so they are saved with the rest of the record. The openers build a fresh window for each
 * call, and the static objects register the area, the menu action and the table's entry.
 */
#include "reference/FormVenPais.h"

#include "core/Acciones.h"
#include "platform/db/Table.h"
#include "ui/DespachoTablas.h"
#include "ui/FrameDBComboBoxHor.h"
#include "ui/FrameDBLookupComboBox.h"

#include <QGridLayout>

namespace {

constexpr int kArea = 149;
const RegistroArea regArea(kArea, QStringLiteral("Países"), "ActionMenFichero");

// Cliente and Poliza each stand twice among the relations because each stores a second country,
// for mail or for collection. A country used only in one of those second addresses is still in
// use, so both fields must be listed.
ParametrosMaestro parametros()
{
    ParametrosMaestro p;
    p.nombre = QStringLiteral("FormVenPais");
    p.titulo = QStringLiteral("Países");
    p.tabla = QStringLiteral("tblPais");
    p.campoClave = QStringLiteral("IDPais");
    p.campoNombre = QStringLiteral("Pais");
    p.area = kArea;
    p.ayuda = QStringLiteral("paises");
    p.etiquetaClave = QStringLiteral("Nº país");
    p.etiquetaNombre = QStringLiteral("País");
    p.anchoNombre = 30;
    p.columnas = {{QStringLiteral("Pais"), QStringLiteral("País"), 200},
                  {QStringLiteral("IDPais"), QStringLiteral("Nº país"), 70}};
    p.faltaNombre = QStringLiteral("Falta indicar País.");
    p.mensajeDuplicado = [](db::Dataset &m) {
        return QStringLiteral("Ya existe el país <%1>.")
            .arg(m.FieldByName(QStringLiteral("Pais")).AsString());
    };
    // Provinces too: a country that goes would leave them pointing nowhere.
    p.relaciones = {
        {QStringLiteral("Cliente"), QStringLiteral("IDPais"), QStringLiteral("· Clientes.")},
        {QStringLiteral("Cliente"), QStringLiteral("IDCorreoPais"),
         QStringLiteral("· Clientes - Dirección correo.")},
        {QStringLiteral("Poliza"), QStringLiteral("IDPais"), QStringLiteral("· Pólizas.")},
        {QStringLiteral("Poliza"), QStringLiteral("IDPaisCobro"),
         QStringLiteral("· Pólizas - Dirección cobro.")},
        {QStringLiteral("Provinci"), QStringLiteral("IDPais"), QStringLiteral("· Provincias.")}};
    // Ends in a colon because the texts of the relations found, such as "· Provincias.", complete
    // it.
    p.cabeceraBorrado = QStringLiteral(
        "Operación cancelada. El País seleccionado está relacionado con registros en:");
    p.preguntaBorrar = QStringLiteral("¿Eliminar País?");
    return p;
}

} // namespace

TFormVenPais::TFormVenPais(QWidget *parent) : TFormMaestro(parametros(), parent) {}

// fila is the next free row and is shared with the caller, so each control must advance it. If it
// comes in as 2, the continent takes row 2, the language row 3, and the caller goes on from 4.
void TFormVenPais::ConstruyeRegistro(QGridLayout *rejilla, int &fila)
{
    FrameContinente = new TFrameDBComboBoxHor(this);
    FrameContinente->setObjectName(QStringLiteral("FrameContinente"));
    FrameContinente->Configura(dsMas, QStringLiteral("Continente"), QStringLiteral("Continente"),
                               Continentes());
    rejilla->addWidget(FrameContinente, fila++, 0, 1, 3);
    FrameIdioma = new TFrameDBLookupComboBox(this);
    FrameIdioma->setObjectName(QStringLiteral("FrameIdioma"));
    // IDIdioma in tblPais is also the field that the languages window checks before a delete, so
    // the two names must stay in step.
    FrameIdioma->Configura(dsMas, QStringLiteral("tblIdioma"), QStringLiteral("IDIdioma"),
                           QStringLiteral("Idioma"), QStringLiteral("IDIdioma"),
                           {QStringLiteral("Idioma"), QStringLiteral("IDIdioma")},
                           {QStringLiteral("Idioma")});
    rejilla->addWidget(FrameIdioma, fila++, 0, 1, 3);
}

void VentanaPaises()
{
    VentanaMaestro(new TFormVenPais);
}

int NuevoPais()
{
    return EjecutaMaestro(new TFormVenPais, TFormMaestro::Modo::Nuevo);
}

int AbrePais(int codigo)
{
    return EjecutaMaestro(new TFormVenPais, TFormMaestro::Modo::Abrir, codigo);
}

namespace {
RegistroAccion regAccion("ActionPais", [](TAnfitrion &) { VentanaPaises(); });
// A new country takes nothing from the host, which is why the parameter has no name.
RegistroDespacho regDespacho("tblPais", {[](int c) { AbrePais(c); },
                                         [](const Anfitrion &) { return NuevoPais(); }, kArea});
} // namespace
