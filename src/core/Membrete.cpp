/*
 * Composes the letterhead texts from the global settings and writes them to labels by name.
 * TextosMembrete reads the settings anew on each call, the callback form of RellenaCabecera walks
 * its list, and the report form supplies a callback that sets captions.
 */
#include "Membrete.h"

#include "core/Configuracion.h"
#include "core/Piezas.h"
#include "platform/report/Report.h"

namespace {

// A space, the middle dot and a space.
const QString kSeparador = QStringLiteral(" \u00B7 ");

} // namespace

QVector<TLineaMembrete> TextosMembrete()
{
    const TDatosMembrete &m = DatosMembrete;
    return {
        {QStringLiteral("QRLabelEmp"), NombreComercial},
        {QStringLiteral("QRLabelEmpSom"), NombreComercial},
        {QStringLiteral("QRLabelLicTit"), UnePiezas({NombreTitular, NifMediador}, kSeparador)},
        {QStringLiteral("QRLabelDir"), UneDireccion(m.Via, m.Direccion)},
        {QStringLiteral("QRLabelPob"), UnePoblacion(m.Postal, m.Poblacion, m.Provincia)},
        {QStringLiteral("QRLabelTlf"), UnePiezas({ConRotulo(QStringLiteral("Tlf "), m.Telefono1),
                                                  ConRotulo(QStringLiteral("Fax "), m.Fax)},
                                                 QStringLiteral("  "))},
        {QStringLiteral("QRLabelInt"), UnePiezas({m.Web, m.Email}, kSeparador)},
    };
}

void RellenaCabecera(const std::function<bool(const QString &, const QString &)> &ponTexto)
{
    // The callback's answer is ignored, so a missing label does not stop the rest.
    for (const TLineaMembrete &l : TextosMembrete())
        ponTexto(l.etiqueta, l.texto);
}

void RellenaCabecera(report::Report &informe)
{
    // The lambda selects the callback overload. It holds informe by reference, which is enough
    // because it is used only during this call.
    RellenaCabecera([&informe](const QString &etiqueta, const QString &texto) {
        return informe.setCaption(etiqueta, texto);
    });
}
