#pragma once
// The summary ("Abreviado", one line a payment, portrait) and detail ("Detallado", two lines
// with the claim's data, landscape) reports of the claim-payment windows: an optional page
// break per main entity, an optional grouping level, counts and totals in the working currency
// with their counter-values, the letterhead, the criteria legend and a comment. One report class
// for the three windows and both layouts.

#include "platform/report/Report.h"

#include <memory>

class TFormSinPago;

// What the print dialog asks for one run.
struct OpcionesInformeSinPago
{
    bool detallado = false;
    bool separado = false;
    int agrupacion = 0; // 0 "Ninguno" ... 9 "Provincia sntro."
    bool criterios = true;
    QString comentario;
};

std::unique_ptr<report::Report> CreaInformeSinPago(TFormSinPago &ventana,
                                                   const OpcionesInformeSinPago &opciones);
