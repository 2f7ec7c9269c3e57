#pragma once
// The read-only text grids of the header-and-rows windows (bank remittances, payment
// notices): their cells, and the "&Lista" page of every header.

#include "platform/ui/DBGrid.h"

#include <QTableWidget>
#include <functional>

// A cell of such a grid; numbers go right-aligned.
QTableWidgetItem *CeldaTexto(const QString &texto, bool derecha = false);
// A date as dd/mm/yyyy; empty for none.
QString TextoFecha(const QVariant &fecha);

// Number, date, title and situation of the window's own headers, as its header table holds
// them (its order and its filter): the row picked here is the window's current header. A click
// on another row, or a key that moves to one, asks its window to save the header being edited
// (see ui::RowSaver), and picks the header that was under the pointer, or above or below the
// header left, wherever the save or the drop moved it. A double click first asks antesDeMover
// (the pending-edit prompt), and does nothing when it answers false; a double click or Enter
// asks for the header's page.
class TListaCabeceras : public ui::DBGrid
{
    Q_OBJECT
public:
    // tituloNumero: the first column's caption ("Nº R.B.", "Nº Avis.").
    TListaCabeceras(db::DataSource *cabeceras, const QString &tituloNumero,
                    std::function<bool()> antesDeMover, QWidget *parent = nullptr);

protected:
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    std::function<bool()> m_antesDeMover;
};
