/*
 * Keeps lists of chosen records and publishes them as SQL code lists and legends. An inclusion
 * runs from the menu to the frame's incluir, which gets a code from a picker; ponFila reads that
 * record and puts its item in the list, and actualiza has recalcula rebuild the results. The items
 * are the only stored selection: codes and texts are derived from them again after each change.
 * Code that alters the list must therefore call actualiza afterwards, or the published values go
 * stale.
 */
#include "FrameFilHorMulBD.h"

#include "FormLisBusca.h"
#include "MarcosFiltro.h"
#include "Selecciona.h"
#include "core/DApp.h"
#include "platform/db/Dialect.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/HourglassGuard.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QMenu>
#include <QToolButton>

namespace {
// Longest name kept in an item, in characters; it also limits what each record adds to the legend.
constexpr int kLargoNombre = 20;

// One table for the whole program, keyed by table name, case included. As a local static it is
// built on first use, so RegistraSelector can be called at any time, even during static
// initialisation.
QMap<QString, TFrameFilHorMulBD::Selector> &selectores()
{
    static QMap<QString, TFrameFilHorMulBD::Selector> m{
        {QStringLiteral("Compania"), [] { return SeleccionaCompania(0); }},
        {QStringLiteral("Proveedo"), [] { return SeleccionaProveedor(0); }},
        {QStringLiteral("Subagent"), [] { return SeleccionaSubAgente(0); }},
        {QStringLiteral("tblInspector"), [] { return SeleccionaInspector(0); }},
        {QStringLiteral("Cliente"), [] { return SeleccionaCliente(0); }},
        {QStringLiteral("Motivo"), [] { return SeleccionaMotivo(0); }},
        {QStringLiteral("ClaRie"), [] { return SeleccionaClaRiesgo(0); }},
        {QStringLiteral("UsoRie"), [] { return SeleccionaUsoRiesgo(0); }},
        {QStringLiteral("Entidad"), [] { return SeleccionaEntidad(); }},
    };
    return m;
}
} // namespace

// Creates the widgets but places none of them; each derived constructor does that through
// disposicion once it has its own header widget. The pure virtual methods are reached only from
// the connected lambdas, after construction.
TFrameMultiSel::TFrameMultiSel(const QString &nombre, const QString &textoVacio, QWidget *parent)
    : QWidget(parent), m_textoVacio(textoVacio)
{
    setObjectName(nombre);
    LabelSel = new QLabel(textoVacio, this);
    LabelSel->setObjectName(QStringLiteral("LabelSel"));
    SpeedButtonDet = new QToolButton(this);
    SpeedButtonDet->setObjectName(QStringLiteral("SpeedButtonDet"));
    SpeedButtonDet->setText(QStringLiteral("->"));
    SpeedButtonDet->setAutoRaise(true);
    SpeedButtonDet->setFocusPolicy(Qt::NoFocus);
    ListBoxMas = new QListWidget(this);
    ListBoxMas->setObjectName(QStringLiteral("ListBoxMas"));
    ListBoxMas->setToolTip(QStringLiteral("Pulse tecla de 'menú contextual' o haga clic con botón "
                                          "derecho de ratón sobre la lista"));
    ListBoxMas->setContextMenuPolicy(Qt::CustomContextMenu);

    MenMas = new QMenu(this);
    ActionIncluir = new QAction(QStringLiteral("&Incluir"), this);
    ActionIncluir->setToolTip(QStringLiteral("Incluir valor"));
    ActionExcluir = new QAction(QStringLiteral("&Excluir"), this);
    ActionExcluir->setToolTip(QStringLiteral("Excluir valor"));
    ActionExcluirTodos = new QAction(QStringLiteral("E&xcluir todos"), this);
    ActionExcluirTodos->setToolTip(QStringLiteral("Excluir todos los valores"));
    ActionExcluir->setEnabled(false);
    ActionExcluirTodos->setEnabled(false);
    MenMas->addActions({ActionIncluir, ActionExcluir, ActionExcluirTodos});

    // The only one of the three actions that queries the database, and the only one run through
    // ui::guarded; the other two just change the list.
    connect(ActionIncluir, &QAction::triggered, this,
            [this] { ui::guarded(this, [&] { incluir(); }); });
    connect(ActionExcluir, &QAction::triggered, this, [this] { Excluir(); });
    connect(ActionExcluirTodos, &QAction::triggered, this, [this] { ExcluirTodos(); });
    connect(SpeedButtonDet, &QToolButton::clicked, this,
            [this] { MenMas->popup(ListBoxMas->mapToGlobal(QPoint(ListBoxMas->width(), 0))); });
    connect(ListBoxMas, &QWidget::customContextMenuRequested, this,
            [this] { MenMas->popup(QCursor::pos()); });
    // Selecting does not change the content, so only the menu and the label are refreshed, not the
    // results.
    connect(ListBoxMas, &QListWidget::itemSelectionChanged, this, [this] { estadoMenu(); });
}

// The results are emptied by recomputing them from the empty list, which also lets a derived frame
// reset its extra ones, such as CondicionGrupo.
void TFrameMultiSel::Limpia()
{
    ListBoxMas->clear();
    actualiza();
}

void TFrameMultiSel::Excluir()
{
    // Deleting a QListWidgetItem also removes it from its list, and with no current item this
    // deletes a null pointer, which does nothing.
    delete ListBoxMas->currentItem();
    actualiza();
}

void TFrameMultiSel::ExcluirTodos()
{
    ListBoxMas->clear();
    actualiza();
}

// The query must have a :codigo parameter and return the code in column 0 and the name in column
// 1.
void TFrameMultiSel::ponFila(const QString &sql, const QVariant &codigo)
{
    ui::HourglassGuard reloj;
    const db::ResultSet rs = DApp->Base().select(sql, {{QStringLiteral("codigo"), codigo}});
    // Without exactly one match the list and the results stay as they were.
    if (rs.rows.size() != 1)
        return;
    const QString clave = rs.rows[0].value(0).toString();
    const QString nombre = rs.rows[0].value(1).toString().left(kLargoNombre);
    // An item with the same code is removed before the new one is added, so a code never appears
    // twice through this path and its name is refreshed. takeItem hands over ownership, hence the
    // delete.
    const int fila = ListaCodigos::Busca(ListBoxMas, clave);
    if (fila >= 0)
        delete ListBoxMas->takeItem(fila);
    // A record without a name gets no item, and any earlier item with its code is gone by now.
    if (!nombre.isEmpty())
        ListaCodigos::Pon(ListBoxMas, clave, nombre);
    actualiza();
}

// Calls the virtual recalcula, so it must not run from the base constructor.
void TFrameMultiSel::actualiza()
{
    recalcula();
    estadoMenu();
}

void TFrameMultiSel::estadoMenu()
{
    // Both exclusion actions need a selected item, even the one that removes them all.
    const bool sel = !ListBoxMas->selectedItems().isEmpty();
    ActionExcluir->setEnabled(sel);
    ActionExcluirTodos->setEnabled(sel);
    LabelSel->setText(ListBoxMas->count() == 0 ? m_textoVacio : QString());
}

// --- any master table

namespace {
// Puts the header, the empty-list label and the button in the first row, with the list below
// across all three columns. The label's column takes the spare width, which keeps the button at
// the right edge. Callers pass the same frame as marco and as m.
QGridLayout *disposicion(QWidget *marco, QWidget *cabecera, TFrameMultiSel *m)
{
    auto *rejilla = new QGridLayout(marco);
    rejilla->setContentsMargins(2, 2, 2, 2);
    rejilla->setHorizontalSpacing(6);
    rejilla->setVerticalSpacing(1);
    rejilla->addWidget(cabecera, 0, 0);
    rejilla->addWidget(m->LabelSel, 0, 1);
    rejilla->addWidget(m->SpeedButtonDet, 0, 2);
    rejilla->addWidget(m->ListBoxMas, 1, 0, 1, 3);
    rejilla->setColumnStretch(1, 1);
    return rejilla;
}
} // namespace

TFrameFilHorMulBD::TFrameFilHorMulBD(QWidget *parent)
    : TFrameMultiSel(QStringLiteral("FrameFilHorMulBD"), QStringLiteral("(Todos/as)"), parent)
{
    LabelEti = new QLabel(QStringLiteral("Nombre"), this);
    LabelEti->setObjectName(QStringLiteral("LabelEti"));
    LabelSel->setText(QStringLiteral("(Todas)"));
    disposicion(this, LabelEti, this);
}

// The column and table names go into the SELECT text as they are, so they must be valid
// identifiers. Tabla must also match a key of selectores exactly. Items already in the list are
// not removed here.
void TFrameFilHorMulBD::Configura(const QString &campoCodigo, const QString &campoNombre,
                                  const QString &tabla, const QString &caption)
{
    m_campoCodigo = campoCodigo;
    m_campoNombre = campoNombre;
    m_tabla = tabla;
    LabelEti->setText(caption);
}

// Applies to all frames at once; registering a table again replaces its earlier picker.
void TFrameFilHorMulBD::RegistraSelector(const QString &tabla, Selector selector)
{
    selectores().insert(tabla, std::move(selector));
}

void TFrameFilHorMulBD::incluir()
{
    // For an unknown table value() returns an empty function, which tests false, and "Incluir"
    // then does nothing.
    const auto selector = selectores().value(m_tabla);
    if (!selector)
        return;
    const int codigo = selector();
    if (codigo == 0)
        return;
    // Only the identifiers are pasted into the text; the code is bound. Codigo, Provincia and
    // Provinci would give "SELECT Codigo, Provincia FROM Provinci" with the condition "Codigo =
    // :codigo".
    ponFila(QStringLiteral("SELECT %1, %2 FROM %3\nWHERE %1 = :codigo")
                .arg(m_campoCodigo, m_campoNombre, m_tabla),
            codigo);
}

void TFrameFilHorMulBD::recalcula()
{
    QStringList codigos;
    for (const QString &c : ListaCodigos::Codigos(ListBoxMas))
        codigos << CodigoSQL(c);
    Codigos = codigos.join(QStringLiteral(", "));
    Textos = ListaCodigos::Items(ListBoxMas).join(QStringLiteral(", "));
}

// --- towns or provinces

TFrameMultiSelPobProvincia::TFrameMultiSelPobProvincia(QWidget *parent)
    : TFrameMultiSel(QStringLiteral("FrameMultiSelPobProvincia"), QStringLiteral("(Todos)"), parent)
{
    ComboBoxMas = new QComboBox(this);
    ComboBoxMas->setObjectName(QStringLiteral("ComboBoxMas"));
    ComboBoxMas->addItems({QStringLiteral("Poblaciones"), QStringLiteral("Provincias")});
    disposicion(this, ComboBoxMas, this);
    // Town and province codes come from different tables and would be ambiguous in one list, so
    // switching empties it. Connecting after the items are added keeps Limpia from running during
    // construction.
    connect(ComboBoxMas, &QComboBox::currentIndexChanged, this, [this] { Limpia(); });
}

void TFrameMultiSelPobProvincia::incluir()
{
    const bool provincias = ComboBoxMas->currentIndex() == 1;
    const int codigo = provincias ? SeleccionaProvincia(0) : SeleccionaPoblacion(0);
    if (codigo == 0)
        return;
    ponFila(provincias
                ? QStringLiteral("SELECT Codigo, Provincia FROM Provinci\nWHERE Codigo = :codigo")
                : QStringLiteral("SELECT Codigo, Poblacion FROM Poblacio\nWHERE Codigo = :codigo"),
            codigo);
}

// Codigos does not tell towns from provinces; the index of ComboBoxMas does.
void TFrameMultiSelPobProvincia::recalcula()
{
    QStringList codigos;
    for (const QString &c : ListaCodigos::Codigos(ListBoxMas))
        codigos << CodigoSQL(c, true);
    Codigos = codigos.join(QStringLiteral(", "));
    Textos = ListaCodigos::Items(ListBoxMas).join(QStringLiteral(", "));
}

// --- product types, lines of business or products

TFrameMultiSelTipRamProducto::TFrameMultiSelTipRamProducto(QWidget *parent)
    : TFrameMultiSel(QStringLiteral("FrameMultiSelTipRamProducto"), QStringLiteral("(Todos)"),
                     parent)
{
    ComboBoxCmp = new QComboBox(this);
    ComboBoxCmp->setObjectName(QStringLiteral("ComboBoxCmp"));
    ComboBoxCmp->addItems(
        {QStringLiteral("Tipos"), QStringLiteral("Ramos"), QStringLiteral("Productos")});
    disposicion(this, ComboBoxCmp, this);
    // The combo starts in mode 0, and alCambiarModo is not connected yet, so the menu state of
    // that mode is set by hand here: the submenu visible and the plain "Incluir" hidden. Keep the
    // two places in step.
    MenuIncluir = new QMenu(QStringLiteral("&Incluir"), this);
    ActionAutos = MenuIncluir->addAction(QStringLiteral("&Autos"));
    ActionDiversos = MenuIncluir->addAction(QStringLiteral("&Diversos"));
    MenMas->insertMenu(ActionIncluir, MenuIncluir);
    ActionIncluir->setVisible(false);
    // Product types need no query, so this adds the fixed item itself, with the same
    // replace-then-add step as ponFila and the same closing actualiza.
    const auto pon = [this](const QString &codigo, const QString &nombre) {
        if (const int fila = ListaCodigos::Busca(ListBoxMas, codigo); fila >= 0)
            delete ListBoxMas->takeItem(fila);
        ListaCodigos::Pon(ListBoxMas, codigo, nombre);
        actualiza();
    };
    connect(ActionAutos, &QAction::triggered, this,
            [pon] { pon(QStringLiteral("A"), QStringLiteral("Autos")); });
    connect(ActionDiversos, &QAction::triggered, this,
            [pon] { pon(QStringLiteral("D"), QStringLiteral("Diversos")); });
    connect(ComboBoxCmp, &QComboBox::currentIndexChanged, this, [this] { alCambiarModo(); });
}

// Runs when the combo already holds the new mode, so the recalcula behind Limpia sees that mode
// with an empty list, and codes of different kinds never mix.
void TFrameMultiSelTipRamProducto::alCambiarModo()
{
    const bool tipos = ComboBoxCmp->currentIndex() == 0;
    MenuIncluir->menuAction()->setVisible(tipos);
    ActionIncluir->setVisible(!tipos);
    Limpia();
}

void TFrameMultiSelTipRamProducto::incluir()
{
    // Mode 0 has no branch because its items come from the submenu.
    const int modo = ComboBoxCmp->currentIndex();
    if (modo == 1) {
        const int codigo = SeleccionaGrupo(0);
        // The line code is bound as text, in keeping with the quoted limits recalcula compares
        // prd.Grupo with; the product code below is bound as an integer.
        if (codigo != 0)
            ponFila(QStringLiteral("SELECT Codigo, Grupo FROM Grupo\nWHERE Codigo = :codigo"),
                    QString::number(codigo));
    } else if (modo == 2) {
        const int codigo = SeleccionaProducto(0);
        if (codigo != 0)
            ponFila(QStringLiteral("SELECT Codigo, Ramo FROM Ramo\nWHERE Codigo = :codigo"),
                    codigo);
    }
}

// Splits the items in mode 1: families go into CondicionGrupo as ranges, the rest into Codigos.
// With "10" and "2010" chosen, Codigos holds only 2010 and CondicionGrupo covers 1000 to 1099 or
// that list. With "2010" alone, CondicionGrupo stays empty. A query using CondicionGrupo must name
// the product table prd.
void TFrameMultiSelTipRamProducto::recalcula()
{
    const int modo = ComboBoxCmp->currentIndex();
    QStringList codigos, textos;
    CondicionGrupo.clear();
    for (int i = 0; i < ListBoxMas->count(); ++i) {
        const QString item = ListBoxMas->item(i)->text();
        const QString codigo = ListaCodigos::Codigo(item);
        textos << item;
        bool numero = false;
        // The letters of mode 0 fail the conversion; numero keeps their value of 0 from passing as
        // a number below 100.
        const int valor = codigo.toInt(&numero);
        if (modo == 1 && numero && valor < 100) {
            // A two-digit family covers its four-digit lines: "10" is 1000 to 1099.
            CondicionGrupo += CondicionGrupo.isEmpty() ? QStringLiteral(" AND (prd.Grupo")
                                                       : QStringLiteral(" OR prd.Grupo");
            CondicionGrupo +=
                QStringLiteral(" BETWEEN ") + db::sql::quoted(codigo + QStringLiteral("00")) +
                QStringLiteral(" AND ") + db::sql::quoted(codigo + QStringLiteral("99"));
        } else {
            codigos << CodigoSQL(codigo, modo != 2);
        }
    }
    Codigos = codigos.join(QStringLiteral(", "));
    Textos = textos.join(QStringLiteral(", "));
    if (!CondicionGrupo.isEmpty()) {
        // The single codes join the ranges inside the same parentheses. A filled CondicionGrupo is
        // therefore complete by itself; adding Codigos as a further AND would drop the family
        // rows.
        if (!Codigos.isEmpty())
            CondicionGrupo += QStringLiteral(" OR prd.Grupo IN (") + Codigos + QStringLiteral(")");
        CondicionGrupo += QStringLiteral(")");
    }
}
