// Text longer than its column is cut on whole characters, as the databases count them.
#include "platform/db/Table.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

using namespace db;

namespace {

// Registered during static initialization, so the test can find the definition by name. Texto is 5
// wide, the limit every case below is measured against.
const CatalogRegistration regAncho([] {
    TableDef t;
    t.name = QStringLiteral("FwAncho");
    t.col("Codigo", FieldType::Integer).col("Texto", FieldType::String, 5).key({"Codigo"});
    return t;
});

class FieldWidthTest : public test::DbTest
{
};

TEST_P(FieldWidthTest, CutOnWholeCharacters)
{
    db().createTable(*Catalog::instance().find("FwAncho"));
    // Width counts code points: "abcd" plus the emoji is 5 and fits, though it takes 6 UTF-16
    // units. In the accent case the fifth is the e and the sixth its accent, so both go and "abcd"
    // is left.
    const struct
    {
        QString in, out;
    } cases[] = {
        {"abcdefg", "abcde"},
        {"año", "año"},
        {"ab   x", "ab"}, // cut, then trailing blanks go
        {QString::fromUtf8("ab\xF0\x9F\x98\x80"
                           "cdef"),
         QString::fromUtf8("ab\xF0\x9F\x98\x80"
                           "cd")}, // a pair counts once
        {QString::fromUtf8("abcd\xF0\x9F\x98\x80"), QString::fromUtf8("abcd\xF0\x9F\x98\x80")},
        {QString::fromUtf8("abcde\xCC\x81"
                           "f"),
         "abcd"}, // e + combining accent: both or none
        {QString::fromUtf8("caf\xC3\xA9"
                           "s!"),
         QString::fromUtf8("caf\xC3\xA9"
                           "s")},
    };
    Table t(&db(), "FwAncho");
    t.Open();
    int codigo = 0;
    // Each text is checked twice: right after the assignment, which shows the cut does not wait
    // for Post, and again as read back from the database by its own Codigo.
    for (const auto &c : cases) {
        t.Insert();
        t.FieldByName("Codigo").SetAsInteger(++codigo);
        t.FieldByName("Texto").SetAsString(c.in);
        EXPECT_EQ(t.FieldByName("Texto").AsString(), c.out) << c.in.toStdString();
        t.Post();
        EXPECT_EQ(
            db().scalar("SELECT Texto FROM FwAncho WHERE Codigo = :c", {{":c", codigo}}).toString(),
            c.out)
            << c.in.toStdString();
    }
}

TRAMONTA_DB_TEST_SUITE(FieldWidthTest);

} // namespace
