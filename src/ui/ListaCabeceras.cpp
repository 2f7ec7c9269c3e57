#include "ui/ListaCabeceras.h"

#include "platform/db/Database.h"

#include <QDate>
#include <QHeaderView>

QTableWidgetItem *CeldaTexto(const QString &texto, bool derecha)
{
    auto *it = new QTableWidgetItem(texto);
    if (derecha)
        it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return it;
}

QString TextoFecha(const QVariant &fecha)
{
    const QDate d = fecha.toDate();
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

TListaCabeceras::TListaCabeceras(const QString &tituloNumero, QWidget *parent)
    : QTableWidget(0, 4, parent)
{
    setHorizontalHeaderLabels(
        {tituloNumero, QStringLiteral("Fecha"), QStringLiteral("Título"), QStringLiteral("Sit.")});
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    connect(this, &QTableWidget::cellDoubleClicked, this,
            [this](int fila, int) { emit elegida(item(fila, 0)->text().toInt()); });
}

void TListaCabeceras::Llena(const db::ResultSet &filas)
{
    setRowCount(filas.rows.size());
    for (int i = 0; i < filas.rows.size(); ++i) {
        const auto &f = filas.rows[i];
        setItem(i, 0, CeldaTexto(f.value(0).toString(), true));
        setItem(i, 1, CeldaTexto(TextoFecha(f.value(1))));
        setItem(i, 2, CeldaTexto(f.value(2).toString()));
        setItem(i, 3, CeldaTexto(f.value(3).toString()));
    }
    resizeColumnToContents(0);
    resizeColumnToContents(1);
}
