/*
 * Tests the helpers behind list windows: fitting column widths, exporting a grid to a text file,
 * rereading a query and changing its condition. A test fills Poblacio, opens a query built by
 * consulta and, where a grid is needed, joins the two through a DataSource. The helpers move
 * through the rows of that same query, so the current row left behind is checked as well as the
 * result.
 */
#include "core/Rejilla.h"
#include "platform/db/Catalog.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "support/TestDb.h"

#include <QFile>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class Rejilla : public test::DbTest
{
protected:
    void SetUp() override
    {
        // The base class may skip the test, which does not end this method by itself. Without the
        // return below, the table would be created on a database that is not ready.
        test::DbTest::SetUp();
        if (IsSkipped())
            return;
        db().createTable(*db::Catalog::instance().find(QStringLiteral("Poblacio")));
    }

    void poblacion(int codigo, int provincia, const QString &nombre, const QString &postal)
    {
        db().exec("INSERT INTO Poblacio (Codigo, Provincia, Poblacion, Postal) "
                  "VALUES (:c, :p, :n, :cp)",
                  {{":c", codigo}, {":p", provincia}, {":n", nombre}, {":cp", postal}});
    }

    // A list window's query: its third line is the condition.
    std::unique_ptr<db::Query> consulta(const QString &condicion)
    {
        auto q = std::make_unique<db::Query>(&db());
        // Each << adds one line, so the condition is at index 2, where CambiaCondicionConsulta
        // replaces it.
        q->SQL() << "SELECT Codigo, Poblacion, Postal, Provincia"
                 << "FROM Poblacio" << condicion << "ORDER BY Codigo";
        return q;
    }

    QByteArray leeArchivo(const QString &ruta)
    {
        // Opened without text mode, so line ends and encoding are compared byte by byte.
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    QTemporaryDir tmp;
};

TEST_P(Rejilla, AjustaColumnasMeasuresOnlyTheRowsAsked)
{
    // One transaction spares a commit for each of the 1000 inserts. The wide value sits in row
    // 500, far outside the 20 rows measured first.
    db().begin();
    for (int i = 1; i <= 1000; ++i)
        poblacion(i, 1, i == 500 ? QString(30, 'W') : QStringLiteral("P%1").arg(i), "28001");
    db().commit();
    auto q = consulta("WHERE Codigo > 0");
    q->Open();
    db::DataSource src(q.get());
    ui::DBGrid grid(&src);
    q->SetRecNo(7);
    const QFontMetrics fm(grid.font());

    AjustaColumnas(grid, 20);
    EXPECT_EQ(q->RecNo(), 7);
    // The field name "Poblacion" is wider than every value of the first 20 rows.
    EXPECT_EQ(grid.columnWidth(1), fm.horizontalAdvance("Poblacion") + 10);

    // A limit of 0 measures all the rows, so the 30 letters W of row 500 now set the width. The 10
    // added is the margin around the text.
    AjustaColumnas(grid, 0);
    EXPECT_EQ(grid.columnWidth(1), fm.horizontalAdvance(QString(30, 'W')) + 10);
    EXPECT_EQ(q->RecNo(), 7);
}

TEST_P(Rejilla, ExportaRejillaWritesVisibleColumnsOfEveryRow)
{
    poblacion(1, 29, QString::fromUtf8("Málaga"), "29001");
    poblacion(2, 8, "Sant \"Boi\"; de Llobregat", "08830");
    poblacion(3, 0, "N/D", "N/D");
    auto q = consulta("WHERE Codigo > 0");
    q->Open();
    db::DataSource src(q.get());
    ui::DBGrid grid(&src);
    ui::GridColumn oculta{"Codigo", "Codigo"};
    oculta.visible = false;
    grid.setColumns({ui::GridColumn{"Poblacion", QString::fromUtf8("Población")}, oculta,
                     ui::GridColumn{"Postal", "C.P."}});
    q->SetRecNo(2);

    const QString ruta = tmp.filePath("lista.txt");
    QFile previo(ruta);
    ASSERT_TRUE(previo.open(QIODevice::WriteOnly));
    // Old content must be replaced, not added to; the comparison of the whole file would show any
    // remains.
    previo.write("restos de otro archivo mucho mas largo que este\r\n");
    previo.close();

    ExportaRejilla(grid, ruta);
    // Accented letters are one byte each, \xf3 and \xe1, not UTF-8. Inner quotes are doubled, the
    // hidden column is absent and "N/D" is written as an empty value. A hex escape runs on while
    // hex digits follow, so splitting the literal would be needed before a letter from a to f.
    const QByteArray esperado = "\"Poblaci\xf3n\";\"C.P.\"\r\n"
                                "\"M\xe1laga\";\"29001\"\r\n"
                                "\"Sant \"\"Boi\"\"; de Llobregat\";\"08830\"\r\n"
                                "\"\";\"\"\r\n";
    EXPECT_EQ(leeArchivo(ruta), esperado);
    EXPECT_EQ(q->RecNo(), 2);
}

TEST_P(Rejilla, ExportaRejillaWritesTheSelectedRowsInTheOrderChosen)
{
    poblacion(1, 29, "Uno", "N/D");
    poblacion(2, 29, "Dos", "2");
    poblacion(3, 29, "Tres", "3");
    auto q = consulta("WHERE Codigo > 0");
    q->Open();
    db::DataSource src(q.get());
    ui::DBGrid grid(&src);
    grid.setColumns({ui::GridColumn{"Poblacion", "Nombre"}, ui::GridColumn{"Postal", "Postal"}});
    grid.setSelectionMode(QAbstractItemView::MultiSelection);
    auto *sel = grid.selectionModel();
    // Index 2 is chosen before index 0, so "Tres" must come before "Uno" in the file. Here "N/D"
    // is written as it stands, unlike in the export of the whole list.
    sel->select(grid.model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    sel->select(grid.model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);

    const QString ruta = tmp.filePath("sel.txt");
    ExportaRejilla(grid, ruta);
    EXPECT_EQ(leeArchivo(ruta), QByteArray("\"Nombre\";\"Postal\"\r\n"
                                           "\"Tres\";\"3\"\r\n"
                                           "\"Uno\";\"N/D\"\r\n"));
    EXPECT_EQ(q->RecNo(), 1); // the last row written
}

TEST_P(Rejilla, RefrescaConsultaReturnsToTheSameRow)
{
    poblacion(1, 28, "Madrid", "28001");
    poblacion(2, 28, "Alcorcón", "28920");
    poblacion(3, 8, "Barcelona", "08001");
    auto q = consulta("WHERE Provincia = :ID");
    q->ParamByName("ID").SetAsInteger(28);
    q->Open();
    ASSERT_TRUE(q->Locate("Codigo", 2));
    // Added after the query was opened, so it appears only once RefrescaConsulta reads again,
    // giving 3 rows.
    poblacion(4, 28, "Getafe", "28901");

    // Passing 0 keeps the ID already set, 28; the 8 passed further down replaces it.
    RefrescaConsulta(*q, "Codigo", 0);
    EXPECT_EQ(q->RecordCount(), 3);
    EXPECT_EQ(q->FieldByName("Codigo").AsInteger(), 2);

    // The remembered row is not in the new result: the first row.
    RefrescaConsulta(*q, "Codigo", 8);
    EXPECT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName("Codigo").AsInteger(), 3);
}

TEST_P(Rejilla, CambiaCondicionConsultaReplacesTheThirdLine)
{
    poblacion(1, 28, "Madrid", "28001");
    poblacion(2, 28, "Alcorcón", "28920");
    poblacion(3, 8, "Barcelona", "08001");
    auto q = consulta("WHERE Codigo > 0");
    q->Open();
    ASSERT_TRUE(q->Locate("Codigo", 3));

    // Row 3 is current and meets the new condition, so it stays current. The next change to
    // province 28 excludes it, and the query falls back to its first row, code 1.
    CambiaCondicionConsulta(*q, "Codigo", "WHERE Provincia = 8");
    EXPECT_EQ(q->SQLText().split('\n').at(2), QStringLiteral("WHERE Provincia = 8"));
    EXPECT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName("Codigo").AsInteger(), 3);

    CambiaCondicionConsulta(*q, "Codigo", "WHERE Provincia = 28");
    EXPECT_EQ(q->RecordCount(), 2);
    EXPECT_EQ(q->FieldByName("Codigo").AsInteger(), 1);
}

TRAMONTA_DB_TEST_SUITE(Rejilla);

} // namespace
