/*
 * Turns a report declaration and a set of filter frames into a window that queries, shows, sorts,
 * sends and exports a result. Analizar runs the criteria over a ConsultaCriterios, which gathers
 * SQL fragments, bound values and legend lines; ponSentencia makes the ordered statement of them
 * and ejecutaConsulta computes the totals before opening the rows. The statement body and its
 * values are kept in m_cuerpo and m_condiciones, so that sorting, totals and row estimates all
 * work over the same criteria. Construye has to run before the first analysis, since it stores the
 * declaration the rest reads. The CalculoSql helpers hide the differences between SQLite and
 * PostgreSQL.
 */
#include "ui/FormInformeCriterios.h"

#include "core/Ayuda.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/FormMedidor.h"
#include "core/Moneda.h"
#include "core/Permisos.h"
#include "core/Rejilla.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/report/DatasetRows.h"
#include "platform/sys/Formats.h"
#include "platform/ui/Action.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/HourglassGuard.h"
#include "platform/ui/MdiHelpers.h"
#include "ui/ConsultaInforme.h"
#include "ui/EnviarInforme.h"
#include "ui/FrameFilHorBD.h"
#include "ui/FrameFilHorCombos.h"
#include "ui/FrameFilHorFecha.h"
#include "ui/FrameFilHorMulBD.h"
#include "ui/FrameFilHorValEntero.h"
#include "ui/MarcosFiltro.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

// ---- the statement being built --------------------------------------------------------

QString ConsultaCriterios::valor(const QVariant &v)
{
    // The number is the count of values so far: the first is ":c0", the next ":c1". Values are
    // appended here together with their name, so a fragment and its value cannot drift apart. The
    // colon stays in the stored name and is cut off when the value is bound.
    const QString nombre = QStringLiteral(":c%1").arg(m_valores.size());
    m_valores.append({nombre, v});
    return nombre;
}

// Three values on a fresh statement give ":c0, :c1, :c2". An empty list gives an empty text, which
// would leave "IN ()" behind, so the criteria below return early when they have no codes.
QString ConsultaCriterios::lista(const QVariantList &valores)
{
    QStringList marcas;
    for (const QVariant &v : valores)
        marcas << valor(v);
    return marcas.join(QStringLiteral(", "));
}

namespace Criterio {

namespace {
// A code as stored: a whole number when it is one, else the text.
QVariant codigo(const QString &texto)
{
    // "0012" becomes the number 12 and "A7" stays a text. The type matters because the value is
    // bound, not written into the SQL, and is compared with the column as that type.
    bool ok = false;
    const qlonglong n = texto.toLongLong(&ok);
    return ok ? QVariant(n) : QVariant(texto);
}
} // namespace

QVariantList CodigosDe(TFrameMultiSel *f)
{
    QVariantList out;
    for (const QString &c : ListaCodigos::Codigos(f->ListBoxMas))
        out << codigo(c);
    return out;
}

QVariantList ValoresDe(const TFrameFilHorCombo *f)
{
    // The combos publish program-written lists such as "'P','C'".
    QVariantList out;
    // Reads what stands between single quotes, a doubled quote counting as one inside the text:
    // "'P','C'" gives P and C, and "'a''b'" gives a'b. Anything outside quotes is passed over, so
    // a list of bare numbers would come out empty and its criterion would add nothing.
    static const QRegularExpression re(QStringLiteral("'((?:[^']|'')*)'"));
    for (auto it = re.globalMatch(f->Valores); it.hasNext();)
        out << it.next().captured(1).replace(QStringLiteral("''"), QStringLiteral("'"));
    return out;
}

QDate FechaDe(const QString &texto)
{
    // An empty or unreadable text gives an invalid date, which Fechas takes as "no limit on this
    // side".
    QDate d;
    if (texto.isEmpty() || !sys::parseDate(texto, &d))
        return {};
    return d;
}

// Like the other makers below, this returns a function that holds the frame's pointer and copies
// of the texts. The frame is read when the function runs, so the same criterion serves each new
// analysis with the frame's current content, and the frame must live as long as the criterion
// does.
CriterioInforme Registro(TFrameFilHorBD *f, const QString &prefijo, const QString &columna)
{
    return [=](ConsultaCriterios &c) {
        if (f->Codigo.isEmpty())
            return;
        c.leyenda(prefijo + f->Texto);
        c.condicion(QStringLiteral(" AND ") + columna + QLatin1Char('=') +
                    c.valor(codigo(f->Codigo)));
    };
}

// The legend shows the names while the condition carries the codes. With codes 12 and 15 as the
// first criterion the fragment is " AND columna IN (:c0, :c1)". The leading AND is common to these
// fragments, so the base condition has to supply the WHERE.
CriterioInforme Registros(TFrameMultiSel *f, const QString &prefijo, const QString &columna)
{
    return [=](ConsultaCriterios &c) {
        const QVariantList codigos = CodigosDe(f);
        if (codigos.isEmpty())
            return;
        c.leyenda(prefijo + f->Textos);
        c.condicion(QStringLiteral(" AND ") + columna + QStringLiteral(" IN (") + c.lista(codigos) +
                    QLatin1Char(')'));
    };
}

CriterioInforme Codigos(TFrameFilHorCombo *f, const QString &prefijo, const QString &columna)
{
    return [=](ConsultaCriterios &c) {
        const QVariantList valores = ValoresDe(f);
        if (valores.isEmpty())
            return;
        c.leyenda(prefijo + f->Texto);
        c.condicion(QStringLiteral(" AND ") + columna + QStringLiteral(" IN (") + c.lista(valores) +
                    QLatin1Char(')'));
    };
}

// The two ends are independent and both inclusive: with both dates set the fragment is " AND
// columna>=:c0 AND columna<=:c1", with one of them the other side stays open.
CriterioInforme Fechas(TFrameFilHorFecha *f, const QString &prefijo, const QString &columna)
{
    return [=](ConsultaCriterios &c) {
        if (!f->Texto.isEmpty())
            c.leyenda(prefijo + f->Texto);
        if (const QDate d = FechaDe(f->DeTexto); d.isValid())
            c.condicion(QStringLiteral(" AND ") + columna + QStringLiteral(">=") + c.valor(d));
        if (const QDate a = FechaDe(f->ATexto); a.isValid())
            c.condicion(QStringLiteral(" AND ") + columna + QStringLiteral("<=") + c.valor(a));
    };
}

// What counts is whether the text is empty, not its value: a limit of 0 is a real limit and is
// written to the statement.
CriterioInforme Enteros(TFrameFilHorValEntero *f, const QString &prefijo, const QString &columna)
{
    return [=](ConsultaCriterios &c) {
        if (f->De.isEmpty() && f->A.isEmpty())
            return;
        c.leyenda(prefijo + f->Texto);
        if (!f->De.isEmpty())
            c.condicion(QStringLiteral(" AND ") + columna + QStringLiteral(">=") +
                        c.valor(f->De.toLongLong()));
        if (!f->A.isEmpty())
            c.condicion(QStringLiteral(" AND ") + columna + QStringLiteral("<=") +
                        c.valor(f->A.toLongLong()));
    };
}

// The two lists run parallel to the combo's entries, with a blank for entry 0, which means no
// restriction. An index of -1 (nothing chosen) or one past the conditions also adds nothing. The
// conditions enter the statement as they are, without bound values, so they must be program text.
CriterioInforme Opciones(QComboBox *combo, const QStringList &legendas,
                         const QStringList &condiciones)
{
    return [=](ConsultaCriterios &c) {
        const int i = combo->currentIndex();
        if (i <= 0 || i >= condiciones.size())
            return;
        c.leyenda(legendas.value(i));
        c.condicion(condiciones[i]);
    };
}

// The frame's combo tells what the chosen codes are: 0 types, 1 lines of business, anything else
// products. The first two name the columns through the aliases "prd" and "ram", so a report that
// uses this criterion must have those aliases in its statement; the product column is given by the
// caller.
CriterioInforme TipRamProducto(TFrameMultiSelTipRamProducto *f, const QString &columnaProducto)
{
    return [=](ConsultaCriterios &c) {
        const QVariantList codigos = CodigosDe(f);
        if (codigos.isEmpty())
            return;
        const int m = f->ComboBoxCmp->currentIndex();
        c.leyenda(QStringList{QStringLiteral("TIPO/S: "), QStringLiteral("RAMO/S: "),
                              QStringLiteral("PRODUCTO/S: ")}
                      .value(m) +
                  f->Textos);
        if (m == 0) {
            c.condicion(QStringLiteral(" AND prd.Tipo IN (") + c.lista(codigos) + QLatin1Char(')'));
            return;
        }
        if (m != 1) {
            c.condicion(QStringLiteral(" AND ") + columnaProducto + QStringLiteral(" IN (") +
                        c.lista(codigos) + QLatin1Char(')'));
            return;
        }
        // Line-of-business codes are texts; "10" covers "1000" to "1099".
        QStringList partes;
        // Holds the codes that stand for themselves, while those from 0 to 99 become ranges. Codes
        // 10 and 2050 give "ram.Codigo BETWEEN :c0 AND :c1" with "1000" and "1099", then
        // "ram.Codigo IN (:c2)" with "2050". All are bound as texts, even when the code was read
        // as a number.
        QVariantList enteros;
        for (const QVariant &v : codigos) {
            const QString t = v.toString();
            bool numero = false;
            const int n = t.toInt(&numero);
            if (numero && n >= 0 && n < 100) {
                // Placeholders numbered in the order they are written.
                const QString de = c.valor(t + QStringLiteral("00"));
                partes << QStringLiteral("ram.Codigo BETWEEN ") + de + QStringLiteral(" AND ") +
                              c.valor(t + QStringLiteral("99"));
            } else
                enteros << t;
        }
        if (!enteros.isEmpty())
            partes << QStringLiteral("ram.Codigo IN (") + c.lista(enteros) + QLatin1Char(')');
        // The parentheses are needed when parts are joined by OR: AND binds tighter, so without
        // them a row matching the last part would pass whatever the other criteria say. They are
        // left out when full codes alone made a single IN.
        c.condicion(partes.size() == 1 && enteros.size() == codigos.size()
                        ? QStringLiteral(" AND ") + partes.constFirst()
                        : QStringLiteral(" AND (") + partes.join(QStringLiteral(" OR ")) +
                              QLatin1Char(')'));
    };
}

// The two tables below are read in step, and a blank entry goes before them, so the combo must
// list the reasons in this same order after a first neutral entry. Entry 2, for instance, gives
// "Venta/Cese riesgo" and code 4.
CriterioInforme MotivoAnula(QComboBox *c, const QString &columna)
{
    static const char *const motivos[] = {"Impago",      "Venta/Cese riesgo", "Orden cliente",
                                          "Competencia", "Siniestralidad",    "Otros"};
    static const int codigos[] = {3, 4, 6, 7, 8, 10};
    QStringList leyendas = {QString()}, condiciones = {QString()};
    for (int i = 0; i < 6; ++i) {
        leyendas << QStringLiteral("Motivo anulación: ") + QString::fromUtf8(motivos[i]);
        condiciones << QStringLiteral(" AND ") + columna + QLatin1Char('=') +
                           QString::number(codigos[i]);
    }
    return Opciones(c, leyendas, condiciones);
}

// The first entry of the frame's combo filters by town, any other by province; legend and column
// must follow the same choice, hence the single flag. The alias is passed without its dot.
CriterioInforme PobProvincia(TFrameMultiSelPobProvincia *f, const QString &alias,
                             const QString &leyendaPob, const QString &leyendaPrv)
{
    return [=](ConsultaCriterios &c) {
        const QVariantList codigos = CodigosDe(f);
        if (codigos.isEmpty())
            return;
        const bool pob = f->ComboBoxMas->currentIndex() == 0;
        c.leyenda((pob ? leyendaPob : leyendaPrv) + f->Textos);
        c.condicion(QStringLiteral(" AND ") + alias +
                    (pob ? QStringLiteral(".Poblacion IN (") : QStringLiteral(".Provincia IN (")) +
                    c.lista(codigos) + QLatin1Char(')'));
    };
}

CriterioInforme FormaCobro(TFrameFilHorCombo *f, const QString &alias)
{
    return [=](ConsultaCriterios &c) {
        if (f->Valores.isEmpty())
            return;
        // The frame's fragment is program text; only its columns are qualified here.
        static const QRegularExpression col(QStringLiteral("\\b(Cobrador|CobCia|CobBan)\\b"));
        QString cond = f->Valores;
        // With alias "r", "CobCia" becomes "r.CobCia". The word boundaries in the expression keep
        // longer names that merely contain one of the three from being touched. No AND is added
        // afterwards, just a space, so the frame's fragment has to bring its own.
        cond.replace(col, alias + QStringLiteral(".\\1"));
        c.leyenda(QStringLiteral("FORMA COBRO: ") + f->Texto);
        c.condicion(QLatin1Char(' ') + cond);
    };
}

} // namespace Criterio

// Spares the search by name in code that runs for every row: the first call for a name asks the
// dataset, later ones take the pointer from m_campos. Those pointers belong to the dataset, so
// they are dropped when the dataset, its number of fields or the address of its first field is
// another.
db::Field &CamposFila::operator()(const db::Dataset &ds, const char *nombre)
{
    // A new opening may define the fields again.
    const int n = ds.FieldCount();
    const db::Field *primero = n > 0 ? &ds.Fields(0) : nullptr;
    if (&ds != m_ds || n != m_n || primero != m_primero) {
        m_campos.clear();
        m_ds = &ds;
        m_n = n;
        m_primero = primero;
    }
    if (db::Field *f = m_campos.value(nombre))
        return *f;
    db::Field &f = ds.FieldByName(QString::fromLatin1(nombre));
    m_campos.insert(nombre, &f);
    return f;
}

// Makes one comma-separated text of the legend lines. A line with a space, a comma or a control
// character is wrapped in spaces and its inner spaces are doubled: the lines "A b" and "C" give "
// A  b ,C". Lines without such characters go in unchanged.
QString TextoLeyendaInforme(const QStringList &lineas)
{
    QStringList out;
    for (QString l : lineas) {
        bool cita = false;
        for (const QChar ch : l)
            cita = cita || ch == QLatin1Char(' ') || ch == QLatin1Char(',') || ch.unicode() < 32;
        if (cita)
            l = QLatin1Char(' ') + l.replace(QLatin1Char(' '), QStringLiteral("  ")) +
                QLatin1Char(' ');
        out << l;
    }
    return out.join(QLatin1Char(','));
}

namespace {
// Kept inside a function so that it exists at its first use, whatever the order in which other
// units' static objects are built.
std::optional<ServiciosCorrespondencia> &servicios()
{
    static std::optional<ServiciosCorrespondencia> s;
    return s;
}
} // namespace

// Registering a set without selecciona withdraws the service. Just that function is tested, so
// whoever registers must also fill in the others that the callers here use.
void ServiciosCorrespondencia::registra(const ServiciosCorrespondencia &s)
{
    if (s.selecciona)
        servicios() = s;
    else
        servicios().reset();
}

// Null while nothing is registered, which callers must test. The pointer leads into the shared
// static, so it should be used at once and not kept across a later registra.
const ServiciosCorrespondencia *ServiciosCorrespondencia::registrados()
{
    return servicios() ? &*servicios() : nullptr;
}

// ---- the window -------------------------------------------------------------------------

TFormInformeCriterios::TFormInformeCriterios(QWidget *owner) : QWidget(owner)
{
    // Closing deletes the window, so it must be created with new and not touched after it is
    // closed.
    setAttribute(Qt::WA_DeleteOnClose);
    // m_mas takes ownership of the query; m_consulta is a plain pointer to the same object, kept
    // for PonClaves, and must be taken before the move empties the local one.
    auto consulta = std::make_unique<ConsultaInforme>(&DApp->Base());
    m_consulta = consulta.get();
    m_mas = std::move(consulta);
    m_fuente = new db::DataSource(m_mas.get(), this);
    m_filas = std::make_unique<report::DatasetRows>(*m_mas);
    // When a report wants its rows in some order it asks through here, and the window reopens its
    // own query in that order if the database can give it.
    m_filas->setOrdering([this](const QStringList &campos) { return ordenaParaInforme(campos); });

    auto *h = new QHBoxLayout(this);
    PageControl = new QTabWidget(this);
    h->addWidget(PageControl, 1);

    // "&1 Consulta": the criteria in pairs, in a scrolling panel.
    ScrollBoxCon = new QScrollArea;
    ScrollBoxCon->setWidgetResizable(true);
    auto *panel = new QWidget;
    auto *v = new QVBoxLayout(panel);
    m_pares = new QGridLayout;
    m_pares->setHorizontalSpacing(16);
    v->addLayout(m_pares);
    v->addStretch(1);
    ScrollBoxCon->setWidget(panel);
    PageControl->addTab(ScrollBoxCon, QStringLiteral("&1 Consulta"));

    // "&2 Resultados": grid, information, legend and totals.
    auto *res = new QWidget;
    auto *rv = new QVBoxLayout(res);
    DBGridMas = new ui::DBGrid(m_fuente);
    DBGridMas->setObjectName(QStringLiteral("DBGridMas"));
    DBGridMas->setToolTip(
        QStringLiteral("Haga clic sobre el título de las columnas para cambiar el orden"));
    DBGridMas->setContextMenuPolicy(Qt::CustomContextMenu);
    rv->addWidget(DBGridMas, 1);
    auto *pie = new QHBoxLayout;
    auto *info = new QGroupBox(QStringLiteral("Información"));
    auto *iv = new QVBoxLayout(info);
    LabelUsu = new QLabel(QStringLiteral("Usuario: "));
    LabelFec = new QLabel(QStringLiteral("Fecha/Hora: "));
    iv->addWidget(LabelUsu);
    iv->addWidget(LabelFec);
    pie->addWidget(info);
    auto *ley = new QGroupBox(QStringLiteral("Condiciones fijadas"));
    auto *lv = new QVBoxLayout(ley);
    MemoLey = new QPlainTextEdit;
    MemoLey->setObjectName(QStringLiteral("MemoLey"));
    MemoLey->setReadOnly(true);
    MemoLey->setMaximumHeight(80);
    lv->addWidget(MemoLey);
    pie->addWidget(ley, 1);
    rv->addLayout(pie);
    // The totals, once declared, on a row of their own: beside the two boxes they needed more
    // than a window beside the main window's left bar has, and were cut at its edge.
    m_botones = new QWidget;
    auto *totales = new QHBoxLayout;
    totales->addWidget(m_botones);
    totales->addStretch(1);
    rv->addLayout(totales);
    PageControl->addTab(res, QStringLiteral("&2 Resultados"));
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 0)
            alEntrarCriterios();
    });

    // Construye finds this panel by its object name and casts its layout to QVBoxLayout, so
    // neither the name nor the kind of layout can change on its own.
    auto *col = new QWidget;
    col->setObjectName(QStringLiteral("PanelBotones"));
    new QVBoxLayout(col);
    h->addWidget(col);

    auto accion = [this](const QString &texto, const QString &pista) {
        auto *a = new ui::Action(texto, this);
        a->setToolTip(pista);
        a->setStatusTip(pista);
        return a;
    };
    ActionAnalizar = accion(QStringLiteral("Anali&zar"),
                            QStringLiteral("Procesar informe con las condiciones fijadas"));
    ActionNuevo = accion(QStringLiteral("&Nuevo"),
                         QStringLiteral("Preparar condiciones para nueva consulta"));
    ActionEnviar = accion(
        QStringLiteral("En&viar"),
        QStringLiteral("Enviar a dispositivo de salida (Impresora, fax, correo electrónico, ...)"));
    ActionExportar =
        accion(QStringLiteral("E&xportar"), QStringLiteral("Exportar a fichero formato CSV"));
    ActionMas = accion(QStringLiteral("&Más ->"),
                       QStringLiteral("Mostrar menú contextual con más comandos"));
    ActionOrdenar = accion(QStringLiteral("Ordenar resultados"),
                           QStringLiteral("Ordenador resultados con esta columna"));
    ActionAyuda = accion(QStringLiteral("F1 A&yuda"), QString());
    ActionAyuda->setShortcut(Qt::Key_F1);
    ActionCerrar = accion(QStringLiteral("&Cerrar"), QString());
    // The actions that need a result. HabilitaAcciones switches this list on and off as the query
    // opens and closes; AgregaAccion appends to it.
    m_acciones = {ActionEnviar, ActionExportar, ActionMas};

    MenMas = new QMenu(this);
    MenMas->setObjectName(QStringLiteral("MenMas"));
    MenMas->addAction(ActionOrdenar);
    connect(MenMas, &QMenu::aboutToShow, this, [this] {
        const int c = DBGridMas->currentIndex().column();
        const QString t =
            c >= 0 ? DBGridMas->model()->headerData(c, Qt::Horizontal).toString() : QString();
        ActionOrdenar->setText(QStringLiteral("Ordenar resultados por ") + t);
    });
    connect(DBGridMas, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        if (m_mas->Active())
            MenMas->popup(DBGridMas->viewport()->mapToGlobal(p));
    });

    connect(ActionAnalizar, &QAction::triggered, this, [this] { Analizar(); });
    connect(ActionNuevo, &QAction::triggered, this, [this] { Nuevo(); });
    connect(ActionEnviar, &QAction::triggered, this, [this] { Enviar(); });
    connect(ActionExportar, &QAction::triggered, this, [this] { Exportar(); });
    connect(ActionMas, &QAction::triggered, this,
            [this] { MenMas->popup(DBGridMas->viewport()->mapToGlobal(QPoint(0, 0))); });
    connect(ActionOrdenar, &QAction::triggered, this, [this] {
        const int c = DBGridMas->currentIndex().column();
        const QList<ui::GridColumn> &cols = m_decl.columnas;
        if (c >= 0 && c < cols.size())
            Ordena(cols[c].field);
    });
    connect(ActionAyuda, &QAction::triggered, this, [this] { AbreAyuda(this, m_decl.ayuda); });
    connect(ActionCerrar, &QAction::triggered, this, [this] { ui::closeForm(this); });
    // Runs at each opening, including those that merely change the order, so formats are set again
    // on the fields of that opening. A format for a field the result lacks is passed over.
    m_mas->AfterOpen = [this](db::Dataset &ds) {
        for (const auto &[campo, formato] : m_decl.formatos)
            if (db::Field *f = ds.FindField(campo))
                f->SetDisplayFormat(formato);
        HabilitaAcciones(true);
        ActionAnalizar->setText(QStringLiteral("Actuali&zar"));
        ActionAnalizar->setToolTip(QStringLiteral("Releer datos para el informe actual"));
    };
    m_mas->AfterClose = [this](db::Dataset &) { HabilitaAcciones(false); };
}

TFormInformeCriterios::~TFormInformeCriterios()
{
    // Both callbacks use this window and its actions. They are removed before Close so that
    // closing the query does not call into a window that is being destroyed.
    m_mas->AfterOpen = nullptr;
    m_mas->AfterClose = nullptr;
    m_mas->Close();
}

// Completes the window the constructor left half built: columns, calculated fields, totals boxes
// and buttons. Extra actions must already have been added, because the button column takes those
// it finds in m_acciones at this point.
void TFormInformeCriterios::Construye(const DeclaracionInforme &decl)
{
    m_decl = decl;
    setObjectName(decl.nombre);
    setWindowTitle(decl.titulo);
    for (const db::CalcFieldDef &c : decl.calculados)
        m_mas->AddCalcField(c);
    if (decl.calcula)
        m_mas->OnCalcFields = [f = decl.calcula](db::Dataset &ds) { f(ds); };
    DBGridMas->setColumns(decl.columnas);
    DBGridMas->setSortable(true, [this](const QString &campo, Qt::SortOrder) { Ordena(campo); });

    // Totals boxes: "Nº" and the declared amounts.
    auto *g = new QGridLayout(m_botones);
    g->setContentsMargins(0, 0, 0, 0);
    // Boxes go three to a line, each line taking two grid rows, title above amount. Box 4 has its
    // title at row 2 and its amount at row 3, both in column 1.
    auto caja = [&](const QString &titulo, const QString &nombre, int i) {
        auto *t = new QLabel(titulo);
        auto *l = new QLabel;
        l->setObjectName(nombre);
        l->setFrameShape(QFrame::StyledPanel);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(110);
        g->addWidget(t, (i / 3) * 2, i % 3);
        g->addWidget(l, (i / 3) * 2 + 1, i % 3);
        return l;
    };
    LabelNum = caja(QStringLiteral("Nº"), QStringLiteral("LabelNum"), 0);
    // The labels are kept in the order of the declared totals; ejecutaConsulta pairs them by
    // index. The row count has box 0, so the first total takes box 1.
    for (int i = 0; i < decl.totales.size(); ++i)
        LabelTotales << caja(decl.totales[i].titulo, decl.totales[i].nombre, i + 1);

    // The column of buttons.
    auto *col = findChild<QWidget *>(QStringLiteral("PanelBotones"));
    auto *cv = static_cast<QVBoxLayout *>(col->layout());
    // The button mirrors its action: a change of text, state, visibility or hint reaches it
    // through the changed signal. This is how "Analizar" turns into "Actualizar" on the button
    // without other code knowing of it.
    auto boton = [&](ui::Action *a) {
        auto *b = new QPushButton(a->text());
        b->setToolTip(a->toolTip());
        b->setMinimumWidth(110);
        connect(b, &QPushButton::clicked, a, [a] { a->execute(); });
        connect(a, &QAction::changed, b, [a, b] {
            b->setText(a->text());
            b->setEnabled(a->isEnabled());
            b->setVisible(a->isVisible());
            b->setToolTip(a->toolTip());
        });
        b->setEnabled(a->isEnabled());
        b->setVisible(a->isVisible());
        cv->insertWidget(cv->count() - (cv->property("fin").toBool() ? 1 : 0), b);
        return b;
    };
    // The property marks that the column already has its buttons, so running this again does not
    // put in a second set.
    if (ActionAnalizar->property("boton").isNull()) {
        ActionAnalizar->setProperty("boton", true);
        boton(ActionAnalizar)->setDefault(true);
        boton(ActionNuevo);
        boton(ActionEnviar);
        boton(ActionExportar);
        // The standard actions in this list have no "enBoton" property, which reads as false, so
        // they are not given two buttons.
        for (ui::Action *a : m_acciones)
            if (a->property("enBoton").toBool())
                boton(a);
        boton(ActionMas);
        cv->addStretch(1);
        boton(ActionAyuda);
        boton(ActionCerrar);
    }
    HabilitaAcciones(false);
    PageControl->setCurrentIndex(0);
    resize(1400, 900);
}

TFrameFilHorMulBD *TFormInformeCriterios::CreaMultiple(const char *nombre,
                                                       const QString &campoCodigo,
                                                       const QString &campoNombre,
                                                       const QString &tabla, const QString &caption)
{
    auto *f = new TFrameFilHorMulBD;
    f->setObjectName(QString::fromLatin1(nombre));
    f->Configura(campoCodigo, campoNombre, tabla, caption);
    return f;
}

TFrameFilHorFecha *TFormInformeCriterios::CreaFecha(const char *nombre, const QString &etiqueta)
{
    auto *f = new TFrameFilHorFecha;
    f->setObjectName(QString::fromLatin1(nombre));
    f->LabelMas->setText(etiqueta);
    return f;
}

// Gives back two things: the combo, which a criterion reads, and through caja the box with label
// and combo, which is what goes into the panel with AgregaPar. The box has no parent until it is
// placed there.
QComboBox *TFormInformeCriterios::CreaCombo(QWidget *&caja, const char *nombre,
                                            const QString &etiqueta, const QStringList &items,
                                            int anchoEtiqueta)
{
    caja = new QWidget;
    auto *h = new QHBoxLayout(caja);
    h->setContentsMargins(0, 0, 0, 0);
    auto *l = new QLabel(etiqueta);
    l->setMinimumWidth(anchoEtiqueta);
    h->addWidget(l);
    auto *c = new QComboBox;
    c->setObjectName(QString::fromLatin1(nombre));
    c->addItems(items);
    h->addWidget(c, 1);
    return c;
}

// Either side may be null and leaves its cell empty; the row advances all the same, so the pairs
// stay aligned.
void TFormInformeCriterios::AgregaPar(QWidget *izquierda, QWidget *derecha)
{
    if (izquierda)
        m_pares->addWidget(izquierda, m_fila, 0);
    if (derecha)
        m_pares->addWidget(derecha, m_fila, 1);
    ++m_fila;
}

ui::Action *TFormInformeCriterios::AgregaAccion(const QString &texto, const QString &pista,
                                                std::function<void()> ejecuta, bool boton,
                                                bool menu)
{
    auto *a = new ui::Action(texto, this);
    a->setToolTip(pista);
    a->setStatusTip(pista);
    a->setProperty("enBoton", boton);
    // The test is repeated at the moment of use, so the function given can count on a current row.
    // AgregaAccionPermiso relies on this when it reads the row's key.
    connect(a, &QAction::triggered, this, [this, f = std::move(ejecuta)] {
        if (m_mas->Active() && !m_mas->IsEmpty())
            ui::guarded(this, f);
    });
    if (menu)
        MenMas->addAction(a);
    m_acciones << a;
    return a;
}

// The permission is looked up when the action is used, not when it is created, so the action shows
// enabled to users without it. With callado the refusal gives no message.
ui::Action *TFormInformeCriterios::AgregaAccionPermiso(const QString &texto, const QString &pista,
                                                       int area, const QString &campo,
                                                       std::function<void(int)> abre, bool boton,
                                                       bool menu, bool callado)
{
    return AgregaAccion(
        texto, pista,
        [this, area, campo, callado, abre = std::move(abre)] {
            if (!TienePermiso(area, 0)) {
                if (!callado)
                    ui::error(QStringLiteral("No autorizado a realizar esta operación"), this);
                return;
            }
            abre(m_mas->FieldByName(campo).AsInteger());
        },
        boton, menu);
}

namespace CalculoSql {

namespace {

bool dialectoSqlite()
{
    return DApp->Base().dialect() == db::Dialect::SQLite;
}

// Codes 2 and 1 with texts B and A give "(CASE columna WHEN 1 THEN 'A' WHEN 2 THEN 'B' END)".
// There is no ELSE, so a code outside the table gives NULL. The table must have an entry, as a
// CASE without WHEN is not valid SQL. Code and text go into a single arg call, so a "%1" inside a
// text is not replaced.
template <class K>
QString casoSql(const QString &columna, const QHash<K, QString> &valores,
                const std::function<QString(const K &)> &clave)
{
    // In the order of the codes, so that a statement's text stays the same.
    QList<K> claves = valores.keys();
    std::sort(claves.begin(), claves.end());
    QString t = QStringLiteral("(CASE ") + columna;
    for (const K &k : claves)
        t += QStringLiteral(" WHEN %1 THEN %2").arg(clave(k), db::sql::quoted(valores.value(k)));
    return t + QStringLiteral(" END)");
}

} // namespace

QString Caso(const QString &columna, const QHash<QString, QString> &valores)
{
    return casoSql<QString>(columna, valores, [](const QString &k) { return db::sql::quoted(k); });
}

QString Caso(const QString &columna, const QHash<int, QString> &valores)
{
    return casoSql<int>(columna, valores, [](const int &k) { return QString::number(k); });
}

// Days from fecha to hasta, positive when fecha is the earlier: the 1st at 18:30 against the 10th
// of the same month gives 9. The time is removed before subtracting; otherwise part of a day would
// be lost and the truncation would give 8.
QString Dias(const QString &fecha, const QDate &hasta)
{
    // A date kept with a time of day counts as its day, as the code reads it.
    if (dialectoSqlite())
        return QStringLiteral("CAST(julianday(%1) - julianday(date(%2)) AS INTEGER)")
            .arg(db::sql::quoted(hasta.toString(Qt::ISODate)), fecha);
    return QStringLiteral("(%1 - CAST(%2 AS DATE))")
        .arg(db::sql::dateLiteral(db::Dialect::PostgreSQL, hasta), fecha);
}

// Both databases cut the division of two integers, 7/2 giving 3; with one side passed through here
// the result is 3.5.
QString Real(const QString &expr)
{
    return QStringLiteral("CAST(%1 AS DOUBLE PRECISION)").arg(expr);
}

// Drops the decimals in both dialects: 2.7 gives 2. PostgreSQL rounds when it casts to an integer
// and would give 3, hence the TRUNC; SQLite's cast already cuts.
QString Entero(const QString &real)
{
    return dialectoSqlite() ? QStringLiteral("CAST(%1 AS INTEGER)").arg(real)
                            : QStringLiteral("CAST(TRUNC(%1) AS INTEGER)").arg(real);
}

// PostgreSQL has no ROUND to a number of decimals for double precision, just for NUMERIC, so the
// cast cannot be left out there.
QString Importe(const QString &expr)
{
    return dialectoSqlite() ? QStringLiteral("ROUND(%1, 2)").arg(expr)
                            : QStringLiteral("ROUND(CAST(%1 AS NUMERIC), 2)").arg(expr);
}

// In ascending order PostgreSQL puts NULL last and SQLite puts it first, so just the former has to
// be told. The NOCASE collation is SQLite's own and makes sense for texts alone.
QString Termino(const QString &termino, bool texto)
{
    if (!dialectoSqlite())
        return termino + QStringLiteral(" NULLS FIRST");
    return texto ? termino + QStringLiteral(" COLLATE NOCASE") : termino;
}

QString Columna(const QString &campo)
{
    return QStringLiteral("tramonta_") + campo;
}

// Wraps the statement so that calculated columns can be sorted on. A result with Codigo and Nombre
// and a calculated Edad gives "SELECT tramonta_c.Codigo, tramonta_c.Nombre, (...) AS tramonta_Edad
// FROM (...) tramonta_c". The calculated SQL stands outside the inner statement, so it must use
// the result's column names, not the inner aliases. Columns with the prefix come from an earlier
// sort and are skipped, or they would pile up. Without known fields the answer is empty.
QString ConCalculados(const QString &sentencia, const db::Dataset &ds,
                      const QList<QPair<QString, QString>> &calculados)
{
    QStringList columnas;
    for (int i = 0; i < ds.FieldCount(); ++i) {
        const db::Field &f = ds.Fields(i);
        if (!f.Calculated() &&
            !f.FieldName().startsWith(QLatin1String("tramonta_"), Qt::CaseInsensitive))
            columnas << QStringLiteral("tramonta_c.") + f.FieldName();
    }
    if (columnas.isEmpty())
        return {};
    for (const auto &[campo, sql] : calculados)
        columnas << QStringLiteral("%1 AS %2").arg(sql, Columna(campo));
    return QStringLiteral("SELECT %1 FROM (%2) tramonta_c")
        .arg(columnas.join(QStringLiteral(", ")), sentencia);
}

} // namespace CalculoSql

// A null title shows the field name as heading.
ui::GridColumn ColumnaInforme(const char *campo, const char *titulo)
{
    ui::GridColumn g;
    g.field = QString::fromLatin1(campo);
    g.title = titulo ? QString::fromUtf8(titulo) : g.field;
    return g;
}

void TFormInformeCriterios::SeparadorMenu()
{
    MenMas->addSeparator();
}

// Adds the row actions that reports share and hands them back through the reference parameters.
// Three of them are created with buttons and without a menu entry, then put into the menu by hand,
// so that entries and separators come in the order written here.
void TFormInformeCriterios::AgregaAccionesFila(const AccionesFilaInforme &d, ui::Action *&poliza,
                                               ui::Action *&recibo, ui::Action *&siniestro,
                                               ui::Action *&cobAnuComision,
                                               ui::Action *&gestionCliente, ui::Action *&cliente,
                                               ui::Action *&correspondencia)
{
    const QString campoPoliza = d.campoPoliza;
    poliza =
        AgregaAccionPermiso(QStringLiteral("&Póliza"), QStringLiteral("Ir a póliza o propuesta"),
                            22, campoPoliza, d.abrePoliza, true, false, d.polizaCallada);
    recibo = AgregaAccion(d.textoRecibo, d.pistaRecibo, d.recibo, true, false);
    siniestro = AgregaAccion(
        QStringLiteral("&Siniestro/s"),
        QStringLiteral("Mostrar siniestro/s de la póliza seleccionada"),
        [this, campoPoliza, muestra = d.siniestros] {
            muestra(m_mas->FieldByName(campoPoliza).AsInteger());
        },
        true, false);
    SeparadorMenu();
    MenMas->addAction(poliza);
    SeparadorMenu();
    MenMas->addAction(recibo);
    cobAnuComision = AgregaAccion(QStringLiteral("Ir a cobros, anulaciones y comisiones"),
                                  QStringLiteral("Ir a cobros, anulaciones y comisiones"),
                                  d.cobAnuComision, false, true);
    SeparadorMenu();
    MenMas->addAction(siniestro);
    SeparadorMenu();
    const QString tomador = QStringLiteral("IDTomador");
    gestionCliente =
        AgregaAccionPermiso(QStringLiteral("Ver tomador en Gestión clientes"), d.pistaGestion, 59,
                            tomador, d.gestionCliente, false, true);
    cliente = AgregaAccionPermiso(QStringLiteral("Ir a ficha tomador cliente"),
                                  QStringLiteral("Ir a ficha tomador cliente"), 15, tomador,
                                  d.cliente, false, true, d.clienteCallado);
    SeparadorMenu();
    correspondencia = AgregaAccion(QStringLiteral("Llevar resultados a correspondencia"),
                                   QStringLiteral("Llevar resultados a correspondencia"),
                                   d.correspondencia, false, true);
    // Looked up once, while the window is being built: the service has to be registered before
    // that, or the action stays off for this window's whole life.
    if (!ServiciosCorrespondencia::registrados())
        correspondencia->setProperty("sinServicio", true);
}

void TFormInformeCriterios::HabilitaAcciones(bool flag)
{
    // An action whose service is not there stays off.
    for (ui::Action *a : m_acciones)
        a->setStateEnabled(flag && !a->property("sinServicio").toBool());
}

void TFormInformeCriterios::alEntrarCriterios()
{
    ActionAnalizar->setText(QStringLiteral("Anali&zar"));
    ActionAnalizar->setToolTip(QStringLiteral("Procesar informe con las condiciones fijadas"));
}

QString TFormInformeCriterios::Sentencia() const
{
    return m_mas->SQLText();
}

// The legend is read back from the memo, its single store. An empty memo needs its own case
// because splitting an empty text gives a list with one empty line, not an empty list.
QStringList TFormInformeCriterios::Leyenda() const
{
    const QString t = MemoLey->toPlainText();
    return t.isEmpty() ? QStringList() : t.split(QLatin1Char('\n'));
}

// Answers true when a result with rows is left open. It is false when the window's own check
// refuses, when no criterion is set and when nothing was found, since ejecutaConsulta then closes
// the query.
bool TFormInformeCriterios::Analizar()
{
    // The criterion being edited validates and stores itself as it loses the focus.
    if (QWidget *w = focusWidget())
        w->clearFocus();
    // Asked before anything is closed, so a refusal leaves the previous result and its legend as
    // they were.
    if (AntesDeAnalizar && !AntesDeAnalizar())
        return false;
    m_mas->Close();
    MemoLey->clear();
    ConsultaCriterios c;
    for (const CriterioInforme &criterio : m_criterios)
        criterio(c);
    if (c.vacia()) {
        ui::error(QStringLiteral("No se han fijado condiciones para realizar la consulta."), this);
        return false;
    }
    m_condiciones = c;
    MemoLey->setPlainText(c.leyendas().join(QLatin1Char('\n')));
    QString sql = m_decl.consulta;
    // The declared statement is cut at its first WHERE, and condicionBase puts a new one in its
    // place: "SELECT ... FROM Tabla t", then " WHERE t.Baja=0", then " AND t.Codigo=:c0". A
    // subquery with a WHERE in the column list would be cut there, so a declaration must not have
    // one.
    if (const int w = sql.indexOf(QStringLiteral(" WHERE"), 0, Qt::CaseInsensitive); w >= 0)
        sql.truncate(w);
    m_cuerpo = sql + m_decl.condicionBase + c.sql();
    m_orden = m_decl.campoInicial.isEmpty() ? QStringList() : QStringList{m_decl.campoInicial};
    // An earlier sort on a calculated field may have left an in-memory order set; it would
    // override the order of the new statement.
    m_mas->SetIndexFieldNames(QString());
    m_mas->SetPagingKey(m_decl.clave);
    // How the last criteria were read says nothing about these, so ejecutaConsulta decides again
    // from the new row count.
    m_porClave = false;
    ponSentencia(m_orden);
    DBGridMas->setSortIndicatorFor(m_decl.campoInicial, Qt::AscendingOrder);
    ejecutaConsulta();
    return m_mas->Active();
}

// Writes the statement for an order, binds the criteria's values and tells the paged query how to
// find its keys. It leaves the query closed; callers open it. For a text field in third place and
// claveSql "p.Codigo", SQLite gets "ORDER BY 3 COLLATE NOCASE, p.Codigo" and PostgreSQL "ORDER BY
// 3 NULLS FIRST, p.Codigo".
void TFormInformeCriterios::ponSentencia(const QStringList &campos)
{
    // The database orders the rows, the key last, so that they are read a page at a time;
    // blanks first and texts without regard to case, as a sorted result always showed them.
    // A column already read is named by its place in the result: a name such as "Codigo"
    // may be a column of several of the statement's tables. A calculated field is ordered by
    // its SQL, added as a column after the result's own.
    auto termino = [&](const QString &campo) {
        // Index counts from 0 and SQL positions from 1. A field not found, as before the first
        // opening, is written by its name.
        const db::Field *f = m_mas->FindField(campo);
        return f ? QString::number(f->Index() + 1) : campo;
    };
    QStringList orden;
    QList<QPair<QString, QString>> calculados;
    // The same terms over the result's column names, for reading the keys first.
    QStringList terminos;
    ConsultaInforme::Claves claves;
    for (const QString &campo : campos) {
        // The key is appended at the end in any case. Skipping it here leaves orden empty when the
        // user sorts by the key, which is what allows the walk along the key below.
        if (campo.compare(m_decl.clave, Qt::CaseInsensitive) == 0)
            continue;
        const db::Field *f = m_mas->FindField(campo);
        const bool texto = f && f->DataType() == db::FieldType::String;
        if (const QString sql = f ? calculadoSql(campo) : QString(); !sql.isEmpty()) {
            calculados << qMakePair(f->FieldName(), sql);
            orden << CalculoSql::Termino(CalculoSql::Columna(f->FieldName()), texto);
            terminos << sql;
            claves.orden.append({CalculoSql::Columna(f->FieldName()), {}, texto});
        } else {
            orden << CalculoSql::Termino(termino(campo), texto);
            terminos << (f ? f->FieldName() : campo);
            claves.orden.append({f ? f->FieldName() : campo, {}, texto});
        }
    }
    // SQLite has no measure of how many rows a range keeps and takes any for a selective
    // one: over a criterion that keeps much of a large table it would read every row through
    // the criterion's index and sort them all to show the first page. Told to read the base
    // table itself, it walks the key and stops after the page.
    QString cuerpo = m_cuerpo;
    // Tried for the key's order alone: with another term first the rows have to be sorted anyway
    // and the walk could not stop after a page.
    if (m_porClave && orden.isEmpty())
        if (const QString c = cuerpoPorClave(); !c.isEmpty())
            cuerpo = c;
    QString clave = m_decl.claveSql.isEmpty() ? termino(m_decl.clave) : m_decl.claveSql;
    if (!calculados.isEmpty()) {
        cuerpo = CalculoSql::ConCalculados(cuerpo, *m_mas, calculados);
        clave = termino(m_decl.clave); // the statement's aliases are inside
    }
    orden << clave;
    m_mas->SetSQL(cuerpo + QStringLiteral(" ORDER BY ") + orden.join(QStringLiteral(", ")));
    // The stored name ":c0" is bound as "c0".
    for (const auto &[nombre, valor] : m_condiciones.valores())
        m_mas->ParamByName(nombre.mid(1)).SetValue(valor);
    // The order the statement has now, which may differ from m_orden, the one chosen for the
    // window, while a report reads the rows. ordenaParaInforme compares the two to know whether it
    // must go back.
    m_ordenSql = campos;
    // By a calculated term the database would join every row kept before sorting them: each
    // page orders the base table's keys first, with only the joins the criteria read.
    m_consulta->PonClaves(std::nullopt);
    // The earlier setting was just cleared, so if InteriorPorClaves finds no way to reduce the
    // statement, the pages are read with the full one set above.
    if (!calculados.isEmpty() && !m_decl.claveSql.isEmpty())
        if (const auto interior = InteriorPorClaves(m_cuerpo, m_decl.claveSql, terminos)) {
            claves.interior = *interior;
            // The names are numbered as terminos was filled, one for each entry of claves.orden;
            // the two lists must stay in step.
            for (int i = 0; i < claves.orden.size(); ++i)
                claves.orden[i].interior = QStringLiteral("tramonta_o%1").arg(i);
            claves.clave = m_decl.clave;
            claves.valores = m_condiciones.valores();
            m_consulta->PonClaves(std::move(claves));
        }
}

// Fills the row count, the counted totals and m_sumas, the last two with one place for each
// declared total. A total's SQL is applied to the finished result, so it must use the result's
// column names.
void TFormInformeCriterios::sumaTotales(int *filas, QList<qint64> *cuentas, bool amplio)
{
    // One pass of the database over the whole result: the window holds the rows on screen
    // only. Each row's amount is taken in the working currency, as the boxes show it.
    QStringList columnas{QStringLiteral("COUNT(*)")};
    for (const TotalInforme &t : m_decl.totales) {
        // A total without SQL still takes a column, as 0, because the results are read back by
        // position. In pesetas each row is rounded before adding: at 166.386 to the euro, two rows
        // of 1 euro give 166 + 166 = 332, where rounding the sum would give 333.
        const QString e = t.sql ? t.sql() : QStringLiteral("0");
        if (t.cuenta)
            columnas << QStringLiteral("SUM(CASE WHEN %1 THEN 1 ELSE 0 END)").arg(e);
        else if (MonedaPesetas)
            columnas << QStringLiteral("SUM(ROUND((%1) * %2))").arg(e, kPesetasPorEuro.toString(3));
        else
            columnas << QStringLiteral("SUM(%1)").arg(e);
    }
    // SQLite, knowing nothing of how many rows a range keeps, would walk an index of the
    // criterion's column and reach every row out of place (a million rows: tens of seconds):
    // told the key's order, it reads the table in place, as the pages do. A criterion that
    // keeps few rows is read through its index.
    QString cuerpo = m_cuerpo;
    if (amplio && DApp->Base().dialect() == db::Dialect::SQLite)
        cuerpo += QStringLiteral(" ORDER BY ") +
                  (m_decl.claveSql.isEmpty() ? m_decl.clave : m_decl.claveSql);
    db::Query q(&DApp->Base());
    q.SetSQL(QStringLiteral("SELECT ") + columnas.join(QStringLiteral(", ")) +
             QStringLiteral(" FROM (") + cuerpo + QStringLiteral(") tramonta_tot"));
    for (const auto &[nombre, valor] : m_condiciones.valores())
        q.ParamByName(nombre.mid(1)).SetValue(valor);
    q.Open();
    *filas = q.Fields(0).AsInteger();
    m_sumas = QList<Money>(m_decl.totales.size());
    *cuentas = QList<qint64>(m_decl.totales.size());
    for (int i = 0; i < m_decl.totales.size(); ++i) {
        // Column 0 is the row count, so total i is at i + 1. Over no rows SUM gives NULL, taken as
        // 0 for the counts. In pesetas the SQL has already converted the amounts; otherwise
        // EurosAMoneda does it here.
        const db::Field &f = q.Fields(i + 1);
        if (m_decl.totales[i].cuenta)
            (*cuentas)[i] = f.IsNull() ? 0 : qint64(f.AsFloat());
        else
            m_sumas[i] = MonedaPesetas ? Money::fromDouble(f.AsFloat()) : EurosAMoneda(f.AsMoney());
    }
}

namespace {

// The base table of a report's statement: the table after FROM with the key's alias.
QRegularExpressionMatch tablaBase(const QString &cuerpo, const QString &alias)
{
    // Without an alias the answer is a match that found nothing, which the callers below test
    // before touching the statement.
    if (alias.isEmpty())
        return {};
    // For alias "p", "FROM Polizas p" or "FROM Polizas AS p" captures Polizas, and the match ends
    // just after the alias, where cuerpoPorClave inserts its words. A table reached by a JOIN is
    // not found.
    const QRegularExpression re(
        QStringLiteral("\\bFROM\\s+(\\w+)\\s+(?:AS\\s+)?%1\\b").arg(QRegularExpression::escape(alias)),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(cuerpo);
}

// The key's alias and column in the statement ("p", "Codigo").
QPair<QString, QString> claveBase(const DeclaracionInforme &d)
{
    const QString k = d.claveSql.isEmpty() ? d.clave : d.claveSql;
    const qsizetype punto = k.indexOf(QLatin1Char('.'));
    // A key without an alias gives two empty texts; tablaBase then finds nothing and the reading
    // along the key is not used.
    if (punto < 0)
        return {};
    return {k.left(punto), k.mid(punto + 1)};
}

// Below this many rows either way of reading is quick.
constexpr int kFilasRecorrido = 10000;

} // namespace

// Makes "FROM Polizas p NOT INDEXED ..." of the body. The words are SQLite's, which is why
// m_porClave is set just for that database. They bar the table's indexes but not its own row
// order. An empty answer leaves the body as it is.
QString TFormInformeCriterios::cuerpoPorClave() const
{
    const auto m = tablaBase(m_cuerpo, claveBase(m_decl).first);
    if (!m.hasMatch())
        return {};
    QString c = m_cuerpo;
    c.insert(m.capturedEnd(0), QStringLiteral(" NOT INDEXED"));
    return c;
}

// Tells, before the totals are computed, whether the criteria keep many rows. It answers true for
// other databases, where the answer changes nothing, and when the base table cannot be found.
bool TFormInformeCriterios::muchasFilas()
{
    if (DApp->Base().dialect() != db::Dialect::SQLite)
        return true;
    const auto m = tablaBase(m_cuerpo, claveBase(m_decl).first);
    if (!m.hasMatch())
        return true;
    // The statement's tables and conditions alone, as far as the limit: few rows cost little
    // through any index, many at most the limit's reads.
    db::Query q(&DApp->Base());
    // Takes the body from FROM onwards, leaving out its columns. The inner LIMIT ends the count at
    // 10000, so reaching that figure means "that many or more"; 9999 is an exact count and answers
    // false.
    q.SetSQL(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 %1 LIMIT %2) tramonta_hay")
                 .arg(m_cuerpo.mid(m.capturedStart(0)), QString::number(kFilasRecorrido)));
    for (const auto &[nombre, valor] : m_condiciones.valores())
        q.ParamByName(nombre.mid(1)).SetValue(valor);
    q.Open();
    return q.Fields(0).AsInteger() >= kFilasRecorrido;
}

bool TFormInformeCriterios::recorreClave(int filas)
{
    if (DApp->Base().dialect() != db::Dialect::SQLite || filas < kFilasRecorrido)
        return false;
    const auto [alias, columna] = claveBase(m_decl);
    const auto m = tablaBase(m_cuerpo, alias);
    if (!m.hasMatch())
        return false;
    // The greatest key, read from the key's own index, stands for the table's size: the
    // key is walked when the criteria keep a twentieth of it or more. Walking then meets a
    // page's rows within some thousand rows; at worst (the rows kept all at the end) it reads
    // the table once, as the totals just did.
    const qint64 mayor = DApp->Base()
                             .scalar(QStringLiteral("SELECT MAX(%1) FROM %2")
                                         .arg(columna, m.captured(1)))
                             .toLongLong();
    // With a greatest key of 200000, 10000 rows are enough (10000 * 20 = 200000); with 300000 they
    // are not. The product is taken in 64 bits because beyond some 107 million rows it would not
    // fit an int.
    return qint64(filas) * 20 >= mayor;
}

// Opens the statement ponSentencia has set and fills the information and the totals. Both are read
// from the database with the same criteria, so the count is right even though the grid holds just
// some pages.
void TFormInformeCriterios::ejecutaConsulta()
{
    ui::HourglassGuard reloj;
    // Switches the controls on again on leaving, also when a query throws.
    struct Parado
    {
        db::Query &q;
        explicit Parado(db::Query &q) : q(q) { q.DisableControls(); }
        ~Parado() { q.EnableControls(); }
    } parado(*m_mas);
    {
        // The inner block ends before the "not found" message, so the progress window is gone by
        // the time that box appears.
        ProgresoPaso progreso(this, 0, QStringLiteral("Preparando consulta"));
        // The totals first: how many rows the criteria keep chooses how the pages are read.
        int n = 0;
        QList<qint64> cuentas;
        const bool amplio = muchasFilas();
        sumaTotales(&n, &cuentas, amplio);
        // m_porClave changes the text of the statement, so it has to be written again, in the
        // order it already had. When that order has a term besides the key the body comes out
        // unchanged.
        if (amplio && recorreClave(n)) {
            m_porClave = true;
            ponSentencia(m_ordenSql);
        }
        if (TFormMed *m = progreso.get()) {
            m->Mensaje(QStringLiteral("Calculando resultados"));
            // Lets the new message be painted before Open keeps the program busy.
            QCoreApplication::processEvents();
        }
        m_mas->Open();
        // The moment of the reading, which Enviar later puts on the report as its date and time
        // instead of the moment of printing.
        FechaInforme = QDateTime::currentDateTime();
        LabelUsu->setText(QStringLiteral("Usuario: ") + NombreUsuario);
        LabelFec->setText(QStringLiteral("Fecha/Hora: ") +
                          FechaInforme.toString(QStringLiteral("dd/MM/yyyy - hh:mm")));
        LabelNum->setText(QString::number(n));
        for (int i = 0; i < LabelTotales.size(); ++i)
            LabelTotales[i]->setText(m_decl.totales[i].cuenta
                                         ? QString::number(cuentas[i])
                                         : FormateaImporte(MonedaAEuros(m_sumas[i])));
        if (!m_mas->IsEmpty()) {
            m_mas->First();
            AjustaColumnas(*DBGridMas, 50);
            PageControl->setCurrentIndex(1);
            DBGridMas->setFocus();
        }
    }
    // Closing the empty result also switches the row actions off through AfterClose, and makes
    // Analizar answer false.
    if (m_mas->IsEmpty()) {
        m_mas->Close();
        ui::error(m_decl.noEncontrado, this);
    }
}

// The cleaning functions run first and the window's own AlLimpiar after them, so it can set
// starting values that the cleaning would wipe out. Closing the query turns off the actions that
// need a result.
void TFormInformeCriterios::Nuevo()
{
    PageControl->setCurrentIndex(0);
    for (const auto &limpia : Limpiezas)
        limpia();
    if (AlLimpiar)
        AlLimpiar();
    m_mas->Close();
    MemoLey->clear();
}

// A field of the result can be ordered by the database. A calculated one needs its SQL declared
// and the query open, as the wrapping statement is built from the fields already read. An unknown
// name answers false.
bool TFormInformeCriterios::ordenableEnSql(const QString &campo) const
{
    if (!m_mas->FindField(campo))
        return false;
    for (const db::CalcFieldDef &c : m_decl.calculados)
        if (c.name.compare(campo, Qt::CaseInsensitive) == 0)
            return m_mas->Active() && !calculadoSql(campo).isEmpty();
    return true;
}

// Empty when the field has no SQL declared or its function gives none at present; callers take
// both as "sort it in memory". The parentheses let the expression be used inside a larger one.
QString TFormInformeCriterios::calculadoSql(const QString &campo) const
{
    for (const auto &[nombre, sql] : m_decl.calculadosSql)
        if (nombre.compare(campo, Qt::CaseInsensitive) == 0) {
            const QString t = sql ? sql() : QString();
            return t.isEmpty() ? t : QStringLiteral("(%1)").arg(t);
        }
    return {};
}

// Reopens the result in another order and goes back to the row that was current, found again by
// its key. A non-empty indice is the order applied in memory, used with empty campos so that the
// database returns the rows by key.
void TFormInformeCriterios::abreOrdenado(const QStringList &campos, const QString &indice)
{
    m_mas->CheckBrowseMode();
    QVariant actual;
    if (m_mas->Active() && !m_mas->IsEmpty())
        actual = m_mas->FieldByName(m_decl.clave).Value();
    m_mas->DisableControls();
    // Restores the controls even if the new statement fails to open.
    struct Vuelve
    {
        db::Query &q;
        ~Vuelve() { q.EnableControls(); }
    } vuelve{*m_mas};
    m_mas->Close();
    m_mas->SetIndexFieldNames(indice);
    ponSentencia(campos);
    m_mas->Open();
    if (actual.isValid())
        m_mas->Locate(m_decl.clave, actual);
}

void TFormInformeCriterios::Ordena(const QString &campo)
{
    if (campo.isEmpty())
        return;
    ui::HourglassGuard reloj;
    // The chosen order, the indicator and the bold title are set after the reopening, so if it
    // throws they keep showing the previous choice.
    ui::guarded(this, [&] {
        if (ordenableEnSql(campo)) {
            abreOrdenado({campo});
        } else {
            // A calculated field the database cannot give is known only in the rows read:
            // every row is read and sorted here.
            abreOrdenado({}, campo);
        }
        m_orden = {campo};
        DBGridMas->setSortIndicatorFor(campo, Qt::AscendingOrder);
        // The chosen title in bold, the others plain.
        QFont f = DBGridMas->horizontalHeader()->font();
        for (int i = 0; i < m_decl.columnas.size(); ++i) {
            f.setBold(m_decl.columnas[i].field.compare(campo, Qt::CaseInsensitive) == 0);
            DBGridMas->model()->setHeaderData(i, Qt::Horizontal, f, Qt::FontRole);
        }
    });
}

QStringList TFormInformeCriterios::OrdenFilas() const
{
    return m_orden;
}

// An empty list means that the report has finished and the window's order is to come back;
// otherwise the answer tells whether the rows now come in the order asked for.
bool TFormInformeCriterios::ordenaParaInforme(const QStringList &campos)
{
    if (!m_mas->Active())
        return campos.isEmpty();
    // Back to the window's own order once the report has read the rows.
    if (campos.isEmpty()) {
        if (m_mas->IndexFieldNames().isEmpty() && m_ordenSql != m_orden)
            abreOrdenado(m_orden);
        return true;
    }
    // All or nothing: one field the database cannot order refuses the whole request, and nothing
    // is reopened.
    for (const QString &c : campos)
        if (!ordenableEnSql(c))
            return false;
    // The rows are sorted in memory at this point and a new statement order would undo what the
    // user chose.
    if (!m_mas->IndexFieldNames().isEmpty())
        return false;
    if (campos != m_ordenSql)
        abreOrdenado(campos);
    return true;
}

// Does nothing without a registered service or when the batch chosen is 0.
void IncluyeEnCorrespondencia(int cliente, int poliza, int recibo, int siniestro)
{
    const ServiciosCorrespondencia *s = ServiciosCorrespondencia::registrados();
    if (!s)
        return;
    if (const int lote = s->eligeLote(0); lote != 0)
        s->incluye(lote, cliente, poliza, recibo, siniestro);
}

void TFormInformeCriterios::LlevaACorrespondencia(const QString &campoCliente,
                                                  const QString &campoPoliza,
                                                  const QString &campoRecibo)
{
    const ServiciosCorrespondencia *s = ServiciosCorrespondencia::registrados();
    if (!s)
        return;
    const int lote = s->selecciona();
    // A batch of 0 takes no rows, yet the correspondence window is opened below in either case.
    if (lote != 0) {
        ui::HourglassGuard reloj;
        db::Query &q = *m_mas;
        q.DisableControls();
        // Brings the grid back to its first row and switches it on again, also when adding a row
        // throws halfway.
        struct Vuelve
        {
            db::Query &q;
            ~Vuelve()
            {
                q.First();
                q.EnableControls();
            }
        } vuelve{q};
        // A report without one of these columns passes an empty name and the batch gets 0 for it.
        auto entero = [&q](const QString &campo) {
            return campo.isEmpty() ? 0 : q.FieldByName(campo).AsInteger();
        };
        // The results go into the batch together.
        db::Transaction t(DApp->Base());
        // Goes through the whole result, beyond the rows on screen. The commit after it is reached
        // when all of them have been added.
        for (q.First(); !q.Eof(); q.Next())
            s->anadeCliente(lote, entero(campoCliente), entero(campoPoliza), entero(campoRecibo),
                            0);
        t.commit();
    }
    s->abre(lote);
}

void TFormInformeCriterios::Enviar()
{
    if (!m_mas->Active())
        return;
    // The options dialog is made anew for each sending and must live until EnviarInforme returns.
    // This deletes it on any way out and, through the reference, sets m_opciones back to null.
    struct Libera
    {
        QDialog *&d;
        ~Libera()
        {
            delete d;
            d = nullptr;
        }
    } libera{m_opciones};
    if (m_decl.opciones)
        m_opciones = m_decl.opciones(this);
    // Receives null when the report declares no options dialog.
    if (AntesDeEnviar)
        AntesDeEnviar(m_opciones);
    // The report reads its rows from the window's own query through m_filas, so it covers the
    // result on display and not the criteria as they may have been edited since.
    EnviarInforme(m_filas.get(), NombreUsuario, TextoLeyendaInforme(Leyenda()), FechaInforme,
                  FechaInforme, QString(), m_decl.informes, m_opciones);
}

// With an empty archivo the user is asked for the file, and an empty answer cancels. Passing a
// name skips the question.
void TFormInformeCriterios::Exportar(const QString &archivo)
{
    if (!m_mas->Active())
        return;
    QString nombre = archivo;
    if (nombre.isEmpty()) {
        nombre = PideArchivoCsv(this);
        if (nombre.isEmpty())
            return;
    }
    ui::guarded(this, [&] {
        ui::HourglassGuard reloj;
        ExportaRejilla(*DBGridMas, nombre);
    });
}
