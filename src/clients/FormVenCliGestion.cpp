/*
 * Lets the user search for a client and browse its policies, receipts, claims, deliveries,
 * communications, documents and tasks. A search fills cdsMas; once a single client is settled, its
 * counters load into Cifras and the tab captions are written from them. Choosing a sub-tab finds a
 * row of a static table, whose statement runs in cdsDet and whose columns, menu and counter shape
 * the grid. Actions read the client and the current row, then call record openers or routines
 * registered by name. m_cambiando marks tab and combo changes made by the code itself, so that
 * signal handlers can ignore them.
 */
#include "clients/FormVenCliGestion.h"

#include "claims/FormDlgPolLisSiniestro.h"
#include "claims/FormSiniestro.h"
#include "clients/FormCliente.h"
#include "clients/FormDlgCliGesResumen.h"
#include "clients/QRCliGes.h"
#include "core/Acciones.h"
#include "core/Anfitrion.h"
#include "core/Ayuda.h"
#include "core/Busqueda.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Dominio.h"
#include "core/FormatoMoneda.h"
#include "core/Moneda.h"
#include "core/Permisos.h"
#include "core/Piezas.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/report/DatasetRows.h"
#include "platform/ui/Action.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/HourglassGuard.h"
#include "platform/ui/MdiHelpers.h"
#include "platform/ui/Modal.h"
#include "policies/FormPoliza.h"
#include "receipts/FormCobAnuComision.h"
#include "receipts/FormDlgPolLisRecibo.h"
#include "receipts/FormRecibo.h"
#include "ui/EnviarInforme.h"
#include "ui/FormRegistro.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Shown while no client is loaded; cabecera replaces it with the client's number, name and other
// data.
const QString kTitulo = QStringLiteral("Gestión clientes");
const QString kSinClientes =
    QStringLiteral("No se han encontrado clientes para el argumento especificado.");
// First argument of TienePermiso throughout the window. In the calls below the second argument 0
// goes with opening or listing and 1 with creating; kAreaGestion is also what the openers at the
// end hand to AutorizadoAbrir.
constexpr int kAreaClientes = 15, kAreaPolizas = 22, kAreaRecibos = 35, kAreaSiniestros = 48,
              kAreaGestion = 59, kAreaArchivex = 114;

// ---- services registered by other parts -----------------------------------------------

QHash<QString, ServicioGestion> &servicios()
{
    // A local static is built on first use, so a RegistroServicioGestion object in another source
    // file can register during static initialisation whatever order the files are initialised in.
    // A plain global hash could still be unbuilt at that moment.
    static QHash<QString, ServicioGestion> h;
    return h;
}

// Whether the user may open the area of a main-window action ("ActionTarea").
bool areaAbierta(const char *accion)
{
    // An action name that BuscaAccion does not find counts as closed, while a tag of 0 means that
    // the action asks for no permission at all.
    const TAccionDef *d = BuscaAccion(QString::fromLatin1(accion));
    return d && (d->tag == 0 || TienePermiso(d->tag, 0));
}

// ---- the search keys ------------------------------------------------------------------

enum class Mayus { No, Si, Ascii };

// One row per search key. The position in kClaves is also the position in ComboBoxBus, which
// construye fills in the same order, and Busca indexes the array with the combo's current index; a
// combo sorted or filled in another way would search the wrong column.
struct ClaveBusqueda
{
    // Shown in the combo and also the key's identity, since PonClave looks it up by text. The
    // constructor reads the first row's text as Latin-1 and the combo reads it as UTF-8, so the
    // first row has to stay plain ASCII for the two to match.
    const char *texto;
    const char *campo; // the client's column
    // How Busca folds the comparison: Si passes both the argument and the column through the
    // search-text helpers, Ascii raises only the argument's letters a to z, and No leaves the
    // argument as typed.
    Mayus mayus;
};

// Sorted as the combo box offers them.
const ClaveBusqueda kClaves[] = {
    {"Cliente (Empresa o apellidos, nombre)", "Cliente", Mayus::Si},
    {"Correo electrónico", "Email", Mayus::Si},
    {"Dirección", "Direccion", Mayus::Si},
    {"Fax", "Fax", Mayus::No},
    {"Marca/Alias", "Marca", Mayus::Si},
    {"Móvil", "Movil", Mayus::No},
    {"Nif o Cif", "Nif", Mayus::Ascii},
    {"Nº cliente", "Codigo", Mayus::No},
    {"Persona de contacto", "Persona", Mayus::Si},
    {"Teléfono 1", "Telefono1", Mayus::No},
    {"Teléfono 2", "Telefono2", Mayus::No},
};

// Raises only a to z and leaves digits, signs and accented letters as they are: "b-12x" becomes
// "B-12X", while "ñ" stays "ñ". QString::toUpper would change the accented letters too.
QString mayusculasAscii(const QString &s)
{
    QString r = s;
    // The loop writes through a reference into r, a copy, so the caller's text is not altered.
    for (QChar &c : r)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return r;
}

// Whole years from a date to today at 365.25 days a year.
int anios(const QDate &d)
{
    // An empty date field gives an invalid date; returning 0 here makes textoAnios leave the row
    // blank.
    if (!d.isValid())
        return 0;
    // The cast cuts the fraction off instead of rounding: 1000 days / 365.25 = 2.73, which gives
    // 2.
    return int(double(d.daysTo(QDate::currentDate())) / 365.25);
}

// Text for the age rows of the client panel. Zero or less gives an empty text, so a missing date,
// a future one or one only months old shows nothing; 1 gives "1 año" and 5 gives "5 años".
QString textoAnios(const QDate &d)
{
    const int n = anios(d);
    if (n <= 0)
        return {};
    return QString::number(n) + (n == 1 ? QStringLiteral(" año") : QStringLiteral(" años"));
}

// ---- the lists --------------------------------------------------------------------------

enum TipoColumna { Normal, SiNo, Hora, Oculta, Importe };

// How one column of a list is shown. It neither adds nor orders columns: cargaLista walks the
// fields of the statement and looks here for a match, so the SELECT decides the order, and a field
// without a row here still appears under its own name.
struct Columna
{
    // Must equal the column name or alias in the statement; cargaLista compares the two in lower
    // case.
    const char *campo;
    const char *titulo; // nullptr: the field's name
    int ancho;          // characters; 0: the field's own
    // SiNo turns a boolean into "Si" or "No", Hora shows hours and minutes, Oculta keeps the
    // column in the grid but invisible, and Importe writes a right-aligned money amount.
    TipoColumna tipo = Normal;
};

// The order is a contract with the menus array in cargaLista, which is indexed by these values: a
// new entry needs its menu at the same position there.
enum MenuLista { MPro, MPol, MRec, MSin, MEnt, MCom, MDoc };

// The risk of a policy's insured object or a claim: an empty plate or description leaves
// the other.
QString riesgo(const char *a, const char *b)
{
    // In standard SQL a NULL operand makes the whole || result NULL, hence the COALESCE on each
    // side; TRIM then removes the space left by an empty side. A plate "1234ABC" with a NULL
    // description gives "1234ABC" and not "1234ABC ".
    return QStringLiteral("TRIM(COALESCE(%1, '') || ' ' || COALESCE(%2, ''))")
        .arg(QLatin1String(a), QLatin1String(b));
}

} // namespace

// Everything cargaLista needs to run and show one list, found by the pair of main tab and sub-tab.
// The rows live in a static list for the whole run, which is why m_lista may keep a plain pointer
// to one of them.
struct TFormVenCliGestion::Lista
{
    // sub is the tab's index in TabControlDet. Under Actualidad the lists start at 1, because
    // index 0 there is the information panel and has no list.
    int pestana, sub;
    const char *etiqueta; // LabelDet
    // Holds no ORDER BY, because cargaLista appends one from m_orden. The record's key has to be
    // the first selected column, since PrimeraColumna reads that field to know what to open.
    QString sql;          // the client's code bound as :c
    // Sort terms without the words ORDER BY. cargaLista also takes the sorted column and its
    // direction out of the first term to place the grid's arrow, so a descending term must end in
    // "DESC".
    QString orden;
    MenuLista menu;
    QList<Columna> columnas;
    // Overwritten with the number of rows each time the list is loaded. Two lists that share a
    // counter must therefore select the same rows.
    ContadorCliente contador;
    // Ends in an open parenthesis, to which the load adds the count and the closing one: "&Fax ("
    // with 3 rows becomes "&Fax (3)".
    const char *rotulo; // the sub-tab's caption written by the load
};

// The lists, by main tab and sub-tab.
namespace {

// Hands out a reference to one table that is built on the first call and not changed afterwards,
// so pointers to its rows stay valid.
const QList<TFormVenCliGestion::Lista> &listas()
{
    using L = TFormVenCliGestion::Lista;
    using T = TFormVenCliGestion;
    // The lambda runs once to fill the static list; the pieces of SQL and the column sets below
    // are shared between rows, so a change to one of them can reach several lists.
    static const QList<L> l = [] {
        // Outer joins here and below keep a policy in its list, and in its count, even if it has
        // no insured object, company, product or agent; an inner join would drop it.
        const QString joinsPol = QStringLiteral(
            " FROM Poliza pol LEFT OUTER JOIN Patrimo pat ON pat.IDPatrimonio = pol.IDPatrimonio");
        const QString cia =
            QStringLiteral(" LEFT OUTER JOIN Compania cia ON cia.Codigo=pol.Compania");
        const QString ramo = QStringLiteral(" LEFT OUTER JOIN Ramo prd ON prd.Codigo=pol.Ramo");
        const QString sub =
            QStringLiteral(" LEFT OUTER JOIN Subagent sub ON sub.Codigo=pol.Subagente");
        const QString dir = riesgo("pat.Via", "pat.Direccion") + QStringLiteral(" as Direccion");
        // Proposals for the Actualidad tab, with the plate and the object's name as risk. The list
        // q3 shows the same proposals in more detail under Pólizas; both write CntPropuestas, so
        // their WHERE conditions have to stay equal.
        const QString q1 = QStringLiteral("SELECT pol.Codigo, pol.FecPro, ") +
                           riesgo("pat.MatRef", "pat.Patrimonio") +
                           QStringLiteral(" as Riesgo, pol.FecAlta, cia.Compania, sub.Subagente") +
                           joinsPol + cia + sub +
                           QStringLiteral(" WHERE pol.Sit='P' And pol.Tomador=:c");
        // Serves the policies in force with "V" and the suspended ones with "S"; only the state in
        // the WHERE differs, so both lists share the column set polB.
        auto q2 = [&](const char *sit) {
            return QStringLiteral("SELECT pol.Codigo, pol.Poliza, pol.FecAlta, pat.Descripcion as "
                                  "Riesgo, ") +
                   dir +
                   QStringLiteral(", prd.Ramo, pol.EfeRecibo, pol.VtoRecibo, cia.Compania, "
                                  "sub.Subagente") +
                   joinsPol + cia + ramo + sub + QStringLiteral(" WHERE pol.Sit = '") +
                   QLatin1String(sit) + QStringLiteral("' And pol.Tomador=:c");
        };
        const QString q3 =
            QStringLiteral("SELECT pol.Codigo, pol.FecPro, pat.Descripcion as Riesgo, ") + dir +
            QStringLiteral(", prd.Ramo, pol.FecAlta, cia.Compania, sub.Subagente") + joinsPol +
            cia + ramo + sub + QStringLiteral(" WHERE pol.Sit='P' And pol.Tomador=:c");
        // Cancelled policies carry the cancellation date and the reason, so this statement joins
        // Motivo and leaves out the receipt dates that q2 shows.
        const QString q4 =
            QStringLiteral("SELECT pol.Codigo, pol.Poliza, pat.Descripcion as Riesgo, ") + dir +
            QStringLiteral(", prd.Ramo, pol.FecBaja, mot.Motivo, pol.FecAlta, cia.Compania, "
                           "sub.Subagente") +
            joinsPol + QStringLiteral(" LEFT OUTER JOIN Motivo mot ON mot.Codigo=pol.Motivo") +
            cia + ramo + sub + QStringLiteral(" WHERE pol.Sit='A' And pol.Tomador=:c");

        // The company comes from the receipt itself and not from its policy, and the agent joined
        // here is the receipt's collector; hence the title "Cobrador" over the Subagente column.
        const QString joinsRec =
            QStringLiteral(" FROM Recibo rec LEFT OUTER JOIN Poliza pol ON pol.Codigo=rec.Poliza"
                           " LEFT OUTER JOIN Patrimo pat ON pat.IDPatrimonio = pol.IDPatrimonio"
                           " LEFT OUTER JOIN Compania cia ON cia.Codigo=rec.Compania"
                           " LEFT OUTER JOIN Subagent cob ON cob.Codigo=rec.Cobrador");
        // Saldo is what is left to pay, and Cobrado adds the amount delivered on account to the
        // amount collected. With Total 100, Entrega 30 and Cobrado NULL the row shows Saldo 70 and
        // Cobrado 30; without COALESCE the NULL would make both results NULL.
        auto r2 = [&](const QString &riesgoRec, const char *sit) {
            return QStringLiteral("SELECT rec.Codigo, rec.Efecto, rec.Vto, ") + riesgoRec +
                   QStringLiteral(
                       " as Riesgo, rec.Total - COALESCE(rec.Entrega, 0) - COALESCE(rec.Cobrado, "
                       "0) as Saldo, COALESCE(rec.Entrega, 0) + COALESCE(rec.Cobrado, 0) as "
                       "Cobrado, rec.Total, cob.Subagente, rec.CobCia, rec.CobBan, pol.Poliza, "
                       "rec.RecCia") +
                   joinsRec + QStringLiteral(" WHERE rec.SitS='") + QLatin1String(sit) +
                   QStringLiteral("' And rec.Tomador=:c");
        };
        // Cancelled receipts, states "A" and "B", show the reason in place of the balance and the
        // collected amount, so they go with recB and not recA.
        auto r3 = [&](const char *sit) {
            return QStringLiteral("SELECT rec.Codigo, rec.Efecto, rec.Vto, pat.Descripcion as "
                                  "Riesgo, rec.Total, mot.Motivo, cob.Subagente, rec.CobCia, "
                                  "rec.CobBan, pol.Poliza, rec.RecCia") +
                   joinsRec +
                   QStringLiteral(" LEFT OUTER JOIN Motivo mot ON mot.Codigo=rec.Motivo WHERE "
                                  "rec.SitS='") +
                   QLatin1String(sit) + QStringLiteral("' And rec.Tomador=:c");
        };
        // The pending receipts of Actualidad differ from those of the Recibos tab only in the risk
        // text; state and client condition are the same, so their shared counter agrees.
        const QString r1 = r2(riesgo("pat.MatRef", "pat.Patrimonio"), "P");
        const QString desc = QStringLiteral("pat.Descripcion");

        // No join to the insured object here: a claim has its own MatRef and Riesgo columns, and
        // the risk text is made from those.
        const QString joinsSin =
            QStringLiteral(" FROM Siniestr sin LEFT OUTER JOIN Poliza pol ON pol.Codigo=sin.Poliza"
                           " LEFT OUTER JOIN Compania cia ON cia.Codigo=sin.Compania"
                           " LEFT OUTER JOIN SinCla cla ON cla.Codigo=sin.Clave");
        const QString riesgoSin = riesgo("sin.MatRef", "sin.Riesgo") + QStringLiteral(" as Riesgo");
        // Used as it stands by two rows of the table, the open claims of Actualidad and those of
        // Siniestros.
        const QString s1 = QStringLiteral("SELECT sin.Codigo, sin.FecSin, ") + riesgoSin +
                           QStringLiteral(", cla.Clave, pol.Poliza, cia.Compania, sin.SinCia") +
                           joinsSin + QStringLiteral(" WHERE sin.Sit='A' And sin.Tomador=:c");
        // Closed claims add the opening and closing dates, and their column set sinC is a separate
        // one for that reason.
        const QString s2 = QStringLiteral("SELECT sin.Codigo, sin.FecSin, ") + riesgoSin +
                           QStringLiteral(", sin.FecAlta, sin.SinCia, sin.FecBaja, pol.Poliza, "
                                          "cia.Compania, cla.Clave") +
                           joinsSin + QStringLiteral(" WHERE sin.Sit='C' And sin.Tomador=:c");

        // A single table without an alias, so its sort term is the bare "Fecha DESC"; e2 joins
        // Subagent and needs the "ent." prefix in both the columns and the sort.
        const QString e1 = QStringLiteral(
            "SELECT Codigo, Fecha, Concepto, Importe FROM Entrega WHERE Liq=0 And Cliente=:c");
        // cond is glued straight after "ent.", so it has to begin with a column name: "Liq= 0"
        // becomes "ent.Liq= 0".
        auto e2 = [](const char *cond) {
            return QStringLiteral("SELECT ent.Codigo, ent.Fecha, ent.Concepto, ent.Importe, "
                                  "sub.Subagente FROM Entrega ent LEFT OUTER JOIN Subagent sub ON "
                                  "sub.Codigo=ent.Subagente WHERE ent.") +
                   QLatin1String(cond) + QStringLiteral(" And ent.Cliente=:c");
        };
        // The four means of sending share this statement: 1 is the printer, 2 fax, 3 e-mail and 4
        // SMS, as the rows below pair them. The number is written into the text with arg, while
        // the client stays a bound parameter.
        auto c1 = [](int medio) {
            return QStringLiteral("SELECT Codigo, ES, Fecha, Hora, Asunto, Estado, Destino FROM "
                                  "RegCom WHERE Medio=%1 And Cli=:c")
                .arg(medio);
        };
        // IDDocumentoEnlace is selected along with the rest, and the column set doc hides it with
        // Oculta; without that entry it would show up under its field name.
        const QString d1 =
            QStringLiteral("SELECT IDDocumento, FechaHora, Documento, IDDocumentoEnlace FROM "
                           "tblDocumento WHERE IDDocumentoEnlace=1 And IDEnlace=:c");

        const QList<Columna> pro = {{"Codigo", "Nº Contrato", 0}, {"FecPro", "F. Propuesta", 0},
                                    {"Riesgo", nullptr, 40},      {"FecAlta", "F. Alta", 0},
                                    {"Compania", "Compañía", 30}, {"Subagente", "Sub/agentes", 30}};
        const QList<Columna> proB = {
            {"Codigo", "Nº Contrato", 0}, {"FecPro", "F. Propuesta", 0},
            {"Riesgo", nullptr, 40},      {"Direccion", "Direcc. riesgo", 22},
            {"Ramo", "Producto", 14},     {"FecAlta", "F. Alta", 0},
            {"Compania", "Compañía", 30}, {"Subagente", "Sub/agentes", 30}};
        const QList<Columna> polB = {
            {"Codigo", "Nº Contrato", 0},        {"Poliza", "Nº Pól. Cía.", 0},
            {"FecAlta", "F. Alta", 0},           {"Riesgo", nullptr, 40},
            {"Direccion", "Direcc. riesgo", 22}, {"Ramo", "Producto", 14},
            {"EfeRecibo", "Efecto rbo.", 0},     {"VtoRecibo", "Vto. rbo.", 0},
            {"Compania", "Compañía", 30},        {"Subagente", "Sub/Agente", 30}};
        const QList<Columna> anu = {
            {"Codigo", "Nº Contrato", 0},     {"Poliza", "Nº Pól. Cía.", 0},
            {"Riesgo", nullptr, 40},          {"Direccion", "Direcc. riesgo", 22},
            {"Ramo", "Producto", 14},         {"FecBaja", "F. Baja", 0},
            {"Motivo", "Motivo anulada", 16}, {"FecAlta", "F. Alta", 0},
            {"Compania", "Compañía", 30},     {"Subagente", "Sub/agente", 30}};
        // Shared by the pending, collected and settled receipts, whose statements all come from
        // r2.
        const QList<Columna> recA = {{"Codigo", "Nº Recibo", 0},
                                     {"Efecto", "F. Efecto", 0},
                                     {"Vto", "F. Vto.", 0},
                                     {"Riesgo", nullptr, 40},
                                     {"Saldo", "Saldo pdte.", 0, Importe},
                                     {"Cobrado", nullptr, 0, Importe},
                                     {"Total", nullptr, 0, Importe},
                                     {"Subagente", "Cobrador", 30},
                                     {"CobCia", "Cobro Cía.", 0, SiNo},
                                     {"CobBan", "Cobro bco.", 0, SiNo},
                                     {"Poliza", "Nº Póliza Cía.", 0},
                                     {"RecCia", "Nº Recibo Cía.", 0}};
        const QList<Columna> recB = {{"Codigo", "Nº Recibo", 0},
                                     {"Efecto", "F. Efecto", 0},
                                     {"Vto", "F. Vto.", 0},
                                     {"Riesgo", nullptr, 40},
                                     {"Total", nullptr, 0, Importe},
                                     {"Motivo", "Motivo anulación", 30},
                                     {"Subagente", "Cobrador", 30},
                                     {"CobCia", "Cobro Cía.", 0, SiNo},
                                     {"CobBan", "Cobro bco.", 0, SiNo},
                                     {"Poliza", "Nº Póliza Cía.", 0},
                                     {"RecCia", "Nº Recibo Cía.", 0}};
        const QList<Columna> sinA = {{"Codigo", "Nº Sntro.", 0},      {"FecSin", "F. Sntro.", 0},
                                     {"Riesgo", nullptr, 40},         {"Clave", nullptr, 0},
                                     {"Poliza", "Nº Póliza cía.", 0}, {"Compania", "Compañía", 40},
                                     {"SinCia", "Nº Sntro. Cía.", 0}};
        const QList<Columna> sinC = {{"Codigo", "Nº Sntro.", 0},
                                     {"FecSin", "F. Sntro.", 0},
                                     {"Riesgo", nullptr, 30},
                                     {"FecAlta", "F. Apert.", 0},
                                     {"SinCia", "Nº Sntro. Cía.", 0},
                                     {"FecBaja", "F. Cierre", 0},
                                     {"Poliza", "Nº Pól. Cía.", 0},
                                     {"Compania", "Compañía", 30},
                                     {"Clave", nullptr, 0}};
        const QList<Columna> ent1 = {{"Codigo", "Nº Entrega", 0},
                                     {"Fecha", "Fecha", 0},
                                     {"Concepto", "Concepto", 50},
                                     {"Importe", nullptr, 0, Importe}};
        // Only the width of the concept differs between the pending and the used deliveries, 30
        // characters against 40.
        auto ent2 = [](int concepto) {
            return QList<Columna>{{"Codigo", "Nº Entr.", 0},
                                  {"Fecha", nullptr, 0},
                                  {"Concepto", nullptr, concepto},
                                  {"Importe", nullptr, 0, Importe},
                                  {"Subagente", "Sub/agente", 30}};
        };
        // A width of 0 lets the hour column fit its title, as the printer list does; the other
        // three lists give it 10 characters.
        auto com = [](int hora) {
            return QList<Columna>{{"Codigo", "Nº Comun.", 0}, {"ES", "E/S", 0},
                                  {"Fecha", nullptr, 0},      {"Hora", nullptr, hora, Hora},
                                  {"Asunto", nullptr, 40},    {"Estado", nullptr, 0},
                                  {"Destino", nullptr, 30}};
        };
        const QList<Columna> doc = {{"IDDocumento", "Nº Docum.", 0},
                                    {"FechaHora", "Fecha/hora", 0},
                                    {"Documento", nullptr, 40},
                                    {"IDDocumentoEnlace", nullptr, 0, Oculta}};
        // Newest first by default. A term must use the alias of the statement it goes with, since
        // a bare name that exists in several joined tables would be ambiguous.
        const QString fecAlta = QStringLiteral("pol.FecAlta DESC"),
                      efecto = QStringLiteral("rec.Efecto DESC"),
                      fecSin = QStringLiteral("sin.FecSin DESC"),
                      fecha = QStringLiteral("Fecha DESC"),
                      fechaEnt = QStringLiteral("ent.Fecha DESC"),
                      fechaHora = QStringLiteral("Fecha DESC, Hora DESC");
        // One row for each sub-tab that shows a grid. A new row also needs its caption at the same
        // position in filasDet, or its tab would not exist and could not be chosen.
        return QList<L>{
            {T::Actualidad, 1, "Pólizas en propuesta", q1, fecAlta, MPro, pro, CntPropuestas,
             "&Propuestas ("},
            {T::Actualidad, 2, "Recibos pendientes", r1, efecto, MRec, recA, CntRecPendientes,
             "&Rbos. pendientes ("},
            {T::Actualidad, 3, "Siniestros abiertos", s1, fecSin, MSin, sinA, CntSinAbiertos,
             "&Sntros. abiertos ("},
            {T::Actualidad, 4, "Entregas a cuenta no utilizadas", e1, fecha, MEnt, ent1,
             CntEntPendientes, "&Entregas pendientes ("},
            {T::Polizas, 0, "Pólizas en vigor", q2("V"), fecAlta, MPol, polB, CntPolVigor,
             "Vi&gor ("},
            {T::Polizas, 1, "Pólizas suspendidas", q2("S"), fecAlta, MPol, polB, CntPolSuspendidas,
             "S&uspendidas ("},
            {T::Polizas, 2, "Pólizas en propuesta", q3, fecAlta, MPro, proB, CntPropuestas,
             "&Propuesta ("},
            {T::Polizas, 3, "Pólizas anuladas", q4, QStringLiteral("pol.FecBaja DESC"), MPol, anu,
             CntPolAnuladas, "Anu&ladas ("},
            {T::Recibos, 0, "Recibos pendientes", r2(desc, "P"), efecto, MRec, recA,
             CntRecPendientes, "&Pendientes ("},
            {T::Recibos, 1, "Recibos cobrados", r2(desc, "C"), efecto, MRec, recA, CntRecCobrados,
             "C&obrado ("},
            {T::Recibos, 2, "Recibos cobrados liquidados", r2(desc, "L"), efecto, MRec, recA,
             CntRecLiquidados, "Li&quidados ("},
            {T::Recibos, 3, "Recibos anulados", r3("A"), efecto, MRec, recB, CntRecAnulados,
             "Anu&lados ("},
            {T::Recibos, 4, "Recibos anulados baja", r3("B"), efecto, MRec, recB, CntRecBaja,
             "Ba&jas ("},
            {T::Siniestros, 0, "Siniestros abiertos", s1, fecSin, MSin, sinA, CntSinAbiertos,
             "&Abiertos ("},
            {T::Siniestros, 1, "Siniestros cerrados", s2, fecSin, MSin, sinC, CntSinCerrados,
             "C&errados ("},
            {T::Entregas, 0, "Entregas a cuenta no utilizadas", e2("Liq= 0"), fechaEnt, MEnt,
             ent2(30), CntEntPendientes, "&Pendientes ("},
            {T::Entregas, 1, "Entregas a cuenta utilizadas", e2("Liq<> 0"), fechaEnt, MEnt,
             ent2(40), CntEntLiquidadas, "&Liquidadas ("},
            {T::Comunicados, 0, "Comunicados enviados a impresora", c1(1), fechaHora, MCom, com(0),
             CntComImpresora, "&Impresora ("},
            {T::Comunicados, 1, "Comunicados enviados por fax", c1(2), fechaHora, MCom, com(10),
             CntComFax, "&Fax ("},
            {T::Comunicados, 2, "Comunicados enviados por correo electrónico", c1(3), fechaHora,
             MCom, com(10), CntComCorreo, "C&orreo ("},
            {T::Comunicados, 3, "Comunicados enviados con Parlex (SMS)", c1(4), fechaHora, MCom,
             com(10), CntComSms, "P&arlex ("},
            {T::Archivex, 0, "Documentos digitalizados del cliente", d1,
             QStringLiteral("FechaHora DESC"), MDoc, doc, CntDocumentos, "C&liente ("},
        };
    }();
    return l;
}

// A linear search over a couple of dozen rows. The pair Actualidad and 0 finds nothing, as that
// sub-tab is the information panel and SeleccionaDet treats it before asking here.
const TFormVenCliGestion::Lista *buscaLista(int pestana, int sub)
{
    for (const auto &l : listas())
        if (l.pestana == pestana && l.sub == sub)
            return &l;
    return nullptr;
}

// The sub-tab captions written on selecting a main tab, each followed by its count.
struct FilaDet
{
    // Ends in an open parenthesis when a count follows. Loading a list later overwrites its
    // caption with the list's own rotulo.
    const char *titulo;
    // NumContadores stands for "no counter": filaDet then writes the title alone, as for
    // "&Información".
    ContadorCliente contador;
};
// Indexed by the main tab without a bounds check, so pestana must be 0 to 6 and the outer order
// must be that of the tabs. Inside a tab, a caption's position must equal the sub value of its row
// in listas.
const QList<FilaDet> &filasDet(int pestana)
{
    static const QList<QList<FilaDet>> f = {
        {{"&Información", NumContadores},
         {"&Propuestas (", CntPropuestas},
         {"&Rbo. pendientes (", CntRecPendientes},
         {"&Sntros. abiertos (", CntSinAbiertos},
         {"&Entregas pendientes (", CntEntPendientes}},
        {{"Vi&gor (", CntPolVigor},
         {"S&uspendidas (", CntPolSuspendidas},
         {"&Propuestas (", CntPropuestas},
         {"Anu&ladas (", CntPolAnuladas}},
        {{"&Pendientes (", CntRecPendientes},
         {"C&obrados (", CntRecCobrados},
         {"Li&quidados (", CntRecLiquidados},
         {"Anu&lados (", CntRecAnulados},
         {"Ba&ja (", CntRecBaja}},
        {{"&Abiertos (", CntSinAbiertos}, {"C&errados (", CntSinCerrados}},
        {{"&Pendientes (", CntEntPendientes}, {"&Liquidadas (", CntEntLiquidadas}},
        {{"&Impresora (", CntComImpresora},
         {"&Fax (", CntComFax},
         {"C&orreo (", CntComCorreo},
         {"P&arlex (", CntComSms}},
        {{"C&liente (", CntDocumentos}},
    };
    return f[pestana];
}

} // namespace

void RegistraServicioGestion(const QString &rutina, ServicioGestion servicio)
{
    // QHash::insert replaces the value of an existing key, so the last routine registered under a
    // name is the one in force.
    servicios().insert(rutina, std::move(servicio));
}

ServicioGestion ServicioGestionDe(const QString &rutina)
{
    // An unknown name gives a default-constructed service, which tests as false; callers check
    // that before calling it.
    return servicios().value(rutina);
}

// Registers from a constructor, so that a static object in another part can add its routine at
// start-up. A window decides which actions to hide when it is built, so a routine registered after
// that does not bring back an action already hidden in it.
RegistroServicioGestion::RegistroServicioGestion(const char *rutina, ServicioGestion servicio)
{
    RegistraServicioGestion(QString::fromLatin1(rutina), std::move(servicio));
}

// ---- the window -------------------------------------------------------------------------

TFormVenCliGestion::TFormVenCliGestion(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("FormVenCliGestion"));
    setWindowTitle(kTitulo);
    // The database is reached through DApp, so the application object must exist before a window
    // is made.
    db::Database &base = DApp->Base();
    // cdsMas holds the clients found, cdsDet the list in view and cdsTar the client's tasks; Busca
    // and cargaLista give the first two their statements, while the tasks keep the one written
    // here.
    cdsMas = std::make_unique<db::Query>(&base);
    cdsDet = std::make_unique<db::Query>(&base);
    cdsTar = std::make_unique<db::Query>(
        &base, QStringLiteral("SELECT IDTarea, FechaHoraInicio, Tarea, IDUsuario, IDEnlace, ID\n"
                              "FROM tblTarea\n"
                              "WHERE Estado<>'T' AND IDCliente=:iIDCliente\n"
                              "ORDER BY FechaHoraInicio DESC"));
    // The task grid has a single column, so date and title are joined in a calculated field: a
    // start on 5 March 2024 and the task "Llamar" show as "05/03/2024 Llamar".
    cdsTar->AddCalcField({QStringLiteral("Detalle"), db::FieldType::String, 200});
    cdsTar->OnCalcFields = [](db::Dataset &ds) {
        const QDateTime inicio = ds.FieldByName(QStringLiteral("FechaHoraInicio")).AsDateTime();
        ds.FieldByName(QStringLiteral("Detalle"))
            .SetAsString(inicio.date().toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ') +
                         ds.FieldByName(QStringLiteral("Tarea")).AsString());
    };
    // The display format writes months as "mm", and minutes as "nn" in the Hora columns of
    // cargaLista, unlike QDate::toString above, where months are "MM". The two notations can't be
    // swapped.
    cdsTar->AfterOpen = [](db::Dataset &ds) {
        ds.FieldByName(QStringLiteral("FechaHoraInicio"))
            .SetDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    };
    // Both data sources are children of the window and so outlive the query members they point to;
    // the destructor takes care of that.
    m_dsDet = new db::DataSource(cdsDet.get(), this);
    m_dsTar = new db::DataSource(cdsTar.get(), this);
    // Row view over cdsMas that Enviar hands to the reports.
    m_filas = std::make_unique<report::DatasetRows>(*cdsMas);
    // Moving to another client redraws the header, which keeps it in step with the record that
    // Codigo and Cliente read. With exactly one record the data's time is renewed as well.
    cdsMas->AfterScroll = [this](db::Dataset &ds) {
        cabecera();
        if (ds.RecordCount() == 1)
            FechaDatos = QDateTime::currentDateTime();
    };

    // The order matters: the actions and their menus are built after the toolbar they go into, and
    // the signals are connected after both. PonClave below runs cierraMas, which reaches labels,
    // grids and actions, so it has to come after all three.
    construye();
    construyeAcciones();
    conecta();
    // Creating a client depends on the permission alone and not on the client or row in view, so
    // it is set once here and habilita leaves it out.
    Accion(QStringLiteral("ActionNuevo"))->setStateEnabled(TienePermiso(kAreaClientes, 1));
    reiniciaPantalla();
    // The combo already stands on its first key, so no change signal comes; PonClave then calls
    // cambiaClave itself, and that fills the operators and the hint.
    PonClave(QString::fromLatin1(kClaves[0].texto));
    habilita();
    resize(1400, 900);
    EditBus->setFocus();
}

TFormVenCliGestion::~TFormVenCliGestion()
{
    // Goes first because it refers to cdsMas, which has to outlive it.
    m_filas.reset();
    // The handler captured this window and writes to its widgets; without it no late move of the
    // dataset can reach them during destruction.
    cdsMas->AfterScroll = nullptr;
    // Qt deletes child objects in the QWidget destructor, after this class's own members are gone.
    // A signal sent in between would run habilita or tareaActual on queries that no longer exist.
    m_dsDet->blockSignals(true);
    m_dsTar->blockSignals(true);
}

// Looks an action up by the name given to it in construyeAcciones; callers use the result without
// a check, so the name has to be one of that table.
ui::Action *TFormVenCliGestion::Accion(const QString &nombre) const
{
    return alMas->action(nombre);
}

// Builds widgets only: captions, operators and data come later from reiniciaPantalla, cambiaClave
// and cabecera. The object names are set on the widgets by hand and match the members.
void TFormVenCliGestion::construye()
{
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(4, 4, 4, 4);
    l->setSpacing(4);
    BarraHerramientas = new ui::WrappingToolBar(this);
    BarraHerramientas->setObjectName(QStringLiteral("BarraHerramientas"));
    BarraHerramientas->setToolButtonStyle(Qt::ToolButtonTextOnly);
    l->addWidget(BarraHerramientas);

    // The search panel.
    auto *bus = new QHBoxLayout;
    // Filled in the order of kClaves, because Busca turns the combo's index straight into an array
    // index.
    ComboBoxBus = new QComboBox(this);
    ComboBoxBus->setObjectName(QStringLiteral("ComboBoxBus"));
    for (const ClaveBusqueda &c : kClaves)
        ComboBoxBus->addItem(QString::fromUtf8(c.texto));
    ComboBoxOpe = new QComboBox(this);
    ComboBoxOpe->setObjectName(QStringLiteral("ComboBoxOpe"));
    ComboBoxOpe->setMinimumContentsLength(14);
    LabelArg = new QLabel(this);
    LabelArg->setObjectName(QStringLiteral("LabelArg"));
    EditBus = new QLineEdit(this);
    EditBus->setObjectName(QStringLiteral("EditBus"));
    EditBus->setMinimumWidth(300);
    // Shares its place with EditBus: it takes over when a search finds several clients and gives
    // way again once one is chosen or the choice is dropped.
    DBLookupComboBoxBus = new QComboBox(this);
    DBLookupComboBoxBus->setObjectName(QStringLiteral("DBLookupComboBoxBus"));
    DBLookupComboBoxBus->setMaxVisibleItems(20);
    DBLookupComboBoxBus->setMinimumWidth(600);
    DBLookupComboBoxBus->hide();
    // The filter handles Escape, Enter and loss of focus, which a combo box does not treat in the
    // way needed here.
    DBLookupComboBoxBus->installEventFilter(this);
    bus->addWidget(ComboBoxBus);
    bus->addWidget(ComboBoxOpe);
    bus->addWidget(EditBus);
    bus->addWidget(DBLookupComboBoxBus);
    bus->addWidget(LabelArg);
    bus->addStretch();
    l->addLayout(bus);

    // The client panel.
    LabelMas = new QLabel(this);
    LabelMas->setObjectName(QStringLiteral("LabelMas"));
    QFont negrita = LabelMas->font();
    negrita.setBold(true);
    negrita.setPointSizeF(negrita.pointSizeF() * 1.3);
    LabelMas->setFont(negrita);
    LabelMas->setStyleSheet(QStringLiteral("color: #1f4e9c"));
    LabelMas->installEventFilter(this);
    ListBoxMas = new QListWidget(this);
    ListBoxMas->setObjectName(QStringLiteral("ListBoxMas"));
    // Room for exactly the two lines that cabecera adds, address and contact data, plus 12 pixels
    // for the frame and margins.
    ListBoxMas->setFixedHeight(2 * ListBoxMas->fontMetrics().height() + 12);
    ListBoxMas->setFocusPolicy(Qt::NoFocus);
    ListBoxMas->setContextMenuPolicy(Qt::CustomContextMenu);
    l->addWidget(LabelMas);
    l->addWidget(ListBoxMas);

    // The tabs.
    TabControlMas = new QTabBar(this);
    TabControlMas->setObjectName(QStringLiteral("TabControlMas"));
    TabControlMas->setExpanding(false);
    // Seven empty tabs; their positions are the values of m_pestana, and reiniciaPantalla and
    // capturasMas write the captions by index.
    for (int i = 0; i < 7; ++i)
        TabControlMas->addTab(QString());
    TabControlDet = new QTabBar(this);
    TabControlDet->setObjectName(QStringLiteral("TabControlDet"));
    TabControlDet->setShape(QTabBar::RoundedNorth);
    TabControlDet->setDrawBase(false);
    TabControlDet->setStyleSheet(
        QStringLiteral("QTabBar::tab { border: 1px solid #9a9a9a; border-radius: 3px; "
                       "padding: 3px 10px; margin: 2px; background: #f0f0f0; }"
                       "QTabBar::tab:selected { background: #c9dcf5; border-color: #4a78c2; }"));
    l->addWidget(TabControlMas);
    l->addWidget(TabControlDet);

    // Shows either the information panel or the grid panel. Which one is current also tells
    // habilita and ordenaLista whether a list is in view.
    Paneles = new QStackedWidget(this);
    l->addWidget(Paneles, 1);

    // The information panel: the client's data, the figures, the notes and the tasks.
    PanelInf = new QWidget(Paneles);
    PanelInf->setObjectName(QStringLiteral("PanelInf"));
    auto *inf = new QHBoxLayout(PanelInf);
    inf->setContentsMargins(0, 0, 0, 0);
    auto *izq = new QVBoxLayout;
    // cabecera writes the values by position, 0 to 8, so inserting or moving a name here means
    // renumbering its PonValor calls.
    ValueListEditorMas = new TValueListEditor(
        {QStringLiteral("Fecha alta"), QStringLiteral("Antiguedad"), QStringLiteral("Edad"),
         QStringLiteral("Conductor"), QStringLiteral("Subagente"), QStringLiteral("Sexo"),
         QStringLiteral("Estado civil"), QStringLiteral("Publicidad"),
         QStringLiteral("Felicitación")},
        PanelInf);
    ValueListEditorMas->setObjectName(QStringLiteral("ValueListEditorMas"));
    ValueListEditorMas->setFixedSize(360, ValueListEditorMas->sizeHint().height());
    auto azul = [](QLabel *lb) {
        QFont f = lb->font();
        f.setBold(true);
        lb->setFont(f);
        lb->setStyleSheet(QStringLiteral("color: #1f4e9c"));
    };
    LabelResumen = new QLabel(QStringLiteral("Resumen actual"), PanelInf);
    LabelResumen->setObjectName(QStringLiteral("LabelResumen"));
    LabelResumen->setCursor(Qt::PointingHandCursor);
    azul(LabelResumen);
    LabelResumen->installEventFilter(this);
    // Filled by position in muestraInformacion, which also renames the last row according to the
    // sign of the result.
    ValueListEditorRes =
        new TValueListEditor({QStringLiteral("Pólizas vigor"), QStringLiteral("Sntrs. abiertos"),
                              QStringLiteral("Tesorería"), QStringLiteral("Resultado Per/Gan")},
                             PanelInf);
    ValueListEditorRes->setObjectName(QStringLiteral("ValueListEditorRes"));
    ValueListEditorRes->setFixedSize(360, ValueListEditorRes->sizeHint().height());
    izq->addWidget(ValueListEditorMas);
    izq->addWidget(LabelResumen);
    izq->addWidget(ValueListEditorRes);
    izq->addStretch();
    DBMemoNot = new QPlainTextEdit(PanelInf);
    DBMemoNot->setObjectName(QStringLiteral("DBMemoNot"));
    DBMemoNot->setReadOnly(true);
    auto *tar = new QVBoxLayout;
    LabelTar = new QLabel(QStringLiteral("Tareas pendientes"), PanelInf);
    LabelTar->setObjectName(QStringLiteral("LabelTar"));
    azul(LabelTar);
    LabelTar->installEventFilter(this);
    DBGridTar = new ui::DBGrid(m_dsTar, PanelInf);
    DBGridTar->setObjectName(QStringLiteral("DBGridTar"));
    DBGridTar->setColumns({{QStringLiteral("Detalle"), QStringLiteral("Detalle"), 0}});
    DBGridTar->horizontalHeader()->setVisible(false);
    DBGridTar->horizontalHeader()->setStretchLastSection(true);
    DBGridTar->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridTar->setContextMenuPolicy(Qt::CustomContextMenu);
    tar->addWidget(LabelTar);
    tar->addWidget(DBGridTar);
    inf->addLayout(izq);
    inf->addWidget(DBMemoNot, 1);
    inf->addLayout(tar, 1);

    PanelDet = new QWidget(Paneles);
    PanelDet->setObjectName(QStringLiteral("PanelDet"));
    auto *det = new QVBoxLayout(PanelDet);
    det->setContentsMargins(0, 0, 0, 0);
    LabelDet = new QLabel(PanelDet);
    LabelDet->setObjectName(QStringLiteral("LabelDet"));
    azul(LabelDet);
    LabelDet->installEventFilter(this);
    DBGridDet = new ui::DBGrid(m_dsDet, PanelDet);
    DBGridDet->setObjectName(QStringLiteral("DBGridDet"));
    DBGridDet->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridDet->setContextMenuPolicy(Qt::CustomContextMenu);
    // A click on a header goes to ordenaLista, which runs the statement again with a new ORDER BY
    // instead of sorting the rows already in the grid.
    DBGridDet->setSortable(
        true, [this](const QString &campo, Qt::SortOrder orden) { ordenaLista(campo, orden); });
    det->addWidget(LabelDet);
    det->addWidget(DBGridDet, 1);
    Paneles->addWidget(PanelInf);
    Paneles->addWidget(PanelDet);
}

// Works in fixed steps: make the actions, attach their effects, mark those whose service is
// absent, build menus and toolbar, and finally hide the marked ones. The names in the table tie
// these steps together, and also habilita, ponMenu and tareaActual.
void TFormVenCliGestion::construyeAcciones()
{
    alMas = new ui::ActionList(this);
    struct Def
    {
        const char *nombre, *texto, *ayuda;
    };
    const Def defs[] = {
        {"ActionNuevo", "&Nuevo", "Nuevo cliente"},
        {"ActionAbrir", "&Abrir", "Abrir cliente"},
        {"ActionActualizar", "Actuali&zar", nullptr},
        {"ActionEnviar", "En&viar", "Enviar a dispositivo de salida"},
        {"ActionEnvDocumento", "Documento", nullptr},
        {"ActionAccesoDirecto", "Acceso &directo", nullptr},
        {"ActionCerrar", "&Cerrar", nullptr},
        {"ActionAyuda", "F1 Ayuda", nullptr},
        {"ActionResumen", "Resumen actual", nullptr},
        {"ActionTarNueCliente", "&Nueva tarea a cliente", nullptr},
        {"ActionTarAbrir", "&Abrir tarea", nullptr},
        {"ActionTarIra", "Ir a ...", nullptr},
        {"ActionProNueva", "&Nueva propuesta", nullptr},
        {"ActionProAbrir", "&Abrir propuesta", nullptr},
        {"ActionProTarNueva", "Nueva tarea de propuesta a cliente", nullptr},
        {"ActionPolNueva", "&Nueva póliza", nullptr},
        {"ActionPolAbrir", "&Abrir póliza", nullptr},
        {"ActionPolTarNueva", "Nueva tarea de póliza a cliente", nullptr},
        {"ActionPolRecNuevo", "Nuevo recibo de póliza", nullptr},
        {"ActionPolLisRecibo", "Recibos de póliza", nullptr},
        {"ActionPolSinNuevo", "Nuevo siniestro de póliza", nullptr},
        {"ActionPolLisSiniestro", "Siniestros de póliza", nullptr},
        {"ActionRecAbrir", "&Abrir recibo", nullptr},
        {"ActionRecCobAnuComision", "Abrir recibo en cobros, anulaciones y comisiones", nullptr},
        {"ActionRecTarNueva", "Nueva tarea de recibo a cliente", nullptr},
        {"ActionSinNuevo", "&Nuevo siniestro", nullptr},
        {"ActionSinAbrir", "&Abrir siniestro", nullptr},
        {"ActionSinTarNueva", "Nueva tarea de siniestro a cliente", nullptr},
        {"ActionEntNueva", "&Nueva entrega", nullptr},
        {"ActionEntAbrir", "&Abrir entrega", nullptr},
        {"ActionComAbrir", "&Abrir", "Abrir comunicado"},
        {"ActionArchivexAbrir", "&Abrir", "Abrir documento"},
        {"ActionArchivexDocumento", "Documento", nullptr},
        {"ActionArchivexDigitalizar", "Digitalizar", nullptr},
        {"ActionArchivexImportar", "Importar", nullptr},
    };
    // An action is added to the window itself as well as to menus, since a shortcut works only
    // through a widget that holds the action.
    for (const Def &d : defs) {
        ui::Action *a = alMas->add(QString::fromLatin1(d.nombre), QString::fromUtf8(d.texto));
        if (d.ayuda)
            a->setToolTip(QString::fromUtf8(d.ayuda));
        // Limits a shortcut to the window that has the focus. With several management windows open
        // in one frame, a wider context would make Ctrl+N or Ctrl+A ambiguous, and Qt then
        // triggers none of them.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    auto A = [this](const char *n) { return Accion(QString::fromLatin1(n)); };
    // These two shortcuts are fixed; ponMenu skips both actions by name when it clears the others.
    A("ActionActualizar")->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
    A("ActionAyuda")->setShortcut(QKeySequence(Qt::Key_F1));

    // The effects.
    auto efecto = [this](const char *n, std::function<void()> f) {
        // The effect is copied into the connection and runs inside ui::guarded, with the window
        // passed along, so that an effect needs no error handling of its own.
        connect(Accion(QString::fromLatin1(n)), &QAction::triggered, this,
                [this, f] { ui::guarded(this, f); });
    };
    // Reads the row at the moment of the click and not when the menu was built; 0 comes back if no
    // row is there.
    auto primera = [this] { return PrimeraColumna(); };
    // Starts a task tied to the current row. enlace is 1 for a policy, 2 for a receipt and 3 for a
    // claim, the same numbers that "Ir a ..." tells apart in a task's IDEnlace. The title joins
    // the prefix, the client's name and the row's risk.
    auto tarea = [this](int enlace, const char *prefijo) {
        servicio(QStringLiteral("NuevaTareaEnlace"),
                 {Codigo(), enlace, PrimeraColumna(),
                  QString::fromLatin1(prefijo) + Cliente() + QLatin1Char(' ') +
                      ValorDet(QStringLiteral("Riesgo"))});
    };
    efecto("ActionNuevo", [] {
        // Tested again when it runs, although the action's state already depends on the same
        // permission.
        if (TienePermiso(kAreaClientes, 1))
            NuevoClienteModal();
    });
    efecto("ActionAbrir", [this] {
        if (TienePermiso(kAreaClientes, 0))
            AbreClienteModal(Codigo());
    });
    efecto("ActionActualizar", [this] { Actualizar(); });
    efecto("ActionEnviar", [this] { Enviar(); });
    efecto("ActionEnvDocumento", [this] {
        // The service call sends the client's number twice, as first and as third argument,
        // because the client itself is the record here and not a row of a list.
        servicio(QStringLiteral("EnviarDocumentoCombinado"), {Codigo(), 1, Codigo()});
    });
    efecto("ActionAccesoDirecto", [this] {
        if (!m_menu)
            return;
        // The menu opens at the corner of the thing it acts on: the client's address lines for the
        // client menu, the grid for the others.
        QWidget *bajo = m_menu == pmMas ? static_cast<QWidget *>(ListBoxMas) : DBGridDet;
        m_menu->popup(bajo->mapToGlobal(QPoint(0, 0)));
    });
    efecto("ActionCerrar", [this] {
        // AbreGestionClienteModal puts the window inside a QDialog, and there accept ends the
        // modal loop; closing only this widget would leave an empty dialog behind. Elsewhere the
        // window closes itself.
        if (auto *d = qobject_cast<QDialog *>(parentWidget()))
            d->accept();
        else
            close();
    });
    efecto("ActionAyuda", [this] { AbreAyuda(this, QStringLiteral("50200")); });
    efecto("ActionResumen", [this] { Resumen(); });
    efecto("ActionTarNueCliente", [this] {
        servicio(QStringLiteral("NuevaTareaCliente"),
                 {Codigo(), 0, 0, QStringLiteral("Cli: ") + Cliente()});
        // Reads the tasks again, so that a task just created shows up without a full refresh.
        abreTareas();
    });
    efecto("ActionTarAbrir", [this] {
        // With no task under the cursor the service is not called, yet the list is still read
        // again below.
        if (cdsTar->Active() && !cdsTar->IsEmpty())
            servicio(QStringLiteral("AbreTarea"),
                     {Codigo(), 0, cdsTar->FieldByName(QStringLiteral("IDTarea")).AsInteger()});
        abreTareas();
    });
    efecto("ActionTarIra", [this] {
        if (!cdsTar->Active() || cdsTar->IsEmpty())
            return;
        // ID is the number of the linked record and IDEnlace says what kind of record it is;
        // tareaActual uses the same pair for the action's caption.
        const int id = cdsTar->FieldByName(QStringLiteral("ID")).AsInteger();
        switch (cdsTar->FieldByName(QStringLiteral("IDEnlace")).AsInteger()) {
        case 1:
            if (TienePermiso(kAreaPolizas, 0))
                AbrePolizaModal(id);
            break;
        case 2:
            // This case tells the user about a missing permission; the policy and claim cases do
            // nothing without one.
            if (TienePermiso(kAreaRecibos, 0))
                AbreRecibo(id);
            else
                ui::error(QStringLiteral("No tiene permisos suficientes para ver Recibo."), this);
            break;
        case 3:
            if (TienePermiso(kAreaSiniestros, 0))
                AbreSiniestro(id);
            break;
        default:
            break;
        }
    });
    // The proposal and policy menus have separate actions with one effect, because a proposal is a
    // policy record in another state and opens in the same window.
    for (const char *n : {"ActionProNueva", "ActionPolNueva"})
        efecto(n, [this] {
            if (TienePermiso(kAreaPolizas, 0))
                NuevaPolizaCliente(Codigo());
        });
    for (const char *n : {"ActionProAbrir", "ActionPolAbrir"})
        efecto(n, [primera] {
            if (TienePermiso(kAreaPolizas, 0))
                AbrePolizaModal(primera());
        });
    efecto("ActionProTarNueva", [tarea] { tarea(1, "Pól: "); });
    efecto("ActionPolTarNueva", [tarea] { tarea(1, "Pól: "); });
    efecto("ActionRecTarNueva", [tarea] { tarea(2, "Rbo: "); });
    efecto("ActionSinTarNueva", [tarea] { tarea(3, "Snt: "); });
    efecto("ActionPolRecNuevo", [this, primera] {
        if (!TienePermiso(kAreaRecibos, 0))
            return;
        NuevoReciboPoliza(primera());
        // Reloads the client, since the new receipt changes the counters. The reload also brings
        // the window back to the first tab.
        Actualizar();
    });
    efecto("ActionPolLisRecibo", [primera] {
        if (TienePermiso(kAreaRecibos, 0))
            MuestraRecibosPoliza(primera());
    });
    efecto("ActionPolSinNuevo", [primera] {
        if (TienePermiso(kAreaSiniestros, 0))
            NuevoSiniestroPoliza(primera());
    });
    efecto("ActionPolLisSiniestro", [primera] {
        if (TienePermiso(kAreaSiniestros, 0))
            MuestraSiniestrosPoliza(primera());
    });
    efecto("ActionRecAbrir", [primera] {
        if (TienePermiso(kAreaRecibos, 0))
            AbreRecibo(primera());
    });
    efecto("ActionRecCobAnuComision",
           [primera] { CobAnuComisionRecibo(QString::number(primera())); });
    efecto("ActionSinNuevo", [] {
        // Passes 0 where the policy menu passes the row's number, as this claim does not start
        // from a policy.
        if (TienePermiso(kAreaSiniestros, 0))
            NuevoSiniestroPoliza(0);
    });
    efecto("ActionSinAbrir", [primera] {
        if (TienePermiso(kAreaSiniestros, 0))
            AbreSiniestro(primera());
    });
    efecto("ActionEntNueva",
           [this] { servicio(QStringLiteral("VentanaEntregasNueva"), {Codigo()}); });
    efecto("ActionEntAbrir", [this] {
        servicio(QStringLiteral("AbreEntrega"), {Codigo(), 0, PrimeraColumna()});
    });
    efecto("ActionComAbrir", [this] {
        servicio(QStringLiteral("AbreRegComunicarModal"), {Codigo(), 0, PrimeraColumna()});
    });
    // Stored documents are guarded by the document store's own area, as in the record
    // windows.
    auto documento = [this](const char *rutina) {
        // Tested before the service is called; the later condition covers a list that is closed or
        // has no FechaHora column, in which case an invalid QDateTime goes out instead of a field
        // that does not exist.
        if (!TienePermiso(kAreaArchivex, 0))
            return;
        servicio(QString::fromLatin1(rutina),
                 {Codigo(), 1, PrimeraColumna(), QString(),
                  cdsDet->Active() && cdsDet->FindField(QStringLiteral("FechaHora"))
                      ? cdsDet->FieldByName(QStringLiteral("FechaHora")).AsDateTime()
                      : QDateTime()});
    };
    efecto("ActionArchivexAbrir", [documento] { documento("AbreDocumentoArchivex"); });
    efecto("ActionArchivexDocumento", [documento] { documento("AbreFicheroArchivex"); });
    efecto("ActionArchivexDigitalizar", [this] {
        // Digitising and importing create a document, so they pass the client's number where
        // opening passes the row's.
        servicio(QStringLiteral("DigitalizaArchivex"), {Codigo(), 1, Codigo()});
    });
    efecto("ActionArchivexImportar", [this] {
        servicio(QStringLiteral("ImportaDocumentoArchivex"), {Codigo(), 1, Codigo()});
    });

    // Actions whose routines live in parts of the program that register them later.
    const std::pair<const char *, const char *> servidas[] = {
        {"ActionEnvDocumento", "EnviarDocumentoCombinado"},
        {"ActionTarNueCliente", "NuevaTareaCliente"},
        {"ActionTarAbrir", "AbreTarea"},
        {"ActionProTarNueva", "NuevaTareaEnlace"},
        {"ActionPolTarNueva", "NuevaTareaEnlace"},
        {"ActionRecTarNueva", "NuevaTareaEnlace"},
        {"ActionSinTarNueva", "NuevaTareaEnlace"},
        {"ActionEntNueva", "VentanaEntregasNueva"},
        {"ActionEntAbrir", "AbreEntrega"},
        {"ActionComAbrir", "AbreRegComunicarModal"},
        {"ActionArchivexAbrir", "AbreDocumentoArchivex"},
        {"ActionArchivexDocumento", "AbreFicheroArchivex"},
        {"ActionArchivexDigitalizar", "DigitalizaArchivex"},
        {"ActionArchivexImportar", "ImportaDocumentoArchivex"},
    };
    // Looked up once, when the window is built. The mark is a property and not just a hidden state
    // because tareaActual shows and hides ActionTarAbrir over and over, and must know not to bring
    // it back.
    for (const auto &[accion, rutina] : servidas)
        if (!ServicioGestionDe(QString::fromLatin1(rutina)))
            A(accion)->setProperty("sinServicio", true);

    // The menus.
    auto menu = [this, A](const char *nombre, std::initializer_list<const char *> acciones,
                          const char *defecto) {
        // A nullptr in the list of names becomes a separator. defecto does more than set bold
        // type: EjecutaDefecto runs it when a row is activated, and ponMenu gives it Ctrl+A.
        auto *m = new QMenu(this);
        m->setObjectName(QString::fromLatin1(nombre));
        for (const char *a : acciones) {
            if (!a)
                m->addSeparator();
            else
                m->addAction(A(a));
        }
        if (defecto)
            m->setDefaultAction(A(defecto));
        return m;
    };
    // Has no default action; ponMenu and EjecutaDefecto both test for pmMas for that reason.
    pmMas = menu("pmMas",
                 {"ActionNuevo", "ActionAbrir", "ActionActualizar", nullptr, "ActionTarNueCliente",
                  nullptr, "ActionResumen"},
                 nullptr);
    pmEnv = menu("pmEnv", {"ActionEnvDocumento"}, nullptr);
    pmPro = menu("pmPro", {"ActionProNueva", "ActionProAbrir", nullptr, "ActionProTarNueva"},
                 "ActionProAbrir");
    pmPol = menu("pmPol",
                 {"ActionPolNueva", "ActionPolAbrir", nullptr, "ActionPolTarNueva", nullptr,
                  "ActionPolRecNuevo", "ActionPolLisRecibo", nullptr, "ActionPolSinNuevo",
                  "ActionPolLisSiniestro"},
                 "ActionPolAbrir");
    pmRec =
        menu("pmRec", {"ActionRecAbrir", "ActionRecCobAnuComision", nullptr, "ActionRecTarNueva"},
             "ActionRecAbrir");
    pmSin = menu("pmSin", {"ActionSinNuevo", "ActionSinAbrir", nullptr, "ActionSinTarNueva"},
                 "ActionSinAbrir");
    pmEnt = menu("pmEnt", {"ActionEntNueva", "ActionEntAbrir"}, "ActionEntAbrir");
    pmCom = menu("pmCom", {"ActionComAbrir"}, "ActionComAbrir");
    pmDoc = menu("pmDoc",
                 {"ActionArchivexDigitalizar", "ActionArchivexImportar", "ActionArchivexDocumento",
                  "ActionArchivexAbrir"},
                 "ActionArchivexAbrir");
    // Belongs to the task grid alone and does not pass through ponMenu, so it gets no shortcuts
    // and does not become the menu of "Acceso directo".
    pmTar =
        menu("pmTar", {"ActionTarNueCliente", "ActionTarAbrir", "ActionTarIra"}, "ActionTarAbrir");

    // The tool bar.
    BarraHerramientas->addAction(A("ActionNuevo"));
    BarraHerramientas->addAction(A("ActionAbrir"));
    BarraHerramientas->addAction(A("ActionActualizar"));
    // Split buttons: Enviar sends, its arrow drops "Documento" down; Acceso directo pops up
    // the list in view's menu by the list, its arrow drops the same menu down.
    A("ActionEnviar")->setMenu(pmEnv);
    // "Enviar" has its menu from the line above, whereas "Acceso directo" gets its own from
    // ponMenu each time the view changes.
    for (const char *partido : {"ActionEnviar", "ActionAccesoDirecto"}) {
        BarraHerramientas->addAction(A(partido));
        BarraHerramientas->setSplitButton(A(partido));
    }
    BarraHerramientas->addAction(A("ActionResumen"));
    BarraHerramientas->addSeparator();
    BarraHerramientas->addAction(A("ActionCerrar"));
    BarraHerramientas->addAction(A("ActionAyuda"));

    // Visibility belongs to the action, so hiding it once removes it from the menus and the
    // toolbar alike.
    for (ui::Action *a : alMas->actions())
        if (a->property("sinServicio").toBool())
            a->setVisible(false);
}

void TFormVenCliGestion::conecta()
{
    // m_cambiando is set while the code itself fills or moves tabs and combos. A handler that
    // lacked the test would clear or reload data in the middle of such a change.
    connect(ComboBoxBus, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_cambiando)
            cambiaClave();
    });
    // Results found under another operator no longer fit the screen, so they are closed at once
    // and a new search is needed.
    connect(ComboBoxOpe, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_cambiando)
            cierraMas();
    });
    connect(EditBus, &QLineEdit::returnPressed, this, [this] { Busca(); });
    // textEdited comes only from the user's typing and not from setText, so BuscaCodigo and Escoge
    // can write into the box without wiping the client they are loading.
    connect(EditBus, &QLineEdit::textEdited, this, [this] {
        if (cdsMas->Active())
            nuevaBusqueda();
    });
    connect(DBLookupComboBoxBus, &QComboBox::activated, this, [this](int i) { Escoge(i); });
    // tabBarClicked also fires for the tab already in view, so clicking it reloads that tab. It
    // stays silent when the code moves the tab, so no m_cambiando test is needed. The index is -1
    // for a click beside the tabs.
    connect(TabControlMas, &QTabBar::tabBarClicked, this, [this](int i) {
        if (i >= 0 && TabControlMas->isEnabled())
            ui::guarded(this, [&] { SeleccionaMas(i); });
    });
    // Unlike the main tabs, this signal also comes when filaDet removes and adds tabs; m_cambiando
    // filters those out.
    connect(TabControlDet, &QTabBar::currentChanged, this, [this](int i) {
        if (!m_cambiando && i >= 0)
            ui::guarded(this, [&] { SeleccionaDet(i); });
    });
    connect(DBGridDet, &ui::DBGrid::activated, this, [this] { EjecutaDefecto(); });
    connect(DBGridTar, &ui::DBGrid::activated, this, [this] { EjecutaDefecto(true); });
    connect(DBGridDet, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        // pmMas acts on the client and not on a row, so it does not open over the list.
        if (m_menu && m_menu != pmMas)
            m_menu->popup(DBGridDet->viewport()->mapToGlobal(p));
    });
    connect(DBGridTar, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pmTar->popup(DBGridTar->viewport()->mapToGlobal(p)); });
    connect(ListBoxMas, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pmMas->popup(ListBoxMas->viewport()->mapToGlobal(p)); });
    // A change of row or a reopened list can switch the row actions on or off.
    connect(m_dsDet, &db::DataSource::dataChanged, this, [this] { habilita(); });
    // The caption and visibility of "Ir a ..." depend on the task under the cursor.
    connect(m_dsTar, &db::DataSource::dataChanged, this, [this] { tareaActual(); });
}

// Makes the labels behave like buttons and steers the choice list of a search. Returning true
// swallows an event; the label menus let it go on to the base class.
bool TFormVenCliGestion::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == LabelResumen) {
            Accion(QStringLiteral("ActionResumen"))->execute();
            return true;
        }
        // Needs a client, as the entries of this menu are mostly about the one shown.
        if (watched == LabelMas && HayCliente())
            pmMas->popup(ListBoxMas->mapToGlobal(QPoint(0, 0)));
        else if (watched == LabelTar)
            pmTar->popup(DBGridTar->mapToGlobal(QPoint(0, 0)));
        else if (watched == LabelDet && m_menu && m_menu != pmMas)
            m_menu->popup(DBGridDet->mapToGlobal(QPoint(0, 0)));
    }
    if (watched == DBLookupComboBoxBus) {
        if (event->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(event);
            if (k->key() == Qt::Key_Escape) {
                // Escape drops the choice and puts the empty argument box back in place, ready for
                // a new text.
                EditBus->clear();
                DBLookupComboBoxBus->hide();
                EditBus->show();
                EditBus->setFocus();
                return true;
            }
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                // Enter takes the highlighted client even when the list is not dropped down.
                Escoge(DBLookupComboBoxBus->currentIndex());
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && !DBLookupComboBoxBus->view()->isVisible()) {
            // Opening the drop-down also takes the focus away from the combo; the isVisible test
            // in the condition keeps that from hiding the list the user has just opened. Only a
            // real departure brings the argument box back.
            DBLookupComboBoxBus->hide();
            EditBus->show();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- search -------------------------------------------------------------------------------

void TFormVenCliGestion::PonClave(const QString &clave, const QString &operador)
{
    // Finds the key by the text shown; an unknown text gives -1 and leaves the present key in
    // place.
    const int i = ComboBoxBus->findText(clave);
    // A real change of index emits the signal that runs cambiaClave. If the key is unknown or
    // already current there is no signal, so the other branch calls it directly; in both cases old
    // results are closed and the operators filled.
    if (i >= 0 && i != ComboBoxBus->currentIndex())
        ComboBoxBus->setCurrentIndex(i);
    else
        cambiaClave();
    // Has to follow the key, because cambiaClave empties the operator combo and returns it to its
    // first entry. An operator the key does not offer is ignored.
    if (!operador.isEmpty()) {
        const int o = ComboBoxOpe->findText(operador);
        if (o >= 0)
            ComboBoxOpe->setCurrentIndex(o);
    }
}

// Closes the previous results, rewrites the hint and refills the operators for the chosen key.
void TFormVenCliGestion::cambiaClave()
{
    cierraMas();
    LabelArg->setText(QStringLiteral("Escriba ") + ComboBoxBus->currentText() +
                      QStringLiteral(" y pulse INTRO"));
    // clear and addItems move the operator's index; the flag keeps each of those moves from
    // running cierraMas again.
    m_cambiando = true;
    ComboBoxOpe->clear();
    // A client number is compared as a whole, so it gets a single operator. The order of the two
    // text operators matters: Busca takes index 0 as "begins with" and any other as "contains".
    if (ComboBoxBus->currentText() == QStringLiteral("Nº cliente"))
        ComboBoxOpe->addItem(QStringLiteral("Igual a"));
    else
        ComboBoxOpe->addItems({QStringLiteral("Comience con"), QStringLiteral("Que contenga")});
    ComboBoxOpe->setCurrentIndex(0);
    m_cambiando = false;
}

// Returns true when at least one client was found. That need not mean a client is loaded: with
// several, cdsMas is open and the user still has to choose in the combo, after which Escoge
// finishes the job.
bool TFormVenCliGestion::Busca()
{
    // The maximum turns the -1 of an empty combo into the first key.
    const ClaveBusqueda &clave = kClaves[std::max(0, ComboBoxBus->currentIndex())];
    const QString argumento = EditBus->text();
    const QString campo = QString::fromLatin1(clave.campo);
    QString condicion;
    QVariant valor;
    if (campo == QLatin1String("Codigo")) {
        // Only a whole number names a client.
        bool ok = false;
        // Read as a 64-bit number first, so that a value too large for an int is refused and not
        // cut: "27" passes, while "abc", "0", "-5" and "3000000000" end in the message that no
        // client was found.
        const qlonglong n = argumento.trimmed().toLongLong(&ok);
        if (!ok || n <= 0 || n > std::numeric_limits<int>::max()) {
            cierraMas();
            ui::error(kSinClientes, this);
            return false;
        }
        condicion = QStringLiteral("WHERE cli.Codigo=:arg");
        valor = int(n);
    } else {
        QString texto = argumento;
        QString columna = QStringLiteral("cli.") + campo;
        // Argument and column must go through matching helpers; folding only one side would make
        // equal texts differ.
        if (clave.mayus == Mayus::Si) {
            texto = TextoBusqueda(texto);
            columna = ColumnaBusqueda(columna);
        } else if (clave.mayus == Mayus::Ascii) {
            texto = mayusculasAscii(texto);
        }
        // Only the column name, which comes from kClaves, is written into the statement; what the
        // user typed travels as the parameter arg.
        condicion = QStringLiteral("WHERE ") + db::sql::like(columna, QStringLiteral("arg")) +
                    QStringLiteral(" ORDER BY cli.") + campo;
        // Index 0 of the operator combo is "Comience con", hence a prefix pattern; the other entry
        // asks for the text anywhere in the column.
        valor = ComboBoxOpe->currentIndex() != 0 ? db::sql::likeContains(texto)
                                                 : db::sql::likePrefix(texto);
    }
    // Also removes the filter that Escoge may have left on cdsMas; with it in place the new
    // results would be narrowed to the client chosen before.
    cierraMas();
    {
        ui::HourglassGuard reloj;
        // Outer joins keep a client whose town, province, country or agent is missing. Agente is
        // the agent's name here and IDAgente its code, and cabecera shows the two together.
        cdsMas->SetSQL(
            QStringLiteral(
                "SELECT cli.Codigo, cli.Cliente, cli.Marca, cli.Nif, cli.Via, cli.Direccion, "
                "cli.Postal, pob.Poblacion, prv.Provincia, pai.Pais, cli.Telefono1, "
                "cli.Telefono2, cli.Fax, cli.Movil, cli.Email, cli.Observaciones, cli.Persona, "
                "cli.Fecha, cli.FechaNac, cli.FechaCar, cli.Sexo, cli.Estado, cli.Agente as "
                "IDAgente, sub.Subagente as Agente, cli.Tipo, cli.Publicidad, cli.Felicitacion "
                "FROM Cliente cli LEFT OUTER JOIN Poblacio pob ON pob.Codigo=cli.Poblacion LEFT "
                "OUTER JOIN Provinci prv ON prv.Codigo=cli.Provincia LEFT OUTER JOIN tblPais pai "
                "ON pai.IDPais=cli.IDPais LEFT OUTER JOIN Subagent sub ON sub.Codigo=cli.Agente ") +
            condicion);
        cdsMas->ParamByName(QStringLiteral("arg")).SetValue(valor);
        cdsMas->Open();
    }
    const int n = cdsMas->RecordCount();
    if (n == 0) {
        cierraMas();
        ui::error(kSinClientes, this);
        return false;
    }
    abiertoMas();
    // A single match needs no choice, so its counters and tabs load at once.
    if (n == 1) {
        cargaCliente();
        return true;
    }
    // Several: the user picks one from the list.
    const QString lista = campo == QLatin1String("Codigo") || campo == QLatin1String("Cliente")
                              ? QStringLiteral("Codigo;Cliente")
                              : campo + QStringLiteral(";Codigo;Cliente");
    // Fields for the choice list, joined by semicolons: the key's own column first, then number
    // and name. The mobile key gives "Movil;Codigo;Cliente"; for number and name the repeated
    // column is left out.
    DBLookupComboBoxBus->clear();
    // The loop below moves through the whole result. Bound controls are held still meanwhile, and
    // the bookmark returns the cursor to where it was.
    cdsMas->DisableControls();
    const db::Bookmark b = cdsMas->GetBookmark();
    for (cdsMas->First(); !cdsMas->Eof(); cdsMas->Next()) {
        QStringList partes;
        for (const QString &f : lista.split(QLatin1Char(';')))
            partes << cdsMas->FieldByName(f).AsString();
        // The number goes along as item data, because Escoge needs the client and the visible text
        // may be the same for two of them.
        DBLookupComboBoxBus->addItem(partes.join(QStringLiteral("  ")),
                                     cdsMas->FieldByName(QStringLiteral("Codigo")).AsInteger());
    }
    cdsMas->GotoBookmark(b);
    cdsMas->EnableControls();
    // The combo takes the place of the argument box, and the focus moves in so that arrows and
    // Enter work straight away.
    EditBus->hide();
    DBLookupComboBoxBus->show();
    DBLookupComboBoxBus->setFocus();
    // A popup needs a window on screen; a search run before the window is shown leaves the list
    // closed but ready.
    if (isVisible())
        DBLookupComboBoxBus->showPopup();
    return true;
}

// Runs the same path as a user typing the number. The key goes first, since changing it closes the
// previous results.
void TFormVenCliGestion::BuscaCodigo(int codigo)
{
    PonClave(QStringLiteral("Nº cliente"));
    EditBus->setText(QString::number(codigo));
    Busca();
}

// Reached from a click in the list and from Enter in eventFilter. Ignores a closed result or a row
// outside the list.
void TFormVenCliGestion::Escoge(int fila)
{
    if (!cdsMas->Active() || fila < 0 || fila >= DBLookupComboBoxBus->count())
        return;
    const int codigo = DBLookupComboBoxBus->itemData(fila).toInt();
    // Narrows the results to the chosen client instead of searching again. That leaves one record,
    // which is what habilita requires before it allows sending.
    cdsMas->SetFilter(QStringLiteral("Codigo=") + QString::number(codigo));
    cdsMas->SetFiltered(true);
    cdsMas->First();
    const ClaveBusqueda &clave = kClaves[std::max(0, ComboBoxBus->currentIndex())];
    // Shows the chosen client's value for the key in the argument box. setText does not emit
    // textEdited, so this does not start a new search.
    EditBus->setText(cdsMas->FieldByName(QString::fromLatin1(clave.campo)).AsString());
    DBLookupComboBoxBus->hide();
    EditBus->show();
    EditBus->setFocus();
    // Run a second time on purpose: the first run was for several clients, and the header and the
    // actions now have to follow the filtered one.
    abiertoMas();
    cargaCliente();
}

// Runs when the user edits the argument while results are open, so figures of the old client don't
// stay beside a new text.
void TFormVenCliGestion::nuevaBusqueda()
{
    cierraMas();
    TabControlMas->setCurrentIndex(0);
    m_pestana = 0;
    reiniciaPantalla();
    LabelMas->clear();
    setWindowTitle(kTitulo);
    ListBoxMas->clear();
}

// Returns to the state without a client. Data is closed first, so that HayCliente is false when
// cabecera and habilita look, and they clear the panel and switch the client's actions off.
void TFormVenCliGestion::cierraMas()
{
    if (cdsMas->Active())
        cdsMas->Close();
    // While Refrescando is set the filter survives, as it is what keeps a client picked from
    // several results alone on the screen.
    if (!Refrescando) {
        cdsMas->SetFiltered(false);
        cdsMas->SetFilter(QString());
    }
    DBLookupComboBoxBus->hide();
    EditBus->show();
    // With no client the tabs have nothing to load; abiertoMas enables them again.
    TabControlMas->setEnabled(false);
    // List and tasks belong to the client being dropped, so both are closed with it.
    cdsDet->Close();
    cdsTar->Close();
    cabecera();
    habilita();
}

// Counterpart of cierraMas, run once cdsMas has records; it brings header, tabs and actions into
// step but loads no counters, which is the work of cargaCliente.
void TFormVenCliGestion::abiertoMas()
{
    FechaDatos = QDateTime::currentDateTime();
    TabControlMas->setEnabled(true);
    cabecera();
    habilita();
}

// An open result with no records counts as no client; the other methods rely on this test before
// they read a field.
bool TFormVenCliGestion::HayCliente() const
{
    return cdsMas->Active() && !cdsMas->IsEmpty();
}

// Gives 0 without a client, so actions and services can read it at any moment. Callers that close
// cdsMas must read it before.
int TFormVenCliGestion::Codigo() const
{
    return HayCliente() ? cdsMas->FieldByName(QStringLiteral("Codigo")).AsInteger() : 0;
}

QString TFormVenCliGestion::Cliente() const
{
    return HayCliente() ? cdsMas->FieldByName(QStringLiteral("Cliente")).AsString() : QString();
}

// Number of the record under the cursor. It works for every list because each statement in listas
// selects its key first; without a row the answer is 0.
int TFormVenCliGestion::PrimeraColumna() const
{
    if (!cdsDet->Active() || cdsDet->IsEmpty() || cdsDet->FieldCount() == 0)
        return 0;
    return cdsDet->Fields(0).AsInteger();
}

// For fields that only some lists have: a receipt row has Riesgo, a delivery row has not and gives
// an empty text instead of an error.
QString TFormVenCliGestion::ValorDet(const QString &campo) const
{
    if (!cdsDet->Active() || cdsDet->IsEmpty())
        return {};
    const db::Field *f = cdsDet->FindField(campo);
    return f ? f->AsString() : QString();
}

// ---- display ------------------------------------------------------------------------------

void TFormVenCliGestion::reiniciaPantalla()
{
    // Puts tabs, values and counters back to an empty window. The data itself is not closed here;
    // nuevaBusqueda does that beforehand.
    ValueListEditorMas->VaciaValores();
    ValueListEditorRes->VaciaValores();
    Cifras = TCifrasCliente();
    m_cambiando = true;
    const char *mas[] = {"&1 Actualidad (0)", "&2 Pólizas (0)",  "&3 Recibos (0)",
                         "&4 Siniestros (0)", "&5 Entregas (0)", "&6 Comunicados (0)",
                         "&7 Archivex (0)"};
    for (int i = 0; i < 7; ++i)
        TabControlMas->setTabText(i, QString::fromUtf8(mas[i]));
    TabControlMas->setCurrentIndex(0);
    m_pestana = 0;
    // Removing tab 0 until none is left avoids skipping tabs, since the rest move down after each
    // removal.
    while (TabControlDet->count() > 0)
        TabControlDet->removeTab(0);
    // The five sub-tabs of Actualidad in the same order as in filasDet, here with zeros.
    for (const char *t : {"&Información (0)", "&Propuestas (0)", "&Rbos pendientes (0)",
                          "&Sntros abiertos (0)", "&Entregas pend (0)"})
        TabControlDet->addTab(QString::fromUtf8(t));
    TabControlDet->setCurrentIndex(0);
    m_cambiando = false;
    Paneles->setCurrentWidget(PanelInf);
}

// Writes the client's data in the labels, the lines, the notes and the value list. It runs on each
// move of cdsMas and makes no query of its own.
void TFormVenCliGestion::cabecera()
{
    if (!HayCliente()) {
        // Nothing of the previous client stays on show under the empty header.
        LabelMas->clear();
        ListBoxMas->clear();
        DBMemoNot->clear();
        ValueListEditorMas->VaciaValores();
        ValueListEditorRes->VaciaValores();
        setWindowTitle(kTitulo);
        return;
    }
    // Short readers for the current record: s gives a field as text and fecha as a date, which may
    // be invalid.
    auto s = [this](const char *f) {
        return cdsMas->FieldByName(QString::fromLatin1(f)).AsString();
    };
    auto fecha = [this](const char *f) {
        return cdsMas->FieldByName(QString::fromLatin1(f)).AsDate();
    };
    const QString dos = QStringLiteral("  ");
    const QString texto = UnePiezas({s("Codigo"), s("Cliente"), s("Nif"), s("Marca")}, dos);
    LabelMas->setText(texto);
    setWindowTitle(QStringLiteral("Gestión cliente (") + texto + QLatin1Char(')'));
    ListBoxMas->clear();
    // Adds exactly two lines, address and contact data, to fit the fixed height set in construye.
    ListBoxMas->addItem(UnePiezas(
        {UneDireccion(s("Via"), s("Direccion")),
         UnePiezas({UnePoblacion(s("Postal"), s("Poblacion"), s("Provincia")), s("Pais")})},
        QStringLiteral(" · ")));
    ListBoxMas->addItem(UnePiezas({s("Persona"), ConRotulo(QStringLiteral("Tel. "), s("Telefono1")),
                                   ConRotulo(QStringLiteral("Tel. "), s("Telefono2")),
                                   ConRotulo(QStringLiteral("Móvil "), s("Movil")),
                                   ConRotulo(QStringLiteral("Fax "), s("Fax")), s("Email")},
                                  dos));
    DBMemoNot->setPlainText(s("Observaciones"));

    // An empty date is invalid and must give an empty cell.
    const QDate alta = fecha("Fecha");
    ValueListEditorMas->PonValor(0, alta.isValid() ? alta.toString(QStringLiteral("dd/MM/yyyy"))
                                                   : QString());
    ValueListEditorMas->PonValor(1, textoAnios(alta));
    ValueListEditorMas->PonValor(2, textoAnios(fecha("FechaNac")));
    ValueListEditorMas->PonValor(3, textoAnios(fecha("FechaCar")));
    ValueListEditorMas->PonValor(4, CodigoYNombre(s("IDAgente"), s("Agente")));
    const QString sexo = s("Sexo");
    // Codes other than "H" and "M" leave the row blank.
    ValueListEditorMas->PonValor(5, sexo == QLatin1String("H")   ? QStringLiteral("Hombre")
                                    : sexo == QLatin1String("M") ? QStringLiteral("Mujer")
                                                                 : QString());
    // The marital status is built from a stem and an ending that follows the sex: "C" with "M"
    // gives "Casad" + "a" = "Casada". With no known sex the stem stands alone.
    const QString terminacion = sexo == QLatin1String("H")   ? QStringLiteral("o")
                                : sexo == QLatin1String("M") ? QStringLiteral("a")
                                                             : QString();
    static const QHash<QString, QString> estados = {
        {QStringLiteral("S"), QStringLiteral("Solter")},
        {QStringLiteral("C"), QStringLiteral("Casad")},
        {QStringLiteral("V"), QStringLiteral("Viud")},
        {QStringLiteral("D"), QStringLiteral("Divorciad")}};
    const QString estado = estados.value(s("Estado"));
    // An unknown status code finds no stem, and the row stays empty instead of showing a lone
    // ending.
    ValueListEditorMas->PonValor(6, estado.isEmpty() ? QString() : estado + terminacion);
    auto siNo = [this](const char *f) {
        return cdsMas->FieldByName(QString::fromLatin1(f)).AsBoolean() ? QStringLiteral("Sí")
                                                                       : QStringLiteral("No");
    };
    ValueListEditorMas->PonValor(7, siNo("Publicidad"));
    ValueListEditorMas->PonValor(8, siNo("Felicitacion"));
}

// Loads one client after it is settled, from Busca, Escoge or Actualizar, and always ends on the
// information panel. The counters come first because captions, sub-tabs and summary are all
// written from Cifras.
void TFormVenCliGestion::cargaCliente()
{
    {
        ui::HourglassGuard reloj;
        Cifras.CuentaTodo(DApp->Base(), Codigo());
    }
    FechaDatos = QDateTime::currentDateTime();
    capturasMas();
    // Moves the tab without loading a list; m_pestana is set by hand right after and before
    // filaDet, which reads it.
    m_cambiando = true;
    TabControlMas->setCurrentIndex(0);
    m_cambiando = false;
    m_pestana = 0;
    filaDet(0);
    abreTareas();
    muestraInformacion();
}

// Writes the seven main captions from Cifras without a query, so it is cheap enough to run after
// each count or list load.
void TFormVenCliGestion::capturasMas()
{
    const TCifrasCliente &c = Cifras;
    const int *n = c.Contador;
    // In the order of the tabs. Actualidad adds up only what is open: 2 proposals, 3 pending
    // receipts, 1 open claim and no deliveries give "&1 Actualidad (6)". Entregas adds pending and
    // settled deliveries.
    const int cuentas[] = {n[CntPropuestas] + n[CntRecPendientes] + n[CntSinAbiertos] +
                               n[CntEntPendientes],
                           c.Polizas(),
                           c.Recibos(),
                           c.Siniestros(),
                           n[CntEntPendientes] + n[CntEntLiquidadas],
                           c.Suma(CntComImpresora, CntComSms),
                           n[CntDocumentos]};
    const char *titulos[] = {"&1 Actualidad (", "&2 Pólizas (",  "&3 Recibos (",
                             "&4 Siniestros (", "&5 Entregas (", "&6 Comunicados (",
                             "&7 Archivex ("};
    for (int i = 0; i < 7; ++i)
        TabControlMas->setTabText(i, QString::fromUtf8(titulos[i]) + QString::number(cuentas[i]) +
                                         QLatin1Char(')'));
}

// Rebuilds the sub-tab row of the current main tab from the counters and selects one.
void TFormVenCliGestion::filaDet(int seleccion)
{
    // Removing and adding tabs emits currentChanged; under the flag it loads nothing, and the
    // caller decides what to show.
    m_cambiando = true;
    while (TabControlDet->count() > 0)
        TabControlDet->removeTab(0);
    for (const FilaDet &f : filasDet(m_pestana)) {
        QString t = QString::fromUtf8(f.titulo);
        // Information has no counter, so its caption is left without a number.
        if (f.contador != NumContadores)
            t += QString::number(Cifras.Contador[f.contador]) + QLatin1Char(')');
        TabControlDet->addTab(t);
    }
    TabControlDet->setCurrentIndex(seleccion);
    m_cambiando = false;
}

// Opens a main tab: recounts its group, picks the first sub-tab worth seeing and loads it. Does
// nothing without a client.
void TFormVenCliGestion::SeleccionaMas(int pestana)
{
    if (!HayCliente())
        return;
    m_cambiando = true;
    TabControlMas->setCurrentIndex(pestana);
    m_cambiando = false;
    m_pestana = pestana;
    Paneles->setCurrentWidget(PanelDet);
    // Points into Cifras, not to a copy, so the tests below see the numbers that Cuenta has just
    // renewed.
    const int *n = Cifras.Contador;
    int sel = 0;
    db::Database &base = DApp->Base();
    const int cli = Codigo();
    {
        ui::HourglassGuard reloj;
        // Only the group of the chosen tab is counted again; the other figures stay as last
        // loaded. Actualidad falls to the default case and counts nothing.
        switch (pestana) {
        case Polizas:
            Cifras.Cuenta(base, cli, GrupoCliente::Polizas);
            // Policies in force win. With none, proposals come next and then cancelled ones: 0 in
            // force, 0 proposals and 4 cancelled open sub-tab 3.
            if (n[CntPolVigor] == 0)
                sel = n[CntPropuestas] ? 2 : n[CntPolAnuladas] ? 3 : 0;
            break;
        case Recibos:
            Cifras.Cuenta(base, cli, GrupoCliente::Recibos);
            // With nothing pending, the first group that has receipts is taken in the order
            // collected, cancelled, settled, dropped. So 0 collected, 2 cancelled and 9 settled
            // open sub-tab 3, not 2.
            if (n[CntRecPendientes] == 0)
                sel = n[CntRecCobrados]     ? 1
                      : n[CntRecAnulados]   ? 3
                      : n[CntRecLiquidados] ? 2
                      : n[CntRecBaja]       ? 4
                                            : 0;
            break;
        case Siniestros:
            Cifras.Cuenta(base, cli, GrupoCliente::Siniestros);
            // The comparison and the && bind tighter than the ?, so sub-tab 1 is chosen only if
            // there are no open claims and at least one closed; otherwise the open ones show, even
            // if empty.
            sel = n[CntSinAbiertos] == 0 && n[CntSinCerrados] ? 1 : 0;
            break;
        case Entregas:
            Cifras.Cuenta(base, cli, GrupoCliente::Entregas);
            sel = n[CntEntPendientes] == 0 && n[CntEntLiquidadas] ? 1 : 0;
            break;
        case Comunicados:
            Cifras.Cuenta(base, cli, GrupoCliente::Comunicados);
            break;
        case Archivex:
            Cifras.Cuenta(base, cli, GrupoCliente::Documentos);
            break;
        default:
            break;
        }
    }
    capturasMas();
    // Selects the sub-tab under m_cambiando, so SeleccionaDet below is the one call that loads the
    // list.
    filaDet(sel);
    if (pestana == Actualidad)
        abreTareas();
    SeleccionaDet(sel);
    // Under Actualidad, SeleccionaDet has switched back to the information panel, and then the
    // grid must not take the focus.
    if (Paneles->currentWidget() == PanelDet && isVisible())
        DBGridDet->setFocus();
}

// Shows one sub-tab, whether the user clicked it or the code asks for it. Its list is read from
// the database each time.
void TFormVenCliGestion::SeleccionaDet(int sub)
{
    if (!HayCliente())
        return;
    // Called from the code the tab may still be elsewhere; the flag keeps the move from calling
    // this method again.
    if (TabControlDet->currentIndex() != sub) {
        m_cambiando = true;
        TabControlDet->setCurrentIndex(sub);
        m_cambiando = false;
    }
    if (m_pestana == Actualidad && sub == 0) {
        muestraInformacion();
        return;
    }
    if (const Lista *l = buscaLista(m_pestana, sub)) {
        Paneles->setCurrentWidget(PanelDet);
        // Choosing a sub-tab returns to the list's own order, so a sort made by header click lasts
        // only while that list stays in view.
        m_orden = l->orden;
        m_campoOrden.clear();
        cargaLista(*l);
    }
}

// Runs a list's statement with the order in m_orden and rebuilds the grid for it. Both
// SeleccionaDet, with the default order, and ordenaLista, with the user's, end here; the row count
// then corrects the counter and the captions.
void TFormVenCliGestion::cargaLista(const Lista &l)
{
    ui::HourglassGuard reloj;
    // Remembered for ordenaLista, which loads the same list again.
    m_lista = &l;
    // Same order as MenuLista, whose value is the index.
    QMenu *menus[] = {pmPro, pmPol, pmRec, pmSin, pmEnt, pmCom, pmDoc};
    ponMenu(menus[l.menu]);
    LabelDet->setText(QString::fromUtf8(l.etiqueta));
    // The old statement is closed before its text is replaced.
    cdsDet->Close();
    // m_orden holds either the text of the table or a column number made by ordenaLista, so
    // nothing the user typed gets into the statement.
    cdsDet->SetSQL(l.sql +
                   (m_orden.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + m_orden));
    cdsDet->ParamByName(QStringLiteral("c")).SetAsInteger(Codigo());
    cdsDet->Open();
    FechaDatos = QDateTime::currentDateTime();

    // Columns: every one of the statement, with the list's titles, widths and texts.
    QHash<QString, const Columna *> porCampo;
    // Lower-case keys on both sides, as a database may return column names in another case than
    // the one written here. The pointers go into the list's own columns and last longer than this
    // hash.
    for (const Columna &c : l.columnas)
        porCampo.insert(QString::fromLatin1(c.campo).toLower(), &c);
    // Widths are given in average characters plus 8 pixels: with an average of 7 pixels, 40
    // characters make 288. Fields without a width start from their title plus 20 pixels.
    const QFontMetrics metricas = DBGridDet->fontMetrics();
    const int caracter = metricas.averageCharWidth();
    QList<ui::GridColumn> columnas;
    for (int i = 0; i < cdsDet->FieldCount(); ++i) {
        db::Field &f = cdsDet->Fields(i);
        // Gives nullptr for a field without a row in the table; the tests on c below allow for
        // that.
        const Columna *c = porCampo.value(f.FieldName().toLower());
        const QString titulo = c && c->titulo ? QString::fromUtf8(c->titulo) : f.FieldName();
        // Without a width of its own a column fits its title and a date or an amount.
        int ancho =
            c && c->ancho ? c->ancho * caracter + 8 : metricas.horizontalAdvance(titulo) + 20;
        // One digit more than a date has, as a margin; it is a minimum, so a long title still
        // fits.
        if (!(c && c->ancho) && (f.DataType() == db::FieldType::Date || (c && c->tipo == Importe)))
            ancho = std::max(ancho, metricas.horizontalAdvance(QStringLiteral("00/00/00000")));
        if (!(c && c->ancho) && f.DataType() == db::FieldType::DateTime)
            ancho =
                std::max(ancho, metricas.horizontalAdvance(QStringLiteral("00/00/0000 00:00:000")));
        ui::GridColumn g{f.FieldName(), titulo, ancho};
        // The field stays in the dataset and can still be read; only the grid leaves it out.
        if (c && c->tipo == Oculta)
            g.visible = false;
        if (c && c->tipo == SiNo)
            f.OnGetText = [](const db::Field &x) {
                return x.AsBoolean() ? QStringLiteral("Si") : QStringLiteral("No");
            };
        // "nn" stands for minutes in this format, as "mm" stands for months.
        if (c && c->tipo == Hora)
            f.SetDisplayFormat(QStringLiteral("hh:nn"));
        if (c && c->tipo == Importe) {
            // Every amount in the working currency with its sign, also the computed ones
            // (a pending balance) that are no money column of their own.
            f.OnGetText = [](const db::Field &x) { return ImporteGetText(x); };
            g.alignment = Qt::AlignRight | Qt::AlignVCenter;
        }
        columnas << g;
    }
    DBGridDet->setColumns(columnas);
    // Finds the column for the sort arrow. "Fecha DESC, Hora DESC" is cut to "Fecha DESC" and then
    // to "Fecha"; "pol.FecAlta DESC" loses its prefix and gives "FecAlta".
    const QString primero = m_orden.section(QLatin1Char(','), 0, 0).trimmed();
    QString campoOrden = primero.section(QLatin1Char(' '), 0, 0).section(QLatin1Char('.'), -1);
    // After a header click the order is a position such as "3 DESC", which names no field, so the
    // name saved by ordenaLista is used.
    if (!campoOrden.isEmpty() && campoOrden.at(0).isDigit())
        campoOrden = m_campoOrden;
    DBGridDet->setSortIndicatorFor(campoOrden, primero.endsWith(QLatin1String("DESC"))
                                                   ? Qt::DescendingOrder
                                                   : Qt::AscendingOrder);

    // The rows just read are the truest count; the main captions are rewritten below because their
    // sums include this counter.
    Cifras.Contador[l.contador] = cdsDet->RecordCount();
    const QString rotulo = QString::fromUtf8(l.rotulo) +
                           QString::number(Cifras.Contador[l.contador]) + QLatin1Char(')');
    // Guards the caption change like the other changes to this tab bar made by the code.
    m_cambiando = true;
    if (l.sub < TabControlDet->count())
        TabControlDet->setTabText(l.sub, rotulo);
    m_cambiando = false;
    capturasMas();
    habilita();
}

// Runs the list again in the order the user clicked. Ignored when no list is loaded or the
// information panel is in view.
void TFormVenCliGestion::ordenaLista(const QString &campo, Qt::SortOrder orden)
{
    if (!m_lista || !cdsDet->Active() || Paneles->currentWidget() != PanelDet)
        return;
    // Only a column of the list names the order.
    if (!cdsDet->FindField(campo))
        return;
    // By the column's place: a name may be ambiguous between the joined tables.
    int n = 0;
    // SQL counts columns from 1, hence i + 1. FindField above has made sure that the field exists,
    // so n does not stay at 0.
    for (int i = 0; i < cdsDet->FieldCount(); ++i)
        if (cdsDet->Fields(i).FieldName().compare(campo, Qt::CaseInsensitive) == 0)
            n = i + 1;
    // Riesgo as the third column, clicked for descending order, gives "3 DESC", and cargaLista
    // turns that into ORDER BY 3 DESC.
    m_orden =
        QString::number(n) + (orden == Qt::DescendingOrder ? QStringLiteral(" DESC") : QString());
    // Kept because a position alone does not tell cargaLista which header gets the arrow.
    m_campoOrden = campo;
    ui::guarded(this, [&] { cargaLista(*m_lista); });
}

// Reads the pending tasks of the current client. The close comes before the test, so without a
// client the grid is left empty and does not keep the last client's tasks.
void TFormVenCliGestion::abreTareas()
{
    cdsTar->Close();
    if (!HayCliente())
        return;
    cdsTar->ParamByName(QStringLiteral("iIDCliente")).SetAsInteger(Codigo());
    cdsTar->Open();
    FechaDatos = QDateTime::currentDateTime();
    tareaActual();
}

// Fits the two task actions to the task under the cursor: "Abrir tarea" needs a task and its
// service, "Ir a ..." a task with a link.
void TFormVenCliGestion::tareaActual()
{
    const bool filas = cdsTar->Active() && !cdsTar->IsEmpty();
    ui::Action *abrir = Accion(QStringLiteral("ActionTarAbrir"));
    abrir->setVisible(filas && !abrir->property("sinServicio").toBool());
    ui::Action *ira = Accion(QStringLiteral("ActionTarIra"));
    // Without a task the link is 0, outside the range tested below, so the action is hidden.
    const int enlace = filas ? cdsTar->FieldByName(QStringLiteral("IDEnlace")).AsInteger() : 0;
    // Indexed by the link's number, with an unused entry at 0. The range test must stay in front
    // of the access: link 2 with ID 125 gives "Ir a recibo Nº 125".
    static const char *const textos[] = {nullptr, "Ir a póliza Nº ", "Ir a recibo Nº ",
                                         "Ir a siniestro Nº "};
    ira->setVisible(enlace >= 1 && enlace <= 3);
    if (enlace >= 1 && enlace <= 3)
        ira->setText(QString::fromUtf8(textos[enlace]) +
                     cdsTar->FieldByName(QStringLiteral("ID")).AsString());
}

// Shows the first sub-tab of Actualidad. The figures come from Cifras as last counted, without a
// query.
void TFormVenCliGestion::muestraInformacion()
{
    ponMenu(pmMas);
    Paneles->setCurrentWidget(PanelInf);
    const TCifrasCliente &c = Cifras;
    ValueListEditorRes->PonValor(0, QString::number(c.Contador[CntPolVigor]));
    ValueListEditorRes->PonValor(1, QString::number(c.Contador[CntSinAbiertos]));
    ValueListEditorRes->PonValor(2, FormateaEuros(c.Tesoreria()));
    const Money resultado = c.Resultado(GPolN, GRecN, GSinN);
    // Money() serves as the zero amount. PonClave here belongs to the value list and renames the
    // row's label; it is not the window's method of the same name, which sets the search key.
    if (resultado > Money())
        ValueListEditorRes->PonClave(3, QStringLiteral("Ganancias"));
    else if (resultado < Money())
        ValueListEditorRes->PonClave(3, QStringLiteral("Pérdidas"));
    ValueListEditorRes->PonValor(3, FormateaEuros(resultado));
    habilita();
}

// Makes a menu the one in view: right click, "Acceso directo", row activation and the shortcuts of
// new and open all follow it.
void TFormVenCliGestion::ponMenu(QMenu *menu)
{
    m_menu = menu;
    Accion(QStringLiteral("ActionAccesoDirecto"))->setMenu(menu);
    // The shortcuts of new and open go to the menu in view.
    for (ui::Action *a : alMas->actions()) {
        const QString n = a->objectName();
        if (n == QLatin1String("ActionActualizar") || n == QLatin1String("ActionAyuda"))
            continue;
        // All actions hang from the same window, so a Ctrl+N left on the previous menu's action
        // would clash with the new one, and Qt runs neither when two match.
        a->setShortcut({});
    }
    QAction *nueva = nullptr;
    // Takes the first entry whose text starts with "&Nuev", such as "&Nueva póliza". "Nueva tarea
    // de póliza a cliente" lacks the ampersand and does not match, so in a menu like the receipts
    // one Ctrl+N does nothing.
    for (QAction *a : menu->actions())
        if (!nueva && !a->isSeparator() && a->text().startsWith(QLatin1String("&Nuev")))
            nueva = a;
    if (nueva)
        nueva->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    // The client menu has no default action, so Ctrl+A goes to "Abrir cliente" there; in the other
    // menus it goes to the entry that activating a row would run.
    if (QAction *d = menu == pmMas ? Accion(QStringLiteral("ActionAbrir")) : menu->defaultAction())
        d->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
}

// Decides the enabled state of the actions from three things: whether there is a client, whether a
// list with rows is in view, and the user's permissions. It must run after each change of client,
// panel or row. The task actions are left to tareaActual, and services not registered are hidden,
// not disabled.
void TFormVenCliGestion::habilita()
{
    const bool cli = HayCliente();
    // Row actions need the grid panel in front too: a list may still be open behind the
    // information panel, and its row is not what the user sees.
    const bool filas =
        cli && Paneles->currentWidget() == PanelDet && cdsDet->Active() && !cdsDet->IsEmpty();
    auto pon = [this](const char *n, bool on) {
        Accion(QString::fromLatin1(n))->setStateEnabled(on);
    };
    // A search may leave several clients open before one is picked; sending waits until a single
    // one remains.
    const bool unico = cli && cdsMas->RecordCount() == 1;
    pon("ActionAbrir", cli && TienePermiso(kAreaClientes, 2));
    pon("ActionActualizar", cli);
    // What is sent is the one client shown.
    pon("ActionEnviar", unico && TienePermiso(kAreaGestion, 5));
    pon("ActionEnvDocumento", unico && TienePermiso(kAreaGestion, 5));
    pon("ActionAccesoDirecto", cli);
    pon("ActionResumen", cli);
    pon("ActionTarNueCliente", cli);
    const bool tareas = areaAbierta("ActionTarea");
    const bool siniestros = areaAbierta("ActionSiniestroLista");
    // Opening the policy is also a condition for listing its receipts and claims further down.
    const bool polAbrir = filas && TienePermiso(kAreaPolizas, 0);
    for (const char *n : {"ActionProNueva", "ActionPolNueva"})
        pon(n, cli && TienePermiso(kAreaPolizas, 1));
    pon("ActionProAbrir", polAbrir);
    pon("ActionPolAbrir", polAbrir);
    for (const char *n :
         {"ActionProTarNueva", "ActionPolTarNueva", "ActionRecTarNueva", "ActionSinTarNueva"})
        pon(n, filas && tareas);
    pon("ActionPolRecNuevo", filas && TienePermiso(kAreaRecibos, 1));
    pon("ActionPolLisRecibo", polAbrir && TienePermiso(kAreaRecibos, 0));
    pon("ActionPolSinNuevo", filas && siniestros);
    pon("ActionPolLisSiniestro", polAbrir && TienePermiso(kAreaSiniestros, 0));
    const bool recAbrir = filas && TienePermiso(kAreaRecibos, 0);
    pon("ActionRecAbrir", recAbrir);
    pon("ActionRecCobAnuComision", recAbrir && areaAbierta("ActionCobro"));
    pon("ActionSinNuevo", cli && siniestros);
    pon("ActionSinAbrir", filas && siniestros);
    pon("ActionEntNueva", cli && areaAbierta("ActionEntrega"));
    pon("ActionEntAbrir", filas && areaAbierta("ActionEntrega"));
    pon("ActionComAbrir", filas && areaAbierta("ActionRegComunicado"));
    pon("ActionArchivexAbrir", filas && TienePermiso(kAreaArchivex, 0));
    pon("ActionArchivexDocumento", filas && TienePermiso(kAreaArchivex, 0));
    pon("ActionArchivexDigitalizar", cli && TienePermiso(kAreaArchivex, 1));
    pon("ActionArchivexImportar", cli && TienePermiso(kAreaArchivex, 1));
}

// What activating a row does: the default action of the list's menu, or of the task menu when
// tareas is true. The client menu has no default, so it is left out.
void TFormVenCliGestion::EjecutaDefecto(bool tareas)
{
    QMenu *m = tareas ? pmTar : m_menu;
    if (!m || m == pmMas)
        return;
    if (auto *a = qobject_cast<ui::Action *>(m->defaultAction()))
        a->execute();
}

// Calls a registered routine by name and does nothing if there is none, so an action whose part is
// absent causes no error.
void TFormVenCliGestion::servicio(const QString &rutina, const ArgumentosGestion &a)
{
    if (const ServicioGestion s = ServicioGestionDe(rutina))
        s(a);
}

// ---- actions ------------------------------------------------------------------------------

void TFormVenCliGestion::Actualizar()
{
    // Before the first search there is no statement to run again.
    if (!cdsMas->Active())
        return;
    Refrescando = true;
    // Read before the close, because Codigo gives 0 once cdsMas is closed.
    const int codigo = Codigo();
    // Closing and opening runs the same statement with the same argument, so changes to the
    // client's data come in. The filter set by Escoge is not touched, and the chosen client stays
    // alone.
    cdsMas->Close();
    cdsMas->Open();
    Refrescando = false;
    // If the client is no longer in the result, for example because its name has changed, the
    // first record takes its place.
    if (!cdsMas->Locate(QStringLiteral("Codigo"), codigo))
        cdsMas->First();
    abiertoMas();
    // Counts everything again and returns to the information panel, whatever tab was open.
    cargaCliente();
}

void TFormVenCliGestion::Enviar()
{
    if (!HayCliente())
        return;
    // The reports take their rows from m_filas, that is from cdsMas as it stands; that is why
    // habilita allows sending only with a single client. FechaDatos goes along as the time the
    // data was read.
    EnviarInforme(
        m_filas.get(), NombreUsuario, QString(), FechaDatos, FechaDatos,
        cdsMas->FieldByName(QStringLiteral("Movil")).AsString(),
        {report::reportClass<TQRCliGesPolVigor>(QStringLiteral("Pólizas en vigor")),
         report::reportClass<TQRCliGesRecPendiente>(QStringLiteral("Recibos pendientes"))},
        nullptr);
}

// Hands over the counters already loaded, so the summary agrees with the figures on the tabs.
void TFormVenCliGestion::Resumen()
{
    if (HayCliente())
        MuestraResumenCliente(this, Cifras);
}

// ---- openers ------------------------------------------------------------------------------

TFormVenCliGestion *AbreGestionCliente(int codigo)
{
    // Every route to the window (menu, keys, the quick-access bar, a record) passes here.
    if (!AutorizadoAbrir(kAreaGestion))
        return nullptr;
    // Made without a parent; whichever branch below shows it decides where it lives.
    // WA_DeleteOnClose frees it, so the caller must not delete the returned pointer nor keep it
    // after the window closes. Without authorisation the result is nullptr.
    auto *f = new TFormVenCliGestion;
    f->setAttribute(Qt::WA_DeleteOnClose);
    // Three ways to show the window, in order of preference: the current host, an MDI area, or a
    // window of its own.
    if (AnfitrionActual())
        AnfitrionActual()->MuestraHija(f);
    else if (QMdiArea *area = AreaMdi()) {
        QMdiSubWindow *s = area->addSubWindow(f);
        // In an MDI area the frame around the window needs the attribute too, or it would remain
        // after the close.
        s->setAttribute(Qt::WA_DeleteOnClose);
        ui::showNewMdiChild(area, s, {});
    } else {
        f->show();
    }
    // Searches after the window is shown; 0 means no client was asked for and leaves the window
    // ready for a search.
    if (codigo != 0)
        f->BuscaCodigo(codigo);
    f->EditBus->setFocus();
    return f;
}

// Same window inside a dialog that blocks until it is closed. The dialog lives on the stack and
// owns the window as its child, so both are gone on return.
void AbreGestionClienteModal(int codigo)
{
    if (!AutorizadoAbrir(kAreaGestion))
        return;
    QDialog d(QApplication::activeWindow());
    d.setObjectName(QStringLiteral("DialogoGestionCliente"));
    auto *l = new QVBoxLayout(&d);
    l->setContentsMargins(0, 0, 0, 0);
    // The dialog as parent is also how "Cerrar" recognises the modal case and calls accept.
    auto *f = new TFormVenCliGestion(&d);
    l->addWidget(f);
    // Copies the title already set in the constructor; the connection below brings only later
    // changes, such as the client's name after the search.
    d.setWindowTitle(f->windowTitle());
    QObject::connect(f, &QWidget::windowTitleChanged, &d, &QWidget::setWindowTitle);
    d.resize(1400, 900);
    if (codigo != 0)
        f->BuscaCodigo(codigo);
    ui::EjecutaModal(d);
}

namespace {

void abreVacia(TAnfitrion &)
{
    // 0 opens the window without a search.
    AbreGestionCliente(0);
}

// Two actions of the main program lead to the same empty window. Both objects register when the
// program starts, before main runs.
RegistroAccion regGestion("ActionGesCliente", abreVacia);
RegistroAccion regBuscar("ActionClienteBuscarExtendido", abreVacia);

// The quick client search opens the client's management window; windows that are
// themselves modal open it modally.
RegistroVentanaRegistro regVentana("GestionCliente", {{},
                                                      [](int c) { AbreGestionCliente(c); },
                                                      {},
                                                      [](int c) {
                                                          AbreGestionClienteModal(c);
                                                          // Returns the client it was given, since the
                                                          // management window does not hand back another
                                                          // choice.
                                                          return c;
                                                      }});

// From a receipt window, opens the client that the receipt names as Tomador, and does so modally,
// so that the receipt stays waiting underneath.
RegistroServicioRecibo regRecibo("ActionGestionCliente", [](TFormRecibo &f) {
    AbreGestionClienteModal(f.Mas->FieldByName(QStringLiteral("Tomador")).AsInteger());
});

} // namespace
