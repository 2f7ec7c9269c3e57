#include "Membrete.h"

#include "core/Configuracion.h"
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
        {QStringLiteral("QRLabelLicTit"), NombreTitular + kSeparador + NifMediador},
        {QStringLiteral("QRLabelDir"), m.Via + QLatin1Char(' ') + m.Direccion},
        {QStringLiteral("QRLabelPob"), m.Postal + QLatin1Char(' ') + m.Poblacion +
                                           QStringLiteral(" (") + m.Provincia + QLatin1Char(')')},
        {QStringLiteral("QRLabelTlf"),
         QStringLiteral("Tlf ") + m.Telefono1 + QStringLiteral("  Fax ") + m.Fax},
        {QStringLiteral("QRLabelInt"), m.Web + kSeparador + m.Email},
    };
}

void RellenaCabecera(const std::function<bool(const QString &, const QString &)> &ponTexto)
{
    for (const TLineaMembrete &l : TextosMembrete())
        ponTexto(l.etiqueta, l.texto);
}

void RellenaCabecera(report::Report &informe)
{
    RellenaCabecera([&informe](const QString &etiqueta, const QString &texto) {
        return informe.setCaption(etiqueta, texto);
    });
}
