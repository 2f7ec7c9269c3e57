/*
 * Shows the commission rates of products over eight years, either for one insurer or for the
 * commission group of a sub-agent or collector, and prints the rows shown. One window class covers
 * both cases: the flag m_sub decides the filters, columns, query and report. Seleccionar must find
 * rows before anything else has data to work on; it then installs its query as Consulta, which the
 * grid displays, AbreProducto reads and the reports copy. Each kind of window exists at most once
 * through the openers at the end.
 */
#include "settlements/FormTabComision.h"

#include "core/Acciones.h"
#include "core/Ayuda.h"
#include "core/DApp.h"
#include "core/Registros.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/report/DatasetRows.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/HourglassGuard.h"
#include "platform/ui/MdiHelpers.h"
#include "receipts/QREntregas.h"
#include "reference/FormProducto.h"
#include "reference/QRCia.h"
#include "ui/ComboCodigo.h"
#include "ui/FormRegistro.h"
#include "ui/Modal.h"
#include "ui/Selecciona.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

using report::BandType;

namespace {

// One pointer for each kind of window. They become null when a window is destroyed, which tells
// abreUnica to make a new one.
QPointer<TFormCiaTabComision> FormCiaTabComision;
QPointer<TFormSubTabComision> FormSubTabComision;

// Gives "c.A1, c.A2" and so on up to "c.A8", so both queries that insert it must use the alias c
// for their table of rates.
QString anos()
{
    QStringList l;
    for (int i = 1; i <= 8; ++i)
        l << QStringLiteral("c.A%1").arg(i);
    return l.join(QStringLiteral(", "));
}

} // namespace

TFormTabComision::TFormTabComision(bool sub, QWidget *parent) : QWidget(parent), m_sub(sub)
{
    setObjectName(sub ? QStringLiteral("FormSubTabComision")
                      : QStringLiteral("FormCiaTabComision"));
    setWindowTitle(sub ? QStringLiteral("Tabla comisiones Sub/Agente o Cobrador")
                       : QStringLiteral("Tabla Comisiones Correduría o Agencia"));
    // Closing destroys the window, and with it the selection and its query.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(sub ? 1180 : 860, 480);
    // A query with no SQL, not opened yet. It gives the data source, Abierta() and the destructor
    // a valid object before the first selection.
    Consulta = std::make_unique<db::Query>(&DApp->Base());
    dsConsulta = new db::DataSource(Consulta.get(), this);

    auto *raiz = new QHBoxLayout(this);
    auto *izq = new QVBoxLayout;
    raiz->addLayout(izq, 1);
    auto *g = new QGridLayout;
    if (sub) {
        // The picker's lambda takes its own copy of this text, since it is called long after the
        // constructor has ended.
        const QString filtro = QStringLiteral("Estado='A' Or Estado='M'");
        ComboSubagente = new TComboCodigo(
            QStringLiteral("Subagent"), QStringLiteral("Subagente"),
            [filtro](int c) { return SeleccionaSubAgenteFiltro(c, filtro); }, this);
        ComboSubagente->setObjectName(QStringLiteral("ComboSubagente"));
        auto *l = new QLabel(QStringLiteral("S&ub/Agente o Cobrador"), this);
        l->setBuddy(ComboSubagente);
        g->addWidget(l, 0, 0);
        g->addWidget(ComboSubagente, 0, 1);
    }
    ComboCompania = new TComboCodigo(
        QStringLiteral("Compania"), QStringLiteral("Compania"),
        [](int c) { return SeleccionaCompania(c); }, this);
    ComboCompania->setObjectName(QStringLiteral("ComboCompania"));
    auto *lc = new QLabel(QStringLiteral("C&ompañía"), this);
    lc->setBuddy(ComboCompania);
    // The insurer moves down a row when the sub-agent's combo is above it. In that window it is an
    // optional filter; in the other it is required.
    g->addWidget(lc, sub ? 1 : 0, 0);
    g->addWidget(ComboCompania, sub ? 1 : 0, 1);
    g->setColumnStretch(2, 1);
    izq->addLayout(g);
    auto *lt = new QLabel(QStringLiteral("&Tabla de comisiones"), this);
    DBGridTabla = new ui::DBGrid(dsConsulta, this);
    DBGridTabla->setObjectName(QStringLiteral("DBGridTabla"));
    DBGridTabla->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lt->setBuddy(DBGridTabla);
    // Field names here must match the columns and aliases of the query in Seleccionar. lCia, PNCT
    // and the three Cob fields are selected only for sub-agents, so their columns are added only
    // then.
    QList<ui::GridColumn> cols;
    if (sub)
        cols << ui::GridColumn{QStringLiteral("lCia"), QStringLiteral("Compañía"), 150}
             << ui::GridColumn{QStringLiteral("Ramo_1"), QStringLiteral("Nº Prod."), 60};
    else
        cols << ui::GridColumn{QStringLiteral("Codigo"), QStringLiteral("Nº Prod."), 60};
    cols << ui::GridColumn{QStringLiteral("Ramo"), QStringLiteral("Producto"), 200};
    if (sub)
        cols << ui::GridColumn{QStringLiteral("PNCT"), QStringLiteral("PN"), 30};
    // Eight years, the same span as anos() and columnasAnos(); a change to one needs the others
    // changed too.
    for (int i = 1; i <= 8; ++i)
        cols << ui::GridColumn{QStringLiteral("A%1").arg(i), QStringLiteral("Año %1").arg(i), 55};
    if (sub)
        cols << ui::GridColumn{QStringLiteral("MinCob"), QStringLiteral("C. Mín."), 70}
             << ui::GridColumn{QStringLiteral("ComCob"), QStringLiteral("Com. C."), 55}
             << ui::GridColumn{QStringLiteral("MaxCob"), QStringLiteral("C. Máx."), 70};
    DBGridTabla->setColumns(cols);
    izq->addWidget(lt);
    izq->addWidget(DBGridTabla, 1);

    auto *botones = new QVBoxLayout;
    auto boton = [&](const QString &t, const QString &pista, std::function<void()> f) {
        auto *b = new QPushButton(t, this);
        b->setToolTip(pista);
        // The action is copied into the connection because the parameter f is gone once the button
        // has been made. Each click runs through ui::guarded.
        connect(b, &QPushButton::clicked, this, [this, f] { ui::guarded(this, f); });
        botones->addWidget(b);
    };
    boton(QStringLiteral("&Cerrar"), QString(), [this] {
        // Inside an MDI area the frame around the widget is what has to close; a window shown
        // alone closes itself.
        if (QMdiSubWindow *s = ui::mdiSubWindowOf(this))
            s->close();
        else
            close();
    });
    boton(QStringLiteral("Se&l."), QStringLiteral("Seleccionar"), [this] { Seleccionar(); });
    boton(QStringLiteral("P&rod."), QStringLiteral("Productos y comisiones"),
          [this] { AbreProducto(); });
    boton(QStringLiteral("&Impr."), QString(), [this] { Imprimir(); });
    boton(QStringLiteral("A&yud."), QStringLiteral("Ayuda"), [this, sub] {
        AbreAyuda(this, sub ? QStringLiteral("50100") : QStringLiteral("50000"));
    });
    botones->addStretch();
    raiz->addLayout(botones);
}

TFormTabComision::~TFormTabComision()
{
    // The grid and data source are children, which QWidget's destructor deletes later, after the
    // query member has gone. Closing here ends the dataset while all three still exist.
    if (Consulta->Active())
        Consulta->Close();
}

bool TFormTabComision::Abierta() const
{
    return Consulta->Active();
}

// Answers true only when a new set of rows is in the grid. Every refusal, whether for a missing
// choice, a sub-agent without a group or an empty result, returns before Consulta is touched.
bool TFormTabComision::Seleccionar()
{
    QString sql;
    db::Params params;
    if (!m_sub) {
        const int cia = ComboCompania->Codigo();
        if (cia == 0) {
            ui::info(QStringLiteral("Seleccione una Compañía."), this);
            ComboCompania->setFocus();
            return false;
        }
        // The join gives one row for each RamPri row of a product: a product with two appears
        // twice, in the order of c.Codigo, and one with none is left out.
        sql = QStringLiteral("SELECT r.Codigo, r.Compania, r.Tipo, r.Ramo, c.Ramo AS Ramo_1, %1 "
                             "FROM Ramo r, RamPri c\nwhere (r.Codigo = c.Ramo)\n"
                             "And (r.Compania = :cia)\nORDER BY r.Codigo, c.Codigo")
                  .arg(anos());
        params = {{QStringLiteral("cia"), cia}};
    } else {
        const int sub = ComboSubagente->Codigo();
        if (sub == 0) {
            ui::info(QStringLiteral("Seleccione un Sub/Agente."), this);
            ComboSubagente->setFocus();
            return false;
        }
        // Rates belong to a commission group, not to the person. If sub-agent 12 has GruCom 3, the
        // query below runs with :g = 3, and everyone in group 3 gets the same table.
        const int grupo = LeeEntero(QStringLiteral("Subagent"), QStringLiteral("Codigo"), sub,
                                    QStringLiteral("GruCom"));
        if (grupo == 0) {
            ui::info(QStringLiteral("Sub/Agente seleccionado no tiene Grupo de comisión."), this);
            ComboSubagente->setFocus();
            return false;
        }
        // The insurer's name comes with each row.
        sql = QStringLiteral("SELECT r.Codigo, r.Compania, r.Tipo, r.Ramo, c.Ramo AS Ramo_1, "
                             "c.PNCT, %1, c.ComCob, c.MinCob, c.MaxCob, r.Grupo, "
                             "cia.Compania AS lCia\n"
                             "FROM Ramo r\nINNER JOIN RamCom c ON c.Ramo = r.Codigo\n"
                             "LEFT OUTER JOIN Compania cia ON cia.Codigo = r.Compania\n"
                             "WHERE (c.GruCom = :g)\n")
                  .arg(anos());
        // The inner join keeps just products with rates in this group. The outer join to Compania
        // keeps a product even if its insurer's row is missing, with lCia then null.
        params = {{QStringLiteral("g"), grupo}};
        // A code of 0 means no insurer filter. The clause and its parameter are added together,
        // because the loop below sets every parameter in the list and the text must contain it.
        if (const int cia = ComboCompania->Codigo()) {
            sql += QStringLiteral("And (r.Compania = :cia)\n");
            params.append({QStringLiteral("cia"), cia});
        }
        // The insurer must come first in the order: the printed list groups on Compania with a new
        // page for each group, so scattered rows would split one insurer over several pages.
        sql += QStringLiteral("ORDER BY r.Compania, r.Grupo, r.Codigo");
    }
    ui::HourglassGuard reloj;
    // Opened as a local object, so if it fails or comes back empty the old query is still whole
    // and still shown.
    auto q = std::make_unique<db::Query>(&DApp->Base(), sql);
    for (const auto &[nombre, valor] : params)
        q->ParamByName(nombre).SetValue(valor);
    q->Open();
    if (q->IsEmpty()) {
        // The grid keeps what it showed.
        ui::info(m_sub ? QStringLiteral("No se han encontrado Grupos de comisiones.")
                       : QStringLiteral("No se han encontrado Ramos."),
                 this);
        return false;
    }
    // Picks out A1 to A8 by their form, two characters starting with A. A field named A10 would be
    // passed over, and so is ComCob.
    for (const QString &f : q->FieldNames())
        if (f.size() == 2 && f.startsWith(QLatin1Char('A')))
            q->FieldByName(f).SetDisplayFormat(QStringLiteral("0.00 %"));
    // The data source is moved to the new query before the next line destroys the old one; the
    // other way round it would point for a moment at a freed object. The move transfers ownership
    // only, so the address given here stays good.
    dsConsulta->setDataset(q.get());
    Consulta = std::move(q);
    DBGridTabla->setDataSource(dsConsulta);
    return true;
}

void TFormTabComision::AbreProducto()
{
    if (!Consulta->Active() || Consulta->IsEmpty()) {
        ui::info(m_sub ? QStringLiteral("No se han encontrado Grupos de comisión.")
                       : QStringLiteral("No se han encontrado Ramos."),
                 this);
        return;
    }
    // Codigo is the product's code in both queries, taken from the query's current row.
    AbreProductoModal(Consulta->FieldByName(QStringLiteral("Codigo")).AsInteger());
}

// Makes a new report each time the print dialog asks. The report copies the rows while it is
// constructed and keeps no reference to Consulta.
std::unique_ptr<report::Report> TFormTabComision::informe() const
{
    if (m_sub)
        return std::make_unique<TQRSubTabComLis>(*Consulta, ComboSubagente->Codigo());
    return std::make_unique<TQRCiaTabComLis>(*Consulta, ComboCompania->Codigo());
}

void TFormTabComision::Imprimir()
{
    // Before the first successful selection there is nothing to print, and the button does
    // nothing.
    if (!Abierta())
        return;
    TFormDocImprimir d(this,
                       m_sub ? QStringLiteral("tabla comisiones sub/agente · Imprimir")
                             : QStringLiteral("Compañía comisiones · Imprimir"),
                       m_sub ? QList<QPair<QString, QString>>{{QStringLiteral("Compañía"), {}}}
                             : QList<QPair<QString, QString>>{},
                       0, QString(),
                       [this](bool, const QString &, const QString &) { return informe(); });
    // One list of the rows shown: nothing else to choose.
    d.ComboInforme->clear();
    d.ComboInforme->addItem(QStringLiteral("Listado"));
    // The query has already settled the order and the rows, so these controls are shown but
    // locked.
    d.ComboOrden->setEnabled(false);
    d.CheckTodo->setChecked(m_sub);
    d.CheckTodo->setEnabled(false);
    ui::EjecutaModal(d);
}

// ---- reports --------------------------------------------------------------------------------

namespace {

// One printed column: left edge, width, title and field name. The texts are held as bare pointers,
// so they must be literals or otherwise outlive the list.
struct Col
{
    double x, w;
    const char *titulo, *campo;
};

void cabecera(report::Report &r, const QString &titulo)
{
    CabeceraInformeCia(r, titulo);
}

// Puts each title in cab and its field in det at the same x and width, which keeps them aligned.
// The height y applies to the titles alone; fields sit at the top of their band.
void columnas(report::Band &cab, report::Band &det, const QList<Col> &cols, double y)
{
    for (const Col &c : cols) {
        // Everything except the product name is set to the right. QByteArray makes this a
        // comparison of text; two plain char pointers would be compared by address.
        const bool num = QByteArray(c.campo) != "Ramo";
        report::Element &t = cab.label(c.x, y, c.w, 4, QString::fromUtf8(c.titulo)).bold().size(7);
        report::Element &f = det.field(c.x, 0, c.w, 4, QString::fromLatin1(c.campo)).size(7);
        if (num) {
            t.right();
            f.right();
        }
    }
}

// Columns start 11 apart and are 10.5 wide, leaving a gap of 0.5. From x = 94 the eighth starts at
// 94 + 77 = 171 and ends at 181.5, inside the box of 190.
QList<Col> columnasAnos(double x)
{
    static const char *const t[] = {"A1 %", "A2 %", "A3 %", "A4 %", "A5 %", "A6 %", "A7 %", "A8 %"};
    static const char *const c[] = {"A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8"};
    QList<Col> l;
    for (int i = 0; i < 8; ++i)
        l << Col{x + 11.0 * i, 10.5, t[i], c[i]};
    return l;
}

// Joins code and name, so code 12 prints as "12", two spaces and the text read from the row with
// that Codigo.
QString nombre(const char *tabla, const char *columna, int codigo)
{
    return QString::number(codigo) + QStringLiteral("  ") +
           LeeTexto(QString::fromLatin1(tabla), QStringLiteral("Codigo"), codigo,
                    QString::fromLatin1(columna));
}

void copia(db::Query &q, report::MemoryRowSource &m)
{
    report::DatasetRows filas(q);
    filas.copyRowsTo(m);
}

} // namespace

TQRCiaTabComLis::TQRCiaTabComLis(db::Query &filas, int compania)
{
    // The rows are copied before PreparaInforme receives the address of m_filas. That store is a
    // member, so it lasts as long as the report that reads from it.
    copia(filas, m_filas);
    PreparaInforme(*this, QStringLiteral("TQRCiaTabComLis"),
                   QStringLiteral("Tabla comisiones compañía"), QStringLiteral("Listado"),
                   &m_filas);
    cabecera(*this, QStringLiteral("Tabla comisiones mediador"));
    // The titles go at height 7 in this child of the page header, below the insurer's name, with
    // the box drawn round both.
    report::Band &caja = band(BandType::PageHeader)->addChild(14, QStringLiteral("ChildBandCaja"));
    caja.box(0, 0, 190, 13);
    caja.label(2, 1, 20, 4, QStringLiteral("Compañía")).bold().size(7);
    caja.label(24, 1, 150, 4, nombre("Compania", "Compania", compania)).size(8);
    report::Band &d = addBand(BandType::Detail, 4.5, QStringLiteral("DetailBand"));
    columnas(caja, d,
             QList<Col>{{2, 14, "Nº Prod.", "Ramo_1"},
                        {18, 70, "Producto", "Ramo"},
                        {90, 6, "T", "Tipo"}} +
                 columnasAnos(94),
             7);
}

TQRSubTabComLis::TQRSubTabComLis(db::Query &filas, int subagente)
{
    copia(filas, m_filas);
    PreparaInforme(*this, QStringLiteral("TQRSubTabComLis"),
                   QStringLiteral("Listado tabla comisiones sub/agente o cobrador"),
                   QStringLiteral("Listado"), &m_filas);
    cabecera(*this, QStringLiteral("Tabla comis. sub/agente y cobr."));
    report::Band &t = band(BandType::PageHeader)->addChild(6, QStringLiteral("ChildBandSub"));
    t.label(0, 1, 190, 4, nombre("Subagent", "Subagente", subagente)).bold();
    // A page for each insurer.
    report::Band &g = addGroup(QStringLiteral("Compania"), 14, 0, QStringLiteral("GroupCompania"));
    g.forceNewPage = true;
    g.box(0, 0, 190, 13);
    g.label(2, 1, 20, 4, QStringLiteral("Compañía")).bold().size(7);
    g.field(24, 1, 12, 4, QStringLiteral("Compania")).size(8);
    g.field(38, 1, 140, 4, QStringLiteral("lCia")).size(8);
    report::Band &d = addBand(BandType::Detail, 4.5, QStringLiteral("DetailBand"));
    // The titles are placed in the group band, so they come with each insurer's heading. Starting
    // at 60, the years end at 147.5, which leaves room for the last three columns, from 149 to
    // 189.
    columnas(g, d,
             QList<Col>{{0, 14, "Nº Prod.", "Ramo_1"},
                        {16, 38, "Producto", "Ramo"},
                        {55, 5, "T", "Tipo"}} +
                 columnasAnos(60) +
                 QList<Col>{{149, 12, "Mín.", "MinCob"},
                            {162, 12, "% Cob.", "ComCob"},
                            {175, 14, "Máx.", "MaxCob"}},
             7);
}

// ---- openers --------------------------------------------------------------------------------

namespace {

template <class T> void abreUnica(QPointer<T> &global)
{
    // An open window is brought forward and keeps its selection; a second one is not made.
    if (TraeAlFrenteMdi(global))
        return;
    auto *f = new T;
    // Recorded before the window is shown, so a call arriving meanwhile already finds it.
    global = f;
    MuestraEnAreaMdi(f, true);
}

// These objects register the menu actions during start-up; the windows themselves are made when an
// action runs.
RegistroAccion regCia("ActionTabComMediador", [](TAnfitrion &) { VentanaCiaTabComision(); });
RegistroAccion regSub("ActionTabComAgente", [](TAnfitrion &) { VentanaSubTabComision(); });

} // namespace

void VentanaCiaTabComision()
{
    abreUnica(FormCiaTabComision);
}

void VentanaSubTabComision()
{
    abreUnica(FormSubTabComision);
}
