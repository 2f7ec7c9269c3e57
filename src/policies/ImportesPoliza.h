#pragma once
// The policy's amounts and what its save copies: the current period read from the
// receipts, the product's guarantees and premium types, and the driver's age of the save
// warnings. No widgets: the policy window and batch work call them alike.

#include "platform/sys/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace db {
class Database;
}

// The five amounts of a period and their total, each with its sign.
struct ImportesPeriodo
{
    Money prima, bonifica, consorcio, impuesto, recExt, total;
};
Money TotalPeriodo(const ImportesPeriodo &i);

// The receipt that gives a policy its current period: the latest production or portfolio
// receipt, pending, collected or settled, with a total above 0.
struct PeriodoRecibo
{
    QDate efecto, vto;
    QString forPago;
    ImportesPeriodo importes;
};
std::optional<PeriodoRecibo> PeriodoActualDeRecibos(db::Database &base, int poliza);

// The guarantees of a product the policy lacks, written at once with the product's value;
// a guarantee the policy has keeps its value. Answers how many were added.
int CopiaGarantiasDeProducto(db::Database &base, int poliza, int ramo);
// The premium types of a product, in their order; a product with fewer than two has no
// breakdown to copy, and the list is empty.
QList<int> PrimasDesglosadasDeProducto(db::Database &base, int ramo);

// Whole years from a birth date to tomorrow, a year counting 365.25 days.
int EdadConductor(const QDate &nacimiento, const QDate &hoy = QDate::currentDate());
