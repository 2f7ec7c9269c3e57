#pragma once
// Handing a ready file (a PDF) to the system's print service (CUPS) as one job on a printer,
// and knowing that it took it: a job the service does not accept is an error naming the
// printer, never a silent success; a job taken by a stopped printer waits in its queue, and
// the user is told so.

#include <QString>

class QPrinter;

namespace report {

// Submits the file as one job named title on the printer ("name" or "name/instance", as the
// system lists them), with the options the user saved for that printer. Answers the job's
// number once the print service has accepted it; throws report::Error with a Spanish
// message naming the printer when the printer does not exist, does not take jobs, or the
// print service cannot be reached.
int submitPrintJob(const QString &printer, const QString &file, const QString &title);

// Throws report::Error, as submitPrintJob does, when the printer does not exist, does not take
// jobs, or the print service cannot be reached: asked before a document is made for it.
void requirePrinterTakesJobs(const QString &printer);

// A printer that takes jobs but is stopped (what cupsdisable does) keeps them in its queue
// until it is resumed. Answers the Spanish notice saying so for the printer named ("name" or
// "name/instance"), speaking of that many documents sent, when the print service says the
// printer is stopped; an empty text otherwise (a printer that prints, or none to ask about).
QString stoppedPrinterNotice(const QString &printer, int documents = 1);

// Qt's printing hands the painted job to the print service when the painter ends, and drops
// the service's answer. Made before painting on a printer of the system (it refuses at once
// a printer that does not exist or does not take jobs), check() after the painter has ended
// throws report::Error naming the printer when the service did not accept the job, and tells
// the user with a warning box when the printer took it but is stopped (stoppedPrinterNotice).
// Nothing is checked for a printer that writes a file.
class PrintJobCheck
{
public:
    explicit PrintJobCheck(const QPrinter &printer);
    void check() const;

private:
    QString m_printer;
};

} // namespace report
