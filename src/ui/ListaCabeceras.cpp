/*
 * Supplies the cell and date text of read-only grids, and a list of headers whose double click
 * must first be allowed by a callback from its window.
 */
#include "ui/ListaCabeceras.h"

#include <QDate>
#include <QMouseEvent>

QTableWidgetItem *CeldaTexto(const QString &texto, bool derecha)
{
    auto *it = new QTableWidgetItem(texto);
    if (derecha)
        it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return it;
}

QString TextoFecha(const QVariant &fecha)
{
    // A null value, or one that is no date, converts to an invalid QDate and so gives an empty
    // string.
    const QDate d = fecha.toDate();
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

TListaCabeceras::TListaCabeceras(db::DataSource *cabeceras, const QString &tituloNumero,
                                 std::function<bool()> antesDeMover, QWidget *parent)
    : ui::DBGrid(cabeceras, parent), m_antesDeMover(std::move(antesDeMover))
{
    setColumns({{QStringLiteral("Codigo"), tituloNumero, 80},
                {QStringLiteral("Fecha"), QStringLiteral("Fecha"), 90},
                {QStringLiteral("Titulo"), QStringLiteral("Título"), 400},
                {QStringLiteral("Sit"), QStringLiteral("Sit."), 40}});
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void TListaCabeceras::mouseDoubleClickEvent(QMouseEvent *e)
{
    // With no callback the double click goes straight to the base grid. On a refusal the event is
    // accepted here, so that it does not travel on to the parent widget.
    if (m_antesDeMover && !m_antesDeMover()) {
        e->accept();
        return;
    }
    ui::DBGrid::mouseDoubleClickEvent(e);
}
