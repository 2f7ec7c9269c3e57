#pragma once
// The inspectors' printed file (one per page) and list.

#include "platform/report/Report.h"

// The inspectors' report data: their rows with the town and province names.
class TDIns
{
public:
    TDIns();
    report::MemoryRowSource Ins;
};

class TQRInsFic : public report::Report
{
public:
    TQRInsFic();

private:
    TDIns m_datos;
};

class TQRInsLis : public report::Report
{
public:
    TQRInsLis();

private:
    TDIns m_datos;
};
