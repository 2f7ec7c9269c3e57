/*
 * Builds an SQL "IN" condition and a legend from a list of chosen records. The base class owns the
 * list and is the one place where the results are written: additions, removals and clearing all
 * end in recalcula, so the texts match the items. One derived frame fills the list from a table
 * search whose several matches are offered in a combo that takes the place of the edit; the other
 * fills it from a fixed combo. Configura must run before use, because it supplies the field name
 * and caption that the results are made of.
 */
#include "FrameMultiSelVer.h"

#include "LookupComun.h"
#include "MarcosFiltro.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/HourglassGuard.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QStandardItemModel>

namespace {
const QString kHintMas = QStringLiteral("Haga clic con el botón derecho del ratón o pulse 'menú "
                                        "contextual' para ver más opciones");
const QStringList kConPicker{"Compania", "Proveedo", "Subagent", "tblInspector", "Poblacio",
                             "Provinci", "Grupo",    "Ramo",     "Profesio"};

// Adds an empty bold entry that serves as the menu's heading. Each Configura writes the caption
// into the first action of the menu, so this has to be called before anything else is added.
QAction *titulo(QMenu *menu)
{
    QAction *a = menu->addAction(QString());
    QFont negrita = a->font();
    negrita.setBold(true);
    a->setFont(negrita);
    return a;
}
} // namespace

TFrameMultiSelBase::TFrameMultiSelBase(QWidget *parent) : QWidget(parent)
{
    LabelMas = new QLabel(this);
    LabelMas->setObjectName(QStringLiteral("LabelMas"));
    LabelMas->setCursor(Qt::PointingHandCursor);
    ListBoxMas = new QListWidget(this);
    ListBoxMas->setObjectName(QStringLiteral("ListBoxMas"));
    ListBoxMas->setContextMenuPolicy(Qt::CustomContextMenu);
    ListBoxMas->setFocusPolicy(Qt::ClickFocus);
    ActionQuitar = new QAction(QStringLiteral("&Quitar"), this);
    ActionQuitar->setShortcut(Qt::CTRL | Qt::Key_Delete);
    ActionQuitarTodos = new QAction(QStringLiteral("Quitar todos"), this);
    for (QAction *a : {ActionQuitar, ActionQuitarTodos}) {
        // The shortcut works only while the focus is in this frame or its children, so several
        // such frames can share a window without their keys colliding.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        a->setEnabled(false);
        addAction(a);
    }
    pmLis = new QMenu(this);
    connect(ActionQuitar, &QAction::triggered, this, [this] { Quitar(); });
    connect(ActionQuitarTodos, &QAction::triggered, this, [this] { QuitarTodos(); });
    connect(ListBoxMas, &QListWidget::itemClicked, this, [this] { estadoAcciones(); });
    connect(ListBoxMas, &QWidget::customContextMenuRequested, this,
            [this] { pmLis->popup(QCursor::pos()); });
}

void TFrameMultiSelBase::Quitar()
{
    QListWidgetItem *item = ListBoxMas->currentItem();
    // The list can have a current item that is not selected, so both are tested before anything is
    // removed.
    if (!item || !item->isSelected()) {
        ui::error(QStringLiteral("Seleccione un ") + m_caption +
                      QStringLiteral(" para quitarlo de la lista."),
                  this);
        return;
    }
    // Deleting a QListWidgetItem also takes it out of its list, so recalcula already sees the
    // shorter list.
    delete item;
    recalcula();
}

void TFrameMultiSelBase::QuitarTodos()
{
    ListBoxMas->clear();
    recalcula();
}

// Adds a record unless its code is already listed. A duplicate is judged by the code alone, and
// leaves the list and the results untouched after the message.
void TFrameMultiSelBase::incluye(const QString &codigo, const QString &nombre)
{
    if (ListaCodigos::Busca(ListBoxMas, codigo) >= 0) {
        ui::error(QStringLiteral("'") + codigo + QLatin1Char('=') + nombre +
                      QStringLiteral("' ya está incluido y no será añadido."),
                  this);
        return;
    }
    ListaCodigos::Pon(ListBoxMas, codigo, nombre);
    recalcula();
}

// Rebuilds both results from the whole list instead of patching them. Codes 3 and 8 on field F
// give " AND F IN (3, 8)"; an empty list gives empty texts, so no "IN ()" reaches the query and
// the criterion simply does not apply.
void TFrameMultiSelBase::recalcula()
{
    Condicion.clear();
    Leyenda.clear();
    if (ListBoxMas->count() > 0) {
        QStringList codigos;
        for (const QString &c : ListaCodigos::Codigos(ListBoxMas))
            codigos << CodigoSQL(c, CodigosComoTexto);
        Condicion = QStringLiteral(" AND ") + m_campo + QStringLiteral(" IN (") +
                    codigos.join(QStringLiteral(", ")) + QStringLiteral(")");
        Leyenda =
            m_caption + QStringLiteral(": ") + TextoDelimitado(ListaCodigos::Items(ListBoxMas));
    }
    // The list is reached with Tab only while it has items.
    ListBoxMas->setFocusPolicy(ListBoxMas->count() > 0 ? Qt::StrongFocus : Qt::ClickFocus);
    // Virtual, so the derived frame's own rule for the two actions is applied after each change of
    // the list.
    estadoAcciones();
}

void TFrameMultiSelBase::estadoAcciones()
{
    const bool sel = ListBoxMas->currentItem() && ListBoxMas->currentItem()->isSelected();
    ActionQuitar->setEnabled(sel);
    ActionQuitarTodos->setEnabled(sel);
}

TFrameMultiSelVer::TFrameMultiSelVer(QWidget *parent) : TFrameMultiSelBase(parent)
{
    setObjectName(QStringLiteral("FrameMultiSelVer"));
    auto *rejilla = new QGridLayout(this);
    rejilla->setContentsMargins(2, 2, 2, 2);
    rejilla->setSpacing(1);
    EditMas = new QLineEdit(this);
    EditMas->setObjectName(QStringLiteral("EditMas"));
    EditMas->setToolTip(kHintMas);
    DBLookupComboBoxMas = new ComboLookup(this);
    DBLookupComboBoxMas->setObjectName(QStringLiteral("DBLookupComboBoxMas"));
    DBLookupComboBoxMas->setToolTip(kHintMas);
    DBLookupComboBoxMas->setMaxVisibleItems(16);
    DBLookupComboBoxMas->setMinimumWidth(200);
    DBLookupComboBoxMas->hide();
    m_modelo = new QStandardItemModel(this);
    DBLookupComboBoxMas->setModel(m_modelo);
    DBLookupComboBoxMas->alCerrar = [this] { alCerrarCombo(); };
    rejilla->addWidget(LabelMas, 0, 0);
    rejilla->addWidget(EditMas, 1, 0);
    // The combo shares the grid cell of the edit. Just one of them is meant to show at a time: the
    // edit normally, the combo while a search with several matches waits for a choice.
    rejilla->addWidget(DBLookupComboBoxMas, 1, 0);
    rejilla->addWidget(ListBoxMas, 2, 0);

    ActionBuscar = new QAction(QStringLiteral("&Buscar"), this);
    ActionBuscar->setShortcut(Qt::Key_Return);
    ActionBusquedaExtendida = new QAction(QStringLiteral("Búsqueda extendida"), this);
    ActionBusquedaExtendida->setShortcut(Qt::SHIFT | Qt::Key_Return);
    for (QAction *a : {ActionBuscar, ActionBusquedaExtendida}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    pmMas = new QMenu(this);
    // The heading goes first in both menus because Configura finds it with actions().first().
    titulo(pmMas);
    pmMas->addSeparator();
    pmMas->addActions({ActionBuscar, ActionBusquedaExtendida});
    titulo(pmLis);
    pmLis->addSeparator();
    pmLis->addAction(ActionBusquedaExtendida);
    pmLis->addSeparator();
    pmLis->addActions({ActionQuitar, ActionQuitarTodos});

    connect(ActionBuscar, &QAction::triggered, this,
            [this] { ui::guarded(this, [&] { Busca(); }); });
    connect(ActionBusquedaExtendida, &QAction::triggered, this,
            [this] { ui::guarded(this, [&] { BusquedaExtendida(); }); });
    connect(DBLookupComboBoxMas, &QComboBox::activated, this,
            [this](int i) { ui::guarded(this, [&] { alElegirCombo(i); }); });
    for (QWidget *w : std::initializer_list<QWidget *>{EditMas, DBLookupComboBoxMas}) {
        // With this policy Qt emits a signal instead of opening the edit's standard menu, so pmMas
        // appears in its place.
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this] { pmMas->popup(QCursor::pos()); });
    }
    EditMas->installEventFilter(this);
    LabelMas->installEventFilter(this);
}

void TFrameMultiSelVer::Configura(const QString &caption, const QString &tabla,
                                  const QString &clave, const QString &nombre,
                                  const QString &campoFiltrado)
{
    m_caption = caption;
    m_tabla = tabla;
    m_clave = clave;
    m_nombre = nombre;
    m_campo = campoFiltrado;
    // Reset on every call, so a caller whose codes are texts has to set it after Configura and
    // before records are added.
    CodigosComoTexto = false;
    LabelMas->setText(caption);
    LabelMas->setToolTip(caption);
    pmMas->actions().first()->setText(caption);
    pmLis->actions().first()->setText(caption);
    // Comes last because recalcula, which it calls, reads the fields set above. Records chosen
    // under the former table are dropped here.
    Limpia();
}

void TFrameMultiSelVer::Limpia()
{
    EditMas->clear();
    ListBoxMas->clear();
    recalcula();
}

void TFrameMultiSelVer::Busca()
{
    // While the combo is showing, Enter means "take the current row" and not a new search.
    // isHidden is used because it tells whether the combo itself was hidden, whatever the state of
    // its window.
    if (!DBLookupComboBoxMas->isHidden()) {
        alElegirCombo(DBLookupComboBoxMas->currentIndex());
        DBLookupComboBoxMas->hidePopup();
        return;
    }
    QString texto = EditMas->text();
    if (texto.isEmpty())
        return;
    // The sign is remembered in a member because the choice may come later, from the combo. "-12"
    // searches for "12" and the record found is then removed from the list instead of added.
    m_excluir = texto.startsWith(QLatin1Char('-'));
    if (m_excluir)
        texto.remove(0, 1);
    ui::HourglassGuard reloj;
    const db::ResultSet rs = BuscaCodigoNombre(m_tabla, m_clave, m_nombre, texto, CodigosComoTexto);
    // Marks the text as already searched. Without this, leaving the edit afterwards would make
    // eventFilter run the same search again.
    EditMas->setModified(false);
    if (rs.rows.size() == 1) {
        EditMas->clear();
        aplica(rs.rows[0].value(0).toString(), rs.rows[0].value(1).toString());
    } else if (rs.rows.size() > 1) {
        // Several matches: each row shows the name (column 1) and carries the code (column 0) in
        // UserRole, where alElegirCombo reads it back.
        m_modelo->clear();
        for (const auto &fila : rs.rows) {
            auto *item = new QStandardItem(fila.value(1).toString());
            item->setData(fila.value(0).toString(), Qt::UserRole);
            m_modelo->appendRow(item);
        }
        DBLookupComboBoxMas->setCurrentIndex(0);
        DBLookupComboBoxMas->show();
        // Hiding the edit takes the focus from it; eventFilter ignores that loss because the edit
        // is by then hidden.
        EditMas->hide();
        DBLookupComboBoxMas->setFocus();
        DBLookupComboBoxMas->showPopup();
    } else {
        EditMas->setFocus();
        // Let go before the message; the guard would otherwise last until the end of the function,
        // and so through the whole dialog.
        reloj.release();
        ui::error(QStringLiteral("No se ha encontrado ") + m_caption +
                      QStringLiteral(" para el argumento '") + texto + QStringLiteral("'"),
                  this);
    }
}

void TFrameMultiSelVer::BusquedaExtendida()
{
    QString codigo, nombre;
    // Calls incluye directly and not aplica, so a "-" left over from an earlier search has no
    // effect here: a picked record is added.
    if (SeleccionaNombreTabla(m_tabla, kConPicker, codigo, nombre))
        incluye(codigo, nombre);
}

// Adds or removes the record according to m_excluir, which the last search set. Removing a code
// that is not listed changes nothing and shows no message.
void TFrameMultiSelVer::aplica(const QString &codigo, const QString &nombre)
{
    if (!m_excluir) {
        incluye(codigo, nombre);
        return;
    }
    const int fila = ListaCodigos::Busca(ListBoxMas, codigo);
    // takeItem hands the item over to the caller, so it must be deleted here.
    if (fila >= 0)
        delete ListBoxMas->takeItem(fila);
    recalcula();
}

void TFrameMultiSelVer::alElegirCombo(int fila)
{
    // Also covers a second call for the same search: the first one empties the model, so no row is
    // valid any more.
    if (fila < 0 || fila >= m_modelo->rowCount())
        return;
    const QStandardItem *item = m_modelo->item(fila);
    // Copied out before the model is cleared, since clearing destroys the item.
    const QString codigo = item->data(Qt::UserRole).toString(), nombre = item->text();
    m_modelo->clear(); // one choice per search
    EditMas->clear();
    aplica(codigo, nombre);
}

void TFrameMultiSelVer::alCerrarCombo()
{
    // Hook run by the combo through alCerrar. A repeated call finds the combo already hidden and
    // must not move the focus again.
    if (DBLookupComboBoxMas->isHidden())
        return;
    DBLookupComboBoxMas->hide();
    EditMas->show();
    EditMas->setFocus();
}

bool TFrameMultiSelVer::eventFilter(QObject *o, QEvent *e)
{
    if (o == EditMas) {
        if (e->type() == QEvent::FocusIn) {
            EditMas->setCursorPosition(0);
        } else if (SaleDelControl(e) && !EditMas->isHidden()) {
            // Only text the user has changed since the last search starts a new one. Unmodified
            // text is a leftover and is wiped, so the edit never shows something that is not in
            // the list.
            if (EditMas->isModified())
                ui::guarded(this, [&] { Busca(); });
            else
                EditMas->clear();
        }
    } else if (o == LabelMas && e->type() == QEvent::MouseButtonRelease) {
        // The label stands in for the right button: its click opens the list's menu if the list
        // has the focus, otherwise the search menu, just below the label.
        QMenu *menu = ListBoxMas->hasFocus() ? pmLis : pmMas;
        menu->popup(LabelMas->mapToGlobal(QPoint(0, LabelMas->height())));
    }
    return TFrameMultiSelBase::eventFilter(o, e);
}

TFrameMultiSelVerC::TFrameMultiSelVerC(QWidget *parent) : TFrameMultiSelBase(parent)
{
    setObjectName(QStringLiteral("FrameMultiSelVerC"));
    auto *rejilla = new QGridLayout(this);
    rejilla->setContentsMargins(2, 2, 2, 2);
    rejilla->setSpacing(1);
    ComboBoxMas = new QComboBox(this);
    ComboBoxMas->setObjectName(QStringLiteral("ComboBoxMas"));
    ComboBoxMas->setMaxVisibleItems(16);
    rejilla->addWidget(LabelMas, 0, 0);
    rejilla->addWidget(ComboBoxMas, 1, 0);
    rejilla->addWidget(ListBoxMas, 2, 0);
    titulo(pmLis);
    pmLis->addSeparator();
    pmLis->addActions({ActionQuitar, ActionQuitarTodos});
    // activated is emitted for choices of the user only, so the index changes made by Configura
    // and Limpia include nothing.
    connect(ComboBoxMas, &QComboBox::activated, this, [this](int i) { Incluye(i); });
}

void TFrameMultiSelVerC::Configura(const QString &caption, const QString &campo,
                                   const QStringList &pares)
{
    m_caption = caption;
    m_campo = campo;
    CodigosComoTexto = false;
    LabelMas->setText(caption);
    LabelMas->setToolTip(caption);
    pmLis->actions().first()->setText(caption);
    ComboBoxMas->clear();
    for (const QString &par : pares) {
        // Split at the last "=", so the name may contain that sign: "A=B=3" gives name "A=B" and
        // code "3". An entry without "=" serves as both name and code.
        const int igual = par.lastIndexOf(QLatin1Char('='));
        ComboBoxMas->addItem(par.left(igual), par.mid(igual + 1));
    }
    Limpia();
}

void TFrameMultiSelVerC::Limpia()
{
    ListBoxMas->clear();
    recalcula();
    // Goes back to the first name, or to no selection when there are no entries.
    ComboBoxMas->setCurrentIndex(ComboBoxMas->count() > 0 ? 0 : -1);
}

void TFrameMultiSelVerC::Incluye(int item)
{
    if (item < 0 || item >= ComboBoxMas->count())
        return;
    incluye(ComboBoxMas->itemData(item).toString(), ComboBoxMas->itemText(item));
}

// Unlike the base rule, one item in the list is enough to enable both actions. Quitar still asks
// for a selection itself and shows its message when there is none.
void TFrameMultiSelVerC::estadoAcciones()
{
    const bool hay = ListBoxMas->count() > 0;
    ActionQuitar->setEnabled(hay);
    ActionQuitarTodos->setEnabled(hay);
}
