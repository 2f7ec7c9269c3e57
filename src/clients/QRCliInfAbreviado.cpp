// The printed client list of the client report and its grouping options.

#include "clients/FormVenCliInforme.h"
#include "core/Piezas.h"
#include "reference/QRCia.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using report::BandType;
using report::SysDataKind;

// Leads the report to the options dialog without either owning the other. QPointer turns null when
// the dialog is destroyed, and the report then prints ungrouped. The dialog created last is the
// one in use.
QPointer<TFormVenCliInfEnvOpcion> FormVenCliInfEnvOpcion;

namespace {

// One way of grouping: the text of the option, the title printed in the group heading, the field
// that splits the groups, the field printed as the group's name and the one printed as its code.
// An empty grupo means no grouping; an empty codigo leaves the code out of the heading.
struct Agrupacion
{
    const char *opcion, *titulo, *grupo, *nombre, *codigo;
};
// The position in this table is also the radio button's id, and the first entry must remain the
// ungrouped one, as it is both the initial choice and the fallback. Grouping by code keeps apart
// two towns that share a name; the last two entries have no code and group by their text.
const Agrupacion kAgrupaciones[] = {
    {"Ninguno", "", "", "", ""},
    {"Sub/agente", "Sub/Agente", "IDAgente", "Agente", "IDAgente"},
    {"Población", "Población", "IDPoblacion", "Poblacion", "IDPoblacion"},
    {"Provincia", "Provincia", "IDProvincia", "Provincia", "IDProvincia"},
    {"Profesión", "Profesión", "IDProfesion", "Profesion", "IDProfesion"},
    {"Sexo", "Sexo", "SexoDetalle", "SexoDetalle", ""},
    {"Estado civil", "Estado civil", "CivilDetalle", "CivilDetalle", ""},
};

} // namespace

TFormVenCliInfEnvOpcion::TFormVenCliInfEnvOpcion(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormVenCliInfEnvOpcion"));
    setWindowTitle(QStringLiteral("Opciones de informe"));
    auto *lay = new QVBoxLayout(this);
    auto *caja = new QGroupBox(QStringLiteral("Agrupar cliente por"), this);
    auto *vc = new QVBoxLayout(caja);
    RadioGroupAgr = new QButtonGroup(this);
    for (int i = 0; i < int(std::size(kAgrupaciones)); ++i) {
        auto *r = new QRadioButton(QString::fromUtf8(kAgrupaciones[i].opcion), caja);
        RadioGroupAgr->addButton(r, i);
        vc->addWidget(r);
    }
    RadioGroupAgr->button(0)->setChecked(true);
    lay->addWidget(caja);
    auto *bot = new QHBoxLayout;
    bot->addStretch(1);
    BitBtnAce = new QPushButton(QStringLiteral("&Aceptar"), this);
    BitBtnAce->setDefault(true);
    BitBtnCan = new QPushButton(QStringLiteral("&Cancelar"), this);
    bot->addWidget(BitBtnAce);
    bot->addWidget(BitBtnCan);
    lay->addLayout(bot);
    connect(BitBtnAce, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtnCan, &QPushButton::clicked, this, &QDialog::reject);
    // The list being sent finds the options here.
    FormVenCliInfEnvOpcion = this;
}

TFormVenCliInfEnvOpcion::~TFormVenCliInfEnvOpcion() = default;

// Accepting and cancelling both end here. The choice is copied to the public fields only on
// acceptance, so cancelling leaves the earlier one in force.
void TFormVenCliInfEnvOpcion::done(int r)
{
    if (r == QDialog::Accepted) {
        // checkedId() is -1 when nothing is checked, which qMax turns into entry 0, no grouping.
        const Agrupacion &a = kAgrupaciones[qMax(0, RadioGroupAgr->checkedId())];
        TituloGrupo = QString::fromUtf8(a.titulo);
        CampoGrupo = QString::fromLatin1(a.grupo);
        CampoNombre = QString::fromLatin1(a.nombre);
        CampoCodigo = QString::fromLatin1(a.codigo);
    }
    QDialog::done(r);
}

TQRCliInfAbreviado::TQRCliInfAbreviado()
{
    name = QStringLiteral("TQRCliInfAbreviado");
    title = QStringLiteral("Informe clientes");
    description = {QStringLiteral("Abreviado")};
    page.setMargins(8);
    defaultFont.setPointSizeF(6.5);
    printIfEmpty = false;
    setDataSet(&createClientDataSet());
    // Taken after setMargins, because the width between the margins depends on them.
    const double w = page.bodyWidth();

    report::Band &ph = CabeceraInformeEnviar(*this, QStringLiteral("PageHeaderBand1"));
    report::Band &nota = NotaInformeEnviar(*this, ph, QStringLiteral("ChildBandNota"));

    // The column widths add up to 194, which is what a page 210 wide leaves between margins of 8.
    // Widening one column means narrowing another.
    struct Col
    {
        double ancho;
        const char *titulo;
    };
    // Nº, client, address, NIF, four telephones, contact, e-mail, registration date.
    const Col cols[] = {{9, "Nº Cliente"},
                        {29, "Cliente"},
                        {36, "Via / Dirección / Postal / Población / Provincia / País"},
                        {15, "NIF o CIF"},
                        {14, "Teléfono 1"},
                        {14, "Teléfono 2"},
                        {14, "Fax"},
                        {14, "Móvil"},
                        {16, "Persona de contacto"},
                        {19, "Correo electrónico"},
                        {14, "Fecha Alta"}};
    // Runs parallel to cols, entry by entry. The empty entries, 2 and 8, are never read: the loop
    // below makes the address a label and takes the contact from its own field.
    const char *const campos[] = {"IDCliente", "Cliente", "", "Nif",    "Telefono1", "Telefono2",
                                  "Fax",       "Movil",   "", "Correo", "Fecha"};
    report::Band &tit = nota.addChild(9, QStringLiteral("ChildBandTitulos"));
    tit.hline(0, 0.5, w);
    report::Band &d = addBand(BandType::Detail, 4.5, QStringLiteral("DetailBand1"));
    double x = 0;
    for (int i = 0; i < int(std::size(cols)); ++i) {
        tit.label(x, 1, cols[i].ancho - 1, 7, QString::fromUtf8(cols[i].titulo)).bold().wrap();
        if (i == 2) {
            d.label(x, 0.3, cols[i].ancho - 1, 4, QString())
                .named(QStringLiteral("QRExprDireccion"))
                .stretch();
        } else if (i == 8) {
            d.field(x, 0.3, cols[i].ancho - 1, 4, QStringLiteral("Contacto")).stretch();
        } else {
            report::Element &e =
                d.field(x, 0.3, cols[i].ancho - 1, 4, QString::fromLatin1(campos[i]));
            // The client's name and the e-mail may need more than one line, so they stretch, as
            // the address and the contact do.
            if (i == 1 || i == 9)
                e.stretch();
            if (i == 10)
                e.format(QStringLiteral("dd/mm/yyyy"));
        }
        x += cols[i].ancho;
    }
    tit.hline(0, 8.5, w);
    // Composes the address from its fields for each row and counts the client. With groups of 3
    // and 2 clients, m_grupo reaches 3, goes back to zero at the next heading and reaches 2, while
    // m_total ends at 5.
    d.beforePrint = [this](report::Band &) {
        const report::RowSource *r = dataSet();
        auto t = [r](const char *f) { return r->displayText(QString::fromLatin1(f)); };
        setCaption(
            QStringLiteral("QRExprDireccion"),
            UnePiezas({UneDireccion(t("Via"), t("Direccion")),
                       UnePoblacion(t("Postal"), t("Poblacion"), t("Provincia")), t("Pais")}));
        ++m_grupo;
        ++m_total;
        return true;
    };

    // The constant expression never changes value, so by default there is a single group;
    // antesDeImprimir replaces it with the chosen field.
    report::Band &g = addGroup(QStringLiteral("''"), 6, 6, QStringLiteral("QRGroupAgr"));
    g.label(0, 1, w, 4.5, QString()).named(QStringLiteral("QRExprGrupo")).bold().size(8);
    g.hline(0, 5.5, w);
    // Returning false leaves the heading out when no grouping was chosen. Otherwise the text is
    // title, name and, if there is one, code, such as "Provincia Madrid 28", and the group's count
    // starts again.
    g.beforePrint = [this](report::Band &) {
        if (m_campo.isEmpty())
            return false;
        const report::RowSource *r = dataSet();
        QString t = m_titulo + QLatin1Char(' ') + r->displayText(m_nombre);
        if (!m_codigo.isEmpty())
            t += QLatin1Char(' ') + r->displayText(m_codigo);
        setCaption(QStringLiteral("QRExprGrupo"), t);
        m_grupo = 0;
        return true;
    };
    report::Band *pie = g.groupFooter();
    pie->label(0, 1, 20, 4, QString()).named(QStringLiteral("QRExprNumGrupo")).bold().right();
    pie->label(22, 1, 30, 4, QStringLiteral("Clientes")).bold();
    // The footer comes after the group's last client, when m_grupo holds the full count and the
    // next heading has not yet cleared it.
    pie->beforePrint = [this](report::Band &) {
        if (m_campo.isEmpty())
            return false;
        setCaption(QStringLiteral("QRExprNumGrupo"), QString::number(m_grupo));
        return true;
    };

    report::Band &s = addBand(BandType::Summary, 8, QStringLiteral("SummaryBand1"));
    s.hline(0, 0.5, w);
    s.label(0, 2, 40, 5, QStringLiteral("TOTAL CLIENTES")).bold().size(8);
    s.label(42, 2, 20, 5, QString()).named(QStringLiteral("QRExprTotal")).bold().right().size(8);
    s.label(64, 2, 30, 5, QStringLiteral("Clientes")).bold().size(8);
    s.beforePrint = [this](report::Band &) {
        setCaption(QStringLiteral("QRExprTotal"), QString::number(m_total));
        return true;
    };

    report::Band &pf = addBand(BandType::PageFooter, 14, QStringLiteral("PageFooterBand1"));
    pf.box(0, 0.5, w, 13);
    pf.label(0.5, 0.5, 4, 13, QStringLiteral("Condiciones")).bold().italic().size(5.5).rotate(90);
    pf.label(6, 1.5, w - 8, 11, QString()).named(QStringLiteral("QRLabelCnd")).wrap();

    BeforePrint = [this](report::Report &) { antesDeImprimir(); };
}

// Copies the dialog's choice once, before the bands print, so that heading, footer and sort order
// all follow the same one.
void TQRCliInfAbreviado::antesDeImprimir()
{
    const TFormVenCliInfEnvOpcion *o = FormVenCliInfEnvOpcion.data();
    m_titulo = o ? o->TituloGrupo : QString();
    m_campo = o ? o->CampoGrupo : QString();
    m_nombre = o ? o->CampoNombre : QString();
    m_codigo = o ? o->CampoCodigo : QString();
    // The counters belong to the report object, so a second printing would otherwise carry on from
    // the first one's totals.
    m_grupo = m_total = 0;
    // The group breaks whenever this value changes from one row to the next, so the rows must be
    // sorted by the same field, or a group would appear in several pieces. The band is used
    // without a check, so its name must match the one given to addGroup.
    findBand(QStringLiteral("QRGroupAgr"))
        ->setGroupExpression(m_campo.isEmpty() ? QStringLiteral("''") : m_campo);
    // The rows come in the grid's order; a stable sort by the group keeps it within each.
    if (!m_campo.isEmpty())
        if (report::MemoryRowSource *rows = clientDataSet())
            rows->sortBy({m_campo});
}
