/*
 * Copies the insurers and their contacts from the database into memory rows and lays out two
 * reports over them, a sheet and a list. Creating either report first creates its own TDCia
 * member, which reads both tables; only then does the constructor body bind the layout to those
 * rows. The printed data is thus a snapshot taken when the report was created. Layouts refer to
 * fields by the strings declared in TDCia, so a renamed field has to be changed in both places.
 */
#include "reference/QRCia.h"

#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Piezas.h"
#include "platform/db/Table.h"
#include "reference/QRTerceros.h"

using report::BandType;

namespace {

// Looks up one name by its code, with 0 taken as no reference and answered by an empty string
// without a query. Table and column names cannot be bound as SQL parameters, so they are placed in
// the text and callers pass literals; the code itself is bound.
QString nombreDe(db::Database &b, const QString &tabla, const QString &columna, int codigo)
{
    if (codigo == 0)
        return {};
    return b
        .scalar(QStringLiteral("SELECT %1 FROM %2 WHERE Codigo = :c").arg(columna, tabla),
                {{QStringLiteral("c"), codigo}})
        .toString();
}

} // namespace

// Values in addRow are matched to these names by position: twenty names, twenty values. Insert a
// field at the same place in both lists, or every later column shifts.
TDCia::TDCia()
    : Cia(QStringList{"Codigo", "CodDgs",    "Compania",  "Cif",   "Agencia", "Via",  "Direccion",
                      "Postal", "Telefono1", "Telefono2", "Fax",   "Email",   "Nota", "Logo",
                      "lPob",   "lPrv",      "lPerA",     "lPerD", "Dir",     "Pob"}),
      Con(QStringList{"Cia", "Nombre", "Cargo", "Telefono", "Fax", "Movil"})
{
    db::Database &b = DApp->Base();
    db::Table t(&b, QStringLiteral("Compania"));
    t.SetLockRecords(false);
    t.Open();
    for (t.First(); !t.Eof(); t.Next()) {
        auto s = [&](const char *f) { return t.FieldByName(QString::fromLatin1(f)).AsString(); };
        auto i = [&](const char *f) { return t.FieldByName(QString::fromLatin1(f)).AsInteger(); };
        // Kept in variables because town and province are used twice, as columns of their own and
        // inside the composed Pob line.
        const QString pob =
            nombreDe(b, QStringLiteral("Poblacio"), QStringLiteral("Poblacion"), i("Poblacion"));
        const QString prv =
            nombreDe(b, QStringLiteral("Provinci"), QStringLiteral("Provincia"), i("Provincia"));
        Cia.addRow({i("Codigo"),
                    s("CodDgs"),
                    s("Compania"),
                    s("Cif"),
                    s("Agencia"),
                    s("Via"),
                    s("Direccion"),
                    s("Postal"),
                    s("Telefono1"),
                    s("Telefono2"),
                    s("Fax"),
                    s("Email"),
                    s("Nota"),
                    t.FieldByName(QStringLiteral("Logo")).AsBytes(),
                    pob,
                    prv,
                    nombreDe(b, QStringLiteral("Perito"), QStringLiteral("Perito"), i("PeritoA")),
                    nombreDe(b, QStringLiteral("Perito"), QStringLiteral("Perito"), i("PeritoD")),
                    UneDireccion(s("Via"), s("Direccion")),
                    UnePoblacion(s("Postal"), pob, prv)});
    }
    db::Table c(&b, QStringLiteral("CiaCon"));
    c.SetLockRecords(false);
    // Ordering by insurer keeps the contacts of one firm together.
    c.SetIndexFieldNames(QStringLiteral("Cia"));
    c.Open();
    for (c.First(); !c.Eof(); c.Next()) {
        auto s = [&](const char *f) { return c.FieldByName(QString::fromLatin1(f)).AsString(); };
        Con.addRow({c.FieldByName(QStringLiteral("Cia")).AsInteger(), s("Nombre"), s("Cargo"),
                    s("Telefono"), s("Fax"), s("Movil")});
    }
    // Ties the contacts to the current insurer: with Codigo 7 on the sheet, only the contacts
    // whose Cia is 7 belong to it.
    Con.linkToMaster(&Cia, QStringLiteral("Codigo"), QStringLiteral("Cia"));
}

TQRCiaFic::TQRCiaFic()
{
    PreparaInforme(*this, QStringLiteral("TQRCiaFic"), QStringLiteral("Ficha compañía"),
                   QStringLiteral("Ficha"), &m_datos.Cia);
    CabeceraInformeCia(*this, QStringLiteral("Compañía"));

    report::Band &d = addBand(BandType::Detail, 62, QStringLiteral("DetailBand"));
    d.forceNewPage = true;
    // Each cell gives left edge, width, title and field. A cell at 22 with width 20 ends at 42,
    // leaving a gap of 2 before the next at 44.
    LineasDeFicha(d, 0,
                  {{{0, 20, "Cía Nº", "Codigo"},
                    {22, 20, "Cód. DGS", "CodDgs"},
                    {44, 80, "Compañía", "Compania"},
                    {126, 30, "Cif", "Cif"},
                    {158, 32, "Clave Agenc.", "Agencia"}},
                   LineaDireccion(),
                   LineaTelefonos(),
                   {{0, 60, "Perito autos", "lPerA"}, {62, 60, "Perito diversos", "lPerD"}}});
    d.imageField(150, 33, 40, 22, QStringLiteral("Logo"));
    d.label(0, 44, 40, 4, QStringLiteral("Observaciones")).size(7).bold();
    d.memoField(0, 48, 145, 12, QStringLiteral("Nota")).stretch();

    // Runs over Con, so it relies on the link made in TDCia to print only this insurer's contacts.
    report::Band &con = addSubDetail(d, &m_datos.Con, 5, QStringLiteral("SubDetailCon"));
    con.field(0, 0, 60, 5, QStringLiteral("Nombre"));
    con.field(62, 0, 40, 5, QStringLiteral("Cargo"));
    con.field(104, 0, 28, 5, QStringLiteral("Telefono"));
    con.field(134, 0, 28, 5, QStringLiteral("Fax"));
    con.field(164, 0, 26, 5, QStringLiteral("Movil"));
    // The headings repeat the left edges of the fields above, 0, 62, 104, 134 and 164; move them
    // in pairs.
    report::Band &hc = con.addHeader(7, QStringLiteral("GroupHeaderCon"));
    hc.label(0, 1, 60, 5, QStringLiteral("Nombre")).bold();
    hc.label(62, 1, 40, 5, QStringLiteral("Cargo o Dpto.")).bold();
    hc.label(104, 1, 28, 5, QStringLiteral("Teléfono")).bold();
    hc.label(134, 1, 28, 5, QStringLiteral("Fax")).bold();
    hc.label(164, 1, 26, 5, QStringLiteral("Móvil")).bold();
    hc.hline(0, 6.5, 190);
}

TQRCiaLis::TQRCiaLis()
{
    PreparaInforme(*this, QStringLiteral("TQRCiaLis"), QStringLiteral("Listado compañías"),
                   QStringLiteral("Listado"), &m_datos.Cia);
    CabeceraInformeCia(*this, QStringLiteral("Compañías"));
    ColumnasDeListado(*this, {{{0, 18, "Cía. Nº", "Codigo"},
                               {20, 18, "Cód. DGS", "CodDgs"},
                               {40, 90, "Compañía", "Compania"},
                               {132, 28, "Cif", "Cif"},
                               {162, 28, "Clave Agenc.", "Agencia"}},
                              LineaDireccion("Cód. Postal"),
                              LineaTelefonos()});
}
