#pragma once
// TLetras writes a whole number in Spanish words with the feminine numerals (una,
// veintiuna, doscientas), as the payment documents print amounts.

#include <QObject>
#include <QString>

class TLetras : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qint64 Numero READ Numero WRITE SetNumero)

public:
    explicit TLetras(QObject *owner = nullptr);

    qint64 Numero() const { return m_numero; }
    void SetNumero(qint64 n) { m_numero = n; }

    // Replaces Numero by its absolute value and writes it in words: "" for 0,
    // "Demasiado grande" from ten digits on.
    QString EnLetras();

private:
    qint64 m_numero = 0;
};

class Money;
// An amount as the vouchers write it in words: the euros ("cero" for none) and, when there
// are cents, " con " and the cents, both taken from the amount rounded to whole cents; a
// negative amount reads with "menos" in front.
QString ImporteEnLetras(const Money &importe);
