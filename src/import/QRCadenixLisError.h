#pragma once
// The incident report of an insurer file's analysis: one block per incident (reference,
// message, detail) in two columns, over the rows the import wizard has loaded.

#include "platform/report/Report.h"

class TQRCadenixLisError : public report::Report
{
public:
    TQRCadenixLisError();
};
