/*
 * Prints the providers as a page each or as a three-line list. Each report loads its own TDPro
 * from the Proveedo table while being constructed, then binds those rows and has the shared
 * helpers place headings and fields.
 */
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
    PreparaInforme(*this, QStringLiteral("TQRProFic"), QStringLiteral("Ficha proveedor"),
                   QStringLiteral("Ficha"), &m_datos.Pro);
    // Four lines at 11 mm give y = 46 in FichaTercero, hence a 96 mm detail band. Logo has to be
    // in the loaded list above, since the picture is taken from that row field.
    FichaTercero(
        *this, QStringLiteral("Ficha proveedor"), QStringLiteral("Codigo"),
        {{{0, 20, "Prov. Nº", "Codigo"},
          {22, 50, "Nombre", "Nombre"},
          {74, 80, "Apellidos o Empresa", "Apellidos"},
          {156, 34, "Nif o Cif", "Nif"}},
         LineaDireccion(),
         LineaTelefonos(),
         {{0, 30, "Fecha contrato", "FecCon"}, {32, 110, "Persona de contacto", "Persona"}}},
        QStringLiteral("Logo"));
}

TQRProLis::TQRProLis()
{
    PreparaInforme(*this, QStringLiteral("TQRProLis"), QStringLiteral("Listado proveedores"),
                   QStringLiteral("Listado"), &m_datos.Pro);
    CabeceraInformeCia(*this, QStringLiteral("Proveedores"));
    ColumnasDeListado(*this, ColumnasListadoPersona("Prov. Nº"));
}
