/*
 * Builds, totals, checks, settles and reverses periodic settlements with a party, and keeps their
 * payment lines, over tables whose names come from a TipoLiquidacion, so one engine serves several
 * kinds of party. A settlement starts open (Sit 'P'), is filled in bulk by Prel or item by item by
 * hand, and has its sums stored in the header by CalculaLiquidacion. Liquida then marks its
 * receipts and claim payments as settled and posts the stored sums as one accounting entry;
 * Invierte undoes both. Methods that post answer true when they fail, while those returning a text
 * answer empty when there is no objection. Accounting years are activated before a posting unit
 * begins, and a failure inside the unit cancels the whole of it.
 */
#include "Liquidacion.h"

#include "core/Moneda.h"
#include "core/Registros.h"
#include "platform/db/BulkWriter.h"
#include "platform/db/Catalog.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/GroupedWrite.h"
#include "platform/db/Table.h"
#include "platform/db/WholeUnit.h"
#include "platform/ui/Dialogs.h"

#include <functional>
#include <map>
#include <set>

namespace {

// A row of a result by column name.
class Fila
{
public:
    // The result set is kept by reference, so a Fila must not outlive it; the row number is not
    // checked and has to be a valid one.
    Fila(const db::ResultSet &rs, int fila) : m_rs(rs), m_fila(fila) {}
    // A column the query did not select gives a null value instead of an error, so entero answers
    // 0, texto an empty string and logico false. A misspelt name therefore shows up as empty data,
    // not as a failure.
    QVariant v(const char *c) const
    {
        const int i = m_rs.columnIndex(QString::fromLatin1(c));
        return i < 0 ? QVariant() : m_rs.rows[m_fila].value(i);
    }
    int entero(const char *c) const { return v(c).toInt(); }
    // Has no test for a missing column, unlike v, so the query must select it. Lee looks for
    // "Cobrado" before asking for it because some headers lack that column.
    Money dinero(const char *c) const
    {
        return m_rs.money(m_fila, m_rs.columnIndex(QString::fromLatin1(c)));
    }
    QString texto(const char *c) const { return v(c).toString(); }
    bool logico(const char *c) const { return v(c).toBool(); }
    QDate fecha(const char *c) const { return v(c).toDate(); }

private:
    const db::ResultSet &m_rs;
    int m_fila;
};

// Empty texts are stored as NULL, so the rows hold one form of "no value" for policy numbers,
// insurer references and the like.
QVariant nulo(const QString &s)
{
    return s.isEmpty() ? QVariant() : QVariant(s);
}

// An invalid QDate becomes NULL in the database rather than an invalid date value.
QVariant fechaONulo(const QDate &d)
{
    return d.isValid() ? QVariant(d) : QVariant();
}

// The record locks of the receipts and claim payments being settled, released at the end,
// so that another workstation editing one of them makes the settling fail, naming it. Each
// table's records are taken in one statement (one commit of the lock list on SQLite).
class Bloqueos
{
public:
    explicit Bloqueos(db::Database &b) : m_b(b) {}
    // Runs on an exception too, so a half-finished toma still gives back what it had taken.
    // Nothing may leave a destructor while another exception unwinds, hence the catch inside the
    // loop, which also lets the remaining tables be released.
    ~Bloqueos()
    {
        for (auto it = m_tomados.cbegin(); it != m_tomados.cend(); ++it) {
            try {
                db::unlockRecords(m_b, it.key(), it.value());
            } catch (...) {
                // A lock that cannot be released dies with the session.
            }
        }
    }
    // Locks the records; another workstation editing one of them makes it throw, naming the
    // record as nombre ("Recibo") and its key.
    void toma(const QString &tabla, const QString &nombre, const QStringList &claves)
    {
        // A reference into the hash, so that each key noted below is at once among those the
        // destructor releases, even if a later key throws.
        QStringList &tomados = m_tomados[tabla];
        // The answer holds the keys that could not be locked. With 10, 11 and 12 asked for and 11
        // returned, 10 and 12 are noted as taken and 11 goes on to the second loop.
        const QStringList libres = db::lockRecords(m_b, tabla, claves);
        const QSet<QString> sinTomar(libres.cbegin(), libres.cend());
        for (const QString &k : claves)
            if (!sinTomar.contains(k))
                tomados << k;
        // The holder of the first one refused is named (one released meanwhile is taken).
        for (const QString &k : libres) {
            // The grouped call tells which keys were refused but not who holds them; asking again
            // one by one raises RecordLocked with the holder, which is passed on under a readable
            // name such as "Recibo nº 11".
            try {
                m_b.lockRecord(tabla, k);
            } catch (const db::RecordLocked &e) {
                throw db::RecordLockedNamed(e, nombre + QStringLiteral(" nº ") + k);
            }
            // Reached when the second attempt succeeded, so this lock has to be released like the
            // others.
            tomados << k;
        }
    }

private:
    db::Database &m_b;
    // Keys held, by table name; filled by toma and emptied by nothing else than the object's end.
    QHash<QString, QStringList> m_tomados;
};

} // namespace

// ---------------------------------------------------------------------------------------
// Totals

Money TotalesLiquidacion::Liquidar() const
{
    // What the settlement comes to by itself: premiums less commission plus withholding, less
    // claims, discounts and what was already collected. With CTot 1000, CCom 100, CIr 15, STot
    // 200, Descuento 50 and Cobrado 0 it gives 665. ATot takes no part. The steps go through the
    // currency helpers one at a time, so changing their order may change a rounded result.
    Money m = RestaEnMoneda(CTot, CCom);
    m = SumaEnMoneda(m, CIr);
    m = RestaEnMoneda(m, STot);
    m = RestaEnMoneda(m, Descuento);
    return RestaEnMoneda(m, Cobrado);
}

Money TotalesLiquidacion::Total() const
{
    // Adds the pending balance kept in the header: 665 with a SalPdt of 35 makes 700.
    return SumaEnMoneda(Liquidar(), SalPdt);
}

Money TotalesLiquidacion::Saldo() const
{
    // What remains after the payments that CalculaPagos summed into Importe: 700 with 300 paid
    // leaves 400, and a negative result means more was paid than is due.
    return RestaEnMoneda(Total(), Importe);
}

// ---------------------------------------------------------------------------------------
// The insurer settlement

const TipoLiquidacion &TipoLiqCompania()
{
    // Built on the first call and shared by reference from then on. The engine pastes these table
    // and column names straight into its SQL, so they must stay fixed identifiers of the schema
    // and never come from user input.
    static const TipoLiquidacion t = [] {
        TipoLiquidacion t;
        t.Cabecera = QStringLiteral("CiaLiq");
        // The three pages that hold the settlement's items: collected receipts, cancelled receipts
        // and claim payments. Their rows point to the header through Liq and to the item through
        // Recibo or Pago.
        t.Cobrados = QStringLiteral("CiaLiqCo");
        t.Anulados = QStringLiteral("CiaLiqAn");
        t.Siniestros = QStringLiteral("CiaLiqRB");
        t.Lineas = QStringLiteral("CiaLiqTe");
        // The header's column with the party's code; TablaParte is the table that code belongs to.
        t.Parte = QStringLiteral("Cia");
        t.TablaParte = QStringLiteral("Compania");
        t.NombreParte = QStringLiteral("Compania");
        t.Tercero = TTercero::Compania;
        // Used in two roles: it is the table of the advances, and also the header's column with
        // their sum. Lee and guardaTotales use it as a column, the inclusion and exclusion methods
        // as a table, so both names have to agree.
        t.Descuento = QStringLiteral("Anticipo");
        // The document types under which entries are filed, one for the settlement and one for its
        // payment lines. Removing an entry looks it up by this type together with the code and the
        // date, so a changed type would no longer find entries already posted.
        t.TDLiquidacion = QStringLiteral("SCL");
        t.TDLinea = QStringLiteral("SCP");
        // Tells this kind of settlement apart in the document links that MotivoNoEliminar looks
        // up, where the settlement's code alone could belong to another kind.
        t.EnlaceDocumento = 11;
        t.ConceptoLinea = QStringLiteral("Pago compañía");
        t.NoExiste = QStringLiteral("Liquidación compañía no existe");
        t.AjenoCobrado = t.AjenoAnulado = QStringLiteral(" no pertenecen a la compañía.");
        t.AjenoSiniestro = QStringLiteral(" no pertenece a la compañía.");
        // A pointer to member, not a value: SaldoContable applies it to the accounts of the TDCnt
        // it is given, so the prefix is read from that object at the time of the call.
        t.PrefijoLiquida = &TCuentasContables::CtaCiaLiquida;
        // Answers true when posting fails, the sense Liquida and ContabilizaDeNuevo rely on. The
        // amounts are those of the header passed in, with the net computed from them on the spot;
        // nothing is summed again from the pages.
        t.Contabiliza = [](TDCnt &cnt, const CabeceraLiquidacion &c) {
            const TotalesLiquidacion &t = c.Totales;
            return cnt.ContabilizaLiqCompania(c.Codigo, c.Parte, c.FeLiq, t.CTot, t.ATot, t.CIr,
                                              t.CCom, t.STot, t.Liquidar(), t.Descuento);
        };
        // Same sense of the answer: true is a failure. The line's own code is passed, so a new
        // line must have been inserted before it can be posted.
        t.ContabilizaLinea = [](TDCnt &cnt, int parte, const LineaLiquidacion &l) {
            return cnt.ContabilizaTesLiqCompania(l.Codigo, parte, l.Fecha, l.Concepto, l.Cuenta,
                                                 l.Importe);
        };
        return t;
    }();
    return t;
}

// ---------------------------------------------------------------------------------------
// The engine

TLiquidacion::TLiquidacion(const TipoLiquidacion &tipo, db::Database &base)
    : m_tipo(tipo), m_base(base)
{
}

TLiquidacion::~TLiquidacion() = default;

// Advances have no page table of their own rows, so their page gives the table of the advances
// themselves. Excluye and ExcluyeTodos treat that page apart for this reason: a DELETE on this
// name would remove the advances instead of releasing them.
QString TLiquidacion::tabla(PaginaLiquidacion p) const
{
    switch (p) {
    case PaginaLiquidacion::Cobrados:
        return m_tipo.Cobrados;
    case PaginaLiquidacion::Anulados:
        return m_tipo.Anulados;
    case PaginaLiquidacion::Siniestros:
        return m_tipo.Siniestros;
    case PaginaLiquidacion::Anticipos:
        break;
    }
    return m_tipo.Descuento;
}

// Inserts an open header through a dataset and answers the code it was stored with. The totals are
// left to CalculaLiquidacion.
int TLiquidacion::Crea(int parte, const QDate &fecha, int codigo)
{
    db::Table t(&m_base, m_tipo.Cabecera);
    t.Open();
    t.Insert();
    t.FieldByName(QStringLiteral("Codigo")).SetAsInteger(codigo);
    t.FieldByName(m_tipo.Parte).SetAsInteger(parte);
    t.FieldByName(QStringLiteral("Fecha")).SetAsDate(fecha);
    // 'P' is the open situation that CompruebaAbierta, Liquida and MotivoNoEliminar ask for;
    // settling turns it into 'T'.
    t.FieldByName(QStringLiteral("Sit")).SetAsString(QStringLiteral("P"));
    // The party's usual Pago is copied into the new settlement. When the party has none, the field
    // is left untouched instead of being written as 0.
    const int pago =
        LeeEntero(m_tipo.TablaParte, QStringLiteral("Codigo"), parte, QStringLiteral("Pago"));
    if (pago != 0)
        t.FieldByName(QStringLiteral("Pago")).SetAsInteger(pago);
    // The post is handed over as a callback so that the helper can run it together with the
    // handling of the Codigo field.
    GuardaConCodigo(t, m_tipo.Cabecera, QStringLiteral("Codigo"), [&] { t.Post(); });
    // Read from the field after the post, not from the argument, so the answer is the code of the
    // record as stored.
    return t.FieldByName(QStringLiteral("Codigo")).AsInteger();
}

// A count answers one row even when nothing matches, so no empty result has to be handled.
bool TLiquidacion::Existe(int liq)
{
    return m_base
               .scalar(
                   QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Codigo = :c").arg(m_tipo.Cabecera),
                   {{QStringLiteral(":c"), liq}})
               .toInt() > 0;
}

// Reads the header afresh at each call and throws the kind's own message when the code does not
// exist, so callers can use the result without a test. The totals are the stored ones, as fresh as
// the last CalculaLiquidacion and CalculaPagos.
CabeceraLiquidacion TLiquidacion::Lee(int liq)
{
    // All columns are selected because the names of the party's and the discount's columns differ
    // between kinds, and one column may be absent.
    const db::ResultSet rs =
        m_base.select(QStringLiteral("SELECT * FROM %1 WHERE Codigo = :c").arg(m_tipo.Cabecera),
                      {{QStringLiteral(":c"), liq}});
    if (rs.rows.isEmpty())
        throw db::Error(m_tipo.NoExiste);
    const Fila f(rs, 0);
    CabeceraLiquidacion c;
    c.Codigo = f.entero("Codigo");
    // The temporary byte array lives until the end of the full expression, so the pointer is valid
    // for this call; it must not be kept in a variable of its own.
    c.Parte = f.v(m_tipo.Parte.toLatin1().constData()).toInt();
    c.Fecha = f.fecha("Fecha");
    c.FeLiq = f.fecha("FeLiq");
    c.Sit = f.texto("Sit");
    c.Pago = f.entero("Pago");
    TotalesLiquidacion &t = c.Totales;
    t.NC = f.entero("NC");
    t.NA = f.entero("NA");
    t.NS = f.entero("NS");
    t.CTot = f.dinero("CTot");
    t.CIr = f.dinero("CIr");
    t.CCom = f.dinero("CCom");
    t.ATot = f.dinero("ATot");
    t.STot = f.dinero("STot");
    // Importe comes from the payment lines and SalPdt from outside the pages, so
    // CalculaLiquidacion carries both over instead of resetting them.
    t.Importe = f.dinero("Importe");
    t.SalPdt = f.dinero("SalPdt");
    t.Descuento = f.dinero(m_tipo.Descuento.toLatin1().constData());
    // Kinds without this column keep the default amount, which leaves Liquidar unaffected.
    if (rs.columnIndex(QStringLiteral("Cobrado")) >= 0)
        t.Cobrado = f.dinero("Cobrado");
    return c;
}

// An empty answer means the settlement may be changed; otherwise the text is ready to be shown.
// The methods of manual inclusion pass it on as their own answer, while the exclusions throw it.
QString TLiquidacion::CompruebaAbierta(int liq)
{
    const QString sit =
        LeeTexto(m_tipo.Cabecera, QStringLiteral("Codigo"), liq, QStringLiteral("Sit"));
    // A settlement deleted meanwhile gets the same message as one already settled.
    if (!Existe(liq) || sit != QLatin1String("P"))
        return QStringLiteral("Imposible continuar. Liquidación no está abierta.");
    return {};
}

// ---------------------------------------------------------------------------------------
// Building

QString TLiquidacion::CondicionRecibos() const
{
    // Appended to a query that already has its WHERE, hence the leading AND; the caller binds
    // :parte and supplies the alias r. NULL, 0 and negative values all count as no provider.
    // RechazoRecibo applies the same rule to a receipt chosen by hand, so the two must change
    // together.
    return QStringLiteral("AND r.Compania = :parte AND COALESCE(r.Proveedor, 0) <= 0");
}

QString TLiquidacion::CondicionSiniestros() const
{
    // A claim with a provider is settled with the provider, as its receipts are.
    return QStringLiteral("AND s.Compania = :parte AND COALESCE(s.Proveedor, 0) <= 0");
}

QString TLiquidacion::CondicionAnticipos() const
{
    // Starts with WHERE, unlike the conditions for receipts and claims, because the query over the
    // advances has no join and so no WHERE before it. An override must do the same, as further AND
    // lines are appended after it.
    return QStringLiteral("WHERE Compania = :parte AND COALESCE(Proveedor, 0) <= 0");
}

namespace {

// The date lines of a receipt inclusion and their parameters.
QString lineasFecha(const QString &campo, const CriteriosLiquidacion &c, db::Params &p)
{
    QString s;
    // An invalid date leaves its end open, and both ends are inclusive: from 1 to 31 March takes
    // items of both days. Text and parameter are added together, so no parameter is bound that the
    // statement does not mention.
    if (c.desde.isValid()) {
        s += QStringLiteral("\nAND %1 >= :desde").arg(campo);
        p.append({QStringLiteral(":desde"), c.desde});
    }
    if (c.hasta.isValid()) {
        s += QStringLiteral("\nAND %1 <= :hasta").arg(campo);
        p.append({QStringLiteral(":hasta"), c.hasta});
    }
    return s;
}

// The insurer filter line of an inclusion query over the alias (empty for no alias).
QString filtroCompania(const QString &alias, const CriteriosLiquidacion &c, db::Params &p)
{
    // A code of 0 or less means every insurer and adds neither text nor parameter.
    if (c.compania <= 0)
        return {};
    // Named apart from :parte, since both may stand in one query: a provider's settlement can be
    // restricted to one insurer.
    p.append({QStringLiteral(":filtro"), c.compania});
    return QStringLiteral("\nAND %1Compania = :filtro")
        .arg(alias.isEmpty() ? QString() : alias + QLatin1Char('.'));
}

// Rows a building or settling pass reads and writes per page: a page's query sorts what the
// party's index finds, so pages are large enough that it sorts a few times, not hundreds.
constexpr int kPagina = 5000;

// The columns of the rows a settlement takes, and their values from a row of the receipt or
// claim payment read with the columns its page keeps.
// A cancelled receipt's row; a collected one's adds its commission.
const QStringList kColumnasAnulado{QStringLiteral("Liq"),    QStringLiteral("Recibo"),
                                   QStringLiteral("Poliza"), QStringLiteral("Tomador"),
                                   QStringLiteral("Pol"),    QStringLiteral("RecCia"),
                                   QStringLiteral("Total")};
QVariantList valoresAnulado(int liq, const Fila &f)
{
    // The values follow the order of kColumnasAnulado and are matched to the columns by position
    // alone, so both have to be edited together. Codigo of the receipt read becomes Recibo in the
    // page's row.
    return {liq,
            f.entero("Codigo"),
            f.entero("Poliza"),
            f.entero("Tomador"),
            nulo(f.texto("Pol")),
            nulo(f.texto("RecCia")),
            QVariant::fromValue(f.dinero("Total"))};
}

// Built from kColumnasAnulado, which works because objects of one source file are initialised in
// the order they are defined; it must stay below that list.
const QStringList kColumnasCobrado =
    kColumnasAnulado +
    QStringList{QStringLiteral("Por"), QStringLiteral("Com"), QStringLiteral("Ir")};
QVariantList valoresCobrado(int liq, const Fila &f)
{
    // The three extra values come in the order Por, Com, Ir of kColumnasCobrado. The row keeps its
    // own copy of the commission, which VerificaLiquidacion refreshes from the receipt.
    return valoresAnulado(liq, f) + QVariantList{f.v("PorA").toDouble(),
                                                 QVariant::fromValue(f.dinero("ComA")),
                                                 QVariant::fromValue(f.dinero("IRA"))};
}

const QStringList kColumnasPago{QStringLiteral("Liq"),       QStringLiteral("Pago"),
                                QStringLiteral("Tomador"),   QStringLiteral("Poliza"),
                                QStringLiteral("Siniestro"), QStringLiteral("Pol"),
                                QStringLiteral("SinCia")};
QVariantList valoresPago(int liq, const Fila &f)
{
    // In the order of kColumnasPago. No amount is copied: CalculaLiquidacion reads it from the
    // claim payment itself.
    return {liq,
            f.entero("Codigo"),
            f.entero("Tomador"),
            f.entero("Poliza"),
            f.entero("Siniestro"),
            nulo(f.texto("Pol")),
            nulo(f.texto("SinCia"))};
}

// The width of each of a table's columns that holds text of a bounded width (0: any other).
QVector<int> anchosDe(const QString &tabla, const QStringList &columnas)
{
    // Starts with zeros, so a table or column not in the catalog, or one that is not a bounded
    // text, means "do not cut" instead of an error.
    QVector<int> anchos(columnas.size(), 0);
    if (const db::TableDef *t = db::Catalog::instance().find(tabla))
        for (int i = 0; i < columnas.size(); ++i)
            if (const db::ColumnDef *c = t->column(columnas[i]);
                c && c->type == db::FieldType::String && c->size > 0)
                anchos[i] = c->size;
    return anchos;
}

// Texts cut to their columns' widths (anchosDe), as a dataset cuts them: an insurer's claim
// number is longer than the rows of some settlements keep.
QVariantList recorta(const QVector<int> &anchos, QVariantList valores)
{
    // Only a value that is a string and longer than its column changes: with a width of 10, a text
    // of 14 characters keeps its first 10. NULLs and numbers pass as they are. The shorter of the
    // two lists sets the end of the loop.
    for (int i = 0; i < valores.size() && i < anchos.size(); ++i)
        if (anchos[i] > 0 && valores[i].typeId() == QMetaType::QString &&
            valores[i].toString().size() > anchos[i])
            valores[i] = valores[i].toString().left(anchos[i]);
    return valores;
}

QVariantList recorta(const QString &tabla, const QStringList &columnas, QVariantList valores)
{
    // Looks the widths up at each call, which suits a single row; a bulk pass gets them once and
    // calls the other form.
    return recorta(anchosDe(tabla, columnas), std::move(valores));
}

// One row a settlement takes, chosen by hand.
void inserta(db::Database &base, const QString &tabla, const QStringList &columnas,
             const QVariantList &valores)
{
    // Values go as positional parameters without a name, so the order of the list is what ties
    // each one to its column.
    db::Params p;
    QStringList marcas;
    for (const QVariant &v : recorta(tabla, columnas, valores)) {
        p.append({QString(), v});
        marcas << QStringLiteral("?");
    }
    base.exec(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(tabla, columnas.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", "))),
        p);
}

// Takes an advance for the settlement only while it is still free: another settlement may
// have taken it meanwhile. Returns whether it was taken.
bool tomaAnticipo(db::Database &base, const QString &tabla, int liq, int anticipo)
{
    // The test and the taking are one statement, so of two settlements after the same advance one
    // updates a row and the other none. Reading first and writing afterwards would leave a gap
    // between the two.
    return base.exec(QStringLiteral("UPDATE %1 SET Liq = :l, Veri = :no WHERE Codigo = :c AND "
                                    "COALESCE(Liq, 0) = 0")
                         .arg(tabla),
                     {{QStringLiteral(":l"), liq},
                      {QStringLiteral(":no"), false},
                      {QStringLiteral(":c"), anticipo}}) > 0;
}

// The items (campo) the page destino of a settlement holds.
std::set<int> itemsDe(db::Database &base, const QString &destino, const char *campo, int liq)
{
    // A set, so that a bulk pass can ask for each row it reads without another query, and an item
    // held twice counts once.
    std::set<int> s;
    for (const auto &f : base.select(QStringLiteral("SELECT %1 FROM %2 WHERE Liq = :l")
                                         .arg(QString::fromLatin1(campo), destino),
                                     {{QStringLiteral(":l"), liq}})
                             .rows)
        s.insert(f.value(0).toInt());
    return s;
}

// The rows of sql that toma accepts and the page destino does not hold yet, each made by
// valores (TLiquidacion::IncluyeFilas).
std::function<std::optional<QVariantList>(const db::ResultSet &, int)>
filaDe(int liq, QVariantList (*valores)(int, const Fila &),
       const std::function<bool(const Fila &)> &toma = {})
{
    // Everything is captured by value because the function outlives this call. A filter that
    // itself refers to a caller's criteria, as the one for collected receipts does, must be used
    // before that caller returns.
    return [=](const db::ResultSet &rs, int i) -> std::optional<QVariantList> {
        const Fila f(rs, i);
        // Without a filter every row is accepted; a refused one answers nullopt, which
        // IncluyeFilas skips.
        if (toma && !toma(f))
            return std::nullopt;
        return valores(liq, f);
    };
}

} // namespace

int TLiquidacion::IncluyeFilas(
    const QString &sql, const db::Params &p, const QString &clave, const QString &destino,
    const char *campo, int liq, const QStringList &columnas,
    const std::function<std::optional<QVariantList>(const db::ResultSet &, int)> &fila)
{
    // What the page already holds, so a second run of the same selection adds nothing twice. The
    // item's code has to be the first column of sql, as it is looked up by position.
    std::set<int> ya = itemsDe(m_base, destino, campo, liq);
    const QVector<int> anchos = anchosDe(destino, columnas); // once: a page holds thousands
    // The pages are written as one unit: an exception on a later page leaves before the commit, so
    // the earlier ones are not kept on their own.
    db::Transaction tx(m_base);
    db::BulkWriter w(m_base, destino, columnas);
    w.setRowsPerStatement(kPagina);
    // The 0 is the position of the key column within the result, the same column that clave names
    // in SQL.
    db::readPages(m_base, sql, p, clave, 0, kPagina, [&](const db::ResultSet &rs) {
        for (int i = 0; i < rs.rows.size(); ++i) {
            if (ya.count(rs.rows[i].value(0).toInt()))
                continue;
            if (std::optional<QVariantList> v = fila(rs, i)) {
                // Noted as soon as it is accepted, so an item that sql returned again would be
                // taken once.
                ya.insert(rs.rows[i].value(0).toInt());
                // Cut before writing, with the widths read once above; the writer gets the values
                // in the order of columnas.
                w.add(recorta(anchos, *std::move(v)));
            }
        }
        return true;
    });
    // Writes what is still buffered, so it has to come before the commit; otherwise the last rows
    // would be left out.
    w.finish();
    tx.commit();
    // The rows added, without those already held or refused by the filter. The header's totals are
    // not touched here.
    return int(w.count());
}

// Runs the steps the dialog's criteria ask for. Exclusions come first, so asking to exclude and
// include the same page empties it and fills it again under the new criteria. Neither the
// exclusions nor the bulk inclusions of this engine update the header, so CalculaLiquidacion has
// to follow.
void TLiquidacion::Prel(int liq, const CriteriosLiquidacion &c, const Progreso &progreso)
{
    // The progress callback may be empty, and calling an empty std::function throws.
    auto aviso = [&](const QString &m) {
        if (progreso)
            progreso(m);
    };
    if (c.excluirCobrados) {
        aviso(QStringLiteral("Excluyendo recibos cobrados."));
        ExcluyeTodos(liq, PaginaLiquidacion::Cobrados);
    }
    if (c.excluirAnulados) {
        aviso(QStringLiteral("Excluyendo recibos anulados."));
        ExcluyeTodos(liq, PaginaLiquidacion::Anulados);
    }
    if (c.excluirSiniestros) {
        aviso(QStringLiteral("Excluyendo pagos de siniestros."));
        ExcluyeTodos(liq, PaginaLiquidacion::Siniestros);
    }
    if (c.excluirAnticipos) {
        aviso(QStringLiteral("Excluyendo %1.").arg(m_tipo.Descuentos));
        ExcluyeTodos(liq, PaginaLiquidacion::Anticipos);
    }
    // One pass serves the three ways of collection, since its filter weighs them together; three
    // separate passes would read the same receipts again.
    if (c.cobrador || c.cobradoCia || c.remesaBanco) {
        aviso(QStringLiteral("Incluyendo recibos cobrados."));
        IncluyeRecibosCobrados(liq, c);
    }
    if (c.anulados) {
        aviso(QStringLiteral("Incluyendo recibos anulados."));
        IncluyeRecibosAnulados(liq, c);
    }
    // Asking for paid claims alone is enough to run the pass, which then narrows itself to them.
    if (c.siniestros || c.soloPagados) {
        aviso(QStringLiteral("Incluyendo pagos de siniestros."));
        IncluyePagosSiniestro(liq, c);
    }
    // Must stay last: with soloAnticiposIncluidos the advances are chosen by the receipts the
    // settlement holds, which the passes above have just added.
    if (c.anticipos) {
        aviso(QStringLiteral("Incluyendo %1.").arg(m_tipo.Descuentos));
        IncluyeAnticipos(liq, c);
    }
}

int TLiquidacion::IncluyeRecibosCobrados(int liq, const CriteriosLiquidacion &c)
{
    const CabeceraLiquidacion cab = Lee(liq);
    db::Params p{{QStringLiteral(":parte"), cab.Parte}};
    // The helpers add their parameters to p while the text is being put together. They are bound
    // by name, so it does not matter in which order the compiler evaluates the parts. The inner
    // join leaves out a receipt whose policy is gone.
    const QString sql =
        QStringLiteral("SELECT r.Codigo, r.Poliza, p.Poliza AS Pol, r.Tomador, r.RecCia,\n"
                       "r.PorA, r.ComA, r.IRA, r.Total, r.Cobrador, r.CobCia, r.CobBan\n"
                       "FROM Recibo r, Poliza p\n"
                       "WHERE r.Poliza = p.Codigo\n") +
        CondicionRecibos() + filtroCompania(QStringLiteral("r"), c, p) +
        QStringLiteral("\nAND r.SitA = 'C'") +
        lineasFecha(c.porEfecto ? QStringLiteral("r.Efecto") : QStringLiteral("r.FSitA"), c, p);
    return IncluyeFilas(sql, p, QStringLiteral("r.Codigo"), m_tipo.Cobrados, "Recibo", liq,
                        kColumnasCobrado, filaDe(liq, valoresCobrado, [&](const Fila &f) {
                            // One matching way is enough, and collection by the insurer wins over
                            // the bank: a receipt with both CobCia and CobBan is taken under
                            // cobradoCia but not under remesaBanco alone. This is done here rather
                            // than in SQL, with the three columns read for the purpose.
                            const bool cobCia = f.logico("CobCia");
                            return (c.cobrador && f.entero("Cobrador") != 0) ||
                                   (c.cobradoCia && cobCia) ||
                                   (c.remesaBanco && f.logico("CobBan") && !cobCia);
                        }));
}

int TLiquidacion::IncluyeRecibosAnulados(int liq, const CriteriosLiquidacion &c)
{
    const CabeceraLiquidacion cab = Lee(liq);
    db::Params p{{QStringLiteral(":parte"), cab.Parte}};
    // Like the collected receipts but with SitA 'A' and no commission columns, as the cancelled
    // page keeps none. How a receipt had been collected does not matter, so no row filter is
    // passed.
    const QString sql =
        QStringLiteral("SELECT r.Codigo, r.Poliza, p.Poliza AS Pol, r.Tomador, r.RecCia,\n"
                       "r.Total\n"
                       "FROM Recibo r, Poliza p\n"
                       "WHERE r.Poliza = p.Codigo\n") +
        CondicionRecibos() + filtroCompania(QStringLiteral("r"), c, p) +
        QStringLiteral("\nAND r.SitA = 'A'") +
        lineasFecha(c.porEfecto ? QStringLiteral("r.Efecto") : QStringLiteral("r.FSitA"), c, p);
    return IncluyeFilas(sql, p, QStringLiteral("r.Codigo"), m_tipo.Anulados, "Recibo", liq,
                        kColumnasAnulado, filaDe(liq, valoresAnulado));
}

int TLiquidacion::IncluyePagosSiniestro(int liq, const CriteriosLiquidacion &c)
{
    const CabeceraLiquidacion cab = Lee(liq);
    // :si serves both conditions on flags below, so it is bound once even when soloPagados adds
    // the second.
    db::Params p{{QStringLiteral(":parte"), cab.Parte}, {QStringLiteral(":si"), true}};
    // The party and the insurer filter are tested on the claim, since the payment reaches them
    // through it. Payments still pending ('P') and marked to be recovered are the ones taken.
    QString sql =
        QStringLiteral("SELECT sp.Codigo, sp.Siniestro, s.Tomador, s.Poliza, p.Poliza AS Pol, "
                       "s.SinCia\n"
                       "FROM SinPag sp, Siniestr s, Poliza p\n"
                       "WHERE sp.Siniestro = s.Codigo AND s.Poliza = p.Codigo\n") +
        CondicionSiniestros() + filtroCompania(QStringLiteral("s"), c, p) +
        QStringLiteral("\nAND sp.SitA = 'P' AND sp.Recobrar = :si");
    // Narrows the selection to payments already made; the other conditions stay.
    if (c.soloPagados)
        sql += QStringLiteral("\nAND sp.Pagado = :si");
    // Claims go by the payment's own date, whatever porEfecto says, as that choice concerns
    // receipts.
    sql += lineasFecha(QStringLiteral("sp.FecA"), c, p);
    return IncluyeFilas(sql, p, QStringLiteral("sp.Codigo"), m_tipo.Siniestros, "Pago", liq,
                        kColumnasPago, filaDe(liq, valoresPago));
}

int TLiquidacion::IncluyeAnticipos(int liq, const CriteriosLiquidacion &c)
{
    const CabeceraLiquidacion cab = Lee(liq);
    // Stays empty and unused unless advances are limited to the receipts included.
    std::set<int> incluidos;
    if (c.soloAnticiposIncluidos) {
        incluidos = itemsDe(m_base, m_tipo.Cobrados, "Recibo", liq);
        // The union of both pages: an advance on a cancelled receipt qualifies as much as one on a
        // collected receipt.
        incluidos.merge(itemsDe(m_base, m_tipo.Anulados, "Recibo", liq));
    }
    // An advance is taken only while it is still free: another settlement may have taken it
    // since it was read.
    db::GroupedUpdate toma(m_base, m_tipo.Descuento, QStringLiteral("Codigo"),
                           {QStringLiteral("Liq"), QStringLiteral("Veri")},
                           {QStringLiteral("Liq")});
    int n = 0;
    db::WholeUnit unidad(m_base);
    db::Transaction tx(m_base);
    db::Params p{{QStringLiteral(":parte"), cab.Parte}};
    // The party and the insurer filter decide, together with being free; the dates of the criteria
    // are not applied to advances. NULL and 0 in Liq both mean free.
    const QString sql =
        QStringLiteral("SELECT Codigo, Recibo, Liq\nFROM %1\n").arg(m_tipo.Descuento) +
        CondicionAnticipos() + filtroCompania(QString(), c, p) +
        QStringLiteral("\nAND COALESCE(Liq, 0) = 0");
    db::readPages(
        m_base, sql, p, QStringLiteral("Codigo"), 0, kPagina, [&](const db::ResultSet &rs) {
            for (int i = 0; i < rs.rows.size(); ++i) {
                const Fila f(rs, i);
                const int recibo = f.entero("Recibo");
                // With the limit on, an advance for receipt 50 passes only if the settlement holds
                // receipt 50. One without a receipt (0) passes only for kinds that set
                // DescuentoSinReciboSiempre. With the limit off, both pass.
                if (c.soloAnticiposIncluidos &&
                    (recibo != 0 ? !incluidos.count(recibo) : !m_tipo.DescuentoSinReciboSiempre))
                    continue;
                // The last list is the Liq value just read, which must still be there for the
                // update to apply; Veri goes back to false together with the change.
                toma.add(f.entero("Codigo"), {liq, false}, {f.v("Liq")});
            }
            // Counted before sending, because the sum below needs how many were queued. If 200
            // were queued and send returns 3 that no longer matched, n grows by 197.
            const int enviados = toma.pending();
            n += enviados - int(toma.send().size());
            return true;
        });
    tx.commit();
    return n;
}

// ---------------------------------------------------------------------------------------
// Manual inclusion and exclusion

QString TLiquidacion::RechazoRecibo(int parte, int compania, int proveedor) const
{
    // An empty answer accepts the receipt. The provider is tested first, so a receipt of the right
    // insurer that has a provider is told the real reason. Kinds with another party override this
    // along with CondicionRecibos.
    if (proveedor > 0)
        return QStringLiteral("Recibo seleccionado tiene proveedor.");
    if (compania != parte)
        return QStringLiteral("Elija Recibos de la Compañía a liquidar.");
    return {};
}

QString TLiquidacion::RechazoSiniestro(int parte, int compania, int proveedor) const
{
    // The hand-picked counterpart of CondicionSiniestros, with the insurer and provider of the
    // claim, not of the payment.
    if (proveedor > 0)
        return QStringLiteral("Pago seleccionado tiene proveedor.");
    if (compania != parte)
        return QStringLiteral("Elija Pagos de Siniestros de la Compañía a liquidar.");
    return {};
}

QString TLiquidacion::RechazoAnticipo(int parte, int compania, int proveedor) const
{
    // The hand-picked counterpart of CondicionAnticipos; whether the advance is still free is
    // tested apart, by IncluyeAnticipo.
    if (proveedor > 0)
        return QStringLiteral("Anticipo seleccionado tiene proveedor.");
    if (compania != parte)
        return QStringLiteral("Anticipo no pertenece a compañía.");
    return {};
}

QString TLiquidacion::IncluyeCobrado(int liq, int recibo)
{
    return incluyeRecibo(liq, recibo, true);
}

QString TLiquidacion::IncluyeAnulado(int liq, int recibo)
{
    return incluyeRecibo(liq, recibo, false);
}

// Tests from the general to the particular and writes nothing until they have all passed, so a
// message always means an unchanged settlement.
QString TLiquidacion::incluyeRecibo(int liq, int recibo, bool cobrado)
{
    if (QString m = CompruebaAbierta(liq); !m.isEmpty())
        return m;
    const int parte = Lee(liq).Parte;
    // The policy is joined loosely, so a receipt whose policy is missing is found and judged on
    // its own data; VerificaLiquidacion reports the missing policy later. Insurer, provider and
    // situation are read as well, for the tests below.
    const db::ResultSet rs = m_base.select(
        QStringLiteral("SELECT r.Codigo, r.Poliza, p.Poliza AS Pol, r.Tomador, r.RecCia, r.PorA, "
                       "r.ComA, r.IRA, r.Total, r.Compania, r.Proveedor, r.SitA FROM Recibo r "
                       "LEFT JOIN Poliza p ON p.Codigo = r.Poliza WHERE r.Codigo = :c"),
        {{QStringLiteral(":c"), recibo}});
    if (rs.rows.isEmpty())
        return QStringLiteral("Recibo no existe");
    const Fila f(rs, 0);
    if (QString m = RechazoRecibo(parte, f.entero("Compania"), f.entero("Proveedor")); !m.isEmpty())
        return m;
    // Each page takes one situation: 'C' for collected, 'A' for cancelled. A receipt already
    // settled has another letter and is turned away here too.
    if (f.texto("SitA") != (cobrado ? QLatin1String("C") : QLatin1String("A")))
        return cobrado ? QStringLiteral("Recibo seleccionado no esta cobrado.")
                       : QStringLiteral("Recibo seleccionado no esta anulado.");
    const QString destino = cobrado ? m_tipo.Cobrados : m_tipo.Anulados;
    // Looks at this settlement's page alone. An item held by another open settlement passes, and
    // it is at settling time that marca sorts out which one gets it.
    if (ExisteRegistroY(destino, QStringLiteral("Liq"), liq, QStringLiteral("Recibo"), recibo))
        return QStringLiteral("Recibo seleccionado ya está incluido en liquidación.");
    if (cobrado)
        inserta(m_base, destino, kColumnasCobrado, valoresCobrado(liq, f));
    else
        inserta(m_base, destino, kColumnasAnulado, valoresAnulado(liq, f));
    // A single inclusion leaves the header up to date at once, unlike the bulk passes.
    CalculaLiquidacion(liq);
    return {};
}

QString TLiquidacion::IncluyePago(int liq, int pago)
{
    if (QString m = CompruebaAbierta(liq); !m.isEmpty())
        return m;
    const int parte = Lee(liq).Parte;
    // Joined loosely, so a payment whose claim is missing is still found but reads insurer 0 and
    // provider 0, and then falls to RechazoSiniestro instead of being reported as nonexistent.
    const db::ResultSet rs = m_base.select(
        QStringLiteral("SELECT sp.Codigo, sp.Siniestro, sp.Recobrar, sp.SitA, s.Compania, "
                       "s.Proveedor, s.Tomador, s.Poliza, s.SinCia, p.Poliza AS Pol FROM SinPag sp "
                       "LEFT JOIN Siniestr s ON s.Codigo = sp.Siniestro "
                       "LEFT JOIN Poliza p ON p.Codigo = s.Poliza WHERE sp.Codigo = :c"),
        {{QStringLiteral(":c"), pago}});
    if (rs.rows.isEmpty())
        return QStringLiteral("Pago NO encontrado.");
    const Fila f(rs, 0);
    if (QString m = RechazoSiniestro(parte, f.entero("Compania"), f.entero("Proveedor"));
        !m.isEmpty())
        return m;
    // Refused when it is not marked to be recovered or when a settlement has already settled it
    // ('L').
    if (!f.logico("Recobrar") || f.texto("SitA") == QLatin1String("L"))
        return QStringLiteral("Seleccione Pagos de Siniestros pendientes de recobrar.");
    if (ExisteRegistroY(m_tipo.Siniestros, QStringLiteral("Liq"), liq, QStringLiteral("Pago"),
                        pago))
        return QStringLiteral("Pago seleccionado ya está incluido en liquidación.");
    // The claim number is cut to the width of this kind's page inside inserta.
    inserta(m_base, m_tipo.Siniestros, kColumnasPago, valoresPago(liq, f));
    CalculaLiquidacion(liq);
    return {};
}

QString TLiquidacion::IncluyeAnticipo(int liq, int anticipo)
{
    if (QString m = CompruebaAbierta(liq); !m.isEmpty())
        return m;
    const int parte = Lee(liq).Parte;
    const db::ResultSet rs = m_base.select(
        QStringLiteral("SELECT Codigo, Liq, Compania, Proveedor FROM %1 WHERE Codigo = :c")
            .arg(m_tipo.Descuento),
        {{QStringLiteral(":c"), anticipo}});
    if (rs.rows.isEmpty())
        return QStringLiteral("Anticipo no existe");
    const Fila f(rs, 0);
    // Gives the plain message early in the usual case; it does not settle the matter, as the
    // advance can be taken between this read and the write below.
    if (f.entero("Liq") != 0)
        return QStringLiteral("Anticipo utlizado.");
    if (QString m = RechazoAnticipo(parte, f.entero("Compania"), f.entero("Proveedor"));
        !m.isEmpty())
        return m;
    // The update decides. Losing the race gives the same message as finding the advance used from
    // the start.
    if (!tomaAnticipo(m_base, m_tipo.Descuento, liq, anticipo))
        return QStringLiteral("Anticipo utlizado.");
    CalculaLiquidacion(liq);
    return {};
}

void TLiquidacion::Excluye(int liq, PaginaLiquidacion pagina, int codigoFila)
{
    // Thrown rather than returned, since this method has no answer of its own to carry the text.
    if (QString m = CompruebaAbierta(liq); !m.isEmpty())
        throw db::Error(m);
    // An advance is released, not deleted, so here codigoFila is the advance's own code. On the
    // other pages it is the code of the page's row, not that of the receipt or payment. Both
    // statements ask for Liq too, so a row that belongs to another settlement is left alone.
    if (pagina == PaginaLiquidacion::Anticipos)
        m_base.exec(QStringLiteral("UPDATE %1 SET Liq = 0, Veri = :no WHERE Codigo = :c AND "
                                   "Liq = :l")
                        .arg(m_tipo.Descuento),
                    {{QStringLiteral(":no"), false},
                     {QStringLiteral(":c"), codigoFila},
                     {QStringLiteral(":l"), liq}});
    else
        m_base.exec(
            QStringLiteral("DELETE FROM %1 WHERE Codigo = :c AND Liq = :l").arg(tabla(pagina)),
            {{QStringLiteral(":c"), codigoFila}, {QStringLiteral(":l"), liq}});
    // The sums have to follow at once, because settling posts what the header holds.
    CalculaLiquidacion(liq);
}

// Empties one page in a single statement and does not recompute the totals, so that Prel can clear
// several pages and fill them again before they are summed.
void TLiquidacion::ExcluyeTodos(int liq, PaginaLiquidacion pagina)
{
    if (QString m = CompruebaAbierta(liq); !m.isEmpty())
        throw db::Error(m);
    if (pagina == PaginaLiquidacion::Anticipos)
        m_base.exec(QStringLiteral("UPDATE %1 SET Liq = 0, Veri = :no WHERE Liq = :l")
                        .arg(m_tipo.Descuento),
                    {{QStringLiteral(":no"), false}, {QStringLiteral(":l"), liq}});
    else
        m_base.exec(QStringLiteral("DELETE FROM %1 WHERE Liq = :l").arg(tabla(pagina)),
                    {{QStringLiteral(":l"), liq}});
}

// ---------------------------------------------------------------------------------------
// Totals

bool TLiquidacion::CuentaPrima(const ReciboLiquidado &r, int, bool) const
{
    // A receipt the insurer collected itself counts its commission, not its premium.
    return !r.CobCia;
}

void TLiquidacion::guardaTotales(int liq, const TotalesLiquidacion &t)
{
    // Written apart because the column exists only in the headers of kinds that set this flag;
    // naming it in the common statement would make that fail for the others.
    if (m_tipo.CobradoBanco)
        m_base.exec(
            QStringLiteral("UPDATE %1 SET Cobrado = :cob WHERE Codigo = :c").arg(m_tipo.Cabecera),
            {{QStringLiteral(":cob"), QVariant::fromValue(t.Cobrado)},
             {QStringLiteral(":c"), liq}});
    // The second placeholder is the discount's column, whose name varies. Importe and SalPdt are
    // not written, so a payment summed by CalculaPagos is not overwritten from here.
    m_base.exec(QStringLiteral("UPDATE %1 SET NC = :nc, CTot = :ctot, CCom = :ccom, CIr = :cir, "
                               "NA = :na, ATot = :atot, NS = :ns, STot = :stot, %2 = :desc "
                               "WHERE Codigo = :c")
                    .arg(m_tipo.Cabecera, m_tipo.Descuento),
                {{QStringLiteral(":nc"), t.NC},
                 {QStringLiteral(":ctot"), QVariant::fromValue(t.CTot)},
                 {QStringLiteral(":ccom"), QVariant::fromValue(t.CCom)},
                 {QStringLiteral(":cir"), QVariant::fromValue(t.CIr)},
                 {QStringLiteral(":na"), t.NA},
                 {QStringLiteral(":atot"), QVariant::fromValue(t.ATot)},
                 {QStringLiteral(":ns"), t.NS},
                 {QStringLiteral(":stot"), QVariant::fromValue(t.STot)},
                 {QStringLiteral(":desc"), QVariant::fromValue(t.Descuento)},
                 {QStringLiteral(":c"), liq}});
}

TotalesLiquidacion TLiquidacion::CalculaLiquidacion(int liq)
{
    // Begins with the stored totals and clears those computed below, so Importe and SalPdt come
    // back unchanged in the answer and its Total and Saldo are right.
    TotalesLiquidacion t = Lee(liq).Totales;
    t.NC = t.NA = t.NS = 0;
    t.CTot = t.CCom = t.CIr = t.ATot = t.STot = t.Descuento = Money();

    const int parte = Lee(liq).Parte;
    t.Cobrado = Money();
    // Read a page at a time in the rows' order (the sums in pesetas depend on it), each
    // column by its place.
    enum { Total, CobCia, CobBan, Cobrado, SubAgente, Cobrador, Com, Ir };
    // Both pages share one query; the collected one adds two columns before the key, which moves
    // the key's position from 6 to 8. The enum must follow the order of the SELECT, and Com and Ir
    // may be read on the collected page alone.
    for (const bool cobrados : {true, false}) {
        // The loose join keeps a row whose receipt is gone, with its flags read as false and its
        // codes as 0. The premium is the copy in the row, while Cobrado comes from the receipt.
        // The unary plus on Liq keeps SQLite from using an index for that term, so the rows can be
        // walked in key order instead of being sorted.
        db::readPages(
            m_base,
            QStringLiteral("SELECT l.Total, r.CobCia, r.CobBan, r.Cobrado, r.SubAgente, "
                           "r.Cobrador%2, l.Codigo FROM %1 l LEFT JOIN Recibo r ON r.Codigo = "
                           "l.Recibo WHERE +l.Liq = :l")
                .arg(cobrados ? m_tipo.Cobrados : m_tipo.Anulados,
                     cobrados ? QStringLiteral(", l.Com, l.Ir") : QString()),
            {{QStringLiteral(":l"), liq}}, QStringLiteral("l.Codigo"), cobrados ? 8 : 6, kPagina,
            [&](const db::ResultSet &rs) {
                for (int i = 0; i < rs.rows.size(); ++i) {
                    const auto &f = rs.rows[i];
                    const ReciboLiquidado r{rs.money(i, Total),         rs.money(i, Cobrado),
                                            f.value(CobCia).toBool(),   f.value(CobBan).toBool(),
                                            f.value(SubAgente).toInt(), f.value(Cobrador).toInt()};
                    // The kind decides whether the premium counts, from who collected the receipt
                    // and the party's role in it; the two pages may be judged differently.
                    const bool prima = CuentaPrima(r, parte, cobrados);
                    // Every cancelled receipt counts in NA, even when its premium is left out of
                    // ATot.
                    if (!cobrados) {
                        ++t.NA;
                        if (prima)
                            t.ATot = SumaEnMoneda(t.ATot, r.Total);
                        continue;
                    }
                    ++t.NC;
                    if (prima)
                        t.CTot = SumaEnMoneda(t.CTot, r.Total);
                    // Commission and withholding count whether or not the premium does. Two
                    // receipts of 100 with a commission of 10 each, one of them collected by the
                    // insurer, give NC 2, CTot 100 and CCom 20, so 80 is due before withholding.
                    t.CCom = SumaEnMoneda(t.CCom, rs.money(i, Com));
                    t.CIr = SumaEnMoneda(t.CIr, rs.money(i, Ir));
                    if (m_tipo.CobradoBanco)
                        t.Cobrado = SumaEnMoneda(t.Cobrado, r.Cobrado);
                }
                return true;
            });
    }
    // The amount is read from the payment as it is now, since the page keeps no copy; a payment
    // changed after its inclusion changes the total at the next run.
    const db::ResultSet si = m_base.select(
        QStringLiteral("SELECT sp.Importe FROM %1 l LEFT JOIN SinPag sp ON sp.Codigo = l.Pago "
                       "WHERE l.Liq = :l ORDER BY l.Codigo")
            .arg(m_tipo.Siniestros),
        {{QStringLiteral(":l"), liq}});
    for (int i = 0; i < si.rows.size(); ++i) {
        ++t.NS;
        t.STot = SumaEnMoneda(t.STot, Fila(si, i).dinero("Importe"));
    }
    // Advances carry the settlement's code themselves, so no page has to be joined. They have no
    // counter in the header.
    const db::ResultSet de =
        m_base.select(QStringLiteral("SELECT Importe FROM %1 WHERE Liq = :l ORDER BY Codigo")
                          .arg(m_tipo.Descuento),
                      {{QStringLiteral(":l"), liq}});
    for (int i = 0; i < de.rows.size(); ++i)
        t.Descuento = SumaEnMoneda(t.Descuento, Fila(de, i).dinero("Importe"));
    // Stored in euros at cents whatever the display: the peseta sums come back in
    // thousandths of a euro.
    for (Money *m : {&t.CTot, &t.CCom, &t.CIr, &t.ATot, &t.STot, &t.Descuento, &t.Cobrado})
        *m = RedondeaCentimos(*m);
    // Stored after rounding, so the answer and the header agree to the cent.
    guardaTotales(liq, t);
    return t;
}

// Sums the payment lines in situation 'R' and stores the result in the header, where Saldo takes
// it from. Lines in another situation do not reduce the balance. To be run after any change to the
// lines, within the same unit of work.
Money TLiquidacion::CalculaPagos(int liq)
{
    Money suma;
    // Read in a fixed order for the same reason as the other sums: rounding at each step can make
    // the result depend on it.
    const db::ResultSet rs = m_base.select(
        QStringLiteral("SELECT Importe FROM %1 WHERE Liq = :l AND Sit = 'R' ORDER BY Codigo")
            .arg(m_tipo.Lineas),
        {{QStringLiteral(":l"), liq}});
    for (int i = 0; i < rs.rows.size(); ++i)
        suma = SumaEnMoneda(suma, Fila(rs, i).dinero("Importe"));
    suma = RedondeaCentimos(suma);
    m_base.exec(QStringLiteral("UPDATE %1 SET Importe = :i WHERE Codigo = :c").arg(m_tipo.Cabecera),
                {{QStringLiteral(":i"), QVariant::fromValue(suma)}, {QStringLiteral(":c"), liq}});
    return suma;
}

// ---------------------------------------------------------------------------------------
// Verification

QStringList TLiquidacion::VerificaLiquidacion(int liq, bool *errores)
{
    // Checks each item of the settlement against the receipt, claim and policy it came from, and
    // refreshes the copies kept in the rows. Amounts refreshed here reach the header only when
    // CalculaLiquidacion runs again.
    const int parte = Lee(liq).Parte;
    QStringList lineas;
    // Gathers the errors of the three pages. The answer has a heading for each page even when
    // nothing is wrong, so errores, and not an empty list, tells the outcome.
    bool alguno = false;
    const QString guiones(32, QLatin1Char('-'));
    db::Transaction tx(m_base);

    // Receipts of both pages.
    for (const bool cobrados : {true, false}) {
        const QString t = cobrados ? m_tipo.Cobrados : m_tipo.Anulados;
        lineas << (cobrados ? QStringLiteral("- Cobrados ") : QStringLiteral("- Anulados ")) +
                      guiones;
        // Set apart for each page. Once a row fails, the rest of that page is checked but no
        // longer refreshed: with rows 1 and 3 right and 2 wrong, row 1 is refreshed and row 3 is
        // not. The next page starts anew.
        bool error = false;
        const db::ResultSet filas = m_base.select(
            QStringLiteral("SELECT Codigo, Recibo FROM %1 WHERE Liq = :l ORDER BY Pol, Codigo")
                .arg(t),
            {{QStringLiteral(":l"), liq}});
        for (const auto &fila : filas.rows) {
            const int codigo = fila.value(0).toInt(), recibo = fila.value(1).toInt();
            const QString num = QString::number(recibo);
            // One lookup per row, so that each failure can be told by its cause; loose joining
            // lets a missing policy show as a NULL PolCod instead of hiding the receipt. The
            // party's column depends on the kind.
            const db::ResultSet rs = m_base.select(
                QStringLiteral("SELECT r.Codigo, r.Poliza, r.%1 AS ParteRec, r.SitA, r.RecCia, "
                               "r.Tomador, r.Total, r.Anticipo, r.ComA, r.PorA, r.IRA, "
                               "p.Codigo AS PolCod, p.Poliza AS Pol FROM Recibo r LEFT JOIN "
                               "Poliza p ON p.Codigo = r.Poliza WHERE r.Codigo = :c")
                    .arg(m_tipo.CampoParteRecibo),
                {{QStringLiteral(":c"), recibo}});
            QString msg;
            if (rs.rows.isEmpty()) {
                msg = QStringLiteral("ERROR: Recibo Nº ") + num + QStringLiteral(" no encontrado.");
            } else {
                const Fila f(rs, 0);
                // The first failing test gives the message, so a receipt is reported once: first
                // for belonging to another party, then for its situation, then for its policy.
                if (f.entero("ParteRec") != parte)
                    msg = QStringLiteral("ERROR: Recibo Nº ") + num +
                          (cobrados ? m_tipo.AjenoCobrado : m_tipo.AjenoAnulado);
                else if (f.texto("SitA") != (cobrados ? QLatin1String("C") : QLatin1String("A")))
                    msg = QStringLiteral("ERROR: Recibo Nº ") + num +
                          (cobrados ? QStringLiteral(" no cobrado.")
                                    : QStringLiteral(" no anulado."));
                else if (f.v("PolCod").isNull())
                    msg = QStringLiteral("ERROR: Recibo Nº ") + num +
                          QStringLiteral(", póliza nº ") + QString::number(f.entero("Poliza")) +
                          QStringLiteral(" no encontrada.");
                if (msg.isEmpty() && !error) {
                    // The collected page also keeps the commission.
                    db::Params p{
                        {QStringLiteral(":p"), f.entero("Poliza")},
                        {QStringLiteral(":pol"), nulo(f.texto("Pol"))},
                        {QStringLiteral(":rc"), nulo(f.texto("RecCia"))},
                        {QStringLiteral(":t"), f.entero("Tomador")},
                        {QStringLiteral(":tot"), QVariant::fromValue(f.dinero("Total"))},
                        {QStringLiteral(":an"), QVariant::fromValue(f.dinero("Anticipo"))}};
                    // Text and parameters grow under the same condition as the SET list below; the
                    // two have to match.
                    if (cobrados)
                        p += db::Params{
                            {QStringLiteral(":com"), QVariant::fromValue(f.dinero("ComA"))},
                            {QStringLiteral(":por"), f.v("PorA").toDouble()},
                            {QStringLiteral(":ir"), QVariant::fromValue(f.dinero("IRA"))}};
                    p.append({QStringLiteral(":c"), codigo});
                    // Overwrites the row with what the receipt says now, so a receipt corrected
                    // after its inclusion is carried into the settlement. The code of the row, not
                    // of the receipt, selects it.
                    m_base.exec(QStringLiteral("UPDATE %1 SET Poliza = :p, Pol = :pol, "
                                               "RecCia = :rc, Tomador = :t, Total = :tot, "
                                               "Anticipo = :an%2 WHERE Codigo = :c")
                                    .arg(t, cobrados ? QStringLiteral(", Com = :com, Por = :por, "
                                                                      "Ir = :ir")
                                                     : QString()),
                                p);
                }
            }
            if (!msg.isEmpty()) {
                lineas << msg;
                error = true;
            }
        }
        alguno = alguno || error;
    }

    // Claim payments.
    lineas << QStringLiteral("- Siniestros ") + guiones;
    // Claims have a flag of their own, so errors among the receipts do not stop the claim rows
    // from being refreshed.
    bool error = false;
    const db::ResultSet filas = m_base.select(
        QStringLiteral("SELECT Codigo, Pago, Siniestro FROM %1 WHERE Liq = :l ORDER BY Pol, Codigo")
            .arg(m_tipo.Siniestros),
        {{QStringLiteral(":l"), liq}});
    for (const auto &fila : filas.rows) {
        const int codigo = fila.value(0).toInt(), pago = fila.value(1).toInt();
        // Party, policy and policyholder belong to the claim, reached through the payment; each
        // loose join keeps the payment visible when the next record is missing.
        const db::ResultSet rs = m_base.select(
            QStringLiteral("SELECT sp.Codigo, sp.Siniestro, sp.SitA, s.Codigo AS SinCod, "
                           "s.%1 AS ParteSin, s.Poliza, s.Tomador, s.SinCia, p.Codigo AS PolCod, "
                           "p.Poliza AS Pol FROM SinPag sp LEFT JOIN Siniestr s ON s.Codigo = "
                           "sp.Siniestro LEFT JOIN Poliza p ON p.Codigo = s.Poliza "
                           "WHERE sp.Codigo = :c")
                .arg(m_tipo.CampoParteRecibo),
            {{QStringLiteral(":c"), pago}});
        // Names the claim the payment points to now or, when the payment no longer exists, the one
        // the row remembers, so the message always has a number to look up.
        const QString sin = QString::number(rs.rows.isEmpty() ? fila.value(2).toInt()
                                                              : Fila(rs, 0).entero("Siniestro"));
        const QString cab = QStringLiteral("ERROR: Siniestro Nº ") + sin;
        const QString pg = QStringLiteral(", Pago Nº ") + QString::number(pago);
        QString msg;
        if (rs.rows.isEmpty()) {
            msg = cab + pg + QStringLiteral(" no encontrado.");
        } else {
            const Fila f(rs, 0);
            // The existence of the claim is tested first, because with no claim the party would
            // read as 0 and be reported as belonging to someone else.
            if (f.v("SinCod").isNull())
                msg = cab + QStringLiteral(" no encontrado.");
            else if (f.entero("ParteSin") != parte)
                msg = cab + pg + m_tipo.AjenoSiniestro;
            else if (f.texto("SitA") != QLatin1String("P"))
                msg = cab + pg + QStringLiteral(" no está pendiente de liquidar.");
            else if (f.v("PolCod").isNull())
                msg = cab + QStringLiteral(", póliza nº ") + QString::number(f.entero("Poliza")) +
                      QStringLiteral(" no encontrada.");
            // The same rule as for receipts: nothing more is refreshed on this page after its
            // first error.
            if (msg.isEmpty() && !error)
                m_base.exec(
                    QStringLiteral("UPDATE %1 SET Siniestro = :s, Tomador = :t, Poliza = "
                                   ":p, Pol = :pol, SinCia = :sc WHERE Codigo = :c")
                        .arg(m_tipo.Siniestros),
                    {{QStringLiteral(":s"), f.entero("Siniestro")},
                     {QStringLiteral(":t"), f.entero("Tomador")},
                     {QStringLiteral(":p"), f.entero("Poliza")},
                     {QStringLiteral(":pol"), nulo(f.texto("Pol"))},
                     {QStringLiteral(":sc"), recorta(m_tipo.Siniestros, {QStringLiteral("SinCia")},
                                                     {nulo(f.texto("SinCia"))})
                                                 .first()},
                     {QStringLiteral(":c"), codigo}});
        }
        if (!msg.isEmpty()) {
            lineas << msg;
            error = true;
        }
    }
    alguno = alguno || error;
    // Committed also when errors were found, so rows refreshed before them stay refreshed.
    tx.commit();
    // The caller may pass null when the lines are enough.
    if (errores)
        *errores = alguno;
    return lineas;
}

bool TLiquidacion::SaldoContable(TDCnt &cnt, int parte, const QDate &fecha, Money *saldo)
{
    // A true answer from the activation is a failure, so here it becomes false: no balance
    // available.
    if (cnt.ActivaEjercicioFecha(false, fecha))
        return false;
    // The party's own sub-account under the prefix of this kind, read from the accounts loaded in
    // cnt.
    const QString cuenta = cnt.SubcuentaTercero(cnt.Cuentas.*m_tipo.PrefijoLiquida, parte);
    // The account row keeps an opening pair D and H and one pair per month. Each is made non-null
    // by itself, because one NULL in an SQL sum would turn the whole of it into NULL.
    QStringList d{QStringLiteral("COALESCE(D, 0)")}, h{QStringLiteral("COALESCE(H, 0)")};
    for (int m = 1; m <= 12; ++m) {
        d << QStringLiteral("COALESCE(D%1, 0)").arg(m);
        h << QStringLiteral("COALESCE(H%1, 0)").arg(m);
    }
    const db::ResultSet rs =
        cnt.BasGesEmp().select(QStringLiteral("SELECT %1, %2 FROM Cuenta WHERE Cuenta = :c")
                                   .arg(d.join(QLatin1Char('+')), h.join(QLatin1Char('+'))),
                               {{QStringLiteral(":c"), cuenta}});
    // An account that does not exist is no balance, not a zero one, and saldo is left as the
    // caller had it.
    if (rs.rows.isEmpty())
        return false;
    // Debit less credit: D 100, D3 50 and H2 30 give 120, so a negative result is a credit
    // balance. A null pointer asks just whether the account exists.
    if (saldo)
        *saldo = rs.money(0, 0) - rs.money(0, 1);
    return true;
}

// ---------------------------------------------------------------------------------------
// Settling and reversing

QString TLiquidacion::ReciboPendiente(int, bool cobrados, db::Params &) const
{
    // A condition over the alias r that marca places inside NOT (...), so it has to stand as one
    // expression. This form needs no parameters; an override that does must add them to p.
    return cobrados ? QStringLiteral("r.SitA = 'C'") : QStringLiteral("r.SitA = 'A'");
}

// Gives a condition that holds when no other settlement of the same party, settled ('T') or in
// situation 'C', has this item on the same page. It is needed to reverse one settlement without
// reopening an item another has settled. It adds its two parameters to p, so it must be called
// before p is used.
QString TLiquidacion::NoLiquidadoPorOtra(const QString &pagina, const char *campo,
                                         const QString &item, int liq, int parte,
                                         db::Params &p) const
{
    // Named after the size of the list so that they cannot clash with those already there: a list
    // of three gets :otra3 and then :otra4.
    const QString l = QStringLiteral(":otra%1").arg(p.size());
    p.append({l, liq});
    const QString pa = QStringLiteral(":otra%1").arg(p.size());
    p.append({pa, parte});
    return QStringLiteral("NOT EXISTS (SELECT 1 FROM %1 o, %2 h WHERE o.%3 = %4 AND o.Liq <> %5 "
                          "AND h.Codigo = o.Liq AND h.%6 = %7 AND h.Sit IN ('T', 'C'))")
        .arg(pagina, m_tipo.Cabecera, QString::fromLatin1(campo), item, l, m_tipo.Parte, pa);
}

int TLiquidacion::MarcaRecibos(int liq, int parte, bool cobrados, bool liquidar, const QDate &feLiq)
{
    // Settling keeps the situation's date in FecA and dates the settled situation;
    // reversing puts the kept date back. Only a receipt still in the situation it leaves is
    // written (one that is gone is skipped).
    const QString pendiente = cobrados ? QStringLiteral("C") : QStringLiteral("A");
    // Collected goes from 'C' to 'L' and cancelled from 'A' to 'B', so the letter alone tells
    // which situation a reversal has to restore.
    const QString liquidado = cobrados ? QStringLiteral("L") : QStringLiteral("B");
    const QString pagina = cobrados ? m_tipo.Cobrados : m_tipo.Anulados;
    // The date is bound only when settling, since the reversing statement does not mention it.
    db::Params p = liquidar ? db::Params{{QStringLiteral(":hacia"), liquidado},
                                         {QStringLiteral(":f"), fechaONulo(feLiq)},
                                         {QStringLiteral(":desde"), pendiente},
                                         {QStringLiteral(":l"), liq}}
                            : db::Params{{QStringLiteral(":hacia"), pendiente},
                                         {QStringLiteral(":desde"), liquidado},
                                         {QStringLiteral(":l"), liq}};
    // Evaluated before the statement runs, which matters because it also extends p. Settling needs
    // no such test: its WHERE on the pending letter already refuses an item settled elsewhere.
    const QString otra =
        liquidar ? QString()
                 : QStringLiteral(" AND ") + NoLiquidadoPorOtra(pagina, "Recibo",
                                                                QStringLiteral("Recibo.Codigo"),
                                                                liq, parte, p);
    // SQL computes both assignments from the old row, so the dates move without a temporary.
    // Collected on 3 March and settled on 31 March leaves FecA 3 March and FSitA 31 March;
    // reversing gives FSitA 3 March and clears FecA. The answer is the number of receipts written,
    // which marca compares with what it expects.
    return m_base.exec(QStringLiteral("UPDATE Recibo SET SitA = :hacia, %1 WHERE SitA = :desde AND "
                                      "Codigo IN (SELECT Recibo FROM %2 WHERE Liq = :l)%3")
                           .arg(liquidar ? QStringLiteral("FecA = FSitA, FSitA = :f")
                                         : QStringLiteral("FSitA = FecA, FecA = NULL"),
                                pagina, otra),
                       p);
}

// Works like MarcaRecibos with 'P' and 'L' exchanged, but keeps no dates. The column is a
// parameter because the same payment can be settled with different parties, each having its own
// situation column.
int TLiquidacion::MarcaPagos(int liq, int parte, bool liquidar)
{
    db::Params p{{QStringLiteral(":hacia"), liquidar ? QStringLiteral("L") : QStringLiteral("P")},
                 {QStringLiteral(":desde"), liquidar ? QStringLiteral("P") : QStringLiteral("L")},
                 {QStringLiteral(":l"), liq}};
    const QString otra =
        liquidar ? QString()
                 : QStringLiteral(" AND ") + NoLiquidadoPorOtra(m_tipo.Siniestros, "Pago",
                                                                QStringLiteral("SinPag.Codigo"),
                                                                liq, parte, p);
    return m_base.exec(QStringLiteral("UPDATE SinPag SET %1 = :hacia WHERE %1 = :desde AND Codigo "
                                      "IN (SELECT Pago FROM %2 WHERE Liq = :l)%3")
                           .arg(m_tipo.SitPago, m_tipo.Siniestros, otra),
                       p);
}

namespace {

// A settling refused because an item it holds is no longer pending: the message names them.
class LiquidacionRehusada : public db::Error
{
public:
    using db::Error::Error;
};

// "nº 1, 2 y 3", at most a screenful of numbers.
QString numeros(const QList<int> &n)
{
    // The excess is counted instead of listed: 35 numbers show the first 30 and then " y 5 más".
    constexpr int kMax = 30;
    QStringList t;
    for (int i = 0; i < n.size() && i < kMax; ++i)
        t << QString::number(n[i]);
    QString s = QStringLiteral("nº ") + t.join(QStringLiteral(", "));
    if (n.size() > kMax)
        s += QStringLiteral(" y %1 más").arg(n.size() - kMax);
    return s;
}

QList<int> enteros(const db::ResultSet &rs)
{
    // Takes the first column of each row, in the query's order, which is the order the user sees
    // in the message.
    QList<int> n;
    for (const auto &f : rs.rows)
        n << f.value(0).toInt();
    return n;
}

} // namespace

// Moves the settlement's receipts and claim payments to their settled situation or back. It must
// run inside the posting unit its callers open, since it marks in several statements and relies on
// the caller cancelling them when it throws.
void TLiquidacion::marca(int liq, bool liquidar, const QDate &feLiq)
{
    const int parte = Lee(liq).Parte;
    // Kept until this function leaves by return or exception; a record held by another workstation
    // throws from toma before anything has been marked.
    Bloqueos bloqueos(m_base);
    // The items are locked first, then marked in a few statements over the settlement's rows.
    const auto claves = [&](const QString &sql, const db::Params &p) {
        QStringList k;
        for (const auto &fila : m_base.select(sql, p).rows)
            k << QString::number(fila.value(0).toInt());
        return k;
    };
    // UNION drops duplicates, so a receipt present on both pages is asked for once.
    bloqueos.toma(QStringLiteral("Recibo"), QStringLiteral("Recibo"),
                  claves(QStringLiteral("SELECT Recibo FROM %1 WHERE Liq = :l UNION SELECT "
                                        "Recibo FROM %2 WHERE Liq = :l2")
                             .arg(m_tipo.Cobrados, m_tipo.Anulados),
                         {{QStringLiteral(":l"), liq}, {QStringLiteral(":l2"), liq}}));
    bloqueos.toma(
        QStringLiteral("SinPag"), QStringLiteral("Pago de siniestro"),
        claves(QStringLiteral("SELECT DISTINCT Pago FROM %1 WHERE Liq = :l").arg(m_tipo.Siniestros),
               {{QStringLiteral(":l"), liq}}));
    // A reversal does not compare counts: an item that is gone, or that another settlement holds
    // settled, is left as it is and must not stop the rest.
    if (!liquidar) {
        for (const bool cobrados : {true, false})
            MarcaRecibos(liq, parte, cobrados, false, feLiq);
        MarcaPagos(liq, parte, false);
        return;
    }

    // Settling: every item the settlement holds must be marked by it, or its amounts would
    // be posted twice (another settlement settled it meanwhile, from another workstation or
    // before this one was built). What is no longer pending is read under the items' row
    // locks (SQLite: the unit's write lock), so that a settling running at once elsewhere
    // has committed or not begun; the counts written are checked as well.
    const db::Params pl{{QStringLiteral(":l"), liq}};
    // SQLite has no FOR UPDATE, so the locking reads are issued for PostgreSQL alone.
    const bool pg = m_base.dialect() == db::Dialect::PostgreSQL;
    QList<int> recibos, pagos;
    for (const bool cobrados : {true, false}) {
        const QString pagina = cobrados ? m_tipo.Cobrados : m_tipo.Anulados;
        // Run for its row locks, so the result is dropped. It comes before the check, or an item
        // could change between being found pending and being marked.
        if (pg)
            m_base.select(QStringLiteral("SELECT Codigo FROM Recibo WHERE Codigo IN (SELECT "
                                         "Recibo FROM %1 WHERE Liq = :l) FOR UPDATE")
                              .arg(pagina),
                          pl);
        // A copy, because the kind's condition may add parameters of its own that the other
        // statements do not have.
        db::Params p = pl;
        const QString pendiente = ReciboPendiente(parte, cobrados, p);
        // Finds the receipts that cannot be settled: deleted ones, which the loose join shows with
        // a NULL code, and those outside the pending situation. Both pages add to one list, so the
        // user is told about them together.
        recibos += enteros(m_base.select(
            QStringLiteral("SELECT DISTINCT l.Recibo FROM %1 l LEFT JOIN Recibo r ON r.Codigo = "
                           "l.Recibo WHERE l.Liq = :l AND (r.Codigo IS NULL OR NOT (%2)) ORDER "
                           "BY l.Recibo")
                .arg(pagina, pendiente),
            p));
    }
    if (pg)
        m_base.select(QStringLiteral("SELECT Codigo FROM SinPag WHERE Codigo IN (SELECT Pago FROM "
                                     "%1 WHERE Liq = :l) FOR UPDATE")
                          .arg(m_tipo.Siniestros),
                      pl);
    // NULL is asked for by name because a comparison with NULL is neither true nor false, and such
    // a payment would otherwise pass unnoticed.
    pagos = enteros(m_base.select(
        QStringLiteral("SELECT DISTINCT l.Pago FROM %1 l LEFT JOIN SinPag sp ON sp.Codigo = "
                       "l.Pago WHERE l.Liq = :l AND (sp.Codigo IS NULL OR sp.%2 IS NULL OR "
                       "sp.%2 <> 'P') ORDER BY l.Pago")
            .arg(m_tipo.Siniestros, m_tipo.SitPago),
        pl));
    // Throws always. It takes the lists by reference, so a later step can fill them again and call
    // it for the items it found.
    const auto rehusa = [&] {
        QStringList m{QStringLiteral("Imposible liquidar. La liquidación tiene elementos que ya "
                                     "no están pendientes de liquidar (liquidados en otra "
                                     "liquidación o cambiados en otro puesto):")};
        if (!recibos.isEmpty())
            m << QStringLiteral("Recibos ") + numeros(recibos) + QLatin1Char('.');
        if (!pagos.isEmpty())
            m << QStringLiteral("Pagos de siniestros ") + numeros(pagos) + QLatin1Char('.');
        m << QStringLiteral("Exclúyalos de la liquidación y vuelva a liquidar.");
        throw LiquidacionRehusada(m.join(QLatin1Char('\n')));
    };
    // Refuses before the first mark, with receipts and payments in a single message.
    if (!recibos.isEmpty() || !pagos.isEmpty())
        rehusa();
    const auto cuenta = [&](const QString &sql) { return m_base.scalar(sql, pl).toInt(); };
    for (const bool cobrados : {true, false}) {
        // Distinct, because an UPDATE with IN writes a receipt once however many rows name it:
        // rows for 7, 7 and 9 must give 2.
        const int esperados =
            cuenta(QStringLiteral("SELECT COUNT(DISTINCT Recibo) FROM %1 WHERE Liq = :l")
                       .arg(cobrados ? m_tipo.Cobrados : m_tipo.Anulados));
        // Fewer receipts written than the page holds means some escaped this settlement. Going on
        // would post amounts whose receipts it did not settle.
        if (MarcaRecibos(liq, parte, cobrados, true, feLiq) != esperados) {
            // Named by the settlement that holds them settled now.
            const QString pagina = cobrados ? m_tipo.Cobrados : m_tipo.Anulados;
            db::Params p = pl;
            // Negating the condition gives the receipts that another settled settlement holds,
            // which are the ones to be excluded.
            recibos = enteros(m_base.select(
                QStringLiteral("SELECT DISTINCT l.Recibo FROM %1 l WHERE l.Liq = :l AND NOT (%2) "
                               "ORDER BY l.Recibo")
                    .arg(pagina, NoLiquidadoPorOtra(pagina, "Recibo", QStringLiteral("l.Recibo"),
                                                    liq, parte, p)),
                p));
            rehusa();
        }
    }
    // The same comparison for the claim payments, counted by distinct payment.
    const int esperados =
        cuenta(QStringLiteral("SELECT COUNT(DISTINCT Pago) FROM %1 WHERE Liq = :l")
                   .arg(m_tipo.Siniestros));
    if (MarcaPagos(liq, parte, true) != esperados)
        rehusa();
}

// Answers true when the settlement was not settled, after showing why; other exceptions cancel the
// unit and go on to the caller. The amounts posted are those stored in the header, so
// CalculaLiquidacion must have run after the last change to its items.
bool TLiquidacion::Liquida(int liq, TDCnt &cnt)
{
    CabeceraLiquidacion c = Lee(liq);
    if (c.Sit != QLatin1String("P")) {
        ui::error(QStringLiteral("Imposible continuar. Liquidación no está abierta."));
        return true;
    }
    // Without a settling date the settlement's own date serves, both for choosing the year and for
    // the entry.
    if (!c.FeLiq.isValid())
        c.FeLiq = c.Fecha;
    // Changes the copy in memory that goes to the posting; the table gets its 'T' from the UPDATE
    // below.
    c.Sit = QStringLiteral("T");
    // Shows the message and answers true, so that each failing path can end with a single return.
    const auto noContabilizada = [] {
        ui::error(QStringLiteral("Liquidación NO contabilizada."));
        return true;
    };
    // The year is opened before the unit begins: its books cannot be attached inside one.
    if (cnt.ActivaEjercicioFecha(false, c.FeLiq) || cnt.EjercicioCerrado())
        return noContabilizada();
    try {
        // From here to ConfirmaApuntes the marks, the header and the entry stand or fall together;
        // each way out in between has to cancel.
        cnt.IniciaApuntes();
        marca(liq, true, c.FeLiq);
        // The date is written as well as the situation, because a later reversal needs it to find
        // the year and the entry.
        m_base.exec(QStringLiteral("UPDATE %1 SET Sit = 'T', FeLiq = :f WHERE Codigo = :c")
                        .arg(m_tipo.Cabecera),
                    {{QStringLiteral(":f"), c.FeLiq}, {QStringLiteral(":c"), liq}});
        // An entry left by an earlier settling goes first, so that the document has one.
        if (cnt.EliminaAsientoDocumento(m_tipo.TDLiquidacion, liq, c.FeLiq) ||
            m_tipo.Contabiliza(cnt, c)) {
            // Reached when either the removal or the posting failed; the new entry is not
            // attempted if the old one could not be removed.
            cnt.CancelaApuntes();
            return noContabilizada();
        }
        cnt.ConfirmaApuntes();
    } catch (const LiquidacionRehusada &e) {
        // Cancelled before the message is shown, so the unit is not left open while the user reads
        // it.
        cnt.CancelaApuntes();
        ui::error(e.message());
        return true;
    } catch (...) {
        // The exception is passed on unchanged once the unit has been undone.
        cnt.CancelaApuntes();
        throw;
    }
    return false;
}

// The opposite of Liquida: items back to pending, header open, entry removed, in one unit. Answers
// true when it was not done.
bool TLiquidacion::Invierte(int liq, TDCnt &cnt)
{
    const CabeceraLiquidacion c = Lee(liq);
    if (c.Sit != QLatin1String("T") && c.Sit != QLatin1String("C")) {
        // The window still showed it settled: another workstation reversed it meanwhile.
        ui::error(QStringLiteral("Imposible continuar. La liquidación ya no está liquidada: "
                                 "otro usuario la ha invertido."));
        return true;
    }
    // The same fallback as in Liquida, so both look in the same year and for an entry of the same
    // date.
    const QDate fecha = c.FeLiq.isValid() ? c.FeLiq : c.Fecha;
    if (cnt.ActivaEjercicioFecha(false, fecha) || cnt.EjercicioCerrado())
        return true;
    try {
        cnt.IniciaApuntes();
        // The date is not used when reversing: receipts get back the one they kept in FecA.
        marca(liq, false, QDate());
        // FeLiq stays in the header, so settling again without choosing another date uses the
        // earlier one.
        m_base.exec(
            QStringLiteral("UPDATE %1 SET Sit = 'P' WHERE Codigo = :c").arg(m_tipo.Cabecera),
            {{QStringLiteral(":c"), liq}});
        // Removed last, and a failure here takes the marks and the header back with it.
        if (cnt.EliminaAsientoDocumento(m_tipo.TDLiquidacion, liq, fecha)) {
            cnt.CancelaApuntes();
            return true;
        }
        cnt.ConfirmaApuntes();
    } catch (...) {
        cnt.CancelaApuntes();
        throw;
    }
    return false;
}

// Replaces the entry of a settlement and touches neither its items nor its situation. It goes by
// the stored FeLiq with no fallback, so it is meant for a settlement that has already been
// settled. True means it failed and the earlier entry was restored by the cancellation.
bool TLiquidacion::ContabilizaDeNuevo(int liq, TDCnt &cnt)
{
    const CabeceraLiquidacion c = Lee(liq);
    if (cnt.ActivaEjercicioFecha(false, c.FeLiq) || cnt.EjercicioCerrado())
        return true;
    try {
        cnt.IniciaApuntes();
        // Removal and posting share the unit, so the document is at no moment left confirmed
        // without an entry. The header's stored totals are posted, including changes made to them
        // since the first posting.
        if (cnt.EliminaAsientoDocumento(m_tipo.TDLiquidacion, liq, c.FeLiq) ||
            m_tipo.Contabiliza(cnt, c)) {
            cnt.CancelaApuntes();
            return true;
        }
        cnt.ConfirmaApuntes();
    } catch (...) {
        cnt.CancelaApuntes();
        throw;
    }
    return false;
}

// An empty answer allows the deletion. Only an open settlement qualifies, as a settled one has
// marked items and an entry that would be left without an owner.
QString TLiquidacion::MotivoNoEliminar(int liq)
{
    if (LeeTexto(m_tipo.Cabecera, QStringLiteral("Codigo"), liq, QStringLiteral("Sit")) !=
        QLatin1String("P"))
        return QStringLiteral("Sólo se pueden eliminar liquidacíones abiertas.");
    // Payment lines can have entries of their own, which the deletion does not remove; they have
    // to be deleted first, one by one through EliminaLinea.
    if (ExisteRegistro(m_tipo.Lineas, QStringLiteral("Liq"), liq))
        return m_tipo.TieneLineas;
    // Both columns are needed: the code alone could match a document linked to another kind of
    // record with the same number.
    if (ExisteRegistroY(QStringLiteral("tblDocumento"), QStringLiteral("IDEnlace"), liq,
                        QStringLiteral("IDDocumentoEnlace"), m_tipo.EnlaceDocumento))
        return QStringLiteral("Operación cancelada. La liquidación seleccionada está relacionada "
                              "con registros en:\r\r\t· Archivex.\r\rPara eliminar el registro "
                              "seleccionado, tendrá que eliminar primero los registros "
                              "relacionados.");
    return {};
}

void TLiquidacion::Elimina(int liq)
{
    // Asked again here, so the rule holds even if the caller did not ask or the answer changed in
    // the meantime.
    if (QString m = MotivoNoEliminar(liq); !m.isEmpty())
        throw db::Error(m);
    db::Transaction tx(m_base);
    const db::Params p{{QStringLiteral(":l"), liq}};
    // The rows that refer to the header go before it. The receipts and payments themselves stay as
    // they are, since an open settlement has not marked them.
    for (const QString &t : {m_tipo.Cobrados, m_tipo.Anulados, m_tipo.Siniestros})
        m_base.exec(QStringLiteral("DELETE FROM %1 WHERE Liq = :l").arg(t), p);
    // A freed advance or payment on account is checked again by the accounting check.
    m_base.exec(
        QStringLiteral("UPDATE %1 SET Liq = 0, Veri = :no WHERE Liq = :l").arg(m_tipo.Descuento),
        {{QStringLiteral(":no"), false}, {QStringLiteral(":l"), liq}});
    // Here :l is compared with Codigo, since the settlement's code is the key of its own header.
    m_base.exec(QStringLiteral("DELETE FROM %1 WHERE Codigo = :l").arg(m_tipo.Cabecera), p);
    tx.commit();
}

// ---------------------------------------------------------------------------------------
// Payment lines

QString TLiquidacion::CompletaCuenta(const QString &cuenta, int nivel)
{
    // Expands the short form of an account, filling with zeros where the dash stands. With nivel
    // 8, "430-5" has four digits, so four zeros go in and the result is "43000005". A text without
    // a dash is returned as it is, whatever its length.
    const int guion = cuenta.indexOf(QLatin1Char('-'));
    if (guion < 0)
        return cuenta;
    QString sin = cuenta;
    sin.remove(guion, 1);
    // Negative when there are already too many digits; then no zeros are added and the dash is
    // just dropped, leaving it to the caller's check to refuse the account.
    const int ceros = nivel - int(sin.size());
    return cuenta.left(guion) + QString(qMax(ceros, 0), QLatin1Char('0')) + cuenta.mid(guion + 1);
}

LineaLiquidacion TLiquidacion::LeeLinea(int codigo)
{
    // Throws when the line is gone, so EliminaLinea and RehaceAsiento stop before they touch the
    // books.
    const db::ResultSet rs =
        m_base.select(QStringLiteral("SELECT * FROM %1 WHERE Codigo = :c").arg(m_tipo.Lineas),
                      {{QStringLiteral(":c"), codigo}});
    if (rs.rows.isEmpty())
        throw db::Error(QStringLiteral("Pago NO encontrado."));
    const Fila f(rs, 0);
    LineaLiquidacion l;
    l.Codigo = codigo;
    l.Liq = f.entero("Liq");
    l.Fecha = f.fecha("Fecha");
    l.Concepto = f.texto("Concepto");
    l.Importe = f.dinero("Importe");
    l.Cuenta = f.texto("Cuenta");
    l.Sit = f.texto("Sit");
    return l;
}

// Saves a payment line and its entry together. It throws for data the user can correct, answers
// true when the books do not accept it and false when done. The line passed in is completed on the
// way with its date, full account and, if new, its code.
bool TLiquidacion::GuardaLinea(LineaLiquidacion &l, TDCnt &cnt)
{
    if (l.Importe.isZero())
        throw db::Error(QStringLiteral("Importe incorrecto"));
    if (l.Cuenta.trimmed().isEmpty())
        throw db::Error(QStringLiteral("Cuenta incorrecta"));
    // A line without a date counts as paid today; it has to be set before the year is chosen by
    // it.
    if (!l.Fecha.isValid())
        l.Fecha = QDate::currentDate();
    // Comes before the account is completed because the number of digits is taken from the year's
    // data, and before the unit begins, as in Liquida.
    if (cnt.ActivaEjercicioFecha(false, l.Fecha))
        throw db::Error(QStringLiteral("No se puede abrir el ejercicio."));
    l.Cuenta = CompletaCuenta(l.Cuenta.trimmed(), cnt.DatosEjercicio.Nivel);
    // Tested in the full form: the short one typed by the user would not be found as a
    // sub-account.
    if (!cnt.EsSubcuenta(l.Cuenta))
        throw db::Error(QStringLiteral("Subcuenta ") + l.Cuenta + QStringLiteral(" no existe."));
    if (cnt.EjercicioCerrado())
        return true;
    const int parte = Lee(l.Liq).Parte;
    // Kept to undo the assignment below. If a cancelled insert left its code in l, a second
    // attempt would update a row that does not exist instead of inserting one.
    const int codigoAntes = l.Codigo;
    try {
        cnt.IniciaApuntes();
        // Shared by the insert and the update, so both write the same columns. The concept is cut
        // to 50 characters, and Veri returns to false with each save.
        const db::Params campos{{QStringLiteral(":l"), l.Liq},
                                {QStringLiteral(":f"), l.Fecha},
                                {QStringLiteral(":con"), nulo(l.Concepto.left(50))},
                                {QStringLiteral(":i"), QVariant::fromValue(l.Importe)},
                                {QStringLiteral(":cta"), nulo(l.Cuenta)},
                                {QStringLiteral(":no"), false},
                                {QStringLiteral(":s"), l.Sit}};
        // Code 0 marks a line not stored yet.
        if (l.Codigo == 0) {
            m_base.exec(QStringLiteral("INSERT INTO %1 (Liq, Fecha, Concepto, Importe, Cuenta, "
                                       "Veri, Sit) VALUES (:l, :f, :con, :i, :cta, :no, :s)")
                            .arg(m_tipo.Lineas),
                        campos);
            // Needed before posting, as the entry is filed under the line's code.
            l.Codigo = int(m_base.lastInsertId());
        } else {
            db::Params p = campos;
            p.append({QStringLiteral(":c"), l.Codigo});
            m_base.exec(QStringLiteral("UPDATE %1 SET Liq = :l, Fecha = :f, Concepto = :con, "
                                       "Importe = :i, Cuenta = :cta, Veri = :no, Sit = :s "
                                       "WHERE Codigo = :c")
                            .arg(m_tipo.Lineas),
                        p);
        }
        // A line in situation 'R' is posted; in another one, an entry from an earlier save is
        // removed. Both calls answer true on failure.
        const bool falla = l.Sit == QLatin1String("R")
                               ? m_tipo.ContabilizaLinea(cnt, parte, l)
                               : cnt.EliminaAsientoDocumento(m_tipo.TDLinea, l.Codigo, l.Fecha);
        // The cancellation also takes back the row just written, so a line is not kept without its
        // entry.
        if (falla) {
            cnt.CancelaApuntes();
            l.Codigo = codigoAntes;
            return true;
        }
        // Done inside the unit, so the header's Importe and the lines cannot drift apart if the
        // confirmation fails.
        CalculaPagos(l.Liq);
        cnt.ConfirmaApuntes();
    } catch (...) {
        cnt.CancelaApuntes();
        l.Codigo = codigoAntes;
        throw;
    }
    return false;
}

// Removes the entry, the line and its share of the header's sum in one unit; true means nothing
// was removed. With recalcula false the header keeps its old Importe until CalculaPagos is run for
// the settlement.
bool TLiquidacion::EliminaLinea(int codigo, TDCnt &cnt, bool recalcula)
{
    // Read before the deletion, since its date is needed to find the entry and its Liq to update
    // the header afterwards.
    const LineaLiquidacion l = LeeLinea(codigo);
    const QDate fecha = l.Fecha.isValid() ? l.Fecha : QDate::currentDate();
    if (cnt.ActivaEjercicioFecha(false, fecha) || cnt.EjercicioCerrado())
        return true;
    try {
        cnt.IniciaApuntes();
        // The entry goes first: while it cannot be removed, the line it documents has to stay.
        if (cnt.EliminaAsientoDocumento(m_tipo.TDLinea, codigo, fecha)) {
            cnt.CancelaApuntes();
            return true;
        }
        m_base.exec(QStringLiteral("DELETE FROM %1 WHERE Codigo = :c").arg(m_tipo.Lineas),
                    {{QStringLiteral(":c"), codigo}});
        if (recalcula)
            CalculaPagos(l.Liq);
        cnt.ConfirmaApuntes();
    } catch (...) {
        cnt.CancelaApuntes();
        throw;
    }
    return false;
}

// Posts the entry of a stored line again, from the line's data as they are in the table, without
// writing the line or the header.
bool TLiquidacion::RehaceAsiento(int codigo, TDCnt &cnt)
{
    const LineaLiquidacion l = LeeLinea(codigo);
    // A line in another situation has no entry to post, so there is nothing to do and this counts
    // as success.
    if (l.Sit != QLatin1String("R"))
        return false;
    const int parte = Lee(l.Liq).Parte;
    try {
        // As elsewhere, true is a failure: what was written is cancelled and the caller is told.
        if (m_tipo.ContabilizaLinea(cnt, parte, l)) {
            cnt.CancelaApuntes();
            return true;
        }
        cnt.ConfirmaApuntes();
    } catch (...) {
        cnt.CancelaApuntes();
        throw;
    }
    return false;
}
