/*
 * Prints the workshops and service firms as a page each or as a three-line list. Both reports own
 * a TDTal that reads the Taller table during construction, and both reuse the shared helpers for
 * the bands; the column layouts are partly their own, since these rows have a single Nombre and no
 * Apellidos.
 */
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
    PreparaInforme(*this, QStringLiteral("TQRTalFic"), QStringLiteral("Ficha taller"),
                   QStringLiteral("Ficha"), &m_datos.Tal);
    // Movil is placed beside the contact because the shared phone line omits it.
    FichaTercero(*this, QStringLiteral("Ficha taller o empresa de servicios"),
                 QStringLiteral("Codigo"),
                 {{{0, 20, "Taller Nº", "Codigo"},
                   {22, 110, "Nombre", "Nombre"},
                   {134, 30, "Nif o Cif", "Nif"},
                   {166, 24, "Fecha", "Fecha"}},
                  LineaDireccion(),
                  LineaTelefonos(),
                  {{0, 110, "Persona de contacto", "Persona"},
                   {112, 20, "Tipo", "Tipo"},
                   {134, 30, "Móvil", "Movil"}}},
                 QStringLiteral("Foto"));
}

TQRTalLis::TQRTalLis()
{
    PreparaInforme(*this, QStringLiteral("TQRTalLis"), QStringLiteral("Listados talleres"),
                   QStringLiteral("Listado"), &m_datos.Tal);
    CabeceraInformeCia(*this, QStringLiteral("Talleres y empresas de servicios"));
    // ColumnasListadoPersona would ask for Apellidos, which this table lacks, so the first two
    // lines are spelled out. Three lines make the detail band 3 * 5 + 1 = 16 mm high and the title
    // band 17.
    ColumnasDeListado(*this, {{{0, 16, "Nº Taller", "Codigo"},
                               {18, 80, "Nombre", "Nombre"},
                               {100, 24, "Nif", "Nif"},
                               {126, 32, "Teléfono 1", "Telefono1"},
                               {160, 30, "Teléfono 2", "Telefono2"}},
                              {{18, 30, "Fax", "Fax"},
                               {50, 10, "Tipo", "Tipo"},
                               {62, 8, "Via", "Via"},
                               {72, 118, "Dirección", "Direccion"}},
                              LineaPoblacionListado()});
}
