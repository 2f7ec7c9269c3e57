#pragma once
// The provider settlement window: the insurer settlement's window over the provider's
// settlements, with the insurer filter in its selection dialog and "Asto" to post a
// terminated settlement's entry again. Also its openers.

#include "settlements/FormCiaLiquidacion.h"

class TComboCodigo;

// The selection criteria of the last accepted "&Prel." dialog of the provider settlement.
extern CriteriosLiquidacion CriteriosLiqProveedor;

// The insurer dialog with "Proveedor" in the place of "Compañía" and an insurer to keep to.
class TFormProLiqSeleccion : public TFormCiaLiqSeleccion
{
    Q_OBJECT
public:
    explicit TFormProLiqSeleccion(QWidget *owner = nullptr);
    CriteriosLiquidacion Criterios() const; // the insurer filter too

    TComboCodigo *ComboCompania;
};

// Shows the selection dialog; on "&Acept." stores its criteria and answers true.
bool SeleccionaCriteriosLiqProveedor();

class TFormProLiquidacion : public TFormLiquidacion
{
    Q_OBJECT
public:
    explicit TFormProLiquidacion(QWidget *owner = nullptr);
};

extern QPointer<TFormProLiquidacion> FormProLiquidacion;

void AbreLiqProveedor(int codigo);
int AbreLiqProveedorModal(int codigo);
int AbreLiqProveedorRecibo(int recibo, const QString &sitA);
int AbreLiqProveedorPagoSiniestro(int pago);
int AbreLiqProveedorTesoreria(int linea);
int AbreLiqProveedorAnticipo(int anticipo);
