/*
 * Exercises one-line table changes against a live table: a text line names table, field, type
 * code, subtype, length and operation, and ReestructuraTabla applies it to the database. The type
 * codes are first checked on their own, without a database. The fixture then creates a two-row
 * Garantia for each test, and the tests read it back to see that accepted lines keep the rows and
 * refused ones leave the table as it was.
 */
#include "support/TestDb.h"

#include "platform/db/Catalog.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "upgrade/ReestructuraTabla.h"

TEST(TiposMotor, EngineCodesMapToCatalogTypes)
{
    // Type, subtype, expected field type. The subtype decides within a code: 3 is Memo with 22 but
    // Blob with 26, and 7 is Currency with 21 but Float with 0. Codes 0 and 99 give Unknown.
    const std::tuple<int, int, db::FieldType> casos[] = {
        {1, 0, db::FieldType::String},   {2, 0, db::FieldType::Date},
        {3, 22, db::FieldType::Memo},    {3, 26, db::FieldType::Blob},
        {4, 0, db::FieldType::Boolean},  {5, 0, db::FieldType::SmallInt},
        {6, 29, db::FieldType::Integer}, {7, 21, db::FieldType::Currency},
        {7, 0, db::FieldType::Float},    {11, 0, db::FieldType::DateTime},
        {0, 0, db::FieldType::Unknown},  {99, 0, db::FieldType::Unknown},
    };
    for (const auto &[tipo, subtipo, campo] : casos)
        EXPECT_EQ(TipoDeCodigoMotor(tipo, subtipo), campo) << tipo << "/" << subtipo;
}

class ReestructuraTablaTest : public test::DbTest
{
protected:
    void SetUp() override
    {
        test::DbTest::SetUp();
        // A skipped test still returns here from the base set-up, so the table must not be
        // created.
        if (IsSkipped())
            return;
        db().createTable(*db::Catalog::instance().find(QStringLiteral("Garantia")));
        db().exec(QStringLiteral("INSERT INTO Garantia (Codigo, Garantia, Capital) VALUES "
                                 "(1, 'Robo', 1), (2, 'Incendio', 0)"));
    }
    // Ordered by Codigo, so rows[0] is Robo and rows[1] is Incendio.
    db::ResultSet filas()
    {
        return db().select(QStringLiteral("SELECT * FROM Garantia ORDER BY Codigo"));
    }
};

TEST_P(ReestructuraTablaTest, FieldsAddedWidenedAndRetypedKeepTheRows)
{
    ReestructuraTabla(db(), QStringLiteral("Garantia.db,Nota,1,0,40,N,"));
    // Only the first row gets a value, so the retyping below meets both a numeric text and a null.
    db().exec(QStringLiteral("UPDATE Garantia SET Nota = '12' WHERE Codigo = 1"));
    ReestructuraTabla(db(), QStringLiteral("Garantia,Nota,6,0,0,M,")); // text to whole number
    ReestructuraTabla(db(), QStringLiteral("Garantia,Garantia,1,0,120,M,texto libre, con comas"));
    ReestructuraTabla(db(), QStringLiteral("Garantia,Capital,6,0,0,Modificar,"));
    ReestructuraTabla(db(), QStringLiteral("Garantia,capital,7,0,0,M,")); // other case: nothing

    const db::ResultSet r = filas();
    ASSERT_EQ(r.rows.size(), 2);
    EXPECT_EQ(r.columns.last().name.toLower(), QStringLiteral("nota"));
    const QVariant nota = r.rows[0][r.columnIndex(QStringLiteral("Nota"))];
    EXPECT_EQ(nota.toInt(), 12);
    // toInt() would also turn the text "12" into 12, so the type is what proves the conversion.
    EXPECT_NE(nota.typeId(), QMetaType::QString);
    EXPECT_TRUE(r.rows[1][r.columnIndex(QStringLiteral("Nota"))].isNull());
    EXPECT_EQ(r.rows[1][r.columnIndex(QStringLiteral("Garantia"))].toString(),
              QStringLiteral("Incendio"));
    EXPECT_EQ(r.rows[0][r.columnIndex(QStringLiteral("Capital"))].toInt(), 1);
    // Widened: a name of 120 characters fits, the index still serves it.
    db().exec(QStringLiteral("INSERT INTO Garantia (Codigo, Garantia) VALUES (3, :g)"),
              {{QStringLiteral(":g"), QString(120, QLatin1Char('g'))}});
    EXPECT_TRUE(
        db().indexNames(QStringLiteral("Garantia")).contains(QStringLiteral("garantia_garantia")));
}

TEST_P(ReestructuraTablaTest, LinesThatCouldReachBeyondTheirFieldAreRefused)
{
    const char *lineas[] = {
        "Sesiones,Nota,1,0,40,N,",                       // not a table of the program
        "Garantia,Nota INTEGER; DROP TABLE x,1,0,40,N,", // not a plain name
        "Garantia,Nota,1,0,40,X,",                       // no such operation
        "Garantia,Nota,abc,0,40,N,",                     // type 0: none
        "Garantia,Nota,1,0,40",                          // too short
        "tramonta_sesion,Nota,1,0,40,N,",
    };
    for (const char *l : lineas)
        EXPECT_THROW(ReestructuraTabla(db(), QString::fromLatin1(l)), db::Error) << l;
    // An exception alone would not rule out a change made before it was thrown, so columns and
    // rows are counted too.
    EXPECT_EQ(db().columnNames(QStringLiteral("Garantia")).size(), 3);
    EXPECT_EQ(filas().rows.size(), 2);
}

TRAMONTA_DB_TEST_SUITE(ReestructuraTablaTest);
