// The EIAC import passes: each accepted policy with its product, client, mandate, insured
// object, drivers and guarantees, and each accepted receipt with its commission split and
// the policy's current-receipt data, every one as a unit of work of its own.

#include "core/Fechas.h"
#include "import/CadenixAltas.h"
#include "import/CadenixComprobarRegistro.h"
#include "import/CadenixRutinas.h"
#include "import/CadenixTablas.h"
#include "import/eiac/CadenixEiac.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/PagedUnits.h"
#include "platform/db/WholeUnit.h"
#include "platform/ui/HourglassGuard.h"

#include <QProgressBar>
#include <cmath>

namespace {

// Turns the accepted policies and receipts of an EIAC file into rows of the broker's tables, one
// unit of work per object. ImportarPolizas and ImportarRecibos each hand ImportaObjetos a lambda;
// it walks the file, and the lambda passes over objects the work tables refuse and writes the rest
// through EnUnidad. A policy goes through ImportaPoliza, which collects the codes of the rows it
// depends on and gives them to GrabarPoliza. EnsayaPoliza runs that same path with m_ensayo set,
// so check and import convert the same values. A receipt needs its policy stored first: its
// amounts and commission split are worked out from the policy row.
QString S(const char *t)
{
    return QString::fromUtf8(t);
}

// Exact, case-sensitive lookup in a short table, first match taken. An unknown or empty code gives
// `otro`, so each caller decides there what an unlisted code becomes: "V" for a policy's
// situation, an empty text for its payment period.
QString Codigo(const QString &codigo,
               std::initializer_list<std::pair<const char *, const char *>> tabla,
               const QString &otro)
{
    for (const auto &[c, v] : tabla)
        if (codigo == QLatin1String(c))
            return QString::fromLatin1(v);
    return otro;
}

// Several file codes share one reason number. An unlisted or empty code gives 0, the value
// GrabarPoliza also stores for a policy without cancellation data.
int MotivoAnulaPoliza(const QString &c)
{
    static const std::pair<const char *, int> t[] = {
        {"AC", 10}, {"ER", 10}, {"EX", 4}, {"FA", 10}, {"IM", 3},  {"IN", 10},
        {"MN", 10}, {"RE", 10}, {"RP", 1}, {"SI", 8},  {"TR", 10}, {"NI", 10}};
    for (const auto &[k, v] : t)
        if (c == QLatin1String(k))
            return v;
    return 0;
}

// The number of a policy: IdPoliza, and "/" with the application when it is a non-zero integer.
QString NumeroPoliza(const TNodoEiac &datos)
{
    QString n = datos.Texto(S("IdPoliza"));
    if (datos.Tiene(S("IdAplicacion"))) {
        const QString a = datos.Texto(S("IdAplicacion"));
        // The application is appended as the file writes it, not as the parsed number: IdPoliza
        // "12345" with IdAplicacion "2" gives "12345/2", and with "0" it stays "12345".
        if (EnteroEiacOCero(a) != 0)
            n += QLatin1Char('/') + a;
    }
    return n;
}

// The amount of an element (an empty one is 0), a text that is no amount naming it.
Money ImporteDe(const TNodoEiac &padre, const QString &ruta, const QString &elemento)
{
    // `elemento` is separate from `ruta` so that repeated elements can be told apart in the
    // message: a charge's amount is read from "Importe" but reported as "Importe del cargo CO".
    try {
        return ImporteEiacOVacio(padre.Texto(ruta));
    } catch (const db::Error &e) {
        throw db::Error(S("elemento ") + elemento + S(": ") + e.message());
    }
}

Money ImporteDe(const TNodoEiac &padre, const QString &ruta)
{
    return ImporteDe(padre, ruta, ruta);
}

// A conversion of the text of an element, its failure naming the element.
template <typename F> auto DeElemento(const TNodoEiac &padre, const QString &ruta, F convierte)
{
    // Read outside the try, so that the element's name is added to failures of the conversion
    // alone.
    const QString texto = padre.Texto(ruta);
    try {
        return convierte(texto);
    } catch (const db::Error &e) {
        // The last step of the path is what the message names: "Fechas/FechaVencimiento" is
        // reported as "FechaVencimiento".
        throw db::Error(S("elemento ") + ruta.section(QLatin1Char('/'), -1) + S(": ") +
                        e.message());
    }
}

} // namespace

QDate FechaDeEiac(const TNodoEiac &padre, const QString &ruta)
{
    return DeElemento(padre, ruta, FechaEiac);
}

int EnteroDeEiac(const TNodoEiac &padre, const QString &ruta)
{
    return DeElemento(padre, ruta, EnteroEiac);
}

// Reads every amount and date before the caller writes anything, so a bad text throws while the
// receipt's unit has no rows yet.
ImportesReciboEiac LeeImportesReciboEiac(const TNodoEiac &dr)
{
    ImportesReciboEiac r;
    const TNodoEiac importes = dr.Hijo(S("DatosImportes/Importes"));
    for (const TNodoEiac &c : importes.Hijo(S("DatosCargos")).Hijos()) {
        const QString clase = c.Texto(S("ClaseCargo"));
        // The position in kCargos is the position in r.cargos, which ImportarRecibos later reads
        // by fixed index. A class that is not in the list matches nothing and its amount is not
        // even converted, so a bad text there does not refuse the receipt.
        for (int i = 0; i < 8; ++i)
            if (clase == QLatin1String(ImportesReciboEiac::kCargos[i]))
                r.cargos[i] = ImporteDe(c, S("Importe"), S("Importe del cargo ") + clase);
    }
    // Commissions of other classes are passed over unread; with no "ME" entry both amounts keep
    // their initial value.
    for (const TNodoEiac &c : dr.Hijo(S("DatosComisiones")).Hijos())
        if (c.Texto(S("ClaseComision")) == QLatin1String("ME")) {
            r.bruta = ImporteDe(c, S("ComisionBruta"));
            r.liquida = ImporteDe(c, S("ComisionLiquida"));
        }
    r.prima = ImporteDe(importes, S("PrimaNeta"));
    r.total = ImporteDe(importes, S("PrimaTotal"));
    r.efecto = FechaDeEiac(dr, S("Fechas/FechaEfectoActual"));
    r.vto = FechaDeEiac(dr, S("Fechas/FechaVencimiento"));
    return r;
}

ImportesPolizaEiac LeeImportesPolizaEiac(const TNodoEiac &poliza)
{
    const TNodoEiac importes = poliza.Hijo(S("DatosImportes/Importes"));
    return {importes.Tiene(S("PrimaNeta")) ? ImporteDe(importes, S("PrimaNeta")) : Money(),
            ImporteDe(importes, S("PrimaTotal"))};
}

namespace {

void AjustaMaximo(QProgressBar *barra, int maximo)
{
    // The bar is optional. The maximum is kept at 1 or more because a QProgressBar whose range is
    // 0 to 0 shows a busy indicator instead of progress.
    if (barra)
        barra->setMaximum(qMax(maximo, 1));
}

} // namespace

// ---- Policies ----

int TCadenixEiac::GrabarPoliza(const TNodoEiac &poliza, int cliente, int mandato, int patrimonio,
                               int compania, int ramo)
{
    const QString numero = NumeroPoliza(poliza.Hijo(S("DatosPoliza")));
    // Over every insurer's policies, on the width the number is stored with.
    const QStringList clave{S("Poliza")};
    // This return comes before the drivers, the replaced policy and the guarantees, so a policy
    // already present gains none of them from the file.
    if (const int c = busca(S("Poliza"), S("Codigo"), clave, {numero}))
        return c;

    std::vector<std::pair<QString, QVariant>> f;
    f.reserve(64);
    // Maps each field to its index in `f`. Defaults are set first and overwritten later, as
    // Cobrador is for "CO" collection; without the map the column would appear twice in the
    // insert.
    QHash<QString, size_t> donde; // a field set again keeps its place
    auto pon = [&](const QString &campo, const QVariant &v) {
        const auto it = donde.constFind(campo);
        if (it != donde.constEnd()) {
            f[*it].second = v;
            return;
        }
        donde.insert(campo, f.size());
        f.emplace_back(campo, v);
    };
    pon(S("Clase"), S("I"));
    pon(S("Recibo"), S("T"));
    pon(S("Cobro"), S("D"));
    pon(S("AviCobro"), false);
    pon(S("CorreoA"), S("T"));
    pon(S("GenRec"), false);
    pon(S("Poliza"), numero);
    pon(S("Compania"), compania);
    pon(S("Ramo"), ramo);
    pon(S("Proveedor"), 0);
    pon(S("Inspector"), 0);
    // Sub-agent and collector both start as the broker's own code. ImportarRecibos reads them back
    // from the policy row to decide who earns commission on a receipt.
    pon(S("Subagente"), Entorno.codigoMediador);
    pon(S("Cobrador"), Entorno.codigoMediador);
    pon(S("CobCia"), false);
    pon(S("CobBan"), false);
    pon(S("IDClienteMandato"), mandato);
    // Class "CO" removes the collector and sets both collection flags, replacing the defaults
    // above. ImportarRecibos applies the same rule to a receipt, from the receipt's own
    // GestionCobro.
    if (poliza.Texto(S("GestionCobro/ClaseGestion")) == QLatin1String("CO")) {
        pon(S("Cobrador"), 0);
        pon(S("CobCia"), true);
        pon(S("CobBan"), true);
    }
    // Anything not listed, an empty text included, becomes "V"; both "AN" and "EX" become "A".
    pon(S("Sit"), Codigo(poliza.Texto(S("SituacionPoliza")),
                         {{"AN", "A"}, {"ES", "S"}, {"EX", "A"}, {"PR", "P"}}, S("V")));
    pon(S("Motivo"), 0);
    // Stays 0 unless the policy carries DatosAnulacion. DetalleAnula has no such default: without
    // that element the column is left out of the insert.
    pon(S("MotivoAnula"), 0);
    if (poliza.Tiene(S("DatosAnulacion"))) {
        pon(S("MotivoAnula"), MotivoAnulaPoliza(poliza.Texto(S("DatosAnulacion/MotivoAnulacion"))));
        pon(S("DetalleAnula"), poliza.Texto(S("DatosAnulacion/DetalleAnulacion")));
    }
    const QString forPago = Codigo(poliza.Texto(S("FraccionPago")),
                                   {{"ME", "M"},
                                    {"BI", "B"},
                                    {"TR", "T"},
                                    {"CU", "C"},
                                    {"SE", "S"},
                                    {"AN", "A"},
                                    {"UN", "U"},
                                    {"EX", "U"}},
                                   QString());
    // An unlisted payment code leaves ForPago out of the row altogether instead of storing an
    // empty text. A later receipt that refreshes the policy fills it from its dates.
    if (!forPago.isEmpty())
        pon(S("ForPago"), forPago);
    const TNodoEiac fechas = poliza.Hijo(S("Fechas"));
    // The start date also dates the drivers and the guarantees below, and stands in for the
    // emission and request dates when those are empty.
    const QDate alta = FechaDeEiac(fechas, S("FechaEfectoInicial"));
    pon(S("FecAlta"), alta);
    pon(S("FechaCiclo"), alta);
    const QString emision = fechas.Texto(S("FechaEmision"));
    // An empty text falls back to the start date, while a text that is present but is no date
    // still throws, so a typing error is not hidden by the fallback. FecPro below works the same
    // way.
    pon(S("FecCargo"), emision.isEmpty() ? alta : FechaDeEiac(fechas, S("FechaEmision")));
    const QString solicitud = fechas.Texto(S("FechaSolicitud"));
    pon(S("FecPro"), solicitud.isEmpty() ? alta : FechaDeEiac(fechas, S("FechaSolicitud")));
    pon(S("EfeRecibo"), FechaDeEiac(fechas, S("FechaEfectoActual")));
    pon(S("VtoRecibo"), FechaDeEiac(fechas, S("FechaVencimiento")));
    if (fechas.Tiene(S("FechaFinSeguro")))
        pon(S("FecBaja"), FechaDeEiac(fechas, S("FechaFinSeguro")));
    pon(S("Tomador"), cliente);
    pon(S("IDPatrimonio"), patrimonio);

    // Drivers: the last habitual one and the last other one.
    int conHab = 0, conOca = 0;
    // Kept for the whole method: the drivers come from a single Riesgo element, whereas
    // GrabarCoberturas at the end receives every child.
    const TNodoEiac riesgos = poliza.Hijo(S("DatosRiesgos"));
    if (riesgos.Tiene(S("Riesgo"))) {
        const TNodoEiac riesgo = riesgos.Hijo(S("Riesgo"));
        // Both levels are tested before descending; a risk that is not a vehicle leaves both
        // driver codes at 0.
        if (riesgo.Tiene(S("RiesgoAutos")) && riesgo.Hijo(S("RiesgoAutos")).Tiene(S("Conductores")))
            for (const TNodoEiac &c : riesgo.Hijo(S("RiesgoAutos/Conductores")).Hijos()) {
                const bool habitual = c.Texto(S("ClaseConductor")) == QLatin1String("HA");
                // Runs for each driver, also for those the policy will not point to. With two "HA"
                // drivers both are imported and ConHab keeps the second; any class other than "HA"
                // competes for ConOca.
                const int codigo = ImportarConductor(c, alta);
                (habitual ? conHab : conOca) = codigo;
            }
    }
    pon(S("ConHab"), conHab);
    pon(S("ConOca"), conOca);
    pon(S("Beneficiario"), 0);
    const ImportesPolizaEiac importes = LeeImportesPolizaEiac(poliza);
    pon(S("Prima"), importes.prima.toDouble());
    pon(S("Total"), importes.total.toDouble());
    // Placeholders: a receipt of class "CA", "NP" or "MO" later writes Impuesto, RecExt, Consorcio
    // and Comision with its own amounts. Bonifica is not touched by that update.
    for (const char *c : {"Impuesto", "RecExt", "Bonifica", "Consorcio", "Comision"})
        pon(S(c), 0.0);
    int reeA = 0;
    if (poliza.Tiene(S("DatosPolizaReemplazada"))) {
        const TNodoEiac r = poliza.Hijo(S("DatosPolizaReemplazada/DatosPolizaReemplazada"));
        // The replaced number is cut to the column's width before the comparison, as stored
        // numbers are. MIN yields NULL when nothing matches, which toInt turns into 0, the value
        // for no replaced policy.
        QString anterior = r.Texto(S("IdPoliza"));
        if (r.Tiene(S("IdAplicacion")))
            anterior += QLatin1Char('/') + r.Texto(S("IdAplicacion"));
        // The number is bound: whatever it holds, it names one policy or none.
        if (!anterior.isEmpty())
            reeA = base()
                       .scalar(S("SELECT MIN(Codigo) FROM Poliza WHERE Poliza = ?"),
                               {{QString(), TextoColumna(S("Poliza"), S("Poliza"), anterior)}})
                       .toInt();
    }
    pon(S("ReeA"), reeA);
    pon(S("ReeS"), 0);
    // Taken after the drivers are imported and just before the insert that uses it. The links and
    // guarantees below need this code, so they follow the insert.
    const int codigo = siguiente(S("Poliza"), S("Codigo"));
    pon(S("Codigo"), codigo);
    inserta(S("Poliza"), f);
    // Without this, a second policy with the same number later in the pass could miss the row and
    // be added twice, because the search at the top works from remembered rows.
    anota(S("Poliza"), clave, {numero}, codigo);
    // Closes the link in both directions: the new row names the old one in ReeA, the old one names
    // the new in ReeS. This statement goes straight to the database, so it has to test m_ensayo
    // itself or a check pass would change the broker's data.
    if (reeA > 0 && !m_ensayo)
        base().exec(S("UPDATE Poliza SET ReeS = ? WHERE Codigo = ?"),
                    {{QString(), codigo}, {QString(), reeA}});
    GrabarCoberturas(riesgos.Hijos(), codigo, ramo, alta);
    return codigo;
}

void TCadenixEiac::ImportaObjetos(
    const QString &fichero, const char *clase, const QString &que,
    const std::function<void(const TNodoEiac &, QString &numero)> &trata)
{
    TFicheroEiac f(fichero);
    // Sizes the bar from a count of the file, before the paged units exist.
    AjustaMaximo(Entorno.barra, TFicheroEiac::Cuenta(fichero));
    // Each object is its own unit, committed a page of objects at a time.
    db::PagedUnits paginas(base());
    // Lets EnUnidad report finished units to this pass. It points to a local object, so both ways
    // out of this method must set it back to null.
    m_paginas = &paginas;
    altas().EmpiezaPasada();
    LecturasEnPaginasCadenix trabajo(*Entorno.tmp, base()); // each object's work row
    QString numero; // of the object being handled, as far as it was read
    // The outer try restores the reader's state on any exception; the inner one inside the loop
    // just adds the object's place and number to database errors.
    try {
        while (f.Siguiente()) {
            const TNodoEiac objeto = f.Objeto();
            // Objects of other kinds neither move the bar nor count as a read of the work table.
            if (!objeto.EsDeNombre(clase))
                continue;
            // Cleared per object, so that an error met before the number is read is not blamed on
            // the previous object's number.
            numero.clear();
            try {
                trata(objeto, numero);
            } catch (const db::Error &e) {
                // Does not return: the new error leaves through the outer catch, which ends the
                // pass. Exceptions other than db::Error reach that catch unchanged.
                ErrorEnObjetoEiac(e, UbicacionEiac(f), numero.isEmpty() ? QString() : que + numero);
            }
            // Reached for refused objects as well, since `trata` has looked up their work row too.
            trabajo.siguiente();
            AvanzaBarra();
        }
        m_paginas = nullptr;
        altas().TerminaPasada();
        // Inside the try on purpose: a failure while the last page is committed also clears the
        // remembered rows, as some of them may not have been kept. TerminaPasada then runs a
        // second time, from the catch.
        paginas.finish();
    } catch (...) {
        // What the failed unit added was taken back: search the tables again.
        m_paginas = nullptr;
        altas().TerminaPasada();
        OlvidaBusquedas();
        throw;
    }
}

void TCadenixEiac::EnUnidad(const std::function<bool()> &escribe)
{
    // The object and every row it brings commit together; any failure rolls it back whole
    // and ends the pass, so its statements need no savepoint each.
    db::WholeUnit entera(base());
    // Declared after the WholeUnit, hence destroyed before it. When `escribe` throws, commit is
    // not reached and the transaction ends by rolling back.
    db::Transaction unidad(base());
    m_filaCliente.reset(); // a unit rolled back may have written it
    // False means that nothing had to be written. The empty unit is still closed by the commit,
    // but it is neither counted nor added to the page.
    const bool escrito = escribe();
    unidad.commit();
    if (!escrito)
        return;
    // Counted after the commit, so a unit whose commit throws is not reported as imported.
    ++Importados;
    if (m_paginas)
        m_paginas->next();
}

// The order follows the dependencies: the mandate and the insured object belong to the client, so
// its code must exist first, and GrabarPoliza needs all of them. EnUnidad is opened by the caller,
// not here, because EnsayaPoliza runs this same method without a unit.
int TCadenixEiac::ImportaPoliza(const TNodoEiac &poliza, const QString &compania, int cia)
{
    const int ramo = BuscarRamo(poliza.Hijo(S("DatosPoliza/DatosRamo")), compania);
    const QDate fecha = FechaDeEiac(poliza, S("Fechas/FechaEfectoInicial"));
    const int cliente = ImportarPersona(poliza.Hijo(S("Tomador")), fecha);
    int mandato = 0;
    const TNodoEiac cobro = poliza.Hijo(S("GestionCobro"));
    // Without bank account data the policy keeps mandate 0.
    if (cobro.Tiene(S("DatosFormaPago")) &&
        cobro.Hijo(S("DatosFormaPago")).Tiene(S("DatosCuentaCorriente")))
        mandato = ImportarMandato(cobro.Hijo(S("DatosFormaPago/DatosCuentaCorriente")), cliente);
    const int patrimonio = ImportarRiesgo(poliza.Hijo(S("DatosRiesgos")).Hijos(), cliente, fecha);
    return GrabarPoliza(poliza, cliente, mandato, patrimonio, cia, ramo);
}

void TCadenixEiac::EnsayaPoliza(const TNodoEiac &poliza, const QString &compania)
{
    // Every value the import reads is converted as the import converts it, so that what it
    // would refuse is refused now; the searches of the broker's rows run as well, since a
    // value is read only where a row is to be added.
    struct Ensayo
    {
        // A guard whose destructor ends the try also when the import throws, which is the expected
        // outcome for a policy to be refused. If m_ensayo stayed true, later imports would write
        // nothing.
        TCadenixEiac &l;
        explicit Ensayo(TCadenixEiac &lector) : l(lector) { l.m_ensayo = true; }
        ~Ensayo()
        {
            l.m_ensayo = false;
            l.m_filaCliente.reset(); // it may hold a client that was not written
            l.m_clientesEnsayo.clear();
        }
    } ensayo(*this);
    // The insurer's number ends up in the policy row's Compania field, which a try does not write,
    // so the lenient conversion is enough here; ImportarPolizas uses the strict one.
    ImportaPoliza(poliza, compania, EnteroEiacOCero(compania));
}

bool TCadenixEiac::ImportarPolizas(const QString &fichero, const QString &compania, const QDate &)
{
    ui::HourglassGuard reloj;
    Importados = 0;
    Fallos.clear();
    // Throws on a company that is no number before the file is opened.
    const int cia = EnteroEiac(compania);
    // Rows remembered from an earlier pass may have changed since; the import starts from what the
    // tables hold now.
    OlvidaBusquedas();
    ImportaObjetos(fichero, "Poliza", S("póliza nº "), [&](const TNodoEiac &hijo, QString &numero) {
        // Set first, so that a failure in any later step can name the policy. This is the bare
        // IdPoliza, under which the work table is searched; the stored-policy test below uses the
        // number with its application, as GrabarPoliza stores it.
        numero = hijo.Texto(S("DatosPoliza/IdPoliza"));
        // A refused policy returns before a unit is opened, so Importados does not change.
        if (!PolizaAceptada(numero))
            return;
        EnUnidad([&] {
            // Stored by an earlier run (one stopped by a later policy and started again):
            // nothing of it is written again.
            if (PolizaGrabadaCadenix(base(), cia, NumeroPoliza(hijo.Hijo(S("DatosPoliza")))))
                return false;
            ImportaPoliza(hijo, compania, cia);
            return true;
        });
    });
    return true;
}

// ---- Receipts ----

namespace {

// When no Subagent row is found these defaults apply: an empty `comision` matches neither scheme,
// so the sub-agent's rate is 0, and a group of 0 gives a collector no commission.
struct Subagente
{
    bool existe = false;
    QString comision;
    int gruCom = 0;
    double ret = 0, comisionPro = 0, comisionCar = 0;
};

// The commission terms of a product for a commission group. a[0] is the rate of the first policy
// year and a[7] that of the eighth and later ones; without a row every rate is 0.
struct GrupoRamo
{
    bool existe = false;
    QString pnct;
    double a[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    double comCob = 0, maxCob = 0, minCob = 0;
};

// Values read once per pass, by key.
template <typename K, typename V> class Memo
{
public:
    // A default built for a missing row is remembered too, so its query is not repeated. The
    // reference points into the hash and a later insertion may move it; the lambdas that wrap a
    // Memo return copies for that reason.
    template <typename F> const V &operator()(const K &k, F lee)
    {
        auto it = m_valores.find(k);
        if (it == m_valores.end())
            it = m_valores.insert(k, lee());
        return *it;
    }

private:
    QHash<K, V> m_valores;
};

// A zero premium or commission gives 0 per cent instead of an infinite value that would end up in
// the row.
double Divide(double x, double y)
{
    return y == 0 ? 0 : x / y;
}

// Half to the even integer.
int RedondeaPar(double v)
{
    return int(std::nearbyint(v)); // the default rounding mode rounds halves to even
}

QString ForPagoDeMeses(int n)
{
    // Months without a letter of their own, such as 0, 5 or 7, fall to "A" together with 12.
    switch (n) {
    case 1:
        return S("M");
    case 2:
        return S("B");
    case 3:
        return S("T");
    case 4:
        return S("C");
    case 6:
        return S("S");
    default:
        return S("A");
    }
}

} // namespace

QString ForPagoEiac(const QDate &efecto, const QDate &vencimiento)
{
    // The absolute value makes the order of the dates irrelevant. With an invalid date daysTo
    // gives 0 days, which ends as "A".
    const double dias = std::abs(double(efecto.daysTo(vencimiento)));
    // 181 days are 5.95 months, rounded to 6, so "S"; 365 days are 11.99, rounded to 12, so "A";
    // 15 days are 0.49, rounded to 0, so "A" as well.
    return ForPagoDeMeses(RedondeaPar(dias / 30.4375));
}

int EmisionEiac(const QDate &altaPoliza, const QDate &efecto)
{
    // Missing dates count as the first year. The result is at least 1 on every path, which the
    // rate lookup in ImportarRecibos relies on for its array index.
    if (!altaPoliza.isValid() || !efecto.isValid() || efecto < altaPoliza)
        return 1;
    return qMax(1, AnualidadPoliza(altaPoliza, efecto));
}

bool TCadenixEiac::ImportarRecibos(const QString &fichero, const QString &compania,
                                   const QDate &cargo)
{
    ui::HourglassGuard reloj;
    Importados = 0;
    Fallos.clear();
    // The value is dropped: the call serves to throw on a company that is no number before the
    // pass starts. Each receipt takes its insurer from its policy's row.
    EnteroEiac(compania);
    db::Database &bd = base();

    // The work row of a receipt number (the first of the number decides), by its index: the
    // scratch file is SQLite, its rows in the order written.
    auto poliza = [&](const QString &numero) {
        // A receipt without a number is looked up with IS NULL, because in SQL a comparison with
        // NULL using "=" matches no row. No work row, or one without a policy, gives 0, which the
        // caller treats as refused.
        return Entorno.tmp
            ->scalar(numero.isEmpty()
                         ? S("SELECT IDPoliza FROM tblCadenixRecibo WHERE RecCia IS NULL ORDER BY "
                             "rowid LIMIT 1")
                         : S("SELECT IDPoliza FROM tblCadenixRecibo WHERE RecCia = ? ORDER BY "
                             "rowid LIMIT 1"),
                     numero.isEmpty() ? db::Params() : db::Params{{QString(), numero}})
            .toInt();
    };
    // What the commission split reads, read once per pass.
    Memo<int, double> retenciones;
    auto retencion = [&](int cia) {
        return retenciones(cia, [&] {
            return bd
                .scalar(S("SELECT Retencion FROM Compania WHERE Codigo = ?"), {{QString(), cia}})
                .toDouble();
        });
    };
    Memo<int, Subagente> subagentes;
    auto subagente = [&](int codigo) {
        return subagentes(codigo, [&] {
            Subagente s;
            const db::ResultSet rs = bd.select(
                S("SELECT Comision, GruCom, Ret, ComisionPro, ComisionCar FROM Subagent WHERE "
                  "Codigo = ?"),
                {{QString(), codigo}});
            if (!rs.rows.isEmpty()) {
                const auto &r = rs.rows[0];
                s = {true,
                     r.value(0).toString(),
                     r.value(1).toInt(),
                     r.value(2).toDouble(),
                     r.value(3).toDouble(),
                     r.value(4).toDouble()};
            }
            return s;
        });
    };
    Memo<QString, GrupoRamo> grupos;
    auto grupo = [&](int ramo, int gruCom) {
        // The slash keeps the two numbers apart: product 12 with group 3 is "12/3", product 1 with
        // group 23 is "1/23".
        const QString k = QString::number(ramo) + QLatin1Char('/') + QString::number(gruCom);
        return grupos(k, [&] {
            GrupoRamo g;
            // Should the pair have several rows, the one with the lowest Codigo decides, thanks to
            // the ordering.
            const db::ResultSet rs = bd.select(
                S("SELECT PNCT, A1, A2, A3, A4, A5, A6, A7, A8, ComCob, MaxCob, MinCob FROM "
                  "RamCom WHERE Ramo = ? AND GruCom = ? ORDER BY Codigo"),
                {{QString(), ramo}, {QString(), gruCom}});
            if (!rs.rows.isEmpty()) {
                const auto &r = rs.rows[0];
                g.existe = true;
                g.pnct = r.value(0).toString();
                // PNCT is column 0 of the result, so A1 to A8 are columns 1 to 8 and land in a[0]
                // to a[7]. The fixed positions depend on the order of the SELECT list.
                for (int i = 0; i < 8; ++i)
                    g.a[i] = r.value(i + 1).toDouble();
                g.comCob = r.value(9).toDouble();
                g.maxCob = r.value(10).toDouble();
                g.minCob = r.value(11).toDouble();
            }
            return g;
        });
    };

    ImportaObjetos(fichero, "Recibo", S("recibo nº "), [&](const TNodoEiac &hijo, QString &numero) {
        const TNodoEiac dr = hijo.Hijo(S("DatosRecibo"));
        numero = dr.Texto(S("IdRecibo"));
        const int idPoliza = poliza(numero);
        if (idPoliza == 0)
            return; // refused by the check
        // The policy is read inside the receipt's unit: a read refused there leaves the
        // page usable, as any statement of the unit (and costs no savepoint of its own).
        EnUnidad([&] {
            const db::ResultSet pol = bd.select(
                S("SELECT Codigo, ForPago, Compania, Ramo, Subagente, Proveedor, Inspector, "
                  "Cobrador, Tomador, FecAlta FROM Poliza WHERE Codigo = ?"),
                {{QString(), idPoliza}});
            // The work table named a policy that is no longer there. The receipt is passed over
            // without an error and is not counted.
            if (pol.rows.isEmpty())
                return false;
            const auto &p = pol.rows[0];
            // Stored by an earlier run (one stopped by a later record and started again):
            // nothing of it is written again.
            if (ReciboGrabadoCadenix(bd, p.value(2).toInt(), numero))
                return false;

            // Charges and the broker's commission.
            const ImportesReciboEiac importes = LeeImportesReciboEiac(dr);
            // Indexes follow kCargos: 0 CO, 1 AR, 2 CN, 3 CL, 4 IM, 5 IP, 6 RE, 7 NI. Reordering
            // that list would silently move amounts between the three totals below, which use each
            // class exactly once.
            const Money *cargos = importes.cargos;
            const Money consorcio = cargos[0];
            const Money impuesto = cargos[4] + cargos[1] + cargos[3] + cargos[2] + cargos[7];
            const Money recExt = cargos[5] + cargos[6];
            const Money bruta = importes.bruta, liquida = importes.liquida;
            const Money prima = importes.prima, total = importes.total;
            const QDate efecto = importes.efecto, vto = importes.vto;
            const QString claseRecibo = dr.Texto(S("ClaseRecibo"));
            // These three classes make the receipt the policy's current one: its dates, amounts
            // and payment period are copied to the policy further down. "EX" and "SU" receipts
            // leave the policy as it was.
            const bool refresca = claseRecibo == QLatin1String("CA") ||
                                  claseRecibo == QLatin1String("NP") ||
                                  claseRecibo == QLatin1String("MO");
            const QString tipRec = Codigo(
                claseRecibo, {{"CA", "C"}, {"NP", "P"}, {"MO", "C"}, {"EX", "E"}, {"SU", "S"}}, {});
            QString forPagoPoliza = p.value(1).toString();
            // The period comes from the receipt's own dates and replaces the policy's, both in the
            // policy row and in this receipt. Other classes keep what the policy has.
            if (refresca)
                forPagoPoliza = ForPagoEiac(efecto, vto);

            // The receipt.
            const int cia = p.value(2).toInt(), ramo = p.value(3).toInt(), sub = p.value(4).toInt();
            int cobrador = p.value(7).toInt();
            bool cobCia = false;
            if (dr.Texto(S("GestionCobro/ClaseGestion")) == QLatin1String("CO")) {
                cobrador = 0;
                cobCia = true;
            }
            // Compares the receipt's effect date with the policy's FecAlta; the year found selects
            // the sub-agent's rate below.
            const int emision = EmisionEiac(p.value(9).toDate(), efecto);
            // Types "S" and "E" are stored with payment period "U", whatever the policy's period
            // is.
            const QString forPago = tipRec == QLatin1String("S") || tipRec == QLatin1String("E")
                                        ? S("U")
                                        : forPagoPoliza;
            const QString situacion = dr.Texto(S("SituacionRecibo"));
            int motivoAnula = 0;
            QVariant detalleAnula;
            if (situacion == QLatin1String("AN")) {
                // Used when no movement gives a known reason. Later movements overwrite earlier
                // ones; an unlisted code keeps the reason found so far, although its description
                // still replaces the previous one. When no movement carries Anulacion, the
                // description stays null.
                motivoAnula = 10;
                for (const TNodoEiac &m : dr.Hijo(S("MovimientosRecibo")).Hijos())
                    if (m.Tiene(S("Anulacion"))) {
                        static const std::pair<const char *, int> motivos[] = {
                            {"CA", 10}, {"EX", 4},  {"FA", 3},  {"PE", 6},  {"PA", 10},
                            {"RE", 1},  {"RH", 10}, {"SE", 10}, {"TR", 10}, {"NI", 10}};
                        const QString mot = m.Texto(S("Anulacion/MotivoAnulacion"));
                        for (const auto &[c, v] : motivos)
                            if (mot == QLatin1String(c))
                                motivoAnula = v;
                        detalleAnula = m.Texto(S("Anulacion/DescripcionMotivo"));
                    }
            }
            const QString sitA = Codigo(
                situacion,
                {{"PE", "P"}, {"CO", "C"}, {"DE", "P"}, {"AN", "A"}, {"RE", "P"}, {"LI", "C"}},
                S("P"));

            // Agency side.
            const Money comA = bruta;
            // With gross commission 150 on a net premium of 1000 this is 15 per cent.
            const double porA = Divide(bruta.toDouble() * 100, prima.toDouble());
            QVariant retA, irA;
            // Three cases. A zero net commission means that the insurer's own rate applies: gross
            // 150 at 15 per cent withholds 22.50. A net that differs from the gross gives the
            // withholding directly: 150 less 127.50 is 22.50, and the rate is worked back to 15.
            // When both are equal, rate and amount stay null.
            if (liquida.isZero()) {
                const double r = retencion(cia);
                retA = r;
                irA = RedondeaCentimosPar(comA * (r / 100)).toDouble();
            } else if (liquida != bruta) {
                const Money ir = bruta - liquida;
                irA = ir.toDouble();
                retA = Divide(ir.toDouble() * 100, comA.toDouble());
            }
            // Sub-agent side.
            double porS = 0;
            QString cs;
            const Subagente s = subagente(sub);
            // Scheme "F" pays one of the sub-agent's own two rates, first year or later years, on
            // the agency's commission. Scheme "G" takes both the base and the rate from the
            // product's commission group.
            if (s.comision == QLatin1String("F")) {
                cs = S("C");
                porS = emision == 1 ? s.comisionPro : s.comisionCar;
            } else if (s.comision == QLatin1String("G")) {
                const GrupoRamo g = grupo(ramo, s.gruCom);
                cs = g.pnct;
                // The year is at least 1, so the index stays within 0 to 7: year 1 reads a[0],
                // year 8 and year 12 both read a[7].
                porS = g.a[qMin(emision, 8) - 1];
            }
            // Stays zero for any other base code, an empty one included, and then commission and
            // withholding are zero too although PorS is still stored.
            Money baseS;
            if (cs == QLatin1String("P") || cs == QLatin1String("N"))
                baseS = prima; // no bonus on these receipts
            else if (cs == QLatin1String("T"))
                baseS = total;
            else if (cs == QLatin1String("C"))
                baseS = comA;
            // Each step is rounded to cents before the next: a base of 150 at 40 per cent is
            // 60.00, and a withholding of 15 per cent on that is 9.00.
            const Money comS = RedondeaCentimosPar(baseS * (porS / 100));
            const double retS = s.ret;
            const Money irS = RedondeaCentimosPar(comS * (retS / 100));
            // Collector side.
            double porC = 0, retC = 0;
            Money comC, irC;
            // A collector earns commission when it is neither the policy's sub-agent, nor absent,
            // nor the broker itself. Its group must also be non-zero, otherwise everything here
            // stays 0.
            if (cobrador != sub && cobrador != 0 && cobrador != Entorno.codigoMediador) {
                const Subagente c = subagente(cobrador);
                if (c.gruCom != 0) {
                    const GrupoRamo g = grupo(ramo, c.gruCom);
                    porC = g.comCob;
                    comC = RedondeaCentimosPar(total * (porC / 100));
                    const Money maximo = Money::fromDouble(g.maxCob),
                                minimo = Money::fromDouble(g.minCob);
                    // The minimum is applied last, so it wins if it exceeds the maximum. With a
                    // total of 500 at 2 per cent the commission is 10; a maximum of 6 cuts it to
                    // 6.
                    if (comC > maximo || comC < minimo) {
                        if (comC > maximo)
                            comC = maximo;
                        if (comC < minimo)
                            comC = minimo;
                        // Recomputed so that the stored rate matches the limited amount: 6 on 500
                        // is 1.2 per cent.
                        porC = Divide(comC.toDouble() * 100, total.toDouble());
                    }
                    retC = c.ret;
                    irC = RedondeaCentimosPar(comC * (retC / 100));
                }
            }

            // In the same unit as the receipt's insert, so the policy cannot point to a receipt
            // that was rolled back. Receipts are taken in file order: the last refreshing one
            // leaves its data, whatever its dates.
            if (refresca)
                actualiza(S("Poliza"), S("Codigo"), idPoliza,
                          {{S("RecCia"), numero},
                           {S("EfeRecibo"), efecto},
                           {S("VtoRecibo"), vto},
                           {S("Total"), total.toDouble()},
                           {S("Prima"), prima.toDouble()},
                           {S("Comision"), bruta.toDouble()},
                           {S("Consorcio"), consorcio.toDouble()},
                           {S("RecExt"), recExt.toDouble()},
                           {S("Impuesto"), impuesto.toDouble()},
                           {S("ForPago"), forPagoPoliza}});
            const int codigo = siguiente(S("Recibo"), S("Codigo"));
            // The agency, sub-agent and collector sides (suffixes A, S and C) share the same
            // situation, dated on the effect date. CobCia and CobBan take the same flag, as in
            // GrabarPoliza.
            inserta(S("Recibo"), {{S("Codigo"), codigo},
                                  {S("Poliza"), idPoliza},
                                  {S("RecCia"), numero},
                                  {S("Compania"), cia},
                                  {S("Ramo"), ramo},
                                  {S("Proveedor"), p.value(5).toInt()},
                                  {S("Inspector"), p.value(6).toInt()},
                                  {S("SubAgente"), sub},
                                  {S("Cobrador"), cobrador},
                                  {S("Tomador"), p.value(8).toInt()},
                                  {S("FecCargo"), cargo},
                                  {S("Efecto"), efecto},
                                  {S("Vto"), vto},
                                  {S("Emision"), emision},
                                  {S("Prima"), prima.toDouble()},
                                  {S("Bonifica"), 0.0},
                                  {S("Consorcio"), consorcio.toDouble()},
                                  {S("Impuesto"), impuesto.toDouble()},
                                  {S("RecExt"), recExt.toDouble()},
                                  {S("Total"), total.toDouble()},
                                  {S("Anticipo"), 0.0},
                                  {S("Entrega"), 0.0},
                                  {S("Cobrado"), 0.0},
                                  {S("ExcluirCobertura"), false},
                                  {S("CobCia"), cobCia},
                                  {S("CobBan"), cobCia},
                                  {S("TipRec"), tipRec},
                                  {S("ForPago"), forPago},
                                  {S("Motivo"), 0},
                                  {S("MotivoAnula"), motivoAnula},
                                  {S("DetalleAnula"), detalleAnula},
                                  {S("SitA"), sitA},
                                  {S("FSitA"), efecto},
                                  {S("ComA"), comA.toDouble()},
                                  {S("PorA"), porA},
                                  {S("RetA"), retA},
                                  {S("IRA"), irA},
                                  {S("CA"), S("N")},
                                  {S("SitS"), sitA},
                                  {S("FSitS"), efecto},
                                  {S("PorS"), porS},
                                  {S("ComS"), comS.toDouble()},
                                  {S("RetS"), retS},
                                  {S("IRS"), irS.toDouble()},
                                  {S("CS"), cs},
                                  {S("SitC"), sitA},
                                  {S("FSitC"), efecto},
                                  {S("PorC"), porC},
                                  {S("ComC"), comC.toDouble()},
                                  {S("RetC"), retC},
                                  {S("IRC"), irC.toDouble()}});
            return true;
        });
    });
    // Failures leave as exceptions, so reaching this line means the whole file was walked; how
    // many receipts were written is in Importados.
    return true;
}
