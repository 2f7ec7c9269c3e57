#pragma once
// The settlement with a sub-agent or collector: the shared settlement engine working on the
// receipt side of the party (SitS when it is the receipt's sub-agent, SitC when its
// collector), crediting the claim payments to be credited to the sub-agent and deducting the
// party's payments on account.

#include "settlements/Liquidacion.h"

const TipoLiquidacion &TipoLiqSubagente();

class TLiqSubagente : public TLiquidacion
{
public:
    explicit TLiqSubagente(db::Database &base);

    int IncluyeRecibosCobrados(int liq, const CriteriosLiquidacion &c) override;
    int IncluyeRecibosAnulados(int liq, const CriteriosLiquidacion &c) override;
    int IncluyePagosSiniestro(int liq, const CriteriosLiquidacion &c) override;
    QString IncluyeCobrado(int liq, int recibo) override;
    QString IncluyeAnulado(int liq, int recibo) override;
    QString IncluyePago(int liq, int pago) override;
    QString IncluyeAnticipo(int liq, int entrega) override;
    QStringList VerificaLiquidacion(int liq, bool *errores) override;

    // The net amount of a collected row: the premium less commission plus withholding when
    // the party holds the premium, otherwise only what the commission leaves.
    static Money Liquido(Money total, Money com, Money ir, bool cobCia, bool cobBan, int subAgente,
                         int cobrador, int parte);

protected:
    QString CondicionAnticipos() const override;
    bool CuentaPrima(const ReciboLiquidado &r, int parte, bool cobrado) const override;
    int MarcaRecibos(int liq, int parte, bool cobrados, bool liquidar, const QDate &feLiq) override;
    QString ReciboPendiente(int parte, bool cobrados, db::Params &p) const override;

private:
    int incluyeRecibos(int liq, const CriteriosLiquidacion &c, bool cobrados);
    QString incluyeRecibo(int liq, int recibo, bool cobrado);
};
