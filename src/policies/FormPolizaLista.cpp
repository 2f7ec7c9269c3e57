/*
 * Builds the policy list: its SQL, columns, search modes, reports and row actions, gathered in one
 * declaration that the generic list window is opened with. Searching works through modes, each
 * pairing a title with a condition builder; the insured-person modes also replace the statement
 * and the columns. The statement comes in two forms with the same output columns, so the grid and
 * the calculated columns read either. Extra buttons are added by a hook according to the user's
 * permissions. One guarded pointer holds the open window, and both openers go through it.
 */
#include "policies/FormPolizaLista.h"

#include "claims/FormDlgPolLisSiniestro.h"
#include "clients/FormVenCliGestion.h"
#include "core/Acciones.h"
#include "core/Anfitrion.h"
#include "core/Busqueda.h"
#include "core/DApp.h"
#include "core/Dominio.h"
#include "core/Permisos.h"
#include "platform/db/Dataset.h"
#include "platform/db/Dialect.h"
#include "platform/ui/Action.h"
#include "platform/ui/DBGrid.h"
#include "policies/FormPolFiltro.h"
#include "policies/FormPoliza.h"
#include "policies/QRPol.h"
#include "receipts/FormDlgPolLisRecibo.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>

namespace {

// A QPointer goes back to null by itself when the window is destroyed, so this never dangles after
// the list is closed.
QPointer<TFormVenLista> FormPolizaLista;

// Kept as UTF-8 bytes because of the º signs, so it has to be read back with fromUtf8; fromLatin1
// would garble the title.
const char *const kPorNumero = "Nº póliza+certificado/Nº contrato";

// The policy number as typed, a certificate after "+", and the internal code when the text
// is a whole number. The number is compared on the index of its fold.
QString CondicionNumero(const QString &texto, db::Params &params)
{
    // The search helpers write their SQL for the dialect of the open database, so it is passed to
    // each of them.
    const db::Dialect d = DApp->Base().dialect();
    QString w = QStringLiteral("WHERE (");
    const int mas = texto.indexOf(QLatin1Char('+'));
    // The first "+" splits the text: "1500+2" gives the number "1500", which must match whole, and
    // the certificate prefix "2". Any later "+" stays in the certificate part.
    if (mas >= 0) {
        w += IgualBusqueda(d, QStringLiteral("mas.Poliza"), texto.left(mas), params,
                           QStringLiteral("numero")) +
             QStringLiteral(" AND ") +
             EmpiezaPorBusqueda(d, QStringLiteral("mas.Certificado"), texto.mid(mas + 1), params,
                                QStringLiteral("cert"));
    } else {
        // Without a "+" the number is matched as a prefix, so "150" also finds policy "1500".
        w += EmpiezaPorBusqueda(d, QStringLiteral("mas.Poliza"), texto, params,
                                QStringLiteral("numero"));
    }
    w += QLatin1Char(')');
    bool ok = false;
    // toInt fails on "1500+2", on letters and on numbers too large for an int, and the internal
    // code is then left out. "1500" passes, so it finds policies numbered 1500... as well as the
    // one whose Codigo is 1500. Zero is skipped because it stands for a policy not yet saved. Only
    // this test trims the text; the number above is searched as typed.
    const int codigo = texto.trimmed().toInt(&ok);
    if (ok && codigo != 0) {
        w += QStringLiteral(" OR mas.Codigo = :codigo");
        params.append({QStringLiteral("codigo"), codigo});
    }
    return w;
}

// Reads a field of the current row as text. A field the statement does not return gives an empty
// string instead of a null access, so the calculated columns can call this without checking.
QString texto(const db::Dataset &ds, const char *campo)
{
    const db::Field *f = ds.FindField(QString::fromLatin1(campo));
    return f ? f->AsString() : QString();
}

// The insured persons of the policies, with their policy's numbers and names.
ModoLista ModoAsegurado(const QString &titulo, const QString &campo)
{
    // The condition is written on "mas", which in this mode is the insured-person table PolAse and
    // not Poliza as in the other modes.
    ModoLista m = ModoConsulta(titulo, CondicionPrefijoLista(campo, false));
    // The policy is joined first because the other joins take their keys from it. As they are
    // outer joins, an insured person whose policy is not found is still listed, with those names
    // blank. Tomador is selected although it has no column here: the client management action
    // reads it from the row.
    m.consulta = QStringLiteral(
        "SELECT mas.Codigo, mas.FecAlta, mas.Asegurado, mas.Nif, mas.Poliza, pol.Poliza AS "
        "PolizaCia, pol.Tomador, cli.Cliente AS TomadorNombre, pat.Patrimonio AS Riesgo, "
        "cia.Compania AS CompaniaNombre, prd.Ramo AS ProductoNombre\n"
        "FROM PolAse mas\n"
        "LEFT OUTER JOIN Poliza pol ON pol.Codigo = mas.Poliza\n"
        "LEFT OUTER JOIN Cliente cli ON cli.Codigo = pol.Tomador\n"
        "LEFT OUTER JOIN Patrimo pat ON pat.IDPatrimonio = pol.IDPatrimonio\n"
        "LEFT OUTER JOIN Compania cia ON cia.Codigo = pol.Compania\n"
        "LEFT OUTER JOIN Ramo prd ON prd.Codigo = pol.Ramo");
    m.orden = QStringLiteral("mas.Asegurado");
    // Codigo is the insured person's own row here. The policy's code is in mas.Poliza, the value
    // the join matches with pol.Codigo, so that is the key to open with; PolizaCia is the policy
    // number people read.
    m.claveAbrir = QStringLiteral("Poliza");
    m.columnas = {{QStringLiteral("FecAlta"), QStringLiteral("F. Alta"), 80},
                  {QStringLiteral("Asegurado"), QStringLiteral("Asegurado"), 220},
                  {QStringLiteral("Nif"), QStringLiteral("Nif"), 80},
                  {QStringLiteral("Poliza"), QStringLiteral("Nº contrato"), 80},
                  {QStringLiteral("PolizaCia"), QStringLiteral("Nº póliza"), 120},
                  {QStringLiteral("TomadorNombre"), QStringLiteral("Tomador"), 200},
                  {QStringLiteral("Riesgo"), QStringLiteral("Riesgo asegurado"), 200},
                  {QStringLiteral("CompaniaNombre"), QStringLiteral("Compañía"), 160},
                  {QStringLiteral("ProductoNombre"), QStringLiteral("Producto"), 160}};
    return m;
}

// The list's statement. The holder's name and the insured object are searched, so they are
// always joined; the other names are only shown: `porFila` looks each up for the row read
// (planned in a fraction of the time of a join of eight tables), otherwise they are joined, as
// a sort by one of them needs.
QString ConsultaPolizas(bool porFila)
{
    // One name to show: the table and its alias, the field shown, the expression matched with the
    // table's Codigo, and the output name the columns use.
    struct Nombre
    {
        const char *alias, *tabla, *campo, *clave, *como;
        bool buscado = false; // joined in both forms
    };
    // Order matters in the joined form: the "cli" entry also brings in Patrimo as "pat", and "prt"
    // takes its key from pat, so it must come later. Only one entry may be marked as searched, or
    // pat would be joined twice.
    static const Nombre nombres[] = {
        {"cia", "Compania", "Compania", "mas.Compania", "CompaniaNombre"},
        {"cli", "Cliente", "Cliente", "mas.Tomador", "TomadorNombre", true},
        {"prd", "Ramo", "Ramo", "mas.Ramo", "ProductoNombre"},
        {"prt", "Cliente", "Cliente", "pat.IDPropietario", "PropietarioNombre"},
        {"hab", "Cliente", "Cliente", "mas.ConHab", "ConductorHabitual"},
        {"oca", "Cliente", "Cliente", "mas.ConOca", "ConductorOcasional"}};
    // Certificado, Clase and Sit are selected raw because the calculated columns are made from
    // them, and Tomador because the client management action needs the code, not the name.
    QString campos = QStringLiteral(
        "select mas.Codigo, mas.Clase, mas.Compania, mas.Poliza, mas.Certificado, mas.Tomador, "
        "pat.MatRef, pat.Patrimonio, mas.FecAlta, pat.Direccion, mas.FecBaja, mas.Sit");
    QString tablas = QStringLiteral("\nfrom poliza mas");
    for (const Nombre &n : nombres) {
        const QString alias = QString::fromLatin1(n.alias), tabla = QString::fromLatin1(n.tabla),
                      campo = alias + QLatin1Char('.') + QString::fromLatin1(n.campo),
                      clave = QString::fromLatin1(n.clave), como = QString::fromLatin1(n.como);
        // With porFila false every name is joined; with true only the holder is, since its name is
        // searched.
        if (n.buscado || !porFila) {
            campos += QStringLiteral(", %1 as %2").arg(campo, como);
            tablas += QStringLiteral("\nleft outer join %1 %2 on %2.Codigo = %3")
                          .arg(tabla, alias, clave);
            // The insured object, searched too, where the joins were always written (SQLite
            // plans in the order written).
            if (n.buscado)
                tablas += QStringLiteral("\nleft outer join Patrimo pat on pat.IDPatrimonio = "
                                         "mas.IDPatrimonio");
        } else {
            // For the insurer this gives "(select cia.Compania from Compania cia where cia.Codigo
            // = mas.Compania) as CompaniaNombre". When nothing matches the value is null, the same
            // as the outer join would give.
            campos += QStringLiteral(", (select %1 from %2 %3 where %3.Codigo = %4) as %5")
                          .arg(campo, tabla, alias, clave, como);
        }
    }
    return campos + tablas;
}

// Gestión cliente has its button; Recibos and Siniestros are among the shortcuts.
void completa(TFormVenLista &w)
{
    const QString pie = QStringLiteral("\nClic derecho con ratón para más opciones.");
    // Stays null when the user lacks the permission; the actions added below then fall back to
    // ActionEnviar as their reference action.
    ui::Action *gestion = nullptr;
    if (TienePermiso(59, 0))
        gestion = w.AgregaAccion(
            QStringLiteral("Gestión c&liente"), QStringLiteral("ActionGestionCliente"),
            QStringLiteral("Gestión cliente"),
            [&w](int) {
                // The code passed in is ignored: the client comes from the row's Tomador, which
                // both the policy and the insured statements return. A row without a holder reads
                // as 0 and nothing opens.
                if (const int t = w.valorActual(QStringLiteral("Tomador")).toInt(); t != 0)
                    AbreGestionCliente(t);
            },
            {}, w.ActionEnviar);
    ui::Action *recibos = nullptr;
    if (TienePermiso(35, 0))
        recibos = w.AgregaAccion(
            QStringLiteral("Recibos"), QStringLiteral("ActionRecibos"),
            QStringLiteral("Recibos de la póliza"),
            [](int poliza) { MuestraRecibosPoliza(poliza); }, {},
            gestion ? gestion : w.ActionEnviar, true, false);
    // The reference action is the last one really added: Recibos, else Gestión cliente, else
    // ActionEnviar.
    if (TienePermiso(48, 0))
        w.AgregaAccion(
            QStringLiteral("Siniestros"), QStringLiteral("ActionSiniestros"),
            QStringLiteral("Siniestros de la póliza"),
            [](int poliza) { MuestraSiniestrosPoliza(poliza); }, {},
            recibos ? recibos : (gestion ? gestion : w.ActionEnviar), true, false);
    // The insured views have a hint of their own.
    QObject::connect(w.ComboBoxBus, &QComboBox::activated, &w, [&w, pie] {
        w.DBAdvGridMas->setToolTip(
            (w.VistaSecundaria()
                 ? QStringLiteral("Seleccione un asegurado y haga doble clic o pulse 'Intro' "
                                  "para Abrir póliza.")
                 : QStringLiteral("Seleccione una póliza y haga doble clic o pulse 'Intro' para "
                                  "Abrir póliza.")) +
            pie);
    });
}

} // namespace

// The declaration is built on the first call and kept for the whole run, so the reference returned
// stays valid and later calls cost nothing.
const DeclaracionLista &DeclaracionPolizaLista()
{
    static const DeclaracionLista d = [] {
        DeclaracionLista d;
        d.nombre = QStringLiteral("FormPolizaLista");
        d.titulo = QStringLiteral("Pólizas");
        d.tabla = QStringLiteral("Poliza");
        d.enviar = true;
        d.correspondencia = [](const db::Dataset &f) {
            return CorrespondenciaDeFila(f, "Tomador", "Codigo", nullptr, nullptr);
        };
        d.pluralCorrespondencia = QString::fromUtf8("pólizas");
        // The two forms must keep the same output names and the aliases mas, cli and pat, because
        // the columns, the sort order and the search conditions refer to them.
        d.consulta = ConsultaPolizas(false);
        d.consultaPagina = ConsultaPolizas(true);
        d.orden = QStringLiteral("mas.Poliza");
        d.area = 22;
        d.entidad = QStringLiteral("Poliza");
        // A policy started from the list has no client behind it, so the holder is passed as 0.
        d.nuevo = [] { NuevaPoliza(0); };
        d.abre = [](int codigo) { AbrePoliza(codigo); };
        d.columnas = {{QStringLiteral("Codigo"), QStringLiteral("Nº contrato"), 85},
                      {QStringLiteral("PolizaCertificado"), QStringLiteral("Nº póliza"), 130},
                      {QStringLiteral("ClaseNombre"), QStringLiteral("Clase"), 80},
                      {QStringLiteral("SitNombre"), QStringLiteral("Situación"), 80},
                      {QStringLiteral("FecAlta"), QStringLiteral("F. Alta"), 80},
                      {QStringLiteral("FecBaja"), QStringLiteral("F. Baja"), 80},
                      {QStringLiteral("CompaniaNombre"), QStringLiteral("Compañía"), 150},
                      {QStringLiteral("ProductoNombre"), QStringLiteral("Producto"), 150},
                      {QStringLiteral("TomadorNombre"), QStringLiteral("Tomador"), 200},
                      {QStringLiteral("MatRef"), QStringLiteral("Matr./Ref."), 90},
                      {QStringLiteral("Patrimonio"), QStringLiteral("Riesgo asegurado"), 200},
                      {QStringLiteral("Direccion"), QStringLiteral("Dirección riesgo"), 180},
                      {QStringLiteral("PropietarioNombre"), QStringLiteral("Propietario"), 180},
                      {QStringLiteral("Conductores"), QStringLiteral("Conductores"), 220}};
        // These columns are not in the statement; each is worked out from the row by its function.
        d.nombres = {{QStringLiteral("PolizaCertificado"),
                      QStringLiteral("Poliza"),
                      30,
                      {},
                      {},
                      {},
                      {},
                      [](const db::Dataset &ds) {
                          // Number "1500" with certificate "2" shows as "1500+2", the same form
                          // the number search accepts; without a certificate the "+" is dropped.
                          const QString cert = texto(ds, "Certificado");
                          return texto(ds, "Poliza") +
                                 (cert.isEmpty() ? QString() : QLatin1Char('+') + cert);
                      }},
                     {QStringLiteral("ClaseNombre"),
                      QStringLiteral("Clase"),
                      16,
                      {},
                      {},
                      {},
                      {},
                      [](const db::Dataset &ds) {
                          // A class outside this table shows as blank, since value() returns an
                          // empty string for an unknown key.
                          static const QHash<QString, QString> t{
                              {"I", "Individual"}, {"C", "Colectiva"}, {"A", "Certificado"}};
                          return t.value(texto(ds, "Clase"));
                      }},
                     {QStringLiteral("SitNombre"),
                      QStringLiteral("Sit"),
                      16,
                      {},
                      {},
                      {},
                      {},
                      [](const db::Dataset &ds) {
                          static const QHash<QString, QString> t{{"P", "Propuesta"},
                                                                 {"V", "Vigente"},
                                                                 {"S", "Suspendida"},
                                                                 {"A", "Anulada"}};
                          return t.value(texto(ds, "Sit"));
                      }},
                     {QStringLiteral("Conductores"),
                      QStringLiteral("ConductorHabitual"),
                      155,
                      {},
                      {},
                      {},
                      {},
                      [](const db::Dataset &ds) {
                          const QString oca = texto(ds, "ConductorOcasional");
                          return texto(ds, "ConductorHabitual") +
                                 (oca.isEmpty() ? QString() : QLatin1Char(' ') + oca);
                      }}};
        // Each condition may use only aliases its mode's statement defines: pat and cli exist in
        // the policy statement, not as search targets of the insured modes, whose conditions stay
        // on mas.
        d.modos = {ModoConsulta(QStringLiteral("(Todos)"), {}),
                   ModoAsegurado(QStringLiteral("Asegurado / Apellidos, nombre"),
                                 QStringLiteral("mas.Asegurado")),
                   ModoAsegurado(QStringLiteral("Asegurado / Nif"), QStringLiteral("mas.Nif")),
                   ModoConsulta(QStringLiteral("Dirección riesgo asegurado"),
                                CondicionPalabrasCampo(QStringLiteral("pat.Direccion"))),
                   ModoConsulta(
                       QStringLiteral("Estado (Propuesta, Vigente o Anulada)"),
                       CondicionLetraLista(QStringLiteral("UPPER(mas.Sit)"), QStringLiteral("="))),
                   ModoConsulta(QStringLiteral("Fecha alta"),
                                CondicionFechaLista(QStringLiteral("mas.FecAlta"))),
                   ModoConsulta(QStringLiteral("Fecha baja"),
                                CondicionFechaLista(QStringLiteral("mas.FecBaja"))),
                   ModoConsulta(QStringLiteral("Matrícula/Referencia"),
                                CondicionPrefijoLista(QStringLiteral("pat.MatRef"), true)),
                   ModoConsulta(QString::fromUtf8(kPorNumero), CondicionNumero, true),
                   ModoConsulta(QStringLiteral("Riesgo asegurado"),
                                CondicionPalabrasCampo(QStringLiteral("pat.Patrimonio"))),
                   ModoConsulta(QStringLiteral("Tomador"),
                                CondicionPalabrasCampo(QStringLiteral("cli.Cliente")))};
        d.informes = {report::reportClass<TQRPolFic>(QStringLiteral("TQRPolFic")),
                      report::reportClass<TQRPolLis>(QStringLiteral("TQRPolLis"))};
        d.opciones = [](QWidget *owner) -> QDialog * {
            return new TFormPolizaImprimirOpcion(owner);
        };
        d.ayuda = QStringLiteral("polizas");
        d.pista = QStringLiteral(
            "Seleccione una póliza y haga doble clic o pulse 'Intro' para Abrir póliza.");
        d.noEncontrado =
            QStringLiteral("No se han encontrado pólizas para el argumento especificado.");
        d.noEncontradoFiltro = QStringLiteral("No se han encontrado pólizas.");
        d.pistas = PistasLista(QStringLiteral("póliza"), QStringLiteral("pólizas"),
                               QStringLiteral("pólizas"), false);
        d.completa = completa;
        // The prefix has to be the alias that ConsultaPolizas gives to the policy table.
        d.filtro = [] { return SeleccionaFiltroPoliza(QStringLiteral("mas")); };
        d.accesoDirecto = QStringLiteral("Acceso directo pólizas");
        return d;
    }();
    return d;
}

// Returns whatever the guarded pointer holds after opening, which can be null, so callers check it
// before use.
TFormVenLista *AbrePolizaLista()
{
    AbreLista(FormPolizaLista, DeclaracionPolizaLista());
    return FormPolizaLista;
}

TFormVenLista *BuscaPolizasMatRef(const QString &matRef)
{
    TFormVenLista *w = AbrePolizaLista();
    if (!w)
        return nullptr;
    // This text is the title of one of the modes declared above, so both must change together.
    // Mode and text are set before Busca, which then searches by registration or reference.
    w->CambiaModo(QStringLiteral("Matrícula/Referencia"));
    w->EditBus->setText(matRef);
    w->Busca();
    return w;
}

namespace {
// The action and the declaration are registered under the same name; renaming one means renaming
// the other.
const RegistroAccion regLista("ActionPolizaLista", [](TAnfitrion &) { AbrePolizaLista(); });
const RegistroDeclaracionLista regDeclaracion("ActionPolizaLista", DeclaracionPolizaLista);
} // namespace
