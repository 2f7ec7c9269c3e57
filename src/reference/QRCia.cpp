#include "reference/QRCia.h"

#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Membrete.h"
#include "platform/db/Table.h"

using report::BandType;
using report::SysDataKind;

namespace {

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
        const QString pob =
            nombreDe(b, QStringLiteral("Poblacio"), QStringLiteral("Poblacion"), i("Poblacion"));
        const QString prv =
            nombreDe(b, QStringLiteral("Provinci"), QStringLiteral("Provincia"), i("Provincia"));
        Cia.addRow(
            {i("Codigo"),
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
             s("Via") + QLatin1Char(' ') + s("Direccion"),
             s("Postal") + QLatin1Char(' ') + pob + QStringLiteral(" (") + prv + QLatin1Char(')')});
    }
    db::Table c(&b, QStringLiteral("CiaCon"));
    c.SetLockRecords(false);
    c.SetIndexFieldNames(QStringLiteral("Cia"));
    c.Open();
    for (c.First(); !c.Eof(); c.Next()) {
        auto s = [&](const char *f) { return c.FieldByName(QString::fromLatin1(f)).AsString(); };
        Con.addRow({c.FieldByName(QStringLiteral("Cia")).AsInteger(), s("Nombre"), s("Cargo"),
                    s("Telefono"), s("Fax"), s("Movil")});
    }
    Con.linkToMaster(&Cia, QStringLiteral("Codigo"), QStringLiteral("Cia"));
}

void MembreteInforme(report::Report &r, report::Band &b)
{
    // Letterhead from the office settings.
    b.label(0, 0, 120, 6, NombreComercial.isEmpty() ? NombreTitular : NombreComercial)
        .named(QStringLiteral("QRLabelEmp"))
        .bold()
        .size(13);
    b.label(0, 7, 120, 4, NombreTitular).named(QStringLiteral("QRLabelLicTit"));
    b.label(120, 0, 70, 4, DatosMembrete.Via + QLatin1Char(' ') + DatosMembrete.Direccion)
        .named(QStringLiteral("QRLabelDir"))
        .right();
    b.label(120, 4, 70, 4,
            DatosMembrete.Postal + QLatin1Char(' ') + DatosMembrete.Poblacion +
                (DatosMembrete.Provincia.isEmpty()
                     ? QString()
                     : QStringLiteral(" (") + DatosMembrete.Provincia + QLatin1Char(')')))
        .named(QStringLiteral("QRLabelPob"))
        .right();
    b.label(120, 8, 70, 4,
            DatosMembrete.Telefono1.isEmpty() ? QString()
                                              : QStringLiteral("Tlf. ") + DatosMembrete.Telefono1)
        .named(QStringLiteral("QRLabelTlf"))
        .right();
    b.label(120, 12, 70, 4, DatosMembrete.Web).named(QStringLiteral("QRLabelInt")).right();
    b.label(1.5, 0.5, 120, 6, QString()).named(QStringLiteral("QRLabelEmpSom")).size(13);
    b.beforePrint = [&r](report::Band &) {
        RellenaCabecera(r);
        return true;
    };
}

void CabeceraInformeCia(report::Report &r, const QString &encabezado)
{
    report::Band &ph = r.addBand(BandType::PageHeader, 30, QStringLiteral("PageHeaderBand"));
    MembreteInforme(r, ph);
    ph.hline(0, 17, 190);
    ph.label(0, 19, 100, 7, encabezado).named(QStringLiteral("QRLabelTitulo")).bold().size(12);
    ph.label(0, 26, 100, 4, QString()).named(QStringLiteral("QRLabelLeyenda"));
    ph.sysData(110, 20, 40, 4, SysDataKind::Date).prefix(QStringLiteral("Fecha: "));
    ph.sysData(150, 20, 40, 4, SysDataKind::PageNumberOfCount)
        .prefix(QStringLiteral("Página: "))
        .right();
}

TQRCiaFic::TQRCiaFic()
{
    name = QStringLiteral("TQRCiaFic");
    title = QStringLiteral("Ficha compañía");
    description = QStringList{QStringLiteral("Ficha")};
    printIfEmpty = false;
    setDataSet(&m_datos.Cia);
    CabeceraInformeCia(*this, QStringLiteral("Compañía"));

    report::Band &d = addBand(BandType::Detail, 62, QStringLiteral("DetailBand"));
    d.forceNewPage = true;
    auto par = [&](double x, double y, double w, const QString &titulo, const QString &campo) {
        d.label(x, y, w, 4, titulo).size(7).bold();
        d.field(x, y + 4, w, 5, campo).framed(false, true, false, false);
    };
    par(0, 0, 20, QStringLiteral("Cía Nº"), QStringLiteral("Codigo"));
    par(22, 0, 20, QStringLiteral("Cód. DGS"), QStringLiteral("CodDgs"));
    par(44, 0, 80, QStringLiteral("Compañía"), QStringLiteral("Compania"));
    par(126, 0, 30, QStringLiteral("Cif"), QStringLiteral("Cif"));
    par(158, 0, 32, QStringLiteral("Clave Agenc."), QStringLiteral("Agencia"));
    par(0, 11, 10, QStringLiteral("Via"), QStringLiteral("Via"));
    par(12, 11, 70, QStringLiteral("Dirección"), QStringLiteral("Direccion"));
    par(84, 11, 20, QStringLiteral("Cod. Postal"), QStringLiteral("Postal"));
    par(106, 11, 50, QStringLiteral("Población"), QStringLiteral("lPob"));
    par(158, 11, 32, QStringLiteral("Provincia"), QStringLiteral("lPrv"));
    par(0, 22, 30, QStringLiteral("Teléfono 1"), QStringLiteral("Telefono1"));
    par(32, 22, 30, QStringLiteral("Teléfono 2"), QStringLiteral("Telefono2"));
    par(64, 22, 30, QStringLiteral("Fax"), QStringLiteral("Fax"));
    par(96, 22, 94, QStringLiteral("E-mail"), QStringLiteral("Email"));
    par(0, 33, 60, QStringLiteral("Perito autos"), QStringLiteral("lPerA"));
    par(62, 33, 60, QStringLiteral("Perito diversos"), QStringLiteral("lPerD"));
    d.imageField(150, 33, 40, 22, QStringLiteral("Logo"));
    d.label(0, 44, 40, 4, QStringLiteral("Observaciones")).size(7).bold();
    d.memoField(0, 48, 145, 12, QStringLiteral("Nota")).stretch();

    report::Band &con = addSubDetail(d, &m_datos.Con, 5, QStringLiteral("SubDetailCon"));
    con.field(0, 0, 60, 5, QStringLiteral("Nombre"));
    con.field(62, 0, 40, 5, QStringLiteral("Cargo"));
    con.field(104, 0, 28, 5, QStringLiteral("Telefono"));
    con.field(134, 0, 28, 5, QStringLiteral("Fax"));
    con.field(164, 0, 26, 5, QStringLiteral("Movil"));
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
    name = QStringLiteral("TQRCiaLis");
    title = QStringLiteral("Listado compañías");
    description = QStringList{QStringLiteral("Listado")};
    printIfEmpty = false;
    setDataSet(&m_datos.Cia);
    CabeceraInformeCia(*this, QStringLiteral("Compañías"));
    report::Band *ph = band(BandType::PageHeader);
    report::Band &ch = ph->addChild(17, QStringLiteral("ChildBandTitulos"));
    struct Col
    {
        double x, w;
        const char *titulo, *campo;
    };
    const QList<QList<Col>> lineas{
        {{0, 18, "Cía. Nº", "Codigo"},
         {20, 18, "Cód. DGS", "CodDgs"},
         {40, 90, "Compañía", "Compania"},
         {132, 28, "Cif", "Cif"},
         {162, 28, "Clave Agenc.", "Agencia"}},
        {{0, 10, "Via", "Via"},
         {12, 70, "Dirección", "Direccion"},
         {84, 20, "Cód. Postal", "Postal"},
         {106, 50, "Población", "lPob"},
         {158, 32, "Provincia", "lPrv"}},
        {{0, 30, "Teléfono 1", "Telefono1"},
         {32, 30, "Teléfono 2", "Telefono2"},
         {64, 30, "Fax", "Fax"},
         {96, 94, "E-mail", "Email"}},
    };
    report::Band &d = addBand(BandType::Detail, 16, QStringLiteral("DetailBand"));
    for (int l = 0; l < lineas.size(); ++l)
        for (const Col &c : lineas[l]) {
            ch.label(c.x, l * 5, c.w, 5, QString::fromUtf8(c.titulo)).bold();
            d.field(c.x, l * 5, c.w, 5, QString::fromLatin1(c.campo));
        }
    ch.hline(0, 16, 190);
    d.hline(0, 15.5, 190);
}
