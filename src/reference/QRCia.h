#pragma once
// The insurers' printed file (one insurer with its contacts per page) and list (three lines
// per insurer), over the insurer rows and their looked-up names.

#include "platform/report/Report.h"
#include "ui/CabecerasInforme.h"

// The insurers' report data: the insurer rows with their town, province and loss adjuster
// names and the composed address lines, and their contacts.
class TDCia
{
public:
    TDCia();
    report::MemoryRowSource Cia;
    report::MemoryRowSource Con;
};

class TQRCiaFic : public report::Report
{
public:
    TQRCiaFic();

private:
    TDCia m_datos;
};

class TQRCiaLis : public report::Report
{
public:
    TQRCiaLis();

private:
    TDCia m_datos;
};
