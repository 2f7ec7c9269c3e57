#pragma once
// The mass SMS of a correspondence batch: its recipients with a mobile not yet sent to, the
// cost of the run in 160-character units against the account's credit, and the run itself,
// which marks each recipient sent and stores one register row per message accepted.

#include <QString>
#include <functional>

class QWidget;

struct PreparacionSMS
{
    int destinatarios = 0;
    int saldo = 0;  // the account's credit, in points
    int coste = 0;  // the units the run costs
    QString estado; // the state label's text
    bool preparado = false;
};

// Connects and logs in once to read the credit and costs the text resolved for each
// recipient; sending may start when preparado.
PreparacionSMS PreparaEnvioMasivo(int batch, const QString &texto, QWidget *padre = nullptr);

struct ResultadoMasivo
{
    bool iniciado = false; // the gateway took the login
    int enviados = 0;
    int fallos = 0;
};

// Sends the text (and registers the subject) to every recipient, each resolved for its row;
// progreso(position, total) after each one.
ResultadoMasivo EnviaMasivoSMS(int batch, const QString &texto, const QString &asunto, bool acuse,
                               const std::function<void(int, int)> &progreso = {},
                               QWidget *padre = nullptr);
// The closing message of a run.
QString MensajeFinMasivo(const ResultadoMasivo &r);
