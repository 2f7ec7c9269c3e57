/*
 * Builds and prints the documents of the tables Entrega and Anticipo, each as a voucher per record
 * or as a list with count and total. A data module reads its table through a filter when it is
 * constructed and turns the records into printable rows; the report that owns the module then lays
 * out bands over those rows. The print dialog turns its controls into a filter and an order and
 * asks a factory, supplied by the opener, for the report. The lists also carry legend lines, read
 * from the open window's inputs or, without one, from the record.
 */
#include "receipts/QREntregas.h"

#include "core/DApp.h"
#include "core/Letras.h"
#include "core/Moneda.h"
#include "core/Registros.h"
#include "platform/db/Table.h"
#include "platform/ui/ErrorReport.h"
#include "receipts/FormAnticipo.h"
#include "receipts/FormEntrega.h"
#include "reference/QRCia.h"
#include "ui/ComboCodigo.h"
#include "ui/FormImprimir.h"
#include "ui/Modal.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

using report::BandType;
using report::SysDataKind;

namespace {

// Code 0 stands for no reference and gives an empty name without a query. The lookup goes by the
// column Codigo, so it serves only tables that have one.
QString nombreDe(const QString &tabla, const QString &columna, int codigo)
{
    return codigo == 0 ? QString() : LeeTexto(tabla, QStringLiteral("Codigo"), codigo, columna);
}

// The policy number of a receipt.
QString polizaDe(int recibo)
{
    // A movement may belong to no receipt; its policy is then left blank and the query is saved.
    if (recibo == 0)
        return {};
    // r.Poliza holds the policy's internal code; the join turns it into the number that is
    // printed, p.Poliza.
    return DApp->Base()
        .scalar(QStringLiteral("SELECT p.Poliza FROM Recibo r INNER JOIN Poliza p ON p.Codigo = "
                               "r.Poliza WHERE r.Codigo = :r"),
                {{QStringLiteral(":r"), recibo}})
        .toString();
}

// The locale is fixed so that the month name does not follow the machine's settings: 5 March 2024
// gives "05 de marzo de 2024". The quotes keep "de" as plain text; without them its d would be
// read as a day.
QString fechaLarga(const QDate &f)
{
    return QLocale(QLocale::Spanish, QLocale::Spain)
        .toString(f, QStringLiteral("dd 'de' MMMM 'de' yyyy"));
}

// Walks a table of movements through a filter in an order.
void recorre(const QString &tabla, const QString &filtro, const QString &orden,
             const std::function<void(db::Table &)> &fila)
{
    db::Table t(&DApp->Base(), tabla);
    // The walk only reads, so it asks for no record locks. Order and filter are set before Open,
    // so the first record met is already the right one.
    t.SetLockRecords(false);
    t.SetIndexFieldNames(orden);
    // An empty filter leaves filtering off, and the walk then covers the whole table.
    if (!filtro.isEmpty()) {
        t.SetFilter(filtro);
        t.SetFiltered(true);
    }
    t.Open();
    // The callback gets the table standing on the current record. It must not move the table, or
    // records would be skipped, nor keep the reference, since the table ends with this function.
    for (t.First(); !t.Eof(); t.Next())
        fila(t);
}

// Keeps the field's own type: Fecha must reach the row as a date for its display format to apply.
QVariant v(db::Table &t, const char *c)
{
    return t.FieldByName(QString::fromLatin1(c)).Value();
}
int n(db::Table &t, const char *c)
{
    return t.FieldByName(QString::fromLatin1(c)).AsInteger();
}

// The voucher of one movement: letterhead, number, date, concept, the amount in words and
// in figures, the party and the receipt, and a signature box.
void comprobante(report::Report &r, const QString &numero)
{
    report::Band &d = r.addBand(BandType::Detail, 120, QStringLiteral("DetailBand"));
    // Each record is a document of its own, so each voucher starts on a new page.
    d.forceNewPage = true;
    MembreteInforme(r, d);
    d.hline(0, 17, 190);
    // Returns the field rather than its caption, so that a call can go on to wrap or right-align
    // the value. With y = 22 the caption takes 22 to 26 and the field 26 to 32.
    auto par = [&](double x, double y, double w, const QString &titulo, const QString &campo) {
        d.label(x, y, w, 4, titulo).size(7).bold();
        return &d.field(x, y + 4, w, 6, campo).framed(false, true, false, false);
    };
    par(0, 22, 30, numero, QStringLiteral("Codigo"));
    par(40, 22, 80, QStringLiteral("Fecha"), QStringLiteral("FechaLarga"));
    par(0, 36, 190, QStringLiteral("Concepto"), QStringLiteral("Concepto"));
    par(0, 50, 190, QStringLiteral("Importe"), QStringLiteral("ImpLet"))->wrap();
    par(0, 64, 50, QStringLiteral("Importe"), QStringLiteral("Importe"))->right();
    // The counter-value stands beside the amount and shares its caption, so its own is blank.
    par(60, 64, 50, QString(), QStringLiteral("Contra"))->right();
    // The caption of the party is a field too, because it can change from one record to the next:
    // "Compañía" or "Proveedor" in the advances.
    d.field(0, 78, 20, 4, QStringLiteral("ParteTitulo")).size(7).bold();
    d.field(0, 82, 150, 6, QStringLiteral("Parte")).framed(false, true, false, false);
    d.field(152, 82, 38, 6, QStringLiteral("ParteNif")).framed(false, true, false, false);
    par(0, 92, 60, QStringLiteral("Póliza Nº"), QStringLiteral("Poliza"));
    par(70, 92, 30, QStringLiteral("Nº recibo"), QStringLiteral("Recibo"));
    d.box(120, 92, 70, 26);
    d.label(122, 93, 40, 4, QStringLiteral("Firma")).size(7).bold();
}

// One column of a list: its left edge and width, its title, the row field it shows, and whether
// both are right-aligned. Titles are read as UTF-8 because of their accents; field names are plain
// Latin-1.
struct Columna
{
    double x, w;
    const char *titulo, *campo;
    bool derecha;
};

// The list of movements: page header with the columns, a line each, the count and total,
// and the criteria at the foot of every page.
void listado(report::Report &r, const QString &titulo, const QList<Columna> &cols,
             const QString &resumen, int numero, const QString &total, const QString &contra,
             const QStringList &leyenda, bool paginaPie)
{
    // The header must be built first: the column titles are added as a child of the page header
    // band, so that they repeat with it.
    CabeceraInformeCia(r, titulo);
    report::Band &ch =
        r.band(BandType::PageHeader)->addChild(7, QStringLiteral("ChildBandTitulos"));
    report::Band &d = r.addBand(BandType::Detail, 5, QStringLiteral("DetailBand"));
    // Title and value share x and width, so one entry moves both. The entries must not overlap and
    // must end by 190, the length of the rules: the last column of both lists has x = 160 and w =
    // 30.
    for (const Columna &c : cols) {
        report::Element &t = ch.label(c.x, 1, c.w, 5, QString::fromUtf8(c.titulo)).bold();
        report::Element &f = d.field(c.x, 0, c.w, 5, QString::fromLatin1(c.campo));
        if (c.derecha) {
            t.right();
            f.right();
        }
    }
    ch.hline(0, 6.5, 190);
    report::Band &s = r.addBand(BandType::Summary, 12, QStringLiteral("SummaryBand"));
    s.hline(0, 0.5, 190);
    // Count and totals are fixed texts, not fields, so the caller's data module must have finished
    // its walk before this runs.
    s.label(0, 2, 30, 5, resumen).bold();
    s.label(30, 2, 20, 5, QString::number(numero)).right();
    s.label(110, 2, 20, 5, QStringLiteral("Total")).bold();
    s.label(130, 2, 30, 5, total).right();
    s.label(160, 2, 30, 5, contra).right();
    // The footer grows by 4 for each legend line: three lines give a height of 18, with the lines
    // at 1, 5 and 9.
    report::Band &pie =
        r.addBand(BandType::PageFooter, 6 + 4 * leyenda.size(), QStringLiteral("PageFooterBand"));
    for (int i = 0; i < leyenda.size(); ++i)
        pie.label(0, 1 + 4 * i, 150, 4, leyenda[i]).size(7);
    // Page number and date use the strip from 150 to 190, to the right of the legend, which is 150
    // wide.
    if (paginaPie) {
        pie.sysData(150, 1, 40, 4, SysDataKind::PageNumber)
            .prefix(QStringLiteral("Página "))
            .right();
        pie.sysData(150, 5, 40, 4, SysDataKind::Date).prefix(QStringLiteral("Fecha ")).right();
    }
}

// Takes the amount as text already formatted by FormateaImporte, not as a Money, so that the
// counter-value belongs to the very figure printed.
QString contravalor(const QString &importe)
{
    return FormateaContravalor(importe);
}

} // namespace

// addRow fills the columns by position, so this list and the values below must keep the same order
// and number. A column added in one place only would shift or lose the ones after it.
TDEnt::TDEnt(const QString &filtro, const QString &orden)
    : Ent(QStringList{"Codigo", "Fecha", "FechaLarga", "Concepto", "Importe", "Contra", "Recibo",
                      "Poliza", "lCli", "CliNif", "lSub", "ImpLet", "Liq", "ParteTitulo", "Parte",
                      "ParteNif"})
{
    Ent.setDisplayFormat(QStringLiteral("Fecha"), QStringLiteral("dd/mm/yyyy"));
    Money suma; // in the working currency
    recorre(QStringLiteral("Entrega"), filtro, orden, [&](db::Table &t) {
        const Money importe = t.FieldByName(QStringLiteral("Importe")).AsMoney();
        // Each amount is converted before it is added, so the total is the sum of converted
        // amounts and not the conversion of a sum.
        suma += EurosAMoneda(importe);
        const int cliente = n(t, "Cliente");
        const QString texto = FormateaImporte(importe);
        const QString nombre =
            nombreDe(QStringLiteral("Cliente"), QStringLiteral("Cliente"), cliente);
        const QString nif = nombreDe(QStringLiteral("Cliente"), QStringLiteral("Nif"), cliente);
        // Client name and tax number go in twice: under their own names for the list, and as Parte
        // and ParteNif for the voucher layout shared with the advances.
        Ent.addRow(
            {n(t, "Codigo"), v(t, "Fecha"),
             fechaLarga(t.FieldByName(QStringLiteral("Fecha")).AsDate()), v(t, "Concepto"), texto,
             contravalor(texto), n(t, "Recibo"), polizaDe(n(t, "Recibo")), nombre, nif,
             nombreDe(QStringLiteral("Subagent"), QStringLiteral("Subagente"), n(t, "Subagente")),
             ImporteEnLetras(importe), n(t, "Liq"), QStringLiteral("Cliente"), nombre, nif});
        ++Numero;
    });
    // The sum goes back to euros first, because FormateaImporte is given euros here just as it is
    // for the single rows.
    Total = FormateaImporte(MonedaAEuros(suma));
    TotalContra = contravalor(Total);
}

// Works as TDEnt does, with the same rule that columns and row values match by position, but the
// party can be a company or a supplier.
TDAnt::TDAnt(const QString &filtro, const QString &orden)
    : Ant(QStringList{"Codigo", "Fecha", "FechaLarga", "Concepto", "Importe", "Contra", "Recibo",
                      "Poliza", "lCia", "CiaCif", "lPro", "ProNif", "ImpLet", "Liq", "ParteTitulo",
                      "Parte", "ParteNif"})
{
    Ant.setDisplayFormat(QStringLiteral("Fecha"), QStringLiteral("dd/mm/yyyy"));
    Money suma;
    recorre(QStringLiteral("Anticipo"), filtro, orden, [&](db::Table &t) {
        const Money importe = t.FieldByName(QStringLiteral("Importe")).AsMoney();
        suma += EurosAMoneda(importe);
        const int cia = n(t, "Compania"), pro = n(t, "Proveedor");
        const QString lCia = nombreDe(QStringLiteral("Compania"), QStringLiteral("Compania"), cia);
        const QString cif = nombreDe(QStringLiteral("Compania"), QStringLiteral("Cif"), cia);
        const QString lPro = nombreDe(QStringLiteral("Proveedo"), QStringLiteral("Proveedor"), pro);
        const QString nif = nombreDe(QStringLiteral("Proveedo"), QStringLiteral("Nif"), pro);
        const QString texto = FormateaImporte(importe);
        // The company wins as the party when there is one: with Compania 3 and Proveedor 7 the
        // voucher names company 3, while the list still shows both. With Compania 0 the supplier
        // is taken, even if its name is empty.
        Ant.addRow({n(t, "Codigo"), v(t, "Fecha"),
                    fechaLarga(t.FieldByName(QStringLiteral("Fecha")).AsDate()), v(t, "Concepto"),
                    texto, contravalor(texto), n(t, "Recibo"), polizaDe(n(t, "Recibo")), lCia, cif,
                    lPro, nif, ImporteEnLetras(importe), n(t, "Liq"),
                    cia != 0 ? QStringLiteral("Compañía") : QStringLiteral("Proveedor"),
                    cia != 0 ? lCia : lPro, cia != 0 ? cif : nif});
        ++Numero;
    });
    Total = FormateaImporte(MonedaAEuros(suma));
    TotalContra = contravalor(Total);
}

// m_datos is filled before the body runs, and the report keeps a pointer to its rows; both live
// exactly as long as the report.
TQREntFic::TQREntFic(const QString &filtro, const QString &orden) : m_datos(filtro, orden)
{
    PreparaInforme(*this, QStringLiteral("TQREntFic"), QStringLiteral("Entrega a cuenta"),
                   QStringLiteral("Ficha"), &m_datos.Ent);
    comprobante(*this, QStringLiteral("Nº Entrega"));
}

TQREntLis::TQREntLis(const QString &filtro, const QString &orden, const QStringList &leyenda)
    : m_datos(filtro, orden)
{
    PreparaInforme(*this, QStringLiteral("TQREntLis"), QStringLiteral("Entregas"),
                   QStringLiteral("Listado"), &m_datos.Ent);
    // Field names here must be columns of TDEnt's row source. The amount is text, so its alignment
    // comes from the last flag of the entry.
    listado(*this, QStringLiteral("Entregas"),
            {{0, 14, "Nº Entr.", "Codigo", true},
             {16, 18, "Fecha", "Fecha", false},
             {36, 14, "Nº Rbo.", "Recibo", true},
             {52, 40, "Cliente", "lCli", false},
             {94, 34, "Sub/agente", "lSub", false},
             {130, 30, "Concepto", "Concepto", false},
             {160, 30, "Importe", "Importe", true}},
            QStringLiteral("Entregas"), m_datos.Numero, m_datos.Total, m_datos.TotalContra, leyenda,
            false);
}

TQRAntFic::TQRAntFic(const QString &filtro, const QString &orden) : m_datos(filtro, orden)
{
    PreparaInforme(*this, QStringLiteral("TQRAntFic"), QStringLiteral("Anticipo"),
                   QStringLiteral("Ficha"), &m_datos.Ant);
    comprobante(*this, QStringLiteral("Nº Anticipo"));
}

TQRAntLis::TQRAntLis(const QString &filtro, const QString &orden, const QStringList &leyenda)
    : m_datos(filtro, orden)
{
    PreparaInforme(*this, QStringLiteral("TQRAntLis"), QStringLiteral("Anticipos"),
                   QStringLiteral("Listado"), &m_datos.Ant);
    // Company and supplier have separate columns here, unlike the voucher's single party. The
    // final true asks for page number and date in the footer.
    listado(*this, QStringLiteral("Anticipos"),
            {{0, 14, "Nº Antic.", "Codigo", true},
             {16, 18, "Fecha", "Fecha", false},
             {36, 14, "Nº Rbo.", "Recibo", true},
             {52, 38, "Compañía", "lCia", false},
             {92, 36, "Proveedor", "lPro", false},
             {130, 30, "Concepto", "Concepto", false},
             {160, 30, "Importe", "Importe", true}},
            QStringLiteral("Anticipos"), m_datos.Numero, m_datos.Total, m_datos.TotalContra,
            leyenda, true);
}

// ---- print dialog ---------------------------------------------------------------------------

TFormDocImprimir::TFormDocImprimir(QWidget *parent, const QString &titulo,
                                   const QList<QPair<QString, QString>> &ordenes, int codigo,
                                   const QString &filtroTodo, Fabrica fabrica)
    : QDialog(parent), m_ordenes(ordenes), m_codigo(codigo), m_filtroTodo(filtroTodo),
      m_fabrica(std::move(fabrica))
{
    setObjectName(QStringLiteral("FormDocImprimir"));
    setWindowTitle(titulo);
    auto *v = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    v->addLayout(g);
    ComboInforme = new QComboBox;
    // The position matters: CreaInforme takes index 1 as the list.
    ComboInforme->addItems({QStringLiteral("Ficha"), QStringLiteral("Listado")});
    ComboOrden = new QComboBox;
    // Items are added in the order of m_ordenes, so the combo's index also finds the field to sort
    // by.
    for (const auto &o : ordenes)
        ComboOrden->addItem(o.first);
    ComboDestino = new QComboBox;
    RellenaDestinos(ComboDestino);
    auto *li = new QLabel(QStringLiteral("I&nforme"));
    li->setBuddy(ComboInforme);
    g->addWidget(li, 0, 0);
    g->addWidget(ComboInforme, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Ordenado")), 1, 0);
    g->addWidget(ComboOrden, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Impresora")), 2, 0);
    g->addWidget(ComboDestino, 2, 1);
    CheckTodo = new QCheckBox(QStringLiteral("Imprimir &todo"));
    g->addWidget(CheckTodo, 3, 1);
    auto *b = new QHBoxLayout;
    b->addStretch();
    BCerrar = new QPushButton(QStringLiteral("&Cerrar"));
    BImprimir = new QPushButton(QStringLiteral("&Impr."));
    BAyuda = new QPushButton(QStringLiteral("A&yud."));
    BPrevisualizar = new QPushButton(QStringLiteral("Pre&v."));
    for (QPushButton *p : {BCerrar, BImprimir, BAyuda, BPrevisualizar})
        b->addWidget(p);
    v->addLayout(b);
    // Printing closes the dialog, while a preview leaves it open so that another choice can be
    // tried.
    connect(BImprimir, &QPushButton::clicked, this, [this] {
        ui::guarded(this, [&] { Ejecuta(false); });
        accept();
    });
    connect(BPrevisualizar, &QPushButton::clicked, this,
            [this] { ui::guarded(this, [&] { Ejecuta(true); }); });
    connect(BCerrar, &QPushButton::clicked, this, &QDialog::reject);
}

std::unique_ptr<report::Report> TFormDocImprimir::CreaInforme() const
{
    const QString filtro =
        CheckTodo->isChecked() ? m_filtroTodo : QStringLiteral("Codigo=%1").arg(m_codigo);
    const int i = ComboOrden->currentIndex();
    // With no order selected the index is -1, and the report falls back to Codigo.
    const QString orden =
        i >= 0 && i < m_ordenes.size() ? m_ordenes[i].second : QStringLiteral("Codigo");
    return m_fabrica(ComboInforme->currentIndex() == 1, filtro, orden);
}

bool TFormDocImprimir::Ejecuta(bool previsualizar)
{
    // The report is owned here and must outlive the call that prints or previews it.
    std::unique_ptr<report::Report> r = CreaInforme();
    return ImprimeInforme(this, *r, previsualizar, ComboDestino, PideArchivoPdfDialogo, [] {});
}

// ---- legends and openers --------------------------------------------------------------------

namespace {

// "from-to" of two inputs, empty when both are.
QString rango(const QLineEdit *d, const QLineEdit *a)
{
    return d->text() + QLatin1Char('-') + a->text();
}

// With a window open the lines come from its inputs, and tabla and codigo are not used. Without
// one, the only line is the record's receipt, and there is none if that is 0.
QStringList leyenda(TFormMovimientoCaja *f, const QString &numero,
                    const QList<QPair<QString, TComboCodigo *>> &partes, const QString &tabla,
                    int codigo)
{
    QStringList l;
    if (!f) {
        const int recibo =
            LeeEntero(tabla, QStringLiteral("Codigo"), codigo, QStringLiteral("Recibo"));
        if (recibo != 0)
            l << QStringLiteral("Rbo.: ") + QString::number(recibo);
        return l;
    }
    // One filled end is enough for the line: from 10 with no upper end gives "Nº Entr.: 10-".
    if (!f->EditCodD->text().isEmpty() || !f->EditCodA->text().isEmpty())
        l << numero + rango(f->EditCodD, f->EditCodA);
    // The date inputs keep their separators even when blank.
    l << QStringLiteral("Fecha: ") + rango(f->EditFecD, f->EditFecA);
    if (!f->EditRecibo->text().isEmpty())
        l << QStringLiteral("Nº Rbo.: ") + f->EditRecibo->text();
    // Code 0 means that nothing is chosen in the combo, so it sets no criterion.
    for (const auto &[titulo, combo] : partes)
        if (combo && combo->Codigo() != 0)
            l << titulo + combo->currentText();
    return l;
}

} // namespace

// The arguments are evaluated before leyenda can test the window, so each combo needs its own
// check for a null f.
QStringList LeyendaEntregas(int codigo)
{
    TFormEntrega *f = FormEntrega;
    return leyenda(f, QStringLiteral("Nº Entr.: "),
                   {{QStringLiteral("Sub./Cobr.: "), f ? f->ComboSubagente : nullptr},
                    {QStringLiteral("Cliente: "), f ? f->ComboCliente : nullptr}},
                   QStringLiteral("Entrega"), codigo);
}

QStringList LeyendaAnticipos(int codigo)
{
    TFormAnticipo *f = FormAnticipo;
    return leyenda(f, QStringLiteral("Nº Antic.: "),
                   {{QStringLiteral("Cía: "), f ? f->ComboCompania : nullptr},
                    {QStringLiteral("Prov.: "), f ? f->ComboProveedor : nullptr}},
                   QStringLiteral("Anticipo"), codigo);
}

// Each order pairs the text shown with a field of Entrega, which becomes the table's index field.
// The dialog is a local object, so it lasts only until this function returns.
void ImprimeEntregas(int codigo, const QString &filtro)
{
    TFormDocImprimir d(QApplication::activeWindow(), QStringLiteral("Entregas · Imprimir"),
                       {{QStringLiteral("Nº Entrega"), QStringLiteral("Codigo")},
                        {QStringLiteral("Fecha"), QStringLiteral("Fecha")},
                        {QStringLiteral("Recibo Nº"), QStringLiteral("Recibo")},
                        {QStringLiteral("Cliente"), QStringLiteral("Cliente")},
                        {QStringLiteral("Sub/agente"), QStringLiteral("Subagente")},
                        {QStringLiteral("Liquidación"), QStringLiteral("Liq")}},
                       codigo, filtro,
                       [codigo](bool listado, const QString &f,
                                const QString &o) -> std::unique_ptr<report::Report> {
                           // codigo is captured because the legend needs the record itself, and f
                           // may be the caller's whole filter. The legend is read anew for each
                           // report.
                           if (listado)
                               return std::make_unique<TQREntLis>(f, o, LeyendaEntregas(codigo));
                           return std::make_unique<TQREntFic>(f, o);
                       });
    ui::EjecutaModal(d);
}

void ImprimeAnticipos(int codigo, const QString &filtro)
{
    TFormDocImprimir d(QApplication::activeWindow(), QStringLiteral("Anticipos · Imprimir"),
                       {{QStringLiteral("Nº Anticipo"), QStringLiteral("Codigo")},
                        {QStringLiteral("Fecha"), QStringLiteral("Fecha")},
                        {QStringLiteral("Recibo Nº"), QStringLiteral("Recibo")},
                        {QStringLiteral("Liquidación"), QStringLiteral("Liq")}},
                       codigo, filtro,
                       [codigo](bool listado, const QString &f,
                                const QString &o) -> std::unique_ptr<report::Report> {
                           // Only the list takes a legend; the voucher already prints the receipt
                           // of its record.
                           if (listado)
                               return std::make_unique<TQRAntLis>(f, o, LeyendaAnticipos(codigo));
                           return std::make_unique<TQRAntFic>(f, o);
                       });
    ui::EjecutaModal(d);
}
