#pragma once
// Payment notices: the receipts of a notice, each with its holder's name, NIF and address as
// they were when the receipt was added, so letters and the printed notice keep that address.

#include "receipts/Remesa.h"

#include <QDate>

namespace db {
class Database;
}

struct CriteriosAviso
{
    int subagente = 0, compania = 0;
    QDate efectoDesde, efectoHasta, cargoDesde, cargoHasta;
    // Unchecked: the flag must be off; checked: on; partially checked: no condition.
    Qt::CheckState aviCobro = Qt::PartiallyChecked, cobCia = Qt::PartiallyChecked,
                   cobBan = Qt::PartiallyChecked;
    bool produccion = true, cartera = true, extornos = true, suplementos = true;
};

// The condition over "Recibo r" and "Poliza p": terms each beginning with " And ", values bound.
CondicionSeleccion CondicionRecibosAviso(const CriteriosAviso &c);

// Adds the receipts of the condition to a notice, skipping those already in it; answers how
// many the condition found (0: nothing was added).
int AnadeRecibosAviso(db::Database &b, int aviso, const CondicionSeleccion &condicion);
// Adds one receipt; false when it already belongs to the notice or does not exist.
bool IncluyeReciboAviso(db::Database &b, int aviso, int recibo);
// Deletes a notice with all its rows, in one unit.
void EliminaAviso(db::Database &b, int aviso);
// "1 Recibo", n + " Recibos", empty without rows.
QString TextoNumeroRecibos(int n);
