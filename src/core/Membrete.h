#pragma once
// The firm's letterhead printed at the top of the reports: seven labels filled from the
// settings as they are in memory when the report is built.

#include <QString>
#include <QVector>
#include <functional>

namespace report {
class Report;
}

// One letterhead label: the report's component name and its text.
struct TLineaMembrete
{
    QString etiqueta;
    QString texto;
};

// The seven labels (QRLabelEmp, QRLabelEmpSom, QRLabelLicTit, QRLabelDir, QRLabelPob,
// QRLabelTlf, QRLabelInt) with their texts from the current settings.
QVector<TLineaMembrete> TextosMembrete();

// Sets each label the report has; a label the report lacks is skipped. ponTexto(name, text)
// answers whether the report had that label.
void RellenaCabecera(const std::function<bool(const QString &, const QString &)> &ponTexto);
// The same on a report's labels, found by their component names.
void RellenaCabecera(report::Report &informe);
