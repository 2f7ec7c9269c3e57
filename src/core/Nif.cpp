/*
 * Checks and completes Spanish tax numbers, computes bank account and IBAN check digits, and looks
 * up records that share a tax number. LetraNif supplies the control letter that both AvisoLetraNif
 * and NifValido compare against. The IBAN functions turn letters into numbers and share one modulo
 * 97 routine. Apart from BuscaNifDuplicado, which needs the open "DBSEG" connection, everything
 * works on the text passed in.
 */
#include "Nif.h"

#include "platform/db/Database.h"
#include "platform/db/Errors.h"

namespace {

// Remainder modulo 97 of a long string of digits, taken a few digits at a time.
int modulo97(const QString &digitos)
{
    // The remainder stays at 96 or less, so a step reaches at most 969 and a number of any length
    // fits an int.
    int resto = 0;
    for (QChar c : digitos)
        resto = (resto * 10 + (c.unicode() - '0')) % 97;
    return resto;
}

// Weighted sum modulo 11 reduced to one digit: remainders 0 and 1 stand for themselves and 2 to 10
// become 9 to 1. pesos must hold n weights; positions past the end of the text count as 0.
int digitoControl(const QString &digitos, const int *pesos, int n)
{
    int suma = 0;
    for (int i = 0; i < n; ++i) {
        const QChar c = i < digitos.size() ? digitos[i] : QChar('0');
        if (c >= '0' && c <= '9')
            suma += (c.unicode() - '0') * pesos[i];
    }
    const int r = suma % 11;
    if (r <= 1)
        return r;
    return 11 - r;
}

bool esLetra(QChar c)
{
    return c >= 'A' && c <= 'Z';
}

} // namespace

QString LetraNif(const QString &texto)
{
    // Only an eight-digit NIF or an X/Y/Z NIE with seven digits lacks its letter; anything
    // else (a complete NIF, a CIF, a name typed by mistake) is left as it is.
    if (texto.size() != 8)
        return texto;
    // Only this copy has its X, Y or Z replaced by 0, 1 or 2; the result keeps the original text.
    // X1234567 is computed as 01234567, whose remainder modulo 23 is 19, giving X1234567L.
    QString numero = texto;
    switch (numero[0].toUpper().unicode()) {
    case 'X':
        numero[0] = '0';
        break;
    case 'Y':
        numero[0] = '1';
        break;
    case 'Z':
        numero[0] = '2';
        break;
    default:
        break;
    }
    for (QChar c : numero)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return texto;
    static const char kLetras[] = "TRWAGMYFPDXBNJZSQVHLCKE";
    return texto + QChar(kLetras[numero.toLongLong() % 23]);
}

QString AvisoLetraNif(const QString &nif)
{
    const QString t = nif.trimmed().toUpper();
    if (t.size() != 9 || !t.at(8).isLetter())
        return {};
    // LetraNif returns its input unchanged when it is not a NIF or NIE number, so a size other
    // than 9 means there is no letter to judge and no warning.
    const QString bueno = LetraNif(t.left(8));
    if (bueno.size() != 9 || bueno == t)
        return {};
    return QStringLiteral("La letra del NIF %1 no es correcta: debería ser %2.")
        .arg(t, bueno.right(1));
}

QString NifLimpio(const QString &nif)
{
    QString t;
    for (const QChar c : nif)
        if (!c.isSpace() && c != QLatin1Char('-') && c != QLatin1Char('.'))
            t += c.toUpper();
    return t;
}

bool NifValido(const QString &nif)
{
    // Works on the cleaned text, so "12.345.678-z" is checked as 12345678Z.
    const QString t = NifLimpio(nif);
    if (t.size() != 9)
        return false;
    // Tests the positions from desde up to, but not including, hasta.
    auto digitos = [&](int desde, int hasta) {
        for (int i = desde; i < hasta; ++i)
            if (t[i] < QLatin1Char('0') || t[i] > QLatin1Char('9'))
                return false;
        return true;
    };
    const QChar primera = t[0];
    const QChar ultima = t[8];
    // NIF, NIE and the K, L, M NIFs: the letter of the number.
    if (digitos(0, 8) || (QStringLiteral("XYZ").contains(primera) && digitos(1, 8)))
        return LetraNif(t.left(8)) == t;
    if (QStringLiteral("KLM").contains(primera) && digitos(1, 8)) {
        static const char kLetras[] = "TRWAGMYFPDXBNJZSQVHLCKE";
        return ultima == QLatin1Char(kLetras[t.mid(1, 7).toInt() % 23]);
    }
    // CIF: the kind of entity, seven digits and the control.
    if (!QStringLiteral("ABCDEFGHJNPQRSUVW").contains(primera) || !digitos(1, 8))
        return false;
    // Digits in odd positions are doubled and the digits of the result added; those in even
    // positions are added as they are. For 1234567 that is 2+2+6+4+1+6+5 = 26, so the control is
    // 4, or D as a letter.
    int suma = 0;
    for (int i = 1; i <= 7; ++i) {
        const int d = t[i].digitValue();
        if (i % 2 == 0) {
            suma += d;
        } else {
            const int doble = 2 * d;
            suma += doble / 10 + doble % 10;
        }
    }
    // The outer modulo turns 10 into 0 when the sum is a multiple of ten.
    const int control = (10 - suma % 10) % 10;
    const bool digito = ultima == QChar(QLatin1Char(char('0' + control)));
    const bool letra = ultima == QLatin1Char("JABCDEFGHI"[control]);
    // The first letter decides the form of the control: a digit for A, B, E and H, a letter for N,
    // P, Q, R, S and W, either for the others.
    if (QStringLiteral("ABEH").contains(primera))
        return digito;
    if (QStringLiteral("NPQRSW").contains(primera))
        return letra;
    return digito || letra;
}

QString DigitosCuenta(const QString &entidad, const QString &sucursal, const QString &cuenta)
{
    if (entidad.isEmpty() || sucursal.isEmpty() || cuenta.isEmpty())
        return {};
    bool ok = false;
    if (entidad.trimmed().toInt(&ok) == 0 || !ok)
        return {};
    // Read as a double because a ten-digit account can exceed the range of int.
    const double numero = cuenta.trimmed().toDouble(&ok);
    if (!ok || numero == 0)
        return {};
    static const int kPesosOficina[] = {4, 8, 5, 10, 9, 7, 3, 6};
    static const int kPesosCuenta[] = {1, 2, 4, 8, 5, 10, 9, 7, 3, 6};
    const QString oficina =
        entidad.leftJustified(4, '0', true) + sucursal.leftJustified(4, '0', true);
    // The first digit covers bank and branch, the second the account. 0001, 0001 and 0000000001
    // give sums of 16 and 6, hence "65".
    return QString::number(digitoControl(oficina, kPesosOficina, 8)) +
           QString::number(digitoControl(cuenta, kPesosCuenta, 10));
}

QString IbanLetrasANumeros(const QString &texto)
{
    QString out;
    for (QChar c : texto) {
        // A becomes 10 and Z 35, so "ES" gives "1428".
        if (esLetra(c))
            out += QString::number(c.unicode() - 'A' + 10);
        else
            out += c;
    }
    return out;
}

QString DigitosIban(const QString &pais, const QString &cuenta)
{
    QString limpia = cuenta.trimmed();
    if (limpia.isEmpty() || limpia.size() > 34)
        return {};
    limpia = limpia.toUpper();
    QString alfa;
    for (QChar c : limpia)
        if (esLetra(c) || (c >= '0' && c <= '9'))
            alfa += c;
    QString codigoPais = pais.trimmed().toUpper();
    // Two leading letters mean a full IBAN: its own country replaces pais, and the first four
    // characters, country and check digits, are dropped before the calculation.
    if (alfa.size() >= 2 && esLetra(alfa[0]) && esLetra(alfa[1])) {
        if ((alfa.size() > 2 && esLetra(alfa[2])) || (alfa.size() > 3 && esLetra(alfa[3])))
            return {};
        codigoPais = alfa.left(2);
        alfa = alfa.mid(4);
    }
    if (codigoPais.isEmpty())
        codigoPais = QStringLiteral("ES");
    if (alfa.isEmpty())
        return {};
    const QString numeros = IbanLetrasANumeros(alfa + codigoPais + QStringLiteral("00"));
    // The account is already filtered, but pais is not; a stray character from it would spoil the
    // remainder.
    for (QChar c : numeros)
        if (c < '0' || c > '9')
            return {};
    // Account 1 in ES gives 1142800, remainder 43, so the digits are 55. Results run from 2 to 98,
    // hence the padding to two places.
    const int control = 98 - modulo97(numeros);
    return codigoPais + QString::number(control).rightJustified(2, '0');
}

bool IbanValido(const QString &iban)
{
    const QString t = iban.toUpper();
    if (t.size() < 5)
        return false;
    for (QChar c : t)
        if (!esLetra(c) && !(c >= '0' && c <= '9'))
            return false;
    // With the first four characters moved to the end, a correct IBAN leaves 1: ES551 becomes
    // 1142855. Spaces are not removed, so a grouped IBAN is refused above.
    return modulo97(IbanLetrasANumeros(t.mid(4) + t.left(4))) == 1;
}

int BuscaNifDuplicado(const QString &tabla, int codigoPropio, const QString &nif)
{
    db::Database *base = db::Database::byName(QStringLiteral("DBSEG"));
    // Throws instead of answering 0, which would read as no duplicate.
    if (!base)
        throw db::Error(QString::fromUtf8("No hay conexión con la base de datos."));
    const bool inspector = tabla.compare(QLatin1String("tblInspector"), Qt::CaseInsensitive) == 0;
    const bool compania = tabla.compare(QLatin1String("Compania"), Qt::CaseInsensitive) == 0;
    const QString clave = inspector ? QStringLiteral("IDInspector") : QStringLiteral("Codigo");
    const QString campoNif = compania ? QStringLiteral("Cif") : QStringLiteral("Nif");
    // The table name is the program's own; the NIF is bound.
    const db::ResultSet rs = base->select(
        QStringLiteral("SELECT %1 FROM %2 WHERE %1 <> :propio AND %3 = :nif ORDER BY %1")
            .arg(clave, tabla, campoNif),
        {{QStringLiteral(":propio"), codigoPropio}, {QStringLiteral(":nif"), nif}});
    // The query leaves out the record's own key and sorts by key, so this is the lowest other key
    // with that NIF.
    return rs.rows.isEmpty() ? 0 : rs.rows.first().first().toInt();
}
