#pragma once
// The detailed list of policy appendices: each appendix under its policy's data, grouped by
// insurer, sub-agent, provider or holder as the options say, counted by state.

#include "platform/report/Report.h"

class TQRPolApeLisDetallado : public report::Report
{
public:
    TQRPolApeLisDetallado();

private:
    struct Cuenta
    {
        int n = 0, pendientes = 0, terminados = 0;
    };
    void cuenta(Cuenta &c) const;
    void ponCuentas(const QString &prefijo, const Cuenta &c);
    void antesDeImprimir();

    QString m_agrTitulo, m_agrCampo, m_agrCodigo, m_ultimoAgr;
    Cuenta m_cAgr, m_cTot;
};
