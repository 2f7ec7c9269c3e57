#pragma once
// The printed lists of the receipt report windows: an abbreviated list (A4 portrait) and a
// detailed one (A4 landscape) per window, over a copy of the window's result in its order,
// separated per entity and grouped as the report options say, with the previous receipt and
// the treasury movements of each receipt when asked.

#include "platform/report/Report.h"
#include "platform/sys/Money.h"
#include "receipts/FormRecInforme.h"

#include <QStringList>

class TQRRecLis : public report::Report
{
public:
    TQRRecLis(FamiliaRecInforme familia, bool detallado);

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

#define TRAMONTA_QRRECLIS(Clase, familia, detallado)                                               \
    class Clase : public TQRRecLis                                                                 \
    {                                                                                              \
    public:                                                                                        \
        Clase() : TQRRecLis(FamiliaRecInforme::familia, detallado) {}                              \
    };
TRAMONTA_QRRECLIS(TQRRecCiaLisAbreviado, Compania, false)
TRAMONTA_QRRECLIS(TQRRecCiaLisDetallado, Compania, true)
TRAMONTA_QRRECLIS(TQRRecProLisAbreviado, Proveedor, false)
TRAMONTA_QRRECLIS(TQRRecProLisDetallado, Proveedor, true)
TRAMONTA_QRRECLIS(TQRRecInsLisAbreviado, Inspector, false)
TRAMONTA_QRRECLIS(TQRRecInsLisDetallado, Inspector, true)
TRAMONTA_QRRECLIS(TQRRecSubLisAbreviado, Subagente, false)
TRAMONTA_QRRECLIS(TQRRecSubLisDetallado, Subagente, true)
#undef TRAMONTA_QRRECLIS
