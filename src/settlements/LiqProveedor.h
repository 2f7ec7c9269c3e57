#pragma once
// The provider settlement: the insurer settlement with the provider in the insurer's place.
// It takes the receipts, claims and advances whose provider is the party (of one insurer
// only when the selection asks for it) and posts on the provider's sub-accounts.

#include "settlements/Liquidacion.h"

const TipoLiquidacion &TipoLiqProveedor();

class TLiqProveedor : public TLiquidacion
{
public:
    explicit TLiqProveedor(db::Database &base);

protected:
    QString CondicionRecibos() const override;
    QString CondicionSiniestros() const override;
    QString CondicionAnticipos() const override;
    QString RechazoRecibo(int parte, int compania, int proveedor) const override;
    QString RechazoSiniestro(int parte, int compania, int proveedor) const override;
    QString RechazoAnticipo(int parte, int compania, int proveedor) const override;
};
