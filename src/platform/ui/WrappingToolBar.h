#pragma once
// A window's tool bar whose buttons all stay in sight: when they do not fit in one row the
// bar goes on in a second (and further) row below, instead of hiding the last ones behind a
// "»" button. It is used as a QToolBar is: its own actions (addAction, insertAction,
// removeAction, actions) in order, separators, embedded widgets, the button style and the
// icon size; each row is a plain QToolBar holding a run of those actions.
// The letter a caption marks ("&Guardar") acts as its button with Alt, from anywhere in the
// bar's window, a window of the main window's area included; there it comes before the main
// window's menus.
// An action that carries a menu (QAction::setMenu, before it joins the bar) is a drop-down:
// its menu drops down from a click on its text or its arrow, and from its letter. A window
// may make it a split button instead, whose text and letter run the action.

#include <QHash>
#include <QList>
#include <QSet>
#include <QWidget>

class QAction;
class QToolBar;
class QVBoxLayout;

namespace ui {

class WrappingToolBar : public QWidget
{
    Q_OBJECT
public:
    explicit WrappingToolBar(QWidget *parent = nullptr);

    void setToolButtonStyle(Qt::ToolButtonStyle style);
    Qt::ToolButtonStyle toolButtonStyle() const { return m_style; }
    void setIconSize(const QSize &size);
    QSize iconSize() const { return m_iconSize; }

    QAction *addSeparator();
    QAction *addWidget(QWidget *widget);
    QAction *insertWidget(QAction *before, QWidget *widget);
    // The action's button, a drop-down by its menu, runs the action from its text and its
    // letter and drops the menu down from its arrow.
    void setSplitButton(QAction *action);
    // The button (or embedded widget) that shows an action; nullptr when not on the bar.
    QWidget *widgetForAction(QAction *action) const;
    // The rows now shown, first to last.
    QList<QToolBar *> rows() const { return m_rows; }

protected:
    void actionEvent(QActionEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    QToolBar *newRow();
    void quitaDeFila(QToolBar *fila, const QList<QAction *> &quedan);
    void ponEnFila(QToolBar *fila, const QList<QAction *> &acciones);
    void retiraFila(QToolBar *fila);
    void quita(QToolBar *fila, QAction *a);
    void pon(QToolBar *fila, QAction *antes, QAction *a);
    int widthOf(QAction *a) const;
    void relayout();

    QVBoxLayout *m_layout;
    QList<QToolBar *> m_rows;
    Qt::ToolButtonStyle m_style = Qt::ToolButtonIconOnly;
    QSize m_iconSize;
    mutable QHash<QAction *, int> m_widths;
    // What a window set on an action's button, for the button of the row it moves to.
    struct Ajuste
    {
        int minimo, maximo;
        int modo;
    };
    QHash<QAction *, Ajuste> m_ajustes;
    QSet<QAction *> m_partidos; // split buttons
    bool m_relaying = false;
    bool m_pending = false;
};

} // namespace ui
