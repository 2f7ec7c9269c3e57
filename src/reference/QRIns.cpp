/*
 * Lays out two printed reports over the inspectors, a page per person and a two-line list. Each
 * report owns a TDIns, whose constructor copies tblInspector into memory, so the rows are loaded
 * before the report's own constructor body runs. The body then hands the address of those rows to
 * PreparaInforme and adds the bands through the shared helpers.
 */
#include "reference/QRIns.h"

#include "reference/QRCia.h"
#include "reference/QRTerceros.h"

TDIns::TDIns()
{
    // This table names its town and province columns IDPoblacion and IDProvincia, so they are
    // passed explicitly; the loader adds lPob, lPrv and Dir to the rows.
    CargaTerceros(Ins, QStringLiteral("tblInspector"), QStringLiteral("IDInspector"),
                  {"IDInspector", "Inspector", "Nombre", "Apellidos", "Nif", "Via", "Direccion",
                   "Postal", "Telefono1", "Fax", "Movil", "Correo", "Persona", "Fecha", "Nota"},
                  QStringLiteral("IDPoblacion"), QStringLiteral("IDProvincia"));
}

TQRInsFic::TQRInsFic()
{
    PreparaInforme(*this, QStringLiteral("TQRInsFic"), QStringLiteral("Ficha inspector"),
                   QStringLiteral("Ficha"), &m_datos.Ins);
    // The shared address and phone lines do not fit here: this file prints the joined Dir, and the
    // mail column is Correo, not Email. The empty last argument leaves the picture out.
    FichaTercero(*this, QStringLiteral("Inspector"), QStringLiteral("IDInspector"),
                 {{{0, 20, "Nº Insp.", "IDInspector"},
                   {22, 50, "Nombre", "Nombre"},
                   {74, 80, "Apellidos", "Apellidos"},
                   {156, 34, "NIF o CIF", "Nif"}},
                  {{0, 80, "Dirección", "Dir"},
                   {82, 22, "C. Postal", "Postal"},
                   {106, 50, "Población", "lPob"},
                   {158, 32, "Provincia", "lPrv"}},
                  {{0, 110, "Persona de contacto", "Persona"}, {112, 30, "Fecha", "Fecha"}},
                  {{0, 30, "Teléfono 1", "Telefono1"},
                   {32, 30, "Fax", "Fax"},
                   {64, 30, "Tlf. Móvil", "Movil"},
                   {96, 94, "Correo electrónico", "Correo"}}},
                 QString());
}

TQRInsLis::TQRInsLis()
{
    PreparaInforme(*this, QStringLiteral("TQRInsLis"), QStringLiteral("Listado inspectore"),
                   QStringLiteral("Listado"), &m_datos.Ins);
    CabeceraInformeCia(*this, QStringLiteral("Inspectores"));
    ColumnasDeListado(*this, {{{0, 16, "Nº Insp.", "IDInspector"},
                               {18, 70, "Inspector", "Inspector"},
                               {90, 70, "Dirección", "Dir"},
                               {162, 28, "NIF o CIF", "Nif"}},
                              {{18, 20, "C. Postal", "Postal"},
                               {40, 50, "Población", "lPob"},
                               {92, 24, "Teléfono 1", "Telefono1"},
                               {118, 24, "Fax", "Fax"},
                               {144, 22, "Móvil", "Movil"},
                               {168, 22, "Provincia", "lPrv"}}});
}
