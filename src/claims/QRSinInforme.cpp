/*
 * Builds the printed claim lists of a report window. The window's part and a type number pick one
 * entry of a table, which gives the titles, orientation, grouping and column set, and a single
 * report class lays out its bands from that entry in its constructor. Rows come from the window's
 * query, while captions, selection texts and day counts are filled by band handlers during
 * printing, so the window must outlive the report. The functions at the end let a caller get the
 * ORDER BY text that matches the grouping and then create the report for the same type number.
 */
#include "claims/QRSinInforme.h"

#include "claims/FormSinInforme.h"
#include "core/DApp.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/report/DatasetRows.h"
#include "reference/QRCia.h"

#include <QComboBox>
#include <QDate>

using report::BandType;
using report::SysDataKind;

namespace {

// Column sets. A joins code and type in one column and has a sub-agent column; B splits code and
// type and has no sub-agent column. AConCompania is A with the insurer's name instead of the Clave
// column, and AConCia is A with the insurer's code instead of the sub-agent. Vertical is the
// portrait layout, and Seguimiento is laid out by seguimiento(), not by columnasDe().
enum class Columnas { Vertical, A, B, AConCompania, AConCia, Seguimiento };
enum class Grupo { Ninguno, Compania, Subagente, Proveedor, Clave };

// One entry describes a whole list, so a new variant of an existing layout needs only a table row
// and the matching bound in miembro().
struct Miembro
{
    // clase becomes the report's name, titulo its title and pagina the heading printed on the
    // page. The last two are decoded as UTF-8 because they carry accents; clase must stay plain
    // Latin-1.
    const char *clase, *titulo, *pagina;
    bool apaisado;
    Grupo grupo;
    Columnas columnas;
};

// The six lists of each window, in the order of its print dialog.
const Miembro kCompania[] = {
    {"TQRSinCiaLis", "Listado siniestros compañía", "Siniestros compañías", false, Grupo::Ninguno,
     Columnas::Vertical},
    {"TQRSinCiaLisA", "Listado siniestros compañías", "Siniestros compañías", true, Grupo::Ninguno,
     Columnas::A},
    {"TQRSinCiaLisCiaA", "Listado siniestros compañías agrupados por compañía",
     "Siniestros compañías", true, Grupo::Compania, Columnas::B},
    {"TQRSinCiaLisSubA", "Listado siniestros compañías agrupados por sub/agente",
     "Siniestros compañías", true, Grupo::Subagente, Columnas::B},
    {"TQRSinCiaLisClaA", "Listado siniestros compañías agrupados por clave", "Siniestros compañías",
     true, Grupo::Clave, Columnas::AConCompania},
    {"TQRSinCiaSegA", "Listado siniestros compañías · seguimiento",
     "Siniestros Compañías · Seguimiento", true, Grupo::Ninguno, Columnas::Seguimiento},
};
// The same position can use another column set than in kCompania: position 1 takes B here and A
// there. The list grouped by sub-agent takes AConCia, since its group header already shows the
// sub-agent.
const Miembro kSubagente[] = {
    {"TQRSinSubLis", "Listado siniestros sub/agente", "Siniestros sub/agentes", false,
     Grupo::Ninguno, Columnas::Vertical},
    {"TQRSinSubLisA", "Listado siniestros compañías", "Siniestros sub/agentes", true,
     Grupo::Ninguno, Columnas::B},
    {"TQRSinSubLisCiaA", "Listado siniestros sub/agentes agrupados por compañía",
     "Siniestros sub/agentes", true, Grupo::Compania, Columnas::A},
    {"TQRSinSubLisSubA", "Listado siniestros sub/agentes agrupados por sub/agente",
     "Siniestros sub/agentes", true, Grupo::Subagente, Columnas::AConCia},
    {"TQRSinSubLisClaA", "Listado siniestros sub/agentes agrupados por clave",
     "Siniestros sub/agentes", true, Grupo::Clave, Columnas::A},
    {"TQRSinSubSegA", "Listado siniestros subagentes · seguimiento",
     "Siniestros Sub/Agentes · Seguimiento", true, Grupo::Ninguno, Columnas::Seguimiento},
};

// This table has seven entries: the grouping by provider at position 4 moves the Clave grouping to
// 5 and the follow-up list to 6. Type 5 is therefore the follow-up list for the other two parts
// but not for this one.
const Miembro kProveedor[] = {
    {"TQRSinProLis", "Listado siniestros proveedores", "Siniestros proveedores", false,
     Grupo::Ninguno, Columnas::Vertical},
    {"TQRSinProLisA", "Listado siniestros proveedores", "Siniestros proveedores", true,
     Grupo::Ninguno, Columnas::B},
    {"TQRSinProLisCiaA", "Listado siniestros proveedores agrupados por compañía",
     "Siniestros proveedores", true, Grupo::Compania, Columnas::A},
    {"TQRSinProLisSubA", "Listado siniestros proveedores agrupados por sub/agente",
     "Siniestros proveedores", true, Grupo::Subagente, Columnas::B},
    {"TQRSinProLisProA", "Listado siniestros proveedores agrupados por proveedor",
     "Siniestros proveedores", true, Grupo::Proveedor, Columnas::B},
    {"TQRSinProLisClaA", "Listado siniestros proveedores agrupados por clave",
     "Siniestros proveedores", true, Grupo::Clave, Columnas::AConCompania},
    {"TQRSinProSegA", "Listado siniestros proveedores · seguimiento",
     "Siniestros Proveedores · Seguimiento", true, Grupo::Ninguno, Columnas::Seguimiento},
};

// The group column and the group's code and name fields.
struct CamposGrupo
{
    // columna is the qualified name for the SQL order, while codigo and nombre are the field names
    // looked up in the rows read.
    const char *columna, *codigo, *nombre;
};
// Ninguno gives empty strings rather than null pointers, so GrupoInformeSin() can convert the
// result directly and return an empty text.
CamposGrupo camposGrupo(Grupo g)
{
    switch (g) {
    case Grupo::Compania:
        return {"sin.Compania", "Compania", "lCia"};
    case Grupo::Subagente:
        return {"sin.Subagente", "Subagente", "lSub"};
    case Grupo::Proveedor:
        return {"sin.Proveedor", "Proveedor", "lPro"};
    case Grupo::Clave:
        return {"sin.Clave", "Clave", "lCla"};
    case Grupo::Ninguno:
        break;
    }
    return {"", "", ""};
}

// Out-of-range types are clamped instead of rejected: -1 gives the first list and 9 the last. The
// upper bounds are the table sizes less one and must change with the tables. The reference
// returned is to a constant table, so it stays valid.
const Miembro &miembro(const TFormSinInforme &ventana, int tipo)
{
    switch (ventana.declaracion().parte) {
    case ParteInformeSin::Subagente:
        return kSubagente[qBound(0, tipo, 5)];
    case ParteInformeSin::Proveedor:
        return kProveedor[qBound(0, tipo, 6)];
    case ParteInformeSin::Compania:
        break;
    }
    return kCompania[qBound(0, tipo, 5)];
}

// One column: its width, and the caption and field of its upper and lower line. A field
// "#Dias" is the days column, filled while printing.
struct Columna
{
    // In the vertical layout a width of 0 marks the second half of a pair: it takes no room of its
    // own, and only its lower line is drawn.
    double ancho;
    // An empty string means nothing to draw. None of these may be null, as colocaColumnas() reads
    // their first character without a check.
    const char *titulo1, *campo1, *titulo2 = "", *campo2 = "";
};

// Gives the columns from left to right. The landscape sets share their dates, holder and risk
// columns and their closing columns; only the leading ones and the Clave or insurer column vary.
// Set A has 15 columns with widths adding up to 278, and with 0.6 after each the running x ends at
// 287, so widening one pushes all those after it to the right.
QList<Columna> columnasDe(Columnas c)
{
    const Columna codTip{14, "Nº Sntro./Tip", "Codigo", "", "Tipo"};
    const Columna polSin{26, "Nº Pól./Nº S. Cía.", "Poliza", "", "SinCia"};
    const Columna sub{9, "Sub.", "Subagente"};
    const Columna resto1[] = {{16, "F. Alta", "FecAlta"},
                              {16, "F. Sntro.", "FecSin"},
                              {44, "Tomador", "lTom"},
                              {44, "Riesgo / Matrícula", "Riesgo", "", "MatRef"}};
    // The name goes on the upper line and the code on the lower one; the insurer column that can
    // replace this one has the same width and arrangement, so the columns after it don't move.
    const Columna clave{28, "Clave", "lCla", "", "Clave"};
    const Columna resto2[] = {{9, "Perito", "Perito"},   {16, "F. Per.", "FecPer"},
                              {9, "Taller", "Taller"},   {16, "F. Rep.", "FecTal"},
                              {6, "Sit.", "Sit"},        {9, "Días", "#Dias"},
                              {16, "F. Baja", "FecBaja"}};
    QList<Columna> l;
    switch (c) {
    case Columnas::Vertical:
        return {{16, "Nº Sntro.", "Codigo", "Nº Sntro. Cía.", "SinCia"},
                {8, "Tipo", "Tipo", "", ""},
                {24, "", "", "Nº Póliza", "Poliza"},
                {55, "Tomador", "lTom", "F. Alta", "FecAlta"},
                {0, "", "", "F. Sntro.", "FecSin"},
                {24, "Mat./Ref.", "MatRef", "Clave", "lCla"},
                {40, "Riesgo", "Riesgo", "", ""},
                {0, "", "", "F. Baja", "FecBaja"},
                {20, "Sub/agente", "lSub", "Sit.", "Sit"}};
    case Columnas::B:
        l << Columna{14, "Nº Sntro.", "Codigo"} << Columna{5, "T.", "Tipo"} << polSin;
        break;
    case Columnas::AConCia:
        l << codTip << polSin << Columna{9, "Cía.", "Compania"};
        break;
    // A and AConCompania both come here; they differ only in the column chosen after resto1.
    default:
        l << codTip << polSin << sub;
        break;
    }
    for (const Columna &r : resto1)
        l << r;
    l << (c == Columnas::AConCompania ? Columna{28, "Compañía", "lCia", "", "Compania"} : clave);
    for (const Columna &r : resto2)
        l << r;
    return l;
}

// The vertical layout's columns run in pairs that share one x; others are consecutive.
void colocaColumnas(report::Band *titulos, double yTitulos, report::Band &detalle,
                    const QList<Columna> &cols, bool vertical)
{
    // x is where the next full column starts, anterior where the last one did. In the vertical
    // set, Tomador starts at 49.8 and moves x to 105.4; the zero-width column after it goes on the
    // lower line at 49.8 + 19 = 68.8.
    double x = 0, anterior = 0;
    for (const Columna &c : cols) {
        const double xc = vertical && c.ancho == 0 ? anterior : x;
        const double w = c.ancho == 0 ? 18 : c.ancho;
        // Vertical lower lines are cut to 18 whatever the column's width, which leaves room for a
        // second half starting 19 to the right.
        const double w2 = vertical ? 18 : w;
        // Draws one line of a column: its heading in the titles band, if there is a band and a
        // text, and its field in the detail band. The two are independent, so a column may have a
        // field without a heading.
        auto pon = [&](double y, const char *titulo, const char *campo, double ancho) {
            if (titulos && *titulo)
                titulos->label(xc, yTitulos + y, ancho, 3.5, QString::fromUtf8(titulo))
                    .bold()
                    .size(6.5);
            if (!*campo)
                return;
            const QString f = QString::fromLatin1(campo);
            // The days are not in the rows read, so an empty label is placed under a fixed name,
            // and the detail band's handler finds it by that name and fills it for each claim.
            if (f == QLatin1String("#Dias"))
                detalle.label(xc, y, ancho, 3.5, QString())
                    .named(QStringLiteral("QRLabelDias"))
                    .size(6.5)
                    .right();
            else
                detalle.field(xc, y, ancho, 3.5, f).size(6.5);
        };
        const double dx = vertical && c.ancho == 0 ? 19 : 0;
        if (vertical && c.ancho == 0) {
            // The second half of a pair: the lower line beside the previous one's.
            if (titulos && *c.titulo2)
                titulos->label(anterior + dx, yTitulos + 4, 18, 3.5, QString::fromUtf8(c.titulo2))
                    .bold()
                    .size(6.5);
            if (*c.campo2)
                detalle.field(anterior + dx, 4, 18, 3.5, QString::fromLatin1(c.campo2)).size(6.5);
            // Leaves x and anterior untouched, so the next full column starts where it would have
            // without this half. Two halves in a row would land on the same spot.
            continue;
        }
        pon(0, c.titulo1, c.campo1, w);
        pon(4, c.titulo2, c.campo2, w2);
        anterior = x;
        x += w + 0.6;
    }
}

// A situation other than "A" or "C" gives an empty text, which leaves the footer's cell blank.
QString textoSituacion(const QString &s)
{
    return s == QLatin1String("A")   ? QStringLiteral("Abiertos")
           : s == QLatin1String("C") ? QStringLiteral("Cerrados")
                                     : QString();
}

QString textoTipo(const QString &t)
{
    return t == QLatin1String("A")   ? QStringLiteral("Autos")
           : t == QLatin1String("D") ? QStringLiteral("Diversos")
                                     : QString();
}

// A null or unreadable value gives an invalid date, which callers must test before counting days.
QDate fechaDe(const QVariant &v)
{
    return v.toDate();
}

// The band handlers capture this object and read the window through it at print time, so what they
// show is the window's state when printing, not when the report was created.
class TQRSinInforme : public report::Report
{
public:
    TQRSinInforme(TFormSinInforme &ventana, const Miembro &m);

private:
    void cabecera(const Miembro &m);
    void pieLeyendas();
    void seguimiento();
    double ancho() const { return page.bodyWidth(); }

    TFormSinInforme &m_ventana;
    report::DatasetRows m_filas;
    // Holds the notes of the claim being printed and is refilled for each one. The column order
    // must match the SELECT in seguimiento(), whose rows are added as they come.
    report::MemoryRowSource m_seg{QStringList{"Fecha", "Hora", "Des"}};
    ContadoresSeguimiento m_contadores;
    // Fixed once at the start of a printing, so that all claims count their days to the same date
    // even if it runs past midnight.
    QDate m_hoy;
};

// Sets the page up first, since the bands are measured with its width, then builds the header, the
// titles, the detail, the summary and the footer. The follow-up list leaves after the header and
// builds the rest in seguimiento().
TQRSinInforme::TQRSinInforme(TFormSinInforme &ventana, const Miembro &m)
    : m_ventana(ventana), m_filas(ventana.consulta())
{
    name = QString::fromLatin1(m.clase);
    title = QString::fromUtf8(m.titulo);
    description = QStringList{QStringLiteral("Listado")};
    // Only the follow-up list is marked to print without claims.
    printIfEmpty = m.columnas == Columnas::Seguimiento;
    if (m.apaisado)
        page.orientation = QPageLayout::Landscape;
    setDataSet(&m_filas);
    m_seg.setDisplayFormat(QStringLiteral("Fecha"), QStringLiteral("dd/mm/yyyy"));
    m_seg.setDisplayFormat(QStringLiteral("Hora"), QStringLiteral("hh:nn"));
    // Runs at the start of each printing, so printing the same report again does not add to the
    // previous counts.
    BeforePrint = [this](report::Report &) {
        m_hoy = printDateTime.isValid() ? printDateTime.date() : QDate::currentDate();
        m_contadores = {};
        // Must follow the reset above, which overwrites this flag too.
        m_contadores.estricto = m_ventana.declaracion().parte == ParteInformeSin::Proveedor;
    };
    // Must come before the titles: both the ungrouped lists and seguimiento() hang their titles
    // band from the page header created here.
    cabecera(m);

    const bool vertical = m.columnas == Columnas::Vertical;
    if (m.columnas == Columnas::Seguimiento) {
        seguimiento();
        return;
    }
    report::Band *titulos = nullptr;
    if (m.grupo == Grupo::Ninguno) {
        titulos = &band(BandType::PageHeader)->addChild(9, QStringLiteral("ChildBandTitulos"));
    } else {
        // The group works on the field of the rows, while the query is ordered by the matching
        // qualified column; LineaOrdenAgrupada() puts that column first so that a group's claims
        // come together.
        const CamposGrupo cg = camposGrupo(m.grupo);
        const char *campo = cg.codigo;
        const char *nombre = cg.nombre;
        report::Band &g =
            addGroup(QString::fromLatin1(campo), 16, 7, QStringLiteral("GroupHeaderBand"));
        g.field(0, 1, 16, 5, QString::fromLatin1(campo)).bold();
        g.field(18, 1, 120, 5, QString::fromLatin1(nombre)).bold();
        titulos = &g;
        report::Band &pie = *g.groupFooter();
        pie.hline(0, 0.5, ancho());
        pie.label(0, 1.5, 24, 4, QStringLiteral("Nº Sntros.")).bold();
        // Restarted after each group footer, so it counts that group's claims; the summary's COUNT
        // has no restart and covers the whole list.
        pie.expression(26, 1.5, 20, 4, QStringLiteral("COUNT"))
            .format(QStringLiteral("0"))
            .resetAfterPrint();
    }
    report::Band &d = addBand(BandType::Detail, 8.5, QStringLiteral("DetailBand"));
    // Grouped: the titles under the group's code and name.
    colocaColumnas(titulos, m.grupo == Grupo::Ninguno ? 0.5 : 7, d, columnasDe(m.columnas),
                   vertical);
    // Half a unit above the band's end, clear of the lower headings: at 8.5 in the ungrouped band
    // of 9, where they end at 8, and at 15.5 in the group header of 16, where they end at 14.5.
    titulos->hline(0, titulos->height() - 0.5, ancho());
    d.hline(0, 8.2, ancho()).pen(0.05);
    d.beforePrint = [this](report::Band &b) {
        // The vertical set has no days column, so the label may not exist. Days run from FecAlta
        // to the print date, also for claims with a FecBaja: 1 March printed on 11 March gives 10.
        // Without a valid FecAlta the cell is blank.
        if (report::Element *e = b.find(QStringLiteral("QRLabelDias"))) {
            const QDate alta = fechaDe(m_filas.value(QStringLiteral("FecAlta")));
            e->setCaption(alta.isValid() ? QString::number(alta.daysTo(m_hoy)) : QString());
        }
        return true;
    };
    report::Band &s = addBand(BandType::Summary, 8, QStringLiteral("SummaryBand"));
    s.hline(0, 1, ancho());
    s.label(0, 2.5, 24, 4, QStringLiteral("Nº Sntros.")).bold();
    s.expression(26, 2.5, 20, 4, QStringLiteral("COUNT")).format(QStringLiteral("0"));
    pieLeyendas();
}

// Puts the letterhead, the list's heading, the chosen party's code and name, the date and the page
// number in the page header. The code and name labels start empty and are filled from the window
// as the band prints.
void TQRSinInforme::cabecera(const Miembro &m)
{
    report::Band &ph = addBand(BandType::PageHeader, 31, QStringLiteral("PageHeaderBand"));
    MembreteInforme(*this, ph);
    const double w = ancho();
    ph.hline(0, 17, w);
    ph.label(0, 19, 110, 6, QString::fromUtf8(m.pagina))
        .named(QStringLiteral("QRLabelTitulo"))
        .bold()
        .size(11);
    ph.label(0, 25.5, 16, 4, QString()).named(QStringLiteral("QRLabelParteCodigo"));
    ph.label(18, 25.5, 110, 4, QString()).named(QStringLiteral("QRLabelParteNombre"));
    ph.sysData(w - 80, 20, 40, 4, SysDataKind::Date).prefix(QStringLiteral("Fecha: "));
    ph.sysData(w - 40, 20, 40, 4, SysDataKind::PageNumber)
        .prefix(QStringLiteral("Página: "))
        .right();
    // Assigning a handler replaces the one present, so any that the letterhead left on the band is
    // kept and called last, and its answer decides. Hence this must come after MembreteInforme().
    const auto antes = ph.beforePrint;
    ph.beforePrint = [this, antes](report::Band &b) {
        const int parte = m_ventana.ParteCodigo();
        // Code 0 stands for no party chosen and prints as blank.
        b.find(QStringLiteral("QRLabelParteCodigo"))
            ->setCaption(parte ? QString::number(parte) : QString());
        b.find(QStringLiteral("QRLabelParteNombre"))->setCaption(m_ventana.ParteNombre());
        return antes ? antes(b) : true;
    };
}

// Shows the window's filters in six equal cells at the foot of each page. With a width of 180 each
// step is 30 and each cell 29, leaving 1 between neighbours.
void TQRSinInforme::pieLeyendas()
{
    report::Band &pie = addBand(BandType::PageFooter, 6, QStringLiteral("PageFooterBand"));
    const double w = ancho();
    pie.hline(0, 0.5, w);
    const double paso = w / 6;
    const char *const nombres[] = {"QRLabelSituacion", "QRLabelTipo",    "QRLabelFecSin",
                                   "QRLabelFecAlta",   "QRLabelFecBaja", "QRLabelClave"};
    for (int i = 0; i < 6; ++i)
        pie.label(i * paso, 1.5, paso - 1, 4, QString())
            .named(QString::fromLatin1(nombres[i]))
            .size(6.5);
    pie.beforePrint = [this](report::Band &b) {
        const TFormSinInforme &v = m_ventana;
        // The window's date texts come in pairs, start and end: 0 and 1 for the claim date, 2 and
        // 3 for FecAlta, 4 and 5 for FecBaja. The index given is that of the start.
        auto rango = [&](const QString &prefijo, int i) {
            return prefijo + v.FechaTexto(i) + QStringLiteral(" - ") + v.FechaTexto(i + 1);
        };
        const QString textos[] = {
            textoSituacion(v.Situacion()),           textoTipo(v.Tipo()),
            rango(QStringLiteral("F. Sntro.: "), 0), rango(QStringLiteral("F. Alta: "), 2),
            rango(QStringLiteral("F. Baja: "), 4),   v.ClaveTexto()};
        // The same names in the same order as the labels above, and in step with textos; a name
        // without a label would make find() fail to give one to write to.
        const char *const nombres[] = {"QRLabelSituacion", "QRLabelTipo",    "QRLabelFecSin",
                                       "QRLabelFecAlta",   "QRLabelFecBaja", "QRLabelClave"};
        for (int i = 0; i < 6; ++i)
            b.find(QString::fromLatin1(nombres[i]))->setCaption(textos[i]);
        return true;
    };
}

// Builds the follow-up list: two lines per claim, its latest notes beneath, counts by situation at
// the end and the selection in the page footer. It needs the page header from cabecera() and never
// uses columnasDe().
void TQRSinInforme::seguimiento()
{
    const double w = ancho();
    report::Band &t = band(BandType::PageHeader)->addChild(9, QStringLiteral("ChildBandTitulos"));
    report::Band &d = addBand(BandType::Detail, 8.5, QStringLiteral("DetailBand"));
    struct Col
    {
        double x, w;
        const char *t1, *f1, *t2, *f2;
    };
    // Positions are written out, not accumulated: a column starts 1 after the previous one ends
    // (17 + 17 + 1 = 35), except the one at 131, which touches its neighbour. Changing a width
    // means moving the later columns by hand. Every entry needs an upper field, as f1 is not
    // tested for being empty.
    const Col cols[] = {
        {0, 16, "Nº Sntro.", "Codigo", "Sntro. Cía.", "SinCia"},
        {17, 17, "F. Alta", "FecAlta", "Cía", "Compania"},
        {35, 26, "Póliza", "Poliza", "Producto", "Ramo"},
        {62, 10, "SUB", "Subagente", "", ""},
        {73, 58, "Tomador", "lTom", "Riesgo asegurado", "Riesgo"},
        {131, 14, "", "Tomador", "", "MatRef"},
        {146, 17, "Perito", "Perito", "F. Perit.", "FecPer"},
        {164, 17, "Taller/Serv.", "Taller", "F. Repar.", "FecTal"},
        {182, 17, "Clave sntro.", "Clave", "", ""},
        {200, 6, "S.", "Sit", "", ""},
        {207, 14, "Días Ato.", "#Dias", "", ""},
        {222, 17, "F. Baja", "FecBaja", "", ""},
    };
    for (const Col &c : cols) {
        if (*c.t1)
            t.label(c.x, 0.5, c.w, 3.5, QString::fromUtf8(c.t1)).bold().size(6.5);
        if (*c.t2)
            t.label(c.x, 4.5, c.w, 3.5, QString::fromUtf8(c.t2)).bold().size(6.5);
        if (QLatin1String(c.f1) == QLatin1String("#Dias"))
            d.label(c.x, 0, c.w, 3.5, QString())
                .named(QStringLiteral("QRLabelDias"))
                .size(6.5)
                .right();
        else
            d.field(c.x, 0, c.w, 3.5, QString::fromLatin1(c.f1)).size(6.5);
        if (*c.f2)
            d.field(c.x, 4, c.w, 3.5, QString::fromLatin1(c.f2)).size(6.5);
    }
    t.hline(0, 8.5, w);
    // Prepares the claim about to print: its days, its place in the counts and its notes. The
    // notes must be loaded here, before the sub-detail band below goes through m_seg.
    d.beforePrint = [this](report::Band &b) {
        const QDate alta = fechaDe(m_filas.value(QStringLiteral("FecAlta")));
        const QDate baja = fechaDe(m_filas.value(QStringLiteral("FecBaja")));
        // Here the days stop at FecBaja when there is one: from 1 March to 11 March is 10 on
        // whatever day the list is printed. Claims without it count to the print date.
        b.find(QStringLiteral("QRLabelDias"))
            ->setCaption(alta.isValid()
                             ? QString::number(alta.daysTo(baja.isValid() ? baja : m_hoy))
                             : QString());
        // Counting happens as the claims print, so the totals are complete only when the summary
        // band is reached.
        m_contadores.cuenta(m_filas.value(QStringLiteral("Sit")).toString());
        // The claim's last three follow-up notes; the insurer and sub-agent lists give a claim
        // without notes one empty line, the provider list none.
        m_seg.clear();
        // One query per claim. The notes are ordered by Codigo, so the last three are those with
        // the highest codes, whatever their dates.
        const db::ResultSet rs = DApp->Base().select(
            QStringLiteral("SELECT Fecha, Hora, Des FROM SinSeg WHERE Siniestro = :s "
                           "ORDER BY Codigo"),
            {{QStringLiteral("s"), m_filas.value(QStringLiteral("Codigo"))}});
        // With five notes it starts at 2 and adds rows 2, 3 and 4; with two, the negative start is
        // raised to 0 and both are added.
        for (int i = qMax(0, int(rs.rows.size()) - 3); i < rs.rows.size(); ++i)
            m_seg.addRow(rs.rows[i]);
        if (rs.rows.isEmpty() && m_ventana.declaracion().parte != ParteInformeSin::Proveedor)
            m_seg.addRow({QVariant(), QVariant(), QVariant()});
        return true;
    };
    // The notes' date and time line up with the claim's second and third columns, at 17 and 35;
    // the text takes the rest of the width.
    report::Band &seg = addSubDetail(d, &m_seg, 4, QStringLiteral("SubDetailSeg"));
    seg.field(17, 0, 17, 3.5, QStringLiteral("Fecha")).size(6.5);
    seg.field(35, 0, 10, 3.5, QStringLiteral("Hora")).size(6.5);
    seg.field(46, 0, w - 46, 3.5, QStringLiteral("Des")).size(6.5);
    report::Band &fin = seg.addFooter(1.5, QStringLiteral("SubFooterSeg"));
    fin.hline(0, 0.8, w).pen(0.05);

    report::Band &s = addBand(BandType::Summary, 9, QStringLiteral("SummaryBand"));
    s.hline(0, 1, w);
    // The order must match that of n in the handler below, as label and count are paired only by
    // position.
    const char *const rotulos[] = {"Sntros.", "Abiertos", "Termindos", "Cerrados", "Anulados"};
    for (int i = 0; i < 5; ++i) {
        s.label(i * 40, 2.5, 20, 4, QString::fromLatin1(rotulos[i])).bold();
        s.label(i * 40 + 21, 2.5, 15, 4, QString())
            .named(QStringLiteral("QRLabelCuenta%1").arg(i))
            .right();
    }
    s.beforePrint = [this](report::Band &b) {
        const int n[] = {m_contadores.total(), m_contadores.abiertos, m_contadores.terminados,
                         m_contadores.cerrados, m_contadores.anulados};
        for (int i = 0; i < 5; ++i)
            b.find(QStringLiteral("QRLabelCuenta%1").arg(i))->setCaption(QString::number(n[i]));
        return true;
    };

    report::Band &pie = addBand(BandType::PageFooter, 6, QStringLiteral("PageFooterBand"));
    pie.hline(0, 0.5, w);
    pie.label(0, 1.5, 20, 4, QStringLiteral("Selección")).bold().size(6.5);
    pie.label(21, 1.5, w - 21, 4, QString()).named(QStringLiteral("QRLabelSeleccion")).size(6.5);
    // Joins the filters in one line instead of the six cells of the other lists. A situation or
    // type outside the known letters adds nothing, while the three date ranges are added with
    // their prefixes in every case.
    pie.beforePrint = [this](report::Band &b) {
        const TFormSinInforme &v = m_ventana;
        QString t;
        if (v.Situacion() == QLatin1String("A"))
            t += QStringLiteral("Sit.: Abiertos ");
        else if (v.Situacion() == QLatin1String("C"))
            t += v.declaracion().parte == ParteInformeSin::Compania
                     ? QStringLiteral("Sit.: Cerradors ")
                     : QStringLiteral("Sit.: Cerrados ");
        if (v.Tipo() == QLatin1String("A"))
            t += QStringLiteral("Tipo: Autos ");
        else if (v.Tipo() == QLatin1String("D"))
            t += QStringLiteral("Tipo: Diversos ");
        const char *const prefijos[] = {"F. Sntro.: ", "F. Alta: ", "F. Baja: "};
        for (int i = 0; i < 3; ++i)
            t += QString::fromLatin1(prefijos[i]) + v.FechaTexto(2 * i) + QStringLiteral(" - ") +
                 v.FechaTexto(2 * i + 1) + QLatin1Char(' ');
        t += v.ClaveTexto();
        b.find(QStringLiteral("QRLabelSeleccion"))->setCaption(t);
        return true;
    };
}

} // namespace

// The strict mode, used for providers, counts "P" as open and leaves unknown letters out;
// otherwise "P" and anything unknown, empty included, count as annulled. For A, P, T, C and X,
// strict gives 2 open, 1 finished, 1 closed and 0 annulled; not strict gives 1, 1, 1 and 2.
void ContadoresSeguimiento::cuenta(const QString &sit)
{
    // Claims are "A" open and "C" closed; "P" and "T" are the follow-up's own letters.
    if (sit == QLatin1String("A") || (estricto && sit == QLatin1String("P")))
        ++abiertos;
    else if (sit == QLatin1String("T"))
        ++terminados;
    else if (sit == QLatin1String("C"))
        ++cerrados;
    else if (!estricto)
        ++anulados;
}

// Turns the window's order number into a column, clamped to the list: -1 gives sin.Codigo and 20
// sin.Proveedor. The query it is used in must name its tables sin and pol.
QString CampoOrdenSin(int orden)
{
    const char *const campos[] = {"sin.Codigo", "pol.Poliza",    "sin.SinCia",   "sin.FecAlta",
                                  "sin.FecSin", "sin.Subagente", "sin.Compania", "sin.Proveedor"};
    return QString::fromLatin1(campos[qBound(0, orden, 7)]);
}

// Empty for an ungrouped list. It looks the entry up as CreaInformeSinInforme() does, so the same
// type number gives an order that fits the groups printed.
QString GrupoInformeSin(const TFormSinInforme &ventana, int tipo)
{
    return QString::fromLatin1(camposGrupo(miembro(ventana, tipo).grupo).columna);
}

// Expects a grouping column: an empty one would leave the ORDER BY starting with a comma. A second
// column equal to the group is dropped, so sin.Compania with order 6 gives "ORDER BY
// sin.Compania", and with order 0 "ORDER BY sin.Compania, sin.Codigo".
QString LineaOrdenAgrupada(const QString &grupo, int ordenVentana)
{
    const QString segundo = CampoOrdenSin(ordenVentana);
    QString l = QStringLiteral("ORDER BY ") + grupo;
    if (segundo != grupo)
        l += QStringLiteral(", ") + segundo;
    return l;
}

// The caller owns the report, but the report keeps a reference to the window, so it must be
// destroyed or at least finished with before the window goes.
std::unique_ptr<report::Report> CreaInformeSinInforme(TFormSinInforme &ventana, int tipo)
{
    return std::make_unique<TQRSinInforme>(ventana, miembro(ventana, tipo));
}
