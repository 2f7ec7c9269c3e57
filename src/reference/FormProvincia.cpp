/*
 * Maintains the table Provinci, where each province belongs to a country, on top of TFormMaestro.
 * The constructor adds a calculated country name for the grid, ConstruyeRegistro adds the country
 * picker, and ComprobacionesCampos requires both name and country. After a save, DespuesDeGuardar
 * copies the province's country to the addresses that use the province, so the two can't drift
 * apart. The free functions at the end open the window, and static objects register them for the
 * menu and the dispatcher.
 */
#include "reference/FormProvincia.h"

#include "core/Acciones.h"
#include "core/Registros.h"
#include "platform/db/Table.h"
#include "platform/ui/DBEdit.h"
#include "ui/DespachoTablas.h"
#include "ui/FrameDBLookupComboBox.h"

#include <QGridLayout>

namespace {

constexpr int kArea = 4;

ParametrosMaestro parametros()
{
    ParametrosMaestro p;
    p.nombre = QStringLiteral("FormProvincia");
    p.titulo = QStringLiteral("Provincias");
    p.tabla = QStringLiteral("Provinci");
    p.campoClave = QStringLiteral("Codigo");
    p.campoNombre = QStringLiteral("Provincia");
    p.area = kArea;
    p.ayuda = QStringLiteral("provincias");
    // Names are compared within a country, which is why the duplicate message below quotes both
    // the province and its country.
    p.campoAmbito = QStringLiteral("IDPais");
    p.etiquetaClave = QStringLiteral("Nº provincia");
    p.etiquetaNombre = QStringLiteral("Provincia");
    p.anchoNombre = 20;
    // Pais isn't a column of Provinci; the constructor adds it as a calculated field, and the
    // names must match.
    p.columnas = {{QStringLiteral("Provincia"), QString(), 150},
                  {QStringLiteral("Pais"), QStringLiteral("País"), 130},
                  {QStringLiteral("Codigo"), QStringLiteral("Nº provincia"), 80}};
    p.faltaNombre = QStringLiteral("Falta indicar Provincia.");
    p.mensajeDuplicado = [](db::Dataset &m) {
        return QStringLiteral("Ya existe la provincia <%1> para el país <%2>.")
            .arg(m.FieldByName(QStringLiteral("Provincia")).AsString(),
                 LeeTexto(QStringLiteral("tblPais"), QStringLiteral("IDPais"),
                          m.FieldByName(QStringLiteral("IDPais")).AsInteger(),
                          QStringLiteral("Pais")));
    };
    p.relaciones = {{QStringLiteral("Poblacio"), QStringLiteral("Provincia"),
                     QStringLiteral("· Poblaciones.")}};
    p.cabeceraBorrado = QStringLiteral(
        "Operación cancelada. La Provincia seleccionada está relacionada con registros en:");
    p.preguntaBorrar = QStringLiteral("¿Eliminar Provincia?");
    return p;
}

} // namespace

TFormProvincia::TFormProvincia(QWidget *parent) : TFormMaestro(parametros(), parent)
{
    Mas->AddCalcField({QStringLiteral("Pais"), db::FieldType::String, 30});
    // Runs for each row that needs its calculated values, so names already read are kept in
    // m_paises. Fifty provinces of one country cost one lookup instead of fifty. A country without
    // a stored name is cached too, and isn't looked up again.
    Mas->OnCalcFields = [this](db::Dataset &ds) {
        const int pais = ds.FieldByName(QStringLiteral("IDPais")).AsInteger();
        auto it = m_paises.constFind(pais);
        if (it == m_paises.constEnd())
            it = m_paises.insert(pais, LeeTexto(QStringLiteral("tblPais"), QStringLiteral("IDPais"),
                                                pais, QStringLiteral("Pais")));
        ds.FieldByName(QStringLiteral("Pais")).SetAsString(*it);
    };
}

void TFormProvincia::ConstruyeRegistro(QGridLayout *rejilla, int &fila)
{
    FramePais = new TFrameDBLookupComboBox(this);
    FramePais->setObjectName(QStringLiteral("FramePais"));
    FramePais->Configura(
        dsMas, QStringLiteral("tblPais"), QStringLiteral("IDPais"), QStringLiteral("País"),
        QStringLiteral("IDPais"),
        {QStringLiteral("Pais"), QStringLiteral("Continente"), QStringLiteral("IDPais")},
        {QStringLiteral("Pais"), QStringLiteral("ContinenteNombre")});
    // Raising fila tells the caller which row is the next free one.
    rejilla->addWidget(FramePais, fila++, 0, 1, 3);
}

void TFormProvincia::ComprobacionesCampos()
{
    if (Vacio(QStringLiteral("Provincia")))
        Rechaza(QStringLiteral("Falta indicar Provincia."), DBEditMas);
    // An empty country reads as 0, the same value NuevaProvincia leaves when it is called without
    // a country.
    if (Mas->FieldByName(QStringLiteral("IDPais")).AsInteger() == 0)
        Rechaza(QStringLiteral("Falta indicar País."), FramePais);
}

// Relies on Mas still standing on the row just saved, since both parameters are read from it. It
// doesn't test whether the country changed, so each save writes the addresses again.
void TFormProvincia::DespuesDeGuardar()
{
    // Addresses keep the country of their province, whatever was typed there.
    const db::Params p{
        {QStringLiteral("n"), Mas->FieldByName(QStringLiteral("IDPais")).AsInteger()},
        {QStringLiteral("c"), Mas->FieldByName(QStringLiteral("Codigo")).AsInteger()}};
    // Each statement uses the same two names, :n for the country and :c for the province. If
    // province 28 is moved to country 2, clients with Provincia 28 get IDPais 2. Cliente and
    // Poliza hold two addresses each, so they appear twice, and each address follows its own
    // province column.
    static const char *const kSentencias[] = {
        "UPDATE Cliente SET IDPais = :n WHERE Provincia = :c",
        "UPDATE Cliente SET IDCorreoPais = :n WHERE PrvCorreo = :c",
        "UPDATE Proveedo SET IDPais = :n WHERE Provincia = :c",
        "UPDATE tblInspector SET IDPais = :n WHERE IDProvincia = :c",
        "UPDATE Poliza SET IDPais = :n WHERE Provincia = :c",
        "UPDATE Poliza SET IDPaisCobro = :n WHERE PrvCobro = :c",
    };
    for (const char *s : kSentencias)
        EjecutaSQL(QString::fromLatin1(s), p);
}

void VentanaProvincias()
{
    VentanaMaestro(new TFormProvincia);
}

int NuevaProvincia(int pais)
{
    // Presets the country on the new record. The lambda holds pais by reference, so it must run
    // before this function returns.
    return EjecutaMaestro(new TFormProvincia, TFormMaestro::Modo::Nuevo, 0, [&](db::Dataset &ds) {
        ds.FieldByName(QStringLiteral("IDPais")).SetAsInteger(pais);
    });
}

int AbreProvincia(int codigo)
{
    return EjecutaMaestro(new TFormProvincia, TFormMaestro::Modo::Abrir, codigo);
}

namespace {
RegistroAccion regAccion("ActionProvincia", [](TAnfitrion &) { VentanaProvincias(); });
// A province created from another window starts with the country that window currently holds in
// IDPais.
RegistroDespacho regDespacho(
    "Provinci",
    {[](int c) { AbreProvincia(c); },
     [](const Anfitrion &a) { return NuevaProvincia(a.entero(QStringLiteral("IDPais"))); }, kArea});
} // namespace
