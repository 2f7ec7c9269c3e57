/*
 * Lays out the shared bands of printed reports. The two page headers begin with the same
 * letterhead and add their title, date and page elements below its rule. Many labels are created
 * empty under fixed names, to be filled by name later, so those names must stay unique and
 * unchanged. Bands keep a reference to their report, which must outlive them.
 */
#include "CabecerasInforme.h"

#include "core/Membrete.h"
#include "platform/report/Report.h"

#include <QHash>

using report::BandType;
using report::SysDataKind;

void MembreteInforme(report::Report &r, report::Band &b)
{
    // Letterhead from the office settings: the firm across the left, its address block
    // against the right edge of the page as the report prints it (portrait or landscape).
    constexpr double kBloque = 70;
    // Texts are looked up by label name; a name the settings don't supply gives an empty label,
    // not an error.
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
    // Four lines of height 4 starting at 0, 4, 8 and 12 end at 16, just above the rule the page
    // headers draw at 17.
    for (const auto &[y, etiqueta] : {std::pair{0, "QRLabelDir"}, std::pair{4, "QRLabelPob"},
                                      std::pair{8, "QRLabelTlf"}, std::pair{12, "QRLabelInt"}})
        b.label(120, y, kBloque, 4, texto.value(QString::fromLatin1(etiqueta)))
            .named(QString::fromLatin1(etiqueta))
            .right()
            .pinRight();
    // Lies over the firm's name, shifted 1.5 right and 0.5 down, and starts empty.
    b.label(1.5, 0.5, 120, 6, QString())
        .named(QStringLiteral("QRLabelEmpSom"))
        .size(13)
        .stretchRight(kBloque);
    // This takes the band's beforePrint slot. A caller that assigns its own handler to the same
    // band replaces this one, and the header is no longer filled.
    b.beforePrint = [&r](report::Band &) {
        RellenaCabecera(r);
        return true;
    };
}

// Call this before CabeceraInformeEnviar, which copies the title and the model into its labels
// while it is being built.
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
    // Positions are measured back from the right edge so that they fit portrait and landscape.
    // With a width of 190 the title gets 110, the box runs from 112 to 190 and the page number
    // from 152 to 188.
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
    // The note is looked up when the band is about to print, so its text can be set after the
    // report is built. An empty or absent label returns false and the band is left out.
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
    // Unlike the send window's header, this one is laid out for a fixed width of 190: the page
    // number starts at 150 and is 40 wide.
    ph.hline(0, 17, 190);
    ph.label(0, 19, 100, 7, encabezado).named(QStringLiteral("QRLabelTitulo")).bold().size(12);
    ph.label(0, 26, 100, 4, QString()).named(QStringLiteral("QRLabelLeyenda"));
    ph.sysData(110, 20, 40, 4, SysDataKind::Date).prefix(QStringLiteral("Fecha: "));
    ph.sysData(150, 20, 40, 4, SysDataKind::PageNumberOfCount)
        .prefix(QStringLiteral("Página: "))
        .right();
}
