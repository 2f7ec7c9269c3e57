#pragma once
// The printed lists of the receipt report windows: an abbreviated list (A4 portrait) and a
// detailed one (A4 landscape) per window, over a copy of the window's result in its order,
// separated per entity and grouped as the report options say, with the previous receipt and
// the treasury movements of each receipt when asked.

#include "platform/report/Report.h"
#include "platform/sys/Money.h"
#include "receipts/FormRecInforme.h"

#include <QStringList>

class TQRRecInfLis : public report::Report
{
public:
    TQRRecInfLis(FamiliaRecInforme familia, bool detallado);

    // The order of the printed rows: separation field, grouping field, then the window's
    // order, without repeating a field.
    static QStringList Orden(const QString &separacion, const QString &agrupacion,
                             const QStringList &ventana);
    // The previous receipt's percentage: this total x 100 / previous - 100; 0 when either is 0.
    static double PorcentajeAnterior(Money actual, Money anterior);

    FamiliaRecInforme Familia;
    bool Detallado;

private:
    struct Suma
    {
        qint64 n = 0;
        Money total, tercero, saldo, prima, comision, retencion, liquido;
    };
    void suma(Suma &s) const;
    void pieTotales(report::Band &b, const QString &prefijo, double y);
    void ponTotales(const QString &prefijo, const Suma &s);
    void antesDeImprimir();
    bool reciboAnterior();
    void tesoreria();
    QString texto(const QString &campo) const;
    QString par(const QString &codigo, const QString &nombre) const;

    report::MemoryRowSource m_tesoreria;
    QString m_sepCampo, m_sepTexto, m_agrTitulo, m_agrCampo, m_agrTexto, m_agrCodigo;
    QString m_ultimoSep, m_ultimoAgr;
    bool m_recAnt = false, m_tes = false;
    int m_modo = 0;
    Suma m_sumAgr, m_sumSep, m_sumTot;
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
