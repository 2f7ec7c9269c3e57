#include "ui/ConsultaInforme.h"

#include "platform/db/Database.h"
#include "platform/db/DatasetImpl.h"
#include "platform/db/Dialect.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace {

bool letra(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool alfanum(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The end of a quoted text or name starting at i (its quote character), past the closing
// quote; a doubled quote stays inside.
qsizetype trasComillas(const QString &s, qsizetype i)
{
    const QChar q = s[i];
    for (++i; i < s.size(); ++i)
        if (s[i] == q) {
            if (i + 1 < s.size() && s[i + 1] == q)
                ++i;
            else
                return i + 1;
        }
    return s.size();
}

// A word of a statement outside quotes and outside parentheses.
struct Palabra
{
    qsizetype pos, fin;
    QString mayus;
};

QList<Palabra> palabrasNivel0(const QString &s)
{
    QList<Palabra> r;
    int nivel = 0;
    for (qsizetype i = 0; i < s.size();) {
        const QChar c = s[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            i = trasComillas(s, i);
        } else if (c == QLatin1Char('(')) {
            ++nivel, ++i;
        } else if (c == QLatin1Char(')')) {
            --nivel, ++i;
        } else if (letra(c) && (i == 0 || !alfanum(s[i - 1]))) {
            qsizetype f = i;
            while (f < s.size() && alfanum(s[f]))
                ++f;
            if (nivel == 0)
                r.append({i, f, s.mid(i, f - i).toUpper()});
            i = f;
        } else {
            ++i;
        }
    }
    return r;
}

// The text split at its top-level commas, each part trimmed.
QStringList partesNivel0(const QString &s)
{
    QStringList r;
    int nivel = 0;
    qsizetype desde = 0;
    for (qsizetype i = 0; i < s.size();) {
        const QChar c = s[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            i = trasComillas(s, i);
            continue;
        }
        if (c == QLatin1Char('('))
            ++nivel;
        else if (c == QLatin1Char(')'))
            --nivel;
        else if (c == QLatin1Char(',') && nivel == 0) {
            r << s.mid(desde, i - desde).trimmed();
            desde = i + 1;
        }
        ++i;
    }
    r << s.mid(desde).trimmed();
    return r;
}

// The select list's plain columns: name (lower case) to the expression that gives it
// ("p.Compania as IDCompania", "p.Poliza"). A column of another shape is left out.
QHash<QString, QString> columnasSelect(const QString &lista)
{
    static const QRegularExpression conAlias(
        QStringLiteral("^([A-Za-z_]\\w*\\.[A-Za-z_]\\w*)\\s+(?:AS\\s+)?([A-Za-z_]\\w*)$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression simple(
        QStringLiteral("^(?:[A-Za-z_]\\w*\\.)?([A-Za-z_]\\w*)$"));
    QHash<QString, QString> r;
    QSet<QString> repetidas;
    auto pon = [&](const QString &nombre, const QString &expr) {
        const QString k = nombre.toLower();
        if (r.contains(k))
            repetidas.insert(k);
        r.insert(k, expr);
    };
    for (const QString &c : partesNivel0(lista)) {
        if (const auto m = conAlias.match(c); m.hasMatch())
            pon(m.captured(2), m.captured(1));
        else if (const auto s = simple.match(c); s.hasMatch())
            pon(s.captured(1), c);
    }
    // A name given twice is nobody's.
    for (const QString &k : repetidas)
        r.remove(k);
    return r;
}

// The words an order term may use besides the result's columns and functions.
bool palabraSql(const QString &mayus)
{
    static const QSet<QString> k = {
        QStringLiteral("CASE"),    QStringLiteral("WHEN"),      QStringLiteral("THEN"),
        QStringLiteral("ELSE"),    QStringLiteral("END"),       QStringLiteral("AND"),
        QStringLiteral("OR"),      QStringLiteral("NOT"),       QStringLiteral("NULL"),
        QStringLiteral("IS"),      QStringLiteral("IN"),        QStringLiteral("AS"),
        QStringLiteral("LIKE"),    QStringLiteral("BETWEEN"),   QStringLiteral("TRUE"),
        QStringLiteral("FALSE"),   QStringLiteral("COLLATE"),   QStringLiteral("NOCASE"),
        QStringLiteral("ESCAPE"),  QStringLiteral("PRECISION"), QStringLiteral("DATE"),
        QStringLiteral("INTERVAL")};
    return k.contains(mayus);
}

// The term over the tables' columns: each result column named in it replaced by its
// expression. Nothing when it names anything else.
std::optional<QString> sobreTablas(const QString &termino, const QHash<QString, QString> &columnas)
{
    QString r;
    QString anterior; // the previous word, upper case
    for (qsizetype i = 0; i < termino.size();) {
        const QChar c = termino[i];
        if (c == QLatin1Char('\'')) {
            const qsizetype f = trasComillas(termino, i);
            r += termino.mid(i, f - i);
            i = f;
            anterior.clear();
            continue;
        }
        if (c == QLatin1Char('"'))
            return std::nullopt; // a quoted name: not written here
        if (c.isDigit()) {
            qsizetype f = i;
            while (f < termino.size() && (alfanum(termino[f]) || termino[f] == QLatin1Char('.')))
                ++f;
            r += termino.mid(i, f - i);
            i = f;
            continue;
        }
        if (!letra(c)) {
            r += c;
            ++i;
            continue;
        }
        qsizetype f = i;
        while (f < termino.size() && alfanum(termino[f]))
            ++f;
        const QString palabra = termino.mid(i, f - i), mayus = palabra.toUpper();
        qsizetype sig = f;
        while (sig < termino.size() && termino[sig].isSpace())
            ++sig;
        const bool funcion = sig < termino.size() && termino[sig] == QLatin1Char('(');
        const bool calificada =
            (sig < termino.size() && termino[sig] == QLatin1Char('.')) ||
            (i > 0 && termino[i - 1] == QLatin1Char('.'));
        if (calificada)
            return std::nullopt; // the result's columns are named alone
        if (funcion || anterior == QLatin1String("AS") || palabraSql(mayus)) {
            r += palabra; // a function, a type, a word of the language
        } else if (const auto e = columnas.constFind(palabra.toLower()); e != columnas.cend()) {
            r += QStringLiteral("(%1)").arg(*e);
        } else {
            return std::nullopt;
        }
        anterior = mayus;
        i = f;
    }
    return r;
}

// Whether the text reads the table under this alias ("alias.").
bool leeAlias(const QString &texto, const QString &alias)
{
    const QRegularExpression re(QStringLiteral("(?<![\\w.])%1\\s*\\.")
                                    .arg(QRegularExpression::escape(alias)),
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(texto).hasMatch();
}

// A table joined in a statement's FROM.
struct Union
{
    QString texto, alias, on;
    bool izquierda = false; // a LEFT JOIN: it keeps every row of what it hangs from
};

// The FROM's first table and its joins, in their order; false when it is of another shape.
bool unionesDe(const QString &from, QString *base, QList<Union> *uniones)
{
    static const QRegularExpression unionRe(
        QStringLiteral("\\b(?:(LEFT)\\s+(?:OUTER\\s+)?|INNER\\s+|CROSS\\s+)?JOIN\\b"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tablaRe(
        QStringLiteral("^([A-Za-z_]\\w*)(?:\\s+(?:AS\\s+)?(?!ON\\b)([A-Za-z_]\\w*))?(?:\\s+ON\\s+(.*))?$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // Only the joins written at the top level.
    QList<QPair<qsizetype, QRegularExpressionMatch>> cortes;
    const QList<Palabra> palabras = palabrasNivel0(from);
    for (auto it = unionRe.globalMatch(from); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const bool nivel0 = std::any_of(palabras.begin(), palabras.end(), [&](const Palabra &p) {
            return p.pos == m.capturedStart(0);
        });
        if (nivel0)
            cortes.append({m.capturedStart(0), m});
    }
    *base = (cortes.isEmpty() ? from : from.left(cortes.first().first)).trimmed();
    if (base->contains(QLatin1Char(',')) || base->contains(QLatin1Char('(')))
        return false;
    for (const Palabra &p : palabras)
        if (p.mayus == QLatin1String("RIGHT") || p.mayus == QLatin1String("FULL") ||
            p.mayus == QLatin1String("NATURAL") || p.mayus == QLatin1String("USING"))
            return false;
    for (int i = 0; i < cortes.size(); ++i) {
        const QRegularExpressionMatch &m = cortes[i].second;
        const qsizetype fin = i + 1 < cortes.size() ? cortes[i + 1].first : from.size();
        Union u;
        u.texto = from.mid(m.capturedStart(0), fin - m.capturedStart(0)).trimmed();
        u.izquierda = !m.captured(1).isEmpty();
        const auto t = tablaRe.match(from.mid(m.capturedEnd(0), fin - m.capturedEnd(0)).trimmed());
        if (!t.hasMatch())
            return false;
        u.alias = t.captured(2).isEmpty() ? t.captured(1) : t.captured(2);
        u.on = t.captured(3);
        uniones->append(u);
    }
    return true;
}

} // namespace

std::optional<QString> InteriorPorClaves(const QString &cuerpo, const QString &claveSql,
                                         const QStringList &terminos)
{
    const QList<Palabra> palabras = palabrasNivel0(cuerpo);
    if (palabras.isEmpty() || palabras.first().mayus != QLatin1String("SELECT") || claveSql.isEmpty())
        return std::nullopt;
    qsizetype from = -1, where = -1;
    for (int i = 1; i < palabras.size(); ++i) {
        const QString &w = palabras[i].mayus;
        if (i == 1 && (w == QLatin1String("DISTINCT") || w == QLatin1String("ALL")))
            return std::nullopt;
        if (w == QLatin1String("GROUP") || w == QLatin1String("HAVING") ||
            w == QLatin1String("UNION") || w == QLatin1String("INTERSECT") ||
            w == QLatin1String("EXCEPT") || w == QLatin1String("ORDER") ||
            w == QLatin1String("LIMIT") || w == QLatin1String("WINDOW"))
            return std::nullopt;
        if (w == QLatin1String("FROM") && from < 0)
            from = i;
        else if (w == QLatin1String("WHERE") && from >= 0 && where < 0)
            where = i;
    }
    if (from < 0)
        return std::nullopt;
    const QHash<QString, QString> columnas = columnasSelect(
        cuerpo.mid(palabras[0].fin, palabras[from].pos - palabras[0].fin));
    const qsizetype finFrom = where < 0 ? cuerpo.size() : palabras[where].pos;
    const QString condiciones = where < 0 ? QString() : cuerpo.mid(palabras[where].pos);
    QString base;
    QList<Union> uniones;
    if (!unionesDe(cuerpo.mid(palabras[from].fin, finFrom - palabras[from].fin), &base, &uniones))
        return std::nullopt;

    QStringList select{claveSql + QStringLiteral(" AS tramonta_k")};
    QString leido = condiciones + QLatin1Char(' ') + claveSql;
    for (int i = 0; i < terminos.size(); ++i) {
        const std::optional<QString> t = sobreTablas(terminos[i], columnas);
        if (!t)
            return std::nullopt;
        select << QStringLiteral("(%1) AS tramonta_o%2").arg(*t, QString::number(i));
        leido += QLatin1Char(' ') + *t;
    }
    // The joins read, each with those its own condition reads, from the last back: a join
    // hangs only from those before it. A join that may drop rows is always kept.
    QList<bool> guarda(uniones.size(), false);
    for (qsizetype i = uniones.size() - 1; i >= 0; --i) {
        guarda[i] = !uniones[i].izquierda || leeAlias(leido, uniones[i].alias);
        if (guarda[i])
            leido += QLatin1Char(' ') + uniones[i].on;
    }
    QString texto = QStringLiteral("SELECT %1 FROM %2").arg(select.join(QStringLiteral(", ")), base);
    for (int i = 0; i < uniones.size(); ++i)
        if (guarda[i])
            texto += QLatin1Char(' ') + uniones[i].texto;
    if (!condiciones.isEmpty())
        texto += QLatin1Char(' ') + condiciones;
    return texto;
}

bool ConsultaInforme::claves(const QVector<QVariant> *from, bool forward, bool inclusive,
                             QString *texto, QString *orden, db::Params *params) const
{
    const db::Dialect dialecto = database()->dialect();
    // Each placeholder of the criteria bound where it stands.
    QHash<QString, QVariant> valores;
    for (const auto &[nombre, valor] : m_claves->valores)
        valores.insert(nombre.toLower(), valor);
    const QString &s = m_claves->interior;
    QString interior;
    for (qsizetype i = 0; i < s.size();) {
        if (s[i] == QLatin1Char('\'') || s[i] == QLatin1Char('"')) {
            const qsizetype f = trasComillas(s, i);
            interior += s.mid(i, f - i);
            i = f;
            continue;
        }
        if (s[i] == QLatin1Char(':') && i + 1 < s.size() && letra(s[i + 1])) {
            qsizetype f = i + 1;
            while (f < s.size() && alfanum(s[f]))
                ++f;
            if (const auto v = valores.constFind(s.mid(i, f - i).toLower()); v != valores.cend()) {
                const QString marca = QStringLiteral(":ki%1").arg(params->size());
                params->append({marca, db::toDbValue(dialecto, db::FieldType::Unknown, *v)});
                interior += marca;
                i = f;
                continue;
            }
        }
        interior += s[i++];
    }
    // The terms, then the key, as the statement orders them: ascending, blanks first.
    const bool nulosAbajo = dialecto == db::Dialect::SQLite;
    struct Columna
    {
        QString sql, resultado;
        bool nulosPrimero;
    };
    QList<Columna> columnas;
    for (const Claves::Termino &t : m_claves->orden) {
        QString sql = QStringLiteral("tramonta_i.") + t.interior;
        if (t.texto && dialecto == db::Dialect::SQLite)
            sql += QStringLiteral(" COLLATE NOCASE");
        columnas.append({sql, t.columna, t.nulosPrimero});
    }
    columnas.append({QStringLiteral("tramonta_i.tramonta_k"), m_claves->clave, nulosAbajo});
    QString t = QStringLiteral("SELECT tramonta_i.tramonta_k FROM (%1) tramonta_i").arg(interior);
    if (from) {
        std::vector<db::KeysetColumn> ks;
        for (int i = 0; i < columnas.size(); ++i) {
            const db::Field *f = FindField(columnas[i].resultado);
            const int c = columnIndex(columnas[i].resultado);
            if (!f || c < 0)
                return false;
            ks.push_back({columnas[i].sql, db::toDbValue(dialecto, f->DataType(), from->value(c)),
                          forward, forward == columnas[i].nulosPrimero});
        }
        t += QStringLiteral(" WHERE ") + db::keysetCondition(ks, inclusive, *params);
    }
    QStringList terminos;
    for (int i = 0; i < columnas.size(); ++i) {
        const bool nulosPrimero = forward == columnas[i].nulosPrimero;
        QString o = columnas[i].sql;
        if (!forward)
            o += QStringLiteral(" DESC");
        // Written only where it differs from the database's own.
        if (nulosPrimero != (nulosAbajo == forward))
            o += nulosPrimero ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
        terminos << o;
    }
    *texto = t;
    *orden = terminos.join(QStringLiteral(", "));
    return true;
}

db::ResultSet ConsultaInforme::fetchPage(const PageRequest &r)
{
    // A search by a condition, a skip by a count or every row at once: as the statement stands.
    if (!m_claves || !r.where.isEmpty() || r.offset > 0 || r.limit <= 0)
        return Query::fetchPage(r);
    // The page's keys, then their rows: the outer statement orders those alone.
    PageRequest pagina = r;
    pagina.from = nullptr;
    pagina.inclusive = false;
    QString texto, orden;
    if (!claves(r.from, r.forward, r.inclusive, &texto, &orden, &pagina.params))
        return Query::fetchPage(r);
    // PostgreSQL would join every row and then keep those of the page (a semi-join): its
    // keys as an array, worked out once, are looked up by the key's index.
    const db::Dialect dialecto = database()->dialect();
    pagina.where = QString::fromLatin1(dialecto == db::Dialect::PostgreSQL
                                           ? "%1 = ANY (ARRAY(%2 ORDER BY %3 LIMIT %4))"
                                           : "%1 IN (%2 ORDER BY %3 LIMIT %4)")
                       .arg(db::sql::identifier(dialecto, m_claves->clave), texto, orden,
                            QString::number(r.limit));
    return Query::fetchPage(pagina);
}

qint64 ConsultaInforme::countRows(const QVector<QVariant> *before)
{
    if (!m_claves || (!before && m_claves->cuentaEnSentencia))
        return Query::countRows(before);
    db::Params params;
    QString texto, orden;
    if (!claves(before, false, false, &texto, &orden, &params))
        return Query::countRows(before);
    return database()->scalar(QStringLiteral("SELECT COUNT(*) FROM (%1) tramonta_n").arg(texto), params)
        .toLongLong();
}
