/*
 * Exercises datasets against a database, comparing what a Table or Query shows with what plain SQL
 * finds stored. Two table definitions go into the catalog; the fixture creates DstCliente for each
 * test, and tests that use DstApunte create it themselves. Rows mostly come in through seed() or
 * SQL, are changed with Insert, Edit, Post and Delete, and are then checked both through the
 * dataset's fields and through count(), which goes round the dataset. Other workstations are
 * played by further Database objects opened on the same location. A Transaction that leaves its
 * scope without commit() rolls back, and many tests rest on that.
 */
#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "platform/db/LookupField.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

using namespace db;

namespace {

// SetUp() finds this definition by name in the catalog. The third argument of col() is the width
// and the fourth marks a required field. Tests depend on both: Nombre holds 10 characters and,
// like Codigo, must have a value, while Nif, Saldo and the rest may stay null.
const CatalogRegistration regCliente([] {
    TableDef t;
    t.name = QStringLiteral("DstCliente");
    t.col("Codigo", FieldType::Integer, 0, true)
        .col("Nombre", FieldType::String, 10, true)
        .col("Nif", FieldType::String, 9)
        .col("Alta", FieldType::Date)
        .col("Momento", FieldType::DateTime)
        .col("Activo", FieldType::Boolean)
        .col("Saldo", FieldType::Currency)
        .col("Peso", FieldType::Float)
        .col("Notas", FieldType::Memo)
        .key({"Codigo"});
    return t;
});

// Codigo is numbered by the database, so rows of this table are posted without a key. Doc may be
// null and doubles as the key of the lookup fields.
const CatalogRegistration regApunte([] {
    TableDef t;
    t.name = QStringLiteral("DstApunte");
    t.col("Codigo", FieldType::AutoInc).col("Doc", FieldType::String, 8).key({"Codigo"});
    return t;
});

class DatasetTest : public test::DbTest
{
protected:
    void SetUp() override
    {
        // The base comes first because db() is used right after it. A skip inside the base SetUp()
        // returns from that method alone, so IsSkipped() has to be asked here before the database
        // is touched.
        test::DbTest::SetUp();
        if (IsSkipped())
            return;
        db().createTable(*Catalog::instance().find("DstCliente"));
    }

    // Rows (Codigo, Nombre, Saldo) written straight to the table.
    void seed(std::initializer_list<std::tuple<int, const char *, double>> rows)
    {
        // Nif, Alta, Momento, Peso and Notas are left out and so stay null; LocateAndLookup
        // searches for such a null Nif. Names go through fromUtf8 because some carry accents.
        for (const auto &[code, name, saldo] : rows)
            db().exec(
                "INSERT INTO DstCliente (Codigo, Nombre, Saldo, Activo) VALUES (:c, :n, :s, 1)",
                {{":c", code}, {":n", QString::fromUtf8(name)}, {":s", saldo}});
    }

    // Counts stored rows, not the rows a dataset shows. The query runs on db()'s own session, so
    // inside an open transaction it also sees what that transaction has written so far. The
    // condition is pasted into the SQL as it stands, so text values need their own quotes.
    int count(const QString &where = "1=1")
    {
        return db().scalar("SELECT COUNT(*) FROM DstCliente WHERE " + where).toInt();
    }
};

TEST_P(DatasetTest, FieldsComeFromTheCatalogAndStoreTypedValues)
{
    Table t(&db(), "DstCliente");
    // The fields exist before Open(), in the order of the catalog definition, so labels and
    // formats can be set on a closed table.
    EXPECT_EQ(t.FieldNames(), QStringList({"Codigo", "Nombre", "Nif", "Alta", "Momento", "Activo",
                                           "Saldo", "Peso", "Notas"}));
    // Set before the first Open() and checked after a Close() and a second Open(): field
    // properties must outlive the reading of rows.
    t.FieldByName("Nombre").SetDisplayLabel("Nombre del cliente");
    t.Open();
    EXPECT_EQ(t.State(), DatasetState::Browse);
    EXPECT_TRUE(t.IsEmpty());
    t.Insert();
    t.FieldByName("Codigo").SetAsInteger(7);
    // The first ten characters are "Ana María " with a trailing blank; dropping that leaves the
    // nine of "Ana María".
    t.FieldByName("Nombre").SetAsString("Ana María Ruiz   "); // cut to 10, blanks dropped
    t.FieldByName("Nif").SetAsString("   ");                  // blank: stored as null
    t.FieldByName("Alta").SetAsDate(QDate(2024, 2, 29));
    t.FieldByName("Momento").SetAsDateTime(QDateTime(QDate(2024, 3, 1), QTime(10, 5, 7)));
    t.FieldByName("Activo").SetAsBoolean(true);
    t.FieldByName("Saldo").SetAsMoney(Money::fromDouble(1234.29));
    t.FieldByName("Peso").SetAsFloat(0.1 + 0.2);
    t.Post();
    // The shortened text must show straight after Post(), not just once the row is read back.
    EXPECT_EQ(t.FieldByName("Nombre").AsString(), QStringLiteral("Ana María"));
    t.Close();

    // Two ways to a null: Nif was given blanks, Notas was not assigned at all.
    EXPECT_EQ(count("Nif IS NULL AND Notas IS NULL"), 1);
    t.Open();
    ASSERT_EQ(t.RecordCount(), 1);
    EXPECT_EQ(t.FieldByName("Codigo").AsInteger(), 7);
    EXPECT_EQ(t.FieldByName("Nombre").AsString(), QStringLiteral("Ana María"));
    EXPECT_EQ(t.FieldByName("Nombre").DisplayLabel(), QStringLiteral("Nombre del cliente"));
    EXPECT_TRUE(t.FieldByName("Nif").IsNull());
    // A null reads as an empty string, so IsNull() is what tells the two apart.
    EXPECT_EQ(t.FieldByName("Nif").AsString(), QString());
    EXPECT_EQ(t.FieldByName("Alta").AsDate(), QDate(2024, 2, 29));
    EXPECT_EQ(t.FieldByName("Alta").AsString(), QStringLiteral("29/02/2024"));
    EXPECT_EQ(t.FieldByName("Momento").AsDateTime(), QDateTime(QDate(2024, 3, 1), QTime(10, 5, 7)));
    EXPECT_TRUE(t.FieldByName("Activo").AsBoolean());
    EXPECT_EQ(t.FieldByName("Saldo").AsMoney(), Money::fromDouble(1234.29));
    // Display uses a dot for thousands and a comma for decimals.
    EXPECT_EQ(t.FieldByName("Saldo").DisplayText(), QStringLiteral("1.234,29"));
    // 0.1 + 0.2 is not exactly 0.3 in binary floating point, hence the tolerance.
    EXPECT_NEAR(t.FieldByName("Peso").AsFloat(), 0.3, 1e-12);
    EXPECT_EQ(t.FieldByName("Peso").AsInteger(), 0);
    // Null converts to false and to 0 instead of throwing.
    EXPECT_FALSE(t.FieldByName("Notas").AsBoolean());
    EXPECT_EQ(t.FieldByName("Notas").AsInteger(), 0);
    EXPECT_FALSE(t.FieldByName("Alta").IsNull());

    t.Edit();
    t.FieldByName("Alta").Clear();
    t.Post();
    EXPECT_EQ(count("Alta IS NULL"), 1);
    // The two ways to ask for a field differ on an unknown name: FieldByName() throws, FindField()
    // returns null.
    EXPECT_THROW(t.FieldByName("NoExiste"), Error);
    EXPECT_EQ(t.FindField("NoExiste"), nullptr);
    EXPECT_THROW(t.FieldByName("Nombre").SetAsString("x"), Error); // not editing
}

// Walks a three-row table to fix the rules of Bof, Eof, RecNo and bookmarks at both ends, where
// the flags change without the current record leaving the table.
TEST_P(DatasetTest, NavigationAndBookmarks)
{
    seed({{1, "Uno", 0}, {2, "Dos", 0}, {3, "Tres", 0}});
    Table t(&db(), "DstCliente");
    t.Open();
    EXPECT_EQ(t.RecordCount(), 3);
    EXPECT_TRUE(t.Bof());
    EXPECT_FALSE(t.Eof());
    QList<int> seen;
    for (t.First(); !t.Eof(); t.Next())
        seen << t.FieldByName("Codigo").AsInteger();
    EXPECT_EQ(seen, QList<int>({1, 2, 3}));
    // The Next() that set Eof did not move past the last row: record 3 is still current, so its
    // fields can be read.
    EXPECT_EQ(t.RecNo(), 3);
    // Last() raises Eof at once, without a further Next(), and the following Prior() clears it.
    t.Last();
    EXPECT_TRUE(t.Eof());
    t.Prior();
    EXPECT_EQ(t.RecNo(), 2);
    EXPECT_FALSE(t.Eof());
    // The first call goes from record 2 to 1; the second finds nothing before it and raises Bof.
    t.Prior();
    t.Prior();
    EXPECT_TRUE(t.Bof());
    // MoveBy() returns the distance really travelled. From record 1 of 3, a request for 5 moves 2
    // and raises Eof.
    EXPECT_EQ(t.MoveBy(5), 2);
    EXPECT_TRUE(t.Eof());
    // Goes from record 3 to 2, which is therefore the row the bookmark below remembers.
    EXPECT_EQ(t.MoveBy(-1), -1);
    Bookmark b = t.GetBookmark();
    t.First();
    EXPECT_TRUE(t.BookmarkValid(b));
    t.GotoBookmark(b);
    EXPECT_EQ(t.FieldByName("Codigo").AsInteger(), 2);
    t.SetRecNo(3);
    EXPECT_EQ(t.FieldByName("Codigo").AsInteger(), 3);
    // Record 3 was the last one, so the row before it becomes current. When a row follows the
    // deleted one, that row is taken instead, as PostsKeepTheOrderWhateverTheirNumber checks.
    t.Delete();
    EXPECT_FALSE(t.BookmarkValid(Bookmark{-5}));
    EXPECT_EQ(t.RecordCount(), 2);
    EXPECT_EQ(t.FieldByName("Codigo").AsInteger(), 2);
}

// Records the name of each event as it fires and compares the whole list, so an extra, missing or
// misplaced event fails. The second half throws Abort from the Before handlers and checks that
// state, rows and typed values stay put.
TEST_P(DatasetTest, EventsRunInOrderAndAbortLeavesStateAlone)
{
    seed({{1, "Uno", 0}});
    Table t(&db(), "DstCliente");
    QStringList log;
    // Builds a handler that logs a fixed name. The name is kept as a bare pointer, which is enough
    // because the callers pass string literals.
    auto logger = [&log](const char *name) {
        return [&log, name](Dataset &) { log << QString::fromLatin1(name); };
    };
    t.BeforeInsert = logger("BeforeInsert");
    t.AfterInsert = logger("AfterInsert");
    t.BeforeEdit = logger("BeforeEdit");
    t.AfterEdit = logger("AfterEdit");
    t.BeforePost = logger("BeforePost");
    t.AfterPost = logger("AfterPost");
    t.BeforeCancel = logger("BeforeCancel");
    t.AfterCancel = logger("AfterCancel");
    t.BeforeDelete = logger("BeforeDelete");
    t.AfterDelete = logger("AfterDelete");
    t.AfterScroll = logger("AfterScroll");
    // The state is logged as its number: in the lists below 1 is Browse, 2 is Edit and 3 is
    // Insert.
    t.OnStateChange = [&log](Dataset &ds) {
        log << QStringLiteral("State%1").arg(int(ds.State()));
    };
    t.OnNewRecord = [&log](Dataset &ds) {
        log << "OnNewRecord";
        ds.FieldByName("Codigo").SetAsInteger(2);
        ds.FieldByName("Nombre").SetAsString("Nuevo");
    };
    t.Open();
    // Drops whatever opening the table logged, so that the next list holds the events of Insert()
    // alone.
    log.clear();
    t.Insert();
    EXPECT_EQ(log,
              QStringList({"BeforeInsert", "State3", "OnNewRecord", "AfterInsert", "AfterScroll"}));
    EXPECT_FALSE(t.Modified()); // values of OnNewRecord do not count as changes
    log.clear();
    t.Post();
    // The state is already back to Browse when AfterPost runs, and posting raises no scroll event.
    EXPECT_EQ(log, QStringList({"BeforePost", "State1", "AfterPost"}));
    log.clear();
    t.Edit();
    t.Cancel();
    EXPECT_EQ(log, QStringList({"BeforeEdit", "State2", "AfterEdit", "BeforeCancel", "State1",
                                "AfterCancel"}));
    log.clear();
    t.Delete();
    // Deleting from Browse changes no state, so no State entry appears; the scroll is reported
    // because another row becomes current.
    EXPECT_EQ(log, QStringList({"BeforeDelete", "AfterDelete", "AfterScroll"}));

    // Abort in a Before handler abandons silently: the caller sees db::Abort, nothing changed.
    t.BeforeInsert = [](Dataset &) { throw Abort{}; };
    EXPECT_THROW(t.Insert(), Abort);
    EXPECT_EQ(t.State(), DatasetState::Browse);
    t.BeforeDelete = [](Dataset &) { throw Abort{}; };
    t.First();
    const int before = t.RecordCount();
    EXPECT_THROW(t.Delete(), Abort);
    EXPECT_EQ(t.RecordCount(), before);
    t.BeforePost = [](Dataset &) { throw Abort{}; };
    t.Edit();
    t.FieldByName("Nombre").SetAsString("Otro");
    // Unlike the aborted Insert(), the edit was under way already: the dataset stays in Edit and
    // keeps the typed name, so the user can go on from there.
    EXPECT_THROW(t.Post(), Abort);
    EXPECT_EQ(t.State(), DatasetState::Edit);
    EXPECT_EQ(t.FieldByName("Nombre").AsString(), QStringLiteral("Otro"));
}

// Covers the refusals a field can cause: a required field left empty at Post(), a value rejected
// by OnValidate, and a read-only field.
TEST_P(DatasetTest, RequiredFieldsAndValidation)
{
    Table t(&db(), "DstCliente");
    t.Open();
    t.Insert();
    t.FieldByName("Codigo").SetAsInteger(1);
    try {
        t.Post();
        // FAIL() returns from the test at once; it throws no db::Error, so the catch below cannot
        // mistake it for the expected refusal.
        FAIL() << "posted without a name";
    } catch (const Error &e) {
        EXPECT_EQ(e.message(), QStringLiteral("El campo 'Nombre' debe tener un valor."));
    }
    // The refused Post() leaves the new record open, which is why Nombre can be filled in below
    // without another Insert().
    EXPECT_EQ(t.State(), DatasetState::Insert);
    int changes = 0;
    Field &nombre = t.FieldByName("Nombre");
    nombre.OnChange = [&changes](Field &) { ++changes; };
    // Validation runs with the new value already in the field. If the handler throws, the previous
    // value comes back and OnChange is not called: "Xmal" leaves "Bueno" in place and the change
    // count at 1.
    nombre.OnValidate = [](Field &f, const QVariant &v) {
        if (v.toString().startsWith('X'))
            throw Error("Nombre no válido");
        EXPECT_EQ(f.AsString(), v.toString()); // the new value is visible while validating
    };
    nombre.SetAsString("Bueno");
    EXPECT_THROW(nombre.SetAsString("Xmal"), Error);
    EXPECT_EQ(nombre.AsString(), QStringLiteral("Bueno"));
    EXPECT_EQ(changes, 1);
    // Read-only wins even though the dataset is in Insert state.
    nombre.SetReadOnly(true);
    EXPECT_THROW(nombre.SetAsString("Otro"), Error);
    nombre.SetReadOnly(false);
    t.Post();
    EXPECT_EQ(count(), 1);
}

// Feeds typed text through SetText() and checks the formatted result, including texts that must be
// refused.
TEST_P(DatasetTest, TextInputAndDisplay)
{
    Table t(&db(), "DstCliente");
    // "0.000" asks for three decimals, so the typed "2,5" is shown as "2,500".
    t.FieldByName("Peso").SetDisplayFormat("0.000");
    t.FieldByName("Alta").SetDisplayFormat("d 'de' mmmm 'de' yyyy");
    t.Open();
    t.Insert();
    // The cases share one record and depend on their order. Typing "-7" in Saldo gives "-7,00",
    // and the refused "abc" after it must still show "-7,00". Likewise "1/2/24" is read day first,
    // as 1 February 2024, and stays after the impossible 30/02/2024. An empty text clears the
    // field.
    struct Case
    {
        const char *field;
        const char *text;
        bool ok;
        // Text expected after the attempt; for a refused input it is what an earlier case left in
        // that field.
        const char *display;
    } cases[] = {
        {"Saldo", "1.234,56", true, "1.234,56"},
        {"Saldo", "-7", true, "-7,00"},
        {"Saldo", "abc", false, "-7,00"},
        {"Peso", "2,5", true, "2,500"},
        {"Codigo", "12", true, "12"},
        {"Codigo", "1,5", false, "12"},
        {"Alta", "31/12/2024", true, "31 de diciembre de 2024"},
        {"Alta", "1/2/24", true, "1 de febrero de 2024"},
        {"Alta", "30/02/2024", false, "1 de febrero de 2024"},
        {"Activo", "S", true, "True"},
        {"Activo", "quizá", false, "True"},
        {"Momento", "31/12/2024 23:59", true, "31/12/2024 23:59:00"},
        {"Saldo", "", true, ""},
    };
    for (const auto &c : cases) {
        Field &f = t.FieldByName(c.field);
        if (c.ok) {
            EXPECT_NO_THROW(f.SetText(QString::fromUtf8(c.text))) << c.field << " " << c.text;
        } else {
            try {
                f.SetText(QString::fromUtf8(c.text));
                // ADD_FAILURE() records the error without leaving the test, so the remaining cases
                // still run.
                ADD_FAILURE() << c.field << " took " << c.text;
            } catch (const Error &e) {
                // A date is told as every date box tells it.
                const bool fecha =
                    f.DataType() == FieldType::Date || f.DataType() == FieldType::DateTime;
                EXPECT_TRUE(e.message().contains(fecha ? "no es una fecha válida para el campo"
                                                       : "no es un valor válido"))
                    << e.what();
            }
        }
        // Checked after refusals too: a bad text must not disturb the value already there.
        EXPECT_EQ(f.DisplayText(), QString::fromUtf8(c.display)) << c.field << " " << c.text;
    }
    // With OnGetText set, the handler's result is what DisplayText() returns.
    t.FieldByName("Nombre").OnGetText = [](const Field &f) { return f.AsString().toUpper(); };
    t.FieldByName("Nombre").SetAsString("ana");
    EXPECT_EQ(t.FieldByName("Nombre").DisplayText(), QStringLiteral("ANA"));
}

// Rows 1 and 3 differ in the case of their names alone, so each combination of options picks a row
// the others would not.
TEST_P(DatasetTest, LocateAndLookup)
{
    seed({{1, "García", 10}, {2, "Gómez", 20}, {3, "garcía", 30}});
    Table t(&db(), "DstCliente");
    t.Open();
    // An exact "garcía" skips row 1 and finds 3, while "GARCÍA" without regard to case stops at
    // row 1, the first match. "gó" is refused as a plain partial key but finds "Gómez" once case
    // is ignored too. With Nombre and Saldo together, both Garcías fit the name and Saldo 30
    // leaves row 3.
    struct Case
    {
        // Several field names are separated by semicolons and paired with the values by position.
        const char *fields;
        // Values need not have the field's own type: the text "2" finds the integer key 2. A null
        // value matches null fields; Nif is null in the three rows, so the first is found.
        QVariantList values;
        int options;
        int found; // Codigo, 0 when none
    } cases[] = {
        {"Nombre", {QStringLiteral("garcía")}, LocateNone, 3},
        {"Nombre", {QStringLiteral("GARCÍA")}, LocateCaseInsensitive, 1},
        {"Nombre", {QStringLiteral("Gó")}, LocatePartialKey, 2},
        {"Nombre", {QStringLiteral("gó")}, LocatePartialKey, 0},
        {"Nombre", {QStringLiteral("gó")}, LocatePartialKey | LocateCaseInsensitive, 2},
        {"Nombre;Saldo", {QStringLiteral("García"), 30}, LocateCaseInsensitive, 3},
        {"Codigo", {QStringLiteral("2")}, LocateNone, 2},
        {"Nif", {QVariant()}, LocateNone, 1},
        {"Nombre", {QStringLiteral("Pérez")}, LocateNone, 0},
    };
    for (const auto &c : cases) {
        // Starting from the last row shows that the search covers the table from its beginning,
        // not from the current record onwards.
        t.Last();
        bool ok = t.Locate(QString::fromLatin1(c.fields), c.values, c.options);
        EXPECT_EQ(ok, c.found != 0) << c.fields;
        if (c.found) {
            EXPECT_EQ(t.FieldByName("Codigo").AsInteger(), c.found) << c.fields;
        }
    }
    t.First();
    EXPECT_EQ(t.Lookup("Codigo", {3}, "Nombre").toString(), QStringLiteral("garcía"));
    // No match gives an invalid QVariant, not an exception.
    EXPECT_FALSE(t.Lookup("Codigo", {9}, "Nombre").isValid());
    EXPECT_EQ(t.RecNo(), 1); // Lookup does not move
}

// With cached updates, Post() and Delete() change the rows in memory and ApplyUpdates() writes
// them later. Counts, sums and filters must work on the rows in memory meanwhile.
TEST_P(DatasetTest, CachedUpdatesStayInMemoryUntilApplied)
{
    seed({{1, "Uno", 10}, {2, "Dos", 20}});
    Table t(&db(), "DstCliente");
    t.SetCachedUpdates(true);
    t.Open();
    t.Append();
    t.FieldByName("Codigo").SetAsInteger(3);
    t.FieldByName("Nombre").SetAsString("Tres");
    t.FieldByName("Saldo").SetAsFloat(30.01);
    t.Post();
    t.First();
    t.Edit();
    t.FieldByName("Saldo").SetAsFloat(11);
    t.Post();
    t.Locate("Codigo", 2);
    t.Delete();
    EXPECT_TRUE(t.UpdatesPending());
    // Two seeded rows, one appended and one deleted leave rows 1 and 3.
    EXPECT_EQ(t.RecordCount(), 2);
    // 11 of the edited row plus 30.01 of the appended one; the deleted row's 20 is out.
    EXPECT_EQ(t.SumMoney("Saldo"), Money::fromDouble(41.01));
    EXPECT_DOUBLE_EQ(t.SumFloat("Saldo"), 41.01);
    EXPECT_EQ(count(), 2); // nothing written yet
    // Of the pending values, 30.01 passes the filter and 11 does not.
    t.SetFilter("Saldo > 20");
    t.SetFiltered(true);
    EXPECT_EQ(t.RecordCount(), 1); // pending rows are filtered as well
    t.SetFiltered(false);

    t.ApplyUpdates();
    EXPECT_FALSE(t.UpdatesPending());
    // The number of stored rows is 2 both before and after applying, so it takes the next two
    // checks to show that the right rows were written.
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(count("Codigo = 3 AND Nombre = 'Tres'"), 1);
    EXPECT_EQ(count("Codigo = 1 AND Saldo = 11"), 1);

    // Dropped changes come back as they were.
    t.First();
    t.Edit();
    t.FieldByName("Nombre").SetAsString("Cambiado");
    t.Post();
    t.Delete();
    // The row was edited and then deleted; cancelling undoes both steps, back to what the last
    // ApplyUpdates() stored.
    t.CancelUpdates();
    EXPECT_EQ(t.RecordCount(), 2);
    t.First();
    EXPECT_EQ(t.FieldByName("Nombre").AsString(), QStringLiteral("Uno"));
}

// When one pending row is refused, the rows written before it are rolled back as well and
// everything stays pending, ready to be corrected and applied again.
TEST_P(DatasetTest, FailedApplyLosesNothing)
{
    seed({{1, "Uno", 10}});
    Table t(&db(), "DstCliente");
    t.SetCachedUpdates(true);
    t.Open();
    t.Append();
    t.FieldByName("Codigo").SetAsInteger(5);
    t.FieldByName("Nombre").SetAsString("Cinco");
    t.Post();
    t.Append();
    t.FieldByName("Codigo").SetAsInteger(1); // the key of an existing row
    t.FieldByName("Nombre").SetAsString("Repetido");
    t.Post();
    // Row 5 goes in first without trouble; the second row then collides with the stored key 1.
    EXPECT_THROW(t.ApplyUpdates(), KeyViolation);
    EXPECT_TRUE(t.UpdatesPending());
    // One stored row and the two still pending.
    EXPECT_EQ(t.RecordCount(), 3);
    EXPECT_EQ(count(), 1); // the first insert was rolled back
    ASSERT_TRUE(t.Locate("Nombre", QStringLiteral("Repetido")));
    // The correction is made on the pending row itself. It remains a row to insert, so the next
    // ApplyUpdates() writes keys 5 and 6 beside the seeded 1.
    t.Edit();
    t.FieldByName("Codigo").SetAsInteger(6);
    t.Post();
    t.ApplyUpdates();
    EXPECT_EQ(count(), 3);
}

// The static ApplyUpdates() takes several datasets as one unit: either the pending rows of both
// are stored or none are.
TEST_P(DatasetTest, SeveralDatasetsApplyInOneTransaction)
{
    Table a(&db(), "DstCliente"), b(&db(), "DstCliente");
    for (Table *t : {&a, &b}) {
        t->SetCachedUpdates(true);
        t->Open();
    }
    a.Append();
    a.FieldByName("Codigo").SetAsInteger(1);
    a.FieldByName("Nombre").SetAsString("A");
    a.Post();
    b.Append();
    b.FieldByName("Codigo").SetAsInteger(1); // collides with a's row
    b.FieldByName("Nombre").SetAsString("B");
    b.Post();
    // The row of a is written first and b's then collides with it. The first one must be undone
    // too and become pending again, although a itself had no error.
    EXPECT_THROW(Dataset::ApplyUpdates({&a, &b}), KeyViolation);
    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(a.UpdatesPending());
    b.First();
    b.Edit();
    b.FieldByName("Codigo").SetAsInteger(2);
    b.Post();
    Dataset::ApplyUpdates({&a, &b});
    EXPECT_EQ(count(), 2);

    // Inside the caller's transaction the rows go with it.
    a.Append();
    a.FieldByName("Codigo").SetAsInteger(3);
    a.FieldByName("Nombre").SetAsString("C");
    a.Post();
    {
        // ApplyUpdates() joins the transaction that is already open instead of committing by
        // itself, so the row counts as the third inside the block and is gone after it.
        Transaction tx(db());
        a.ApplyUpdates();
        EXPECT_EQ(count(), 3);
    } // rolled back
    EXPECT_EQ(count(), 2);
}

// An edit kept in memory may meet a row that no longer exists. Applying must say so instead of
// updating nothing, and must keep the pending work.
TEST_P(DatasetTest, CachedEditOfARowDeletedMeanwhileStaysPending)
{
    seed({{1, "Uno", 10}, {2, "Dos", 20}});
    Table t(&db(), "DstCliente");
    t.SetCachedUpdates(true);
    t.Open();
    ASSERT_TRUE(t.Locate("Codigo", 2));
    t.Edit();
    t.FieldByName("Nombre").SetAsString("Cambiado");
    t.Post();
    t.First();
    t.Edit();
    t.FieldByName("Saldo").SetAsFloat(15);
    t.Post();

    // A second Database on the same location acts as the other user's session; the table t knows
    // nothing of its delete.
    Database other("OTRO");
    other.open(env().location());
    other.exec("DELETE FROM DstCliente WHERE Codigo = 2");

    try {
        t.ApplyUpdates();
        ADD_FAILURE() << "applied over a deleted row";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("otro usuario ha borrado"))) << e.what();
    }
    EXPECT_TRUE(t.UpdatesPending());
    EXPECT_EQ(count("Codigo = 1 AND Saldo = 15"), 0); // the other change went back too
    // The row is gone from the database but still shown here with the typed name, so the user's
    // work can be rescued.
    ASSERT_TRUE(t.Locate("Codigo", 2));
    EXPECT_EQ(t.FieldByName("Nombre").AsString(), QStringLiteral("Cambiado"));
}

// Another session deletes the row shown: deleting it here deletes nothing, and is not taken
// for done; reading it again says it is gone. Pending deletes (child rows of a record) of
// rows already gone still apply.
TEST_P(DatasetTest, DeleteOrRereadOfARowDeletedMeanwhileSaysItIsGone)
{
    seed({{1, "Uno", 10}, {2, "Dos", 20}, {3, "Tres", 30}});
    Table t(&db(), "DstCliente");
    t.Open();
    ASSERT_TRUE(t.Locate("Codigo", 2));
    Database other("OTRO");
    other.open(env().location());
    other.exec("UPDATE DstCliente SET Nombre = 'Otro' WHERE Codigo = 2");
    // Rereads the current row alone, picking up the other session's change without a Refresh().
    t.RereadRecord();
    EXPECT_EQ(t.FieldByName("Nombre").AsString(), QStringLiteral("Otro"));

    other.exec("DELETE FROM DstCliente WHERE Codigo = 2");
    EXPECT_THROW(t.RereadRecord(), RecordGone);
    bool afterDelete = false;
    t.AfterDelete = [&](Dataset &) { afterDelete = true; };
    try {
        // The update of row 1 is there to be undone: the delete throws before commit() is reached,
        // so Saldo must return to 10.
        Transaction tx(db());
        db().exec("UPDATE DstCliente SET Saldo = 0 WHERE Codigo = 1");
        t.Delete();
        tx.commit();
        ADD_FAILURE() << "a delete that deleted nothing was taken for done";
    } catch (const RecordGone &e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("El registro ya no existe: otro usuario lo ha borrado."));
        // The exception carries the table and key of the missing row, and they must name the
        // record this dataset is standing on.
        EXPECT_TRUE(t.CurrentRecordIs(e.table(), e.key())) << e.key().toStdString();
    }
    // AfterDelete must not run for a delete that removed nothing.
    EXPECT_FALSE(afterDelete);
    EXPECT_EQ(count("Codigo = 1 AND Saldo = 10"), 1); // the delete's transaction went back
    EXPECT_EQ(t.FieldByName("Codigo").AsInteger(), 2);

    // A row that is there is deleted as before.
    ASSERT_TRUE(t.Locate("Codigo", 3));
    t.Delete();
    // Row 1 alone remains: the other session deleted 2 and this one deleted 3.
    EXPECT_EQ(count(), 1);

    seed({{4, "Cuatro", 40}});
    Table cached(&db(), "DstCliente");
    cached.SetCachedUpdates(true);
    cached.Open();
    ASSERT_TRUE(cached.Locate("Codigo", 4));
    cached.Delete();
    other.exec("DELETE FROM DstCliente WHERE Codigo = 4");
    // A pending delete whose row has already gone has nothing left to achieve, so it counts as
    // applied; a pending edit in the same position fails.
    EXPECT_NO_THROW(cached.ApplyUpdates());
    EXPECT_FALSE(cached.UpdatesPending());
    EXPECT_EQ(count(), 1);
}

// Frees key 2 by deleting its row, moves row 1 to key 2, then inserts a new row 1. Writing the
// update first would collide with the old row 2, and writing the insert first with the old row 1.
TEST_P(DatasetTest, PendingRowsAreWrittenInTheOrderTheyWereMade)
{
    // Only this order keeps the key unique at every step.
    seed({{1, "Uno", 10}, {2, "Dos", 20}});
    Table t(&db(), "DstCliente");
    t.SetCachedUpdates(true);
    t.Open();
    ASSERT_TRUE(t.Locate("Codigo", 2));
    t.Delete();
    ASSERT_TRUE(t.Locate("Codigo", 1));
    t.Edit();
    t.FieldByName("Codigo").SetAsInteger(2);
    t.Post();
    t.Append();
    t.FieldByName("Codigo").SetAsInteger(1);
    t.FieldByName("Nombre").SetAsString("Nuevo");
    t.Post();
    QStringList names;
    for (t.First(); !t.Eof(); t.Next())
        names << t.FieldByName("Nombre").AsString();
    // Rows are shown by key, not by the order they were made: "Nuevo" was appended last but holds
    // key 1.
    EXPECT_EQ(names, QStringList({"Nuevo", "Uno"}));
    t.ApplyUpdates();
    EXPECT_EQ(count("Codigo = 1 AND Nombre = 'Nuevo'"), 1);
    EXPECT_EQ(count("Codigo = 2 AND Nombre = 'Uno'"), 1);
    EXPECT_EQ(count(), 2);
}

// The dataset writes at once here, so a rollback undoes its rows in the database. The rows it
// holds in memory must go back by themselves, without a Refresh().
TEST_P(DatasetTest, RowsPostedInATransactionThatRollsBackAreUndone)
{
    seed({{1, "Uno", 10}, {2, "Dos", 20}, {3, "Tres", 30}});
    Table t(&db(), "DstCliente");
    t.Open();
    {
        Transaction tx(db());
        t.Append();
        t.FieldByName("Codigo").SetAsInteger(4);
        t.FieldByName("Nombre").SetAsString("Cuatro");
        t.Post();
        ASSERT_TRUE(t.Locate("Codigo", 1));
        t.Edit();
        t.FieldByName("Nombre").SetAsString("Primero");
        t.Post();
        // The rollback must restore the row as it was before the transaction, "1 Uno", and not the
        // state between the two changes, "1 Primero".
        t.Edit(); // a second change of the same row in the same transaction
        t.FieldByName("Codigo").SetAsInteger(9);
        t.Post();
        ASSERT_TRUE(t.Locate("Codigo", 2));
        t.Delete();
        // One row appended and one deleted: still three, though not the same three.
        EXPECT_EQ(t.RecordCount(), 3);
    } // rolled back
    QStringList rows;
    for (t.First(); !t.Eof(); t.Next())
        rows << QStringLiteral("%1 %2")
                    .arg(t.FieldByName("Codigo").AsInteger())
                    .arg(t.FieldByName("Nombre").AsString());
    EXPECT_EQ(rows, QStringList({"1 Uno", "2 Dos", "3 Tres"}));
    // The rows are what the database holds: editing one is no clash with anybody.
    ASSERT_TRUE(t.Locate("Codigo", 1));
    t.Edit();
    t.FieldByName("Nombre").SetAsString("Otra vez");
    t.Post();
    EXPECT_EQ(count("Codigo = 1 AND Nombre = 'Otra vez'"), 1);

    // A committed transaction keeps them.
    {
        Transaction tx(db());
        t.Append();
        t.FieldByName("Codigo").SetAsInteger(5);
        t.FieldByName("Nombre").SetAsString("Cinco");
        t.Post();
        tx.commit();
    }
    // The restoring must be tied to the rollback; after a commit the appended row stays.
    EXPECT_TRUE(t.Locate("Codigo", 5));
    EXPECT_EQ(count(), 4);
}

// Inside a transaction, reading a row again brings in values that are not committed yet. After the
// rollback the dataset must drop them too, not just what it posted itself.
TEST_P(DatasetTest, RowsReadAgainInsideAUnitThatRollsBackShowWhatWasSaved)
{
    seed({{1, "Uno", 10}, {2, "Dos", 20}});
    Table t(&db(), "DstCliente");
    t.Open();
    // Moves to the row and gives its name and balance as one text, such as "Uno 10". EXPECT_TRUE
    // instead of ASSERT_TRUE because ASSERT_TRUE needs a function returning void.
    auto shown = [&](int codigo) {
        EXPECT_TRUE(t.Locate("Codigo", codigo));
        return QStringLiteral("%1 %2")
            .arg(t.FieldByName("Nombre").AsString())
            .arg(t.FieldByName("Saldo").AsFloat());
    };
    // Editing reads the row again by its key, with what the unit wrote so far.
    {
        Transaction tx(db());
        db().exec("UPDATE DstCliente SET Nombre = 'Provisto', Saldo = 99 WHERE Codigo = 1");
        ASSERT_TRUE(t.Locate("Codigo", 1));
        t.Edit();
        EXPECT_EQ(t.FieldByName("Nombre").AsString(), QStringLiteral("Provisto"));
        // The edit is cancelled, yet the uncommitted "Provisto" and 99 have been read into the
        // row, so the rollback still has something to put right.
        t.Cancel();
    } // rolled back
    EXPECT_EQ(shown(1), QStringLiteral("Uno 10"));
    // Read again, then saved, in a unit that rolls back.
    {
        Transaction tx(db());
        db().exec("UPDATE DstCliente SET Saldo = 50 WHERE Codigo = 2");
        ASSERT_TRUE(t.Locate("Codigo", 2));
        t.Edit();
        t.FieldByName("Nombre").SetAsString("Segundo");
        t.Post();
        // "Segundo" was typed here; the 50 came from the SQL update, picked up when Edit() reread
        // the row.
        EXPECT_EQ(shown(2), QStringLiteral("Segundo 50"));
    }
    EXPECT_EQ(shown(2), QStringLiteral("Dos 20"));
    EXPECT_EQ(shown(1), QStringLiteral("Uno 10"));
    // Inserted, then read again with the rest, in a unit that rolls back: gone.
    {
        Transaction tx(db());
        t.Append();
        t.FieldByName("Codigo").SetAsInteger(3);
        t.FieldByName("Nombre").SetAsString("Tres");
        t.Post();
        // Reads the rows anew while the insert is uncommitted. The dataset must still know
        // afterwards that row 3 belongs to the transaction, or it would stay on show after the
        // rollback.
        t.Refresh();
        // Saldo was not given, and a null reads as 0.
        EXPECT_EQ(shown(3), QStringLiteral("Tres 0"));
    }
    EXPECT_FALSE(t.Locate("Codigo", 3));
    EXPECT_EQ(t.RecordCount(), 2);
    // What is shown is what the database holds: a save from it clashes with nothing.
    ASSERT_TRUE(t.Locate("Codigo", 2));
    t.Edit();
    t.FieldByName("Nombre").SetAsString("Otra vez");
    t.Post();
    // Had the row kept the 50 of the undone unit, the save would have found a different stored row
    // and been refused. The filter on Saldo = 20 also shows that no undone value was written.
    EXPECT_EQ(count("Codigo = 2 AND Nombre = 'Otra vez' AND Saldo = 20"), 1);
}

TEST_P(DatasetTest, PostsKeepTheOrderWhateverTheirNumber)
{
    // Rows appended out of order, keys changed and rows deleted: after every step the rows
    // follow the index and the current record is the one just posted.
    for (bool cached : {false, true}) {
        // The two passes share the table created in SetUp(), so the second has to start by
        // emptying it.
        db().exec("DELETE FROM DstCliente");
        Table t(&db(), "DstCliente");
        t.SetCachedUpdates(cached);
        t.Open();
        const int keys[] = {50, 10, 30, 70, 20, 60, 40};
        for (int k : keys) {
            // The keys arrive out of order; Post() puts the row in its place by key and keeps it
            // current.
            t.Append();
            t.FieldByName("Codigo").SetAsInteger(k);
            t.FieldByName("Nombre").SetAsString(QString::number(k));
            t.Post();
            EXPECT_EQ(t.FieldByName("Codigo").AsInteger(), k);
        }
        ASSERT_TRUE(t.Locate("Codigo", 30));
        t.Edit();
        t.FieldByName("Codigo").SetAsInteger(65);
        t.Post();
        EXPECT_EQ(t.FieldByName("Codigo").AsInteger(), 65);
        // With 30 turned into 65 the order is 10, 20, 40, 50, 60, 65, 70, so the row moves from
        // third to sixth place.
        EXPECT_EQ(t.RecNo(), 6);
        ASSERT_TRUE(t.Locate("Codigo", 40));
        t.Edit();
        t.FieldByName("Nombre").SetAsString("cuarenta"); // key kept: stays in place
        t.Post();
        // 10, 20, 40: a change that leaves the key alone must not move the row.
        EXPECT_EQ(t.RecNo(), 3);
        t.Delete();
        // After the deletion of 40 the next row in order becomes current.
        EXPECT_EQ(t.FieldByName("Codigo").AsInteger(), 50);
        QList<int> got;
        for (t.First(); !t.Eof(); t.Next())
            got << t.FieldByName("Codigo").AsInteger();
        EXPECT_EQ(got, QList<int>({10, 20, 50, 60, 65, 70})) << "cached " << cached;
        if (cached)
            t.ApplyUpdates();
        // Reopening reads the order from the database, which must match the one kept in memory. In
        // the cached pass this works because the rows were applied first.
        t.Close();
        t.Open();
        got.clear();
        for (t.First(); !t.Eof(); t.Next())
            got << t.FieldByName("Codigo").AsInteger();
        EXPECT_EQ(got, QList<int>({10, 20, 50, 60, 65, 70})) << "cached " << cached;
    }
}

// AfterPost belongs to the save: an error thrown there, for instance while saving detail rows,
// takes the master row back with it.
TEST_P(DatasetTest, AfterPostFailureRollsBackTheSave)
{
    Table t(&db(), "DstCliente");
    t.Open();
    t.AfterPost = [](Dataset &) { throw Error("fallo al guardar el detalle"); };
    t.Insert();
    t.FieldByName("Codigo").SetAsInteger(1);
    t.FieldByName("Nombre").SetAsString("Uno");
    EXPECT_THROW(t.Post(), Error);
    EXPECT_EQ(count(), 0);
    // By the time AfterPost runs the state is already Browse, so the failure has to bring back
    // Insert along with the typed values.
    EXPECT_EQ(t.State(), DatasetState::Insert);
    EXPECT_EQ(t.FieldByName("Nombre").AsString(), QStringLiteral("Uno"));
    t.AfterPost = nullptr;
    // The same record is posted again without typing anything, and goes in now that the handler is
    // gone.
    t.Post();
    EXPECT_EQ(count(), 1);
}

// Follows one record's lock between two sessions: Edit() takes it and rereads the row, and
// Cancel(), Post() and Close() give it back.
TEST_P(DatasetTest, EditLocksTheRecordAndReadsItAfresh)
{
    seed({{1, "Uno", 10}});
    Database other("DBSEG_OTRO");
    other.open(env().location());
    // The user names matter because RecordLocked reports who holds the record.
    other.setUserName("maria");
    db().setUserName("pepe");
    Table mine(&db(), "DstCliente"), theirs(&other, "DstCliente");
    mine.Open();
    theirs.Open();
    // Someone changed the row after we read it: editing shows the fresh value.
    other.exec("UPDATE DstCliente SET Nombre = 'Fresco' WHERE Codigo = 1");
    mine.Edit();
    EXPECT_EQ(mine.FieldByName("Nombre").AsString(), QStringLiteral("Fresco"));
    try {
        theirs.Edit();
        FAIL() << "edited a locked record";
    } catch (const RecordLocked &e) {
        EXPECT_EQ(e.user(), QStringLiteral("pepe"));
    }
    EXPECT_EQ(theirs.State(), DatasetState::Browse);
    // A delete is refused by another user's lock just as an edit is, and the row stays in the
    // dataset.
    EXPECT_THROW(theirs.Delete(), RecordLocked);
    EXPECT_EQ(theirs.RecordCount(), 1);
    mine.Cancel();
    theirs.Edit();
    EXPECT_EQ(theirs.State(), DatasetState::Edit);
    EXPECT_THROW(mine.Edit(), RecordLocked);
    theirs.FieldByName("Nombre").SetAsString("Suyo");
    theirs.Post();
    mine.Edit(); // released by Post
    // Posting without having changed a field must release the lock as well.
    mine.Post();
    mine.Edit();
    mine.Close(); // and by Close
    theirs.Edit();
    theirs.Cancel();

    // A private table does not lock.
    Table scratch(&other, "DstCliente");
    // With locking off, this table can edit the record that theirs is editing.
    scratch.SetLockRecords(false);
    scratch.Open();
    theirs.Edit();
    scratch.Edit();
    EXPECT_EQ(scratch.State(), DatasetState::Edit);
    scratch.Cancel();
    theirs.Cancel();
    theirs.Close();
    scratch.Close();
}

TEST_P(DatasetTest, ARecordStaysLockedUntilItsSaveCommits)
{
    // Until a save commits, another workstation could read the record as it was and save over
    // it: the record's lock lasts until the commit, also when the save is part of a larger
    // unit of work (a document with its detail rows and its entry).
    seed({{1, "Uno", 10}, {2, "Dos", 20}});
    Database other("DBSEG_OTRO");
    other.open(env().location());
    other.setUserName("maria");
    // Probes the lock from the other session by trying to take it. A lock obtained is given back
    // immediately, otherwise the probe itself would keep mine from editing. The key is passed as
    // text, the number written out in decimal.
    auto theyCanTake = [&](int codigo) {
        try {
            other.lockRecord("DstCliente", QString::number(codigo));
        } catch (const RecordLocked &) {
            return false;
        }
        other.unlockRecord("DstCliente", QString::number(codigo));
        return true;
    };
    Table mine(&db(), "DstCliente");
    mine.Open();

    // A save of its own: still held while the rows it applies are written.
    bool heldWhileSaving = false;
    // AfterPost runs when the row is written but not yet committed, which is the moment to ask
    // whether the lock is still held.
    mine.AfterPost = [&](Dataset &) { heldWhileSaving = !theyCanTake(1); };
    mine.Edit();
    mine.FieldByName("Saldo").SetAsFloat(11);
    mine.Post();
    EXPECT_TRUE(heldWhileSaving);
    EXPECT_TRUE(theyCanTake(1));
    // A save that fails as late as its commit (a part of it gave up): still being edited,
    // still held.
    mine.AfterPost = [&](Dataset &) { Transaction parte(db()); };
    mine.Edit();
    mine.FieldByName("Saldo").SetAsFloat(15);
    // The handler opens an inner Transaction and leaves it without commit(). The save around it
    // can then no longer commit, so Post() fails at its last step.
    EXPECT_THROW(mine.Post(), Error);
    EXPECT_EQ(mine.State(), DatasetState::Edit);
    EXPECT_FALSE(theyCanTake(1));
    mine.Cancel();
    EXPECT_TRUE(theyCanTake(1));
    mine.AfterPost = nullptr;

    // Inside a larger unit: held until it commits, and edited again meanwhile by its owner.
    {
        Transaction t(db());
        mine.Edit();
        mine.FieldByName("Saldo").SetAsFloat(12);
        mine.Post();
        EXPECT_FALSE(theyCanTake(1));
        // The lock is still held by this session, and that must not keep its owner from editing
        // the record again.
        mine.Edit();
        mine.FieldByName("Saldo").SetAsFloat(13);
        mine.Post();
        EXPECT_FALSE(theyCanTake(1));
        t.commit();
    }
    // Two edits in the unit, one release at its commit: the record must not stay locked because it
    // was taken twice.
    EXPECT_TRUE(theyCanTake(1));
    EXPECT_EQ(db().scalar("SELECT Saldo FROM DstCliente WHERE Codigo = 1").toDouble(), 13.0);

    // A larger unit that rolls back releases it too.
    {
        Transaction t(db());
        mine.Edit();
        mine.FieldByName("Saldo").SetAsFloat(14);
        mine.Post();
        EXPECT_FALSE(theyCanTake(1));
    }
    EXPECT_TRUE(theyCanTake(1));
    // The 14 was rolled back with its unit, so the 13 committed before it is still stored.
    EXPECT_EQ(db().scalar("SELECT Saldo FROM DstCliente WHERE Codigo = 1").toDouble(), 13.0);

    // A deletion inside a unit, as the record window deletes.
    ASSERT_TRUE(mine.Locate("Codigo", 2));
    {
        Transaction t(db());
        mine.Delete();
        // The lock outlives the row within the unit, since the deletion may still be rolled back.
        EXPECT_FALSE(theyCanTake(2));
        t.commit();
    }
    EXPECT_TRUE(theyCanTake(2));
    EXPECT_EQ(count("Codigo = 2"), 0);
}

TEST_P(DatasetTest, RefreshKeepsTheCurrentRecord)
{
    seed({{1, "Uno", 0}, {3, "Tres", 0}});
    Table t(&db(), "DstCliente");
    t.Open();
    t.Last();
    db().exec("INSERT INTO DstCliente (Codigo, Nombre) VALUES (2, 'Dos')");
    db().exec("UPDATE DstCliente SET Nombre = 'TRES' WHERE Codigo = 3");
    t.Refresh();
    EXPECT_EQ(t.RecordCount(), 3);
    // The dataset stood on the second of two rows. With row 2 inserted before it, the same record
    // is now the third: Refresh() finds it by key, not by position.
    EXPECT_EQ(t.RecNo(), 3);
    EXPECT_EQ(t.FieldByName("Nombre").AsString(), QStringLiteral("TRES"));
}

// Counts the signals a DataSource emits as its dataset moves, changes state and changes fields,
// and checks the two switches that block editing through it.
TEST_P(DatasetTest, DataSourceFollowsTheDataset)
{
    seed({{1, "Uno", 0}, {2, "Dos", 0}});
    Table t(&db(), "DstCliente");
    DataSource src(&t);
    struct Counter
    {
        int n = 0;
        int count() const { return n; }
        void clear() { n = 0; }
    } state, data, field;
    QObject::connect(&src, &DataSource::stateChanged, [&state] { ++state.n; });
    QObject::connect(&src, &DataSource::dataChanged, [&data] { ++data.n; });
    QObject::connect(&src, &DataSource::fieldChanged, [&field] { ++field.n; });
    t.Open();
    // At least one: the number of state signals during opening is not fixed, unlike the exact
    // counts below.
    EXPECT_GE(state.count(), 1);
    data.clear();
    t.Next();
    EXPECT_EQ(data.count(), 1);

    src.SetAutoEdit(false);
    // A refused Edit() returns false instead of throwing, and the dataset stays in Browse.
    EXPECT_FALSE(src.Edit());
    EXPECT_EQ(t.State(), DatasetState::Browse);
    src.SetAutoEdit(true);
    src.SetEnabled(false);
    // Disabling the source blocks editing on its own, even with AutoEdit on.
    EXPECT_FALSE(src.Edit());
    src.SetEnabled(true);
    state.clear();
    EXPECT_TRUE(src.Edit());
    EXPECT_EQ(state.count(), 1);
    t.FieldByName("Nombre").SetAsString("Otro");
    EXPECT_EQ(field.count(), 1);
    t.Post();

    // Disabled controls hear nothing until enabled, then once.
    data.clear();
    // Three moves follow while controls are disabled; they add up to a single dataChanged when
    // controls are enabled again.
    t.DisableControls();
    t.First();
    t.Next();
    t.First();
    EXPECT_EQ(data.count(), 0);
    t.EnableControls();
    EXPECT_EQ(data.count(), 1);
}

// The table is not told directly: closing the database must close the datasets open on it.
TEST_P(DatasetTest, ClosingTheDatabaseClosesItsDatasets)
{
    Table t(&db(), "DstCliente");
    t.Open();
    db().close();
    EXPECT_FALSE(t.Active());
}

TEST_P(DatasetTest, CalculatedFieldsAndEditOfAnEmptyDataset)
{
    Table t(&db(), "DstCliente");
    // Calculated fields are declared before Open() and are not part of the stored table.
    t.AddCalcField({"Doble", FieldType::Currency, 0});
    // Runs whenever a record needs its calculated values. Doble can be assigned in here, while the
    // same assignment outside the handler throws, as checked below.
    t.OnCalcFields = [](Dataset &ds) {
        ds.FieldByName("Doble").SetAsMoney(ds.FieldByName("Saldo").AsMoney() * 2.0);
    };
    t.Open();
    EXPECT_TRUE(t.FieldByName("Doble").Calculated());
    t.Edit(); // an empty dataset starts a new record
    EXPECT_EQ(t.State(), DatasetState::Insert);
    t.FieldByName("Codigo").SetAsInteger(1);
    t.FieldByName("Nombre").SetAsString("Uno");
    t.FieldByName("Saldo").SetAsFloat(10.25);
    // Already recalculated when Saldo was assigned, before any Post(): 10.25 times 2.
    EXPECT_EQ(t.FieldByName("Doble").AsMoney(), Money::fromDouble(20.5));
    EXPECT_THROW(t.FieldByName("Doble").SetAsFloat(1), Error);
    t.Post();
    t.Close();
    t.Open();
    EXPECT_EQ(t.FieldByName("Doble").DisplayText(), QStringLiteral("20,50"));
    // Sums accept calculated fields too; the single row gives 20.50.
    EXPECT_EQ(t.SumMoney("Doble"), Money::fromDouble(20.5));
}

// A lookup field shows the other table's value, empty where there is no row or no key, beside
// plain calculated fields (which may read it); a table's rows bring it in their own statement,
// a query's and a typed row's look it up; a refresh shows the other row's new value.
TEST_P(DatasetTest, LookupFieldsInTablesAndQueries)
{
    db().createTable(*Catalog::instance().find("DstApunte"));
    seed({{1, "Uno", 0}, {2, "Dos", 0}});
    db().exec("UPDATE DstCliente SET Nif = CASE Codigo WHEN 1 THEN 'A1' ELSE 'B2' END");
    // Five rows for the cases a lookup can meet: two keys with a match, one unknown, one empty and
    // one null. The last three must show nothing.
    for (const char *doc : std::initializer_list<const char *>{"A1", "B2", "ZZ", "", nullptr})
        db().exec("INSERT INTO DstApunte (Doc) VALUES (:d)",
                  {{":d", doc ? QVariant(QString::fromLatin1(doc)) : QVariant()}});
    const QStringList esperados{"Uno", "Dos", "", "", ""};
    // Declares the same fields on any Dataset, so that the table and the query can be compared
    // with one list of expected values.
    auto declara = [](Dataset &ds) {
        ds.AddCalcField({"Largo", FieldType::Integer, 0});
        // The four names are this dataset's key field, the other table, the field matched there
        // and the field shown.
        AddLookupField(ds, {"Cliente", FieldType::String, 10},
                       {"Doc", "DstCliente", "Nif", "Nombre"});
        // Named like the table's own key, which orders its pages.
        AddLookupField(ds, {"CodCliente", FieldType::Integer, 0},
                       {"Doc", "DstCliente", "Nif", "Codigo"});
        // Reads Cliente, so the lookup fields must have their values before this handler is
        // called.
        ds.OnCalcFields = [](Dataset &d) {
            d.FieldByName("Largo").SetAsInteger(int(d.FieldByName("Cliente").AsString().size()));
        };
    };
    // Walks the dataset and returns the Cliente column, checking the two dependent fields on the
    // way. The prefix test for "Uno" still holds after the name becomes "Uno bis".
    auto lee = [](Dataset &ds) {
        QStringList r;
        for (ds.First(); !ds.Eof(); ds.Next()) {
            r << ds.FieldByName("Cliente").AsString();
            EXPECT_EQ(ds.FieldByName("Largo").AsInteger(), r.back().size());
            EXPECT_EQ(ds.FieldByName("CodCliente").AsInteger(), r.back().startsWith("Uno") ? 1
                                                                : r.back() == "Dos"        ? 2
                                                                                           : 0);
        }
        return r;
    };
    Table t(&db(), "DstApunte");
    declara(t);
    t.SetPageSize(2); // read in pages
    int statements = 0;
    db().setTrace([&](const QString &, const Params &) { ++statements; });
    t.Open();
    EXPECT_EQ(lee(t), esperados);
    db().setTrace({});
    // Five rows in pages of two take three reads; looking up row by row would add several more and
    // exceed the limit.
    EXPECT_LE(statements, 4) << "a statement per row read";
    Query q(&db(), "SELECT Codigo, Doc FROM DstApunte ORDER BY Codigo");
    declara(q);
    q.Open();
    EXPECT_EQ(lee(q), esperados);

    // Typed: looked up as the key changes; posted and read again, the same.
    t.Append();
    t.FieldByName("Doc").SetAsString("B2");
    // The lookup follows the typed key at once, before the record is posted.
    EXPECT_EQ(t.FieldByName("Cliente").AsString(), "Dos");
    t.Post();
    t.Edit();
    t.FieldByName("Doc").SetAsString("A1");
    EXPECT_EQ(t.FieldByName("Cliente").AsString(), "Uno");
    t.Post();
    db().exec("UPDATE DstCliente SET Nombre = 'Uno bis' WHERE Nif = 'A1'");
    t.Refresh();
    // The appended row ended with Doc "A1", so the renamed client shows both in the first row and
    // in the last.
    EXPECT_EQ(lee(t), (QStringList{"Uno bis", "Dos", "", "", "", "Uno bis"}));
}

// A record being edited looks a lookup up again when its key changes, and only then.
TEST_P(DatasetTest, ALookupIsLookedUpAgainOnlyWhenItsKeyChanges)
{
    seed({{1, "Uno", 0}, {2, "Dos", 0}});
    db().exec("UPDATE DstCliente SET Nif = CASE Codigo WHEN 1 THEN 'A1' ELSE 'B2' END");
    // The table looks up into itself: what is typed in Notas is matched against Nif, and that
    // row's Nombre is shown in Otro.
    Table t(&db(), "DstCliente");
    AddLookupField(t, {"Otro", FieldType::String, 10}, {"Notas", "DstCliente", "Nif", "Nombre"});
    t.Open();
    t.Edit();
    int statements = 0;
    // Tracing starts after Edit(), so the reread of the row does not enter the count, and stops
    // before Post() for the same reason.
    db().setTrace([&](const QString &, const Params &) { ++statements; });
    t.FieldByName("Notas").SetAsString("B2");
    EXPECT_EQ(statements, 1);
    EXPECT_EQ(t.FieldByName("Otro").AsString(), "Dos");
    t.FieldByName("Saldo").SetAsFloat(12.5);
    t.FieldByName("Nombre").SetAsString("Uno bis");
    EXPECT_EQ(statements, 1) << "looked up again for a field that is not its key";
    EXPECT_EQ(t.FieldByName("Otro").AsString(), "Dos");
    t.FieldByName("Notas").SetAsString("A1");
    EXPECT_EQ(statements, 2);
    // The row found is the one being edited. Its new name is still only typed, and the lookup
    // reads the database, which has "Uno" until the Post().
    EXPECT_EQ(t.FieldByName("Otro").AsString(), "Uno"); // as stored, not as typed
    db().setTrace({});
    t.Post();
    t.Refresh();
    EXPECT_EQ(t.FieldByName("Otro").AsString(), "Uno bis");
}

// Both sessions open the scratch location and so share one table. Editing the same row from both
// must work without SetLockRecords(false), whereas in the ordinary location the second Edit() is
// refused.
TEST_P(DatasetTest, ScratchTablesTakeNoLocks)
{
    Database a("DBTMP"), b("DBTMP_OTRO");
    a.open(env().scratchLocation());
    b.open(env().scratchLocation());
    a.createTable(*Catalog::instance().find("DstCliente"));
    a.exec("INSERT INTO DstCliente (Codigo, Nombre) VALUES (1, 'Uno')");
    Table x(&a, "DstCliente"), y(&b, "DstCliente");
    x.Open();
    y.Open();
    x.Edit();
    y.Edit();
    EXPECT_EQ(y.State(), DatasetState::Edit);
    x.Cancel();
    y.Cancel();
}

// A new record has no old values, whether it is saved at once or kept pending; a refused save
// leaves it as typed.
TEST_P(DatasetTest, ANewRecordHasNoOldValuesAndARefusedSaveKeepsWhatWasTyped)
{
    seed({{1, "Uno", 10}});
    // Saving at once, the record is first tried with the taken key 1 and then saved as 2; cached,
    // it goes straight to 3. With the seeded row that makes three in the end.
    for (const bool cached : {false, true}) {
        SCOPED_TRACE(cached ? "cached" : "at once");
        Table t(&db(), "DstCliente");
        t.SetCachedUpdates(cached);
        t.Open();
        t.Append();
        // An invalid QVariant means there is no old value at all, and assigning fields must not
        // create one.
        EXPECT_FALSE(t.FieldByName("Nombre").OldValue().isValid());
        t.FieldByName("Codigo").SetAsInteger(cached ? 3 : 1); // 1: the key of a stored row
        t.FieldByName("Nombre").SetAsString("Nuevo");
        t.FieldByName("Alta").SetAsDate(QDate(2024, 2, 29));
        EXPECT_FALSE(t.FieldByName("Nombre").OldValue().isValid());
        EXPECT_FALSE(t.FieldByName("Alta").OldValue().isValid());
        EXPECT_EQ(t.FieldByName("Nombre").AsString(), QStringLiteral("Nuevo"));
        if (!cached) {
            // Without caching, the collision appears at Post() itself. State, typed values and the
            // missing old value must be the same as before the attempt.
            EXPECT_THROW(t.Post(), KeyViolation);
            EXPECT_EQ(t.State(), DatasetState::Insert);
            EXPECT_EQ(t.FieldByName("Nombre").AsString(), QStringLiteral("Nuevo"));
            EXPECT_EQ(t.FieldByName("Alta").AsDate(), QDate(2024, 2, 29));
            EXPECT_FALSE(t.FieldByName("Nombre").OldValue().isValid());
            t.FieldByName("Codigo").SetAsInteger(2);
        }
        t.Post();
        // Once posted, the posted value becomes the old value, even in the cached pass where
        // nothing has reached the database yet.
        EXPECT_EQ(t.FieldByName("Nombre").OldValue(), QVariant(QStringLiteral("Nuevo")));
        t.Edit();
        t.FieldByName("Nombre").SetAsString("Otro");
        // During an edit the old value is the one from before it, not the one just typed.
        EXPECT_EQ(t.FieldByName("Nombre").OldValue(), QVariant(QStringLiteral("Nuevo")));
        t.Cancel();
        EXPECT_EQ(t.FieldByName("Nombre").AsString(), QStringLiteral("Nuevo"));
        // Given up before it is saved: nothing of it stays.
        t.Append();
        t.FieldByName("Codigo").SetAsInteger(9);
        t.Cancel();
        EXPECT_FALSE(t.Locate("Codigo", 9));
        if (cached)
            t.ApplyUpdates();
    }
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(count("Nombre = 'Nuevo' AND Codigo IN (2, 3)"), 2);
}

// Rows numbered by the database on saving: inside a transaction that rolls back they are
// pending again without their numbers; saved for good they show the numbers stored.
TEST_P(DatasetTest, CachedRowsNumberedOnSavingArePendingAgainAfterARollback)
{
    db().createTable(*Catalog::instance().find("DstApunte"));
    Table t(&db(), "DstApunte");
    t.SetCachedUpdates(true);
    t.Open();
    for (const char *doc : {"A", "B", "C"}) {
        t.Append();
        t.FieldByName("Doc").SetAsString(doc);
        t.Post();
    }
    // Returns the keys as raw variants, in the order shown, so that a row without a number can be
    // told from one numbered 0. It moves the current record.
    auto codes = [&t] {
        QVariantList out;
        for (t.First(); !t.Eof(); t.Next())
            out << t.FieldByName("Codigo").Value();
        return out;
    };
    {
        Transaction tx(db());
        t.ApplyUpdates();
        // Within the transaction the rows count as applied and already carry the numbers the
        // database gave them.
        EXPECT_FALSE(t.UpdatesPending());
        for (const QVariant &c : codes())
            EXPECT_TRUE(c.isValid());
    } // rolled back
    EXPECT_TRUE(t.UpdatesPending());
    // Three invalid values: the numbers went with the rollback and must not linger, or the rows
    // would be saved later under keys the database never kept.
    EXPECT_EQ(codes(), QVariantList({{}, {}, {}}));
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM DstApunte").toInt(), 0);
    t.ApplyUpdates();
    QVariantList stored;
    for (const auto &row : db().select("SELECT Codigo FROM DstApunte ORDER BY Codigo").rows)
        stored << row[0];
    ASSERT_EQ(stored.size(), 3);
    QVariantList shown = codes();
    // Both lists are compared sorted, since the order in which the new rows are shown is not the
    // point here.
    std::sort(shown.begin(), shown.end(),
              [](const QVariant &a, const QVariant &b) { return a.toInt() < b.toInt(); });
    EXPECT_EQ(shown, stored);
}

// Another session, while this one shows a row (editing it, its lock freed meanwhile), changes
// it, or deletes it and makes a new record under the same number: a save or a delete here writes
// nothing. The changed row is shown as stored (at once after a delete, once the edit is given up
// after a save), and a new try goes through; the new record is told as the record gone.
TEST_P(DatasetTest, ASaveOrDeleteWritesOnlyOverTheRowItRead)
{
    Database other("DBSEG_OTRO");
    other.open(env().location());
    // Crosses the two things the other session can do, change the row or replace it by a new one
    // with the same key, with the two things tried here, a save or a delete.
    const struct
    {
        const char *caso;
        bool nuevo, borrar;
    } casos[] = {{"changed, save", false, false},
                 {"changed, delete", false, true},
                 {"new under its number, save", true, false},
                 {"new under its number, delete", true, true}};
    int codigo = 0;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // Each case works on a key of its own, so rows left by an earlier case do not interfere.
        seed({{++codigo, "Leido", 10}});
        Table mine(&db(), "DstCliente");
        mine.Open();
        ASSERT_TRUE(mine.Locate("Codigo", codigo));
        if (!c.borrar) {
            mine.Edit();
            // This edit touches Nif and the other session touches Nombre. The save is still
            // refused: it is the row that must be unchanged, not merely the fields written.
            mine.FieldByName("Nif").SetAsString("12345678Z");
        }
        {
            Table theirs(&other, "DstCliente");
            theirs.SetLockRecords(false); // as when the supervisor freed the lock
            theirs.Open();
            ASSERT_TRUE(theirs.Locate("Codigo", codigo));
            if (c.nuevo) {
                theirs.Delete();
                // The replacement has the old key but leaves Saldo null, which later tells it
                // apart from the seeded row with its 10.
                theirs.Append();
                theirs.FieldByName("Codigo").SetAsInteger(codigo);
                theirs.FieldByName("Nombre").SetAsString("Nuevo");
            } else {
                theirs.Edit();
                theirs.FieldByName("Nombre").SetAsString("Cambiado");
            }
            theirs.Post();
        }
        const QString guardado = c.nuevo ? "Nuevo" : "Cambiado";
        // Describes the row exactly as the other session left it. For the first case it reads
        // "Codigo = 1 AND Nombre = 'Cambiado' AND Nif IS NULL AND Saldo = 10"; a null Nif shows
        // that the refused save wrote nothing.
        const QString fila = QString("Codigo = %1 AND Nombre = '%2' AND Nif IS NULL AND Saldo %3")
                                 .arg(codigo)
                                 .arg(guardado, c.nuevo ? "IS NULL" : "= 10");
        try {
            if (c.borrar) {
                // The delete runs inside a unit of work, as in the record window; its exception
                // skips commit() and rolls the unit back.
                Transaction t(db());
                mine.Delete();
                t.commit();
            } else {
                mine.Post();
            }
            ADD_FAILURE() << "written over a row it did not read";
        } catch (const RecordGone &e) {
            // A new record under the same number is not the row that was read, so it is reported
            // as gone; a row merely altered is reported as changed.
            EXPECT_TRUE(c.nuevo);
            EXPECT_EQ(e.message(),
                      QStringLiteral("El registro ya no existe: otro usuario lo ha borrado."));
            EXPECT_TRUE(mine.CurrentRecordIs(e.table(), e.key()));
        } catch (const RecordChanged &e) {
            EXPECT_FALSE(c.nuevo);
            EXPECT_TRUE(e.message().startsWith(
                QStringLiteral("Otro usuario ha modificado este registro.")));
            EXPECT_TRUE(mine.CurrentRecordIs(e.table(), e.key()));
        }
        EXPECT_EQ(count(fila), 1);
        EXPECT_EQ(count(QString("Codigo = %1").arg(codigo)), 1);
        // With the original row gone there is nothing to try again.
        if (c.nuevo)
            continue;
        if (!c.borrar) {
            // The refused save keeps the edit open with what was typed; cancelling it is what
            // brings the stored values into view.
            EXPECT_EQ(mine.State(), DatasetState::Edit);
            mine.Cancel();
        }
        EXPECT_EQ(mine.FieldByName("Nombre").AsString(), guardado);
        if (c.borrar) {
            // The row now holds the values stored by the other session, so the second attempt
            // matches and goes through.
            mine.Delete();
            EXPECT_EQ(count(QString("Codigo = %1").arg(codigo)), 0);
        } else {
            mine.Edit();
            mine.FieldByName("Nif").SetAsString("12345678Z");
            mine.Post();
            EXPECT_EQ(count(QString("Codigo = %1 AND Nombre = 'Cambiado' AND Nif = '12345678Z'")
                                .arg(codigo)),
                      1);
        }
    }
}

// Rows as other statements store them (an empty text for a blank, money with more than four
// decimals, a date with its time, a time with its milliseconds, text past its width, a blank
// Boolean), totals a save computes, and a delete straight after a save: a save or a delete
// nobody else touched is never refused.
TEST_P(DatasetTest, AStoredFormOtherThanTheOneReadIsNoChange)
{
    // SQLite keeps text in a date column and does not enforce declared widths, so dates as text
    // and a name of 15 characters in a column of 10 can be stored there. The other dialects get
    // properly typed values.
    const bool lite = GetParam() == Dialect::SQLite;
    const struct
    {
        const char *caso;
        // Column names separated by a comma and a blank, paired by position with the values below.
        const char *columnas;
        QVariantList valores;
    } casos[] = {
        {"empty text", "Nif, Notas", {QString(""), QString("")}},
        {"money and reals", "Saldo, Peso", {10.123456789, 0.1 + 0.2}},
        {"blank Boolean", "Activo", {QVariant()}},
        {"time with milliseconds",
         "Momento",
         {lite ? QVariant("2024-03-01T10:05:07.250")
               : QVariant(QDateTime(QDate(2024, 3, 1), QTime(10, 5, 7, 250)))}},
        {"date with its time",
         "Alta",
         {lite ? QVariant("2024-01-02 00:00:00") : QDate(2024, 1, 2)}},
        {"text past its width", "Nombre", {lite ? "Un nombre largo" : "Nombre"}},
    };
    int codigo = 0;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        seed({{++codigo, "Fila", 1}});
        Params params{{":c", codigo}};
        QStringList sets;
        for (const QString &col : QString(c.columnas).split(", ")) {
            sets << col + " = :" + col;
            // The column was added to sets just above, so its index is the size minus one: Nif
            // takes value 0 and Notas value 1, giving "SET Nif = :Nif, Notas = :Notas".
            params.append({":" + col, c.valores.value(sets.size() - 1)});
        }
        db().exec("UPDATE DstCliente SET " + sets.join(", ") + " WHERE Codigo = :c", params);

        Table t(&db(), "DstCliente");
        t.Open();
        ASSERT_TRUE(t.Locate("Codigo", codigo));
        t.Edit();
        t.FieldByName("Notas").SetAsString("Editado");
        // The check for changes by others must accept a stored value that reads differently in the
        // dataset, such as an amount with more decimals than money keeps or a time with
        // milliseconds.
        EXPECT_NO_THROW(t.Post());
        EXPECT_EQ(count(QString("Codigo = %1 AND Notas = 'Editado'").arg(codigo)), 1);
        // A total the save computes, in money.
        t.BeforePost = [](Dataset &ds) {
            ds.FieldByName("Saldo").SetAsMoney(ds.FieldByName("Saldo").AsMoney() +
                                               Money::fromDouble(0.1));
        };
        t.Edit();
        t.FieldByName("Nif").SetAsString("B1");
        EXPECT_NO_THROW(t.Post());
        t.Edit();
        t.FieldByName("Nif").Clear();
        EXPECT_NO_THROW(t.Post());
        // Straight after a save, with no reread between them: the row remembered for comparison
        // must be the one just saved, including the total computed in BeforePost.
        EXPECT_NO_THROW(t.Delete());
        EXPECT_EQ(count(QString("Codigo = %1").arg(codigo)), 0);
    }
}

// GoogleTest runs TEST_P bodies for suites instantiated with parameter values; the parameter here
// is a Dialect, which the last test reads with GetParam().
TRAMONTA_DB_TEST_SUITE(DatasetTest);

} // namespace
