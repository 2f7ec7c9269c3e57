#pragma once
// What the policy and claim list benches share: the statements a list action sends, counted,
// and their plans (on SQLite EXPLAIN QUERY PLAN; on PostgreSQL EXPLAIN ANALYZE with the values as
// the program binds them, planned for those values and planned without them) when
// TRAMONTA_BENCH_PLANES is set.

#include "ComunBench.h"

#include "core/Busqueda.h"

#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ProgramStyle.h"
#include "ui/FormVenLista.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace bench {

// A list's statement read raw for one page, each text prepared once and kept, as the list keeps
// its own: the rows read, each of its `columnas` values taken.
using Preparadas = std::map<QString, QSqlQuery>;
inline int leeCrudo(Preparadas &preparadas, db::Database &b, const QString &sql,
                    const db::Params &params, int columnas)
{
    auto it = preparadas.find(sql);
    if (it == preparadas.end()) {
        QSqlQuery q(b.connection());
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            falla("consulta cruda");
        it = preparadas.emplace(sql, q).first;
    }
    QSqlQuery &q = it->second;
    for (const auto &p : params)
        q.bindValue(QLatin1Char(':') + p.first, p.second);
    if (!q.exec())
        falla("consulta cruda");
    const int n = recorreFilas(q, columnas);
    q.finish();
    return n;
}

// A word search's first page read raw as the list reads it: on PostgreSQL the keys of its rows
// first, when they are few (CandidatosPalabras, over the list's statement `consulta`), then the
// page of `sentencia` (the statement of a WHERE clause, in the list's order, for one page).
inline int leePalabrasCrudo(Preparadas &preparadas, db::Database &b, const QString &consulta,
                            const QString &donde, const db::Params &params,
                            const std::function<QString(const QString &)> &sentencia, int columnas)
{
    const QString claves =
        CandidatosPalabras(b, consulta, donde, params, QStringLiteral("mas.Codigo"));
    return leeCrudo(preparadas, b, sentencia(claves), claves == donde ? params : db::Params{},
                    columnas);
}

// A word search's statement as it was sent before its index, read raw once for one page: on
// SQLite without the narrowing to the rows the word index finds, on PostgreSQL with the trigram
// indexes dropped inside a transaction that is rolled back afterwards. The rows read.
inline int leeSinIndice(db::Database &b, QString sql, const db::Params &params, int columnas)
{
    static const QRegularExpression acota(QStringLiteral(
        "[\\w.]+ IN \\(SELECT rowid FROM \\w+_Pal WHERE \\w+_Pal MATCH :\\w+\\) AND "));
    const bool pg = b.dialect() == db::Dialect::PostgreSQL;
    QSqlQuery q(b.connection());
    q.setForwardOnly(true);
    if (pg) {
        if (!q.exec(QStringLiteral("BEGIN")))
            falla("sin indice");
        QStringList indices;
        q.exec(QStringLiteral("SELECT schemaname || '.' || indexname FROM pg_indexes WHERE "
                              "indexname LIKE '%\\_tri' AND schemaname = '%1'")
                   .arg(b.schemaName().toLower()));
        while (q.next())
            indices << q.value(0).toString();
        for (const QString &i : indices)
            if (!q.exec(QStringLiteral("DROP INDEX %1").arg(i)))
                falla("sin indice");
    } else {
        sql.remove(acota);
    }
    if (!q.prepare(sql))
        falla("consulta sin indice");
    for (const auto &p : params)
        if (sql.contains(QLatin1Char(':') + p.first))
            q.bindValue(QLatin1Char(':') + p.first, p.second);
    if (!q.exec())
        falla("consulta sin indice");
    const int n = recorreFilas(q, columnas);
    q.finish();
    if (pg)
        q.exec(QStringLiteral("ROLLBACK"));
    return n;
}

// The statements a database runs while alive.
class Sentencias
{
public:
    explicit Sentencias(db::Database &b) : m_b(b)
    {
        b.setTrace([this](const QString &sql, const db::Params &p) {
            m_lista.push_back({sql, p});
        });
    }
    ~Sentencias() { m_b.setTrace({}); }
    Sentencias(const Sentencias &) = delete;
    Sentencias &operator=(const Sentencias &) = delete;

    int cuantas() const { return int(m_lista.size()); }
    // On PostgreSQL with TRAMONTA_BENCH_PLANES set: each SELECT's plan, printed.
    void planes(const char *nombre, const char *accion)
    {
        m_b.setTrace({});
        if (qEnvironmentVariableIsEmpty("TRAMONTA_BENCH_PLANES"))
            return;
        if (m_b.dialect() == db::Dialect::SQLite) {
            for (const auto &[sql, params] : m_lista) {
                QSqlQuery q(m_b.connection());
                q.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
                for (const auto &p : params)
                    q.bindValue(p.first.startsWith(QLatin1Char(':')) ? p.first
                                                                     : QLatin1Char(':') + p.first,
                                p.second);
                std::printf("%s: %s sends: %s\n", nombre, accion, qPrintable(sql));
                if (q.exec())
                    while (q.next())
                        std::printf("  %s\n", qPrintable(q.value(3).toString()));
            }
            return;
        }
        for (const auto &[sql, params] : m_lista)
            if (sql.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive))
                explica(nombre, accion, sql, params);
    }

private:
    // PostgreSQL's literal of a value, as the driver sends it.
    static QString literal(const QVariant &v)
    {
        if (!v.isValid() || v.isNull())
            return QStringLiteral("NULL");
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Double:
            return v.toString();
        default:
            return QLatin1Char('\'') +
                   v.toString().replace(QLatin1Char('\''), QStringLiteral("''")) +
                   QLatin1Char('\'');
        }
    }
    void imprime(const char *titulo, QSqlQuery &q)
    {
        std::printf("  -- %s\n", titulo);
        while (q.next())
            std::printf("  %s\n", qPrintable(q.value(0).toString()));
    }
    void explica(const char *nombre, const char *accion, const QString &sql,
                 const db::Params &params)
    {
        // :name to $n in the order of the first use, and the values in that order.
        static const QRegularExpression nombreRe(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
        QStringList orden;
        QString numerado = sql;
        QString conValores = sql;
        auto valor = [&](const QString &n) {
            for (const auto &p : params)
                if (p.first == n || p.first == QLatin1Char(':') + n)
                    return p.second;
            return QVariant();
        };
        // Longest names first, so that :qp1 does not eat :qp10.
        QStringList nombres;
        for (auto it = nombreRe.globalMatch(sql); it.hasNext();) {
            const QString n = it.next().captured(1);
            if (!nombres.contains(n))
                nombres << n;
        }
        std::sort(nombres.begin(), nombres.end(),
                  [](const QString &a, const QString &b) { return a.size() > b.size(); });
        for (const QString &n : nombres) {
            orden << n;
            numerado.replace(QLatin1Char(':') + n, QStringLiteral("$%1").arg(orden.size()));
            conValores.replace(QLatin1Char(':') + n, literal(valor(n)));
        }
        std::printf("%s: %s sends: %s\n", nombre, accion, qPrintable(conValores));
        QSqlQuery q(m_b.connection());
        if (q.exec(QStringLiteral("EXPLAIN (ANALYZE, BUFFERS) ") + conValores))
            imprime("planned with its values", q);
        QStringList valores;
        for (const QString &n : orden)
            valores << literal(valor(n));
        if (q.exec(QStringLiteral("PREPARE tramonta_plan AS ") + numerado)) {
            q.exec(QStringLiteral("SET plan_cache_mode = force_generic_plan"));
            if (q.exec(QStringLiteral("EXPLAIN (ANALYZE, BUFFERS) EXECUTE tramonta_plan(%1)")
                           .arg(valores.join(QStringLiteral(", ")))))
                imprime("planned without its values", q);
            q.exec(QStringLiteral("RESET plan_cache_mode"));
            q.exec(QStringLiteral("DEALLOCATE tramonta_plan"));
        }
        std::fflush(stdout);
    }

    db::Database &m_b;
    std::vector<std::pair<QString, db::Params>> m_lista;
};

// How a bench times an action (a median or the best of several runs).
using MideMs = std::function<double(const std::function<void()> &)>;

inline double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The median of `veces` runs (more with TRAMONTA_BENCH_VECES, for a profile), in ms.
inline double mideMediana(int veces, const std::function<void()> &f)
{
    std::vector<double> t;
    veces = std::max(veces, qEnvironmentVariableIntValue("TRAMONTA_BENCH_VECES"));
    for (int i = 0; i < veces; ++i) {
        QElapsedTimer reloj;
        reloj.start();
        f();
        t.push_back(double(reloj.nsecsElapsed()) / 1e6);
    }
    return mediana(t);
}

// One run, in ms.
inline double mideUnaVez(const std::function<void()> &f)
{
    QElapsedTimer reloj;
    reloj.start();
    f();
    return double(reloj.nsecsElapsed()) / 1e6;
}

// What the window does before its rows are on screen.
inline void procesaEventos()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// The rows a list's grid shows, read cell by cell as it paints them.
inline int leeVisibles(ui::DBGrid &g)
{
    QAbstractItemModel *m = g.model();
    const int primera = std::max(0, g.rowAt(0));
    int ultima = g.rowAt(g.viewport()->height() - 1);
    if (ultima < 0)
        ultima = m->rowCount() - 1;
    int n = 0;
    for (int r = primera; r <= ultima; ++r, ++n)
        for (int c = 0; c < m->columnCount(); ++c) {
            const QVariant v = m->data(m->index(r, c));
            Q_UNUSED(v);
        }
    return n;
}

// One action of a list window until its rows are on screen, timed by `mide`: from the mode
// `desde` (a search mode, so that "(Todos)" opens anew), "(Todos)" when `texto` is empty,
// otherwise the search of `texto` in that mode. Then the action once more with the statements
// it sends counted (and planned when asked), printed as `etiqueta`. `lee` reads the rows the
// grid shows and returns how many; `vistas` gets it.
inline double accionLista(const char *nombre, const char *etiqueta, db::Database &b,
                          TFormVenLista &lista, const QString &desde, const QString &texto,
                          const MideMs &mide, const std::function<void()> &procesa,
                          const std::function<int(ui::DBGrid &)> &lee, int *vistas)
{
    auto accion = [&] {
        if (texto.isEmpty()) {
            lista.CambiaModo(QStringLiteral("(Todos)"));
        } else {
            lista.EditBus->setText(texto);
            lista.Busca();
        }
        procesa();
        return lee(*lista.DBAdvGridMas);
    };
    const double ms = mide([&] {
        lista.CambiaModo(desde);
        *vistas = accion();
    });
    lista.CambiaModo(desde);
    Sentencias s(b);
    accion();
    std::printf("%s: %s sends %d statements\n", nombre, etiqueta, s.cuantas());
    s.planes(nombre, etiqueta);
    return ms;
}

// The main of a list bench: the windows offscreen, painted as the program paints, no box
// waiting for a user (a search without rows says so); `ejecuta` on each database (enCadaBase)
// over `porDefecto` rows, or TRAMONTA_BENCH_ROWS.
using EjecutaLista =
    std::function<void(const char *nombre, const db::Location &datos, const db::Location &privado,
                       const QString &carpeta, int filas)>;
inline int mainLista(int argc, char **argv, int porDefecto, const EjecutaLista &ejecuta)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    ui::setProgramStyle();
    ui::setAnswerHook([](const ui::MessageRequest &) { return int(ui::Ok); });
    const int n = filas(porDefecto);
    QTemporaryDir dir;
    if (!qEnvironmentVariableIsEmpty("TRAMONTA_BENCH_CONSERVA")) {
        dir.setAutoRemove(false);
        std::printf("Data kept in %s\n", qPrintable(dir.path()));
    }
    enCadaBase(dir.path(),
               [&](const char *nombre, const db::Location &datos, const db::Location &privado,
                   const QString &carpeta) { ejecuta(nombre, datos, privado, carpeta, n); });
    return 0;
}

} // namespace bench
