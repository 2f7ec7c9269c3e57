#pragma once
// The printed receipts: the record ("Ficha recibo", one page per receipt) and the list
// ("Listado recibos", two lines per receipt), over the receipt report data.

#include "platform/report/Report.h"
#include "platform/report/SqlRows.h"
#include "platform/sys/Money.h"
#include "receipts/Recibo.h"

// The receipt report data: the receipts with every name, address and amount a printed
// receipt needs, read for the receipts printed only.
class TDRec
{
public:
    TDRec();
    report::SqlRows Rec;
};

// The amounts a printed receipt settles with each side, computed in the working currency.
// Printed receipts follow their own rules for the sub-agent and collector, computed for every
// receipt whatever its situations (the receipt window's are CalculaImportesRecibo).
struct LiquidacionRecibo
{
    Money cNetA, cNetS, cNetC, liqA, liqS, liqC, saldo;
};
LiquidacionRecibo LiquidaReciboInforme(const ImportesRecibo &r, int mediador);

class TQRRecFic : public report::Report
{
public:
    TQRRecFic();
    TDRec &datos() { return m_datos; }

private:
    TDRec m_datos;
};

class TQRRecLis : public report::Report
{
public:
    TQRRecLis();
    TDRec &datos() { return m_datos; }

private:
    TDRec m_datos;
};
