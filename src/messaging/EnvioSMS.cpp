#include "EnvioSMS.h"

#include "DDoc.h"
#include "Parlex.h"
#include "core/Configuracion.h"
#include "ui/EnviarInforme.h"

#include <exception>

QString FicheroParlex()
{
    return ArchivoConfiguracion();
}

bool EnviaSMS(const QString &numero, const QString &texto, bool acuse)
{
    try {
        TParlex p(FicheroParlex());
        return p.Conectar() && p.IniciarSesion() && p.EnviarMensaje(numero, texto, acuse);
    } catch (const std::exception &) {
        // The gateway hung up or went silent: the message did not go.
        return false;
    }
}

int UnidadesSMS(const QString &texto)
{
    return int((texto.size() + kUnidadSMS - 1) / kUnidadSMS);
}

namespace {

// The send window's message branch: the register row is written whatever the gateway said,
// "T" when it accepted the message and "E" when not.
const bool servicio = [] {
    EnvioMensajeInforme() = [](const QString &destino, const QString &texto, bool acuse,
                               int cliente) {
        const bool ok = EnviaSMS(destino, texto, acuse);
        TDDoc doc;
        doc.Reg.insert(QStringLiteral("ES"), QStringLiteral("S"));
        doc.Reg.insert(QStringLiteral("Tipo"), 3);
        doc.Reg.insert(QStringLiteral("Medio"), 4);
        doc.Reg.insert(QStringLiteral("Destino"), destino);
        doc.Reg.insert(QStringLiteral("Asunto"), texto.left(255));
        doc.Reg.insert(QStringLiteral("Estado"), ok ? QStringLiteral("T") : QStringLiteral("E"));
        doc.Reg.insert(QStringLiteral("Cli"), cliente);
        doc.GuardaReg();
        return ok;
    };
    return true;
}();

} // namespace
