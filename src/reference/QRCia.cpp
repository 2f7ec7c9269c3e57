#include "reference/QRCia.h"

#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Membrete.h"
#include "core/Piezas.h"
#include "platform/db/Table.h"
#include "reference/QRTerceros.h"

#include <QHash>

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
    // Letterhead from the office settings: the firm across the left, its address block
    // against the right edge of the page as the report prints it (portrait or landscape).
    constexpr double kBloque = 70;
    QHash<QString, QString> texto;
    for (const TLineaMembrete &l : TextosMembrete())
        texto.insert(l.etiqueta, l.texto);
    b.label(0, 0, 120, 6, texto.value(QStringLiteral("QRLabelEmp")))
        .named(QStringLiteral("QRLabelEmp"))
        .bold()
        .size(13)
        .stretchRight(kBloque);
    b.label(0, 7, 120, 4, texto.value(QStringLiteral("QRLabelLicTit")))
        .named(QStringLiteral("QRLabelLicTit"))
        .stretchRight(kBloque);
    for (const auto &[y, etiqueta] : {std::pair{0, "QRLabelDir"}, std::pair{4, "QRLabelPob"},
                                      std::pair{8, "QRLabelTlf"}, std::pair{12, "QRLabelInt"}})
        b.label(120, y, kBloque, 4, texto.value(QString::fromLatin1(etiqueta)))
            .named(QString::fromLatin1(etiqueta))
            .right()
            .pinRight();
    b.label(1.5, 0.5, 120, 6, QString())
        .named(QStringLiteral("QRLabelEmpSom"))
        .size(13)
        .stretchRight(kBloque);
    b.beforePrint = [&r](report::Band &) {
        RellenaCabecera(r);
        return true;
    };
}

void PreparaInforme(report::Report &r, const QString &nombre, const QString &titulo,
                    const QString &modelo, report::RowSource *filas)
{
    r.name = nombre;
    r.title = titulo;
    r.description = QStringList{modelo};
    r.printIfEmpty = false;
    r.setDataSet(filas);
}

report::Band &CabeceraInformeEnviar(report::Report &r, const QString &nombreBanda)
{
    const double w = r.page.bodyWidth();
    report::Band &ph = r.addBand(BandType::PageHeader, 32, nombreBanda);
    MembreteInforme(r, ph);
    ph.hline(0, 17, w);
    ph.label(0, 19, w - 80, 7, r.title).named(QStringLiteral("QRLabelTitulo")).bold().size(12);
    ph.label(0, 26, w - 80, 5, r.description.value(0))
        .named(QStringLiteral("QRLabelMas"))
        .bold()
        .italic();
    ph.box(w - 78, 18, 78, 13);
    ph.label(w - 76, 19, 36, 4, QString()).named(QStringLiteral("QRLabelFec"));
    ph.label(w - 76, 23, 36, 4, QString()).named(QStringLiteral("QRLabelHor"));
    ph.label(w - 76, 27, 74, 4, QString()).named(QStringLiteral("QRLabelUsu"));
    ph.sysData(w - 38, 19, 36, 4, SysDataKind::PageNumberOfCount)
        .prefix(QStringLiteral("Página: "))
        .named(QStringLiteral("QRLabelPag"))
        .right();
    return ph;
}

report::Band &NotaInformeEnviar(report::Report &r, report::Band &padre, const QString &nombre,
                                double giro)
{
    const double w = r.page.bodyWidth();
    report::Band &nota = padre.addChild(7, nombre);
    nota.box(0, 0.5, w, 6);
    report::Element &titulo = nota.label(1, 1.5, 10, 4, QStringLiteral("Nota")).bold().italic();
    if (giro != 0)
        titulo.rotate(giro);
    nota.label(12, 1.5, w - 14, 4, QString()).named(QStringLiteral("QRLabelNot")).italic();
    nota.beforePrint = [&r](report::Band &) {
        const report::Element *e = r.findElement(QStringLiteral("QRLabelNot"));
        return e && !e->caption().isEmpty();
    };
    return nota;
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
    PreparaInforme(*this, QStringLiteral("TQRCiaFic"), QStringLiteral("Ficha compañía"),
                   QStringLiteral("Ficha"), &m_datos.Cia);
    CabeceraInformeCia(*this, QStringLiteral("Compañía"));

    report::Band &d = addBand(BandType::Detail, 62, QStringLiteral("DetailBand"));
    d.forceNewPage = true;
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
