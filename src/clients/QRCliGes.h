#pragma once
// The client management window's two reports ("Informe gestión clientes"): the client's
// data sheet followed by the client's policies in force, or by the client's pending
// receipts.

#include "platform/report/Report.h"

// The shared shape: letterhead, title, the send window's date, time, user and note, and
// the client sheet over the window's client rows; the list hangs below the sheet.
class TQRCliGes : public report::Report
{
public:
    explicit TQRCliGes(const QString &nombre, const QString &descripcion);

protected:
    report::Band *Ficha = nullptr;
    // The codes of the clients to print.
    QList<int> Clientes() const;
};

class TQRCliGesPolVigor : public TQRCliGes
{
public:
    TQRCliGesPolVigor();

private:
    void leePolizas();
    report::MemoryRowSource qPol;
};

class TQRCliGesRecPendiente : public TQRCliGes
{
public:
    TQRCliGesRecPendiente();

private:
    void leeRecibos();
    report::MemoryRowSource qRec;
};
