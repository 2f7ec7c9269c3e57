// Closing a year and its reversal: the regularisation, closing and opening entries against
// amounts worked out by hand, pesetas and the euro rounding line, the manual set's carry-over,
// the reversal, and a failure halfway leaving every set as it was.

#include "accounting/core/CierreEjercicio.h"
#include "accounting/core/DCnt.h"
#include "core/EjercicioCierre.h"
#include "support/ContabilidadFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>
#include <iostream>
#include <string>

namespace {

const char *kCierreHijoVar = "TRAMONTA_CIERRE_HIJO";

// The workstation that closes a year and is killed at a step (TRAMONTA_CIERRE_HIJO names
// it): it says when it got there and waits.
TEST(CierreHijo, DISABLED_CierraYEspera)
{
    if (qEnvironmentVariableIsEmpty(kCierreHijoVar))
        GTEST_SKIP();
    const bool pg = qEnvironmentVariable("TRAMONTA_CIERRE_DIALECTO") == QLatin1String("pg");
    const QString datos = qEnvironmentVariable("TRAMONTA_CIERRE_DATOS");
    db::Database seg(QStringLiteral("DBSEG"));
    seg.open(pg ? db::Location::postgres(qEnvironmentVariable("TRAMONTA_CIERRE_CONEXION"), datos)
                : db::Location::sqlite(datos));
    const QString punto = qEnvironmentVariable(kCierreHijoVar);
    TCierreEjercicio cierre(seg);
    cierre.AlPaso = [&](const QString &paso) {
        if (paso != punto)
            return;
        std::cout << "CIERRE EN " << punto.toStdString() << std::endl;
        std::string linea;
        while (std::getline(std::cin, linea)) {
        }
    };
    cierre.Cierra(qEnvironmentVariableIntValue("TRAMONTA_CIERRE_ANIO"));
}

class CierreEjercicioTest : public test::ContabilidadFixture
{
protected:
    // A sub-account of a set (created when missing).
    void Subcuenta(int anio, const QString &cuenta, bool manual = false)
    {
        db::Database &b = Set(anio, manual);
        if (b.scalar(QStringLiteral("SELECT Count(*) FROM Cuenta WHERE Cuenta = :c"),
                     {{QStringLiteral(":c"), cuenta}})
                .toInt() == 0)
            b.exec(QStringLiteral("INSERT INTO Cuenta (Cuenta, Titulo, Aux) VALUES (:c, :t, :a)"),
                   {{QStringLiteral(":c"), cuenta},
                    {QStringLiteral(":t"), QStringLiteral("Subcuenta ") + cuenta},
                    {QStringLiteral(":a"), true}});
    }
    // A balanced entry posted through the posting module, its accounts created first.
    void Apunta(const QDate &fecha, const std::vector<TApunte> &lineas, bool manual = false)
    {
        for (const TApunte &a : lineas)
            Subcuenta(fecha.year(), a.Cuenta, manual);
        ASSERT_FALSE(cnt().ActivaEjercicioFecha(manual, fecha));
        cnt().IniciaApuntes();
        cnt().EscribeAsientoNuevo({}, 0, fecha, QStringLiteral("Prueba"), lineas,
                                  QStringLiteral("N"));
        cnt().ConfirmaApuntes();
    }
    static TApunte D(const char *c, double v) { return {QLatin1String(c), "x", Euros(v), {}}; }
    static TApunte H(const char *c, double v) { return {QLatin1String(c), "x", {}, Euros(v)}; }

    // The lines of entry number n: "cuenta D 10.012" in line order, with the concept.
    QStringList Lineas(int anio, int numero, bool manual = false, int decimales = 2)
    {
        const db::ResultSet rs =
            Set(anio, manual)
                .select(QStringLiteral(
                            "SELECT l.Cuenta, l.D, l.H, l.Concepto FROM Asiento l INNER JOIN Asi a "
                            "ON a.Codigo = l.Asiento WHERE a.Asiento = :n ORDER BY l.Codigo"),
                        {{QStringLiteral(":n"), numero}});
        QStringList out;
        for (const auto &r : rs.rows) {
            const Money d = Money::fromDouble(r.value(1).toDouble());
            const Money h = Money::fromDouble(r.value(2).toDouble());
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(r.value(0).toString(), d.isZero() ? "H" : "D",
                            (d.isZero() ? h : d).toString(decimales), r.value(3).toString());
        }
        return out;
    }
    QVariant Empresa(int codigo, const char *campo)
    {
        return app().Base().scalar(
            QStringLiteral("SELECT %1 FROM Empresa WHERE Codigo = :c").arg(QLatin1String(campo)),
            {{QStringLiteral(":c"), codigo}});
    }
    db::Database &Set(int anio, bool manual)
    {
        if (!manual)
            return Libros(anio);
        auto &l = m_manuales[anio];
        if (!l) {
            l = std::make_unique<db::Database>(QStringLiteral("MANUAL%1").arg(anio));
            db::Location loc = UbicacionEjercicio(app().Base().location(), anio, true);
            loc.shared = false;
            l->open(loc);
        }
        return *l;
    }
    void TearDown() override
    {
        m_manuales.clear();
        ContabilidadFixture::TearDown();
    }
    // Everything of a set that a failed closing must leave alone.
    QStringList Foto(int anio)
    {
        QStringList f;
        for (const char *c : {"Sit", "AR", "AC", "AA"})
            f << Empresa(anio, c).toString();
        for (const auto &r : Libros(anio)
                                 .select(QStringLiteral("SELECT Cuenta, D12, H12, D1, H1 FROM "
                                                        "Cuenta ORDER BY Cuenta"))
                                 .rows)
            f << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(r.value(0).toString(), r.value(1).toString(), r.value(2).toString(),
                          r.value(3).toString(), r.value(4).toString());
        f << QString::number(Cabeceras(anio)) << QString::number(ContabilidadFixture::Lineas(anio));
        return f;
    }
    bool ExisteSet(int anio) { return Empresa(anio, "Codigo").isValid(); }
    // An expense, an income and a loan: a profit of 500.
    void AnioConBeneficio()
    {
        Apunta(Fecha(3, 10), {D("6000000001", 1000), H("5700000001", 1000)});
        Apunta(Fecha(6, 10), {D("5700000001", 1500), H("7000000001", 1500)});
        Apunta(Fecha(7, 10), {D("5700000001", 200), H("4000000001", 200)});
    }

    std::map<int, std::unique_ptr<db::Database>> m_manuales;
};

TEST_P(CierreEjercicioTest, ClosesRegularisesAndOpensTheNextYear)
{
    AnioConBeneficio();
    ASSERT_FALSE(ExisteSet(kAnio + 1));
    TCierreEjercicio(app().Base()).Cierra(kAnio);

    EXPECT_EQ(Lineas(kAnio, 5), (QStringList{"1290000000 H 500.00 Regularización",
                                             "6000000001 H 1000.00 Regularización",
                                             "7000000001 D 1500.00 Regularización"}));
    EXPECT_EQ(Lineas(kAnio, 6),
              (QStringList{"1290000000 D 500.00 Cierre", "4000000001 D 200.00 Cierre",
                           "5700000001 H 700.00 Cierre"}));
    EXPECT_EQ(Lineas(kAnio + 1, 1),
              (QStringList{"5700000001 D 700.00 Apertura", "1200000000 H 500.00 Apertura",
                           "4000000001 H 200.00 Apertura"}));
    EXPECT_EQ(Empresa(kAnio, "Sit").toString(), "C");
    EXPECT_EQ(Empresa(kAnio, "AR").toInt(), 5);
    EXPECT_EQ(Empresa(kAnio, "AC").toInt(), 6);
    EXPECT_EQ(Empresa(kAnio + 1, "AA").toInt(), 1);
    // The new year takes the closed year's chart.
    EXPECT_EQ(Empresa(kAnio + 1, "IDTipo").toInt(), Empresa(kAnio, "IDTipo").toInt());
    EXPECT_EQ(CampoCuenta("1200000000", "Titulo", kAnio + 1).toString(), "Beneficios año anterior");
    EXPECT_FALSE(ExisteCuenta("1290000000", kAnio + 1));
    EXPECT_EQ(Debe("5700000001", 1, kAnio + 1), Euros(700));
    ExpectTodosCuadran(kAnio);
    ExpectTodosCuadran(kAnio + 1);

    // The reversal takes exactly the two entries away and clears 129.
    TCierreEjercicio(app().Base()).Invierte(kAnio);
    EXPECT_TRUE(Lineas(kAnio, 5).isEmpty());
    EXPECT_TRUE(Lineas(kAnio, 6).isEmpty());
    EXPECT_EQ(Cabeceras(kAnio), 3);
    EXPECT_EQ(Empresa(kAnio, "Sit").toString(), "A");
    EXPECT_EQ(Empresa(kAnio, "AR").toInt(), 0);
    EXPECT_EQ(Empresa(kAnio, "AC").toInt(), 0);
    for (int m = 1; m <= 12; ++m) {
        EXPECT_TRUE(Debe("1290000000", m).isZero());
        EXPECT_TRUE(Haber("1290000000", m).isZero());
    }
    ExpectTodosCuadran(kAnio);

    // With a loss now, closing again replaces the opening entry (121 instead of 120).
    Apunta(Fecha(11, 2), {D("6000000002", 800), H("5700000001", 800)});
    TCierreEjercicio(app().Base()).Cierra(kAnio);
    EXPECT_EQ(Libros(kAnio + 1).scalar("SELECT Count(*) FROM Asi WHERE Asiento = 1").toInt(), 1);
    EXPECT_EQ(Lineas(kAnio + 1, 1),
              (QStringList{"1210000000 D 300.00 Apertura", "4000000001 H 200.00 Apertura",
                           "5700000001 H 100.00 Apertura"}));
    EXPECT_TRUE(Debe("1200000000", 1, kAnio + 1).isZero() &&
                Haber("1200000000", 1, kAnio + 1).isZero());
    ExpectTodosCuadran(kAnio + 1);
}

TEST_P(CierreEjercicioTest, PesetaYearsAndTheEuroRoundingLine)
{
    // 10.01 = 1666 pts, 6.00 = 998 pts, 4.01 = 667 pts: the closing goes through pesetas and
    // 1 pts is left for 129.
    struct Caso
    {
        int anio;
        QStringList apertura;
    };
    const Caso casos[] = {
        // 2002 opens in cents, the difference on the rounding account.
        {2001,
         {"5700000001 D 10.010 Apertura", "1200000000 H 0.010 Apertura",
          "4000000001 H 6.000 Apertura", "4000000002 H 4.010 Apertura",
          "6680000001 D 0.010 Apertura"}},
        // 2001 opens as it closed, to the thousandth.
        {2000,
         {"5700000001 D 10.012 Apertura", "1200000000 H 0.006 Apertura",
          "4000000001 H 5.998 Apertura", "4000000002 H 4.008 Apertura"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.anio);
        CreaEjercicio(c.anio);
        Apunta(QDate(c.anio, 5, 5),
               {D("5700000001", 10.01), H("4000000001", 6.00), H("4000000002", 4.01)});
        if (Empresa(CodigoEjercicio(c.anio + 1, false), "Sit").toString() == "C") {
            // A closed next year takes no new opening until its own closing is reversed.
            EXPECT_THROW(TCierreEjercicio(app().Base()).Cierra(c.anio), db::Error);
            EXPECT_EQ(Empresa(c.anio, "Sit").toString(), "A");
            EXPECT_TRUE(Lineas(c.anio + 1, 1, false, 3).isEmpty());
            TCierreEjercicio(app().Base()).Invierte(c.anio + 1);
        }
        TCierreEjercicio(app().Base()).Cierra(c.anio);
        EXPECT_EQ(Lineas(c.anio, 3, false, 3),
                  (QStringList{"1290000000 D 0.006 Cierre", "4000000001 D 5.998 Cierre",
                               "4000000002 D 4.008 Cierre", "5700000001 H 10.012 Cierre"}));
        EXPECT_EQ(Lineas(c.anio + 1, 1, false, 3), c.apertura);
    }
    EXPECT_EQ(CampoCuenta("6680000001", "Titulo", 2002).toString(), "Rendondeo Euro");
}

TEST_P(CierreEjercicioTest, ManualSetFirstCarryingDueDatesAndPredefinedEntries)
{
    ASSERT_TRUE(::CreaEjercicio(app().Base(), kAnio, TipoPlanPorDefecto(kAnio), true));
    Apunta(Fecha(4, 1), {D("6000000001", 50), H("5700000001", 50)}, true);
    db::Database &b = Set(kAnio, true);
    b.exec("INSERT INTO ConVto (Codigo, Fecha, Concepto, Importe, Conta) VALUES "
           "(1, '2025-12-01', 'Pagado', 10, 1), (2, '2025-12-02', 'Pendiente', 20, 0)");
    b.exec("INSERT INTO AsiPre (Titulo) VALUES ('Nómina')");
    const qint64 pre = b.lastInsertId();
    b.exec(QStringLiteral("INSERT INTO AsiPreD (AsiPre, Orden, Cta) VALUES (%1, 1, '640'), (%1, 2, "
                          "'572')")
               .arg(pre));
    AnioConBeneficio();

    TCierreEjercicio(app().Base()).Cierra(kAnio);
    EXPECT_EQ(Empresa(CodigoEjercicio(kAnio, true), "Sit").toString(), "C");
    EXPECT_EQ(Lineas(kAnio + 1, 1, true),
              (QStringList{"1210000000 D 50.00 Apertura", "5700000001 H 50.00 Apertura"}));
    db::Database &n = Set(kAnio + 1, true);
    EXPECT_EQ(n.scalar("SELECT Concepto FROM ConVto").toString(), "Pendiente");
    EXPECT_EQ(n.scalar("SELECT Count(*) FROM ConVto").toInt(), 1);
    EXPECT_EQ(n.scalar("SELECT Count(*) FROM AsiPreD d INNER JOIN AsiPre p ON p.Codigo = d.AsiPre "
                       "WHERE p.Titulo = 'Nómina'")
                  .toInt(),
              2);
    // The automatic set is closed as well, its due dates staying where they are.
    EXPECT_EQ(Lineas(kAnio + 1, 1).size(), 3);
    EXPECT_EQ(Libros(kAnio + 1).scalar("SELECT Count(*) FROM AsiPre").toInt(), 0);

    // Reversing reopens both sets.
    TCierreEjercicio(app().Base()).Invierte(kAnio);
    EXPECT_EQ(Empresa(CodigoEjercicio(kAnio, true), "Sit").toString(), "A");
    EXPECT_EQ(Empresa(kAnio, "Sit").toString(), "A");
    EXPECT_EQ(Set(kAnio, true).scalar("SELECT Count(*) FROM Asi").toInt(), 1);
}

TEST_P(CierreEjercicioTest, AFailureHalfwayLeavesEveryYearAsItWas)
{
    AnioConBeneficio();
    for (bool siguienteExiste : {false, true}) {
        SCOPED_TRACE(siguienteExiste);
        if (siguienteExiste)
            CreaEjercicio(kAnio + 1);
        const QStringList antes = Foto(kAnio);
        const QStringList antesN = siguienteExiste ? Foto(kAnio + 1) : QStringList();
        TCierreEjercicio cierre(app().Base());
        cierre.AlPaso = [](const QString &paso) {
            if (paso == QLatin1String("fin"))
                throw db::Error(QStringLiteral("Fallo de prueba."));
        };
        EXPECT_THROW(cierre.Cierra(kAnio), db::Error);
        EXPECT_EQ(Foto(kAnio), antes);
        EXPECT_EQ(ExisteSet(kAnio + 1), siguienteExiste);
        if (siguienteExiste)
            EXPECT_EQ(Foto(kAnio + 1), antesN);
        else if (GetParam() == db::Dialect::SQLite)
            EXPECT_FALSE(
                QDir(QDir(dirDatos()).filePath(CarpetaEjercicio(kAnio + 1, false))).exists());
    }
}

// The closing reads both years again under their locks in its unit: a next year closed once the
// closing has begun (here on the unit's own connection, as nothing else may write meanwhile) is
// refused in words naming both years, and neither year changes, be the closed year empty or not.
TEST_P(CierreEjercicioTest, TheUnitRefusesANextYearClosedOnceItBegan)
{
    CreaEjercicio(kAnio + 1);
    for (bool conAsientos : {false, true}) {
        SCOPED_TRACE(conAsientos);
        if (conAsientos)
            AnioConBeneficio();
        const QStringList antes = Foto(kAnio), antesN = Foto(kAnio + 1);
        TCierreEjercicio cierre(app().Base());
        cierre.AlPaso = [this](const QString &paso) {
            if (paso == QLatin1String("regularizacion"))
                PonSituacion(kAnio + 1, QStringLiteral("C"));
        };
        try {
            cierre.Cierra(kAnio);
            ADD_FAILURE() << "closed";
        } catch (const db::Error &e) {
            EXPECT_EQ(e.message(), "No se puede cerrar el ejercicio 2025: el ejercicio 2026 está "
                                   "cerrado. Invierta antes su cierre.");
        }
        EXPECT_EQ(Foto(kAnio), antes);
        EXPECT_EQ(Foto(kAnio + 1), antesN);
    }
}

// The manual sets: a closed next manual set refuses the closing, naming both manual sets; a
// manual set made after the closing is open, and the reversal leaves it as it is.
TEST_P(CierreEjercicioTest, ManualSetsTakeTheSameRefusals)
{
    AnioConBeneficio();
    ASSERT_TRUE(::CreaEjercicio(app().Base(), kAnio, TipoPlanPorDefecto(kAnio), true));
    ASSERT_TRUE(::CreaEjercicio(app().Base(), kAnio + 1, TipoPlanPorDefecto(kAnio), true));
    PonSituacion(CodigoEjercicio(kAnio + 1, true), QStringLiteral("C"));
    const QStringList antes = Foto(kAnio);
    try {
        TCierreEjercicio(app().Base()).Cierra(kAnio);
        ADD_FAILURE() << "closed";
    } catch (const TRechazoEjercicio &e) {
        EXPECT_EQ(e.message(), "No se puede cerrar el ejercicio 2025 B: el ejercicio 2026 B está "
                               "cerrado. Invierta antes su cierre.");
    }
    EXPECT_EQ(Foto(kAnio), antes);
    EXPECT_EQ(Set(kAnio + 1, true).scalar("SELECT Count(*) FROM Asi").toInt(), 0);
    EXPECT_EQ(Empresa(CodigoEjercicio(kAnio + 1, true), "AA").toInt(), 0);

    EliminaEjercicio(app().Base(), kAnio, true);
    EliminaEjercicio(app().Base(), kAnio + 1, true);
    m_manuales.clear();
    TCierreEjercicio(app().Base()).Cierra(kAnio);
    ASSERT_TRUE(::CreaEjercicio(app().Base(), kAnio, TipoPlanPorDefecto(kAnio), true));
    Apunta(Fecha(12, 1), {D("1290000000", 30), H("5700000001", 30)}, true);
    TCierreEjercicio(app().Base()).Invierte(kAnio);
    EXPECT_EQ(Empresa(kAnio, "Sit").toString(), "A");
    EXPECT_EQ(
        Set(kAnio, true).scalar("SELECT D12 FROM Cuenta WHERE Cuenta = '1290000000'").toDouble(),
        30.0);
}

TEST_P(CierreEjercicioTest, AClosingKilledLeavesNoNextYearOnceStartedAgain)
{
    AnioConBeneficio();
    const db::Location data = m_env->location();
    const bool pg = GetParam() == db::Dialect::PostgreSQL;
    const QString carpeta = QDir(dirDatos()).filePath(CarpetaEjercicio(kAnio + 1, false));
    // Killed in the unit, whose next year's books were made and committed before it began.
    const auto matado = [&](const char *punto) {
        QProcess hijo;
        QProcessEnvironment v = QProcessEnvironment::systemEnvironment();
        v.insert(QString::fromLatin1(kCierreHijoVar), QString::fromLatin1(punto));
        v.insert(QStringLiteral("TRAMONTA_CIERRE_DIALECTO"),
                 pg ? QStringLiteral("pg") : QStringLiteral("lite"));
        v.insert(QStringLiteral("TRAMONTA_CIERRE_DATOS"), pg ? data.schema : data.folder);
        v.insert(QStringLiteral("TRAMONTA_CIERRE_CONEXION"), data.connection);
        v.insert(QStringLiteral("TRAMONTA_CIERRE_ANIO"), QString::number(kAnio));
        hijo.setProcessEnvironment(v);
        hijo.setProcessChannelMode(QProcess::MergedChannels);
        hijo.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--gtest_filter=CierreHijo.DISABLED_CierraYEspera"),
                    QStringLiteral("--gtest_also_run_disabled_tests")});
        QByteArray salida;
        while (!salida.contains("CIERRE EN")) {
            if (hijo.state() == QProcess::NotRunning && !hijo.bytesAvailable()) {
                ADD_FAILURE() << salida.constData();
                return;
            }
            hijo.waitForReadyRead(1000);
            salida += hijo.readAll();
        }
        hijo.kill();
        hijo.waitForFinished(-1);
    };

    const QStringList antes = Foto(kAnio);
    for (const char *punto : {"regularizacion", "fin"}) {
        SCOPED_TRACE(punto);
        matado(punto);
        EXPECT_EQ(Foto(kAnio), antes);
        EXPECT_TRUE(ExisteSet(kAnio + 1)); // until the next start
        EXPECT_EQ(Empresa(CodigoEjercicio(kAnio + 1, false), "AA").toInt(), kAACierrePendiente);
        // The next start removes it; another start finds nothing to do.
        EXPECT_EQ(RecuperaCierresInterrumpidos(app().Base()), 1);
        EXPECT_EQ(RecuperaCierresInterrumpidos(app().Base()), 0);
        EXPECT_FALSE(ExisteSet(kAnio + 1));
        if (!pg)
            EXPECT_FALSE(QDir(carpeta).exists());
        EXPECT_EQ(Foto(kAnio), antes);
    }

    // Killed again, the closing run once more takes the set as its own and commits it.
    matado("apertura");
    TCierreEjercicio(app().Base()).Cierra(kAnio);
    EXPECT_EQ(Empresa(CodigoEjercicio(kAnio + 1, false), "AA").toInt(), 1);
    EXPECT_EQ(Empresa(CodigoEjercicio(kAnio, false), "Sit").toString(), "C");
    EXPECT_EQ(RecuperaCierresInterrumpidos(app().Base()), 0);
    EXPECT_TRUE(ExisteSet(kAnio + 1));
    // Still marked, but with entries posted in it: kept as an ordinary set.
    app().Base().exec(QStringLiteral("UPDATE Empresa SET AA = :p WHERE Codigo = :c"),
                      {{QStringLiteral(":p"), kAACierrePendiente},
                       {QStringLiteral(":c"), CodigoEjercicio(kAnio + 1, false)}});
    EXPECT_EQ(RecuperaCierresInterrumpidos(app().Base()), 0);
    EXPECT_TRUE(ExisteSet(kAnio + 1));
    EXPECT_EQ(Empresa(CodigoEjercicio(kAnio + 1, false), "AA").toInt(), 0);

    // A set made by hand is never taken for a closing's leftover.
    app().Base().exec(QStringLiteral("UPDATE Empresa SET AA = 0 WHERE Codigo = :c"),
                      {{QStringLiteral(":c"), CodigoEjercicio(kAnio + 1, false)}});
    CreaEjercicio(kAnio + 2);
    EXPECT_EQ(RecuperaCierresInterrumpidos(app().Base()), 0);
    EXPECT_TRUE(ExisteSet(kAnio + 2));
}

TRAMONTA_APP_TEST_SUITE(CierreEjercicioTest);

} // namespace
