/*
 * Rewrites a text one character at a time into a bank's set: admitido says what may stay, and what
 * it turns away is spelled out, stripped of its accents or blanked.
 */
#include "TextoBanco.h"

namespace {

bool admitido(QChar c, JuegoBanco juego)
{
    const char16_t u = c.unicode();
    // Accepted before any decomposition, or Ñ would end as N and Ç as C.
    if (u == u'Ñ' || u == u'ñ' || u == u'Ç' || u == u'ç')
        return true;
    if (juego == JuegoBanco::Norma19)
        return u >= 0x20 && u <= 0x7e;
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9'))
        return true;
    return u == ' ' || QStringView(u"/-?:().,'+").contains(c);
}

} // namespace

QString TextoBanco(const QString &texto, JuegoBanco juego)
{
    QString r;
    r.reserve(texto.size());
    for (const QChar c : texto) {
        if (admitido(c, juego)) {
            r += c;
            continue;
        }
        if (c.unicode() == u'€') {
            r += QStringLiteral("EUR");
            continue;
        }
        // An accented letter is its base letter followed by marks: the marks go.
        const QString base = QString(c).normalized(QString::NormalizationForm_D);
        // "À" splits into A and a grave mark, so A stays; "ß" does not split and becomes a blank.
        if (base.size() > 1 && admitido(base[0], juego) && base[0].isLetter()) {
            bool marcas = true;
            for (int i = 1; i < base.size(); ++i)
                marcas = marcas && base[i].category() == QChar::Mark_NonSpacing;
            if (marcas) {
                r += base[0];
                continue;
            }
        }
        r += QLatin1Char(' ');
    }
    return r;
}
