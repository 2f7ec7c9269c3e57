/*
 * Opens the policy, the receipts or the claim that a row of a claims dataset points to. An
 * inactive dataset and then a missing right each end with a message before the row is read. After
 * both checks the code is taken from the row and the matching window is called.
 */
#include "claims/FilaSiniestro.h"

#include "claims/FormSiniestro.h"
#include "core/Permisos.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "policies/FormPoliza.h"
#include "receipts/FormDlgPolLisRecibo.h"

void AbreDesdeFilaSin(QWidget *ventana, db::Dataset &filas, AccionFilaSin accion,
                      const QString &campo)
{
    if (!filas.Active())
        return ui::error(QStringLiteral("No se han encontrado Siniestros."), ventana);
    // The receipts of the policy are the receipt list's: the same right as opening it.
    const int area = accion == AccionFilaSin::Poliza    ? 22
                     : accion == AccionFilaSin::Recibos ? 35
                                                        : 48;
    if (!TienePermiso(area, 0))
        return ui::error(QStringLiteral("No autorizado a realizar esta operación"), ventana);
    ui::guarded(ventana, [&] {
        // The field must suit the action: a policy code for Poliza and Recibos, a claim code for
        // Siniestro.
        const int codigo = filas.FieldByName(campo).AsInteger();
        switch (accion) {
        case AccionFilaSin::Poliza:
            AbrePolizaModal(codigo);
            break;
        case AccionFilaSin::Recibos:
            MuestraRecibosPoliza(codigo);
            break;
        case AccionFilaSin::Siniestro:
            AbreSiniestro(codigo);
            break;
        }
    });
}
