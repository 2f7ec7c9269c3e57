#pragma once
// The products' printed file (one product with its commissions and guarantees per page)
// and list (one line per product).

#include "platform/report/Report.h"

// The products' report data: the product rows with their insurer's name and their
// guarantees laid out in two columns, the insurer commission rows and the sub-agent
// commission rows.
class TDRam
{
public:
    TDRam();
    report::MemoryRowSource Ram;
    report::MemoryRowSource Pri;
    report::MemoryRowSource Com;
};

class TQRPrdFic : public report::Report
{
public:
    TQRPrdFic();

private:
    TDRam m_datos;
};

class TQRPrdLis : public report::Report
{
public:
    TQRPrdLis();

private:
    TDRam m_datos;
};
