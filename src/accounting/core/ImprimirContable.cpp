/*
 * Reads journal entries and sub-accounts from the books database, lays them out as printable
 * reports and runs the dialog that prints or previews them. The two entry functions at the end
 * find the open database and hand the dialog a lambda that builds a report; the dialog calls it on
 * a click with the current choices. A report's constructor does all the reading: it copies the
 * rows into in-memory datasets the report owns, with amounts already turned into text, then places
 * bands whose fields refer to those columns by name. The finished report goes to ImprimeInforme.
 * Choices travel as combo box positions, so the order of the texts given to the dialog must match
 * the tests on informe and orden.
 */
#include "accounting/core/ImprimirContable.h"

#include "accounting/books/CntEnviar.h"
#include "accounting/core/FormAsiento.h"
#include "accounting/core/FormSubCuenta.h"
#include "core/Moneda.h"
#include "platform/db/Table.h"
#include "platform/ui/ErrorReport.h"
#include "ui/FormImprimir.h"
#include "ui/Modal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Meant for plain ASCII names and texts. The accented literals go through QStringLiteral or
// fromUtf8 instead, because a UTF-8 "ú" read as Latin-1 would turn into two wrong characters.
QString c(const char *s)
{
    return QString::fromLatin1(s);
}

// Amounts as the reports print them.
QString importe(Money m)
{
    return FormateaImporte(m);
}

// Whole units with a dot every three digits (also for four-digit amounts).
QString agrupa(qint64 u)
{
    // Dots go in from the right, so an insertion does not shift the positions still to come:
    // 1234567 becomes 1234.567 and then 1.234.567. The loop stops before position 0, which keeps
    // 123 from getting a leading dot. The sign is left out until the end so that it does not count
    // as a digit.
    QString t = QString::number(qAbs(u));
    for (int i = t.size() - 3; i > 0; i -= 3)
        t.insert(i, QLatin1Char('.'));
    return u < 0 ? QLatin1Char('-') + t : t;
}

// "#,###": thousands separators, no decimals, nothing for 0.
QString miles(Money m)
{
    // The test for zero comes after rounding, so an amount such as 0.40 also prints as blank.
    const qint64 u = qRound64(m.toDouble());
    return u == 0 ? QString() : agrupa(u);
}

// Three decimals, no currency sign.
QString tresDecimales(Money m)
{
    // Rounds once to whole thousandths and splits that integer, so the decimals can carry into the
    // units: -1234.5 gives -1234500, then 1234 and 500, printed as -1.234,500. The sign comes from
    // the thousandths and not from the units, since -0.25 has 0 units and would otherwise lose its
    // minus.
    const qint64 milesimas = qRound64(m.toDouble() * 1000);
    const qint64 a = qAbs(milesimas);
    return (milesimas < 0 ? QStringLiteral("-") : QString()) + agrupa(a / 1000) + QLatin1Char(',') +
           QStringLiteral("%1").arg(a % 1000, 3, 10, QLatin1Char('0'));
}

} // namespace

report::Band &PieInformeContable(report::Report &r, double alto)
{
    // The date and time take the first 50 units of the width. The band is returned so that the
    // caller can add its own texts to the right of them, as the entries report does from 52 on.
    report::Band &pf = r.addBand(report::BandType::PageFooter, alto, c("PageFooterBand"));
    pf.hline(0, 0.5, 190);
    pf.sysData(0, 1, 50, 5, report::SysDataKind::DateTime);
    return pf;
}

// ---- entries ----------------------------------------------------------------------------

TQRAsiLis::TQRAsiLis(db::Database &libros, bool detallado, qint64 codigo, bool todo,
                     const QString &filtro, int orden, const TCriteriosAsiento &k)
    : m_asi(QStringList{"Codigo", "Asiento", "Tipo", "Fecha", "Titulo", "TDND"}),
      m_ast(
          QStringList{"Asiento", "Cuenta", "Concepto", "D", "H", "DC", "HC", "Doc", "Dpto", "Pyt"})
{
    name = detallado ? c("TQRAsiLisDet") : c("TQRAsiLis");
    title = c("Listado asientos");
    description = {detallado ? QStringLiteral("Listado detallado") : QStringLiteral("Listado")};
    db::Table asi(&libros, c("Asi"));
    // Codigo breaks ties between entries with the same date or number, which keeps their order
    // stable.
    asi.SetIndexFieldNames(orden == 1 ? c("Fecha;Codigo") : c("Asiento;Codigo"));
    if (!todo) {
        // For a single entry the index changes to Codigo, because the range values are compared
        // with the fields of the active index. The chosen order and the filter have no effect in
        // this case.
        asi.SetIndexFieldNames(c("Codigo"));
        asi.SetRange({codigo}, {codigo});
    } else if (!filtro.isEmpty()) {
        asi.SetFilter(filtro);
        asi.SetFiltered(true);
    }
    asi.Open();
    // Keeps the entry codes in print order; the detailed report uses them below to fetch the lines
    // after this table is closed.
    QList<qint64> codigos;
    for (asi.First(); !asi.Eof(); asi.Next()) {
        auto f = [&](const char *n) -> db::Field & { return asi.FieldByName(c(n)); };
        const QString td = f("TD").AsString();
        // The values follow the order of the field names given to m_asi in the constructor.
        // Document type and number are joined as "A / 12"; with an empty type the whole text stays
        // empty, even if there is a number.
        m_asi.addRow({f("Codigo").AsLargeInt(), f("Asiento").AsInteger(), f("Tipo").AsString(),
                      f("Fecha").AsDate(), f("Titulo").AsString(),
                      td.isEmpty() ? QString() : td + QStringLiteral(" / ") + f("ND").AsString()});
        codigos << f("Codigo").AsLargeInt();
    }
    asi.Close();
    setDataSet(&m_asi);
    m_asi.setDisplayFormat(c("Fecha"), c("dd/mm/yyyy"));

    report::Band &t = CabeceraInformeContable(*this, 24, QStringLiteral("Asientos"));
    t.label(0, 17, 22, 5, QStringLiteral("Asiento Nº")).bold();
    t.label(24, 17, 10, 5, QStringLiteral("Tipo")).bold();
    t.label(36, 17, 22, 5, QStringLiteral("Fecha")).bold();
    t.label(60, 17, 100, 5, QStringLiteral("Título")).bold();
    t.label(162, 17, 28, 5, QStringLiteral("T.D. / Nº")).bold();
    t.hline(0, 23, 190);
    report::Band &d = addBand(report::BandType::Detail, detallado ? 7 : 5, c("DetailBand"));
    d.field(0, 0.5, 20, 5, c("Asiento")).right();
    d.field(24, 0.5, 10, 5, c("Tipo"));
    d.field(36, 0.5, 22, 5, c("Fecha"));
    d.field(60, 0.5, 100, 5, c("Titulo"));
    d.field(162, 0.5, 28, 5, c("TDND"));
    if (detallado) {
        for (qint64 cab : codigos) {
            // The Asiento column of the line table holds the Codigo of the entry, not the entry
            // number that the report prints. One query runs per entry.
            const db::ResultSet rs = libros.select(
                QStringLiteral("SELECT Cuenta, Concepto, D, H, Doc, Dpto, Pyt FROM Asiento "
                               "WHERE Asiento = :a ORDER BY Codigo"),
                {{QStringLiteral(":a"), cab}});
            for (const auto &l : rs.rows) {
                const Money dm = Money::fromDouble(l.value(2).toDouble());
                const Money hm = Money::fromDouble(l.value(3).toDouble());
                // DC and HC repeat the amounts of D and H, formatted with the opposite of
                // MonedaPesetas. A department or project of 0 is stored as an empty value so that
                // the column prints blank instead of 0.
                m_ast.addRow({cab, l.value(0), l.value(1), importe(dm), importe(hm),
                              FormateaImporte(dm, !MonedaPesetas),
                              FormateaImporte(hm, !MonedaPesetas), l.value(4),
                              l.value(5).toInt() ? l.value(5) : QVariant(),
                              l.value(6).toInt() ? l.value(6) : QVariant()});
            }
        }
        // m_ast holds the lines of all the entries together. This link picks those whose Asiento
        // equals the Codigo of the current m_asi row; without it the lines would not be tied to
        // their entry.
        m_ast.linkToMaster(&m_asi, c("Codigo"), c("Asiento"));
        report::Band &cab = addSubDetail(d, &m_ast, 5, c("SubDetailLineas"));
        report::Band &tit = cab.addHeader(5, c("CabeceraLineas"));
        // One table drives both the titles and the fields, so a column cannot drift away from its
        // heading. The last one ends at 179 + 11 = 190, the width of the ruled lines. A puntos of
        // 0 keeps the default type size; the two untitled amount columns use 7.
        const struct
        {
            double x, w;
            const char *t, *campo;
            bool derecha;
            double puntos;
        } cols[] = {{2, 19, "Subcuenta", "Cuenta", false, 0},
                    {22, 39, "Concepto", "Concepto", false, 0},
                    {62, 21, "Debe", "D", true, 0},
                    {84, 21, "Haber", "H", true, 0},
                    {106, 20, "", "DC", true, 7},
                    {127, 20, "", "HC", true, 7},
                    {149, 18, "Documento", "Doc", false, 0},
                    {168, 10, "Dpto.", "Dpto", true, 0},
                    {179, 11, "Proy.", "Pyt", true, 0}};
        for (const auto &col : cols) {
            report::Element &t = tit.label(col.x, 0, col.w, 5, QString::fromUtf8(col.t)).bold();
            report::Element &e = cab.field(col.x, 0, col.w, 5, c(col.campo));
            if (col.derecha) {
                t.right();
                e.right();
            }
            if (col.puntos > 0)
                e.size(col.puntos);
        }
    }
    report::Band &pf = PieInformeContable(*this, 8);
    pf.label(52, 1, 30, 5, QStringLiteral("Tipo: ") + k.tipo);
    // The criteria are empty strings when no filter was in force, and the period then prints as a
    // bare dash. The entry range is left out only if both ends are empty: with just a start of 10
    // it reads "Asiento: 10-".
    pf.label(84, 1, 60, 5,
             QStringLiteral("Período: ") + k.fechaDesde + QStringLiteral("-") + k.fechaHasta);
    pf.label(146, 1, 44, 5,
             k.desde.isEmpty() && k.hasta.isEmpty()
                 ? QString()
                 : QStringLiteral("Asiento: ") + k.desde + QStringLiteral("-") + k.hasta);
}

// ---- sub-accounts -----------------------------------------------------------------------

namespace {

// The sub-accounts of a run: codigo alone, or the rows of the filter in the chosen order.
template <class F>
void recorreSubcuentas(db::Database &libros, const QString &codigo, bool todo,
                       const QString &filtro, int orden, F f)
{
    // The callback receives the open table placed on the current row. It should read what it needs
    // and leave the cursor where it is, because this loop moves it.
    db::Table cta(&libros, c("Cuenta"));
    if (!todo) {
        // No index is chosen here, so the range applies to the table's default order, which has to
        // be by account code. Filter and order are ignored for a single sub-account.
        cta.SetRange({codigo}, {codigo});
    } else {
        cta.SetIndexFieldNames(orden == 1 ? c("Titulo;Cuenta") : c("Cuenta"));
        // An empty filter means no restriction at all, so a caller that wants only sub-accounts
        // has to pass "Aux" itself.
        if (!filtro.isEmpty()) {
            cta.SetFilter(filtro);
            cta.SetFiltered(true);
        }
    }
    cta.Open();
    for (cta.First(); !cta.Eof(); cta.Next())
        f(cta);
}

} // namespace

TQRSubCtaFic::TQRSubCtaFic(db::Database &libros, const QString &codigo, bool todo,
                           const QString &filtro, int orden)
{
    name = c("TQRSubCtaFic");
    title = QStringLiteral("Ficha subcuenta");
    description = {QStringLiteral("Ficha")};
    QStringList campos = {"Cuenta",     "Titulo",     "Direccion", "Via",       "Postal",
                          "NPoblacion", "NProvincia", "Telefono1", "Telefono2", "Fax"};
    // Adds 2 x 3 x 13 = 78 columns, from PD1 to ES13: P for pesetas, E for euros, then debit,
    // credit or balance, then the month, with 13 as the total. Rows are filled by position, so the
    // loops that append the amounts must nest in this same order.
    for (const char *b : {"P", "E"})
        for (const char *k : {"D", "H", "S"})
            for (int m = 1; m <= 13; ++m)
                campos << QStringLiteral("%1%2%3").arg(QLatin1String(b), QLatin1String(k)).arg(m);
    m_cta.setFields(campos);
    recorreSubcuentas(libros, codigo, todo, filtro, orden, [&](db::Dataset &ds) {
        auto f = [&](const char *n) -> db::Field & { return ds.FieldByName(c(n)); };
        // The first ten values match the ten fixed names in campos. Town and province are stored
        // as codes, so their names are looked up with one query each per sub-account.
        QVariantList fila = {
            f("Cuenta").AsString(),
            f("Titulo").AsString(),
            f("Direccion").AsString(),
            f("Via").AsString(),
            f("Postal").AsString(),
            libros
                .scalar(QStringLiteral("SELECT Poblacion FROM Poblacio WHERE Codigo = :p"),
                        {{QStringLiteral(":p"), f("Poblacion").AsInteger()}})
                .toString(),
            libros
                .scalar(QStringLiteral("SELECT Provincia FROM Provinci WHERE Codigo = :p"),
                        {{QStringLiteral(":p"), f("Provincia").AsInteger()}})
                .toString(),
            f("Telefono1").AsString(),
            f("Telefono2").AsString(),
            f("Fax").AsString()};
        // Positions 0 to 11 are the months and 12 is the year's total, while the table's fields
        // and the report's columns count from 1.
        Money d[13], h[13], s[13];
        for (int m = 0; m < 12; ++m) {
            d[m] = ds.FieldByName(QStringLiteral("D%1").arg(m + 1)).AsMoney();
            h[m] = ds.FieldByName(QStringLiteral("H%1").arg(m + 1)).AsMoney();
            s[m] = d[m] - h[m];
            d[12] += d[m];
            h[12] += h[m];
        }
        // Must wait until the loop has completed both totals. With debits of 100 and 50 and a
        // credit of 30, the total balance is 150 - 30 = 120, the same as adding the monthly
        // balances 70 and 50.
        s[12] = d[12] - h[12];
        // The amounts are euros: the pesetas block converts them, the euros block shows them.
        for (const Money *col : {d, h, s})
            for (int m = 0; m < 13; ++m)
                fila << miles(EurosAPesetas(col[m]));
        // Unlike the pesetas block, a zero amount is printed here, as 0,000.
        for (const Money *col : {d, h, s})
            for (int m = 0; m < 13; ++m)
                fila << tresDecimales(col[m]);
        m_cta.addRow(fila);
    });
    setDataSet(&m_cta);
    CabeceraInformeContable(*this, 14, QStringLiteral("Subcuenta"));
    report::Band &d = addBand(report::BandType::Detail, 128, c("DetailBand"));
    struct Dato
    {
        // w covers the caption and the value together: the caption takes 24 and the value starts
        // at x + 25. Via, at 125 with a width of 65, has its value from 150 to 190.
        double x, y, w;
        const char *rotulo, *campo;
    };
    const Dato datos[] = {
        {0, 2, 90, "Subcuenta", "Cuenta"},       {0, 8, 190, "Título", "Titulo"},
        {0, 14, 120, "Dirección", "Direccion"},  {125, 14, 65, "Via", "Via"},
        {0, 20, 60, "Cód. postal", "Postal"},    {62, 20, 128, "Población", "NPoblacion"},
        {0, 26, 90, "Provincia", "NProvincia"},  {0, 32, 60, "Teléfono 1", "Telefono1"},
        {62, 32, 60, "Teléfono 2", "Telefono2"}, {124, 32, 66, "Fax", "Fax"}};
    for (const Dato &x : datos) {
        d.label(x.x, x.y, 24, 5, QString::fromUtf8(x.rotulo)).bold();
        d.field(x.x + 25, x.y, x.w - 25, 5, c(x.campo));
    }
    // A fixed locale keeps the month names in Spanish whatever the language of the system.
    const QLocale es(QLocale::Spanish, QLocale::Spain);
    const double y0 = 42;
    d.label(30, y0, 75, 5, QStringLiteral("Pesetas")).bold().center();
    d.label(110, y0, 80, 5, QStringLiteral("Euros")).bold().center();
    const char *kinds[] = {"Debe", "Haber", "Saldo"};
    // Pesetas columns start at 30, 55 and 80, euros columns at 110, 137 and 164. The amount fields
    // below repeat these offsets and widths, so both places must change together.
    for (int k = 0; k < 3; ++k) {
        d.label(30 + k * 25, y0 + 6, 24, 5, QString::fromLatin1(kinds[k])).bold().right();
        d.label(110 + k * 27, y0 + 6, 26, 5, QString::fromLatin1(kinds[k])).bold().right();
    }
    d.hline(0, y0 + 11.5, 190);
    for (int m = 1; m <= 13; ++m) {
        // Rows run from 54 for January to 120 for the total, which ends at 125, just above the
        // closing line at 127 and inside the band's height of 128. A taller row step would need a
        // taller band.
        const double y = y0 + 12 + (m - 1) * 5.5;
        QString mes = m <= 12 ? es.standaloneMonthName(m) : QStringLiteral("Total");
        // Spanish month names come in lower case, so "enero" is printed as "Enero".
        mes[0] = mes[0].toUpper();
        d.label(0, y, 28, 5, mes).bold(m == 13);
        const char *ks[] = {"D", "H", "S"};
        for (int k = 0; k < 3; ++k) {
            // The name is put together in the same way as in campos, for example PD1 or ES13; a
            // mismatch would leave the field without a column.
            d.field(30 + k * 25, y, 24, 5, QStringLiteral("P%1%2").arg(QLatin1String(ks[k])).arg(m))
                .right();
            d.field(110 + k * 27, y, 26, 5,
                    QStringLiteral("E%1%2").arg(QLatin1String(ks[k])).arg(m))
                .right();
        }
    }
    d.hline(0, 127, 190);
}

TQRSubCtaLis::TQRSubCtaLis(db::Database &libros, const QString &codigo, bool todo,
                           const QString &filtro, int orden, const QString &leyenda)
    : m_cta(QStringList{"Cuenta", "Titulo", "DT", "HT", "ST"})
{
    name = c("TQRSubCtaLis");
    title = QStringLiteral("Listado subcuentas");
    description = {QStringLiteral("Listado")};
    recorreSubcuentas(libros, codigo, todo, filtro, orden, [&](db::Dataset &ds) {
        // The year's totals are added up from the twelve monthly fields, and the balance is debit
        // minus credit, negative when credit is larger. Only the formatted texts are kept in the
        // dataset.
        Money d, h;
        for (int m = 1; m <= 12; ++m) {
            d += ds.FieldByName(QStringLiteral("D%1").arg(m)).AsMoney();
            h += ds.FieldByName(QStringLiteral("H%1").arg(m)).AsMoney();
        }
        m_cta.addRow({ds.FieldByName(c("Cuenta")).AsString(),
                      ds.FieldByName(c("Titulo")).AsString(), importe(d), importe(h),
                      importe(d - h)});
    });
    setDataSet(&m_cta);
    report::Band &t = CabeceraInformeContable(*this, 30, QStringLiteral("Subcuentas"), 70, 50,
                                              leyenda, c("QRLabelSel"));
    t.label(0, 23, 25, 5, QStringLiteral("Nº Cuenta")).bold();
    t.label(27, 23, 90, 5, QStringLiteral("Título")).bold();
    t.label(118, 23, 23, 5, QStringLiteral("Debe")).bold().right();
    t.label(142, 23, 23, 5, QStringLiteral("Haber")).bold().right();
    t.label(166, 23, 24, 5, QStringLiteral("Saldo")).bold().right();
    t.hline(0, 29, 190);
    // Fields use the same positions and widths as the titles above, so that the right-aligned
    // amounts end under their headings.
    report::Band &d = addBand(report::BandType::Detail, 5, c("DetailBand"));
    d.field(0, 0, 25, 5, c("Cuenta"));
    d.field(27, 0, 90, 5, c("Titulo"));
    d.field(118, 0, 23, 5, c("DT")).right();
    d.field(142, 0, 23, 5, c("HT")).right();
    d.field(166, 0, 24, 5, c("ST")).right();
    PieInformeContable(*this, 7);
}

// ---- dialog -----------------------------------------------------------------------------

TFormContableImprimir::TFormContableImprimir(QWidget *owner, const QString &titulo,
                                             const QStringList &informes,
                                             const QStringList &ordenes, CreaInforme crea)
    : QDialog(owner), m_crea(std::move(crea))
{
    setWindowTitle(titulo);
    auto *v = new QVBoxLayout(this);
    auto *f = new QFormLayout;
    ComboInforme = new QComboBox;
    ComboInforme->addItems(informes);
    ComboOrden = new QComboBox;
    ComboOrden->addItems(ordenes);
    CheckTodo = new QCheckBox(QStringLiteral("Imprimir &todo"));
    ComboDestino = new QComboBox;
    RellenaDestinos(ComboDestino);
    f->addRow(QStringLiteral("I&nforme"), ComboInforme);
    f->addRow(QStringLiteral("Ordenado"), ComboOrden);
    f->addRow(QString(), CheckTodo);
    f->addRow(QStringLiteral("Impresora"), ComboDestino);
    v->addLayout(f);
    auto *b = new QHBoxLayout;
    BotonImprimir = new QPushButton(QStringLiteral("&Impr."));
    BotonPrevisualizar = new QPushButton(QStringLiteral("Pre&v."));
    BotonCerrar = new QPushButton(QStringLiteral("&Cerrar"));
    BotonAyuda = new QPushButton(QStringLiteral("A&yud."));
    for (QPushButton *x : {BotonImprimir, BotonPrevisualizar, BotonCerrar, BotonAyuda})
        b->addWidget(x);
    v->addLayout(b);
    // Kept in a member that is read at print time, so another function assigned before printing
    // takes the place of this default.
    PideArchivoPdf = PideArchivoPdfDialogo;
    connect(BotonImprimir, &QPushButton::clicked, this, [this] { Imprime(false); });
    connect(BotonPrevisualizar, &QPushButton::clicked, this, [this] { Imprime(true); });
    connect(BotonCerrar, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFormContableImprimir::Imprime(bool previsualizar)
{
    // Changes only once ImprimeInforme has returned, so a report that fails to build does not
    // close the dialog.
    bool impreso = false;
    ui::guarded(this, [&] {
        // A new report is built for each click, so it reflects the current choices and reads the
        // database again. It is owned here and lives until ImprimeInforme returns.
        std::unique_ptr<report::Report> r = m_crea(
            ComboInforme->currentIndex(), ComboOrden->currentIndex(), CheckTodo->isChecked());
        impreso = ImprimeInforme(this, *r, previsualizar, ComboDestino, PideArchivoPdf, [] {});
    });
    // A successful print closes the dialog; a preview leaves it open so that the user can still
    // print or change the options.
    if (impreso && !previsualizar)
        accept();
    return impreso;
}

void ImprimirAsiento(qint64 codigo, QWidget *owner)
{
    // Without an open books database the request ends silently, before any dialog appears.
    db::Database *libros = db::Database::byName(QStringLiteral("DBEMP"));
    if (!libros)
        return;
    TFormContableImprimir d(
        owner, QStringLiteral("Asiento · Imprimir"),
        {QStringLiteral("Listado"), QStringLiteral("Listado detallado")},
        {QStringLiteral("Asiento Nº"), QStringLiteral("Fecha")},
        [libros, codigo](int informe, int orden, bool todo) -> std::unique_ptr<report::Report> {
            // This runs when a button is pressed, not when the dialog opens, so it takes the
            // filter the entries window has at that moment. The criteria are copied only if a
            // filter is applied; otherwise the footer would show values that did not restrict the
            // list. With no window the filter stays empty and printing everything covers all
            // entries.
            TCriteriosAsiento k;
            QString filtro;
            if (FormAsiento) {
                const TFormAsiento::Criterios w = FormAsiento->CriteriosFiltro();
                if (!FormAsiento->Filtro().isEmpty())
                    k = {w.tipo, w.fechaDesde, w.fechaHasta, w.desde, w.hasta};
                filtro = FormAsiento->Filtro();
            }
            // Position 1 is "Listado detallado" in the list above, and the true argument is what
            // makes the constructor load the entry lines.
            if (informe == 1)
                return std::make_unique<TQRAsiLisDet>(*libros, true, codigo, todo, filtro, orden,
                                                      k);
            return std::make_unique<TQRAsiLis>(*libros, false, codigo, todo, filtro, orden, k);
        });
    ui::EjecutaModal(d);
}

void ImprimirSubcuenta(const QString &codigo, QWidget *owner)
{
    db::Database *libros = db::Database::byName(QStringLiteral("DBEMP"));
    if (!libros)
        return;
    TFormContableImprimir d(
        owner, QStringLiteral("Subcuenta · Imprimir"),
        {QStringLiteral("Ficha"), QStringLiteral("Listado")},
        {QStringLiteral("Cuenta"), QStringLiteral("Título")},
        [libros, codigo](int informe, int orden, bool todo) -> std::unique_ptr<report::Report> {
            // FormSubCuenta is a QPointer and turns null when the window is destroyed. The
            // fallback "Aux" is the filter a new window starts with, so printing everything still
            // leaves out the accounts that are not sub-accounts.
            const QString filtro = FormSubCuenta ? FormSubCuenta->Filtro() : QStringLiteral("Aux");
            const QString leyenda = FormSubCuenta ? FormSubCuenta->Leyenda() : QString();
            // Only the list receives the readable form of the filter; the record sheet has no
            // place for it.
            if (informe == 1)
                return std::make_unique<TQRSubCtaLis>(*libros, codigo, todo, filtro, orden,
                                                      leyenda);
            return std::make_unique<TQRSubCtaFic>(*libros, codigo, todo, filtro, orden);
        });
    ui::EjecutaModal(d);
}
