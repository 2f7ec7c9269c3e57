#pragma once
// The workshops and service firms' printed file (one per page) and list.

#include "platform/report/Report.h"

// The workshops and service firms' report data: their rows with the town and province names.
class TDTal
{
public:
    TDTal();
    report::MemoryRowSource Tal;
};

class TQRTalFic : public report::Report
{
public:
    TQRTalFic();

private:
    TDTal m_datos;
};

class TQRTalLis : public report::Report
{
public:
    TQRTalLis();

private:
    TDTal m_datos;
};
