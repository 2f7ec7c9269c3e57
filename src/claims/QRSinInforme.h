#pragma once
// The twelve lists of the claim report windows: portrait, landscape, grouped by insurer,
// sub-agent or key, and the follow-up list with each claim's last follow-up notes. One report
// class; each member is a declaration of its window, titles, orientation, group and columns.

#include "platform/report/Report.h"

class TFormSinInforme;

// The order line of a grouped kind (2 insurer, 3 sub-agent, 4 key) with the window's order as
// its second key.
QString LineaOrdenAgrupada(int tipo, int ordenVentana);

// The list of a kind (0 to 5) of the window's print dialog, over the window's selection.
std::unique_ptr<report::Report> CreaInformeSinInforme(TFormSinInforme &ventana, int tipo);

// Per print run: the claims counted under each follow-up situation.
struct ContadoresSeguimiento
{
    int abiertos = 0, terminados = 0, cerrados = 0, anulados = 0;
    int total() const { return abiertos + terminados + cerrados + anulados; }
    void cuenta(const QString &sit);
};
