/*
 * Turns what the user types, a code or part of a name, into the code of one table row for use in a
 * filter. Busca() queries the table: one match is taken at once, several are offered in a combo
 * that takes the place of the edit, and none gives a message. Every choice ends in elige(), which
 * sets Codigo and Texto together. The edit's modified flag links the steps: while it is on,
 * leaving the edit starts the search.
 */
#include "FrameFilHorBD.h"

#include "LookupComun.h"
#include "MarcosFiltro.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/HourglassGuard.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kHintMas = QStringLiteral("Haga clic con el botón derecho del ratón o pulse 'menú "
                                        "contextual' para ver más opciones");
// The list of tables that BusquedaExtendida() hands to SeleccionaNombreTabla() along with the
// frame's own.
const QStringList kConPicker{"Compania", "Proveedo", "Subagent", "Cliente"};
} // namespace

TFrameFilHorBD::TFrameFilHorBD(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrameFilHorBD"));
    auto *caja = new QVBoxLayout(this);
    caja->setContentsMargins(2, 2, 2, 2);
    caja->setSpacing(1);
    LabelEti = new QLabel(QStringLiteral("Nombre"), this);
    LabelEti->setObjectName(QStringLiteral("LabelEti"));
    caja->addWidget(LabelEti);
    auto *fila = new QHBoxLayout;
    fila->setSpacing(1);
    EditMas = new QLineEdit(this);
    EditMas->setObjectName(QStringLiteral("EditMas"));
    EditMas->setToolTip(kHintMas);
    DBLookupComboBoxMas = new ComboLookup(this);
    DBLookupComboBoxMas->setObjectName(QStringLiteral("DBLookupComboBoxMas"));
    DBLookupComboBoxMas->setToolTip(kHintMas);
    DBLookupComboBoxMas->setMaxVisibleItems(16);
    DBLookupComboBoxMas->setFixedWidth(200);
    // Edit and combo share one place in the row and only one is shown at a time; Busca() and
    // alCerrarCombo() make the swap.
    DBLookupComboBoxMas->hide();
    m_modelo = new QStandardItemModel(this);
    DBLookupComboBoxMas->setModel(m_modelo);
    DBLookupComboBoxMas->alCerrar = [this] { alCerrarCombo(); };
    SpeedButtonDet = new QToolButton(this);
    SpeedButtonDet->setObjectName(QStringLiteral("SpeedButtonDet"));
    SpeedButtonDet->setText(QStringLiteral("->"));
    SpeedButtonDet->setToolTip(QStringLiteral("Haga clic para mostrar el menú contextual"));
    SpeedButtonDet->setAutoRaise(true);
    // If the button took the focus, clicking it would count as leaving the edit and could start a
    // search before the menu opened.
    SpeedButtonDet->setFocusPolicy(Qt::NoFocus);
    fila->addWidget(EditMas, 1);
    fila->addWidget(DBLookupComboBoxMas, 1);
    fila->addWidget(SpeedButtonDet);
    caja->addLayout(fila);

    pmMas = new QMenu(this);
    ActionTitulo = pmMas->addAction(LabelEti->text());
    QFont negrita = ActionTitulo->font();
    negrita.setBold(true);
    ActionTitulo->setFont(negrita);
    pmMas->addSeparator();
    ActionBuscar = new QAction(QStringLiteral("&Buscar"), this);
    ActionBuscar->setShortcut(Qt::Key_Return);
    ActionBusquedaExtendida = new QAction(QStringLiteral("Búsqueda extendida"), this);
    ActionBusquedaExtendida->setShortcut(Qt::SHIFT | Qt::Key_Return);
    for (QAction *a : {ActionBuscar, ActionBusquedaExtendida}) {
        // Return works from the edit or the combo but not outside this frame, so several of these
        // frames can share a window without their shortcuts clashing. addAction() is what attaches
        // the shortcut to the frame.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        pmMas->addAction(a);
    }
    connect(ActionBuscar, &QAction::triggered, this,
            [this] { ui::guarded(this, [&] { Busca(); }); });
    connect(ActionBusquedaExtendida, &QAction::triggered, this,
            [this] { ui::guarded(this, [&] { BusquedaExtendida(); }); });
    connect(SpeedButtonDet, &QToolButton::clicked, this,
            [this] { pmMas->popup(EditMas->mapToGlobal(QPoint(0, EditMas->height()))); });
    for (QWidget *w : std::initializer_list<QWidget *>{EditMas, DBLookupComboBoxMas}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this] { pmMas->popup(QCursor::pos()); });
    }
    connect(DBLookupComboBoxMas, &QComboBox::activated, this,
            [this](int i) { ui::guarded(this, [&] { alElegirCombo(i); }); });
    EditMas->installEventFilter(this);
}

// Sets names and captions only; an earlier choice stays until Limpia() is called.
void TFrameFilHorBD::Configura(const QString &campoCodigo, const QString &campoNombre,
                               const QString &tabla, const QString &caption)
{
    m_campoCodigo = campoCodigo;
    m_campoNombre = campoNombre;
    m_tabla = tabla;
    m_caption = caption;
    LabelEti->setText(caption);
    ActionTitulo->setText(caption);
}

void TFrameFilHorBD::Limpia()
{
    Codigo.clear();
    Texto.clear();
    EditMas->clear();
    // Keeps an emptied edit from being searched when the focus leaves it.
    EditMas->setModified(false);
}

// Runs from the menu, from Return and on leaving a modified edit. Column 0 of the result is the
// code and column 1 the name.
void TFrameFilHorBD::Busca()
{
    // With the combo in place, Return confirms the current row instead of searching again.
    // isHidden() is used because it tells which of the two controls was swapped out, even while
    // the window itself is not showing.
    if (!DBLookupComboBoxMas->isHidden()) {
        alElegirCombo(DBLookupComboBoxMas->currentIndex());
        DBLookupComboBoxMas->hidePopup();
        return;
    }
    const QString texto = EditMas->text();
    // An emptied edit means no filter, so the previous choice goes as well.
    if (texto.isEmpty()) {
        Codigo.clear();
        Texto.clear();
        return;
    }
    ui::HourglassGuard reloj;
    const db::ResultSet rs = BuscaCodigoNombre(m_tabla, m_campoCodigo, m_campoNombre, texto);
    // Has to be off before the edit is hidden below, because losing the focus with the flag on
    // would start the search again.
    EditMas->setModified(false);
    if (rs.rows.size() == 1) {
        elige(rs.rows[0].value(0).toString(), rs.rows[0].value(1).toString());
    } else if (rs.rows.size() > 1) {
        m_modelo->clear();
        for (const auto &fila : rs.rows) {
            auto *item = new QStandardItem(fila.value(1).toString());
            // The code stays as text next to the visible name, and alElegirCombo() reads it back
            // from there.
            item->setData(fila.value(0).toString(), Qt::UserRole);
            m_modelo->appendRow(item);
        }
        DBLookupComboBoxMas->setCurrentIndex(0);
        DBLookupComboBoxMas->show();
        EditMas->hide();
        DBLookupComboBoxMas->setFocus();
        DBLookupComboBoxMas->showPopup();
    } else {
        // The text is still unresolved, so it is marked again and leaving the edit repeats the
        // search.
        EditMas->setModified(true);
        EditMas->setFocus();
        // The wait cursor ends before the message, which stays open until the user answers it.
        reloj.release();
        ui::error(QStringLiteral("No se ha encontrado ") + m_caption +
                      QStringLiteral(" para el argumento '") + texto + QStringLiteral("'"),
                  this);
    }
}

void TFrameFilHorBD::BusquedaExtendida()
{
    // The picker starts from the current code; when it returns false, Codigo and Texto stay as
    // they were.
    QString codigo = Codigo, nombre;
    if (SeleccionaNombreTabla(m_tabla, kConPicker, codigo, nombre))
        elige(codigo, nombre);
}

// Codigo is the value for the statement and Texto what the user sees: code "0045" with name
// "Norte" gives Codigo 45 and Texto "0045 Norte". A code that is not a number goes through
// CodigoSQL().
void TFrameFilHorBD::elige(const QString &codigo, const QString &nombre)
{
    // The code comes from the table; written as a number it can hold nothing else.
    bool ok = false;
    const qlonglong n = codigo.toLongLong(&ok);
    Codigo = ok ? QString::number(n) : CodigoSQL(codigo, true);
    Texto = codigo + QLatin1Char(' ') + nombre;
    EditMas->setText(Texto);
    EditMas->setModified(false);
}

void TFrameFilHorBD::alElegirCombo(int fila)
{
    // currentIndex() is -1 when nothing is selected, and Busca() passes it on unchecked.
    if (fila < 0 || fila >= m_modelo->rowCount())
        return;
    const QStandardItem *item = m_modelo->item(fila);
    elige(item->data(Qt::UserRole).toString(), item->text());
}

// Puts the edit back when the list closes, with or without a choice. The test at the top makes a
// second call harmless.
void TFrameFilHorBD::alCerrarCombo()
{
    if (DBLookupComboBoxMas->isHidden())
        return;
    DBLookupComboBoxMas->hide();
    // Shown before the focus is asked for, since a hidden widget cannot receive it.
    EditMas->show();
    EditMas->setFocus();
}

// On entry the cursor goes to the start, so a long text shows its code first. On leaving, only
// text the user has changed is searched; a text set by elige() is not.
bool TFrameFilHorBD::eventFilter(QObject *o, QEvent *e)
{
    if (o == EditMas) {
        if (e->type() == QEvent::FocusIn)
            EditMas->setCursorPosition(0);
        else if (SaleDelControl(e) && EditMas->isModified() && !EditMas->isHidden())
            ui::guarded(this, [&] { Busca(); });
    }
    return QWidget::eventFilter(o, e);
}
