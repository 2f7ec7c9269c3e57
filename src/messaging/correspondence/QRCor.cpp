/*
 * Builds the printed output for correspondence batches: a record sheet, a list and two sizes of
 * address label. TDCor runs the queries in its constructor and copies the rows into two memory
 * sources, batches in Cor and recipients in Det; each report owns a TDCor and points its bands at
 * those sources, so the data is fixed when the report is created. The print window turns its combo
 * boxes into a report class, a batch number and an order. A batch number of 0 means every batch,
 * except for the labels, which take the recipients of the first batch in the chosen order.
 */
#include "messaging/correspondence/QRCor.h"

#include "core/DApp.h"
#include "messaging/correspondence/Correspondencia.h"
#include "platform/db/Database.h"
#include "reference/QRCia.h"
#include "ui/FormImprimir.h"
#include "ui/Modal.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>

using report::BandType;

namespace {

QString texto(const char *s)
{
    return QString::fromUtf8(s);
}

// The result is pasted into the ORDER BY text, so only the two known column names pass through and
// anything else falls back to Codigo. "Fecha" gives "Fecha, Codigo".
QString ordenLote(const QString &orden)
{
    // Ties in date or title keep the batch number order.
    if (orden == QLatin1String("Fecha") || orden == QLatin1String("Titulo"))
        return orden + QStringLiteral(", Codigo");
    return QStringLiteral("Codigo");
}

// This list makes both the SELECT and the columns of Det, and TDCor reads some fields by position
// (Medio 2, Enviado 3, Nombre 5, Apellidos 6). A name inserted before those shifts them, and the
// constants there must follow.
const char *const kCamposDet[] = {
    "Codigo", "Cor",       "Medio",  "Enviado",   "Cliente",   "Nombre", "Apellidos", "Nif",
    "Via",    "Direccion", "Postal", "Poblacion", "Provincia", "Pais",   "Telefono1", "Telefono2",
    "Fax",    "Movil",     "Email",  "Profesion", "Persona",   "Poliza", "Recibo",    "Siniestro"};

QStringList camposDet()
{
    QStringList l;
    for (const char *c : kCamposDet)
        l << QString::fromLatin1(c);
    return l;
}

} // namespace

// Cli is not a CorDet column: it is added after the 24 queried ones, so each Det row needs its
// value appended last.
TDCor::TDCor(int lote, const QString &orden, bool soloPrimero)
    : Cor(QStringList{"Codigo", "Fecha", "Titulo", "Sit", "Nota"}), Det(camposDet() << "Cli")
{
    db::Database &b = DApp->Base();
    db::Params p;
    QString donde;
    if (lote != 0) {
        donde = QStringLiteral(" WHERE Codigo = :l");
        p.push_back({QStringLiteral("l"), lote});
    }
    const db::ResultSet lotes =
        b.select(QStringLiteral("SELECT Codigo, Fecha, Titulo, Sit, Nota FROM Correspo") + donde +
                     QStringLiteral(" ORDER BY ") + ordenLote(orden),
                 p);
    for (const auto &f : lotes.rows)
        Cor.addRow({f.value(0), f.value(1), f.value(2), f.value(3), f.value(4)});
    Cor.setDisplayFormat(QStringLiteral("Fecha"), QStringLiteral("dd/mm/yyyy"));

    // The recipients of the batches listed (of the first one alone for the labels).
    db::Params pd;
    QString dondeDet;
    // The recipients are tied to the first batch read. With lote 0, order "Titulo" and
    // soloPrimero, if the first title belongs to batch 7, the filter is Cor = 7. When no batch was
    // found the filter stays, with 0, since dropping it would bring in the recipients of every
    // batch.
    if (soloPrimero || lote != 0) {
        dondeDet = QStringLiteral(" WHERE Cor = :l");
        pd.push_back(
            {QStringLiteral("l"), lotes.rows.isEmpty() ? 0 : lotes.rows.first().value(0).toInt()});
    }
    const db::ResultSet det = b.select(
        QStringLiteral("SELECT %1 FROM CorDet").arg(camposDet().join(QStringLiteral(", "))) +
            dondeDet + QStringLiteral(" ORDER BY Cor, Codigo"),
        pd);
    const int nombre = 5, apellidos = 6, medio = 2, enviado = 3;
    for (const auto &f : det.rows) {
        QVariantList fila;
        for (int i = 0; i < f.size(); ++i)
            fila << f.value(i);
        fila[medio] = f.value(medio).toString();
        // The reports print this column as it stands, so the flag becomes a word here.
        fila[enviado] = f.value(enviado).toBool() ? QStringLiteral("Si") : QStringLiteral("No");
        const QString n = f.value(nombre).toString().trimmed();
        const QString a = f.value(apellidos).toString().trimmed();
        // Without a first name the surnames stand alone, with no blank in front.
        fila << (n.isEmpty() ? a : n + QLatin1Char(' ') + a);
        Det.addRow(fila);
    }
    // On the record sheet the link limits Det to the rows whose Cor equals the current batch's
    // Codigo. The labels run over Det directly, with no batch band above it, and need no link.
    if (!soloPrimero)
        Det.linkToMaster(&Cor, QStringLiteral("Codigo"), QStringLiteral("Cor"));
}

TQRCorFic::TQRCorFic(int lote, const QString &orden) : m_datos(lote, orden)
{
    // The report receives a pointer into m_datos; as a member, it keeps the rows alive as long as
    // the report itself.
    PreparaInforme(*this, QStringLiteral("TQRCorFic"), QStringLiteral("Ficha correspondencia"),
                   QStringLiteral("Ficha"), &m_datos.Cor);
    CabeceraInformeCia(*this, QStringLiteral("Correspondencia"));

    // Each batch's observations go with it, so that printing every batch keeps each note
    // beside its own recipients.
    report::Band &d = addBand(BandType::Detail, 24, QStringLiteral("DetailBand"));
    // Places a small title with its value right below it, both at the same left edge and width in
    // millimetres. Each pair must end before the next begins: Titulo runs from 48 to 164 and Sit
    // starts at 166, ending at 190, the full printed width.
    auto par = [&](double x, double w, const char *titulo, const char *campo) {
        d.label(x, 0, w, 4, texto(titulo)).size(7).bold();
        d.field(x, 4, w, 5, QString::fromLatin1(campo)).framed(false, true, false, false);
    };
    par(0, 20, "Nº Corr.", "Codigo");
    par(22, 24, "Fecha", "Fecha");
    par(48, 116, "Título", "Titulo");
    par(166, 24, "Situación", "Sit");
    d.label(0, 11, 40, 4, QStringLiteral("Observaciones")).size(7).bold();
    // The memo is the lowest element of the band, ending at 23 of its 24 mm, so a long note has
    // nothing beneath it to run into.
    d.memoField(0, 15, 190, 8, QStringLiteral("Nota")).stretch();

    report::Band &c = addSubDetail(d, &m_datos.Det, 5, QStringLiteral("SubDetailClientes"));
    struct Col
    {
        double x, w;
        const char *titulo, *campo;
        bool derecha;
    };
    // Title and value share x and w, which keeps them aligned. A changed width must still leave
    // room for the next column, and the last one ends at 162 + 28 = 190, where the rule below the
    // titles ends.
    const Col cols[] = {{0, 18, "Nº Cliente", "Cliente", true},
                        {20, 22, "Nombre", "Nombre", false},
                        {44, 34, "Apellidos", "Apellidos", false},
                        {80, 20, "Teléfono 1", "Telefono1", false},
                        {102, 6, "E", "Enviado", false},
                        {109, 4, "M", "Medio", false},
                        {114, 46, "Dirección", "Direccion", false},
                        {162, 28, "Poblacion", "Poblacion", false}};
    report::Band &hc = c.addHeader(7, QStringLiteral("GroupHeaderClientes"));
    for (const Col &k : cols) {
        report::Element &t = hc.label(k.x, 1, k.w, 5, texto(k.titulo)).size(8).bold();
        report::Element &v = c.field(k.x, 0, k.w, 5, QString::fromLatin1(k.campo)).size(8);
        if (k.derecha) {
            t.right();
            v.right();
        }
    }
    hc.hline(0, 6.5, 190);
    // Set on the batch band and not on the recipients' one, so pages break by batch.
    d.forceNewPage = true;
}

TQRCorLis::TQRCorLis(int lote, const QString &orden) : m_datos(lote, orden)
{
    PreparaInforme(*this, QStringLiteral("TQRCorLis"), QStringLiteral("Listado correspondencias"),
                   QStringLiteral("Listado"), &m_datos.Cor);
    CabeceraInformeCia(*this, QStringLiteral("Correspondencia"));
    // The titles hang from the page header so that they repeat on every page. The header is
    // dereferenced here, so it must exist by now: keep this after the two set-up calls.
    report::Band &ch = band(BandType::PageHeader)->addChild(7, QStringLiteral("ChildBandTitulos"));
    report::Band &d = addBand(BandType::Detail, 5, QStringLiteral("DetailBand"));
    struct Col
    {
        double x, w;
        const char *titulo, *campo;
        bool derecha;
    };
    const Col cols[] = {{0, 18, "Nº Corr.", "Codigo", true},
                        {22, 22, "Fecha", "Fecha", false},
                        {46, 128, "Título", "Titulo", false},
                        {176, 14, "Sit.", "Sit", false}};
    for (const Col &c : cols) {
        report::Element &t = ch.label(c.x, 1, c.w, 5, texto(c.titulo)).bold();
        report::Element &f = d.field(c.x, 0, c.w, 5, QString::fromLatin1(c.campo));
        if (c.derecha) {
            t.right();
            f.right();
        }
    }
    ch.hline(0, 6.5, 190);
}

namespace {

// A label sheet: the given columns of labels of one height, each field placed in 0.1 mm from
// the label's corner (left, top, width).
struct CampoEtiqueta
{
    const char *campo;
    double x, y, w;
    bool negrita, derecha;
};

void Etiquetas(report::Report &r, const QString &nombre, const QString &titulo,
               report::RowSource *filas, int columnas, double anchoEtiqueta, double puntos,
               std::initializer_list<CampoEtiqueta> campos)
{
    PreparaInforme(r, nombre, titulo, QStringLiteral("Etiquetas"), filas);
    // Label positions count from the paper's edge, so any margin would shift the whole grid off
    // the labels.
    r.page.setMargins(0);
    r.page.columns = columnas;
    r.page.columnSpacing = 0;
    // Eight labels take 8 x 36.78 = 294.24 mm of the 297 mm height of an A4 sheet; a ninth does
    // not fit.
    report::Band &d = r.addBand(BandType::Detail, 36.78, QStringLiteral("DetailBand"));
    // The sheet's columns give each label its width.
    Q_UNUSED(anchoEtiqueta);
    QFont letra(QStringLiteral("Times New Roman"));
    letra.setPointSizeF(puntos);
    for (const CampoEtiqueta &c : campos) {
        QFont f = letra;
        f.setBold(c.negrita);
        // Tenths of a millimetre become millimetres: a left of 95.3 prints at 9.53 mm. The fixed
        // height of 4.23 mm matches the step between the lower lines (201.1 - 158.8 = 42.3
        // tenths), so the lines touch without overlapping.
        report::Element &e =
            d.field(c.x / 10, c.y / 10, c.w / 10, 4.23, QString::fromLatin1(c.campo)).font(f);
        if (c.derecha)
            e.right();
    }
}

} // namespace

TQRCorEtiA4105x37::TQRCorEtiA4105x37(int lote, const QString &orden) : m_datos(lote, orden, true)
{
    // Cli and the right-aligned Cliente end at the same edge: 95.3 + 902.2 and 836.1 + 161.4 both
    // give 997.5, or 99.75 mm within a label of about 105 mm. Move one and the other has to
    // follow.
    Etiquetas(*this, QStringLiteral("TQRCorEtiA4105x37"),
              QStringLiteral("Etiquetas correspondencia - A4 105x37,5 mm"), &m_datos.Det, 2, 105.04,
              10,
              {{"Cli", 95.3, 63.5, 902.2, true, false},
               {"Via", 95.3, 116.4, 45.0, false, false},
               {"Direccion", 137.6, 116.4, 859.9, false, false},
               {"Postal", 95.3, 158.8, 129.6, false, false},
               {"Poblacion", 232.8, 158.8, 764.6, false, false},
               {"Provincia", 95.3, 201.1, 743.5, false, false},
               {"Cliente", 836.1, 201.1, 161.4, true, true}});
}

TQRCorEtiA470x37::TQRCorEtiA470x37(int lote, const QString &orden) : m_datos(lote, orden, true)
{
    // Same layout for the narrower label, with smaller type; here the shared right edge is 74.1 +
    // 563.6 = 637.7, or 63.77 mm.
    Etiquetas(*this, QStringLiteral("TQRCorEtiA470x37"),
              QStringLiteral("Etiquetas correspondencia - A4 70x37,5 mm"), &m_datos.Det, 3, 69.85,
              9,
              {{"Cli", 74.1, 63.5, 563.6, true, false},
               {"Via", 74.1, 116.4, 45.0, false, false},
               {"Direccion", 116.4, 116.4, 521.2, false, false},
               {"Postal", 74.1, 158.8, 119.1, false, false},
               {"Poblacion", 190.5, 158.8, 447.1, false, false},
               {"Provincia", 74.1, 201.1, 404.8, false, false},
               {"Cliente", 476.3, 201.1, 161.4, true, true}});
}

// CreaInforme() goes by position in these two lists, so a report or order added or moved here must
// be changed in its switch and its ordenes array as well.
TFormCorImprimir::TFormCorImprimir(QWidget *parent, int lote)
    : TFormImprimirLote(
          parent, QStringLiteral("FormCorImprimir"), texto("Correspondencia · Imprimir"),
          {QStringLiteral("Ficha"), QStringLiteral("Listado"),
           QStringLiteral("Etiqueta A4 105x37,5 mm"), QStringLiteral("Etiqueta A4 70x37,5 mm")},
          {texto("Nº Corresp."), QStringLiteral("Fecha"), texto("Título")}),
      m_lote(lote)
{
}

std::unique_ptr<report::Report> TFormCorImprimir::CreaInforme() const
{
    const int lote = CheckTodo->isChecked() ? 0 : m_lote;
    static const char *const ordenes[] = {"Codigo", "Fecha", "Titulo"};
    // With nothing selected the index is -1, which qBound raises to 0, giving "Codigo"; it also
    // stops an index above 2 from reading past the array.
    const QString orden = QString::fromLatin1(ordenes[qBound(0, ComboOrden->currentIndex(), 2)]);
    switch (ComboInforme->currentIndex()) {
    case 1:
        return std::make_unique<TQRCorLis>(lote, orden);
    case 2:
        return std::make_unique<TQRCorEtiA4105x37>(lote, orden);
    case 3:
        return std::make_unique<TQRCorEtiA470x37>(lote, orden);
    // Covers index 0 and also -1, so a report is returned whatever the combo holds.
    default:
        return std::make_unique<TQRCorFic>(lote, orden);
    }
}

void ImprimeCorrespondencia(int lote)
{
    // With lote 0 the window covers every batch even when CheckTodo is not ticked, because
    // CreaInforme() then passes 0 either way.
    TFormCorImprimir d(QApplication::activeWindow(), lote);
    ui::EjecutaModal(d);
}
