#pragma once
// The sub-agent and collector settlement window: the settlement window over the party's
// settlements, with the party as sub-agent or collector, its collection lines, claim payments
// to credit and payments on account. Also its openers and the selection dialog of "&Prel.".

#include "settlements/FormCiaLiquidacion.h"

// The selection criteria of the last accepted "&Prel." dialog.
extern CriteriosLiquidacion CriteriosLiqSubagente;

// The insurer dialog with payments on account in the place of advances.
class TFormSubLiqSeleccion : public TFormCiaLiqSeleccion
{
    Q_OBJECT
public:
    explicit TFormSubLiqSeleccion(QWidget *owner = nullptr);
};

// Shows the selection dialog; on "&Acept." stores its criteria and answers true.
bool SeleccionaCriteriosLiqSubagente();

class TFormSubLiquidacion : public TFormLiquidacion
{
    Q_OBJECT
public:
    explicit TFormSubLiquidacion(QWidget *owner = nullptr);
};

extern QPointer<TFormSubLiquidacion> FormSubLiquidacion;

// The openers: the main window's single window (positioned when codigo > 0) and the modal
// instances on a settlement, on the settlement of a party's receipt (sit: the situation of
// the party's side), claim payment, collection line or payment on account.
void AbreLiqSubagente(int codigo);
int AbreLiqSubagenteModal(int codigo);
int AbreLiqSubagenteRecibo(int recibo, int parte, const QString &sit);
int AbreLiqSubagentePagoSiniestro(int pago);
int AbreLiqSubagenteTesoreria(int linea);
int AbreLiqSubagenteEntrega(int entrega);
