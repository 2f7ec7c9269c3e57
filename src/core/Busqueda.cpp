#include "core/Busqueda.h"

#include "core/Log.h"
#include "platform/db/Dialect.h"
#include "platform/db/Errors.h"
#include "platform/db/SqlHelpers.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <functional>

namespace {

// PostgreSQL compares in the server's collation unless told: by code point, as its index.
QString porCodigo(db::Dialect d, const QString &expr)
{
    return d == db::Dialect::PostgreSQL ? expr + QStringLiteral(" COLLATE \"C\"") : expr;
}

} // namespace

QString TextoBusqueda(const QString &texto)
{
    // Character by character as the columns are folded (ColumnaBusqueda: each letter in lower
    // case, then upper, where "ß" and "ﬁ" become two letters), on both databases.
    return db::foldAccents(SinCaracteresNulos(texto).toLower().toUpper());
}

QString SinCaracteresNulos(const QString &texto)
{
    // What no text column holds: NUL (it ends a statement's text) and a surrogate without its
    // pair (no UTF-8 writes it).
    QString t;
    t.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (c.isHighSurrogate() && i + 1 < texto.size() && texto.at(i + 1).isLowSurrogate()) {
            t += c;
            t += texto.at(++i);
        } else if (!c.isNull() && !c.isSurrogate()) {
            t += c;
        }
    }
    return t;
}

void CompruebaPalabras(const QStringList &palabras)
{
    if (palabras.size() > kMaxPalabras)
        throw db::Error(QStringLiteral("La búsqueda tiene demasiadas palabras (%1). Escriba como "
                                       "mucho %2.")
                            .arg(QString::number(palabras.size()), QString::number(kMaxPalabras)));
}

QString ColumnaBusqueda(const QString &expr)
{
    return QStringLiteral("UPPER(LOWER(%1))").arg(db::sql::foldAccents(expr));
}

QString ColumnaPalabras(db::Dialect d, const QString &expr)
{
    // SQLite: an ASCII text (as many characters as bytes) has nothing to fold but its case,
    // one call of the three.
    if (d == db::Dialect::SQLite)
        return QStringLiteral(
                   "CASE WHEN length(%1) = length(CAST(%1 AS BLOB)) THEN UPPER(%1) ELSE %2 END")
            .arg(expr, ColumnaBusqueda(expr));
    // A function of its own (CreaIndicesPalabras), which tells the planner what the fold
    // costs: written out, it is costed as a few operators, and the planner walked a list's
    // order folding every row rather than read the trigram index for the rows a word is in.
    return QStringLiteral("palabrasbusqueda(%1)").arg(expr);
}

QString CandidatosPalabras(db::Database &base, const QString &consulta, const QString &donde,
                           const db::Params &params, const QString &clave, int limite)
{
    // Its patterns are in its text; a condition with values bound is left as it is (EXPLAIN,
    // which the driver does not prepare, takes none).
    if (base.dialect() != db::Dialect::PostgreSQL || !params.isEmpty() ||
        !donde.contains(ColumnaPalabras(db::Dialect::PostgreSQL, QString()).chopped(1)))
        return donde;
    // The list's statement and the condition hold what the user typed (the condition's
    // patterns): joined and wrapped by concatenation, never by arg, which would take a "%3" or
    // a digit after a pattern's "%" for a marker of its own.
    const QString filas = consulta + QLatin1Char(' ') + donde;
    // A search the planner itself guesses common (a common word beside one of one or two
    // letters, which no trigram holds) keeps the walk at once: reading its first rows up to the
    // limit would check as many rows as the walk does for its page.
    static const QRegularExpression estimadas(QStringLiteral("rows=(\\d+)"));
    const QString plan =
        base.scalar(QStringLiteral("EXPLAIN SELECT 1 FROM (") + filas +
                        QStringLiteral(") tramonta_k"),
                    params)
            .toString();
    if (estimadas.match(plan).captured(1).toLongLong() > qlonglong(limite) * 5)
        return donde;
    // One more than the limit tells that there are more. Limited, the planner reads the index
    // and joins each row found by its key rather than reading every row of the list's table.
    const QString sql = QStringLiteral("SELECT tramonta_k.") +
                        clave.section(QLatin1Char('.'), -1) + QStringLiteral(" FROM (") + filas +
                        QStringLiteral(" LIMIT ") + QString::number(limite + 1) +
                        QStringLiteral(") tramonta_k");
    // Read in the session alone, without the JIT compiler: the fold's cost (which makes the
    // planner prefer the index) puts this statement of a few milliseconds past the server's
    // thresholds for both. Parallel workers are new processes, each loading the compiler and
    // compiling the fold again before reading a row (300-400 ms of the 400 ms 'andalucia 299'
    // took at a million clients), and the compiler alone took 20-40 ms of each search. The
    // session's settings are put back after, whatever happens (a server without the compiler
    // has no setting for it, which CASE leaves alone).
    const db::ResultSet antes = base.select(QStringLiteral(
        "SELECT current_setting('jit', true), current_setting('max_parallel_workers_per_gather'), "
        "set_config('max_parallel_workers_per_gather', '0', false), CASE WHEN "
        "current_setting('jit', true) IS NOT NULL THEN set_config('jit', 'off', false) END"));
    const QVariant jit = antes.rows.isEmpty() ? QVariant() : antes.rows.first().value(0);
    const QString paralelos =
        antes.rows.isEmpty() ? QStringLiteral("2") : antes.rows.first().value(1).toString();
    auto restablece = [&] {
        base.select(QStringLiteral("SELECT set_config('max_parallel_workers_per_gather', :p, "
                                   "false), CASE WHEN CAST(:j AS text) IS NOT NULL THEN "
                                   "set_config('jit', :j, false) END"),
                    {{QStringLiteral("p"), paralelos},
                     {QStringLiteral("j"), jit.isNull() ? QVariant() : QVariant(jit.toString())}});
    };
    decltype(db::ResultSet::rows) halladas;
    try {
        halladas = base.select(sql, params).rows;
    } catch (...) {
        // In a transaction the server takes nothing more until it is rolled back, which undoes
        // the settings with it.
        try {
            restablece();
        } catch (const db::Error &) {
        }
        throw;
    }
    restablece();
    if (halladas.size() > limite)
        return donde;
    QStringList claves;
    for (const auto &f : halladas) {
        bool entero = false;
        const qlonglong k = f.value(0).toLongLong(&entero);
        if (!entero)
            return donde;
        claves << QString::number(k);
    }
    // As a set to join, not "= ANY": read through an array of a few thousand keys, the policies
    // were costed as a parallel scan, whose workers took 100-300 ms to start beside the 40-60 ms
    // of the page itself.
    return QStringLiteral("WHERE ") + clave + QStringLiteral(" IN (SELECT unnest(CAST('{") +
           claves.join(QLatin1Char(',')) + QStringLiteral("}' AS bigint[])))");
}

namespace {

bool intenta(db::Database &base, const QString &sql);
bool ftsAlDia(db::Database &base, const TablaPalabras &t);

// PostgreSQL: the fold of ColumnaPalabras, character by character as TextoBusqueda folds the
// text typed (and as SQLite's functions fold the column), whatever the server's collation: its
// case by a table of every letter whose fold differs, ASCII by the collation "C", which changes
// nothing else. A text of the letters of Latin-1 (most names and addresses) is translated by
// the table of those only (55 letters; its time is the former fold's): each character of a text
// is looked for along the table, nine tenths of the time in vain, and with the letters up to
// U+017F as well a search's check of its rows took twice as long.
QString cuerpoFuncionPalabras()
{
    static const QString cuerpo = [] {
        struct Tabla
        {
            QString desde, hasta;
            QList<QPair<QString, QString>> varios; // a letter whose fold is several
        } latinas, todas;
        // The frequent ones first: found sooner along the table.
        const QString frecuentes = QStringLiteral("áéíóúñüÁÉÍÓÚÑÜçÇàèìòù");
        QList<char32_t> orden;
        for (const QChar c : frecuentes)
            orden << c.unicode();
        for (char32_t c = 0x80; c <= 0x10FFFF; ++c)
            if ((c < 0xD800 || c > 0xDFFF) && (c > 0xFFFF || !frecuentes.contains(QChar(c))))
                orden << c;
        for (const char32_t c : orden) {
            const QString letra = QString::fromUcs4(&c, 1);
            const QString plegada = TextoBusqueda(letra);
            if (plegada == letra)
                continue;
            for (Tabla *t : {&latinas, &todas}) {
                if (t == &latinas && c > 0xFF)
                    continue;
                if (plegada.toUcs4().size() == 1) {
                    t->desde += letra;
                    t->hasta += plegada;
                } else {
                    t->varios.append({letra, plegada});
                }
            }
        }
        auto cita = [](QString x) {
            return QLatin1Char('\'') + x.replace(QLatin1Char('\''), QStringLiteral("''")) +
                   QLatin1Char('\'');
        };
        auto pliega = [&](const Tabla &t) {
            QString e = QStringLiteral("translate($1, ") + cita(t.desde) + QStringLiteral(", ") +
                        cita(t.hasta) + QLatin1Char(')');
            for (const auto &v : t.varios)
                e = QStringLiteral("replace(") + e + QStringLiteral(", ") + cita(v.first) +
                    QStringLiteral(", ") + cita(v.second) + QLatin1Char(')');
            return e;
        };
        return QStringLiteral(" BEGIN RETURN upper(CASE WHEN octet_length($1) = length($1) THEN $1 "
                              "WHEN $1 !~ '[^\\x01-\\xff]' THEN ") +
               pliega(latinas) + QStringLiteral(" ELSE ") + pliega(todas) +
               QStringLiteral(" END COLLATE \"C\"); END ");
    }();
    return cuerpo;
}

void creaFuncionPalabras(db::Database &base)
{
    const QString esquema = base.schemaName();
    const db::Params p{{QStringLiteral("s"), esquema.toLower()}};
    const QString hecha = QStringLiteral(
        "SELECT f.prosrc FROM pg_proc f JOIN pg_namespace n ON n.oid = f.pronamespace WHERE "
        "f.proname = 'palabrasbusqueda' AND n.nspname = :s");
    const QString cuerpo = cuerpoFuncionPalabras();
    const QVariant antes = base.scalar(hecha, p);
    if (antes.toString() == cuerpo) {
        // Made as parallel safe by an earlier version: only that changes.
        const QString paralela = QStringLiteral(
            "SELECT f.proparallel FROM pg_proc f JOIN pg_namespace n ON n.oid = "
            "f.pronamespace WHERE f.proname = 'palabrasbusqueda' AND n.nspname = :s");
        if (base.scalar(paralela, p).toString() != QLatin1String("u"))
            intenta(base, QStringLiteral("ALTER FUNCTION ") + esquema +
                              QStringLiteral(".palabrasbusqueda(text) PARALLEL UNSAFE"));
        return;
    }
    // Made by an older version, which folded by the server's collation: its trigram indexes go
    // with it and are made again on the new fold.
    if (!antes.isNull())
        base.exec(QStringLiteral("DROP FUNCTION IF EXISTS ") + esquema +
                  QStringLiteral(".palabrasbusqueda(text) CASCADE"));
    // Never run by parallel workers: each is a new process that compiles the fold (its table
    // of every letter) before its first row, 300-400 ms, where a search's page takes 10-60 ms
    // in the session alone.
    const QString sql = QStringLiteral("CREATE FUNCTION ") + esquema +
                        QStringLiteral(".palabrasbusqueda(text) RETURNS text LANGUAGE plpgsql "
                                       "IMMUTABLE STRICT PARALLEL UNSAFE COST 1000 AS $f$") +
                        cuerpo + QStringLiteral("$f$");
    // Another program may have made it at the same moment.
    if (!intenta(base, sql) && base.scalar(hecha, p).toString() != cuerpo)
        base.exec(sql); // refused for a reason of its own, not another program's: say which
}

} // namespace

namespace {

// "e starts with t" as a range by code point: from t to below t with its last character one
// higher.
QString empiezaPor(const QString &e, const QString &t, db::Params &params, const QString &nombre)
{
    const QString desde = nombre + QStringLiteral("_d"), hasta = nombre + QStringLiteral("_h");
    params.append({desde, t});
    QList<uint> cp = t.toUcs4();
    while (!cp.isEmpty() && cp.last() >= 0x10FFFF)
        cp.removeLast();
    if (cp.isEmpty())
        return QStringLiteral("%1 >= :%2").arg(e, desde);
    cp.last() = cp.last() + 1 == 0xD800 ? 0xE000 : cp.last() + 1;
    params.append(
        {hasta, QString::fromUcs4(reinterpret_cast<const char32_t *>(cp.constData()), cp.size())});
    return QStringLiteral("(%1 >= :%2 AND %1 < :%3)").arg(e, desde, hasta);
}

// SQLite has no function that reverses a text: its index on the end of a number keeps that
// many last characters, last first (the width of the numbers searched so).
constexpr int kLargoFinal = 18;

// By characters, as the databases reverse.
QString alReves(QList<uint> cp)
{
    std::reverse(cp.begin(), cp.end());
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(cp.constData()), cp.size());
}

} // namespace

QString EmpiezaPorBusqueda(db::Dialect d, const QString &expr, const QString &texto,
                           db::Params &params, const QString &nombre)
{
    return empiezaPor(porCodigo(d, ColumnaBusqueda(expr)), TextoBusqueda(texto), params, nombre);
}

QString EmpiezaPorMayusculas(db::Dialect d, const QString &columna, const QString &texto,
                             db::Params &params, const QString &nombre)
{
    const QString rango = empiezaPor(porCodigo(d, QStringLiteral("UPPER(%1)").arg(columna)),
                                     texto.toUpper(), params, nombre);
    if (d != db::Dialect::SQLite)
        return rango;
    // SQLite does not know that a function of a null is null: without a plain test of the
    // column first it keeps an outer join to the column's table as written and reads the
    // whole main table, never the index.
    return QStringLiteral("(%1 IS NOT NULL AND %2)").arg(columna, rango);
}

QString FinalBusqueda(db::Dialect d, const QString &campo)
{
    // Made once per column: a look-up by the end of a number sends it twice, and on SQLite
    // making its pieces again cost more than the look-up itself.
    thread_local QHash<QString, QString> hechas[2];
    QHash<QString, QString> &h = hechas[d == db::Dialect::PostgreSQL ? 1 : 0];
    if (const auto it = h.constFind(campo); it != h.constEnd())
        return *it;
    QString final;
    if (d == db::Dialect::PostgreSQL) {
        final = QStringLiteral("reverse(%1) COLLATE \"C\"").arg(campo);
    } else {
        QStringList partes;
        for (int i = 1; i <= kLargoFinal; ++i)
            partes << QStringLiteral("substr(%1, -%2, 1)").arg(campo, QString::number(i));
        final = partes.join(QStringLiteral(" || "));
    }
    if (h.size() >= 64) // the columns are the program's own: a handful
        h.clear();
    h.insert(campo, final);
    return final;
}

QString TerminaEnBusqueda(db::Dialect d, const QString &campo, const QString &texto,
                          db::Params &params, const QString &nombre)
{
    const QList<uint> cp = texto.toUcs4();
    if (d == db::Dialect::PostgreSQL || cp.size() <= kLargoFinal)
        return empiezaPor(FinalBusqueda(d, campo), alReves(cp), params, nombre);
    // Longer than the index keeps: the index finds its last characters, the rest is compared.
    const QString todo = nombre + QStringLiteral("_t");
    params.append({todo, texto});
    return QStringLiteral("(%1 AND substr(%2, -%3) = :%4)")
        .arg(empiezaPor(FinalBusqueda(d, campo), alReves(cp.last(kLargoFinal)), params, nombre),
             campo, QString::number(cp.size()), todo);
}

QString IgualBusqueda(db::Dialect d, const QString &expr, const QString &texto, db::Params &params,
                      const QString &nombre)
{
    params.append({nombre, TextoBusqueda(texto)});
    return porCodigo(d, ColumnaBusqueda(expr)) + QStringLiteral(" = :") + nombre;
}

void CreaIndicesBusqueda(db::Database &base)
{
    struct Indice
    {
        const char *tabla, *campo;
    };
    const db::Dialect d = base.dialect();
    const QString esquema = base.schemaName();
    // Index names go with the schema in SQLite, the table's in PostgreSQL; PostgreSQL compares
    // the folded texts by code point, as the searches' ranges do. `delante` are the plain
    // columns before the folded one.
    auto crea = [&](const Indice &i, const char *sufijo, const QString &delante,
                    const QString &sqlite, const QString &postgres) {
        const QString tabla = QString::fromLatin1(i.tabla);
        const QString nombre =
            tabla + QLatin1Char('_') + QString::fromLatin1(i.campo) + QLatin1String(sufijo);
        base.exec(d == db::Dialect::SQLite
                      ? QStringLiteral("CREATE INDEX IF NOT EXISTS %1.%2 ON %3 (%4%5)")
                            .arg(esquema, nombre, tabla, delante, sqlite)
                      : QStringLiteral("CREATE INDEX IF NOT EXISTS %2 ON %1.%3 (%4(%5) COLLATE "
                                       "\"C\")")
                            .arg(esquema, nombre, tabla, delante, postgres));
    };
    static const Indice indices[] = {
        {"Siniestr", "SinCia"}, {"Siniestr", "MatRef"}, {"Poliza", "Poliza"}};
    for (const Indice &i : indices) {
        const QString columna = ColumnaBusqueda(QString::fromLatin1(i.campo));
        crea(i, "Bus", QString(), columna, columna);
    }
    // The plate or reference the policy list searches by its start in upper case, and the
    // policy's number the search pickers and the receipt list search so.
    static const Indice mayusculas[] = {{"Patrimo", "MatRef"}, {"Poliza", "Poliza"}};
    for (const Indice &i : mayusculas) {
        const QString mayus = QStringLiteral("UPPER(%1)").arg(QString::fromLatin1(i.campo));
        crea(i, "May", QString(), mayus, mayus);
    }
    // The numbers the import's checks find by their end, within the insurer.
    static const Indice finales[] = {{"Poliza", "Poliza"}, {"Recibo", "RecCia"}};
    for (const Indice &i : finales) {
        const QString campo = QString::fromLatin1(i.campo);
        crea(i, "Fin", QStringLiteral("Compania, "), FinalBusqueda(d, campo),
             QStringLiteral("reverse(%1)").arg(campo));
    }
}

QString LikePalabras(db::Dialect d, const QString &expr, const QString &patron,
                     const QString &nombre, db::Params &params)
{
    if (d == db::Dialect::SQLite) {
        params.append({nombre, SinCaracteresNulos(patron)});
        return db::sql::like(expr, nombre);
    }
    // An escape string, read the same whatever the server's standard_conforming_strings: its
    // quotes doubled and its backslashes as well. (A dollar-quoted one would not do: the
    // driver takes a colon in it for a parameter.)
    QString s = SinCaracteresNulos(patron);
    s.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('\''), QStringLiteral("''"));
    return expr + QStringLiteral(" LIKE E'") + s + QStringLiteral("' ESCAPE '!'");
}

QString CondicionPalabrasColumna(db::Dialect d, const QString &campo, const QStringList &todos,
                                 const QString &prefijo, db::Params &params)
{
    // A text repeated, or inside another of the search, finds no row the other does not.
    QStringList distintos;
    QSet<QString> vistos;
    for (const QString &t : todos)
        if (!t.isEmpty() && !vistos.contains(t)) {
            vistos.insert(t);
            distintos << t;
        }
    CompruebaPalabras(distintos);
    QStringList textos;
    for (const QString &t : distintos)
        if (std::none_of(distintos.begin(), distintos.end(), [&](const QString &o) {
                return o.size() > t.size() && o.contains(t);
            }))
            textos << t;
    const QString expr = ColumnaPalabras(d, campo);
    QStringList partes{campo + QStringLiteral(" IS NOT NULL")};
    for (int i = 0; i < textos.size(); ++i)
        partes << LikePalabras(d, expr, db::sql::likeContains(textos[i]),
                               prefijo + QString::number(i), params);
    return partes.join(QStringLiteral(" AND "));
}

const QList<TablaPalabras> &TablasPalabras()
{
    // The columns the lists and pickers search for words, or by a start no ordinary index
    // serves (the client's and collaborator's phone numbers and tax number, the object's
    // plate or reference inside its word search).
    static const QList<TablaPalabras> tablas{
        {QStringLiteral("Cliente"),
         QStringLiteral("Codigo"),
         {QStringLiteral("Cliente"), QStringLiteral("Marca"), QStringLiteral("Persona"),
          QStringLiteral("Direccion"), QStringLiteral("Nif"), QStringLiteral("Telefono1"),
          QStringLiteral("Telefono2"), QStringLiteral("Fax"), QStringLiteral("Movil"),
          QStringLiteral("Email")}},
        {QStringLiteral("Patrimo"),
         QStringLiteral("IDPatrimonio"),
         {QStringLiteral("Patrimonio"), QStringLiteral("Descripcion"), QStringLiteral("Direccion"),
          QStringLiteral("MatRef")}},
        {QStringLiteral("Subagent"),
         QStringLiteral("Codigo"),
         {QStringLiteral("Subagente"), QStringLiteral("Marca"), QStringLiteral("Persona"),
          QStringLiteral("Direccion"), QStringLiteral("Nif"), QStringLiteral("Telefono"),
          QStringLiteral("Fax"), QStringLiteral("Movil"), QStringLiteral("Email")}},
        {QStringLiteral("Siniestr"),
         QStringLiteral("Codigo"),
         {QStringLiteral("Riesgo"), QStringLiteral("Direccion")}},
        {QStringLiteral("Entidad"), QStringLiteral("Entidad"), {QStringLiteral("Nombre")}}};
    return tablas;
}

namespace {

const QLatin1String kSufijoIndice("_Pal");

QString indicePalabras(const TablaPalabras &t)
{
    return t.tabla + kSufijoIndice;
}

const TablaPalabras *tablaPalabras(const QString &tabla)
{
    for (const TablaPalabras &t : TablasPalabras())
        if (t.tabla.compare(tabla, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// The texts of a search the index can find: those of three characters or more (no trigram
// holds a shorter one, which is left to the search's own condition).
QStringList textosIndice(const PalabrasEnColumna &b)
{
    QStringList t;
    for (const QString &x : b.textos)
        if (x.toUcs4().size() >= 3 && !t.contains(x))
            t << x;
    return t;
}

// Whether every row holding all of `mas` holds all of `menos` as well: each text of `menos`
// inside one of `mas` (the whole text typed holds each of its words).
bool implica(const QStringList &mas, const QStringList &menos)
{
    return std::all_of(menos.begin(), menos.end(), [&](const QString &m) {
        return std::any_of(mas.begin(), mas.end(), [&](const QString &x) { return x.contains(m); });
    });
}

QString frase(const QString &texto)
{
    QString f = SinCaracteresNulos(texto);
    f.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + f + QLatin1Char('"');
}

} // namespace

namespace {

// Whether a text of a term is too common to narrow its rows, over the term's columns of the
// table (all of them when campos is empty).
using TextoComun =
    std::function<bool(const TablaPalabras &t, const QStringList &campos, const QString &texto)>;

QString acotaPalabras(db::Dialect d, const QString &tablaMas,
                      const QList<PalabrasEnColumna> &busquedas, db::Params &params,
                      const QString &nombre, const TextoComun &comun)
{
    if (d != db::Dialect::SQLite || busquedas.isEmpty())
        return {};
    // A row the index finds: one holding every text of `textos` in its `campos`, together.
    struct Termino
    {
        QStringList campos, textos;
    };
    // By alias, in the order first seen: its table and its searches' terms.
    struct PorAlias
    {
        QString alias;
        const TablaPalabras *tabla;
        QList<Termino> terminos;
    };
    QList<PorAlias> alias;
    for (const PalabrasEnColumna &b : busquedas) {
        const qsizetype punto = b.columna.indexOf(QLatin1Char('.'));
        const QString a = punto < 0 ? QString() : b.columna.left(punto);
        const QString campo = b.columna.mid(punto + 1);
        QString tabla;
        if (a.isEmpty() || a == QLatin1String("mas"))
            tabla = tablaMas;
        else if (a == QLatin1String("pat"))
            tabla = QStringLiteral("Patrimo");
        else if (a == QLatin1String("cli") || a == QLatin1String("prt"))
            tabla = QStringLiteral("Cliente");
        const TablaPalabras *t = tablaPalabras(tabla);
        if (!t)
            return {};
        const auto c = std::find_if(t->campos.begin(), t->campos.end(), [&](const QString &x) {
            return x.compare(campo, Qt::CaseInsensitive) == 0;
        });
        if (c == t->campos.end())
            return {};
        // A search the index cannot narrow reads every row: so does the whole disjunction.
        const QStringList textos = textosIndice(b);
        if (textos.isEmpty() || textos.size() > kMaxPalabras)
            return {};
        auto it = std::find_if(alias.begin(), alias.end(),
                               [&](const PorAlias &p) { return p.alias == a; });
        if (it == alias.end())
            it = alias.insert(alias.end(), PorAlias{a, t, {}});
        // The searches for the same texts make one term over their columns together (every
        // word in one column, or in another, is found as every word in either).
        auto mismo = std::find_if(it->terminos.begin(), it->terminos.end(),
                                  [&](const Termino &x) { return x.textos == textos; });
        if (mismo == it->terminos.end())
            it->terminos.append({{*c}, textos});
        else if (!mismo->campos.contains(*c))
            mismo->campos << *c;
    }
    QStringList partes;
    for (int i = 0; i < alias.size(); ++i) {
        PorAlias &p = alias[i];
        // A term over several columns looks in all of the table's: read with a filter by
        // column, the index reads the positions of every row a common trigram is in (three
        // times as long, for a few rows fewer).
        for (Termino &t : p.terminos)
            if (t.campos.size() > 1)
                t.campos = p.tabla->campos;
        // A term whose texts hold another's, over columns the other covers, finds no row the
        // other does not (the whole text typed at a number's start, beside its words in the
        // same columns): the other alone serves both.
        auto cubre = [](const Termino &k, const Termino &j) {
            return implica(j.textos, k.textos) &&
                   std::all_of(j.campos.begin(), j.campos.end(),
                               [&](const QString &c) { return k.campos.contains(c); });
        };
        QStringList terminos;
        for (int j = 0; j < p.terminos.size(); ++j) {
            bool cubierto = false;
            for (int k = 0; k < p.terminos.size() && !cubierto; ++k)
                cubierto = k != j && cubre(p.terminos[k], p.terminos[j]) &&
                           (!cubre(p.terminos[j], p.terminos[k]) || k < j);
            if (cubierto)
                continue;
            // A text found in most rows ("CALLE" beside a number) narrows nothing, and reading
            // it costs the index the positions of every row it is in (its trigrams, each in
            // every row, are a phrase): the term looks for its rarer texts only, and the
            // statement's own condition checks the rest on the rows they give. A term whose
            // every text is common is kept whole (together they may still be rare), so a term
            // of one text is not counted; nor is a term another covers, which is not read.
            QStringList textos = p.terminos[j].textos;
            if (comun && textos.size() > 1) {
                QStringList raros;
                for (const QString &x : textos)
                    if (!comun(*p.tabla,
                               p.terminos[j].campos.size() == 1 ? p.terminos[j].campos
                                                                : QStringList(),
                               x))
                        raros << x;
                if (!raros.isEmpty())
                    textos = raros;
            }
            QStringList frases;
            for (const QString &t : textos)
                frases << frase(t);
            const QString todas = frases.join(QStringLiteral(" AND "));
            terminos
                << (p.terminos[j].campos.size() == 1
                        ? QStringLiteral("{%1} : (%2)").arg(p.terminos[j].campos.first(), todas)
                        : QLatin1Char('(') + todas + QLatin1Char(')'));
        }
        const QString param =
            alias.size() == 1 ? nombre : nombre + QString::number(i);
        params.append({param, terminos.join(QStringLiteral(" OR "))});
        const QString clave =
            p.alias.isEmpty() ? p.tabla->clave : p.alias + QLatin1Char('.') + p.tabla->clave;
        partes << QStringLiteral("%1 IN (SELECT rowid FROM %2 WHERE %2 MATCH :%3)")
                      .arg(clave, indicePalabras(*p.tabla), param);
    }
    return partes.size() == 1
               ? partes.first()
               : QLatin1Char('(') + partes.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

} // namespace

QString AcotaPalabras(db::Dialect d, const QString &tablaMas,
                      const QList<PalabrasEnColumna> &busquedas, db::Params &params,
                      const QString &nombre)
{
    return acotaPalabras(d, tablaMas, busquedas, params, nombre, {});
}

QString AcotaPalabras(db::Database &base, const QString &tablaMas,
                      const QList<PalabrasEnColumna> &busquedas, db::Params &params,
                      const QString &nombre, int limite)
{
    const qsizetype antes = params.size();
    // Each text's rows counted up to the limit, once a search (a few milliseconds even for a
    // text in every row: the count stops at the limit).
    QHash<QString, bool> comunes;
    QHash<const TablaPalabras *, bool> alDia;
    const QString acota = acotaPalabras(
        base.dialect(), tablaMas, busquedas, params, nombre,
        [&](const TablaPalabras &t, const QStringList &campos, const QString &texto) {
            const QString fts = indicePalabras(t);
            const QString termino =
                (campos.isEmpty() ? QString()
                                  : QLatin1Char('{') + campos.join(QLatin1Char(' ')) +
                                        QStringLiteral("} : ")) +
                frase(texto);
            const QString clave = fts + QLatin1Char(' ') + termino;
            if (const auto it = comunes.constFind(clave); it != comunes.constEnd())
                return *it;
            bool es = false;
            if (!alDia.contains(&t))
                alDia.insert(&t, ftsAlDia(base, t));
            if (alDia.value(&t))
                es = base.scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM ") + fts +
                                     QStringLiteral(" WHERE ") + fts +
                                     QStringLiteral(" MATCH :t LIMIT ") +
                                     QString::number(limite + 1) +
                                     QStringLiteral(") tramonta_n"),
                                 {{QStringLiteral("t"), termino}})
                         .toLongLong() > limite;
            comunes.insert(clave, es);
            return es;
        });
    static const QRegularExpression indice(
        QStringLiteral("SELECT rowid FROM (\\w+) WHERE \\1 MATCH :(\\w+)"));
    for (auto it = indice.globalMatch(acota); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // An index missing or out of step with its table answers by the plain condition (it
        // is made again at the next start or regeneration).
        const TablaPalabras *t = tablaPalabras(m.captured(1).chopped(kSufijoIndice.size()));
        if (t && !alDia.contains(t))
            alDia.insert(t, ftsAlDia(base, *t));
        if (!t || !alDia.value(t)) {
            params.resize(antes);
            return {};
        }
        db::Params p;
        for (qsizetype i = antes; i < params.size(); ++i)
            if (params[i].first == m.captured(2))
                p.append(params[i]);
        const qlonglong halladas =
            base.scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM %1 WHERE %1 MATCH "
                                       ":%2 LIMIT %3) tramonta_n")
                            .arg(m.captured(1), m.captured(2), QString::number(limite + 1)),
                        p)
                .toLongLong();
        if (halladas > limite) {
            params.resize(antes);
            return {};
        }
    }
    return acota;
}

namespace {

const char *const kAvisoTrigramas =
    "La base de datos no tiene la extensión pg_trgm y este usuario no puede crearla, así que "
    "las búsquedas por palabras de las listas funcionan sin índice (más despacio con muchos "
    "datos). El administrador de la base de datos debe ejecutar en ella:\n\n"
    "CREATE EXTENSION pg_trgm;\n\n"
    "Después, Regenerar índices crea los índices de búsqueda por palabras.";

// A statement that may be refused without spoiling the transaction it runs in.
bool intenta(db::Database &base, const QString &sql)
{
    const bool transaccion = base.inTransaction();
    if (transaccion)
        base.execUnguarded(QStringLiteral("SAVEPOINT tramonta_palabras"));
    try {
        base.execUnguarded(sql);
    } catch (const db::Error &) {
        if (transaccion) {
            base.execUnguarded(QStringLiteral("ROLLBACK TO SAVEPOINT tramonta_palabras"));
            base.execUnguarded(QStringLiteral("RELEASE SAVEPOINT tramonta_palabras"));
        }
        return false;
    }
    if (transaccion)
        base.execUnguarded(QStringLiteral("RELEASE SAVEPOINT tramonta_palabras"));
    return true;
}

QString esquemaTrigramas(db::Database &base)
{
    return base
        .scalar(QStringLiteral("SELECT n.nspname FROM pg_extension e JOIN pg_namespace n ON "
                               "n.oid = e.extnamespace WHERE e.extname = 'pg_trgm'"))
        .toString();
}

QString creaIndicesTrigramas(db::Database &base, const std::function<void(const QString &)> &avance)
{
    creaFuncionPalabras(base);
    QString extension = esquemaTrigramas(base);
    // In the public schema where there is one, so that it outlives any schema of the data.
    for (const QString &sql :
         {QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm SCHEMA public"),
          QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm")}) {
        if (!extension.isEmpty())
            break;
        intenta(base, sql);
        // Another program may have created it at the same moment.
        extension = esquemaTrigramas(base);
    }
    if (extension.isEmpty())
        return QString::fromUtf8(kAvisoTrigramas);
    const QString esquema = base.schemaName();
    QSet<QString> hechos;
    for (const auto &f :
         base.select(QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = :s"),
                     {{QStringLiteral("s"), esquema.toLower()}})
             .rows)
        hechos.insert(f[0].toString());
    QSet<QString> tablas;
    for (const auto &f :
         base.select(QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = :s"),
                     {{QStringLiteral("s"), esquema.toLower()}})
             .rows)
        tablas.insert(f[0].toString());
    for (const TablaPalabras &t : TablasPalabras()) {
        if (!tablas.contains(t.tabla.toLower()))
            continue;
        bool avisado = false;
        // An index per column: the planner costs each for what it holds (one over every
        // column, read for one of them, was costed as the whole and lost to walking the list's
        // order, four times as long).
        for (const QString &campo : t.campos) {
            const QString nombre = t.tabla + QLatin1Char('_') + campo + QStringLiteral("_Tri");
            if (hechos.contains(nombre.toLower()))
                continue;
            if (avance && !avisado)
                avance(t.tabla);
            avisado = true;
            base.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2.%3 USING gin ((%4) "
                                     "%5.gin_trgm_ops)")
                          .arg(nombre, esquema, t.tabla,
                               ColumnaPalabras(db::Dialect::PostgreSQL, campo), extension));
        }
    }
    return {};
}

// The FTS5 table of a table's words and its triggers: name -> statement as SQLite keeps it
// (without the schema); %S stands for the schema.
QList<QPair<QString, QString>> objetosFts(const TablaPalabras &t)
{
    const QString fts = indicePalabras(t);
    QStringList plegados, cambiados;
    for (const QString &c : t.campos) {
        plegados << ColumnaBusqueda(QStringLiteral("NEW.") + c);
        cambiados << QStringLiteral("OLD.%1 IS NOT NEW.%1").arg(c);
    }
    const QString columnas = t.campos.join(QStringLiteral(", "));
    const QString inserta = QStringLiteral("INSERT INTO %1 (rowid, %2) VALUES (NEW.%3, %4);")
                                .arg(fts, columnas, t.clave, plegados.join(QStringLiteral(", ")));
    const QString borra = QStringLiteral("DELETE FROM %1 WHERE rowid = OLD.%2;").arg(fts, t.clave);
    return {{fts, QStringLiteral("CREATE VIRTUAL TABLE %S%1 USING fts5(%2, tokenize = 'trigram', "
                                 "columnsize = 0)")
                      .arg(fts, columnas)},
            {fts + QStringLiteral("_i"),
             QStringLiteral("CREATE TRIGGER %S%1_i AFTER INSERT ON %2 BEGIN %3 END")
                 .arg(fts, t.tabla, inserta)},
            {fts + QStringLiteral("_u"),
             QStringLiteral("CREATE TRIGGER %S%1_u AFTER UPDATE OF %2, %3 ON %4 WHEN OLD.%2 IS NOT "
                            "NEW.%2 OR %5 BEGIN %6 %7 END")
                 .arg(fts, t.clave, columnas, t.tabla, cambiados.join(QStringLiteral(" OR ")),
                      borra, inserta)},
            {fts + QStringLiteral("_d"),
             QStringLiteral("CREATE TRIGGER %S%1_d AFTER DELETE ON %2 BEGIN %3 END")
                 .arg(fts, t.tabla, borra)}};
}

// Whether a table's FTS5 table and triggers are there as objetosFts makes them: missing, made
// for other columns or another fold, or its triggers lost (a table rebuilt by an older version
// dropped them, and rows written since are not in it), the index is not to be read.
bool ftsAlDia(db::Database &base, const TablaPalabras &t)
{
    const QString esquema = base.schemaName();
    const auto objetos = objetosFts(t);
    QStringList nombres;
    db::Params p;
    for (int i = 0; i < objetos.size(); ++i) {
        nombres << QStringLiteral(":n") + QString::number(i);
        p.append({QStringLiteral("n") + QString::number(i), objetos[i].first});
    }
    QHash<QString, QString> guardados;
    for (const auto &f : base.select(QStringLiteral("SELECT name, sql FROM %1.sqlite_master WHERE "
                                                    "name IN (%2)")
                                         .arg(esquema, nombres.join(QStringLiteral(", "))),
                                     p)
                             .rows)
        guardados.insert(f[0].toString().toLower(),
                         f[1].toString().replace(esquema + QLatin1Char('.'), QString()));
    return std::all_of(objetos.begin(), objetos.end(), [&](const auto &o) {
        return guardados.value(o.first.toLower()) ==
               QString(o.second).replace(QStringLiteral("%S"), QString());
    });
}

// Makes a table's index again and fills it from the table.
void rehaceFts(db::Database &base, const TablaPalabras &t)
{
    const QString esquema = base.schemaName();
    const QString fts = indicePalabras(t);
    const auto objetos = objetosFts(t);
    for (int i = objetos.size() - 1; i >= 1; --i)
        base.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1.%2").arg(esquema, objetos[i].first));
    base.exec(QStringLiteral("DROP TABLE IF EXISTS %1.%2").arg(esquema, fts));
    base.exec(QString(objetos[0].second).replace(QStringLiteral("%S"), esquema + QLatin1Char('.')));
    QStringList viejos;
    for (const QString &c : t.campos)
        viejos << ColumnaBusqueda(c);
    base.exec(QStringLiteral("INSERT INTO %1.%2 (rowid, %3) SELECT %4, %5 FROM %1.%6")
                  .arg(esquema, fts, t.campos.join(QStringLiteral(", ")), t.clave,
                       viejos.join(QStringLiteral(", ")), t.tabla));
    for (int i = 1; i < objetos.size(); ++i)
        base.exec(
            QString(objetos[i].second).replace(QStringLiteral("%S"), esquema + QLatin1Char('.')));
}

bool existeTabla(db::Database &base, const QString &tabla)
{
    return base.scalar(QStringLiteral("SELECT COUNT(*) FROM %1.sqlite_master WHERE type = "
                                      "'table' AND name = :t COLLATE NOCASE")
                           .arg(base.schemaName()),
                       {{QStringLiteral("t"), tabla}})
               .toInt() > 0;
}

void creaIndicesFts(db::Database &base, const std::function<void(const QString &)> &avance)
{
    for (const TablaPalabras &t : TablasPalabras()) {
        if (!existeTabla(base, t.tabla) || ftsAlDia(base, t))
            continue;
        if (avance)
            avance(t.tabla);
        rehaceFts(base, t);
    }
}

} // namespace

void RehaceIndicePalabras(db::Database &base, const QString &tabla, const QString &campo)
{
    const TablaPalabras *t = tablaPalabras(tabla);
    if (base.dialect() != db::Dialect::SQLite || !t || !t->campos.contains(campo, Qt::CaseInsensitive) ||
        !existeTabla(base, t->tabla))
        return;
    rehaceFts(base, *t);
}

QString CreaIndicesPalabras(db::Database &base,
                            const std::function<void(const QString &tabla)> &avance)
{
    if (base.dialect() == db::Dialect::PostgreSQL)
        return creaIndicesTrigramas(base, avance);
    creaIndicesFts(base, avance);
    return {};
}

QStringList IndicesPalabrasDesfasados(db::Database &base)
{
    QStringList tablas;
    if (base.dialect() != db::Dialect::SQLite)
        return tablas;
    for (const TablaPalabras &t : TablasPalabras())
        if (existeTabla(base, t.tabla) && !ftsAlDia(base, t))
            tablas << t.tabla;
    return tablas;
}

bool QuitaDisparadoresSinIndice(db::Database &base, const QString &tabla)
{
    if (base.dialect() != db::Dialect::SQLite)
        return false;
    const QString esquema = base.schemaName();
    const qsizetype punto = tabla.lastIndexOf(QLatin1Char('.'));
    if (punto >= 0 && tabla.left(punto).compare(esquema, Qt::CaseInsensitive) != 0)
        return false;
    const QString nombre = tabla.mid(punto + 1);
    const auto &tablas = TablasPalabras();
    const auto t = std::find_if(tablas.begin(), tablas.end(), [&](const TablaPalabras &x) {
        return indicePalabras(x).compare(nombre, Qt::CaseInsensitive) == 0;
    });
    if (t == tablas.end() || existeTabla(base, nombre))
        return false;
    // Without them the index is out of step with its table: the searches answer by their
    // plain condition until it is made again.
    const auto objetos = objetosFts(*t);
    for (qsizetype i = 1; i < objetos.size(); ++i)
        base.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1.%2").arg(esquema, objetos[i].first));
    AnotaLog(QStringLiteral("Falta la tabla del índice de búsqueda por palabras de ") + t->tabla +
             QStringLiteral(": las búsquedas no lo usan hasta que se rehaga."));
    return true;
}

void VigilaIndicesPalabras()
{
    db::Database::setMissingTableRepair(&QuitaDisparadoresSinIndice);
}
