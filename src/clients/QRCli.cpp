/*
 * Prints client data in two layouts, a full file and a list, both fed by one SQL query that joins
 * each client to its lookup names. TDCli adds calculated columns to that query, which turn raw
 * fields into printable texts. Each report owns a TDCli and passes its Cli source to
 * PreparaInforme before the bands are laid out. The layouts refer to query columns and calculated
 * columns alike by name, so a column renamed in TDCli must be renamed in the layouts too.
 */
#include "clients/QRCli.h"

#include "core/DApp.h"
#include "core/Fechas.h"
#include "core/Piezas.h"
#include "reference/QRCia.h"
#include "reference/QRTerceros.h"

using report::BandType;

namespace {

// Left joins keep a client in the report when its town, bank or profession code matches nothing.
// The lookup names take aliases beginning with "l" because cli.* already brings columns such as
// Poblacion and Provincia, which hold the codes.
const QString kCliente = QStringLiteral(
    "SELECT cli.*, pob.Poblacion AS lPob, prv.Provincia AS lPrv, ent.Nombre AS lEnt, "
    "prf.Profesion AS lPrf, pai.Pais AS lPai FROM Cliente cli "
    "LEFT JOIN Poblacio pob ON pob.Codigo = cli.Poblacion "
    "LEFT JOIN Provinci prv ON prv.Codigo = cli.Provincia "
    "LEFT JOIN Entidad ent ON ent.Entidad = cli.Entidad "
    "LEFT JOIN Profesio prf ON prf.Codigo = cli.Profesion "
    "LEFT JOIN tblPais pai ON pai.IDPais = cli.IDPais");

QString texto(const report::SqlRows &r, const QVariantList &f, const char *campo)
{
    return r.valueIn(f, QString::fromLatin1(campo)).toString();
}

} // namespace

TDCli::TDCli()
    : Cli(DApp->Base(), kCliente, QStringLiteral("cli.Codigo"), QStringLiteral("cli.Codigo"))
{
    Cli.addCalculated(QStringLiteral("Cli"), [](const report::SqlRows &r, const QVariantList &f) {
        const QString nombre = texto(r, f, "Nombre");
        const QString apellidos = texto(r, f, "Apellidos");
        return QVariant(UnePiezas({nombre, apellidos}));
    });
    Cli.addCalculated(QStringLiteral("Dir"), [](const report::SqlRows &r, const QVariantList &f) {
        return QVariant(UneDireccion(texto(r, f, "Via"), texto(r, f, "Direccion")));
    });
    Cli.addCalculated(QStringLiteral("Pob"), [](const report::SqlRows &r, const QVariantList &f) {
        return QVariant(
            UnePoblacion(texto(r, f, "Postal"), texto(r, f, "lPob"), texto(r, f, "lPrv")));
    });
    // The two telephones are joined first, so that a single "Tlf. " label covers both; the fax
    // carries its own label.
    Cli.addCalculated(QStringLiteral("Tlf"), [](const report::SqlRows &r, const QVariantList &f) {
        const QString telefonos =
            UnePiezas({texto(r, f, "Telefono1"), texto(r, f, "Telefono2")}, QStringLiteral(" - "));
        return QVariant(UnePiezas({ConRotulo(QStringLiteral("Tlf. "), telefonos),
                                   ConRotulo(QStringLiteral("Fax "), texto(r, f, "Fax"))}));
    });
    // The account as dotted text, empty unless the bank code is positive. Entidad 49, Sucursal 123
    // and Control 5 print as "0049.0123.05" between Pdc and Cuenta, which are taken as stored,
    // without padding.
    Cli.addCalculated(QStringLiteral("NC"), [](const report::SqlRows &r, const QVariantList &f) {
        if (r.valueIn(f, QStringLiteral("Entidad")).toInt() <= 0)
            return QVariant(QString());
        auto n = [&](const char *c, int ancho) {
            // The width is a minimum: shorter numbers are filled with zeros on the left, longer
            // ones are not cut.
            return QStringLiteral("%1").arg(r.valueIn(f, QString::fromLatin1(c)).toInt(), ancho, 10,
                                            QLatin1Char('0'));
        };
        return QVariant(texto(r, f, "Pdc") + QLatin1Char('.') + n("Entidad", 4) + QLatin1Char('.') +
                        n("Sucursal", 4) + QLatin1Char('.') + n("Control", 2) + QLatin1Char('.') +
                        texto(r, f, "Cuenta"));
    });
    // The age and licence seniority of the file report, to the day the report is made.
    const QDate hoy = QDate::currentDate();
    // Registers AniosFechaNac and AniosFechaCar, the names the file layout prints beside the two
    // dates. The lambdas capture by value because campo and hoy are gone by the time they run.
    for (const char *c : {"FechaNac", "FechaCar"}) {
        const QString campo = QString::fromLatin1(c);
        Cli.addCalculated(QStringLiteral("Anios") + campo,
                          [campo, hoy](const report::SqlRows &r, const QVariantList &f) {
                              return QVariant(AniosHasta(r.valueIn(f, campo).toDate(), hoy));
                          });
    }
}

QString AniosHasta(const QDate &desde, const QDate &hoy)
{
    // An invalid date, today and a future date all give an empty text, so the age column stays
    // blank instead of showing zero or a negative number.
    if (!desde.isValid() || desde >= hoy)
        return {};
    return QStringLiteral("%1 Años").arg(AniosEntreFechas(desde, hoy));
}

TQRCliFic::TQRCliFic()
{
    PreparaInforme(*this, QStringLiteral("TQRCliFic"), QStringLiteral("Ficha cliente"),
                   QStringLiteral("Ficha"), &m_datos.Cli);
    // Each inner list is one printed line, and each column gives position, width, caption and
    // field. A column starts 2 after the previous one ends: 0 + 50, then 52. The two age columns
    // have no caption because they belong to the date on their left.
    const QList<QList<ColumnaInforme>> lineas = {
        {{0, 50, "Nombre", "Nombre"},
         {52, 80, "Apellidos o Razón social", "Apellidos"},
         {134, 28, "NIF o CIF", "Nif"},
         {164, 24, "Fecha", "Fecha"}},
        {{0, 100, "Dirección", "Dir"},
         {102, 20, "C. Postal", "Postal"},
         {124, 64, "Población", "lPob"}},
        {{0, 60, "Provincia", "lPrv"}, {62, 40, "País", "lPai"}, {104, 84, "Actividad", "lPrf"}},
        {{0, 60, "Persona de contacto", "Persona"},
         {62, 30, "Teléfono 1", "Telefono1"},
         {94, 30, "Teléfono 2", "Telefono2"},
         {126, 30, "Fax", "Fax"},
         {158, 30, "Tlf. Móvil", "Movil"}},
        {{0, 22, "F. nacimiento", "FechaNac"},
         {24, 18, "", "AniosFechaNac"},
         {44, 20, "Sexo", "Sexo"},
         {66, 24, "E. civil", "Estado"},
         {92, 22, "F. carnet", "FechaCar"},
         {116, 18, "", "AniosFechaCar"}}};
    CabeceraInformeCia(*this, QStringLiteral("Ficha cliente"));
    // Allows 11 for each line plus 2: five lines give 57, so the band is 107 high and the notes
    // and photo begin at 63. Adding a line to the list moves them down by itself.
    const double y = lineas.size() * 11 + 2;
    report::Band &d = addBand(BandType::Detail, y + 50, QStringLiteral("DetailBand"));
    d.forceNewPage = true;
    d.field(150, 0, 40, 6, QStringLiteral("Codigo")).bold().size(11).right();
    LineasDeFicha(d, 6, lineas);
    d.label(0, y + 6, 40, 4, QStringLiteral("Observaciones")).size(7).bold();
    d.memoField(0, y + 10, 140, 30, QStringLiteral("Observaciones")).stretch();
    d.imageField(145, y + 6, 45, 40, QStringLiteral("Foto"));
}

TQRCliLis::TQRCliLis()
{
    PreparaInforme(*this, QStringLiteral("TQRCliLis"), QStringLiteral("Clientes"),
                   QStringLiteral("Listado"), &m_datos.Cli);
    CabeceraInformeCia(*this, QStringLiteral("Clientes"));
    // Two printed lines for each client. The second starts at 18, under the client's name, which
    // leaves the number column clear.
    ColumnasDeListado(*this, {{{0, 16, "Nº Clte.", "Codigo"},
                               {18, 70, "Cliente", "Cli"},
                               {90, 60, "Dirección", "Dir"},
                               {152, 16, "C. Postal", "Postal"},
                               {170, 20, "NIF o CIF", "Nif"}},
                              {{18, 30, "Teléfono 1", "Telefono1"},
                               {50, 50, "Población", "lPob"},
                               {102, 24, "Teléfono 2", "Telefono2"},
                               {128, 22, "Fax", "Fax"},
                               {152, 20, "Provincia", "lPrv"},
                               {174, 16, "País", "lPai"}}});
}

QList<report::ReportClass> InformesCliente()
{
    return {report::reportClass<TQRCliFic>(QStringLiteral("TQRCliFic")),
            report::reportClass<TQRCliLis>(QStringLiteral("TQRCliLis"))};
}
