#pragma once
// The direct-debit order of the Spanish banks' Cuaderno 19 layout: records of 162
// characters, a presenter and an ordering-party header, five records per debit and the
// two totals. Amounts are whole cents.

#include "platform/sys/Money.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <utility>

// The presenter and ordering party (the firm) of a Norma 19 file.
struct PresentadorNorma19
{
    QString nif, nombre, empresa, telefono, email;
    int sufijo = 0;
    QDate fecha, imputa;
    int entidad = 0, sucursal = 0, control = 0;
    double cuenta = 0;
};

// One debit with the texts of its concept records.
struct AdeudoNorma19
{
    int tomador = 0;
    QString cliente;
    QString cuenta; // the debtor's 20-digit account
    Money importe;
    int recibo = 0;
    QString compania, poliza, recCia;
    QDate efecto, vto;
    QString matRef, patrimonio;
    Money prima, bonifica, consorcio, impuesto, ips, total;
    QString titular, via, direccion, poblacion, provincia, postal;
};

class TNorma19
{
public:
    explicit TNorma19(const PresentadorNorma19 &p);
    void AnadeAdeudo(const AdeudoNorma19 &a);
    // Every record with the two totals at the end.
    QStringList Lineas() const;
    // The same in parts, for a long file written as it goes: the two headers, the debits'
    // records added since the last call (taken out) and the two totals.
    QStringList Cabecera() const;
    QStringList TomaAdeudos() { return std::exchange(m_lineas, {}); }
    QStringList Totales() const;
    qint64 Centimos() const { return m_centimos; }
    int Adeudos() const { return m_adeudos; }

private:
    QString prefijo() const;
    PresentadorNorma19 m_p;
    QStringList m_lineas;
    qint64 m_centimos = 0;
    int m_adeudos = 0;
};

// Whole cents of an amount, rounded half away from zero.
qint64 CentimosDe(Money importe);
