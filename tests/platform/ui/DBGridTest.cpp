#include "platform/ui/DBGrid.h"
#include "UiTestData.h"
#include "platform/db/Dataset.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"

#include <QApplication>
#include <QHeaderView>
#include <gtest/gtest.h>

using namespace uitest;

namespace {
QString cell(ui::DBGrid &g, int row, int col)
{
    return g.model()->index(row, col).data().toString();
}

std::unique_ptr<ui::DBGrid> shownGrid(db::DataSource *source)
{
    auto g = std::make_unique<ui::DBGrid>(source);
    g->resize(500, 300);
    g->setColumns({{QStringLiteral("Codigo"), QStringLiteral("Código"), 60},
                   {QStringLiteral("Nombre")},
                   {QStringLiteral("Importe"), QStringLiteral("Importe"), 90}});
    g->show();
    QApplication::processEvents();
    return g;
}
} // namespace

TEST(DBGrid, ShowsRowsWithColumnTitlesAndWidths)
{
    UiData data;
    auto g = shownGrid(&data.source());
    ASSERT_EQ(g->model()->rowCount(), 3);
    ASSERT_EQ(g->model()->columnCount(), 3);
    EXPECT_EQ(g->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Código"));
    EXPECT_EQ(g->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nombre"));
    EXPECT_EQ(g->columnWidth(0), 60);
    EXPECT_EQ(g->columnWidth(2), 90);
    EXPECT_EQ(cell(*g, 1, 1), QStringLiteral("Nombre 2"));
    EXPECT_EQ(cell(*g, 2, 2), QStringLiteral("4,50"));
    const auto align = g->model()->index(0, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>();
    EXPECT_TRUE(align & Qt::AlignRight);
}

TEST(DBGrid, CurrentRowFollowsTheDatasetBothWays)
{
    UiData data;
    auto g = shownGrid(&data.source());
    EXPECT_EQ(g->currentIndex().row(), 0);
    g->setCurrentIndex(g->model()->index(2, 1));
    EXPECT_EQ(data.table().RecNo(), 3);
    EXPECT_EQ(data.table().FieldByName(QStringLiteral("Nombre")).AsString(),
              QStringLiteral("Nombre 3"));
    data.table().Prior();
    EXPECT_EQ(g->currentIndex().row(), 1);
    data.table().First();
    EXPECT_EQ(g->currentIndex().row(), 0);
}

TEST(DBGrid, MovingAwayPostsTheEditAndShowsIt)
{
    UiData data;
    auto g = shownGrid(&data.source());
    data.table().Edit();
    data.table().FieldByName(QStringLiteral("Nombre")).SetAsString(QStringLiteral("Cambiado"));
    EXPECT_EQ(cell(*g, 0, 1), QStringLiteral("Cambiado"));
    g->setCurrentIndex(g->model()->index(1, 0));
    EXPECT_EQ(data.table().State(), db::DatasetState::Browse);
    EXPECT_EQ(data.stored(1, QStringLiteral("Nombre")).toString(), QStringLiteral("Cambiado"));
    EXPECT_EQ(data.table().RecNo(), 2);
}

TEST(DBGrid, RefusedMoveKeepsTheGridOnTheRecord)
{
    UiData data;
    BoxRecorder boxes;
    data.table().BeforePost = [](db::Dataset &) {
        throw db::Error(QStringLiteral("Falta indicar Compañía."));
    };
    auto g = shownGrid(&data.source());
    data.table().Edit();
    data.table().FieldByName(QStringLiteral("Nombre")).SetAsString(QStringLiteral("X"));
    g->setCurrentIndex(g->model()->index(2, 0));
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Falta indicar Compañía.")});
    EXPECT_EQ(data.table().RecNo(), 1);
    EXPECT_EQ(g->currentIndex().row(), 0);
}

TEST(DBGrid, InsertedRowShowsAtItsPlaceUntilCancelled)
{
    UiData data;
    auto g = shownGrid(&data.source());
    data.table().Next();
    data.table().Insert();
    ASSERT_EQ(g->model()->rowCount(), 4);
    EXPECT_EQ(g->currentIndex().row(), 1);
    EXPECT_EQ(cell(*g, 1, 1), QString());
    EXPECT_EQ(cell(*g, 2, 1), QStringLiteral("Nombre 2"));
    data.table().FieldByName(QStringLiteral("Nombre")).SetAsString(QStringLiteral("Nuevo"));
    EXPECT_EQ(cell(*g, 1, 1), QStringLiteral("Nuevo"));
    data.table().Cancel();
    ASSERT_EQ(g->model()->rowCount(), 3);
    EXPECT_EQ(cell(*g, 1, 1), QStringLiteral("Nombre 2"));
    EXPECT_EQ(g->currentIndex().row(), 1);
}

TEST(DBGrid, ManyRowsReadOnDemand)
{
    UiData data(20000);
    auto g = shownGrid(&data.source());
    ASSERT_EQ(g->model()->rowCount(), 20000);
    data.table().Last();
    EXPECT_EQ(g->currentIndex().row(), 19999);
    EXPECT_EQ(cell(*g, 12344, 1), QStringLiteral("Nombre 12345"));
    g->setCurrentIndex(g->model()->index(9999, 0));
    EXPECT_EQ(data.table().FieldByName(QStringLiteral("Codigo")).AsInteger(), 10000);
}

TEST(DBGrid, ColumnsFromTheDatasetWhenNoneGiven)
{
    UiData data;
    data.table().FieldByName(QStringLiteral("Foto")).SetVisible(false);
    data.table()
        .FieldByName(QStringLiteral("Nombre"))
        .SetDisplayLabel(QStringLiteral("Nombre o razón social"));
    ui::DBGrid g(&data.source());
    EXPECT_EQ(g.model()->columnCount(), 7);
    EXPECT_EQ(g.model()->headerData(1, Qt::Horizontal).toString(),
              QStringLiteral("Nombre o razón social"));
}

TEST(DBGrid, SortByClickingATitle)
{
    UiData data;
    data.database().exec(QStringLiteral("UPDATE UiPrueba SET Nombre = 'Zeta' WHERE Codigo = 1"));
    data.table().Refresh();
    auto g = shownGrid(&data.source());
    g->setSortable(true);
    emit g->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(cell(*g, 0, 1), QStringLiteral("Nombre 2"));
    EXPECT_EQ(cell(*g, 2, 1), QStringLiteral("Zeta"));
    // The grid stays on the record it was on.
    EXPECT_EQ(data.table().FieldByName(QStringLiteral("Nombre")).AsString(),
              QStringLiteral("Zeta"));
    EXPECT_EQ(g->currentIndex().row(), 2);

    QStringList asked;
    g->setSortable(true, [&](const QString &field, Qt::SortOrder order) {
        asked << field + (order == Qt::AscendingOrder ? QStringLiteral("+") : QStringLiteral("-"));
    });
    emit g->horizontalHeader()->sectionClicked(2);
    emit g->horizontalHeader()->sectionClicked(2);
    EXPECT_EQ(asked, QStringList({QStringLiteral("Importe+"), QStringLiteral("Importe-")}));
}

TEST(DBGrid, SelectedRowsAndActivation)
{
    UiData data(5);
    auto g = shownGrid(&data.source());
    g->setSelectionMode(QAbstractItemView::MultiSelection);
    g->selectRow(3);
    g->selectRow(1);
    EXPECT_EQ(g->selectedRecNos().size(), 3); // the current first row, and the two chosen
    int activated = 0;
    QObject::connect(g.get(), &ui::DBGrid::activated, [&] { ++activated; });
    pressKey(g.get(), Qt::Key_Return);
    EXPECT_EQ(activated, 1);
}
