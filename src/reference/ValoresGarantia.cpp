#include "reference/ValoresGarantia.h"

#include "core/Configuracion.h"
#include "platform/db/Errors.h"
#include "platform/sys/Cp1252.h"

#include <QFile>
#include <QStringDecoder>

QStringList LeeValoresGarantia()
{
    const QString ruta = DirDatos + QStringLiteral("/garval.txt");
    QFile f(ruta);
    // The list is optional: an office that never wrote one has no values to offer.
    if (!f.exists())
        return {};
    if (!f.open(QIODevice::ReadOnly))
        throw db::Error(QStringLiteral("No se puede abrir el archivo ") + ruta + QLatin1Char('.'));
    const QByteArray bytes = f.readAll();
    // Written by hand: UTF-8 when it decodes cleanly, Windows-1252 otherwise.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString texto = utf8.decode(bytes);
    if (utf8.hasError())
        texto = sys::fromCp1252(bytes);
    QStringList valores;
    for (QString linea : texto.split(QLatin1Char('\n'))) {
        linea.remove(QLatin1Char('\r'));
        if (!linea.trimmed().isEmpty())
            valores << linea.trimmed();
    }
    return valores;
}
