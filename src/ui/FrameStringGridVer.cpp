/*
 * Builds a frame that is nothing but a read-only table of two columns without headers, filling it
 * edge to edge; it starts with no rows, and whoever uses it adds them through the public
 * StringGridMas pointer.
 */
#include "FrameStringGridVer.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

TFrameStringGridVer::TFrameStringGridVer(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrameStringGridVer"));
    auto *caja = new QVBoxLayout(this);
    caja->setContentsMargins(0, 0, 0, 0);
    StringGridMas = new QTableWidget(0, 2, this);
    StringGridMas->setObjectName(QStringLiteral("StringGridMas"));
    StringGridMas->horizontalHeader()->hide();
    StringGridMas->verticalHeader()->hide();
    StringGridMas->setColumnWidth(0, 100);
    StringGridMas->setColumnWidth(1, 100);
    StringGridMas->verticalHeader()->setDefaultSectionSize(16);
    StringGridMas->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Stops typing only: code can still set cells.
    StringGridMas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    caja->addWidget(StringGridMas);
}
