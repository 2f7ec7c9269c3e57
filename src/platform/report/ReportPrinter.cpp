/*
 * Turns a printer choice kept as an index into a QPrinter and sends a prepared report to it or to
 * a PDF file. One choice is shared by the whole process and falls back to the system default; a
 * ReportPrinter may hold its own index instead. The setup dialog and the print run work on the
 * same QPrinter, so a page range chosen in the first reaches the second.
 */
#include "ReportPrinter.h"

#include "PrintJob.h"
#include "RowSource.h"
#include "platform/ui/Modal.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <optional>

namespace report {

namespace {

// Unset until a window chooses a printer: then the system default applies.
std::optional<int> &chosenPrinter()
{
    static std::optional<int> index;
    return index;
}

} // namespace

QStringList installedPrinters()
{
    return QPrinterInfo::availablePrinterNames();
}

int currentPrinterIndex()
{
    const QStringList names = installedPrinters();
    // The index is tested against a list read just now, since a printer may have gone since it was
    // chosen.
    if (chosenPrinter() && *chosenPrinter() >= 0 && *chosenPrinter() < names.size())
        return *chosenPrinter();
    return int(names.indexOf(QPrinterInfo::defaultPrinterName()));
}

void setCurrentPrinterIndex(int index)
{
    chosenPrinter() = index;
}

ReportPrinter::ReportPrinter(std::shared_ptr<PreparedReport> pages, int printerIndex)
    : m_pages(std::move(pages)), m_printerIndex(printerIndex)
{
}

ReportPrinter::~ReportPrinter() = default;

QPrinter &ReportPrinter::printer()
{
    const QStringList names = installedPrinters();
    const int index = m_printerIndex >= 0 ? m_printerIndex : currentPrinterIndex();
    const QString name = index >= 0 && index < names.size() ? names[index] : QString();
    // A new object is built only when the name differs; rebuilding it each time would lose the
    // dialog's settings.
    if (!m_printer || m_printer->printerName() != name) {
        m_printer =
            std::make_unique<QPrinter>(QPrinterInfo::printerInfo(name), QPrinter::HighResolution);
        m_printer->setFullPage(true);
    }
    return *m_printer;
}

void ReportPrinter::print()
{
    if (!m_pages)
        return;
    if (!m_outputFile.isEmpty()) {
        m_pages->writePdf(m_outputFile);
        return;
    }
    QPrinter &p = printer();
    if (p.printerName().isEmpty())
        throw Error(QStringLiteral("No hay ninguna impresora instalada."));
    p.setDocName(title());
    p.setFullPage(true);
    const PrintJobCheck aceptado(p);
    // Qt gives 0 for both ends when no range was set, so the first page is raised to 1.
    m_pages->paint(p, std::max(1, p.fromPage()), p.toPage());
    aceptado.check();
}

bool ReportPrinter::printSetup(QWidget *parent)
{
    QPrinter &p = printer();
    QPrintDialog dialog(&p, parent);
    if (ui::EjecutaModal(dialog) != QDialog::Accepted)
        return false;
    // The dialog may have switched p to another printer; without the new index the next printer()
    // call would replace it.
    const int index = int(installedPrinters().indexOf(p.printerName()));
    if (index >= 0)
        m_printerIndex = index;
    return true;
}

} // namespace report
