#include "reference/QRPer.h"

#include "reference/QRCia.h"
#include "reference/QRTerceros.h"

TDPer::TDPer()
{
    CargaTerceros(Per, QStringLiteral("Perito"), QStringLiteral("Codigo"),
                  {"Codigo", "Nombre", "Apellidos", "Nif", "Fecha", "Via", "Direccion", "Postal",
                   "Telefono1", "Telefono2", "Fax", "Movil", "Email", "Persona", "Nota", "Foto"},
                  QStringLiteral("Poblacion"), QStringLiteral("Provincia"));
}

TQRPerFic::TQRPerFic()
{
    name = QStringLiteral("TQRPerFic");
    title = QStringLiteral("Ficha perito");
    description = QStringList{QStringLiteral("Ficha")};
    printIfEmpty = false;
    setDataSet(&m_datos.Per);
    FichaTercero(*this, QStringLiteral("Ficha perito"), QStringLiteral("Codigo"),
                 {{{0, 20, "Perito Nº", "Codigo"},
                   {22, 50, "Nombre", "Nombre"},
                   {74, 60, "Apellidos o Empresa", "Apellidos"},
                   {136, 28, "Nif o Cif", "Nif"},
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
                  {{0, 110, "Persona de contacto", "Persona"}, {112, 30, "Móvil", "Movil"}}},
                 QStringLiteral("Foto"));
}

TQRPerLis::TQRPerLis()
{
    name = QStringLiteral("TQRPerLis");
    title = QStringLiteral("Listado peritos");
    description = QStringList{QStringLiteral("Listado")};
    printIfEmpty = false;
    setDataSet(&m_datos.Per);
    CabeceraInformeCia(*this, QStringLiteral("Peritos"));
    ColumnasDeListado(*this, {{{0, 16, "Perito Nº", "Codigo"},
                               {18, 40, "Nombre", "Nombre"},
                               {60, 70, "Apellidos", "Apellidos"},
                               {132, 22, "Nif", "Nif"},
                               {156, 34, "Teléfono 1", "Telefono1"}},
                              {{18, 40, "Teléfono 2", "Telefono2"},
                               {60, 30, "Fax", "Fax"},
                               {92, 8, "Via", "Via"},
                               {102, 88, "Dirección", "Direccion"}},
                              {{18, 20, "Cód. Postal", "Postal"},
                               {40, 80, "Población", "lPob"},
                               {122, 68, "Provincia", "lPrv"}}});
}
