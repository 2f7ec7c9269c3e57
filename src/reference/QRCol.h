#pragma once
// The collaborators' printed file (one collaborator per page with the letterhead), list
// (two lines per collaborator) and sheet of address labels (2 x 8 per A4 page).

#include "platform/report/Report.h"

// The collaborators' report data: the collaborator rows with their town, province and bank
// names and the composed name, address, telephone and account lines.
class TDSub
{
public:
    TDSub();
    report::MemoryRowSource Sub;
};

class TQRColFic : public report::Report
{
public:
    TQRColFic();

private:
    TDSub m_datos;
};

class TQRColLis : public report::Report
{
public:
    TQRColLis();

private:
    TDSub m_datos;
};

// Labels of 105.04 x 36.78 mm, two per row, filled row by row, no margins.
class TQRColEtiA4105x37 : public report::Report
{
public:
    TQRColEtiA4105x37();

private:
    TDSub m_datos;
};
