#pragma once
// dBase tables (.dbf) as insurers deliver them: the header, the field descriptors and the
// records, deleted ones skipped. Values come as the texts the file holds: C trimmed at the
// right, N and F trimmed, D as yyyymmdd, L as "T", "F" or empty.

#include <QChar>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

struct TTablaDbf
{
    QStringList campos; // field names as written
    QString tipos;      // one type letter per field
    std::vector<QStringList> filas;
    // Of each row: what its numeric columns hold that is no number ("campo PN: 'abc' ..."),
    // empty when nothing.
    QStringList defectos;
    // The column of a field, ignoring case; -1 when the table lacks it.
    int columna(const QString &nombre) const;
};

// The whole table; throws db::Error when the file cannot be read, is not a dBase table or
// is shorter than its header says.
TTablaDbf LeeTablaDbf(const QString &ruta);
// The field names only; none when the file is not a dBase table.
std::optional<QStringList> CamposDbf(const QString &ruta);
