/*
 * Checks a year's journal against the documents that should have produced it, posts again what
 * differs, and writes a text report. Ejecuta runs the passes in a set order: headers without lines
 * go first, then define describes a group of documents and grupo walks it page by page, and last
 * come the stray lines and the balance check. A complete run also clears the Veri marks at the
 * start, lets the groups mark the entries they find, and then deletes unmarked ones. A stop
 * request travels as an exception, so batched work can be written on the way out.
 */
#include "accounting/books/ComprobacionContable.h"

#include "accounting/core/AsientoRemesa.h"
#include "accounting/core/DCnt.h"
#include "core/Moneda.h"
#include "platform/db/Database.h"
#include "platform/db/GroupedWrite.h"

#include <QHash>
#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace {

using Fila = QVector<QVariant>;

// Thrown by registro and by the walk of grupo when the Detener callback answers true. Ejecuta
// turns it into the answer false; the loops that hold pending batches catch it on the way, write
// them and throw it again.
struct Detenido
{
};

// A null or missing column counts as zero, so sums and comparisons need no test for null.
Money dinero(const QVariant &v)
{
    return v.isValid() && !v.isNull() ? Money::fromDouble(v.toDouble()) : Money();
}
// QVector::value gives an empty QVariant for a position outside the row, so a missing column, like
// a null one, reads as 0. The tests use 0 as "no such party" or "no receipt".
int entero(const Fila &r, int k)
{
    return r.value(k).toInt();
}
QString texto(const Fila &r, int k)
{
    return r.value(k).toString();
}
QDate fecha(const Fila &r, int k)
{
    return r.value(k).toDate();
}
bool logico(const Fila &r, int k)
{
    return r.value(k).toBool();
}

const QString kPunto = QStringLiteral("\u00B7\u00B7\u00B7 ");
const QString kFinPunto = QStringLiteral(" \u00B7\u00B7\u00B7");

} // namespace

// An entry of the journal as the groups test it: its header and its lines in written order.
struct TComprobacionContable::Entrada
{
    // Key of the header in Asi. The column Asiento of the table Asiento refers to this key, while
    // the column Asiento of Asi is the number that the report prints; the two must not be mixed in
    // a join.
    qint64 codigo = 0;
    int asiento = 0;
    // State of the mark as last read or set here. It can be ahead of the books, since marca sets
    // it before the update is sent.
    bool veri = false;
    std::vector<std::pair<Money, Money>> lineas; // D, H
};

// The entries of a page of documents, each document then a lookup in memory; a document
// re-posted is read again from the books.
class TComprobacionContable::Cache
{
public:
    // porCodigo: for each entry code, the document numbers whose entries are wanted.
    Cache(db::Database &libros, const std::map<QString, QVector<qint64>> &porCodigo)
        : m_libros(libros)
    {
        // All the reading for the page is done here, a code at a time; afterwards busca costs no
        // statement.
        for (const auto &[td, nds] : porCodigo)
            lee(td, nds);
    }
    // Answers nullptr both for a code that was not asked for and for a document without an entry.
    // The pointer leads into the hash, so it must not be kept across relee, which can remove or
    // move the value.
    Entrada *busca(const QString &td, int nd)
    {
        auto t = m_entradas.find(td);
        if (t == m_entradas.end())
            return nullptr;
        auto e = t->find(nd);
        return e == t->end() ? nullptr : &*e;
    }

    // After a re-posting: the document's entries as they are now.
    void relee(const QStringList &tds, int nd)
    {
        for (const QString &td : tds) {
            // The old entry goes before the reading: its lines would otherwise stay and the new
            // ones be added behind them. A document that now has no header is left out, so that
            // busca answers nullptr for it.
            m_entradas[td].remove(nd);
            const db::ResultSet cab = m_libros.select(
                QStringLiteral("SELECT Codigo, Asiento, Veri FROM Asi WHERE TD = :td AND ND = :nd "
                               "ORDER BY Codigo"),
                {{QStringLiteral(":td"), td}, {QStringLiteral(":nd"), nd}});
            if (cab.rows.isEmpty())
                continue;
            // With several headers for one document the lowest Codigo is taken, the same choice
            // that lee makes, so the test before and after a re-posting looks at the same kind of
            // entry.
            Entrada &e = m_entradas[td][nd];
            e.codigo = cab.rows[0].value(0).toLongLong();
            e.asiento = entero(cab.rows[0], 1);
            e.veri = logico(cab.rows[0], 2);
            const db::ResultSet ln = m_libros.select(
                QStringLiteral("SELECT D, H FROM Asiento WHERE Asiento = :a ORDER BY Codigo"),
                {{QStringLiteral(":a"), e.codigo}});
            for (const Fila &r : ln.rows)
                e.lineas.emplace_back(dinero(r.value(0)), dinero(r.value(1)));
        }
    }

private:
    // The headers of a code's documents nds through its index (TD, ND, Codigo), the first of
    // each document kept as its entry, then their lines; a statement per slice of each.
    void lee(const QString &td, const QVector<qint64> &nds)
    {
        // Limits the keys sent in one statement: 25000 documents are read in three slices of
        // 10000, 10000 and 5000.
        constexpr int kTrozo = 10000;
        auto &porNd = m_entradas[td];
        for (int desde = 0; desde < nds.size(); desde += kTrozo) {
            db::Params p{{QStringLiteral(":td"), td}};
            const QString donde = db::keyIn(m_libros.dialect(), QStringLiteral("c.ND"),
                                            nds.mid(desde, kTrozo), QStringLiteral(":nds"), p);
            const db::ResultSet rs = db::readPage(
                m_libros,
                QStringLiteral("SELECT c.Codigo, c.Asiento, c.ND, c.Veri FROM Asi c WHERE c.TD = "
                               ":td AND %1 ORDER BY c.ND, c.Codigo")
                    .arg(donde),
                p);
            QVector<int> nuevas;
            for (const Fila &r : rs.rows) {
                const int nd = entero(r, 2);
                // The rows come ordered by ND and Codigo, so the first one seen has the lowest key
                // and later duplicates are passed over. Being never marked, a duplicate of type A,
                // R or E is deleted by asientosNoRelacionados in a complete run. The test also
                // keeps a number repeated in a later slice from having its lines loaded twice.
                if (porNd.contains(nd))
                    continue;
                Entrada &e = porNd[nd];
                e.codigo = r.value(0).toLongLong();
                e.asiento = entero(r, 1);
                e.veri = logico(r, 3);
                nuevas << nd;
            }
            // Taken once the slice is in: a QHash moves its values as it grows.
            QHash<qint64, Entrada *> porCodigo;
            QVector<qint64> codigos;
            // These pointers serve just the call to lineas below. The next slice inserts into
            // porNd again and may move the values, so the map is built anew for each slice.
            for (int nd : nuevas) {
                Entrada *e = &porNd[nd];
                porCodigo.insert(e->codigo, e);
                codigos << e->codigo;
            }
            if (!codigos.isEmpty())
                lineas(codigos, porCodigo);
        }
    }

    // The lines of the entries of codigos, each entry's in written order.
    void lineas(const QVector<qint64> &codigos, const QHash<qint64, Entrada *> &porCodigo)
    {
        // Ordering by the line's own Codigo within the entry matters: dosLineas and the remittance
        // test tell the lines apart by their position.
        db::Params p;
        const QString donde = db::keyIn(m_libros.dialect(), QStringLiteral("a.Asiento"), codigos,
                                        QStringLiteral(":ks"), p);
        const db::ResultSet rs = db::readPage(
            m_libros,
            QStringLiteral("SELECT a.Asiento, a.D, a.H FROM Asiento a WHERE %1 ORDER BY "
                           "a.Asiento, a.Codigo")
                .arg(donde),
            p);
        // A line is added to the entry its key leads to; value answers nullptr for a key outside
        // the slice, and such a line is passed over.
        for (const Fila &r : rs.rows)
            if (Entrada *e = porCodigo.value(r.value(0).toLongLong()))
                e->lineas.emplace_back(dinero(r.value(1)), dinero(r.value(2)));
    }

    db::Database &m_libros;
    // By entry code, then by document number. It holds one page of documents, since grupo makes a
    // new Cache for each.
    QHash<QString, QHash<int, Entrada>> m_entradas;
};

// What a group's test works with: the entries found get their mark.
struct TComprobacionContable::Prueba
{
    // Belongs to the page being tested, whereas marcas belongs to the whole walk of the group and
    // outlives it.
    Cache &cache;
    bool pesetas;
    // The entries marked since the marks were last written.
    QVector<qint64> &marcas;

    // Amounts are converted one by one before they are added or compared, so both sides of a
    // comparison go through the same conversion.
    Money mon(Money m) const { return EurosAMoneda(m, pesetas); }
    Entrada *busca(const QString &td, int nd) { return cache.busca(td, nd); }
    // An entry already marked in the books is not written again.
    void marca(Entrada &e)
    {
        // The mark is set in memory at once, so an entry claimed twice in a page is queued once.
        if (e.veri)
            return;
        e.veri = true;
        marcas << e.codigo;
    }
    // Found: marked; missing: nullptr.
    Entrada *encuentra(const QString &td, int nd)
    {
        // Finding is enough for the mark, whatever the test says later: it means that a document
        // claims the entry, not that the entry is right.
        Entrada *e = busca(td, nd);
        if (e)
            marca(*e);
        return e;
    }
    // Two lines, the first of amount a (or -a when signed), the second its counterpart.
    bool dosLineas(const Entrada &e, Money a, bool signo) const
    {
        if (e.lineas.size() != 2)
            return false;
        // D and H are added because a line carries its amount on one side or the other. For an
        // amount of 100, a first line with D 100 and a second with H 100 give l1 = l2 = 100 and
        // pass.
        const Money l1 = mon(e.lineas[0].first) + mon(e.lineas[0].second);
        const Money l2 = mon(e.lineas[1].first) + mon(e.lineas[1].second);
        const Money ma = mon(a);
        // With signo a negative amount may have been written as a positive one on the other side:
        // for a = -50 a first line of 50 matches -ma. Without it the sign must agree.
        return (l1 == ma || (signo && l1 == -ma)) && (l1 - l2).isZero();
    }
    bool cuadra(const Entrada &e, bool vacioFalla = false) const
    {
        // An entry without lines balances trivially; vacioFalla decides whether that is accepted
        // or sends the document to be posted again.
        if (e.lineas.empty())
            return !vacioFalla;
        // For instance D 121 against H 100 and H 21 adds up to zero. The sum is exact, with no
        // tolerance for rounding.
        Money s;
        for (const auto &[d, h] : e.lineas)
            s += mon(d) - mon(h);
        return s.isZero();
    }
};

// A group of documents: how they are read, which are left alone, how a document's entries
// are tested and how it is posted again.
struct TComprobacionContable::Grupo
{
    // titulo heads the group in the report and in the progress text; etiqueta goes before the
    // document's code in the line that asks for manual checking.
    QString titulo, etiqueta;
    // The documents: the columns of a table (the first its integer key Codigo) in one of the
    // databases. With a date column, those of the year in the order of that date and their
    // code; without, every one in the order of its code.
    db::Database *base = nullptr;
    QString columnas, tabla, fecha;
    // Before a page of documents is tested: what the tests read beside them.
    std::function<void(const QVector<Fila> &)> pagina;
    // A document left alone is neither tested nor has its entries marked. In a complete run an
    // entry of type A, R or E that it still has is therefore deleted as unrelated. When empty,
    // every document of the group is tested.
    std::function<bool(const Fila &)> deja;
    // True when the document needs fixing; found entries are marked through marca.
    std::function<bool(const Fila &, Prueba &)> prueba;
    // Removes the remains of the entries and posts again inside the module's unit; true on
    // failure (the unit is then rolled back).
    std::function<bool(const Fila &)> repara;
    // The codes and number of the document's entries: those read for its test and those a
    // re-posting rewrote.
    std::function<QStringList(const Fila &)> codigos;
    // Needs to agree with the number that prueba looks up: the cache is loaded through codigos and
    // nd, and an entry outside them looks missing.
    std::function<int(const Fila &)> nd;
};

// The position of a name is the index used in m_grupos and in the switch of define, so a group is
// added or moved in all of them together. The report does not use these texts but the titulo that
// define gives.
const QStringList &TComprobacionContable::Grupos()
{
    static const QStringList g = {
        QStringLiteral("Recibos"),
        QStringLiteral("Entrregas a cuenta"),
        QStringLiteral("Anticipos"),
        QStringLiteral("Liquidaciones compañías"),
        QStringLiteral("Liquidaciones sub/agentes o cobradores"),
        QStringLiteral("Liquidaciones proveedores"),
        QStringLiteral("Pagos liq. compañías"),
        QStringLiteral("Pagos liq. sub/agentes o cobradores"),
        QStringLiteral("Pagos liq. proveedores"),
        QStringLiteral("Remesas banco"),
        QStringLiteral("Devueltos remesas banco"),
        QStringLiteral("Pagos de siniestros"),
        QStringLiteral("Facturas emitidas y recibidas"),
        QStringLiteral("Vencimientos contables"),
    };
    return g;
}

// The year's limits are both inclusive, and the date conditions of grupo compare with >= and <=
// accordingly.
TComprobacionContable::TComprobacionContable(TDCnt &cnt, int anio, bool soloModificados,
                                             const std::array<bool, kGrupos> &grupos, bool pesetas)
    : m_cnt(cnt), m_anio(anio), m_solo(soloModificados), m_grupos(grupos), m_pesetas(pesetas),
      m_ini(anio, 1, 1), m_fin(anio, 12, 31)
{
}

// Deleting unmarked entries is sound only when each group has had the chance to mark its own. One
// group left out, or a run limited by m_solo, would leave good entries unmarked, so either makes
// the run partial.
bool TComprobacionContable::Completa() const
{
    if (m_solo)
        return false;
    for (bool g : m_grupos)
        if (!g)
            return false;
    return true;
}

int TComprobacionContable::PasosTotales() const
{
    // Three passes run in every case: headers without lines, lines without header, and the balance
    // check. A complete run adds the clearing of marks and the unrelated entries. With two groups
    // chosen the result is 5. The number must match the calls to paso, since each one advances the
    // total progress by a step.
    int n = 3 + (Completa() ? 2 : 0);
    for (bool g : m_grupos)
        n += g ? 1 : 0;
    return n;
}

Money TComprobacionContable::mon(Money euros) const
{
    return EurosAMoneda(euros, m_pesetas);
}

void TComprobacionContable::cabecera(const QString &t)
{
    Informe << kPunto + t + kFinPunto;
}

void TComprobacionContable::paso(const QString &titulo, const QString &t, int registros)
{
    // Called once at the start of each pass, before its records are walked; it resets the partial
    // progress that registro then advances. A pass with no records still counts as a step.
    if (PasoTotal)
        PasoTotal();
    m_parcial = 0;
    m_maximo = registros;
    m_texto = t;
    cabecera(titulo);
    if (Parcial)
        Parcial(0, registros, t);
}

// Takes the zero-based place of a record and is also the stopping point of the walks: the
// exception leaves before the record is counted.
void TComprobacionContable::registro(int i)
{
    if (Detener && Detener())
        throw Detenido{};
    m_parcial = i + 1;
    // Progress is told each 64 records and at the last one: a pass of 130 records reports 64, 128
    // and 130.
    if (Parcial && (m_parcial % 64 == 0 || m_parcial == m_maximo))
        Parcial(m_parcial, m_maximo, m_texto);
}

// With nothing done, no line is written to the report.
void TComprobacionContable::cuenta(int n, const QString &uno, const QString &varios)
{
    if (n == 1)
        Informe << uno;
    else if (n > 1)
        Informe << varios.arg(n);
}

// Answers true when all the passes have run and false when the user stopped them; other exceptions
// go on to the caller. What was committed before a stop stays done.
bool TComprobacionContable::Ejecuta()
{
    cabecera(QStringLiteral("INFORME COMPROBACIÓN"));
    // Held by the scope, so it covers all the passes and ends with the method, also when an
    // exception leaves it.
    TSilencioContable silencio(m_cnt);
    try {
        // Must come before the groups, whose marks it would otherwise wipe out.
        if (Completa())
            preparaDiario();
        // Ahead of the groups on purpose: an entry without lines would pass the balance test of
        // some of them. Once its header is gone the document's entry is missing, and the group
        // posts it again.
        asientosSinApuntes();
        for (int g = 0; g < kGrupos; ++g) {
            if (!m_grupos[size_t(g)])
                continue;
            grupo(define(g));
        }
        // After the groups, when an entry still unmarked is one that no tested document has
        // claimed.
        if (Completa())
            asientosNoRelacionados();
        // Has to follow the deletion of unrelated entries, which removes headers alone. The lines
        // they leave behind are picked up here and taken out of the monthly totals.
        apuntesSinAsiento();
        // Last, so that it reports on the journal as the other passes have left it.
        descuadrados();
    } catch (const Detenido &) {
        // Drops any posting unit still open, so that an interrupted document is not left half
        // written.
        m_cnt.CancelaApuntes();
        return false;
    } catch (...) {
        m_cnt.CancelaApuntes();
        throw;
    }
    return true;
}

void TComprobacionContable::preparaDiario()
{
    db::Database &b = m_cnt.BasGesEmp();
    // Counted beforehand just to size the progress; the update itself is a single statement, so
    // the partial bar goes from 0 to n in one jump.
    const int n =
        b.scalar(QStringLiteral("SELECT Count(*) FROM Asi WHERE Veri = :si"), {{":si", true}})
            .toInt();
    paso(QStringLiteral("Preparar diario de asientos"),
         QStringLiteral("Preparando diario de asientos."), n);
    // Only marked rows are touched. A null Veri is left as it is, since asientosNoRelacionados
    // treats null and false alike.
    b.exec(QStringLiteral("UPDATE Asi SET Veri = :no WHERE Veri = :si"),
           {{QStringLiteral(":no"), false}, {QStringLiteral(":si"), true}});
    if (Parcial)
        Parcial(n, n, m_texto);
}

namespace {

// Deletes the headers of the codes, walking them with the stop test; answers how many.
int borraCabeceras(db::Database &b, const db::ResultSet &rs, const std::function<void(int)> &reg)
{
    // The keys gather here until a batch is full. reg runs before the key is added, so the record
    // at which the user stops is not deleted.
    QVector<qint64> codigos;
    int borrados = 0;
    auto envia = [&] {
        borrados += db::deleteRows(b, QStringLiteral("Asi"), QStringLiteral("Codigo"), codigos);
        codigos.clear();
    };
    try {
        for (int i = 0; i < rs.rows.size(); ++i) {
            reg(i);
            codigos << rs.rows[i].value(0).toLongLong();
            // Bounds the keys of one delete: 12000 headers go in batches of 5000, 5000 and 2000.
            if (codigos.size() >= 5000)
                envia();
        }
    } catch (...) {
        envia(); // what was walked before the stop is done
        throw;
    }
    envia();
    return borrados;
}

} // namespace

// The query must give the header's Codigo as its first column. Only the headers are deleted; lines
// hanging from them are left to apuntesSinAsiento, which corrects the balances as well.
void TComprobacionContable::borraAsientos(const QString &titulo, const QString &sql,
                                          const db::Params &params)
{
    db::Database &b = m_cnt.BasGesEmp();
    const db::ResultSet rs = b.select(sql, params);
    paso(titulo, titulo + QStringLiteral("."), int(rs.rows.size()));
    const int n = borraCabeceras(b, rs, [this](int i) { registro(i); });
    cuenta(n, QStringLiteral("Contabilidad - Eliminado 1 asiento"),
           QStringLiteral("Contabilidad - Eliminados %1 asientos"));
}

void TComprobacionContable::asientosSinApuntes()
{
    borraAsientos(QStringLiteral("Asientos sin apuntes"),
                  QStringLiteral("SELECT c.Codigo FROM Asi c WHERE NOT EXISTS (SELECT 1 FROM "
                                 "Asiento a WHERE a.Asiento = c.Codigo) ORDER BY c.Codigo"));
}

void TComprobacionContable::asientosNoRelacionados()
{
    // The mark decides only for the types A, R and E; entries of any other type are kept whether
    // marked or not.
    borraAsientos(QStringLiteral("Asientos no relacionados"),
                  QStringLiteral("SELECT Codigo FROM Asi WHERE Tipo IN ('A', 'R', 'E') AND (Veri "
                                 "IS NULL OR Veri = :no) ORDER BY Codigo"),
                  {{QStringLiteral(":no"), false}});
}

void TComprobacionContable::apuntesSinAsiento()
{
    db::Database &b = m_cnt.BasGesEmp();
    const db::ResultSet rs = b.select(QStringLiteral(
        "SELECT a.Codigo, a.Cuenta, a.Fecha, a.D, a.H FROM Asiento a WHERE NOT "
        "EXISTS (SELECT 1 FROM Asi c WHERE c.Codigo = a.Asiento) ORDER BY a.Codigo"));
    paso(QStringLiteral("Apuntes sin asiento"), QStringLiteral("Apuntes sin asiento."),
         int(rs.rows.size()));
    // The lines go with their amounts out of the monthly totals, in one unit.
    int n = 0;
    // Amounts to be taken out, by month and then by account, so that a batch updates each account
    // of a month once however many lines it has.
    std::map<int, std::map<QString, TApunte>> porMes;
    QVector<qint64> codigos;
    auto aplica = [&] {
        if (codigos.isEmpty())
            return;
        // Totals and lines change together or not at all: subtracting without deleting would take
        // the same amounts out again in the next run.
        db::Transaction tx(b);
        for (auto &[mes, cuentas] : porMes) {
            std::vector<TApunte> v;
            // The signs are turned because SumaSaldosMes adds. Two lost lines of D 30 and D 20 on
            // one account in March are sent as a single D of -50.
            for (auto &[c, a] : cuentas)
                v.push_back({c, QString(), -a.D, -a.H});
            SumaSaldosMes(b, mes, v);
        }
        n += db::deleteRows(b, QStringLiteral("Asiento"), QStringLiteral("Codigo"), codigos);
        tx.commit();
        // Both are emptied after the commit, so the next batch does not subtract these amounts a
        // second time and the closing call has nothing to do when no line is pending.
        porMes.clear();
        codigos.clear();
    };
    try {
        for (int i = 0; i < rs.rows.size(); ++i) {
            registro(i);
            const Fila &r = rs.rows[i];
            codigos << r.value(0).toLongLong();
            const QDate f = fecha(r, 2);
            // Without a valid date the month is unknown: the line is still deleted, but no total
            // is changed for it.
            if (f.isValid()) {
                TApunte &a = porMes[f.month()][texto(r, 1)];
                a.Cuenta = texto(r, 1);
                a.D += dinero(r.value(3));
                a.H += dinero(r.value(4));
            }
            if (codigos.size() >= 5000)
                aplica();
        }
    } catch (const Detenido &) {
        // On a stop the lines already walked are applied before leaving. Other exceptions pass by,
        // so a batch that failed is not tried again.
        aplica();
        throw;
    }
    aplica();
    cuenta(n, QStringLiteral("Contabilidad - Eliminado 1 apunte sin asiento"),
           QStringLiteral("Contabilidad - Eliminados %1 apuntes sin asiento"));
}

// Only reports: no entry is corrected or deleted here.
void TComprobacionContable::descuadrados()
{
    db::Database &b = m_cnt.BasGesEmp();
    paso(QStringLiteral("Asientos descuadrados e incorrectos"),
         QStringLiteral("Asientos descuadrados e incorrectos."),
         b.scalar(QStringLiteral("SELECT COUNT(*) FROM Asi")).toInt());
    struct Suma
    {
        Money s;
        int lineas = 0;
    };
    // The headers by pages of their code, each page with the lines whose header code falls
    // in the page's range (through the lines' index on it).
    int i = 0;
    // Paging by the header's key keeps the memory to one page of sums, however long the journal
    // is.
    db::readPages(
        b, QStringLiteral("SELECT c.Codigo, c.Asiento FROM Asi c WHERE 1 = 1"), {},
        QStringLiteral("c.Codigo"), 0, std::max(1, Pagina), [&](const db::ResultSet &cab) {
            // Filled with a zero sum for each header before the lines are read, so a header
            // without lines keeps its count of 0 and is told apart from one that balances.
            QHash<qint64, Suma> sumas;
            sumas.reserve(cab.rows.size());
            for (const Fila &r : cab.rows)
                sumas.insert(r.value(0).toLongLong(), Suma());
            // The range goes from the first to the last key of the page, which relies on the page
            // being ordered by Codigo and having at least one row.
            const db::ResultSet ln = db::readPage(
                b,
                QStringLiteral("SELECT a.Asiento, a.D, a.H FROM Asiento a WHERE a.Asiento >= "
                               ":desde AND a.Asiento <= :hasta"),
                {{QStringLiteral(":desde"), cab.rows.first().value(0).toLongLong()},
                 {QStringLiteral(":hasta"), cab.rows.last().value(0).toLongLong()}});
            for (const Fila &r : ln.rows) {
                const auto s = sumas.find(r.value(0).toLongLong());
                // A key can fall inside the range and have no header in the page; its lines are
                // ignored.
                if (s == sumas.end())
                    continue;
                s->s += mon(dinero(r.value(1))) - mon(dinero(r.value(2)));
                ++s->lineas;
            }
            for (const Fila &r : cab.rows) {
                // The counter runs on across pages, since the total announced to paso is that of
                // the whole table.
                registro(i++);
                const Suma s = sumas.value(r.value(0).toLongLong());
                const QString n = texto(r, 1);
                // No lines at all is reported as incorrect, and a sum of D - H other than zero as
                // unbalanced, so an entry gets one message at most.
                if (s.lineas == 0)
                    Informe << QStringLiteral("    Asiento Nº %1 incorrecto.").arg(n);
                else if (!s.s.isZero())
                    Informe << QStringLiteral("    Asiento Nº %1 descuadrado.").arg(n);
            }
            return true;
        });
}

// Walks the documents in pages, tests each against its entries, posts again those that fail and
// tests them once more. Marks and corrections are accounted for even when the walk ends early.
void TComprobacionContable::grupo(const Grupo &g)
{
    // At least 1, because the walk of dated documents advances by this amount and would never end
    // with 0.
    const int pagina = std::max(1, Pagina);
    db::Database &docs = *g.base;
    db::Database &b = m_cnt.BasGesEmp();
    const db::Params anio = {{QStringLiteral(":ini"), m_ini}, {QStringLiteral(":fin"), m_fin}};
    // Ends in WHERE, so both ways of walking must add a condition; the undated one adds 1 = 1.
    const QString columnas = QStringLiteral("SELECT %1 FROM %2 WHERE ").arg(g.columnas, g.tabla);
    const QString delAnio = QStringLiteral("%1 >= :ini AND %1 <= :fin").arg(g.fecha);
    // Dated documents are walked in the order of (date, code): their keys are read by pages of
    // the table's key and sorted here (8 bytes a document), then read a page at a time.
    std::vector<std::pair<int, int>> orden;
    int total = 0;
    if (!g.fecha.isEmpty()) {
        orden.reserve(size_t(
            docs.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(g.tabla, delAnio),
                        anio)
                .toLongLong()));
        db::readPages(
            docs,
            QStringLiteral("SELECT Codigo, %1 FROM %2 WHERE %3").arg(g.fecha, g.tabla, delAnio),
            anio, QStringLiteral("Codigo"), 0, pagina, [&](const db::ResultSet &rs) {
                // The date goes first in the pair, as a day number, so the plain order of pairs is
                // the order wanted: code 12 of one day comes before code 7 of the next.
                for (const Fila &r : rs.rows)
                    orden.emplace_back(int(fecha(r, 1).toJulianDay()), entero(r, 0));
                return true;
            });
        std::sort(orden.begin(), orden.end());
        total = int(orden.size());
    } else {
        total = docs.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(g.tabla)).toInt();
    }
    paso(g.titulo, g.titulo + QStringLiteral("."), total);

    int corregidos = 0;
    // Code of the last document posted again. Finding it a second time means that the re-posting
    // did not help. hayUltimo is needed because 0, the initial value, could also be the code of a
    // document.
    qint64 ultimo = 0;
    bool hayUltimo = false;
    QVector<qint64> marcas;
    // The marks taken so far in one transaction, a statement a slice of them: written per row
    // and committed per page, they cost more than reading the group.
    constexpr int kTrozo = 10000, kMarcas = 50000;
    auto envia = [&] {
        if (marcas.isEmpty())
            return;
        db::Transaction tx(b);
        // 50000 pending marks go out as five updates of 10000 keys within the one transaction.
        for (int i = 0; i < marcas.size(); i += kTrozo)
            db::updateRows(b, QStringLiteral("Asi"), QStringLiteral("Codigo"),
                           marcas.mid(i, kTrozo), QStringLiteral("Veri = :si"),
                           {{QStringLiteral(":si"), true}});
        tx.commit();
        marcas.clear();
    };
    // Used at the normal end and on any exception, so the marks taken and the count of corrections
    // are not lost in a stop.
    auto cierra = [&] {
        envia();
        cuenta(corregidos, QStringLiteral("Contabilidad - Corregido 1 asiento"),
               QStringLiteral("Contabilidad - Corregidos %1 asientos"));
    };
    int i = 0; // the document's place in the walk
    // A page of documents in walk order with the entries they claim.
    auto prueba = [&](const QVector<Fila> &filas) {
        // Before anything else, because the deja of a group may depend on what is read here: that
        // of the remittances adds up their charges.
        if (g.pagina)
            g.pagina(filas);
        // The numbers wanted for each entry code. Documents left alone are not included, so none
        // of their entries are loaded.
        std::map<QString, QVector<qint64>> porCodigo;
        for (const Fila &r : filas)
            if (!g.deja || !g.deja(r))
                for (const QString &td : g.codigos(r))
                    porCodigo[td] << g.nd(r);
        Cache cache(b, porCodigo);
        Prueba p{cache, m_pesetas, marcas};
        for (const Fila &r : filas) {
            const qint64 codigo = r.value(0).toLongLong();
            // A document goes round at most twice. Say 120 fails its test: it is posted again, its
            // entries are reread and the test is repeated. If it passes, the loop ends; if it
            // fails again, ultimo is already 120 and it is listed for manual checking.
            for (;;) {
                // Asked in each round, so a stop can also take effect between a re-posting and its
                // second test.
                if (Detener && Detener())
                    throw Detenido{};
                if (g.deja && g.deja(r))
                    break;
                const bool arreglar = g.prueba(r, p);
                if (!arreglar)
                    break;
                if (hayUltimo && codigo == ultimo) {
                    // The messages kept from the failed re-posting go under this line and are then
                    // cleared, so they are not attributed to a later document.
                    Informe << g.etiqueta + QString::number(codigo) +
                                   QStringLiteral(" verificar manualmente");
                    for (const QString &e : m_cnt.Errores)
                        Informe << QStringLiteral("    ") + e;
                    m_cnt.Errores.clear();
                    break;
                }
                ++corregidos;
                ultimo = codigo;
                hayUltimo = true;
                // The marks already taken are written before the unit of the re-posting.
                envia();
                // Leaves in Errores just what this re-posting says.
                m_cnt.Errores.clear();
                bool fallo = true;
                try {
                    // True means failure, as in the posting methods. It starts as true, and the
                    // unit is confirmed only on an explicit false.
                    fallo = g.repara(r);
                } catch (...) {
                    m_cnt.CancelaApuntes();
                    throw;
                }
                if (fallo)
                    m_cnt.CancelaApuntes();
                else
                    m_cnt.ConfirmaApuntes();
                // Needed after a failure as well as a success: the second test must see what the
                // books hold now, and the old entry in memory may have been deleted.
                cache.relee(g.codigos(r), g.nd(r));
            }
            // The marks of this document: pending until sent with the others.
            registro(i++);
            // Tested after each document, which keeps the pending list bounded in a long group
            // without a transaction per page.
            if (marcas.size() >= kMarcas)
                envia();
        }
    };
    try {
        if (!g.fecha.isEmpty()) {
            // A page's documents read by their keys, put back in walk order; one gone since
            // its key was read is passed over.
            for (size_t desde = 0; desde < orden.size(); desde += size_t(pagina)) {
                const size_t hasta = std::min(orden.size(), desde + size_t(pagina));
                QVector<qint64> claves;
                QHash<qint64, int> lugar;
                for (size_t k = desde; k < hasta; ++k) {
                    // The place of each code in the page, because the database may answer the keys
                    // in another order.
                    lugar.insert(orden[k].second, claves.size());
                    claves << orden[k].second;
                }
                db::Params p = anio;
                const QString donde = db::keyIn(docs.dialect(), QStringLiteral("Codigo"), claves,
                                                QStringLiteral(":ks"), p);
                // The date condition is repeated with the keys, so a document moved out of the
                // year since the first reading is passed over like a deleted one.
                const db::ResultSet rs =
                    db::readPage(docs, columnas + donde + QStringLiteral(" AND ") + delAnio, p);
                QVector<Fila> filas(claves.size());
                QVector<bool> leida(claves.size(), false);
                for (const Fila &r : rs.rows) {
                    const int k = lugar.value(r.value(0).toLongLong(), -1);
                    if (k >= 0) {
                        filas[k] = r;
                        leida[k] = true;
                    }
                }
                QVector<Fila> enOrden;
                for (int k = 0; k < filas.size(); ++k)
                    if (leida[k])
                        enOrden << filas[k];
                prueba(enOrden);
                // Sets the counter to the end of the page. If 3 of 500 documents were gone it
                // would stand at 497, and the progress would never reach its total.
                i = int(hasta);
            }
        } else {
            // Undated groups need no list of keys: the order of the walk is that of the paging key
            // itself, and the whole table is covered, not one year.
            db::readPages(docs, columnas + QStringLiteral("1 = 1"), {}, QStringLiteral("Codigo"), 0,
                          pagina, [&](const db::ResultSet &rs) {
                              prueba(rs.rows);
                              return true;
                          });
        }
    } catch (...) {
        // A posting that raised after its message: the message goes with the report.
        for (const QString &e : m_cnt.Errores)
            Informe << QStringLiteral("    ") + e;
        m_cnt.Errores.clear();
        cierra();
        throw;
    }
    cierra();
}

// n must be a position of Grupos, from 0 to 13; any other leaves base empty and grupo cannot walk
// the result. The functions returned refer to this object and its databases, so the Grupo must not
// outlive it. Rows are read by position: a change in columnas means checking each index of the
// group.
TComprobacionContable::Grupo TComprobacionContable::define(int n)
{
    db::Database &seg = m_cnt.BaseDatos();
    db::Database &libros = m_cnt.BasGesEmp();
    // The documents of the year by a date column, in its order.
    auto delAnio = [&seg](Grupo &g, const QString &columnas, const QString &tabla,
                          const QString &campo) {
        g.base = &seg;
        g.columnas = columnas;
        g.tabla = tabla;
        g.fecha = campo;
    };
    // A row of another table by its code; empty when missing.
    auto fila = [&seg](const QString &columnas, const QString &tabla, int codigo) {
        const db::ResultSet rs =
            seg.select(QStringLiteral("SELECT %1 FROM %2 WHERE Codigo = :c").arg(columnas, tabla),
                       {{QStringLiteral(":c"), codigo}});
        // Tells a missing row from one with empty columns; callers must test it before reading.
        return rs.rows.isEmpty() ? std::optional<Fila>() : std::optional<Fila>(rs.rows[0]);
    };
    TDCnt &cnt = m_cnt;
    // Removes the remains of a document's entry dated f; true on failure.
    auto elimina = [&cnt](const QString &td, int nd, const QDate &f) {
        return cnt.EliminaAsientoDocumento(td, nd, f);
    };
    // One entry per document: (code, document number column, test).
    auto simple = [](Grupo &g, const QString &td,
                     std::function<bool(const Fila &, Prueba &, Entrada &)> bien) {
        // For groups where the document's Codigo, the first column, is also the number of its
        // entry. A missing entry always asks for a posting; one found is marked and then judged by
        // bien.
        g.prueba = [td, bien](const Fila &r, Prueba &p) {
            Entrada *e = p.encuentra(td, entero(r, 0));
            return !e || !bien(r, p, *e);
        };
        g.codigos = [td](const Fila &) { return QStringList{td}; };
        g.nd = [](const Fila &r) { return entero(r, 0); };
    };
    auto dosLineas = [](int k, bool signo) {
        return [k, signo](const Fila &r, Prueba &p, Entrada &e) {
            return p.dosLineas(e, dinero(r.value(k)), signo);
        };
    };
    // Documents whose posting writes nothing, left alone like a receipt of total 0: else
    // each run would count them corrected and list them for manual checking.
    auto sinImporte = [](int k) {
        // Looks at the stored amount, with no conversion to pesetas.
        return [k](const Fila &r) { return dinero(r.value(k)).isZero(); };
    };
    auto cuadra = [](bool vacioFalla) {
        return
            [vacioFalla](const Fila &, Prueba &p, Entrada &e) { return p.cuadra(e, vacioFalla); };
    };

    Grupo g;
    switch (n) {
    case 0: {
        g.titulo = QStringLiteral("Recibos facturados");
        g.etiqueta = QStringLiteral("Recibo nº ");
        // Up to 2000 a receipt belongs to the year of its Efecto, and from 2001 to that of its
        // FecCargo. The choice rules the walk, the test for a missing entry and the date of the
        // posting.
        const bool porCargo = m_anio > 2000;
        delAnio(g,
                QStringLiteral("Codigo, Compania, Proveedor, SubAgente, Cobrador, Efecto, "
                               "FecCargo, Total, CobBan, CobCia"),
                QStringLiteral("Recibo"),
                porCargo ? QStringLiteral("FecCargo") : QStringLiteral("Efecto"));
        // The total is converted first, so it is a total of zero in the run's currency that
        // counts. Receipts with CobCia set are not tested here either.
        g.deja = [this](const Fila &r) { return logico(r, 9) || mon(dinero(r.value(7))).isZero(); };
        const bool solo = m_solo;
        // A receipt can have two entries, SRC and SRS. Both are looked at even when the first
        // already fails, so that each one found gets its mark.
        g.prueba = [porCargo, solo](const Fila &r, Prueba &p) {
            bool arreglar = false;
            for (const QString &td : {QStringLiteral("SRC"), QStringLiteral("SRS")}) {
                Entrada *e = p.busca(td, entero(r, 0));
                if (e) {
                    // In a run for modified documents a marked entry is taken as checked and not
                    // compared again. This is the one group whose test uses that setting.
                    if (e->veri && solo)
                        continue;
                    p.marca(*e);
                    arreglar = arreglar || !p.dosLineas(*e, dinero(r.value(7)), false);
                } else if (td == QLatin1String("SRS") && entero(r, 3) == 0 && entero(r, 4) == 0) {
                    // Neither sub-agent nor collector: the receipt has no such entry.
                } else {
                    // Missing is a fault only in the books the receipt belongs to.
                    const QDate cargo = fecha(r, 6);
                    // Avoids asking for a receipt in two sets of books. With Efecto in December
                    // 2000 and FecCargo in January 2001 it is walked in the year 2000, but its
                    // missing entry is no fault there: it belongs to 2001. Without a valid charge
                    // date it stays in the older books.
                    arreglar = arreglar || (porCargo ? cargo.isValid() && cargo.year() > 2000
                                                     : !cargo.isValid() || cargo.year() <= 2000);
                }
            }
            return arreglar;
        };
        g.repara = [&cnt, elimina, porCargo](const Fila &r) {
            const int c = entero(r, 0);
            const QDate f = fecha(r, porCargo ? 6 : 5);
            // Each step answers true on failure, so the chain ends at the first one that fails.
            // Both entries are removed before the single posting of the receipt; the date must be
            // the one chosen by porCargo.
            return elimina(QStringLiteral("SRC"), c, f) || elimina(QStringLiteral("SRS"), c, f) ||
                   cnt.ContabilizaRecibo(c, entero(r, 1), entero(r, 2), entero(r, 3), entero(r, 4),
                                         f, dinero(r.value(7)), logico(r, 9), logico(r, 8));
        };
        g.codigos = [](const Fila &) {
            return QStringList{QStringLiteral("SRC"), QStringLiteral("SRS")};
        };
        g.nd = [](const Fila &r) { return entero(r, 0); };
        break;
    }
    case 1:
        g.titulo = QStringLiteral("Entregas a cuenta");
        g.etiqueta = QStringLiteral("Entrega nº ");
        delAnio(g, QStringLiteral("Codigo, Fecha, Concepto, Importe, Subagente, Recibo, Cuenta"),
                QStringLiteral("Entrega"), QStringLiteral("Fecha"));
        // An amount of 0 has no entry: its posting removes it.
        g.deja = sinImporte(3);
        simple(g, QStringLiteral("SEN"), dosLineas(3, true));
        // A payment tied to a receipt takes sub-agent and collector from that receipt; otherwise
        // its own sub-agent is used and the collector is 0.
        g.repara = [&cnt, elimina, fila](const Fila &r) {
            int sub = entero(r, 4), cob = 0;
            if (elimina(QStringLiteral("SEN"), entero(r, 0), fecha(r, 1)))
                return true;
            if (entero(r, 5) != 0) {
                const auto rec = fila(QStringLiteral("SubAgente, Cobrador"),
                                      QStringLiteral("Recibo"), entero(r, 5));
                // With the receipt gone there is no party to post to. The answer is not a failure,
                // so the removal is confirmed; the second test finds the entry missing and lists
                // the payment for manual checking.
                if (!rec)
                    return false;
                sub = entero(*rec, 0);
                cob = entero(*rec, 1);
            }
            return cnt.ContabilizaEntrega(entero(r, 0), sub, cob, fecha(r, 1), texto(r, 2),
                                          dinero(r.value(3)), texto(r, 6));
        };
        break;
    case 2:
        g.titulo = QStringLiteral("Anticipos");
        g.etiqueta = QStringLiteral("Anticipo nº ");
        delAnio(g, QStringLiteral("Codigo, Fecha, Importe, Compania, Proveedor, Recibo, Cuenta"),
                QStringLiteral("Anticipo"), QStringLiteral("Fecha"));
        g.deja = sinImporte(2);
        simple(g, QStringLiteral("SAN"), dosLineas(2, true));
        // The same scheme as the payments on account, with company and supplier taken from the
        // receipt when there is one. If that receipt is missing, just the removal remains.
        g.repara = [&cnt, elimina, fila](const Fila &r) {
            int cia = entero(r, 3), pro = entero(r, 4);
            if (elimina(QStringLiteral("SAN"), entero(r, 0), fecha(r, 1)))
                return true;
            if (entero(r, 5) != 0) {
                const auto rec = fila(QStringLiteral("Compania, Proveedor"),
                                      QStringLiteral("Recibo"), entero(r, 5));
                if (!rec)
                    return false;
                cia = entero(*rec, 0);
                pro = entero(*rec, 1);
            }
            return cnt.ContabilizaAnticipo(entero(r, 0), cia, pro, fecha(r, 1), dinero(r.value(2)),
                                           texto(r, 6));
        };
        break;
    case 3:
    case 4:
    case 5: {
        static const char *const titulos[] = {"Liquidaciones compañías",
                                              "Liquidaciones sub/agentes y cobradores",
                                              "Liquidaciones proveedores"};
        static const char *const etiquetas[] = {
            "Liq. compañía nº ", "Liq. sub/agente o cobrador nº ", "Liq. proveedor nº "};
        static const char *const tablas[] = {"CiaLiq", "SubLiq", "ProLiq"};
        static const char *const partes[] = {"Cia", "Sub", "Pro"};
        static const char *const codigos[] = {"SCL", "SSL", "SPL"};
        // Index into the parallel tables above: 0 for companies, 1 for sub-agents and collectors,
        // 2 for suppliers. The same position must mean the same party in all of them.
        const int k = n - 3;
        const bool sub = k == 1;
        g.titulo = QString::fromUtf8(titulos[k]);
        g.etiqueta = QString::fromUtf8(etiquetas[k]);
        // 0 Codigo, 1 party, 2 FeLiq, 3 Sit, 4 CTot, 5 ATot, 6 CIr, 7 CCom, 8 STot, 9 Anticipo
        // or Entrega, 10 Cobrado.
        delAnio(g,
                QStringLiteral("Codigo, %1, FeLiq, Sit, CTot, ATot, CIr, CCom, STot, %2")
                    .arg(QLatin1String(partes[k]),
                         sub ? QStringLiteral("Entrega, Cobrado") : QStringLiteral("Anticipo")),
                QLatin1String(tablas[k]), QStringLiteral("FeLiq"));
        const bool pesetas = m_pesetas;
        auto liquidar = [sub, pesetas](const Fila &r) {
            auto m = [&](int i) { return EurosAMoneda(dinero(r.value(i)), pesetas); };
            // CTot less CCom, plus CIr, less STot and less the amount paid in advance. With 1000,
            // 100, 15, 0 and 200 the result is 715; for a sub-agent with 300 in Cobrado it is 415.
            // Each term is converted before the sum.
            Money l = m(4) - m(7) + m(6) - m(8) - m(9);
            if (sub)
                l -= m(10);
            // Back to euros, since the posting methods receive their other amounts as stored, in
            // euros.
            return MonedaAEuros(l, pesetas);
        };
        // Situation P is left alone, and so is a settlement whose CTot, ATot and resulting amount
        // are all zero.
        g.deja = [this, liquidar](const Fila &r) {
            return texto(r, 3) == QLatin1String("P") ||
                   (mon(dinero(r.value(4))).isZero() && mon(dinero(r.value(5))).isZero() &&
                    mon(liquidar(r)).isZero());
        };
        const QString td = QLatin1String(codigos[k]);
        // The test is for balance alone: the amounts of the settlement are not compared with the
        // lines.
        simple(g, td, cuadra(false));
        g.repara = [&cnt, elimina, liquidar, k, td](const Fila &r) {
            const int c = entero(r, 0), parte = entero(r, 1);
            const QDate f = fecha(r, 2);
            auto m = [&](int i) { return dinero(r.value(i)); };
            if (elimina(td, c, f))
                return true;
            if (k == 0)
                return cnt.ContabilizaLiqCompania(c, parte, f, m(4), m(5), m(6), m(7), m(8),
                                                  liquidar(r), m(9));
            if (k == 1)
                return cnt.ContabilizaLiqSubagente(c, parte, f, m(4), m(5), m(6), m(7), m(8),
                                                   liquidar(r), m(9), m(10));
            return cnt.ContabilizaLiqProveedor(c, parte, f, m(4), m(5), m(6), m(7), m(8),
                                               liquidar(r), m(9));
        };
        break;
    }
    case 6:
    case 7:
    case 8: {
        static const char *const titulos[] = {"Pagos liq. compañías",
                                              "Pagos liq. sub/agentes y cobradores",
                                              "Pagos liq. proveedores"};
        static const char *const etiquetas[] = {"Pago liq. compañía nº ",
                                                "Pago liq. sub/agente o cobrador nº ",
                                                "Pago liq. proveedor nº "};
        static const char *const tablas[] = {"CiaLiqTe", "SubLiqTe", "ProLiqTe"};
        static const char *const cabeceras[] = {"CiaLiq", "SubLiq", "ProLiq"};
        static const char *const partes[] = {"Cia", "Sub", "Pro"};
        static const char *const codigos[] = {"SCP", "SSP", "SPP"};
        const int k = n - 6;
        g.titulo = QString::fromUtf8(titulos[k]);
        g.etiqueta = QString::fromUtf8(etiquetas[k]);
        delAnio(g, QStringLiteral("Codigo, Liq, Fecha, Concepto, Importe, Cuenta, Sit"),
                QLatin1String(tablas[k]), QStringLiteral("Fecha"));
        // Only payments in situation R are tested; the others keep no claim on an entry.
        g.deja = [](const Fila &r) { return texto(r, 6) != QLatin1String("R"); };
        const QString td = QLatin1String(codigos[k]);
        simple(g, td, dosLineas(4, true));
        g.repara = [&cnt, elimina, fila, k, td](const Fila &r) {
            if (elimina(td, entero(r, 0), fecha(r, 2)))
                return true;
            // The payment row has no party, only the settlement it belongs to, so the party is
            // read from that header. Without the header the entry is removed and nothing is
            // posted.
            const auto liq =
                fila(QLatin1String(partes[k]), QLatin1String(cabeceras[k]), entero(r, 1));
            if (!liq)
                return false;
            const int parte = entero(*liq, 0);
            // One list of arguments for the three calls, which differ in the method alone; their
            // order here is that of the parameters.
            const auto args = std::make_tuple(entero(r, 0), parte, fecha(r, 2), texto(r, 3),
                                              texto(r, 5), dinero(r.value(4)));
            if (k == 0)
                return std::apply([&](auto... a) { return cnt.ContabilizaTesLiqCompania(a...); },
                                  args);
            if (k == 1)
                return std::apply([&](auto... a) { return cnt.ContabilizaTesLiqSubagente(a...); },
                                  args);
            return std::apply([&](auto... a) { return cnt.ContabilizaTesLiqProveedor(a...); },
                              args);
        };
        break;
    }
    case 9: {
        g.titulo = QStringLiteral("Remesas bancos");
        g.etiqueta = QStringLiteral("Remesa banco nº ");
        delAnio(g, QStringLiteral("Codigo, Imputa, Sit, Gasto, Cta"), QStringLiteral("RecBan"),
                QStringLiteral("Imputa"));
        // The charges of a page's remittances: amount and situation, in table order.
        struct Cargo
        {
            Money importe;
            // True for the situations C and D. Such a charge is expected to have a line of its own
            // in the entry, while total counts all charges.
            bool tomada;
        };
        // Shared ownership, because pagina, deja and prueba use the same table after define has
        // returned. Each page of remittances replaces its contents.
        auto cargos = std::make_shared<QHash<int, std::vector<Cargo>>>();
        g.pagina = [&seg, cargos](const QVector<Fila> &remesas) {
            cargos->clear();
            QVector<qint64> codigos;
            for (const Fila &r : remesas)
                codigos << r.value(0).toLongLong();
            if (codigos.isEmpty())
                return;
            db::Params p;
            const QString donde = db::keyIn(seg.dialect(), QStringLiteral("d.RecBan"), codigos,
                                            QStringLiteral(":ks"), p);
            // Paged by the charge's own key, so the charges of one remittance keep their order
            // even when they are spread over several pages.
            db::readPages(seg,
                          QStringLiteral(
                              "SELECT d.Codigo, d.RecBan, d.Importe, d.Sit FROM RecBanD d WHERE ") +
                              donde,
                          p, QStringLiteral("d.Codigo"), 0, std::max(1, Pagina),
                          [&](const db::ResultSet &rs) {
                              for (const Fila &r : rs.rows) {
                                  const QString sit = texto(r, 3);
                                  (*cargos)[entero(r, 1)].push_back(
                                      {dinero(r.value(2)),
                                       sit == QLatin1String("C") || sit == QLatin1String("D")});
                              }
                              return true;
                          });
        };
        const bool pesetas = m_pesetas;
        auto total = [cargos, pesetas](int remesa) {
            Money t;
            // A remittance with no charges adds up to zero and is therefore left alone. The
            // charges are converted one by one, as the lines of the entry are in the test.
            for (const Cargo &c : cargos->value(remesa))
                t += EurosAMoneda(c.importe, pesetas);
            return t;
        };
        g.deja = [total](const Fila &r) {
            return texto(r, 2) != QLatin1String("T") || total(entero(r, 0)).isZero();
        };
        // Expects a fixed layout: the total less the charges in Gasto, then Gasto if it is not
        // zero, then a line per taken charge. For charges of 100 and 50, both taken, and Gasto 3,
        // the first line must be 147, the second 3, and two more must follow.
        g.prueba = [cargos, total](const Fila &r, Prueba &p) {
            Entrada *e = p.encuentra(QStringLiteral("SCB"), entero(r, 0));
            if (!e || e->lineas.empty())
                return true;
            auto linea = [&](size_t i) {
                return p.mon(e->lineas[i].first) + p.mon(e->lineas[i].second);
            };
            const Money gasto = p.mon(dinero(r.value(3)));
            if (linea(0) != total(entero(r, 0)) - gasto)
                return true;
            size_t tomadas = 1;
            if (!gasto.isZero()) {
                if (e->lineas.size() < 2 || linea(1) != gasto)
                    return true;
                tomadas = 2;
            }
            // tomadas counts the lines that the layout needs. Returning as soon as it passes the
            // size of the entry also keeps the sum below inside the vector.
            for (const Cargo &c : cargos->value(entero(r, 0)))
                if (c.tomada && ++tomadas > e->lineas.size())
                    return true;
            Money s;
            for (size_t i = 0; i < tomadas; ++i)
                s += p.mon(e->lineas[i].first) - p.mon(e->lineas[i].second);
            return !s.isZero();
        };
        g.repara = [&cnt, elimina](const Fila &r) {
            return elimina(QStringLiteral("SCB"), entero(r, 0), fecha(r, 1)) ||
                   ContabilizaRemesa(cnt, entero(r, 0));
        };
        g.codigos = [](const Fila &) { return QStringList{QStringLiteral("SCB")}; };
        g.nd = [](const Fila &r) { return entero(r, 0); };
        break;
    }
    case 10:
        g.titulo = QStringLiteral("Remesas bancos. Devoluciones");
        g.etiqueta = QStringLiteral("Remesa banco devuelto nº ");
        delAnio(g, QStringLiteral("Codigo, RecBan, Recibo, Importe, Sit, ImpDev, FecDev"),
                QStringLiteral("RecBanD"), QStringLiteral("FecDev"));
        // A returned charge of 0 is posted with no entry.
        g.deja = [](const Fila &r) {
            return texto(r, 4) != QLatin1String("D") || dinero(r.value(3)).isZero();
        };
        // Here an entry without lines counts as a fault, unlike in the settlements.
        simple(g, QStringLiteral("SDB"), cuadra(true));
        g.repara = [&cnt, elimina, fila](const Fila &r) {
            if (elimina(QStringLiteral("SDB"), entero(r, 0), fecha(r, 6)))
                return true;
            const auto remesa = fila(QStringLiteral("Cta"), QStringLiteral("RecBan"), entero(r, 1));
            const auto recibo =
                fila(QStringLiteral("SubAgente"), QStringLiteral("Recibo"), entero(r, 2));
            // The posting needs the account of the remittance and the sub-agent of the receipt; if
            // either row is missing, only the removal is kept.
            if (!remesa || !recibo)
                return false;
            return ContabilizaRemesaDevuelta(
                cnt, entero(r, 0), entero(*recibo, 0), QStringLiteral("Rbo nº ") + texto(r, 2),
                texto(*remesa, 0), fecha(r, 6), dinero(r.value(3)), dinero(r.value(5)));
        };
        break;
    case 11:
        g.titulo = QStringLiteral("Pagos siniestros");
        g.etiqueta = QStringLiteral("Pago siniestro nº ");
        delAnio(g,
                QStringLiteral("Codigo, Siniestro, Concepto, Importe, FecPago, Recobrar, "
                               "Abonar, Cuenta"),
                QStringLiteral("SinPag"), QStringLiteral("FecPago"));
        // A payment of 0 is posted with no entry.
        g.deja = [](const Fila &r) { return !logico(r, 5) || dinero(r.value(3)).isZero(); };
        // The sign must agree: a negative payment is not accepted against a positive first line.
        simple(g, QStringLiteral("SPS"), dosLineas(3, false));
        g.repara = [&cnt, elimina, fila](const Fila &r) {
            const int c = entero(r, 0);
            const QDate f = fecha(r, 4);
            if (elimina(QStringLiteral("SPS"), c, f))
                return true;
            const auto sin = fila(QStringLiteral("Compania, Proveedor, SubAgente"),
                                  QStringLiteral("Siniestr"), entero(r, 1));
            if (!sin)
                return false;
            // Abonar chooses the posting: with it the sub-agent of the claim takes part, without
            // it the account named in the payment.
            if (logico(r, 6))
                return cnt.ContabilizaPagoSiniestroAbono(c, entero(*sin, 0), entero(*sin, 1),
                                                         entero(*sin, 2), f, texto(r, 2),
                                                         dinero(r.value(3)));
            return cnt.ContabilizaPagoSiniestro(c, entero(*sin, 0), entero(*sin, 1), f, texto(r, 7),
                                                texto(r, 2), dinero(r.value(3)));
        };
        break;
    case 12:
        g.titulo = QStringLiteral("Facturas emitidas y recibidas");
        g.etiqueta = QStringLiteral("Factura nº ");
        // Invoices are kept in the books' own database and given no date column, so all of them
        // are walked whatever year is being checked.
        g.base = &libros;
        g.columnas = QStringLiteral("Codigo, TD, ND, Tipo, CliPro, Concepto, Cuenta, CueRet, "
                                    "Fecha, Total, Ret, Bas1, Bas2, Bas3, Iva1, Iva2, Iva3");
        g.tabla = QStringLiteral("Factura");
        // An invoice names its own code.
        g.prueba = [](const Fila &r, Prueba &p) {
            Entrada *e = p.encuentra(texto(r, 1), entero(r, 2));
            return !e || !p.cuadra(*e);
        };
        g.repara = [&cnt, elimina](const Fila &r) {
            auto m = [&](int i) { return dinero(r.value(i)); };
            // Ret and the three Iva values are passed as plain numbers, while the total and the
            // bases go as money.
            auto d = [&](int i) { return r.value(i).toDouble(); };
            return elimina(texto(r, 1), entero(r, 2), fecha(r, 8)) ||
                   cnt.ContabilizaFactura(texto(r, 1), entero(r, 2), texto(r, 3), texto(r, 4),
                                          texto(r, 5), texto(r, 6), texto(r, 7), fecha(r, 8), m(9),
                                          d(10), m(11), m(12), m(13), d(14), d(15), d(16));
        };
        g.codigos = [](const Fila &r) { return QStringList{texto(r, 1)}; };
        g.nd = [](const Fila &r) { return entero(r, 2); };
        break;
    case 13:
        g.titulo = QStringLiteral("Vencimientos contables");
        g.etiqueta = QStringLiteral("Vencimiento contabilidad nº ");
        g.base = &libros;
        g.columnas = QStringLiteral("Codigo, Fecha, Concepto, Teso, Cuenta, Importe, Conta, CP");
        g.tabla = QStringLiteral("ConVto");
        // Only due dates with Conta set are expected to have an entry; the others are not tested.
        g.deja = [](const Fila &r) { return !logico(r, 6); };
        simple(g, QStringLiteral("VT"), cuadra(false));
        g.repara = [&cnt, elimina](const Fila &r) {
            return elimina(QStringLiteral("VT"), entero(r, 0), fecha(r, 1)) ||
                   cnt.ContabilizaVencimiento(entero(r, 0), texto(r, 3), fecha(r, 1), texto(r, 4),
                                              texto(r, 2), texto(r, 7), dinero(r.value(5)));
        };
        break;
    }
    return g;
}
