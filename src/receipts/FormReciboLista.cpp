/*
 * Supplies the receipts list: one shared declaration holds its query, columns, computed texts,
 * search modes and openers, and a completion hook adds row actions to the window built from it.
 * Static registration objects connect the list to the program's actions, and connect five actions
 * of the receipt window to the parts that serve them. When a row action runs, it either takes the
 * receipt code it is handed or reads other fields of the current row, so the query must go on
 * selecting columns that no grid column shows. The search conditions and the filter also depend on
 * the table aliases of that query.
 */
#include "receipts/FormReciboLista.h"

#include "claims/FormDlgPolLisSiniestro.h"
#include "clients/FormVenCliGestion.h"
#include "core/Acciones.h"
#include "core/Anfitrion.h"
#include "core/Permisos.h"
#include "platform/db/Dataset.h"
#include "platform/db/Dialect.h"
#include "platform/db/Table.h"
#include "platform/ui/Action.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "policies/FormPoliza.h"
#include "receipts/FiltroRecibo.h"
#include "receipts/FormCobAnuComision.h"
#include "receipts/FormEmiRecibo.h"
#include "receipts/FormRecibo.h"
#include "receipts/QRRec.h"
#include "settlements/FormProLiquidacion.h"
#include "settlements/FormSubLiquidacion.h"
#include "ui/FormInformeCriterios.h"

#include <QMenu>
#include <QPointer>
#include <QToolBar>

namespace {

// The receipt window's actions that open other parts of the program on its receipt.
int campoRecibo(TFormRecibo &f, const char *campo)
{
    return f.Mas->FieldByName(QString::fromLatin1(campo)).AsInteger();
}
// These constants are never read; constructing them at program start is what registers the
// service. The name must equal that of the window's action, which otherwise stays hidden.
const RegistroServicioRecibo regGestion("ActionGestionCliente", [](TFormRecibo &f) {
    // A receipt whose Tomador is zero or null has no client to show, so nothing opens.
    if (const int t = campoRecibo(f, "Tomador"); t != 0)
        AbreGestionClienteModal(t);
});
const RegistroServicioRecibo regSiniestros("ActionSiniestros", [](TFormRecibo &f) {
    MuestraSiniestrosPoliza(campoRecibo(f, "Poliza"));
});
const RegistroServicioRecibo regCobAnu("ActionCobAnuComision", [](TFormRecibo &f) {
    // The service takes receipt codes as text, hence the conversion of a single number.
    CobAnuComisionRecibo(QString::number(campoRecibo(f, "Codigo")));
});
const RegistroServicioRecibo regCorrespondencia("ActionCorrespondencia", [](TFormRecibo &f) {
    IncluyeEnCorrespondencia(campoRecibo(f, "Tomador"), campoRecibo(f, "Poliza"),
                             campoRecibo(f, "Codigo"), 0);
});
const RegistroServicioRecibo regEmite("ActionEmiteRecibo", [](TFormRecibo &f) {
    EmiteRecibos(campoRecibo(f, "Codigo"));
});

} // namespace

namespace {

// A QPointer turns null by itself when the window is destroyed, so a closed list never leaves a
// dangling pointer here.
QPointer<TFormVenLista> FormReciboLista;

// The insurer's receipt number from its beginning, and the receipt's own number when the text
// is a whole number.
QString CondicionNumero(const QString &texto, db::Params &params)
{
    // The typed text is put in upper case below because the column is compared through UPPER; both
    // sides have to change together.
    QString w = QStringLiteral("WHERE ") +
                db::sql::like(QStringLiteral("UPPER(mas.RecCia)"), QStringLiteral("numero"));
    params.append({QStringLiteral("numero"), db::sql::likePrefix(texto.toUpper())});
    bool ok = false;
    // Typing 1234 looks for insurer numbers beginning with 1234 or the receipt with code 1234.
    // Typing 12A, or a number too large for an int, leaves ok false and only the prefix search
    // remains. Spaces around the text are dropped for the code but kept for the prefix.
    const int codigo = texto.trimmed().toInt(&ok);
    if (ok && codigo != 0) {
        w += QStringLiteral(" OR mas.Codigo = :codigo");
        // Appended only together with its placeholder, so the parameters always match the text of
        // the condition.
        params.append({QStringLiteral("codigo"), codigo});
    }
    return w;
}

// Looks the field up with FindField and tests the result, so a data set without that column gives
// an empty text.
QString texto(const db::Dataset &ds, const char *campo)
{
    const db::Field *f = ds.FindField(QString::fromLatin1(campo));
    return f ? f->AsString() : QString();
}

// The numeric counterpart of texto: a missing column counts as 0, which the callers read as no
// code or flag not set.
int entero(const db::Dataset &ds, const char *campo)
{
    const db::Field *f = ds.FindField(QString::fromLatin1(campo));
    return f ? f->AsInteger() : 0;
}

// The field of the current row, 0 when the list shows none.
int delActual(const TFormVenLista &w, const char *campo)
{
    return w.valorActual(QString::fromLatin1(campo)).toInt();
}

// Runs on a list window to add the actions that lead from its current row to other parts. The
// callbacks keep a reference to the window and read the row when they run, not when they are
// added, so they follow the selection.
void completa(TFormVenLista &w)
{
    // Holds the last action added and is passed to the next AgregaAccion call, starting from the
    // send action. An action left out for lack of permission does not touch it, so the chain goes
    // on from the previous one.
    ui::Action *ultima = w.ActionEnviar;
    // Gestión cliente and Póliza have their buttons; the others are among the shortcuts.
    auto agrega = [&](int area, const QString &texto, const char *nombre, const QString &pista,
                      std::function<void(int)> f, bool enBarra = true) {
        // The permission is checked while the window is being completed: without it the action is
        // not created at all, rather than shown disabled.
        if (TienePermiso(area, 0))
            ultima = w.AgregaAccion(texto, QString::fromLatin1(nombre), pista, std::move(f), {},
                                    ultima, false, enBarra);
    };
    agrega(59, QStringLiteral("Gestión c&liente"), "ActionGestionCliente",
           QStringLiteral("Abrir gestión cliente"), [&w](int) {
               // The int argument is the receipt's code, which is of no use here; the client's
               // code has to come from the row.
               if (const int t = delActual(w, "Tomador"); t != 0)
                   AbreGestionCliente(t);
           });
    agrega(22, QStringLiteral("&Póliza"), "ActionPoliza", QStringLiteral("Abrir póliza"),
           [&w](int) {
               // The action was added only with this permission, so this second check covers the
               // moment of use, in case the answer has changed since the window was built.
               if (!TienePermiso(22, 0)) {
                   ui::error(QStringLiteral("No autorizado a realizar esta operación"), &w);
                   return;
               }
               if (const int p = delActual(w, "Poliza"); p != 0)
                   AbrePoliza(p);
           });
    agrega(
        48, QStringLiteral("Siniestros"), "ActionSiniestro", QString(),
        [&w](int) {
            if (const int p = delActual(w, "Poliza"); p != 0)
                MuestraSiniestrosPoliza(p);
        },
        false);
    agrega(
        39, QStringLiteral("Abrir en Cobros, anulaciones y comisiones"), "ActionCobro", QString(),
        [](int recibo) { CobAnuComisionRecibo(QString::number(recibo)); }, false);
    agrega(
        71, QStringLiteral("Abrir para emitir recibo"), "ActionEmiteRecibo", QString(),
        [](int recibo) { EmiteRecibos(recibo); }, false);
    // The settlement that holds the receipt: its provider's when it has one, else its
    // insurer's; the sub-agent's or the collector's by the situation of that party's side.
    QList<ui::Action *> liquidaciones;
    // Works like agrega, but also collects each action created so that they can be moved to the
    // sub-menu further down. The text is read as UTF-8 because it carries accented letters; the
    // object names are plain ASCII.
    auto liquidacion = [&](int area, const char *texto, const char *nombre,
                           std::function<void(int)> f) {
        if (!TienePermiso(area, 0))
            return;
        ultima = w.AgregaAccion(QString::fromUtf8(texto), QString::fromLatin1(nombre), QString(),
                                std::move(f), {}, ultima, false, false);
        liquidaciones << ultima;
    };
    // Callbacks must capture this helper by value: it is a local that ends with completa, while
    // the window it refers to is still there when an action runs.
    auto actual = [&w](const char *campo) { return w.valorActual(QString::fromLatin1(campo)); };
    liquidacion(124, "Compañía o Proveedor", "ActionLiqCompania", [actual](int recibo) {
        if (actual("Proveedor").toInt() != 0)
            AbreLiqProveedorRecibo(recibo, actual("SitA").toString());
        else
            AbreLiqCompaniaRecibo(recibo, actual("SitA").toString());
    });
    liquidacion(125, "Subagente", "ActionLiqSubagente", [actual](int recibo) {
        AbreLiqSubagenteRecibo(recibo, actual("Subagente").toInt(), actual("SitS").toString());
    });
    // Collectors are rows of the same subagent table, as the cob join of the query shows, so the
    // sub-agent's opener serves them too, given the Cobrador code and the SitC situation.
    liquidacion(125, "Cobrador", "ActionLiqCobrador", [actual](int recibo) {
        AbreLiqSubagenteRecibo(recibo, actual("Cobrador").toInt(), actual("SitC").toString());
    });
    // With neither permission there would be only an empty sub-menu to show.
    if (liquidaciones.isEmpty())
        return;
    // The three searches share a sub-menu of the grid's menu.
    auto *menu = new QMenu(&w);
    for (ui::Action *a : liquidaciones) {
        // removeAction only detaches the action from the grid, it does not delete it. Without this
        // step the search would appear both in the grid's menu and in the sub-menu.
        w.DBAdvGridMas->removeAction(a);
        menu->addAction(a);
    }
    auto *grupo = new ui::Action(QStringLiteral("&Buscar recibo en liquidación ..."), &w);
    grupo->setObjectName(QStringLiteral("ActionBuscarLiquidacion"));
    grupo->setMenu(menu);
    w.DBAdvGridMas->addAction(grupo);
}

} // namespace

// The declaration is built once, on the first call, and every caller gets the same object. Nothing
// that belongs to one window may be stored in it; that is why completa receives the window as an
// argument.
const DeclaracionLista &DeclaracionReciboLista()
{
    static const DeclaracionLista d = [] {
        DeclaracionLista d;
        d.nombre = QStringLiteral("FormReciboLista");
        d.titulo = QStringLiteral("Recibos");
        d.tabla = QStringLiteral("Recibo");
        d.enviar = true;
        d.correspondencia = [](const db::Dataset &f) {
            return CorrespondenciaDeFila(f, "Tomador", "Poliza", "Codigo", nullptr);
        };
        d.pluralCorrespondencia = QStringLiteral("recibos");
        d.accesoDirecto = QStringLiteral("Acceso directo recibo");
        // The outer joins keep a receipt in the list when its policy, product, client or sub-agent
        // is not found. The table subagent is joined twice, as sub for the sub-agent and cob for
        // the collector. PolizaCia is the policy's number, whereas mas.Poliza is the internal code
        // the actions open. SitA, SitC, Proveedor, Cobrador and Poliza have no grid column, but
        // completa reads them.
        d.consulta = QStringLiteral(
            "select mas.Codigo, mas.Efecto, mas.Vto, mas.RecCia, mas.Compania, cia.Compania as "
            "CompaniaNombre, pat.patrimonio, pat.matref, ram.ramo,  mas.Subagente, sub.subagente "
            "as SubagenteNombre, mas.Tomador, mas.total, mas.TipRec, mas.forPago, pol.Poliza as "
            "PolizaCia, pol.Certificado, mas.SitA, mas.SItS, mas.SitC, mas.Proveedor, "
            "mas.Cobrador, mas.CobBan, mas.CobCia, mas.Poliza, cob.Subagente as CobradorNombre, "
            "cli.Cliente as TomadorNombre\n"
            "from recibo mas\n"
            "left outer join poliza pol on pol.codigo = mas.poliza\n"
            "left outer join Patrimo pat on pat.IDPatrimonio = pol.IDPatrimonio\n"
            "left outer join compania cia on cia.codigo = mas.compania\n"
            "left outer join ramo ram on ram.codigo = mas.ramo\n"
            "left outer join subagent sub on sub.codigo = mas.subagente\n"
            "left outer join subagent cob on cob.codigo = mas.cobrador\n"
            "left outer join cliente cli on cli.codigo = mas.tomador");
        d.orden = QStringLiteral("mas.Efecto");
        d.area = 35;
        d.entidad = QStringLiteral("Recibo");
        // Code 0 makes the user pick the policy first.
        d.nuevo = [] { NuevoRecibo(0); };
        d.abre = [](int codigo) { AbreReciboVentana(codigo); };
        // PolizaCertificado, EstadoNombre, TipoRecibo, Riesgo and Cobrado are not in the query;
        // they must match the names computed in d.nombres.
        d.columnas = {
            {QStringLiteral("Codigo"), QStringLiteral("Nº"), 70},
            {QStringLiteral("PolizaCertificado"), QStringLiteral("Nº póliza+Certif."), 120},
            {QStringLiteral("RecCia"), QStringLiteral("Nº recibo cía."), 110},
            {QStringLiteral("EstadoNombre"), QStringLiteral("Estado"), 75},
            {QStringLiteral("Efecto"), QStringLiteral("Efecto"), 80},
            {QStringLiteral("Vto"), QStringLiteral("Vto"), 80},
            {QStringLiteral("total"), QStringLiteral("Total"), 80, Qt::AlignRight},
            {QStringLiteral("TipoRecibo"), QStringLiteral("Tipo"), 80},
            {QStringLiteral("TomadorNombre"), QStringLiteral("Tomador"), 200},
            {QStringLiteral("Riesgo"), QStringLiteral("Riesgo asegurado"), 180},
            {QStringLiteral("CompaniaNombre"), QStringLiteral("Compañía"), 140},
            {QStringLiteral("ramo"), QStringLiteral("Producto"), 140},
            {QStringLiteral("SubagenteNombre"), QStringLiteral("Subagente"), 140},
            {QStringLiteral("Cobrado"), QStringLiteral("Cobrado"), 140}};
        // Fills a NombreLista by position, leaving its four middle members empty, so a change in
        // the order of that type's members has to be carried over here.
        auto compuesto = [](const char *campo, const char *origen, int tamano,
                            std::function<QString(const db::Dataset &)> f) {
            return NombreLista{QString::fromLatin1(campo),
                               QString::fromLatin1(origen),
                               tamano,
                               {},
                               {},
                               {},
                               {},
                               std::move(f)};
        };
        d.nombres = {
            compuesto("PolizaCertificado", "PolizaCia", 30,
                      [](const db::Dataset &ds) {
                          // Policy 5001 with certificate 12 shows 5001+12; without a certificate,
                          // just 5001.
                          const QString cert = texto(ds, "Certificado");
                          return texto(ds, "PolizaCia") +
                                 (cert.isEmpty() ? QString() : QLatin1Char('+') + cert);
                      }),
            compuesto("Riesgo", "matref", 56,
                      [](const db::Dataset &ds) {
                          const QString m = texto(ds, "matref");
                          return m.isEmpty() ? texto(ds, "patrimonio")
                                             : m + QLatin1Char(' ') + texto(ds, "patrimonio");
                      }),
            compuesto("Cobrado", "CobradorNombre", 77,
                      [](const db::Dataset &ds) {
                          // The order decides the text: collection by the insurer wins over the
                          // bank, so a receipt with both flags set shows Compañía. With neither
                          // flag, the name of the collector is shown, or the sub-agent's when both
                          // codes are the same.
                          const bool cia = entero(ds, "CobCia") != 0;
                          if (cia || entero(ds, "CobBan") != 0)
                              return cia ? QStringLiteral("Compañía")
                                         : QStringLiteral("Remesa banco");
                          return entero(ds, "Subagente") != entero(ds, "Cobrador")
                                     ? texto(ds, "CobradorNombre")
                                     : texto(ds, "SubagenteNombre");
                      }),
            compuesto("EstadoNombre", "SitS", 10,
                      [](const db::Dataset &ds) {
                          // Five situations are reduced to three texts: L reads like C and B like
                          // A. A letter outside the table gives an empty cell.
                          static const QHash<QString, QString> t{{"P", "Pendiente"},
                                                                 {"C", "Cobrado"},
                                                                 {"A", "Anulado"},
                                                                 {"L", "Cobrado"},
                                                                 {"B", "Anulado"}};
                          return t.value(texto(ds, "SitS"));
                      }),
            compuesto("TipoRecibo", "TipRec", 10, [](const db::Dataset &ds) {
                static const QHash<QString, QString> t{
                    {"P", "Producción"}, {"C", "Cartera"}, {"E", "Extorno"}, {"S", "Suplemento"}};
                return t.value(texto(ds, "TipRec"));
            })};
        // The conditions name columns through the aliases mas, pol and cli of d.consulta; renaming
        // an alias there breaks these searches.
        d.modos = {ModoConsulta(QStringLiteral("(Todos)"), {}),
                   ModoConsulta(
                       QStringLiteral("Estado (Pendiente/Cobrado/Anulado)"),
                       CondicionLetraLista(QStringLiteral("UPPER(mas.SitS)"), QStringLiteral("="))),
                   ModoConsulta(QStringLiteral("Fecha efecto"),
                                CondicionFechaLista(QStringLiteral("mas.Efecto"))),
                   ModoConsulta(QStringLiteral("Fecha vto"),
                                CondicionFechaLista(QStringLiteral("mas.Vto"))),
                   ModoConsulta(QStringLiteral("Nº póliza cía"),
                                CondicionPrefijoLista(QStringLiteral("pol.Poliza"), true)),
                   ModoConsulta(QStringLiteral("Nº recibo cía/Nº recibo"), CondicionNumero, true),
                   ModoConsulta(QStringLiteral("Tomador"),
                                CondicionPalabrasCampo(QStringLiteral("cli.Cliente")))};
        d.informes = {report::reportClass<TQRRecFic>(QStringLiteral("TQRRecFic")),
                      report::reportClass<TQRRecLis>(QStringLiteral("TQRRecLis"))};
        d.ayuda = QStringLiteral("recibos");
        d.pista = QStringLiteral(
            "Seleccione un recibo y haga doble clic o pulse 'Intro' para Abrir recibo.");
        d.noEncontrado =
            QStringLiteral("No se han encontrado recibos para el argumento especificado.");
        d.noEncontradoFiltro = QStringLiteral("No se han encontrado recibos.");
        // The hints go by position: new, open, print, send, close, help and refresh. One inserted
        // in the middle would shift those after it.
        d.pistas = {QStringLiteral("Alta nuevo recibo"),
                    QStringLiteral("Abrir recibo"),
                    QStringLiteral("Imprimir recibo"),
                    QStringLiteral("Enviar documento combinado con recibo/s"),
                    QStringLiteral("Cerrar ventana recibos"),
                    QStringLiteral("Ayuda recibos"),
                    QStringLiteral("Actualizar información recibos")};
        d.completa = completa;
        // The filter is told the alias that the query gives to the receipt table, so both must
        // change together.
        d.filtro = [] { return SeleccionaFiltroRecibo(QStringLiteral("mas")); };
        return d;
    }();
    return d;
}

// The pointer is read after AbreLista has run, so the caller gets the window as that call left it.
TFormVenLista *AbreReciboLista()
{
    AbreLista(FormReciboLista, DeclaracionReciboLista());
    return FormReciboLista;
}

namespace {
const RegistroAccion regLista("ActionReciboLista", [](TAnfitrion &) { AbreReciboLista(); });
// The function is passed without being called, so registering it at program start does not build
// the declaration yet. Both registrations use the same action name, which ties the opener to its
// declaration.
const RegistroDeclaracionLista regDeclaracion("ActionReciboLista", DeclaracionReciboLista);
} // namespace
