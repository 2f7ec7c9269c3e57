/*
 * Checks the Spanish identifier and bank account helpers: the letter of a NIF or NIE, the warning
 * for a wrong one, full NIF validation, account control digits, IBAN check digits and the search
 * for another row holding the same NIF. The text helpers are run over tables of inputs and
 * expected results, with the input streamed into each failure message so that the failing row can
 * be told. The duplicate search needs real tables, so its fixture creates three of them before the
 * test inserts its rows.
 */
#include "core/Nif.h"

#include <gtest/gtest.h>

namespace {

// The letter comes from the number modulo 23: 12345678 leaves 14, which is Z. A leading X, Y or Z
// counts as 0, 1 or 2, so X1234567 is worked out as 01234567, leaves 19 and gets L. The typed case
// is kept.
TEST(Nif, LetraNif)
{
    const struct
    {
        const char *in, *out;
    } casos[] = {
        {"12345678", "12345678Z"},
        {"X1234567", "X1234567L"},
        {"x1234567", "x1234567L"},
        {"Y1234567", "Y1234567X"}, // 11234567
        {"Z1234567", "Z1234567R"}, // as 21234567
        {"00000000", "00000000T"},
        {"12345678Z", "12345678Z"},
        {"1234567", "1234567"},
        {"", ""},
        // Eight characters that are no NIF nor NIE lacking its letter stay as typed.
        {"ABCDEFGH", "ABCDEFGH"},
        {"B1234567", "B1234567"},
        {"1234567A", "1234567A"},
        {"X123456A", "X123456A"},
        {"X-123456", "X-123456"},
        {" 1234567", " 1234567"},
        {"+1234567", "+1234567"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(LetraNif(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
    EXPECT_EQ(LetraNif(QStringLiteral("21234567")).right(1), QStringLiteral("R"));
}

// Identifiers checked against python-stdnum's reading of the same rules.
TEST(Nif, AvisoLetraNif)
{
    EXPECT_EQ(AvisoLetraNif("12345678A"),
              QString("La letra del NIF 12345678A no es correcta: debería ser Z."));
    // The message quotes the identifier trimmed and in capitals, not as typed.
    EXPECT_EQ(AvisoLetraNif(" x1234567a"),
              QString("La letra del NIF X1234567A no es correcta: debería ser L."));
    // Silence does not mean valid: B12345678 gets no warning here, yet NifValido rejects it,
    // because its control digit should be 4.
    for (const char *bien : {"12345678Z", "X1234567L", "B12345678", "A1234567B", "", "1234"})
        EXPECT_EQ(AvisoLetraNif(bien), QString()) << bien;
}

TEST(Nif, NifValido)
{
    const struct
    {
        const char *nif;
        bool valido;
    } casos[] = {
        {"12345678Z", true},    {"12345678A", false}, {"X1234567L", true},  {"Y1234567X", true},
        {"K1234567L", true},    {"B12345674", true},  {"B12345678", false}, {"b-1234567.4", true},
        {"A58818501", true},    {"A5881850J", false}, {"Q2826000H", true},  {"Q2826000I", false},
        {"P2807900B", true},    {"N0032484H", true},  {"B1234567", false},  {"", false},
        {"ES12345678Z", false},
    };
    for (const auto &c : casos)
        EXPECT_EQ(NifValido(QString::fromLatin1(c.nif)), c.valido) << c.nif;
    EXPECT_EQ(NifLimpio(QStringLiteral(" b-1234567.4 ")), QStringLiteral("B12345674"));
}

// Each digit is 11 minus a weighted sum modulo 11. For 2100 and 0418 the sum is 95, which leaves 7
// and gives 4; the account's sum is 105, which leaves 6 and gives 5. A result of 11 is written 0,
// as in the first digit of "01". A blank, all-zero or non-numeric part gives no digits.
TEST(Nif, DigitosCuenta)
{
    const struct
    {
        const char *entidad, *sucursal, *cuenta, *digitos;
    } casos[] = {
        {"2100", "0418", "0200051332", "45"},
        {"0049", "1500", "0512345678", "01"},
        {"", "0418", "0200051332", ""},
        {"2100", "", "0200051332", ""},
        {"2100", "0418", "", ""},
        {"0000", "0418", "0200051332", ""},
        {"AB", "0418", "0200051332", ""},
        {"2100", "0418", "0000000000", ""},
    };
    for (const auto &c : casos)
        EXPECT_EQ(DigitosCuenta(c.entidad, c.sucursal, c.cuenta), QString::fromLatin1(c.digitos))
            << c.entidad << " " << c.sucursal << " " << c.cuenta;
}

TEST(Nif, DigitosIban)
{
    const struct
    {
        const char *pais, *cuenta, *out;
    } casos[] = {
        {"", "21000418450200051332", "ES91"},
        {"  ", "21000418450200051332", "ES91"},
        {"ES", " 2100-0418-45 0200051332 ", "ES91"},
        {"", "ES0021000418450200051332", "ES91"}, // a country in the account wins
        {"", "es00 2100 0418 4502 0005 1332", "ES91"},
        {"DE", "370400440532013000", "DE89"},
        {"", "ESX021000418450200051332", ""},
        {"", "", ""},
        {"", "   ", ""},
        {"", "1234567890123456789012345678901234X", ""},
    };
    for (const auto &c : casos)
        EXPECT_EQ(DigitosIban(c.pais, c.cuenta), QString::fromLatin1(c.out)) << c.cuenta;
}

TEST(Nif, IbanLetrasANumeros)
{
    // Capitals become two-digit numbers counting from A = 10, so E is 14 and S is 28; digits, the
    // hyphen and the small letter pass through.
    EXPECT_EQ(IbanLetrasANumeros(QStringLiteral("ES91-z")), QStringLiteral("142891-z"));
}

TEST(Nif, IbanValido)
{
    const QString iban = QStringLiteral("ES9121000418450200051332");
    EXPECT_TRUE(IbanValido(iban));
    EXPECT_TRUE(IbanValido(iban.toLower()));
    EXPECT_TRUE(IbanValido(QStringLiteral("DE89370400440532013000")));
    // Starts after the country letters because the step below is digit arithmetic, with 9 wrapping
    // to 0. Changing one digit shifts the number by 1 or 9 times a power of ten, which 97 cannot
    // divide, so each change must be caught.
    for (int i = 2; i < iban.size(); ++i) {
        QString cambiado = iban;
        cambiado[i] = QChar('0' + (iban[i].unicode() - '0' + 1) % 10);
        EXPECT_FALSE(IbanValido(cambiado)) << cambiado.toStdString();
    }
    // The same IBAN with spaces is refused, so callers have to compact it first.
    EXPECT_FALSE(IbanValido(QStringLiteral("ES91 2100 0418 4502 0005 1332")));
    EXPECT_FALSE(IbanValido(QString()));
}

} // namespace

#include "platform/db/Catalog.h"
#include "support/TestDb.h"

namespace {

class NifDuplicado : public test::DbTest
{
protected:
    void SetUp() override
    {
        test::DbTest::SetUp();
        // A skip raised in the base SetUp returns only from that function, so it has to be tested
        // here before the database is used.
        if (IsSkipped())
            return;
        for (const char *t : {"tblInspector", "Compania", "Cliente"})
            db().createTable(*db::Catalog::instance().find(QLatin1String(t)));
    }
};

TEST_P(NifDuplicado, FindsAnotherRowWithTheSameNif)
{
    db().exec("INSERT INTO tblInspector (IDInspector, Nif) VALUES (1, '12345678Z')");
    db().exec("INSERT INTO tblInspector (IDInspector, Nif) VALUES (2, '12345678Z')");
    db().exec("INSERT INTO tblInspector (IDInspector, Nif) VALUES (3, '87654321X')");
    // The second argument is the row being edited, which is left out of the search; the result is
    // the other row's key, or 0 when there is none.
    EXPECT_EQ(BuscaNifDuplicado("tblInspector", 1, "12345678Z"), 2);
    EXPECT_EQ(BuscaNifDuplicado("tblInspector", 2, "12345678Z"), 1);
    EXPECT_EQ(BuscaNifDuplicado("tblInspector", 3, "87654321X"), 0);
    // No row has key 0, so passing it excludes nothing.
    EXPECT_EQ(BuscaNifDuplicado("tblInspector", 0, "87654321X"), 3);
    // No wildcard reaches the comparison.
    EXPECT_EQ(BuscaNifDuplicado("tblInspector", 0, "1234567%"), 0);
    // An apostrophe in the value must not break the query.
    EXPECT_EQ(BuscaNifDuplicado("tblInspector", 0, "O'Brien"), 0);

    db().exec("INSERT INTO Compania (Codigo, Cif) VALUES (7, 'B12345678')");
    EXPECT_EQ(BuscaNifDuplicado("Compania", 1, "B12345678"), 7);
    EXPECT_EQ(BuscaNifDuplicado("Compania", 7, "B12345678"), 0);
    db().exec("INSERT INTO Cliente (Codigo, Nif) VALUES (9, 'X1234567L')");
    EXPECT_EQ(BuscaNifDuplicado("Cliente", 1, "X1234567L"), 9);
    // The comparison is case-sensitive: the stored X1234567L is not found from small letters.
    EXPECT_EQ(BuscaNifDuplicado("Cliente", 1, "x1234567l"), 0);
}

TRAMONTA_DB_TEST_SUITE(NifDuplicado);

} // namespace
