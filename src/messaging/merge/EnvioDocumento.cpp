/*
 * Merges one template with a list of records, hands each merged document to the caller's callback
 * and, when asked, registers the sending. ClavesEnvioDocumento turns a list filter into keys;
 * EnviaDocumentoCombinado then opens each key in the shared ddoc, refills the same docx document,
 * asks Destino where it goes and calls envia. Records without a destination become lines in
 * problemas and the run goes on. A register row is written only after envia has returned, so a
 * throw there leaves no row for that record.
 */
#include "messaging/merge/EnvioDocumento.h"

#include "core/DApp.h"
#include "core/DocumentoRegCom.h"
#include "messaging/DDoc.h"
#include "messaging/merge/Combina.h"
#include "platform/db/Catalog.h"
#include "platform/db/Database.h"
#include "platform/docx/Docx.h"
#include "platform/report/RowSource.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>

// For example "Cli" gives CliEmail and "Ins" gives InsCorreo.
QString CampoCorreoDestinatario(const QString &prefijo)
{
    return prefijo +
           (prefijo == QLatin1String("Ins") ? QStringLiteral("Correo") : QStringLiteral("Email"));
}

namespace {

// The destination of the record now open; empty (and a line in problemas) when it has none.
QString Destino(const TDDoc &ddoc, const OpcionesEnvioDocumento &o, const QVariant &clave,
                QStringList &problemas)
{
    using O = OpcionesEnvioDocumento;
    // A fixed word, not the printer's name; it is also what the register row stores as its
    // destination.
    if (o.destino == O::Impresora)
        return QStringLiteral("Impresora");
    const QString etiqueta =
        TDDoc::NombreTipo(o.destinatario) + QStringLiteral(" nº ") + clave.toString();
    if (o.destino == O::Fax) {
        // No fax service here: the record is listed as not sent.
        problemas << etiqueta + QStringLiteral(", no tiene nº de fax para realizar envío.");
        return {};
    }
    // A typed address belongs to one recipient, so it is ignored when sending to all; blank text
    // falls through to the recipient's own column.
    if (!o.todos && !o.para.trimmed().isEmpty())
        return o.para.trimmed();
    const QString campo = CampoCorreoDestinatario(o.destinatario);
    if (!ddoc.EsCampo(campo)) {
        problemas << etiqueta + QStringLiteral(", no se ha encontrado el campo <EMAIL>.");
        return {};
    }
    const QString d = ddoc.Texto(campo).trimmed();
    if (d.isEmpty())
        problemas << etiqueta +
                         QStringLiteral(", no tiene dirección de correo electrónico para realizar "
                                        "envío.");
    return d;
}

// The key as a number, read from the field's text. Dots are stripped first, as toInt would fail on
// "1.234" and give 0; a table without that field also gives 0.
int ClaveDe(const TDDoc &ddoc, const QString &prefijo)
{
    const QString campo = prefijo + QStringLiteral("Codigo");
    return ddoc.EsCampo(campo) ? ddoc.Texto(campo).remove(QLatin1Char('.')).toInt() : 0;
}

} // namespace

ResultadoEnvioDocumento EnviaDocumentoCombinado(TDDoc &ddoc, const OpcionesEnvioDocumento &o,
                                                const EnviaDestinoDocumento &envia,
                                                const std::function<void()> &avanza)
{
    ResultadoEnvioDocumento r;
    const QString maestra = TDDoc::PrefijoDeTipo(o.tipo);
    if (o.claves.isEmpty() || maestra.isEmpty())
        return r;
    docx::Documento doc(o.plantilla);
    ddoc.CierraTodo();
    // Field names depend on which tables are open, so the first record is opened just for this
    // check, before anything is sent.
    ddoc.AbreTipo(o.tipo, o.claves.first());
    r.noDisponibles = CamposNoDisponibles(ddoc, doc);
    if (!r.noDisponibles.isEmpty())
        return r;

    int nDocGrupo = 0;
    bool grupoGuardado = false;
    for (const QVariant &clave : o.claves) {
        ddoc.CierraTodo();
        ddoc.AbreTipo(o.tipo, clave);
        CombinaDocumento(ddoc, doc);
        const QString destino = Destino(ddoc, o, clave, r.problemas);
        if (!destino.isEmpty()) {
            envia(destino, doc);
            ++r.enviados;
            if (o.anotar) {
                db::Database &b = DApp->Base();
                db::Transaction tr(b); // the row, its number and its document line together
                ddoc.NuevoReg();
                ddoc.Reg.insert(QStringLiteral("ES"), QStringLiteral("S"));
                ddoc.Reg.insert(QStringLiteral("Medio"), int(o.destino));
                ddoc.Reg.insert(QStringLiteral("Destino"), destino);
                ddoc.Reg.insert(QStringLiteral("Asunto"), o.asunto);
                // Links: the recipient, the master and the master's parent (an appendix
                // also links its policy, a claim payment its claim).
                const QStringList enlaces = {o.destinatario, maestra, maestra.left(3)};
                // With a three-letter master the last two entries are equal and the same key is
                // simply inserted twice. With a master CiaCon the third entry is Cia, whose key
                // comes from the open record.
                for (const QString &e : enlaces)
                    if (!e.isEmpty() && ddoc.Reg.contains(e) && ddoc.Abierta(e))
                        ddoc.Reg.insert(e, e == maestra ? clave.toInt() : ClaveDe(ddoc, e));
                const int codigo = ddoc.GuardaReg();
                // A group takes its number from the first row really registered.
                const int nDoc = o.enGrupo ? (nDocGrupo ? nDocGrupo : codigo) : codigo;
                // In a group with codes 51, 52 and 53 the three rows get NDoc 51, and the document
                // line below is added for 51 alone. Outside a group each row keeps its own code
                // and line.
                nDocGrupo = nDoc;
                b.exec(QStringLiteral("UPDATE RegCom SET NDoc = :n WHERE Codigo = :c"),
                       {{QStringLiteral("n"), nDoc}, {QStringLiteral("c"), codigo}});
                if (nDoc == codigo)
                    b.exec(QStringLiteral("INSERT INTO RegComD (NDoc, Tipo, Documento) "
                                          "VALUES (:n, :t, :d)"),
                           {{QStringLiteral("n"), nDoc},
                            {QStringLiteral("t"), o.carpeta},
                            {QStringLiteral("d"), QFileInfo(o.plantilla).fileName()}});
                tr.commit();
                // The file is named after nDoc, so it is saved once the number is settled. A group
                // keeps one file, made at its first registered row, with field names instead of
                // that record's data; the next turn merges again.
                if (o.guardar && !(o.enGrupo && grupoGuardado)) {
                    if (o.enGrupo)
                        MuestraNombresCampos(doc);
                    doc.GuardaComo(QDir(o.dirRegCom).filePath(NombreDocumentoRegCom(nDoc)));
                    grupoGuardado = o.enGrupo;
                }
            }
        }
        // Also called for skipped records, so the caller's progress reaches the number of keys.
        if (avanza)
            avanza();
    }
    return r;
}

QList<QVariant> ClavesEnvioDocumento(int tipo, const QVariant &clave, const QString &filtro)
{
    const QString prefijo = TDDoc::PrefijoDeTipo(tipo);
    const QString campoClave = TDDoc::ClaveDeTipo(tipo);
    QString tabla;
    for (const TablaDDoc &t : TablasDDoc())
        if (prefijo == QLatin1String(t.prefijo))
            tabla = QString::fromLatin1(t.tabla);
    report::CodeFilter f;
    try {
        f = report::CodeFilter::parse(filtro);
    } catch (const report::Error &) {
        // A filter that cannot be parsed is not an error here: it means the current record alone.
        return {clave};
    }
    const db::TableDef *def = db::Catalog::instance().find(tabla);
    const db::ColumnDef *c = def && !f.isEmpty() ? def->column(f.field) : nullptr;
    if (!c || !def->column(campoClave))
        return {clave};
    const bool entero = c->type == db::FieldType::SmallInt || c->type == db::FieldType::Integer ||
                        c->type == db::FieldType::LargeInt || c->type == db::FieldType::AutoInc;
    // The values are bound, a slice at a time (a list's filter may name thousands of rows);
    // the column is one of the master's own, checked above.
    constexpr int kTrozo = 500;
    QList<QVariant> r;
    // 1200 values make three queries of 500, 500 and 200, and the placeholder names start again at
    // v0 in each.
    for (qsizetype i = 0; i < f.values.size(); i += kTrozo) {
        db::Params p;
        QStringList marcas;
        for (qsizetype k = i; k < qMin(f.values.size(), i + kTrozo); ++k) {
            const QString n = QStringLiteral("v%1").arg(k - i);
            marcas << QLatin1Char(':') + n;
            p.append({n, entero ? QVariant(f.values[k].toLongLong()) : f.values[k]});
        }
        const db::ResultSet rs = DApp->Base().select(
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 IN (%4)")
                .arg(campoClave, def->name, c->name, marcas.join(QStringLiteral(", "))),
            p);
        for (const auto &fila : rs.rows)
            r << fila.value(0);
    }
    // The slices are separate queries, so the whole list is sorted here; unique needs that too, as
    // it drops only neighbouring duplicates.
    std::sort(r.begin(), r.end(), [](const QVariant &a, const QVariant &b) {
        return QVariant::compare(a, b) == QPartialOrdering::Less;
    });
    r.erase(std::unique(r.begin(), r.end()), r.end());
    return r;
}
