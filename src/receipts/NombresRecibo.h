#pragma once
// The names a receipt's codes are shown with in the lists.

#include <QString>

// SitA, SitS, SitC: "Pendiente", "Cobrado", "Anulado", "Cobrado/Liquidado", "Anulado/Baja".
QString NombreSituacionRecibo(const QString &sit);
// TipRec: "Producción", "Cartera", "Suplemento", "Extorno".
QString NombreTipoRecibo(const QString &tipRec);
