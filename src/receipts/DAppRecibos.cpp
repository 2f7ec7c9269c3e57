// TDApp's receipt services: thin calls to the receipt engine and the policy's receipts.

#include "core/DApp.h"
#include "receipts/MotorRecibo.h"
#include "receipts/RecibosPoliza.h"

// The engine lives for this one call and works on the application's own database.
int TDApp::CreaRecibo(int poliza)
{
    MotorRecibo motor(Base());
    return motor.CreaRecibo(poliza);
}

// The leading :: selects the free function; the unqualified name would find this member instead.
void TDApp::ActualizaPrimaAnual(int poliza)
{
    ::ActualizaPrimaAnual(Base(), poliza);
}

// Passes its arguments on unchanged, adding only the database.
bool TDApp::ExisteReciboSolapado(int poliza, int recibo, const QString &tipRec, const QString &sitA,
                                 Money total, bool excluirCobertura, const QDate &efecto,
                                 const QDate &vto)
{
    return ::ExisteReciboSolapado(Base(), poliza, recibo, tipRec, sitA, total, excluirCobertura,
                                  efecto, vto);
}
