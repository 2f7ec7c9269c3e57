// The record checks of a check pass: which broker's policy a file's receipt belongs to (the
// stored number ends with the file's number without leading zeros, certificates, within the
// insurer), duplicates, and the incidents with their precedence and texts.

#include "import/CadenixComprobarRegistro.h"
#include "core/DApp.h"
#include "import/CadenixTablas.h"
#include "support/AppTest.h"
#include "support/DatosRecibos.h"
#include "support/QtPrint.h"

#include <gtest/gtest.h>

namespace {

constexpr int kCia = 12;
constexpr int kOtra = 13;

const QString kNoEncontrada = QStringLiteral(
    "El recibo no será importado. Puede añadir la póliza o comprobar que exista la misma "
    "verificando que el nº de póliza este introducido correctamente o ignorar este error y el "
    "recibo no será importado.");

class CadenixComprobarRegistroTest : public test::AppTest
{
protected:
    void SetUp() override
    {
        test::AppTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        RecreaInformeCadenix(app().DBTemp());
        test::DatosRecibos d;
        d.compania({.codigo = kCia});
        d.compania({.codigo = kOtra});
        const int ramo = d.producto({.compania = kCia});
        auto pol = [&](const char *numero, const char *sit = "V", int cia = kCia) {
            return d.poliza({.poliza = numero, .compania = cia, .ramo = ramo, .sit = sit});
        };
        p123 = pol("123");
        pAnulada = pol("X-555", "A");
        p777 = pol("777");
        app().Base().exec("UPDATE Poliza SET Certificado = '4' WHERE Codigo = :c", {{":c", p777}});
        p888 = pol("888/9");
        p456 = pol("A-0456");
        p5123 = pol("5123"); // ends like 123, added later
        pOtra = pol("999", "V", kOtra);
        pPct = pol("12%3");
        d.recibo({.poliza = p123});
        app().Base().exec("UPDATE Recibo SET RecCia = '1042'");
    }

    struct Incidencia
    {
        int tipo;
        QString referencia, mensaje, detalle, registro;
    };
    std::vector<Incidencia> incidencias()
    {
        std::vector<Incidencia> v;
        for (const auto &f : app()
                                 .DBTemp()
                                 .select("SELECT Tipo, Referencia, Mensaje, Detalle, Registro FROM "
                                         "tblCadenixInforme")
                                 .rows)
            v.push_back({f.value(0).toInt(), f.value(1).toString(), f.value(2).toString(),
                         f.value(3).toString(), f.value(4).toString()});
        return v;
    }

    int p123 = 0, pAnulada = 0, p777 = 0, p888 = 0, p456 = 0, p5123 = 0, pOtra = 0, pPct = 0;
};

TEST_P(CadenixComprobarRegistroTest, ReceiptsFindTheirPolicyByTheEndOfItsNumber)
{
    const QString cia = QString::number(kCia);
    struct Caso
    {
        const char *poliza, *certificado, *recibo;
        int esperado;        // 0: not importable
        const char *mensaje; // "" for no incident
    };
    const Caso casos[] = {
        // Leading zeros dropped; of two policies ending alike, the oldest.
        {"000123", "", "77", p123, ""},
        {"0456", "", "78", p456, ""},
        // Another insurer's policy is not found.
        {"999", "", "79", 0, "Póliza nº 999 compañía nº 12 no encontrada."},
        // Certificates: the policy's certificate, or number/certificate.
        {"777", "4", "80", p777, ""},
        {"777", "5", "81", 0, "Póliza nº 777 colectivo nº 5 compañía nº 12 no encontrada."},
        {"00888", "9", "82", p888, ""},
        // A number of only zeros names no policy; wildcards are plain characters.
        {"0000", "", "83", 0, "Póliza nº 0000 compañía nº 12 no encontrada."},
        {"1_3", "", "84", 0, "Póliza nº 1_3 compañía nº 12 no encontrada."},
        {"2%3", "", "85", pPct, ""}, // only "12%3" ends with "2%3"
        // A receipt number of only zeros is compared whole.
        {"123", "", "000", p123, ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.poliza);
        RecreaInformeCadenix(app().DBTemp());
        TCadenixComprobarRegistro k(app().Base(), app().DBTemp());
        EXPECT_EQ(k.BuscarPolizaRecibo({"A=1", "B=2"}, QString::fromUtf8(c.poliza),
                                       QString::fromUtf8(c.certificado),
                                       QString::fromUtf8(c.recibo), cia),
                  c.esperado);
        const auto inc = incidencias();
        if (*c.mensaje == 0) {
            EXPECT_TRUE(inc.empty());
            continue;
        }
        ASSERT_EQ(inc.size(), 1u);
        EXPECT_EQ(inc[0].tipo, 5);
        EXPECT_EQ(inc[0].referencia, QString::fromUtf8(c.recibo));
        EXPECT_EQ(inc[0].mensaje, QString::fromUtf8(c.mensaje));
        EXPECT_EQ(inc[0].detalle, kNoEncontrada);
        EXPECT_EQ(inc[0].registro, "A=1\r\nB=2");
    }
}

TEST_P(CadenixComprobarRegistroTest, DuplicateReceiptTakesThePlaceOfTheCancelledWarning)
{
    TCadenixComprobarRegistro k(app().Base(), app().DBTemp());
    // Cancelled: a warning, and the receipt is importable.
    EXPECT_EQ(k.BuscarPolizaRecibo({}, "555", {}, "7", "12"), pAnulada);
    // Cancelled and 0042 ends like the stored 1042: one incident, the duplicate's.
    EXPECT_EQ(k.BuscarPolizaRecibo({}, "555", {}, "0042", "12"), 0);
    // Of another insurer the same number is no duplicate.
    EXPECT_EQ(k.BuscarPolizaRecibo({}, "999", {}, "0042", "13"), pOtra);
    const auto inc = incidencias();
    ASSERT_EQ(inc.size(), 2u);
    EXPECT_EQ(inc[0].mensaje, QStringLiteral("Póliza nº 555 en compañía nº 12 está Anulada."));
    EXPECT_EQ(inc[0].detalle, QStringLiteral("El recibo será importado. Esto es sólo un aviso."));
    EXPECT_EQ(inc[0].referencia, "7");
    EXPECT_EQ(inc[1].mensaje,
              QStringLiteral("Recibo nº 0042 ya existe en compañía nº 12 y no será importado. "
                             "Puede eliminar el recibo que ya existe o ignorar este error y el "
                             "recibo no será importado para evitar una duplicidad."));
    EXPECT_EQ(inc[1].detalle, "");
    EXPECT_EQ(inc[1].referencia, "0042");
    EXPECT_EQ(k.Incidencias(), 2);
}

TEST_P(CadenixComprobarRegistroTest, DuplicatePoliciesAndLongTexts)
{
    TCadenixComprobarRegistro k(app().Base(), app().DBTemp());
    EXPECT_FALSE(k.ComprobarPolizaDuplicada({"Poliza=000123"}, "000123", "12"));
    EXPECT_TRUE(k.ComprobarPolizaDuplicada({}, "321", "12"));
    EXPECT_TRUE(k.ComprobarPolizaDuplicada({}, "000", "12"));
    k.AnotarIncidencia(5, QString(30, 'r'), QString(250, 'm'), QString(210, 'd'), {});
    const auto inc = incidencias();
    ASSERT_EQ(inc.size(), 2u);
    EXPECT_EQ(inc[0].tipo, 4);
    EXPECT_EQ(inc[0].referencia, "000123");
    EXPECT_EQ(inc[0].mensaje, QStringLiteral("Póliza nº 000123 compañía nº 12 ya existe."));
    EXPECT_EQ(inc[0].detalle,
              QStringLiteral("La póliza no será importada para evitar duplicidad."));
    EXPECT_EQ(inc[0].registro, "Poliza=000123");
    EXPECT_EQ(inc[1].referencia.size(), 20);
    EXPECT_EQ(inc[1].mensaje.size(), 200);
    EXPECT_EQ(inc[1].detalle.size(), 200);
}

TRAMONTA_APP_TEST_SUITE(CadenixComprobarRegistroTest);

} // namespace
