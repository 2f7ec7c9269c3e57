/*
 * Prints the loss adjusters as one page each or as a three-line list. Either report first fills
 * its TDPer from the Perito table, then binds those rows and lets the shared helpers place the
 * columns, so a field named in a layout must be among the loaded ones or the added lPob, lPrv and
 * Dir.
 */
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
    PreparaInforme(*this, QStringLiteral("TQRPerFic"), QStringLiteral("Ficha perito"),
                   QStringLiteral("Ficha"), &m_datos.Per);
    // Movil goes on the last line because LineaTelefonos has no mobile column; Foto is loaded as
    // bytes for the picture.
    FichaTercero(*this, QStringLiteral("Ficha perito"), QStringLiteral("Codigo"),
                 {{{0, 20, "Perito Nº", "Codigo"},
                   {22, 50, "Nombre", "Nombre"},
                   {74, 60, "Apellidos o Empresa", "Apellidos"},
                   {136, 28, "Nif o Cif", "Nif"},
                   {166, 24, "Fecha", "Fecha"}},
                  LineaDireccion(),
                  LineaTelefonos(),
                  {{0, 110, "Persona de contacto", "Persona"}, {112, 30, "Móvil", "Movil"}}},
                 QStringLiteral("Foto"));
}

TQRPerLis::TQRPerLis()
{
    PreparaInforme(*this, QStringLiteral("TQRPerLis"), QStringLiteral("Listado peritos"),
                   QStringLiteral("Listado"), &m_datos.Per);
    CabeceraInformeCia(*this, QStringLiteral("Peritos"));
    ColumnasDeListado(*this, ColumnasListadoPersona("Perito Nº"));
}
