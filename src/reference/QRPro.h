#pragma once
// The providers' printed file (one per page) and list.

#include "platform/report/Report.h"

// The providers' report data: their rows with the town and province names.
class TDPro
{
public:
    TDPro();
    report::MemoryRowSource Pro;
};

class TQRProFic : public report::Report
{
public:
    TQRProFic();

private:
    TDPro m_datos;
};

class TQRProLis : public report::Report
{
public:
    TQRProLis();

private:
    TDPro m_datos;
};
