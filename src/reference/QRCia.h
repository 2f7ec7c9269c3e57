#pragma once
// The insurers' printed file (one insurer with its contacts per page) and list (three lines
// per insurer), over the insurer rows and their looked-up names.

#include "platform/report/Report.h"

// The insurers' report data: the insurer rows with their town, province and loss adjuster
// names and the composed address lines, and their contacts.
class TDCia
{
public:
    TDCia();
    report::MemoryRowSource Cia;
    report::MemoryRowSource Con;
};

// The letterhead labels at the top of a band, filled before the band prints.
void MembreteInforme(report::Report &r, report::Band &banda);
// The page header of the lists the send window prints: letterhead, title, the model, the
// date, time and user of the data (QRLabelFec, QRLabelHor, QRLabelUsu) and "Página: n / m".
report::Band &CabeceraInformeEnviar(report::Report &r, const QString &nombreBanda);
// The child band of the send window's note (QRLabelNot), printed only when there is one;
// giro turns its caption.
report::Band &NotaInformeEnviar(report::Report &r, report::Band &padre, const QString &nombre,
                                double giro = 0);
// The common page header of the insurer reports: letterhead, heading, date and page.
void CabeceraInformeCia(report::Report &r, const QString &encabezado);
// A report's component name, title and model ("Ficha", "Listado", ...) over its rows; it
// prints nothing when there are none.
void PreparaInforme(report::Report &r, const QString &nombre, const QString &titulo,
                    const QString &modelo, report::RowSource *filas);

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
