#pragma once
// The lists of the claim report windows: portrait, landscape, grouped by insurer, sub-agent,
// provider or key, and the follow-up list with each claim's last follow-up notes. One report
// class; each member is a declaration of its window, titles, orientation, group and columns.

#include "platform/report/Report.h"

class TFormSinInforme;

// The column of an entry of the windows' "Ordenado" ("sin.Codigo" ...).
QString CampoOrdenSin(int orden);
// The group column of a kind of the window's print dialog ("sin.Compania"), empty when the
// kind is not grouped.
QString GrupoInformeSin(const TFormSinInforme &ventana, int tipo);
// The order line of a grouped kind: its group column with the window's order as second key.
QString LineaOrdenAgrupada(const QString &grupo, int ordenVentana);

// The list of a kind of the window's print dialog, over the window's selection.
std::unique_ptr<report::Report> CreaInformeSinInforme(TFormSinInforme &ventana, int tipo);

// Per print run: the claims counted under each follow-up situation. Strict: a situation other
// than the four counted ones adds to none (the provider list); otherwise it counts as cancelled.
struct ContadoresSeguimiento
{
    int abiertos = 0, terminados = 0, cerrados = 0, anulados = 0;
    bool estricto = false;
    int total() const { return abiertos + terminados + cerrados + anulados; }
    void cuenta(const QString &sit);
};
