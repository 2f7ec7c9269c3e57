// The record checks of a check pass: which broker's policy a file's receipt belongs to (the
// same number once leading zeros are set aside, whatever the office wrote before it,
// certificates, within the insurer), duplicates, the test at the write, and the incidents
// with their precedence and texts.

#include "import/CadenixComprobarRegistro.h"
#include "core/DApp.h"
#include "import/CadenixTablas.h"
#include "support/AppTest.h"
#include "support/DatosRecibos.h"
#include "support/QtPrint.h"

#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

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
        p3332 = pol("333/2");
        p333 = pol("333");
        app().Base().exec("UPDATE Poliza SET Certificado = '2' WHERE Codigo = :c", {{":c", p333}});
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

    // PostgreSQL: the statement prepared as "comprueba", as the program prepares it once;
    // gives the EXECUTE with its values.
    QString prepara(QString sql, db::Params params)
    {
        // The names become $1, $2... longest first.
        std::sort(params.begin(), params.end(),
                  [](const auto &a, const auto &c) { return a.first.size() > c.first.size(); });
        QStringList valores;
        for (const auto &[nombre, valor] : params) {
            const QString n = nombre.startsWith(':') ? nombre : QLatin1Char(':') + nombre;
            valores << QLatin1Char('\'') + valor.toString() + QLatin1Char('\'');
            sql.replace(n, QStringLiteral("$%1").arg(valores.size()));
        }
        app().Base().exec("PREPARE comprueba AS " + sql);
        return "EXECUTE comprueba(" + valores.join(',') + ')';
    }

    int p123 = 0, pAnulada = 0, p777 = 0, p888 = 0, p3332 = 0, p333 = 0, p456 = 0, p5123 = 0,
        pOtra = 0, pPct = 0;
};

TEST_P(CadenixComprobarRegistroTest, ReceiptsFindTheirPolicyByItsNumber)
{
    const QString cia = QString::number(kCia);
    struct Caso
    {
        const char *poliza, *certificado, *recibo;
        int esperado;        // 0: not importable
        const char *mensaje; // "" for no incident
    };
    const Caso casos[] = {
        // Leading zeros dropped; 5123 is another number.
        {"000123", "", "77", p123, ""},
        {"0456", "", "78", p456, ""},
        // Another insurer's policy is not found.
        {"999", "", "79", 0, "Póliza nº 999 compañía nº 12 no encontrada."},
        // Certificates: the policy's certificate, or number/certificate.
        {"777", "4", "80", p777, ""},
        {"777", "5", "81", 0, "Póliza nº 777 colectivo nº 5 compañía nº 12 no encontrada."},
        {"00888", "9", "82", p888, ""},
        // Both: the older.
        {"333", "2", "86", p3332, ""},
        // A number of only zeros names no policy; wildcards are plain characters.
        {"0000", "", "83", 0, "Póliza nº 0000 compañía nº 12 no encontrada."},
        {"1_3", "", "84", 0, "Póliza nº 1_3 compañía nº 12 no encontrada."},
        {"012%3", "", "85", pPct, ""},
        {"2%3", "", "87", 0, "Póliza nº 2%3 compañía nº 12 no encontrada."},
        // A receipt number of only zeros is compared whole.
        {"123", "", "000", p123, ""},
    };
    // Each case alone, then with every case's numbers looked up ahead as a page of the pass.
    std::vector<TCadenixComprobarRegistro::Siguiente> todos;
    for (const Caso &c : casos)
        todos.push_back({QString::fromUtf8(c.poliza), QString::fromUtf8(c.certificado),
                         QString::fromUtf8(c.recibo)});
    db::Database &b = app().Base();
    for (const bool anticipados : {false, true})
        for (const Caso &c : casos) {
            SCOPED_TRACE(std::string(c.poliza) + (anticipados ? " anticipated" : ""));
            RecreaInformeCadenix(app().DBTemp());
            TCadenixComprobarRegistro k(b, app().DBTemp());
            if (anticipados)
                k.Anticipa(todos, cia);
            int sentencias = 0;
            b.setTrace([&](const QString &, const db::Params &) { ++sentencias; });
            EXPECT_EQ(k.BuscarPolizaRecibo({"A=1", "B=2"}, QString::fromUtf8(c.poliza),
                                           QString::fromUtf8(c.certificado),
                                           QString::fromUtf8(c.recibo), cia),
                      c.esperado);
            b.setTrace({});
            // On PostgreSQL what was looked up ahead is answered from what was read.
            if (anticipados && b.dialect() == db::Dialect::PostgreSQL)
                EXPECT_EQ(sentencias, 0);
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
    // Cancelled and 001042 is the stored 1042: one incident, the duplicate's.
    EXPECT_EQ(k.BuscarPolizaRecibo({}, "555", {}, "001042", "12"), 0);
    // Of another insurer the same number is no duplicate.
    EXPECT_EQ(k.BuscarPolizaRecibo({}, "999", {}, "001042", "13"), pOtra);
    const auto inc = incidencias();
    ASSERT_EQ(inc.size(), 2u);
    EXPECT_EQ(inc[0].mensaje, QStringLiteral("Póliza nº 555 en compañía nº 12 está Anulada."));
    EXPECT_EQ(inc[0].detalle, QStringLiteral("El recibo será importado. Esto es sólo un aviso."));
    EXPECT_EQ(inc[0].referencia, "7");
    EXPECT_EQ(inc[1].mensaje,
              QStringLiteral("Recibo nº 001042 ya existe en compañía nº 12 y no será importado. "
                             "Puede eliminar el recibo que ya existe o ignorar este error y el "
                             "recibo no será importado para evitar una duplicidad."));
    EXPECT_EQ(inc[1].detalle, "");
    EXPECT_EQ(inc[1].referencia, "001042");
    EXPECT_EQ(k.Incidencias(), 2);
}

// Numbers are compared as stored: case and spaces count, and a number as long as the
// column (or longer) is a stored one only when it is the whole stored number's end.
TEST_P(CadenixComprobarRegistroTest, NumbersAreComparedAsStored)
{
    test::DatosRecibos d;
    const int ramo = d.producto({.compania = kCia});
    const int largo =
        d.poliza({.poliza = "123456789012345678", .compania = kCia, .ramo = ramo, .sit = "V"});
    const int espacio = d.poliza({.poliza = "Z 91 ", .compania = kCia, .ramo = ramo, .sit = "V"});
    d.recibo({.poliza = largo});
    d.recibo({.poliza = largo});
    d.recibo({.poliza = largo});
    const db::ResultSet recibos = app().Base().select("SELECT Codigo FROM Recibo ORDER BY Codigo");
    ASSERT_EQ(recibos.rows.size(), 4);
    auto reccia = [&](int i, const QVariant &v) {
        app().Base().exec("UPDATE Recibo SET RecCia = :r WHERE Codigo = :c",
                          {{":r", v}, {":c", recibos.rows[i].value(0)}});
    };
    reccia(1, QStringLiteral("rc-Ab"));
    reccia(2, QStringLiteral("900000000000000077"));
    reccia(3, QVariant(QMetaType(QMetaType::QString)));

    const QString cia = QString::number(kCia);
    struct Caso
    {
        const char *poliza;
        int esperada;
    };
    const Caso polizas[] = {
        {"x-555", 0}, // case counts
        {"X-555", pAnulada},
        {"23456789012345678", 0}, // a 1 before it
        {"123456789012345678", largo},
        {"0123456789012345678", largo}, // leading zeros dropped
        {"9123456789012345678", 0},     // longer than the stored number
        {"Z 91 ", espacio},
        {" 91 ", espacio},
        {"91 ", espacio},
        {"Z 91", 0}, // the stored number ends with a space
    };
    for (const Caso &c : polizas) {
        SCOPED_TRACE(c.poliza);
        TCadenixComprobarRegistro k(app().Base(), app().DBTemp());
        EXPECT_EQ(k.BuscarPolizaRecibo({}, QString::fromUtf8(c.poliza), {}, "5", cia), c.esperada);
        EXPECT_EQ(k.ComprobarPolizaDuplicada({}, QString::fromUtf8(c.poliza), cia),
                  c.esperada == 0);
    }

    struct Recibo
    {
        const char *numero;
        bool existe;
    };
    const Recibo recibosCaso[] = {
        {"Ab", true},
        {"AB", false},
        {"c-Ab", true},
        {"0042", false},
        {"001042", true},
        {"21042", false},
        {"077", false},
        {"00900000000000000077", true},
        {"1900000000000000077", false}, // longer than the stored number
        {"", false},                    // none: no receipt
        {"000", false},                 // only zeros: no receipt
    };
    for (const Recibo &r : recibosCaso) {
        SCOPED_TRACE(r.numero);
        TCadenixComprobarRegistro k(app().Base(), app().DBTemp());
        EXPECT_EQ(k.BuscarPolizaRecibo({}, "123", {}, QString::fromUtf8(r.numero), cia),
                  r.existe ? 0 : p123);
    }
    // A receipt number of only zeros is no number, even where one is stored so.
    reccia(1, QStringLiteral("000"));
    TCadenixComprobarRegistro k(app().Base(), app().DBTemp());
    EXPECT_EQ(k.BuscarPolizaRecibo({}, "123", {}, "000", cia), p123);
    EXPECT_FALSE(ReciboGrabadoCadenix(app().Base(), kCia, "000"));
}

// A stored number is the file's number when, leading zeros set aside, they are the same
// number, whatever the office wrote before it: through the policy check, the receipt's policy
// look-up, the receipt's "already there" test and the tests at the write.
TEST_P(CadenixComprobarRegistroTest, AStoredNumberIsTheFilesNumberOnlyWhenItIsTheSameNumber)
{
    constexpr int cia = 30;
    db::Database &b = app().Base();
    test::DatosRecibos d;
    const int pol = d.poliza(
        {.poliza = "Q-9", .compania = kCia, .ramo = d.producto({.compania = kCia}), .sit = "V"});
    const int rec = d.recibo({.poliza = pol});
    b.exec("UPDATE Poliza SET Compania = :c WHERE Codigo = :p", {{":c", cia}, {":p", pol}});
    b.exec("UPDATE Recibo SET Compania = :c WHERE Codigo = :r", {{":c", cia}, {":r", rec}});
    auto guarda = [&](const char *poliza, const char *certificado, const char *recibo) {
        b.exec("UPDATE Poliza SET Poliza = :n, Certificado = :k WHERE Codigo = :p",
               {{":n", QString::fromUtf8(poliza)},
                {":k", QString::fromUtf8(certificado)},
                {":p", pol}});
        b.exec("UPDATE Recibo SET RecCia = :n WHERE Codigo = :r",
               {{":n", QString::fromUtf8(recibo)}, {":r", rec}});
    };
    const QString compania = QString::number(cia);

    struct Caso
    {
        const char *guardado, *fichero;
        bool mismo;
    };
    const Caso casos[] = {
        {"PC-700111", "000000700111", true},
        {"700111", "000000700111", true},
        {"0000700111", "000000700111", true},
        {"AT-0700111", "000000700111", true},
        {"X-00125", "125", true},
        {"R-125", "125", true},
        {"1880001", "880001", false},
        {"PC-700111", "1", false},
        {"R-125", "5", false},
        {"10125", "0125", false},
        {"1000", "000", false},
        {"0", "0", false},
    };
    for (const bool anticipados : {false, true})
        for (const Caso &c : casos) {
            SCOPED_TRACE(std::string(c.guardado) + " / " + c.fichero +
                         (anticipados ? " anticipated" : ""));
            const QString fichero = QString::fromUtf8(c.fichero);
            TCadenixComprobarRegistro k(b, app().DBTemp());
            // As a policy's number.
            guarda(c.guardado, "", "none");
            if (anticipados)
                k.Anticipa({{fichero, {}, QStringLiteral("77777")}}, compania);
            EXPECT_EQ(k.ComprobarPolizaDuplicada({}, fichero, compania), !c.mismo);
            EXPECT_EQ(k.BuscarPolizaRecibo({}, fichero, {}, "77777", compania), c.mismo ? pol : 0);
            EXPECT_EQ(PolizaGrabadaCadenix(b, cia, fichero), c.mismo);
            // As a receipt's.
            guarda("Q-9", "", c.guardado);
            if (anticipados)
                k.Anticipa({{QStringLiteral("9"), {}, fichero}}, compania);
            EXPECT_EQ(k.BuscarPolizaRecibo({}, "9", {}, fichero, compania), c.mismo ? 0 : pol);
            EXPECT_EQ(ReciboGrabadoCadenix(b, cia, fichero), c.mismo);
        }

    // The certificate: the policy's own, or written after the number and a slash.
    struct Certificado
    {
        const char *guardado, *suyo, *fichero, *certificado;
        bool mismo;
    };
    const Certificado certificados[] = {
        {"PC-700111", "3", "000000700111", "3", true},
        {"PC-700111", "3", "000000700111", "4", false},
        {"PC-700111", "3", "000000700111", "", true},
        {"1700111", "3", "700111", "3", false},
        {"PC-700111/3", "", "0700111", "3", true},
        {"AT-0700111/3", "", "000700111", "3", true},
        {"1700111/3", "", "700111", "3", false},
        {"PC-700111/3", "", "1", "3", false},
    };
    for (const bool anticipados : {false, true})
        for (const Certificado &c : certificados) {
            SCOPED_TRACE(std::string(c.guardado) + " " + c.suyo + " / " + c.fichero + " " +
                         c.certificado + (anticipados ? " anticipated" : ""));
            guarda(c.guardado, c.suyo, "none");
            TCadenixComprobarRegistro k(b, app().DBTemp());
            const QString fichero = QString::fromUtf8(c.fichero);
            const QString certificado = QString::fromUtf8(c.certificado);
            if (anticipados)
                k.Anticipa({{fichero, certificado, QStringLiteral("77777")}}, compania);
            EXPECT_EQ(k.BuscarPolizaRecibo({}, fichero, certificado, "77777", compania),
                      c.mismo ? pol : 0);
            if (*c.suyo == 0 && *c.certificado != 0)
                EXPECT_EQ(PolizaGrabadaCadenix(b, cia, fichero + QLatin1Char('/') + certificado),
                          c.mismo);
        }
}

// Every number is looked up through the index on the end of the insurer's numbers, read by
// its range (the checks and the tests at the write read no more than the numbers ending so,
// whatever the broker's data), over an insurer large enough for the planner to choose.
TEST_P(CadenixComprobarRegistroTest, LooksEachNumberUpByTheRangeOfTheIndexOnItsEnd)
{
    db::Database &b = app().Base();
    const bool pg = b.dialect() == db::Dialect::PostgreSQL;
    const QString serie = pg ? QStringLiteral("generate_series(1, 20000) s(i)")
                             : QStringLiteral("(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                                              "SELECT i + 1 FROM n WHERE i < 20000) SELECT i "
                                              "FROM n) s");
    b.exec("INSERT INTO Poliza (Codigo, Poliza, Compania, Sit) SELECT 1000 + i, 'G' || "
           "CAST(i AS TEXT), :c, 'V' FROM " +
               serie,
           {{":c", kCia}});
    b.exec("INSERT INTO Recibo (Codigo, RecCia, Compania) SELECT 1000 + i, 'R' || CAST(i AS "
           "TEXT), :c FROM " +
               serie,
           {{":c", kCia}});
    b.exec(pg ? "ANALYZE Poliza" : "ANALYZE");
    if (pg)
        b.exec("ANALYZE Recibo");

    std::vector<std::pair<QString, db::Params>> sentencias;
    b.setTrace([&](const QString &sql, const db::Params &p) {
        if (sql.contains("FROM Poliza") || sql.contains("FROM Recibo"))
            sentencias.push_back({sql, p});
    });
    {
        TCadenixComprobarRegistro k(b, app().DBTemp());
        k.BuscarPolizaRecibo({}, "000123", {}, "42", "12");
        k.BuscarPolizaRecibo({}, "777", "4", "1234567890123456789012", "12");
        k.ComprobarPolizaDuplicada({}, "456", "12");
        db::Transaction t(b);
        PolizaGrabadaCadenix(b, kCia, "0123");
        ReciboGrabadoCadenix(b, kCia, "001042");
        t.commit();
        if (pg)
            k.Anticipa({{"123", {}, "42"}, {"777", "4", "43"}}, "12");
    }
    b.setTrace({});
    // The plans the statements run with: SQLite's with the values bound, PostgreSQL's generic
    // plan (the one it keeps for a statement prepared once).
    if (pg)
        b.exec("SET plan_cache_mode = force_generic_plan");
    int polizas = 0, recibos = 0;
    for (auto [sql, params] : sentencias) {
        QStringList lineas;
        if (pg) {
            const QString ejecuta = prepara(sql, params);
            for (const auto &f : b.select("EXPLAIN " + ejecuta).rows)
                lineas << f.value(0).toString().trimmed();
            b.exec("DEALLOCATE comprueba");
        } else {
            for (const auto &f : b.select("EXPLAIN QUERY PLAN " + sql, params).rows)
                lineas << f.value(3).toString();
        }
        SCOPED_TRACE(sql.toStdString() + "\n" + lineas.join('\n').toStdString());
        const bool recibo = sql.contains("FROM Recibo");
        ++(recibo ? recibos : polizas);
        const QString indice = recibo ? "recibo_recciafin" : "poliza_polizafin";
        // Each table read is a search of the index by a range of the end.
        int lecturas = 0, rangos = 0;
        for (const QString &l : lineas) {
            if (pg) {
                const bool lee = l.contains(" on poliza") || l.contains(" on recibo") ||
                                 l.contains("Bitmap Index Scan");
                if (lee && l.contains("Scan") && !l.contains("Bitmap Heap Scan")) {
                    ++lecturas;
                    EXPECT_TRUE(l.contains(indice, Qt::CaseInsensitive)) << l.toStdString();
                }
                if (l.startsWith("Index Cond:") && l.contains("reverse(") && l.contains(">=") &&
                    l.contains(" < "))
                    ++rangos;
            } else if (l.startsWith("SEARCH Poliza") || l.startsWith("SCAN Poliza") ||
                       l.startsWith("SEARCH Recibo") || l.startsWith("SCAN Recibo")) {
                ++lecturas;
                if (l.contains(indice + " (Compania=? AND <expr>>? AND <expr><?)",
                               Qt::CaseInsensitive))
                    ++rangos;
            }
        }
        EXPECT_GT(lecturas, 0);
        EXPECT_EQ(rangos, lecturas);
    }
    if (pg)
        b.exec("RESET plan_cache_mode");
    // Every route (PostgreSQL reads a range again whole when it holds two numbers or more).
    EXPECT_GE(polizas, pg ? 6 : 5);
    EXPECT_GE(recibos, pg ? 4 : 3);
}

// PostgreSQL plans a statement prepared once again for each record unless the plan it makes
// without the values is as cheap as those made for them. Over a large insurer every check
// must keep that plan (PostgreSQL's own choice after its first five runs), and it must read
// through the index on the end of the numbers.
TEST_P(CadenixComprobarRegistroTest, PostgreSQLKeepsOnePlanForEveryRecord)
{
    db::Database &b = app().Base();
    if (b.dialect() != db::Dialect::PostgreSQL)
        GTEST_SKIP() << "SQLite plans each statement once, with its values bound.";
    b.exec("INSERT INTO Poliza (Codigo, Poliza, Compania, Sit) SELECT 1000 + i, 'G' || "
           "lpad(i::text, 8, '0'), :c, 'V' FROM generate_series(1, 20000) i",
           {{":c", kCia}});
    // A collective: one number, a certificate for each insured.
    b.exec("INSERT INTO Poliza (Codigo, Poliza, Certificado, Compania, Sit) SELECT 30000 + i, "
           "'COL77', i::text, :c, 'V' FROM generate_series(1, 300) i",
           {{":c", kCia}});
    b.exec("ANALYZE Poliza");
    std::vector<std::pair<QString, db::Params>> sentencias;
    b.setTrace([&](const QString &sql, const db::Params &p) {
        if (sql.contains("FROM Poliza"))
            sentencias.push_back({sql, p});
    });
    {
        TCadenixComprobarRegistro k(b, app().DBTemp());
        EXPECT_EQ(k.BuscarPolizaRecibo({}, "00012345", {}, "77", "12"), 1000 + 12345);
        EXPECT_EQ(k.BuscarPolizaRecibo({}, "777", "4", "43", "12"), p777);
        EXPECT_EQ(k.BuscarPolizaRecibo({}, "COL77", "150", "44", "12"), 30150);
        EXPECT_TRUE(k.ComprobarPolizaDuplicada({}, "H00012345", "12"));
    }
    b.setTrace({});
    ASSERT_EQ(sentencias.size(), 6u); // with a certificate, two look-ups
    for (const auto &[sql, params] : sentencias) {
        const QString ejecuta = prepara(sql, params);
        for (int i = 0; i < 5; ++i)
            b.select(ejecuta);
        QString plan;
        for (const auto &f : b.select("EXPLAIN " + ejecuta).rows)
            plan += f.value(0).toString() + QLatin1Char('\n');
        b.exec("DEALLOCATE comprueba");
        SCOPED_TRACE(sql.toStdString() + "\n" + plan.toStdString());
        EXPECT_TRUE(plan.contains("poliza_polizafin", Qt::CaseInsensitive));
        EXPECT_TRUE(plan.contains("$2")) << "planned again for the values";
    }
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

// Two workstations importing the same file at once: each record's unit tests whether its
// number is already there and writes it; the later one waits for the other's write of the
// same number and finds it, so that each number is stored once.
TEST_P(CadenixComprobarRegistroTest, TwoWorkstationsImportingAtOnceStoreEachNumberOnce)
{
    constexpr int kNumeros = 20;
    std::mutex registro; // opening and closing touch the process's list of connections
    std::atomic<int> listos{0};
    QString errores[2];
    auto puesto = [&](int n) {
        std::unique_ptr<db::Database> d;
        try {
            {
                std::lock_guard<std::mutex> l(registro);
                d = std::make_unique<db::Database>(QStringLiteral("DBPUESTO%1").arg(n));
                d->open(m_env->location());
            }
            ++listos;
            while (listos < 2)
                QThread::yieldCurrentThread();
            for (int i = 1; i <= kNumeros; ++i) {
                const int codigo = 5000 + 2 * i + n;
                db::Transaction t(*d);
                // The file's number with its leading zeros; the office's with a prefix.
                const QString fichero = QStringLiteral("%1").arg(700 + i, 9, 10, QLatin1Char('0'));
                const QString nuestro = QStringLiteral("IM-%1").arg(700 + i);
                if (!ReciboGrabadoCadenix(*d, kCia, fichero)) {
                    QThread::usleep(300); // the other one tests meanwhile
                    d->exec("INSERT INTO Recibo (Codigo, Compania, RecCia) VALUES (:c, :k, :r)",
                            {{":c", codigo}, {":k", kCia}, {":r", nuestro}});
                }
                if (!PolizaGrabadaCadenix(*d, kCia, fichero)) {
                    QThread::usleep(300);
                    d->exec("INSERT INTO Poliza (Codigo, Poliza, Compania, Sit) VALUES (:c, :p, "
                            ":k, 'V')",
                            {{":c", codigo}, {":p", nuestro}, {":k", kCia}});
                }
                t.commit();
            }
        } catch (const std::exception &e) {
            errores[n] = QString::fromUtf8(e.what());
            ++listos;
        }
        std::lock_guard<std::mutex> l(registro);
        d.reset();
    };
    std::thread primero(puesto, 0), segundo(puesto, 1);
    primero.join();
    segundo.join();
    EXPECT_TRUE(errores[0].isEmpty()) << errores[0].toStdString();
    EXPECT_TRUE(errores[1].isEmpty()) << errores[1].toStdString();
    for (const char *sql : {"SELECT COUNT(*), COUNT(DISTINCT RecCia) FROM Recibo WHERE RecCia "
                            "LIKE 'IM-%'",
                            "SELECT COUNT(*), COUNT(DISTINCT Poliza) FROM Poliza WHERE Poliza "
                            "LIKE 'IM-%'"}) {
        const db::ResultSet rs = app().Base().select(sql);
        EXPECT_EQ(rs.rows[0].value(0).toInt(), kNumeros) << sql;
        EXPECT_EQ(rs.rows[0].value(1).toInt(), kNumeros) << sql;
    }
}

TRAMONTA_APP_TEST_SUITE(CadenixComprobarRegistroTest);

} // namespace
