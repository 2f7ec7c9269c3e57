#pragma once
// The list page of a record window that has one (Paginas, GridLista, FilaFiltro, BotonCerrar,
// Filtro()): made when it first shows, with its columns and rows; its filter row comes after
// the record's fields in the Tab order and before the bottom bar; "Aplicar Filtro" filters by
// what pon typed in the row, and "Quitar Filtro" empties the row and shows every row again.

#include "VentanasTest.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/FilterRow.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <functional>
#include <gtest/gtest.h>

namespace test {

template <class Ventana>
void CompruebaPaginaLista(Ventana &f, const QStringList &titulos, int filas,
                          const std::function<void(const ui::FilterRow &)> &pon,
                          const QString &filtro, int filtradas)
{
    f.resize(1000, 620);
    f.show();
    espera();
    EXPECT_FALSE(f.GridLista);
    f.Paginas->setCurrentIndex(1);
    espera();
    ASSERT_TRUE(f.GridLista);
    const ui::FilterRow &r = f.FilaFiltro;
    EXPECT_TRUE(f.GridLista->isVisible());
    EXPECT_TRUE(r.dateTo->isVisible());
    ui::DatasetModel *m = f.GridLista->datasetModel();
    QStringList columnas;
    for (int i = 0; i < m->columnCount(); ++i)
        columnas << m->headerData(i, Qt::Horizontal).toString();
    EXPECT_EQ(columnas, titulos);
    EXPECT_EQ(m->rowCount(), filas);

    // Tab from the grid: the filter, then the bottom bar ("Quitar Filtro" is disabled).
    EXPECT_EQ(OrdenTab(f.GridLista, 8),
              (QList<QWidget *>{f.GridLista, r.numberFrom, r.numberTo, r.type, r.dateFrom,
                                r.dateTo, r.apply, f.BotonCerrar}));

    pon(r);
    r.apply->click();
    EXPECT_EQ(f.Filtro(), filtro);
    EXPECT_EQ(m->rowCount(), filtradas);
    ASSERT_TRUE(r.remove->isEnabled());
    r.remove->click();
    EXPECT_EQ(f.Filtro(), "");
    EXPECT_EQ(r.numberFrom->text(), "");
    EXPECT_EQ(r.type->currentText(), "");
    EXPECT_FALSE(r.remove->isEnabled());
    EXPECT_EQ(m->rowCount(), filas);
}

} // namespace test
