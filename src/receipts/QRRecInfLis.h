#pragma once
// The printed lists of the receipt report windows: an abbreviated list (A4 portrait) and a
// detailed one (A4 landscape) per window, over a copy of the window's result in its order,
// separated per entity and grouped as the report options say, with the previous receipt and
// the treasury movements of each receipt when asked.

#include "receipts/FormRecInforme.h"
#include "ui/QRListadoAgrupado.h"

class TQRRecInfLis : public TQRListadoAgrupado
{
public:
    TQRRecInfLis(FamiliaRecInforme familia, bool detallado);

    // The previous receipt's percentage: this total x 100 / previous - 100; 0 when either is 0.
    static double PorcentajeAnterior(Money actual, Money anterior);

    FamiliaRecInforme Familia;

private:
    QString TextoSeparacion() const override;
    QVector<Money> ValoresFila() const override;
    QString TextoTotal(int caja, Money total) const override;
    void antesDeImprimir();
    bool reciboAnterior();
    void tesoreria();
    QString par(const QString &codigo, const QString &nombre) const;

    report::MemoryRowSource m_tesoreria;
    QString m_sepTexto;
    bool m_recAnt = false, m_tes = false;
    int m_modo = 0;
};

#define TRAMONTA_QRRECINFLIS(Clase, familia, detallado)                                            \
    class Clase : public TQRRecInfLis                                                              \
    {                                                                                              \
    public:                                                                                        \
        Clase() : TQRRecInfLis(FamiliaRecInforme::familia, detallado) {}                           \
    };
TRAMONTA_QRRECINFLIS(TQRRecCiaLisAbreviado, Compania, false)
TRAMONTA_QRRECINFLIS(TQRRecCiaLisDetallado, Compania, true)
TRAMONTA_QRRECINFLIS(TQRRecProLisAbreviado, Proveedor, false)
TRAMONTA_QRRECINFLIS(TQRRecProLisDetallado, Proveedor, true)
TRAMONTA_QRRECINFLIS(TQRRecInsLisAbreviado, Inspector, false)
TRAMONTA_QRRECINFLIS(TQRRecInsLisDetallado, Inspector, true)
TRAMONTA_QRRECINFLIS(TQRRecSubLisAbreviado, Subagente, false)
TRAMONTA_QRRECINFLIS(TQRRecSubLisDetallado, Subagente, true)
#undef TRAMONTA_QRRECINFLIS
