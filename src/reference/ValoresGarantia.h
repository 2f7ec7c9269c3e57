#pragma once
// The guarantee values offered in the guarantee grids: the lines of garval.txt in the data
// directory (one value per line).

#include <QStringList>

// The values of DirDatos/garval.txt; none when the file does not exist. A file that exists
// but cannot be read throws db::Error with its name, so that the caller reports it and goes
// on without a list.
QStringList LeeValoresGarantia();
