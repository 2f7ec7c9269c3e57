#pragma once
// The action bar of the query-builder and register-book windows, with the sort menu built
// from the result grid's column titles, and the 'Cambiar orden' dialog.

#include "platform/ui/WrappingToolBar.h"

#include <QDialog>
#include <QStringList>
#include <QWidget>

class QAbstractItemView;
class QAction;
class QListWidget;
class QMenu;
class QPushButton;
class QTableView;
class QToolBar;

// 'Cambiar orden': the column titles in a two-column list; OK (or a double click) answers the
// chosen position.
class TFormDlgOrdLista : public QDialog
{
    Q_OBJECT
public:
    explicit TFormDlgOrdLista(const QStringList &titulos, QWidget *parent = nullptr);

    QListWidget *ListBoxOrd = nullptr;
    QPushButton *BitBtnAceptar = nullptr;
    QPushButton *BitBtnCancelar = nullptr;
};

class TFrameBotInforme : public QWidget
{
    Q_OBJECT
public:
    explicit TFrameBotInforme(QWidget *parent = nullptr);

    // The grid of the results: its popup menu and one sort item per column, in order.
    void Configura(QTableView *rejilla);
    // "&Abrir", "En&viar", "Co&rrespondencia" and "E&xportar" enabled exactly when flag is true.
    void HabilitaAcciones(bool flag);
    // Sorts by a column position: the grid's current column becomes it, and the grid's title
    // click (where the host sorts its rows) runs for it.
    void Ordena(int posicion);

    ui::WrappingToolBar *ToolBarMas = nullptr;
    QAction *ActionAnalizar = nullptr;
    QAction *ActionLimpiar = nullptr;
    QAction *ActionAbrir = nullptr;
    QAction *ActionOrdenado = nullptr;
    QAction *ActionCorrespondencia = nullptr;
    QAction *ActionEnviar = nullptr;
    QAction *ActionExportar = nullptr;
    QAction *ActionAccesoDirecto = nullptr;
    QAction *ActionCerrar = nullptr;
    QAction *ActionAyuda = nullptr;
    QMenu *pmOrd = nullptr;
    QMenu *pmMas = nullptr;

private:
    void ordenado();
    QTableView *m_rejilla = nullptr;
};
