/*
 * Turns raw Windows-1252 import files into lines, cuts those lines into fields and tests or
 * converts the text found there. Lines come either all at once in a list or one at a time through
 * a callback, and then go to the fixed-position cutters or to the delimited ones. The field text
 * feeds the date and number tests, the name and company helpers and the rounding. Bad field
 * content gives an empty string, a zero or false; a file that cannot be opened throws. No function
 * keeps state between calls, so they can be used in any order.
 */
#include "import/CadenixRutinas.h"

#include "platform/db/Errors.h"
#include "platform/sys/Cp1252.h"
#include "platform/sys/Formats.h"

#include <QFile>
#include <algorithm>
#include <cmath>

QStringList LeeLineasCadenix(const QString &ruta)
{
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        throw db::Error(QStringLiteral("No se puede abrir el fichero ") + ruta +
                        QStringLiteral(": ") + f.errorString());
    // Everything from the first NUL on is dropped before decoding, so padding after the text never
    // becomes a line.
    QByteArray bytes = f.readAll();
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    const QString texto = sys::fromCp1252(bytes);
    QStringList lineas;
    qsizetype inicio = 0;
    const qsizetype n = texto.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = texto.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lineas << texto.mid(inicio, i - inicio);
        // CR, LF and CRLF each end one line. Empty lines stay in the list, so positions in it
        // match the file, but a terminator at the very end adds no empty last line.
        if (c == QLatin1Char('\r') && i + 1 < n && texto.at(i + 1) == QLatin1Char('\n'))
            ++i;
        inicio = i + 1;
    }
    if (inicio < n)
        lineas << texto.mid(inicio);
    return lineas;
}

// Streams the file in 64 KiB blocks, so memory does not grow with line length. The callback gets
// at most ancho leading characters plus the full length in bytes, and returns false to stop the
// reading.
void RecorreLineasCadenix(const QString &ruta, int ancho,
                          const std::function<bool(const QString &inicio, qint64 largo)> &haz)
{
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        throw db::Error(QStringLiteral("No se puede abrir el fichero ") + ruta +
                        QStringLiteral(": ") + f.errorString());
    QByteArray inicio; // the first ancho bytes of the line being read
    qint64 largo = 0;
    // Kept outside the block loop because a CR can be the last byte of one block and its LF the
    // first of the next.
    bool trasCR = false; // a LF right after a CR ends no second line
    auto entrega = [&] {
        const bool sigue = haz(sys::fromCp1252(inicio), largo);
        inicio.clear();
        largo = 0;
        return sigue;
    };
    QByteArray bloque;
    for (;;) {
        bloque = f.read(1 << 16);
        if (bloque.isEmpty())
            break;
        const char *b = bloque.constData();
        const qsizetype n = bloque.size();
        qsizetype i = 0;
        while (i < n) {
            if (trasCR) {
                trasCR = false;
                if (b[i] == '\n') {
                    ++i;
                    continue;
                }
            }
            // The rest of the line in this block, at once.
            qsizetype fin = i;
            while (fin < n && b[fin] != '\r' && b[fin] != '\n' && b[fin] != '\0')
                ++fin;
            // Only the bytes still missing up to ancho are kept, while largo counts them all. With
            // ancho 10, a line of 300 bytes delivers 10 characters and the length 300.
            const qsizetype falta = qMax<qsizetype>(0, ancho - inicio.size());
            inicio.append(b + i, qMin(falta, fin - i));
            largo += fin - i;
            // The line goes on in the next block, so inicio and largo must survive until its
            // terminator is found.
            if (fin == n)
                break;
            if (b[fin] == '\0') {
                // The text ends at its first NUL.
                if (largo > 0)
                    entrega();
                return;
            }
            trasCR = b[fin] == '\r';
            if (!entrega())
                return;
            i = fin + 1;
        }
    }
    if (largo > 0)
        entrega();
}

// Positions count from 1. A piece that runs past the end of the line comes back shorter, and one
// that starts past it comes back empty, so short records need no check by the caller.
QString PiezaFija(const QString &linea, int posicion, int longitud)
{
    if (posicion < 1 || longitud <= 0 || posicion > linea.size())
        return {};
    return linea.mid(posicion - 1, longitud);
}

QString CampoFijo(const QString &linea, int posicion, int longitud)
{
    return PiezaFija(linea, posicion, longitud).trimmed();
}

namespace {

bool esBlanco(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= 32;
}

} // namespace

// Unquoted items end at a blank as well as at the delimiter, so with ';' the line "a b;c" gives
// three items. Inside quotes both are plain text and a doubled quote stands for one.
QStringList ListaDelimitada(const QString &linea, QChar delimitador)
{
    QStringList items;
    const QChar comilla = QLatin1Char('"');
    qsizetype i = 0;
    const qsizetype n = linea.size();
    while (i < n && esBlanco(linea.at(i)))
        ++i;
    while (i < n) {
        QString item;
        if (linea.at(i) == comilla) {
            ++i;
            while (i < n) {
                if (linea.at(i) == comilla) {
                    if (i + 1 < n && linea.at(i + 1) == comilla) {
                        item += comilla;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += linea.at(i++);
            }
        } else {
            const qsizetype desde = i;
            while (i < n && linea.at(i).unicode() > 32 && linea.at(i) != delimitador)
                ++i;
            item = linea.mid(desde, i - desde);
        }
        items << item;
        while (i < n && esBlanco(linea.at(i)))
            ++i;
        if (i < n && linea.at(i) == delimitador) {
            // A delimiter as the last character means one more, empty, item: "a;" gives "a" and
            // "".
            if (i + 1 == n)
                items << QString();
            ++i;
            while (i < n && esBlanco(linea.at(i)))
                ++i;
        }
    }
    return items;
}

QStringList ListaPuntoComa(const QString &linea, QChar delimitador)
{
    // Without quotes in the line every item is the text between two delimiters.
    if (!linea.contains(QLatin1Char('"')))
        return linea.split(delimitador);
    // Each item is wrapped in quotes so that ListaDelimitada does not split it at its blanks: a
    // b;c""d becomes "a b";"c""d" and gives a b and c"d.
    const QString comilla(QLatin1Char('"'));
    QString envuelta = linea;
    envuelta.replace(delimitador, comilla + delimitador + comilla);
    return ListaDelimitada(comilla + envuelta + comilla, delimitador);
}

// Here n counts from 0, whereas CampoCsvComillas counts from 1; an index out of range gives an
// empty string.
QString CampoPuntoComa(const QString &linea, int n, QChar delimitador)
{
    const QStringList items = ListaPuntoComa(linea, delimitador);
    return n >= 0 && n < items.size() ? items.at(n) : QString();
}

QString CampoDelimitado(const QString &linea, QChar delimitador, int n)
{
    // Only trailing spaces go, but every point does, as a thousands separator: "1.234,50  "
    // becomes "1234,50".
    QString s = CampoPuntoComa(linea, n, delimitador);
    qsizetype fin = s.size();
    while (fin > 0 && s.at(fin - 1) == QLatin1Char(' '))
        --fin;
    s.truncate(fin);
    s.remove(QLatin1Char('.'));
    return s;
}

// Fields count from 1 and are expected in quotes: in "A","2,5","B" field 2 is 2,5. A number below
// 1 gives an empty string.
QString CampoCsvComillas(const QString &linea, int n)
{
    // A comma separates fields only right after a closing quote, so that "2,5" stays whole.
    QList<qsizetype> separadores;
    for (qsizetype i = 1; i < linea.size(); ++i)
        if (linea.at(i) == QLatin1Char(',') && linea.at(i - 1) == QLatin1Char('"'))
            separadores << i;
    QString campo;
    if (n >= 1) {
        const qsizetype k = n - 1; // separators before the field
        if (k == 0) {
            campo = linea.left(separadores.isEmpty() ? linea.size() : separadores.first());
        } else if (k <= separadores.size()) {
            const qsizetype desde = separadores.at(k - 1) + 1;
            const qsizetype hasta = k < separadores.size() ? separadores.at(k) : linea.size();
            campo = linea.mid(desde, hasta - desde);
        } else {
            // Fewer fields: the text after the last separator.
            campo = separadores.isEmpty() ? linea : linea.mid(separadores.last() + 1);
        }
    }
    campo.remove(QLatin1Char('"'));
    // In these columns the first point becomes a decimal comma, so 1234.56 comes back as 1234,56;
    // other columns keep their points.
    static const int decimales[] = {11, 12, 13, 17, 18, 20, 21};
    if (!campo.isEmpty() &&
        std::find(std::begin(decimales), std::end(decimales), n) != std::end(decimales)) {
        const qsizetype punto = campo.indexOf(QLatin1Char('.'));
        if (punto >= 0)
            campo[punto] = QLatin1Char(',');
    }
    return campo;
}

QString QuitaSeparadores(const QString &texto)
{
    QString s = texto;
    s.remove(QLatin1Char('-'));
    s.remove(QLatin1Char('.'));
    s.remove(QLatin1Char(' '));
    return s;
}

QString QuitaSignos(const QString &texto)
{
    QString s = texto;
    for (const char c : {' ', '.', '/', '-'})
        s.remove(QLatin1Char(c));
    return s;
}

// Expects a year without its century: 5 gives 2005 and 99 gives 1999, with the change between 9
// and 10. Negative values come back unchanged.
int AnioCuatroCifras(int anio)
{
    if (anio > 9)
        return anio + 1900;
    if (anio >= 0)
        return anio + 2000;
    return anio;
}

QString ForPagoEntreFechas(const QDate &efecto, const QDate &vencimiento)
{
    if (!efecto.isValid() || !vencimiento.isValid())
        return QStringLiteral("A");
    // The 29 days added in all let calendar months of uneven length truncate to the right count.
    // From 1 January to 1 April 2023 there are 90 days, so 119 / 30.4375 = 3.9, which truncates to
    // 3 and "T". Counts without a case of their own, such as 5 or 12, give "A".
    const qint64 dias = (vencimiento.toJulianDay() + 30) - (efecto.toJulianDay() + 1);
    switch (int(std::trunc(double(dias) / 30.4375))) {
    case 1:
        return QStringLiteral("M");
    case 2:
        return QStringLiteral("B");
    case 3:
        return QStringLiteral("T");
    case 4:
        return QStringLiteral("C");
    case 6:
        return QStringLiteral("S");
    default:
        return QStringLiteral("A");
    }
}

QString NombrePropio(const QString &texto)
{
    if (texto.isEmpty())
        return {};
    QString s = texto.toLower().trimmed();
    for (int blancos = 2; blancos <= 5; ++blancos) {
        const qsizetype p = s.indexOf(QString(blancos, QLatin1Char(' ')));
        if (p >= 0)
            s.replace(p, blancos, QLatin1Char(' '));
    }
    // Capitals go only at the start and after a space, so the part after a hyphen stays in lower
    // case.
    for (qsizetype i = 0; i < s.size(); ++i)
        if (i == 0 || s.at(i - 1) == QLatin1Char(' '))
            s[i] = s.at(i).toUpper();
    return s;
}

namespace {

// The comparison is case-sensitive, so a legal form in lower case is not recognised here, unlike
// in TipoClienteSociedad.
bool terminaEnSociedad(const QString &t)
{
    static const char *const sufijos[] = {" S.L.",   " SL",   ",S.L.",   ",SL",  " S.A.",   " SA",
                                          ",S.A.",   ",SA",   " S.L.L.", " SLL", ",S.L.L.", ",SLL",
                                          " S.A.L.", " SAL",  ",S.A.L.", ",SAL", " C.B.",   " CB",
                                          "S.I.",    "S.I.,", ",C.B.",   ",CB"};
    for (const char *s : sufijos)
        if (t.endsWith(QLatin1String(s)))
            return true;
    return false;
}

} // namespace

// A comma before a legal form does not separate a first name: "TALLERES, S.L." is returned whole,
// and ParteNombre then gives an empty string for it. Both must keep the same test to stay
// complementary.
QString ParteApellidos(const QString &texto)
{
    const qsizetype coma = texto.indexOf(QLatin1Char(','));
    if (coma < 0 || terminaEnSociedad(texto))
        return texto;
    return texto.left(coma);
}

QString ParteNombre(const QString &texto)
{
    const qsizetype coma = texto.indexOf(QLatin1Char(','));
    if (coma < 0 || terminaEnSociedad(texto))
        return {};
    QString s = texto.mid(coma + 1);
    if (s.startsWith(QLatin1Char(' ')))
        s.remove(0, 1);
    return s;
}

int TipoClienteSociedad(const QString &nombre)
{
    struct Grupo
    {
        const char *sufijos[4];
        int tipo;
    };
    // Every suffix starts with a space or a comma, so " SL" cannot match the end of a name in "
    // SLL" and the order of the groups does not matter.
    static const Grupo grupos[] = {{{" S.L.", " SL", ",S.L.", ",SL"}, 37},
                                   {{" S.A.", " SA", ",S.A.", ",SA"}, 29},
                                   {{" S.L.L.", " SLL", ",S.L.L.", ",SLL"}, 36},
                                   {{" S.L.A.", " SLA", ",S.L.A.", ",SLA"}, 31},
                                   {{" C.B.", " CB", ",C.B.", ",CB"}, 6}};
    const QString t = nombre.toUpper();
    for (const Grupo &g : grupos)
        for (const char *s : g.sufijos)
            if (t.endsWith(QLatin1String(s)))
                return g.tipo;
    return 0;
}

// Text that is blank, not numeric or too large for an int gives 0, which fechaValida then rejects
// as a year, month or day.
int EnteroPieza(const QString &texto)
{
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    return ok ? v : 0;
}

namespace {

bool fechaValida(int anio, int mes, int dia)
{
    return anio >= 1 && anio <= 9999 && QDate::isValid(anio, mes, dia);
}

} // namespace

// Positions count from 1, as in PiezaFija. A two-digit year is tested as the plain number, without
// a century: 290224 is checked as 29 February of year 24, a leap year.
bool EsFechaPiezas(const QString &linea, int dia, int mes, int anio, int longitudAnio)
{
    return fechaValida(EnteroPieza(PiezaFija(linea, anio, longitudAnio)),
                       EnteroPieza(PiezaFija(linea, mes, 2)),
                       EnteroPieza(PiezaFija(linea, dia, 2)));
}

bool EsFechaAAAAMMDD(const QString &linea, int p)
{
    return EsFechaPiezas(linea, p + 6, p + 4, p, 4);
}

bool EsFechaDDMMAAAA(const QString &linea, int p)
{
    return EsFechaPiezas(linea, p, p + 2, p + 4, 4);
}

bool EsFechaDDMMAA(const QString &linea, int p)
{
    return EsFechaPiezas(linea, p, p + 2, p + 4, 2);
}

bool EsFechaAAMMDD(const QString &linea, int p)
{
    return EsFechaPiezas(linea, p + 4, p + 2, p, 2);
}

bool EsFechaRegional(const QString &texto)
{
    QDate d;
    return sys::parseDate(texto, &d);
}

bool EsNumeroRegional(const QString &texto, double *valor)
{
    double v = 0;
    // The caller's variable is written only on success, so it keeps its earlier value when the
    // text is not a number; valor may be null.
    const bool ok = sys::parseFloat(texto, &v);
    if (ok && valor)
        *valor = v;
    return ok;
}

Money RedondeaCentimosPar(Money importe)
{
    const int64_t raw = importe.raw();
    int64_t q = raw / 100, r = raw % 100;
    // Division truncates towards zero, so a negative remainder is moved into 0..99 and q becomes
    // the floor. Raw -150 gives q = -2 and r = 50, a tie that stays at the even -200; raw 350 goes
    // up to 400.
    if (r < 0) {
        r += 100;
        --q;
    }
    if (r > 50 || (r == 50 && (q % 2 != 0)))
        ++q;
    return Money::fromRaw(q * 100);
}

double RedondeaEnteroPar(double valor)
{
    const double f = std::floor(valor);
    // Measured from the floor, the remainder is never negative, so one tie rule serves both signs:
    // 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
    const double resto = valor - f;
    if (resto > 0.5)
        return f + 1;
    if (resto < 0.5)
        return f;
    return std::fmod(f, 2.0) == 0 ? f : f + 1;
}
