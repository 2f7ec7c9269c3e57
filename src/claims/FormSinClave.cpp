/*
 * Maintains the claim keys and offers them to other windows. parametros() describes the SinCla
 * table to the general TFormMaestro, which TFormSinClave completes with the kind selector, its
 * default and a column that spells the kind out. lisClaves() describes the pick list, through
 * which both selection functions go. The registrations at the end tie the window, the single-key
 * dialogs and the pick list to their action and table names, so other windows reach them by name.
 */
#include "claims/FormSinClave.h"

#include "core/Acciones.h"
#include "platform/db/Table.h"
#include "ui/DespachoTablas.h"
#include "ui/FormLis.h"
#include "ui/FrameDBComboBoxHor.h"

#include <QGridLayout>

namespace {

// Shared by the window's parameters and the table dispatch, so both refer to the same area of
// rights.
constexpr int kArea = 14;

ParametrosMaestro parametros()
{
    ParametrosMaestro p;
    p.nombre = QStringLiteral("FormSinClave");
    p.titulo = QStringLiteral("Claves de siniestros");
    p.tabla = QStringLiteral("SinCla");
    p.campoClave = QStringLiteral("Codigo");
    p.campoNombre = QStringLiteral("Clave");
    p.area = kArea;
    p.ayuda = QStringLiteral("claves-de-siniestros");
    // Tipo is the scope of a key's name, in line with the duplicate message, which names both the
    // key and its kind.
    p.campoAmbito = QStringLiteral("Tipo");
    p.etiquetaClave = QStringLiteral("Nº clave de siniestro");
    p.etiquetaNombre = QStringLiteral("Clave de siniestro");
    p.anchoNombre = 30;
    // TipoNombre is not a column of SinCla; the constructor adds it as a calculated field, and the
    // two names must stay equal.
    p.columnas = {{QStringLiteral("Clave"), QStringLiteral("Clave de siniestro"), 220},
                  {QStringLiteral("TipoNombre"), QStringLiteral("Tipo"), 70},
                  {QStringLiteral("Codigo"), QStringLiteral("Nº clave de siniestro"), 140}};
    p.faltaNombre = QStringLiteral("Falta indicar Clave siniestro.");
    p.mensajeDuplicado = [](db::Dataset &m) {
        return QStringLiteral("Ya existe la clave de siniestro <%1> para el tipo <%2>.")
            .arg(m.FieldByName(QStringLiteral("Clave")).AsString(),
                 TFormSinClave::NombreTipo(m.FieldByName(QStringLiteral("Tipo")).AsString()));
    };
    // Claims point to a key through Siniestr.Clave; this relation feeds the list shown under the
    // refusal to delete.
    p.relaciones = {
        {QStringLiteral("Siniestr"), QStringLiteral("Clave"), QStringLiteral("· Siniestros.")}};
    p.cabeceraBorrado = QStringLiteral("Operación cancelada. La clave de siniestro seleccionada "
                                       "está relacionada con registros en:");
    p.preguntaBorrar = QStringLiteral("¿Eliminar Clave de siniestro?");
    return p;
}

// The pick list: "Auto" takes a number as a key and any other text as a name.
const DeclaracionLis &lisClaves()
{
    // Built once by the inner function and then returned by reference to each caller.
    static const DeclaracionLis d = [] {
        DeclaracionLis d;
        d.nombre = QStringLiteral("FormLisSinClave");
        d.titulo = QStringLiteral("Claves siniestro");
        d.tabla = QStringLiteral("SinCla");
        d.campoNombre = QStringLiteral("Clave");
        d.columnas = {{QStringLiteral("Codigo"), QStringLiteral("Nº Clave")},
                      {QStringLiteral("Clave"), QString()}};
        // The name mode is the one that sets its own order; the other two leave it unset.
        ModoLis autoM, numero, nombre;
        autoM.titulo = QStringLiteral("Auto");
        numero.titulo = QStringLiteral("Nº Clave");
        nombre.titulo = QStringLiteral("Clave");
        nombre.orden = QStringLiteral("Clave");
        d.modos = {autoM, numero, nombre};
        d.regla = ReglaAuto::NumeroNombre;
        d.ordenNombre = QStringLiteral("Clave");
        d.ordenInicial = QStringLiteral("Clave");
        return d;
    }();
    return d;
}

} // namespace

// The base class has built Mas from parametros() by the time this body runs. Ten characters are
// enough for the longest name, "Diversos", which has eight.
TFormSinClave::TFormSinClave(QWidget *parent) : TFormMaestro(parametros(), parent)
{
    Mas->AddCalcField({QStringLiteral("TipoNombre"), db::FieldType::String, 10});
    Mas->OnCalcFields = [](db::Dataset &ds) {
        ds.FieldByName(QStringLiteral("TipoNombre"))
            .SetAsString(NombreTipo(ds.FieldByName(QStringLiteral("Tipo")).AsString()));
    };
}

// Static because the duplicate message needs it without a window at hand.
QString TFormSinClave::NombreTipo(const QString &tipo)
{
    if (tipo == QLatin1String("A"))
        return QStringLiteral("Autos");
    if (tipo == QLatin1String("D"))
        return QStringLiteral("Diversos");
    return {};
}

// The selector shows the word before the equals sign and stores the letter after it. Advancing
// fila leaves the next free grid row to whoever adds fields afterwards.
void TFormSinClave::ConstruyeRegistro(QGridLayout *rejilla, int &fila)
{
    FrameTipo = new TFrameDBComboBoxHor(this);
    FrameTipo->setObjectName(QStringLiteral("FrameTipo"));
    FrameTipo->Configura(dsMas, QStringLiteral("Tipo"), QStringLiteral("Tipo"),
                         {QStringLiteral("Autos=A"), QStringLiteral("Diversos=D")});
    rejilla->addWidget(FrameTipo, fila++, 0, 1, 3);
}

void TFormSinClave::NuevoRegistro(db::Dataset &ds)
{
    // A new key starts as motor, so its kind is not left blank.
    ds.FieldByName(QStringLiteral("Tipo")).SetAsString(QStringLiteral("A"));
}

void VentanaClavesSiniestro()
{
    VentanaMaestro(new TFormSinClave);
}

int NuevaClaveSiniestro()
{
    return EjecutaMaestro(new TFormSinClave, TFormMaestro::Modo::Nuevo);
}

int AbreClaveSiniestro(int codigo)
{
    return EjecutaMaestro(new TFormSinClave, TFormMaestro::Modo::Abrir, codigo);
}

int SeleccionaClaveSiniestro(int codigo)
{
    return SeleccionaClaveSiniestroFiltro(codigo, {});
}

int SeleccionaClaveSiniestroFiltro(int codigo, const QString &filtro)
{
    // A code of 0 or below goes in as an empty value, meaning no starting position. An invalid
    // result means that nothing was chosen and becomes 0.
    const QVariant r = EjecutaLis(lisClaves(), codigo > 0 ? QVariant(codigo) : QVariant(), filtro);
    return r.isValid() ? r.toInt() : 0;
}

namespace {
RegistroAccion regAccion("ActionClave", [](TAnfitrion &) { VentanaClavesSiniestro(); });
RegistroDespacho regDespacho("SinCla",
                             {[](int c) { AbreClaveSiniestro(c); },
                              [](const Anfitrion &) { return NuevaClaveSiniestro(); }, kArea});
// The claim window's key list keeps to the claim's kind.
const bool regSelector = [] {
    // A host without ProductoTipo gets the whole list. Otherwise the list is limited to the host's
    // kind: "A" gives the filter Tipo = 'A'. Quotes in the text are doubled so that it remains a
    // single literal inside the filter.
    const SelectorDespacho selecciona = [](int codigo, const Anfitrion &a) {
        if (!a.tiene(QStringLiteral("ProductoTipo")))
            return SeleccionaClaveSiniestro(codigo);
        QString tipo = a.texto(QStringLiteral("ProductoTipo"));
        tipo.replace(QLatin1Char('\''), QStringLiteral("''"));
        return SeleccionaClaveSiniestroFiltro(codigo, QStringLiteral("Tipo = '") + tipo +
                                                          QStringLiteral("'"));
    };
    DespachoTablas::RegistraSelector(QStringLiteral("SinCla"), selecciona, selecciona);
    return true;
}();

} // namespace
