/*
 * Turns a window definition and the user's conditions into an SQL statement, runs it, and shows
 * the aggregated rows as a pivot grid and a line chart that can be sent as reports. One window
 * class serves seven definitions, each built on first use and tied to its action at the end. The
 * path runs from Condiciones through ConsultaAnalisis to AbrirCubo, which fills m_filas, the rows
 * for the reports, and DCMas, the pivot behind grid and chart. m_abierto tells whether the same
 * statement can be run again; coming back to the first tab resets it and drops the results.
 */
#include "FormAnalisis.h"

#include "QRAnalisis.h"
#include "core/Acciones.h"
#include "core/Anfitrion.h"
#include "core/Ayuda.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/TrataExcepcion.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/GroupedWrite.h"
#include "platform/ui/FieldRow.h"
#include "platform/ui/HourglassGuard.h"
#include "ui/EnviarInforme.h"
#include "ui/FrameFilHorCombos.h"
#include "ui/FrameFilHorMulBD.h"

#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <QValueAxis>

// ---- the statement ------------------------------------------------------------------------

namespace {

// Accepts exactly day, month and four-digit year, so a half-filled mask fails here with db::Error,
// before any query runs. The message quotes the text as typed, untrimmed.
QDate LeeFecha(const QString &texto)
{
    const QDate d = QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        throw db::Error(QStringLiteral("'%1' no es una fecha válida").arg(texto));
    return d;
}

// A frame's list of whole-number codes as bound values named prefijo0, prefijo1 ...
QString Codigos(const QString &lista, const QString &prefijo, db::Params *params)
{
    QStringList nombres;
    // With prefix p, the list "12,15" gives ":p0, :p1" and binds 12 and 15. Empty parts are
    // skipped without using up a number, because the index is the count of names made so far.
    for (const QString &c : lista.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString n = QStringLiteral(":%1%2").arg(prefijo).arg(nombres.size());
        nombres << n;
        // Quotes around a code are stripped before conversion; a part that is not a number binds
        // as 0.
        params->push_back({n, c.trimmed().remove(QLatin1Char('\'')).toInt()});
    }
    return nombres.join(QStringLiteral(", "));
}

} // namespace

// Joins the legend lines with commas, using the space as the quoting character. A line with a
// space, a comma or a control character is wrapped in spaces and its inner spaces are doubled, so
// "ESTADO: X" becomes " ESTADO:  X " and a reader can tell separators from content. Other lines go
// in unchanged.
QString LeyendaDelimitada(const QStringList &lineas)
{
    QStringList out;
    for (const QString &l : lineas) {
        bool citar = false;
        for (const QChar c : l)
            if (c == QLatin1Char(' ') || c == QLatin1Char(',') || c.unicode() < 32)
                citar = true;
        out << (citar ? QStringLiteral(" ") +
                            QString(l).replace(QLatin1Char(' '), QStringLiteral("  ")) +
                            QStringLiteral(" ")
                      : l);
    }
    return out.join(QLatin1Char(','));
}

// Assembles the statement in the order select, date range, fixed condition, optional filters,
// grouping, then the second part if the definition has one, then the ordering. params and leyenda
// are outputs and are emptied first, so nothing of an earlier analysis stays in them. Throws
// db::Error when a date or the year can't be read.
QString ConsultaAnalisis(const DefAnalisis &def, const CondicionesAnalisis &c, db::Params *params,
                         QStringList *leyenda)
{
    params->clear();
    leyenda->clear();
    QDate desde, hasta;
    // A collector window takes a free period, the others a whole year: "2024" becomes 01/01/2024
    // to 31/12/2024, both ends included by the >= and <= below.
    if (def.cobrador) {
        leyenda->append(QStringLiteral("PERÍODO: %1-%2").arg(c.desde, c.hasta));
        desde = LeeFecha(c.desde);
        hasta = LeeFecha(c.hasta);
    } else {
        leyenda->append(QStringLiteral("EJERCICIO: ") + c.ejercicio);
        bool ok = false;
        const int y = c.ejercicio.trimmed().toInt(&ok);
        if (!ok)
            throw db::Error(QStringLiteral("'%1' no es un valor entero válido").arg(c.ejercicio));
        desde = QDate(y, 1, 1);
        hasta = QDate(y, 12, 31);
    }
    // Bound once although a two-part statement names :fd and :fh in both halves; they are the same
    // dates for both.
    params->push_back({QStringLiteral(":fd"), desde});
    params->push_back({QStringLiteral(":fh"), hasta});

    // The optional filters, the same for both parts of a two-party window.
    auto filtros = [&](const QString &estado, const QString &partido, const QString &prefijo,
                       bool conLeyenda) {
        // Each piece added to s starts with its own AND, so any of the filters may be missing and
        // the result can still follow the date condition directly. With no filter set, s is empty.
        QString s;
        // The second half of a two-party statement repeats the same filters, so only the first
        // call writes the legend; otherwise each line would appear twice.
        auto ley = [&](const QString &l) {
            if (conLeyenda)
                leyenda->append(l);
        };
        if (!c.tipRecValores.isEmpty()) {
            s += QStringLiteral(" AND rec.TipRec IN (%1)").arg(c.tipRecValores);
            ley(QStringLiteral("FACTURACIÓN: ") + c.tipRecTexto);
        }
        // estado arrives with its parenthesis open, as in " AND rec.SitA IN (", and is closed
        // here. It is a parameter because each half tests its own situation field. Collector
        // windows have no state filter: their situations are fixed in def.fijo.
        if (!def.cobrador && !c.estValores.isEmpty()) {
            s += estado + c.estValores + QStringLiteral(")");
            ley(QStringLiteral("ESTADO: ") + c.estTexto);
        }
        // Unlike the values above, this one is a complete condition that brings its own AND, so it
        // is appended without an IN list around it.
        if (!c.forCobroValores.isEmpty()) {
            s += QStringLiteral(" ") + c.forCobroValores;
            ley(QStringLiteral("FORMA DE COBRO: ") + c.forCobroTexto);
        }
        if (!c.prodCodigos.isEmpty() || !c.prodCondicion.isEmpty()) {
            // The mode is the index of the product frame's combo: 0 filters by type, 1 by group,
            // anything else by the product code in the receipt itself. The first two test columns
            // of the joined table prd, the last one rec.Ramo.
            if (c.prodModo == 0) {
                s += QStringLiteral(" AND prd.Tipo IN (%1)").arg(c.prodCodigos);
                ley(QStringLiteral("TIPO/S: ") + c.prodTexto);
            } else if (c.prodModo == 1) {
                // For groups, a ready condition wins over the list of codes; like the collection
                // filter, it must start with AND.
                s += !c.prodCondicion.isEmpty()
                         ? QStringLiteral(" ") + c.prodCondicion
                         : QStringLiteral(" AND prd.Grupo IN (%1)").arg(c.prodCodigos);
                ley(QStringLiteral("RAMO/S: ") + c.prodTexto);
            } else {
                s += QStringLiteral(" AND rec.Ramo IN (%1)").arg(c.prodCodigos);
                ley(QStringLiteral("PRODUCTO/S: ") + c.prodTexto);
            }
        }
        if (!c.parteCodigos.isEmpty()) {
            // The prefix differs between the halves, p and q, because both add to the same
            // parameter list: two chosen parties give :p0, :p1 and then :q0, :q1, with the same
            // codes bound again.
            s += partido + Codigos(c.parteCodigos, prefijo, params) + QStringLiteral(")");
            ley(def.leyendaPartido + c.parteTextos);
        }
        return s;
    };

    QString sql = def.select +
                  QStringLiteral(" WHERE %1 >= :fd AND %1 <= :fh").arg(def.campoFecha) + def.fijo +
                  filtros(def.estado, def.partido, QStringLiteral("p"), true) + def.groupBy;
    // A definition with an empty select2 is a plain one-part query. Where it is set, its columns
    // must match those of the first select in number and order, since a UNION pairs them by
    // position and takes the names from the first.
    if (!def.select2.isEmpty()) {
        // The collectors' own rows; a row equal to a sub-agent's is kept.
        sql += QStringLiteral(" UNION ALL ") + def.select2 +
               QStringLiteral(" WHERE %1 >= :fd AND %1 <= :fh").arg(def.campoFecha2) + def.fijo2 +
               filtros(def.estado2, def.partido2, QStringLiteral("q"), false) + def.groupBy2;
    }
    // The ordering comes once, at the very end, because in a UNION it sorts the joined rows and
    // not one half.
    return sql + def.orderBy;
}

// ---- the definitions ----------------------------------------------------------------------

namespace {

// The outer join keeps receipts whose Ramo has no row in the product table. They count while no
// type or group filter is set; with one, prd's columns are NULL for them and the condition drops
// them.
const QString kDesde = QStringLiteral(" FROM Recibo rec LEFT OUTER JOIN Ramo prd ON "
                                      "prd.Codigo = rec.Ramo");
// An empty bonus counts 0 in the net premium.
const QString kNeta = QStringLiteral("SUM(rec.Prima + COALESCE(rec.Bonifica, 0)) AS PrimaNeta");

// The second text of each entry is a column name of the query, so renaming an alias in a select
// means changing it here too. The order is also that of ComboResumen, whose index is passed
// straight to SetResumenActual.
std::vector<ResumenCubo> ResumenesCia()
{
    return {{QStringLiteral("Total facturado"), QStringLiteral("Total")},
            {QStringLiteral("Prima Neta"), QStringLiteral("PrimaNeta")},
            {QStringLiteral("Comisión Mediador"), QStringLiteral("CM")},
            {QStringLiteral("Comisión Cedida"), QStringLiteral("CC")},
            {QStringLiteral("Resultado (Per/Gan)"), QStringLiteral("R")}};
}

// The same fields as ResumenesCia under the headings of the two-party windows.
std::vector<ResumenCubo> ResumenesSub()
{
    return {{QStringLiteral("Total"), QStringLiteral("Total")},
            {QStringLiteral("Prima Neta"), QStringLiteral("PrimaNeta")},
            {QStringLiteral("Comisión Mediador"), QStringLiteral("CM")},
            {QStringLiteral("Comisión cedida"), QStringLiteral("CC")},
            {QStringLiteral("Resultado (Pér/Gan)"), QStringLiteral("R")}};
}

// Insurers or providers by the receipts' effect or insurer-side situation date.
DefAnalisis Simple(const char *clase, const char *titulo, int ayuda, const char *fecha,
                   const char *tituloFecha, bool proveedor)
{
    // The one flag proveedor picks the party column, its table, the legend and every label
    // together, and fecha is used for the range, the grouping and the month dimension alike. The
    // three must agree, or the grid would show months outside the range asked for.
    DefAnalisis d;
    d.clase = QString::fromLatin1(clase);
    d.titulo = QString::fromUtf8(titulo);
    d.ayuda = ayuda;
    const QString f = QString::fromLatin1(fecha);
    const QString parte = proveedor ? QStringLiteral("Proveedor") : QStringLiteral("Compania");
    // CC joins the commissions given to sub-agent and collector, and R is what remains: with ComA
    // 100, ComS 30 and ComC 10, CM is 100, CC 40 and R 60.
    d.select = QStringLiteral("SELECT rec.%1, rec.%2, SUM(rec.Total) AS Total, %3, SUM(rec.ComA) "
                              "AS CM, SUM(rec.ComS + rec.ComC) AS CC, SUM(rec.ComA - rec.ComS - "
                              "rec.ComC) AS R")
                   .arg(f, parte, kNeta) +
               kDesde;
    d.campoFecha = QStringLiteral("rec.") + f;
    // Code 0 in Proveedor is left out, so receipts without a provider don't form a party of their
    // own. Insurers get no such condition.
    d.fijo = proveedor ? QStringLiteral(" AND rec.Proveedor <> 0") : QString();
    d.estado = QStringLiteral(" AND rec.SitA IN (");
    d.partido = QStringLiteral(" AND rec.%1 IN (").arg(parte);
    d.leyendaPartido = proveedor ? QStringLiteral("PROVEEDORES: ") : QStringLiteral("COMPAÑÍAS: ");
    d.groupBy = QStringLiteral(" GROUP BY rec.%1, rec.%2").arg(parte, f);
    d.orderBy = QStringLiteral(" ORDER BY rec.%1, rec.%2").arg(parte, f);
    // The same order as the select, because AbrirCubo adds each result row to m_filas by position.
    d.columnas = {f, parte, "Total", "PrimaNeta", "CM", "CC", "R"};
    d.campoNombre = proveedor ? QStringLiteral("Proveedor") : QStringLiteral("Compania");
    d.rotuloParte = proveedor ? QStringLiteral("Proveedores") : QStringLiteral("Compañías");
    d.tablaParte = proveedor ? QStringLiteral("Proveedo") : QStringLiteral("Compania");
    // The true marks the date as binned by month: the query still groups by day, and the pivot
    // sums the days of a month into one cell.
    d.dimensiones = {{QString::fromUtf8(tituloFecha), f, true},
                     {proveedor ? QStringLiteral("Proveedores") : QStringLiteral("Compañía"), parte,
                      false, d.tablaParte, d.campoNombre}};
    d.resumenes = ResumenesCia();
    return d;
}

// Sub-agents with their full amounts, collectors with their own commission.
DefAnalisis DosPartes(const char *clase, const char *titulo, int ayuda, bool situacion)
{
    // A receipt with both a sub-agent and a collector gives a row in each half. With Total 500,
    // ComA 100, ComS 30 and ComC 10, the first carries Total 500, CC 30 and R 70, the second only
    // CC 10 and R -10. Together they give R 60, and the 500 is counted once.
    DefAnalisis d;
    d.clase = QString::fromLatin1(clase);
    d.titulo = QString::fromUtf8(titulo);
    d.ayuda = ayuda;
    // By situation, each half has a date field of its own, FSitS or FSitC, so both are given the
    // common alias Fecha. By effect, both halves read the same field and the alias is simply its
    // name.
    const QString f = situacion ? QStringLiteral("FSitS") : QStringLiteral("Efecto");
    const QString f2 = situacion ? QStringLiteral("FSitC") : QStringLiteral("Efecto");
    const QString col = situacion ? QStringLiteral("Fecha") : QStringLiteral("Efecto");
    d.select = QStringLiteral("SELECT rec.%1 AS %2, rec.Subagente AS Sub, SUM(rec.Total) AS Total, "
                              "%3, SUM(rec.ComA) AS CM, SUM(rec.ComS) AS CC, SUM(rec.ComA - "
                              "rec.ComS) AS R")
                   .arg(f, col, kNeta) +
               kDesde;
    d.campoFecha = QStringLiteral("rec.") + f;
    d.estado = QStringLiteral(" AND rec.SitS IN (");
    d.partido = QStringLiteral(" AND rec.Subagente IN (");
    d.leyendaPartido = situacion ? QStringLiteral("SUBAGENTES Y COBRADORES: ")
                                 : QStringLiteral("SUB/AGENTES Y COBRADORES: ");
    d.groupBy = QStringLiteral(" GROUP BY rec.Subagente, rec.%1").arg(f);
    // The three zeros stand in the places of Total, PrimaNeta and CM. They keep the columns
    // aligned with the first half and the receipt's amounts from being added a second time.
    d.select2 = QStringLiteral("SELECT rec.%1 AS %2, rec.Cobrador AS Sub, 0, 0, 0, SUM(rec.ComC) "
                               "AS CC, SUM(-rec.ComC) AS R")
                    .arg(f2, col) +
                kDesde;
    d.campoFecha2 = QStringLiteral("rec.") + f2;
    // Receipts without a collector are left out of this half only; the first half has no fixed
    // condition and keeps receipts whose Subagente is 0.
    d.fijo2 = QStringLiteral(" AND rec.Cobrador <> 0");
    d.estado2 = QStringLiteral(" AND rec.SitC IN (");
    d.partido2 = QStringLiteral(" AND rec.Cobrador IN (");
    d.groupBy2 = QStringLiteral(" GROUP BY rec.Cobrador, rec.%1").arg(f2);
    // Positions instead of names: column 2 is the party and column 1 the date, whichever alias the
    // date has. The fields behind them differ between the halves, so a rec. name would not fit the
    // joined result.
    d.orderBy = QStringLiteral(" ORDER BY 2, 1");
    d.columnas = {col, "Sub", "Total", "PrimaNeta", "CM", "CC", "R"};
    d.campoNombre = QStringLiteral("Subagente");
    d.rotuloParte = situacion ? QStringLiteral("Subagentes y cobradores")
                              : QStringLiteral("Sub/agentes y cobradores");
    d.tablaParte = QStringLiteral("Subagent");
    // Both halves deliver their party as Sub and take its name from the same table, so a code that
    // is sub-agent in some receipts and collector in others is summed under one heading.
    d.dimensiones = {
        {situacion ? QStringLiteral("Fecha") : QStringLiteral("Fecha facturación"), col, true},
        {QStringLiteral("Sub/agente o cobrador"), QStringLiteral("Sub"), false, d.tablaParte,
         d.campoNombre}};
    d.resumenes = ResumenesSub();
    return d;
}

} // namespace

// The definition is built on the first call and kept until the program ends, so the reference
// returned stays valid for any window that holds it. The other six functions work the same way.
const DefAnalisis &DefAnaCiaFacGloSimple()
{
    static const DefAnalisis d =
        Simple("TFormAnaCiaFacGloSimple", "Análisis compañías facturación recibos global simple",
               60100, "Efecto", "Fecha facturación", false);
    return d;
}

const DefAnalisis &DefAnaSubFacGloSimple()
{
    static const DefAnalisis d = DosPartes(
        "TFormAnaSubFacGloSimple",
        "Análisis sub/agentes y cobradores facturación recibos global simple", 60110, false);
    return d;
}

const DefAnalisis &DefAnaProFacGloSimple()
{
    // Simple has no parameter for the cell limit, so the definition is completed in a lambda
    // before it becomes const. It is the only one here that sets maxCeldas.
    static const DefAnalisis d = [] {
        DefAnalisis d = Simple("TFormAnaProFacGloSimple",
                               "Análisis proveedores facturación recibos global simple", 60120,
                               "Efecto", "Fecha facturación", true);
        d.maxCeldas = 500;
        return d;
    }();
    return d;
}

const DefAnalisis &DefAnaCiaSitGloSimple()
{
    static const DefAnalisis d =
        Simple("TFormAnaCiaSitGloSimple", "Análisis compañías situación recibos global simple",
               60140, "FSitA", "Fecha situación", false);
    return d;
}

const DefAnalisis &DefAnaAgeSitGloSimple()
{
    static const DefAnalisis d =
        DosPartes("TFormAnaAgeSitGloSimple",
                  "Análisis sub/agentes y cobradores situación recibos global simple", 60160, true);
    return d;
}

const DefAnalisis &DefAnaProSitGloSimple()
{
    static const DefAnalisis d =
        Simple("TFormAnaProSitGloSimple", "Análisis proveedores situación recibos global simple",
               60170, "FSitA", "Fecha situación", true);
    return d;
}

const DefAnalisis &DefAnaCiaFacCobrador()
{
    static const DefAnalisis d = [] {
        DefAnalisis d;
        d.clase = QStringLiteral("TFormAnaCiaFacCobrador");
        d.titulo = QStringLiteral("Análisis compañías facturación recibos cobradores");
        d.ayuda = 60130;
        // This flag changes more than the query: the window shows a from-to period instead of a
        // year, has no state frame, and uses another report class in Informes.
        d.cobrador = true;
        d.select = QStringLiteral("SELECT rec.Cobrador, rec.Compania, rec.SitA, COUNT(rec.Codigo) "
                                  "AS Contador, SUM(rec.Total) AS Total") +
                   kDesde;
        d.campoFecha = QStringLiteral("rec.Efecto");
        // Stands in for the state filter, which ConsultaAnalisis skips for this window; estado is
        // therefore not set.
        d.fijo = QStringLiteral(" AND rec.SitA IN ('P', 'C', 'A')");
        d.partido = QStringLiteral(" AND rec.Compania IN (");
        d.leyendaPartido = QStringLiteral("COMPAÑÍAS: ");
        d.groupBy = QStringLiteral(" GROUP BY rec.Cobrador, rec.Compania, rec.SitA");
        d.orderBy = QStringLiteral(" ORDER BY rec.Cobrador, rec.Compania, rec.SitA");
        d.columnas = {"Cobrador", "Compania", "SitA", "Contador", "Total"};
        d.campoNombre = QStringLiteral("Compania");
        d.rotuloParte = QStringLiteral("Compañías");
        d.tablaParte = QStringLiteral("Compania");
        // Three dimensions and no date among them, so nothing is binned by month. Cobrador gives a
        // text for code 0, and SitA names no table, so PonNombres leaves its values as they come.
        d.dimensiones = {{QStringLiteral("Cobrador"), QStringLiteral("Cobrador"), false,
                          QStringLiteral("Subagent"), QStringLiteral("Subagente"),
                          QStringLiteral("Cobro banco o cia")},
                         {QStringLiteral("Compañía"), QStringLiteral("Compania"), false,
                          QStringLiteral("Compania"), QStringLiteral("Compania")},
                         {QStringLiteral("SitA"), QStringLiteral("SitA"), false}};
        d.resumenes = {{QStringLiteral("Contador"), QStringLiteral("Contador")},
                       {QStringLiteral("Total facturado"), QStringLiteral("Total")}};
        return d;
    }();
    return d;
}

// ---- the window ---------------------------------------------------------------------------

TFormAnalisis::TFormAnalisis(const DefAnalisis &def, QWidget *parent) : QWidget(parent), m_def(def)
{
    // The name drops the leading T of the class text, so "TFormAnaCiaFacCobrador" becomes
    // "FormAnaCiaFacCobrador".
    setObjectName(def.clase.mid(1));
    setWindowTitle(def.titulo);
    m_filas = std::make_unique<report::MemoryRowSource>(def.columnas);

    PageControl = new QTabWidget(this);
    auto *uno = new QWidget;
    auto *l1 = new QGridLayout(uno);
    auto *fechas = new QHBoxLayout;
    // Only one of the two sets of date fields is created. Code that reads them must test
    // m_def.cobrador first, as Limpiar and Condiciones do.
    if (def.cobrador) {
        MaskEditPerD = new QLineEdit(uno);
        MaskEditPerH = new QLineEdit(uno);
        for (QLineEdit *e : {MaskEditPerD, MaskEditPerH}) {
            e->setInputMask(QStringLiteral("99/99/0000;_"));
            ui::fitToMask(e);
        }
        fechas->addWidget(new QLabel(QStringLiteral("Período"), uno));
        fechas->addWidget(new QLabel(QStringLiteral("Desde"), uno));
        fechas->addWidget(MaskEditPerD);
        fechas->addWidget(new QLabel(QStringLiteral("Hasta"), uno));
        fechas->addWidget(MaskEditPerH);
    } else {
        MaskEditEje = new QLineEdit(uno);
        MaskEditEje->setInputMask(QStringLiteral("0000;_"));
        ui::fitToMask(MaskEditEje);
        fechas->addWidget(new QLabel(QStringLiteral("Ejercicio"), uno));
        fechas->addWidget(MaskEditEje);
        // The label is derived from the query itself: a select that reads FSitA or FSitS is dated
        // by situation, the rest by effect.
        fechas->addWidget(new QLabel(def.select.contains(QLatin1String("FSit"))
                                         ? QStringLiteral("Fechas de situación")
                                         : QStringLiteral("Fechas de efecto"),
                                     uno));
    }
    fechas->addStretch();
    l1->addLayout(fechas, 0, 0, 1, 2);
    FrameFilHorTipRecibo = new TFrameFilHorTipRecibo(uno);
    l1->addWidget(FrameFilHorTipRecibo, 1, 0);
    // For a collector window this frame is never created, so each later use tests the pointer.
    if (!def.cobrador) {
        FrameFilHorEstRecibo = new TFrameFilHorEstRecibo(uno);
        l1->addWidget(FrameFilHorEstRecibo, 2, 0);
    }
    FrameFilHorForCobro = new TFrameFilHorForCobro(uno);
    l1->addWidget(FrameFilHorForCobro, 3, 0);
    FrameMultiSelTipRamProducto = new TFrameMultiSelTipRamProducto(uno);
    l1->addWidget(FrameMultiSelTipRamProducto, 1, 1, 3, 1);
    FrameParte = new TFrameFilHorMulBD(uno);
    FrameParte->Configura(QStringLiteral("Codigo"), def.campoNombre, def.tablaParte,
                          def.rotuloParte);
    l1->addWidget(FrameParte, 4, 1);
    auto *cnd = new QGroupBox(QStringLiteral("Condiciones fijadas"), uno);
    auto *lc = new QVBoxLayout(cnd);
    MemoLey = new QPlainTextEdit(cnd);
    MemoLey->setReadOnly(true);
    lc->addWidget(MemoLey);
    l1->addWidget(cnd, 4, 0);
    auto *info = new QGroupBox(QStringLiteral("Información"), uno);
    auto *li = new QVBoxLayout(info);
    LabelUsu = new QLabel(QStringLiteral("Usuario:"), info);
    LabelFec = new QLabel(QStringLiteral("Fecha/Hora:"), info);
    li->addWidget(LabelUsu);
    li->addWidget(LabelFec);
    l1->addWidget(info, 5, 0, 1, 2);
    l1->setRowStretch(4, 1);
    l1->setColumnStretch(0, 1);
    l1->setColumnStretch(1, 1);
    PageControl->addTab(uno, QStringLiteral("&1 Condiciones"));

    // The cube must be defined before the pivot bar is built further down, because the axis combos
    // take their starting position from it.
    DCMas = new TCuboAnalisis(this);
    DCMas->Define(def.dimensiones, def.resumenes, def.maxCeldas);
    DGMas = new QTableView;
    DGMas->setModel(DCMas);
    DGMas->horizontalHeader()->setDefaultSectionSize(100);
    DGMas->verticalHeader()->setDefaultSectionSize(20);
    DGMas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PageControl->addTab(DGMas, QStringLiteral("&2 Cuadrante"));
    DGFMas = new QChartView;
    DGFMas->setRenderHint(QPainter::Antialiasing);
    PageControl->addTab(DGFMas, QStringLiteral("&3 Gráfico"));

    // The pivot bar: the summary shown, where each dimension lies, rows and columns swapped.
    DPMas = new QWidget(this);
    auto *lp = new QHBoxLayout(DPMas);
    lp->setContentsMargins(0, 0, 0, 0);
    lp->addWidget(new QLabel(QStringLiteral("Resumen"), DPMas));
    ComboResumen = new QComboBox(DPMas);
    for (const auto &r : def.resumenes)
        ComboResumen->addItem(r.titulo);
    lp->addWidget(ComboResumen);
    for (size_t i = 0; i < def.dimensiones.size(); ++i) {
        lp->addSpacing(10);
        lp->addWidget(new QLabel(def.dimensiones[i].titulo, DPMas));
        auto *c = new QComboBox(DPMas);
        // The order of these entries must follow EjeCubo, Filas 0, Columnas 1, Inactiva 2, since
        // index and enum are cast into each other in both directions.
        c->addItems(
            {QStringLiteral("Filas"), QStringLiteral("Columnas"), QStringLiteral("Inactiva")});
        // Set before the connection, so showing the starting axis does not count as a change by
        // the user.
        c->setCurrentIndex(int(DCMas->Eje(int(i))));
        connect(c, &QComboBox::currentIndexChanged, this, [this, i](int e) {
            DCMas->SetEje(int(i), EjeCubo(e));
            dibujaGrafico();
        });
        CombosEje.push_back(c);
        lp->addWidget(c);
    }
    auto *giro = new QPushButton(QStringLiteral("Intercambiar filas y columnas"), DPMas);
    lp->addSpacing(10);
    lp->addWidget(giro);
    lp->addStretch();
    connect(ComboResumen, &QComboBox::currentIndexChanged, this, [this](int i) {
        DCMas->SetResumenActual(i);
        dibujaGrafico();
    });
    // The cube changes first and the combos are then brought into line by muestraPivote, which
    // keeps them from sending the change back.
    connect(giro, &QPushButton::clicked, this, [this] {
        DCMas->Intercambia();
        muestraPivote();
        dibujaGrafico();
    });
    DPMas->hide();

    BitBtnNue = new QPushButton(QStringLiteral("&Nuevo"), this);
    BitBtnNue->setToolTip(
        QStringLiteral("Limpia condiciones actuales para fijar nuevas condicones"));
    BitBtnAna = new QPushButton(QStringLiteral("Anali&zar"), this);
    BitBtnAna->setToolTip(QStringLiteral("Procesar análisis con las condiciones fijadas"));
    BitBtnEnv = new QPushButton(QStringLiteral("En&viar"), this);
    BitBtnEnv->setToolTip(QStringLiteral("Abrir cuadro de diálogo para enviar informe a un "
                                         "dispositivo (Impresora, fax, correo electrónico, ...)"));
    BitBtnEnv->setEnabled(false);
    BitBtnAyu = new QPushButton(QStringLiteral("F1 A&yuda"), this);
    BitBtnAyu->setToolTip(QStringLiteral("Ayuda"));
    BitBtnCer = new QPushButton(QStringLiteral("&Cerrar"), this);
    BitBtnCer->setToolTip(QStringLiteral("Cierra ventana"));
    auto *botones = new QHBoxLayout;
    for (QPushButton *b : {BitBtnNue, BitBtnAna, BitBtnEnv})
        botones->addWidget(b);
    botones->addStretch();
    botones->addWidget(BitBtnAyu);
    botones->addWidget(BitBtnCer);

    auto *todo = new QVBoxLayout(this);
    todo->addLayout(botones);
    todo->addWidget(PageControl, 1);
    todo->addWidget(DPMas);

    connect(BitBtnNue, &QPushButton::clicked, this, [this] { Limpiar(); });
    connect(BitBtnAna, &QPushButton::clicked, this, [this] { BitBtnAnaClick(); });
    connect(BitBtnEnv, &QPushButton::clicked, this, [this] { BitBtnEnvClick(); });
    connect(BitBtnAyu, &QPushButton::clicked, this,
            [this] { AbreAyuda(this, QString::number(m_def.ayuda)); });
    connect(BitBtnCer, &QPushButton::clicked, this, [this] { close(); });
    // Only the first tab matters here: going back to the conditions discards the analysis, while
    // moving between grid and chart keeps it.
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 0)
            TabSheetUnoShow();
    });
    // Must stay last, as it reaches the filter frames, the cube, the buttons and the pivot bar,
    // all of which have to exist by then.
    Limpiar();
}

TFormAnalisis::~TFormAnalisis() = default;

// The pivot bar is hidden until there is an analysis, and a layout ignores hidden widgets. Its
// width plus the margins is added here by hand, so the window is wide enough before the bar
// appears; the height is left to the layout.
QSize TFormAnalisis::sizeHint() const
{
    const QMargins m = layout()->contentsMargins();
    return QWidget::sizeHint().expandedTo(
        QSize(DPMas->sizeHint().width() + m.left() + m.right(), 0));
}

QSize TFormAnalisis::minimumSizeHint() const
{
    const QMargins m = layout()->contentsMargins();
    return QWidget::minimumSizeHint().expandedTo(
        QSize(DPMas->minimumSizeHint().width() + m.left() + m.right(), 0));
}

// Puts back the default conditions: the year up to today for a collector window, the current year
// for the others, and the filter frames cleared.
void TFormAnalisis::Limpiar()
{
    if (m_def.cobrador) {
        const QDate hoy = QDate::currentDate();
        MaskEditPerD->setText(hoy.addYears(-1).toString(QStringLiteral("dd/MM/yyyy")));
        MaskEditPerH->setText(hoy.toString(QStringLiteral("dd/MM/yyyy")));
    } else
        MaskEditEje->setText(QString::number(QDate::currentDate().year()));
    FrameFilHorTipRecibo->Limpia();
    if (FrameFilHorEstRecibo)
        FrameFilHorEstRecibo->Limpia();
    FrameFilHorForCobro->Limpia();
    FrameMultiSelTipRamProducto->Limpia();
    FrameParte->Limpia();
    // Changing the tab emits currentChanged, which runs TabSheetUnoShow. If the first tab is
    // already showing there is no signal, so it is called directly; either way it runs once.
    if (PageControl->currentIndex() != 0)
        PageControl->setCurrentIndex(0);
    else
        TabSheetUnoShow();
}

// Conditions and results must not disagree, so showing the conditions empties rows and cube and
// disables sending. With m_abierto false, the next Analizar reads the conditions afresh.
void TFormAnalisis::TabSheetUnoShow()
{
    m_abierto = false;
    m_filas->clear();
    DCMas->Vacia();
    BitBtnAna->setText(QStringLiteral("Anali&zar"));
    BitBtnAna->setToolTip(QStringLiteral("Procesar análisis con las condiciones fijadas"));
    BitBtnEnv->setEnabled(false);
    DPMas->hide();
}

// Copies the state of the widgets into a plain value, so ConsultaAnalisis needs no window. The
// date texts are passed as typed and are checked there; those of the other kind of window stay
// empty, as do the state fields when that frame doesn't exist.
CondicionesAnalisis TFormAnalisis::Condiciones() const
{
    CondicionesAnalisis c;
    if (m_def.cobrador) {
        c.desde = MaskEditPerD->text();
        c.hasta = MaskEditPerH->text();
    } else
        c.ejercicio = MaskEditEje->text();
    c.tipRecValores = FrameFilHorTipRecibo->Valores;
    c.tipRecTexto = FrameFilHorTipRecibo->Texto;
    if (FrameFilHorEstRecibo) {
        c.estValores = FrameFilHorEstRecibo->Valores;
        c.estTexto = FrameFilHorEstRecibo->Texto;
    }
    c.forCobroValores = FrameFilHorForCobro->Valores;
    c.forCobroTexto = FrameFilHorForCobro->Texto;
    c.prodModo = FrameMultiSelTipRamProducto->ComboBoxCmp->currentIndex();
    c.prodCodigos = FrameMultiSelTipRamProducto->Codigos;
    c.prodCondicion = FrameMultiSelTipRamProducto->CondicionGrupo;
    c.prodTexto = FrameMultiSelTipRamProducto->Textos;
    c.parteCodigos = FrameParte->Codigos;
    c.parteTextos = FrameParte->Textos;
    return c;
}

void TFormAnalisis::BitBtnAnaClick()
{
    try {
        // While an analysis is open the button reads Actualizar and runs the stored Sql and
        // Parametros again, for the same conditions on current data. Otherwise the statement is
        // built first; if that throws, the legend stays empty and AbrirCubo isn't reached.
        if (!m_abierto) {
            MemoLey->clear();
            QStringList leyenda;
            Sql = ConsultaAnalisis(m_def, Condiciones(), &Parametros, &leyenda);
            MemoLey->setPlainText(leyenda.join(QLatin1Char('\n')));
        }
        // Errors from the statement, the query and the pivot all end in the handler below, so no
        // exception leaves the slot for Qt's event loop.
        AbrirCubo();
    } catch (...) {
        TrataExcepcion(std::current_exception(), this);
    }
}

void TFormAnalisis::AbrirCubo()
{
    ui::HourglassGuard reloj;
    m_filas->clear();
    DCMas->Vacia();
    // Cleared before the query, so if a refresh fails the next click builds the statement again
    // from the conditions.
    m_abierto = false;
    try {
        // One result feeds both targets: m_filas keeps the plain rows for the reports and the cube
        // sums them for grid and chart. The names come after Carga, because PonNombres asks the
        // cube which codes it holds.
        const db::ResultSet rs = DApp->Base().select(Sql, Parametros);
        for (const auto &f : rs.rows)
            m_filas->addRow(QVariantList(f.begin(), f.end()));
        DCMas->Carga(rs);
        PonNombres();
    } catch (...) {
        // A failure at any step, a cube refused for its size included, empties both targets. Rows
        // without their pivot, or codes without their names, are never left half loaded; the error
        // then goes on to BitBtnAnaClick.
        m_filas->clear();
        DCMas->Vacia();
        dibujaGrafico();
        throw;
    }
    Analisis = QDateTime::currentDateTime();
    LabelUsu->setText(QStringLiteral("Usuario: ") + NombreUsuario);
    LabelFec->setText(QStringLiteral("Fecha/Hora: ") +
                      Analisis.toString(QStringLiteral("dd/MM/yyyy - HH:mm")));
    // An inactive cube after a load without errors is no failure: the function returns normally,
    // with m_abierto still false and the pivot bar not shown.
    if (!DCMas->Activo()) {
        // The chart holds nothing its grid does not: none of the analysis before.
        m_filas->clear();
        dibujaGrafico();
        return;
    }
    m_abierto = true;
    BitBtnAna->setToolTip(QStringLiteral(
        "Procesar análisis con las condiciones fijadas, para actualizar información"));
    BitBtnAna->setText(QStringLiteral("Actuali&zar"));
    BitBtnEnv->setEnabled(true);
    DPMas->show();
    // The cube is set directly as well as through the combo, because a combo already at 0 sends no
    // signal.
    DCMas->SetResumenActual(0);
    ComboResumen->setCurrentIndex(0);
    muestraPivote();
    dibujaGrafico();
    // Only a start from the conditions moves to the grid; a refresh leaves the user on the grid or
    // the chart.
    if (PageControl->currentIndex() == 0) {
        PageControl->blockSignals(true);
        PageControl->setCurrentIndex(1);
        PageControl->blockSignals(false);
    }
}

void TFormAnalisis::PonNombres()
{
    db::Database &base = DApp->Base();
    for (size_t i = 0; i < m_def.dimensiones.size(); ++i) {
        const DimensionCubo &d = m_def.dimensiones[i];
        const QList<qint64> codigos = DCMas->Codigos(int(i));
        // Dimensions without a name table, such as dates and SitA, keep their own values, and an
        // empty code list would need no query.
        if (d.tabla.isEmpty() || codigos.isEmpty())
            continue;
        // Table and field come from the window's definition, never from input.
        db::Params p;
        // One query per dimension fetches just the names of codes present in the cube. keyIn
        // writes the condition and fills p with the values it refers to, so the two go together
        // into the select.
        const QString donde = db::keyIn(base.dialect(), QStringLiteral("Codigo"),
                                        QVector<qint64>(codigos.begin(), codigos.end()),
                                        QStringLiteral(":codigos"), p);
        const db::ResultSet rs = base.select(
            QStringLiteral("SELECT Codigo, %1 FROM %2 WHERE %3").arg(d.campoNombre, d.tabla, donde),
            p);
        QHash<qint64, QString> nombres;
        for (const auto &f : rs.rows)
            nombres.insert(f.value(0).toLongLong(), f.value(1).toString());
        DCMas->PonNombres(int(i), nombres);
    }
}

void TFormAnalisis::muestraPivote()
{
    // Signals are blocked because each combo's handler calls SetEje. After a swap, the first combo
    // would otherwise change the cube again while the others still show their old axis.
    for (size_t i = 0; i < CombosEje.size(); ++i) {
        CombosEje[i]->blockSignals(true);
        CombosEje[i]->setCurrentIndex(int(DCMas->Eje(int(i))));
        CombosEje[i]->blockSignals(false);
    }
    DGMas->resizeColumnsToContents();
}

// The chart is rebuilt from nothing on every change instead of being updated. With an inactive
// cube the new chart stays empty, which is how an earlier drawing is wiped.
void TFormAnalisis::dibujaGrafico()
{
    auto *chart = new QChart;
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->legend()->setVisible(true);
    chart->legend()->setAlignment(Qt::AlignRight);
    if (DCMas->Activo()) {
        // One line per row of the grid over its columns, the totals left out.
        const QStringList filas = DCMas->TitulosFilas();
        QStringList columnas = DCMas->TitulosColumnas();
        columnas.removeLast();
        auto *ejeX = new QBarCategoryAxis;
        ejeX->append(columnas);
        auto *ejeY = new QValueAxis;
        ejeY->setLabelFormat(QStringLiteral("%.0f"));
        chart->addAxis(ejeX, Qt::AlignBottom);
        chart->addAxis(ejeY, Qt::AlignLeft);
        double minimo = 0, maximo = 0;
        // Stops one short, as the last heading is the totals row. Its line would stretch the scale
        // and flatten the others.
        for (int f = 0; f < filas.size() - 1; ++f) {
            auto *s = new QLineSeries;
            s->setName(filas[f]);
            // Each figure as a point of its own: a line of one month has no segment to draw.
            s->setPointsVisible(true);
            s->setMarkerSize(9);
            for (int c = 0; c < columnas.size(); ++c) {
                const double v = DCMas->Valor(f, c);
                // The column's index is the x value, which matches the position of that category
                // on the axis, so the headings in ejeX must be in the order of the grid's columns.
                s->append(c, v);
                minimo = std::min(minimo, v);
                maximo = std::max(maximo, v);
            }
            chart->addSeries(s);
            // The series has to belong to the chart before axes can be attached to it, and the
            // axes were added above for the same reason.
            s->attachAxis(ejeX);
            s->attachAxis(ejeY);
        }
        // Both limits start at 0, so zero is always in view. A maximum of 1000 gives 1050 as the
        // top, for some air above the line; if every figure is 0 the range becomes 0 to 1, since
        // an empty range can't be drawn. Negative results lower the bottom.
        ejeY->setRange(minimo, maximo > minimo ? maximo * 1.05 : minimo + 1);
        ejeY->applyNiceNumbers();
    }
    // setChart hands the old chart back to the caller, so it is deleted here, and only once the
    // view no longer uses it.
    QChart *anterior = DGFMas->chart();
    DGFMas->setChart(chart);
    delete anterior;
}

// Paints the live chart view into an image. The view is resized for a moment so that the chart
// lays itself out in the proportions asked for, instead of a stretched copy of the screen; size
// and background are put back before returning.
QImage TFormAnalisis::ImagenGrafico(const QSize &tamano)
{
    QChart *chart = DGFMas->chart();
    const QBrush fondo = chart->backgroundBrush();
    // The chart goes to paper on white; the window keeps its own colour.
    chart->setBackgroundBrush(Qt::white);
    QImage img(tamano, QImage::Format_ARGB32);
    img.fill(Qt::white);
    {
        const QSize antes = DGFMas->size();
        DGFMas->resize(tamano);
        // The inner block ends the painter's life before the image is returned, as an image should
        // not be handed on while it is being painted.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        DGFMas->render(&p);
        DGFMas->resize(antes);
    }
    chart->setBackgroundBrush(fondo);
    return img;
}

// Gives the two reports of this window, the table first and the chart second. Names come from a
// table because they don't follow from the class: TFormAnaAgeSitGloSimple goes with
// TQRAnaSubSitGloSimple. A new definition needs an entry in both maps, as at() throws for a
// missing key.
QList<report::ReportClass> TFormAnalisis::Informes()
{
    static const std::map<QString, std::pair<QString, QString>> graficos = {
        {"TFormAnaCiaFacGloSimple", {"TQRAnaCiaFacGloSimple", "TQRAnaCiaFacGloSimGrafico"}},
        {"TFormAnaSubFacGloSimple", {"TQRAnaSubFacGloSimple", "TQRAnaSubFacGloSimGrafico"}},
        {"TFormAnaProFacGloSimple", {"TQRAnaProFacGloSimple", "TQRAnaProFacGloSimGrafico"}},
        {"TFormAnaCiaSitGloSimple", {"TQRAnaCiaSitGloSimple", "TQRAnaCiaSitGloSimGrafico"}},
        {"TFormAnaAgeSitGloSimple", {"TQRAnaSubSitGloSimple", "TQRAnaSubSitGloSimGrafico"}},
        {"TFormAnaProSitGloSimple", {"TQRAnaProSitGloSimple", "TQRAnaProSitGloSimGrafico"}},
        {"TFormAnaCiaFacCobrador", {"TQRAnaCiaFacCobrador", "TQRAnaCiaFacCobGrafico"}},
    };
    static const std::map<QString, QString> titulos = {
        {"TQRAnaCiaFacGloSimGrafico", "Gráfico facturación compañías"},
        {"TQRAnaSubFacGloSimGrafico", "Análisis facturación sub/agentes y cobradores"},
        {"TQRAnaProFacGloSimGrafico", "Análisis facturación proveedores"},
        {"TQRAnaCiaSitGloSimGrafico", "Gráfico situación compañías"},
        {"TQRAnaSubSitGloSimGrafico", "Análisis situación sub/agentes y cobradores"},
        {"TQRAnaProSitGloSimGrafico", "Análisis situación proveedores"},
        {"TQRAnaCiaFacCobGrafico", "Gráfico análisis facturación compañías / cobradores"},
    };
    const QString &mensual = graficos.at(m_def.clase).first;
    const QString &grafico = graficos.at(m_def.clase).second;
    QList<report::ReportClass> l;
    if (!m_def.cobrador) {
        // The definition is captured by copy, so the factory doesn't depend on this local
        // reference when it is called later.
        const DefInformeMensual &d = InformeMensual(mensual);
        l << report::ReportClass{mensual, [d] { return std::make_unique<TQRAnaMensual>(d); }};
    } else {
        // Room for every insurer of the rows, nine a row.
        const int filas = FilasCiasCobrador(*m_filas);
        l << report::ReportClass{mensual,
                                 [filas] { return std::make_unique<TQRAnaCiaFacCobrador>(filas); }};
    }
    const QString titulo = titulos.at(grafico);
    const QString descripcion =
        m_def.cobrador ? QStringLiteral("Gráfico") : QStringLiteral("Gráfico global simple");
    // The report may ask for its picture after the window has gone. The QPointer is then null and
    // the report gets an empty image instead of reaching a deleted window.
    QPointer<TFormAnalisis> yo(this);
    l << report::ReportClass{grafico, [grafico, titulo, descripcion, yo] {
                                 return std::make_unique<TQRAnaGrafico>(
                                     grafico, titulo, descripcion,
                                     [yo] { return yo ? yo->ImagenGrafico() : QImage(); });
                             }};
    return l;
}

void TFormAnalisis::BitBtnEnvClick()
{
    // The legend is read back from the read-only memo, which holds the lines of the last statement
    // built.
    const QStringList lineas = MemoLey->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Sends the plain query rows, not the pivot as arranged on screen; the window keeps ownership
    // of them. The time passed is that of the analysis, not of sending.
    EnviarInforme(m_filas.get(), NombreUsuario, LeyendaDelimitada(lineas), Analisis, Analisis,
                  QString(), Informes(), nullptr);
}

// ---- the seven windows, each single ---------------------------------------------------------

namespace {

template <const DefAnalisis &(*Def)()> void Abre(TAnfitrion &f)
{
    // A static inside a template exists once per definition, so each of the seven windows has its
    // own pointer and they can be open side by side. QPointer turns null by itself when its window
    // is deleted.
    static QPointer<TFormAnalisis> global;
    f.AbreUnica(global, [] { return new TFormAnalisis(Def()); });
}

// These objects are constructed at program start, but they receive only a function, so no
// definition or window is built until an action is run.
const RegistroAccion r1("ActionAnaCiaFacGloSimple", Abre<DefAnaCiaFacGloSimple>);
const RegistroAccion r2("ActionAnaAgeFacGloSimple", Abre<DefAnaSubFacGloSimple>);
const RegistroAccion r3("ActionAnaProFacGloSimple", Abre<DefAnaProFacGloSimple>);
const RegistroAccion r4("ActionAnaCiaSitGloSimple", Abre<DefAnaCiaSitGloSimple>);
const RegistroAccion r5("ActionAnaAgeSitGloSimple", Abre<DefAnaAgeSitGloSimple>);
const RegistroAccion r6("ActionAnaProSitGloSImple", Abre<DefAnaProSitGloSimple>);
const RegistroAccion r7("ActionAnaCiaFacCobrador", Abre<DefAnaCiaFacCobrador>);

} // namespace
