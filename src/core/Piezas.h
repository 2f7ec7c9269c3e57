#pragma once
// Printed lines joined from pieces that may be empty (an address without province, a
// letterhead without fax, a policy without collector): only the pieces that hold a value are
// printed, each with its label, so that an empty value leaves no "()", "Tlf", "·" or "0".

#include <QString>
#include <QStringList>
#include <QVariant>

// The pieces that hold a value (blanks alone are none), joined by separador.
QString UnePiezas(const QStringList &piezas, const QString &separador = QStringLiteral(" "));
// antes + valor + despues, or nothing when valor is empty: ConRotulo("Tlf ", "911") is
// "Tlf 911", ConRotulo("(", "Madrid", ")") is "(Madrid)".
QString ConRotulo(const QString &antes, const QString &valor, const QString &despues = {});
// A code and its name ("2 Ana Ruiz"); a code of 0 or none is no one, and prints nothing of
// its own.
QString CodigoYNombre(const QVariant &codigo, const QString &nombre);

// "Via Direccion".
QString UneDireccion(const QString &via, const QString &direccion);
// "Postal Poblacion (Provincia)".
QString UnePoblacion(const QString &postal, const QString &poblacion, const QString &provincia);
