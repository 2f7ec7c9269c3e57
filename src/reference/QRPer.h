#pragma once
// The loss adjusters' printed file (one per page) and list.

#include "platform/report/Report.h"

// The loss adjusters' report data: their rows with the town and province names.
class TDPer
{
public:
    TDPer();
    report::MemoryRowSource Per;
};

class TQRPerFic : public report::Report
{
public:
    TQRPerFic();

private:
    TDPer m_datos;
};

class TQRPerLis : public report::Report
{
public:
    TQRPerLis();

private:
    TDPer m_datos;
};
