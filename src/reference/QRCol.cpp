/*
 * Reads the collaborators into memory rows once and offers them as three reports: a sheet, a list
 * and address labels. Each report owns a TDSub, which is filled before the report's constructor
 * body runs, so the layout always binds to loaded rows. Looked-up names and joined texts, such as
 * the full name, the address and the account number, are worked out during loading, and the bands
 * only place them by field name.
 */
#include "reference/QRCol.h"

#include "core/DApp.h"
#include "core/Piezas.h"
#include "platform/db/Table.h"
#include "reference/QRCia.h"
#include "reference/QRTerceros.h"

using report::BandType;
using report::SysDataKind;

// The names here and the values in addRow correspond by position, twenty-seven of each, with the
// composed texts at the end.
TDSub::TDSub()
    : Sub(QStringList{"Codigo", "Nombre", "Apellidos", "Subagente", "Nif",    "Fecha",    "Persona",
                      "Ret",    "GruCom", "Via",       "Direccion", "Postal", "Telefono", "Fax",
                      "Movil",  "Email",  "Titular",   "Nota",      "Foto",   "lPob",     "lPrv",
                      "lEnt",   "Sub",    "Dir",       "Pob",       "Tlf",    "NC"})
{
    // Formats are attached to the field, while the rows keep the date and the number themselves.
    Sub.setDisplayFormat(QStringLiteral("Fecha"), QStringLiteral("dd/mm/yyyy"));
    Sub.setDisplayFormat(QStringLiteral("Ret"), QStringLiteral("0.## %"));
    db::Database &b = DApp->Base();
    db::Table t(&b, QStringLiteral("Subagent"));
    t.SetLockRecords(false);
    t.SetIndexFieldNames(QStringLiteral("Codigo"));
    t.Open();
    NombresGeografia nombres(b);
    for (t.First(); !t.Eof(); t.Next()) {
        // The explicit return type is needed: without it the lambda would deduce a plain Field and
        // return a copy instead of the table's own field.
        auto f = [&](const char *c) -> db::Field & {
            return t.FieldByName(QString::fromLatin1(c));
        };
        auto s = [&](const char *c) { return f(c).AsString(); };
        const QString pob = nombres.poblacion(f("Poblacion").AsInteger());
        const QString prv = nombres.provincia(f("Provincia").AsInteger());
        const int entidad = f("Entidad").AsInteger();
        const QString nombre = s("Nombre");
        const QString tlf = UnePiezas({ConRotulo(QStringLiteral("Tlf. "), s("Telefono")),
                                       ConRotulo(QStringLiteral("Fax "), s("Fax"))});
        QString nc;
        // Without a positive bank code the whole number stays empty, so the sheet does not show a
        // row of bare dots.
        if (entidad > 0) {
            // Pads the number with zeros on the left, which storing it as an integer had dropped;
            // a null gives an empty piece. With Pdc "ES12", Entidad 49, Sucursal 1500, Control 7
            // and Cuenta "0123456789" the result is ES12.0049.1500.07.0123456789. A number longer
            // than its width is not cut.
            auto dig = [&](const char *c, int n) {
                return f(c).IsNull()
                           ? QString()
                           : QStringLiteral("%1").arg(f(c).AsInteger(), n, 10, QLatin1Char('0'));
            };
            nc = s("Pdc") + QLatin1Char('.') + dig("Entidad", 4) + QLatin1Char('.') +
                 dig("Sucursal", 4) + QLatin1Char('.') + dig("Control", 2) + QLatin1Char('.') +
                 s("Cuenta");
        }
        Sub.addRow({f("Codigo").AsInteger(),
                    nombre,
                    s("Apellidos"),
                    s("Subagente"),
                    s("Nif"),
                    f("Fecha").Value(),
                    s("Persona"),
                    f("Ret").AsFloat(),
                    f("GruCom").Value(),
                    s("Via"),
                    s("Direccion"),
                    s("Postal"),
                    s("Telefono"),
                    s("Fax"),
                    s("Movil"),
                    s("Email"),
                    s("Titular"),
                    s("Nota"),
                    f("Foto").AsBytes(),
                    pob,
                    prv,
                    entidad > 0 ? LeeTextoEntidad(b, entidad) : QString(),
                    UnePiezas({nombre, s("Apellidos")}),
                    UneDireccion(s("Via"), s("Direccion")),
                    UnePoblacion(s("Postal"), pob, prv),
                    tlf,
                    nc});
    }
}

TQRColFic::TQRColFic()
{
    PreparaInforme(*this, QStringLiteral("TQRColFic"), QStringLiteral("Ficha colaborador"),
                   QStringLiteral("Ficha"), &m_datos.Sub);

    // One collaborator per page, the letterhead on its own band.
    report::Band &d = addBand(BandType::Detail, 130, QStringLiteral("DetailBand"));
    d.forceNewPage = true;
    MembreteInforme(*this, d);
    d.hline(0, 17, 190);
    d.label(0, 19, 100, 7, QStringLiteral("Ficha sub/agente o cobrador"))
        .named(QStringLiteral("QRLabelTitulo"))
        .bold()
        .size(12);
    d.sysData(110, 20, 40, 4, SysDataKind::Date).prefix(QStringLiteral("Fecha: "));
    d.field(160, 19, 30, 7, QStringLiteral("Codigo")).bold().size(12).right();
    const QList<QList<ColumnaInforme>> lineas{
        {{0, 40, "Nombre", "Nombre"},
         {42, 80, "Apellidos o Razón social", "Apellidos"},
         {124, 36, "NIF o CIF", "Nif"},
         {162, 28, "Fecha", "Fecha"}},
        {{0, 90, "Persona de contacto", "Persona"},
         {92, 30, "Rentención (%)", "Ret"},
         {124, 30, "Gr. Comisión", "GruCom"}},
        {{0, 80, "Dirección", "Dir"},
         {82, 22, "C. Postal", "Postal"},
         {106, 50, "Población", "lPob"},
         {158, 32, "Provincia", "lPrv"}},
        {{0, 36, "Teléfono 1", "Telefono"},
         {38, 36, "Fax", "Fax"},
         {76, 36, "Tlf. Móvil", "Movil"},
         {114, 76, "E-mail", "Email"}},
        {{0, 60, "Banco o Caja", "lEnt"}, {62, 60, "Nº", "NC"}, {124, 66, "Titular", "Titular"}},
    };
    LineasDeFicha(d, 30, lineas);
    // Five lines of 11 starting at 30 end at 85, where the notes and the photo begin. The 5 is the
    // number of entries in lineas, so a line added there has to be counted here and in the two
    // statements below. The photo ends at 125, inside the band's 130.
    d.label(0, 30 + 11 * 5, 40, 4, QStringLiteral("Observaciones")).size(7).bold();
    d.memoField(0, 30 + 11 * 5 + 4, 140, 30, QStringLiteral("Nota")).stretch();
    d.imageField(145, 30 + 11 * 5, 45, 40, QStringLiteral("Foto"));
}

TQRColLis::TQRColLis()
{
    PreparaInforme(*this, QStringLiteral("TQRColLis"), QStringLiteral("Listado colaboradores"),
                   QStringLiteral("Listado"), &m_datos.Sub);
    CabeceraInformeCia(*this, QStringLiteral("Sub/agentes y cobradores"));
    // The second line starts at 16, under the agent's name, which leaves the number standing alone
    // in its column.
    ColumnasDeListado(*this, {{{0, 14, "Nº Sub.", "Codigo"},
                               {16, 66, "Agente", "Subagente"},
                               {84, 22, "NIF o CIF", "Nif"},
                               {108, 22, "Teléfono", "Telefono"},
                               {132, 22, "Fax", "Fax"},
                               {156, 22, "Móvil", "Movil"},
                               {180, 10, "Gr. Com.", "GruCom"}},
                              {{16, 66, "Dirección", "Dir"},
                               {84, 22, "C. Postal", "Postal"},
                               {108, 48, "Población", "lPob"},
                               {158, 32, "Provincia", "lPrv"}}});
}

TQRColEtiA4105x37::TQRColEtiA4105x37()
{
    PreparaInforme(*this, QStringLiteral("TQRColEtiA4105x37"),
                   QStringLiteral("Subagentes y cobradores etiquetas - A4 105x37,5 mm"),
                   QStringLiteral("Etiquetas"), &m_datos.Sub);
    // Two columns with no margin or gap split the 210 mm of an A4 page into the 105 mm of each
    // label.
    page.setMargins(0);
    page.columns = 2;
    page.columnSpacing = 0;

    // Slightly lower than the nominal 37.5 so that eight labels fit the page height: 8 x 36.78 is
    // 294.24, within 297, while 8 x 37.5 would be 300.
    report::Band &d = addBand(BandType::Detail, 36.78, QStringLiteral("DetailBand"));
    // 13 pixels at 96 dots per inch.
    auto linea = [&](double x, double y, double w, const char *campo) -> report::Element & {
        // In points this is 13 x 72 / 96 = 9.75. The height of 4.23 is also the step between the
        // address lines, at 11.64, 15.88 and 20.11.
        return d.field(x, y, w, 4.23, QString::fromLatin1(campo)).size(9.75);
    };
    // The right-hand edges all fall near 99.75, as in 9.53 + 90.22, which keeps the text about 5
    // mm inside the label.
    linea(9.53, 6.35, 90.22, "Sub").bold();
    linea(9.53, 11.64, 4.50, "Via");
    linea(13.76, 11.64, 85.99, "Direccion");
    linea(9.53, 15.88, 12.96, "Postal");
    linea(23.28, 15.88, 76.46, "lPob");
    linea(9.53, 20.11, 74.35, "lPrv");
    linea(83.61, 20.11, 16.14, "Codigo").bold().right();
}
