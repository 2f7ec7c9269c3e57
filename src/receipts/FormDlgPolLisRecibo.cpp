/*
 * Reads the receipts of one policy with a single query, turns them into display text and offers
 * them in a modal grid from which one can be opened. LeeRecibosPoliza runs in the dialog's
 * initialiser list, so its sorted rows are ready when the grid is built, and from then on a grid
 * row number is also an index into m_filas. The edits above the grid follow the current row.
 * MuestraRecibosPoliza drives the whole exchange and opens the chosen receipt only once the modal
 * loop has ended; the last lines register it under a name for other windows.
 */
#include "receipts/FormDlgPolLisRecibo.h"
#include "receipts/NombresRecibo.h"

#include "core/DApp.h"
#include "core/Moneda.h"
#include "core/Permisos.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FieldRow.h"
#include "receipts/FormRecibo.h"
#include "receipts/MotorRecibo.h"
#include "ui/AbridoresRegistro.h"
#include "ui/Modal.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Matches the code exactly, capitals included: "T" gives "Trimestral", while "t", an empty code or
// an unlisted letter gives an empty string.
QString formaPago(const QString &f)
{
    static const char *const pares[][2] = {{"A", "Anual"},         {"S", "Semestral"},
                                           {"C", "Cuatrimestral"}, {"T", "Trimestral"},
                                           {"B", "Bimensual"},     {"M", "Mensual"}};
    for (const auto &p : pares)
        if (f == QLatin1String(p[0]))
            return QString::fromLatin1(p[1]);
    return {};
}

// For display only. Sorting must be done on the QDate before this conversion, since as text
// "05/03/2024" would come before "10/01/2024".
QString fecha(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

} // namespace

QVector<FilaReciboPoliza> LeeRecibosPoliza(int poliza)
{
    // Subagent is joined twice, once for the receipt's agent and once for its collector. The outer
    // joins keep receipts whose codes match no row there; an inner join would drop them from the
    // list.
    const db::ResultSet rs = DApp->Base().select(
        QStringLiteral(
            "SELECT mas.Codigo as IDRecibo, mas.RecCia, mas.Efecto, mas.Vto, mas.ForPago, "
            "mas.Total, mas.TipRec, mas.SitA, mas.SitS, mas.CobCia, mas.CobBan, mas.Subagente as "
            "IDSubagente, mas.Cobrador as IDCobrador, sub.Subagente as NombreSubagente, "
            "cob.Subagente as NombreCobrador\n"
            "FROM Recibo mas\n"
            "LEFT OUTER JOIN Subagent sub ON sub.Codigo=mas.Subagente\n"
            "LEFT OUTER JOIN Subagent cob ON cob.Codigo=mas.Cobrador\n"
            "WHERE Poliza=:iIDPoliza"),
        {{QStringLiteral("iIDPoliza"), poliza}});
    // Row positions are sorted instead of the rows themselves, because the result set is const and
    // FilaResultado reads a row by its number.
    QVector<int> orden(rs.rows.size());
    for (int i = 0; i < orden.size(); ++i)
        orden[i] = i;
    // An empty effect date sorts first, as a blank key does.
    std::stable_sort(orden.begin(), orden.end(), [&](int a, int b) {
        const QDate da = FilaResultado(rs, a).fecha("Efecto");
        const QDate db_ = FilaResultado(rs, b).fecha("Efecto");
        // Two blank dates compare as equal in both directions, which the sort needs for a
        // consistent order. Rows dated 10/02, blank and 05/01 give the positions 1, 2, 0.
        if (!da.isValid() || !db_.isValid())
            return !da.isValid() && db_.isValid();
        return da < db_;
    });
    QVector<FilaReciboPoliza> filas;
    for (int i : orden) {
        const FilaResultado r(rs, i);
        FilaReciboPoliza f;
        f.idRecibo = r.entero("IDRecibo");
        f.recCia = r.texto("RecCia");
        f.agente = QString::number(r.entero("IDSubagente")) + QLatin1Char(' ') +
                   r.texto("NombreSubagente");
        f.factura = NombreTipoRecibo(r.texto("TipRec"));
        // The company flag wins over the bank flag, so a receipt with both shows "Cobro compañía";
        // the collector's code and name appear only when neither is set.
        f.cobro = r.logico("CobCia")   ? QStringLiteral("Cobro compañía")
                  : r.logico("CobBan") ? QStringLiteral("Cobro remesa banco")
                                       : QString::number(r.entero("IDCobrador")) +
                                             QLatin1Char(' ') + r.texto("NombreCobrador");
        f.sitCia = NombreSituacionRecibo(r.texto("SitA"));
        f.sitSub = NombreSituacionRecibo(r.texto("SitS"));
        f.formaPago = formaPago(r.texto("ForPago"));
        f.efecto = fecha(r.fecha("Efecto"));
        f.vto = fecha(r.fecha("Vto"));
        f.total = FormateaImporte(r.dinero("Total"));
        filas.push_back(f);
    }
    return filas;
}

TFormDlgPolLisRecibo::TFormDlgPolLisRecibo(int poliza, QWidget *parent)
    : QDialog(parent), m_filas(LeeRecibosPoliza(poliza))
{
    setObjectName(QStringLiteral("FormDlgPolLisRecibo"));
    setWindowTitle(QStringLiteral("Recibos del contrato Nº ") + QString::number(poliza));
    auto *v = new QVBoxLayout(this);
    auto *panel = new QWidget(this);
    auto *g = new QGridLayout(panel);
    g->setContentsMargins(0, 0, 0, 0);
    auto lectura = [&](int col, const QString &titulo, int ancho) {
        auto *e = new QLineEdit(panel);
        e->setReadOnly(true);
        if (ancho > 0)
            e->setMinimumWidth(ancho);
        ui::addFieldAbove(g, 0, col, titulo, e);
        return e;
    };
    EditRecibo = lectura(0, QStringLiteral("Nº Recibo"), 80);
    EditRecCia = lectura(1, QStringLiteral("Nº Rbo. Cía."), 140);
    EditAgente = lectura(2, QStringLiteral("Sub/Agente"), 240);
    EditFormaPago = lectura(3, QStringLiteral("Forma de pago"), 110);
    g->setColumnStretch(2, 1);
    v->addWidget(panel);

    const QStringList titulos{QStringLiteral("Efecto"),      QStringLiteral("Vencimiento"),
                              QStringLiteral("Facturación"), QStringLiteral("Sit. Cía."),
                              QStringLiteral("Sit. Sub."),   QStringLiteral("Cobrado"),
                              QStringLiteral("Total")};
    // Rows are added in the order of m_filas and sorting by header stays off. Turning it on would
    // break the match between row and index, and ReciboSeleccionado would return another receipt.
    Rejilla = new QTableWidget(m_filas.size(), titulos.size(), this);
    Rejilla->setObjectName(QStringLiteral("DBGridRecibos"));
    Rejilla->setHorizontalHeaderLabels(titulos);
    Rejilla->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Rejilla->setSelectionBehavior(QAbstractItemView::SelectRows);
    Rejilla->setSelectionMode(QAbstractItemView::SingleSelection);
    Rejilla->verticalHeader()->hide();
    for (int i = 0; i < m_filas.size(); ++i) {
        const FilaReciboPoliza &f = m_filas[i];
        // The cells must follow the order of titulos. The loop runs to titulos.size(), so a
        // heading added without its cell here would read past the array.
        const QString celdas[] = {f.efecto, f.vto, f.factura, f.sitCia, f.sitSub, f.cobro, f.total};
        for (int c = 0; c < titulos.size(); ++c) {
            auto *it = new QTableWidgetItem(celdas[c]);
            if (c == titulos.size() - 1)
                it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            Rejilla->setItem(i, c, it);
        }
    }
    Rejilla->resizeColumnsToContents();
    Rejilla->horizontalHeader()->setStretchLastSection(true);
    v->addWidget(Rejilla, 1);

    auto *botones = new QHBoxLayout;
    botones->addStretch();
    BitBtnAbrir = new QPushButton(QStringLiteral("&Abrir"), this);
    BitBtnAbrir->setObjectName(QStringLiteral("BitBtnAbrir"));
    BitBtnAbrir->setToolTip(
        QStringLiteral("Cierra ventana de diálogo y abre el recibo seleccionado"));
    BitBtnAbrir->setDefault(true);
    BitBtnAbrir->setVisible(TienePermiso(35, 0));
    BitBtnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    BitBtnCancelar->setObjectName(QStringLiteral("BitBtnCancelar"));
    BitBtnCancelar->setToolTip(QStringLiteral("Cierra ventana de diálogo"));
    botones->addWidget(BitBtnAbrir);
    botones->addWidget(BitBtnCancelar);
    v->addLayout(botones);
    // A hidden button still emits clicked when click() is called from code, so visibility, which
    // carries the permission set above, is tested again before accepting.
    connect(BitBtnAbrir, &QPushButton::clicked, this, [this] {
        if (BitBtnAbrir->isVisible())
            accept();
    });
    connect(BitBtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(Rejilla, &QTableWidget::currentCellChanged, this, [this] { muestraFila(); });
    if (!m_filas.isEmpty())
        Rejilla->setCurrentCell(0, 0);
    // With an empty list no cell becomes current and no signal arrives, so the edits are set by
    // this call.
    muestraFila();
    resize(860, 420);
}

// The current row is -1 when nothing is selected; the range test turns that into 0, which the
// caller takes as nothing to open.
int TFormDlgPolLisRecibo::ReciboSeleccionado() const
{
    const int fila = Rejilla->currentRow();
    return fila >= 0 && fila < m_filas.size() ? m_filas[fila].idRecibo : 0;
}

void TFormDlgPolLisRecibo::muestraFila()
{
    const int fila = Rejilla->currentRow();
    const bool hay = fila >= 0 && fila < m_filas.size();
    EditRecibo->setText(hay ? QString::number(m_filas[fila].idRecibo) : QString());
    EditRecCia->setText(hay ? m_filas[fila].recCia : QString());
    EditAgente->setText(hay ? m_filas[fila].agente : QString());
    EditFormaPago->setText(hay ? m_filas[fila].formaPago : QString());
}

void MuestraRecibosPoliza(int poliza)
{
    TFormDlgPolLisRecibo d(poliza);
    if (d.Filas().isEmpty()) {
        ui::error(QStringLiteral("Póliza no tiene ningún recibo."));
        return;
    }
    // The dialog is a local object and outlives its modal loop, so its grid can still be asked for
    // the selection after it has closed.
    if (ui::EjecutaModal(d) == QDialog::Accepted && d.ReciboSeleccionado() != 0)
        AbreRecibo(d.ReciboSeleccionado());
}

namespace {
// The settlement windows list a claim payment's policy receipts by the policy's number.
const bool regAbridor = [] {
    // Runs during static initialisation; the returned true exists just to give the constant a
    // value.
    RegistraAbridorRegistro(QStringLiteral("RecibosPoliza"),
                            [](int poliza) { MuestraRecibosPoliza(poliza); });
    return true;
}();
} // namespace
