/*
 * Pads with zeros: 42 gives "00000042.docx"; longer numbers stay whole.
 */
#include "core/DocumentoRegCom.h"

QString NombreDocumentoRegCom(int ndoc)
{
    return QStringLiteral("%1.docx").arg(ndoc, 8, 10, QLatin1Char('0'));
}
