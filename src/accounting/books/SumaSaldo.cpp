#include "SumaSaldo.h"

#include "core/Ejercicio.h"
#include "core/FormMedidor.h"
#include "core/Moneda.h"
#include "platform/db/Catalog.h"
#include "platform/db/Errors.h"

#include <QHash>
#include <QSet>
#include <QWidget>
#include <map>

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
    return QStringLiteral("CAST(ROUND(COALESCE(d.%1,0)*10000) AS BIGINT)").arg(col);
}

// expr / den rounded to an integer, halves away from zero, in integer arithmetic.
QString divideRedondeo(const QString &expr, qint64 den)
{
    const qint64 mitad = den / 2;
    return QStringLiteral("CASE WHEN %1>=0 THEN (%1+%2)/%3 ELSE -((%2-(%1))/%3) END")
        .arg(expr)
        .arg(mitad)
        .arg(den);
}

struct Fila
{
    QString cuenta;
    int nivel = 0;
    Money s[6]; // D, H, DA, HA, ND, NH
};

std::vector<Fila> leeFilas(db::Database &tmp)
{
    const db::ResultSet r = tmp.select(
        QStringLiteral("SELECT Cuenta, Nivel, D, H, DA, HA, ND, NH FROM %1 ORDER BY Cuenta")
            .arg(QString::fromLatin1(kTablaSumaSaldo)));
    std::vector<Fila> filas;
    filas.reserve(r.rows.size());
    for (int i = 0; i < r.rows.size(); ++i) {
        Fila f;
        f.cuenta = r.rows[i][0].toString();
        f.nivel = r.rows[i][1].toInt();
        for (int k = 0; k < 6; ++k)
            f.s[k] = r.money(i, 2 + k);
        filas.push_back(f);
    }
    return filas;
}

} // namespace

TSumaSaldo::TSumaSaldo(db::Database &dbseg, db::Database &dbtmp) : m_dbseg(dbseg), m_dbtmp(dbtmp) {}

TSumaSaldo::~TSumaSaldo()
{
    CierraProgreso();
}

void TSumaSaldo::mensaje(const QString &texto)
{
    if (m_progreso)
        m_progreso->Mensaje(texto);
}

void TSumaSaldo::Prepara(QWidget *owner, int nivel, const std::array<bool, 13> &niveles,
                         bool excluyeRegCierre)
{
    Niveles = niveles;
    Nivel = nivel;
    ExcluyeRegCierre = excluyeRegCierre;
    if (owner)
        m_progreso = IniciaProgreso(owner, owner->windowTitle(), 0);
    const db::TableDef *def = db::Catalog::instance().find(QString::fromLatin1(kTablaSumaSaldo));
    if (m_dbtmp.tableExists(def->name))
        m_dbtmp.dropTable(def->name);
    m_dbtmp.createTable(*def);
}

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
    QString sql;
    if (MonedaPesetas) {
        const QString pesetas = QStringLiteral("SELECT c, %1 AS pd, %2 AS ph FROM (%3) t")
                                    .arg(divideRedondeo(QStringLiteral("ud*166386"), 1000),
                                         divideRedondeo(QStringLiteral("uh*166386"), 1000), lineas);
        sql = QStringLiteral("SELECT c, SUM(%1)*10000, SUM(%2)*10000 FROM (%3) p GROUP BY c")
                  .arg(divideRedondeo(QStringLiteral("pd"), 10000),
                       divideRedondeo(QStringLiteral("ph"), 10000), pesetas);
    } else {
        sql = QStringLiteral("SELECT c, SUM(%1)*100, SUM(%2)*100 FROM (%3) t GROUP BY c")
                  .arg(divideRedondeo(QStringLiteral("ud"), 100),
                       divideRedondeo(QStringLiteral("uh"), 100), lineas);
    }
    db::Params params = pexclusion;
    params += condicion.params;
    const db::ResultSet r = libros.select(sql, params);
    QVector<Suma> sumas;
    sumas.reserve(r.rows.size());
    for (const auto &f : r.rows)
        sumas.push_back(Suma{f[0].toString(), Money::fromRaw(f[1].toLongLong()),
                             Money::fromRaw(f[2].toLongLong())});
    return sumas;
}

void TSumaSaldo::anota(const QVector<Suma> &sumas, const QString &colD, const QString &colH)
{
    const QString tabla = QString::fromLatin1(kTablaSumaSaldo);
    QSet<QString> hay;
    for (const auto &f : m_dbtmp.select(QStringLiteral("SELECT Cuenta FROM %1").arg(tabla)).rows)
        hay.insert(f[0].toString());
    const QString inserta =
        QStringLiteral("INSERT INTO %1 (Cuenta, Titulo, Nivel, NivSup, D, H, DA, HA, ND, NH, A, "
                       "P, NA, NP) VALUES (:c, '', :n, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)")
            .arg(tabla);
    const QString suma =
        QStringLiteral("UPDATE %1 SET %2 = %2 + :d, %3 = %3 + :h WHERE Cuenta = :c")
            .arg(tabla, colD, colH);
    db::Transaction tr(m_dbtmp);
    for (const Suma &s : sumas) {
        if (!hay.contains(s.cuenta)) {
            // The account's row and its level rows, from the shortest level up.
            const int largo = s.cuenta.size();
            for (int p = 1; p <= largo; ++p) {
                const bool quiere = p == largo || (p <= 12 && p < Nivel && Niveles[p]);
                const QString c = s.cuenta.left(p);
                if (!quiere || hay.contains(c))
                    continue;
                m_dbtmp.exec(inserta, {{":c", c}, {":n", p}});
                hay.insert(c);
            }
        }
        m_dbtmp.exec(suma, {{":d", s.d.toDouble()}, {":h", s.h.toDouble()}, {":c", s.cuenta}});
    }
    tr.commit();
}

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
    if (periodo.isEmpty())
        return;
    anota(periodo, comparacion ? QStringLiteral("ND") : QStringLiteral("D"),
          comparacion ? QStringLiteral("NH") : QStringLiteral("H"));
    if (!acumulada.vacia()) {
        mensaje(QStringLiteral("Calculando acumulado"));
        anota(sumaLineas(libros, exclusion, pexclusion, acumulada), QStringLiteral("DA"),
              QStringLiteral("HA"));
    }

    // Titles from this year's chart.
    mensaje(QStringLiteral("Verificando cuentas"));
    QHash<QString, QString> titulos;
    for (const auto &f : libros.select(QStringLiteral("SELECT Cuenta, Titulo FROM Cuenta")).rows)
        titulos.insert(f[0].toString(), f[1].toString());
    const QString tabla = QString::fromLatin1(kTablaSumaSaldo);
    db::Transaction tr(m_dbtmp);
    for (const auto &f :
         m_dbtmp.select(QStringLiteral("SELECT Cuenta, Titulo FROM %1").arg(tabla)).rows) {
        const auto t = titulos.constFind(f[0].toString());
        if (t != titulos.constEnd() && *t != f[1].toString())
            m_dbtmp.exec(QStringLiteral("UPDATE %1 SET Titulo = :t WHERE Cuenta = :c").arg(tabla),
                         {{":t", *t}, {":c", f[0]}});
    }
    tr.commit();
}

void TSumaSaldo::CalculaNiveles()
{
    mensaje(QStringLiteral("Comprobando saldos."));
    std::vector<Fila> filas = leeFilas(m_dbtmp);
    // Rows by level, each in code order.
    std::map<int, std::map<QString, Fila *>> porNivel;
    for (Fila &f : filas)
        porNivel[f.nivel][f.cuenta] = &f;
    std::map<int, int> nivSup;
    // From the longest level down, each level adds up the finished rows of the next one.
    for (auto it = porNivel.rbegin(); it != porNivel.rend(); ++it) {
        if (it->first == Nivel || it == porNivel.rbegin())
            continue;
        auto debajo = std::prev(it);
        nivSup[it->first] = debajo->first;
        for (auto &[cuenta, fila] : it->second) {
            for (Money &m : fila->s)
                m = Money();
            for (auto h = debajo->second.lower_bound(cuenta);
                 h != debajo->second.end() && h->first.startsWith(cuenta); ++h)
                for (int k = 0; k < 6; ++k)
                    fila->s[k] += h->second->s[k];
        }
    }
    const QString sql =
        QStringLiteral("UPDATE %1 SET NivSup = :ns, D = :d, H = :h, DA = :da, HA = :ha, ND = :nd, "
                       "NH = :nh, A = :a, P = :p, NA = :na, NP = :np WHERE Cuenta = :c")
            .arg(QString::fromLatin1(kTablaSumaSaldo));
    db::Transaction tr(m_dbtmp);
    for (const Fila &f : filas) {
        const auto ns = nivSup.find(f.nivel);
        const Money *s = f.s;
        m_dbtmp.exec(sql, {{":ns", ns == nivSup.end() ? 0 : ns->second},
                           {":d", s[0].toDouble()},
                           {":h", s[1].toDouble()},
                           {":da", s[2].toDouble()},
                           {":ha", s[3].toDouble()},
                           {":nd", s[4].toDouble()},
                           {":nh", s[5].toDouble()},
                           {":a", (s[0] - s[1]).toDouble()},
                           {":p", (s[1] - s[0]).toDouble()},
                           {":na", (s[4] - s[5]).toDouble()},
                           {":np", (s[5] - s[4]).toDouble()},
                           {":c", f.cuenta}});
    }
    tr.commit();
}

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
    for (const Fila &f : leeFilas(m_dbtmp)) {
        if (f.nivel == Nivel)
            for (int k = 0; k < 6; ++k)
                *totales[k] += f.s[k];
        Money e[6];
        bool cambia = false;
        for (int k = 0; k < 6; ++k) {
            e[k] = MonedaAEuros(f.s[k]);
            cambia = cambia || e[k] != f.s[k];
        }
        if (cambia)
            m_dbtmp.exec(sql, {{":d", e[0].toDouble()},
                               {":h", e[1].toDouble()},
                               {":da", e[2].toDouble()},
                               {":ha", e[3].toDouble()},
                               {":nd", e[4].toDouble()},
                               {":nh", e[5].toDouble()},
                               {":c", f.cuenta}});
    }
    if (Nivel < 1 || Nivel > 12 || !Niveles[Nivel])
        m_dbtmp.exec(QStringLiteral("DELETE FROM %1\nWHERE Nivel=:n").arg(tabla), {{":n", Nivel}});
    tr.commit();
}

void TSumaSaldo::BorraCeros()
{
    mensaje(QStringLiteral("Sumas y saldos ... "));
    m_dbtmp.exec(QStringLiteral("DELETE FROM %1 WHERE D = 0 AND H = 0 AND ND = 0 AND NH = 0")
                     .arg(QString::fromLatin1(kTablaSumaSaldo)));
}

void TSumaSaldo::CierraProgreso()
{
    if (m_progreso)
        delete m_progreso.data();
    m_progreso.clear();
}
