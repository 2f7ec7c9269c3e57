#pragma once
// The guarantee values offered in the guarantee grids: the lines of garval.txt in the data
// directory (one value per line).

#include <QStringList>

// The values of DirDatos/garval.txt; a missing or unreadable file throws db::Error with
// the file's name, so that the caller reports it and goes on without a list.
QStringList LeeValoresGarantia();
