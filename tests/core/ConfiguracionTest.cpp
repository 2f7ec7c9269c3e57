/*
 * Runs LeeConfiguracion against a real settings file in a temporary folder: a test writes the
 * bytes, has them read, then looks at the global settings and regional formats that result.
 * Reading has side effects: it converts Iva and Ips with the decimal separator in force, may then
 * change that separator for the next reading, and writes a missing row limit back to the file. The
 * fixture therefore resets the shared state before each test. ConvierteReal is tested apart, with
 * an explicit separator.
 */
#include "core/Configuracion.h"
#include "core/Cripta.h"
#include "platform/db/Errors.h"
#include "platform/sys/Formats.h"
#include "platform/sys/IniFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Tests derive their variants with QByteArray::replace, which changes nothing when the searched
// text is absent. Keep the values and the \r\n endings here in step with the strings they search
// for.
const QByteArray kBase = "[Aplicacion]\r\n"
                         "Titulo=Tramonta\r\n"
                         "Version=5.2\r\n"
                         "VersionBD=5.1\r\n"
                         "\r\n"
                         "[Configuracion]\r\n"
                         "CD=7\r\n"
                         "Iva=21,5\r\n"
                         "Ips=6\r\n"
                         "Compra=6230000\r\n"
                         "GPolN=1,25\r\n"
                         "GRecN=0,5\r\n"
                         "GSinN=3\r\n"
                         "\r\n"
                         "[Personalizacion]\r\n"
                         "Nombre=Correduría Peña\r\n"
                         "Dgs=J-1234\r\n";

struct ConfiguracionTest : ::testing::Test
{
    QTemporaryDir dir;
    void SetUp() override
    {
        // Formats are shared by the whole process. RegionalSectionSetsTheFormats leaves a point as
        // decimal separator, and with it Iva=21,5 would be refused in whichever test came next.
        sys::formats() = sys::RegionalFormats{};
        EstableceParametrosCripta({});
        DirDatos = dir.path();
    }
    void put(const QByteArray &utf8)
    {
        QFile f(ArchivoConfiguracion());
        // A failed ASSERT leaves put but not the test that called it. The file is closed when f
        // goes out of scope, so its content is on disk before LeeConfiguracion runs.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(utf8);
    }
    QByteArray get() const
    {
        QFile f(ArchivoConfiguracion());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(ConfiguracionTest, ReadsTheSettings)
{
    put(kBase);
    LeeConfiguracion();
    EXPECT_EQ(TituloAplicacion, "Tramonta");
    EXPECT_EQ(VersionAplicacion, "5.2");
    EXPECT_EQ(VersionBD, "5.1");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\(\\d+\\.\\d+\\.\\d+\\.\\d+\\)$"))
                    .match(TextoVersionPrograma)
                    .hasMatch())
        << TextoVersionPrograma.toStdString();
    EXPECT_EQ(CodigoMediador, 7);
    // DebugLog, like CuentaVenta and Via below, is absent from kBase. Such settings read as 0 or
    // empty text, whereas a missing rate stops the reading.
    EXPECT_EQ(DebugLog, 0);
    EXPECT_FLOAT_EQ(Iva, 21.5f);
    EXPECT_FLOAT_EQ(Ips, 6.0f);
    EXPECT_EQ(CuentaCompra, "6230000");
    EXPECT_EQ(CuentaVenta, "");
    EXPECT_DOUBLE_EQ(GPolN, 1.25);
    EXPECT_DOUBLE_EQ(GRecN, 0.5);
    EXPECT_DOUBLE_EQ(GSinN, 3.0);
    EXPECT_EQ(NombreTitular, QStringLiteral("Correduría Peña"));
    EXPECT_EQ(DatosMembrete.Dgs, "J-1234");
    EXPECT_EQ(DatosMembrete.Via, "");
}

TEST_F(ConfiguracionTest, MissingRowLimitIsWrittenOnce)
{
    put(kBase);
    LeeConfiguracion();
    EXPECT_EQ(NumeroRegistroMax, 1000);
    // Comparing the whole file shows that the new key goes at the end of its own section, before
    // the blank line, and that no other byte changes, accents and line endings included.
    EXPECT_EQ(get(),
              QByteArray(kBase).replace("GSinN=3\r\n", "GSinN=3\r\nNumeroRegistroMax=1000\r\n"));
    const QByteArray after = get();
    LeeConfiguracion();
    // The second reading finds the 1000 written by the first and has nothing to add.
    EXPECT_EQ(get(), after);

    put(QByteArray(kBase).replace("CD=7", "CD=7\r\nNumeroRegistroMax=250"));
    LeeConfiguracion();
    EXPECT_EQ(NumeroRegistroMax, 250);
}

TEST_F(ConfiguracionTest, NoRegionalSectionKeepsFormatsButTheDecimalComma)
{
    sys::RegionalFormats system;
    system.decimalSeparator = '.';
    system.thousandSeparator = ' ';
    system.currencySymbol = "$";
    system.currencyFormat = 0;
    system.currencyDecimals = 3;
    system.shortDateFormat = "yyyy-mm-dd";
    system.shortTimeFormat = "hh:nn:ss";
    sys::formats() = system;
    // The first reading converts Iva and Ips with the separator in force.
    put(QByteArray(kBase).replace("Iva=21,5", "Iva=21.5"));
    LeeConfiguracion();
    EXPECT_FLOAT_EQ(Iva, 21.5f);
    // Being a reference, f shows the formats as LeeConfiguracion left them, to be compared with
    // the copy kept in system.
    const sys::RegionalFormats &f = sys::formats();
    EXPECT_EQ(f.decimalSeparator, ',');
    EXPECT_EQ(SeparadorDecimalConfigurado, ',');
    EXPECT_EQ(f.thousandSeparator, system.thousandSeparator);
    EXPECT_EQ(f.currencySymbol, system.currencySymbol);
    EXPECT_EQ(f.currencyFormat, system.currencyFormat);
    EXPECT_EQ(f.currencyDecimals, system.currencyDecimals);
    EXPECT_EQ(f.shortDateFormat, system.shortDateFormat);
    EXPECT_EQ(f.shortTimeFormat, system.shortTimeFormat);
}

TEST_F(ConfiguracionTest, RegionalSectionSetsTheFormats)
{
    put(kBase + "\r\n[Regional]\r\nMonedaSimbolo=Pts\r\nMonedaPosicionSimbolo=1\r\n"
                "MonedaSeparadorDecimal=.x\r\nMonedaDigitosDecimales=0\r\n"
                "MonedaSeparadorMiles=\r\nFechaCortaFormato=d/m/yy\r\n"
                "HoraCortaFormato=hh:nn:ss\r\n");
    // Iva=21,5 passes here because the comma is still in force while it is converted. The point
    // from the Regional section takes effect afterwards.
    LeeConfiguracion();
    const sys::RegionalFormats &f = sys::formats();
    EXPECT_EQ(f.currencySymbol, "Pts");
    EXPECT_EQ(f.currencyFormat, 1);
    // Of the configured text .x only the first character counts.
    EXPECT_EQ(f.decimalSeparator, '.');
    EXPECT_EQ(SeparadorDecimalConfigurado, '.');
    EXPECT_EQ(f.currencyDecimals, 0);
    EXPECT_EQ(f.thousandSeparator, '.'); // empty keeps the one in force
    EXPECT_EQ(f.shortDateFormat, "d/m/yy");
    EXPECT_EQ(f.shortTimeFormat, "hh:nn:ss");
    // The next reading converts Iva with the configured separator: 21,5 is refused.
    EXPECT_THROW(LeeConfiguracion(), db::Error);
}

TEST_F(ConfiguracionTest, MailSettings)
{
    put(kBase);
    LeeConfiguracion();
    // Without a Correo section the port and the colour have defaults of their own, and the
    // password is empty.
    EXPECT_EQ(ConfigCorreo.SmtpPuerto, 25);
    EXPECT_EQ(ConfigCorreo.ColorHex, "1874cd");
    EXPECT_EQ(ConfigCorreo.Contrasena, "");

    {
        sys::IniFile ini(ArchivoConfiguracion());
        EscribeValorCodificado(ini, "Correo", "Direccion", "correduria@ejemplo.es");
        EscribeValorCodificado(ini, "Correo", "Smtp", "smtp.ejemplo.es");
        EscribeValorCodificado(ini, "Correo", "Usuario", "correduria");
        EscribeValorCodificado(ini, "Correo", "Contrasena", "S3creta!ñ");
        ini.writeInteger("Correo", "SmtpPuerto", 587);
        ini.writeInteger("Correo", "Empresa", 1);
    }
    const QByteArray file = get();
    // Looks for readable remains in the raw bytes. The holder's name in kBase does not match
    // correduria, since it has a capital letter and an accent.
    for (const char *plain : {"correduria", "smtp.ejemplo", "S3creta"})
        EXPECT_FALSE(file.contains(plain)) << plain;
    LeeConfiguracion();
    EXPECT_EQ(ConfigCorreo.Direccion, "correduria@ejemplo.es");
    EXPECT_EQ(ConfigCorreo.Smtp, "smtp.ejemplo.es");
    EXPECT_EQ(ConfigCorreo.Usuario, "correduria");
    EXPECT_EQ(ConfigCorreo.Contrasena, QStringLiteral("S3creta!ñ"));
    EXPECT_EQ(ConfigCorreo.SmtpPuerto, 587);
    EXPECT_EQ(ConfigCorreo.Empresa, 1);
}

TEST_F(ConfiguracionTest, NumbersThatAreNotNumbersStopTheReading)
{
    struct Case
    {
        const char *from, *to;
    } cases[] = {
        {"Iva=21,5\r\n", ""},     {"Iva=21,5", "Iva="},     {"Iva=21,5", "Iva=abc"},
        {"Iva=21,5", "Iva=21.5"}, {"Ips=6", "Ips=6,0,0"},   {"GPolN=1,25", "GPolN=1.000,25"},
        {"GRecN=0,5\r\n", ""},    {"GSinN=3", "GSinN=3 €"}, {"GSinN=3", "GSinN=inf"},
    };
    for (const auto &c : cases) {
        put(QByteArray(kBase).replace(c.from, c.to));
        try {
            LeeConfiguracion();
            ADD_FAILURE() << c.from << " -> " << c.to;
        } catch (const db::Error &e) {
            // The text is checked too, so that a db::Error raised for some other reason does not
            // count as a pass.
            EXPECT_TRUE(e.message().contains(QStringLiteral("no es un valor numérico válido")));
        }
    }
}

// Blanks around the number, a sign and an exponent are accepted, and either side of the separator
// may be empty: ",5" gives 0.5 and "+3," gives 3.
TEST(ConvierteReal, UsesTheGivenSeparator)
{
    struct Case
    {
        const char *text;
        char sep;
        double value;
    } cases[] = {
        {"21,5", ',', 21.5}, {" 21,5 ", ',', 21.5}, {"-0,25", ',', -0.25}, {"7", ',', 7},
        {",5", ',', 0.5},    {"21.5", '.', 21.5},   {"1E2", ',', 100},     {"+3,", ',', 3},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(ConvierteReal(c.text, QLatin1Char(c.sep)), c.value) << c.text;
    // 1e999 is well formed but exceeds the range of a double, so it is refused instead of becoming
    // infinity.
    for (const char *bad : {"", " ", "21.5", "1.000,5", "2,5,", "x", "nan", "1e999"})
        EXPECT_THROW(ConvierteReal(bad, QLatin1Char(',')), db::Error) << bad;
    EXPECT_THROW(ConvierteReal("21,5", QLatin1Char('.')), db::Error);
}
