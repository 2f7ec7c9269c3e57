#include "reference/QRTal.h"

#include "reference/QRCia.h"
#include "reference/QRTerceros.h"

TDTal::TDTal()
{
    CargaTerceros(Tal, QStringLiteral("Taller"), QStringLiteral("Codigo"),
                  {"Codigo", "Nombre", "Nif", "Fecha", "Via", "Direccion", "Postal", "Telefono1",
                   "Telefono2", "Fax", "Movil", "Email", "Persona", "Tipo", "Nota", "Foto"},
                  QStringLiteral("Poblacion"), QStringLiteral("Provincia"));
}

TQRTalFic::TQRTalFic()
{
    name = QStringLiteral("TQRTalFic");
    title = QStringLiteral("Ficha taller");
    description = QStringList{QStringLiteral("Ficha")};
    printIfEmpty = false;
    setDataSet(&m_datos.Tal);
    FichaTercero(*this, QStringLiteral("Ficha taller o empresa de servicios"),
                 QStringLiteral("Codigo"),
                 {{{0, 20, "Taller Nº", "Codigo"},
                   {22, 110, "Nombre", "Nombre"},
                   {134, 30, "Nif o Cif", "Nif"},
                   {166, 24, "Fecha", "Fecha"}},
                  {{0, 10, "Via", "Via"},
                   {12, 70, "Dirección", "Direccion"},
                   {84, 20, "Cod. Postal", "Postal"},
                   {106, 50, "Población", "lPob"},
                   {158, 32, "Provincia", "lPrv"}},
                  {{0, 30, "Teléfono 1", "Telefono1"},
                   {32, 30, "Teléfono 2", "Telefono2"},
                   {64, 30, "Fax", "Fax"},
                   {96, 94, "E-mail", "Email"}},
                  {{0, 110, "Persona de contacto", "Persona"},
                   {112, 20, "Tipo", "Tipo"},
                   {134, 30, "Móvil", "Movil"}}},
                 QStringLiteral("Foto"));
}

TQRTalLis::TQRTalLis()
{
    name = QStringLiteral("TQRTalLis");
    title = QStringLiteral("Listados talleres");
    description = QStringList{QStringLiteral("Listado")};
    printIfEmpty = false;
    setDataSet(&m_datos.Tal);
    CabeceraInformeCia(*this, QStringLiteral("Talleres y empresas de servicios"));
    ColumnasDeListado(*this, {{{0, 16, "Nº Taller", "Codigo"},
                               {18, 80, "Nombre", "Nombre"},
                               {100, 24, "Nif", "Nif"},
                               {126, 32, "Teléfono 1", "Telefono1"},
                               {160, 30, "Teléfono 2", "Telefono2"}},
                              {{18, 30, "Fax", "Fax"},
                               {50, 10, "Tipo", "Tipo"},
                               {62, 8, "Via", "Via"},
                               {72, 118, "Dirección", "Direccion"}},
                              {{18, 20, "Cód. Postal", "Postal"},
                               {40, 80, "Población", "lPob"},
                               {122, 68, "Provincia", "lPrv"}}});
}
