/*
 * Evaluates a balance-sheet or profit-and-loss design over trial balances and writes the resulting
 * lines to a scratch table. Prepara comes first, since it creates both that table and the engine
 * in m_sumas; Suma then feeds years into the engine, and Calcula finishes the run. Calcula loads
 * the balances by account, reads the design's lines, values the account lines, then the total
 * lines, and last drops unwanted lines and stores the rest. The two passes must keep that order,
 * because totals read the values the account lines have received.
 */
#include "Balances.h"

#include "core/Ejercicio.h"
#include "core/Moneda.h"
#include "platform/db/BulkWriter.h"
#include "platform/db/Catalog.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <map>

namespace {

// The two tables differ only in their name and in the name of the side column, AP or DH. Calcula
// writes that column under the name in t.lado, so the two must agree.
db::TableDef escratch(const char *nombre, const char *lado)
{
    db::TableDef t;
    t.name = QString::fromLatin1(nombre);
    t.scope = db::Scope::Private;
    t.col("Orden", db::FieldType::Integer)
        .col("Grupo", db::FieldType::String, 6)
        .col(QString::fromLatin1(lado), db::FieldType::String, 1)
        .col("Titulo", db::FieldType::String, 100)
        .col("Formula", db::FieldType::String, 255)
        .col("Valor", db::FieldType::Currency)
        .col("ValorN", db::FieldType::Currency)
        .key({"Orden"})
        .index("Grupo", {"Grupo"});
    return t;
}

// These registrations run during static initialisation, so Prepara can look the definitions up by
// table name.
const db::CatalogRegistration regBalSit([] { return escratch(kTablaBalSit, "AP"); });
const db::CatalogRegistration regBalPerGan([] { return escratch(kTablaBalPerGan, "DH"); });

// The balances of one account in the trial balance (working currency).
struct Saldo
{
    // a and p belong to the working year, na and np to the comparison year.
    Money a, p, na, np;
};

struct Linea
{
    QString grupo, lado, titulo, formula;
    Money valor, valorN;
};

} // namespace

TBalance::TBalance(TipoBalance tipo, bool pgc1990, db::Database &dbseg, db::Database &dbtmp)
    : m_tipo(tipo), m_1990(pgc1990), m_dbseg(dbseg), m_dbtmp(dbtmp)
{
}

TBalance::~TBalance() = default;

QString TBalance::TablaNombre() const
{
    return QString::fromLatin1(m_tipo == TipoBalance::Situacion ? kTablaBalSit : kTablaBalPerGan);
}

void TBalance::Prepara(QWidget *owner, int diseno, int nivel)
{
    const db::TableDef *def = db::Catalog::instance().find(TablaNombre());
    // Dropping and creating the table again clears the rows of an earlier run and any outdated
    // columns.
    if (m_dbtmp.tableExists(def->name))
        m_dbtmp.dropTable(def->name);
    m_dbtmp.createTable(*def);
    m_diseno = diseno;
    m_nivel = nivel;
    m_sumas = std::make_unique<TSumaSaldo>(m_dbseg, m_dbtmp);
    std::array<bool, 13> niveles{};
    // Level 3 is required by the sum of Resultado in Calcula; the design formulas can name
    // accounts of the other levels too.
    niveles[2] = niveles[3] = niveles[4] = true;
    // The range check keeps the index inside the array; a nivel of 10 gives levels 2, 3, 4 and 10.
    if (nivel >= 1 && nivel <= 12)
        niveles[nivel] = true;
    m_sumas->Prepara(owner, nivel, niveles, true);
}

void TBalance::Suma(int anio, const CondicionSql &condicion, bool libroB, bool comparacion)
{
    m_sumas->Calcula(anio, condicion, {}, libroB, comparacion);
}

void TBalance::Calcula(bool desglose)
{
    const bool situacion = m_tipo == TipoBalance::Situacion;
    const TablasBalance &t = Tablas(m_tipo);
    // The levels are computed before the zero rows go and before the table is read below.
    m_sumas->CalculaNiveles();
    m_sumas->BorraCeros();

    QHash<QString, Saldo> saldos;
    // Reset here because the loop accumulates into them, and a second call would otherwise add to
    // the first result.
    Resultado = ResultadoN = Money();
    for (const auto &f : m_dbtmp
                             .select(QStringLiteral("SELECT Cuenta, Nivel, A, P, NA, NP FROM %1")
                                         .arg(QString::fromLatin1(kTablaSumaSaldo)))
                             .rows) {
        const auto m = [&](int i) { return Money::fromDouble(f[i].toDouble()); };
        const QString cuenta = f[0].toString();
        saldos.insert(cuenta, Saldo{m(2), m(3), m(4), m(5)});
        // Only three-digit accounts count, as other levels would repeat the same money. With A at
        // 100.00 for 600 and -150.00 for 700, Resultado becomes 50.00.
        if (situacion && f[1].toInt() == 3 &&
            (cuenta.startsWith(QLatin1Char('6')) || cuenta.startsWith(QLatin1Char('7')))) {
            Resultado -= m(2);
            ResultadoN -= m(4);
        }
    }

    // The design's lines, each followed by the accounts of its formula that the working
    // year's chart holds.
    QHash<QString, QString> plan;
    // Without an open DBEMP connection plan stays empty, so no account detail lines are added; the
    // design's own lines are still valued.
    if (db::Database *emp = db::Database::byName(QStringLiteral("DBEMP")))
        for (const auto &f : emp->select(QStringLiteral("SELECT Cuenta, Titulo FROM Cuenta")).rows)
            plan.insert(f[0].toString(), f[1].toString());
    std::vector<Linea> lineas;
    for (const auto &f :
         m_dbseg
             .select(QStringLiteral("SELECT Grupo, %1, Titulo, Formula FROM %2 WHERE %3 = :d "
                                    "ORDER BY Orden, Codigo")
                         .arg(t.lado, t.lineas, t.enlace),
                     {{":d", m_diseno}})
             .rows) {
        const Linea l{f[0].toString().toUpper(),
                      f[1].toString().toUpper(),
                      f[2].toString(),
                      f[3].toString().toUpper(),
                      {},
                      {}};
        lineas.push_back(l);
        // The detail line takes its parent's side and sits below it. An account missing from the
        // chart gets no detail line but still counts in the parent's formula.
        for (const QString &e : ElementosFormula(l.formula)) {
            const auto titulo = plan.constFind(e);
            if (titulo != plan.constEnd())
                lineas.push_back(Linea{
                    QStringLiteral("CTA"), l.lado, e + QLatin1Char(' ') + *titulo, e, {}, {}});
        }
    }
    // The first line of each code, as the formulas name them.
    QHash<QString, size_t> primera;
    for (size_t i = lineas.size(); i-- > 0;)
        primera[lineas[i].grupo] = i;

    static const QSet<QString> duales1990{QStringLiteral("553")};
    static const QSet<QString> duales2008{QStringLiteral("551"),  QStringLiteral("5523"),
                                          QStringLiteral("5524"), QStringLiteral("5525"),
                                          QStringLiteral("5530"), QStringLiteral("5531"),
                                          QStringLiteral("5532"), QStringLiteral("5533")};
    static const QSet<QString> existencias{QStringLiteral("71"), QStringLiteral("710"),
                                           QStringLiteral("711"), QStringLiteral("712"),
                                           QStringLiteral("713")};
    const QSet<QString> &duales = m_1990 ? duales1990 : duales2008;

    // Account lines, from the last to the first: a line sees the account lines below it.
    for (size_t i = lineas.size(); i-- > 0;) {
        Linea &l = lineas[i];
        if (!EsLineaCuentas(m_tipo, l.grupo))
            continue;
        Money v, vn;
        for (const QString &e : ElementosFormula(l.formula)) {
            const auto s = saldos.constFind(e);
            const bool esCuenta = s != saldos.constEnd();
            if (situacion) {
                const bool activo = l.lado == QLatin1String("A");
                // A zero balance goes to neither side. With 20.00 in the working year and -5.00 in
                // the comparison year, the asset line takes both amounts, the negative one
                // included.
                if (esCuenta && duales.contains(e)) {
                    // Its side follows the working year's balance, in both columns.
                    if (activo && s->a > Money()) {
                        v += s->a;
                        vn += s->na;
                    } else if (!activo && s->a < Money()) {
                        v += s->p;
                        vn += s->np;
                    }
                } else if (esCuenta) {
                    v += activo ? s->a : s->p;
                    vn += activo ? s->na : s->np;
                }
                // The year's result is added on top of any balance 129 has, and even when 129 has
                // no row, because the trial balance leaves out the regularisation entries that
                // would post it.
                if (e == QLatin1String("129")) {
                    v += Resultado;
                    vn += ResultadoN;
                    continue;
                }
                if (esCuenta)
                    continue;
            } else if (esCuenta) {
                const bool debe = l.lado == QLatin1String("D");
                if (existencias.contains(e)) {
                    // Each year on the side of its own balance.
                    if (debe ? s->a > Money() : s->a < Money())
                        v += s->a;
                    if (debe ? s->na > Money() : s->na < Money())
                        vn += s->na;
                } else {
                    v += debe ? s->a : s->p;
                    vn += debe ? s->na : s->np;
                }
                continue;
            }
            // An element that is no account with a balance is tried as the code of another line.
            // That line must stand further down: one above, or a total, still holds zero at this
            // point. Unknown codes add nothing.
            const auto otra = primera.constFind(e);
            if (otra != primera.constEnd()) {
                v += lineas[*otra].valor;
                vn += lineas[*otra].valorN;
            }
        }
        l.valor = v;
        l.valorN = vn;
    }

    // Total lines, in the order of their codes: a total sees the totals of lower codes.
    std::vector<size_t> totales;
    for (size_t i = 0; i < lineas.size(); ++i)
        if (EsLineaTotal(m_tipo, lineas[i].grupo))
            totales.push_back(i);
    // Codes compare as text, and lines with equal codes keep their design order.
    std::stable_sort(totales.begin(), totales.end(),
                     [&](size_t x, size_t y) { return lineas[x].grupo < lineas[y].grupo; });
    for (size_t i : totales) {
        Linea &l = lineas[i];
        Money v, vn;
        QString item;
        int signo = 1;
        // Adds the code gathered so far under the sign read before it. An empty item is skipped,
        // so a formula may begin with a sign.
        const auto suma = [&] {
            const auto otra = primera.constFind(item);
            if (!item.isEmpty() && otra != primera.constEnd()) {
                v += signo > 0 ? lineas[*otra].valor : -lineas[*otra].valor;
                vn += signo > 0 ? lineas[*otra].valorN : -lineas[*otra].valorN;
            }
            item.clear();
        };
        // For 01+02-03, the plus adds 01, the minus adds 02, and the call after the loop subtracts
        // 03; without that last call the final code would be lost.
        for (const QChar c : l.formula) {
            if (c == QLatin1Char('+') || c == QLatin1Char('-')) {
                suma();
                signo = c == QLatin1Char('+') ? 1 : -1;
            } else {
                item += c;
            }
        }
        suma();
        // A negative total becomes zero in each column on its own, and later totals see the zero:
        // 100 minus 130 gives 0, not -30.
        if (m_1990 && !situacion) {
            v = std::max(v, Money());
            vn = std::max(vn, Money());
        }
        l.valor = v;
        l.valorN = vn;
    }

    // Clean-up.
    std::vector<Linea> quedan;
    for (const Linea &l : lineas) {
        const bool cta = l.grupo == QLatin1String("CTA");
        // A line stays if either column has an amount; the 2008 designs keep their empty lines as
        // well.
        if (m_1990 && l.valor.isZero() && l.valorN.isZero())
            continue;
        if (cta && !desglose)
            continue;
        quedan.push_back(l);
    }
    if (m_1990 && !situacion) {
        const auto hay = [&](const char *g) {
            return std::any_of(quedan.begin(), quedan.end(),
                               [g](const Linea &l) { return l.grupo == QLatin1String(g); });
        };
        // The second code of each pair is removed when the first did not survive, so this has to
        // follow the zero filter above.
        for (auto [antes, despues] : {std::pair{"05AF", "06AF"}, std::pair{"05BF", "06BF"}})
            if (hay(despues) && !hay(antes))
                std::erase_if(
                    quedan, [d = despues](const Linea &l) { return l.grupo == QLatin1String(d); });
    }

    db::Transaction tr(m_dbtmp);
    db::BulkWriter w(m_dbtmp, TablaNombre(),
                     {"Orden", "Grupo", t.lado, "Titulo", "Formula", "Valor", "ValorN"});
    int orden = 0;
    // Orden is numbered after the clean-up, so the stored key runs from 1 without gaps. Amounts
    // are converted only here, after all the sums.
    for (const Linea &l : quedan)
        w.add({++orden, l.grupo, l.lado, l.titulo, l.formula.isEmpty() ? QVariant() : l.formula,
               MonedaAEuros(l.valor).toDouble(), MonedaAEuros(l.valorN).toDouble()});
    w.finish();
    tr.commit();
    m_sumas->CierraProgreso();
}

std::unique_ptr<TBalance> MotorBalance(TipoBalance tipo, int idTipo, db::Database &dbseg,
                                       db::Database &dbtmp)
{
    // The base class is built directly, as the subclasses add nothing but these constructor
    // arguments.
    if (idTipo == 1)
        return std::make_unique<TBalance>(tipo, true, dbseg, dbtmp);
    if (idTipo == 2 || idTipo == 3)
        return std::make_unique<TBalance>(tipo, false, dbseg, dbtmp);
    return nullptr;
}
