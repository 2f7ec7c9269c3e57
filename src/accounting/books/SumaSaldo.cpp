/*
 * Builds a table of sums and balances per account: debit and credit of a period, of an accumulated
 * range and of a comparison, with subtotal rows for the chosen code lengths. Prepara comes first
 * and recreates the scratch table; each Calcula then reads one year's books and merges its sums.
 * CalculaNiveles fills the subtotal rows and must run before CalculaTotales, which adds the grand
 * totals and turns the sums into euros; BorraCeros drops rows without movement. The rows live in
 * m_filas, and the passes apply their changes to the scratch table too.
 */
#include "SumaSaldo.h"

#include "core/Ejercicio.h"
#include "core/FormMedidor.h"
#include "core/Moneda.h"
#include "core/TrabajoEnCurso.h"
#include "platform/db/BulkWriter.h"
#include "platform/db/Catalog.h"
#include "platform/db/Errors.h"

#include <QHash>
#include <QSet>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace {

const db::CatalogRegistration regSumSalTmp([] {
    db::TableDef t;
    t.name = QString::fromLatin1(kTablaSumaSaldo);
    t.scope = db::Scope::Private;
    t.col("Cuenta", db::FieldType::String, 12)
        .col("Titulo", db::FieldType::String, 150)
        .col("Nivel", db::FieldType::Integer)
        .col("NivSup", db::FieldType::Integer);
    for (const char *c : {"D", "H", "DA", "HA", "ND", "NH", "A", "P", "NA", "NP"})
        t.col(QString::fromLatin1(c), db::FieldType::Currency);
    t.key({"Cuenta"});
    return t;
});

const QStringList kSumas = {"D", "H", "DA", "HA", "ND", "NH"};

// A stored amount as whole ten-thousandths, exact in both dialects.
QString unidades(const QString &col)
{
    // The alias d is built in, so this serves only queries that call the line table d. 12.3456
    // becomes 123456, and NULL counts as 0.
    return QStringLiteral("CAST(ROUND(COALESCE(d.%1,0)*10000) AS BIGINT)").arg(col);
}

// expr / den rounded to an integer, halves away from zero, in integer arithmetic.
QString divideRedondeo(const QString &expr, qint64 den)
{
    const qint64 mitad = den / 2;
    // With den 100, -150 gives -((50+150)/100) = -2 and 149 gives (149+50)/100 = 1. The negative
    // branch divides a positive number, so the result does not depend on how the database rounds
    // negative quotients. expr is pasted three times, so nested calls grow quickly.
    return QStringLiteral("CASE WHEN %1>=0 THEN (%1+%2)/%3 ELSE -((%2-(%1))/%3) END")
        .arg(expr)
        .arg(mitad)
        .arg(den);
}

// One row of the scratch table as the passes keep it in memory.
struct Fila
{
    QString titulo;
    int nivel = 0;
    int nivSup = 0;
    Money s[6]; // D, H, DA, HA, ND, NH
    Money a[4]; // A, P, NA, NP
};
using Filas = std::map<QString, Fila>;
} // namespace

// Takes over the map of rows, so that the helpers of the unnamed namespace, which work on ::Filas,
// accept m_filas.
struct TSumaSaldo::Filas : ::Filas
{
};

namespace {

// Replaces the table's rows by these, in one batch of inserts.
void escribeFilas(db::Database &tmp, const Filas &filas, bool vaciar)
{
    const QString tabla = QString::fromLatin1(kTablaSumaSaldo);
    db::Transaction tr(tmp);
    // vaciar may be false only when the table is known to be empty: Cuenta is its key, and a
    // repeated code would clash.
    if (vaciar)
        tmp.exec(QStringLiteral("DELETE FROM %1").arg(tabla));
    // The values below follow this column order: 4 fields, 6 sums and 4 balances, 14 in all. A
    // change here needs the same change in the loop.
    db::BulkWriter w(tmp, tabla,
                     {"Cuenta", "Titulo", "Nivel", "NivSup", "D", "H", "DA", "HA", "ND", "NH", "A",
                      "P", "NA", "NP"});
    w.setRowsPerStatement(64);
    QVariantList v;
    v.reserve(14);
    for (const auto &[cuenta, f] : filas) {
        v.clear();
        v << cuenta << f.titulo << f.nivel << f.nivSup;
        for (const Money &m : f.s)
            v << m.toDouble();
        for (const Money &m : f.a)
            v << m.toDouble();
        w.add(v);
    }
    w.finish();
    tr.commit();
}

} // namespace

// The SQL for one amount in the working currency, in ten-thousandths as Money::fromRaw takes them.
// In euros 10.125 gives 101250, then 1013 cents, then 101300. In pesetas 10.00 gives 100000, then
// 16638600 ten-thousandths of a peseta at 166.386 per euro, then 1664 pesetas, then 16640000.
QString ImporteMonedaSql(const QString &columna)
{
    const QString ud = QStringLiteral("CAST(ROUND(COALESCE(%1,0)*10000) AS BIGINT)").arg(columna);
    if (MonedaPesetas)
        return QStringLiteral("(%1)*10000")
            .arg(
                divideRedondeo(divideRedondeo(QStringLiteral("(%1)*166386").arg(ud), 1000), 10000));
    return QStringLiteral("(%1)*100").arg(divideRedondeo(ud, 100));
}

TSumaSaldo::TSumaSaldo(db::Database &dbseg, db::Database &dbtmp)
    : m_filas(std::make_unique<Filas>()), m_dbseg(dbseg), m_dbtmp(dbtmp)
{
}

TSumaSaldo::~TSumaSaldo()
{
    CierraProgreso();
}

void TSumaSaldo::mensaje(const QString &texto)
{
    if (m_progreso)
        m_progreso->Mensaje(texto);
}

// Can be called again to start over: the table is dropped and created from the catalog, and
// m_filas is emptied to match it. Without owner no progress window is started.
void TSumaSaldo::Prepara(QWidget *owner, int nivel, const std::array<bool, 13> &niveles,
                         bool excluyeRegCierre)
{
    Niveles = niveles;
    Nivel = nivel;
    ExcluyeRegCierre = excluyeRegCierre;
    if (owner) {
        m_trabajo = std::make_unique<TrabajoEnCurso>(owner);
        m_progreso = IniciaProgreso(owner, owner->windowTitle(), 0);
    }
    const db::TableDef *def = db::Catalog::instance().find(QString::fromLatin1(kTablaSumaSaldo));
    if (m_dbtmp.tableExists(def->name))
        m_dbtmp.dropTable(def->name);
    m_dbtmp.createTable(*def);
    m_filas = std::make_unique<Filas>();
}

// Answers one debit and one credit sum per account. exclusion and condicion.sql are appended to a
// WHERE clause, so each must begin with AND, and they can use the aliases d (line) and m (entry).
QVector<TSumaSaldo::Suma> TSumaSaldo::sumaLineas(db::Database &libros, const QString &exclusion,
                                                 const db::Params &pexclusion,
                                                 const CondicionSql &condicion)
{
    // Every line is turned into the working currency before it is added, as the books add
    // it: cents in euros, whole pesetas (through four decimals) in pesetas.
    QString lineas = QStringLiteral("SELECT d.Cuenta AS c, %1 AS ud, %2 AS uh\n"
                                    "FROM Asiento d, Asi m\n"
                                    "WHERE d.Asiento = m.Codigo")
                         .arg(unidades(QStringLiteral("D")), unidades(QStringLiteral("H")));
    if (!exclusion.isEmpty())
        lineas += '\n' + exclusion;
    if (!condicion.vacia())
        lineas += '\n' + condicion.sql;
    db::Params params = pexclusion;
    params += condicion.params;
    const auto lee = [](const db::ResultSet &r) {
        QVector<Suma> sumas;
        sumas.reserve(r.rows.size());
        for (const auto &f : r.rows)
            sumas.push_back(Suma{f[0].toString(), Money::fromRaw(f[1].toLongLong()),
                                 Money::fromRaw(f[2].toLongLong())});
        return sumas;
    };
    // Two lines of 0.01 euros are 1.6639 pesetas each, rounded to 2, and add up to 4; rounding
    // their sum of 0.02 would give 3. The first rounding sits in a subquery, so its expression is
    // not repeated inside the second.
    if (MonedaPesetas) {
        const QString pesetas = QStringLiteral("SELECT c, %1 AS pd, %2 AS ph FROM (%3) t")
                                    .arg(divideRedondeo(QStringLiteral("ud*166386"), 1000),
                                         divideRedondeo(QStringLiteral("uh*166386"), 1000), lineas);
        return lee(libros.select(
            QStringLiteral("SELECT c, SUM(%1)*10000, SUM(%2)*10000 FROM (%3) p GROUP BY c")
                .arg(divideRedondeo(QStringLiteral("pd"), 10000),
                     divideRedondeo(QStringLiteral("ph"), 10000), pesetas),
            params));
    }
    // In euros the lines are whole cents as a rule: a plain sum per account is then exact
    // once rounded to cents, and costs what the GROUP BY costs. The largest distance of a
    // line from whole cents tells the accounts that need every line rounded first.
    QString plano =
        QStringLiteral("SELECT d.Cuenta, SUM(d.D), SUM(d.H), MAX(ABS(d.D*100-ROUND(d.D*100))+"
                       "ABS(d.H*100-ROUND(d.H*100)))\n"
                       "FROM Asiento d, Asi m\n"
                       "WHERE d.Asiento = m.Codigo");
    if (!exclusion.isEmpty())
        plano += '\n' + exclusion;
    if (!condicion.vacia())
        plano += '\n' + condicion.sql;
    const db::ResultSet r = libros.select(plano + QStringLiteral("\nGROUP BY d.Cuenta"), params);
    QVector<Suma> sumas;
    sumas.reserve(r.rows.size());
    bool fracciones = false;
    const auto centimos = [](const QVariant &v) {
        return Money::fromRaw(qint64(std::llround(v.toDouble() * 100)) * 100);
    };
    for (const auto &f : r.rows) {
        // The tolerance absorbs the noise of binary doubles: one ten-thousandth of a euro is
        // already 0.01 of a cent, ten times as much. One account above it sends the whole query to
        // the exact form below.
        fracciones = fracciones || f[3].toDouble() > 0.001;
        sumas.push_back(Suma{f[0].toString(), centimos(f[1]), centimos(f[2])});
    }
    if (!fracciones)
        return sumas;
    return lee(
        libros.select(QStringLiteral("SELECT c, SUM(%1)*100, SUM(%2)*100 FROM (%3) t GROUP BY c")
                          .arg(divideRedondeo(QStringLiteral("ud"), 100),
                               divideRedondeo(QStringLiteral("uh"), 100), lineas),
                      params));
}

namespace {

// Adds the sums into the rows (columns col and col + 1 of D, H, DA, HA, ND, NH), making the
// missing account and level rows.
void anota(Filas &filas, QVector<TSumaSaldo::Suma> sumas, int col, int nivel,
           const std::array<bool, 13> &niveles)
{
    const auto nivelFila = [&](int p) { return p <= 12 && p < nivel && niveles[p]; };
    // Rows already exist, from the period or from an earlier Calcula, so each code is looked up;
    // try_emplace leaves an existing level row as it is.
    if (!filas.empty()) {
        for (const TSumaSaldo::Suma &s : sumas) {
            auto it = filas.find(s.cuenta);
            if (it == filas.end()) {
                // The account's row and its level rows.
                const int largo = s.cuenta.size();
                for (int p = 1; p < largo; ++p)
                    if (nivelFila(p))
                        filas.try_emplace(s.cuenta.left(p)).first->second.nivel = p;
                it = filas.try_emplace(s.cuenta).first;
                it->second.nivel = largo;
            }
            it->second.s[col] += s.d;
            it->second.s[col + 1] += s.h;
        }
        return;
    }
    // The first sums: made in code order, each row placed after the last one made, and a
    // level row made only when the account before did not share it.
    std::sort(sumas.begin(), sumas.end(), [](const TSumaSaldo::Suma &a, const TSumaSaldo::Suma &b) {
        return a.cuenta < b.cuenta;
    });
    QStringView previa;
    for (const TSumaSaldo::Suma &s : sumas) {
        const QStringView cuenta(s.cuenta);
        const int largo = cuenta.size();
        // With levels 1 and 3, after 4300001 the account 4300002 makes no level row, and 4310001
        // makes only 431. A new prefix sorts after the previous code and before its account, so it
        // too goes at the end.
        for (int p = 1; p < largo; ++p)
            if (nivelFila(p) && !(previa.size() >= p && previa.left(p) == cuenta.left(p)))
                filas.emplace_hint(filas.end(), s.cuenta.left(p), Fila{})->second.nivel = p;
        auto it = filas.emplace_hint(filas.end(), s.cuenta, Fila{});
        it->second.nivel = largo;
        it->second.s[col] += s.d;
        it->second.s[col + 1] += s.h;
        previa = QStringView(it->first);
    }
}

} // namespace

// Adds one year's books to the rows. comparacion sends the period sums to ND and NH instead of D
// and H; the accumulated sums go to DA and HA in either case. Throws when the year has no row in
// Empresa, before any sum is changed.
void TSumaSaldo::Calcula(int anio, const CondicionSql &condicion, const CondicionSql &acumulada,
                         bool libroB, bool comparacion)
{
    const db::ResultSet emp =
        m_dbseg.select(QStringLiteral("SELECT AR, AC FROM Empresa WHERE Codigo = :c"),
                       {{":c", CodigoEjercicio(anio, libroB)}});
    if (emp.rows.isEmpty())
        throw db::Error(libroB ? QStringLiteral("Ejercicio contable B %1 no existe.").arg(anio)
                               : QStringLiteral("Ejercicio contable %1 no existe.").arg(anio));
    const QVariant ar = emp.rows[0][0];
    const QVariant ac = emp.rows[0][1];
    // The regularisation and closing entries: left out of the period on request and always
    // out of the accumulated figures.
    QString exclusion;
    db::Params pexclusion;
    if (!ac.isNull()) {
        exclusion += QStringLiteral("AND m.Asiento<>:ac_sumsal");
        pexclusion.append({":ac_sumsal", ac.toInt()});
    }
    if (!ar.isNull()) {
        exclusion +=
            QStringLiteral("%1AND m.Asiento<>:ar_sumsal").arg(exclusion.isEmpty() ? "" : "\n");
        pexclusion.append({":ar_sumsal", ar.toInt()});
    }

    db::Database libros(QStringLiteral("SUMSAL%1%2").arg(anio).arg(libroB ? 1 : 0));
    db::Location loc = UbicacionEjercicio(m_dbseg.location(), anio, libroB);
    loc.shared = false;
    libros.open(loc);

    mensaje(QStringLiteral("Calculando período"));
    const QVector<Suma> periodo = ExcluyeRegCierre
                                      ? sumaLineas(libros, exclusion, pexclusion, condicion)
                                      : sumaLineas(libros, {}, {}, condicion);
    // Without period sums nothing is written and the accumulated range is not read; rows from an
    // earlier call stay.
    if (periodo.isEmpty())
        return;
    // The sums are merged in memory and the table written once, in one batch.
    ::Filas &filas = *m_filas;
    // Taken before anota fills the map: it tells whether an earlier call has already written rows,
    // which must then be deleted. On the first call the table is new from Prepara.
    const bool habia = !filas.empty();
    anota(filas, periodo, comparacion ? 4 : 0, Nivel, Niveles);
    if (!acumulada.vacia()) {
        mensaje(QStringLiteral("Calculando acumulado"));
        anota(filas, sumaLineas(libros, exclusion, pexclusion, acumulada), 2, Nivel, Niveles);
    }

    // Titles from this year's chart; balances of the sub-accounts.
    mensaje(QStringLiteral("Verificando cuentas"));
    QHash<QString, QString> titulos;
    for (const auto &f : libros.select(QStringLiteral("SELECT Cuenta, Titulo FROM Cuenta")).rows)
        titulos.insert(f[0].toString(), f[1].toString());
    for (auto &[cuenta, f] : filas) {
        const auto t = titulos.constFind(cuenta);
        if (t != titulos.constEnd())
            f.titulo = *t;
        // Only sub-accounts are finished here, since level rows get their sums in CalculaNiveles.
        // A and P are the same balance with opposite signs: debit 100 and credit 30 give 70 and
        // -70.
        if (f.nivel == Nivel) {
            f.a[0] = f.s[0] - f.s[1];
            f.a[1] = f.s[1] - f.s[0];
            f.a[2] = f.s[4] - f.s[5];
            f.a[3] = f.s[5] - f.s[4];
        }
    }
    escribeFilas(m_dbtmp, filas, habia);
}

void TSumaSaldo::CalculaNiveles()
{
    mensaje(QStringLiteral("Comprobando saldos."));
    ::Filas &filas = *m_filas;
    // Rows by level, each in code order.
    std::map<int, std::map<QString, Fila *>> porNivel;
    for (auto &[cuenta, f] : filas) {
        auto &nivel = porNivel[f.nivel];
        nivel.emplace_hint(nivel.end(), cuenta, &f);
    }
    std::map<int, int> nivSup;
    // Rows whose sums this pass changed: only what changed is written.
    std::set<const Fila *> cambiadas;
    // From the longest level down, each level adds up the finished rows of the next one.
    for (auto it = porNivel.rbegin(); it != porNivel.rend(); ++it) {
        if (it->first == Nivel || it == porNivel.rbegin())
            continue;
        // In this reverse walk prev is the next longer level: with lengths 1, 3 and 8, level 3
        // adds up the rows of 8, and level 1 the finished rows of 3. NivSup holds that longer
        // length, and 0 for rows that add up nothing.
        auto debajo = std::prev(it);
        nivSup[it->first] = debajo->first;
        for (auto &[cuenta, fila] : it->second) {
            Money nuevas[6];
            // Codes with the same prefix are contiguous in the map: for 430 the walk can start at
            // 4300001 and stops at 4310001.
            for (auto h = debajo->second.lower_bound(cuenta);
                 h != debajo->second.end() && h->first.startsWith(cuenta); ++h)
                for (int k = 0; k < 6; ++k)
                    nuevas[k] += h->second->s[k];
            if (!std::equal(nuevas, nuevas + 6, fila->s)) {
                std::copy(nuevas, nuevas + 6, fila->s);
                cambiadas.insert(fila);
            }
        }
    }
    const QString sql =
        QStringLiteral("UPDATE %1 SET NivSup = :ns, D = :d, H = :h, DA = :da, HA = :ha, ND = :nd, "
                       "NH = :nh, A = :a, P = :p, NA = :na, NP = :np WHERE Cuenta = :c")
            .arg(QString::fromLatin1(kTablaSumaSaldo));
    db::Transaction tr(m_dbtmp);
    for (auto &[cuenta, f] : filas) {
        const auto ns = nivSup.find(f.nivel);
        const int nuevoSup = ns == nivSup.end() ? 0 : ns->second;
        const Money *s = f.s;
        const Money a[4] = {s[0] - s[1], s[1] - s[0], s[4] - s[5], s[5] - s[4]};
        // Only what changed is written: the sub-accounts come finished from Calcula.
        if (f.nivSup == nuevoSup && std::equal(a, a + 4, f.a) && !cambiadas.count(&f))
            continue;
        f.nivSup = nuevoSup;
        std::copy(a, a + 4, f.a);
        m_dbtmp.exec(sql, {{":ns", f.nivSup},
                           {":d", s[0].toDouble()},
                           {":h", s[1].toDouble()},
                           {":da", s[2].toDouble()},
                           {":ha", s[3].toDouble()},
                           {":nd", s[4].toDouble()},
                           {":nh", s[5].toDouble()},
                           {":a", f.a[0].toDouble()},
                           {":p", f.a[1].toDouble()},
                           {":na", f.a[2].toDouble()},
                           {":np", f.a[3].toDouble()},
                           {":c", cuenta}});
    }
    tr.commit();
}

// CalculaNiveles needs the amounts in the working currency and the sub-account rows, which this
// pass converts or removes. The totals are added before the conversion, so they stay in the
// working currency.
void TSumaSaldo::CalculaTotales()
{
    mensaje(QStringLiteral("Calculando totales."));
    Money *totales[6] = {&TotalD, &TotalH, &TotalDA, &TotalHA, &TotalND, &TotalNH};
    for (Money *t : totales)
        *t = Money();
    const QString tabla = QString::fromLatin1(kTablaSumaSaldo);
    const QString sql = QStringLiteral("UPDATE %1 SET D = :d, H = :h, DA = :da, HA = :ha, "
                                       "ND = :nd, NH = :nh WHERE Cuenta = :c")
                            .arg(tabla);
    db::Transaction tr(m_dbtmp);
    for (auto &[cuenta, f] : *m_filas) {
        // Level rows repeat the amounts of their sub-accounts: 4, 430 and 4300001 with 100 each
        // must add 100, not 300.
        if (f.nivel == Nivel)
            for (int k = 0; k < 6; ++k)
                *totales[k] += f.s[k];
        Money e[6];
        bool cambia = false;
        for (int k = 0; k < 6; ++k) {
            e[k] = MonedaAEuros(f.s[k]);
            cambia = cambia || e[k] != f.s[k];
        }
        if (!cambia)
            continue;
        std::copy(e, e + 6, f.s);
        m_dbtmp.exec(sql, {{":d", e[0].toDouble()},
                           {":h", e[1].toDouble()},
                           {":da", e[2].toDouble()},
                           {":ha", e[3].toDouble()},
                           {":nd", e[4].toDouble()},
                           {":nh", e[5].toDouble()},
                           {":c", cuenta}});
    }
    // The sub-account rows were needed for the sums above and go only now, when their level was
    // not asked for. The range test comes first because Niveles has 13 places, 0 to 12.
    if (Nivel < 1 || Nivel > 12 || !Niveles[Nivel]) {
        std::erase_if(*m_filas, [this](const auto &f) { return f.second.nivel == Nivel; });
        m_dbtmp.exec(QStringLiteral("DELETE FROM %1\nWHERE Nivel=:n").arg(tabla), {{":n", Nivel}});
    }
    tr.commit();
}

// A row goes when D, H, ND and NH are all zero, even if DA or HA is not; a debit and a credit of
// 100 each stay. The same test runs on memory and on the table, so both keep the same rows.
void TSumaSaldo::BorraCeros()
{
    mensaje(QStringLiteral("Sumas y saldos ... "));
    std::erase_if(*m_filas, [](const auto &f) {
        const Money *s = f.second.s;
        return s[0].isZero() && s[1].isZero() && s[4].isZero() && s[5].isZero();
    });
    m_dbtmp.exec(QStringLiteral("DELETE FROM %1 WHERE D = 0 AND H = 0 AND ND = 0 AND NH = 0")
                     .arg(QString::fromLatin1(kTablaSumaSaldo)));
}

// Can be called more than once: the first call leaves both members empty, so the destructor's
// later call finds nothing to close.
void TSumaSaldo::CierraProgreso()
{
    if (m_progreso)
        delete m_progreso.data();
    m_progreso.clear();
    m_trabajo.reset();
}
