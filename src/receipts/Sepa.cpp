/*
 * Builds the fixed-width records of a SEPA direct debit file and appends them in the order of the
 * calls. The presenter header comes first, because it keeps the suffix that the creditor header
 * needs. Each creditor header restarts the block counters, the debits raise them, and the date
 * total adds them to the file counters. The creditor and general totals read those file counters,
 * so they come last.
 */
#include "Sepa.h"

#include "TextoBanco.h"
#include "core/Nif.h"
#include "platform/db/Errors.h"

namespace {

constexpr int kAncho = 600;

QString num(qint64 n, int ancho)
{
    // rightJustified pads but does not cut, so an oversized number keeps its length and is caught
    // below: 12345 at width 11 becomes 00000012345.
    const QString t = QString::number(n).rightJustified(ancho, QLatin1Char('0'));
    // A number that does not fit would shift every field after it.
    if (t.size() > ancho || n < 0)
        throw db::Error(QStringLiteral("Importe o contador fuera del formato del fichero: ") +
                        QString::number(n));
    return t;
}

QString fecha(const QDate &d)
{
    // An invalid date still fills its eight positions, with blanks, so the fields after it stay in
    // place.
    return d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")) : QString(8, QLatin1Char(' '));
}

} // namespace

QString RellenaDerecha(const QString &texto, int ancho)
{
    // The text is converted before it is cut, so the width is measured on what is written.
    return TextoBanco(texto, JuegoBanco::Sepa).left(ancho).leftJustified(ancho, QLatin1Char(' '));
}

QString TSepaCore::IdentificadorAcreedor(const QString &nif, const QString &sufijo)
{
    // Separators written inside the NIF are not part of it.
    QString limpio;
    for (const QChar c : nif.toUpper())
        if (c.isLetterOrNumber())
            limpio += c;
    const QString numeros = IbanLetrasANumeros(limpio + QStringLiteral("ES00"));
    // The remainder is carried digit by digit because the whole number would overflow an int. It
    // ends between 0 and 96, so the control is between 2 and 98 and needs the zero padding: a
    // remainder of 90 gives 08. The suffix takes no part in it.
    int resto = 0;
    for (const QChar c : numeros)
        if (c.isDigit())
            resto = (resto * 10 + c.digitValue()) % 97;
    const int control = 98 - resto;
    return QStringLiteral("ES") + QStringLiteral("%1").arg(control, 2, 10, QLatin1Char('0')) +
           sufijo + limpio;
}

void TSepaCore::anade(const QString &registro)
{
    m_lineas.push_back(RellenaDerecha(registro, kAncho));
}

void TSepaCore::AnadeCabeceraPresentador(const QString &nif, const QString &sufijo,
                                         const QString &nombre, const QString &entidad,
                                         const QString &sucursal, int remesa, const QDate &fechaF,
                                         const QTime &hora)
{
    m_sufijo = sufijo;
    m_presentador = IdentificadorAcreedor(nif, sufijo);
    // Thirty characters precede the remittance number, which leaves it five digits in the 35-wide
    // field.
    const QString id = QStringLiteral("PRE") + fecha(fechaF) + QStringLiteral("00") +
                       hora.toString(QStringLiteral("HHmmsszzz")) + QStringLiteral("00000000") +
                       QString::number(remesa);
    anade(QStringLiteral("01") + m_version + QStringLiteral("001") +
          RellenaDerecha(m_presentador, 35) + RellenaDerecha(nombre, 70) + fecha(fechaF) +
          RellenaDerecha(id, 35) + RellenaDerecha(entidad, 4) + RellenaDerecha(sucursal, 4));
}

void TSepaCore::AnadeCabeceraAcreedor(const QString &nif, const QString &nombre, const QDate &cargo,
                                      const QString &cuenta)
{
    m_acreedor = IdentificadorAcreedor(nif, m_sufijo);
    // Starts at 1 to count this 02 record itself.
    m_registrosBloque = 1;
    m_adeudosBloque = 0;
    m_importeBloque = 0;
    anade(QStringLiteral("02") + m_version + QStringLiteral("002") +
          RellenaDerecha(m_acreedor, 35) + fecha(cargo) + RellenaDerecha(nombre, 70) +
          QString(50 + 50 + 40 + 2, QLatin1Char(' ')) + RellenaDerecha(cuenta, 34));
}

void TSepaCore::AnadeAdeudo(const QString &referencia, const QString &mandato, const QDate &firma,
                            qint64 centimos, const QString &concepto, const QString &cuenta,
                            const QString &deudor, const QString &secuencia)
{
    ++m_registrosBloque;
    ++m_adeudosBloque;
    m_importeBloque += centimos;
    // The blank runs hold the positions of fields left empty; shortening one would shift the
    // account and the concept.
    anade(QStringLiteral("03") + m_version + QStringLiteral("003") +
          RellenaDerecha(referencia, 35) + RellenaDerecha(mandato, 35) +
          RellenaDerecha(secuencia, 4) + QString(4, QLatin1Char(' ')) + num(centimos, 11) +
          fecha(firma) + QString(11, QLatin1Char(' ')) + RellenaDerecha(deudor, 70) +
          QString(50 + 50 + 40 + 2 + 1 + 36 + 35, QLatin1Char(' ')) + QStringLiteral("A") +
          RellenaDerecha(cuenta, 34) + QString(4, QLatin1Char(' ')) +
          RellenaDerecha(concepto, 140));
}

void TSepaCore::AnadeTotalFecha(const QString &acreedor, const QDate &cargo)
{
    m_registrosBloque += 1; // this record (02 was counted when it was added)
    anade(QStringLiteral("04") + RellenaDerecha(acreedor, 35) + fecha(cargo) +
          num(m_importeBloque, 17) + num(m_adeudosBloque, 8) + num(m_registrosBloque, 10));
    // Added once per block, after its total is written; a second call for the same block would
    // count it twice.
    m_registrosFichero += m_registrosBloque;
    m_adeudosFichero += m_adeudosBloque;
    m_importeFichero += m_importeBloque;
}

void TSepaCore::AnadeTotalAcreedor(const QString &acreedor)
{
    m_registrosFichero += 1;
    anade(QStringLiteral("05") + RellenaDerecha(acreedor, 35) + num(m_importeFichero, 17) +
          num(m_adeudosFichero, 8) + num(m_registrosFichero, 10));
}

void TSepaCore::AnadeTotalGeneral()
{
    // Counts this record and the 01 header, which no other counter includes. With one block of
    // three debits, 04 writes 5, 05 writes 6 and 99 writes 8.
    m_registrosFichero += 2;
    anade(QStringLiteral("99") + num(m_importeFichero, 17) + num(m_adeudosFichero, 8) +
          num(m_registrosFichero, 10));
}
