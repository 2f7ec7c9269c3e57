#include "platform/report/PrintJob.h"

#include "platform/report/RowSource.h"
#include "platform/ui/Dialogs.h"

#include <QFile>
#include <QPrinter>
#include <cups/cups.h>

namespace report {

namespace {

// Whether the print service answers at all: libcups says "no such printer" also when there
// is no service to ask.
bool servicioResponde()
{
    http_t *http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                10000, nullptr);
    if (!http)
        return false;
    httpClose(http);
    return true;
}

// Why the print service refused, for the printer named.
QString motivo(const QString &printer, ipp_status_t estado = cupsLastError())
{
    QString detalle = QString::fromUtf8(cupsLastErrorString()).trimmed();
    // The message ends with its own full stop.
    while (detalle.endsWith(QLatin1Char('.')))
        detalle.chop(1);
    if (!servicioResponde())
        return QStringLiteral("No se puede conectar con el servicio de impresión (CUPS) para "
                              "imprimir en la impresora %1.")
            .arg(printer);
    switch (estado) {
    case IPP_STATUS_ERROR_NOT_FOUND:
        return QStringLiteral("La impresora %1 no existe en el servicio de impresión.")
            .arg(printer);
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
        return QStringLiteral("La impresora %1 no acepta trabajos (está detenida o los rechaza).")
            .arg(printer);
    default:
        break;
    }
    return QStringLiteral("La impresora %1 no ha aceptado el documento%2.")
        .arg(printer, detalle.isEmpty() ? QString() : QStringLiteral(": ") + detalle);
}

struct Destinos
{
    int n = 0;
    cups_dest_t *lista = nullptr;
    ~Destinos() { cupsFreeDests(n, lista); }
};

struct Opciones
{
    int n = 0;
    cups_option_t *lista = nullptr;
    ~Opciones() { cupsFreeOptions(n, lista); }
};

} // namespace

int submitPrintJob(const QString &printer, const QString &file, const QString &title)
{
    const QString nombre = printer.section(QLatin1Char('/'), 0, 0).trimmed();
    const QString instancia = printer.section(QLatin1Char('/'), 1);
    if (nombre.isEmpty())
        throw Error(QStringLiteral("No hay ninguna impresora elegida para imprimir."));
    const QByteArray n = nombre.toUtf8();
    const QByteArray i = instancia.toUtf8();
    Destinos destino;
    destino.lista = cupsGetNamedDest(CUPS_HTTP_DEFAULT, n.constData(),
                                     instancia.isEmpty() ? nullptr : i.constData());
    // A printer the service does not know, or no service to ask.
    if (!destino.lista)
        throw Error(motivo(printer, IPP_STATUS_ERROR_NOT_FOUND));
    destino.n = 1;
    // The options saved for the printer (lpoptions) go with the job, as lp sends them.
    Opciones opciones;
    for (int k = 0; k < destino.lista->num_options; ++k)
        opciones.n = cupsAddOption(destino.lista->options[k].name, destino.lista->options[k].value,
                                   opciones.n, &opciones.lista);
    const int trabajo =
        cupsPrintFile2(CUPS_HTTP_DEFAULT, destino.lista->name, QFile::encodeName(file).constData(),
                       title.toUtf8().constData(), opciones.n, opciones.lista);
    if (trabajo <= 0)
        throw Error(motivo(printer));
    return trabajo;
}

QString stoppedPrinterNotice(const QString &printer, int documents)
{
    const QByteArray n = printer.section(QLatin1Char('/'), 0, 0).trimmed().toUtf8();
    const QByteArray i = printer.section(QLatin1Char('/'), 1).toUtf8();
    if (n.isEmpty())
        return {};
    // The printer as the print service describes it now: its IPP printer-state among them.
    Destinos destino;
    destino.lista =
        cupsGetNamedDest(CUPS_HTTP_DEFAULT, n.constData(), i.isEmpty() ? nullptr : i.constData());
    if (!destino.lista)
        return {};
    destino.n = 1;
    const char *estado =
        cupsGetOption("printer-state", destino.lista->num_options, destino.lista->options);
    if (!estado || QByteArray(estado).toInt() != IPP_PSTATE_STOPPED)
        return {};
    const QString inicio =
        QStringLiteral("La impresora ") + printer + QStringLiteral(" está detenida: ");
    if (documents == 1)
        return inicio + QStringLiteral("el documento enviado espera en su cola y no se imprimirá "
                                       "hasta que se reanude la impresora.");
    return inicio + QStringLiteral("los ") + QString::number(documents) +
           QStringLiteral(" documentos enviados esperan en su cola y no se imprimirán hasta que "
                          "se reanude la impresora.");
}

void requirePrinterTakesJobs(const QString &printer)
{
    const QByteArray n = printer.section(QLatin1Char('/'), 0, 0).trimmed().toUtf8();
    const QByteArray i = printer.section(QLatin1Char('/'), 1).toUtf8();
    if (n.isEmpty())
        throw Error(QStringLiteral("No hay ninguna impresora elegida para imprimir."));
    // Asking for the printer also leaves this thread's last answer of the service a fresh one.
    Destinos destino;
    destino.lista =
        cupsGetNamedDest(CUPS_HTTP_DEFAULT, n.constData(), i.isEmpty() ? nullptr : i.constData());
    if (!destino.lista)
        throw Error(motivo(printer, IPP_STATUS_ERROR_NOT_FOUND));
    destino.n = 1;
    const char *acepta = cupsGetOption("printer-is-accepting-jobs", destino.lista->num_options,
                                       destino.lista->options);
    if (acepta && qstrcmp(acepta, "false") == 0)
        throw Error(motivo(printer, IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS));
}

PrintJobCheck::PrintJobCheck(const QPrinter &printer)
{
    if (printer.outputFormat() != QPrinter::NativeFormat || printer.printerName().isEmpty())
        return;
    m_printer = printer.printerName();
    requirePrinterTakesJobs(m_printer);
}

void PrintJobCheck::check() const
{
    if (m_printer.isEmpty())
        return;
    if (cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE)
        throw Error(motivo(m_printer));
    // Taken, but a stopped printer keeps it in its queue: the user must not think it printed.
    const QString aviso = stoppedPrinterNotice(m_printer);
    if (!aviso.isEmpty())
        ui::warning(aviso);
}

} // namespace report
