#pragma once
// The parts every printed report of the program shares: the firm's letterhead, the page
// headers of the insurer reports and of the lists the send window prints, its note band,
// and a report's name, title and model.

#include <QString>

namespace report {
class Band;
class Report;
class RowSource;
} // namespace report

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
