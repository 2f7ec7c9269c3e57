#pragma once
// The printed lists of the proposal and policy report windows: an abbreviated list (A4
// portrait) and a detailed one (A4 landscape) per window, over a copy of the window's result
// in its order, one section per centre party and grouped as the report options say, each
// total line with the six counts by situation and motive.

#include "platform/report/Report.h"
#include "policies/FormPolInforme.h"

#include <QStringList>

class TQRPolInfLis : public report::Report
{
public:
    TQRPolInfLis(FamiliaPolInforme familia, bool detallado);

    // The order of the printed rows: separation field, grouping field, then the window's
    // order, without repeating a field.
    static QStringList Orden(const QString &separacion, const QString &agrupacion,
                             const QStringList &ventana);

    FamiliaPolInforme Familia;
    bool Detallado;

private:
    struct Cuenta
    {
        int n = 0, propuesta = 0, vigor = 0, anulada = 0, bajas = 0, nulos = 0;
    };
    void cuenta(Cuenta &c) const;
    void ponCuentas(const QString &prefijo, const Cuenta &c);
    void antesDeImprimir();
    QString texto(const QString &campo) const;
    QString par(const QString &codigo, const QString &nombre) const;
    QString columna(const QString &clave) const;

    QList<QPair<QString, double>> m_linea1, m_linea2; // column keys and widths
    QString m_sepCampo, m_agrTitulo, m_agrCampo, m_agrTexto, m_agrCodigo, m_ultimoAgr;
    Cuenta m_cAgr, m_cSep, m_cTot;
};

// The page header shared by the policy lists: letterhead, title, model, date, time, user,
// page, then a child band for the separation text (when sep) and one for the note.
void CabeceraListadoPol(report::Report &r, report::Band &ph, bool sep);
// Six (or three) boxes of counts under their captions, named Tot<prefijo><i>.
void CajasCuentaPol(report::Report &r, report::Band &b, const QString &prefijo,
                    const QStringList &titulos, double y);
// The page footer with the legend of the conditions.
void PieCondicionesPol(report::Report &r);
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
