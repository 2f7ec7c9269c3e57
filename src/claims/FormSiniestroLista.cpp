/*
 * Declares the claims list window and registers it under ActionSiniestroLista.
 * DeclaracionSiniestroLista builds one shared declaration holding the statement, the columns, the
 * search modes and the callbacks that open, print and filter. Each mode that searches supplies a
 * condition that turns the typed text into a WHERE clause and its parameters. Most modes run on
 * ConsultaSiniestroLista; those made by modoContrario bring their own statement over SinCon, with
 * one row for each opposing party. Both statements call their main table mas, and conditions,
 * order and filter lean on that alias. Once the window exists, completa adds the actions that lead
 * to the claim's holder and policy.
 */
#include "claims/FormSiniestroLista.h"

#include "claims/FiltroSiniestro.h"
#include "claims/FormSinFiltro.h"
#include "claims/FormSiniestro.h"
#include "claims/QRSin.h"
#include "clients/FormVenCliGestion.h"
#include "core/Busqueda.h"
#include "core/DApp.h"
#include "core/Permisos.h"
#include "core/Registros.h"
#include "platform/db/Dialect.h"
#include "platform/ui/Action.h"
#include "platform/ui/ErrorReport.h"
#include "policies/FormPoliza.h"

#include <QLineEdit>
#include <QStyle>
#include <QToolBar>

namespace {

const QString kNoEncontrado =
    QStringLiteral("No se han encontrado siniestros para el argumento especificado.");

// The opposing parties (alias mas, as the list orders by its key) with their claim.
const QString kConsultaContrarios = QStringLiteral(
    "SELECT mas.Codigo, mas.Siniestro, mas.Compania, mas.MatRef, mas.Riesgo, mas.Poliza, "
    "mas.SinCia, mas.Tomador, mas.NifTom, mas.Conductor, mas.NifCond, "
    "sin.Poliza AS NumeroContrato, sin.Tomador AS SiniestroTomador, "
    "cia.Compania AS CompaniaNombreContrario, pol.Poliza AS PolizaSiniestro, "
    "sin.SinCia AS NumeroSiniestroCia, cli.Cliente AS TomadorNombreSIniestro\n"
    "FROM SinCon mas\n"
    "LEFT OUTER JOIN Siniestr sin ON sin.Codigo = mas.Siniestro\n"
    "LEFT OUTER JOIN Compania cia ON cia.Codigo = mas.Compania\n"
    "LEFT OUTER JOIN Poliza pol ON pol.Codigo = sin.Poliza\n"
    "LEFT OUTER JOIN Cliente cli ON cli.Codigo = sin.Tomador");

// "Field begins with the text", without regard to case.
CondicionLista empiezaPor(const QString &campo)
{
    // The field is captured by value because the condition runs long after this call has returned.
    // Both sides are put in upper case, so "gar" finds "García". The name inicio must be the same
    // in the parameter and in the LIKE.
    return [campo](const QString &texto, db::Params &params) {
        params.append({QStringLiteral("inicio"), db::sql::likePrefix(texto.toUpper())});
        return QStringLiteral("WHERE ") +
               db::sql::like(QStringLiteral("UPPER(%1)").arg(campo), QStringLiteral("inicio"));
    };
}

// Starts from an ordinary mode and replaces its statement, order, opening key and columns. The
// field is given without alias, as in "Conductor", and becomes mas.Conductor, a column of SinCon
// here and not of Siniestr.
ModoLista modoContrario(const QString &titulo, const QString &campo)
{
    ModoLista m = ModoConsulta(titulo, empiezaPor(QStringLiteral("mas.") + campo));
    m.consulta = kConsultaContrarios;
    // Ordering by claim keeps the parties of one claim together; a claim with three parties fills
    // three rows.
    m.orden = QStringLiteral("mas.Siniestro");
    // The Codigo of these rows is the party's, so opening must take the claim from Siniestro:
    // party 7 of claim 120 opens claim 120.
    m.claveAbrir = QStringLiteral("Siniestro");
    m.vacioMuestraTodo = true;
    // The names are columns or aliases of kConsultaContrarios and must change with it. SinCia and
    // Tomador belong to the opposing party, while NumeroSiniestroCia and TomadorNombreSIniestro
    // come from the claim itself.
    m.columnas = {
        {QStringLiteral("Poliza"), QStringLiteral("Nº póliza cía contrario"), 120},
        {QStringLiteral("SinCia"), QStringLiteral("Nº siniestro cía contrario"), 120},
        {QStringLiteral("Tomador"), QStringLiteral("Tomador contrario"), 180},
        {QStringLiteral("Riesgo"), QStringLiteral("Riesgo contrario"), 160},
        {QStringLiteral("MatRef"), QStringLiteral("Mat. Ref. contrario"), 100},
        {QStringLiteral("Conductor"), QStringLiteral("Conductor contrario"), 160},
        {QStringLiteral("CompaniaNombreContrario"), QStringLiteral("Compañía contrario"), 150},
        {QStringLiteral("Siniestro"), QStringLiteral("Nº siniestro"), 80,
         Qt::AlignRight | Qt::AlignVCenter},
        {QStringLiteral("NumeroSiniestroCia"), QStringLiteral("Nº siniestro cía"), 110},
        {QStringLiteral("PolizaSiniestro"), QStringLiteral("Nº póliza cía"), 110},
        {QStringLiteral("TomadorNombreSIniestro"), QStringLiteral("Tomador"), 180}};
    return m;
}

// The insurer's claim number or the plate begin with the text (each on the index of its
// fold); a whole number other than 0 is also the claim's own number.
QString condicionNumero(const QString &texto, db::Params &params)
{
    // The dialect is that of the open database, so the prefix conditions can only be built while
    // DApp has one.
    const db::Dialect d = DApp->Base().dialect();
    QString c = QStringLiteral("WHERE ") +
                EmpiezaPorBusqueda(d, QStringLiteral("mas.SinCia"), texto, params,
                                   QStringLiteral("inicio"));
    // The conversion fails on text such as "1045-B" and on numbers too large for an int; only the
    // two prefix conditions are left then.
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    if (ok && n != 0) {
        // Typing "1045" therefore finds claim 1045, and also claims whose insurer number or plate
        // begins with 1045.
        c += QStringLiteral(" OR mas.Codigo = :numero");
        params.append({QStringLiteral("numero"), n});
    }
    // The second prefix needs a parameter name of its own, matref, because both conditions add to
    // the same params.
    return c + QStringLiteral(" OR ") +
           EmpiezaPorBusqueda(d, QStringLiteral("mas.MatRef"), texto, params,
                              QStringLiteral("matref"));
}

// The policy number begins with the text, on the index of its fold.
QString condicionPoliza(const QString &texto, db::Params &params)
{
    // The search goes to pol.Poliza, the number in the joined policy; mas.Poliza holds only the
    // key used for that join.
    return QStringLiteral("WHERE ") + EmpiezaPorBusqueda(DApp->Base().dialect(),
                                                         QStringLiteral("pol.Poliza"), texto,
                                                         params, QStringLiteral("inicio"));
}

// Builds a word search over a single field. The field must carry an alias known to
// ConsultaSiniestroLista, as mas.Riesgo or cli.Cliente do, since the condition is used with that
// statement.
CondicionLista palabras(const QString &campo)
{
    PalabrasLista p;
    p.tabla = QStringLiteral("Siniestr");
    p.grupos = {campo};
    return CondicionPalabrasLista(p);
}

// Reads one whole-number field of a claim by its code. The actions below receive just a code, so
// they look up the holder or the policy when they are clicked.
int campoDelSiniestro(int siniestro, const char *campo)
{
    return LeeEntero(QStringLiteral("Siniestr"), QStringLiteral("Codigo"), siniestro,
                     QString::fromLatin1(campo));
}

// Gestión cliente and Póliza right after Enviar, before the filter's actions.
void completa(TFormVenLista &l)
{
    // The last argument names the action to follow: this one goes after Enviar, and Póliza goes
    // after this one. That is why the returned pointer is kept.
    auto *cliente = l.AgregaAccion(
        QStringLiteral("Gestión c&liente"), QStringLiteral("ActionGestionCliente"),
        QStringLiteral("Abrir gestión cliente"),
        [](int codigo) { AbreGestionCliente(campoDelSiniestro(codigo, "Tomador")); }, {},
        l.ActionEnviar);
    // The action is created in any case and only hidden without the permission, so Póliza still
    // has its neighbour to be placed after.
    cliente->setVisible(TienePermiso(59, 0));
    auto *poliza = l.AgregaAccion(
        QStringLiteral("&Póliza"), QStringLiteral("ActionPoliza"), QStringLiteral("Abrir póliza"),
        [](int codigo) { AbrePolizaModal(campoDelSiniestro(codigo, "Poliza")); }, {}, cliente);
    poliza->setVisible(TienePermiso(22, 0));
}

} // namespace

// Conditions are written against the aliases used here: mas, pol, cia, cli, cla and ram. The outer
// joins keep a claim in the list when it has no policy, insurer, holder, cause or product. A Sit
// other than A or C, or a null one, gives an empty EstadoNombre.
QString ConsultaSiniestroLista()
{
    // The claim fields a saved filter may name are read too.
    return QStringLiteral(
        "SELECT mas.Codigo, mas.Tipo, mas.Compania, mas.Poliza, mas.Tomador, mas.MatRef, "
        "mas.Riesgo, mas.FecSin, mas.Direccion, mas.FecAlta, mas.FecBaja, mas.SinCia, mas.Clave, "
        "mas.Conductor, mas.NifCond, mas.TlfCOnd, mas.Sit, mas.FechaHoraAgenda, mas.SubAgente, "
        "mas.Proveedor, mas.Ramo, mas.Via, mas.Postal, mas.Poblacion, mas.Provincia, "
        "mas.Taller, mas.Perito, mas.Lesion, mas.FecTal, mas.FecPer, "
        "CASE mas.Sit WHEN 'A' THEN 'Abierto' WHEN 'C' THEN 'Cerrado' ELSE '' END AS "
        "EstadoNombre, cia.Compania AS CompaniaNombre, pol.Poliza AS PolizaCia, "
        "cli.Cliente AS TomadorNombre, cla.Clave AS ClaveNombre, ram.Ramo AS ProductoNombre\n"
        "FROM Siniestr mas\n"
        "LEFT OUTER JOIN Poliza pol ON pol.Codigo = mas.Poliza\n"
        "LEFT OUTER JOIN Compania cia ON cia.Codigo = mas.Compania\n"
        "LEFT OUTER JOIN Cliente cli ON cli.Codigo = mas.Tomador\n"
        "LEFT OUTER JOIN SinCla cla ON cla.Codigo = mas.Clave\n"
        "LEFT OUTER JOIN Ramo ram ON ram.Codigo = mas.Ramo");
}

// The declaration is built on the first call and then shared by reference, so statement, reports
// and modes are put together once for the whole run.
const DeclaracionLista &DeclaracionSiniestroLista()
{
    static const DeclaracionLista d = [] {
        DeclaracionLista d;
        d.nombre = QStringLiteral("FormSiniestroLista");
        d.titulo = QStringLiteral("Siniestros");
        d.tabla = QStringLiteral("Siniestr");
        d.enviar = true;
        // The claim goes in with its holder, without the policy.
        d.correspondencia = [](const db::Dataset &f) {
            return CorrespondenciaDeFila(f, "Tomador", nullptr, nullptr, "Codigo");
        };
        d.pluralCorrespondencia = QStringLiteral("siniestros");
        d.accesoDirecto = QStringLiteral("Acceso directo siniestros");
        d.consulta = ConsultaSiniestroLista();
        d.orden = QStringLiteral("mas.SinCia");
        d.area = 48;
        const Qt::Alignment derecha = Qt::AlignRight | Qt::AlignVCenter;
        // Names must match columns or aliases of ConsultaSiniestroLista. Where the claim stores a
        // key, the column shows the joined name instead: CompaniaNombre for Compania, PolizaCia
        // for Poliza.
        d.columnas = {{QStringLiteral("Codigo"), QStringLiteral("Nº siniestro"), 80, derecha},
                      {QStringLiteral("FecSin"), QStringLiteral("F. siniestro"), 80},
                      {QStringLiteral("FecAlta"), QStringLiteral("F. apertura"), 80},
                      {QStringLiteral("FecBaja"), QStringLiteral("F. cierre"), 80},
                      {QStringLiteral("EstadoNombre"), QStringLiteral("Estado"), 70},
                      {QStringLiteral("SinCia"), QStringLiteral("Nº siniestro cía"), 110},
                      {QStringLiteral("PolizaCia"), QStringLiteral("Nº póliza cía"), 110},
                      {QStringLiteral("ClaveNombre"), QStringLiteral("Clave"), 120},
                      {QStringLiteral("TomadorNombre"), QStringLiteral("Tomador"), 180},
                      {QStringLiteral("Riesgo"), QStringLiteral("Riesgo asegurado"), 160},
                      {QStringLiteral("MatRef"), QStringLiteral("Mat/Ref"), 90},
                      {QStringLiteral("Direccion"), QStringLiteral("Dirección siniestro"), 160},
                      {QStringLiteral("CompaniaNombre"), QStringLiteral("Compañía"), 150},
                      {QStringLiteral("ProductoNombre"), QStringLiteral("Producto"), 120},
                      {QStringLiteral("FechaHoraAgenda"), QStringLiteral("F. última agenda"), 110}};
        d.modos = {
            ModoConsulta(QStringLiteral("(Todos)"), {}),
            modoContrario(QStringLiteral("Contrario / Conductor (Apellidos, nombre)"),
                          QStringLiteral("Conductor")),
            modoContrario(QStringLiteral("Contrario / Matrícula o referencia"),
                          QStringLiteral("MatRef")),
            modoContrario(QStringLiteral("Contrario / Nº póliza compañía"),
                          QStringLiteral("Poliza")),
            modoContrario(QStringLiteral("Contrario / Nº siniestro compañía"),
                          QStringLiteral("SinCia")),
            modoContrario(QStringLiteral("Contrario / Riesgo asegurado"), QStringLiteral("Riesgo")),
            modoContrario(QStringLiteral("Contrario / Tomador (Apellidos, nombre)"),
                          QStringLiteral("Tomador")),
            ModoConsulta(QStringLiteral("Dirección siniestro"),
                         palabras(QStringLiteral("mas.Direccion"))),
            ModoConsulta(
                QStringLiteral("Estado (Abierto o Cerrado)"),
                CondicionLetraLista(QStringLiteral("UPPER(mas.Sit)"), QStringLiteral("="))),
            ModoConsulta(QStringLiteral("Fecha apertura"),
                         CondicionFechaLista(QStringLiteral("mas.FecAlta"))),
            ModoConsulta(QStringLiteral("Fecha cierre"),
                         CondicionFechaLista(QStringLiteral("mas.FecBaja"))),
            ModoConsulta(QStringLiteral("Fecha siniestro"),
                         CondicionFechaLista(QStringLiteral("mas.FecSin"))),
            ModoConsulta(QStringLiteral("Nº póliza cía"), &condicionPoliza),
            ModoConsulta(QStringLiteral("Nº siniestro cía/Nº siniestro/Mat. Ref."),
                         &condicionNumero, true),
            ModoConsulta(QStringLiteral("Riesgo"), palabras(QStringLiteral("mas.Riesgo"))),
            ModoConsulta(QStringLiteral("Tomador"), palabras(QStringLiteral("cli.Cliente")))};
        d.nuevo = [] { NuevoSiniestro(0); };
        // The code must be a claim's, which is why the opposing party modes set claveAbrir.
        d.abre = [](int codigo) { AbreSiniestroVentana(codigo); };
        d.informes = InformesSiniestro();
        // The owner becomes the dialog's Qt parent, so the dialog is destroyed with it at the
        // latest.
        d.opciones = [](QWidget *owner) -> QDialog * {
            return new TFormSiniestroImprimirOpcion(owner);
        };
        d.ayuda = QStringLiteral("siniestros");
        d.pista = QStringLiteral(
            "Seleccione un siniestro y haga doble clic o pulse 'Intro' para Abrir siniestro.");
        d.noEncontrado = kNoEncontrado;
        // The hints carry no key, only their place: new, open, print, send, close, help, refresh.
        // Keep this order when changing one.
        d.pistas = {QStringLiteral("Alta nuevo siniestro"),
                    QStringLiteral("Abrir siniestro"),
                    QStringLiteral("Imprimir siniestro/s"),
                    QStringLiteral("Enviar documento combinado con siniestro/s"),
                    QStringLiteral("Cerrar ventana siniestros"),
                    QStringLiteral("Ayuda siniestros"),
                    QStringLiteral("Actualizar información siniestros")};
        d.completa = &completa;
        // The filter is written for the alias mas; renaming the main table's alias in the
        // statement means changing it here as well.
        d.filtro = [] { return SeleccionaFiltroSiniestro(QStringLiteral("mas")); };
        d.noEncontradoFiltro = QStringLiteral("No se han encontrado siniestros.");
        return d;
    }();
    return d;
}

namespace {
// Registration happens while the program's static objects are being built. The function is handed
// over, not its result, so the declaration need not exist yet.
RegistroLista regSiniestroLista("ActionSiniestroLista", DeclaracionSiniestroLista);
}
