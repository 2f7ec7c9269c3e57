#include "Marcadores.h"

#include "DDoc.h"
#include "platform/ui/Dialogs.h"

#include <QStringList>

namespace {

// The words of a text read as a comma list with double-quote quoting: a word ends at a
// comma, a blank or a control character; a quoted word is taken whole, without its quotes.
QStringList palabras(const QString &t)
{
    QStringList r;
    qsizetype i = 0;
    const qsizetype n = t.size();
    auto separa = [](QChar c) { return c == QLatin1Char(',') || c.unicode() <= 0x20; };
    while (i < n) {
        while (i < n && separa(t[i]))
            ++i;
        if (i >= n)
            break;
        QString w;
        if (t[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (t[i] == QLatin1Char('"')) {
                    if (i + 1 < n && t[i + 1] == QLatin1Char('"')) {
                        w += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                w += t[i++];
            }
        } else {
            while (i < n && !separa(t[i]))
                w += t[i++];
        }
        r << w;
    }
    return r;
}

} // namespace

QString ResuelveMarcadores(const TDDoc &ddoc, const QString &texto, bool memoValido, QWidget *padre)
{
    QString copia = texto;
    copia.replace(QLatin1Char('['), QLatin1String(" ["));
    copia.replace(QLatin1Char(']'), QLatin1String("] "));
    QString resultado = texto;
    for (const QString &w : palabras(copia)) {
        if (!w.startsWith(QLatin1Char('[')) || w.size() < 2)
            continue;
        const QString nombre = w.mid(1, w.size() - 2);
        if (!ddoc.EsCampo(nombre))
            continue;
        if (ddoc.EsMemo(nombre) && !memoValido) {
            ui::error(QLatin1Char('<') + nombre + QStringLiteral("> no válido."), padre);
            continue;
        }
        resultado.replace(w, ddoc.Texto(nombre), Qt::CaseInsensitive);
    }
    // Line breaks as CR LF; no final one is added.
    resultado.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    resultado.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return resultado;
}
