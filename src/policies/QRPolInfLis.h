#pragma once
// The printed lists of the proposal and policy report windows: an abbreviated list (A4
// portrait) and a detailed one (A4 landscape) per window, over a copy of the window's result
// in its order, one section per centre party and grouped as the report options say, each
// total line with the six counts by situation and motive.

#include "policies/FormPolInforme.h"
#include "ui/QRListadoAgrupado.h"

class TQRPolInfLis : public TQRListadoAgrupado
{
public:
    TQRPolInfLis(FamiliaPolInforme familia, bool detallado);

    FamiliaPolInforme Familia;

private:
    QString TextoSeparacion() const override;
    QVector<Money> ValoresFila() const override;
    QString TextoTotal(int caja, Money total) const override;
    void antesDeImprimir();
    QString par(const QString &codigo, const QString &nombre) const;
    QString columna(const QString &clave) const;

    QList<QPair<QString, double>> m_linea1, m_linea2; // column keys and widths
};

// "code name" of a party of the current row; only the name when the row names no party.
QString ParPol(const report::RowSource *r, const QString &codigo, const QString &nombre);

#define TRAMONTA_QRPOLINFLIS(Clase, familia, detallado)                                            \
    class Clase : public TQRPolInfLis                                                              \
    {                                                                                              \
    public:                                                                                        \
        Clase() : TQRPolInfLis(FamiliaPolInforme::familia, detallado) {}                           \
    };
TRAMONTA_QRPOLINFLIS(TQRPolSubLisAbreviado, Subagente, false)
TRAMONTA_QRPOLINFLIS(TQRPolSubLisDetallado, Subagente, true)
TRAMONTA_QRPOLINFLIS(TQRPolCiaLisAbreviado, Compania, false)
TRAMONTA_QRPOLINFLIS(TQRPolCiaLisDetallado, Compania, true)
TRAMONTA_QRPOLINFLIS(TQRPolProLisAbreviado, Proveedor, false)
TRAMONTA_QRPOLINFLIS(TQRPolProLisDetallado, Proveedor, true)
TRAMONTA_QRPOLINFLIS(TQRPolInsLisAbreviado, Inspector, false)
TRAMONTA_QRPOLINFLIS(TQRPolInsLisDetallado, Inspector, true)
#undef TRAMONTA_QRPOLINFLIS

// The two list classes of a member, abbreviated first.
QList<report::ReportClass> ListasPolInforme(FamiliaPolInforme familia);
