#pragma once
// The policy links' printed card (one link with its member policies) and list (one line per
// link).

#include "platform/report/Report.h"

// The links' report data: the link rows and their members with the looked-up policy,
// holder and insured object.
class TDPVin
{
public:
    TDPVin();
    report::MemoryRowSource PolVin;
    report::MemoryRowSource PolVinD;
};

class TQRPolVinFic : public report::Report
{
public:
    TQRPolVinFic();

private:
    TDPVin m_datos;
};

class TQRPolVinLis : public report::Report
{
public:
    TQRPolVinLis();

private:
    TDPVin m_datos;
};
