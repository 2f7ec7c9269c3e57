#pragma once
// The SEPA direct-debit orders in the Spanish banks' flat-file layouts 19.14 (Core), 19.15
// (COR1) and 19.44 (B2B): records of 600 characters built in order, with the block and file
// counters and sums the total records carry. Amounts are whole cents.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <utility>

// The text followed by blanks up to the width, cut to it.
QString RellenaDerecha(const QString &texto, int ancho);

// The writer of SEPA Core files; the other schemes differ only in their version code.
class TSepaCore
{
public:
    TSepaCore() : TSepaCore(QStringLiteral("19143")) {}
    virtual ~TSepaCore() = default;

    // The creditor identifier of a NIF and a three-character suffix: "ES", the check
    // digits of the NIF followed by "ES00", the suffix and the NIF.
    static QString IdentificadorAcreedor(const QString &nif, const QString &sufijo);

    void AnadeCabeceraPresentador(const QString &nif, const QString &sufijo, const QString &nombre,
                                  const QString &entidad, const QString &sucursal, int remesa,
                                  const QDate &fecha, const QTime &hora);
    void AnadeCabeceraAcreedor(const QString &nif, const QString &nombre, const QDate &cargo,
                               const QString &cuenta);
    void AnadeAdeudo(const QString &referencia, const QString &mandato, const QDate &firma,
                     qint64 centimos, const QString &concepto, const QString &cuenta,
                     const QString &deudor, const QString &secuencia);
    void AnadeTotalFecha(const QString &acreedor, const QDate &cargo);
    void AnadeTotalAcreedor(const QString &acreedor);
    void AnadeTotalGeneral();

    const QStringList &Lineas() const { return m_lineas; }
    // The records added since the last call, taken out: a long file is written as it goes.
    QStringList TomaLineas() { return std::exchange(m_lineas, {}); }
    QString Acreedor() const { return m_acreedor; }
    qint64 ImporteFichero() const { return m_importeFichero; }
    int AdeudosFichero() const { return m_adeudosFichero; }

protected:
    explicit TSepaCore(const QString &version) : m_version(version) {}

private:
    void anade(const QString &registro);

    QString m_version;
    QString m_presentador, m_acreedor, m_sufijo;
    int m_registrosBloque = 0, m_registrosFichero = 0;
    int m_adeudosBloque = 0, m_adeudosFichero = 0;
    qint64 m_importeBloque = 0, m_importeFichero = 0;
    QStringList m_lineas;
};

// SEPA COR1 (19.15).
class TSepaCore1 : public TSepaCore
{
public:
    TSepaCore1() : TSepaCore(QStringLiteral("19154")) {}
};

// SEPA B2B (19.44).
class TSepaB2B : public TSepaCore
{
public:
    TSepaB2B() : TSepaCore(QStringLiteral("19445")) {}
};
