#include "import/CadenixComprobarRegistro.h"

#include "core/Busqueda.h"
#include "import/CadenixTablas.h"
#include "platform/db/Catalog.h"
#include "platform/db/Database.h"
#include "platform/db/GroupedWrite.h"

#include <QSet>
#include <array>

QString SinCerosIzquierda(const QString &numero)
{
    qsizetype i = 0;
    while (i < numero.size() && numero.at(i) == QLatin1Char('0'))
        ++i;
    return numero.mid(i);
}

TCadenixComprobarRegistro::TCadenixComprobarRegistro(db::Database &base, db::Database &tmp)
    : m_base(base), m_tmp(tmp)
{
}

TCadenixComprobarRegistro::~TCadenixComprobarRegistro() = default;

std::optional<int> TCadenixComprobarRegistro::codigoCompania(const QString &compania)
{
    // The insurer's code is a number; anything else names no insurer.
    bool ok = false;
    const int codigo = compania.trimmed().toInt(&ok);
    return ok ? std::optional<int>(codigo) : std::nullopt;
}

TCadenixComprobarRegistro::Poliza TCadenixComprobarRegistro::buscaPoliza(int compania,
                                                                         const QString &numero,
                                                                         const QString &certificado)
{
    // Each number is looked up through the index on the end of the insurer's numbers. Of
    // several policies ending alike, the receipt goes to the oldest (the lowest code).
    if (compania == m_ciaAnticipada) {
        const auto it = m_polizasAnticipadas.constFind(numero + QLatin1Char('\n') + certificado);
        if (it != m_polizasAnticipadas.constEnd())
            return *it;
    }
    const db::Dialect d = m_base.dialect();
    db::Params p{{QStringLiteral(":c"), compania}};
    // The conditions: the number (with the certificate), or the number/certificate.
    QStringList condiciones{
        TerminaEnBusqueda(d, QStringLiteral("Poliza"), numero, p, QStringLiteral("n"))};
    if (!certificado.isEmpty()) {
        p.append({QStringLiteral(":k"), certificado});
        // Not a plain comparison: PostgreSQL would take the certificate for as narrow as its
        // statistics say (most policies have none) and, with fewer rows foreseen than the
        // LIMIT reads, plan it again for each record. The same rows pass.
        condiciones[0] += QStringLiteral(" AND COALESCE(Certificado = :k, FALSE)");
        condiciones << TerminaEnBusqueda(d, QStringLiteral("Poliza"),
                                         numero + QLatin1Char('/') + certificado, p,
                                         QStringLiteral("b"));
    }

    // First the first two of each in the index's order. Almost always one policy ends so, and
    // with its LIMIT the statement's plan made without the values is as cheap as the one made
    // for them: PostgreSQL keeps it for every record, where it planned a MIN over all the
    // policies ending so again for each one (its plan without values expects thousands).
    QStringList partes;
    for (int i = 0; i < condiciones.size(); ++i)
        partes << QStringLiteral("SELECT * FROM (SELECT Codigo, Sit, %1 AS r FROM Poliza WHERE "
                                 "Compania = :c AND %2 ORDER BY %3 LIMIT 2) r%1")
                      .arg(i)
                      .arg(condiciones[i], FinalBusqueda(d, QStringLiteral("Poliza")));
    const db::ResultSet primeras = m_base.select(partes.join(QStringLiteral(" UNION ALL ")), p);
    Poliza menor;
    int porCondicion[2] = {0, 0};
    bool varias = false;
    for (const auto &f : primeras.rows) {
        varias = varias || ++porCondicion[f.value(2).toInt()] > 1;
        const int codigo = f.value(0).toInt();
        if (menor.codigo == 0 || codigo < menor.codigo)
            menor = {codigo, f.value(1).toString()};
    }
    if (!varias)
        return menor;

    // Several policies end so: the lowest code of them all. Not MIN(Codigo): a plan made
    // without the values would walk the key's index in order to the first policy that ends
    // so, through the whole table when that one is among the last.
    QStringList menores;
    for (const QString &c : condiciones)
        menores << QStringLiteral("SELECT MIN(Codigo + 0) AS m FROM Poliza WHERE Compania = :c "
                                  "AND ") +
                       c;
    const db::ResultSet rs =
        m_base.select(QStringLiteral("SELECT Codigo, Sit FROM Poliza WHERE Codigo = (SELECT "
                                     "MIN(m) FROM (") +
                          menores.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") x)"),
                      p);
    if (rs.rows.isEmpty())
        return {};
    return {rs.rows[0].value(0).toInt(), rs.rows[0].value(1).toString()};
}

bool TCadenixComprobarRegistro::hayPolizaQueTermina(int compania, const QString &numero)
{
    db::Params p{{QStringLiteral(":c"), compania}};
    return hay(QStringLiteral("Poliza"), QStringLiteral("Poliza"),
               TerminaEnBusqueda(m_base.dialect(), QStringLiteral("Poliza"), numero, p,
                                 QStringLiteral("n")),
               p);
}

namespace {

// A row of the table's insurer (:c) that meets the condition.
bool hayEn(db::Database &base, const QString &tabla, const QString &campo, const QString &condicion,
           const db::Params &p)
{
    // In the order of the index on the end of the numbers: without it, a plan made without
    // the values could scan the table for the first row that matches.
    return !base.select(QStringLiteral("SELECT 1 FROM %1 WHERE Compania = :c AND %2 ORDER BY %3 "
                                       "LIMIT 1")
                            .arg(tabla, condicion, FinalBusqueda(base.dialect(), campo)),
                        p)
                .rows.isEmpty();
}

bool grabado(db::Database &base, const QString &tabla, const QString &campo, int compania,
             const QString &numero)
{
    const db::TableDef *def = db::Catalog::instance().find(tabla);
    const db::ColumnDef *col = def ? def->column(campo) : nullptr;
    const QString guardado = TextoAncho(numero, col ? col->size : 0).toString();
    if (guardado.isEmpty())
        return false;
    // Found through the index on the end of the numbers, then compared whole.
    db::Params p{{QStringLiteral(":c"), compania}, {QStringLiteral(":x"), guardado}};
    QString condicion = campo + QStringLiteral(" = :x");
    const QString sinCeros = SinCerosIzquierda(guardado);
    if (!sinCeros.isEmpty())
        condicion = TerminaEnBusqueda(base.dialect(), campo, sinCeros, p, QStringLiteral("n")) +
                    QStringLiteral(" AND ") + condicion;
    return hayEn(base, tabla, campo, condicion, p);
}

} // namespace

bool ReciboGrabadoCadenix(db::Database &base, int compania, const QString &recibo)
{
    return grabado(base, QStringLiteral("Recibo"), QStringLiteral("RecCia"), compania, recibo);
}

bool PolizaGrabadaCadenix(db::Database &base, int compania, const QString &poliza)
{
    return grabado(base, QStringLiteral("Poliza"), QStringLiteral("Poliza"), compania, poliza);
}

bool TCadenixComprobarRegistro::hay(const QString &tabla, const QString &campo,
                                    const QString &condicion, const db::Params &p)
{
    return hayEn(m_base, tabla, campo, condicion, p);
}

bool TCadenixComprobarRegistro::hayRecibo(int compania, const QString &recibo)
{
    if (compania == m_ciaAnticipada) {
        const auto it = m_recibosAnticipados.constFind(recibo);
        if (it != m_recibosAnticipados.constEnd())
            return *it;
    }
    db::Params p{{QStringLiteral(":c"), compania}};
    const QString numero = SinCerosIzquierda(recibo);
    QString condicion;
    if (!numero.isEmpty()) {
        condicion = TerminaEnBusqueda(m_base.dialect(), QStringLiteral("RecCia"), numero, p,
                                      QStringLiteral("r"));
    } else if (recibo.isEmpty()) {
        // A receipt without a number is the same as one with an empty one.
        condicion = QStringLiteral("(RecCia = '' OR RecCia IS NULL)");
    } else {
        // A number of only zeros is compared whole: it must not match every receipt.
        p.append({QStringLiteral(":r"), recibo});
        condicion = QStringLiteral("RecCia = :r");
    }
    return hay(QStringLiteral("Recibo"), QStringLiteral("RecCia"), condicion, p);
}

namespace {

// The range of reversed texts through which PostgreSQL finds the numbers ending so (as
// TerminaEnBusqueda gives it), or none when it has no upper end.
std::optional<std::pair<QString, QString>> rangoFinal(const QString &numero)
{
    db::Params p;
    TerminaEnBusqueda(db::Dialect::PostgreSQL, QStringLiteral("x"), numero, p,
                      QStringLiteral("n"));
    std::optional<QString> desde, hasta;
    for (const auto &[nombre, valor] : p) {
        if (nombre == QLatin1String("n_d"))
            desde = valor.toString();
        else if (nombre == QLatin1String("n_h"))
            hasta = valor.toString();
    }
    if (!desde || !hasta)
        return std::nullopt;
    return std::pair{*desde, *hasta};
}

} // namespace

void TCadenixComprobarRegistro::Anticipa(const std::vector<Siguiente> &siguientes,
                                         const QString &compania)
{
    m_ciaAnticipada = 0;
    m_polizasAnticipadas.clear();
    m_recibosAnticipados.clear();
    const std::optional<int> cia = codigoCompania(compania);
    if (m_base.dialect() != db::Dialect::PostgreSQL || !cia || *cia == 0)
        return;

    // Each number once, with the ranges the record's own look-ups would use.
    QStringList clavesPoliza, recibos;
    QVector<QVariant> pi, pd, ph, pk, pbd, pbh, ri, rd, rh;
    QSet<QString> vistas;
    for (const Siguiente &s : siguientes) {
        const QString numero = SinCerosIzquierda(s.poliza);
        const QString clave = numero + QLatin1Char('\n') + s.certificado;
        if (!numero.isEmpty() && !vistas.contains(clave)) {
            vistas.insert(clave);
            const auto rango = rangoFinal(numero);
            const auto rangoBarra =
                s.certificado.isEmpty()
                    ? rango
                    : rangoFinal(numero + QLatin1Char('/') + s.certificado);
            if (rango && rangoBarra) {
                pi << int(clavesPoliza.size());
                clavesPoliza << clave;
                pd << rango->first;
                ph << rango->second;
                pk << s.certificado;
                pbd << rangoBarra->first;
                pbh << rangoBarra->second;
            }
        }
        const QString recibo = SinCerosIzquierda(s.recibo);
        if (!recibo.isEmpty() && !vistas.contains(QLatin1Char('\r') + s.recibo)) {
            vistas.insert(QLatin1Char('\r') + s.recibo);
            if (const auto rango = rangoFinal(recibo)) {
                ri << int(recibos.size());
                recibos << s.recibo;
                rd << rango->first;
                rh << rango->second;
            }
        }
    }
    using db::sql::arrayLiteral;
    const QString finPoliza = FinalBusqueda(db::Dialect::PostgreSQL, QStringLiteral("Poliza"));
    if (!clavesPoliza.isEmpty()) {
        // As buscaPoliza: the first two of each condition in the index's order, here for each
        // number in turn (LATERAL keeps one look-up of the index a number).
        const db::ResultSet rs = m_base.select(
            QStringLiteral(
                "SELECT k.i, p.Codigo, p.Sit, p.r FROM unnest(CAST(:i AS INTEGER[]), CAST(:d AS "
                "TEXT[]), CAST(:h AS TEXT[]), CAST(:k AS TEXT[]), CAST(:bd AS TEXT[]), CAST(:bh "
                "AS TEXT[])) AS k(i, d, h, cert, bd, bh) CROSS JOIN LATERAL (SELECT * FROM "
                "(SELECT Codigo, Sit, 0 AS r FROM Poliza WHERE Compania = :c AND %1 >= k.d AND "
                "%1 < k.h AND (k.cert = '' OR COALESCE(Certificado = k.cert, FALSE)) ORDER BY %1 "
                "LIMIT 2) r0 UNION ALL SELECT * FROM (SELECT Codigo, Sit, 1 AS r FROM Poliza "
                "WHERE k.cert <> '' AND Compania = :c AND %1 >= k.bd AND %1 < k.bh ORDER BY %1 "
                "LIMIT 2) r1) p")
                .arg(finPoliza),
            {{QStringLiteral(":i"), arrayLiteral(pi)},
             {QStringLiteral(":d"), arrayLiteral(pd)},
             {QStringLiteral(":h"), arrayLiteral(ph)},
             {QStringLiteral(":k"), arrayLiteral(pk)},
             {QStringLiteral(":bd"), arrayLiteral(pbd)},
             {QStringLiteral(":bh"), arrayLiteral(pbh)},
             {QStringLiteral(":c"), *cia}});
        std::vector<Poliza> menor(size_t(clavesPoliza.size()));
        std::vector<std::array<int, 2>> porCondicion(size_t(clavesPoliza.size()), {0, 0});
        for (const auto &f : rs.rows) {
            const size_t i = size_t(f.value(0).toInt());
            ++porCondicion[i][size_t(f.value(3).toInt())];
            const int codigo = f.value(1).toInt();
            if (menor[i].codigo == 0 || codigo < menor[i].codigo)
                menor[i] = {codigo, f.value(2).toString()};
        }
        // Where several policies end alike, the record's own look-up finds the oldest.
        for (qsizetype i = 0; i < clavesPoliza.size(); ++i)
            if (porCondicion[size_t(i)][0] < 2 && porCondicion[size_t(i)][1] < 2)
                m_polizasAnticipadas.insert(clavesPoliza[i], menor[size_t(i)]);
    }
    if (!recibos.isEmpty()) {
        const QString finRecibo = FinalBusqueda(db::Dialect::PostgreSQL, QStringLiteral("RecCia"));
        const db::ResultSet rs = m_base.select(
            QStringLiteral("SELECT k.i FROM unnest(CAST(:i AS INTEGER[]), CAST(:d AS TEXT[]), "
                           "CAST(:h AS TEXT[])) AS k(i, d, h) CROSS JOIN LATERAL (SELECT 1 FROM "
                           "Recibo WHERE Compania = :c AND %1 >= k.d AND %1 < k.h ORDER BY %1 "
                           "LIMIT 1) x")
                .arg(finRecibo),
            {{QStringLiteral(":i"), arrayLiteral(ri)},
             {QStringLiteral(":d"), arrayLiteral(rd)},
             {QStringLiteral(":h"), arrayLiteral(rh)},
             {QStringLiteral(":c"), *cia}});
        for (const QString &r : recibos)
            m_recibosAnticipados.insert(r, false);
        for (const auto &f : rs.rows)
            m_recibosAnticipados[recibos[f.value(0).toInt()]] = true;
    }
    m_ciaAnticipada = *cia;
}

void TCadenixComprobarRegistro::AnotarIncidencia(int tipo, const QString &referencia,
                                                 const QString &mensaje, const QString &detalle,
                                                 const QStringList &registro)
{
    const QString registroTexto = registro.join(QStringLiteral("\r\n"));
    m_tmp.exec(QStringLiteral("INSERT INTO tblCadenixInforme (Tipo, Referencia, Mensaje, Detalle, "
                              "Registro, Ubicacion) VALUES (?, ?, ?, ?, ?, ?)"),
               {{QString(), tipo},
                {QString(), TextoAncho(referencia, 20)},
                {QString(), TextoAncho(mensaje, 200)},
                {QString(), TextoAncho(detalle, 200)},
                {QString(), registroTexto.isEmpty() ? QVariant() : QVariant(registroTexto)},
                {QString(), TextoAncho(m_ubicacion, 40)}});
    ++m_incidencias;
}

bool TCadenixComprobarRegistro::ComprobarPolizaDuplicada(const QStringList &registro,
                                                         const QString &poliza,
                                                         const QString &compania)
{
    const QString numero = SinCerosIzquierda(poliza);
    // A number of only zeros names no policy.
    const std::optional<int> cia = codigoCompania(compania);
    if (numero.isEmpty() || !cia || !hayPolizaQueTermina(*cia, numero))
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

    int resultado = encontrada.codigo;
    QString mensaje, detalle;
    if (encontrada.sit == QLatin1String("A")) {
        mensaje = QStringLiteral("Póliza nº ") + poliza + QStringLiteral(" en compañía nº ") +
                  compania + QStringLiteral(" está Anulada.");
        detalle = QStringLiteral("El recibo será importado. Esto es sólo un aviso.");
    }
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
    const QString clave = numero.isEmpty() ? QStringLiteral("\n") + registroEntero : numero;
    const auto it = m_aceptados.constFind(clave);
    if (it == m_aceptados.constEnd()) {
        m_aceptados.insert(clave, m_ubicacion);
        return false;
    }
    QString mensaje =
        QStringLiteral("Recibo nº ") + recibo + QStringLiteral(" repetido en el fichero");
    if (!it->isEmpty())
        mensaje += QStringLiteral(" (ya leído en ") + it->toLower() + QLatin1Char(')');
    mensaje += QStringLiteral(" y no será importado de nuevo.");
    AnotarIncidencia(5, recibo, mensaje,
                     QStringLiteral("El recibo se importa una sola vez, con el primer registro "
                                    "del fichero."),
                     registro);
    return true;
}
