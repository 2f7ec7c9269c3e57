/*
 * Exercises the database layer through its public calls: parameters, value types, transactions,
 * error classes, schema upkeep, kept statements, LIKE patterns and money sums. Tables are declared
 * in the catalog during static initialisation, and a test creates the ones it needs through db(),
 * so a declaration has to be registered before def() or ensureSchema() can use it. The
 * DatabaseTest cases are parameterised and ask dialect() where SQLite and PostgreSQL differ,
 * either branching or skipping. The last two tests need no fixture: one opens a damaged SQLite
 * file, the other checks SQL fragments as plain text.
 */
#include "platform/db/Database.h"
#include "platform/db/Dialect.h"
#include "platform/db/Errors.h"
#include "platform/db/PlannerStats.h"
#include "platform/db/Table.h"
#include "platform/sys/Money.h"
#include "support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace db;

namespace {

// Tables of these tests, declared as the program's own tables are.
const CatalogRegistration regTipos([] {
    // Holds a column for each kind of value that TypesRoundTrip writes. Columns other than Codigo
    // must go on accepting NULL, because several tests insert rows with only some of them filled.
    TableDef t;
    t.name = QStringLiteral("DbtTipos");
    t.col("Codigo", FieldType::Integer, 0, true)
        .col("Nombre", FieldType::String, 40)
        .col("Notas", FieldType::Memo)
        .col("Fecha", FieldType::Date)
        .col("Momento", FieldType::DateTime)
        .col("Hora", FieldType::Time)
        .col("Activo", FieldType::Boolean)
        .col("Importe", FieldType::Currency)
        .col("Grande", FieldType::LargeInt)
        .col("Foto", FieldType::Blob)
        .key({"Codigo"})
        .index("Nombre", {"Nombre"}, false, true);
    return t;
});

// The database generates the key here: tests insert only Texto and read the number back with
// lastInsertId().
const CatalogRegistration regAuto([] {
    TableDef t;
    t.name = QStringLiteral("DbtAuto");
    t.col("ID", FieldType::AutoInc).col("Texto", FieldType::String, 20).key({"ID"});
    return t;
});

// With no key declared, the table gets the hidden column tramonta_rowid, and rowKey() names that
// column instead. SELECT * therefore returns three columns, not two.
const CatalogRegistration regSinClave([] {
    TableDef t;
    t.name = QStringLiteral("DbtSinClave");
    t.col("Texto", FieldType::String, 20).col("Valor", FieldType::Integer);
    return t;
});

// The third argument of index() makes Nif unique, so a second 'A' is refused even under a new
// Codigo. Rows inserted without Nif hold NULL, which a unique index does not count as a duplicate,
// so tests may add many of them.
const CatalogRegistration regUnico([] {
    TableDef t;
    t.name = QStringLiteral("DbtUnico");
    t.col("Codigo", FieldType::Integer)
        .col("Nif", FieldType::String, 12)
        .key({"Codigo"})
        .index("Nif", {"Nif"}, true);
    return t;
});

// Column names that one dialect or the other reserves.
const CatalogRegistration regReservada([] {
    TableDef t;
    t.name = QStringLiteral("DbtReservada");
    t.col("Codigo", FieldType::Integer)
        .col("GrAnt", FieldType::Boolean)
        .col("Desc", FieldType::String, 10);
    // The index covers both awkward names, so creating the table has to write them correctly in
    // the index statement too, not only in the column list.
    t.key({"Codigo"}).index("GrAnt", {"GrAnt", "Desc"}, false, true, true);
    return t;
});

// The pointer from find() is dereferenced unchecked, so the name must already be in the catalog.
const TableDef &def(const char *name)
{
    return *Catalog::instance().find(QString::fromLatin1(name));
}

// Adds nothing to test::DbTest, which supplies db(), dialect(), env() and dir(). The separate type
// gives the suite macro below a name to instantiate.
class DatabaseTest : public test::DbTest
{
};

TEST_P(DatabaseTest, ParametersStayData)
{
    db().createTable(def("DbtTipos"));
    // Pasted into the SQL, this text would close the literal and drop the table. The later lookup
    // by the same text and the count of 2 show that it was handled purely as a value.
    const QString evil = QStringLiteral("O'Brien'; DROP TABLE DbtTipos; --");
    db().exec("INSERT INTO DbtTipos (Codigo, Nombre) VALUES (:c, :n)", {{":c", 1}, {":n", evil}});
    // Positional parameters carry an empty name and are bound by their order in the list.
    db().exec("INSERT INTO DbtTipos (Codigo, Nombre) VALUES (?, ?)", {{"", 2}, {"", "dos"}});
    EXPECT_EQ(db().scalar("SELECT Nombre FROM DbtTipos WHERE Codigo = :c", {{":c", 1}}).toString(),
              evil);
    EXPECT_EQ(db().scalar("SELECT Codigo FROM DbtTipos WHERE Nombre = ?", {{"", evil}}).toInt(), 1);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM DbtTipos").toInt(), 2);
    // exec() returns the number of rows affected: both rows, as there is no WHERE.
    EXPECT_EQ(db().exec("UPDATE DbtTipos SET Nombre = 'x'"), 2);
    // The maximum of no rows is NULL, read as an invalid value.
    EXPECT_FALSE(db().scalar("SELECT MAX(Codigo) FROM DbtTipos WHERE Codigo > 5").isValid());
    // A query that returns no row reads the same as one that returns NULL, so callers of scalar()
    // cannot tell the two apart.
    EXPECT_FALSE(db().scalar("SELECT Codigo FROM DbtTipos WHERE Codigo > 5").isValid());
}

TEST_P(DatabaseTest, TypesRoundTrip)
{
    db().createTable(def("DbtTipos"));
    const QDate date(2024, 2, 29);
    const QDateTime moment(QDate(2023, 12, 31), QTime(23, 59, 58));
    const QTime time(10, 5, 0);
    // The length is passed explicitly because the first byte is zero: measured as a C string, the
    // array would come out empty.
    const QByteArray blob("\x00\x01\xff'x;", 6);
    db().exec("INSERT INTO DbtTipos (Codigo, Nombre, Notas, Fecha, Momento, Hora, Activo, "
              "Importe, Grande, Foto) VALUES (1, :n, :m, :f, :t, :h, :a, :i, :g, :b)",
              {{":n", QStringLiteral("Peñíscola ÁÉÍÓÚ")},
               {":m", QStringLiteral("línea 1\nlínea 2")},
               {":f", date},
               {":t", moment},
               {":h", time},
               {":a", true},
               {":i", 1234.5678},
               {":g", qint64(1) << 40},
               {":b", blob}});
    // Only the key is given, so the other columns stay NULL; the loop over column names below
    // expects invalid values from this row.
    db().exec("INSERT INTO DbtTipos (Codigo) VALUES (2)");

    ResultSet rs = db().select("SELECT * FROM DbtTipos ORDER BY Codigo");
    ASSERT_EQ(rs.rows.size(), 2);
    // Finds a cell by column name. The lookup ignores case, as "nombre" finding Nombre shows just
    // below.
    auto v = [&](int row, const char *col) { return rs.rows[row][rs.columnIndex(col)]; };
    EXPECT_EQ(rs.columns[rs.columnIndex("nombre")].name, "Nombre");
    EXPECT_EQ(rs.columns[rs.columnIndex("Fecha")].type, FieldType::Date);
    EXPECT_EQ(v(0, "Nombre").toString(), QStringLiteral("Peñíscola ÁÉÍÓÚ"));
    EXPECT_EQ(v(0, "Notas").toString(), QStringLiteral("línea 1\nlínea 2"));
    // The type is checked as well as the value: SQLite has no date type of its own, and a text
    // left unconverted would still pass through toDate().
    EXPECT_EQ(v(0, "Fecha").metaType().id(), QMetaType::QDate);
    EXPECT_EQ(v(0, "Fecha").toDate(), date);
    EXPECT_EQ(v(0, "Momento").toDateTime(), moment);
    EXPECT_EQ(v(0, "Hora").toTime(), time);
    // SQLite keeps booleans as integers, so the layer has to turn the stored number back into a
    // bool using the column's declared type.
    EXPECT_EQ(v(0, "Activo").metaType().id(), QMetaType::Bool);
    EXPECT_TRUE(v(0, "Activo").toBool());
    EXPECT_DOUBLE_EQ(v(0, "Importe").toDouble(), 1234.5678);
    // 2 to the power 40 is 1,099,511,627,776, which does not fit in 32 bits, so a narrowing
    // anywhere on the way would show.
    EXPECT_EQ(v(0, "Grande").toLongLong(), qint64(1) << 40);
    EXPECT_EQ(v(0, "Foto").toByteArray(), blob);
    for (const char *col : {"Nombre", "Fecha", "Momento", "Hora", "Activo", "Importe", "Foto"})
        EXPECT_FALSE(v(1, col).isValid()) << col;

    // A date parameter compares with stored dates in both dialects.
    EXPECT_EQ(
        db().scalar("SELECT COUNT(*) FROM DbtTipos WHERE Fecha >= :d", {{":d", QDate(2024, 1, 1)}})
            .toInt(),
        1);
    EXPECT_EQ(
        db().scalar("SELECT COUNT(*) FROM DbtTipos WHERE Activo = :a", {{":a", true}}).toInt(), 1);
    // Expressions over dates give dates in both dialects.
    EXPECT_EQ(db().scalar("SELECT MAX(Fecha) AS Ultima FROM DbtTipos"), QVariant(date));
    EXPECT_EQ(db().scalar("SELECT MIN(Momento) FROM DbtTipos"), QVariant(moment));
    // The year expression and the date literal differ between dialects, so both are built by the
    // sql helpers; the results must agree all the same.
    const QString y = sql::year(dialect(), "Fecha");
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT %1 FROM DbtTipos WHERE Codigo = 1").arg(y)).toInt(),
        2024);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT Codigo FROM DbtTipos WHERE Fecha = %1")
                              .arg(sql::dateLiteral(dialect(), date)))
                  .toInt(),
              1);
}

// Dates are read from and written as their stored bytes, and a short text read again shares
// the string made for it before: whichever way a row is read, each value is the one written.
TEST_P(DatabaseTest, DatesAndTextsReadBackAsWritten)
{
    db().createTable(def("DbtTipos"));
    // Dates where calendar arithmetic slips: both ends of the four-digit years, the first
    // Gregorian day in 1582, 28 February and 1 March 1900 (not a leap year), 29 February 2000 (a
    // leap year) and 1 March 2100 (not one).
    const QList<QDate> dates = {QDate(1, 1, 1),     QDate(1582, 10, 15), QDate(1899, 12, 31),
                                QDate(1900, 2, 28), QDate(1900, 3, 1),   QDate(2000, 2, 29),
                                QDate(2023, 12, 31), QDate(2024, 2, 29), QDate(2100, 3, 1),
                                QDate(9999, 12, 31)};
    // Same lengths in characters and in bytes, case, blanks, the bound of a shared text.
    const QStringList texts = {"S1",  "é",  "S1 ", "s1", "S1", "Ã©", "é", QString(24, 'x'),
                               QString(25, 'x'), QString(23, 'x') + "é", "S1", "",  "S12"};
    // Thirteen texts give 26 rows, so each text is read at least twice and the ten dates are
    // cycled through more than twice.
    const int rows = 2 * int(texts.size());
    auto text = [&](int i) { return texts[i % texts.size()]; };
    auto date = [&](int i) { return dates[i % dates.size()]; };
    // Even rows get their real date here as a parameter. Odd rows get 2001-01-01 as a filler,
    // which the table below must replace, so both ways of writing a date are covered.
    for (int i = 0; i < rows; ++i)
        db().exec("INSERT INTO DbtTipos (Codigo, Nombre, Fecha) VALUES (?, ?, ?)",
                  {{"", i}, {"", text(i)}, {"", i % 2 ? QDate(2001, 1, 1) : date(i)}});
    {
        // The odd rows' dates written through a table.
        Table t(&db(), "DbtTipos");
        t.SetLockRecords(false);
        t.Open();
        // Only Fecha changes, which is not part of the key, so posting a row does not move it
        // within the walk.
        for (; !t.Eof(); t.Next())
            if (const int i = t.FieldByName("Codigo").AsInteger(); i % 2) {
                t.Edit();
                t.FieldByName("Fecha").SetAsDate(date(i));
                t.Post();
            }
    }
    const ResultSet rs = db().select("SELECT Codigo, Nombre, Fecha FROM DbtTipos ORDER BY Codigo");
    ASSERT_EQ(rs.rows.size(), rows);
    // Comparing as QVariant checks the type too: a date returned as text would differ, and so
    // would a NULL in place of the empty string.
    for (int i = 0; i < rows; ++i) {
        EXPECT_EQ(rs.rows[i][1], QVariant(text(i))) << i;
        EXPECT_EQ(rs.rows[i][2], QVariant(date(i))) << i;
    }
    // The leap day is the sixth date, so it falls on rows 5, 15 and 25 and the count is 3. Those
    // rows are odd, hence written through the table: the parameter finds them only if both paths
    // store a date in the same form.
    int leapDays = 0;
    for (int i = 0; i < rows; ++i)
        leapDays += date(i) == QDate(2000, 2, 29);
    EXPECT_EQ(
        db().scalar("SELECT COUNT(*) FROM DbtTipos WHERE Fecha = ?", {{"", QDate(2000, 2, 29)}})
            .toInt(),
        leapDays);
    // Through a table read in pages of two, forwards and backwards.
    Table t(&db(), "DbtTipos");
    // With 26 rows in pages of two, Next() and Prior() must fetch another page about a dozen times
    // in each direction.
    t.SetPageSize(2);
    t.Open();
    int i = 0;
    for (; !t.Eof(); t.Next(), ++i) {
        EXPECT_EQ(t.FieldByName("Nombre").Value(), QVariant(text(i))) << i;
        EXPECT_EQ(t.FieldByName("Fecha").Value(), QVariant(date(i))) << i;
    }
    EXPECT_EQ(i, rows);
    // i equals rows at this point, so it is lowered before use: the last row is compared with
    // date(25), and the walk goes down from there.
    for (t.Last(); !t.Bof(); t.Prior())
        EXPECT_EQ(t.FieldByName("Fecha").AsDate(), date(--i)) << i;
    // A date no calendar has, as another program may leave it in SQLite, reads as none.
    if (dialect() == Dialect::SQLite) {
        // 2023 is not a leap year. Only SQLite is tried because its column accepts the text;
        // PostgreSQL would refuse the value on writing.
        db().exec("UPDATE DbtTipos SET Fecha = '2023-02-29' WHERE Codigo = 0");
        EXPECT_FALSE(db().scalar("SELECT Fecha FROM DbtTipos WHERE Codigo = 0").toDate().isValid());
        // The update went round the open table, which may still hold the old row, so it has to be
        // refreshed before going back to Codigo 0.
        t.Refresh();
        t.First();
        EXPECT_TRUE(t.FieldByName("Fecha").IsNull());
    }
}

TEST_P(DatabaseTest, NestedTransactions)
{
    db().createTable(def("DbtUnico"));
    // Two begins need two endings. The first commit() only closes the inner level, so
    // inTransaction() stays true and the outer rollback() still discards row 1.
    db().begin();
    db().begin();
    db().exec("INSERT INTO DbtUnico (Codigo) VALUES (1)");
    db().commit(); // inner: nothing reaches the database yet
    EXPECT_TRUE(db().inTransaction());
    db().rollback();
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM DbtUnico").toInt(), 0);

    {
        // The guards must be committed from the inside out. Rows 2 and 3 reach the database
        // together with the outer commit.
        Transaction outer(db());
        db().exec("INSERT INTO DbtUnico (Codigo) VALUES (2)");
        {
            Transaction inner(db());
            db().exec("INSERT INTO DbtUnico (Codigo) VALUES (3)");
            inner.commit();
        }
        outer.commit();
    }
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM DbtUnico").toInt(), 2);

    // A guard that is not committed rolls back; an inner rollback spoils the outer commit.
    {
        Transaction outer(db());
        db().exec("INSERT INTO DbtUnico (Codigo) VALUES (4)");
        {
            // Left without commit(), this guard rolls back when its scope ends. The outer commit()
            // then throws, and row 4 is lost along with row 5, so the count stays at 2.
            Transaction inner(db());
            db().exec("INSERT INTO DbtUnico (Codigo) VALUES (5)");
        }
        EXPECT_THROW(outer.commit(), Error);
    }
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM DbtUnico").toInt(), 2);
}

TEST_P(DatabaseTest, ErrorsAreMapped)
{
    db().createTable(def("DbtUnico"));
    db().exec("INSERT INTO DbtUnico (Codigo, Nif) VALUES (1, 'A')");
    // Nif 'B' is new, so only the key clashes; in the next line Codigo 2 is new, so only the
    // unique index does. Both must give the same error class.
    EXPECT_THROW(db().exec("INSERT INTO DbtUnico (Codigo, Nif) VALUES (1, 'B')"), KeyViolation);
    EXPECT_THROW(db().exec("INSERT INTO DbtUnico (Codigo, Nif) VALUES (2, 'A')"), KeyViolation);
    // KeyViolation is caught first so that a missing table reported as a key clash fails the test
    // instead of passing as a plain SqlError.
    try {
        db().exec("SELECT Nada FROM NoExiste");
        FAIL();
    } catch (const KeyViolation &) {
        FAIL();
    } catch (const SqlError &e) {
        EXPECT_EQ(e.sql(), "SELECT Nada FROM NoExiste");
        EXPECT_FALSE(e.message().isEmpty());
    }
    // A refused statement inside a transaction leaves the transaction usable: the code is
    // computed again and the transaction commits.
    {
        // After an error PostgreSQL refuses further statements in the transaction until something
        // is rolled back, so the layer has to undo the refused statement by itself. Rows 2 and 3
        // must survive the two refusals and join row 1, giving 3.
        Transaction tx(db());
        db().exec("INSERT INTO DbtUnico (Codigo, Nif) VALUES (2, 'B')");
        EXPECT_THROW(db().exec("INSERT INTO DbtUnico (Codigo) VALUES (1)"), KeyViolation);
        EXPECT_THROW(db().select("SELECT Nada FROM DbtUnico"), SqlError);
        db().exec("INSERT INTO DbtUnico (Codigo) VALUES (3)");
        tx.commit();
    }
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM DbtUnico").toInt(), 3);
    // A caller's own savepoint among refusable statements: rolling back to it undoes what
    // came after it, and only that.
    {
        Transaction tx(db());
        db().exec("INSERT INTO DbtUnico (Codigo) VALUES (4)");
        // Releasing a savepoint also releases those set after it, so a caller's own savepoint must
        // not sit inside a guard that the layer releases. That is why the three savepoint
        // statements go through execUnguarded().
        db().execUnguarded("SAVEPOINT propio");
        db().exec("INSERT INTO DbtUnico (Codigo) VALUES (5)");
        EXPECT_THROW(db().exec("INSERT INTO DbtUnico (Codigo) VALUES (1)"), KeyViolation);
        db().exec("INSERT INTO DbtUnico (Codigo) VALUES (6)");
        // Rows 5 and 6 go, and row 4, written before the savepoint, stays. The KeyViolation on
        // inserting 4 again proves it, and the final list is therefore 4 and 7.
        db().execUnguarded("ROLLBACK TO SAVEPOINT propio");
        db().execUnguarded("RELEASE SAVEPOINT propio");
        EXPECT_THROW(db().exec("INSERT INTO DbtUnico (Codigo) VALUES (4)"), KeyViolation);
        db().exec("INSERT INTO DbtUnico (Codigo) VALUES (7)");
        tx.commit();
    }
    QStringList codigos;
    for (const auto &f :
         db().select("SELECT Codigo FROM DbtUnico WHERE Codigo > 3 ORDER BY Codigo").rows)
        codigos << f.value(0).toString();
    EXPECT_EQ(codigos, QStringList({"4", "7"}));
}

// Statements with parameters are kept prepared (on SQLite as native statements, bound
// natively): they refuse as any other statement does, naming the statement, and a refusal
// leaves the statement and the transaction usable.
TEST_P(DatabaseTest, StatementsWithParametersRefuseAsTheOthersDo)
{
    db().createTable(def("DbtUnico"));
    const QString insert = QStringLiteral("INSERT INTO DbtUnico (Codigo, Nif) VALUES (?, ?)");
    // The same SQL text is used again after refusals further down, so a kept statement left in a
    // failed state would make a later valid run fail.
    db().exec(insert, {{"", 1}, {"", "A"}});
    db().exec("INSERT INTO DbtUnico (Codigo, Nif) VALUES (:c, :n)", {{":c", 2}, {":n", "B"}});
    EXPECT_THROW(db().exec(insert, {{"", 1}, {"", "C"}}), KeyViolation);
    EXPECT_THROW(db().exec(insert, {{"", 3}, {"", "A"}}), KeyViolation);
    // Row 1 already has Nif 'A', so the unique index must refuse an UPDATE just as it does an
    // INSERT.
    EXPECT_THROW(db().exec("UPDATE DbtUnico SET Nif = :n WHERE Codigo = :c",
                           {{":n", "A"}, {":c", 2}}),
                 KeyViolation);
    struct Case
    {
        const char *sql;
        Params params;
    };
    // Covers an unknown column, too few values and too many, for reads and writes. The short list
    // matters most: Nif accepts NULL, so binding nothing to it would quietly store row 9. The
    // count of 2 after the loop shows that no such row was kept.
    const Case refused[] = {
        {"UPDATE DbtUnico SET Nada = ? WHERE Codigo = ?", {{"", 1}, {"", 1}}},
        {"INSERT INTO DbtUnico (Codigo, Nif) VALUES (?, ?)", {{"", 9}}},
        {"INSERT INTO DbtUnico (Codigo, Nif) VALUES (?, ?)", {{"", 9}, {"", "Z"}, {"", 3}}},
        {"SELECT Nada FROM DbtUnico WHERE Codigo = ?", {{"", 1}}},
        {"SELECT Nif FROM DbtUnico WHERE Codigo = ?", {{"", 1}, {"", 2}}},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.sql);
        try {
            if (QString::fromLatin1(c.sql).startsWith("SELECT"))
                db().select(c.sql, c.params);
            else
                db().exec(c.sql, c.params);
            ADD_FAILURE() << "not refused";
        } catch (const KeyViolation &) {
            ADD_FAILURE() << "refused as a key violation";
        } catch (const SqlError &e) {
            // Only the first 20 characters are compared, so a difference further along, for
            // instance in the placeholders, does not fail the test.
            EXPECT_TRUE(e.sql().startsWith(QString::fromLatin1(c.sql).left(20)))
                << qPrintable(e.sql());
            EXPECT_FALSE(e.message().isEmpty());
        }
    }
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM DbtUnico").toInt(), 2);
    {
        Transaction tx(db());
        // Insert, refusal and update run in one transaction: the update must still find row 3 and
        // return 1, and after the commit its Nif is 'E'.
        db().exec(insert, {{"", 3}, {"", "C"}});
        EXPECT_THROW(db().exec(insert, {{"", 3}, {"", "D"}}), KeyViolation);
        EXPECT_EQ(db().exec("UPDATE DbtUnico SET Nif = ? WHERE Codigo = ?", {{"", "E"}, {"", 3}}),
                  1);
        tx.commit();
    }
    EXPECT_EQ(db().scalar("SELECT Nif FROM DbtUnico WHERE Codigo = ?", {{"", 3}}).toString(), "E");
    // Rows 2 and 3 are deleted, which is the affected count of 2.
    EXPECT_EQ(db().exec("DELETE FROM DbtUnico WHERE Codigo > ?", {{"", 1}}), 2);
}

// A statement kept prepared reads the table as it is now: a column added since shows.
TEST_P(DatabaseTest, KeptStatementsFollowTheTablesShape)
{
    db().createTable(def("DbtSinClave"));
    const QString read = QStringLiteral("SELECT * FROM DbtSinClave WHERE Valor = ?");
    db().exec("INSERT INTO DbtSinClave (Texto, Valor) VALUES (?, ?)", {{"", "x"}, {"", 1}});
    EXPECT_EQ(db().select(read, {{"", 1}}).columns.size(), 3); // with the hidden row number
    ColumnDef extra;
    extra.name = QStringLiteral("Fecha");
    extra.type = FieldType::Date;
    // Changes the result shape between two runs of the same text. PostgreSQL refuses to run a
    // prepared SELECT * whose result columns have changed, so the layer must prepare it afresh,
    // and without the caller noticing.
    db().addColumn("DbtSinClave", extra);
    db().exec("UPDATE DbtSinClave SET Fecha = ? WHERE Valor = ?", {{"", QDate(2024, 5, 6)}, {"", 1}});
    const ResultSet rs = db().select(read, {{"", 1}});
    ASSERT_EQ(rs.rows.size(), 1);
    // Stops the test when the column is absent, since the index is used to read the row next.
    ASSERT_GE(rs.columnIndex("Fecha"), 0);
    EXPECT_EQ(rs.rows[0][rs.columnIndex("Fecha")], QVariant(QDate(2024, 5, 6)));
}

TEST_P(DatabaseTest, TextFunctionsAndLike)
{
    // SQLite's built-in UPPER and LOWER change only ASCII letters, so í and Ñ come out right only
    // if the layer supplies its own functions.
    EXPECT_EQ(db().scalar("SELECT UPPER('garcía')").toString(), QStringLiteral("GARCÍA"));
    EXPECT_EQ(db().scalar("SELECT LOWER('ÑANDÚ')").toString(), QStringLiteral("ñandú"));
    // Accents, the diaeresis and the cedilla are removed but ñ is kept, being a letter of its own
    // in Spanish: Ñúñez becomes Ñuñez, not Nunez.
    EXPECT_EQ(db().scalar("SELECT SINACENTOS('Ángel Güell Ñúñez ç')").toString(),
              QStringLiteral("Angel Guell Ñuñez c"));
    EXPECT_FALSE(db().scalar("SELECT SINACENTOS(NULL)").isValid());
    // LIKE must respect case in both dialects, although SQLite's default ignores it for ASCII
    // letters. Without a FROM clause the count is simply 1 or 0 for the condition.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) WHERE 'García' LIKE 'gar%'").toInt(), 0);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) WHERE 'García' LIKE 'Gar%'").toInt(), 1);
    // The way to match regardless of case and accents is to apply both functions to both sides:
    // each becomes GARCIA.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) WHERE UPPER(SINACENTOS('García')) = "
                          "UPPER(SINACENTOS(:x))",
                          {{":x", QStringLiteral("GARCIA")}})
                  .toInt(),
              1);
}

TEST_P(DatabaseTest, LastInsertIdAndHiddenRowId)
{
    db().createTable(def("DbtAuto"));
    db().createTable(def("DbtSinClave"));
    db().exec("INSERT INTO DbtAuto (Texto) VALUES ('a')");
    // The first number is not assumed to be 1; only the step to the next one is checked.
    const qint64 first = db().lastInsertId();
    db().exec("INSERT INTO DbtAuto (Texto) VALUES (:t)", {{":t", "b"}});
    EXPECT_EQ(db().lastInsertId(), first + 1);
    EXPECT_EQ(
        db().scalar("SELECT Texto FROM DbtAuto WHERE ID = :i", {{":i", first + 1}}).toString(),
        "b");

    // The two rows are identical, so only the hidden row number can tell them apart. An update by
    // that number must therefore touch exactly one, the second.
    db().exec("INSERT INTO DbtSinClave (Texto, Valor) VALUES ('x', 1)");
    db().exec("INSERT INTO DbtSinClave (Texto, Valor) VALUES ('x', 1)");
    const qint64 id = db().lastInsertId();
    EXPECT_EQ(db().exec("UPDATE DbtSinClave SET Valor = 2 WHERE tramonta_rowid = :r", {{":r", id}}),
              1);
    ResultSet rs = db().select("SELECT * FROM DbtSinClave ORDER BY tramonta_rowid");
    ASSERT_EQ(rs.rows.size(), 2);
    EXPECT_EQ(rs.rows[1][rs.columnIndex("Valor")].toInt(), 2);
    EXPECT_EQ(def("DbtSinClave").rowKey(), QStringList{kRowIdColumn});
}

TEST_P(DatabaseTest, EnsureSchemaAddsTablesColumnsAndIndexes)
{
    // An earlier, narrower shape of a catalog table, with a row in it, to see that the upgrade
    // adds columns without losing data.
    TableDef old;
    old.name = QStringLiteral("DbtTipos");
    old.col("Codigo", FieldType::Integer, 0, true)
        .col("Nombre", FieldType::String, 40)
        .key({"Codigo"});
    db().createTable(old);
    db().exec("INSERT INTO DbtTipos (Codigo, Nombre) VALUES (1, 'uno')");
    EXPECT_FALSE(db().columnNames("DbtTipos").contains("Importe"));

    // Compares the catalog with the database, creating missing tables and adding missing columns
    // such as Importe and Foto. The next lines ask for tables in other letter cases, so names must
    // match regardless of case.
    db().ensureSchema(Scope::Data);
    EXPECT_TRUE(db().tableExists("DBTAUTO"));
    EXPECT_TRUE(db().tableExists("dbtsinclave"));
    const QStringList cols = db().columnNames("DbtTipos");
    EXPECT_TRUE(cols.contains("Importe"));
    EXPECT_TRUE(cols.contains("Foto"));
    EXPECT_EQ(db().scalar("SELECT Nombre FROM DbtTipos WHERE Codigo = 1").toString(), "uno");
    db().ensureSchema(Scope::Data); // a second pass finds nothing to do
    // The codes differ, so only the unique index on Nif can refuse this: it proves that
    // ensureSchema() made the index along with the table.
    EXPECT_THROW(db().exec("INSERT INTO DbtUnico (Codigo, Nif) VALUES (1, 'A'), (2, 'A')"),
                 KeyViolation);
    db().dropTable("DbtAuto");
    EXPECT_FALSE(db().tableExists("DbtAuto"));
}

TEST_P(DatabaseTest, ReservedWordsAsColumnNames)
{
    db().createTable(def("DbtReservada"));
    // Statements written by hand must pass such names through identifier(), which leaves ordinary
    // ones like Nombre unquoted.
    const QString g = sql::identifier(dialect(), "GrAnt");
    const QString ds = sql::identifier(dialect(), "Desc");
    EXPECT_EQ(sql::identifier(dialect(), "Nombre"), "Nombre");
    db().exec(
        QStringLiteral("INSERT INTO DbtReservada (Codigo, %1, %2) VALUES (1, :g, :d)").arg(g, ds),
        {{":g", true}, {":d", "x"}});
    ResultSet rs = db().select(QStringLiteral("SELECT %1, %2 FROM DbtReservada").arg(g, ds));
    ASSERT_EQ(rs.rows.size(), 1);
    // PostgreSQL stores the name in lower case, yet the result must give the catalog's spelling,
    // so callers find a column by one name in both dialects.
    EXPECT_EQ(rs.columns[0].name, "GrAnt");
    EXPECT_EQ(rs.rows[0][0], QVariant(true));
    EXPECT_EQ(rs.rows[0][1].toString(), "x");
}

TEST_P(DatabaseTest, SetOfBooksSeesDataTables)
{
    db().createTable(def("DbtUnico"));
    db().exec("INSERT INTO DbtUnico (Codigo, Nif) VALUES (7, 'datos')");
    // Databases are found by name while they exist, ignoring case. If two share a name, the newest
    // wins, and the earlier one is found again once the newer is destroyed, as the inner scope
    // below shows.
    Database year("DBEMP");
    year.open(env().yearLocation("202400"));
    EXPECT_EQ(Database::byName("dbemp"), &year);
    EXPECT_EQ(Database::byName("DBSEG"), &db());
    {
        Database second("DBSEG");
        EXPECT_EQ(Database::byName("DBSEG"), &second);
    }
    EXPECT_EQ(Database::byName("DBSEG"), &db());
    EXPECT_EQ(Database::byName("DBNADA"), nullptr);
    // The year has no DbtUnico yet, so the name resolves to the table in the data directory, for
    // reading and for the schema queries alike.
    EXPECT_EQ(year.scalar("SELECT Nif FROM DbtUnico WHERE Codigo = 7").toString(), "datos");
    EXPECT_TRUE(year.tableExists("DbtUnico"));
    EXPECT_EQ(year.columnNames("DbtUnico"), (QStringList{"Codigo", "Nif"}));
    // A table of the year of the same name hides the data directory's one.
    year.createTable(def("DbtUnico"));
    // Codigo 7 does not clash with the data directory's row 7, because this is a separate table;
    // each connection keeps seeing its own value afterwards.
    year.exec("INSERT INTO DbtUnico (Codigo, Nif) VALUES (7, 'ejercicio')");
    EXPECT_EQ(year.scalar("SELECT Nif FROM DbtUnico WHERE Codigo = 7").toString(), "ejercicio");
    EXPECT_EQ(db().scalar("SELECT Nif FROM DbtUnico WHERE Codigo = 7").toString(), "datos");

    // Re-pointing to another year.
    year.open(env().yearLocation("202500"));
    // The new year has no table of this name, so the data directory's is visible again. Nothing of
    // the previous year may linger after open().
    EXPECT_EQ(year.scalar("SELECT Nif FROM DbtUnico WHERE Codigo = 7").toString(), "datos");
    if (dialect() == Dialect::SQLite)
        EXPECT_TRUE(QFile::exists(QDir(dir()).filePath("202500/tramonta.db")));
}

TEST_P(DatabaseTest, RepointingClosesDatasets)
{
    Database year("DBEMP");
    year.open(env().yearLocation("202400"));
    year.createTable(def("DbtUnico"));
    year.exec("INSERT INTO DbtUnico (Codigo, Nif) VALUES (1, '2024')");
    Table t(&year, "DbtUnico");
    t.Open();
    ASSERT_TRUE(t.Active());
    EXPECT_EQ(t.FieldByName("Nif").AsString(), "2024");

    // Opening another location closes the tables open on the old one. The Table object remains
    // usable, but it must be opened again before its fields are read, and it then shows the new
    // year's row.
    year.open(env().yearLocation("202500"));
    EXPECT_FALSE(t.Active());
    year.createTable(def("DbtUnico"));
    year.exec("INSERT INTO DbtUnico (Codigo, Nif) VALUES (1, '2025')");
    t.Open();
    EXPECT_EQ(t.FieldByName("Nif").AsString(), "2025");

    // A dataset that outlives its database is closed and left without one.
    auto gone = std::make_unique<Database>("DBGESEMP");
    gone->open(env().yearLocation("202500"));
    Table u(gone.get(), "DbtUnico");
    u.Open();
    // Destroys the database while u is still open on it. The table must have been closed and its
    // pointer cleared, or its own destructor would later reach a dead object.
    gone.reset();
    EXPECT_FALSE(u.Active());
    EXPECT_EQ(u.database(), nullptr);
}

TEST_P(DatabaseTest, ConnectionFailure)
{
    Database other("DBOTRA");
    // Neither place can work: no folder can be created under /proc, and the PostgreSQL socket path
    // does not exist.
    Location bad = dialect() == Dialect::SQLite
                       ? Location::sqlite("/proc/no/such/folder")
                       : Location::postgres("host=/nonexistent/socket user=nadie dbname=nada", "x");
    EXPECT_THROW(other.open(bad), ConnectionError);
    EXPECT_FALSE(other.isOpen());
    // Using a database that never opened raises the same error class as the failed open().
    EXPECT_THROW(other.exec("SELECT 1"), ConnectionError);
}

// PostgreSQL servers are usually made with a Spanish collation: text ranges, orders and key
// lookups compare by code point (COLLATE "C") and must still be served by the indexes.
TEST_P(DatabaseTest, TextLookupsUseTheIndexesWhateverTheCollation)
{
    if (dialect() != Dialect::PostgreSQL)
        GTEST_SKIP() << "SQLite compares text by code point";
    TableDef t;
    t.name = QStringLiteral("DbtCuentaC");
    t.col("Cuenta", FieldType::String, 12).col("Titulo", FieldType::String, 40).key({"Cuenta"});
    t.index("Titulo", {"Titulo"});
    // The table goes into the catalog as well, because ensureSchema() further down rebuilds the
    // dropped indexes from the definition held there.
    Catalog::instance().add(t);
    db().createTable(t);
    // Accounts run from 4300000000 to 4300000299. The range query from '43000001' up to '43000002'
    // selects by prefix, taking the hundred accounts 4300000100 to 4300000199.
    for (int i = 0; i < 300; ++i)
        db().exec(
            "INSERT INTO DbtCuentaC (Cuenta, Titulo) VALUES (:c, :t)",
            {{":c", QString::number(4300000000LL + i)}, {":t", QStringLiteral("Ávila %1").arg(i)}});
    db().exec("ANALYZE DbtCuentaC");
    db().exec("SET enable_seqscan = off"); // a scan then means no index could serve
    // EXPLAIN returns the plan as one text row per line; they are joined so that a single search
    // covers the whole plan.
    auto plan = [&](const char *sql) {
        QStringList lines;
        for (const auto &row :
             db().select(QStringLiteral("EXPLAIN ") + QString::fromUtf8(sql)).rows)
            lines << row[0].toString();
        return lines.join('\n');
    };
    const char *queries[] = {
        "SELECT * FROM DbtCuentaC WHERE Cuenta COLLATE \"C\" = '4300000007'",
        "SELECT * FROM DbtCuentaC WHERE Cuenta COLLATE \"C\" >= '43000001' AND Cuenta COLLATE "
        "\"C\" < '43000002' ORDER BY Cuenta COLLATE \"C\"",
        "SELECT * FROM DbtCuentaC ORDER BY Titulo COLLATE \"C\" LIMIT 5",
    };
    for (const char *q : queries) {
        const QString p = plan(q);
        EXPECT_TRUE(p.contains("Index") && !p.contains("Seq Scan")) << q << "\n" << p.toStdString();
    }
    // A data directory made before: its indexes are made again by the upgrade.
    // Plain comparisons keep the index of the server's collation.
    EXPECT_FALSE(plan("SELECT * FROM DbtCuentaC WHERE Cuenta = '4300000007'").contains("Seq Scan"));
    EXPECT_FALSE(plan("SELECT * FROM DbtCuentaC WHERE Titulo = 'x'").contains("Seq Scan"));
    // The indexes ending in _c serve the comparisons by code point. With them gone the first query
    // has to scan the table, even with scans discouraged, which proves that the plans above
    // depended on them.
    db().exec("DROP INDEX DbtCuentaC_Titulo_c");
    db().exec("DROP INDEX DbtCuentaC_clave_c");
    EXPECT_TRUE(plan(queries[0]).contains("Seq Scan"));
    db().ensureSchema(Scope::Data);
    for (const char *q : queries)
        EXPECT_FALSE(plan(q).contains("Seq Scan")) << q;
}

// A statement kept prepared while its table was small is planned again once the connection has
// written many rows: PostgreSQL would otherwise go on scanning the whole table it fills.
TEST_P(DatabaseTest, KeptStatementsArePlannedAgainAfterManyRowsWritten)
{
    if (dialect() != Dialect::PostgreSQL)
        GTEST_SKIP() << "SQLite plans each statement at its own size";
    TableDef t;
    t.name = QStringLiteral("DbtPlanes");
    t.col("Codigo", FieldType::Integer).col("Valor", FieldType::Integer).key({"Codigo"});
    Catalog::instance().add(t);
    db().createTable(t);
    db().exec("INSERT INTO DbtPlanes (Codigo, Valor) VALUES (1, 1)");
    // Records statistics for a single row, which makes reading the whole table cheaper than using
    // the key.
    db().exec("ANALYZE DbtPlanes");
    const QString busca = QStringLiteral("SELECT Valor FROM DbtPlanes WHERE Codigo = :c");
    // PostgreSQL plans the first five runs of a prepared statement for their own values and only
    // then considers keeping a general plan; ten runs go past that point.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(db().select(busca, {{":c", 1}}).rows.size(), 1);
    // Finds the name under which the connection keeps the statement. The second condition leaves
    // out this very query, whose text also contains the pattern searched for.
    const QString nombre =
        db().scalar("SELECT name FROM pg_prepared_statements WHERE statement ILIKE "
                    "'%dbtplanes where codigo%' AND statement NOT ILIKE '%pg_prepared%'")
            .toString();
    ASSERT_FALSE(nombre.isEmpty());
    // EXPLAIN EXECUTE shows the plan of the kept statement itself; explaining the same SQL anew
    // would be planned at the current size and prove nothing.
    auto plan = [&] {
        QStringList lines;
        for (const auto &row : db().select("EXPLAIN EXECUTE " + nombre + "(1)").rows)
            lines << row[0].toString();
        return lines.join('\n');
    };
    ASSERT_TRUE(plan().contains("Seq Scan")) << plan().toStdString(); // one row: read whole
    // Adds 20,000 rows over the same connection. The statement must then have a new plan under its
    // old name, since plan() goes on using that name.
    db().exec("INSERT INTO DbtPlanes (Codigo, Valor) SELECT g, g FROM generate_series(2, 20001) g");
    const QString despues = plan();
    EXPECT_TRUE(despues.contains("Index")) << despues.toStdString();
    EXPECT_EQ(db().select(busca, {{":c", 20001}}).rows.size(), 1);
}

TEST_P(DatabaseTest, PlansAreMadeAgainAtEachDoublingOfWhatATableWasWritten)
{
    if (dialect() != Dialect::PostgreSQL)
        GTEST_SKIP() << "SQLite plans each statement at its own size";
    for (const char *nombre : {"DbtCrece", "DbtOtra"}) {
        TableDef t;
        t.name = QString::fromLatin1(nombre);
        t.col("Codigo", FieldType::Integer).col("Valor", FieldType::Integer).key({"Codigo"});
        Catalog::instance().add(t);
        db().createTable(t);
    }
    // The highest Codigo written so far in each table, so that each batch continues after the last
    // and never repeats a key.
    int hasta[2] = {0, 0};
    auto escribe = [&](int tabla, int filas) {
        const QString nombre = tabla ? QStringLiteral("DbtOtra") : QStringLiteral("DbtCrece");
        // The casts give the parameters a definite type, as generate_series exists for several.
        // Having written 999 rows, a batch of 1 runs from 1000 to 1000.
        db().exec("INSERT INTO " + nombre + " (Codigo, Valor) SELECT g, 0 FROM " +
                      "generate_series(CAST(:d AS INTEGER), CAST(:h AS INTEGER)) g",
                  {{":d", hasta[tabla] + 1}, {":h", hasta[tabla] + filas}});
        hasta[tabla] += filas;
    };
    // Later checks use the difference from this value, so renewals before this point do not
    // matter.
    const int antes = plansRenewed(db());
    struct Paso
    {
        // renovados is the running total over both tables. For example, the 62 statements take
        // DbtCrece from 2,000 to 64,000 rows, passing five doublings, so the total goes from 3 to
        // 8.
        int tabla, filas, veces, renovados; // renewals after the step, from the start
    } pasos[] = {
        {0, 999, 1, 0},  // under a thousand rows: the plans stand
        {0, 1, 1, 1},    // 1,000
        {0, 500, 1, 1},  // 1,500
        {0, 500, 1, 2},  // 2,000
        {1, 1000, 1, 3}, // another table counts from its own start
        {0, 1000, 62, 8}, // 64,000 rows in statements of 1,000: at 4, 8, 16, 32 and 64 thousand
        {0, 200000, 1, 9}, // one statement past several doublings plans once
        {1, 1000, 1, 10}, // 2,000 in the other table
    };
    for (const Paso &p : pasos) {
        for (int i = 0; i < p.veces; ++i)
            escribe(p.tabla, p.filas);
        EXPECT_EQ(plansRenewed(db()) - antes, p.renovados)
            << "after " << hasta[0] << " and " << hasta[1] << " rows";
    }
    // Rows updated count as written.
    db().exec("UPDATE DbtOtra SET Valor = 1");
    // Updating its 2,000 rows takes DbtOtra from 2,000 to 4,000 written, one more doubling.
    EXPECT_EQ(plansRenewed(db()) - antes, 11);

    // A table emptied whole counts again from nothing, as a new one: refilled, it gets its
    // plans at 1,000 rows, not once it has outgrown all that was written there before. Rows
    // deleted by a condition still count as written.
    struct Vacia
    {
        // Null means that no statement is run and the step only adds rows to what the previous one
        // left.
        const char *sentencia; // run first
        int tabla, filas, renovados;
    } vacias[] = {
        {"DELETE FROM DbtOtra WHERE Codigo > 1000", 1, 0, 11}, // 5,000 written, next at 8,000
        {"DELETE FROM DbtOtra", 1, 999, 11},
        {nullptr, 1, 1, 12},
        {"TRUNCATE TABLE DbtCrece", 0, 1000, 13}, // 264,000 written, next at 524,288
    };
    for (const Vacia &v : vacias) {
        if (v.sentencia) {
            db().exec(QString::fromLatin1(v.sentencia));
            // Reads the highest key again after the deletion, 1,000 or 0 here, so the next batch
            // starts right after the rows that remain.
            hasta[v.tabla] = db().scalar(QStringLiteral("SELECT COALESCE(MAX(Codigo), 0) FROM ") +
                                         (v.tabla ? "DbtOtra" : "DbtCrece"))
                                 .toInt();
        }
        if (v.filas)
            escribe(v.tabla, v.filas);
        EXPECT_EQ(plansRenewed(db()) - antes, v.renovados)
            << (v.sentencia ? v.sentencia : "") << " then " << v.filas << " rows";
    }
}

TEST_P(DatabaseTest, LikeTakesTheUsersTextLiterally)
{
    db().createTable(def("DbtTipos"));
    int codigo = 0;
    // Names come with a near neighbour that a live wildcard would also match: x_y with xay, 50%
    // with 500, a* with ab. The pair c!d and c!!d shows whether an exclamation mark is lost or
    // doubled.
    for (const char *n : {"x_y", "xay", "50%", "500", "50% y más", "a*", "ab", "c!d", "c!!d"})
        db().exec("INSERT INTO DbtTipos (Codigo, Nombre) VALUES (:c, :n)",
                  {{":c", ++codigo}, {":n", QString::fromUtf8(n)}});
    // Returns the matching names in insertion order, joined by a bar, so one comparison covers
    // both which rows match and how many.
    auto found = [&](const QString &pattern) {
        QStringList out;
        for (const auto &row : db().select("SELECT Nombre FROM DbtTipos WHERE " +
                                               sql::like("Nombre", "p") + " ORDER BY Codigo",
                                           {{":p", pattern}})
                                   .rows)
            out << row[0].toString();
        return out.join('|');
    };
    // The helpers differ in what may surround the text: likeLiteral("50%") finds only 50%, while
    // likePrefix("50%") also finds "50% y más", and neither finds 500.
    const struct
    {
        QString pattern;
        const char *expected;
    } cases[] = {
        {sql::likeContains("x_y"), "x_y"},         {sql::likeLiteral("50%"), "50%"},
        {sql::likePrefix("50%"), "50%|50% y más"}, {sql::likePrefix("a*"), "a*"},
        {sql::likeContains("!"), "c!d|c!!d"},      {sql::likeLiteral("c!d"), "c!d"},
        {sql::likePrefix("x"), "x_y|xay"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(found(c.pattern), QString::fromUtf8(c.expected)) << c.pattern.toStdString();
}

TEST_P(DatabaseTest, SumsReadBackAsMoney)
{
    db().createTable(def("DbtTipos"));
    db().exec("INSERT INTO DbtTipos (Codigo, Importe) VALUES (1, 0.1)");
    db().exec("INSERT INTO DbtTipos (Codigo, Importe) VALUES (2, 0.2)");
    // 0.1 + 0.2 in double precision is not 0.3; as money it is.
    EXPECT_NE(db().scalar("SELECT SUM(Importe) FROM DbtTipos").toDouble(), 0.3);
    // Money counts in ten-thousandths, so 3000 is 0.3. Reading the sum as money rounds away the
    // error that the double above still carries.
    EXPECT_EQ(db().scalarMoney("SELECT SUM(Importe) FROM DbtTipos"), Money::fromRaw(3000));
    // SUM over no rows is NULL, which reads as zero money and not as an error.
    EXPECT_EQ(db().scalarMoney("SELECT SUM(Importe) FROM DbtTipos WHERE Codigo > 9"), Money());
    const ResultSet rs = db().select(
        "SELECT Codigo, SUM(Importe) AS Total FROM DbtTipos GROUP BY Codigo ORDER BY Codigo");
    EXPECT_EQ(rs.money(1, 1), Money::fromRaw(2000));
    // The result has only two rows; asking for row 5 gives zero money.
    EXPECT_EQ(rs.money(5, 1), Money());
}

// Instantiates the parameterised cases above; without this line they would be defined but not run.
TRAMONTA_DB_TEST_SUITE(DatabaseTest);

TEST(DatabaseDamage, DamagedFileIsReportedAsSuch)
{
    QTemporaryDir dir;
    QFile f(QDir(dir.path()).filePath(kSqliteFileName));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A full 4,096 bytes that do not begin with SQLite's header. The file must be closed before
    // opening the database, so that the bytes are on disk and not still in the QFile buffer.
    f.write(QByteArray(4096, 'x'));
    f.close();
    Database d("DBSEG");
    // The file exists but cannot be read as a database, so the error must be DamagedIndex, as
    // distinct from the ConnectionError of a place that cannot be reached. The object stays closed
    // afterwards.
    EXPECT_THROW(d.open(Location::sqlite(dir.path())), DamagedIndex);
    EXPECT_FALSE(d.isOpen());
}

TEST(DialectTest, Fragments)
{
    EXPECT_EQ(sql::quoted("O'Brien"), "'O''Brien'");
    EXPECT_EQ(sql::dateLiteral(Dialect::SQLite, QDate(2024, 1, 31)), "'2024-01-31'");
    EXPECT_EQ(sql::dateLiteral(Dialect::PostgreSQL, QDate(2024, 1, 31)), "DATE '2024-01-31'");
    // A null date becomes the word NULL without quotes, so it can be placed in a statement as it
    // stands.
    EXPECT_EQ(sql::dateLiteral(Dialect::SQLite, QDate()), "NULL");
    EXPECT_EQ(sql::boolLiteral(true), "1");
    EXPECT_EQ(
        sql::dateTimeLiteral(Dialect::PostgreSQL, QDateTime(QDate(2024, 1, 31), QTime(10, 5))),
        "TIMESTAMP '2024-01-31 10:05:00'");
    EXPECT_EQ(sql::month(Dialect::SQLite, "Fecha"), "CAST(strftime('%m', Fecha) AS INTEGER)");
    // PostgreSQL folds unquoted names to lower case, so the quoted form must be lower case as well
    // to name the same column. SQLite does not reserve the word and needs no quotes.
    EXPECT_EQ(sql::identifier(Dialect::PostgreSQL, "GrAnt"), "\"grant\"");
    EXPECT_EQ(sql::identifier(Dialect::SQLite, "GrAnt"), "GrAnt");
}

} // namespace
