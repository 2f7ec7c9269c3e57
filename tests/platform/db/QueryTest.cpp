/*
 * Runs Query against small tables and checks parameter binding, affected row counts, live edits,
 * master-detail linking and the types given to result columns. The table definitions register
 * themselves in the catalog at namespace scope, and the fixture looks them up by name to create
 * and fill the company and product tables. Expected counts and values in the tests follow from
 * those few rows, so changing a row means rechecking them. The column typing test creates two
 * further tables for itself.
 */
#include "platform/db/Query.h"
#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

using namespace db;

namespace {

// Built during static initialisation, before a test runs, so SetUp can dereference what the
// catalog finds under this name. The length 20 of Nombre is what a test later expects from the
// field's Size().
const CatalogRegistration regCompania([] {
    TableDef t;
    t.name = QStringLiteral("QytCompania");
    t.col("Codigo", FieldType::Integer)
        .col("Nombre", FieldType::String, 20)
        .col("Alta", FieldType::Date)
        .col("Activa", FieldType::Boolean)
        .key({"Codigo"});
    return t;
});

const CatalogRegistration regProducto([] {
    TableDef t;
    t.name = QStringLiteral("QytProducto");
    t.col("Codigo", FieldType::Integer)
        .col("IDCompania", FieldType::Integer)
        .col("Nombre", FieldType::String, 20)
        .key({"Codigo"});
    return t;
});

// A receipt names its policy by number; the policy's own "Poliza" is its text reference.
const CatalogRegistration regRecibo([] {
    TableDef t;
    t.name = QStringLiteral("QytRecibo");
    t.col("Codigo", FieldType::Integer)
        .col("Poliza", FieldType::Integer)
        .col("Importe", FieldType::Currency)
        .key({"Codigo"});
    return t;
});

const CatalogRegistration regPoliza([] {
    TableDef t;
    t.name = QStringLiteral("QytPoliza");
    t.col("Codigo", FieldType::Integer).col("Poliza", FieldType::String, 15).key({"Codigo"});
    return t;
});

class QueryTest : public test::DbTest
{
protected:
    void SetUp() override
    {
        test::DbTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so this one must stop
        // by itself before using the database.
        if (IsSkipped())
            return;
        db().createTable(*Catalog::instance().find("QytCompania"));
        db().createTable(*Catalog::instance().find("QytProducto"));
        db().exec("INSERT INTO QytCompania (Codigo, Nombre, Alta, Activa) VALUES "
                  "(1, 'Mapa', '2020-01-15', 1), (2, 'O''Hara', '2021-06-30', 0), "
                  "(3, 'Zurich', '2022-03-01', 1)");
        // Uneven on purpose for the detail test: company 1 has two products, company 2 has one and
        // company 3 none.
        db().exec("INSERT INTO QytProducto (Codigo, IDCompania, Nombre) VALUES "
                  "(10, 1, 'Hogar'), (11, 1, 'Auto'), (20, 2, 'Vida')");
    }
};

TEST_P(QueryTest, ParametersAreBoundNeverSpliced)
{
    Query q(&db());
    q.SQL() << "SELECT Codigo, Nombre, Alta, Activa FROM QytCompania"
            << "WHERE Nombre <> ':NoEsParametro' AND Activa = :Activa"
            << "AND Alta >= :Desde AND Codigo <> :Excluido AND Codigo <> :Excluido";
    // Three, not five: the name inside the quoted literal is text, and the two uses of :Excluido
    // share one parameter.
    EXPECT_EQ(q.ParamCount(), 3);
    EXPECT_THROW(q.ParamByName("NoEsParametro"), Error);
    q.ParamByName("Activa").SetValue(true);
    q.ParamByName("Desde").SetAsDate(QDate(2020, 1, 1));
    // Names are matched without regard to case, and this one value serves both places where
    // :Excluido stands.
    q.ParamByName("excluido").SetAsInteger(3);
    q.Open();
    // Companies 1 and 3 are active and both start after 2020-01-01; excluding 3 leaves company 1.
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("Nombre").AsString(), QStringLiteral("Mapa"));
    EXPECT_EQ(q.FieldByName("Alta").DataType(), FieldType::Date);
    EXPECT_EQ(q.FieldByName("Alta").AsDate(), QDate(2020, 1, 15));
    EXPECT_TRUE(q.FieldByName("Activa").AsBoolean());
    EXPECT_EQ(q.FieldByName("Nombre").Size(), 20);

    // Text that looks like SQL stays data.
    Query q2(&db(), "SELECT COUNT(*) AS n FROM QytCompania WHERE Nombre = :N");
    // Spliced into the statement, the apostrophe would end the literal and OR 1=1 would count all
    // three companies; bound, it matches no name.
    q2.ParamByName("N").SetAsString("O'Hara' OR 1=1 --");
    q2.Open();
    EXPECT_EQ(q2.Fields(0).AsInteger(), 0);
    q2.Close();
    q2.ParamByName("N").SetAsString("O'Hara");
    q2.Open();
    EXPECT_EQ(q2.Fields(0).AsInteger(), 1);
    EXPECT_THROW(q2.Edit(), Error); // not live: read-only
    EXPECT_EQ(q2.State(), DatasetState::Browse);
}

TEST_P(QueryTest, PostgresCastsAreNotParameters)
{
    if (dialect() != Dialect::PostgreSQL)
        GTEST_SKIP() << "casts are PostgreSQL text";
    Query q(&db(), "SELECT Codigo::text AS c FROM QytCompania WHERE Codigo = :C::integer");
    EXPECT_EQ(q.ParamCount(), 1);
    // Given as text and turned into a number by the statement's own cast. The double colons must
    // not be read as the start of parameters named text or integer.
    q.ParamByName("C").SetAsString("2");
    q.Open();
    EXPECT_EQ(q.FieldByName("c").AsString(), QStringLiteral("2"));
}

TEST_P(QueryTest, ExecSqlAnswersTheRowsAffected)
{
    Query q(&db());
    q.SQL() << "UPDATE QytProducto SET Nombre = :N"
            << "WHERE IDCompania = :C";
    q.ParamByName("N").SetAsString("Cambiado");
    q.ParamByName("C").SetAsInteger(1);
    EXPECT_EQ(q.ExecSQL(), 2);
    // The same query runs again with N still set; matching no row answers 0 and is not an error.
    q.ParamByName("C").SetAsInteger(99);
    EXPECT_EQ(q.ExecSQL(), 0);
}

TEST_P(QueryTest, LiveQueryWritesBackToItsTable)
{
    Query q(&db(), "SELECT Codigo, Nombre FROM QytCompania WHERE Codigo >= 2 ORDER BY Codigo DESC");
    q.SetRequestLive(true);
    q.Open();
    ASSERT_EQ(q.RecordCount(), 2);
    // Descending order opens on company 3, so that is the row renamed.
    q.Edit();
    q.FieldByName("Nombre").SetAsString("Zúrich");
    q.Post();
    q.Append();
    q.FieldByName("Codigo").SetAsInteger(4);
    q.FieldByName("Nombre").SetAsString("Nueva");
    q.Post();
    EXPECT_EQ(q.RecNo(), 3); // new rows of a query go to the end
    // The rows now stand as 3, 2, 4, so one step from the first reaches company 2, the one
    // deleted.
    q.First();
    q.Next();
    q.Delete();
    const ResultSet rs = db().select("SELECT Codigo, Nombre FROM QytCompania ORDER BY Codigo");
    // Companies 1, 3 and 4 remain; by code, index 1 is the renamed row and index 2 the appended
    // one.
    ASSERT_EQ(rs.rows.size(), 3);
    EXPECT_EQ(rs.rows[1][1].toString(), QStringLiteral("Zúrich"));
    EXPECT_EQ(rs.rows[2][0].toInt(), 4);
}

TEST_P(QueryTest, DetailQueryTakesTheMastersFields)
{
    Table master(&db(), "QytCompania");
    DataSource src(&master);
    Query detail(&db(),
                 "SELECT Nombre FROM QytProducto WHERE IDCompania = :Codigo ORDER BY Nombre");
    // The parameter :Codigo is never set by hand: it takes the value of the field of that name in
    // the master's current record.
    detail.SetMasterSource(&src, "", "");
    master.Open();
    detail.Open();
    EXPECT_EQ(detail.RecordCount(), 2);
    EXPECT_EQ(detail.FieldByName("Nombre").AsString(), QStringLiteral("Auto"));
    // Moving the master is enough for the detail to show the new company's products; the test
    // neither closes nor reopens it.
    master.Next();
    EXPECT_EQ(detail.RecordCount(), 1);
    EXPECT_EQ(detail.FieldByName("Nombre").AsString(), QStringLiteral("Vida"));
    master.Next();
    EXPECT_TRUE(detail.IsEmpty());
}

// A column read from a table is typed by that table's column, whatever other table of the
// statement has a column of the same name, and whatever it is called in the result.
TEST_P(QueryTest, ColumnsAreTypedByTheTableTheyComeFrom)
{
    db().createTable(*Catalog::instance().find("QytRecibo"));
    db().createTable(*Catalog::instance().find("QytPoliza"));
    // The two Poliza columns differ in type and value, 7 against 'AX-0042', so taking one for the
    // other shows up in the checks.
    db().exec("INSERT INTO QytPoliza (Codigo, Poliza) VALUES (7, 'AX-0042')");
    db().exec("INSERT INTO QytRecibo (Codigo, Poliza, Importe) VALUES (1, 7, 12.5)");
    const QString from = " FROM QytRecibo r JOIN QytPoliza pol ON pol.Codigo = r.Poliza";
    // Each select lacks its FROM, which the loop appends; size is 0 for the types without a
    // length.
    struct Case
    {
        const char *select, *field;
        FieldType type;
        int size;
        QVariant value;
    } cases[] = {
        {"SELECT r.Codigo, pol.Poliza", "Poliza", FieldType::String, 15, QStringLiteral("AX-0042")},
        {"SELECT r.Poliza, pol.Poliza AS Numero", "Poliza", FieldType::Integer, 0, 7},
        {"SELECT r.Poliza, pol.Poliza AS Numero", "Numero", FieldType::String, 15,
         QStringLiteral("AX-0042")},
        {"SELECT pol.Codigo AS Poliza", "Poliza", FieldType::Integer, 0, 7},
        {"SELECT x.Poliza FROM (SELECT pol.Poliza", "Poliza", FieldType::String, 15,
         QStringLiteral("AX-0042")},
        // An expression: typed by the first table of the statement with a column of its name.
        {"SELECT r.Importe * 2 AS Importe", "Importe", FieldType::Currency, 0, 25.0},
    };
    for (const Case &c : cases) {
        QString sql = QString::fromLatin1(c.select) + from;
        // The derived table's parenthesis opens in the select text, so it can be closed and named
        // x only after the joined FROM.
        if (sql.contains(QLatin1String("(SELECT")))
            sql += QStringLiteral(") x");
        SCOPED_TRACE(sql.toStdString());
        Query q(&db(), sql);
        q.Open();
        Field &f = q.FieldByName(QString::fromLatin1(c.field));
        // PostgreSQL folds unquoted names to lower case, so this also checks that the field keeps
        // the spelling asked for, even for an alias such as Numero.
        EXPECT_EQ(f.FieldName(), QString::fromLatin1(c.field));
        EXPECT_EQ(f.DataType(), c.type);
        EXPECT_EQ(f.Size(), c.size);
        EXPECT_EQ(f.Value(), c.value);
    }
}

TRAMONTA_DB_TEST_SUITE(QueryTest);

} // namespace
