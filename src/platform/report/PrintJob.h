#pragma once
// Handing a ready file (a PDF) to the system's print service (CUPS) as one job on a printer,
// and knowing that it took it: a job the service does not accept is an error naming the
// printer, never a silent success.

#include <QString>

class QPrinter;

namespace report {

// Submits the file as one job named title on the printer ("name" or "name/instance", as the
// system lists them), with the options the user saved for that printer. Answers the job's
// number once the print service has accepted it; throws report::Error with a Spanish
// message naming the printer when the printer does not exist, does not take jobs, or the
// print service cannot be reached.
int submitPrintJob(const QString &printer, const QString &file, const QString &title);

// Qt's printing hands the painted job to the print service when the painter ends, and drops
// the service's answer. Made before painting on a printer of the system (it refuses at once
// a printer that does not exist or does not take jobs), check() after the painter has ended
// throws report::Error naming the printer when the service did not accept the job. Nothing
// is checked for a printer that writes a file.
class PrintJobCheck
{
public:
    explicit PrintJobCheck(const QPrinter &printer);
    void check() const;

private:
    QString m_printer;
};

} // namespace report
