/*
 * Decides whether the policies and receipts of an insurer's file are already in the books, and
 * notes in tblCadenixInforme what is not imported or deserves a warning. Numbers are matched in
 * two steps: FilasMismoNumeroCadenix narrows the rows through ranges of an index, and
 * MismoNumeroCadenix then decides on the whole number. On PostgreSQL, Anticipa can answer a batch
 * of coming records with a few queries; buscaPoliza and hayRecibo use those answers first and read
 * the books for the rest. ReciboGrabadoCadenix and PolizaGrabadaCadenix read the books again,
 * under a lock on PostgreSQL, for use inside the transaction that writes.
 */
#include "import/CadenixComprobarRegistro.h"

#include "core/Busqueda.h"
#include "import/CadenixTablas.h"
#include "platform/db/Catalog.h"
#include "platform/db/Database.h"
#include "platform/db/GroupedWrite.h"

#include <QSet>
#include <algorithm>
#include <array>

// "000123" gives "123" and "000" gives an empty text, which the callers take as no number at all.
QString SinCerosIzquierda(const QString &numero)
{
    qsizetype i = 0;
    while (i < numero.size() && numero.at(i) == QLatin1Char('0'))
        ++i;
    return numero.mid(i);
}

// base holds the office's books and tmp the report table. Both are kept as references and must
// outlive this object.
TCadenixComprobarRegistro::TCadenixComprobarRegistro(db::Database &base, db::Database &tmp)
    : m_base(base), m_tmp(tmp)
{
}

TCadenixComprobarRegistro::~TCadenixComprobarRegistro() = default;

std::optional<int> TCadenixComprobarRegistro::codigoCompania(const QString &compania)
{
    // The insurer's code is a number; anything else names no insurer.
    bool ok = false;
    // " 0042 " gives 42; an empty text or "12A" gives none, which is not the same as insurer 0.
    const int codigo = compania.trimmed().toInt(&ok);
    return ok ? std::optional<int>(codigo) : std::nullopt;
}

namespace {

// Only the ASCII digits count, unlike QChar::isDigit, to agree with the bounds '1' and ':' that
// rangoFinal builds.
bool esDigito(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The range of the index on the end of the numbers through which the numbers ending with
// numero are found, without the ends that a digit 1 to 9 comes before: [desde, digitos) and
// [trasDigitos, hasta). None when it has no upper end.
struct RangoFinal
{
    // The index holds the number backwards, so a character added to desde is the one that stands
    // before the ending. For 123, with desde "321", digitos is "3211" and trasDigitos "321:". The
    // gap between them holds the numbers where a digit 1 to 9 comes before 123, such as 45123.
    QString desde, digitos, trasDigitos, hasta;
};

std::optional<RangoFinal> rangoFinal(const QString &numero)
{
    db::Params p;
    // Only the bounds n_d and n_h are wanted, so the text returned is dropped and "x" stands for a
    // column. The PostgreSQL form is asked for whatever the base is.
    TerminaEnBusqueda(db::Dialect::PostgreSQL, QStringLiteral("x"), numero, p, QStringLiteral("n"));
    std::optional<QString> desde, hasta;
    for (const auto &[nombre, valor] : p) {
        if (nombre == QLatin1String("n_d"))
            desde = valor.toString();
        else if (nombre == QLatin1String("n_h"))
            hasta = valor.toString();
    }
    if (!desde || !hasta)
        return std::nullopt;
    // ':' is the character right after '9', so it starts just beyond the endings preceded by a
    // digit.
    return RangoFinal{*desde, *desde + QLatin1Char('1'), *desde + QLatin1Char(':'), *hasta};
}

} // namespace

bool MismoNumeroCadenix(const QString &guardado, const QString &numero)
{
    // The stored number may have a prefix and zeros before the number looked for. With numero
    // "0123", n is "123": "X-00123" matches, because after stepping back over the zeros a '-' is
    // met, while "45123" and "40123" fail on the 5 and the 4.
    const QString n = SinCerosIzquierda(numero);
    // A number of only zeros would be the ending of any text, so it equals nothing.
    if (n.isEmpty() || !guardado.endsWith(n))
        return false;
    qsizetype i = guardado.size() - n.size();
    while (i > 0 && guardado.at(i - 1) == QLatin1Char('0'))
        --i;
    return i == 0 || !esDigito(guardado.at(i - 1));
}

db::ResultSet FilasMismoNumeroCadenix(db::Database &base, const QString &tabla,
                                      const QString &campo, int compania, const QString &numero,
                                      const QString &columnas, const QString &ademas,
                                      const db::Params &extra)
{
    // Each row returned has campo first, then columnas in their order, and last the number of the
    // range it came from; callers therefore read their own columns from position 1. columnas and
    // ademas are pieces of SQL, and the values that ademas needs come in extra.
    const QString n = SinCerosIzquierda(numero);
    if (n.isEmpty())
        return {};
    const db::Dialect d = base.dialect();
    // The values of extra share one list with the ones added here, so their names may not be :c or
    // any of the n_ names.
    db::Params p = extra;
    p.append({QStringLiteral(":c"), compania});
    // The two ranges of rangoFinal; on SQLite, a number longer than its index keeps is found
    // by the end the index keeps, compared beyond it.
    db::Params todo;
    // A trial with a made-up column, just to see which parameters come out: n_t among them marks
    // the number that is longer than the SQLite index keeps.
    TerminaEnBusqueda(d, QStringLiteral("x"), n, todo, QStringLiteral("n"));
    const bool largo = std::any_of(todo.cbegin(), todo.cend(),
                                   [](const auto &v) { return v.first == QLatin1String("n_t"); });
    const std::optional<RangoFinal> rango = largo ? std::nullopt : rangoFinal(n);
    QString entero;
    if (rango) {
        p.append({QStringLiteral("n_d"), rango->desde});
        p.append({QStringLiteral("n_u"), rango->digitos});
        p.append({QStringLiteral("n_l"), rango->trasDigitos});
        p.append({QStringLiteral("n_h"), rango->hasta});
    } else {
        // The trial's parameters are dropped, or they would be bound twice. This time the real
        // column goes in, because the expression becomes part of the statement.
        todo.clear();
        entero = TerminaEnBusqueda(d, campo, n, todo, QStringLiteral("n"));
        p += todo;
    }
    // The text made once for each form: on SQLite the end's expression is long, and making it
    // cost more than the look-up itself.
    const QString clave = QString::number(int(d)) + QLatin1Char('\n') + tabla + QLatin1Char('\n') +
                          campo + QLatin1Char('\n') + columnas + QLatin1Char('\n') + ademas +
                          QLatin1Char('\n') + entero;
    struct Sentencias
    {
        QString primeras, todas;
    };
    // One store per thread, so no lock is needed. Whatever changes the text of the statement has
    // to be part of clave; the bounds are not, since they travel as parameters.
    thread_local QHash<QString, Sentencias> hechas;
    auto it = hechas.constFind(clave);
    if (it == hechas.constEnd()) {
        // Each range on its own: the plan reads the index by it (a comparison of the whole
        // number in the statement would give SQLite a value to put into the index's
        // expression, and it would read every number of the insurer).
        const QString e = FinalBusqueda(d, campo);
        const QStringList rangos =
            rango ? QStringList{QStringLiteral("%1 >= :n_d AND %1 < :n_u").arg(e),
                                QStringLiteral("%1 >= :n_l AND %1 < :n_h").arg(e)}
                  : QStringList{entero};
        QStringList primeras, todas;
        for (qsizetype i = 0; i < rangos.size(); ++i) {
            // The range's position goes along as r, the last column, so that the rows of the
            // joined query can be counted by range afterwards.
            const QString parte =
                QStringLiteral("SELECT %1%2, %6 AS r FROM %3 WHERE Compania = :c AND %4%5")
                    .arg(campo, columnas.isEmpty() ? QString() : QStringLiteral(", ") + columnas,
                         tabla, rangos[i],
                         ademas.isEmpty() ? QString() : QStringLiteral(" AND ") + ademas)
                    .arg(i);
            todas << parte;
            // PostgreSQL: the first two of each range in the index's order. Almost always
            // one number at most is there, and with the LIMIT the plan made without the values
            // is as cheap as the one made for them: PostgreSQL keeps it for every record, where
            // it would plan the statement again for each one.
            primeras << QStringLiteral("SELECT * FROM (%1 ORDER BY %2 LIMIT 2) r%3")
                            .arg(parte, e)
                            .arg(i);
        }
        // Keeps the store bounded. The iterator is set again by the insert below, so clearing here
        // does not leave it dangling.
        if (hechas.size() >= 64)
            hechas.clear();
        const QString unidas = todas.join(QStringLiteral(" UNION ALL "));
        // On SQLite both texts are the same, which is how the code below knows that nothing was
        // limited and no second read is needed.
        it = hechas.insert(
            clave,
            {d == db::Dialect::PostgreSQL ? primeras.join(QStringLiteral(" UNION ALL ")) : unidas,
             unidas});
    }
    db::ResultSet rs = base.select(it->primeras, p);
    if (it->primeras != it->todas) {
        // Two in a range: there may be more, all read.
        std::array<int, 2> porRango{0, 0};
        // One row in a range means that LIMIT 2 cut nothing there. A second one may hide more, so
        // the query is run again without limits. The loop must stop at once, as the rows it walks
        // have just been replaced.
        for (const auto &f : rs.rows)
            if (++porRango[size_t(f.value(f.size() - 1).toInt() & 1)] > 1) {
                rs = base.select(it->todas, p);
                break;
            }
    }
    // The ranges look only at the character right before the ending, so 40123 comes through for
    // 123, having a 0 there. The comparison of the whole number removes it.
    rs.rows.removeIf(
        [&](const QVector<QVariant> &f) { return !MismoNumeroCadenix(f.value(0).toString(), n); });
    return rs;
}

TCadenixComprobarRegistro::Poliza TCadenixComprobarRegistro::buscaPoliza(int compania,
                                                                         const QString &numero,
                                                                         const QString &certificado)
{
    // numero must come without leading zeros, as in the keys that Anticipa makes. A kept answer
    // with code 0 means looked for and not found, and is returned without a query; a number that
    // was not anticipated is read below.
    if (compania == m_ciaAnticipada) {
        const auto it = m_polizasAnticipadas.constFind(numero + QLatin1Char('\n') + certificado);
        if (it != m_polizasAnticipadas.constEnd())
            return *it;
    }
    // Of several policies of the number, the receipt goes to the oldest (the lowest code).
    Poliza menor;
    // Code 0 stands for none yet. Called twice for a number with certificate, it keeps the lowest
    // code over both searches, not the first one found.
    auto toma = [&](const db::ResultSet &rs) {
        for (const auto &f : rs.rows) {
            const int codigo = f.value(1).toInt();
            if (menor.codigo == 0 || codigo < menor.codigo)
                menor = {codigo, f.value(2).toString()};
        }
    };
    const QString poliza = QStringLiteral("Poliza"), columnas = QStringLiteral("Codigo, Sit");
    if (certificado.isEmpty()) {
        // Without a certificate in the record, policies of the number pass whatever certificate
        // they have.
        toma(FilasMismoNumeroCadenix(m_base, poliza, poliza, compania, numero, columnas));
        return menor;
    }
    // The number with the certificate, or the number/certificate. Not a plain comparison of
    // the certificate: PostgreSQL would take it for as narrow as its statistics say (most
    // policies have none) and plan the statement again for each record. The same rows pass.
    toma(FilasMismoNumeroCadenix(m_base, poliza, poliza, compania, numero, columnas,
                                 QStringLiteral("COALESCE(Certificado = :k, FALSE)"),
                                 {{QStringLiteral(":k"), certificado}}));
    // Some policies keep both in the number: for number 123 and certificate 7 this looks for
    // "123/7".
    toma(FilasMismoNumeroCadenix(m_base, poliza, poliza, compania,
                                 numero + QLatin1Char('/') + certificado, columnas));
    return menor;
}

namespace {

// A key of the number for the lock that serialises its writes: its last run of digits
// without leading zeros (the part every number it is the same number as shares), or the
// whole number when it ends in no digit.
QString claveNumero(const QString &numero)
{
    // "AB-000451" gives "451", "12/7" gives "7" and "451X" stays whole. Different numbers may
    // share a key; they then wait for each other without need, but two forms of one number do not
    // miss each other.
    qsizetype i = numero.size();
    while (i > 0 && esDigito(numero.at(i - 1)))
        --i;
    const QString digitos = SinCerosIzquierda(numero.mid(i));
    return digitos.isEmpty() ? numero : digitos;
}

bool grabado(db::Database &base, const QString &tabla, const QString &campo, int compania,
             const QString &numero)
{
    // The number is cut as the column will store it before it is compared. With a width of 5,
    // 1234567 would be stored as 12345, and looking for the full number would not find it.
    const db::TableDef *def = db::Catalog::instance().find(tabla);
    const db::ColumnDef *col = def ? def->column(campo) : nullptr;
    const QString guardado = TextoAncho(numero, col ? col->size : 0).toString();
    // Nothing can match a number that is empty or only zeros, so no lock is taken for it.
    if (SinCerosIzquierda(guardado).isEmpty())
        return false;
    // Another workstation importing the same number waits here until this one's transaction
    // ends, and then finds what it wrote. (SQLite: the transaction holds the write lock.)
    if (base.dialect() == db::Dialect::PostgreSQL)
        base.select(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext(:t), hashtext(:k))"),
                    {{QStringLiteral(":t"), tabla + QLatin1Char(' ') + QString::number(compania)},
                     {QStringLiteral(":k"), claveNumero(SinCerosIzquierda(guardado))}});
    return !FilasMismoNumeroCadenix(base, tabla, campo, compania, guardado).rows.isEmpty();
}

} // namespace

// Asks the books, not the answers kept by Anticipa, so it also sees a receipt written after those
// were read.
bool ReciboGrabadoCadenix(db::Database &base, int compania, const QString &recibo)
{
    return grabado(base, QStringLiteral("Recibo"), QStringLiteral("RecCia"), compania, recibo);
}

bool PolizaGrabadaCadenix(db::Database &base, int compania, const QString &poliza)
{
    return grabado(base, QStringLiteral("Poliza"), QStringLiteral("Poliza"), compania, poliza);
}

bool TCadenixComprobarRegistro::hayRecibo(int compania, const QString &recibo)
{
    if (compania == m_ciaAnticipada) {
        // The key is the receipt's number as the record gives it, leading zeros included, unlike
        // the policies' keys. The caller and Anticipa must pass the same text for the answer to be
        // found.
        const auto it = m_recibosAnticipados.constFind(recibo);
        if (it != m_recibosAnticipados.constEnd())
            return *it;
    }
    return !FilasMismoNumeroCadenix(m_base, QStringLiteral("Recibo"), QStringLiteral("RecCia"),
                                    compania, recibo)
                .rows.isEmpty();
}

void TCadenixComprobarRegistro::Anticipa(const std::vector<Siguiente> &siguientes,
                                         const QString &compania)
{
    // The old answers go first, so an early return or an error further down leaves none from the
    // previous batch in use.
    m_ciaAnticipada = 0;
    m_polizasAnticipadas.clear();
    m_recibosAnticipados.clear();
    const std::optional<int> cia = codigoCompania(compania);
    // Insurer 0 is left out because 0 in m_ciaAnticipada means that nothing is anticipated. In
    // these cases each record does its own look-ups.
    if (m_base.dialect() != db::Dialect::PostgreSQL || !cia || *cia == 0)
        return;

    // Each number once, with the ranges the record's own look-ups would use.
    struct Clave
    {
        QString clave, numero, barra;
    };
    std::vector<Clave> polizas;
    QStringList recibos;
    // Parallel lists, sent as arrays: those starting with p are for the policies (pb for the
    // number/certificate form) and those with r for the receipts. Position n of each list in a
    // group belongs to the same number, so they must grow together.
    QVector<QVariant> pi, pd, pu, pl, ph, pk, pbd, pbu, pbl, pbh, ri, rd, ru, rl, rh;
    QSet<QString> vistas;
    for (const Siguiente &s : siguientes) {
        const QString numero = SinCerosIzquierda(s.poliza);
        // Must be built just as buscaPoliza builds it, or the answer would be kept and not found.
        const QString clave = numero + QLatin1Char('\n') + s.certificado;
        if (!numero.isEmpty() && !vistas.contains(clave)) {
            vistas.insert(clave);
            // Without a certificate the number is repeated here only to fill the lists; the query
            // skips this form when the certificate is empty.
            const QString barra =
                s.certificado.isEmpty() ? numero : numero + QLatin1Char('/') + s.certificado;
            const auto rango = rangoFinal(numero);
            const auto rangoBarra = rangoFinal(barra);
            // A number without a range is left out of the batch and gets no answer, not even "not
            // found", so buscaPoliza will read it by itself.
            if (rango && rangoBarra) {
                // Taken before the push, so it is the position the new entry is about to have. The
                // query returns it as k.i to tell whose row it is.
                pi << int(polizas.size());
                polizas.push_back({clave, numero, barra});
                pd << rango->desde;
                pu << rango->digitos;
                pl << rango->trasDigitos;
                ph << rango->hasta;
                pk << s.certificado;
                pbd << rangoBarra->desde;
                pbu << rangoBarra->digitos;
                pbl << rangoBarra->trasDigitos;
                pbh << rangoBarra->hasta;
            }
        }
        const QString recibo = SinCerosIzquierda(s.recibo);
        // The '\r' keeps receipts apart from policies in the shared set, so a receipt with the
        // text of a policy's key is not taken as seen.
        if (!recibo.isEmpty() && !vistas.contains(QLatin1Char('\r') + s.recibo)) {
            vistas.insert(QLatin1Char('\r') + s.recibo);
            if (const auto rango = rangoFinal(recibo)) {
                ri << int(recibos.size());
                recibos << s.recibo;
                rd << rango->desde;
                ru << rango->digitos;
                rl << rango->trasDigitos;
                rh << rango->hasta;
            }
        }
    }
    using db::sql::arrayLiteral;
    const QString finPoliza = FinalBusqueda(db::Dialect::PostgreSQL, QStringLiteral("Poliza"));
    if (!polizas.empty()) {
        // As buscaPoliza, for each number in turn (LATERAL keeps one look-up of the index a
        // range): every policy of the ranges, compared whole below.
        const QString conCertificado = QStringLiteral(
            "SELECT Codigo, Sit, Poliza, 0 AS r FROM Poliza WHERE Compania = :c AND %1 >= k.%2 "
            "AND %1 < k.%3 AND (k.cert = '' OR COALESCE(Certificado = k.cert, FALSE))");
        const QString conBarra = QStringLiteral(
            "SELECT Codigo, Sit, Poliza, 1 AS r FROM Poliza WHERE k.cert <> '' AND Compania = "
            ":c AND %1 >= k.%2 AND %1 < k.%3");
        // Four look-ups for each number: the two ranges of the plain number and the two of
        // number/certificate. The column r, 0 or 1, tells which form a row answers.
        const QStringList partes{
            conCertificado.arg(finPoliza, QStringLiteral("d"), QStringLiteral("u")),
            conCertificado.arg(finPoliza, QStringLiteral("l"), QStringLiteral("h")),
            conBarra.arg(finPoliza, QStringLiteral("bd"), QStringLiteral("bu")),
            conBarra.arg(finPoliza, QStringLiteral("bl"), QStringLiteral("bh"))};
        const db::ResultSet rs = m_base.select(
            QStringLiteral(
                "SELECT k.i, p.Codigo, p.Sit, p.Poliza, p.r FROM unnest(CAST(:i AS INTEGER[]), "
                "CAST(:d AS TEXT[]), CAST(:u AS TEXT[]), CAST(:l AS TEXT[]), CAST(:h AS "
                "TEXT[]), CAST(:k AS TEXT[]), CAST(:bd AS TEXT[]), CAST(:bu AS TEXT[]), CAST(:bl "
                "AS TEXT[]), CAST(:bh AS TEXT[])) AS k(i, d, u, l, h, cert, bd, bu, bl, bh) "
                "CROSS JOIN LATERAL (") +
                partes.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") p"),
            {{QStringLiteral(":i"), arrayLiteral(pi)},
             {QStringLiteral(":d"), arrayLiteral(pd)},
             {QStringLiteral(":u"), arrayLiteral(pu)},
             {QStringLiteral(":l"), arrayLiteral(pl)},
             {QStringLiteral(":h"), arrayLiteral(ph)},
             {QStringLiteral(":k"), arrayLiteral(pk)},
             {QStringLiteral(":bd"), arrayLiteral(pbd)},
             {QStringLiteral(":bu"), arrayLiteral(pbu)},
             {QStringLiteral(":bl"), arrayLiteral(pbl)},
             {QStringLiteral(":bh"), arrayLiteral(pbh)},
             {QStringLiteral(":c"), *cia}});
        std::vector<Poliza> menor(polizas.size());
        for (const auto &f : rs.rows) {
            const size_t i = size_t(f.value(0).toInt());
            const Clave &c = polizas[i];
            // Each row is compared with the form that found it. One found as number/certificate
            // would fail against the number alone, as its text ends in the certificate.
            if (!MismoNumeroCadenix(f.value(3).toString(),
                                    f.value(4).toInt() == 0 ? c.numero : c.barra))
                continue;
            const int codigo = f.value(1).toInt();
            // The same rule as in buscaPoliza, the lowest code of both forms; a change to one must
            // be made in the other.
            if (menor[i].codigo == 0 || codigo < menor[i].codigo)
                menor[i] = {codigo, f.value(2).toString()};
        }
        // Numbers without any policy are stored too, with code 0, which spares their records a
        // query.
        for (size_t i = 0; i < polizas.size(); ++i)
            m_polizasAnticipadas.insert(polizas[i].clave, menor[i]);
    }
    if (!recibos.isEmpty()) {
        const QString finRecibo = FinalBusqueda(db::Dialect::PostgreSQL, QStringLiteral("RecCia"));
        const QString parte = QStringLiteral(
            "SELECT RecCia FROM Recibo WHERE Compania = :c AND %1 >= k.%2 AND %1 < k.%3");
        const db::ResultSet rs = m_base.select(
            QStringLiteral("SELECT k.i, x.RecCia FROM unnest(CAST(:i AS INTEGER[]), CAST(:d AS "
                           "TEXT[]), CAST(:u AS TEXT[]), CAST(:l AS TEXT[]), CAST(:h AS TEXT[])) "
                           "AS k(i, d, u, l, h) CROSS JOIN LATERAL (%1 UNION ALL %2) x")
                .arg(parte.arg(finRecibo, QStringLiteral("d"), QStringLiteral("u")),
                     parte.arg(finRecibo, QStringLiteral("l"), QStringLiteral("h"))),
            {{QStringLiteral(":i"), arrayLiteral(ri)},
             {QStringLiteral(":d"), arrayLiteral(rd)},
             {QStringLiteral(":u"), arrayLiteral(ru)},
             {QStringLiteral(":l"), arrayLiteral(rl)},
             {QStringLiteral(":h"), arrayLiteral(rh)},
             {QStringLiteral(":c"), *cia}});
        // Each receipt asked for starts as not found, so its absence is an answer as well; the
        // rows that match turn it to true.
        for (const QString &r : recibos)
            m_recibosAnticipados.insert(r, false);
        for (const auto &f : rs.rows) {
            const QString &r = recibos[f.value(0).toInt()];
            if (MismoNumeroCadenix(f.value(1).toString(), r))
                m_recibosAnticipados[r] = true;
        }
    }
    // Set last: if a query throws, it is still 0 and the half-filled answers are not used.
    m_ciaAnticipada = *cia;
}

void TCadenixComprobarRegistro::AnotarIncidencia(int tipo, const QString &referencia,
                                                 const QString &mensaje, const QString &detalle,
                                                 const QStringList &registro)
{
    // The lines of the record are kept whole, joined by line ends, while the other texts are cut
    // to fixed lengths. A record without text is stored as NULL.
    const QString registroTexto = registro.join(QStringLiteral("\r\n"));
    m_tmp.exec(QStringLiteral("INSERT INTO tblCadenixInforme (Tipo, Referencia, Mensaje, Detalle, "
                              "Registro, Ubicacion) VALUES (?, ?, ?, ?, ?, ?)"),
               {{QString(), tipo},
                {QString(), TextoAncho(referencia, 20)},
                {QString(), TextoAncho(mensaje, 200)},
                {QString(), TextoAncho(detalle, 200)},
                {QString(), registroTexto.isEmpty() ? QVariant() : QVariant(registroTexto)},
                {QString(), TextoAncho(m_ubicacion, 40)}});
    // Counted after the insert, so a note that could not be written does not add to the total.
    ++m_incidencias;
}

bool TCadenixComprobarRegistro::ComprobarPolizaDuplicada(const QStringList &registro,
                                                         const QString &poliza,
                                                         const QString &compania)
{
    // A number of only zeros names no policy.
    const std::optional<int> cia = codigoCompania(compania);
    // True means that the policy may be imported. An insurer that is not a number gives true as
    // well, with no search and no note.
    if (!cia || FilasMismoNumeroCadenix(m_base, QStringLiteral("Poliza"), QStringLiteral("Poliza"),
                                        *cia, poliza)
                    .rows.isEmpty())
        return true;
    AnotarIncidencia(4, poliza,
                     QStringLiteral("Póliza nº ") + poliza + QStringLiteral(" compañía nº ") +
                         compania + QStringLiteral(" ya existe."),
                     QStringLiteral("La póliza no será importada para evitar duplicidad."),
                     registro);
    return false;
}

int TCadenixComprobarRegistro::BuscarPolizaRecibo(const QStringList &registro,
                                                  const QString &poliza, const QString &certificado,
                                                  const QString &recibo, const QString &compania)
{
    const QString numero = SinCerosIzquierda(poliza);
    const std::optional<int> cia = codigoCompania(compania);
    // A policy number that is empty or only zeros, or an insurer that is not a number, is not
    // searched for and ends as not found, with its note in the report.
    const Poliza encontrada =
        numero.isEmpty() || !cia ? Poliza{} : buscaPoliza(*cia, numero, certificado);

    if (encontrada.codigo == 0) {
        QString mensaje = QStringLiteral("Póliza nº ") + poliza;
        if (!certificado.isEmpty())
            mensaje += QStringLiteral(" colectivo nº ") + certificado;
        mensaje += QStringLiteral(" compañía nº ") + compania + QStringLiteral(" no encontrada.");
        AnotarIncidencia(
            5, recibo, mensaje,
            QStringLiteral("El recibo no será importado. Puede añadir la póliza o comprobar que "
                           "exista la misma verificando que el nº de póliza este introducido "
                           "correctamente o ignorar este error y el recibo no será importado."),
            registro);
        return 0;
    }

    // A policy was found, so cia holds a value from here on. The result is the policy's code, or 0
    // when the receipt must not be imported.
    int resultado = encontrada.codigo;
    QString mensaje, detalle;
    // Only a warning: the code stays in resultado and the receipt is imported.
    if (encontrada.sit == QLatin1String("A")) {
        mensaje = QStringLiteral("Póliza nº ") + poliza + QStringLiteral(" en compañía nº ") +
                  compania + QStringLiteral(" está Anulada.");
        detalle = QStringLiteral("El recibo será importado. Esto es sólo un aviso.");
    }
    // This outweighs the warning of a cancelled policy: its message is replaced and its detail
    // cleared, since that detail says that the receipt will be imported. One receipt thus leaves
    // one note at most.
    if (hayRecibo(*cia, recibo)) {
        resultado = 0;
        mensaje = QStringLiteral("Recibo nº ") + recibo +
                  QStringLiteral(" ya existe en compañía nº ") + compania +
                  QStringLiteral(" y no será importado.") +
                  QStringLiteral(" Puede eliminar el recibo que ya existe o ignorar este error y "
                                 "el recibo no será importado para evitar una duplicidad.");
        detalle.clear();
    }
    if (!mensaje.isEmpty())
        AnotarIncidencia(5, recibo, mensaje, detalle, registro);
    return resultado;
}

bool TCadenixComprobarRegistro::ReciboRepetido(const QStringList &registro, const QString &recibo,
                                               const QString &registroEntero)
{
    const QString numero = SinCerosIzquierda(recibo.trimmed());
    // "00451" and "451 " are the same receipt. Without a usable number the whole record is the
    // key, so only an identical record counts as repeated; the line end in front keeps such a key
    // from equalling a trimmed number.
    const QString clave = numero.isEmpty() ? QStringLiteral("\n") + registroEntero : numero;
    const auto it = m_aceptados.constFind(clave);
    if (it == m_aceptados.constEnd()) {
        // Asking also registers the receipt, with its place in the file, so this must be called
        // once per record: a second call for the same record would answer that it is repeated.
        m_aceptados.insert(clave, m_ubicacion);
        return false;
    }
    QString mensaje =
        QStringLiteral("Recibo nº ") + recibo + QStringLiteral(" repetido en el fichero");
    // The place of the first reading is named only when it was known at that moment.
    if (!it->isEmpty())
        mensaje += QStringLiteral(" (ya leído en ") + it->toLower() + QLatin1Char(')');
    mensaje += QStringLiteral(" y no será importado de nuevo.");
    AnotarIncidencia(5, recibo, mensaje,
                     QStringLiteral("El recibo se importa una sola vez, con el primer registro "
                                    "del fichero."),
                     registro);
    return true;
}
