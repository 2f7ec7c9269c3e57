#pragma once
// Printing: the printers installed in the system, the application's current printer,
// and the printer object of a prepared report (its pages, its title, where it prints).

#include "PreparedReport.h"

#include <QString>
#include <QStringList>
#include <memory>

class QPrinter;
class QWidget;

namespace report {

// Names of the installed printers, the system's default first as the system lists them.
QStringList installedPrinters();
// The application's current printer: the system default until another is chosen; -1 none.
int currentPrinterIndex();
void setCurrentPrinterIndex(int index);

// The printer object of a prepared report: what the preview shows and prints.
class ReportPrinter
{
public:
    ReportPrinter(std::shared_ptr<PreparedReport> pages, int printerIndex);
    ~ReportPrinter();

    std::shared_ptr<PreparedReport> pages() const { return m_pages; }
    QString title() const { return m_pages ? m_pages->title : QString(); }
    int pageCount() const { return m_pages ? m_pages->pageCount() : 0; }
    int printerIndex() const { return m_printerIndex; }
    void setPrinterIndex(int index) { m_printerIndex = index; }
    // A file name makes print() write a PDF file instead of printing.
    QString outputFile() const { return m_outputFile; }
    void setOutputFile(const QString &path) { m_outputFile = path; }

    // Prints every page; throws report::Error when there is no printer or it fails.
    void print();
    // The system's printer dialog for this printer; false when cancelled.
    bool printSetup(QWidget *parent);

private:
    QPrinter &printer();

    std::shared_ptr<PreparedReport> m_pages;
    int m_printerIndex;
    QString m_outputFile;
    std::unique_ptr<QPrinter> m_printer;
};

} // namespace report
