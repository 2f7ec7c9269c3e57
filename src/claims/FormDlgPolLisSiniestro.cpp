/*
 * Lists claims in a modal dialog and opens the chosen one. leeSiniestros runs the query and
 * returns the rows already formatted and sorted; the dialog keeps them in m_filas and fills the
 * grid in that same order, so a grid row number is also an index into m_filas. Selecting a row
 * refreshes the detail fields above the grid. The claim's window is opened by muestra once the
 * dialog has been accepted, not from inside it. The two entry functions differ in the condition
 * they pass and in how they treat an empty list.
 */
#include "claims/FormDlgPolLisSiniestro.h"

#include "claims/FormSiniestro.h"
#include "core/DApp.h"
#include "core/Piezas.h"
#include "platform/db/Database.h"
#include "platform/db/Dialect.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FieldRow.h"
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

// An invalid date gives an empty text, so missing dates show as blank cells.
QString fecha(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// Appends condicion to the statement as its last line, so it has to be a WHERE line over the alias
// mas that uses :v. It is SQL text and goes in as it stands; just valor is bound. The outer joins
// keep claims whose key, sub-agent, town or province has no match.
QVector<FilaSiniestroLista> leeSiniestros(const QString &condicion, const QVariant &valor)
{
    const db::ResultSet rs = DApp->Base().select(
        QStringLiteral("SELECT mas.Codigo as IDSiniestro, mas.SinCia, mas.FecAlta, mas.FecBaja, "
                       "mas.FecSin, cla.Clave, mas.Sit, mas.Via, mas.Direccion, mas.Postal, "
                       "pob.Poblacion, prv.Provincia, mas.Subagente as IDSubagente, "
                       "sub.Subagente, mas.MatRef, mas.Riesgo\n"
                       "FROM Siniestr mas\n"
                       "LEFT OUTER JOIN SinCla cla ON cla.Codigo=mas.Clave\n"
                       "LEFT OUTER JOIN Subagent sub ON sub.Codigo=mas.Subagente\n"
                       "LEFT OUTER JOIN Poblacio pob ON pob.Codigo=mas.Poblacion\n"
                       "LEFT OUTER JOIN Provinci prv ON prv.Codigo=mas.Provincia\n") +
            condicion,
        {{QStringLiteral("v"), valor}});
    QVector<FilaSiniestroLista> filas;
    for (int i = 0; i < rs.rows.size(); ++i) {
        const FilaResultado r(rs, i);
        FilaSiniestroLista f;
        f.idSiniestro = r.entero("IDSiniestro");
        f.sinCia = r.texto("SinCia");
        f.fecAlta = r.fecha("FecAlta");
        f.fecBaja = r.fecha("FecBaja");
        f.fecSin = r.fecha("FecSin");
        f.clave = r.texto("Clave");
        f.sit = r.texto("Sit");
        // A state other than "A" or "C" is shown as blank.
        f.estado = f.sit == QLatin1String("A")   ? QStringLiteral("Abierto")
                   : f.sit == QLatin1String("C") ? QStringLiteral("Cerrado")
                                                 : QString();
        f.agente = CodigoYNombre(r.entero("IDSubagente"), r.texto("Subagente"));
        // Street and town are composed apart and then joined by the dot, which gives one line for
        // the last column.
        f.lugar =
            UnePiezas({UneDireccion(r.texto("Via"), r.texto("Direccion")),
                       UnePoblacion(r.texto("Postal"), r.texto("Poblacion"), r.texto("Provincia"))},
                      QStringLiteral(" · "));
        f.matRef = r.texto("MatRef");
        f.riesgo = r.texto("Riesgo");
        filas.push_back(f);
    }
    // Oldest loss first; an empty date sorts first, as a blank key does.
    std::stable_sort(filas.begin(), filas.end(),
                     [](const FilaSiniestroLista &a, const FilaSiniestroLista &b) {
                         // Two blank dates compare as equal, which the sort needs for a consistent
                         // order, and the stable sort leaves them as the query returned them.
                         // Losses of 5 March, blank and 2 January come out as blank, 2 January, 5
                         // March.
                         if (!a.fecSin.isValid() || !b.fecSin.isValid())
                             return !a.fecSin.isValid() && b.fecSin.isValid();
                         return a.fecSin < b.fecSin;
                     });
    return filas;
}

// The selection is read after the modal loop has ended, while the dialog object still exists in
// the caller. Cancelling, or accepting with no row chosen, opens nothing.
void muestra(TFormDlgPolLisSiniestro &d)
{
    if (ui::EjecutaModal(d) == QDialog::Accepted && d.SiniestroSeleccionado() != 0)
        AbreSiniestro(d.SiniestroSeleccionado());
}

} // namespace

// The rows are read in the initializer list, before any widget is made, so a caller can look at
// Filas() without showing the dialog.
TFormDlgPolLisSiniestro::TFormDlgPolLisSiniestro(const QString &titulo, const QString &condicion,
                                                 const QVariant &valor, QWidget *parent)
    : QDialog(parent), m_filas(leeSiniestros(condicion, valor))
{
    setObjectName(QStringLiteral("FormDlgPolLisSiniestro"));
    setWindowTitle(titulo);
    auto *v = new QVBoxLayout(this);
    auto *panel = new QWidget(this);
    auto *g = new QGridLayout(panel);
    g->setContentsMargins(0, 0, 0, 0);
    // Makes one read-only field with its caption above it, in the given column of the upper panel.
    auto lectura = [&](int col, const QString &t, int ancho) {
        auto *e = new QLineEdit(panel);
        e->setReadOnly(true);
        e->setMinimumWidth(ancho);
        ui::addFieldAbove(g, 0, col, t, e);
        return e;
    };
    EditSiniestro = lectura(0, QStringLiteral("Nº Siniestro"), 80);
    EditSinCia = lectura(1, QStringLiteral("Nº Sntro. Cía."), 140);
    EditAgente = lectura(2, QStringLiteral("Sub/Agente"), 240);
    EditFechas = lectura(3, QStringLiteral("F. Apertura / Cierre"), 170);
    g->setColumnStretch(2, 1);
    v->addWidget(panel);

    const QStringList titulos{
        QStringLiteral("F. Sntro."), QStringLiteral("Estado"),
        QStringLiteral("Clave"),     QStringLiteral("Mat.Ref."),
        QStringLiteral("Riesgo"),    QStringLiteral("Dirección del siniestro")};
    // Sorting by the user is not switched on here: moving grid rows would break their match with
    // m_filas.
    Rejilla = new QTableWidget(m_filas.size(), titulos.size(), this);
    Rejilla->setObjectName(QStringLiteral("DBGridSiniestros"));
    Rejilla->setHorizontalHeaderLabels(titulos);
    Rejilla->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Rejilla->setSelectionBehavior(QAbstractItemView::SelectRows);
    Rejilla->setSelectionMode(QAbstractItemView::SingleSelection);
    Rejilla->verticalHeader()->hide();
    for (int i = 0; i < m_filas.size(); ++i) {
        const FilaSiniestroLista &f = m_filas[i];
        // The cells follow the order of titulos, and both have six entries. The loop runs over
        // titulos, so a new column needs its cell here too.
        const QString celdas[] = {fecha(f.fecSin), f.estado, f.clave, f.matRef, f.riesgo, f.lugar};
        for (int c = 0; c < titulos.size(); ++c)
            Rejilla->setItem(i, c, new QTableWidgetItem(celdas[c]));
    }
    Rejilla->resizeColumnsToContents();
    Rejilla->horizontalHeader()->setStretchLastSection(true);
    v->addWidget(Rejilla, 1);

    auto *botones = new QHBoxLayout;
    botones->addStretch();
    BitBtnAbrir = new QPushButton(QStringLiteral("&Abrir"), this);
    BitBtnAbrir->setObjectName(QStringLiteral("BitBtnAbrir"));
    BitBtnAbrir->setToolTip(
        QStringLiteral("Cierra ventana de diálogo y abre el siniestro seleccionado"));
    BitBtnAbrir->setDefault(true);
    BitBtnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    BitBtnCancelar->setObjectName(QStringLiteral("BitBtnCancelar"));
    BitBtnCancelar->setToolTip(QStringLiteral("Cierra ventana de diálogo"));
    botones->addWidget(BitBtnAbrir);
    botones->addWidget(BitBtnCancelar);
    v->addLayout(botones);
    // Without a selected row the button does nothing and the dialog stays open.
    connect(BitBtnAbrir, &QPushButton::clicked, this, [this] {
        if (SiniestroSeleccionado() != 0)
            accept();
    });
    connect(BitBtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // A double click presses the button, so it passes the same check for a selected row.
    connect(Rejilla, &QTableWidget::cellDoubleClicked, BitBtnAbrir, &QPushButton::click);
    connect(Rejilla, &QTableWidget::currentCellChanged, this, [this] { muestraFila(); });
    // Setting the current cell already refreshes the fields through the connection above. An empty
    // list sets none, so the direct call after it is what puts the fields in their blank state.
    if (!m_filas.isEmpty())
        Rejilla->setCurrentCell(0, 0);
    muestraFila();
    resize(900, 420);
}

// The current row is -1 when nothing is selected; the range check turns that into 0 instead of
// reading outside m_filas.
int TFormDlgPolLisSiniestro::SiniestroSeleccionado() const
{
    const int fila = Rejilla->currentRow();
    return fila >= 0 && fila < m_filas.size() ? m_filas[fila].idSiniestro : 0;
}

// With no current row a default FilaSiniestroLista stands in, whose texts are empty. An open claim
// without a closing date shows the opening date followed by the slash and nothing after it, as in
// "03/02/2024 / ".
void TFormDlgPolLisSiniestro::muestraFila()
{
    const int fila = Rejilla->currentRow();
    const bool hay = fila >= 0 && fila < m_filas.size();
    const FilaSiniestroLista f = hay ? m_filas[fila] : FilaSiniestroLista();
    EditSiniestro->setText(hay ? QString::number(f.idSiniestro) : QString());
    EditSinCia->setText(f.sinCia);
    EditAgente->setText(hay ? f.agente : QString());
    EditFechas->setText(hay ? fecha(f.fecAlta) + QStringLiteral(" / ") + fecha(f.fecBaja)
                            : QString());
}

void MuestraSiniestrosPoliza(int poliza)
{
    // Building the dialog runs the query, so its own rows tell whether there is anything to show
    // and no second query is needed.
    TFormDlgPolLisSiniestro d(QStringLiteral("Siniestros del contrato Nº ") +
                                  QString::number(poliza),
                              QStringLiteral(" WHERE mas.Poliza = :v"), poliza);
    if (d.Filas().isEmpty()) {
        ui::error(QStringLiteral("Póliza no tiene ningún siniestro."));
        return;
    }
    muestra(d);
}

// Unlike the policy's list, this one is shown without checking for rows. The escape character in
// the condition must be the one likeLiteral puts before wildcards.
void MuestraSiniestrosMatricula(const QString &matricula)
{
    // The plate is matched as typed: its wildcards and quotes are plain characters.
    TFormDlgPolLisSiniestro d(QStringLiteral("Siniestros de la matrícula ") + matricula,
                              QStringLiteral(" WHERE mas.MatRef LIKE :v ESCAPE '!'"),
                              db::sql::likeLiteral(matricula));
    muestra(d);
}

namespace {
// The claims of a policy for the windows that list them (collections batch, receipt window).
const bool regLista = [] {
    // Runs while the program's static objects are being set up; the constant exists so that its
    // initializer is executed. Callers can then reach the list by its name without including this
    // dialog.
    RegistraAbridorRegistro(QStringLiteral("SiniestrosPoliza"),
                            [](int poliza) { MuestraSiniestrosPoliza(poliza); });
    return true;
}();
} // namespace

#include "platform/db/Table.h"
#include "receipts/FormRecibo.h"

namespace {
// The receipt window's "Siniestros": the claims of the receipt's policy.
RegistroServicioRecibo regRecibo("ActionSiniestros", [](TFormRecibo &f) {
    MuestraSiniestrosPoliza(f.Mas->FieldByName(QStringLiteral("Poliza")).AsInteger());
});
} // namespace
