#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace db;

namespace {

const CatalogRegistration regCliente([] {
    TableDef t;
    t.name = QStringLiteral("QpgCliente");
    t.col("Codigo", FieldType::Integer).col("Nombre", FieldType::String, 30).key({"Codigo"});
    return t;
});

const CatalogRegistration regPoliza([] {
    TableDef t;
    t.name = QStringLiteral("QpgPoliza");
    t.col("Codigo", FieldType::Integer)
        .col("Numero", FieldType::String, 15)
        .col("Cliente", FieldType::Integer)
        .col("Alta", FieldType::Date)
        .key({"Codigo"})
        .index("Numero", {"Numero"});
    return t;
});

// A list's statement: a join, a parameter, an alias, and an order with many equal values.
const QString kLista =
    QStringLiteral("SELECT mas.Codigo, mas.Numero, mas.Alta, cli.Nombre AS ClienteNombre\n"
                   "FROM QpgPoliza mas\n"
                   "LEFT OUTER JOIN QpgCliente cli ON cli.Codigo = mas.Cliente\n"
                   "WHERE mas.Codigo >= :desde");

constexpr int kPagina = 7;

// Policies 1..n: Numero "N<code % 13>" (blank every 11th), client code % 5 (no client 0),
// Alta spread over 2020.
class QueryPagingTest : public test::DbTest
{
protected:
    void SetUp() override
    {
        test::DbTest::SetUp();
        if (IsSkipped())
            return;
        db().createTable(*Catalog::instance().find("QpgCliente"));
        db().createTable(*Catalog::instance().find("QpgPoliza"));
        for (int c = 1; c <= 4; ++c)
            db().exec("INSERT INTO QpgCliente (Codigo, Nombre) VALUES (:c, :n)",
                      {{":c", c}, {":n", QStringLiteral("Cliente %1").arg(5 - c)}});
        Transaction t(db());
        for (int i = 1; i <= 200; ++i)
            add(i);
        t.commit();
    }
    void add(int code)
    {
        db().exec(
            "INSERT INTO QpgPoliza (Codigo, Numero, Cliente, Alta) VALUES (:c, :n, :l, :a)",
            {{":c", code},
             {":n", code % 11 == 0 ? QVariant() : QVariant(QStringLiteral("N%1").arg(code % 13))},
             {":l", code % 5},
             {":a", QDate(2020, 1, 1).addDays(code % 50)}});
    }
    // The list's statement from code 3 on, in an order; paged: read 7 rows at a time.
    std::unique_ptr<Query> lista(const QString &orden, bool paginada)
    {
        // Whole, the order made unique as paging makes it.
        auto q = std::make_unique<Query>(
            &db(), kLista + QStringLiteral("\nORDER BY ") + orden +
                       (paginada ? QString() : QStringLiteral(", mas.Codigo")));
        q->ParamByName("desde").SetValue(3);
        if (paginada)
            q->SetPagingKey(QStringLiteral("mas.Codigo"));
        q->SetPageSize(kPagina);
        q->Open();
        return q;
    }
    static QList<int> forward(Dataset &q)
    {
        QList<int> out;
        for (q.First(); !q.Eof(); q.Next())
            out << q.FieldByName("Codigo").AsInteger();
        return out;
    }
    static QList<int> backward(Dataset &q)
    {
        QList<int> out;
        for (q.Last(); !q.Bof(); q.Prior())
            out.prepend(q.FieldByName("Codigo").AsInteger());
        return out;
    }
};

TEST_P(QueryPagingTest, ReadsAPageAtATimeInTheStatementsOrder)
{
    // Duplicates, blanks, descending, an alias, a position, a collation: the key keeps rows
    // of equal values apart across pages in both directions.
    const QStringList ordenes{
        QStringLiteral("mas.Numero"),
        QStringLiteral("mas.Numero DESC, mas.Codigo DESC"),
        QStringLiteral("ClienteNombre DESC, mas.Alta"),
        QStringLiteral("2 DESC"),
        QStringLiteral("mas.Alta ASC, mas.Numero DESC"),
        QStringLiteral("mas.Numero COLLATE ") +
            (GetParam() == Dialect::SQLite ? QStringLiteral("NOCASE") : QStringLiteral("\"C\"")),
    };
    for (const QString &orden : ordenes) {
        SCOPED_TRACE(orden.toStdString());
        auto entera = lista(orden, false);
        auto paginada = lista(orden, true);
        ASSERT_FALSE(entera->Paged());
        ASSERT_TRUE(paginada->Paged());
        // Open: one page and the row that tells there is more.
        EXPECT_LE(paginada->DisplayRowCount(), kPagina + 1);
        EXPECT_EQ(paginada->RecordCount(), 198);
        const QList<int> todas = forward(*entera);
        ASSERT_EQ(todas.size(), 198);
        EXPECT_EQ(forward(*paginada), todas);
        EXPECT_EQ(backward(*paginada), todas);
        // The same fields, of the same types, whole or paged.
        ASSERT_EQ(paginada->FieldNames(), entera->FieldNames());
        for (int f = 0; f < entera->FieldCount(); ++f)
            EXPECT_EQ(paginada->Fields(f).DataType(), entera->Fields(f).DataType())
                << entera->Fields(f).FieldName().toStdString();
        // Straight to a row by its number.
        paginada->SetRecNo(120);
        EXPECT_EQ(paginada->FieldByName("Codigo").AsInteger(), todas[119]);
        EXPECT_EQ(paginada->RecNo(), 120);
    }
}

TEST_P(QueryPagingTest, LocatesAndReturnsToRowsBeyondThoseRead)
{
    auto q = lista(QStringLiteral("mas.Numero, mas.Codigo"), true);
    auto entera = lista(QStringLiteral("mas.Numero, mas.Codigo"), false);
    const QList<int> todas = forward(*entera);
    ASSERT_TRUE(q->Locate("Codigo", 186));
    EXPECT_EQ(q->FieldByName("Numero").AsString(), QStringLiteral("N4"));
    EXPECT_EQ(q->RecNo(), todas.indexOf(186) + 1);
    const Bookmark marca = q->GetBookmark();
    // By an alias of a joined column and by a date.
    ASSERT_TRUE(q->Locate("ClienteNombre", QStringLiteral("cliente 1"), LocateCaseInsensitive));
    EXPECT_EQ(q->FieldByName("Codigo").AsInteger() % 5, 4);
    ASSERT_TRUE(q->Locate("Alta;Numero", {QDate(2020, 2, 10), QStringLiteral("N1")}));
    EXPECT_EQ(q->FieldByName("Codigo").AsInteger(), 40);
    EXPECT_FALSE(q->Locate("Codigo", 2)); // before the parameter's first code
    EXPECT_EQ(q->Lookup("Codigo", {199}, "Numero").toString(), QStringLiteral("N4"));
    q->First();
    q->GotoBookmark(marca);
    EXPECT_EQ(q->FieldByName("Codigo").AsInteger(), 186);
    // On from there, as the whole result goes on.
    q->Next();
    EXPECT_EQ(q->FieldByName("Codigo").AsInteger(), todas[todas.indexOf(186) + 1]);
}

TEST_P(QueryPagingTest, RefreshShowsChangesAndStaysOnTheRecord)
{
    auto q = lista(QStringLiteral("mas.Numero DESC"), true);
    ASSERT_TRUE(q->Locate("Codigo", 100));
    EXPECT_EQ(q->RecordCount(), 198);
    // Rows before it, after it, and one of those already counted gone.
    for (int i = 201; i <= 230; ++i)
        add(i);
    db().exec("DELETE FROM QpgPoliza WHERE Codigo IN (4, 5, 6)");
    db().exec("UPDATE QpgPoliza SET Numero = 'N99' WHERE Codigo = 7");
    q->Refresh();
    EXPECT_EQ(q->FieldByName("Codigo").AsInteger(), 100);
    EXPECT_EQ(q->RecordCount(), 225);
    auto entera = lista(QStringLiteral("mas.Numero DESC"), false);
    const QList<int> todas = forward(*entera);
    EXPECT_EQ(q->RecNo(), todas.indexOf(100) + 1);
    EXPECT_EQ(forward(*q), todas);
    EXPECT_TRUE(todas.contains(7) && !todas.contains(5));
}

TEST_P(QueryPagingTest, StatementsItCannotFollowAreReadWhole)
{
    const QStringList enteras{
        kLista,                                                    // no order
        QStringLiteral("SELECT * FROM QpgPoliza ORDER BY Numero"), // no names
        kLista + QStringLiteral(" ORDER BY mas.Cliente"),          // not in the result
        kLista + QStringLiteral(" ORDER BY mas.Numero LIMIT 500"), // limited
        QStringLiteral("SELECT Codigo, Codigo AS Codigo FROM QpgPoliza WHERE Codigo >= :desde "
                       "ORDER BY Numero"), // a name twice
        QStringLiteral("SELECT Codigo, UPPER(Numero) FROM QpgPoliza WHERE Codigo >= :desde "
                       "ORDER BY 2"), // a column without name
    };
    for (const QString &sql : enteras) {
        SCOPED_TRACE(sql.toStdString());
        Query q(&db(), sql);
        if (q.ParamCount() > 0)
            q.ParamByName("desde").SetValue(3);
        q.SetPagingKey(QStringLiteral("Codigo"));
        q.SetPageSize(kPagina);
        q.Open();
        EXPECT_FALSE(q.Paged());
        EXPECT_GE(q.RecordCount(), 198);
    }
    // An order in memory or an engine filter needs every row: read whole, on the same row.
    auto q = lista(QStringLiteral("mas.Numero"), true);
    ASSERT_TRUE(q->Locate("Codigo", 150));
    q->SetIndexFieldNames(QStringLiteral("Alta;Codigo"));
    EXPECT_FALSE(q->Paged());
    EXPECT_EQ(q->FieldByName("Codigo").AsInteger(), 150);
    EXPECT_EQ(q->DisplayRowCount(), 198);
    auto f = lista(QStringLiteral("mas.Numero"), true);
    f->SetFilter(QStringLiteral("Numero = 'N3'"));
    f->SetFiltered(true);
    EXPECT_FALSE(f->Paged());
    EXPECT_EQ(f->RecordCount(), 14);
}

TEST_P(QueryPagingTest, ReorderedWhileOpenOrClosedShowsEveryRowInTheOrderAsked)
{
    const QList<int> porNumero = forward(*lista(QStringLiteral("mas.Numero"), false));
    const QList<int> porAlta = forward(*lista(QStringLiteral("mas.Alta"), false));
    ASSERT_EQ(porAlta.size(), 198);
    // From wherever the window stands: at a row found beyond the first page, at the end,
    // after a walk through every row.
    const std::vector<std::pair<const char *, std::function<void(Query &)>>> desde{
        {"Locate", [](Query &q) { ASSERT_TRUE(q.Locate("Codigo", 150)); }},
        {"Last", [](Query &q) { q.Last(); }},
        {"recorrida",
         [](Query &q) {
             forward(q);
             q.Locate("Codigo", 150);
         }},
    };
    for (const auto &[nombre, mover] : desde) {
        SCOPED_TRACE(nombre);
        auto q = lista(QStringLiteral("mas.Numero"), true);
        mover(*q);
        const int actual = q->FieldByName("Codigo").AsInteger();
        q->SetIndexFieldNames(QStringLiteral("Alta;Codigo"));
        EXPECT_FALSE(q->Paged());
        EXPECT_EQ(q->FieldByName("Codigo").AsInteger(), actual);
        EXPECT_EQ(q->RecNo(), porAlta.indexOf(actual) + 1);
        EXPECT_EQ(q->RecordCount(), 198);
        EXPECT_EQ(forward(*q), porAlta);
        EXPECT_EQ(backward(*q), porAlta);
        // Back to the statement's order: read by pages again, on the same record.
        ASSERT_TRUE(q->Locate("Codigo", 60));
        q->SetIndexFieldNames(QString());
        EXPECT_TRUE(q->Paged());
        EXPECT_EQ(q->FieldByName("Codigo").AsInteger(), 60);
        EXPECT_EQ(q->RecNo(), porNumero.indexOf(60) + 1);
        EXPECT_EQ(q->RecordCount(), 198);
        EXPECT_EQ(forward(*q), porNumero);
        EXPECT_EQ(backward(*q), porNumero);
    }
    // A field that is not there changes nothing.
    auto mal = lista(QStringLiteral("mas.Numero"), true);
    EXPECT_THROW(mal->SetIndexFieldNames(QStringLiteral("Alta;Nada")), Error);
    EXPECT_TRUE(mal->IndexFieldNames().isEmpty());
    EXPECT_TRUE(mal->Paged());
    EXPECT_EQ(forward(*mal), porNumero);
    // Closed: opened in the order set, and back.
    auto q = lista(QStringLiteral("mas.Numero"), true);
    q->Last();
    q->Close();
    q->SetIndexFieldNames(QStringLiteral("Alta;Codigo"));
    q->Open();
    EXPECT_FALSE(q->Paged());
    EXPECT_EQ(q->FieldByName("Codigo").AsInteger(), porAlta.first());
    EXPECT_EQ(forward(*q), porAlta);
    EXPECT_EQ(backward(*q), porAlta);
    q->Close();
    q->SetIndexFieldNames(QString());
    q->Open();
    EXPECT_TRUE(q->Paged());
    EXPECT_EQ(q->FieldByName("Codigo").AsInteger(), porNumero.first());
    EXPECT_EQ(forward(*q), porNumero);
    EXPECT_EQ(backward(*q), porNumero);
}

// A query holding every row, its order cleared: back to the statement's own order, as a fresh
// open reads it, on the same record, pending changes kept.
TEST_P(QueryPagingTest, AWholeQueryGoesBackToItsStatementsOrderWhenItsOrderIsCleared)
{
    const QList<int> porNumero = forward(*lista(QStringLiteral("mas.Numero"), false));
    ASSERT_EQ(porNumero.size(), 198);
    auto simple = [&] { return lista(QStringLiteral("mas.Numero"), false); };
    // Live, with cached updates and a change not yet applied; its rows have a key.
    auto viva = [&] {
        auto q = std::make_unique<Query>(
            &db(), QStringLiteral("SELECT Codigo, Numero, Alta FROM QpgPoliza WHERE Codigo >= "
                                  ":desde ORDER BY Numero, Codigo"));
        q->ParamByName("desde").SetValue(3);
        q->SetRequestLive(true);
        q->SetCachedUpdates(true);
        q->Open();
        EXPECT_TRUE(q->Locate("Codigo", 99));
        q->Edit();
        q->FieldByName("Alta").SetAsDate(QDate(2031, 5, 5));
        q->Post();
        return q;
    };
    const std::vector<std::pair<const char *, std::function<std::unique_ptr<Query>()>>> casos{
        {"sin clave", simple}, {"viva en caché", viva}};
    for (const auto &[nombre, abre] : casos) {
        SCOPED_TRACE(nombre);
        auto q = abre();
        ASSERT_FALSE(q->Paged());
        q->SetIndexFieldNames(QStringLiteral("Alta;Codigo"));
        ASSERT_NE(forward(*q), porNumero);
        ASSERT_TRUE(q->Locate("Codigo", 60));
        q->SetIndexFieldNames(QString());
        EXPECT_FALSE(q->Paged());
        EXPECT_EQ(q->FieldByName("Codigo").AsInteger(), 60);
        EXPECT_EQ(q->RecNo(), porNumero.indexOf(60) + 1);
        EXPECT_EQ(forward(*q), porNumero);
        EXPECT_EQ(backward(*q), porNumero);
        if (q->CachedUpdates()) {
            EXPECT_TRUE(q->UpdatesPending());
            ASSERT_TRUE(q->Locate("Codigo", 99));
            EXPECT_EQ(q->FieldByName("Alta").AsDate(), QDate(2031, 5, 5));
        }
    }
}

// A calculated column the database gives no type for (SQLite's expressions), blank on the
// first rows read: its numbers, once read, are compared, bound and sorted as numbers.
TEST_P(QueryPagingTest, AnUntypedColumnBlankOnTheFirstRowsReadKeepsItsNumbersNumbers)
{
    struct Caso
    {
        const char *nombre, *sql;
        double factor;
    };
    const Caso casos[] = {
        {"entera", "(mas.Codigo * 7) % 23", 1},
        {"real", "((mas.Codigo * 7) % 23) * 0.5", 0.5},
        // An integer 0 read first, then reals: the reals are not rounded.
        {"mixta",
         "CASE WHEN (mas.Codigo * 7) % 23 = 0 THEN 0 ELSE ((mas.Codigo * 7) % 23) * 0.5 END", 0.5},
    };
    // Codes 3..200; blank up to 30, so that the first pages hold no value.
    auto valor = [](int codigo, double factor) {
        return codigo <= 30 ? QVariant() : QVariant((codigo * 7) % 23 * factor);
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        QList<int> esperado;
        for (int i = 3; i <= 200; ++i)
            esperado << i;
        std::stable_sort(esperado.begin(), esperado.end(), [&](int a, int b) {
            const QVariant va = valor(a, c.factor), vb = valor(b, c.factor);
            if (va.isNull() || vb.isNull())
                return va.isNull() && !vb.isNull();
            return va.toDouble() < vb.toDouble();
        });
        const QString sql =
            QStringLiteral("SELECT mas.Codigo, CASE WHEN mas.Codigo <= 30 THEN NULL ELSE %1 END "
                           "AS Dias\nFROM QpgPoliza mas\nWHERE mas.Codigo >= :desde AND "
                           "mas.Codigo <= :hasta\nORDER BY Dias NULLS FIRST")
                .arg(QLatin1String(c.sql));
        auto abre = [&](int hasta, bool paginada) {
            auto q = std::make_unique<Query>(
                &db(), sql + (paginada ? QString() : QStringLiteral(", mas.Codigo")));
            q->ParamByName("desde").SetValue(3);
            q->ParamByName("hasta").SetValue(hasta);
            if (paginada)
                q->SetPagingKey(QStringLiteral("mas.Codigo"));
            q->SetPageSize(kPagina);
            q->Open();
            return q;
        };

        // Read by pages: forwards and backwards past the blanks, counted, and found by value
        // beyond the rows read.
        auto q = abre(200, true);
        ASSERT_TRUE(q->Paged());
        const int buscado = esperado[150];
        const QVariant dias = valor(buscado, c.factor);
        EXPECT_TRUE(q->Locate("Dias", dias));
        EXPECT_EQ(q->FieldByName("Dias").AsFloat(), dias.toDouble());
        EXPECT_EQ(valor(q->FieldByName("Codigo").AsInteger(), c.factor), dias);
        q->Close();
        q->Open();
        EXPECT_EQ(forward(*q), esperado);
        EXPECT_EQ(backward(*q), esperado);
        for (q->First(); !q->Eof(); q->Next())
            EXPECT_EQ(q->FieldByName("Dias").AsFloat(),
                      valor(q->FieldByName("Codigo").AsInteger(), c.factor).toDouble());
        q->Last();
        EXPECT_EQ(q->RecNo(), 198);
        EXPECT_EQ(q->RecordCount(), 198);
        EXPECT_TRUE(isNumericType(q->FieldByName("Dias").DataType()));

        // Read whole, first while every row is blank, then again with the numbers.
        auto w = abre(30, false);
        ASSERT_FALSE(w->Paged());
        w->Close();
        w->ParamByName("hasta").SetValue(200);
        w->Open();
        EXPECT_EQ(forward(*w), esperado);
        w->SetIndexFieldNames(QStringLiteral("Dias;Codigo"));
        EXPECT_EQ(forward(*w), esperado);
        EXPECT_TRUE(isNumericType(w->FieldByName("Dias").DataType()));
        EXPECT_TRUE(w->Locate("Dias", dias));
        EXPECT_EQ(w->FieldByName("Codigo").AsInteger(),
                  *std::find_if(esperado.begin(), esperado.end(),
                                [&](int k) { return valor(k, c.factor) == dias; }));
        w->SetFilter(QStringLiteral("Dias >= %1").arg(10 * c.factor));
        w->SetFiltered(true);
        EXPECT_EQ(w->RecordCount(), std::count_if(esperado.begin(), esperado.end(), [&](int k) {
                      return !valor(k, c.factor).isNull() &&
                             valor(k, c.factor).toDouble() >= 10 * c.factor;
                  }));
    }
}

} // namespace

TRAMONTA_DB_TEST_SUITE(QueryPagingTest);
