/*
 * Runs four official register books (collaborators, policies with supplements, collected premiums,
 * claims) through one window and one report class. A DefLibro holds what sets a book apart: its
 * query, columns, texts and open action. Analizar checks the dates, runs the query and keeps the
 * result set; Ordena picks the sort column and has carga rebuild both the grid and the row source
 * from that result. Abrir and Enviar work on that row source, so it must hold the same rows in the
 * same order as the grid. The actions registered at the end each open a new window for their book.
 */
#include "FormVenLibReg.h"

#include "FormAnalisis.h"
#include "claims/FormSiniestro.h"
#include "core/Acciones.h"
#include "core/Anfitrion.h"
#include "core/Ayuda.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Permisos.h"
#include "core/Piezas.h"
#include "core/TrataExcepcion.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HourglassGuard.h"
#include "policies/FormPoliza.h"
#include "receipts/FormRecibo.h"
#include "reference/FormColaborador.h"
#include "reference/QRCia.h"
#include "ui/EnviarInforme.h"
#include "ui/FrameBotInforme.h"
#include "ui/FrameFilHorCombos.h"
#include "ui/FrameFilHorFecha.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <numeric>

namespace {

// The policies' joins of the policy book: sub-agent, policyholder and product must exist;
// town, province and line may be missing. Only policies in force or cancelled, own business.
const QString kPolizaLibro = QStringLiteral(
    " INNER JOIN Poliza pol ON pol.Codigo = %1 INNER JOIN Subagent sub ON sub.Codigo = "
    "pol.SubAgente INNER JOIN Cliente cli ON cli.Codigo = pol.Tomador INNER JOIN Ramo ram ON "
    "ram.Codigo = pol.Ramo LEFT OUTER JOIN Grupo gru ON gru.Codigo = ram.Grupo LEFT OUTER JOIN "
    "Poblacio pob ON pob.Codigo = cli.Poblacion LEFT OUTER JOIN Provinci prv ON prv.Codigo = "
    "cli.Provincia WHERE pol.Sit IN ('V', 'A') AND COALESCE(pol.Proveedor, 0) < 1 ");
// The placeholder is the date column shown as Efecto: pa.Fecha for the yearly policy rows and
// ape.Efecto for the supplements. Both halves of the union take this same list, which keeps their
// columns in step by position. Via, Direccion, Postal, NomPoblacion and NomProvincia are not grid
// columns; the printed policyholder cell needs them.
const QString kColumnasPoliza = QStringLiteral(
    "sub.Tipo AS Colaborador, gru.Grupo AS RamoGrupo, pol.Poliza, %1 AS Efecto, cli.Cliente AS "
    "NomTomador, cli.Via, cli.Direccion, cli.Postal, pob.Poblacion AS NomPoblacion, "
    "prv.Provincia AS NomProvincia");
// Aliases that no table uses for another type (a union's columns are typed by their names),
// and the names the grid and the report know them by.
const std::pair<const char *, const char *> kAlias[] = {{"RamoGrupo", "Ramo"},
                                                        {"NomTomador", "Tomador"},
                                                        {"NomPoblacion", "Poblacion"},
                                                        {"NomProvincia", "Provincia"},
                                                        {"CapitalTotal", "Capital"}};

// Accepts a real date or a text that starts with an ISO date. Only the first ten characters count,
// so "2024-03-15 10:20:00" gives 15 March 2024. Other text gives an invalid date, which the caller
// has to test.
QDate Fecha(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

// Turns a value into grid text, choosing the format by field name first and by the value's look
// second. Sorting never uses this text: carga compares the raw values, so 9 sorts before 10 and
// dates sort by time.
QString TextoCelda(const QVariant &v, const QString &campo)
{
    if (!v.isValid() || v.isNull())
        return QString();
    // These names are the ones left after carga has renamed the aliases, so CapitalTotal arrives
    // here as Capital. A value of 12345.6 is shown as 12.345,60.
    if (campo == QLatin1String("Total") || campo == QLatin1String("Prima") ||
        campo == QLatin1String("Capital"))
        return QLocale(QLocale::Spanish, QLocale::Spain).toString(v.toDouble(), 'f', 2);
    // A text passes as a date only if it parses, has exactly ten characters and has two hyphens:
    // "2024-03-15" becomes 15/03/2024. Without the length test, a longer text that merely begins
    // with a date would lose its remainder.
    const QDate d = Fecha(v);
    if (d.isValid() && (v.typeId() == QMetaType::QDate || v.toString().size() == 10) &&
        v.toString().count(QLatin1Char('-')) == 2)
        return d.toString(QStringLiteral("dd/MM/yyyy"));
    return v.toString();
}

// Maps the sub-agent's type to the policy book's own/external column. A missing type arrives as an
// empty string and counts as own business; E and C count as external; another letter leaves the
// cell blank.
QString PropiaExterna(const QString &colaborador)
{
    if (colaborador.isEmpty())
        return QStringLiteral("Propia");
    return colaborador == QLatin1String("E") || colaborador == QLatin1String("C")
               ? QStringLiteral("Externo")
               : QString();
}

} // namespace

// The definition is built on the first call and kept in a static, so the returned reference stays
// good while the program runs. The query takes four parameters; :iCod and :sTipo are bound by
// Analizar only because colaboradores is set below.
const DefLibro &DefLibRegColaborador()
{
    static const DefLibro d = [] {
        DefLibro d;
        d.clase = QStringLiteral("TFormVenLibRegColaborador");
        d.titulo = QStringLiteral("Libro registro de colaboradores");
        d.rotuloFecha = QStringLiteral("Colaboradores de fecha");
        d.informe = QStringLiteral("TQRLibRegColOficial");
        d.noEncontrado = QStringLiteral(
            "No se han encontrado colaboradores para las condiciones especificadas.");
        d.ordenInicial = QStringLiteral("Fecha");
        d.ayuda = 52610;
        // The broker's own office is never listed; a collaborator without a state counts.
        d.sql = QStringLiteral("SELECT Codigo, Subagente, Nif, Fecha, FechaBaja, Tipo FROM "
                               "Subagent WHERE Codigo <> :iCod AND (Estado IS NULL OR Estado <> "
                               "'P') AND Fecha >= :desde AND Fecha <= :hasta AND Tipo = :sTipo");
        // Tipo has no width and is hidden, but it must stay in the query: the printed page header
        // reads it to choose between the two titles. The last value of an entry is its visibility,
        // which is true when left out.
        d.columnas = {{"Codigo", "Nº Colab.", 70},     {"Subagente", "Colaborador", 330},
                      {"Nif", "NIF o CIF", 90},        {"Fecha", "Fecha Alta", 90},
                      {"FechaBaja", "Fecha Baja", 90}, {"Tipo", "Tipo", 0, false}};
        d.resumen = QStringLiteral("Colaboradores");
        // Makes the constructor add the type combo and Analizar bind :iCod and :sTipo. A query
        // with those parameters and without this flag would run with them unbound.
        d.colaboradores = true;
        d.campoAbrir = QStringLiteral("Codigo");
        d.abrir = [](int c) { AbreColaboradorModal(c); };
        return d;
    }();
    return d;
}

// Joins two sources into one list: yearly policy rows dated by pa.Fecha and supplements dated by
// ape.Efecto. The first SELECT names the columns for both, so the second must give the same number
// of columns in the same order. kPolizaLibro ends inside a WHERE, which is why the text after it
// starts with AND. Supplements carry 0 for capital and premium.
const DefLibro &DefLibRegPoliza()
{
    static const DefLibro d = [] {
        DefLibro d;
        d.clase = QStringLiteral("TFormVenLibRegPoliza");
        d.titulo = QStringLiteral("Libro registro de pólizas y suplementos");
        d.rotuloFecha = QStringLiteral("Pólizas y suplementos de fecha");
        d.informe = QStringLiteral("TQRLibRegPolOficial");
        d.noEncontrado = QStringLiteral(
            "No se han encontrado pólizas y suplementos para las condiciones especificadas.");
        d.ordenInicial = QStringLiteral("Efecto");
        d.ayuda = 52620;
        // Two supplements alike are two lines of the book.
        d.sql = QStringLiteral("SELECT pa.IDPoliza, 'Póliza' AS Tipo, ") +
                kColumnasPoliza.arg(QStringLiteral("pa.Fecha")) +
                QStringLiteral(", pa.CapitalTotal, pa.Total AS Prima FROM "
                               "tblPolizaAnual pa") +
                kPolizaLibro.arg(QStringLiteral("pa.IDPoliza")) +
                QStringLiteral("AND pa.Fecha >= :desde AND pa.Fecha <= :hasta UNION ALL SELECT "
                               "ape.Poliza, 'Suplemento', ") +
                kColumnasPoliza.arg(QStringLiteral("ape.Efecto")) +
                QStringLiteral(", 0, 0 FROM PolApe ape") +
                kPolizaLibro.arg(QStringLiteral("ape.Poliza")) +
                QStringLiteral("AND ape.Efecto >= :desde2 AND ape.Efecto <= :hasta2");
        // ColaboradorDetalle is not in the query: carga derives it from Colaborador. Ramo, Tomador
        // and Capital come from the query under aliases and match these names only after carga has
        // renamed them.
        d.columnas = {{"IDPoliza", "Nº Póliza", 70},
                      {"Tipo", "Tipo", 90},
                      {"Efecto", "Efecto", 80},
                      {"Ramo", "Ramo", 160},
                      {"Poliza", "Nº Póliza Cía.", 110},
                      {"Tomador", "Tomador", 260},
                      {"Capital", "Capital", 100},
                      {"Prima", "Prima", 90},
                      {"ColaboradorDetalle", "Propia/Externo", 100}};
        d.resumen = QStringLiteral("Pólizas y suplementos");
        // Names the table whose rows feed the policy half. When a search finds nothing, Analizar
        // counts this table's rows between the dates to tell an empty period from yearly rows that
        // were never generated.
        d.tablaAnual = QStringLiteral("tblPolizaAnual");
        d.campoAbrir = QStringLiteral("IDPoliza");
        // The permission is checked at each opening and not when the window is built, so a user
        // without it can still consult and send the book.
        d.abrir = [](int c) {
            if (AutorizadoAbrir(22))
                AbrePolizaModal(c);
        };
        return d;
    }();
    return d;
}

// The period applies to FSitS, shown as the collection date, and not to Efecto. A receipt with
// effect in December and collected in January therefore belongs to January's book. Null Proveedor
// and null CobCia both count as 0, so such receipts are listed.
const DefLibro &DefLibRegPrima()
{
    static const DefLibro d = [] {
        DefLibro d;
        d.clase = QStringLiteral("TFormVenLibRegPrima");
        d.titulo = QStringLiteral("Libro registro de primas cobradas");
        d.rotuloFecha = QStringLiteral("Primas cobradas de fecha");
        d.informe = QStringLiteral("TQRLibRegPriOficial");
        d.noEncontrado = QStringLiteral(
            "No se han encontrado primas cobradas para las condiciones especificadas.");
        d.ordenInicial = QStringLiteral("Efecto");
        d.ayuda = 52630;
        d.sql = QStringLiteral(
            "SELECT rec.Codigo AS IDRecibo, gru.Grupo AS RamoGrupo, pol.Poliza, rec.Efecto, "
            "cli.Cliente AS NomTomador, rec.Total, rec.FSitS FROM Recibo rec INNER JOIN Poliza pol "
            "ON pol.Codigo = rec.Poliza INNER JOIN Cliente cli ON cli.Codigo = rec.Tomador INNER "
            "JOIN Ramo ram ON ram.Codigo = rec.Ramo LEFT OUTER JOIN Grupo gru ON gru.Codigo = "
            "ram.Grupo WHERE rec.SitS IN ('L', 'C') AND COALESCE(rec.Proveedor, 0) < 1 AND "
            "rec.FSitS >= :desde AND rec.FSitS <= :hasta AND COALESCE(rec.CobCia, 0) = 0");
        d.columnas = {{"Ramo", "Ramo", 160},
                      {"Poliza", "Nº Póliza", 110},
                      {"Efecto", "Efecto", 80},
                      {"Tomador", "Tomador", 300},
                      {"Total", "Importe", 90},
                      {"FSitS", "Fecha de cobro", 100},
                      {"IDRecibo", "IDRecibo", 0, false}};
        d.resumen = QStringLiteral("Primas cobradas");
        // Adds a second summary line with the sum of the Total column. A book that sets this must
        // return a column of that name.
        d.sumaTotal = true;
        d.campoAbrir = QStringLiteral("IDRecibo");
        d.abrir = [](int c) { AbreRecibo(c); };
        return d;
    }();
    return d;
}

// The period applies to FecAlta, not to the date of the claim itself. The inner joins drop a claim
// whose policy or product does not exist, while a product without a group is kept with an empty
// Ramo.
const DefLibro &DefLibRegSiniestro()
{
    static const DefLibro d = [] {
        DefLibro d;
        d.clase = QStringLiteral("TFormVenLibRegSiniestro");
        d.titulo = QStringLiteral("Libro registro de siniestros");
        d.rotuloFecha = QStringLiteral("Siniestros tramitados de fecha");
        d.informe = QStringLiteral("TQRLibRegSinOficial");
        d.noEncontrado =
            QStringLiteral("No se han encontrado siniestros para las condiciones especificadas.");
        d.ordenInicial = QStringLiteral("Poliza");
        d.ayuda = 52640;
        d.sql = QStringLiteral(
            "SELECT sin.Codigo AS IDSiniestro, gru.Grupo AS RamoGrupo, pol.Poliza, sin.FecSin, "
            "sin.FecAlta, sin.FecBaja, sin.Clave FROM Siniestr sin INNER JOIN Poliza pol ON "
            "pol.Codigo = sin.Poliza INNER JOIN Ramo ram ON ram.Codigo = sin.Ramo LEFT OUTER JOIN "
            "Grupo gru ON gru.Codigo = ram.Grupo WHERE sin.FecAlta >= :desde AND sin.FecAlta <= "
            ":hasta AND COALESCE(pol.Proveedor, 0) < 1");
        // The names have to match the query's columns apart from upper and lower case; a name that
        // matches nothing leaves its cells blank and cannot be sorted by. FecBaja is null on some
        // claims, and those come first when sorting by it.
        d.columnas = {{"IDSiniestro", "Nº Siniestro", 90}, {"Ramo", "Ramo", 160},
                      {"Poliza", "Nº Póliza", 110},        {"FecSin", "Fecha siniestro", 100},
                      {"FecAlta", "Fecha alta", 90},       {"FecBaja", "Fecha liq.", 90},
                      {"Clave", "Clave", 0, false}};
        d.resumen = QStringLiteral("Siniestros");
        d.campoAbrir = QStringLiteral("IDSiniestro");
        d.abrir = [](int c) { AbreSiniestro(c); };
        return d;
    }();
    return d;
}

// ---- the window ---------------------------------------------------------------------------

TFormVenLibReg::TFormVenLibReg(const DefLibro &def, QWidget *parent) : QWidget(parent), m_def(def)
{
    // Drops the leading T of the class name: TFormVenLibRegPrima becomes FormVenLibRegPrima.
    setObjectName(def.clase.mid(1));
    setWindowTitle(def.titulo);
    FrameBotInforme = new TFrameBotInforme(this);
    auto *tabs = new QTabWidget(this);
    auto *asistente = new QWidget;
    auto *la = new QHBoxLayout(asistente);
    FrameFilHorFecha = new TFrameFilHorFecha(asistente);
    FrameFilHorFecha->LabelMas->setText(def.rotuloFecha);
    la->addWidget(FrameFilHorFecha);
    if (def.colaboradores) {
        FrameFilComboBox = new TFrameFilComboBox(asistente);
        FrameFilComboBox->LabelMas->setText(QStringLiteral("Tipo"));
        FrameFilComboBox->ComboBoxMas->clear();
        // The order matters: Analizar reads the index and not the text, taking index 0 as type E
        // and the other one as type C.
        FrameFilComboBox->ComboBoxMas->addItems(
            {QStringLiteral("Auxiliares externos"), QStringLiteral("Corredores")});
        FrameFilComboBox->ComboBoxMas->setCurrentIndex(0);
        la->addWidget(FrameFilComboBox);
    }
    la->addStretch();
    tabs->addTab(asistente, QStringLiteral("&1 Asistente"));
    // The height is fixed after the page is filled, since the size hint depends on its contents.
    // The space left over then goes to the grid, which has the stretch in the main layout.
    tabs->setMaximumHeight(tabs->sizeHint().height());

    m_modelo = new QStandardItemModel(this);
    QStringList titulos;
    for (const auto &c : def.columnas)
        titulos << c.titulo;
    m_modelo->setHorizontalHeaderLabels(titulos);
    DBGridMas = new QTableView(this);
    DBGridMas->setModel(m_modelo);
    DBGridMas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridMas->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridMas->verticalHeader()->hide();
    for (int i = 0; i < int(def.columnas.size()); ++i) {
        DBGridMas->setColumnWidth(i, def.columnas[i].ancho);
        // Hidden columns still exist in the model, so a column's index in the grid is also its
        // index in the definition. Ordena depends on that when it gets the clicked section.
        DBGridMas->setColumnHidden(i, !def.columnas[i].visible);
    }
    FrameBotInforme->Configura(DBGridMas);
    FrameBotInforme->ActionCorrespondencia->setVisible(false);
    FrameBotInforme->ActionExportar->setVisible(false);

    MemoLey = new QPlainTextEdit(this);
    MemoLey->setReadOnly(true);
    MemoLey->setMaximumHeight(70);
    StringGridRes = new QTableWidget(0, 2, this);
    StringGridRes->horizontalHeader()->hide();
    StringGridRes->verticalHeader()->hide();
    StringGridRes->setMaximumHeight(70);
    StringGridRes->setColumnWidth(0, 170);
    StringGridRes->setColumnWidth(1, 130);
    auto *abajo = new QHBoxLayout;
    abajo->addWidget(MemoLey, 2);
    abajo->addWidget(StringGridRes, 1);

    auto *todo = new QVBoxLayout(this);
    todo->addWidget(FrameBotInforme);
    todo->addWidget(tabs);
    todo->addWidget(DBGridMas, 1);
    todo->addLayout(abajo);

    connect(FrameBotInforme->ActionAnalizar, &QAction::triggered, this, [this] { Analizar(); });
    connect(FrameBotInforme->ActionLimpiar, &QAction::triggered, this, [this] { Limpiar(); });
    connect(FrameBotInforme->ActionAbrir, &QAction::triggered, this, [this] { Abrir(); });
    connect(FrameBotInforme->ActionEnviar, &QAction::triggered, this, [this] { Enviar(); });
    connect(FrameBotInforme->ActionCerrar, &QAction::triggered, this, [this] { close(); });
    connect(FrameBotInforme->ActionAyuda, &QAction::triggered, this,
            [this] { AbreAyuda(this, QString::number(m_def.ayuda)); });
    connect(DBGridMas->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int c) { Ordena(c); });
    connect(DBGridMas, &QTableView::doubleClicked, this, [this] { Abrir(); });
    // The premium book opens receipts only for those who may open the collection notices.
    if (def.campoAbrir == QLatin1String("IDRecibo"))
        FrameBotInforme->ActionAbrir->setVisible(TienePermiso(65, 0));

    // Proposes the whole current year, for instance 01/01/2024 to 31/12/2024 during 2024. The text
    // format has to be the one Analizar parses.
    const QDate hoy = QDate::currentDate();
    FrameFilHorFecha->MaskEditD->setText(
        QDate(hoy.year(), 1, 1).toString(QStringLiteral("dd/MM/yyyy")));
    FrameFilHorFecha->MaskEditA->setText(
        QDate(hoy.year(), 12, 31).toString(QStringLiteral("dd/MM/yyyy")));
    // The row source has to exist before cierra is called below, because cierra clears it.
    m_filas = std::make_unique<report::MemoryRowSource>();
    // Turns the initial sort field into a column index. If no column has that name, m_orden keeps
    // the value it had.
    for (int i = 0; i < int(def.columnas.size()); ++i)
        if (def.columnas[i].campo == def.ordenInicial)
            m_orden = i;
    cierra();
}

TFormVenLibReg::~TFormVenLibReg() = default;

// Returns the window to the state without results. With m_abierto false, Abrir and Enviar do
// nothing and Ordena only marks the heading. The sort column is kept, so the next search comes out
// in the order last chosen.
void TFormVenLibReg::cierra()
{
    m_abierto = false;
    m_rs = {};
    m_modelo->removeRows(0, m_modelo->rowCount());
    m_filas->clear();
    StringGridRes->setRowCount(0);
    MemoLey->clear();
    FrameBotInforme->HabilitaAcciones(false);
}

void TFormVenLibReg::Limpiar()
{
    FrameFilHorFecha->Limpia();
    cierra();
    FrameFilHorFecha->MaskEditD->setFocus();
}

// Clears the old result first, so every early return below leaves an empty window and never rows
// that belong to other dates.
void TFormVenLibReg::Analizar()
{
    cierra();
    FrameFilHorFecha->Valida();
    const QDate desde = QDate::fromString(FrameFilHorFecha->DeTexto, QStringLiteral("dd/MM/yyyy"));
    const QDate hasta = QDate::fromString(FrameFilHorFecha->ATexto, QStringLiteral("dd/MM/yyyy"));
    // Both ends are needed: an empty or partial date does not parse, and the query has no form
    // without limits.
    if (!desde.isValid() || !hasta.isValid()) {
        ui::error(QStringLiteral("No se han fijado condiciones para realizar la consulta."), this);
        return;
    }
    const QStringList leyenda{QStringLiteral("FECHA: ") + FrameFilHorFecha->Texto};
    db::Params p{{QStringLiteral(":desde"), desde}, {QStringLiteral(":hasta"), hasta}};
    // Each half of the policy book's union has its own parameter names, bound here to the same two
    // dates. They are added only when the query mentions them, so the other books do not get
    // parameters they lack.
    if (m_def.sql.contains(QLatin1String(":desde2"))) {
        p.push_back({QStringLiteral(":desde2"), desde});
        p.push_back({QStringLiteral(":hasta2"), hasta});
    }
    if (m_def.colaboradores) {
        p.push_back({QStringLiteral(":iCod"), CodigoMediador});
        p.push_back({QStringLiteral(":sTipo"), FrameFilComboBox->ComboBoxMas->currentIndex() == 0
                                                   ? QStringLiteral("E")
                                                   : QStringLiteral("C")});
    }
    // The hourglass guard lives inside the try, so it is already gone when the catch block shows
    // its message. After a failure the window stays as cierra left it.
    try {
        ui::HourglassGuard reloj;
        // Stamped just before the query, so the report carries the time the data was read and not
        // the time it was sent.
        Consulta = QDateTime::currentDateTime();
        m_rs = DApp->Base().select(m_def.sql, p);
    } catch (...) {
        TrataExcepcion(std::current_exception(), this);
        return;
    }
    if (m_rs.rows.isEmpty()) {
        m_rs = {};
        QString texto = m_def.noEncontrado;
        // Only a book with a yearly table gets the extra hint, and only if that table has no row
        // at all between the dates. If it has rows but the joins or the policy state exclude them,
        // the plain message is shown.
        if (!m_def.tablaAnual.isEmpty() &&
            DApp->Base()
                    .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Fecha >= :desde AND "
                                           "Fecha <= :hasta")
                                .arg(m_def.tablaAnual),
                            {{QStringLiteral(":desde"), desde}, {QStringLiteral(":hasta"), hasta}})
                    .toInt() == 0)
            texto += QStringLiteral("\nLas pólizas de este libro salen de las anualidades: "
                                    "ejecute antes \"Anualizar primas y capitales\" para esas "
                                    "fechas.");
        ui::error(texto, this);
        return;
    }
    // Must come before Ordena, which loads the rows only when the result is marked as open.
    m_abierto = true;
    MemoLey->setPlainText(leyenda.join(QLatin1Char('\n')));
    Ordena(m_orden);
    StringGridRes->setRowCount(m_def.sumaTotal ? 2 : 1);
    StringGridRes->setItem(0, 0, new QTableWidgetItem(m_def.resumen));
    StringGridRes->setItem(0, 1, new QTableWidgetItem(QString::number(m_rs.rows.size())));
    if (m_def.sumaTotal) {
        // Adds up in Money rather than in double, and converts only the finished sum for display,
        // so that rounding errors do not pile up over many receipts.
        Money suma;
        const int t = m_rs.columnIndex(QStringLiteral("Total"));
        for (int i = 0; i < m_rs.rows.size(); ++i)
            suma += m_rs.money(i, t);
        StringGridRes->setItem(1, 0, new QTableWidgetItem(m_def.resumen));
        StringGridRes->setItem(
            1, 1,
            new QTableWidgetItem(QLocale(QLocale::Spanish, QLocale::Spain)
                                     .toCurrencyString(suma.toDouble(), QStringLiteral("€"))));
    }
    // Enables the actions as a group, so the receipt permission has to be applied again
    // afterwards; the other way round, this call could enable opening once more.
    FrameBotInforme->HabilitaAcciones(true);
    if (m_def.campoAbrir == QLatin1String("IDRecibo"))
        FrameBotInforme->ActionAbrir->setEnabled(TienePermiso(65, 0));
    DBGridMas->setFocus();
}

// Rebuilds everything from m_rs, which is left untouched, so changing the order costs no new
// query. Field names change but never their positions, which is why the row values can be copied
// across as they are.
void TFormVenLibReg::carga()
{
    // The grid and the report's rows in the order chosen; the shown columns and those the
    // report needs.
    m_modelo->removeRows(0, m_modelo->rowCount());
    QStringList campos;
    for (const auto &c : m_rs.columns)
        campos << c.name;
    const bool detalle = m_rs.columnIndex(QStringLiteral("Colaborador")) >= 0;
    // The derived field goes last in the names and its value goes last in each row below; the two
    // must stay in step.
    if (detalle)
        campos << QStringLiteral("ColaboradorDetalle");
    // The result's names as the program spells them (PostgreSQL lower-cases them).
    for (const auto &c : m_def.columnas)
        for (QString &n : campos)
            if (n.compare(c.campo, Qt::CaseInsensitive) == 0)
                n = c.campo;
    // The report asks for these by name although the grid has no column for them, so the loop over
    // the definition's columns does not reach them.
    for (const char *f : {"Colaborador", "Via", "Direccion", "Postal"})
        for (QString &n : campos)
            if (n.compare(QLatin1String(f), Qt::CaseInsensitive) == 0)
                n = QString::fromLatin1(f);
    // Comes after the pass over the columns and gives the final names: nomtomador from the
    // database becomes Tomador, the name used by the grid, the sort and the report.
    for (const auto &[alias, nombre] : kAlias)
        for (QString &n : campos)
            if (n.compare(QLatin1String(alias), Qt::CaseInsensitive) == 0)
                n = QString::fromLatin1(nombre);
    m_filas->clear();
    m_filas->setFields(campos);
    // Looked up in the result itself, where the column still has its query name. The index is used
    // only when detalle is true, since it is negative for the books without that column.
    const int col = m_rs.columnIndex(QStringLiteral("Colaborador"));
    std::vector<QVariantList> filas;
    for (const auto &f : m_rs.rows) {
        filas.emplace_back(f.begin(), f.end());
        if (detalle)
            filas.back() << PropiaExterna(f[col].toString());
    }
    // A field missing from the result leaves the rows in query order. Because the rows are copied
    // afresh each time, equal values keep the query's order and not that of the previous sort.
    if (m_orden >= 0) {
        const int c = int(campos.indexOf(m_def.columnas[m_orden].campo));
        if (c >= 0)
            std::stable_sort(filas.begin(), filas.end(),
                             [c](const QVariantList &a, const QVariantList &b) {
                                 const QVariant &x = a[c], &y = b[c];
                                 // When just one of the two is null, the null goes first:
                                 // collaborators without a leaving date head the list when sorted
                                 // by FechaBaja. Answering only "less" also keeps the ordering
                                 // strict, as the sort requires.
                                 if (x.isNull() != y.isNull())
                                     return x.isNull();
                                 return QVariant::compare(x, y) == QPartialOrdering::Less;
                             });
    }
    // One pass fills both the row source and the grid, so grid row n is row n of the source. Abrir
    // finds its record by that position.
    for (const QVariantList &valores : filas) {
        m_filas->addRow(valores);
        QList<QStandardItem *> items;
        for (const auto &c : m_def.columnas) {
            const int k = campos.indexOf(c.campo);
            auto *it = new QStandardItem(k >= 0 ? TextoCelda(valores[k], c.campo) : QString());
            if (k >= 0 && (valores[k].typeId() == QMetaType::Double ||
                           valores[k].typeId() == QMetaType::Int ||
                           valores[k].typeId() == QMetaType::LongLong))
                it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            items << it;
        }
        m_modelo->appendRow(items);
    }
}

// The order is always ascending; clicking the same heading again gives the same result. The range
// check also covers a negative sort column, which Analizar may pass on.
void TFormVenLibReg::Ordena(int columna)
{
    if (columna < 0 || columna >= int(m_def.columnas.size()))
        return;
    ui::HourglassGuard reloj;
    m_orden = columna;
    for (int i = 0; i < m_modelo->columnCount(); ++i) {
        QStandardItem *h = m_modelo->horizontalHeaderItem(i);
        QFont f = h->font();
        f.setBold(i == columna);
        h->setFont(f);
    }
    if (m_abierto)
        carga();
}

// Reads the code from the row source and not from the grid, so it also works when the code column
// is hidden, as IDRecibo is. The source only moves forward, so it is walked from the start: for
// grid row 2 it advances twice and stops on the third record.
void TFormVenLibReg::Abrir()
{
    if (!m_abierto || !DBGridMas->currentIndex().isValid())
        return;
    const int fila = DBGridMas->currentIndex().row();
    report::MemoryRowSource &f = *m_filas;
    int i = 0;
    for (f.first(); !f.eof() && i < fila; f.next())
        ++i;
    if (!f.eof() && m_def.abrir)
        m_def.abrir(f.value(m_def.campoAbrir).toInt());
    // Leaves the cursor on the first record again, so that a later reader does not start in the
    // middle.
    f.first();
}

// Sends the rows as they are now sorted, so the paper follows the order on screen. The factory
// captures the class name by value and does not depend on this window's members when it runs.
void TFormVenLibReg::Enviar()
{
    if (!m_abierto)
        return;
    const QString clase = m_def.informe;
    EnviarInforme(
        m_filas.get(), NombreUsuario,
        LeyendaDelimitada(MemoLey->toPlainText().split(QLatin1Char('\n'))), Consulta, Consulta,
        QString(),
        {report::ReportClass{clase, [clase] { return std::make_unique<TQRLibRegOficial>(clase); }}},
        nullptr);
}

// ---- the reports --------------------------------------------------------------------------

TQRLibRegOficial::TQRLibRegOficial(const QString &clase)
{
    using report::BandType;
    name = clase;
    description = QStringList{QStringLiteral("Oficial")};
    page.orientation = QPageLayout::Landscape;
    setDataSet(&createClientDataSet());
    struct Col
    {
        // A null field marks a column whose text is composed while printing instead of being read
        // from one field.
        const char *titulo, *campo;
        double x, w;
        bool derecha = false;
    };
    std::vector<Col> cols;
    if (clase == QLatin1String("TQRLibRegColOficial")) {
        title = QStringLiteral("Libro registro de colaboradores");
        cols = {{"Nombre colaborador", "Subagente", 0, 150},
                {"NIF o CIF", "Nif", 152, 30},
                {"Fecha alta", "Fecha", 184, 25},
                {"Fecha baja", "FechaBaja", 211, 25}};
    } else if (clase == QLatin1String("TQRLibRegPolOficial")) {
        title = QStringLiteral("Libro registro de pólizas y suplementos");
        cols = {{"Pól./Supl.", "Tipo", 0, 16},
                {"F. Efecto", "Efecto", 17, 17},
                {"Ramo", "Ramo", 35, 35},
                {"Nº Póliza", "Poliza", 71, 26},
                {"Tomador y domicilio", nullptr, 98, 113},
                {"Prop/Ext", "ColaboradorDetalle", 212, 15},
                {"Capital", "Capital", 228, 24, true},
                {"Prima", "Prima", 253, 24, true}};
    } else if (clase == QLatin1String("TQRLibRegPriOficial")) {
        title = QStringLiteral("Libro registro de primas cobradas");
        cols = {{"Ramo", "Ramo", 0, 50},
                {"Nº Póliza", "Poliza", 52, 30},
                {"F. Efecto", "Efecto", 84, 20},
                {"Tomador", "Tomador", 106, 110},
                {"Importe", "Total", 218, 30, true},
                {"Fecha de cobro", "FSitS", 252, 25}};
    } else {
        title = QStringLiteral("Libro registro de siniestros");
        cols = {{"Ramo", "Ramo", 0, 60},           {"Nº Póliza", "Poliza", 62, 35},
                {"Fec. sntro.", "FecSin", 99, 22}, {"Fec. alta", "FecAlta", 123, 22},
                {"Fec. liq.", "FecBaja", 147, 22}, {"Reclamación", nullptr, 171, 40}};
    }

    report::Band &ph = addBand(BandType::PageHeader, 38, QStringLiteral("PageHeaderBand"));
    MembreteInforme(*this, ph);
    ph.hline(0, 17, 277);
    ph.label(0, 19, 160, 7, title).named(QStringLiteral("QRLabelTitulo")).bold().size(12);
    ph.label(0, 26, 60, 5, QStringLiteral("Oficial"));
    ph.label(200, 19, 77, 4, QString()).named(QStringLiteral("QRLabelFec"));
    ph.label(200, 23, 77, 4, QString()).named(QStringLiteral("QRLabelHor"));
    ph.label(200, 27, 77, 4, QString()).named(QStringLiteral("QRLabelUsu"));
    ph.sysData(200, 31, 77, 4, report::SysDataKind::PageNumberOfCount)
        .prefix(QStringLiteral("Página: "))
        .named(QStringLiteral("QRLabelPag"));
    if (clase == QLatin1String("TQRLibRegColOficial")) {
        // Keeps the hook the band may already have and calls it at the end, so setting the title
        // does not replace earlier behaviour. The hook's answer still decides whether the band
        // prints.
        auto previo = ph.beforePrint;
        ph.beforePrint = [this, previo](report::Band &b) {
            // The title follows the current record, which is enough because a search returns a
            // single type. With no record to look at, it falls to the title for other brokers.
            const bool aux =
                dataSet() && !dataSet()->eof() &&
                dataSet()->value(QStringLiteral("Tipo")).toString() == QLatin1String("E");
            b.find(QStringLiteral("QRLabelTitulo"))
                ->setCaption(aux ? QStringLiteral("Libro registro de auxiliares externos")
                                 : QStringLiteral("Libro registro de otros corredores"));
            return previo ? previo(b) : true;
        };
    }
    report::Band &nota = ph.addChild(7, QStringLiteral("ChildBandNota"));
    nota.label(0, 1, 10, 5, QStringLiteral("Nota")).bold().italic().rotate(90);
    nota.label(12, 1, 265, 5, QString()).named(QStringLiteral("QRLabelNot")).italic();
    // The caption starts empty and is looked at when printing, so the note band takes up space
    // only if a text has been set by then.
    nota.beforePrint = [this](report::Band &) {
        const report::Element *e = findElement(QStringLiteral("QRLabelNot"));
        return e && !e->caption().isEmpty();
    };
    report::Band &cab = ph.addChild(7, QStringLiteral("ChildBandColumnas"));
    report::Band &det = addBand(BandType::Detail, 5, QStringLiteral("DetailBand1"));
    // Heading and detail are placed from the same entry, so they cannot drift apart.
    for (const Col &c : cols) {
        report::Element &t = cab.label(c.x, 1, c.w, 5, QString::fromUtf8(c.titulo)).bold();
        if (c.derecha)
            t.right();
        if (c.campo) {
            // Without a right-aligned amount, the format goes by name: fields starting with F
            // (Fecha, FSitS, FecAlta) and Efecto are printed as dates. A new text field starting
            // with F would be treated as a date too.
            report::Element &e = det.field(c.x, 0.5, c.w, 4, QString::fromLatin1(c.campo));
            if (c.derecha)
                e.right().format(QStringLiteral("#,##0.00"));
            else if (QString::fromLatin1(c.campo).startsWith(QLatin1String("F")) ||
                     QString::fromLatin1(c.campo) == QLatin1String("Efecto"))
                e.format(QStringLiteral("dd/mm/yyyy"));
        } else
            det.label(c.x, 0.5, c.w, 4, QString())
                .named(c.titulo[0] == 'T' ? QStringLiteral("QRLabelTomador")
                                          : QStringLiteral("QRLabelReclamacion"));
    }
    cab.hline(0, 6.5, 277);
    // Fills the composed cells for each record. The data set is asked for when printing, not
    // captured at construction, so a source assigned later is the one that is read.
    det.beforePrint = [this](report::Band &b) {
        report::RowSource *c = dataSet();
        // The label exists only in the policy book, so in the others the search gives null and the
        // block is skipped. Name and full address are joined with ". " between them; the field
        // names are the ones carga has set.
        if (report::Element *e = b.find(QStringLiteral("QRLabelTomador"))) {
            auto v = [c](const char *f) { return c->value(QString::fromLatin1(f)).toString(); };
            e->setCaption(
                UnePiezas({v("Tomador"),
                           UnePiezas({UneDireccion(v("Via"), v("Direccion")),
                                      UnePoblacion(v("Postal"), v("Poblacion"), v("Provincia"))})},
                          QStringLiteral(". ")));
        }
        // The same text goes on every claim; no field of the record is involved.
        if (report::Element *e = b.find(QStringLiteral("QRLabelReclamacion")))
            e->setCaption(QStringLiteral("Administrativa"));
        return true;
    };
    report::Band &pie = addBand(BandType::PageFooter, 8, QStringLiteral("PageFooterBand"));
    pie.hline(0, 0.5, 277);
    pie.label(0, 1.5, 20, 5, QStringLiteral("Condiciones")).bold().size(7);
    pie.label(22, 1.5, 255, 5, QString()).named(QStringLiteral("QRLabelCnd")).size(7);
}

namespace {

// Taking the definition function as a template argument makes each instance a plain function with
// the same signature, which is what the registrations below pass. The definition is built when the
// action is used, not while registering. The window deletes itself on closing, so each use starts
// with a fresh one.
template <const DefLibro &(*Def)()> void Abre(TAnfitrion &f)
{
    auto *w = new TFormVenLibReg(Def());
    w->setAttribute(Qt::WA_DeleteOnClose);
    f.MuestraHija(w);
}

// These objects exist for their constructors, which register each action name with its opener
// while the program's static objects are being initialised.
const RegistroAccion l1("ActionLibRegColaborador", Abre<DefLibRegColaborador>);
const RegistroAccion l2("ActionLibRegPoliza", Abre<DefLibRegPoliza>);
const RegistroAccion l3("ActionLibRegPrima", Abre<DefLibRegPrima>);
const RegistroAccion l4("ActionLibRegSiniestro", Abre<DefLibRegSiniestro>);

} // namespace
