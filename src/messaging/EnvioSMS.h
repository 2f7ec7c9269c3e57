#pragma once
// One SMS through the gateway: a client of its own per sending (connect, log in, submit,
// quit), and the register row of the send window's message branch.

#include <QString>

// Longest text of a message and the unit the gateway bills.
constexpr int kMaxSMS = 800;
constexpr int kUnidadSMS = 160;

// The settings file the gateway client reads: the data directory's Tramonta.ini.
QString FicheroParlex();

// Sends texto to numero; true only when the gateway accepted it. A gateway that refuses the
// connection or the login, hangs up or does not answer in time gives false.
bool EnviaSMS(const QString &numero, const QString &texto, bool acuse);

// The units of 160 characters a text costs, rounded up (nothing for an empty text).
int UnidadesSMS(const QString &texto);
