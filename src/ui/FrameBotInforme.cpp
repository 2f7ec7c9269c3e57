/*
 * Builds the action bar of a result grid and a small modal dialog for picking a sort column. The
 * constructor makes the actions and their menus; Configura then ties them to one grid and fills
 * the sort menu from its model, so the model has to be in place by then. A column choice from
 * either the menu or the dialog ends in Ordena, which moves the current cell and then emits the
 * header's click signal. No rows are sorted here: that work belongs to whatever is connected to
 * that signal.
 */
#include "FrameBotInforme.h"

#include "core/Ayuda.h"
#include "platform/ui/MdiHelpers.h"
#include "ui/Modal.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

// The list is filled in the order of titulos, so the caller can read ListBoxOrd's current row
// after the dialog closes and use it directly as an index into the titles. The row is -1 when
// nothing was chosen.
TFormDlgOrdLista::TFormDlgOrdLista(const QStringList &titulos, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormDlgOrdLista"));
    setWindowTitle(QStringLiteral("Cambiar orden"));
    auto *caja = new QVBoxLayout(this);
    caja->addWidget(new QLabel(QStringLiteral("Mostrar resultados ordenados por:"), this));
    ListBoxOrd = new QListWidget(this);
    ListBoxOrd->setObjectName(QStringLiteral("ListBoxOrd"));
    // Two columns: the titles flow top to bottom, then into the second column.
    ListBoxOrd->setFlow(QListView::TopToBottom);
    ListBoxOrd->setWrapping(true);
    ListBoxOrd->setResizeMode(QListView::Adjust);
    ListBoxOrd->addItems(titulos);
    // Fixed cells keep the two columns aligned. The minimum size is worked out from the same cell:
    // 360 holds two widths of 170, and the row count is half the titles rounded up. With 7 titles,
    // (7 + 1) / 2 gives 4 rows; at a font height of 16 that is 4 * 22 + 12 = 100 pixels.
    ListBoxOrd->setGridSize(QSize(170, ListBoxOrd->fontMetrics().height() + 6));
    ListBoxOrd->setMinimumSize(
        360, ((int(titulos.size()) + 1) / 2) * (ListBoxOrd->fontMetrics().height() + 6) + 12);
    caja->addWidget(ListBoxOrd);
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    BitBtnAceptar = new QPushButton(QStringLiteral("Aceptar"), this);
    BitBtnAceptar->setToolTip(
        QStringLiteral("Cierra ventana de diálogo y guarda los cambios realizados"));
    BitBtnAceptar->setDefault(true);
    BitBtnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    BitBtnCancelar->setToolTip(
        QStringLiteral("Cierra ventana de diálogo y cancela los cambios realizados"));
    botones->addWidget(BitBtnAceptar);
    botones->addWidget(BitBtnCancelar);
    caja->addLayout(botones);
    connect(BitBtnAceptar, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // A double click also makes its item current, so the row read after acceptance is the one
    // clicked.
    connect(ListBoxOrd, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

TFrameBotInforme::TFrameBotInforme(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrameBotInforme"));
    auto *caja = new QVBoxLayout(this);
    caja->setContentsMargins(0, 0, 0, 0);
    ToolBarMas = new ui::WrappingToolBar(this);
    ToolBarMas->setObjectName(QStringLiteral("ToolBarMas"));
    ToolBarMas->setToolButtonStyle(Qt::ToolButtonTextOnly);
    caja->addWidget(ToolBarMas);

    // Makes an action owned by the frame and puts it on the bar at once, so the order of the calls
    // below is the order of the buttons. The width is set after the action is added because the
    // button does not exist before. A size hint of 90 gives 98 and is raised to 110; a hint of 120
    // gives 128.
    const auto accion = [this](const char *nombre, const QString &texto, const QString &hint) {
        auto *a = new QAction(texto, this);
        a->setObjectName(QLatin1String(nombre));
        a->setToolTip(hint);
        ToolBarMas->addAction(a);
        // One width for the bar, wider where a caption needs it.
        if (auto *b = qobject_cast<QToolButton *>(ToolBarMas->widgetForAction(a)))
            b->setFixedWidth(std::max(110, b->sizeHint().width() + 8));
        return a;
    };
    ActionAnalizar =
        accion("ActionAnalizar", QStringLiteral("Anali&zar"), QStringLiteral("Analizar"));
    ActionLimpiar =
        accion("ActionLimpiar", QStringLiteral("&Limpiar"), QStringLiteral("Limpiar condiciones"));
    ActionAbrir = accion("ActionAbrir", QStringLiteral("&Abrir"), QStringLiteral("Abrir"));
    // The shortcut follows the action's enabled state, so Return does nothing here while
    // ActionAbrir is disabled.
    ActionAbrir->setShortcut(Qt::Key_Return);
    ActionOrdenado = accion("ActionOrdenado", QStringLiteral("&Ordenado"),
                            QStringLiteral("Cambiar el orden de los registros"));
    ActionCorrespondencia = accion("ActionCorrespondencia", QStringLiteral("Co&rrespondencia"),
                                   QStringLiteral("Llevar a correspondencia"));
    ActionEnviar = accion("ActionEnviar", QStringLiteral("En&viar"),
                          QStringLiteral("Enviar a dispositivo de salida"));
    ActionExportar = accion("ActionExportar", QStringLiteral("E&xportar"),
                            QStringLiteral("Exprotar a fichero en formato CSV"));
    ActionAccesoDirecto =
        accion("ActionAccesoDirecto", QStringLiteral("Acceso &directo"), QString());
    ActionCerrar =
        accion("ActionCerrar", QStringLiteral("&Cerrar"), QStringLiteral("Cerrar ventana"));
    ActionAyuda = accion("ActionAyuda", QStringLiteral("F1 Ayuda"), QStringLiteral("Ayuda"));
    ActionAyuda->setShortcut(Qt::Key_F1);
    // These start disabled because there is no result to act on yet. HabilitaAcciones later
    // switches them, except ActionAccesoDirecto, which it does not touch.
    for (QAction *a :
         {ActionAbrir, ActionCorrespondencia, ActionEnviar, ActionExportar, ActionAccesoDirecto})
        a->setEnabled(false);
    ActionAccesoDirecto->setVisible(false);

    // pmOrd stays empty until Configura adds one item per column. It is attached to ActionOrdenado
    // itself, so the same menu serves the bar's button and the submenu that the action forms
    // inside pmMas.
    pmOrd = new QMenu(this);
    ActionOrdenado->setMenu(pmOrd);
    ToolBarMas->setSplitButton(ActionOrdenado);
    pmMas = new QMenu(this);
    pmMas->addAction(ActionAbrir);
    pmMas->setDefaultAction(ActionAbrir);
    pmMas->addAction(ActionOrdenado);

    // Triggering the action itself opens the dialog, while picking an item of its menu goes
    // straight to Ordena.
    connect(ActionOrdenado, &QAction::triggered, this, [this] { ordenado(); });
    // The frame's own window: inside the MDI area window() is the main window.
    auto propia = [this]() -> QWidget * {
        if (QMdiSubWindow *s = ui::mdiSubWindowOf(this))
            return s->widget();
        return window();
    };
    // Inside the MDI area only the subwindow may be closed; closing window() there would shut the
    // main window. Outside it, window() is the frame's own top-level window.
    connect(ActionCerrar, &QAction::triggered, this, [this] {
        if (QMdiSubWindow *s = ui::mdiSubWindowOf(this))
            s->close();
        else
            window()->close();
    });
    // The window names its help topic in the property "TemaAyuda".
    connect(ActionAyuda, &QAction::triggered, this, [propia] {
        // The window is looked up at each click, not at construction, because the frame may be
        // placed in its subwindow later.
        QWidget *w = propia();
        AbreAyuda(w, w->property("TemaAyuda").toString());
    });
}

// Call this once the grid has its model and columns: the titles are copied now, and columns added
// afterwards get no sort item. With no model the sort menu is left empty.
void TFrameBotInforme::Configura(QTableView *rejilla)
{
    m_rejilla = rejilla;
    rejilla->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu opens at the mouse pointer, so the position carried by the signal is not needed.
    // popup returns at once, without waiting for a choice.
    connect(rejilla, &QWidget::customContextMenuRequested, this,
            [this] { pmMas->popup(QCursor::pos()); });
    // The items were created by the menu, so clearing it also deletes them along with their
    // connections to the previous columns.
    pmOrd->clear();
    const QAbstractItemModel *modelo = rejilla->model();
    for (int c = 0; modelo && c < modelo->columnCount(); ++c) {
        QAction *a = pmOrd->addAction(modelo->headerData(c, Qt::Horizontal).toString());
        // The column is captured by value, so each item keeps its own number after the loop ends.
        connect(a, &QAction::triggered, this, [this, c] { Ordena(c); });
    }
}

// Analizar, Limpiar, Ordenado, Cerrar and Ayuda are left as they are, so a query can still be
// changed and run when there are no results.
void TFrameBotInforme::HabilitaAcciones(bool flag)
{
    for (QAction *a : {ActionAbrir, ActionEnviar, ActionCorrespondencia, ActionExportar})
        a->setEnabled(flag);
}

void TFrameBotInforme::Ordena(int posicion)
{
    if (!m_rejilla || !m_rejilla->model())
        return;
    // Only the column changes: from row 5, column 1, a call with 3 moves to row 5, column 3. With
    // no current cell, row 0 is used.
    const QModelIndex actual = m_rejilla->currentIndex();
    m_rejilla->setCurrentIndex(
        m_rejilla->model()->index(actual.isValid() ? actual.row() : 0, posicion));
    // Emitted after the move, so a handler that reads the grid's current column already finds the
    // new one.
    emit m_rejilla->horizontalHeader()->sectionClicked(posicion);
}

// Asks for the column in the dialog and hands the answer to Ordena. Cancelling leaves the grid
// untouched.
void TFrameBotInforme::ordenado()
{
    if (!m_rejilla || !m_rejilla->model())
        return;
    // Titles are gathered in model column order, which is what lets the chosen list row serve as
    // the column position.
    QStringList titulos;
    const QAbstractItemModel *modelo = m_rejilla->model();
    for (int c = 0; c < modelo->columnCount(); ++c)
        titulos << modelo->headerData(c, Qt::Horizontal).toString();
    TFormDlgOrdLista dialogo(titulos, this);
    if (ui::EjecutaModal(dialogo) != QDialog::Accepted)
        return;
    // With no position chosen, the first column.
    Ordena(std::max(0, dialogo.ListBoxOrd->currentRow()));
}
