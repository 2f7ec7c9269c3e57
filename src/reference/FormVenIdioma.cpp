/*
 * Describes the table tblIdioma to the shared master window and offers openers to list, create and
 * open languages. Each opener builds a fresh window, and the static objects register the area, the
 * menu action and the table's entry as the program starts. Nothing beyond the parameters is added
 * to the base window.
 */
#include "reference/FormVenIdioma.h"

#include "core/Acciones.h"
#include "core/Registros.h"
#include "platform/db/Table.h"
#include "ui/DespachoTablas.h"

#include <QGridLayout>

namespace {

// The same number goes to the area's registration, the window and the dispatch entry, so a change
// here moves all three together.
constexpr int kArea = 150;
const RegistroArea regArea(kArea, QStringLiteral("Idiomas"), "ActionMenFichero");

ParametrosMaestro parametros()
{
    ParametrosMaestro p;
    p.nombre = QStringLiteral("FormVenIdioma");
    p.titulo = QStringLiteral("Idiomas");
    p.tabla = QStringLiteral("tblIdioma");
    p.campoClave = QStringLiteral("IDIdioma");
    p.campoNombre = QStringLiteral("Idioma");
    p.area = kArea;
    p.ayuda = QStringLiteral("idiomas");
    p.pliegaAcentos = true;
    p.campoAmbito = QStringLiteral("");
    p.etiquetaClave = QStringLiteral("Nº idioma");
    p.etiquetaNombre = QStringLiteral("Idioma");
    p.anchoNombre = 20;
    p.columnas = {{QStringLiteral("Idioma"), QString(), 180},
                  {QStringLiteral("IDIdioma"), QStringLiteral("Nº idioma"), 70}};
    p.faltaNombre = QStringLiteral("Falta indicar Idioma.");
    p.mensajeDuplicado = [](db::Dataset &m) {
        // For a language typed as "Inglés" the user reads "Ya existe el idioma <Inglés>."
        return QStringLiteral("Ya existe el idioma <%1>.")
            .arg(m.FieldByName(QStringLiteral("Idioma")).AsString());
    };
    // Clients and countries both refer to a language through a field called IDIdioma, like the key
    // here; a new table that stores a language needs its own entry, or the delete check will not
    // look there.
    p.relaciones = {
        {QStringLiteral("Cliente"), QStringLiteral("IDIdioma"), QStringLiteral("· Clientes.")},
        {QStringLiteral("tblPais"), QStringLiteral("IDIdioma"), QStringLiteral("· Países.")}};
    p.cabeceraBorrado = QStringLiteral(
        "Operación cancelada. El Idioma seleccionado está relacionado con registros en:");
    p.preguntaBorrar = QStringLiteral("¿Eliminar Idioma?");
    return p;
}

} // namespace

TFormVenIdioma::TFormVenIdioma(QWidget *parent) : TFormMaestro(parametros(), parent) {}

void VentanaIdiomas()
{
    VentanaMaestro(new TFormVenIdioma);
}

int NuevoIdioma()
{
    return EjecutaMaestro(new TFormVenIdioma, TFormMaestro::Modo::Nuevo);
}

int AbreIdioma(int codigo)
{
    return EjecutaMaestro(new TFormVenIdioma, TFormMaestro::Modo::Abrir, codigo);
}

namespace {
RegistroAccion regAccion("ActionIdioma", [](TAnfitrion &) { VentanaIdiomas(); });
// The opening callback drops the number AbreIdioma returns, while the creating one passes it back
// to the caller.
RegistroDespacho regDespacho("tblIdioma", {[](int c) { AbreIdioma(c); },
                                           [](const Anfitrion &) { return NuevoIdioma(); }, kArea});
} // namespace
