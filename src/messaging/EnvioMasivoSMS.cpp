/*
 * Costs and runs the SMS sending of one batch of CorDet rows. Both passes take their rows from the
 * same query and resolve the text against a TDDoc opened on each row, so the cost is counted on
 * the texts a run would send. The preparation writes nothing: it reads the credit and compares.
 * The run keeps one login for the whole batch and does not test the credit itself, so callers
 * prepare first. A row the gateway does not accept keeps its Enviado value and is found again by
 * the next run.
 */
#include "EnvioMasivoSMS.h"

#include "DDoc.h"
#include "EnvioSMS.h"
#include "Marcadores.h"
#include "Parlex.h"
#include "core/DApp.h"
#include "platform/db/Database.h"

#include <exception>

namespace {

// The batch's rows that have a mobile and have not been sent to, in their order.
db::ResultSet destinatarios(int batch)
{
    // Callers read these columns by position: 0 is the batch row's key, 1 to 4 the linked records,
    // 5 the mobile and 6 the contact. A new column belongs at the end.
    return DApp->Base().select(
        QStringLiteral("SELECT Codigo, Cliente, Poliza, Recibo, Siniestro, Movil, Persona\n"
                       "FROM CorDet\nWHERE Cor = :c AND Movil <> '' AND Enviado = :e\n"
                       "ORDER BY Codigo"),
        {{QStringLiteral("c"), batch}, {QStringLiteral("e"), false}});
}

// The text for one recipient: the module opened on its batch row and its chains.
QString resuelve(int codigo, const QString &texto, QWidget *padre)
{
    TDDoc ddoc;
    ddoc.Abre(QStringLiteral("Cor"), QStringLiteral("Codigo"), codigo);
    return ResuelveMarcadores(ddoc, texto, false, padre);
}

} // namespace

PreparacionSMS PreparaEnvioMasivo(int batch, const QString &texto, QWidget *padre)
{
    PreparacionSMS p;
    const db::ResultSet filas = destinatarios(batch);
    p.destinatarios = int(filas.rows.size());
    bool prohibido = false;
    {
        // The client lives only inside this block, so no gateway client is held while the texts
        // are resolved below.
        TParlex plx(FicheroParlex());
        try {
            plx.ConectarIniciar();
        } catch (const std::exception &) {
            // A gateway that hangs up reads as a failed account.
        }
        // An exception leaves the flags as they stood, and they decide the message: neither set
        // means no connection, connected without a session means the account was refused.
        if (!plx.Conectado && !plx.SesionIniciada) {
            p.estado = QStringLiteral("Error en conexión de internet");
            prohibido = true;
        } else if (!plx.SesionIniciada) {
            p.estado = QStringLiteral("Error en cuenta");
            prohibido = true;
        }
        p.saldo = plx.Saldo;
    }
    for (const auto &r : filas.rows)
        p.coste += UnidadesSMS(resuelve(r[0].toInt(), texto, padre));
    // A credit equal to the cost is enough: 10 less 10 gives 0 and passes, 10 less 11 gives -1 and
    // stops the run. An earlier connection error keeps its own text.
    if (!prohibido && p.saldo - p.coste < 0) {
        p.estado = QStringLiteral("Saldo actual insuficiente");
        prohibido = true;
    }
    // No recipients, or only empty texts, cost 0: the run is then not prepared although nothing
    // forbade it, and estado stays empty.
    p.preparado = !prohibido && p.coste > 0;
    if (p.preparado)
        p.estado = QStringLiteral("Envío preparado");
    return p;
}

ResultadoMasivo EnviaMasivoSMS(int batch, const QString &texto, const QString &asunto, bool acuse,
                               const std::function<void(int, int)> &progreso, QWidget *padre)
{
    ResultadoMasivo res;
    const db::ResultSet filas = destinatarios(batch);
    TParlex plx(FicheroParlex());
    try {
        res.iniciado = plx.Conectar() && plx.IniciarSesion();
    } catch (const std::exception &) {
        res.iniciado = false;
    }
    if (!res.iniciado)
        return res;
    db::Database &base = DApp->Base();
    const int total = int(filas.rows.size());
    for (int i = 0; i < total; ++i) {
        const auto &r = filas.rows[i];
        const int codigo = r[0].toInt();
        TDDoc ddoc;
        ddoc.Abre(QStringLiteral("Cor"), QStringLiteral("Codigo"), codigo);
        const QString mensaje = ResuelveMarcadores(ddoc, texto, false, padre);
        // Stays false when the call throws, so the row counts as a failure and the loop goes on to
        // the next.
        bool aceptado = false;
        try {
            aceptado = plx.EnviarMensaje(r[5].toString(), mensaje, acuse);
        } catch (const std::exception &) {
            // The gateway went away: this and the following messages did not go.
        }
        if (aceptado) {
            // The recipient's mark and its register row stand or fall together.
            db::Transaction t(base);
            base.exec(QStringLiteral("UPDATE CorDet\nSET Medio = 'M', Enviado = :e\n"
                                     "WHERE Codigo = :c"),
                      {{QStringLiteral("e"), true}, {QStringLiteral("c"), codigo}});
            ddoc.Reg.insert(QStringLiteral("ES"), QStringLiteral("S"));
            ddoc.Reg.insert(QStringLiteral("Tipo"), 3);
            ddoc.Reg.insert(QStringLiteral("Medio"), 4);
            ddoc.Reg.insert(QStringLiteral("Estado"), QStringLiteral("T"));
            ddoc.Reg.insert(QStringLiteral("IDTipoDestino"), 1);
            ddoc.Reg.insert(QStringLiteral("IDDestino"), r[1].toInt());
            ddoc.Reg.insert(QStringLiteral("Contacto"), r[6].toString().left(76));
            ddoc.Reg.insert(QStringLiteral("Destino"), r[5].toString());
            // The subject is resolved only for accepted messages, and it has no part in the cost.
            ddoc.Reg.insert(QStringLiteral("Asunto"),
                            ResuelveMarcadores(ddoc, asunto, false, padre).left(255));
            ddoc.Reg.insert(QStringLiteral("Comentario"), mensaje);
            // The most specific record the recipient came with.
            const char *enlace = r[4].toInt() != 0   ? "Sin"
                                 : r[3].toInt() != 0 ? "Rec"
                                 : r[2].toInt() != 0 ? "Pol"
                                                     : "Cli";
            // Tests in the same order as enlace, so the field name and the column must change
            // together. With Poliza 7, Recibo 9 and Siniestro 0 they give "Rec" and column 3, and
            // 9 is stored.
            const int columna = r[4].toInt() != 0   ? 4
                                : r[3].toInt() != 0 ? 3
                                : r[2].toInt() != 0 ? 2
                                                    : 1;
            ddoc.Reg.insert(QString::fromLatin1(enlace), r[columna].toInt());
            ddoc.GuardaReg();
            t.commit();
            ++res.enviados;
        } else {
            ++res.fallos;
        }
        if (progreso)
            progreso(i + 1, total);
    }
    return res;
}

QString MensajeFinMasivo(const ResultadoMasivo &r)
{
    // Tested before fallos, which is also 0 when the login failed.
    if (!r.iniciado)
        return QStringLiteral("Envío no realizado.");
    if (r.fallos > 0)
        return QStringLiteral("Envío finalizado. ") + QString::number(r.fallos) +
               QStringLiteral(" mensajes no se han enviado.");
    return QStringLiteral("Se han enviado todos los mensajes.");
}
