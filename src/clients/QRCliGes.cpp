/*
 * Prints a client sheet and, below it, a list of that client's policies in force or pending
 * receipts. The base class lays out the page header, the note and the sheet over a client row
 * source; each derived class hangs a sub-detail band from the sheet and links its own memory rows
 * to the client code. The lists are read in BeforePrint, with one query for each client found in
 * the client rows, so those rows must be loaded before printing starts. The sheet's composed texts
 * are set band by band, just before each one prints.
 */
#include "clients/QRCliGes.h"

#include "core/DApp.h"
#include "core/Piezas.h"
#include "platform/db/Database.h"
#include "reference/QRCia.h"

#include <QDate>

using report::BandType;
using report::SysDataKind;

namespace {

// Whole years from a date to now at 365.25 days a year, as the sheet prints them.
QString anios(const QVariant &v)
{
    // Days are divided by 365.25 and the fraction dropped: 10000 days give 27.4 and print as "27
    // años". An invalid date gives an empty text.
    const QDate d = v.toDate();
    if (!d.isValid())
        return {};
    return QString::number(int(double(d.daysTo(QDate::currentDate())) / 365.25)) +
           QStringLiteral(" años");
}

// In SQL, joining a NULL with || makes the whole result NULL, so each part falls back to an empty
// text; TRIM then removes the space left when one part is missing. Any query using this must join
// Patrimo under the alias pat.
const QString kRiesgo =
    QStringLiteral("TRIM(COALESCE(pat.MatRef, '') || ' ' || COALESCE(pat.Patrimonio, ''))");

} // namespace

TQRCliGes::TQRCliGes(const QString &nombre, const QString &descripcion)
{
    name = nombre;
    title = QStringLiteral("Informe gestión clientes");
    description = QStringList{descripcion};
    printIfEmpty = false;
    // Only creates the client source; the constructor puts no rows in it. Clientes() and the links
    // of the derived lists reach it through clientDataSet().
    setDataSet(&createClientDataSet());

    report::Band &ph = addBand(BandType::PageHeader, 32, QStringLiteral("PageHeaderBand"));
    MembreteInforme(*this, ph);
    ph.hline(0, 17, 190);
    ph.label(0, 19, 110, 7, title).named(QStringLiteral("QRLabelTitulo")).bold().size(12);
    ph.label(0, 26, 110, 5, descripcion).named(QStringLiteral("QRLabelMas"));
    // These three are created empty; the send window's date, time and user belong in them. They
    // are told apart by name, so the names must not change.
    ph.label(112, 19, 40, 4, QString()).named(QStringLiteral("QRLabelFec"));
    ph.label(112, 23, 40, 4, QString()).named(QStringLiteral("QRLabelHor"));
    ph.label(112, 27, 78, 4, QString()).named(QStringLiteral("QRLabelUsu"));
    ph.sysData(152, 19, 38, 4, SysDataKind::PageNumberOfCount)
        .prefix(QStringLiteral("Página: "))
        .named(QStringLiteral("QRLabelPag"))
        .right();
    report::Band &nota = ph.addChild(7, QStringLiteral("ChildBand1"));
    nota.label(0, 1, 10, 5, QStringLiteral("Nota")).bold().italic().rotate(-15);
    nota.label(12, 1, 178, 5, QString()).named(QStringLiteral("QRLabelNot")).italic();
    // The note band prints only when its label has text. The check waits until print time because
    // the label is still empty while the report is being built.
    nota.beforePrint = [this](report::Band &) {
        const report::Element *e = findElement(QStringLiteral("QRLabelNot"));
        return e && !e->caption().isEmpty();
    };

    // The client sheet: boxes with bold captions.
    Ficha = &addBand(BandType::Detail, 54, QStringLiteral("DetailBand"));
    // Ficha is set here, in the base constructor, which finishes before a derived constructor's
    // body runs, so the derived classes can hang their lists from it.
    report::Band &d = *Ficha;
    // Draws one box of the sheet: a small bold caption, a frame 4 below it and the value inset by
    // 1 on each side. Without a field name the value is an empty label, to be filled later through
    // its element name. The value element is returned, so bold() or center() on the result changes
    // the value and not the caption.
    auto caja = [&d](double x, double y, double w, const char *titulo, const char *campo,
                     const char *nombre = nullptr) -> report::Element & {
        d.label(x, y, 0, 4, QString::fromUtf8(titulo)).size(7).bold();
        d.box(x, y + 4, w, 5);
        report::Element &e = campo ? d.field(x + 1, y + 4.6, w - 2, 4, QString::fromLatin1(campo))
                                   : d.label(x + 1, y + 4.6, w - 2, 4, QString());
        e.named(nombre ? QString::fromLatin1(nombre) : QString());
        return e;
    };
    caja(0, 0, 120, "Cliente / Marca-Alias", nullptr, "QRLabelCliente").bold();
    caja(122, 0, 30, "Nif o Cif", "Nif");
    caja(154, 0, 18, "F. Alta", "Fecha");
    caja(174, 0, 16, "Nº Cliente", "Codigo").bold();
    caja(0, 10, 10, "Via", "Via");
    caja(12, 10, 100, "Dirección", "Direccion");
    caja(114, 10, 18, "C. postal", "Postal");
    caja(134, 10, 56, "Población", "Poblacion");
    caja(0, 20, 50, "Provincia", "Provincia");
    caja(52, 20, 40, "País", "Pais");
    caja(94, 20, 30, "Teléfono 1", "Telefono1");
    caja(126, 20, 30, "Teléfono 2", "Telefono2");
    caja(158, 20, 32, "Fax", "Fax");
    caja(0, 30, 30, "Móvil", "Movil");
    caja(32, 30, 70, "Correo electrónico", "Email");
    caja(104, 30, 86, "Persona de contacto", "Persona");
    // The window's client rows carry no profession: the box prints empty.
    caja(0, 40, 60, "Profesión o actividad", nullptr, "QRLabelProfesion");
    caja(62, 40, 20, "F. Nacimiento", "FechaNac");
    // Sits just right of the birth date box, which ends at 62 + 20 = 82, and level with its frame
    // at 40 + 4. The licence label below follows the same pattern.
    d.label(83, 44, 18, 5, QString()).named(QStringLiteral("QRLabelEdad"));
    caja(104, 40, 20, "F. Carnet conduc.", "FechaCar");
    d.label(125, 44, 18, 5, QString()).named(QStringLiteral("QRLabelCarnet"));
    caja(146, 40, 20, "Sexo", "Sexo").center();
    caja(168, 40, 22, "E.Civil", "Estado").center();
    // Fills the texts that no single field supplies, afresh for each client. A client "Ana" with
    // Marca "Sol" prints as "Ana / Sol", and without one as "Ana". The elements found are used
    // without a check, so these names must match the ones given above.
    d.beforePrint = [this](report::Band &b) {
        report::RowSource *c = dataSet();
        const QString marca = c->value(QStringLiteral("Marca")).toString();
        b.find(QStringLiteral("QRLabelCliente"))
            ->setCaption(c->value(QStringLiteral("Cliente")).toString() +
                         (marca.isEmpty() ? QString() : QStringLiteral(" / ") + marca));
        b.find(QStringLiteral("QRLabelEdad"))
            ->setCaption(anios(c->value(QStringLiteral("FechaNac"))));
        b.find(QStringLiteral("QRLabelCarnet"))
            ->setCaption(anios(c->value(QStringLiteral("FechaCar"))));
        return true;
    };

    // The footer holds no elements; it only keeps 4 free at the bottom of the page.
    report::Band &pie = addBand(BandType::PageFooter, 4, QStringLiteral("PageFooterBand"));
    Q_UNUSED(pie);
}

// Collects the codes in row order by moving the cursor of the same source that the sheet prints
// from. It assumes one row per client: a repeated code would have its policies or receipts read
// twice.
QList<int> TQRCliGes::Clientes() const
{
    QList<int> l;
    report::MemoryRowSource *c = clientDataSet();
    for (c->first(); !c->eof(); c->next())
        l << c->value(QStringLiteral("Codigo")).toInt();
    // The loop leaves the cursor past the last row, so it goes back to the first one for whoever
    // reads the rows next.
    c->first();
    return l;
}

// ---- policies in force ------------------------------------------------------------------

TQRCliGesPolVigor::TQRCliGesPolVigor()
    : TQRCliGes(QStringLiteral("TQRCliGesPolVigor"), QStringLiteral("Pólizas en vigor")),
      qPol(QStringList{"Tomador", "Codigo", "Poliza", "FecAlta", "Riesgo", "Compania", "Subagente",
                       "Cobrador", "Cobro"})
{
    qPol.setDisplayFormat(QStringLiteral("FecAlta"), QStringLiteral("dd/mm/yyyy"));
    // qPol holds the policies of all the clients together; the link picks, for each sheet, the
    // rows whose Tomador equals the client's Codigo. The Codigo column of qPol itself is the
    // policy's number, not the client's.
    qPol.linkToMaster(clientDataSet(), QStringLiteral("Codigo"), QStringLiteral("Tomador"));
    // The policies cannot be read in this constructor, because the client rows they depend on are
    // not loaded yet.
    BeforePrint = [this](report::Report &) { leePolizas(); };

    report::Band &det = addSubDetail(*Ficha, &qPol, 5, QStringLiteral("SubDetailBand"));
    // Position, width, title and field of each column. The value and its heading are made from the
    // same entry, so they stay aligned when a column is moved or resized.
    const std::tuple<double, double, const char *, const char *> columnas[] = {
        {0, 12, "Nº Prop.", "Codigo"},     {14, 40, "Riesgo asegurado", "Riesgo"},
        {56, 16, "F. Alta", "FecAlta"},    {74, 22, "Nº Pól. Cía", "Poliza"},
        {98, 28, "Compañía", "Compania"},  {128, 24, "Sub/Agente", "Subagente"},
        {154, 20, "Cobrador", "Cobrador"}, {174, 16, "", "Cobro"}};
    report::Band &cab = det.addHeader(9, QStringLiteral("GroupHeaderBand"));
    for (const auto &[x, w, titulo, campo] : columnas) {
        det.field(x, 0, w, 5, QString::fromLatin1(campo)).size(7);
        cab.label(x, 3, w, 5, QString::fromUtf8(titulo)).bold().size(7);
    }
    // Runs after the general loop, so the size 6 set here replaces the 7 given to all the columns.
    for (const auto &e : det.elements())
        if (e->fieldName() == QLatin1String("Cobro"))
            e->size(6).right();
    cab.hline(0, 8.5, 190);
    report::Band &pie = det.addFooter(8, QStringLiteral("SummaryBand"));
    pie.hline(0, 0.5, 190);
    pie.label(0, 2, 20, 5, QStringLiteral("Pólizas")).bold();
    // Counts the rows of the detail band and starts again after printing, so each client's footer
    // shows only that client's policies.
    pie.expression(22, 2, 20, 5, QStringLiteral("COUNT")).over(det).resetAfterPrint();
}

void TQRCliGesPolVigor::leePolizas()
{
    // Emptied first, so that printing the same report again does not add the rows a second time.
    qPol.clear();
    db::Database &b = DApp->Base();
    for (const int cli : Clientes())
        for (const auto &f :
             b.select(QStringLiteral(
                          "SELECT pol.Codigo, pol.Poliza, pol.FecAlta, pol.CobCia, pol.CobBan, "
                          "pol.Compania as IDCompania, pol.Subagente as IDSubagente, "
                          "pol.Cobrador as IDCobrador, ") +
                          kRiesgo +
                          QStringLiteral(
                              " as Riesgo, cia.Compania, sub.Subagente, cob.Subagente as "
                              "Cobrador FROM Poliza pol"
                              " LEFT OUTER JOIN Patrimo pat ON pat.IDPatrimonio=pol.IDPatrimonio"
                              " LEFT OUTER JOIN Compania cia ON cia.Codigo=pol.Compania"
                              " LEFT OUTER JOIN Subagent sub ON sub.Codigo=pol.Subagente"
                              " LEFT OUTER JOIN Subagent cob ON cob.Codigo=pol.Cobrador"
                              " WHERE pol.Sit='V' AND pol.Tomador=:c ORDER BY pol.Codigo"),
                      {{QStringLiteral("c"), cli}})
                 .rows) {
            // The numbers in value() follow the order of the SELECT list: 3 is CobCia, 4 is
            // CobBan, 8 is the risk and 9 to 11 are the joined names. A column inserted in the
            // query shifts those after it.
            QString cobro;
            if (f.value(4).toBool())
                cobro = QStringLiteral("C. banco");
            // The text brings its own leading space as separator, so a policy with both marks
            // reads "C. banco C. cía".
            if (f.value(3).toBool())
                cobro += QStringLiteral(" C. cía");
            // The values must keep the order of the column names given to qPol in the constructor,
            // starting with the client code that the master link compares.
            qPol.addRow({cli, f.value(0), f.value(1), f.value(2), f.value(8),
                         CodigoYNombre(f.value(5), f.value(9).toString()),
                         CodigoYNombre(f.value(6), f.value(10).toString()),
                         CodigoYNombre(f.value(7), f.value(11).toString()), cobro});
        }
}

// ---- pending receipts ---------------------------------------------------------------------

TQRCliGesRecPendiente::TQRCliGesRecPendiente()
    : TQRCliGes(QStringLiteral("TQRCliGesRecPendiente"), QStringLiteral("Recibos pendientes")),
      qRec(QStringList{"Tomador", "Codigo", "RecCia", "Efecto", "Vto", "Total", "Pagado", "Saldo",
                       "Poliza", "Riesgo", "Compania", "Subagente", "Cobrador", "CobroCia",
                       "CobroBanco"})
{
    for (const char *f : {"Efecto", "Vto"})
        qRec.setDisplayFormat(QString::fromLatin1(f), QStringLiteral("dd/mm/yyyy"));
    for (const char *f : {"Total", "Pagado", "Saldo"})
        qRec.setDisplayFormat(QString::fromLatin1(f), QStringLiteral("#,##0.00"));
    // The same link as for the policies: Tomador is matched with the client's code, while Codigo
    // in qRec is the receipt's number.
    qRec.linkToMaster(clientDataSet(), QStringLiteral("Codigo"), QStringLiteral("Tomador"));
    BeforePrint = [this](report::Report &) { leeRecibos(); };

    // Each receipt takes two lines within the 9 of the band: the main data at 0, and at 4, in
    // small italics, the policy, company, agent, collector and collection marks.
    report::Band &det = addSubDetail(*Ficha, &qRec, 9, QStringLiteral("SubDetailBand"));
    det.field(0, 0, 14, 4, QStringLiteral("Codigo")).size(7);
    det.field(16, 0, 18, 4, QStringLiteral("Efecto")).size(7);
    det.field(36, 0, 18, 4, QStringLiteral("Vto")).size(7);
    det.field(56, 0, 70, 4, QStringLiteral("Riesgo")).size(7).bold();
    det.field(128, 0, 20, 4, QStringLiteral("Total")).size(7).right();
    det.field(150, 0, 20, 4, QStringLiteral("Pagado")).size(7).right();
    det.field(170, 0, 20, 4, QStringLiteral("Saldo")).size(7).right();
    det.field(16, 4, 30, 4, QStringLiteral("Poliza")).size(6).italic();
    det.field(48, 4, 40, 4, QStringLiteral("Compania")).size(6).italic();
    det.field(90, 4, 36, 4, QStringLiteral("Subagente")).size(6).italic();
    det.field(128, 4, 30, 4, QStringLiteral("Cobrador")).size(6).italic();
    det.field(160, 4, 14, 4, QStringLiteral("CobroCia")).size(6).italic();
    det.field(175, 4, 15, 4, QStringLiteral("CobroBanco")).size(6).italic();
    report::Band &cab = det.addHeader(9, QStringLiteral("GroupHeaderBand"));
    // Headings for the first line of each receipt only; the second has none. The flag right-aligns
    // a heading over an amount, as the amounts themselves are.
    const std::tuple<double, double, const char *, bool> titulos[] = {
        {0, 14, "Nº Rbo.", false}, {16, 18, "Efecto", false},
        {36, 18, "Vto", false},    {56, 70, "Riesgo asegurado", false},
        {128, 20, "Total", true},  {150, 20, "Cobrado", true},
        {170, 20, "Saldo", true}};
    for (const auto &[x, w, t, derecha] : titulos) {
        report::Element &e = cab.label(x, 3, w, 5, QString::fromUtf8(t)).bold().size(7);
        if (derecha)
            e.right();
    }
    cab.hline(0, 8.5, 190);
    report::Band &pie = det.addFooter(8, QStringLiteral("SummaryBand"));
    pie.hline(0, 0.5, 190);
    const QString mascara = QStringLiteral("#,###0.00");
    pie.label(0, 2, 12, 5, QStringLiteral("Rbos.")).bold().size(7);
    pie.expression(14, 2, 14, 5, QStringLiteral("COUNT")).over(det).resetAfterPrint().size(7);
    pie.label(90, 2, 36, 5, QStringLiteral("Total Rbos.")).bold().size(7).right();
    // The three sums run over one client's receipts and restart after each footer. Receipts of 100
    // and 50 with 30 paid in all give 150, 30 and 120.
    pie.expression(128, 2, 20, 5, QStringLiteral("SUM(Total)"))
        .over(det)
        .resetAfterPrint()
        .format(mascara)
        .size(7)
        .right();
    pie.expression(150, 2, 20, 5, QStringLiteral("SUM(Pagado)"))
        .over(det)
        .resetAfterPrint()
        .format(mascara)
        .size(7)
        .right();
    pie.expression(170, 2, 20, 5, QStringLiteral("SUM(Saldo)"))
        .over(det)
        .resetAfterPrint()
        .format(mascara)
        .size(7)
        .right();
}

// Reloads qRec with the receipts whose SitS is 'P' for each client to print, ordered by Efecto
// within the client.
void TQRCliGesRecPendiente::leeRecibos()
{
    qRec.clear();
    db::Database &b = DApp->Base();
    for (const int cli : Clientes()) {
        // Pagado adds Entrega and Cobrado, counting a NULL as zero, and Saldo is what remains of
        // Total: 120.50 with an Entrega of 20 and no Cobrado gives 20.00 and 100.50. Company,
        // agent and collector are the receipt's own; the policy supplies only its number and the
        // risk, and a receipt without a matching policy is still listed.
        const db::ResultSet rs = b.select(
            QStringLiteral("SELECT rec.Codigo, rec.RecCia, rec.Efecto, rec.Vto, rec.CobCia, "
                           "rec.CobBan, rec.Compania as IDCompania, rec.Subagente as IDSubagente, "
                           "rec.Cobrador as IDCobrador, rec.Total, "
                           "COALESCE(rec.Entrega, 0) + COALESCE(rec.Cobrado, 0) as Pagado, "
                           "rec.Total - COALESCE(rec.Entrega, 0) - COALESCE(rec.Cobrado, 0) as "
                           "Saldo, pol.Poliza, ") +
                kRiesgo +
                QStringLiteral(" as Riesgo, cia.Compania, sub.Subagente, cob.Subagente as Cobrador"
                               " FROM Recibo rec"
                               " LEFT OUTER JOIN Poliza pol ON pol.Codigo=rec.Poliza"
                               " LEFT OUTER JOIN Patrimo pat ON pat.IDPatrimonio=pol.IDPatrimonio"
                               " LEFT OUTER JOIN Compania cia ON cia.Codigo=rec.Compania"
                               " LEFT OUTER JOIN Subagent sub ON sub.Codigo=rec.Subagente"
                               " LEFT OUTER JOIN Subagent cob ON cob.Codigo=rec.Cobrador"
                               " WHERE rec.SitS='P' AND rec.Tomador=:c ORDER BY rec.Efecto"),
            {{QStringLiteral("c"), cli}});
        // Goes by index because money() needs the row number as well as the column.
        for (int i = 0; i < rs.rows.size(); ++i) {
            const auto &f = rs.rows[i];
            // Keeps the order of the column names in the constructor. Columns 9 to 11 are the
            // amounts, stored as doubles, and the footer sums are taken over these values.
            qRec.addRow({cli, f.value(0), f.value(1), f.value(2), f.value(3),
                         rs.money(i, 9).toDouble(), rs.money(i, 10).toDouble(),
                         rs.money(i, 11).toDouble(), f.value(12), f.value(13),
                         CodigoYNombre(f.value(6), f.value(14).toString()),
                         CodigoYNombre(f.value(7), f.value(15).toString()),
                         CodigoYNombre(f.value(8), f.value(16).toString()),
                         f.value(4).toBool() ? QStringLiteral("Cobro cía") : QString(),
                         f.value(5).toBool() ? QStringLiteral("Cobro banco") : QString()});
        }
    }
}
