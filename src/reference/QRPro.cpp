#include "reference/QRPro.h"

#include "reference/QRCia.h"
#include "reference/QRTerceros.h"

TDPro::TDPro()
{
    CargaTerceros(Pro, QStringLiteral("Proveedo"), QStringLiteral("Codigo"),
                  {"Codigo", "Nombre", "Apellidos", "Nif", "Via", "Direccion", "Postal",
                   "Telefono1", "Telefono2", "Fax", "Movil", "Email", "FecCon", "Persona", "Nota",
                   "Logo"},
                  QStringLiteral("Poblacion"), QStringLiteral("Provincia"));
}

TQRProFic::TQRProFic()
{
    name = QStringLiteral("TQRProFic");
    title = QStringLiteral("Ficha proveedor");
    description = QStringList{QStringLiteral("Ficha")};
    printIfEmpty = false;
    setDataSet(&m_datos.Pro);
    FichaTercero(
        *this, QStringLiteral("Ficha proveedor"), QStringLiteral("Codigo"),
        {{{0, 20, "Prov. Nº", "Codigo"},
          {22, 50, "Nombre", "Nombre"},
          {74, 80, "Apellidos o Empresa", "Apellidos"},
          {156, 34, "Nif o Cif", "Nif"}},
         {{0, 10, "Via", "Via"},
          {12, 70, "Dirección", "Direccion"},
          {84, 20, "Cod. Postal", "Postal"},
          {106, 50, "Población", "lPob"},
          {158, 32, "Provincia", "lPrv"}},
         {{0, 30, "Teléfono 1", "Telefono1"},
          {32, 30, "Teléfono 2", "Telefono2"},
          {64, 30, "Fax", "Fax"},
          {96, 94, "E-mail", "Email"}},
         {{0, 30, "Fecha contrato", "FecCon"}, {32, 110, "Persona de contacto", "Persona"}}},
        QStringLiteral("Logo"));
}

TQRProLis::TQRProLis()
{
    name = QStringLiteral("TQRProLis");
    title = QStringLiteral("Listado proveedores");
    description = QStringList{QStringLiteral("Listado")};
    printIfEmpty = false;
    setDataSet(&m_datos.Pro);
    CabeceraInformeCia(*this, QStringLiteral("Proveedores"));
    ColumnasDeListado(*this, {{{0, 16, "Prov. Nº", "Codigo"},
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
